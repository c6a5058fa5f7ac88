/*
 * These tests drive the TFrmOv_MzConfig window by its buttons, combos and edits, then read
 * SN_WaiterRoomPrn and CY_LocalConfig back from the database to see what was really stored. init()
 * lays down the rest rooms, a seat-slip row for TESTPC and a printer row of another machine, so
 * that a test can show which rows a save or delete leaves alone. The window is built on the
 * fixture's context, so the settings dataset opened in init() must be ready before open() runs.
 * The last test leaves the window aside and checks the balance that QuickBuyRoomLogic works out
 * from payments, consumption and a reserve.
 */
#include "FloorFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "app/DataModules.h"
#include "floordesk/floor/MzConfig.h"
#include "frontdesk/ordering/QuickBuyRoomLogic.h"
#include "frontdesk/shell/LocalConfigLogic.h"
#include "ui/DbGrid.h"
#include "ui/GoodsPickers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace korvane;
using test::U;

// The floor settings: this machine's dispatch-slip printers beside the clock room's seat
// slip row, and one save for the settings and the printer row.
class TstMzConfig : public QObject {
    Q_OBJECT

    test::FloorFixture f;

    // Rows with the ID SYSTEMZF are kept out of the count, so the seat-slip row of init() never
    // hides a missing or an extra dispatch printer: a fresh TESTPC counts 0 although it has a row.
    int printers(const QString& machine = QStringLiteral("TESTPC"))
    {
        return f.count(QStringLiteral("SELECT COUNT(*) FROM SN_WaiterRoomPrn WHERE CurMachine = "
                                      ":m AND WaiterRoomID <> 'SYSTEMZF'"),
                       {{QStringLiteral("m"), machine}});
    }
    // A changed or deleted seat-slip row shows up here as a value other than "Seats", the name
    // init() stores.
    QString seatSlip()
    {
        return f.field(QStringLiteral("SELECT PrnName FROM SN_WaiterRoomPrn WHERE CurMachine = "
                                      "'TESTPC' AND WaiterRoomID = 'SYSTEMZF'"));
    }
    std::unique_ptr<TFrmOv_MzConfig> open()
    {
        // The printer names are fixed before show(), so the tests can choose "Kitchen" and "Slips"
        // whatever printers the computer running them has.
        auto w = std::make_unique<TFrmOv_MzConfig>(f.app->ctx());
        w->Printers = {QStringLiteral("Kitchen"), QStringLiteral("Slips")};
        w->show();
        return w;
    }
    static void choose(TFrmOv_MzConfig& w, const QString& room, const QString& printer)
    {
        // The room is looked up by its ID and not by its caption. findData() gives -1 for an ID
        // that no entry carries, and setCurrentIndex(-1) leaves the combo without a selection.
        w.cbWaiterRoom->setCurrentIndex(w.cbWaiterRoom->findData(room));
        w.cbPrnName->setCurrentText(printer);
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        f.db().exec(QStringLiteral("INSERT INTO SN_WaiterRoom (WaiterRoomID, WaiterRoomName) "
                                   "VALUES ('0001', '一楼技师房'), ('0002', '二楼技师房')"));
        // The OTHERPC row uses room 0001, which is also a room of this shop, so a query that
        // forgot the machine would find it.
        f.db().exec(QStringLiteral("INSERT INTO SN_WaiterRoomPrn (CurMachine, WaiterRoomID, "
                                   "PrnName) VALUES ('TESTPC', 'SYSTEMZF', 'Seats'), ('OTHERPC', "
                                   "'0001', 'Far')"));
        // The window works on this shared dataset, so it is opened for TESTPC here, after setUp()
        // has made the context and before a test opens the window.
        LocalConfigLogic(f.app->ctx().cyDm().qrySys_LocalConfig)
            .openMachineRow(QStringLiteral("TESTPC"), QStringLiteral("SN"));
    }
    void cleanup() { f.tearDown(); }

