/*
 * Checks two money paths of the rotation engine against a fixture database: the balance movement
 * and log row made when a technician's shift card is charged or refunded, and the commission rate
 * found for a service item. A test seeds employees, settings and price tables through fx, calls
 * fx.engine, then checks the returned Money or reads the tables back. Amounts travel as strings in
 * the data rows and are compared as Money, not as text. The expected figures count on a fresh
 * start per case, so setup belongs in the shared fixture and not in an earlier slot.
 */
#include "RotationFixture.h"
#include "TestMain.h"

using namespace korvane;
using korvane::test::U;

class TstRotationMoney : public QObject {
    Q_OBJECT
    test::RotationFixture fx;

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each data row, not once per slot, so each charge
    // case can start from a balance of 100 and expect exactly one log row or none.
    void init() { fx.setUp(); }
    void cleanup() { fx.tearDown(); }

    // The three amounts of a logged case form a sum: oldValue + value = nowValue, with value
    // negative for a charge and positive for a refund.
    void charge_data()
    {
        QTest::addColumn<QString>("vip");
        QTest::addColumn<QString>("kind");
        // An empty oldValue marks a case in which no log row may appear; nowValue then still holds
        // the untouched balance of 100.
        QTest::addColumn<QString>("oldValue");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("nowValue");
        QTest::addColumn<QString>("memo");
        // Kind n takes the 20 handed to employee() in charge(): 100 - 20 = 80.
        QTest::newRow("first clock") << "y"
                                     << "n"
                                     << "100"
                                     << "-20"
                                     << "80" << U("头钟扣款:H1");
        // Doubling the letter of the kind turns the same amount into a refund: nn gives 100 + 20 =
        // 120, with its own memo text.
        QTest::newRow("first clock refund") << "y"
                                            << "nn"
                                            << "100"
                                            << "20"
                                            << "120" << U("头钟反弹:H1");
        // Kind y takes the 10.5 instead of the 20, so 100 - 10.5 = 89.5. The half would be lost if
        // the amount were handled as a whole number.
        QTest::newRow("add-clock") << "y"
                                   << "y"
                                   << "100"
                                   << "-10.5"
                                   << "89.5" << U("加钟扣款:H1");
        QTest::newRow("add-clock refund") << "y"
                                          << "yy"
                                          << "100"
                                          << "10.5"
                                          << "110.5" << U("加钟反弹:H1");
        QTest::newRow("not a VIP") << "n"
                                   << "n"
                                   << ""
                                   << ""
                                   << "100"
                                   << "";
        // An unset flag must act like n: no charge and no log row, rather than an error or a
        // charge by default.
        QTest::newRow("VIP flag unset") << ""
                                        << "n"
                                        << ""
                                        << ""
                                        << "100"
                                        << "";
    }
    void charge()
    {
        QFETCH(QString, vip);
        QFETCH(QString, kind);
        QFETCH(QString, oldValue);
        QFETCH(QString, value);
        QFETCH(QString, nowValue);
        QFETCH(QString, memo);
        // Balance 100, then the amounts for kinds n and y. They differ on purpose, so a case that
        // takes the wrong one ends on a different balance.
        fx.employee(QStringLiteral("011"), vip, QStringLiteral("100"), QStringLiteral("20"),
                    QStringLiteral("10.5"));
        fx.engine->setOperatorName(U("收银员"));
        fx.engine->ChargeWaiterShiftCard(QStringLiteral("011"), kind, QStringLiteral("H1"),
                                         U("早班"), QStringLiteral("2024-03-10"));
        QCOMPARE(fx.balance(QStringLiteral("011")), Money::fromString(nowValue));
        // The checks below read the columns by position, so a column added or moved here shifts
        // the indexes of q.value().
        QSqlQuery q = fx.db().query(QStringLiteral(
            "SELECT OldCardValue, CardValue, NowCardValue, Memo, CardOpLsh, OpTypeFlag, CKSN, "
            "CheckTypeID, CheckTypeName, CardCode, Operator, BanCiName, CheckoutDate, "
            "CreateDate, CreateTime FROM HR_CardValueOpLog"));
        // The balance is already compared above, so a case without a log row still proves that no
        // money moved.
        if (oldValue.isEmpty()) {
            QVERIFY(!q.next());
            return;
        }
        QVERIFY(q.next());
        QCOMPARE(Money::fromVariant(q.value(0)), Money::fromString(oldValue));
        QCOMPARE(Money::fromVariant(q.value(1)), Money::fromString(value));
        QCOMPARE(Money::fromVariant(q.value(2)), Money::fromString(nowValue));
        QCOMPARE(q.value(3).toString(), memo);
        // After H01 the key carries the fixture's clock, 240310 120000, and three digits of
        // milliseconds, 000. It matches the creation date and time checked below, so a change to
        // the fixture's start time breaks both.
        QCOMPARE(q.value(4).toString(), QStringLiteral("H01240310120000000"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("SZ"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("H1"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("WaiterCard"));
        QCOMPARE(q.value(8).toString(), U("上钟扣款"));
        QCOMPARE(q.value(9).toString(), QStringLiteral("SC011"));
        QCOMPARE(q.value(10).toString(), U("收银员"));
        QCOMPARE(q.value(11).toString(), U("早班"));
        QCOMPARE(q.value(12).toString(), QStringLiteral("2024-03-10"));
        QCOMPARE(q.value(13).toString() + q.value(14).toString(),
                 QStringLiteral("2024-03-1012:00"));
        // A second row would mean that one call was logged twice.
        QVERIFY(!q.next());
    }

    // A refund followed at once by a charge (the shift change) falls in one millisecond:
    // the second key gets a counter, and the balance moves by both.
    void refundThenChargeAtOnce()
    {
        // The two amounts are left to the fixture's defaults; the expected chain below shows them
        // as 20 for the refund and 10 for the charge.
        fx.employee(QStringLiteral("011"), QStringLiteral("y"), QStringLiteral("100"));
        {
            // Both calls run in one transaction, so the second has to see the balance and the key
            // that the first wrote before anything is committed.
            Db::Transaction tx(fx.db());
            fx.engine->ChargeWaiterShiftCard(QStringLiteral("011"), QStringLiteral("nn"),
                                             QStringLiteral("H1"), QString(),
                                             QStringLiteral("2024-03-10"));
            fx.engine->ChargeWaiterShiftCard(QStringLiteral("011"), QStringLiteral("y"),
                                             QStringLiteral("H1"), QString(),
                                             QStringLiteral("2024-03-10"));
            tx.commit();
        }
        QStringList keys;
        // Sorting by key gives the order of the calls, because the first key is a prefix of the
        // second and the shorter text sorts first.
        QSqlQuery q =
            fx.db().query(QStringLiteral("SELECT CardOpLsh, OldCardValue, NowCardValue FROM "
                                         "HR_CardValueOpLog ORDER BY CardOpLsh"));
        QStringList chain;
        while (q.next()) {
            keys << q.value(0).toString();
            // Each entry joins the balance before and after. The second must start where the first
            // ended: 100 + 20 = 120, then 120 - 10 = 110. If both had read 100, the second would
            // start at 100.00.
            chain << Money::fromVariant(q.value(1)).toString() + u'>' +
                         Money::fromVariant(q.value(2)).toString();
        }
        QCOMPARE(keys, QStringList({"H01240310120000000", "H0124031012000000001"}));
        QCOMPARE(chain, QStringList({"100.00>120.00", "120.00>110.00"}));
        QCOMPARE(fx.balance(QStringLiteral("011")), Money::fromInt(110));
        // With no operator logged in the technician is written as operator.
        QCOMPARE(fx.field(QStringLiteral("SELECT Operator FROM HR_CardValueOpLog LIMIT 1")),
                 QStringLiteral("011"));
    }

    // Expected rates are a base figure from the tables seeded in commission(), plus the level
    // money when levelTc is y. The base figures differ from column to column, so a wrong result
    // shows which column was read.
    void commission_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("levelTc");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rotation") << "DX" << U("轮钟") << ""
                                  << "n"
                                  << "1";
        // Base 1 from Percentage plus 100 stored for L1 under LzTp gives 101; the rotation case
        // above shares that base column but has the level switched off.
        QTest::newRow("skip-card with level") << "DX" << U("跳牌") << ""
                                              << "y"
                                              << "101";
        // DzPercentage 2 plus the DZ level money 200 gives 202. Taking the L2 row by mistake would
        // give 1001.
        QTest::newRow("requested") << "DX" << U("点钟") << ""
                                   << "y"
                                   << "202";
        QTest::newRow("called") << "DX" << U("Call钟") << ""
                                << "n"
                                << "3";
        QTest::newRow("kept inside") << "DX" << U("留牌") << U("场内留牌") << "n"
                                     << "4";
        QTest::newRow("kept outside") << "DX" << U("留牌") << U("场外留牌") << "n"
                                      << "5";
        // Without a detail there is no telling the inside column from the outside one, so the rate
        // is 0, and the level money must not be added on its own.
        QTest::newRow("kept without detail") << "DX" << U("留牌") << ""
                                             << "y"
                                             << "0";
        // An add-clock has a column of its own: JzPercentage 6 plus 300 under LzTpJz gives 306.
        QTest::newRow("add-clock") << "DX" << U("轮钟加钟") << ""
                                   << "y"
                                   << "306";
        QTest::newRow("requested add-clock") << "DX" << U("点钟加钟") << ""
                                             << "n"
                                             << "7";
        QTest::newRow("called add-clock") << "DX" << U("Call钟加钟") << ""
                                          << "n"
                                          << "8";
        QTest::newRow("kept inside add-clock") << "DX" << U("留牌加钟") << U("场内留牌加钟") << "n"
                                               << "9";
        QTest::newRow("kept outside add-clock") << "DX" << U("留牌加钟") << U("场外留牌加钟") << "n"
                                                << "10";
        // The bare add-clock names no underlying shift and yields 0 even with levels on, though a
        // level row with an empty shift is seeded.
        QTest::newRow("plain add-clock") << "DX" << U("加钟") << ""
                                         << "y"
                                         << "0";
        // For TC the base comes from CY_TaoCaiDetail, not from the item's own figures: 32 from the
        // T1 row of type NOR, plus the DZ level money 200, gives 232.
        QTest::newRow("set item") << "TC" << U("点钟") << ""
                                  << "y"
                                  << "232";
        // CY_TaoCaiDetail is seeded without add-clock figures, so the rate is 0, and again no
        // level money is paid alone.
        QTest::newRow("set item add-clock") << "TC" << U("跳牌加钟") << ""
                                            << "y"
                                            << "0";
        QTest::newRow("set item kept outside") << "TC" << U("留牌") << U("场外留牌") << "n"
                                               << "35";
        // A kind that is neither DX nor TC gives 0 instead of falling back to one of the two
        // tables.
        QTest::newRow("unknown kind") << "XX" << U("轮钟") << ""
                                      << "y"
                                      << "0";
    }
    void commission()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shift);
        QFETCH(QString, detail);
        QFETCH(QString, levelTc);
        QFETCH(QString, expected);
        fx.settings(QStringLiteral("isWaiterLevelTc=") + levelTc);
        // The last argument ties the technician to level L1, which selects the level rows seeded
        // below; the card flag and amounts play no part here.
        fx.employee(QStringLiteral("011"), QStringLiteral("n"), QStringLiteral("0"),
                    QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("L1"));
        fx.db().exec(
            QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName) VALUES ('I1', 'x')"));
        // Values 1 to 10 sit under SN and 91 to 100 under MZ for the same item, so reading the
        // wrong MokuanID is off by 90.
        fx.db().exec(QStringLiteral(
            "INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Percentage, DzPercentage, "
            "KzPercentage, CnLpPercentage, CwLpPercentage, JzPercentage, DzJzPercentage, "
            "KzJzPercentage, CnLpJzPercentage, CwLpJzPercentage) VALUES "
            "('I1', 'SN', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), ('I1', 'MZ', 91, 92, 93, 94, 95, 96, 97, "
            "98, 99, 100)"));
        // The WAT row and the T2 row are decoys for the same item: the expected set rates 32 and
        // 35 come from T1 with NOR.
        fx.db().exec(QStringLiteral(
            "INSERT INTO CY_TaoCaiDetail (TaoCaiID, ItemID, ItemTypeFlg, Percentage, "
            "DzPercentage, KzPercentage, CnLpPercentage, CwLpPercentage) VALUES "
            "('T1', 'I1', 'WAT', 61, 62, 63, 64, 65), ('T1', 'I1', 'NOR', 31, 32, 33, 34, 35), "
            "('T2', 'I1', 'NOR', 41, 42, 43, 44, 45)"));
        // Level money is in hundreds, so base and level stay readable in a sum such as 306. The L2
        // row and the row with an empty shift must not be picked up.
        fx.db().exec(QStringLiteral(
            "INSERT INTO SN_WaiterLevelTcDetail (WaiterLevelID, ItemCode, SvrShiftID, LevelMoney) "
            "VALUES ('L1', 'I1', 'LzTp', 100), ('L1', 'I1', 'DZ', 200), ('L1', 'I1', 'LzTpJz', "
            "300), "
            "('L2', 'I1', 'DZ', 999), ('L1', 'I1', '', 500)"));
        QCOMPARE(fx.engine->GetWaiterCommissionRate(kind, shift, detail, QStringLiteral("I1"),
                                                    QStringLiteral("011")),
                 Money::fromString(expected));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below
// under this file's own name.
KORVANE_TEST_CLASS(TstRotationMoney)
#include "tst_rotationmoney.moc"
