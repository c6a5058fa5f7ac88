/*
 * Puts a member card's rates, special prices and free items on a bill's order lines, and takes
 * them off again. Applying and undoing follow the same path: open a transaction, claim the bill
 * with HoldCardBill, lock the lines, then read and write them. Each line that really changes
 * yields a before and an after map, which the caller keeps and later hands to the undo. The undo
 * restores a line only while it still equals its after map, so both sides are compared in one
 * normalised form.
 */
#include "CardDiscount.h"

#include "db/Dataset.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "frontdesk/ordering/LineEditsLogic.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace korvane {

namespace {

// The columns a card may change, and so the ones read for the undo. A rule that writes a further
// column must add it here: otherwise the after map would hold a column that readLine never
// returns, and the undo would take the line for changed.
const QStringList kCardColumns = {QStringLiteral("AgioRate"),        QStringLiteral("IsAgio"),
                                  QStringLiteral("isGive"),          QStringLiteral("GiveNumber"),
                                  QStringLiteral("Price"),           QStringLiteral("KeyAuditMemo"),
                                  QStringLiteral("KeyAuditOperator")};
const QStringList kMoneyColumns = {QStringLiteral("AgioRate"), QStringLiteral("GiveNumber"),
                                   QStringLiteral("Price")};

// Values compared as the database gives them back: numbers as Money, texts trimmed.
QVariantMap normalised(const QVariantMap& row)
{
    // Lets a rate given as "1" equal one stored as 1.0000, since both pass through Money to the
    // same text. A NULL text and an empty one also come out equal.
    QVariantMap out;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (kMoneyColumns.contains(it.key()))
            out.insert(it.key(), Money::fromVariant(it.value()).toString(4));
        else
            out.insert(it.key(), it.value().toString().trimmed());
    }
    return out;
}

// Returns an empty map when the line does not exist. That never equals a recorded after map, so
// the undo skips a deleted line.
QVariantMap readLine(Db& db, const QString& lsh)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM CY_BuyDish WHERE BuyItemLsh = :l")
                               .arg(kCardColumns.join(QStringLiteral(", "))),
                           {{QStringLiteral("l"), lsh}});
    QVariantMap row;
    if (q.next()) {
        for (int i = 0; i < kCardColumns.size(); ++i)
            row.insert(kCardColumns.at(i), q.value(i));
    }
    return normalised(row);
}

void writeLine(Db& db, const QString& lsh, const QVariantMap& values)
{
    QStringList sets;
    Params params{{QStringLiteral("l"), lsh}};
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Both placeholders take the column name, giving for example "Price = :Price"; the values
        // themselves are bound.
        sets << QStringLiteral("%1 = :%1").arg(it.key());
        params.insert(it.key(), kMoneyColumns.contains(it.key())
                                    ? Money::fromVariant(it.value()).toSqlValue()
                                    : it.value());
    }
    // Anything but one updated row throws, which leaves the calling function before its commit.
    if (db.exec(
            QStringLiteral("UPDATE CY_BuyDish SET %1 WHERE BuyItemLsh = :l").arg(sets.join(u", ")),
            params) != 1)
        throw std::runtime_error("order line vanished while the card changed it");
}

// The line's new values over its old ones, kept when something changes.
void change(Db& db, QList<CardLineChange>& changes, const QString& lsh, const QVariantMap& set)
{
    // A line whose AgioRate is already 0.8 and is given 0.8 again is neither written nor recorded,
    // so applying the same card twice adds nothing to the undo.
    const QVariantMap before = readLine(db, lsh);
    QVariantMap after = before;
    for (auto it = set.begin(); it != set.end(); ++it)
        after.insert(it.key(), it.value());
    // The new values arrive in their raw form, such as "1", and must be brought to the stored form
    // before the comparison.
    after = normalised(after);
    if (after == before)
        return;
    // Writes the full set of card columns, not just those in set; the lock on the line keeps the
    // others as they were read.
    writeLine(db, lsh, after);
    changes.append({lsh, before, after});
}

} // namespace

