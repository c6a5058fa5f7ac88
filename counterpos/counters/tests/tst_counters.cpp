/*
 * Exercises CounterLogic against a small test venue that init() rebuilds before every test and
 * data row, and checks the outcome mostly by reading the stored rows back. A typical test obtains
 * a logic from make(), calls up tag 001, adds or edits lines and then compares columns, printed
 * jobs or messages. Further stations are played by StationContext objects with a CounterLogic of
 * their own, and Race runs two of them against one database for the locking, settlement and gift
 * limit rules. The paging tests need no bill: they check the page arithmetic and the touch button
 * panel directly.
 */
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "counterpos/counters/CounterLogic.h"
#include "frontdesk/checkout/CheckoutRecords.h"
#include "frontdesk/checkout/HandLockLogic.h"
#include "frontdesk/checkout/Settlement.h"
#include "frontdesk/checkout/tests/DeskTakeover.h"
#include "frontdesk/ordering/tests/OrderingFixture.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <stdexcept>

using namespace korvane;
using namespace korvane::test;

namespace {

// The literals are UTF-8 bytes, so a Latin-1 conversion would turn each Chinese character into
// several wrong ones.
QString U(const char* s)
{
    return QString::fromUtf8(s);
}

// A printer whose every job fails, as a printer out of paper does.
class FailingPrinter : public RecordingTicketPrinter {
public:
    // Throws before anything is recorded. The text matters: failedTicketLeavesLineUnmarked looks
    // for it in the release report.
    void print(const TicketJob&) override { throw std::runtime_error("printer jammed"); }
};

} // namespace

// The counters' logic over a small venue: tag 001 and 002 of bill KP1, tag 101 of bill KP2,
// a tea, a set with bound items, goods with the hall's and the kiosk's price rows.
class TstCounters : public QObject {
    Q_OBJECT

    OrderingFixture f;
    // Declared ahead of logic, which is built over it, so that the logic is destroyed first.
    RecordingTicketPrinter printer;
    std::unique_ptr<CounterLogic> logic;

    Db& db() { return f.db(); }
    // Builds a fresh logic and fills in by hand the day, shift, operator and hotel that end up on
    // the order lines. A second call in the same test destroys the earlier logic, so references
    // returned before are dead from then on.
    CounterLogic& make(const CounterVariant& v = hallCounter())
    {
        logic = std::make_unique<CounterLogic>(f.app->ctx(), v, printer);
        logic->businessDate = QStringLiteral("2024-03-10");
        logic->shiftName = U("早班");
        logic->operatorName = U("王前台");
        logic->hotelId = QStringLiteral("H1");
        return *logic;
    }
    // Joins the smallest and the largest lock flag of the bill's rows. "yy" means every tag of the
    // bill is locked, "nn" that none is, and "ny" would show a bill locked in part, which a plain
    // read of one row could miss.
    QString lock(const QString& ktsn)
    {
        return f.field(QStringLiteral("SELECT MIN(isLock) || MAX(isLock) FROM CY_OpenDisk WHERE "
                                      "KTSN = :k"),
                       {{QStringLiteral("k"), ktsn}});
    }
    // The printer rows of this machine: "part printer spare paper" for the kind.
    void printerRow(const char* table, const char* column, const QString& part,
                    const QString& prn, const QString& spare, const QString& paper)
    {
        // Table and column names are put into the text because SQL cannot bind identifiers; the
        // values are bound. The machine is fixed as DESK1, the station name that the lines test
        // expects in CurPosName.
        db().exec(QStringLiteral("INSERT INTO %1 (CurMachine, %2, PrnName, BkPrnName, PaperSize) "
                                 "VALUES ('DESK1', :p, :n, :b, :s)")
                      .arg(QLatin1String(table), QLatin1String(column)),
                  {{QStringLiteral("p"), part},
                   {QStringLiteral("n"), prn},
                   {QStringLiteral("b"), spare},
                   {QStringLiteral("s"), paper}});
    }

