/*
 * Tests the step of checkout that identifies a customer's card, from the lookup rules through the
 * dialog to the simulated card and fingerprint devices. The first two classes share a pattern: the
 * fixture is set up around each test, the test seeds tables, INI keys or a pending approval, and
 * only then builds the logic object or opens the dialog. Dialog tests type a number, move the test
 * clock and press Enter, then confirm and compare the result, the prompts shown and the number of
 * approvals asked for. One group goes further and pays a bill with whatever card the dialog handed
 * over. The device tests need no card fixture and build their own application objects.
 */
#include "CardTestFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "app/IniFile.h"
#include "devices/Devices.h"
#include "devices/Fingerprint.h"
#include "devices/SimulatedDevices.h"
#include "devices/VisualCard.h"
#include "frontdesk/checkout/CheckByCard.h"
#include "frontdesk/checkout/CheckDetail.h"
#include "tools/korvane-db/VenueInit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace korvane;

// Card lookups on the head office, with what a reader or a hostile keyboard may hand in.
class TstCheckByCardLogic : public QObject {
    Q_OBJECT
    test::CardTestFixture f;

private Q_SLOTS:
    // Qt Test runs init and cleanup around each data row as well as each plain test, so a row may
    // change cards, limits or INI keys without putting them back.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void lookups_data()
    {
        // The kind selects which sort of card is searched, the number is what was entered, and the
        // card is the number the lookup must settle on. Chip number, face number and phone all
        // have to end at the same M001, because later steps work with the card number and not with
        // the text that was typed.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("card"); // empty: not found
        QTest::newRow("chip number") << "IdCard"
                                     << "M001"
                                     << "M001";
        QTest::newRow("face number") << "IdCard"
                                     << "F001"
                                     << "M001";
        QTest::newRow("phone") << "IdCard"
                               << "13800000001"
                               << "M001";
        // Blanks around the number must be dropped before the comparison, so "  M002 " finds M002.
        // The row of blanks below then becomes an empty number and must find nothing.
        QTest::newRow("surrounding blanks") << "IdCard"
                                            << "  M002 "
                                            << "M002";
        // An attached card is looked up under its own number but answers with the main card, so
        // A001 gives M001.
        QTest::newRow("attached card gives its main card") << "IdCard"
                                                           << "A001"
                                                           << "M001";
        // If an empty entry were compared with the phone column, it would match a card that has no
        // phone recorded. The lookup has to refuse it before any such comparison counts.
        QTest::newRow("empty never meets an empty phone") << "IdCard"
                                                          << ""
                                                          << "";
        QTest::newRow("blanks only") << "IdCard"
                                     << "   "
                                     << "";
        // Pasted into the statement as text, this would close the quoted value and make the
        // condition true for every card. It must be compared as an ordinary number that no card
        // has.
        QTest::newRow("quote injection") << "IdCard"
                                         << "' OR '1'='1"
                                         << "";
        // Under a LIKE comparison a single "%" would match every card, so this row holds the
        // lookup to exact matches.
        QTest::newRow("wildcard") << "IdCard"
                                  << "%"
                                  << "";
        QTest::newRow("points card by phone") << "JiFenCard"
                                              << "13900000009"
                                              << "J001";
        QTest::newRow("points card face") << "JiFenCard"
                                          << "JF01"
                                          << "J001";
        QTest::newRow("points card, empty") << "JiFenCard"
                                            << ""
                                            << "";
        QTest::newRow("count card") << "JiCiCard"
                                    << "JC01"
                                    << "C001";
        // M001 exists as a stored-value card. Looking it up as a count card must still fail, which
        // keeps the kinds apart even when the number is real.
        QTest::newRow("stored-value number is no count card") << "JiCiCard"
                                                              << "M001"
                                                              << "";
    }
    void lookups()
    {
        QFETCH(QString, kind);
        QFETCH(QString, number);
        QFETCH(QString, card);
        const CardLookup found = CheckByCardLogic(f.ctx()).lookUp(kind, number);
        // An empty expected card stands for a miss. The next comparison then also checks that a
        // miss leaves the card number empty, so a caller that forgets to test the found flag has
        // no number to work with.
        QCOMPARE(found.found, !card.isEmpty());
        QCOMPARE(found.choice.cardNo, card);
        // A miss must carry a message containing "无此卡" (no such card), and a hit must report the
        // kind that was asked for.
        if (card.isEmpty())
            QVERIFY(found.message.contains(QStringLiteral("无此卡")));
        else
            QCOMPARE(found.choice.cardKind, kind);
    }

    void attachedCardTakesMainFiguresAndItsOwnCredentials()
    {
        // Two authorisations are booked on the main card, but only the one flagged 'y' may count.
        // The expected sum is therefore 120 and not 120 + 999 = 1119. They are booked under M001,
        // so the lookup through A001 has to search by the main card's number.
        f.db().exec("INSERT INTO KF_OpenAccredit (AccreditID, YuShouQuan, CheckModeID, "
                    "BankCardCode, Amount) VALUES ('P1', 'y', 'HY', 'M001', 120)");
        f.db().exec("INSERT INTO KF_OpenAccredit (AccreditID, YuShouQuan, CheckModeID, "
                    "BankCardCode, Amount) VALUES ('P2', 'n', 'HY', 'M001', 999)");
        CheckByCardLogic logic(f.ctx());
        const CardLookup card = logic.lookUpIdCard("A001");
        QCOMPARE(card.choice.cardNo, QString("M001"));
        // Balance, discount rate and card type come from the main card, while the end date and the
        // password belong to the attached one. The attached number is kept beside the main number,
        // so both remain known after the lookup.
        QCOMPARE(card.choice.balance, Money::fromInt(500));
        QCOMPARE(card.choice.agioRate, Money::fromString("0.8"));
        QCOMPARE(card.choice.cardTypeId, QString("VIP"));
        QCOMPARE(card.choice.attachedCard, QString("A001"));
        QCOMPARE(card.endDate, QString("2029-06-30"));
        QCOMPARE(card.faceName, QString("正:F001  副:F001-1"));
        QCOMPARE(card.clientName, QString("正:林雅婷  副:林小雅"));
        QCOMPARE(card.choice.preAuthorised, Money::fromInt(120));
        // The first password is the attached card's own. The second is the one that opens M001 in
        // the dialog tests, and it must not work for someone holding A001.
        QVERIFY(logic.verifyPassword(card, "654321"));
        QVERIFY(!logic.verifyPassword(card, "123456"));
        // A lost main card is not reachable through its attached card.
        f.ho().exec("UPDATE HY_Member SET isBlankOut = 'g' WHERE MemberID = 'M001'");
        QVERIFY(!logic.lookUpIdCard("A001").found);
    }

