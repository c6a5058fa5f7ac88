/*
 * Drives the station's real program objects over a test application that is built anew for each
 * test. A typical test logs in, seeds rooms and bills by SQL, builds the program and then sends
 * keys or clicks, checking the dialogs opened, the prompts asked and the rows written. Handlers
 * set with dialogs.on run in place of a modal dialog: they receive the dialog, may operate it, and
 * return its result code. Prompt answers are queued before the click that asks for them.
 */
#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "app/DataModules.h"
#include "db/DbError.h"
#include "floordesk/app/Program.h"
#include "floordesk/app/Registrations.h"
#include "floordesk/app/Startup.h"
#include "floordesk/floor/LouMian.h"
#include "floordesk/floor/RoomServices.h"
#include "frontdesk/app/Startup.h"
#include "frontdesk/checkout/tests/DeskTakeover.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "frontdesk/ordering/QuickBuyRoom.h"
#include "ui/TouchParts.h"
#include "frontdesk/rotation/RoomDialogs.h"

#include <QAction>
#include <QButtonGroup>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace korvane;

namespace {

// Literals with Chinese text must go through here; the Latin-1 conversions used for class names
// would turn each UTF-8 byte into a character of its own.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// The floor station as the program starts it: this computer's row, the registered
// windows behind the commands, the keys, the refresh gate and the board over a venue.
class TstFloordesk : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    // Counts in the table itself, by computer and module together, so a second row for the same
    // station shows as 2.
    int machineRows()
    {
        return app->branch()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_LocalConfig WHERE CurPosName = "
                                   "'TESTPC' AND MokuanID = 'SN'"))
            .toInt();
    }
    // Reads the data module's settings row, the one the program works with, while machineRows asks
    // the table.
    QString machineValue(const char* column)
    {
        return app->ctx().cyDm().qrySys_LocalConfig.text(QLatin1String(column)).trimmed();
    }
    // The operator's name matters beyond the login: awayAndBack expects it on the window's label
    // after the station was left.
    void login()
    {
        app->loginAs(app->addOperator(QStringLiteral("0101"), U("楼面甲"), QStringLiteral("pw"),
                                      {19, 4, 15, 37, 703, 702, 907, 14, 12}));
    }
    // Follows the order of main(): settings rows first, then the program over them. The refresh
    // delay is set to 0 here; refreshGate sets its own to watch the wait. The returned pointer
    // lives in the test function, so the program is gone before cleanup() drops the application
    // whose context it uses.
    std::unique_ptr<FloordeskProgram> program()
    {
        openFloordeskRows(app->ctx());
        auto p = std::make_unique<FloordeskProgram>(app->ctx());
        p->mainWindow().RefreshDelayMs = 0;
        return p;
    }
    // A hall that exists already is left alone, so more rooms can be added to it. A new hall gets
    // ShowOrder 1 whatever its name; a test with several halls has to set their order itself.
    void rooms(const QString& hall, int first, int count)
    {
        app->branch().exec(QStringLiteral("INSERT INTO CY_DiningRoom (DiningRoomSN, DiningRoomName, "
                                          "ShowOrder) VALUES (:h, :h, 1) ON CONFLICT "
                                          "(DiningRoomSN) DO NOTHING"),
                           {{QStringLiteral("h"), hall}});
        // Numbers are padded to four digits: first 1 and count 242 give R0001 to R0242, first 1000
        // gives R1000 onwards. Each room has two beds, none taken.
        for (int i = 0; i < count; ++i)
            app->branch().exec(
                QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, "
                               "DiningRoomSN, MokuanID, BedNumber, UseBedNumber) VALUES (:r, :r, "
                               ":h, 'SN', 2, 0)"),
                {{QStringLiteral("r"), QStringLiteral("R%1").arg(first + i, 4, 10, QLatin1Char('0'))},
                 {QStringLiteral("h"), hall}});
    }
    // Tag 001's bill with a foot bath (L1) dispatched to t1, waiting for the clock room
    // R0001, whose bed it takes.
    void waitingDispatch()
    {
        rooms(QStringLiteral("H1"), 1, 1);
        // Needs no WHERE, since R0001 is the only room at this point. One of its two beds is
        // taken, which a cancel has to bring back to 0.
        app->branch().exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 1"));
        app->branch().exec(QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, "
                                          "MokuanID, Status, isCancel, isCheckout) VALUES "
                                          "('KP1', 'Y1', '001', 'SN', '3', 'n', 'n')"));
        // Status '3' and isCancel 'n' are the starting point that lineState() reports as "3n".
        app->branch().exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, "
                                          "RoomDetailSN, MokuanID, DishName, Price, Number, "
                                          "Status, isCancel, isNeedWaiter, isShiftRule, "
                                          "WaiterQiZhongFlag, isNeedRoom, RoomID, WaiterCode) "
                                          "VALUES ('L1', 'KP1', '001', 'SN', :n, 98, 1, '3', "
                                          "'n', 'y', 'y', 'n', 'y', 'R0001', 't1')"),
                           {{QStringLiteral("n"), U("足疗")}});
    }
    // Joins status and cancel flag so that one comparison covers both: "3n" is the waiting line,
    // "2y" the same line after a confirmed cancel.
    QString lineState()
    {
        return app->branch()
            .scalar(QStringLiteral("SELECT Status || isCancel FROM CY_BuyDish WHERE "
                                   "BuyItemLsh = 'L1'"))
            .toString();
    }
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and whatever the key opened has already been handled when this returns.
    static void press(QWidget* w, int key, const QString& text = {})
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(w, &e);
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and also before every data row, so the rows of
    // keys() and timerInterval() do not see each other's changes.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
    }
    void cleanup() { app.reset(); }

    // A new computer gets one row with the floor station's defaults; a second start and a
    // row the front desk made first are used as they stand.
    void machineRowCreatedOnce()
    {
        openFloordeskRows(app->ctx());
        QCOMPARE(machineRows(), 1);
        QCOMPARE(machineValue("BuyItemWinStyle"), QStringLiteral("qlhksd.rdiv"));
        QCOMPARE(machineValue("ReportFormat"), QStringLiteral("75"));
        QCOMPARE(app->ctx().cyDm().qrySys_LocalConfig.integer(QStringLiteral("iVoiceRate")), -1);
        QCOMPARE(app->ctx().cyDm().qrySys_LocalConfig.integer(QStringLiteral("QzfRoomSxPl")), 30);
        QCOMPARE(app->ctx().cyDm().qrySys_LocalConfig.integer(QStringLiteral("OpenHandSxPl")), 30);
        QCOMPARE(machineValue("isAutoConfimWaiter"), QStringLiteral("y"));
        QCOMPARE(machineValue("ClientShowCom"), QStringLiteral("com1"));

        // 45 differs from the default of 30, so a second start that wrote the defaults again would
        // be caught by the last comparison.
        app->branch().exec(QStringLiteral("UPDATE CY_LocalConfig SET QzfRoomSxPl = 45"));
        openFloordeskRows(app->ctx());
        QCOMPARE(machineRows(), 1);
        QCOMPARE(app->ctx().cyDm().qrySys_LocalConfig.integer(QStringLiteral("QzfRoomSxPl")), 45);
    }
    void rowOfTheFrontDeskUsedUnchanged()
    {
        // Creates the row through the front desk's own start. It falls under the same computer and
        // module, which is why the count below must stay 1.
        openFrontdeskRows(app->ctx());
        // Both values differ from the floor station's defaults, 75 and 30, so any overwriting
        // would show.
        app->branch().exec(QStringLiteral("UPDATE CY_LocalConfig SET ReportFormat = '58', "
                                          "QzfRoomSxPl = 12"));
        openFloordeskRows(app->ctx());
        QCOMPARE(machineRows(), 1);
        QCOMPARE(machineValue("ReportFormat"), QStringLiteral("58"));
        QCOMPARE(app->ctx().cyDm().qrySys_LocalConfig.integer(QStringLiteral("QzfRoomSxPl")), 12);
    }
    void twoStationsStartTogether()
    {
        // Two workers open the same new computer's row in each round, and the round number in the
        // name gives every round a row that does not exist yet.
        test::Race race(app->databases().branch(), 2);
        const QList<QStringList> results = race.run(10, [](Db& db, int, int round) {
            Dataset row(&db);
            LocalConfigLogic(row).openMachineRow(QStringLiteral("NEWPC%1").arg(round),
                                                 QStringLiteral("SN"), floordeskMachineDefaults());
            // Reading a value back proves that the worker also holds the row when the other one
            // created it.
            return row.text(QStringLiteral("ReportFormat"));
        });
        for (const QStringList& r : results)
            QCOMPARE(r, (QStringList{QStringLiteral("75"), QStringLiteral("75")}));
        // Ten rounds with two openings each make 20 openings but only 10 rows; a pair that both
        // inserted would raise the count.
        QCOMPARE(app->branch()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_LocalConfig WHERE "
                                            "CurPosName LIKE 'NEWPC%'"))
                     .toInt(),
                 10);
    }

    // Every command's window is registered and its control enabled.
    void commandsHaveTheirWindows()
    {
        login();
        auto p = program();
        // Commands without a window class act in the main window itself and have nothing to look
        // up in the registry.
        for (const FloorCommand& c : floorCommands()) {
            if (!c.windowClass)
                continue;
            const QString name = QString::fromLatin1(c.windowClass);
            QVERIFY2(p->registry().contains(name), qPrintable(name));
            // Looked up as a plain QObject and read through the property system, because a button
            // and an action both have "enabled" but share no closer base class.
            QObject* control = p->mainWindow().findChild<QObject*>(QLatin1String(c.objectName));
            QVERIFY2(control, c.objectName);
            QVERIFY2(control->property("enabled").toBool(), c.objectName);
        }
    }

    // A positive setting is taken as seconds, so 45 becomes 45000 ms. Zero and negative values
    // fall back to two minutes, 120000 ms, instead of giving a timer that fires without pause.
    void timerInterval_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("ms");
        QTest::newRow("0") << 0 << 120000;
        QTest::newRow("-5") << -5 << 120000;
        QTest::newRow("45") << 45 << 45000;
    }
    void timerInterval()
    {
        QFETCH(int, seconds);
        login();
        // The row has to exist before the UPDATE can change it; program() then opens the rows
        // again and the window picks up the changed value.
        openFloordeskRows(app->ctx());
        app->branch().exec(QStringLiteral("UPDATE CY_LocalConfig SET QzfRoomSxPl = :s"),
                           {{QStringLiteral("s"), seconds}});
        auto p = program();
        TFrmOv_LouMian& w = p->mainWindow();
        w.show();
        // QTEST compares with the "ms" column of the current data row.
        QTEST(w.RefurbishRoomTimerAlert->interval(), "ms");
        QVERIFY(w.isPresent());
        QVERIFY(w.refreshGateOpen());
    }

    // Keys typed anywhere in the window, present and away.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("away");
        QTest::addColumn<QString>("opens");
        // An empty "opens" means that the key does nothing, and "?" that it asks the closing
        // question instead of opening a window. whenAway marks keys that still work after the
        // station was left; here only E does. B, C and D open the same window class, so this table
        // does not tell them apart.
        const struct {
            int key;
            const char* opens;
            bool whenAway;
        } table[] = {
            {Qt::Key_2, "TFrmSN_WaiterStatus", false},
            {Qt::Key_4, "TFrmOv_QuickBuyRoom", false},
            {Qt::Key_5, "TFrmOv_TnXiaoDan", false},
            {Qt::Key_6, "TFrmOv_WaiterDaoPai", false},
            {Qt::Key_7, "TFrmSN_LeaveHandLog", false},
            {Qt::Key_A, "TFrmOv_QuickStatusFind", false},
            {Qt::Key_B, "TFrmSN_ChangeRoomBedHlp", false},
            {Qt::Key_C, "TFrmSN_ChangeRoomBedHlp", false},
            {Qt::Key_D, "TFrmSN_ChangeRoomBedHlp", false},
            {Qt::Key_E, "TFrmQT_KeyOperateLog", true},
            {Qt::Key_P, "TFrmOv_XiaoFeiChaDan", false},
            {Qt::Key_Escape, "?", false},
            {Qt::Key_3, "", false},
            {Qt::Key_F, "", false},
        };
        // Each key gives two rows, 28 for the 14 keys. When away, a key without whenAway expects
        // an empty name, and so Escape must not even ask its question then.
        for (const auto& t : table) {
            const QString key = QKeySequence(t.key).toString();
            QTest::newRow(qPrintable(key + QStringLiteral(" present")))
                << t.key << false << QString::fromLatin1(t.opens);
            QTest::newRow(qPrintable(key + QStringLiteral(" away")))
                << t.key << true << (t.whenAway ? QString::fromLatin1(t.opens) : QString());
        }
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, away);
        QFETCH(QString, opens);
        login();
        auto p = program();
        TFrmOv_LouMian& w = p->mainWindow();
        w.show();
        // "+" leaves the station without a login dialog; the button's text then offers the way
        // back.
        if (away) {
            press(&w, Qt::Key_Plus, QStringLiteral("+"));
            QVERIFY(!w.isPresent());
            QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("btnLogin"))->text(), U("[+] 登录"));
        }
        // Drops whatever the login and the leaving recorded, so that the comparisons below see
        // this one key only.
        app->dialogs.shown.clear();
        app->prompt.clear();
        press(&w, key);
        if (opens == u"?") {
            QCOMPARE(app->prompt.texts(), QStringList{U("关闭系统确认?")});
            QVERIFY(app->dialogs.shown.isEmpty());
        } else {
            // The whole list is compared, so a second window opened by the same key would fail as
            // well.
            QCOMPARE(app->dialogs.shown, opens.isEmpty() ? QStringList() : QStringList{opens});
            QVERIFY(app->prompt.texts().isEmpty());
        }
    }

    // "8" refreshes while away; the lock screen login brings the station back, a refused
    // one leaves it away.
    void awayAndBack()
    {
        login();
        auto p = program();
        TFrmOv_LouMian& w = p->mainWindow();
        w.show();
        press(&w, Qt::Key_Plus, QStringLiteral("+"));
        // Taken after leaving, so that only queries caused by "8" count.
        const int before = w.boardQueryCount();
        press(&w, Qt::Key_8, QStringLiteral("8"));
        QVERIFY(w.boardQueryCount() > before);

        // The second "+" asks for the card login. No handler accepts it in this test, so the
        // station has to stay away, with the button's text and the operator's name unchanged.
        press(&w, Qt::Key_Plus, QStringLiteral("+"));
        QCOMPARE(app->dialogs.shown.last(), QStringLiteral("TFrmSys_CardAuditLogin"));
        QVERIFY(!w.isPresent());
        QCOMPARE(w.findChild<QPushButton*>(QStringLiteral("btnLogin"))->text(), U("[+] 登录"));
        QCOMPARE(w.LabelOperator->text(), U("☆ 楼面甲 ☆"));
    }

    // A dialog that fails leaves the gate open. The refresh waits on a single-shot timer,
    // not in a loop: the call returns at once with nothing read, a tick during the wait
    // starts no second refresh, and the wait's end reads the board once.
    void refreshGate()
    {
        login();
        auto p = program();
        TFrmOv_LouMian& w = p->mainWindow();
        w.show();
        // The error is thrown from inside the modal run. The window has to catch it on the way
        // out, otherwise it would leave through press() and end the test.
        app->dialogs.on(QStringLiteral("TFrmSN_WaiterStatus"), [](QDialog&) -> int {
            throw DbError(QStringLiteral("connection lost"));
        });
        press(&w, Qt::Key_2, QStringLiteral("2"));
        QVERIFY(w.refreshGateOpen());

        // A minute is far longer than the test runs, so the timer cannot fire by itself and the
        // wait stays open for the checks.
        w.RefreshDelayMs = 60000;
        const int before = w.boardQueryCount();
        w.RefurbishRoomTimerAlertTimer();
        QVERIFY(w.RefreshDelay->isActive());
        QVERIFY(w.RefreshDelay->isSingleShot());
        QCOMPARE(w.RefreshDelay->interval(), 60000);
        QCOMPARE(w.boardQueryCount(), before);
        w.RefurbishRoomTimerAlertTimer(); // a tick during the wait
        // Stopping the timer first leaves it as an expired single shot would be, inactive, before
        // its slot is called by hand.
        w.RefreshDelay->stop();           // the wait's end, as its timer would deliver it
        w.RefreshDelayTimer();
        // One refresh of an empty venue: the rooms and the three side lists.
        QCOMPARE(w.boardQueryCount() - before, 4);
        QVERIFY(!w.RefreshDelay->isActive());
    }

    // The board opens on the first hall; the hall bar and the pages move over the rooms,
    // also past the 241st.
    void hallsAndPages()
    {
        login();
        // 242 is the smallest count that reaches a sixth page. The first page holds 49 rooms and
        // the following ones 48 each: 49 + 4 × 48 = 241, so R0242 stands alone on page 6.
        rooms(QStringLiteral("H1"), 1, 242);
        rooms(QStringLiteral("H2"), 1000, 3);
        // rooms() gave both halls ShowOrder 1; moving H2 to 2 makes H1 the definite first hall.
        app->branch().exec(QStringLiteral("UPDATE CY_DiningRoom SET ShowOrder = 2 WHERE "
                                          "DiningRoomSN = 'H2'"));
        auto p = program();
        TFrmOv_LouMian& w = p->mainWindow();
        w.show();
        QCOMPARE(w.HallFilter, QStringLiteral("H1"));
        // One button for all halls at index 0, then one for each of the two halls.
        QCOMPARE(w.btnHandGroup->buttons().size(), 3);
        QCOMPARE(w.roomButton(1)->property("roomKey").toString(), QStringLiteral("R0001"));
        QCOMPARE(w.roomButton(49)->property("roomKey").toString(), QStringLiteral("R0049"));
        // Paging up on the first page must stay there.
        w.btnUpClick();
        QCOMPARE(w.CurrentPage, 1);
        // Five steps from page 1 end on page 6; a sixth, below, must not go past it.
        for (int i = 0; i < 5; ++i)
            w.btnDownClick();
        QCOMPARE(w.CurrentPage, 6);
        QCOMPARE(w.roomButton(1)->property("roomKey").toString(), QStringLiteral("R0242"));
        QVERIFY(w.roomButton(2)->property("roomKey").toString().isEmpty());
        w.btnDownClick();
        QCOMPARE(w.CurrentPage, 6);
        // Page 5 runs from R0194 to R0241, which fills 48 buttons. The 49th is used on the first
        // page only and must be blank here, not keep its earlier room.
        w.btnUpClick();
        QCOMPARE(w.roomButton(48)->property("roomKey").toString(), QStringLiteral("R0241"));
        QVERIFY(w.roomButton(49)->property("roomKey").toString().isEmpty());

        // Changing the hall also goes back to page 1. Without that, page 5 would be kept for a
        // hall of three rooms.
        w.btnHandGroupChange(w.btnHandGroup->button(2));
        QCOMPARE(w.RoomEntries.size(), 3);
        QCOMPARE(w.CurrentPage, 1);
        w.btnHandGroupChange(w.btnHandGroup->button(0));
        // All halls together: 242 + 3.
        QCOMPARE(w.RoomEntries.size(), 245);
        QVERIFY(w.refreshGateOpen());
    }

    // A click on a free room opens the quick dispatch for it in the floor's mode; blank
    // buttons and a station that is away do nothing.
    void roomClick()
    {
        login();
        rooms(QStringLiteral("H1"), 1, 2);
        auto p = program();
        TFrmOv_LouMian& w = p->mainWindow();
        w.show();
        QString room, mode;
        // The dialog is only inspected: its fields are copied while it exists, and the rejection
        // keeps the click from dispatching anything.
        app->dialogs.on(QStringLiteral("TFrmOv_QuickBuyRoom"), [&](QDialog& d) {
            auto& dispatch = static_cast<TFrmOv_QuickBuyRoom&>(d);
            room = dispatch.RoomBed;
            mode = dispatch.OrderKind;
            return int(QDialog::Rejected);
        });
        app->dialogs.shown.clear();
        // Only two rooms exist, so the third button is blank.
        w.roomButton(3)->click();
        QVERIFY(app->dialogs.shown.isEmpty());
        w.roomButton(2)->click();
        QCOMPARE(app->dialogs.shown, QStringList{QStringLiteral("TFrmOv_QuickBuyRoom")});
        QCOMPARE(room, QStringLiteral("R0002"));
        QCOMPARE(mode, QStringLiteral("LM"));
        press(&w, Qt::Key_Plus, QStringLiteral("+"));
        w.roomButton(2)->click();
        // Still the one entry from before: neither leaving the station nor the click while away
        // opened anything.
        QCOMPARE(app->dialogs.shown.size(), 1);
    }

    // [C] 脏房 from the floor: the room typed and Enter confirms, in the floor's large type
    // and finger-sized buttons.
    void dirtyRoomByEnter()
    {
        login();
        rooms(QStringLiteral("H1"), 1, 1);
        auto p = program();
        TFrmOv_LouMian& w = p->mainWindow();
        w.show();
        // The checks in the handler would pass unnoticed if the window never opened, hence this
        // flag. Controls that are too small are collected by name, so a failure tells which ones
        // they are.
        bool ran = false;
        QStringList small;
        app->dialogs.on(QStringLiteral("TFrmSN_ChangeRoomBedHlp"), [&](QDialog& d) -> int {
            auto& state = static_cast<TFrmSN_ChangeRoomBedHlp&>(d);
            // The handler replaces the modal run and therefore has to show the dialog itself;
            // without it isVisible() would be false for every button and the size check would skip
            // them all.
            state.show();
            ran = true;
            if (QFontInfo(state.EdtRoom->font()).pointSize() < 14)
                small << QStringLiteral("EdtRoom");
            for (QPushButton* b : state.findChildren<QPushButton*>())
                if (b->isVisible() &&
                    (b->height() < kFingerHeight || QFontInfo(b->font()).pointSize() < 14))
                    small << b->text();
            QTest::keyClicks(state.EdtRoom, QStringLiteral("R0001"));
            test::saveScreenshot(&state, QStringLiteral("floordesk_dirty_room"));
            // Enter in the edit field has to confirm the dialog by itself; the result it leaves is
            // handed on as the modal run's result.
            QTest::keyClick(state.EdtRoom, Qt::Key_Return);
            return state.result();
        });
        press(&w, Qt::Key_C, QStringLiteral("c"));
        QVERIFY(ran);
        QCOMPARE(small, QStringList());
        QCOMPARE(app->branch()
                     .scalar(QStringLiteral("SELECT Status FROM SN_RoomDetail WHERE RoomDetailSN = "
                                            "'R0001'"))
                     .toString(),
                 QStringLiteral("88"));
    }

    // A full room's button lists the services it holds; Enter ends the chosen one (落钟):
    // the bed is free again and the technician back in his queue. A full room without a
    // service still does nothing.
    void fullRoomEndsItsService()
    {
        login();
        rooms(QStringLiteral("H1"), 1, 2);
        // Applies to both rooms, two of two beds taken. Only R0001 gets a service below, so R0002
        // is the full room with nothing to end.
        app->branch().exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 2"));
        app->branch().exec(QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, "
                                          "MokuanID, Status, isCancel, isCheckout) VALUES "
                                          "('KP1', 'Y1', '001', 'SN', '3', 'n', 'n')"));
        app->branch().exec(QStringLiteral("INSERT INTO SN_WaiterGroup (WaiterGroupID, "
                                          "WaiterGroupName, MokuanID, GroupOrder) VALUES ('G1', "
                                          "'G1', 'SN', 1)"));
        // The technician's queue row and the bill line below describe the same service: same
        // group, technician, room and tag. SvrStatus 1 is the state that ending the service has to
        // set back to 0.
        app->branch().exec(QStringLiteral("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, "
                                          "WaiterCode, WaiterName, SvrOrder, SvrStatus, SvrShift, "
                                          "SvrRoomID, SvrHandID) VALUES ('G1', 't1', 't1', 1, 1, "
                                          ":s, 'R0001', '001')"),
                           {{QStringLiteral("s"), U("轮钟")}});
        // Status '1' with a start time is the running service; the end is expected to move it to
        // '2'.
        app->branch().exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, "
                                          "RoomDetailSN, MokuanID, DishName, Price, Number, "
                                          "Status, isCancel, isNeedWaiter, isShiftRule, "
                                          "WaiterQiZhongFlag, isNeedRoom, RoomID, WaiterCode, "
                                          "WaiterGroupID, NowShift, SvrStartTime, SvrEndTime, "
                                          "BuyDishDate) VALUES ('L1', 'KP1', '001', 'SN', :n, 98, "
                                          "1, '1', 'n', 'y', 'y', 'y', 'y', 'R0001', 't1', 'G1', "
                                          ":s, '10:00', '11:00', '2024-03-10')"),
                           {{QStringLiteral("n"), U("足疗")}, {QStringLiteral("s"), U("轮钟")}});
        auto p = program();
        TFrmOv_LouMian& w = p->mainWindow();
        w.show();
        QStringList listed;
        app->dialogs.on(QStringLiteral("TFrmSN_RoomServices"), [&](QDialog& d) {
            auto& services = static_cast<TFrmSN_RoomServices&>(d);
            services.show();
            // Collects tag and technician of each row as "001/t1". The comparison is made after
            // the click, since the test macros return without a value and cannot be used in a
            // handler that returns a result.
            for (int r = 0; r < services.GrdServices->rowCount(); ++r)
                listed << services.GrdServices->item(r, 0)->text() + u'/' +
                              services.GrdServices->item(r, 1)->text();
            test::saveScreenshot(&services, QStringLiteral("floordesk_room_services"));
            // No row is picked first: Enter must act on the row that is current when the window
            // opens.
            QTest::keyClick(services.GrdServices, Qt::Key_Return);
            return services.result();
        });
        app->dialogs.shown.clear();
        w.roomButton(2)->click(); // full, and nobody serves there
        QVERIFY(app->dialogs.shown.isEmpty());
        w.roomButton(1)->click();
        QCOMPARE(app->dialogs.shown, QStringList{QStringLiteral("TFrmSN_RoomServices")});
        QCOMPARE(listed, QStringList{QStringLiteral("001/t1")});
        QCOMPARE(app->branch()
                     .scalar(QStringLiteral("SELECT Status FROM CY_BuyDish WHERE BuyItemLsh = 'L1'"))
                     .toString(),
                 QStringLiteral("2"));
        // One bed is released, from 2 to 1; the other stays taken because no listed service held
        // it.
        QCOMPARE(app->branch()
                     .scalar(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail WHERE "
                                            "RoomDetailSN = 'R0001'"))
                     .toInt(),
                 1);
        QCOMPARE(app->branch()
                     .scalar(QStringLiteral("SELECT SvrStatus FROM SN_WaiterGroupOrder WHERE "
                                            "WaiterCode = 't1'"))
                     .toInt(),
                 0);
    }

    // "取消" of the dispatches waiting for the clock room asks first; "No" changes nothing.
    void cancelPendingAsksFirst()
    {
        login();
        waitingDispatch();
        auto p = program();
        TFrmOv_LouMian& w = p->mainWindow();
        w.show();
        // Loads the waiting list; the cancel works on what is listed there.
        w.btnShuXinStatusClick();
        QCOMPARE(w.qryToDo.rowCount(), 1);
        // The question is answered during the click, so the answer has to be set beforehand.
        app->prompt.answer(false);
        w.btnCancelClick();
        QCOMPARE(app->prompt.entries.size(), 1);
        QVERIFY(app->prompt.entries.first().question);
        // After "No" the line is as seeded, neither ended nor cancelled.
        QCOMPARE(lineState(), QStringLiteral("3n"));
        app->prompt.answer(true);
        w.btnCancelClick();
        // After "Yes" the line is closed and flagged as cancelled, and the bed it held is given
        // back: UseBedNumber goes from 1 to 0.
        QCOMPARE(lineState(), QStringLiteral("2y"));
        QCOMPARE(w.qryToDo.rowCount(), 0);
        QCOMPARE(app->branch().scalar(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail")).toInt(), 0);
        QVERIFY(w.refreshGateOpen());
    }

    // The cashier settled the dispatch's bill after the board listed it: the cancel,
    // confirmed, is refused in a message with nothing written, the settled line leaves the
    // list and the board goes on refreshing.
    void cancelAfterDeskSettled()
    {
        login();
        waitingDispatch();
        auto p = program();
        TFrmOv_LouMian& w = p->mainWindow();
        w.resize(1366, 768);
        w.show();
        // The list has to be loaded before the settlement below. That order leaves the window
        // holding a line whose bill has since changed in the database.
        w.btnShuXinStatusClick();
        QCOMPARE(w.qryToDo.rowCount(), 1);
        // A second station with its own context over the same test application, logged in under
        // the same operator.
        test::StationContext desk(*app, QStringLiteral("DESK2"));
        desk.loginAs(app->ctx().operatorKey());
        QCOMPARE(test::deskTakesOver(desk.ctx(), QStringLiteral("001"), true),
                 QStringLiteral("settled"));
        app->prompt.clear();
        app->prompt.answer(true);
        w.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        // Two texts, in this order: the question that was confirmed, then the refusal. The clear()
        // above keeps earlier prompts out of the count.
        QCOMPARE(app->prompt.texts().size(), 2);
        QCOMPARE(app->prompt.last(), OrderBillMovedOn().message());
        // Status, cancel flag and checkout flag in one string. "2ny" is what the settlement left;
        // a cancel that had been written would show 'y' in the middle.
        QCOMPARE(app->branch()
                     .scalar(QStringLiteral("SELECT Status || isCancel || isCheckOut FROM "
                                            "CY_BuyDish WHERE BuyItemLsh = 'L1'"))
                     .toString(),
                 QStringLiteral("2ny"));
        QVERIFY(test::saveScreenshotWithMessage(&w, app->prompt.last(), Prompt::Icon::Information,
                                                QStringLiteral("floordesk_cancel_settled")));
        // The settlement ended the dispatch with its bill: the next refresh drops it.
        w.btnShuXinStatusClick();
        QCOMPARE(w.qryToDo.rowCount(), 0);
        QVERIFY(w.refreshGateOpen());
        // The refusal must not leave the window disabled or its refresh blocked.
        QVERIFY(w.isEnabled());
    }

    // The main window over the demo venue, as a person at the floor sees it.
    void mainWindowOverTheDemoVenue()
    {
        dbtool::loadDemoVenue(app->branch(), app->ctx().headOffice(), {});
        // The settings were read when the application started, before the demo venue was loaded,
        // so they are read again.
        app->ctx().cyDm().qrySys_Config.refresh();
        login();
        auto p = program();
        TFrmOv_LouMian& w = p->mainWindow();
        w.resize(1366, 768);
        w.show();
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("floordesk_main_first_hall")));
        // Switches to all halls, so that the states below are collected over the whole venue and
        // not only the first hall.
        w.btnHandGroupChange(w.btnHandGroup->button(0));
        w.btnShuXinStatusClick();
        QStringList states;
        for (const FloorRoomEntry& e : w.RoomEntries)
            states << e.status();
        // Each of these codes must occur on at least one room, so the screenshot shows all five.
        for (const char* s : {"KX", "ZF", "DQZ", "YQZ", "GY"})
            QVERIFY2(states.contains(QLatin1String(s)), s);
        QVERIFY(w.btnHandGroup->buttons().size() >= 3);
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("floordesk_main")));
        // The layout's own minimum has to fit 1366 × 768; a larger one would push controls off a
        // screen of that size.
        QVERIFY(w.minimumSizeHint().height() <= 768);
        QVERIFY(w.minimumSizeHint().width() <= 1366);
    }
};

// The class is declared in a .cpp file, so its generated meta-object code is included here, after
// the full declaration.
KORVANE_TEST_CLASS(TstFloordesk)
#include "tst_floordesk.moc"
