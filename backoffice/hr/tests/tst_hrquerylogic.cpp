/*
 * Builds each query page's statement with HrQueryLogic, runs it and compares the key column of the
 * rows it returns. The rows are inserted once for the whole class, because the cases only read.
 * Each data row names a page, a date range and the conditions to fill in; pages() turns these into
 * an HrQueryInput and run() executes the result. Keys are compared as an ordered list, so a case
 * checks the sort order as well as the selection.
 */
#include "HrTestHelp.h"
#include "TestMain.h"
#include "backoffice/hr/HrQueryLogic.h"

#include <QTest>

using namespace korvane;

// The query pages' statements, run on a small set of rows of every page's table.
class TstHrQueryLogic : public QObject {
    Q_OBJECT

    test::HrFixture f;

    // Returns the keys in the order the database delivers them, without sorting, so a wrong ORDER
    // BY fails the comparison.
    QStringList run(const HrQueryInput& in, const QString& keyField)
    {
        const HrStatement st = HrQueryLogic::build(in);
        // Typed values travel in st.params, apart from the SQL text.
        QSqlQuery q = f.db().query(st.sql, st.params);
        QStringList keys;
        while (q.next())
            keys << q.value(keyField).toString();
        return keys;
    }

private slots:
    void initTestCase()
    {
        f.start();
        Db& db = f.db();
        // showOrder is 2, 1, 3 for E1, E2, E3, which is why the employee cases expect E2 before E1
        // before E3. E1 sits in 002001, below E3's department 002.
        db.exec("INSERT INTO HR_Employe (EmployeSN, EmployeName, HotelID, DepartmentSN, WorkDate,"
                " isOnline, isSaler, ZhiWei, KulturLevel, EmployeTypeName, Zzmm, showOrder) VALUES"
                " ('E1', '张三', 'K01', '002001', '2026-03-05', 'y', 'y', '领班', '高中', '正式工', '团员', 2),"
                " ('E2', '李四', 'K01', '001', '2026-03-05', 'n', 'n', '服务员', '本科', '临时工', '党员', 1),"
                " ('E3', '王五', 'K01', '002', '2026-02-01', 'y', 'n', '领班', '高中', '正式工', '团员', 3)");
        // Q1 and Q2 have the same staff number but different names, which separates a search by
        // number from one by name.
        db.exec("INSERT INTO HR_LeaveDetail (KqID, EmployeSN, EmployeName, DepartmentSN, StartDate,"
                " LeaveTypeID) VALUES ('Q1', 'E1', '张三', '002001', '2026-03-02', 'L1'),"
                " ('Q2', 'E1', '张三丰', '002001', '2026-03-03', 'L2'),"
                " ('Q3', 'E2', '李四', '001', '2026-03-04', 'L1')");
        db.exec("INSERT INTO HR_AwardPunish (JcLsh, EmployeSN, EmployeName, DepartmentSN, JcDate,"
                " jcType) VALUES ('J1', 'E1', '张三', '002001', '2026-03-01', '奖励'),"
                " ('J2', 'E2', '李四', '001', '2026-03-02', '惩罚')");
        db.exec("INSERT INTO HR_DepartmentMove (MoveSN, EmployeSN, EmployeName, DepartmentSN,"
                " CreateDate) VALUES ('M1', 'E1', '张三', '002001', '2026-03-02'),"
                " ('M2', 'E3', '王五', '002', '2026-03-03'), ('M3', 'E2', '李四', '001', '2026-03-03')");
    }
    void cleanupTestCase() { f.app.reset(); }

