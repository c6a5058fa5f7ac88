#include "Screenshots.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestPrompt.h"
#include "app/AppContext.h"
#include "devices/TicketPrinter.h"
#include "foundation/report/ReportPreview.h"
#include "frontdesk/app/Program.h"
#include "frontdesk/app/Startup.h"
#include "frontdesk/deskaudit/ChangeClassLogic.h"
#include "frontdesk/shell/ZongTaiMain.h"
#include "services/BusinessDate.h"
#include "tools/korvane-db/VenueInit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace korvane;

namespace {

// The server's clock as the program reads it, moved on by as much as the test lets time
// pass: every business-day read sets the program's clock to the server's.
class RoadClock : public test::FakeClock {
public:
    void setLocalTime(const QDateTime& t) override { FakeClock::setLocalTime(t.addSecs(ahead)); }
    void pass(qint64 seconds)
    {
        ahead += seconds;
        set(now().addSecs(seconds));
    }
    qint64 ahead = 0;
};

template <class W> W* child(QWidget* root, const char* name)
{
    W* w = root ? root->findChild<W*>(QLatin1String(name)) : nullptr;
    if (!w)
        qWarning("no %s in %s", name, root ? qPrintable(root->objectName()) : "nothing");
    return w;
}

// The first visible button of the window whose caption is the text.
QAbstractButton* buttonOf(QWidget* root, const QString& caption)
{
    // A long name is wrapped onto lines; a person reads it whole.
    const auto read = [](QString text) { return text.remove(u'\n').remove(u' '); };
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isVisible() && read(b->text()) == read(caption))
            return b;
    qWarning("no button %s in %s", qPrintable(caption), qPrintable(root->objectName()));
    return nullptr;
}

// Where the window's keys go: its focus widget, or the window itself.
QWidget* focused(QWidget& window)
{
    QWidget* w = window.focusWidget();
    return w ? w : &window;
}

void type(QWidget* w, const QString& text)
{
    w->setFocus();
    QTest::keyClicks(w, text);
}

void enter(QWidget* w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

// A click on the row of a list whose column shows the text.
bool clickRow(QTableView* view, int column, const QString& text)
{
    QAbstractItemModel* m = view->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->index(r, column).data().toString().trimmed() != text)
            continue;
        view->scrollTo(m->index(r, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(m->index(r, column)).center());
        return true;
    }
    qWarning("no row %s in %s", qPrintable(text), qPrintable(view->objectName()));
    return false;
}

int columnOf(QTableView* view, const QString& header)
{
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == header)
            return c;
    return -1;
}

// Picks the entry of a tool button's drop-down menu with the mouse, as a person does.
void chooseFromMenu(QToolButton* button, const char* actionName)
{
    QTimer::singleShot(0, [actionName] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            qWarning("no menu open");
            return;
        }
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String(actionName)) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        qWarning("no %s in the menu", actionName);
        menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// A guest's road through the front desk as a cashier walks it: the program started as
// main() starts it, on a demo venue made as `korvane-db init --demo` makes it, worked only
// with keys and clicks on its windows; then what the road left in the database, on the
// handover sheet and on the printed bill.
class TstFrontdeskRoad : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabases> dbs;
    std::unique_ptr<QTemporaryDir> dir;
    test::RecordingPrompt prompt;
    test::ScriptedDialogs dialogs;
    RoadClock clock;
    std::unique_ptr<AppContext> ctx;

    Db& db() { return ctx->branch(); }
    QString value(const QString& sql, const Params& p = {})
    {
        return db().scalar(sql, p).toString();
    }
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p));
    }
    // Every message shown so far, for a failing check to tell.
    QString said() const { return prompt.texts().join(QStringLiteral(" | ")); }

    void writeIni()
    {
        auto section = [&](const QString& name, const ConnectionSettings& s) {
            if (s.driver == DbDriver::Sqlite) {
                ctx->ini().writeStrings(name, {{"dbdriver", "sqlite"}, {"dbname", s.database}});
                return;
            }
            ctx->ini().writeStrings(name, {{"dbdriver", "postgres"},
                                           {"dbserver", s.server + u':' + QString::number(s.port)},
                                           {"dbname", s.database},
                                           {"dbUserID", s.user},
                                           {"dbPassword", QString()}});
        };
        section("Korvane", dbs->branch());
        section("ZongDian", dbs->headOffice());
    }

