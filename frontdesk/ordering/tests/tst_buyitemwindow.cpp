/*
 * Drives the order window with key presses and clicks and checks both what it shows and what it
 * leaves in the branch database. For each test init() builds a fresh application over the demo
 * venue, a station row for DESK1 and a front desk, and looks up the party of tag 001. A test then
 * registers a handler under the dialog's name and calls openOrderWindow(); the handler works the
 * window while it is open and returns the dialog's result. Dialogs opened from within the window
 * need handlers registered beforehand too. Once the call is back, the test checks the locks and
 * lines that remain.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "Typing.h"
#include "frontdesk/ordering/BuyItem.h"
#include "frontdesk/ordering/ChoiceJsHlp.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "ui/EmployeePicker.h"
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
    // Holds the application's context and a pointer to registry, so cleanup() ends it before
    // either of them can go.
    std::unique_ptr<FrontDesk> desk;
    // One registry serves the whole class; init() registers the windows into it again for each
    // test.
    DeskRegistry registry;
    QString party;
    Db& db() { return app->branch(); }
    // Binds the party as k and nothing else, so the statement has to use :k and no other
    // parameter.
    QString field(const QString& sql) { return db().scalar(sql, {{"k", party}}).toString(); }
    // Counts the locked tags of the party. The demo party has three, so 3 means that the whole
    // bill is held and 0 that it is free again.
    int locked()
    {
        return field("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND isLock = 'y'").toInt();
    }
    static void type(QLineEdit* e, const QString& text) { test::typeAndEnter(e, text); }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        dbtool::loadDemoVenue(db(), app->ctx().headOffice(), {});
        // The settings are read again here because the demo venue was loaded after start();
        // otherwise the windows could work with what was read before.
        app->ctx().cyDm().qrySys_Config.refresh();
        app->ctx().setMachineName("DESK1");
        app->loginAs(app->addOperator("0101", "王前台", "pw", {4}));
        // Clears a DESK1 row that the demo may have brought, so the insert below leaves exactly
        // one for this station.
        db().exec("DELETE FROM CY_LocalConfig WHERE CurPosName = 'DESK1'");
        db().exec("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID) VALUES "
                  "('DESK1', 'SN', 'BAR1')");
        registerOrderingWindows(registry);
        desk = std::make_unique<FrontDesk>(app->ctx(), &registry);
        // The party key comes from the data, so the tests rely on tag 001 being open in the demo
        // but not on a particular key.
        party = db().scalar("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = '001' AND "
                            "Status = '3'")
                    .toString();
        // A failure in init() makes Qt Test skip the test function, so no test runs with an empty
        // party key.
        QVERIFY(!party.isEmpty());
    }
    void cleanup()
    {
        // The front desk refers to the application's context, so it is destroyed first.
        desk.reset();
        app.reset();
    }

    void orderOverDemoVenue()
    {
        QVERIFY(registry.contains("TFrmOv_BuyItem"));
        // Picks an item that is offered at the front desk, needs no technician and is not of type
        // TIM, so that entering its code adds a line without opening the technician choice, for
        // which this test has no handler.
        const QString code =
            db().scalar("SELECT A.DishSN FROM CY_DishDetail A JOIN CY_DishDetailOfMokuanID B ON "
                        "B.DishSN = A.DishSN AND B.MokuanID = 'SN' WHERE A.isInSN = 'y' AND "
                        "A.isStop = 'n' AND B.isNeedWaiter = 'n' AND A.DishTypeSN <> 'TIM' "
                        "ORDER BY A.DishSN LIMIT 1")
                .toString();
        QVERIFY(!code.isEmpty());
        // Shows afterwards that the handler was reached; if the window did not open, the checks
        // inside it would be missed without a failure.
        bool ran = false;
        app->dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            auto& w = static_cast<TFrmOv_BuyItem&>(d);
            w.show();
            ran = true;
            // The Qt Test macros return without a value on failure, which does not compile in a
            // handler that returns int. The inner lambda takes that return, and a failed check
            // still reaches the Esc below, which closes the window.
            [&] {
                // Opening by tag 001 locks the three tags of its party, not just the one named.
                QCOMPARE(locked(), 3);
                QCOMPARE(w.TagGrid->rowCount(), 3);
                QCOMPARE(w.LblTag->text(), QString("001"));
                // The party may already have lines in the demo, so the counts below are relative
                // to this one.
                const int before = w.LineGrid->rowCount();
                type(w.EdtCode, code);
                QCOMPARE(w.LineGrid->rowCount(), before + 1);
                // The focus moves on to the quantity after an item is taken. Some test platforms
                // do not activate windows, and there the focus cannot be relied on, so an inactive
                // window passes.
                QVERIFY(w.EdtNumber->hasFocus() || !w.isActiveWindow());
                // The text ends in the wildcard of SQL LIKE and still has to be answered as
                // unknown.
                type(w.EdtCode, "不存在的项目%");
                QCOMPARE(app->prompt.last(), QString("项目不存在,请重输!"));
                // A group button then its first item adds one more line.
                w.T[0]->click();
                // The group click has to have filled the item buttons before the first one is
                // pressed, or the click below would test nothing.
                QVERIFY(!w.D[0]->text().isEmpty());
                w.D[0]->click();
                QCOMPARE(w.LineGrid->rowCount(), before + 2);
                QVERIFY(w.LblTotal->text().contains("合计"));
                // Several matches show the choice panel; Esc closes only the panel.
                type(w.EdtCode, code.left(1));
                // Whether the panel opens depends on how many demo codes begin with that
                // character, so this part runs just when there was a choice to show.
                if (w.PnlChoice->isVisible()) {
                    QVERIFY(test::saveScreenshot(&w, "order-window-choice"));
                    // Esc goes to the grid of the panel and has to stop there; if it went on to
                    // the window, the order would be closed along with the panel.
                    QTest::keyClick(w.ChoiceGrid, Qt::Key_Escape);
                    QVERIFY(!w.PnlChoice->isVisible());
                    QVERIFY(w.isVisible());
                }
                QVERIFY(test::saveScreenshot(&w, "order-window"));
            }();
            // With no panel open, Esc closes the window itself.
            QTest::keyClick(&w, Qt::Key_Escape);
            return int(QDialog::Rejected);
        });
        openOrderWindow(*desk, "001", party);
        QVERIFY(ran);
        // Closing the window has to give back the hold on each tag of the party.
        QCOMPARE(locked(), 0);
    }

    // A service that needs a technician opens the technician choice: the cashier names the
    // one asked for, or none and the line waits; Esc drops the line.
    void serviceAsksForItsTechnician_data()
    {
        QTest::addColumn<QString>("answer"); // technician number, "" for none, "esc"
        // The number of lines the entry adds, compared with the count taken before, since the
        // party may already have lines of this service.
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("technician");
        QTest::newRow("the one asked for") << "3001" << 1 << "3001";
        QTest::newRow("none yet") << "" << 1 << "";
        QTest::newRow("Esc drops the line") << "esc" << 0 << "";
    }
    void serviceAsksForItsTechnician()
    {
        QFETCH(QString, answer);
        QFETCH(int, lines);
        QFETCH(QString, technician);
        const QString service = "ZL001";
        const QString count = "SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND DishSN = :d";
        const Params p{{"k", party}, {"d", service}};
        const int before = db().scalar(count, p).toInt();
        // Counts the openings of the technician choice, so that a second question for the same
        // line would be noticed.
        int asked = 0;
        app->dialogs.on("TFrmSN_ChoiceJsHlp", [&](QDialog& d) {
            auto& dlg = static_cast<TFrmSN_ChoiceJsHlp&>(d);
            dlg.show();
            ++asked;
            if (answer == "esc") {
                QTest::keyClick(&dlg, Qt::Key_Escape);
            } else if (answer.isEmpty()) {
                // An empty answer stands for choosing later: the line is kept and no technician is
                // written to it.
                QTest::keyClick(&dlg, Qt::Key_Asterisk); // "* 稍后选"
            } else {
                dlg.EdtWaiterID->setText(answer);
                QTest::keyClick(dlg.EdtWaiterID, Qt::Key_Return);
            }
            // The key press has already ended the dialog, so its own result is handed on; a fixed
            // value would hide the difference between choosing and Esc.
            return dlg.result();
        });
        app->dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            auto& w = static_cast<TFrmOv_BuyItem&>(d);
            w.show();
            // The technician choice opens and closes within this call, so the line is settled by
            // the time Esc closes the order window.
            type(w.EdtCode, service);
            QTest::keyClick(&w, Qt::Key_Escape);
            return int(QDialog::Rejected);
        });
        openOrderWindow(*desk, "001", party);
        QCOMPARE(asked, 1);
        QCOMPARE(db().scalar(count, p).toInt(), before + lines);
        if (lines > 0) {
            // Takes the line with the highest key, which is expected to be the one just added, in
            // case the demo has older ones. COALESCE turns a missing technician into empty text,
            // so the "none yet" row can be compared like the others.
            QSqlQuery q = db().query("SELECT Status, COALESCE(WaiterCode, '') FROM CY_BuyDish "
                                     "WHERE KTSN = :k AND DishSN = :d ORDER BY BuyItemLsh DESC",
                                     p);
            QVERIFY(q.next());
            // The status is the same with and without a technician; the two cases differ just in
            // WaiterCode.
            QCOMPARE(q.value(0).toString(), QString("2"));
            QCOMPARE(q.value(1).toString(), technician);
        }
    }

    // A bound item that gives away part of a line: the rest becomes a line of its own,
    // and its salesman is picked before the write, with no transaction open.
    void bindSplitPicksSalesmanOutsideTransaction()
    {
        // Two different items that open no technician choice, so the salesman picker is the one
        // dialog expected from the entries below.
        const QStringList codes = [&] {
            QStringList out;
            QSqlQuery q = db().query(
                "SELECT A.DishSN FROM CY_DishDetail A JOIN CY_DishDetailOfMokuanID B ON "
                "B.DishSN = A.DishSN AND B.MokuanID = 'SN' WHERE A.isInSN = 'y' AND "
                "A.isStop = 'n' AND B.isNeedWaiter = 'n' AND A.DishTypeSN <> 'TIM' "
                "ORDER BY A.DishSN LIMIT 2");
            while (q.next())
                out << q.value(0).toString();
            return out;
        }();
        // The two elements are read by index next, so the test stops here if the demo offers
        // fewer.
        QCOMPARE(codes.size(), 2);
        const QString given = codes[0], bound = codes[1];
        // The given item asks for a salesman and binds nothing itself, which keeps the picker
        // calls countable.
        db().exec("UPDATE CY_DishDetailOfMokuanID SET isChoiceSaler = 'y', isSaleTc = 'n', "
                  "isBindItem = 'n' WHERE DishSN = :c",
                  {{"c", given}});
        db().exec("UPDATE CY_DishDetailOfMokuanID SET isBindItem = 'y' WHERE DishSN = :c",
                  {{"c", bound}});
        // Bindings from the demo are removed so that the single one inserted below decides the
        // outcome.
        db().exec("DELETE FROM CY_ItemBindDetail WHERE ItemCode = :c", {{"c", bound}});
        // One unit of the bound item gives away one unit of the given item.
        db().exec("INSERT INTO CY_ItemBindDetail (BindLsh, ItemCode, ItemTypeFlag, BindItemID, "
                  "BindItemTypeFlag, BindNumber, BindOpFlag, MokuanID) VALUES ('T1', :b, 'NOR', "
                  ":g, 'NOR', 1, 'Cancel', 'SN')",
                  {{"b", bound}, {"g", given}});
        // Holds an entry per opening of the picker, so its length checks how often the salesman
        // was asked for and its values whether a transaction was open at that moment. A
        // transaction left open during a dialog would last as long as the cashier takes to answer.
        QList<bool> askedInTransaction;
        app->dialogs.on("TFrmHR_EmployeChoice", [&](QDialog& d) {
            askedInTransaction << db().inTransaction();
            auto& picker = static_cast<TFrmHR_EmployeChoice&>(d);
            // Fills the picker's result fields directly in place of a choice from its list;
            // Accepted makes the window take them.
            picker.EmployeSN = "S01";
            picker.EmployeName = "推销甲";
            return int(QDialog::Accepted);
        });
        app->dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            auto& w = static_cast<TFrmOv_BuyItem&>(d);
            w.show();
            type(w.EdtCode, given);
            // Sets the quantity straight in the database, so the binding of one unit covers part
            // of the line and forces the split: 3 becomes 1 given away and 2 still to pay.
            db().exec("UPDATE CY_BuyDish SET Number = 3 WHERE DishSN = :g", {{"g", given}});
            type(w.EdtCode, bound);
            QTest::keyClick(&w, Qt::Key_Escape);
            return int(QDialog::Rejected);
        });
        openOrderWindow(*desk, "001", party);
        // The first entry is for the line as it was typed, the second for the part split off. Both
        // have to be asked outside a transaction.
        QCOMPARE(askedInTransaction, QList<bool>({false, false}));
        // "lines/quantity" of the given item, given away or not, with the picked salesman.
        auto lines = [&](const char* give) {
            // With no matching line the sum is NULL and so is the joined text, so a missing line
            // fails the comparison as well. The filter on the salesman checks that both parts
            // carry S01.
            return db()
                .scalar("SELECT COUNT(*) || '/' || CAST(SUM(Number) AS INTEGER) FROM CY_BuyDish "
                        "WHERE KTSN = :k AND DishSN = :g AND isGive = :y AND SalerCode = 'S01'",
                        {{"k", party}, {"g", given}, {"y", QString::fromLatin1(give)}})
                .toString();
        };
        QCOMPARE(lines("y"), QString("1/1"));
        // The rest of the split: one line with the remaining 2 of 3.
        QCOMPARE(lines("n"), QString("1/2"));
    }

    // Every item button shows its whole name: the lines it shows fit its face and make up
    // the name, on every group of the demo, the tea room and the bottled water among them.
    void itemButtonsShowWholeNames()
    {
        // Gathers the captions that were checked, so the test can show at the end that the loops
        // really met the long names.
        QStringList seen;
        // The demo's bar, whose drinks the order window then offers.
        db().exec("UPDATE CY_LocalConfig SET WarehouseID = '002' WHERE CurPosName = 'DESK1'");
        app->dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            auto& w = static_cast<TFrmOv_BuyItem&>(d);
            w.show();
            QCoreApplication::processEvents();
            // Taken once the window has been laid out and before a group is chosen, as the measure
            // for the comparison after the last group.
            const QSize size = w.size();
            [&] {
                for (QPushButton* group : std::as_const(w.T)) {
                    // A button without a tool tip has no group behind it in this venue and is
                    // passed over.
                    if (group->toolTip().isEmpty())
                        continue;
                    group->click();
                    QCoreApplication::processEvents();
                    for (QPushButton* b : std::as_const(w.D)) {
                        if (b->toolTip().isEmpty())
                            continue;
                        // The caption and the area it may use are known to CaptionButton, so a
                        // plain button here is a failure.
                        auto* item = qobject_cast<CaptionButton*>(b);
                        QVERIFY(item);
                        const QStringList lines = b->text().split(u'\n');
                        // Breaking a name into lines may drop or move blanks, so both sides are
                        // compared without them; a lost character still shows.
                        QCOMPARE(lines.join(QString()).remove(u' '), item->caption().remove(u' '));
                        const QFontMetrics metrics(b->font());
                        const QRect face = item->captionRect();
                        // Each line has to fit by width on its own, measured in the font the
                        // button really uses.
                        for (const QString& line : lines)
                            QVERIFY2(metrics.horizontalAdvance(line) <= face.width(),
                                     qPrintable(line + " on " + b->objectName()));
                        // The lines have to fit by height together: three lines with a spacing of
                        // 16 pixels need a face of at least 48.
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
        // One name from the tea room and one from the drinks; the drink is there because the
        // station was given warehouse 002 above. Without this check, empty groups would let the
        // test pass.
        QVERIFY2(seen.contains("雅致茶室") && seen.contains("矿泉水550ml"),
                 qPrintable(seen.join(" ")));
    }

    // Another station holds the bill: the window says so and takes nothing.
    void refusedWhileAnotherStationHolds()
    {
        // Takes the bill as a second station before the window opens, so the window meets a lock
        // that is not its own.
        PartyLock other(db(), app->clock, "DESK2");
        QCOMPARE(other.lock(party), PartyLockResult::Locked);
        // No keys are sent: the handler shows the window and returns whatever result it has by
        // then.
        app->dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            d.show();
            return d.result();
        });
        openOrderWindow(*desk, "001", party);
        QCOMPARE(app->prompt.last(), QString("锁牌正在下单或结帐,请稍侯!"));
        // Leaving the refused window must not free a lock it did not get, so the holder stays
        // DESK2 and the three tags stay locked.
        QCOMPARE(other.holder(party), QString("DESK2"));
        QCOMPARE(locked(), 3);
    }

    // Opened without a bill, the tag box takes one; a window that fails still frees it.
    void tagBoxAndFailure()
    {
        app->dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            auto& w = static_cast<TFrmOv_BuyItem&>(d);
            w.show();
            // The window was opened without a tag, so this entry is what takes the bill. Tag 002
            // leads to its whole party, which is then shown from its earliest tag.
            type(w.EdtHand, "002");
            [&] {
                QCOMPARE(locked(), 3);
                QCOMPARE(w.LblTag->text(), QString("001")); // the earliest opened tag
            }();
            // Leaves the handler in the middle of the window's work. The return below is not
            // reached; it gives the lambda the int result a handler needs.
            throw DbError("lost connection", "SELECT 1");
            return 0;
        });
        // The error has to come through to the caller and not be swallowed, and the lock has to be
        // freed on the way out.
        QVERIFY_THROWS_EXCEPTION(DbError, openOrderWindow(*desk, {}, {}));
        QCOMPARE(locked(), 0);
    }
};

KORVANE_TEST_CLASS(TstBuyItemWindow)
#include "tst_buyitemwindow.moc"
