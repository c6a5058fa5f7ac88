/*
 * These tests run TnXiaoDanLogic and the functions around it against a test database and judge
 * them by the stored lines, the bill's lock flags and the recorded tickets. Most begin with
 * LoadHandTag, which takes the party's bill and gives the call-up its stamp; lines stored with
 * that stamp as YKSN are the ones the call-up works on. Finish, another call-up or the destructor
 * then frees the bill. The later tests set a second station against the floor, either step by step
 * or in threads through test::Race, and check that what the floor was told agrees with what is on
 * the bill.
 */
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "app/Clock.h"
#include "floordesk/floor/ChoiceClientPlaceLogic.h"
#include "floordesk/floor/TnXiaoDanLogic.h"
#include "frontdesk/checkout/tests/DeskTakeover.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "frontdesk/ordering/ProduceTicketLogic.h"
#include "frontdesk/ordering/tests/OrderingFixture.h"
#include "frontdesk/shell/RoomChoiceLogic.h"

#include <chrono>
#include <thread>

#include <QSqlQuery>

using namespace korvane;
using test::U;

// The in-room order's work without its window: calling a tag up under the bill lock, the
// finish and its tickets, the totals, the printer choice and the delivery place.
class TstTnXiaoDan : public QObject {
    Q_OBJECT
    test::OrderingFixture f;
    // Built in init() after the fixture is up and dropped in cleanup() before it goes down, since
    // the logic works on the fixture's context for its whole life.
    std::unique_ptr<TnXiaoDanLogic> logic;
    // Takes the tickets as jobs in a list instead of printing them, and also says which printers
    // count as installed.
    RecordingTicketPrinter printer;

    Db& db() { return f.db(); }
    // Counts locked tags and not bills: the party KP1 has two tags, so a bill that is wholly held
    // gives 2 and a freed one gives 0.
    int locked(const QString& ktsn)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND "
                                          "isLock = 'y'"),
                           {{QStringLiteral("k"), ktsn}})
            .toInt();
    }
    // Table and column names cannot be bound as SQL parameters, so they are put into the text and
    // must be literals of the caller; the values are bound.
    void printerRow(const char* table, const char* partColumn, const QString& part,
                    const QString& prn, const QString& bk, const QString& paper,
                    const QString& machine = QStringLiteral("DESK1"))
    {
        db().exec(QStringLiteral("INSERT INTO %1 (CurMachine, %2, PrnName, BkPrnName, PaperSize) "
                                 "VALUES (:m, :p, :n, :b, :s)")
                      .arg(QString::fromLatin1(table), QString::fromLatin1(partColumn)),
                  {{QStringLiteral("m"), machine}, {QStringLiteral("p"), part},
                   {QStringLiteral("n"), prn}, {QStringLiteral("b"), bk},
                   {QStringLiteral("s"), paper}});
    }
    // A kitchen dish of the floor, printed in department CF1.
    void kitchenDish(const QString& code)
    {
        f.dish(code, U("炒饭"), QStringLiteral("20"),
               QStringLiteral("isCpPrint=y ProducePartID=CF1 DlProducePartID=DL1"));
    }

    // The floor's room choice of a round and the desk's settlement of the same bill: met
    // at once, once the desk has taken the bill over, or once it has settled it. The floor
    // station has called the tag up before the desk starts.
    struct RoomRace {
        TstTnXiaoDan& t;
        // Twelve rounds share three meeting points by round % 3, so each of them is met four
        // times.
        const int rounds = 12;
        // One slot for each round, sized before the threads start, so that a station fills in its
        // own answer by index and nothing is appended while both run.
        QStringList floorSaid, deskSaid, settledRoom;
        // Closed by before() at the start of a round and opened by the floor station once its
        // call-up has been answered, even if that answer is a refusal; otherwise desk() would wait
        // on.
        test::Gate calledUp;
        explicit RoomRace(TstTnXiaoDan& owner) : t(owner)
        {
            floorSaid = deskSaid = settledRoom = QStringList(rounds);
            t.f.dish(QStringLiteral("RM1"), U("包房"), QStringLiteral("50"),
                     QStringLiteral("isNeedRoom=y"));
            // R01 starts with no bed in use, so UseBedNumber tells directly how many lines have
            // taken the room.
            t.db().exec(QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName,"
                                       " MokuanID, BedNumber, UseBedNumber, Status, isStop)"
                                       " VALUES ('R01', 'R01', 'SN', 2, 0, '0', 'n')"));
        }
        // Each round has its own tag and bill, for example F4 on KF4, so a settled bill of one
        // round cannot disturb the next.
        static QString tag(int round) { return QStringLiteral("F%1").arg(round); }
        static QString bill(int round) { return QStringLiteral("KF%1").arg(round); }
        // Where the floor waits, by round, before it takes the room.
        void meetTheDesk(Db& db, int round)
        {
            // Round 0 does not wait, round 1 waits until DESK2 holds the lock and round 2 until
            // the bill is settled; round 3 begins again with no wait.
            static const char* const states[] = {nullptr, "isLock = 'y' AND LockPosName = 'DESK2'",
                                                 "isCheckout = 'y'"};
            const char* state = states[round % 3];
            // The poll gives up after 30 seconds and lets the floor go on, so a state that is
            // never seen does not hang the round.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (state &&
                   db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k"
                                            " AND %1")
                                 .arg(QLatin1String(state)),
                             {{QStringLiteral("k"), bill(round)}})
                           .toInt() == 0 &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QString desk(int round, const QString& line = {})
        {
            // Without this wait the desk could take the bill before the floor has called it up,
            // and the floor would be refused at the door instead of in the middle of its work.
            calledUp.wait();
            test::StationContext desk(*t.f.app, QStringLiteral("DESK2"));
            desk.loginAs(t.f.app->ctx().operatorKey());
            deskSaid[round] = test::deskTakesOver(desk.ctx(), tag(round), true);
            // The room is read straight after the desk's settlement, so that a later comparison
            // can tell whether the floor still changed the line afterwards.
            if (!line.isEmpty())
                settledRoom[round] =
                    desk.ctx()
                        .branch()
                        .scalar(QStringLiteral("SELECT COALESCE(RoomID, '') FROM CY_BuyDish"
                                               " WHERE BuyItemLsh = :k"),
                                {{QStringLiteral("k"), line}})
                        .toString();
            return deskSaid[round];
        }
        // The room is shared by the rounds, so its bed count goes back to 0 before the new bill is
        // opened; what beds() gives later belongs to this round alone.
        void before(int round)
        {
            calledUp.reset();
            t.db().exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = 0"));
            t.f.openTags(bill(round), {tag(round)});
        }
        int beds() { return t.f.field(QStringLiteral("SELECT UseBedNumber FROM SN_RoomDetail"
                                                     " WHERE RoomDetailSN = 'R01'")).toInt(); }
    };

