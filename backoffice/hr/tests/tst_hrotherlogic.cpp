/*
 * Checks how HrOtherLogic numbers departments and list entries and when it lets a department go.
 * Departments form a tree through their codes: a child's code is the parent's code plus three more
 * digits, so parent, children and subtree are all found by prefix. Tests seed HR_Department by SQL
 * or through the logic's own append, then compare the resulting code, id or row count.
 */
#include "HrTestHelp.h"
#include "TestMain.h"
#include "backoffice/hr/HrOtherLogic.h"

#include <QTest>

using namespace korvane;

// Department codes, the shared id counter of the lists and the department delete.
class TstHrOtherLogic : public QObject {
    Q_OBJECT

    test::HrFixture f;

private slots:
    void init()
    {
        f.start();
        // The cases state their complete set of departments, and "first anywhere" needs an empty
        // table, so departments that come with the fixture are removed.
        f.db().exec("DELETE FROM HR_Department");
    }
    void cleanup() { f.app.reset(); }

    // The next code is the highest direct child plus one, padded to three digits. With A, A001 and
    // A007 under parent A, 007 becomes 008 and the result is A008; 002 to 006 stay unused.
    void nextDepartmentCode_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("next");
        QTest::newRow("first anywhere") << QStringList() << "" << "001";
        QTest::newRow("after 009") << QStringList{"001", "009"} << "" << "010";
        // 099 is inserted before 050, so taking the last inserted row instead of the highest would
        // give 051.
        QTest::newRow("after 099") << QStringList{"099", "050"} << "" << "100";
        QTest::newRow("gap is not reused") << QStringList{"A", "A001", "A007"} << "A" << "A008";
        // A001009 belongs to A001. Reading its last three digits as a child of A would give A010
        // instead of A002.
        QTest::newRow("grandchildren do not count")
            << QStringList{"A", "A001", "A001009"} << "A" << "A002";
        QTest::newRow("first child") << QStringList{"002"} << "002" << "002001";
        QTest::newRow("other parents do not count")
            << QStringList{"001", "001005", "002"} << "002" << "002001";
    }
    void nextDepartmentCode()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, parent);
        QFETCH(QString, next);
        for (const QString& code : existing)
            f.db().exec("INSERT INTO HR_Department (DepartmentSN, DepartmentName, HotelID)"
                        " VALUES (:c, 'x', 'K01')",
                        {{"c", code}});
        // An absent code is turned into "none", so it fails as a readable difference instead of an
        // access to an empty optional.
        QCOMPARE(NextDepartmentCode(f.db(), parent).value_or("none"), next);
    }

    // After 999 a fourth digit would be needed, which would break the three digits per level. The
    // free numbers below 999 are not used as a way out.
    void fullParentGivesNoCode()
    {
        f.db().exec("INSERT INTO HR_Department (DepartmentSN, DepartmentName, HotelID)"
                    " VALUES ('999', 'x', 'K01')");
        QVERIFY(!NextDepartmentCode(f.db(), "").has_value());
    }

    // A department is appended under the selected one; its save stores the code.
    void appendAndSaveDepartment()
    {
        // The datasets are declared before the logic that works on them, so they outlive it.
        Dataset corp, dept;
        HrOtherLogic logic(f.db(), corp, dept);
        QVERIFY(logic.appendDepartment("", "K01"));
        dept.setValue("DepartmentName", "客房部");
        dept.post();
        // Naming 001 as parent must give its first child code, 001001.
        QVERIFY(logic.appendDepartment("001", "K01"));
        QCOMPARE(dept.text("DepartmentSN"), QString("001001"));
    }

    // Types and list entries of one day share one counter of the operator's company.
    void listIdsShareOneCounter()
    {
        Dataset corp, dept;
        HrOtherLogic logic(f.db(), corp, dept);
        const QDate day(2026, 3, 5);
        QStringList ids;
        QList<std::shared_ptr<Dataset>> keep;
        // Three entries of the first list are followed by one each of two others. The numbers run
        // on from 0003 to 0004 and 0005 instead of starting again for each list.
        for (int page : {0, 0, 0, 1, 4}) {
            auto rows = std::make_shared<Dataset>();
            logic.openList(*rows, HrOtherLogic::lists()[page]);
            logic.appendListRow(*rows, HrOtherLogic::lists()[page], "K01", day);
            rows->setValue(HrOtherLogic::lists()[page].nameField, QString("n%1").arg(ids.size()));
            rows->post();
            ids << rows->text(HrOtherLogic::lists()[page].idField);
            keep << rows;
        }
        // An id is the company K01, then Emp, the day 2026-03-05 as 260305 and a four-digit
        // number.
        QCOMPARE(ids, QStringList({"K01Emp2603050001", "K01Emp2603050002", "K01Emp2603050003",
                                   "K01Emp2603050004", "K01Emp2603050005"}));
        // The test never sets isXiu or, below, ItemTypeID, so both values must come with the
        // appended row. ItemTypeID is what tells this list's entries apart in HR_InitData.
        QCOMPARE(f.value("SELECT isXiu FROM HR_LeaveType WHERE LeaveTypeID = 'K01Emp2603050004'"),
                 "n");
        QCOMPARE(f.value("SELECT ItemTypeID FROM HR_InitData WHERE ItemCode = 'K01Emp2603050005'"),
                 "JiGuan");
    }

    // An employee with online "n" blocks the delete just as one with "y" does, and so does one in
    // a department further down.
    void deleteDepartment_data()
    {
        QTest::addColumn<QString>("employeeDept");
        QTest::addColumn<QString>("online");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("departed employee below") << "002001" << "n" << false;
        QTest::newRow("employee in it") << "002" << "y" << false;
        QTest::newRow("employee elsewhere") << "003" << "y" << true;
    }
    // The subtree goes whole, or not at all while anyone (on the job or not) is in it.
    void deleteDepartment()
    {
        QFETCH(QString, employeeDept);
        QFETCH(QString, online);
        QFETCH(bool, deleted);
        // Four of the five codes begin with 002. The four-digit 0021 is among them and is expected
        // to go with the subtree, while 003 must stay.
        for (const char* code : {"002", "002001", "002001001", "003", "0021"})
            f.db().exec("INSERT INTO HR_Department (DepartmentSN, DepartmentName, HotelID)"
                        " VALUES (:c, 'x', 'K01')",
                        {{"c", code}});
        f.addEmployee("801", "赵六", employeeDept, "n", online);
        Dataset corp, dept;
        HrOtherLogic logic(f.db(), corp, dept);
        QCOMPARE(logic.deleteDepartment("002"), deleted ? HrOtherLogic::DeleteResult::Deleted
                                                        : HrOtherLogic::DeleteResult::HasEmployees);
        QCOMPARE(f.count("HR_Department", "DepartmentSN LIKE '002%'"), deleted ? 0 : 4);
        QCOMPARE(f.count("HR_Department", "DepartmentSN = '003'"), 1);
    }
};

KORVANE_TEST_CLASS(TstHrOtherLogic)
#include "tst_hrotherlogic.moc"
