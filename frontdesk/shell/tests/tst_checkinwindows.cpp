/*
 * Drives the check-in, tag change, room choice, bill query and bar windows with key presses,
 * clicks and direct field input. The outcome is checked in the window, in the messages collected
 * by app->prompt and in the database tables. QtTest runs init() and cleanup() around each test
 * function and each data row, so every case starts from a freshly loaded demo venue and may change
 * it freely. Questions and modal dialogs are answered from the test itself, so an answer or a
 * dialog handler has to be in place before the key press that needs it.
 */
#include "CheckInTestHelp.h"
#include "frontdesk/checkout/tests/DeskTakeover.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestMain.h"
#include "Typing.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "frontdesk/shell/BarRequest.h"
#include "frontdesk/shell/BarStock.h"
#include "frontdesk/shell/BarStocktake.h"
#include "frontdesk/shell/BillQuery.h"
#include "frontdesk/shell/ChangeHand.h"
#include "frontdesk/shell/CheckIn.h"
#include "frontdesk/shell/RoomChoice.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/DbGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace korvane;

// What only the windows do: keys, messages, what they show, and their screenshots over
// the demo venue.
class TstCheckInWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Built on app's context, so it is declared after app and is destroyed before it.
    std::unique_ptr<FrontDesk> desk;

    // Goes through app, so it is valid only between init() and cleanup().
    Db& db() { return app->branch(); }
    // Reads a single value with toInt(), so a NULL, such as SUM over no rows, cannot be told from
    // 0.
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    static void type(QLineEdit* e, const QString& text) { test::typeAndEnter(e, text); }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        // The demo rows are written after start(), so the configuration query is read again before
        // anything relies on it.
        app->ctx().cyDm().qrySys_Config.refresh();
        app->loginAs(app->addOperator("0101", "王前台", "pw", {3, 28, 520, 706, 112, 116, 162}));
        test::setMachineBar(*app);
        // Comes last, so the desk is created on a context that already has its data, operator and
        // bar.
        desk = std::make_unique<FrontDesk>(app->ctx());
    }
    void cleanup()
    {
        // The desk holds on to app's context, so it has to go first.
        desk.reset();
        app.reset();
    }

    // Full-width digits, as a Chinese input method gives them, find the tag; the line under
    // the list says what the confirmation opened; no two buttons name one key.
    void fullWidthTagAndTheWordAfter()
    {
        TFrmOv_OpenHand w(*desk);
        w.show();
        app->prompt.clear();
        // As an input method hands them over: key events carrying the characters.
        for (const QChar c : QString::fromUtf8("０１４")) {
            // The key code is unknown and the character travels only in the event text, so the
            // field has to convert the text itself. sendEvent() delivers at once, so the field can
            // be compared right after the loop.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w.EdtOpenHandCode, &press);
        }
        QCOMPARE(w.EdtOpenHandCode->text(), QString("014"));
        QTest::keyClick(w.EdtOpenHandCode, Qt::Key_Return);
        // An empty message list shows that Return accepted the tag. The "+" that follows is what
        // brings its row to Status '3'.
        QCOMPARE(app->prompt.texts(), QStringList());
        QTest::keyClick(w.EdtOpenHandCode, Qt::Key_Plus);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_OpenDisk WHERE RoomDetailSN = '014' AND Status "
                       "= '3'"),
                 1);
        QVERIFY2(w.LblStatus->text().startsWith(QString::fromUtf8("已开牌 1 个: 014")),
                 qPrintable(w.LblStatus->text()));
        QStringList keys;
        for (QPushButton* b : w.findChildren<QPushButton*>()) {
            // The key name is the button text up to the first space. A caption starting "F9 "
            // gives "F9", whose tail converts to 9 and is kept. A caption without a number after
            // the F converts to 0 and is skipped, as are keys like "PgDn".
            const QString key = b->text().section(u' ', 0, 0);
            if (key.size() >= 2 && key.startsWith(u'F') && key.mid(1).toInt() > 0) {
                QVERIFY2(!keys.contains(key), qPrintable(b->text()));
                keys << key;
            }
        }
    }

    // Enter adds a tag, "+" in the field confirms and never stays there, F9 and F8 tick
    // and untick, "-" asks before removing.
    void checkInPageKeys()
    {
        TFrmOv_OpenHand w(*desk);
        w.show();
        // The demo venue may already have open tags, so the check is on the difference.
        const int before = count("SELECT COUNT(*) FROM CY_OpenDisk");
        type(w.EdtOpenHandCode, "010");
        type(w.EdtOpenHandCode, "C900011"); // tag 011 by its card code
        type(w.EdtOpenHandCode, "010");
        QCOMPARE(app->prompt.last(), QString("该锁牌已开,请重新输入锁牌号!"));
        type(w.EdtOpenHandCode, "");
        QCOMPARE(app->prompt.last(), QString("请输入锁牌号!"));
        // Four entries were typed: 010 and the card code of 011 each add a row, while the repeated
        // 010 and the empty entry are refused. That makes before + 2.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_OpenDisk"), before + 2);
        QCOMPARE(w.EdtOpenHandCode->text(), QString());

        // Looking for zero rows with the opposite mark covers all pending tags in one query. F9 is
        // pressed second, so the tags are ticked when "+" confirms them.
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(
            count("SELECT COUNT(*) FROM CY_OpenDisk WHERE Status = '10' AND isShengxiao = 'y'"), 0);
        QTest::keyClick(&w, Qt::Key_F9);
        QCOMPARE(
            count("SELECT COUNT(*) FROM CY_OpenDisk WHERE Status = '10' AND isShengxiao = 'n'"), 0);

        // Drops the two refusals above, so the empty list checked further down speaks for the
        // confirmation alone.
        app->prompt.clear();
        QTest::keyClick(w.EdtOpenHandCode, Qt::Key_Plus);
        QCOMPARE(w.EdtOpenHandCode->text(), QString());
        QCOMPARE(count("SELECT COUNT(*) FROM CY_OpenDisk WHERE RoomDetailSN IN ('010', '011') AND "
                       "Status = '3'"),
                 2);
        // Tags confirmed together share one KTSN, which makes them one party.
        QCOMPARE(count("SELECT COUNT(DISTINCT KTSN) FROM CY_OpenDisk WHERE RoomDetailSN IN ('010', "
                       "'011')"),
                 1);
        // Each got its bound admission line.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_BuyDish WHERE RoomDetailSN IN ('010', '011') AND "
                       "DishSN = 'MP001'"),
                 2);
        QCOMPARE(app->prompt.texts(), QStringList());

        // A new pending tag is removed after the question.
        type(w.EdtOpenHandCode, "012");
        // The question is asked while the key press is being handled, so the answer has to be
        // queued first.
        app->prompt.answer(true);
        QTest::keyClick(w.EdtOpenHandCode, Qt::Key_Minus);
        QCOMPARE(app->prompt.last(), QString("确认取消吗?"));
        QCOMPARE(count("SELECT COUNT(*) FROM CY_OpenDisk WHERE RoomDetailSN = '012'"), 0);

        // 010 and 011 are confirmed and 012 is removed, so no pending tag is left and F6 is
        // refused.
        QTest::keyClick(&w, Qt::Key_F6);
        QCOMPARE(app->prompt.last(), QString("表格数据为空,请先开牌!"));
    }

    // The change-tag dialog asks, changes and answers "y"; a refusal keeps it open.
    void changeTagDialog()
    {
        // Whatever the demo puts on tag 001 moves to the new tag.
        const int lines = count("SELECT COUNT(*) FROM CY_BuyDish b JOIN CY_OpenDisk o"
                                " ON o.KTSN = b.KTSN AND o.RoomDetailSN = '001'"
                                " AND o.isCheckOut = 'n' WHERE b.RoomDetailSN = '001'");
        // With no lines to move, the comparison at the end would hold as 0 = 0 and prove nothing.
        QVERIFY(lines > 0);
        TFrmSN_ChangeHand w(app->ctx());
        w.show();
        // The blanks are deliberate: the change further down succeeds with this same text, so the
        // field value is accepted with padding.
        w.EdtOldHand->setText(" 001 ");
        w.EdtHand->setText("002");
        // 002 is itself an open tag, so it cannot be the new one. Result stays empty, and the same
        // window is used for the second try.
        QTest::keyClick(&w, Qt::Key_F12);
        QCOMPARE(app->prompt.last(), QString("现锁牌处于开牌状态!"));
        QCOMPARE(w.Result, QString());
        w.EdtHand->setText("050");
        app->prompt.answer(true);
        QTest::keyClick(&w, Qt::Key_F12);
        QCOMPARE(app->prompt.last(), QString("确认要换锁牌吗?"));
        QCOMPARE(w.Result, QString("y"));
        // This count has no filter on the visit, so it equals the moved lines only as long as the
        // demo venue has no lines of its own on tag 050.
        QCOMPARE(count("SELECT COUNT(*) FROM CY_BuyDish WHERE RoomDetailSN = '050'"), lines);
    }

    // A tag that is not open is refused and the window stays ready for the next one. Typing one
    // open tag lists its whole party, found by the tag's KTSN. The expected count takes that KTSN
    // from the row not yet checked out, so an earlier, finished visit on the same tag cannot
    // supply another one.
    void modifyDialog()
    {
        TFrmOv_ModOpenHand w(*desk);
        w.show();
        type(w.EdtHandCode, "005");
        QCOMPARE(app->prompt.last(), QString("该锁牌没开牌!"));
        type(w.EdtHandCode, "002");
        // Every open tag of the party of tag 002 is listed.
        QCOMPARE(w.qryOpenHand.rowCount(),
                 count("SELECT COUNT(*) FROM CY_OpenDisk WHERE isCheckOut = 'n' AND isCancel = 'n'"
                       " AND Status IN ('3', '8') AND KTSN = (SELECT KTSN FROM CY_OpenDisk"
                       " WHERE RoomDetailSN = '002' AND isCheckOut = 'n')"));
        QCOMPARE(w.LabHand->text(), QString("002"));
        QVERIFY(test::saveScreenshot(&w, "checkin-modify-party"));
    }

    // The check-in's room chooser saves the bound line with the bed it takes. With the line
    // cancelled at another desk while the chooser was open, the choice is refused in the
    // desk's words, the chooser closes with nothing taken and the line keeps no room.
    void checkInRoomChooser_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("line still open") << "";
        QTest::newRow("line cancelled at another desk") << "cancel";
        QTest::newRow("bill settled at another desk") << "settle";
    }
    void checkInRoomChooser()
    {
        QFETCH(QString, meanwhile);
        // An item that needs a room is bound to tag 030, so confirming that tag creates its line
        // and opens the room chooser. Room R09 is new and starts with no bed in use, which lets
        // the bed count below be an exact 0 or 1.
        test::ItemSpec item;
        item.sn = "RM9";
        item.needRoom = "y";
        test::addItem(db(), item);
        test::addRoom(db(), "R09", 2, 0);
        db().exec("UPDATE SN_handBrand SET isBindItem = 'y', BindItemID = 'RM9'"
                  " WHERE handBrandSN = '030'");
        // A second station with its own context over the same venue, so its changes reach the
        // chooser only through the database.
        test::StationContext other(*app, "DESK2");
        other.loginAs(app->ctx().operatorKey());
        // The handler below has to return a dialog code, while QCOMPARE by default leaves with a
        // plain return on failure. The outcomes are therefore carried out in these variables and
        // compared after the check-in.
        QString result, otherSaid;
        // Runs when the check-in opens the chooser, inside the "+" key press further down, and
        // plays the user's part. It captures local variables by reference, so it must not run
        // after this function has ended.
        app->dialogs.on("TFrmSN_ChoiceRoomHlp", [&](QDialog& d) {
            auto& dlg = static_cast<TFrmSN_ChoiceRoomHlp&>(d);
            dlg.show();
            if (meanwhile == u"cancel") {
                LineEditsLogic edits(other.ctx());
                // Cancelling a line asks for an approval; the hook supplies the reason and the
                // approver without opening a window.
                edits.hooks.approve = [](const QString&) {
                    KeyAuditResult r;
                    r.answer = "客人不要";
                    r.approverName = "店长";
                    return r;
                };
                // Item RM9 was created by this test, so its number alone finds the line that the
                // check-in has just added.
                const QString line =
                    db().scalar("SELECT BuyItemLsh FROM CY_BuyDish WHERE DishSN = 'RM9'")
                        .toString();
                otherSaid = edits.CancelLine(line).changed ? "cancelled" : "kept";
            } else if (meanwhile == u"settle") {
                otherSaid = test::deskTakesOver(other.ctx(), "030", true);
            }
            // Whatever was said before this point is dropped, so the list compared at the end
            // starts with the room choice.
            app->prompt.clear();
            type(dlg.EdtRoomID, "R09");
            // Only a refusal leaves a message, and last() must not be called on an empty list.
            if (!app->prompt.entries.isEmpty())
                test::saveScreenshotWithMessage(&dlg, app->prompt.last(),
                                                app->prompt.entries.last().icon,
                                                "checkin-room-chooser-" + meanwhile);
            result = dlg.Result;
            return dlg.result();
        });
        TFrmOv_OpenHand w(*desk);
        w.show();
        type(w.EdtOpenHandCode, "030");
        QTest::keyClick(w.EdtOpenHandCode, Qt::Key_Plus);
        QCOMPARE(app->dialogs.shown.count("TFrmSN_ChoiceRoomHlp"), 1);
        QCOMPARE(otherSaid, meanwhile == u"cancel"   ? QString("cancelled")
                            : meanwhile == u"settle" ? QString("settled")
                                                     : QString());
        // Cancelled and settled lines are expected to end the same way: one message, Result 'n',
        // no bed taken and no room on the line.
        const bool movedOn = !meanwhile.isEmpty();
        QCOMPARE(result, movedOn ? QString("n") : QString("y"));
        QCOMPARE(app->prompt.texts(),
                 movedOn ? QStringList{"该单据已被其他站点审核,请刷新!"} : QStringList());
        QCOMPARE(count("SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = 'R09'"),
                 movedOn ? 0 : 1);
        QCOMPARE(count("SELECT COUNT(*) FROM CY_BuyDish WHERE DishSN = 'RM9' AND RoomID = 'R09'"),
                 movedOn ? 0 : 1);
        // The check-in goes on with the next guest.
        QVERIFY(w.isVisible() && w.EdtOpenHandCode->isEnabled());
        QCOMPARE(w.EdtOpenHandCode->text(), QString());
    }

    // "PgDn 稍后选" gives 'y' and takes nothing; "Esc 放 弃" gives 'n'.
    void roomChooserKeys()
    {
        Dataset line(&db());
        // One row of constants has the columns the chooser is given, with no bill behind it. All
        // three windows below share this row, so the one that writes a room into it comes last.
        line.open("SELECT 'n' AS isNeedWaiter, '' AS RoomID, '' AS NowShift, 'n' AS isTime");
        const int bedsInUse = count("SELECT SUM(UseBedNumber) FROM SN_RoomDetail");
        TFrmSN_ChoiceRoomHlp w(app->ctx(), line);
        w.show();
        QVERIFY(w.qryRoom.rowCount() > 0);
        QVERIFY(test::saveScreenshot(&w, "room-chooser"));
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.Result, QString("y"));
        // 'y' is also the answer when a room is taken, so the unchanged bed total is what shows
        // that nothing was.
        QCOMPARE(count("SELECT SUM(UseBedNumber) FROM SN_RoomDetail"), bedsInUse);
        TFrmSN_ChoiceRoomHlp w2(app->ctx(), line);
        w2.show();
        QTest::keyClick(&w2, Qt::Key_Escape);
        QCOMPARE(w2.Result, QString("n"));
        TFrmSN_ChoiceRoomHlp w3(app->ctx(), line);
        w3.show();
        // An unknown room is refused and the window stays open, so 105 can be typed into the same
        // field. The choice is then written back to the row that was passed in.
        type(w3.EdtRoomID, "999");
        QCOMPARE(app->prompt.last(), QString("此房间不存在!"));
        type(w3.EdtRoomID, "105");
        QCOMPARE(w3.Result, QString("y"));
        QCOMPARE(line.text("RoomID"), QString("105"));
    }

    // The query in mode BHSQ shows only its page; "查找" then "取消" still hands the search back.
    void billQueryDialog()
    {
        TFrmCK_QryFrm w(app->ctx());
        // Set before show(), since the pages checked below depend on it.
        w.Mode = "BHSQ";
        w.show();
        QCOMPARE(w.pgc->count(), 1);
        QCOMPARE(w.pgc->tabText(0), QString("吧台补货"));
        QVERIFY(w.result().isEmpty());
        QTest::mouseClick(w.findChild<QPushButton*>("BtnFind"), Qt::LeftButton);
        QTest::mouseClick(w.BtnExit, Qt::LeftButton);
        // The search was stored by the find button, and leaving through BtnExit does not clear it.
        QVERIFY(!w.result().isEmpty());
        QVERIFY(w.result().sql.contains("BillType = :mode"));
        // A mode the dialog does not know leaves it without pages.
        TFrmCK_QryFrm none(app->ctx());
        none.Mode = "XX";
        none.show();
        QCOMPARE(none.pgc->count(), 0);
    }

    // Each window lives in its own block, so it is gone before the next one opens. Besides saving
    // the picture, the test checks that the window fits the desk screen.
    void screenshots()
    {
        {
            TFrmOv_OpenHand w(*desk);
            w.show();
            type(w.EdtOpenHandCode, "030");
            w.EdtLinkman->setText("赵先生");
            QVERIFY(test::saveScreenshot(&w, "checkin-page"));
            QVERIFY(test::fitsDeskScreen(&w));
        }
        {
            TFrmSN_ChangeHand w(app->ctx());
            w.show();
            w.EdtOldHand->setText("001");
            QVERIFY(test::saveScreenshot(&w, "checkin-change-tag"));
            QVERIFY(test::fitsDeskScreen(&w));
        }
        // Set before the bar windows open, with one positive and one negative quantity, so both
        // kinds can show up in the pictures.
        test::setStock(db(), "YL003", "BAR1", "24");
        test::setStock(db(), "YL002", "BAR1", "-2");
        {
            TFrmCK_WaterGoodsRq list(app->ctx());
            list.show();
            // The request has to be saved before openList(), so that the list has a bill to show
            // and the detail window a bill to open.
            list.logic().newRequest();
            list.logic().addGoods("YL001");
            list.logic().addGoods("YL003");
            list.logic().save();
            list.logic().openList();
            QVERIFY(test::saveScreenshot(&list, "bar-request-list"));
            QVERIFY(test::fitsDeskScreen(&list));
            // Works on the logic and the two queries owned by the list window, so list must
            // outlive it. Being declared later, it is destroyed first.
            TFrmCK_WaterGoodsRqDetail bill(app->ctx(), list.logic(), list.qryList, list.qryLines);
            bill.show();
            QVERIFY(test::saveScreenshot(&bill, "bar-request-bill"));
            QVERIFY(test::fitsDeskScreen(&bill));
        }
        const QString stockTakes = "SELECT COUNT(*) FROM CK_GoodsChange WHERE BillType = 'PD'";
        // Taken before the window exists and compared after it is destroyed, so a bill written on
        // opening or on closing would both be noticed.
        const auto takesBefore = count(stockTakes);
        {
            TFrmCK_WaterPdDetail w(app->ctx());
            w.show();
            QCOMPARE(w.logic().lines().size(), 2);
            QVERIFY(test::saveScreenshot(&w, "bar-stocktake"));
            QVERIFY(test::fitsDeskScreen(&w));
        }
        QCOMPARE(count(stockTakes), takesBefore); // showing the stock-take writes no bill
        {
            TFrmCK_StockpileByWater w(app->ctx());
            w.show();
            QVERIFY(test::saveScreenshot(&w, "bar-stock"));
            QVERIFY(test::fitsDeskScreen(&w));
        }
        {
            TFrmPub_KuCunItemSaleFx w(app->ctx());
            w.show();
            QVERIFY(test::saveScreenshot(&w, "bar-item-sales"));
            QVERIFY(test::fitsDeskScreen(&w));
        }
        {
            TFrmCK_QryFrm w(app->ctx());
            w.Mode = "BHSQ";
            w.show();
            QVERIFY(test::saveScreenshot(&w, "bill-query"));
            QVERIFY(test::fitsDeskScreen(&w));
        }
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included here, after
// the class.
KORVANE_TEST_CLASS(TstCheckInWindows)
#include "tst_checkinwindows.moc"
