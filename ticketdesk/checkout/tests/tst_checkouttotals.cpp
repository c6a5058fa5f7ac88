/*
 * Feeds tables of checkout inputs to RecalcTotals and compares the sums, refusals and coupons that
 * come back with expected text. In the table-driven tests a _data slot builds the rows from bill()
 * and the coupon helpers, and its partner fetches one row, runs the calculation once and checks
 * the result. Each row stores its own copy of the inputs, so rows don't influence one another when
 * they run. Inside a _data slot the order of statements does matter, because several rows reuse
 * one input object that is changed step by step.
 */
#include "TestMain.h"
#include "ticketdesk/checkout/CheckoutTotals.h"

#include <QTest>

// QTest keeps table cells as QMetaType values, so both structs are declared before addColumn uses
// them. The macro specialises a Qt template and has to stand outside any namespace, hence the
// qualified names.
Q_DECLARE_METATYPE(korvane::CheckoutInputs)
Q_DECLARE_METATYPE(korvane::CouponRules)

using namespace korvane;
static QString U(const char* s) { return QString::fromUtf8(s); }
// Amounts go in as decimal text, so a border such as 124.99 reaches Money without passing through
// a double.
static Money M(const char* s) { return Money::fromString(QString::fromLatin1(s)); }

// The checkout's arithmetic without the window: rounding modes and their borders, the
// rate base, coupons handed in and given, the deposit, and the order of the refusals.
class TstCheckoutTotals : public QObject {
    Q_OBJECT