private Q_SLOTS:
    void init()
    {
        dbs = std::make_unique<test::TestDatabases>(test::TestDatabases::Empty{});
        {
            Db branch, head;
            branch.open(dbs->branch());
            head.open(dbs->headOffice());
            dbtool::VenueInitOptions o;
            o.password = QStringLiteral("demo");
            dbtool::initVenue(branch, head, o);
            dbtool::loadDemoVenue(branch, head, o);
        }
        dir = std::make_unique<QTemporaryDir>();
        prompt.clear();
        clock.ahead = 0;
        clock.set(QDateTime::currentDateTime());
        // As main() makes it, on this computer's own name.
        ctx = std::make_unique<AppContext>(dir->path(), prompt, dialogs, clock);
        ctx->setModuleCode(QStringLiteral("SN"));
        writeIni();
    }
    void cleanup()
    {
        ctx.reset();
        dir.reset();
        dbs.reset();
    }

    void guestsRoad()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // The program folder holds its bill templates, as the built program's does.
        const QDir from(QDir(QCoreApplication::applicationDirPath()).filePath("../bin/ReportFile"));
        QDirIterator it(from.path(), {"*.kvr"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString src = it.next();
            const QString dst =
                QDir(dir->path()).filePath("ReportFile/" + from.relativeFilePath(src));
            QDir().mkpath(QFileInfo(dst).absolutePath());
            QFile::copy(src, dst);
        }
        QVERIFY2(startFrontdesk(*ctx), qPrintable(said()));

        // Log in as the demo cashier; the shift of the hour is already chosen.
        dialogs.on("TFrmBanCiLogo", [&](QDialog& d) {
            d.show();
            type(child<QLineEdit>(&d, "EdtCardNo"), "0002");
            enter(child<QLineEdit>(&d, "EdtCardNo"));
            type(child<QLineEdit>(&d, "EdtPassWord"), "demo");
            enter(child<QLineEdit>(&d, "EdtPassWord"));
            return d.result();
        });
        QVERIFY2(loginFrontdesk(*ctx), qPrintable(said()));
        QString date, shift;
        QVERIFY(InitBusinessDate(*ctx, date, shift));
        QVERIFY(!shift.isEmpty());

        FrontdeskProgram program(*ctx);
        TFrmZongTaiMain& main = program.mainWindow();
        main.showAsMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        // The README's new guest finds his tags free: nothing of the demo's floor on them.
        QCOMPARE(value("SELECT COUNT(*) FROM CY_OpenDisk WHERE RoomDetailSN IN ('011', '012', "
                       "'013') AND isCheckOut = 'n' AND isCancel = 'n'"),
                 QString("0"));

        // 1. 开牌: three tags typed, each with Enter, then confirmed.
        QTest::mouseClick(child<QToolButton>(&main, "btnOpenHand"), Qt::LeftButton);
        QWidget* page = main.mdiPage();
        QVERIFY(page && page->objectName() == "TFrmOv_OpenHand");
        auto* tagBox = child<QLineEdit>(page, "EdtOpenHandCode");
        QVERIFY(tagBox);
        for (const char* tag : {"011", "012", "013"}) {
            type(tagBox, QString::fromLatin1(tag));
            enter(tagBox);
        }
        auto* grid = child<QTableView>(page, "HandDBGrid");
        QCOMPARE(grid->model()->rowCount(), 3);
        // The cashier looks the rows over in the grid and confirms there.
        QVERIFY(clickRow(grid, columnOf(grid, "锁牌号"), "012"));
        QTest::keyClick(grid, Qt::Key_Plus);
        const QString ktsn = value("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = '011' AND "
                                   "isCheckOut = 'n'");
        QVERIFY2(ktsn.startsWith("KP"), qPrintable(said()));
        QCOMPARE(value("SELECT COUNT(DISTINCT KTSN) FROM CY_OpenDisk WHERE RoomDetailSN IN "
                       "('011', '012', '013') AND isCheckOut = 'n'"),
                 QString("1"));
        // A word says what the confirmation did.
        auto* opened = child<QLabel>(page, "LblStatus");
        QVERIFY(opened);
        QVERIFY2(opened->text().contains("已开牌 3 个") && opened->text().contains(ktsn),
                 qPrintable(opened->text()));
        test::saveScreenshot(&main, "road_checkin");

        // 2. 收银, 011 and "+": the order window on the party.
        QTest::mouseClick(child<QToolButton>(&main, "btnProscenim"), Qt::LeftButton);
        page = main.mdiPage();
        QVERIFY(page && page->objectName() == "TFrmOv_Proscenim");
        auto* cashierBox = child<QLineEdit>(page, "EdtHand");
        bool ordered = false;
        dialogs.on("FrmOv_BuyItem", [&](QDialog& d) {
            d.show();
            [&] {
                // The tea room from 计时计价, its clock started with 起钟.
                QAbstractButton* timed = buttonOf(&d, "计时计价");
                QVERIFY(timed);
                QTest::mouseClick(timed, Qt::LeftButton);
                QAbstractButton* room = buttonOf(&d, "雅致茶室");
                QVERIFY(room);
                QTest::mouseClick(room, Qt::LeftButton);
                QTest::mouseClick(child<QPushButton>(&d, "BtnOther"), Qt::LeftButton);
                QTest::mouseClick(buttonOf(&d, "计时计价项目起钟"), Qt::LeftButton);
                auto* started = child<QLabel>(&d, "LblStatus");
                QVERIFY(started);
                QVERIFY2(started->text().startsWith("雅致茶室 已起钟"), qPrintable(started->text()));
                // Two drinks for 012.
                QVERIFY(clickRow(child<QTableView>(&d, "TagGrid"), 1, "012"));
                QAbstractButton* drinks = buttonOf(&d, "酒水饮料");
                QVERIFY(drinks);
                QTest::mouseClick(drinks, Qt::LeftButton);
                QAbstractButton* water = buttonOf(&d, "矿泉水550ml");
                QVERIFY(water);
                QTest::mouseClick(water, Qt::LeftButton);
                QTest::mouseClick(water, Qt::LeftButton);
                d.setWindowState(Qt::WindowNoState); // as on the desk's screen
                d.resize(test::kDeskScreen);
                test::saveScreenshot(&d, "road_order");
                ordered = true;
            }();
            QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        });
        type(cashierBox, "011");
        QTest::keyClick(cashierBox, Qt::Key_Plus);
        QVERIFY2(ordered, qPrintable(said()));
        QVERIFY(dialogs.shown.contains("FrmOv_BuyItem"));
        const Params party{{"k", ktsn}};
        // The tea room's clock runs from now.
        QCOMPARE(value("SELECT Status || ' ' || SvrStartTime FROM CY_BuyDish WHERE KTSN = :k AND "
                       "DishSN = 'QP001' AND RoomDetailSN = '011' AND isCancel = 'n'",
                       party),
                 "77 " + clock.now().toString("HH:mm"));
        QCOMPARE(money("SELECT SUM(Number) FROM CY_BuyDish WHERE KTSN = :k AND RoomDetailSN = "
                       "'012' AND DishSN = 'YL001' AND isCancel = 'n'",
                       party),
                 Money::fromInt(2));
        QCOMPARE(value("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND isLock = 'y'", party),
                 QString("0")); // the order window gave the party back

        // 3. 其它 → 快速派钟: the foot bath on 011 with an idle technician of its queue, under
        // the demo's rotation rules (the clock is not started at the dispatch).
        QCOMPARE(value("SELECT isAutoWriteShiftTime || isAuotChangJsStatus FROM CY_Config WHERE "
                       "MokuanID = 'SN'"),
                 QString("nn"));
        QString room;
        int bedsBefore = -1;
        const QString roomBeds = "SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = :r";
        const QString group = value("SELECT WaiterGroupID FROM CY_DishDetailOfMokuanID WHERE "
                                    "DishSN = 'ZL001' AND MokuanID = 'SN'");
        QString technician;
        dialogs.on("TFrmOv_QuickBuyRoom", [&](QDialog& d) {
            d.show();
            [&] {
                auto* hand = child<QLineEdit>(&d, "EdtHandCode");
                type(hand, "011");
                enter(hand);
                // A free room from the list, which is full before anything is typed.
                auto* rooms = child<QTableView>(&d, "ChoiceBedGrid");
                QVERIFY(rooms->model()->rowCount() > 0);
                const QPoint first = rooms->visualRect(rooms->model()->index(0, 0)).center();
                QTest::mouseClick(rooms->viewport(), Qt::LeftButton, {}, first);
                QTest::mouseDClick(rooms->viewport(), Qt::LeftButton, {}, first);
                room = child<QLineEdit>(&d, "EdtRoomCode")->text();
                QVERIFY2(!room.isEmpty(), qPrintable(said()));
                bedsBefore = value(roomBeds, {{"r", room}}).toInt();
                auto* item = child<QLineEdit>(&d, "EdtItemCode");
                type(item, "ZL001");
                enter(item);
                auto* waiter = child<QLineEdit>(&d, "EdtWaiterCode");
                technician = waiter->text();
                QVERIFY2(!technician.isEmpty(), qPrintable(said()));
                enter(waiter);
                test::saveScreenshot(&d, "road_quickdispatch");
                QTest::keyClick(focused(d), Qt::Key_Plus);
            }();
            return d.result();
        });
        chooseFromMenu(child<QToolButton>(&main, "btnOther"), "mnuQuickBuyRoom");
        QVERIFY2(dialogs.shown.contains("TFrmOv_QuickBuyRoom"), qPrintable(dialogs.shown.join(',')));
        QVERIFY2(!technician.isEmpty(), qPrintable(said()));
        const Params who{{"w", technician}, {"g", group}};
        const QString busy = "SELECT SvrStatus FROM SN_WaiterGroupOrder WHERE WaiterCode = :w "
                             "AND WaiterGroupID = :g";
        QVERIFY2(value(busy, who).toInt() != 0, qPrintable(said()));
        QCOMPARE(value("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND DishSN = 'ZL001' AND "
                       "isCancel = 'n'",
                       party),
                 QString("1"));
        // He is taken for the service; its clock waits for the clock room.
        QCOMPARE(value("SELECT WaiterCode || ' ' || WaiterQiZhongFlag || ' ' || SvrStartTime || "
                       "'-' || SvrEndTime FROM CY_BuyDish WHERE KTSN = :k AND DishSN = 'ZL001' "
                       "AND isCancel = 'n'",
                       party),
                 technician + " n 00:00-00:00");
        const Params bed{{"r", room}};
        QCOMPARE(value(roomBeds, bed).toInt(), bedsBefore + 1);

        // The party stays a while: the tea room is priced by its clock.
        clock.pass(50 * 60);
        // The payment falls on the business day and shift of this later moment, past the
        // day's start when the road began just before it.
        QVERIFY(InitBusinessDate(*ctx, date, shift));

        // 4. Back in 收银: 012 and Enter, a member card and cash, the bill.
        const QString card = "8000001";
        auto cardBalance = [&] {
            return Money::fromVariant(ctx->headOffice().scalar(
                "SELECT SumMoney FROM HY_Member WHERE MemberID = :c", {{"c", card}}));
        };
        if (!ctx->headOffice().isOpen())
            QVERIFY(ctx->pubDm().openHeadOffice());
        const Money before = cardBalance();
        const Money onCard = Money::fromInt(300);
        Money due;
        QString windowDue, previewDue;
        bool paid = false;
        dialogs.on("TFrmSys_CardAuditLogin", [&](QDialog& d) {
            d.show();
            type(child<QLineEdit>(&d, "EdtCardNo"), "0003");
            enter(child<QLineEdit>(&d, "EdtCardNo"));
            type(child<QLineEdit>(&d, "EdtPassWord"), "demo");
            enter(child<QLineEdit>(&d, "EdtPassWord"));
            return d.result();
        });
        bool cardTaken = false;
        dialogs.on("TFrmCY_CheckByCard", [&](QDialog& d) {
            d.show();
            QTest::keyClick(&d, Qt::Key_F9);
            auto* number = child<QLineEdit>(&d, "EdtIdCardNo");
            type(number, card);
            enter(number);
            auto* password = child<QLineEdit>(&d, "EdtIdCardPassword");
            type(password, "123456");
            test::saveScreenshot(&d, "road_card");
            // Enter after the password confirms the card.
            enter(password);
            cardTaken = d.result() == QDialog::Accepted;
            return d.result();
        });
        dialogs.on("TFrmOv_CheckDetail", [&](QDialog& d) {
            d.show();
            [&] {
                auto* tendered = child<QLineEdit>(&d, "EdtAllMoney");
                auto* kinds = child<QComboBox>(&d, "EdtCheckType");
                due = Money::fromString(child<QLineEdit>(&d, "EdtRecMoney")->text());
                QCOMPARE(kinds->currentData().toString(), QString("IdCard"));
                // What the cashier types replaces the amount the dialog proposes.
                type(tendered, onCard.toString(2));
                QCOMPARE(tendered->text(), onCard.toString(2));
                enter(tendered);
                QVERIFY2(d.isVisible(), qPrintable(said()));
                // The rest in cash, a round note.
                kinds->setFocus();
                const int cash = kinds->findData("XianJin");
                QVERIFY(cash >= 0);
                while (kinds->currentIndex() != cash)
                    QTest::keyClick(kinds, kinds->currentIndex() < cash ? Qt::Key_Down : Qt::Key_Up);
                // The rest stands in 实收; the note the guest hands over replaces it.
                QCOMPARE(tendered->text(), (due - onCard).toString(2));
                type(tendered, "300");
                QCOMPARE(tendered->text(), QString("300"));
                test::saveScreenshot(&d, "road_payment");
                QTest::keyClick(tendered, Qt::Key_PageDown);
                paid = true;
            }();
            return d.result();
        });
        dialogs.on("TFrmOv_Checkout", [&](QDialog& d) {
            d.show();
            QTest::keyClick(&d, Qt::Key_F6);
            windowDue = child<QLineEdit>(&d, "EdtRealMoney")->text();
            // The preview is the bill as it will print: its 应收 is the panel's.
            QStringList texts;
            for (const report::PreparedPage& page :
                 child<report::ReportPreview>(&d, "frPreview")->report().pages)
                for (const report::PageItem& i : page.items)
                    if (i.kind == report::PageItem::Kind::Text)
                        texts << i.text;
            const qsizetype at = texts.indexOf("应收金额:");
            previewDue = at >= 0 && at + 1 < texts.size() ? texts[at + 1] : QString();
            test::saveScreenshot(&d, "road_checkout");
            QTest::keyClick(&d, Qt::Key_Plus);
            return d.result();
        });
        // Nobody of the party stays: 续牌 is confirmed with nothing ticked.
        bool noneStays = false;
        dialogs.on("TFrmSN_LeaveHandBrand", [&](QDialog& d) {
            d.show();
            auto* tags = child<QTableView>(&d, "GrdHand");
            tags->setFocus();
            enter(tags);
            enter(focused(d));
            noneStays = !d.isVisible() && d.result() == QDialog::Accepted;
            return d.result();
        });
        type(cashierBox, "012");
        enter(cashierBox);
        QVERIFY2(paid, qPrintable(said() + " / " + dialogs.shown.join(',')));
        QVERIFY2(dialogs.shown.contains("TFrmSys_CardAuditLogin"), qPrintable(dialogs.shown.join(',')));
        QVERIFY(noneStays);
        QVERIFY(cardTaken);
        QCOMPARE(Money::fromString(windowDue), due);
        QCOMPARE(previewDue, windowDue);
        QVERIFY(due > onCard);

        // The bill and its payments: settled, on the business day and shift, the card
        // charged, the tags free and unlocked.
        const QString cksn = value("SELECT CKSN FROM CY_CheckOut WHERE KTSN = :k", party);
        QVERIFY2(cksn.startsWith("SN"), qPrintable(said()));
        QCOMPARE(money("SELECT RealMoney FROM CY_CheckOut WHERE KTSN = :k", party), due);
        QCOMPARE(value("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE KTSN = :k AND CKSN = :c AND "
                       "CheckDate = :d AND RiceMarketName = :s",
                       {{"k", ktsn}, {"c", cksn}, {"d", date}, {"s", shift}}),
                 QString("2"));
        QCOMPARE(money("SELECT RealMoney FROM CY_CheckOutDetail WHERE KTSN = :k AND CheckTypeID "
                       "= 'IdCard'",
                       party),
                 onCard);
        const Money cash = due - onCard;
        QCOMPARE(money("SELECT RealMoney FROM CY_CheckOutDetail WHERE KTSN = :k AND CheckTypeID "
                       "= 'XianJin'",
                       party),
                 cash);
        QCOMPARE(cardBalance(), before - onCard);
        QCOMPARE(value("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND (isCheckOut <> 'y' "
                       "OR isLock = 'y')",
                       party),
                 QString("0"));
        QCOMPARE(value("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND isCancel = 'n' AND "
                       "isCheckOut <> 'y'",
                       party),
                 QString("0"));

        // The handover sheet of the shift counts both takings.
        {
            Dataset a(&db()), b(&db()), c(&db()), head(&db()), detail(&db()), vars(&db());
            ChangeClassLogic handover(*ctx, a, b, c, head, detail, vars);
            const HandoverSheet sheet = handover.buildSheet({date, shift, QString()});
            Money card, notes;
            for (const HandoverKind& k : sheet.kinds) {
                if (k.checkTypeId == u"IdCard")
                    card += k.rmbMoney;
                if (k.checkTypeId == u"XianJin")
                    notes += k.rmbMoney;
            }
            QVERIFY(card >= onCard);
            QVERIFY(notes >= cash);
            // Exactly this bill more than the floor's earlier takings of the shift.
            const Money earlier = money("SELECT SUM(RealMoney * ToRmbRate) FROM CY_CheckOutDetail "
                                        "WHERE CheckDate = :d AND RiceMarketName = :s AND KTSN "
                                        "<> :k AND MokuanID = 'SN'",
                                        {{"d", date}, {"s", shift}, {"k", ktsn}});
            Money kinds;
            for (const HandoverKind& k : sheet.kinds)
                kinds += k.rmbMoney;
            QCOMPARE(kinds, earlier + due);
        }

        // The printed bill, as a PDF in PrintOut/ beside the program.
        const QStringList pdfs =
            QDir(QDir(dir->path()).filePath("PrintOut")).entryList({"*.pdf"}, QDir::Files);
        QCOMPARE(pdfs.size(), 1);
        QProcess text;
        text.start("pdftotext",
                   {"-layout", QDir(dir->path()).filePath("PrintOut/" + pdfs[0]), "-"});
        QVERIFY(text.waitForFinished(20000));
        const QString bill = QString::fromUtf8(text.readAllStandardOutput());
        {
            QFile keep(QDir(test::screenshotDir()).filePath("road_bill.txt"));
            if (keep.open(QIODevice::WriteOnly))
                keep.write(bill.toUtf8());
        }
        auto line = [&](const QString& caption) {
            for (const QString& l : bill.split('\n'))
                if (l.contains(caption))
                    return l.simplified();
            return QString();
        };
        QVERIFY2(line("应收金额").endsWith(due.toString(2)), qPrintable(bill));
        // Each payment with its amount, the card with the balance it was left with.
        const QString ways = bill.section("付款方式:", 1).section("收款合计", 0, 0).simplified();
        QVERIFY2(ways.contains("充值卡:" + onCard.toString(2)) &&
                     ways.contains("现金:" + cash.toString(2)) &&
                     ways.contains(card) && ways.contains("余额" + (before - onCard).toString(2)),
                 qPrintable(ways));
        QVERIFY2(line("收款合计").endsWith(due.toString(2)), qPrintable(bill));
        QVERIFY2(line("找零").endsWith((Money::fromInt(300) - cash).toString(2)), qPrintable(bill));
        QVERIFY2(line("结账:").endsWith(shift), qPrintable(bill));
        QCOMPARE(money("SELECT ReturnMoney FROM CY_CheckOut WHERE KTSN = :k", party),
                 Money::fromInt(300) - cash);

        // 5. The settled bill lets go of the floor: the service ended with it, the
        // technician is back in his queue and the room's bed is free.
        QCOMPARE(value(busy, who).toInt(), 0);
        QCOMPARE(value("SELECT Status FROM CY_BuyDish WHERE KTSN = :k AND DishSN = 'ZL001' AND "
                       "isCancel = 'n'",
                       party),
                 QString("2"));
        QCOMPARE(value(roomBeds, bed).toInt(), bedsBefore);
        QCOMPARE(value("SELECT COUNT(*) FROM CY_OpenDisk WHERE RoomDetailSN IN ('011', '012', "
                       "'013') AND isCheckOut = 'n' AND isCancel = 'n'"),
                 QString("0"));
        QCOMPARE(prompt.unexpectedQuestions, 0);
    }

    // A dispatch slip at a desk without any printer goes into PrintOut/ beside the program
    // as a PDF, as the bills do; when even that cannot be written the cashier is told and the
    // dispatch itself stands.
    void dispatchSlipWithoutAPrinter_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("PDF in PrintOut") << true;
        QTest::newRow("nowhere to go") << false;
    }
    void dispatchSlipWithoutAPrinter()
    {
        QFETCH(bool, writable);
        if (!SystemTicketPrinter().installedPrinters().isEmpty())
            QSKIP("this computer has printers: the slip would be printed");
        const QString out = QDir(dir->path()).filePath("PrintOut");
        if (!writable) {
            QFile blocker(out); // a file where the folder would be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QVERIFY2(startFrontdesk(*ctx), qPrintable(said()));
        dialogs.on("TFrmBanCiLogo", [&](QDialog& d) {
            d.show();
            type(child<QLineEdit>(&d, "EdtCardNo"), "0002");
            enter(child<QLineEdit>(&d, "EdtCardNo"));
            type(child<QLineEdit>(&d, "EdtPassWord"), "demo");
            enter(child<QLineEdit>(&d, "EdtPassWord"));
            return d.result();
        });
        QVERIFY2(loginFrontdesk(*ctx), qPrintable(said()));
        // This desk prints the dispatch slip after each dispatch.
        db().exec("UPDATE CY_LocalConfig SET isPrintCGDAfterXd = 'y' WHERE CurPosName = :m",
                  {{"m", ctx->machineName()}});
        FrontdeskProgram program(*ctx);
        TFrmZongTaiMain& main = program.mainWindow();
        main.showAsMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        QTest::mouseClick(child<QToolButton>(&main, "btnOpenHand"), Qt::LeftButton);
        QWidget* page = main.mdiPage();
        QVERIFY(page && page->objectName() == "TFrmOv_OpenHand");
        auto* tagBox = child<QLineEdit>(page, "EdtOpenHandCode");
        type(tagBox, "011");
        enter(tagBox);
        QTest::keyClick(child<QTableView>(page, "HandDBGrid"), Qt::Key_Plus);
        const QString ktsn = value("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = '011' AND "
                                   "isCheckOut = 'n'");
        QVERIFY2(ktsn.startsWith("KP"), qPrintable(said()));

        prompt.clear();
        dialogs.on("TFrmOv_QuickBuyRoom", [&](QDialog& d) {
            d.show();
            [&] {
                auto* hand = child<QLineEdit>(&d, "EdtHandCode");
                type(hand, "011");
                enter(hand);
                auto* rooms = child<QTableView>(&d, "ChoiceBedGrid");
                QVERIFY(rooms->model()->rowCount() > 0);
                const QPoint first = rooms->visualRect(rooms->model()->index(0, 0)).center();
                QTest::mouseClick(rooms->viewport(), Qt::LeftButton, {}, first);
                QTest::mouseDClick(rooms->viewport(), Qt::LeftButton, {}, first);
                auto* item = child<QLineEdit>(&d, "EdtItemCode");
                type(item, "ZL001");
                enter(item);
                auto* waiter = child<QLineEdit>(&d, "EdtWaiterCode");
                QVERIFY2(!waiter->text().isEmpty(), qPrintable(said()));
                enter(waiter);
                QTest::keyClick(focused(d), Qt::Key_Plus);
            }();
            return d.result();
        });
        chooseFromMenu(child<QToolButton>(&main, "btnOther"), "mnuQuickBuyRoom");
        QCOMPARE(value("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND DishSN = 'ZL001' AND "
                       "isCancel = 'n'",
                       {{"k", ktsn}}),
                 QString("1"));
        const QStringList pdfs = QDir(out).entryList({"*.pdf"}, QDir::Files);
        if (writable) {
            QCOMPARE(pdfs.size(), 1);
            QFile pdf(QDir(out).filePath(pdfs.first()));
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            QCOMPARE(pdf.read(4), QByteArray("%PDF"));
            QCOMPARE(prompt.texts(), QStringList());
        } else {
            QCOMPARE(pdfs.size(), 0);
            QVERIFY2(prompt.last().startsWith("派工单打印失败:"), qPrintable(said()));
        }
        QCOMPARE(prompt.unexpectedQuestions, 0);
    }
};

KORVANE_TEST_CLASS(TstFrontdeskRoad)
#include "tst_frontdeskroad.moc"
