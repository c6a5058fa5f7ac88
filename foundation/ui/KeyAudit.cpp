/*
 * Gets an approval through one of two modal dialogs and brings their differing outputs into one
 * KeyAuditResult. The machine's mode picks the dialog; the kind and amount go in, and the answer,
 * approver and rate are copied out before the dialog object is destroyed.
 */
#include "KeyAudit.h"

#include "ChoiceKeyOperator.h"
#include "SupervisorAuth.h"
#include "app/AppContext.h"
#include "app/DataModules.h"

namespace korvane {

QString KeyOperatorAuditMode(AppContext& ctx)
{
    Dataset& machine = ctx.cyDm().qrySys_LocalConfig;
    if (!machine.isOpen() || machine.isEmpty())
        return QStringLiteral("0");
    const QString mode = machine.text(QStringLiteral("KeyOperatorAuditMode")).trimmed();
    return mode.isEmpty() ? QStringLiteral("0") : mode;
}

KeyAuditResult RequestKeyAudit(AppContext& ctx, const QString& kind, QWidget* parent)
{
    // Kinds without money pass zero as the amount.
    return RequestKeyAudit(ctx, kind, 0.0, parent);
}

KeyAuditResult RequestKeyAudit(AppContext& ctx, const QString& kind, double amount, QWidget* parent)
{
    KeyAuditResult result;
    if (KeyOperatorAuditMode(ctx) == u"0") {
        TFrmSys_CardAuditLogin auth(ctx, parent);
        auth.AuditCode = kind;
        auth.Amount = amount;
        ctx.dialogs().exec(auth);
        result.answer = auth.AuditResult;
        result.approverName = auth.AuditOperator;
        result.approverCode = auth.AuditOperatorCode;
        result.agioRate = auth.AuditAgioRate;
    } else {
        TFrmSys_ChoiceKeyOperator choice(ctx, parent);
        choice.OperationKind = kind;
        choice.Amount = amount;
        ctx.dialogs().exec(choice);
        result.answer = choice.ApprovalAnswer;
        result.approverName = choice.ApproverName;
        result.approverCode = choice.ApproverCode;
        result.agioRate = choice.ApproverAgioRate;
    }
    // A refusal must not carry a name or staff number that the caller could store as the approver.
    if (!result.approved()) {
        result.approverName.clear();
        result.approverCode.clear();
    } else {
        // An approved checkout of 120.50 returns 120.50, whereas "AgioRate" returns the approver's
        // own rate and ignores the amount passed in.
        result.amount = kind == u"AgioRate" ? result.agioRate : amount;
    }
    return result;
}

} // namespace korvane
