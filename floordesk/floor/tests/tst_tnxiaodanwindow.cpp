/*
 * Drives the in-room order window by keys and clicks over the demo venue, then checks the branch
 * database, the recorded prompts and the recorded dialogs. Before each data row init builds a
 * fresh application and looks up the open bill of tag 001, which the tests call up by typing the
 * tag. Dialogs are answered by callbacks registered with app->dialogs.on, so a callback must be in
 * place before the key or click that opens its dialog. Some callbacks also read or change the
 * database while the dialog is open, which is how the order of writes and a second desk's
 * interference are checked.
 */
#include "Screenshots.h"
#include "StationContext.h"
#include "TestApp.h"
#include "TestMain.h"
#include "Typing.h"
#include "floordesk/floor/ChoiceClientPlace.h"
#include "floordesk/floor/TnXiaoDan.h"
#include "frontdesk/checkout/tests/DeskTakeover.h"
#include "frontdesk/ordering/ChoiceJsHlp.h"
#include "frontdesk/ordering/HandWrite.h"
#include <QComboBox>
#include "frontdesk/shell/RoomChoice.h"
#include "services/SerialNumbers.h"
#include "ticketdesk/takeaway/ChangeItemMemo.h"
#include "tools/korvane-db/VenueInit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace korvane;

// The in-room order window over the demo venue, with the dialogs it wires itself: the
// technician and room choices of a new service line, the kind pages and the place picker.
class TstTnXiaoDanWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    // KTSN of the open bill behind tag 001, read anew by init. The direct SQL of the tests binds
    // it as :k to reach the same bill the window has loaded.
    QString party;
    // The windows hold a plain pointer to this member, so it has to outlive them; init resets it
    // by assignment and its address stays the same.
    RecordingTicketPrinter printer;
    Db& db() { return app->branch(); }
    // Reads one value as text. A null result turns into an empty string, which is what the isEmpty
    // checks on the bill and the room rely on.
    QString field(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toString(); }

    // The caller owns the window and lets it go at the end of the test function, before cleanup
    // destroys the application whose context the window was built on.
    std::unique_ptr<TFrmOv_TnXiaoDan> open()
    {
        auto w = std::make_unique<TFrmOv_TnXiaoDan>(app->ctx());
        w->Printer = &printer;
        w->show();
        return w;
    }
    // The rotation and beds as they stand: technician 3001's rows and the used beds.
    QString venueState()
    {
        // Two figures joined by a slash, meant only for comparing before with after. The beds are
        // a sum over all rooms, so a bed that moved from one room to another would leave the text
        // unchanged.
        return field("SELECT MAX(SvrStatus) FROM SN_WaiterGroupOrder WHERE WaiterCode = '3001'") +
               u'/' + field("SELECT SUM(UseBedNumber) FROM SN_RoomDetail");
    }

