/*
 * Turns the audit windows' filters into SQL on the branch database and opens the caller's datasets
 * with the results. The methods share a pattern: build the text, put the values into Params, set
 * the dataset's database, then open it. Line searches and their totals both go through
 * lineConditions(), so they agree on which rows count. Apart from the order search and the lines
 * of a single bill, queries are limited to the module code given at construction.
 */
#include "AuditQueryLogic.h"

#include "app/AppContext.h"

#include <QDate>
#include <QSqlQuery>

namespace korvane {

namespace {

// Ends in an open WHERE, so whoever appends to it must supply a condition. The line grids look
// fields up by name; removing one here would leave a column without data.
const QString kLineColumns = QStringLiteral(
    "SELECT MokuanID, KTSN, RoomDetailSN, RoomDetailName, DishCardSn, DishSN, DishName, UnitID, "
    "Number, Price, WaiterCode, WaiterName, SalerName, Operator, KeyAuditOperator, KeyAuditMemo, "
    "BuyDishDate, BuyDishTime, CurPosName, RoomID, FeeMoney, SvrStartTime, SvrEndTime, NowShift, "
    "DishMemo, isCancel, isGive, isCheckOut, ShowOrder FROM CY_BuyDish WHERE ");

// The day after a "yyyy-mm-dd" date, so a stamp of "yyyy-mm-dd HH:mm" falls in
// [from, next(to)) without cutting the column on every row.
QString dayAfter(const QString& date)
{
    // Calendar arithmetic carries over month and year ends. Text that is not an ISO date yields an
    // invalid QDate, which comes out as an empty string.
    return QDate::fromString(date, Qt::ISODate).addDays(1).toString(Qt::ISODate);
}

} // namespace

// Pairs of caption and OpTypeID code. The first entry has no code and is the one the log window
// selects on showing, so it must stay in front. An entry without a code puts no limit on the type.
QList<QPair<QString, QString>> KeyOperationTypes()
{
    return {{QStringLiteral("全部"), {}},
            {QStringLiteral("单项转牌"), QStringLiteral("ZD")},
            {QStringLiteral("预约取消"), QStringLiteral("YY")},
            {QStringLiteral("锁牌留言取消"), QStringLiteral("LY")},
            {QStringLiteral("异常清牌"), QStringLiteral("QP")},
            {QStringLiteral("换服务项目"), QStringLiteral("HF")},
            {QStringLiteral("换锁牌 "), QStringLiteral("HP")},
            {QStringLiteral("咨客取消开牌"), QStringLiteral("ZK")},
            {QStringLiteral("技师监控"), QStringLiteral("JS")},
            {QStringLiteral("房态监控"), QStringLiteral("FT")},
            {QStringLiteral("小费修改"), QStringLiteral("XF")},
            {QStringLiteral("空牌先走"), QStringLiteral("KP")},
            {QStringLiteral("反空牌"), QStringLiteral("FP")},
            {QStringLiteral("改卡单号"), QStringLiteral("KH")},
            {QStringLiteral("改起落钟"), QStringLiteral("SJ")},
            {QStringLiteral(" "), {}}};
}

AuditQueryLogic::AuditQueryLogic(AppContext& ctx) : m_db(ctx.branch()), m_module(ctx.moduleCode())
{
}

// Takes the database and module directly, so the logic can be used without an AppContext.
AuditQueryLogic::AuditQueryLogic(Db& db, QString moduleCode)
    : m_db(db), m_module(std::move(moduleCode))
{
}

// Returns the text after WHERE and fills p with the values it names; the two belong together. User
// input enters through p, while the text itself is put together from literals. Given with settled
// 是 and no other entries yields the set, isGive, date and module tests plus isCheckOut = 'y'.
QString AuditQueryLogic::lineConditions(LineReport report, const LineFilter& f, Params& p) const
{
    QString w = QStringLiteral("isItemOfSet = 'n'");
    if (report == LineReport::Cancelled)
        w += QStringLiteral(" AND isCancel = 'y'");
    else if (report == LineReport::Given)
        w += QStringLiteral(" AND isGive = 'y'");
    // Both ends are included, so equal dates select one day.
    w += QStringLiteral(" AND BuyDishDate >= :from AND BuyDishDate <= :to");
    p.insert(QStringLiteral("from"), f.from);
    p.insert(QStringLiteral("to"), f.to);
    // The order search looks across all modules.
    if (report != LineReport::OrderSearch) {
        w += QStringLiteral(" AND MokuanID = :module");
        p.insert(QStringLiteral("module"), m_module);
    }
    auto add = [&](const QString& value, const char* fragment, const char* name) {
        // A blank field adds neither text nor a value, which keeps the two in step. " 12 " is
        // bound as "12", while three spaces add nothing.
        if (value.trimmed().isEmpty())
            return;
        w += QLatin1String(fragment);
        p.insert(QLatin1String(name), value.trimmed());
    };
    add(f.orderOperator, " AND Operator = :op", "op");
    // Matches the whole code or the whole name, not a part of it; one named value serves both
    // tests.
    add(f.item, " AND (DishSN = :item OR DishName = :item)", "item");
    add(f.tag, " AND RoomDetailSN = :tag", "tag");
    add(f.dishCard, " AND DishCardSn = :card", "card");
    add(f.waiter, " AND (WaiterCode = :waiter OR WaiterName = :waiter)", "waiter");
    if (report == LineReport::OrderSearch)
        add(f.room, " AND RoomID = :room", "room");
    add(f.saler, " AND (SalerCode = :saler OR SalerName = :saler)", "saler");
    // Any other value, such as "All" or an unset field, leaves the column unrestricted.
    auto choice = [&](const QString& value, const char* column) {
        if (value == u"是")
            w += QStringLiteral(" AND %1 = 'y'").arg(QLatin1String(column));
        else if (value == u"否")
            w += QStringLiteral(" AND %1 = 'n'").arg(QLatin1String(column));
    };
    choice(f.settled, "isCheckOut");
    if (report == LineReport::OrderSearch) {
        choice(f.given, "isGive");
        choice(f.cancelled, "isCancel");
    }
    return w;
}

void AuditQueryLogic::searchLines(Dataset& lines, LineReport report, const LineFilter& f)
{
    Params p;
    // A statement of its own, because p must be filled before open() receives it and C++ does not
    // fix the order in which arguments are evaluated.
    const QString where = lineConditions(report, f, p);
    lines.setDb(&m_db);
    lines.open(
        kLineColumns + where + QStringLiteral(" ORDER BY BuyDishDate, BuyDishTime, ShowOrder"), p);
}

LineSums AuditQueryLogic::lineSums(LineReport report, const LineFilter& f)
{
    Params p;
    const QString where = lineConditions(report, f, p);
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(Number), 0), "
                                  "COALESCE(SUM(Price * Number), 0) FROM CY_BuyDish WHERE ") +
                       where,
                   p);
    LineSums s;
    if (q.next()) {
        s.lines = q.value(0).toInt();
        s.number = Money::fromVariant(q.value(1));
        s.money = Money::fromVariant(q.value(2));
    }
    return s;
}

