// The in-room order window's state and work: one hand-tag called up under the bill's soft
// lock, the lines this call-up added, the tag's totals, the kind and item pages, and the
// finish that frees the bill and prints the tickets still owed. Kind lists, searches and
// the line builder are the front desk's (BuyItemLogic). Used by TFrmOv_TnXiaoDan.
#pragma once

#include "db/Money.h"
#include "devices/TicketPrinter.h"
#include "frontdesk/ordering/BuyItemLogic.h"
#include "frontdesk/ordering/ProduceTicketLogic.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace korvane {

class AppContext;
class Dataset;
class Db;
class RoomChoiceLogic;

struct HandTotals {
    Money received, consumed, reserve, balance;
    QString text;    // the totals line
    QString warning; // the low-balance warning, empty when none is due
};

class TnXiaoDanLogic {
public:
    explicit TnXiaoDanLogic(AppContext& ctx);
    // Frees a bill still held.
    ~TnXiaoDanLogic();

    BuyItemLogic order;

    // The loaded tag; all empty when none is.
    QString ktsn, tagNumber, tagName, hall, stamp, openInfo;
    QList<QVariantMap> lines; // this call-up's lines, lower-case column names
    int current = -1;

    bool loaded() const { return !ktsn.isEmpty(); }
    const QVariantMap* currentLine() const;
    QString currentKey() const;

    // Finishes a loaded tag, then calls up the typed tag or hand-card code: the refusal,
    // empty when it is loaded.
    QString LoadHandTag(const QString& typed, TicketPrinter& printer);
    // Frees the bill, prints what the call-up's lines still owe and forgets the tag.
    // Messages for the operator (missing printer rows) are returned.
    QStringList Finish(TicketPrinter& printer);
    // Frees the bill without printing (the window failed or closes abnormally).
    void Release();

    void ReloadCallUpLines(const QString& keepKey = {});
    HandTotals RefreshHandTotals();

    // The tickets of one line: messages for the operator.
    QStringList PrintProduceTicket(const QVariantMap& line, TicketKind kind,
                                   TicketPrinter& printer);

    // The quantity of a line of this call-up (the quantity box): given lines stay given
    // in full (a raise within the approver's daily limit), printed lines are marked for
    // printing again, a timed service's end follows and its rotation row is registered
    // again; one transaction. The refusal, empty when done or unchanged.
    QString ChangeLineNumber(const QString& key, Money quantity, const QString& businessDate);

    // F3: the stored line `key` as a dataset that saves its own row, for the room dialog;
    // false when the line is gone or cancelled.
    bool OpenLineForRoom(const QString& key, Dataset& line);
    // How the window's room dialog takes its room. For a stored line (F3) the bill's tag,
    // the line and the bed are written in one transaction, only while this station holds
    // the open bill and the line is neither cancelled, settled nor moved to another room;
    // for a new line the bed is taken by the line's insert.
    void PrepareRoomChoice(RoomChoiceLogic& choice, bool storedLine);

    // The line builders of the loaded tag, by code: true when the line and everything its
    // dialogs decided were written. The bound items of the last NOR or WAT line follow by
    // ApplyBoundItems (one level: the bound lines' own rules never apply).
    bool AddNorItem(const QString& code, Money quantity, const QString& give);
    bool AddTimItem(const QString& code, Money quantity, const QString& give);
    bool AddWatGoods(const QString& code, Money quantity, const QString& give);
    void ApplyBoundItems();

    // A button item of the current kind; true when a line was written.
    bool AddItemFromButton(const QString& code);
    // The single found item of a search, added by its kind.
    bool addFound(const FoundItem& item);

private:
    QString config(const char* column);
    void clear();

    AppContext& m_ctx;
};

// Finds the open tag of the typed tag number or hand-card code and takes its bill under
// the soft lock: the refusal, empty when taken (`bill` and `tag` then name it).
QString callUpHandTag(Db& db, PartyLock& lock, const QString& typed, QString* bill,
                      QString* tag);

// Why a line takes no preparation notes; empty when it does.
QString notesRefusal(const QVariantMap& line);

// "HH:mm" plus quantity × minutes, hours modulo 24; the quantity's minutes rounded.
QString serviceEnd(const QString& start, Money quantity, int minutesPerUnit);

} // namespace korvane
