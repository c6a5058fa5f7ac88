/*
 * Supplies the data behind the technician board: settings, groups, one key and caption per
 * technician, the legend colours, and the status text for a single code. BuildWaiterBoard writes
 * keys of the form status#code, and colourOfKey later takes them apart to find the legend and its
 * colour, so both sides must agree on the status codes. StatusBoardLogic issues only SELECT
 * statements of its own and takes the current time from the clock it is given. BoardPager is
 * independent of the database and just keeps a page number within the range its count allows.
 */
#include "StatusBoardLogic.h"
#include "frontdesk/shell/LocalConfigLogic.h"

#include "WaiterRotation.h"
#include "app/Clock.h"
#include "db/Db.h"
#include "frontdesk/shell/DeskServices.h"

#include <QHash>
#include <QSqlQuery>

namespace korvane {

namespace {

QString sbT(const char* s)
{
    return QString::fromUtf8(s);
}

// Separates the lines of a caption; the board swaps it for a newline when it paints the button.
const QChar sbCR(13);

// Tells a full window such as 13:30-14:30, eleven characters, from a single time or an empty text.
// Only the length is checked, and the all-zero window is refused, so neither of those gets a
// time-left text.
bool sbLongWindow(const QString& time)
{
    const QString t = time.trimmed();
    return t.size() == 11 && t != u"00:00-00:00";
}

} // namespace

StatusBoardLogic::StatusBoardLogic(Db& db, Clock& clock) : m_db(db), m_clock(clock) {}

// The order is the order of the legend buttons, whose object names are matched by index. The texts
// must equal those in legendColour's table, or the button gets the fallback colour.
QStringList StatusBoardLogic::legends()
{
    return {sbT("空闲"), sbT("预约"), sbT("轮钟"), sbT("点钟"), sbT("Call钟"), sbT("加钟"),
            sbT("跳牌"), sbT("留牌"), sbT("圈牌"), sbT("停牌"), sbT("锁定")};
}

QColor StatusBoardLogic::legendColour(const QString& legend)
{
    static const QList<QPair<QString, QColor>> table{
        {sbT("空闲"), QColor(225, 225, 215)},   {sbT("预约"), QColor(3, 163, 231)},
        {sbT("轮钟"), QColor(181, 184, 223)},   {sbT("点钟"), QColor(77, 232, 49)},
        {sbT("Call钟"), QColor(223, 253, 244)}, {sbT("加钟"), QColor(154, 248, 182)},
        {sbT("跳牌"), QColor(236, 244, 206)},   {sbT("留牌"), QColor(233, 196, 97)},
        {sbT("圈牌"), QColor(255, 196, 196)},   {sbT("停牌"), QColor(255, 0, 0)},
        {sbT("锁定"), QColor(255, 128, 128)}};
    for (const auto& e : table)
        if (e.first == legend)
            return e.second;
    // Reached for a text outside the table, which includes the empty legend that legendOfKeyPart
    // gives for an unlisted status.
    return QColor(216, 254, 247);
}

// Matches the status as text, so 01 would not count as 1. Several codes share a legend: 0, 2 and 5
// show as idle, 1 and 88 as one kind, 4 and 118 as reserved. AddTime is no stored status but the
// mark BuildWaiterBoard puts in its place.
QString StatusBoardLogic::legendOfKeyPart(const QString& k)
{
    if (k == u"0" || k == u"2" || k == u"5")
        return sbT("空闲");
    if (k == u"AddTime")
        return sbT("加钟");
    if (k == u"1" || k == u"88")
        return sbT("轮钟");
    if (k == u"3")
        return sbT("点钟");
    if (k == u"4" || k == u"118")
        return sbT("预约");
    if (k == u"6")
        return sbT("Call钟");
    if (k == u"55")
        return sbT("锁定");
    if (k == u"66")
        return sbT("停牌");
    if (k == u"77")
        return sbT("圈牌");
    if (k == u"99")
        return sbT("留牌");
    return {};
}

// For 55#105 the first part is 55, the legend is 锁定 and the colour is 255, 128, 128.
QColor StatusBoardLogic::colourOfKey(const QString& key)
{
    return legendColour(legendOfKeyPart(key.section(u'#', 0, 0)));
}

// A negative rate means the default of 30 seconds, 15 gives 15000, and 0 stays 0, which the board
// takes as no timer at all.
int StatusBoardLogic::timerIntervalMs(int seconds)
{
    if (seconds < 0)
        return 30000;
    return seconds * 1000;
}

BoardSettings StatusBoardLogic::readSettings(const QString& posName, const QString& module)
{
    BoardSettings b;
    QSqlQuery c = m_db.query(QStringLiteral("SELECT isWaiterSkGlp, isAutoModJsByQjXj FROM "
                                            "CY_Config WHERE MokuanID = :m"),
                             {{QStringLiteral("m"), module}});
    // Without a row the struct's defaults stay. With a row they are overwritten even by NULL,
    // which reads as an empty text.
    if (c.next()) {
        b.swipeMode = c.value(0).toString();
        b.autoRelease = c.value(1).toString();
    }
    const QString rate = QStringLiteral("WaiterStatusShuaXinRate");
    // The refresh rate is looked up by machine name as well as module. A missing value keeps the
    // default, while a text that is no number reads as 0 and so switches the timer off.
    const QVariant seconds = MachineSettings(m_db, posName, module, {rate}).value(rate);
    if (seconds.isValid())
        b.refreshSeconds = seconds.toInt();
    return b;
}

// The order matters to the board, which opens on the first group returned.
QList<WaiterGroupItem> StatusBoardLogic::groups()
{
    QList<WaiterGroupItem> out;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT WaiterGroupID, WaiterGroupName FROM "
                                            "SN_WaiterGroup WHERE MokuanID = 'SN' ORDER BY "
                                            "GroupOrder, WaiterGroupID"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QList<BoardEntry> StatusBoardLogic::BuildWaiterBoard(const QString& group)
{
    QList<BoardEntry> out;
    ++m_queries;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT WaiterCode, SvrStatus, SvrShift, SvrTime, SvrRoomID, SvrHandID, "
                       "Memo, Sex, WaiterMemo FROM SN_WaiterGroupOrder WHERE WaiterGroupID = :g "
                       "ORDER BY SvrOrder, WaiterCode"),
        {{QStringLiteral("g"), group}});
    // Taken once, so that all rows are measured against the same moment and a cached time-left
    // text holds for every row with that window.
    const QDateTime now = m_clock.now();
    // Compared with every row: made once.
    static const QString idle = sbT("空闲"), inside = sbT("场内倒牌"), outside = sbT("场外倒牌"),
                         callReserved = sbT("Call钟预约"), cardLock = sbT("圈牌"),
                         stopped = sbT("停牌"), roomMark = sbT("(房)"), tagMark = sbT("(牌)");
    // The time left depends on the window and the moment only; windows repeat on a board.
    QHash<QString, QString> timeLeft;
    int n = 0;
    while (q.next()) {
        // Counts every row, though only the idle and the three waiting layouts print it. An idle
        // technician behind one busy colleague therefore shows <2>, his place in the whole list.
        ++n;
        const QString code = q.value(0).toString();
        const QString status = q.value(1).toString();
        const QString shift = q.value(2).toString();
        const QString time = q.value(3).toString();
        const QString room = q.value(4).toString();
        const QString hand = q.value(5).toString();
        const QString memo = q.value(6).toString();
        const QString sex = q.value(7).toString();
        const QString waiterMemo = q.value(8).toString();
        BoardEntry e;
        // An add-clock shift overrides the status for the colour: status 1 with such a shift gives
        // AddTime#105 instead of 1#105.
        e.key = (WaiterRotation::isAddClockKind(shift) ? QStringLiteral("AddTime") : status) +
                u'#' + code;
        const QString number = u'<' + QString::number(n) + u'>';
        QStringList lines;
        // The shift text is tested before the status, so a row with status 55 whose shift is 停牌
        // gets the stopped layout. Empty fields stay in the list as blank lines, which keeps the
        // other lines of a layout in place.
        if (shift == idle) {
            lines = {number, code + u' ' + sex, waiterMemo};
        } else if (shift == inside || shift == outside || shift == callReserved) {
            lines = {number, code + u' ' + sex, time + u' ' + shift, waiterMemo};
        } else if (shift == cardLock || shift == stopped) {
            lines = {code + u' ' + sex, shift, time, memo, waiterMemo};
        } else if (status == u"55") {
            lines = {code + u'/' + shift, memo, time, room};
        } else {
            // Ends with its own line break, so place + time below puts the window on the next
            // line: room 301 and tag 12 give (房)301/(牌)12 and then 13:30-14:30.
            const QString place = roomMark + room + u'/' + tagMark + hand + sbCR;
            if (sbLongWindow(time)) {
                // ServiceTimeLeftText is called once per distinct window; later rows with the same
                // text take the stored result.
                auto left = timeLeft.find(time);
                if (left == timeLeft.end())
                    left = timeLeft.insert(time, ServiceTimeLeftText(time, now));
                lines = {code + u'/' + shift, memo, place + time, *left};
            } else {
                lines = {code + u'/' + shift, memo, time, place};
            }
        }
        e.caption = lines.join(sbCR);
        out.append(e);
    }
    return out;
}

