/*
 * Data-driven Qt Test cases run the deposit, rental and lost-property registers and the cash
 * take-out logic against the database of a TestApp, then compare messages, stored status codes and
 * row counts. A slot ending in _data fills a table of named rows, and Qt runs the slot it is named
 * after once per row, with init and cleanup around each run. Register cases typically plant a row
 * by SQL, load it through a Station's search, change the dataset, call one operation on the book
 * and read the outcome back from the database. One fixed clock time feeds the expected numbers and
 * timestamps.
 */
#include "TestApp.h"
#include "TestMain.h"
#include "db/Db.h"
#include "frontdesk/concierge/CashTakeOutLogic.h"
#include "frontdesk/concierge/DepositBookLogic.h"
#include "frontdesk/concierge/ItemRentalLogic.h"
#include "frontdesk/concierge/LostFoundLogic.h"
#include "frontdesk/concierge/RegisterWindows.h"

#include <QTest>

using namespace korvane;

namespace {

// The expected numbers are derived from this moment: 240310093015 to the second, 20240310093015250
// to the millisecond, and 093015250 for the time of day alone. Changing it means changing those
// literals too.
const QDateTime kStart(QDate(2024, 3, 10), QTime(9, 30, 15, 250));

// One station's view of a register: its own rows over the shared database.
template <class Book> struct Station {
    // Two stations built over one Db hold separate row sets, so one can go on showing a state the
    // other has already changed. The tests edit rows directly and the book then acts on those
    // edits.
    explicit Station(Db& db) : rows(&db), book(rows) {}
    // Must stay declared before book: members are built in declaration order, and book's
    // constructor is handed rows.
    Dataset rows;
    Book book;
};

// Plants a record in a given state without going through the operations that lead there. extra may
// name one more column, which is filled with the text x. It must be a single column, because only
// one extra value is added.
void insertRow(Db& db, const QString& table, const QString& key, const QString& keyValue,
               const QString& status, const QString& extra = {})
{
    // With extra set to JcLabel this becomes INSERT INTO KF_WpJiCun (JcDhID, Status, JcLabel)
    // VALUES (:k, :s, 'x'). The four-argument arg() fills all markers in one pass, so inserted
    // text is not scanned for markers again. Table and column names are pasted in, while the key
    // value and the status are bound.
    db.exec(QStringLiteral("INSERT INTO %1 (%2, Status%3) VALUES (:k, :s%4)")
                .arg(table, key, extra.isEmpty() ? QString() : QStringLiteral(", ") + extra,
                     extra.isEmpty() ? QString() : QStringLiteral(", 'x'")),
            {{QStringLiteral("k"), keyValue}, {QStringLiteral("s"), status}});
}

} // namespace

// The registers' state moves, their refusals, moves raced by two stations, the numbers
// made of the clock and the searches.
class TstRegisters : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    // Usable only between init and cleanup, as app is null outside them. Asking app each time
    // gives the database of the current run.
    Db& db() { return app->branch(); }

