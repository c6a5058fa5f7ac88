/*
 * Checks how money moves on cashier accounts, from single postings under contention up to whole
 * finance documents and the account windows. draft() stores an unexecuted document on account A1,
 * and ExecuteFinanceDocument then has to change the document's status, the account balance, the
 * journal and, where one applies, the counterpart's balances together. The branch holds accounts,
 * documents and the journal, while credit customers live on the head office, so some tests check
 * both databases after success and after an injected failure. Each data row starts with a fresh
 * application whose fixtures are written by init().
 */
#include "Race.h"
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/finance/CashAccounts.h"
#include "backoffice/finance/CsCheckoutLogic.h"
#include "backoffice/finance/FinanceDocument.h"
#include "backoffice/finance/GuazhangCheckoutLogic.h"
#include "services/CardPosting.h"
#include "services/MemberCardBalance.h"
#include "ui/DbGrid.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

using namespace korvane;
using finance::CashAccountsLogic;

// Postings on cashier accounts, the execution of finance documents (the credit customer's
// on both databases) and the account list's commands.
class TstCashPosting : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Set by init() from the logged-in operator's account. It goes into the stamp and the drafts,
    // and the expected journal numbers begin with it.
    QString hotel;
    Db& db() { return app->branch(); }
    Db& ho() { return app->ctx().headOffice(); }
    // Rounds to 4 places so that stored values compare equal to exact amounts. Several callers
    // select from CW_Account without a condition, so they count on A1 being the only account
    // there.
    Money money(Db& d, const QString& sql)
    {
        return Money::fromVariant(d.scalar(sql)).roundedTo(4);
    }
    Money money(const QString& sql) { return money(db(), sql); }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // Amounts are given as decimal text, so no binary floating-point value enters the expected
    // figures.
    static Money m(const char* t) { return Money::fromString(QString::fromLatin1(t)); }
    // The time comes from the application's clock, not the system's, which keeps the date inside
    // the journal numbers predictable.
    FinanceStamp stamp()
    {
        return {hotel, QStringLiteral("总店"), QStringLiteral("王会计"), app->clock.now()};
    }

    // Writes a document with status 'n', the state from which it can be executed. The names are
    // built from the type and the client id, so the journal text can be predicted: type SR gives
    // 单据SR, client P1 gives 往来P1.
    void draft(const QString& id, const QString& type, const QString& subject, const char* amount,
               const QString& client)
    {
        db().exec(
            "INSERT INTO CW_InOutRec (BillID, HotelID, InOutTypeID, InOutTypeName, AccountID,"
            " AccountName, KeMuID, SumMoney, ClientID, ClientName, Status) VALUES (:b, :h, :t,"
            " :tn, 'A1', '前台现金', :k, :s, :c, :cn, 'n')",
            {{"b", id},
             {"h", hotel},
             {"t", type},
             {"tn", QStringLiteral("单据") + type},
             {"k", subject},
             {"s", QString::fromLatin1(amount)},
             {"c", client},
             {"cn", QStringLiteral("往来") + client}});
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        const QString op = app->addOperator("0101", QStringLiteral("王会计"), "pw", {201});
        app->loginAs(op);
        // Has to follow the creation of the operator, whose account row is the source of the
        // hotel.
        hotel =
            db().scalar("SELECT HotelID FROM Sys_Account WHERE OpLsh = :o", {{"o", op}}).toString();
        // The opening 1000 is the base of the expected balances, such as 1100 after an income of
        // 100.
        db().exec("INSERT INTO CW_Account (AccountID, AccountName, YeMoney, MokuanID) VALUES"
                  " ('A1', '前台现金', 1000, 'CW')");
        // One subject for each direction. The documents below pair K_IN with the mode "in" and
        // K_OUT with "out".
        db().exec("INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode) VALUES"
                  " ('K_IN', 'K_IN', '收入', 'in', 'y'), ('K_OUT', 'K_OUT', '支出', 'out', 'y')");
        // The provider starts at 100/0 and the customer below at 300/0. A row expecting these
        // values says that the counterpart was left alone.
        db().exec("INSERT INTO CK_Provider (ProviderID, ProviderName, NowMoney, YfkTxkMoney) VALUES"
                  " ('P1', '鲜达', 100, 0)");
        db().exec("INSERT INTO CK_Client (ClientID, ClientName, NowMoney, YskTxkMoney) VALUES"
                  " ('C1', '东湖酒店', 300, 0)");
    }
    void cleanup() { app.reset(); }

    // Eight stations post 500 movements each to one account: nothing is lost and every
    // journal line's balance follows the one before it.
    void eightStationsPostToOneAccount()
    {
        constexpr int stations = 8, each = 500;
        // Each station runs the lambda with a database handle passed to it, and its return value
        // is collected. A station that does not get through its loop does not return "done" and is
        // missed by the count.
        const auto results =
            test::Race(app->databases().branch(), stations).run(1, [&](Db& d, int s, int) {
                for (int i = 0; i < each; ++i) {
                    AccountMovement mv;
                    mv.accountId = QStringLiteral("A1");
                    // Movements 0, 3, 6 up to 498 are payments out, the others are receipts, so
                    // both directions are mixed within each station.
                    mv.moneyIn = i % 3 != 0;
                    mv.amount = mv.moneyIn ? m("1.25") : m("0.75");
                    mv.typeId = QStringLiteral("T");
                    mv.journalCode = QStringLiteral("RJZ");
                    mv.opLog = QStringLiteral("S%1").arg(s);
                    // All movements carry the same moment, so the stations compete for the journal
                    // numbers of one day.
                    mv.when = QDateTime(QDate(2024, 3, 10), QTime(9, 0));
                    // One transaction for each movement lets the stations interleave between any
                    // two postings. The commit is the caller's part, not that of
                    // PostAccountMovement.
                    Db::Transaction tx(d);
                    PostAccountMovement(d, mv);
                    tx.commit();
                }
                return QStringLiteral("done");
            });
        QCOMPARE(test::Race::count(results, "done"), stations);
        // 167 out and 333 in a station.
        const Money expected = m("1000") + (m("1.25") * 333 - m("0.75") * 167) * stations;
        // A station adds 416.25 and takes 125.25, a net 291. Eight stations make 2328, so the
        // account must end at 3328.
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), expected);
        // Sorting by number has to give the order of posting. The numbers end in a four-digit
        // serial, which holds 4,000 lines, so sorting them as text works.
        QSqlQuery q =
            db().query("SELECT MoneyIn, MoneyOut, Balance FROM CW_BookOfAccount ORDER BY OpLsh");
        // Recalculates the balance line by line from the opening amount. Each station begins with
        // a payment out, so the first line must show 999.25. Two stations working from the same
        // old balance would break the chain at that line.
        Money balance = m("1000");
        int lines = 0;
        while (q.next()) {
            balance += Money::fromVariant(q.value(0)) - Money::fromVariant(q.value(1));
            QCOMPARE(Money::fromVariant(q.value(2)).roundedTo(4), balance);
            ++lines;
        }
        // An empty or short journal would pass the loop above, so the number of lines is checked
        // too: 8 times 500 is 4,000.
        QCOMPARE(lines, stations * each);
    }

    // Each row gives a document and what its execution must leave behind: the balance of A1, the
    // direction, and the two amounts of the provider and of the customer.
    void executeDocument_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("counterpart");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("provider"); // NowMoney / YfkTxkMoney
        QTest::addColumn<QString>("customer"); // NowMoney / YskTxkMoney
        QTest::newRow("income") << "SR"
                                << "K_IN"
                                << "100"
                                << "" << true << "1100"
                                << "in"
                                << "100/0"
                                << "300/0";
        QTest::newRow("expense") << "ZC"
                                 << "K_OUT"
                                 << "100"
                                 << "" << true << "900"
                                 << "out"
                                 << "100/0"
                                 << "300/0";
        // A negative income keeps its direction. It is booked as -30 on the "in" side and lowers
        // the balance to 970, and does not turn into an expense.
        QTest::newRow("negative income") << "SR"
                                         << "K_IN"
                                         << "-30"
                                         << "" << true << "970"
                                         << "in"
                                         << "100/0"
                                         << "300/0";
        // The 40 leaves the account (1000 to 960), lowers what is owed to the provider (100 to 60)
        // and is recorded as its prepayment (0 to 40).
        QTest::newRow("provider prepayment") << "CGYFK"
                                             << "K_OUT"
                                             << "40"
                                             << "P1" << true << "960"
                                             << "out"
                                             << "60/40"
                                             << "300/0";
        // The mirror case: 50 comes into the account, the customer's debt falls from 300 to 250
        // and its advance rises to 50.
        QTest::newRow("customer advance") << "CKYSK"
                                          << "K_IN"
                                          << "50"
                                          << "C1" << true << "1050"
                                          << "in"
                                          << "100/0"
                                          << "250/50";
        // P9 does not exist. The document is executed and the money booked all the same, and the
        // provider that does exist stays unchanged.
        QTest::newRow("counterpart gone") << "CGYFK"
                                          << "K_OUT"
                                          << "40"
                                          << "P9" << true << "960"
                                          << "out"
                                          << "100/0"
                                          << "300/0";
        // The same document as the provider prepayment, but with the counterpart step switched
        // off: the account moves and P1 keeps 100/0.
        QTest::newRow("loan: no counterpart step") << "CGYFK"
                                                   << "K_OUT"
                                                   << "40"
                                                   << "P1" << false << "960"
                                                   << "out"
                                                   << "100/0"
                                                   << "300/0";
    }
    void executeDocument()
    {
        QFETCH(QString, type);
        QFETCH(QString, subject);
        QFETCH(QString, amount);
        QFETCH(QString, client);
        QFETCH(bool, counterpart);
        QFETCH(QString, balance);
        QFETCH(QString, mode);
        QFETCH(QString, provider);
        QFETCH(QString, customer);
        // The temporary byte array lives until the end of this statement, so the pointer is valid
        // throughout the call.
        draft("D1", type, subject, amount.toLatin1().constData(), client);
        CardPosting cards;
        QCOMPARE(ExecuteFinanceDocument(db(), ho(), cards, "D1", stamp(), counterpart).result,
                 ExecuteResult::Executed);
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), Money::fromString(balance));
        // Status and direction are read as one string, for example "yin" for an executed income.
        QCOMPARE(db().scalar("SELECT Status || InOutMode FROM CW_InOutRec").toString(), "y" + mode);
        QSqlQuery j = db().query("SELECT OpLsh, MoneyIn, MoneyOut, Balance, OpLog, LinkBillID,"
                                 " InOutTypeID FROM CW_BookOfAccount");
        QVERIFY(j.next());
        // Hotel, journal code, the day as 240310, then the serial 0001: the first number of that
        // day.
        QCOMPARE(j.value(0).toString(), hotel + "RJZ2403100001");
        // The direction selects the column that must hold the amount, MoneyIn for "in" and
        // MoneyOut otherwise. The sign is kept, so the negative income shows -30 in MoneyIn.
        QCOMPARE(Money::fromVariant(j.value(mode == u"in" ? 1 : 2)), Money::fromString(amount));
        QCOMPARE(Money::fromVariant(j.value(3)), Money::fromString(balance));
        // An empty client leaves the text ending in 往来, as in the income and expense rows.
        QCOMPARE(j.value(4).toString(), QStringLiteral("单据%1:往来%2").arg(type, client));
        QCOMPARE(j.value(5).toString() + j.value(6).toString(), "D1" + type);
        // Both the stored values and the expected ones pass through Money before they become text,
        // so "60/40" matches whatever number of decimals the database returns.
        const auto pair = [&](const char* sql) {
            QSqlQuery q = db().query(QString::fromLatin1(sql));
            q.next();
            return Money::fromVariant(q.value(0)).toString() + u'/' +
                   Money::fromVariant(q.value(1)).toString();
        };
        QCOMPARE(pair("SELECT NowMoney, YfkTxkMoney FROM CK_Provider"),
                 Money::fromString(provider.section('/', 0, 0)).toString() + '/' +
                     Money::fromString(provider.section('/', 1)).toString());
        QCOMPARE(pair("SELECT NowMoney, YskTxkMoney FROM CK_Client"),
                 Money::fromString(customer.section('/', 0, 0)).toString() + '/' +
                     Money::fromString(customer.section('/', 1)).toString());
        // Executed once: a second run finds no draft and writes nothing.
        QCOMPARE(ExecuteFinanceDocument(db(), ho(), cards, "D1", stamp(), counterpart).result,
                 ExecuteResult::NotDraft);
        // The refused second run has not added a line.
        QCOMPARE(count("SELECT COUNT(*) FROM CW_BookOfAccount"), 1);
    }

    // The subject is not in the table of subjects. Execution must stop before anything is written:
    // the document stays a draft, the journal empty and the balance 1000.
    void documentWithoutSubjectIsNotExecuted()
    {
        draft("D1", "SR", "NOSUCH", "100", "");
        CardPosting cards;
        QCOMPARE(ExecuteFinanceDocument(db(), ho(), cards, "D1", stamp()).result,
                 ExecuteResult::NoSubject);
        QCOMPARE(db().scalar("SELECT Status FROM CW_InOutRec").toString(), QString("n"));
        QCOMPARE(count("SELECT COUNT(*) FROM CW_BookOfAccount"), 0);
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), m("1000"));
    }

    // The credit customer's advance becomes its prepayment on the head office, what it
    // owes stays; a failed commit on either side leaves both databases as they were, and
    // a retry books once.
    void creditCustomerAdvance_data()
    {
        // Holds the commit stage at which the hook throws, as a plain number so that -1 can stand
        // for no failure.
        QTest::addColumn<int>("failAt"); // -1: nothing fails
        QTest::newRow("both commit") << -1;
        QTest::newRow("head office fails") << int(CardPosting::Stage::HeadOfficeCommit);
        QTest::newRow("branch fails") << int(CardPosting::Stage::BranchCommit);
    }
    void creditCustomerAdvance()
    {
        QFETCH(int, failAt);
        // The customer owes 500 before the advance. This figure must not move in any of the rows,
        // as the 100 is kept apart from the debt.
        ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, GuazhangMoney, LimitMoney) VALUES"
                  " ('GZ1', '云泉商贸', 500, 1000)");
        draft("D1", "GZYSK", "K_IN", "100", "GZ1");
        CardPosting cards;
        // The hook is called at the commit stages and throws at the chosen one. The error does not
        // leave ExecuteFinanceDocument; it comes back as an outcome that is not ok().
        cards.setStageHook([&](CardPosting::Stage s) {
            if (int(s) == failAt)
                throw DbError(QStringLiteral("injected commit failure"));
        });
        const ExecuteOutcome first = ExecuteFinanceDocument(db(), ho(), cards, "D1", stamp());
        const Money owed = money(ho(), "SELECT GuazhangMoney FROM HY_QianYueKF");
        const Money prepaid = money(ho(), "SELECT YFKMoney FROM HY_QianYueKF");
        QCOMPARE(owed, m("500"));
        if (failAt < 0) {
            QVERIFY(first.ok());
            QCOMPARE(prepaid, m("100"));
            // The advance is logged on the head office with a negative sign: 100 received gives
            // -100.
            QCOMPARE(money(ho(), "SELECT CardValue FROM HY_CardValueOpLog"), m("-100"));
            QCOMPARE(money("SELECT YeMoney FROM CW_Account"), m("1100"));
            // The log line is found by a key derived from the document's number, and there must be
            // exactly one.
            QCOMPARE(ho().scalar("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardOpLsh = :k",
                                 {{"k", CreditReceiptKey("D1")}})
                         .toInt(),
                     1);
            return;
        }
        QVERIFY(!first.ok());
        // The same checks hold for both failing stages: no prepayment on the head office, and on
        // the branch a draft, an untouched balance and an empty journal.
        QCOMPARE(prepaid, m("0"));
        QCOMPARE(db().scalar("SELECT Status FROM CW_InOutRec").toString(), QString("n"));
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), m("1000"));
        QCOMPARE(count("SELECT COUNT(*) FROM CW_BookOfAccount"), 0);
        // Tried again once the databases answer: booked once on each side.
        cards.setStageHook({});
        // The same document is executed again through the same CardPosting. A prepayment of 100
        // and not 200, with a single journal line, shows that the failed try left nothing behind
        // to be counted twice.
        QVERIFY(ExecuteFinanceDocument(db(), ho(), cards, "D1", stamp()).ok());
        QCOMPARE(money(ho(), "SELECT GuazhangMoney FROM HY_QianYueKF"), m("500"));
        QCOMPARE(money(ho(), "SELECT YFKMoney FROM HY_QianYueKF"), m("100"));
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), m("1100"));
        QCOMPARE(count("SELECT COUNT(*) FROM CW_BookOfAccount"), 1);
    }

    // A customer owing one charge of 300 pays 2,000 in advance: a start's card balancing
    // keeps both, and the settlement finds the advance as the prepayment.
    void advanceSurvivesBalancing()
    {
        ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, GuazhangMoney, YFKMoney, LimitMoney,"
                  " MokuanID) VALUES ('GZ0002', '云泉商贸', 300, 0, 10000, 'Bam')");
        // The customer's debt of 300 is backed by this one unsettled charge, so the log and the
        // balance agree before the advance is booked.
        ho().exec(
            "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, CardCode, CKSN,"
            " CardValue, GzCheckMoney, isGzCheck, CheckoutDate, HotelID) VALUES ('X1',"
            " 'GuaZhang', 'XF', 'GZ0002', 'G1', 300, 0, 'n', '2024-03-01', :h)",
            {{"h", hotel}});
        draft("D1", "GZYSK", "K_IN", "2000", "GZ0002");
        CardPosting cards;
        QVERIFY(ExecuteFinanceDocument(db(), ho(), cards, "D1", stamp()).ok());
        // The log now holds the charge of 300 and the line of the advance, which is stored as a
        // negative amount. Netting the two would give -1700; balancing must keep 300 owed and
        // 2,000 prepaid as separate figures.
        BalanceMemberCards(ho(), hotel);
        QCOMPARE(money(ho(), "SELECT GuazhangMoney FROM HY_QianYueKF"), m("300"));
        QCOMPARE(money(ho(), "SELECT YFKMoney FROM HY_QianYueKF"), m("2000"));
        finance::GuazhangCheckoutLogic settlement(
            db(), ho(), {hotel, QStringLiteral("总店"), QStringLiteral("王会计"), "CW1"});
        settlement.open("GZ0002", QStringLiteral("云泉商贸"), app->clock.now());
        QCOMPARE(settlement.totals().prepayment, m("2000"));
        // 300 owed less 2,000 prepaid is -1700. A negative amount receivable means that the
        // advance exceeds the debt.
        QCOMPARE(settlement.totals().receivable(), m("-1700"));
    }

    void accountListCommands_data()
    {
        // The column holds the object name by which the button is found in the window. The state
        // column is Status followed by isStop, so "TYy" means status TY and stopped.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("question"); // empty: refused before asking
        QTest::addColumn<QString>("state");
        QTest::newRow("注销") << "btnCancel"
                              << "5"
                              << "确认要注销A2帐号吗?"
                              << "ZXy";
        QTest::newRow("停用") << "btnStop"
                              << "5"
                              << "确认要停用A2帐号吗?"
                              << "TYy";
        // Starts from the deleted and stopped state and must return to ZC and not stopped.
        QTest::newRow("恢复 a deleted one") << "btnRestore"
                                            << "0"
                                            << "确认要恢复A2帐号吗?"
                                            << "ZCn";
        // Half a cent is enough to block the deletion, so the balance is not rounded to 2 places
        // before the comparison with 0. The state given here is not reached, because the test ends
        // earlier for a refused command.
        QTest::newRow("删除 with a balance") << "btnDel"
                                             << "0.005"
                                             << ""
                                             << "SCy";
        QTest::newRow("删除 at 0") << "btnDel"
                                   << "0"
                                   << "确认要删除A2帐号吗?"
                                   << "SCy";
    }
    void accountListCommands()
    {
        QFETCH(QString, button);
        QFETCH(QString, balance);
        QFETCH(QString, question);
        QFETCH(QString, state);
        // A2 is stored as deleted and stopped, which is the starting point the restore row needs.
        db().exec(
            "INSERT INTO CW_Account (AccountID, AccountName, YeMoney, Status, isStop, MokuanID)"
            " VALUES ('A2', '银行', :b, 'SC', 'y', 'CW')",
            {{"b", balance}});
        // The purchase payment's own system account, as its first posting stores it.
        EnsureSystemAccount(db(), finance::PurchaseAccount({hotel, QStringLiteral("总店"),
                                                            QStringLiteral("王会计"), "CW1"},
                                                           QDate(2024, 3, 10)));
        // The other rows need a normal account, so the state is reset for them. This happens
        // before the window is built, so the window loads the final state.
        if (question.isEmpty() || button != u"btnRestore")
            db().exec("UPDATE CW_Account SET Status = 'ZC', isStop = 'n' WHERE AccountID = 'A2'");
        TFrmCW_Account w(app->ctx());
        w.show();
        QCOMPARE(w.qryAccount.rowCount(), 2); // the system account without a module is not listed
        QVERIFY(w.qryAccount.locate("AccountID", "A2"));
        // The answer has to be waiting before the click, because the command asks its question
        // while the click is being handled.
        app->prompt.answer(true);
        w.findChild<QToolButton*>(button)->click();
        // With a remaining balance the command is refused without a question, and the account
        // keeps its status.
        if (question.isEmpty()) {
            QCOMPARE(app->prompt.last(), QStringLiteral("帐户余额不等于0,不能删除!"));
            QCOMPARE(db().scalar("SELECT Status FROM CW_Account WHERE AccountID = 'A2'").toString(),
                     QString("ZC"));
            return;
        }
        // Looks at the first prompt, not the last, because a command may report its result after
        // the question.
        QCOMPARE(app->prompt.entries.value(0).text, question);
        QCOMPARE(db().scalar("SELECT Status || isStop FROM CW_Account WHERE AccountID = 'A2'")
                     .toString(),
                 state);
        // The command does not drop the account from the list, not even when its status becomes
        // SC, and A2 is still the current row afterwards.
        QCOMPARE(w.qryAccount.rowCount(), 2);
        QCOMPARE(w.qryAccount.text("AccountID"), QString("A2"));
    }

    // Takes a new account through the editor: the proposed values, a refused save, a refused
    // second add, and the successful save.
    void accountEditor()
    {
        // The number proposed from the time moves on past a number already taken.
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 30, 15, 250)));
        // The clock stands at 09:30:15.250, which proposes 093015250. This row occupies that
        // number, so the editor must offer 093015251.
        db().exec("INSERT INTO CW_Account (AccountID, AccountName, MokuanID) VALUES"
                  " ('093015250', '旧帐户', 'CW')");
        TFrmCW_Account list(app->ctx());
        list.show();
        // Collects what the editor shows and says, in order, and is compared once the handler has
        // returned.
        QStringList seen;
        app->dialogs.on("TFrmCW_AccountDetail", [&](QDialog& d) {
            auto& e = static_cast<TFrmCW_AccountDetail&>(d);
            e.show();
            // The proposed end date is one year after the clock's day: 2024-03-10 gives
            // 2025-03-10.
            seen << e.qryAccount.text("AccountID") << e.qryAccount.text("EndDate");
            e.BtnSaveClick();
            seen << app->prompt.last();
            e.edits.value("AccountName")->setText(QStringLiteral("工商银行"));
            // The name has been typed but not yet saved, so starting another account is refused
            // until the save below.
            e.btnAddClick();
            seen << app->prompt.last();
            e.BtnSaveClick();
            seen << app->prompt.last();
            test::saveScreenshot(&e, QStringLiteral("TFrmCW_AccountDetail"));
            return 1;
        });
        // The handler runs within this call, so the list of observations is complete when it
        // returns.
        list.btnAddClick();
        QCOMPARE(seen,
                 (QStringList{"093015251", "2025-03-10", QStringLiteral("请输入帐户名称!"),
                              QStringLiteral("请先保存,再新增!"), QStringLiteral("保存成功!")}));
        // Apart from the typed name, the editor has filled in the status ZC and the module CW by
        // itself.
        QCOMPARE(db().scalar("SELECT AccountName || Status || MokuanID FROM CW_Account WHERE"
                             " AccountID = '093015251'")
                     .toString(),
                 QStringLiteral("工商银行ZCCW"));
        // Loads the accounts again so that the picture of the list is taken from the current
        // table.
        list.logic.openAccounts(list.qryAccount);
        test::saveScreenshot(&list, QStringLiteral("TFrmCW_Account"));
    }
};

// As the class is declared in a .cpp file, the include of its .moc must stay below the
// declaration.
KORVANE_TEST_CLASS(TstCashPosting)
#include "tst_cashposting.moc"
