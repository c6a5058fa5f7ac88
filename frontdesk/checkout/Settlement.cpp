#include "Settlement.h"

#include "CheckoutRecords.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DataModules.h"
#include "backoffice/warehouse/StockPosting.h"
#include "db/Db.h"
#include "db/HiddenValue.h"
#include "frontdesk/rotation/BillServices.h"
#include "frontdesk/shell/CashDrawer.h"
#include "services/DataServices.h"
#include "services/Guid.h"
#include "services/SerialNumbers.h"

#include <QDate>
#include <QRandomGenerator>
#include <QThread>

namespace korvane {

namespace {

QString settleText(const char* s)
{
    return QString::fromUtf8(s);
}

Money settleMoney(const QVariant& v)
{
    return Money::fromVariant(v);
}

bool settleWithinTolerance(Money due)
{
    return due >= -Settlement::tolerance() && due <= Settlement::tolerance();
}

SettleEnv settleEnvOf(AppContext& ctx)
{
    SettleEnv env;
    env.station = ctx.machineName();
    env.operatorName = ctx.operatorName();
    env.moduleCode = ctx.moduleCode();
    if (ctx.hasDataModules()) {
        Dataset& local = ctx.cyDm().qrySys_LocalConfig;
        if (local.isOpen() && !local.isEmpty())
            env.leaveHandBrand = local.text(QStringLiteral("isLeaveHandBrand"));
    }
    env.now = [&ctx] { return ctx.clock().now(); };
    return env;
}

// A tag row as the settlement needs it.
struct SettleTagRow {
    QString yksn, number, hall, status, leaveHand, realDate, openTime, openRoomer, orderDay;
};

// The columns of a live line (isCancel 'n') that the window priced: the snapshot's, of
// CY_BuyDish as L.
constexpr const char* kLineStateColumns =
    "L.BuyItemLsh, L.Number, L.Price, L.AgioRate, L.GiveNumber, L.FeeMoney, L.ItemCheckMoney";

BillLineState settleLineState(const QSqlQuery& q, int at)
{
    return {q.value(at).toString(),         settleMoney(q.value(at + 1)),
            settleMoney(q.value(at + 2)),   settleMoney(q.value(at + 3)),
            settleMoney(q.value(at + 4)),   settleMoney(q.value(at + 5)),
            settleMoney(q.value(at + 6))};
}

// A deadlock or serialization failure: the server undid this transaction to let another
// go on, and the same settlement run again succeeds.
bool settleConflict(const DbError& e)
{
    return e.message().contains(u"deadlock detected", Qt::CaseInsensitive) ||
           e.message().contains(u"could not serialize access", Qt::CaseInsensitive);
}
constexpr int kSettleAttempts = 5;

} // namespace

BillSnapshot SnapshotBill(Db& db, const QString& ktsn)
{
    BillSnapshot s;
    s.ktsn = ktsn;
    // One statement: the head's count and the lines, set members included; one plan for
    // every bill.
    const QString k = hiddenValue(db, QStringLiteral("k"));
    QSqlQuery q = db.query(
        QStringLiteral("SELECT H.Times, %1 FROM (SELECT (SELECT MAX(COALESCE(CheckOutTimes, 0))"
                       " FROM CY_CheckOut WHERE KTSN = %2) AS Times) H"
                       " LEFT JOIN CY_BuyDish L ON L.KTSN = %2 AND L.isCancel = 'n'"
                       " ORDER BY L.BuyItemLsh")
            .arg(QLatin1String(kLineStateColumns), k),
        {{QStringLiteral("k"), ktsn}});
    for (bool first = true; q.next(); first = false) {
        if (first && !q.value(0).isNull())
            s.checkOutTimes = q.value(0).toInt();
        if (!q.value(1).isNull())
            s.lines.append(settleLineState(q, 1));
    }
    return s;
}

Settlement::Settlement(AppContext& ctx) : m_ctx(&ctx), m_db(ctx.branch()), m_env(settleEnvOf(ctx))
{
}

Settlement::Settlement(Db& db, SettleEnv env) : m_db(db), m_env(std::move(env))
{
    if (!m_env.now)
        m_env.now = [] { return QDateTime::currentDateTime(); };
}

QString Settlement::linesChangedMessage()
{
    return settleText("帐单的消费项目已被其他站点改变,请重新结帐!");
}
QString Settlement::noBusinessDateMessage()
{
    return settleText("营业日期为空,不能结帐!");
}
QString Settlement::notLockHolderMessage()
{
    return settleText("本机已不再锁定此帐单,不能结帐!");
}
QString Settlement::alreadySettledMessage()
{
    return settleText("此帐单已被其他站点结帐!");
}

void Settlement::step(SettleStep s)
{
    if (m_stepHook)
        m_stepHook(s);
}

BillTotals Settlement::totalsOf(const SettleRequest& rq, const QString& roundingMode)
{
    return ComputeBillTotals(SumBillLines(m_db, rq.ktsn), rq.inputs, roundingMode);
}

QList<SettleTag> Settlement::loadTags(const QString& ktsn, int* held, bool* anySettled)
{
    QList<SettleTag> tags;
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT YKSN, RoomDetailSN, Status, isLeaveHand, isLock,"
                                  " LockPosName, isCheckout FROM CY_OpenDisk"
                                  " WHERE KTSN = :k"
                                  " ORDER BY RealDate, OpenTime, RoomDetailSN, YKSN"),
                   {{QStringLiteral("k"), ktsn}});
    *held = 0;
    *anySettled = false;
    while (q.next()) {
        tags.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString() == u"y"});
        if (q.value(4).toString() == u"y" && q.value(5).toString() == m_env.station)
            ++*held;
        if (q.value(6).toString() == u"y")
            *anySettled = true;
    }
    return tags;
}

