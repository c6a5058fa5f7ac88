/*
 * Drives the hall counter and the kiosk through their real windows over a fixture database, while
 * prompts, opened dialogs and kitchen tickets are recorded for the tests to read back. A typical
 * test seeds the venue, signs in an operator with chosen rights, builds the program, loads a tag
 * and then acts on the window. The results are checked in the recorded texts, in the dialog names,
 * in the window's fields and in the tables. Machine settings have to be in the table before the
 * program is built, because building it opens the rows. The fixture is renewed around each data
 * row, and tests that loop over both counters renew it themselves.
 */
#include "Race.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "VenueInit.h"
#include "app/DataModules.h"
#include "app/MachineName.h"
#include "counterpos/app/Program.h"
#include "counterpos/app/Startup.h"
#include "counterpos/counters/CounterLocalConfig.h"
#include "counterpos/counters/QianTaiNet.h"
#include "devices/TicketPrinter.h"
#include "frontdesk/app/Startup.h"
#include "frontdesk/ordering/tests/OrderingFixture.h"
#include "ticketdesk/takeaway/ChangeItemMemo.h"
#include "ui/GoodsPickers.h"
#include "ui/NumKeypad.h"
#include "ui/SupervisorAuth.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace korvane;
using namespace korvane::test;

namespace {

// For literals with Chinese text, whose UTF-8 bytes QLatin1String would turn into one wrong
// character each.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

// The counter programs as they start: this computer's row, the windows the commands open,
// each command's tests in their order on both counters, and the window over a venue.
class TstCounterpos : public QObject {
    Q_OBJECT

    OrderingFixture f;
    // Belongs to the test object and not to the window, so its jobs can still be read after the
    // program has been destroyed.
    RecordingTicketPrinter printer;

    // Counts the 'SN' rows of all computers, so a test that expects exactly one empties the table
    // first.
    int machineRows()
    {
        return f.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_LocalConfig WHERE MokuanID = 'SN'"))
            .toInt();
    }
    // Reads the row the program has loaded, not the table. A value changed with UPDATE shows here
    // only after openCounterRows() has run again. The result is trimmed, so padding in a column
    // does not matter to the comparisons.
    QString machineValue(const char* column)
    {
        return f.app->ctx().cyDm().qrySys_LocalConfig.text(QLatin1String(column)).trimmed();
    }
    // Builds the program in the order of a real start: first the rows, then the window over them.
    // The recorder is handed over before the window is shown, so no ticket of these tests goes to
    // a real printer. The caller owns the result, and a reference to its window is good only as
    // long as that pointer holds it.
    std::unique_ptr<CounterProgram> program(const CounterVariant& v)
    {
        openCounterRows(f.app->ctx());
        auto p = std::make_unique<CounterProgram>(f.app->ctx(), v);
        p->mainWindow().setPrinter(printer);
        p->mainWindow().show();
        return p;
    }
    // Seeds what the tests order from: six teas of type XM, one stocked good and the route of
    // kitchen tickets. It inserts fixed keys, so it runs once per database; tests that loop over
    // both counters renew the fixture before the next call.
    void venue()
    {
        db().exec(QStringLiteral("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, ShowOrder, "
                                 "isStop) VALUES ('XM', :n, 1, 'n')"),
                  {{QStringLiteral("n"), U("茶饮")}});
        const char* teas[] = {"龙井茶", "碧螺春", "铁观音", "普洱茶", "大红袍", "菊花茶"};
        int i = 0;
        for (const char* t : teas) {
            // The counter goes up here, before the price below uses it. The first tea becomes T01
            // at 18 + 1 * 2 = 20, the second T02 at 22, and the sixth T06 at 30. The totals
            // checked in notes() and giftLimit() rest on these prices.
            const QString code = QStringLiteral("T%1").arg(++i, 2, 10, QLatin1Char('0'));
            // Each tea is marked for printing and made by KIT, the part that is routed to a
            // printer below. That is why every ordered tea yields a ticket in releasePaths().
            f.dish(code, U(t), QString::number(18 + i * 2),
                   QStringLiteral("isNeedWaiter=n isGive=y isCpPrint=y ProducePartID=KIT "
                                  "isMarketPrice=y isSaleTc=y"),
                   QStringLiteral("XM"));
        }
        f.goods(QStringLiteral("G01"), U("矿泉水"), QStringLiteral("8"));
        db().exec(QStringLiteral("INSERT INTO CK_WaterPrice (GoodsID, MokuanID, Price, isGive) "
                                 "VALUES ('G01', 'DT', 6, 'y')"));
        db().exec(QStringLiteral("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag, "
                                 "isStop, ShowOrder) VALUES ('0001000001', :n, 'YJL', 'n', 1)"),
                  {{QStringLiteral("n"), U("酒水")}});
        f.config(QStringLiteral("isPrintToCF"), QStringLiteral("y"));
        // Routes the part KIT on the computer DESK1 to K1, the one printer name init() gives the
        // recorder. There is no backup printer name.
        db().exec(QStringLiteral("INSERT INTO CY_ProducePartPrn (CurMachine, ProducePartID, "
                                 "PrnName, BkPrnName, PaperSize) VALUES ('DESK1', 'KIT', 'K1', "
                                 "'', '0')"));
    }
    Db& db() { return f.db(); }
    // Adds an operator with exactly these rights and signs in as that operator. The staff number
    // is fixed, so it is called once per database, and the tests do so before they build the
    // program.
    void rights(const QList<int>& r)
    {
        f.app->loginAs(f.app->addOperator(QStringLiteral("0109"), U("收银乙"), QStringLiteral("pw"), r));
    }
    // Calls the Enter handler directly, without a key event or a change of focus. Tests about
    // typing or focus send real keys instead.
    static void loadTag(CounterWindow& w, const QString& tag)
    {
        w.EdtHandCode->setText(tag);
        w.EdtHandCodeEnter();
    }
    // Finds the button by its object name, which must exist in the window of the variant under
    // test, as findChild() gives null otherwise. click() does nothing on a disabled button. D1
    // orders T01 and D2 orders T02.
    static void touch(CounterWindow& w, const char* button)
    {
        w.findChild<QPushButton*>(QLatin1String(button))->click();
    }
    void signOut(CounterWindow& w) { w.btnLoginClick(); }

private Q_SLOTS:
    // Qt Test runs this before every data row and not just once per test function, so no row sees
    // the orders or locks of the one before.
    void init()
    {
        f.setUp(false);
        // A fresh recorder drops the jobs of the previous row, which would otherwise add to the
        // counts in releasePaths().
        printer = RecordingTicketPrinter();
        printer.printers = {QStringLiteral("K1")};
    }
    void cleanup() { f.tearDown(); }

