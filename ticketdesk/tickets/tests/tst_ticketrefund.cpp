/*
 * Exercises the refund of tickets at two levels: TicketRefundPosting directly against a seeded
 * branch database, and the TFrmQT_TuiDoorTicket window over the demo venue. A refund is expected
 * to write the same rows as a sale with count and money negative, to put goods back into stock,
 * and to leave no trace when it is refused or fails. The posting tests build their input with
 * refundOf, run it through refund() and read the tables back. They depend on the fixed clock set
 * in init, from which the expected bill and checkout numbers follow.
 */
#include "DemoTicketOffice.h"
#include "Race.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "TicketFixture.h"
#include "ticketdesk/tickets/TicketRefund.h"
#include "ticketdesk/tickets/TuiDoorTicket.h"
#include "ui/CodeEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace korvane;
using test::oneRow;
using test::rowsOf;

namespace {

// The business day of the tests and the date of the clock; the expected numbers contain it as
// 261216.
const QDate kRefundDay{2026, 12, 16};

// Builds a complete, valid cash refund from the item id; tests then overwrite the field they are
// about. An id starting with G becomes a WAT line, others NOR. Price and count stay text, so that
// checks can also pass empty or fractional entries.
TicketRefundInput refundOf(const QString& item, const QString& price, const QString& count)
{
    TicketRefundInput in;
    in.ticketText = item == u"G01" ? QStringLiteral("泳帽") : QStringLiteral("成人票");
    in.itemId = item;
    in.lineKind = item.startsWith(u'G') ? QStringLiteral("WAT") : QStringLiteral("NOR");
    in.priceText = price;
    in.countText = count;
    in.payment = {QStringLiteral("XianJin"), QStringLiteral("现金")};
    return in;
}

} // namespace

class TstTicketRefund : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;

    Db& db() { return app->branch(); }
    TicketSaleEnv env()
    {
        // Day and shift are both filled in here; refusedWithoutDayOrShift calls envOf itself in
        // order to leave one out.
        return TicketSalePosting::envOf(app->ctx(), kRefundDay.toString(u"yyyy-MM-dd"), QStringLiteral("白班"));
    }
    // Creates a new posting object for every refund, so nothing carries over between two refunds
    // except what is in the database.
    TicketRefundOutcome refund(const TicketRefundInput& in)
    {
        return TicketRefundPosting(db(), app->clock, env()).refund(in);
    }
    // Adds up the rows of the tables a refund writes to. The seeded office has none in them, so 0
    // means that not even a part of a refund remained.
    int written()
    {
        int n = 0;
        for (const char* t : {"CY_OpenDisk", "CY_BuyDish", "CY_CheckOut", "CY_CheckOutDetail",
                              "CK_GoodsChangeLog"})
            n += rowsOf(db(), QString::fromLatin1(t));
        return n;
    }
    // Gives the stock of G01 in warehouse W1 and its overall stock as one text, such as "12/12".
    // The two figures are stored separately, so a refund that updated only one of them would show
    // as unequal halves.
    QString stock()
    {
        return Money::fromVariant(db().scalar(QStringLiteral(
                                      "SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE"
                                      " GoodsID = 'G01' AND WarehouseID = 'W1'")))
                   .toString(0) +
               u'/' +
               Money::fromVariant(db().scalar(
                                      QStringLiteral("SELECT Realnumber FROM CK_Goods WHERE GoodsID = 'G01'")))
                   .toString(0);
    }