    // Covers a card whose password is still stored as plain text. A wrong entry is refused; the
    // right one, even with blanks around it, is accepted and replaces the stored text with a hash.
    void plainPasswordIsAcceptedOnceAndHashed()
    {
        f.ho().exec("UPDATE HY_Member SET MemberPassword = '8888' WHERE MemberID = 'M002'");
        CheckByCardLogic logic(f.ctx());
        CardLookup card = logic.lookUpIdCard("M002");
        QVERIFY(!logic.verifyPassword(card, "7777"));
        QVERIFY(logic.verifyPassword(card, " 8888 "));
        const QString stored =
            f.ho()
                .scalar("SELECT MemberPassword FROM HY_Member WHERE MemberID = 'M002'")
                .toString();
        QVERIFY(passwords::isHashed(stored));
        // The card is looked up again because the first lookup was made before the stored password
        // changed. This call therefore checks the entry against the hash and not against the old
        // plain text.
        QVERIFY(logic.verifyPassword(logic.lookUpIdCard("M002"), "8888"));
    }

    // With the limit on, a card is over once its uses reach the allowed times, but not before it
    // has been used at all. Two uses of two are over and one of two is not; zero of zero is not
    // over, although a bare "uses >= times" would say so, and one of zero is.
    void dailyLimit_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("usesToday");
        QTest::addColumn<bool>("over");
        QTest::newRow("limit off") << "n" << 1 << 5 << false;
        QTest::newRow("zero times, no use yet") << "y" << 0 << 0 << false;
        QTest::newRow("zero times, one use") << "y" << 0 << 1 << true;
        QTest::newRow("below the limit") << "y" << 2 << 1 << false;
        QTest::newRow("at the limit") << "y" << 2 << 2 << true;
    }
    void dailyLimit()
    {
        QFETCH(QString, limit);
        QFETCH(int, times);
        QFETCH(int, usesToday);
        QFETCH(bool, over);
        f.setConfig(QStringLiteral("isCardUseLimit = '%1', isCardUseLimitTimes = %2")
                        .arg(limit)
                        .arg(times));
        // Writes one log entry for card M001. The key, the kind of operation and the date are the
        // only things that differ between entries, so the count below can depend on nothing else.
        const auto use = [this](const QString& key, const char* op, const char* date) {
            f.ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, CardCode, "
                        "OpTypeFlag, CheckoutDate) VALUES (:k, 'IdCard', 'M001', :o, :d)",
                        {{"k", key}, {"o", op}, {"d", date}});
        };
        // Only these entries may be counted. With usesToday at 2 the log gets U0 and U1, then the
        // four entries below, and usesOn must still return 2.
        for (int i = 0; i < usesToday; ++i)
            use(QStringLiteral("U%1").arg(i), "XF", "2024-03-10");
        // Another day's use, a top-up and a payment taken back are no uses of today.
        use("Y1", "XF", "2024-03-09");
        use("C1", "CZ", "2024-03-10");
        use("R1", "XF", "2024-03-10");
        // R1 and R1R agree in operation, card and date, so only their keys show that the second
        // takes back the first. Neither of the pair may be counted.
        use("R1R", "XF", "2024-03-10");
        CheckByCardLogic logic(f.ctx());
        QCOMPARE(logic.usesOn("IdCard", "M001", "2024-03-10"), usesToday);
        QCOMPARE(logic.overDailyLimit("IdCard", "M001", "2024-03-10"), over);
        // The entries were written for kind IdCard. The same number under another kind must not
        // inherit them, so the count is kept per kind and number together.
        QVERIFY(!logic.overDailyLimit("GuaZhang", "M001", "2024-03-10"));
    }

    void expiryAndSettings()
    {
        // The end date is the last valid day: a card ending on the business date still passes and
        // one ending the day before does not. A card with no end date counts as expired, not as
        // unlimited.
        QVERIFY(!CheckByCardLogic::expired("2024-03-10", "2024-03-10"));
        QVERIFY(CheckByCardLogic::expired("2024-03-09", "2024-03-10"));
        QVERIFY(CheckByCardLogic::expired("", "2024-03-10"));
        CheckByCardLogic logic(f.ctx());
        // Without the key the limit is 300. A value with blanks around it is still read as 500,
        // but "5s" is not a number and falls back to 300; reading it as 5 would reject almost
        // every swipe.
        QCOMPARE(logic.swipeLimitMs(), 300);
        f.ctx().ini().writeString("Member", "CardOpMaxMilliSeconds", " 500 ");
        QCOMPARE(logic.swipeLimitMs(), 500);
        f.ctx().ini().writeString("Member", "CardOpMaxMilliSeconds", "5s");
        QCOMPARE(logic.swipeLimitMs(), 300);
        QCOMPARE(logic.moduleRateColumn(), QString("SNRate"));
    }

    // [Member] isNotAgioAtCheck against the card's kind and balance: the value cards (stored
    // value, count) are held to "e" and "b", the others never.
    void billRate_data()
    {
        // The last column tells whether the card still gets the bill rate. Under "e" a value card
        // gets it only when nothing is left on it: 3 gives false, 0 and -20 give true. Under "b"
        // it is the other way round: 3 gives true and 0 gives false. Under both rules, the rows
        // for credit customers and points cards get it whatever the balance.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("balance");
        QTest::addColumn<bool>("given");
        QTest::newRow("missing key gives") << "n" << "JiCiCard" << 5 << true;
        QTest::newRow("y never") << "y" << "GuaZhang" << 0 << false;
        QTest::newRow("e: count card with uses left") << "e" << "JiCiCard" << 3 << false;
        QTest::newRow("e: count card used up") << "e" << "JiCiCard" << 0 << true;
        QTest::newRow("e: stored value in debt") << "e" << "IdCard" << -20 << true;
        QTest::newRow("e: credit customer owing") << "e" << "GuaZhang" << 500 << true;
        QTest::newRow("b: count card with uses left") << "b" << "JiCiCard" << 3 << true;
        QTest::newRow("b: count card used up") << "b" << "JiCiCard" << 0 << false;
        QTest::newRow("b: points card") << "b" << "JiFenCard" << 0 << true;
    }
    void billRate()
    {
        QFETCH(QString, rule);
        QFETCH(QString, kind);
        QFETCH(int, balance);
        QFETCH(bool, given);
        CardChoice card;
        card.cardKind = kind;
        card.balance = Money::fromInt(balance);
        // This call is given the rule directly. The one at the end of the test reads it from the
        // INI file and must agree.
        QCOMPARE(CheckByCardLogic::billRateGiven(rule, card), given);
        // The desk reads the rule from its own INI file.
        if (rule != u"n")
            f.ctx().ini().writeString("Member", "isNotAgioAtCheck", rule);
        // For "n" the key was not written, so that row also proves that a missing key behaves like
        // "n".
        QCOMPARE(CheckByCardLogic(f.ctx()).billRateGiven(card), given);
    }

    // Three customers are added to the one the fixture already holds. The disabled one and the one
    // booked under module KF must be left out, so the list has two entries: the fixture's own and
    // G002.
    void creditCustomersFilter()
    {
        f.ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, isBlankOut, MokuanID) VALUES "
                    "('G002', '东湖旅行社', 'n', 'Bam')");
        f.ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, isBlankOut, MokuanID) VALUES "
                    "('G003', '停用客户', 'y', 'Bam')");
        f.ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, isBlankOut, MokuanID) VALUES "
                    "('K001', '客房协议', 'n', 'KF')");
        const QList<CreditCustomer> all = CheckByCardLogic(f.ctx()).creditCustomers();
        QCOMPARE(all.size(), 2);
        QCOMPARE(CheckByCardLogic::filterCustomers(all, "旅行").size(), 1);
        // The search covers the customer number as well as the name and ignores case, so "g00"
        // finds both G001 and G002.
        QCOMPARE(CheckByCardLogic::filterCustomers(all, "g00").size(), 2);
        // A lone "[" is an incomplete pattern in a regular expression. It has to be searched for
        // as plain text, and no customer contains it; an empty search, by contrast, shows
        // everyone.
        QCOMPARE(CheckByCardLogic::filterCustomers(all, "[").size(), 0);
        QCOMPARE(CheckByCardLogic::filterCustomers(all, "").size(), 2);
    }
};

