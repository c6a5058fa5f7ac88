/*
 * Tests the simulated venue day from its smallest parts up to a whole run. The first tests check
 * the day plan, the latency histogram and the memory growth figure without a database. The checker
 * tests share one loaded venue: inside transactions that are rolled back, they plant rows or
 * figures and compare the invariants' verdicts with the expected ones, in most cases before and
 * after the planting. The last test drops that venue and runs a short day on fresh databases of
 * its own, then reads the day's counters, invariants and violations.
 */
#include "DayPlan.h"
#include "DayVenue.h"
#include "Invariants.h"
#include "Latency.h"
#include "MemorySampler.h"
#include "MoneyInvariants.h"
#include "SettledBillInvariants.h"
#include "StockInvariants.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "VenueDay.h"

#include <QSqlQuery>
#include <QTest>

using namespace korvane;
using namespace korvane::venueday;

namespace {

// Hands the test's two databases over in the day's own form, the branch first and the head office
// second. The braces fill the fields by position, so a change in their order has to be followed
// here.
DayDatabases fromTest(const test::TestDatabases& dbs)
{
    return {dbs.branch(), dbs.headOffice()};
}

// Looks a result up by its exact name and returns a pointer into the caller's list, not a copy, so
// the pointer is usable only while that list lives unchanged. With duplicate names the first one
// wins.
const InvariantResult* find(const QList<InvariantResult>& all, const QString& name)
{
    for (const InvariantResult& r : all)
        if (r.name == name)
            return &r;
    // Null means that no invariant of that name was reported. The tests use this to tell a
    // misspelt or dropped invariant from one that holds.
    return nullptr;
}

// The venue the checker cases start from, loaded once for them all.
struct SharedVenue {
    // Declared before the connections on purpose of order: members are destroyed in reverse, so
    // both connections go before the databases they are connected to.
    test::TestDatabases dbs{test::TestDatabases::Empty{}};
    // One connection to each database, kept for as long as the venue. The checker cases open their
    // transactions on these and run their checks through them, so a check sees rows that are
    // planted but not committed.
    Db branch, ho;
    DayVenue venue;
    // Opens both connections first, because loading the venue works through the two of them. What
    // is loaded here stays outside the cases' transactions, so their rollbacks leave it in place.
    SharedVenue()
    {
        branch.open(dbs.branch());
        ho.open(dbs.headOffice());
        venue = loadDayVenue(branch, ho, 1, 240);
    }
};

// A checker case: what it plants is written inside a transaction on each database, rolled
// back at its end, so the next case finds the venue as it was loaded.
struct CheckerCase {
    // Starts a transaction on both databases, whichever of them the case will write to. The shared
    // venue has to outlive the case, as it is held by reference only.
    explicit CheckerCase(SharedVenue& s)
        : branch(s.branch), ho(s.ho), venue(s.venue), m_branchTx(s.branch), m_hoTx(s.ho)
    {
    }
    Db& branch;
    Db& ho;
    // Const, since the opening figures in it are the yardstick for the cases that follow; a
    // rollback restores database rows but would not restore a changed field here.
    const DayVenue& venue;

private:
    // Their destruction ends the case. A failed QVERIFY or QCOMPARE returns from the test
    // function, which also destroys them, so a failing case leaves nothing behind for the next
    // one.
    Db::Transaction m_branchTx, m_hoTx;
};

} // namespace

// Qt Test calls the private slots in the order they are declared, on one object, so the venue in
// the member pointer carries over from one checker test to the next. A slot ending in _data
// supplies the rows for the slot of the same name, which then runs once per row.
class TstVenueDay : public QObject {
    Q_OBJECT
    std::unique_ptr<SharedVenue> m_venue;
    // Loads the venue at the first call and returns the same one afterwards, so running only the
    // plan, histogram or memory tests costs no database. After a reset the next call loads a new
    // venue.
    SharedVenue& sharedVenue()
    {
        if (!m_venue)
            m_venue = std::make_unique<SharedVenue>();
        return *m_venue;
    }

private Q_SLOTS:
    // The same seed makes the same day for every station; another seed another day.
    void planRepeats()
    {
        // The options are left at their defaults, and the exact figures below (2000 guests, 600
        // card payments, 120 count-card reads) are tied to them. A changed default has to be
        // matched here.
        DayPlanOptions o;
        const DayPlan a = makeDayPlan(o), b = makeDayPlan(o);
        // The two plans come from separate calls with equal options, so anything drawn from a
        // clock or from state kept between calls would show up as differing fingerprints.
        QCOMPARE(a.fingerprint(), b.fingerprint());
        // Only the seed differs from the first plan. The check works as long as the default seed
        // is not 2 itself.
        o.seed = 2;
        QVERIFY(makeDayPlan(o).fingerprint() != a.fingerprint());
        int guests = 0;
        // Parties vary in size from one to six, yet their sizes have to add up to the guest number
        // exactly, so the last party drawn may not overshoot it.
        for (const PartyPlan& p : a.parties) {
            QVERIFY(p.guests >= 1 && p.guests <= 6);
            guests += p.guests;
        }
        QCOMPARE(guests, 2000);
        QCOMPARE(a.cardPayments(), 600);
        // Nine lines a guest as planned plus the admission ticket of every tag: the day's
        // twenty thousand.
        QVERIFY2(std::abs(a.orderLines() + guests - 20000) < 1000,
                 qPrintable(QString::number(a.orderLines())));
        QCOMPARE(int(a.steps.size()), 8);
        int victims = 0;
        for (const PartyPlan& p : a.parties)
            victims += p.victim ? 1 : 0;
        // Exactly one party in the whole plan carries the victim mark; none would leave the kill
        // untested, and two would not match a day that expects a single kill.
        QCOMPARE(victims, 1);
        // Count cards are shown, never on a bill reopened later (its re-settlement starts
        // at the full rate again), and some holders buy uses first.
        QCOMPARE(a.countCardReads(), 120);
        // Counts the parties whose holder buys uses before the card is shown. The bounds are
        // strict, so 21 to 99 pass: enough buyers to exercise the top-up, while some of the 120
        // readings still come without one.
        int topUps = 0;
        for (const PartyPlan& p : a.parties) {
            // A negative card index means that the party shows no count card. The condition reads
            // as an implication: whoever shows a card is not reopened later, while parties without
            // a card may be.
            QVERIFY(p.countCard.card < 0 || !p.recheckout);
            topUps += p.countCard.topUpUses > 0 ? 1 : 0;
        }
        QVERIFY(topUps > 20 && topUps < 100);
    }