// The continue-hand dialog (after the payment dialog when payment is due), before the
// transaction: a bill changed or settled since the window priced it, or no longer held by
// this station, is offered neither. A result when the settlement ends here.
std::optional<SettleResult> Settlement::askContinuing(const SettleRequest& rq,
                                                      const SettleHooks& hooks, SettlePlan& plan)
{
    const auto refusal = [](SettleOutcome outcome, const QString& message) {
        SettleResult r;
        r.outcome = outcome;
        r.message = message;
        return r;
    };
    const BillSnapshot current = SnapshotBill(m_db, rq.ktsn);
    if (current.checkOutTimes != rq.snapshot.checkOutTimes)
        return refusal(SettleOutcome::AlreadySettled, alreadySettledMessage());
    if (current.lines != rq.snapshot.lines)
        return refusal(SettleOutcome::LinesChanged, linesChangedMessage());
    int heldTags = 0;
    bool settledTags = false;
    const QList<SettleTag> tags = loadTags(rq.ktsn, &heldTags, &settledTags);
    if (settledTags)
        return refusal(SettleOutcome::AlreadySettled, alreadySettledMessage());
    if (tags.isEmpty() || heldTags != tags.size())
        return refusal(SettleOutcome::NotLockHolder, notLockHolderMessage());
    plan.offerContinue = tags.size() > 1;
    if (plan.offerContinue) {
        const QString rounding = RoundingModeSetting(m_db, m_env.moduleCode);
        BillTotals totals = totalsOf(rq, rounding);
        if (!settleWithinTolerance(totals.realMoney)) {
            const QString answer = hooks.takePayment
                                       ? hooks.takePayment({rq.ktsn, rq.tag, totals.realMoney})
                                       : QString();
            if (answer.isEmpty() || answer == u"n") {
                SettleResult r;
                r.outcome = SettleOutcome::PaymentLeft;
                r.totals = totals;
                return r;
            }
            plan.paymentAsked = true;
            totals = totalsOf(rq, rounding);
            if (!settleWithinTolerance(totals.realMoney)) {
                SettleResult r;
                r.outcome = SettleOutcome::StillDue;
                r.totals = totals;
                return r;
            }
        }
        for (const QString& yksn : hooks.chooseContinuing(tags))
            for (const SettleTag& t : tags)
                if (t.yksn == yksn && t.status != u"6")
                    plan.continuing << yksn;
    }
    return std::nullopt;
}