// Selects by opening date, both ends included. YKSN comes last in the sort to give tags with equal
// times a steady order.
void AuditQueryLogic::cancelledTags(Dataset& tags, const QString& from, const QString& to)
{
    tags.setDb(&m_db);
    tags.open(QStringLiteral("SELECT MokuanID, KTSN, RoomDetailName, DishCardSn, Linkman, "
                             "RiceMarketName, RealDate, OpenTime, Operator, Deliver, "
                             "KeyAuditOperator, KeyAuditMemo, Memo, CurPosName, YKSN "
                             "FROM CY_OpenDisk WHERE isCancel = 'y' AND OpenDate >= :from "
                             "AND OpenDate <= :to AND MokuanID = :module "
                             "ORDER BY OpenTime, OpenDate, YKSN"),
              {{QStringLiteral("from"), from},
               {QStringLiteral("to"), to},
               {QStringLiteral("module"), m_module}});
}

// Fetches a bill's lines whether cancelled or not and whatever their date, leaving out those
// flagged as items of a set.
void AuditQueryLogic::billLines(Dataset& lines, const QString& ktsn)
{
    lines.setDb(&m_db);
    lines.open(kLineColumns + QStringLiteral("KTSN = :k AND isItemOfSet = 'n' ORDER BY ShowOrder"),
               {{QStringLiteral("k"), ktsn}});
}

// The end day is included in full: the limit is "before the following day", so a stamp at 23:59 on
// the last day still matches.
void AuditQueryLogic::keyOperations(Dataset& log, const QString& type, const QString& from,
                                    const QString& to)
{
    QString sql = QStringLiteral("SELECT OpMemo, Operator, CurPosName, CreateDate, OpTypeID, "
                                 "OpReason, OpLogID FROM Sys_OperateLog WHERE CreateDate >= :from "
                                 "AND CreateDate < :until AND MokuanID = :module");
    Params p{{QStringLiteral("from"), from},
             {QStringLiteral("until"), dayAfter(to)},
             {QStringLiteral("module"), m_module}};
    // Without a type neither the condition nor its value is added.
    if (!type.isEmpty()) {
        sql += QStringLiteral(" AND OpTypeID = :type");
        p.insert(QStringLiteral("type"), type);
    }
    log.setDb(&m_db);
    log.open(sql + QStringLiteral(" ORDER BY CreateDate, OpLogID"), p);
}

// CheckOutTimes > 1 picks bills settled at least twice that are settled now. The rate is the
// discount share of the total: 30 on 200 gives 30 * 100 / 200 = 15. A zero total yields NULL,
// which avoids dividing by zero.
void AuditQueryLogic::reSettledBills(Dataset& bills, const QString& day)
{
    bills.setDb(&m_db);
    bills.open(
        QStringLiteral("SELECT MokuanID, CheckOutTimes, KTSN, CKSN, DishCardSn, RoomDetailName, "
                       "SumMoney, AgioZsSumMoney, CASE WHEN SumMoney = 0 THEN NULL "
                       "ELSE AgioZsSumMoney * 100 / SumMoney END AS AgioPercent, "
                       "RealMoney + DepositaMoney AS ReceivedMoney, Operator, OpenDeskTime, "
                       "CheckoutTime FROM CY_CheckOut WHERE CheckOutTimes > 1 AND isCheckOut = 'y' "
                       "AND CheckoutDate = :day AND MokuanID = :module ORDER BY CKSN"),
        {{QStringLiteral("day"), day}, {QStringLiteral("module"), m_module}});
}

// Oldest entry first; OpLsh settles the order of entries with the same time.
void AuditQueryLogic::reCheckoutLog(Dataset& log, const QString& cksn)
{
    log.setDb(&m_db);
    log.open(QStringLiteral("SELECT Operator, OpLog, CreateDateTime, BanCiName, CurPosName, OpLsh "
                            "FROM CY_ReCheckOutLog WHERE CKSN = :c AND MokuanID = :module "
                            "ORDER BY CreateDateTime, OpLsh"),
             {{QStringLiteral("c"), cksn}, {QStringLiteral("module"), m_module}});
}

} // namespace korvane
