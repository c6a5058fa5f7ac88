// Points exchanged at the desk for a gift or cash (Cs_JiFenProductLog) and the list of
// exchanges. The exchange is one card movement of the card rules through the
// two-database card posting, keyed by the exchange's OpLsh: on the head office the card's
// points (and a stored-value card's cash credit), its ledger row and the exchange row; on
// the branch the gift's stock-out, recorded under the same key.
#pragma once

#include "db/Money.h"
#include "devices/TicketPrinter.h"
#include "services/CardPosting.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvane {

class AppContext;
class Dataset;
class Db;

namespace memberdesk {

inline constexpr const char* GiftMode = "兑换礼品";
inline constexpr const char* CashMode = "兑换现金";

// The four card groups in the order of the group buttons.
struct ExchangeGroup {
    const char* code;
    const char* caption;
};
const QList<ExchangeGroup>& ExchangeGroups();
QString ExchangeGroupCaption(const QString& code);

// The card looked up by its chip number, whatever its state.
struct ExchangeCard {
    bool found = false;
    QString group, code, faceName, holder, cardTypeId, cardTypeName, hotelId, endDate;
    QString salerCode, salerName, state;
    Money jiFen, sumMoney, canXfTimes;
};
ExchangeCard LookUpExchangeCard(Db& ho, const QString& group, const QString& number);

// What the editor holds when it saves.
struct ExchangeForm {
    QString cardText, group, mode, jiFenText, numberText, cashText, createDate, memo;
    QString itemCode, itemName, itemFlag;
    Money price;
};

// The exchange as it is posted.
struct ExchangeInput {
    ExchangeCard card;
    QString mode, itemCode, itemName, itemFlag, warehouseId, createDate, memo;
    Money number, price, jiFen, cash;
    QString cksn, businessDate, shiftName, hotelId, hotelName, operatorName, mokuanId, station;
    QDateTime at;
    bool isCash() const { return mode == QString::fromUtf8(CashMode); }
    // A stored-value card's points turned into cash credit the card.
    bool creditsCard() const;
};

struct ExchangeOutcome {
    PostingStatus status = PostingStatus::Failed;
    MoveResult move;
    QString message;
    bool ok() const { return status == PostingStatus::Posted; }
};

// Posts the exchange whose row is the current row of `log` (in insert or edit state),
// under the row's OpLsh. On success the row is posted and audited; on any failure the
// row is back in edit and nothing of the exchange stays on either database.
ExchangeOutcome PostExchange(Db& branch, Db& ho, CardPosting& posting, Dataset& log,
                             const ExchangeInput& in);

// A key free on the exchange log and the ledger: the branch, yymmdd and HHmmsszzz of the
// moment, moved on a millisecond while taken.
QString FreeExchangeKey(Db& ho, const QString& hotelId, QDateTime at);

class JiFenExchangeLogic {
public:
    explicit JiFenExchangeLogic(AppContext& ctx);

    // The new exchange row of the editor's "add".
    void appendExchange(Dataset& log);
    ExchangeCard lookUp(const QString& group, const QString& number);
    // A group change drops the card: the ledger kind always matches the card.
    void dropCard() { m_card = {}; }
    const ExchangeCard& card() const { return m_card; }

    // The first refusal of the save, empty when it may go on.
    QString saveProblem(const ExchangeForm& f) const;
    // Saves the exchange on the log's current row; the business date and shift as the
    // window's InitBusinessDate gave them.
    ExchangeOutcome save(Dataset& log, const ExchangeForm& f, const QString& businessDate,
                         const QString& shiftName);
    const ExchangeInput& saved() const { return m_saved; }

    CardPosting& posting() { return m_posting; }
    TicketJob slip(const ExchangeInput& in) const;
    // The rewritable card's body lines; empty for a credit customer.
    QStringList cardLines(const ExchangeInput& in) const;

private:
    AppContext& m_ctx;
    ExchangeCard m_card;
    ExchangeInput m_saved;
    CardPosting m_posting;
};

// ---- the exchange log

// Exchanges created from one date to another, and with a text those whose face number,
// chip number or holder contains it ("%" and "_" taken as they are).
void OpenExchangeLog(Db& ho, Dataset& log, const QString& from, const QString& to,
                     const QString& text);
// Deletes the current row unless it is audited; false (and nothing deleted) when it is,
// or was audited meanwhile.
bool DeleteExchange(Db& ho, Dataset& log);

} // namespace memberdesk
} // namespace korvane