SettleResult Settlement::SettleBill(const SettleRequest& rq, const SettleHooks& hooks)
{
    SettleResult r;
    const QDate businessDay =
        QDate::fromString(rq.businessDate.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!businessDay.isValid()) {
        r.outcome = SettleOutcome::NoBusinessDate;
        r.message = noBusinessDateMessage();
        return r;
    }
    const bool first = !rq.snapshot.settledBefore();
    m_number.reset();
    struct NumberRelease {
        Settlement& s;
        ~NumberRelease() { s.releaseCheckoutNumber(); }
    } release{*this};
    try {
        SettlePlan plan;
        plan.businessDay = businessDay;
        if (m_env.leaveHandBrand != u"n" && first && hooks.chooseContinuing) {
            if (std::optional<SettleResult> ended = askContinuing(rq, hooks, plan))
                return *ended;
        }
        if (!plan.paymentAsked && rq.dueSeen && !settleWithinTolerance(*rq.dueSeen) &&
            hooks.takePayment) {
            const QString answer = hooks.takePayment({rq.ktsn, rq.tag, *rq.dueSeen});
            if (answer.isEmpty() || answer == u"n") {
                r.outcome = SettleOutcome::PaymentLeft;
                return r;
            }
            plan.paymentAsked = true;
        }
        // Otherwise the transaction itself finds out whether payment is due: it is then
        // rolled back, the payment dialog asked with no transaction open, and the bill
        // settled afresh. A deadlock or serialization failure the server chose this
        // settlement for is settled afresh as well, a few times, never shown as a failure
        // while a retry may still succeed.
        for (int attempt = 1;; ++attempt) {
            try {
                bool paymentDue = false;
                plan.change = hooks.changeGiven ? hooks.changeGiven() : Money();
                SettleResult done = settleOnce(rq, plan, &paymentDue);
                if (!paymentDue)
                    return done;
                const QString answer =
                    hooks.takePayment ? hooks.takePayment({rq.ktsn, rq.tag, done.totals.realMoney})
                                      : QString();
                if (answer.isEmpty() || answer == u"n") {
                    done.outcome = SettleOutcome::PaymentLeft;
                    return done;
                }
                plan.paymentAsked = true;
                --attempt;
            } catch (const DbError& e) {
                if (!settleConflict(e) || attempt >= kSettleAttempts)
                    throw;
                LogCaughtError(QStringLiteral("settling bill %1 (attempt %2 of %3, settled afresh)")
                                   .arg(rq.ktsn)
                                   .arg(attempt)
                                   .arg(kSettleAttempts),
                               e);
                // Apart at random, so two stations that met once do not meet again.
                QThread::msleep(QRandomGenerator::global()->bounded(5 * attempt, 20 * attempt));
            }
        }
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("settling bill ") + rq.ktsn, e);
        r.outcome = SettleOutcome::Failed;
        r.error = QString::fromUtf8(e.what());
        return r;
    }
}

// One attempt's state, passed from step to step.
struct Settlement::SettleRun {
    SettleRun(const SettleRequest& request, const SettlePlan& settlePlan, QDateTime at)
        : rq(request), plan(settlePlan),
          first(!request.snapshot.settledBefore()), k{{QStringLiteral("k"), request.ktsn}},
          now(std::move(at))
    {
    }
    // Ends the attempt with an outcome the cashier is told.
    bool refuse(SettleOutcome outcome, const QString& message)
    {
        r.outcome = outcome;
        r.message = message;
        return false;
    }

    const SettleRequest& rq;
    const SettlePlan& plan;
    const bool first; // no earlier settlement of this bill
    const Params k;
    const QDateTime now;
    SettleResult r;
    QList<SettleTagRow> tagRows;
    int seenTimes = -1; // the head's CheckOutTimes as found; -1: no head yet
    QString cksn;
    bool before = false; // settled before: the head is rewritten
    BillSums sums;
    BillTotals totals;
    QStringList numbers, halls, memo;
    QVariant hotel;
    QList<CheckoutDetailRow> payments;
    QString newBill; // the bill the continued tags open on
    QList<warehouse::StockPosting::SaleLine> saleLines;
    QList<warehouse::StockPosting::GoodsSale> sales;
};

SettleResult Settlement::settleOnce(const SettleRequest& rq, const SettlePlan& plan,
                                    bool* paymentDue)
{
    SettleRun run(rq, plan, m_env.now());
    Db::Transaction tx(m_db);
    if (!claimBill(run) || !priceLines(run, paymentDue))
        return run.r;
    describeBill(run);
    continueHand(run);
    closeTags(run);
    closeLeaveWords(run);
    settleLines(run);
    freeServices(run);
    if (!writeHead(run))
        return run.r;

    step(SettleStep::Payments);
    CheckoutRecords(m_db).stampCheckoutNumber(rq.ktsn, run.cksn);

    step(SettleStep::StockOut);
    warehouse::StockPosting(m_db, rq.businessDate.trimmed())
        .PostSales(run.sales, QStringLiteral("BTXS"));

    step(SettleStep::Commit);
    if (m_number)
        m_number->commitSent = true;
    tx.commit();
    run.r.outcome = SettleOutcome::Settled;
    run.r.cksn = run.cksn;
    run.r.resettled = run.before;
    run.r.totals = run.totals;
    return run.r;
}

