/*
 * Runs the package and coupon logic against a real branch database, then reads the tables back
 * with plain SQL to check what was written. Every test row begins with a fresh application holding
 * one cash account with 1000 and three types, so expected balances are worked out from that sum.
 * Ticket sales follow the path the sale window would take: totals are read first, copied into a
 * document, and the document is confirmed, which is where outdated totals must be noticed. Two
 * tests run competing stations at once to check that the transactions leave one consistent
 * outcome.
 */
#include "PackageTestRows.h"
#include "Race.h"
#include "TestApp.h"
#include "TestMain.h"
#include "backoffice/finance/packages/PackagesLogic.h"
#include "db/Dataset.h"

#include <QSqlQuery>
#include <QTest>

using namespace korvane;
using namespace korvane::packages;

// Types, registration, sales and refunds of ticket packages, coupon batches and sales, on
// the database without windows.
class TstPackagesLogic : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // Looked up through `app` on each call, because init() replaces the application; a reference
    // kept across tests would dangle.
    Db& db() { return app->branch(); }
    // Rounded to four places so that a value read from a numeric column can be compared exactly
    // with an amount built from text.
    Money money(const QString& sql, const Params& p = {})
    {
        return Money::fromVariant(db().scalar(sql, p)).roundedTo(4);
    }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    static Money m(const char* t) { return Money::fromString(QString::fromLatin1(t)); }
    // The moment comes from the application's clock, which init() sets to 2024-03-10; the dates
    // and the generated ids expected below depend on it.
    Stamp stamp() { return {"王会计", "001", "云泉总店", app->clock.now()}; }
    // A valid request for type T1; tests overwrite the single field they want to be wrong.
    static TicketRange range(const QString& from, const QString& to)
    {
        return {from, to, "T1", "2024-03-10", "2024-04-09"};
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so rows cannot see
    // one another's tickets or balances.
    void init()
    {
        app = std::make_unique<test::TestApp>(true);
        app->start();
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
        db().exec("INSERT INTO CW_Account (AccountID, AccountName, YeMoney, MokuanID) VALUES"
                  " ('A1', '前台现金', 1000, 'CW')");
        // The sale values feed the expected amounts: T1 costs 50, T2 costs 30 and C1 costs 25.
        // Changing one breaks the totals further down.
        test::addPackageType(db(), "T1", "畅泳套票", "P1", "50");
        test::addPackageType(db(), "T2", "按摩套票", "P2", "30");
        test::addPackageType(db(), "C1", "温泉套券", "Q1", "25");
    }
    // Runs after a failed test too, so the old application is gone before init() builds the next
    // one.
    void cleanup() { app.reset(); }

    // `present` holds tickets stored beforehand, `registered` is the whole ticket table
    // afterwards, those included, and `skipped` is what the outcome must report as already there.
    void registration_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("startDate");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QStringList>("skipped");
        const QStringList none;
        // Crossing from 99 to 100 shows that numbers are padded to the width of the start number:
        // 0099 is followed by 0100.
        QTest::newRow("range keeps the width") << "0098" << "0102" << "2024-03-10" << none << ""
                                               << QStringList{"0098", "0099", "0100", "0101", "0102"} << none;
        // Read as numbers, 1 to 12 would be a valid range; the differing text lengths, 4 and 2,
        // are what refuse it.
        QTest::newRow("unequal lengths") << "0001" << "12" << "2024-03-10" << none
                                         << "套票的开始编号的位数与结束编号不相等!" << none << none;
        QTest::newRow("present number skipped") << "001" << "003" << "2024-03-10" << QStringList{"002"} << ""
                                                << QStringList{"001", "002", "003"} << QStringList{"002"};
        // Without an end number the start is stored as it stands, so the digits rule for ranges
        // does not apply and "A7" is accepted.
        QTest::newRow("end empty: one as typed") << "A7" << "" << "2024-03-10" << none << ""
                                                 << QStringList{"A7"} << none;
        // A reversed range is not refused: the message is empty, and so are the count and the
        // skipped list.
        QTest::newRow("end below start") << "0005" << "0003" << "2024-03-10" << none << "" << none << none;
        // 9000000000 is above 4294967295, so the numbers need 64-bit arithmetic.
        QTest::newRow("beyond 32 bits") << "9000000000" << "9000000002" << "2024-03-10" << none << ""
                                        << QStringList{"9000000000", "9000000001", "9000000002"} << none;
        // Both ends count: 000000 to 100000 is 100001 tickets, one more than MaxRangeTickets.
        QTest::newRow("more than 100000") << "000000" << "100000" << "2024-03-10" << none
                                          << "一次登记的套票不能超过100000张!" << none << none;
        // Both ends have four characters, so the length check passes and the digits check has to
        // catch this.
        QTest::newRow("letters in a range") << "00a1" << "00b9" << "2024-03-10" << none
                                            << "套票编号必须是数字!" << none << none;
        // A lone blank counts as no number. This must be checked before the lengths, since 1
        // against 4 characters would give a different message.
        QTest::newRow("no start number") << " " << "0009" << "2024-03-10" << none << "请输入套票编号!"
                                         << none << none;
        // Has the right form but names no real day: February 2024 ends on the 29th. The message
        // therefore differs from the one for a badly formed date.
        QTest::newRow("impossible date") << "0001" << "0002" << "2024-02-30" << none
                                         << "开始日期输入不正确!" << none << none;
        // The range itself is fine; registration() swaps in an unknown type id when it sees this
        // row's tag.
        QTest::newRow("type deleted meanwhile") << "0001" << "0002" << "2024-03-10" << none
                                                << "请选择套票类型!" << none << none;
        // More numbers than one statement writes: the numbers present on either side of a
        // statement's edge are the ones skipped.
        QStringList many;
        // Pads to four decimal digits, so 1 becomes "0001" and 1203 stays "1203".
        for (int n = 1; n <= 1203; ++n)
            many << QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
        // The last number of the range is among them, so the final, partly filled statement has a
        // skip to handle as well.
        const QStringList edges{"0500", "0501", "1203"};
        QTest::newRow("range over several statements") << "0001" << "1203" << "2024-03-10" << edges
                                                       << "" << many << edges;
        // Names a real day but without the zero padding, and is answered like a date that was not
        // entered.
        QTest::newRow("short date") << "0001" << "0002" << "2024-3-1" << none << "请输入开始日期!"
                                    << none << none;
    }
    void registration()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, startDate);
        QFETCH(QStringList, present);
        QFETCH(QString, refusal);
        QFETCH(QStringList, registered);
        QFETCH(QStringList, skipped);
        // The existing tickets belong to T2 while the range is for T1: a number is taken whichever
        // type holds it.
        test::addTickets(db(), "T2", present);
        TicketRange r = range(from, to);
        r.startDate = startDate;
        // Wrapping the tag in a QByteArray makes == compare the text; two plain char pointers
        // would be compared by address.
        if (QByteArray(QTest::currentDataTag()) == "type deleted meanwhile")
            r.typeId = "Gone";
        const RegisterOutcome out = registerTickets(db(), r, "001", stamp());
        QCOMPARE(out.refusal, refusal);
        QCOMPARE(out.present, skipped);
        QStringList all;
        // Reads the whole table without a filter, so a ticket that should not have been written
        // also fails the comparison.
        QSqlQuery q = db().query("SELECT TaoPiaoID, CheckTypeID, Status, Operator, HotelID,"
                                 " CreateDateTime FROM TP_TaoPiao ORDER BY TaoPiaoID");
        while (q.next()) {
            all << q.value(0).toString();
            // Tickets that were there before keep T2 and their own create date, so the field
            // checks below would not fit them. Their numbers are already in the list by now.
            if (present.contains(q.value(0).toString()))
                continue;
            QCOMPARE(q.value(1).toString(), "T1");
            QCOMPARE(q.value(2).toString(), "0");
            QCOMPARE(q.value(3).toString(), "王会计");
            QCOMPARE(q.value(4).toString(), "001");
            QCOMPARE(q.value(5).toString(), "2024-03-10");
        }
        QCOMPARE(all, registered);
        // The count covers new tickets only: in the long range 1203 are present afterwards, 3 were
        // there before, and 1200 must be reported.
        QCOMPARE(out.registered, registered.size() - present.size());
    }

    // The totals count only the tickets of the type in the status the button expects.
    void totalsCountTheRightStatus_data()
    {
        QTest::addColumn<bool>("refund");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("amount");
        // Of the five tickets 0001 to 0005, two are sold. The sale row counts the other three, 3 x
        // 50 = 150; the refund row counts the two as -2 and -100.
        QTest::newRow("sale: unsold only") << false << 3 << "150";
        QTest::newRow("refund: sold only, negative") << true << -2 << "-100";
    }
    void totalsCountTheRightStatus()
    {
        QFETCH(bool, refund);
        QFETCH(int, count);
        QFETCH(QString, amount);
        // 0009 is unsold and of the same type but past the end of the range; counting it would
        // give 4 and 200 for the sale row.
        test::addTickets(db(), "T1", {"0001", "0002", "0003", "0004", "0005", "0009"}, {"0002", "0004"});
        test::addTickets(db(), "T2", {"0006"});
        const Totals t = ticketTotals(db(), "T1", "0001", "0005", refund);
        QCOMPARE(t.count, count);
        QCOMPARE(t.amount, Money::fromString(amount));
    }

    // Either button: the tickets, the document, the account and the journal line.
    void saleAndRefund_data()
    {
        // The status the totals count and the button pressed are separate columns, so that the
        // last row can combine refund totals with the sale button.
        QTest::addColumn<bool>("refundTotals");
        QTest::addColumn<bool>("refundButton");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("moneyIn");
        QTest::addColumn<QString>("moneyOut");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("ysdh");
        QTest::addColumn<QStringList>("soldAfter");
        // 0002 and 0003 are sold at 50 each, so 1000 becomes 1100. 0001 was sold before and 0005
        // lies beyond the range, which is why both are still in the sold list.
        QTest::newRow("sale") << false << false << "1100" << "100" << "0" << "in" << "P1" << "T1"
                              << QStringList{"0001", "0002", "0003", "0005"};
        // The two sold tickets go back for 2 x 50 = 100, leaving 900 in the account. In a refund
        // document the type id moves to ClientID and YSDH stays empty.
        QTest::newRow("refund pays out") << true << true << "900" << "0" << "100" << "out" << "T1" << ""
                                         << QStringList{};
        // The negative totals decide which way the tickets and the money go, so 100 is paid out
        // and the tickets become unsold. The button decides only the form of the document, here
        // "in" with the mode and type id of a sale.
        QTest::newRow("sale button on refund totals") << true << false << "900" << "0" << "100" << "in"
                                                      << "P1" << "T1" << QStringList{};
    }
    void saleAndRefund()
    {
        QFETCH(bool, refundTotals);
        QFETCH(bool, refundButton);
        QFETCH(QString, balance);
        QFETCH(QString, moneyIn);
        QFETCH(QString, moneyOut);
        QFETCH(QString, mode);
        QFETCH(QString, clientId);
        QFETCH(QString, ysdh);
        QFETCH(QStringList, soldAfter);
        test::addTickets(db(), "T1", {"0001", "0002", "0003", "0005"}, {"0001", "0005"});
        // The sale takes 0002, 0003; the refund brings back 0001 (and 0005 outside).
        const QString to = refundTotals ? "0005" : "0003";
        // Has to come before the confirmation, which compares the number of tickets it changes
        // with this count.
        const Totals t = ticketTotals(db(), "T1", "0001", to, refundTotals);
        const SaleDocument d = test::saleOf("SZ2403100001", "T1", "P1", "0001", to, t);
        QCOMPARE(confirmTicketSale(db(), d, refundButton, stamp()), SaleResult::Done);

        QCOMPARE(test::ticketsWithStatus(db(), "1"), soldAfter);
        QCOMPARE(money("SELECT YeMoney FROM CW_Account WHERE AccountID = 'A1'"), Money::fromString(balance));
        QSqlQuery j = db().query("SELECT MoneyIn, MoneyOut, Balance, InOutTypeID, LinkBillID, CreateDate"
                                 " FROM CW_BookOfAccount");
        QVERIFY(j.next());
        QCOMPARE(Money::fromVariant(j.value(0)).roundedTo(4), Money::fromString(moneyIn));
        QCOMPARE(Money::fromVariant(j.value(1)).roundedTo(4), Money::fromString(moneyOut));
        // The journal line stores the balance after the movement, so it must equal the account's
        // own balance.
        QCOMPARE(Money::fromVariant(j.value(2)).roundedTo(4), Money::fromString(balance));
        QCOMPARE(j.value(3).toString(), "TaoPiao");
        QCOMPARE(j.value(4).toString(), "SZ2403100001");
        QCOMPARE(j.value(5).toString(), "2024-03-10");
        // The query has no filter: a second journal line of any sort would show up here.
        QVERIFY(!j.next());
        QSqlQuery doc = db().query("SELECT InOutMode, ClientID, YSDH, SumMoney, ClientLinkValue,"
                                   " ClientName, AuditDate, InOutTypeName, Status FROM CW_InOutRec");
        QVERIFY(doc.next());
        QCOMPARE(doc.value(0).toString(), mode);
        QCOMPARE(doc.value(1).toString(), clientId);
        QCOMPARE(doc.value(2).toString(), ysdh);
        // The document keeps the totals as shown, the sign included.
        QCOMPARE(Money::fromVariant(doc.value(3)).roundedTo(4), t.amount);
        // The count is signed as well, so a refund of two tickets stores -2.
        QCOMPARE(doc.value(4).toInt(), t.count);
        QCOMPARE(doc.value(5).toString(), "畅泳套票:0001-" + to);
        QCOMPARE(doc.value(6).toString(), "2024-03-10");
        // The type name is that of a sale in all three rows, refunds included; InOutMode is what
        // tells the documents apart.
        QCOMPARE(doc.value(7).toString(), "套票销售");
        QCOMPARE(doc.value(8).toString(), "y");
    }

    // Totals taken before another station sold part of the range: nothing is written.
    void staleTotalsWriteNothing()
    {
        test::addTickets(db(), "T1", {"0001", "0002", "0003"});
        // The totals say 3 tickets and 150. Once 0002 is sold elsewhere only two can still change
        // status, and 2 against 3 must stop the sale.
        const Totals t = ticketTotals(db(), "T1", "0001", "0003", false);
        db().exec("UPDATE TP_TaoPiao SET Status = '1' WHERE TaoPiaoID = '0002'");
        // Outdated totals are an ordinary result here, not an exception, so the caller can tell
        // them from a database failure.
        QCOMPARE(confirmTicketSale(db(), test::saleOf("SZ1", "T1", "P1", "0001", "0003", t), false, stamp()),
                 SaleResult::TicketsChanged);
        // 0001 and 0003 could have been sold, yet they must be unsold again: the sale takes the
        // whole counted range or nothing.
        QCOMPARE(test::ticketsWithStatus(db(), "1"), QStringList{"0002"});
        QCOMPARE(count("SELECT COUNT(*) FROM CW_InOutRec"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM CW_BookOfAccount"), 0);
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), m("1000"));
    }

    // A posting that fails leaves the tickets as they were.
    void failedPostingKeepsTickets()
    {
        test::addTickets(db(), "T1", {"0001", "0002"});
        const Totals t = ticketTotals(db(), "T1", "0001", "0002", false);
        SaleDocument d = test::saleOf("SZ1", "T1", "P1", "0001", "0002", t);
        // The account is needed only for the posting, which follows the change of ticket status.
        // The tickets have therefore already been changed when the failure comes, and only a
        // rollback restores them.
        d.accountId = "NoSuchAccount";
        QVERIFY_THROWS_EXCEPTION(DbError, confirmTicketSale(db(), d, false, stamp()));
        QCOMPARE(test::ticketsWithStatus(db(), "1"), QStringList{});
        QCOMPARE(count("SELECT COUNT(*) FROM CW_InOutRec"), 0);
    }

    // Two stations confirm a sale of the same ten tickets at once: one sells them, the
    // other writes nothing, and the account grows by one sale.
    void twoStationsSellOneRange()
    {
        test::addTickets(db(), "T1", {"0001", "0002", "0003", "0004", "0005", "0006", "0007", "0008",
                                      "0009", "0010"});
        // Read once and shared by both stations in all rounds. It remains right because the reset
        // makes the ten tickets unsold again, so 10 and 500 hold every time.
        const Totals t = ticketTotals(db(), "T1", "0001", "0010", false);
        constexpr int rounds = 15;
        const auto results = test::Race(app->databases().branch(), 2)
                                 .run(
                                     rounds,
                                     [&](Db& d, int station, int round) {
                                         // Round and station both go into the bill number, so no
                                         // two attempts share one; round 3 at station 1 uses
                                         // "SZ3-1". Each station must work through its own `d`,
                                         // not through db().
                                         const SaleDocument doc = test::saleOf(
                                             QStringLiteral("SZ%1-%2").arg(round).arg(station), "T1",
                                             "P1", "0001", "0010", t);
                                         return confirmTicketSale(d, doc, false, stamp()) == SaleResult::Done
                                                    ? QStringLiteral("sold")
                                                    : QStringLiteral("changed");
                                     },
                                     [&](int) { db().exec("UPDATE TP_TaoPiao SET Status = '0'"); });
        // One list per round with one answer per station. Two "sold" would mean the tickets were
        // paid for twice, two "changed" that nobody got them.
        for (const QStringList& r : results) {
            QCOMPARE(r.count("sold"), 1);
            QCOMPARE(r.count("changed"), 1);
        }
        QCOMPARE(count("SELECT COUNT(*) FROM CW_InOutRec"), rounds);
        // Only the tickets are reset between rounds, so the sales add up: 1000 + 15 x 500 = 8500.
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), m("1000") + m("500") * rounds);
    }

    // A registration and a delete of its type at once: either the type stays with its
    // tickets, or both are gone; never tickets of a deleted type.
    void registerWhileTypeIsDeleted()
    {
        constexpr int rounds = 15;
        test::Race(app->databases().branch(), 2)
            .run(
                rounds,
                [&](Db& d, int station, int) {
                    // Station 0 registers 50 tickets while the other station deletes their type.
                    // The returned texts are not compared, as either station may win; the state of
                    // the tables is what counts.
                    if (station == 0) {
                        TicketRange r = range("0001", "0050");
                        r.typeId = "TR";
                        return registerTickets(d, r, "001", stamp()).refusal;
                    }
                    // These datasets are never opened. The constructor needs them, but deleteType
                    // works from the id it is given.
                    Dataset types, b2, b3;
                    PackageTypes logic(d, Kind::TaoPiao, types, b2, b3);
                    return QString::number(int(logic.deleteType("TR")));
                },
                [&](int) {
                    // The round before may have left the type with 50 tickets or neither, so both
                    // are removed before the type is added afresh.
                    db().exec("DELETE FROM TP_TaoPiao");
                    db().exec("DELETE FROM CW_CheckoutType WHERE CheckTypeID = 'TR'");
                    test::addPackageType(db(), "TR", "家庭套票", "P1", "10");
                },
                [&](int) {
                    const int type = count("SELECT COUNT(*) FROM CW_CheckoutType WHERE CheckTypeID = 'TR'");
                    const int tickets = count("SELECT COUNT(*) FROM TP_TaoPiao WHERE CheckTypeID = 'TR'");
                    // A count between 0 and 50 fails too, since a registration is one transaction.
                    // On failure QVERIFY2 returns from this lambda only, not from the test
                    // function.
                    QVERIFY2((type == 1 && tickets == 50) || (type == 0 && tickets == 0),
                             qPrintable(QStringLiteral("type %1, tickets %2").arg(type).arg(tickets)));
                });
    }

    void deleteType_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<int>("result");
        // Tickets are what hold back a package type, batches a coupon type. Kind and result travel
        // as int and are cast back in the test.
        QTest::newRow("package with tickets") << int(Kind::TaoPiao) << "T2" << true
                                              << int(PackageTypes::DeleteResult::HasRows);
        QTest::newRow("package without") << int(Kind::TaoPiao) << "T2" << false
                                         << int(PackageTypes::DeleteResult::Deleted);
        QTest::newRow("coupon with batches") << int(Kind::TaoQuan) << "C1" << true
                                             << int(PackageTypes::DeleteResult::HasRows);
        QTest::newRow("coupon without") << int(Kind::TaoQuan) << "C1" << false
                                        << int(PackageTypes::DeleteResult::Deleted);
    }
    void deleteType()
    {
        QFETCH(int, kind);
        QFETCH(QString, type);
        QFETCH(bool, withRows);
        QFETCH(int, result);
        Dataset types, b2, b3;
        PackageTypes logic(db(), Kind(kind), types, b2, b3);
        const QString mode = kind == int(Kind::TaoPiao) ? "P2" : "Q2";
        // The item is bound in every row, including those expecting Deleted: bound items alone do
        // not prevent the deletion.
        QVERIFY(logic.addBindItem(b2, type, mode, "D01", "足浴", "NOR"));
        if (withRows) {
            if (kind == int(Kind::TaoPiao))
                test::addTickets(db(), type, {"0001"});
            else
                test::addBatch(db(), "TQ1", type, "DJ", 10);
        }
        QCOMPARE(int(logic.deleteType(type)), result);
        const Params id{{"t", type}};
        QCOMPARE(count("SELECT COUNT(*) FROM CW_CheckoutType WHERE CheckTypeID = :t", id), withRows ? 1 : 0);
        // Bound items share the fate of their type: they go with it when it is deleted and must
        // survive when the deletion is refused.
        QCOMPARE(count("SELECT COUNT(*) FROM TPQ_BindItem WHERE CheckTypeID = :t", id), withRows ? 1 : 0);
    }

    // A goods type never keeps a cash value; the cash modes do.
    void postedTypeCashValue_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("kept");
        // Each row enters a cash value of 20, and the column holds what should be left of it after
        // posting.
        QTest::newRow("P1") << int(Kind::TaoPiao) << "P1" << "20";
        QTest::newRow("P2") << int(Kind::TaoPiao) << "P2" << "0";
        QTest::newRow("P3") << int(Kind::TaoPiao) << "P3" << "20";
        QTest::newRow("Q2") << int(Kind::TaoQuan) << "Q2" << "0";
    }
    void postedTypeCashValue()
    {
        QFETCH(int, kind);
        QFETCH(QString, mode);
        QFETCH(QString, kept);
        Dataset types, b2, b3;
        PackageTypes logic(db(), Kind(kind), types, b2, b3);
        // The calls build on one another: the list is opened, a row is appended to it, its fields
        // are filled through the same dataset, and postType saves it.
        logic.openTypes();
        logic.appendType(QDate(2024, 3, 10));
        const QString id = types.text("CheckTypeID");
        // "Tp", then the day as 240310, then a four-digit counter that stands at its first value
        // in a fresh database.
        QCOMPARE(id, "Tp2403100001");
        types.setValue("CheckTypeName", "家庭套餐");
        types.setValue("IsSystem", mode);
        types.setValue("CheckValue", 20);
        logic.postType();
        QSqlQuery q = db().query("SELECT CheckValue, isStop, ToRmbRate, IsSystem FROM CW_CheckoutType"
                                 " WHERE CheckTypeID = :id",
                                 {{"id", id}});
        QVERIFY(q.next());
        QCOMPARE(Money::fromVariant(q.value(0)).roundedTo(4), Money::fromString(kept));
        // This test sets neither isStop nor ToRmbRate, so 'n' and 1 are defaults that the logic
        // itself must supply.
        QCOMPARE(q.value(1).toString(), "n");
        QCOMPARE(Money::fromVariant(q.value(2)).roundedTo(4), m("1"));
        QCOMPARE(q.value(3).toString(), mode);
    }

    // One item binds once to a type, whichever grid it was added to.
    void bindItemOncePerType()
    {
        Dataset types, b2, b3;
        PackageTypes logic(db(), Kind::TaoPiao, types, b2, b3);
        logic.openBindItems("T2");
        QVERIFY(logic.addBindItem(b2, "T2", "P2", "D01", "足浴", "NOR"));
        // Neither the other grid nor the other mode makes it a different binding: type and item
        // together must be unique.
        QVERIFY(!logic.addBindItem(b3, "T2", "P3", "D01", "足浴", "NOR"));
        // The same item is accepted for T1, so the rule applies per type and not across the table.
        QVERIFY(logic.addBindItem(b3, "T1", "P3", "D01", "足浴", "NOR"));
        QCOMPARE(b2.rowCount(), 1);
        // Stays empty after two attempts: the refused row was dropped, and the accepted one
        // belongs to T1 while the grid was opened for T2.
        QCOMPARE(b3.rowCount(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM TPQ_BindItem"), 2);
    }

    void couponsOnHandAndSale()
    {
        test::addBatch(db(), "TQ1", "C1", "DJ", 100);
        test::addBatch(db(), "TQ2", "C1", "DJ", 50);
        test::addBatch(db(), "TQ3", "C1", "XS", 30);
        test::addBatch(db(), "TQ4", "C1", "BF", 5);
        // Registered batches count up, sold and scrapped ones down: 100 + 50 - 30 - 5 = 115.
        QCOMPARE(couponsOnHand(db(), "C1").toString(2), "115.00");

        // Coupons have no number range, so both ends are empty; the totals are 3 coupons at 25,
        // making 75.
        SaleDocument d = test::saleOf("SZ9", "C1", "Q1", {}, {}, {3, m("75")});
        // saleOf fills in the name of the ticket package. It must be replaced because the journal
        // text and the document's ClientName are built from it.
        d.typeName = "温泉套券";
        confirmCouponSale(db(), d, "001", stamp());
        QCOMPARE(couponsOnHand(db(), "C1").toString(2), "112.00");
        // TQ3 is a sold batch as well; the id pattern with the year 24 picks out the one the sale
        // created.
        QSqlQuery b = db().query("SELECT Number, StartDateTime, EndDateTime, CreateDateTime, HotelID,"
                                 " Operator FROM Tq_TaoQuan WHERE OpMode = 'XS' AND TaoQuanID LIKE 'TQ24%'");
        QVERIFY(b.next());
        QCOMPARE(b.value(0).toInt(), 3);
        // Columns 1 to 3 are the start, end and create dates; a sold batch gets the day of the
        // sale in all three.
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(b.value(i).toString(), "2024-03-10");
        QCOMPARE(b.value(4).toString(), "001");
        QCOMPARE(b.value(5).toString(), "王会计");
        QCOMPARE(money("SELECT YeMoney FROM CW_Account"), m("1075"));
        QCOMPARE(db().scalar("SELECT OpLog FROM CW_BookOfAccount").toString(), "套券销售:温泉套券3张");
        QSqlQuery doc = db().query("SELECT InOutTypeID, ClientID, YSDH, ClientName, ClientLinkValue"
                                   " FROM CW_InOutRec");
        QVERIFY(doc.next());
        QCOMPARE(doc.value(0).toString(), "TaoQuan");
        QCOMPARE(doc.value(1).toString(), "Q1");
        QCOMPARE(doc.value(2).toString(), "C1");
        QCOMPARE(doc.value(3).toString(), "温泉套券");
        QCOMPARE(doc.value(4).toInt(), 3);
    }

    void onlyRegisteredOrScrappedBatchesGo_data()
    {
        QTest::addColumn<QString>("opMode");
        QTest::addColumn<bool>("deleted");
        // DJ and BF batches may go, XS and JZ may not. Deleting a sold batch would raise the
        // coupons on hand again.
        QTest::newRow("registered") << "DJ" << true;
        QTest::newRow("scrapped") << "BF" << true;
        QTest::newRow("sold") << "XS" << false;
        QTest::newRow("taken back") << "JZ" << false;
    }
    void onlyRegisteredOrScrappedBatchesGo()
    {
        QFETCH(QString, opMode);
        QFETCH(bool, deleted);
        test::addBatch(db(), "TQ1", "C1", opMode, 10);
        // The same expectation is applied to the check by mode and to the deletion itself, so the
        // two rules cannot drift apart unnoticed.
        QCOMPARE(batchEditable(opMode), deleted);
        QCOMPARE(deleteEditableBatch(db(), "TQ1"), deleted);
        QCOMPARE(count("SELECT COUNT(*) FROM Tq_TaoQuan"), deleted ? 0 : 1);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated .moc has to be included below,
// after the class.
KORVANE_TEST_CLASS(TstPackagesLogic)
#include "tst_packageslogic.moc"
