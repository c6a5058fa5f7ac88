/*
 * Runs Settlement::SettleBill against a seeded party bill, KP1, and checks what it leaves in the
 * database. The fixture builds the bill and the request, whose snapshot says what the station saw;
 * SettleHooks stand in for the payment and continuing dialogs, and a step hook can watch the
 * transaction, make it fail or stop it at a named step. Refused or failed runs are judged by
 * comparing a dump of the database taken before with one taken after. The later tests use threads,
 * or a forked process, with connections of their own to set stations against each other.
 */
#include "Race.h"
#include "SettleFixture.h"
#include "TestMain.h"
#include "frontdesk/rotation/PartyLock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace korvane;

// Lets QTest store the enum in a data column; it has to stand at global scope, ahead of the
// addColumn and QFETCH that use it.
Q_DECLARE_METATYPE(korvane::SettleStep)

// Settling a party bill in one transaction: the bill head, payments, stock, lines, tags,
// continued tags and leave words; refusals, failures, two stations and a killed process.
class TstSettlement : public QObject {
    Q_OBJECT
    test::SettleFixture fx;
    Db& db() { return fx.db(); }

    QString text(const QString& sql, const Params& p = {})
    {
        return db().scalar(sql, p).toString();
    }
    // Rounds to four places, so that a figure the database returns with further digits still
    // compares equal to a literal.
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p)).roundedTo(4);
    }
    static Money m(const char* t) { return Money::fromString(QString::fromLatin1(t)); }

    // A payment dialog that takes the cash and the rest on a member card.
    SettleHooks payingHooks(int* asked, Money* dueSeen)
    {
        SettleHooks h;
        h.takePayment = [this, asked, dueSeen](const PaymentAsk& a) {
            ++*asked;
            *dueSeen = a.due;
            // With 369 due this writes 200 in cash and 169 on the card. The rows go in before the
            // hook returns, because the settlement counts what has been stored, not what the hook
            // says.
            fx.tender(a.ktsn, "XianJin", "200");
            fx.tender(a.ktsn, "IdCard", (a.due - Money::fromInt(200)).toString(4).toLatin1(),
                      "IdCard");
            // "y" reports that the cashier finished paying; "n" means the dialog was left and the
            // settlement stops.
            return QStringLiteral("y");
        };
        return h;
    }

