/*
 * Checks the settled bills of one day by reading them back and comparing, and writes nothing to
 * either database. The first check adds up the lines of each bill again and sets them against the
 * sums stored on its settlement. The second takes the bills shown a card, looks up at the head
 * office and the branch what that card grants, and judges the bill's rate and its lines by it.
 * Both return an InvariantResult with a count, the SQL and a text for each mismatch.
 */
#include "SettledBillInvariants.h"

#include "db/Db.h"
#include "frontdesk/checkout/BillTotals.h"
#include "ticketdesk/tickets/TicketMachineRow.h"

#include <QHash>
#include <QSqlQuery>
#include <optional>

namespace korvane::venueday {

namespace {

Money amount(const QVariant& v)
{
    return Money::fromVariant(v);
}

} // namespace

InvariantResult checkSettledBillLines(Db& branch, const QDate& day)
{
    const Params p{{QStringLiteral("day"), day.toString(QStringLiteral("yyyy-MM-dd"))}};

    // The lines summed the way the settlement sums them, head by head: one row a line.
    InvariantResult changed;
    changed.name = QStringLiteral("settled bill's lines = its settlement's sums (item money, "
                                  "gives and discounts)");
    // The tests on L stand in the ON clause, not in WHERE, so a bill whose lines were all
    // cancelled still gives one row, with nulls for L, and is judged with empty sums. The order by
    // CKSN matters as well: the loop below closes a bill when CKSN changes.
    const QString sql = QStringLiteral(
        "SELECT H.CKSN, H.KTSN, H.ItemMoney, H.ItemGiveMoney, L.BuyItemLsh, L.DishTypeFlag, "
        "L.isMulPrice, L.Price, L.Number, "
        "L.GiveNumber, L.AgioRate, L.FeeMoney, L.ItemCheckMoney, L.isServerMoney, L.isGifts "
        "FROM CY_CheckOut H LEFT JOIN CY_BuyDish L ON L.KTSN = H.KTSN AND L.isCancel = 'n' AND "
        "L.isItemOfSet = 'n' WHERE H.isCheckOut = 'y' AND H.CheckoutDate = :day ORDER BY "
        "H.CKSN, L.BuyItemLsh");
    changed.sql = sql;
    // The kept text has the date written in, so it can be run by hand; the query itself binds the
    // parameter.
    changed.sql.replace(QStringLiteral(":day"),
                        u'\'' + p.value(QStringLiteral("day")).toString() + u'\'');
    struct Head {
        QString cksn, ktsn;
        BillSums settled, now;
    };
    // Money is compared exactly, without tolerance: a bill settled at 300 whose line of 20 was
    // cancelled later now adds up to 280 and is listed.
    auto judge = [&changed](const Head& h) {
        ++changed.checked;
        const BillSums& s = h.settled;
        const BillSums& n = h.now;
        if (s.itemMoney == n.itemMoney && s.itemZsMoney == n.itemZsMoney)
            return;
        changed.offends << QStringLiteral("%1 (%2): settled item money %3, gives and discounts "
                                          "%4; its lines now %5, %6")
                               .arg(h.cksn, h.ktsn, s.itemMoney.toString(),
                                    s.itemZsMoney.toString(), n.itemMoney.toString(),
                                    n.itemZsMoney.toString());
    };
    std::optional<Head> head;
    QSqlQuery q = branch.query(sql, p);
    while (q.next()) {
        const QString cksn = q.value(0).toString();
        // Rows A, A, B judge A when B arrives; B is judged after the loop, as no later row closes
        // it. The head's columns repeat on its rows, so they are read at the first one.
        if (!head || head->cksn != cksn) {
            if (head)
                judge(*head);
            head = Head{cksn, q.value(1).toString(), {}, {}};
            head->settled.itemMoney = amount(q.value(2));
            head->settled.itemZsMoney = amount(q.value(3));
        }
        if (q.isNull(4))
            continue; // a bill without lines
        // The values go in by position, columns 5 to 14 in the order of the SELECT; several
        // neighbours are Money, so a swap would still compile and add up wrongly.
        AddBillLine(head->now, {q.value(5).toString(), q.value(6).toString(), amount(q.value(7)),
                                amount(q.value(8)), amount(q.value(9)), amount(q.value(10)),
                                amount(q.value(11)), amount(q.value(12)),
                                q.value(13).toString() == u"y", q.value(14).toString() == u"y"});
    }
    if (head)
        judge(*head);
    return changed;
}

InvariantResult checkCardBills(Db& branch, Db& ho, const QDate& day,
                               const QList<CardBill>& bills)
{
    InvariantResult r;
    r.name = QStringLiteral("bill shown a card at the ticket office carries what the card gives");
    const QString module = QLatin1String(TicketdeskModule);
    const QString lines = QStringLiteral(
        "SELECT L.BuyItemLsh, L.DishSN, L.UnitID, L.DishTypeSN, L.DishTypeFlag, L.AgioRate, "
        "L.Price, L.IsAgio, L.isGive, H.AgioRate FROM CY_CheckOut H JOIN CY_BuyDish L ON L.KTSN = "
        "H.KTSN AND L.isCancel = 'n' AND L.isItemOfSet = 'n' WHERE H.KTSN = :k AND H.isCheckOut "
        "= 'y' AND H.CheckoutDate = :day ORDER BY L.BuyItemLsh");
    r.sql = lines;
    for (const CardBill& b : bills) {
        ++r.checked;
        const Params card{{QStringLiteral("c"), b.card}};
        // The card's own rate at the ticket office and its type, as the card dialog reads them.
        QString typeId;
        Money rate = Money::fromInt(1);
        // Each variant returns the type in column 0 and the rate in column 1. The last one serves
        // any other kind and gives no type, so the type lookup below is skipped and just the
        // bill's rate is judged.
        QSqlQuery c = ho.query(
            b.cardKind == u"IdCard"
                ? QStringLiteral("SELECT CardTypeID, JSFRate FROM HY_Member WHERE MemberID = :c")
            : b.cardKind == u"JiFenCard"
                ? QStringLiteral("SELECT CardTypeID, JSFRate FROM HY_JFAgioCardDetail WHERE "
                                 "CardCode = :c")
                : QStringLiteral("SELECT '', AgioRate FROM HY_QianYueKF WHERE WldwID = :c"),
            card);
        // An unknown card is reported and its lines are left alone, as there is nothing to compare
        // them with.
        if (!c.next()) {
            r.offends << QStringLiteral("bill %1: card %2 %3 not found").arg(b.ktsn, b.cardKind,
                                                                               b.card);
            continue;
        }
        typeId = c.value(0).toString().trimmed();
        if (!c.isNull(1))
            rate = amount(c.value(1));
        c.finish();
        bool bindsRates = false, bindsItems = false;
        if (!typeId.isEmpty() && b.cardKind != u"GuaZhang") {
            QSqlQuery t = ho.query(QStringLiteral("SELECT isBindAgioItem, isBindGiveItem FROM "
                                                  "HY_CardType WHERE CardTypeID = :t"),
                                   {{QStringLiteral("t"), typeId}});
            if (t.next()) {
                // Anything but n turns a binding on, an empty value included; a type with no row
                // leaves both off.
                bindsRates = t.value(0).toString().trimmed() != u"n";
                bindsItems = t.value(1).toString().trimmed() != u"n";
            }
        }
        const Params type{{QStringLiteral("t"), typeId}, {QStringLiteral("m"), module}};
        QHash<QString, Money> categoryRates;
        if (bindsRates) {
            QSqlQuery a = branch.query(
                QStringLiteral("SELECT ItemTypeFalg, ItemTypeID, ItemAgio FROM HY_CardTypeAgio "
                               "WHERE CardTypeID = :t AND MokuanID = :m AND isStop = 'n'"),
                type);
            while (a.next())
                categoryRates.insert(a.value(0).toString() + u'|' + a.value(1).toString(),
                                     amount(a.value(2)));
        }
        struct MemberPrice {
            Money price, number, used;
        };
        QHash<QString, MemberPrice> memberPrices;
        if (bindsItems) {
            QSqlQuery i = branch.query(
                QStringLiteral("SELECT ItemTypeFlg, ItemCode, UnitID, ItemPrice, ItemNumber FROM "
                               "HY_CardTypeItem WHERE CardTypeID = :t AND MokuanID = :m AND "
                               "OpFlag = 'TJ' ORDER BY ItemLsh"),
                type);
            while (i.next()) {
                const QString key = i.value(0).toString() + u'|' + i.value(1).toString() + u'|' +
                                    i.value(2).toString();
                // The first row by ItemLsh wins when a key comes twice.
                if (!memberPrices.contains(key))
                    memberPrices.insert(key, {amount(i.value(3)), amount(i.value(4)), Money()});
            }
        }
        // A card rate of 0.85 is expected on the bill as 0.85 when the desk allows it and the type
        // has no category rates; otherwise the bill must stand at 1.
        const Money head = b.rateAllowed && !bindsRates ? rate : Money::fromInt(1);
        bool found = false;
        QSqlQuery l = branch.query(lines, {{QStringLiteral("k"), b.ktsn},
                                           {QStringLiteral("day"),
                                            day.toString(QStringLiteral("yyyy-MM-dd"))}});
        while (l.next()) {
            const QString lsh = l.value(0).toString();
            if (!found && amount(l.value(9)) != head)
                r.offends << QStringLiteral("bill %1 (card %2): rate %3 on the bill, the card "
                                            "gives %4")
                                 .arg(b.ktsn, b.card, amount(l.value(9)).toString(),
                                      head.toString());
            // Set before given lines are skipped, so a bill of given lines alone still counts as
            // settled. The bill's rate, the same on its rows, is compared once.
            found = true;
            if (l.value(8).toString() == u"y")
                continue; // a given line keeps what it had
            const QString flag = l.value(4).toString();
            const Money lineRate = amount(l.value(5)), price = amount(l.value(6));
            auto mp = memberPrices.find(flag + u'|' + l.value(1).toString() + u'|' +
                                        l.value(2).toString());
            // The allowance counts lines, not quantities. With number 2 and three such lines, the
            // first two must show the member price at rate 1, and the third is judged by its
            // category rate.
            if (mp != memberPrices.end() && mp->used < mp->number) {
                mp->used += Money::fromInt(1);
                if (price != mp->price || lineRate != Money::fromInt(1))
                    r.offends << QStringLiteral("bill %1 (card %2): line %3 at %4 rate %5, the "
                                                "member price is %6")
                                     .arg(b.ktsn, b.card, lsh, price.toString(),
                                          lineRate.toString(), mp->price.toString());
                continue;
            }
            const auto cat = categoryRates.constFind(flag + u'|' + l.value(3).toString());
            // A line not marked as discountable, or of a category without a rate, is left
            // unjudged.
            if (cat != categoryRates.cend() && l.value(7).toString() == u"y" && lineRate != *cat)
                r.offends << QStringLiteral("bill %1 (card %2): line %3 at rate %4, its category "
                                            "%5")
                                 .arg(b.ktsn, b.card, lsh, lineRate.toString(), cat->toString());
        }
        if (!found)
            r.offends << QStringLiteral("bill %1 shown card %2 is not settled on the day")
                             .arg(b.ktsn, b.card);
    }
    return r;
}

} // namespace korvane::venueday
