// The edits the order window applies to its current line: give-away and its undo, unit
// price, technician tip, salesman, quantity and cancel; the clocks of timed lines and the
// slip of a timed line; the checks the window runs before it opens the technician, shift,
// item-swap and time dialogs; the hand-written line. Each edit reads the line afresh by its
// key and writes it, its set components, the rotation moves and its log row in one
// transaction. The dialogs an edit needs (approval, number pad, reasons, staff picker) are
// hooks the window fills and tests script.
#pragma once

#include "db/DbError.h"
#include "db/Money.h"
#include "devices/TicketPrinter.h"
#include "ui/KeyAudit.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <utility>

namespace korvane {

class AppContext;
class Db;
struct OrderTag;

// What an edit tells the operator. An empty message says nothing.
struct EditOutcome {
    QString message;
    bool warning = false; // the right refusals and input errors
    bool changed = false; // the line (or its neighbours) was written
    bool stop = false;    // a check that ends the operation (quietly when no message)
    QString title;        // the box's own title, where it is not "提示"
    static EditOutcome say(const QString& text, bool warn = false)
    {
        return {text, warn, false, true};
    }
    static EditOutcome halt() { return {QString(), false, false, true}; }
    static EditOutcome done() { return {QString(), false, true, false}; }
    bool proceed() const { return !stop; }
};

struct LineEditHooks {
    std::function<KeyAuditResult(const QString& kind)> approve;
    // The number pad: no value when it was left without a number.
    std::function<std::optional<Money>()> askNumber;
    // Reason pickers: empty or "n" when the operator gave up.
    std::function<QString()> giveReason;
    std::function<QString()> cancelReason;
    // Staff picker: staff number and name, both empty when nobody was picked.
    std::function<std::pair<QString, QString>()> chooseSaler;
    // A Yes/No question; without one the answer is No.
    std::function<bool(const QString& question)> confirm;
};

// Order-line columns by their lower-case names, as the window's line list holds them.
QString lineText(const QVariantMap& line, const char* column);
Money lineMoney(const QVariantMap& line, const char* column);
// A number as a grid shows it: no trailing zeros ("30", "12.5").
QString plainNumber(Money value);
// "HH:mm" with hours 00-23 and minutes 00-59, exactly five characters.
bool isClockTime(const QString& text);
// Whether text is a number that fits NUMERIC(18,4) and is not negative.
bool isStorableAmount(const QString& text, Money* value = nullptr);
// An order line that another station changed, cancelled or settled since this one read
// it: the edit is refused and nothing of its transaction stays.
class LineChangedError : public DbError {
public:
    LineChangedError();
};

// A write refused because the order bill moved on at another station: its tag settled or
// cancelled, or its lock freed or taken elsewhere. Nothing of the write is kept.
class OrderBillMovedOn : public DbError {
public:
    OrderBillMovedOn();
};

// Takes the tag `tag` of bill `ktsn` for the rest of the caller's transaction while it is
// open and `station` holds its lock; raises OrderBillMovedOn when it is not.
void holdOrderTag(Db& db, const QString& ktsn, const QString& tag, const QString& station);
// The same for every tag row of bill `ktsn` (a write that touches the whole bill): none
// settled, all locked by `station`; raises OrderBillMovedOn when one is not.
void holdOrderBill(Db& db, const QString& ktsn, const QString& station);

// Writes `values` (column -> value; the columns are this program's own names, never input)
// to the order line `key`, as long as the line still holds what `asRead` (the line as the
// caller read it, lower-case names) says of the written columns, of its cancel and
// settled flags and of its quantity, price and give-away. Raises LineChangedError when it
// no longer does. With `heldBy` (a station) the same statement also requires the line
// unsettled and its tag open and locked by that station.
void updateOrderLine(Db& db, const QString& key, const QVariantMap& values,
                     const QVariantMap& asRead, const QString& heldBy = {});
// What a line dialog beside the order window writes its line by: the tag taken for the
// caller's transaction (holdOrderTag), then updateOrderLine held by `station`. Raises
// OrderBillMovedOn when the bill moved on, LineChangedError when only the line did.
void updateHeldOrderLine(Db& db, const QVariantMap& asRead, const QVariantMap& values,
                         const QString& station);
// Runs a line dialog's write (its transaction inside): the bill or the line that moved on
// at another station becomes the refusal the dialog shows, with the write rolled back.
EditOutcome lineDialogWrite(const std::function<EditOutcome()>& write);
// A column of the module's CY_Config row, trimmed; the column is one of the caller's fixed
// names, never input.
QString orderConfig(Db& db, const QString& module, const char* column);

// The refusals that the desk and the floor station word differently. An empty text skips
// its check.
struct LineEditTexts {
    QString fixedPrice;
    QString feeWaiterNotNeeded;
    QString feeNoWaiter;
    QString waiterNoRight;
    QString shiftWaiterNotNeeded;
    QString shiftNoWaiter;
    QString swapWaiterNotNeeded;
    static LineEditTexts desk();
    static LineEditTexts floor();
};

class LineEditsLogic {
public:
    explicit LineEditsLogic(AppContext& ctx);

