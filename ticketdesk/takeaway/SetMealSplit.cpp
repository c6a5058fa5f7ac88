/*
 * Rewrites the part lines of each unsettled set on a bill so that their quantities, prices and
 * rate follow the set line. Sets and parts are read with row locks inside one transaction and then
 * updated by key, so the figures read still hold at the commit. Part quantities are multiplied in
 * place, so one settlement must run this only once.
 */
#include "SetMealSplit.h"

#include "TakeawayRows.h"
#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

int SplitSetMealPrices(Db& db, const QString& ktsn)
{
    Db::Transaction tx(db);
    struct Line {
        QString key;
        Money number, price, rate;
    };
    // Taken as read: the prices are shared out from figures no other station changes
    // meanwhile.
    auto read = [&db](const QString& sql, const Params& p) {
        QList<Line> out;
        QSqlQuery q = db.selectForUpdate(sql, p);
        while (q.next())
            out.append({q.value(0).toString(), Money::fromVariant(q.value(1)),
                        Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3))});
        return out;
    };
    const QList<Line> sets = read(
        QStringLiteral("SELECT BuyItemLsh, Number, Price, AgioRate FROM CY_BuyDish WHERE KTSN = "
                       ":k AND DishTypeFlag = 'SET' AND isCancel = 'n' AND COALESCE(isCheckOut, "
                       "'n') <> 'y' AND COALESCE(isItemOfSet, 'n') <> 'y' ORDER BY ShowOrder, "
                       "BuyItemLsh"),
        {{QStringLiteral("k"), ktsn}});
    for (const Line& set : sets) {
        const QList<Line> parts = read(
            QStringLiteral("SELECT BuyItemLsh, Number, Price, AgioRate FROM CY_BuyDish WHERE "
                           "KTSN = :k AND ParentBuyItemSN = :p AND isCancel = 'n' AND "
                           "isItemOfSet = 'y' ORDER BY ShowOrder, BuyItemLsh"),
            {{QStringLiteral("k"), ktsn}, {QStringLiteral("p"), set.key}});
        Money total;
        QList<Money> counts, values;
        for (const Line& part : parts) {
            const Money n = part.number.isZero() ? Money::fromInt(1) : part.number;
            counts << n;
            values << n.times(part.price);
            total += values.last();
        }
        // Example: a set of 2 at 10 is due 20. Parts of 1 x 9 and 2 x 3 are worth 9 and 6, total
        // 15. The first gets 20 x 9 / 15 = 12 over 2 pieces, price 6; the last gets 20 - 12 = 8
        // over 4 pieces, price 2.
        const Money due = set.number.times(set.price);
        Money given;
        for (int i = 0; i < parts.size(); ++i) {
            const Money number = set.number.times(counts[i]);
            Money price = parts[i].price;
            // Guards both divisions: when the parts have no value or the set's quantity is 0 the
            // price stays, yet quantity and rate are still written.
            if (!total.isZero() && !number.isZero()) {
                const bool last = i == parts.size() - 1;
                const Money share = last ? due - given : due.times(values[i]).dividedBy(total);
                price = share.dividedBy(number);
                // Adds what the divided price really yields, not the share, so rounding in the
                // earlier parts falls to the last one.
                given += price.times(number);
            }
            db.exec(QStringLiteral("UPDATE CY_BuyDish SET Number = :n, Price = :p, AgioRate = :r "
                                   "WHERE BuyItemLsh = :k"),
                    {{QStringLiteral("n"), number.toSqlValue()},
                     {QStringLiteral("p"), price.toSqlValue()},
                     {QStringLiteral("r"), set.rate.toSqlValue()},
                     {QStringLiteral("k"), parts[i].key}});
        }
    }
    tx.commit();
    return int(sets.size());
}

} // namespace korvane
