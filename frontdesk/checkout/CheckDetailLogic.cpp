/*
 * Reads the branch database for the payment dialog and the deposit intake, and does the money
 * arithmetic of a tendered amount. Both kind lists pass through one row reader, so a kind means
 * the same in either window. bookedAmount, covers and tenderQuestion are static, touch no data and
 * each start from tendered times rate, the amount in base currency. A deposit takes two steps:
 * findOpenTag looks the tag up, and writeDeposit checks the same tag and bill again inside its
 * transaction before it adds the row.
 */
#include "CheckDetailLogic.h"
#include "frontdesk/ordering/LineEditsLogic.h"

#include "app/AppContext.h"
#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

namespace {

PaymentKind detailKindFrom(const QSqlQuery& q)
{
    PaymentKind k;
    k.id = q.value(QStringLiteral("CheckTypeID")).toString();
    k.name = q.value(QStringLiteral("CheckTypeName")).toString();
    k.enId = q.value(QStringLiteral("CheckTypeEnID")).toString();
    k.enName = q.value(QStringLiteral("CheckTypeEnName")).toString();
    const QVariant rate = q.value(QStringLiteral("ToRmbRate"));
    // A home-currency kind may carry no rate at all.
    k.rate = rate.isNull() || rate.toString().trimmed().isEmpty() ? Money::fromInt(1)
                                                                  : Money::fromVariant(rate);
    // Flags are text: "y" with stray blanks still counts, while "Y", an empty text or a null gives
    // false.
    k.bankCard = q.value(QStringLiteral("isBankCard")).toString().trimmed() == u"y";
    return k;
}

} // namespace

CheckDetailLogic::CheckDetailLogic(AppContext& ctx) : m_ctx(ctx) {}

QList<PaymentKind> CheckDetailLogic::paymentKinds()
{
    QList<PaymentKind> kinds;
    // A row whose isStop, MokuanID or IsSystem is null drops out too, since an SQL comparison with
    // null is not true. ShowOrder may repeat, so the id settles the order among equals.
    QSqlQuery q = m_ctx.branch().query(QStringLiteral(
        "SELECT CheckTypeID, CheckTypeName, CheckTypeEnID, CheckTypeEnName, ToRmbRate, "
        "isBankCard FROM CW_CheckoutType WHERE isStop = 'n' AND MokuanID <> 'KF' AND "
        "IsSystem IN ('n', 'y') AND CheckTypeID <> 'JiCiCard' ORDER BY ShowOrder, CheckTypeID"));
    while (q.next())
        kinds << detailKindFrom(q);
    return kinds;
}

QList<PaymentKind> CheckDetailLogic::depositKinds()
{
    QList<PaymentKind> kinds;
    // The inner join does two jobs: it supplies the group's name and drops a kind whose
    // CheckGroupID has no 'JZLX' entry.
    QSqlQuery q = m_ctx.branch().query(QStringLiteral(
        "SELECT A.CheckTypeID, A.CheckTypeName, A.CheckTypeEnID, A.CheckTypeEnName, A.ToRmbRate, "
        "A.isBankCard, B.ItemName FROM CW_CheckoutType A JOIN KF_OtherDetail B ON "
        "B.ItemTypeID = 'JZLX' AND B.ItemID = A.CheckGroupID WHERE A.isDeposit = 'y' AND "
        "A.IsSystem NOT IN ('P1', 'P2', 'P3', 'Q1', 'Q2', 'Q3') AND A.CheckTypeID NOT IN "
        "('IdCard', 'JiCiCard', 'EmployeXF', 'KFCheck', 'JinLiCan', 'ShuaKa') "
        "ORDER BY A.ShowOrder, A.CheckTypeID"));
    while (q.next()) {
        PaymentKind k = detailKindFrom(q);
        k.groupName = q.value(QStringLiteral("ItemName")).toString();
        kinds << k;
    }
    return kinds;
}

