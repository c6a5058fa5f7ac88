/*
 * Settles a takeaway bill of 60 against a branch database and a head-office database, then reads
 * the rows back and compares them as short texts. Most tests take the same path: input() reads the
 * bill through a checkout window, edit() and pay() change that input, post() books it, and
 * payments(), settled(), member() and ledgerSum() report what was left behind. The fixture and the
 * window are shared members, rebuilt around every test row, so a test may spoil its data freely. A
 * second settle needs a fresh input read after the first one. The last tests race two connections
 * over the same bill or the same card.
 */
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "app/Clock.h"
#include "app/PubDM.h"
#include "frontdesk/checkout/CheckByCard.h"
#include "ticketdesk/checkout/tests/CheckoutFixture.h"
#include "ticketdesk/takeaway/CheckoutPost.h"
#include "ticketdesk/takeaway/CheckoutPostWindow.h"
#include "ticketdesk/takeaway/TakeawayLineEdits.h"
#include "ticketdesk/takeaway/TakeawayRows.h"
#include "ticketdesk/takeaway/tests/RoomFixture.h"

#include <QTest>
#include <atomic>

using namespace korvane;
// The expected messages and names are Chinese literals, so they are decoded as UTF-8 here;
// QStringLiteral serves for the plain ASCII ones.
static QString U(const char* s) { return QString::fromUtf8(s); }

// The settle of a takeaway bill over both databases: its rows, its card movements, the
// order of the two commits and what a failure of each leaves, and two stations at once.
class TstCheckoutPost : public QObject {
    Q_OBJECT
    test::CheckoutFixture fx;
    // The window the current input was read from. It is a member so that it outlives input(), and
    // it has to go before fx.app does, which cleanup() sees to.
    std::unique_ptr<TFrmXD_Checkout> w;

    // Looked up on every call and not cached, because cleanup() drops the application after each
    // test row and a kept reference would dangle.
    Db& ho() { return fx.app->ctx().headOffice(); }
    AppContext& ctx() { return fx.app->ctx(); }

    // Cards of the head office: stored-value cards, a credit customer, a points card and an
    // attached card of M001.
    void cards()
    {
        // The head office has to be open before the inserts below. A QVERIFY in a helper returns
        // from the helper only, but the failure is recorded, and Qt Test then skips the test
        // function after init().
        QVERIFY(ctx().pubDm().openHeadOffice());
        // The start values are what later results are measured from: M001 holds 500 with 1000
        // spent and 10 points, M002 holds only 50 and may not owe, M003 has the points flag at 0,
        // and M004 begins with no spending and no points. Changing one of them changes the
        // expected texts of many rows.
        ho().exec(U("INSERT INTO HY_Member (MemberID, MemberName, CardName, CardTypeName, SumMoney, "
                    "XFSumMoney, JiFen, isCalJiFenAndAgio, isQianZhangXiaoFei, EndDate, AgioRate) "
                    "VALUES ('M001', '张三', 'A001', '金卡', 500, 1000, 10, '1', '否', "
                    "'2027-12-31', 1), ('M002', '王五', 'A002', '银卡', 50, 0, 0, '1', '否', '', 1), "
                    "('M003', '赵六', 'A003', '银卡', 500, 0, 0, '0', '否', '', 1), ('M004', "
                    "'钱七', 'A004', '银卡', 500, 0, 0, '1', '否', '', 1)"));
        // The customer owes 900 of a limit of 1000, so exactly 100 more still fits; cardRows tests
        // 100 and 100.01 on the two sides of that edge.
        ho().exec(U("INSERT INTO HY_QianYueKF (WldwID, UnitName, GuazhangMoney, LimitMoney, "
                    "XFSumMoney, JiFen, isCalJiFenAndAgio) VALUES ('W001', '温泉旅行社', 900, 1000, "
                    "0, 0, '0')"));
        ho().exec(U("INSERT INTO HY_JFAgioCardDetail (CardCode, CardName, CardTypeName, JiFen, "
                    "XFSumMoney, isCalJiFenAndAgio, EndDate, AgioRate) VALUES ('J001', 'JF01', "
                    "'积分卡', 100, 0, '1', '2026-06-30', 1)"));
        // The attached card has its own holder and face number but no balance here. That lets a
        // test tell whose name is printed and whose money is taken.
        ho().exec(U("INSERT INTO HY_AttachCard (CardCode, SupCardCode, CardMode, ClientName, "
                    "CardTypeName, CardName, EndDate) VALUES ('F001', 'M001', 'IdCard', '李四', "
                    "'副卡', 'A001-1', '2027-12-31')"));
    }

    // Runs a head-office query with the card code bound as :c and joins cells with a slash and
    // rows with a bar. Every cell passes through Money and shortNumber, so the result does not
    // depend on how the database types a column: M001 reads 500/1000/10/1. Select numeric columns
    // only. A card that is not there gives an empty text.
    QString card(const QString& sql, const QString& code)
    {
        QStringList out;
        QSqlQuery q = ho().query(sql, {{QStringLiteral("c"), code}});
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << shortNumber(Money::fromVariant(q.value(i)));
            out << cells.join(u'/');
        }
        return out.join(u'|');
    }
    QString member(const QString& id)
    {
        return card(U("SELECT SumMoney, XFSumMoney, JiFen, AgioRate FROM HY_Member WHERE MemberID = :c"), id);
    }
    // The card's ledger adds up to what its row moved from its start.
    Money ledgerSum(const QString& code)
    {
        // COALESCE turns the NULL sum of a card without movements into 0, so an untouched card
        // compares equal to Money().
        return Money::fromVariant(ho().scalar(
            U("SELECT COALESCE(SUM(CardValue), 0) FROM HY_CardValueOpLog WHERE CardCode = :c"),
            {{QStringLiteral("c"), code}}));
    }

    // Opens the bill in a checkout window and takes the posting input from it. The assignment to w
    // builds the new window before it destroys the old one, so tests that open the bill a second
    // time call w.reset() first. The received amount is set to the due because a settle with less
    // received is refused.
    CheckoutPostInput input()
    {
        w = fx.open();
        CheckoutPostInput in = XdCheckoutPost::inputOf(ctx(), *w);
        in.acceptMoney = in.realMoney; // the cashier took the due
        return in;
    }
    // Finds the payment row of a kind, or appends one. The returned reference points into
    // in.payments, so it is good only until the next append. Asking twice for a kind gives the
    // same row, and a later amount overwrites the earlier one.
    static PaymentRow& row(CheckoutPostInput& in, const QString& kind)
    {
        for (PaymentRow& r : in.payments) {
            if (r.CheckTypeID == kind)
                return r;
        }
        PaymentRow r;
        // A kind the window did not prepare gets its code as its name. That is why the summaries
        // show MeiYuan:5 or DaiJin:60 beside the Chinese names of the prepared kinds.
        r.CheckTypeID = kind;
        r.CheckTypeName = kind;
        in.payments.append(r);
        return in.payments.last();
    }
    // "kind=amount[@card[/attached]][*rate]" separated by blanks.
    static void pay(CheckoutPostInput& in, const QString& payments)
    {
        // For IdCard=60.00@M001/F001 the kind is IdCard, the amount 60.00, the card M001 and the
        // attached card F001. For MeiYuan=5.00*6.5 the amount is 5.00 and the rate 6.5.
        for (const QString& p : payments.split(u' ', Qt::SkipEmptyParts)) {
            QString kind = p.section(u'=', 0, 0), rest = p.section(u'=', 1);
            PaymentRow& r = row(in, kind);
            // The rate is cut off first, since it stands last in the notation; left in place it
            // would end up in the amount or in the card number.
            if (rest.contains(u'*')) {
                r.toRmbRate = Money::fromString(rest.section(u'*', 1));
                rest = rest.section(u'*', 0, 0);
            }
            r.Amount = rest.section(u'@', 0, 0);
            r.KeyOperator = U("孙售票");
            if (rest.contains(u'@')) {
                const QString c = rest.section(u'@', 1);
                r.VipType = kind;
                r.VipID = c.section(u'/', 0, 0);
                // Without a slash this section is empty, so the row names no attached card.
                r.AttachVipID = c.section(u'/', 1);
            }
        }
    }
    // "real=.. dep=.. sum=.. gifts=.. base=.. accept=.." over the window's bill of 60.
    static void edit(CheckoutPostInput& in, const QString& edits)
    {
        // Edits apply from left to right. The key real also sets the received amount, so an accept
        // meant to differ from it has to come later in the text. An unknown key is ignored
        // silently, which makes a misspelt one look like no edit at all.
        for (const QString& e : edits.split(u' ', Qt::SkipEmptyParts)) {
            const QString k = e.section(u'=', 0, 0);
            const Money v = Money::fromString(e.section(u'=', 1));
            if (k == u"shift")
                in.shiftName = e.section(u'=', 1);
            else if (k == u"real")
                in.realMoney = in.acceptMoney = v;
            else if (k == u"dep")
                in.deposit = v;
            else if (k == u"sum")
                in.sumMoney = v;
            else if (k == u"gifts")
                in.inGifts = v;
            else if (k == u"base")
                in.sums.pointsBase = v;
            else if (k == u"accept")
                in.acceptMoney = v;
        }
    }
    // Calls the posting directly, without the window's settle command, so no approval dialog comes
    // into play. Each call builds its own PostCheckout, hence a hook given to one call does not
    // fire in the next; commitFailures relies on that for its retry.
    CheckoutPostResult post(const CheckoutPostInput& in, std::function<void(PostCheckout::Stage)> hook = {})
    {
        PostCheckout posting(fx.db(), ho(), fx.app->clock);
        if (hook)
            posting.setStageHook(std::move(hook));
        return posting.post(in);
    }
    // Gives the payment rows of the bill as kind/amount/rate/card kind/card, joined by bars. The
    // sort by kind and then amount makes the text independent of the order in which the payments
    // were entered. No rows give an empty text.
    QString payments()
    {
        return fx.rows(U("SELECT CheckTypeID, RealMoney, ToRmbRate, VipType, VipID FROM "
                         "CY_CheckOutDetail WHERE KTSN = :k ORDER BY CheckTypeID, RealMoney"),
                       {{QStringLiteral("k"), fx.ktsn}});
    }
    // Condenses the bill's state into one text: settled flag, number of settles, table status,
    // table settled flag and lock. An open bill reads n/0/0/n/n, one settled once y/1/1/y/n and
    // one settled again y/2/1/y/n, so a comparison also proves that the lock was released.
    QString settled()
    {
        return fx.rows(U("SELECT C.isCheckOut, C.CheckOutTimes, O.Status, O.isCheckout, O.isLock "
                         "FROM CY_CheckOut C JOIN CY_OpenDisk O ON O.KTSN = C.KTSN WHERE C.KTSN = :k"),
                       {{QStringLiteral("k"), fx.ktsn}});
    }
    // A first settle with the payments and a fresh input for the re-checkout.
    CheckoutPostInput settleThenRecall(const QString& first)
    {
        CheckoutPostInput in = input();
        pay(in, first);
        const CheckoutPostResult r = post(in);
        // QVERIFY2 expands to a plain return, which a function returning a value cannot contain,
        // so it sits in a lambda. A failure is recorded but the helper runs on.
        [&] { QVERIFY2(r.posted, qPrintable(r.message)); }();
        // The second input must come from a window opened after the settle, as it has to carry the
        // stored number and the earlier payments. Callers that pay differently clear those amounts
        // first.
        w.reset();
        return input();
    }

