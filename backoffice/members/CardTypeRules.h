// The rules of card types and members that the top-ups and the checkout read, and the
// writes the member rule window makes to them: bonus and commission tiers, the card-type
// discounts per module and category, deleting a card type with its rules on both
// databases, and the member keys of CY_Config copied into every module row.
#pragma once

#include "db/Money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace korvane {

class Dataset;
class Db;

namespace members {

// A tier: the one with the greatest EndMoney not above the amount, equal EndMoney by key.
struct Tier {
    bool found = false;
    QString key; // OpLsh
    Money endMoney, rate, money;
};

// Top-up bonus tier of a card type (HY_ZsCardValeRate); a negative amount has none.
Tier BonusTierFor(Db& branch, const QString& cardTypeId, Money amount);
// What a top-up of `amount` credits to a card of the type: amount + ZsMoney + ZsRate x
// amount, or the amount itself without a tier.
Money CreditedForTopUp(Db& branch, const QString& cardTypeId, Money amount);

// Card-sale commission tier (HY_CardSaleTcRate); a negative amount has none.
Tier CommissionTierFor(Db& branch, Money amount);
// TcMoney + TcRate x amount of the tier, 0 without one.
Money CommissionFor(Db& branch, Money amount);

// Card types on the head office, in the order the window lists them.
QStringList CardTypeIds(Db& ho);

// Creates the missing HY_CardTypeAgio rows of every card type, active module (KF and
// modules without an item flag get none) and category with an item or goods of that
// module, with rate 1; rows already there keep ItemAgio and isStop and take the current
// category name. One transaction, a few set-based statements; never deletes. Returns
// the rows written.
int SyncCardTypeDiscounts(Db& branch, const QStringList& cardTypeIds, const QString& hotelId);

// Deletes the card type's bonus tiers, items and discounts on the branch and the type on
// the head office: both or neither. Raises on failure.
void DeleteCardType(Db& branch, Db& ho, const QString& cardTypeId);

// Keys of new rows in their own forms, never one already in use: the card type's "SYS" +
// yymmdd + counter from the branch's counter (another branch may have drawn the same),
// the tier's HHmmsszzz (repeats every day), moved on a millisecond while taken.
QString FreeCardTypeId(Db& branch, Db& ho, const QDate& today);
QString FreeTierKey(Db& branch, const QTime& now);

// The member keys of the program's own CY_Config row that every module row shares.
struct CardRuleBaseline {
    QString isJiFenNorm, isGiftsNorm, isGdJiFenNorm, isEmpTxTcOne;
    Money jiFenPercent, giftsNormPercent, gdJiFenPercent;
    static CardRuleBaseline of(const Dataset& config);
};
// Writes the baseline into every CY_Config row (one statement). Returns the rows.
int CopyCardRuleBaseline(Db& branch, const CardRuleBaseline& baseline);

// Why the current row of a rule table may not be stored ("" when it may): rates outside
// 0..1, negative limits and amounts. Overlapping brackets are allowed.
QString RuleRowProblem(const QString& table, const Dataset& row);

} // namespace members
} // namespace korvane