    // The histogram reads a percentile to within its 2 % buckets, never above the largest
    // sample, whatever the spread; the count and the maximum are exact.
    void latencyHistogram_data()
    {
        QTest::addColumn<QVector<double>>("samples");
        // The three spreads stress different spots. The uniform one runs from 0.1 to 100.0 in even
        // steps; the tail has 990 samples of 2.0 and ten from 5000 to 5009, so the jump lies right
        // at 99 percent; the tiny one alternates 0.0001 and 0.0, a hundred samples in all.
        QVector<double> uniform, tail, tiny;
        for (int i = 1; i <= 1000; ++i)
            uniform << i * 0.1;
        for (int i = 0; i < 990; ++i)
            tail << 2.0;
        for (int i = 0; i < 10; ++i)
            tail << 5000.0 + i;
        for (int i = 0; i < 50; ++i)
            tiny << 0.0001 << 0.0;
        QTest::newRow("uniform") << uniform;
        QTest::newRow("a slow tail") << tail;
        // With a single sample every percentile asked for has to come out as 12.5: it may not be
        // read below the exact value nor above the largest sample.
        QTest::newRow("one sample") << QVector<double>{12.5};
        QTest::newRow("below the first bucket") << tiny;
    }
    void latencyHistogram()
    {
        QFETCH(QVector<double>, samples);
        LatencyHistogram h;
        for (double ms : samples)
            h.add(ms);
        // Sorting comes after the histogram was fed, so the histogram gets the samples in their
        // given order, which for the tiny spread is not ascending. From here on the last element
        // is the maximum, as the checks below assume.
        std::sort(samples.begin(), samples.end());
        QCOMPARE(h.count(), int(samples.size()));
        QCOMPARE(h.max(), samples.last());
        for (double p : {1.0, 50.0, 90.0, 99.0, 99.9, 100.0}) {
            // The exact figure is taken from the sorted samples and the other from the buckets.
            // They are compared at both ends of the range too, at 1 and at 100 percent.
            const double exact = percentile(samples, p), read = h.percentile(p);
            // A reading may err upwards by one bucket but never downwards: with buckets of 2 %, an
            // exact 2.0 may read up to 2.04. The floor is needed for the tiny spread, where an
            // exact 0.0 times the growth factor is still 0 and would allow no error at all.
            QVERIFY2(read >= exact && read <= std::max(exact * LatencyHistogram::kGrowth,
                                                       LatencyHistogram::kFloorMs),
                     qPrintable(QStringLiteral("p%1: %2, exact %3").arg(p).arg(read).arg(exact)));
            QVERIFY(read <= samples.last());
        }
    }

    // Minute 2 against the last minute; a day shorter than three minutes is not judged.
    void memoryGrowthOfMinutes()
    {
        // Two minutes are too few: the second one would be the start and the end of the comparison
        // at once.
        QVERIFY(!memoryGrowth({100, 120}).measured);
        // The first minute's 300 is left out as start-up. From 100 in minute 2 to 105 in the last
        // one is 5 percent; counted from the first minute it would be a fall.
        const MemoryGrowth flat = memoryGrowth({300, 100, 104, 105});
        QVERIFY(flat.measured);
        QCOMPARE(qRound(flat.percent), 5);
        // Only the two end points count: 100 to 111 gives 11 percent, and the peak of 130 between
        // them changes nothing.
        QCOMPARE(qRound(memoryGrowth({80, 100, 130, 111}).percent), 11);
        QVERIFY(residentMb() > 1);
    }

    // The checker finds a planted fault of each kind in an otherwise untouched venue.
    void checkerFinds_data()
    {
        // The invariant that must catch it ("a|b": each of them).
        QTest::addColumn<QString>("invariant");
        // Says which database the row's statements are written to. One flag covers the whole list,
        // so a single case cannot plant in both databases.
        QTest::addColumn<bool>("headOffice");
        // The statements run in list order, so a later one can build on what an earlier one wrote.
        QTest::addColumn<QStringList>("fault");
        // The balance falls by 1 with no ledger row beside it, so the card and the sum of its
        // ledger end up 1 apart.
        QTest::newRow("card changed outside its ledger")
            << "stored-value card = its ledger; never below zero" << true
            << QStringList{
                   "UPDATE HY_Member SET SumMoney = SumMoney - 1 WHERE MemberID = 'VD0001'"};
        // Card and ledger fall together by 5, so the invariant comparing those two keeps its
        // verdict. What gives the fault away is that no payment row at the branch belongs to the
        // charge LOST1.
        QTest::newRow("charge without payment row")
            << "no card charge without its payment row (but pending reversals)" << true
            << QStringList{"UPDATE HY_Member SET SumMoney = SumMoney - 5 WHERE MemberID = 'VD0002'",
                           "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, "
                           "CardCode, CardValue, CheckoutDate) VALUES ('LOST1', 'IdCard', 'XF', "
                           "'VD0002', -5, :day)"};
        // Only the goods total is lowered, not the stock row of a warehouse. That is why the
        // totals invariant alone is named, and the one per warehouse must keep its verdict.
        QTest::newRow("stock out without a sale")
            << "stock moves = sold bar goods and recipes (goods totals)" << false
            << QStringList{
                   "UPDATE CK_Goods SET RealNumber = RealNumber - 1 WHERE GoodsID = 'YL001'"};
        // Fried rice settled, its rice never taken from the kitchen.
        QTest::newRow("recipe not consumed")
            << "stock moves = sold bar goods and recipes (per warehouse)|"
               "stock moves = sold bar goods and recipes (goods totals)"
            << false
            << QStringList{"INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, "
                           "Number, Price, isCanCleft, isCheckOut, isCancel, CheckoutDate, "
                           "BusinessDate, ProducePartID, RoomID, SvrStartTime) VALUES ('RICE1', "
                           "'KTRICE', 'XC002', 'NOR', 2, 22, 'y', 'y', 'n', :day, :day, 'CP01', "
                           "'', '')"};
        // The room is first set to one bed with one in use, so the count of used beds is still in
        // order and the over-use invariant stays as it was. Only the two open lines, with
        // different attendants J1 and J2, contradict the single bed.
        QTest::newRow("two guests on one bed")
            << "no bed held by two open lines" << false
            << QStringList{"UPDATE SN_RoomDetail SET BedNumber = 1, UseBedNumber = 1 WHERE "
                           "RoomDetailSN = '105'",
                           "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, "
                           "Number, Price, isCheckOut, isCancel, BusinessDate, RoomID, Status, "
                           "WaiterCode) VALUES ('BED1', 'KTBED1', 'ZL001', 'NOR', 1, 0, 'y', 'n', "
                           ":day, '105', '1', 'J1'), ('BED2', 'KTBED2', 'ZL001', 'NOR', 1, 0, 'y', "
                           "'n', :day, '105', '1', 'J2')"};
        // This row and the next break the same invariant from two sides. Here one use is added
        // while the money stays, so a checker that compared only the money would miss it.
        QTest::newRow("count card's uses changed outside its ledger")
            << "count card = its ledger (uses, points, the branches' money)" << true
            << QStringList{"UPDATE HY_JiCiCardDetail SET CanXfTimes = CanXfTimes + 1 WHERE "
                           "CardCode = 'VDJC01'"};
        // The other side: 98 is added to the money while the uses stay as they were, on another
        // card than the row above.
        QTest::newRow("count card's money changed outside its ledger")
            << "count card = its ledger (uses, points, the branches' money)" << true
            << QStringList{"UPDATE HY_JiCiCardDetail SET SumMoney = SumMoney + 98 WHERE "
                           "CardCode = 'VDJC02'"};
        // The branch's account receives 98 for a count-card top-up that no card shows. The fault
        // sits at the branch alone; the head office's card rows are not touched.
        QTest::newRow("top-up money without its uses")
            << "count-card top-up = its money on the branch's account" << false
            << QStringList{"INSERT INTO CW_BookOfAccount (OpLsh, AccountID, MoneyIn, CreateDate) "
                           "VALUES ('JC1', 'JiCiCard', 98, :day)"};
        // The lock is held by a computer name that stands for no running station. The update needs
        // a row for 001 in the loaded venue; without one nothing would be planted and the case
        // would fail.
        QTest::newRow("lock without holder")
            << "no party lock without a live holder" << false
            << QStringList{"UPDATE CY_OpenDisk SET isLock = 'y', LockPosName = 'GONE' WHERE "
                           "RoomDetailSN = '001'"};
        // The number in use is derived from the room's own number of beds, so the case stays one
        // above the limit whatever size the venue gives the room.
        QTest::newRow("bed over-used")
            << "no bed used twice" << false
            << QStringList{"UPDATE SN_RoomDetail SET UseBedNumber = BedNumber + 1 WHERE "
                           "RoomDetailSN = '105'"};
    }
    // Checks the venue, plants the row's fault and checks again with the same inputs. The named
    // invariants have to turn from holding to broken, and the others have to keep the verdict they
    // had.
    void checkerFinds()
    {
        QFETCH(QString, invariant);
        QFETCH(bool, headOffice);
        QFETCH(QStringList, fault);
        CheckerCase c(sharedVenue());
        Db& branch = c.branch;
        Db& ho = c.ho;
        const DayVenue& v = c.venue;
        // Filled by position. The opening stock and goods were taken when the venue was loaded,
        // before the fault, so both checks measure against the same start.
        const InvariantInputs in{v.day, v.openingStock, {}, v.hotelId, {}, v.openingGoods};
        const QList<InvariantResult> before = checkInvariants(branch, ho, in);
        // A name without a bar gives a list of one, so single and joined names take the same path.
        // Invariant names therefore must not contain a bar themselves.
        const QStringList caught = invariant.split(u'|');
        // An invariant that was already broken, or not reported at all, could not show that the
        // fault was caught. So the named ones have to be present and hold before anything is
        // planted.
        for (const QString& name : caught) {
            const InvariantResult* clean = find(before, name);
            QVERIFY2(clean, qPrintable(name));
            QVERIFY2(clean->ok(), qPrintable(clean->offends.join(" | ")));
        }
        for (const QString& sql : fault)
            (headOffice ? ho : branch)
                .exec(sql, sql.contains(":day") ? Params{{"day", v.day.toString(Qt::ISODate)}}
                                                : Params{});
        const QList<InvariantResult> after = checkInvariants(branch, ho, in);
        // The comparison goes by name and not by position. It also relies on the second check
        // reporting no name that the first did not, since the earlier result is used without a
        // test for null.
        for (const InvariantResult& r : after) {
            // Unnamed invariants are compared with their verdict before the fault instead of being
            // required to hold, so this test does not demand that the untouched venue satisfies
            // them.
            if (caught.contains(r.name))
                QVERIFY2(!r.ok(), qPrintable(r.name));
            else
                QVERIFY2(r.ok() == find(before, r.name)->ok(), qPrintable(r.name));
        }
    }

