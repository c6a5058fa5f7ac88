/*
 * Drives EmployeLogic's append, check, save and remove against a fixture database and reads the
 * tables back with SQL to see what was written. A test puts field values straight into the
 * employee dataset that the logic was constructed with, so the logic and the assertions share one
 * current row. Saving a technician is expected to reach the base-salary, rotation and roster
 * tables as well as the employee table, and a failed save to reach none of them. The last test
 * runs the delete on one connection against a dispatch on another.
 */
#include "backoffice/config/tests/ConfigTestHelp.h"
#include "HrTestHelp.h"
#include "Race.h"
#include "TestMain.h"
#include "backoffice/hr/EmployeLogic.h"
#include "services/PasswordHash.h"

#include <QTest>

using namespace korvane;

// The employee save and delete over a database with rotation and roster rows.
class TstEmployeLogic : public QObject {
    Q_OBJECT

    test::HrFixture f;

    // Leaves an appended, unposted row behind, so the caller can still add fields before save. Sex
    // is not set here: one test sets it and another expects the value that is filled in without
    // it. JiGuan, WaiterLiDu, Memo and KulturLevel are the texts that later appear in the rotation
    // memo.
    void fillNew(EmployeLogic& logic, const QString& sn, bool technician)
    {
        // The row has to be appended first, because the setValue calls below write to the
        // dataset's current row.
        logic.appendNew();
        Dataset& r = f.app->ctx().hrDm().qryEmploye;
        r.setValue("EmployeSN", sn);
        r.setValue("EmployeName", "李娜");
        r.setValue("EmployeTypeID", "T2");
        r.setValue("DepartmentSN", "002");
        r.setValue("DepartmentName", "技师部");
        r.setValue("BankAccount", "6222");
        r.setValue("isWaiter", technician ? "y" : "n");
        r.setValue("JiGuan", "湖南");
        r.setValue("WaiterLiDu", "重");
        r.setValue("WaiterLevelID", "V1");
        r.setValue("Memo", "165");
        r.setValue("KulturLevel", "高中");
    }

private slots:
    // Qt Test calls init before each test function and again for each data row, so cases share no
    // rows and can run in any order.
    void init() { f.start(); }
    void cleanup() { f.app.reset(); }

    // Each group's rotation rows take the shift of the group's last roster row; the
    // roster rows the plain memo; looks left empty keep their blank.
    void technicianSaveRewritesRosterAndRotation()
    {
        f.addRotation("301", "G1", 0);
        f.addRotation("301", "G2", 1);
        f.addRotation("302", "G1", 0);
        f.addRoster("301", "G1", "060000000");
        // G2 gets two roster rows with different shift codes. The later one, 140000000, must
        // decide its memo (中班), while G1 with 060000000 gets 早班.
        f.addRoster("301", "G2", "060000000");
        f.addRoster("301", "G2", "140000000");
        EmployeLogic logic(f.app->ctx(), f.app->ctx().hrDm().qryEmploye);
        fillNew(logic, "301", true);
        r().setValue("Sex", "男");
        logic.save({"高级", "技师", {}, {}, {}});

        // The double blank after 湖南 is where an empty look sits between two filled ones. 高级 is not
        // a field of the row but the first value handed to save.
        const QString memo = "湖南  重 高级 165 高中";
        QCOMPARE(f.value("SELECT WaiterMemo FROM SN_WaiterGroupOrder WHERE WaiterCode = '301'"
                         " AND WaiterGroupID = 'G1'"),
                 "早班 " + memo);
        QCOMPARE(f.value("SELECT WaiterMemo FROM SN_WaiterGroupOrder WHERE WaiterCode = '301'"
                         " AND WaiterGroupID = 'G2'"),
                 "中班 " + memo);
        // All three roster rows of 301 match, one in G1 and two in G2, and they carry the memo
        // without a shift name in front.
        QCOMPARE(f.count("SN_WaiterGroupBanCi", "WaiterCode = '301' AND WaiterMemo = :m"
                                                " AND WaiterName = '李娜' AND Sex = '男'",
                         {{"m", memo}}),
                 3);
        // Technician 302 shares group G1 with 301, so a rewrite that selected by group instead of
        // by technician would show up here.
        QCOMPARE(f.value("SELECT WaiterMemo FROM SN_WaiterGroupOrder WHERE WaiterCode = '302'"),
                 QString());
        QCOMPARE(f.value("SELECT isWaiter || EmployeTypeName || BankAccount FROM GZ_BaseStandard"
                         " WHERE EmployeSN = '301'"),
                 "y技师6222");
        QCOMPARE(f.value("SELECT WaiterLevelName FROM HR_Employe WHERE EmployeSN = '301'"), "高级");

        // A second save edits the base-salary row, it does not add one.
        r().edit();
        // After the first save the same dataset row is edited again, so this save has to find the
        // existing rows by staff number.
        r().setValue("EmployeName", "李娜娜");
        logic.save({"高级", "技师", {}, {}, {}});
        QCOMPARE(f.count("GZ_BaseStandard", "EmployeSN = '301' AND EmployeName = '李娜娜'"), 1);
        // The two rows are 301's in G1 and G2; 302's row in G1 must still not carry the name.
        QCOMPARE(f.count("SN_WaiterGroupOrder", "WaiterName = '李娜娜'"), 2);
    }

