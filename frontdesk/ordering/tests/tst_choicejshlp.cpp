/*
 * Tests how a technician is chosen for a service line, through ChoiceJsHlpLogic and through the
 * window TFrmSN_ChoiceJsHlp. A test fills queue G1, writes a line with line() and passes its map
 * to assign(), which either returns a refusal message or fills the map. Changes to queue, card and
 * change log are held back until applyWrites(), which has to share a transaction with the post of
 * the line so that both succeed or fail together. The results are read from the map and, after the
 * commit, from the database.
 */
#include "Screenshots.h"
#include "TestApp.h"
#include "TestMain.h"
#include "db/DbError.h"
#include "frontdesk/ordering/ChoiceJsHlp.h"
#include "services/Guid.h"
#include "ui/DbGrid.h"
#include "ui/SupervisorAuth.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace korvane;

namespace {

QString CU(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

class TstChoiceJsHlp : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestApp> app;
    // The engine is built on the application's database and clock, and the logic on the engine, so
    // they are created in that order and released in reverse.
    std::unique_ptr<WaiterRotation> engine;
    std::unique_ptr<ChoiceJsHlpLogic> logic;
    std::unique_ptr<Dataset> list;

    Db& db() { return app->branch(); }
    // Takes "column=value" pairs parted by spaces, so a value cannot contain a space. The column
    // name is put into the SQL text because a placeholder cannot stand for an identifier; the
    // value is bound. Loading the settings again at the end makes the running logic use the new
    // values.
    void settings(const QString& text)
    {
        for (const QString& pair : text.split(u' ', Qt::SkipEmptyParts))
            db().exec(QStringLiteral("UPDATE CY_Config SET %1 = :v WHERE MokuanID = 'SN'")
                          .arg(pair.section(u'=', 0, 0)),
                      {{QStringLiteral("v"), pair.section(u'=', 1)}});
        logic->loadSettings(QStringLiteral("DESK1"));
    }
    // "a/1/0 b/2/4": code/order/status in queue G1, each also a VIP technician.
    void queue(const QString& text, const QString& table = QStringLiteral("SN_WaiterGroupOrder"))
    {
        for (const QString& row : text.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList f = row.split(u'/');
            const int status = f.value(2).toInt();
            // The shift text has to agree with the status number, since a row carries both: 0 is
            // idle, 4 is reserved outside, and other numbers get the rotation kind.
            const QString shift = status == 0   ? CU("空闲")
                                  : status == 4 ? CU("场外倒牌")
                                                : CU("轮钟");
            // The table SN_WaiterGroupBanCi takes one more column, WaiterBanCiID, so the column
            // list and the value list grow together; for the rotation table both additions are
            // empty.
            db().exec(
                QStringLiteral("INSERT INTO %1 (WaiterGroupID, WaiterCode, WaiterName, "
                               "SvrOrder, SvrStatus, SvrShift%2) VALUES ('G1', :c, :c, :o, "
                               ":s, :sh%3)")
                    .arg(table,
                         table == u"SN_WaiterGroupBanCi" ? QStringLiteral(", WaiterBanCiID")
                                                         : QString(),
                         table == u"SN_WaiterGroupBanCi" ? QStringLiteral(", 'B1'") : QString()),
                {{QStringLiteral("c"), f.value(0)},
                 {QStringLiteral("o"), f.value(1).toInt()},
                 {QStringLiteral("s"), status},
                 {QStringLiteral("sh"), shift}});
            // Every technician starts with 100 on the card, a fee of 10 for a normal clock and 5
            // for an add-clock; the amounts expected below follow from these. The conflict clause
            // lets one code be queued in both tables, as in deferredPath(), without a second staff
            // row.
            db().exec(QStringLiteral("INSERT INTO HR_Employe (EmployeSN, EmployeName, isWaiter, "
                                     "isVipWaiter, ShiftCardCode, ShiftCardMoney, VipWaiterTzFee, "
                                     "VipWaiterJzFee) VALUES (:c, :c, 'y', 'y', :c, 100, 10, 5) "
                                     "ON CONFLICT (EmployeSN) DO NOTHING"),
                      {{QStringLiteral("c"), f.value(0)}});
        }
    }
    // Reads the rotation table only; a status queued in SN_WaiterGroupBanCi does not show here.
    QString status(const QString& code)
    {
        return db()
            .scalar(QStringLiteral("SELECT SvrStatus FROM SN_WaiterGroupOrder WHERE "
                                   "WaiterGroupID = 'G1' AND WaiterCode = :c"),
                    {{QStringLiteral("c"), code}})
            .toString();
    }
    // Going through Money gives a fixed two-decimal text, so a balance compares as "90.00"
    // whatever type the database returns.
    QString money(const QString& code)
    {
        return Money::fromVariant(db().scalar(QStringLiteral("SELECT ShiftCardMoney FROM "
                                                             "HR_Employe WHERE EmployeSN = :c"),
                                              {{QStringLiteral("c"), code}}))
            .toString();
    }
    // A service line of the rotation written to the database; returns it as the window
    // hands it on.
    QVariantMap line(const QVariantMap& values = {})
    {
        // A new key for each call keeps several lines in one test apart, and post() finds its row
        // by it.
        QVariantMap v{{QStringLiteral("BuyItemLsh"), NewGuidKey()},
                      {QStringLiteral("KTSN"), QStringLiteral("KP1")},
                      {QStringLiteral("RoomDetailSN"), QStringLiteral("001")},
                      {QStringLiteral("RoomDetailName"), QStringLiteral("001")},
                      {QStringLiteral("DishSN"), QStringLiteral("X1")},
                      {QStringLiteral("DishName"), CU("足疗")},
                      {QStringLiteral("CheckoutDate"), QStringLiteral("2024-03-10")},
                      {QStringLiteral("BuyDishDate"), QStringLiteral("2024-03-10")},
                      {QStringLiteral("isItemOfSet"), QStringLiteral("n")},
                      {QStringLiteral("isShiftRule"), QStringLiteral("y")},
                      {QStringLiteral("isNeedWaiter"), QStringLiteral("y")},
                      {QStringLiteral("isTime"), QStringLiteral("n")},
                      {QStringLiteral("isTeaItem"), QStringLiteral("n")},
                      {QStringLiteral("TimeMuch"), 60},
                      {QStringLiteral("Number"), 1},
                      {QStringLiteral("Status"), QStringLiteral("1")},
                      {QStringLiteral("WaiterQiZhongFlag"), QStringLiteral("n")},
                      {QStringLiteral("WaiterCode"), QString()},
                      {QStringLiteral("WaiterName"), QString()},
                      {QStringLiteral("WaiterGroupID"), QString()},
                      {QStringLiteral("NowShift"), QString()},
                      {QStringLiteral("OldShift"), QString()},
                      {QStringLiteral("isCancel"), QStringLiteral("n")},
                      {QStringLiteral("Operator"), CU("王前台")}};
        // The caller's values replace defaults of the same name and add fields the defaults lack.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            v[it.key()] = it.value();
        // The map's keys serve both as column names and as placeholder names, so a misspelt key
        // makes the insert fail.
        QStringList cols, marks;
        Params p;
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            cols << it.key();
            marks << u':' + it.key();
            p.insert(it.key(), it.value());
        }
        db().exec(QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                      .arg(cols.join(u", "), marks.join(u", ")),
                  p);
        // From here on the map and the row are separate copies: assign() changes the map, and the
        // row follows only through post().
        return v;
    }
    // A line the technician already serves (his clock started) in queue G1.
    QVariantMap servedLine(const QString& code, const QString& shift = CU("轮钟"))
    {
        // Sets the line's side only. The technician's queue row is left alone, so the test must
        // also queue him as busy, for example with "a/1/1".
        return line({{QStringLiteral("WaiterCode"), code},
                     {QStringLiteral("WaiterName"), code},
                     {QStringLiteral("WaiterGroupID"), QStringLiteral("G1")},
                     {QStringLiteral("NowShift"), shift},
                     {QStringLiteral("WaiterQiZhongFlag"), QStringLiteral("y")}});
    }
    // Stands in for the save done by the window's caller: writes the whole map back to its row.
    // The key is left out of the SET list and bound for the WHERE clause alone.
    void post(const QVariantMap& l)
    {
        QStringList sets;
        Params p;
        for (auto it = l.cbegin(); it != l.cend(); ++it) {
            if (it.key() == u"BuyItemLsh")
                continue;
            sets << it.key() + QStringLiteral(" = :") + it.key();
            p.insert(it.key(), it.value());
        }
        p.insert(QStringLiteral("BuyItemLsh"), l.value(QStringLiteral("BuyItemLsh")));
        db().exec(QStringLiteral("UPDATE CY_BuyDish SET %1 WHERE BuyItemLsh = :BuyItemLsh")
                      .arg(sets.join(u", ")),
                  p);
    }
    // The flag "n" dispatches at once, while "y" names the technician and lets the line wait, as
    // deferredPath() shows. The approver fields stay empty unless a test fills them.
    ChoiceRequest request(const QString& code, const QString& shift = CU("轮钟"),
                          const QString& flag = QStringLiteral("n"))
    {
        ChoiceRequest r;
        r.dispatchFlag = flag;
        r.typedCode = code;
        r.shift = shift;
        r.operatorCode = QStringLiteral("0101");
        r.operatorName = CU("王前台");
        r.machine = QStringLiteral("DESK1");
        return r;
    }
    ChoiceOutcome assign(QVariantMap& l, const ChoiceRequest& r)
    {
        // The typed code is looked up in this list, so it must be loaded for the same line and
        // flag before assigning. Tests that need the list to be out of date call the two steps
        // themselves.
        logic->loadList(*list, QStringLiteral("G1"), l, r.dispatchFlag);
        return logic->assign(l, *list, r);
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        app->start();
        app->ctx().setMachineName(QStringLiteral("DESK1"));
        app->loginAs(app->addOperator(QStringLiteral("0101"), CU("王前台"), QStringLiteral("pw")));
        db().exec(QStringLiteral("INSERT INTO SN_WaiterGroup (WaiterGroupID, WaiterGroupName, "
                                 "MokuanID, GroupOrder) VALUES ('G1', 'G1', 'SN', 1)"));
        // Half an hour before midnight, so that a service longer than 30 minutes ends on the next
        // day.
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(23, 30)));
        engine = std::make_unique<WaiterRotation>(db(), app->clock);
        logic = std::make_unique<ChoiceJsHlpLogic>(db(), app->clock, *engine);
        list = std::make_unique<Dataset>(&db());
        // Loads the settings as they stand in the new database; a test that needs others calls
        // settings(), which loads them again.
        logic->loadSettings(QStringLiteral("DESK1"));
    }
    void cleanup()
    {
        // Reverse order of creation: the logic uses the engine, and all three use the
        // application's database, so the application goes last.
        list.reset();
        logic.reset();
        engine.reset();
        app.reset();
    }

    // Under the rotation the technician's row as it stands decides, in this order.
    void stateRefusals_data()
    {
        // An empty message means the technician is accepted. Several numbers share one answer: 2
        // and 5 are leave, 1 and 88 serving, 4 and 118 reserved.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("message");
        QTest::newRow("leave") << 2 << CU("轮钟") << CU("技师已请/休假,不能上钟!");
        QTest::newRow("day off") << 5 << CU("点钟") << CU("技师已请/休假,不能上钟!");
        QTest::newRow("serving") << 1 << CU("轮钟") << CU("技师正在给客人服务,不能上钟!");
        QTest::newRow("serving 88") << 88 << CU("轮钟") << CU("技师正在给客人服务,不能上钟!");
        QTest::newRow("locked") << 55 << CU("轮钟") << CU("技师被锁定,不能上钟!");
        QTest::newRow("circled") << 77 << CU("轮钟") << CU("技师不处于空闲状态,不能上钟!");
        QTest::newRow("idle kept card") << 0 << CU("留牌") << CU("技师处于轮钟状态,不能留牌上钟!");
        QTest::newRow("reserved rotation") << 4 << CU("轮钟") << CU("技师被预约,不能上钟!");
        QTest::newRow("call reserved kept") << 118 << CU("留牌") << CU("技师被预约,不能上钟!");
        // A reservation is opened only by its matching kind: 4 accepts a kept card but refuses a
        // rotation clock, and 118 accepts a Call clock but refuses a kept card.
        QTest::newRow("reserved kept") << 4 << CU("留牌") << QString();
        QTest::newRow("call reserved call") << 118 << CU("Call钟") << QString();
        QTest::newRow("idle rotation") << 0 << CU("轮钟") << QString();
    }
    void stateRefusals()
    {
        QFETCH(int, status);
        QFETCH(QString, shift);
        QFETCH(QString, message);
        queue(QStringLiteral("a/1/0"));
        QVariantMap l = line();
        // Loaded directly and not through the assign() helper, which would load the list again
        // after the status change and lose the stale view this test needs.
        logic->loadList(*list, QStringLiteral("G1"), l, QStringLiteral("n"));
        // Another station moved him after the list was shown.
        db().exec(QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = :s"),
                  {{QStringLiteral("s"), status}});
        const ChoiceOutcome out = logic->assign(l, *list, request(QStringLiteral("a"), shift));
        QCOMPARE(out.message, message);
        // A refusal must leave the line without a technician, since the caller's map is changed in
        // place.
        QCOMPARE(l.value(QStringLiteral("WaiterCode")).toString(),
                 message.isEmpty() ? QStringLiteral("a") : QString());
    }

    // The path outside the rotation checks only the reservation states.
    void outsideRotationRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("message");
        // Statuses 2 and 1 are refused by stateRefusals() but pass here, because a line with
        // isShiftRule "n" skips the leave and serving checks.
        QTest::newRow("leave passes") << 2 << CU("轮钟") << QString();
        QTest::newRow("serving passes") << 1 << CU("点钟") << QString();
        QTest::newRow("idle kept card") << 0 << CU("留牌") << CU("技师处于轮钟状态,不能留牌上钟!");
        QTest::newRow("reserved") << 4 << CU("轮钟") << CU("技师被预约,不能上钟!");
    }
    void outsideRotationRefusals()
    {
        QFETCH(int, status);
        QFETCH(QString, shift);
        QFETCH(QString, message);
        // Only SN_WaiterGroupBanCi is filled, so an accepted technician must have been found there
        // and not in the rotation table.
        queue(QStringLiteral("a/1/%1").arg(status), QStringLiteral("SN_WaiterGroupBanCi"));
        QVariantMap l = line({{QStringLiteral("isShiftRule"), QStringLiteral("n")}});
        QCOMPARE(assign(l, request(QStringLiteral("a"), shift)).message, message);
        // A line outside the rotation never touches a queue.
        QVERIFY(!logic->hasPendingWrites() || message.isEmpty());
    }

    // A rotation clock must be among the first N idle technicians of the queue.
    void rotationLimit_data()
    {
        // With N = 3 the count covers idle rows only. In "a b c d" all idle, d is the fourth and
        // is refused while c is the third and passes. With c busy, or b reserved, d moves up to
        // third place and passes.
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QString refused = CU("所选技师的排钟顺序大于轮钟供选择的技师数,不能轮钟上钟!");
        QTest::newRow("fourth idle") << "a/1/0 b/2/0 c/3/0 d/4/0"
                                     << "d" << refused;
        QTest::newRow("within N") << "a/1/0 b/2/0 c/3/0 d/4/0"
                                  << "c" << QString();
        QTest::newRow("busy ahead") << "a/1/0 b/2/0 c/3/1 d/4/0"
                                    << "d" << QString();
        QTest::newRow("reserved ahead") << "a/1/0 b/2/4 c/3/0 d/4/0"
                                        << "d" << QString();
    }
    void rotationLimit()
    {
        QFETCH(QString, rows);
        QFETCH(QString, code);
        QFETCH(QString, message);
        settings(QStringLiteral("ChoiceWaitorNumber=3"));
        queue(rows);
        // An accepted assign() names the technician in the map. The untouched copy lets the second
        // attempt start as a first choice again instead of as a change of technician.
        const QVariantMap fresh = line();
        QVariantMap l = fresh;
        QCOMPARE(assign(l, request(code)).message, message);
        // The limit holds for rotation clocks only.
        l = fresh;
        QCOMPARE(assign(l, request(code, CU("点钟"))).message, QString());
    }

    // Goes through the refusals that do not depend on the technician's status: a code outside the
    // queue, a kind that needs approval, and no choice at all. The same line serves for the first
    // attempts, since a refusal leaves it unassigned.
    void findRefusals()
    {
        queue(QStringLiteral("a/1/0"));
        QVariantMap l = line();
        QCOMPARE(assign(l, request(QStringLiteral("zz"))).message,
                 CU("技师未在当前队列中,请重输!"));
        // With this setting on, a skipped turn without an approver is refused; the same request
        // passes below once the approver's code and name are filled in.
        settings(QStringLiteral("isShangZhongAudit=y"));
        QCOMPARE(assign(l, request(QStringLiteral("a"), CU("跳牌"))).message,
                 CU("点钟/跳牌/Call钟上钟需要审核!"));
        ChoiceRequest approved = request(QStringLiteral("a"), CU("跳牌"));
        approved.approverCode = QStringLiteral("9001");
        approved.approverName = CU("经理甲");
        QCOMPARE(assign(l, approved).message, QString());
        // The approver's staff number is stored, not the answer.
        QCOMPARE(l.value(QStringLiteral("AdminCode")).toString(), QStringLiteral("9001"));
        QCOMPARE(l.value(QStringLiteral("AdminName")).toString(), CU("经理甲"));
        // With the queue emptied and no code typed, the answer asks for a choice instead of
        // reporting an unknown code. The request is for a rotation clock, so the approval setting
        // does not interfere.
        db().exec(QStringLiteral("DELETE FROM SN_WaiterGroupOrder"));
        QVariantMap empty = line();
        QCOMPARE(assign(empty, request(QString())).message, CU("请选择一个技师!"));
    }

    // Front-desk ordering names the technician only: the line waits, no queue changes.
    void deferredPath()
    {
        // The same two technicians stand in both tables with different states: a is idle in
        // SN_WaiterGroupBanCi but serving in the rotation. That he is accepted shows that the
        // rotation row does not decide on this path.
        queue(QStringLiteral("a/1/0 b/2/0"), QStringLiteral("SN_WaiterGroupBanCi"));
        queue(QStringLiteral("a/1/1 b/2/0"));
        QVariantMap l = line({{QStringLiteral("isTime"), QStringLiteral("y")}});
        QCOMPARE(assign(l, request(QStringLiteral("a"), CU("点钟"), QStringLiteral("y"))).message,
                 QString());
        QVERIFY(!logic->hasPendingWrites());
        // The line moves from status 1 to 2 and leaves the rotation rule. Its start stays at
        // "00:00" although it is timed, because no clock has started.
        QCOMPARE(l.value(QStringLiteral("Status")).toString(), QStringLiteral("2"));
        QCOMPARE(l.value(QStringLiteral("isShiftRule")).toString(), QStringLiteral("n"));
        QCOMPARE(l.value(QStringLiteral("SvrStartTime")).toString(), QStringLiteral("00:00"));
        // The request carries no approver, so the operator's own number is stored.
        QCOMPARE(l.value(QStringLiteral("AdminCode")).toString(), QStringLiteral("0101"));
        for (const char* f : {"isZFPrint", "isZFAudio", "isZFInform"})
            QCOMPARE(l.value(QString::fromLatin1(f)).toString(), QStringLiteral("y"));
        // Still the value queued above: naming a technician in advance leaves his rotation row as
        // it was.
        QCOMPARE(status(QStringLiteral("a")), QStringLiteral("1"));
    }

    // Dispatch now: the clock runs across midnight, the technician's rows and card
    // change only with the line.
    void rotationPathCommitsWithTheLine()
    {
        settings(QStringLiteral("isAutoWriteShiftTime=y"));
        queue(QStringLiteral("a/1/0 b/2/0"));
        // 45 minutes times 2 is 90 minutes, so a start at 23:30 gives an end at 01:00.
        QVariantMap l = line({{QStringLiteral("isTime"), QStringLiteral("y")},
                              {QStringLiteral("TimeMuch"), 45},
                              {QStringLiteral("Number"), 2}});
        QCOMPARE(assign(l, request(QStringLiteral("a"))).message, QString());
        QCOMPARE(l.value(QStringLiteral("SvrStartTime")).toString(), QStringLiteral("23:30"));
        QCOMPARE(l.value(QStringLiteral("SvrEndTime")).toString(), QStringLiteral("01:00"));
        QCOMPARE(l.value(QStringLiteral("WaiterQiZhongFlag")).toString(), QStringLiteral("y"));
        // Nothing written before the caller commits.
        QCOMPARE(status(QStringLiteral("a")), QStringLiteral("0"));
        QCOMPARE(money(QStringLiteral("a")), QStringLiteral("100.00"));
        {
            // applyWrites() and the post share this transaction, so the queue and the card cannot
            // change without the line.
            Db::Transaction t(db());
            logic->applyWrites();
            post(l);
            t.commit();
        }
        QCOMPARE(status(QStringLiteral("a")), QStringLiteral("1"));
        // 100 less the normal fee of 10.
        QCOMPARE(money(QStringLiteral("a")), QStringLiteral("90.00"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT WaiterCode FROM CY_BuyDish")).toString(),
                 QStringLiteral("a"));
    }

    // A line waiting for the clock room locks its technician only while its clock waits:
    // an untimed line starts at once, so he goes on service and his card is charged.
    void clockRoomLockFollowsTheTimes_data()
    {
        // The status and balance expected after the commit: 55 is locked with the card still at
        // 100, 1 is on service with the fee of 10 taken.
        QTest::addColumn<QString>("isTime");
        QTest::addColumn<QString>("svrStatus");
        QTest::addColumn<QString>("cardMoney");
        QTest::newRow("timed line waits: locked") << "y" << "55" << "100.00";
        QTest::newRow("untimed line started: on service") << "n" << "1" << "90.00";
    }
    void clockRoomLockFollowsTheTimes()
    {
        QFETCH(QString, isTime);
        QFETCH(QString, svrStatus);
        QFETCH(QString, cardMoney);
        settings(QStringLiteral("isLmZfRule=y"));
        queue(QStringLiteral("a/1/0 b/2/0"));
        // Both rows use line status 3 with isLmZfRule on, so isTime is the one difference between
        // them.
        QVariantMap l = line({{QStringLiteral("Status"), QStringLiteral("3")},
                              {QStringLiteral("isTime"), isTime},
                              {QStringLiteral("TimeMuch"), 45}});
        QCOMPARE(assign(l, request(QStringLiteral("a"))).message, QString());
        {
            Db::Transaction t(db());
            logic->applyWrites();
            post(l);
            t.commit();
        }
        QCOMPARE(status(QStringLiteral("a")), svrStatus);
        QCOMPARE(money(QStringLiteral("a")), cardMoney);
    }

    // The line's post fails after the engine wrote: rotation rows, card charges and the
    // change log go with it.
    void failedPostLeavesNothing()
    {
        queue(QStringLiteral("a/1/1 b/2/0"));
        QVariantMap l = servedLine(QStringLiteral("a"));
        ChoiceRequest r = request(QStringLiteral("b"), CU("点钟"));
        // A change of technician asks for a reason through this callback, which takes the place of
        // a question to the user.
        r.askReason = [] { return CU("客人要求换技师"); };
        QCOMPARE(assign(l, r).message, QString());
        QVERIFY(logic->hasPendingWrites());
        // Reads "1 0 100.00 100.00" at this point: a serving, b idle, both cards untouched.
        const QString before = QStringLiteral("%1 %2 %3 %4")
                                   .arg(status(QStringLiteral("a")), status(QStringLiteral("b")),
                                        money(QStringLiteral("a")), money(QStringLiteral("b")));
        bool raised = false;
        try {
            Db::Transaction t(db());
            logic->applyWrites();
            // Seen from inside the transaction, so the engine has really written before the
            // failure. A named clock (点钟) puts b on 3, where a rotation clock gives 1.
            QCOMPARE(status(QStringLiteral("b")), QStringLiteral("3"));
            // The unknown column makes the database refuse the statement in place of the line's
            // post. The exception skips the commit, and leaving the block drops the transaction
            // with the engine's writes.
            db().exec(QStringLiteral("UPDATE CY_BuyDish SET NoSuchColumn = 1"));
            t.commit();
        } catch (const DbError&) {
            raised = true;
        }
        QVERIFY(raised);
        QCOMPARE(QStringLiteral("%1 %2 %3 %4")
                     .arg(status(QStringLiteral("a")), status(QStringLiteral("b")),
                          money(QStringLiteral("a")), money(QStringLiteral("b"))),
                 before);
        // The reason given above would have been logged with the change, so an empty table shows
        // that the log is part of the same transaction.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM SN_ChangeWaiterLog")).toInt(), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT WaiterCode FROM CY_BuyDish")).toString(),
                 QStringLiteral("a"));
    }

    // A change of technician: logged, the old one back in the queue and refunded.
    void changeOfTechnician()
    {
        queue(QStringLiteral("a/1/1 b/2/0"));
        QVariantMap l = servedLine(QStringLiteral("a"));
        // "a" is busy, so not in the list: the same technician is refused by the search.
        QVariantMap same = l;
        // He is made idle for a moment so that the search finds him; otherwise the answer would be
        // that he is not in the queue, and the check for the same technician would not be reached.
        db().exec(
            QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 0 WHERE WaiterCode = 'a'"));
        QCOMPARE(assign(same, request(QStringLiteral("a"))).message,
                 CU("换技师操作不能选原来的技师!"));
        // Puts him back on service, because the real change below has to start from a serving
        // technician.
        db().exec(
            QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrStatus = 1 WHERE WaiterCode = 'a'"));
        ChoiceRequest r = request(QStringLiteral("b"));
        r.askReason = [] { return CU("技师有事"); };
        QCOMPARE(assign(l, r).message, QString());
        {
            Db::Transaction t(db());
            logic->applyWrites();
            post(l);
            t.commit();
        }
        QCOMPARE(status(QStringLiteral("a")), QStringLiteral("0"));
        QCOMPARE(status(QStringLiteral("b")), QStringLiteral("1"));
        // The old technician gets his fee of 10 back, 100 to 110, and the new one pays it, 100 to
        // 90.
        QCOMPARE(money(QStringLiteral("a")), QStringLiteral("110.00"));
        QCOMPARE(money(QStringLiteral("b")), QStringLiteral("90.00"));
        QSqlQuery q =
            db().query(QStringLiteral("SELECT WaiterCode, NowWaiterCode, AdminCode, "
                                      "ReasonStr, ChangeOperator FROM SN_ChangeWaiterLog"));
        QVERIFY(q.next());
        // The log keeps the old technician in WaiterCode and the new one in NowWaiterCode.
        // AdminCode falls back to the operator, as no approver was given.
        QCOMPARE(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                              q.value(3).toString(), q.value(4).toString()}),
                 QStringList({"a", "b", "0101", CU("技师有事"), CU("王前台")}));
    }

    // An add-clock line keeps its kind: its fee is the add-clock fee, and a change of its
    // technician refunds that fee but places the old one back only after a first change.
    void addClockLine()
    {
        queue(QStringLiteral("a/1/0 b/2/0 o/3/3"));
        // The kind is already on the line, so the window takes it from there and hides the choice
        // of kind. The window is closed without a confirmation, which leaves the line free for the
        // assign() below.
        QVariantMap l = line({{QStringLiteral("NowShift"), CU("点钟加钟")}});
        {
            TFrmSN_ChoiceJsHlp dlg(app->ctx(), l, QStringLiteral("n"));
            dlg.show();
            QVERIFY(!dlg.boxShift->isVisible());
            QCOMPARE(dlg.ShiftKind, CU("点钟加钟"));
        }
        QCOMPARE(assign(l, request(QStringLiteral("a"), CU("点钟加钟"))).message, QString());
        logic->applyWrites();
        // 100 less the add-clock fee of 5, not the normal 10.
        QCOMPARE(money(QStringLiteral("a")), QStringLiteral("95.00"));

        // Technician o is serving this add-clock line and stands at 3 in the queue. This is its
        // first change, so he gets the fee of 5 back, 100 to 105, but keeps status 3.
        QVariantMap running = servedLine(QStringLiteral("o"), CU("点钟加钟"));
        QCOMPARE(assign(running, request(QStringLiteral("b"), CU("点钟加钟"))).message, QString());
        logic->applyWrites();
        QCOMPARE(status(QStringLiteral("o")), QStringLiteral("3"));
        QCOMPARE(money(QStringLiteral("o")), QStringLiteral("105.00"));
        // The field goes from "n" to the old technician's code and so records that a first change
        // has taken place.
        QCOMPARE(running.value(QStringLiteral("isTeaItem")).toString(), QStringLiteral("o"));
    }

    // The window: a reserved row switches the kind, "* 稍后选" and Esc give their results,
    // and OK commits with the caller's post.
    void window()
    {
        // The queue numbers 5 and 9 differ from the places 1 and 2 on purpose, so the grid test
        // below can tell them apart.
        queue(QStringLiteral("a/5/0 r/9/4"));
        QVariantMap l = line();
        TFrmSN_ChoiceJsHlp dlg(app->ctx(), l, QStringLiteral("n"));
        RecordingTicketPrinter printer;
        dlg.Printer = &printer;
        dlg.show();
        QCOMPARE(dlg.qryWaiter.rowCount(), 2);
        // 顺序 is the row's place in the list, not the queue's number.
        const QAbstractItemModel* rows = dlg.NoAlertGrid->model();
        QCOMPARE(rows->headerData(0, Qt::Horizontal).toString(), CU("顺序"));
        QCOMPARE(rows->index(0, 0).data().toString(), QStringLiteral(" 1"));
        QCOMPARE(rows->index(1, 0).data().toString(), QStringLiteral(" 2"));
        QVERIFY(test::saveScreenshot(&dlg, QStringLiteral("TFrmSN_ChoiceJsHlp")));
        // Row 1 is r with status 4, which accepts only a kept card, so clicking it has to switch
        // the kind before OK can succeed.
        dlg.NoAlertGrid->selectRow(1);
        dlg.NoAlertGridCellClick();
        QCOMPARE(dlg.ShiftKind, CU("留牌"));
        dlg.EdtWaiterID->setText(QStringLiteral("r"));
        dlg.btnOkClick();
        QCOMPARE(dlg.Result, QStringLiteral("y"));
        QCOMPARE(l.value(QStringLiteral("OldShift")).toString(), CU("场外留牌"));
        // OK fills the line only; the queue is written here, together with the caller's post
        // passed in as a function. A kept card leaves the technician at 99.
        dlg.CommitWithLine([&] { post(l); });
        QCOMPARE(status(QStringLiteral("r")), QStringLiteral("99"));

        QVariantMap other = line();
        TFrmSN_ChoiceJsHlp later(app->ctx(), other);
        later.show();
        later.btnSHXClick();
        // Choosing later also gives "y", with no technician on the line, so a caller has to look
        // at WaiterCode as well as Result. Esc gives "n".
        QCOMPARE(later.Result, QStringLiteral("y"));
        QVERIFY(other.value(QStringLiteral("WaiterCode")).toString().isEmpty());
        TFrmSN_ChoiceJsHlp esc(app->ctx(), other);
        esc.show();
        QTest::keyClick(&esc, Qt::Key_Escape);
        QCOMPARE(esc.Result, QStringLiteral("n"));
    }
};

// The generated .moc comes last because it needs the full class declaration.
KORVANE_TEST_CLASS(TstChoiceJsHlp)
#include "tst_choicejshlp.moc"
