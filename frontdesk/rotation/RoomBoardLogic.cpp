/*
 * Turns room-bed rows from the database into coloured, captioned panels for one page of a board.
 * loadRooms fetches the rows of a filter or room type, and BuildRoomBoard takes a slice of them
 * and gives each row a class, label, caption and hint. The row's status and bed counts settle the
 * class first; rooms partly or fully in use are then looked up among technicians in service, and
 * failing that among timed items not yet checked out. No rows are kept between calls, so the
 * caller holds the list and passes it back for each page.
 */
#include "RoomBoardLogic.h"

#include "app/Clock.h"
#include "db/Db.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace korvane {

namespace {

// Decodes the literal as UTF-8, so the Chinese texts come out right only when the compiler stores
// literals in that encoding.
QString rbT(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

RoomBoardLogic::RoomBoardLogic(Db& db, Clock& clock) : m_db(db), m_clock(clock) {}

// Lower date bound for the service reads, as text that sorts in date order. Reaching back one day
// keeps a service begun before midnight in view: at 00:30 on a Tuesday the bound is Monday.
QString RoomBoardLogic::yesterday() const
{
    return m_clock.now().date().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
}

// loadRooms compares against these exact texts, so a text changed here must change there too. 全部
// matches none of its branches and so adds no condition.
QStringList RoomBoardLogic::filters()
{
    return {rbT("全部"), rbT("空闲"), rbT("脏房"), rbT("过夜房"), rbT("工程房"), rbT("非按摩房")};
}

// The order differs from the enum's. A class added to the enum has to be added by hand here, in
// legendOf and in colourOf.
QList<RoomClass> RoomBoardLogic::classes()
{
    return {RoomClass::FreeMassage, RoomClass::FreeOther,   RoomClass::Dirty,
            RoomClass::Waiting,     RoomClass::Started,     RoomClass::Overnight,
            RoomClass::Occupied,    RoomClass::Engineering, RoomClass::Reserved};
}

QString RoomBoardLogic::legendOf(RoomClass c)
{
    switch (c) {
    case RoomClass::FreeMassage:
        return rbT("按摩房空闲");
    case RoomClass::FreeOther:
        return rbT("非按摩房空闲");
    case RoomClass::Dirty:
        return rbT("脏房");
    case RoomClass::Waiting:
        return rbT("待起钟");
    case RoomClass::Started:
        return rbT("已起钟");
    case RoomClass::Overnight:
        return rbT("过夜房");
    case RoomClass::Occupied:
        return rbT("占用");
    case RoomClass::Engineering:
        return rbT("工程房");
    case RoomClass::Reserved:
        return rbT("预订");
    }
    return {};
}

// A value outside the enum leaves the switch and gives an invalid QColor, as legendOf gives an
// empty text.
QColor RoomBoardLogic::colourOf(RoomClass c)
{
    switch (c) {
    case RoomClass::FreeMassage:
        return QColor(223, 255, 255);
    case RoomClass::FreeOther:
        return QColor(146, 156, 250);
    case RoomClass::Dirty:
        return QColor(107, 99, 95);
    case RoomClass::Waiting:
        return QColor(0, 255, 0);
    case RoomClass::Started:
        return QColor(64, 242, 149);
    case RoomClass::Overnight:
        return QColor(74, 74, 255);
    case RoomClass::Occupied:
        return QColor(102, 102, 0);
    case RoomClass::Engineering:
        return QColor(255, 255, 0);
    case RoomClass::Reserved:
        return QColor(255, 0, 0);
    }
    return {};
}

// Zero or a negative setting falls back to 120000 ms, two minutes; 30 gives 30000.
int RoomBoardLogic::timerIntervalMs(int seconds)
{
    return seconds > 0 ? seconds * 1000 : 120000;
}

// Builds one statement from a fixed base plus at most one condition. The join drops a room whose
// DiningRoomSN has no row in CY_DiningRoom, and stopped rooms are left out whatever the filter.
QList<RoomRow> RoomBoardLogic::loadRooms(const QString& filter, const QString& diningRoom)
{
    QString sql = QStringLiteral(
        "SELECT A.RoomDetailSN, A.RoomDetailName, A.Status, A.Memo, A.isSNRoomBed, "
        "A.DiningRoomSN, A.BedNumber, A.UseBedNumber FROM SN_RoomDetail A JOIN CY_DiningRoom B "
        "ON A.DiningRoomSN = B.DiningRoomSN WHERE A.MokuanID = :m AND A.isStop = 'n'");
    // Always a bound value, so each filter's statement is prepared once, not planned per page.
    Params p{{QStringLiteral("m"), QStringLiteral("SN")}};
    // The room type is tested first, so a filter passed along with it has no effect.
    if (!diningRoom.isEmpty()) {
        sql += QStringLiteral(" AND A.DiningRoomSN = :dr");
        p.insert(QStringLiteral("dr"), diningRoom);
    } else if (filter == rbT("空闲")) {
        // A reserved room (YD) with no bed in use passes this condition too; BuildRoomBoard then
        // classes it as Reserved, not as free.
        sql += QStringLiteral(" AND A.UseBedNumber = 0 AND A.Status NOT IN ('66', '88', '99')");
    } else if (filter == rbT("脏房")) {
        sql += QStringLiteral(" AND A.Status = '88'");
    } else if (filter == rbT("过夜房")) {
        sql += QStringLiteral(" AND A.Status = '99'");
    } else if (filter == rbT("工程房")) {
        sql += QStringLiteral(" AND A.Status = '66'");
    } else if (filter == rbT("非按摩房")) {
        sql += QStringLiteral(" AND A.isSNRoomBed = 'n'");
    }
    // Pages are cut from this list by index, so the order must be the same on each load.
    sql += QStringLiteral(" ORDER BY A.RoomDetailSN");
    QList<RoomRow> out;
    ++m_queries;
    QSqlQuery q = m_db.query(sql, p);
    while (q.next()) {
        RoomRow r;
        // Columns are read by position: the SELECT list and these indexes must change together.
        r.sn = q.value(0).toString();
        r.name = q.value(1).toString();
        r.status = q.value(2).toString();
        r.memo = q.value(3).toString();
        r.isSNRoomBed = q.value(4).toString();
        r.diningRoom = q.value(5).toString();
        r.beds = q.value(6).toInt();
        r.used = q.value(7).toInt();
        out.append(r);
    }
    return out;
}

// Lists just the types that have a room not stopped. The sn of an entry is what loadRooms takes as
// diningRoom. This read is not added to queryCount.
QList<RoomTypeItem> RoomBoardLogic::roomTypes()
{
    QList<RoomTypeItem> out;
    QSqlQuery q = m_db.query(QStringLiteral(
        "SELECT DiningRoomSN, DiningRoomName FROM CY_DiningRoom WHERE DiningRoomSN IN (SELECT "
        "DiningRoomSN FROM SN_RoomDetail WHERE isStop = 'n' AND MokuanID = 'SN') ORDER BY "
        "ShowOrder, DiningRoomSN"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// Works in three passes: class each row from its own fields, read the services for rooms in use,
// then fill in those panels. Panels keep the order of the rows.
QList<RoomPanel> RoomBoardLogic::BuildRoomBoard(const QList<RoomRow>& rows, int first, int last)
{
    QList<RoomPanel> panels;
    QStringList inUse;
    // Both ends are clamped, so a short last page is fine: with 150 rows, 110 to 220 gives the 40
    // panels of rows 110 to 149.
    for (int i = std::max(0, first); i < std::min<int>(last, rows.size()); ++i) {
        const RoomRow& r = rows[i];
        RoomPanel p;
        p.sn = r.sn;
        p.label = r.name + u' ' + QString::number(r.used) + u'/' + QString::number(r.beds);
        p.hint = rbT("房间:") + p.label;
        // Appends to label and hint alike, so it must run after both are set.
        const auto addMemo = [&] {
            p.label += u'\n' + r.memo;
            p.hint += u'\n' + r.memo;
        };
        // Status outranks the bed counts: a room with status 88 is Dirty even if its row shows
        // beds in use.
        if (r.status == u"66") {
            p.cls = RoomClass::Engineering;
            addMemo();
        } else if (r.status == u"88") {
            p.cls = RoomClass::Dirty;
        } else if (r.status == u"99") {
            p.cls = RoomClass::Overnight;
            addMemo();
        } else if (r.status == u"YD") {
            p.cls = RoomClass::Reserved;
            addMemo();
        } else if (r.used > r.beds || r.used < 0) {
            // Counts that make no sense, such as 3 used of 2 beds, show as Occupied and are not
            // looked up for services.
            p.cls = RoomClass::Occupied;
        } else if (r.used == 0) {
            p.cls = r.isSNRoomBed == u"y" ? RoomClass::FreeMassage : RoomClass::FreeOther;
        } else {
            // Provisional class for 1 up to all beds used; the last pass may change it to Waiting
            // or Started.
            p.cls = RoomClass::Occupied;
            inUse << r.sn;
        }
        panels.append(p);
    }
    if (inUse.isEmpty())
        return panels;

    struct Tech {
        QString code, shift, time, hand, memo;
    };
    // Keyed by room. The rows of one technician stay adjacent because of the ORDER BY, which the
    // waiting test below relies on.
    QHash<QString, QList<Tech>> techs;
    // Every technician in service in a room, filtered here: one statement of fixed text
    // whatever the page holds, its one value bound so that it is prepared once.
    const QSet<QString> wanted(inUse.cbegin(), inUse.cend());
    {
        ++m_queries;
        QSqlQuery q = m_db.query(
            QStringLiteral("SELECT SvrRoomID, WaiterCode, SvrShift, SvrTime, SvrHandID, Memo FROM "
                           "SN_WaiterGroupOrder WHERE SvrStatus IN (1, 3, 6, 55, 99) AND "
                           "SvrRoomID <> :none ORDER BY SvrRoomID, WaiterCode, WaiterGroupID"),
            {{QStringLiteral("none"), QStringLiteral("")}});
        while (q.next()) {
            const QString room = q.value(0).toString();
            if (wanted.contains(room))
                techs[room].append({q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(4).toString(),
                                    q.value(5).toString()});
        }
    }
    struct Item {
        QString name, date, start, hand;
    };
    // Fallback for rooms in use without a technician row, one item per room.
    QHash<QString, Item> items;
    {
        ++m_queries;
        QSqlQuery q = m_db.query(
            QStringLiteral("SELECT RoomID, DishName, BuyDishDate, SvrStartTime, RoomDetailSN FROM "
                           "CY_BuyDish WHERE isCheckOut = 'n' AND Status IN ('1', '2', '3', '77') "
                           "AND isCancel = 'n' AND MokuanID = 'SN' AND isNeedRoom = 'y' AND "
                           "DishTypeFlag = 'TIM' AND BuyDishDate >= :y AND RoomID <> '' ORDER BY "
                           "RoomID, ShowOrder"),
            {{QStringLiteral("y"), yesterday()}});
        while (q.next()) {
            const QString room = q.value(0).toString();
            // The first row of a room wins, which is the one with the lowest ShowOrder.
            if (wanted.contains(room) && !techs.contains(room) && !items.contains(room))
                items.insert(room, {q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString(), q.value(4).toString()});
        }
    }
    for (RoomPanel& p : panels) {
        if (!wanted.contains(p.sn))
            continue;
        const QList<Tech> list = techs.value(p.sn);
        QStringList caption;
        if (!list.isEmpty()) {
            QString prev;
            bool waiting = false;
            for (const Tech& t : list) {
                // Judged on the first row of each technician code, so with several codes the last
                // one decides. Codes A at 00:00-00:00 and B at 10:00-11:00 leave waiting false,
                // and the room shows as Started.
                if (t.code != prev)
                    waiting = t.time == u"00:00-00:00" || t.time.size() == 5;
                prev = t.code;
                // Two rows give four caption lines, code/shift and time for each. With three or
                // more the caption stays empty and the details are in the hint alone.
                if (list.size() == 2)
                    caption << t.code + u'/' + t.shift << t.time;
                p.hint += u'\n' + rbT("备注:") + t.memo + u'\n' + rbT("时间:") + t.time + u'\n' +
                          rbT("技师:") + t.code + u'/' + t.shift + u'\n' + rbT("锁牌:") + t.hand;
            }
            // A single row leaves space for the memo and the lock tag as well.
            if (list.size() == 1) {
                const Tech& t = list.first();
                caption = {t.memo, t.time, t.code + u'/' + t.shift, t.hand + rbT("锁牌")};
            }
            p.cls = waiting ? RoomClass::Waiting : RoomClass::Started;
        } else if (items.contains(p.sn)) {
            const Item& it = items.value(p.sn);
            caption = {it.name, it.date + u' ' + it.start, it.hand + rbT("锁牌")};
            p.hint += u'\n' + rbT("项目:") + it.name + u'\n' + rbT("时间:") + it.date + u' ' +
                      it.start + u'\n' + rbT("锁牌:") + it.hand;
            p.cls = RoomClass::Occupied;
        }
        // A room with neither a technician nor an item gets an empty caption and stays Occupied.
        p.caption = caption.join(u'\n');
    }
    return panels;
}

// Takes the row with the highest ShowOrder dated yesterday or later, checked out or not. No match
// gives an empty list.
QStringList RoomBoardLogic::ShowLastRoomService(const QString& room)
{
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT RoomID, WaiterCode, SvrStartTime, SvrEndTime, DishName, "
                       "RoomDetailSN, BuyDishDate FROM CY_BuyDish WHERE isCancel = 'n' AND "
                       "MokuanID = 'SN' AND isNeedRoom = 'y' AND isNeedWaiter = 'y' AND RoomID = "
                       ":r AND BuyDishDate >= :y ORDER BY ShowOrder DESC"),
        {{QStringLiteral("r"), room.trimmed()}, {QStringLiteral("y"), yesterday()}});
    if (!q.next())
        return {};
    // Each text is preceded by an empty entry, so the twelve entries read as six spaced lines.
    return {QString(), rbT(" 位置:") + q.value(0).toString(),
            QString(), rbT(" 技师:") + q.value(1).toString(),
            QString(), rbT(" 时间:") + q.value(2).toString() + rbT("－") + q.value(3).toString(),
            QString(), rbT(" 项目:") + q.value(4).toString(),
            QString(), rbT(" 锁牌:") + q.value(5).toString(),
            QString(), rbT(" 日期:") + q.value(6).toString()};
}

} // namespace korvane