    void nonTechnicianWritesEmployeeAndBaseSalaryOnly()
    {
        f.addRotation("302", "G1", 0);
        EmployeLogic logic(f.app->ctx(), f.app->ctx().hrDm().qryEmploye);
        fillNew(logic, "401", false);
        logic.save({"", "正式工", {}, {}, {}});
        // fillNew sets none of these four columns, so the test pins the values a new employee gets
        // when nobody enters them.
        QCOMPARE(f.count("HR_Employe", "EmployeSN = '401' AND HotelID = 'K01' AND isOnline = 'y'"
                                       " AND WaiterRoomID = '0001' AND Sex = '女'"),
                 1);
        QCOMPARE(f.value("SELECT isWaiter FROM GZ_BaseStandard WHERE EmployeSN = '401'"), "n");
        // A null name is not counted either, since comparing null with <> is not true in SQL. Zero
        // therefore means that 302's rotation row got no name.
        QCOMPARE(f.count("SN_WaiterGroupOrder", "WaiterName <> ''"), 0);
    }

    // A failure in a later step leaves nothing written and the row ready for another try.
    void failedSaveWritesNothing()
    {
        EmployeLogic logic(f.app->ctx(), f.app->ctx().hrDm().qryEmploye);
        fillNew(logic, "501", false);
        // The refused insert is the one into the base-salary table, so an employee row found
        // afterwards would mean the two writes are not in one transaction.
        test::refuseWrites(f.db(), "GZ_BaseStandard", "INSERT", "EmployeSN", "501");
        QVERIFY_THROWS_EXCEPTION(DbError, logic.save({"", "正式工", {}, {}, {}}));
        QCOMPARE(f.count("HR_Employe", "EmployeSN = '501'"), 0);
        // The state must still be Insert and not Edit: the employee is not in the table, so
        // another save has to insert it.
        QCOMPARE(r().state(), Dataset::State::Insert);
        QCOMPARE(r().text("EmployeSN"), QString("501"));
    }

    // The shift-card password is stored hashed; a save without a new one keeps it.
    void shiftCardPasswordIsHashed()
    {
        EmployeLogic logic(f.app->ctx(), f.app->ctx().hrDm().qryEmploye);
        fillNew(logic, "601", true);
        // The third value is the new shift-card password in plain text.
        logic.save({"", "技师", "8866", {}, {}});
        const QString stored = f.value("SELECT ShiftCardPwd FROM HR_Employe WHERE EmployeSN = '601'");
        QVERIFY(stored != "8866");
        QVERIFY(passwords::verifyHash(stored, "8866"));
        r().edit();
        // Changes an unrelated field, so the second save has something to write while its password
        // value is empty.
        r().setValue("Phone", "139");
        logic.save({"", "技师", "", {}, {}});
        // Compares the whole stored text, so hashing the empty password over the old one would
        // fail here.
        QCOMPARE(f.value("SELECT ShiftCardPwd FROM HR_Employe WHERE EmployeSN = '601'"), stored);
    }

