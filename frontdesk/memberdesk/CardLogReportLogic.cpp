/*
 * Turns the card ledger into the four text blocks printed with the card log report. One grouped
 * query supplies the sums; the read loop sorts each group into an opening balance or a movement of
 * the period and collects top-up money by payment kind. Lines are written only after the loop,
 * since closing balances need the opening and period sums complete. Card kinds are handled by
 * index, 0 stored-value, 1 count and 2 points, and that index also selects the text block.
 */
#include "CardLogReportLogic.h"

#include "db/Db.h"
#include "db/Money.h"

#include <QList>
#include <QSqlQuery>

namespace korvane::memberdesk {

namespace {

const QString kBreak = QStringLiteral("\n");

// The shortest decimal form: 300, 12.5, -0.25.
QString shortest(Money m)
{
    // Four decimals are cut back: "12.5000" becomes "12.5" and "300.0000" becomes "300". The check
    // for a point protects whole numbers, as "300" would otherwise shrink to "3". A trimmed "-0"
    // is shown as "0".
    QString t = m.toString(4);
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t == u"-0" ? QStringLiteral("0") : t;
}

// The meaning depends on the card kind. For stored-value cards, value is money and includes bonus,
// the part granted free; for count cards, value is a number of uses and bonus is the money
// received.
struct Totals {
    Money value, points, bonus;
};

} // namespace

CardLogSummary CardLogHeadings()
{
    return {QStringLiteral("充值卡(以发卡店为准):"), QStringLiteral("计次卡(以发卡店为准):"),
            QStringLiteral("积分卡(以发卡店为准):"), QStringLiteral("充值方式(以发卡店为准):")};
}

QString EmptyCardLogStatement()
{
    return QStringLiteral("SELECT * FROM HY_CardValueOpLog WHERE 1 = 0");
}

CardLogSummary BuildCardLogSummaries(Db& ho, const QString& hotelId, const QString& start, const QString& end)
{
    // One pass: rows before the period (Part 0) and in it (Part 1), by kind, operation,
    // payment kind and rate; the few groups are folded below. A stored-value row is in
    // yuan; a count card's money (ZsCardValue) is as handed over, so it is converted at
    // its group's rate, once.
    QSqlQuery q = ho.query(
        QStringLiteral("SELECT CardTypeID, OpTypeFlag, CheckTypeName, "
                       "CASE WHEN CheckoutDate < :s THEN 0 ELSE 1 END AS Part, "
                       "SUM(CardValue), SUM(JiFenValue), SUM(ZsCardValue), ToRmbRate FROM HY_CardValueOpLog "
                       "WHERE FkHotelID = :h AND CardTypeID IN ('IdCard', 'JiCiCard', 'JiFenCard') AND CheckoutDate <= :e "
                       "GROUP BY CardTypeID, OpTypeFlag, CheckTypeName, ToRmbRate, "
                       "CASE WHEN CheckoutDate < :s THEN 0 ELSE 1 END "
                       "ORDER BY CardTypeID, OpTypeFlag, CheckTypeName, ToRmbRate"),
        {{QStringLiteral("h"), hotelId}, {QStringLiteral("s"), start}, {QStringLiteral("e"), end}});
    // The order fixes the kind index used for the arrays, the period keys and the text blocks, so
    // it must not change on its own.
    const QStringList kinds{QStringLiteral("IdCard"), QStringLiteral("JiCiCard"), QStringLiteral("JiFenCard")};
    std::array<Totals, 3> opening{};
    std::array<bool, 3> hasOpening{false, false, false};
    // Period sums per (kind, operation), in the order read.
    QList<std::pair<std::pair<int, QString>, Totals>> period;
    QList<std::pair<QString, Money>> payKinds;
    while (q.next()) {
        // A type that does not match exactly gives -1 and is skipped, which keeps the array
        // indexes below in range.
        const int kind = int(kinds.indexOf(q.value(0).toString()));
        if (kind < 0)
            continue;
        const QString op = q.value(1).toString();
        Totals t{Money::fromVariant(q.value(4)), Money::fromVariant(q.value(5)), Money::fromVariant(q.value(6))};
        // Converting the sum is exact because the rate is part of the grouping: 100 at a rate of
        // 0.9 counts as 90. A missing or zero rate leaves the amount as it is.
        if (kind == 1) {
            const Money rate = Money::fromVariant(q.value(7));
            if (rate > Money())
                t.bonus = t.bonus.times(rate);
        }
        // Rows before the period feed only the opening balances. The continue keeps them out of
        // the period lines and the payment kinds.
        if (q.value(3).toInt() == 0) {
            hasOpening[kind] = true;
            opening[kind].value += t.value;
            opening[kind].points += t.points;
            continue;
        }
        // One operation arrives as several groups when payment kinds or rates differ. The ORDER BY
        // puts them next to each other, so comparing with the last entry is enough to merge them;
        // without that order an operation could get several lines.
        const std::pair<int, QString> key{kind, op};
        if (period.isEmpty() || period.last().first != key)
            period.append({key, Totals{}});
        period.last().second.value += t.value;
        period.last().second.points += t.points;
        period.last().second.bonus += t.bonus;
        // Only top-ups bring in money, and points cards have none. A stored-value top-up of 300
        // with a bonus of 50 counts as 250 received, while a count card counts its converted
        // money. The same payment name may come from both kinds and is then added up.
        if (op == u"CZ" && kind != 2) {
            const QString name = q.value(2).toString();
            const Money received = kind == 0 ? t.value - t.bonus : t.bonus;
            auto it = std::find_if(payKinds.begin(), payKinds.end(), [&](const auto& p) { return p.first == name; });
            if (it == payKinds.end())
                payKinds.append({name, received});
            else
                it->second += received;
        }
    }
    std::sort(payKinds.begin(), payKinds.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    CardLogSummary memo = CardLogHeadings();
    // The break goes before the line, so each block starts with its heading and ends without an
    // empty line.
    auto add = [&memo](int i, const QString& line) { memo[i] += kBreak + line; };
    if (hasOpening[0]) {
        add(0, QStringLiteral("    上期消费结存:") + shortest(opening[0].value));
        add(0, QStringLiteral("    上期积分结存:") + shortest(opening[0].points));
    }
    if (hasOpening[1]) {
        add(1, QStringLiteral("    上期消费结存:") + shortest(opening[1].value));
        add(1, QStringLiteral("    上期积分结存:") + shortest(opening[1].points));
    }
    if (hasOpening[2])
        add(2, QStringLiteral("    上期积分结存:") + shortest(opening[2].points));
    // Closing balances start from the opening ones. Points cards are balanced in points, the other
    // two kinds in value, with their points kept separately.
    std::array<Money, 3> total{opening[0].value, opening[1].value, opening[2].points};
    std::array<Money, 2> periodPoints{};
    // Every operation moves the balance, but for the first two kinds only CZ and XF get lines of
    // their own. With an opening of 500, a CZ of 300 including 50 bonus and an XF of -120, the
    // block shows 250, 50 and 120 and closes at 680.
    for (const auto& [key, t] : period) {
        const auto& [kind, op] = key;
        if (kind == 0) {
            total[0] += t.value;
            periodPoints[0] += t.points;
            if (op == u"CZ") {
                add(0, QStringLiteral("    本期充值:") + shortest(t.value - t.bonus));
                add(0, QStringLiteral("    本期优惠:") + shortest(t.bonus));
            } else if (op == u"XF") {
                // Spending is stored as a negative value, so the sign is turned for display.
                add(0, QStringLiteral("    本期消费:") + shortest(-t.value));
            }
        } else if (kind == 1) {
            total[1] += t.value;
            periodPoints[1] += t.points;
            if (op == u"CZ") {
                add(1, QStringLiteral("本期增加次数:") + shortest(t.value));
                add(1, QStringLiteral("本期实收金额:") + shortest(t.bonus));
            } else if (op == u"XF") {
                add(1, QStringLiteral("本期消费次数:") + shortest(-t.value));
            }
        } else {
            total[2] += t.points;
            add(2, QStringLiteral("    本期积分:") + shortest(t.points));
        }
    }
    // These lines are written even when a kind has no rows at all; they then show 0.
    for (int i = 0; i < 2; ++i) {
        add(i, QStringLiteral("    本期积分:") + shortest(periodPoints[i]));
        add(i, QStringLiteral("本期消费结存:") + shortest(total[i]));
        add(i, QStringLiteral("本期积分结存:") + shortest(opening[i].points + periodPoints[i]));
    }
    add(2, QStringLiteral("本期积分结存:") + shortest(total[2]));
    for (const auto& [name, sum] : payKinds)
        add(3, QStringLiteral("    ") + name + u':' + shortest(sum));
    return memo;
}

} // namespace korvane::memberdesk