    // A new machine starts with an empty grid; a row added, given a room and a printer
    // and saved belongs to this machine. Deleting it leaves the seat-slip row alone.
    void printerRowOfThisMachine()
    {
        auto w = open();
        // The table already holds two rows at this point, the seat slip of TESTPC and the row of
        // OTHERPC; neither may show in the grid.
        QCOMPARE(w->qryWaiterRoomPrn.rowCount(), 0);
        w->SpeedButton2->click();
        choose(*w, QStringLiteral("0002"), QStringLiteral("Slips"));
        w->SpeedButton5->click();
        // Saving the printer row alone succeeds without a word, unlike BtnSave, which reports its
        // success.
        QVERIFY(f.app->prompt.texts().isEmpty());
        // The test never names a machine, so the TESTPC in this result was filled in by the
        // window.
        QCOMPARE(f.field(QStringLiteral("SELECT CurMachine || '/' || WaiterRoomID || '/' || "
                                        "PrnName FROM SN_WaiterRoomPrn WHERE WaiterRoomID = '0002'")),
                 QStringLiteral("TESTPC/0002/Slips"));
        // The row just saved is still the current one, so the delete takes that row; the three
        // counts after it show that nothing else went.
        w->SpeedButton4->click();
        QCOMPARE(printers(), 0);
        QCOMPARE(seatSlip(), QStringLiteral("Seats"));
        QCOMPARE(printers(QStringLiteral("OTHERPC")), 1);

        // Reopened, the seat-slip row still stays out of the grid.
        auto again = open();
        QCOMPARE(again->qryWaiterRoomPrn.rowCount(), 0);
    }

