/*
 * Writes room charge rows to KF_OpenItem through WriteRoomChargeRow and ReverseRoomChargeRow and
 * reads them back with SQL. Writes run inside a transaction the test opens, because the functions
 * leave commit and rollback to their caller. The fixed input and fixed time are shared by the
 * tests, so both the columns and the keys can be compared with literal values.
 */
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "db/Db.h"
#include "ticketdesk/takeaway/RoomChargeRow.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace korvane;
static QString U(const char* s) { return QString::fromUtf8(s); }

// The charge row a room payment leaves in the room module's item table, its reversal and
// its key.
class TstRoomCharge : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    // Fixed to the millisecond because the row key is built from it: 2024-03-10 12:34:56.789 gives
    // 20240310123456789.
    const QDateTime at = QDateTime(QDate(2024, 3, 10), QTime(12, 34, 56, 789));

    Db& db() { return app->branch(); }

    // A group bill carries only gktsn and leaves ktsn and roomId empty; a room carries its number
    // in both gktsn and ktsn. The bill number ends in six digits and the checkout number in five,
    // so swapping the two columns would fail the comparison.
    static RoomChargeInput input(bool group)
    {
        RoomChargeInput in;
        in.gktsn = group ? QStringLiteral("G001") : QStringLiteral("K1001");
        in.ktsn = group ? QString() : QStringLiteral("K1001");
        in.roomId = group ? QString() : QStringLiteral("1001");
        in.amount = Money::fromString(QStringLiteral("80.5"));
        in.billKtsn = QStringLiteral("JSF240310000001");
        in.checkoutNumber = QStringLiteral("JSF24031000001");
        in.hotelId = QStringLiteral("001");
        in.operatorName = U("孙售票");
        in.shiftName = U("早班");
        in.businessDate = QStringLiteral("2024-03-10");
        in.machineName = QStringLiteral("TICKET1");
        return in;
    }

    // Every column of the one row as text, numbers in their shortest form (the two
    // databases store them differently).
    QVariantMap onlyRow()
    {
        // Names are in lower case because onlyRow() lowers each field name before looking it up
        // here.
        static const QStringList numbers{"price", "number", "xiaofeie", "yijiee", "zztimes"};
        QSqlQuery q = db().query(QStringLiteral("SELECT * FROM KF_OpenItem"));
        QVariantMap row;
        int n = 0;
        while (q.next()) {
            ++n;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                const QString name = r.fieldName(i).toLower();
                // Going through double drops trailing zeros, so 80.5000 and 80.5 both read "80.5".
                // A NULL reads as "0" in a number column and as empty text elsewhere, so NULL and
                // empty text compare equal.
                row.insert(name, numbers.contains(name) ? QString::number(q.value(i).toDouble())
                                                        : q.value(i).toString());
            }
        }
        // With several rows the later values overwrite the earlier ones, so the extra "rows" entry
        // is what makes the caller's key comparison fail.
        if (n != 1)
            row.insert(QStringLiteral("rows"), n);
        return row;
    }

