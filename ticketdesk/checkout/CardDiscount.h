// The member card's discount on a ticket-office bill: the rates its card type binds to
// item types, its special prices and free items written on the bill's lines, and the
// undo of those writes when the checkout is left without settling. Each way is one
// transaction over the bill's lines, taken in key order first, so two stations applying
// a card to one bill grant its items once. A re-checkout writes settled lines, so what
// both ways rely on is the bill as the checkout window read it: its checkout row settled
// or not and settled as many times, and no other station holding it.
#pragma once

#include "db/Money.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace korvane {

class Db;

// The HY_CardType row of the card (head office).
struct CardTypeBinding {
    bool found = false;
    bool bindsRates = false; // isBindAgioItem not 'n'
    bool bindsItems = false; // isBindGiveItem not 'n'
};

CardTypeBinding ReadCardTypeBinding(Db& headOffice, const QString& cardTypeId);

// A line as it was before the card changed it, and as the card left it.
struct CardLineChange {
    QString lsh;
    QVariantMap before, after;
};

// The bill as the checkout window read it. headStored false: the window found no
// checkout row.
struct CardBillState {
    QString station;
    bool headStored = true, settled = false;
    int checkOutTimes = 0;
};

class Dataset;
// The state of the checkout row `head` as the window at `station` read it.
CardBillState CardBillAsRead(const Dataset& head, const QString& station);

struct CardRuleRequest {
    QString ktsn, moduleCode, cardTypeId, cardNo, operatorName;
    CardTypeBinding binding;
    CardBillState bill;
};

// Inside the caller's transaction: takes the bill's rows while they are as `state` says
// (another station settled, re-settled or holds it: OrderBillMovedOn, nothing written).
void HoldCardBill(Db& branch, const QString& ktsn, const CardBillState& state);

// Writes the card type's item-type rates (when it binds them) and its "TJ"/"ZS" items
// (when it binds items) on the bill's lines; returns what changed. A "ZS" item counts the
// lines this card made free already, so a second read of the card grants no more.
QList<CardLineChange> ApplyCardTypeRules(Db& branch, const CardRuleRequest& request);

// Puts the lines back where they still carry what the card wrote; a line changed since
// is left as it is (logged). A bill moved on since `state` is refused as a whole
// (OrderBillMovedOn): its settlement took the card's prices. Returns the lines put back.
int UndoCardLineChanges(Db& branch, const QString& ktsn, const CardBillState& state,
                        const QList<CardLineChange>& changes);

// Merges a later application into the changes kept for the undo: the first "before" of a
// line stays.
void MergeCardLineChanges(QList<CardLineChange>& kept, const QList<CardLineChange>& later);

// [Member] isNotAgioAtCheck: whether the card's whole-bill rate is given.
bool CardRateAllowed(const QString& rule, const QString& clientKind, Money balance);

} // namespace korvane
