/*
 * Checks the assignment of printers to departments, first in the logic and then through the window
 * that edits it. Two logic objects with different machine names share one database, which shows
 * that each machine reads and changes only its own rows. The window test then types, picks and
 * clicks, and reads the result back through a separate logic object.
 */
#include "OrderingFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "frontdesk/ordering/ProducePrn.h"
#include "frontdesk/ordering/ProducePrnLogic.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace korvane;

// The machine's printers per production and runner department: one row per machine,
// department and printer, each machine seeing only its own; the window's pages.
class TstProducePrn : public QObject {
    Q_OBJECT
    test::OrderingFixture fx;

    using Kind = ProducePrnLogic::Kind;
    // Builds a new row as the window would hand it over. The paper defaults to "0", which a row
    // stored without a choice must still show.
    static ProducePrnLogic::Row row(const QString& part, const QString& printer,
                                    const QString& paper = "0")
    {
        ProducePrnLogic::Row r;
        r.part = part;
        r.printer = printer;
        r.paper = paper;
        return r;
    }
    // Flattens rows for comparison. The department's name isn't set by the caller but filled in
    // when the rows are read.
    static QStringList shown(const QList<ProducePrnLogic::Row>& rows)
    {
        QStringList out;
        for (const auto& r : rows)
            out << r.part + u'/' + r.partName + u'/' + r.printer + u'/' + r.paper;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp(false);
        fx.db().exec("INSERT INTO CY_ProducePart (producePartID, producePartName) VALUES "
                     "('P1', '热菜'), ('P2', '冷菜')");
        fx.db().exec("INSERT INTO CY_DlProducePart (DlProducePartID, DlProducePartName) VALUES "
                     "('D1', '一楼传菜')");
    }
    void cleanup() { fx.tearDown(); }

    // Runs the same steps for both kinds of department, which differ only in the department used
    // and in the texts. The kind travels as an int and is cast back in the test.
    void uniquePerMachineDepartmentPrinter_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("duplicate");
        QTest::addColumn<QString>("noPart");
        QTest::newRow("production") << int(ProducePrnLogic::Produce) << "P1"
                                    << "该出品部已设置该打印机!"
                                    << "请选择出品部!";
        QTest::newRow("runner") << int(ProducePrnLogic::Runner) << "D1"
                                << "该传菜部已设置该打印机!"
                                << "请选择传菜部!";
    }
    void uniquePerMachineDepartmentPrinter()
    {
        QFETCH(int, kind);
        QFETCH(QString, part);
        QFETCH(QString, duplicate);
        QFETCH(QString, noPart);
        const auto k = Kind(kind);
        ProducePrnLogic desk1(fx.app->ctx(), "DESK1"), desk2(fx.app->ctx(), "DESK2");

        auto a = row(part, "厨房打印机");
        QCOMPARE(desk1.save(k, a).message, QString("保存成功!"));
        auto again = row(part, "厨房打印机", "1");
        // The paper width differs but isn't part of the key, so this is still a duplicate.
        QCOMPARE(desk1.save(k, again).message, duplicate);
        // The same department may have a second printer, and another machine its own.
        auto second = row(part, "吧台打印机");
        QCOMPARE(desk1.save(k, second).message, QString("保存成功!"));
        auto other = row(part, "厨房打印机", "1");
        QCOMPARE(desk2.save(k, other).message, QString("保存成功!"));

        QCOMPARE(desk1.rows(k).size(), 2);
        QCOMPARE(desk2.rows(k).size(), 1);
        QCOMPARE(desk2.rows(k).first().paper, QString("1"));
        // A new row left at its paper width is 75 mm.
        QCOMPARE(desk1.rows(k).first().paper, QString("0"));

        // Changing a stored row onto an existing key is refused, onto a free one moves it.
        auto moved = desk1.rows(k).first(); // 厨房打印机 sorts after 吧台打印机? by name
        moved.printer = moved.printer == u"吧台打印机" ? "厨房打印机" : "吧台打印机";
        // Desk 1 has two printers for the department. The row takes the name of the other one,
        // whichever was listed first, so the clash is certain.
        QCOMPARE(desk1.save(k, moved).message, duplicate);
        moved.printer = "新打印机";
        QCOMPARE(desk1.save(k, moved).message, QString("保存成功!"));
        // Still two rows: the refused saves stored nothing, and the accepted change replaced its
        // row instead of adding one.
        QCOMPARE(desk1.rows(k).size(), 2);

        auto empty = row({}, "厨房打印机");
        QCOMPARE(desk1.save(k, empty).message, noPart);
        // A department that isn't in the table is treated like none chosen.
        auto unknown = row("HandWrite", "厨房打印机");
        QCOMPARE(desk1.save(k, unknown).message, noPart);
        auto noPrinter = row(part, "");
        QCOMPARE(desk1.save(k, noPrinter).message, QString("请选择打印机!"));

        desk1.remove(k, desk1.rows(k).first());
        QCOMPARE(desk1.rows(k).size(), 1);
        QCOMPARE(desk2.rows(k).size(), 1);
    }

    // The window: this machine's rows, saving from the boxes, the help page's dead keys.
    void window()
    {
        // A row of another machine exists before the window opens, so the empty grid below proves
        // the filter.
        ProducePrnLogic other(fx.app->ctx(), "DESK2");
        auto r = row("P2", "别人的打印机");
        other.save(ProducePrnLogic::Produce, r);
        TFrmCY_ProducePrn w(fx.app->ctx());
        // The printers are given by name, so the picks below don't depend on what is installed.
        // Index 1 is the second of them.
        w.Printers = {"厨房打印机", "吧台打印机"};
        w.printersGiven = true;
        w.show();
        QCOMPARE(w.Produce.Grid->rowCount(), 0);
        // The plus key adds an empty row to the grid, which the boxes then fill.
        QTest::keyClicks(&w, "+");
        QCOMPARE(w.Produce.Grid->rowCount(), 1);
        w.Produce.CmbPart->setCurrentIndex(w.Produce.CmbPart->findData("P1"));
        w.Produce.CmbPrinter->setCurrentIndex(1);
        w.btnSave->click();
        QCOMPARE(fx.app->prompt.last(), QString("保存成功!"));
        QCOMPARE(shown(ProducePrnLogic(fx.app->ctx(), "DESK1").rows(ProducePrnLogic::Produce)),
                 QStringList({"P1/热菜/吧台打印机/0"}));
        QCOMPARE(w.Produce.Grid->item(0, 0)->text(), QString("热菜"));
        QVERIFY(test::saveScreenshot(&w, "produce-printers"));

        // On the help page the buttons are off, and the key must do nothing either: both grids
        // keep their row counts.
        w.Pages->setCurrentIndex(2);
        QVERIFY(!w.btnAdd->isEnabled() && !w.btnDel->isEnabled() && !w.btnSave->isEnabled());
        QTest::keyClicks(&w, "+");
        QCOMPARE(w.Produce.Grid->rowCount(), 1);
        QCOMPARE(w.Runner.Grid->rowCount(), 0);
        QVERIFY(test::saveScreenshot(&w, "produce-printers-help"));

        w.Pages->setCurrentIndex(1);
        QVERIFY(w.btnSave->isEnabled());
        // No row was added on the runner page, so saving stops at the first missing entry, the
        // department.
        w.btnSave->click();
        QCOMPARE(fx.app->prompt.last(), QString("请选择传菜部!"));
    }
};

KORVANE_TEST_CLASS(TstProducePrn)
#include "tst_produceprn.moc"