private slots:
    // Qt Test runs this before each test function and each data row, so both cases of
    // rowHasEveryColumn get their own app.
    void init() { app = std::make_unique<test::TestApp>(); app->start(); }
    void cleanup() { app.reset(); }

    void rowHasEveryColumn_data()
    {
        QTest::addColumn<bool>("group");
        QTest::newRow("room") << false;
        QTest::newRow("group bill") << true;
    }
    void rowHasEveryColumn()
    {
        QFETCH(bool, group);
        {
            Db::Transaction tx(db());
            // A failed QCOMPARE returns from the function, so the commit below is skipped.
            QCOMPARE(WriteRoomChargeRow(db(), input(group), at), QStringLiteral("20240310123456789"));
            tx.commit();
        }
        const QVariantMap row = onlyRow();
        const QVariantMap expected{
            {"itemlsh", "20240310123456789"}, {"gktsn", group ? "G001" : "K1001"},
            {"ktsn", group ? "" : "K1001"}, {"roomid", group ? "" : "1001"}, {"unitid", "KV"},
            {"ischeck", "n"}, {"price", "80.5"}, {"number", "1"}, {"xiaofeie", "80.5"},
            {"yijiee", "0"}, {"hotelid", "001"}, {"kemutreeid", "00000001"},
            {"kemutreename", U("餐饮")}, {"kemuid", "CY"}, {"kemuname", U("餐饮 Bite Sup")},
            {"itemcode", "CY"}, {"itemname", U("餐饮 Bite Sup")}, {"itemtypeid", ""},
            {"itemtypename", ""}, {"itemtypeflag", "SET"}, {"laiyuan", U("餐饮")},
            {"ysdh", "JSF240310000001"}, {"zzktsn", "JSF24031000001"}, {"zzdatetime", ""},
            {"zzoperator", ""}, {"zztimes", "0"}, {"iskdprint", "y"}, {"isnokd", "n"},
            {"operator", U("孙售票")}, {"createdatetime", "2024-03-10 12:34"},
            {"banciname", U("早班")}, {"businessdate", "2024-03-10"}, {"checkdatetime", ""},
            {"curposname", "TICKET1"}, {"iscpprint", "n"}, {"iscpprinted", "n"},
            {"isdlprint", "n"}, {"isdlprinted", "MX"}, {"producepartid", ""},
            {"dlproducepartid", ""}, {"warehouseid", "ZZ"}, {"isitemofset", "n"},
            {"parentitemlsh", ""}, {"salercode", ""}, {"salername", ""}, {"auditor", ""},
            {"auditdate", ""}, {"memo", ""}, {"keyoperator", ""}, {"keyoperatememo", ""},
            {"ischoiced", "n"}, {"isaudit", "n"}, {"iscancel", "n"}, {"istransfer", "n"},
            {"isbackup", "n"}};
        // Comparing the key lists first catches a column missing from either side; the loop then
        // names the column whose value differs.
        QCOMPARE(row.keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(row.value(it.key()).toString() == it.value().toString(),
                     qPrintable(it.key() + QStringLiteral(": ") + row.value(it.key()).toString()));
    }

    void reversalNegatesTheAmount()
    {
        {
            Db::Transaction tx(db());
            WriteRoomChargeRow(db(), input(false), at);
            // One minute later gives key 20240310123556789, which sorts after the original's, so
            // the query below reads the charge first and its reversal second.
            ReverseRoomChargeRow(db(), input(false), at.addSecs(60));
            tx.commit();
        }
        QSqlQuery q = db().query(QStringLiteral("SELECT ItemLsh, Price, XiaoFeiE, Number FROM "
                                                "KF_OpenItem ORDER BY ItemLsh"));
        QVERIFY(q.next());
        QCOMPARE(Money::fromVariant(q.value(2)).toString(2), QStringLiteral("80.50"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("20240310123556789"));
        QCOMPARE(Money::fromVariant(q.value(1)).toString(2), QStringLiteral("-80.50"));
        QCOMPARE(Money::fromVariant(q.value(2)).toString(2), QStringLiteral("-80.50"));
        // The quantity stays 1 and the price carries the sign: 1 × -80.50 = -80.50.
        QCOMPARE(q.value(3).toDouble(), 1.0);
        QCOMPARE(Money::fromVariant(db().scalar(QStringLiteral("SELECT SUM(XiaoFeiE) FROM KF_OpenItem"))),
                 Money());
    }

    void rolledBackCallerLeavesNoRow()
    {
        try {
            // Declared inside the try block so that unwinding destroys it uncommitted before the
            // count is read.
            Db::Transaction tx(db());
            WriteRoomChargeRow(db(), input(false), at);
            throw std::runtime_error("the posting failed later");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM KF_OpenItem")).toInt(), 0);
    }

    // Two stations charging in the same millisecond both write, under distinct keys.
    void twoStationsInOneMillisecond()
    {
        test::Race race(app->databases().branch(), 2);
        const QList<QStringList> results = race.run(
            10,
            [&](Db& station, int, int) {
                Db::Transaction tx(station);
                // Both stations pass the same time, so they compete for the same key.
                const QString key = WriteRoomChargeRow(station, input(false), at);
                tx.commit();
                return key;
            },
            [&](int) { db().exec(QStringLiteral("DELETE FROM KF_OpenItem")); },
            [&](int) {
                QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT ItemLsh) FROM KF_OpenItem")).toInt(), 2);
            });
        for (const QStringList& r : results) {
            QStringList keys = r;
            // Either station may win the first key, so the order is not fixed. The other gets the
            // next number, 789 becoming 790.
            keys.sort();
            QCOMPARE(keys, (QStringList{"20240310123456789", "20240310123456790"}));
        }
    }
};

KORVANE_TEST_CLASS(TstRoomCharge)
#include "tst_roomcharge.moc"
