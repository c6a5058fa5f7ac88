// What the member-card dialog (TFrmCY_CheckByCard) reads and decides: card lookups on the
// head office by chip number, face number, phone or attached card; the credential check
// (password, plain values hashed on first use); expiry, the daily use limit; the credit
// customers and discount-card kinds; guest-room pre-authorisations; fingerprint candidates.
// Writes nothing but the hash of a plain card password.
#pragma once

#include "CardPayment.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace korvane {

class AppContext;

// A card as looked up: what the dialog shows and what it returns (choice).
struct CardLookup {
    bool found = false;
    QString message; // the refusal when not found
    CardChoice choice;
    QString chipNo, faceName, clientName, memo, hotelId, endDate, prvRealDate, createDate;
    Money xfSumMoney, jiFen, canXfTimes, xfTimes;
    // The credential compared at confirmation and where it is stored (for the hash).
    QString storedPassword, passwordTable, passwordColumn, passwordKeyColumn, passwordKey;
    QByteArray photo, signature;
};

struct CreditCustomer {
    QString wldwId, unitName;
    Money agioRate, limitMoney, guazhangMoney, xfSumMoney;
    QByteArray photo, signature;
};

struct DiscountCardKind {
    QString name;
    Money agioRate;
};

struct FingerCandidate {
    QString memberId;
    QStringList templates; // ZkZhiWenOne .. Three, trimmed, empty ones left out
};

class CheckByCardLogic {
public:
    explicit CheckByCardLogic(AppContext& ctx);

    // The card row's rate column of this program's module: CY_Config.MokuanID + "Rate".
    QString moduleRateColumn() const;

    // Lookups; an empty (trimmed) number is refused without asking the database, so it
    // never matches cards with an empty phone.
    CardLookup lookUpIdCard(const QString& number);
    CardLookup lookUpJiFenCard(const QString& number);
    CardLookup lookUpJiCiCard(const QString& number);
    CardLookup lookUp(const QString& kind, const QString& number);

    // Sum of the card's guest-room pre-authorisations (branch).
    Money preAuthorised(const QString& memberId);

    QList<DiscountCardKind> discountCardKinds();
    // Credit customers in use of the back office's list ('Bam').
    QList<CreditCustomer> creditCustomers();
    // Rows whose UnitName or WldwID contains the text; an empty text keeps the rows with
    // a WldwID.
    static QList<CreditCustomer> filterCustomers(const QList<CreditCustomer>& all,
                                                 const QString& text);

    // The typed text against the stored credential. A hash is verified; a plain value left
    // by an earlier installation that equals the typed text is accepted once and replaced
    // by its hash.
    bool verifyPassword(const CardLookup& card, const QString& typed);

    // An EndDate that sorts before today ("yyyy-mm-dd"); an empty one counts as expired.
    static bool expired(const QString& endDate, const QString& today);
    // Payments of the card in the business date ('XF' ledger rows).
    int usesOn(const QString& kind, const QString& cardCode, const QString& businessDate);
    // The daily limit applies (CY_Config.isCardUseLimit 'y', kinds IdCard, JiFenCard,
    // JiCiCard) and the card has reached it.
    bool overDailyLimit(const QString& kind, const QString& cardCode, const QString& businessDate);

    // [Member] CardOpMaxMilliSeconds, trimmed; 300 when missing or not a whole number.
    int swipeLimitMs() const;
    // [Member] isNeedZhuKaAudit 'y' and the operator is not trusted (isCardTimesAuit).
    bool needsMainCardApproval(const QString& kind) const;
    // Sys_Account.isCardTimesAuit of the logged-in operator.
    bool operatorTrusted() const;
    // Sys_System.isLsMemberInFd: "m", "k" or empty.
    QString fingerprintMode() const;

    // Mode "m": the card of the number; mode "k": every stored-value card.
    QList<FingerCandidate> fingerCandidates(const QString& mode, const QString& number);

    static QString summary(const QString& kind, const CardLookup& card);
    // [Member] isNotAgioAtCheck: whether the card chosen gives the bill its rate. "y" never;
    // "e" not while a stored-value or count card holds more than nothing, "b" not once it
    // holds nothing; any other value always.
    static bool billRateGiven(const QString& rule, const CardChoice& card);
    bool billRateGiven(const CardChoice& card) const;
    static QString creditSummary(const CreditCustomer& c);

private:
    CardLookup lookUpDetailCard(const QString& kind, const QString& number);
    bool openHeadOffice();
    AppContext& m_ctx;
};

} // namespace korvane
