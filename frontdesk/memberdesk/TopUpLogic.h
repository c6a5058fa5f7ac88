// Card money at the desk: the stored-value and count-card top-ups, the card-to-card
// transfer, the month's top-up list and the vouchers. Plain logic over the two
// connections; the windows hold the controls and ask this class everything else.
#pragma once

#include "backoffice/members/CardTypeRules.h"
#include "db/Db.h"
#include "db/Money.h"
#include "devices/TicketPrinter.h"
#include "services/CardPosting.h"
#include "services/CardRules.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace korvane {

class AppContext;
class Db;
class FingerprintEngine;

namespace memberdesk {

// Credit of a received amount (already in base currency) under a bonus tier: the bonus is
// added for a deposit and taken back for a withdrawal; nothing is credited for nothing.
Money CreditFor(Money received, const members::Tier& tier);
// The received amount a wanted credit needs, under the tier chosen by the credit.
Money ReceivedFor(Money credit, const members::Tier& tier);

// Whether Enter in a card box counts as a swipe: a reader types the number and Enter
// within the swipe limit, a person does not, unless the operator may type cards
// (isCardTimesAuit) or a supervisor approved hand entry in this window.
class HandEntryRule {
public:
    HandEntryRule(int limitMs, bool operatorTrusted) : m_limitMs(limitMs), m_trusted(operatorTrusted) {}
    // A key typed into a card box whose (trimmed) text was `before`.
    void keyTyped(const QString& before, const QDateTime& now);
    // Enter in a card box: run the card check?
    bool enterChecks(const QDateTime& now) const;
    bool handEntryAllowed() const { return m_trusted || m_approved; }
    void approve() { m_approved = true; }
    int limitMs() const { return m_limitMs; }

private:
    int m_limitMs;
    bool m_trusted;
    bool m_approved = false;
    QDateTime m_firstKey;
};

struct PaymentKind {
    QString id, name;
    Money toRmbRate; // 0 when not set
};

// The card found by the card check.
struct LoadedCard {
    bool found = false;
    QString code, faceName, holder, cardTypeId, cardTypeName, hotelId, endDate;
    QString salerCode, salerName, password;
    Money value; // SumMoney (stored value) or CanXfTimes (count card)
    Money jiFen;
};

// What the operator has typed and picked, as the window holds it; the business day and
// shift are the window's own (InitBusinessDate), never a box the operator types in.
struct TopUpForm {
    QString cardText, receivedText, creditText;
    QString checkTypeId, keMuId, keMuName, zhaiYaoId, zhaiYaoName;
    QString createDate, cksn, memo, salerCode, salerName;
    bool invoice = false;
    QDate endDate;
    QString businessDate, shiftName;
};

// The refusal of money booked without its business day or shift: the handover, which
// reads by day and shift, would never count it.
QString MissingBusinessDay(const QString& businessDate, const QString& shiftName);

struct SaveCheck {
    QString message; // empty: the save may go on
    bool warning = false;
};

// The document as it is booked: the ledger row's values, and what the vouchers print.
// A stored-value row is in yuan throughout: cardValue - zsValue is what came in, converted
// at the row's rate; a count card's zsValue is the money as handed over.
struct TopUpRecord {
    QString cardOpLsh, cksn, cardTypeId, createDate, clientName, cardFaceId, cardCode;
    QString checkTypeName, operatorName, endDate, cardTypeName;
    Money oldValue, cardValue, nowValue, zsValue, saleTc, jiFen;
    Money rate = Money::fromInt(1); // ToRmbRate of the row
};

// What the guest handed over, in the payment kind's own currency (the voucher's "收到金额").
Money HandedOver(const TopUpRecord& r);
// A row's rate as a factor: a kind whose rate was never set (0, null) counts as 1.
Money RateFactor(Money toRmbRate);

class TopUpLogic {
public:
    // kind: IdCard (stored value) or JiCiCard (count card).
    TopUpLogic(AppContext& ctx, const QString& kind);

    bool countCard() const { return m_kind == QLatin1String(cardkind::JiCiCard); }