    // A new computer gets one row with the counters' defaults; a second start and a row the
    // front desk made first are used as they stand.
    void machineRowCreatedOnce()
    {
        // Takes away the row the fixture came with, so that the start has to create one for the
        // new name.
        db().exec(QStringLiteral("DELETE FROM CY_LocalConfig"));
        f.app->ctx().setMachineName(QStringLiteral("NEWPC"));
        openCounterRows(f.app->ctx());
        QCOMPARE(machineRows(), 1);
        QCOMPARE(machineValue("CurPosName"), QStringLiteral("NEWPC"));
        QCOMPARE(machineValue("BuyItemWinStyle"), QStringLiteral("qlhksd.rdiv"));
        QCOMPARE(machineValue("isEnterNumberInput"), QStringLiteral("y"));
        QCOMPARE(machineValue("KeyOperatorAuditMode"), QStringLiteral("0"));
        QCOMPARE(f.app->ctx().cyDm().qrySys_LocalConfig.integer(QStringLiteral("iVoiceRate")), -1);
        QCOMPARE(f.app->ctx().cyDm().qrySys_LocalConfig.integer(QStringLiteral("OpenHandSxPl")), 30);
        // 'n' differs from the default 'y' seen above, so a second start that wrote the defaults
        // again would be noticed.
        db().exec(QStringLiteral("UPDATE CY_LocalConfig SET isEnterNumberInput = 'n'"));
        openCounterRows(f.app->ctx());
        QCOMPARE(machineRows(), 1);
        QCOMPARE(machineValue("isEnterNumberInput"), QStringLiteral("n"));
    }
    void rowOfTheFrontDeskUsedUnchanged()
    {
        db().exec(QStringLiteral("DELETE FROM CY_LocalConfig"));
        openFrontdeskRows(f.app->ctx());
        // Sets two columns to values of the test's own. If the counter's start filled the row with
        // its defaults again, they would be lost.
        db().exec(QStringLiteral("UPDATE CY_LocalConfig SET ReportFormat = '58', QzfRoomSxPl = 12"));
        openCounterRows(f.app->ctx());
        QCOMPARE(machineRows(), 1);
        QCOMPARE(machineValue("ReportFormat"), QStringLiteral("58"));
        QCOMPARE(f.app->ctx().cyDm().qrySys_LocalConfig.integer(QStringLiteral("QzfRoomSxPl")), 12);
    }
    // The hall counter and the kiosk starting together on a new computer make one row.
    void bothProgramsStartTogether()
    {
        // Two contenders over ten rounds; each round gives a list with one result per contender.
        Race race(f.app->databases().branch(), 2);
        const QList<QStringList> results = race.run(10, [](Db& db, int, int round) {
            Dataset row(&db);
            // The round is part of the name, so every round races for a row that does not exist
            // yet. With two contenders and ten names, one row per name makes 10 at the end; a
            // double insert would push the count above that.
            LocalConfigLogic(row).openMachineRow(QStringLiteral("NEWPC%1").arg(round),
                                                 QStringLiteral("SN"), counterMachineDefaults());
            // Reading a default back shows that the contender who came second also ends up with a
            // usable row, not just with no error.
            return row.text(QStringLiteral("isEnterNumberInput"));
        });
        for (const QStringList& r : results)
            QCOMPARE(r, (QStringList{QStringLiteral("y"), QStringLiteral("y")}));
        QCOMPARE(f.field(QStringLiteral("SELECT COUNT(*) FROM CY_LocalConfig WHERE CurPosName "
                                        "LIKE 'NEWPC%'")),
                 QStringLiteral("10"));
    }

    // Every menu entry's window is registered; the kiosk has no printer entry and its own
    // settings window.
    void menuHasItsWindows_data()
    {
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<QString>("entries");
        QTest::newRow("hall") << false
                              << U("收银交班 异常解锁 商品库存 商品申请 商品盘点 本机参数 本机打印机 个性设置");
        QTest::newRow("kiosk") << true
                               << U("收银交班 本机参数 异常解锁 商品库存 商品申请 商品盘点 个性设置");
    }
    void menuHasItsWindows()
    {
        QFETCH(bool, kiosk);
        // Right 4 alone is enough for every menu entry to be enabled; the rights of the single
        // commands are tested when they run.
        rights({4});
        auto p = program(kiosk ? kioskCounter() : hallCounter());
        QStringList got;
        // A disabled entry gets a "-" after its text. The expected strings contain none, so the
        // test fails on a disabled entry as well as on a missing or misplaced one.
        for (QAction* a : p->mainWindow().RptPopMenu->actions())
            got << a->text() + (a->isEnabled() ? QString() : QStringLiteral("-"));
        QTEST(got.join(u' '), "entries");
        QCOMPARE(p->registry().contains(QStringLiteral("TFrmDT_LocalConfig")), !kiosk);
        QCOMPARE(p->registry().contains(QStringLiteral("TFrmXmb_LocalConfig")), kiosk);
        // The handwriting button and the seat field exist in the hall window only, so code shared
        // by both counters has to expect null for them on the kiosk.
        QCOMPARE(p->mainWindow().findChild<QPushButton*>(QStringLiteral("btnHandWrite")) != nullptr, !kiosk);
        QCOMPARE(p->mainWindow().findChild<QLineEdit*>(QStringLiteral("EdtDishCardSn")) != nullptr, !kiosk);
    }

