/*
 * Exercises HrRecordsLogic on four kinds of personnel record: awards and penalties, leaves,
 * transfers and dimissions. A test appends a row, fills it, asks the matching check for a message
 * and then saves or approves, after which the tables are read back. Approving an award paid at
 * once also moves the cash account and writes a document and a journal line, and these must
 * succeed or fail as one. The race tests give each station its own context and dataset, so that
 * both can hold a copy of the same row. Expected ids and dates rest on the fixture's clock, which
 * starts on 2026-03-05 at 14:20.
 */
#include "HrTestHelp.h"
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "backoffice/config/tests/ConfigTestHelp.h"
#include "backoffice/hr/HrRecordsLogic.h"

#include <QTest>

using namespace korvane;

// Awards with their cash posting, leave checks and approval, transfers and dimissions.
class TstHrRecordsLogic : public QObject {
    Q_OBJECT

    test::HrFixture f;

    // Returns the same dataset that the tests hand to the logic, so a value set here is what the
    // logic reads.
    Dataset& awards() { return f.app->ctx().hrDm().qryAwardPunish; }
    Dataset& leaves() { return f.app->ctx().hrDm().qryLeave; }

    // Leaves the row appended and unposted. Callers that need it in the table post it themselves.
    void newAward(HrRecordsLogic& logic, const QString& type, const QString& mode, int amount)
    {
        logic.appendAward();
        awards().setValue("EmployeSN", "301");
        awards().setValue("EmployeName", "李娜");
        awards().setValue("jcType", type);
        awards().setValue("JcMode", mode);
        awards().setValue("JcMoney", Money::fromInt(amount).toSqlValue());
        awards().setValue("jcTitle", "好评");
        // An account is given just for payment at once; an award counted into pay goes without
        // one.
        awards().setValue("AccountID", mode == "立即发放" ? "A1" : "");
    }

    // Reads without a WHERE because init inserts a single account; a second one would make the
    // result ambiguous.
    QString balance() { return Money::fromVariant(f.db().scalar("SELECT YeMoney FROM CW_Account")).toString(); }

private slots:
    void init()
    {
        f.start();
        // The opening balance of 1000 is the base for the expected balances in the award tests.
        f.db().exec("INSERT INTO CW_Account (AccountID, AccountName, YeMoney) VALUES ('A1', '前台现金', 1000)");
        f.addEmployee("301", "李娜", "002", "y");
        f.addEmployee("401", "王强", "001");
    }
    void cleanup() { f.app.reset(); }

