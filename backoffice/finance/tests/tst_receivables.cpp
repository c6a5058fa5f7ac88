/*
 * Exercises credit receipts that touch two databases: the charges, customer and receipt numbers on
 * the head office, the account and journal on the branch. Cases seed a customer with charges, open
 * GuazhangCheckoutLogic, change the ticks, receive money and then compare both sides. Others cover
 * stale lists, races between stations, number drawing, and commits made to fail at a chosen stage.
 * Most end with verifyBalanced, which recomputes the customer's debt from the charges. The last
 * cases drive the same logic through its windows, with prompts, dialogs and printer replaced by
 * recording ones.
 */
#include "Race.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/finance/FinanceDocument.h"
#include "backoffice/finance/Gathering.h"
#include "backoffice/finance/GatheringLogic.h"
#include "backoffice/finance/GuazhangCheckoutLogic.h"
#include "services/SerialNumbers.h"
#include "services/CardPosting.h"
#include "services/MemberCardBalance.h"
#include "ui/DbGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <thread>

using namespace korvane;
using namespace korvane::finance;

// Credit receipts spread over a customer's charges on the head office, with their cash
// posting on the branch; the charge by hand; the receivables windows.
class TstReceivables : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    QString hotel;
    // The milliseconds matter here: receipt and charge keys are built from this time, so
    // 14:05:06.789 shows up in the expected values as 140506789.
    const QDateTime when{QDate(2024, 3, 10), QTime(14, 5, 6, 789)};
    Db& db() { return app->branch(); }
    Db& ho() { return app->ctx().headOffice(); }
    static Money m(const QString& t) { return Money::fromString(t); }
    // Takes the connection as an argument because sums are read from both databases; passing the
    // wrong one would look in the other side's tables. Rounding to four decimals makes database
    // sums comparable with Money built from text.
    Money money(Db& d, const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(d.scalar(sql, p)).roundedTo(4);
    }
    FinanceWho who(const QString& station = QStringLiteral("CW1"))
    {
        return {hotel, QStringLiteral("总店"), QStringLiteral("王会计"), station};
    }

    // A customer owing the charges (CKSN G1, G2 ... in that list order), with a prepayment.
    void customer(const QString& id, const QStringList& charges, const QString& prepay = "0")
    {
        // Collects the charges so that the customer's GuazhangMoney starts equal to their sum.
        // verifyBalanced depends on this: a different figure would be corrected by the balancing
        // and fail the case.
        Money owed;
        for (int i = 0; i < charges.size(); ++i) {
            owed += m(charges[i]);
            // The key joins the customer's ID with the index and so differs between customers,
            // while the numbers G1, G2 repeat for each customer. Nothing is settled yet and
            // isChoiced is 'y'. The date is built with a single digit after "0", which is valid
            // for up to nine charges.
            ho().exec(
                "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, CardCode,"
                " ClientName, CKSN, CardValue, GzCheckMoney, isGzCheck, isChoiced, CheckoutDate,"
                " Operator, AccountID) VALUES (:k, 'GuaZhang', 'XF', :c, :n, :s, :v, 0, 'n', 'y',"
                " :d, '李经理', 'GuaZhang')",
                {{"k", id + QString("-%1").arg(i)},
                 {"c", id},
                 {"n", QStringLiteral("客户") + id},
                 {"s", QString("G%1").arg(i + 1)},
                 {"v", charges[i]},
                 {"d", QString("2024-03-0%1").arg(i + 1)}});
        }
        ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, HotelID, MokuanID, GuazhangMoney,"
                  " YFKMoney, LimitMoney) VALUES (:c, :n, :h, 'Bam', :g, :y, 100000)",
                  {{"c", id},
                   {"n", QStringLiteral("客户") + id},
                   {"h", hotel},
                   {"g", owed.toSqlValue()},
                   {"y", prepay}});
    }
    // What the customer owes according to the customer row itself, not summed from the charges;
    // comparing the two is the job of verifyBalanced.
    Money owed(const QString& id)
    {
        return money(ho(), "SELECT GuazhangMoney FROM HY_QianYueKF WHERE WldwID = :c", {{"c", id}});
    }
    Money prepayment(const QString& id)
    {
        return money(ho(), "SELECT YFKMoney FROM HY_QianYueKF WHERE WldwID = :c", {{"c", id}});
    }
    // The branch side of a receipt: the account that collects the money received on credit. It is
    // compared with the receipts that landed.
    Money account()
    {
        return money(db(), "SELECT YeMoney FROM CW_Account WHERE AccountID = 'GuaZhang'");
    }
    // The charges as "GzCheckMoney/isGzCheck" in list order.
    QStringList charges(const QString& id)
    {
        // Settled money is kept on a charge with a minus sign, so a charge of 200 with 50 settled
        // reads "-50/n" and a fully settled 100 reads "-100/y".
        QStringList out;
        QSqlQuery q = ho().query("SELECT GzCheckMoney, isGzCheck FROM HY_CardValueOpLog WHERE"
                                 " CardCode = :c AND OpTypeFlag = 'XF' ORDER BY CKSN",
                                 {{"c", id}});
        while (q.next())
            out << Money::fromVariant(q.value(0)).toString(0) + u'/' + q.value(1).toString();
        return out;
    }
    // The CKSNs of the charges whose last settlement was the receipt of `key`, in list order.
    QStringList settledBy(const QString& key)
    {
        // A settled charge takes the receipt's key as its AccountID in place of the seeded value,
        // which is how the charges of one receipt are found. A charge paid in part is included.
        QStringList out;
        QSqlQuery q = ho().query("SELECT CKSN FROM HY_CardValueOpLog WHERE AccountID = :k AND"
                                 " OpTypeFlag = 'XF' ORDER BY CKSN",
                                 {{"k", key}});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // A connection of its own to the branch for a race station's thread.
    Db& stationBranch()
    {
        // A Qt SQL connection may be used only by the thread that created it, so each thread opens
        // its own. The database name is remembered beside it, and the connection is replaced when
        // a later case runs on another database.
        thread_local std::unique_ptr<Db> branch;
        thread_local QString opened;
        if (!branch || opened != db().settings().database) {
            branch = std::make_unique<Db>();
            branch->open(db().settings());
            opened = db().settings().database;
        }
        return *branch;
    }

    // The member-card balancing recomputes what the customer owes from the charges: it must
    // find nothing to correct.
    void verifyBalanced(const QString& id)
    {
        // Compares before and after instead of taking an expected sum, so it works after any
        // outcome, refused receipts included. The balancing writes to the head office, so a case
        // that fails here has had its figure changed.
        const Money before = owed(id);
        BalanceMemberCards(ho(), hotel);
        QCOMPARE(owed(id), before);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        const QString op = app->addOperator("0101", QStringLiteral("王会计"), "pw", {203});
        // Gives the operator a hotel before the login, then reads it back below; the expected keys
        // and receipt numbers start with that hotel.
        db().exec("UPDATE Sys_Account SET HotelID = 'H01' WHERE OpLsh = :o", {{"o", op}});
        app->loginAs(op);
        // Detached from the server's time first, then fixed, so that the numbers built from the
        // date stay predictable.
        app->clock.followsServer = false;
        app->clock.set(when);
        hotel =
            db().scalar("SELECT HotelID FROM Sys_Account WHERE OpLsh = :o", {{"o", op}}).toString();
    }
    void cleanup() { app.reset(); }

    void receipts_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QString>("prepay");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("prepayAfter");
        QTest::addColumn<QString>("settled");
        const QString ok = QStringLiteral("收款成功!");
        // The list is filled in order: 100 and 150 are settled, and the last 50 goes to the charge
        // of 200, which stays open.
        QTest::newRow("300 over 100, 150, 200")
            << QStringList{"100", "150", "200"} << "yyy"
            << "0"
            << "300" << ok << QStringList{"-100/y", "-150/y", "-50/n"} << "0"
            << "300";
        // 500 received plus 50 prepaid is 550; the charges take 250, and the 300 left is the new
        // prepayment.
        QTest::newRow("500 with a prepayment of 50")
            << QStringList{"100", "150"} << "yy"
            << "50"
            << "500" << ok << QStringList{"-100/y", "-150/y"} << "300"
            << "250";
        // The 150 is passed over, so 300 covers exactly the first and the third charge.
        QTest::newRow("an unticked charge stays open")
            << QStringList{"100", "150", "200"} << "yny"
            << "0"
            << "300" << ok << QStringList{"-100/y", "0/n", "-200/y"} << "0"
            << "300";
        // Zero is a valid amount as long as the prepayment has something to settle: 120 pays the
        // 100 and 20 of the 150.
        QTest::newRow("0 from the prepayment alone")
            << QStringList{"100", "150"} << "yy"
            << "120"
            << "0" << ok << QStringList{"-100/y", "-20/n"} << "0"
            << "120";
        // 100 less a prepayment of 150 is -50; the receipt is refused before the amount plays a
        // part, and the prepayment is left alone.
        QTest::newRow("a receivable below 0")
            << QStringList{"100"} << "y"
            << "150"
            << "10" << QStringLiteral("应收金额小于0,不能操作!") << QStringList{"0/n"} << "150"
            << "0";
        QTest::newRow("a negative amount")
            << QStringList{"100"} << "y"
            << "0"
            << "-5" << QStringLiteral("请输入今实收金额!") << QStringList{"0/n"} << "0"
            << "0";
        // What is received and the prepayment together are more than the books hold.
        QTest::newRow("received and prepayment beyond range")
            << QStringList{"100"} << "y"
            << "50"
            << "99999999999999.9999" << MoneyOutOfRange::text() << QStringList{"0/n"} << "50"
            << "0";
        // A blank is refused although a zero can be accepted, so the two must not be treated alike
        // when the text is read.
        QTest::newRow("no amount")
            << QStringList{"100"} << "y"
            << "0"
            << " " << QStringLiteral("请输入今实收金额!") << QStringList{"0/n"} << "0"
            << "0";
    }
    void receipts()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, ticks);
        QFETCH(QString, prepay);
        QFETCH(QString, received);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        QFETCH(QString, prepayAfter);
        QFETCH(QString, settled);
        customer("K1", amounts, prepay);
        const Money owedBefore = owed("K1");
        GuazhangCheckoutLogic logic(db(), ho(), who());
        logic.open("K1", QStringLiteral("客户K1"), when);
        // Charges are addressed by key, not by row. The listing starts with them ticked, so an 'n'
        // in ticks takes one out.
        for (int i = 0; i < ticks.size(); ++i)
            logic.setChosen(logic.charges()[i].key, ticks[i] == u'y');
        ReceiptForm form;
        form.received = received;
        form.checkTypeId = "XianJin";
        form.checkTypeName = QStringLiteral("现金");
        const ReceiptOutcome out = logic.AllocateCreditReceipt(form, when);
        QCOMPARE(out.message, message);
        QCOMPARE(charges("K1"), after);
        QCOMPARE(prepayment("K1"), m(prepayAfter));
        // The debt falls by what was settled on the charges, not by the cash: in the case of 500
        // received it drops by 250, to zero.
        QCOMPARE(owed("K1"), owedBefore - m(settled));
        verifyBalanced("K1");
        // A refused receipt must not have reached the branch either. The head office side was
        // compared above for both outcomes.
        if (!out.ok) {
            QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount").toInt(), 0);
            return;
        }
        // The account takes the cash alone; the prepayment used was not received now and must not
        // be counted a second time.
        QCOMPARE(account(), m(received));
        // The journal line's number comes from the code "RJZ"; it links the receipt's number.
        QSqlQuery j =
            db().query("SELECT OpLsh, LinkBillID, MoneyIn, InOutTypeID FROM CW_BookOfAccount");
        QVERIFY(j.next());
        // The code RJZ, the date as 240310 and the first number of the day padded to four digits.
        QCOMPARE(j.value(0).toString(), QString("RJZ2403100001"));
        QCOMPARE(j.value(1).toString(), out.cksn);
        QCOMPARE(Money::fromVariant(j.value(2)), m(received));
        QCOMPARE(j.value(3).toString(), QString("GZSK"));
        // One receipt makes one journal line, however many charges it settles.
        QVERIFY(!j.next());
        // The receipt's ledger row records the money received against the receivable.
        Money receivable = -m(prepay);
        // Rebuilds the receivable from the case's data: ticked charges less the prepayment. For
        // 100 and 150 with 50 prepaid that is 200.
        for (int i = 0; i < ticks.size(); ++i)
            receivable += ticks[i] == u'y' ? m(amounts[i]) : Money();
        QSqlQuery r =
            ho().query("SELECT CardValue, OldCardValue, NowCardValue FROM HY_CardValueOpLog"
                       " WHERE CardOpLsh = :k",
                       {{"k", out.key}});
        QVERIFY(r.next());
        // The ledger row carries the cash with a minus sign and the receivable before and after
        // it: 500 received against 200 gives -500, 200 and -300.
        QCOMPARE(Money::fromVariant(r.value(0)).roundedTo(4), -m(received));
        QCOMPARE(Money::fromVariant(r.value(1)).roundedTo(4), receivable);
        QCOMPARE(Money::fromVariant(r.value(2)).roundedTo(4), receivable - m(received));
        // The key is the hotel followed by date, time and milliseconds; the receipt number is the
        // hotel, the date and a counter of four digits.
        QCOMPARE(out.key, hotel + "240310140506789");
        QCOMPARE(out.cksn, hotel + "2403100001");
        // Every charge that took money must point to this receipt, paid in part or in full. The
        // expected count comes from the after column, where "0/n" marks an untouched charge.
        QCOMPARE(ho().scalar("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE AccountID = :k AND"
                             " OpTypeFlag = 'XF'",
                             {{"k", out.key}})
                     .toInt(),
                 int(std::count_if(after.begin(), after.end(),
                                   [](const QString& c) { return c != u"0/n"; })));
    }

    // Receipt numbers come from the branch's daily counter, keys from the time: neither
    // repeats, not another day's at the same hour, not a second receipt within the same
    // second.
    void receiptNumbersAreFree()
    {
        // Two charges of 100 are used up by the first two receipts. The third is still expected to
        // succeed with nothing left to settle.
        customer("K1", {"100", "100"});
        ReceiptForm form{"100", "XianJin", QStringLiteral("现金")};
        QStringList numbers;
        // The day before has the same time of day, so a key without the date would repeat. The
        // last two share the very same millisecond, so the clock alone cannot tell them apart.
        for (const QDateTime& at : {when.addDays(-1), when, when}) {
            GuazhangCheckoutLogic logic(db(), ho(), who());
            logic.open("K1", "K1", at);
            const ReceiptOutcome out = logic.AllocateCreditReceipt(form, at);
            QVERIFY2(out.ok, qPrintable(out.message));
            numbers << out.cksn << out.key;
        }
        // The counter restarts at 0001 for the new day and goes to 0002 for the second receipt;
        // the key that is already taken moves on by one millisecond, from 789 to 790.
        QCOMPARE(numbers, (QStringList{hotel + "2403090001", hotel + "240309140506789",
                                       hotel + "2403100001", hotel + "240310140506789",
                                       hotel + "2403100002", hotel + "240310140506790"}));
    }

    // Numbers of the time form taken for every second of the day, or a day of 20,000
    // receipts before this one: the receipt is numbered by one draw of the counter, not by
    // a search through what is taken.
    void receiptNumberIsDrawn_data()
    {
        QTest::addColumn<QString>("history");
        // The rows name the kind of history and not its size; the test builds the numbers from
        // this word.
        QTest::newRow("every second of the day taken") << "seconds";
        QTest::newRow("20,000 receipts today") << "today";
    }
    void receiptNumberIsDrawn()
    {
        QFETCH(QString, history);
        QStringList taken;
        if (history == "seconds") {
            // 86400 numbers made of the hotel and a time from 000000 to 235959, so a number taken
            // from the time of day would find none free.
            for (int s = 0; s < 86400; ++s)
                taken << hotel + QTime(0, 0).addSecs(s).toString("HHmmss");
        } else {
            // Padding to four digits leaves longer numbers as they are: 9999 is followed by 10000,
            // and the last one taken ends in 20000.
            for (int n = 1; n <= 20000; ++n)
                taken << hotel + "240310" + QString::number(n).rightJustified(4, '0');
            // Draws once so that the counter stands on this day, then moves it to 20000 to match
            // the numbers taken. The receipt's own draw should therefore give 20001.
            QCOMPARE(nextSerial(db(), ReceiptSerialCode, when.date(), 4), QString("GZSK2403100001"));
            db().exec("UPDATE Sys_Maxlsh SET CurLsh = '20000' WHERE LshCode = :c", {{"c", ReceiptSerialCode}});
        }
        {
            // One transaction around all the inserts avoids a commit per statement, which would
            // dominate the running time with this many rows.
            Db::Transaction tx(ho());
            // 500 rows go into a statement, which keeps its text and its parameters within bounds:
            // 86400 numbers need 173 statements, the last one holding 400.
            for (int at = 0; at < taken.size(); at += 500) {
                QStringList rows;
                Params p;
                for (int i = at; i < std::min<int>(at + 500, taken.size()); ++i) {
                    // One placeholder serves both columns, so each row binds a single value;
                    // numbering it by the overall index keeps the names distinct within a
                    // statement.
                    rows << QString("('CZ', :n%1, :n%1)").arg(i);
                    p.insert(QString("n%1").arg(i), taken[i]);
                }
                ho().exec("INSERT INTO HY_GzBillNo (OpTypeFlag, CKSN, CardOpLsh) VALUES " + rows.join(", "), p);
            }
            tx.commit();
        }
        customer("K1", {"100"});
        GuazhangCheckoutLogic logic(db(), ho(), who());
        logic.open("K1", "K1", when);
        const ReceiptOutcome out = logic.AllocateCreditReceipt({"100", "XianJin", QStringLiteral("现金")}, when);
        QVERIFY2(out.ok, qPrintable(out.message));
        // The numbers in the time form do not touch the counter, so the first case starts at 0001.
        // In the second the counter has outgrown four digits and the number becomes one digit
        // longer, not cut.
        const QString expected = history == "seconds" ? "2403100001" : "24031020001";
        QCOMPARE(out.cksn, hotel + expected);
        // The logic must report the number actually stored, since the voucher and the window take
        // it from there.
        QCOMPARE(logic.receiptNumber(), out.cksn);
        // One number drawn for the receipt, none searched for.
        QCOMPARE(db().scalar("SELECT CurLsh FROM Sys_Maxlsh WHERE LshCode = :c", {{"c", ReceiptSerialCode}}).toString(),
                 history == "seconds" ? QString("1") : QString("20001"));
        // The number's row in HY_GzBillNo has to carry this receipt's key, so that number and
        // ledger row lead to each other.
        QCOMPARE(ho().scalar("SELECT CardOpLsh FROM HY_GzBillNo WHERE OpTypeFlag = 'CZ' AND CKSN = :n",
                             {{"n", out.cksn}})
                     .toString(),
                 out.key);
    }

    // A window lists the charges and unticks one; another station moves on before the
    // receipt. The receipt settles exactly what its window showed as chosen, or it is
    // refused with nothing written and the list read again.
    void staleSettlement_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("after");
        // Opening the list is a read that must leave no mark, so this window's receipt still goes
        // through with its own ticks.
        QTest::newRow("another window opens the customer")
            << "open" << true << QStringList{"-100/y", "0/n", "-200/y"};
        // The 100 comes off the first charge through the other window; this window's receipt adds
        // nothing to it.
        QTest::newRow("another window settles a charge")
            << "receive" << false << QStringList{"-100/y", "0/n", "0/n"};
        // The charges are unchanged here, but the customer's prepayment is not, and with it the
        // receivable this window showed.
        QTest::newRow("an advance is received meanwhile")
            << "advance" << false << QStringList{"0/n", "0/n", "0/n"};
    }
    void staleSettlement()
    {
        QFETCH(QString, other);
        QFETCH(bool, ok);
        QFETCH(QStringList, after);
        customer("K1", {"100", "150", "200"});
        GuazhangCheckoutLogic mine(db(), ho(), who("CW1"));
        mine.open("K1", "K1", when);
        // Takes out the 150, leaving 100 + 200 = 300, which is the amount received further down.
        mine.setChosen(mine.charges()[1].key, false);
        QCOMPARE(mine.SumChosenCreditBills().chosen, m("300"));

        GuazhangCheckoutLogic theirs(db(), ho(), who("CW2"));
        theirs.open("K1", "K1", when.addSecs(5));
        Money theirCash;
        if (other == u"receive") {
            // The other window keeps just the first charge and pays it, so the list held by this
            // window contains a charge that is already settled.
            theirs.setChosen(theirs.charges()[1].key, false);
            theirs.setChosen(theirs.charges()[2].key, false);
            QVERIFY(theirs
                        .AllocateCreditReceipt({"100", "XianJin", QStringLiteral("现金")},
                                               when.addSecs(5))
                        .ok);
            theirCash = m("100");
        } else if (other == u"advance") {
            // The advance needs an account, a last-level subject and an open document of 50 for
            // this customer before it can be executed.
            db().exec("INSERT INTO CW_Account (AccountID, AccountName, YeMoney, MokuanID) VALUES"
                      " ('A1', '前台现金', 0, 'CW')");
            db().exec("INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode)"
                      " VALUES ('K_IN', 'K_IN', '收入', 'in', 'y')");
            db().exec(
                "INSERT INTO CW_InOutRec (BillID, HotelID, InOutTypeID, InOutTypeName,"
                " AccountID, KeMuID, SumMoney, ClientID, ClientName, Status) VALUES ('D1', :h,"
                " 'GZYSK', '挂帐预收款', 'A1', 'K_IN', 50, 'K1', '客户K1', 'n')",
                {{"h", hotel}});
            // Executes the document through the regular finance path, which changes the customer
            // on the head office as a second station would.
            CardPosting cards;
            QVERIFY(ExecuteFinanceDocument(
                        db(), ho(), cards, "D1",
                        {hotel, QStringLiteral("总店"), QStringLiteral("李会计"), when}, true,
                        "CW2")
                        .ok());
        }
        // Read after the other station has finished, so the comparisons below measure this
        // window's receipt alone.
        const Money owedBefore = owed("K1");
        const Money prepaymentBefore = prepayment("K1");

        const ReceiptOutcome out =
            mine.AllocateCreditReceipt({"300", "XianJin", QStringLiteral("现金")}, when);
        QCOMPARE(out.ok, ok);
        QCOMPARE(charges("K1"), after);
        if (ok) {
            // G1 and G3 carry this receipt's key and G2 does not: the untick survived the other
            // window's opening.
            QCOMPARE(settledBy(out.key), (QStringList{"G1", "G3"}));
            QCOMPARE(owed("K1"), owedBefore - m("300"));
            QCOMPARE(account(), m("300"));
        } else {
            QVERIFY(out.reload);
            QCOMPARE(owed("K1"), owedBefore);
            QCOMPARE(prepayment("K1"), prepaymentBefore);
            // The account holds what the other station received and no more: 100 after its
            // receipt, zero in the case of the advance.
            QCOMPARE(account(), theirCash);
            // The list read again shows the window's own ticks.
            QVERIFY(!mine.charges().isEmpty());
            // After the other receipt G1 is gone from the list, so two charges remain and the
            // unticked G2 has moved from row 1 to row 0. After the advance all three are still
            // there.
            QCOMPARE(mine.charges().size(), other == u"receive" ? 2 : 3);
            QCOMPARE(mine.qryCharges.valueAt(other == u"receive" ? 0 : 1, "Chosen").toString(),
                     QString("n"));
        }
        verifyBalanced("K1");
    }

    // Two windows list one customer's charges, each unticks another one, and both
    // receive: whichever lands settles exactly the charges its own window left ticked, and
    // the charges, the customer, the account and the journal agree.
    void settlementFromTwoWindows()
    {
        const int rounds = 8;
        for (int r = 0; r < rounds; ++r)
            customer(QString("R%1").arg(r), {"100", "150", "200"});
        // Two counters, one per waiting point, as both stations must have listed before either
        // unticks, and both must have unticked before either receives.
        std::atomic<int> listed{0}, ticked{0};
        // Counts this station in, then polls until two have arrived. After 4000 sleeps of a
        // millisecond it goes on alone, so a station that fails early cannot hang the run.
        const auto waitFor = [](std::atomic<int>& n) {
            ++n;
            for (int i = 0; i < 4000 && n < 2; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        const QList<QStringList> results =
            test::Race(ho().settings(), 2)
                .run(
                    rounds,
                    [&](Db& h, int station, int round) {
                        // The race hands out connections to the head office; the branch connection
                        // has to come from the thread itself.
                        GuazhangCheckoutLogic logic(stationBranch(), h,
                                                    who(QString("CW%1").arg(station)));
                        // The stations use times a second apart, so their keys differ without
                        // depending on how a taken key is resolved.
                        logic.open(QString("R%1").arg(round), "R", when.addSecs(station));
                        waitFor(listed);
                        // Station 0 leaves out the 150, station 1 the 100.
                        logic.setChosen(logic.charges()[station == 0 ? 1 : 0].key, false);
                        waitFor(ticked);
                        // Both receive 300. For station 0 that is the 100 and the 200 exactly; for
                        // station 1 it is the 150 and 150 of the 200, so G3 stays open there.
                        const ReceiptOutcome out = logic.AllocateCreditReceipt(
                            {"300", "XianJin", QStringLiteral("现金")}, when.addSecs(station));
                        // The key travels in the result text, so that the charges can be looked up
                        // by receipt after the race.
                        if (out.ok)
                            return QStringLiteral("received ") + out.key;
                        return out.reload ? QStringLiteral("reloaded") : out.message;
                    },
                    [&](int) {
                        // Counters left at 2 would let both stations pass the waiting points at
                        // once in the next round, and the overlap would be left to chance.
                        listed = 0;
                        ticked = 0;
                    },
                    [&](int round) {
                        const QString id = QString("R%1").arg(round);
                        // Settled amounts are negative, so subtracting them gives a positive sum:
                        // -100 and -200 make 300, which must equal 450 less what is still owed.
                        Money settled;
                        for (const QString& c : charges(id))
                            settled -= Money::fromString(c.section('/', 0, 0));
                        QCOMPARE(settled, m("450") - owed(id));
                        verifyBalanced(id);
                    });
        int landed = 0;
        for (const QStringList& round : results) {
            for (int station = 0; station < round.size(); ++station) {
                const QString r = round[station];
                if (r.startsWith(u"received ")) {
                    ++landed;
                    // Dropping nine characters removes "received " and leaves the key. The charges
                    // under it must be those its station left ticked, with no charge of the other
                    // choice.
                    QCOMPARE(settledBy(r.mid(9)),
                             station == 0 ? (QStringList{"G1", "G3"}) : (QStringList{"G2", "G3"}));
                } else {
                    QCOMPARE(r, QString("reloaded"));
                }
            }
        }
        // Counts receipts that landed instead of expecting one per round; account and journal on
        // the branch must agree with that count.
        QCOMPARE(account(), Money::fromInt(300 * landed));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount").toInt(), landed);
    }

    // Two stations draw a charge's or a receipt's number in the same millisecond: every
    // one lands under a number of its own.
    void numbersDrawnInOneSecond_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::newRow("charge") << false;
        QTest::newRow("receipt") << true;
    }
    void numbersDrawnInOneSecond()
    {
        QFETCH(bool, receipt);
        const int rounds = 10;
        // Each station has a customer of its own in each round, so the numbers are the one thing
        // they compete for and no receipt can fail over changed charges.
        for (int r = 0; r < rounds; ++r)
            for (int s = 0; s < 2; ++s)
                customer(QString("N%1S%2").arg(r).arg(s), {"100"});
        const QList<QStringList> results =
            test::Race(ho().settings(), 2).run(rounds, [&](Db& h, int station, int round) {
                const QString id = QString("N%1S%2").arg(round).arg(station);
                const FinanceWho w = who(QString("CW%1").arg(station));
                if (!receipt) {
                    // Charges are written straight to the head office and need no branch
                    // connection. Both stations pass the same time, which forces them towards the
                    // same key and number.
                    const ChargeOutcome out =
                        AddCreditCharge(h, w, {id, "10", "", "", "2024-03-10", ""}, when);
                    return out.ok ? QStringLiteral("ok") : out.message;
                }
                GuazhangCheckoutLogic logic(stationBranch(), h, w);
                logic.open(id, id, when);
                const ReceiptOutcome out =
                    logic.AllocateCreditReceipt({"100", "XianJin", QStringLiteral("现金")}, when);
                // Adds the posting status to the message, so that a failed round tells at which
                // side of the posting it stopped.
                return out.ok ? QStringLiteral("ok")
                              : QStringLiteral("%1 %2").arg(out.message).arg(int(out.status));
            });
        for (const QStringList& round : results)
            for (const QString& r : round)
                QVERIFY2(r == u"ok", qPrintable(r));
        QCOMPARE(test::Race::count(results, "ok"), 2 * rounds);
        const QString flag = receipt ? "CZ" : "XF";
        // The module separates the rows made in the race from the charges that customer() seeded:
        // those have the type 'XF' too, but were inserted without a MokuanID.
        QSqlQuery q = ho().query("SELECT CKSN FROM HY_CardValueOpLog WHERE CardTypeID = 'GuaZhang'"
                                 " AND OpTypeFlag = :f AND MokuanID = :m",
                                 {{"f", flag}, {"m", receipt ? "Bam" : "KF"}});
        QSet<QString> numbers;
        int rows = 0;
        while (q.next()) {
            numbers.insert(q.value(0).toString());
            ++rows;
        }
        // Compares the row count first. A set alone would not show a missing row, and a count
        // alone would not show a repeated number.
        QCOMPARE(rows, 2 * rounds);
        QCOMPARE(int(numbers.size()), rows);
    }

    void commitFailures_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<bool>("reversalFails");
        QTest::addColumn<bool>("posted");
        using S = CardPosting::Stage;
        // posted says what the caller must be told. A commit that fails undoes the receipt; a
        // commit that went through but whose answer was lost counts as posted.
        QTest::newRow("head office") << int(S::HeadOfficeCommit) << false << false;
        QTest::newRow("head office's answer lost") << int(S::HeadOfficeCommitted) << false << true;
        QTest::newRow("branch") << int(S::BranchCommit) << false << false;
        // The branch refuses after the head office has committed, and taking the head office back
        // fails too, so the receipt is left half done until it is completed later.
        QTest::newRow("branch, then the reversal") << int(S::BranchCommit) << true << false;
        QTest::newRow("branch's answer lost") << int(S::BranchCommitted) << false << true;
    }
    // Each commit of a receipt failed in turn: the charges, the customer, the ledger, the
    // account and the journal agree afterwards, and pressing 收款 again settles once.
    void commitFailures()
    {
        QFETCH(int, failing);
        QFETCH(bool, reversalFails);
        QFETCH(bool, posted);
        // 280 received and 20 prepaid make 300, which settles 100 and 150 and puts 50 on the 200.
        // The prepayment is included so that its return is checked as well.
        customer("K1", {"100", "150", "200"}, "20");
        GuazhangCheckoutLogic logic(db(), ho(), who());
        logic.open("K1", "K1", when);
        ReceiptForm form{"280", "XianJin", QStringLiteral("现金")};
        // Throws at the chosen stage, and at the reversal as well if the case asks for it. The
        // hook stays in force for the whole first attempt.
        logic.posting().setStageHook([&](CardPosting::Stage s) {
            if (int(s) == failing || (reversalFails && s == CardPosting::Stage::ReversalCommit))
                throw std::runtime_error("commit refused");
        });
        const ReceiptOutcome first = logic.AllocateCreditReceipt(form, when);
        QCOMPARE(first.ok, posted);
        // Cleared before anything else runs through the posting; otherwise the retry would be
        // refused again.
        logic.posting().setStageHook({});
        if (reversalFails) {
            // The head office still shows the receipt while the branch has no line for it, and the
            // status has to say so instead of reporting a plain failure.
            QCOMPARE(first.status, PostingStatus::ReversalPending);
            QCOMPARE(charges("K1"),
                     (QStringList{"-100/y", "-150/y", "-50/n"})); // not yet given back
            // Finishes the reversal that was left over. It has to come before the checks below,
            // which expect the charges to be back at zero.
            QCOMPARE(CompletePendingCardPostings(db(), ho(), "CW1"), 0);
        }
        // With nothing posted, both databases must look untouched, the prepayment included. The
        // second attempt uses the same logic object without opening the customer again, as a
        // second press of the button does.
        if (!posted) {
            QCOMPARE(first.message, QStringLiteral("收款失败!"));
            QCOMPARE(charges("K1"), (QStringList{"0/n", "0/n", "0/n"}));
            QCOMPARE(owed("K1"), m("450"));
            QCOMPARE(prepayment("K1"), m("20"));
            QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount").toInt(), 0);
            const ReceiptOutcome retried = logic.AllocateCreditReceipt(form, when);
            QVERIFY2(retried.ok, qPrintable(retried.message));
        }
        // From here the five cases must look the same, whether the first or the second attempt
        // landed: 450 - 300 = 150 owed, no prepayment left, 280 in the account.
        QCOMPARE(charges("K1"), (QStringList{"-100/y", "-150/y", "-50/n"}));
        QCOMPARE(owed("K1"), m("150"));
        QCOMPARE(prepayment("K1"), m("0"));
        QCOMPARE(account(), m("280"));
        // One journal line in all: a second one would mean that a lost answer had led to a double
        // booking.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount").toInt(), 1);
        // No entry may be left waiting, as a later completion would undo or repeat a receipt that
        // is already settled.
        QCOMPARE(PendingCardPostings(db(), "CW1"), 0);
        verifyBalanced("K1");
    }

    // Two stations list one customer's charges and receive at once: one receipt settles
    // them, the other finds them changed, books nothing and lists them again.
    void twoStationsReceiveFromOneCustomer()
    {
        const int rounds = 8;
        for (int r = 0; r < rounds; ++r)
            customer(QString("R%1").arg(r), {"100", "100"});
        // Copied before the race starts, so the stations' threads open their branch connections
        // from this value and do not go through the test's own connection.
        const ConnectionSettings branchSettings = db().settings();
        test::Meeting listed(2);
        const QList<QStringList> results = test::Race(ho().settings(), 2).run(
            rounds,
            [&](Db& h, int station, int round) {
                // Created on first use in each thread and kept for its later rounds, because a Qt
                // SQL connection belongs to the thread that opened it.
                thread_local std::unique_ptr<Db> branch;
                if (!branch) {
                    branch = std::make_unique<Db>();
                    branch->open(branchSettings);
                }
                GuazhangCheckoutLogic logic(*branch, h, who(QString("CW%1").arg(station)));
                logic.open(QString("R%1").arg(round), "R", when.addSecs(station));
                // Both list before either receives.
                if (!listed.arrive())
                    return QStringLiteral("the other station never listed");
                const ReceiptOutcome out =
                    logic.AllocateCreditReceipt({"100", "XianJin", QStringLiteral("现金")},
                                                when.addSecs(station));
                if (out.ok)
                    return QStringLiteral("received");
                // One of the two charges of 100 was settled by the other station, so a proper
                // reload leaves one in the list. An old list of two returns the message instead
                // and fails the count.
                return out.reload && logic.charges().size() == 1 ? QStringLiteral("reloaded")
                                                                  : out.message;
            },
            [&](int) { listed.reset(); });
        // Both totals must equal the number of rounds, which rules out a round where both receive
        // or where neither does.
        QCOMPARE(test::Race::count(results, "received"), rounds);
        QCOMPARE(test::Race::count(results, "reloaded"), rounds);
        for (int r = 0; r < rounds; ++r) {
            QCOMPARE(charges(QString("R%1").arg(r)), (QStringList{"-100/y", "0/n"}));
            verifyBalanced(QString("R%1").arg(r));
        }
        // Eight receipts of 100 make 800 in the account. Together with the journal count this
        // shows that the refused stations booked nothing on the branch.
        QCOMPARE(account(), Money::fromInt(100 * rounds));
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM CW_BookOfAccount").toInt(), rounds);
    }

    // A charge of -20 by hand, confirmed, lowers what the customer owes by 20 in the same
    // transaction as its ledger row; two charges in one second keep distinct numbers.
    void manualCharges()
    {
        customer("K1", {"100"});
        TFrmCW_GatheringAdd add(app->ctx());
        add.show();
        // The one customer seeded is already selected when the window shows, so the case can save
        // without choosing.
        QCOMPARE(add.CbClient->currentData().toString(), QString("K1"));
        QCOMPARE(add.EdtAmount->text(), QString("0"));
        add.EdtAmount->setText("-20");
        add.EdtOriginalNo->setText("Y-01");
        // The amount is below zero, so saving asks first. Answering no must keep the debt at 100
        // and leave the entries in the window for the second press.
        app->prompt.answer(false);
        add.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("记帐金额<=0,确认继续吗"));
        QCOMPARE(owed("K1"), m("100"));
        app->prompt.answer(true);
        add.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("记帐操作成功!"));
        // 100 owed and a charge of -20 make 80.
        QCOMPARE(owed("K1"), m("80"));
        // The fields are emptied after a successful save, so another press does not repeat the
        // charge.
        QCOMPARE(add.EdtAmount->text(), QString("0"));
        QVERIFY(add.EdtOriginalNo->text().isEmpty());
        // A charge by hand is numbered by the time alone: the key is the hotel with 140506789, the
        // number is the date and time to the second. The original number entered, Y-01, is stored
        // as ZhaiYaoID.
        QCOMPARE(
            ho().scalar("SELECT CKSN || '|' || ZhaiYaoID || '|' || ZhaiYaoName || '|' ||"
                        " MokuanID || '|' || CardGroupID || '|' || isAudit FROM HY_CardValueOpLog"
                        " WHERE CardOpLsh = :k",
                        {{"k", hotel + "140506789"}})
                .toString(),
            QStringLiteral("20240310140506|Y-01|录入|KF|GuaZhang|n"));
        test::saveScreenshot(&add, QStringLiteral("TFrmCW_GatheringAdd"));

        // Same time as the charge from the window, so both the key and the number are taken. The
        // key moves on by a millisecond to 140506790, the number by a second to 140507.
        const ChargeOutcome again =
            AddCreditCharge(ho(), who(), {"K1", "30", "", "", "2024-03-10", ""}, when);
        QVERIFY(again.ok);
        QCOMPARE(again.key, hotel + "140506790");
        QCOMPARE(again.cksn, QString("20240310140507"));
        // 80 and the new 30 make 110.
        QCOMPARE(owed("K1"), m("110"));
        verifyBalanced("K1");
    }

    // The settlement window: the list, the totals, 收款 and the voucher.
    void settlementWindow()
    {
        customer("K1", {"100", "150"}, "50");
        TFrmHY_GuazhangCheckout w(app->ctx());
        RecordingTicketPrinter printer;
        w.Printer = &printer;
        w.WldwID = "K1";
        w.ClientName = QStringLiteral("客户K1");
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral(">> 客户K1(K1) "));
        // Both charges are ticked on opening: 100 + 150 = 250, less 50 prepaid leaves 200 to
        // receive.
        QCOMPARE(w.EdtSingle->text(), QString("250.00"));
        QCOMPARE(w.EdtPrepayment->text(), QString("50.00"));
        QCOMPARE(w.EdtReceivable->text(), QString("200.00"));
        test::saveScreenshot(&w, QStringLiteral("TFrmHY_GuazhangCheckout"));
        w.EdtReceived->setText("500");
        // The voucher is printed before saving, so it must already carry the number the receipt is
        // going to get.
        w.BtnPrintClick();
        QCOMPARE(printer.jobs.size(), 1);
        // Takes five lines starting from the second: the title, a rule of 52 dashes, the number,
        // the customer and the total of the chosen charges.
        QCOMPARE(
            printer.jobs[0].texts().mid(1, 5),
            (QStringList{QStringLiteral("   挂帐收款凭证"), QString(52, '-'),
                         QStringLiteral("流水单号:") + hotel + "2403100001",
                         QStringLiteral("挂帐单位:客户K1"), QStringLiteral("单收金额:250.00")}));
        w.BtnSaveClick();
        QCOMPARE(app->prompt.last(), QStringLiteral("收款成功!"));
        // Result is how the caller learns that a receipt was made and that its list needs reading
        // again.
        QCOMPARE(w.Result, QString("y"));
        // 500 received: 250 settles both charges, the rest joins the prepayment.
        QCOMPARE(prepayment("K1"), m("300"));
        QCOMPARE(owed("K1"), m("0"));
        // Receipts are listed from the head office, where the amount received has a minus sign,
        // hence -500 for the 500 entered.
        GatheringLogic list(ho());
        list.openReceipts(when.date(), when.date(), "K1");
        QCOMPARE(list.qryReceipts.rowCount(), 1);
        QCOMPARE(list.qryReceipts.money("CardValue"), m("-500"));
    }

    // The receivables list: customers, open charges, receipts and what a receipt settled.
    void receivablesWindow()
    {
        customer("K1", {"100", "150"});
        customer("K2", {"80"});
        // Stands in for the user when the settlement window opens: receives 120 and saves. That
        // pays the 100 in full and puts 20 on the 150.
        app->dialogs.on("TFrmHY_GuazhangCheckout", [&](QDialog& d) {
            auto& c = static_cast<TFrmHY_GuazhangCheckout&>(d);
            c.show();
            c.EdtReceived->setText("120");
            c.BtnSaveClick();
            return 1;
        });
        TFrmCW_Gathering w(app->ctx());
        // Customers are looked up by hotel, and both seeded ones carry the operator's hotel.
        QCOMPARE(w.logic.customers(hotel).size(), 2);
        w.show();
        QCOMPARE(w.Tv->topLevelItemCount(), 1);
        QCOMPARE(w.Tv->topLevelItem(0)->childCount(), 2);
        // Before a customer is chosen, the list holds the open charges of both: two of K1 and one
        // of K2.
        QCOMPARE(w.logic.qryCharges.rowCount(), 3);
        // Narrows the list to K1 and puts its name in the title; the receipt below is made for
        // this customer.
        w.ChooseClient("K1", QStringLiteral("客户K1"));
        QCOMPARE(w.logic.qryCharges.rowCount(), 2);
        QCOMPARE(w.LblTitle->text(), QStringLiteral("客户K1应收款帐单"));
        w.BtnCheckoutClick();
        QCOMPARE(w.logic.qryCharges.rowCount(), 1); // 100 settled, 130 of 150 left open
        QCOMPARE(w.logic.qryCharges.money("GuaZhangMoney"), m("130"));
        w.pgc->setCurrentIndex(1);
        QCOMPARE(w.logic.qryReceipts.rowCount(), 1);
        // One receipt of 120 touched two charges, so the lower list has two rows although one of
        // those charges is still open.
        QCOMPARE(w.logic.qrySettled.rowCount(), 2);
        test::saveScreenshot(&w, QStringLiteral("TFrmCW_Gathering"));
    }
};

KORVANE_TEST_CLASS(TstReceivables)
#include "tst_receivables.moc"
