/*
 * Runs the checkout window and the card-rule functions against a real bill in the test database
 * and compares the bill lines, the totals and the prompts afterwards. Before a test, init()
 * rebuilds the bill with five known lines worth 95 and three card types. A test then fills the
 * shared card member, which the stubbed card dialog hands to the window, and presses the card
 * button, pays, settles or leaves. Some tests skip the window and call ApplyCardTypeRules and
 * UndoCardLineChanges with a request built here. Other stations are played by settleAt(),
 * PartyLock or Race.
 */
#include "CheckoutFixture.h"
#include "Race.h"
#include "TestMain.h"
#include "app/PubDM.h"
#include "frontdesk/checkout/CheckByCard.h"
#include "frontdesk/rotation/PartyLock.h"
#include "ticketdesk/takeaway/CheckoutPost.h"
#include "ticketdesk/takeaway/CheckoutPostWindow.h"

#include <QTest>

using namespace korvane;
// For literals with Chinese text, which have to be decoded as UTF-8; plain ASCII codes go through
// fromLatin1 or QStringLiteral.
static QString U(const char* s) { return QString::fromUtf8(s); }

// The card discount of the checkout: item-type rates, special prices and free items of
// the card type, the whole-bill rate by [Member] isNotAgioAtCheck, the rate reset by the
// reload, the line changes undone when the window is left, and two stations at once.
class TstCardDiscount : public QObject {
    Q_OBJECT
    test::CheckoutFixture fx;
    // Shared between the tests and the dialog handler set in init(): whatever it holds when the
    // dialog opens is the card the window gets.
    CardChoice card;