private Q_SLOTS:
    void init()
    {
        // The order matters: the venue is loaded into the databases that start has set up, and the
        // system configuration is refreshed after the load, so that the context works with the
        // demo's rows and not with what it read at start.
        app = std::make_unique<test::TestApp>();
        app->start();
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        app->ctx().cyDm().qrySys_Config.refresh();
        app->ctx().setMachineName("FLOOR1");
        app->loginAs(app->addOperator("0101", "李楼面", "pw", {4, 701}));
        // Deleting first leaves exactly one row for FLOOR1, whatever the demo data brought along
        // for that name.
        db().exec("DELETE FROM CY_LocalConfig WHERE CurPosName = 'FLOOR1'");
        db().exec("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID) VALUES "
                  "('FLOOR1', 'SN', '002')");
        party = field("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = '001' AND Status = '3'");
        // Without an open bill each test would fail somewhere further on with a misleading
        // message; a failure here makes Qt Test skip the test function.
        QVERIFY(!party.isEmpty());
        printer = RecordingTicketPrinter();
        printer.defaultName = "默认";
    }
    void cleanup() { app.reset(); }

    // A tag called up, a page of items and two lines ordered; Esc frees the bill.
    void orderAndScreenshot()
    {
        auto w = open();
        // Typing the tag both loads the bill and locks it. The lock is checked in the database: no
        // row of the bill may still carry isLock 'n'.
        test::typeAndEnter(w->EdtHandCode, "001");
        QVERIFY2(w->logic().loaded(), qPrintable(app->prompt.texts().join('|')));
        QVERIFY(w->LabelOpenInfo->text().startsWith("001 入场时间:"));
        QCOMPARE(field("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND isLock = 'n'",
                       {{"k", party}}),
                 QString("0"));
        // The first kind with items that ask for no dialog.
        for (QPushButton* t : w->T) {
            // The hint property of a kind button is also the argument of SelectItemKind, and its
            // last three letters tell the sort of kind. Kinds with other endings are passed over,
            // as their items could open a dialog that has no callback here.
            const QString hint = t->property("hint").toString();
            if (hint.endsWith("WAT") || hint.endsWith("NOR")) {
                w->SelectItemKind(hint);
                // Two items are needed because D[0] and D[1] are both clicked below. A NOR kind is
                // selected on the way but never ends the loop; it is what remains on the page only
                // if no later kind replaces it.
                if (w->logic().order.items.size() > 1 && hint.endsWith("WAT"))
                    break;
            }
        }
        QVERIFY2(!w->D[0]->text().isEmpty(), qPrintable(app->prompt.texts().join('|')));
        QTest::mouseClick(w->D[0], Qt::LeftButton);
        QTest::mouseClick(w->D[1], Qt::LeftButton);
        QCOMPARE(w->BuyitemGrid->rowCount(), 2);
        QVERIFY(w->LabelItemInfo->text().startsWith("☆ 已收:"));
        QVERIFY(test::saveScreenshot(w.get(), "floordesk_tnxiaodan"));
        // Esc goes to the window itself, and the release is read from the database: no row of the
        // bill may be left with isLock 'y', or other desks would find it held.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QCOMPARE(field("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND isLock = 'y'",
                       {{"k", party}}),
                 QString("0"));
    }

    // What the tag has paid counts each deposit at its kind's rate, as the consumption
    // check counts it.
    void depositsInTheirCurrency_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("rate");
        // Expected text with two decimals, worked out as 100 times the rate: 100 x 7 gives 700.00,
        // and 100 x 0.9125 gives 91.25, which would come out differently if the rate were cut to
        // two decimals (0.91 gives 91.00).
        QTest::addColumn<QString>("received");
        QTest::newRow("cash") << "XianJin"
                              << "1"
                              << "100.00";
        QTest::newRow("dollars at 7") << "MeiYuan"
                                      << "7"
                                      << "700.00";
        QTest::newRow("a rate of four decimals") << "GangBi"
                                                 << "0.9125"
                                                 << "91.25";
    }
    void depositsInTheirCurrency()
    {
        QFETCH(QString, kind);
        QFETCH(QString, rate);
        QFETCH(QString, received);
        // Removes what the demo tag has already paid, so that the sum shown comes from the one
        // deposit inserted next.
        db().exec("DELETE FROM CY_CheckOutDetail WHERE KTSN = :k AND RoomDetailSN = '001'",
                  {{"k", party}});
        db().exec("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, RoomDetailSN, MokuanID, "
                  "CheckTypeID, RealMoney, ToRmbRate) VALUES ('YJ1', :k, '001', 'SN', :c, 100, :r)",
                  {{"k", party}, {"c", kind}, {"r", rate}});
        auto w = open();
        test::typeAndEnter(w->EdtHandCode, "001");
        // The text after the figure is part of the comparison, so the amount has to match to its
        // last digit and a longer number with the same beginning fails.
        QVERIFY2(w->LabelItemInfo->text().startsWith("☆ 已收:" + received + " - 消费:"),
                 qPrintable(w->LabelItemInfo->text()));
    }

    // "项目做法" opens the notes dialog on the current line; its note reaches the grid.
    void notesFromTheExtraButtons()
    {
        auto w = open();
        test::typeAndEnter(w->EdtHandCode, "001");
        for (QPushButton* t : w->T)
            if (t->property("hint").toString().endsWith("WAT")) {
                w->SelectItemKind(t->property("hint").toString());
                break;
            }
        QTest::mouseClick(w->D[0], Qt::LeftButton);
        QCOMPARE(w->logic().lines.size(), 1);
        // The callback plays the user and its return value is the dialog's answer. It shows the
        // dialog itself, since the buttons are to be clicked as on screen, and rejects when there
        // is no note button, because first() must not be called on an empty list.
        app->dialogs.on("TFrmPub_ChangeItemMemo", [&](QDialog& d) {
            auto& dlg = static_cast<TFrmPub_ChangeItemMemo&>(d);
            dlg.show();
            if (dlg.memoButtons.isEmpty())
                return int(QDialog::Rejected);
            QTest::mouseClick(dlg.memoButtons.first(), Qt::LeftButton);
            QTest::keyClick(&dlg, Qt::Key_F12);
            return dlg.result();
        });
        QTest::mouseClick(w->btnRptPopMenu, Qt::LeftButton);
        QTest::mouseClick(w->btnItemMemo, Qt::LeftButton);
        QCOMPARE(app->dialogs.shown.count("TFrmPub_ChangeItemMemo"), 1);
        // A chosen note is stored with a leading dot. Checking the dot alone keeps the test
        // independent of which note the demo data puts first.
        QVERIFY(lineText(w->logic().lines.first(), "DishMemo").startsWith("."));
    }

    // An item that asks for its preparation notes opens them before its line is written:
    // confirmed, the line, its notes and its charge line go in together; abandoned, nothing
    // of it stays, not even the notes chosen in the dialog.
    void notesOfANewLine_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("abandoned") << false;
    }
    void notesOfANewLine()
    {
        QFETCH(bool, confirmed);
        // Sets the flag that makes the dish ask for its notes as it is ordered; without it XC002
        // would be written with no dialog and the callback below would not run.
        db().exec("UPDATE CY_DishDetailOfMokuanID SET isMulDemo = 'y' WHERE DishSN = 'XC002' AND "
                  "MokuanID = 'SN'");
        // The demo's earlier sales of the dish are not this tag's line.
        db().exec("DELETE FROM CY_BuyDish WHERE DishSN = 'XC002'");
        // Starts as false and is set inside the callback, so the check fails as well when the
        // dialog never opens.
        bool lineWaits = false;
        QString shown;
        app->dialogs.on("TFrmPub_ChangeItemMemo", [&](QDialog& d) {
            auto& dlg = static_cast<TFrmPub_ChangeItemMemo&>(d);
            dlg.show();
            // Looked up while the dialog is still open: a count of 0 shows that the order line has
            // not been written yet.
            lineWaits = field("SELECT COUNT(*) FROM CY_BuyDish WHERE DishSN = 'XC002'") == "0";
            if (dlg.memoButtons.isEmpty())
                return int(QDialog::Rejected);
            QTest::mouseClick(dlg.memoButtons.first(), Qt::LeftButton); // 少辣, free
            // The second note is entered by hand and charged: 加蛋 at 8. With the free one before
            // it, ChosenGrid ends up with two rows, hence the expected text 蛋炒饭/2.
            dlg.btnPageHand->click();
            dlg.CmbIsMoney->setCurrentIndex(1);
            dlg.EdtPrice->setText("8");
            dlg.EdtMemo->setText("加蛋");
            dlg.btnAddHand->click();
            shown = dlg.LabelItemName->text() + u'/' + QString::number(dlg.ChosenGrid->rowCount());
            // QVERIFY contains a plain return and cannot stand in a lambda that returns an int, so
            // a failed screenshot is reported by spoiling the text that is compared after the
            // dialog.
            if (confirmed && !test::saveScreenshot(&dlg, "floordesk_notes_of_a_new_line"))
                shown += "/no screenshot";
            QTest::keyClick(&dlg, confirmed ? Qt::Key_F12 : Qt::Key_Escape);
            return dlg.result();
        });
        auto w = open();
        test::typeAndEnter(w->EdtHandCode, "001");
        QVERIFY(w->logic().loaded());
        // The tag already has consumption in the demo, so the total is remembered before the order
        // and only the increase is checked at the end.
        const Money before = w->logic().RefreshHandTotals().consumed;
        test::typeAndEnter(w->EdtItemCode, "XC002");
        QCOMPARE(app->dialogs.shown.count("TFrmPub_ChangeItemMemo"), 1);
        QVERIFY(lineWaits);
        QCOMPARE(shown, QString("蛋炒饭/2"));
        const QString notes = field("SELECT COUNT(*) FROM CY_DishMemoTmp");
        if (!confirmed) {
            QCOMPARE(w->logic().lines.size(), 0);
            QCOMPARE(notes, QString("0"));
            // ZF is the dish number of the charge line that goes with a paid note. An abandoned
            // dialog must leave neither the dish nor such a charge behind.
            QCOMPARE(field("SELECT COUNT(*) FROM CY_BuyDish WHERE DishSN IN ('XC002', 'ZF')"),
                     QString("0"));
            return;
        }
        // Two lines from one order: the dish itself and the charge for 加蛋. Both show up in the
        // call-up and in the grid.
        QCOMPARE(w->logic().lines.size(), 2);
        QCOMPARE(w->BuyitemGrid->rowCount(), 2);
        const QString line = field("SELECT BuyItemLsh FROM CY_BuyDish WHERE DishSN = 'XC002'");
        // The notes are gathered into one text, each with two blanks and a dot in front and a
        // semicolon between them, in the order in which they were chosen.
        QCOMPARE(field("SELECT DishMemo FROM CY_BuyDish WHERE BuyItemLsh = :k", {{"k", line}}),
                 QString("  .少辣;  .加蛋"));
        // Both notes must hang on the new line's number, and isAdded must be 'y' for the charged
        // note and 'n' for the free one; a wrong flag on either brings the count below 2.
        QCOMPARE(field("SELECT COUNT(*) FROM CY_DishMemoTmp WHERE BuyItemLsh = :k AND isAdded = "
                       "(CASE WHEN isMoney = 'y' THEN 'y' ELSE 'n' END)",
                       {{"k", line}}),
                 QString("2"));
        QCOMPARE(field("SELECT DishName FROM CY_BuyDish WHERE DishSN = 'ZF' AND ParentBuyItemSN = "
                       ":k AND Number = 1 AND Price = 8 AND isAddMemo = 'y'",
                       {{"k", line}}),
                 QString("加蛋"));
        // The increase of 30 is 22 for the dish plus 8 for the charged note. The blank after the
        // amount makes sure that the whole figure is matched.
        QVERIFY2(w->LabelItemInfo->text().contains(
                     "消费:" + (before + Money::fromInt(30)).toString() + " "),
                 qPrintable(w->LabelItemInfo->text()));
    }

    // The line keys of the window reach their edits on the current line: the dialog each
    // opens first, or its refusal; without a tag each asks for one. One table per key pair,
    // since each row opens the window over the demo venue.
    void technicianKeys_data()
    {
        // In these rows "y/" is a line that wants a technician and has none, "y/3001" one that has
        // its technician, and "n/" one that wants none. F2 assigns, so it works on "y/"; F8
        // changes an existing assignment, so it refuses that same line.
        lineKeyColumns();
        QTest::newRow("F2 technician") << int(Qt::Key_F2) << "y/"
                                       << "n" << 0 << ">TFrmSN_ChoiceJsHlp";
        QTest::newRow("F2 no technician wanted") << int(Qt::Key_F2) << "n/"
                                                 << "n" << 0 << "所选项目不需要技师!";
        QTest::newRow("F2 without the right") << int(Qt::Key_F2) << "y/"
                                              << "n" << 701 << "没有权限!请与系统管理员联系!";
        QTest::newRow("F2 without a tag") << int(Qt::Key_F2) << "-"
                                          << "n" << 0 << "请先输入锁牌号调单!";
        QTest::newRow("F8 shift kind") << int(Qt::Key_F8) << "y/3001"
                                       << "n" << 0 << ">TFrmSN_ChangeShiftType";
        QTest::newRow("F8 no technician wanted") << int(Qt::Key_F8) << "n/"
                                                 << "n" << 0 << "所选项目不需要技师,不能操作!";
        QTest::newRow("F8 no technician yet") << int(Qt::Key_F8) << "y/"
                                              << "n" << 0 << "所选项目还未指定技师,不能操作!";
        QTest::newRow("F8 without a tag") << int(Qt::Key_F8) << "-"
                                          << "n" << 0 << "请先输入锁牌号调单!";
    }
    void technicianKeys() { lineKeys(); }
    void swapKeys_data()
    {
        lineKeyColumns();
        // The same line and key give two outcomes by the operator's isZhongFang flag: 'y' goes
        // straight to the choice of technician, 'n' first brings up the card approval.
        QTest::newRow("F4 swap, own right") << int(Qt::Key_F4) << "y/3001"
                                            << "y" << 0 << ">TFrmSN_ChoiceWaiterItem";
        QTest::newRow("F4 swap, approval") << int(Qt::Key_F4) << "y/3001"
                                           << "n" << 0 << ">TFrmSys_CardAuditLogin";
        QTest::newRow("F4 no technician wanted") << int(Qt::Key_F4) << "n/"
                                                 << "y" << 0 << "所选项目不需技师,不能操作!";
    }
    void swapKeys() { lineKeys(); }
    // Key 0 is the price button.
    void tipAndPriceKeys_data()
    {
        lineKeyColumns();
        QTest::newRow("F5 tip") << int(Qt::Key_F5) << "y/3001"
                                << "n" << 0 << ">TFrmPub_NumberKeyboard";
        // The line carries a technician although it wants none, which shows that the refusal
        // depends on isNeedWaiter and is not merely the one for a missing technician.
        QTest::newRow("F5 no technician wanted") << int(Qt::Key_F5) << "n/3001"
                                                 << "n" << 0 << "所选项目不需要技师!";
        QTest::newRow("F5 no technician yet") << int(Qt::Key_F5) << "y/"
                                              << "n" << 0 << "所选项目未指技师,不能操作!";
        QTest::newRow("F5 without the right") << int(Qt::Key_F5) << "y/3001"
                                              << "n" << 519 << "没有权限,请与系统管理员联系!";
        // "n//y" splits into 'n', an empty technician and 'y' for IsMarketPrice. With 'n' in the
        // third place the price is fixed and the button refuses.
        QTest::newRow("price") << 0 << "n//y"
                               << "n" << 0 << ">TFrmPub_NumberKeyboard";
        QTest::newRow("price fixed") << 0 << "n//n"
                                     << "n" << 0 << "后台设置中该项目不能改单价!";
        QTest::newRow("price without the right") << 0 << "n//y"
                                                 << "n" << 270 << "没有权限,请与系统管理员联系!";
    }
    void tipAndPriceKeys() { lineKeys(); }
    void cancelAndQuantityKeys_data()
    {
        lineKeyColumns();
        // F6 and PgDn both lead to cancelling, and both must stop at the approval before anything
        // else opens.
        QTest::newRow("F6 cancel asks approval") << int(Qt::Key_F6) << "n/"
                                                 << "n" << 0 << ">TFrmSys_CardAuditLogin";
        QTest::newRow("PgDn cancel asks approval") << int(Qt::Key_PageDown) << "n/"
                                                   << "n" << 0 << ">TFrmSys_CardAuditLogin";
        QTest::newRow("F12 quantity") << int(Qt::Key_F12) << "n/"
                                      << "n" << 0 << ">TFrmPub_NumberKeyboard";
    }
    void cancelAndQuantityKeys() { lineKeys(); }

