#include "TestMain.h"
#include "db/Money.h"

#include <QTest>
#include <stdexcept>

using korvane::Money;

class TstMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::addColumn<bool>("ok");
        QTest::newRow("integer") << "12" << qint64(120000) << true;
        QTest::newRow("negative") << "-3.5" << qint64(-35000) << true;
        QTest::newRow("four decimals") << "0.0001" << qint64(1) << true;
        QTest::newRow("fifth rounds up") << "1.00005" << qint64(10001) << true;
        QTest::newRow("fifth rounds down") << "1.00004" << qint64(10000) << true;
        QTest::newRow("blanks") << " 7.25 " << qint64(72500) << true;
        QTest::newRow("exponent") << "1e-4" << qint64(1) << true;
        QTest::newRow("not a number") << "12a" << qint64(0) << false;
        QTest::newRow("empty") << "" << qint64(0) << false;
        QTest::newRow("largest amount") << "922337203685477.5807" << qint64(INT64_MAX) << true;
        QTest::newRow("one unit beyond") << "922337203685477.5808" << qint64(0) << false;
        QTest::newRow("would wrap negative") << "1000000000000000" << qint64(0) << false;
        QTest::newRow("beyond, negative") << "-1000000000000000" << qint64(0) << false;
        QTest::newRow("forty digits") << QString(40, u'9') << qint64(0) << false;
        QTest::newRow("huge exponent") << "1e300" << qint64(0) << false;
        QTest::newRow("full-width digits") << "１００" << qint64(1000000) << true;
        QTest::newRow("full-width point") << "１２．５" << qint64(125000) << true;
        QTest::newRow("full-width minus") << "－３" << qint64(-30000) << true;
        QTest::newRow("full-width plus") << "＋３" << qint64(30000) << true;
        QTest::newRow("mixed widths") << "1０.５0" << qint64(105000) << true;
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
        sum = Money::fromDouble(d);
        QCOMPARE(sum, Money::fromInt(1));
        QCOMPARE(Money::fromVariant(QVariant(0.30000000000000004)).toString(2), QString("0.30"));
    }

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
        QCOMPARE(Money::fromString("10").dividedBy(Money::fromString("3")),
                 Money::fromString("3.3333"));
    }

    void divisionByZeroRaises()
    {
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Money::fromInt(10).dividedBy(Money()));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, Money().dividedBy(Money()));
    }
};

KORVANE_TEST_CLASS(TstMoney)
#include "tst_money.moc"
