/*
 * Lists commission payments from KF_OpenRakeOff in the window's dataset and stores new ones. An
 * entry is meant to pass refusal first, then go to save with the confirmed approver and the kind
 * found by paymentKind; the number that save returns can be handed to showOne to put that payment
 * alone in the list. Reading and writing both use the branch database. Payment numbers come from
 * the clock, and the table's own uniqueness decides whether one is free.
 */
#include "CommissionPayments.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/PubDM.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "db/DbError.h"
#include "db/Money.h"

#include <QDate>

namespace korvane {

CommissionPayments::CommissionPayments(AppContext& ctx, Dataset& qryRakeoff)
    : m_ctx(ctx), m_list(qryRakeoff)
{
    // The dataset belongs to the caller and is held by reference, so it must outlive this object.
    m_list.setDb(&ctx.branch());
}

void CommissionPayments::search(const QString& from, const QString& to, const QString& operatorName)
{
    // A range on the stamp itself, so its index serves: from the first day's midnight to
    // before the day after the last.
    const QDate last = QDate::fromString(to, QStringLiteral("yyyy-MM-dd"));
    // The end is exclusive, hence the extra day: a last day of 2024-02-28 becomes 2024-02-29,
    // which still takes in a payment stamped 2024-02-28 23:59. Text that is not a date is used as
    // it stands.
    const QString after = last.isValid() ? last.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))
                                         : to;
    Params p{{QStringLiteral("m"), m_ctx.moduleCode()},
             {QStringLiteral("f"), from},
             {QStringLiteral("t"), after}};
    QString sql = QStringLiteral("SELECT * FROM KF_OpenRakeOff WHERE MokuanID = :m"
                                 " AND CreateDateTime >= :f AND CreateDateTime < :t");
    // A blank or all-space name adds no condition, so payments of all operators are listed.
    const QString op = operatorName.trimmed();
    if (!op.isEmpty()) {
        sql += QStringLiteral(" AND Operator = :o");
        p.insert(QStringLiteral("o"), op);
    }
    // save stamps CreateDateTime to the minute only; OpLsh carries milliseconds and orders
    // payments made within the same minute.
    m_list.open(sql + QStringLiteral(" ORDER BY CreateDateTime, OpLsh"), p);
}

// Replaces the range shown before; module and operator are not filtered here.
void CommissionPayments::showOne(const QString& opLsh)
{
    m_list.open(QStringLiteral("SELECT * FROM KF_OpenRakeOff WHERE OpLsh = :k"),
                {{QStringLiteral("k"), opLsh}});
}

RakeoffPaymentKind CommissionPayments::paymentKind(Db& db)
{
    Dataset ds(&db);
    // The inner join means a cash kind whose group has no JZLX entry is not found. COALESCE lets a
    // NULL isSystem through, since NULL NOT IN (...) would not count as true and would drop the
    // row. Of several matches the lowest ShowOrder wins.
    ds.open(QStringLiteral(
        "SELECT T.CheckTypeID, T.CheckTypeEnID, T.CheckTypeName, T.CheckGroupID, G.ItemName"
        " FROM CW_CheckoutType T JOIN KF_OtherDetail G ON G.ItemTypeID = 'JZLX'"
        " AND G.ItemID = T.CheckGroupID"
        " WHERE T.CheckTypeID = 'XianJin' AND T.isDeposit = 'y'"
        " AND COALESCE(T.isSystem, '') NOT IN ('P1', 'P2', 'P3', 'Q1', 'Q2', 'Q3')"
        " ORDER BY T.ShowOrder, T.CheckTypeID LIMIT 1"));
    if (ds.isEmpty())
        return {};
    return {ds.text(QStringLiteral("CheckTypeID")), ds.text(QStringLiteral("CheckTypeEnID")),
            ds.text(QStringLiteral("CheckTypeName")), ds.text(QStringLiteral("CheckGroupID")),
            ds.text(QStringLiteral("ItemName"))};
}

QString CommissionPayments::refusal(const Entry& e)
{
    if (e.agent.trimmed().isEmpty())
        return QStringLiteral("请输入提佣人!");
    // Blank, unreadable, zero and negative amounts share one message: "12.5" passes, while "abc",
    // "0" and "-3" do not.
    bool ok = false;
    const Money amount = Money::fromString(e.amount.trimmed(), &ok);
    if (e.amount.trimmed().isEmpty() || !ok || amount <= Money())
        return QStringLiteral("请输入佣金金额!");
    if (e.approver.trimmed().isEmpty())
        return QStringLiteral("请输入审核人!");
    return {};
}

