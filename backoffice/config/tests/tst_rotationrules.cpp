/*
 * Operates the waiter-order windows of modules SN and MZ like a user, by clicking radio buttons,
 * filling edits and pressing save, then reads CY_Config with plain SQL to see what was stored. The
 * test slots share one TestApp, which init builds and cleanup destroys around every test. Expected
 * values lean on the rows a started TestApp holds, so changed defaults there show up here as
 * failures.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/config/RotationRules.h"
#include "ui/FieldBinder.h"

#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace korvane;

class TstRotationRules : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // The column name is spliced into the SQL because an identifier cannot be a bound parameter,
    // while the module code is bound. Pass column names written in the tests and nothing else.
    QString config(const QString& code, const QString& field)
    {
        return app->branch()
            .scalar(QStringLiteral("SELECT %1 FROM CY_Config WHERE MokuanID = :m").arg(field),
                    {{QStringLiteral("m"), code}})
            .toString();
    }
    static void choose(TFrmPub_WaiterOrderRule& w, const QString& field, const QString& code)
    {
        auto* g = w.findChild<RadioGroup*>("rg" + field);
        // QVERIFY2 returns from this helper alone. The test is marked as failed, but the calling
        // slot carries on with its next line.
        QVERIFY2(g, qPrintable(field));
        g->button(code)->click();
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
    }
    void cleanup() { app.reset(); }

    // Each window edits its own row only and shows the keys of its module.
    void eachWindowItsRow()
    {
        TFrmOv_WaiterOrderRule sn(app->ctx());
        sn.show();
        QVERIFY(!sn.findChild<RadioGroup*>("rgVipWaiterHpGz"));
        QVERIFY(!sn.findChild<RadioGroup*>("rgisCheckWaiterEndTime"));
        QVERIFY(sn.findChild<RadioGroup*>("rgisHandEndtimeNullRoombed"));
        QCOMPARE(sn.pgcRules->count(), 4);
        choose(sn, "LiuPaiShift", "TouPai");
        choose(sn, "isJiaZhongRule", "LP");
        choose(sn, "isHandEndtimeNullRoombed", "z");
        sn.findChild<QLineEdit*>("EdtDelayTimeMuch")->setText("12");
        QTest::mouseClick(sn.BtnSave, Qt::LeftButton);
        // Comparing the whole list also proves that the save raised exactly one prompt.
        QCOMPARE(app->prompt.texts(), QStringList({"保存成功!"}));
        QCOMPARE(config("SN", "LiuPaiShift"), QString("TouPai"));
        QCOMPARE(config("SN", "isJiaZhongRule"), QString("LP"));
        QCOMPARE(config("SN", "isHandEndtimeNullRoombed"), QString("z"));
        QCOMPARE(config("SN", "DelayTimeMuch").toInt(), 12);
        // The MZ row still holds YuanPai after SN stored TouPai, so the save did not spill into
        // the other module.
        QCOMPARE(config("MZ", "LiuPaiShift"), QString("YuanPai"));

        TFrmMz_WaiterOrderRule mz(app->ctx());
        mz.show();
        QVERIFY(!mz.findChild<RadioGroup*>("rgisHandEndtimeNullRoombed"));
        QCOMPARE(mz.findChild<RadioGroup*>("rgLiuPaiShift")->code(), QString("YuanPai"));
        choose(mz, "VipWaiterHpGz", "WP");
        mz.findChild<QLineEdit*>("EdtVipCardMoney")->setText("50.5");
        QTest::mouseClick(mz.BtnSave, Qt::LeftButton);
        QCOMPARE(config("MZ", "VipWaiterHpGz"), QString("WP"));
        // Both sides go through Money, so 50.5 and 50.50 count as the same amount.
        QCOMPARE(Money::fromString(config("MZ", "VipCardMoney")), Money::fromString("50.5"));
        QCOMPARE(config("SN", "VipWaiterHpGz"), QString("YP"));
    }

    // An automatic clock start at ordering leaves no dispatch confirmation.
    void autoStartDropsConfirmation()
    {
        TFrmMz_WaiterOrderRule w(app->ctx());
        w.show();
        choose(w, "isAutoWriteShiftTime", "y");
        // Both answers are set to y before the save. The save turns this one into n, in the row
        // and in the window that is still open.
        choose(w, "isLmZfRule", "y");
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(config("MZ", "isAutoWriteShiftTime"), QString("y"));
        QCOMPARE(config("MZ", "isLmZfRule"), QString("n"));
        QCOMPARE(w.findChild<RadioGroup*>("rgisLmZfRule")->code(), QString("n"));
    }

    // Without its row the window shows nothing and the save says it failed.
    void missingRow()
    {
        app->branch().exec("DELETE FROM CY_Config WHERE MokuanID = 'SN'");
        TFrmOv_WaiterOrderRule w(app->ctx());
        w.show();
        // An empty code here means that no choice is shown as selected.
        QCOMPARE(w.findChild<RadioGroup*>("rgLiuPaiShift")->code(), QString());
        QTest::mouseClick(w.BtnSave, Qt::LeftButton);
        QCOMPARE(app->prompt.texts(), QStringList({"保存失败!"}));
    }

    void screenshot()
    {
        TFrmMz_WaiterOrderRule w(app->ctx());
        w.setWindowState(Qt::WindowNoState);
        w.resize(1280, 800);
        w.show();
        QVERIFY(test::saveScreenshot(&w, "rotation-rules"));
        // Page indexes start at 0, so index 3 is the fourth page.
        w.pgcRules->setCurrentIndex(3);
        QVERIFY(test::saveScreenshot(&w, "rotation-rules-page4"));
        QCOMPARE(w.size(), QSize(1280, 800));
        TFrmOv_WaiterOrderRule sn(app->ctx());
        sn.setWindowState(Qt::WindowNoState);
        sn.resize(1280, 800);
        sn.show();
        sn.pgcRules->setCurrentIndex(2);
        QVERIFY(test::saveScreenshot(&sn, "rotation-rules-spa-page3"));
        QCOMPARE(sn.size(), QSize(1280, 800));
    }
};

KORVANE_TEST_CLASS(TstRotationRules)
#include "tst_rotationrules.moc"