private Q_SLOTS:
    // Runs before each data row as well, so each case starts with a stock of 10 and no checkout
    // number drawn.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->ctx().setModuleCode(QStringLiteral("JSF"));
        app->start();
        app->ctx().setMachineName(QStringLiteral("TICKET1"));
        // The milliseconds matter: the bill key is made from the full time, so 14:05:07.123 on
        // this day gives JS261216140507123.
        app->clock.set(QDateTime(kRefundDay, QTime(14, 5, 7, 123)));
        test::seedTicketOffice(db());
        app->loginAs(app->addOperator(QStringLiteral("0006"), QStringLiteral("孙售票"),
                                      QStringLiteral("pw"), {9}));
    }
    void cleanup() { app.reset(); }

    // A refund of a station whose business day or shift is unknown pays nothing out.
    void refusedWithoutDayOrShift_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("shift");
        QTest::newRow("no shift") << "2026-12-16"
                                  << "";
        QTest::newRow("no business date") << "" << QStringLiteral("白班");
    }
    void refusedWithoutDayOrShift()
    {
        QFETCH(QString, day);
        QFETCH(QString, shift);
        // The input itself is valid, so the refusal can only come from the empty day or shift.
        const TicketRefundOutcome out =
            TicketRefundPosting(db(), app->clock, TicketSalePosting::envOf(app->ctx(), day, shift))
                .refund(refundOf(QStringLiteral("G01"), QStringLiteral("15"), QStringLiteral("2")));
        QVERIFY(!out.refunded);
        QCOMPARE(out.message, QStringLiteral("收款记录缺少营业日期或班次,不能保存!"));
        for (const char* table : {"CY_OpenDisk", "CY_BuyDish", "CY_CheckOut", "CY_CheckOutDetail"})
            QCOMPARE(test::rowsOf(db(), QString::fromLatin1(table)), 0);
    }

    // Two tickets at 30 paid back: the rows of a printed sale, count and money negative.
    // The head's summary reads as cash whatever kind is chosen; the payment row keeps it.
    void refundRows_data()
    {
        QTest::addColumn<QString>("kindId");
        QTest::addColumn<QString>("kindName");
        QTest::newRow("cash") << "XianJin" << "现金";
        QTest::newRow("non-cash kind") << "ZhiFuBao" << "支付宝";
    }
    void refundRows()
    {
        QFETCH(QString, kindId);
        QFETCH(QString, kindName);
        TicketRefundInput in = refundOf(QStringLiteral("T01"), QStringLiteral("30"), QStringLiteral("2"));
        in.payment = {kindId, kindName};
        const TicketRefundOutcome out = refund(in);
        QVERIFY2(out.refunded, qPrintable(out.message));
        QCOMPARE(out.money->toString(2), QStringLiteral("60.00"));
        // The bill key carries the clock time down to the millisecond, while the checkout number
        // carries the day and a five-digit counter, here at its first value.
        QCOMPARE(out.ktsn, QStringLiteral("JS261216140507123"));
        QCOMPARE(out.cksn, QStringLiteral("JS26121600001"));
        // YKSN is the bill key with a K in front. PersonNum is negative like the count, but the
        // deposit stays 0.
        COMPARE_COLUMNS(oneRow(db(), QStringLiteral("SELECT * FROM CY_OpenDisk")),
                        (QVariantMap{{"KTSN", out.ktsn}, {"YKSN", "K" + out.ktsn}, {"Status", "3"},
                                     {"DishCardSn", "YSMP"}, {"RoomDetailSN", "YSMP"},
                                     {"RoomDetailName", "印刷门票"}, {"PersonNum", -2},
                                     {"DepositaMoney", 0}, {"BindItemID", ""}, {"BindItemName", ""},
                                     {"CardTypeID", ""}, {"CardTypeName", ""}, {"isCheckout", "y"},
                                     {"IsSnack", "n"}, {"MokuanID", "JSF"}, {"CurPosName", "TICKET1"},
                                     {"Operator", "孙售票"}, {"OpenDate", "2026-12-16"}}));
        // The sign sits in Number alone; Price stays 30, so count times price gives the -60 of the
        // head and the payment row.
        COMPARE_COLUMNS(oneRow(db(), QStringLiteral("SELECT * FROM CY_BuyDish")),
                        (QVariantMap{{"KTSN", out.ktsn}, {"DishSN", "T01"}, {"DishTypeFlag", "NOR"},
                                     {"Number", -2}, {"Price", 30}, {"UnitID", "pcs"},
                                     {"WaiterBanCiID", ""}, {"WaiterGroupID", ""},
                                     {"ParentBuyItemSN", ""}, {"GiveNumber", 0}, {"Memo", ""},
                                     {"isGive", "n"}, {"RoomDetailName", "印刷门票"},
                                     {"BusinessDate", "2026-12-16"}}));
        COMPARE_COLUMNS(oneRow(db(), QStringLiteral("SELECT * FROM CY_CheckOut")),
                        (QVariantMap{{"CKSN", out.cksn},
                                     {"KTSN", out.ktsn},
                                     {"DishCardSn", "YSMP"},
                                     {"ItemMoney", -60},
                                     {"SumMoney", -60},
                                     {"RealMoney", -60},
                                     {"PersonNumber", -2},
                                     {"CheckOutTimes", 1},
                                     {"AgioRate", 1},
                                     {"CheckTypeName", "现金:-60.00"},
                                     {"isCheckOut", "y"},
                                     {"isTransfer", "n"},
                                     {"isBackup", "n"}}));
        // This is where the two data rows differ: the chosen kind is expected here, whereas the
        // head above reads as cash in both.
        COMPARE_COLUMNS(oneRow(db(), QStringLiteral("SELECT * FROM CY_CheckOutDetail")),
                        (QVariantMap{{"KTSN", out.ktsn}, {"CKSN", out.cksn}, {"RealMoney", -60},
                                     {"CheckTypeID", kindId}, {"CheckTypeName", kindName},
                                     {"CheckDate", "2026-12-16"}, {"MokuanID", "JSF"},
                                     {"isTransfer", "n"}}));
        // T01 is no goods item, so no stock movement may be written.
        QCOMPARE(rowsOf(db(), QStringLiteral("CK_GoodsChangeLog")), 0);
    }

    // A goods ticket goes back into this machine's bar: stock up, the day's sales stock-out
    // down (below zero on a day without sales of it).
    void goodsBackIntoStock_data()
    {
        QTest::addColumn<int>("soldBefore");
        QTest::addColumn<int>("outNumber");
        // outNumber is the day's sold quantity less the 2 refunded: 0 - 2 = -2, and 3 - 2 = 1.
        QTest::newRow("no sale that day") << 0 << -2;
        QTest::newRow("after a sale of 3") << 3 << 1;
    }
    void goodsBackIntoStock()
    {
        QFETCH(int, soldBefore);
        QFETCH(int, outNumber);
        TicketSalePosting sale(db(), app->clock, env());
        if (soldBefore > 0) {
            // The earlier sale is reduced to its stock movement, committed before the refund
            // starts so that the refund finds it in the day's log.
            Db::Transaction tx(db());
            sale.StockOutTicketGoods(QStringLiteral("G01"), Money::fromInt(15), Money::fromInt(soldBefore));
            tx.commit();
        }
        const TicketRefundOutcome out =
            refund(refundOf(QStringLiteral("G01"), QStringLiteral("15"), QStringLiteral("2")));
        QVERIFY2(out.refunded, qPrintable(out.message));
        // Starting from 10 pieces, the refund alone gives 12; after a sale of 3 it gives 10 - 3 +
        // 2 = 9.
        const QString left = QString::number(10 - soldBefore + 2);
        QCOMPARE(stock(), left + u'/' + left);
        // One row is expected even after the earlier sale, so the refund must change that row and
        // not add a second. With 3 sold and 2 returned it holds OutNumber 1 and OutMoney 15, and
        // the Real columns the same amounts negated.
        COMPARE_COLUMNS(oneRow(db(), QStringLiteral("SELECT * FROM CK_GoodsChangeLog")),
                        (QVariantMap{{"GoodsID", "G01"}, {"WarehouseID", "W1"}, {"BillType", "BTXS"},
                                     {"CreateDate", "2026-12-16"}, {"isDbOrNlDbOrPd", "n"},
                                     {"InNumber", 0}, {"OutNumber", outNumber},
                                     {"OutMoney", outNumber * 15}, {"RealNumber", -outNumber},
                                     {"RealMoney", -outNumber * 15}, {"isTransfer", "n"}}));
        COMPARE_COLUMNS(oneRow(db(), QStringLiteral("SELECT * FROM CY_BuyDish")),
                        (QVariantMap{{"DishSN", "G01"}, {"DishTypeFlag", "WAT"}, {"Number", -2},
                                     {"Price", 15}, {"WarehouseID", "W1"}}));
        // The stock value counts 4 for each piece and not the sale price of 15: 12 pieces give 48,
        // 9 give 36.
        COMPARE_COLUMNS(oneRow(db(), QStringLiteral("SELECT SumMoney FROM CK_Goods")),
                        (QVariantMap{{"SumMoney", (10 - soldBefore + 2) * 4}}));
    }

    // The checks in their order; a refused refund writes nothing.
    void checks_data()
    {
        QTest::addColumn<bool>("listEmpty");
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // The enum values travel through the data table as int and are compared as int in
        // checks().
        const int none = int(RefundFocus::None), price = int(RefundFocus::Price),
                  count = int(RefundFocus::Count), money = int(RefundFocus::Money);
        // Price and count are wrong here too; that the list is reported shows it is checked first.
        // The rows below fix one field after another to walk through the order.
        QTest::newRow("no tickets") << true << "成人票" << "-1" << "0" << "请设置健身游乐园门票!" << none;
        // A text of one blank counts as no ticket chosen.
        QTest::newRow("no ticket chosen") << false << " " << "-1" << "0" << "请选择门票类型!" << none;
        QTest::newRow("price -1") << false << "成人票" << "-1" << "0" << "请输入门票单价!" << price;
        QTest::newRow("price empty") << false << "成人票" << "" << "2" << "请输入门票单价!" << price;
        // The price of 0 would fail at the money later, so this row shows that the count is
        // checked before the money.
        QTest::newRow("count 0") << false << "成人票" << "0" << "0" << "请输入退票张数!" << count;
        QTest::newRow("count empty") << false << "成人票" << "30" << "" << "请输入退票张数!" << count;
        QTest::newRow("count 1.5") << false << "成人票" << "30" << "1.5" << "请输入退票张数!" << count;
        // A price of 0 is accepted as a price, but 0 times 2 leaves nothing to pay back, so the
        // message and the focus belong to the money.
        QTest::newRow("price 0") << false << "成人票" << "0" << "2" << "请输入退现金!" << money;
    }
    void checks()
    {
        QFETCH(bool, listEmpty);
        QFETCH(QString, ticket);
        QFETCH(QString, price);
        QFETCH(QString, count);
        QFETCH(QString, message);
        QFETCH(int, focus);
        TicketRefundInput in = refundOf(QStringLiteral("T01"), price, count);
        in.ticketListEmpty = listEmpty;
        in.ticketText = ticket;
        const TicketRefundOutcome out = refund(in);
        QVERIFY(!out.refunded);
        QCOMPARE(out.message, message);
        QCOMPARE(int(out.focus), focus);
        QCOMPARE(written(), 0);
        // written() does not include Sys_Maxlsh, so it is checked separately.
        QCOMPARE(rowsOf(db(), QStringLiteral("Sys_Maxlsh")), 0);
    }

    // A refund that fails at any of its writes leaves nothing, the checkout counter and
    // the stock included; the next refund draws the same checkout number.
    void failureLeavesNothing_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("unblock");
        // Renaming a table makes the write to it fail at just that step, after the earlier steps
        // have run; the third column holds the statement that reverses the second.
        QTest::newRow("bill row") << "G01" << "ALTER TABLE CY_OpenDisk RENAME TO X_OpenDisk"
                                  << "ALTER TABLE X_OpenDisk RENAME TO CY_OpenDisk";
        // Here the tables stay in place and the item is marked as stopped: G01 in CK_Goods, T01 in
        // CY_DishDetail.
        QTest::newRow("line, goods no longer sold")
            << "G01" << "UPDATE CK_Goods SET isStop = 'y'" << "UPDATE CK_Goods SET isStop = 'n'";
        QTest::newRow("line, item stopped")
            << "T01" << "UPDATE CY_DishDetail SET isStop = 'y'" << "UPDATE CY_DishDetail SET isStop = 'n'";
        QTest::newRow("stock movement") << "G01" << "ALTER TABLE CK_GoodsChangeLog RENAME TO X_Log"
                                        << "ALTER TABLE X_Log RENAME TO CK_GoodsChangeLog";
        // G01 is used for the late steps so that its stock has to be restored as well.
        QTest::newRow("head") << "G01" << "ALTER TABLE CY_CheckOut RENAME TO X_CheckOut"
                              << "ALTER TABLE X_CheckOut RENAME TO CY_CheckOut";
        QTest::newRow("payment row") << "G01" << "ALTER TABLE CY_CheckOutDetail RENAME TO X_Detail"
                                     << "ALTER TABLE X_Detail RENAME TO CY_CheckOutDetail";
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, item);
        QFETCH(QString, block);
        QFETCH(QString, unblock);
        // Read before the block is applied, as the figure to which the stock must return.
        const QString before = stock();
        db().exec(block);
        const TicketRefundOutcome out =
            refund(refundOf(item, QStringLiteral("15"), QStringLiteral("2")));
        // The block has to be lifted before the checks, because written() counts the tables under
        // their usual names and the second refund needs them.
        db().exec(unblock);
        QVERIFY(!out.refunded);
        QCOMPARE(out.message, QStringLiteral("退票失败!"));
        QCOMPARE(written(), 0);
        QCOMPARE(stock(), before);
        const TicketRefundOutcome next =
            refund(refundOf(item, QStringLiteral("15"), QStringLiteral("1")));
        QVERIFY2(next.refunded, qPrintable(next.message));
        // Still number 00001: had the failed refund kept its number, this one would have drawn
        // 00002.
        QCOMPARE(next.cksn, QStringLiteral("JS26121600001"));
    }

    // Two stations refunding in the same millisecond: two bills, two checkout numbers, the
    // stock raised by both.
    void sameMillisecond()
    {
        // Built once before the race, so that the stations share a finished environment and do not
        // call env() themselves.
        const TicketSaleEnv e = env();
        // The clock stands still throughout, so all ten refunds, two stations in five rounds, see
        // the same millisecond and would get the same bill key from the time alone.
        const QList<QStringList> results =
            test::Race(app->databases().branch(), 2).run(5, [&](Db& station, int, int) {
                const TicketRefundOutcome out = TicketRefundPosting(station, app->clock, e)
                                                    .refund(refundOf(QStringLiteral("G01"),
                                                                     QStringLiteral("15"),
                                                                     QStringLiteral("1")));
                // A round can hand back only text, so both numbers travel in one string separated
                // by a blank, and a failure is recognised by its "error" prefix.
                return out.refunded ? out.ktsn + u' ' + out.cksn
                                    : QStringLiteral("error: ") + out.message;
            });
        // Sets drop duplicates, so a size of 10 after ten refunds proves that no number was given
        // out twice.
        QSet<QString> keys, cksns;
        for (const QStringList& round : results)
            for (const QString& r : round) {
                QVERIFY2(!r.startsWith(u"error"), qPrintable(r));
                keys.insert(r.section(u' ', 0, 0));
                cksns.insert(r.section(u' ', 1, 1));
            }
        QCOMPARE(keys.size(), 10);
        QCOMPARE(cksns.size(), 10);
        // Ten refunds of one piece each on a stock of 10; a lost update would leave less than 20.
        QCOMPARE(stock(), QStringLiteral("20/20"));
    }
};

