#include "ReCheckoutLogic.h"

#include "app/AppContext.h"
#include "backoffice/warehouse/StockPosting.h"
#include "db/Money.h"
#include "services/Guid.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// Tags of the bill that the reopening puts back to open: all but those emptied before
// the settlement, which go back to emptied.
const QString kReopenedTag = QStringLiteral("COALESCE(isHideBill, 'n') <> 'KP'");

} // namespace

ReCheckoutLogic::ReCheckoutLogic(AppContext& ctx) : m_ctx(ctx) {}

QString ReCheckoutLogic::check(const QString& cksn)
{
    Db& db = m_ctx.branch();
    QSqlQuery q = db.query(QStringLiteral("SELECT KTSN, isCheckOut FROM CY_CheckOut "
                                          "WHERE CKSN = :c AND MokuanID = 'SN'"),
                           {{QStringLiteral("c"), cksn}});
    if (!q.next() || q.value(1).toString() != u"y")
        return QStringLiteral("帐单未结帐,不能重结帐!");
    const QString ktsn = q.value(0).toString();
    // A tag handed to a new guest since cannot be opened twice.
    QSqlQuery taken = db.query(
        QStringLiteral("SELECT o.RoomDetailSN FROM CY_OpenDisk o WHERE o.KTSN = :k "
                       "AND o.isCheckout = 'y' AND o.isCancel = 'n' AND o.MokuanID = 'SN' AND ") +
            kReopenedTag +
            QStringLiteral(" AND EXISTS (SELECT 1 FROM CY_OpenDisk n WHERE n.RoomDetailSN = "
                           "o.RoomDetailSN AND n.KTSN <> o.KTSN AND n.Status IN ('3', '8', '10') "
                           "AND n.isCancel = 'n' AND n.isCheckout = 'n' AND n.MokuanID = 'SN') "
                           "ORDER BY o.RoomDetailSN LIMIT 1"),
        {{QStringLiteral("k"), ktsn}});
    if (taken.next())
        return QStringLiteral("锁牌%1已被再开牌,不能重结帐!").arg(taken.value(0).toString());
    return {};
}

QString ReCheckoutLogic::reopen(const QString& cksn, const QString& approverName,
                                const QString& shiftName)
{
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    const QString refused = check(cksn);
    if (!refused.isEmpty())
        return refused;
    QSqlQuery head =
        db.query(QStringLiteral("SELECT KTSN, RealMoney, SumMoney, CheckTypeName, CheckOutTimes, "
                                "CheckoutDate FROM CY_CheckOut WHERE CKSN = :c"),
                 {{QStringLiteral("c"), cksn}});
    head.next();
    const QString ktsn = head.value(0).toString();
    // The head is open again until the settlement closes it once more; it keeps its
    // checkout number and CheckOutTimes, which the settlement raises.
    if (db.exec(QStringLiteral("UPDATE CY_CheckOut SET isCheckOut = 'n', isTransfer = 'n', "
                               "isBackup = 'n' WHERE CKSN = :c AND isCheckOut = 'y'"),
                {{QStringLiteral("c"), cksn}}) != 1)
        return QStringLiteral("帐单未结帐,不能重结帐!");
    db.exec(QStringLiteral("UPDATE CY_OpenDisk SET Status = CASE WHEN ") + kReopenedTag +
                QStringLiteral(" THEN '3' ELSE '6' END, isCheckout = 'n', isLock = 'n', "
                               "CheckoutDate = '', isTransfer = 'n', isBackup = 'n' "
                               "WHERE KTSN = :k AND isCheckout = 'y' AND isCancel = 'n' "
                               "AND MokuanID = 'SN'"),
            {{QStringLiteral("k"), ktsn}});
    // The lines are open again too, so the checkout's edits and the bill rate work on them
    // as on a first checkout. Their goods go back into stock: the next settlement takes out
    // what they hold then, once.
    db.exec(QStringLiteral("UPDATE CY_BuyDish SET isCheckOut = 'n' WHERE KTSN = :k AND "
                           "isCancel = 'n' AND isCheckOut = 'y'"),
            {{QStringLiteral("k"), ktsn}});
    warehouse::StockPosting stock(db, head.value(5).toString().trimmed());
    QList<warehouse::StockPosting::GoodsSale> back = stock.SpreadSetsAndReadSales(ktsn);
    for (warehouse::StockPosting::GoodsSale& s : back) {
        s.q = Money() - s.q;
        s.money = Money() - s.money;
    }
    stock.PostSales(back, QStringLiteral("BTXS"));

    const QDateTime now = m_ctx.clock().now();
    m_lastLog =
        QStringLiteral("重结帐(已结%1次),审核人:%2；原总金额：%3；原应收金额：%4；原结算：%5；")
            .arg(head.value(4).toInt())
            .arg(approverName, Money::fromVariant(head.value(2)).toString(2),
                 Money::fromVariant(head.value(1)).toString(2), head.value(3).toString());
    Dataset& sys = m_ctx.cyDm().qrySys_System;
    const QString hotelId =
        QStringLiteral("") + (sys.isOpen() ? sys.text(QStringLiteral("HotelID")) : QString());
    db.exec(QStringLiteral(
                "INSERT INTO CY_ReCheckOutLog (OpLsh, CKSN, Operator, OpLog, CreateDateTime, "
                "BanCiName, HotelID, isTransfer, CurPosName, MokuanID) VALUES (:id, :c, :op, "
                ":log, :at, :shift, :hotel, 'n', :pos, 'SN')"),
            {{QStringLiteral("id"), NewGuidKey()},
             {QStringLiteral("c"), cksn},
             {QStringLiteral("op"), m_ctx.operatorName()},
             {QStringLiteral("log"), m_lastLog},
             {QStringLiteral("at"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
             {QStringLiteral("shift"), shiftName},
             {QStringLiteral("hotel"), hotelId},
             {QStringLiteral("pos"), m_ctx.machineName()}});
    tx.commit();
    return {};
}

} // namespace korvane
