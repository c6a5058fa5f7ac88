/*
 * Supplies the floor station's board: room tiles with status code, text and colour, the paging
 * arithmetic, the side grids, and what a click on a room or the cancelling of a dispatch does.
 * Room rows come from RoomBoardLogic, and rooms in use get their code from technician and timed
 * room rows read afterwards. The kind and row key that the pending grid delivers are what
 * CancelPending needs to find its row again. Building the board and the grids just reads, adding
 * its statements to m_queries; ending a service and cancelling go on to change data.
 */
#include "FloorBoardLogic.h"
#include "frontdesk/rotation/BillServices.h"

#include "app/Clock.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "frontdesk/rotation/RoomBoardLogic.h"
#include "frontdesk/rotation/RotationSettings.h"
#include "frontdesk/rotation/WaiterRotation.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace korvane {

namespace {

// Decodes the literal as UTF-8, so the Chinese texts depend on narrow strings being compiled in
// that encoding.
QString fbT(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

FloorBoardLogic::FloorBoardLogic(Db& db, Clock& clock) : m_db(db), m_clock(clock) {}

// Lists a hall if at least one of its rooms has MokuanID 'SN'; other halls would give an empty
// board.
QList<FloorHall> FloorBoardLogic::halls()
{
    QList<FloorHall> out;
    QSqlQuery q = m_db.query(QStringLiteral(
        "SELECT DiningRoomSN, DiningRoomName FROM CY_DiningRoom WHERE DiningRoomSN IN (SELECT "
        "DISTINCT DiningRoomSN FROM SN_RoomDetail WHERE MokuanID = 'SN') ORDER BY ShowOrder, "
        "DiningRoomSN"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// Works in two passes. The first gives each room a code of the form "KX#12", but leaves a room in
// use as "#12"; the last loop puts the missing status in front once technicians and timed lines
// are known.
QList<FloorRoomEntry> FloorBoardLogic::BuildRoomStatusList(const QString& hall,
                                                           const QString& businessDate)
{
    // The room rows are the front desk board's; the floor derives its own codes from them.
    RoomBoardLogic rooms(m_db, m_clock);
    const QList<RoomRow> rows =
        rooms.loadRooms(RoomBoardLogic::filters().constFirst(),
                        hall == u"all" ? QString() : hall);
    // The room board counts its own statements, so its total is added here.
    m_queries += rooms.queryCount();

    QList<FloorRoomEntry> entries;
    entries.reserve(rows.size());
    QSet<QString> inUse;
    for (const RoomRow& r : rows) {
        FloorRoomEntry e;
        e.text = r.name + u'(' + QString::number(r.used) + u'/' + QString::number(r.beds) + u')';
        QString status;
        // The stored status wins over the bed count: a room with status 88 and 3 of 2 beds used is
        // still "ZF". The counts decide for the remaining states alone.
        if (r.status == u"66") {
            status = QStringLiteral("GC");
        } else if (r.status == u"88") {
            status = QStringLiteral("ZF");
            e.text += u'\n' + r.memo;
        } else if (r.status == u"99") {
            status = QStringLiteral("GY");
            e.text += u'\n' + r.memo;
        } else if (r.used > r.beds || r.used < 0) {
            // Impossible counts are caught before the free test: 3 used of 2 beds, or -1 used,
            // gives "YC", while 0 of 2 gives "KX" and 1 of 2 goes on to the second pass.
            status = QStringLiteral("YC");
        } else if (r.used == 0) {
            status = QStringLiteral("KX");
        } else {
            inUse.insert(r.sn);
        }
        e.code = status + u'#' + r.sn;
        entries.append(e);
    }
    // With no room in use the two statements below are saved.
    if (inUse.isEmpty())
        return entries;

    // Every busy technician and every running timed room line in one statement each,
    // filtered here to the rooms in use: the board's cost does not grow with its rooms.
    struct Tech {
        QString code, shift, time, hand, memo;
    };
    QHash<QString, QList<Tech>> techs;
    {
        ++m_queries;
        // Ordering by technician within the room puts rows of the same technician next to each
        // other, which the duplicate test in the last loop relies on. The comparison with the
        // empty string drops null rooms as well.
        QSqlQuery q = m_db.query(
            QStringLiteral("SELECT SvrRoomID, WaiterCode, SvrShift, SvrTime, SvrHandID, Memo FROM "
                           "SN_WaiterGroupOrder WHERE SvrStatus IN (1, 3, 6, 55, 99) AND "
                           "SvrRoomID <> :none ORDER BY SvrRoomID, WaiterCode, WaiterGroupID"),
            {{QStringLiteral("none"), QStringLiteral("")}});
        while (q.next()) {
            const QString room = q.value(0).toString();
            if (inUse.contains(room))
                techs[room].append({q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(4).toString(),
                                    q.value(5).toString()});
        }
    }
    struct Timed {
        QString name, date, start, hand;
    };
    QHash<QString, Timed> timed;
    {
        // Timed lines are a fallback: a room that already has a technician is passed over, and of
        // several lines in a room the first by ShowOrder is kept. The line's RoomDetailSN is what
        // fills the hand field.
        ++m_queries;
        QSqlQuery q = m_db.query(
            QStringLiteral("SELECT RoomID, DishName, BuyDishDate, SvrStartTime, RoomDetailSN FROM "
                           "CY_BuyDish WHERE isCheckout = 'n' AND Status IN ('1', '2', '3', '77') "
                           "AND isCancel = 'n' AND MokuanID = 'SN' AND isNeedRoom = 'y' AND "
                           "DishTypeFlag = 'TIM' AND BuyDishDate >= :d AND RoomID <> :none "
                           "ORDER BY RoomID, ShowOrder, BuyItemLsh"),
            {{QStringLiteral("d"), businessDate}, {QStringLiteral("none"), QStringLiteral("")}});
        while (q.next()) {
            const QString room = q.value(0).toString();
            if (inUse.contains(room) && !techs.contains(room) && !timed.contains(room))
                timed.insert(room, {q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(4).toString()});
        }
    }

    for (FloorRoomEntry& e : entries) {
        const QString room = e.room();
        if (!e.status().isEmpty() || !inUse.contains(room))
            continue;
        // Stays "YC" if beds are in use but neither a technician nor a timed line accounts for
        // them.
        QString status = QStringLiteral("YC");
        const auto t = techs.constFind(room);
        if (t != techs.cend()) {
            QString previous;
            // An empty technician code equals the initial value of previous, so without this flag
            // such a first row would be taken for a duplicate.
            bool first = true;
            for (const Tech& w : *t) {
                // One technician serving from several queues is one service.
                if (!first && w.code == previous)
                    continue;
                first = false;
                previous = w.code;
                // A bare start such as "14:30" (five characters) or the blank span "00:00-00:00"
                // gives "DQZ"; a full span such as "14:30-15:30" gives "YQZ". With several
                // technicians the last one listed sets the status, while the text names them all.
                status = w.time == u"00:00-00:00" || w.time.size() == 5 ? QStringLiteral("DQZ")
                                                                         : QStringLiteral("YQZ");
                e.text += u'\n' + w.memo + u'\n' + w.code + u'/' + w.shift + u'\n' + w.time +
                          u'\n' + w.hand + fbT("牌");
            }
        } else if (const auto i = timed.constFind(room); i != timed.cend()) {
            status = QStringLiteral("ZY");
            e.text += u'\n' + i->name + u'\n' + i->date + u' ' + i->start + u'\n' + i->hand +
                      fbT("牌");
        }
        // The code already starts with '#', so "DQZ" and "#12" join to "DQZ#12".
        e.code = status + e.code;
    }
    return entries;
}

// Entries count from 1. The first page holds Buttons entries and each later one Buttons - 1. Were
// Buttons 10, page 2 would run from 11 to 19 and page 3 from 20 to 28. A page of 0 or less counts
// as the first.
int FloorBoardLogic::firstEntry(int page)
{
    return page <= 1 ? 1 : Buttons + (page - 2) * (Buttons - 1) + 1;
}

// This is the page's capacity, not the end of the list: on the last page it can lie past the
// number of entries, so it needs capping before it is used as an index.
int FloorBoardLogic::lastEntry(int page)
{
    return page <= 1 ? Buttons : Buttons + (page - 1) * (Buttons - 1);
}

int FloorBoardLogic::pageCount(int entries)
{
    if (entries <= Buttons)
        return 1;
    // Rounds the rest up to whole pages. With 10 buttons, 19 entries give 1 + 17 / 9 = 2 pages and
    // 20 give 1 + 18 / 9 = 3.
    return 1 + (entries - Buttons + Buttons - 2) / (Buttons - 1);
}

QColor FloorBoardLogic::freeColour()
{
    return QColor(204, 255, 255);
}

// "GC" and "ZY", which BuildRoomStatusList also produces, are not in the table and get the default
// colour, as would an unknown code.
QColor FloorBoardLogic::colourOf(const QString& status)
{
    static const QHash<QString, QColor> colours{
        {QStringLiteral("KX"), freeColour()},
        {QStringLiteral("ZF"), QColor(107, 99, 95)},
        {QStringLiteral("DQZ"), QColor(0, 255, 0)},
        {QStringLiteral("YQZ"), QColor(64, 242, 149)},
        {QStringLiteral("GY"), QColor(74, 74, 255)},
        {QStringLiteral("YC"), QColor(102, 102, 0)},
    };
    return colours.value(status, QColor(216, 254, 247));
}

// Uses the room board's conversion, so both boards follow one rule for their interval.
int FloorBoardLogic::timerIntervalMs(int seconds)
{
    return RoomBoardLogic::timerIntervalMs(seconds);
}

void FloorBoardLogic::LoadFloorSideGrids(Dataset& waiting, Dataset& pending,
                                         Dataset& reservations, const QDateTime& now)
{
    m_queries += 3;
    waiting.close();
    waiting.open(QStringLiteral(
        "SELECT * FROM CY_BuyDish WHERE isCancel = 'n' AND Status = '1' AND MokuanID = 'SN' "
        "AND isNeedWaiter = 'y' AND WaiterQiZhongFlag = 'n' AND isShiftRule = 'y' ORDER BY "
        "WaiterPzTime, BuyItemLsh"));
    pending.close();
    pending.open(QStringLiteral(
        "SELECT 'NOVIP' AS ToDoTypeID, BuyItemLsh AS RowKey, ShowOrder, WaiterCode, "
        "RoomDetailSN, isNeedRoom, RoomID, BuyDishTime, OldShift, NowShift, DishName, Operator, "
        "CurPosName FROM CY_BuyDish WHERE WaiterQiZhongFlag = 'n' AND isNeedWaiter = 'y' AND "
        "isShiftRule = 'y' AND MokuanID = 'SN' AND isCancel = 'n' AND Status = '3' "
        "UNION ALL "
        "SELECT 'VIP' AS ToDoTypeID, CAST(ControlID AS VARCHAR(32)) AS RowKey, ShowOrder, "
        "WaiterCode, RoomDetailSN, isNeedRoom, RoomID, BuyDishTime, OldShift, NowShift, "
        "DishName, Operator, CurPosName FROM SN_WaiterShiftControl WHERE Status = 'n' AND "
        "MokuanID = 'SN' ORDER BY BuyDishTime, ToDoTypeID, RowKey"));
    reservations.close();
    // Dates and times are compared as text, which works because both forms have fixed width and
    // run from the largest unit to the smallest. At 14:05 a reservation of today for 14:00 is
    // listed and one for 14:30 is not; one left from yesterday is listed whatever its time.
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    reservations.open(
        QStringLiteral("SELECT * FROM SN_WaiterDaoPaiLog WHERE Status IN ('0', '3') AND "
                       "WaiterCode <> :none AND MokuanID = 'SN' AND (LockSvrDate < :d OR "
                       "(LockSvrDate = :d AND LockSvrTime <= :t)) ORDER BY LockSvrDate, "
                       "LockSvrTime, OpLsh"),
        {{QStringLiteral("none"), QStringLiteral("")},
         {QStringLiteral("d"), today},
         {QStringLiteral("t"), now.time().toString(QStringLiteral("HH:mm"))}});
}

// A room with a free bed leads towards a dispatch, even while other services run in it; the list
// of services is offered for rooms the query does not find.
FloorBoardLogic::RoomClick FloorBoardLogic::roomClick(const QString& room)
{
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT Status, isSNRoomBed FROM SN_RoomDetail WHERE RoomDetailSN = :r AND "
                       "BedNumber > UseBedNumber AND MokuanID = 'SN' AND isStop = 'n'"),
        {{QStringLiteral("r"), room}});
    // No row means the room is full, stopped, unknown or not of this module. Its open services
    // then decide whether the click does anything.
    if (!q.next())
        return roomServices(room).isEmpty() ? RoomClick::Nothing : RoomClick::Services;
    const QString status = q.value(0).toString().trimmed();
    // These are the states shown as "ZF" and "GY"; status 66 is not held back here.
    if (status == u"88" || status == u"99")
        return RoomClick::Nothing;
    // Just an explicit 'n' refuses the room; a null or other value goes on to the dispatch.
    if (q.value(1).toString().trimmed() == u"n")
        return RoomClick::NotSpaRoom;
    return RoomClick::Dispatch;
}

QList<FloorBoardLogic::RoomService> FloorBoardLogic::roomServices(const QString& room)
{
    QList<RoomService> services;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT BuyItemLsh, RoomDetailSN, WaiterCode, DishName, SvrStartTime, "
                       "SvrEndTime FROM CY_BuyDish WHERE RoomID = :r AND MokuanID = 'SN' AND "
                       "isCancel = 'n' AND isNeedWaiter = 'y' AND Status IN ('1', '3') ORDER BY "
                       "ShowOrder, BuyItemLsh"),
        {{QStringLiteral("r"), room}});
    while (q.next())
        services << RoomService{q.value(0).toString(), q.value(1).toString(),
                                q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString(), q.value(5).toString()};
    return services;
}

bool FloorBoardLogic::endRoomService(const QString& buyItemLsh)
{
    // True just when exactly one line was reported; zero lines count as a failure.
    return EndServiceLine(m_db, m_clock, buyItemLsh).lines == 1;
}

QString FloorBoardLogic::goneMessage()
{
    return fbT("该派工已被其他站点处理,请刷新后再操作!");
}

// Returns an empty string on success and a message to show otherwise. Each refusal returns before
// tx.commit(), including the one after the technician has been set idle, so new steps must keep
// the commit last.
QString FloorBoardLogic::CancelPending(const QString& kind, const QString& rowKey,
                                       const QString& operatorName, const QString& machine)
{
    WaiterRotation rotation(m_db, m_clock);
    rotation.setOperatorName(operatorName);
    Db::Transaction tx(m_db);
    if (kind == u"VIP") {
        bool ok = false;
        // The grid delivers ControlID as text; a key that is not a number cannot match a row and
        // is refused like one already gone.
        const qlonglong id = rowKey.toLongLong(&ok);
        if (!ok)
            return goneMessage();
        // Locks the row and reads the technician and room first, because the delete below removes
        // the values SetWaiterIdle needs.
        QSqlQuery q = m_db.selectForUpdate(
            QStringLiteral("SELECT WaiterCode, isNeedRoom, RoomID FROM SN_WaiterShiftControl "
                           "WHERE ControlID = :k AND Status = 'n'"),
            {{QStringLiteral("k"), id}});
        if (!q.next())
            return goneMessage();
        OrderLine line;
        line.WaiterCode = q.value(0).toString();
        line.isNeedRoom = q.value(1).toString().trimmed();
        line.RoomID = q.value(2).toString();
        // Closes the cursor before the delete on the same row; the values have been copied into
        // line by then.
        q.finish();
        if (m_db.exec(QStringLiteral("DELETE FROM SN_WaiterShiftControl WHERE ControlID = :k AND "
                                     "Status = 'n'"),
                      {{QStringLiteral("k"), id}}) != 1)
            return goneMessage();
        rotation.SetWaiterIdle(QStringLiteral("VipUnLock"), line);
        tx.commit();
        return {};
    }

    // This early read finds the bill and tag to lock. The update that follows sets isLock to
    // itself: it changes no value, but takes the row lock, and its row count tells whether the
    // bill may still be touched.
    const std::optional<OrderLine> line = OrderLine::read(m_db, rowKey);
    if (!line)
        return goneMessage();
    // The bill first, as a settlement takes it: its tag is written only while open, unsettled
    // and held by no other station, so a settlement either waits for this cancel and then
    // finds its lines changed, or has settled the line already and nothing here is written.
    if (m_db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = isLock WHERE KTSN = :k AND "
                                 "RoomDetailSN = :t AND isCancel = 'n' AND isCheckout = 'n' AND "
                                 "(COALESCE(isLock, 'n') <> 'y' OR LockPosName = :st)"),
                  {{QStringLiteral("k"), line->KTSN},
                   {QStringLiteral("t"), line->RoomDetailSN},
                   {QStringLiteral("st"), machine}}) == 0)
        return OrderBillMovedOn().message();
    // Then the line: of two stations cancelling the same dispatch one frees the technician
    // and his bed, the other finds it gone.
    const QString pendingLine = QStringLiteral(
        "BuyItemLsh = :k AND KTSN = :b AND RoomDetailSN = :t AND isCancel = 'n' AND "
        "COALESCE(isCheckOut, 'n') = 'n' AND Status = '3' AND WaiterQiZhongFlag = 'n'");
    // The select and the final update share these keys and the same condition. As bill and tag are
    // part of it, a line moved to another bill since the early read is no longer found.
    const Params keys{{QStringLiteral("k"), rowKey},
                      {QStringLiteral("b"), line->KTSN},
                      {QStringLiteral("t"), line->RoomDetailSN}};
    {
        QSqlQuery q = m_db.selectForUpdate(
            QStringLiteral("SELECT BuyItemLsh FROM CY_BuyDish WHERE ") + pendingLine, keys);
        if (!q.next())
            return goneMessage();
    }
    rotation.SetWaiterIdle(QStringLiteral("UnLock"), *line);
    const QString cancelled = fbT("派工取消");
    Params p = keys;
    p.insert(QStringLiteral("op"), operatorName);
    p.insert(QStringLiteral("memo"), cancelled);
    // BuyDishTime is overwritten with the time of the cancel, in hours and minutes.
    p.insert(QStringLiteral("now"), m_clock.now().toString(QStringLiteral("HH:mm")));
    p.insert(QStringLiteral("pos"), machine);
    // Status '2' and isCancel 'y' each take the line out of the pending grid, which asks for
    // Status '3' and isCancel 'n'.
    if (m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET Status = '2', KeyAuditOperator = :op, "
                                 "KeyAuditMemo = :memo, isCancel = 'y', Memo = :memo, "
                                 "BuyDishTime = :now, CurPosName = :pos WHERE ") +
                      pendingLine,
                  p) != 1)
        return goneMessage();
    tx.commit();
    return {};
}

} // namespace korvane
