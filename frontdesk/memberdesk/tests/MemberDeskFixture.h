// The card desk of the checkout's tests with what the money windows read besides: bonus
// tiers of the card type VIP, two commission tiers, a foreign currency and a payment kind
// whose rate was never set, and a ledger that matches the cards' opening balances.
#pragma once

#include "frontdesk/checkout/tests/CardTestFixture.h"
#include "frontdesk/memberdesk/TopUpLogic.h"

namespace korvane::test {

// The checks compare stored totals with the sums of their movements, so a test can save through
// the desk and then ask whether both sides still match. setUpDesk must run first in each test,
// because it opens the databases that the other methods read. Cards live on the head office, ho(),
// and accounts on the branch, db().
struct MemberDeskFixture : CardTestFixture {
    void setUpDesk()
    {
        setUp();
        db().exec(QStringLiteral(
            "INSERT INTO HY_ZsCardValeRate (OpLsh, CardTypeID, EndMoney, ZsRate, ZsMoney) VALUES "
            "('T1', 'VIP', 500, 0, 50), ('T2', 'VIP', 1000, 0.05, 100), ('T3', 'ZERO', 0, 0, 5)"));
        db().exec(QStringLiteral("INSERT INTO HY_CardSaleTcRate (OpLsh, EndMoney, TcRate, TcMoney) "
                                 "VALUES ('S1', 100, 0, 5), ('S2', 1000, 0.01, 10)"));
        db().exec(QStringLiteral(
            "INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ToRmbRate, IsSystem, isStop) "
            "VALUES ('MeiYuan', '美元', 7, 'n', 'n'), ('NoRate', '代金券', 0, 'n', 'n')"));
        // There is no WHERE, so every member that setUp created gets the same card type name and a
        // QtdXfMoney equal to its balance.
        ho().exec(QStringLiteral("UPDATE HY_Member SET QtdXfMoney = SumMoney, CardTypeName = 'VIP卡'"));
        // Each opening row carries the card's starting balance, so ledgerSum equals cardBalance
        // before a test moves money. A changed opening balance has to be changed here too.
        ho().exec(QStringLiteral(
            "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, HotelID, CardCode, "
            "CardValue, JiFenValue, CreateDate) VALUES ('OPEN1', 'IdCard', 'CZ', 'H', 'M001', 500, 0, "
            "'2024-01-05'), ('OPEN2', 'IdCard', 'CZ', 'H', 'M002', 100, 0, '2024-01-05'), ('OPEN3', "
            "'JiCiCard', 'CZ', 'H', 'C001', 8, 0, '2024-01-05')"));
    }

    // The form leaves cksn unset. A test that saves copies it from TopUpLogic after checkCard has
    // found the card.
    memberdesk::TopUpForm form(const QString& card, const QString& received, const QString& credit)
    {
        memberdesk::TopUpForm f;
        f.cardText = card;
        f.receivedText = received;
        f.creditText = credit;
        f.checkTypeId = QStringLiteral("XianJin");
        f.keMuId = QStringLiteral("00010008");
        f.keMuName = QStringLiteral("充值卡充值");
        f.createDate = QStringLiteral("2024-03-10");
        f.endDate = QDate(2025, 3, 10);
        f.businessDate = QStringLiteral("2024-03-10");
        f.shiftName = QStringLiteral("早班");
        return f;
    }
    Money cardBalance(const QString& id)
    {
        return hoMoney(QStringLiteral("SELECT SumMoney FROM HY_Member WHERE MemberID = '%1'").arg(id));
    }
    // A card without movements sums to 0 rather than NULL, through COALESCE.
    Money ledgerSum(const QString& code)
    {
        return hoMoney(QStringLiteral("SELECT COALESCE(SUM(CardValue), 0) FROM HY_CardValueOpLog WHERE "
                                      "CardCode = '%1'")
                           .arg(code));
    }
    Money accountBalance(const QString& id)
    {
        return Money::fromVariant(
            db().scalar(QStringLiteral("SELECT COALESCE(SUM(YeMoney), 0) FROM CW_Account WHERE "
                                       "AccountID = '%1'")
                            .arg(id)));
    }
    // Money in counts up and money out counts down: 1000 in and 300 out give 700.
    Money bookSum(const QString& id)
    {
        return Money::fromVariant(db().scalar(
            QStringLiteral("SELECT COALESCE(SUM(MoneyIn - MoneyOut), 0) FROM CW_BookOfAccount "
                           "WHERE AccountID = '%1'")
                .arg(id)));
    }
    // The two databases tell the same story of the card and the account.
    QString disagreement(const QString& card, const QString& account)
    {
        // An empty result means agreement. The one card argument is used as CardCode in the ledger
        // and as MemberID on the card, so it only suits cards where the two are equal. If a top-up
        // of 1000 reached the ledger of M001 but not the card, the text would be "ledger 1500.00,
        // card 500.00".
        QStringList out;
        if (ledgerSum(card) != cardBalance(card))
            out << QStringLiteral("ledger %1, card %2").arg(ledgerSum(card).toString(2),
                                                            cardBalance(card).toString(2));
        if (accountBalance(account) != bookSum(account))
            out << QStringLiteral("account %1, book %2").arg(accountBalance(account).toString(2),
                                                             bookSum(account).toString(2));
        return out.join(QStringLiteral("; "));
    }
};

} // namespace korvane::test
