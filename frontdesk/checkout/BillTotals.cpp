/*
 * Turns a party bill's order lines and payment rows into the amount still to pay. Rows are folded
 * into BillSums, which ComputeBillTotals combines with the cashier's typed amounts and rounds by a
 * text mode read from CY_Config. Writing a whole-bill discount rate is a separate path that
 * changes the lines themselves, so sums taken before it are stale and the lines must be summed
 * again.
 */
#include "BillTotals.h"

#include "db/Db.h"
#include "db/HiddenValue.h"
#include "frontdesk/ordering/LineEditsLogic.h"

#include <stdexcept>

namespace korvane {

namespace {

Money billMoney(const QVariant& v)
{
    return Money::fromVariant(v);
}

constexpr std::int64_t BillYuan = Money::Scale;
constexpr std::int64_t BillJiao = Money::Scale / 10;

// Toward zero, to a multiple of the step.
std::int64_t billTruncated(std::int64_t units, std::int64_t step)
{
    return units / step * step;
}

} // namespace

Money LineMoney(const QString& dishTypeFlag, const QString& isMulPrice, Money price, Money number,
                Money itemCheckMoney)
{
    const QString method = isMulPrice.trimmed();
    // A zero ItemCheckMoney counts as not set, so such a timed line falls back to Price × Number
    // instead of costing nothing.
    if (dishTypeFlag.trimmed() == u"TIM" && (method == u"s" || method == u"m" || method == u"t") &&
        !itemCheckMoney.isZero())
        return itemCheckMoney;
    return price.times(number);
}

void AddBillLine(BillSums& s, const BillLineAmounts& l)
{
    const Money one = Money::fromInt(1);
    const Money money = LineMoney(l.dishTypeFlag, l.isMulPrice, l.price, l.number, l.itemCheckMoney);
    // Given-away quantity at full price plus the discount of the rest.
    Money given;
    // The direct product avoids a division when the line is plain Price × Number. Otherwise the
    // given part is a proportional share: 100 for 4 units with 1 given away makes 25. A zero
    // Number leaves it at zero.
    if (money == l.price.times(l.number))
        given = l.price.times(l.giveNumber);
    else if (!l.number.isZero())
        given = money.times(l.giveNumber).dividedBy(l.number);
    // With Price 10, Number 3, GiveNumber 1 and AgioRate 0.8, the line money is 30 and the given
    // part 10; the other 20 lose 4, so 14 is added here.
    s.itemZsMoney += given + (money - given).times(one - l.agioRate);
    s.itemMoney += money;
    s.waiterFeeMoney += l.feeMoney;
    if (l.serverMoney)
        s.itemServerMoney += money;
    if (l.gifts)
        s.itemGiftsMoney += money;
}

BillSums SumBillLines(Db& db, const QString& ktsn)
{
    BillSums s;
    QSqlQuery q = db.query(
        QStringLiteral("SELECT DishTypeFlag, isMulPrice, Price, Number, GiveNumber, AgioRate,"
                       " FeeMoney, isServerMoney, isGifts, ItemCheckMoney FROM CY_BuyDish"
                       " WHERE KTSN = %1 AND isCancel = 'n' AND isItemOfSet = 'n'"
                       " ORDER BY ShowOrder")
            .arg(hiddenValue(db, QStringLiteral("k"))),
        {{QStringLiteral("k"), ktsn}});
    // Columns are read by position, so this list and the SELECT must change together;
    // ItemCheckMoney is column 9 but precedes the two flags in BillLineAmounts.
    while (q.next())
        AddBillLine(s, {q.value(0).toString(), q.value(1).toString(), billMoney(q.value(2)),
                        billMoney(q.value(3)), billMoney(q.value(4)), billMoney(q.value(5)),
                        billMoney(q.value(6)), billMoney(q.value(9)),
                        q.value(7).toString() == u"y", q.value(8).toString() == u"y"});
    q.finish();
    QSqlQuery p = db.query(QStringLiteral("SELECT RealMoney, ToRmbRate FROM CY_CheckOutDetail"
                                          " WHERE KTSN = :k"),
                           {{QStringLiteral("k"), ktsn}});
    while (p.next())
        s.checkMoney += billMoney(p.value(0)).times(billMoney(p.value(1)));
    return s;
}

QString RoundingModeOf(const QVariant& setting)
{
    const QString mode = setting.toString().trimmed();
    return mode.isEmpty() ? QStringLiteral("0") : mode;
}

QString RoundingModeSetting(Db& db, const QString& moduleCode)
{
    return RoundingModeOf(
        db.scalar(QStringLiteral("SELECT IsDefaultLtAgio FROM CY_Config WHERE MokuanID = :m"),
                  {{QStringLiteral("m"), moduleCode}}));
}

Money RoundBillAmount(Money amount, const QString& mode, RoundingTable table)
{
    const std::int64_t v = amount.units();
    // Truncation is toward zero, so f carries the sign of the amount: -12.5 splits into -12 and
    // -0.5.
    const std::int64_t whole = billTruncated(v, BillYuan);
    const std::int64_t f = v - whole;
    std::int64_t r = v;
    if (mode == u"1") {
        r = billTruncated(v, 10 * BillYuan);
    } else if (mode == u"2") {
        const std::int64_t tens = billTruncated(v, 10 * BillYuan);
        // 123 becomes 120 while 127 stays 127. A negative amount has a remainder at or below zero,
        // so it is always cut to the tens.
        r = v - tens < 5 * BillYuan ? tens : v;
    } else if (mode == u"3") {
        r = whole;
    } else if (mode == u"4") {
        r = f >= BillYuan / 2 ? whole + BillYuan : (f <= -BillYuan / 2 ? whole - BillYuan : whole);
    } else if (mode == u"5") {
        r = f == 0 ? v : (v > 0 ? whole + BillYuan : whole);
    } else if (mode == u"6" || mode == u"7") {
        const std::int64_t jiao = billTruncated(f, BillJiao);
        const std::int64_t rest = f - jiao; // below the jiao, as ten-thousandths
        // For 123.4567 the rest is 0.0567, which reaches both thresholds (0.05 and 0.01), so both
        // modes give 123.50. For 123.4067 it is 0.0067: mode "6" and the front desk's mode "7"
        // give 123.40, while the ticket office keeps 123.4067.
        const std::int64_t threshold = mode == u"6" ? BillJiao / 2 : BillJiao / 10;
        if (rest >= threshold)
            r = whole + jiao + BillJiao;
        else if (mode == u"6" || table == RoundingTable::FrontDesk)
            r = whole + jiao;
    }
    return Money::fromUnits(r);
}

BillTotals ComputeBillTotals(const BillSums& sums, const BillInputs& in,
                             const QString& roundingMode)
{
    BillTotals t;
    t.serverFee = in.serverMoney + sums.itemServerMoney.times(in.serverRate);
    t.sumMoney = sums.itemMoney + sums.waiterFeeMoney + in.appendMoney + t.serverFee;
    // Coupons beyond the coupon-eligible money give no change.
    t.inGiftsMoreMoney =
        sums.itemGiftsMoney <= in.inGiftsMoney ? in.inGiftsMoney - sums.itemGiftsMoney : Money();
    t.agioZsMoney = sums.itemZsMoney + in.cashAgioMoney + in.inGiftsMoney - t.inGiftsMoreMoney;
    const Money v = t.sumMoney - t.agioZsMoney;
    // Adding the difference to the discounts keeps sumMoney - agioZsMoney equal to the rounded
    // amount: 123.45 in mode "3" gives a difference of 0.45 and leaves 123. Payments come off
    // after the rounding.
    t.roundingDifference = v - RoundBillAmount(v, roundingMode);
    t.agioZsMoney += t.roundingDifference;
    t.realMoney = t.sumMoney - t.agioZsMoney - sums.checkMoney;
    return t;
}

int ApplyBillDiscountRate(Db& db, const QString& ktsn, Money rate, const QString& station)
{
    if (rate < Money() || rate > Money::fromInt(1))
        throw std::invalid_argument("bill discount rate outside 0..1");
    // One commit for the whole bill: never half of it at the new rate, and one WAL flush
    // rather than one a line.
    Db::Transaction tx(db);
    // The window's bill, taken before its lines are read: a settlement at another desk
    // either waits for this or has moved the bill on, and then nothing is written.
    holdOrderBill(db, ktsn, station);
    QSqlQuery q = db.query(
        QStringLiteral("SELECT BuyItemLsh, AgioRate, LowerAgioRate FROM CY_BuyDish"
                       " WHERE KTSN = :k AND isCancel = 'n' AND COALESCE(isCheckOut, 'n') = 'n'"
                       " AND isItemOfSet = 'n' AND isGive = 'n'"
                       " AND COALESCE(VipType, '') = '' AND IsAgio = 'y' ORDER BY ShowOrder"),
        {{QStringLiteral("k"), ktsn}});
    struct Change {
        QString key;
        Money was, wanted;
    };
    QList<Change> changes;
    while (q.next()) {
        const Money lower = billMoney(q.value(2));
        // The line's floor wins: a bill rate of 0.8 against LowerAgioRate 0.85 writes 0.85. Lines
        // already at the wanted rate are neither written nor counted.
        const Money wanted = rate < lower ? lower : rate;
        if (wanted != billMoney(q.value(1)))
            changes.append({q.value(0).toString(), billMoney(q.value(1)), wanted});
    }
    q.finish();
    // Matching the old rate and the live flags makes the row count show whether the line is still
    // as read. Any count but 1 raises before the commit, so updates made earlier in the loop are
    // not committed either.
    for (const Change& c : changes)
        if (db.exec(QStringLiteral("UPDATE CY_BuyDish SET AgioRate = :r WHERE BuyItemLsh = :l"
                                   " AND isCancel = 'n' AND COALESCE(isCheckOut, 'n') = 'n'"
                                   " AND AgioRate = :was"),
                    {{QStringLiteral("r"), c.wanted.toSqlValue()},
                     {QStringLiteral("l"), c.key},
                     {QStringLiteral("was"), c.was.toSqlValue()}}) != 1)
            throw LineChangedError();
    tx.commit();
    return int(changes.size());
}

} // namespace korvane