CardBillState CardBillAsRead(const Dataset& head, const QString& station)
{
    CardBillState state;
    state.station = station;
    // A head still in insert state exists only in the window, so the database is expected to have
    // no row for it.
    state.headStored = head.state() != Dataset::State::Insert;
    state.settled = head.text(QStringLiteral("isCheckOut")) == u"y";
    // A NULL count reads as 0, matching the COALESCE in HoldCardBill.
    state.checkOutTimes = head.value(QStringLiteral("CheckOutTimes")).toInt();
    return state;
}

void HoldCardBill(Db& db, const QString& ktsn, const CardBillState& state)
{
    const Params k{{QStringLiteral("k"), ktsn}, {QStringLiteral("st"), state.station}};
    // Written, not only read, in the settlement's order (tag rows, checkout row, lines):
    // a settlement at another station either waits for this transaction or has moved the
    // bill on already, and then the rows no longer qualify.
    const int free =
        db.exec(QStringLiteral("UPDATE CY_OpenDisk SET LockPosName = LockPosName WHERE "
                               "KTSN = :k AND (COALESCE(isLock, 'n') <> 'y' OR "
                               "LockPosName = :st)"),
                k);
    // Compares the rows this station may take with all rows of the bill. With two rows, one of
    // them locked by another station, free is 1 and rows is 2, so the whole bill is refused. No
    // rows at all is refused too.
    const int rows =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k"), k).toInt();
    if (rows == 0 || free != rows)
        throw OrderBillMovedOn();
    // The window saw no checkout row, so one that exists now was written by someone else in the
    // meantime.
    if (!state.headStored) {
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_CheckOut WHERE KTSN = :k"), k)
                .toInt() != 0)
            throw OrderBillMovedOn();
        return;
    }
    // The assignment changes nothing but claims the row if it still matches. A first settlement
    // elsewhere turns isCheckOut to 'y'; a repeated one leaves it 'y' but moves CheckOutTimes, say
    // from 1 to 2, which is why both are compared.
    if (db.exec(QStringLiteral("UPDATE CY_CheckOut SET isCheckOut = isCheckOut WHERE KTSN = :k AND "
                               "COALESCE(isCheckOut, 'n') = :s AND "
                               "COALESCE(CheckOutTimes, 0) = :t"),
                {{QStringLiteral("k"), ktsn},
                 {QStringLiteral("s"), state.settled ? QStringLiteral("y") : QStringLiteral("n")},
                 {QStringLiteral("t"), state.checkOutTimes}}) != 1)
        throw OrderBillMovedOn();
}

CardTypeBinding ReadCardTypeBinding(Db& headOffice, const QString& cardTypeId)
{
    CardTypeBinding b;
    QSqlQuery q = headOffice.query(QStringLiteral("SELECT isBindAgioItem, isBindGiveItem FROM "
                                                  "HY_CardType WHERE CardTypeID = :t"),
                                   {{QStringLiteral("t"), cardTypeId}});
    if (q.next()) {
        b.found = true;
        // Only 'n' switches a binding off; NULL or an empty value counts as bound.
        b.bindsRates = q.value(0).toString().trimmed() != u"n";
        b.bindsItems = q.value(1).toString().trimmed() != u"n";
    }
    return b;
}

