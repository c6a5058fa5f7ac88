#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/ordering/BuyItem.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/CaptionButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace korvane;

// The order window over the demo venue: the lock it takes and gives back, the code box,
// the buttons and its screenshot.
class TstBuyItemWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    std::unique_ptr<FrontDesk> desk;
    DeskRegistry registry;
    QString party;
    Db& db() { return app->branch(); }
    QString field(const QString& sql) { return db().scalar(sql, {{"k", party}}).toString(); }
    int locked()
    {
        return field("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND isLock = 'y'").toInt();
    }
    static void type(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        app->ctx().cyDm().qrySys_Config.refresh();
        app->ctx().setMachineName("DESK1");
        app->loginAs(app->addOperator("0101", "王前台", "pw", {4}));
        db().exec("DELETE FROM CY_LocalConfig WHERE CurPosName = 'DESK1'");
        db().exec("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID) VALUES "
                  "('DESK1', 'SN', 'BAR1')");
        registerOrderingWindows(registry);
        desk = std::make_unique<FrontDesk>(app->ctx(), &registry);
        party = db().scalar("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = '001' AND "
                            "Status = '3'")
                    .toString();
        QVERIFY(!party.isEmpty());
    }
    void cleanup()
    {
        desk.reset();
        app.reset();
    }

    void orderOverDemoVenue()
    {
        QVERIFY(registry.contains("TFrmOv_BuyItem"));
        const QString code =
            db().scalar("SELECT A.DishSN FROM CY_DishDetail A JOIN CY_DishDetailOfMokuanID B ON "
                        "B.DishSN = A.DishSN AND B.MokuanID = 'SN' WHERE A.isInSN = 'y' AND "
                        "A.isStop = 'n' AND B.isNeedWaiter = 'n' AND A.DishTypeSN <> 'TIM' "
                        "ORDER BY A.DishSN LIMIT 1")
                .toString();
        QVERIFY(!code.isEmpty());
        bool ran = false;
        app->dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            auto& w = static_cast<TFrmOv_BuyItem&>(d);
            w.show();
            ran = true;
            [&] {
                QCOMPARE(locked(), 3);
                QCOMPARE(w.TagGrid->rowCount(), 3);
                QCOMPARE(w.LblTag->text(), QString("001"));
                const int before = w.LineGrid->rowCount();
                type(w.EdtCode, code);
                QCOMPARE(w.LineGrid->rowCount(), before + 1);
                QVERIFY(w.EdtNumber->hasFocus() || !w.isActiveWindow());
                type(w.EdtCode, "不存在的项目%");
                QCOMPARE(app->prompt.last(), QString("项目不存在,请重输!"));
                // A group button then its first item adds one more line.
                w.T[0]->click();
                QVERIFY(!w.D[0]->text().isEmpty());
                w.D[0]->click();
                QCOMPARE(w.LineGrid->rowCount(), before + 2);
                QVERIFY(w.LblTotal->text().contains("合计"));
                // Several matches show the choice panel; Esc closes only the panel.
                type(w.EdtCode, code.left(1));
                if (w.PnlChoice->isVisible()) {
                    QVERIFY(test::saveScreenshot(&w, "order-window-choice"));
                    QTest::keyClick(w.ChoiceGrid, Qt::Key_Escape);
                    QVERIFY(!w.PnlChoice->isVisible());
                    QVERIFY(w.isVisible());
                }
                QVERIFY(test::saveScreenshot(&w, "order-window"));
            }();
            QTest::keyClick(&w, Qt::Key_Escape);
            return int(QDialog::Rejected);
        });
        openOrderWindow(*desk, "001", party);
        QVERIFY(ran);
        QCOMPARE(locked(), 0);
    }

    // Every item button shows its whole name: the lines it shows fit its face and make up
    // the name, on every group of the demo, the tea room and the bottled water among them.
    void itemButtonsShowWholeNames()
    {
        QStringList seen;
        // The demo's bar, whose drinks the order window then offers.
        db().exec("UPDATE CY_LocalConfig SET WarehouseID = '002' WHERE CurPosName = 'DESK1'");
        app->dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            auto& w = static_cast<TFrmOv_BuyItem&>(d);
            w.show();
            QCoreApplication::processEvents();
            const QSize size = w.size();
            [&] {
                for (QPushButton* group : std::as_const(w.T)) {
                    if (group->toolTip().isEmpty())
                        continue;
                    group->click();
                    QCoreApplication::processEvents();
                    for (QPushButton* b : std::as_const(w.D)) {
                        if (b->toolTip().isEmpty())
                            continue;
                        auto* item = qobject_cast<CaptionButton*>(b);
                        QVERIFY(item);
                        const QStringList lines = b->text().split(u'\n');
                        QCOMPARE(lines.join(QString()).remove(u' '), item->caption().remove(u' '));
                        const QFontMetrics metrics(b->font());
                        const QRect face = item->captionRect();
                        for (const QString& line : lines)
                            QVERIFY2(metrics.horizontalAdvance(line) <= face.width(),
                                     qPrintable(line + " on " + b->objectName()));
                        QVERIFY2(int(lines.size()) * metrics.lineSpacing() <= face.height(),
                                 qPrintable(b->text()));
                        seen << item->caption();
                    }
                    if (group->text() == "计时计价")
                        QVERIFY(test::saveScreenshot(&w, "order-window-timed"));
                    if (group->text() == "酒水饮料")
                        QVERIFY(test::saveScreenshot(&w, "order-window-drinks"));
                }
                // However long the names, the window keeps its size.
                QCOMPARE(w.size(), size);
            }();
            QTest::keyClick(&w, Qt::Key_Escape);
            return int(QDialog::Rejected);
        });
        openOrderWindow(*desk, "001", party);
        QVERIFY2(seen.contains("雅致茶室") && seen.contains("矿泉水550ml"),
                 qPrintable(seen.join(" ")));
    }

    // Another station holds the bill: the window says so and takes nothing.
    void refusedWhileAnotherStationHolds()
    {
        PartyLock other(db(), app->clock, "DESK2");
        QCOMPARE(other.lock(party), PartyLockResult::Locked);
        app->dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            d.show();
            return d.result();
        });
        openOrderWindow(*desk, "001", party);
        QCOMPARE(app->prompt.last(), QString("锁牌正在下单或结帐,请稍侯!"));
        QCOMPARE(other.holder(party), QString("DESK2"));
        QCOMPARE(locked(), 3);
    }

    // Opened without a bill, the tag box takes one; a window that fails still frees it.
    void tagBoxAndFailure()
    {
        app->dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            auto& w = static_cast<TFrmOv_BuyItem&>(d);
            w.show();
            type(w.EdtHand, "002");
            [&] {
                QCOMPARE(locked(), 3);
                QCOMPARE(w.LblTag->text(), QString("001")); // the earliest opened tag
            }();
            throw DbError("lost connection", "SELECT 1");
            return 0;
        });
        QVERIFY_THROWS_EXCEPTION(DbError, openOrderWindow(*desk, {}, {}));
        QCOMPARE(locked(), 0);
    }
};

KORVANE_TEST_CLASS(TstBuyItemWindow)
#include "tst_buyitemwindow.moc"