    // Adds one undiscounted, ungiven line to the current bill. The lsh has to be one letter
    // followed by digits, as ShowOrder is taken from the digits: "L3" gives 903. It has to start
    // with L for lines() to find it.
    void line(const char* lsh, const char* dish, const char* type, const char* number,
              const char* price)
    {
        fx.db().exec(QStringLiteral(
                         "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, MokuanID, DishSN, DishName, "
                         "DishTypeSN, DishTypeFlag, UnitID, Number, Price, AgioRate, IsAgio, isGive, "
                         "isCancel, isItemOfSet, ShowOrder) VALUES (:l, :k, '', 'JSF', :d, :d, :t, "
                         "'NOR', :u, :n, :p, 1, 'y', 'n', 'n', 'n', :o)"),
                     {{QStringLiteral("l"), QString::fromLatin1(lsh)},
                      {QStringLiteral("k"), fx.ktsn},
                      {QStringLiteral("d"), QString::fromLatin1(dish)},
                      {QStringLiteral("t"), QString::fromLatin1(type)},
                      {QStringLiteral("u"), U("份")},
                      {QStringLiteral("n"), QString::fromLatin1(number)},
                      {QStringLiteral("p"), QString::fromLatin1(price)},
                      {QStringLiteral("o"), 900 + QString::fromLatin1(lsh).mid(1).toInt()}});
    }
    // Flattens the L lines into one string so that a test can compare the whole bill at once:
    // fields are parted by "/", rows end with "|". An untouched L1 reads "L1/1/n/0/28/|", the
    // empty end being the audit memo.
    QString lines()
    {
        return fx.rows(QStringLiteral("SELECT BuyItemLsh, AgioRate, isGive, GiveNumber, Price, KeyAuditMemo "
                                      "FROM CY_BuyDish WHERE KTSN = :k AND BuyItemLsh LIKE 'L%' "
                                      "ORDER BY BuyItemLsh"),
                       {{QStringLiteral("k"), fx.ktsn}});
    }
    // The card type goes into the head office database, where ReadCardTypeBinding looks for it,
    // while its rates and items are written through fx.db(). The two flags, "y" or "n", say
    // whether the type binds item rates and whether it binds items.
    void cardType(const char* id, const char* rates, const char* items)
    {
        fx.app->ctx().headOffice().exec(
            QStringLiteral("INSERT INTO HY_CardType (CardTypeID, CardTypeName, isBindAgioItem, "
                           "isBindGiveItem) VALUES (:t, :t, :r, :i)"),
            {{QStringLiteral("t"), QString::fromLatin1(id)},
             {QStringLiteral("r"), QString::fromLatin1(rates)},
             {QStringLiteral("i"), QString::fromLatin1(items)}});
    }
    // Binds a dish to a card type. With op "ZS", number is how many are free; with "TJ", price is
    // the member's price. The unit is the same as the one line() writes.
    void item(const char* type, const char* op, const char* dish, const char* number, const char* price)
    {
        fx.db().exec(QStringLiteral("INSERT INTO HY_CardTypeItem (CardTypeID, MokuanID, ItemCode, UnitID, "
                                    "ItemTypeFlg, OpFlag, ItemNumber, ItemPrice) VALUES (:t, 'JSF', :d, "
                                    ":u, 'NOR', :o, :n, :p)"),
                     {{QStringLiteral("t"), QString::fromLatin1(type)},
                      {QStringLiteral("d"), QString::fromLatin1(dish)},
                      {QStringLiteral("u"), U("份")},
                      {QStringLiteral("o"), QString::fromLatin1(op)},
                      {QStringLiteral("n"), QString::fromLatin1(number)},
                      {QStringLiteral("p"), QString::fromLatin1(price)}});
    }
    // The card the dialog hands back.
    void reads(const char* kind, const char* type, const char* rate, const char* balance = "0")
    {
        // Starting from an empty card keeps available and mayOwe of an earlier call from leaking
        // in. A test that needs those two sets them after calling reads().
        card = {};
        card.cardNo = QStringLiteral("C001");
        card.cardKind = QString::fromLatin1(kind);
        card.cardTypeId = QString::fromLatin1(type);
        card.agioRate = Money::fromString(QString::fromLatin1(rate));
        card.balance = Money::fromString(QString::fromLatin1(balance));
    }
    // Builds what the window would pass on, for tests that call the card rules directly. The
    // binding is read at this moment, so the card type must already exist and the head office must
    // be open.
    CardRuleRequest request(const QString& type)
    {
        CardRuleRequest rq;
        rq.ktsn = fx.ktsn;
        rq.moduleCode = QStringLiteral("JSF");
        rq.cardTypeId = type;
        rq.cardNo = QStringLiteral("C001");
        rq.operatorName = U("孙售票");
        rq.binding = ReadCardTypeBinding(fx.app->ctx().headOffice(), type);
        rq.bill.station = QStringLiteral("TICKET1");
        return rq;
    }
    // A station's settle of the bill as its own checkout window reads it, all in cash.
    void settleAt(const QString& station)
    {
        // This second window serves to read the bill as it stands now; its state is turned into a
        // posting input. The recording posting that open() installs is bypassed, so the settle
        // really changes the database.
        auto other = fx.open();
        CheckoutPostInput in = XdCheckoutPost::inputOf(fx.app->ctx(), *other);
        // Replaces the machine name read from the shared context, so that the settle counts as
        // coming from the given station.
        in.machineName = station;
        in.acceptMoney = in.realMoney;
        const CheckoutPostResult r =
            PostCheckout(fx.db(), fx.app->ctx().headOffice(), fx.app->clock).post(in);
        QVERIFY2(r.posted, qPrintable(r.message));
    }

private slots:
    // Runs before each test and each data row, so no test sees the line changes of another. The
    // five lines add up to 28 + 5 + 5 + 5 + 2 x 26 = 95, the figure the expected totals start
    // from.
    void init()
    {
        fx.setUpBill();
        // Has to come before the cardType() calls below, which write through headOffice().
        QVERIFY(fx.app->ctx().pubDm().openHeadOffice());
        // Only the card's own lines on this bill.
        fx.db().exec(QStringLiteral("DELETE FROM CY_BuyDish WHERE KTSN = :k"), {{QStringLiteral("k"), fx.ktsn}});
        // Chosen to cover the gift rules: three separate lines of WM004 against a gift of 2, and
        // one line of two WM002 against a gift of 1.
        line("L1", "WM001", "WM01", "1", "28");
        line("L2", "WM004", "WM02", "1", "5");
        line("L3", "WM004", "WM02", "1", "5");
        line("L4", "WM004", "WM02", "1", "5");
        line("L5", "WM002", "WM02", "2", "26");
        cardType("RATES", "y", "n");
        cardType("ITEMS", "n", "y");
        cardType("PLAIN", "n", "n");
        // WM01 has a rate in use and WM02 a stopped one, so a rate of 0.5 showing up on L2 to L5
        // would mean that isStop was ignored.
        fx.db().exec(QStringLiteral("INSERT INTO HY_CardTypeAgio (CardTypeID, MokuanID, ItemTypeFalg, "
                                    "ItemTypeID, ItemAgio, isStop) VALUES ('RATES', 'JSF', 'NOR', 'WM01', "
                                    "0.8, 'n'), ('RATES', 'JSF', 'NOR', 'WM02', 0.5, 'y')"));
        item("ITEMS", "ZS", "WM004", "2", "0");
        item("ITEMS", "ZS", "WM002", "1", "0");
        item("ITEMS", "TJ", "WM001", "5", "20");
        // The handler copies card when the dialog opens, not when it is registered, so a test may
        // call reads() again between two presses of the button.
        fx.app->dialogs.on(QStringLiteral("TFrmCY_CheckByCard"), [this](QDialog& d) {
            static_cast<TFrmCY_CheckByCard&>(d).Result = card;
            return int(QDialog::Accepted);
        });
    }
    // The fixture outlives a single test, but its application does not. The windows are locals of
    // the test functions and so are gone before the context they refer to is destroyed here.
    void cleanup() { fx.app.reset(); }