    QString businessDate;
    LineEditHooks hooks;
    LineEditTexts texts = LineEditTexts::desk();

    // The line as stored; no value when it is gone.
    std::optional<QVariantMap> line(const QString& key);
    // The same, taken for the rest of the caller's transaction.
    std::optional<QVariantMap> takeLine(const QString& key);

    EditOutcome GiveItem(const QString& key);
    EditOutcome UndoGive(const QString& key);
    EditOutcome ChangePrice(const QString& key);
    EditOutcome ChangeFee(const QString& key);
    EditOutcome ChooseSaler(const QString& key);
    // Enter in the quantity box. A line this window has just added (fresh) takes its
    // quantity without the quantity right; any other needs it or an approval.
    EditOutcome QuantityBox(const QString& key, const QString& typed, bool fresh);
    // What the quantity box says of a text that is no quantity (titled "警告").
    static EditOutcome badQuantity();
    // "F6 改数量": the number pad, then as the quantity box.
    EditOutcome ChangeNumber(const QString& key, bool fresh);
    EditOutcome CancelLine(const QString& key);
    EditOutcome StartClock(const QString& key);
    EditOutcome StopClock(const QString& key);

    // Checks before a dialog opens; proceed() when it may.
    EditOutcome CanChangeWaiter(const QString& key);
    EditOutcome CanChangeShiftType(const QString& key);
    // The item swap asks its approval here.
    EditOutcome CanSwapItem(const QString& key);
    // Start and end changes ask their approval here.
    EditOutcome CanChangeTime(const QString& key);

    // The slip of a timed line, or the refusal.
    EditOutcome CheckTimedSlip(const QString& key);
    TicketJob TimedSlip(const QString& key, const QString& partyBill);

    // Writes back the columns a dialog changed in `line` from `asRead` (the line as line()
    // gave it before the dialog opened), while the line still holds what was read and this
    // station holds its open tag; raises OrderBillMovedOn, nothing written, when not.
    void PostLine(const QVariantMap& line, const QVariantMap& asRead);

    // Writes a quantity: the line, and the set components for printing again. One
    // transaction; the quantity log when a reason is given.
    void SetLineQuantity(const QString& key, Money quantity, const QString& approver = {});

    // The new hand-written line of the tag, not yet written.
    QVariantMap NewHandWriteLine(const OrderTag& tag, const QString& shiftName);
    // Writes it; refuses a price or quantity that is not a storable, non-negative number.
    EditOutcome InsertHandWriteLine(const QVariantMap& line);

private:
    struct Operator {
        QString code, name, isGiveItemAudit, isNorAudit, xdhChangeItemNumber, isZhongFang,
            isChangeTime;
    };
    Operator loggedIn();
    QString config(const char* column);
    EditOutcome writeQuantity(const QVariantMap& l, Money quantity, bool fresh);
    EditOutcome setClock(const QString& key, const QString& status, const char* dateColumn,
                         const char* timeColumn);
    void update(const QString& key, const QVariantMap& asRead, const QVariantMap& values);
    // The components of the set line `l` (key `key`): `sets` is a fixed SET list, `p` its
    // values.
    void updateSetItems(const QString& key, const QVariantMap& l, const QString& sets,
                        QVariantMap p = {});
    KeyAuditResult approve(const QString& kind);
    std::optional<Money> askNumber();

    AppContext& m_ctx;
};

} // namespace korvane
