/*
 * Reckons what a ticket-office bill costs and which coupons it earns. The coupon settings are
 * loaded from the branch database first and passed to the reckoning, which itself touches neither
 * database nor window. Checks come first, then discounts and rounding, then the coupons given. A
 * refusal by the early checks leaves computed false; one over the coupon bands comes after the
 * amounts are reckoned, so computed is true while ok is false. Small helpers turn rounding modes
 * into list positions and back.
 */
#include "CheckoutTotals.h"

#include "db/Db.h"
#include "frontdesk/checkout/BillTotals.h"

#include <QSqlQuery>

namespace korvane {

namespace {

const Money Zero;
const Money One = Money::fromInt(1);

// Takes the totals by value, so a refusal still carries whatever was reckoned before it, such as
// sumMoney.
CheckoutTotals refused(CheckoutTotals t, const char* message, const char* focus = "")
{
    t.ok = false;
    t.message = QString::fromUtf8(message);
    t.focus = QString::fromLatin1(focus);
    return t;
}

// Whole yuan, the fraction dropped toward zero.
Money wholeYuan(Money v)
{
    return Money::fromUnits(v.units() / Money::Scale * Money::Scale);
}

// Tens of yuan, five up.
Money roundedTens(Money v)
{
    // 34 drops to 30 and stays there, since 4 is below 5; 35 drops to 30 and goes up to 40.
    const Money tens = RoundBillAmount(v, QStringLiteral("1"));
    return v - tens < Money::fromInt(5) ? tens : tens + Money::fromInt(10);
}

} // namespace

bool CouponRules::gateOpen(const QString& kind) const
{
    if (kind == u"IdCard")
        return member == u"y";
    if (kind == u"JiCiCard")
        return countCard == u"y";
    if (kind == u"JiFenCard")
        return pointsCard == u"y";
    if (kind == u"GuaZhang")
        return credit == u"y";
    // An empty kind counts as an ordinary guest; the window clears the kind when a card read is
    // given up.
    if (kind == u"CallCard" || kind == u"NorClient" || kind.isEmpty())
        return plain == u"y";
    if (kind == u"YhkCard")
        return discountCard == u"y";
    return false;
}

CouponRules LoadCouponRules(Db& branch, const QString& moduleCode)
{
    CouponRules r;
    // Columns are read by position below, so the select list and the indexes must change together.
    // Without a row isGifts stays empty and no coupons are given.
    QSqlQuery q = branch.query(
        QStringLiteral("SELECT isGifts, isSwitchGiveGifts, isGiftsNorm, GiftsNormPercent, "
                       "isMemberClient, isJiCiCardClient, isJiFenCardClient, isGuaZhangClient, "
                       "isNorClient, isYHKClient FROM CY_Config WHERE MokuanID = :m"),
        {{QStringLiteral("m"), moduleCode}});
    if (q.next()) {
        const auto t = [&](int i) { return q.value(i).toString().trimmed(); };
        r.isGifts = t(0);
        r.isSwitchGiveGifts = t(1);
        r.norm = t(2);
        r.percent = Money::fromVariant(q.value(3));
        r.member = t(4);
        r.countCard = t(5);
        r.pointsCard = t(6);
        r.credit = t(7);
        r.plain = t(8);
        r.discountCard = t(9);
    }
    q.finish();
    QSqlQuery b = branch.query(QStringLiteral(
        "SELECT XfDownLimit, XfUpLimit, GiftsMoney FROM HY_CheckOutGifts ORDER BY XfDownLimit"));
    while (b.next())
        r.bands.append({Money::fromVariant(b.value(0)), Money::fromVariant(b.value(1)),
                        Money::fromVariant(b.value(2))});
    return r;
}

CheckoutTotals RecalcTotals(const CheckoutInputs& in, const CouponRules& coupons)
{
    CheckoutTotals t;
    t.outGifts = in.outGifts;
    t.cashAgioMoney = in.cashAgioMoney;
    if (in.giveMoney < Zero)
        return refused(t, "项目折扣赠送小计不能小于0!");
    if (in.rate > One || in.rate < Zero)
        return refused(t, "总金额折扣率不能大于1或小于0!", "EdtCashAgioRate");
    if (in.appendMoney < Zero)
        return refused(t, "附加费不能小于0!", "dbAppendMoney");
    if (in.inGifts < Zero)
        return refused(t, "收回赠劵不能小于0!", "DbInGiftsMoney");
    if (in.cashAgioMoney < Zero)
        return refused(t, "金额折扣不能小于0!", "dbCashAgioMoney");
    if (in.deposit < Zero)
        return refused(t, "押金不能小于0!");
    t.sumMoney = in.itemMoney + in.appendMoney;
    t.sumStored = true;
    if (t.sumMoney < Zero)
        return refused(t, "总金额不能小于0!");
    if (in.cashAgioMoney > t.sumMoney - in.giveMoney)
        return refused(t, "金额折扣不能大于(总金额-项目折扣/赠送小计)!", "dbCashAgioMoney");

    // Coupons beyond what the items accept are left over: 20 handed in against 15 accepted gives
    // more 5 and 15 used. With a rate base of 80 and a surcharge of 10 the base becomes 75, and
    // rate 0.9 takes off 7.50.
    const Money inGifts = in.inGifts;
    Money base = in.rateBase + in.appendMoney;
    Money more = inGifts > in.itemGifts ? inGifts - in.itemGifts : Zero;
    // The coupons that are used stand in for money the rate would otherwise discount.
    base = base > inGifts - more ? base - (inGifts - more) : Zero;
    // Kept to the last decimal: the rounding mode alone decides what the guest pays.
    const Money rateDiscount = base.times(One - in.rate);
    Money z = rateDiscount + in.giveMoney + in.cashAgioMoney + inGifts - more;
    const Money due = t.sumMoney - z - in.deposit;
    const Money rounded = RoundBillAmount(due, in.roundingMode, RoundingTable::TicketOffice);
    t.roundingAmount = due - rounded;
    t.rateBase = base;

    // Worked back from the rounded due, so the rounding amount becomes part of the discounts
    // shown.
    z = t.sumMoney - (rounded + in.deposit);
    if (z > t.sumMoney)
        z = t.sumMoney;
    t.agioZsMoney = z;
    // A rounded due of -10 with an amount discount of 30 lowers that discount to 20.
    if (rounded < Zero && t.cashAgioMoney > Zero) {
        const Money over = -rounded;
        t.cashAgioMoney = t.cashAgioMoney > over ? t.cashAgioMoney - over : Zero;
    }
    more = Zero;
    if (!inGifts.isZero())
        more = inGifts - (z - (in.giveMoney + t.cashAgioMoney + t.roundingAmount + rateDiscount));
    t.inGiftsMore = more < Zero ? Zero : more;
    t.realMoney = t.sumMoney - z - in.deposit;
    t.computed = true;

    // Coupons the guest is given.
    if (coupons.isGifts != u"y") {
        t.outGifts = Zero;
        return t;
    }
    if (coupons.isSwitchGiveGifts != u"y" && (in.rate != One || !in.cashAgioMoney.isZero())) {
        // Without the switch only a bill without any whole-bill discount earns coupons.
        t.outGifts = Zero;
        return t;
    }
    // A closed gate keeps the coupon amount that came in, unlike the two exits above, which set it
    // to zero.
    if (!coupons.gateOpen(in.clientKind))
        return t;
    // The coupon-earning amount less the coupons really used: 15 - 20 + 5 = 0.
    const Money x = in.itemGifts - inGifts + t.inGiftsMore;
    if (coupons.norm == u"0") {
        t.outGifts = wholeYuan(x.times(coupons.percent));
    } else if (coupons.norm == u"1") {
        t.outGifts = roundedTens(x.times(coupons.percent));
    } else if (coupons.norm == u"2") {
        for (const CouponRules::Band& b : coupons.bands) {
            if (b.from <= x && b.to > x) {
                t.outGifts = b.gifts;
                return t;
            }
        }
        t.outGifts = Zero;
        return refused(t, "会员管理中的赠劵与参与赠券折扣的项目金额基准没有设置完整,"
                          "请重新设置后再结帐!");
    }
    return t;
}

QStringList RoundingModeCaptions()
{
    return {QStringLiteral("不抹零"),       QStringLiteral("抹去小于10元的零头"),
            QStringLiteral("抹去小于5元的零头"), QStringLiteral("抹去小于1元的零头"),
            QStringLiteral("四舍五入到元"), QStringLiteral("向后取整到元"),
            QStringLiteral("四舍五入到角"), QStringLiteral("向后取整到角")};
}

QString ChangeRoundingMode(int index)
{
    // A combo box with nothing selected has index -1 and so gives "0".
    return index >= 0 && index <= 7 ? QString::number(index) : QStringLiteral("0");
}

int DefaultRoundingIndex(const QString& setting)
{
    bool ok = false;
    const int n = setting.trimmed().toInt(&ok);
    // The length check refuses text such as "07", which toInt would read as 7.
    return ok && n >= 0 && n <= 7 && setting.trimmed().size() == 1 ? n : 0;
}

} // namespace korvane
