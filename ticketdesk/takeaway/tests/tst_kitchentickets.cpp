/*
 * Checks what kitchen and runner tickets say, how they are numbered and which printer they reach:
 * first on text functions fed with hand-made line maps, then on whole print jobs over the
 * fixture's database. The job tests share one path: init() resets settings and printer, billOf()
 * writes a real bill, jobs() builds a job object from the settings as they then stand, and a
 * recording printer keeps the tickets. Those tickets are compared with the log tables and with the
 * sent flags on the bill's lines. Race tests let two stations work on one bill at once and count
 * that each line went out once.
 */
#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TakeawayFixture.h"
#include "TestMain.h"
#include "frontdesk/checkout/HandLockLogic.h"
#include "frontdesk/rotation/PartyLock.h"
#include "ticketdesk/takeaway/KitchenTickets.h"
#include "ticketdesk/takeaway/TakeawayRows.h"
#include "ticketdesk/takeaway/WaiMaiCenter.h"

#include <QDir>
#include <QSet>
#include <QTest>
#include <stdexcept>

using namespace korvane;
// The Chinese literals are UTF-8 bytes, so they are decoded explicitly here.
static QString U(const char* s) { return QString::fromUtf8(s); }

namespace {

// A line of 1 × 宫保鸡丁 at 28, new, to the kitchen CP01 and the runners DL01, with the
// columns "name=value,..." changed.
QVariantMap lineOf(const QString& changes)
{
    // Both print counters start at 0, so by default the whole number is still to be sent: 1 - 0 =
    // 1. A row that needs an earlier send sets cpprintnumber or dlprintnumber itself.
    QVariantMap l{{"buyitemlsh", "L1"},   {"dishname", U("宫保鸡丁")}, {"unitid", U("份")},
                  {"number", "1"},        {"price", "28"},             {"agiorate", "1"},
                  {"status", "0"},        {"isgive", "n"},             {"iscancel", "n"},
                  {"cpprintnumber", "0"}, {"dlprintnumber", "0"},      {"dishmemo", ""},
                  {"dishtypeflag", "NOR"}, {"isitemofset", "n"},       {"producepartid", "CP01"},
                  {"dlproducepartid", "DL01"}};
    // Commas separate the changes, so no value may contain one; notes use ";" instead. Names are
    // trimmed but values are not, which lets a row test trailing blanks. A column named twice
    // keeps its last value, and empty pieces are skipped, so "" or a trailing comma changes
    // nothing.
    for (const QString& c : changes.split(u',', Qt::SkipEmptyParts))
        l.insert(c.section(u'=', 0, 0).trimmed(), c.section(u'=', 1));
    return l;
}

// "part|code|main|note" per item, items joined by "#".
QString itemsText(const QList<TicketItem>& items)
{
    // A line that composes to no item at all gives the empty string, which is how the data rows
    // write "left out".
    QStringList out;
    for (const TicketItem& i : items)
        out << i.part + u'|' + i.code + u'|' + i.main + u'|' + i.note;
    return out.join(u'#');
}

// Fails the print of every job whose title starts with the part given.
struct FailingPrinter : RecordingTicketPrinter {
    // While this is empty every job prints; init() empties it again by assigning a new printer.
    QString failing;
    void print(const TicketJob& job) override
    {
        // Titles read "part;number", so the ";" makes the whole part id match. The throw comes
        // before the recording, so a failed ticket is absent from jobs.
        if (!failing.isEmpty() && job.title.startsWith(failing + u';'))
            throw std::runtime_error("paper out");
        RecordingTicketPrinter::print(job);
    }
};

// Holds each print until the gate opens, when it has one.
struct WaitingPrinter : RecordingTicketPrinter {
    // Null prints at once. The gate is owned by the test and has to outlive the printing.
    test::Gate* gate = nullptr;
    void print(const TicketJob& job) override
    {
        // The wait happens inside print(), at a point where the job already holds the bill's lock,
        // so a closed gate stretches the time that lock is held.
        if (gate)
            gate->wait();
        RecordingTicketPrinter::print(job);
    }
};

} // namespace

// Kitchen and runner tickets: the composition of a line in each layout, sets by part, the
// daily kitchen numbers across stations, and the jobs over the database on a recording
// printer: logs, outcomes per ticket, what is marked sent, the printer and paper chosen.
class TstKitchenTickets : public QObject {
    Q_OBJECT
    test::TakeawayFixture fx;
    FailingPrinter printer;
    std::unique_ptr<TakeawayBillLogic> bill;
    std::unique_ptr<TakeawayItemsLogic> items;
    // Rebuilt by billOf(); lineColumns() uses the index into it to address a line.
    QStringList keys; // of the bill's lines, in order

