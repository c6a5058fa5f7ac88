/*
 * Runs the pending-audit logic over a small branch database filled by hand before each test and
 * dropped after it. Many of the seeded rows differ from a listed one only in company, audit flag,
 * type or month, so a query that ignores that column shows a key too many. lists() sends one
 * business type at a time through open() and compares the keys with their order, while
 * typesAndEditors() looks at the type list and the static editor table.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/warehouse/AuditCentreLogic.h"

#include <QTest>

using namespace korvane;
using warehouse::AuditCentreLogic;

// What the pending-audit centre lists for each business type: the operator's companies'
// documents that wait for their audit, and for loans and finance documents the month's.
class TstAuditCentre : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }

    void bill(const QString& id, const QString& type, const QString& hotel, const QString& audit)
    {
        db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, HotelID, isAudit) VALUES"
                  " (:b, :t, :h, :a)",
                  {{"b", id}, {"t", type}, {"h", hotel}, {"a", audit}});
    }
    // Status is 'y' on every row, so the finance cases are told apart by type, day and company
    // alone.
    void finance(const QString& id, const QString& type, const QString& day, const QString& hotel)
    {
        db().exec("INSERT INTO CW_InOutRec (BillID, InOutTypeID, CreateDate, HotelID, Status)"
                  " VALUES (:b, :t, :d, :h, 'y')",
                  {{"b", id}, {"t", type}, {"d", day}, {"h", hotel}});
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        // 001001 begins with 001 and must be listed along with it; 002 must stay out, which CG4
        // and J2 check.
        db().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('001', '总店'),"
                  " ('001001', '一分店'), ('002', '别家')");
        app->loginAs(app->addOperator("0001", "管理员", "1"));
        // CG2 goes in before CG1, so the expected order CG1, CG2 cannot come from the order of
        // insertion. CG3 is already audited.
        bill("CG2", "CG", "001001", "n");
        bill("CG1", "CG", "001", "n");
        bill("CG3", "CG", "001", "y");
        bill("CG4", "CG", "002", "n");
        bill("ZB1", "ZBD", "001", "n");
        bill("FR1", "FDBR", "001", "n");
        bill("FC1", "FDBC", "001001", "n");
        bill("TJ1", "TJ", "001", "n");
        bill("DD1", "CGDD", "001", "n");
        // K1 belongs to staff 0002 and K2 to 0001, so sorting by staff number gives K2, K1, the
        // reverse of both key order and insertion order.
        db().exec("INSERT INTO HR_LeaveDetail (KqID, EmployeSN, HotelID, isAudit) VALUES"
                  " ('K1', '0002', '001', 'n'), ('K2', '0001', '001', 'n'), ('K3', '0003', '001', 'y')");
        db().exec("INSERT INTO HR_AwardPunish (JcLsh, EmployeSN, HotelID, isAudit) VALUES"
                  " ('J1', '0001', '001', 'n'), ('J2', '0001', '002', 'n')");
        // F2 and F7 are dated in February and must drop out of the March lists. F8 is in the
        // month, yet its type belongs to neither of the two finance cases below.
        finance("F1", "YGJK", "2024-03-02", "001");
        finance("F2", "YGJK", "2024-02-28", "001");
        finance("F3", "QTSR", "2024-03-05", "001");
        finance("F4", "CGFK", "2024-03-05", "001");
        finance("F5", "IdCard", "2024-03-06", "001");
        finance("F6", "QTZC", "2024-03-01", "001001");
        finance("F7", "QTZC", "2024-02-01", "001");
        finance("F8", "YGJC", "2024-03-01", "001");
    }
    // Without this, the assignment in init() would build the next TestApp while the last one is
    // still alive.
    void cleanup() { app.reset(); }

    void lists_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("purchases of the operator's companies")
            << "CG" << "PurchaseGrid" << QStringList{"CG1", "CG2"};
        QTest::newRow("direct purchases") << "ZBD" << "PurchaseGrid" << QStringList{"ZB1"};
        QTest::newRow("both branch-transfer directions")
            << "FDDB" << "HeadOfficeRequestGrid" << QStringList{"FC1", "FR1"};
        QTest::newRow("price adjustments") << "TJ" << "PriceAdjustGrid" << QStringList{"TJ1"};
        QTest::newRow("orders are listed without a grid") << "CGDD" << "" << QStringList{"DD1"};
        QTest::newRow("leave by staff number") << "EmpBreak" << "LeaveGrid" << QStringList{"K2", "K1"};
        QTest::newRow("awards") << "EmpJC" << "AwardGrid" << QStringList{"J1"};
        QTest::newRow("staff loans of this month") << "EmpInOut" << "StaffLoanGrid" << QStringList{"F1"};
        // F6 is of 1 March and F3 of 5 March, so the documents come by day and not by number.
        QTest::newRow("finance documents of this month, no payments or card top-ups")
            << "CwInOut" << "FinanceGrid" << QStringList{"F6", "F3"};
    }
    void lists()
    {
        QFETCH(QString, type);
        QFETCH(QString, grid);
        QFETCH(QStringList, keys);
        QCOMPARE(AuditCentreLogic::gridOf(type), grid);
        Dataset rows;
        QVERIFY(AuditCentreLogic(app->ctx()).open(rows, type));
        // Leave and awards live in tables of their own with their own key columns; the other types
        // are keyed by BillID.
        const QString key = type == u"EmpBreak" ? "KqID" : type == u"EmpJC" ? "JcLsh" : "BillID";
        QStringList got;
        for (int r = 0; r < rows.rowCount(); ++r)
            got << rows.valueAt(r, key).toString();
        QCOMPARE(got, keys);
    }

    // Every type the centre understands has its tree node in a new database, and the
    // types that open nothing (TJ, unknown codes) have no editor.
    void typesAndEditors()
    {
        QStringList types;
        for (const auto& t : AuditCentreLogic(app->ctx()).types())
            types << t.type;
        // The code is passed as the failure text too, so a missing type is named in the test
        // output.
        for (const char* t : {"CG", "ZBD", "CT", "DB", "NL", "TL", "BS", "XH", "PD", "TJ", "BHSQ",
                              "FDSQ", "FDDB", "CGDD", "EmpBreak", "EmpJC", "EmpInOut", "CwInOut"})
            QVERIFY2(types.contains(QString::fromLatin1(t)), t);
        QVERIFY(!types.contains("ACKGL"));
        QVERIFY(!AuditCentreLogic::editorOf("TJ"));
        QVERIFY(!AuditCentreLogic::editorOf("XKXS"));
        QCOMPARE(AuditCentreLogic::editorOf("EmpBreak")->right, 707);
        QVERIFY(AuditCentreLogic::editorOf("EmpJC")->onRow);
        QVERIFY(!AuditCentreLogic::editorOf("FDDB")->onRow);
        Dataset rows;
        // A code that the centre does not handle is reported by the return value.
        QVERIFY(!AuditCentreLogic(app->ctx()).open(rows, "FDPD"));
    }
};

KORVANE_TEST_CLASS(TstAuditCentre)
#include "tst_auditcentre.moc"