    // An award goes out, 1000 - 200 = 800, and a penalty comes in, 1000 + 50 = 1050, each with its
    // own subject number. Zero still produces a document and a journal line, while an amount
    // counted into pay leaves the account alone and produces neither.
    void approveAward_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("document"); // InOutMode|SumMoney|KeMuID, empty for none
        QTest::addColumn<QString>("journal");  // MoneyIn|MoneyOut|Balance
        QTest::newRow("award paid at once") << "奖励" << "立即发放" << 200 << "800.00"
            << "out|200.00|00030003" << "0.00|200.00|800.00";
        QTest::newRow("penalty paid at once") << "惩罚" << "立即发放" << 50 << "1050.00"
            << "in|50.00|00030004" << "50.00|0.00|1050.00";
        QTest::newRow("zero is posted as entered") << "奖励" << "立即发放" << 0 << "1000.00"
            << "out|0.00|00030003" << "0.00|0.00|1000.00";
        QTest::newRow("counted into pay") << "奖励" << "计入工资" << 300 << "1000.00" << "" << "";
    }
    void approveAward()
    {
        QFETCH(QString, type);
        QFETCH(QString, mode);
        QFETCH(int, amount);
        QFETCH(QString, balance);
        QFETCH(QString, document);
        QFETCH(QString, journal);
        HrRecordsLogic logic(f.app->ctx(), awards(), HrRecordsLogic::awards());
        newAward(logic, type, mode, amount);
        // The document carries the fixed subject, whatever the row was given.
        awards().setValue("KeMuID", "9999");
        QCOMPARE(logic.checkAward(), QString());
        // The row has not been posted yet, so the approval has to store it as well as approve it.
        logic.approveAward();
        const QString id = awards().text("JcLsh");
        // The id is made of the company K01, JC, the day as 260305 and a four-digit number.
        QCOMPARE(id, QString("K01JC2603050001"));
        QCOMPARE(f.value("SELECT isAudit FROM HR_AwardPunish WHERE JcLsh = :id", {{"id", id}}), "y");
        // The fetched variable balance hides the method of the same name, hence this->.
        QCOMPARE(this->balance(), balance);
        // Collects all rows of both tables, so a second document or journal line makes the lists
        // differ too.
        QStringList docs, lines;
        QSqlQuery d = f.db().query("SELECT InOutMode, SumMoney, KeMuID, BillID, ClientID,"
                                   " InOutTypeID, HotelName FROM CW_InOutRec");
        while (d.next())
            docs << QStringList{d.value(0).toString(), Money::fromVariant(d.value(1)).toString(),
                                d.value(2).toString()}.join('|');
        QSqlQuery j = f.db().query("SELECT MoneyIn, MoneyOut, Balance, LinkBillID, OpLog, OpLsh"
                                   " FROM CW_BookOfAccount");
        while (j.next()) {
            lines << QStringList{Money::fromVariant(j.value(0)).toString(),
                                 Money::fromVariant(j.value(1)).toString(),
                                 Money::fromVariant(j.value(2)).toString()}.join('|');
            // The journal line points back to the award's id and repeats it in its text, while its
            // own number comes from a separate RJZ series.
            QCOMPARE(j.value(3).toString(), id);
            QCOMPARE(j.value(4).toString(), "员工奖惩,单号:" + id);
            QCOMPARE(j.value(5).toString(), QString("K01RJZ2603050001"));
        }
        // An empty expectation means no row at all, not a row with empty values.
        QCOMPARE(docs, document.isEmpty() ? QStringList() : QStringList{document});
        QCOMPARE(lines, journal.isEmpty() ? QStringList() : QStringList{journal});
        // The joined text is the document number K01SZ2603050001, the employee 301 as client, the
        // type YGJC and the branch name.
        if (!document.isEmpty())
            QCOMPARE(f.value("SELECT BillID || ClientID || InOutTypeID || HotelName FROM CW_InOutRec"),
                     "K01SZ2603050001301YGJC总店");
    }

    // A failing posting leaves the row unapproved and the account, document and journal
    // as they were; the row stays in edit for another try.
    void failedApprovalChangesNothing()
    {
        HrRecordsLogic logic(f.app->ctx(), awards(), HrRecordsLogic::awards());
        newAward(logic, "奖励", "立即发放", 200);
        awards().post();
        // Posting and reopening puts the row in the Edit state, the state that the end of the test
        // expects to find again.
        awards().edit();
        // The failure hits the journal insert, so the account and the document show whether the
        // other writes of the posting were undone.
        test::refuseWrites(f.db(), "CW_BookOfAccount", "INSERT", "AccountID", "A1");
        QVERIFY_THROWS_EXCEPTION(DbError, logic.approveAward());
        QCOMPARE(f.value("SELECT isAudit FROM HR_AwardPunish"), "n");
        QCOMPARE(balance(), QString("1000.00"));
        QCOMPARE(f.count("CW_InOutRec", "1=1"), 0);
        QCOMPARE(awards().state(), Dataset::State::Edit);
        // The row in memory is checked as well as the table: if it kept "y" after the rollback,
        // the list would show an award as approved that is not.
        QCOMPARE(awards().text("isAudit"), QString("n"));
    }

    // Two stations approving the same stale row: one approves and pays, the other is refused.
    void twoStationsApproveOneAward()
    {
        HrRecordsLogic logic(f.app->ctx(), awards(), HrRecordsLogic::awards());
        newAward(logic, "奖励", "立即发放", 200);
        awards().post();
        const QString id = awards().text("JcLsh");
        // Counts rounds whose money is wrong, which the two answers alone would not reveal.
        int paidTwice = 0;
        const auto results = test::Race(f.app->databases().branch(), 2).run(
            30,
            [&](Db&, int station, int) {
                // Each station logs in through its own context, as two separate PCs would.
                test::StationContext st(*f.app, QString("PC%1").arg(station));
                st.loginAs(f.opLsh);
                Dataset rows(&st.ctx().branch());
                HrRecordsLogic own(st.ctx(), rows, HrRecordsLogic::awards());
                // Reads the row before approving. The other station may approve between this read
                // and the approval, or may already have done so; a refusal is expected in both
                // cases.
                rows.open("SELECT * FROM HR_AwardPunish WHERE JcLsh = :id", {{"id", id}});
                try {
                    own.approveAward();
                    return QString("approved");
                } catch (const DbError&) {
                    return QString("refused");
                }
            },
            [&](int) {
                // Takes back all that an approval writes: the flag, the balance, the document and
                // the journal. Otherwise the next round would start with an approved award and a
                // balance of 800.
                f.db().exec("UPDATE HR_AwardPunish SET isAudit = 'n'");
                f.db().exec("UPDATE CW_Account SET YeMoney = 1000");
                f.db().exec("DELETE FROM CW_InOutRec");
                f.db().exec("DELETE FROM CW_BookOfAccount");
            },
            [&](int) {
                // One payment of 200 leaves 800 and one document. Two payments would leave 600 or
                // two documents.
                if (balance() != "800.00" || f.count("CW_InOutRec", "1=1") != 1)
                    ++paidTwice;
            });
        // Thirty rounds with two stations give sixty answers, half of each kind.
        QCOMPARE(test::Race::count(results, "approved"), 30);
        QCOMPARE(test::Race::count(results, "refused"), 30);
        QCOMPARE(paidTwice, 0);
    }

    // One station approves the award of 200 it shows while another saves 500 over it:
    // in either order the cash account moves by the amount the approver was shown and
    // the approved row holds it, or the approval is refused and nothing is paid.
    void savingWhileApproving()
    {
        HrRecordsLogic logic(f.app->ctx(), awards(), HrRecordsLogic::awards());
        newAward(logic, "奖励", "立即发放", 200);
        awards().post();
        const QString id = awards().text("JcLsh");
        // Holds both stations until each has read the row. Without it one could finish before the
        // other reads, and the round would not test a stale copy.
        test::Meeting shown(2);
        const auto results = test::Race(f.app->databases().branch(), 2).run(
            30,
            [&](Db&, int station, int) {
                test::StationContext st(*f.app, QString("PC%1").arg(station));
                st.loginAs(f.opLsh);
                Dataset rows(&st.ctx().branch());
                HrRecordsLogic own(st.ctx(), rows, HrRecordsLogic::awards());
                rows.open("SELECT * FROM HR_AwardPunish WHERE JcLsh = :id", {{"id", id}});
                // A round in which the stations did not meet proves nothing, so it returns a text
                // that matches neither accepted outcome and fails the test.
                if (!shown.arrive())
                    return QString("the other station never read the row");
                try {
                    // Station 0 approves the 200 it has read; station 1 saves 500 from its own
                    // copy of the same row.
                    if (station == 0) {
                        own.approveAward();
                        return QString("approved");
                    }
                    rows.edit();
                    rows.setValue("JcMoney", Money::fromInt(500).toSqlValue());
                    own.savePlain();
                    return QString("saved");
                } catch (const HrRowChanged&) {
                    // The approver gets this answer when the row differs from the one it was
                    // shown. It is kept apart from other database errors, so an approval that
                    // fails for another reason does not pass as this one.
                    return QString("changed");
                } catch (const DbError& e) {
                    // For the approver an ordinary database error is unexpected and its message
                    // goes into the failing outcome. For the saver it is the normal answer once
                    // the award is approved.
                    return station == 0 ? "error: " + e.message() : QString("refused");
                }
            },
            [&](int) {
                // The meeting has to be reset with the data, since both stations arrive at it
                // again in the next round.
                shown.reset();
                f.db().exec("UPDATE HR_AwardPunish SET isAudit = 'n', JcMoney = 200");
                f.db().exec("UPDATE CW_Account SET YeMoney = 1000");
                f.db().exec("DELETE FROM CW_InOutRec");
                f.db().exec("DELETE FROM CW_BookOfAccount");
            },
            [&](int) {
                // Joins flag and amount, then balance and number of documents, into two texts.
                // Only two combinations are consistent: approved at 200 with 800 and one document,
                // or open at 500 with 1000 and none. An approved row holding 500 with 200 paid
                // would be caught here.
                const QString row = f.value("SELECT isAudit FROM HR_AwardPunish") + '|' +
                                    Money::fromVariant(f.db().scalar("SELECT JcMoney FROM HR_AwardPunish")).toString();
                const QString paid = balance() + '|' + QString::number(f.count("CW_InOutRec", "1=1"));
                QVERIFY2((row == "y|200.00" && paid == "800.00|1") ||
                             (row == "n|500.00" && paid == "1000.00|0"),
                         qPrintable(row + ' ' + paid));
            });
        // The approver's answer comes first. If the approval wins, the save is refused; if the
        // save wins, the approver is told of the change.
        for (const QStringList& round : results) {
            const QString outcome = round.join('/');
            QVERIFY2(outcome == "approved/refused" || outcome == "changed/saved", qPrintable(outcome));
        }
    }

    // Each failing row lacks one value. The reason is a single blank, which counts as empty. The
    // last two rows differ in the mode: a missing account matters for payment at once but not for
    // pay.
    void awardChecks_data()
    {
        QTest::addColumn<QString>("employe");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("message");
        QTest::newRow("no employee") << "" << "x" << "立即发放" << "A1" << "请选择员工!";
        QTest::newRow("no reason") << "301" << " " << "立即发放" << "A1" << "请输入奖惩原因!";
        QTest::newRow("paid without account") << "301" << "x" << "立即发放" << "" << "请选择收支帐户!";
        QTest::newRow("pay needs no account") << "301" << "x" << "计入工资" << "" << "";
    }
    void awardChecks()
    {
        QFETCH(QString, employe);
        QFETCH(QString, title);
        QFETCH(QString, mode);
        QFETCH(QString, account);
        QFETCH(QString, message);
        HrRecordsLogic logic(f.app->ctx(), awards(), HrRecordsLogic::awards());
        logic.appendAward();
        awards().setValue("EmployeSN", employe);
        awards().setValue("jcTitle", title);
        awards().setValue("JcMode", mode);
        awards().setValue("AccountID", account);
        QCOMPARE(logic.checkAward(), message);
    }

    // A row approved by another station can no longer be deleted or saved from a stale list.
    void approvedRowIsClosed()
    {
        HrRecordsLogic logic(f.app->ctx(), awards(), HrRecordsLogic::awards());
        newAward(logic, "奖励", "计入工资", 10);
        awards().post();
        // Written past the dataset, so awards() still shows the row as open, like a list loaded
        // before the other station approved it.
        f.db().exec("UPDATE HR_AwardPunish SET isAudit = 'y'");
        // The delete reports refusal through its return value, whereas the save below throws.
        QVERIFY(!logic.deleteCurrent());
        QCOMPARE(f.count("HR_AwardPunish", "1=1"), 1);
        awards().edit();
        awards().setValue("JcMoney", "99");
        QVERIFY_THROWS_EXCEPTION(DbError, logic.savePlain());
        // The stored amount must still be the 10 of the first post and not the 99 typed into the
        // stale row.
        QCOMPARE(f.value("SELECT JcMoney FROM HR_AwardPunish").toDouble(), 10.0);
    }

    // State 0 is leave by days and compares dates alone. State 1 is leave by hours: both dates
    // must be the same day, and both times must be present, valid and in order.
    void leaveChecks_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("startTime");
        QTest::addColumn<QString>("endTime");
        QTest::addColumn<QString>("message");
        QTest::newRow("days") << "0" << "2026-03-05" << "2026-03-06" << "14:20" << "14:20" << "";
        QTest::newRow("start after end") << "0" << "2026-03-07" << "2026-03-06" << "" << ""
                                         << "开始日期不能大于结束日期,请重新输入!";
        QTest::newRow("no end date") << "0" << "2026-03-07" << "" << "" << ""
                                     << "请输入结束日期!";
        QTest::newRow("hours across days") << "1" << "2026-03-05" << "2026-03-06" << "09:00"
            << "10:00" << "[按时请]状态下,请假日期不能跨天,请重新输入!";
        // One minute backwards, 09:00 to 08:59, is refused, while the next case shows that equal
        // times pass.
        QTest::newRow("hours backwards") << "1" << "2026-03-05" << "2026-03-05" << "09:00"
            << "08:59" << "开始时间不能大于结束时间,请重新输入!";
        QTest::newRow("hours of no length") << "1" << "2026-03-05" << "2026-03-05" << "09:00"
                                            << "09:00" << "";
        // A one-digit hour is accepted as typed; leaveSaveAndApproval shows the form in which it
        // is stored.
        QTest::newRow("one-digit hour") << "1" << "2026-03-05" << "2026-03-05" << "8:30"
                                        << "9:00" << "";
        QTest::newRow("no start time") << "1" << "2026-03-05" << "2026-03-05" << "" << "09:00"
                                       << "请输入开始时间!";
        // 25:00 has the shape of a time but no such hour exists, while 9点 further down does not
        // have the shape at all. Both are reported as invalid and not as missing.
        QTest::newRow("bad start time") << "1" << "2026-03-05" << "2026-03-05" << "25:00"
                                        << "09:00" << "无效的开始时间,请重新输入!";
        QTest::newRow("no end time") << "1" << "2026-03-05" << "2026-03-05" << "09:00" << ""
                                     << "请输入结束时间!";
        QTest::newRow("bad end time") << "1" << "2026-03-05" << "2026-03-05" << "09:00"
                                      << "9点" << "无效的结束时间,请重新输入!";
    }
    void leaveChecks()
    {
        QFETCH(QString, state);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, startTime);
        QFETCH(QString, endTime);
        QFETCH(QString, message);
        HrRecordsLogic logic(f.app->ctx(), leaves(), HrRecordsLogic::leaves());
        // The append fills in dates and times of its own, so the loop below must write the empty
        // values too. Otherwise "no end date" would be checked with tomorrow's date.
        logic.appendLeave();
        for (const auto& [k, v] : QList<QPair<QString, QString>>{
                 {"EmployeSN", "301"}, {"LeaveTypeID", "L1"}, {"Reason", "家事"},
                 {"LeaveState", state}, {"StartDate", start}, {"EndDate", end},
                 {"StartTime", startTime}, {"EndTime", endTime}})
            leaves().setValue(k, v);
        // The check returns a pair, and only its message is compared here.
        QCOMPARE(logic.checkLeave().first, message);
    }

    void leaveRequiredFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("employee") << "EmployeSN" << "请选择员工工号!";
        QTest::newRow("type") << "LeaveTypeID" << "请选择请假类型!";
        QTest::newRow("reason") << "Reason" << "请输入请假事由!";
        QTest::newRow("start date") << "StartDate" << "请输入开始日期!";
    }
    void leaveRequiredFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        HrRecordsLogic logic(f.app->ctx(), leaves(), HrRecordsLogic::leaves());
        logic.appendLeave();
        leaves().setValue("EmployeSN", "301");
        leaves().setValue("LeaveTypeID", "L1");
        leaves().setValue("Reason", "x");
        // Cleared last, so it also removes a value that the append filled in, as it does with
        // StartDate.
        leaves().setValue(field, "");
        QCOMPARE(logic.checkLeave().first, message);
    }

    // A new leave runs from now to the same time tomorrow; times are stored "HH:mm"; the
    // approval stamps the approver and the day as "yyyy-mm-dd".
    void leaveSaveAndApproval()
    {
        HrRecordsLogic logic(f.app->ctx(), leaves(), HrRecordsLogic::leaves());
        logic.appendLeave();
        QCOMPARE(leaves().text("KqID"), QString("K01QJ2603050001"));
        // The three values are joined without a separator: 2026-03-05, 2026-03-06 and 14:20.
        QCOMPARE(leaves().text("StartDate") + leaves().text("EndDate") + leaves().text("StartTime"),
                 QString("2026-03-052026-03-0614:20"));
        leaves().setValue("EmployeSN", "301");
        leaves().setValue("LeaveTypeID", "L1");
        leaves().setValue("Reason", "x");
        leaves().setValue("LeaveState", "1");
        // The appended end date is tomorrow, and leave by hours must not cross days, so it is
        // brought back to the start date.
        leaves().setValue("EndDate", "2026-03-05");
        leaves().setValue("StartTime", "8:30");
        leaves().setValue("EndTime", "9:05");
        QCOMPARE(logic.checkLeave().first, QString());
        logic.savePlain();
        QCOMPARE(f.value("SELECT StartTime || '-' || EndTime FROM HR_LeaveDetail"), "08:30-09:05");
        // Moves the clock two days on, so that AuditDate can be told apart from the day the leave
        // was entered.
        f.app->clock.set(QDateTime(QDate(2026, 3, 7), QTime(9, 0)));
        logic.approveLeave();
        QCOMPARE(f.value("SELECT isAudit || Auditor || AuditDate FROM HR_LeaveDetail"),
                 "y张经理2026-03-07");
        // A second approval of the same leave is refused. The inner parentheses keep the comma
        // from splitting the macro's arguments.
        QVERIFY_THROWS_EXCEPTION(DbError, (leaves().edit(), logic.approveLeave()));
    }

    // Two stations approving one leave: one approves, the other is refused.
    void twoStationsApproveOneLeave()
    {
        f.db().exec("INSERT INTO HR_LeaveDetail (KqID, EmployeSN, LeaveTypeID, Reason, StartDate,"
                    " EndDate, isAudit) VALUES ('Q1', '301', 'L1', 'x', '2026-03-05', '2026-03-06', 'n')");
        const auto results = test::Race(f.app->databases().branch(), 2).run(
            30,
            [&](Db&, int station, int) {
                test::StationContext st(*f.app, QString("PC%1").arg(station));
                st.loginAs(f.opLsh);
                Dataset rows(&st.ctx().branch());
                HrRecordsLogic own(st.ctx(), rows, HrRecordsLogic::leaves());
                rows.open("SELECT * FROM HR_LeaveDetail WHERE KqID = 'Q1'");
                try {
                    // Whichever station comes second must be refused, whether it read the row
                    // before or after the first approval.
                    own.approveLeave();
                    return QString("approved");
                } catch (const DbError&) {
                    return QString("refused");
                }
            },
            [&](int) { f.db().exec("UPDATE HR_LeaveDetail SET isAudit = 'n', Auditor = ''"); });
        QCOMPARE(test::Race::count(results, "approved"), 30);
        QCOMPARE(test::Race::count(results, "refused"), 30);
    }

    // The record and the employee change together: a refused employee update leaves no record.
    void transferMovesTheEmployee()
    {
        HrRecordsLogic logic(f.app->ctx(), f.app->ctx().hrDm().qryDepartmentMove,
                             HrRecordsLogic::transfers());
        Dataset& rows = f.app->ctx().hrDm().qryDepartmentMove;
        logic.appendTransfer("001");
        QCOMPARE(rows.text("MoveSN"), QString("K01BMYD2603050001"));
        rows.setValue("EmployeSN", "401");
        rows.setValue("NewDepartmentSN", "002001");
        rows.setValue("NewDepartmentName", "足疗组");
        QCOMPARE(logic.checkTransfer(), QString());
        // Lets the transfer record through and stops the update of employee 401, so a record left
        // behind would show a half-done transfer.
        test::refuseWrites(f.db(), "HR_Employe", "UPDATE", "EmployeSN", "401");
        QVERIFY_THROWS_EXCEPTION(DbError, logic.saveTransfer("T2", "技师"));
        QCOMPARE(f.count("HR_DepartmentMove", "1=1"), 0);
        // PostgreSQL wants the table named when a trigger is dropped, SQLite does not accept it.
        // The trigger's name must match the one that refuseWrites created.
        f.db().exec(f.db().driver() == DbDriver::Sqlite
                        ? "DROP TRIGGER kv_refuse_hr_employe_update"
                        : "DROP TRIGGER kv_refuse_hr_employe_update ON HR_Employe");
        // Nothing is filled in again, so the failed attempt must have left the row complete and
        // ready to save.
        logic.saveTransfer("T2", "技师");
        QCOMPARE(f.value("SELECT DepartmentSN || DepartmentName || EmployeTypeID || EmployeTypeName"
                         " FROM HR_Employe WHERE EmployeSN = '401'"),
                 "002001足疗组T2技师");
        // The new type's name is passed to saveTransfer and has to reach the transfer record as
        // well as the employee.
        QCOMPARE(f.value("SELECT NewEmployeTypeName FROM HR_DepartmentMove"), "技师");
    }

    // Both cases lead to the same expectations: the tick in isAudit does not decide whether the
    // employee leaves.
    void dimission_data()
    {
        QTest::addColumn<QString>("effective");
        QTest::newRow("ticked") << "y";
        QTest::newRow("not ticked") << "n";
    }
    // The employee leaves on save, ticked or not, and the memo says when and why.
    void dimission()
    {
        QFETCH(QString, effective);
        HrRecordsLogic logic(f.app->ctx(), f.app->ctx().hrDm().qryDimission,
                             HrRecordsLogic::dimissions());
        Dataset& rows = f.app->ctx().hrDm().qryDimission;
        logic.appendDimission("001", "前厅部");
        QCOMPARE(rows.text("DimissionType"), QString("合同期满"));
        rows.setValue("EmployeSN", "401");
        rows.setValue("isAudit", effective);
        QCOMPARE(logic.checkDimission(), QString());
        logic.saveDimission();
        // The joined text is isOnline "n" followed by the memo, which consists of the date
        // 2026-03-05 and the dimission type.
        QCOMPARE(f.value("SELECT isOnline || Memo FROM HR_Employe WHERE EmployeSN = '401'"),
                 "n2026-03-05合同期满");
        QCOMPARE(f.count("HR_Dimission", "dimissionSN = 'K01LZ2603050001'"), 1);
    }

    // The checks report one problem at a time, the missing employee first, so each value is filled
    // in to reach the next message.
    void recordChecks()
    {
        HrRecordsLogic transfer(f.app->ctx(), f.app->ctx().hrDm().qryDepartmentMove,
                                HrRecordsLogic::transfers());
        transfer.appendTransfer("");
        QCOMPARE(transfer.checkTransfer(), QString("请输入员工工号!"));
        transfer.rows.setValue("EmployeSN", "401");
        QCOMPARE(transfer.checkTransfer(), QString("请选择新部门!"));
        HrRecordsLogic dimission(f.app->ctx(), f.app->ctx().hrDm().qryDimission,
                                 HrRecordsLogic::dimissions());
        dimission.appendDimission("", "");
        QCOMPARE(dimission.checkDimission(), QString("请输入工号!"));
        dimission.rows.setValue("EmployeSN", "401");
        // The append proposes a type, so it must be cleared before its absence can be reported.
        dimission.rows.setValue("DimissionType", "");
        QCOMPARE(dimission.checkDimission(), QString("请选择离职性质!"));
    }

    // The month list keeps the 31st of a 30-day month; a tree node narrows the rows the
    // list holds, the query's as well as the month's.
    void monthAndTreeFilter()
    {
        f.app->clock.set(QDateTime(QDate(2026, 4, 10), QTime(9, 0)));
        // CreateDate holds 2026-04-31, a day that does not exist, so it works only as text. As
        // text it sorts after 2026-04-02 and still lies within a month that runs to day 31. Q4
        // from March lies outside it.
        f.db().exec("INSERT INTO HR_LeaveDetail (KqID, EmployeSN, HotelID, DepartmentSN, CreateDate)"
                    " VALUES ('Q1', '301', 'K01', '002', '2026-04-31'),"
                    " ('Q2', '401', 'K01', '001', '2026-04-01'),"
                    " ('Q3', '401', 'K01001', '001', '2026-04-02'),"
                    " ('Q4', '301', 'K01', '002', '2026-03-31')");
        HrRecordsLogic logic(f.app->ctx(), leaves(), HrRecordsLogic::leaves());
        logic.openMonth();
        // Reads the dataset's rows in their current order, after whatever filter is in force.
        const auto keys = [this] {
            QStringList k;
            for (int r = 0; r < leaves().rowCount(); ++r)
                k << leaves().valueAt(r, "KqID").toString();
            return k;
        };
        QCOMPARE(keys(), QStringList({"Q2", "Q3", "Q1"}));
        logic.filter("001");
        QCOMPARE(keys(), QStringList({"Q2", "Q3"}));
        // A node text ending in Corp stands for a company, so K01001 is compared with HotelID and
        // not with the department.
        logic.filter("K01001Corp");
        QCOMPARE(keys(), QStringList({"Q3"}));
        leaves().close();
        leaves().open("SELECT * FROM HR_LeaveDetail WHERE EmployeSN = '301' ORDER BY KqID");
        // Makes the query just opened the base of later filters. Q4 is from March, so finding it
        // below shows that the filter no longer works on the month's rows.
        logic.takeStatement();
        logic.filter("002");
        // Q4 comes before Q1 although the query sorted by KqID: the filtered list is ordered by
        // date, and March precedes April.
        QCOMPARE(keys(), QStringList({"Q4", "Q1"}));
    }
};

KORVANE_TEST_CLASS(TstHrRecordsLogic)
#include "tst_hrrecordslogic.moc"
