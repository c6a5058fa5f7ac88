/*
 * Runs the order line's edits against a real database and checks the returned outcome, the stored
 * rows and the operation log. Before a test function or data row, init() builds the logic and
 * points its dialog hooks at members of the class, so a test scripts an answer by setting
 * approval, number or reason and then calling the edit. Lines are seeded through the fixture from
 * text pairs and read back as text joined by slashes, which keeps the expectations short. Edits
 * that meet another station are played either by changing the row from inside a hook or by two
 * stations racing on their own contexts. Expected refusals come as a message in the outcome, while
 * a line or bill that moved on in the meantime comes as an exception.
 */
#include "OrderingFixture.h"
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "frontdesk/checkout/tests/DeskTakeover.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "services/Guid.h"

#include <QSqlRecord>

using namespace korvane;

// The order window's line edits over a real database: every refusal leaves the line as
// it was, give-aways count against the daily limit and take their set along, quantities,
// prices, tips and cancels write their line, components and log together.
class TstLineEdits : public QObject {
    Q_OBJECT
    test::OrderingFixture fx;
    // Works on the context of the fixture's app, so it is built after fx.setUp() and released
    // before fx.tearDown().
    std::unique_ptr<LineEditsLogic> edits;
    // Scripted dialogs.
    KeyAuditResult approval;
    // The kinds passed to the approve hook, in call order. An empty list shows that an edit went
    // through, or stopped, without asking for approval.
    QStringList approvalsAsked;
    // An unset value stands for a number pad left without an entry, which is a different case from
    // entering 0.
    std::optional<Money> number;
    QString reason;