// Takes the bill's tags; checks that this station holds them and that the head is as the
// window saw it.
bool Settlement::claimBill(SettleRun& run)
{
    step(SettleStep::Claim);
    // The bill's tag rows are taken run.first: a second station settling the same bill waits
    // here for the run.first to commit and then finds the lock released.
    int held = 0;
    bool anySettled = false;
    // The reads of the settlement walk the connection's prepared statements: SQLite would
    // otherwise parse each of them again for every bill.
    m_db.eachRowForUpdate(
        QStringLiteral("SELECT YKSN, RoomDetailSN, DiningRoomSN, Status, isLeaveHand, RealDate,"
                       " OpenTime, OpenRoomer, OrderDay, isLock, LockPosName, isCheckout"
                       " FROM CY_OpenDisk WHERE KTSN = :k"
                       " ORDER BY RealDate, OpenTime, RoomDetailSN, YKSN"),
        run.k, [&](const QSqlQuery& q) {
            run.tagRows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                q.value(6).toString(), q.value(7).toString(),
                                q.value(8).toString()});
            const bool settled = q.value(11).toString() == u"y";
            anySettled = anySettled || settled;
            if (q.value(9).toString() == u"y" && q.value(10).toString() == m_env.station &&
                !(run.first && settled))
                ++held;
        });
    // Settled by another station while this one waited: its head need not be read.
    if (run.first && anySettled)
        return run.refuse(SettleOutcome::AlreadySettled, alreadySettledMessage());
    m_db.eachRow(QStringLiteral("SELECT COALESCE(CheckOutTimes, 0), CKSN"
                                " FROM CY_CheckOut WHERE KTSN = :k"),
                 run.k, [&](const QSqlQuery& q) {
                     run.seenTimes = q.value(0).toInt();
                     run.cksn = q.value(1).toString();
                 });
    if (run.seenTimes != run.rq.snapshot.checkOutTimes)
        return run.refuse(SettleOutcome::AlreadySettled, alreadySettledMessage());
    if (run.tagRows.isEmpty() || held != run.tagRows.size())
        return run.first && anySettled
                   ? run.refuse(SettleOutcome::AlreadySettled, alreadySettledMessage())
                   : run.refuse(SettleOutcome::NotLockHolder, notLockHolderMessage());
    run.before = run.seenTimes >= 0;
    return true;
}

// Checks that the lines are those the window priced and that nothing is left to pay.
bool Settlement::priceLines(SettleRun& run, bool* paymentDue)
{
    step(SettleStep::Lines);
    // One read of the lines: only those the window priced may be settled, their sums, and
    // what the stock-out needs of them (the set meals' members, the goods sold).
    QList<BillLineState> lines;
    m_db.eachRow(
        warehouse::StockPosting::saleLinesSql(
            m_db, QStringLiteral("%1, L.DishTypeFlag, L.isMulPrice, L.isServerMoney, L.isGifts,"
                                 " L.isItemOfSet")
                      .arg(QLatin1String(kLineStateColumns))),
        run.k, [&](const QSqlQuery& q) {
            run.saleLines.append(warehouse::StockPosting::saleLineAt(q, 12));
            if (!run.saleLines.last().own)
                return;
            lines.append(settleLineState(q, 0));
            if (q.value(11).toString() != u"n") // set members carry no money of their own
                return;
            const BillLineState& l = lines.last();
            AddBillLine(run.sums,
                        {q.value(7).toString(), q.value(8).toString(), l.price, l.number,
                         l.giveNumber, l.agioRate, l.feeMoney, l.itemCheckMoney,
                         q.value(9).toString() == u"y", q.value(10).toString() == u"y"});
        });
    if (lines != run.rq.snapshot.lines)
        return run.refuse(SettleOutcome::LinesChanged, linesChangedMessage());
    run.payments = CheckoutRecords(m_db).details(run.rq.ktsn);
    for (const CheckoutDetailRow& p : run.payments)
        run.sums.checkMoney += p.baseMoney();
    // The module's rounding mode, and its own venue row, else the first.
    QString rounding = RoundingModeOf(QVariant());
    m_db.eachRow(QStringLiteral("SELECT (SELECT IsDefaultLtAgio FROM CY_Config WHERE MokuanID = :m),"
                                " (SELECT HotelID FROM Sys_System ORDER BY CASE WHEN MokuanID = :m"
                                " THEN 0 ELSE 1 END, MokuanID LIMIT 1)"),
                 {{QStringLiteral("m"), m_env.moduleCode}}, [&](const QSqlQuery& c) {
                     rounding = RoundingModeOf(c.value(0));
                     run.hotel = c.value(1);
                 });
    run.totals = ComputeBillTotals(run.sums, run.rq.inputs, rounding);
    if (!settleWithinTolerance(run.totals.realMoney)) {
        run.r.totals = run.totals;
        if (run.plan.paymentAsked)
            run.r.outcome = SettleOutcome::StillDue;
        else
            *paymentDue = true;
        return false;
    }
    return true;
}