private Q_SLOTS:
    void init()
    {
        f.setUp(false);
        logic = std::make_unique<TnXiaoDanLogic>(f.app->ctx());
        // The builder is given its business day and shift from outside. The races that add lines
        // set the same two on the logic they build for themselves.
        logic->order.builder.businessDate = QStringLiteral("2024-03-10");
        logic->order.builder.shiftName = U("早班");
        printer = RecordingTicketPrinter();
        // Only these two names count as installed; a department set to any other name has to fall
        // through to its stand-by or to the default.
        printer.printers = {QStringLiteral("厨房"), QStringLiteral("备用")};
        printer.defaultName = QStringLiteral("默认");
        f.config(QStringLiteral("isPrintToCF"), QStringLiteral("y"));
        f.config(QStringLiteral("isPrintToDL"), QStringLiteral("y"));
    }
    void cleanup()
    {
        // The destructor may still have a bill to free, which it does in the database, so it has
        // to run before tearDown().
        logic.reset();
        f.tearDown();
    }

    void callUp_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("by number") << "001" << "" << "";
        QTest::newRow("by hand card") << "C002" << "" << "";
        QTest::newRow("not open") << "009" << "" << U("锁牌没开牌,请重输!");
        // A settled bill gets the same answer as a tag that is not open, while the two kinds of
        // lock below are told apart.
        QTest::newRow("settled") << "001" << "isCheckout = 'y'" << U("锁牌没开牌,请重输!");
        // isToGo is a flag of its own: this row is refused although isLock is not set, and the
        // message sends the guest to the desk instead of asking to wait.
        QTest::newRow("desk lock") << "001" << "isToGo = 'y'" << U("锁牌被加锁,请到总台解锁!");
        QTest::newRow("other station")
            << "001" << "isLock = 'y', LockPosName = 'FLOOR9'" << U("锁牌正在下单或结帐,请稍侯!");
    }
    // A refused call-up loads nothing and leaves the bill's lock as it was; a call-up
    // locks every tag of the party.
    void callUp()
    {
        QFETCH(QString, typed);
        QFETCH(QString, setup);
        QFETCH(QString, refusal);
        // The setup text is a ready SET list and touches tag 001 alone, while the checks count the
        // tags of the whole party.
        if (!setup.isEmpty())
            db().exec(QStringLiteral("UPDATE CY_OpenDisk SET %1 WHERE RoomDetailSN = '001'").arg(setup));
        // In the "other station" row one tag is locked before the call-up. It has to be 1 again
        // afterwards: 2 would mean that the refused call-up took the party, and 0 that it freed
        // another station's lock.
        const int before = locked(QStringLiteral("KP1"));
        QCOMPARE(logic->LoadHandTag(typed, printer), refusal);
        QCOMPARE(logic->loaded(), refusal.isEmpty());
        QCOMPARE(locked(QStringLiteral("KP1")), refusal.isEmpty() ? 2 : before);
        if (refusal.isEmpty()) {
            // The stamp marks the lines of this call-up. It is new, so no stored line can carry it
            // yet and the list has to be empty.
            QCOMPARE(logic->stamp.size(), 17);
            QVERIFY(logic->lines.isEmpty());
            // There is nothing to print, yet the finish still has to free both tags.
            logic->Finish(printer);
            QCOMPARE(locked(QStringLiteral("KP1")), 0);
        }
    }

    // The destructor is the window's last word: a bill it still holds goes free.
    void releasedWhenTheWindowGoes()
    {
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), printer), QString());
        // Finish is left out on purpose, so the freeing is the destructor's own work. The reset()
        // in cleanup() then finds an empty pointer and does nothing.
        logic.reset();
        QCOMPARE(locked(QStringLiteral("KP1")), 0);
    }

    // A call-up whose read of the bill's lines fails after the bill was taken (a connection
    // ended under it) gives the bill back and loads nothing: no lock is left behind that
    // only the desk's abnormal unlock could free.
    void failedCallUpGivesTheBillBack()
    {
        // With the table gone under its old name, the read of the lines throws, while the lock on
        // CY_OpenDisk has already been taken.
        db().exec(QStringLiteral("ALTER TABLE CY_BuyDish RENAME TO CY_BuyDish_away"));
        QVERIFY_THROWS_EXCEPTION(DbError, logic->LoadHandTag(QStringLiteral("001"), printer));
        db().exec(QStringLiteral("ALTER TABLE CY_BuyDish_away RENAME TO CY_BuyDish"));
        QVERIFY(!logic->loaded());
        QCOMPARE(locked(QStringLiteral("KP1")), 0);
        // A new call-up on the same logic shows that the failure left it usable.
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), printer), QString());
    }

    // Calling up another tag finishes the first: its bill is freed and its tickets print,
    // also when the second tag is then refused.
    void secondTagFinishesTheFirst_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("loads");
        QTest::newRow("other party") << "101" << true;
        QTest::newRow("refused") << "999" << false;
    }
    void secondTagFinishesTheFirst()
    {
        QFETCH(QString, second);
        QFETCH(bool, loads);
        // KP2 has a single tag, so holding it gives a count of 1 where KP1 would give 2.
        f.openTags(QStringLiteral("KP2"), {QStringLiteral("101")});
        kitchenDish(QStringLiteral("F01"));
        printerRow("CY_ProducePartPrn", "ProducePartID", QStringLiteral("CF1"), QStringLiteral("厨房"), {}, QStringLiteral("0"));
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), printer), QString());
        // A button without an item adds nothing and says so; the list has exactly one line after
        // the next call because of it.
        QVERIFY(logic->AddItemFromButton(QString()) == false);
        QVERIFY(logic->addFound({QStringLiteral("F01"), {}, {}, QStringLiteral("NOR"), QStringLiteral("XM")}));
        QCOMPARE(logic->lines.size(), 1);
        // The answer is not looked at here, since loaded() and the locks below tell the outcome.
        // No Finish is called either: the ticket of the first tag has to come out of this call-up.
        logic->LoadHandTag(second, printer);
        QCOMPARE(printer.jobs.size(), 1);
        QCOMPARE(printer.jobs.first().printer, QStringLiteral("厨房"));
        QCOMPARE(locked(QStringLiteral("KP1")), 0);
        QCOMPARE(locked(QStringLiteral("KP2")), loads ? 1 : 0);
        // After a refused second tag the window holds no tag at all; it does not fall back to the
        // first one, whose bill is already free.
        QCOMPARE(logic->loaded(), loads);
    }

    // A finish prints what a line owes and marks it; a marked line prints again only
    // after a change cleared its out-bill flag.
    void ticketsOncePerLine_data()
    {
        QTest::addColumn<QString>("flags"); // isCpPrintEd, isCpOutBill
        QTest::addColumn<int>("jobs");
        QTest::newRow("new line") << "n n" << 1;
        QTest::newRow("printed") << "y y" << 0;
        QTest::newRow("changed after printing") << "y n" << 1;
    }
    void ticketsOncePerLine()
    {
        // The first flag says that the line has been printed, the second that its present state is
        // on a ticket. "y n" is therefore a line that was printed and changed since.
        QFETCH(QString, flags);
        QFETCH(int, jobs);
        printerRow("CY_ProducePartPrn", "ProducePartID", QStringLiteral("CF1"), QStringLiteral("厨房"), {}, QStringLiteral("0"));
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), printer), QString());
        // The line goes straight into the table without a reload of logic->lines, so Finish has to
        // find it there by the stamp in YKSN.
        const QString key = f.orderLine(
            QStringLiteral("YKSN=%1 isCpPrint=y ProducePartID=CF1 isCpPrintEd=%2 isCpOutBill=%3 "
                           "DishName=炒饭 UnitID=份 Number=2")
                .arg(logic->stamp, flags.section(u' ', 0, 0), flags.section(u' ', 1)));
        logic->Finish(printer);
        QCOMPARE(printer.jobs.size(), jobs);
        // The flags end as y/y in each of the three cases, whether a ticket was printed now or was
        // not needed.
        QCOMPARE(f.lineField(key, QStringLiteral("isCpPrintEd, isCpOutBill")), QStringLiteral("y/y"));
        // Row 4 of the ticket is the item itself: the tag, the place and operator, the time and
        // the dashes come before it.
        if (jobs)
            QCOMPARE(printer.jobs.first().texts().value(4), U("2/份 炒饭"));
    }

    // A printer that fails leaves the line owing its ticket, and the finish goes on and
    // says why.
    void failedTicketStaysDue()
    {
        // Stands for a printer that breaks down at the job itself, after the printer for the
        // department has been chosen.
        struct Failing : RecordingTicketPrinter {
            void print(const TicketJob&) override { throw std::runtime_error("paper out"); }
        } failing;
        failing.defaultName = QStringLiteral("默认");
        printerRow("CY_ProducePartPrn", "ProducePartID", QStringLiteral("CF1"), QStringLiteral("厨房"), {}, QStringLiteral("0"));
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), failing), QString());
        const QString key = f.orderLine(
            QStringLiteral("YKSN=%1 isCpPrint=y ProducePartID=CF1 isCpPrintEd=n isCpOutBill=n").arg(logic->stamp));
        // Finish turns the exception into a message in its returned list instead of letting it
        // out. The lock count below shows that the bill is freed in spite of it.
        QCOMPARE(logic->Finish(failing), QStringList{U("出品单打印失败:paper out")});
        QCOMPARE(f.lineField(key, QStringLiteral("isCpPrintEd")), QStringLiteral("n"));
        QCOMPARE(locked(QStringLiteral("KP1")), 0);
    }

    void printerChoice_data()
    {
        QTest::addColumn<int>("kind"); // 0 kitchen, 1 bar
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<int>("points");
        QTest::newRow("installed") << 0 << "CF1" << true << U("厨房") << 14;
        // CF2 names a printer that is not installed, so its BkPrnName is taken; CF3 has neither of
        // its two names installed and ends at the default.
        QTest::newRow("stand-by") << 0 << "CF2" << true << U("备用") << 14;
        QTest::newRow("neither installed") << 0 << "CF3" << true << U("默认") << 14;
        QTest::newRow("no row for the part") << 0 << "CF9" << true << U("默认") << 14;
        // A bar ticket looks its department up in the bar table only. DL1 is found there, while
        // CF1, which exists for the kitchen, is unknown to it and goes to the default printer.
        QTest::newRow("bar by its own part") << 1 << "DL1" << true << U("厨房") << 12;
        QTest::newRow("bar, kitchen part") << 1 << "CF1" << true << U("默认") << 12;
        QTest::newRow("other machine's rows only") << 1 << "DL7" << false << "" << 12;
    }
    // The department's printer, its stand-by, else the default; the body size follows the
    // first row of the machine's kind alone.
    void printerChoice()
    {
        QFETCH(int, kind);
        QFETCH(QString, part);
        // The first kitchen row of DESK1 has paper size 0 and gives 14 points, also for CF2 and
        // CF3, whose own rows say 1. The first bar row has 1 and gives 12, also for a part without
        // a row.
        printerRow("CY_ProducePartPrn", "ProducePartID", QStringLiteral("CF1"), QStringLiteral("厨房"), {}, QStringLiteral("0"));
        printerRow("CY_ProducePartPrn", "ProducePartID", QStringLiteral("CF2"), QStringLiteral("坏的"), QStringLiteral("备用"), QStringLiteral("1"));
        printerRow("CY_ProducePartPrn", "ProducePartID", QStringLiteral("CF3"), QStringLiteral("坏的"), QStringLiteral("也坏"), QStringLiteral("1"));
        // The name is stored with blanks around it and still has to match the installed printer.
        printerRow("CY_DlProducePartPrn", "DlProducePartID", QStringLiteral("DL1"), QStringLiteral(" 厨房 "), {}, QStringLiteral("1"));
        printerRow("CY_DlProducePartPrn", "DlProducePartID", QStringLiteral("DL7"), QStringLiteral("厨房"), {}, QStringLiteral("0"), QStringLiteral("DESK9"));
        // With the rows of DESK1 removed, only DL7 of DESK9 is left in the bar table; another
        // machine's row must not make this one count as configured.
        if (QString::fromLatin1(QTest::currentDataTag()).startsWith(u"other"))
            db().exec(QStringLiteral("DELETE FROM CY_DlProducePartPrn WHERE CurMachine = 'DESK1'"));
        const ProducePrinterChoice c = chooseProducePrinter(
            db(), QStringLiteral("DESK1"), kind ? TicketKind::Bar : TicketKind::Kitchen, part, printer);
        QTEST(c.configured, "configured");
        // Without a configuration the printer and the size mean nothing, so the values in that
        // data row are only fillers and are not compared.
        if (c.configured) {
            QTEST(c.printer, "printer");
            QTEST(c.bodyPointSize, "points");
        }
    }

    // The ticket rows; a place of blanks counts as none.
    void ticketText_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("third");
        QTest::newRow("place") << "A3" << U("位置:A3  操作:小李");
        // A blank place drops its label too, but the operator stays in the same row, so the rows
        // below keep their positions.
        QTest::newRow("blank place") << "   " << U("操作:小李");
    }
    void ticketText()
    {
        QFETCH(QString, room);
        // The keys are the column names in lower case, which is how produceTicket() looks them up.
        const QVariantMap line{{QStringLiteral("roomdetailsn"), QStringLiteral("001")},
                               {QStringLiteral("roomdetailname"), U("001房")},
                               {QStringLiteral("dishname"), U("炒饭")},
                               {QStringLiteral("roomid"), room},
                               {QStringLiteral("operator"), U("小李")},
                               {QStringLiteral("number"), QStringLiteral("1.5")},
                               {QStringLiteral("unitid"), U("份")},
                               {QStringLiteral("dishmemo"), U("少辣")}};
        const TicketJob job = produceTicket(line, {true, QStringLiteral("厨房"), 14},
                                            QDateTime(QDate(2024, 3, 10), QTime(23, 5, 9)));
        QFETCH(QString, third);
        // The title uses the tag's number, 001, while the first row of the ticket shows its name,
        // 001房.
        QCOMPARE(job.title, U("001:炒饭"));
        QCOMPARE(job.texts(), (QStringList{U("锁牌:001房"), third, U("时间:03-10 23:05:09"),
                                           QString(31, u'-'), U("1.5/份 炒饭"), U("少辣")}));
        // The first row stands out at 20 points; the second takes the 14 handed over in the
        // printer choice.
        QCOMPARE(job.lines.value(0).pointSize, 20);
        QCOMPARE(job.lines.value(1).pointSize, 14);
    }

    void totals_data()
    {
        QTest::addColumn<QString>("reserve");
        QTest::addColumn<QString>("inphase");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("warning");
        // Lines: 30 × (2 − 1 given) × 0.8 + 5 tip = 29; deposit 20.
        QTest::newRow("short, SK")
            << "10" << "SK" << U("☆ 已收:20.00 - 消费:29.00 - 保底:10 = 余额:-19.00")
            << U("锁牌余额:-19.00不够消费,请先充值!");
        QTest::newRow("short, TS") << "10" << "TS" << U("☆ 已收:20.00 - 消费:29.00 - 保底:10 = 余额:-19.00")
                                   << U("锁牌余额:-19.00不够消费,请先充值!");
        // The balance is the same −19 as above, but the warning is given for SK and TS only, so a
        // tag of another kind just shows the sum.
        QTest::newRow("short, other kind") << "10" << "n" << U("☆ 已收:20.00 - 消费:29.00 - 保底:10 = 余额:-19.00") << "";
        // 20 − 29 = −9 is short as well, yet without a reserve no warning is given, even for SK.
        QTest::newRow("no reserve") << "0" << "SK" << U("☆ 已收:20.00 - 消费:29.00 - 保底:0 = 余额:-9.00") << "";
        // The text shows the setting as it stands, −1, while the sum treats it as 0: 20 − 29 is −9
        // and not −8.
        QTest::newRow("reserve -1 is none") << "-1" << "SK" << U("☆ 已收:20.00 - 消费:29.00 - 保底:-1 = 余额:-9.00") << "";
    }
    // Everything the tag consumed counts, earlier call-ups and cancelled lines aside.
    void totals()
    {
        QFETCH(QString, reserve);
        QFETCH(QString, inphase);
        f.config(QStringLiteral("OverXiaoFeiMoneyXz"), reserve);
        db().exec(QStringLiteral("UPDATE CY_OpenDisk SET isInphase = :i WHERE RoomDetailSN = '001'"),
                  {{QStringLiteral("i"), inphase}});
        // Of the three lines only this one may count: the second is cancelled and the third
        // belongs to tag 002 of the same party. Adding either would move the 29 by 99 or 50.
        f.orderLine(QStringLiteral("Price=30 Number=2 GiveNumber=1 AgioRate=0.8 FeeMoney=5 isCancel=n isItemOfSet=n"));
        f.orderLine(QStringLiteral("Price=99 Number=1 GiveNumber=0 AgioRate=1 FeeMoney=0 isCancel=y isItemOfSet=n"));
        f.orderLine(QStringLiteral("Price=50 Number=1 GiveNumber=0 AgioRate=1 FeeMoney=0 isCancel=n isItemOfSet=n RoomDetailSN=002"));
        db().exec(QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, RoomDetailSN, "
                                 "MokuanID, RealMoney) VALUES ('P1', 'KP1', '001', 'SN', 20)"));
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), printer), QString());
        const HandTotals t = logic->RefreshHandTotals();
        QTEST(t.text, "text");
        QTEST(t.warning, "warning");
        // The lines were stored without this call-up's stamp, so they are in the totals but not in
        // the window's list.
        QVERIFY(logic->lines.isEmpty());
    }

    // A line added and the totals after it: the item read, the bill's hold and the insert in
    // one transaction, the round's lines, then the sums with the tag's deposits in one
    // statement, each deposit at its rate and another tag's left out.
    void lineWithTotalsInItsRoundTrips()
    {
        f.dish(QStringLiteral("F01"), U("炒饭"), QStringLiteral("20"));
        // The rate is a QVariant so that a deposit can be stored with NULL, which has to count as
        // a rate of 1.
        const auto deposit = [this](const char* id, const char* tag, const char* money,
                                    const QVariant& rate) {
            db().exec(QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, KTSN, "
                                     "RoomDetailSN, MokuanID, RealMoney, ToRmbRate) VALUES (:i, "
                                     "'KP1', :t, 'SN', :m, :r)"),
                      {{QStringLiteral("i"), QString::fromLatin1(id)},
                       {QStringLiteral("t"), QString::fromLatin1(tag)},
                       {QStringLiteral("m"), QString::fromLatin1(money)},
                       {QStringLiteral("r"), rate}});
        };
        deposit("P1", "001", "20", QVariant());
        deposit("P2", "001", "10", QStringLiteral("6.5"));
        deposit("P3", "002", "99", QVariant());
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), printer), QString());
        // Taken after the call-up, so that its own statements stay out of the count.
        const quint64 before = db().statementsSent();
        QVERIFY(logic->addFound({QStringLiteral("F01"), {}, {}, QStringLiteral("NOR"),
                                 QStringLiteral("XM")}));
        // 1 for the item, 4 for the transaction, 1 for the lines and 1 for the totals make 7. A
        // further query in this path, even a harmless read, fails the check below.
        const HandTotals t = logic->RefreshHandTotals();
        // Item; BEGIN, hold, insert, COMMIT; the round's lines; the totals.
        QCOMPARE(int(db().statementsSent() - before), 7);
        QCOMPARE(logic->lines.size(), 1);
        // 20 × 1 + 10 × 6.5 = 85. The 99 on tag 002 is left out although it is on the same bill
        // KP1.
        QCOMPARE(t.received, Money::fromString("85"));
        QCOMPARE(t.consumed, Money::fromString("20"));
    }

    // Timed items are priced by the floor's own module row only.
    void timedItemsTakeTheFloorRow()
    {
        f.dish(QStringLiteral("TM1"), U("包间计时"), QStringLiteral("60"), {}, QStringLiteral("TIM"));
        // The item now has a row for another module only, so it must not be sold here; the second
        // UPDATE gives the floor its row back and the same call succeeds.
        db().exec(QStringLiteral("UPDATE CY_DishDetailOfMokuanID SET MokuanID = 'CY' WHERE DishSN = 'TM1'"));
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), printer), QString());
        QVERIFY(!logic->addFound({QStringLiteral("TM1"), {}, {}, QStringLiteral("NOR"), QStringLiteral("TIM")}));
        db().exec(QStringLiteral("UPDATE CY_DishDetailOfMokuanID SET MokuanID = 'SN' WHERE DishSN = 'TM1'"));
        QVERIFY(logic->addFound({QStringLiteral("TM1"), {}, {}, QStringLiteral("NOR"), QStringLiteral("TIM")}));
        // Exactly one line in the result also shows that the refused attempt stored nothing. The
        // line needs a room although the dish was set up without that flag.
        QCOMPARE(f.lines(QStringLiteral("DishTypeFlag, Status, SvrStartTime, isNeedRoom, YKSN")),
                 QStringLiteral("TIM/1/00:00/y/") + logic->stamp);
    }

    // A "Cancel" rule of 3 against two lines of 2 gives the first whole and splits the
    // second into one given unit and a new paid line of one; the window then stands on the
    // last line the rule touched, so a quantity typed next lands there.
    void boundCancelSplits()
    {
        f.dish(QStringLiteral("XM01"), U("足浴"), QStringLiteral("80"));
        f.dish(QStringLiteral("TC01"), U("套餐"), QStringLiteral("300"), QStringLiteral("isBindItem=y"));
        // BindNumber is the number of units to give when TC01 is ordered, counted over the lines
        // of XM01 and not for each line.
        db().exec(QStringLiteral("INSERT INTO CY_ItemBindDetail (BindLsh, ItemCode, ItemTypeFlag, "
                                 "BindItemID, BindItemTypeFlag, BindNumber, BindOpFlag, MokuanID) "
                                 "VALUES ('B1', 'TC01', 'NOR', 'XM01', 'NOR', 3, 'Cancel', 'SN')"));
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), printer), QString());
        QVERIFY(logic->AddNorItem(QStringLiteral("XM01"), Money::fromInt(2), QStringLiteral("n")));
        QVERIFY(logic->AddNorItem(QStringLiteral("XM01"), Money::fromInt(2), QStringLiteral("n")));
        QVERIFY(logic->addFound({QStringLiteral("TC01"), {}, {}, QStringLiteral("NOR"), QStringLiteral("XM")}));
        // The first line uses up 2 of the 3 units. The 1 left turns the second line into 1 given,
        // and its other unit becomes a new paid line, stored after the set meal. The 4 units
        // ordered are still there: 2 + 1 given and 1 paid.
        QCOMPARE(f.lines(QStringLiteral("DishSN, Number, GiveNumber, isGive, Memo")),
                 U("XM01/2/2/y/绑送 XM01/1/1/y/绑送 TC01/1/0/n/ XM01/1/0/n/"));
        // The code and the quantity are joined, so "XM011" is XM01 with 1; the set meal would read
        // "TC011".
        QCOMPARE(lineText(*logic->currentLine(), "DishSN") + lineMoney(*logic->currentLine(), "Number").toString(0),
                 QStringLiteral("XM011"));
    }

    void notesRefused_data()
    {
        QTest::addColumn<QString>("flags"); // isNeedWaiter isNeedRoom isAddMemo DishTypeFlag
        QTest::addColumn<QString>("refusal");
        QTest::newRow("plain dish") << "n n n NOR" << "";
        QTest::newRow("technician") << "y n n NOR" << U("所选项目需要技师或房间,不能选做法!");
        QTest::newRow("room") << "n y n NOR" << U("所选项目需要技师或房间,不能选做法!");
        QTest::newRow("note charge") << "n n y NOR" << U("所选项目是做法加收,不能选做法!");
        QTest::newRow("set meal") << "n n n SET" << U("所选项目是套菜,请点击[修改套菜]加做法!");
    }
    void notesRefused()
    {
        QFETCH(QString, flags);
        // This list hides the fixture f inside the method, which needs no database: notesRefusal()
        // decides from the map alone.
        const QStringList f = flags.split(u' ');
        const QVariantMap line{{QStringLiteral("isneedwaiter"), f[0]},
                               {QStringLiteral("isneedroom"), f[1]},
                               {QStringLiteral("isaddmemo"), f[2]},
                               {QStringLiteral("dishtypeflag"), f[3]}};
        QTEST(notesRefusal(line), "refusal");
    }

    void changeNumber_data()
    {
        QTest::addColumn<QString>("line");     // columns of the line
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("after");    // Number/GiveNumber/Status/isCpOutBill/SvrEndTime
        const QString printed = QStringLiteral("isCpPrintEd=y isCpOutBill=y Status=0 Number=2");
        // On a printed line the new Status tells the direction of the change: 8 for more, 9 for
        // less and 2 for none left. isCpOutBill goes to n each time, which makes the next finish
        // print the line again.
        QTest::newRow("raised after printing") << printed << "3" << "" << "3/0/8/n/00:00";
        QTest::newRow("lowered after printing") << printed << "1" << "" << "1/0/9/n/00:00";
        QTest::newRow("to 0 after printing") << printed << "0" << "" << "0/0/2/n/00:00";
        // The kitchen has not seen this line yet, so there is no change to announce and Status
        // stays 0.
        QTest::newRow("not printed") << "isCpPrintEd=n isCpOutBill=n Status=0 Number=2" << "3" << "" << "3/0/0/n/00:00";
        // Typing the quantity the line already has must not clear isCpOutBill, or the finish would
        // print the ticket a second time.
        QTest::newRow("same quantity") << printed << "2" << "" << "2/0/0/y/00:00";
        QTest::newRow("negative") << printed << "-1" << U("数量不能小于0!") << "2/0/0/y/00:00";
        // On a given line the given quantity moves with the quantity, so 3 of 3 stay free instead
        // of one unit turning into a paid one.
        QTest::newRow("given follows") << "isGive=y GiveNumber=2 Number=2 Price=0 Status=1" << "3" << "" << "3/3/1/n/00:00";
        // 1.5 × 60 minutes from 21:30 end at 23:00; the Status of the running service is kept.
        QTest::newRow("timed service")
            << "isNeedWaiter=y isTime=y TimeMuch=60 SvrStartTime=21:30 SvrEndTime=22:30 Status=3 "
               "WaiterCode=W01 WaiterGroupID=G1 Number=1"
            << "1.5" << "" << "1.5/0/3/n/23:00";
    }
    // The quantity box on a line of this call-up.
    void changeNumber()
    {
        QFETCH(QString, line);
        QFETCH(QString, quantity);
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), printer), QString());
        // The technician's place in the group's order carries the service time as text. The row is
        // there for each data row, but only the timed one has a line for W01.
        db().exec(QStringLiteral("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, "
                                 "WaiterName, SvrOrder, SvrStatus, SvrShift, SvrTime) VALUES "
                                 "('G1', 'W01', 'W01', 1, 1, :s, '21:30-22:30')"),
                  {{QStringLiteral("s"), U("轮钟")}});
        // The columns of the data row come last and are appended after arg() has run, so their
        // text is not searched for place markers.
        const QString key = f.orderLine(QStringLiteral("YKSN=%1 Operator=old ").arg(logic->stamp) + line);
        QTEST(logic->ChangeLineNumber(key, Money::fromVariant(quantity), QStringLiteral("2024-03-10")),
              "refusal");
        QTEST(f.lineField(key, QStringLiteral("Number, GiveNumber, Status, isCpOutBill, "
                                              "SvrEndTime")),
              "after");
        // The new end has to reach the group's order as well; otherwise the technician would look
        // free from 22:30 while the line runs until 23:00.
        if (QTest::currentDataTag() == QByteArray("timed service"))
            QCOMPARE(f.field(QStringLiteral("SELECT SvrTime FROM SN_WaiterGroupOrder WHERE "
                                            "WaiterCode = 'W01'")),
                     QStringLiteral("21:30-23:00"));
    }

    // A set meal's quantity marks its set lines to print again, printed or not.
    void setMealLinesFollow()
    {
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), printer), QString());
        const QString set = f.orderLine(QStringLiteral("YKSN=%1 DishTypeFlag=SET Number=1").arg(logic->stamp));
        // ParentBuyItemSN ties the part to the key of its set meal. The line itself is not marked
        // as printed, which on an ordinary line would leave Status alone.
        const QString part = f.orderLine(QStringLiteral("isItemOfSet=y ParentBuyItemSN=%1 Status=0 isCpOutBill=y").arg(set));
        QCOMPARE(logic->ChangeLineNumber(set, Money::fromInt(2), QStringLiteral("2024-03-10")), QString());
        // The parts get the Status 12 of their own, not the 8 that a raised ordinary line gets.
        QCOMPARE(f.lineField(part, QStringLiteral("Status, isCpOutBill")), QStringLiteral("12/n"));
    }

    void serviceEnd_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("end");
        // 23:40 plus 45 minutes is 24:25, which has to be written as 00:25.
        QTest::newRow("past midnight") << "23:40" << "1" << 45 << "00:25";
        QTest::newRow("one and a half hours") << "21:30" << "1.5" << 60 << "23:00";
    }
    void serviceEnd()
    {
        QFETCH(QString, start);
        QFETCH(QString, quantity);
        QFETCH(int, minutes);
        // The namespace is needed because the test slot of the same name would otherwise hide the
        // function.
        QTEST(korvane::serviceEnd(start, Money::fromVariant(quantity), minutes), "end");
    }

    void deliveryPlace_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("rooms"); // current line, placed line, free line, room line
        QTest::newRow("current line") << "CurItem" << U("大厅") << U("大厅/B2//R01");
        QTest::newRow("lines without place") << "HandItem" << U("大厅") << U("大厅/B2/大厅/R01");
        // The scope "n" wins over the place that comes with it: nothing is written although 大厅 is
        // given.
        QTest::newRow("abandoned") << "n" << U("大厅") << "/B2//R01";
        // An empty place must not clear anything either, so the two placed lines keep B2 and R01.
        QTest::newRow("empty place") << "HandItem" << "" << "/B2//R01";
    }
    // A line that needs a room keeps it; "all" fills only lines without a place.
    void deliveryPlace()
    {
        QFETCH(QString, scope);
        QFETCH(QString, place);
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), printer), QString());
        const QString y = QStringLiteral("YKSN=") + logic->stamp;
        const QString cur = f.orderLine(y + QStringLiteral(" ShowOrder=1 RoomID= isNeedRoom=n"));
        f.orderLine(y + QStringLiteral(" ShowOrder=2 RoomID=B2 isNeedRoom=n"));
        f.orderLine(y + QStringLiteral(" ShowOrder=3 RoomID= isNeedRoom=n"));
        f.orderLine(y + QStringLiteral(" ShowOrder=4 RoomID=R01 isNeedRoom=y"));
        // The lines were stored behind the logic's back. The reload brings them into logic->lines
        // and makes the first one current, which ApplyDeliveryPlace() is handed below.
        logic->ReloadCallUpLines(cur);
        QCOMPARE(logic->currentKey(), cur);
        ApplyDeliveryPlace(db(), logic->lines, logic->currentKey(), {scope, place},
                           QStringLiteral("DESK1"));
        // f.lines() parts the rows by a blank, so turning blanks into slashes makes an empty room
        // visible: 大厅, B2, nothing and R01 read as "大厅/B2//R01".
        QTEST(f.lines(QStringLiteral("CASE WHEN RoomID IS NULL THEN '' ELSE RoomID END")).replace(u' ', u'/'), "rooms");
    }

    // A bill the desk freed (and settled) under the loaded in-room order: each write of
    // the window is refused and nothing of it is stored.
    void writeAfterDeskTookBill_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("settle");
        QTest::addColumn<QString>("said"); // empty: refused as a bill moved on
        // Three writers, each against a settled and a merely held bill, give six rows.
        for (const char* w : {"add item", "quantity", "delivery place"}) {
            // The quantity box refuses a settled line by itself.
            QTest::addRow("%s, settled", w)
                << QString::fromLatin1(w) << true
                << (w == std::string_view("quantity") ? U("该项目已结帐或取消,不能改数量!")
                                                      : QString());
            QTest::addRow("%s, held at the desk", w)
                << QString::fromLatin1(w) << false << QString();
        }
    }
    void writeAfterDeskTookBill()
    {
        QFETCH(QString, writer);
        QFETCH(bool, settle);
        kitchenDish(QStringLiteral("XM01"));
        QCOMPARE(logic->LoadHandTag(QStringLiteral("001"), printer), QString());
        QVERIFY(logic->AddNorItem(QStringLiteral("XM01"), Money::fromInt(1), QStringLiteral("n")));
        // Makes the line just added the current one, so that the quantity and the delivery place
        // have a stored line to work on.
        logic->ReloadCallUpLines(logic->order.builder.lastLineKey);
        const QString key = logic->currentKey();
        QVERIFY(!key.isEmpty());
        test::StationContext desk(*f.app, QStringLiteral("DESK2"));
        desk.loginAs(f.app->ctx().operatorKey());
        // The desk acts after the floor has loaded the bill, and the floor is not told: the logic
        // still takes the bill for its own when it writes.
        QCOMPARE(test::deskTakesOver(desk.ctx(), QStringLiteral("001"), settle),
                 settle ? QStringLiteral("settled") : QStringLiteral("held"));
        const QString columns = QStringLiteral("BuyItemLsh, Number, RoomID, isCheckOut");
        // Read after the desk's work, so that a difference at the end can only come from the
        // floor's write.
        const QString before = f.lines(columns);
        // Only the quantity box answers with a text. The other two writers report a lost bill by
        // throwing, so for them the returned string is never compared.
        const auto write = [&]() -> QString {
            if (writer == u"add item")
                logic->AddNorItem(QStringLiteral("XM01"), Money::fromInt(1), QStringLiteral("n"));
            else if (writer == u"quantity")
                return logic->ChangeLineNumber(key, Money::fromInt(5),
                                               QStringLiteral("2024-03-10"));
            else
                ApplyDeliveryPlace(db(), logic->lines, key, {QStringLiteral("CurItem"), U("大厅")},
                                   QStringLiteral("DESK1"));
            return {};
        };
        QFETCH(QString, said);
        if (said.isEmpty())
            QVERIFY_THROWS_EXCEPTION(OrderBillMovedOn, write());
        else
            QCOMPARE(write(), said);
        // The keys are among the columns, so an extra line would be noticed as well as a changed
        // quantity or room.
        QCOMPARE(f.lines(columns), before);
    }

    // The in-room order adding a line while the desk frees and settles the bill: a settled
    // bill keeps no unsettled line, and a line the floor reports written is on the bill.
    void addAgainstSettlement()
    {
        kitchenDish(QStringLiteral("XM01"));
        const QString op = f.app->ctx().operatorKey();
        const int rounds = 12;
        QStringList floorSaid(rounds);
        test::Race(f.app->databases().branch(), 2)
            .run(
                rounds,
                [&](Db&, int station, int round) {
                    const QString tag = QStringLiteral("R%1").arg(round);
                    // Station 1 plays the desk and station 0 the floor; each builds its own
                    // context inside its thread and does not touch the shared logic.
                    if (station == 1) {
                        test::StationContext desk(*f.app, QStringLiteral("DESK2"));
                        desk.loginAs(op);
                        return test::deskTakesOver(desk.ctx(), tag, true);
                    }
                    test::StationContext s(*f.app, QStringLiteral("FLOOR"));
                    s.loginAs(op);
                    // Each floor station has its own recorder, since the member printer is shared
                    // with the test's main thread.
                    RecordingTicketPrinter own;
                    TnXiaoDanLogic l(s.ctx());
                    l.order.builder.businessDate = QStringLiteral("2024-03-10");
                    l.order.builder.shiftName = U("早班");
                    // This answer stays if the desk was first and the call-up was refused; such a
                    // round must leave no line on the bill.
                    QString said = QStringLiteral("not loaded");
                    if (l.LoadHandTag(tag, own).isEmpty()) {
                        try {
                            said = l.AddNorItem(QStringLiteral("XM01"), Money::fromInt(1),
                                                QStringLiteral("n"))
                                       ? QStringLiteral("added")
                                       : QStringLiteral("not added");
                        } catch (const OrderBillMovedOn&) {
                            said = QStringLiteral("refused");
                        }
                    }
                    floorSaid[round] = said;
                    return said;
                },
                [&](int round) {
                    f.openTags(QStringLiteral("KR%1").arg(round),
                               {QStringLiteral("R%1").arg(round)});
                },
                [&](int round) {
                    const Params k{{QStringLiteral("k"), QStringLiteral("KR%1").arg(round)}};
                    // 'n' sorts before 'y', so MIN() gives 'y' only when no tag of the bill is
                    // left unsettled.
                    const bool settled =
                        f.field(QStringLiteral("SELECT MIN(isCheckout) FROM CY_OpenDisk WHERE "
                                               "KTSN = :k"),
                                k) == u"y";
                    const int lines = f.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish "
                                                             "WHERE KTSN = :k AND isCancel = 'n'"),
                                              k)
                                          .toInt();
                    // The same count as above, narrowed to lines not yet settled. On a settled
                    // bill such a line would never be paid.
                    const int open = f.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish "
                                                            "WHERE KTSN = :k AND isCancel = 'n' "
                                                            "AND isCheckOut = 'n'"),
                                             k)
                                         .toInt();
                    if (settled)
                        QCOMPARE(open, 0);
                    // An added line must be there once. "refused", "not added" and "not loaded"
                    // must each leave the bill empty.
                    QCOMPARE(lines, floorSaid[round] == u"added" ? 1 : 0);
                });
    }

    // A new room line ordered on the floor against the settlement: the bed is in use
    // exactly when the bill holds a line in the room, and that is when the floor said it
    // added the line.
    void roomLineRacesSettlement()
    {
        RoomRace race(*this);
        test::Race(f.app->databases().branch(), 2)
            .run(
                race.rounds,
                [&](Db& db, int station, int round) -> QString {
                    if (station == 1)
                        return race.desk(round);
                    test::StationContext s(*f.app, QStringLiteral("FLOOR"));
                    s.loginAs(f.app->ctx().operatorKey());
                    RecordingTicketPrinter own;
                    TnXiaoDanLogic l(s.ctx());
                    l.order.builder.businessDate = QStringLiteral("2024-03-10");
                    l.order.builder.shiftName = U("早班");
                    // The window's room dialog: the scratch line, the floor's way to take
                    // the room, and the room it chose copied back.
                    l.order.builder.chooseRoom = [&](QVariantMap& line) -> QString {
                        // The wait sits inside the room choice, after the call-up and before the
                        // line is stored, which is the gap in which the desk can take the bill
                        // away.
                        race.meetTheDesk(db, round);
                        // takeRoom() works on a dataset and the builder hands over a map, so the
                        // line is copied into an appended row that is never meant to reach
                        // CY_BuyDish by itself.
                        Dataset scratch(&s.ctx().branch());
                        scratch.openEmpty(QStringLiteral("CY_BuyDish"));
                        scratch.append();
                        for (auto it = line.cbegin(); it != line.cend(); ++it)
                            scratch.setValue(it.key(), it.value());
                        Dataset rooms;
                        RoomChoiceLogic choice(s.ctx(), rooms);
                        // False stands for a line that is not stored yet; the change of room in
                        // the next test passes true for its stored line.
                        l.PrepareRoomChoice(choice, false);
                        // A text from takeRoom() is a refusal. Answering "n" then gives up the
                        // choice, and the line must not be added.
                        if (!choice.takeRoom(scratch, QStringLiteral("R01"), nullptr).isEmpty())
                            return QStringLiteral("n");
                        // The room was written to the scratch row only; without this copy the new
                        // line would be stored without it.
                        line[QStringLiteral("RoomID")] = scratch.text(QStringLiteral("RoomID"));
                        return QStringLiteral("y");
                    };
                    // A reference to the round's slot, so each answer assigned below is also what
                    // the check after the round reads.
                    QString& said = race.floorSaid[round];
                    said = l.LoadHandTag(RoomRace::tag(round), own);
                    // Opened before the refusal is looked at, because the desk waits for this gate
                    // in either case.
                    race.calledUp.open();
                    if (!said.isEmpty())
                        return said;
                    try {
                        said = l.AddNorItem(QStringLiteral("RM1"), Money::fromInt(1),
                                            QStringLiteral("n"))
                                   ? QStringLiteral("added")
                                   : QStringLiteral("not added");
                    } catch (const OrderBillMovedOn&) {
                        said = QStringLiteral("refused");
                    }
                    return said;
                },
                [&](int round) { race.before(round); },
                [&](int round) {
                    const int lines = f.field(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish"
                                                             " WHERE KTSN = :k AND isCancel = 'n'"
                                                             " AND RoomID = 'R01'"),
                                              {{QStringLiteral("k"), RoomRace::bill(round)}})
                                          .toInt();
                    // A bed taken for a line that was then refused would show here as 1 against 0.
                    QCOMPARE(race.beds(), lines);
                    QCOMPARE(lines, race.floorSaid[round] == u"added" ? 1 : 0);
                });
    }

    // F3 on a stored line against the settlement: the bed is in use exactly when the line
    // holds the room, which is when the floor was not refused; and a settled line keeps
    // the room it was settled with.
    void changeRoomRacesSettlement()
    {
        RoomRace race(*this);
        // One key is appended before each round, so the index is the round number and the list
        // does not grow while the stations run.
        QStringList keys;
        test::Race(f.app->databases().branch(), 2)
            .run(
                race.rounds,
                [&](Db& db, int station, int round) -> QString {
                    if (station == 1)
                        return race.desk(round, keys.at(round));
                    test::StationContext s(*f.app, QStringLiteral("FLOOR"));
                    s.loginAs(f.app->ctx().operatorKey());
                    RecordingTicketPrinter own;
                    TnXiaoDanLogic l(s.ctx());
                    QString& said = race.floorSaid[round];
                    said = l.LoadHandTag(RoomRace::tag(round), own);
                    race.calledUp.open();
                    if (!said.isEmpty())
                        return said;
                    // The floor already holds the call-up here, so the desk's takeover falls
                    // between that and the opening of the line.
                    race.meetTheDesk(db, round);
                    // As F3 runs it: the stored line and the floor's way to take the room.
                    Dataset line;
                    // "gone" is not among the answers allowed after the round, so a line that
                    // cannot be opened fails the test: settling a line must not make it disappear.
                    if (!l.OpenLineForRoom(keys.at(round), line))
                        return said = QStringLiteral("gone");
                    Dataset rooms;
                    RoomChoiceLogic choice(s.ctx(), rooms);
                    l.PrepareRoomChoice(choice, true);
                    // The dataset is the stored line itself, so a successful choice needs no
                    // copying back as it did for the scratch line.
                    said = choice.takeRoom(line, QStringLiteral("R01"), nullptr);
                    return said;
                },
                [&](int round) {
                    race.before(round);
                    // YKSN is made of the bill and the tag, for example KF2F2, and not of the
                    // call-up's stamp, so this is a line from before the call-up. It has no room
                    // yet.
                    keys << f.orderLine(
                        QStringLiteral("KTSN=%1 YKSN=%1%2 RoomDetailSN=%2 DishSN=RM1 isNeedRoom=y"
                                       " isCancel=n isCheckOut=n isItemOfSet=n")
                            .arg(RoomRace::bill(round), RoomRace::tag(round)));
                },
                [&](int round) {
                    const QString room =
                        f.field(QStringLiteral("SELECT COALESCE(RoomID, '') FROM CY_BuyDish"
                                               " WHERE BuyItemLsh = :k"),
                                {{QStringLiteral("k"), keys.at(round)}});
                    const QString said = race.floorSaid[round];
                    // Three answers are in order: the room was taken, the line had moved on by the
                    // time it was written, or the call-up itself was already refused.
                    QVERIFY2(said.isEmpty() || said == RoomChoiceLogic::lineMovedOnMessage() ||
                                 said == U("锁牌没开牌,请重输!"),
                             qPrintable(said));
                    // A refused change must leave the line without a room and the bed free. A room
                    // on the line without the bed counted, or the reverse, fails one of these two
                    // checks.
                    QCOMPARE(room, said.isEmpty() ? QStringLiteral("R01") : QString());
                    QCOMPARE(race.beds(), said.isEmpty() ? 1 : 0);
                    // Where the desk did settle, the room must still be the one read right after
                    // the settlement, so a later write by the floor is caught even if the bed
                    // count agrees.
                    if (race.deskSaid[round] == u"settled")
                        QCOMPARE(room, race.settledRoom[round]);
                });
    }

    // Two stations calling up tags of one party at the same moment: exactly one holds it.
    void twoStationsCallUpOneParty()
    {
        const QList<QStringList> results =
            test::Race(f.app->databases().branch(), 2)
                .run(
                    4,
                    [&](Db& own, int station, int) {
                        SystemClock clock;
                        // The stations need different names, since the lock is held under the
                        // station's name and only another name counts as somebody else's.
                        PartyLock lock(own, clock, QStringLiteral("FLOOR%1").arg(station));
                        QString bill, tag;
                        // One station types the tag number and the other a hand card of the same
                        // party, so they meet on the bill although they did not enter the same
                        // thing.
                        const QString r = callUpHandTag(own, lock, station ? QStringLiteral("001")
                                                                           : QStringLiteral("C002"),
                                                        &bill, &tag);
                        return r.isEmpty() ? QStringLiteral("won") : r;
                    },
                    [&](int) {
                        // The lock stays in the table when the PartyLock object goes, as the count
                        // of 2 after the round shows, so it is cleared by hand before the next
                        // round.
                        db().exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'n', LockPosName = ''"));
                    },
                    [&](int) { QCOMPARE(locked(QStringLiteral("KP1")), 2); });
        // Each list holds the two answers of one round. No winner would mean that both were turned
        // away, and two that the party was held twice.
        for (const QStringList& r : results)
            QCOMPARE(r.count(QStringLiteral("won")), 1);
    }
};

KORVANE_TEST_CLASS(TstTnXiaoDan)
#include "tst_tnxiaodan.moc"
