/*
 * Checks the bill arithmetic of the checkout in three layers: rounding one amount by a mode,
 * turning given sums and inputs into totals, and reading those sums from database rows. The first
 * two are table-driven and use no database; each row of a _data slot becomes one run of the slot
 * it is named after. The last test starts an application with a branch database, writes lines and
 * payments for a bill, sums them, puts a discount rate on the bill and sums again, so its second
 * half depends on the rows and rates left by the first.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "db/Db.h"
#include "frontdesk/checkout/BillTotals.h"

#include <QTest>
#include <stdexcept>

using namespace korvane;

namespace {

Money mny(const QString& text)
{
    return Money::fromString(text);
}

} // namespace

// The money panel: sums of the lines and payments, totals, discounts and rounding.
class TstBillTotals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected column carries four decimals, so a remainder smaller than a fen that survived
    // the rounding makes the comparison fail.
    void rounding_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rounded");
        // The examples of the settings' captions.
        QTest::newRow("0 keeps") << "0"
                                 << "123.45"
                                 << "123.4500";
        QTest::newRow("1 below ten") << "1"
                                     << "123.45"
                                     << "120.0000";
        // Mode 2 looks at the units: below five the amount drops to the ten, 123.45 to 120. From
        // five on it is left as it is, decimals included, so 127.30 is not cut to 125.
        QTest::newRow("2 units below five") << "2"
                                            << "123.45"
                                            << "120.0000";
        QTest::newRow("2 units of five stay") << "2"
                                              << "127.30"
                                              << "127.3000";
        QTest::newRow("2 124.99") << "2"
                                  << "124.99"
                                  << "120.0000";
        // This row and the next pin the limit of mode 2: 125.00 stays, while 124.9999 still counts
        // as four units and falls to 120. Rounding to the fen beforehand would turn the second
        // into 125.
        QTest::newRow("2 exactly five units stay") << "2"
                                                   << "125.00"
                                                   << "125.0000";
        QTest::newRow("2 just below five units") << "2"
                                                 << "124.9999"
                                                 << "120.0000";
        QTest::newRow("3 below a yuan") << "3"
                                        << "123.45"
                                        << "123.0000";
        QTest::newRow("4 123.45") << "4"
                                  << "123.45"
                                  << "123.0000";
        // Mode 4 goes to the nearest yuan, and a half moves away from zero: 123.50 gives 124 and,
        // further down, -3.50 gives -4.
        QTest::newRow("4 half a yuan rounds up") << "4"
                                                 << "123.50"
                                                 << "124.0000";
        QTest::newRow("4 just below half") << "4"
                                           << "123.4999"
                                           << "123.0000";
        QTest::newRow("4 negative half rounds down") << "4"
                                                     << "-3.50"
                                                     << "-4.0000";
        QTest::newRow("4 -3.70") << "4"
                                 << "-3.70"
                                 << "-4.0000";
        QTest::newRow("4 -3.4999") << "4"
                                   << "-3.4999"
                                   << "-3.0000";
        QTest::newRow("5 123.45") << "5"
                                  << "123.45"
                                  << "124.0000";
        QTest::newRow("5 whole stays") << "5"
                                       << "123.00"
                                       << "123.0000";
        QTest::newRow("5 one ten-thousandth up") << "5"
                                                 << "123.0001"
                                                 << "124.0000";
        // Mode 5 goes up in the sense of towards plus infinity: -3.70 becomes -3, where mode 4
        // makes it -4.
        QTest::newRow("5 -3.70") << "5"
                                 << "-3.70"
                                 << "-3.0000";
        QTest::newRow("6 123.45") << "6"
                                  << "123.45"
                                  << "123.5000";
        QTest::newRow("6 123.41") << "6"
                                  << "123.41"
                                  << "123.4000";
        // Mode 6 goes to the nearest jiao, a tenth of a yuan: 123.05 lies halfway and becomes
        // 123.10, 123.0499 falls back to 123.00.
        QTest::newRow("6 half a jiao up") << "6"
                                          << "123.05"
                                          << "123.1000";
        QTest::newRow("6 just below half a jiao") << "6"
                                                  << "123.0499"
                                                  << "123.0000";
        QTest::newRow("6 123.96 into the next yuan") << "6"
                                                     << "123.96"
                                                     << "124.0000";
        QTest::newRow("7 123.45") << "7"
                                  << "123.45"
                                  << "123.5000";
        // Mode 7 raises to the next jiao instead of the nearest one, so 123.41 gives 123.50 here
        // and 123.40 under mode 6.
        QTest::newRow("7 123.41") << "7"
                                  << "123.41"
                                  << "123.5000";
        QTest::newRow("7 123.40 stays") << "7"
                                        << "123.40"
                                        << "123.4000";
        // Digits beyond the fen do not count in mode 7: 123.4099 is taken as 123.40, already a
        // full jiao. Looking at the whole remainder would give 123.50.
        QTest::newRow("7 below a fen stays") << "7"
                                             << "123.4099"
                                             << "123.4000";
        QTest::newRow("unknown mode keeps") << "9"
                                            << "123.45"
                                            << "123.4500";
    }
    void rounding()
    {
        QFETCH(QString, mode);
        QFETCH(QString, amount);
        QFETCH(QString, rounded);
        QCOMPARE(RoundBillAmount(mny(amount), mode).toString(4), rounded);
    }

    // The lists are positional: test row, fetch and comparison rely on the order named beside each
    // column.
    void totals_data()
    {
        QTest::addColumn<QStringList>("sums"); // item, zs, fee, server base, gifts base, check
        QTest::addColumn<QStringList>(
            "inputs"); // cash agio, server rate, server fee, append, coupons
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("expected"); // sum, coupon excess, agio zs, diff, due

        // The rounding difference is the unrounded amount minus the rounded one, 123.45 - 120.00 =
        // 3.45, and it is also counted into the discount total.
        QTest::newRow("rounded down lowers the amount due")
            << QStringList{"123.45", "0", "0", "0", "0", "0"}
            << QStringList{"0", "0", "0", "0", "0"} << "1"
            << QStringList{"123.45", "0.00", "3.45", "3.45", "120.00"};
        // With a negative amount the difference keeps its sign rule: -3.70 - (-4.00) = 0.30.
        QTest::newRow("rounded up raises it")
            << QStringList{"-3.70", "0", "0", "0", "0", "0"} << QStringList{"0", "0", "0", "0", "0"}
            << "4" << QStringList{"-3.70", "0.00", "0.30", "0.30", "-4.00"};
        // Coupons of 50 meet only 30 of eligible money: 30 is discount, 20 is reported as excess,
        // and 200 - 30 = 170 is due.
        QTest::newRow("coupons beyond the eligible money")
            << QStringList{"200", "0", "0", "0", "30", "0"} << QStringList{"0", "0", "0", "0", "50"}
            << "0" << QStringList{"200.00", "20.00", "30.00", "0.00", "170.00"};
        // Sum: 100 items + 20 fee + 80 x 0.1 service + 3 + 2 = 133. Discount: 10 from the lines +
        // 5 cash = 15. Due: 133 - 15 = 118.
        QTest::newRow("fees, tips, surcharge and cash discount")
            << QStringList{"100", "10", "20", "80", "0", "0"}
            << QStringList{"5", "0.1", "3", "2", "0"} << "0"
            << QStringList{"133.00", "0.00", "15.00", "0.00", "118.00"};
        // Money already received is taken off last and may exceed the bill: 297 - 300 leaves -3,
        // which is not clamped to zero.
        QTest::newRow("deposits above the net amount")
            << QStringList{"297", "0", "0", "0", "0", "300"} << QStringList{"0", "0", "0", "0", "0"}
            << "0" << QStringList{"297.00", "0.00", "0.00", "0.00", "-3.00"};
    }
    void totals()
    {
        QFETCH(QStringList, sums);
        QFETCH(QStringList, inputs);
        QFETCH(QString, mode);
        QFETCH(QStringList, expected);
        // Filled by position, so the member order of BillSums has to match the order of the sums
        // column; a swap would still compile.
        BillSums s{mny(sums[0]), mny(sums[1]), mny(sums[2]),
                   mny(sums[3]), mny(sums[4]), mny(sums[5])};
        BillInputs in;
        in.cashAgioMoney = mny(inputs[0]);
        in.serverRate = mny(inputs[1]);
        in.serverMoney = mny(inputs[2]);
        in.appendMoney = mny(inputs[3]);
        in.inGiftsMoney = mny(inputs[4]);
        const BillTotals t = ComputeBillTotals(s, in, mode);
        QCOMPARE((QStringList{t.sumMoney.toString(), t.inGiftsMoreMoney.toString(),
                              t.agioZsMoney.toString(), t.roundingDifference.toString(),
                              t.realMoney.toString()}),
                 expected);
    }

    // Lines and payment rows on the database: live lines only, the set line and not its
    // members, the exact money of a timed line, the given-away quantity at full price.
    void sumsAndDiscountRate()
    {
        test::TestApp app;
        app.start();
        Db& db = app.branch();
        int n = 0;
        // Inserts a plain, discountable line at rate 1 and then applies the flags as column=value
        // pairs. Keys count up as L1, L2 and so on, so inserting a line in the middle renumbers
        // the ones checked below.
        const auto line = [&](const QString& flags, const char* price, const char* number) {
            const QString key = QStringLiteral("L%1").arg(++n);
            db.exec(
                "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishTypeFlag, Price, Number,"
                " GiveNumber, AgioRate, LowerAgioRate, FeeMoney, isServerMoney, isGifts, isGive,"
                " IsAgio, VipType, isCancel, isItemOfSet, ShowOrder) VALUES (:k, 'KP1', 'NOR',"
                " :p, :n, 0, 1, 0, 0, 'n', 'n', 'n', 'y', '', 'n', 'n', :o)",
                {{"k", key}, {"p", price}, {"n", number}, {"o", n}});
            // A column name cannot be bound as a parameter, so it goes into the SQL text; the
            // value is bound. Pairs are split at spaces, so a value must not contain one.
            for (const QString& pair : flags.split(u' ', Qt::SkipEmptyParts))
                db.exec(QStringLiteral("UPDATE CY_BuyDish SET %1 = :v WHERE BuyItemLsh = :k")
                            .arg(pair.section(u'=', 0, 0)),
                        {{"v", pair.section(u'=', 1)}, {"k", key}});
            return key;
        };
        line("isServerMoney=y", "100", "1");       // L1
        line("isGive=y GiveNumber=2", "10", "2");  // L2 given away
        line("isGifts=y AgioRate=0.8", "50", "1"); // L3
        line("FeeMoney=15", "30", "1");            // L4 tip
        // Price times quantity is 21.4286 x 2.3333 = 49.9994 and misses the real 50, which is why
        // the line's ItemCheckMoney has to be used.
        line("DishTypeFlag=TIM isMulPrice=t ItemCheckMoney=50", "21.4286", "2.3333"); // L5
        line("isCancel=y", "999", "1");                                               // L6
        line("isItemOfSet=y", "888", "1");                                            // L7
        line("VipType=IdCard", "20", "1");                                            // L8
        line("LowerAgioRate=0.9", "10", "1");                                         // L9
        line("IsAgio=n", "10", "1");                                                  // L10
        db.exec("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, CKSN, RealMoney, ToRmbRate)"
                " VALUES ('D1', 'KP1', 'KP1', 100, 1), ('D2', 'KP1', 'KP1', 10, 6.5),"
                " ('D3', 'KP2', 'KP2', 77, 1)");

        BillSums s = SumBillLines(db, "KP1");
        // 100 + 20 + 50 + 30 + 50 + 20 + 10 + 10 = 290. The cancelled L6 and the set member L7 are
        // left out, and the tip of L4 is summed apart.
        QCOMPARE(s.itemMoney, mny("290"));
        QCOMPARE(s.itemZsMoney, mny("30")); // given-away 20 + 20 % of 50
        QCOMPARE(s.waiterFeeMoney, mny("15"));
        QCOMPARE(s.itemServerMoney, mny("100"));
        // The coupon base takes L3 at its full 50, not at the 40 left after its own rate of 0.8.
        QCOMPARE(s.itemGiftsMoney, mny("50"));
        QCOMPARE(s.checkMoney, mny("165")); // 100 + 10 x 6.5

        // The checkout window holds the bill while it sets the rate.
        db.exec("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, MokuanID, isCancel, isCheckout,"
                " isLock, LockPosName) VALUES ('KP1', 'Y1', '001', 'SN', 'n', 'n', 'y', 'DESK1')");
        // 0.8 on the bill: given-away, member-priced and not-discountable lines keep their
        // rate; a line's lowest rate wins over a lower bill rate.
        QCOMPARE(ApplyBillDiscountRate(db, "KP1", mny("0.8"), "DESK1"), 4);
        const auto rate = [&](const char* key) {
            return Money::fromVariant(
                db.scalar("SELECT AgioRate FROM CY_BuyDish WHERE BuyItemLsh = :k", {{"k", key}}));
        };
        QCOMPARE(rate("L1"), mny("0.8"));
        QCOMPARE(rate("L2"), mny("1"));
        QCOMPARE(rate("L8"), mny("1"));
        // L9 may not go below 0.9, so it stops there although the bill rate is 0.8.
        QCOMPARE(rate("L9"), mny("0.9"));
        QCOMPARE(rate("L10"), mny("1"));
        QCOMPARE(rate("L7"), mny("1"));
        s = SumBillLines(db, "KP1");
        // The terms are L2, L1, L3, L4, L5 and L9. L3 was at 0.8 before and still gives 10, which
        // fits the 4 lines reported as changed: L1, L4, L5 and L9.
        QCOMPARE(s.itemZsMoney, mny("67")); // 20 + 20 + 10 + 6 + 10 + 1
        // Rates just outside 0 to 1 are refused with an exception, on either side of the range.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ApplyBillDiscountRate(db, "KP1", mny("1.01"), "DESK1"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ApplyBillDiscountRate(db, "KP1", mny("-0.01"), "DESK1"));
    }
};

// Q_OBJECT stands in a .cpp here, so the moc output has to be included at the end of the same
// file, after the class.
KORVANE_TEST_CLASS(TstBillTotals)
#include "tst_billtotals.moc"