    // Each failing row lacks one value and has the others filled, so the message can be traced to
    // that value. The single blank in "no number" shows that a number of blanks counts as missing.
    // An empty message means the row may be saved.
    void checks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sn");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("message");
        QTest::newRow("no type") << "" << "1" << "前厅部" << "请选择员工类别!";
        QTest::newRow("no number") << "T1" << " " << "前厅部" << "请输入工号!";
        QTest::newRow("no department") << "T1" << "1" << "" << "请选择部门!";
        QTest::newRow("complete") << "T1" << "1" << "前厅部" << "";
    }
    void checks()
    {
        QFETCH(QString, type);
        QFETCH(QString, sn);
        QFETCH(QString, dept);
        QFETCH(QString, message);
        EmployeLogic logic(f.app->ctx(), f.app->ctx().hrDm().qryEmploye);
        logic.appendNew();
        r().setValue("EmployeTypeID", type);
        r().setValue("EmployeSN", sn);
        r().setValue("DepartmentName", dept);
        QCOMPARE(logic.check(), message);
    }

    void savedStaffNumberCannotChange()
    {
        f.addEmployee("701", "王五", "001");
        EmployeLogic logic(f.app->ctx(), f.app->ctx().hrDm().qryEmploye);
        // The row is loaded from the table instead of appended, which makes 702 a change to a
        // stored number and not the first entry of one.
        logic.openList({}, false);
        r().edit();
        r().setValue("EmployeSN", "702");
        QCOMPARE(logic.check(), QString("已保存员工的工号不能修改!"));
    }

    // The statuses are those given to one rotation row: the first loop lists the values that block
    // the delete, the second those that allow it.
    void remove_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("deleted");
        for (int s : {1, 3, 4, 6, 88, 99, 118})
            QTest::addRow("busy %d", s) << s << false;
        for (int s : {0, 2, 5})
            QTest::addRow("free %d", s) << s << true;
    }
    // One busy rotation row keeps the technician with every row; otherwise all go.
    void remove()
    {
        QFETCH(int, status);
        QFETCH(bool, deleted);
        f.addEmployee("301", "李娜", "002", "y");
        f.db().exec("INSERT INTO GZ_BaseStandard (EmployeSN) VALUES ('301')");
        f.addRotation("301", "G1", 0);
        // G1 always has status 0 and G2 takes the tested one, so a delete that looked at just the
        // first rotation row would miss the busy one.
        f.addRotation("301", "G2", status);
        f.addRoster("301", "G1", "060000000");
        EmployeLogic logic(f.app->ctx(), f.app->ctx().hrDm().qryEmploye);
        QCOMPARE(logic.remove("301"),
                 deleted ? EmployeLogic::DeleteResult::Deleted : EmployeLogic::DeleteResult::Busy);
        // The employee, base-salary and roster tables hold one row each for 301, the rotation
        // table two, hence the separate 2 below.
        const int left = deleted ? 0 : 1;
        QCOMPARE(f.count("HR_Employe", "EmployeSN = '301'"), left);
        QCOMPARE(f.count("GZ_BaseStandard", "EmployeSN = '301'"), left);
        QCOMPARE(f.count("SN_WaiterGroupOrder", "WaiterCode = '301'"), deleted ? 0 : 2);
        QCOMPARE(f.count("SN_WaiterGroupBanCi", "WaiterCode = '301'"), left);
    }

    // A desk dispatching the technician while the office deletes him: either he is
    // dispatched and kept, or deleted and the dispatch finds no row, never both.
    void deleteRacesDispatch()
    {
        const int rounds = 100;
        const auto results = test::Race(f.app->databases().branch(), 2).run(
            rounds,
            [&](Db& own, int station, int) {
                // Station 1 plays the desk. The condition on SvrStatus makes the claim atomic: one
                // changed row means it was free and still there, none means the delete came first.
                if (station == 1) {
                    const int n = own.exec("UPDATE SN_WaiterGroupOrder SET SvrStatus = 1"
                                           " WHERE WaiterCode = '301' AND SvrStatus = 0");
                    return n == 1 ? QString("dispatched") : QString("missed");
                }
                // Station 0 plays the office and works on its own connection, so the two
                // transactions really compete in the database.
                return EmployeLogic::removeEmploye(own, "301") == EmployeLogic::DeleteResult::Deleted
                           ? QString("deleted")
                           : QString("kept");
            },
            [&](int) {
                // Clears and refills the tables for a round, because the round before has either
                // deleted the technician or left him with status 1.
                f.db().exec("DELETE FROM HR_Employe");
                f.db().exec("DELETE FROM SN_WaiterGroupOrder");
                f.addEmployee("301", "李娜", "002", "y");
                f.addRotation("301", "G1", 0);
            });
        // A deleted technician whom the desk dispatched in the same round was in service.
        int both = 0;
        // Position 0 holds the office's answer and position 1 the desk's.
        for (const QStringList& round : results)
            if (round.value(0) == "deleted" && round.value(1) == "dispatched")
                ++both;
        QCOMPARE(both, 0);
    }

private:
    // Kept outside the private slots, since Qt Test would treat a slot there as a test.
    Dataset& r() { return f.app->ctx().hrDm().qryEmploye; }
};

KORVANE_TEST_CLASS(TstEmployeLogic)
#include "tst_employelogic.moc"
