/*
 * Checks that a search returns one row for each goods line, not for each bill, and that each
 * condition narrows the result as expected. conditions() sets at most one condition on top of a
 * fixed date range and calls BillFinderLogic directly; window() and screenshot() reach the search
 * through the controls of the TFrmCK_BillFind form. The six bills are seeded again before each
 * test, and the expected lists depend on their exact dates, warehouses and goods codes.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "backoffice/warehouse/BillFinder.h"
#include "report/TFrmRpt_PubReport.h"
#include "ui/DbGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace korvane;
using warehouse::BillFindConditions;
using warehouse::BillFinderLogic;

// The bill finder's conditions over a few bills of several kinds.
class TstBillFinder : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }

    // Several columns are derived to keep the cases short: the auditor is filled only when the
    // bill is audited, and the original number is "YS-" plus the bill number. BillMemo gets the
    // type code, so a kind chosen by its Chinese name cannot match through the memo.
    void bill(const QString& id, const QString& type, const QString& day, const QString& audit,
              const QString& from, const QString& to, const QString& provider,
              const QStringList& goods)
    {
        db().exec("INSERT INTO CK_GoodsChange (BillID, BillType, BillMemo, CreateDate, isAudit,"
                  " Auditor, YsBillID, WarehouseID, InWarehouseID, ProviderID) VALUES (:b, :t, :t,"
                  " :d, :a, :au, :ys, :w, :i, :p)",
                  {{"b", id},
                   {"t", type},
                   {"d", day},
                   {"a", audit},
                   {"au", audit == u"y" ? QString("张三") : QString("")},
                   {"ys", "YS-" + id},
                   {"w", from},
                   {"i", to},
                   {"p", provider}});
        // The index keeps the line keys of a bill apart, as in B1-0, B1-1, B1-2. Goods 9901 has a
        // name starting with 01 though its code does not, and codes starting with 01 get type
        // 0001, all others 0002.
        for (int i = 0; i < goods.size(); ++i)
            db().exec("INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName,"
                      " GoodsTypeID, RealNumber, Price, SumMoney) VALUES (:k, :b, :g, :n, :t, 1, 2,"
                      " 2)",
                      {{"k", QStringLiteral("%1-%2").arg(id).arg(i)},
                       {"b", id},
                       {"g", goods[i]},
                       {"n", goods[i] == u"9901" ? QString("01号啤酒") : "货品" + goods[i]},
                       {"t", goods[i].left(2) == u"01" ? QString("0001") : QString("0002")}});
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        bill("B1", "CG", "2024-03-10", "y", "001", "", "P1", {"0101", "0102", "0201"});
        bill("B2", "FDBR", "2024-03-10", "n", "001", "", "", {"0101"});
        bill("B3", "FDBC", "2024-03-09", "n", "001", "", "", {"0201"});
        // 9901 is stored before 1010 but expected after it, so lines are sorted by goods within a
        // bill. K1 is the receiving side here and the issuing side in B5.
        bill("B4", "NL", "2024-03-10", "y", "001", "K1", "", {"9901", "1010"});
        bill("B5", "DB", "2024-03-10", "n", "K1", "001", "", {"0201"});
        bill("B6", "CG", "2024-02-28", "y", "001", "", "P1", {"0101"});
    }
    void cleanup() { app.reset(); }

    void conditions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("lines"); // BillID/GoodsID
        // Each line except that of B6, which is of February. B3 is a day older than its neighbours
        // and still stands between B2 and B4, so the order is by bill number and not by date.
        const QStringList march{"B1/0101", "B1/0102", "B1/0201", "B2/0101", "B3/0201",
                                "B4/1010", "B4/9901", "B5/0201"};
        QTest::newRow("dates only: a bill of three lines is three rows") << "" << "" << march;
        QTest::newRow("both branch-transfer kinds")
            << "kind" << "分店调拨" << QStringList{"B2/0101", "B3/0201"};
        QTest::newRow("one kind") << "kind" << "领料单" << QStringList{"B4/1010", "B4/9901"};
        // The blanks around the text are trimmed. 9901 is found by its name, while 1010 and 0201
        // contain 01 further in and must not be found.
        QTest::newRow("code or name begins with the text")
            << "goods" << " 01 " << QStringList{"B1/0101", "B1/0102", "B2/0101", "B4/9901"};
        // Taken as a wildcard, 0% would find 0101, 0102 and 0201.
        QTest::newRow("text typed as it stands") << "goods" << "0%" << QStringList{};
        QTest::newRow("goods type exactly") << "type" << "0002"
                                            << QStringList{"B1/0201", "B3/0201", "B4/1010", "B4/9901", "B5/0201"};
        QTest::newRow("provider") << "provider" << "P1" << QStringList{"B1/0101", "B1/0102", "B1/0201"};
        QTest::newRow("department out of or into it")
            << "department" << "K1" << QStringList{"B4/1010", "B4/9901", "B5/0201"};
        QTest::newRow("auditor") << "auditor" << " 张三 "
                                 << QStringList{"B1/0101", "B1/0102", "B1/0201", "B4/1010", "B4/9901"};
        QTest::newRow("original number") << "ys" << "YS-B5" << QStringList{"B5/0201"};
        QTest::newRow("bill number") << "bill" << "B3" << QStringList{"B3/0201"};
        QTest::newRow("pending only") << "status" << "pending"
                                      << QStringList{"B2/0101", "B3/0201", "B5/0201"};
        QTest::newRow("audited only") << "status" << "audited"
                                      << QStringList{"B1/0101", "B1/0102", "B1/0201", "B4/1010", "B4/9901"};
    }
    void conditions()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QStringList, lines);
        BillFindConditions c;
        c.from = QDate(2024, 3, 1);
        // Bills of the 10th are expected in the results, so the last day counts as part of the
        // range.
        c.to = QDate(2024, 3, 10);
        if (field == u"kind")
            c.kind = value;
        else if (field == u"goods")
            c.goods = value;
        else if (field == u"type")
            c.goodsType = value;
        else if (field == u"provider")
            c.provider = value;
        else if (field == u"department")
            c.department = value;
        else if (field == u"auditor")
            c.auditor = value;
        else if (field == u"ys")
            c.originalBillId = value;
        else if (field == u"bill")
            c.billId = value;
        else if (field == u"status")
            c.status = value == u"pending" ? BillFindConditions::Status::Pending
                                           : BillFindConditions::Status::Audited;
        Dataset rows;
        BillFinderLogic(db()).find(rows, c);
        QStringList got;
        for (int r = 0; r < rows.rowCount(); ++r)
            got << rows.valueAt(r, "BillID").toString() + u'/' + rows.valueAt(r, "GoodsID").toString();
        QCOMPARE(got, lines);
    }

    // The window: today's bills, the printout of the chosen line's bill, and the reset.
    void window()
    {
        // The clock is set before the form is built and shown, because the query below relies on
        // the form's own default dates.
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
        TFrmCK_BillFind w(app->ctx());
        w.show();
        w.CmbKind->setCurrentText("分店调拨");
        w.btnQuery->click();
        QCOMPARE(w.qryBill.rowCount(), 1); // B3 is of yesterday
        QString code, key;
        // The handler must be in place before the click that opens the report; it notes what the
        // form passed on and closes the dialog as accepted.
        app->dialogs.on("TFrmRpt_PubReport", [&](QDialog& d) {
            code = static_cast<TFrmRpt_PubReport&>(d).ReportCode;
            key = static_cast<TFrmRpt_PubReport&>(d).ReportKey;
            return int(QDialog::Accepted);
        });
        w.btnDetail->click();
        // B2 is stored as FDBR, but both transfer directions share the one report code FDDB.
        QCOMPARE(code, QString("FDDB"));
        QCOMPARE(key, QString("B2"));
        w.EdtGoods->setText("01");
        w.CmbStatus->setCurrentIndex(2);
        w.btnReset->click();
        QCOMPARE(w.CmbKind->currentText(), QString());
        QCOMPARE(w.EdtGoods->text(), QString());
        // Reset clears the kind and the goods text but keeps the status choice. That is why the
        // next query gives 5 rows: of the 7 lines dated the 10th, only the three of B1 and the two
        // of B4 are audited.
        QCOMPARE(w.CmbStatus->currentIndex(), 2);
        w.btnQuery->click();
        QCOMPARE(w.qryBill.rowCount(), 5);
    }

    void screenshot()
    {
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        // The start date below is counted from the real today, so the application's clock has to
        // agree with it.
        app->clock.set(QDateTime::currentDateTime());
        TFrmCK_BillFind w(app->ctx());
        w.resize(1280, 760);
        w.show();
        w.dtpStart->setDate(QDate::currentDate().addDays(-30));
        w.btnQuery->click();
        QVERIFY(w.qryBill.rowCount() > 0);
        QVERIFY(test::saveScreenshot(&w, "warehouse-TFrmCK_BillFind"));
    }
};

KORVANE_TEST_CLASS(TstBillFinder)
#include "tst_billfinder.moc"
