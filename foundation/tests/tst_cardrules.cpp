/*
 * Checks how card values move in the head-office database: single movements, repeated document
 * keys, transfers, card look-ups, and stations that book at the same time. Each test starts from a
 * few seeded cards, which the rows name by code. Movements are built by one helper and passed to
 * MoveCardValue or TransferCardValue; the other helpers then read the card row and the ledger
 * HY_CardValueOpLog back. The rule behind most checks is that both change together or neither
 * does.
 */
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "services/CardKinds.h"
#include "services/CardRules.h"
#include "services/MemberCardBalance.h"

#include <QSet>
#include <QSqlQuery>
#include <QTest>

using namespace korvane;
using korvane::test::TestApp;

class TstCardRules : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;
    const QString m_branch = QStringLiteral("H1");
    // A fixed time makes the ledger key predictable: 2024-03-10 09:05:07.042 becomes
    // 240310090507042 after the branch H1.
    const QDateTime m_at = QDateTime(QDate(2024, 3, 10), QTime(9, 5, 7, 42));

    // Usable once init has opened the head office.
    Db& ho() { return m_app->ctx().headOffice(); }

    // Amounts come as decimal text and keep their hundredths. Bonus, overdraft mode, key and
    // additional ledger columns stay at their defaults unless the test sets them.
    CardMovement movement(const QString& kind, const QString& code, const QString& op,
                          const QString& value, const QString& points = "0")
    {
        CardMovement m;
        m.kind = kind;
        m.cardCode = code;
        m.opType = op;
        m.value = Money::fromString(value);
        m.points = Money::fromString(points);
        m.hotelId = m_branch;
        m.operatorName = QStringLiteral("陈收银");
        m.at = m_at;
        return m;
    }
    // Gives the value with two decimals, whatever form the column has, so a stored count of 3
    // compares as "3.00".
    QString column(const QString& table, const QString& key, const QString& code,
                   const QString& col)
    {
        // Table and column names are put into the text because SQL cannot bind identifiers; the
        // card code is bound.
        return Money::fromVariant(
                   ho().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :c").arg(col, table, key),
                               {{"c", code}}))
            .toString(2);
    }
    // Equals the balance only if the ledger also holds the opening amount. The seeded cards have
    // none, so twoStationsOneCard first adds such a row.
    Money ledgerSum(const QString& code, const QString& col = "CardValue")
    {
        return Money::fromVariant(
            ho().scalar(QStringLiteral("SELECT SUM(%1) FROM HY_CardValueOpLog WHERE CardCode = :c")
                            .arg(col),
                        {{"c", code}}));
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<TestApp>();
        m_app->start();
        // Has to come before the inserts, as they go to this database.
        QVERIFY(m_app->ctx().pubDm().openHeadOffice());
        ho().exec("INSERT INTO HY_Member (MemberID, CardName, MemberName, HotelID, CardTypeID, "
                  "CardTypeName, SumMoney, JiFen) VALUES ('M1', 'F1', '王丽', 'H9', 'SYS1', "
                  "'金卡', 200, 10)");
        // M2 holds 5 and has the flag that lets it owe, which counts when the movement asks for
        // the card's flag.
        ho().exec("INSERT INTO HY_Member (MemberID, CardName, SumMoney, isQianZhangXiaoFei) "
                  "VALUES ('M2', 'F2', 5, '是')");
        // M3 has money but is not in use, so a refusal cannot be put down to its balance.
        ho().exec("INSERT INTO HY_Member (MemberID, CardName, SumMoney, isBlankOut) VALUES "
                  "('M3', 'F3', 500, 'g')");
        ho().exec("INSERT INTO HY_JiCiCardDetail (CardCode, CardName, CanXfTimes, SumMoney) "
                  "VALUES ('C1', 'FC1', 3, 0)");
        ho().exec("INSERT INTO HY_JFAgioCardDetail (CardCode, CardName, JiFen) VALUES ('J1', "
                  "'FJ1', 20)");
        // G1 has used 900 of 1000, which leaves exactly 100 for the two rows at the limit.
        ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, LimitMoney, GuazhangMoney) VALUES "
                  "('G1', '东方公司', 1000, 900)");
    }
    void cleanup() { m_app.reset(); }

    // Each kind and operation moves its value and totals, books the movement with the
    // values before and after it, or is refused and changes nothing.
    void movements_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("bonus");
        QTest::addColumn<int>("overdraft");
        QTest::addColumn<int>("status");
        // Empty for a refusal; movements() then expects no ledger row at all.
        QTest::addColumn<QString>("oldNow");  // ledger Old/Now value
        QTest::addColumn<QString>("totals");  // column=value of the card row afterwards

        // The enum values travel as int, so the test columns need no registered enum types.
        const int refuse = int(Overdraft::Refuse), flag = int(Overdraft::CardFlag);
        const int done = int(MoveStatus::Done);
        // 200 - 50 leaves 150; the spending total grows by the positive 50, and the points go from
        // 10 to 15.
        QTest::newRow("payment of 50 on 200") << "IdCard" << "M1" << "XF" << "-50" << "5" << "0"
            << flag << done << "200.00/150.00" << "SumMoney=150.00 XFSumMoney=50.00 JiFen=15.00";
        // The value already contains the bonus: the balance grows by 1100, not 1200, and so does
        // the top-up total.
        QTest::newRow("top-up with bonus") << "IdCard" << "M1" << "CZ" << "1100" << "0" << "100"
            << refuse << done << "200.00/1300.00" << "SumMoney=1300.00 QtdXfMoney=1100.00";
        // The operation decides which total moves: a negative CZ lowers the top-up total and not
        // the spending total.
        QTest::newRow("transfer out is a negative credit") << "IdCard" << "M1" << "CZ" << "-80"
            << "0" << "0" << refuse << done << "200.00/120.00" << "SumMoney=120.00 QtdXfMoney=-80.00";
        // One hundredth more than the card holds is refused; the next row takes the full 200 and
        // ends at zero.
        QTest::newRow("overdraft refused") << "IdCard" << "M1" << "XF" << "-200.01" << "0" << "0"
            << flag << int(MoveStatus::Insufficient) << "" << "SumMoney=200.00 XFSumMoney=0.00";
        QTest::newRow("all of it") << "IdCard" << "M1" << "XF" << "-200" << "0" << "0"
            << refuse << done << "200.00/0.00" << "SumMoney=0.00";
        QTest::newRow("card that may owe") << "IdCard" << "M2" << "XF" << "-20" << "0" << "0"
            << flag << done << "5.00/-15.00" << "SumMoney=-15.00";
        // Same card and amount as the row before, but the movement itself refuses overdrafts.
        // Owing needs both the flag on the card and the mode of the movement.
        QTest::newRow("may owe, but not on a transfer") << "IdCard" << "M2" << "CZ" << "-20"
            << "0" << "0" << refuse << int(MoveStatus::Insufficient) << "" << "SumMoney=5.00";
        QTest::newRow("lost card") << "IdCard" << "M3" << "CZ" << "100" << "0" << "0" << refuse
            << int(MoveStatus::CardNotFound) << "" << "SumMoney=500.00";
        // A movement of points alone is booked too, with the same money value before and after.
        QTest::newRow("points spent") << "IdCard" << "M1" << "JF" << "0" << "-10" << "0" << refuse
            << done << "200.00/200.00" << "JiFen=0.00 SumMoney=200.00";
        QTest::newRow("points overdrawn") << "IdCard" << "M1" << "JF" << "0" << "-11" << "0"
            << refuse << int(MoveStatus::Insufficient) << "" << "JiFen=10.00";
        // The value counts uses here, 3 + 10 = 13, while the bonus field of 500 goes to SumMoney.
        QTest::newRow("count top-up") << "JiCiCard" << "C1" << "CZ" << "10" << "0" << "500"
            << refuse << done << "3.00/13.00" << "CanXfTimes=13.00 SumMoney=500.00";
        QTest::newRow("count use") << "JiCiCard" << "C1" << "XF" << "-3" << "0" << "0" << refuse
            << done << "3.00/0.00" << "CanXfTimes=0.00";
        QTest::newRow("count overused") << "JiCiCard" << "C1" << "XF" << "-4" << "0" << "0"
            << refuse << int(MoveStatus::Insufficient) << "" << "CanXfTimes=3.00";
        // A points card has no money balance, so the ledger shows 0.00 on both sides; the 300 only
        // adds to the spending total, and the points go from 20 to 50.
        QTest::newRow("points card") << "JiFenCard" << "J1" << "XF" << "300" << "30" << "0"
            << refuse << done << "0.00/0.00" << "JiFen=50.00 XFSumMoney=300.00";
        // For a credit customer a positive value raises the debt. 900 + 100 reaches the limit of
        // 1000 exactly and is allowed; one hundredth more gives OverLimit, not Insufficient.
        QTest::newRow("credit charge") << "GuaZhang" << "G1" << "XF" << "100" << "0" << "0"
            << refuse << done << "900.00/1000.00" << "GuazhangMoney=1000.00 XFSumMoney=100.00";
        QTest::newRow("credit past its limit") << "GuaZhang" << "G1" << "XF" << "100.01" << "0"
            << "0" << refuse << int(MoveStatus::OverLimit) << "" << "GuazhangMoney=900.00";
    }
    void movements()
    {
        QFETCH(QString, kind);
        QFETCH(QString, code);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, points);
        QFETCH(QString, bonus);
        QFETCH(int, overdraft);
        QFETCH(int, status);
        QFETCH(QString, oldNow);
        QFETCH(QString, totals);

        CardMovement m = movement(kind, code, op, value, points);
        m.bonus = Money::fromString(bonus);
        m.overdraft = Overdraft(overdraft);
        // Additional columns for the ledger row, looked for again in the query below.
        m.ledger = {{"KeMuID", "00010008"}, {"SalerCode", "007"}};
        const MoveResult r = MoveCardValue(ho(), m);
        QCOMPARE(int(r.status), status);

        // Names the table and key column of the kind, so one loop can check all of them.
        const CardKindTable* t = CardKindTableFor(kind);
        // Runs for refused movements too, where the totals have to be those from before the call.
        for (const QString& pair : totals.split(' ')) {
            const QStringList kv = pair.split('=');
            QCOMPARE(column(t->table, t->key, code, kv[0]), kv[1]);
        }
        // The seeding writes no ledger rows, so the query needs no condition: whatever it finds
        // was booked by this movement.
        QSqlQuery q = ho().query("SELECT CardOpLsh, OldCardValue, NowCardValue, OldJiFenValue, "
                                 "NowJiFenValue, ZsCardValue, OpTypeFlag, CardTypeID, KeMuID, "
                                 "SalerCode, isAudit FROM HY_CardValueOpLog");
        if (oldNow.isEmpty()) {
            QVERIFY(!q.next());
            return;
        }
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), r.key);
        // Branch, then yyMMddHHmmss and three digits of milliseconds, 15 digits in all.
        QCOMPARE(r.key, m_branch + "240310090507042");
        QCOMPARE(Money::fromVariant(q.value(1)).toString(2) + '/' +
                     Money::fromVariant(q.value(2)).toString(2),
                 oldNow);
        // The ledger keeps points before and after; their difference has to be what the movement
        // asked for.
        QCOMPARE(Money::fromVariant(q.value(4)) - Money::fromVariant(q.value(3)), m.points);
        QCOMPARE(Money::fromVariant(q.value(5)), m.bonus);
        QCOMPARE(q.value(6).toString(), op);
        QCOMPARE(q.value(7).toString(), kind);
        QCOMPARE(q.value(8).toString(), QString("00010008"));
        QCOMPARE(q.value(9).toString(), QString("007"));
        QCOMPARE(q.value(10).toString(), QString("y"));
        // A movement books a single row, not one for the value and another for the points.
        QVERIFY(!q.next());
    }

    // The ledger row takes the card's columns (issuing branch, face number, holder, type).
    void ledgerNamesTheCard()
    {
        QVERIFY(MoveCardValue(ho(), movement("IdCard", "M1", "XF", "-1")).ok());
        QSqlQuery q = ho().query("SELECT FkHotelID, CardFaceID, ClientName, CardGroupID, "
                                 "CardGroupName, PrvRealDate FROM HY_CardValueOpLog, HY_Member "
                                 "WHERE MemberID = CardCode");
        QVERIFY(q.next());
        // FkHotelID is H9, the branch on the card, although the movement was made at H1. One
        // joined text compares all six columns at once.
        QCOMPARE(q.value(0).toString() + q.value(1).toString() + q.value(2).toString() +
                     q.value(3).toString() + q.value(4).toString() + q.value(5).toString(),
                 QString("H9F1王丽SYS1金卡2024-03-10"));
    }

    // A document key: a retry finds its row and moves nothing, another movement under the
    // key is refused.
    void documentKey_data()
    {
        QTest::addColumn<QString>("retryValue");
        QTest::addColumn<int>("status");
        // The repeat is recognised by the key and by its content, so an equal amount is reported
        // as done already, while -60 under the same key is a conflict.
        QTest::newRow("same movement") << "-50" << int(MoveStatus::AlreadyDone);
        QTest::newRow("another amount") << "-60" << int(MoveStatus::KeyConflict);
    }
    void documentKey()
    {
        QFETCH(QString, retryValue);
        QFETCH(int, status);
        CardMovement m = movement("IdCard", "M1", "XF", "-50");
        m.key = "PAY0001";
        // The first call takes the card from 200 to 150; the repeat that follows must leave it
        // there.
        QCOMPARE(int(MoveCardValue(ho(), m).status), int(MoveStatus::Done));
        m.value = Money::fromString(retryValue);
        {
            // Joined to an outer transaction, a refusal leaves it usable.
            Db::Transaction tx(ho());
            QCOMPARE(int(MoveCardValue(ho(), m).status), status);
            // Has to succeed even after a conflict: the refused call may not roll back or spoil
            // the transaction it joined.
            tx.commit();
        }
        // Still 150, where a second booking would have given 100 or 90.
        QCOMPARE(column("HY_Member", "MemberID", "M1", "SumMoney"), QString("150.00"));
        QCOMPARE(ho().scalar("SELECT COUNT(*) FROM HY_CardValueOpLog").toInt(), 1);
    }

    void transfer_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("balances");
        // 200 - 150 = 50 on the source and 5 + 150 = 155 on the target.
        QTest::newRow("moved") << "150" << "M2" << int(MoveStatus::Done) << "50.00 155.00";
        QTest::newRow("more than it holds") << "201" << "M2" << int(MoveStatus::Insufficient)
                                            << "200.00 5.00";
        // The target is missing, yet the source must keep its 200: a transfer may not stop after
        // its first half.
        QTest::newRow("to no card") << "10" << "NOPE" << int(MoveStatus::CardNotFound)
                                    << "200.00 5.00";
    }
    void transfer()
    {
        QFETCH(QString, amount);
        QFETCH(QString, to);
        QFETCH(int, status);
        QFETCH(QString, balances);
        // The movement names the source card and a positive amount; taking it from the one and
        // giving it to the other is left to TransferCardValue.
        const TransferResult r =
            TransferCardValue(ho(), movement("IdCard", "M1", "CZ", amount), to);
        QCOMPARE(int(r.status), status);
        QCOMPARE(column("HY_Member", "MemberID", "M1", "SumMoney") + ' ' +
                     column("HY_Member", "MemberID", "M2", "SumMoney"),
                 balances);
        const int rows = ho().scalar("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE OpTypeFlag = "
                                     "'CZ'").toInt();
        // Both halves are booked as CZ, so a completed transfer adds two rows and a refused one
        // none.
        QCOMPARE(rows, r.ok() ? 2 : 0);
        if (r.ok()) {
            // Both halves carry the same time, so the keys would collide if they were made from
            // branch and time alone.
            QVERIFY(r.from.key != r.to.key);
            // -150 and +150 cancel out: a transfer neither creates nor loses money.
            QCOMPARE(ledgerSum("M1") + ledgerSum("M2"), Money());
        }
    }

    // A number finds the card whose chip number it is before one whose face number or
    // phone it is; cards not in use and empty numbers find nothing; an attached card
    // reaches its main card only while both are in use.
    void lookUps_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("found");
        QTest::newRow("face number, trimmed") << "IdCard" << " F4 " << "M4";
        // M1 is the chip number of one card and the phone of M2; the chip number wins.
        QTest::newRow("chip beats phone") << "IdCard" << "M1" << "M1";
        // F2 is the face number of M2 and the phone of M4; the face number wins.
        QTest::newRow("face beats phone") << "IdCard" << "F2" << "M2";
        QTest::newRow("phone") << "IdCard" << "13900000002" << "M5";
        QTest::newRow("lost card") << "IdCard" << "F3" << "";
        // Blanks are trimmed first, so this counts as empty and must not match a card whose
        // columns are blank.
        QTest::newRow("empty number") << "IdCard" << "  " << "";
        QTest::newRow("count card by face") << "JiCiCard" << "FC1" << "C1";
        QTest::newRow("attached card") << "FuCard" << "A1" << "M1";
        // A3 itself is in use, but its main card M3 is not, and that is enough to find nothing.
        QTest::newRow("attached card of a lost card") << "FuCard" << "A3" << "";
        QTest::newRow("credit customers are listed, not looked up") << "GuaZhang" << "G1" << "";
    }
    void lookUps()
    {
        QFETCH(QString, kind);
        QFETCH(QString, number);
        QFETCH(QString, found);
        // M2's phone is M1's chip number and M4's phone M2's face number.
        ho().exec("UPDATE HY_Member SET Phone = 'M1' WHERE MemberID = 'M2'");
        ho().exec("INSERT INTO HY_Member (MemberID, CardName, Phone) VALUES ('M4', 'F4', 'F2'), "
                  "('M5', 'F5', '13900000002')");
        ho().exec("INSERT INTO HY_AttachCard (CardCode, CardName, SupCardCode, CardMode, "
                  "isBlankOut) VALUES ('A1', 'FA1', 'M1', 'IdCard', 'n'), ('A3', 'FA3', 'M3', "
                  "'IdCard', 'n')");
        QString got;
        // Attached cards have a function of their own, whose result includes the main card; that
        // one is compared here.
        if (kind == "FuCard") {
            const AttachedCardRecord r = FindAttachedCardInUse(ho(), number);
            got = r.main.found ? r.main.text("MemberID") : QString();
        } else {
            const CardRecord r = FindCardInUse(ho(), kind, number);
            // The key column differs by kind, such as MemberID for a member card and CardCode for
            // a count card.
            const CardKindTable* t = CardKindTableFor(kind);
            got = r.found ? r.text(t->key) : QString();
        }
        QCOMPARE(got, found);
    }

    void creditCustomersInUse()
    {
        ho().exec("UPDATE HY_QianYueKF SET MokuanID = 'Bam'");
        // Each of these fails on one condition: G0 has the right MokuanID but is blanked out, G2
        // is in use under another MokuanID.
        ho().exec("INSERT INTO HY_QianYueKF (WldwID, UnitName, MokuanID, isBlankOut) VALUES "
                  "('G0', '停用公司', 'Bam', 'y'), ('G2', '前台公司', 'SN', 'n')");
        const QList<CreditCustomerRecord> list = CreditCustomersInUse(ho());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].wldwId, QString("G1"));
        QCOMPARE(list[0].limitMoney.toString(2), QString("1000.00"));
    }

    // Two stations changing one card at once: a payment of 2 and a top-up of 1 each
    // round. Every refusal is a real shortage, balance and ledger agree, each ledger row's
    // before and after are its own, and the balancing finds nothing to correct.
    void twoStationsOneCard()
    {
        // Enough rounds to run the card dry: 50 and 200 top-ups of 1 make 250, while 200 payments
        // of 2 would need 400. At most 125 payments can succeed.
        const int rounds = 200;
        ho().exec("UPDATE HY_Member SET SumMoney = 50, JiFen = 0, XFSumMoney = 0, QtdXfMoney = "
                  "50, HotelID = 'H1' WHERE MemberID = 'M1'");
        // An opening row of 50, so that the ledger sum can be compared with the balance later.
        ho().exec("INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, HotelID, "
                  "CardCode, CardValue, JiFenValue, OldCardValue, NowCardValue) VALUES ('START', "
                  "'IdCard', 'CZ', 'H1', 'M1', 50, 0, 0, 50)");
        // Each station gets a connection of its own; the function has to work on that one and not
        // on ho(), or the stations would not compete.
        const QList<QStringList> results = test::Race(ho().settings(), 2).run(
            rounds, [&](Db& own, int station, int) {
                CardMovement m = station == 0 ? movement("IdCard", "M1", "XF", "-2", "1")
                                              : movement("IdCard", "M1", "CZ", "1");
                m.at = QDateTime::currentDateTime();
                const MoveResult r = MoveCardValue(own, m);
                // Anything but done or short becomes other, and the sum below then misses it.
                return r.status == MoveStatus::Done           ? QStringLiteral("done")
                       : r.status == MoveStatus::Insufficient ? QStringLiteral("short")
                                                              : QStringLiteral("other");
            });
        const int done = test::Race::count(results, "done");
        const int shortOf = test::Race::count(results, "short");
        QCOMPARE(done + shortOf, 2 * rounds);
        QVERIFY2(shortOf > 0, "the card never ran short: the race proves nothing");
        const Money balance = Money::fromString(column("HY_Member", "MemberID", "M1", "SumMoney"));
        // Finds a lost update: if a payment and a top-up both started from 50, the card would end
        // at 48 or 51 while the ledger adds up to 49.
        QCOMPARE(balance, ledgerSum("M1"));
        QVERIFY(balance >= Money());
        QCOMPARE(column("HY_Member", "MemberID", "M1", "JiFen"), ledgerSum("M1", "JiFenValue").toString(2));
        // Looks at each row by itself: its values before and after must differ by its own amount,
        // and no booked balance may be negative.
        QCOMPARE(ho().scalar("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE NowCardValue <> "
                             "OldCardValue + CardValue OR NowCardValue < 0")
                     .toInt(),
                 0);
        // Set beforehand, so that a change made to this mark by the balancing would show.
        ho().exec("UPDATE HY_Member SET isTransfer = 'y' WHERE MemberID = 'M1'");
        // The three totals joined as one text, taken before the balancing and compared with the
        // same text afterwards.
        const QString before = column("HY_Member", "MemberID", "M1", "SumMoney") +
                               column("HY_Member", "MemberID", "M1", "XFSumMoney") +
                               column("HY_Member", "MemberID", "M1", "QtdXfMoney");
        BalanceMemberCards(ho(), m_branch);
        QCOMPARE(ho().scalar("SELECT isTransfer FROM HY_Member WHERE MemberID = 'M1'").toString(),
                 QString("y"));
        QCOMPARE(column("HY_Member", "MemberID", "M1", "SumMoney") +
                     column("HY_Member", "MemberID", "M1", "XFSumMoney") +
                     column("HY_Member", "MemberID", "M1", "QtdXfMoney"),
                 before);
    }

    // Eight stations of one branch booking in the same millisecond get eight keys of
    // the same form.
    void ledgerKeysOfOneMillisecond()
    {
        // One points card for each station, so the stations do not compete for a card row but for
        // the ledger key alone.
        for (int i = 0; i < 8; ++i)
            ho().exec("INSERT INTO HY_JFAgioCardDetail (CardCode, JiFen) VALUES (:c, 0)",
                      {{"c", QString("P%1").arg(i)}});
        const int rounds = 5;
        // The movements keep the fixed time, so all 40 bookings of the five rounds ask for a key
        // of the same millisecond.
        const QList<QStringList> results = test::Race(ho().settings(), 8).run(
            rounds, [&](Db& own, int station, int) {
                const MoveResult r =
                    MoveCardValue(own, movement("JiFenCard", QString("P%1").arg(station), "JF",
                                                "0", "1"));
                // A failed booking gives a text without the branch prefix, which the first check
                // below reports.
                return r.ok() ? r.key : QStringLiteral("error");
            });
        QSet<QString> keys;
        for (const QStringList& round : results) {
            for (const QString& k : round) {
                // Compared down to the minute only, since keys that give way to each other may
                // differ in the digits after it.
                QVERIFY2(k.startsWith(m_branch + "2403100905"), qPrintable(k));
                // A key must not become unique by growing longer; it keeps its 15 digits after the
                // branch.
                QCOMPARE(k.size() - m_branch.size(), 15);
                keys << k;
            }
        }
        // The set drops duplicates, so 40 entries mean 40 different keys.
        QCOMPARE(keys.size(), 8 * rounds);
        // The same number of rows shows that each returned key was really booked.
        QCOMPARE(ho().scalar("SELECT COUNT(*) FROM HY_CardValueOpLog").toInt(), 8 * rounds);
    }
};

KORVANE_TEST_CLASS(TstCardRules)
#include "tst_cardrules.moc"