// Rates come first and item rules second, so an item rule can overwrite a rate just written. Such
// a line then appears twice in the result, for example rate 1 to 0.8 and then 0.8 back to 1 with a
// new price. MergeCardLineChanges folds the two into one entry, which UndoCardLineChanges needs.
QList<CardLineChange> ApplyCardTypeRules(Db& db, const CardRuleRequest& rq)
{
    QList<CardLineChange> changes;
    if (!rq.binding.found)
        return changes;
    Db::Transaction tx(db);
    // Comes before any line is read: if the bill has moved on, this throws and nothing has been
    // written.
    HoldCardBill(db, rq.ktsn, rq.bill);
    db.lockRows(
        QStringLiteral("SELECT BuyItemLsh FROM CY_BuyDish WHERE KTSN = :k ORDER BY BuyItemLsh"),
        {{QStringLiteral("k"), rq.ktsn}});
    const Params type{{QStringLiteral("m"), rq.moduleCode}, {QStringLiteral("t"), rq.cardTypeId}};
    if (rq.binding.bindsRates) {
        struct Rate {
            QString typeId, flag;
            Money rate;
        };
        // The rates are read out completely and the query finished before the loop runs further
        // statements on the same connection.
        QList<Rate> rates;
        QSqlQuery r = db.query(QStringLiteral("SELECT ItemTypeID, ItemTypeFalg, ItemAgio FROM "
                                              "HY_CardTypeAgio WHERE MokuanID = :m AND "
                                              "CardTypeID = :t AND isStop = 'n'"),
                               type);
        while (r.next())
            rates.append(
                {r.value(0).toString(), r.value(1).toString(), Money::fromVariant(r.value(2))});
        r.finish();
        for (const Rate& rate : rates) {
            QStringList lines;
            // Leaves out lines closed to discounts, cancelled, given free or belonging to a set.
            QSqlQuery l = db.query(
                QStringLiteral("SELECT BuyItemLsh FROM CY_BuyDish WHERE KTSN = :k AND IsAgio = 'y' "
                               "AND isCancel = 'n' AND isGive = 'n' AND isItemOfSet = 'n' AND "
                               "DishTypeSN = :t AND DishTypeFlag = :f ORDER BY BuyItemLsh"),
                {{QStringLiteral("k"), rq.ktsn},
                 {QStringLiteral("t"), rate.typeId},
                 {QStringLiteral("f"), rate.flag}});
            while (l.next())
                lines << l.value(0).toString();
            l.finish();
            for (const QString& lsh : lines)
                change(db, changes, lsh, {{QStringLiteral("AgioRate"), rate.rate.toString(4)}});
        }
    }
    if (rq.binding.bindsItems) {
        struct Item {
            QString op, code, unit, flag;
            Money number, price;
        };
        QList<Item> items;
        QSqlQuery r = db.query(QStringLiteral("SELECT OpFlag, ItemCode, UnitID, ItemTypeFlg, "
                                              "ItemNumber, ItemPrice FROM HY_CardTypeItem WHERE "
                                              "MokuanID = :m AND CardTypeID = :t ORDER BY ItemLsh"),
                               type);
        while (r.next())
            items.append({r.value(0).toString().trimmed(), r.value(1).toString(),
                          r.value(2).toString(), r.value(3).toString(),
                          Money::fromVariant(r.value(4)), Money::fromVariant(r.value(5))});
        r.finish();
        // The memo is also a marker: the sum below finds what this card already made free by this
        // exact text. Changing the wording would make earlier gifts on open bills uncounted.
        const QString giveMemo = QStringLiteral("会员") + rq.cardNo + QStringLiteral("赠送");
        const QString priceMemo = QStringLiteral("会员") + rq.cardNo + QStringLiteral("优惠");
        for (const Item& item : items) {
            // Rows with any other flag are passed over.
            if (item.op != u"TJ" && item.op != u"ZS")
                continue;
            const Params match{{QStringLiteral("k"), rq.ktsn},
                               {QStringLiteral("c"), item.code},
                               {QStringLiteral("u"), item.unit},
                               {QStringLiteral("f"), item.flag}};
            // A free item is granted per bill: what this card made free already counts.
            Money running;
            // If the card allows 2 free and a line of 2 was made free on an earlier read, running
            // starts at 2 and the next line goes past the limit. For "TJ" it starts at zero,
            // because lines already repriced are still selected below and counted again.
            if (item.op == u"ZS") {
                Params given = match;
                given.insert(QStringLiteral("memo"), giveMemo);
                running = Money::fromVariant(
                    db.scalar(QStringLiteral(
                                  "SELECT COALESCE(SUM(Number), 0) FROM CY_BuyDish WHERE KTSN = :k "
                                  "AND isCancel = 'n' AND isGive = 'y' AND isItemOfSet = 'n' AND "
                                  "DishSN = :c AND UnitID = :u AND DishTypeFlag = :f AND "
                                  "KeyAuditMemo = :memo"),
                              given));
            }
            QList<QPair<QString, Money>> lines;
            // Lines already free are excluded here, so they are not counted a second time on top
            // of the sum above.
            QSqlQuery l =
                db.query(QStringLiteral("SELECT BuyItemLsh, Number FROM CY_BuyDish WHERE "
                                        "KTSN = :k AND isCancel = 'n' AND isGive = 'n' AND "
                                        "isItemOfSet = 'n' AND DishSN = :c AND UnitID = :u "
                                        "AND DishTypeFlag = :f ORDER BY BuyItemLsh"),
                         match);
            while (l.next())
                lines.append({l.value(0).toString(), Money::fromVariant(l.value(1))});
            l.finish();
            for (const auto& [lsh, number] : lines) {
                // Lines are taken whole, in key order, up to the first that would pass the limit.
                // With a limit of 3 and lines of 2, 2 and 1, the first is taken, the second brings
                // the sum to 4 and the loop ends, so the third is not tried.
                running += number;
                if (running > item.number)
                    break;
                // Both kinds set the rate to 1 and IsAgio to 'n', which keeps the rate query above
                // from picking the line up on a later read. "TJ" replaces the price; "ZS" leaves
                // it and marks the full quantity as given.
                if (item.op == u"TJ")
                    change(db, changes, lsh,
                           {{QStringLiteral("AgioRate"), QStringLiteral("1")},
                            {QStringLiteral("IsAgio"), QStringLiteral("n")},
                            {QStringLiteral("Price"), item.price.toString(4)},
                            {QStringLiteral("KeyAuditMemo"), priceMemo},
                            {QStringLiteral("KeyAuditOperator"), rq.operatorName}});
                else
                    change(db, changes, lsh,
                           {{QStringLiteral("AgioRate"), QStringLiteral("1")},
                            {QStringLiteral("IsAgio"), QStringLiteral("n")},
                            {QStringLiteral("isGive"), QStringLiteral("y")},
                            {QStringLiteral("GiveNumber"), number.toString(4)},
                            {QStringLiteral("KeyAuditMemo"), giveMemo},
                            {QStringLiteral("KeyAuditOperator"), rq.operatorName}});
            }
        }
    }
    tx.commit();
    return changes;
}