    // The bill's order lines as stored, one text per line.
    QString billLines(const QString& ktsn)
    {
        // A snapshot for comparing a bill before and after a refused write. The loop bound of 10
        // must equal the number of selected columns, and the order by line key keeps two snapshots
        // comparable. The seat is not among the columns, so seat writes need a check of their own.
        QStringList out;
        QSqlQuery q = db().query(
            QStringLiteral("SELECT BuyItemLsh, Number, Price, isGive, GiveNumber, Memo, "
                           "SalerName, Operator, isCheckOut, Status FROM CY_BuyDish WHERE KTSN = "
                           ":k ORDER BY BuyItemLsh"),
            {{QStringLiteral("k"), ktsn}});
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 10; ++i)
                row << q.value(i).toString();
            out << row.join(u'/');
        }
        return out.join(u' ');
    }
    // One of the counter's writes on its current line.
    static void counterWrites(CounterLogic& l, const QString& writer, const QString& key)
    {
        // Return values are dropped on purpose: the caller waits for an exception, not for a
        // refusal text or false. The key is used by the four writers that edit a line; the other
        // three ignore it. QFAIL returns from this helper only, not from the test that called it.
        if (writer == u"quantity")
            l.ChangeQuantity(key, QStringLiteral("5"));
        else if (writer == u"price")
            l.ChangePrice(key, Money::fromInt(1));
        else if (writer == u"gift")
            l.GiveLine(key, QString::fromUtf8("王前台"), QString::fromUtf8("老客"));
        else if (writer == u"saler")
            l.SetSaler(key, QString::fromUtf8("小李"));
        else if (writer == u"add item")
            l.AddItem(QStringLiteral("NOR"), QStringLiteral("T01"));
        else if (writer == u"hand-written")
            l.WriteLine(l.NewHandWrittenLine());
        else if (writer == u"seat")
            l.SetSeat(QStringLiteral("B9"));
        else
            QFAIL("unknown writer");
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so no test sees rows, locks or print
    // jobs left by another. Changes to the items here affect expected texts all over the class,
    // above all in lines_data, boundItems and ticket.
    void init()
    {
        f.setUp(false);
        printer = RecordingTicketPrinter();
        // KitchenPrn and SparePrn are the installed printers. Names used elsewhere, such as Gone
        // and Lost, are absent from this list so that the fallback to the spare or to the default
        // can be tested.
        printer.printers = {QStringLiteral("KitchenPrn"), QStringLiteral("SparePrn")};
        printer.defaultName = QStringLiteral("DefaultPrn");
        f.openTags(QStringLiteral("KP2"), {QStringLiteral("101")});
        // A daily gift limit the gifts of these tests stay under.
        db().exec(QStringLiteral("UPDATE Sys_Account SET HotelID = 'H1', UpLimit = 1000"));
        // The account row was changed by plain SQL, which an already loaded dataset does not
        // notice, so both datasets are read again before a logic uses them.
        f.app->ctx().pubDm().qryLogin.refresh();
        f.app->ctx().cyDm().qrySys_LocalConfig.refresh();
        // Items: a tea with its kitchen and runner parts, a set bound to goods and the tea.
        db().exec(QStringLiteral("INSERT INTO CY_DishType (DishTypeSN, DishTypeName, ShowOrder, "
                                 "isStop) VALUES ('XM', :n, 1, 'n')"),
                  {{QStringLiteral("n"), U("茶饮")}});
        // The tea has both a kitchen part (KIT) and a runner part (RUN), so one line can give two
        // tickets. It is made with price 18 while its detail row below says 20 with a cost of 5;
        // lines_data expects 18 and 5 on the order line, which tells the two sources apart.
        f.dish(QStringLiteral("T01"), U("龙井茶"), QStringLiteral("18"),
               QStringLiteral("isNeedWaiter=n isGive=y isCpPrint=y ProducePartID=KIT isDlPrint=y "
                              "DlProducePartID=RUN isAgio=y AgioRate=0.9 isMarketPrice=y "
                              "isSaleTc=y ReportTypeID=CY isMulDemo=y isBindItem=y"),
               QStringLiteral("XM"), QStringLiteral("LJC"));
        f.set(QStringLiteral("CY_DishDetail"), QStringLiteral("DishSN"), QStringLiteral("T01"),
              QStringLiteral("Price=20 Chengben=5"));
        f.dish(QStringLiteral("S01"), U("茶点套餐"), QStringLiteral("60"),
               QStringLiteral("isNeedWaiter=n isBindItem=y"), QStringLiteral("XM"),
               QStringLiteral("CDTC"));
        f.set(QStringLiteral("CY_DishDetail"), QStringLiteral("DishSN"), QStringLiteral("S01"),
              QStringLiteral("Price=60"));
        // Both goods start with the kiosk's price. The insert below gives G01 a hall price of 6
        // that may be given away, so the hall sells it at 6 and the kiosk at 8. G02 gets no hall
        // price, which hallGoodsWithoutItsPrice depends on.
        f.goods(QStringLiteral("G01"), U("矿泉水"), QStringLiteral("8"), true, QStringLiteral("KQS"));
        f.goods(QStringLiteral("G02"), U("啤酒"), QStringLiteral("15"), true, QStringLiteral("PJ"));
        db().exec(QStringLiteral("INSERT INTO CK_WaterPrice (GoodsID, MokuanID, Price, isGive) "
                                 "VALUES ('G01', 'DT', 6, 'y')"));
        db().exec(QStringLiteral("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag, "
                                 "isStop, ShowOrder) VALUES ('0001000001', :n, 'YJL', 'n', 1)"),
                  {{QStringLiteral("n"), U("酒水")}});
        // S01 gives three waters and sells a tea; the tea's own binding is not followed.
        int n = 0;
        // Four rules, numbered B1 to B4 by the counter. The Cancel rule for G02 must add no line,
        // and the tea's own Give rule would show up as an extra line if bindings were followed
        // more than one level deep.
        for (const auto& [item, kind, bound, boundKind, number, op] :
             {std::tuple{"S01", "NOR", "G01", "WAT", 3, "Give"},
              std::tuple{"S01", "NOR", "T01", "NOR", 1, "Sale"},
              std::tuple{"S01", "NOR", "G02", "WAT", 1, "Cancel"},
              std::tuple{"T01", "NOR", "G02", "WAT", 1, "Give"}})
            db().exec(QStringLiteral("INSERT INTO CY_ItemBindDetail (BindLsh, ItemCode, "
                                     "ItemTypeFlag, BindItemID, BindItemTypeFlag, BindNumber, "
                                     "BindOpFlag, MokuanID) VALUES (:l, :i, :k, :b, :bk, :n, :o, "
                                     "'SN')"),
                      {{QStringLiteral("l"), QStringLiteral("B%1").arg(++n)},
                       {QStringLiteral("i"), QLatin1String(item)},
                       {QStringLiteral("k"), QLatin1String(kind)},
                       {QStringLiteral("b"), QLatin1String(bound)},
                       {QStringLiteral("bk"), QLatin1String(boundKind)},
                       {QStringLiteral("n"), number},
                       {QStringLiteral("o"), QLatin1String(op)}});
    }
    // The logic goes before the fixture, since it works on the fixture's context and database.
    void cleanup()
    {
        logic.reset();
        f.tearDown();
    }

    // Refusals come in this order; each one still ends the load before it.
    void tagRefusals_data()
    {
        // The setup changes are applied to bill KP2 after tag 001 has been loaded; an empty setup
        // leaves the bill as it is. An empty message stands for a successful load.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("not open") << "" << "999" << U("锁牌没开牌,请重输!");
        QTest::newRow("settled") << "Status=1" << "101" << U("锁牌没开牌,请重输!");
        QTest::newRow("other module") << "MokuanID=JSF" << "101" << U("锁牌没开牌,请重输!");
        QTest::newRow("front desk lock") << "isToGo=y" << "101" << U("锁牌被加锁,请到总台解锁!");
        // Both locks are set at once here, so the row fails if the station lock is tested before
        // the front desk's.
        QTest::newRow("finance before station lock")
            << "isToGo=y isLock=y LockPosName=OTHER" << "101" << U("锁牌被加锁,请到总台解锁!");
        QTest::newRow("other station") << "isLock=y LockPosName=OTHER" << "101"
                                       << U("锁牌正在下单或结帐,请稍侯!");
        // The typed text has blanks on both sides and names the card code, not the tag number. It
        // must still find tag 101.
        QTest::newRow("by card code") << "" << " C101 " << QString();
        // Status 8 still counts as open, unlike status 1 above.
        QTest::newRow("held status 8") << "Status=8" << "101" << QString();
    }
    // Tag 001 is loaded first so that there is something to give back. KP1 goes from "yy" to "nn"
    // in every row, refused or not, because a new call-up ends the load before it. After a refusal
    // the counter therefore holds no tag at all, neither the new one nor the old one.
    void tagRefusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        CounterLogic& l = make();
        QCOMPARE(l.LoadHandTag(QStringLiteral("001")), CounterLogic::LoadResult::Loaded);
        QCOMPARE(lock(QStringLiteral("KP1")), QStringLiteral("yy"));
        f.set(QStringLiteral("CY_OpenDisk"), QStringLiteral("KTSN"), QStringLiteral("KP2"), setup);
        const CounterLogic::LoadResult r = l.LoadHandTag(typed);
        QCOMPARE(CounterLogic::message(r), message);
        QCOMPARE(lock(QStringLiteral("KP1")), QStringLiteral("nn"));
        QCOMPARE(l.hasTag(), message.isEmpty());
        if (message.isEmpty())
            QCOMPARE(l.tag().RoomDetailSN, QStringLiteral("101"));
    }
    // A call-up whose read of the lines fails after the bill was taken (a connection ended
    // under it) gives the bill back and holds no tag.
    void failedLoadGivesTheBillBack()
    {
        // With the table renamed away, the query for the lines fails after the bill has been
        // locked. The name is restored before the checks because the last step loads the same bill
        // again, which proves that no lock stayed behind.
        CounterLogic& l = make();
        db().exec(QStringLiteral("ALTER TABLE CY_BuyDish RENAME TO CY_BuyDish_away"));
        QVERIFY_THROWS_EXCEPTION(DbError, l.LoadHandTag(QStringLiteral("001")));
        db().exec(QStringLiteral("ALTER TABLE CY_BuyDish_away RENAME TO CY_BuyDish"));
        QVERIFY(!l.hasTag());
        QCOMPARE(lock(QStringLiteral("KP1")), QStringLiteral("nn"));
        QCOMPARE(l.LoadHandTag(QStringLiteral("001")), CounterLogic::LoadResult::Loaded);
    }
    void noRightToLoad()
    {
        // The operator is created with an empty list of rights. The refusal has to come without
        // touching the bill, so KP1 must still read "nn".
        f.app->loginAs(f.app->addOperator(QStringLiteral("0102"), U("新人"), QStringLiteral("pw"), {}));
        CounterLogic& l = make();
        QCOMPARE(l.LoadHandTag(QStringLiteral("001")), CounterLogic::LoadResult::NoRight);
        QCOMPARE(lock(QStringLiteral("KP1")), QStringLiteral("nn"));
    }
    // A tag number that is another tag's card code: the tag number wins, whatever order the
    // rows were written in.
    void tagNumberBeforeCardCode()
    {
        // Tag 900 is added after tag 101, but its bill key KP0 sorts ahead of KP2. A lookup that
        // took the first match by bill key would return the wrong bill, while one that puts tag
        // number matches first returns KP2.
        f.openTags(QStringLiteral("KP0"), {QStringLiteral("900")});
        db().exec(QStringLiteral("UPDATE CY_OpenDisk SET HandCardCode = '101' WHERE KTSN = 'KP0'"));
        CounterLogic& l = make();
        QCOMPARE(l.LoadHandTag(QStringLiteral("101")), CounterLogic::LoadResult::Loaded);
        QCOMPARE(l.tag().KTSN, QStringLiteral("KP2"));
    }
    // The second tag of a bill is locked with the first.
    void wholeBillLocked()
    {
        // The first logic stays alive and keeps its lock while the second station asks for the
        // other tag. Both stations use the same operator, so the refusal shows that the lock
        // belongs to the station and not to the person.
        CounterLogic& l = make();
        QCOMPARE(l.LoadHandTag(QStringLiteral("002")), CounterLogic::LoadResult::Loaded);
        StationContext other(*f.app, QStringLiteral("DESK2"));
        other.loginAs(f.app->ctx().operatorKey());
        CounterLogic second(other.ctx(), hallCounter(), printer);
        QCOMPARE(second.LoadHandTag(QStringLiteral("001")), CounterLogic::LoadResult::InUse);
    }

    // Two stations call up tag 001 at once, 12 times over. Neither releases the tag, so the last
    // function clears the lock before each round. A successful load has an empty message, and
    // exactly one of the two results per round must be empty: two would mean a bill held twice,
    // none a bill nobody could get.
    void twoStationsLoadOneBill()
    {
        const QString op = f.app->ctx().operatorKey();
        Race race(f.app->databases().branch(), 2);
        const QList<QStringList> results = race.run(
            12,
            [&](Db&, int station, int) {
                StationContext s(*f.app, QStringLiteral("ST%1").arg(station));
                s.loginAs(op);
                RecordingTicketPrinter none;
                CounterLogic l(s.ctx(), hallCounter(), none);
                return CounterLogic::message(l.LoadHandTag(QStringLiteral("001")));
            },
            [&](int) {
                db().exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'n', LockPosName = ''"));
            });
        for (const QStringList& r : results)
            QCOMPARE(Race::count({r}, QString()), 1);
    }

    // Every release prints the lines of its load once and marks them; the kiosk never prints.
    void releasePrintsOnce_data()
    {
        // Three ways of ending a load, each at both counters, give six rows.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("kiosk");
        for (const char* path : {"another tag", "sign-out", "same tag again"}) {
            QTest::newRow(qPrintable(QStringLiteral("hall, ") + QLatin1String(path)))
                << QString::fromLatin1(path) << false;
            QTest::newRow(qPrintable(QStringLiteral("kiosk, ") + QLatin1String(path)))
                << QString::fromLatin1(path) << true;
        }
    }
    // The tea is routed to KitchenPrn for the kitchen and to SparePrn for the runner, so a single
    // pass gives two jobs. Each path then ends the load in its own way, and the total must still
    // be two.
    void releasePrintsOnce()
    {
        QFETCH(QString, path);
        QFETCH(bool, kiosk);
        f.config(QStringLiteral("isPrintToCF"), QStringLiteral("y"));
        f.config(QStringLiteral("isPrintToDL"), QStringLiteral("y"));
        printerRow("CY_ProducePartPrn", "ProducePartID", QStringLiteral("KIT"),
                   QStringLiteral("KitchenPrn"), {}, QStringLiteral("0"));
        printerRow("CY_DlProducePartPrn", "DlProducePartID", QStringLiteral("RUN"),
                   QStringLiteral("SparePrn"), {}, QStringLiteral("0"));
        CounterLogic& l = make(kiosk ? kioskCounter() : hallCounter());
        QCOMPARE(l.LoadHandTag(QStringLiteral("001")), CounterLogic::LoadResult::Loaded);
        QVERIFY(l.AddItem(QStringLiteral("NOR"), QStringLiteral("T01")));
        QVERIFY(l.AddItem(QStringLiteral("WAT"), QStringLiteral("G01")));
        const QString tea = l.lines.first().value(QStringLiteral("buyitemlsh")).toString();
        if (path == u"another tag")
            QCOMPARE(l.LoadHandTag(QStringLiteral("101")), CounterLogic::LoadResult::Loaded);
        else if (path == u"sign-out")
            l.ReleaseHandTag();
        else
            QCOMPARE(l.LoadHandTag(QStringLiteral("001")), CounterLogic::LoadResult::Loaded);
        // On the sign-out path this repeats a release already done; on the other two it gives back
        // the tag just called up. In both cases it must add no ticket.
        l.ReleaseHandTag();
        QCOMPARE(lock(QStringLiteral("KP1")), QStringLiteral("nn"));
        const QStringList titles = [this] {
            QStringList t;
            for (const TicketJob& j : printer.jobs)
                t << j.printer + u' ' + j.title;
            return t;
        }();
        // The kiosk has the same printer rows and switches as the hall, so an empty job list is
        // due to the variant and not to missing settings. Its line must also stay unmarked on both
        // sides.
        if (kiosk) {
            QVERIFY(printer.jobs.isEmpty());
            QCOMPARE(f.lineField(tea, QStringLiteral("isCpPrintEd, isDlPrintEd")),
                     QStringLiteral("n/n"));
            return;
        }
        // The tea has both sides; the water none.
        QCOMPARE(titles, (QStringList{U("KitchenPrn 001:龙井茶"), U("SparePrn 001:龙井茶")}));
        QCOMPARE(f.lineField(tea, QStringLiteral("isCpPrintEd, isDlPrintEd, CpPrintNumber, "
                                                 "DlPrintNumber")),
                 QStringLiteral("y/y/1/1"));
        // A second release of the same lines prints nothing more.
        CounterLogic& again = make();
        // The printer outlives the replaced logic and keeps its two earlier jobs, so the size
        // stays at 2 only if the reloaded, already marked lines are skipped.
        QCOMPARE(again.LoadHandTag(QStringLiteral("001")), CounterLogic::LoadResult::Loaded);
        again.ReleaseHandTag();
        QCOMPARE(printer.jobs.size(), 2);
    }
    // The failure is returned in the report and not thrown at the caller: no ticket counted, one
    // error, the line still unmarked with a print count of 0. The bill must be unlocked all the
    // same, or a jammed printer would leave it blocked for other stations.
    void failedTicketLeavesLineUnmarked()
    {
        f.config(QStringLiteral("isPrintToCF"), QStringLiteral("y"));
        printerRow("CY_ProducePartPrn", "ProducePartID", QStringLiteral("KIT"),
                   QStringLiteral("KitchenPrn"), {}, QStringLiteral("0"));
        FailingPrinter jammed;
        CounterLogic& l = make();
        l.setPrinter(jammed);
        QVERIFY(l.LoadHandTag(QStringLiteral("001")) == CounterLogic::LoadResult::Loaded);
        QVERIFY(l.AddItem(QStringLiteral("NOR"), QStringLiteral("T01")));
        const QString tea = l.lastLineKey;
        const ProducePrintReport r = l.ReleaseHandTag();
        QCOMPARE(r.tickets, 0);
        QCOMPARE(r.errors.size(), 1);
        QVERIFY(r.errors.first().contains(QStringLiteral("printer jammed")));
        QCOMPARE(f.lineField(tea, QStringLiteral("isCpPrintEd, CpPrintNumber")), QStringLiteral("n/0"));
        QCOMPARE(lock(QStringLiteral("KP1")), QStringLiteral("nn"));
    }
    // No printer row of a kind: one message for the release, not one per line.
    void missingPrinterOncePerRelease()
    {
        // Only kitchen printing is switched on, and no printer row is added for it. Three lines
        // run into the same gap, but the report carries a flag and not a list, so the operator
        // gets one message. The runner flag stays false because that side is not asked to print.
        f.config(QStringLiteral("isPrintToCF"), QStringLiteral("y"));
        CounterLogic& l = make();
        QVERIFY(l.LoadHandTag(QStringLiteral("001")) == CounterLogic::LoadResult::Loaded);
        for (int i = 0; i < 3; ++i)
            QVERIFY(l.AddItem(QStringLiteral("NOR"), QStringLiteral("T01")));
        const ProducePrintReport r = l.ReleaseHandTag();
        QVERIFY(r.missingKitchenPrinter);
        QVERIFY(!r.missingRunnerPrinter);
        QCOMPARE(r.message(), U("请到本机打印机中设置打印机!"));
        QVERIFY(printer.jobs.isEmpty());
        QCOMPARE(f.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE isCpPrintEd = 'y'")),
                 QStringLiteral("0"));
    }

    // The ticket: the printer of the line's part (runner tickets by their runner part), else
    // its spare, else the default; the body size from the first printer row.
    void ticket_data()
    {
        // Each entry of the rows column reads part, printer, spare and paper. In
        // "KIT:Gone:SparePrn:0" the printer Gone is not installed, so the ticket goes to SparePrn.
        // Paper 1 gives a body size of 12 and paper 0 gives 14.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("rows"); // part:printer:spare:paper;...
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("body");
        QTest::newRow("kitchen, own printer") << "CP" << "KIT:KitchenPrn::0" << "KitchenPrn" << 14;
        QTest::newRow("kitchen, spare") << "CP" << "KIT:Gone:SparePrn:0" << "SparePrn" << 14;
        QTest::newRow("kitchen, neither installed") << "CP" << "KIT:Gone:Lost:0" << "DefaultPrn" << 14;
        // KIT2 begins like the tea's part KIT but must not match it, so the ticket falls back to
        // the default printer. The size is still 12, because it comes from the first row whatever
        // part that row is for.
        QTest::newRow("kitchen, no row of the part")
            << "CP" << "AAA:KitchenPrn::1;KIT2:SparePrn::0" << "DefaultPrn" << 12;
        // Printer and size come from different rows here: KitchenPrn from the second, 12 from the
        // paper of the first.
        QTest::newRow("58 mm on the first row")
            << "CP" << "AAA:SparePrn::1;KIT:KitchenPrn::0" << "KitchenPrn" << 12;
        QTest::newRow("part ignoring case") << "CP" << "kit:KitchenPrn::0" << "KitchenPrn" << 14;
        // The KIT row is a decoy: a runner ticket that looked up the tea's kitchen part would go
        // to KitchenPrn.
        QTest::newRow("runner by its runner part")
            << "DL" << "KIT:KitchenPrn::0;RUN:SparePrn::0" << "SparePrn" << 14;
    }
    void ticket()
    {
        QFETCH(QString, kind);
        QFETCH(QString, rows);
        QFETCH(QString, printer);
        QFETCH(int, body);
        // Splitting keeps empty fields, so "KIT:KitchenPrn::0" still gives four parts with an
        // empty spare.
        for (const QString& row : rows.split(u';')) {
            const QStringList c = row.split(u':');
            if (kind == u"CP")
                printerRow("CY_ProducePartPrn", "ProducePartID", c[0], c[1], c[2], c[3]);
            else
                printerRow("CY_DlProducePartPrn", "DlProducePartID", c[0], c[1], c[2], c[3]);
        }
        // The clock is fixed because the time is printed on the ticket to the second.
        f.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(14, 5, 9)));
        CounterLogic& l = make();
        QVERIFY(l.LoadHandTag(QStringLiteral("001")) == CounterLogic::LoadResult::Loaded);
        QVERIFY(l.AddItem(QStringLiteral("NOR"), QStringLiteral("T01")));
        // The last line is the tea itself, although the tea has a bound G02: that has no hall
        // price in this test, so no bound line follows. With one, the quantity would go to the
        // wrong line and the ticket below would not read 1.5.
        QVERIFY(l.ChangeQuantity(l.lastLineKey, QStringLiteral("1.5")));
        // Starts as true so that the check proves the call cleared it. A fallback to the default
        // printer does not count as missing, since the rows without a usable printer expect false
        // too.
        bool missing = true;
        const TicketJob job = l.ProduceTicket(l.lines.first(), kind, &missing);
        QVERIFY(!missing);
        QCOMPARE(job.printer, printer);
        QCOMPARE(job.bodyPointSize, body);
        // The same lines are expected for both body sizes, including the rule of 31 dashes, so
        // narrow paper changes the type size and not the layout.
        QCOMPARE(job.texts(), (QStringList{U("锁牌:"), U("操作:王前台"), U("时间:03-10 14:05:09"),
                                           QString(31, u'-'), U("1.5/位 龙井茶"), QString()}));
        QVERIFY(job.lines.first().bold);
        QCOMPARE(job.lines.first().pointSize, 20);
    }

    // Type and item pages at the counters' bounds.
    void paging_data()
    {
        QTest::addColumn<bool>("items");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("first");  // entry on the first button, 0 blank
        QTest::addColumn<int>("last");   // last entry shown
        QTest::addColumn<QString>("arrows"); // second-last and last button
        // Of the 12 type buttons, page 1 has 11 entries and the next arrow. A middle page has 10
        // entries with back and next on the last two buttons, so page 2 starts at 12, page 3 at 22
        // and page 4 at 32. Page 4 is the last: it has 11 entries and only the back arrow, which
        // ends it at 42.
        QTest::newRow("14 types, page 1") << false << 14 << 1 << 1 << 11 << "E>";
        QTest::newRow("14 types, page 2") << false << 14 << 2 << 12 << 14 << "_<";
        QTest::newRow("43 types, page 3") << false << 43 << 3 << 22 << 31 << "<>";
        QTest::newRow("43 types, page 4") << false << 43 << 4 << 32 << 42 << "E<";
        // With 36 buttons the first page has 35 entries and each middle page 34. The next arrow is
        // on page 1 even when 35 items fill it exactly; pageTurns shows that touching it then does
        // nothing.
        QTest::newRow("35 items, page 1") << true << 35 << 1 << 1 << 35 << "E>";
        // Item 69 fills the 34th place of page 2, and a full middle page shows the next arrow.
        // With 68 items the page has one place free and only the back arrow. Page 3 of 69 items is
        // therefore blank but for the way back.
        QTest::newRow("69 items, page 2") << true << 69 << 2 << 36 << 69 << "<>";
        QTest::newRow("69 items, page 3") << true << 69 << 3 << 0 << 0 << "_<";
        QTest::newRow("68 items, page 2") << true << 68 << 2 << 36 << 68 << "_<";
        // Pages 1 to 4 hold 35 + 34 + 34 + 34 = 137 items, so page 5 starts at 138. As the last
        // page it has 35 entries and ends at 172.
        QTest::newRow("200 items, page 5") << true << 200 << 5 << 138 << 172 << "E<";
    }
    void paging()
    {
        QFETCH(bool, items);
        QFETCH(int, count);
        QFETCH(int, page);
        const PageLayout& layout = items ? counterItemPages() : counterTypePages();
        const QVector<PageSlot> s = pagedSlots(layout, count, page);
        QCOMPARE(s.size(), items ? 36 : 12);
        // Stays 0 when the page has no entries, which matches the 0 expected for a blank page.
        int last = 0;
        for (const PageSlot& p : s)
            if (p.kind == PageSlot::Entry)
                last = p.entry;
        QTEST(s.first().kind == PageSlot::Entry ? s.first().entry : 0, "first");
        QTEST(last, "last");
        // Writes a button as one character. The last two buttons are enough to check, because the
        // expected arrows of every row sit there.
        auto sign = [](const PageSlot& p) {
            return p.kind == PageSlot::Back ? u'<' : p.kind == PageSlot::Next ? u'>' : p.kind == PageSlot::Entry ? u'E' : u'_';
        };
        QTEST(QString(sign(s[s.size() - 2])) + sign(s.last()), "arrows");
    }
    void pageTurns()
    {
        // The last argument is the button counted from 0, so 34 is D35 (back) and 35 is D36
        // (next). Button 3 holds an entry, and touching it leaves the page at 2.
        const PageLayout& d = counterItemPages();
        QCOMPARE(pageAfter(d, 35, 1, 35), 1); // nothing past the 35th item
        QCOMPARE(pageAfter(d, 36, 1, 35), 2);
        QCOMPARE(pageAfter(d, 69, 2, 34), 1);
        QCOMPARE(pageAfter(d, 69, 2, 35), 3);
        QCOMPARE(pageAfter(d, 69, 2, 3), 2);
        PagedButtonPanel panel(d, QStringLiteral("D"), 6);
        QList<PagedButtonPanel::Entry> e;
        for (int i = 1; i <= 69; ++i)
            e.append({QStringLiteral("I%1").arg(i), QStringLiteral("项目%1").arg(i)});
        panel.setEntries(e);
        QSignalSpy spy(&panel, &PagedButtonPanel::entryTouched);
        // D36 turns the page. Page 2 starts at item 36, so D34 shows item 36 + 33 = 69 and D1
        // reports I36. The first signal recorded must be that one, which also shows that the arrow
        // itself reported no entry.
        panel.findChild<QPushButton*>(QStringLiteral("D36"))->click();
        QCOMPARE(panel.page(), 2);
        QCOMPARE(panel.findChild<QPushButton*>(QStringLiteral("D34"))->text(), QStringLiteral("项目69"));
        panel.findChild<QPushButton*>(QStringLiteral("D1"))->click();
        QCOMPARE(spy.takeFirst().first().toString(), QStringLiteral("I36"));
    }

    // A type's key is its number followed by its kind, NOR for items and WAT for goods, so equal
    // numbers in the two tables could not clash. Both goods are listed, although G02 has no hall
    // price and cannot be sold here.
    void typesAndItems()
    {
        CounterLogic& l = make();
        const auto types = l.LoadItemTypes();
        QCOMPARE(types.size(), 2);
        QCOMPARE(types[0].key, QStringLiteral("XMNOR"));
        QCOMPARE(types[1].key, QStringLiteral("0001000001WAT"));
        QCOMPARE(l.LoadItemsOfType(QStringLiteral("XM")).size(), 2);
        const auto goods = l.LoadGoodsOfType(QStringLiteral("0001000001"));
        QCOMPARE(goods.size(), 2);
        QCOMPARE(goods[0].key, QStringLiteral("G01"));
    }

    void codeSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("none") << "ZZZ" << "";
        // Typed in small letters, the code still finds LJC.
        QTest::newRow("one") << "ljc" << "T01";
        // The goods have the codes KQS and PJ, so this text can only match their numbers.
        QTest::newRow("several") << "G0" << "G01 G02";
        QTest::newRow("quote") << "L'" << "";
        // Percent and underscore are wildcards in an SQL LIKE. Used as such, "%" would match
        // everything and "_01" would match T01, S01 and G01; finding nothing shows that they are
        // taken literally.
        QTest::newRow("percent") << "%" << "";
        QTest::newRow("underscore") << "_01" << "";
    }
    void codeSearch()
    {
        QFETCH(QString, typed);
        CounterLogic& l = make();
        QStringList ids;
        for (const FoundItem& i : l.SearchItems(typed))
            ids << i.ItemID;
        QTEST(ids.join(u' '), "found");
    }

    // Item, goods and hand-written lines on both counters, column by column.
    void lines_data()
    {
        // The values are the named columns read back from the stored line and joined with slashes,
        // so columns and values must be kept in step.
        QTest::addColumn<bool>("kiosk");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("values");
        const QString common = QStringLiteral(
            "KTSN, YKSN, RoomDetailSN, RiceMarketName, DishCardSn, HotelID, MokuanID, Status, "
            "Operator, BuyDishDate, BuyDishTime, BusinessDate, CurPosName, isWithOut, isNeedRoom");
        // The double slash before the final 5 is an empty WarehouseID, as an item comes from no
        // store; goods show BAR1 there. The 12:00 is the fixture's clock, and early shift, H1 and
        // the operator come from make().
        QTest::newRow("hall item")
            << false << "NOR" << "T01"
            << common + QStringLiteral(", DishSN, DishTypeFlag, Price, IsAgio, AgioRate, isCanGive, "
                                       "ProducePartID, DlProducePartID, WarehouseID, ChengBen")
            << U("KP1/20240310120000000/001/早班/A8/H1/SN/0/王前台/2024-03-10/12:00/2024-03-10/"
                 "DESK1/2/y/T01/NOR/18/y/0.9/y/KIT/RUN//5");
        QTest::newRow("hall goods at the DT price")
            << false << "WAT" << "G01"
            << QStringLiteral("DishSN, DishName, DishTypeFlag, Price, isCanGive, WarehouseID, "
                              "DishCardSn, UnitID")
            << U("G01/矿泉水/WAT/6/y/BAR1/A8/瓶");
        // The same goods differ from the hall's in three ways: price 8 instead of 6, not allowed
        // as a gift, and SN in the seat column although the test sets the seat to A8.
        QTest::newRow("kiosk goods at the SN price")
            << true << "WAT" << "G01"
            << QStringLiteral("DishSN, DishTypeFlag, Price, isCanGive, WarehouseID, DishCardSn")
            << U("G01/WAT/8/n/BAR1/SN");
        // The tea is set up with isMulDemo=y, yet the kiosk's line must carry n.
        QTest::newRow("kiosk item") << true << "NOR" << "T01"
                                    << QStringLiteral("DishSN, DishCardSn, isMulDemo")
                                    << U("T01/SN/n");
        QTest::newRow("hall hand-written")
            << false << "HAND" << ""
            << QStringLiteral("DishSN, DishName, DishTypeSN, DishTypeName, ReportTypeID, UnitID, "
                              "Number, Price, ProducePartID, isCpPrint, isDlPrint, isMulDemo, "
                              "isNeedRoom, isCanGive, isJoinLowerXF, DishCardSn")
            << U("手写单/手写单/HandWrite/手写单类/HandWrite/份/1/0/HandWrite/y/n/y/n/y/y/A8");
    }
    void lines()
    {
        QFETCH(bool, kiosk);
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, columns);
        CounterLogic& l = make(kiosk ? kioskCounter() : hallCounter());
        // Set for both counters, so that the kiosk rows prove the seat is ignored there.
        l.seat = QStringLiteral("A8");
        QVERIFY(l.LoadHandTag(QStringLiteral("001")) == CounterLogic::LoadResult::Loaded);
        if (kind == u"HAND")
            l.WriteLine(l.NewHandWrittenLine());
        else
            QVERIFY(l.AddItem(kind, id));
        // The item's own line, before any bound line.
        QTEST(f.lineField(l.lines.first().value(QStringLiteral("buyitemlsh")).toString(), columns),
              "values");
    }
    // A goods with only the kiosk's price row is listed at the hall counter but not sold.
    void hallGoodsWithoutItsPrice()
    {
        CounterLogic& l = make();
        QVERIFY(l.LoadHandTag(QStringLiteral("001")) == CounterLogic::LoadResult::Loaded);
        // The refusal is a false result and not an exception, and no row may be written.
        QVERIFY(!l.AddItem(QStringLiteral("WAT"), QStringLiteral("G02")));
        QCOMPARE(f.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish")), QStringLiteral("0"));
    }

    // Bound items: one level; three waters given as one line; a refused rule adds nothing.
    void boundItems()
    {
        // Gives G02 a hall price for this test. Without it the hall would refuse G02 anyway, and
        // its absence would prove nothing about the Cancel rule or about the depth of the binding.
        db().exec(QStringLiteral("INSERT INTO CK_WaterPrice (GoodsID, MokuanID, Price) VALUES "
                                 "('G02', 'DT', 12)"));
        CounterLogic& l = make();
        QVERIFY(l.LoadHandTag(QStringLiteral("001")) == CounterLogic::LoadResult::Loaded);
        QVERIFY(l.AddItem(QStringLiteral("NOR"), QStringLiteral("S01")));
        // Each text is item, quantity, gift quantity, gift flag and memo. G01/3/3/y means that all
        // three waters on the one line are gifts.
        QStringList got;
        for (const QVariantMap& line : l.lines)
            got << line.value(QStringLiteral("dishsn")).toString() + u'/' +
                       Money::fromVariant(line.value(QStringLiteral("number"))).toString(0) + u'/' +
                       Money::fromVariant(line.value(QStringLiteral("givenumber"))).toString(0) +
                       u'/' + line.value(QStringLiteral("isgive")).toString() + u'/' +
                       line.value(QStringLiteral("memo")).toString();
        QCOMPARE(got, (QStringList{QStringLiteral("S01/1/0/n/"), U("G01/3/3/y/赠送"),
                                   QStringLiteral("T01/1/0/n/")}));
        // The last bound line is the current one.
        QCOMPARE(l.lastLineKey, l.lines.last().value(QStringLiteral("buyitemlsh")).toString());
    }
    // The expected text is quantity and gift quantity as stored; a line starts at 1/0. On a gift
    // the gift quantity has to follow the new quantity, otherwise part of the line would become
    // payable. Refused input leaves 1/0.
    void quantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("gift");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("after");
        QTest::newRow("2") << "2" << false << true << "2/0";
        QTest::newRow("1.5 on a gift") << "1.5" << true << true << "1.5/1.5";
        QTest::newRow("0") << "0" << false << false << "1/0";
        QTest::newRow("-1") << "-1" << false << false << "1/0";
        QTest::newRow("blank") << "  " << false << false << "1/0";
        QTest::newRow("letters") << "abc" << false << false << "1/0";
    }
    void quantity()
    {
        QFETCH(QString, typed);
        QFETCH(bool, gift);
        CounterLogic& l = make();
        QVERIFY(l.LoadHandTag(QStringLiteral("001")) == CounterLogic::LoadResult::Loaded);
        QVERIFY(l.AddItem(QStringLiteral("WAT"), QStringLiteral("G01")));
        const QString key = l.lastLineKey;
        if (gift)
            QCOMPARE(l.GiveLine(key, U("王前台"), U("没说明原因")), QString());
        QTEST(l.ChangeQuantity(key, typed), "taken");
        // Removes decimals that depend on how the number is stored: "2.0/0.0" becomes "2/0", and
        // "1.5000/1.5000" becomes "1.5/1.5" in the second replacement.
        QString after = f.lineField(key, QStringLiteral("Number, GiveNumber"));
        after.replace(QStringLiteral(".0"), QString());
        QTEST(after.replace(QStringLiteral("1.5000"), QStringLiteral("1.5")), "after");
    }

    // A quantity whose money the books cannot hold is refused with the range message
    // (through the window's guard), the line untouched.
    void quantityBeyondRange_data()
    {
        // At the hall price of 6 the first quantity comes to 120000000000000.
        QTest::addColumn<QString>("typed");
        QTest::newRow("quantity × price") << "20000000000000";
        QTest::newRow("no amount at all") << "922337203685477";
    }
    void quantityBeyondRange()
    {
        QFETCH(QString, typed);
        CounterLogic& l = make();
        QVERIFY(l.LoadHandTag(QStringLiteral("001")) == CounterLogic::LoadResult::Loaded);
        QVERIFY(l.AddItem(QStringLiteral("WAT"), QStringLiteral("G01")));
        const QString key = l.lastLineKey;
        const QString before = f.lineField(key, QStringLiteral("Number, GiveNumber"));
        // Unlike letters or zero, which return false, a number out of range is thrown. The
        // comparison with the earlier read shows that nothing was stored before the throw.
        QVERIFY_THROWS_EXCEPTION(MoneyOutOfRange, l.ChangeQuantity(key, typed));
        QCOMPARE(f.lineField(key, QStringLiteral("Number, GiveNumber")), before);
    }

    // The balance: money taken in another currency at its rate, a reserve of -1 or 0 holds
    // nothing back, and the top-up warning only for SK and TS tags. The line adds up as it
    // reads: the reserve it shows is the one taken off, as the settings keep it, and the
    // sums are those shown, to the cent.
    void balance_data()
    {
        QTest::addColumn<QString>("reserve");
        QTest::addColumn<QString>("inphase");
        QTest::addColumn<QString>("extra"); // a further line
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warn");
        // All rows but the last share one sum: 60.00 - 35.20 = 24.80 with no reserve. A reserve of
        // 30 turns this into -5.20 and one of 12.5 leaves 12.30.
        QTest::newRow("no reserve")
            << "-1" << "SK" << "" << U("☆ 已收:60.00 - 消费:35.20 - 保底:0 = 余额:24.80") << false;
        QTest::newRow("reserve 0") << "0" << "SK" << "" << U("☆ 已收:60.00 - 消费:35.20 - 保底:0 = 余额:24.80") << false;
        QTest::newRow("reserve, SK") << "30" << "SK" << "" << U("☆ 已收:60.00 - 消费:35.20 - 保底:30 = 余额:-5.20") << true;
        QTest::newRow("reserve, TS") << "30" << "TS" << "" << U("☆ 已收:60.00 - 消费:35.20 - 保底:30 = 余额:-5.20") << true;
        QTest::newRow("reserve, other") << "30" << "n" << "" << U("☆ 已收:60.00 - 消费:35.20 - 保底:30 = 余额:-5.20") << false;
        QTest::newRow("reserve with cents") << "12.5" << "n" << "" << U("☆ 已收:60.00 - 消费:35.20 - 保底:12.5 = 余额:12.30") << false;
        // 5.005 more: 40.205 shows 40.21, and the balance is what is left of 60.00.
        QTest::newRow("half a cent consumed")
            << "-1" << "n" << "Price=10.01 Number=1 AgioRate=0.5 FeeMoney=0 isItemOfSet=n isCancel=n GiveNumber=0"
            << U("☆ 已收:60.00 - 消费:40.21 - 保底:0 = 余额:19.79") << false;
    }
    void balance()
    {
        QFETCH(QString, reserve);
        QFETCH(QString, inphase);
        QFETCH(QString, extra);
        f.config(QStringLiteral("OverXiaoFeiMoneyXz"), reserve);
        db().exec(QStringLiteral("UPDATE CY_OpenDisk SET isInphase = :p"), {{QStringLiteral("p"), inphase}});
        // 40 in cash, 5 in a currency at 4; a cancelled line, a set member and a gift count not.
        db().exec(QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, "
                                 "RoomDetailSN, RealMoney, ToRmbRate) VALUES ('P1', 'KP1', '001', "
                                 "40, 1), ('P2', 'KP1', '001', 5, 4), ('P3', 'KP1', '002', 99, 1)"));
        // This line comes to 10 × 2 × 0.9 + 2 = 20, as the fee is added after the discount. The
        // two lines below add nothing, and the fourth counts one of its two pieces at 15.2, which
        // makes 35.20.
        f.orderLine(QStringLiteral("Price=10 Number=2 AgioRate=0.9 FeeMoney=2 isItemOfSet=n isCancel=n GiveNumber=0"));
        f.orderLine(QStringLiteral("Price=10 Number=1 isCancel=y isItemOfSet=n GiveNumber=0 AgioRate=1"));
        f.orderLine(QStringLiteral("Price=10 Number=1 isItemOfSet=y isCancel=n GiveNumber=0 AgioRate=1"));
        f.orderLine(QStringLiteral("Price=15.2 Number=2 GiveNumber=1 AgioRate=1 isItemOfSet=n isCancel=n"));
        if (!extra.isEmpty())
            f.orderLine(extra);
        CounterLogic& l = make();
        QVERIFY(l.LoadHandTag(QStringLiteral("001")) == CounterLogic::LoadResult::Loaded);
        // The balance is that of the tag and not of the whole bill: the payment of 99 belongs to
        // tag 002, and counting it would show 159.00 as received.
        const CounterBalance b = l.RefreshHandTotals();
        QTEST(b.text, "text");
        QTEST(b.shortOfMoney, "warn");
        // The warning repeats the negative balance, and the rows that expect a warning all have
        // -5.20.
        if (b.shortOfMoney)
            QCOMPARE(b.warning, U("锁牌余额:-5.20不够消费,请先充值!"));
    }

    // The seat of every row of the bill, rows of other stations too; none without a tag.
    void seat()
    {
        // A settlement row is added because the bill's seat is also kept there, next to the open
        // tags and the order lines.
        db().exec(QStringLiteral("INSERT INTO CY_CheckOut (CKSN, KTSN) VALUES ('C1', 'KP1')"));
        const QString other = f.orderLine(QStringLiteral("DishCardSn=old"));
        CounterLogic& l = make();
        // Called before any tag is loaded: it must return false and write no row.
        QVERIFY(!l.SetSeat(QStringLiteral("B2")));
        QCOMPARE(f.field(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE DishCardSn = 'B2'")),
                 QStringLiteral("0"));
        QVERIFY(l.LoadHandTag(QStringLiteral("001")) == CounterLogic::LoadResult::Loaded);
        QVERIFY(l.SetSeat(QStringLiteral("B2")));
        // Two rows, because bill KP1 has the tags 001 and 002 and the seat belongs to the bill.
        QCOMPARE(f.field(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE DishCardSn = 'B2'")),
                 QStringLiteral("2"));
        QCOMPARE(f.lineField(other, QStringLiteral("DishCardSn")), QStringLiteral("B2"));
        QCOMPARE(f.field(QStringLiteral("SELECT DishCardSn FROM CY_CheckOut WHERE CKSN = 'C1'")),
                 QStringLiteral("B2"));
        QCOMPARE(f.field(QStringLiteral("SELECT DishCardSn FROM CY_OpenDisk WHERE KTSN = 'KP2'")),
                 QString());
    }

    // A set meal given away marks its members too.
    void giveSetMeal()
    {
        CounterLogic& l = make();
        QVERIFY(l.LoadHandTag(QStringLiteral("001")) == CounterLogic::LoadResult::Loaded);
        QVERIFY(l.AddItem(QStringLiteral("NOR"), QStringLiteral("T01")));
        const QString set = l.lastLineKey;
        // The fixture has no set meal, so the tea's stored line is turned into one by SQL and a
        // member with quantity 2 is hung under it. The existing memo x is there to show that the
        // gift mark is appended and does not replace it.
        db().exec(QStringLiteral("UPDATE CY_BuyDish SET DishTypeFlag = 'SET', Memo = 'x' WHERE "
                                 "BuyItemLsh = :k"),
                  {{QStringLiteral("k"), set}});
        const QString member = f.orderLine(QStringLiteral("isItemOfSet=y Number=2 ParentBuyItemSN=") + set);
        // Reads the lines again, since the logic loaded them before the line was turned into a
        // set.
        l.LoadCurrentLines();
        QCOMPARE(l.GiveLine(set, U("领班"), U("老客")), QString());
        // The discount rate goes from the tea's 0.9 to 1, and the gift quantity equals the
        // quantity of 1. The approver and the reason are stored as passed in. The member below
        // takes its own quantity of 2 as its gift quantity, not the set's.
        QCOMPARE(f.lineField(set, QStringLiteral("Memo, KeyAuditOperator, KeyAuditMemo, Status, "
                                                 "isGive, AgioRate, GiveNumber")),
                 U("x;赠送/领班/老客/1/y/1/1"));
        QCOMPARE(f.lineField(member, QStringLiteral("isGive, GiveNumber, isCanGive")),
                 QStringLiteral("y/2/y"));
    }
    // A bill the desk freed (and settled) under a loaded counter: every counter write is
    // refused and nothing of it is stored.
    void writeAfterDeskTookBill_data()
    {
        // Seven writers, each against a settled and a merely held bill, give 14 rows. The held
        // case matters because such a bill is still open and only its lock has moved.
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("settle");
        for (const char* w :
             {"quantity", "price", "gift", "saler", "add item", "hand-written", "seat"}) {
            QTest::addRow("%s, settled", w) << QString::fromLatin1(w) << true;
            QTest::addRow("%s, held at the desk", w) << QString::fromLatin1(w) << false;
        }
    }
    void writeAfterDeskTookBill()
    {
        QFETCH(QString, writer);
        QFETCH(bool, settle);
        CounterLogic& l = make();
        QCOMPARE(l.LoadHandTag(QStringLiteral("001")), CounterLogic::LoadResult::Loaded);
        // The line is added while the counter still owns the bill, so the writers that edit a line
        // have a valid key and can fail only because of the takeover.
        QVERIFY(l.AddItem(QStringLiteral("NOR"), QStringLiteral("T01")));
        const QString key = l.lastLineKey;
        StationContext desk(*f.app, QStringLiteral("DESK2"));
        desk.loginAs(f.app->ctx().operatorKey());
        QCOMPARE(deskTakesOver(desk.ctx(), QStringLiteral("001"), settle),
                 settle ? QStringLiteral("settled") : QStringLiteral("held"));
        // Taken after the desk's takeover, so that changes made by the desk itself are not
        // mistaken for the counter's.
        const QString before = billLines(QStringLiteral("KP1"));
        const QString seats = f.field(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE "
                                                     "DishCardSn = 'B9'"));
        QVERIFY_THROWS_EXCEPTION(BillMovedOn, counterWrites(l, writer, key));
        QCOMPARE(billLines(QStringLiteral("KP1")), before);
        QCOMPARE(
            f.field(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE DishCardSn = 'B9'")),
            seats);
        // The refused write must not disturb the lock either: empty after a settlement, DESK2
        // while the desk holds the bill. A counter that freed or took back the lock on its way out
        // would fail here.
        QCOMPARE(f.field(QStringLiteral("SELECT MAX(LockPosName) FROM CY_OpenDisk WHERE KTSN = "
                                        "'KP1'")),
                 settle ? QString() : QStringLiteral("DESK2"));
    }

    // A counter adding to a bill while the desk frees and settles it: a settled bill has
    // no unsettled line, and a line the counter reports written is on the bill.
    void counterWriteAgainstSettlement()
    {
        // Station 1 plays the desk and the other one the counter. Each round has a bill of its
        // own, such as KR3 with tag R3, so rounds cannot influence each other. The counter may
        // find the tag locked, get its line in, or be refused halfway; every outcome is allowed as
        // long as the stored rows agree with it.
        const QString op = f.app->ctx().operatorKey();
        Race race(f.app->databases().branch(), 2);
        const int rounds = 12;
        // Sized for all rounds beforehand; the counter's branch alone writes to it, one element
        // per round, and the check after the round reads it.
        QStringList counterSaid(rounds);
        race.run(
            rounds,
            [&](Db&, int station, int round) {
                const QString tag = QStringLiteral("R%1").arg(round);
                if (station == 1) {
                    StationContext desk(*f.app, QStringLiteral("DESK2"));
                    desk.loginAs(op);
                    return deskTakesOver(desk.ctx(), tag, true);
                }
                StationContext s(*f.app, QStringLiteral("CTR"));
                s.loginAs(op);
                RecordingTicketPrinter none;
                CounterLogic l(s.ctx(), hallCounter(), none);
                l.businessDate = QStringLiteral("2024-03-10");
                QString said = QStringLiteral("not loaded");
                if (l.LoadHandTag(tag) == CounterLogic::LoadResult::Loaded) {
                    try {
                        said = l.AddItem(QStringLiteral("NOR"), QStringLiteral("T01"))
                                   ? QStringLiteral("added")
                                   : QStringLiteral("not added");
                    } catch (const BillMovedOn&) {
                        said = QStringLiteral("refused");
                    }
                }
                counterSaid[round] = said;
                return said;
            },
            [&](int round) {
                f.openTags(QStringLiteral("KR%1").arg(round), {QStringLiteral("R%1").arg(round)});
            },
            [&](int round) {
                const Params k{{QStringLiteral("k"), QStringLiteral("KR%1").arg(round)}};
                const bool settled =
                    f.field(
                        QStringLiteral("SELECT MIN(isCheckout) FROM CY_OpenDisk WHERE KTSN = :k"),
                        k) == u"y";
                const int lines = f.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE "
                                                         "KTSN = :k AND isCancel = 'n'"),
                                          k)
                                      .toInt();
                const int open = f.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE "
                                                        "KTSN = :k AND isCancel = 'n' AND "
                                                        "isCheckOut = 'n'"),
                                         k)
                                     .toInt();
                // Checked in both directions: "added" needs a line on the bill, and every other
                // answer needs a bill without one. A bill the desk did not settle is held to this
                // check only.
                QCOMPARE(counterSaid[round] == u"added", lines > 0);
                if (settled)
                    QCOMPARE(open, 0);
            });
    }

    // Two counters giving under one approver whose limit holds one gift: never both.
    void giftLimitFromTwoCounters()
    {
        const QString op = f.app->ctx().operatorKey();
        // Replaces the limit of 1000 from init(). A tea costs 18, so one gift fits under 20 and
        // two would come to 36.
        f.account(QStringLiteral("UpLimit=20"));
        Race race(f.app->databases().branch(), 2);
        const QList<QStringList> results = race.run(
            12,
            [&](Db&, int station, int round) {
                // Each station works on a bill of its own, so no bill lock keeps the two apart.
                // What they share is the approver's gift total of the day, and reading it and
                // storing the gift must not interleave.
                StationContext s(*f.app, QStringLiteral("CTR%1").arg(station));
                s.loginAs(op);
                RecordingTicketPrinter none;
                CounterLogic l(s.ctx(), hallCounter(), none);
                l.businessDate = QStringLiteral("2024-03-10");
                if (l.LoadHandTag(QStringLiteral("G%1-%2").arg(round).arg(station)) !=
                        CounterLogic::LoadResult::Loaded ||
                    !l.AddItem(QStringLiteral("NOR"), QStringLiteral("T01")))
                    return QStringLiteral("no line");
                const QString refused = l.GiveLine(l.lastLineKey, QString::fromUtf8("王前台"),
                                                   QString::fromUtf8("老客"));
                return refused.isEmpty() ? QStringLiteral("given") : refused;
            },
            [&](int round) {
                // Each round starts with no gift of the day.
                db().exec(QStringLiteral("UPDATE CY_BuyDish SET isCancel = 'y'"));
                for (int station = 0; station < 2; ++station)
                    f.openTags(QStringLiteral("KG%1-%2").arg(round).arg(station),
                               {QStringLiteral("G%1-%2").arg(round).arg(station)});
            },
            [&](int) {
                // Adds up what is really stored, so a gift that was written but reported as
                // refused would be found as well. Cancelled lines and set members are left out.
                const Money given = Money::fromVariant(db().scalar(
                    QStringLiteral(
                        "SELECT COALESCE(SUM(Price * Number), 0) FROM CY_BuyDish WHERE isCancel = "
                        "'n' AND isGive = 'y' AND isItemOfSet = 'n' AND KeyAuditOperator = :a"),
                    {{QStringLiteral("a"), U("王前台")}}));
                QVERIFY(given <= Money::fromInt(20));
            });
        for (const QStringList& round : results) {
            const QByteArray seen = round.join(QStringLiteral(" | ")).toUtf8();
            // A station without a line never reached the gift and would make the round pass
            // without testing anything.
            QVERIFY2(Race::count({round}, QStringLiteral("no line")) == 0, seen);
            QVERIFY2(Race::count({round}, QStringLiteral("given")) <= 1, seen);
            // The two results must be either a gift or the refusal for exceeding the limit, so any
            // other message fails the round. The joined results are shown when a check fails.
            QVERIFY2(Race::count({round}, QStringLiteral("given")) +
                             Race::count({round}, U("大于日赠送额度,不能操作!")) ==
                         2,
                     seen);
        }
    }
};

KORVANE_TEST_CLASS(TstCounters)
#include "tst_counters.moc"
