/*
 * Runs card top-ups and transfers against two databases, a head office one with the cards and
 * their ledger and a branch one with the money accounts, and reads both back with SQL afterwards.
 * The usual path is to open a logic object, check a card, fill a form that carries the bill number
 * drawn by that object, and save it. The fixture f is shared by the slots and is set up and torn
 * down around every data row. Failed commits are produced by a hook that throws at a chosen
 * posting stage. The concurrency and duplicate key tests skip the forms and call the posting
 * functions directly.
 */
#include "MemberDeskFixture.h"
#include "Race.h"
#include "TestMain.h"
#include "backoffice/finance/AccountPosting.h"
#include "frontdesk/checkout/CardPayment.h"
#include "db/SchemaRunner.h"
#include "frontdesk/checkout/CheckByCardLogic.h"
#include "services/CardPosting.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <memory>
#include <stdexcept>

using namespace korvane;
using memberdesk::TopUpLogic;

// The top-ups and the transfer over the two databases: what they book, what they refuse,
// what a failed commit leaves, and two desks at once.
class TstTopUp : public QObject {
    Q_OBJECT
    test::MemberDeskFixture f;

    // Returns an object that is already open, because the tests check a card on it straight away.
    // The kind decides which cards it finds: with JiCiCard that is C001 and not M001, with the
    // default it is M001. Settings or rows the object should start from are written before this
    // call.
    TopUpLogic opened(const QString& kind = QStringLiteral("IdCard"))
    {
        TopUpLogic logic(f.ctx(), kind);
        logic.open();
        return logic;
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row, not once per test function. Opening
    // balances such as 500 on M001 and 100 on M002 therefore hold for each row, and the expected
    // values can be absolute numbers.
    void init() { f.setUpDesk(); }
    void cleanup() { f.tearDown(); }

    void creditAndReverse_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("credit");
        // The yuan amount picks the tier. Together with the 1400 yuan row of the booking test,
        // which earns 170, the result fits a fixed 100 plus 5 percent of the amount: 100 + 60 =
        // 160, so 1200 credits 1360.
        QTest::newRow("top tier with rate") << "M001" << "XianJin" << "1200" << "1360";
        // In this tier the bonus does not grow with the amount: 800 earns 50 here, and so do the
        // 700 yuan of the foreign currency row.
        QTest::newRow("lower tier") << "M001" << "XianJin" << "800" << "850";
        QTest::newRow("below every tier") << "M001" << "XianJin" << "400" << "400";
        // The size of a negative amount picks the tier and the sign is carried through: 600 would
        // earn 50, so giving back 600 takes 650 off the card. Taking off only 600 would leave the
        // customer a bonus on money already returned.
        QTest::newRow("withdrawal takes the bonus back") << "M001" << "XianJin" << "-600" << "-650";
        // Conversion comes before the choice of tier: 100 at 7 is 700 yuan, which earns 50 and
        // credits 750. Looking up the 100 as typed would find no tier, since even 400 earns
        // nothing.
        QTest::newRow("foreign currency at 7") << "M001" << "MeiYuan" << "100" << "750";
        // A payment kind without a rate is treated like yuan, so 800 stays 800. Multiplying by a
        // missing rate as if it were 0 would credit nothing.
        QTest::newRow("kind without a rate") << "M001" << "NoRate" << "800" << "850";
    }
    void creditAndReverse()
    {
        // QFETCH finds a column by its name and checks the type, so these declarations must match
        // the addColumn calls of the _data slot. Rename or retype a column in both places.
        QFETCH(QString, card);
        QFETCH(QString, kind);
        QFETCH(QString, received);
        QFETCH(QString, credit);
        TopUpLogic logic = opened();
        // The credit depends on the checked card, so the check comes first. QVERIFY returns from
        // the slot when it fails, so no amount is computed for a card that was not found.
        QVERIFY(logic.checkCard(card).found);
        QCOMPARE(logic.credit(Money::fromString(received), kind).toString(2),
                 Money::fromString(credit).toString(2));
    }

    void nothingCreditsNothing()
    {
        // The card's type is changed in the database before the check, so that the check already
        // meets the new type.
        f.ho().exec("UPDATE HY_Member SET CardTypeID = 'ZERO' WHERE MemberID = 'M002'");
        TopUpLogic logic = opened();
        QVERIFY(logic.checkCard("M002").found);
        // Money() is zero. Zero received has to credit exactly zero under this type as well; a
        // bonus given here would put value on a card without any payment.
        QCOMPARE(logic.credit(Money(), "XianJin"), Money());
    }

    // The amount to receive for a wanted credit, in the payment kind's own money: 750
    // wanted in dollars at 7 are 700 yuan, 100 dollars.
    void reverseCalculation_data()
    {
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("received");
        // The reverse is not an exact inverse in this tier, because the percentage is taken of the
        // credit and not of the amount received. 5 percent of 1360 is 68, plus the fixed 100 makes
        // 168, and 1360 - 168 = 1192, although it is 1200 that credits 1360.
        QTest::newRow("rate applied to the credit") << "1360" << "XianJin" << "1192";
        // With a flat bonus the reverse is exact: 850 - 50 = 800, and 800 credits 850 again.
        QTest::newRow("lower tier") << "850" << "XianJin" << "800";
        QTest::newRow("no tier") << "300" << "XianJin" << "300";
        QTest::newRow("foreign currency at 7") << "750" << "MeiYuan" << "100";
        // Without a rate the yuan amount is returned as it is, 850 - 50 = 800. The division that
        // turns yuan into the kind's own money must not run with a rate of zero.
        QTest::newRow("kind without a rate") << "850" << "NoRate" << "800";
    }
    void reverseCalculation()
    {
        QFETCH(QString, credit);
        QFETCH(QString, kind);
        QFETCH(QString, received);
        TopUpLogic logic = opened();
        QVERIFY(logic.checkCard("M001").found);
        QCOMPARE(logic.receivedFor(Money::fromString(credit), kind).toString(2),
                 Money::fromString(received).toString(2));
    }

    void commission_data()
    {
        QTest::addColumn<QString>("seller");
        QTest::addColumn<bool>("firstOnly");
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("commission");
        // This row and the 1400 yuan row of the booking test, which pays 24, fit a fixed 10 plus 1
        // percent of the amount: 10 + 12 = 22.
        QTest::newRow("upper tier") << "E01" << false << false << "1200" << "22";
        // The lower tier pays a flat 5: 500 earns it here, and 700 yuan earn the same in the
        // booking test.
        QTest::newRow("lower tier") << "E01" << false << false << "500" << "5";
        QTest::newRow("below every tier") << "E01" << false << false << "50" << "0";
        // The amount alone would earn 22. With an empty seller code there is nobody to pay, so the
        // result is zero and not an error.
        QTest::newRow("no seller") << "" << false << false << "1200" << "0";
        QTest::newRow("first only, none before") << "E01" << true << false << "1200" << "22";
        // Differs from the row above only in the earlier commission, which brings 22 down to 0.
        // The next row keeps that earlier commission but turns the setting off, and the 22 is
        // back.
        QTest::newRow("first only, one before") << "E01" << true << true << "1200" << "0";
        QTest::newRow("earlier one counts only when first-only") << "E01" << false << true << "1200" << "22";
    }
    void commission()
    {
        QFETCH(QString, seller);
        QFETCH(bool, firstOnly);
        QFETCH(bool, earlier);
        QFETCH(QString, received);
        QFETCH(QString, commission);
        // Both values are written out, so no row depends on the fixture's default, and the setting
        // is in place before the logic object is opened.
        f.setConfig(firstOnly ? "isEmpTxTcOne = 'y'" : "isEmpTxTcOne = 'n'");
        // An earlier commission is a ledger row of the same card whose SaleTcMoney is not zero;
        // OPEN1 is the opening row of M001. The 3 appears in no expected value: that there was a
        // commission matters, not how much it was.
        if (earlier)
            f.ho().exec("UPDATE HY_CardValueOpLog SET SaleTcMoney = 3 WHERE CardOpLsh = 'OPEN1'");
        // Another card's commission never counts.
        f.ho().exec("UPDATE HY_CardValueOpLog SET SaleTcMoney = 9 WHERE CardOpLsh = 'OPEN2'");
        TopUpLogic logic = opened();
        QVERIFY(logic.checkCard("M001").found);
        QCOMPARE(logic.commission(Money::fromString(received), seller).toString(2),
                 Money::fromString(commission).toString(2));
    }

