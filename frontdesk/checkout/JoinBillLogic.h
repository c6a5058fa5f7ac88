// Moving whole hand-tags between party bills: the group join (TFrmOv_HandJoinBill) and, in
// SplitBillLogic, the group split. A moved tag takes its order lines and payment rows
// along; only the bill number changes, rows are never copied or deleted.
#pragma once

#include "frontdesk/rotation/PartyLock.h"

#include <QStringList>

namespace korvane {

class AppContext;
class Db;

// One side of a move: the bill found and the tag numbers listed for it.
struct BillSide {
    QString ktsn;
    QStringList tags;
    // This dialog took the bill's soft lock and gives it back when it closes.
    bool heldHere = false;
};

// Moves tag T of bill `from` onto bill `to` in the three tables. A deposit row still
// carrying the old bill in CKSN takes the new one, so the settlement of the new bill finds
// it. Runs inside the caller's transaction, only while the tag is open and `station` holds
// its bill; otherwise raises OrderBillMovedOn and the caller's transaction is rolled back.
void MoveTagToBill(Db& db, const QString& tag, const QString& from, const QString& to,
                   const QString& station, const QString& operatorName, const QString& memo);

// True when some tag of the list has a row on the bill whose status is not '6' (emptied).
bool AnyTagNotEmptied(Db& db, const QString& ktsn, const QStringList& tags);

// The tag numbers of the bill's live rows, in the order they were opened.
QStringList BillTagNumbers(Db& db, const QString& ktsn);

// What a lookup of a bill side found: the bill number, or the message to show.
struct BillLookup {
    QString ktsn;
    QString tag;
    QString message;
};

// The open row whose tag number (first) or card code is the text; statuses '3', '6' and
// '8' only when openOnly, else any status of a row neither cancelled nor settled.
BillLookup FindTagBill(Db& db, const QString& text, bool openOnly);
// The same row conditions, by bill number.
BillLookup FindBillByNumber(Db& db, const QString& ktsn, bool openOnly);

class JoinBillLogic {
public:
    explicit JoinBillLogic(AppContext& ctx);
    ~JoinBillLogic();

    // Opened by the checkout window: it holds the current bill's lock already.
    bool checkMode = false;
    BillSide current, old;

    // The lookups; each returns the message to show, empty when the side was found.
    QString lookupCurrent(const QString& text);
    QString lookupCurrentBill(const QString& ktsn);
    QString lookupOld(const QString& text);

    // Arrow and "全部并入".
    void moveToCurrent(const QString& tag);
    void moveAllToCurrent();

    // "PgDn 确定": the message to show, empty when joined.
    QString confirm();

    // Gives back the locks this dialog took (the old bill's, and the current bill's when
    // this dialog took it).
    void releaseLocks();

    PartyLock& lock() { return m_lock; }

private:
    QString takeSide(BillSide& side, const BillLookup& found, bool openerHolds);

    AppContext& m_ctx;
    PartyLock m_lock;
    QStringList m_ownTags; // the current bill's own tags
};

} // namespace korvane