// The dialog: swipe timing, the checks of each kind in the order they run, devices.
class TstCheckByCardWindow : public QObject {
    Q_OBJECT
    test::CardTestFixture f;
    // The dialog is held by pointer so that cleanup can destroy it at a chosen moment, before the
    // fixture whose context it was given.
    std::unique_ptr<TFrmCY_CheckByCard> w;

    // Call this after seeding tables, INI keys and devices, so that the dialog meets them from the
    // start. Date and mode are set before it is shown. It uses show and not exec, so no nested
    // event loop blocks the test. The date is the one that seeded log entries use as today.
    void open(const QString& mode = QString())
    {
        w = std::make_unique<TFrmCY_CheckByCard>(f.ctx());
        w->BusinessDate = "2024-03-10";
        w->Mode = mode;
        w->show();
    }
    // Typed at swipe speed (or at the given pace) and Enter.
    void swipe(TFrmCY_CheckByCard::CardPage& page, const QString& number, int ms = 50)
    {
        page.EdtCardNo->setFocus();
        QTest::keyClicks(page.EdtCardNo, number);
        // Only the test clock moves between the last character and Enter. The dialog therefore
        // sees a delay of exactly ms, however fast or slow the machine runs the test.
        f.app->clock.set(f.app->clock.now().addMSecs(ms));
        QTest::keyClick(page.EdtCardNo, Qt::Key_Return);
    }
    void password(TFrmCY_CheckByCard::CardPage& page, const QString& text)
    {
        // The password is set in one go, without key events, and the handler of the OK button is
        // called directly. Only the card number is subject to swipe timing.
        page.EdtPassword->setText(text);
        w->BtnOkClick();
    }

private Q_SLOTS:
    void init() { f.setUp(); }
    void cleanup()
    {
        // The dialog works on the fixture's context, so it has to be destroyed before tearDown
        // takes that away.
        w.reset();
        f.tearDown();
    }