private Q_SLOTS:
    // Each data row gets a bill of its own, so a settled or altered KP1 never carries over into
    // the next.
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    // Three tags, twenty lines, a deposit, a cash payment and a card.
    void settlesTheWholeBill()
    {
        int asked = 0;
        Money due;
        SettleHooks hooks = payingHooks(&asked, &due);
        Settlement s(fx.app->ctx());
        const SettleResult r = s.SettleBill(fx.request(), hooks);
        // Checked ahead of the outcome so that a database error shows its own text in the log.
        QCOMPARE(r.error, QString());
        QVERIFY(r.settled());
        QCOMPARE(asked, 1);
        QCOMPARE(due, m("369")); // 479 - 10 given away - 100 deposit
        // SN, the business date as yymmdd and a five-digit running number, for example
        // SN24031000001.
        QVERIFY(QRegularExpression("^SN240310\\d{5}$").match(r.cksn).hasMatch());
        QVERIFY(!r.resettled);

        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CY_CheckOut WHERE KTSN = 'KP1'").toInt(), 1);
        // The checks below read the columns by position, so a column added here must go at the end
        // or shift them all.
        QSqlQuery h =
            db().query("SELECT CKSN, ItemMoney, ItemGiveMoney, SumMoney, AgioZsSumMoney,"
                       " RealMoney, CheckOutTimes, PersonNumber, RoomDetailSN, DiningRoomSN,"
                       " OpenDeskTime, Memo, HotelID, MokuanID, CheckoutDate, XFDateTime,"
                       " CheckoutTime, CurPosName, Operator, isCheckOut, OpenRoomer"
                       " FROM CY_CheckOut");
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toString(), r.cksn);
        // The lines come to 479 and 10 of that is given away, so the net is 469. The deposit of
        // 100 is a payment and not a price cut: it lowers what the dialog asks to 369 but leaves
        // the head's net money alone.
        QCOMPARE(Money::fromVariant(h.value(1)), m("479"));
        QCOMPARE(Money::fromVariant(h.value(2)), m("10"));
        QCOMPARE(Money::fromVariant(h.value(3)), m("479"));
        QCOMPARE(Money::fromVariant(h.value(4)), m("10"));
        QCOMPARE(Money::fromVariant(h.value(5)), m("469"));
        QCOMPARE(h.value(6).toInt(), 1);
        QCOMPARE(h.value(7).toInt(), 3);
        // The tags are joined with semicolons and the rooms are listed once for each tag, so the
        // same room appears three times.
        QCOMPARE(h.value(8).toString(), QStringLiteral("001;002;003"));
        QCOMPARE(h.value(9).toString(), QStringLiteral("H1;H1;H1"));
        QCOMPARE(h.value(10).toString(), QStringLiteral("2024-03-10 18:00"));
        QCOMPARE(h.value(11).toString(), QStringLiteral("001;002;003"));
        QCOMPARE(h.value(12).toString(), QStringLiteral("H01"));
        QCOMPARE(h.value(13).toString(), QStringLiteral("SN"));
        QCOMPARE(h.value(14).toString(), QStringLiteral("2024-03-10"));
        QCOMPARE(h.value(15).toString(), QStringLiteral("2024-03-10"));
        QCOMPARE(h.value(16).toString(), QStringLiteral("21:05"));
        QCOMPARE(h.value(17).toString(), QStringLiteral("DESK1"));
        QCOMPARE(h.value(18).toString(), QString::fromUtf8("王收银"));
        QCOMPARE(h.value(19).toString(), QStringLiteral("y"));
        QCOMPARE(h.value(20).toString(), QString::fromUtf8("小张"));
        // Ends the open select before further statements run on the same connection.
        h.finish();

        // Payment rows carry the checkout number.
        QCOMPARE(
            db().scalar("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE CKSN = :c", {{"c", r.cksn}})
                .toInt(),
            3);
        // Lines, the running clock, set members, tags, stock and the leave word.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CY_BuyDish WHERE isCheckOut = 'y' AND"
                             " CheckoutDate = '2024-03-10'")
                     .toInt(),
                 20);
        // The running clock stops at 21:00 although the head carries 21:05 as the checkout time.
        QCOMPARE(text("SELECT SvrEndTime FROM CY_BuyDish WHERE DishTypeFlag = 'TIM'"),
                 QStringLiteral("21:00"));
        // On the timed line this column holds a date, whatever its name suggests.
        QCOMPARE(text("SELECT ParentBuyItemSN FROM CY_BuyDish WHERE DishTypeFlag = 'TIM'"),
                 QStringLiteral("2024-03-10"));
        QCOMPARE(money("SELECT Price FROM CY_BuyDish WHERE DishSN = 'S1A'"), m("50"));
        // Settling moves the tags from status 3 to 4 and drops the station's lock in the same
        // transaction, so no tag stays locked behind a paid bill.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = 'KP1' AND Status = '4'"
                             " AND isLock = 'n' AND isCheckout = 'y'")
                     .toInt(),
                 3);
        QCOMPARE(money("SELECT OutNumber FROM CK_GoodsChangeLog WHERE GoodsID = 'G1' AND"
                       " BillType = 'BTXS'"),
                 m("3"));
        // The fixture stocks 50 of these goods and the bill sells 3.
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G2'"), m("47"));
        QCOMPARE(text("SELECT isCheckout FROM SN_HandLeaveWordLog"), QStringLiteral("y"));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN LIKE 'TKP%'").toInt(),
                 0); // no continue-hand dialog: nobody continued
    }

    // The head names the bill's payments for the printed bill and the reprints: each kind
    // with its amount, a stored-value card with its number and what it was left with, and
    // the change the payment dialog handed back.
    void headNamesPaymentsAndChange()
    {
        SettleHooks hooks;
        hooks.takePayment = [this](const PaymentAsk& a) {
            // Built by hand rather than with tender because the head's text needs the card number
            // and the balance left on the card, which the plain payment does not set.
            CheckoutDetailRow card = CheckoutRecords::newRow(
                fx.app->ctx(), a.ktsn, "001", "2024-03-10", QString::fromUtf8("早班"));
            card.checkTypeId = "IdCard";
            card.checkTypeName = QString::fromUtf8("充值卡");
            card.vipType = "IdCard";
            card.vipId = "M001";
            card.realMoney = Money::fromInt(300);
            card.vipNextValue = m("1050");
            CheckoutRecords(db()).appendDetail(card);
            // The rest of the bill in cash: 369 due less 300 on the card leaves 69.
            fx.tender(a.ktsn, "XianJin", (a.due - Money::fromInt(300)).toString(2).toLatin1());
            return QStringLiteral("y");
        };
        // The change that 100 handed over for the 69 in cash would give back; the head stores the
        // figure as the hook reports it.
        hooks.changeGiven = [] { return m("31"); };
        const SettleResult r = Settlement(fx.app->ctx()).SettleBill(fx.request(), hooks);
        QVERIFY2(r.settled(), qPrintable(r.error));
        const QString named = text("SELECT CheckTypeName FROM CY_CheckOut WHERE KTSN = 'KP1'");
        // Looks for each part by itself, so the order of the payment kinds in the text is left
        // open.
        QVERIFY2(named.contains(QString::fromUtf8("充值卡:300.00(卡号M001 余额1050.00)")),
                 qPrintable(named));
        QVERIFY2(named.contains("XianJin:69.00"), qPrintable(named)); // 369 due - 300
        QCOMPARE(money("SELECT ReturnMoney FROM CY_CheckOut WHERE KTSN = 'KP1'"), m("31"));
        // The text keeps to the width it is given.
        QCOMPARE(CheckoutRecords(db()).paymentSummary("KP1", 12).size(), 12);
    }

    // The bill has 369 due before the extra deposit, so each deposit is chosen to land the rest
    // near the limit of 5. Within 5 either way the bill settles without asking, and -5.00 itself
    // still counts as within.
    void tolerance_data()
    {
        QTest::addColumn<QString>("deposit"); // on top of the 100 already taken
        QTest::addColumn<QString>("answer");  // of the payment dialog
        QTest::addColumn<QString>("paid");    // by the payment dialog
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("outcome");
        // 369 less 372 leaves -3, which is small enough to settle with no payment dialog and no
        // refund.
        QTest::newRow("deposits above the bill: settled at once")
            << "372"
            << ""
            << "0" << false << int(SettleOutcome::Settled);
        // 369 less 364.01 leaves 4.99, the last cent below the limit.
        QTest::newRow("4.99 due: settled without payment")
            << "364.01"
            << ""
            << "0" << false << int(SettleOutcome::Settled);
        QTest::newRow("-5.00 due: settled") << "374"
                                            << ""
                                            << "0" << false << int(SettleOutcome::Settled);
        // 369 less 363.99 leaves 5.01. The dialog opens and its payment of the same 5.01 brings
        // the rest to zero.
        QTest::newRow("5.01 due: the payment dialog opens")
            << "363.99"
            << "y"
            << "5.01" << true << int(SettleOutcome::Settled);
        QTest::newRow("dialog left: nothing written")
            << "0"
            << "n"
            << "0" << true << int(SettleOutcome::PaymentLeft);
        // 349 paid of 369 leaves 20, beyond the tolerance. The bill stays open, yet the money
        // taken is kept on record, so the cashier can collect the remainder.
        QTest::newRow("20.00 left due: the payment stays")
            << "0"
            << "y"
            << "349" << true << int(SettleOutcome::StillDue);
    }
    void tolerance()
    {
        QFETCH(QString, deposit);
        QFETCH(QString, answer);
        QFETCH(QString, paid);
        QFETCH(bool, asked);
        QFETCH(int, outcome);
        // "0" stands for no row at all, not for a payment of zero; the count of payment rows below
        // relies on that.
        if (deposit != u"0")
            fx.tender("KP1", "XianJin", deposit.toLatin1());
        bool wasAsked = false;
        SettleHooks hooks;
        hooks.takePayment = [&](const PaymentAsk& a) {
            wasAsked = true;
            if (paid != u"0")
                fx.tender(a.ktsn, "XianJin", paid.toLatin1());
            return answer;
        };
        // Taken after the extra deposit, so that the deposit belongs to the state that must be
        // kept.
        const QString before = fx.dump(db());
        const SettleResult r = Settlement(fx.app->ctx()).SettleBill(fx.request(), hooks);
        QCOMPARE(wasAsked, asked);
        QCOMPARE(int(r.outcome), outcome);
        const int payments = db().scalar("SELECT COUNT(*) FROM CY_CheckOutDetail").toInt();
        if (r.settled()) {
            // The head's net money is what was due before deposits, whatever was left.
            QCOMPARE(money("SELECT RealMoney FROM CY_CheckOut"), m("469"));
        } else {
            // Without a settlement there must be no head, and the tag must still be open at status
            // 3.
            QCOMPARE(db().scalar("SELECT COUNT(*) FROM CY_CheckOut").toInt(), 0);
            QCOMPARE(text("SELECT Status FROM CY_OpenDisk WHERE YKSN = 'KP1-001'"),
                     QStringLiteral("3"));
            // Neither unsettled row has an extra deposit, so the count is the fixture's deposit
            // alone, or two when the dialog also took money.
            QCOMPARE(payments, paid == u"0" ? 1 : 2);
            if (paid == u"0")
                QCOMPARE(fx.dump(db()), before);
        }
    }

    // The window's own figure of what is due opens the payment dialog before the
    // settlement's transaction takes the bill; a stale figure is corrected inside it.
    void windowDueAskedFirst_data()
    {
        // The events column spells the expected order: "pc" is a payment followed by one
        // transaction, "p" a payment dialog left before any transaction began.
        QTest::addColumn<QString>("deposit"); // on top of the 100 already taken
        QTest::addColumn<QString>("windowDue");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("events"); // p: payment dialog, c: the transaction's claim
        QTest::addColumn<int>("outcome");
        QTest::newRow("369 due") << "0" << "369" << "y" << "369" << "pc"
                                 << int(SettleOutcome::Settled);
        QTest::newRow("369 due, dialog left: no transaction")
            << "0" << "369" << "n" << "0" << "p" << int(SettleOutcome::PaymentLeft);
        QTest::newRow("4.99 due: no dialog") << "364.01" << "4.99" << "" << "0" << "c"
                                             << int(SettleOutcome::Settled);
        // The window still shows 369, but a deposit of 369 has cleared the bill. The dialog opens
        // on the old figure and takes nothing, and the transaction then finds nothing due and
        // settles.
        QTest::newRow("paid elsewhere since") << "369" << "369" << "y" << "0" << "pc"
                                              << int(SettleOutcome::Settled);
        // The window believes nothing is due, so the transaction starts first and finds 369. It is
        // given up for the payment dialog and begun again, which is why the claim shows twice.
        QTest::newRow("more due since") << "0" << "0" << "y" << "369" << "cpc"
                                        << int(SettleOutcome::Settled);
    }
    void windowDueAskedFirst()
    {
        QFETCH(QString, deposit);
        QFETCH(QString, windowDue);
        QFETCH(QString, answer);
        QFETCH(QString, paid);
        QFETCH(QString, events);
        QFETCH(int, outcome);
        SettleRequest rq = fx.request();
        // The figure the window showed when the cashier pressed the key; the settlement decides by
        // it whether to ask before the transaction starts.
        rq.dueSeen = Money::fromString(windowDue);
        if (deposit != u"0")
            fx.tender("KP1", "XianJin", deposit.toLatin1());
        QString seen;
        SettleHooks hooks;
        hooks.takePayment = [&](const PaymentAsk& a) {
            seen += u'p';
            if (paid != u"0")
                fx.tender(a.ktsn, "XianJin", paid.toLatin1());
            return answer;
        };
        const QString before = fx.dump(db());
        Settlement s(fx.app->ctx());
        // This hook only records. A claim seen after "p" proves that the dialog was finished
        // before the bill was taken.
        s.setStepHook([&](SettleStep at) {
            if (at == SettleStep::Claim)
                seen += u'c';
        });
        const SettleResult r = s.SettleBill(rq, hooks);
        QCOMPARE(r.error, QString());
        QCOMPARE(seen, events);
        QCOMPARE(int(r.outcome), outcome);
        // In the row where the dialog is left nothing was paid either, so the database must be
        // untouched.
        if (!r.settled())
            QCOMPARE(fx.dump(db()), before);
    }

    // A re-settlement keeps the number, counts the settlements, lists all tags and takes
    // nothing out of stock again.
    void resettlement()
    {
        // Pays the 369 in full, so neither settlement below needs a payment hook.
        fx.tender("KP1", "XianJin", "369");
        SettleHooks hooks;
        int offered = 0;
        // Counts its calls, because a second settlement of the bill must not offer continuing
        // again.
        hooks.chooseContinuing = [&](const QList<SettleTag>&) {
            ++offered;
            return QStringList{"KP1-003"};
        };
        Settlement s(fx.app->ctx());
        const SettleResult first = s.SettleBill(fx.request(), hooks);
        QVERIFY(first.settled());
        QCOMPARE(offered, 1);
        // Tag 003 continues on another bill, so the head leaves it out the first time.
        QCOMPARE(text("SELECT Memo FROM CY_CheckOut"), QStringLiteral("001;002"));
        // The audit reopens the bill and this station holds it again.
        db().exec("UPDATE CY_OpenDisk SET Status = '3', isLock = 'y', LockPosName = 'DESK1'"
                  " WHERE KTSN = 'KP1'");
        // The request is built afresh so that its snapshot knows of the first settlement; the old
        // one would be refused, as the end of this test shows.
        const SettleResult again = s.SettleBill(fx.request(), hooks);
        QCOMPARE(again.error, QString());
        QVERIFY(again.settled());
        QVERIFY(again.resettled);
        QCOMPARE(offered, 1);
        QCOMPARE(again.cksn, first.cksn);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CY_CheckOut").toInt(), 1);
        QCOMPARE(db().scalar("SELECT CheckOutTimes FROM CY_CheckOut").toInt(), 2);
        // No one continues this time, so tag 003 is back in the list.
        QCOMPARE(text("SELECT Memo FROM CY_CheckOut"), QStringLiteral("001;002;003"));
        // Still the 3 of the first settlement, not 6.
        QCOMPARE(money("SELECT OutNumber FROM CK_GoodsChangeLog WHERE GoodsID = 'G1'"), m("3"));
        // A settlement by a station that saw the bill before the re-settlement loses.
        SettleRequest stale = fx.request();
        // The head now stands at 2 settlements, so a snapshot that says 1 is out of date.
        stale.snapshot.checkOutTimes = 1;
        // The lock is taken again so that the refusal comes from the settlement count and not from
        // a missing lock.
        db().exec("UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = 'DESK1' WHERE KTSN = 'KP1'");
        QCOMPARE(s.SettleBill(stale, hooks).outcome, SettleOutcome::AlreadySettled);
    }

    // One continuing guest of three: his settled tag counts no person, the head lists the
    // other two, and a new open tag carries him on a "TKP" bill.
    void continueHand()
    {
        fx.tender("KP1", "XianJin", "369");
        QList<SettleTag> offered;
        SettleHooks hooks;
        hooks.chooseContinuing = [&](const QList<SettleTag>& tags) {
            offered = tags;
            return QStringList{"KP1-002"};
        };
        // Tag 003 carries the flag from earlier but is not ticked now, so the settlement has to
        // clear it, as checked below.
        db().exec("UPDATE CY_OpenDisk SET isLeaveHand = 'y' WHERE YKSN = 'KP1-003'");
        const SettleResult r = Settlement(fx.app->ctx()).SettleBill(fx.request(), hooks);
        QVERIFY(r.settled());
        QCOMPARE(offered.size(), 3);
        // The guest is counted once: 0 on the settled tag, and 1 on the tag that carries him
        // further.
        QCOMPARE(db().scalar("SELECT PersonNum FROM CY_OpenDisk WHERE YKSN = 'KP1-002'").toInt(),
                 0);
        QCOMPARE(db().scalar("SELECT PersonNum FROM CY_OpenDisk WHERE YKSN = 'KP1-003'").toInt(),
                 1);
        QCOMPARE(text("SELECT isLeaveHand FROM CY_OpenDisk WHERE YKSN = 'KP1-003'"),
                 QStringLiteral("n"));
        QCOMPARE(text("SELECT Memo FROM CY_CheckOut"), QStringLiteral("001;003"));
        QSqlQuery q =
            db().query("SELECT KTSN, Status, RoomDetailSN, HandCardCode, RealDate, OpenTime,"
                       " Linkman, PersonNum, DepositaMoney, isLeaveHand, Memo, CardGroupID,"
                       " CheckoutDate, isLock, MokuanID FROM CY_OpenDisk WHERE KTSN <> 'KP1'");
        QVERIFY(q.next());
        // TKP, the date as yymmdd and four digits, a number series apart from that of the
        // checkouts.
        QVERIFY(QRegularExpression("^TKP240310\\d{4}$").match(q.value(0).toString()).hasMatch());
        QCOMPARE(q.value(1).toString(), QStringLiteral("3"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("002"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("C002"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("2024-03-10"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("18:01"));
        QCOMPARE(q.value(6).toString(), QString::fromUtf8("李先生"));
        QCOMPARE(q.value(7).toInt(), 1);
        // The deposit was used up on the settled bill, so the new tag must start without one or
        // the money would count twice.
        QCOMPARE(Money::fromVariant(q.value(8)), Money());
        QCOMPARE(q.value(9).toString(), QStringLiteral("y"));
        // The note names the former bill, which is how the new tag can be traced back.
        QCOMPARE(q.value(10).toString(), QString::fromUtf8("续牌,前开牌单号KP1"));
        QCOMPARE(q.value(11).toString(), QStringLiteral("IdCard"));
        QCOMPARE(q.value(12).toString(), QStringLiteral("2024-03-10"));
        QCOMPARE(q.value(13).toString(), QStringLiteral("n"));
        QCOMPARE(q.value(14).toString(), QStringLiteral("SN"));
        // One ticked guest gives exactly one new row.
        QVERIFY(!q.next());
    }

    // The dialog needs both the station's setting and more than one tag on the bill.
    void continueHandOffered_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("tags");
        QTest::addColumn<bool>("offered");
        QTest::newRow("several tags") << "y" << 3 << true;
        QTest::newRow("switched off") << "n" << 3 << false;
        QTest::newRow("a single tag") << "y" << 1 << false;
    }
    void continueHandOffered()
    {
        QFETCH(QString, setting);
        QFETCH(int, tags);
        QFETCH(bool, offered);
        db().exec("UPDATE CY_LocalConfig SET isLeaveHandBrand = :s", {{"s", setting}});
        // The settings are read from a dataset loaded earlier, so the update above has no effect
        // until it is refreshed.
        fx.app->ctx().cyDm().qrySys_LocalConfig.refresh();
        if (tags == 1)
            db().exec("DELETE FROM CY_OpenDisk WHERE YKSN <> 'KP1-001'");
        fx.tender("KP1", "XianJin", "369");
        bool shown = false;
        SettleHooks hooks;
        // Returns an empty list: the dialog was seen but nobody was ticked.
        hooks.chooseContinuing = [&](const QList<SettleTag>&) {
            shown = true;
            return QStringList();
        };
        QVERIFY(Settlement(fx.app->ctx()).SettleBill(fx.request(), hooks).settled());
        QCOMPARE(shown, offered);
        // The new bill's number is drawn whenever the dialog was shown, even with no tick.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM Sys_Maxlsh WHERE LshCode = 'TKP'").toInt(),
                 offered ? 1 : 0);
    }

    // A failure at any step of the transaction leaves the bill exactly as it was.
    void failureAtEachStep_data()
    {
        QTest::addColumn<SettleStep>("step");
        // The list is written out by hand, so a new SettleStep is not covered until it is added
        // here.
        for (SettleStep s :
             {SettleStep::Claim, SettleStep::Lines, SettleStep::Head, SettleStep::Payments,
              SettleStep::StockOut, SettleStep::OrderLines, SettleStep::ContinueHand,
              SettleStep::Tags, SettleStep::LeaveWords, SettleStep::Commit})
            QTest::newRow(QByteArray::number(int(s)).constData()) << s;
    }
    void failureAtEachStep()
    {
        QFETCH(SettleStep, step);
        fx.tender("KP1", "XianJin", "369");
        // Taken after the payment, which lies outside the transaction and has to survive the
        // failure.
        const QString before = fx.dump(db());
        Settlement s(fx.app->ctx());
        // Throws the same exception type that a failing statement would, from inside the open
        // transaction.
        s.setStepHook([step](SettleStep at) {
            if (at == step)
                throw DbError(QStringLiteral("injected failure"));
        });
        SettleHooks hooks;
        // Ticks a guest so that the continue-hand step has rows to write, and therefore to undo.
        hooks.chooseContinuing = [](const QList<SettleTag>&) { return QStringList{"KP1-002"}; };
        const SettleResult r = s.SettleBill(fx.request(), hooks);
        QCOMPARE(r.outcome, SettleOutcome::Failed);
        QVERIFY(r.error.contains(QStringLiteral("injected failure")));
        QCOMPARE(fx.dump(db()), before);
        // Nothing is left half done: the next attempt settles.
        s.setStepHook({});
        // The same Settlement object is used again, which also shows that it keeps no leftover
        // state from the failed attempt.
        QVERIFY(s.SettleBill(fx.request(), hooks).settled());
    }

    // A deadlock the server breaks by undoing this settlement is settled afresh, once and
    // whole; one that keeps coming is reported after a few attempts.
    void deadlockSettledAfresh_data()
    {
        // 1000 stands for a deadlock at each attempt, far more than the settlement is willing to
        // make.
        QTest::addColumn<int>("deadlocks");
        QTest::addColumn<bool>("settled");
        QTest::newRow("once") << 1 << true;
        QTest::newRow("every time") << 1000 << false;
    }
    void deadlockSettledAfresh()
    {
        QFETCH(int, deadlocks);
        QFETCH(bool, settled);
        fx.tender("KP1", "XianJin", "369");
        const QString before = fx.dump(db());
        Settlement s(fx.app->ctx());
        // Counts how often the stock step is reached, which is the number of attempts.
        int met = 0;
        // With one deadlock allowed, the first attempt compares 0 with 1 and throws, the second
        // compares 1 with 1 and goes on, so met ends at 2. The message text sets it apart from the
        // injected failures elsewhere, which use the same exception type.
        s.setStepHook([&](SettleStep at) {
            if (at == SettleStep::StockOut && met++ < deadlocks)
                throw DbError(QStringLiteral("ERROR:  deadlock detected"));
        });
        const SettleResult r = s.SettleBill(fx.request(), {});
        QCOMPARE(r.settled(), settled);
        if (!settled) {
            QCOMPARE(r.outcome, SettleOutcome::Failed);
            // More than one attempt shows that it did retry, and fewer than ten that it gives up;
            // the exact limit is left open.
            QVERIFY(met > 1 && met < 10);
            QCOMPARE(fx.dump(db()), before);
            return;
        }
        QCOMPARE(met, 2);
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CY_CheckOut WHERE KTSN = 'KP1'").toInt(), 1);
        // 3 and not 6: the stock taken by the undone attempt must not stay beside that of the
        // second.
        QCOMPARE(money("SELECT OutNumber FROM CK_GoodsChangeLog WHERE GoodsID = 'G1'"), m("3"));
        QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'G1'"), m("47"));
    }

    // The first column is a code word that the test turns into a change made after the request was
    // built. Expected messages come from Settlement itself, so rewording one does not break the
    // test.
    void refusals_data()
    {
        QTest::addColumn<QString>("change"); // what happens after the window priced the bill
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty business date")
            << "date" << int(SettleOutcome::NoBusinessDate) << Settlement::noBusinessDateMessage();
        QTest::newRow("line added by another station")
            << "add" << int(SettleOutcome::LinesChanged) << Settlement::linesChangedMessage();
        QTest::newRow("line cancelled by another station")
            << "cancel" << int(SettleOutcome::LinesChanged) << Settlement::linesChangedMessage();
        QTest::newRow("price changed by another station")
            << "price" << int(SettleOutcome::LinesChanged) << Settlement::linesChangedMessage();
        QTest::newRow("lock broken and taken by another station")
            << "lock" << int(SettleOutcome::NotLockHolder) << Settlement::notLockHolderMessage();
        QTest::newRow("lock released")
            << "unlock" << int(SettleOutcome::NotLockHolder) << Settlement::notLockHolderMessage();
    }
    void refusals()
    {
        QFETCH(QString, change);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        // Pays in full, so that nothing but the change under test can hold the settlement back.
        fx.tender("KP1", "XianJin", "369");
        // The snapshot inside the request fixes what the window saw; the changes below happen
        // behind its back.
        SettleRequest rq = fx.request();
        if (change == u"date")
            rq.businessDate = QStringLiteral("  ");
        else if (change == u"add")
            fx.line("KP1", "NOR", "LATE", "1", "3"); // within the tolerance, still refused
        else if (change == u"cancel")
            db().exec("UPDATE CY_BuyDish SET isCancel = 'y' WHERE BuyItemLsh = 'KP1-L01'");
        else if (change == u"price")
            db().exec("UPDATE CY_BuyDish SET Price = 21 WHERE BuyItemLsh = 'KP1-L01'");
        else if (change == u"lock") {
            // DESK1's lock has to go before DESK2 can take the party, and the second call is
            // checked so that the row really tests a foreign lock.
            PartyLock(db(), fx.app->clock, QStringLiteral("DESK1")).unlockAll("KP1");
            QCOMPARE(PartyLock(db(), fx.app->clock, QStringLiteral("DESK2")).lock("KP1"),
                     PartyLockResult::Locked);
        } else if (change == u"unlock")
            PartyLock(db(), fx.app->clock, QStringLiteral("DESK1")).release("KP1");
        // Taken after the change, since the refusal has to keep the other station's work as well.
        const QString before = fx.dump(db());
        const SettleResult r = Settlement(fx.app->ctx()).SettleBill(rq, {});
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.message, message);
        QCOMPARE(fx.dump(db()), before);
    }

    // Two stations settle the same bill at the same moment: exactly one wins, every run.
    void twoStationsAtOnce()
    {
        // The threads open their own connections from these settings, because a Qt database
        // connection may be used only in the thread that created it.
        const ConnectionSettings settings = fx.app->databases().branch();
        for (int round = 0; round < 8; ++round) {
            const QString ktsn = QStringLiteral("KPR%1").arg(round);
            fx.tags(ktsn, {"101", "102"});
            // 15 and 20 make the 35 paid below, so no payment dialog is needed in the threads.
            fx.line(ktsn, "WAT", "G1", "1", "15");
            fx.line(ktsn, "NOR", "X", "1", "20");
            fx.tender(ktsn, "XianJin", "35");
            // One request for both stations, built before either starts, so they hold the same
            // snapshot and differ in timing alone.
            const SettleRequest rq = fx.request(ktsn);
            // Starts at zero and holds both threads until each has been started; the release of 2
            // then lets them go together.
            QSemaphore go;
            SettleResult results[2];
            QList<QThread*> threads;
            for (int i = 0; i < 2; ++i)
                threads << QThread::create([&, i] {
                    Db own;
                    test::openStation(own, settings);
                    Settlement s(own, fx.env()); // both believe they hold the lock
                    go.acquire();
                    // Each thread writes its own slot, and the slots are read after both waits, so
                    // no lock is needed.
                    results[i] = s.SettleBill(rq, {});
                    own.close();
                });
            for (QThread* t : threads)
                t->start();
            go.release(2);
            for (QThread* t : threads) {
                t->wait();
                delete t;
            }
            const int won = int(results[0].settled()) + int(results[1].settled());
            QVERIFY2(won == 1, qPrintable(results[0].error + u' ' + results[1].error));
            // The loser must be told that the bill is already settled, not that the database
            // failed.
            const SettleResult& lost = results[0].settled() ? results[1] : results[0];
            QCOMPARE(lost.outcome, SettleOutcome::AlreadySettled);
            QCOMPARE(db().scalar("SELECT COUNT(*) FROM CY_CheckOut WHERE KTSN = :k", {{"k", ktsn}})
                         .toInt(),
                     1);
            QCOMPARE(
                db().scalar("SELECT CheckOutTimes FROM CY_CheckOut WHERE KTSN = :k", {{"k", ktsn}})
                    .toInt(),
                1);
        }
        // Eight rounds with one sale each. A loser that also took stock would push this above 8;
        // KP1's own goods do not count, as it is not settled here.
        QCOMPARE(money("SELECT OutNumber FROM CK_GoodsChangeLog WHERE GoodsID = 'G1'"), m("8"));
    }

    // Two stations, each settling a bill of the same two goods taken in the opposite order,
    // many times at the same moment: no deadlock reaches the cashier, and the stock, the
    // warehouse rows and the day's movement rows account for every sale.
    void oppositeOrderSales()
    {
        constexpr int rounds = 40;
        // The party number is built from round and station, so no two sales share a bill and the
        // goods' rows are what they compete for.
        const auto bill = [](int round, int station) {
            return QStringLiteral("KPO%1-%2").arg(round).arg(station);
        };
        test::Race race(fx.app->databases().branch(), 2);
        const SettleEnv env = fx.env();
        // Made for KP1 as a pattern; the number and the snapshot are replaced for each bill, since
        // a round's bills exist only once the round has been prepared.
        const SettleRequest base = fx.request();
        const QList<QStringList> results = race.run(
            rounds,
            [&](Db& own, int station, int round) {
                const QString ktsn = bill(round, station);
                SettleRequest rq = base;
                rq.ktsn = ktsn;
                // Read through the station's own connection, as this runs outside the main thread.
                rq.snapshot = SnapshotBill(own, ktsn);
                const SettleResult r = Settlement(own, env).SettleBill(rq, {});
                // Gives the reason as text, so the comparison below prints why a station failed.
                return r.settled() ? QStringLiteral("settled") : r.message + r.error;
            },
            [&](int round) {
                // Prepares both bills of a round before the stations start on it.
                for (int station = 0; station < 2; ++station) {
                    const QString ktsn = bill(round, station);
                    fx.tags(ktsn, {QStringLiteral("O%1-%2").arg(round).arg(station)});
                    // Opposite orders are what makes a deadlock possible: one station holds G1 and
                    // wants G2 while the other holds G2 and wants G1.
                    const QStringList goods =
                        station == 0 ? QStringList{"G1", "G2"} : QStringList{"G2", "G1"};
                    for (const QString& g : goods)
                        fx.line(ktsn, "WAT", g, "1", g == u"G1" ? "15" : "8");
                    // 15 for G1 and 8 for G2.
                    fx.tender(ktsn, "XianJin", "23");
                }
            });
        for (const QStringList& round : results)
            QCOMPARE(round, QStringList({"settled", "settled"}));
        // 80 sales of one piece for each of the goods.
        const int sold = 2 * rounds;
        for (const char* g : {"G1", "G2"}) {
            const Params p{{"g", QString::fromLatin1(g)}};
            // 50 less 80 gives -30: a sale may take the stock below zero, and the count must still
            // be exact.
            QCOMPARE(money("SELECT RealNumber FROM CK_Goods WHERE GoodsID = :g", p),
                     Money::fromInt(50 - sold));
            // The warehouse row has no opening stock, so it ends at -80 while the goods row ends
            // at -30.
            QCOMPARE(money("SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE GoodsID = :g"
                           " AND WarehouseID = 'BAR1'",
                           p),
                     Money::fromInt(-sold));
            QCOMPARE(money("SELECT OutNumber FROM CK_GoodsChangeLog WHERE GoodsID = :g"
                           " AND BillType = 'BTXS'",
                           p),
                     Money::fromInt(sold));
        }
        // 80 sales at 15 come to 1200; a lost update between the stations would show here as well.
        QCOMPARE(money("SELECT OutMoney FROM CK_GoodsChangeLog WHERE GoodsID = 'G1'"),
                 Money::fromInt(15 * sold));
    }

    // One station stopped inside its settlement after it took its checkout number holds
    // nothing another station's settlement of another bill needs; the number of a
    // settlement that then fails goes back when no one drew after it.
    void checkoutNumberHeldByNoOne()
    {
        if (db().driver() != DbDriver::Postgres)
            QSKIP("SQLite lets one writer in at a time: the second station waits by design");
        const ConnectionSettings settings = fx.app->databases().branch();
        for (const char* k : {"KPA", "KPB"}) {
            const QString ktsn = QString::fromLatin1(k);
            fx.tags(ktsn, {ktsn + QStringLiteral("-1")});
            fx.line(ktsn, "NOR", "X", "1", "20");
            fx.tender(ktsn, "XianJin", "20");
        }
        // Both requests are built here in the main thread, which owns the fixture's connection.
        const SettleRequest rqA = fx.request(QStringLiteral("KPA"));
        const SettleRequest rqB = fx.request(QStringLiteral("KPB"));
        const SettleEnv env = fx.env();
        // The first tells that station A has its number and is inside the transaction; the second
        // keeps it there until the main thread has watched station B.
        QSemaphore numbered, finish;
        SettleResult first;
        QThread* a = QThread::create([&] {
            Db own;
            test::openStation(own, settings);
            Settlement s(own, env);
            s.setStepHook([&](SettleStep at) {
                // By the stock step the number is already drawn. The thread stays here with its
                // transaction open and then fails, so the number is used without a bill.
                if (at == SettleStep::StockOut) {
                    numbered.release();
                    finish.acquire();
                    throw DbError(QStringLiteral("injected failure"));
                }
            });
            first = s.SettleBill(rqA, {});
            own.close();
        });
        a->start();
        // Waits at most 60 seconds, so a station that never gets this far fails the test instead
        // of hanging it.
        QVERIFY(numbered.tryAcquire(1, 60000));
        SettleResult second;
        // Written by the second thread and read by the main one, hence atomic; 0 means that it has
        // not connected yet.
        std::atomic<int> secondPid{0};
        QThread* b = QThread::create([&] {
            Db own;
            test::openStation(own, settings);
            secondPid = test::backendPid(own);
            second = Settlement(own, env).SettleBill(rqB, {});
            own.close();
        });
        b->start();
        // Waiting on the first's rows, not being slow, is the fault.
        Db observer;
        // A third connection is needed to look at the second station's state while the other two
        // are busy.
        test::openStation(observer, settings);
        test::Awaited waited = test::Awaited::TimedOut;
        // Up to 3000 waits of 10 ms, about 30 seconds, cut short once the process number is known
        // or the thread has ended.
        for (int i = 0; i < 3000 && secondPid == 0 && !b->isFinished(); ++i)
            QThread::msleep(10);
        if (secondPid != 0)
            waited = test::awaitUnlessBlocked(observer, secondPid, [&] { return b->isFinished(); });
        // Comes after the watching, since letting the first station go earlier would hide a wait.
        // It also comes before the checks: a failed QVERIFY leaves the function, and the threads
        // still use its local variables.
        finish.release();
        a->wait();
        b->wait();
        delete a;
        delete b;
        QVERIFY2(waited != test::Awaited::Blocked, "the second settlement waited for the first");
        QVERIFY2(waited == test::Awaited::Finished, "the second settlement never ended");
        QCOMPARE(second.error, QString());
        QVERIFY(second.settled());
        QCOMPARE(first.outcome, SettleOutcome::Failed);
        // The first drew number 1 and the second number 2, so 1 is a gap.
        QCOMPARE(second.cksn.right(5), QStringLiteral("00002"));
        // The bill that failed settles on a fresh number, 3; the gap at 1 is not filled because 2
        // was drawn after it.
        const SettleResult again =
            Settlement(db(), fx.env()).SettleBill(fx.request(QStringLiteral("KPA")), {});
        QVERIFY(again.settled());
        QCOMPARE(again.cksn.right(5), QStringLiteral("00003"));
    }

    // A station killed in the middle of a settlement: the bill stays whole and open, and its
    // lock can be broken and the bill settled elsewhere.
    void killedDuringSettlement()
    {
        fx.tender("KP1", "XianJin", "369");
        const QString before = fx.dump(db());
        // Request, settings and environment are prepared before the fork, so the child needs
        // nothing from the connection it inherits.
        const SettleRequest rq = fx.request();
        const ConnectionSettings settings = fx.app->databases().branch();
        const SettleEnv env = fx.env();
        const pid_t child = fork();
        if (child == 0) {
            // The child opens its own connection. Using the inherited one would mix its traffic
            // with the parent's.
            Db own;
            own.open(settings);
            Settlement s(own, env);
            // SIGKILL cannot be caught, so no destructor runs and no rollback is sent; undoing the
            // work is left to the database. By the tags step the head, stock and lines have been
            // written.
            s.setStepHook([](SettleStep at) {
                if (at == SettleStep::Tags)
                    ::raise(SIGKILL);
            });
            s.SettleBill(rq, {});
            ::_exit(0); // not reached
        }
        // fork gives -1 on failure, and waiting for that would mean waiting for any child.
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Confirms that the child died by the signal in mid-settlement, and did not simply run to
        // its end.
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
        QCOMPARE(fx.dump(db()), before);
        PartyLock other(db(), fx.app->clock, QStringLiteral("DESK2"));
        // The lock was stored before the transaction began, so it outlives the station and must be
        // broken by hand.
        QCOMPARE(other.holder("KP1"), QStringLiteral("DESK1"));
        QVERIFY(other.unlockAll("KP1") > 0);
        QCOMPARE(other.lock("KP1"), PartyLockResult::Locked);
        // Settles as DESK2, which now holds the lock; under DESK1's name it would be refused.
        Settlement elsewhere(db(), fx.env(QStringLiteral("DESK2")));
        const SettleResult r = elsewhere.SettleBill(fx.request(), {});
        QCOMPARE(r.error, QString());
        QVERIFY(r.settled());
    }

    // ask is true when the cashier chose the menu and false after a settlement; starts is what the
    // replaced launcher reports back.
    void cashDrawer_data()
    {
        QTest::addColumn<QString>("cashbox");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message");
        // A station without a drawer is no error after a settlement, so it passes in silence. From
        // the menu the same setting gives a message and false.
        QTest::newRow("no drawer, after a settlement") << "n"
                                                       << "" << false << true << true << "";
        QTest::newRow("no drawer, from the menu")
            << "n"
            << "" << true << true << false << "先将本机参数设置中的支持钱箱操作设置为是!";
        QTest::newRow("no program")
            << "y"
            << "" << false << true << false << "先在本机参数设置中,指定钱箱驱动程序!";
        QTest::newRow("drawer opens") << "y"
                                      << "drawer.sh" << false << true << true << "";
        QTest::newRow("drawer program fails")
            << "y"
            << "drawer.sh" << true << false << false << "您没有安装钱箱或您的打印机不支持钱箱!";
        // The launcher would report success here, so the false result shows that the path is
        // refused before anything is started.
        QTest::newRow("program outside the drivers folder")
            << "y"
            << "/bin/sh" << true << true << false << "您没有安装钱箱或您的打印机不支持钱箱!";
    }
    void cashDrawer()
    {
        QFETCH(QString, cashbox);
        QFETCH(QString, program);
        QFETCH(bool, ask);
        QFETCH(bool, starts);
        QFETCH(bool, result);
        QFETCH(QString, message);
        // Opening a file for writing does not create its folder, so the folder has to come first.
        QDir(fx.app->programDir()).mkpath("drivers");
        QFile script(fx.app->programDir() + "/drivers/drawer.sh");
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script is never run, because the launcher is replaced below; it has to exist as an
        // executable file in the drivers folder.
        script.write("#!/bin/sh\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        db().exec("UPDATE CY_LocalConfig SET isCashbox = :c, CashboxProgram = :p",
                  {{"c", cashbox}, {"p", program}});
        fx.app->ctx().cyDm().qrySys_LocalConfig.refresh();
        Settlement s(fx.app->ctx());
        QStringList started;
        // Records the program instead of starting it, so the test needs no drawer and can choose
        // the outcome.
        s.setDrawerLauncher([&](const QString& p) {
            started << p;
            return starts;
        });
        QString said;
        QCOMPARE(s.OpenCashDrawer(ask, &said), result);
        QCOMPARE(said, message);
        // One start for the two rows that name drawer.sh, even when it fails, and none for an
        // empty name or a path outside the folder.
        QCOMPARE(started.size(), program == u"drawer.sh" ? 1 : 0);
    }
};

KORVANE_TEST_CLASS(TstSettlement)
#include "tst_settlement.moc"
