/*
 * Checks the choice of a room or group to charge, first through TransferToKFLogic alone and then
 * through the window. init() starts a fresh application with test rooms, a test may change rows,
 * and open() then builds the window on that data. From there the tests select a row, queue the
 * answer to the question, press a key and read the outcome from Choice. The window is built on the
 * application's context, so it has to go before the application does.
 */
#include "ticketdesk/tickets/tests/DemoTicketOffice.h"
#include "RoomFixture.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "ticketdesk/takeaway/TransferToKF.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace korvane;
static QString U(const char* s) { return QString::fromUtf8(s); }

// The room chooser: what a room or group may still be charged, the room filter, the
// guest's picture, the question and the answers it gives the checkout.
class TstTransferToKF : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    // Declared after app, so that it is also destroyed first when the members are torn down.
    std::unique_ptr<TFrmPub_TransferToKF> w;

    // Fetched through app at each call, so it follows when screenshot() replaces the application;
    // do not keep the reference across that.
    Db& db() { return app->branch(); }
    test::RecordingPrompt& prompt() { return app->prompt; }

    // Call it after the rows and pictures are in place, since the tests expect them on show
    // straight away.
    void open()
    {
        w = std::make_unique<TFrmPub_TransferToKF>(app->ctx());
        w->show();
    }
    // Reads column 0 from top to bottom, so comparisons with it check the order of the rooms as
    // well as the filter.
    QStringList roomsShown() const
    {
        QStringList out;
        for (int r = 0; r < w->grdRoom->rowCount(); ++r)
            out << w->grdRoom->item(r, 0)->text();
        return out;
    }
    // Finds the row among the rooms currently shown. A room that is filtered out gives -1, which
    // is caught before it is used as a row.
    void selectRoom(const QString& room)
    {
        const int r = int(roomsShown().indexOf(room));
        QVERIFY(r >= 0);
        w->grdRoom->setCurrentCell(r, 0);
    }

