/*
 * Checks what the audit windows and the logic under them list, starting each case from seven order
 * lines that differ in one or two traits: cancelled, given, settled, another day, another module,
 * part of a set. The table-driven tests name the expected rows by their dish or memo text, joined
 * in list order, so a change of sorting fails them as a change of filtering does. The logic is
 * called directly for the filters and sums, and the windows are driven through their boxes and
 * buttons for the date lock, the lists that follow a row and the screenshots. The last test loads
 * the demo venue on top of the same start.
 */
#include "DeskAuditFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "frontdesk/deskaudit/AuditQueries.h"
#include "frontdesk/deskaudit/AuditQueryLogic.h"
#include "tools/korvane-db/VenueInit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace korvane;

// The five audit windows: their searches, the date lock and what the lists show.
class TstAuditQueries : public QObject {
    Q_OBJECT
    test::DeskAuditFixture f;
    Db& db() { return f.db(); }

    // Joins one column over the rows in their order, so a comparison covers the content, the count
    // and the sorting at once. An empty list gives an empty string.
    QString names(Dataset& d, const char* field = "DishName")
    {
        QStringList out;
        for (int i = 0; i < d.rowCount(); ++i)
            out << d.valueAt(i, QLatin1String(field)).toString();
        return out.join(u' ');
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and again for every row of its data, so cases
    // cannot see each other's rows.
    void init()
    {
        f.setUp();
        // The cancelled line of today. It carries both the number and the name of the technician,
        // so the waiter filter can be tried with either.
        f.line("KP1", "001",
               {{"DishName", "取消甲"},
                {"isCancel", "y"},
                {"WaiterCode", "3001"},
                {"WaiterName", "小芳"},
                {"Operator", "李收银"}});
        // Given and settled, with a dish code and a saler of its own; the next given line leaves
        // all three at the defaults, which is what lets the filters tell the two apart.
        f.line("KP1", "001",
               {{"DishName", "赠送甲"},
                {"DishSN", "YL01"},
                {"isGive", "y"},
                {"isCheckOut", "y"},
                {"SalerName", "老周"},
                {"SalerCode", "S01"}});
        f.line("KP1", "002", {{"DishName", "赠送乙"}, {"isGive", "y"}, {"RoomID", "203"}});
        // Neither given nor cancelled, in the same room as the given line above: only the order
        // search lists it.
        f.line("KP1", "002", {{"DishName", "普通"}, {"RoomID", "203"}});
        // Differs from the first cancelled line by its day, and is written after it, so its place
        // in a list shows the sorting by date.
        f.line("KP1", "002",
               {{"DishName", "昨天取消"}, {"isCancel", "y"}, {"BuyDishDate", "2024-03-09"}});
        // Given, but of another module; the give report must leave it out and the order search
        // must list it.
        f.line("KP1", "002", {{"DishName", "别的场所赠送"}, {"isGive", "y"}, {"MokuanID", "CY"}});
        // A member of a set, cancelled today. It is in none of the expected lists.
        f.line("KP1", "002", {{"DishName", "套餐内取消"}, {"isCancel", "y"}, {"isItemOfSet", "y"}});
    }
    void cleanup() { f.tearDown(); }

    void lineSearch_data()
    {
        // The number is cast to LineReport: 0 lists cancelled lines, 1 given ones and 2 all
        // orders.
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("lines");
        QTest::newRow("cancelled today") << 0 << ""
                                         << "取消甲";
        // The line of 9 March comes first although it was inserted later.
        QTest::newRow("cancelled two days") << 0 << "from=2024-03-09"
                                            << "昨天取消 取消甲";
        QTest::newRow("given") << 1 << ""
                               << "赠送甲 赠送乙";
        // The unsettled given line never had isCheckOut written, so the filter has to take the
        // column's default as not settled.
        QTest::newRow("given not settled") << 1 << "settled=否"
                                           << "赠送乙";
        QTest::newRow("given settled") << 1 << "settled=是"
                                       << "赠送甲";
        // The item, saler and waiter filters each accept a code or a name in the same box; these
        // cases try both forms for the item and the technician, and the code for the saler.
        QTest::newRow("item by code") << 1 << "item=YL01"
                                      << "赠送甲";
        QTest::newRow("item by name") << 1 << "item=赠送乙"
                                      << "赠送乙";
        QTest::newRow("saler by code") << 1 << "saler=S01"
                                       << "赠送甲";
        QTest::newRow("technician by name") << 0 << "waiter=小芳"
                                            << "取消甲";
        QTest::newRow("technician by number") << 0 << "waiter=3001"
                                              << "取消甲";
        // Yesterday's line and the set member stay out here too: this report widens the module and
        // the kind of line, not the day.
        QTest::newRow("orders of every module") << 2 << ""
                                                << "取消甲 赠送甲 赠送乙 普通 别的场所赠送";
        // Room 203 holds a given line and a plain one, so each of the two filters has something to
        // remove.
        QTest::newRow("orders by room, not given") << 2 << "room=203 given=否"
                                                   << "普通";
        // Tag 001 has one cancelled and one given line; dropping the cancelled one leaves the
        // given one.
        QTest::newRow("orders not cancelled on a tag") << 2 << "tag=001 cancelled=否"
                                                       << "赠送甲";
    }
    void lineSearch()
    {
        QFETCH(int, report);
        QFETCH(QString, filter);
        QFETCH(QString, lines);
        const QHash<QString, QString> w = f.words(filter);
        LineFilter lf;
        lf.to = "2024-03-10";
        // A case without "from" searches the single day 2024-03-10.
        lf.from = w.value("from", lf.to);
        // The pairs point into the filter, so the loop writes to lf itself. A field the case does
        // not name keeps the default it already has.
        for (auto [key, value] : {std::pair{"settled", &lf.settled},
                                  {"given", &lf.given},
                                  {"cancelled", &lf.cancelled},
                                  {"item", &lf.item},
                                  {"saler", &lf.saler},
                                  {"waiter", &lf.waiter},
                                  {"room", &lf.room},
                                  {"tag", &lf.tag}})
            *value = w.value(key, *value);
        AuditQueryLogic logic(f.app->ctx());
        Dataset d;
        logic.searchLines(d, LineReport(report), lf);
        QCOMPARE(names(d), lines);
        // The sums are asked for separately from the list, with the same report and filter, and
        // must agree with it.
        const LineSums sums = logic.lineSums(LineReport(report), lf);
        QCOMPARE(sums.lines, d.rowCount());
        // Every line is one unit at 100, so two listed lines must give 200.
        QCOMPARE(sums.money, Money::fromInt(100 * d.rowCount()));
    }

    // With the INI lock the cancel and give reports search the day they opened on, whatever
    // the boxes say; the order search keeps its dates.
    void dateLock_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("lines");
        QTest::newRow("cancel, free") << 0 << false << "昨天取消 取消甲";
        QTest::newRow("cancel, locked") << 0 << true << "取消甲";
        QTest::newRow("give, free") << 1 << false << "昨天赠送 赠送甲 赠送乙";
        QTest::newRow("give, locked") << 1 << true << "赠送甲 赠送乙";
        // The search is narrowed to 9 March alone, so both lines of that day come back and none of
        // today's.
        QTest::newRow("orders ignore the lock") << 2 << true << "昨天取消 昨天赠送";
    }
    void dateLock()
    {
        QFETCH(int, report);
        QFETCH(bool, locked);
        QFETCH(QString, lines);
        // Gives the give report a line of yesterday, without which the locked and the free case
        // would list the same.
        f.line("KP1", "002",
               {{"DishName", "昨天赠送"}, {"isGive", "y"}, {"BuyDishDate", "2024-03-09"}});
        // Written before the window is made, so the window finds the setting when it opens.
        f.app->ctx().ini().writeString("Report", "isHideQueryDateToCheckor", locked ? "y" : "n");
        std::unique_ptr<TFrmQT_LineReport> w;
        if (report == 0)
            w = std::make_unique<TFrmQT_CancelItemDetail>(f.app->ctx());
        else if (report == 1)
            w = std::make_unique<TFrmQT_GiveItemDetail>(f.app->ctx());
        else
            w = std::make_unique<TFrmQT_XiaoFeiXiaDanHeCha>(f.app->ctx());
        w->show();
        QVERIFY(!w->PnlSearch->isVisible());
        // Only the cancel and give reports grey the date out; the order search leaves it open in
        // either case.
        QCOMPARE(w->EdtStartDate->isEnabled(), !locked || report == 2);
        w->BtnQueryClick();
        QVERIFY(w->PnlSearch->isVisible());
        // setDate also works on a disabled box. In the locked cases the box therefore says 9
        // March, and the search still has to stay on the 10th.
        w->EdtStartDate->setDate(QDate(2024, 3, 9));
        // The order search gets both ends moved, which makes its result differ from a search of
        // the day it opened on.
        if (report == 2)
            w->EdtEndDate->setDate(QDate(2024, 3, 9));
        w->BtnOk->click();
        QVERIFY(!w->PnlSearch->isVisible());
        QCOMPARE(names(w->qryItem), lines);
    }