    void pages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("extra"); // field=value of a page's own condition
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QStringList>("keys");
        // Equal from and to dates select a single day, so E3, who joined in February, is left out.
        QTest::newRow("employees who joined today") << "Employe" << "2026-03-05" << "2026-03-05"
            << "" << "" << "" << "EmployeSN" << QStringList{"E2", "E1"};
        QTest::newRow("employees who left") << "Employe" << "2026-01-01" << "2026-03-31" << ""
            << "" << "isOnline=n" << "EmployeSN" << QStringList{"E2"};
        // An empty isOnline sets no condition, so E2, who has left, is listed with the others.
        QTest::newRow("on the job or not") << "Employe" << "2026-01-01" << "2026-03-31" << ""
            << "" << "" << "EmployeSN" << QStringList{"E2", "E1", "E3"};
        // 002 takes in E3 directly and E1 through 002001; E2 in 001 stays out.
        QTest::newRow("department with its subtree") << "Employe" << "2026-01-01" << "2026-03-31"
            << "" << "002" << "" << "EmployeSN" << QStringList{"E1", "E3"};
        // Position and education fit both E1 and E3, and saler=n then removes E1. Conditions are
        // joined with and.
        QTest::newRow("position and education") << "Employe" << "2026-01-01" << "2026-03-31"
            << "" << "" << "zhiWei=领班;kultur=高中;saler=n" << "EmployeSN" << QStringList{"E3"};
        QTest::newRow("leave by staff number, any name") << "kqChuQin" << "2026-03-01"
            << "2026-03-31" << "E1" << "" << "" << "KqID" << QStringList{"Q1", "Q2"};
        // 张 begins two stored names, yet nothing is found: the name has to match as a whole.
        QTest::newRow("leave by partial name finds nothing") << "kqChuQin" << "2026-03-01"
            << "2026-03-31" << "张" << "" << "" << "KqID" << QStringList{};
        // The entry holds the id followed by its name in brackets, and L1 alone must reach the
        // comparison.
        QTest::newRow("leave type from its entry") << "kqChuQin" << "2026-03-01" << "2026-03-31"
            << "" << "" << "leaveType=L1(事假)" << "KqID" << QStringList{"Q1", "Q3"};
        // Q2 lies on the first day and Q3 on the last, so both borders count; Q1 is one day too
        // early.
        QTest::newRow("leave dates inclusive") << "kqChuQin" << "2026-03-03" << "2026-03-04"
            << "" << "" << "" << "KqID" << QStringList{"Q2", "Q3"};
        QTest::newRow("penalties") << "AwardPunish" << "2026-03-01" << "2026-03-31" << "" << ""
            << "jcType=惩罚" << "JcLsh" << QStringList{"J2"};
        // Department 002 alone would give M1 and M2; the name narrows that to M2.
        QTest::newRow("transfers of a department and an employee") << "DiaoDong" << "2026-03-01"
            << "2026-03-31" << "王五" << "002" << "" << "MoveSN" << QStringList{"M2"};
        // The text is compared as a name and matches nobody. Pasted into the statement, its OR
        // would be true for each row and the list would not be empty.
        QTest::newRow("typed quote is only text") << "Employe" << "2026-01-01" << "2026-03-31"
            << "' OR '1'='1" << "" << "" << "EmployeSN" << QStringList{};
    }
    void pages()
    {
        QFETCH(QString, page);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, who);
        QFETCH(QString, dept);
        QFETCH(QString, extra);
        QFETCH(QString, keyField);
        QFETCH(QStringList, keys);
        HrQueryInput in;
        in.pageKey = page;
        in.from = QDate::fromString(from, Qt::ISODate);
        in.to = QDate::fromString(to, Qt::ISODate);
        in.nameOrSn = who;
        in.departmentSn = dept;
        // A text such as "zhiWei=领班;saler=n" is split at the semicolons and then at the first
        // equals sign. A key that none of the lines below knows is skipped silently, so a misspelt
        // one runs the case without its condition.
        for (const QString& pair : extra.split(';', Qt::SkipEmptyParts)) {
            const QString k = pair.section('=', 0, 0), v = pair.section('=', 1);
            if (k == "isOnline") in.isOnline = v;
            if (k == "zhiWei") in.zhiWei = v;
            if (k == "kultur") in.kulturLevel = v;
            if (k == "saler") in.isSaler = v;
            if (k == "leaveType") in.leaveType = v;
            if (k == "jcType") in.jcType = v;
        }
        QCOMPARE(run(in, keyField), keys);
    }
};

KORVANE_TEST_CLASS(TstHrQueryLogic)
#include "tst_hrquerylogic.moc"