// The head's tag numbers, halls and memo, and the venue row.
void Settlement::describeBill(SettleRun& run)
{
    for (const SettleTagRow& t : run.tagRows) {
        run.numbers << t.number;
        run.halls << t.hall;
        // A run.first settlement lists the tags that leave; a later one every tag.
        const bool continues =
            run.plan.offerContinue ? run.plan.continuing.contains(t.yksn) : t.leaveHand == u"y";
        if (run.before || !continues)
            run.memo << t.number;
    }
}

// Marks the tags whose guests stay and draws the bill they continue on.
void Settlement::continueHand(SettleRun& run)
{
    step(SettleStep::ContinueHand);
    if (run.plan.offerContinue && !run.before) {
        m_db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLeaveHand = 'n' WHERE KTSN = :k"),
                  run.k);
        // One new bill for all continued tags, drawn even when none was ticked.
        run.newBill = nextSerial(m_db, QStringLiteral("TKP"), run.now.date(), 4);
        for (const SettleTagRow& t : run.tagRows)
            if (run.plan.continuing.contains(t.yksn))
                m_db.exec(
                    QStringLiteral("UPDATE CY_OpenDisk SET isLeaveHand = 'y' WHERE YKSN = :y"),
                    {{QStringLiteral("y"), t.yksn}});
    }
}

// Closes the bill's tags and opens the continued ones on their new bill.
void Settlement::closeTags(SettleRun& run)
{
    step(SettleStep::Tags);
    m_db.exec(
        QStringLiteral("UPDATE CY_OpenDisk SET RiceMarketName = :s, CheckoutDate = :d,"
                       " OrderDay = :today, isCheckout = 'y', Status = '4', isLock = 'n',"
                       " LockPosName = '', LockDateTime = '', isTransfer = 'n', isBackup = 'n',"
                       " PersonNum = CASE WHEN :several = 1 AND isLeaveHand = 'y' THEN 0"
                       " ELSE PersonNum END"
                       " WHERE KTSN = :k"),
        {{QStringLiteral("k"), run.rq.ktsn},
         {QStringLiteral("s"), run.rq.shiftName},
         {QStringLiteral("d"), run.rq.businessDate.trimmed()},
         {QStringLiteral("today"), run.now.date().toString(QStringLiteral("yyyy-MM-dd"))},
         {QStringLiteral("several"), run.tagRows.size() > 1 ? 1 : 0}});
    // The continued tags open only run.now: a tag number is open on one bill at a time.
    if (!run.newBill.isEmpty()) {
        for (const SettleTagRow& t : run.tagRows) {
            if (!run.plan.continuing.contains(t.yksn))
                continue;
            m_db.exec(
                QStringLiteral(
                    "INSERT INTO CY_OpenDisk (KTSN, YKSN, Status, DishCardSn, RoomDetailName,"
                    " RoomDetailSN, DiningRoomSN, RealDate, OpenDate, OrderDay, OpenTime, "
                    "OrderTime,"
                    " LastEatDate, LastEatTime, Linkman, Deliver, HandSex, isInphase, "
                    "HandCardCode,"
                    " CheckoutDate, RiceMarketName, Operator, Memo, PersonNum, DepositaMoney,"
                    " RoomMoney, ServerAgioRate, LowerMoney, CardValue, CardJiFen, IsSnack, "
                    "IsToGo,"
                    " isLock, isAddDisk, isMulKTSN, isBindItem, isHideBill, isBackup, "
                    "isTransfer,"
                    " isCancel, isCheckout, isShengxiao, isLeaveHand, KeyAuditMemo,"
                    " KeyAuditOperator, Phone, DeliverTime, BindItemID, BindItemName,"
                    " BindItemTypeFlag, LeaveDateTime, OpenRoomer, MemberCode, CardFaceID,"
                    " CardCreateDate, CardLimitDate, PrvRealDate, CardTypeID, CardTypeName,"
                    " CardGroupID, CurPosName, HotelID, MokuanID, LockPosName, LockDateTime)"
                    " SELECT :nk, :ny, '3', DishCardSn, RoomDetailName, RoomDetailSN, "
                    "DiningRoomSN,"
                    " RealDate, OpenDate, :od, OpenTime, OrderTime, LastEatDate, LastEatTime,"
                    " Linkman, Deliver, HandSex, isInphase, HandCardCode, :bd, :shift, :op, "
                    ":memo, 1,"
                    " 0, 0, 0, 0, 0, 0, 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'n', "
                    "'y',"
                    " 'y', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', "
                    "'IdCard',"
                    " :pos, :hotel, 'SN', '', '' FROM CY_OpenDisk WHERE YKSN = :y"),
                {{QStringLiteral("nk"), run.newBill},
                 {QStringLiteral("ny"), NewGuidKey()},
                 {QStringLiteral("bd"), run.rq.businessDate.trimmed()},
                 {QStringLiteral("shift"), run.rq.shiftName},
                 {QStringLiteral("op"), m_env.operatorName},
                 {QStringLiteral("memo"), settleText("续牌,前开牌单号") + run.rq.ktsn},
                 {QStringLiteral("pos"), m_env.station},
                 {QStringLiteral("hotel"), run.hotel.toString()},
                 {QStringLiteral("od"), t.orderDay},
                 {QStringLiteral("y"), t.yksn}});
        }
    }
}