    // A bill of T whose lines are all discountable and all earn coupons.
    static CheckoutInputs bill(const char* t)
    {
        CheckoutInputs in;
        // The three sums start equal, so with the other fields untouched a rate applies to the
        // whole bill and coupons handed in are accepted up to its total. Rows that need a narrower
        // base or a lower coupon limit overwrite just that field.
        in.itemMoney = M(t);
        in.rateBase = M(t);
        in.itemGifts = M(t);
        return in;
    }
    static CouponRules noCoupons() { return {}; }
    static CouponRules coupons(const char* norm, const char* percent)
    {
        CouponRules r;
        // All three switches start on; the coupon rows turn one off at a time to show what it does
        // alone.
        r.isGifts = r.isSwitchGiveGifts = r.plain = QStringLiteral("y");
        r.norm = QString::fromLatin1(norm);
        r.percent = M(percent);
        // Each band is lower border, upper border, coupons given. The lower border belongs to the
        // band and the upper one does not: 179.99 earns 10, 180 earns 20, and 360 lies in no band.
        r.bands = {{M("0"), M("180"), M("10")}, {M("180"), M("360"), M("20")}};
        return r;
    }

private slots:
    void totals_data()
    {
        QTest::addColumn<CheckoutInputs>("in");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("rounding");
        QTest::addColumn<QString>("zs");
        QTest::addColumn<QString>("more");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("base");
        const auto mode = [](const char* t, int m) {
            CheckoutInputs in = bill(t);
            in.roundingMode = QString::number(m);
            return in;
        };
        // The input is taken by value, so a caller may go on changing its object after the row is
        // stored. The last three expectations default to no surplus coupons, no amount discount
        // left and a derived rate base.
        const auto row = [&](const char* name, CheckoutInputs in, const char* due, const char* r,
                             const char* zs, const char* more = "0.00", const char* cash = "0.00",
                             const char* base = nullptr) {
            // Without an explicit base the expectation is the rate base plus the surcharge. Rows
            // where something else moves the base, such as coupons handed in, must pass it
            // themselves.
            const QString b = base ? QString::fromLatin1(base)
                                   : (in.rateBase + in.appendMoney).toString(2);
            QTest::newRow(name) << in << QString::fromLatin1(due) << QString::fromLatin1(r)
                                << QString::fromLatin1(zs) << QString::fromLatin1(more)
                                << QString::fromLatin1(cash) << b;
        };
        // The rounding amount is the exact sum minus the due: positive when rounding favours the
        // guest (123.45 to 120.00 gives 3.45), negative when it goes up (123.50 to 124.00 gives
        // -0.50). With no other discount, the zs column equals it.
        row("123.45 mode 0", mode("123.45", 0), "123.45", "0.00", "0.00");
        row("123.45 mode 1", mode("123.45", 1), "120.00", "3.45", "3.45");
        row("123.45 mode 2", mode("123.45", 2), "120.00", "3.45", "3.45");
        // Mode 2 depends on the last yuan digit: below 5 it drops to the ten, so 124.99 becomes
        // 120.00, while from 125.00 upwards the sum stays as it is, cents included.
        row("127.45 mode 2", mode("127.45", 2), "127.45", "0.00", "0.00");
        row("124.99 mode 2", mode("124.99", 2), "120.00", "4.99", "4.99");
        row("125.00 mode 2", mode("125.00", 2), "125.00", "0.00", "0.00");
        row("123.45 mode 3", mode("123.45", 3), "123.00", "0.45", "0.45");
        row("123.45 mode 4", mode("123.45", 4), "123.00", "0.45", "0.45");
        row("123.49 mode 4", mode("123.49", 4), "123.00", "0.49", "0.49");
        // Mode 4 rounds half up to the yuan: 123.49 falls to 123, 123.50 rises to 124.
        row("123.50 mode 4", mode("123.50", 4), "124.00", "-0.50", "-0.50");
        row("123.45 mode 5", mode("123.45", 5), "124.00", "-0.55", "-0.55");
        row("123.00 mode 5", mode("123.00", 5), "123.00", "0.00", "0.00");
        row("123.45 mode 6", mode("123.45", 6), "123.50", "-0.05", "-0.05");
        row("123.44 mode 6", mode("123.44", 6), "123.40", "0.04", "0.04");
        row("123.45 mode 7", mode("123.45", 7), "123.50", "-0.05", "-0.05");
        // Mode 7 goes up to the next jiao from a single fen, whereas 123.40 is already on the
        // border and must not move.
        row("123.41 mode 7", mode("123.41", 7), "123.50", "-0.09", "-0.09");
        row("123.40 mode 7", mode("123.40", 7), "123.40", "0.00", "0.00");
        // Under a fen below the jiao: the due is kept to the last decimal (86.41 shown).
        row("86.405 mode 7", mode("86.405", 7), "86.41", "0.00", "0.00");

        // The rate touches just its base: 100 x (1 - 0.9) = 10 comes off, and the other 50 is paid
        // in full.
        CheckoutInputs rate = bill("150");
        rate.rateBase = M("100");
        rate.rate = M("0.9");
        row("rate 0.9 on 100 of 150", rate, "140.00", "0.00", "10.00");

        // Only 20 of the 30 handed in count. The surplus 10 is reported in inGiftsMore, and the
        // accepted 20 lowers both the due and the rate base to 80.
        CheckoutInputs handed = bill("100");
        handed.itemGifts = M("20");
        handed.inGifts = M("30");
        row("coupons 30 against 20", handed, "80.00", "0.00", "20.00", "10.00", "0.00", "80.00");

        // The surcharge is added before the rate is applied: (100 + 10) x 0.5 = 55, not 50 + 10 =
        // 60.
        CheckoutInputs surcharge = bill("100");
        surcharge.appendMoney = M("10");
        surcharge.rate = M("0.5");
        row("surcharge joins the rate base", surcharge, "55.00", "0.00", "55.00", "0.00", "0.00",
            "110.00");

        // 100 - 102.7 = -2.7, which mode 4 takes to -3, so the rounding amount is -2.7 + 3 = 0.30.
        // The deposit is no discount and stays out of the zs column.
        CheckoutInputs deposit = mode("100", 4);
        deposit.rateBase = Money();
        deposit.deposit = M("102.7");
        row("deposit above the total, mode 4", deposit, "-3.00", "0.30", "0.30", "0.00", "0.00",
            "0.00");
        // 100 - 5 - 102.7 = -7.7 goes to -8. The negative due outweighs the discount of 5, so the
        // reported cashAgioMoney falls to 0 rather than below it, while zs still holds 5 + 0.30.
        CheckoutInputs back = deposit;
        back.cashAgioMoney = M("5");
        row("amount discount given back against a negative due", back, "-8.00", "0.30", "5.30",
            "0.00", "0.00", "0.00");
        back.cashAgioMoney = M("20");
        back.deposit = M("90.7");
        // p = 100 - 20 - 90.7 = -10.7 -> -11; the discount keeps 20 - 11.
        row("amount discount lowered, not to zero", back, "-11.00", "0.30", "20.30", "0.00",
            "9.00", "0.00");
    }
    void totals()
    {
        QFETCH(CheckoutInputs, in);
        const CheckoutTotals t = RecalcTotals(in, noCoupons());
        // Checked first and with the refusal text, so a row turned down by mistake names its
        // reason instead of failing later on a sum.
        QVERIFY2(t.ok, qPrintable(t.message));
        QTEST(t.realMoney.toString(2), "due");
        QTEST(t.roundingAmount.toString(2), "rounding");
        QTEST(t.agioZsMoney.toString(2), "zs");
        QTEST(t.inGiftsMore.toString(2), "more");
        QTEST(t.cashAgioMoney.toString(2), "cash");
        QTEST(t.rateBase.toString(2), "base");
    }

