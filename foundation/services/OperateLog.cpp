#include "OperateLog.h"

#include "app/AppContext.h"

namespace korvane {

namespace {

// A null QString binds as SQL NULL; the log's text columns hold empty text instead.
QString logText(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

QString currentModule(AppContext& ctx)
{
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
    const QString stamp = ctx.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    ctx.branch().exec(
        QStringLiteral("INSERT INTO Sys_OperateLog (OpTypeID, CreateDate, OpMemo, OpReason, "
                       "MokuanID, Operator, CurPosName) VALUES (:OpTypeID, :CreateDate, :OpMemo, "
                       ":OpReason, :MokuanID, :Operator, :CurPosName)"),
        {{QStringLiteral("OpTypeID"), logText(kind)},
         {QStringLiteral("CreateDate"), stamp},
         {QStringLiteral("OpMemo"), logText(memo)},
         {QStringLiteral("OpReason"), logText(reason)},
         {QStringLiteral("MokuanID"), logText(currentModule(ctx))},
         {QStringLiteral("Operator"), logText(ctx.operatorName())},
         {QStringLiteral("CurPosName"), logText(ctx.machineName())}});
}

} // namespace korvane