    // A bill settled for 2 x 22 is changed behind the cashier's back, each time at the
    // settlement's own minute, so that no clock tells the change: its sums tell it.
    void settledBillCheckerFinds_data()
    {
        QTest::addColumn<QString>("fault");
        // One of the two portions is marked as given away, while the head still says 44 to pay and
        // 0 given.
        QTest::newRow("line given away")
            << "UPDATE CY_BuyDish SET isGive = 'y', GiveNumber = 1 WHERE BuyItemLsh = 'PL1'";
        // With its only line cancelled the bill has nothing left to add up to its 44.
        QTest::newRow("line cancelled")
            << "UPDATE CY_BuyDish SET isCancel = 'y' WHERE BuyItemLsh = 'PL1'";
        // Three at 22 make 66 against the 44 on the head.
        QTest::newRow("quantity raised")
            << "UPDATE CY_BuyDish SET Number = 3 WHERE BuyItemLsh = 'PL1'";
        // A rate of 0.8 turns the line into 35.20, still against 44.
        QTest::newRow("discount")
            << "UPDATE CY_BuyDish SET AgioRate = 0.8 WHERE BuyItemLsh = 'PL1'";
        // The added line brings the sum to 66. It is already marked as settled and carries the
        // settlement's own 12:00, so neither its flag nor its time sets it apart.
        QTest::newRow("line added settled")
            << "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, Number, Price, "
               "isCheckOut, isCancel, CheckoutDate, BusinessDate, BuyDishDate, BuyDishTime) "
               "VALUES ('PL2', 'KTPLANT', 'XC002', 'NOR', 1, 22, 'y', 'n', :day, :day, :day, "
               "'12:00')";
    }
    // Builds one settled bill by hand, shows that the checker accepts it, then changes it with the
    // row's statement and expects it to be refused.
    void settledBillCheckerFinds()
    {
        QFETCH(QString, fault);
        CheckerCase c(sharedVenue());
        Db& branch = c.branch;
        Db& ho = c.ho;
        const DayVenue& v = c.venue;
        const Params day{{"day", v.day.toString(Qt::ISODate)}};
        // The head states what was settled: 44 for the items, nothing given away, closed at 12:00
        // in its first settlement. The faults leave this row alone and change the lines only.
        branch.exec("INSERT INTO CY_CheckOut (CKSN, KTSN, ItemMoney, ItemGiveMoney, isCheckOut, "
                    "CheckoutDate, CheckoutTime, CheckOutTimes) VALUES ('CKPLANT', 'KTPLANT', 44, "
                    "0, 'y', :day, '12:00', 1)",
                    day);
        // Two at 22 give exactly the head's 44. The line was ordered at 11:00, an hour before the
        // settlement, and shares the key KTPLANT with the head, by which the two belong together.
        branch.exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, Number, "
                    "Price, isCheckOut, isCancel, CheckoutDate, BusinessDate, BuyDishDate, "
                    "BuyDishTime) VALUES ('PL1', 'KTPLANT', 'XC002', 'NOR', 2, 22, 'y', 'n', "
                    ":day, :day, :day, '11:00')",
                    day);
        const InvariantResult before = checkSettledBillLines(branch, v.day);
        QVERIFY2(before.ok(), qPrintable(before.offends.join(" | ")));
        // A checker that found no bill would also report success. One checked bill proves that the
        // planted one was read and that the venue brings no other settled bill into the count.
        QCOMPARE(before.checked, 1);
        branch.exec(fault, fault.contains(":day") ? day : Params{});
        QVERIFY(!checkSettledBillLines(branch, v.day).ok());
    }

    // The books' checker finds a row written behind the day's back, each kind by the
    // invariant named ("a|b": each of them), and nothing else changes its verdict.
    void booksCheckerFinds_data()
    {
        QTest::addColumn<QString>("invariant");
        QTest::addColumn<bool>("headOffice");
        QTest::addColumn<QStringList>("fault");
        // These names are compared letter by letter with what the checker reports, so a reworded
        // invariant has to be changed here as well.
        const QString billMoves = "audited warehouse bills = the stock moves their audits posted";
        const QString stock = "stock per goods and warehouse = opening + the day's moves";
        // The bill is marked as audited with 5 of YL001, but no move is logged for it. Stock and
        // log still agree with each other, so only the comparison of bills with moves breaks.
        QTest::newRow("audited bill whose audit moved nothing")
            << billMoves << false
            << QStringList{"INSERT INTO CK_GoodsChange (BillID, BillType, HotelID, isAudit, "
                           "AuditDate, WarehouseID) VALUES ('CGX', 'CG', '', 'y', :day, '002')",
                           "INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, RealNumber) "
                           "VALUES ('CGX1', 'CGX', 'YL001', 5)"};
        // The lone move breaks two invariants at once: no NL bill accounts for it, and the
        // warehouse's stock row was not lowered by the 3 it claims to have taken out.
        QTest::newRow("stock moved under a bill type without its bill")
            << billMoves + "|" + stock << false
            << QStringList{"INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, "
                           "CreateDate, InNumber, RealNumber) VALUES ('YL001', '002', 'NL', :day, "
                           "0, -3)"};
        // The reverse of the row above: the stock row falls by 1 and no move says why. No bill
        // type is involved, so the comparison of bills with moves must go on holding.
        QTest::newRow("stock row changed outside any posting")
            << stock << false
            << QStringList{"UPDATE CK_GoodsStockByWarehouse SET RealNumber = RealNumber - 1 WHERE "
                           "GoodsID = 'YL001' AND WarehouseID = '002'"};
        // The line is settled but its isCpbAudit stays at 'n', so it is open work and not a wrong
        // posting. The invariant on the consumption itself has to hold.
        QTest::newRow("settled recipe line never consumed")
            << "every settled line with a recipe is consumed" << false
            << QStringList{"INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, "
                           "Number, Price, isCanCleft, isCheckOut, isCancel, isCpbAudit, "
                           "CheckoutDate, BusinessDate, ProducePartID, RoomID, SvrStartTime) "
                           "VALUES ('RICE1', 'KTRICE', 'XC002', 'NOR', 2, 22, 'y', 'y', 'n', 'n', "
                           ":day, :day, 'CP01', '', '')"};
        // The same line as above with isCpbAudit at 'y'. It now counts as consumed, which
        // satisfies the previous invariant, but no stock move backs it up.
        QTest::newRow("recipe line marked consumed, nothing taken out")
            << "recipe consumption = the consumed lines' recipes, once" << false
            << QStringList{"INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, "
                           "Number, Price, isCanCleft, isCheckOut, isCancel, isCpbAudit, "
                           "CheckoutDate, BusinessDate, ProducePartID, RoomID, SvrStartTime) "
                           "VALUES ('RICE1', 'KTRICE', 'XC002', 'NOR', 2, 22, 'y', 'y', 'n', 'y', "
                           ":day, :day, 'CP01', '', '')"};
        // The move and the stock row both change by 1, so the stock equation still holds and only
        // the missing consumed line is noticed. This depends on both statements picking the same
        // goods: the first in order and the smallest GoodsID of warehouse CP01.
        QTest::newRow("consumption taken out without a consumed line")
            << "recipe consumption = the consumed lines' recipes, once" << false
            << QStringList{"INSERT INTO CK_GoodsChangeLog (GoodsID, WarehouseID, BillType, "
                           "CreateDate, InNumber, OutNumber, RealNumber) SELECT GoodsID, "
                           "WarehouseID, 'CPBHS', :day, 0, 1, -1 FROM CK_GoodsStockByWarehouse "
                           "WHERE WarehouseID = 'CP01' ORDER BY GoodsID LIMIT 1",
                           "UPDATE CK_GoodsStockByWarehouse SET RealNumber = RealNumber - 1 WHERE "
                           "WarehouseID = 'CP01' AND GoodsID = (SELECT MIN(GoodsID) FROM "
                           "CK_GoodsStockByWarehouse WHERE WarehouseID = 'CP01')"};
        const QString credit = "credit customer: owed = charges - receipts, prepayment = advances";
        // The prepayment is set to 50 with no advance in the ledger to explain it. This and the
        // next two rows use a customer each, one for every side of the invariant.
        QTest::newRow("prepayment without its advance")
            << credit << true
            << QStringList{"UPDATE HY_QianYueKF SET YFKMoney = 50 WHERE WldwID = 'VDGZ01'"};
        // The ledger gains a charge of 100 with nothing of it received, while the amount the
        // customer owes is left as it was.
        QTest::newRow("charge not owed")
            << credit << true
            << QStringList{"INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, "
                           "CardCode, CardValue, GzCheckMoney, CheckoutDate) VALUES ('GZX1', "
                           "'GuaZhang', 'XF', 'VDGZ02', 100, 0, :day)"};
        // The first statement and the charge agree at 100 owed. The receipt of 100 should then
        // bring the ledger's side to 0, but the customer still stands at 100, so the receipt alone
        // makes the difference.
        QTest::newRow("receipt that moved nothing")
            << credit << true
            << QStringList{"UPDATE HY_QianYueKF SET GuazhangMoney = 100 WHERE WldwID = 'VDGZ03'",
                           "INSERT INTO HY_CardValueOpLog (CardOpLsh, CardTypeID, OpTypeFlag, "
                           "CardCode, CardValue, GzCheckMoney, CheckoutDate) VALUES ('GZX2', "
                           "'GuaZhang', 'XF', 'VDGZ03', 100, 0, :day), ('GZX3', 'GuaZhang', 'CZ', "
                           "'VDGZ03', -100, 0, :day)"};
        const QString cash = "cash account balance = its journal";
        // The account is inserted first so that the update without a condition has at least one
        // row to change. With a balance of 10 and no journal line, the two sides differ by 10.
        QTest::newRow("balance changed outside the journal")
            << cash << false
            << QStringList{"INSERT INTO CW_Account (AccountID, AccountName, YeMoney) VALUES "
                           "('VDCASH', '测试现金', 0)",
                           "UPDATE CW_Account SET YeMoney = YeMoney + 10"};
        // The other direction: the journal takes in 10 and states a balance of 10 on its own line,
        // but the account row still says 0.
        QTest::newRow("journal line without its balance")
            << cash << false
            << QStringList{"INSERT INTO CW_Account (AccountID, AccountName, YeMoney) VALUES "
                           "('VDCASH', '测试现金', 0)",
                           "INSERT INTO CW_BookOfAccount (OpLsh, AccountID, MoneyIn, MoneyOut, "
                           "Balance, CreateDate) VALUES ('VDJ1', 'VDCASH', 10, 0, 10, :day)"};
    }
    // Takes the opening books, checks them untouched, plants the fault and checks again. It is
    // stricter than the general checker test, since here all invariants have to hold beforehand.
    void booksCheckerFinds()
    {
        QFETCH(QString, invariant);
        QFETCH(bool, headOffice);
        QFETCH(QStringList, fault);
        CheckerCase c(sharedVenue());
        Db& branch = c.branch;
        Db& ho = c.ho;
        const DayVenue& v = c.venue;
        // Has to be read before the fault is planted. Read afterwards, the opening would already
        // contain a changed stock row or balance, and the fault would pass as the normal start of
        // the day.
        const BooksOpening opening = readBooksOpening(branch, ho, v.day);
        const QList<InvariantResult> before = checkBooks(branch, ho, opening);
        for (const InvariantResult& r : before)
            QVERIFY2(r.ok(), qPrintable(r.name + ": " + r.offends.join(" | ")));
        const QStringList caught = invariant.split(u'|');
        // The last loop goes through the reported invariants only. If one of two joined names were
        // misspelt, the other could still satisfy that loop, so the names are looked up here
        // first.
        for (const QString& name : caught)
            QVERIFY2(find(before, name), qPrintable(name));
        for (const QString& sql : fault)
            (headOffice ? ho : branch)
                .exec(sql, sql.contains(":day") ? Params{{"day", v.day.toString(Qt::ISODate)}}
                                                : Params{});
        // The two sides have to differ: a named invariant must be broken (false against true) and
        // an unnamed one must hold (true against false). One comparison thus covers both a missed
        // fault and a false alarm.
        for (const InvariantResult& r : checkBooks(branch, ho, opening))
            QVERIFY2(r.ok() != caught.contains(r.name),
                     qPrintable(r.name + ": " + r.offends.join(" | ")));
    }

    // The money checker finds a row written behind the day's back in an untouched venue.
    void moneyCheckerFinds_data()
    {
        QTest::addColumn<QString>("invariant"); // "a|b": each of them
        QTest::addColumn<bool>("headOffice");
        QTest::addColumn<QStringList>("fault");
        // The start of a payment row, shared by the cases. Each case adds its values in this
        // column order, which ends with the rate, the date, the shift and the computer.
        const QString payment = "INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, MokuanID, "
                                "CheckTypeID, CheckTypeName, RealMoney, ToRmbRate, CheckDate, "
                                "RiceMarketName, CurPosName) VALUES ";
        // The start of a card money row at the head office. The hotel code is left as :hotel,
        // since it is known only from the loaded venue; the last column is the shift.
        const QString topUp = "INSERT INTO HY_CardValueOpLog (CardOpLsh, HotelID, MokuanID, "
                              "OpTypeFlag, CardTypeID, CardCode, CardValue, ZsCardValue, "
                              "CheckTypeID, ToRmbRate, CheckoutDate, CreateDate, BanCiName) "
                              "VALUES ";
        // The shift is empty, so the 50 belongs to the day but to none of its shifts. Both reports
        // made up shift by shift then miss it, the handover and the one per computer.
        QTest::newRow("payment on no shift")
            << "every payment row carries its business date and shift|"
               "each shift's handover = the shift's payments and top-ups, kind by kind|"
               "each computer's shift report = the shift's payments, kind by kind"
            << false
            << QStringList{payment + "('NOSHIFT', 'KTX', 'SN', 'XianJin', '现金', 50, 1, :day, "
                                     "'', 'ST01')"};
        // The shift column is filled this time, but with one that a JSF sale does not belong to.
        // The handover and the computers' reports are not named, so they have to stay intact.
        QTest::newRow("ticket sale on a shift of the front desk")
            << "every payment row carries its business date and shift|"
               "the ticket office's shift takings = the shift's payments, kind by kind"
            << false
            << QStringList{payment + "('JSFSHIFT', 'KTX', 'JSF', 'XianJin', '现金', 30, 1, :day, "
                                     "'午夜班', 'ST01')"};
        // Date, shift and computer are in order, and only the rate of 7 does not suit a cash
        // payment, so no shift report may break along with it.
        QTest::newRow("cash counted at a foreign rate")
            << "every payment row at its kind's rate" << false
            << QStringList{payment + "('RATE7', 'KTX', 'SN', 'XianJin', '现金', 100, 7, :day, "
                                     "'早班', 'ST01')"};
        // Like the payment without a shift, but written at the head office. The handover counts
        // top-ups and breaks; the computers' reports cover payments alone and have to hold.
        QTest::newRow("top-up on no shift")
            << "every card money row carries its business date and shift|"
               "each shift's handover = the shift's payments and top-ups, kind by kind"
            << true
            << QStringList{topUp + "('CZNOSHIFT', :hotel, 'SN', 'CZ', 'IdCard', 'VD0001', 100, 0, "
                                   "'XianJin', 1, :day, :day, '')"};
        // The row carries a proper shift, so the rate is the only thing wrong: 700 is already the
        // base amount, and a rate of 7 beside it would count it seven times over.
        QTest::newRow("top-up in base money at the foreign rate")
            << "every top-up at its payment kind's rate" << true
            << QStringList{topUp + "('CZRATE', :hotel, 'SN', 'CZ', 'IdCard', 'VD0001', 700, 0, "
                                   "'XianJin', 7, :day, :day, '早班')"};
        // The counter's report narrows to its computer and the shift as the list holds it.
        QTest::newRow("counter's payment on a shift written another way")
            << "each counter's shift report = the shift's payments there, kind by kind|"
               "each computer's shift report = the shift's payments, kind by kind|"
               "each shift's handover = the shift's payments and top-ups, kind by kind"
            << false
            << QStringList{payment + "('HALLSHIFT', 'KTX', 'SN', 'XianJin', '现金', 40, 1, :day, "
                                     "'早班 ', 'HALL')"};
        // A bill settled at 12:00, used by the next two cases. The times of their lines are chosen
        // on either side of that minute.
        const QString head = "INSERT INTO CY_CheckOut (CKSN, KTSN, isCheckOut, CheckoutDate, "
                             "CheckoutTime) VALUES ('CKLATE', 'KTLATE', 'y', :day, '12:00')";
        const QString line = "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, "
                             "Number, Price, isCheckOut, isCancel, CheckoutDate, BusinessDate, "
                             "BuyDishDate, BuyDishTime) VALUES ";
        // The line dates from 11:00, before the settlement, so the rule on later changes has no
        // reason to break. Only its unsettled flag is wrong.
        QTest::newRow("unsettled line on a settled bill")
            << "no unsettled line on a settled bill" << false
            << QStringList{head, line + "('LATE1', 'KTLATE', 'YL001', 'WAT', 1, 20, 'n', 'n', "
                                        "'', :day, :day, '11:00')"};
        // The opposite choice: the line is marked as settled, so the previous rule holds, and only
        // its 12:30 against the bill's 12:00 betrays it.
        QTest::newRow("line added after the settlement")
            << "no line of a settled bill changed after its settlement" << false
            << QStringList{head, line + "('LATE2', 'KTLATE', 'YL001', 'WAT', 1, 20, 'y', 'n', "
                                        ":day, :day, :day, '12:30')"};
        const QString ticket = "INSERT INTO CY_OpenDisk (KTSN, YKSN, MokuanID, DishCardSn, "
                               "RoomDetailSN, OpenDate, PersonNum, IsSnack, isCheckout, "
                               "isCancel) VALUES ";
        QTest::newRow("ticket let in before it was paid")
            << "every door ticket validated at most once" << false
            << QStringList{ticket + "('KT1', 'KT1-1', 'JSF', 'IDMP', '0012345678', :day, 1, 'y', "
                                    "'n', 'n')"};
        // Paid for, unlike the row above, but with a negative number of persons, which is how a
        // refund is written. A refund has nobody to let in.
        QTest::newRow("refund let in at the gate")
            << "every door ticket validated at most once" << false
            << QStringList{ticket + "('KT3', 'KKT3', 'JSF', 'YSMP', 'MP01', :day, -2, 'y', 'y', "
                                    "'n')"};
        const QString sale = "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, "
                             "DishCardSn, MokuanID, Number, Price, isCheckOut, isCancel, "
                             "BusinessDate) VALUES ";
        // A refund is a sale line with a negative number. This one takes back 2 with no line of a
        // positive number for it to match.
        QTest::newRow("refund of no sale")
            << "each ticket refund matches one sale" << false
            << QStringList{sale + "('TK1', 'KTS1', 'MP01', 'NOR', 'YSMP', 'JSF', -2, 50, 'y', "
                                  "'n', :day)"};
        // Two sales of 2 make 4, which would cover a refund of 3 if only the total counted.
        // Neither sale covers it alone, so the case proves that a refund is matched with a single
        // sale.
        QTest::newRow("refund bigger than its sale")
            << "each ticket refund matches one sale" << false
            << QStringList{sale + "('TK2', 'KTS2', 'MP01', 'NOR', 'YSMP', 'JSF', 2, 50, 'y', 'n', "
                                  ":day), ('TK3', 'KTS3', 'MP01', 'NOR', 'YSMP', 'JSF', 2, 50, "
                                  "'y', 'n', :day), ('TK4', 'KTS4', 'MP01', 'NOR', 'YSMP', "
                                  "'JSF', -3, 50, 'y', 'n', :day)"};
    }
    // Follows the same steps as the books' test: everything holds at first, then exactly the named
    // invariants break. The statements here may also need the venue's hotel code.
    void moneyCheckerFinds()
    {
        QFETCH(QString, invariant);
        QFETCH(bool, headOffice);
        QFETCH(QStringList, fault);
        CheckerCase c(sharedVenue());
        Db& branch = c.branch;
        Db& ho = c.ho;
        const DayVenue& v = c.venue;
        InvariantInputs in{v.day, v.openingStock, {}, v.hotelId, {}, {}, {}};
        // Set before the first check so that both checks look at the same counters. The case that
        // plants a payment at HALL depends on it, as its first invariant is about the counters'
        // reports.
        in.counterStations = {"HALL", "KIOSK"};
        const QList<InvariantResult> before = checkMoneyInvariants(branch, ho, in);
        for (const InvariantResult& r : before)
            QVERIFY2(r.ok(), qPrintable(r.name + ": " + r.offends.join(" | ")));
        const QStringList caught = invariant.split(u'|');
        for (const QString& name : caught)
            QVERIFY2(find(before, name), qPrintable(name));
        for (const QString& sql : fault) {
            Params p;
            if (sql.contains(":day"))
                p.insert("day", v.day.toString(Qt::ISODate));
            if (sql.contains(":hotel"))
                p.insert("hotel", v.hotelId);
            (headOffice ? ho : branch).exec(sql, p);
        }
        for (const InvariantResult& r : checkMoneyInvariants(branch, ho, in))
            QVERIFY2(r.ok() != caught.contains(r.name),
                     qPrintable(r.name + ": " + r.offends.join(" | ")));
    }

    // The rate check over one settled bill shown count card VDJC01 (rate 0.85): its head and
    // its discountable line, the line's floor, and the desk's rule that kept the rate.
    void countCardRate_data()
    {
        // Whether the desk's rule let the card's rate through. The expected rates depend on it:
        // the same bill at full price is right when the rule refused and wrong when it did not.
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("headRate");
        QTest::addColumn<QString>("lineRate");
        QTest::addColumn<QString>("floor");
        QTest::addColumn<bool>("holds");
        QTest::newRow("card's rate everywhere") << true << "0.85"
                                                << "0.85"
                                                << "0" << true;
        // The floor of 0.9 lies above the card's 0.85, so the line stops at 0.9. The head is not
        // bound by a line's floor and still carries 0.85.
        QTest::newRow("line held at its floor") << true << "0.85"
                                                << "0.9"
                                                << "0.9" << true;
        // The line has the card's rate but the head does not. The next row turns this round, so
        // neither place can be left out of the check.
        QTest::newRow("head at full price") << true << "1"
                                            << "0.85"
                                            << "0" << false;
        QTest::newRow("a line left at full price") << true << "0.85"
                                                   << "1"
                                                   << "0" << false;
        // The rule refused the rate, so full price on the head and on the line is the right
        // result, although a card was shown.
        QTest::newRow("rule kept the rate") << false << "1"
                                            << "1"
                                            << "0" << true;
        QTest::newRow("rate given against the rule") << false << "0.85"
                                                     << "0.85"
                                                     << "0" << false;
    }
    void countCardRate()
    {
        QFETCH(bool, given);
        QFETCH(QString, headRate);
        QFETCH(QString, lineRate);
        QFETCH(QString, floor);
        QFETCH(bool, holds);
        CheckerCase c(sharedVenue());
        Db& branch = c.branch;
        Db& ho = c.ho;
        const DayVenue& v = c.venue;
        const Params p{{"day", v.day.toString(Qt::ISODate)},
                       {"head", headRate},
                       {"line", lineRate},
                       {"floor", floor}};
        // One set of parameters serves both inserts; this one uses only the day and the head's
        // rate. The key KTRATE ties the head, its two lines and the card reading together.
        branch.exec("INSERT INTO CY_CheckOut (CKSN, KTSN, AgioRate, CheckoutDate, isCheckOut) "
                    "VALUES ('CKRATE', 'KTRATE', :head, :day, 'y')",
                    p);
        // A given-away line keeps its own rate whatever the card gives.
        branch.exec(
            "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, DishTypeFlag, Number, Price, "
            "AgioRate, LowerAgioRate, IsAgio, isGive, isCheckOut, CheckoutDate, "
            "BusinessDate) VALUES ('RATE1', 'KTRATE', 'YL001', 'WAT', 1, 20, :line, "
            ":floor, 'y', 'n', 'y', :day, :day), ('RATE2', 'KTRATE', 'YL001', 'WAT', 1, "
            "20, 1, 0, 'y', 'y', 'y', :day, :day)",
            p);
        // The reading of the card is passed in as an input instead of being planted as a row:
        // which bill, which card, and whether the rule allowed the rate.
        const InvariantInputs in{
            v.day, v.openingStock, {}, v.hotelId, {{"KTRATE", "VDJC01", given}}, v.openingGoods};
        const InvariantResult* r = find(checkInvariants(branch, ho, in),
                                        "bill shown a count card carries the card's rate");
        QVERIFY(r);
        QVERIFY2(r->ok() == holds, qPrintable(r->offends.join(" | ")));
    }

    // The card check over one takeaway bill settled with a card read by F12 at the ticket
    // office: a card of the usual type whose own rate (0.9) discounts the bill, and one whose
    // type discounts the category (0.8) and sells the category's first item at a member price.
    void cardBillRate_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("headRate");
        QTest::addColumn<QString>("lineRate");
        QTest::addColumn<bool>("memberPrice");
        QTest::addColumn<bool>("holds");
        // This card's rate of 0.9 belongs on the head while the line stays at 1, so the discount
        // is applied once, over the whole bill.
        QTest::newRow("card's own rate on the bill") << "VDJR01" << true << "0.9"
                                                     << "1" << false << true;
        QTest::newRow("bill at full price") << "VDJR01" << true << "1"
                                            << "1" << false << false;
        // The same full-price bill as in the row before, now with the rule refusing the rate,
        // which turns the verdict round.
        QTest::newRow("rule kept the rate") << "VDJR01" << false << "1"
                                            << "1" << false << true;
        QTest::newRow("rate given against the rule") << "VDJR01" << false << "0.9"
                                                     << "1" << false << false;
        // For this card the discount sits on the lines: 0.8 on the item of the category, the
        // member price on the other, and the head stays at 1.
        QTest::newRow("type's rate and member price") << "VDZK05" << true << "1"
                                                      << "0.8" << true << true;
        QTest::newRow("a line left at full price") << "VDZK05" << true << "1"
                                                   << "1" << true << false;
        QTest::newRow("member price not given") << "VDZK05" << true << "1"
                                                << "0.8" << false << false;
        // With 0.8 on the head as well as on the line the discount would count twice: an item of
        // 20 would cost 12.80 instead of 16.
        QTest::newRow("bill rate beside the type's") << "VDZK05" << true << "0.8"
                                                     << "0.8" << true << false;
    }
    // Picks two fitting items from the venue, writes a settled bill with them at the row's rates
    // and prices, and asks the card checker for its verdict on that bill.
    void cardBillRate()
    {
        QFETCH(QString, card);
        QFETCH(bool, allowed);
        QFETCH(QString, headRate);
        QFETCH(QString, lineRate);
        QFETCH(bool, memberPrice);
        QFETCH(bool, holds);
        CheckerCase c(sharedVenue());
        Db& branch = c.branch;
        const DayVenue& v = c.venue;
        // A member-price item of the type and another item of its category.
        QSqlQuery q = branch.query(
            "SELECT T.ItemCode, T.UnitID, T.ItemPrice, D.DishTypeSN, M.Price, MIN(E.DishSN) FROM "
            "HY_CardTypeItem T JOIN CY_DishDetail D ON D.DishSN = T.ItemCode JOIN "
            "CY_DishDetailOfMokuanID M ON M.DishSN = D.DishSN AND M.MokuanID = 'JSF' JOIN "
            "CY_DishDetail E ON E.DishTypeSN = D.DishTypeSN AND E.DishSN <> D.DishSN WHERE "
            "T.CardTypeID = :t GROUP BY T.ItemCode, T.UnitID, T.ItemPrice, D.DishTypeSN, M.Price "
            "ORDER BY T.ItemCode",
            {{"t", v.cards.discountType}});
        // Only the first item in code order is used. The query returns no row unless the type has
        // a member-price item that is sold at the ticket office and has a second item in its
        // category, and then the test stops here.
        QVERIFY(q.next());
        // The indexes follow the select list: 0 and 1 are the item and its unit, 3 the category, 5
        // the other item. A new column in the query has to go at the end or shift them.
        const QString item = q.value(0).toString(), unit = q.value(1).toString(),
                      type = q.value(3).toString(), other = q.value(5).toString();
        const Money special = Money::fromVariant(q.value(2)), full = Money::fromVariant(q.value(4));
        // Releases the read result before the same connection goes on to write.
        q.finish();
        // Were both prices equal, the cases with and without the member price would write the same
        // bill and could not have different verdicts.
        QVERIFY(special < full);
        // Price and discount flag change together: a line at the member price is marked 'n' so
        // that the type's rate does not come on top of it, while a line at the full price stays
        // open to discount.
        const Params p{{"day", v.day.toString(Qt::ISODate)},
                       {"head", headRate},
                       {"line", lineRate},
                       {"item", item},
                       {"unit", unit},
                       {"type", type},
                       {"other", other},
                       {"price", (memberPrice ? special : full).toSqlValue()},
                       {"agio", memberPrice ? "n" : "y"}};
        branch.exec("INSERT INTO CY_CheckOut (CKSN, KTSN, AgioRate, CheckoutDate, isCheckOut) "
                    "VALUES ('CKCARD', 'KTCARD', :head, :day, 'y')",
                    p);
        // The first line is the member-price item, always at rate 1, so only its price and flag
        // vary. The second is another item of the category at 20 and takes the row's line rate; at
        // 0.8 it comes to 16.
        branch.exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, DishSN, UnitID, DishTypeSN, "
                    "DishTypeFlag, Number, Price, AgioRate, IsAgio, isGive, isCancel, "
                    "isItemOfSet, isCheckOut, CheckoutDate, BusinessDate) VALUES ('CARD1', "
                    "'KTCARD', :item, :unit, :type, 'NOR', 1, :price, 1, :agio, 'n', 'n', 'n', "
                    "'y', :day, :day), ('CARD2', 'KTCARD', :other, '', :type, 'NOR', 1, 20, "
                    ":line, 'y', 'n', 'n', 'n', 'y', :day, :day)",
                    p);
        const InvariantResult r =
            checkCardBills(branch, c.ho, v.day, {{"KTCARD", "IdCard", card, allowed}});
        // Makes sure the planted bill was really judged. With none checked, the cases expected to
        // hold would pass without proving anything.
        QCOMPARE(r.checked, 1);
        QVERIFY2(r.ok() == holds, qPrintable(r.offends.join(" | ")));
    }

    // A short day: a hundred guests at two stations, one station killed inside a card
    // payment's commit, the head office away for a moment, the races and, on PostgreSQL,
    // every connection ended once; count cards shown and topped up; the back office's bills,
    // receipts (one killed inside its commit) and handovers, and the gate validating its
    // ID-card tickets over a controller restarted once; the member desk, the ticket office,
    // both counters, the floor station ordering into rooms and checking tags and the gate
    // admitting a read, each killed once inside a write. Every invariant holds at closing.
    void shortDay()
    {
        m_venue.reset(); // the checker cases' venue is not the day's
        // Databases of its own, because the day commits its work for good and cannot be rolled
        // back like a checker case.
        test::TestDatabases dbs(test::TestDatabases::Empty{});
        DayOptions o;
        o.databases = fromTest(dbs);
        o.guests = 100;
        o.stations = 2;
        // A fixed seed keeps the plan the same from run to run, so that the counts expected below
        // can be relied on.
        o.seed = 7;
        o.cardPayments = 30;
        o.countCardReads = 10;
        o.headOfficeDownMs = 1500;
        // The build has to define this macro as a string literal, since QStringLiteral accepts
        // nothing else.
        o.victimProgram = QStringLiteral(KORVANE_VENUEDAY_EXE);
        const DayResult r = runVenueDay(o);
        // Printed before the first check, so a failing run still leaves its figures in the log.
        printDayResult(r, stdout);
        // Events the day is told to cause are compared exactly; those that depend on the plan or
        // on timing get a lower bound. A counter that was never written reads as 0, so a renamed
        // one fails here instead of passing unnoticed.
        QCOMPARE(r.counters.value("stations killed mid-transaction"), 1);
        QCOMPARE(r.counters.value("head office outages"), 1);
        QCOMPARE(r.counters.value("race rounds"), 3);
        QCOMPARE(r.counters.value("bed race rounds"), 3);
        QVERIFY(r.counters.value("bed race: one bed, one guest") >= 1);
        QVERIFY(r.counters.value("settled lines with a recipe") > 0);
        // Ending the server's connections is part of the day on PostgreSQL only, so on another
        // driver the counter is not looked at.
        if (test::driverUnderTest() == DbDriver::Postgres)
            QCOMPARE(r.counters.value("server restarts"), 1);
        QVERIFY(r.counters.value("bills settled") > 20);
        QVERIFY(r.counters.value("count card: bill at the card's rate") >= 1);
        QVERIFY(r.counters.value("count-card top-ups") >= 1);
        // The back office and the gate worked the same day.
        QCOMPARE(r.counters.value("back office killed mid-transaction"), 1);
        QVERIFY(r.counters.value("back office: postings finished by its start") >= 1);
        QCOMPARE(r.counters.value("back office: write to a bill audited elsewhere refused"), 2);
        QCOMPARE(r.counters.value("back office: stock-take of the bar"), 1);
        QCOMPARE(r.counters.value("back office: credit advance by finance document"), 1);
        QCOMPARE(r.counters.value("back office: recipe consumption of the sales so far"), 1);
        QVERIFY(r.counters.value("back office: receipts with an advance") >= 1);
        // One handover for each desk, hence tied to the option and not to a fixed 2.
        QCOMPARE(r.counters.value("back office: desk handovers built"), o.stations);
        QCOMPARE(r.counters.value("gate: controller restarts"), 1);
        // Needed beside the next check: with no ticket sold and no card admitted the two counters
        // would be equal at 0, and the gate would pass without having worked.
        QVERIFY(r.counters.value("gate: cards admitted") >= 2);
        QCOMPARE(r.counters.value("gate: cards admitted"),
                 r.counters.value("gate: ID-card tickets sold"));
        // The member desk and the ticket office worked beside the front desk.
        for (const char* done : {"member desk: top-up",
                                 "member desk: top-up in foreign cash",
                                 "member desk: count-card top-up",
                                 "member desk: transfer",
                                 "member desk: points exchange",
                                 "ticket office: printed ticket sale",
                                 "ticket office: barcode ticket sale",
                                 "ticket office: ID-card ticket sale",
                                 "member desk: top-up typed as the card's value",
                                 "ticket office: refunds",
                                 "ticket office: takeaway bills settled",
                                 "ticket office: takeaway earning points",
                                 "ticket office: takeaway in part in foreign cash",
                                 "ticket office: takeaway paid in part by card",
                                 "ticket office: takeaway on credit",
                                 "ticket office: takeaway charged to a guest room",
                                 "ticket office: takeaway settled again from the lookup",
                                 "ticket office: F12 gave the card's bill rate",
                                 "ticket office: F12 gave the card type's item rules",
                                 "floor: lines ordered",
                                 "floor: call-ups finished",
                                 "floor: consumption checks"})
            QVERIFY2(r.counters.value(done) >= 1, done);
        // Joins each counter's prefix with each of the three deeds, six checks in all. The prefix
        // ends in a blank because the parts are put together as they are, as in "hall counter:
        // lines ordered".
        for (const QString counter : {"hall counter: ", "kiosk counter: "})
            for (const char* done :
                 {"lines ordered", "lock freed by the desk (F6)", "line after F6 refused"})
                QVERIFY2(r.counters.value(counter + done) >= 1, qPrintable(counter + done));
        // Each killed inside a write (the member desk and the ticket office inside their
        // two-database one, the floor inside its one-database line) and started again by its
        // own start-up; the gate's killed read let in on its next one, so every ticket sold
        // was let in once.
        for (const char* station : {"MEMBER", "TICKET", "HALL", "KIOSK", "FLOOR", "GATE1"})
            QVERIFY2(r.counters.value(QString("stations killed mid-transaction: ") + station) == 1,
                     station);
        // Exactly one restart to match the one kill: 0 would mean that the program never came
        // back, and 2 that it went down a second time.
        for (const char* restarted :
             {"member desk: restarted after the kill", "ticket office: restarted after the kill",
              "hall counter: restarted after the kill", "kiosk counter: restarted after the kill",
              "floor: restarted after the kill", "gate: restarted after the kill"})
            QVERIFY2(r.counters.value(restarted) == 1, restarted);
        // The lock the killed floor program held is freed by its own operator; where only
        // its connection ended, the program gave it back itself.
        QVERIFY(r.counters.value("floor: own lock freed (abnormal unlock)") >= 1 ||
                r.counters.value("floor: the killed program gave its bill back") == 1);
        // Goes through the invariants one by one so that a failure names the invariant and lists
        // what offends it.
        for (const InvariantResult& i : r.invariants)
            QVERIFY2(i.ok(), qPrintable(i.name + ": " + i.offends.join(" | ")));
        QVERIFY2(r.violations.isEmpty(), qPrintable(r.violations.join(" | ")));
        // Comes last, since it can say only that something is wrong; the checks above it fail
        // first and with a message.
        QVERIFY(r.ok());
    }
};

// The class is declared in a source file and uses Q_OBJECT, so the .moc file has to be included
// after it; without that include the class would lack its meta-object code.
KORVANE_TEST_CLASS(TstVenueDay)
#include "tst_venueday.moc"
