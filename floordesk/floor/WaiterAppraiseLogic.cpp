/*
 * Opens the appraisal's datasets, each time closing the old result, choosing the database and then
 * running the statement. Complaints come from the head office with an update target; everything
 * else passes through openBranch without one. The ranking first fills a work table for this
 * station, then reads it grouped.
 */
#include "WaiterAppraiseLogic.h"

#include "app/AppContext.h"
#include "db/Dataset.h"

namespace korvane::floor {

WaiterAppraiseLogic::WaiterAppraiseLogic(AppContext& ctx) : m_ctx(ctx)
{
}

void WaiterAppraiseLogic::openComplaints(Dataset& list, const QString& day)
{
    openComplaints(list, {QStringLiteral("SELECT * FROM Cs_ClientPlaintVisiter WHERE CreateDate = :day "
                                         "ORDER BY CreateDate, OpLsh"),
                          {{QStringLiteral("day"), day}}});
}

// The day variant ends here too, so both lists are editable by OpLsh.
void WaiterAppraiseLogic::openComplaints(Dataset& list, const WaiterStatement& statement)
{
    list.close();
    list.setDb(&m_ctx.headOffice());
    list.open(statement.sql, statement.params);
    list.setUpdateTarget(QStringLiteral("Cs_ClientPlaintVisiter"), {QStringLiteral("OpLsh")});
}

void WaiterAppraiseLogic::openChanges(Dataset& list, const QString& day)
{
    openBranch(list, {QStringLiteral("SELECT * FROM SN_ChangeWaiterLog WHERE CreateDate = :day "
                                     "ORDER BY ChangeTime, LogID"),
                      {{QStringLiteral("day"), day}}});
}

// The condition WaiterCode <> '' also drops lines whose code is NULL, since that comparison is not
// true in SQL.
WaiterStatement WaiterAppraiseLogic::ServiceStatement(const QString& day)
{
    return {QStringLiteral("SELECT * FROM CY_BuyDish WHERE isNeedWaiter = 'y' AND isCancel = 'n' AND MokuanID = 'SN' "
                           "AND WaiterCode <> '' AND BusinessDate = :day ORDER BY WaiterCode, BuyItemLsh"),
            {{QStringLiteral("day"), day}}};
}

void WaiterAppraiseLogic::openBranch(Dataset& list, const WaiterStatement& statement)
{
    list.close();
    list.setDb(&m_ctx.branch());
    list.open(statement.sql, statement.params);
}

// The machine name goes to both the fill and the choice, keeping them on the same station's rows.
QString WaiterAppraiseLogic::openRanking(Dataset& rows, const QString& kind, const WaiterStatement& statement)
{
    QString k = kind;
    if (k == u"NO")
        k = QStringLiteral("0");
    else
        TPubCreateTempTable(m_ctx.branch(), m_ctx.machineName()).FillWaiterShiftTmp(statement);
    const RankingChoice choice = RankingOfKind(k, m_ctx.machineName());
    openBranch(rows, choice.statement);
    return choice.templateName;
}

} // namespace korvane::floor