    void handEntry_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<bool>("checks");
        QTest::newRow("a reader's speed") << false << false << 120 << true;
        // The limit is inclusive: 300 ms still passes as a card reader and 301 ms does not. These
        // two rows pin the comparison, so changing it to a strict one breaks the first of them.
        QTest::newRow("at the limit") << false << false << 300 << true;
        QTest::newRow("typed by hand") << false << false << 301 << false;
        // Approval and the operator's right each lift the limit on their own, which is why both
        // rows use 5000 ms, far beyond it, and set just one of the two flags.
        QTest::newRow("approved") << false << true << 5000 << true;
        QTest::newRow("operator may type cards") << true << false << 5000 << true;
    }
    void handEntry()
    {
        QFETCH(bool, trusted);
        QFETCH(bool, approved);
        QFETCH(int, elapsedMs);
        QFETCH(bool, checks);
        // The operator's right is stored first because the next lines read it once and hand it to
        // the rule as a plain value; a later change would not reach the rule.
        f.trustOperator(trusted);
        CheckByCardLogic rules(f.ctx());
        memberdesk::HandEntryRule rule(rules.swipeLimitMs(), rules.operatorTrusted());
        if (approved)
            rule.approve();
        // Fixed times make the elapsed milliseconds exact. With the real clock the rows at 300 and
        // 301 could not be told apart reliably.
        const QDateTime t0(QDate(2024, 3, 10), QTime(12, 0));
        rule.keyTyped("", t0);
        rule.keyTyped("1", t0.addMSecs(40)); // later keys keep the first one's time
        // Time runs from the first key at t0, not from the second one 40 ms later. In the 301 ms
        // row, counting from the second key would give 261 ms and let a hand-typed card pass.
        QCOMPARE(rule.enterChecks(t0.addMSecs(elapsedMs)), checks);
    }

    void saveChecksInOrder_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("message");
        // The first five rows each leave out one item and all that come after it, so the message
        // shows which check runs first. Reordering the checks changes which message the operator
        // sees. The card here is a single blank, which counts as no card.
        QTest::newRow("no card") << " " << "" << "" << "" << "" << "" << "请刷卡输入卡号!";
        QTest::newRow("no amount") << "M001" << "" << "" << "" << "" << "M001" << "请输入收到金额!";
        // The credit is empty although an amount was typed. The message tells the operator to
        // press Enter in the amount field, so a missing credit is refused and not computed
        // silently during the save.
        QTest::newRow("no credit") << "M001" << "100" << "" << "" << "" << "M001" << "请在收到金额输入框中回车!";
        QTest::newRow("no kind") << "M001" << "100" << "100" << "" << "" << "M001" << "请选择收款方式!";
        QTest::newRow("no subject") << "M001" << "100" << "100" << "XianJin" << "" << "M001" << "请选择科目!";
        // The form is complete, but the empty checked column means that checkCard never ran on
        // this object. A card number in the form is not enough by itself.
        QTest::newRow("not checked") << "M001" << "100" << "100" << "XianJin" << "充值" << "" << "本卡不存在或停用!";
        // M001 was checked and the form now names M002. The balance and the rules in hand belong
        // to the other card, so the operator has to check again before saving.
        QTest::newRow("changed after the check") << "M002" << "100" << "100" << "XianJin" << "充值" << "M001" << "请点击验卡!";
        QTest::newRow("nothing") << "M001" << "0" << "0" << "XianJin" << "充值" << "M001" << "充值金额不能为0!";
        // Measured by the credit and not by the money handed back: 500 - 650 = -150, so it is
        // refused, although 500 would not cover the 600 either. The next row takes 400 without a
        // bonus and leaves 100.
        QTest::newRow("below nothing") << "M001" << "-600" << "-650" << "XianJin" << "充值" << "M001" << "卡中余额不足,不能退款!";
        QTest::newRow("withdrawal within the balance") << "M001" << "-400" << "-400" << "XianJin" << "充值" << "M001" << "";
        // The balance of 500 plus the top-up must still be an amount; it never wraps into a refund.
        QTest::newRow("beyond any amount") << "M001" << "922337203685477" << "922337203685477" << "XianJin" << "充值"
                                           << "M001" << MoneyOutOfRange::text();
        // The amount itself is still in range; the sum is not: 99999999999600 + 500 =
        // 100000000000100. The check has to look at the new balance and not just at the typed
        // value.
        QTest::newRow("new balance beyond") << "M001" << "99999999999600" << "99999999999600" << "XianJin" << "充值"
                                            << "M001" << MoneyOutOfRange::text();
        // The largest balance that is accepted: 99999999999499.9999 + 500 = 99999999999999.9999.
        // One step of the fourth decimal separates it from a refusal, so the bound itself is
        // allowed.
        QTest::newRow("new balance at the range") << "M001" << "99999999999499.9999" << "99999999999499.9999"
                                                  << "XianJin" << "充值" << "M001" << "";
    }
    void saveChecksInOrder()
    {
        QFETCH(QString, card);
        QFETCH(QString, received);
        QFETCH(QString, credit);
        QFETCH(QString, kind);
        QFETCH(QString, subject);
        QFETCH(QString, checked);
        QFETCH(QString, message);
        TopUpLogic logic = opened();
        // An empty column stands for an operator who never checked a card, so the call is left out
        // and not made with an empty number.
        if (!checked.isEmpty())
            QVERIFY(logic.checkCard(checked).found);
        memberdesk::TopUpForm form = f.form(card, received, credit);
        // The kind and the subject replace what the fixture's form filled in, also when they are
        // empty. Without this the rows for a missing kind or subject would be saved with the
        // defaults.
        form.checkTypeId = kind;
        form.keMuName = subject;
        // An empty message means that nothing stands in the way of saving. saveProblem only
        // reports here; no row of this test books anything.
        QCOMPARE(logic.saveProblem(form).message, message);
    }

    // A top-up books the card, its ledger row, the system account (created by it) and the
    // book row keyed by the bill number; foreign money reaches the branch in yuan.
    void topUpBooksBothDatabases_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("bonus");
        QTest::addColumn<QString>("yuan");
        QTest::addColumn<QString>("commission"); // the seller's, on the yuan received
        // The amounts part ways at this point: the card gains 1360, the account 1200, and the 160
        // between them is the bonus kept in the ledger row.
        QTest::newRow("cash") << "XianJin" << "1200" << "160" << "1200" << "22";
        // 100 dollars handed over are 700 yuan and credit 750: the bonus is the 50 beyond.
        QTest::newRow("foreign currency") << "MeiYuan"
                                          << "100"
                                          << "50"
                                          << "700"
                                          << "5";
        // 200 dollars are 1,400 yuan: the upper commission tier, not the 200 typed.
        QTest::newRow("foreign currency, upper tiers") << "MeiYuan"
                                                       << "200"
                                                       << "170"
                                                       << "1400"
                                                       << "24";
    }
    void topUpBooksBothDatabases()
    {
        QFETCH(QString, kind);
        QFETCH(QString, received);
        QFETCH(QString, bonus);
        QFETCH(QString, yuan);
        QFETCH(QString, commission);
        TopUpLogic logic = opened();
        QVERIFY(logic.checkCard("M001").found);
        memberdesk::TopUpForm form = f.form("M001", received, "");
        form.checkTypeId = kind;
        // The credit is asked of the logic, in the same currency and kind as the form, as the
        // Enter key in the amount field would do. The bonus column then checks the result
        // independently: 100 dollars credit 750, and 750 - 700 = 50.
        form.creditText = logic.credit(Money::fromString(received), kind).toString(2);
        // The bill number drawn by the logic travels in the form. It ends up in the ledger row's
        // CKSN and in the book row's LinkBillID, which is how the two databases are matched
        // further down.
        form.cksn = logic.cksn();
        form.salerCode = "E01";
        form.salerName = "推销甲";
        form.invoice = true;
        const auto saved = logic.save(form);
        // QVERIFY2 prints the message of the refusal, so a failed save names its reason in the
        // test log.
        QVERIFY2(saved.ok(), qPrintable(saved.message));
        const Money credit = Money::fromString(form.creditText);
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(500) + credit);
        // QtdXfMoney starts at the same 500 and has to move by the full credit, bonus included,
        // just like the balance. A booking that changes one of them alone leaves the card's two
        // amounts apart.
        QCOMPARE(f.hoMoney("SELECT QtdXfMoney FROM HY_Member WHERE MemberID = 'M001'"),
                 Money::fromInt(500) + credit);
        // The part after the comma comes from the invoice flag set on the form; the date in front
        // is the day of the top-up.
        QCOMPARE(f.ho().scalar("SELECT Memo FROM HY_Member WHERE MemberID = 'M001'").toString(),
                 QString("2024-03-10充值,已给发票"));
        // The top-up sets the card's expiry to one year after its day, 2024-03-10.
        QCOMPARE(f.ho().scalar("SELECT EndDate FROM HY_Member WHERE MemberID = 'M001'").toString(),
                 QString("2025-03-10"));
        // The key names the ledger row at the head office and the book row at the branch, so it is
        // read once and used for both.
        const QString key = logic.cardOpLsh();
        QCOMPARE(f.hoMoney(QString("SELECT ZsCardValue FROM HY_CardValueOpLog WHERE CardOpLsh = '%1'").arg(key)),
                 Money::fromString(bonus));
        QCOMPARE(f.ho().scalar(QString("SELECT CKSN FROM HY_CardValueOpLog WHERE CardOpLsh = '%1'").arg(key)).toString(),
                 form.cksn);
        // The account takes the money received in yuan, not the credit: 1200 and not 1360 for
        // cash, 700 and neither 100 nor 750 for the dollars.
        QCOMPARE(f.accountBalance("IdCard"), Money::fromString(yuan));
        QCOMPARE(f.db().scalar("SELECT AccountName FROM CW_Account WHERE AccountID = 'IdCard'").toString(),
                 QString("充值卡"));
        // Both keys are in the condition, so a book row with the right bill number but another
        // ledger key is not found. The running balance equals the amount because this is the first
        // movement on an account that the save has just created.
        QCOMPARE(Money::fromVariant(f.db().scalar("SELECT Balance FROM CW_BookOfAccount WHERE OpLsh = :k"
                                                  " AND LinkBillID = :n",
                                                  {{"k", key}, {"n", form.cksn}})),
                 Money::fromString(yuan));
        // An empty string means that the fixture found no difference between the card, its ledger
        // and the account's books.
        QCOMPARE(f.disagreement("M001", "IdCard"), QString());
        QCOMPARE(saved.record.zsValue, Money::fromString(bonus));
        QCOMPARE(f.hoMoney(QString("SELECT SaleTcMoney FROM HY_CardValueOpLog WHERE CardOpLsh = '%1'").arg(key)),
                 Money::fromString(commission));
    }

    // A venue's earlier stored-value top-ups in a foreign kind kept the bonus beyond the
    // amount handed over; the upgrade makes their bonus the credit less the yuan received,
    // like the rows written now, and leaves every other row as it was.
    void upgradeTurnsEarlierForeignTopUpsIntoYuan_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("bonus");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("after"); // ZsCardValue after the upgrade
        // Credit less the old bonus is what was handed over, 750 - 650 = 100 dollars. At 7 these
        // are 700 yuan, so the new bonus is 750 - 700 = 50.
        QTest::newRow("dollars at 7") << "IdCard" << "750" << "650" << "7" << "50";
        // The same steps with negative signs: -750 + 650 = -100, times 7 is -700, and -750 + 700 =
        // -50. The give-back still cancels its top-up after the upgrade.
        QTest::newRow("its give-back") << "IdCard" << "-750" << "-650" << "7" << "-50";
        // 91.25 + 8.75 = 100 were handed over, and 100 times 0.9125 is exactly 91.25, which leaves
        // no bonus. A rate cut to two decimals would give 91 and a false bonus of 0.25.
        QTest::newRow("a rate of four decimals") << "IdCard" << "91.25" << "-8.75" << "0.9125" << "0";
        QTest::newRow("cash") << "IdCard" << "1360" << "160" << "1" << "160";
        // Rate 0 stands for no rate, so the row must be left out of the conversion. Multiplying
        // would make the money received 0 and turn the whole 850 into a bonus.
        QTest::newRow("a kind without a rate") << "IdCard" << "850" << "50" << "0" << "50";
        // On a count card the bonus column holds the money received and CardValue the number of
        // uses, so the formula makes no sense here. It would turn 100 into 10 - (10 - 100) * 7 =
        // 640.
        QTest::newRow("count card in dollars") << "JiCiCard" << "10" << "100" << "7" << "100";
    }
    void upgradeTurnsEarlierForeignTopUpsIntoYuan()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, bonus);
        QFETCH(QString, rate);
        QFETCH(QString, after);
        f.ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, CardCode, "
                    "CardValue, ZsCardValue, ToRmbRate) VALUES ('OLD1', :k, 'CZ', 'X', :v, :b, :r)",
                    {{"k", kind}, {"v", value}, {"b", bonus}, {"r", rate}});
        // A head office of version 8, before the chain's register of branches.
        f.ho().exec("DROP TABLE HR_Corp");
        // The fixture's head office is already up to date, so it is taken back by hand: the later
        // version rows go, and version 8 is added if it has no row of its own. The upgrade then
        // finds 8 as the newest version and runs the later steps again, over the row inserted
        // above.
        f.ho().exec("DELETE FROM Sys_SchemaVersion WHERE Version > 8");
        f.ho().exec("INSERT INTO Sys_SchemaVersion (Version, AppliedAt) SELECT 8, 'earlier' WHERE NOT "
                    "EXISTS (SELECT 1 FROM Sys_SchemaVersion WHERE Version = 8)");
        // The result is the number of steps applied, one for each version after 8. It is written
        // with CurrentVersion so that adding a version does not break this test.
        QCOMPARE(SchemaRunner::upgrade(f.ho(), DatabaseKind::HeadOffice),
                 SchemaRunner::CurrentVersion - 8);
        QCOMPARE(f.hoMoney("SELECT ZsCardValue FROM HY_CardValueOpLog WHERE CardOpLsh = 'OLD1'"),
                 Money::fromString(after));
        // The credit itself must stay as it was; only the split between money received and bonus
        // is recomputed. Changing CardValue would put the ledger out of step with the card's
        // balance.
        QCOMPARE(f.hoMoney("SELECT CardValue FROM HY_CardValueOpLog WHERE CardOpLsh = 'OLD1'"),
                 Money::fromString(value));
    }

    // Money without its business day or shift would never reach a handover: refused, and
    // nothing moves on either database.
    void noBookingWithoutDayAndShift_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("shift");
        QTest::newRow("top-up, no day") << "top-up"
                                        << ""
                                        << "早班";
        // A shift of one blank counts as missing, just like the empty one in the next row.
        QTest::newRow("top-up, no shift") << "top-up"
                                          << "2024-03-10"
                                          << " ";
        QTest::newRow("count top-up, no shift") << "count"
                                                << "2024-03-10"
                                                << "";
        QTest::newRow("transfer, no day") << "transfer"
                                          << ""
                                          << "早班";
    }
    void noBookingWithoutDayAndShift()
    {
        QFETCH(QString, what);
        QFETCH(QString, day);
        QFETCH(QString, shift);
        // Counted before the attempt because the fixture has already written opening rows, so the
        // table is not empty and the later check needs a starting figure.
        const int rows = f.hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog");
        QString message;
        if (what == "transfer") {
            memberdesk::TransferLogic logic(f.ctx());
            logic.open();
            logic.checkSource("M001");
            logic.checkTarget("M002");
            // The form is filled by position. The date before the bill number is not the business
            // day: day and shift are the last two values, so an empty day is refused although
            // another date is present.
            message = logic
                          .save({"M001", "M002", "100", "XianJin", "00010008", "充值卡充值", "", "",
                                 "2024-03-10", logic.sourceCksn(), day, shift})
                          .message;
        } else {
            const bool count = what == "count";
            TopUpLogic logic = opened(count ? "JiCiCard" : "IdCard");
            QVERIFY(logic.checkCard(count ? "C001" : "M001").found);
            // For a count card the third argument is the number of uses and not money: 100
            // received buys 10 uses.
            memberdesk::TopUpForm form =
                f.form(count ? "C001" : "M001", "100", count ? "10" : "100");
            form.cksn = logic.cksn();
            form.businessDate = day;
            form.shiftName = shift;
            const auto saved = logic.save(form);
            QVERIFY(!saved.ok());
            message = saved.message;
        }
        QCOMPARE(message, QString("缺少营业日期或班次,不能保存!"));
        // The refusal has to come before either database is written. The ledger keeps its row
        // count, M001 its 500, and the branch book is still empty.
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog"), rows);
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(500));
        QCOMPARE(f.count("SELECT COUNT(*) FROM CW_BookOfAccount"), 0);
    }

    // A withdrawal checked against 500 meets a card another desk has emptied meanwhile: the
    // update refuses it and neither database changes.
    void withdrawalNeverOverdraws()
    {
        TopUpLogic logic = opened();
        QVERIFY(logic.checkCard("M001").found);
        // Written straight to the database to play the other desk. The logic object still holds
        // the 500 it read when the card was checked.
        f.ho().exec("UPDATE HY_Member SET SumMoney = 100 WHERE MemberID = 'M001'");
        memberdesk::TopUpForm form = f.form("M001", "-300", "-300");
        form.cksn = logic.cksn();
        // The check passes on the remembered balance, 500 - 300 = 200. The save must therefore
        // test the balance again where it changes it, where 100 - 300 is below zero.
        QCOMPARE(logic.saveProblem(form).message, QString());
        const auto saved = logic.save(form);
        QVERIFY(!saved.ok());
        QCOMPARE(saved.message, QString("卡中余额不足,不能退款!"));
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(100));
        QCOMPARE(f.count("SELECT COUNT(*) FROM CW_BookOfAccount"), 0);
        // The refused withdrawal also leaves no pending entry; one left behind would have a later
        // start work on a booking that never happened.
        QCOMPARE(f.count("SELECT COUNT(*) FROM HY_CardPostingPending"), 0);
    }

    void countCardTopUp()
    {
        TopUpLogic logic = opened("JiCiCard");
        QVERIFY(!logic.checkCard("M001").found); // a stored-value card is no count card
        QVERIFY(logic.checkCard("C001").found);
        memberdesk::TopUpForm form = f.form("C001", "100", "10");
        form.keMuId = "00010012";
        form.keMuName = "计次卡充值";
        form.cksn = logic.cksn();
        const auto saved = logic.save(form);
        QVERIFY2(saved.ok(), qPrintable(saved.message));
        // The card starts with 8 uses and gets 10. The uses and the money paid are kept in
        // separate columns, so CanXfTimes is 18 while SumMoney is 100.
        QCOMPARE(f.hoMoney("SELECT CanXfTimes FROM HY_JiCiCardDetail WHERE CardCode = 'C001'"), Money::fromInt(18));
        QCOMPARE(f.hoMoney("SELECT SumMoney FROM HY_JiCiCardDetail WHERE CardCode = 'C001'"), Money::fromInt(100));
        QCOMPARE(saved.record.oldValue, Money::fromInt(8));
        QCOMPARE(saved.record.nowValue, Money::fromInt(18));
        // For count cards zsValue carries the money received, unlike stored-value cards, where it
        // is the bonus. Code that reads the ledger has to look at the card kind before it uses
        // this field.
        QCOMPARE(saved.record.zsValue, Money::fromInt(100));
        QCOMPARE(f.accountBalance("JiCiCard"), Money::fromInt(100));
        QCOMPARE(f.db().scalar("SELECT AccountName FROM CW_Account WHERE AccountID = 'JiCiCard'").toString(),
                 QString("计次卡"));
        QCOMPARE(f.db().scalar("SELECT InOutTypeName FROM CW_BookOfAccount WHERE LinkBillID = :n", {{"n", form.cksn}}).toString(),
                 QString("计次卡充值"));
    }

    // The ledger rows of the three money windows, column by column as the windows write
    // them. The cards hold points, which none of these movements touches.
    void ledgerColumns_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QVariantMap>("expected");
        const QVariantMap common{{"OpTypeFlag", "CZ"},
                                 {"MokuanID", "SN"},
                                 {"CheckTypeID", "XianJin"},
                                 {"CheckTypeName", "现金"},
                                 {"isChoiced", "y"},
                                 {"isAudit", "y"},
                                 {"isInvoice", "n"},
                                 {"isGzCheck", "n"},
                                 {"isTransfer", "n"},
                                 {"isBackup", "n"},
                                 {"OldJiFenValue", "0"},
                                 {"JiFenValue", "0"},
                                 {"NowJiFenValue", "0"},
                                 {"GzCheckMoney", "0"},
                                 {"SaleTcMoney", "0"},
                                 {"SalerCode", ""},
                                 {"AccountID", ""},
                                 {"ZhaiYaoID", ""},
                                 {"GzCheckDate", ""},
                                 {"GzCheckOperator", ""},
                                 {"Auditor", ""},
                                 {"AuditDate", ""},
                                 {"CheckTypeEnID", ""},
                                 {"CheckGroupID", ""},
                                 {"BankCardCode", ""},
                                 {"EndDate", ""},
                                 {"BanCiName", "早班"},
                                 {"CheckoutDate", "2024-03-10"}};
        // Joins a row's own columns with the common ones. A key that the row already has is kept,
        // so a row can override a common value; own is taken by copy, and common stays unchanged
        // for the next row.
        const auto with = [&](QVariantMap own) {
            for (auto it = common.cbegin(); it != common.cend(); ++it)
                if (!own.contains(it.key()))
                    own.insert(it.key(), it.value());
            return own;
        };
        // The row is saved with 500 received and 600 credited, so the bonus is 600 - 500 = 100 and
        // the balance goes from 500 to 1100.
        QTest::newRow("top-up") << "IdCard"
                                << with({{"CardTypeID", "IdCard"},
                                         {"CardCode", "M001"},
                                         {"FkHotelID", "H"},
                                         {"CardFaceID", "F001"},
                                         {"ClientName", "林雅婷"},
                                         {"CardGroupID", "VIP"},
                                         {"CardGroupName", "VIP卡"},
                                         {"KeMuID", "00010008"},
                                         {"KeMuName", "充值卡充值"},
                                         {"Memo", "充值"},
                                         {"OldCardValue", "500"},
                                         {"CardValue", "600"},
                                         {"NowCardValue", "1100"},
                                         {"ZsCardValue", "100"}});
        QTest::newRow("count top-up") << "JiCiCard"
                                      << with({{"CardTypeID", "JiCiCard"},
                                               {"CardCode", "C001"},
                                               {"CardFaceID", "JC01"},
                                               {"ClientName", "吴建华"},
                                               {"KeMuID", "00010012"},
                                               {"KeMuName", "计次卡充值"},
                                               {"Memo", "充值"},
                                               {"OldCardValue", "8"},
                                               {"CardValue", "10"},
                                               {"NowCardValue", "18"},
                                               {"ZsCardValue", "500"}});
        // A transfer out is a negative movement of type CZ without a bonus: 500 - 300 = 200. The
        // memo names the other card by its face number, F002, and the arrow shows the direction;
        // the target's row mirrors both.
        QTest::newRow("transfer, source") << "from"
                                          << with({{"CardTypeID", "IdCard"},
                                                   {"CardCode", "M001"},
                                                   {"FkHotelID", "H"},
                                                   {"CardFaceID", "F001"},
                                                   {"ClientName", "林雅婷"},
                                                   {"CardGroupID", "VIP"},
                                                   {"KeMuID", "00010008"},
                                                   {"KeMuName", "充值卡充值"},
                                                   {"Memo", "转卡->F002"},
                                                   {"OldCardValue", "500"},
                                                   {"CardValue", "-300"},
                                                   {"NowCardValue", "200"},
                                                   {"ZsCardValue", "0"}});
        QTest::newRow("transfer, target") << "to"
                                          << with({{"CardTypeID", "IdCard"},
                                                   {"CardCode", "M002"},
                                                   {"CardFaceID", "F002"},
                                                   {"ClientName", "陈志强"},
                                                   {"KeMuID", "00010008"},
                                                   {"KeMuName", "充值卡充值"},
                                                   {"Memo", "转卡<-F001"},
                                                   {"OldCardValue", "100"},
                                                   {"CardValue", "300"},
                                                   {"NowCardValue", "400"},
                                                   {"ZsCardValue", "0"}});
    }
    void ledgerColumns()
    {
        QFETCH(QString, window);
        QFETCH(QVariantMap, expected);
        // With 30 points on the cards, the zeros expected in the three JiFen columns are a real
        // check. If the cards held none, a ledger row that copied the card's points would look the
        // same.
        f.ho().exec("UPDATE HY_Member SET JiFen = 30");
        f.ho().exec("UPDATE HY_JiCiCardDetail SET JiFen = 30");
        QString key;
        if (window == "IdCard" || window == "JiCiCard") {
            // For the two top-up rows the window name doubles as the card kind, so it can be
            // passed on as it is.
            TopUpLogic logic = opened(window);
            const bool count = window == "JiCiCard";
            QVERIFY(logic.checkCard(count ? "C001" : "M001").found);
            memberdesk::TopUpForm form =
                count ? f.form("C001", "500", "10") : f.form("M001", "500", "600");
            if (count) {
                form.keMuId = "00010012";
                form.keMuName = "计次卡充值";
            }
            form.cksn = logic.cksn();
            const auto saved = logic.save(form);
            QVERIFY2(saved.ok(), qPrintable(saved.message));
            key = logic.cardOpLsh();
        } else {
            memberdesk::TransferLogic logic(f.ctx());
            logic.open();
            logic.checkSource("M001");
            logic.checkTarget("M002");
            const memberdesk::TransferForm form{
                "M001", "M002", "300",        "XianJin",          "00010008",   "充值卡充值",
                "",     "",     "2024-03-10", logic.sourceCksn(), "2024-03-10", "早班"};
            const auto saved = logic.save(form);
            QVERIFY2(saved.ok, qPrintable(saved.message));
            // One transfer writes two ledger rows with a key each; the window name picks the side
            // to compare.
            key = window == "from" ? saved.from.cardOpLsh : saved.to.cardOpLsh;
        }
        QSqlQuery q =
            f.ho().query("SELECT * FROM HY_CardValueOpLog WHERE CardOpLsh = :k", {{"k", key}});
        QVERIFY(q.next());
        QStringList wrong;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant v = q.value(it.key());
            const QString want = it.value().toString();
            bool number = false;
            want.toDouble(&number);
            // Numbers are compared as money, so 500 and 500.0000 are equal. An empty column is
            // compared as text instead, which keeps a missing value from passing as the expected
            // 0.
            const bool same = number && !v.toString().isEmpty()
                                  ? Money::fromVariant(v) == Money::fromString(want)
                                  : v.toString().trimmed() == want;
            // Differences are collected and reported together, so one run shows all the wrong
            // columns and does not stop at the first.
            if (!same)
                wrong << it.key() + "=" + v.toString() + " (want " + want + ")";
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    void countCardChecks_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("uses");
        QTest::addColumn<QString>("message");
        // Uses must be above zero, while the money may be zero but not negative. The last row, 2
        // uses for nothing, is therefore allowed, and taking uses away through a top-up is not.
        QTest::newRow("no uses") << "100" << "0" << "增加次数须大于0!";
        QTest::newRow("uses taken away") << "100" << "-2" << "增加次数须大于0!";
        QTest::newRow("money given back") << "-1" << "2" << "收到金额不能小于0!";
        QTest::newRow("free uses") << "0" << "2" << "";
    }
    void countCardChecks()
    {
        QFETCH(QString, received);
        QFETCH(QString, uses);
        QFETCH(QString, message);
        TopUpLogic logic = opened("JiCiCard");
        QVERIFY(logic.checkCard("C001").found);
        QCOMPARE(logic.saveProblem(f.form("C001", received, uses)).message, message);
    }

    // Each commit fails in turn; the databases agree afterwards, a reversal that could not
    // be written is completed later, and the window's retry books once.
    void commitFailures_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<bool>("reversalFails");
        QTest::newRow("head office") << int(CardPosting::Stage::HeadOfficeCommit) << false;
        QTest::newRow("branch") << int(CardPosting::Stage::BranchCommit) << false;
        // The head office commits first, so when the branch fails the card has already been
        // credited and a reversal is needed. In this row the reversal fails too, and the credit
        // stays on the card until the pending entry is worked off.
        QTest::newRow("branch, then the reversal") << int(CardPosting::Stage::BranchCommit) << true;
    }
    void commitFailures()
    {
        QFETCH(int, failing);
        QFETCH(bool, reversalFails);
        TopUpLogic logic = opened();
        QVERIFY(logic.checkCard("M001").found);
        memberdesk::TopUpForm form = f.form("M001", "1200", "1360");
        form.cksn = logic.cksn();
        // The hook is called at the posting's stages, and a throw there acts as a commit that was
        // refused. It captures the fetched columns by reference, which holds because they are
        // declared before logic and outlive it.
        logic.posting().setStageHook([&](CardPosting::Stage s) {
            if (int(s) == failing || (reversalFails && s == CardPosting::Stage::ReversalCommit))
                throw std::runtime_error("commit refused");
        });
        const auto failed = logic.save(form);
        QVERIFY(!failed.ok());
        QCOMPARE(failed.message, QString("操作失败!"));
        QCOMPARE(f.count("SELECT COUNT(*) FROM CW_BookOfAccount"), 0);
        if (reversalFails) {
            QCOMPARE(failed.status, PostingStatus::ReversalPending);
            QCOMPARE(PendingCardPostings(f.db(), "DESK1"), 1);
            // 500 + 1360 = 1860: the head office half stands while the branch has no book row.
            // This gap is what the pending entry records.
            QCOMPARE(f.cardBalance("M001"), Money::fromInt(1860)); // booked, not yet given back
            // The result is the number of entries still open, here 0. The call takes the two
            // databases and not the logic object, so the hook that still throws does not get in
            // its way.
            QCOMPARE(CompletePendingCardPostings(f.db(), f.ho(), "DESK1"), 0);
        }
        // From here on the three rows have to look alike: nothing pending, the old balance, and no
        // disagreement, however far the posting had got.
        QCOMPARE(PendingCardPostings(f.db(), "DESK1"), 0);
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(500));
        QCOMPARE(f.disagreement("M001", "IdCard"), QString());

        // The operator presses PgDn again: booked once.
        logic.posting().setStageHook({});
        // The same form with the same bill number is saved again. The failed attempt must not
        // block it, and its reversed credit must not count: 1860 and not 500 or 3220.
        const auto retried = logic.save(form);
        QVERIFY2(retried.ok(), qPrintable(retried.message));
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(1860));
        QCOMPARE(f.accountBalance("IdCard"), Money::fromInt(1200));
        QCOMPARE(f.disagreement("M001", "IdCard"), QString());
        // A save whose answer was lost and is sent again books nothing more.
        QVERIFY(logic.save(form).ok());
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(1860));
        QCOMPARE(f.count("SELECT COUNT(*) FROM CW_BookOfAccount"), 1);
    }

    // A top-up whose branch commit and first give-back both failed is given back at the
    // next start: the give-back row books on the top-up's day, shift, kind and rate, so
    // the shift's takings net to nothing (it booked on no shift and as cash before).
    void givenBackAtStartOnTheTopUpsShift_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("received");
        QTest::newRow("cash") << "XianJin"
                              << "1200";
        QTest::newRow("foreign currency") << "MeiYuan"
                                          << "100";
    }
    void givenBackAtStartOnTheTopUpsShift()
    {
        QFETCH(QString, kind);
        QFETCH(QString, received);
        TopUpLogic logic = opened();
        QVERIFY(logic.checkCard("M001").found);
        memberdesk::TopUpForm form = f.form("M001", received, "");
        form.checkTypeId = kind;
        form.creditText = logic.credit(Money::fromString(received), kind).toString(2);
        form.cksn = logic.cksn();
        // The fixture's form books on 早班. With another shift here, a give-back row that fell back
        // to a default would be noticed.
        form.shiftName = "中班";
        logic.posting().setStageHook([](CardPosting::Stage s) {
            if (s == CardPosting::Stage::BranchCommit || s == CardPosting::Stage::ReversalCommit)
                throw std::runtime_error("commit refused");
        });
        // Both the branch commit and the reversal are refused, so the credit is on the card and an
        // entry waits. The next line does what the desk does at its start.
        QCOMPARE(logic.save(form).status, PostingStatus::ReversalPending);
        QCOMPARE(CompletePendingCardPostings(f.db(), f.ho(), "DESK1"), 0);
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(500));
        const QString rows = "FROM HY_CardValueOpLog WHERE CardOpLsh IN (:k, :r)";
        // The give-back row uses the top-up's key with an R added, so the pair can be found
        // without reading the pending entry.
        const Params keys{{"k", logic.cardOpLsh()}, {"r", logic.cardOpLsh() + "R"}};
        // One distinct combination over both rows means that day, shift, kind and rate agree. A
        // combination with a NULL in it would not be counted at all, so the next query also reads
        // the give-back row by itself.
        QCOMPARE(f.ho().scalar("SELECT COUNT(DISTINCT CheckoutDate || '|' || BanCiName || '|' || "
                               "CheckTypeID || '|' || CAST(ToRmbRate AS VARCHAR(20))) " + rows,
                               keys)
                     .toInt(),
                 1);
        QCOMPARE(f.ho().scalar("SELECT BanCiName || ' ' || CheckTypeID FROM HY_CardValueOpLog "
                               "WHERE CardOpLsh = :r",
                               keys)
                     .toString(),
                 QString("中班 " + kind));
        // What the handover takes in for the shift: each row's received part, in yuan.
        QCOMPARE(Money::fromVariant(f.ho().scalar(
                     "SELECT SUM(CardValue - ZsCardValue) " + rows, keys)),
                 Money());
    }

    // A commit that went through but whose answer was lost is read back, not given back:
    // the top-up stands, booked once on both databases.
    void lostCommitAnswers_data()
    {
        QTest::addColumn<int>("lost");
        // These stages come after the commit, unlike those of the test for refused commits: the
        // data is stored, and only the answer to the caller is lost.
        QTest::newRow("head office") << int(CardPosting::Stage::HeadOfficeCommitted);
        QTest::newRow("branch") << int(CardPosting::Stage::BranchCommitted);
    }
    void lostCommitAnswers()
    {
        QFETCH(int, lost);
        TopUpLogic logic = opened();
        QVERIFY(logic.checkCard("M001").found);
        memberdesk::TopUpForm form = f.form("M001", "1200", "1360");
        form.cksn = logic.cksn();
        logic.posting().setStageHook([&](CardPosting::Stage s) {
            if (int(s) == lost)
                throw std::runtime_error("connection lost after the commit");
        });
        const auto saved = logic.save(form);
        // The exception must not turn into a failure. Giving the top-up back would take away a
        // booked credit, and reporting an error would invite the operator to book it again.
        QVERIFY2(saved.ok(), qPrintable(saved.message));
        // The record has to be complete even when the answer was lost, since the voucher is
        // printed from it: 500 before, 500 + 1360 = 1860 after.
        QCOMPARE(saved.record.oldValue, Money::fromInt(500));
        QCOMPARE(saved.record.nowValue, Money::fromInt(1860));
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(1860));
        QCOMPARE(f.accountBalance("IdCard"), Money::fromInt(1200));
        QCOMPARE(f.count("SELECT COUNT(*) FROM CW_BookOfAccount"), 1);
        QCOMPARE(PendingCardPostings(f.db(), "DESK1"), 0);
        QCOMPARE(f.disagreement("M001", "IdCard"), QString());
    }

    // The checkout's card payment and the top-ups share the card rules: a payment at the
    // desk between the card check and the save is not lost.
    void paymentBetweenCheckAndSave()
    {
        TopUpLogic logic = opened();
        QVERIFY(logic.checkCard("M001").found);
        CardCharge c;
        c.paymentId = "PAY1";
        c.cardKind = "IdCard";
        c.cardCode = "M001";
        c.amount = Money::fromInt(200);
        c.hotelId = "H";
        c.at = f.ctx().clock().now();
        // The payment goes directly to the head office while logic still remembers 500, so the
        // card really holds 300 when the save starts.
        QCOMPARE(CardPayment::chargeCard(f.ho(), c), ChargeStatus::Charged);
        memberdesk::TopUpForm form = f.form("M001", "400", "400");
        form.cksn = logic.cksn();
        QVERIFY(logic.save(form).ok());
        // 500 - 200 + 400 = 700. A save that wrote the remembered balance plus the top-up would
        // leave 900 and swallow the payment.
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(700));
        QCOMPARE(f.disagreement("M001", "IdCard"), QString());
    }

    void transfer_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("part of the balance") << "M001" << "M002" << "300" << "";
        // The whole balance may leave the card, which ends at zero; the next row goes over by 0.01
        // and is refused.
        QTest::newRow("the whole balance") << "M001" << "M002" << "500" << "";
        QTest::newRow("one unit more") << "M001" << "M002" << "500.01" << "转帐金额不能大于原卡金额!";
        QTest::newRow("nothing") << "M001" << "M002" << "0" << "请输入转帐金额!";
        QTest::newRow("negative") << "M001" << "M002" << "-5" << "转帐金额须大于0!";
        QTest::newRow("to itself") << "M001" << "M001" << "100" << "不能转帐到同一张卡!";
        // For an unknown source the message has to say so. Comparing the amount first would report
        // it as larger than a balance that does not exist.
        QTest::newRow("unknown source before its balance") << "X9" << "M002" << "100" << "转帐原卡不存在或停用!";
    }
    void transfer()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        memberdesk::TransferLogic logic(f.ctx());
        logic.open();
        // A transfer draws two bill numbers, one for each ledger row. The form carries the
        // source's; the target's row takes the other one from the logic object.
        QVERIFY(logic.sourceCksn() != logic.targetCksn());
        logic.checkSource(from);
        logic.checkTarget(to);
        // TransferForm is filled by position, so the order of these values matters. The business
        // day and the shift come last and must not be empty.
        memberdesk::TransferForm form{from,         to,    amount, "XianJin",    "00010008",
                                      "充值卡充值", "",    "",     "2024-03-10", logic.sourceCksn(),
                                      "2024-03-10", "早班"};
        QCOMPARE(logic.saveProblem(form).message, message);
        // A row that expects a refusal ends here; the rows without a message go on to the booking.
        if (!message.isEmpty())
            return;
        const auto saved = logic.save(form);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        const Money x = Money::fromString(amount);
        // What leaves one card arrives on the other. With 300, M001 goes from 500 to 200 and M002
        // from 100 to 400, and their total stays 600.
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(500) - x);
        QCOMPARE(f.cardBalance("M002"), Money::fromInt(100) + x);
        QCOMPARE(f.hoMoney("SELECT QtdXfMoney FROM HY_Member WHERE MemberID = 'M002'"), Money::fromInt(100) + x);
        QVERIFY(saved.from.cardOpLsh != saved.to.cardOpLsh);
        QCOMPARE(saved.from.oldValue, Money::fromInt(500));
        QCOMPARE(saved.to.nowValue, Money::fromInt(100) + x);
        QCOMPARE(f.ho().scalar("SELECT Memo FROM HY_CardValueOpLog WHERE CardOpLsh = :k", {{"k", saved.to.cardOpLsh}}).toString(),
                 QString("转卡<-F001"));
        QCOMPARE(f.ho().scalar("SELECT CKSN FROM HY_CardValueOpLog WHERE CardOpLsh = :k", {{"k", saved.to.cardOpLsh}}).toString(),
                 logic.targetCksn());
        QCOMPARE(f.disagreement("M001", "IdCard"), QString());
        QCOMPARE(f.disagreement("M002", "IdCard"), QString());
    }

    void transferPassword()
    {
        memberdesk::TransferLogic logic(f.ctx());
        logic.open();
        logic.checkSource("M001");
        QVERIFY(logic.sourceNeedsPassword());
        // The refused attempt comes first, so the next line also shows that one wrong password
        // does not lock out the right one.
        QVERIFY(!logic.verifySourcePassword("000000"));
        QVERIFY(logic.verifySourcePassword("123456"));
    }

    void vouchers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("zs");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("lines");
        // The amount received is not stored in the record and has to be derived: 1360 - 160 =
        // 1200.
        QTest::newRow("top-up") << "IdCard" << "500" << "1360" << "160" << "1860"
                                << QStringList{"充前余额:500.00", "收到金额:1200.00", "优惠金额:160.00", "充后金额:1860.00"};
        // For a count card the received line shows zs itself, 100. Subtracting as for stored value
        // would print 10 - 100 = -90.
        QTest::newRow("count top-up") << "JiCiCard" << "3" << "10" << "100" << "13"
                                      << QStringList{"充前次数:3.00", "收到金额:100.00", "充值次数:10.00", "充后次数:13.00"};
        // A transfer row prints through the same slip: -300 - 0 = -300 appears as the amount
        // received, with the sign kept.
        QTest::newRow("transfer source row") << "IdCard" << "500" << "-300" << "0" << "200"
                                             << QStringList{"充前余额:500.00", "收到金额:-300.00", "优惠金额:0.00", "充后金额:200.00"};
    }
    void vouchers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, old);
        QFETCH(QString, value);
        QFETCH(QString, zs);
        QFETCH(QString, now);
        QFETCH(QStringList, lines);
        memberdesk::TopUpRecord r;
        r.cardTypeId = kind;
        r.createDate = "2024-03-10";
        r.cardFaceId = "F001";
        r.clientName = "林雅婷";
        r.oldValue = Money::fromString(old);
        r.cardValue = Money::fromString(value);
        r.zsValue = Money::fromString(zs);
        r.nowValue = Money::fromString(now);
        r.checkTypeName = "现金";
        r.operatorName = "王前台";
        const TicketJob job = memberdesk::ReprintSlip("云泉会所", r);
        const QStringList expected = QStringList{"  云泉会所", "  充值交易凭证", QString(52, '-'),
                                                 "充值日期:2024-03-10", "卡面编号:F001", "持卡姓名:林雅婷"}
                                     + lines + QStringList{"结算方式:现金", "操 作 员:王前台", "客人签名:"};
        QCOMPARE(job.texts(), expected);
        // The last of thirteen texts stands on row 24, so a row number is a position on the paper
        // and not an index into the list.
        QCOMPARE(job.lines.last().row, 24);
        QCOMPARE(job.lines.first().pointSize, 13);
    }

    // Only the card's latest row may rewrite the card: an older one would print a balance
    // the card no longer holds.
    void reprintRewritesOnlyFromTheLatestRow()
    {
        TopUpLogic logic = opened();
        QVERIFY(logic.checkCard("M001").found);
        memberdesk::TopUpForm form = f.form("M001", "400", "400");
        form.cksn = logic.cksn();
        const auto saved = logic.save(form);
        QVERIFY(saved.ok());
        const QString text = memberdesk::ReprintCardText(f.ho(), f.db(), saved.record);
        // The balance is 500 + 400 = 900, and the line ends with a line feed before the carriage
        // return. The expected text includes that order, so swapping the two fails here.
        QVERIFY(text.contains(QString("充后金额:900\n\r")));
        memberdesk::TopUpRecord older = saved.record;
        // The copy keeps the amounts of the new row and changes just the key and the date. The
        // refusal therefore has to come from comparing the row with the card's latest one.
        older.cardOpLsh = "OPEN1";
        older.createDate = "2024-01-05";
        QCOMPARE(memberdesk::ReprintCardText(f.ho(), f.db(), older), QString());
    }

    void monthList()
    {
        // A and B lie one minute apart on the two sides of the month's start, with the leap day
        // before it, and E is the first minute after its end. C falls inside the month but is of
        // type XF, so it must not be listed.
        f.ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, CardCode, CreateDate, CreateTime) VALUES "
                    "('A', 'IdCard', 'CZ', 'M001', '2024-02-29', '23:59'), ('B', 'IdCard', 'CZ', 'M001', '2024-03-01', '00:00'),"
                    "('C', 'IdCard', 'XF', 'M001', '2024-03-05', '10:00'), ('D', 'JiCiCard', 'CZ', 'C001', '2024-03-31', '23:00'),"
                    "('E', 'IdCard', 'CZ', 'M001', '2024-04-01', '00:00')");
        QStringList keys;
        // The last day of March is passed in, and B on the first is still found: the date names a
        // month, not the end of a period counted back from it.
        QSqlQuery q = f.ho().query(memberdesk::MonthListSql(), memberdesk::MonthListParams(QDate(2024, 3, 31)));
        while (q.next())
            keys << q.value(0).toString();
        // D is a count card, so the list covers both kinds. The inner parentheses are needed
        // because the preprocessor would otherwise split the macro's arguments at the comma
        // between the braces.
        QCOMPARE(keys, (QStringList{"B", "D"}));
    }

    // Two desks top up one card at once, each with its own pair of connections: every
    // top-up lands on the card and on the account, and the book's balances follow.
    void twoDesksTopUpOneCard()
    {
        const int rounds = 15;
        const ConnectionSettings branchSettings = f.db().settings();
        const QList<QStringList> results = test::Race(f.ho().settings(), 2).run(
            rounds, [&](Db& ho, int station, int round) {
                // A Qt database connection belongs to the thread that opened it, so each thread
                // opens its own branch connection at first use and keeps it for its later rounds.
                // Using the fixture's connection here would cross threads.
                thread_local std::unique_ptr<Db> branch;
                if (!branch) {
                    branch = std::make_unique<Db>();
                    branch->open(branchSettings);
                }
                // Station and round together make the key unique. Two equal keys would look like
                // one top-up sent twice, and the totals below would fall short.
                const QString key = QString("K%1-%2").arg(station).arg(round);
                CardPostingRequest rq;
                rq.card.kind = "IdCard";
                rq.card.cardCode = "M001";
                rq.card.opType = "CZ";
                rq.card.value = Money::fromInt(10);
                rq.card.key = key;
                rq.card.hotelId = "H";
                rq.station = QString("DESK%1").arg(station);
                // Lets the posting ask whether the branch half of this key is already booked,
                // which it needs to tell a lost answer from a failed commit.
                rq.branchDone = [&](Db& b) { return JournalLineExists(b, key); };
                rq.branch = [&](Db& b, const MoveResult&) {
                    // The account must exist before a movement can be posted to it. Both desks
                    // call this in every round, so it has to be harmless when the account is
                    // already there, also when the two arrive together.
                    EnsureSystemAccount(b, {"IdCard", "充值卡", "充值卡充值消费", "H", "op", QDate(2024, 3, 10)});
                    AccountMovement a;
                    a.accountId = "IdCard";
                    a.amount = Money::fromInt(10);
                    a.journalId = key;
                    a.when = QDateTime(QDate(2024, 3, 10), QTime(12, 0));
                    PostAccountMovement(b, a);
                };
                CardPosting posting;
                return posting.post(*branch, ho, rq).ok() ? QString("posted") : QString("failed");
            });
        // Both desks have to succeed in each round: 2 * 15 = 30 postings of 10. The card ends at
        // 500 + 300 = 800 and the account at 300.
        QCOMPARE(test::Race::count(results, "posted"), 2 * rounds);
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(500 + 20 * rounds));
        QCOMPARE(f.accountBalance("IdCard"), Money::fromInt(20 * rounds));
        QCOMPARE(f.disagreement("M001", "IdCard"), QString());
        QCOMPARE(Money::fromVariant(f.db().scalar("SELECT MAX(Balance) FROM CW_BookOfAccount")),
                 Money::fromInt(20 * rounds));
        // Thirty rows with thirty different balances mean that each movement started from the one
        // before, 10, 20 and so on to 300. Two desks reading the same old balance would write the
        // same new one twice.
        QCOMPARE(f.count("SELECT COUNT(DISTINCT Balance) FROM CW_BookOfAccount"), 2 * rounds);
    }

    // Two stations drew one key and one document number in the same millisecond; the first
    // booked its card under them. The second's posting finds a booked key and a branch half of
    // that number: it is not an earlier attempt of its own, so it is not reported as posted.
    void keyBookedForAnotherCardIsNotOurs()
    {
        // Builds two requests that differ in the card and the station but share key and journal
        // number. The inner lambdas capture nothing, so the request can safely outlive this call.
        auto request = [&](const QString& card) {
            CardPostingRequest rq;
            rq.card.kind = "IdCard";
            rq.card.cardCode = card;
            rq.card.opType = "CZ";
            rq.card.value = Money::fromInt(10);
            rq.card.key = "K-SAME";
            rq.card.hotelId = "H";
            rq.station = QString("DESK-%1").arg(card);
            rq.branchDone = [](Db& b) { return JournalLineExists(b, "K-SAME"); };
            rq.branch = [](Db& b, const MoveResult&) {
                EnsureSystemAccount(b, {"IdCard", "充值卡", "充值卡充值消费", "H", "op", QDate(2024, 3, 10)});
                AccountMovement a;
                a.accountId = "IdCard";
                a.amount = Money::fromInt(10);
                a.journalId = "K-SAME";
                a.when = QDateTime(QDate(2024, 3, 10), QTime(12, 0));
                PostAccountMovement(b, a);
            };
            return rq;
        };
        CardPosting posting;
        QVERIFY(posting.post(f.db(), f.ho(), request("M001")).ok());
        // For M002 the branch already has a book row under K-SAME, so branchDone answers true.
        // Taken alone that would look like a finished posting; the card behind the booked key has
        // to be compared as well.
        const PostingOutcome second = posting.post(f.db(), f.ho(), request("M002"));
        QVERIFY(!second.ok());
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(510));
        // M002 keeps its 100. Reporting success here would tell the customer of a top-up that
        // never reached the card.
        QCOMPARE(f.cardBalance("M002"), Money::fromInt(100));
        QCOMPARE(f.count("SELECT COUNT(*) FROM HY_CardPostingPending"), 0);
    }

    // A transfer from A to B while B pays at the checkout, and two transfers out of one
    // card: nothing is lost and A never goes below nothing.
    void transfersRaceWithPayments()
    {
        const int rounds = 12;
        // Balances and ledger are both cleared and then rebuilt together, so that the sums at the
        // end can be compared with the cards. M002 gets 1000, more than the 12 * 30 = 360 it will
        // pay.
        f.ho().exec("UPDATE HY_Member SET SumMoney = 0, QtdXfMoney = 0");
        f.ho().exec("DELETE FROM HY_CardValueOpLog");
        f.ho().exec("UPDATE HY_Member SET SumMoney = 1000 WHERE MemberID = 'M002'");
        f.ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, CardCode, CardValue, JiFenValue) "
                    "VALUES ('OPENB', 'IdCard', 'CZ', 'M002', 1000, 0)");
        // Runs ahead of a round and adds 100 to M001 along with a matching ledger row. The key
        // uses the current row count, which grows with each insert as nothing is deleted during
        // the race, so it does not repeat.
        auto before = [&](int) {
            f.ho().exec("UPDATE HY_Member SET SumMoney = SumMoney + 100 WHERE MemberID = 'M001'");
            f.ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, CardCode, CardValue, JiFenValue) "
                        "VALUES (:k, 'IdCard', 'CZ', 'M001', 100, 0)", {{"k", QString("IN%1").arg(f.hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog"))}});
        };
        const QList<QStringList> results = test::Race(f.ho().settings(), 3).run(
            rounds,
            [&](Db& ho, int station, int round) {
                // Station 2 pays with the target card, while stations 0 and 1 both transfer out of
                // M001. The round's results are kept in station order, which is why the check
                // below looks at position 2.
                if (station == 2) {
                    CardCharge c;
                    c.paymentId = QString("PAY%1").arg(round);
                    c.cardKind = "IdCard";
                    c.cardCode = "M002";
                    c.amount = Money::fromInt(30);
                    c.hotelId = "H";
                    c.at = QDateTime::currentDateTime();
                    return CardPayment::chargeCard(ho, c) == ChargeStatus::Charged ? QString("paid") : QString("unpaid");
                }
                CardMovement m;
                m.kind = "IdCard";
                m.cardCode = "M001";
                m.opType = "CZ";
                m.value = Money::fromInt(70); // two of them never fit into the 100 added
                m.hotelId = "H";
                m.at = QDateTime::currentDateTime();
                // Being refused is a normal outcome here, when the other transfer got there first;
                // the checks below decide how many refusals are allowed.
                return TransferCardValue(ho, m, "M002").ok() ? QString("moved") : QString("refused");
            },
            before);
        // Each round adds 100 to A, so whatever the order one of its two transfers fits; the
        // second fits too once enough is left over from earlier rounds.
        for (const QStringList& round : results) {
            QCOMPARE(round.value(2), QString("paid"));
            // Worked through: round one turns 100 into 30, round two 130 into 60, and in round
            // three 160 covers both transfers and leaves 20. The second condition makes sure that
            // neither transfer ended in any other way.
            QVERIFY2(round.count("moved") >= 1 && round.count("moved") + round.count("refused") == 2,
                     qPrintable(round.join(", ")));
        }
        const int moved = test::Race::count(results, "moved");
        const Money a = f.cardBalance("M001");
        QVERIFY2(a >= Money(), qPrintable(a.toString(2)));
        // The balance follows from the transfers that reported success: 1200 put in, less 70 for
        // each. A transfer that moved money but reported a refusal, or the reverse, shows up here.
        QCOMPARE(a, Money::fromInt(100 * rounds - 70 * moved));
        QCOMPARE(f.disagreement("M001", "IdCard"), QString());
        // The target card met transfers in and payments out at the same time, so its ledger has to
        // add up to its balance as well.
        QCOMPARE(f.ledgerSum("M002"), f.cardBalance("M002"));
    }
};

KORVANE_TEST_CLASS(TstTopUp)
#include "tst_topup.moc"