    // The limit is the default of 300 and includes its own value: 300 still counts as a swipe and
    // 301 as typing. A trusted operator is exempt, which the 5000 row shows.
    void swipeTiming_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("lookedUp");
        QTest::newRow("swiped") << 120 << false << true;
        QTest::newRow("the limit itself") << 300 << false << true;
        QTest::newRow("typed") << 301 << false << false;
        QTest::newRow("trusted operator types") << 5000 << true << true;
    }
    void swipeTiming()
    {
        QFETCH(int, ms);
        QFETCH(bool, trusted);
        QFETCH(bool, lookedUp);
        f.trustOperator(trusted);
        open();
        swipe(w->IdPage, "M001", ms);
        QCOMPARE(w->lookedUp().choice.cardNo, lookedUp ? QString("M001") : QString());
        // Finding a card is not choosing it. The result stays empty until the checks have run on
        // confirmation, and a number typed too slowly is wiped without opening any message box.
        QVERIFY(!w->Result.chosen());
        QCOMPARE(w->IdPage.EdtCardNo->text(), lookedUp ? QString("M001") : QString());
        QVERIFY(f.app->prompt.entries.isEmpty());
        // A wiped number is explained in the dialog, with the way to type one.
        QCOMPARE(w->LblCardHint->text().contains("F9 手工输卡审核"), !lookedUp);
        if (!lookedUp)
            QVERIFY(test::saveScreenshot(w.get(), "TFrmCY_CheckByCard_wiped"));
    }

    void manualEntryAfterApproval()
    {
        open();
        // The answer to the approval request must be in place before F9 is pressed, since the very
        // next line already expects the request to be settled.
        f.approve = true;
        QTest::keyClick(w.get(), Qt::Key_F9);
        QVERIFY(w->manualEntryApproved());
        QCOMPARE(w->LblCardHint->text(), QString("手工输卡已审核，输入卡号后回车。"));
        // At 9000 this entry is far over the swipe limit and would be wiped without the approval.
        // It is also a face number, so manual entry goes through the same lookup as a swipe.
        swipe(w->IdPage, "F001", 9000);
        QCOMPARE(w->lookedUp().choice.cardNo, QString("M001"));
    }

    void checks_data()
    {
        // Each row states which check stops the card, or that none does. Passwords are entered in
        // the order listed. Approvals counts the requests made, whether granted or refused, so a
        // refused row and a granted one both show 1. An empty message means that the last prompt
        // is not compared.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("setup");  // head-office statement
        QTest::addColumn<QString>("config"); // CY_Config assignment
        QTest::addColumn<QString>("zhuKa");  // [Member] isNeedZhuKaAudit
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("approvals");
        QTest::addColumn<QString>("message"); // last message shown
        const QStringList good{"123456"};
        const QString none;
        QTest::newRow("stored value, good password")
            << "IdCard" << none << none << "n" << false << good << true << 0 << none;
        QTest::newRow("stored value, expired")
            << "IdCard"
            << "UPDATE HY_Member SET EndDate = '2024-03-09'" << none << "n" << false << good
            << false << 0 << "当前日期大于卡的有效日期!";
        // A missing end date must stop the card with the same message as a date in the past.
        QTest::newRow("stored value, no end date")
            << "IdCard"
            << "UPDATE HY_Member SET EndDate = ''" << none << "n" << false << good << false << 0
            << "当前日期大于卡的有效日期!";
        QTest::newRow("stored value, wrong then right")
            << "IdCard" << none << none << "n" << false << QStringList{"1", "123456"} << true << 0
            << "密码不正确,请重输!";
        // The fourth password is the right one, but it must never be reached: the third mistake
        // empties the card number and ends the attempts.
        QTest::newRow("stored value, wrong three times")
            << "IdCard" << none << none << "n" << false << QStringList{"1", "2", "3", "123456"}
            << false << 0 << "请重新刷卡!";
        // One use is already logged for the business date and the limit is 1, so the next use
        // needs an approval. Refused, the card is rejected with the limit message; granted, as in
        // the next row, it goes through.
        QTest::newRow("daily limit, refused")
            << "IdCard"
            << "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, CardCode, "
               "OpTypeFlag, CheckoutDate) VALUES ('U1', 'IdCard', 'M001', 'XF', "
               "'2024-03-10')"
            << "isCardUseLimit = 'y', isCardUseLimitTimes = 1"
            << "n" << false << good << false << 1
            << "一个营业日内,该卡的凭卡打折次数超出了系统设置的次数限制!";
        QTest::newRow("daily limit, approved")
            << "IdCard"
            << "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, CardCode, "
               "OpTypeFlag, CheckoutDate) VALUES ('U1', 'IdCard', 'M001', 'XF', "
               "'2024-03-10')"
            << "isCardUseLimit = 'y', isCardUseLimitTimes = 1"
            << "n" << true << good << true << 1 << none;
        QTest::newRow("main-card approval refused")
            << "IdCard" << none << none << "y" << false << good << false << 1 << none;
        QTest::newRow("main-card approval given")
            << "IdCard" << none << none << "y" << true << good << true << 1 << none;
        // Approval is switched on and would be refused here, yet the card is accepted with no
        // request made. Points cards have to skip this check entirely.
        QTest::newRow("points card needs no main-card approval")
            << "JiFenCard" << none << none << "y" << false << good << true << 0 << none;
        QTest::newRow("points card, expired")
            << "JiFenCard"
            << "UPDATE HY_JFAgioCardDetail SET EndDate = '2024-01-01'" << none << "n" << false
            << good << false << 0 << "当前日期大于卡的有效日期!";
        QTest::newRow("points card, wrong three times")
            << "JiFenCard" << none << none << "n" << false << QStringList{"a", "b", "c"} << false
            << 0 << "请重新刷卡!";
        QTest::newRow("count card, main-card approval refused")
            << "JiCiCard" << none << none << "y" << false << good << false << 1 << none;
        // With zero allowed times a single logged use is already over. The entry is logged under
        // the kind and number of the count card, as the count is kept for each kind separately.
        QTest::newRow("count card, daily limit")
            << "JiCiCard"
            << "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, CardCode, "
               "OpTypeFlag, CheckoutDate) VALUES ('U1', 'JiCiCard', 'C001', 'XF', "
               "'2024-03-10')"
            << "isCardUseLimit = 'y', isCardUseLimitTimes = 0"
            << "n" << false << good << false << 1
            << "一个营业日内,该卡的凭卡打折次数超出了系统设置的次数限制!";
    }
    void checks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, setup);
        QFETCH(QString, config);
        QFETCH(QString, zhuKa);
        QFETCH(bool, approve);
        QFETCH(QStringList, passwords);
        QFETCH(bool, accepted);
        QFETCH(int, approvals);
        QFETCH(QString, message);
        // Everything a row changes is written before the dialog opens, so that it sees the same
        // state from the lookup through to the confirmation.
        if (!setup.isEmpty())
            f.ho().exec(setup);
        if (!config.isEmpty())
            f.setConfig(config);
        f.ctx().ini().writeString("Member", "isNeedZhuKaAudit", zhuKa);
        f.approve = approve;
        open(kind);
        // The mode decides which page the dialog opens on. The comparison below checks this before
        // typing, since keys sent to a hidden page would test nothing useful.
        TFrmCY_CheckByCard::CardPage& page = kind == "IdCard"      ? w->IdPage
                                             : kind == "JiFenCard" ? w->JfPage
                                                                   : w->JcPage;
        const QString number = kind == "IdCard" ? "M001" : kind == "JiFenCard" ? "J001" : "C001";
        QCOMPARE(w->PageControl->currentWidget(), page.page);
        swipe(page, number);
        for (const QString& p : passwords) {
            // An empty number means that the dialog has dropped the card. Confirming again would
            // bring up the request to swipe a card and replace the last prompt that the row wants
            // to compare.
            if (page.EdtCardNo->text().isEmpty())
                break;
            password(page, p);
        }
        QCOMPARE(w->result() == QDialog::Accepted, accepted);
        QCOMPARE(f.approvals, approvals);
        // The short text "请重新刷卡!" in the table stands for the full message about too many wrong
        // passwords, so it is exchanged before comparing.
        if (!message.isEmpty())
            QCOMPARE(f.app->prompt.last().isEmpty() ? QString() : f.app->prompt.last(),
                     message == "请重新刷卡!" ? QString("密码错误次数过多,请重新刷卡!") : message);
        if (accepted) {
            QCOMPARE(w->Result.cardKind, kind);
            QCOMPARE(w->Result.cardNo, number);
            QVERIFY(!w->Result.summary.isEmpty());
        }
    }

    // The lock belongs to the card and not to the number typed. M001 is locked by three mistakes,
    // and entering F001, the face number of the same card, must not bring fresh attempts.
    void lockedCardStaysLockedForTheDialog()
    {
        open("IdCard");
        swipe(w->IdPage, "M001");
        for (const char* p : {"1", "2", "3"})
            password(w->IdPage, p);
        QVERIFY(w->IdPage.EdtCardNo->text().isEmpty());
        // The prompts are cleared so that the message checked next can only come from the second
        // swipe.
        f.app->prompt.clear();
        swipe(w->IdPage, "F001");
        QCOMPARE(f.app->prompt.last(), QString("密码错误次数过多,请重新刷卡!"));
        QVERIFY(!w->Result.chosen());
    }

    // The card is found by phone, but the summary shows its face number. The balance of 500.00 is
    // shown in full with the 50.00 authorised beside it, not subtracted from it.
    void summaryAndResultOfAStoredValueCard()
    {
        f.db().exec("INSERT INTO KF_OpenAccredit (AccreditID, YuShouQuan, CheckModeID, "
                    "BankCardCode, Amount) VALUES ('P1', 'y', 'HY', 'M001', 50)");
        open();
        swipe(w->IdPage, "13800000001");
        password(w->IdPage, "123456");
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(w->Result.summary,
                 QString("充值卡->原余额:500.00 预授权:50.00 卡号:F001 客名:林雅婷"));
        QCOMPARE(w->Result.agioRate, Money::fromString("0.8"));
        QCOMPARE(w->Result.mayOwe, QString("否"));
    }

    // The ways out of the dialog, opened by the payment dialog as the cashier does: none
    // but a card that passed its checks reaches the payment, and none charges the card.
    void waysOutGiveNoCard_data()
    {
        // The actions column is a small script, split at blanks and run step by step inside the
        // dialog. The first row is the control: it alone completes the checks and must charge the
        // card, which proves that the script can do so and that the other rows fail for their own
        // reason.
        QTest::addColumn<QString>("mode");    // what the payment dialog asks for
        QTest::addColumn<QString>("setup");   // head office, before
        QTest::addColumn<QString>("zhuKa");   // [Member] isNeedZhuKaAudit
        QTest::addColumn<QString>("actions"); // swipe, pwd:<text>, ok, esc, close, clear, f5, no
        QTest::addColumn<bool>("charged");
        const QString none;
        QTest::newRow("password given: the card pays")
            << "IdCard" << none << "n" << "swipe pwd:123456 ok" << true;
        QTest::newRow("Esc after the lookup") << "IdCard" << none << "n" << "swipe esc" << false;
        QTest::newRow("closed after the lookup")
            << "IdCard" << none << "n" << "swipe close" << false;
        QTest::newRow("closed after a wrong password")
            << "IdCard" << none << "n" << "swipe pwd:1 ok close" << false;
        QTest::newRow("closed after 置空") << "IdCard" << none << "n" << "swipe clear close" << false;
        QTest::newRow("closed after the expiry refused")
            << "IdCard"
            << "UPDATE HY_Member SET EndDate = '2024-03-09'"
            << "n" << "swipe pwd:123456 ok close" << false;
        QTest::newRow("closed after the daily use refused")
            << "IdCard"
            << "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, CardCode, OpTypeFlag, "
               "CheckoutDate) VALUES ('U1', 'IdCard', 'M001', 'XF', '2024-03-10')"
            << "n" << "swipe pwd:123456 ok close" << false;
        QTest::newRow("closed after the approval refused")
            << "IdCard" << none << "y" << "swipe pwd:123456 ok close" << false;
        // The mode is empty here because the script has to move from a card page to the credit
        // page. Declining the customer must not let the card looked up earlier slip through to the
        // payment.
        QTest::newRow("No to the credit customer after a card was looked up")
            << "" << none << "n" << "swipe f5 no" << false;
    }
    void waysOutGiveNoCard()
    {
        QFETCH(QString, mode);
        QFETCH(QString, setup);
        QFETCH(QString, zhuKa);
        QFETCH(QString, actions);
        QFETCH(bool, charged);
        // The daily limit is on in all rows, but only the row that seeds the use U1 reaches it.
        f.setConfig("isCardUseLimit = 'y', isCardUseLimitTimes = 1");
        f.ctx().ini().writeString("Member", "isNeedZhuKaAudit", zhuKa);
        bool driven = false, lookedUp = false;
        // The handler takes the place of the modal run when the payment dialog opens this one, and
        // its return value is the dialog's result. The cast relies on the registered name
        // belonging to exactly this type.
        f.app->dialogs.on("TFrmCY_CheckByCard", [&](QDialog& d) {
            auto& dlg = static_cast<TFrmCY_CheckByCard&>(d);
            dlg.show();
            for (const QString& a : actions.split(' ')) {
                if (a == "swipe") {
                    dlg.IdPage.EdtCardNo->setFocus();
                    // The clock does not move between these keys and Enter, so the entry counts as
                    // a swipe.
                    QTest::keyClicks(dlg.IdPage.EdtCardNo, "M001");
                    QTest::keyClick(dlg.IdPage.EdtCardNo, Qt::Key_Return);
                    // Noted at once, because a later step such as clear may drop the card again.
                    // Without this, a row could pass simply because no card was ever found. It is
                    // kept in a flag since QVERIFY returns from the function it stands in, which
                    // here would be the lambda and not the test.
                    lookedUp = dlg.lookedUp().found;
                } else if (a.startsWith("pwd:")) {
                    dlg.IdPage.EdtPassword->setText(a.mid(4));
                } else if (a == "ok") {
                    dlg.BtnOk->click();
                } else if (a == "esc") {
                    QTest::keyClick(&dlg, Qt::Key_Escape);
                } else if (a == "close") {
                    dlg.close();
                } else if (a == "clear") {
                    dlg.IdPage.BtnClear->click();
                } else if (a == "f5") {
                    QTest::keyClick(&dlg, Qt::Key_F5);
                } else if (a == "no") {
                    // The answer has to be waiting before the click, because the question is asked
                    // while the click is being handled.
                    f.app->prompt.answer(false);
                    dlg.BtnOk->click();
                }
            }
            // A script that fails to leave the dialog leaves it visible, and the check on this
            // flag after the call then fails the row.
            driven = !dlg.isVisible();
            return dlg.result();
        });
        f.billAtCheckout();
        TFrmOv_CheckDetail pay(f.ctx());
        pay.RoomID = "001";
        pay.KTSN = "KP1";
        pay.RecMoney = Money::fromInt(100);
        pay.CurBusinessDate = "2024-03-10";
        pay.CurShiftName = "早班";
        pay.show();
        if (!setup.isEmpty())
            f.ho().exec(setup);
        pay.ReadPaymentCard(mode);
        QVERIFY(lookedUp);
        QVERIFY(driven); // the dialog was left
        QCOMPARE(pay.HeldCard.chosen(), charged);
        // The cashier pays 100 from a stored-value card with what the dialog handed over.
        pay.EdtCheckType->setCurrentIndex(pay.EdtCheckType->findData("IdCard"));
        // The fixture's card holds 500. After a valid choice the payment leaves 500 - 100 = 400
        // and one new log entry; in the other rows the balance stays at 500, nothing is logged and
        // the cashier is told to swipe a card first.
        pay.EdtAllMoney->setText("100");
        pay.BtnOkClick();
        QCOMPARE(f.hoMoney("SELECT SumMoney FROM HY_Member WHERE MemberID = 'M001'"),
                 Money::fromInt(charged ? 400 : 500));
        // The use seeded as U1 is left out, so only an entry made by this payment is counted.
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE OpTypeFlag = 'XF' AND "
                           "CardOpLsh <> 'U1'"),
                 charged ? 1 : 0);
        if (!charged)
            QCOMPARE(f.app->prompt.last(), QString("请先刷充值会员卡!"));
    }

    void confirmNeedsTheLookedUpCard()
    {
        open();
        w->BtnOkClick();
        QCOMPARE(f.app->prompt.last(), QString("请感应\\刷卡\\输入卡号并回车!"));
        swipe(w->IdPage, "M001");
        // The text is changed without pressing Enter, so the card looked up is still M001 while
        // the field shows M002. Confirming must be refused even with the right password for M001,
        // or the cashier would see one card and charge another.
        w->IdPage.EdtCardNo->setText("M002");
        password(w->IdPage, "123456");
        QCOMPARE(f.app->prompt.last(), QString("请重新刷卡!"));
        QVERIFY(w->result() != QDialog::Accepted);
    }

    // A discount card needs both a chosen kind and a number that was really read. The test removes
    // one excuse at a time: no kind, no number, a number without Enter, a number typed too slowly,
    // and finally a proper swipe.
    void discountCardNeedsItsCard()
    {
        f.db().exec("INSERT INTO HY_YHK (YHKID, YHKName, AgioRate, MokuanID) VALUES ('Y1', "
                    "'传单卡', 0.88, 'SN')");
        f.db().exec("INSERT INTO HY_YHK (YHKID, YHKName, AgioRate, MokuanID) VALUES ('Y2', "
                    "'餐厅卡', 0.5, 'CY')");
        open();
        QTest::keyClick(w.get(), Qt::Key_F3);
        // Two kinds were added for different modules and only the one for SN may be offered.
        QCOMPARE(w->CmbYhkKind->count(), 1);
        w->BtnOkClick();
        QCOMPARE(f.app->prompt.last(), QString("请选择优惠卡!"));
        w->CmbYhkKind->setCurrentIndex(0);
        // The handler is called directly, so the step does not depend on which signal a change of
        // index made by the program sends.
        w->YhkKindChosen(0);
        w->BtnOkClick();
        QCOMPARE(f.app->prompt.last(), QString("请感应\\刷卡\\输入卡号并回车!"));
        QVERIFY(!w->Result.chosen());
        // Typed and confirmed with "+": no card was read.
        w->EdtYhkNo->setText("Y-778");
        w->BtnOkClick();
        QVERIFY(!w->Result.chosen());
        // The leftover text has to go, or the next keys would be added to it.
        w->EdtYhkNo->clear();
        // Typed at keyboard speed: cleared, no discount.
        QTest::keyClicks(w->EdtYhkNo, "Y-778");
        // At 2000 the entry is over the limit of 300 and is wiped. The same number at 80 is
        // accepted, and Enter alone then closes the dialog, with no password and no OK.
        f.app->clock.set(f.app->clock.now().addMSecs(2000));
        QTest::keyClick(w->EdtYhkNo, Qt::Key_Return);
        QVERIFY(w->EdtYhkNo->text().isEmpty());
        QVERIFY(w->LblCardHint->text().contains("F9 手工输卡审核"));
        QVERIFY(w->result() != QDialog::Accepted);
        QTest::keyClicks(w->EdtYhkNo, "Y-778");
        f.app->clock.set(f.app->clock.now().addMSecs(80));
        QTest::keyClick(w->EdtYhkNo, Qt::Key_Return);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(w->Result.cardKind, QString("YhkCard"));
        QCOMPARE(w->Result.agioRate, Money::fromString("0.88"));
        QCOMPARE(w->Result.cardNo, QString("Y-778"));
    }

    // The closed column means closed with a customer accepted. Answering No also closes the
    // dialog, but with nothing chosen, so its value there is false. Owing 1000 against a limit of
    // 1000 already blocks the customer; reaching the limit is enough.
    void creditCustomer_data()
    {
        QTest::addColumn<QString>("owed");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("kind");
        QTest::newRow("approved") << "900" << true << true << true << "GuaZhang";
        QTest::newRow("yes without approval stays") << "900" << true << false << false << "";
        QTest::newRow("no closes with nothing") << "900" << false << true << false << "";
        QTest::newRow("at the limit") << "1000" << true << true << false << "";
    }
    void creditCustomer()
    {
        QFETCH(QString, owed);
        QFETCH(bool, yes);
        QFETCH(bool, approve);
        QFETCH(bool, closed);
        QFETCH(QString, kind);
        f.ho().exec("UPDATE HY_QianYueKF SET GuazhangMoney = :m", {{"m", owed}});
        f.approve = approve;
        open();
        QTest::keyClick(w.get(), Qt::Key_F5);
        QVERIFY(w->EdtGzSearch->isVisible());
        QCOMPARE(w->GridGuaZhang->rowCount(), 1);
        // The answer is queued before OK is clicked, since the confirmation is asked during that
        // call.
        f.app->prompt.answer(yes);
        w->BtnOkClick();
        QCOMPARE(w->result() == QDialog::Accepted, closed);
        // The dialog stays open when the cashier said yes but the customer was not accepted, as
        // with a refused approval or a reached limit. After No it is gone although nothing was
        // accepted.
        QCOMPARE(w->isVisible(), !closed && yes);
        QCOMPARE(w->Result.cardKind, kind);
        if (!kind.isEmpty()) {
            QCOMPARE(w->Result.cardNo, QString("G001"));
            QCOMPARE(w->Result.available, Money::fromInt(1000));
            QCOMPARE(w->Result.summary, QString("客名--->云泉商贸 挂帐上限:1000.00 已挂帐:900.00"));
        }
        if (owed == "1000")
            QCOMPARE(f.app->prompt.last(), QString("已超出挂帐上限,当前客户不能挂帐结帐!"));
    }

    // The reader buttons fill in the number and look it up by themselves, without Enter, each on
    // the page of its own kind.
    void readersFillTheNumber()
    {
        f.ctx().ini().writeString("Devices", "CardReader", "sim");
        f.ctx().ini().writeString("Report", "JinCardCom", "com1");
        f.setSystem("IcCardType = '1'");
        SimulatedDevices* sim = f.ctx().devices().simulation();
        QVERIFY(sim);
        sim->putMagCard(1, "F001");
        sim->putIcCard(21, "FFFFFF", "JF01");
        auto visual = std::make_unique<SimulatedVisualCard>();
        visual->putCard("C001");
        // Ownership of the device moves to the context on the next line. The plain pointer is kept
        // only to inspect it afterwards and is valid as long as the context holds the device.
        SimulatedVisualCard* v = visual.get();
        f.ctx().devices().setVisualCard(std::move(visual));
        open();
        w->IdPage.BtnMag->click();
        QCOMPARE(w->lookedUp().choice.cardNo, QString("M001"));
        QTest::keyClick(w.get(), Qt::Key_F4);
        w->JfPage.BtnIc->click();
        QCOMPARE(w->lookedUp().choice.cardNo, QString("J001"));
        QTest::keyClick(w.get(), Qt::Key_F6);
        w->JcPage.BtnVisual->click();
        QCOMPARE(w->lookedUp().choice.cardNo, QString("C001"));
        // Pins both the commands sent to the device and their order.
        QCOMPARE(v->commands(), QList<int>({95, 34, 71}));
        // A failed read looks up nothing.
        sim->removeMagCard();
        // A failed read must drop the card found before and must not go on to look up an empty
        // number. The prompts are cleared first, so a "not found" message could only come from
        // such a lookup.
        f.app->prompt.clear();
        w->JcPage.BtnMag->click();
        QVERIFY(!w->lookedUp().found);
        QVERIFY(!f.app->prompt.texts().contains(QStringLiteral("计次卡中无此卡或被挂失或被禁用!")));
    }

    void icReaderMustBeConfigured()
    {
        f.setSystem("IcCardType = '0'");
        open();
        w->IdPage.BtnIc->click();
        QCOMPARE(f.app->prompt.last(), QString("请在系统管理的系统设置中配置IC卡读卡器!"));
    }

    // In mode "m" the finger replaces the password: the card is swiped first, the finger has to
    // belong to it, and even the right password is not accepted instead. In mode "k" the finger
    // only finds the card, and the password is still required.
    void fingerprint_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("cardFirst"); // swiped before the finger
        QTest::addColumn<QString>("finger");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::newRow("m: finger of the card") << "m"
                                               << "M001"
                                               << "F-LIN"
                                               << "" << true << "指纹密码正确!";
        QTest::newRow("m: finger of another card") << "m"
                                                   << "M002"
                                                   << "F-LIN"
                                                   << "" << false << "指纹不正确,请重读指纹!";
        QTest::newRow("m: password is no finger") << "m"
                                                  << "M001"
                                                  << ""
                                                  << "123456" << false << "指纹不正确,请重读指纹!";
        QTest::newRow("k: finger finds the card, password asked") << "k"
                                                                  << ""
                                                                  << "F-CHEN"
                                                                  << "123456" << true << "";
        QTest::newRow("k: finger without password") << "k"
                                                    << ""
                                                    << "F-CHEN"
                                                    << "" << false << "密码不正确,请重输!";
    }
    void fingerprint()
    {
        QFETCH(QString, mode);
        QFETCH(QString, cardFirst);
        QFETCH(QString, finger);
        QFETCH(QString, password);
        // The local variable hides the helper method of the same name, which is why the call
        // further down goes through this.
        const QString typed = password;
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        // The two templates are stored in different columns, so a match has to look beyond a
        // single finger slot. F-LIN belongs to M001 and F-CHEN to M002.
        f.ho().exec("UPDATE HY_Member SET ZkZhiWenTwo = :t WHERE MemberID = 'M001'",
                    {{"t", SimulatedFingerprint::templateOf("F-LIN")}});
        f.ho().exec("UPDATE HY_Member SET ZkZhiWenThree = :t WHERE MemberID = 'M002'",
                    {{"t", SimulatedFingerprint::templateOf("F-CHEN")}});
        f.setSystem(QStringLiteral("isLsMemberInFd = '%1'").arg(mode));
        auto engine = std::make_unique<SimulatedFingerprint>();
        // The context takes over the engine, and this pointer is kept to place fingers and to see
        // whether the engine runs.
        SimulatedFingerprint* fp = engine.get();
        f.ctx().devices().setFingerprint(std::move(engine));
        open();
        QVERIFY(fp->running());
        if (!cardFirst.isEmpty())
            swipe(w->IdPage, cardFirst);
        if (!finger.isEmpty()) {
            w->IdPage.BtnFinger->click();
            fp->placeFinger(finger);
        }
        if (mode == "k" && !finger.isEmpty())
            QCOMPARE(w->lookedUp().choice.cardNo, QString("M002"));
        this->password(w->IdPage, typed);
        QCOMPARE(w->result() == QDialog::Accepted, accepted);
        if (!message.isEmpty())
            QVERIFY2(f.app->prompt.texts().contains(message),
                     qPrintable(f.app->prompt.texts().join('|')));
        w->close();
        // Opening the dialog started the engine, so leaving it has to stop it, whether or not a
        // card was accepted.
        QVERIFY(!fp->running());
    }

    void fingerprintEngineThatFailsLeavesTheDialogWorking()
    {
        f.setSystem("isLsMemberInFd = 'k'");
        auto engine = std::make_unique<SimulatedFingerprint>();
        // An engine that cannot start is reported once the dialog opens, but it must not block it:
        // card and password have to work as usual afterwards.
        engine->connected = false;
        f.ctx().devices().setFingerprint(std::move(engine));
        open();
        QCOMPARE(f.app->prompt.last(), QString("指纹仪初始化失败!"));
        swipe(w->IdPage, "M001");
        password(w->IdPage, "123456");
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }

    void pagesByMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("pages");
        QTest::newRow("all") << "" << 6;
        QTest::newRow("no credit") << "NoGuaZhang" << 5;
        QTest::newRow("points alone") << "JiFenCard" << 2;
        QTest::newRow("credit alone") << "GuaZhang" << 2;
    }
    void pagesByMode()
    {
        QFETCH(QString, mode);
        QFETCH(int, pages);
        open(mode);
        // Tabs outside the mode are hidden and not removed, so the count of the tab widget would
        // include them. Only visible tabs are added up.
        int visible = 0;
        for (int i = 0; i < w->PageControl->count(); ++i)
            visible += w->PageControl->isTabVisible(i) ? 1 : 0;
        QCOMPARE(visible, pages);
    }

    void screenshotOverDemoVenue()
    {
        dbtool::loadDemoVenue(f.db(), f.ho(), {});
        // The demo data is loaded after the fixture was set up. The settings query has to be
        // refreshed, or the dialog would work with the rows read before.
        f.ctx().cyDm().qrySys_Config.refresh();
        open();
        swipe(w->IdPage, "8000001");
        QVERIFY(test::saveScreenshot(w.get(), "TFrmCY_CheckByCard"));
        QTest::keyClick(w.get(), Qt::Key_F5);
        QVERIFY(w->GridGuaZhang->rowCount() >= 1);
        QVERIFY(test::saveScreenshot(w.get(), "TFrmCY_CheckByCard_GuaZhang"));
    }
};