// Works out the points by the configured norm. Without data modules or configuration, or with
// another norm, the result is zero points with ok still true, so a caller can tell "no points"
// from "no bracket fits".
CheckDetailLogic::Points CheckDetailLogic::pointsFor(Money base)
{
    Points p;
    if (!m_ctx.hasDataModules())
        return p;
    const Dataset& config = m_ctx.cyDm().qrySys_Config;
    if (!config.isOpen() || config.isEmpty())
        return p;
    const QString norm = config.text(QStringLiteral("isJiFenNorm")).trimmed();
    if (norm == u"0") {
        p.points = base;
    } else if (norm == u"1") {
        // A bracket includes its lower limit and excludes its upper one: with 0 to 100 and 100 to
        // 200, a payment of 100 falls into the second. Should brackets overlap, the one with the
        // lowest lower limit wins.
        QSqlQuery q = m_ctx.branch().query(
            QStringLiteral("SELECT JiFen FROM HY_JiFen WHERE XfDownLimit <= CAST(:b AS "
                           "NUMERIC(18,4)) AND XfUpLimit > CAST(:b AS NUMERIC(18,4)) ORDER BY "
                           "XfDownLimit, JiFenID"),
            {{QStringLiteral("b"), base.toSqlValue()}});
        if (q.next())
            p.points = Money::fromVariant(q.value(0));
        else
            p.ok = false;
    } else if (norm == u"2") {
        // The setting is used as a plain factor: 0.5 on a base of 200 gives 100 points.
        p.points = base.times(config.money(QStringLiteral("JiFenPercent")));
    }
    return p;
}

Money CheckDetailLogic::bookedAmount(Money due, Money tendered, Money rate)
{
    // With 100 due and 20 tendered at rate 8, the base is 160, so 100 / 8 = 12.5 is booked. When
    // the two sides are equal the tendered amount is kept as typed, without a division that could
    // round.
    if (due < tendered.times(rate))
        return due.dividedBy(rate);
    return tendered;
}

QString CheckDetailLogic::tenderQuestion(Money due, Money tendered, Money rate)
{
    const Money base = tendered.times(rate);
    if (base >= Money::fromInt(10000000))
        return QStringLiteral("实收金额%1过大,确认是否继续?").arg(tendered.toString(2));
    const Money change = base - due;
    // Both limits must be met. Due 300 and tendered 2000 at rate 1 gives change of 1700 and asks;
    // due 1500 and tendered 2600 gives 1100, less than the due, and passes.
    if (change >= Money::fromInt(1000) && change > due)
        return QStringLiteral("找零%1远大于应收金额%2,确认是否继续?")
            .arg(change.toString(2), due.toString(2));
    return {};
}

bool CheckDetailLogic::covers(Money due, Money tendered, Money rate)
{
    return tendered.times(rate) >= due;
}

CheckDetailLogic::OpenTag CheckDetailLogic::findOpenTag(const QString& typed)
{
    OpenTag tag;
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return tag;
    // If the typed text is one tag's number and another tag's card code, the sort puts the tag
    // number first, and just the first row is read.
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT KTSN, RoomDetailSN FROM CY_OpenDisk WHERE isCancel = 'n' AND "
                       "MokuanID = 'SN' AND isCheckout = 'n' AND Status IN ('3', '8') AND "
                       "(RoomDetailSN = :t OR HandCardCode = :t) ORDER BY CASE WHEN "
                       "RoomDetailSN = :t THEN 0 ELSE 1 END, YKSN"),
        {{QStringLiteral("t"), t}});
    if (q.next()) {
        tag.found = true;
        tag.ktsn = q.value(0).toString();
        tag.roomDetailSn = q.value(1).toString();
    }
    return tag;
}

QString CheckDetailLogic::writeDeposit(const CheckoutDetailRow& row)
{
    Db& db = m_ctx.branch();
    // The update below sets isCheckout to the value it already has. Its use is the row count,
    // which proves that the tag still qualifies, and the write on that row, held until the commit.
    // The exception leaves before tx.commit(), so nothing is kept.
    Db::Transaction tx(db);
    // The tag as it was looked up, still open on the same bill: a settlement at another
    // station either waits for this or has closed the tag (and the tag may be open again
    // on the next guest's bill), and then no deposit is taken.
    if (db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isCheckout = 'n' WHERE KTSN = :k AND "
                               "RoomDetailSN = :t AND MokuanID = 'SN' AND isCancel = 'n' AND "
                               "isCheckout = 'n' AND Status IN ('3', '8')"),
                {{QStringLiteral("k"), row.ktsn}, {QStringLiteral("t"), row.roomDetailSn}}) == 0)
        throw OrderBillMovedOn();
    const QString id = CheckoutRecords(db).appendDetail(row);
    tx.commit();
    return id;
}

QString CheckDetailLogic::hotelName()
{
    if (!m_ctx.hasDataModules())
        return {};
    const Dataset& sys = m_ctx.cyDm().qrySys_System;
    return sys.isOpen() && !sys.isEmpty() ? sys.text(QStringLiteral("HotelName")) : QString();
}

} // namespace korvane
