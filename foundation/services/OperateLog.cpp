/*
 * Adds a row to the branch's operation log with a single INSERT, taking time, operator and machine
 * from the context. The module id comes from the configuration dataset only if that is already
 * open, so logging never opens it.
 */
#include "OperateLog.h"
#include "TextServices.h"

#include "app/AppContext.h"

namespace korvane {

namespace {

QString currentModule(AppContext& ctx)
{
    // This test has to come before cyDm() is used; without data modules the module id is simply
    // empty.
    if (!ctx.hasDataModules())
        return {};
    const Dataset& config = ctx.cyDm().qrySys_Config;
    return config.isOpen() && !config.isEmpty() ? config.text(QStringLiteral("MokuanID"))
                                                : QString();
}

} // namespace

void WriteOperateLog(AppContext& ctx, const QString& kind, const QString& memo,
                     const QString& reason)
{
    // Stamps stop at the minute: operations at 08:30:05 and 08:30:50 both carry 08:30.
    const QString stamp = ctx.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    ctx.branch().exec(
        QStringLiteral("INSERT INTO Sys_OperateLog (OpTypeID, CreateDate, OpMemo, OpReason, "
                       "MokuanID, Operator, CurPosName) VALUES (:OpTypeID, :CreateDate, :OpMemo, "
                       ":OpReason, :MokuanID, :Operator, :CurPosName)"),
        {{QStringLiteral("OpTypeID"), EmptyIfNull(kind)},
         {QStringLiteral("CreateDate"), stamp},
         {QStringLiteral("OpMemo"), EmptyIfNull(memo)},
         {QStringLiteral("OpReason"), EmptyIfNull(reason)},
         {QStringLiteral("MokuanID"), EmptyIfNull(currentModule(ctx))},
         {QStringLiteral("Operator"), EmptyIfNull(ctx.operatorName())},
         {QStringLiteral("CurPosName"), EmptyIfNull(ctx.machineName())}});
}

} // namespace korvane