// The visual-card device and the fingerprint engine as the card windows drive them.
class TstCardDevices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void visualCardPorts_data()
    {
        QTest::addColumn<QString>("com");
        QTest::addColumn<int>("port");
        // The port name is read without regard to case. A name outside the accepted range, such as
        // com5, and an empty setting both fall back to port 1.
        QTest::newRow("com1") << "com1" << 1;
        QTest::newRow("COM4") << "COM4" << 4;
        QTest::newRow("com5") << "com5" << 1;
        QTest::newRow("empty") << "" << 1;
    }
    void visualCardPorts()
    {
        QFETCH(QString, com);
        QFETCH(int, port);
        QCOMPARE(VisualCardPort(com), port);
    }

    void busyDeviceIsWaitedForAndGivenUpOn()
    {
        SimulatedVisualCard card;
        QVERIFY(card.open(2));
        card.putCard("8000001");
        // The device reports busy for the given number of polls. Three end well within the limit
        // of 1000, so the answer can be read; a million outlast the limit of 50, and the wait must
        // return false instead of hanging.
        card.busyPolls = 3;
        card.command(34, QString());
        QVERIFY(WaitVisualCard(card, 1000));
        QCOMPARE(card.rxString(), QString("8000001"));
        card.busyPolls = 1000000;
        card.command(95, QString());
        QVERIFY(!WaitVisualCard(card, 50));
    }

    // [Devices] picks the simulated devices, which read the cards of the simulation file.
    void devicesFromTheIniFile()
    {
        test::TestApp app;
        app.start();
        QVERIFY(ReadVisualCardNumber(app.ctx()).isEmpty()); // none configured
        // A second application is started so that its settings cannot mix with the one that has no
        // devices. Its INI keys and the simulation file are both written before the first device
        // is asked for.
        test::TestApp sim;
        sim.start();
        sim.ctx().ini().writeStrings("Devices", {{"VisualCard", "sim"}, {"Fingerprint", "sim"}});
        IniFile cards(sim.ctx().programFile("SimDevices.ini"));
        cards.writeStrings("VisualCard", {{"Present", "y"}, {"CardCode", "8100001"}});
        cards.writeStrings("Fingerprint", {{"Connected", "y"}, {"Finger", "F9"}});
        QCOMPARE(ReadVisualCardNumber(sim.ctx()), QString("8100001"));
        FingerprintEngine& fp = sim.ctx().devices().fingerprint();
        QCOMPARE(fp.initEngine(), 0);
        QString captured;
        // The callback is set before the capture begins, because the captured text is compared
        // right after that call without running an event loop. Setting it later would miss the
        // finger.
        fp.OnCapture = [&](bool, const QString& t) { captured = t; };
        fp.beginCapture();
        QCOMPARE(captured, SimulatedFingerprint::templateOf("F9"));
    }

    void simulatedFingerMatchesOnlyItsTemplate()
    {
        SimulatedFingerprint fp;
        QCOMPARE(fp.initEngine(), 0);
        QString captured;
        // A failed capture is turned into an empty text, so the comparisons below cannot succeed
        // on a leftover template.
        fp.OnCapture = [&](bool ok, const QString& t) { captured = ok ? t : QString(); };
        fp.placeFinger("F1");
        QVERIFY(fp.verify(SimulatedFingerprint::templateOf("F1"), captured));
        QVERIFY(!fp.verify(SimulatedFingerprint::templateOf("F2"), captured));
        // An empty stored template must match no finger, otherwise a card without a registered
        // print would accept anyone's.
        QVERIFY(!fp.verify("", captured));
        fp.endEngine();
        // The same pair matched a moment ago. Once the engine has ended, even the right finger
        // must be refused.
        QVERIFY(!fp.verify(SimulatedFingerprint::templateOf("F1"), captured));
        // The engine used when no device exists must report a failed start, and callers recognise
        // success by the value 0.
        QCOMPARE(createNoFingerprint()->initEngine() == 0, false);
    }
};

// The classes carry Q_OBJECT inside a source file, so the moc file has to be included here at the
// end, after their definitions; otherwise their meta-object code would be missing at link time.
KORVANE_TEST_CLASS(TstCheckByCardLogic)
KORVANE_TEST_CLASS(TstCheckByCardWindow)
KORVANE_TEST_CLASS(TstCardDevices)
#include "tst_checkbycard.moc"
