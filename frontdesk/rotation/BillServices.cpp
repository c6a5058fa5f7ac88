/*
 * Ends technician services that a bill still holds and gives back what each one occupied. Both
 * public functions only supply a condition on CY_BuyDish; endAll opens the transaction, reads the
 * matching lines into a list and passes them one by one to endHeld. That step marks the line
 * ended, then releases its bed, then returns the technician to the queue, and stops early when a
 * step shows there is nothing more to do. The counts travel through one FreedServices that every
 * line adds to.
 */
#include "BillServices.h"

#include "WaiterRotation.h"
#include "db/Db.h"

#include <QList>
#include <QSqlQuery>

namespace korvane {

namespace {

struct HeldService {
    QString lsh, ktsn, hand, oldShift, nowShift, waiter, group, status, room;
    bool started = false, shiftRule = false, needRoom = false;
    QString changedFlag;
};

// The held service lines the filter (a SQL condition on CY_BuyDish with its parameters)
// picks, latest first.
QList<HeldService> heldServices(Db& db, const QString& filter, Params p)
{
    // The filter is joined by AND to the fixed conditions, so a filter with a top-level OR would
    // need its own parentheses. The caller must also have bound :m in p.
    QList<HeldService> held;
    QSqlQuery q = db.query(
        QStringLiteral("SELECT BuyItemLsh, KTSN, RoomDetailSN, OldShift, NowShift, WaiterCode, "
                       "WaiterGroupID, Status, RoomID, WaiterQiZhongFlag, isShiftRule, "
                       "isNeedRoom, isTeaItem FROM CY_BuyDish WHERE ") +
            filter +
            QStringLiteral(" AND MokuanID = :m AND isCancel = 'n' AND isNeedWaiter = 'y' AND "
                           "Status IN ('1', '3') ORDER BY ShowOrder DESC, BuyItemLsh"),
        p);
    while (q.next()) {
        HeldService s;
        s.lsh = q.value(0).toString();
        s.ktsn = q.value(1).toString();
        s.hand = q.value(2).toString();
        s.oldShift = q.value(3).toString();
        s.nowShift = q.value(4).toString();
        s.waiter = q.value(5).toString().trimmed();
        s.group = q.value(6).toString();
        s.status = q.value(7).toString();
        s.room = q.value(8).toString().trimmed();
        s.started = q.value(9).toString() == u"y";
        s.shiftRule = q.value(10).toString() == u"y";
        s.needRoom = q.value(11).toString() == u"y";
        // An add-clock line keeps in isTeaItem the technician it replaced.
        const QString tea = q.value(12).toString();
        // Example: for waiter "12", a stored "15" gives "y", while "12", "n" or an empty value
        // gives "n".
        s.changedFlag = (tea.isEmpty() || tea == u"n" || tea == s.waiter) ? QStringLiteral("n")
                                                                          : QStringLiteral("y");
        held << s;
    }
    return held;
}

void endHeld(Db& db, WaiterRotation& rotation, const QString& moduleCode, const HeldService& s,
             FreedServices& freed)
{
    // Status must still be the one read earlier. Zero rows means the line changed in between, so
    // neither its bed nor its technician may be touched here.
    const int ended = db.exec(QStringLiteral("UPDATE CY_BuyDish SET Status = '2', isTransfer = "
                                             "'n' WHERE BuyItemLsh = :id AND Status = :s AND "
                                             "isCancel = 'n'"),
                              {{QStringLiteral("id"), s.lsh}, {QStringLiteral("s"), s.status}});
    if (ended == 0)
        return;
    ++freed.lines;
    // The room before the technician's queue rows, in the order a dispatch takes them.
    if (s.needRoom && !s.room.isEmpty()) {
        // At a service's end the venue's rule may keep the bed taken ("z"); an ended
        // service keeps none, so that case gives it back as a cancel does.
        const QString& rule = rotation.settings().isHandEndtimeNullRoombed;
        // The end rule applies only to a started service under setting "y" or "n"; an unstarted
        // one, or any other setting, is released as a cancel.
        const bool endRule = s.started && (rule == u"y" || rule == u"n");
        rotation.ReleaseRoomBed(endRule ? QStringLiteral("ItemEndTime")
                                        : QStringLiteral("ItemCancel"),
                                s.room);
        ++freed.beds;
    }
    if (!s.shiftRule || s.waiter.isEmpty())
        return;
    // Counted after the update above, so this line no longer counts itself. With two lines for one
    // technician on the bill, the first finds 1 and returns, the second finds 0 and frees him: two
    // lines, one technician.
    const int busyElsewhere =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE LOWER(WaiterCode) = "
                                 "LOWER(:w) AND MokuanID = :m AND isCancel = 'n' AND "
                                 "isNeedWaiter = 'y' AND isShiftRule = 'y' AND Status IN "
                                 "('1', '3')"),
                  {{QStringLiteral("w"), s.waiter}, {QStringLiteral("m"), moduleCode}})
            .toInt();
    if (busyElsewhere > 0)
        return;
    // A started service is placed by the end rules, which also need the card, the changed flag and
    // the hand; an unstarted one only has its earlier placement undone.
    if (s.started)
        rotation.DecideEndPlacement(s.ktsn, s.changedFlag, s.group, s.waiter, s.nowShift,
                                    s.oldShift, s.hand);
    else
        rotation.CancelUnstartedItemPlacement(s.oldShift, s.group, s.waiter, s.nowShift);
    ++freed.technicians;
}

FreedServices endAll(Db& db, Clock& clock, const QString& moduleCode, const QString& filter,
                     Params p)
{
    FreedServices freed;
    // All lines share this transaction, so an exception on one of them leaves none of the earlier
    // ones committed.
    Db::Transaction tx(db);
    p.insert(QStringLiteral("m"), moduleCode);
    const QList<HeldService> held = heldServices(db, filter, p);
    WaiterRotation rotation(db, clock, moduleCode);
    for (const HeldService& s : held)
        endHeld(db, rotation, moduleCode, s, freed);
    tx.commit();
    return freed;
}

} // namespace

FreedServices EndBillServices(Db& db, Clock& clock, const QString& ktsn, const QString& moduleCode)
{
    return endAll(db, clock, moduleCode, QStringLiteral("KTSN = :k"),
                  {{QStringLiteral("k"), ktsn}});
}

FreedServices EndServiceLine(Db& db, Clock& clock, const QString& buyItemLsh,
                             const QString& moduleCode)
{
    // Narrows the same path to a single line; if it is no longer held the list is empty and all
    // counts stay 0.
    return endAll(db, clock, moduleCode, QStringLiteral("BuyItemLsh = :id"),
                  {{QStringLiteral("id"), buyItemLsh}});
}

} // namespace korvane