    // Adds one row per module for the operator logged in at the time of the call. A new key per
    // row lets a test grant several modules at once without the keys clashing.
    void grant(const QList<int>& modules)
    {
        for (int m : modules)
            fx.db().exec("INSERT INTO Sys_popedom (PopedomSN, OpLsh, ModuleID) VALUES (:k, :o, :m)",
                         {{"k", NewGuidKey()}, {"o", fx.app->ctx().operatorKey()}, {"m", m}});
    }
    // Joins all columns of the row, so comparing two snapshots also catches a write to a column
    // the test does not name. A missing row gives an empty string. NULL and empty text look the
    // same here.
    QString snapshot(const QString& key)
    {
        QSqlQuery q = fx.db().query("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = :k", {{"k", key}});
        QStringList out;
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i).toString();
        return out.join(u'|');
    }
    // Components of a set line, "GiveNumber/isGive/..." per component.
    QString components(const QString& key, const QString& columns)
    {
        QStringList out;
        // The column list goes into the SQL text because a bound value cannot stand for a column
        // name. Sorting by key puts component C1 before C2, so expected strings have a fixed
        // order.
        QSqlQuery q =
            fx.db().query(QStringLiteral("SELECT %1 FROM CY_BuyDish WHERE ParentBuyItemSN = :k AND "
                                         "isItemOfSet = 'y' ORDER BY BuyItemLsh")
                              .arg(columns),
                          {{"k", key}});
        while (q.next()) {
            QStringList row;
            // The number of columns is taken from the commas: "GiveNumber, isGive" has one comma
            // and gives indexes 0 and 1. Pass plain column names only, since a comma inside an SQL
            // function call would be counted as another column.
            for (int i = 0; i <= int(columns.count(u',')); ++i) {
                const QString v = q.value(i).toString();
                bool num = false;
                const double d = v.toDouble(&num);
                // Only text with a decimal point is rewritten, so "2.0000" compares as "2" while a
                // code such as "001" keeps its leading zeros.
                row << (num && v.contains(u'.') ? QString::number(d) : v);
            }
            out << row.join(u'/');
        }
        return out.join(u' ');
    }
    // Seeds a set worth 50 × 2 = 100 with two components at price 0. Extra pairs apply to the set
    // line only, and the returned key is the set's.
    QString setLine(const QString& pairs = {})
    {
        const QString key = fx.orderLine("DishTypeFlag=SET Price=50 Number=2 " + pairs);
        // The components get Number 1 and 2 and keys ending in C1 and C2. The differing quantities
        // show whether an edit of the set overwrites those of its components.
        for (int i = 1; i <= 2; ++i)
            fx.orderLine(QStringLiteral("isItemOfSet=y ParentBuyItemSN=%1 Number=%2 Price=0")
                             .arg(key)
                             .arg(i),
                         key + QStringLiteral("C%1").arg(i));
        return key;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so scripted
    // answers, recorded approvals and hooks replaced by a test do not carry over.
    void init()
    {
        fx.setUp(false);
        edits = std::make_unique<LineEditsLogic>(fx.app->ctx());
        // A fixed date lets tests compare date columns literally; handWrittenLine() expects it in
        // CheckoutDate.
        edits->businessDate = "2024-03-10";
        approval = {};
        approvalsAsked.clear();
        number.reset();
        reason.clear();
        // The hooks capture this and read the members when they are called, not now. A test can
        // therefore change approval, number or reason between two edits without setting the hook
        // again.
        edits->hooks.approve = [this](const QString& kind) {
            approvalsAsked << kind;
            return approval;
        };
        edits->hooks.askNumber = [this] { return number; };
        edits->hooks.giveReason = [this] { return reason; };
        edits->hooks.cancelReason = [this] { return reason; };
        edits->hooks.chooseSaler = [] { return std::pair<QString, QString>{"S01", "推销甲"}; };
    }
    void cleanup()
    {
        // The logic goes first because it was built on the context that the fixture is about to
        // take down.
        edits.reset();
        fx.tearDown();
    }

    // Each edit refuses with its message, in the order the checks run, and writes nothing.
    void refusals_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("pairs");
        // True grants the modules before the edit. False leaves the operator without them, which
        // is how the rows about a missing right are reached.
        QTest::addColumn<bool>("rights");
        QTest::addColumn<QString>("input"); // the number pad's or the box's number
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("warn");

        const QString settled = "所选项目已结帐!";
        const QString noRight = "没有权限,请与系统管理员联系!";
        // The line is also settled, so the row fixes the order of the checks: the ban on giving is
        // reported before the settlement. The next row does the same for a line already given.
        QTest::newRow("give: not allowed") << "give"
                                           << "isCanGive=n isCheckOut=y" << true << ""
                                           << "所选项目不能赠送!" << false;
        QTest::newRow("give: given") << "give"
                                     << "isGive=y isCheckOut=y" << true << ""
                                     << "所选项目已赠送!" << false;
        QTest::newRow("give: settled") << "give"
                                       << "isCheckOut=y" << true << "" << settled << false;
        // The line is given, so the undo would otherwise have something to take back; only the
        // settlement stands in its way.
        QTest::newRow("undo: settled") << "undo"
                                       << "isGive=y isCheckOut=y" << true << "" << settled << false;
        QTest::newRow("undo: not given") << "undo"
                                         << "" << true << ""
                                         << "所选项目不是赠送状态!" << false;
        // Price fixed and line settled at once: the settlement has to be reported first. The next
        // row drops the settlement to reach the fixed-price message.
        QTest::newRow("price: settled")
            << "price"
            << "isCheckOut=y IsMarketPrice=n" << true << "5" << settled << false;
        QTest::newRow("price: fixed") << "price"
                                      << "IsMarketPrice=n" << true << "5"
                                      << "所选项目不允许改单价!" << false;
        // A missing right is reported as a warning, unlike the refusals that come from the state
        // of the line.
        QTest::newRow("price: right") << "price"
                                      << "" << false << "5" << noRight << true;
        QTest::newRow("price: negative") << "price"
                                         << "" << true << "-1"
                                         << "项目单价不能小于0!" << false;
        // Empty input leaves number unset, so the pad hook returns no value. The edit then ends
        // without a message and without a change.
        QTest::newRow("price: pad left") << "price"
                                         << "" << true << ""
                                         << "" << false;
        // The settled flag is set here too, so the missing technician has to be reported before
        // the settlement. The next row adds a technician and gets the settled message.
        QTest::newRow("tip: no technician") << "tip"
                                            << "isCheckOut=y" << true << "5"
                                            << "所选项目未选技师!" << false;
        QTest::newRow("tip: settled")
            << "tip"
            << "WaiterCode=J01 isCheckOut=y" << true << "5" << settled << false;
        QTest::newRow("tip: right") << "tip"
                                    << "WaiterCode=J01" << false << "5" << noRight << true;
        QTest::newRow("tip: negative") << "tip"
                                       << "WaiterCode=J01" << true << "-3"
                                       << "技师小费不能小于0!" << false;
        QTest::newRow("saler: no commission") << "saler"
                                              << "isSaleTc=n" << true << ""
                                              << "所选项目不允许推销提成!" << false;
        QTest::newRow("box: timed") << "box"
                                    << "DishTypeFlag=TIM" << true << "3"
                                    << "所选项目是计时计价项目,不能改数量!" << false;
        QTest::newRow("box: settled") << "box"
                                      << "isCheckOut=y" << true << "3" << settled << false;
        QTest::newRow("box: empty") << "box"
                                    << "" << true << ""
                                    << "输入不合法,须输入合法的实数!" << true;
        // The box receives the typed text itself, so trailing letters make the whole entry
        // invalid; "2x" is not read as 2.
        QTest::newRow("box: text") << "box"
                                   << "" << true << "2x"
                                   << "输入不合法,须输入合法的实数!" << true;
        QTest::newRow("box: zero") << "box"
                                   << "" << true << "0"
                                   << "数量必须大于0!" << false;
        QTest::newRow("box: negative") << "box"
                                       << "" << true << "-2"
                                       << "数量必须大于0!" << false;
        // An input method's full-width minus and digits are the same number.
        QTest::newRow("box: full-width negative") << "box"
                                                  << "" << true << "－２"
                                                  << "数量必须大于0!" << false;
        // A barcode scanned into the box: fourteen digits fit a quantity, not its money.
        QTest::newRow("box: quantity × price beyond range")
            << "box"
            << "Price=300" << true << "99999999999999" << MoneyOutOfRange::text() << true;
        // With price 1 the money equals the quantity, so this row meets the limit itself:
        // 100000000000000 is refused. The largest hand-written price accepted further down is
        // 99999999999999.9999.
        QTest::newRow("box: at range, price 1") << "box"
                                                << "Price=1" << true << "100000000000000"
                                                << MoneyOutOfRange::text() << true;
        QTest::newRow("box: beyond any amount") << "box"
                                                << "" << true << "922337203685477"
                                                << MoneyOutOfRange::text() << true;
        // 333333333333.3334 × 300 = 100000000000000.02, just past the range. One ten-thousandth
        // less gives 99999999999999.99, which quantityBoxAtRange() shows being accepted.
        QTest::newRow("F6: quantity × price beyond range")
            << "number"
            << "Price=300" << true << "333333333333.3334" << MoneyOutOfRange::text() << true;
        // The same refusals as for the box, reached through ChangeNumber(), which takes a Money
        // from the pad hook. There is no row for bad text because the pad hands over a number, not
        // text.
        QTest::newRow("F6: timed") << "number"
                                   << "DishTypeFlag=TIM" << true << "3"
                                   << "所选项目是计时计价项目,不能改数量!" << false;
        QTest::newRow("F6: settled") << "number"
                                     << "isCheckOut=y" << true << "3" << settled << false;
        QTest::newRow("F6: zero") << "number"
                                  << "" << true << "0"
                                  << "数量必须大于0!" << false;
        QTest::newRow("cancel: settled") << "cancel"
                                         << "isCheckOut=y" << true << "" << settled << false;
        QTest::newRow("start: settled")
            << "start"
            << "DishTypeFlag=TIM isCheckOut=y" << true << "" << settled << false;
        QTest::newRow("start: not timed") << "start"
                                          << "" << true << ""
                                          << "所选项目不需计时消费!" << false;
        // Status 77 is a running clock and 88 a stopped one; clocks() shows StartClock() and
        // StopClock() writing these values.
        QTest::newRow("start: running") << "start"
                                        << "DishTypeFlag=TIM Status=77" << true << ""
                                        << "已起钟,不能操作!" << false;
        QTest::newRow("start: stopped") << "start"
                                        << "DishTypeFlag=TIM Status=88" << true << ""
                                        << "已落钟,不能操作!" << false;
        // A stopped clock cannot be stopped again, which keeps the recorded end time from being
        // moved.
        QTest::newRow("stop: stopped") << "stop"
                                       << "DishTypeFlag=TIM Status=88" << true << ""
                                       << "已落钟,不能操作!" << false;
        QTest::newRow("stop: not timed") << "stop"
                                         << "" << true << ""
                                         << "所选项目不需计时消费!" << false;
        QTest::newRow("technician: no service") << "waiter"
                                                << "isNeedWaiter=n" << true << ""
                                                << "所选项目不需要技师!" << false;
        // The line does need a technician, so the check on the service passes and the missing
        // right is what refuses.
        QTest::newRow("technician: right") << "waiter"
                                           << "isNeedWaiter=y" << false << "" << noRight << true;
        QTest::newRow("shift: no service") << "shift"
                                           << "isNeedWaiter=n" << true << ""
                                           << "所选项目不需技师!" << false;
        // The line needs a technician but has none, so there is no one whose shift type could
        // change. The next row names one in order to get as far as the check of the right.
        QTest::newRow("shift: no technician") << "shift"
                                              << "isNeedWaiter=y" << true << ""
                                              << "所选项目未指定技师!" << false;
        QTest::newRow("shift: right")
            << "shift"
            << "isNeedWaiter=y WaiterCode=J01" << false << "" << noRight << true;
        QTest::newRow("swap: settled")
            << "swap"
            << "isNeedWaiter=y isCheckOut=y" << true << "" << settled << false;
        QTest::newRow("swap: no service") << "swap"
                                          << "isNeedWaiter=n" << true << ""
                                          << "所选项目不需技师!" << false;
        // The approval is left at its default from init(). The swap ends with neither a message
        // nor a warning, so the empty text is the expected result here.
        QTest::newRow("swap: not approved") << "swap"
                                            << "isNeedWaiter=y" << true << ""
                                            << "" << false;
        QTest::newRow("time: settled")
            << "time"
            << "DishTypeFlag=TIM isCheckOut=y" << true << "" << settled << false;
        QTest::newRow("time: not timed") << "time"
                                         << "" << true << ""
                                         << "所选项目不需计时消费!" << false;
        QTest::newRow("slip: not timed") << "slip"
                                         << "" << true << ""
                                         << "所选项目不是计时计价项目!" << false;
    }
    void refusals()
    {
        QFETCH(QString, op);
        QFETCH(QString, pairs);
        QFETCH(bool, rights);
        QFETCH(QString, input);
        QFETCH(QString, message);
        QFETCH(bool, warn);
        if (rights)
            grant({270, 519, 701});
        // Fills the number pad for the edits that ask through it. The box rows pass the raw input
        // instead, so bad text and full-width digits reach QuantityBox() unparsed.
        if (!input.isEmpty())
            number = Money::fromString(input);
        const QString key = fx.orderLine(pairs);
        // Taken after seeding and before the edit, so that any difference later on comes from the
        // edit.
        const QString before = snapshot(key);
        EditOutcome out;
        // An op in the data table needs a branch here. Without one nothing is called, and the
        // checks below would look at a default-constructed outcome.
        if (op == u"give")
            out = edits->GiveItem(key);
        else if (op == u"undo")
            out = edits->UndoGive(key);
        else if (op == u"price")
            out = edits->ChangePrice(key);
        else if (op == u"tip")
            out = edits->ChangeFee(key);
        else if (op == u"saler")
            out = edits->ChooseSaler(key);
        else if (op == u"box")
            out = edits->QuantityBox(key, input, true);
        else if (op == u"number")
            out = edits->ChangeNumber(key, true);
        else if (op == u"cancel")
            out = edits->CancelLine(key);
        else if (op == u"start")
            out = edits->StartClock(key);
        else if (op == u"stop")
            out = edits->StopClock(key);
        else if (op == u"waiter")
            out = edits->CanChangeWaiter(key);
        else if (op == u"shift")
            out = edits->CanChangeShiftType(key);
        else if (op == u"swap")
            out = edits->CanSwapItem(key);
        else if (op == u"time")
            out = edits->CanChangeTime(key);
        else if (op == u"slip")
            out = edits->CheckTimedSlip(key);
        QCOMPARE(out.message, message);
        QCOMPARE(out.warning, warn);
        QVERIFY(!out.changed);
        // A refusal has to leave no trace in either place: the row is the same in all columns and
        // the operation log is empty.
        QCOMPARE(snapshot(key), before);
        QCOMPARE(fx.operateLog(), QStringList());
    }

    // The largest quantity whose money the books still hold goes in, once the operator
    // confirms a quantity that large; refused, it leaves the line as it was.
    void quantityBoxAtRange()
    {
        // 333333333333.3333 × 300 = 99999999999999.99, which still lies below the 100000000000000
        // refused in refusals().
        const QString key = fx.orderLine("Price=300");
        QStringList asked;
        bool confirm = false;
        // Captures locals by reference, so flipping confirm below changes the answer of the same
        // hook. It must not be called after this function returns; init() builds a new logic
        // object for the next test.
        edits->hooks.confirm = [&](const QString& q) {
            asked << q;
            return confirm;
        };
        QVERIFY(!edits->QuantityBox(key, "333333333333.3333", true).changed);
        QCOMPARE(asked, QStringList{QString("数量333333333333.3333过大,确认是否继续?")});
        // The operator said no, so the line still has the quantity 1 it was seeded with.
        QCOMPARE(Money::fromVariant(fx.db().scalar("SELECT Number FROM CY_BuyDish WHERE BuyItemLsh = :k",
                                                   {{"k", key}})),
                 Money::fromInt(1));
        confirm = true;
        QVERIFY(edits->QuantityBox(key, "333333333333.3333", true).changed);
        // Compared as Money rather than text, so the check covers all four decimals without
        // depending on how the driver writes a large number.
        QCOMPARE(Money::fromVariant(fx.db().scalar("SELECT Number FROM CY_BuyDish WHERE BuyItemLsh = :k",
                                                   {{"k", key}})),
                 Money::fromString("333333333333.3333"));
    }

    // Who approves a give-away and why, by the venue's and the operator's settings.
    void giveApprover_data()
    {
        QTest::addColumn<QString>("settings"); // isGiveAudit/isGiveItemAudit/isGiveReason
        QTest::addColumn<QString>("answer");   // the approval's or the reason picker's
        QTest::addColumn<QString>("expected"); // KeyAuditOperator/KeyAuditMemo/isGive
        QTest::addColumn<QString>("asked");

        // With no audit and no reason asked for, the operator is recorded as his own approver and
        // a standing phrase is stored as the reason.
        QTest::newRow("no audit, no reason") << "n/n/n"
                                             << ""
                                             << "王前台/没说明原因/y"
                                             << "";
        // The venue demands an audit but the operator's account carries the right, so no approval
        // is asked and the result equals that of the row above.
        QTest::newRow("own right") << "y/y/n"
                                   << ""
                                   << "王前台/没说明原因/y"
                                   << "";
        QTest::newRow("reason asked") << "n/n/y"
                                      << "生日"
                                      << "王前台/生日/y"
                                      << "";
        // The answer "n" means the picker was left. The line then stays ungiven with approver and
        // reason empty, which reads back as "//n".
        QTest::newRow("reason given up") << "n/n/y"
                                         << "n"
                                         << "//n"
                                         << "";
        // The approver's name is stored instead of the logged-in operator's, together with the
        // text that came with the approval.
        QTest::newRow("approved") << "y/n/y"
                                  << "老客户"
                                  << "李经理/老客户/y"
                                  << "GiveItem";
        QTest::newRow("refused") << "y/n/n"
                                 << "n"
                                 << "//n"
                                 << "GiveItem";
    }
    void giveApprover()
    {
        QFETCH(QString, settings);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QFETCH(QString, asked);
        const QStringList s = settings.split(u'/');
        // The first and third settings belong to the venue; the second, the operator's own right,
        // goes into his account below.
        fx.config("isGiveAudit", s[0]);
        fx.config("isGiveReason", s[2]);
        // A limit of 1000 keeps the daily allowance out of the way of a line worth 30, so only the
        // approval path decides.
        fx.account("isGiveItemAudit=" + s[1] + " UpLimit=1000");
        fx.app->addOperator("0201", "李经理", "pw");
        // Give-aways count against the approver, so the manager needs a limit of his own for the
        // approved row to go through.
        fx.db().exec("UPDATE Sys_Account SET UpLimit = 1000 WHERE EmployeName = '李经理'");
        // A refusal is the answer "n" with an empty name. Any other text is the reason that goes
        // with the approval.
        approval = {answer, answer == u"n" ? QString() : QStringLiteral("李经理"), "0201"};
        reason = answer;
        const QString key = fx.orderLine("Price=30");
        const EditOutcome out = edits->GiveItem(key);
        // Refusing or giving up is no error: the outcome has no message in these rows, and only
        // the stored columns and the approvals asked tell them apart.
        QCOMPARE(out.message, QString());
        QCOMPARE(fx.lineField(key, "KeyAuditOperator, KeyAuditMemo, isGive"), expected);
        QCOMPARE(approvalsAsked.join(u','), asked);
    }

    // The day's give-aways of the approver may reach his limit but not pass it; a set is
    // given and taken back with its components, and the undo keeps state and rate.
    void giveAwayLimitAndUndoOnSet()
    {
        // 30 is already given today and the set adds 50 × 2 = 100, so the total of 130 passes 120.
        // The rate of 0.8 does not help: with it the total would be 30 + 80 = 110 and would fit,
        // so the full price is what counts.
        fx.account("UpLimit=120");
        fx.orderLine("isGive=y KeyAuditOperator=王前台 Price=30 Memo=赠送");
        const QString set = setLine("AgioRate=0.8");
        const QString before = snapshot(set);
        QCOMPARE(edits->GiveItem(set).message, QString("大于日赠送额度,不能操作!"));
        QCOMPARE(snapshot(set), before);
        QCOMPARE(components(set, "GiveNumber, isGive"), QString("0/n 0/n"));

        // The total of 130 now equals the limit, and reaching the limit is allowed.
        fx.account("UpLimit=130");
        QVERIFY(edits->GiveItem(set).changed);
        // Giving sets the rate from 0.8 to 1 and GiveNumber to the set's quantity.
        QCOMPARE(fx.lineField(set, "Memo, Status, isGive, AgioRate, GiveNumber"),
                 QString("赠送/1/y/1/2"));
        // Both components get GiveNumber 2 from the set, although their own quantities are 1 and
        // 2.
        QCOMPARE(components(set, "GiveNumber, isGive, isCanGive"), QString("2/y/y 2/y/y"));

        QVERIFY(edits->UndoGive(set).changed);
        // The undo clears the memo, the flag and GiveNumber. It does not bring back the rate of
        // 0.8, and the approver's name stays on the line.
        QCOMPARE(fx.lineField(set, "Memo, Status, isGive, AgioRate, GiveNumber, KeyAuditOperator"),
                 QString("/1/n/1/0/王前台"));
        QCOMPARE(components(set, "GiveNumber, isGive"), QString("0/n 0/n"));
    }

    // The same price still logs; a first tip is not logged, a changed one is.
    void priceAndTipLogs()
    {
        grant({270, 519});
        const QString key = fx.orderLine("WaiterCode=J01 Price=10");
        // Equals the seeded price, to show that confirming an unchanged price counts as a change
        // and is logged as 10->10.
        number = Money::fromInt(10);
        QVERIFY(edits->ChangePrice(key).changed);
        number = Money::fromString("12.5");
        QVERIFY(edits->ChangePrice(key).changed);
        number = Money::fromInt(20);
        QVERIFY(edits->ChangeFee(key).changed);
        number = Money::fromInt(30);
        QVERIFY(edits->ChangeFee(key).changed);
        QCOMPARE(fx.lineField(key, "Price, FeeMoney"), QString("12.5/30"));
        // Four edits leave three log rows because the first tip, up to 20, is missing. The last
        // field of a row is the approver, empty here since none was asked.
        QCOMPARE(fx.operateLog(),
                 QStringList({"JG|001房的项目项目单价10->10|", "JG|001房的项目项目单价10->12.5|",
                              "XF|001房的项目项目,J01小费20->30|"}));
    }

    // A line another station changed, cancelled, settled or deleted while the number pad
    // was open is refused, and the edit writes neither the line nor its log.
    void editOfAChangedLineIsRefused_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("left"); // Price/isCheckOut/isCancel afterwards
        QTest::newRow("settled") << "UPDATE CY_BuyDish SET isCheckOut = 'y'"
                                 << "10/y/n";
        QTest::newRow("cancelled") << "UPDATE CY_BuyDish SET isCancel = 'y'"
                                   << "10/n/y";
        QTest::newRow("repriced") << "UPDATE CY_BuyDish SET Price = 11"
                                  << "11/n/n";
        // The columns compared afterwards look the same as before the edit, so this row shows that
        // a changed Number alone is enough to refuse a new price.
        QTest::newRow("quantity changed") << "UPDATE CY_BuyDish SET Number = 3"
                                          << "10/n/n";
        QTest::newRow("deleted") << "DELETE FROM CY_BuyDish"
                                 << "<none>";
    }
    void editOfAChangedLineIsRefused()
    {
        QFETCH(QString, other);
        QFETCH(QString, left);
        grant({270});
        const QString key = fx.orderLine("Price=10 Number=1");
        // The pad opens after the edit has read the line and before it writes. Running the other
        // station's statement inside the hook therefore places the change exactly between the two,
        // without a second thread.
        edits->hooks.askNumber = [&] {
            fx.db().exec(other);
            return std::optional<Money>(Money::fromInt(20));
        };
        QVERIFY_THROWS_EXCEPTION(LineChangedError, edits->ChangePrice(key));
        // The row must show what the other station left behind, never the 20 entered at the pad.
        QCOMPARE(fx.lineField(key, "Price, isCheckOut, isCancel"), left);
        QCOMPARE(fx.operateLog(), QStringList());
    }

    // Two stations repricing one line at once: one of them is refused unless it read the
    // line after the other's change, so no change starts from a price already replaced.
    void twoStationsRepriceOneLine()
    {
        grant({270});
        const QString op = fx.app->ctx().operatorKey();
        const QString key = fx.orderLine("Price=10 Number=1");
        QStringList lost;
        const QList<QStringList> results =
            test::Race(fx.app->databases().branch(), 2)
                .run(
                    20,
                    [&](Db&, int station, int) {
                        // Each racer has its own context, station name and logic object, while the
                        // line and the operator are the same. The race is thus between two
                        // stations, not between two users.
                        test::StationContext st(*fx.app, QStringLiteral("DESK%1").arg(station + 1));
                        st.loginAs(op);
                        LineEditsLogic own(st.ctx());
                        // The stations enter different prices, 20 and 30, so the log tells whose
                        // change a later one started from.
                        own.hooks.askNumber = [station] {
                            return std::optional<Money>(Money::fromInt(station == 0 ? 20 : 30));
                        };
                        return own.ChangePrice(key).changed ? QStringLiteral("ok")
                                                            : QStringLiteral("not changed");
                    },
                    [&](int) {
                        // Puts the line back to 10 and empties the log before a round, so the
                        // check afterwards sees the rows of one round only.
                        fx.db().exec("UPDATE CY_BuyDish SET Price = 10");
                        fx.db().exec("DELETE FROM Sys_OperateLog");
                    },
                    [&](int round) {
                        const QStringList log = fx.operateLog();
                        // Exactly one change may start from 10. If both stations go through in
                        // turn, the second logs 20->30 or 30->20; two rows starting from 10 would
                        // mean that one overwrote a price it had not read.
                        if (log.filter(QStringLiteral("单价10->")).size() != 1)
                            lost << QStringLiteral("round %1: %2").arg(round).arg(log.join(u','));
                    });
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QStringLiteral("; "))));
        // An exception thrown inside a station's function arrives in the results as "error: "
        // followed by its message, so the refusal can be matched as text.
        const QString refused = QStringLiteral("error: ") + LineChangedError().message();
        for (const QStringList& round : results)
            for (const QString& answer : round)
                QVERIFY2(answer == u"ok" || answer == refused, qPrintable(answer));
    }

    // The quantity: a fresh line takes it at once, another needs the quantity right or an
    // approval; a set re-flags its components for printing, a given line keeps GiveNumber
    // equal to Number.
    void quantity()
    {
        const QString set = setLine("isGive=y GiveNumber=2");
        // The last argument marks the line as fresh: the quantity goes in without an approval and
        // without a log row.
        QVERIFY(edits->QuantityBox(set, "3", true).changed);
        QCOMPARE(fx.lineField(set, "Number, GiveNumber, Operator"), QString("3/3/王前台"));
        // The components keep their own quantities 1 and 2. Only their status and the two print
        // flags are set anew.
        QCOMPARE(components(set, "Number, Status, isCpOutBill, isDlOutBill"),
                 QString("1/12/n/n 2/12/n/n"));
        QCOMPARE(approvalsAsked, QStringList());
        QCOMPARE(fx.operateLog(), QStringList());

        // An older line: refused approval changes nothing.
        approval = {"n", {}, {}};
        QVERIFY(!edits->QuantityBox(set, "4", false).changed);
        QCOMPARE(approvalsAsked, QStringList({"ChangeNumber"}));
        QCOMPARE(fx.lineField(set, "Number"), QString("3"));
        // Any first field other than "n" approves. The name is what ends up in the log row.
        approval = {"y", "李经理", "0201"};
        number = Money::fromInt(5);
        QVERIFY(edits->ChangeNumber(set, false).changed);
        QCOMPARE(fx.lineField(set, "Number"), QString("5"));
        // The change starts from 3 because the refused attempt to 4 wrote nothing, neither the
        // quantity nor a log row.
        QCOMPARE(fx.operateLog(), QStringList({"SL|001房的项目项目数量3->5|李经理"}));

        // The operator's own right needs no approval (typed in an input method's full-width
        // digits, the same quantity).
        fx.account("XdhChangeItemNumber=y");
        approvalsAsked.clear();
        QVERIFY(edits->QuantityBox(set, "６", false).changed);
        // The approval scripted above would still say yes, so the new quantity alone proves
        // nothing. The empty list shows that the account's right was used.
        QCOMPARE(approvalsAsked, QStringList());
        QCOMPARE(fx.lineField(set, "Number"), QString("6"));
    }

    // A cancel takes the set's components along, frees the room bed of the line through
    // the rotation's cancel event and writes one log row; refused approval cancels nothing.
    void cancel()
    {
        fx.db().exec("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, UseBedNumber) "
                     "VALUES ('R1', '一号房', 2)");
        // The two print settings differ on purpose, so the cancel has to treat them separately:
        // isCpOutBill ends as n and isDlOutBill as y.
        const QString set = setLine("isNeedRoom=y RoomID=R1 isCpPrintEd=y isDlPrint=n");
        approval = {"n", {}, {}};
        QVERIFY(!edits->CancelLine(set).changed);
        QCOMPARE(approvalsAsked, QStringList({"ItemCancel"}));
        QCOMPARE(fx.lineField(set, "isCancel"), QString("n"));

        approval = {"客人不要了", "李经理", "0201"};
        QVERIFY(edits->CancelLine(set).changed);
        // The approval's first field is the reason in this case and is stored as the memo; the
        // second is the approver.
        QCOMPARE(fx.lineField(set, "isCancel, Status, KeyAuditOperator, KeyAuditMemo, "
                                   "isCpOutBill, isDlOutBill"),
                 QString("y/2/李经理/客人不要了/n/y"));
        QCOMPARE(components(set, "isCancel, Status, isCpOutBill"), QString("y/2/n y/2/n"));
        // One bed is released for the whole set, from 2 to 1; cancelling the components along with
        // it must not release more.
        QCOMPARE(fx.field("SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = 'R1'"),
                 QString("1"));
        QCOMPARE(fx.operateLog(),
                 QStringList({"QX|001房 的 项目 项目取消,数量 2,审核:李经理|客人不要了"}));
        // line() no longer finds a cancelled line although its row is still in the table, where
        // lineField() just read it.
        QVERIFY(!edits->line(set)); // gone from the list

        // With the cancel right the operator gives the reason himself.
        fx.account("isNorAudit=y");
        approvalsAsked.clear();
        const QString other = fx.orderLine("");
        // The reason "n" means the operator left the picker, so the line stays even though he has
        // the right to cancel.
        reason = "n";
        QVERIFY(!edits->CancelLine(other).changed);
        reason = "点错了";
        QVERIFY(edits->CancelLine(other).changed);
        QCOMPARE(approvalsAsked, QStringList());
        QCOMPARE(fx.lineField(other, "isCancel, KeyAuditOperator, KeyAuditMemo"),
                 QString("y/王前台/点错了"));
    }

    // A service line whose technician waits for his clock gives him back to the queue.
    void cancelFreesTechnician()
    {
        // The technician is seeded as taken, with SvrStatus 1 and a hand number, so that the
        // release shows in both columns.
        fx.db().exec("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, SvrOrder, "
                     "SvrStatus, SvrShift, SvrHandID) VALUES ('G1', 'J01', 1, 1, '轮钟', '001')");
        const QString key = fx.orderLine("isNeedWaiter=y isShiftRule=y WaiterCode=J01 "
                                         "WaiterGroupID=G1 NowShift=轮钟 Status=3");
        approval = {"点错了", "李经理", "0201"};
        QVERIFY(edits->CancelLine(key).changed);
        // "0/" means status 0 and an empty hand number. In standard SQL joining with NULL yields
        // NULL, so the text also shows that the number was emptied and not set to NULL.
        QCOMPARE(fx.field("SELECT SvrStatus || '/' || SvrHandID FROM SN_WaiterGroupOrder"),
                 QString("0/"));
    }

    // The log row is written with the cancel: when it cannot be written, neither the line
    // nor the bed it held change.
    void cancelIsOneTransaction()
    {
        fx.db().exec("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, UseBedNumber) "
                     "VALUES ('R1', '一号房', 2)");
        const QString key = fx.orderLine("isNeedRoom=y RoomID=R1");
        approval = {"客人不要了", "李经理", "0201"};
        // Cached statements are let go first, so that none is still tied to the table when it is
        // dropped.
        fx.db().clearStatementCache();
        // Dropping the log table makes the log write fail inside the cancel. That failure has to
        // undo the line and the bed as well.
        fx.db().exec("DROP TABLE Sys_OperateLog");
        QVERIFY_THROWS_EXCEPTION(DbError, edits->CancelLine(key));
        // n and 0 are the values the line was seeded with.
        QCOMPARE(fx.lineField(key, "isCancel, Status"), QString("n/0"));
        QCOMPARE(fx.field("SELECT UseBedNumber FROM SN_RoomDetail WHERE RoomDetailSN = 'R1'"),
                 QString("2"));
    }

    // A clock stopped after midnight keeps its start date and records the stop date; a
    // stopped clock cannot be started again.
    void clocks()
    {
        const QString key = fx.orderLine("DishTypeFlag=TIM Status=1");
        fx.at("2024-03-10", "23:50");
        QVERIFY(edits->StartClock(key).changed);
        QCOMPARE(fx.lineField(key, "Status, BuyDishDate, SvrStartTime"),
                 QString("77/2024-03-10/23:50"));
        fx.at("2024-03-11", "00:20");
        QVERIFY(edits->StopClock(key).changed);
        // On a timed line ParentBuyItemSN holds the date the clock was stopped, here 2024-03-11,
        // while on a set's component the same column holds the key of the set. BuyDishDate keeps
        // the start date, so a run past midnight can still be worked out.
        QCOMPARE(
            fx.lineField(key, "Status, BuyDishDate, SvrStartTime, ParentBuyItemSN, SvrEndTime"),
            QString("88/2024-03-10/23:50/2024-03-11/00:20"));
        QCOMPARE(edits->StartClock(key).message, QString("已落钟,不能操作!"));

        // A clock never started can be stopped; its start stays.
        const QString never = fx.orderLine("DishTypeFlag=TIM Status=1 SvrStartTime=00:00");
        QVERIFY(edits->StopClock(never).changed);
        // The end comes from the clock set above, still 00:20. The start of 00:00 is left alone
        // and not filled in with the time of the stop.
        QCOMPARE(fx.lineField(never, "SvrStartTime, SvrEndTime"), QString("00:00/00:20"));
    }

    // The slip is built from the stored line, the operator and the clock. The title is the second
    // argument, passed through unchanged.
    void timedSlip()
    {
        const QString key = fx.orderLine("DishTypeFlag=TIM RoomID=R1 DishCardSn=K9 "
                                         "SvrStartTime=14:00 SvrEndTime=00:00 DishName=包间");
        // The clock only feeds the print time. The end time on the slip stays the stored 00:00 and
        // is not replaced by 15:05.
        fx.at("2024-03-10", "15:05");
        const TicketJob job = edits->TimedSlip(key, "KP1");
        QCOMPARE(job.title, QString("KP1"));
        const QString rule(52, u'-');
        QCOMPARE(job.lines, QList<TicketLine>({{0, 0, rule},
                                               {1, 15, "房间:R1"},
                                               {3, 12, "项目:包间"},
                                               {5, 12, "卡号:K9"},
                                               {7, 12, "计时:14:00 - 00:00"},
                                               {9, 12, "操作:王前台"},
                                               {11, 12, "印单:2024-03-10 15:05"},
                                               {13, 12, rule}}));
    }

    // The hand-written line as the window appends it, and the amounts it refuses.
    void handWrittenLine_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        QTest::newRow("fine") << "28.5"
                              << "2"
                              << "";
        QTest::newRow("negative price") << "-1"
                                        << "1"
                                        << "单价必须是不小于0的数字!";
        QTest::newRow("text price") << "abc"
                                    << "1"
                                    << "单价必须是不小于0的数字!";
        // An amount beyond the range gets the same message as text that is not a number. The
        // "largest" row is one ten-thousandth lower, 99999999999999.9999, and is accepted.
        QTest::newRow("too large") << "100000000000000"
                                   << "1"
                                   << "单价必须是不小于0的数字!";
        // The message asks for a quantity not below 0, whereas the quantity box on an existing
        // line asks for more than 0.
        QTest::newRow("negative quantity") << "5"
                                           << "-2"
                                           << "数量必须是不小于0的数字!";
        QTest::newRow("largest") << "99999999999999.9999"
                                 << "1"
                                 << "";
    }
    void handWrittenLine()
    {
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        // The order window holds the tag's bill, as it does once open.
        fx.makeLogic();
        QCOMPARE(fx.logic->OpenTagForOrdering("001"), QString());
        const OrderTag tag{"KP1", "KP1001", "001", "001房", "A", "K1", "09:00"};
        // The new line is only a map at this point, filled with defaults and its key. Price and
        // quantity go in as text, so InsertHandWriteLine() is what checks them.
        QVariantMap l = edits->NewHandWriteLine(tag, "早班");
        l["Price"] = price;
        l["Number"] = quantity;
        l["ProducePartID"] = "P1";
        const EditOutcome out = edits->InsertHandWriteLine(l);
        QCOMPARE(out.message, message);
        // The key is in the map before anything is stored, so the refused rows can use it too, to
        // show that no line was written.
        const QString key = l["BuyItemLsh"].toString();
        if (message.isEmpty())
            QCOMPARE(fx.lineField(key, "DishSN, DishTypeSN, DishTypeFlag, UnitID, Status, "
                                       "MokuanID, isWithOut, isCanGive, IsAgio, RiceMarketName, "
                                       "CheckoutDate, Operator, SalerCode"),
                     QString("手写单/HandWrite/NOR/份/0/SN/2/y/n/早班/2024-03-10/王前台/"));
        else
            QCOMPARE(fx.lineField(key, "DishSN"), QString("<none>"));
    }

    // F2's technician, read when the dialog opened, is written back only while the line is
    // as read and this station still holds the open tag: a bill another desk settled or took
    // over, or a line cancelled meanwhile, refuses the save and keeps the line as it was.
    void technicianOfAMovedLineIsRefused_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("left"); // WaiterCode/isCheckOut/isCancel afterwards
        QTest::newRow("nothing") << ""
                                 << "J02/n/n";
        QTest::newRow("desk settled the bill") << "settle"
                                               << "J01/y/n";
        // Taking the bill without settling it changes nothing on the line. The refusal in this row
        // therefore rests on who holds the tag, not on a comparison of the line.
        QTest::newRow("desk took the bill") << "hold"
                                            << "J01/n/n";
        QTest::newRow("line cancelled") << "cancel"
                                        << "J01/n/y";
    }
    void technicianOfAMovedLineIsRefused()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, left);
        fx.makeLogic();
        QCOMPARE(fx.logic->OpenTagForOrdering("001"), QString());
        const QString key = fx.orderLine("isNeedWaiter=y WaiterCode=J01");
        // Kept unchanged beside the edited copy, because PostLine() needs both: the values to
        // write and the state they were based on.
        const auto asRead = edits->line(key);
        QVERIFY(asRead);
        QVariantMap line = *asRead;
        // QVariantMap keys are case-sensitive. The map from line() is addressed in lower case,
        // unlike the mixed-case keys of a hand-written line.
        line["waitercode"] = "J02";
        if (meanwhile == u"cancel") {
            fx.account("isNorAudit=y");
            reason = "客人不要";
            QVERIFY(edits->CancelLine(key).changed);
        } else if (!meanwhile.isEmpty()) {
            // A second station with the same operator, so being the same user does not entitle the
            // window to a bill that another station holds.
            test::StationContext desk(*fx.app, "DESK2");
            desk.loginAs(fx.app->ctx().operatorKey());
            QCOMPARE(test::deskTakesOver(desk.ctx(), "001", meanwhile == u"settle"),
                     meanwhile == u"settle" ? QString("settled") : QString("held"));
        }
        QString said;
        // Only this exception is turned into text. Another type would leave the function and fail
        // the test, so a refusal for a different reason cannot pass unnoticed.
        try {
            edits->PostLine(line, *asRead);
        } catch (const OrderBillMovedOn& e) {
            said = e.message();
        }
        QCOMPARE(said, meanwhile.isEmpty() ? QString() : QString("该单据已被其他站点审核,请刷新!"));
        // Apart from the row in which nothing happened, the technician is still J01, and the flags
        // show what the other side did.
        QCOMPARE(fx.lineField(key, "WaiterCode, isCheckOut, isCancel"), left);
    }

    // The window saving F2's technician while the desk takes the bill over and settles it:
    // the line keeps the technician it had when the settlement was done, whichever station
    // comes first, and the window's save either went through or was refused.
    void technicianSavedWhileDeskSettles()
    {
        const QString op = fx.app->ctx().operatorKey();
        fx.makeLogic();
        // Shared by both stations and set by the preparation step before a round starts; the
        // stations only read them.
        QString key, tag;
        // Brings the two stations together once per round, so the window has read the line before
        // the desk begins to take the bill over.
        test::Meeting read(2);
        QStringList after;
        const QList<QStringList> results =
            test::Race(fx.app->databases().branch(), 2)
                .run(
                    16,
                    [&](Db&, int station, int round) -> QString {
                        if (station == 0) {
                            test::StationContext st(*fx.app, "DESK1");
                            st.loginAs(op);
                            LineEditsLogic window(st.ctx());
                            const auto asRead = window.line(key);
                            // The window arrives before it looks at the result. If it returned
                            // early on an unread line without arriving, the desk would be left
                            // waiting.
                            read.arrive();
                            if (!asRead)
                                return "not read";
                            QVariantMap line = *asRead;
                            line["waitercode"] = "J02";
                            // The operator takes a varying moment in the dialog.
                            std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 * 20));
                            // With the pause before it of 0, 20, 40 or 60 ms by round, the save
                            // falls at different points of the desk's work. A refusal is not
                            // caught here, so that it reaches the results as an error text.
                            window.PostLine(line, *asRead);
                            return "ok";
                        }
                        test::StationContext desk(*fx.app, "DESK2");
                        desk.loginAs(op);
                        read.arrive();
                        const QString r = test::deskTakesOver(desk.ctx(), tag, true);
                        // Read by the desk right after its settlement and added to the answer, as
                        // in "settled/J02". This is the value the line must still have at the end
                        // of the round.
                        return r + u'/' +
                               desk.ctx()
                                   .branch()
                                   .scalar("SELECT WaiterCode FROM CY_BuyDish WHERE BuyItemLsh "
                                           "= :k",
                                           {{"k", key}})
                                   .toString();
                    },
                    [&](int round) {
                        // The meeting point is used again in each round and must be cleared before
                        // the stations start.
                        read.reset();
                        // Each round gets its own bill and tag, because the ones from the round
                        // before are settled and would refuse the save from the start.
                        const QString ktsn = QStringLiteral("KR%1").arg(round);
                        tag = QStringLiteral("R%1").arg(round);
                        fx.openTags(ktsn, {tag});
                        key = fx.orderLine("isNeedWaiter=y WaiterCode=J01");
                        // orderLine() does not take the round's bill, so the line is moved onto it
                        // here. Otherwise the desk would settle a bill that this line is not part
                        // of.
                        fx.db().exec(
                            "UPDATE CY_BuyDish SET KTSN = :k, YKSN = :y, RoomDetailSN = :t "
                            "WHERE BuyItemLsh = :l",
                            {{"k", ktsn}, {"y", ktsn + tag}, {"t", tag}, {"l", key}});
                        // The tag is opened for ordering before the race, since a save is accepted
                        // only while the ordering station holds it.
                        QCOMPARE(fx.logic->OpenTagForOrdering(tag), QString());
                    },
                    [&](int) { after << fx.lineField(key, "WaiterCode, isCheckOut"); });
        const QString refused = QStringLiteral("error: ") + OrderBillMovedOn().message();
        QCOMPARE(after.size(), results.size());
        for (int round = 0; round < results.size(); ++round) {
            const QStringList& r = results[round];
            QVERIFY2(r[0] == u"ok" || r[0] == refused, qPrintable(r[0]));
            QVERIFY2(r[1].startsWith(u"settled/"), qPrintable(r[1]));
            const QString atSettlement = r[1].section(u'/', 1);
            QCOMPARE(after[round], atSettlement + QStringLiteral("/y"));
            // A save that went through must have come before the settlement, so the desk saw J02;
            // a refused one left J01. Together with the check above, this rules out a technician
            // written after the bill was settled.
            QCOMPARE(atSettlement, r[0] == u"ok" ? QString("J02") : QString("J01"));
        }
    }

    // The desk freed the bill and took it for itself after the order window opened it:
    // the hand-written line is refused and not written.
    void handWrittenLineAfterDeskTookBill()
    {
        fx.makeLogic();
        QCOMPARE(fx.logic->OpenTagForOrdering("001"), QString());
        // Works on the lock directly under the second station's name, without a settlement, so the
        // line and the bill stay as they were and only the holder changes.
        PartyLock desk(fx.db(), fx.app->clock, "DESK2");
        // Opening the tag left two locks on the bill. Both have to go before the desk can lock it
        // for itself.
        QCOMPARE(desk.unlockAll("KP1"), 2);
        QCOMPARE(desk.lock("KP1"), PartyLockResult::Locked);
        const OrderTag tag{"KP1", "KP1001", "001", "001房", "A", "K1", "09:00"};
        // Preparing the line still works after the bill is lost; the holder is checked when the
        // line is inserted.
        QVariantMap l = edits->NewHandWriteLine(tag, "早班");
        l["Price"] = "28.5";
        // A lost bill is thrown as an exception, while the bad amounts in handWrittenLine() come
        // back as a message in the outcome.
        QVERIFY_THROWS_EXCEPTION(OrderBillMovedOn, edits->InsertHandWriteLine(l));
        QCOMPARE(fx.lineField(l["BuyItemLsh"].toString(), "DishSN"), QString("<none>"));
    }
};

// The class uses Q_OBJECT inside a source file, so its moc output has to be included here, after
// the complete class definition.
KORVANE_TEST_CLASS(TstLineEdits)
#include "tst_lineedits.moc"