private slots:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        test::addRooms(db());
    }
    // The order matters: the window still refers to the application's context.
    void cleanup()
    {
        w.reset();
        app.reset();
    }

    void creditLeft_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("account");
        // Credits are compared as text with two decimals, the form toString(2) gives.
        QTest::newRow("a room alone") << "1001" << "80.00" << "n";
        QTest::newRow("a room with an account") << "1002" << "0.00" << "y";
        // 800 + 700 + 0 + 600 over the group's rooms booked, in, out or awaiting
        // settlement; the room in another state is not counted.
        QTest::newRow("a room of a group") << "1010" << "2100.00" << "n";
    }
    void creditLeft()
    {
        QFETCH(QString, room);
        QFETCH(QString, credit);
        QFETCH(QString, account);
        TransferToKFLogic logic(db());
        const QList<QVariantMap> rooms = logic.loadRooms();
        // Takes the loaded row of the wanted room, as chooseRoom() needs the whole row. Reaching
        // the end of the loop is a failure, so a room missing from the list cannot pass unnoticed.
        for (const QVariantMap& r : rooms) {
            if (r.value(QStringLiteral("roomid")).toString() != room)
                continue;
            const RoomTransferChoice c = logic.chooseRoom(r);
            QCOMPARE(c.creditLeft.toString(2), credit);
            QCOMPARE(c.hasAccount, account);
            QCOMPARE(c.roomId, room);
            return;
        }
        QFAIL("room not listed");
    }

    void groupCreditEdges()
    {
        TransferToKFLogic logic(db());
        // A group account whose rooms are all gone sums to nothing.
        QVariantMap lone{{"gktsn", "L999"}, {"xingyonged", 500}, {"yueshu", 0}};
        // The row's own 500 is not used: once a group number is set, the group's rooms decide, and
        // L999 has none.
        QCOMPARE(logic.roomCreditLeft(lone), Money());
        const QList<QVariantMap> groups = logic.loadGroups();
        QCOMPARE(groups.size(), 1);
        const RoomTransferChoice g = TransferToKFLogic::chooseGroup(groups.first());
        QCOMPARE(g.gktsn, QStringLiteral("G001"));
        // A group choice carries the group number alone; both the guest bill and the room stay
        // empty.
        QVERIFY(g.ktsn.isEmpty() && g.roomId.isEmpty());
        QCOMPARE(g.creditLeft.toString(2), QStringLiteral("1700.00"));
        QCOMPARE(g.hasAccount, QStringLiteral("y")); // its contract
    }

    void filter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rooms");
        // 2010 contains "10" too but does not start with it, so its absence shows that the filter
        // matches the beginning only.
        QTest::newRow("prefix") << "10" << QStringList{"1001", "1002", "1010"};
        // The same rooms as without blanks: the text is trimmed before matching.
        QTest::newRow("blanks around") << " 10 " << QStringList{"1001", "1002", "1010"};
        QTest::newRow("empty") << "" << QStringList{"1001", "1002", "1010", "2010"};
        QTest::newRow("nothing") << "3" << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, rooms);
        open();
        w->EdtRoomID->setText(typed);
        QCOMPARE(roomsShown(), rooms);
    }

    void detailsAndPicture()
    {
        // 1002's picture is not a JPEG, 1010 has an empty one.
        test::addPicture(db(), QStringLiteral("K1002"), QByteArray("not a picture"));
        // Both pictures are stored before open(). The two cases end differently below: unreadable
        // data keeps the picture already shown, while empty data clears it.
        test::addPicture(db(), QStringLiteral("K1010"), QByteArray());
        open();
        // Nothing has been selected yet, so this is the guest of the room that is current on
        // opening.
        QVERIFY(!w->ImgGuest->pixmap().isNull());
        QCOMPARE(w->details.value(QStringLiteral("BankName"))->text(), U("ZH 中国银行"));
        QCOMPARE(w->details.value(QStringLiteral("BankDanBaoFs"))->text(), U("XYK 信用卡担保"));
        QCOMPARE(w->details.value(QStringLiteral("CheckTypeID"))->text(), U("现金"));
        QCOMPARE(w->details.value(QStringLiteral("XingYongEd"))->text(), U("500.00 元"));
        // QPixmap's cacheKey identifies its contents, so an equal key after the move to 1002 means
        // the picture was not replaced, although the details are 1002's.
        const qint64 before = w->ImgGuest->pixmap().cacheKey();
        selectRoom(QStringLiteral("1002"));
        QCOMPARE(w->details.value(QStringLiteral("AcceptID"))->text(), QStringLiteral("YS01"));
        QCOMPARE(w->ImgGuest->pixmap().cacheKey(), before);
        selectRoom(QStringLiteral("1010"));
        QVERIFY(w->ImgGuest->pixmap().isNull());
    }

    void answers_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::newRow("room, yes") << false << true << U("确认转给客单:K1010 房号:1010吗?");
        QTest::newRow("room, no") << false << false << U("确认转给客单:K1010 房号:1010吗?");
        QTest::newRow("group, yes") << true << true << U("确认转给团单:G001吗?");
    }
    void answers()
    {
        QFETCH(bool, group);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        open();
        if (group) {
            // Switching the tab makes the group the thing to be charged, and the room filter is
            // hidden with it.
            w->pgcMain->setCurrentWidget(w->tsGroup);
            QVERIFY(!w->EdtRoomID->isVisible());
        } else {
            selectRoom(QStringLiteral("1010"));
        }
        // Queued before the key press, because the question is asked while the key is being
        // handled.
        prompt().answer(yes);
        QTest::keyClick(w.get(), Qt::Key_PageDown);
        QCOMPARE(prompt().last(), question);
        // No keeps the chooser open.
        QCOMPARE(w->isVisible(), !yes);
        QCOMPARE(w->Choice.result, yes ? QStringLiteral("y") : QStringLiteral("n"));
        // The checkout receives the sum for the room's group, the same 2100.00 that creditLeft()
        // expects for 1010.
        if (yes && !group)
            QCOMPARE(w->Choice.creditLeft.toString(2), QStringLiteral("2100.00"));
    }

    void emptyListsAndEscape()
    {
        // Both tables are emptied before open(), so neither tab has a row to choose.
        db().exec(QStringLiteral("DELETE FROM KF_OpenRoom"));
        db().exec(QStringLiteral("DELETE FROM KF_OpenOrder"));
        open();
        w->btnOKClick();
        w->pgcMain->setCurrentWidget(w->tsGroup);
        w->btnOKClick();
        // Confirming on either empty tab asks nothing and closes nothing; Escape then leaves the
        // result at "n".
        QVERIFY(prompt().entries.isEmpty());
        QVERIFY(w->isVisible());
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->Choice.result, QStringLiteral("n"));
    }

    void screenshot()
    {
        // Swaps the test rooms for the demo data. The reset comes first because assigning a new
        // application directly would construct it while the old one still existed.
        app.reset();
        app = std::make_unique<test::TestApp>();
        test::openDemoTicketOffice(*app);
        open();
        QVERIFY(w->grdRoom->rowCount() >= 3);
        QVERIFY(!w->ImgGuest->pixmap().isNull());
        QVERIFY(test::fitsDeskScreen(w.get()));
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("room-chooser-rooms")));
        w->pgcMain->setCurrentWidget(w->tsGroup);
        QVERIFY(w->grdGroup->rowCount() >= 1);
        QVERIFY(test::saveScreenshot(w.get(), QStringLiteral("room-chooser-groups")));
    }
};

KORVANE_TEST_CLASS(TstTransferToKF)
#include "tst_transfertokf.moc"