// The window over the demo venue: what it shows, the money as the fields change, the
// refund by PgDn and what is kept for the next one.
class TstTuiDoorTicket : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;

private Q_SLOTS:
    // The demo office provides what the window needs here; the seeding and login of
    // TstTicketRefund are not used.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        test::openDemoTicketOffice(*app);
    }
    void cleanup() { app.reset(); }

    void refundByPgDn()
    {
        TFrmQT_TuiDoorTicket w(app->ctx());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.qryDoorTicket.isEmpty());
        QCOMPARE(w.EdtTpMpItem->text(), w.qryDoorTicket.text(QStringLiteral("ItemName")));
        QCOMPARE(w.EdtCheckType->text(), QStringLiteral("现金"));
        // focusWidget() gives the child that holds the focus within this window, even if the
        // window is not the active one. The cast is there because QCOMPARE wants both sides to
        // have the same type.
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.EdtTpNumber));
        w.EdtTpPrice->setText(QStringLiteral("128"));
        w.EdtTpNumber->setText(QStringLiteral("2"));
        // The money follows the two fields without a further action: 128 times 2.
        QCOMPARE(w.EdtTpGetMoney->text(), QStringLiteral("256.00"));
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("TFrmQT_TuiDoorTicket")));
        const QString ticket = w.EdtTpMpItem->text();
        // The key goes to the count field, where the operator's focus is, and must still reach the
        // window's refund.
        QTest::keyClick(w.EdtTpNumber, Qt::Key_PageDown);
        QVERIFY2(w.lastOutcome().refunded, qPrintable(w.lastOutcome().message));
        // A successful refund shows no message.
        QVERIFY(app->prompt.texts().isEmpty());
        // Count and money are cleared, while price and ticket stay, so the next refund of the same
        // kind needs only a new count.
        QCOMPARE(w.EdtTpNumber->text(), QStringLiteral("0"));
        QCOMPARE(w.EdtTpGetMoney->text(), QStringLiteral("0.00"));
        QCOMPARE(w.EdtTpPrice->text(), QStringLiteral("128"));
        QCOMPARE(w.EdtTpMpItem->text(), ticket);
        // Finds the payment row through the bill key of the last outcome, since the demo venue may
        // hold other payments.
        QCOMPARE(app->branch()
                     .scalar(QStringLiteral("SELECT RealMoney FROM CY_CheckOutDetail WHERE KTSN = :k"),
                             {{QStringLiteral("k"), w.lastOutcome().ktsn}})
                     .toString()
                     .toDouble(),
                 -256.0);
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.EdtTpNumber));
    }

    // A unit price of 0 passes its own check and is refused by the money, focused there.
    void priceZeroRefusedByTheMoney()
    {
        TFrmQT_TuiDoorTicket w(app->ctx());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.EdtTpPrice->setText(QStringLiteral("0"));
        w.EdtTpNumber->setText(QStringLiteral("2"));
        // Uses the button, so together with the PgDn test both ways to start a refund are covered.
        w.btnOkMpTp->click();
        QCOMPARE(app->prompt.texts(), QStringList{QStringLiteral("请输入退现金!")});
        QCOMPARE(app->prompt.entries.first().icon, Prompt::Icon::Information);
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.EdtTpGetMoney));
        // After a refusal the entry stays as typed, unlike after a refund, which resets the count
        // to 0.
        QCOMPARE(w.EdtTpNumber->text(), QStringLiteral("2"));
    }
};

// Both classes are registered, and the one moc include below serves them both, as they are defined
// in this source file.
KORVANE_TEST_CLASS(TstTicketRefund)
KORVANE_TEST_CLASS(TstTuiDoorTicket)
#include "tst_ticketrefund.moc"
