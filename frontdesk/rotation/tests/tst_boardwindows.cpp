/*
 * Opens the technician board, the room board and three room dialogs on a demo venue, drives them
 * by key presses and clicks, and checks the visible widgets and the pager. Before a test, init
 * starts an application, loads the venue into its database and logs an operator in; cleanup drops
 * the application afterwards. The windows live on the stack of the test body and take the
 * application's context, so they are gone before cleanup runs. Tests that need other data write it
 * to the database before they construct the window.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "db/Db.h"
#include "frontdesk/rotation/QuickStatus.h"
#include "frontdesk/rotation/RoomBoard.h"
#include "frontdesk/rotation/RoomDialogs.h"
#include "frontdesk/rotation/StatusBoard.h"
#include "tools/korvane-db/VenueInit.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;

// The board windows over the demo venue: what they show and their screenshots.
class TstBoardWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    Db& db() { return app->branch(); }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        app->clock.set(QDateTime::currentDateTime());
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        // The venue was written after start(), so the configuration query is read again; otherwise
        // it could still hold what it read before the load.
        app->ctx().cyDm().qrySys_Config.refresh();
        app->loginAs(app->addOperator("0101", "王前台", "pw", {3, 28, 703}));
    }
    void cleanup() { app.reset(); }

    void waiterBoard()
    {
        db().exec("UPDATE CY_Config SET isWaiterSkGlp = 'y' WHERE MokuanID = 'SN'");
        TFrmSN_WaiterStatus w(app->ctx());
        w.show();
        QVERIFY(w.isVisible());
        QCOMPARE(w.CurrentGroupID, QStringLiteral("SNQ01"));
        QVERIFY(w.BoardCount >= 15);
        QVERIFY(!w.buttons[0]->text().isEmpty());
        QVERIFY(w.lblHint->text().contains(QStringLiteral("3015")));
        QVERIFY(w.EdtSwipe->isVisible());
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("technician-board")));

        // The status of one technician, then a swipe of an unknown card.
        w.EdtWaiterCode->setText(QStringLiteral("3002"));
        // The memo is checked straight after the key press, so the lookup has to finish inside the
        // key event.
        QTest::keyClick(w.EdtWaiterCode, Qt::Key_Return);
        QVERIFY(w.MemoStatus->toPlainText().startsWith(QStringLiteral("3002 在上钟:")));
        w.EdtSwipe->setText(QStringLiteral("NOCARD"));
        QTest::keyClick(w.EdtSwipe, Qt::Key_Return);
        QVERIFY(w.MemoSwipe->isVisible());
        QVERIFY(w.MemoSwipe->toPlainText().contains(QStringLiteral("卡没有绑定技师")));
        QVERIFY(w.RefreshEnabled);
    }

    // A group of 200: every technician is on some page, the refresh returns to page 1.
    void waiterBoardPages()
    {
        // Codes are padded to three digits: i = 7 gives B007 with order 107. With all 200
        // inserted, the total of 215 checked below leaves 15 members from the demo venue.
        for (int i = 0; i < 200; ++i)
            db().exec(
                "INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, SvrOrder) "
                "VALUES ('SNQ04', :c, :o) ON CONFLICT (WaiterGroupID, WaiterCode) DO NOTHING",
                {{"c", QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0'))}, {"o", 100 + i}});
        TFrmSN_WaiterStatus w(app->ctx());
        w.show();
        w.CurrentGroupID = QStringLiteral("SNQ04");
        // Called directly, so the new group is loaded at once without waiting for a timer.
        w.TimerRoutine();
        QCOMPARE(w.BoardCount, 215);
        // Page 1 plus three clicks is page 4, which must be the last because the button is then
        // disabled. For 215 technicians that holds with 54 to 71 buttons a page, so a changed page
        // size can break these checks.
        for (int i = 0; i < 3; ++i)
            w.btnDown->click();
        QCOMPARE(w.pager.page(), 4);
        QVERIFY(w.buttons[0]->toolTip().startsWith(u'B'));
        QVERIFY(!w.btnDown->isEnabled());
        w.TimerRoutine();
        QCOMPARE(w.pager.page(), 1);
    }

    void roomBoard()
    {
        QVERIFY(db().scalar("SELECT COUNT(*) FROM SN_RoomDetail WHERE UseBedNumber > 0").toInt() >
                0);
        TFrmSN_RoomStatus w(app->ctx());
        w.show();
        QVERIFY(w.rooms.size() >= 40);
        QVERIFY(w.panels[0]->isVisible());
        QVERIFY(!w.panels[109]->isVisible());
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("room-board")));
        // A filter change on a later page starts again on page 1.
        w.pager.setCount(300);
        // The made-up count gives the pager a second page to move to; from page 1 the check after
        // the filter change would prove nothing.
        w.pager.down();
        w.cbxFilter->setCurrentIndex(2);
        QCOMPARE(w.pager.page(), 1);
        QVERIFY(w.rooms.size() >= 2);
    }

    void dialogsAndLookup()
    {
        TFrmSN_ChangeRoomBedHlp state(app->ctx());
        state.Kind = QStringLiteral("GYF");
        state.show();
        QCOMPARE(state.windowTitle(), QStringLiteral("设置过夜房"));
        QVERIFY(state.EdtMemo->isVisible());
        QVERIFY(test::saveScreenshot(&state, QStringLiteral("room-state-dialog")));
        state.EdtRoom->setText(QStringLiteral("NOROOM"));
        state.btnOk->click();
        QVERIFY(app->prompt.last().contains(QStringLiteral("房床不存在!")));

        TFrmSN_ChangeBedNumber beds(app->ctx());
        beds.show();
        beds.EdtRoom->setText(QStringLiteral("203"));
        QTest::keyClick(beds.EdtRoom, Qt::Key_Return);
        QCOMPARE(beds.EdtBeds->text(), QStringLiteral("3"));
        // Room 203 has 3 beds, so 9 in use is out of range and OK must leave Result empty.
        beds.EdtUsed->setText(QStringLiteral("9"));
        beds.btnOk->click();
        QVERIFY(beds.Result.isEmpty());
        QVERIFY(test::saveScreenshot(&beds, QStringLiteral("bed-count-dialog")));

        TFrmOv_QuickStatusFind q(app->ctx());
        q.show();
        q.EdtRoom->setText(QStringLiteral("232"));
        QTest::keyClick(q.EdtRoom, Qt::Key_Return);
        QVERIFY(q.MemoStatus->toPlainText().contains(QStringLiteral("状态:过夜房")));
        QVERIFY(test::saveScreenshot(&q, QStringLiteral("quick-status")));
    }
};

KORVANE_TEST_CLASS(TstBoardWindows)
#include "tst_boardwindows.moc"
