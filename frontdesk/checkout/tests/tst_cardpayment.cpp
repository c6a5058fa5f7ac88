/*
 * Tests the payment side of the checkout: payment rows on the branch database and the card
 * movements on the head office database that must agree with them. No commit spans both, so a card
 * is charged first, the payment row follows, and a failure between the two is answered by a
 * give-back or by a pending row that a later run completes. One class covers the payment rows, the
 * other card limits, lost commits, recovery, bills settled elsewhere and races between stations.
 * Each test gets fresh fixture data; racing stations work over connections of their own.
 */
#include "CardTestFixture.h"
#include "DeskTakeover.h"
#include "StationContext.h"
#include "TestMain.h"
#include "frontdesk/checkout/CardPayment.h"
#include "frontdesk/checkout/CheckDetailLogic.h"
#include "frontdesk/checkout/CheckoutRecords.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "services/CardPosting.h"
#include "services/Guid.h"

#include "services/MemberCardBalance.h"
#include "Race.h"

#include <QRegularExpression>
#include <QTest>
#include <QThread>

using namespace korvane;

// The payment rows of a bill: sums in base currency, the checkout number, the keys.
class TstCheckoutRecords : public QObject {
    Q_OBJECT
    test::CardTestFixture f;

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void receivedMoneyMultipliesEachRowByItsRate()
    {
        CheckoutRecords records(f.db());
        // Returns the key of the stored row, so a test can read one row back later. The payment
        // type is the same throughout; tag, money and rate are what the sums depend on.
        auto row = [&](const QString& tag, const QString& money, const QString& rate) {
            CheckoutDetailRow r =
                CheckoutRecords::newRow(f.ctx(), "KP1", tag, "2024-03-10", "早班");
            r.checkTypeId = "XianJin";
            r.realMoney = Money::fromString(money);
            r.toRmbRate = Money::fromString(rate);
            return records.appendDetail(r);
        };
        const QString foreign = row("001", "100", "6.5"); // a foreign deposit: 650
        row("001", "33.33", "1");
        // A rate below 1 works the same way: 0.10 x 0.9 = 0.09, a result that a sum of the raw
        // amounts would miss.
        row("002", "0.10", "0.9"); // 0.09
        // A row of another bill, large enough that a missing bill filter would be obvious in the
        // sums.
        CheckoutDetailRow other = CheckoutRecords::newRow(f.ctx(), "KP2", "009", "2024-03-10", "早班");
        other.realMoney = Money::fromInt(999);
        records.appendDetail(other);

        // 650 + 33.33 + 0.09 = 683.42 for the bill; tag 001 alone leaves out the 0.09.
        QCOMPARE(records.receivedMoney("KP1"), Money::fromString("683.42"));
        QCOMPARE(records.receivedMoneyForTag("KP1", "001"), Money::fromString("683.33"));
        // A bill without rows has received zero; it is not an error.
        QCOMPARE(records.receivedMoney("KPX"), Money());
        const QList<CheckoutDetailRow> rows = records.details("KP1");
        QCOMPARE(rows.size(), 3);
        // The row keeps the foreign amount and its rate apart. The product is made when summing,
        // so the stored 100 must not already be 650.
        QCOMPARE(records.detail(foreign)->realMoney, Money::fromInt(100));
        QCOMPARE(records.detail(foreign)->toRmbRate, Money::fromString("6.5"));
    }

    void rowCarriesTheBillUntilTheCheckoutNumberIsStamped()
    {
        f.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(14, 5, 6, 789)));
        CheckoutRecords records(f.db());
        // The business date handed in is the day before the clock's date. It has to survive as
        // given, while the payment number and the time come from the clock.
        CheckoutDetailRow r = CheckoutRecords::newRow(f.ctx(), "KP1", "001", "2024-03-09", "晚班");
        // The number is the clock down to the millisecond: 24 03 10, 14 05 06, 789.
        QCOMPARE(r.ysdh, QString("240310140506789"));
        QCOMPARE(r.checkoutTime, QString("2024-03-10 14:05"));
        QCOMPARE(r.operatorName, QString("王前台"));
        QCOMPARE(r.curPosName, QString("DESK1"));
        QCOMPARE(r.mokuanId, QString("SN"));
        // The same struct is stored twice on purpose: each append makes its own key, so the two
        // rows do not collide.
        const QString a = records.appendDetail(r);
        const QString b = records.appendDetail(r);
        QVERIFY(a != b);
        QCOMPARE(a.size(), 32);
        // Until the bill is settled the checkout number column holds the bill's own number. Later
        // tests use this to recognise a row written after the settlement.
        QCOMPARE(records.detail(a)->cksn, QString("KP1"));
        QCOMPARE(records.stampCheckoutNumber("KP1", "SN24030900001"), 2);
        QCOMPARE(records.detail(b)->cksn, QString("SN24030900001"));
        QCOMPARE(records.detailsByCheckout("SN24030900001").size(), 2);
        QCOMPARE(records.detail(a)->checkDate, QString("2024-03-09"));
    }
};

// The card charge over the two databases.
class TstCardPayment : public QObject {
    Q_OBJECT
    test::CardTestFixture f;