// Settles the bill's notes.
void Settlement::closeLeaveWords(SettleRun& run)
{
    step(SettleStep::LeaveWords);
    // The notes left by or for a tag of the bill, or on the bill itself.
    m_db.exec(QStringLiteral("UPDATE SN_HandLeaveWordLog SET isCheckout = 'y' WHERE isCancel = 'n'"
                             " AND isCheckout = 'n' AND (KTSN = :k OR AimKTSN = :k"
                             " OR YKSN IN (SELECT YKSN FROM CY_OpenDisk WHERE KTSN = :k)"
                             " OR AimYKSN IN (SELECT YKSN FROM CY_OpenDisk WHERE KTSN = :k))"),
              run.k);
}

// Reads the goods sold, then marks the lines settled and stops the running timed lines.
void Settlement::settleLines(SettleRun& run)
{
    step(SettleStep::OrderLines);
    warehouse::StockPosting posting(m_db, run.rq.businessDate.trimmed());
    // Read run.before the lines are marked settled; taken out of stock at the end.
    run.sales = posting.SpreadSetsAndSales(run.saleLines);
    const QString endDate = run.rq.billingEndDate.isEmpty()
                                ? run.now.date().toString(QStringLiteral("yyyy-MM-dd"))
                                : run.rq.billingEndDate;
    const QString endTime = run.rq.billingEndTime.isEmpty()
                                ? run.now.time().toString(QStringLiteral("HH:mm"))
                                : run.rq.billingEndTime;
    // Still-running timed lines stop at the billing end.
    const QString running = QStringLiteral("DishTypeFlag = 'TIM' AND COALESCE(SvrEndTime, '') = ''"
                                           " AND COALESCE(ParentBuyItemSN, '') = ''");
    m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET isCheckOut = 'y', CheckoutDate = :d,"
                             " RiceMarketName = :s,"
                             " ParentBuyItemSN = CASE WHEN %1 THEN :ed ELSE ParentBuyItemSN END,"
                             " SvrEndTime = CASE WHEN %1 THEN :et ELSE SvrEndTime END"
                             " WHERE KTSN = %2 AND isCancel = 'n'")
                  .arg(running, hiddenValue(m_db, QStringLiteral("k"))),
              {{QStringLiteral("k"), run.rq.ktsn},
               {QStringLiteral("d"), run.rq.businessDate.trimmed()},
               {QStringLiteral("s"), run.rq.shiftName},
               {QStringLiteral("ed"), endDate},
               {QStringLiteral("et"), endTime}});
}

namespace {

// The settlement's clock for the rotation's placements.
class EnvClock : public Clock {
public:
    explicit EnvClock(std::function<QDateTime()> now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now ? m_now() : QDateTime::currentDateTime(); }
    void setLocalTime(const QDateTime&) override {}

private:
    std::function<QDateTime()> m_now;
};

} // namespace

// A settled bill holds no technician and no bed: its services still held end with it.
void Settlement::freeServices(SettleRun& run)
{
    EnvClock clock(m_env.now);
    EndBillServices(m_db, clock, run.rq.ktsn, m_env.moduleCode);
}

