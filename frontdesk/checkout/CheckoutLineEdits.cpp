#include "CheckoutLineEdits.h"

#include "app/AppContext.h"
#include "db/Db.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "services/OperateLog.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// One column of a line still open (not cancelled, not settled) and, where `relied` says,
// as the checks found it; a line moved on meanwhile refuses with nothing written. The
// line's tag is taken first, held by this station: a settlement at another desk either
// waits for this write or has taken the tag already, so it never bills the line as it
// was while the edit lands after it.
void writeOpenLine(Db& db, const QString& station, const QString& lsh, const char* column,
                   Money value, const char* relied = "")
{
    Db::Transaction tx(db);
    QString ktsn, tag;
    db.eachRow(QStringLiteral("SELECT KTSN, RoomDetailSN FROM CY_BuyDish WHERE BuyItemLsh = :l"),
               {{QStringLiteral("l"), lsh}}, [&](const QSqlQuery& q) {
                   ktsn = q.value(0).toString();
                   tag = q.value(1).toString();
               });
    holdOrderTag(db, ktsn, tag, station);
    if (db.exec(QStringLiteral("UPDATE CY_BuyDish SET %1 = :v WHERE BuyItemLsh = :l AND "
                               "isCancel = 'n' AND COALESCE(isCheckOut, 'n') = 'n'%2")
                    .arg(QLatin1String(column), QLatin1String(relied)),
                {{QStringLiteral("v"), value.toSqlValue()}, {QStringLiteral("l"), lsh}}) != 1)
        throw LineChangedError();
    tx.commit();
}

} // namespace

CheckoutLineEdits::CheckoutLineEdits(AppContext& ctx) : m_ctx(ctx) {}

QString CheckoutLineEdits::text(const QString& lsh, const char* column)
{
    // column is one of this file's fixed names, never input.
    return m_ctx.branch()
        .scalar(QStringLiteral("SELECT %1 FROM CY_BuyDish WHERE BuyItemLsh = :l")
                    .arg(QLatin1String(column)),
                {{QStringLiteral("l"), lsh}})
        .toString()
        .trimmed();
}

QString CheckoutLineEdits::canChangeAgio(const QString& lsh)
{
    if (text(lsh, "isGive") == u"y")
        return QStringLiteral("所选项目是赠送!");
    if (text(lsh, "isAgio") == u"n")
        return QStringLiteral("所选项目不允许打折!");
    return {};
}

QString CheckoutLineEdits::canChangePrice(const QString& lsh)
{
    if (text(lsh, "IsMarketPrice") == u"n")
        return QStringLiteral("所选项目不允许改单价!");
    return {};
}

QString CheckoutLineEdits::canChangeFee(const QString& lsh)
{
    if (text(lsh, "isNeedWaiter") == u"y" && text(lsh, "WaiterCode").isEmpty())
        return QStringLiteral("所选项目未指定技师,不能操作!");
    return {};
}

QString CheckoutLineEdits::setAgio(const QString& lsh, Money rate)
{
    if (rate < Money() || rate > Money::fromInt(1))
        return QStringLiteral("折扣率不能小于0或大于1!");
    if (rate < Money::fromString(text(lsh, "LowerAgioRate")))
        return QStringLiteral("不能小于所选项目的最低折扣率!");
    writeOpenLine(m_ctx.branch(), m_ctx.machineName(), lsh, "AgioRate", rate,
                  " AND COALESCE(isGive, 'n') <> 'y' AND COALESCE(isAgio, 'y') <> 'n'");
    return {};
}

QString CheckoutLineEdits::setPrice(const QString& lsh, Money price)
{
    if (price < Money())
        return QStringLiteral("项目单价不能小于0!");
    const Money old = Money::fromString(text(lsh, "Price"));
    Db::Transaction tx(m_ctx.branch());
    WriteOperateLog(m_ctx, QStringLiteral("JG"),
                    text(lsh, "RoomDetailName") + QStringLiteral("的") + text(lsh, "DishName") +
                        QStringLiteral("项目单价") + old.toString(2) + QStringLiteral("->") +
                        price.toString(2),
                    QStringLiteral("改单价"));
    writeOpenLine(m_ctx.branch(), m_ctx.machineName(), lsh, "Price", price,
                  " AND COALESCE(IsMarketPrice, 'y') <> 'n'");
    tx.commit();
    return {};
}

QString CheckoutLineEdits::setFee(const QString& lsh, Money fee)
{
    if (fee < Money())
        return QStringLiteral("服务小费不能小于0!");
    const Money old = Money::fromString(text(lsh, "FeeMoney"));
    Db::Transaction tx(m_ctx.branch());
    if (!old.isZero())
        WriteOperateLog(m_ctx, QStringLiteral("XF"),
                        text(lsh, "RoomDetailName") + QStringLiteral("的") + text(lsh, "DishName") +
                            QStringLiteral("项目,") + text(lsh, "WaiterCode") +
                            QStringLiteral("小费") + old.toString(2) + QStringLiteral("->") +
                            fee.toString(2),
                        QStringLiteral("改小费"));
    writeOpenLine(m_ctx.branch(), m_ctx.machineName(), lsh, "FeeMoney", fee);
    tx.commit();
    return {};
}

} // namespace korvane