int UndoCardLineChanges(Db& db, const QString& ktsn, const CardBillState& state,
                        const QList<CardLineChange>& changes)
{
    // Nothing to undo means no transaction and no check of the bill, so this cannot throw
    // OrderBillMovedOn.
    if (changes.isEmpty())
        return 0;
    QStringList keys;
    for (const CardLineChange& c : changes)
        keys << c.lsh;
    // The changes come in the order the rules wrote them; sorting makes the locks go in key order,
    // so two stations do not wait for each other.
    keys.sort();
    int restored = 0;
    Db::Transaction tx(db);
    HoldCardBill(db, ktsn, state);
    for (const QString& lsh : keys)
        db.lockRows(QStringLiteral("SELECT BuyItemLsh FROM CY_BuyDish WHERE BuyItemLsh = :l"),
                    {{QStringLiteral("l"), lsh}});
    // Expects one entry per line. With two, the first would not match the stored line and would be
    // skipped, and the second would restore only the state between them.
    for (const CardLineChange& c : changes) {
        if (readLine(db, c.lsh) != c.after) {
            qCWarning(lcKorvaneError, "card discount of line %s not undone: changed since",
                      qPrintable(c.lsh));
            continue;
        }
        writeLine(db, c.lsh, c.before);
        ++restored;
    }
    tx.commit();
    // Can be smaller than the number of changes, since skipped lines are not counted.
    return restored;
}

// The after map moves on to the latest one because the undo compares the stored line with it. Two
// entries for one line within later are folded as well, since the first is already in kept when
// the second is looked up.
void MergeCardLineChanges(QList<CardLineChange>& kept, const QList<CardLineChange>& later)
{
    for (const CardLineChange& c : later) {
        auto it = std::find_if(kept.begin(), kept.end(),
                               [&](const CardLineChange& k) { return k.lsh == c.lsh; });
        if (it == kept.end())
            kept.append(c);
        else
            it->after = c.after;
    }
}

bool CardRateAllowed(const QString& rule, const QString& kind, Money balance)
{
    // The balance matters only for these two kinds; for others the rules "e" and "b" have no
    // effect.
    const bool stored = kind == u"IdCard" || kind == u"JiCiCard";
    if (rule == u"y")
        return false;
    // Rule "e" refuses the rate while money is left on the card and "b" when none is. With a
    // balance of 50 "e" refuses and "b" allows; at 0 it is the other way round.
    if (rule == u"e" && stored && balance > Money())
        return false;
    if (rule == u"b" && stored && balance <= Money())
        return false;
    return true;
}

} // namespace korvane
