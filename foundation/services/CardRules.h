// The rules every program follows when it moves money, points or uses on a member card.
//
// How to move money (all on the head-office connection; each call is one transaction,
// or joins the caller's):
//
//   movement                          call                 opType  value            key
//   payment at checkout               MoveCardValue        XF      -amount (IdCard)  payment row
//   credit customer charge            MoveCardValue        XF      +amount           payment row
//   credit customer receipt           MoveCardValue        CZ      -amount           the document
//   top-up, pre-issue                 MoveCardValue        CZ      +credited         CardOpLsh taken
//                                                                  (bonus: ZsCardValue) at opening
//   count-card top-up                 MoveCardValue        CZ      +uses, bonus=paid same
//   count-card use                    MoveCardValue        XF      -uses             payment row
//   points only (adjust, exchange)    MoveCardValue        JF      0, points=+/-     empty (taken)
//   card to card                      TransferCardValue    CZ/CZ   -amount/+amount   empty (taken)
//   reversal of a keyed movement      MoveCardValue        same    negated           key + "R"
//
// An empty key is taken from CardOpLshFor at the movement's moment, moved on to the next
// free millisecond while another row holds it. A document key is used as given: a retry
// of the same movement finds its row (AlreadyDone) and changes nothing, another movement
// under that key is refused (KeyConflict). The card row changes by one conditional UPDATE
// whose row count decides, and the ledger's before/after come from that updated row.
#pragma once

#include "db/Money.h"

#include <QDateTime>
#include <QByteArray>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace korvane {

class Db;

namespace cardkind {
inline constexpr const char* IdCard = "IdCard";
inline constexpr const char* FuCard = "FuCard";
inline constexpr const char* JiFenCard = "JiFenCard";
inline constexpr const char* JiCiCard = "JiCiCard";
inline constexpr const char* GuaZhang = "GuaZhang";
inline constexpr const char* GiveCard = "GiveCard"; // booked as IdCard
} // namespace cardkind

namespace cardop {
inline constexpr const char* Credit = "CZ";
inline constexpr const char* Payment = "XF";
inline constexpr const char* Points = "JF";
} // namespace cardop

// isBlankOut of the card tables.
namespace cardstate {
inline constexpr char InUse = 'n';
inline constexpr char Disabled = 'y';
inline constexpr char Lost = 'g';
inline constexpr char PreIssued = 'd'; // stored-value cards only
} // namespace cardstate

// How far a movement may take a card below nothing (or a credit customer past its limit).
enum class Overdraft {
    Refuse,   // balance, uses and points stay at or above 0; debt within LimitMoney
    // Payments: as Refuse, but a stored-value card whose isQianZhangXiaoFei says "是" may
    // owe, and points are not held (a refund takes back what it earned)
    CardFlag,
    // As CardFlag, but only a flag "否" keeps the card at nothing (the ticket office's rule:
    // an unset flag may owe)
    CardFlagUnlessNo,
    Allow     // no condition (reversals, corrections)
};

struct CardMovement {
    QString kind;     // IdCard (GiveCard), JiFenCard, JiCiCard, GuaZhang
    QString cardCode; // chip number; an attached card is booked on its main card
    QString opType;   // CZ, XF, JF
    Money value;      // CardValue as booked, signed (see the table above)
    Money points;     // JiFenValue, signed
    Money bonus;      // ZsCardValue
    Overdraft overdraft = Overdraft::Refuse;
    bool mustBeInUse = true; // only cards in state 'n' move
    // Set: the card moves only while it holds exactly this value (points), so a movement
    // computed from a value read earlier never lands on a card that changed meanwhile;
    // a card that holds something else is refused as Insufficient.
    std::optional<Money> expectValue, expectPoints;
    // False: the ledger row of a movement of money alone records 0 as the points before
    // and after (the desk's top-ups and transfers), not what the card holds.
    bool ledgerShowsPoints = true;

    QString key; // empty: a fresh ledger key
    QString billNo, memo, businessDate, shiftName;
    QString hotelId, hotelName, mokuanId, operatorName;
    QDateTime at;
    // Further ledger columns of the movement (KeMuID, CheckTypeID, SalerCode, SaleTcMoney,
    // ZhaiYaoID ...), written as given.
    QVariantMap ledger;
};

enum class MoveStatus {
    Done,
    AlreadyDone,  // the key already books this very movement: nothing changed
    KeyConflict,  // the key books another movement: nothing changed
    CardNotFound, // no such card (in use)
    Insufficient, // not enough money, uses or points
    OverLimit     // a credit customer past LimitMoney
};

struct MoveResult {
    MoveStatus status = MoveStatus::CardNotFound;
    QString key;
    Money oldValue, nowValue, oldPoints, nowPoints;
    bool ok() const { return status == MoveStatus::Done || status == MoveStatus::AlreadyDone; }
};

// One movement: the card row and its ledger row in one transaction. Database errors reach
// the caller, rolled back.
MoveResult MoveCardValue(Db& ho, const CardMovement& m);

// Money from one stored-value card to another: the source row ("CZ", -amount) and the
// target row ("CZ", +amount), both or neither. The two cards are taken in key order, so
// two transfers between the same cards in opposite directions never deadlock. `from`
// carries the stamp (hotel, operator, moment, bill); its value is the amount moved.
struct TransferResult {
    MoveStatus status = MoveStatus::CardNotFound; // of the side that stopped it
    MoveResult from, to;
    bool ok() const { return status == MoveStatus::Done; }
};
TransferResult TransferCardValue(Db& ho, const CardMovement& from, const QString& toCardCode);

// The ledger's row of a key, as far as the rules compare it.
struct LedgerEntry {
    bool found = false;
    QString kind, code, flag;
    Money value, points;
};
LedgerEntry FindLedgerEntry(Db& ho, const QString& key);

// ---- look-ups

// A card as its table holds it, found by chip or face number; every column by name.
struct CardRecord {
    bool found = false;
    QString kind;
    QSqlRecord row; // every column, read by name (case-blind)
    QString text(const char* column) const;
    Money money(const char* column) const;
};

// The card of the kind (IdCard, JiFenCard, JiCiCard) in use whose chip or face number is
// the number; for IdCard also the holder's phone. An empty number finds nothing.
CardRecord FindCardInUse(Db& ho, const QString& kind, const QString& number);
// Every card of the kind (IdCard, FuCard, JiFenCard, JiCiCard), in any state, whose chip
// or face number is the number exactly as given, in chip number order. More than one
// means the number is ambiguous (one card's chip is another's face number, or faces repeat).
QList<CardRecord> FindCardsByNumber(Db& ho, const QString& kind, const QString& number);
// The card service's answer to an ambiguous number: each card's face number and holder,
// one per line, then "卡面编号重复,请修改以上卡的卡面编号!".
QString AmbiguousCardsText(const QList<CardRecord>& cards);
// Chip number and holder's name columns of a kind's table, FuCard included.
QString CardChipColumn(const QString& kind);
QString CardHolderColumn(const QString& kind);
QString CardTableOf(const QString& kind);

// An attached card in use by its chip or face number, and its main card in use.
struct AttachedCardRecord {
    CardRecord attached, main;
};
AttachedCardRecord FindAttachedCardInUse(Db& ho, const QString& number);

struct CreditCustomerRecord {
    QString wldwId, unitName;
    Money agioRate, limitMoney, guazhangMoney, xfSumMoney;
    QByteArray photo, signature;
};
// Credit customers in use of the back office's list ('Bam'), by key.
QList<CreditCustomerRecord> CreditCustomersInUse(Db& ho);

} // namespace korvane