    void itemTypeRatesLeaveTheBillRate()
    {
        reads("IdCard", "RATES", "0.9");
        auto w = fx.open();
        w->btnPkAgioClick();
        // WM01 at 0.8; the stopped WM02 rate is not used.
        QCOMPARE(lines(), U("L1/0.8/n/0/28/|L2/1/n/0/5/|L3/1/n/0/5/|L4/1/n/0/5/|L5/1/n/0/26/"));
        // The card carries a rate of 0.9 of its own, which must not come on top of the item rates.
        QCOMPARE(w->EdtCashAgioRate->text(), QStringLiteral("1"));
        QCOMPARE(w->EdtRealMoney->text(), QStringLiteral("89.40")); // 22.40 + 15 + 52
        QCOMPARE(w->ClientKind, QStringLiteral("IdCard"));
        // The stored-value row is prepared for the card.
        const PaymentRow row = w->logic().PaymentTable.at(w->logic().rowOf(QStringLiteral("IdCard")));
        QCOMPARE(row.VipID, QStringLiteral("C001"));
        // The text is "0.00" and not empty, so PaymentRow::used() already holds for the row
        // although nothing has been paid.
        QCOMPARE(row.Amount, QStringLiteral("0.00"));
    }

    // "ZS" 2 over three lines of 1: two free; "ZS" 1 over a line of 2: none; "TJ" prices.
    // The bill read again after the lines changed starts from the rate 1.
    void boundItemsAndTheRateReset()
    {
        reads("GuaZhang", "ITEMS", "0.9");
        auto w = fx.open();
        w->btnPkAgioClick();
        // The memo names the card that changed the line, with one wording for a member price and
        // another for a free item. L5 keeps its price and stays charged, since its quantity 2 is
        // more than the one free item.
        QCOMPARE(lines(), U("L1/1/n/0/20/会员C001优惠|L2/1/y/1/5/会员C001赠送|L3/1/y/1/5/会员C001赠送|"
                            "L4/1/n/0/5/|L5/1/n/0/26/"));
        QCOMPARE(w->EdtCashAgioRate->text(), QStringLiteral("1"));
        // 87 less the gifts 10
        QCOMPARE(w->EdtRealMoney->text(), QStringLiteral("77.00"));
        // A second read of the card grants no more free items.
        w->btnPkAgioClick();
        // L4 is the line to watch: a second grant of two would have made it free as well.
        QCOMPARE(lines(), U("L1/1/n/0/20/会员C001优惠|L2/1/y/1/5/会员C001赠送|L3/1/y/1/5/会员C001赠送|"
                            "L4/1/n/0/5/|L5/1/n/0/26/"));
    }

    // Left without settling, the lines are as before; a settle keeps them.
    void changesUndoneOnLeaving()
    {
        const QString before = lines();
        reads("GuaZhang", "ITEMS", "1");
        {
            auto w = fx.open();
            // The card is read twice so that leaving has to undo the first read's changes even
            // though a second read came after it.
            w->btnPkAgioClick();
            w->btnPkAgioClick();
            // Proves that the card did change something; otherwise the comparison after the window
            // closes would pass without any undo.
            QVERIFY(lines() != before);
            QTest::keyClick(w->EdtAcceptMoney, Qt::Key_Escape);
        }
        QCOMPARE(lines(), before);
        {
            auto w = fx.open();
            w->btnPkAgioClick();
            // The posting is the fixture's recorder, so what is checked after the block is that
            // closing a settled window does not take the card's changes back.
            QVERIFY(w->Settle(false));
        }
        QVERIFY(lines() != before);
    }