    // The card's kind and number go in twice, into the payment row and into the card part, and the
    // two must name one card. A separate check type is for a card that is not the means of
    // payment, such as a points card shown with a cash payment.
    PaymentRequest request(const QString& kind, const QString& code, const QString& amount,
                           const QString& checkType = QString())
    {
        PaymentRequest rq;
        rq.row = CheckoutRecords::newRow(f.ctx(), "KP1", "001", "2024-03-10", "早班");
        rq.row.checkTypeId = checkType.isEmpty() ? kind : checkType;
        rq.row.realMoney = Money::fromString(amount);
        rq.row.vipType = kind;
        rq.row.vipId = code;
        rq.card.cardKind = kind;
        rq.card.cardNo = code;
        return rq;
    }
    // A charge of the stored-value card M001 under a payment key of its own.
    static CardCharge storedValueCharge(int amount, const QDateTime& at,
                                        const QString& key = NewGuidKey())
    {
        CardCharge c;
        // The default key is made anew for each call, so two calls are two payments. A test that
        // repeats one payment passes the same struct or the same key again.
        c.paymentId = key;
        c.cardKind = "IdCard";
        c.cardCode = "M001";
        c.amount = Money::fromInt(amount);
        c.at = at;
        return c;
    }
    Money balance(const QString& code)
    {
        return Money::fromVariant(
            f.ho().scalar("SELECT SumMoney FROM HY_Member WHERE MemberID = :c", {{"c", code}}));
    }
    // Counts across cards and bills, so tests that run several rounds empty the ledger before each
    // one.
    int ledgerRows() { return f.hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog"); }
    // A payment as the payment dialog takes it at `ctx`'s station, or the deposit intake's:
    // "cash", a held card ("IdCard" M001, "GuaZhang" G001) or "deposit". Returns what the
    // cashier is told, "paid" when it was written.
    static QString takeMoney(AppContext& ctx, const QString& kind, const QString& ktsn,
                             const QString& tag, int amount)
    {
        // Uses the context handed in and not the fixture's, because the race below calls this from
        // a thread with a station of its own.
        PaymentRequest rq;
        rq.row = CheckoutRecords::newRow(ctx, ktsn, tag, "2024-03-10", QString::fromUtf8("早班"));
        rq.row.checkTypeId = kind == u"cash" || kind == u"deposit" ? QStringLiteral("XianJin")
                                                                   : kind;
        rq.row.checkTypeName = rq.row.checkTypeId;
        rq.row.realMoney = Money::fromInt(amount);
        // The deposit path reports a bill that has moved on by an exception, while pay() puts it
        // into its outcome. Both become plain text here, so one expected message serves the four
        // kinds.
        if (kind == u"deposit") {
            try {
                CheckDetailLogic(ctx).writeDeposit(rq.row);
                return QStringLiteral("paid");
            } catch (const OrderBillMovedOn& e) {
                return e.message();
            }
        }
        if (kind != u"cash") {
            rq.row.vipType = rq.card.cardKind = kind;
            rq.row.vipId = rq.card.cardNo = cardOf(kind);
        }
        const PaymentOutcome out = CardPayment(ctx).pay(rq);
        return out.ok() ? QStringLiteral("paid") : out.message;
    }
    static QString cardOf(const QString& kind)
    {
        // Kinds without a card map to M001 as well, so the cash and deposit cases check that this
        // card was left alone.
        return kind == u"GuaZhang" ? QStringLiteral("G001") : QStringLiteral("M001");
    }
    // What the card of the kind holds: a stored-value card's money, a customer's debt.
    Money cardValue(const QString& kind)
    {
        // The two figures move in opposite directions: a payment lowers the money on M001 and
        // raises the debt of G001.
        return kind == u"GuaZhang"
                   ? f.hoMoney("SELECT GuazhangMoney FROM HY_QianYueKF WHERE WldwID = 'G001'")
                   : balance("M001");
    }
    // The bill's tags and payment rows, as a text to compare.
    QString billRows(const QString& ktsn)
    {
        // Both queries are sorted by key, so two readings of an unchanged bill give the same text.
        // The lock, the settled flag and the checkout number are part of it.
        QStringList rows;
        for (const char* sql :
             {"SELECT YKSN || '/' || isCheckout || '/' || isLock || '/' || LockPosName FROM "
              "CY_OpenDisk WHERE KTSN = :k ORDER BY YKSN",
              "SELECT CheckOutDetailID || '/' || CKSN || '/' || CheckTypeID FROM "
              "CY_CheckOutDetail WHERE KTSN = :k ORDER BY CheckOutDetailID"})
            f.db().eachRow(QString::fromUtf8(sql), {{"k", ktsn}},
                           [&](const QSqlQuery& q) { rows << q.value(0).toString(); });
        return rows.join(u' ');
    }
    int paymentRows() { return f.count("SELECT COUNT(*) FROM CY_CheckOutDetail"); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        f.billAtCheckout();
    }
    void cleanup() { f.tearDown(); }

    // Each row changes the card data if it needs to, pays once and then reads one value back. The
    // value column says what the card must hold afterwards, also when the payment was refused.
    void limits_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("valueSql");
        QTest::addColumn<QString>("value");
        const QString idValue = "SELECT SumMoney FROM HY_Member WHERE MemberID = 'M001'";
        const QString gzValue = "SELECT GuazhangMoney FROM HY_QianYueKF WHERE WldwID = 'G001'";
        QTest::newRow("stored value within the balance")
            << ""
            << "IdCard"
            << "M001"
            << "480" << int(PaymentStatus::Paid) << idValue << "20";
        // This row and the next bracket the balance of 500: paying all of it leaves 0, one fen
        // more is refused and changes nothing.
        QTest::newRow("stored value exactly the balance")
            << ""
            << "IdCard"
            << "M001"
            << "500" << int(PaymentStatus::Paid) << idValue << "0";
        QTest::newRow("stored value below zero refused")
            << ""
            << "IdCard"
            << "M001"
            << "500.01" << int(PaymentStatus::Insufficient) << idValue << "500";
        // With this permission the balance is no lower limit: 500 - 650 = -150.
        QTest::newRow("card that may owe goes below zero")
            << "UPDATE HY_Member SET isQianZhangXiaoFei = '是'"
            << "IdCard"
            << "M001"
            << "650" << int(PaymentStatus::Paid) << idValue << "-150";
        // A lost card is answered like an unknown one, not as a card short of money.
        QTest::newRow("lost card refused")
            << "UPDATE HY_Member SET isBlankOut = 'g'"
            << "IdCard"
            << "M001"
            << "10" << int(PaymentStatus::CardNotFound) << idValue << "500";
        // The value read back is that of M001, to show that a wrong number does not charge some
        // other card.
        QTest::newRow("unknown card refused")
            << ""
            << "IdCard"
            << "M999"
            << "10" << int(PaymentStatus::CardNotFound) << idValue << "500";
        // G001 starts with a debt of 900. Another 100 brings it to 1000 and passes, 100.01 does
        // not, so the limit itself may be reached.
        QTest::newRow("credit up to the limit")
            << ""
            << "GuaZhang"
            << "G001"
            << "100" << int(PaymentStatus::Paid) << gzValue << "1000";
        QTest::newRow("credit past the limit refused")
            << ""
            << "GuaZhang"
            << "G001"
            << "100.01" << int(PaymentStatus::OverLimit) << gzValue << "900";
        // The points card records spending and does not pay: 100 spent before plus 5000 gives
        // 5100, with no balance to check against.
        QTest::newRow("points card has no limit")
            << ""
            << "JiFenCard"
            << "J001"
            << "5000" << int(PaymentStatus::Paid)
            << "SELECT XFSumMoney FROM HY_JFAgioCardDetail WHERE CardCode = 'J001'"
            << "5100";
    }
    void limits()
    {
        QFETCH(QString, setup);
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, amount);
        QFETCH(int, status);
        QFETCH(QString, valueSql);
        QFETCH(QString, value);
        if (!setup.isEmpty())
            f.ho().exec(setup);
        CardPayment payment(f.ctx());
        // The points card goes with a cash payment; for the other kinds the empty type falls back
        // to the card kind.
        PaymentRequest rq = request(kind, code, amount, kind == "JiFenCard" ? "XianJin" : "");
        // 7 has no relation to the amounts in the table, so finding it in the ledger shows that
        // the request's points were booked and not a figure worked out from the money.
        rq.points = Money::fromInt(7);
        const PaymentOutcome out = payment.pay(rq);
        QCOMPARE(int(out.status), status);
        QCOMPARE(f.hoMoney(valueSql), Money::fromString(value));
        const bool paid = status == int(PaymentStatus::Paid);
        // Both databases are checked: a refused payment may leave neither a payment row nor a
        // ledger row.
        QCOMPARE(paymentRows(), paid ? 1 : 0);
        QCOMPARE(ledgerRows(), paid ? 1 : 0);
        if (paid) {
            // The ledger sign follows the card's own figure: stored value is booked as minus the
            // amount, debt and recorded spending as plus.
            QCOMPARE(f.hoMoney("SELECT CardValue FROM HY_CardValueOpLog"),
                     kind == "IdCard" ? -Money::fromString(amount) : Money::fromString(amount));
            QCOMPARE(f.hoMoney("SELECT JiFenValue FROM HY_CardValueOpLog"), Money::fromInt(7));
            // Payment and ledger row share one key. Retry, give-back and recovery find a charge
            // through it.
            QCOMPARE(f.ho().scalar("SELECT CardOpLsh FROM HY_CardValueOpLog").toString(),
                     out.paymentId);
            QCOMPARE(f.ho().scalar("SELECT CKSN FROM HY_CardValueOpLog").toString(),
                     QString("KP1"));
        } else {
            QVERIFY(!out.message.isEmpty());
        }
    }

    void foreignAmountChargesTheBaseMoney()
    {
        CardPayment payment(f.ctx());
        PaymentRequest rq = request("IdCard", "M001", "20");
        rq.row.toRmbRate = Money::fromString("6.5");
        QVERIFY(payment.pay(rq).ok());
        // 20 x 6.5 = 130 comes off the card, 500 - 130 = 370; charging the raw 20 would leave 480.
        QCOMPARE(balance("M001"), Money::fromInt(370));
        QCOMPARE(f.hoMoney("SELECT NowCardValue FROM HY_CardValueOpLog"), Money::fromInt(370));
        QCOMPARE(f.hoMoney("SELECT OldCardValue FROM HY_CardValueOpLog"), Money::fromInt(500));
    }

    void retriedChargeOfOnePaymentChargesOnce()
    {
        const CardCharge c = storedValueCharge(100, f.app->clock.now());
        QCOMPARE(CardPayment::chargeCard(f.ho(), c), ChargeStatus::Charged);
        // The repeat finds its key in the ledger and books nothing, so a caller that lost the
        // first answer may ask again.
        QCOMPARE(CardPayment::chargeCard(f.ho(), c), ChargeStatus::AlreadyCharged);
        QCOMPARE(balance("M001"), Money::fromInt(400));
        QCOMPARE(ledgerRows(), 1);
        QVERIFY(CardPayment::reverseCharge(f.ho(), c));
        // Giving back can be repeated too: the second call also reports success, but the balance
        // stays at 500 and does not rise to 600.
        QVERIFY(CardPayment::reverseCharge(f.ho(), c));
        QCOMPARE(balance("M001"), Money::fromInt(500));
        // A key once taken back never charges again.
        QCOMPARE(CardPayment::chargeCard(f.ho(), c), ChargeStatus::KeySpent);
        QCOMPARE(balance("M001"), Money::fromInt(500));
        // The charge and its give-back remain as two rows; a reversal adds a row and does not
        // delete the charge.
        QCOMPARE(ledgerRows(), 2);
    }

    int pendingRows() { return f.count("SELECT COUNT(*) FROM HY_CardChargePending"); }
    Money ledgerSum(const QString& code)
    {
        // SUM over no rows yields NULL. Tests that expect zero for a card without movements rely
        // on that becoming zero money.
        return Money::fromVariant(f.ho().scalar(
            "SELECT SUM(CardValue) FROM HY_CardValueOpLog WHERE CardCode = :c", {{"c", code}}));
    }
    // Fails the commits of the given stages; an "…Committed" stage raises after the commit
    // went through, as a commit whose answer was lost.
    void failAt(CardPayment& payment, const QList<int>& failing)
    {
        // The list is captured by value because the hook outlives this call. Setting it again
        // replaces the former hook, so an empty list ends the failures for the same payment
        // object.
        payment.setStageHook([failing](CardPayment::Stage s) {
            if (failing.contains(int(s)))
                throw DbError("commit refused by the test");
        });
    }

    // Each case pays 200 from a balance of 500. The result is either 300 with a payment row or 500
    // without one, apart from the one case that has to wait for its give-back.
    void failedCommits_data()
    {
        using S = CardPayment::Stage;
        QTest::addColumn<QList<int>>("failing");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<int>("ledger");
        QTest::addColumn<int>("payments");
        QTest::addColumn<int>("pending"); // rows left in HY_CardChargePending
        QTest::newRow("head office commit fails")
            << QList<int>{int(S::HeadOfficeCommit)} << int(PaymentStatus::Failed) << "500" << 0
            << 0 << 0;
        // The commit went through although it raised an error, so the error alone proves nothing;
        // the payment goes on because the ledger holds its key.
        QTest::newRow("head office committed, answer lost: the ledger says charged")
            << QList<int>{int(S::HeadOfficeCommitted)} << int(PaymentStatus::Paid) << "300" << 1
            << 1 << 0;
        // The card was already charged, so it is given back: the ledger keeps -200 and +200, which
        // makes two rows and a balance of 500.
        QTest::newRow("branch commit fails: charge taken back")
            << QList<int>{int(S::BranchCommit)} << int(PaymentStatus::Failed) << "500" << 2 << 0
            << 0;
        // Here a give-back would be wrong, since the payment row exists. The bill would then count
        // money that the card got back.
        QTest::newRow("branch committed, answer lost: paid, not taken back")
            << QList<int>{int(S::BranchCommitted)} << int(PaymentStatus::Paid) << "300" << 1 << 1
            << 0;
        QTest::newRow("taking back committed, answer lost: given back")
            << QList<int>{int(S::BranchCommit), int(S::ReversalCommitted)}
            << int(PaymentStatus::Failed) << "500" << 2 << 0 << 0;
        // With the reversal refused as well, the card stays at 300 and one pending row on the
        // branch remembers what is owed to it.
        QTest::newRow("branch and the taking back fail: kept to give back")
            << QList<int>{int(S::BranchCommit), int(S::ReversalCommit)}
            << int(PaymentStatus::ReversalPending) << "300" << 1 << 0 << 1;
        QTest::newRow("nothing fails") << QList<int>{} << int(PaymentStatus::Paid) << "300" << 1
                                       << 1 << 0;
    }
    void failedCommits()
    {
        QFETCH(QList<int>, failing);
        QFETCH(int, status);
        QFETCH(QString, balance);
        QFETCH(int, ledger);
        QFETCH(int, payments);
        QFETCH(int, pending);
        CardPayment payment(f.ctx());
        failAt(payment, failing);
        const PaymentOutcome out = payment.pay(request("IdCard", "M001", "200"));
        QCOMPARE(int(out.status), status);
        QCOMPARE(out.reversalPending, pending > 0);
        // The fetched column named balance hides the member function, so the call needs this->.
        QCOMPARE(this->balance("M001"), Money::fromString(balance));
        QCOMPARE(ledgerRows(), ledger);
        QCOMPARE(paymentRows(), payments);
        QCOMPARE(pendingRows(), pending);
        // The ledger must explain the balance in each case: 300 goes with a sum of -200, and 500
        // with a sum of 0 whether there are no rows or two.
        QCOMPARE(ledgerSum("M001"), Money::fromString(balance) - Money::fromInt(500));
        if (pending) {
            // The cashier is told the card was charged and that the money goes back.
            QVERIFY2(out.message.contains(QStringLiteral("会员卡已扣款")) &&
                         out.message.contains(QStringLiteral("退回")),
                     qPrintable(out.message));
            // The pending row carries the payment's own key, which lets a later completion look up
            // the same charge in the ledger.
            QCOMPARE(f.db().scalar("SELECT PaymentID FROM HY_CardChargePending").toString(),
                     out.paymentId);
        }
    }

    // The head office goes away while the station's connection to it is open: the payment
    // says the head office is down and writes nothing anywhere.
    void headOfficeGoneWhileConnected()
    {
        if (f.ho().driver() != DbDriver::Postgres)
            QSKIP("a SQLite file cannot go away under an open connection");
        // Reading through the connection first makes sure it is in use before the server side is
        // taken away.
        QCOMPARE(balance("M001"), Money::fromInt(500));
        const QString name = f.ho().settings().database;
        Db admin;
        // The administration goes through another database, because PostgreSQL does not let a
        // session forbid connections to the database it is connected to.
        admin.open(test::postgresServer("postgres"));
        // New connections are barred before the open ones are ended; the other way round the
        // station could reconnect in between. The name goes into the text because a database name
        // cannot be bound.
        admin.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(name));
        admin.scalar("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                     "datname = :d AND pid <> pg_backend_pid()",
                     {{"d", name}});
        CardPayment payment(f.ctx());
        const PaymentOutcome out = payment.pay(request("IdCard", "M001", "200"));
        // Connections are allowed again before the first check. A failing QCOMPARE leaves the
        // function at once and would otherwise leave the database closed, and the balance below is
        // read from it.
        admin.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(name));
        QCOMPARE(out.status, PaymentStatus::HeadOfficeDown);
        QVERIFY(!out.reversalPending);
        QCOMPARE(paymentRows(), 0);
        // Nothing was charged, so nothing may be left to give back either.
        QCOMPARE(pendingRows(), 0);
        QCOMPARE(balance("M001"), Money::fromInt(500));
        QCOMPARE(ledgerRows(), 0);
    }

    // The retry after a reversal that failed gives the first charge back before charging:
    // one payment of 200 takes 200, not 400.
    void retryAfterAFailedReversalChargesOnce()
    {
        using S = CardPayment::Stage;
        CardPayment payment(f.ctx());
        failAt(payment, {int(S::BranchCommit), int(S::ReversalCommit)});
        const PaymentOutcome first = payment.pay(request("IdCard", "M001", "200"));
        QCOMPARE(first.status, PaymentStatus::ReversalPending);
        QCOMPARE(balance("M001"), Money::fromInt(300));
        // Commits work again from here on, with the pending row of the first attempt still in
        // place.
        failAt(payment, {});
        const PaymentOutcome retry = payment.pay(request("IdCard", "M001", "200"));
        QVERIFY(retry.ok());
        // 300 + 200 given back - 200 charged again = 300. Charging without the give-back would
        // leave 100.
        QCOMPARE(balance("M001"), Money::fromInt(300));
        // Three movements, -200 + 200 - 200, make up the one payment.
        QCOMPARE(ledgerSum("M001"), Money::fromInt(-200));
        QCOMPARE(paymentRows(), 1);
        QCOMPARE(pendingRows(), 0);
        // A give-back is booked under the charge's key with R appended. As that key can exist
        // once, the count shows whether the first charge was returned exactly once.
        QCOMPARE(f.ho().scalar("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardOpLsh = :k",
                               {{"k", first.paymentId + "R"}})
                     .toInt(),
                 1);
    }

    // What completing a pending row does, by what the two databases hold for its key.
    void pendingChargeCompleted_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("created"); // of the pending row; the clock says 12:00
        QTest::addColumn<QString>("hotel");
        QTest::addColumn<QString>("claimed"); // when another completion claimed it; "": none
        QTest::addColumn<QString>("balance");
        QTest::addColumn<int>("ledger");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("left"); // what the completion says it could not complete
        // With the clock at 12:00, a row of 10:00 is past the safe age and one of 11:50 is not.
        // The age matters for rows of other stations, which may still be at work on them.
        const QString old = "10:00", young = "11:50";
        QTest::newRow("charged, no payment row: given back")
            << "charged" << "DESK1" << old << "" << "" << "500" << 2 << 0 << 0;
        // A station's own row needs no waiting time: one minute old is enough for it to be given
        // back.
        QTest::newRow("own row, however young: given back")
            << "charged" << "DESK1" << "11:59" << "" << "" << "500" << 2 << 0 << 0;
        // The payment row under the same key proves that the payment stands, so only the pending
        // row goes and the card keeps its 400.
        QTest::newRow("charged, payment row landed: stays charged")
            << "paid" << "DESK1" << old << "" << "" << "400" << 1 << 0 << 0;
        QTest::newRow("never charged: dropped")
            << "none" << "DESK1" << old << "" << "" << "500" << 0 << 0 << 0;
        QTest::newRow("already given back: dropped")
            << "reversed" << "DESK1" << old << "" << "" << "500" << 2 << 0 << 0;
        // The ledger has 50 under this key and the pending row says 100. Neither giving back 50
        // nor 100 would be certain, so the row stays and is reported as left.
        QTest::newRow("ledger books another amount: kept")
            << "other amount" << "DESK1" << old << "" << "" << "450" << 1 << 1 << 1;
        // A row left to its own station is not a failed completion: pending stays 1 while the
        // returned count is 0.
        QTest::newRow("another station's row, younger than the safe age: left to it")
            << "charged" << "DESK2" << young << "" << "" << "400" << 1 << 1 << 0;
        QTest::newRow("another station's stale row: given back")
            << "charged" << "DESK2" << old << "" << "" << "500" << 2 << 0 << 0;
        QTest::newRow("another branch's stale row: left to that branch")
            << "charged" << "DESK2" << old << "H09" << "" << "400" << 1 << 1 << 0;
        // A live claim does count as left, unlike the young row above: this row was due, but
        // another completion holds it.
        QTest::newRow("claimed by a completion at work: left to it")
            << "charged" << "DESK2" << old << "" << "11:58" << "400" << 1 << 1 << 1;
        // A claim goes stale as the row itself does. Otherwise a program that died while
        // completing would block the give-back for good.
        QTest::newRow("claimed by a completion that died: claimed again")
            << "charged" << "DESK2" << old << "" << "10:30" << "500" << 2 << 0 << 0;
    }
    void pendingChargeCompleted()
    {
        QFETCH(QString, state);
        QFETCH(QString, station);
        QFETCH(QString, created);
        QFETCH(QString, hotel);
        QFETCH(QString, claimed);
        QFETCH(QString, balance);
        QFETCH(int, ledger);
        QFETCH(int, pending);
        QFETCH(int, left);
        const QString key = NewGuidKey();
        // The row is written by hand, so station, branch, age and claim can be set freely; the
        // steps after it bring the two databases into the state named by the case.
        f.db().exec("INSERT INTO HY_CardChargePending (PaymentID, CardTypeID, CardCode, Amount, "
                    "JiFen, KTSN, CurPosName, CreateTime, HotelID, ClaimToken, ClaimTime) VALUES "
                    "(:k, 'IdCard', 'M001', 100, 0, 'KP1', :s, :at, :h, :t, :ct)",
                    {{"k", key},
                     {"s", station},
                     {"at", "2024-03-10 " + created + ":00.000"},
                     {"h", hotel},
                     {"t", claimed.isEmpty() ? QString("") : NewGuidKey()},
                     {"ct", claimed.isEmpty() ? QString("") : "2024-03-10 " + claimed + ":00.000"}});
        // The pending row always says 100, so charging 50 under the same key makes the two
        // disagree.
        const CardCharge c =
            storedValueCharge(state == "other amount" ? 50 : 100, f.app->clock.now(), key);
        if (state != "none")
            QCOMPARE(CardPayment::chargeCard(f.ho(), c), ChargeStatus::Charged);
        if (state == "reversed")
            QVERIFY(CardPayment::reverseCharge(f.ho(), c));
        if (state == "paid") {
            CheckoutDetailRow row =
                CheckoutRecords::newRow(f.ctx(), "KP1", "001", "2024-03-10", "早班");
            // Sharing the key is what ties the payment row to the charge; under a new key it would
            // look like a charge without a payment.
            row.id = key;
            CheckoutRecords(f.db()).appendDetail(row);
        }
        // The warning is expected and must be announced beforehand. Qt Test also fails the run if
        // the announced message does not come.
        if (state == "other amount")
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("korvane.error|not given back|another"));
        QCOMPARE(CompletePendingCardCharges(f.ctx()), left);
        QCOMPARE(this->balance("M001"), Money::fromString(balance));
        QCOMPARE(ledgerRows(), ledger);
        QCOMPARE(pendingRows(), pending);
        if (state == "other amount") {
            // The reason is kept on the row, so the disagreement can be looked into after the
            // program has ended.
            QVERIFY(!f.db().scalar("SELECT LastError FROM HY_CardChargePending").toString().isEmpty());
            // Its claim is given up, so the next attempt tries again at once.
            QCOMPARE(f.db().scalar("SELECT ClaimToken FROM HY_CardChargePending").toString(),
                     QString());
        }
    }

    // A card replaced at a station that never came back: its payments move to the new
    // number by the next program of the branch once the move is stale.
    void numberMoveOfAStationNeverSeenAgain_data()
    {
        QTest::addColumn<QString>("created"); // the clock says 12:00
        QTest::addColumn<QString>("hotel");
        QTest::addColumn<bool>("moved");
        QTest::newRow("stale: moved") << "10:00" << "" << true;
        QTest::newRow("younger than the safe age: left") << "11:50" << "" << false;
        // Old enough, but recorded for another branch: the branch check comes on top of the age
        // check.
        QTest::newRow("another branch's: left to that branch") << "10:00" << "H09" << false;
    }
    void numberMoveOfAStationNeverSeenAgain()
    {
        QFETCH(QString, created);
        QFETCH(QString, hotel);
        QFETCH(bool, moved);
        CheckoutDetailRow row = CheckoutRecords::newRow(f.ctx(), "KP1", "001", "2024-03-10", "早班");
        row.vipType = "IdCard";
        row.vipId = "M009"; // the old chip number; M001 is the new one on the head office
        CheckoutRecords(f.db()).appendDetail(row);
        f.db().exec("INSERT INTO HY_CardCodeMovePending (MoveID, CardTypeID, OldCardCode, "
                    "NewCardCode, CurPosName, CreateTime, HotelID) VALUES (:k, 'IdCard', 'M009', "
                    "'M001', 'GONE', :at, :h)",
                    {{"k", NewGuidKey()}, {"at", "2024-03-10 " + created + ":00.000"}, {"h", hotel}});
        // The result is 0 in the three cases. A move that is not yet due or belongs elsewhere is
        // not counted as a failure.
        QCOMPARE(RecoverPendingCardMovements(f.ctx()), 0);
        QCOMPARE(f.db().scalar("SELECT VipID FROM CY_CheckOutDetail").toString(),
                 QString(moved ? "M001" : "M009"));
        // The pending move goes away together with the change of the number; a move that is left
        // keeps both the row and the old number.
        QCOMPARE(f.count("SELECT COUNT(*) FROM HY_CardCodeMovePending"), moved ? 0 : 1);
    }

    // A key already in the ledger is "already charged" only for the same card and amount.
    void alreadyChargedIsTheSameCharge_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("status");
        QTest::newRow("same charge") << "M001"
                                     << "100" << int(ChargeStatus::AlreadyCharged);
        QTest::newRow("another amount") << "M001"
                                        << "150" << int(ChargeStatus::KeyConflict);
        // Both cards exist, so the refusal comes from the key and not from an unknown card.
        QTest::newRow("another card") << "M002"
                                      << "100" << int(ChargeStatus::KeyConflict);
    }
    void alreadyChargedIsTheSameCharge()
    {
        QFETCH(QString, code);
        QFETCH(QString, amount);
        QFETCH(int, status);
        const CardCharge c = storedValueCharge(100, f.app->clock.now());
        QCOMPARE(CardPayment::chargeCard(f.ho(), c), ChargeStatus::Charged);
        // A copy keeps the payment key, and the case then changes the card or the amount behind
        // it.
        CardCharge again = c;
        again.cardCode = code;
        again.amount = Money::fromString(amount);
        if (status == int(ChargeStatus::KeyConflict))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("card charge .* refused"));
        QCOMPARE(int(CardPayment::chargeCard(f.ho(), again)), status);
        // Asking whether a charge is recorded follows the same rule as charging: the key alone is
        // not enough for a yes.
        QCOMPARE(CardPayment::chargeRecorded(f.ho(), again),
                 status == int(ChargeStatus::AlreadyCharged));
        QCOMPARE(balance("M001"), Money::fromInt(400));
        // M002 starts with 100 and must still have it, or the conflicting charge would have been
        // booked on the second card.
        QCOMPARE(balance("M002"), Money::fromInt(100));
        QCOMPARE(ledgerRows(), 1);
        // Nor does the other charge's key give anything back.
        if (status == int(ChargeStatus::KeyConflict)) {
            // A mismatch raises an error here instead of returning false, and the check after it
            // shows that the first charge of 100 stays booked.
            QVERIFY_THROWS_EXCEPTION(DbError, CardPayment::reverseCharge(f.ho(), again));
            QCOMPARE(balance("M001"), Money::fromInt(400));
        }
    }

    // The checkout stood open on the bill while the cashier freed its lock (F6) and another
    // desk settled it: money taken then is refused, nothing lands on the branch and a card
    // charged for it is given it back.
    void paymentAfterBillSettledElsewhere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("cash") << "cash";
        QTest::newRow("stored-value card") << "IdCard";
        QTest::newRow("credit customer") << "GuaZhang";
        QTest::newRow("deposit") << "deposit";
    }
    void paymentAfterBillSettledElsewhere()
    {
        QFETCH(QString, kind);
        // A second station with its own login settles the bill, while the fixture's station still
        // believes it has the bill open.
        test::StationContext desk(*f.app, QStringLiteral("DESK2"));
        desk.loginAs(f.operatorKey);
        QCOMPARE(test::deskTakesOver(desk.ctx(), "001", true), QStringLiteral("settled"));
        // The picture is taken after the settlement, so a difference later can come only from the
        // late payment.
        const QString before = billRows("KP1");
        const Money card = cardValue(kind);
        QCOMPARE(takeMoney(f.ctx(), kind, "KP1", "001", 50),
                 QStringLiteral("该单据已被其他站点审核,请刷新!"));
        QCOMPARE(billRows("KP1"), before);
        QCOMPARE(paymentRows(), 1); // the settlement's own
        QCOMPARE(cardValue(kind), card);
        // Zero holds in two ways: no card movement at all, or a charge and a give-back that cancel
        // out. The test accepts both, because what matters is that the card lost nothing.
        QCOMPARE(ledgerSum(cardOf(kind)), Money());
        QCOMPARE(pendingRows(), 0);
    }

    // A program that took this desk for gone claims the pending row while the desk's
    // posting is still open on the head office: the posting books nothing, and the row is
    // left to the claimer.
    void postingWhoseRowIsClaimedBooksNothing()
    {
        CardPostingRequest topUp;
        topUp.card.kind = "IdCard";
        topUp.card.cardCode = "M001";
        topUp.card.opType = "CZ";
        topUp.card.value = Money::fromInt(100);
        topUp.card.key = NewGuidKey();
        topUp.station = "DESK1";
        bool wrote = false;
        // The branch step must not run; the flag shows whether it did.
        topUp.branch = [&](Db&, const MoveResult&) { wrote = true; };
        topUp.headOffice = [&](Db&, const MoveResult&) {
            // The update is made while the posting is at its head office step, and it must hit
            // exactly one row: the pending row is already on the branch by then, where another
            // program can see and claim it.
            QCOMPARE(f.db().exec("UPDATE HY_CardPostingPending SET ClaimToken = 'OTHER', "
                                 "ClaimTime = '2024-03-10 12:00:00.000' WHERE CardOpLsh = :k",
                                 {{"k", topUp.card.key}}),
                     1);
        };
        CardPosting posting;
        // The posting notices that its claim is gone and gives up before the balance or the ledger
        // changes; otherwise the claimer and the posting would both deal with the same top-up.
        QCOMPARE(posting.post(f.db(), f.ho(), topUp).status, PostingStatus::Failed);
        QVERIFY(!wrote);
        QCOMPARE(balance("M001"), Money::fromInt(500));
        QCOMPARE(ledgerRows(), 0);
        // The row stays with the claimer's token. Deleting it here would take away the work the
        // other program has started.
        QCOMPARE(f.count("SELECT COUNT(*) FROM HY_CardPostingPending WHERE ClaimToken = 'OTHER'"),
                 1);
    }

    // DESK1 was killed with a card payment and a top-up of 100 booked on the head office and
    // never came back; two programs of the branch find them stale at the same moment. In
    // any order each is given back once: the card holds what it held, one give-back row
    // per movement, nothing left pending.
    void twoProgramsFindAStaleMovementAtOnce()
    {
        using S = CardPosting::Stage;
        const int rounds = 10;
        const QDateTime began(QDate(2024, 3, 10), QTime(12, 0));
        QStringList keys;
        const ConnectionSettings headOffice = f.ho().settings();
        const QList<QStringList> results = test::Race(f.app->databases().branch(), 2).run(
            rounds,
            [&](Db&, int station, int) {
                // Neither finder is DESK1, so to both of them the rows belong to another station
                // and are taken up because of their age.
                test::StationContext finder(*f.app, station ? "DESK3" : "DESK2");
                finder.loginAs(f.operatorKey);
                // Each finder opens a head office connection of its own. Sharing one would put the
                // two in a single session, and their claims and bookings could not compete.
                finder.ctx().headOffice().open(headOffice);
                return QString::number(RecoverPendingCardMovements(finder.ctx()));
            },
            [&](int) {
                f.ho().exec("DELETE FROM HY_CardValueOpLog");
                f.ho().exec("UPDATE HY_Member SET SumMoney = 500, XFSumMoney = 0, QtdXfMoney = 0, "
                            "JiFen = 0 WHERE MemberID = 'M001'");
                // The round before left the clock ahead, so it is set back first. Otherwise the
                // new movements would be dated later than the moment meant to make them stale.
                f.app->clock.set(began);
                CardPayment payment(f.ctx());
                // Failing both commits is how a killed station is imitated: the charge is booked,
                // while the payment row and the give-back are not.
                failAt(payment, {int(S::BranchCommit), int(S::ReversalCommit)});
                const PaymentOutcome paid = payment.pay(request("IdCard", "M001", "100"));
                QCOMPARE(paid.status, PaymentStatus::ReversalPending);
                CardPostingRequest topUp;
                topUp.card.kind = "IdCard";
                topUp.card.cardCode = "M001";
                topUp.card.opType = "CZ";
                topUp.card.value = Money::fromInt(100);
                topUp.card.key = NewGuidKey();
                topUp.card.at = began;
                topUp.station = "DESK1";
                topUp.branch = [](Db&, const MoveResult&) {};
                CardPosting posting;
                // The same two failures for the top-up, so one movement of each direction is left
                // open.
                posting.setStageHook([](S s) {
                    if (s == S::BranchCommit || s == S::ReversalCommit)
                        throw DbError("the station went away");
                });
                QCOMPARE(posting.post(f.db(), f.ho(), topUp).status, PostingStatus::ReversalPending);
                // Kept outside the lambdas because the check after the round needs to look for the
                // give-back of each key.
                keys = {paid.paymentId, topUp.card.key};
                QCOMPARE(balance("M001"), Money::fromInt(500)); // -100 and +100 booked
                QCOMPARE(ledgerRows(), 2);
                // One second past the safe age makes both movements due for the finders.
                f.app->clock.set(began.addSecs(PendingCardSafeAgeSecs + 1));
            },
            [&](int round) {
                const QString seen = QStringLiteral("round %1").arg(round);
                QCOMPARE(balance("M001"), Money::fromInt(500));
                QCOMPARE(ledgerSum("M001"), Money());
                for (const QString& k : std::as_const(keys))
                    QVERIFY2(f.hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardOpLsh = '" +
                                       k + "R'") == 1,
                             qPrintable(seen));
                // Two movements and two give-backs. A second give-back of one and a missing one of
                // the other would also make four, so the keys are counted one by one before.
                QCOMPARE(ledgerRows(), 4);
                QCOMPARE(pendingRows(), 0);
                QCOMPARE(f.count("SELECT COUNT(*) FROM HY_CardPostingPending"), 0);
            });
        // Each finder completed what it claimed, or left a row the other was completing.
        QCOMPARE(test::Race::count(results, "0") + test::Race::count(results, "1") +
                     test::Race::count(results, "2"),
                 2 * rounds);
    }

    // A card payment at the checkout and another desk freeing its lock and settling the bill
    // at the same moment: in any order the settled bill was paid exactly its payment rows,
    // none of them written after it was settled, and the card holds what its ledger says.
    void paymentAgainstSettlement()
    {
        const int rounds = 8;
        // One list per station, sized before the threads start, so each thread writes into its own
        // slot and no list grows while they run.
        QStringList said(rounds), desk(rounds);
        // Holds the second desk back until the first has tried to lock the bill; without it the
        // desk could settle the bill before the checkout had opened it.
        test::Meeting opened(2);
        const ConnectionSettings headOffice = f.ho().settings();
        test::Race(f.app->databases().branch(), 2)
            .run(
                rounds,
                [&](Db&, int station, int round) {
                    const QString k = QStringLiteral("KR%1").arg(round);
                    const QString tag = QStringLiteral("R%1").arg(round);
                    if (station == 1) {
                        test::StationContext other(*f.app, QStringLiteral("DESK2"));
                        other.loginAs(f.operatorKey);
                        if (!opened.arrive())
                            return desk[round] = QStringLiteral("the checkout never opened");
                        return desk[round] = test::deskTakesOver(other.ctx(), tag, true);
                    }
                    test::StationContext mine(*f.app, QStringLiteral("DESK1"));
                    mine.loginAs(f.operatorKey);
                    mine.ctx().headOffice().open(headOffice);
                    const PartyLockResult held =
                        PartyLock(mine.ctx().branch(), mine.ctx().clock(), "DESK1").lock(k, tag);
                    // Arrives before looking at the lock result, so the other desk is not kept
                    // waiting when the lock was refused.
                    opened.arrive();
                    if (held != PartyLockResult::Locked)
                        return said[round] = PartyLock::message(held);
                    // Delays of 0, 20, 40 and 60 ms in turn shift the payment against the
                    // settlement, so the rounds do not depend on one lucky timing.
                    QThread::usleep(unsigned(round % 4) * 20000);
                    return said[round] = takeMoney(mine.ctx(), "IdCard", k, tag, 100);
                },
                [&](int round) {
                    // The meeting point is used again in each round and has to be emptied first.
                    // The bill is a new one per round, while card and ledger are reset.
                    opened.reset();
                    f.ho().exec("DELETE FROM HY_CardValueOpLog");
                    f.ho().exec("UPDATE HY_Member SET SumMoney = 500, XFSumMoney = 0, JiFen = 0 "
                                "WHERE MemberID = 'M001'");
                    f.billAtCheckout(QStringLiteral("KR%1").arg(round),
                                     QStringLiteral("R%1").arg(round), false);
                },
                [&](int round) {
                    const Params k{{"k", QStringLiteral("KR%1").arg(round)}};
                    const QString seen =
                        said[round] + u'|' + desk[round] + u'|' + billRows(k.value("k").toString());
                    QVERIFY2(said[round] == u"paid" ||
                                 said[round] == u"该单据已被其他站点审核,请刷新!",
                             qPrintable(seen));
                    const int cardRows = f.db()
                                             .scalar("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE "
                                                     "KTSN = :k AND CheckTypeID = 'IdCard'",
                                                     k)
                                             .toInt();
                    // What the cashier was told must match what was written: a payment row after a
                    // refusal is as wrong as a missing one after paid.
                    QVERIFY2(cardRows == (said[round] == u"paid" ? 1 : 0), qPrintable(seen));
                    QVERIFY2(balance("M001") == Money::fromInt(500) + ledgerSum("M001"),
                             qPrintable(seen));
                    // The check before it would also pass if a card had been charged twice with
                    // two ledger rows. This one ties the balance to the single payment of 100.
                    QVERIFY2(balance("M001") == Money::fromInt(cardRows ? 400 : 500),
                             qPrintable(seen));
                    QVERIFY2(pendingRows() == 0, qPrintable(seen));
                    const QString cksn =
                        f.db().scalar("SELECT CKSN FROM CY_CheckOut WHERE KTSN = :k", k).toString();
                    // When the desk did not settle, the bill must have no checkout number and the
                    // card payment must be there, since that payment is the accepted reason to
                    // stop.
                    if (desk[round] != u"settled") {
                        // The settlement found the payment come in under it and stopped.
                        QVERIFY2(cksn.isEmpty() && cardRows == 1, qPrintable(seen));
                        return;
                    }
                    QVERIFY2(!cksn.isEmpty(), qPrintable(seen));
                    // A new payment row carries the bill's number until the settlement stamps it.
                    // A row still without the checkout's number therefore came in after the
                    // settlement.
                    QVERIFY2(f.db()
                                     .scalar("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE KTSN = "
                                             ":k AND CKSN <> :c",
                                             {{"k", k.value("k")}, {"c", cksn}})
                                     .toInt() == 0,
                             qPrintable(seen));
                    Money paid;
                    f.db().eachRow("SELECT RealMoney, ToRmbRate FROM CY_CheckOutDetail WHERE "
                                   "KTSN = :k",
                                   k, [&](const QSqlQuery& q) {
                                       paid += Money::fromVariant(q.value(0))
                                                   .times(Money::fromVariant(q.value(1)));
                                   });
                    // The checkout's own amount is compared with the rows in base currency, amount
                    // times rate for each, so a payment the settlement did not count shows up as a
                    // difference.
                    QVERIFY2(paid == Money::fromVariant(f.db().scalar(
                                         "SELECT RealMoney FROM CY_CheckOut WHERE KTSN = :k", k)),
                             qPrintable(seen + u'|' + paid.toString(2)));
                });
    }

    void plainPaymentTouchesNoCard()
    {
        CardPayment payment(f.ctx());
        PaymentRequest rq = request("", "", "95", "XianJin");
        // Empties the card part of the request, so that nothing but the payment row is left to
        // write.
        rq.card.clear();
        QVERIFY(payment.pay(rq).ok());
        QCOMPARE(paymentRows(), 1);
        QCOMPARE(ledgerRows(), 0);
        QCOMPARE(balance("M001"), Money::fromInt(500));
    }

    // Two stations charge one card at the same moment over connections of their own: the
    // card never goes below zero and no update is lost.
    void twoConnectionsChargeOneCardAtOnce()
    {
        // The card holds 500 and each station asks for 300, so one charge fits and two do not.
        // Reading the balance before the other's write and booking anyway would pass both.
        const QList<QStringList> results = test::Race(f.ho().settings(), 2).run(
            1, [](Db& own, int station, int) {
                CardCharge c = storedValueCharge(300, QDateTime::currentDateTime());
                c.billNo = QStringLiteral("KP%1").arg(station + 1);
                switch (CardPayment::chargeCard(own, c)) {
                case ChargeStatus::Charged:
                    return QStringLiteral("charged");
                case ChargeStatus::Insufficient:
                    return QStringLiteral("refused");
                default:
                    return QStringLiteral("other");
                }
            });
        const QStringList answers = results.value(0);
        // A database that refuses the second writer outright is as good as a refusal.
        const int errors = int(answers.filter(QRegularExpression("^error: ")).size());
        QVERIFY2(test::Race::count(results, "charged") == 1, qPrintable(answers.join("; ")));
        QVERIFY2(test::Race::count(results, "refused") + errors == 1, qPrintable(answers.join("; ")));
        // 500 - 300 = 200, with a single ledger row. A lost update would also show 200, but with
        // two rows.
        QCOMPARE(balance("M001"), Money::fromInt(200));
        QCOMPARE(ledgerRows(), 1);
    }

    // One station pays from a card while another balances the cards on the head office:
    // the balancing never gives back a payment that committed after it read the ledger.
    void balancingWhileAStationPays()
    {
        constexpr int rounds = 20;
        const QString branch = "H1";
        // Cards the balancing corrects before it reaches M001, so the payment has time to
        // land between its reading and its writing.
        auto before = [&](int) {
            f.ho().exec("DELETE FROM HY_CardValueOpLog");
            f.ho().exec("DELETE FROM HY_Member WHERE MemberID LIKE 'A%'");
            // Each of these thirty cards stores 1 while its ledger says 50, so each one gives the
            // balancing something to correct.
            for (int i = 0; i < 30; ++i) {
                const QString code = QStringLiteral("A%1").arg(i, 2, 10, QLatin1Char('0'));
                f.ho().exec("INSERT INTO HY_Member (MemberID, SumMoney, XFSumMoney, JiFen, "
                            "isBlankOut) VALUES (:c, 1, 0, 0, 'n')",
                            {{"c", code}});
                f.ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, "
                            "HotelID, CardCode, CardValue, JiFenValue) VALUES (:k, 'IdCard', "
                            "'CZ', 'H1', :c, 50, 0)",
                            {{"k", "CZ" + code}, {"c", code}});
            }
            // M001 is off by 50 from its one top-up of 500.
            f.ho().exec("UPDATE HY_Member SET SumMoney = 450, XFSumMoney = 0, JiFen = 0, "
                        "QtdXfMoney = 500 WHERE MemberID = 'M001'");
            f.ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, "
                        "HotelID, CardCode, CardValue, JiFenValue) VALUES ('CZM001', 'IdCard', "
                        "'CZ', 'H1', 'M001', 500, 0)");
        };
        QStringList wrong;
        auto after = [&](int round) {
            const Money stored = balance("M001");
            const Money ledger = ledgerSum("M001");
            const Money spent = f.hoMoney("SELECT XFSumMoney FROM HY_Member WHERE MemberID = 'M001'");
            // Both orders must end alike. Payment first: 450 - 100 = 350, corrected to the
            // ledger's 400. Balancing first: corrected to 500, then 400. Writing an old ledger sum
            // of 500 over the payment would leave the balance 100 too high.
            if (stored != ledger || spent != Money::fromInt(100))
                wrong << QStringLiteral("round %1: ledger %2, balance %3, spent %4")
                             .arg(round)
                             .arg(ledger.toString(2), stored.toString(2), spent.toString(2));
        };
        const QList<QStringList> results = test::Race(f.ho().settings(), 2).run(
            rounds,
            [&](Db& own, int station, int round) {
                if (station == 0) {
                    BalanceMemberCards(own, branch);
                    return QStringLiteral("balanced");
                }
                // Waits of 0 to 2.8 ms in steps of 0.7 move the payment across the balancing run.
                QThread::usleep(unsigned(round % 5) * 700);
                CardCharge c = storedValueCharge(100, QDateTime::currentDateTime());
                // The charge is booked for the branch that is being balanced, like the ledger rows
                // prepared above.
                c.hotelId = branch;
                return CardPayment::chargeCard(own, c) == ChargeStatus::Charged
                           ? QStringLiteral("charged")
                           : QStringLiteral("refused");
            },
            before, after);
        QCOMPARE(test::Race::count(results, "balanced"), rounds);
        QCOMPARE(test::Race::count(results, "charged"), rounds);
        // Deviations are gathered over the rounds and reported together, with the figures of each
        // round, because a race that fails may do so in a few rounds only.
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    void pointsByTheRule_data()
    {
        QTest::addColumn<QString>("norm");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("points");
        QTest::newRow("one a yuan") << "0"
                                    << "123.5" << true << "123.5";
        // The brackets set up by the test are 0 to 180 for 1 point and 180 to 360 for 3. The lower
        // edge belongs to its bracket, so 180 already earns 3. The points are a flat figure, not a
        // rate per yuan.
        QTest::newRow("bracket, lower edge included") << "1"
                                                      << "180" << true << "3";
        QTest::newRow("bracket, upper edge excluded") << "1"
                                                      << "179.99" << true << "1";
        // 5000 lies beyond both brackets: the result is marked as not ok, which sets it apart from
        // a valid zero.
        QTest::newRow("no bracket") << "1"
                                    << "5000" << false << "0";
        QTest::newRow("a percentage") << "2"
                                      << "200" << true << "20";
        // An unknown rule gives 0 points but counts as ok, unlike an amount that fits no bracket.
        QTest::newRow("no rule") << "9"
                                 << "200" << true << "0";
    }
    void pointsByTheRule()
    {
        QFETCH(QString, norm);
        QFETCH(QString, base);
        QFETCH(bool, ok);
        QFETCH(QString, points);
        f.db().exec("INSERT INTO HY_JiFen (JiFenID, XfDownLimit, XfUpLimit, JiFen) VALUES "
                    "('B1', 0, 180, 1)");
        f.db().exec("INSERT INTO HY_JiFen (JiFenID, XfDownLimit, XfUpLimit, JiFen) VALUES "
                    "('B2', 180, 360, 3)");
        // The percentage is set in each case, but only rule 2 makes use of it: 200 x 0.1 = 20,
        // while rule 0 still gives the full 123.5.
        f.setConfig(QStringLiteral("isJiFenNorm = '%1', JiFenPercent = 0.1").arg(norm));
        const CheckDetailLogic::Points p =
            CheckDetailLogic(f.ctx()).pointsFor(Money::fromString(base));
        QCOMPARE(p.ok, ok);
        QCOMPARE(p.points, Money::fromString(points));
    }
};

// Both classes are declared in one .cpp, so the single moc file included below serves the two of
// them.
KORVANE_TEST_CLASS(TstCheckoutRecords)
KORVANE_TEST_CLASS(TstCardPayment)
#include "tst_cardpayment.moc"