    void reCheckMonitorDateLock_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("free") << false;
        QTest::newRow("locked") << true;
    }
    void reCheckMonitorDateLock()
    {
        QFETCH(bool, locked);
        f.app->ctx().ini().writeString("Report", "isHideQueryDateToCheckor", locked ? "y" : "n");
        TFrmQT_ReCheckBill w(f.app->ctx());
        w.show();
        QVERIFY(w.qryCheckOut.isOpen());
        QCOMPARE(w.EdtCheckDate->isEnabled(), !locked);
        // The box starts on the business date the window holds, locked or not.
        QCOMPARE(w.EdtCheckDate->date().toString(Qt::ISODate), w.CurBusinessDate);
        // The bill is written after the window has listed once, so only the search that follows
        // can find it. It is dated nine days back, out of reach of a locked window, and settled
        // twice, as the monitor requires.
        f.checkout("SN1", "KP1", {{"CheckOutTimes", 2}, {"CheckoutDate", "2024-03-01"}});
        w.EdtCheckDate->setDate(QDate(2024, 3, 1));
        w.BtnFindClick();
        // Free, the window follows the box to 1 March and finds the bill; locked, it stays on its
        // own day and finds nothing.
        QCOMPARE(w.qryCheckOut.rowCount(), locked ? 0 : 1);
    }

    void cancelledTagsShowTheirLines()
    {
        f.tag("KP7", "009", "7",
              {{"isCancel", "y"}, {"KeyAuditOperator", "王经理"}, {"KeyAuditMemo", "开错"}});
        f.line("KP7", "009", {{"DishName", "门票"}});
        // Cancelled as well, but opened on 1 March, so the day's search must leave it out.
        f.tag("KP8", "010", "7", {{"isCancel", "y"}, {"OpenDate", "2024-03-01"}});
        TFrmQT_CancelItemDetail w(f.app->ctx());
        w.show();
        w.BtnOk->click();
        QCOMPARE(w.qryOpenDisk.rowCount(), 1);
        QCOMPARE(w.BoxOpenDiskItem->title(), QStringLiteral("房床号:009"));
        // The line itself is not cancelled: it is listed because it belongs to the cancelled tag
        // that is current.
        QCOMPARE(names(w.qryOpenDiskItem), QStringLiteral("门票"));
    }

    void keyOperationLog_data()
    {
        // The entry is an index into the type box. Entries 0 and 15 both stand for no restriction,
        // so they expect the same list.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("memos");
        QTest::newRow("all today") << 0 << "2024-03-10"
                                   << "2024-03-10"
                                   << "空牌 小费 反空牌";
        QTest::newRow("blank entry") << 15 << "2024-03-10"
                                     << "2024-03-10"
                                     << "空牌 小费 反空牌";
        QTest::newRow("one type") << 11 << "2024-03-10"
                                  << "2024-03-10"
                                  << "空牌";
        // Both end days count in full, from 00:00 of the first to 23:59 of the last. The row of
        // the other module is missing here too, although its time fits.
        QTest::newRow("range") << 0 << "2024-03-09"
                               << "2024-03-11"
                               << "昨天 空牌 小费 反空牌 明天";
    }
    void keyOperationLog()
    {
        QFETCH(int, entry);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, memos);
        // Two rows sit on the first and the last minute of 10 March and two lie one minute
        // outside, so a wrong comparison at either end of the day changes the result.
        const char* const rows[][4] = {{"KP", "2024-03-10 00:00", "空牌", "SN"},
                                       {"XF", "2024-03-10 12:00", "小费", "SN"},
                                       {"FP", "2024-03-10 23:59", "反空牌", "SN"},
                                       {"KP", "2024-03-09 23:59", "昨天", "SN"},
                                       {"KP", "2024-03-11 00:00", "明天", "SN"},
                                       {"KP", "2024-03-10 12:00", "别的场所", "CY"}};
        for (const auto& r : rows)
            f.insert(
                db(), "Sys_OperateLog",
                {{"OpTypeID", r[0]}, {"CreateDate", r[1]}, {"OpMemo", r[2]}, {"MokuanID", r[3]}});
        TFrmQT_KeyOperateLog w(f.app->ctx());
        w.show();
        QCOMPARE(w.CbxType->count(), 16);
        // The space at the end belongs to the entry's text.
        QCOMPARE(w.CbxType->itemText(6), QStringLiteral("换锁牌 "));
        QCOMPARE(w.geometry().topLeft(), QPoint(0, 45));
        w.EdtStartDate->setDate(QDate::fromString(from, Qt::ISODate));
        w.EdtEndDate->setDate(QDate::fromString(to, Qt::ISODate));
        // Selecting the entry that is already current signals nothing, so the box is first moved
        // elsewhere: by way of 1 for entry 0, by way of 0 for the others. The final selection then
        // lists with the dates set above.
        w.CbxType->setCurrentIndex(entry == 0 ? 1 : 0); // a change lists again
        w.CbxType->setCurrentIndex(entry);
        QCOMPARE(names(w.qryLog, "OpMemo"), memos);
    }

    void reSettledBills()
    {
        // The amounts feed the two computed columns: 150 real money and 30 deposit make 180
        // received, and 20 off a sum of 200 is 10 percent.
        f.checkout("SN1", "KP1",
                   {{"CheckOutTimes", 2},
                    {"SumMoney", 200},
                    {"AgioZsSumMoney", 20},
                    {"RealMoney", 150},
                    {"DepositaMoney", 30}});
        // A sum of zero allows no percentage, so this bill must show NULL there and still be
        // listed.
        f.checkout("SN2", "KP2", {{"CheckOutTimes", 3}, {"SumMoney", 0}});
        // Settled once, so never reopened; the next bill was settled twice but on the day before.
        // Neither may be listed.
        f.checkout("SN3", "KP3", {{"CheckOutTimes", 1}});
        f.checkout("SN4", "KP4", {{"CheckOutTimes", 2}, {"CheckoutDate", "2024-03-09"}});
        f.insert(db(), "CY_ReCheckOutLog",
                 {{"OpLsh", "L1"},
                  {"CKSN", "SN1"},
                  {"MokuanID", "SN"},
                  {"OpLog", "改了"},
                  {"CreateDateTime", "2024-03-10 11:00"}});
        AuditQueryLogic logic(f.app->ctx());
        Dataset bills, log;
        logic.reSettledBills(bills, "2024-03-10");
        QCOMPARE(names(bills, "CKSN"), QStringLiteral("SN1 SN2"));
        QCOMPARE(bills.money("ReceivedMoney"), Money::fromInt(180));
        QCOMPARE(bills.money("AgioPercent"), Money::fromInt(10));
        // The money checks above read the first bill, the current row after opening; this moves on
        // to SN2.
        bills.setRow(1);
        QVERIFY(bills.isNull("AgioPercent"));
        logic.reCheckoutLog(log, "SN1");
        QCOMPARE(names(log, "OpLog"), QStringLiteral("改了"));
    }

    void screenshotsOverTheDemoVenue()
    {
        // Made in the afternoon, the demo's morning and its open floor share one calendar
        // day, which the windows of the computer's date need; the server's clock stays out.
        const QDateTime at(QDate::currentDate(), QTime(15, 0));
        f.app->clock.set(at);
        f.app->clock.followsServer = false;
        dbtool::VenueInitOptions demo;
        // The demo is made for the same moment the clock shows, so its rows and the windows agree
        // on what today is.
        demo.demoMadeAt = at;
        // The lines written by init are still there, but they keep their dates of March 2024 and
        // so stay out of lists of the current day.
        dbtool::loadDemoVenue(db(), f.ho(), demo);
        TFrmQT_CancelItemDetail cancel(f.app->ctx());
        cancel.show();
        cancel.BtnOk->click();
        // The demo's one cancelled line and its one cancelled tag.
        QCOMPARE(names(cancel.qryItem), QStringLiteral("泰式按摩"));
        QCOMPARE(names(cancel.qryOpenDisk, "RoomDetailName"), QStringLiteral("099"));
        QVERIFY(test::saveScreenshot(&cancel, "audit-cancelled"));
        TFrmQT_GiveItemDetail give(f.app->ctx());
        give.show();
        give.BtnQueryClick();
        QVERIFY(test::saveScreenshot(&give, "audit-given-search"));
        QVERIFY(test::fitsDeskScreen(&give));
        give.BtnOk->click();
        // The demo's given drinks: six lemon teas of the customer service and an orange juice.
        QCOMPARE(names(give.qryItem), QStringLiteral("柠檬茶 柠檬茶 柠檬茶 柠檬茶 柠檬茶 柠檬茶 鲜榨橙汁"));
        QVERIFY(test::saveScreenshot(&give, "audit-given"));
        TFrmQT_XiaoFeiXiaDanHeCha order(f.app->ctx());
        order.show();
        order.BtnOk->click();
        QVERIFY(test::saveScreenshot(&order, "audit-order-search"));
        QVERIFY(test::fitsDeskScreen(&order));
        TFrmQT_KeyOperateLog log(f.app->ctx());
        log.show();
        log.BtnFindClick();
        // A lower bound only, so the demo may gain operations without breaking this test.
        QVERIFY(log.qryLog.rowCount() >= 3);
        QVERIFY(test::saveScreenshot(&log, "audit-key-operations"));
        TFrmQT_ReCheckBill re(f.app->ctx());
        re.show();
        // The bill of tag 062, settled twice, with the log of its first settlement.
        QCOMPARE(names(re.qryCheckOut, "RoomDetailName"), QStringLiteral("062"));
        // Two settlements have one reopening between them, hence one log row, and its text counts
        // the one settlement made before it.
        QCOMPARE(re.qryReCheckLog.rowCount(), 1);
        QVERIFY(re.qryReCheckLog.valueAt(0, "OpLog").toString().startsWith(QStringLiteral("重结帐(已结1次)")));
        QVERIFY(test::saveScreenshot(&re, "audit-rechecked"));
    }
};

// The class is declared in a source file, so its generated meta-object code has to be included
// after it, as the last line does.
KORVANE_TEST_CLASS(TstAuditQueries)
#include "tst_auditqueries.moc"