// Lists the technicians with shift status 2 or 5, the two that WaiterStatusText names as leave.
// DISTINCT keeps someone who belongs to several groups from appearing twice.
QString StatusBoardLogic::leaveHintLine()
{
    ++m_queries;
    // The module is bound, so the statement is prepared once rather than planned per refresh.
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT DISTINCT A.WaiterCode FROM SN_WaiterGroupBanCi A JOIN "
                       "SN_WaiterGroup B ON A.WaiterGroupID = B.WaiterGroupID WHERE A.SvrStatus "
                       "IN (2, 5) AND B.MokuanID = :m ORDER BY A.WaiterCode"),
        {{QStringLiteral("m"), QStringLiteral("SN")}});
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    return sbT("★ 休假请假技师：") + (codes.isEmpty() ? sbT("无") : codes.join(sbT("、")));
}

// Looks for board rows first, then for a shift row, and last for the employee record. Empty
// strings in the result are blank lines between the facts. The quick flag changes wording only: it
// drops a leading space and uses another label for the reserved tag.
QStringList StatusBoardLogic::WaiterStatusText(const QString& rawCode, bool quick)
{
    const QString code = rawCode.trimmed();
    const Params p{{QStringLiteral("c"), code}};
    QStringList out;
    struct Row {
        QString group, status, shift, time, hand, memo, waiterMemo;
        int order = 0;
    };
    QList<Row> rows;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT B.WaiterGroupName, A.SvrStatus, A.SvrShift, A.SvrTime, "
                       "A.SvrHandID, A.Memo, A.WaiterMemo, A.SvrOrder FROM SN_WaiterGroupOrder A "
                       "JOIN SN_WaiterGroup B ON A.WaiterGroupID = B.WaiterGroupID WHERE "
                       "A.WaiterCode = :c ORDER BY B.GroupOrder, A.WaiterGroupID"),
        p);
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                     q.value(6).toString(), q.value(7).toInt()});
    const QString lead = quick ? QString() : QStringLiteral(" ");
    if (rows.isEmpty()) {
        QSqlQuery r =
            m_db.query(QStringLiteral("SELECT A.SvrStatus, B.BanCiName, A.WaiterMemo FROM "
                                      "SN_WaiterGroupBanCi A JOIN Sys_BanCi B ON A.WaiterBanCiID = "
                                      "B.BanCiID WHERE A.WaiterCode = :c ORDER BY A.WaiterGroupID, "
                                      "A.WaiterBanCiID"),
                       p);
        // With neither a board row nor a shift row, the employee table decides between a
        // technician on leave and a code that does not exist.
        if (!r.next()) {
            const bool known =
                m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM HR_Employe WHERE EmployeSN = :c"),
                            p)
                    .toInt() > 0;
            out << lead + code + (known ? sbT("技师休假!") : sbT("技师不存在!"));
            return out;
        }
        const QString s = r.value(0).toString();
        if (s == u"2")
            out << lead + code + sbT("技师请假!");
        else if (s == u"5")
            out << lead + code + sbT("技师休假!");
        else
            out << code + sbT("技师未挂牌!");
        // Shift name and memo come from the first shift row by group and shift, even if the
        // technician has several.
        out << QString() << sbT(" 班次:") + r.value(1).toString() << QString()
            << sbT(" 备注:") + r.value(2).toString();
        return out;
    }
    // The first row, by group order, decides which kind of answer is given. A status that is no
    // number reads as 0 and counts as idle.
    const int first = rows.first().status.toInt();
    if (WaiterRotation::isBusy(first)) {
        const Row& f = rows.first();
        out << code + sbT(" 在上钟:") << QString() << sbT(" 项目:") + f.memo << QString()
            << sbT(" 类型:") + f.shift << QString() << sbT(" 位置:") + f.hand << QString()
            << sbT(" 时间:") + f.time;
        if (sbLongWindow(f.time))
            out << QString() << ServiceTimeLeftText(f.time, m_clock.now());
        const QDateTime now = m_clock.now();
        // Finds reservations whose lock moment has come. At 14:05 one locked from 14:00 today
        // counts and one from 14:10 does not, while any from an earlier day does. The comparison
        // is on text, so the stored dates and times need the same zero-padded form. Only the
        // earliest match is reported.
        QSqlQuery d = m_db.query(
            QStringLiteral("SELECT OrderTime, Phone, ClientName, HandBrandSN, OrderType FROM "
                           "SN_WaiterDaoPaiLog WHERE Status IN ('0', '3') AND WaiterCode = :c "
                           "AND (LockSvrDate < :d OR (LockSvrDate = :d AND LockSvrTime <= :t)) "
                           "ORDER BY LockSvrDate, LockSvrTime"),
            {{QStringLiteral("c"), code},
             {QStringLiteral("d"), now.toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("t"), now.toString(QStringLiteral("HH:mm"))}});
        if (d.next()) {
            out << QString() << QString() << code + sbT(" 被预约:") << QString()
                << sbT(" 时间:") + d.value(0).toString();
            if (!d.value(1).toString().isEmpty())
                out << QString() << sbT(" 电话:") + d.value(1).toString();
            if (!d.value(2).toString().isEmpty())
                out << QString() << sbT(" 客名:") + d.value(2).toString();
            if (!d.value(3).toString().isEmpty())
                out << QString() << (quick ? sbT(" 位置:") : sbT(" 锁牌:")) + d.value(3).toString();
            out << QString() << sbT(" 类型:") + d.value(4).toString();
        }
        return out;
    }
    // A first status that is neither busy nor in this list gives an empty result.
    static const QList<int> listed{0, 4, 118, 55, 66, 77};
    if (!listed.contains(first))
        return out;
    // The first row prints the heading and the memo; later rows add just their group and place.
    // Idle in two groups at orders 3 and 7 gives one heading, then a line ending in ->3 and one
    // ending in ->7.
    bool later = false;
    for (const Row& r : rows) {
        const int s = r.status.toInt();
        // Only idle and reserved rows show a queue position; for a locked one nothing follows the
        // arrow.
        const bool placed = s == 0 || s == 4 || s == 118;
        const QString place = placed ? QString::number(r.order) : QString();
        const QString heading = s == 0                 ? sbT(" 空闲!")
                                : (s == 4 || s == 118) ? sbT(" 被预约!")
                                : s == 55              ? sbT(" 被锁定!")
                                                       : QString();
        if (!heading.isEmpty()) {
            if (!later)
                out << code + heading << QString() << sbT(" *:") + r.group + sbT("->") + place
                    << QString() << sbT(" *:") + r.waiterMemo;
            else
                out << QString() << sbT(" *:") + r.group + sbT("->") + place;
        } else if ((s == 66 || s == 77) && !later) {
            out << code + (s == 66 ? sbT(" 被停牌!") : sbT(" 被圈牌!")) << QString()
                << sbT(" *:") + r.waiterMemo << QString() << sbT(" *:") + r.memo;
        }
        later = true;
    }
    return out;
}

// Pulls the page back when the list shrinks: on page 3 with pages of 56, a new count of 100 leaves
// two pages and moves to page 2. A negative count is taken as 0.
void BoardPager::setCount(int count)
{
    m_count = std::max(0, count);
    if (m_page > pageCount())
        m_page = std::max(1, pageCount());
}

int BoardPager::pageCount() const
{
    // Rounds up, so 57 entries in pages of 56 need (57 + 55) / 56 = 2 pages. An empty list still
    // has one page, which keeps the page number at 1 or above.
    return std::max(1, (m_count + m_size - 1) / m_size);
}

// The result says whether the page moved; ShowWaiterBoardPage uses the false to end its loop at
// the last page.
bool BoardPager::down()
{
    if (!canDown())
        return false;
    ++m_page;
    return true;
}

bool BoardPager::up()
{
    if (!canUp())
        return false;
    --m_page;
    return true;
}

// Goes from the last page back to the first, and stays on page 1 when there is no other.
void BoardPager::cycle()
{
    m_page = canDown() ? m_page + 1 : 1;
}

} // namespace korvane