    // A bill with one line per dish code, each to the part given (same order).
    void billOf(const QStringList& dishes, const QStringList& parts)
    {
        // Each call starts another bill; lines of earlier bills stay in the table, so statements
        // that must touch only this one need its KTSN or a line key.
        bill = fx.newBill();
        bill->StartNewBill();
        items = std::make_unique<TakeawayItemsLogic>(fx.app->ctx(), *bill);
        keys.clear();
        for (int i = 0; i < dishes.size(); ++i) {
            QVERIFY(items->AddItem(QStringLiteral("NOR"), dishes[i]));
            // Read straight after the add, while the new line is still the bill's current one.
            keys << bill->currentKey();
            // The part is written over whatever the dish itself brought along, so a test can send
            // any dish to any part, even to one that has no rows.
            fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET ProducePartID = :p WHERE BuyItemLsh = :k"),
                         {{"p", parts.value(i)}, {"k", keys.last()}});
        }
    }
    void lineColumns(int line, const QString& assignments, const Params& p = {})
    {
        // The assignments are pasted into the statement as SQL, with their values bound from p.
        // The name "k" is reserved for the line's key and would overwrite a parameter of that
        // name.
        Params all = p;
        all.insert("k", keys.value(line));
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET ") + assignments +
                         QStringLiteral(" WHERE BuyItemLsh = :k"),
                     all);
    }
    KitchenTicketJobs jobs()
    {
        // Settings are read from the database here and kept in the job, so a test changes them
        // first and calls jobs() afterwards. A second run after a change needs a new object.
        KitchenTicketJobs j(fx.app->ctx(), loadTicketSettings(fx.db(), QStringLiteral("JSF")));
        j.ktsn = bill->ktsn;
        j.seat = QStringLiteral("A8");
        // The business date is the fixture's day, not the clock's; the daily numbers count by it,
        // while the time on the ticket comes from the clock.
        j.businessDate = fx.day;
        j.operatorName = U("孙售票");
        return j;
    }
    // The races' two stations each print the kitchen part on the same printer.
    void kitchenPrinterOnBothStations()
    {
        // Printer rows belong to one machine. The race stations ST0 and ST1 need their own, since
        // a station without any row prints nothing, as noPrinterRow() shows.
        fx.productionParts();
        for (const char* machine : {"ST0", "ST1"})
            fx.db().exec(QStringLiteral("INSERT INTO CY_ProducePartPrn (CurMachine, ProducePartID, PrnName, "
                                        "BkPrnName, PaperSize) VALUES (:m, 'CP01', '厨房打印机', '', '0')"),
                         {{"m", QString::fromLatin1(machine)}});
    }

    // Both lines of the two-line bill the races print went out on exactly one ticket.
    void eachLineSentOnce(const QString& ktsn)
    {
        // The flags show that both lines are marked as sent.
        QCOMPARE(fx.rows(QStringLiteral("SELECT isCpOutBill, isCpPrintEd, CpPrintNumber FROM "
                                        "CY_BuyDish WHERE KTSN = :k ORDER BY ShowOrder"),
                         {{"k", ktsn}}),
                 QStringLiteral("y/y/1|y/y/1"));
        // The log count is what exposes a double send: a line printed twice could end with the
        // same flags, but it would leave a third row here.
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_PrintLog WHERE KTSN = :k"), {{"k", ktsn}}),
                 2);
    }

    void part(const char* id, const char* name, const char* printerName, const char* paper = "0",
              const char* spare = "")
    {
        // A kitchen part takes two rows: its name, which is shared, and its printer, which is set
        // per machine. The machine is TICKET1, the station that jobs() prints as.
        fx.db().exec(QStringLiteral("INSERT INTO CY_ProducePart (ProducePartID, ProducePartName) VALUES (:p, :n)"),
                     {{"p", QString::fromUtf8(id)}, {"n", QString::fromUtf8(name)}});
        // Paper "0" leads to 14-point text and "1" to 12-point text, as ticketAndLogs() checks.
        fx.db().exec(QStringLiteral("INSERT INTO CY_ProducePartPrn (CurMachine, ProducePartID, PrnName, "
                                    "BkPrnName, PaperSize) VALUES ('TICKET1', :p, :n, :b, :s)"),
                     {{"p", QString::fromUtf8(id)},
                      {"n", QString::fromUtf8(printerName)},
                      {"b", QString::fromUtf8(spare)},
                      {"s", QString::fromUtf8(paper)}});
    }
    QString kitchenFlags()
    {
        // rows() joins columns with "/" and rows with "|", so two lines read "y/y/1|n/n/0".
        // Sorting by ShowOrder keeps the order in which billOf() added the dishes.
        return fx.rows(QStringLiteral("SELECT isCpOutBill, isCpPrintEd, CpPrintNumber FROM CY_BuyDish "
                                      "WHERE KTSN = :k ORDER BY ShowOrder"),
                       {{"k", bill->ktsn}});
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        // The common baseline: layout 0, set members listed instead of the set's own line, and no
        // prices on either side. A test overrides just the settings it is about.
        fx.settings({"isBillFormat=0", "isPrintItemSet=n", "isCpPrintPrice=n", "isDlPrintPrice=n"});
        // One test object serves all the test functions, so its members survive from one to the
        // next. A new printer drops the recorded jobs and the failing part left by the previous
        // test.
        printer = FailingPrinter();
        // The runner part's printer is deliberately not among the installed ones, so runner
        // tickets fall back to the default printer.
        printer.printers = {U("厨房打印机"), U("凉菜打印机"), U("吧台打印机")};
        printer.defaultName = U("默认打印机");
    }
    void cleanup()
    {
        // Taken down in reverse order of building: items was built on *bill, and both work on the
        // app's context, so the app goes last.
        items.reset();
        bill.reset();
        fx.app.reset();
    }

    void quantityText_data()
    {
        // A positive quantity carries a leading blank, and a full-width minus takes the place of
        // that blank when it is negative. Whole numbers have no decimals, others have two. Zero
        // leaves just the blank, which is why an unchanged line in layout 3 shows a unit without a
        // number.
        QTest::addColumn<double>("q");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << 2.0 << " 2";
        QTest::newRow("1.5") << 1.5 << " 1.50";
        QTest::newRow("-2") << -2.0 << U("－2");
        QTest::newRow("-0.25") << -0.25 << U("－0.25");
        QTest::newRow("0") << 0.0 << " ";
    }
    void quantityText()
    {
        QFETCH(double, q);
        QTEST(QuantityText(q), "text");
    }

    // One ordinary line: every status code, the give-away marks of both sides, the pending
    // quantity, the four layouts, price texts and what is left out.
    void composition_data()
    {
        QTest::addColumn<bool>("runner");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("price");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("items");
        // The index is the status code. Code 0, a new line, has no mark.
        const char* texts[] = {"", "赠送)", "取消)", "转菜)", "叫起)", "起菜)", "急起)",
                               "追菜)", "加单)", "减单)", "做法)", "转台)", "套改)", "规改)"};
        // A cancel reports what was sent before, not what is still to be sent, so code 2 alone
        // needs cpprintnumber=1 to have a quantity. For the other codes the quantity is 1 - 0 = 1.
        for (int code = 0; code <= 13; ++code)
            QTest::addRow("code %d", code)
                << false << "0" << false
                << QStringLiteral("status=%1%2").arg(code).arg(code == 2 ? ",cpprintnumber=1" : "")
                << QStringLiteral("CP01|%1|%2 1 份 宫保鸡丁|").arg(code).arg(U(texts[code]));
        // A code past the end of the table prints without a mark but keeps its quantity, so the
        // line is not lost.
        QTest::newRow("unknown code") << false << "0" << false << "status=14"
                                      << U("CP01|14| 1 份 宫保鸡丁|");
        // The status already says that the dish is given, so no second give-away mark is added.
        QTest::newRow("given, 1") << false << "0" << false << "isgive=y,status=1"
                                  << U("CP01|1|赠送) 1 份 宫保鸡丁|");
        // A cancel drops the give-away mark; only the cancellation is told.
        QTest::newRow("given, cancelled") << false << "0" << false << "isgive=y,status=2,cpprintnumber=1"
                                          << U("CP01|2|取消) 1 份 宫保鸡丁|");
        // A new line has no status mark, so the give-away mark stands alone, and its opening
        // character differs between kitchen "/送)" and runner "(送)".
        QTest::newRow("given, new, kitchen") << false << "0" << false << "isgive=y"
                                             << U("CP01|0|/送) 1 份 宫保鸡丁|");
        QTest::newRow("given, new, runner") << true << "0" << false << "isgive=y"
                                            << U("DL01|0|(送) 1 份 宫保鸡丁|");
        // Here both marks appear, status first, and the quantity is only the raise: 3 ordered - 2
        // sent = 1.
        QTest::newRow("given, raised, kitchen") << false << "0" << false
                                                << "isgive=y,status=8,number=3,cpprintnumber=2"
                                                << U("CP01|8|加单)/送) 1 份 宫保鸡丁|");
        QTest::newRow("given, raised, runner") << true << "0" << false
                                               << "isgive=y,status=8,number=3,dlprintnumber=2"
                                               << U("DL01|8|加单)(送) 1 份 宫保鸡丁|");
        // 1 ordered - 3 sent = -2: the kitchen is told how many to take back.
        QTest::newRow("lowered") << false << "0" << false << "status=9,number=1,cpprintnumber=3"
                                 << U("CP01|9|减单)－2 份 宫保鸡丁|");
        QTest::newRow("half") << false << "0" << false << "number=1.5" << U("CP01|0| 1.50 份 宫保鸡丁|");
        // The runner's figure is 3 - 1 = 2, from dlprintnumber. Had it used the kitchen's counter,
        // 3 - 3 = 0 would be left and the line would print no quantity.
        QTest::newRow("runner counts its own") << true << "0" << false
                                               << "status=8,number=3,cpprintnumber=3,dlprintnumber=1"
                                               << U("DL01|8|加单) 2 份 宫保鸡丁|");
        // One raised line with notes, 3 - 2 = 1 still to send, shared by the layout rows so that
        // they differ in nothing but the layout.
        const QString raised = QStringLiteral("status=8,number=3,cpprintnumber=2,dishmemo=") + U("少辣;免葱");
        QTest::newRow("layout 0") << false << "0" << false << raised << U("CP01|8|加单) 1 份 宫保鸡丁|少辣;免葱");
        QTest::newRow("layout 1") << false << "1" << false << raised << U("CP01|8|加单)宫保鸡丁 份  1|少辣;免葱");
        QTest::newRow("layout 2") << false << "2" << false << raised << U("CP01|8|加单)宫保鸡丁  1 份 |少辣;免葱");
        // Layout 3 leaves the bare dish name as main text and moves mark, quantity and unit to the
        // front of the notes.
        QTest::newRow("layout 3") << false << "3" << false << raised << U("CP01|8|宫保鸡丁|加单) 1 份;少辣;免葱");
        // In this layout the price stands between quantity and notes. It is worked out on the
        // quantity of this ticket, 28 * 1 * 1, not on the 3 ordered.
        QTest::newRow("layout 3, price") << false << "3" << true << raised
                                         << U("CP01|8|宫保鸡丁|加单) 1 份; ￥:28 * 1 * 1 = 28;少辣;免葱");
        QTest::newRow("unknown layout as 0") << false << "7" << false << raised
                                             << U("CP01|8|加单) 1 份 宫保鸡丁|少辣;免葱");
        // 2 - 2 = 0 is left to send, yet the changed notes still have to reach the kitchen, so the
        // line prints with its mark and name but without quantity or unit.
        QTest::newRow("notes only") << false << "0" << false << "status=10,number=2,cpprintnumber=2,dishmemo="
                                    + U("少辣") << U("CP01|10|做法)宫保鸡丁|少辣");
        // Again 1 - 1 = 0 is left. The new unit follows the mark instead of a quantity, and it is
        // not trimmed: its own trailing blank plus the separator give the two blanks before the
        // name.
        QTest::newRow("size changed, nothing to send")
            << false << "0" << false << "status=13,cpprintnumber=1,unitid=" + U("大份 ")
            << U("CP01|13|规改)->大份  宫保鸡丁|");
        // With status 0 and 2 - 2 = 0 there is nothing to tell, so no item comes back.
        QTest::newRow("nothing changed: left out") << false << "0" << false
                                                   << "number=2,cpprintnumber=2" << "";
        // The same line in layout 3 does produce an item. Its zero quantity is a single blank,
        // followed by another before the unit.
        QTest::newRow("layout 3 never leaves out") << false << "3" << false
                                                   << "number=2,cpprintnumber=2" << U("CP01|0|宫保鸡丁|  份");
        // Price, quantity and rate are multiplied out: 28 * 2 * 0.8 = 44.8. The price text begins
        // with a blank of its own.
        QTest::newRow("price") << false << "0" << true << "number=2,agiorate=0.8"
                               << U("CP01|0| 2 份 宫保鸡丁| ￥:28 * 2 * 0.8 = 44.8");
        // The price is joined to the notes with ";" as one more note, so it gets its own printed
        // line when the notes are split.
        QTest::newRow("price after notes") << false << "0" << true
                                           << "number=2,agiorate=0.8,dishmemo=" + U("少辣")
                                           << U("CP01|0| 2 份 宫保鸡丁|少辣; ￥:28 * 2 * 0.8 = 44.8");
        // Here 2 - 2 would be 0, but a cancel counts and prices the 2 that were sent: 28 * 2 * 1 =
        // 56.
        QTest::newRow("price of a cancel") << false << "0" << true << "status=2,number=2,cpprintnumber=2"
                                           << U("CP01|2|取消) 2 份 宫保鸡丁| ￥:28 * 2 * 1 = 56");
        QTest::newRow("runner price flag") << true << "0" << true << ""
                                           << U("DL01|0| 1 份 宫保鸡丁| ￥:28 * 1 * 1 = 28");
    }
    void composition()
    {
        QFETCH(bool, runner);
        QFETCH(QString, format);
        QFETCH(bool, price);
        QFETCH(QString, line);
        TicketSettings s;
        s.billFormat = format;
        // The price switch goes to the side being composed and stays off for the other, so a side
        // that read the wrong switch would fail its price row.
        s.kitchenPrice = price && !runner;
        s.runnerPrice = price && runner;
        const QVariantMap l = lineOf(line);
        // An ordinary line is its own whole pending list; only sets need to look at other lines.
        QTEST(itemsText(composeLine(l, {l}, runner ? ProductionSide::Runner : ProductionSide::Kitchen, s)),
              "items");
    }

    // A set: one item per part of its pending members, each listing that part's members,
    // or the set's own line; the marks of members sent before and withdrawn.
    void sets_data()
    {
        // In these rows the set S is composed together with members M1 and M2. The members'
        // quantities are per set, and their notes follow a ";" that is there even when the notes
        // are empty.
        QTest::addColumn<bool>("itemSet");
        QTest::addColumn<bool>("price");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("first");  // 宫保鸡丁 1 份, CP01; "-": not pending
        QTest::addColumn<QString>("second"); // 例汤 2 碗, CP02
        QTest::addColumn<QString>("items");
        // The set line itself belongs to CP01. The second item under CP02 shows that the parts are
        // taken from the members.
        QTest::newRow("members in two parts") << false << false << "" << "" << ""
                                              << U("CP01|0|双人套餐|  * 1 份 宫保鸡丁;少辣#CP02|0|双人套餐|  * 2 碗 例汤;");
        // The set's own line replaces the member list, but the members still decide which parts
        // get it, so the same text goes out twice.
        QTest::newRow("the set's own line") << true << false << "" << "" << ""
                                            << U("CP01|0| 1 套 双人套餐|#CP02|0| 1 套 双人套餐|");
        // 2 sets * 1 per set = 2. M2 is not pending, so CP02 gets no item.
        QTest::newRow("two sets of members") << false << false << "number=2" << "" << "-"
                                             << U("CP01|0|双人套餐|  * 2 份 宫保鸡丁;少辣");
        // The price is the set's 88, added once after the members; the member's own 28 does not
        // appear.
        QTest::newRow("with the set's price") << false << true << "" << "" << "-"
                                              << U("CP01|0|双人套餐|  * 1 份 宫保鸡丁;少辣; ￥:88 * 1 * 1 = 88");
        // A withdrawn member is marked "X)" and shown with the quantity sent before. Its notes are
        // dropped: M1 carries "少辣", but nothing follows the ";".
        QTest::newRow("member withdrawn") << false << false << "status=12,cpprintnumber=1"
                                          << "iscancel=y,status=2,cpprintnumber=1" << "-"
                                          << U("CP01|12|双人套餐|  * X) 1 份 宫保鸡丁;");
        // 3 * 1 set - 2 sent = 1 more.
        QTest::newRow("member raised") << false << false << "status=12,cpprintnumber=1" << "-"
                                       << "number=3,cpprintnumber=2"
                                       << U("CP02|12|双人套餐|  *加) 1 碗 例汤;");
        // 1 * 1 set - 2 sent = -1, with the full-width minus standing in for the blank.
        QTest::newRow("member lowered") << false << false << "status=12,cpprintnumber=1" << "-"
                                        << "number=1,cpprintnumber=2"
                                        << U("CP02|12|双人套餐|  *减)－1 碗 例汤;");
        // 2 * 1 set - 2 sent = 0: the member is listed as changed, without a quantity.
        QTest::newRow("member unchanged") << false << false << "status=12,cpprintnumber=1" << "-"
                                          << "cpprintnumber=2" << U("CP02|12|双人套餐|  *改)例汤;");
        // Cancelling the set withdraws its members even though their own columns do not say so.
        // Each part hears about its own members, with the 1 and the 2 sent before.
        QTest::newRow("set cancelled") << false << false << "status=2,cpprintnumber=1"
                                       << "cpprintnumber=1" << "cpprintnumber=2"
                                       << U("CP01|2|双人套餐|  * X) 1 份 宫保鸡丁;#CP02|2|双人套餐|  * X) 2 碗 例汤;");
        // The set itself still has 1 - 0 = 1 to send, but with no pending member there is no part
        // to send it to, so nothing is composed.
        QTest::newRow("no member pending") << false << false << "" << "-" << "-" << "";
    }
    void sets()
    {
        QFETCH(bool, itemSet);
        QFETCH(bool, price);
        QFETCH(QString, set);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // The dish name ends in a blank that the expected texts do not have, so composing has to
        // trim it. The row's own changes come last and therefore win over these values.
        const QVariantMap s = lineOf(QStringLiteral("buyitemlsh=S,dishtypeflag=SET,price=88,unitid=") +
                                     U("套,dishname=双人套餐 ,") + set);
        QList<QVariantMap> pending{s};
        // "-" keeps the member out of the list altogether, while an empty string leaves it pending
        // with its default columns.
        if (first != u"-")
            pending << lineOf(QStringLiteral("buyitemlsh=M1,isitemofset=y,parentbuyitemsn=S,dishmemo=") +
                              U("少辣,") + first);
        // The number=2 written here is a default: a row that says number=3 comes later in the
        // string and replaces it.
        if (second != u"-")
            pending << lineOf(QStringLiteral("buyitemlsh=M2,isitemofset=y,parentbuyitemsn=S,number=2,"
                                             "producepartid=CP02,dishmemo=,unitid=") +
                              U("碗,dishname=例汤,") + second);
        TicketSettings settings;
        settings.printItemSet = itemSet;
        settings.kitchenPrice = price;
        // The pending list contains the set as well as its members, so composing has to pick the
        // members out of it.
        QTEST(itemsText(composeLine(s, pending, ProductionSide::Kitchen, settings)), "items");
    }

    // The main text on one line up to 26 GBK bytes, else cut at the last character
    // boundary within 18 bytes.
    void cut_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<QStringList>("lines");
        // In GBK the Chinese characters take 2 bytes and the rest 1: the start " 1 份 " is 6 bytes
        // and ten characters add 20, which gives exactly 26.
        QTest::newRow("26 bytes") << U(" 1 份 宫保鸡丁宫保鸡丁宫保") << QStringList{U(" 1 份 宫保鸡丁宫保鸡丁宫保")};
        // One byte more forces the cut. 6 + 6 * 2 = 18 bytes fill the first line exactly.
        QTest::newRow("27 bytes") << U(" 1 份 宫保鸡丁宫保鸡丁宫保a")
                                  << QStringList{U(" 1 份 宫保鸡丁宫保"), U("鸡丁宫保a")};
        // The "x" shifts everything by one: 7 + 5 * 2 = 17, and a sixth character would end at
        // byte 19. It moves to the second line whole instead of being split.
        QTest::newRow("a character across byte 18")
            << U(" 1 份 x宫保鸡丁宫保鸡丁宫保") << QStringList{U(" 1 份 x宫保鸡丁宫"), U("保鸡丁宫保")};
        // With single-byte text the cut falls right on byte 18, leaving 27 - 18 = 9.
        QTest::newRow("latin") << QString(27, u'a') << QStringList{QString(18, u'a'), QString(9, u'a')};
    }
    void cut()
    {
        QFETCH(QString, main);
        QTEST(cutMainText(main), "lines");
    }

    // Numbers restart per business date and part; a runner part of the same id counts on
    // the kitchen part's row; a per-line job draws one per ticket.
    void kitchenNumbers()
    {
        // The first draw for a date and part gives 1, although no row exists for them yet.
        QCOMPARE(NextKitchenNumber(fx.db(), fx.day, QStringLiteral("CP01")), 1);
        QCOMPARE(NextKitchenNumber(fx.db(), fx.day, QStringLiteral("CP01")), 2);
        QCOMPARE(NextKitchenNumber(fx.db(), QStringLiteral("2024-03-11"), QStringLiteral("CP01")), 1);
        QCOMPARE(NextKitchenNumber(fx.db(), fx.day, QStringLiteral("CP02")), 1);
        // The row keeps the last number handed out, here 2, not the next one.
        QCOMPARE(fx.count(QStringLiteral("SELECT LSH FROM CY_PrintLsh WHERE PrintDate = :d AND "
                                         "ProducePartID = 'CP01'"),
                          {{"d", fx.day}}),
                 2);
        // Clears the numbers drawn above, so that the jobs below start at 1 again.
        fx.db().exec(QStringLiteral("DELETE FROM CY_PrintLsh"));
        part("CP01", "厨房", "厨房打印机");
        // The runner part gets the kitchen part's id on purpose, to bring both onto one counter.
        fx.db().exec(QStringLiteral("INSERT INTO CY_DlProducePart (DlProducePartID, DlProducePartName) "
                                    "VALUES ('CP01', '传菜一组')"));
        fx.db().exec(QStringLiteral("INSERT INTO CY_DlProducePartPrn (CurMachine, DlProducePartID, PrnName) "
                                    "VALUES ('TICKET1', 'CP01', '吧台打印机')"));
        billOf({"WM001", "WM002"}, {"CP01", "CP01"});
        // Makes both lines due for the runners as well, under the shared id.
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET isDlPrint = 'y', DlProducePartID = 'CP01'"));
        auto j = jobs();
        j.PrintKitchenTicketsPerLine(printer);
        j.PrintRunnerTickets(printer);
        QStringList titles;
        for (const TicketJob& t : printer.jobs)
            titles << t.title;
        // The per-line job draws 1 and 2 for its two lines. The runner job puts both lines on one
        // ticket and draws 3 from the same counter.
        QCOMPARE(titles, (QStringList{"CP01;1", "CP01;2", "CP01;3"}));
    }

    // Eight stations drawing for one part at once never share a number.
    void kitchenNumbersAcrossStations()
    {
        // 8 stations over 5 rounds make 40 draws on one counter. Nothing resets it between rounds,
        // so the numbers run on.
        const auto results = test::Race(fx.app->databases().branch(), 8)
                                 .run(5, [this](Db& db, int, int) {
                                     return QString::number(NextKitchenNumber(db, fx.day, QStringLiteral("CP01")));
                                 });
        QSet<QString> seen;
        for (const QStringList& round : results)
            for (const QString& n : round) {
                // An answer that begins with "error" is caught here, before it could pass as one
                // more distinct number in the set.
                QVERIFY2(!n.startsWith(u"error"), qPrintable(n));
                seen.insert(n);
            }
        // 40 different answers mean that no number was shared; 1 and 40 among them show that the
        // count began at 1 and reached the number of draws.
        QCOMPARE(seen.size(), 40);
        QVERIFY(seen.contains(QStringLiteral("1")) && seen.contains(QStringLiteral("40")));
    }

    // Without a printer row for this machine nothing is written, nothing is marked, and the
    // window says so once.
    void noPrinterRow()
    {
        fx.settings({"isPrintToCF=y", "isOnBill=n", "isPrintToDL=n"});
        // The part has a printer row, but for another machine, so the check has to look at the
        // station and not only at the part.
        fx.db().exec(QStringLiteral("INSERT INTO CY_ProducePartPrn (CurMachine, ProducePartID, PrnName) "
                                    "VALUES ('TICKET9', 'CP01', '厨房打印机')"));
        TFrmWm_WaiMaiCenter w(fx.app->ctx());
        // The window prints through this pointer. It is set before the click, so the jobs would be
        // recorded here if there were any.
        w.Printer = &printer;
        w.show();
        QVERIFY(w.items().AddItem(QStringLiteral("NOR"), QStringLiteral("WM001")));
        QVERIFY(w.items().AddItem(QStringLiteral("NOR"), QStringLiteral("WM002")));
        w.btnCpbPrint->click();
        // Two lines are waiting, yet the list holds a single message: the job stops as a whole
        // instead of complaining per line.
        QCOMPARE(fx.app->prompt.texts(), QStringList{U("请到本机打印机设置窗体中设置打印机!")});
        QVERIFY(printer.jobs.isEmpty());
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_PrintLog")), 0);
        // No number was drawn either, so the printer rows are checked before the counter is
        // touched.
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_PrintLsh")), 0);
        QCOMPARE(fx.rows(QStringLiteral("SELECT isCpOutBill, isCpPrintEd FROM CY_BuyDish ORDER BY ShowOrder")),
                 QStringLiteral("n/n|n/n"));
    }

    // Past midnight the bill still belongs to the day before; the ticket and its log carry
    // the moment of the clock.
    void ticketTimeIsTheClocks()
    {
        part("CP01", "厨房", "厨房打印机");
        billOf({"WM001"}, {"CP01"});
        // Moved only after the bill is written. jobs() still passes the fixture's day as business
        // date, so the two dates differ by the time of printing.
        fx.app->clock.set(QDateTime(QDate(2024, 3, 11), QTime(0, 30)));
        auto j = jobs();
        j.PrintKitchenTicketsPerLine(printer);
        QCOMPARE(printer.jobs.size(), 1);
        // The ticket shows month, day and time without the year; the log row keeps the full
        // moment.
        QVERIFY2(printer.jobs.first().texts().contains(U("时间:03-11 00:30:00")),
                 qPrintable(printer.jobs.first().texts().join('|')));
        QCOMPARE(fx.rows(QStringLiteral("SELECT PrintTime FROM CY_PrintLog")),
                 QStringLiteral("2024-03-11 00:30:00"));
    }

    // The second of three tickets fails: each ticket keeps its own outcome, the failed
    // ticket's line stays pending and the next job sends it (and only it) again.
    void failedTicket()
    {
        part("CP01", "厨房", "厨房打印机");
        part("CP02", "凉菜", "凉菜打印机");
        part("CP03", "吧台", "吧台打印机");
        billOf({"WM001", "WM002", "WM004"}, {"CP01", "CP02", "CP03"});
        // The three lines go to three parts, so failing CP02 hits the middle ticket and leaves one
        // before it and one after it.
        printer.failing = QStringLiteral("CP02");
        auto j = jobs();
        const auto out = j.PrintKitchenTicketsPerLine(printer);
        // The printer's exception does not leave the job: the third ticket is still tried, and all
        // three outcomes are returned.
        QCOMPARE(out.tickets.size(), 3);
        // The failed ticket has a log row too, with isPrintEd "n", and its number 1 is already
        // used up.
        QCOMPARE(fx.rows(QStringLiteral("SELECT ProducePartID, PrintLsh, isPrintEd, PrintTime FROM "
                                        "CY_PrintLog ORDER BY ProducePartID")),
                 QStringLiteral("CP01/1/y/2024-03-10 12:00:00|CP02/1/n/2024-03-10 12:00:00|"
                                "CP03/1/y/2024-03-10 12:00:00"));
        // Only the middle line stays unsent, with its counter at 0, so the whole quantity is still
        // due.
        QCOMPARE(kitchenFlags(), QStringLiteral("y/y/1|n/n/0|y/y/1"));
        printer.failing.clear();
        printer.jobs.clear();
        jobs().PrintKitchenTicketsPerLine(printer);
        QCOMPARE(printer.jobs.size(), 1);
        // The repeat draws a new number: CP02's 1 went to the failed attempt.
        QCOMPARE(printer.jobs.first().title, QStringLiteral("CP02;2"));
        QCOMPARE(printer.jobs.first().lines.value(4).text, U(" 1 份 鱼香肉丝"));
        QCOMPARE(kitchenFlags(), QStringLiteral("y/y/1|y/y/1|y/y/1"));
    }

    // The printer of a ticket's part: its name in any letter case, the spare, the default;
    // a part without a row, or without a name, prints on the default printer.
    void printerChoice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spare");
        QTest::addColumn<QString>("linePart");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<QString>("partName");
        QTest::newRow("named") << U("厨房打印机") << "" << "CP01" << U("厨房打印机") << U("厨房");
        // The job carries the installed printer's own spelling, not the one stored in the row.
        QTest::newRow("other case") << "KITCHEN-a" << "" << "CP01" << "Kitchen-A" << U("厨房");
        QTest::newRow("spare") << U("坏的") << U("吧台打印机") << "CP01" << U("吧台打印机") << U("厨房");
        // Neither the name nor the spare is installed, so the station's default printer takes the
        // ticket.
        QTest::newRow("default") << U("坏的") << U("也坏") << "CP01" << U("默认打印机") << U("厨房");
        // The line goes to CP09, while the station's only row is for CP01. The ticket still
        // prints, under the name used for an unknown part.
        QTest::newRow("part without rows") << U("厨房打印机") << "" << "CP09" << U("默认打印机") << U("未设出品部");
    }
    void printerChoice()
    {
        QFETCH(QString, name);
        QFETCH(QString, spare);
        QFETCH(QString, linePart);
        // Joins the printers from init() for the letter-case row.
        printer.printers << QStringLiteral("Kitchen-A");
        part("CP01", "厨房", "");
        fx.db().exec(QStringLiteral("UPDATE CY_ProducePartPrn SET PrnName = :n, BkPrnName = :b"),
                     {{"n", name}, {"b", spare}});
        billOf({"WM001"}, {linePart});
        jobs().PrintKitchenTicketsPerLine(printer);
        QCOMPARE(printer.jobs.size(), 1);
        QTEST(printer.jobs.first().printer, "printer");
        QTEST(fx.rows(QStringLiteral("SELECT ProducePartName FROM CY_PrintLog")), "partName");
        QTEST(printer.jobs.first().lines.value(1).text.section(U("部门:"), 1), "partName");
    }

    // The paper of the first printer row (by part) sets size and pad width for every
    // ticket of the run; the header lines; rows written for the ticket, its item and notes.
    void ticketAndLogs()
    {
        fx.settings({"isCpPrintPrice=y"});
        // The two papers differ on purpose: CP01 comes first by part id, so its "1" also governs
        // the CP02 ticket.
        part("CP01", "厨房", "厨房打印机", "1");
        part("CP02", "凉菜", "凉菜打印机", "0");
        billOf({"WM001", "WM002"}, {"CP01", "CP02"});
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET DishMemo = :m WHERE DishSN = 'WM002'"),
                     {{"m", U("少辣;免葱")}});
        jobs().PrintKitchenTicketsPerLine(printer);
        QCOMPARE(printer.jobs.size(), 2);
        const TicketJob& second = printer.jobs.at(1);
        QCOMPARE(printer.jobs.first().bodyPointSize, 12);
        // CP02's own paper would have given 14 points.
        QCOMPARE(second.bodyPointSize, 12);
        QCOMPARE(second.title, QStringLiteral("CP02;1"));
        // The notes are split at ";" into one line each, and the price follows as the last of
        // them. The four lines before the item are the header.
        QCOMPARE(second.texts(), (QStringList{U("卡号:A8     厨号:1"), U("员工:孙售票 部门:凉菜"),
                                              U("时间:03-10 12:00:00"), QString(31, u'-'),
                                              U(" 1 份 鱼香肉丝"), U("少辣"), U("免葱"),
                                              U(" ￥:26 * 1 * 1 = 26")}));
        for (const TicketLine& l : second.lines) {
            QCOMPARE(l.pointSize, 12);
            QCOMPARE(l.color, QColor(Qt::black));
            QVERIFY(!l.strikeOut);
        }
        QVERIFY(second.evenRows);
        QCOMPARE(second.leftMargin, 10);
        // The seat "A8" fills both the card and the room column.
        QCOMPARE(fx.rows(QStringLiteral("SELECT KTSN, DishCardSn, RoomDetailName, PersonNumber, "
                                        "ProducePartName, Operator, PrintType FROM CY_PrintLog WHERE "
                                        "ProducePartID = 'CP02'")),
                 bill->ktsn + U("/A8/A8/0/凉菜/孙售票/CP"));
        // The item's row holds the notes in one piece, still joined with ";" and with the price at
        // the end.
        QCOMPARE(fx.rows(QStringLiteral("SELECT D.ItemSatus, D.ItemPrintInfo, D.ItemDemo, D.isPrintEd FROM "
                                        "CY_PrintDetailLog D JOIN CY_PrintLog L ON L.LogLsh = D.LogLsh "
                                        "WHERE L.ProducePartID = 'CP02'")),
                 U("0/1 份 鱼香肉丝/少辣;免葱; ￥:26 * 1 * 1 = 26/n")); // rows() trims
        // The same notes once more, this time one row per piece and in printed order.
        QCOMPARE(fx.rows(QStringLiteral("SELECT Z.ItemDemo FROM CY_PrintDetailZuoFaLog Z JOIN "
                                        "CY_PrintDetailLog D ON D.OpLsh = Z.OpLsh JOIN CY_PrintLog L ON "
                                        "L.LogLsh = D.LogLsh WHERE L.ProducePartID = 'CP02' ORDER BY Z.ShowOrder")),
                 U("少辣|免葱|￥:26 * 1 * 1 = 26"));
        // CP02's item has three note rows and CP01's only one, so the highest ShowOrder is CP02's
        // price. scalar() returns it with the leading blank that rows() would hide.
        QCOMPARE(fx.db().scalar(QStringLiteral("SELECT ItemDemo FROM CY_PrintDetailZuoFaLog ORDER BY "
                                               "ShowOrder DESC LIMIT 1")).toString(),
                 U(" ￥:26 * 1 * 1 = 26")); // stored untrimmed
        fx.settings({"isCpPrintPrice=n"});
        // The governing row is now on paper "0", so the next run is to come out in the larger
        // size.
        fx.db().exec(QStringLiteral("UPDATE CY_ProducePartPrn SET PaperSize = '0' WHERE ProducePartID = 'CP01'"));
        // Clearing isCpOutBill makes the line due again. Its counter kept the 1 from the first
        // run, so raising the number to 2 leaves 2 - 1 = 1 to send.
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET Number = 2, Status = '8', isCpOutBill = 'n' "
                                    "WHERE DishSN = 'WM001'"));
        printer.jobs.clear();
        jobs().PrintKitchenTicketsPerLine(printer);
        // WM002 was sent in the first run and has not changed, so only CP01 prints.
        QCOMPARE(printer.jobs.size(), 1);
        QCOMPARE(printer.jobs.first().bodyPointSize, 14);
        // The larger paper pads the card column one blank wider than in the first run, and the
        // part's number goes on to 2.
        QCOMPARE(printer.jobs.first().texts().first(), U("卡号:A8      厨号:2"));
        QCOMPARE(printer.jobs.first().texts().value(4), U("加单) 1 份 宫保鸡丁"));
    }

    // One ticket per part: an unknown part prints under "未设出品部" rather than losing its
    // lines; two blank lines follow each item; a long name is cut; a cancel prints red and
    // struck out; a line cancelled before it was ever sent never prints nor is marked; a
    // line with nothing to send is marked without a ticket.
    void perPart()
    {
        part("CP01", "厨房", "厨房打印机");
        // Three lines belong to CP01, and one to CP09, for which no rows exist.
        billOf({"WM001", "WM002", "WM004", "WM001"}, {"CP01", "CP09", "CP01", "CP01"});
        // Together with " 1 份 " this is 27 bytes, one over the limit, so the main text has to be
        // cut.
        lineColumns(0, QStringLiteral("DishName = :n"), {{"n", U("x宫保鸡丁宫保鸡丁宫保")}});
        // Cancelled after it was sent: the kitchen has to hear about it, so it prints.
        lineColumns(1, QStringLiteral("Status = '2', isCancel = 'y', CpPrintNumber = 1, isCpPrintEd = 'y'"));
        // Cancelled with its counter still at 0: the kitchen does not know the dish, so there is
        // nothing to call back.
        lineColumns(2, QStringLiteral("isCancel = 'y', Status = '2'"));
        // 1 - 1 = 0 is left to send, although the line is not yet marked as out.
        lineColumns(3, QStringLiteral("CpPrintNumber = 1, isCpPrintEd = 'y'"));
        jobs().PrintKitchenTicketsPerPart(printer);
        // Four lines give two tickets. CP01's holds the first line alone, since its other two have
        // nothing to print.
        QCOMPARE(printer.jobs.size(), 2);
        const TicketJob& kitchen = printer.jobs.at(0);
        // From index 4 on, after the header: the name in two pieces, then the two blank lines that
        // close an item.
        QCOMPARE(kitchen.texts().mid(4), (QStringList{U(" 1 份 x宫保鸡丁宫"), U("保鸡丁宫保"), "", ""}));
        const TicketJob& unknown = printer.jobs.at(1);
        QCOMPARE(unknown.title, QStringLiteral("CP09;1"));
        QCOMPARE(unknown.printer, U("默认打印机"));
        QCOMPARE(unknown.texts().value(1), U("员工:孙售票  部门:未设出品部"));
        QCOMPARE(unknown.texts().mid(4), (QStringList{U("取消) 1 份 鱼香肉丝"), "", ""}));
        QCOMPARE(unknown.lines.value(4).color, QColor(Qt::red));
        QVERIFY(unknown.lines.value(4).strikeOut);
        QVERIFY(!unknown.lines.value(5).strikeOut || unknown.lines.value(5).text.isEmpty());
        // The soup cancelled unsent stays as it was; the others are sent.
        QCOMPARE(fx.rows(QStringLiteral("SELECT DishSN, isCpOutBill, isCpPrintEd FROM CY_BuyDish WHERE "
                                        "KTSN = :k ORDER BY ShowOrder"),
                         {{"k", bill->ktsn}}),
                 QStringLiteral("WM001/y/y|WM002/y/y|WM004/n/n|WM001/y/y"));
    }

    // The runner job: runner parts, their names and numbers, the runner's own columns.
    void runner()
    {
        fx.settings({"isDlPrintPrice=y"});
        fx.productionParts();
        billOf({"WM001"}, {"CP01"});
        const auto out = jobs().PrintRunnerTickets(printer);
        QCOMPARE(out.tickets.size(), 1);
        QCOMPARE(printer.jobs.first().printer, U("默认打印机")); // 传菜打印机 is not installed here
        // From index 1 on, without the card line. The item is followed by its price and then by
        // the same two blank lines as on a per-part kitchen ticket.
        QCOMPARE(printer.jobs.first().texts().mid(1),
                 (QStringList{U("员工:孙售票  部门:传菜部"), U("时间:03-10 12:00:00"), QString(31, u'-'),
                              U(" 1 份 宫保鸡丁"), U(" ￥:28 * 1 * 1 = 28"), "", ""}));
        QCOMPARE(fx.rows(QStringLiteral("SELECT ProducePartID, ProducePartName, PrintType, isPrintEd FROM "
                                        "CY_PrintLog")),
                 U("DL01/传菜部/DL/y"));
        // The runner job marks its own columns only. isCpOutBill stays "n", so the kitchen job can
        // still send the line.
        QCOMPARE(fx.rows(QStringLiteral("SELECT isDlOutBill, isDlPrintEd, DlPrintNumber, isCpOutBill FROM "
                                        "CY_BuyDish")),
                 QStringLiteral("y/y/1/n"));
    }

    // Every job runs under the bill's lock. Another station that took the bill (freed by
    // the abnormal unlock) refuses the job before anything is written or printed; a lock
    // the job found free is given back, this station's own is kept.
    void jobUnderTheBillsLock_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("lock");
        // Zero also means that a refusal is expected; the test takes its expected message from
        // this number.
        QTest::addColumn<int>("tickets");
        QTest::addColumn<QString>("holderAfter");
        QTest::newRow("per line, taken elsewhere") << "line" << "elsewhere" << 0 << "TICKET2";
        QTest::newRow("per part, taken elsewhere") << "part" << "elsewhere" << 0 << "TICKET2";
        QTest::newRow("runner, taken elsewhere") << "runner" << "elsewhere" << 0 << "TICKET2";
        QTest::newRow("per line, held here") << "line" << "here" << 2 << "TICKET1";
        // The job takes the free lock for its own run and gives it back, so nobody holds the bill
        // afterwards.
        QTest::newRow("per line, found free") << "line" << "free" << 2 << "";
    }
    void jobUnderTheBillsLock()
    {
        QFETCH(QString, job);
        QFETCH(QString, lock);
        QFETCH(int, tickets);
        fx.productionParts();
        billOf({"WM001", "WM002"}, {"CP01", "CP01"});
        // Only "here" keeps the station's lock on the new bill. In the other cases it is let go,
        // or TICKET2 could not take the bill below.
        bill->Hold(lock == u"here");
        const QString ktsn = bill->ktsn;
        test::StationContext other(*fx.app, QStringLiteral("TICKET2"));
        other.ctx().setModuleCode(QStringLiteral("JSF"));
        std::unique_ptr<TakeawayBillLogic> theirs;
        if (lock == u"elsewhere") {
            theirs = std::make_unique<TakeawayBillLogic>(other.ctx());
            // Has to succeed, otherwise the job would meet a free bill and the refusal would not
            // be tested.
            QCOMPARE(theirs->TakeBill(ktsn), TakeawayBillLogic::Take::Taken);
        }
        auto j = jobs();
        // Stays empty when the job runs through, which is what the rows with tickets expect.
        QString refusal;
        try {
            if (job == u"line")
                j.PrintKitchenTicketsPerLine(printer);
            else if (job == u"part")
                j.PrintKitchenTicketsPerPart(printer);
            else
                j.PrintRunnerTickets(printer);
        } catch (const TakeawayRefusal& e) {
            refusal = e.text();
        }
        QCOMPARE(refusal, tickets == 0 ? U("该单正在其它机器上使用,请稍候再调单!") : QString());
        // A per-part job would put both lines on one CP01 ticket, so its count is at most 1.
        QCOMPARE(int(printer.jobs.size()), job == u"part" ? std::min(tickets, 1) : tickets);
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_PrintLog")), int(printer.jobs.size()));
        if (tickets == 0) {
            // The refusal comes before a kitchen number is drawn, so a refused job leaves no gap
            // in the day's numbers.
            QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_PrintLsh")), 0);
            QCOMPARE(fx.rows(QStringLiteral("SELECT isCpOutBill, isCpPrintEd, isDlOutBill, isDlPrintEd FROM "
                                            "CY_BuyDish WHERE KTSN = :k ORDER BY ShowOrder"),
                             {{"k", ktsn}}),
                     QStringLiteral("n/n/n/n|n/n/n/n"));
        }
        // The holder is read from the database through a separate lock object, so it shows the
        // stored state and not what the bill object believes.
        QTEST(PartyLock(fx.db(), fx.app->clock, QStringLiteral("TICKET1")).holder(ktsn), "holderAfter");
    }

    // Two stations send one bill's tickets at the same moment: each line goes to the kitchen
    // once, whichever station sends it; the other is refused or finds nothing left to send.
    void twoStationsPrintOneBill()
    {
        kitchenPrinterOnBothStations();
        // Written before each round starts and only read by the two stations while it runs.
        QString ktsn;
        // Holds both stations until each has its job ready, so that the two print calls start
        // close together.
        test::Meeting bothReady(2);
        const QString held = U("该单正在其它机器上使用,请稍候再调单!");
        const auto results =
            test::Race(fx.app->databases().branch(), 2)
                .run(
                    8,
                    [&](Db&, int station, int) {
                        // Each station works with its own context, settings and printer; they
                        // share the database and the bill, which is where the lock has to work.
                        test::StationContext s(*fx.app, QStringLiteral("ST%1").arg(station));
                        KitchenTicketJobs j(s.ctx(), loadTicketSettings(s.ctx().branch(), QStringLiteral("JSF")));
                        j.ktsn = ktsn;
                        j.seat = QStringLiteral("A8");
                        j.businessDate = fx.day;
                        j.operatorName = U("孙售票");
                        RecordingTicketPrinter p;
                        p.printers = {U("厨房打印机")};
                        // If the other station does not turn up, this text is returned, and the
                        // check on the answers then fails with it.
                        if (!bothReady.arrive())
                            return QStringLiteral("the other station never came");
                        try {
                            j.PrintKitchenTicketsPerLine(p);
                        } catch (const TakeawayRefusal& e) {
                            return e.text();
                        }
                        return QStringLiteral("printed %1").arg(p.jobs.size());
                    },
                    [&](int) {
                        billOf({"WM001", "WM002"}, {"CP01", "CP01"});
                        // Gives up this station's lock on the new bill. If TICKET1 kept it, both
                        // racing stations would be refused and nothing would print.
                        bill->Hold();
                        ktsn = bill->ktsn;
                        // Made ready again for the next round's two arrivals.
                        bothReady.reset();
                    },
                    [&](int) {
                        eachLineSentOnce(ktsn);
                        // Whichever station won has given the lock back, so the bill is free after
                        // the round.
                        QCOMPARE(PartyLock(fx.db(), fx.app->clock, QStringLiteral("ST0")).holder(ktsn),
                                 QString());
                    });
        for (const QStringList& round : results) {
            int printed = 0;
            for (const QString& answer : round) {
                // The loser may be refused, or may come after the winner is done and print 0. Both
                // are fine; any other answer fails.
                QVERIFY2(answer.startsWith(QStringLiteral("printed ")) || answer == held, qPrintable(answer));
                if (answer.startsWith(QStringLiteral("printed ")))
                    printed += answer.section(u' ', 1).toInt();
            }
            // The two answers together account for both lines. A double send would make 4.
            QCOMPARE(printed, 2);
        }
    }

    // While one ticket-office station prints a bill's kitchen tickets under the bill's lock,
    // the cashier runs the abnormal unlock on what names the bill (its tag columns, its
    // number) and a second station sends the same bill's tickets. The unlock looks up
    // front-desk tags only and frees nothing here, so the second station is refused or
    // finds nothing left: every line goes to the kitchen once. In every other round the
    // first station's printing waits until the other two are done.
    void kitchenJobAgainstAbnormalUnlock()
    {
        kitchenPrinterOnBothStations();
        QString ktsn;
        // Opened by station 1 once it is done, and waited for by station 0 in the odd rounds.
        test::Gate othersDone;
        const QString held = U("该单正在其它机器上使用,请稍候再调单!");
        // A whole kitchen job as one station, reduced to a text: the refusal or the number of
        // tickets. A refusal is returned and not thrown on, so the caller goes on to open the gate
        // either way.
        auto send = [&](const QString& machine, test::Gate* gate) {
            test::StationContext s(*fx.app, machine);
            s.ctx().setModuleCode(QStringLiteral("JSF"));
            KitchenTicketJobs j(s.ctx(), loadTicketSettings(s.ctx().branch(), QStringLiteral("JSF")));
            j.ktsn = ktsn;
            j.seat = QStringLiteral("A8");
            j.businessDate = fx.day;
            j.operatorName = U("孙售票");
            WaitingPrinter p;
            p.printers = {U("厨房打印机")};
            p.gate = gate;
            try {
                j.PrintKitchenTicketsPerLine(p);
            } catch (const TakeawayRefusal& e) {
                return e.text();
            }
            return QStringLiteral("printed %1").arg(p.jobs.size());
        };
        const auto results =
            test::Race(fx.app->databases().branch(), 2)
                .run(
                    12,
                    [&](Db& db, int station, int round) {
                        // In odd rounds station 0 stops at its first ticket while holding the
                        // bill's lock, so the unlock and the second job meet a held bill. If ST1
                        // has sent everything first, nothing is left to print and the gate is not
                        // waited for.
                        if (station == 0)
                            return send(QStringLiteral("ST0"), round % 2 ? &othersDone : nullptr);
                        test::StationContext cashier(*fx.app, QStringLiteral("DESK1"));
                        Dataset list;
                        HandLockLogic unlock(cashier.ctx(), list);
                        int freed = 0;
                        // Both ways to name the bill are tried, its tag and its number. A text
                        // that finds no target adds nothing to freed.
                        for (const QString& text :
                             {db.scalar(QStringLiteral("SELECT RoomDetailSN FROM CY_OpenDisk WHERE KTSN = :k"),
                                        {{"k", ktsn}})
                                  .toString(),
                              ktsn})
                            if (const auto target = unlock.findForUnlock(text))
                                freed += unlock.unlock(*target);
                        const QString sent = send(QStringLiteral("ST1"), nullptr);
                        // Opened only after ST1's job has ended; earlier, station 0 could finish
                        // before the second job had met its lock.
                        othersDone.open();
                        return QStringLiteral("freed %1, %2").arg(freed).arg(sent);
                    },
                    [&](int) {
                        billOf({"WM001", "WM002"}, {"CP01", "CP01"});
                        bill->Hold();
                        ktsn = bill->ktsn;
                        // Closed again, or the odd rounds after the first would not wait at all.
                        othersDone.reset();
                    },
                    [&](int) { eachLineSentOnce(ktsn); });
        for (const QStringList& round : results) {
            // Answers are in station order, so index 1 is the cashier's side. "freed 0" shows that
            // the unlock left the ticket office's lock alone.
            QVERIFY2(round.at(1).startsWith(QStringLiteral("freed 0, ")), qPrintable(round.at(1)));
            int printed = 0;
            for (QString answer : round) {
                // Keeps what follows the last ", ": "freed 0, printed 2" becomes "printed 2".
                // Station 0's answer has no such separator and stays whole, and so does the
                // refusal, whose comma has no blank after it.
                answer = answer.section(QStringLiteral(", "), -1);
                QVERIFY2(answer.startsWith(QStringLiteral("printed ")) || answer == held, qPrintable(answer));
                if (answer.startsWith(QStringLiteral("printed ")))
                    printed += answer.section(u' ', 1).toInt();
            }
            // Both lines went out once, however the two jobs and the unlock fell together.
            QCOMPARE(printed, 2);
        }
    }

    // For people: a kitchen ticket in each layout, as the printer draws it.
    void screenshot()
    {
        fx.settings({"isCpPrintPrice=y"});
        part("CP01", "热菜厨房", "厨房打印机");
        for (const char* format : {"0", "1", "2", "3"}) {
            // Set before jobs() is called below, which is where the layout is read.
            fx.settings({QStringLiteral("isBillFormat=") + QString::fromLatin1(format)});
            // Each layout needs a new bill, since the previous one's line is already marked as
            // sent.
            billOf({"WM001"}, {"CP01"});
            // Limited to this bill because those of the earlier layouts are still in the table.
            fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET Number = 2, DishMemo = :m WHERE KTSN = :k"),
                         {{"m", U("少辣;免葱")}, {"k", bill->ktsn}});
            // first() below has to be this layout's ticket, so the earlier ones are dropped.
            printer.jobs.clear();
            jobs().PrintKitchenTicketsPerLine(printer);
            QCOMPARE(printer.jobs.size(), 1);
            const QImage image = TicketImage(printer.jobs.first());
            QVERIFY(!image.isNull());
            // The layout is part of the file name, so the four pictures do not overwrite one
            // another.
            QVERIFY(image.save(QDir(test::screenshotDir())
                                   .filePath(QStringLiteral("kitchen-ticket-layout-%1.png").arg(QString::fromLatin1(format)))));
        }
    }
};

KORVANE_TEST_CLASS(TstKitchenTickets)
#include "tst_kitchentickets.moc"
