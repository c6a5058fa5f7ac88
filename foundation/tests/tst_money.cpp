/*
 * Checks fixed-point money arithmetic held as whole ten-thousandths: reading text, rounding,
 * formatting, the four operations, the permitted range and division by zero. Qt Test runs a slot
 * ending in _data before the slot it is named after, and that slot then runs once per row,
 * fetching columns by the names the table declared. The remaining slots check fixed values
 * directly. No state is shared between slots, so a row or a slot can be added or moved without
 * affecting the others.
 */
#include "TestMain.h"
#include "db/Money.h"

#include <QTest>
#include <stdexcept>

using korvane::Money;

class TstMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Units are ten-thousandths, so "12" must give 120000 and "-3.5" must give -35000. Refused
    // rows expect 0 units as well as a false flag.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<bool>("ok");
        QTest::newRow("integer") << "12" << qint64(120000) << true;
        QTest::newRow("negative") << "-3.5" << qint64(-35000) << true;
        QTest::newRow("four decimals") << "0.0001" << qint64(1) << true;
        // 1.00005 is 10000.5 units, and the half goes up to 10001; 1.00004 is 10000.4 and drops to
        // 10000.
        QTest::newRow("fifth rounds up") << "1.00005" << qint64(10001) << true;
        QTest::newRow("fifth rounds down") << "1.00004" << qint64(10000) << true;
        QTest::newRow("blanks") << " 7.25 " << qint64(72500) << true;
        QTest::newRow("exponent") << "1e-4" << qint64(1) << true;
        QTest::newRow("not a number") << "12a" << qint64(0) << false;
        QTest::newRow("empty") << "" << qint64(0) << false;
        // NUMERIC(18,4): fourteen whole digits.
        QTest::newRow("largest amount") << "99999999999999.9999" << qint64(999999999999999999) << true;
        QTest::newRow("smallest amount") << "-99999999999999.9999" << qint64(-999999999999999999) << true;
        // 100000000000000 is 10^18 units, one more than the largest amount. It still fits in a
        // qint64, so an overflow check alone would let it through.
        QTest::newRow("one unit beyond") << "100000000000000" << qint64(0) << false;
        // The digits start below the limit, but rounding the fifth decimal carries to 10^18 units,
        // so the range has to be tested after rounding.
        QTest::newRow("rounds beyond") << "99999999999999.99995" << qint64(0) << false;
        QTest::newRow("64-bit limit") << "922337203685477.5807" << qint64(0) << false;
        QTest::newRow("exponent beyond") << "2e14" << qint64(0) << false;
        // 10^15 becomes 10^19 units, past the 64-bit maximum of about 9.22 * 10^18; unchecked
        // scaling would wrap to a negative amount.
        QTest::newRow("would wrap negative") << "1000000000000000" << qint64(0) << false;
        QTest::newRow("beyond, negative") << "-1000000000000000" << qint64(0) << false;
        QTest::newRow("forty digits") << QString(40, u'9') << qint64(0) << false;
        QTest::newRow("huge exponent") << "1e300" << qint64(0) << false;
        QTest::newRow("full-width digits") << "１００" << qint64(1000000) << true;
        QTest::newRow("full-width point") << "１２．５" << qint64(125000) << true;
        QTest::newRow("full-width minus") << "－３" << qint64(-30000) << true;
        QTest::newRow("full-width plus") << "＋３" << qint64(30000) << true;
        QTest::newRow("mixed widths") << "1０.５0" << qint64(105000) << true;
        // Full-width forms are accepted, but other scripts' digits are not. QChar::isDigit is true
        // for these too, so it is too broad a test for what parsing may accept.
        QTest::newRow("Arabic-Indic") << "\u0661\u0660\u0660" << qint64(0) << false;
        QTest::newRow("Devanagari") << "\u0967\u0966" << qint64(0) << false;
        QTest::newRow("Arabic-Indic fraction") << "1.\u0665" << qint64(0) << false;
        QTest::newRow("superscript") << "1\u00B2" << qint64(0) << false;
        QTest::newRow("sign alone") << "-" << qint64(0) << false;
        QTest::newRow("two signs") << "+-1" << qint64(0) << false;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        QFETCH(bool, ok);
        // Starts as the opposite of the expected flag, so a fromString that never writes it fails
        // the second comparison.
        bool parsed = !ok;
        QCOMPARE(Money::fromString(text, &parsed).units(), units);
        QCOMPARE(parsed, ok);
    }

    // SQLite keeps NUMERIC as a double: ten 0.1 must still add up to exactly 1.
    void floatingInputIsRounded()
    {
        Money sum;
        double d = 0;
        for (int i = 0; i < 10; ++i)
            d += 0.1;
        // Ten additions leave d slightly below 1, at 0.9999999999999999. Converting has to round
        // to the nearest unit, 10000; cutting off would give 9999.
        sum = Money::fromDouble(d);
        QCOMPARE(sum, Money::fromInt(1));
        QCOMPARE(Money::fromVariant(QVariant(0.30000000000000004)).toString(2), QString("0.30"));
    }

    // Halves round away from zero: 1234550 units are 123.455 and show as 123.46, and -50 units are
    // -0.005 and show as -0.01. An amount that rounds to zero loses its minus sign, and zero
    // decimals leave no point.
    void format_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("two") << qint64(1234500) << 2 << "123.45";
        QTest::newRow("half up") << qint64(1234550) << 2 << "123.46";
        QTest::newRow("negative half") << qint64(-50) << 2 << "-0.01";
        QTest::newRow("negative to zero") << qint64(-40) << 2 << "0.00";
        QTest::newRow("none") << qint64(15000) << 0 << "2";
        QTest::newRow("four") << qint64(1) << 4 << "0.0001";
        QTest::newRow("negative, all four") << qint64(-1234567890123) << 4 << "-123456789.0123";
        QTest::newRow("one, zeros kept") << qint64(1000000) << 1 << "100.0";
    }
    void format()
    {
        QFETCH(qint64, units);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(Money::fromUnits(units).toString(decimals), text);
    }

    void arithmetic()
    {
        QCOMPARE(Money::fromString("19.99").times(Money::fromString("3")),
                 Money::fromString("59.97"));
        QCOMPARE(Money::fromString("10").times(Money::fromString("0.885")),
                 Money::fromString("8.85"));
        // The exact quotient is 33333.33 units, so the result keeps 33333 and the remainder is
        // lost.
        QCOMPARE(Money::fromString("10").dividedBy(Money::fromString("3")),
                 Money::fromString("3.3333"));
    }

    // Sums, products and quotients stay in the range or raise: none wraps.
    void range_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result"); // "!": MoneyOutOfRange
        QTest::newRow("sum at the range") << "99999999999999.9998" << "+" << "0.0001" << "99999999999999.9999";
        QTest::newRow("sum beyond") << "99999999999999.9999" << "+" << "0.0001" << "!";
        QTest::newRow("added in place, beyond") << "99999999999999.9999" << "+=" << "0.0001" << "!";
        QTest::newRow("difference beyond") << "-99999999999999.9999" << "-" << "0.0001" << "!";
        QTest::newRow("taken in place, beyond") << "-99999999999999.9999" << "-=" << "0.0001" << "!";
        // The two unit counts multiply to about 10^22 before being scaled back by 10000. The
        // result is in range although that intermediate does not fit in 64 bits.
        QTest::newRow("product at the range") << "333333333333.3333" << "times" << "300" << "99999999999999.9900";
        QTest::newRow("room line of a scanned barcode") << "99999999999999" << "times" << "300" << "!";
        QTest::newRow("product beyond 64 bits") << "99999999999999" << "times" << "99999999999999" << "!";
        QTest::newRow("negative product beyond") << "-400000000000" << "times" << "300" << "!";
        QTest::newRow("whole multiple beyond") << "50000000000000" << "*" << "2" << "!";
        QTest::newRow("whole multiple at the range") << "33333333333333.3333" << "*" << "3" << "99999999999999.9999";
        QTest::newRow("quotient beyond") << "60000000000000" << "/" << "0.5" << "!";
        QTest::newRow("quotient within") << "60000000000000" << "/" << "2" << "30000000000000.0000";
        // Rounding to two decimals carries to 10^14, which as an amount must raise. The b column
        // is empty because this operation takes no second operand.
        QTest::newRow("rounded beyond") << "99999999999999.9999" << "round2" << "" << "!";
    }
    void range()
    {
        QFETCH(QString, a);
        QFETCH(QString, op);
        QFETCH(QString, b);
        QFETCH(QString, result);
        bool ok = false;
        const Money x = Money::fromString(a, &ok);
        QVERIFY(ok);
        const Money y = op == "round2" ? Money() : Money::fromString(b, &ok);
        QVERIFY(ok);
        // Wrapped in a lambda so that the operation runs inside the macro that expects the
        // exception. The in-place operators work on the copy z, and an op that matches no branch
        // falls through to roundedTo.
        auto compute = [&] {
            Money z = x;
            if (op == "+") return x + y;
            if (op == "-") return x - y;
            if (op == "+=") return z += y;
            if (op == "-=") return z -= y;
            if (op == "times") return x.times(y);
            // This operator takes a whole number, so b must be integer text in "*" rows;
            // toLongLong would turn "0.5" into 0.
            if (op == "*") return x * b.toLongLong();
            if (op == "/") return x.dividedBy(y);
            return x.roundedTo(2);
        };
        if (result == "!") {
            QVERIFY_THROWS_EXCEPTION(korvane::MoneyOutOfRange, compute());
        } else {
            QCOMPARE(compute().toString(4), result);
        }
    }

    // Amounts made from outside (whole numbers, doubles, database values) obey the range too.
    void rangeOnTheWayIn()
    {
        using korvane::MoneyOutOfRange;
        QCOMPARE(Money::fromInt(99999999999999).toString(0), QString("99999999999999"));
        QVERIFY_THROWS_EXCEPTION(MoneyOutOfRange, Money::fromInt(100000000000000));
        // In units this is 9223372036854770000, which still fits in 64 bits, so only the range
        // check can refuse it.
        QVERIFY_THROWS_EXCEPTION(MoneyOutOfRange, Money::fromInt(922337203685477));
        QVERIFY_THROWS_EXCEPTION(MoneyOutOfRange, Money::fromUnits(INT64_MAX));
        QVERIFY_THROWS_EXCEPTION(MoneyOutOfRange, Money::fromDouble(1.0000000000001e14));
        // SQLite's fifteen digits turn the largest amounts into 10^14 exactly: still theirs.
        QCOMPARE(Money::fromDouble(1e14).toString(4), QString("99999999999999.9999"));
        QCOMPARE(Money::fromVariant(QVariant(-1e14)).toString(4), QString("-99999999999999.9999"));
        // The same whole number raises through fromInt above; only the database path brings
        // exactly 10^14 back to the largest amount. One more, as below, raises.
        QCOMPARE(Money::fromVariant(QVariant(qlonglong(100000000000000))).toString(4), QString("99999999999999.9999"));
        QVERIFY_THROWS_EXCEPTION(MoneyOutOfRange, Money::fromVariant(QVariant(1e15)));
        QVERIFY_THROWS_EXCEPTION(MoneyOutOfRange, Money::fromVariant(QVariant(QString("922337203685477"))));
        QVERIFY_THROWS_EXCEPTION(MoneyOutOfRange, Money::fromVariant(QVariant(qlonglong(100000000000001))));
        // Text that is no number becomes zero without raising, unlike numeric text beyond the
        // range.
        QCOMPARE(Money::fromVariant(QVariant(QString("text"))), Money());
        // Shown with fewer decimals the largest amount is still a text, not a refusal.
        QCOMPARE(Money::fromString("99999999999999.9999").toString(2), QString("100000000000000.00"));
        // What the operator reads: no driver text, no wrapped number.
        try {
            (void)(Money::fromString("99999999999999").times(Money::fromInt(300)));
            // Reached only if the multiplication returns. The handler catches DbError, so the
            // range exception has to stay derived from it for this test to pass.
            QFAIL("no refusal");
        } catch (const korvane::DbError& e) {
            QCOMPARE(e.message(), MoneyOutOfRange::text());
        }
    }

    // The box check: the typed number and what it leads to.
    void boxRefusal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("addend");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << "3" << "300" << "0" << false;
        QTest::newRow("not a number: the box's own check") << "3x" << "300" << "0" << false;
        QTest::newRow("typed beyond") << "922337203685477" << "1" << "0" << true;
        QTest::newRow("full-width, beyond") << "１０００００００００００００００" << "1" << "0" << true;
        // The factor is 0, so the product would be harmless; the typed number must be refused in
        // its own right.
        QTest::newRow("forty digits") << QString(40, u'9') << "0" << "0" << true;
        QTest::newRow("product at the range") << "333333333333.3333" << "300" << "0" << false;
        // 333333333333.3334 * 300 is 100000000000000.02, just over; one unit less in the typed
        // number gives 99999999999999.99 and passes.
        QTest::newRow("product beyond") << "333333333333.3334" << "300" << "0" << true;
        QTest::newRow("sum beyond") << "99999999999999.9999" << "1" << "0.0001" << true;
        QTest::newRow("sum at the range") << "99999999999999.9998" << "1" << "0.0001" << false;
    }
    void boxRefusal()
    {
        QFETCH(QString, typed);
        QFETCH(QString, factor);
        QFETCH(QString, addend);
        QFETCH(bool, refused);
        // An empty string means no refusal. That is also the answer for "3x", which is left to the
        // box's own check.
        const QString r = korvane::MoneyRangeRefusal(typed, Money::fromString(factor), Money::fromString(addend));
        QCOMPARE(r, refused ? korvane::MoneyOutOfRange::text() : QString());
    }

    // Division by zero raises std::domain_error, not the range exception, and zero divided by zero
    // is no exception to this.
    void divisionByZeroRaises()
    {
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Money::fromInt(10).dividedBy(Money()));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Money().dividedBy(Money()));
    }
};

// Q_OBJECT is used inside a .cpp, so the generated moc file has to be included after the class
// definition it refers to.
KORVANE_TEST_CLASS(TstMoney)
#include "tst_money.moc"
