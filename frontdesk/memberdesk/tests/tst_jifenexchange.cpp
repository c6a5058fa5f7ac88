/*
 * Drives points exchanges through JiFenExchangeLogic, PostExchange and the log and editor windows,
 * and checks what they leave in the two databases. A test describes an exchange as a Try;
 * exchange() turns it into a form and takes it through append, look-up, checks and save on the
 * shared log dataset. The test then compares points and ledger rows at the head office with stock
 * rows in the branch. QTest runs init() before each data row and cleanup() after it, so the cards
 * start with 100 points and YL001 with 10 in stock. init() prepares the desk first and opens the
 * log last, because exchange() appends to that open dataset.
 */
#include "MemberDeskFixture.h"
#include "Race.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "db/Dataset.h"
#include "frontdesk/deskaudit/ChangeClassLogic.h"
#include "frontdesk/memberdesk/JiFenExchange.h"
#include "frontdesk/memberdesk/JiFenExchangeLogic.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/DbGrid.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace korvane;
using namespace korvane::memberdesk;

// Points exchanged at the desk: the refusals, the card ledger and card values per group,
// the gift's stock-out, the two databases when a commit fails, two desks on one card,
// and the log.
class TstJiFenExchange : public QObject {
    Q_OBJECT
    test::MemberDeskFixture f;
    // Handed to the list window by pointer, so it lives in the test object, which outlasts the
    // window. That object also outlasts a single test, which is why init() empties the recorded
    // jobs.
    RecordingTicketPrinter printer;

    // One exchange as the clerk would type it. The defaults make a valid gift exchange: 30 points
    // from M001 for 2 pieces of YL001 at 5 each. A test changes just the fields it is about, and
    // cash stays empty until a test switches to CashMode.
    struct Try {
        QString group = "IdCard", card = "M001", mode = GiftMode, jiFen = "30";
        QString number = "2", cash, item = "YL001", itemName = "矿泉水", flag = "WAT";
        Money price = Money::fromInt(5);
    };
    Dataset log;