    // The eight checks in their order: the first that fails speaks, with its field.
    void refusals_data()
    {
        QTest::addColumn<CheckoutInputs>("in");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        const auto row = [](const char* name, CheckoutInputs in, const char* message,
                            const char* focus) {
            QTest::newRow(name) << in << U(message) << QString::fromLatin1(focus);
        };
        // One object carries several faults at once, and each step clears the fault just reported.
        // Up to the amount discount a later fault is still present, so those rows pin the order of
        // the checks and not just their messages.
        CheckoutInputs in = bill("100");
        in.giveMoney = M("-1");
        in.rate = M("2");
        in.appendMoney = M("-1");
        row("give below 0 comes first", in, "项目折扣赠送小计不能小于0!", "");
        in.giveMoney = Money();
        row("then the rate", in, "总金额折扣率不能大于1或小于0!", "EdtCashAgioRate");
        in.rate = M("-0.01");
        row("a rate below 0", in, "总金额折扣率不能大于1或小于0!", "EdtCashAgioRate");
        in.rate = M("1");
        // The coupon fault is added while the surcharge is still -1, so this row proves that the
        // surcharge is checked first.
        in.inGifts = M("-1");
        row("then the surcharge", in, "附加费不能小于0!", "dbAppendMoney");
        in.appendMoney = Money();
        in.cashAgioMoney = M("-1");
        row("then the coupons handed in", in, "收回赠劵不能小于0!", "DbInGiftsMoney");
        in.inGifts = Money();
        in.deposit = M("-1");
        row("then the amount discount", in, "金额折扣不能小于0!", "dbCashAgioMoney");
        in.cashAgioMoney = Money();
        row("then the deposit", in, "押金不能小于0!", "");
        in.deposit = Money();
        in.itemMoney = M("-5");
        row("then the total", in, "总金额不能小于0!", "");
        // The limit is 100 - 10 = 90, so 90.01 is the smallest two-decimal amount refused.
        // amountDiscountUpToTheLimit takes the other side of the border.
        CheckoutInputs over = bill("100");
        over.giveMoney = M("10");
        over.cashAgioMoney = M("90.01");
        row("amount discount one cent over S - G", over,
            "金额折扣不能大于(总金额-项目折扣/赠送小计)!", "dbCashAgioMoney");
    }
    void refusals()
    {
        QFETCH(CheckoutInputs, in);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        const CheckoutTotals t = RecalcTotals(in, noCoupons());
        QVERIFY(!t.ok);
        QCOMPARE(t.message, message);
        QCOMPARE(t.focus, focus);
        // These refusals come before any sum is worked out, unlike the missing coupon band in
        // coupons(), which is refused with computed already set.
        QVERIFY(!t.computed);
    }

    void amountDiscountUpToTheLimit()
    {
        CheckoutInputs in = bill("100");
        in.giveMoney = M("10");
        // Exactly S - G is allowed and leaves nothing to pay.
        in.cashAgioMoney = M("90");
        const CheckoutTotals t = RecalcTotals(in, noCoupons());
        QVERIFY2(t.ok, qPrintable(t.message));
        QCOMPARE(t.realMoney.toString(2), QStringLiteral("0.00"));
    }

    void coupons_data()
    {
        QTest::addColumn<CouponRules>("rules");
        QTest::addColumn<CheckoutInputs>("in");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("ok");
        const auto row = [](const char* name, CouponRules r, CheckoutInputs in, const char* given,
                            bool ok = true) {
            QTest::newRow(name) << r << in << QString::fromLatin1(given) << ok;
        };
        // Norm 1 takes the percentage and rounds it to the nearest ten: 246 x 0.1 = 24.6 gives 20,
        // 256 x 0.1 = 25.6 gives 30.
        row("norm 1: 24.6 to 20", coupons("1", "0.1"), bill("246"), "20.00");
        row("norm 1: 25.6 to 30", coupons("1", "0.1"), bill("256"), "30.00");
        row("norm 2: 180 in the second band", coupons("2", "0"), bill("180"), "20.00");
        row("norm 2: 179.99 in the first", coupons("2", "0"), bill("179.99"), "10.00");
        row("norm 2: 360 without a band is refused", coupons("2", "0"), bill("360"), "0.00", false);

        // Both rows start with 7 in outGifts to tell two outcomes apart: isGifts off clears the
        // value to 0, a closed plain gate leaves the 7 standing.
        CouponRules off = coupons("1", "0.1");
        off.isGifts = QStringLiteral("n");
        CheckoutInputs shown = bill("246");
        shown.outGifts = M("7");
        row("coupons off give none", off, shown, "0.00");
        CouponRules closed = coupons("1", "0.1");
        closed.plain = QStringLiteral("n");
        row("a closed gate keeps the value", closed, shown, "7.00");
        // With isSwitchGiveGifts off, either a rate below 1 or an amount discount costs the bill
        // its coupons, even a discount of 1.
        CouponRules noSwitch = coupons("1", "0.1");
        noSwitch.isSwitchGiveGifts = QStringLiteral("n");
        row("without the switch a plain bill earns", noSwitch, bill("246"), "20.00");
        CheckoutInputs rated = bill("246");
        rated.rate = M("0.9");
        row("without the switch a rated bill earns none", noSwitch, rated, "0.00");
        CheckoutInputs amount = bill("246");
        amount.cashAgioMoney = M("1");
        row("without the switch an amount discount earns none", noSwitch, amount, "0.00");
        row("with the switch a rated bill earns", coupons("1", "0.1"), rated, "20.00");
        // The 10 handed in comes off before the percentage: 246 x 0.1 = 24.6 gives 20, where the
        // full 256 would have given 30.
        CheckoutInputs handedIn = bill("256");
        handedIn.inGifts = M("10");
        row("coupons handed in lower the base", coupons("1", "0.1"), handedIn, "20.00");
    }
    void coupons()
    {
        QFETCH(CouponRules, rules);
        QFETCH(CheckoutInputs, in);
        QFETCH(QString, given);
        QFETCH(bool, ok);
        const CheckoutTotals t = RecalcTotals(in, rules);
        QCOMPARE(t.ok, ok);
        QCOMPARE(t.outGifts.toString(2), given);
        if (!ok) {
            QCOMPARE(t.message, U("会员管理中的赠劵与参与赠券折扣的项目金额基准没有设置完整,"
                                  "请重新设置后再结帐!"));
            QVERIFY(t.computed);
        }
    }