private Q_SLOTS:
    // Qt calls this before every data row, not just once per slot. The checks that count rows in a
    // whole table rely on each run starting with empty register tables.
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        app->clock.set(kStart);
    }
    // Runs after each data row, also when a check failed, because a failed QCOMPARE only returns
    // from the test slot.
    void cleanup() { app.reset(); }

    // Deposit book: held tickets move, final ones are refused with the Part's words.
    void depositStates_data()
    {
        // An empty refusal means the operation must succeed. In the refused rows, to equals from,
        // because a refusal must leave the stored state alone.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("to");
        QTest::newRow("held taken back") << "JC"
                                         << "takeBack"
                                         << ""
                                         << "QH";
        QTest::newRow("held voided") << "JC"
                                     << "void"
                                     << ""
                                     << "SC";
        QTest::newRow("held edited") << "JC"
                                     << "save"
                                     << ""
                                     << "JC";
        QTest::newRow("taken back again") << "QH"
                                          << "takeBack"
                                          << "已被取走,请核查!"
                                          << "QH";
        QTest::newRow("taken voided") << "QH"
                                      << "void"
                                      << "已被取走,请核查!"
                                      << "QH";
        // A refused edit ends in 不能编辑 while a refused move ends in 请核查, so save needs wording of
        // its own for the same state.
        QTest::newRow("taken edited") << "QH"
                                      << "save"
                                      << "已被取走,不能编辑!"
                                      << "QH";
        QTest::newRow("void taken back") << "SC"
                                         << "takeBack"
                                         << "已被作废,请核查!"
                                         << "SC";
        QTest::newRow("void voided") << "SC"
                                     << "void"
                                     << "已被作废,请核查!"
                                     << "SC";
        QTest::newRow("void edited") << "SC"
                                     << "save"
                                     << "已被作废,不能编辑!"
                                     << "SC";
    }
    void depositStates()
    {
        QFETCH(QString, from);
        QFETCH(QString, operation);
        QFETCH(QString, refusal);
        QFETCH(QString, to);
        // The state is written straight into the table, so a ticket that is already final can be
        // tested without first moving it there.
        insertRow(db(), "KF_WpJiCun", "JcDhID", "240310093000", from, "JcLabel");
        Station<DepositBook> s(db());
        // An empty filter must list the ticket whatever its status, including taken and void ones.
        // The operations below are given no ticket number and work on the row this search loaded.
        s.book.search({});
        QCOMPARE(s.rows.rowCount(), 1);
        RegisterBook::Result r;
        if (operation == u"takeBack") {
            // With false as the last argument the operator passed in goes into OutOperator, which
            // is why the check at the end expects the same name in both OutOperator and
            // OutCreater.
            r = s.book.takeBack("李收银", kStart, false);
        } else if (operation == u"void") {
            r = s.book.voidTicket("李收银", kStart);
        } else {
            // The dataset is put into edit mode and a field really changes, so saving a held
            // ticket has something to store.
            s.rows.edit();
            s.rows.setValue("CunFangWz", "A柜");
            r = s.book.save();
        }
        QCOMPARE(r.message, refusal);
        QCOMPARE(r.done(), refusal.isEmpty());
        // Looked up by ticket number instead of being read from the dataset, so a change that
        // stayed in the station's own rows would not pass.
        QCOMPARE(s.book.storedStatus("240310093000"), to);
        // In SQL, joining with || gives NULL as soon as one part is NULL, so this also shows that
        // all three columns were filled. The time is stored to the minute: 09:30:15.250 becomes
        // 09:30.
        if (operation == u"takeBack" && r.done())
            QCOMPARE(db().scalar("SELECT OutOperator || '/' || OutCreater || '/' || OutDateTime "
                                 "FROM KF_WpJiCun")
                         .toString(),
                     QStringLiteral("李收银/李收银/2024-03-10 09:30"));
    }

    // The editor keeps a typed 取经办人; the register always writes the operator.
    void depositTakeBackOperator_data()
    {
        QTest::addColumn<bool>("keepTyped");
        QTest::addColumn<QString>("expected");
        // The same name is typed in both runs. With true it must survive the move, with false it
        // must be replaced by the operator passed to takeBack.
        QTest::newRow("editor") << true << "王行李";
        QTest::newRow("register") << false << "李收银";
    }
    void depositTakeBackOperator()
    {
        QFETCH(bool, keepTyped);
        QFETCH(QString, expected);
        insertRow(db(), "KF_WpJiCun", "JcDhID", "240310093000", "JC");
        Station<DepositBook> s(db());
        s.book.search({});
        // takeBack is called while the typed name is still an unsaved edit, so the move has to
        // store or replace that value together with the new status.
        s.rows.edit();
        s.rows.setValue("OutOperator", "王行李");
        QVERIFY(s.book.takeBack("李收银", kStart, keepTyped).done());
        QCOMPARE(db().scalar("SELECT OutOperator FROM KF_WpJiCun").toString(), expected);
    }

    // Item rentals: a never-lent loan may still be returned, compensated or voided.
    void rentalStates_data()
    {
        // An empty from stands for a loan that was started but not stored, not for a stored row
        // with a blank status. The operation under test then has to insert the loan directly in
        // its target state.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("to");
        QTest::newRow("new lent") << ""
                                  << "lend"
                                  << ""
                                  << "OUT";
        QTest::newRow("new returned") << ""
                                      << "giveBack"
                                      << ""
                                      << "IN";
        QTest::newRow("new compensated") << ""
                                         << "compensate"
                                         << ""
                                         << "PC";
        QTest::newRow("new voided") << ""
                                    << "void"
                                    << ""
                                    << "SC";
        // From OUT only a second lend is refused. The return, compensation and void rows from OUT
        // must pass, which sets OUT apart from IN, PC and SC, where the rows listed here expect
        // refusals.
        QTest::newRow("lent lent again") << "OUT"
                                         << "lend"
                                         << "已被借出,请核查!"
                                         << "OUT";
        QTest::newRow("lent returned") << "OUT"
                                       << "giveBack"
                                       << ""
                                       << "IN";
        QTest::newRow("lent compensated") << "OUT"
                                          << "compensate"
                                          << ""
                                          << "PC";
        QTest::newRow("lent voided") << "OUT"
                                     << "void"
                                     << ""
                                     << "SC";
        QTest::newRow("returned returned") << "IN"
                                           << "giveBack"
                                           << "已被归还,请核查!"
                                           << "IN";
        QTest::newRow("returned voided") << "IN"
                                         << "void"
                                         << "已被归还,请核查!"
                                         << "IN";
        QTest::newRow("compensated returned") << "PC"
                                              << "giveBack"
                                              << "已被赔偿,请核查!"
                                              << "PC";
        QTest::newRow("compensated voided") << "PC"
                                            << "void"
                                            << "已被赔偿,请核查!"
                                            << "PC";
        QTest::newRow("compensated again") << "PC"
                                           << "compensate"
                                           << "已被赔偿,请核查!"
                                           << "PC";
        QTest::newRow("voided lent") << "SC"
                                     << "lend"
                                     << "已被作废,请核查!"
                                     << "SC";
        QTest::newRow("voided returned") << "SC"
                                         << "giveBack"
                                         << "已被作废,请核查!"
                                         << "SC";
    }
    void rentalStates()
    {
        QFETCH(QString, from);
        QFETCH(QString, operation);
        QFETCH(QString, refusal);
        QFETCH(QString, to);
        Station<ItemRentals> s(db());
        if (from.isEmpty()) {
            s.book.search({});
            // start makes the number 20240310093015250 from kStart, the same key that the other
            // branch plants, so one storedStatus lookup serves both.
            s.book.start("李收银", kStart);
        } else {
            insertRow(db(), "KF_FwWpInOut", "JcDh", "20240310093015250", from);
            s.book.search({});
            s.rows.edit();
        }
        // Filled in for both branches, since a blank KTSN, GoodsName or BiaoQianLabel can draw a
        // refusal of its own, as rentalChecks shows, and that would hide the answer about the
        // state.
        s.rows.setValue("KTSN", "KP24031000001");
        s.rows.setValue("GoodsName", "浴巾");
        s.rows.setValue("BiaoQianLabel", "T01");
        RegisterBook::Result r;
        if (operation == u"lend")
            r = s.book.lend(Money::fromInt(5));
        else if (operation == u"giveBack")
            r = s.book.giveBack("李收银", kStart);
        else if (operation == u"compensate")
            r = s.book.compensate(Money::fromInt(30), "李收银", kStart);
        else
            r = s.book.voidLoan("李收银", kStart);
        QCOMPARE(r.message, refusal);
        // The condition groups as (done or from not empty) ? to : "". A loan that was already
        // stored must be found in either case, whereas a new loan that was refused must have no
        // stored status.
        QCOMPARE(s.book.storedStatus("20240310093015250"), r.done() || !from.isEmpty() ? to : "");
        // The expected nn is an n in each flag followed by two empty numbers. The numbers must be
        // empty text and not NULL, since a NULL part would make the whole joined value NULL.
        if (r.done()) {
            // Fees stay on the loan: never posted to the guest's bill.
            QCOMPARE(db().scalar("SELECT isZJInKZ || isPcInKZ || ZJInLSH || PcInLSH "
                                 "FROM KF_FwWpInOut")
                         .toString(),
                     QStringLiteral("nn"));
            // Both tables must stay empty even for the runs that charge an amount, 5 for lending
            // and 30 for compensation.
            QCOMPARE(db().scalar("SELECT COUNT(*) FROM CY_BuyDish").toInt(), 0);
            QCOMPARE(db().scalar("SELECT COUNT(*) FROM CY_CheckOutDetail").toInt(), 0);
        }
    }

    void rentalChecks_data()
    {
        // Each refused row breaks one requirement only, so the message shows which check answered.
        // giveBack and voidLoan take no amount, and their rows carry 0 as a filler.
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("lend without party") << ""
                                            << "浴巾"
                                            << "T1"
                                            << "lend" << 5 << "请选择客单!";
        QTest::newRow("lend without goods") << "KP1"
                                            << ""
                                            << "T1"
                                            << "lend" << 5 << "请输入租借物品!";
        // Together with the next row this fixes the limit: -1 is refused, while 0 is accepted and
        // stores the loan.
        QTest::newRow("negative fee") << "KP1"
                                      << "浴巾"
                                      << "T1"
                                      << "lend" << -1 << "租借费不能小于0!";
        QTest::newRow("free loan") << "KP1"
                                   << "浴巾"
                                   << "T1"
                                   << "lend" << 0 << "";
        // A return needs its goods checked too, because returning a loan that was never stored
        // inserts it, so lend may not have looked at the fields before.
        QTest::newRow("return without goods") << "KP1"
                                              << ""
                                              << "T1"
                                              << "giveBack" << 0 << "请输入租借物品!";
        QTest::newRow("negative compensation") << "KP1"
                                               << "浴巾"
                                               << "T1"
                                               << "compensate" << -2 << "赔偿费不能小于0!";
        QTest::newRow("void without label") << "KP1"
                                            << "浴巾"
                                            << ""
                                            << "void" << 0 << "请输入标签号码!";
    }
    void rentalChecks()
    {
        QFETCH(QString, party);
        QFETCH(QString, goods);
        QFETCH(QString, label);
        QFETCH(QString, operation);
        QFETCH(int, amount);
        QFETCH(QString, refusal);
        Station<ItemRentals> s(db());
        s.book.search({});
        // The loan exists only in the dataset at this point. Whether it reaches the table depends
        // on the operation below.
        s.book.start("李收银", kStart);
        s.rows.setValue("KTSN", party);
        s.rows.setValue("GoodsName", goods);
        s.rows.setValue("BiaoQianLabel", label);
        RegisterBook::Result r;
        if (operation == u"lend")
            r = s.book.lend(Money::fromInt(amount));
        else if (operation == u"giveBack")
            r = s.book.giveBack("李收银", kStart);
        else if (operation == u"compensate")
            r = s.book.compensate(Money::fromInt(amount), "李收银", kStart);
        else
            r = s.book.voidLoan("李收银", kStart);
        QCOMPARE(r.message, refusal);
        // A refusal must come before anything is written, so the table stays empty. An accepted
        // operation leaves exactly one row, inserted by that operation.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM KF_FwWpInOut").toInt(),
                 refusal.isEmpty() ? 1 : 0);
    }

    // Lost and found: registered cases move once; the required fields come first.
    void lostStates_data()
    {
        // The codes differ from the other registers: here a void case is ZF and SC means deleted,
        // while for deposits and rentals SC is the void state.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("to");
        QTest::newRow("claimed") << "DJ"
                                 << "claim"
                                 << ""
                                 << "OK";
        QTest::newRow("voided") << "DJ"
                                << "void"
                                << ""
                                << "ZF";
        QTest::newRow("deleted") << "DJ"
                                 << "delete"
                                 << ""
                                 << "SC";
        QTest::newRow("claimed again") << "OK"
                                       << "claim"
                                       << "已被认领,请核查!"
                                       << "OK";
        // As with deposits, a refused edit has its own ending, so a claimed case answers save and
        // claim with different texts.
        QTest::newRow("claimed edited") << "OK"
                                        << "save"
                                        << "已被认领,不能编辑!"
                                        << "OK";
        QTest::newRow("voided claimed") << "ZF"
                                        << "claim"
                                        << "已被作废,请核查!"
                                        << "ZF";
        QTest::newRow("voided deleted") << "ZF"
                                        << "delete"
                                        << "已被作废,请核查!"
                                        << "ZF";
        QTest::newRow("deleted voided") << "SC"
                                        << "void"
                                        << "已被删除,请核查!"
                                        << "SC";
        QTest::newRow("deleted edited") << "SC"
                                        << "save"
                                        << "已被删除,不能编辑!"
                                        << "SC";
    }
    void lostStates()
    {
        QFETCH(QString, from);
        QFETCH(QString, operation);
        QFETCH(QString, refusal);
        QFETCH(QString, to);
        insertRow(db(), "KF_FwLostProperty", "SWDH", "Bam240310093015", from, "SwTitle");
        Station<LostFound> s(db());
        s.book.search({});
        s.rows.edit();
        // Claiming asks for RlOperator and voiding for ClOperator, as lostChecks shows. Both are
        // filled here, so that a refusal can only come from the stored state.
        s.rows.setValue("RlOperator", "张三");
        s.rows.setValue("ClOperator", "王经理");
        RegisterBook::Result r;
        if (operation == u"claim")
            r = s.book.claim("李收银", kStart);
        else if (operation == u"void")
            r = s.book.voidCase("李收银", kStart);
        else if (operation == u"delete")
            r = s.book.deleteCase("李收银", kStart);
        else
            r = s.book.save();
        QCOMPARE(r.message, refusal);
        // For a deleted case the lookup must still find the row and report SC, since deletion is a
        // change of status here and not a DELETE.
        QCOMPARE(s.book.storedStatus("Bam240310093015"), to);
        // Deleting keeps the row.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM KF_FwLostProperty").toInt(), 1);
    }

    void lostChecks_data()
    {
        // The refused rows each leave out one field that their operation asks for. The claimant
        // column is blank in the save and void rows, because neither of those operations requires
        // it.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("claimant");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no number") << ""
                                   << "钱包"
                                   << "SW"
                                   << ""
                                   << "save"
                                   << "请输入单据编号!";
        QTest::newRow("no name") << "Bam1"
                                 << ""
                                 << "SW"
                                 << ""
                                 << "save"
                                 << "请输入失(拾)物名称!";
        QTest::newRow("no kind") << "Bam1"
                                 << "钱包"
                                 << ""
                                 << ""
                                 << "save"
                                 << "请选择类型!";
        QTest::newRow("saved") << "Bam1"
                               << "钱包"
                               << "JD"
                               << ""
                               << "save"
                               << "";
        // Claiming insists on RlOperator but not on the title: the row after this one has a blank
        // title, which save would refuse, and still goes through.
        QTest::newRow("claim without claimant") << "Bam1"
                                                << "钱包"
                                                << "SW"
                                                << ""
                                                << "claim"
                                                << "请输入认领人!";
        // A case never saved is stored directly claimed.
        QTest::newRow("claimed unsaved") << "Bam1"
                                         << ""
                                         << "SW"
                                         << "张三"
                                         << "claim"
                                         << "";
        // This slot sets no ClOperator in any run. The operator passed to voidCase does not stand
        // in for it, so the void is refused.
        QTest::newRow("void without staff") << "Bam1"
                                            << "钱包"
                                            << "SW"
                                            << ""
                                            << "void"
                                            << "请输入作废经手人!";
    }
    void lostChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, title);
        QFETCH(QString, kind);
        QFETCH(QString, claimant);
        QFETCH(QString, operation);
        QFETCH(QString, refusal);
        Station<LostFound> s(db());
        s.book.search({});
        s.book.start("李收银", kStart);
        // Replaces the number that start made from the clock. Without this the row for a missing
        // number could not be tested, as a started case already has one.
        s.rows.setValue("SWDH", number);
        s.rows.setValue("SwTitle", title);
        s.rows.setValue("SwLxID", kind);
        s.rows.setValue("RlOperator", claimant);
        RegisterBook::Result r;
        if (operation == u"save")
            r = s.book.save();
        else if (operation == u"claim")
            r = s.book.claim("李收银", kStart);
        else
            r = s.book.voidCase("李收银", kStart);
        QCOMPARE(r.message, refusal);
        // Nothing may be stored after a refusal, and an accepted save or claim inserts exactly one
        // case.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM KF_FwLostProperty").toInt(),
                 refusal.isEmpty() ? 1 : 0);
        // The case was never saved before the claim, so finding OK under the typed number shows
        // that one insert stored both the number and the claimed state.
        if (operation == u"claim" && refusal.isEmpty())
            QCOMPARE(s.book.storedStatus("Bam1"), QStringLiteral("OK"));
    }

    // Two stations show the same item held or lent; the second to move it is refused with
    // the state the first left, and the row keeps the first station's move.
    void twoStationsReturnSameItem_data()
    {
        QTest::addColumn<QString>("registerName");
        QTest::newRow("rental") << "rental";
        QTest::newRow("deposit") << "deposit";
        QTest::newRow("lost") << "lost";
    }
    void twoStationsReturnSameItem()
    {
        QFETCH(QString, registerName);
        if (registerName == u"rental") {
            // GoodsName is planted because giveBack refuses a loan without goods, and the first
            // station's return has to succeed.
            insertRow(db(), "KF_FwWpInOut", "JcDh", "20240310093015250", "OUT", "GoodsName");
            Station<ItemRentals> a(db()), b(db());
            // Both stations load the loan before either one moves it, so b still shows OUT when a
            // has already stored IN. Searching b later would remove the conflict being tested.
            a.book.search({});
            b.book.search({});
            QVERIFY(a.book.giveBack("前台一", kStart).done());
            const auto r = b.book.compensate(Money::fromInt(20), "前台二", kStart);
            // A lost race is reported as the outcome Moved, with the state found in the database
            // in status. movedMessage turns that state into the operator's text.
            QCOMPARE(r.outcome, RegisterBook::Outcome::Moved);
            QCOMPARE(ItemRentals::movedMessage(r.status), QStringLiteral("已被归还,请核查!"));
            // The window tells the operator and shows the row as it stands.
            QVERIFY(!showRegisterResult(app->ctx(), b.book, r, "赔偿操作失败!", "",
                                        &ItemRentals::movedMessage));
            // showRegisterResult returned false for the refused move and has put the text from
            // movedMessage, not the general failure text, in the prompt.
            QCOMPARE(app->prompt.last(), QStringLiteral("已被归还,请核查!"));
            // b loaded the row as OUT, so reading IN here shows that its own rows were brought up
            // to date, and the next check that no edit is left pending.
            QCOMPARE(b.book.status(), QStringLiteral("IN"));
            QVERIFY(!b.rows.isEditing());
            // Only the first five characters count, so the fee may be written as 0 or 0.00. Had
            // the second station's compensation of 20 been stored, the text would start with
            // 前台一/2.
            QCOMPARE(db().scalar("SELECT InOperator || '/' || PeiChangFY FROM KF_FwWpInOut")
                         .toString()
                         .left(5),
                     QStringLiteral("前台一/0"));
        } else if (registerName == u"deposit") {
            insertRow(db(), "KF_WpJiCun", "JcDhID", "240310093000", "JC");
            Station<DepositBook> a(db()), b(db());
            a.book.search({});
            b.book.search({});
            QVERIFY(a.book.takeBack("前台一", kStart, false).done());
            // An edit of the ticket is refused as well as a second take-back.
            b.rows.edit();
            b.rows.setValue("CunFangWz", "B柜");
            auto r = b.book.save();
            // The edit was made on a ticket b still saw as held, so save has to compare with the
            // stored state, and it hands back QH.
            QCOMPARE(r.outcome, RegisterBook::Outcome::Moved);
            QCOMPARE(r.status, QStringLiteral("QH"));
            // The refused edit is dropped before the list is read again. From here on b knows the
            // ticket is taken, so the second take-back tests a refusal on fresh rows instead of
            // outdated ones.
            b.book.discard();
            b.book.search({});
            b.rows.first();
            QCOMPARE(b.book.takeBack("前台二", kStart, false).message,
                     QStringLiteral("已被取走,请核查!"));
            // CunFangWz must be empty text: a stored B柜 would show up behind the name, and a NULL
            // would make the whole joined value NULL.
            QCOMPARE(db().scalar("SELECT OutOperator || CunFangWz FROM KF_WpJiCun").toString(),
                     QStringLiteral("前台一"));
        } else {
            insertRow(db(), "KF_FwLostProperty", "SWDH", "Bam240310093015", "DJ");
            Station<LostFound> a(db()), b(db());
            a.book.search({});
            b.book.search({});
            a.rows.edit();
            a.rows.setValue("RlOperator", "张三");
            QVERIFY(a.book.claim("前台一", kStart).done());
            b.rows.edit();
            // The staff field is filled so that voidCase gets past its own required-field check
            // and the refusal comes from the other station's claim.
            b.rows.setValue("ClOperator", "王经理");
            const auto r = b.book.voidCase("前台二", kStart);
            QCOMPARE(r.outcome, RegisterBook::Outcome::Moved);
            QCOMPARE(LostFound::movedMessage(r.status), QStringLiteral("已被认领,请核查!"));
            QCOMPARE(b.book.storedStatus("Bam240310093015"), QStringLiteral("OK"));
        }
    }

    // Records started in the same second (or millisecond) at two stations both store;
    // a number the operator typed that is taken is refused.
    void clockNumbers_data()
    {
        // second is the next number after first: deposits and lost property count on by one
        // second, 15 to 16, and rentals by one millisecond, 250 to 251.
        QTest::addColumn<QString>("registerName");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("deposit") << "deposit"
                                 << "240310093015"
                                 << "240310093016";
        QTest::newRow("rental") << "rental"
                                << "20240310093015250"
                                << "20240310093015251";
        QTest::newRow("lost") << "lost"
                              << "Bam240310093015"
                              << "Bam240310093016";
    }
    void clockNumbers()
    {
        QFETCH(QString, registerName);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Runs the same steps for the three registers through their base class. The checks inside
        // return from the lambda only, not from the test slot, so steps added after a call to it
        // would still run when one of them fails.
        auto both = [&](RegisterBook& a, RegisterBook& b, auto start, auto store) {
            // A select that matches nothing opens the dataset with the table's columns and no
            // rows, which avoids the search of each register with its own filter type.
            a.rows().open(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(a.table()));
            b.rows().open(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(b.table()));
            // Both records are started before either is stored, so both carry the same number. The
            // clash can only come to light when the second one is stored.
            start(a);
            start(b);
            QCOMPARE(a.rows().text(a.keyField()), first);
            QCOMPARE(b.rows().text(b.keyField()), first);
            QVERIFY(store(a).done());
            QVERIFY(store(b).done());
            // The new number must also stand in b's own row, so the operator sees the number under
            // which the record was stored.
            QCOMPARE(b.rows().text(b.keyField()), second);
            // Typed over by the operator: the taken number is refused.
            start(a);
            // The value is one that start itself could have made, but it is now set by hand. A
            // generated number moves on when it is taken, whereas this one must be answered with
            // Duplicate and not changed silently.
            a.rows().setValue(a.keyField(), first);
            QCOMPARE(store(a).outcome, RegisterBook::Outcome::Duplicate);
        };
        if (registerName == u"deposit") {
            Station<DepositBook> a(db()), b(db());
            both(
                a.book, b.book,
                [](RegisterBook& r) {
                    // The cast holds because this branch passes only DepositBook objects to both.
                    // The other two branches follow the same pattern with their own class.
                    static_cast<DepositBook&>(r).start("李收银", kStart);
                    r.rows().setValue("JcLabel", "L1");
                },
                [](RegisterBook& r) { return static_cast<DepositBook&>(r).save(); });
        } else if (registerName == u"rental") {
            Station<ItemRentals> a(db()), b(db());
            both(
                a.book, b.book,
                [](RegisterBook& r) {
                    static_cast<ItemRentals&>(r).start("李收银", kStart);
                    // Party and goods are what lend asks for. Without them store would be refused
                    // before the number is ever tried.
                    r.rows().setValue("KTSN", "KP1");
                    r.rows().setValue("GoodsName", "浴巾");
                },
                [](RegisterBook& r) {
                    return static_cast<ItemRentals&>(r).lend(Money::fromInt(5));
                });
        } else {
            Station<LostFound> a(db()), b(db());
            both(
                a.book, b.book,
                [](RegisterBook& r) {
                    static_cast<LostFound&>(r).start("李收银", kStart);
                    r.rows().setValue("SwTitle", "钱包");
                },
                [](RegisterBook& r) { return static_cast<LostFound&>(r).save(); });
        }
    }

    // Take-outs at the same time of day on other days, or at once from two stations,
    // get numbers of their own.
    void takeOutNumbers()
    {
        Dataset list(&db());
        CashTakeOut logic(app->ctx(), list);
        const CashTakeOut::Entry e{"张经理", "100", ""};
        // The number is the time of day to the millisecond, with no date in it, so the same moment
        // on another day gives the same number. save is not handed a time and takes it from the
        // app's clock.
        QCOMPARE(logic.save(e, "2024-03-10", "早班"), QStringLiteral("093015250"));
        // addDays keeps the time, so this save starts from 093015250 again, finds it taken and
        // gets 093015251. The next one, with the clock unchanged, has to pass over both and gets
        // 093015252.
        app->clock.set(kStart.addDays(1));
        QCOMPARE(logic.save(e, "2024-03-11", "早班"), QStringLiteral("093015251"));
        QCOMPARE(logic.save(e, "2024-03-11", "早班"), QStringLiteral("093015252"));
        // The returned numbers were compared above; this checks that three different ones were
        // really stored.
        QCOMPARE(db().scalar("SELECT COUNT(DISTINCT KTSN) FROM CY_OpenXFK").toInt(), 3);
    }

    void takeOutEntry_data()
    {
        QTest::addColumn<QString>("taker");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("refusal");
        // A name made of blanks counts as missing, so testing for an empty string alone would not
        // be enough.
        QTest::newRow("no taker") << "  "
                                  << "100"
                                  << "请输入取款人!";
        QTest::newRow("no amount") << "张经理"
                                   << ""
                                   << "请输入取走现金!";
        QTest::newRow("zero") << "张经理"
                              << "0"
                              << "请输入取走现金!";
        QTest::newRow("negative") << "张经理"
                                  << "-5"
                                  << "请输入取走现金!";
        QTest::newRow("not a number") << "张经理"
                                      << "abc"
                                      << "请输入取走现金!";
        // Shows that the limit lies just above zero: 0.01 passes while 0 is refused, so the amount
        // may not be cut to whole units before the check.
        QTest::newRow("cents") << "张经理"
                               << "0.01"
                               << "";
    }
    void takeOutEntry()
    {
        QFETCH(QString, taker);
        QFETCH(QString, amount);
        QFETCH(QString, refusal);
        // Called without an object, so the entry is judged before any number is made or row
        // written. The third field is left blank in every run and must not cause a refusal.
        QCOMPARE(CashTakeOut::refusal({taker, amount, {}}), refusal);
    }

    // The list filters by 经手人 exactly; a blank filter lists every operator.
    void takeOutSearch_data()
    {
        // Three take-outs lie on the searched day, two of them by the operator in the exact row.
        // The blank filter consists of spaces and must count as no filter.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows");
        QTest::newRow("blank") << "  " << 3;
        QTest::newRow("exact") << "李收银" << 2;
        QTest::newRow("part of a name") << "李" << 0;
        QTest::newRow("hostile") << "' OR '1'='1" << 0;
    }
    void takeOutSearch()
    {
        QFETCH(QString, filter);
        QFETCH(int, rows);
        // The names are plain char literals in UTF-8, hence the fromUtf8 when they are bound
        // below.
        const char* ops[] = {"李收银", "李收银", "王收银"};
        for (int i = 0; i < 3; ++i)
            db().exec(
                "INSERT INTO CY_OpenXFK (OpLsh, KTSN, MokuanID, HandTypeID, Operator, "
                "CreateDate, DepositMoney) VALUES (:id, :k, 'SN', 'QTKD', :o, '2024-03-10', 10)",
                {{"id", QString::number(i)},
                 {"k", QString::number(i)},
                 {"o", QString::fromUtf8(ops[i])}});
        // A fourth take-out one day later by the same operator. If the date range were ignored,
        // the blank filter would give 4 rows instead of 3 and the exact one 3 instead of 2.
        db().exec(
            "INSERT INTO CY_OpenXFK (OpLsh, KTSN, MokuanID, HandTypeID, Operator, CreateDate) "
            "VALUES ('x', 'x', 'SN', 'QTKD', '李收银', '2024-03-11')");
        Dataset list(&db());
        // Both ends of the range are the same day, so they must be inclusive. The logic object is
        // a temporary that is gone after this statement, while the rows it loaded stay in list.
        CashTakeOut(app->ctx(), list).search("2024-03-10", "2024-03-10", filter);
        QCOMPARE(list.rowCount(), rows);
    }

    // Typed search values are data: quotes, wildcards and SQL text match only themselves.
    void hostileSearches_data()
    {
        QTest::addColumn<QString>("registerName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::newRow("deposit quote") << "deposit"
                                       << "' OR '1'='1" << 0;
        QTest::newRow("deposit statement") << "deposit"
                                           << "1'; DROP TABLE KF_WpJiCun; --" << 0;
        QTest::newRow("rental quote") << "rental"
                                      << "x' OR 1=1 --" << 0;
        // Only 50%折扣 contains a real percent sign, so 1 is right; read as a wildcard it would
        // match all three cases. The underscore in the next row would likewise match all three,
        // but none contains one.
        QTest::newRow("lost percent") << "lost"
                                      << "%" << 1;
        QTest::newRow("lost underscore") << "lost"
                                         << "_" << 0;
        // The loser filter finds its text anywhere in the name: 三 stands at the end of the names
        // in A1 and A2.
        QTest::newRow("lost part of name") << "lost"
                                           << "三" << 2;
        QTest::newRow("lost quote") << "lost"
                                    << "张' OR '1'='1" << 0;
    }
    void hostileSearches()
    {
        QFETCH(QString, registerName);
        QFETCH(QString, text);
        QFETCH(int, rows);
        // Deposits and rentals get one row each that a filter letting everything through would
        // return, giving 1 where 0 is expected.
        insertRow(db(), "KF_WpJiCun", "JcDhID", "A1", "JC");
        insertRow(db(), "KF_FwWpInOut", "JcDh", "A1", "OUT");
        db().exec("INSERT INTO KF_FwLostProperty (SWDH, Status, SwOperator) VALUES "
                  "('A1', 'DJ', '张三'), ('A2', 'DJ', '李三'), ('A3', 'DJ', '50%折扣')");
        int found = -1;
        if (registerName == u"deposit") {
            Station<DepositBook> s(db());
            DepositBook::Filter f;
            f.ticket = text;
            s.book.search(f);
            found = s.rows.rowCount();
        } else if (registerName == u"rental") {
            Station<ItemRentals> s(db());
            ItemRentals::Filter f;
            f.goods = text;
            s.book.search(f);
            found = s.rows.rowCount();
        } else {
            Station<LostFound> s(db());
            LostFound::Filter f;
            f.loser = text;
            s.book.search(f);
            found = s.rows.rowCount();
        }
        QCOMPARE(found, rows);
        // Checked after every search, whichever register it was for. For the text with DROP TABLE,
        // this query could not succeed if the statement had been carried out.
        QCOMPARE(db().scalar("SELECT COUNT(*) FROM KF_WpJiCun").toInt(), 1);
    }

    // Status, date ranges on the first ten characters and equality boxes combine.
    void depositSearch_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("inRange");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("tickets");
        // The expected order is by ticket number, although the rows are inserted as T3, T1, T2 and
        // sorting by InDateTime would put T2 before T1.
        QTest::newRow("all") << "" << false << "" << QStringList{"T1", "T2", "T3"};
        QTest::newRow("held") << "JC" << false << "" << QStringList{"T1", "T3"};
        // T1 came in at 23:59 on the last day of the range. Compared as a whole string, 2024-03-10
        // 23:59 sorts after 2024-03-10 and would drop out. T2 lies on the same day but is no
        // longer held, so the status filter removes it.
        QTest::newRow("held on the 10th") << "JC" << true << "" << QStringList{"T1"};
        QTest::newRow("label") << "" << false << "L2" << QStringList{"T2"};
    }
    void depositSearch()
    {
        QFETCH(QString, status);
        QFETCH(bool, inRange);
        QFETCH(QString, label);
        QFETCH(QStringList, tickets);
        db().exec("INSERT INTO KF_WpJiCun (JcDhID, Status, JcLabel, InDateTime) VALUES "
                  "('T3', 'JC', 'L3', '2024-03-11 08:00'), ('T1', 'JC', 'L1', '2024-03-10 23:59'),"
                  " ('T2', 'QH', 'L2', '2024-03-10 10:00')");
        Station<DepositBook> s(db());
        DepositBook::Filter f;
        f.status = status;
        f.inRange = inRange;
        // The dates are set even when inRange is false. T3, from the 11th, must then still be
        // listed, which shows that the flag alone switches the range on.
        f.inFrom = f.inTo = "2024-03-10";
        f.label = label;
        s.book.search(f);
        QStringList got;
        for (int r = 0; r < s.rows.rowCount(); ++r)
            got << s.rows.valueAt(r, "JcDhID").toString();
        QCOMPARE(got, tickets);
    }
};

// The moc include has to come after the class: Q_OBJECT is used in a source file here, so the
// generated meta-object code needs the full class definition above it.
KORVANE_TEST_CLASS(TstRegisters)
#include "tst_registers.moc"