    // A second printer for a rest room, or a row for the seat slip, is refused and
    // nothing is written.
    void refusedRows_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("message");
        QTest::newRow("rest room has a printer") << "0001" << U("该技师休息室已设置派工打印机,不能重复!");
        QTest::newRow("no rest room") << "" << U("请选择技师休息室!");
    }
    void refusedRows()
    {
        QFETCH(QString, room);
        // This row is there for both data rows, so the count stays 1 whether the refusal is for
        // the duplicate room or for the missing one.
        f.db().exec(QStringLiteral("INSERT INTO SN_WaiterRoomPrn (CurMachine, WaiterRoomID, "
                                   "PrnName) VALUES ('TESTPC', '0001', 'Kitchen')"));
        auto w = open();
        w->SpeedButton2->click();
        choose(*w, room, QStringLiteral("Slips"));
        w->SpeedButton5->click();
        QTEST(f.app->prompt.last(), "message");
        QCOMPARE(printers(), 1);
        QCOMPARE(seatSlip(), QStringLiteral("Seats"));
    }

    // "保存" writes the settings and the printer row together: a refused printer row keeps
    // the settings unwritten but edited, and the next save writes both.
    void saveIsOneTransaction()
    {
        f.db().exec(QStringLiteral("INSERT INTO SN_WaiterRoomPrn (CurMachine, WaiterRoomID, "
                                   "PrnName) VALUES ('TESTPC', '0001', 'Kitchen')"));
        auto w = open();
        // The stored value is 30, so 15 tells an edited setting from a written one.
        w->QzfRoomSxPl->setText(QStringLiteral("15"));
        w->SpeedButton2->click();
        choose(*w, QStringLiteral("0001"), QStringLiteral("Slips"));
        w->BtnSave->click();
        QCOMPARE(f.app->prompt.last(), U("该技师休息室已设置派工打印机,不能重复!"));
        // f.count() serves here to read a number from the row, not to count rows: 30 in the table
        // means that the typed 15 was not stored.
        QCOMPARE(f.count(QStringLiteral("SELECT QzfRoomSxPl FROM CY_LocalConfig")), 30);
        QCOMPARE(printers(), 1);

        // The refused row is still being edited, so another room is chosen on it without a second
        // click on SpeedButton2. The count then goes from 1 to 2 and not to 3.
        choose(*w, QStringLiteral("0002"), QStringLiteral("Slips"));
        w->BtnSave->click();
        QCOMPARE(f.app->prompt.last(), U("保存成功!"));
        QCOMPARE(f.count(QStringLiteral("SELECT QzfRoomSxPl FROM CY_LocalConfig")), 15);
        QCOMPARE(printers(), 2);
        QCOMPARE(seatSlip(), QStringLiteral("Seats"));
    }

    // The picker opens and ends without a warehouse being chosen; both the name on the window and
    // the ID in the settings dataset have to survive that.
    void warehousePickerLeftKeepsTheWarehouse()
    {
        f.db().exec(QStringLiteral("UPDATE CY_LocalConfig SET WarehouseID = 'W1', WarehouseName "
                                   "= '吧台'"));
        // The UPDATE went past the open dataset, which would go on holding the old warehouse
        // without this refresh.
        f.app->ctx().cyDm().qrySys_LocalConfig.refresh();
        auto w = open();
        w->btnWarehouseID->click();
        QCOMPARE(f.app->dialogs.shown.last(), QStringLiteral("TFrmCK_WarehouseChoice"));
        QCOMPARE(w->WarehouseName->text(), U("吧台"));
        QCOMPARE(f.app->ctx().cyDm().qrySys_LocalConfig.text(QStringLiteral("WarehouseID")),
                 QStringLiteral("W1"));
    }

    void screenshots()
    {
        f.db().exec(QStringLiteral("INSERT INTO SN_WaiterRoomPrn (CurMachine, WaiterRoomID, "
                                   "PrnName) VALUES ('TESTPC', '0001', 'Kitchen')"));
        auto w = open();
        w->resize(1366, 768);
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("floordesk_mzconfig_1")));
        w->pgc->setCurrentIndex(1);
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("floordesk_mzconfig_2")));
        // Both pages fit the floor's 1366 x 768 screen.
        QVERIFY(w->minimumSizeHint().height() <= 768);
        // The minimum size hint is asked because size() after the resize() above would only tell
        // what the test itself requested.
        QVERIFY(w->minimumSizeHint().width() <= 1366);
    }

    // The balance the quick dispatch shows for a tag: foreign payments at their rate, and
    // a reserve of 0 or less (-1: no deposit) holds nothing back.
    void tagBalanceOfTheQuickDispatch_data()
    {
        QTest::addColumn<int>("reserve");
        QTest::addColumn<QString>("balance");
        QTest::newRow("no deposit") << -1 << "720";
        QTest::newRow("none held back") << 0 << "720";
        QTest::newRow("50 held back") << 50 << "670";
    }
    void tagBalanceOfTheQuickDispatch()
    {
        QFETCH(int, reserve);
        QFETCH(QString, balance);
        f.settings(QStringLiteral("OverXiaoFeiMoneyXz=%1").arg(reserve));
        // P1 counts 100 × 7 = 700 and P2, without a rate, counts at 1, so 750 is received. The
        // line below takes 30 × 1 × 1, which leaves 720; a reserve of 50 brings it to 670.
        f.db().exec(QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, "
                                   "RoomDetailSN, RealMoney, ToRmbRate) VALUES ('P1', 'KP1', "
                                   "'T1', 100, 7), ('P2', 'KP1', 'T1', 50, NULL)"));
        f.line({{QStringLiteral("RoomDetailSN"), QStringLiteral("T1")},
                {QStringLiteral("Price"), 30},
                {QStringLiteral("Number"), 1},
                {QStringLiteral("AgioRate"), 1}});
        QuickBuyRoomLogic logic(f.db(), f.app->clock, *f.engine);
        QCOMPARE(logic.balance(QStringLiteral("KP1"), QStringLiteral("T1")).balance,
                 Money::fromString(balance));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the .moc file has to be included here,
// after the class, for its meta-object code to be compiled.
KORVANE_TEST_CLASS(TstMzConfig)
#include "tst_mzconfig.moc"
