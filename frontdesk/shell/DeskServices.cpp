/*
 * Checks gift limits, words service times and keeps technicians' leave and expired services up to
 * date in the branch database. Automatic ending runs from AutoEndExpiredServices to
 * SelectExpiredServiceLines, which only reads, and then line by line to EndExpiredServiceLine,
 * which claims the line in its own transaction and may hand the technician to RotationPort. The
 * SQL conditions for absences and expired lines are shared constants, so the statements that must
 * agree on them use the same rule.
 */
#include "DeskServices.h"

#include "RotationPort.h"
#include "app/AppContext.h"
#include "services/TextServices.h"

#include <QPrinterInfo>

namespace korvane {

namespace {

// The module of the open configuration row comes first; the context's module code is used only
// when there is no such row.
QString deskModuleOf(AppContext& ctx)
{
    if (ctx.hasDataModules()) {
        Dataset& config = ctx.cyDm().qrySys_Config;
        if (config.isOpen() && !config.isEmpty())
            return config.text(QStringLiteral("MokuanID"));
    }
    return ctx.moduleCode();
}

// A missing module, row or column reads as empty text, so callers must decide what an absent
// setting means.
QString deskConfigText(AppContext& ctx, const QString& field)
{
    if (!ctx.hasDataModules())
        return {};
    Dataset& config = ctx.cyDm().qrySys_Config;
    if (!config.isOpen() || config.isEmpty() || !config.hasField(field))
        return {};
    return config.text(field);
}

// A time that cannot be read counts as midnight, 0; "01:30" gives 90.
int deskMinutesOfDay(const QString& time)
{
    const auto t = normalizeTimeOfDay(time);
    return t ? TimeToMinutes(*t) : 0;
}

// Whether an absence row has ended by now, or runs now. A leave that starts and ends
// today runs only between its times; one of several days runs until its end time.
const QString kAbsenceEnded =
    QStringLiteral("(EndDate < :today OR (EndDate = :today AND EndTime <= :now))");
// Complements the ended test: at the very minute of EndTime a row has ended and is no longer
// current, so it is never both. A leave from the 1st at 14:00 to the 3rd at 10:00 is current for
// the whole of the 1st, since the first branch does not look at StartTime.
const QString kAbsenceCurrent = QStringLiteral(
    "((StartDate <= :today AND EndDate > :today)"
    " OR (StartDate = :today AND EndDate = :today AND StartTime < :now AND EndTime > :now)"
    " OR (StartDate < :today AND EndDate = :today AND EndTime > :now))");

// Holds a table name with its WHERE clause, to be placed after FROM; further conditions must be
// joined with AND.
const QString kLeaveRows =
    QStringLiteral("HR_LeaveDetail WHERE isWaiter = 'y' AND isComeBack = 'n'");
const QString kBreakRows =
    QStringLiteral("HR_BreakDetail WHERE BreakType = 'Leave' AND isComeBack = 'n'");

// The running service lines of the module whose end has passed.
const QString kExpiredLines = QStringLiteral(
    " MokuanID = :m AND Status = '1' AND isCancel = 'n' AND WaiterCode IS NOT NULL"
    " AND WaiterCode <> '' AND isShiftRule = 'y' AND isNeedWaiter = 'y'"
    " AND WaiterQiZhongFlag = 'y' AND BuyDishDate >= :since"
    " AND ((BuyDishDate = :today AND SvrStartTime <= SvrEndTime AND SvrEndTime <= :now)"
    "   OR (BuyDishDate < :today AND SvrStartTime >= SvrEndTime AND SvrEndTime <= :now)"
    "   OR (BuyDishDate < :today AND SvrStartTime <= SvrEndTime))");

} // namespace

// The amount is added to what is already stored, so ask before the new gift is saved, or it counts
// twice. Reaching the limit exactly is allowed: with a limit of 200 and 150 given, 50 more returns
// false and 51 returns true.
bool IsOverGiveLimit(AppContext& ctx, const QString& businessDate, const QString& approverName,
                     Money amount)
{
    Db& db = ctx.branch();
    const QVariant found = db.scalar(
        QStringLiteral("SELECT UpLimit FROM Sys_Account WHERE EmployeName = :n ORDER BY OpLsh"),
        {{QStringLiteral("n"), approverName}});
    Money limit;
    // The approver's own limit is preferred; the logged-in operator's limit is used only when the
    // query by name finds no value.
    if (found.isValid())
        limit = Money::fromVariant(found);
    else if (ctx.pubDm().qryLogin.isOpen() && !ctx.pubDm().qryLogin.isEmpty())
        limit = ctx.pubDm().qryLogin.money(QStringLiteral("UpLimit"));
    // Sums this approver's gifts for one business date and module, leaving out cancelled lines and
    // items of a set. COALESCE makes a day without gifts 0 instead of NULL.
    const Money given = Money::fromVariant(db.scalar(
        QStringLiteral("SELECT COALESCE(SUM(Price * Number), 0) FROM CY_BuyDish"
                       " WHERE isGive = 'y' AND isCancel = 'n' AND isItemOfSet = 'n'"
                       " AND CheckoutDate = :d AND KeyAuditOperator = :n AND MokuanID = :m"),
        {{QStringLiteral("d"), businessDate},
         {QStringLiteral("n"), approverName},
         {QStringLiteral("m"), deskModuleOf(ctx)}}));
    return limit < given + amount;
}

QString ServiceTimeLeftText(const QString& serviceWindow, const QDateTime& now)
{
    const QString text = serviceWindow.trimmed();
    // Two times of five characters and a separator make 11. The separator itself is not checked,
    // as only the two ends of the text are read.
    if (text.size() < 11)
        return {};
    const auto start = normalizeTimeOfDay(text.left(5));
    const auto end = normalizeTimeOfDay(text.right(5));
    if (!start || !end)
        return {};
    const QString n = now.toString(QStringLiteral("HH:mm"));
    // The second test is for a window that crosses midnight: 23:00 to 00:30 is current at 23:40
    // and at 00:10. Equal start and end times make it true at any minute.
    const bool current = (*start <= *end && *start <= n && n <= *end) ||
                         (*start >= *end && (n >= *start || n <= *end));
    // For 14:00 to 15:00 the text counts 20 minutes left at 14:40 and 10 minutes over at 15:10.
    // The end minute itself still shows 0 left.
    if (current)
        return QStringLiteral("余时:") + QString::number(MinutesBetween(n, *end));
    return QStringLiteral("超时:") + QString::number(MinutesBetween(*end, n));
}

// Counts whole days first and then the difference in the time of day: from yesterday 23:30 to
// 00:15 today is 1440 + 15 - 1410 = 45. An unreadable date is taken as today, and a moment still
// ahead gives a negative number.
int MinutesSince(const QString& date, const QString& time, const QDateTime& now)
{
    const QDate d = QDate::fromString(date.trimmed(), QStringLiteral("yyyy-MM-dd"));
    const qint64 days = d.isValid() ? d.daysTo(now.date()) : 0;
    const int nowMinutes = now.time().hour() * 60 + now.time().minute();
    return int(days * 1440 + nowMinutes - deskMinutesOfDay(time));
}

void ReleaseReturnedWaiters(AppContext& ctx)
{
    Db& db = ctx.branch();
    // The clock is read once for all three updates, so a minute passing between them cannot make
    // them pick different absences.
    const QDateTime now = ctx.clock().now();
    const Params p{{QStringLiteral("today"), now.toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("now"), now.toString(QStringLiteral("HH:mm"))}};
    // Has to run before the absence rows are closed below, because its subqueries find technicians
    // through rows still marked isComeBack = 'n'. Only statuses 2 and 5, the ones
    // MarkWaitersOnLeave sets, are reset, so a technician in another status keeps his state.
    db.exec(QStringLiteral("UPDATE SN_WaiterGroupBanCi SET SvrStatus = 0, SvrShift = '空闲',"
                           " SvrTime = '', SvrRoomID = '', SvrHandID = '', Memo = '',"
                           " isTransfer = 'n' WHERE SvrStatus IN (2, 5) AND ("
                           "WaiterCode IN (SELECT EmployeSN FROM ") +
                kLeaveRows + QStringLiteral(" AND ") + kAbsenceEnded +
                QStringLiteral(") OR WaiterCode IN (SELECT EmployeSN FROM ") + kBreakRows +
                QStringLiteral(" AND ") + kAbsenceEnded + QStringLiteral("))"),
            p);
    db.exec(QStringLiteral("UPDATE HR_LeaveDetail SET isComeBack = 'y', isTransfer = 'n'"
                           " WHERE isWaiter = 'y' AND isComeBack = 'n' AND ") +
                kAbsenceEnded,
            p);
    db.exec(QStringLiteral("UPDATE HR_BreakDetail SET isComeBack = 'y', isTransfer = 'n'"
                           " WHERE BreakType = 'Leave' AND isComeBack = 'n' AND ") +
                kAbsenceEnded,
            p);
}

// Belongs after ReleaseReturnedWaiters: for a technician with one ended and one current absence,
// the release would otherwise wipe the mark just set. Repeating the call writes the same values
// again.
void MarkWaitersOnLeave(AppContext& ctx)
{
    Db& db = ctx.branch();
    const QDateTime now = ctx.clock().now();
    const Params p{{QStringLiteral("today"), now.toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("now"), now.toString(QStringLiteral("HH:mm"))}};
    // A technician in the middle of a service finishes it first: the next run after his
    // release marks him.
    const QString notServing =
        QStringLiteral(" AND WaiterCode NOT IN (SELECT WaiterCode FROM SN_WaiterGroupOrder"
                       " WHERE SvrStatus IN (1, 3, 6, 88, 99))");
    const auto mark = [&](const QString& rows, int status, const QString& shift) {
        db.exec(QStringLiteral("UPDATE SN_WaiterGroupBanCi SET SvrStatus = :st, SvrShift = :sh,"
                               " SvrTime = '', SvrRoomID = '', SvrHandID = '', Memo = '',"
                               " isTransfer = 'n' WHERE WaiterCode IN (SELECT EmployeSN FROM ") +
                    rows + QStringLiteral(" AND ") + kAbsenceCurrent + QStringLiteral(")") +
                    notServing,
                {{QStringLiteral("today"), p.value(QStringLiteral("today"))},
                 {QStringLiteral("now"), p.value(QStringLiteral("now"))},
                 {QStringLiteral("st"), status},
                 {QStringLiteral("sh"), shift}});
    };
    // Breaks are marked second, so a technician with both kinds of absence running ends up with
    // status 5.
    mark(kLeaveRows, 2, QStringLiteral("请假"));
    mark(kBreakRows, 5, QStringLiteral("休假"));
}

namespace {

// The lower date bound is two days back: on the 10th, lines dated the 8th or later are considered
// and older ones are left alone.
Params deskExpiredParams(AppContext& ctx)
{
    const QDateTime now = ctx.clock().now();
    return {
        {QStringLiteral("m"), deskModuleOf(ctx)},
        {QStringLiteral("today"), now.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("since"), now.date().addDays(-2).toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("now"), now.toString(QStringLiteral("HH:mm"))}};
}

} // namespace

// A line dated today from 14:00 to 15:00 expires at 15:00. One from 23:00 to 00:30 matches nothing
// on its own day and expires at 00:30 on the next. A line from an earlier day that did not cross
// midnight is expired at once. The list is a snapshot without locks, so EndExpiredServiceLine
// checks the status again.
QList<ExpiredServiceLine> SelectExpiredServiceLines(AppContext& ctx)
{
    QList<ExpiredServiceLine> lines;
    QSqlQuery q = ctx.branch().query(
        QStringLiteral("SELECT BuyItemLsh, KTSN, RoomDetailSN, OldShift, NowShift, WaiterCode,"
                       " WaiterGroupID, isTeaItem, isNeedRoom, RoomID FROM CY_BuyDish WHERE") +
            kExpiredLines + QStringLiteral(" ORDER BY ShowOrder DESC"),
        deskExpiredParams(ctx));
    while (q.next()) {
        ExpiredServiceLine l;
        // Columns are read by position, so the indexes must follow the order of the SELECT list.
        l.buyItemLsh = q.value(0).toString();
        l.ktsn = q.value(1).toString();
        l.roomDetailSn = q.value(2).toString();
        l.oldShift = q.value(3).toString();
        l.nowShift = q.value(4).toString();
        l.waiterCode = q.value(5).toString();
        l.waiterGroupId = q.value(6).toString();
        // On an add-clock line isTeaItem keeps the technician it replaced: the line changed
        // technician only when that is someone other than the one serving it now.
        const QString tea = q.value(7).toString();
        l.teaFlag = (tea.isEmpty() || tea == u"n" || tea == l.waiterCode) ? QStringLiteral("n")
                                                                          : QStringLiteral("y");
        l.needRoom = q.value(8).toString() == u"y";
        l.roomId = q.value(9).toString().trimmed();
        lines << l;
    }
    return lines;
}

// Does the whole step in one transaction and reports what this call itself achieved. The
// technician is placed only with his last expired line: of two such lines the first call returns
// one ended and none placed, the second one ended and one placed.
AutoEndResult EndExpiredServiceLine(AppContext& ctx, RotationPort& rotation,
                                    const ExpiredServiceLine& line)
{
    AutoEndResult result;
    Db& db = ctx.branch();
    Params p = deskExpiredParams(ctx);
    p.insert(QStringLiteral("w"), line.waiterCode);
    Db::Transaction tx(db);
    // Holds the technician's running lines, so a second station ending his other line
    // waits for this one and then sees it ended.
    db.exec(QStringLiteral("UPDATE CY_BuyDish SET Status = '1' WHERE MokuanID = :m"
                           " AND WaiterCode = :w AND Status = '1'"),
            {{QStringLiteral("m"), p.value(QStringLiteral("m"))},
             {QStringLiteral("w"), line.waiterCode}});
    // Only the station whose update ended the line hands the technician back.
    const int ended = db.exec(QStringLiteral("UPDATE CY_BuyDish SET Status = '2', isTransfer = 'n'"
                                             " WHERE BuyItemLsh = :id AND Status = '1'"),
                              {{QStringLiteral("id"), line.buyItemLsh}});
    // Another station ended the line after the list was read. Committing lets go of the held
    // lines, and the zero counts tell the caller that nothing was done here.
    if (ended == 0) {
        tx.commit();
        return result;
    }
    result.endedLines = 1;
    // The line ended above now has status 2 and no longer matches, so this counts only the
    // technician's remaining expired lines.
    const int others =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE WaiterCode = :w AND") +
                      kExpiredLines,
                  p)
            .toInt();
    if (others > 0) {
        tx.commit();
        return result;
    }
    // The room before the technician's queue rows, as a room choice that starts him takes
    // them: in the other order the two wait on each other.
    if (line.needRoom && !line.roomId.isEmpty()) {
        const QString bedRule = deskConfigText(ctx, QStringLiteral("isHandEndtimeNullRoombed"));
        const Params room{{QStringLiteral("r"), line.roomId}};
        // Takes one bed off a room with several in use, for example from 3 to 2. The number of
        // changed rows is kept because it decides whether the next update may run.
        const int shared = db.exec(
            QStringLiteral("UPDATE SN_RoomDetail SET Status = '0', UseBedNumber = UseBedNumber - 1,"
                           " isTransfer = 'n' WHERE RoomDetailSN = :r AND UseBedNumber > 1"),
            room);
        // Without the test on shared, a room just lowered from 2 to 1 would match the next update
        // too and drop to 0. When the setting is neither "y" nor "n", the row of a room with at
        // most one bed in use is left as it is.
        if (shared == 0 && (bedRule == u"y" || bedRule == u"n")) {
            db.exec(QStringLiteral("UPDATE SN_RoomDetail SET Status = :s, UseBedNumber = 0,"
                                   " isTransfer = 'n' WHERE RoomDetailSN = :r"
                                   " AND (UseBedNumber <= 1 OR UseBedNumber IS NULL)"),
                    {{QStringLiteral("r"), line.roomId},
                     {QStringLiteral("s"),
                      bedRule == u"y" ? QStringLiteral("88") : QStringLiteral("0")}});
        }
    }
    // Called before the commit, so the placement follows the line and room updates within the same
    // step.
    rotation.DecideEndPlacement(line.ktsn, line.teaFlag, line.waiterGroupId, line.waiterCode,
                                line.nowShift, line.oldShift, line.roomDetailSn);
    result.placedTechnicians = 1;
    tx.commit();
    return result;
}

AutoEndResult AutoEndExpiredServices(AppContext& ctx, RotationPort& rotation)
{
    AutoEndResult result;
    // Only an explicit "n" switches the automatic ending off; a missing setting leaves it on.
    if (deskConfigText(ctx, QStringLiteral("isAuotChangJsStatus")) == u"n")
        return result;
    // Each line commits on its own, so lines already ended stay ended if a later one fails.
    for (const ExpiredServiceLine& line : SelectExpiredServiceLines(ctx)) {
        const AutoEndResult one = EndExpiredServiceLine(ctx, rotation, line);
        result.endedLines += one.endedLines;
        result.placedTechnicians += one.placedTechnicians;
    }
    return result;
}

QString DefaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

void WriteLocalIni(AppContext& ctx, const QString& key, const QString& value)
{
    // The section is fixed, so code reading such a value back has to ask for "Report" as well.
    ctx.ini().writeString(QStringLiteral("Report"), key, value);
}

} // namespace korvane
