/*
 * Works out a shift's takings sheet and opens the rows behind it. One filter goes through
 * conditionsOf(), which yields SQL fragments and their parameters; sheet() and openPayments() each
 * derive them afresh, so either can run alone. The results land in the data sets the caller passed
 * in, which are held by reference and must outlive this object.
 */
#include "ShiftTakingsLogic.h"

#include "frontdesk/deskaudit/ValueRows.h"

namespace korvane {

ShiftTakingsLogic::ShiftTakingsLogic(Db& db, Dataset& qryCheckOutDetail, Dataset& DbDetail,
                                     Dataset& frVariables)
    : m_db(db), m_payments(qryCheckOutDetail), m_detail(DbDetail), m_vars(frVariables)
{
}

namespace {
HandoverConditions conditionsOf(const ShiftTakingsFilter& f)
{
    // The shared handover rules supply the day, shift and cashier conditions, and the computer is
    // added on top. It goes into c.bills alone, so c.cards stays free of :pos.
    HandoverConditions c = HandoverConditionsOf({f.day, f.shift, f.cashier}, f.module);
    const QString pos = f.posName.trimmed();
    // The condition and its parameter are added together; a blank or all-space name adds neither
    // and takes in every computer.
    if (!pos.isEmpty()) {
        c.bills += QStringLiteral(" AND CurPosName = :pos");
        c.params.insert(QStringLiteral("pos"), pos);
    }
    return c;
}
} // namespace

ShiftTakings ShiftTakingsLogic::build(const ShiftTakingsFilter& f)
{
    ShiftTakings s = sheet(f);
    openPayments(f);
    return s;
}

ShiftTakings ShiftTakingsLogic::sheet(const ShiftTakingsFilter& f)
{
    const HandoverConditions c = conditionsOf(f);
    ShiftTakings s;
    s.banCiName = c.banCiName;
    s.operatorName = c.operatorName;

    // One grouped scan for the kinds and one sum for the commissions; the sheet's rows are
    // worked out here from those figures alone.
    s.kinds = HandoverKindTakings(m_db, c);
    // The converted rmbMoney is summed, not the amount in the kind's own currency, so different
    // kinds can be added up.
    for (const HandoverKind& k : std::as_const(s.kinds))
        s.takings += k.rmbMoney;
    openHandoverKinds(m_detail, m_db, s.kinds);

    s.total = s.takings;
    if (f.lessCommissions) {
        // The commission query uses c.cards, which has no :pos placeholder, so that parameter is
        // taken out of a copy. The commission is therefore not narrowed by computer.
        Params p = c.params;
        p.remove(QStringLiteral("pos"));
        const QVariant paid =
            m_db.scalar(QStringLiteral("SELECT SUM(Amount) FROM KF_OpenRakeOff "
                                       "WHERE BusinessDate = :day") +
                            c.cards,
                        p);
        // SUM over no rows is NULL, which leaves commission without a value and total equal to
        // takings. With takings of 500 and commissions of 620, total is -120.
        if (!paid.isNull()) {
            s.commission = Money::fromVariant(paid);
            s.total -= *s.commission;
        }
        // The commission line is printed whenever commissions are to be deducted, with zero when
        // none were paid.
        s.footMemo = HandoverFootLine(QStringLiteral("佣金:"), s.commission.value_or(Money{}));
    }
    s.footMemo += HandoverFootLine(QStringLiteral("合计:"), s.total);
    // The values must stand in the same order as the column names above them; they form one row.
    openValueRows(m_vars, m_db,
                  {QStringLiteral("RptCheckDate"), QStringLiteral("RptBanCiName"),
                   QStringLiteral("RptOperator"), QStringLiteral("RptFootMemo")},
                  {{f.day, s.banCiName, s.operatorName, s.footMemo}});
    return s;
}

void ShiftTakingsLogic::openPayments(const ShiftTakingsFilter& f)
{
    const HandoverConditions c = conditionsOf(f);
    m_payments.setDb(&m_db);
    // CheckOutDetailID settles the order of payments with the same room and time, so the grid does
    // not reshuffle them between searches.
    m_payments.open(QStringLiteral("SELECT KTSN, RoomDetailSN, MokuanID, CheckTypeID, "
                                   "CheckTypeName, RealMoney, ToRmbRate, CheckoutTime, YSDH, "
                                   "RiceMarketName, Operator, CurPosName, Memo, CheckOutDetailID "
                                   "FROM CY_CheckOutDetail WHERE CheckDate = :day") +
                        c.bills +
                        QStringLiteral(" ORDER BY RoomDetailSN, CheckoutTime, CheckOutDetailID"),
                    c.params);
}

void ShiftTakingsLogic::openShifts(Dataset& qryBanCi, Db& db, const QString& module)
{
    qryBanCi.setDb(&db);
    qryBanCi.open(QStringLiteral("SELECT BanCiName, StartTime, EndTime FROM Sys_BanCi "
                                 "WHERE MokuanID = :m ORDER BY ShowOrder, BanCiID"),
                  {{QStringLiteral("m"), module}});
}

void ShiftTakingsLogic::openCashiers(Dataset& qryOperator, Db& db)
{
    // Only accounts that are not stopped are offered. There is no module condition, so the list is
    // the same for each window.
    qryOperator.setDb(&db);
    qryOperator.open(QStringLiteral("SELECT EmployeSN, EmployeName FROM Sys_Account "
                                    "WHERE isStop = 'n' ORDER BY EmployeSN, OpLsh"));
}

} // namespace korvane
