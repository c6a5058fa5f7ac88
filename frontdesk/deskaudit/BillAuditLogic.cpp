/*
 * Reads settled bills from the branch database and changes their fee amounts. BuildBillSelection
 * turns the query input into condition text with bound parameters, and BillAuditLogic puts it
 * behind one fixed column list, so the day view and a query share the same SQL. openDetails
 * follows the current row of the list and therefore comes after the list is read. FeeMoneyLogic
 * saves only while the bill still holds the amounts the user saw, and logs the old and new values
 * with the change.
 */
#include "BillAuditLogic.h"
#include "frontdesk/ordering/LineEditsLogic.h"

#include "app/AppContext.h"
#include "services/OperateLog.h"
#include "services/TextServices.h"

#include <QSqlQuery>
#include <QTime>

namespace korvane {

namespace {

// Five characters are required as well as a valid time, because times are compared as text. "9:30"
// is refused: as text it would sort after "10:00", while "09:30" sorts before it.
bool goodTime(const QString& t)
{
    return t.size() == 5 && QTime::fromString(t, QStringLiteral("HH:mm")).isValid();
}


// The text ends in WHERE, so a condition must follow. As an example of the sums, ItemMoney 100,
// WaterMoney 20, ServerMoney 12, AppendMoney 0, SleepMoney 30 and WaiterFeeMoney 50 give
// ItemSumMoney 120 and BillMoney 212.
const QString kBillColumns = QStringLiteral(
    "SELECT KTSN, CKSN, RoomDetailSN, DishCardSn, ItemMoney + WaterMoney AS ItemSumMoney, "
    "ServerMoney, AppendMoney, SleepMoney, WaiterFeeMoney, "
    "ItemMoney + WaterMoney + ServerMoney + AppendMoney + SleepMoney + WaiterFeeMoney "
    "AS BillMoney, AgioZsSumMoney, RealMoney, GiftsPageNumber, OutGiftsMoney, InvoiceMoney, "
    "TicketPageNumber, FeeMoney, Operator, CheckOutTimes, RiceMarketName, CurPosName, "
    "XFDateTime || ' ' || CheckoutTime AS SettleTime, CheckoutDate, CheckoutTime "
    "FROM CY_CheckOut WHERE ");

} // namespace

BuiltSelection BuildBillSelection(const BillSelection& s)
{
    BuiltSelection b;
    b.where = QStringLiteral("CheckoutDate = :day AND isCheckOut = 'y' AND MokuanID = 'SN'");
    b.params.insert(QStringLiteral("day"), s.date);
    // The order is set before the times are checked, so a refused selection is still a complete
    // query. CKSN as second key fixes the order of bills with the same card or tag.
    switch (s.order) {
    case BillSelection::Order::Cksn:
        b.orderBy = QStringLiteral("CKSN");
        break;
    case BillSelection::Order::DishCardSn:
        b.orderBy = QStringLiteral("DishCardSn, CKSN");
        break;
    case BillSelection::Order::Tag:
        b.orderBy = QStringLiteral("RoomDetailSN, CKSN");
        break;
    }
    const QString start = s.startTime.trimmed(), end = s.endTime.trimmed();
    if (!start.isEmpty() && !goodTime(start))
        b.message = QStringLiteral("开始时间格式输入不正确!");
    else if (!end.isEmpty() && !goodTime(end))
        b.message = QStringLiteral("结束时间格式输入不正确!");
    else if (start.isEmpty() && !end.isEmpty())
        b.message = QStringLiteral("请输入开始时间!");
    else if (!start.isEmpty() && end.isEmpty())
        b.message = QStringLiteral("请输入结束时间!");
    if (!b.message.isEmpty())
        return b;
    if (!start.isEmpty()) {
        // An end before the start means a range over midnight. From 22:00 to 02:00, 23:15 matches
        // the first half of the OR and 01:30 the second; a single AND would match nothing. Both
        // halves still apply to the one CheckoutDate.
        b.where += end >= start
                       ? QStringLiteral(" AND CheckoutTime >= :st AND CheckoutTime <= :et")
                       : QStringLiteral(" AND ((CheckoutTime >= :st AND CheckoutTime <= '24:00') "
                                        "OR (CheckoutTime > '00:00' AND CheckoutTime <= :et))");
        b.params.insert(QStringLiteral("st"), start);
        b.params.insert(QStringLiteral("et"), end);
    }
    // Column and parameter names are literals from this function. The user's text enters only as a
    // bound value, so quotes in it need no escaping.
    auto exact = [&](const QString& value, const char* column, const char* name) {
        if (value.trimmed().isEmpty())
            return;
        b.where += QStringLiteral(" AND %1 = :%2").arg(QLatin1String(column), QLatin1String(name));
        b.params.insert(QLatin1String(name), value.trimmed());
    };
    exact(s.shift, "RiceMarketName", "shift");
    exact(s.cashier, "Operator", "cashier");
    exact(s.terminal, "CurPosName", "pos");
    auto like = [&](const QString& value, const char* column, const char* name) {
        if (value.trimmed().isEmpty())
            return;
        b.where += QStringLiteral(" AND %1 LIKE :%2 ESCAPE '!'")
                       .arg(QLatin1String(column), QLatin1String(name));
        b.params.insert(QLatin1String(name), LikeContaining(value.trimmed()));
    };
    like(s.cksn, "CKSN", "cksn");
    like(s.tag, "RoomDetailSN", "tag");
    return b;
}

BillAuditLogic::BillAuditLogic(AppContext& ctx, Dataset& qryCheckOut, Dataset& qryBuyDish,
                               Dataset& qryCheckOutDetail)
    : m_ctx(ctx), m_bills(qryCheckOut), m_lines(qryBuyDish), m_payments(qryCheckOutDetail)
{
}

void BillAuditLogic::openList(const QString& where, const Params& params, const QString& orderBy)
{
    m_bills.setDb(&m_ctx.branch());
    m_bills.open(kBillColumns + where + QStringLiteral(" ORDER BY ") + orderBy, params);
}

void BillAuditLogic::openDay(const QString& businessDate)
{
    BillSelection s;
    s.date = businessDate;
    const BuiltSelection b = BuildBillSelection(s);
    openList(b.where, b.params, b.orderBy);
}

void BillAuditLogic::openSelection(const BuiltSelection& selection)
{
    openList(selection.where, selection.params, selection.orderBy);
}

void BillAuditLogic::openDetails()
{
    // Both queries run even without a current bill, so the grids do not keep the previous bill's
    // rows. Lines hang on KTSN, payments on CKSN.
    const bool has = m_bills.isOpen() && !m_bills.isEmpty();
    const Params p{{QStringLiteral("k"), has ? m_bills.text(QStringLiteral("KTSN")) : QString()},
                   {QStringLiteral("c"), has ? m_bills.text(QStringLiteral("CKSN")) : QString()}};
    m_lines.setDb(&m_ctx.branch());
    m_lines.open(QStringLiteral(
                     "SELECT RoomDetailSN, MokuanID, isGive, isCancel, DishName, UnitID, Number, "
                     "Price, AgioRate, WaiterCode, FeeMoney, SvrStartTime, SvrEndTime, SalerName, "
                     "BuyDishDate, BuyDishTime, Operator, ShowOrder FROM CY_BuyDish "
                     "WHERE KTSN = :k AND isItemOfSet = 'n' ORDER BY MokuanID, ShowOrder"),
                 p);
    m_payments.setDb(&m_ctx.branch());
    m_payments.open(QStringLiteral("SELECT RoomDetailSN, MokuanID, CheckTypeName, RealMoney, "
                                   "ToRmbRate, CheckoutTime, YSDH, RiceMarketName, Operator, "
                                   "CurPosName, Memo, CheckOutDetailID FROM CY_CheckOutDetail "
                                   "WHERE CKSN = :c "
                                   "ORDER BY MokuanID, CheckoutTime, CheckOutDetailID"),
                    p);
}

std::optional<FeeAmounts> FeeMoneyLogic::fees(const QString& cksn)
{
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT FeeMoney, InvoiceMoney, OutGiftsMoney FROM CY_CheckOut "
                       "WHERE CKSN = :c"),
        {{QStringLiteral("c"), cksn}});
    if (!q.next())
        return std::nullopt;
    return FeeAmounts{Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)),
                      Money::fromVariant(q.value(2))};
}

