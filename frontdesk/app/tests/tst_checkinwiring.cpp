// The check-in page as the front desk wires it: the deposit after a confirmation and the
// group join and split open the cashier's dialogs the program registers.
#include "TestApp.h"
#include "TestMain.h"
#include "Typing.h"
#include "frontdesk/app/Registrations.h"
#include "frontdesk/checkout/GetYaJin.h"
#include "frontdesk/shell/CheckIn.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "tools/korvane-db/VenueInit.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;

class TstCheckInWiring : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    std::unique_ptr<FrontDesk> desk;
    DeskRegistry registry;

    static void type(QLineEdit* e, const QString& text) { test::typeAndEnter(e, text); }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        dbtool::loadDemoVenue(app->branch(), app->ctx().headOffice(), {});
        app->ctx().cyDm().qrySys_Config.refresh();
        app->loginAs(app->addOperator("0101", "王前台", "pw", {3, 28, 706}));
        registerFrontdeskWindows(registry);
        desk = std::make_unique<FrontDesk>(app->ctx());
    }
    void cleanup()
    {
        desk.reset();
        app.reset();
    }

    // A deposit per guest: confirming opens the deposit dialog with the amount for the
    // ticked tags, the tag under the cursor, the new bill and the page's business day.
    void depositAfterConfirm()
    {
        app->branch().exec("UPDATE CY_Config SET OverXiaoFeiMoneyXz = 50 WHERE MokuanID = 'SN'");
        app->ctx().cyDm().qrySys_Config.refresh();
        Money asked;
        QString ktsn, day;
        app->dialogs.on("TFrmOv_GetYaJin", [&](QDialog& d) {
            auto& dlg = static_cast<TFrmOv_GetYaJin&>(d);
            asked = dlg.YaJinMoney;
            ktsn = dlg.KTSN;
            day = dlg.CurBusinessDate;
            return int(QDialog::Rejected);
        });
        TFrmOv_OpenHand w(*desk);
        w.show();
        type(w.EdtOpenHandCode, "020");
        type(w.EdtOpenHandCode, "021");
        type(w.EdtOpenHandCode, "022");
        // An unticked row is not confirmed, so it asks for no deposit.
        QVERIFY(w.qryOpenHand.locate("RoomDetailSN", "022"));
        w.qryOpenHand.edit();
        w.qryOpenHand.setValue("isShengxiao", "n");
        w.qryOpenHand.post();
        QTest::mouseClick(w.BtnOk, Qt::LeftButton);
        QCOMPARE(app->dialogs.shown.count("TFrmOv_GetYaJin"), 1);
        QCOMPARE(asked.toString(0), QString("100"));
        QVERIFY(ktsn.startsWith("KP"));
        QCOMPARE(day, w.CurBusinessDate);
    }

    // F4 and F5 open the group join and split with nothing preset.
    void groupJoinAndSplitKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("F4 团体并单") << int(Qt::Key_F4) << "TFrmOv_HandJoinBill";
        QTest::newRow("F5 团体拆单") << int(Qt::Key_F5) << "TFrmOv_HandSpiltBill";
    }
    void groupJoinAndSplitKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, dialog);
        TFrmOv_OpenHand w(*desk);
        w.show();
        QTest::keyClick(&w, Qt::Key(key));
        QCOMPARE(app->dialogs.shown, QStringList{dialog});
    }
};

KORVANE_TEST_CLASS(TstCheckInWiring)
#include "tst_checkinwiring.moc"
