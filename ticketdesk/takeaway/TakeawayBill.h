// The takeaway centre's current bill: its number, its bill and checkout rows (kept in
// memory until the first command that saves the bill), its lines and sums, and the writes
// of hold, recall, whole-bill cancel, checkout, Esc and close. A stored bill that is
// current is held under the party lock, so a second station can neither recall nor change
// it; every write of a stored bill first makes sure this station still holds it.
// Used by TFrmWm_WaiMaiCenter.
#pragma once

#include "db/Money.h"
#include "frontdesk/rotation/PartyLock.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace korvane {

class AppContext;
class Db;

// The bill's sums: gross by kind, what is due, what is given or discounted away, the
// shares of the joined discount and of the gifts card, and the cost.
struct TakeawaySums {
    int count = 0;
    Money item, goods, gift, receivable, joinedAgio, giftsCard, cost;
    // " 笔数:2 应收:16 赠送:9 "
    QString label() const;
};

// The sums of the bill's top-level active lines (rows with DishTypeFlag, Number, Price,
// AgioRate, isGive, IsAgio, isGifts, ChengBen).
TakeawaySums sumTakeawayLines(const QList<QVariantMap>& lines);

// A number in its shortest decimal form ("16", "2.5").
QString shortNumber(Money value);

// The module's rules the centre follows.
struct TakeawaySettings {
    bool itemCancelAudit = false, itemCancel = false;
    bool printToKitchen = false, onBill = false, printToRunner = false;
    bool subNumberAuditOfPrint = false;
    int numberMinutes = 0;
};

class TakeawayBillLogic {
public:
    explicit TakeawayBillLogic(AppContext& ctx);
    // Gives the held bill back; errors are logged.
    ~TakeawayBillLogic();

    // Set by the window when it is shown.
    QString businessDate, shiftName;
    const QString module, machine;
    QString operatorName, hotelId;
    TakeawaySettings settings;
    void loadSettings();

    QString ktsn;
    // Column name -> value; stored flags tell whether the row is in the database.
    QVariantMap bill, head;
    bool billStored = false, headStored = false;
    QList<QVariantMap> lines;
    int current = -1;
    TakeawaySums sums;

    // Draws the next number and builds both rows unsaved; the bill held before is given
    // back.
    void StartNewBill();
    // (Re)reads the stored rows of the current number; anyModule drops the module
    // condition (a settled bill taken up for re-checkout).
    void OpenBillRow(bool anyModule = false);
    void OpenBillHeadRow();
    void LoadBillLines();
    const TakeawaySums& SumTakeawayBill();

    QString text(const char* column) const;
    QString status() const { return text("Status"); }
    bool hasLines() const { return !lines.isEmpty(); }
    bool settled() const;
    const QVariantMap* currentLine() const;
    QString currentKey() const;
    // Makes the line with that key current (the last line when it is not among them).
    void selectLine(const QString& key);
    void setSeat(const QString& seat);

    // Held "3": stores the bill and its checkout row and gives the bill back, unless it
    // stays current (a recall prompt whose list may be left without a choice).
    void Hold(bool keepHeld = false);
    // The whole bill cancelled: lines, set members, bill row and checkout row in one
    // transaction; the bill is given back.
    void CancelBill(const QString& approver, const QString& reason);
    // A stored bill without active lines is stored cancelled and loses its checkout row;
    // an unsaved one is dropped. Nothing when the bill has lines.
    void DropEmptyBill();
    // The checkout command's writes: the bill row with the seat as its tag columns and the
    // checkout row with the sums, in one transaction; the bill stays held here.
    void StoreForCheckout(const QString& seatText);
    // Closing the window: a bill with lines is stored as it stands ("0" when new).
    void StoreOnClose();

    // Inside the caller's transaction: makes sure this station still holds the stored bill
    // before a line of it is written (a bill not stored yet has nothing to hold).
    void HoldForWrite();

    enum class Take { Taken, HeldElsewhere, NotFound };
    // Makes a stored bill current under the lock; refused when another station has it.
    Take TakeBill(const QString& number, bool anyModule = false);
    void Release();
    static QString message(Take result);

private:
    QVariantMap newBillRow() const;
    QVariantMap newHeadRow() const;
    // Inside a transaction: stores or updates the bill row and the checkout row, and makes
    // sure this station holds the bill.
    void writeBill();
    void writeHead();
    void holdHere();

    AppContext& m_ctx;
    Db& m_db;
    PartyLock m_lock;
    QString m_held; // the number this station holds, empty when none
};

} // namespace korvane
