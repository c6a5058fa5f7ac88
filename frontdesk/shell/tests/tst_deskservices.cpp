/*
 * Checks the desk's time arithmetic, give-away limit, leave synchronisation and automatic end of
 * services. The time tests need no application: a table row supplies the texts and a fixed now.
 * The venue tests build a new application with its clock at 2024-03-10 12:00, write rows by SQL,
 * run the function and read the rows back, some moving the clock on for a further run. Settings
 * have to be written and reloaded before the run that depends on them. Hand-backs to the rotation
 * are caught by a recording class, so their order and arguments can be compared.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/shell/DeskServices.h"
#include "frontdesk/shell/RotationPort.h"

#include <QTest>

using namespace korvane;

namespace {

// The text must have exactly this zero-padded form. Anything else gives an invalid QDateTime and
// no error, so a mistyped fixture shows up only through a wrong result.
QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Stands in for the rotation engine: records every hand-back.
class RecordingRotation : public RotationPort {
public:
    struct Placement {
        // The fields stand in the parameter order of DecideEndPlacement, because a Placement is
        // filled by position. All of them are QString, so the compiler would not notice two of
        // them swapped.
        QString ktsn, changedFlag, groupId, waiterCode, nowShift, oldShift, roomDetailSn;
    };
    QList<Placement> placements;
    int starts = 0;

    void DecideEndPlacement(const QString& ktsn, const QString& changedFlag,
                            const QString& waiterGroupId, const QString& waiterCode,
                            const QString& nowShift, const QString& oldShift,
                            const QString& roomDetailSn) override
    {
        placements << Placement{ktsn,     changedFlag, waiterGroupId, waiterCode,
                                nowShift, oldShift,    roomDetailSn};
    }
    void StartWaiterService(const QString&, const QString&, const QString&, const QString&,
                            const QString&, const QString&, const QString&, const QString&,
                            const QString&) override
    {
        ++starts;
    }
    // Lists the technicians in the order of the calls, one entry per call. A technician handed
    // back twice appears twice, so comparing the whole list checks order and number together.
    QStringList placedWaiters() const
    {
        QStringList w;
        for (const Placement& p : placements)
            w << p.waiterCode;
        return w;
    }
};

} // namespace

// The time arithmetic of the desk: time left of a service window and minutes since.
class TstDeskTimes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected text is 余时 for time left or 超时 for time overdue, followed by whole minutes. A
    // window whose end is not later than its start ends on the next day: 22:00-02:00 seen at 23:00
    // has 60 + 120 = 180 minutes left.
    void serviceTimeLeft_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("over midnight, running") << "22:00-02:00"
                                                << "01:30"
                                                << "余时:30";
        QTest::newRow("over midnight, before midnight") << "22:00-02:00"
                                                        << "23:00"
                                                        << "余时:180";
        QTest::newRow("over midnight, overdue") << "22:00-02:00"
                                                << "02:10"
                                                << "超时:10";
        // Before its start the window is measured from its previous end: from 11:00 the day before
        // to 09:50 is 22 hours 50 minutes, so 1370 minutes overdue rather than 70 left.
        QTest::newRow("not yet begun counts from its end") << "10:00-11:00"
                                                           << "09:50"
                                                           << "超时:1370";
        QTest::newRow("running") << "10:00-11:00"
                                 << "10:15"
                                 << "余时:45";
        // The end minute itself still counts as time left, with 0; overdue begins after it.
        QTest::newRow("at its end") << "10:00-11:00"
                                    << "11:00"
                                    << "余时:0";
        QTest::newRow("overdue") << "10:00-11:00"
                                 << "11:20"
                                 << "超时:20";
        // An end equal to the start lies a full day later, so at 18:00 there are 16 hours, or 960
        // minutes, until 10:00.
        QTest::newRow("equal times run all day") << "10:00-10:00"
                                                 << "18:00"
                                                 << "余时:960";
        // A window that does not hold two valid times gives an empty text; this row and the next
        // two cover no time, a single time and an hour out of range.
        QTest::newRow("no times") << "abc"
                                  << "10:00"
                                  << "";
        QTest::newRow("one time") << "10:00"
                                  << "10:00"
                                  << "";
        QTest::newRow("bad time") << "10:00-25:00"
                                  << "10:00"
                                  << "";
    }
    void serviceTimeLeft()
    {
        QFETCH(QString, window);
        QFETCH(QString, now);
        QFETCH(QString, text);
        // The date is the same for all rows, because the window carries clock times only and the
        // result depends on the time of day.
        QCOMPARE(ServiceTimeLeftText(window, at(QStringLiteral("2024-03-10 ") + now)), text);
    }

    // The result is signed and counts whole days too: two days are 2 * 1440 = 2880, and a moment
    // 30 minutes ahead gives -30.
    void minutesSince_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("minutes");
        QTest::newRow("today") << "2024-03-10"
                               << "09:15"
                               << "2024-03-10 10:00" << 45;
        QTest::newRow("across midnight") << "2024-03-09"
                                         << "23:50"
                                         << "2024-03-10 00:20" << 30;
        QTest::newRow("two days") << "2024-03-08"
                                  << "12:00"
                                  << "2024-03-10 12:00" << 2880;
        QTest::newRow("in the future") << "2024-03-10"
                                       << "10:30"
                                       << "2024-03-10 10:00" << -30;
        // 2024 is a leap year, so 29 February is followed directly by 1 March: one hour before
        // midnight and one after make 120.
        QTest::newRow("across a month") << "2024-02-29"
                                        << "23:00"
                                        << "2024-03-01 01:00" << 120;
    }
    void minutesSince()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, now);
        QFETCH(int, minutes);
        QCOMPARE(MinutesSince(date, time, at(now)), minutes);
    }
};

// The give-away limit, the leave synchronisation and the automatic end of services over a
// small venue.
class TstDeskServices : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Number of the last line added. It keeps the BuyItemLsh keys L1, L2 and so on distinct within
    // a test, and init() sets it back to 0.
    int lineNo = 0;

    // Usable only between init() and cleanup(), since the connection belongs to the application
    // object.
    Db& db() { return app->branch(); }
    // The settings are read through an open dataset, so a row changed by SQL is seen only after
    // the dataset is closed and opened again.
    void reopenConfig()
    {
        Dataset& c = app->ctx().cyDm().qrySys_Config;
        c.close();
        c.open();
    }
    // The assignments are pasted into the statement as they are, so text values must bring their
    // own quotes. Only the SN row is changed.
    void setConfig(const QString& assignments)
    {
        db().exec(QStringLiteral("UPDATE CY_Config SET ") + assignments +
                  QStringLiteral(" WHERE MokuanID = 'SN'"));
        reopenConfig();
    }
    QString addLine(const Params& values)
    {
        const QString id = QStringLiteral("L%1").arg(++lineNo);
        // These defaults are a minimal line of module SN. The caller's values are inserted
        // afterwards and replace them, which is how a test moves a line to module MZ or another
        // KTSN.
        Params v{{"BuyItemLsh", id}, {"KTSN", "KP1"}, {"MokuanID", "SN"}};
        for (auto it = values.begin(); it != values.end(); ++it)
            v.insert(it.key(), it.value());
        QStringList cols, marks;
        // One pass over the map builds both lists, so each column meets its own placeholder. The
        // keys therefore have to be real column names of CY_BuyDish.
        for (auto it = v.begin(); it != v.end(); ++it) {
            cols << it.key();
            marks << u':' + it.key();
        }
        db().exec(QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                      .arg(cols.join(u','), marks.join(u',')),
                  v);
        return id;
    }
    // A running service line of technician w from start to end, ordered on date.
    QString addService(const QString& w, const QString& date, const QString& start,
                       const QString& end, const Params& more = {})
    {
        // With these values a line is picked up by the automatic end once its time is over. A test
        // passes in more only what should differ, and those values win over the ones here.
        Params v{{"WaiterCode", w},       {"Status", "1"},         {"isCancel", "n"},
                 {"isShiftRule", "y"},    {"isNeedWaiter", "y"},   {"WaiterQiZhongFlag", "y"},
                 {"BuyDishDate", date},   {"SvrStartTime", start}, {"SvrEndTime", end},
                 {"WaiterGroupID", "G1"}, {"NowShift", "轮钟"},    {"OldShift", "轮钟"},
                 {"RoomDetailSN", "H001"}};
        for (auto it = more.begin(); it != more.end(); ++it)
            v.insert(it.key(), it.value());
        return addLine(v);
    }
    QString lineStatus(const QString& id)
    {
        return db()
            .scalar(QStringLiteral("SELECT Status FROM CY_BuyDish WHERE BuyItemLsh = :id"),
                    {{"id", id}})
            .toString();
    }
    // The room starts occupied (Status 1) with two beds in total; used says how many of them are
    // taken.
    void addRoom(const QString& id, int used)
    {
        db().exec(QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, Status, "
                                 "BedNumber, UseBedNumber)"
                                 " VALUES (:id, :id, '1', 2, :u)"),
                  {{"id", id}, {"u", used}});
    }
    // Returns status and used beds as one text, such as "0/1", so that a single comparison covers
    // both. A room without a row gives "/".
    QString room(const QString& id)
    {
        QSqlQuery q = db().query(
            QStringLiteral(
                "SELECT Status, UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = :id"),
            {{"id", id}});
        q.next();
        return q.value(0).toString() + u'/' + q.value(1).toString();
    }
    // Time, room, hand and memo are filled on purpose: only then can a test tell a roster row that
    // was cleared from one that was left alone.
    void addRoster(const QString& w, int status, const QString& shift = QStringLiteral("空闲"))
    {
        db().exec(QStringLiteral(
                      "INSERT INTO SN_WaiterGroupBanCi (WaiterGroupID, WaiterCode, WaiterBanCiID,"
                      " SvrStatus, SvrShift, SvrTime, SvrRoomID, SvrHandID, Memo)"
                      " VALUES ('G1', :w, 'B1', :s, :sh, '10:00-11:00', 'R1', 'H1', 'memo')"),
                  {{"w", w}, {"s", status}, {"sh", shift}});
    }
    void addAbsence(const QString& table, const QString& id, const QString& w, const QString& sd,
                    const QString& st, const QString& ed, const QString& et)
    {
        // The two absence tables differ in one column: HR_LeaveDetail needs isWaiter, the other
        // table BreakType. The inserted pieces bring their own trailing comma, so the column list
        // and the value list stay in step.
        const bool leave = table == u"HR_LeaveDetail";
        db().exec(QStringLiteral("INSERT INTO %1 (KqID, EmployeSN, StartDate, StartTime, EndDate, "
                                 "EndTime, %2 isComeBack)"
                                 " VALUES (:id, :w, :sd, :st, :ed, :et, %3 'n')")
                      .arg(table,
                           leave ? QStringLiteral("isWaiter,") : QStringLiteral("BreakType,"),
                           leave ? QStringLiteral("'y',") : QStringLiteral("'Leave',")),
                  {{"id", id}, {"w", w}, {"sd", sd}, {"st", st}, {"ed", ed}, {"et", et}});
    }
    // Joins the six columns with bars, empty ones included, so the number of bars is constant. A
    // cleared idle technician reads "0|空闲||||".
    QString roster(const QString& w)
    {
        QSqlQuery q = db().query(
            QStringLiteral("SELECT SvrStatus, SvrShift, SvrTime, SvrRoomID, SvrHandID, Memo"
                           " FROM SN_WaiterGroupBanCi WHERE WaiterCode = :w"),
            {{"w", w}});
        q.next();
        QStringList parts;
        for (int i = 0; i < 6; ++i)
            parts << q.value(i).toString();
        return parts.join(u'|');
    }
    QString comeBack(const QString& table, const QString& id)
    {
        return db()
            .scalar(QStringLiteral("SELECT isComeBack FROM %1 WHERE KqID = :id").arg(table),
                    {{"id", id}})
            .toString();
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so rows share no
    // lines, rosters or settings.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        lineNo = 0;
        // The fixture dates are chosen around this moment; moving it changes which services are
        // expired and which leaves have begun.
        app->clock.set(at(QStringLiteral("2024-03-10 12:00")));
    }
    void cleanup() { app.reset(); }

    // Limit 100 of 经理; 60 given away today by him in this module, plus lines that do not
    // count: another module, another day, cancelled, part of a set meal, not given away.
    void giveLimit_data()
    {
        QTest::addColumn<QString>("approver");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("over");
        QTest::newRow("reaching the limit") << "经理"
                                            << "40" << false;
        QTest::newRow("a cent over") << "经理"
                                     << "40.01" << true;
        QTest::newRow("unknown name takes the logged-in limit") << "路人"
                                                                << "30" << false;
        QTest::newRow("unknown name over the logged-in limit") << "路人"
                                                               << "30.01" << true;
    }
    void giveLimit()
    {
        QFETCH(QString, approver);
        QFETCH(QString, amount);
        QFETCH(bool, over);
        app->addOperator("9001", "经理", "x");
        // The approver may give away 100, the logged-in operator only 30. The different limits
        // show which of the two was applied.
        db().exec(QStringLiteral("UPDATE Sys_Account SET UpLimit = 100 WHERE EmployeSN = '9001'"));
        const QString me = app->addOperator("9002", "收银", "x");
        db().exec(QStringLiteral("UPDATE Sys_Account SET UpLimit = 30 WHERE EmployeSN = '9002'"));
        app->loginAs(me);
        const Params given{
            {"isGive", "y"}, {"CheckoutDate", "2024-03-10"}, {"KeyAuditOperator", "经理"}};
        // Takes the base values by copy, so given stays unchanged for the next line.
        auto with = [&](Params p, const Params& more) {
            for (auto it = more.begin(); it != more.end(); ++it)
                p.insert(it.key(), it.value());
            return p;
        };
        // This line and the next make the 60 already used: 20 * 2 + 20 * 1. With 40 more the total
        // is exactly 100 and not over; with 40.01 it is.
        addLine(with(given, {{"Price", "20"}, {"Number", "2"}}));
        addLine(with(given, {{"Price", "20"}, {"Number", "1"}}));
        // From here on each line is worth 500 and breaks one condition. If a single one were
        // counted, the row that just reaches the limit would come out as over.
        addLine(with(given, {{"Price", "500"}, {"Number", "1"}, {"MokuanID", "MZ"}}));
        addLine(with(given, {{"Price", "500"}, {"Number", "1"}, {"CheckoutDate", "2024-03-09"}}));
        addLine(with(given, {{"Price", "500"}, {"Number", "1"}, {"isCancel", "y"}}));
        addLine(with(given, {{"Price", "500"}, {"Number", "1"}, {"isItemOfSet", "y"}}));
        addLine(with(given, {{"Price", "500"}, {"Number", "1"}, {"isGive", "n"}}));
        // For 路人 the 60 must not count either, since those lines carry 经理 as approver: 30 alone
        // just meets the logged-in limit.
        QCOMPARE(IsOverGiveLimit(app->ctx(), QStringLiteral("2024-03-10"), approver,
                                 Money::fromString(amount)),
                 over);
    }

    // Technicians: A on a leave that ended yesterday, B on a holiday ending today at 11:00,
    // C whose leave runs until tomorrow, D whose one-day leave 14:00-16:00 has not begun,
    // E on a holiday of several days ending at 13:00 today, F serving a guest while his
    // leave has begun, G idle without any absence.
    void leaveSynchronisation()
    {
        // A and B start as already absent, with status 2 for leave and 5 for holiday; the others
        // start idle, so a changed status below comes from the run.
        addRoster("A", 2, "请假");
        addRoster("B", 5, "休假");
        addRoster("C", 0);
        addRoster("D", 0);
        addRoster("E", 0);
        addRoster("F", 0);
        addRoster("G", 0);
        addAbsence("HR_LeaveDetail", "QA", "A", "2024-03-08", "09:00", "2024-03-09", "18:00");
        addAbsence("HR_BreakDetail", "XB", "B", "2024-03-09", "09:00", "2024-03-10", "11:00");
        addAbsence("HR_LeaveDetail", "QC", "C", "2024-03-10", "08:00", "2024-03-11", "08:00");
        addAbsence("HR_LeaveDetail", "QD", "D", "2024-03-10", "14:00", "2024-03-10", "16:00");
        addAbsence("HR_BreakDetail", "XE", "E", "2024-03-08", "09:00", "2024-03-10", "13:00");
        addAbsence("HR_LeaveDetail", "QF", "F", "2024-03-10", "11:00", "2024-03-10", "15:00");
        // This row, with SvrStatus 1, is what makes F count as serving. His roster row alone looks
        // as idle as G's.
        db().exec(QStringLiteral("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, "
                                 "SvrOrder, SvrStatus, SvrShift)"
                                 " VALUES ('G1', 'F', 1, 1, '轮钟')"));

        // The same pair runs again after the clock has moved, starting from what this run wrote: E
        // is marked here and released there.
        ReleaseReturnedWaiters(app->ctx());
        MarkWaitersOnLeave(app->ctx());

        QCOMPARE(roster("A"), QStringLiteral("0|空闲||||"));
        QCOMPARE(roster("B"), QStringLiteral("0|空闲||||"));
        QCOMPARE(comeBack("HR_LeaveDetail", "QA"), QStringLiteral("y"));
        QCOMPARE(comeBack("HR_BreakDetail", "XB"), QStringLiteral("y"));
        // Marking also clears time, room, hand and memo, but the leave record stays at isComeBack
        // n until the technician is released.
        QCOMPARE(roster("C"), QStringLiteral("2|请假||||"));
        QCOMPARE(comeBack("HR_LeaveDetail", "QC"), QStringLiteral("n"));
        QCOMPARE(roster("D"), QStringLiteral("0|空闲|10:00-11:00|R1|H1|memo"));
        QCOMPARE(roster("E"), QStringLiteral("5|休假||||"));
        // Serving: marked at the first run after his service ended.
        QCOMPARE(roster("F"), QStringLiteral("0|空闲|10:00-11:00|R1|H1|memo"));
        QCOMPARE(roster("G"), QStringLiteral("0|空闲|10:00-11:00|R1|H1|memo"));

        // F's service is over, so his leave of 11:00-15:00 can now take effect at 14:30.
        db().exec(
            QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 0 WHERE WaiterCode = 'F'"));
        // At 14:30 D's leave has begun at 14:00 and E's holiday has ended at 13:00, so one is
        // marked and the other released.
        app->clock.set(at(QStringLiteral("2024-03-10 14:30")));
        ReleaseReturnedWaiters(app->ctx());
        MarkWaitersOnLeave(app->ctx());
        QCOMPARE(roster("F"), QStringLiteral("2|请假||||"));
        QCOMPARE(roster("D"), QStringLiteral("2|请假||||"));
        QCOMPARE(roster("E"), QStringLiteral("0|空闲||||"));
        QCOMPARE(comeBack("HR_BreakDetail", "XE"), QStringLiteral("y"));
    }

    // Now 2024-03-10 12:00. Technician 7 has two expired lines; 8 one expired line with a
    // tea flag in a room of two beds; 9 a line ordered today over midnight (23:00-01:00);
    // 10 a line of three days ago; 11 a line still running; 12 a line of yesterday.
    void autoEnd()
    {
        setConfig(QStringLiteral("isAuotChangJsStatus = 'y', isHandEndtimeNullRoombed = 'y'"));
        addRoom("R1", 2);
        const QString a1 = addService("7", "2024-03-10", "10:00", "11:00");
        const QString a2 = addService("7", "2024-03-10", "10:30", "11:30");
        // The blanks around R1 are deliberate: the bed must be released although the stored RoomID
        // is padded.
        const QString b = addService("8", "2024-03-10", "09:00", "10:00",
                                     {{"isTeaItem", "5"},
                                      {"isNeedRoom", "y"},
                                      {"RoomID", " R1 "},
                                      {"KTSN", "KP8"},
                                      {"OldShift", "点钟"},
                                      {"NowShift", "点钟"}});
        // The end is earlier than the start, so this line ends on 11 March at 01:00. Reading 01:00
        // as a time of 10 March would end it at noon, before it began.
        const QString c = addService("9", "2024-03-10", "23:00", "01:00");
        // Too old to be ended: a line of yesterday is still taken, this one stays running through
        // all three runs.
        const QString d = addService("10", "2024-03-07", "09:00", "10:00");
        const QString e = addService("11", "2024-03-10", "11:30", "12:30");
        const QString f = addService("12", "2024-03-09", "20:00", "21:00");
        const QString other =
            addService("13", "2024-03-10", "09:00", "10:00", {{"MokuanID", "MZ"}});

        RecordingRotation rotation;
        const AutoEndResult r = AutoEndExpiredServices(app->ctx(), rotation);
        // The four are both lines of 7, the one of 8 and yesterday's of 12. Technician 7 counts
        // twice here but is placed only once in the list below.
        QCOMPARE(r.endedLines, 4);
        // The order matters for the checks that follow: placements[0] belongs to 12 and
        // placements[1] to 8.
        QCOMPARE(rotation.placedWaiters(), QStringList({"12", "8", "7"}));
        for (const QString& id : {a1, a2, b, f})
            QCOMPARE(lineStatus(id), QStringLiteral("2"));
        for (const QString& id : {c, d, e, other})
            QCOMPARE(lineStatus(id), QStringLiteral("1"));
        const auto& tea = rotation.placements[1];
        QCOMPARE(tea.ktsn, QStringLiteral("KP8"));
        QCOMPARE(tea.changedFlag, QStringLiteral("y"));
        QCOMPARE(tea.groupId, QStringLiteral("G1"));
        QCOMPARE(tea.nowShift, QStringLiteral("点钟"));
        QCOMPARE(tea.roomDetailSn, QStringLiteral("H001"));
        QCOMPARE(rotation.placements[0].changedFlag, QStringLiteral("n"));
        // One of the two beds is released, so the count goes from 2 to 1 and the status from 1 to
        // 0. The room is not marked dirty despite the setting y, because a bed is still in use.
        QCOMPARE(room("R1"), QStringLiteral("0/1"));

        // The over-midnight line ends at the first run after 01:00 the next day.
        app->clock.set(at(QStringLiteral("2024-03-11 00:59")));
        QCOMPARE(AutoEndExpiredServices(app->ctx(), rotation).endedLines, 1); // 11's line
        QCOMPARE(lineStatus(c), QStringLiteral("1"));
        // The end minute is included: at 00:59 the line still runs, at 01:00 it is expired.
        app->clock.set(at(QStringLiteral("2024-03-11 01:00")));
        QCOMPARE(AutoEndExpiredServices(app->ctx(), rotation).endedLines, 1);
        QCOMPARE(lineStatus(c), QStringLiteral("2"));
        QCOMPARE(lineStatus(d), QStringLiteral("1"));
    }

    // The changed-technician flag handed to the rotation: an add-clock line's isTeaItem
    // names the technician it replaced; naming the one serving it now is no change.
    void changedTechnicianFlag_data()
    {
        QTest::addColumn<QString>("teaItem");
        QTest::addColumn<QString>("flag");
        QTest::newRow("never changed") << "n"
                                       << "n";
        QTest::newRow("empty") << ""
                               << "n";
        QTest::newRow("another technician replaced") << "5"
                                                     << "y";
        QTest::newRow("the serving technician himself") << "7"
                                                        << "n";
    }
    void changedTechnicianFlag()
    {
        QFETCH(QString, teaItem);
        QFETCH(QString, flag);
        setConfig(QStringLiteral("isAuotChangJsStatus = 'y'"));
        addService("7", "2024-03-10", "10:00", "11:00", {{"isTeaItem", teaItem}});
        RecordingRotation rotation;
        AutoEndExpiredServices(app->ctx(), rotation);
        QCOMPARE(rotation.placements.size(), 1);
        QCOMPARE(rotation.placements[0].changedFlag, flag);
    }

    void lastBedByTheSetting_data()
    {
        // The rule is the value of isHandEndtimeNullRoombed, and the expected room is status/used
        // beds. Dirty is status 88; with z neither the status nor the bed count is touched.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("room");
        QTest::newRow("dirty") << "y"
                               << "88/0";
        QTest::newRow("free") << "n"
                              << "0/0";
        QTest::newRow("left occupied") << "z"
                                       << "1/1";
    }
    void lastBedByTheSetting()
    {
        QFETCH(QString, rule);
        QFETCH(QString, room);
        setConfig(
            QStringLiteral("isAuotChangJsStatus = 'y', isHandEndtimeNullRoombed = '%1'").arg(rule));
        // Only one bed is in use, so ending the service empties the room, the case in which the
        // setting decides.
        addRoom("R1", 1);
        addService("7", "2024-03-10", "10:00", "11:00", {{"isNeedRoom", "y"}, {"RoomID", "R1"}});
        RecordingRotation rotation;
        AutoEndExpiredServices(app->ctx(), rotation);
        // The fetched variable room hides the method of the same name, hence this->.
        QCOMPARE(this->room("R1"), room);
    }

    void switchedOff()
    {
        setConfig(QStringLiteral("isAuotChangJsStatus = 'n'"));
        const QString id = addService("7", "2024-03-10", "10:00", "11:00");
        RecordingRotation rotation;
        // The line is the same kind that ends when the switch is on, so the zero comes from the
        // setting alone.
        QCOMPARE(AutoEndExpiredServices(app->ctx(), rotation).endedLines, 0);
        QCOMPARE(lineStatus(id), QStringLiteral("1"));
        QVERIFY(rotation.placements.isEmpty());
    }

    // Two stations read the same expired lines; the second one to end them finds them
    // ended and leaves the technicians where the first one placed them.
    void twoStationsPlaceOnce()
    {
        setConfig(QStringLiteral("isAuotChangJsStatus = 'y'"));
        addService("7", "2024-03-10", "10:00", "11:00");
        addService("8", "2024-03-10", "10:00", "11:00");
        addService("8", "2024-03-10", "10:30", "11:15");
        // Both lists are read before any line is ended; otherwise the second would be empty and
        // the test would prove nothing.
        const QList<ExpiredServiceLine> seenByA = SelectExpiredServiceLines(app->ctx());
        const QList<ExpiredServiceLine> seenByB = SelectExpiredServiceLines(app->ctx());
        QCOMPARE(seenByA.size(), 3);
        RecordingRotation a, b;
        // Lines are ended one at a time here, without AutoEndExpiredServices, yet 8 with two lines
        // is still placed once.
        for (const ExpiredServiceLine& l : seenByA)
            EndExpiredServiceLine(app->ctx(), a, l);
        int ended = 0;
        // The lines in this list are out of date by now. Each call must notice that, report 0
        // ended lines and make no hand-back.
        for (const ExpiredServiceLine& l : seenByB)
            ended += EndExpiredServiceLine(app->ctx(), b, l).endedLines;
        QCOMPARE(a.placedWaiters(), QStringList({"8", "7"}));
        QVERIFY(b.placements.isEmpty());
        QCOMPARE(ended, 0);
    }

    // A failing hand-back leaves the line running, so the next run tries again.
    void failedPlacementKeepsTheLine()
    {
        setConfig(QStringLiteral("isAuotChangJsStatus = 'y'"));
        const QString id = addService("7", "2024-03-10", "10:00", "11:00");
        // Only the hand-back is replaced; the rest is inherited from RecordingRotation.
        struct Failing : RecordingRotation {
            void DecideEndPlacement(const QString&, const QString&, const QString&, const QString&,
                                    const QString&, const QString&, const QString&) override
            {
                throw DbError(QStringLiteral("queue row locked"));
            }
        } failing;
        // The error must reach the caller, and the status check after it shows that no ended state
        // was kept for a line whose technician was not placed.
        QVERIFY_THROWS_EXCEPTION(DbError, AutoEndExpiredServices(app->ctx(), failing));
        QCOMPARE(lineStatus(id), QStringLiteral("1"));
    }

    // The writer is given only a key and a value; reading back from section Report pins where it
    // puts them.
    void localIniWrite()
    {
        WriteLocalIni(app->ctx(), QStringLiteral("BanCiName"), QStringLiteral("夜班"));
        QCOMPARE(app->ctx().ini().readString(QStringLiteral("Report"), QStringLiteral("BanCiName")),
                 QStringLiteral("夜班"));
        // No printer is installed on the test machines.
        QVERIFY(DefaultPrinterName().isEmpty() || !DefaultPrinterName().contains(u','));
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so their moc output must be included here, after
// the class definitions, or the build fails at link time.
KORVANE_TEST_CLASS(TstDeskTimes)
KORVANE_TEST_CLASS(TstDeskServices)
#include "tst_deskservices.moc"
