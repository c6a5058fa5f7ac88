// The counters' work on a hand-tag: loading it under the bill lock, the lines of this load,
// the balance, the type and item lists, the order lines with their bound items, the line
// commands and the kitchen and runner tickets printed when the tag is released. The hall
// counter and the kiosk run the same logic; what differs between them is CounterVariant.
// Used by TFrmDTQianTaiNet and TFrmXmbQianTaiNet.
#pragma once

#include "db/DbError.h"
#include "db/Money.h"
#include "devices/TicketPrinter.h"
#include "frontdesk/ordering/BuyItemLogic.h"
#include "frontdesk/rotation/PartyLock.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace korvane {

class AppContext;
class Db;

struct CounterVariant {
    QString windowClass;       // the main window's class name
    QString goodsPriceModule;  // module of the price row a goods line is priced from
    QString seatText;          // DishCardSn of every line; empty: the seat field's text
    bool seats = true;         // seat label and field
    bool notes = true;         // preparation notes (F6, items that ask for them)
    bool handWritten = true;   // F11
    bool prints = true;        // kitchen and runner tickets on release
    bool localPrinters = true; // "本机打印机" in the menu
    bool refuseSettledSaler = true;
    QString priceRightRefusal; // F3 without its right
    QString choiceNotAdded;    // a chosen row that cannot be added
    QString badQuantity;       // quantity empty, not a number or not above 0
    QString localConfigWindow; // "本机参数"
};

const CounterVariant& hallCounter();
const CounterVariant& kioskCounter();

struct CounterTag {
    QString KTSN, RoomDetailSN, RoomDetailName, DiningRoomSN, RealDate, OpenTime, isInphase;
    bool isEmpty() const { return KTSN.isEmpty(); }
};

struct CounterBalance {
    Money received, consumption, heldBack, balance;
    QString heldStored; // the reserve held back, written as the settings keep it
    QString text;       // the balance line
    bool shortOfMoney = false; // the top-up warning is due
    QString warning;
};

// One kitchen or runner print of a release.
struct ProducePrintReport {
    int tickets = 0;
    bool missingKitchenPrinter = false;
    bool missingRunnerPrinter = false;
    QStringList errors; // printer failures, with the driver's text
    // The message shown once for the release, empty when there is none.
    QString message() const;
};

// A write refused because the loaded bill moved on at another station: settled,
// cancelled, or its lock freed or taken elsewhere. Nothing of the write is kept.
class BillMovedOn : public DbError {
public:
    BillMovedOn();
};

// Every line write below runs only while the loaded tag is still open and this station
// holds its bill; otherwise it raises BillMovedOn and writes nothing.
class CounterLogic {
public:
    enum class LoadResult { Loaded, NoRight, NotOpen, FinanceLocked, InUse };
    static QString message(LoadResult result);

    CounterLogic(AppContext& ctx, const CounterVariant& variant, TicketPrinter& printer);

    const CounterVariant& variant() const { return m_variant; }
    // Where the tickets go (the printer given at construction until then).
    void setPrinter(TicketPrinter& printer) { m_printer = &printer; }

    // Context, set by the window at start.
    QString businessDate, shiftName, machine, operatorName, hotelId;
    QString seat; // the seat field

    // Releases the loaded tag first (its unprinted lines printed), then finds and locks the
    // tag typed (number or card code).
    LoadResult LoadHandTag(const QString& text);
    // Unlocks the bill and prints the unprinted lines of this load; nothing when no tag is
    // loaded. Safe to call on every path (another tag, sign-out, close).
    ProducePrintReport ReleaseHandTag();
    bool hasTag() const { return !m_tag.isEmpty(); }
    const CounterTag& tag() const { return m_tag; }
    QString loadStamp() const { return m_loadStamp; }

    // The lines added since the tag was loaded, in the order they were added.
    QList<QVariantMap> lines;
    void LoadCurrentLines();
    int lineIndex(const QString& key) const;
    CounterBalance RefreshHandTotals();

    QList<PagedButtonPanel::Entry> LoadItemTypes();
    QList<PagedButtonPanel::Entry> LoadItemsOfType(const QString& typeId);
    QList<PagedButtonPanel::Entry> LoadGoodsOfType(const QString& typeId);
    QList<FoundItem> SearchItems(const QString& typed);

    // One line built and written (no transaction of its own); false when the item is not
    // found or the quantity is not above 0. The bound check is set for ApplyBoundItems.
    bool AddNorItem(const QString& id, Money quantity, const QString& give);
    bool AddWatGoods(const QString& id, Money quantity, const QString& give);
    void ApplyBoundItems();
    // An item of kind "NOR" or "WAT" with its bound items, in one transaction; false when
    // the item cannot be added.
    bool AddItem(const QString& kind, const QString& id);
    // Key of the last line written, and whether its item asks for preparation notes.
    QString lastLineKey;
    bool lastLineWantsNotes = false;
    // The line of the last AddItem whose item asks for its preparation notes, else empty.
    QString notesKey;
    // What the release at the start of the last LoadHandTag printed.
    ProducePrintReport lastRelease;

    // The quantity typed for a line; false when the text is no number above 0.
    bool ChangeQuantity(const QString& key, const QString& text);
    void ChangePrice(const QString& key, Money price);
    // A gift and, for a set meal, its member lines, in one transaction with the approver's
    // daily limit; returns the refusal when the gift would pass the limit.
    QString GiveLine(const QString& key, const QString& approver, const QString& reason);
    void SetSaler(const QString& key, const QString& saler);
    // The seat of every row of the bill, in one transaction; false when no tag is loaded.
    bool SetSeat(const QString& seatNumber);
    // The hand-written line before its dialog edits it (not written).
    QVariantMap NewHandWrittenLine();
    void WriteLine(QVariantMap line);

    // The ticket of one line ("CP" kitchen, "DL" runner) on this machine's printers;
    // `missing` set when the machine has no printer row of the kind.
    TicketJob ProduceTicket(const QVariantMap& line, const QString& kind, bool* missing);

private:
    QVariantMap commonLine(Money quantity, const QString& give);
    void holdBill();
    void updateLine(const QString& key, const QString& sets, QVariantMap p,
                    const QString& relied = {});
    void insertLine(const QVariantMap& line);
    QString flag(const QVariant& v) const;
    QString warehouse();
    ProducePrintReport printLoad();

    AppContext& m_ctx;
    Db& m_db;
    const CounterVariant& m_variant;
    TicketPrinter* m_printer;
    PartyLock m_lock;
    CounterTag m_tag;
    QString m_loadStamp;
    QStringList m_loadKeys;
    struct Bind {
        QString flag = QStringLiteral("n"), code, kind;
    } m_bind;
};

} // namespace korvane