private:
    // This and lineKeys stand under plain private, not under the private slots, because Qt Test
    // would otherwise run them as tests of their own.
    static void lineKeyColumns()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>(
            "line"); // isNeedWaiter/WaiterCode[/IsMarketPrice], "-" for no tag
        QTest::addColumn<QString>("zhongFang");
        QTest::addColumn<int>("revoked");    // a right the operator lacks, 0 for none
        QTest::addColumn<QString>("expect"); // the message, or ">" and the dialog
    }
    void lineKeys()
    {
        // QFETCH reads the row of the test function now running, so this helper works only when
        // called from a test whose _data function has declared the columns of lineKeyColumns.
        QFETCH(int, key);
        QFETCH(QString, line);
        QFETCH(QString, zhongFang);
        QFETCH(int, revoked);
        QFETCH(QString, expect);
        db().exec("UPDATE Sys_Account SET isZhongFang = :z WHERE EmployeSN = '0101'",
                  {{"z", zhongFang}});
        auto w = open();
        // The operator holds the line rights, but for the one the row takes away.
        const QString op = app->ctx().operatorKey().trimmed();
        // Each right is deleted and then put back unless the row revokes it: revoked 701 leaves
        // 270 and 519, revoked 0 leaves all three. This happens after login and after the window
        // has opened, so the expected refusals depend on the right being looked up later than
        // that.
        for (int right : {270, 519, 701}) {
            db().exec("DELETE FROM Sys_popedom WHERE OpLsh = :o AND ModuleID = :m",
                      {{"o", op}, {"m", right}});
            if (right != revoked)
                db().exec(
                    "INSERT INTO Sys_popedom (PopedomSN, OpLsh, ModuleID) VALUES (:k, :o, :m)",
                    {{"k", QString("KEYTEST%1").arg(right)}, {"o", op}, {"m", right}});
        }
        if (line != "-") {
            test::typeAndEnter(w->EdtHandCode, "001");
            QVERIFY(w->logic().loaded());
            // split keeps empty parts, so "y/" gives 'y' and an empty technician, and l[1] exists
            // as long as the text has one slash. A missing third part counts as 'y', a price that
            // may be changed.
            const QStringList l = line.split('/');
            // The line is written straight to the table under the window's own stamp, so that the
            // reload takes it up as part of this call-up. It must then be the current line,
            // because the keys act on that one.
            db().exec(
                "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, MokuanID, "
                "DishSN, DishName, DishTypeFlag, Number, Price, isNeedWaiter, WaiterCode, "
                "Status, isCancel, isItemOfSet, isCheckOut, IsMarketPrice) VALUES ('KEYLINE', :k, "
                ":y, "
                "'001', 'SN', 'ZL001', '中药足浴', 'NOR', 1, 98, :w, :c, '1', 'n', 'n', 'n', :p)",
                {{"k", party},
                 {"y", w->logic().stamp},
                 {"w", l[0]},
                 {"c", l[1]},
                 {"p", l.value(2, "y")}});
            w->logic().ReloadCallUpLines();
            QCOMPARE(w->logic().currentKey(), QString("KEYLINE"));
        }
        // Drops whatever calling up the tag has recorded, so that the comparisons below see only
        // what the key itself caused.
        app->prompt.clear();
        app->dialogs.shown.clear();
        if (key == 0)
            w->btnChangePrice->click();
        else
            QTest::keyClick(w->EdtItemCode, Qt::Key(key));
        // For a dialog only the first one opened is compared; value(0) gives an empty text when
        // none was, and the prompts then appear in the failure message. For a refusal the list
        // must hold exactly that message and no dialog may have opened.
        if (expect.startsWith('>')) {
            QVERIFY2(app->dialogs.shown.value(0) == expect.mid(1),
                     qPrintable(app->prompt.texts().join("; ")));
        } else {
            QCOMPARE(app->prompt.texts(), QStringList{expect});
            QCOMPARE(app->dialogs.shown, QStringList());
        }
    }