    // Numbers stay text here, as in the editor, so that blanks and "abc" reach the checks
    // unparsed. The create date is the calendar day, 2024-03-10, while exchange() saves under the
    // business date 2024-03-09; rows that carry the wrong one of the two are thereby noticed.
    ExchangeForm form(const Try& t)
    {
        ExchangeForm fm;
        fm.cardText = t.card;
        fm.group = t.group;
        fm.mode = t.mode;
        fm.jiFenText = t.jiFen;
        fm.numberText = t.number;
        fm.cashText = t.cash;
        fm.createDate = "2024-03-10";
        fm.itemCode = t.item;
        fm.itemName = t.itemName;
        fm.itemFlag = t.flag;
        fm.price = t.price;
        return fm;
    }
    // The editor's path: look-up, checks, save on a new row of the log.
    QString exchange(JiFenExchangeLogic& logic, const Try& t)
    {
        // The order matters: save() fills the row appended here, and saveProblem() judges the
        // points against the card that lookUp() found. Without the look-up even a good form is
        // refused for want of a card.
        logic.appendExchange(log);
        logic.lookUp(t.group, t.card);
        const QString problem = logic.saveProblem(form(t));
        if (!problem.isEmpty()) {
            // A refused exchange must not leave its half-made row in the shared dataset, or the
            // next appendExchange() would start while that row is still being edited.
            log.cancel();
            return problem;
        }
        return logic.save(log, form(t), "2024-03-09", "早班").message;
    }
    QString exchange(const Try& t)
    {
        // A new logic object for the call, so no card from an earlier look-up carries over. Tests
        // that need the object afterwards, such as cardLines(), use the overload above.
        JiFenExchangeLogic logic(f.ctx());
        return exchange(logic, t);
    }
    // Points left on a card, read from the head office. Table and key column differ by card group
    // and are spliced into the SQL, so pass constants of the test and no outside text.
    Money points(const QString& table, const QString& key, const QString& code)
    {
        return f.hoMoney(QString("SELECT JiFen FROM %1 WHERE %2 = '%3'").arg(table, key, code));
    }
    // Stock in warehouse 002, read from the branch database, where the goods are kept; the points
    // are at the head office. It can go below zero, see giftStock().
    Money stock(const QString& goods)
    {
        return Money::fromVariant(f.db().scalar(
            "SELECT RealNumber FROM CK_GoodsStockByWarehouse WHERE GoodsID = :g AND WarehouseID = '002'",
            {{"g", goods}}));
    }

private Q_SLOTS:
    void init()
    {
        f.setUpDesk();
        // Half past one at night: the calendar already says 2024-03-10 while the shift still
        // belongs to business date 2024-03-09.
        f.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(1, 30)));
        // The four card groups keep their points in four tables, and all get 100 so that one
        // expected result fits them all. M002 is blanked out to serve as the disabled card in
        // refusals().
        for (const char* sql :
             {"UPDATE HY_Member SET JiFen = 100", "UPDATE HY_JFAgioCardDetail SET JiFen = 100",
              "UPDATE HY_JiCiCardDetail SET JiFen = 100", "UPDATE HY_QianYueKF SET JiFen = 100",
              "UPDATE HY_Member SET isBlankOut = 'y' WHERE MemberID = 'M002'"})
            f.ho().exec(sql);
        f.db().exec("UPDATE CY_LocalConfig SET WarehouseID = '002' WHERE CurPosName = 'DESK1'");
        // The local configuration is held in an open dataset, so an UPDATE in the database is not
        // seen by the logic until this refresh.
        f.ctx().cyDm().qrySys_LocalConfig.refresh();
        // YL002 gets a goods row but no row in the warehouse table below; giftStock() uses it for
        // goods the warehouse has never held.
        f.db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, isWater, RealNumber, NowAvgPrice, SumMoney) "
                    "VALUES ('YL001', '矿泉水', 'y', 10, 1.2, 12), ('YL002', '冰红茶', 'y', 0, 2.5, 0)");
        f.db().exec("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber) VALUES "
                    "('YL001', '002', 10)");
        f.setSystem("HotelName = '云泉会所'");
        // The range spans the whole year, so both the calendar day and the business date of the
        // tests fall inside it.
        OpenExchangeLog(f.ho(), log, "2024-01-01", "2024-12-31", "");
        printer.jobs.clear();
    }
    void cleanup()
    {
        // The dataset was opened on the fixture's head office connection, so it is closed before
        // the fixture takes that connection down.
        log.close();
        f.tearDown();
    }

    // One field of a valid exchange is spoilt per row, so the message expected can come from that
    // field alone. The limit is tested right above the balance: 101 points against a card holding
    // 100.
    void refusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("more than the card holds") << "jiFen" << "101" << "减积分不能大于卡中积分!";
        QTest::newRow("no points") << "jiFen" << "0" << "减积分必须大于0!";
        QTest::newRow("negative points") << "jiFen" << "-5" << "减积分必须大于0!";
        QTest::newRow("points not a number") << "jiFen" << "abc" << "减积分必须大于0!";
        // A blank counts as empty and gets the "please enter" message, while "abc" in the row
        // above is taken as no positive number.
        QTest::newRow("points empty") << "jiFen" << " " << "请输入减积分!";
        QTest::newRow("disabled card") << "card" << "M002" << "该卡已挂失或停用,不能兑换!";
        // An unknown number gives the same message as no look-up at all, since in both cases the
        // logic holds no card.
        QTest::newRow("no such card") << "card" << "M999" << "请输入会员卡号并回车!";
        QTest::newRow("no gift") << "item" << "" << "请选择礼品!";
        QTest::newRow("no quantity") << "number" << "" << "请输入礼品数量!";
        QTest::newRow("quantity 0") << "number" << "0" << "礼品数量必须大于0!";
        QTest::newRow("cash 0") << "cash" << "0" << "积分转现金必须大于0!";
        QTest::newRow("negative cash") << "cash" << "-20" << "积分转现金必须大于0!";
        QTest::newRow("no cash") << "cash" << "" << "请输入积分转现金!";
        QTest::newRow("no warehouse for bar goods") << "warehouse" << "" << "请先在系统管理的本机参数中配置前台销售产品的仓库!";
    }
    void refusals()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Try t;
        if (field == "jiFen")
            t.jiFen = value;
        else if (field == "card")
            t.card = value;
        else if (field == "item")
            t.item = value;
        else if (field == "number")
            t.number = value;
        else if (field == "cash") {
            // The cash field is examined in CashMode, so the mode has to change along with the
            // value. In GiftMode the amount is not asked for, as the default Try with its empty
            // cash shows.
            t.mode = CashMode;
            t.cash = value;
        } else if (field == "warehouse") {
            f.db().exec("UPDATE CY_LocalConfig SET WarehouseID = ''");
            // Without the refresh the logic would still see warehouse 002 and the exchange would
            // go through.
            f.ctx().cyDm().qrySys_LocalConfig.refresh();
        }
        QCOMPARE(exchange(t), message);
        // A refusal has to leave nothing behind on either side: no points row in the ledger, no
        // exchange in the log, and the stock still at 10.
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE OpTypeFlag = 'JF'"), 0);
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM Cs_JiFenProductLog"), 0);
        QCOMPARE(stock("YL001"), Money::fromInt(10));
    }

    // Cash on a stored-value card credits it ("CZ"); the other groups write "JF" with no
    // card values.
    void cashPerGroup_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("values"); // old/value/now of the ledger
        QTest::newRow("stored value") << "IdCard" << "M001" << "HY_Member" << "MemberID" << "CZ" << "500.00/20.00/520.00";
        QTest::newRow("points card") << "JiFenCard" << "J001" << "HY_JFAgioCardDetail" << "CardCode" << "JF" << "0.00/0.00/0.00";
        QTest::newRow("count card") << "JiCiCard" << "C001" << "HY_JiCiCardDetail" << "CardCode" << "JF" << "0.00/0.00/0.00";
        QTest::newRow("credit customer") << "GuaZhang" << "G001" << "HY_QianYueKF" << "WldwID" << "JF" << "0.00/0.00/0.00";
    }
    void cashPerGroup()
    {
        // The same exchange for each group: 40 points for 20 in cash, so 100 goes to 60 in the
        // group's own table. Only the stored-value card also gains money, 500 + 20 = 520, which is
        // why its row alone expects card values in the ledger.
        QFETCH(QString, group);
        QFETCH(QString, card);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, flag);
        QFETCH(QString, values);
        Try t;
        t.group = group;
        t.card = card;
        t.mode = CashMode;
        t.cash = "20";
        t.jiFen = "40";
        QCOMPARE(exchange(t), QString("保存成功!"));
        QCOMPARE(points(table, key, card), Money::fromInt(60));
        // Rows keyed OPEN... are left out so that the row read is the one this exchange wrote. The
        // numbers passed to q.value() below follow this column list, so a column added in the
        // middle shifts them.
        QSqlQuery q = f.ho().query("SELECT OpTypeFlag, OldCardValue, CardValue, NowCardValue, "
                                   "OldJiFenValue, JiFenValue, NowJiFenValue, CardTypeID, KeMuID, "
                                   "CheckTypeID, Memo, CardOpLsh, CheckoutDate FROM HY_CardValueOpLog "
                                   "WHERE CardCode = :c AND CardOpLsh NOT LIKE 'OPEN%'",
                                   {{"c", card}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), flag);
        QCOMPARE(QStringList({Money::fromVariant(q.value(1)).toString(2), Money::fromVariant(q.value(2)).toString(2),
                              Money::fromVariant(q.value(3)).toString(2)})
                     .join('/'),
                 values);
        // Old, change and new points. The change is signed, so the three must add up: 100 + (-40)
        // = 60.
        QCOMPARE(QStringList({Money::fromVariant(q.value(4)).toString(0), Money::fromVariant(q.value(5)).toString(0),
                              Money::fromVariant(q.value(6)).toString(0)}),
                 QStringList({"100", "-40", "60"}));
        QCOMPARE(q.value(7).toString(), group);
        QCOMPARE(q.value(8).toString(), QString("00040001"));
        QCOMPARE(q.value(9).toString(), QString("JiFenXianJin"));
        QCOMPARE(q.value(12).toString(), QString("2024-03-09"));
        // The ledger row's key ties the records together: the memo quotes it, and the exchange in
        // the log carries it as OpLsh. In the log the 40 points are stored unsigned, unlike the
        // -40 of the ledger.
        const QString opLsh = q.value(11).toString();
        QCOMPARE(q.value(10).toString(), "积分兑换:" + opLsh);
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM Cs_JiFenProductLog WHERE OpLsh = '" + opLsh +
                           "' AND isAudit = 'y' AND GiveMoney = 20 AND OldJiFen = 100 AND JiFen = 40"),
                 1);
        // M001 is checked in all four rows; when another group exchanges, its balance has to stay
        // at 500.
        QCOMPARE(f.cardBalance("M001"), Money::fromInt(group == "IdCard" ? 520 : 500));
        // Cash paid out or credited books nothing in the cashier's accounts.
        QCOMPARE(f.count("SELECT COUNT(*) FROM CW_BookOfAccount"), 0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM CK_GoodsChangeLog"), 0);
    }

    // Points turned into card value took in no money: the shift's handover shows the credit
    // apart and leaves it out of the takings.
    void pointsCreditIsNoTakings()
    {
        Try t;
        t.mode = CashMode;
        t.cash = "20";
        t.jiFen = "40";
        QCOMPARE(exchange(t), QString("保存成功!"));
        // ChangeClassLogic is given these datasets to work with, so they are declared first and
        // outlive it. The date and shift passed to build() must match those exchange() saved
        // under, or the sheet would not include the credit.
        Dataset pay, cards, credit, head, detail, vars;
        const HandoverSheet sheet =
            ChangeClassLogic(f.ctx(), pay, cards, credit, head, detail, vars)
                .build({"2024-03-09", "早班", {}});
        QVERIFY(sheet.topUps.isEmpty());
        QCOMPARE(sheet.total, Money());
        QCOMPARE(sheet.footMemo,
                 QString("合计:0.00\n\r积分兑换入卡(不计收款):\n\r   (C)积分兑换:20.00\n\r"));
    }

    // Bar goods leave the machine's warehouse under the business date; a catering gift
    // changes no stock.
    void giftStock()
    {
        // A gift flagged NOR goes first, while the movement tables are still empty, so that a
        // count of 0 proves it wrote nothing there. It does cost its 10 points.
        Try nor;
        nor.item = "D01";
        nor.itemName = "足浴套餐";
        nor.flag = "NOR";
        nor.jiFen = "10";
        QCOMPARE(exchange(nor), QString("保存成功!"));
        QCOMPARE(f.count("SELECT COUNT(*) FROM CK_GoodsChangeLog"), 0);
        QCOMPARE(f.count("SELECT COUNT(*) FROM Cs_JiFenStockOut"), 0);

        Try bar;
        QCOMPARE(exchange(bar), QString("保存成功!"));
        // Two exchanges of 2 and 3 pieces on one business date share a single movement row: 5 out,
        // worth 5 * 5 = 25. The last two columns hold the same figures with a minus sign, and the
        // final q.next() proves there is no second row.
        bar.number = "3";
        QCOMPARE(exchange(bar), QString("保存成功!"));
        QCOMPARE(stock("YL001"), Money::fromInt(5));
        QSqlQuery q = f.db().query("SELECT CreateDate, OutNumber, OutMoney, RealNumber, RealMoney "
                                   "FROM CK_GoodsChangeLog WHERE BillType = 'BTXS' ORDER BY GoodsID");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("2024-03-09"));
        QCOMPARE(Money::fromVariant(q.value(1)), Money::fromInt(5));
        QCOMPARE(Money::fromVariant(q.value(2)), Money::fromInt(25));
        QCOMPARE(Money::fromVariant(q.value(3)), Money::fromInt(-5));
        QCOMPARE(Money::fromVariant(q.value(4)), Money::fromInt(-25));
        QVERIFY(!q.next());
        // The total on the goods record moves along with the warehouse row, here from 10 to 5 as
        // well.
        QCOMPARE(Money::fromVariant(f.db().scalar("SELECT RealNumber FROM CK_Goods WHERE GoodsID = 'YL001'")),
                 Money::fromInt(5));
        // 100 - 10 for the catering gift - 30 - 30 for the two bar exchanges leaves 30, just
        // enough for the exchange below.
        QCOMPARE(points("HY_Member", "MemberID", "M001"), Money::fromInt(30));

        Try none;
        none.item = "YL002";
        none.number = "1";
        QCOMPARE(exchange(none), QString("保存成功!"));
        // Missing stock does not stop an exchange. YL002 had no row in this warehouse, so one is
        // made and stands at 0 - 1 = -1.
        QCOMPARE(stock("YL002"), Money::fromInt(-1));
        // Stock-outs are recorded per exchange, not per movement row: two for YL001 and one for
        // YL002.
        QCOMPARE(f.count("SELECT COUNT(*) FROM Cs_JiFenStockOut"), 3);
    }

    // Each commit failed in turn: neither points without the stock-out nor stock without
    // the points; the next save posts once.
    void commitFailures_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("reversalFails");
        // The points are committed at the head office before the branch commits its stock. A
        // failure at the branch therefore needs a reversal of points already taken, and the third
        // row makes that reversal fail too.
        QTest::newRow("head office") << int(CardPosting::Stage::HeadOfficeCommit) << false;
        QTest::newRow("branch") << int(CardPosting::Stage::BranchCommit) << false;
        QTest::newRow("branch, then the reversal") << int(CardPosting::Stage::BranchCommit) << true;
    }
    void commitFailures()
    {
        QFETCH(int, stage);
        QFETCH(bool, reversalFails);
        JiFenExchangeLogic logic(f.ctx());
        // The hook is called with the stage about to be committed, and throwing from it stands for
        // a connection lost at that moment. It captures locals by reference, so it must not be
        // called after this function ends.
        logic.posting().setStageHook([&](CardPosting::Stage s) {
            if (int(s) == stage || (reversalFails && s == CardPosting::Stage::ReversalCommit))
                throw DbError("connection lost");
        });
        Try t;
        logic.appendExchange(log);
        logic.lookUp(t.group, t.card);
        QCOMPARE(logic.save(log, form(t), "2024-03-09", "早班").message, QString("保存失败!"));
        // The row stays in edit after a failure, which lets the second save() below use it again
        // without another append or look-up.
        QVERIFY(log.isEditing());
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM Cs_JiFenProductLog"), 0);
        QCOMPARE(stock("YL001"), Money::fromInt(10));
        if (reversalFails) {
            // The movement is given back at the station's next posting.
            QCOMPARE(PendingCardPostings(f.db(), "DESK1"), 1);
        } else {
            // Either the head office commit never happened or the reversal has given the 30 points
            // back, so the card is whole again at once.
            QCOMPARE(points("HY_Member", "MemberID", "M001"), Money::fromInt(100));
        }
        logic.posting().setStageHook({});
        // In the third row this save first settles the pending reversal and then posts, so the
        // outcome is the same for all three: 100 - 30 = 70 points, 10 - 2 = 8 in stock, nothing
        // pending.
        QCOMPARE(logic.save(log, form(t), "2024-03-09", "早班").message, QString("保存成功!"));
        QCOMPARE(PendingCardPostings(f.db(), "DESK1"), 0);
        QCOMPARE(points("HY_Member", "MemberID", "M001"), Money::fromInt(70));
        QCOMPARE(stock("YL001"), Money::fromInt(8));
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM Cs_JiFenProductLog"), 1);
        QCOMPARE(f.count("SELECT COUNT(*) FROM Cs_JiFenStockOut"), 1);
        // The sum is compared, not the number of rows: a movement and its reversal cancel out, and
        // what remains is the one exchange that counts, -30.
        QCOMPARE(f.hoMoney("SELECT COALESCE(SUM(JiFenValue), 0) FROM HY_CardValueOpLog WHERE CardCode = 'M001'"),
                 Money::fromInt(-30));
    }

    // Two desks exchange on one card at once: the card never goes below nothing, and every
    // exchange that was booked took its points and its stock.
    void twoDesksExchangeOnOneCard()
    {
        const int rounds = 12;
        const ConnectionSettings branchSettings = f.db().settings();
        const QList<QStringList> results = test::Race(f.ho().settings(), 2).run(
            rounds,
            [&](Db& ho, int station, int round) {
                // Qt ties a database connection to the thread that opened it, so each worker
                // thread opens its own branch connection, once, and keeps it through the rounds.
                // The head office connection arrives as a parameter.
                thread_local std::unique_ptr<Db> branch;
                if (!branch) {
                    branch = std::make_unique<Db>();
                    branch->open(branchSettings);
                }
                Dataset row(&ho);
                row.open("SELECT * FROM Cs_JiFenProductLog WHERE OpLsh = ''");
                row.setUpdateTarget("Cs_JiFenProductLog", {"OpLsh"});
                row.append();
                // Station and round together make the key unique, so no insert fails for a
                // duplicate key and a refusal can only be about the points.
                row.setValue("OpLsh", QString("K%1-%2").arg(station).arg(round));
                ExchangeInput in;
                // Both desks may read 100 points here before either has posted. The check that
                // counts is therefore the one PostExchange() makes itself, not the balance in this
                // input.
                in.card = LookUpExchangeCard(ho, "IdCard", "M001");
                in.mode = GiftMode;
                in.itemCode = "YL001";
                in.itemName = "矿泉水";
                in.itemFlag = "WAT";
                in.warehouseId = "002";
                in.number = Money::fromInt(1);
                in.price = Money::fromInt(5);
                // 60 out of 100 lets one desk through but not both, as 120 would be needed. That
                // makes one posting and one refusal per round, whichever desk is faster.
                in.jiFen = Money::fromInt(60);
                in.businessDate = in.createDate = "2024-03-10";
                in.shiftName = "早班";
                in.station = QString("DESK%1").arg(station);
                in.at = QDateTime(QDate(2024, 3, 10), QTime(10, 0));
                CardPosting posting;
                const ExchangeOutcome out = PostExchange(*branch, ho, posting, row, in);
                return out.ok() ? QString("posted") : out.message;
            },
            [&](int) { f.ho().exec("UPDATE HY_Member SET JiFen = 100 WHERE MemberID = 'M001'"); });
        // The card is set back to 100 points for a round, so the 12 rounds give exactly 12
        // postings and 12 refusals, and the last round leaves 100 - 60 = 40.
        QCOMPARE(test::Race::count(results, "posted"), rounds);
        QCOMPARE(test::Race::count(results, "卡中积分不足,不能兑换!"), rounds);
        QCOMPARE(points("HY_Member", "MemberID", "M001"), Money::fromInt(40));
        // Stock is not reset between rounds, so it counts the postings: 10 - 12 = -2. A refused
        // desk that had still taken its piece would push it lower.
        QCOMPARE(stock("YL001"), Money::fromInt(10 - rounds));
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM Cs_JiFenProductLog"), rounds);
    }

    // The editor: a card looked up by Enter, the group changed after the look-up drops
    // it, the voucher and the rewritten card after the save.
    void editorByKeys()
    {
        TFrmCs_JiFenProductLog list(f.ctx());
        list.Printer = &printer;
        list.printerName = [] { return QStringLiteral("POS58"); };
        list.show();
        f.app->prompt.answer(true);
        f.app->dialogs.on("TFrmCs_JiFenProductLogDetail", [&](QDialog& d) {
            // QCOMPARE and QVERIFY leave a function with a plain return, which does not compile in
            // a lambda that returns int. The checks therefore sit in an inner void lambda that is
            // called at once, and the outer one hands back the dialog's result.
            [&] {
            auto& e = static_cast<TFrmCs_JiFenProductLogDetail&>(d);
            e.show();
            QTest::keyClick(e.EdtCardCode, Qt::Key_Return);
            QCOMPARE(f.app->prompt.last(), QString("请输入卡号(卡芯编号)!"));
            // J001 is a points card, and the editor opens on the stored-value group, button 0, so
            // the number is looked up among the wrong cards and not found. Button 1 is the points
            // card group.
            QTest::keyClicks(e.EdtCardCode, "J001");
            QTest::keyClick(e.EdtCardCode, Qt::Key_Return);
            QCOMPARE(f.app->prompt.last(), QString("该客户不存在!"));
            e.rgCardGroup->button(1)->click();
            QTest::keyClick(e.EdtCardCode, Qt::Key_Return);
            QCOMPARE(e.EdtClientName->text(), QString("周美玲"));
            QCOMPARE(e.EdtOldJiFen->text(), QString("100"));
            e.rgCardGroup->button(0)->click();
            QVERIFY(e.EdtClientName->text().isEmpty());
            // Index 1 of the mode box is cash, where the gift fields have no use and their group
            // is hidden.
            e.cbOperateMode->setCurrentIndex(1);
            QVERIFY(e.gbGift->isHidden());
            e.EdtJiFen->setText("50");
            e.EdtGiveMoney->setText("25");
            QTest::mouseClick(e.BtnSave, Qt::LeftButton);
            // The number J001 is still in the field, but changing the group dropped the card found
            // under it, so saving is refused until Enter is pressed again.
            QCOMPARE(f.app->prompt.last(), QString("请输入会员卡号并回车!"));
            // Nothing is typed anew: card number, points and cash all survive the refused save,
            // the group change and the look-up. That is why the voucher below shows 50 points for
            // 25.
            e.rgCardGroup->button(1)->click();
            QTest::keyClick(e.EdtCardCode, Qt::Key_Return);
            QTest::mouseClick(e.BtnSave, Qt::LeftButton);
            QCOMPARE(f.app->prompt.last(), QString("保存成功!"));
            QCOMPARE(e.Saved, QString("y"));
            }();
            return d.result();
        });
        // The click opens the editor, so the handler above has run to its end when this returns,
        // and the checks that follow see the saved exchange.
        QTest::mouseClick(list.btnAdd, Qt::LeftButton);
        QCOMPARE(points("HY_JFAgioCardDetail", "CardCode", "J001"), Money::fromInt(50));
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardTypeID = 'JiFenCard' AND "
                           "OpTypeFlag = 'JF'"),
                 1);
        QCOMPARE(printer.jobs.size(), 1);
        const QStringList texts = printer.jobs[0].texts();
        for (const char* line : {"  云泉会所", "  积分兑换凭证", "卡面编号:JF01", "持卡姓名:周美玲",
                                 "原先积分:100", "兑换积分:50", "剩余积分:50", "兑换现金:25",
                                 "操 作 员:王前台"})
            QVERIFY2(texts.contains(QString::fromUtf8(line)), line);
        // The new exchange shows in the list, audited.
        QCOMPARE(list.qryJiFenProduct.rowCount(), 1);
        QCOMPARE(list.qryJiFenProduct.text("isAudit"), QString("y"));
        QCOMPARE(list.DBGrid->model()->index(0, 0).data().toString(), QString("积分卡"));
    }

    // The rewritable card's body per group; a credit customer has none.
    void cardLines_data()
    {
        // The tail lists the lines that differ by group and mode. Cash on a stored-value card
        // gives the sum, 500 + 20 = 520; a gift names quantity and item instead.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("tail");
        QTest::newRow("stored value, cash") << "IdCard" << CashMode
                                            << QStringList{"充前原值:500", "兑换充值:20", "充后金额:520"};
        QTest::newRow("stored value, gift") << "IdCard" << GiftMode
                                            << QStringList{"卡中金额:500", "兑换礼品:2*矿泉水"};
        QTest::newRow("count card") << "JiCiCard" << GiftMode << QStringList{"卡中次数:8", "兑换礼品:2*矿泉水"};
        QTest::newRow("points card") << "JiFenCard" << CashMode << QStringList{"兑换现金:20"};
        QTest::newRow("credit customer") << "GuaZhang" << CashMode << QStringList{};
    }
    void cardLines()
    {
        QFETCH(QString, group);
        QFETCH(QString, mode);
        QFETCH(QStringList, tail);
        JiFenExchangeLogic logic(f.ctx());
        Try t;
        t.group = group;
        // The fixture's card for each group; a credit customer is the remaining case.
        t.card = group == "IdCard" ? "M001" : group == "JiCiCard" ? "C001" : group == "JiFenCard" ? "J001" : "G001";
        t.mode = mode;
        t.cash = "20";
        QCOMPARE(exchange(logic, t), QString("保存成功!"));
        QStringList lines = logic.cardLines(logic.saved());
        // The exchange itself was saved for the credit customer too; there is just no card to
        // rewrite.
        if (tail.isEmpty()) {
            QVERIFY(lines.isEmpty());
            return;
        }
        QCOMPARE(lines.mid(2, 3), QStringList({"原有积分:100", "积分兑换:30", "剩余积分:70"}));
        QCOMPARE(lines.mid(8, tail.size()), tail);
        QCOMPARE(lines.last(), QString("卡有效期:2030-12-31"));
    }

    // The log finds text anywhere in face number, chip number or holder, "%" and "_" as
    // they are; audited rows can be neither edited nor deleted.
    void logSearchAndLocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        // "J0" is found through the chip number J001; the face number JF01 does not contain it.
        // "F00" picks F001 and F002 but not JF01 for the same reason.
        QTest::newRow("all") << "" << QStringList{"E1", "E2", "E3", "E4"};
        QTest::newRow("part of a face number") << "F00" << QStringList{"E1", "E2"};
        QTest::newRow("chip number") << "J0" << QStringList{"E3"};
        QTest::newRow("holder") << "美" << QStringList{"E3"};
        QTest::newRow("percent literal") << "5%" << QStringList{"E4"};
        QTest::newRow("underscore literal") << "A_1" << QStringList{"E4"};
    }
    void logSearchAndLocks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        // E0 and E5 are dated one day before and one day after the range set below, so neither may
        // appear. E1 and E3 are audited, E2 and E4 are not.
        f.ho().exec("INSERT INTO Cs_JiFenProductLog (OpLsh, CardCode, CardFaceID, ClientName, CreateDate, isAudit) VALUES "
                    "('E1', 'M001', 'F001', '林雅婷', '2024-03-10', 'y'), ('E2', 'M002', 'F002', '陈志强', '2024-03-10', 'n'),"
                    "('E3', 'J001', 'JF01', '周美玲', '2024-03-11', 'y'), ('E4', 'X1', 'A_1 5%', '何', '2024-03-11', 'n'),"
                    "('E5', 'X2', 'AB1 55', '何', '2024-03-12', 'n'), ('E0', 'M001', 'F001', '林雅婷', '2024-03-09', 'n')");
        TFrmCs_JiFenProductLog w(f.ctx());
        w.show();
        w.dtpStart->setDate(QDate(2024, 3, 10));
        w.dtpEnd->setDate(QDate(2024, 3, 11));
        w.EdtCardCode->setText(text);
        w.btnFindClick();
        QStringList found;
        for (int i = 0; i < w.qryJiFenProduct.rowCount(); ++i)
            found << w.qryJiFenProduct.valueAt(i, "OpLsh").toString();
        QCOMPARE(found, keys);
        // The locks do not depend on the search text, so they are tested once, on the full list.
        if (!text.isEmpty())
            return;
        f.app->prompt.answer(true);
        // E1, the first row, is audited. Both buttons must stop at their message without opening
        // the editor, which the empty list of shown dialogs confirms. E2, the next row, is open
        // and goes after the question.
        w.qryJiFenProduct.first();
        w.btnEditClick();
        QCOMPARE(f.app->prompt.last(), QString("已审核,不能编辑!"));
        w.btnDelClick();
        QCOMPARE(f.app->prompt.last(), QString("已审核,不能删除!"));
        QVERIFY(f.app->dialogs.shown.isEmpty());
        w.qryJiFenProduct.next();
        w.btnDelClick();
        QCOMPARE(f.app->prompt.last(), QString("确认要删除吗?"));
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM Cs_JiFenProductLog WHERE OpLsh = 'E2'"), 0);
        // A row another desk audited meanwhile stays.
        f.ho().exec("UPDATE Cs_JiFenProductLog SET isAudit = 'y' WHERE OpLsh = 'E4'");
        // The list was loaded while E4 was still open and is not refreshed, so its row looks
        // deletable. The delete has to consult the database to notice the audit.
        QVERIFY(w.qryJiFenProduct.locate("OpLsh", "E4"));
        f.app->prompt.answer(true);
        w.btnDelClick();
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM Cs_JiFenProductLog WHERE OpLsh = 'E4'"), 1);
    }

    void screenshots()
    {
        // The fixture's desk is replaced by a fresh application holding the demo venue, whose data
        // would otherwise mix with the rows from init().
        f.tearDown();
        f.app = std::make_unique<test::TestApp>();
        f.app->start();
        // The demo's exchanges of the morning happened before the window's clock.
        const QDateTime at(QDate::currentDate(), QTime(11, 20));
        // The real current date is used with a fixed time, and the demo is made for the same
        // moment, so its exchanges lie just behind the window's clock.
        f.app->clock.set(at);
        dbtool::VenueInitOptions demo;
        demo.demoMadeAt = at;
        dbtool::loadDemoVenue(f.db(), f.ho(), demo);
        // The configuration was read when the application started, before the demo filled the
        // tables, so it has to be read again.
        f.ctx().cyDm().qrySys_Config.refresh();
        f.app->loginAs(f.app->addOperator("0101", "王前台", "pw", {1999}));
        TFrmCs_JiFenProductLog w(f.ctx());
        w.resize(1366, 640);
        w.show();
        QCOMPARE(w.qryJiFenProduct.rowCount(), 3);
        QVERIFY(test::saveScreenshot(&w, "memberdesk-points-exchange-log"));
        f.app->dialogs.on("TFrmCs_JiFenProductLogDetail", [](QDialog& d) {
            auto& e = static_cast<TFrmCs_JiFenProductLogDetail&>(d);
            e.resize(1000, 720);
            e.show();
            QTest::keyClicks(e.EdtCardCode, "8000001");
            QTest::keyClick(e.EdtCardCode, Qt::Key_Return);
            e.EdtJiFen->setText("20");
            e.EdtItemName->setText("矿泉水550ml");
            e.EdtNumber->setText("2");
            return test::saveScreenshot(&e, "memberdesk-points-exchange") ? 1 : 0;
        });
        w.btnAddClick();
        QCOMPARE(f.app->dialogs.shown.size(), 1);
    }
};

// The class is declared with Q_OBJECT inside a .cpp file, so the generated moc code is included
// below, after the full class definition.
KORVANE_TEST_CLASS(TstJiFenExchange)
#include "tst_jifenexchange.moc"