    // No step rounds to cents or yuan on its own: the coupons of norm "0" drop their
    // fraction, and the rate's discount keeps every decimal up to the rounding mode.
    void nothingRoundedOnTheWay_data()
    {
        QTest::addColumn<CouponRules>("rules");
        QTest::addColumn<CheckoutInputs>("in");
        QTest::addColumn<QString>("due");   // four decimals
        QTest::addColumn<QString>("given"); // coupons given
        const auto row = [](const char* name, CouponRules r, CheckoutInputs in, const char* due,
                            const char* given) {
            QTest::newRow(name) << r << in << QString::fromLatin1(due)
                                << QString::fromLatin1(given);
        };
        row("norm 0: 9.95 gives 9", coupons("0", "0.05"), bill("199"), "199.0000", "9.00");
        row("norm 0: 9.5 gives 9", coupons("0", "0.05"), bill("190"), "190.0000", "9.00");
        row("norm 0: 9.4 gives 9", coupons("0", "0.05"), bill("188"), "188.0000", "9.00");
        row("norm 0: 10 gives 10", coupons("0", "0.05"), bill("200"), "200.0000", "10.00");
        // 1.01 x 0.5 = 0.505 comes off, leaving 99.505. The due column has four decimals because
        // two would hide the half cent.
        CheckoutInputs half = bill("100.01");
        half.rateBase = M("1.01");
        half.rate = M("0.5");
        row("rate 0.5 on 1.01: half a cent off", noCoupons(), half, "99.5050", "0.00");
        // 33.33 x 0.9 = 29.997. Rounding to cents first would make it 30.00, and mode 3 would then
        // charge 30 instead of 29.
        CheckoutInputs third = bill("33.33");
        third.rate = M("0.9");
        third.roundingMode = QStringLiteral("3");
        row("rate 0.9 on 33.33, mode 3: 29.997 to 29", noCoupons(), third, "29.0000", "0.00");
        third.roundingMode = QStringLiteral("0");
        row("rate 0.9 on 33.33, mode 0", noCoupons(), third, "29.9970", "0.00");
    }
    void nothingRoundedOnTheWay()
    {
        QFETCH(CouponRules, rules);
        QFETCH(CheckoutInputs, in);
        const CheckoutTotals t = RecalcTotals(in, rules);
        QVERIFY2(t.ok, qPrintable(t.message));
        QTEST(t.realMoney.toString(4), "due");
        QTEST(t.outGifts.toString(2), "given");
        // What the discounts, the rounding and the due make together is the total.
        QCOMPARE(t.agioZsMoney + t.realMoney, t.sumMoney);
    }

    void roundingList()
    {
        QCOMPARE(RoundingModeCaptions().size(), 8);
        QCOMPARE(RoundingModeCaptions().at(7), U("向后取整到角"));
        QCOMPARE(DefaultRoundingIndex(QStringLiteral("6")), 6);
        // An index outside the eight captions, or an empty setting, falls back to mode 0.
        QCOMPARE(DefaultRoundingIndex(QStringLiteral("9")), 0);
        QCOMPARE(DefaultRoundingIndex(QString()), 0);
        // -1 is what a combo box reports when nothing is selected; it too must end as mode 0.
        QCOMPARE(ChangeRoundingMode(-1), QStringLiteral("0"));
    }
};

KORVANE_TEST_CLASS(TstCheckoutTotals)
#include "tst_checkouttotals.moc"
