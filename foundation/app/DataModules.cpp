/*
 * Binds each named query to a connection and a starting SQL text, leaving it closed until a caller
 * opens it. The HY_ tables are reached through the head office connection, the others through the
 * branch one. The queries are given the addresses of connections that belong to TPubDM, so that
 * object has to outlive these modules.
 */
#include "DataModules.h"

#include "PubDM.h"

namespace korvane {

TCY_Dm::TCY_Dm(TPubDM& pub)
    : qrySys_System(&pub.AdoConn), qrySys_Config(&pub.AdoConn), qrySys_LocalConfig(&pub.AdoConn),
      qryCunWater(&pub.AdoConn), qryMokuan(&pub.AdoConn)
{
    qrySys_System.setSql(QStringLiteral("SELECT * FROM Sys_System"));
    qrySys_Config.setSql(QStringLiteral("SELECT * FROM CY_Config"));
    qrySys_LocalConfig.setSql(QStringLiteral("SELECT * FROM CY_LocalConfig"));
    // The condition is never true, so opening this text as it stands yields the table's columns
    // and no rows.
    qryCunWater.setSql(QStringLiteral("SELECT * FROM CY_ClientCunWater WHERE 1=2"));
    qryMokuan.setSql(
        QStringLiteral("SELECT * FROM Sys_BuziType WHERE isMokuan = 'm' AND isStop = 'n' "
                       "ORDER BY ShowOrder, BusinessType"));
    // Names the table and the key columns that identify a row for updates. CY_LocalConfig needs
    // CurPosName as well as MokuanID, since one module can have a row for each position.
    qrySys_System.setUpdateTarget(QStringLiteral("Sys_System"), {QStringLiteral("MokuanID")});
    qrySys_Config.setUpdateTarget(QStringLiteral("CY_Config"), {QStringLiteral("MokuanID")});
    qrySys_LocalConfig.setUpdateTarget(QStringLiteral("CY_LocalConfig"),
                                       {QStringLiteral("CurPosName"), QStringLiteral("MokuanID")});
}

void TCY_Dm::openMokuan()
{
    // Closing first drops the rows of an earlier open, so the query runs again and picks up
    // changed modules.
    qryMokuan.close();
    qryMokuan.open();
}

namespace {
// Gives the query a text that returns columns but no rows, so an open without a narrower text does
// not load the whole table.
void noRows(Dataset& ds, Db& db, const char* table)
{
    ds.setDb(&db);
    // The table name becomes part of the SQL text itself, not a bound parameter, so pass fixed
    // names only, as the constructors below do.
    ds.setSql(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(QLatin1String(table)));
}
// Counterpart of noRows() without a filter: opening the query unchanged reads the full table, in
// no guaranteed order.
void allRows(Dataset& ds, Db& db, const char* table)
{
    ds.setDb(&db);
    ds.setSql(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
}
} // namespace

THR_Dm::THR_Dm(TPubDM& pub)
{
    noRows(qryEmploye, pub.AdoConn, "HR_Employe");
    noRows(qryLeave, pub.AdoConn, "HR_LeaveDetail");
    noRows(qryAwardPunish, pub.AdoConn, "HR_AwardPunish");
    noRows(qryBreakDetail, pub.AdoConn, "HR_BreakDetail");
    noRows(qryDimission, pub.AdoConn, "HR_Dimission");
    noRows(qryDepartmentMove, pub.AdoConn, "HR_DepartmentMove");
    noRows(qryCardCertInfo, pub.AdoConn, "HR_CardCertInfo");
}

TKQ_DM::TKQ_DM(TPubDM& pub)
{
    allRows(qryBanCi, pub.AdoConn, "KQ_BanCi");
    allRows(qryOverTime, pub.AdoConn, "KQ_OverTime");
    allRows(qryHandWrite, pub.AdoConn, "KQ_HandWrite");
}

TCK_Dm::TCK_Dm(TPubDM& pub)
{
    noRows(qryGoods, pub.AdoConn, "CK_Goods");
    noRows(qryWater, pub.AdoConn, "CK_Goods");
    allRows(qryProvider, pub.AdoConn, "CK_Provider");
    allRows(qryClient, pub.AdoConn, "CK_Client");
    allRows(qryZcCardDetail, pub.AdoConn, "ZC_CardDetail");
    allRows(qryReduceDetail, pub.AdoConn, "ZC_ReduceDetail");
    noRows(qryChangeDetail, pub.AdoConn, "ZC_ChangeDetail");
}

TCW_Dm::TCW_Dm(TPubDM& pub)
{
    allRows(qryAccount, pub.AdoConn, "CW_Account");
    allRows(qryInOutRec, pub.AdoConn, "CW_InOutRec");
    // From here on the queries use ZdAdoConn, so opening them depends on the head office
    // connection, unlike the two above.
    allRows(qryGuazhang, pub.ZdAdoConn, "HY_QianYueKF");
    allRows(qryMember, pub.ZdAdoConn, "HY_Member");
    allRows(qryJFAgioCardDetail, pub.ZdAdoConn, "HY_JFAgioCardDetail");
    allRows(qryJiCiCardDetail, pub.ZdAdoConn, "HY_JiCiCardDetail");
    allRows(qryClientService, pub.ZdAdoConn, "HY_ClientService");
    allRows(qryAttachCard, pub.ZdAdoConn, "HY_AttachCard");
    allRows(qryCardAssistant, pub.ZdAdoConn, "HY_CardAssistant");
    noRows(qryCallingCard, pub.ZdAdoConn, "HY_CallingCard");
}

} // namespace korvane