    // Draws the document's keys (ledger key free on the head office, the daily serial)
    // and reads the payment kinds; called when the window opens.
    void open();
    QString cardOpLsh() const { return m_key; }
    QString cksn() const { return m_cksn; }
    const QList<PaymentKind>& paymentKinds() const { return m_kinds; }
    PaymentKind paymentKind(const QString& id) const;

    // The card check; the card in use of the number, by chip number.
    LoadedCard checkCard(const QString& number);
    const LoadedCard& card() const { return m_card; }
    // The stored-value card one of whose enrolled fingers the captured template is, by chip
    // number; disabled cards too (their card check then refuses them). Empty: no match.
    QString memberOfFinger(FingerprintEngine& engine, const QString& captured);

    // The credit of the received amount in the payment kind (stored value only).
    Money credit(Money received, const QString& checkTypeId);
    // The amount to receive in the payment kind for a wanted credit: the tier works on
    // yuan, the box takes the kind's own money (the save converts it back, once).
    Money receivedFor(Money credit, const QString& checkTypeId = {});
    // The seller's commission on the received amount.
    Money commission(Money received, const QString& salerCode);

    // The save's refusals in their order (hand entry already applied to the card check).
    SaveCheck saveProblem(const TopUpForm& form) const;

    struct Saved {
        PostingStatus status = PostingStatus::Failed;
        QString message; // for the operator
        TopUpRecord record;
        bool ok() const { return status == PostingStatus::Posted; }
    };
    Saved save(const TopUpForm& form);

    CardPosting& posting() { return m_posting; }
    // Voucher printed after the save.
    TicketJob slip(const TopUpRecord& r) const;
    // The rewritable card's body lines after the save (between the card's header and footer).
    QStringList cardLines(const TopUpRecord& r) const;

private:
    AppContext& m_ctx;
    QString m_kind, m_key, m_cksn;
    QList<PaymentKind> m_kinds;
    LoadedCard m_card;
    CardPosting m_posting;
};

// ---- card-to-card transfer

struct TransferForm {
    QString fromText, toText, amountText, checkTypeId, keMuId, keMuName, zhaiYaoId,
        zhaiYaoName, createDate, cksn;
    QString businessDate, shiftName; // the window's, as for a top-up
};

class TransferLogic {
public:
    explicit TransferLogic(AppContext& ctx);
    void open(); // two serials of the day
    QString sourceCksn() const { return m_cksn[0]; }
    QString targetCksn() const { return m_cksn[1]; }
    const QList<PaymentKind>& paymentKinds() const { return m_kinds; }

    LoadedCard checkSource(const QString& number);
    LoadedCard checkTarget(const QString& number);
    const LoadedCard& source() const { return m_from; }
    const LoadedCard& target() const { return m_to; }
    bool sourceNeedsPassword() const { return !m_from.password.trimmed().isEmpty(); }
    bool verifySourcePassword(const QString& typed);

    SaveCheck saveProblem(const TransferForm& form) const;
    struct Saved {
        bool ok = false;
        QString message;
        TopUpRecord from, to;
    };
    Saved save(const TransferForm& form);
    TicketJob slip(const Saved& s) const;

private:
    AppContext& m_ctx;
    QString m_cksn[2];
    QList<PaymentKind> m_kinds;
    LoadedCard m_from, m_to;
};

// ---- the hub

// The month's top-up rows ("CZ") of every branch, by CreateDate range.
QString MonthListSql();
Params MonthListParams(const QDate& today);
// The reprint of a listed row; a count-card row prints counts.
TicketJob ReprintSlip(const QString& hotelName, const TopUpRecord& row);
// The rewritable-card text of a reprint; empty when the row is not the card's latest (the
// card would show an outdated balance) or the card is gone.
QString ReprintCardText(Db& ho, Db& branch, const TopUpRecord& row);

// Voucher frame shared by the slips: hotel line, title, dashes, then body lines.
TicketJob SlipFrame(const QString& hotelName, const QString& title, const QStringList& body);

} // namespace memberdesk
} // namespace korvane