    // Each command tests presence, then the tag, then its right, on both counters.
    void commandTests_data()
    {
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("state"); // away, notag, noright, ok
        QTest::addColumn<QString>("expect"); // the message, or ">" and the dialog opened
        // One line holds the expected result for both counters, and nullptr makes no row for that
        // counter. The messages are compared exactly, so "没有权限!" and "没有权限," count as different
        // texts. The commands' names can differ too: unlocking is btnUnLock in the hall's rows and
        // btnUnLockHand in the kiosk's.
        const struct {
            const char* command;
            const char* state;
            const char* hall;
            const char* kiosk;
        } rows[] = {
            // The hall counter's price change and settings ask for nobody signed in:
            // signed out, no tag is loaded, and the settings open.
            {"btnModPrice", "away", "请先输入锁牌号调单!", "请先登录!"},
            {"btnModPrice", "notag", "请先输入锁牌号调单!", "请先输入锁牌号调单!"},
            {"btnModPrice", "noright", "没有权限!请与系统管理员联系!", "没有权限,请与系统管理员联系!"},
            {"btnModPrice", "ok", ">TFrmPub_NumberKeyboard", ">TFrmPub_NumberKeyboard"},
            {"btnGiveItem", "away", "请先登录!", "请先登录!"},
            {"btnGiveItem", "notag", "请先输入锁牌号调单!", "请先输入锁牌号调单!"},
            {"btnChoiceSaler", "notag", "请先输入锁牌号调单!", "请先输入锁牌号调单!"},
            {"btnChoiceSaler", "ok", ">TFrmHR_EmployeChoice", ">TFrmHR_EmployeChoice"},
            {"btnAddYaJin", "away", "请先登录!", "请先登录!"},
            {"btnAddYaJin", "notag", ">TFrmOv_GetYaJin", ">TFrmOv_GetYaJin"},
            {"btnAddYaJin", "noright", "没有权限,请与系统管理员联系!", "没有权限,请与系统管理员联系!"},
            {"btnChaDan", "away", "请先登录!", "请先登录!"},
            {"btnChaDan", "notag", ">TFrmOv_XiaoFeiChaDan", ">TFrmOv_XiaoFeiChaDan"},
            {"btnItemMemo", "away", "请先登录!", nullptr},
            {"btnItemMemo", "notag", "请先输入锁牌号调单!", nullptr},
            {"btnItemMemo", "ok", ">TFrmPub_ChangeItemMemo", nullptr},
            {"btnHandWrite", "away", "请先登录!", nullptr},
            {"btnHandWrite", "notag", "请先输入锁牌号调单!", nullptr},
            {"btnHandWrite", "noright", "没有权限,请与系统管理员联系!", nullptr},
            {"btnHandWrite", "ok", ">TFrmPub_HandWrite", nullptr},
            {"btnLocalConfig", "away", ">TFrmDT_LocalConfig", "请先登录!"},
            {"btnLocalConfig", "noright", "没有权限!请与系统管理员联系!", "没有权限!请与系统管理员联系!"},
            {"btnLocalConfig", "ok", ">TFrmDT_LocalConfig", ">TFrmXmb_LocalConfig"},
            {"btnUnLock", "away", "请先登录!", nullptr},
            {"btnUnLockHand", "noright", nullptr, "没有权限,请与系统管理员联系!"},
            {"btnUnLock", "ok", ">TFrmSN_ExceptUnLockHand", nullptr},
            {"btnSPPD", "ok", ">TFrmCK_StockpileByWater", ">TFrmCK_StockpileByWater"},
            {"btnLocalPrint", "noright", "没有权限,请与系统管理员联系!", nullptr},
            {"btnPersonInfo", "away", ">TFrmSys_ModPersonInfo", ">TFrmSys_ModPersonInfo"},
        };
        for (const auto& r : rows)
            for (bool kiosk : {false, true}) {
                // For example, the line for btnItemMemo and "away" yields only "hall btnItemMemo
                // away", while the one for btnGiveItem yields a hall row and a kiosk row.
                const char* e = kiosk ? r.kiosk : r.hall;
                if (!e)
                    continue;
                // newRow() copies the name, so the temporary string behind qPrintable may go at
                // the end of the statement.
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3")
                                             .arg(kiosk ? "kiosk" : "hall", r.command, r.state)))
                    << kiosk << QString::fromLatin1(r.command) << QString::fromLatin1(r.state)
                    << QString::fromUtf8(e);
            }
    }
    void commandTests()
    {
        QFETCH(bool, kiosk);
        QFETCH(QString, command);
        QFETCH(QString, state);
        QFETCH(QString, expect);
        venue();
        const QList<int> all{4, 270, 6, 28, 14, 12, 676, 907, 116, 162};
        // "noright" keeps only right 4, which the other tests also sign in with. The remaining
        // states get the full list, so a refusal there cannot come from a missing right.
        rights(state == u"noright" ? QList<int>{4} : all);
        auto p = program(kiosk ? kioskCounter() : hallCounter());
        CounterWindow& w = p->mainWindow();
        // Except for "notag", every state starts with tag 001 loaded and one T01 line on it, so
        // commands that work on a line have one.
        if (state != u"notag") {
            loadTag(w, QStringLiteral("001"));
            touch(w, "D1");
        }
        // Signing out comes last because the tag and the order above need a cashier who is
        // present. It also puts the tag away.
        if (state == u"away")
            signOut(w);
        // Forgets what the preparation asked or opened, so the checks below see the command alone.
        f.app->prompt.clear();
        f.app->dialogs.shown.clear();
        w.runCommand(command);
        // value(0) gives an empty string when no dialog was opened, so the comparison fails
        // cleanly. Only the first dialog counts here, whereas a refusal must be the only message
        // and open nothing.
        if (expect.startsWith(u'>')) {
            QCOMPARE(f.app->prompt.texts(), QStringList());
            QCOMPARE(f.app->dialogs.shown.value(0), expect.mid(1));
        } else {
            QCOMPARE(f.app->prompt.texts(), QStringList{expect});
            QCOMPARE(f.app->dialogs.shown, QStringList());
        }
    }

    // A warehouse chosen counts for the run at once and is stored by 保存; a picker left
    // without a choice changes nothing.
    void localSettings()
    {
        venue();
        rights({4, 14});
        // The good is now in stock at BAR2 only, as the next statement removes it from BAR1. The
        // number of goods listed therefore tells which warehouse the window works with: 0 for
        // BAR1, 1 for BAR2.
        db().exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID) "
                                 "VALUES ('G01', 'BAR2')"));
        db().exec(QStringLiteral("DELETE FROM CK_GoodsStockByWarehouse WHERE WarehouseID = 'BAR1'"));
        auto p = program(hallCounter());
        CounterWindow& w = p->mainWindow();
        QCOMPARE(w.logic().LoadGoodsOfType(QStringLiteral("0001000001")).size(), 0);
        TFrmDT_LocalConfig settings(f.app->ctx());
        settings.show();
        // Captured by reference, so one handler serves both picks: the first returns an empty
        // warehouse, the second BAR2.
        QString chosen;
        f.app->dialogs.on(QStringLiteral("TFrmCK_WarehouseChoice"), [&chosen](QDialog& d) {
            auto& c = static_cast<TFrmCK_WarehouseChoice&>(d);
            c.WarehouseID = chosen;
            c.WarehouseName = chosen.isEmpty() ? QString() : U("二楼吧台");
            // The dialog is accepted in both cases. What leaves the settings unchanged the first
            // time is the empty WarehouseID, not a cancelled dialog.
            return int(QDialog::Accepted);
        });
        settings.btnWarehouseIDClick();
        QCOMPARE(settings.dbWarehouseID->text(), QString());
        chosen = QStringLiteral("BAR2");
        settings.btnWarehouseIDClick();
        QCOMPARE(settings.dbWarehouseID->text(), U("二楼吧台"));
        // The window already lists the stock of BAR2 while the table checked next still holds
        // BAR1. Until it is saved, the choice lives only in the loaded row.
        QCOMPARE(w.logic().LoadGoodsOfType(QStringLiteral("0001000001")).size(), 1);
        QCOMPARE(f.field(QStringLiteral("SELECT WarehouseID FROM CY_LocalConfig")), QStringLiteral("BAR1"));
        f.app->prompt.clear();
        // Saved twice on purpose: the second time nothing has changed, and that must succeed with
        // the same message.
        settings.BtnSaveClick();
        settings.BtnSaveClick();
        QCOMPARE(f.app->prompt.texts(), (QStringList{U("保存成功!"), U("保存成功!")}));
        QCOMPARE(f.field(QStringLiteral("SELECT WarehouseID FROM CY_LocalConfig")), QStringLiteral("BAR2"));
        QVERIFY(saveScreenshot(&settings, QStringLiteral("TFrmDT_LocalConfig")));
    }

    // Keys typed in any field reach the window's commands; F6 and F11 do nothing on the
    // kiosk, and the sign keys typed in the quantity field leave it at 1.
    void keys_data()
    {
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        // Holds the class of the dialog expected, an empty string when the key must do nothing, or
        // "away" when it must sign the cashier out.
        QTest::addColumn<QString>("opens");
        QTest::newRow("hall F9") << false << int(Qt::Key_F9) << "" << "TFrmOv_XiaoFeiChaDan";
        QTest::newRow("kiosk F8") << true << int(Qt::Key_F8) << "" << "TFrmOv_GetYaJin";
        QTest::newRow("hall F11") << false << int(Qt::Key_F11) << "" << "TFrmPub_HandWrite";
        QTest::newRow("kiosk F11") << true << int(Qt::Key_F11) << "" << "";
        QTest::newRow("kiosk F6") << true << int(Qt::Key_F6) << "" << "";
        QTest::newRow("hall F6 without a line") << false << int(Qt::Key_F6) << "" << "";
        QTest::newRow("hall F7") << false << int(Qt::Key_F7) << "" << "";
        // This key carries a text, unlike the function keys. A line edit would insert the "+" if
        // the window let the event through to it.
        QTest::newRow("hall +") << false << int(Qt::Key_Plus) << "+" << "away";
    }
    void keys()
    {
        QFETCH(bool, kiosk);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, opens);
        venue();
        rights({4, 6, 28});
        auto p = program(kiosk ? kioskCounter() : hallCounter());
        CounterWindow& w = p->mainWindow();
        loadTag(w, QStringLiteral("001"));
        // Starts at 3, so the 1 expected after "+" can only come from a reset and not from a field
        // left alone.
        w.EdtChangeNumber->setText(QStringLiteral("3"));
        f.app->dialogs.shown.clear();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        // Sent straight to the field, so the test does not depend on which widget has the focus.
        QCoreApplication::sendEvent(w.EdtChangeNumber, &press);
        if (opens == u"away") {
            QVERIFY(!w.isPresent());
            QCOMPARE(w.btnLogin->text(), U("+ 登录"));
            QVERIFY(!w.EdtHandCode->isEnabled());
            QCOMPARE(w.EdtChangeNumber->text(), QStringLiteral("1"));
            return;
        }
        // The whole list is compared, so a key that opens a second dialog fails as well.
        QCOMPARE(f.app->dialogs.shown, opens.isEmpty() ? QStringList() : QStringList{opens});
    }

    // The hall counter's notes: an item that asks for them opens the dialog as it is added,
    // F6 opens it on the current line; a charged note becomes a line of its own that the
    // balance counts and that takes no notes itself. The kiosk asks for none.
    void notes_data()
    {
        QTest::addColumn<bool>("kiosk");
        QTest::newRow("hall") << false;
        QTest::newRow("kiosk") << true;
    }
    void notes()
    {
        QFETCH(bool, kiosk);
        venue();
        rights({4});
        // This K1 is the id of a note type and has nothing to do with the printer K1 of the venue.
        db().exec(QStringLiteral("INSERT INTO CY_DishMemoType (DishMemoTypeID, DishMemoTypeName) "
                                 "VALUES ('K1', :n)"),
                  {{QStringLiteral("n"), U("口味")}});
        // A note that costs 5. It is the only one seeded, so the handler below can simply take the
        // first button.
        db().exec(QStringLiteral("INSERT INTO CY_DishMemo (DishMemoSN, DishMemo, DishMemoTypeID, "
                                 "isPublic, isMoney, Price) VALUES ('M1', :n, 'K1', 'y', 'y', 5)"),
                  {{QStringLiteral("n"), U("加冰")}});
        // Only T02 asks for its notes when ordered. T01 does not, and so it serves for the F6 case
        // further down.
        db().exec(QStringLiteral("UPDATE CY_DishDetailOfMokuanID SET isMulDemo = 'y' WHERE DishSN "
                                 "= 'T02'"));
        // Works the real dialog instead of just returning a result: it touches the first note and
        // confirms with F12, so the dialog's own code stores the note. Without any button it
        // rejects, since first() must not be called on an empty list.
        f.app->dialogs.on(QStringLiteral("TFrmPub_ChangeItemMemo"), [](QDialog& d) {
            auto& dlg = static_cast<TFrmPub_ChangeItemMemo&>(d);
            dlg.show();
            if (dlg.memoButtons.isEmpty())
                return int(QDialog::Rejected);
            QTest::mouseClick(dlg.memoButtons.first(), Qt::LeftButton);
            QTest::keyClick(&dlg, Qt::Key_F12);
            return dlg.result();
        });
        auto p = program(kiosk ? kioskCounter() : hallCounter());
        CounterWindow& w = p->mainWindow();
        loadTag(w, QStringLiteral("001"));
        touch(w, "D2"); // 碧螺春, 22, asks for its notes
        QCOMPARE(int(f.app->dialogs.shown.count(QStringLiteral("TFrmPub_ChangeItemMemo"))),
                 kiosk ? 0 : 1);
        if (kiosk) {
            QCOMPARE(w.BuyitemGrid->rowCount(), 1);
            QCOMPARE(f.field(QStringLiteral("SELECT COUNT(*) FROM CY_DishMemoTmp")), QStringLiteral("0"));
            return;
        }
        // Two lines from one touch: the tea at 22 and the charge for its note at 5, which gives
        // the 27.00 checked below.
        QCOMPARE(w.BuyitemGrid->rowCount(), 2);
        QCOMPARE(f.field(QStringLiteral("SELECT DishMemo FROM CY_BuyDish WHERE DishSN = 'T02'")),
                 U("  .加冰"));
        QVERIFY2(w.LabelItemInfo->text().contains(U("消费:27.00")), qPrintable(w.LabelItemInfo->text()));

        // F6 on the tea ordered next: the dialog comes again, on that line.
        touch(w, "D1");
        // The line added last becomes the current one, and F6 relies on that. Without it, the
        // notes would go to another line.
        QCOMPARE(w.currentLineKey(), w.logic().lastLineKey);
        const QString tea = w.currentLineKey();
        // sendEvent() does not take ownership, so this one event on the stack can be sent again
        // for the charge line.
        QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
        QCoreApplication::sendEvent(w.EdtItemCode, &f6);
        QCOMPARE(int(f.app->dialogs.shown.count(QStringLiteral("TFrmPub_ChangeItemMemo"))), 2);
        QCOMPARE(f.lineField(tea, QStringLiteral("DishMemo")), U("  .加冰"));
        // Each tea has brought a charge line of its own; they are not merged into one line with
        // the number 2.
        QCOMPARE(f.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE DishSN = 'ZF' AND "
                                        "Price = 5 AND Number = 1")),
                 QStringLiteral("2"));
        // Two teas and two charges. The balance below is 22 + 5 + 20 + 5 = 52.
        QCOMPARE(w.BuyitemGrid->rowCount(), 4);
        QVERIFY2(w.LabelItemInfo->text().contains(U("消费:52.00")), qPrintable(w.LabelItemInfo->text()));

        // A charge line takes no notes of its own.
        const QString charge = f.field(QStringLiteral("SELECT MIN(BuyItemLsh) FROM CY_BuyDish WHERE "
                                                      "DishSN = 'ZF'"));
        // The window selects by position, so the key found in the table is first turned into an
        // index among the loaded lines. Either charge line would do; MIN just settles on one.
        w.selectLine(w.logic().lineIndex(charge));
        f.app->prompt.clear();
        QCoreApplication::sendEvent(w.EdtItemCode, &f6);
        QCOMPARE(f.app->prompt.texts(), QStringList{U("所选项目是做法加收,不能选做法!")});
        // Still two, so the refusal came before a dialog was opened.
        QCOMPARE(int(f.app->dialogs.shown.count(QStringLiteral("TFrmPub_ChangeItemMemo"))), 2);
    }

    // Esc asks before the counter's program ends; "否" keeps the tag loaded and locked.
    void escapeAsksToEnd_data()
    {
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<bool>("yes");
        QTest::newRow("hall, no") << false << false;
        QTest::newRow("hall, yes") << false << true;
        QTest::newRow("kiosk, no") << true << false;
        QTest::newRow("kiosk, yes") << true << true;
    }
    void escapeAsksToEnd()
    {
        QFETCH(bool, kiosk);
        QFETCH(bool, yes);
        venue();
        rights({4});
        auto p = program(kiosk ? kioskCounter() : hallCounter());
        CounterWindow& w = p->mainWindow();
        loadTag(w, QStringLiteral("001"));
        f.app->prompt.clear();
        // The answer is laid ready before the key is sent, because the question is asked and
        // answered inside keyClick().
        f.app->prompt.answer(yes);
        QTest::keyClick(w.EdtItemCode, Qt::Key_Escape);
        QCOMPARE(f.app->prompt.texts(), QStringList{U("关闭系统确认?")});
        QCOMPARE(w.isVisible(), !yes);
        // MAX gives 'y' as soon as one row of the bill is locked, since 'y' sorts after 'n'. An
        // 'n' therefore means that no row of KP1 is still locked.
        QCOMPARE(f.field(QStringLiteral("SELECT MAX(isLock) FROM CY_OpenDisk WHERE KTSN = 'KP1'")),
                 yes ? QStringLiteral("n") : QStringLiteral("y"));
    }

    // Signing out prints the load and unlocks; closing unlocks and prints what is left.
    void releasePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("sign-out") << "sign-out";
        QTest::newRow("another tag") << "another tag";
        QTest::newRow("close") << "close";
    }
    void releasePaths()
    {
        QFETCH(QString, path);
        venue();
        rights({4});
        auto p = program(hallCounter());
        CounterWindow& w = p->mainWindow();
        loadTag(w, QStringLiteral("001"));
        touch(w, "D1");
        touch(w, "D2");
        QCOMPARE(w.BuyitemGrid->rowCount(), 2);
        if (path == u"sign-out")
            signOut(w);
        else if (path == u"another tag")
            loadTag(w, QStringLiteral("002")); // the same bill: it is free again to take
        else
            p.reset();
        // One job for each line ordered. A title is made of the tag and the item, so the first is
        // that of T01 on tag 001.
        QCOMPARE(printer.jobs.size(), 2);
        QCOMPARE(printer.jobs.first().title, U("001:龙井茶"));
        // On the "close" path the window is already destroyed and w must not be touched, so the
        // grid is read only while p still holds the program.
        if (p)
            QCOMPARE(w.BuyitemGrid->rowCount(), 0);
        // Tag 002 belongs to the same bill, so loading it locks KP1 again straight after the
        // release; the lock says nothing on that path.
        if (path != u"another tag")
            QCOMPARE(f.field(QStringLiteral("SELECT MAX(isLock) FROM CY_OpenDisk WHERE KTSN = 'KP1'")),
                     QStringLiteral("n"));
    }

    // Codes typed one after another, each with Enter, as a cashier does: every one is a
    // line. The computer's setting decides whether each code is followed by its quantity
    // (confirmed with Enter) or the next code comes at once.
    void threeCodesOneAfterAnother_data()
    {
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<QString>("enterNumber");
        QTest::newRow("hall counter, quantity after each code") << false << "y";
        QTest::newRow("hall counter, codes only") << false << "n";
        QTest::newRow("kiosk, quantity after each code") << true << "y";
        QTest::newRow("kiosk, codes only") << true << "n";
    }
    void threeCodesOneAfterAnother()
    {
        QFETCH(bool, kiosk);
        QFETCH(QString, enterNumber);
        venue();
        rights({4});
        // Has to come before program(), which loads the row. The window would otherwise work with
        // the value read earlier.
        f.db().exec("UPDATE CY_LocalConfig SET isEnterNumberInput = :v", {{"v", enterNumber}});
        auto p = program(kiosk ? kioskCounter() : hallCounter());
        CounterWindow& w = p->mainWindow();
        // Makes sure the start has kept the setting, so the two kinds of data row really test
        // different ways of typing.
        QCOMPARE(machineValue("isEnterNumberInput"), enterNumber);
        loadTag(w, QStringLiteral("001"));
        w.EdtItemCode->setFocus();
        for (const char* code : {"T01", "T02", "T03"}) {
            // Checked at the start of each turn, so it also proves that the previous code gave the
            // focus back. The window's own focusWidget() is used, which answers even when the
            // window is not the active one.
            QCOMPARE(w.focusWidget(), w.EdtItemCode);
            QTest::keyClicks(w.EdtItemCode, QLatin1String(code));
            QTest::keyClick(w.EdtItemCode, Qt::Key_Return);
            if (enterNumber == u"y") {
                QCOMPARE(w.focusWidget(), w.EdtChangeNumber);
                // Enter alone confirms the quantity the counter has already filled in.
                QTest::keyClick(w.EdtChangeNumber, Qt::Key_Return);
            }
        }
        QCOMPARE(f.app->prompt.texts(), QStringList());
        QCOMPARE(w.BuyitemGrid->rowCount(), 3);
        // The check in the loop does not cover the return of the focus after the last code, so it
        // is repeated here.
        QCOMPARE(w.focusWidget(), w.EdtItemCode);
        QCOMPARE(f.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = 'KP1' AND "
                                        "DishSN IN ('T01', 'T02', 'T03')")),
                 QStringLiteral("3"));
    }

    // The quantity after a code is typed over: "2" and Enter make the line two, not twelve.
    void quantityTypedAfterACode_data()
    {
        QTest::addColumn<bool>("kiosk");
        QTest::newRow("hall counter") << false;
        QTest::newRow("kiosk") << true;
    }
    void quantityTypedAfterACode()
    {
        QFETCH(bool, kiosk);
        venue();
        rights({4});
        // With 'n' the focus would stay in the code field and the quantity would never be asked
        // for.
        f.db().exec("UPDATE CY_LocalConfig SET isEnterNumberInput = 'y'");
        auto p = program(kiosk ? kioskCounter() : hallCounter());
        CounterWindow& w = p->mainWindow();
        loadTag(w, QStringLiteral("001"));
        w.EdtItemCode->setFocus();
        QTest::keyClicks(w.EdtItemCode, QStringLiteral("T01"));
        QTest::keyClick(w.EdtItemCode, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.EdtChangeNumber);
        // keyClicks() selects nothing by itself. That "2" replaces the 1 in the box, and is not
        // added to it, depends on the counter having selected the text.
        QTest::keyClicks(w.EdtChangeNumber, QStringLiteral("2"));
        QTest::keyClick(w.EdtChangeNumber, Qt::Key_Return);
        QCOMPARE(f.app->prompt.texts(), QStringList());
        // Compared as a number, so it does not matter whether the database gives "2" or "2.00".
        QCOMPARE(f.field(QStringLiteral("SELECT Number FROM CY_BuyDish WHERE KTSN = 'KP1' AND "
                                        "DishSN = 'T01'"))
                     .toDouble(),
                 2.0);
        QCOMPARE(w.focusWidget(), w.EdtItemCode);
    }

    // A kitchen ticket on a computer without any printer goes into PrintOut/ beside the
    // program as a PDF and its line counts as printed; when even that cannot be written the
    // cashier is told and the line stays to be printed.
    void kitchenTicketWithoutAPrinter_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("PDF in PrintOut") << true;
        QTest::newRow("nowhere to go") << false;
    }
    void kitchenTicketWithoutAPrinter()
    {
        QFETCH(bool, writable);
        // The system's printer is used here and not the recorder, so on a computer with printers
        // the test would put out real paper.
        if (!SystemTicketPrinter().installedPrinters().isEmpty())
            QSKIP("this computer has printers: the ticket would be printed");
        const QString out = QDir(f.app->programDir()).filePath(QStringLiteral("PrintOut"));
        if (!writable) {
            // The file is closed at the end of this block but stays on disk, and a folder of the
            // same name cannot be created while it is there.
            QFile blocker(out); // a file where the folder would be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        venue();
        rights({4});
        // Takes the steps of program() by hand, because that helper would install the recorder and
        // no PDF would ever be written.
        openCounterRows(f.app->ctx());
        CounterProgram p(f.app->ctx(), hallCounter());
        CounterWindow& w = p.mainWindow();
        w.show();
        loadTag(w, QStringLiteral("001"));
        touch(w, "D1");
        // Signing out is what sends the waiting tickets, so the file and the printed mark can be
        // looked at right after it.
        signOut(w);
        const QStringList pdfs = QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
        // A line not printed yet may have no value here at all; COALESCE makes that the same as
        // 'n'.
        const QString printed =
            f.field(QStringLiteral("SELECT COALESCE(isCpPrintEd, 'n') FROM CY_BuyDish WHERE KTSN = "
                                   "'KP1' AND DishSN = 'T01'"));
        if (writable) {
            QCOMPARE(pdfs.size(), 1);
            QFile pdf(QDir(out).filePath(pdfs.first()));
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            // A PDF file begins with these four bytes, so an empty or half-made file with the
            // right ending is not enough.
            QCOMPARE(pdf.read(4), QByteArray("%PDF"));
            QCOMPARE(printed, QStringLiteral("y"));
            QCOMPARE(f.app->prompt.texts(), QStringList());
        } else {
            QCOMPARE(pdfs.size(), 0);
            QCOMPARE(printed, QStringLiteral("n"));
            // Only the opening is compared; whatever follows the colon is left open. The full
            // texts are shown if the check fails.
            QVERIFY2(f.app->prompt.last().startsWith(U("出品单打印失败:")),
                     qPrintable(f.app->prompt.texts().join(u';')));
        }
    }

    // The kiosk closes its choice box on a load, so nothing lands on the next tag unasked.
    void choiceBoxClosesOnLoad()
    {
        venue();
        rights({4});
        auto p = program(kioskCounter());
        CounterWindow& w = p->mainWindow();
        loadTag(w, QStringLiteral("001"));
        // "T0" is the beginning of all six tea codes but not a whole code, so the counter has to
        // offer a choice instead of adding a line.
        w.EdtItemCode->setText(QStringLiteral("T0"));
        w.EdtItemCodeEnter();
        QVERIFY(w.GboxItem->isVisible());
        // Opens a second bill with its own tag, so an item landing on the wrong guest would show
        // up under KP3.
        f.openTags(QStringLiteral("KP3"), {QStringLiteral("301")});
        loadTag(w, QStringLiteral("301"));
        QVERIFY(!w.GboxItem->isVisible());
        f.app->prompt.clear();
        // Confirms although the box is closed. The candidates found for tag 001 must be gone and
        // not just hidden, or one of them would be ordered here.
        w.btnChoiceItemClick();
        QCOMPARE(f.app->prompt.texts(), QStringList{U("没有供选择的项目!")});
        QCOMPARE(f.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = 'KP3'")),
                 QStringLiteral("0"));
    }

    // F5 on a settled line is refused on both counters.
    void salerOfSettledLine()
    {
        for (const CounterVariant* v : {&hallCounter(), &kioskCounter()}) {
            venue();
            rights({4});
            auto p = program(*v);
            CounterWindow& w = p->mainWindow();
            loadTag(w, QStringLiteral("001"));
            touch(w, "D1");
            // Settles the line behind the window's back, which is why the lines are loaded again
            // next. The window would otherwise still hold them as unsettled.
            db().exec(QStringLiteral("UPDATE CY_BuyDish SET isCheckOut = 'y'"));
            w.logic().LoadCurrentLines();
            w.selectLine(0);
            f.app->prompt.clear();
            f.app->dialogs.shown.clear();
            w.runCommand(QStringLiteral("btnChoiceSaler"));
            QCOMPARE(f.app->prompt.texts(), QStringList{U("所选项目已结帐,不能更改推销提成员工!")});
            QVERIFY(f.app->dialogs.shown.isEmpty());
            // The window goes before the fixture, since it works on the context and the database
            // that cleanup() takes down.
            p.reset();
            cleanup();
            // Sets up the next turn. After the last turn it leaves a fixture standing for the
            // cleanup() that Qt Test itself calls at the end.
            init();
        }
    }

    // Quantities of 0 and below are refused with the counter's own message.
    void quantityRefused_data()
    {
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<QString>("typed");
        // An empty message means the quantity is accepted, as in the row "kiosk 3".
        QTest::addColumn<QString>("message");
        QTest::newRow("hall 0") << false << "0" << U("输入不合法,重新输入!");
        QTest::newRow("hall blank") << false << " " << U("输入不合法,重新输入!");
        QTest::newRow("kiosk -2") << true << "-2" << U("输入不合法,必须输入合法的实数!");
        QTest::newRow("kiosk 3") << true << "3" << QString();
    }
    void quantityRefused()
    {
        QFETCH(bool, kiosk);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        venue();
        rights({4});
        auto p = program(kiosk ? kioskCounter() : hallCounter());
        CounterWindow& w = p->mainWindow();
        loadTag(w, QStringLiteral("001"));
        touch(w, "D1");
        f.app->prompt.clear();
        w.EdtChangeNumber->setText(typed);
        w.EdtChangeNumberEnter();
        QCOMPARE(f.app->prompt.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The table holds a single line, so no condition is needed. A refused entry leaves it at
        // the 1 it was ordered with; the accepted one makes it 3.
        QCOMPARE(f.field(QStringLiteral("SELECT Number FROM CY_BuyDish")).toDouble(),
                 message.isEmpty() ? 3.0 : 1.0);
    }

    // The day's gift limit of the approver.
    void giftLimit()
    {
        venue();
        rights({4});
        // Sets the limit on every account, so it holds whoever approves the gift.
        db().exec(QStringLiteral("UPDATE Sys_Account SET UpLimit = 30"));
        auto p = program(hallCounter());
        CounterWindow& w = p->mainWindow();
        loadTag(w, QStringLiteral("001"));
        touch(w, "D1"); // 20
        w.runCommand(QStringLiteral("btnGiveItem"));
        touch(w, "D2"); // 22: 42 in all is over the limit
        f.app->prompt.clear();
        // Works on the tea just ordered, as a new line becomes the current one. The first gift of
        // 20 stays within 30 and stands, so exactly one line is marked at the end.
        w.runCommand(QStringLiteral("btnGiveItem"));
        QCOMPARE(f.app->prompt.texts(), QStringList{U("大于日赠送额度,不能操作!")});
        QCOMPARE(f.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE isGive = 'y'")),
                 QStringLiteral("1"));
    }

    // Seat number from the keypad: refused without a tag.
    void seatNumber()
    {
        venue();
        rights({4});
        auto p = program(hallCounter());
        CounterWindow& w = p->mainWindow();
        f.app->dialogs.on(QStringLiteral("TFrmPub_NumberKeyboard"), [](QDialog& d) {
            static_cast<TFrmPub_NumberKeyboard&>(d).InputText = QStringLiteral("12");
            return int(QDialog::Accepted);
        });
        f.app->prompt.clear();
        // Tried without a tag although the keypad would answer 12, so the refusal is the counter's
        // own and not a keypad left empty.
        w.btnCardZuoHaoClick();
        QCOMPARE(f.app->prompt.texts(), QStringList{U("请先输入锁牌号调单!")});
        loadTag(w, QStringLiteral("001"));
        w.btnCardZuoHaoClick();
        QCOMPARE(f.field(QStringLiteral("SELECT MIN(DishCardSn) FROM CY_OpenDisk WHERE KTSN = 'KP1'")),
                 QStringLiteral("12"));
        QCOMPARE(w.EdtDishCardSn->text(), QStringLiteral("12"));
    }

    // What the counter put in a box (the quantity 1, the seat from the keypad) is typed
    // over when the box takes the focus, by the program or by a touch.
    void filledBoxesTypedOver_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("touch");
        QTest::addColumn<QString>("typed");
        // Each box is entered in both ways, because a mouse press also places the cursor and could
        // undo a selection made when the focus arrived.
        for (bool touch : {false, true}) {
            const char* how = touch ? "touched" : "focused";
            QTest::newRow(qPrintable(QStringLiteral("quantity, %1").arg(how)))
                << "EdtChangeNumber" << touch << "3";
            QTest::newRow(qPrintable(QStringLiteral("seat, %1").arg(how)))
                << "EdtDishCardSn" << touch << "A8";
        }
    }
    void filledBoxesTypedOver()
    {
        QFETCH(QString, field);
        QFETCH(bool, touch);
        QFETCH(QString, typed);
        venue();
        rights({4});
        auto p = program(hallCounter());
        CounterWindow& w = p->mainWindow();
        // The test asks the application for the focus, not just the window, so the window has to
        // be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        f.app->dialogs.on(QStringLiteral("TFrmPub_NumberKeyboard"), [](QDialog& d) {
            static_cast<TFrmPub_NumberKeyboard&>(d).InputText = QStringLiteral("12");
            return int(QDialog::Accepted);
        });
        w.EdtHandCode->setText(QStringLiteral("001"));
        QTest::keyClick(w.EdtHandCode, Qt::Key_Return);
        // Fills the seat field with 12 from the keypad. It would otherwise be blank, and there
        // would be nothing to type over.
        w.btnCardZuoHaoClick();
        auto* box = w.findChild<QLineEdit*>(field);
        // Typing into an empty box would pass without proving anything, so some text has to be
        // there.
        QVERIFY(box && !box->text().isEmpty());
        // Moves the focus elsewhere first, so that the box really gains it in the next step.
        w.EdtItemCode->setFocus();
        // The touch lands two pixels from the left edge, at the start of the text. Without a
        // selection, the typed "3" would stand next to the old 1 and not replace it.
        if (touch)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2));
        else
            box->setFocus();
        // Lets events posted by the change of focus run before the first key arrives.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), typed);
    }

    void screenshots()
    {
        for (const CounterVariant* v : {&hallCounter(), &kioskCounter()}) {
            venue();
            rights({4});
            db().exec(QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, "
                                     "RoomDetailSN, RealMoney, ToRmbRate) VALUES ('P1', 'KP1', "
                                     "'001', 200, 1)"));
            auto p = program(*v);
            CounterWindow& w = p->mainWindow();
            w.resize(1366, 768);
            loadTag(w, QStringLiteral("001"));
            touch(w, "D1");
            touch(w, "D3");
            touch(w, "D2");
            QVERIFY(saveScreenshot(&w, v->windowClass));
            // A touch screen of 1366x768: it fits, and no button is smaller than a finger.
            QVERIFY(w.width() <= 1366 && w.height() <= 768);
            // findChildren() goes through all levels below the window. Hidden buttons are left
            // out, and the name of a button that is too small is shown on failure.
            for (QPushButton* b : w.findChildren<QPushButton*>())
                if (b->isVisible())
                    QVERIFY2(b->height() >= 45 && b->width() >= 45, qPrintable(b->objectName()));
            p.reset();
            cleanup();
            init();
        }
    }

    // Both counters over the demo venue: the cashier calls up tag 001, whose deposit the
    // orders draw on, and orders from the first type.
    void countersOverTheDemoVenue()
    {
        for (const CounterVariant* v : {&hallCounter(), &kioskCounter()}) {
            // Replaces the ordering fixture with a bare application, so the demo data is loaded
            // without the rows the other tests rely on. The last application is left for
            // cleanup().
            f.tearDown();
            f.app = std::make_unique<TestApp>();
            f.app->start();
            f.app->ctx().setMachineName(GetMachineName());
            dbtool::loadDemoVenue(db(), f.app->ctx().headOffice(), {});
            // The demo data was written straight to the database after the start, so the settings
            // loaded earlier have to be read again before the window uses them.
            f.app->ctx().cyDm().qrySys_Config.refresh();
            f.app->loginAs(f.field(QStringLiteral("SELECT OpLsh FROM Sys_Account WHERE EmployeSN = '0002'")));
            auto p = program(*v);
            CounterWindow& w = p->mainWindow();
            w.resize(1366, 768);
            QVERIFY(w.btnLeftButtom->entries().size() >= 3);
            loadTag(w, QStringLiteral("001"));
            // If the tag was refused, the recorded prompts say why, so they become the failure
            // message.
            QVERIFY2(w.logic().hasTag(), qPrintable(f.app->prompt.texts().join(u';')));
            touch(w, "D1");
            touch(w, "D2");
            QCOMPARE(w.BuyitemGrid->rowCount(), 2);
            QVERIFY(w.LabelItemInfo->text().contains(U("已收:500.00")));
            QVERIFY(saveScreenshot(&w, v->windowClass + QStringLiteral("_demo")));
            // Ends the program before the next turn tears down the application it runs on.
            p.reset();
        }
    }
};

// The class with Q_OBJECT stands in a source file and not in a header, so the code moc makes for
// it is included right below, after the full declaration.
KORVANE_TEST_CLASS(TstCounterpos)
#include "tst_counterpos.moc"