// Does not repeat the checks of refusal, so the caller must have run them: the amount is parsed
// here without looking at the outcome. The name stored is confirmedApprover; the approver typed in
// the entry is not used.
QString CommissionPayments::save(const Entry& e, const QString& confirmedApprover,
                                 const RakeoffPaymentKind& kind, const QString& businessDate,
                                 const QString& shiftName)
{
    // Money paid out without its business day or shift would be missing from the handover.
    if (businessDate.trimmed().isEmpty() || shiftName.trimmed().isEmpty())
        throw DbError(QStringLiteral("收款记录缺少营业日期或班次,不能保存!"));
    // One clock reading serves both the creation stamp and the first number tried. The stamp stays
    // at this moment even if the number moves on.
    const QDateTime now = m_ctx.clock().now();
    // The hotel comes from the login row and is stored empty when there is none.
    Dataset& login = m_ctx.pubDm().qryLogin;
    const QString hotel =
        login.isOpen() && !login.isEmpty() ? login.text(QStringLiteral("HotelID")) : QString();
    Params p{{QStringLiteral("hotel"), hotel},
             {QStringLiteral("agent"), e.agent.trimmed()},
             {QStringLiteral("car"), e.carCode},
             {QStringLiteral("phone"), e.phone},
             {QStringLiteral("cid"), kind.checkTypeId},
             {QStringLiteral("cen"), kind.checkTypeEnId},
             {QStringLiteral("cname"), kind.checkTypeName},
             {QStringLiteral("gid"), kind.checkGroupId},
             {QStringLiteral("gname"), kind.checkGroupName},
             {QStringLiteral("amount"), Money::fromString(e.amount.trimmed()).toSqlValue()},
             {QStringLiteral("ysdh"), e.voucher},
             {QStringLiteral("approver"), confirmedApprover},
             {QStringLiteral("op"), m_ctx.operatorName()},
             {QStringLiteral("m"), m_ctx.moduleCode()},
             {QStringLiteral("shift"), shiftName},
             {QStringLiteral("bd"), businessDate},
             {QStringLiteral("created"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
             {QStringLiteral("pos"), m_ctx.machineName()},
             {QStringLiteral("memo"), e.memo}};
    // Both numbers come from the clock: a millisecond another station (or, for the time
    // part, another day) took is skipped.
    QDateTime at = now;
    // At most 1000 numbers are tried, so the stored number lies less than a second after the real
    // time.
    for (int attempt = 0; attempt < 1000; ++attempt, at = at.addMSecs(1)) {
        // At 14:03:07.042 on 17 May 2024 the time part is 140307042 and the full number
        // 20240517140307042.
        const QString ktsn = at.toString(QStringLiteral("HHmmsszzz"));
        const QString opLsh = at.toString(QStringLiteral("yyyyMMdd")) + ktsn;
        p.insert(QStringLiteral("lsh"), opLsh);
        p.insert(QStringLiteral("k"), ktsn);
        // ON CONFLICT DO NOTHING turns a taken number into zero stored rows instead of an error,
        // so the insert itself is the test. Checking beforehand would leave a gap in which another
        // station could take the number.
        const int stored = m_ctx.branch().exec(
            QStringLiteral(
                "INSERT INTO KF_OpenRakeOff (OpLsh, HotelID, GKTSN, KTSN, RoomID, SalerCode,"
                " SalerName, CarCode, Phone, CheckTypeID, CheckTypeEnID, CheckTypeName,"
                " CheckGroupID, CheckGroupName, Amount, YSDH, CheckOperator, Operator, MokuanID,"
                " BanCiName, BusinessDate, CreateDateTime, UpdateLog, isAudit, Auditor, AuditDate,"
                " CurPosName, Memo, isTransfer, isBackup) VALUES (:lsh, :hotel, '', :k, '', '',"
                " :agent, :car, :phone, :cid, :cen, :cname, :gid, :gname, :amount, :ysdh,"
                " :approver, :op, :m, :shift, :bd, :created, '', 'n', '', '', :pos, :memo, 'n',"
                " 'n') ON CONFLICT DO NOTHING"),
            p);
        if (stored == 1)
            return opLsh;
    }
    // Reached only when each attempt stored nothing, so no payment has been written.
    throw DbError(QStringLiteral("no free commission payment number"));
}

} // namespace korvane
