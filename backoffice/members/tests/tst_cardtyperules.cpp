/*
 * Exercises the card type rules against real branch and head office databases: top-up bonus and
 * commission tiers, the discount rows made for each card type, deletion across both databases, key
 * generation and the checks on rule rows. Card types are stored at the head office, while tiers,
 * items, discounts and the catalogue are in the branch, so most tests seed one or both through the
 * small insert helpers and then call the rule function directly. Each test function, and each data
 * row of one, runs between init() and cleanup() on its own TestApp. Results are read back with
 * plain SQL, so a check covers what was stored and not just what was returned.
 */
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/members/CardTypeRules.h"
#include "backoffice/members/MemberRulesLogic.h"
#include "db/Dataset.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace korvane;
using namespace korvane::members;
using korvane::test::TestApp;

class TstCardTypeRules : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;

    // These accessors go through m_app, which is null outside the span from init() to cleanup(); a
    // reference kept from one test dangles in the next.
    AppContext& ctx() { return m_app->ctx(); }
    Db& branch() { return m_app->branch(); }
    Db& ho() { return ctx().headOffice(); }

    void cardType(const QString& id, const QString& name)
    {
        ho().exec("INSERT INTO HY_CardType (CardTypeID, CardTypeName) VALUES (:i, :n)",
                  {{"i", id}, {"n", name}});
    }
    // Takes EndMoney, rate and money as text, so a test can write exact decimals such as 0.05
    // without passing through a double.
    void tier(const QString& key, const QString& type, const QString& end, const QString& rate,
              const QString& money)
    {
        branch().exec("INSERT INTO HY_ZsCardValeRate (OpLsh, CardTypeID, EndMoney, ZsRate, "
                      "ZsMoney) VALUES (:k, :t, :e, :r, :m)",
                      {{"k", key}, {"t", type}, {"e", end}, {"r", rate}, {"m", money}});
    }
    // Two categories with items in SN and CY, one without items, and bar goods of one
    // second-level goods category sold in SN.
    void catalogue()
    {
        // The first element spells out std::pair so that the type of the braced list can be
        // deduced; the later pairs convert to it. The names are narrow UTF-8 literals, hence
        // fromUtf8 before binding.
        for (const auto& [sn, name] : {std::pair{"01", "足浴"}, {"02", "餐饮"}, {"03", "空类"}})
            branch().exec("INSERT INTO CY_DishType (DishTypeSN, DishTypeName) VALUES (:s, :n)",
                          {{"s", sn}, {"n", QString::fromUtf8(name)}});
        // D1 is flagged for both SN and KF, yet the sync test expects an SN row only, which is how
        // the exclusion of KF gets exercised.
        branch().exec("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, isInSN, isInKF) "
                      "VALUES ('D1', '泡脚', '01', 'y', 'y')");
        branch().exec("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, isInCY) VALUES "
                      "('D2', '炒饭', '02', 'y')");
        branch().exec("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag) VALUES "
                      "('0001', '酒水', 'YJL'), ('00010001', '啤酒', 'YJL'), ('00020001', '纸巾', "
                      "'CK')");
        // Of the three goods only G1 should lead to a discount row. G2 belongs to a category
        // flagged CK instead of YJL, and G3 hangs directly on the four-character category 0001
        // rather than on an eight-character one below it.
        branch().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, isInSN) VALUES "
                      "('G1', '青岛', '00010001', 'y'), ('G2', '纸', '00020001', 'y'), ('G3', "
                      "'酒', '0001', 'y')");
    }
    // Flattens each discount row into one string, so a whole table can be compared with a list.
    // The ORDER BY makes the result independent of insertion order, and passing ItemAgio through
    // Money fixes it at two decimals whatever form the driver returns. isTransfer is not part of
    // the string, so a test that cares about it must query it separately.
    QStringList agioRows()
    {
        QStringList rows;
        QSqlQuery q = branch().query("SELECT CardTypeID, MokuanID, ItemTypeFalg, ItemTypeID, "
                                     "ItemTypeName, ItemAgio, isStop FROM HY_CardTypeAgio ORDER BY "
                                     "CardTypeID, MokuanID, ItemTypeFalg, ItemTypeID");
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(),
                                q.value(2).toString(), q.value(3).toString(),
                                q.value(4).toString(), Money::fromVariant(q.value(5)).toString(2),
                                q.value(6).toString()}
                        .join('|');
        return rows;
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. If the QVERIFY on the head
    // office fails, the test body is skipped, so tests can use ho() without checking it. B1 is the
    // branch id that the sync tests pass on.
    void init()
    {
        m_app = std::make_unique<TestApp>();
        m_app->start();
        m_app->branch().exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('B1', '东湖分店')");
        m_app->loginAs(m_app->addOperator("0101", "陈经理", "pw-0101"));
        QVERIFY(ctx().pubDm().openHeadOffice());
        m_app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 5, 7, 42)));
    }
    void cleanup() { m_app.reset(); }

    // The tier with the greatest EndMoney not above the amount; equal EndMoney by key.
    void tiers_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("result");
        QTest::newRow("800 in the 500 tier") << "bonus" << "800" << "840.00";
        QTest::newRow("1000 in the 1000 tier") << "bonus" << "1000" << "1100.00";
        QTest::newRow("300 below every tier") << "bonus" << "300" << "300.00";
        // A negative amount reaches no tier and comes back unchanged, so a reversal neither earns
        // nor loses a bonus.
        QTest::newRow("negative top-up") << "bonus" << "-800" << "-800.00";
        QTest::newRow("equal EndMoney: first key") << "bonus" << "2000" << "2010.00";
        // The 500 tier applies, as 800 is still below 900. Rate and fixed sum add up: 800 * 0.02 +
        // 10 = 26.
        QTest::newRow("commission 26 on 800") << "commission" << "800" << "26.00";
        // Below the lowest tier the two functions differ: a top-up still credits its own amount,
        // while a commission is zero.
        QTest::newRow("commission below every tier") << "commission" << "100" << "0.00";
        QTest::newRow("commission on a negative amount") << "commission" << "-800" << "0.00";
    }
    void tiers()
    {
        QFETCH(QString, which);
        QFETCH(QString, amount);
        QFETCH(QString, result);
        // For 800 this tier gives 800 + 800 * 0.05 = 840; at exactly 1000 the next one takes over
        // and adds its fixed 100.
        tier("090000001", "GOLD", "500", "0.05", "0");
        tier("090000002", "GOLD", "1000", "0", "100");
        // The SILVER tier starts at 100 with a high rate. If the lookup ignored the card type, the
        // GOLD top-up of 300 would credit 450 instead of 300.
        tier("090000004", "GOLD", "2000", "0", "20");
        // Key 090000003 is inserted after 090000004 with the same EndMoney, so a lookup that
        // followed insertion order would give 2020 where 2010 is expected.
        tier("090000003", "GOLD", "2000", "0", "10");
        tier("090000005", "SILVER", "100", "0.5", "0");
        branch().exec("INSERT INTO HY_CardSaleTcRate (OpLsh, EndMoney, TcRate, TcMoney) VALUES "
                      "('SYS1', 500, 0.02, 10), ('SYS2', 900, 0.5, 0)");
        const Money a = Money::fromString(amount);
        const Money got = which == "bonus" ? CreditedForTopUp(branch(), "GOLD", a)
                                           : CommissionFor(branch(), a);
        QCOMPARE(got.toString(2), result);
    }

    // Every card type gets a row per module and category with items there; KF and
    // categories without items get none; a rate the operator set survives.
    void syncCreatesTheMissingRows()
    {
        catalogue();
        cardType("T1", "金卡");
        cardType("T2", "银卡");
        SyncCardTypeDiscounts(branch(), {"T1", "T2"}, "B1");
        // Three rows for each type: 02 in CY, 01 in SN and the goods category 00010001 in SN, the
        // last marked WAT where dish categories are marked NOR. New rows start at rate 1.00 and
        // not stopped.
        const QStringList expected{
            "T1|CY|NOR|02|餐饮|1.00|n", "T1|SN|NOR|01|足浴|1.00|n", "T1|SN|WAT|00010001|啤酒|1.00|n",
            "T2|CY|NOR|02|餐饮|1.00|n", "T2|SN|NOR|01|足浴|1.00|n", "T2|SN|WAT|00010001|啤酒|1.00|n"};
        QCOMPARE(agioRows(), expected);

        // Changes the columns an operator controls and also sets isTransfer. The second sync must
        // keep the rate and the stop flag, but put isTransfer back to 'n' while it takes over the
        // new category name.
        branch().exec("UPDATE HY_CardTypeAgio SET ItemAgio = 0.8, isStop = 'y', isTransfer = 'y' "
                      "WHERE CardTypeID = 'T1' AND MokuanID = 'SN' AND ItemTypeID = '01'");
        branch().exec("UPDATE CY_DishType SET DishTypeName = '足道' WHERE DishTypeSN = '01'");
        // A category that loses its items keeps its rows; a new one shows up.
        branch().exec("UPDATE CY_DishDetail SET isInCY = 'n' WHERE DishSN = 'D2'");
        branch().exec("UPDATE CY_DishDetail SET isInSN = 'y' WHERE DishTypeSN = '01'");
        branch().exec("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, isInSN) VALUES "
                      "('D3', '空', '03', 'y')");
        SyncCardTypeDiscounts(branch(), {"T1", "T2"}, "B1");
        const QStringList rows = agioRows();
        // Six rows from the first sync plus one per card type for category 03, which now has an
        // item in SN. The CY rows stay although D2 has left CY, since the sync does not delete.
        QCOMPARE(rows.size(), 8);
        QVERIFY(rows.contains("T1|SN|NOR|01|足道|0.80|y"));
        QVERIFY(rows.contains("T1|CY|NOR|02|餐饮|1.00|n"));
        QVERIFY(rows.contains("T2|SN|NOR|03|空类|1.00|n"));
        QCOMPARE(branch().scalar("SELECT COUNT(*) FROM HY_CardTypeAgio WHERE isTransfer <> 'n' OR "
                                 "MokuanID = 'KF'").toInt(),
                 0);
    }

    // Two back offices entering the discount tab at once write each row once.
    void twoSyncsAtOnce()
    {
        // Ten card types with three catalogue rows each give the 30 rows expected after every
        // round; a duplicate insert would push the count above that.
        catalogue();
        for (int i = 0; i < 10; ++i)
            cardType(QString("T%1").arg(i), QString("卡%1").arg(i));
        const QStringList types = CardTypeIds(ho());
        const int rounds = 20;
        QStringList wrong;
        // The work callback must use the connection it is handed, not branch(), because two
        // workers run it at the same time. The table is emptied between rounds, so both workers
        // again find every row missing and compete to insert it.
        const QList<QStringList> results = test::Race(branch().settings(), 2).run(
            rounds,
            [&](Db& own, int, int) {
                SyncCardTypeDiscounts(own, types, "B1");
                return QStringLiteral("ok");
            },
            [&](int) { branch().exec("DELETE FROM HY_CardTypeAgio"); },
            [&](int round) {
                const int n = branch().scalar("SELECT COUNT(*) FROM HY_CardTypeAgio").toInt();
                // Mismatches are collected rather than asserted here, because a QCOMPARE inside a
                // lambda would return from the lambda only and let the test carry on.
                if (n != 30)
                    wrong << QString("round %1: %2 rows").arg(round).arg(n);
            });
        QCOMPARE(test::Race::count(results, "ok"), 2 * rounds);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    }

    // A card type goes with its tiers, items and discounts on both databases, or not at
    // all when either database refuses.
    void deleteCardType_data()
    {
        QTest::addColumn<QString>("broken"); // which database's table is missing
        QTest::newRow("both well") << "";
        QTest::newRow("branch fails") << "branch";
        QTest::newRow("head office fails") << "ho";
    }
    void deleteCardType()
    {
        QFETCH(QString, broken);
        cardType("T1", "金卡");
        cardType("T2", "银卡");
        tier("090000001", "T1", "500", "0.05", "0");
        tier("090000002", "T2", "500", "0.05", "0");
        branch().exec("INSERT INTO HY_CardTypeItem (CardTypeID, ItemCode) VALUES ('T1', 'D1')");
        branch().exec("INSERT INTO HY_CardTypeAgio (CardTypeID, MokuanID, ItemTypeFalg, "
                      "ItemTypeID) VALUES ('T1', 'SN', 'NOR', '01')");
        // Renaming a table makes the statement that touches it raise DbError partway through the
        // deletion, which shows whether the work already done on either database is undone.
        if (broken == "branch")
            branch().exec("ALTER TABLE HY_CardTypeAgio RENAME TO HY_CardTypeAgioX");
        if (broken == "ho")
            ho().exec("ALTER TABLE HY_CardType RENAME TO HY_CardTypeX");
        bool raised = false;
        try {
            DeleteCardType(branch(), ho(), "T1");
        } catch (const DbError&) {
            raised = true;
        }
        QCOMPARE(raised, !broken.isEmpty());
        // The table gets its name back before the counts, as the queries below would otherwise
        // fail themselves.
        if (broken == "branch")
            branch().exec("ALTER TABLE HY_CardTypeAgioX RENAME TO HY_CardTypeAgio");
        if (broken == "ho")
            ho().exec("ALTER TABLE HY_CardTypeX RENAME TO HY_CardType");
        // After a failure T1 must still have its one row in every table, after a success none. T2
        // has to survive both, hence the totals of 1 + left further down.
        const int left = broken.isEmpty() ? 0 : 1;
        QCOMPARE(ho().scalar("SELECT COUNT(*) FROM HY_CardType WHERE CardTypeID = 'T1'").toInt(),
                 left);
        for (const char* t : {"HY_ZsCardValeRate", "HY_CardTypeItem", "HY_CardTypeAgio"})
            QCOMPARE(branch()
                         .scalar(QString("SELECT COUNT(*) FROM %1 WHERE CardTypeID = 'T1'").arg(t))
                         .toInt(),
                     left);
        QCOMPARE(ho().scalar("SELECT COUNT(*) FROM HY_CardType").toInt(), 1 + left);
        QCOMPARE(branch().scalar("SELECT COUNT(*) FROM HY_ZsCardValeRate").toInt(), 1 + left);
    }

    // The head office commits first; when the branch's commit then fails, the type comes
    // back with every column as it was, not only the few the form edits.
    void deleteGivesTheWholeTypeBack()
    {
        // Fills columns such as ShowOrder and HotelID with values unlike plain defaults, so a
        // restore that wrote back only id and name would show up in the comparison.
        ho().exec(
            "INSERT INTO HY_CardType (CardTypeID, CardTypeName, isBindGiveItem, isBindAgioItem,"
            " ShowOrder, HotelID, isTransfer) VALUES ('T1', '金卡', 'y', 'y', 7, 'H9', 'y')");
        tier("090000001", "T1", "500", "0.05", "0");
        // A deferred reference to the tier lets every delete through and fails the commit.
        if (branch().driver() == DbDriver::Sqlite)
            branch().exec("PRAGMA foreign_keys = ON");
        branch().exec(
            "CREATE TABLE TierProbe (OpLsh VARCHAR(32) REFERENCES HY_ZsCardValeRate (OpLsh)"
            " DEFERRABLE INITIALLY DEFERRED)");
        branch().exec("INSERT INTO TierProbe (OpLsh) VALUES ('090000001')");
        // Reads the row with SELECT * and prefixes each value with its column name, so the
        // comparison covers every column and a failure names the one that differs. A missing row
        // gives an empty list.
        const auto row = [this] {
            QStringList values;
            QSqlQuery q = ho().query("SELECT * FROM HY_CardType WHERE CardTypeID = 'T1'");
            if (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.record().fieldName(i).toLower() + '=' + q.value(i).toString();
            return values;
        };
        const QStringList before = row();
        // Makes sure the row was really read, as two empty lists would also compare equal below. A
        // column added to HY_CardType changes this count.
        QCOMPARE(before.size(), 7);
        QVERIFY_THROWS_EXCEPTION(DbError, DeleteCardType(branch(), ho(), "T1"));
        QCOMPARE(row(), before);
        QCOMPARE(branch()
                     .scalar("SELECT COUNT(*) FROM HY_ZsCardValeRate WHERE CardTypeID = 'T1'")
                     .toInt(),
                 1);
    }

    // New keys keep their forms and are never one already in use.
    void freeKeys()
    {
        // The key is SYS, the date as yyMMdd and a four-digit counter: for 10 March 2024 the
        // prefix is SYS240310, and with 0001 taken the next is 0002.
        cardType("SYS2403100001", "旧卡");
        QCOMPARE(FreeCardTypeId(branch(), ho(), QDate(2024, 3, 10)), QString("SYS2403100002"));
        // A tier key is the time of day down to the millisecond: 09:05:07.042 gives 090507042.
        // That key and the one after it are taken, so the search has to step twice and ends at
        // 090507044.
        tier("090507042", "T1", "1", "0", "0");
        tier("090507043", "T1", "2", "0", "0");
        QCOMPARE(FreeTierKey(branch(), QTime(9, 5, 7, 42)), QString("090507044"));
    }

    void rowChecks_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const QString agio = "折扣率超出范围: 0<=折扣率<=1";
        const QString tc = "提成比率超出范围: 0<=提成比率<=1";
        const QString neg = "金额和上下限不能小于0!";
        // Both ends of the discount range are allowed; 1.01 and -0.1 fall just outside it.
        QTest::newRow("discount 1 is no discount") << "HY_YHK" << "AgioRate" << "1" << "";
        QTest::newRow("discount 0 is free") << "HY_YHK" << "AgioRate" << "0" << "";
        QTest::newRow("discount above 1") << "HY_YHK" << "AgioRate" << "1.01" << agio;
        QTest::newRow("discount below 0") << "HY_CardTypeAgio" << "ItemAgio" << "-0.1" << agio;
        QTest::newRow("commission rate above 1") << "HY_CardSaleTcRate" << "TcRate" << "2" << tc;
        QTest::newRow("negative commission") << "HY_CardSaleTcRate" << "TcMoney" << "-5" << neg;
        QTest::newRow("negative points limit") << "HY_JiFen" << "XfDownLimit" << "-1" << neg;
        QTest::newRow("negative coupon") << "HY_CheckOutGifts" << "GiftsMoney" << "-10" << neg;
        QTest::newRow("negative bonus tier") << "HY_ZsCardValeRate" << "EndMoney" << "-100" << neg;
        // A bonus rate is added on top of the amount, so it has no upper limit of 1 as discounts
        // and commission rates do: at 1.5 a top-up of 100 would credit 250.
        QTest::newRow("a bonus rate above 1 is a bonus") << "HY_ZsCardValeRate" << "ZsRate"
                                                         << "1.5" << "";
    }
    void rowChecks()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // The check runs on an appended row that has not been posted, with only the field under
        // test set by hand. Hence the other fields, as append() leaves them, must not trigger a
        // message of their own. cancel() then drops the row, so nothing is written to the table.
        Dataset ds(&branch());
        ds.open(QString("SELECT * FROM %1").arg(table));
        ds.setUpdateTarget(table, {});
        ds.append();
        ds.setValue(field, value);
        QCOMPARE(RuleRowProblem(table, ds), message);
        ds.cancel();
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it,
// under the name of this source file.
KORVANE_TEST_CLASS(TstCardTypeRules)
#include "tst_cardtyperules.moc"