// Writes the settlement head: a new one, or over the settlement this one saw.
bool Settlement::writeHead(SettleRun& run)
{
    step(SettleStep::Head);
    // The venue-wide rows (the serial counter, then the goods) are written last, so
    // other stations settling at the same time wait on them for the shortest while.
    if (!run.before)
        run.cksn = checkoutNumber(run.plan.businessDay);
    const Money zero;
    const Money change = run.plan.change;
    const QList<QPair<QString, QVariant>> head = {
        {QStringLiteral("KTSN"), run.rq.ktsn},
        {QStringLiteral("RiceMarketName"), run.rq.shiftName},
        {QStringLiteral("DiningRoomSN"), run.halls.join(u';')},
        {QStringLiteral("RoomDetailSN"), run.numbers.join(u';')},
        {QStringLiteral("RoomDetailName"), run.numbers.join(u';')},
        {QStringLiteral("DishCardSn"), QString()},
        {QStringLiteral("OpenDeskTime"),
         run.tagRows.isEmpty()
             ? QString()
             : run.tagRows.first().realDate + u' ' + run.tagRows.first().openTime},
        {QStringLiteral("OpenRoomer"),
         run.tagRows.isEmpty() ? QString() : run.tagRows.first().openRoomer},
        {QStringLiteral("ItemMoney"), run.sums.itemMoney.toSqlValue()},
        {QStringLiteral("ItemJionAgioMoney"), zero.toSqlValue()},
        {QStringLiteral("ItemAgioMoney"), zero.toSqlValue()},
        {QStringLiteral("ItemAttachMoney"), zero.toSqlValue()},
        {QStringLiteral("ItemGiveMoney"), run.sums.itemZsMoney.toSqlValue()},
        {QStringLiteral("ItemGiftsMoney"), run.sums.itemGiftsMoney.toSqlValue()},
        {QStringLiteral("ItemServerMoney"), run.sums.itemServerMoney.toSqlValue()},
        {QStringLiteral("WaterMoney"), zero.toSqlValue()},
        {QStringLiteral("SumChengben"), zero.toSqlValue()},
        {QStringLiteral("ProfitMoney"), zero.toSqlValue()},
        {QStringLiteral("RoomMoney"), zero.toSqlValue()},
        {QStringLiteral("LowerMoney"), zero.toSqlValue()},
        {QStringLiteral("JionAgioMoney"), zero.toSqlValue()},
        {QStringLiteral("AgioMoney"), zero.toSqlValue()},
        {QStringLiteral("ServerMoney"), run.totals.serverFee.toSqlValue()},
        {QStringLiteral("AppendMoney"), run.rq.inputs.appendMoney.toSqlValue()},
        {QStringLiteral("SumMoney"), run.totals.sumMoney.toSqlValue()},
        {QStringLiteral("AgioRate"), run.rq.inputs.agioRate.toSqlValue()},
        {QStringLiteral("CashAgioMoney"), run.rq.inputs.cashAgioMoney.toSqlValue()},
        {QStringLiteral("LtGiveMoney"), run.totals.roundingDifference.toSqlValue()},
        {QStringLiteral("AgioZsSumMoney"), run.totals.agioZsMoney.toSqlValue()},
        {QStringLiteral("DepositaMoney"), zero.toSqlValue()},
        {QStringLiteral("BillLowerMoney"), zero.toSqlValue()},
        {QStringLiteral("FillLowerMoney"), zero.toSqlValue()},
        {QStringLiteral("RealMoreMoney"), zero.toSqlValue()},
        {QStringLiteral("FrmKFMoney"), zero.toSqlValue()},
        {QStringLiteral("ReturnMoney"), change.toSqlValue()},
        {QStringLiteral("FeeMoney"), zero.toSqlValue()},
        {QStringLiteral("RealMoney"), (run.totals.sumMoney - run.totals.agioZsMoney).toSqlValue()},
        {QStringLiteral("InvoiceMoney"), run.rq.invoiceMoney.toSqlValue()},
        {QStringLiteral("InGiftsMoney"), run.rq.inputs.inGiftsMoney.toSqlValue()},
        {QStringLiteral("InGiftsMoreMoney"), run.totals.inGiftsMoreMoney.toSqlValue()},
        {QStringLiteral("OutGiftsMoney"), run.rq.outGiftsMoney.toSqlValue()},
        {QStringLiteral("CheckOutTimes"), run.before ? run.seenTimes + 1 : 1},
        {QStringLiteral("IsSnack"), QStringLiteral("n")},
        {QStringLiteral("isToGO"), QStringLiteral("n")},
        {QStringLiteral("isCheckOut"), QStringLiteral("y")},
        {QStringLiteral("AgioVipType"), QString()},
        {QStringLiteral("AgioVipID"), QString()},
        {QStringLiteral("AgioAuditor"), QString()},
        {QStringLiteral("VipValueStr"), QString()},
        {QStringLiteral("AgioKaTypeID"), QString()},
        {QStringLiteral("CheckLsh"), QString()},
        {QStringLiteral("Credence"), QString()},
        {QStringLiteral("CheckTypeName"), CheckoutRecords::paymentSummaryOf(run.payments)},
        {QStringLiteral("isAudit"), QStringLiteral("n")},
        {QStringLiteral("WaiterFeeMoney"), zero.toSqlValue()},
        {QStringLiteral("SleepMoney"), zero.toSqlValue()},
        {QStringLiteral("BillJiFen"), zero.toSqlValue()},
        {QStringLiteral("GiveCardMoney"), zero.toSqlValue()},
        {QStringLiteral("QianDanMoney"), zero.toSqlValue()},
        {QStringLiteral("PaoDanMoney"), zero.toSqlValue()},
        {QStringLiteral("JinLiCanMoney"), zero.toSqlValue()},
        {QStringLiteral("isHideBill"), QStringLiteral("n")},
        {QStringLiteral("YDPrintTimes"), 0},
        {QStringLiteral("HotelID"), run.hotel.toString()},
        {QStringLiteral("MokuanID"), m_env.moduleCode},
        {QStringLiteral("GiftsPageNumber"), run.rq.giftsPageNumber},
        {QStringLiteral("TicketPageNumber"), run.rq.ticketPageNumber},
        {QStringLiteral("TicketPageID"), run.rq.ticketPageId},
        {QStringLiteral("PersonNumber"), int(run.tagRows.size())},
        {QStringLiteral("XFDateTime"), run.now.date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("CheckoutDate"), run.rq.businessDate.trimmed()},
        {QStringLiteral("CheckoutTime"), run.now.time().toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("CurPosName"), m_env.station},
        {QStringLiteral("Operator"), m_env.operatorName},
        {QStringLiteral("isTransfer"), QStringLiteral("n")},
        {QStringLiteral("isBackup"), QStringLiteral("n")},
        {QStringLiteral("Memo"), run.memo.join(u';')},
    };
    Params hp{{QStringLiteral("CKSN"), run.cksn}};
    for (const auto& [column, value] : head)
        hp.insert(column, value);
    // The head's columns are the same on every settlement: its two statements are written
    // once (the text is also the key of the connection's prepared statement).
    static const auto [insertSql, updateSql] = [&head] {
        QStringList columns, binds, sets;
        for (const auto& [column, value] : head) {
            columns << column;
            binds << u':' + column;
            sets << column + QStringLiteral(" = :") + column;
        }
        return std::pair{QStringLiteral("INSERT INTO CY_CheckOut (CKSN, %1) VALUES (:CKSN, %2)")
                             .arg(columns.join(u", "), binds.join(u", ")),
                         QStringLiteral("UPDATE CY_CheckOut SET %1 WHERE CKSN = :CKSN"
                                        " AND COALESCE(CheckOutTimes, 0) = :seen")
                             .arg(sets.join(u", "))};
    }();
    if (run.before) {
        // Only over the settlement this one saw.
        hp.insert(QStringLiteral("seen"), run.seenTimes);
        if (m_db.exec(updateSql, hp) != 1)
            return run.refuse(SettleOutcome::AlreadySettled, alreadySettledMessage());
    } else {
        m_db.exec(insertSql, hp);
    }

    return true;
}