private Q_SLOTS:
    void init()
    {
        // The bill comes first, because cards() reaches the head office through the application
        // context. Both run before every data row, so no row sees what another one booked.
        fx.setUpBill();
        cards();
    }
    void cleanup()
    {
        // The window was opened on the application's context, so it is destroyed while that
        // context still exists.
        w.reset();
        fx.app.reset();
    }

    // What a settle writes for the kinds paid: the summary and the payment rows
    // (kind/money/rate/card), or the refusal and nothing written.
    void postings_data()
    {
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QString>("pays");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("message");
        // The deposit covers the whole bill, nothing is due, and so the settle writes no payment
        // row and names the deposit in the summary.
        QTest::newRow("deposit only") << "real=0 dep=60" << "" << U("押金") << "" << "";
        QTest::newRow("vouchers") << "real=0 gifts=60" << "" << U("赠劵") << "" << "";
        // With no amount entered the whole due is booked as cash. The summary then shows 60.00
        // with both decimals, whereas entered amounts appear shortened, such as 20 for 20.00.
        QTest::newRow("cash only, nothing entered") << "" << "" << U("现金:60.00") << "XianJin/60/1//" << "";
        QTest::newRow("cash 20 with a card 40")
            << "" << "XianJin=20.00 IdCard=40.00@M001" << U("现金:20 充值卡:40")
            << "IdCard/40/1/IdCard/M001|XianJin/20/1//" << "";
        // 5 at rate 6.5 is worth 32.50, and with 27.50 in cash that makes 60. The row keeps the 5
        // and the rate, not the converted value.
        QTest::newRow("a kind at rate 6.5")
            << "" << "XianJin=27.50 MeiYuan=5.00*6.5" << U("现金:27.5 MeiYuan:5")
            << "MeiYuan/5/6.5//|XianJin/27.5/1//" << "";
        // A rate of 0 marks an amount taken at face value: 60 counts as 60 and is stored with rate
        // 1. Multiplying by the 0 would leave the bill unpaid.
        QTest::newRow("a kind taken as it is counts once")
            << "" << "DaiJin=60.00*0" << "DaiJin:60" << "DaiJin/60/1//" << "";
        // The kind may exceed the due, and the difference goes back as cash: 60 less 100 gives a
        // cash row of -40. The summary names only the voucher kind.
        QTest::newRow("a voucher kind over the due: cash back")
            << "" << "DaiJin=100.00" << "DaiJin:100" << "DaiJin/100/1//|XianJin/-40/1//" << "";
        // A card may pay only what the other kinds leave. Here that is 60 less 30, so 40 from the
        // card is refused before any row is written.
        QTest::newRow("a card over the due less the others")
            << "" << "DaiJin=30.00 IdCard=40.00@M001" << "" << ""
            << U("充值卡金额超出(应收金额－其它结帐方式的金额和)!");
        // A card that was read but pays nothing still gets its row at 0, so the bill keeps a trace
        // of which card was presented.
        QTest::newRow("a card row at 0 pays nothing")
            << ""
            << "XianJin=60.00 IdCard=0.00@M001" << U("现金:60 充值卡:0")
            << "IdCard/0/1/IdCard/M001|XianJin/60/1//"
            << "";
        QTest::newRow("a negative card amount tops up nothing")
            << "" << "IdCard=-10.00@M001" << "" << "" << U("充值卡金额应大于0!");
        // One cent above the due of 60 is already refused, so the comparison allows no tolerance.
        QTest::newRow("a credit amount over the due")
            << "" << "GuaZhang=60.01@W001" << "" << ""
            << U("挂帐金额超出(应收金额－其它结帐方式的金额和)!");
        QTest::newRow("received below due") << "accept=59" << "" << "" << ""
                                            << U("实收金额应大于或等于应收金额");
        QTest::newRow("cash without the station's shift")
            << "shift="
            << "XianJin=60.00"
            << ""
            << "" << U("收款记录缺少营业日期或班次,不能保存!");
    }
    void postings()
    {
        QFETCH(QString, edits);
        QFETCH(QString, pays);
        QFETCH(QString, summary);
        QFETCH(QString, rows);
        QFETCH(QString, message);
        // The input is read first, then edited, then paid, because edit() and pay() both work on
        // the input the window delivered.
        CheckoutPostInput in = input();
        edit(in, edits);
        pay(in, pays);
        const CheckoutPostResult r = post(in);
        QCOMPARE(r.message, message);
        QCOMPARE(r.posted, message.isEmpty());
        QCOMPARE(payments(), rows);
        // A refusal has to leave both sides as they were: the bill open at the branch and the card
        // M001 at its start values in the head office.
        if (!r.posted) {
            QCOMPARE(settled(), QStringLiteral("n/0/0/n/n"));
            QCOMPARE(member(QStringLiteral("M001")), QStringLiteral("500/1000/10/1"));
            return;
        }
        QCOMPARE(r.usedKindNames, summary);
        QCOMPARE(settled(), QStringLiteral("y/1/1/y/n"));
        // The summary and the number handed back must be the ones stored on the bill, since the
        // caller shows them without reading the row again.
        QCOMPARE(fx.rows(U("SELECT CheckTypeName, CKSN FROM CY_CheckOut WHERE KTSN = :k"),
                         {{QStringLiteral("k"), fx.ktsn}}),
                 summary + u'/' + r.cksn);
        // All three lines of the fixture's bill must carry the settled flag; a line left at n
        // would be treated as new by the next re-checkout.
        QCOMPARE(fx.count(U("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND isCheckOut = 'y'"),
                          {{QStringLiteral("k"), fx.ktsn}}),
                 3);
    }

    // The room's credit is tested again where the charge row is written: what the room
    // module used of it since the button was pressed refuses the settle, and nothing is
    // written; a bill with an account may go past it (its approval came at the button).
    void roomChargeRechecksCredit_data()
    {
        QTest::addColumn<QString>("room"); // room/GKTSN/guest bill
        QTest::addColumn<QString>("usedSince");
        QTest::addColumn<QString>("message");
        const QString refused = U("客房代收不能大于客单余额!");
        QTest::newRow("room, credit still there") << "1001/K1001/K1001"
                                                  << ""
                                                  << "";
        QTest::newRow("room, used meanwhile")
            << "1001/K1001/K1001"
            << "UPDATE KF_OpenRoom SET YuEShu = 450 WHERE KTSN = 'K1001'" << refused;
        QTest::newRow("room with an account, past its credit") << "1002/K1002/K1002"
                                                               << ""
                                                               << "";
        // Sets the used figure to 10 below the credit line for the rooms of the group, which
        // leaves 10 for a charge of 60. The room itself is asked for, but the credit of its group
        // decides.
        QTest::newRow("room of a group, the group used meanwhile")
            << "1010/G001/K1010"
            << "UPDATE KF_OpenRoom SET YuEShu = XingYongEd - 10 WHERE GKTSN = 'G001'" << refused;
        // Clearing WLDWID takes the contract away and the charge is refused. The next row changes
        // the credit in the same way but keeps the contract, and passes.
        QTest::newRow("group bill used meanwhile")
            << "/G001/"
            << "UPDATE KF_OpenOrder SET YuEShu = 1980, WLDWID = ''" << refused;
        QTest::newRow("group bill with a contract, used meanwhile")
            << "/G001/"
            << "UPDATE KF_OpenOrder SET YuEShu = 1980"
            << "";
    }
    void roomChargeRechecksCredit()
    {
        QFETCH(QString, room);
        QFETCH(QString, usedSince);
        QFETCH(QString, message);
        test::addRooms(fx.db());
        CheckoutPostInput in = input();
        PaymentRow& r = row(in, QStringLiteral("KFCheck"));
        r.Amount = QStringLiteral("60.00");
        // The three parts of the room text travel in the card columns of the payment row. A group
        // bill such as /G001/ leaves the room and the guest bill empty.
        r.VipType = room.section(u'/', 0, 0);
        r.VipID = room.section(u'/', 1, 1);
        r.AttachVipID = room.section(u'/', 2, 2);
        // Runs after input() has read the bill and before the posting starts, so only the check
        // made while the charge row is written can notice the change.
        if (!usedSince.isEmpty())
            fx.db().exec(usedSince);
        const CheckoutPostResult res = post(in);
        QCOMPARE(res.message, message);
        QCOMPARE(res.posted, message.isEmpty());
        // The charge appears in the room module under the bill's own number, once for a settled
        // bill and not at all for a refused one.
        QCOMPARE(fx.count(U("SELECT COUNT(*) FROM KF_OpenItem WHERE YSDH = :k"),
                          {{QStringLiteral("k"), fx.ktsn}}),
                 res.posted ? 1 : 0);
        if (!res.posted) {
            QCOMPARE(settled(), QStringLiteral("n/0/0/n/n"));
            QCOMPARE(payments(), QString());
        }
    }

    // F12 reads a stored-value card for its rate: the bill is priced at all four of the
    // rate's decimals and the card row is prepared at 0. The guest then pays cash; either
    // settle key settles the bill, and the card, which paid nothing, keeps its money.
    void cardReadThenCash_data()
    {
        QTest::addColumn<char>("key");
        QTest::newRow("+ prints and settles") << '+';
        QTest::newRow("- settles") << '-';
    }
    void cardReadThenCash()
    {
        QFETCH(char, key);
        // Stands in for the card dialog that F12 opens: the handler is registered under the
        // dialog's class name, which makes the cast below valid. It answers with M001, a balance
        // of 500 and the rate 0.875.
        fx.app->dialogs.on(QStringLiteral("TFrmCY_CheckByCard"), [](QDialog& d) {
            CardChoice c;
            c.cardNo = QStringLiteral("M001");
            c.cardKind = QStringLiteral("IdCard");
            c.balance = c.available = Money::fromInt(500);
            c.agioRate = Money::fromString(QStringLiteral("0.875"));
            static_cast<TFrmCY_CheckByCard&>(d).Result = c;
            return int(QDialog::Accepted);
        });
        // Every line of the bill of 60 takes the whole-bill rate.
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET IsAgio = 'y' WHERE KTSN = :k"),
                     {{QStringLiteral("k"), fx.ktsn}});
        // This test goes through the window and the real settle command, not through post(),
        // because the keys are what it is about. Bill key, posting and printer are all set before
        // the window is shown.
        XdCheckoutPost program(ctx());
        w = std::make_unique<TFrmXD_Checkout>(ctx());
        w->BillKey = fx.ktsn;
        w->setPosting(&program);
        w->setPrinter(&fx.printer);
        w->show();
        QTest::keyClick(w.get(), Qt::Key_F12);
        QCOMPARE(w->EdtCashAgioRate->text(), QStringLiteral("0.875"));
        // 60 at 0.875 is 52.50. A rate cut to two decimals, 0.88, would give 52.80 instead, which
        // is what the three-decimal rate is there to catch.
        QCOMPARE(w->EdtRealMoney->text(), QStringLiteral("52.50"));
        fx.pay(*w, QStringLiteral("XianJin"), QStringLiteral("52.50"));
        QTest::keyClick(w.get(), key);
        // The settle must not ask or report anything; listing the texts in the failure message
        // shows at once which prompt came up.
        QVERIFY2(fx.app->prompt.texts().isEmpty(), qPrintable(fx.app->prompt.texts().join(u'|')));
        QCOMPARE(w->Result, QStringLiteral("y"));
        QCOMPARE(settled(), QStringLiteral("y/1/1/y/n"));
        // The card row prepared by F12 is stored with amount 0 beside the cash row, and the two
        // checks that follow make sure neither balance nor ledger moved with it.
        QCOMPARE(payments(), QStringLiteral("IdCard/0/1/IdCard/M001|XianJin/52.5/1//"));
        QCOMPARE(member(QStringLiteral("M001")).section(u'/', 0, 0), QStringLiteral("500"));
        QCOMPARE(ledgerSum(QStringLiteral("M001")), Money());
    }

    void effectiveRate()
    {
        CheckoutPostInput in;
        in.sumMoney = Money::fromInt(100);
        in.realMoney = Money::fromInt(80);
        in.deposit = Money::fromInt(10);
        in.inGifts = Money::fromInt(5);
        // The paid amount, the deposit and the gifts all count as money received: 80 + 10 + 5 over
        // a sum of 100 gives 0.95.
        QCOMPARE(EffectiveAgioRate(in), Money::fromString(QStringLiteral("0.95")));
        // A sum of zero gives the rate 1, so an empty bill counts as undiscounted and nothing is
        // divided by zero.
        in.sumMoney = Money();
        QCOMPARE(EffectiveAgioRate(in), Money::fromInt(1));
    }

    // The whole-bill discount through the settle command: who must approve and whose
    // limit holds.
    void approval_data()
    {
        QTest::addColumn<QString>("opAudit");
        QTest::addColumn<QString>("opRate");
        QTest::addColumn<QString>("billRate");
        QTest::addColumn<QString>("approverRate");
        QTest::addColumn<QString>("clientKind");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("auditor"); // empty: not settled
        QTest::addColumn<QString>("told");
        QTest::newRow("no discount, no approval") << "n" << "0.8" << "1" << "" << "" << false << U("孙售票") << "";
        // The bill's rate 0.95 is milder than the seller's limit 0.8, yet approval is asked
        // because the seller has no right to discount at all. The approver's limit 0.9 covers it.
        QTest::newRow("not allowed to discount: 0.95 asked")
            << "n" << "0.8" << "0.95" << "0.9" << "" << true << U("王经理") << "";
        // A lower rate means a larger discount. 0.75 lies below the seller's 0.8 and also below
        // the approver's 0.78, so the approval is given but does not reach far enough.
        QTest::newRow("own limit 0.8, rate 0.75: approver 0.78 too weak")
            << "y" << "0.8" << "0.75" << "0.78" << "" << true << "" << U("审核人的折扣权限不够!");
        QTest::newRow("own limit 0.8, rate 0.75: approver 0.7")
            << "y" << "0.8" << "0.75" << "0.7" << "" << true << U("王经理") << "";
        // The same 0.75 passes without a question when it comes with a points card, and the seller
        // is then stored as the one who approved.
        QTest::newRow("a card's discount without approval")
            << "y" << "0.8" << "0.75" << "" << "JiFenCard" << false << U("孙售票") << "";
    }
    void approval()
    {
        QFETCH(QString, opAudit);
        QFETCH(QString, opRate);
        QFETCH(QString, billRate);
        QFETCH(QString, approverRate);
        QFETCH(QString, clientKind);
        QFETCH(bool, asked);
        QFETCH(QString, auditor);
        QFETCH(QString, told);
        // The rights are changed before the seller logs in again, so that a session which reads
        // them at login carries the values of this row.
        fx.db().exec(U("UPDATE Sys_Account SET isAgioAudit = :a, AgioRate = :r WHERE EmployeName = '孙售票'"),
                     {{QStringLiteral("a"), opAudit}, {QStringLiteral("r"), opRate}});
        fx.app->loginAs(fx.seller);
        fx.settings({QStringLiteral("isAgioAudit=n")});
        fx.db().exec(U("UPDATE CY_BuyDish SET IsAgio = 'y'"));
        // Plays an approver who always agrees and lends the row's rate as limit. The requested
        // code is noted in fx.approvals, which is how the test later tells whether the discount
        // was what needed approval.
        fx.app->dialogs.on(QStringLiteral("TFrmSys_CardAuditLogin"), [&](QDialog& d) {
            auto& a = static_cast<TFrmSys_CardAuditLogin&>(d);
            fx.approvals << a.AuditCode;
            a.AuditResult = QStringLiteral("y");
            a.AuditOperator = U("王经理");
            a.AuditAgioRate = approverRate.toDouble();
            return int(QDialog::Accepted);
        });
        w = fx.open();
        XdCheckoutPost posting(ctx());
        w->setPosting(&posting);
        // Setting the text does not stand for a finished entry, so the totals are recalculated
        // explicitly. Only then is the new due known that is copied into the received amount, and
        // the cash line follows last.
        w->EdtCashAgioRate->setText(billRate);
        QVERIFY(w->RecalcTotals());
        w->EdtAcceptMoney->setText(w->EdtRealMoney->text());
        w->RecalcCash();
        if (!clientKind.isEmpty()) {
            w->ClientKind = clientKind;
            w->CardNo = QStringLiteral("J001");
        }
        // Drops whatever was reported during the preparation, so that the texts compared below
        // come from the settle alone.
        fx.app->prompt.clear();
        const bool posted = w->Settle(false);
        QCOMPARE(fx.approvals.contains(QStringLiteral("AgioRate")), asked);
        QCOMPARE(posted, !auditor.isEmpty());
        QCOMPARE(fx.app->prompt.texts().join(u'|'), told);
        // A settled bill stores its approver. After a refusal the button must be usable again, or
        // the cashier could not try with another approver.
        if (posted)
            QCOMPARE(fx.rows(U("SELECT AgioAuditor FROM CY_CheckOut WHERE KTSN = :k"),
                             {{QStringLiteral("k"), fx.ktsn}}),
                     auditor);
        else
            QVERIFY(w->btnPrintCheckBill->isEnabled());
    }

    // The day's first number, then a re-checkout of the bill with a line added and another
    // amount: same number, counted twice, the payments replaced and the change logged.
    void numberAndRecheckout()
    {
        CheckoutPostInput in = input();
        const CheckoutPostResult first = post(in);
        QVERIFY2(first.posted, qPrintable(first.message));
        const QString day = in.businessDate;
        // The number is the module code, the business date as two digits each for year, month and
        // day, and a five-digit counter. A business date of 2026-03-09 would give JSF26030900001.
        QCOMPARE(first.cksn, QStringLiteral("JSF") + day.mid(2, 2) + day.mid(5, 2) + day.mid(8, 2) +
                                 QStringLiteral("00001"));
        w.reset();
        // The added line is worth 2 times 5, which lifts the bill from 60 to 70.
        fx.db().exec(U("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, DishTypeFlag, "
                       "Number, Price, AgioRate, UnitID, isCancel, isCheckOut, isItemOfSet, "
                       "WarehouseID) VALUES ('X1', :k, 'WM004', '例汤', 'NOR', 2, 5, 1, "
                       "'份', 'n', 'n', 'n', '002')"),
                     {{QStringLiteral("k"), fx.ktsn}});
        CheckoutPostInput again = input();
        QVERIFY(again.wasSettled);
        QCOMPARE(again.sumMoney, Money::fromInt(70));
        edit(again, QStringLiteral("real=70"));
        const CheckoutPostResult second = post(again);
        QVERIFY2(second.posted, qPrintable(second.message));
        // A re-checkout keeps the number and raises only the count of settles; drawing a new
        // number would leave a gap and break the link to the first receipt.
        QCOMPARE(second.cksn, first.cksn);
        QCOMPARE(settled(), QStringLiteral("y/2/1/y/n"));
        QCOMPARE(payments(), QStringLiteral("XianJin/70/1//"));
        // The log line has to name the lines added, the old and new total, the old and new due and
        // the payments of both settles, together with the operator, the station and the module.
        QCOMPARE(fx.rows(U("SELECT CKSN, Operator, OpLog, CurPosName, MokuanID FROM CY_ReCheckOutLog")),
                 first.cksn + U("/孙售票/例汤(2 份)；总金额：60-->70.00；应收金额：60-->70.00；付款：现金:60.00-->现金:70.00；/TICKET1/JSF"));
    }

    // Card rows as the head office books them: the card row (SumMoney/XFSumMoney/JiFen/
    // AgioRate of the card named), the payment row's points, and the refusals.
    void cardRows_data()
    {
        QTest::addColumn<QString>("setup"); // settings and bands
        QTest::addColumn<QString>("edits");
        QTest::addColumn<QString>("pays");
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("jiFen"); // BillJiFen of the payment rows
        QTest::addColumn<QString>("message");
        // 900 owed plus 100 is exactly the limit of 1000, which is still allowed. For this
        // customer the expected figure is the amount owed, not a card balance.
        QTest::newRow("credit 100 up to the limit")
            << "" << "real=100 sum=100" << "GuaZhang=100.00@W001" << "W001" << "1000" << "0" << "";
        QTest::newRow("credit 100.01 past the limit")
            << "" << "real=100.01 sum=100.01" << "GuaZhang=100.01@W001" << "W001" << "900" << ""
            << U("本次挂帐金额与原先的挂帐金额之和大于挂帐上限!");
        QTest::newRow("balance 50 paying 60, may not owe")
            << "" << "" << "IdCard=60.00@M002" << "M002" << "50/0/0/1" << ""
            << U("当前充值卡不允许赊帐消费!");
        // With the permission to owe, 50 less 60 leaves -10 and the settle goes through. The next
        // row shows that a flag of NULL counts as permission too; only an explicit refusal blocks.
        QTest::newRow("balance 50 paying 60, may owe")
            << "owe" << "" << "IdCard=60.00@M002" << "M002" << "-10/60/60/1" << "60" << "";
        QTest::newRow("balance 50 paying 60, flag unset")
            << "unset" << "" << "IdCard=60.00@M002" << "M002" << "-10/60/60/1" << "60" << "";
        // The points flag of M003 is 0: the balance and the spending move by 60, the points stay
        // at 0 and the payment row notes 0.
        QTest::newRow("a card without points")
            << "" << "" << "IdCard=60.00@M003" << "M003" << "440/60/0/1" << "0" << "";
        // Under norm 0 the points equal the bill's base of 88.5, not the 60 paid. Under norm 2 in
        // the next row they are the base times JiFenPercent, 88.5 × 0.1 = 8.85.
        QTest::newRow("norm 0: the base") << "norm=0" << "base=88.5" << "IdCard=60.00@M004"
                                          << "M004" << "440/60/88.5/1" << "88.5" << "";
        QTest::newRow("norm 2: a share") << "norm=2" << "base=88.5" << "IdCard=60.00@M004"
                                         << "M004" << "440/60/8.85/1" << "8.85" << "";
        // A base of 100 ends one band and begins the next. The result is 12 and not 5, so a band
        // includes its lower limit and leaves the shared edge to the band above.
        QTest::newRow("norm 1: the band of 100") << "norm=1 bands" << "base=100" << "IdCard=60.00@M004"
                                                 << "M004" << "440/60/12/1" << "12" << "";
        // 250 lies above the last band, which ends at 200. The settle is refused instead of
        // booking no points, and the card stays untouched.
        QTest::newRow("norm 1: above every band")
            << "norm=1 bands" << "base=250" << "IdCard=60.00@M004" << "M004" << "500/0/0/1" << ""
            << U("会员管理中的消费积分基准没有设置完整,请重新设置后再结帐!");
        // The card starts with rate 0.5 and 0 points. The 60 points just earned fall into the band
        // from 0 to 1000, so the card takes over that band's rate of 0.9.
        QTest::newRow("rate band 0.9") << "rate=0.9" << "base=60" << "IdCard=60.00@M004" << "M004"
                                       << "440/60/60/0.9" << "60" << "";
        QTest::newRow("rate band 1 is taken") << "rate=1" << "base=60" << "IdCard=60.00@M004"
                                              << "M004" << "440/60/60/1" << "60" << "";
        // A band with rate 0 is not taken over and the card keeps its 0.5, since a rate of 0 would
        // make later bills free.
        QTest::newRow("rate band 0 never") << "rate=0" << "base=60" << "IdCard=60.00@M004" << "M004"
                                           << "440/60/60/0.5" << "60" << "";
        QTest::newRow("rate without a band")
            << "rate=none" << "base=60" << "IdCard=60.00@M004" << "M004" << "500/0/0/0.5" << ""
            << U("会员管理中的积分折扣率基准没有设置完整,请重新设置后再结帐!");
        // The 60 points of the bill go to one of the two cards only. M001 pays 30 but stays at 10
        // points, and the rows hold 0 and 60, not 60 twice.
        QTest::newRow("two cards earn once")
            << "" << "base=60" << "IdCard=30.00@M004 GiveCard=30.00@M001" << "M001"
            << "470/1030/10/1" << "0|60" << "";
        QTest::newRow("an attached card pays from its main card")
            << "" << "base=60" << "IdCard=60.00@M001/F001" << "M001" << "440/1060/70/1" << "60" << "";
        // The card holds 10: a bill that takes 30 back leaves it at nothing, the payment row
        // keeping the bill's points.
        QTest::newRow("points stop at nothing") << "norm=0"
                                                << "base=-30"
                                                << "IdCard=60.00@M001"
                                                << "M001"
                                                << "440/1060/0/1"
                                                << "-30"
                                                << "";
        // The card that does not exist has no row to compare, so M001 serves as witness that
        // nothing was booked elsewhere.
        QTest::newRow("a missing card") << "" << "" << "IdCard=60.00@NOPE" << "M001"
                                        << "500/1000/10/1" << "" << U("充值卡卡/客户不存在,不能结帐!");
        QTest::newRow("a gift card row without a card")
            << "" << "" << "GiveCard=60.00" << "M001" << "500/1000/10/1" << ""
            << U("GiveCard卡/客户不存在,不能结帐!");
    }
    void cardRows()
    {
        QFETCH(QString, setup);
        QFETCH(QString, edits);
        QFETCH(QString, pays);
        QFETCH(QString, cardNo);
        QFETCH(QString, after);
        QFETCH(QString, jiFen);
        QFETCH(QString, message);
        // The words of the setup column change cards, settings or bands. They run before input()
        // and post(), so both work with the changed values.
        for (const QString& s : setup.split(u' ', Qt::SkipEmptyParts)) {
            if (s == u"owe")
                ho().exec(U("UPDATE HY_Member SET isQianZhangXiaoFei = '是' WHERE MemberID = 'M002'"));
            else if (s == u"unset")
                ho().exec(U("UPDATE HY_Member SET isQianZhangXiaoFei = NULL WHERE MemberID = 'M002'"));
            else if (s.startsWith(u"norm="))
                fx.settings({QStringLiteral("isJiFenNorm=") + s.mid(5), QStringLiteral("JiFenPercent=0.1")});
            else if (s == u"bands")
                fx.db().exec(U("INSERT INTO HY_JiFen (JiFenID, XfDownLimit, XfUpLimit, JiFen) VALUES "
                               "('1', 0, 100, 5), ('2', 100, 200, 12)"));
            else if (s.startsWith(u"rate=")) {
                // Flag 2 makes the card take its rate from the bands, and the starting 0.5 differs
                // from all the rates tested, so a takeover is visible. With rate=none the band
                // table stays empty.
                ho().exec(U("UPDATE HY_Member SET isCalJiFenAndAgio = '2', AgioRate = 0.5 WHERE MemberID = 'M004'"));
                if (s != u"rate=none")
                    fx.db().exec(U("INSERT INTO HY_JiFenAgioRate (AgioRateID, JFDownLimit, JFUpLimit, "
                                   "AgioRate) VALUES ('1', 0, 1000, :r)"),
                                 {{QStringLiteral("r"), s.mid(5)}});
            }
        }
        // Gives every row a definite norm: the single digit after norm= where the setup has one,
        // otherwise 0. For "norm=1 bands" that digit is 1.
        fx.settings({QStringLiteral("isJiFenNorm=") +
                     (setup.contains(QStringLiteral("norm=")) ? setup.section(QStringLiteral("norm="), 1).left(1)
                                                              : QStringLiteral("0"))});
        CheckoutPostInput in = input();
        edit(in, edits);
        pay(in, pays);
        const CheckoutPostResult r = post(in);
        QCOMPARE(r.message, message);
        // Codes beginning with W belong to credit customers, who live in another table and are
        // judged by the amount owed; all others are read as stored-value cards.
        const QString sql = cardNo.startsWith(u'W')
                                ? QStringLiteral("SELECT GuazhangMoney FROM HY_QianYueKF WHERE WldwID = :c")
                                : QStringLiteral("SELECT SumMoney, XFSumMoney, JiFen, AgioRate FROM HY_Member "
                                                 "WHERE MemberID = :c");
        QCOMPARE(card(sql, cardNo), after);
        // Cash rows have no card kind and are left out. Sorting by the points makes 0|60 hold
        // whichever card was entered first.
        QCOMPARE(fx.rows(U("SELECT BillJiFen FROM CY_CheckOutDetail WHERE KTSN = :k AND VipType <> '' "
                           "ORDER BY BillJiFen"),
                         {{QStringLiteral("k"), fx.ktsn}}),
                 jiFen);
        // Whatever happened, each card's ledger adds up to its movement.
        QCOMPARE(ledgerSum(QStringLiteral("M001")),
                 Money::fromVariant(ho().scalar(U("SELECT SumMoney FROM HY_Member WHERE MemberID = 'M001'"))) -
                     Money::fromInt(500));
        // The ledger must record the points that really moved. When a bill of -30 meets a card
        // with 10 points, the card ends at 0 and the ledger has to show -10, although the payment
        // row says -30.
        QCOMPARE(Money::fromVariant(ho().scalar(U("SELECT COALESCE(SUM(JiFenValue), 0) FROM "
                                                  "HY_CardValueOpLog WHERE CardCode = 'M001'"))),
                 Money::fromVariant(
                     ho().scalar(U("SELECT JiFen FROM HY_Member WHERE MemberID = 'M001'"))) -
                     Money::fromInt(10));
        // No pending entry may remain in any row: a settled bill has cleared its own, and a
        // refused one must not leave any behind.
        QCOMPARE(fx.count(U("SELECT COUNT(*) FROM HY_CardPostingPending")), 0);
        // Only the row with an attached card has a slash in its payments. The ledger books on M001
        // and remembers F001 in the memo, while the printed texts carry the holder and the face
        // number of the attached card.
        if (cardNo == u"M001" && pays.contains(u'/')) {
            QCOMPARE(ho().scalar(U("SELECT Memo FROM HY_CardValueOpLog WHERE CardCode = 'M001'")).toString(),
                     QStringLiteral("F001"));
            QVERIFY(r.cardPrintText.contains(U("客户姓名:李四\n\r")));
            QVERIFY(r.cardValueText.contains(U(" 充值卡(A001-1):前额 500 余额 440 积分:70.00 有效期:2027-12-31")));
        }
    }

    // The points card of the bill: its points, its texts and a card that earns nothing.
    void pointsCard_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("after"); // JiFen/XFSumMoney
        QTest::addColumn<QString>("text");
        QTest::newRow("earns the base") << "1" << "160/60" << U(" 积分卡(JF01):前分 100 后分 160");
        QTest::newRow("earns nothing, keeps its points") << "0" << "100/60" << U(" 积分卡(JF01):前分 100 后分 100");
    }
    void pointsCard()
    {
        QFETCH(QString, flag);
        QFETCH(QString, after);
        QFETCH(QString, text);
        // With flag 0 the points stay at 100, but the spending of the card still rises by 60, so
        // the two figures are not to be tied together.
        ho().exec(U("UPDATE HY_JFAgioCardDetail SET isCalJiFenAndAgio = :f"), {{QStringLiteral("f"), flag}});
        CheckoutPostInput in = input();
        in.clientKind = QStringLiteral("JiFenCard");
        in.cardNo = QStringLiteral("J001");
        edit(in, QStringLiteral("base=60"));
        // M004 could earn points itself, which makes it the right payer here: if the bill's points
        // were given twice, its 0 would become 60.
        pay(in, QStringLiteral("IdCard=60.00@M004"));
        const CheckoutPostResult r = post(in);
        QVERIFY2(r.posted, qPrintable(r.message));
        QCOMPARE(card(U("SELECT JiFen, XFSumMoney FROM HY_JFAgioCardDetail WHERE CardCode = :c"), "J001"), after);
        // The bill's points went to the points card, not again to the paying card.
        QCOMPARE(member(QStringLiteral("M004")), QStringLiteral("440/60/0/1"));
        // The paying card has its own text in front, so only the end of the whole text is
        // compared.
        QVERIFY2(r.cardValueText.endsWith(text), qPrintable(r.cardValueText));
        QVERIFY(r.cardPrintText.contains(U("会员卡种:积分卡\n\r卡面编号:JF01\n\r")));
    }

    void pointsCardWithoutHeadOffice()
    {
        // The input is read while the head office can still be reached; only the posting
        // afterwards meets the broken connection.
        CheckoutPostInput in = input();
        in.clientKind = QStringLiteral("JiFenCard");
        in.cardNo = QStringLiteral("J001");
        ho().close();
        // Both the database path and the server address are made unreachable, so the connection
        // fails whether it is file-based or server-based. createIfMissing is off, as a freshly
        // created empty file would count as a connection.
        ConnectionSettings gone = ho().settings();
        gone.database = QStringLiteral("/nonexistent/none.db");
        gone.server = QStringLiteral("127.0.0.1");
        gone.createIfMissing = false;
        gone.port = 1;
        ho().configure(gone);
        const CheckoutPostResult r = post(in);
        QVERIFY(r.posted);
        // The bill paid in cash settles although the points could not be booked. A message
        // together with posted set is a notice and not a refusal, so callers have to look at
        // posted and not at the text.
        QCOMPARE(r.message, U("总店数据库连接不上,本单积分卡未计积分!"));
        QCOMPARE(settled(), QStringLiteral("y/1/1/y/n"));
    }

    // A re-checkout takes the first payment back by its key before the new one: the card
    // carries only the last payment, the ledger shows all three, the totals stay true.
    void recheckoutOfACard()
    {
        CheckoutPostInput in = settleThenRecall(QStringLiteral("IdCard=60.00@M001"));
        QCOMPARE(member(QStringLiteral("M001")), QStringLiteral("440/1060/70/1"));
        // The recalled input still carries the 60 on the card. Without clearing it, that amount
        // would stand beside whatever is entered next.
        for (PaymentRow& r : in.payments)
            r.Amount.clear();
        edit(in, QStringLiteral("real=50"));
        pay(in, QStringLiteral("XianJin=10.00 IdCard=40.00@M001"));
        const CheckoutPostResult r = post(in);
        QVERIFY2(r.posted, qPrintable(r.message));
        // Balance 440 + 60 - 40 = 460 and spending 1060 - 60 + 40 = 1040. The points fall by 60
        // and rise by 60 again, because the base of the bill has not changed.
        QCOMPARE(member(QStringLiteral("M001")), QStringLiteral("460/1040/70/1"));
        // The payment, its return and the new payment are three separate movements. Nothing is
        // overwritten in the ledger, and -60 + 60 - 40 gives the -40 checked next.
        QCOMPARE(card(U("SELECT CardValue, JiFenValue FROM HY_CardValueOpLog WHERE CardCode = :c ORDER BY CardOpLsh"),
                      "M001")
                     .split(u'|')
                     .size(),
                 3);
        QCOMPARE(ledgerSum(QStringLiteral("M001")), Money::fromInt(-40));
        QCOMPARE(payments(), QStringLiteral("IdCard/40/1/IdCard/M001|XianJin/10/1//"));
    }

    // A count-card payment of the earlier settle that the ledger holds no movement of is
    // taken back from its payment row, found by its card: uses, money and points.
    void recheckoutOfACountCardRow()
    {
        ho().exec(
            U("INSERT INTO HY_JiCiCardDetail (CardCode, CardName, ClientName, CanXfTimes, XfTimes, "
              "XFSumMoney, JiFen, isCalJiFenAndAgio, isBlankOut) VALUES ('C001', 'JC01', '吴建华', "
              "5, 3, "
              "90, 20, '1', 'n')"));
        CheckoutPostInput in = settleThenRecall(QStringLiteral("XianJin=60.00"));
        // The payment row inserted below is tied to the first settle by its number, so that number
        // has to exist already.
        QVERIFY(!in.storedCksn.isEmpty());
        // The row is written by hand so that the ledger knows nothing of it. It took 8 - 5 = 3
        // uses, 90 in money and 6 points. The blanks around C001 check that the card is found by
        // its trimmed code.
        fx.db().exec(
            U("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, CKSN, CheckTypeID, "
              "CheckTypeName, VipType, VipID, VipPriorValue, VipNextValue, RealMoney, BillJiFen) "
              "VALUES ('OLDCOUNT', :k, :c, 'JiCiCard', '计次卡', 'JiCiCard', ' C001 ', 8, 5, 90, "
              "6)"),
            {{QStringLiteral("k"), fx.ktsn}, {QStringLiteral("c"), in.storedCksn}});
        for (PaymentRow& r : in.payments)
            r.Amount.clear();
        pay(in, QStringLiteral("XianJin=60.00"));
        const CheckoutPostResult r = post(in);
        QVERIFY2(r.posted, qPrintable(r.message));
        // The uses left go from 5 to 8, the uses made from 3 to 0, the spending from 90 to 0 and
        // the points from 20 to 14.
        QCOMPARE(
            card(U("SELECT CanXfTimes, XfTimes, XFSumMoney, JiFen FROM HY_JiCiCardDetail WHERE "
                   "CardCode = :c"),
                 QStringLiteral("C001")),
            QStringLiteral("8/0/0/14"));
        // The return leaves a movement of its own, and for a count card the value counts uses: 3
        // given back, with 6 points taken.
        QCOMPARE(card(U("SELECT CardValue, JiFenValue FROM HY_CardValueOpLog WHERE CardCode = :c"),
                      QStringLiteral("C001")),
                 QStringLiteral("3/-6"));
    }

    // The takeaway centre holds the bill, open or taken up again after its settle; another
    // station frees the lock and settles, re-settles or cancels it; then this centre types
    // the seat, holds the bill or stores it for its checkout: refused, none of the bill's
    // rows changed.
    void writeAfterBillMovedOn_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("recheckout");
        QTest::addColumn<QString>("elsewhere");
        // Every kind of write is paired with every way the bill can move on, nine rows in all. The
        // local w here is the name of the write and hides the window member.
        for (const char* write : {"seat", "hold", "store"}) {
            const QString w = QString::fromLatin1(write);
            QTest::newRow(qPrintable(w + QStringLiteral(": settled elsewhere"))) << w << false << "settles";
            QTest::newRow(qPrintable(w + QStringLiteral(": re-settled elsewhere"))) << w << true << "settles";
            QTest::newRow(qPrintable(w + QStringLiteral(": cancelled elsewhere"))) << w << false << "cancels";
        }
    }
    void writeAfterBillMovedOn()
    {
        QFETCH(QString, write);
        QFETCH(bool, recheckout);
        QFETCH(QString, elsewhere);
        if (recheckout) {
            const CheckoutPostResult first = post(input());
            QVERIFY2(first.posted, qPrintable(first.message));
            w.reset();
        }
        // This object keeps the bill as it was when taken and is not told of what follows, so the
        // refusal at the end has to come from a comparison with the database.
        auto mine = fx.newBill();
        QCOMPARE(mine->TakeBill(fx.ktsn, true), TakeawayBillLogic::Take::Taken);
        TakeawayLineEditsLogic edits(ctx(), *mine);
        // The result 1 proves that the first station really held the lock; with nothing to free,
        // the test would not show the case it is meant for.
        QCOMPARE(PartyLock(fx.db(), fx.app->clock, QStringLiteral("TICKET2")).unlockAll(fx.ktsn),
                 1);
        if (elsewhere == u"settles") {
            CheckoutPostInput in = input();
            in.machineName = QStringLiteral("TICKET2");
            const CheckoutPostResult r = post(in);
            QVERIFY2(r.posted, qPrintable(r.message));
            w.reset();
        } else {
            // Cancelling goes through a second station context with its own name, so the bill is
            // taken and given up as another station would do it.
            test::StationContext other(*fx.app, QStringLiteral("TICKET2"));
            other.ctx().setModuleCode(QStringLiteral("JSF"));
            TakeawayBillLogic theirs(other.ctx());
            QCOMPARE(theirs.TakeBill(fx.ktsn), TakeawayBillLogic::Take::Taken);
            theirs.CancelBill(U("经理"), U("客人不要了"));
        }
        // Selects every column of the three tables, so that a change to any field shows and not
        // only one to the settled flags.
        const auto billRows = [this] {
            QStringList all;
            for (const char* table : {"CY_OpenDisk", "CY_BuyDish", "CY_CheckOut"})
                all << fx.rows(QStringLiteral("SELECT * FROM %1 WHERE KTSN = :k ORDER BY 1")
                                   .arg(QLatin1String(table)),
                               {{QStringLiteral("k"), fx.ktsn}});
            return all;
        };
        // Taken after the other station has finished, so the comparison covers only what the
        // refused write may have done.
        const QStringList before = billRows();
        if (write == u"seat")
            QVERIFY_THROWS_EXCEPTION(TakeawayRefusal,
                                     edits.SetSeat(mine->text("DishCardSn"), QStringLiteral("B9")));
        else if (write == u"hold")
            QVERIFY_THROWS_EXCEPTION(TakeawayRefusal, mine->Hold());
        else
            QVERIFY_THROWS_EXCEPTION(TakeawayRefusal, mine->StoreForCheckout(QStringLiteral("B9")));
        QCOMPARE(billRows(), before);
    }

    void recheckoutWithAMissingCard()
    {
        CheckoutPostInput in = settleThenRecall(QStringLiteral("IdCard=60.00@M001"));
        // The card vanishes between the two settles. Its first payment can then no longer be given
        // back, so the re-checkout is refused and the bill stays settled once, as it was.
        ho().exec(U("DELETE FROM HY_Member WHERE MemberID = 'M001'"));
        const CheckoutPostResult r = post(in);
        QVERIFY(!r.posted);
        QCOMPARE(r.message, U("充值卡卡/客户不存在,不能结帐!"));
        QCOMPARE(settled(), QStringLiteral("y/1/1/y/n"));
    }

    // Each commit failing in turn, and the answer of one lost after it went through: the
    // card's ledger always adds up to its balance, and the retry books once.
    void commitFailures_data()
    {
        QTest::addColumn<QString>("fail"); // stages that raise
        QTest::addColumn<bool>("posted");
        QTest::addColumn<bool>("recheckout");
        QTest::newRow("head office commit") << "HeadOfficeCommit" << false << false;
        // The two rows whose answer is lost expect a posted bill: the commit did go through, and
        // reporting a failure would invite a second charge.
        QTest::newRow("head office answer lost") << "HeadOfficeCommitted" << true << false;
        QTest::newRow("branch commit") << "BranchCommit" << false << false;
        QTest::newRow("branch answer lost") << "BranchCommitted" << true << false;
        // Here the return of the card's money fails as well. The card stays charged for a bill
        // that is not settled until the retry clears it up.
        QTest::newRow("branch, then the give-back") << "BranchCommit ReversalCommit" << false << false;
        QTest::newRow("re-checkout: branch commit") << "BranchCommit" << false << true;
        QTest::newRow("re-checkout: branch, then the give-back") << "BranchCommit ReversalCommit" << false << true;
    }
    void commitFailures()
    {
        QFETCH(QString, fail);
        QFETCH(bool, posted);
        QFETCH(bool, recheckout);
        CheckoutPostInput in = recheckout ? settleThenRecall(QStringLiteral("IdCard=60.00@M001")) : input();
        // Read after the first settle where there is one, so in the re-checkout rows it is the
        // charged state and not the start value of 500.
        const QString before = member(QStringLiteral("M001"));
        for (PaymentRow& r : in.payments)
            r.Amount.clear();
        pay(in, QStringLiteral("IdCard=60.00@M001"));
        static const QHash<QString, PostCheckout::Stage> stages{
            {QStringLiteral("HeadOfficeCommit"), PostCheckout::Stage::HeadOfficeCommit},
            {QStringLiteral("HeadOfficeCommitted"), PostCheckout::Stage::HeadOfficeCommitted},
            {QStringLiteral("BranchCommit"), PostCheckout::Stage::BranchCommit},
            {QStringLiteral("BranchCommitted"), PostCheckout::Stage::BranchCommitted},
            {QStringLiteral("ReversalCommit"), PostCheckout::Stage::ReversalCommit}};
        QList<PostCheckout::Stage> failing;
        // QHash::value gives the enum's zero value for a name it does not know, so a misspelt
        // stage in the data would silently fail another stage instead of reporting an error.
        for (const QString& s : fail.split(u' '))
            failing << stages.value(s);
        // The hook throws the database layer's own error type at the chosen stages, so the posting
        // meets it as it would meet a failing connection.
        const CheckoutPostResult r = post(in, [&](PostCheckout::Stage s) {
            if (failing.contains(s))
                throw DbError(QStringLiteral("injected"));
        });
        QCOMPARE(r.posted, posted);
        const Money balance = Money::fromVariant(ho().scalar(U("SELECT SumMoney FROM HY_Member WHERE MemberID = 'M001'")));
        // Holds after every failure, even while a return is outstanding: the ledger and the
        // balance are booked together, so they may both be wrong for the bill but never disagree
        // with each other.
        QCOMPARE(ledgerSum(QStringLiteral("M001")), balance - Money::fromInt(500));
        if (!posted) {
            // Without a failing return the card is back at its earlier state, either because
            // nothing was committed or because the payment was reversed. With one it must still
            // differ, which proves that the pending case was really reached.
            const bool givenBack = !fail.contains(QStringLiteral("Reversal"));
            // (A re-checkout at the same amount leaves the card as it was either way.)
            if (!recheckout)
                QCOMPARE(member(QStringLiteral("M001")) == before, givenBack);
            QCOMPARE(settled(), recheckout ? QStringLiteral("y/1/1/y/n") : QStringLiteral("n/0/0/n/n"));
            // The retry: what was left pending goes back first, then the bill books once.
            const CheckoutPostResult again = post(in);
            QVERIFY2(again.posted, qPrintable(again.message));
        }
        // Every path ends at the same figures, 500 - 60 with one payment and one lot of points,
        // whichever stages failed on the way.
        QCOMPARE(member(QStringLiteral("M001")), QStringLiteral("440/1060/70/1"));
        QCOMPARE(ledgerSum(QStringLiteral("M001")), Money::fromInt(-60));
        QCOMPARE(fx.count(U("SELECT COUNT(*) FROM HY_CardPostingPending")), 0);
        // Failed attempts do not count as settles: the number is 1 after a first settle and 2
        // after a re-checkout.
        QCOMPARE(settled(), recheckout ? QStringLiteral("y/2/1/y/n") : QStringLiteral("y/1/1/y/n"));
        QCOMPARE(payments(), QStringLiteral("IdCard/60/1/IdCard/M001"));
    }

    // Set meals spread over their parts and bar goods out of stock with the bill, on the
    // lines this settle settles first.
    void setMealSplit_data()
    {
        QTest::addColumn<QString>("parts"); // price:number per part
        QTest::addColumn<QString>("after"); // number/price per part
        // Two sets at 30 have parts priced 10 and 20. The prices already add up to 30 and stay;
        // the numbers are multiplied by the two sets, and 2 × 10 + 2 × 20 is the 60 of the set
        // line.
        QTest::newRow("30 over 10 and 20, twice") << "10:1 20:1" << "2/10|2/20";
        QTest::newRow("parts at 0 keep their prices") << "0:1 0:1" << "2/0|2/0";
        QTest::newRow("a part of Number 0 counts as 1") << "10:0 20:1" << "2/10|2/20";
        QTest::newRow("thirds: the remainder on the last") << "10:1 10:1 10:1" << "2/10|2/10|2/10";
        // The parts add up to 21 against a set price of 30, so each becomes 7 × 30 / 21 = 10.
        QTest::newRow("a remainder") << "7:1 7:1 7:1" << "2/10|2/10|2/10";
    }
    void setMealSplit()
    {
        QFETCH(QString, parts);
        QFETCH(QString, after);
        const Params k{{QStringLiteral("k"), fx.ktsn}};
        fx.db().exec(U("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, DishTypeFlag, Number, "
                       "Price, AgioRate, isCancel, isCheckOut, isItemOfSet) VALUES ('S0', :k, "
                       "'TC1', '套餐', 'SET', 2, 30, 1, 'n', 'n', 'n')"),
                     k);
        int i = 0;
        for (const QString& part : parts.split(u' ')) {
            ++i;
            // The parts point to the set line S0 through ParentBuyItemSN and hold their number per
            // single set. Each text is read as price and then number, so 10:0 is a price of 10
            // with number 0.
            fx.db().exec(U("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, DishTypeFlag, "
                           "Number, Price, AgioRate, isCancel, isCheckOut, isItemOfSet, ParentBuyItemSN) "
                           "VALUES (:id, :k, 'P', '配菜', 'NOR', :n, :p, 1, 'n', 'n', 'y', 'S0')"),
                         {{QStringLiteral("id"), QStringLiteral("S%1").arg(i)},
                          {QStringLiteral("k"), fx.ktsn},
                          {QStringLiteral("n"), part.section(u':', 1)},
                          {QStringLiteral("p"), part.section(u':', 0, 0)}});
        }
        const CheckoutPostResult r = post(input());
        QVERIFY2(r.posted, qPrintable(r.message));
        QCOMPARE(fx.rows(U("SELECT Number, Price FROM CY_BuyDish WHERE ParentBuyItemSN = 'S0' ORDER BY "
                           "BuyItemLsh")),
                 after);
        const Money total = Money::fromVariant(fx.db().scalar(
            U("SELECT SUM(Number * Price) FROM CY_BuyDish WHERE ParentBuyItemSN = 'S0'")));
        // The parts together must be worth the 2 × 30 of the set. Parts at price 0 have nothing to
        // spread by and are let through; the text /0 matches only a price that begins with 0, not
        // one of 10.
        QVERIFY(total.roundedTo(2) == Money::fromInt(60) || after.contains(QStringLiteral("/0")));
    }

    void barGoodsStockOut()
    {
        const Params k{{QStringLiteral("k"), fx.ktsn}};
        // A second line of the same goods, and goods with neither a stock row nor a goods row.
        fx.db().exec(U("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, DishTypeFlag, Number, "
                       "Price, AgioRate, isCancel, isCheckOut, isItemOfSet, WarehouseID) VALUES "
                       "('G2', :k, 'YL101', '可乐', 'WAT', 2, 6, 1, 'n', 'n', 'n', '002'), ('G3', :k, "
                       "'YL999', '矿泉水', 'WAT', 1, 3, 1, 'n', 'n', 'n', '002')"),
                     k);
        // A charged preparation note on the goods line: money, never goods.
        fx.db().exec(
            U("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, DishTypeFlag, Number, "
              "Price, AgioRate, isCancel, isCheckOut, isItemOfSet, WarehouseID, isAddMemo, "
              "ParentBuyItemSN) VALUES ('G2N', :k, 'ZF', '加冰', 'WAT', 1, 2, 1, 'n', 'n', 'n', "
              "'', 'y', 'G2')"),
            k);
        QVERIFY(post(input()).posted);
        // The two lines of YL101 are merged into one movement: 2 added here and 1 from the
        // fixture, 3 in all at 6 each, so 18. The charged note leaves no movement, although it
        // carries the same type as the goods.
        QCOMPARE(fx.rows(U("SELECT GoodsID, OutNumber, OutMoney, RealNumber FROM CK_GoodsChangeLog WHERE "
                           "BillType = 'BTXS' ORDER BY GoodsID")),
                 QStringLiteral("YL101/3/18/-3|YL999/1/3/-1"));
        // Goods without a stock row get one and go below zero, to -1, so a missing count does not
        // stop the sale. No goods row is made up for them.
        QCOMPARE(fx.rows(U("SELECT GoodsID, RealNumber FROM CK_GoodsStockByWarehouse ORDER BY GoodsID")),
                 QStringLiteral("YL101/47|YL999/-1"));
        QCOMPARE(fx.count(U("SELECT COUNT(*) FROM CK_Goods WHERE GoodsID = 'YL999'")), 0);
        // A re-checkout takes out only the line added since.
        w.reset();
        fx.db().exec(U("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishName, DishTypeFlag, Number, "
                       "Price, AgioRate, isCancel, isCheckOut, isItemOfSet, WarehouseID) VALUES "
                       "('G4', :k, 'YL101', '可乐', 'WAT', 1, 6, 1, 'n', 'n', 'n', '002')"),
                     k);
        CheckoutPostInput again = input();
        edit(again, QStringLiteral("real=75"));
        QVERIFY(post(again).posted);
        // Only the one new piece leaves the stock, 47 to 46. Taking out the lines settled before
        // would count them twice.
        QCOMPARE(fx.rows(U("SELECT GoodsID, RealNumber FROM CK_GoodsStockByWarehouse ORDER BY GoodsID")),
                 QStringLiteral("YL101/46|YL999/-1"));
    }

    // A stock-out that fails leaves nothing: no line settled, no card charged, no number.
    void failedStockOutLeavesNothing()
    {
        CheckoutPostInput in = input();
        // Paying by card brings the head office into the settle, so the test also covers a branch
        // failure that must not leave the card charged.
        pay(in, QStringLiteral("IdCard=60.00@M001"));
        // Without the table the stock movement cannot be written, and the error arises inside the
        // posting, not in one of its checks beforehand.
        fx.db().exec(U("DROP TABLE CK_GoodsChangeLog"));
        const CheckoutPostResult r = post(in);
        QVERIFY(!r.posted);
        QCOMPARE(settled(), QStringLiteral("n/0/0/n/n"));
        QCOMPARE(member(QStringLiteral("M001")), QStringLiteral("500/1000/10/1"));
        QCOMPARE(ledgerSum(QStringLiteral("M001")), Money());
        // The counter row for the number must be undone with the rest, or the failed settle would
        // leave a gap in the day's numbers.
        QCOMPARE(fx.count(U("SELECT COUNT(*) FROM Sys_Maxlsh WHERE LshCode = 'JSF'")), 0);
        QCOMPARE(fx.count(U("SELECT COUNT(*) FROM HY_CardPostingPending")), 0);
    }

    // Two stations settle one bill with the same card at the same moment: one settles, the
    // other is refused, and the card is charged once, every round.
    void twoStationsOneBill()
    {
        CheckoutPostInput in = input();
        pay(in, QStringLiteral("IdCard=60.00@M001"));
        w.reset();
        // Only the settings are shared with the threads. A Qt database connection may be used only
        // in the thread that opened it, so each station opens its own.
        const ConnectionSettings hoSettings = ho().settings();
        // The card is not refilled between rounds: 6 × 60 takes 360 of its 500. M001 may not owe,
        // so more than 8 rounds would be refused for lack of money and spoil the count.
        constexpr int rounds = 6;
        const auto results = test::Race(fx.db().settings(), 2).run(
            rounds,
            [&](Db& branch, int station, int) {
                Db headOffice;
                test::openStation(headOffice, hoSettings);
                SystemClock clock;
                // Each station works on its own copy of the input and differs from the other only
                // in its name.
                CheckoutPostInput mine = in;
                mine.machineName = QStringLiteral("TICKET%1").arg(station + 1);
                const CheckoutPostResult r = PostCheckout(branch, headOffice, clock).post(mine);
                return r.posted ? QStringLiteral("settled") : QStringLiteral("refused");
            },
            [&](int) {
                // Puts the bill back to unsettled for a round, with its own key as the number as
                // an open bill has it. The head office is left alone, so the charges of all rounds
                // add up.
                fx.db().exec(U("UPDATE CY_CheckOut SET isCheckOut = 'n', CheckOutTimes = 0, CKSN = KTSN"));
                fx.db().exec(U("UPDATE CY_BuyDish SET isCheckOut = 'n'"));
                fx.db().exec(U("UPDATE CY_OpenDisk SET isLock = 'n', isCheckout = 'n', Status = '0'"));
                fx.db().exec(U("DELETE FROM CY_CheckOutDetail"));
            });
        // Exactly one station per round: none would mean that they blocked each other, two that
        // the bill was settled twice.
        for (const QStringList& round : results)
            QCOMPARE(round.count(QStringLiteral("settled")), 1);
        QCOMPARE(ledgerSum(QStringLiteral("M001")), Money::fromInt(-60 * rounds));
        QCOMPARE(member(QStringLiteral("M001")).section(u'/', 0, 0), QString::number(500 - 60 * rounds));
        QCOMPARE(fx.count(U("SELECT COUNT(*) FROM HY_CardPostingPending")), 0);
    }

    // Two connections settling their own bills against one card, 200 times: no movement is
    // lost and the card never goes below zero.
    void twoConnectionsOneCard()
    {
        // The balance of 9000 covers 150 payments of 60 while 200 are attempted, so the card runs
        // dry during the race and the limit is tested under load.
        ho().exec(U("UPDATE HY_Member SET SumMoney = 150 * 60 WHERE MemberID = 'M001'"));
        CheckoutPostInput in = input();
        pay(in, QStringLiteral("IdCard=60.00@M001"));
        w.reset();
        // A second bill, a copy of the first under another number.
        const QString other = fx.ktsn + QStringLiteral("B");
        for (const char* table : {"CY_OpenDisk", "CY_CheckOut", "CY_BuyDish"}) {
            QSqlQuery q = fx.db().query(QStringLiteral("SELECT * FROM %1 WHERE KTSN = :k").arg(QLatin1String(table)),
                                        {{QStringLiteral("k"), fx.ktsn}});
            // Copies the rows column by column without naming the columns, so the copy keeps up
            // with changes to the tables. Every value equal to the old key is replaced, wherever
            // it occurs, which also covers a number that still equals the key.
            while (q.next()) {
                QSqlRecord r = q.record();
                QStringList cols, marks;
                Params values;
                for (int i = 0; i < r.count(); ++i) {
                    // The database numbers the lines itself.
                    if (r.fieldName(i).compare(u"ShowOrder", Qt::CaseInsensitive) == 0 &&
                        QString::fromLatin1(table) == u"CY_BuyDish")
                        continue;
                    cols << r.fieldName(i);
                    marks << QStringLiteral(":c%1").arg(i);
                    QVariant v = q.value(i);
                    if (v.toString() == fx.ktsn)
                        v = other;
                    const bool line = QString::fromLatin1(table) == u"CY_BuyDish";
                    // The lines need keys of their own beside the originals. The old key is cut to
                    // 30 characters before the B is added, so the new one never exceeds 31.
                    if (line && r.fieldName(i).compare(u"BuyItemLsh", Qt::CaseInsensitive) == 0)
                        v = v.toString().left(30) + u'B';
                    values.insert(QStringLiteral("c%1").arg(i), v);
                }
                fx.db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(QLatin1String(table), cols.join(u','), marks.join(u',')),
                             values);
            }
        }
        const ConnectionSettings hoSettings = ho().settings();
        constexpr int rounds = 100;
        // Both stations count their refusals here at the same time, so a plain int would lose
        // some.
        std::atomic<int> refused{0};
        test::Race(fx.db().settings(), 2).run(
            rounds,
            [&](Db& branch, int station, int) {
                // Each thread opens its head-office connection once and keeps it for its later
                // rounds, which spares reconnecting for every settle and keeps the connection in
                // the thread that made it.
                static thread_local std::unique_ptr<Db> headOffice;
                if (!headOffice) {
                    headOffice = std::make_unique<Db>();
                    headOffice->open(hoSettings);
                }
                SystemClock clock;
                CheckoutPostInput mine = in;
                // The stations settle different bills, so the lock on a bill cannot keep them
                // apart; the card is the only thing they compete for.
                mine.billKey = station == 0 ? fx.ktsn : other;
                mine.machineName = QStringLiteral("TICKET%1").arg(station + 1);
                const CheckoutPostResult r = PostCheckout(branch, *headOffice, clock).post(mine);
                if (!r.posted)
                    ++refused;
                return r.posted ? QStringLiteral("settled") : r.message;
            },
            [&](int) {
                // None of these statements has a condition, because both bills have to be reset.
                fx.db().exec(U("UPDATE CY_CheckOut SET isCheckOut = 'n', CheckOutTimes = 0, CKSN = KTSN"));
                fx.db().exec(U("UPDATE CY_BuyDish SET isCheckOut = 'n'"));
                fx.db().exec(U("UPDATE CY_OpenDisk SET isLock = 'n', isCheckout = 'n', Status = '0'"));
                fx.db().exec(U("DELETE FROM CY_CheckOutDetail"));
            });
        // Of the 200 attempts those that were not refused were paid, and every figure below is
        // derived from that count.
        const int paid = 2 * rounds - refused;
        QVERIFY(paid >= 150); // the card holds 150 payments; the rest are refused
        QCOMPARE(ledgerSum(QStringLiteral("M001")), Money::fromInt(-60 * paid));
        // The balance and the ledger are checked against the same count. A movement overwritten by
        // the other connection would leave the balance higher than 9000 - 60 × paid.
        QCOMPARE(Money::fromVariant(ho().scalar(U("SELECT SumMoney FROM HY_Member WHERE MemberID = 'M001'"))),
                 Money::fromInt(150 * 60 - 60 * paid));
        // Exactly 150 means that the card was used down to 0: no payment was refused while there
        // was money for it, and none was taken after that.
        QCOMPARE(paid, 150);
    }
};

KORVANE_TEST_CLASS(TstCheckoutPost)
#include "tst_checkoutpost.moc"