bool FeeMoneyLogic::changeFees(const QString& cksn, const FeeAmounts& shown,
                               const FeeAmounts& a)
{
    Db& db = m_ctx.branch();
    // The read of the old values, the update and the log row share this transaction; leaving by
    // return or exception skips the commit.
    Db::Transaction tx(db);
    const std::optional<FeeAmounts> old = fees(cksn);
    if (!old)
        return false;
    // The WHERE clause also detects a change made meanwhile: if the dialog showed a fee of 20.00
    // and another desk has stored 30.00, no row matches, exec returns 0 and the exception is
    // raised. COALESCE lets a NULL column count as 0, since NULL = 0 is not true in SQL.
    // isTransfer and isBackup go to 'n' in the same statement, so they change together with the
    // amounts.
    if (db.exec(QStringLiteral("UPDATE CY_CheckOut SET FeeMoney = :f, InvoiceMoney = :i, "
                               "OutGiftsMoney = :g, isTransfer = 'n', isBackup = 'n' WHERE CKSN = "
                               ":c AND isCheckOut = 'y' AND COALESCE(FeeMoney, 0) = CAST(:f0 AS "
                               "NUMERIC(18,4)) AND COALESCE(InvoiceMoney, 0) = CAST(:i0 AS "
                               "NUMERIC(18,4)) AND COALESCE(OutGiftsMoney, 0) = CAST(:g0 AS "
                               "NUMERIC(18,4))"),
                {{QStringLiteral("f"), a.fee.toSqlValue()},
                 {QStringLiteral("i"), a.invoice.toSqlValue()},
                 {QStringLiteral("g"), a.outGifts.toSqlValue()},
                 {QStringLiteral("c"), cksn},
                 {QStringLiteral("f0"), shown.fee.toSqlValue()},
                 {QStringLiteral("i0"), shown.invoice.toSqlValue()},
                 {QStringLiteral("g0"), shown.outGifts.toSqlValue()}}) != 1)
        throw OrderBillMovedOn();
    // Gives one entry per amount, for example 发票:0.00-->50.00；, and unchanged amounts are logged
    // too.
    auto pair = [](const char* label, Money was, Money now) {
        return QStringLiteral("%1:%2-->%3；")
            .arg(QString::fromUtf8(label), was.toString(2), now.toString(2));
    };
    WriteOperateLog(m_ctx, QStringLiteral("XF"),
                    QStringLiteral("结帐单%1 ").arg(cksn) + pair("余额小费", old->fee, a.fee) +
                        pair("发票", old->invoice, a.invoice) +
                        pair("赠劵", old->outGifts, a.outGifts),
                    QStringLiteral("小费/发票/赠劵"));
    tx.commit();
    return true;
}

} // namespace korvane

namespace korvane {

QStringList DeskShiftNames(Db& db)
{
    QStringList names;
    QSqlQuery q = db.query(QStringLiteral("SELECT BanCiName FROM Sys_BanCi WHERE MokuanID = 'SN' "
                                          "ORDER BY ShowOrder, BanCiID"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// A staff number with two active accounts appears twice, in the order of OpLsh.
QList<QPair<QString, QString>> DeskCashiers(Db& db)
{
    QList<QPair<QString, QString>> out;
    QSqlQuery q = db.query(QStringLiteral("SELECT EmployeSN, EmployeName FROM Sys_Account "
                                          "WHERE isStop = 'n' ORDER BY EmployeSN, OpLsh"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

} // namespace korvane