// The day's checkout counter is every settlement's row: drawn inside the transaction it
// would be held until the commit, and the stations would commit one after another. On
// PostgreSQL it is drawn apart and kept for the settlement's further attempts.
QString Settlement::checkoutNumber(const QDate& businessDay)
{
    if (m_number && m_number->day == businessDay)
        return m_number->drawn.serial;
    const DrawnSerial drawn = nextSerialApart(m_db, QStringLiteral("SN"), businessDay, 5);
    if (drawn.apart)
        m_number = DrawnNumber{drawn, businessDay};
    return drawn.serial;
}

// A number no commit can have used goes back while no other station drew after it.
void Settlement::releaseCheckoutNumber()
{
    if (!m_number || m_number->commitSent) {
        m_number.reset();
        return;
    }
    try {
        giveBackSerial(m_db, QStringLiteral("SN"), m_number->day, m_number->drawn);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("giving back checkout number ") + m_number->drawn.serial, e);
    }
    m_number.reset();
}

bool Settlement::OpenCashDrawer(bool ask, QString* message)
{
    const auto say = [&](const char* text) {
        if (message)
            *message = settleText(text);
        return false;
    };
    if (!m_ctx || !m_ctx->hasDataModules())
        return true;
    Dataset& local = m_ctx->cyDm().qrySys_LocalConfig;
    const bool open = local.isOpen() && !local.isEmpty();
    if (!open || local.text(QStringLiteral("isCashbox")) != u"y")
        return ask ? say("先将本机参数设置中的支持钱箱操作设置为是!") : true;
    if (local.text(QStringLiteral("CashboxProgram")).trimmed().isEmpty())
        return say("先在本机参数设置中,指定钱箱驱动程序!");
    CashDrawer drawer(*m_ctx);
    if (m_drawerLauncher)
        drawer.setLauncher(m_drawerLauncher);
    if (!drawer.open())
        return say("您没有安装钱箱或您的打印机不支持钱箱!");
    return true;
}

} // namespace korvane