private Q_SLOTS:
    // The hand-written line needs its right; confirmed, it joins the call-up's lines.
    void handWritten_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("with the right") << true;
        QTest::newRow("without it") << false;
    }
    void handWritten()
    {
        QFETCH(bool, right);
        // The second operator brings right 6, which the one logged in by init lacks; the row
        // without the right simply keeps that first login.
        if (right)
            app->loginAs(app->addOperator("0102", "赵楼面", "pw", {4, 6}));
        app->dialogs.on("TFrmPub_HandWrite", [&](QDialog& d) {
            auto& dlg = static_cast<TFrmPub_HandWrite&>(d);
            dlg.show();
            dlg.EdtDishName->setText("加急果盘");
            dlg.EdtPrice->setText("30");
            dlg.CmbProducePart->setCurrentIndex(0);
            QTest::mouseClick(dlg.btnChangNum, Qt::LeftButton);
            return dlg.result();
        });
        auto w = open();
        test::typeAndEnter(w->EdtHandCode, "001");
        QVERIFY(w->logic().loaded());
        QTest::mouseClick(w->btnRptPopMenu, Qt::LeftButton);
        QTest::mouseClick(w->btnHandWrite, Qt::LeftButton);
        // Without the right the dialog must not even open, so no line can come of it and the
        // refusal is found among the prompts.
        QCOMPARE(app->dialogs.shown.count("TFrmPub_HandWrite"), right ? 1 : 0);
        QCOMPARE(w->logic().lines.size(), right ? 1 : 0);
        if (right)
            QCOMPARE(lineText(w->logic().lines.first(), "DishName"), QString("加急果盘"));
        else
            QVERIFY(app->prompt.texts().contains("没有权限,请与系统管理员联系!"));
    }

    // A service line asks for its technician, then its room: the line, the technician's
    // start and the bed are written together, or, when the room is refused, none of them.
    void serviceLineCommitsWithItsDialogs_data()
    {
        QTest::addColumn<bool>("roomGiven");
        QTest::newRow("room given") << true;
        QTest::newRow("room dialog cancelled") << false;
    }
    void serviceLineCommitsWithItsDialogs()
    {
        QFETCH(bool, roomGiven);
        const QString before = venueState();
        // Takes the lowest-numbered room that is free, unused and not stopped, so the same room is
        // picked on each run without its number being written into the test.
        const QString room = field("SELECT MIN(RoomDetailSN) FROM SN_RoomDetail WHERE MokuanID = "
                                   "'SN' AND UseBedNumber = 0 AND Status = '0' AND isStop = 'n'");
        app->dialogs.on("TFrmSN_ChoiceJsHlp", [&](QDialog& d) {
            auto& dlg = static_cast<TFrmSN_ChoiceJsHlp&>(d);
            dlg.show();
            dlg.EdtWaiterID->setText("3001");
            QTest::keyClick(dlg.EdtWaiterID, Qt::Key_Return);
            return dlg.result();
        });
        // Runs after the technician has been confirmed. Escape here is the case of interest: the
        // technician is already chosen, yet neither the line nor the technician's start may
        // remain.
        app->dialogs.on("TFrmSN_ChoiceRoomHlp", [&](QDialog& d) {
            auto& dlg = static_cast<TFrmSN_ChoiceRoomHlp&>(d);
            dlg.show();
            if (roomGiven) {
                dlg.EdtRoomID->setText(room);
                QTest::keyClick(dlg.EdtRoomID, Qt::Key_Return);
            } else {
                QTest::keyClick(&dlg, Qt::Key_Escape);
            }
            return dlg.result();
        });
        auto w = open();
        test::typeAndEnter(w->EdtHandCode, "001");
        QVERIFY(w->logic().loaded());
        test::typeAndEnter(w->EdtItemCode, "ZL001");
        QCOMPARE(app->dialogs.shown.count("TFrmSN_ChoiceJsHlp"), 1);
        QCOMPARE(app->dialogs.shown.count("TFrmSN_ChoiceRoomHlp"), 1);
        QCOMPARE(w->logic().lines.size(), roomGiven ? 1 : 0);
        if (roomGiven) {
            QCOMPARE(lineText(w->logic().lines.first(), "WaiterCode"), QString("3001"));
            QCOMPARE(lineText(w->logic().lines.first(), "RoomID"), room);
            QCOMPARE(lineText(w->logic().lines.first(), "Status"), QString("1"));
            // The written state has to differ from the earlier one in the rotation or in the beds;
            // in the refused case the whole text must be the same as before.
            QVERIFY(venueState() != before);
        } else {
            QCOMPARE(venueState(), before);
        }
    }

    // F3 and a room line ordered while another desk moves the bill or the line on: the
    // room dialog is open when the desk settles the bill, takes it over or cancels the
    // line; the room then chosen is refused in the desk's words and no bed is taken. A
    // new line given up at its notes after the room was chosen takes none either.
    void roomAfterMovedOn_data()
    {
        QTest::addColumn<QString>("how");       // "F3" or "order"
        QTest::addColumn<QString>("meanwhile"); // settle, hold, cancel, notes or empty
        QTest::addColumn<QString>("said");
        const QString refused = "该单据已被其他站点审核,请刷新!";
        // Three situations for each of the two ways to the room dialog give six rows. Cancelling
        // the line is added for F3 only, since a new order has no line yet that another desk could
        // cancel, and giving up the notes for the order only.
        for (const char* how : {"F3", "order"}) {
            const QString h = QString::fromLatin1(how);
            QTest::addRow("%s, nothing meanwhile", how) << h << "" << "";
            QTest::addRow("%s, bill settled at another desk", how) << h << "settle" << refused;
            QTest::addRow("%s, bill taken over at another desk", how) << h << "hold" << refused;
        }
        QTest::newRow("F3, line cancelled at another desk") << "F3" << "cancel" << refused;
        QTest::newRow("order, notes given up after the room") << "order" << "notes"
                                                              << "请重新输入!";
    }
    void roomAfterMovedOn()
    {
        QFETCH(QString, how);
        QFETCH(QString, meanwhile);
        QFETCH(QString, said);
        const QString room = field("SELECT MIN(RoomDetailSN) FROM SN_RoomDetail WHERE MokuanID = "
                                   "'SN' AND UseBedNumber = 0 AND Status = '0' AND isStop = 'n'");
        QVERIFY(!room.isEmpty());
        const auto beds = [&] {
            return field("SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = :r",
                         {{"r", room}});
        };
        // The dish is made to ask for a room in each row, and for notes only in the "notes" row,
        // where the notes dialog follows the room.
        db().exec("UPDATE CY_DishDetailOfMokuanID SET isNeedRoom = 'y', isMulDemo = :m WHERE "
                  "DishSN = 'XC002' AND MokuanID = 'SN'",
                  {{"m", meanwhile == "notes" ? "y" : "n"}});
        db().exec("DELETE FROM CY_BuyDish WHERE DishSN = 'XC002'");
        // A second station on the same databases, logged in with the same operator key, so that
        // the conflict comes from the station and not from a different person.
        test::StationContext desk(*app, "DESK2");
        desk.loginAs(app->ctx().operatorKey());
        // The demo's bill settled that day holds the day's first checkout number.
        nextSerial(db(), "SN", QDate(2024, 3, 10), 5);
        // This window loads the bill before the other desk acts and therefore goes on with a view
        // of it that is out of date by the time the room is chosen.
        auto w = open();
        test::typeAndEnter(w->EdtHandCode, "001");
        QVERIFY(w->logic().loaded());
        if (how == "F3") {
            // The line for F3 wants a room and has none yet. It carries the window's stamp, so
            // that the reload takes it up and makes it current.
            db().exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, MokuanID, "
                      "DishSN, DishName, DishTypeFlag, Number, Price, isNeedRoom, isNeedWaiter, "
                      "Status, isCancel, isItemOfSet, isCheckOut) VALUES ('ROOMLINE', :k, :y, "
                      "'001', 'SN', 'XC002', '蛋炒饭', 'NOR', 1, 22, 'y', 'n', '0', 'n', 'n', 'n')",
                      {{"k", party}, {"y", w->logic().stamp}});
            w->logic().ReloadCallUpLines();
            QCOMPARE(w->logic().currentKey(), QString("ROOMLINE"));
        }
        const QString before = beds();
        QString other;
        app->dialogs.on("TFrmSN_ChoiceRoomHlp", [&](QDialog& d) {
            auto& dlg = static_cast<TFrmSN_ChoiceRoomHlp&>(d);
            dlg.show();
            // The other desk acts inside the callback, after the room dialog has opened and before
            // the room is confirmed. Its outcome is kept in other, because a refusal would prove
            // nothing if that action had not gone through.
            if (meanwhile == "settle" || meanwhile == "hold") {
                other = test::deskTakesOver(desk.ctx(), "001", meanwhile == "settle");
            } else if (meanwhile == "cancel") {
                LineEditsLogic edits(desk.ctx());
                edits.hooks.approve = [](const QString&) {
                    KeyAuditResult r;
                    r.answer = "客人不要";
                    r.approverName = "店长";
                    return r;
                };
                other = edits.CancelLine("ROOMLINE").changed ? "cancelled" : "kept";
            }
            // Clears the prompts after the other desk's work, so that the later comparison sees
            // only what confirming the room brings up.
            app->prompt.clear();
            dlg.EdtRoomID->setText(room);
            QTest::keyClick(dlg.EdtRoomID, Qt::Key_Return);
            return dlg.result();
        });
        // Registered in each row but reached only in the "notes" row, the one in which the dish
        // has isMulDemo set.
        app->dialogs.on("TFrmPub_ChangeItemMemo", [&](QDialog& d) {
            d.show();
            QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        });
        if (how == "F3")
            QTest::keyClick(w->EdtItemCode, Qt::Key_F3);
        else
            test::typeAndEnter(w->EdtItemCode, "XC002");
        QCOMPARE(app->dialogs.shown.count("TFrmSN_ChoiceRoomHlp"), 1);
        QCOMPARE(other, meanwhile == "settle"   ? QString("settled")
                        : meanwhile == "hold"   ? QString("held")
                        : meanwhile == "cancel" ? QString("cancelled")
                                                : QString());
        QCOMPARE(app->prompt.texts(), said.isEmpty() ? QStringList() : QStringList{said});
        const bool taken = said.isEmpty();
        // An accepted room raises the used beds by exactly one, a refused one leaves the number as
        // it was; the room must likewise be on one line or on none.
        QCOMPARE(beds().toInt(), before.toInt() + (taken ? 1 : 0));
        QCOMPARE(field("SELECT COUNT(*) FROM CY_BuyDish WHERE DishSN = 'XC002' AND RoomID = :r",
                       {{"r", room}}),
                 QString(taken ? "1" : "0"));
    }

    // Scopes of the place picker and its screenshot.
    void placePicker_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("place");
        // The star stands for the text of the first place button, which depends on the demo data
        // and is known only once the dialog is open.
        QTest::newRow("place button") << "button" << "CurItem" << "*";
        QTest::newRow("all, typed") << "F8 typed" << "HandItem" << "A区12";
        QTest::newRow("empty entry") << "typed" << "CurItem" << "";
        QTest::newRow("abandoned after F8") << "F8 esc" << "n" << "";
    }
    void placePicker()
    {
        QFETCH(QString, action);
        TFrmSN_ChoiceClientPlace w(app->ctx());
        w.show();
        QVERIFY(!w.areaButtons.isEmpty());
        QVERIFY(!w.placeButtons.isEmpty());
        if (QTest::currentDataTag() == QByteArray("place button"))
            QVERIFY(test::saveScreenshot(&w, "floordesk_choiceclientplace"));
        // Kept before the click, as the expected place for the row with the star.
        const QString first = w.placeButtons.first()->text();
        // The action text is read in two parts: "F8" at its start first switches to the whole tag,
        // and "typed" at its end enters a place. "F8 esc" does the first and then leaves by
        // Escape.
        if (action.startsWith("F8"))
            QTest::mouseClick(w.btnHandItem, Qt::LeftButton);
        if (action == "button")
            QTest::mouseClick(w.placeButtons.first(), Qt::LeftButton);
        else if (action.endsWith("typed"))
            test::typeAndEnter(w.EdtClientPlace, action.startsWith("F8") ? "A区12" : "");
        else
            QTest::keyClick(&w, Qt::Key_Escape);
        // Escape must undo the earlier switch: after "F8 esc" the scope is "n" and not HandItem,
        // while an empty entry confirmed by Enter still counts as CurItem.
        QTEST(w.Scope, "scope");
        QFETCH(QString, place);
        QCOMPARE(w.Place, place == "*" ? first : place);
    }
};

KORVANE_TEST_CLASS(TstTnXiaoDanWindow)
#include "tst_tnxiaodanwindow.moc"