    // A line another station changed meanwhile keeps that change.
    void undoLeavesALineChangedSince()
    {
        // Three changes: the price of L1 and the gifts on L2 and L3.
        const auto changes = ApplyCardTypeRules(fx.db(), request(QStringLiteral("ITEMS")));
        QCOMPARE(changes.size(), 3);
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET Price = 18 WHERE BuyItemLsh = 'L1'"));
        // The result counts the lines put back, here L2 and L3. L1 no longer has the price 20 that
        // the card wrote, so it keeps 18 and its memo too.
        QCOMPARE(
            UndoCardLineChanges(fx.db(), fx.ktsn, request(QStringLiteral("ITEMS")).bill, changes),
            2);
        QCOMPARE(lines(), U("L1/1/n/0/18/会员C001优惠|L2/1/n/0/5/|L3/1/n/0/5/|L4/1/n/0/5/|L5/1/n/0/26/"));
    }

    // The column given tells whether the card's 0.8 reaches the whole bill. Under "e" a
    // stored-value card is refused while it holds money, and under "b" even at 0; the credit
    // customer and the count card get the rate in the rows for these two settings.
    void wholeBillRateSetting_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<bool>("given");
        QTest::newRow("y never") << "y" << "GuaZhang" << "0" << false;
        QTest::newRow("e, stored value 50") << "e" << "IdCard" << "50" << false;
        QTest::newRow("e, stored value 0") << "e" << "IdCard" << "0" << true;
        QTest::newRow("b, count card 50") << "b" << "JiCiCard" << "50" << true;
        QTest::newRow("b, stored value 0") << "b" << "IdCard" << "0" << false;
        QTest::newRow("e, credit customer") << "e" << "GuaZhang" << "50" << true;
        QTest::newRow("b, credit customer") << "b" << "GuaZhang" << "0" << true;
        QTest::newRow("unset") << "" << "IdCard" << "50" << true;
    }
    void wholeBillRateSetting()
    {
        QFETCH(QString, rule);
        QFETCH(QString, kind);
        QFETCH(QString, balance);
        QFETCH(bool, given);
        fx.app->ctx().ini().writeString(QStringLiteral("Member"), QStringLiteral("isNotAgioAtCheck"), rule);
        reads(kind.toLatin1().constData(), "PLAIN", "0.8", balance.toLatin1().constData());
        auto w = fx.open();
        w->btnPkAgioClick();
        // A granted rate is shown with two decimals, while the untouched one reads "1", hence the
        // two different texts.
        QCOMPARE(w->EdtCashAgioRate->text(), given ? QStringLiteral("0.80") : QStringLiteral("1"));
        // The card is remembered whether or not its rate was granted.
        QCOMPARE(w->CardNo, QStringLiteral("C001"));
        // A card refused the rate is granted nothing else: no free items either.
        reads(kind.toLatin1().constData(), "ITEMS", "0.8", balance.toLatin1().constData());
        // Same window and card number, but now a type with bound items. L2 turning free stands for
        // the whole item rule.
        w->btnPkAgioClick();
        QCOMPARE(lines().contains(U("L2/1/y/1/5/会员C001赠送")), given);
    }

    // A stored-value card paying more than it holds is refused only when its flag says
    // "否"; any other flag lets it owe.
    void storedValueBelowNothing_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("否") << U("否") << false;
        QTest::newRow("否 padded") << U(" 否 ") << false;
        QTest::newRow("是") << U("是") << true;
        QTest::newRow("unset") << QString() << true;
        QTest::newRow("other text") << QStringLiteral("n") << true;
    }
    void storedValueBelowNothing()
    {
        QFETCH(QString, flag);
        QFETCH(bool, accepted);
        reads("IdCard", "PLAIN", "1", "50");
        // The payment of 60 is more than these 50, so the flag alone decides the outcome.
        card.available = Money::fromInt(50);
        card.mayOwe = flag;
        auto w = fx.open();
        fx.pay(*w, QStringLiteral("IdCard"), QStringLiteral("60"));
        const PaymentRow row = w->logic().PaymentTable.at(w->logic().rowOf(QStringLiteral("IdCard")));
        // A refused payment leaves the row at "0.00", not empty.
        QCOMPARE(row.Amount, accepted ? QStringLiteral("60.00") : QStringLiteral("0.00"));
        QCOMPARE(fx.app->prompt.texts().contains(U("当前充值卡不允许赊帐消费!")), !accepted);
    }

    // F12 with the received money filled in on opening: the member prices bring the due
    // down and the cash proposed follows it; cash for the rest of a card part is what the
    // card left due.
    void cashProposalsAfterMemberPrices()
    {
        // Must precede open(), as the received money is filled in while the window opens.
        fx.local({QStringLiteral("isAutoWriteGetMoney=y")});
        reads("IdCard", "RATES", "0.9");
        auto w = fx.open();
        QCOMPARE(w->EdtAcceptMoney->text(), QStringLiteral("95.00"));
        QTest::keyClick(w->EdtAcceptMoney, Qt::Key_F12);
        QCOMPARE(w->EdtRealMoney->text(), QStringLiteral("89.40"));
        QCOMPARE(w->EdtAcceptMoney->text(), QStringLiteral("89.40"));
        // The cash button has to follow the due down from 95.00 as well; a stale amount there
        // would come out as 5.60 change.
        QCOMPARE(test::CheckoutFixture::kindButton(*w, QStringLiteral("XianJin"))->text(),
                 U("现金 89.40"));
        QCOMPARE(w->EdtReturnMoney->text(), QStringLiteral("0.00"));
        // Typing 0 takes cash out of the bill, so the next kind is offered the full 89.40 and not
        // the nothing that cash would have left.
        fx.pay(*w, QStringLiteral("XianJin"), QStringLiteral("0"));
        fx.pay(*w, QStringLiteral("ShuaKa"), QStringLiteral("30"));
        QCOMPARE(fx.padOffers.last(), 89.40);
        fx.padAnswers << QStringLiteral("59.40");
        QTest::mouseClick(test::CheckoutFixture::kindButton(*w, QStringLiteral("XianJin")),
                          Qt::LeftButton);
        // 89.40 less the 30 paid by ShuaKa. The received money then counts both parts, 30 + 59.40,
        // and no change is due.
        QCOMPARE(fx.padOffers.last(), 59.40);
        QCOMPARE(w->EdtAcceptMoney->text(), QStringLiteral("89.40"));
        QCOMPARE(w->EdtReturnMoney->text(), QStringLiteral("0.00"));
    }

    // Covers three cards in one window: a rate above 1, an empty result, and a kind that gets its
    // rate but no item rules.
    void refusedAndMissingCards()
    {
        reads("IdCard", "PLAIN", "1.2");
        auto w = fx.open();
        w->btnPkAgioClick();
        QCOMPARE(fx.app->prompt.last(), U("折扣率不能小于0或大于1!"));
        QCOMPARE(w->CardNo, QStringLiteral("C001")); // remembered
        QCOMPARE(w->EdtCashAgioRate->text(), QStringLiteral("1"));
        // The dialog still answers Accepted, but with an empty card, and that clears the client
        // kind kept from the previous read.
        card = {};
        w->btnPkAgioClick();
        QCOMPARE(w->ClientKind, QString());
        // A discount card takes no type rules: only its rate.
        reads("YhkCard", "ITEMS", "0.7");
        w->btnPkAgioClick();
        QCOMPARE(w->EdtCashAgioRate->text(), QStringLiteral("0.70"));
        QVERIFY(!lines().contains(U("赠送")));
    }

    // The window open, another station moves the bill on, then the card is read or the
    // window left: the card's writes and their undo are refused, nothing written.
    void cardAfterBillMovedOn_data()
    {
        QTest::addColumn<bool>("recheckout");   // the window opened on a settled bill
        QTest::addColumn<QString>("elsewhere"); // settles, holds
        QTest::addColumn<bool>("cardFirst");    // the card read before, the window then left
        QTest::newRow("settled elsewhere, card read") << false << "settles" << false;
        QTest::newRow("re-settled elsewhere, card read") << true << "settles" << false;
        QTest::newRow("held elsewhere, card read") << false << "holds" << false;
        QTest::newRow("re-settled elsewhere, card undone") << true << "settles" << true;
        QTest::newRow("settled elsewhere, card undone") << false << "settles" << true;
    }
    // The order of steps matters: the window reads the bill first, then the other station moves it
    // on, and after that the window tries to write. The window's view of the bill is therefore out
    // of date at the moment of the write.
    void cardAfterBillMovedOn()
    {
        QFETCH(bool, recheckout);
        QFETCH(QString, elsewhere);
        QFETCH(bool, cardFirst);
        // Settled before the window opens, so the window starts from a settled bill and the later
        // settle by TICKET2 is a second one. A check of isCheckOut alone could not tell these two
        // apart, as it is "y" both times.
        if (recheckout)
            settleAt(QStringLiteral("TICKET1"));
        reads("IdCard", "ITEMS", "1");
        auto w = fx.open();
        QCOMPARE(w->logic().qryCheck.text(QStringLiteral("isCheckOut")),
                 QString::fromLatin1(recheckout ? "y" : "n"));
        if (cardFirst)
            w->btnPkAgio->click();
        // Taken after an early card read, so in the undo rows it includes the card's changes: a
        // refused undo has to leave them in place.
        const QString before = lines();
        if (elsewhere == u"settles")
            settleAt(QStringLiteral("TICKET2"));
        else
            QCOMPARE(PartyLock(fx.db(), fx.app->clock, QStringLiteral("TICKET2")).lock(fx.ktsn),
                     PartyLockResult::Locked);
        // Read after the other station's step, so the comparison at the end shows that this window
        // left the settle state alone.
        const QString settledAs = fx.rows(
            QStringLiteral("SELECT isCheckOut, CheckOutTimes FROM CY_CheckOut WHERE KTSN = :k"),
            {{QStringLiteral("k"), fx.ktsn}});
        // Drops earlier messages, so that last() below can come from nothing but the refused step.
        fx.app->prompt.clear();
        if (cardFirst)
            QTest::keyClick(w->EdtAcceptMoney, Qt::Key_Escape); // left without settling
        else
            w->btnPkAgio->click();
        QCOMPARE(fx.app->prompt.last(),
                 cardFirst ? U("会员卡折扣未能撤销: 该单据已被其他站点审核,请刷新!")
                           : U("该单据已被其他站点审核,请刷新!"));
        QCOMPARE(lines(), before);
        QCOMPARE(fx.rows(QStringLiteral(
                             "SELECT isCheckOut, CheckOutTimes FROM CY_CheckOut WHERE KTSN = :k"),
                         {{QStringLiteral("k"), fx.ktsn}}),
                 settledAs);
    }

    // Two stations read the card on one bill at once: the free items are granted once.
    void twoStationsGrantOnce()
    {
        // Built once, before the threads start, and then just read by both of them.
        const CardRuleRequest rq = request(QStringLiteral("ITEMS"));
        const auto results = test::Race(fx.app->databases().branch(), 2)
                                 .run(
                                     4,
                                     [&](Db& db, int, int) {
                                         // The number of line changes, passed back as text so that
                                         // a round can be compared as a string list.
                                         return QString::number(ApplyCardTypeRules(db, rq).size());
                                     },
                                     [&](int) {
                                         // The rounds share one bill, so the lines the card
                                         // touches are put back to their state before the card. L5
                                         // is left out because the rules do not change it.
                                         fx.db().exec(QStringLiteral(
                                             "UPDATE CY_BuyDish SET isGive = 'n', GiveNumber = 0, "
                                             "KeyAuditMemo = '', Price = 28, IsAgio = 'y' WHERE "
                                             "BuyItemLsh = 'L1'"));
                                         fx.db().exec(QStringLiteral(
                                             "UPDATE CY_BuyDish SET isGive = 'n', GiveNumber = 0, "
                                             "KeyAuditMemo = '', Price = 5 WHERE DishSN = 'WM004'"));
                                     },
                                     [&](int) {
                                         // Two gifts for both stations together; granting twice
                                         // would reach L4 and give three.
                                         QCOMPARE(fx.count(QStringLiteral(
                                                      "SELECT COUNT(*) FROM CY_BuyDish WHERE isGive = 'y'")),
                                                  2);
                                     });
        for (const QStringList& round : results) {
            QVERIFY2(!round.join(u',').contains(u"error"), qPrintable(round.join(u',')));
            // One station priced and gave; the other found nothing left to give.
            QStringList sorted = round;
            // Either station may win the race, so the answers are sorted: "0" for the loser, then
            // "3" for one price and two gifts.
            sorted.sort();
            QCOMPARE(sorted, (QStringList{QStringLiteral("0"), QStringLiteral("3")}));
        }
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included below it
// for its meta-object code to be built.
KORVANE_TEST_CLASS(TstCardDiscount)
#include "tst_carddiscount.moc"
