#include "KeyAudit.h"

#include "ChoiceKeyOperator.h"
#include "SupervisorAuth.h"
#include "SupervisorAuthLogic.h"
#include "app/AppContext.h"
#include "app/DataModules.h"
#include "db/Dataset.h"
#include "services/OperatorPassword.h"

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
    KeyAuditResult result;
    if (KeyOperatorAuditMode(ctx) == u"0") {
        TFrmSys_CardAuditLogin auth(ctx, parent);
        auth.AuditCode = kind;
        ctx.dialogs().exec(auth);
        result.answer = auth.AuditResult;
        result.approverName = auth.AuditOperator;
        result.approverCode = auth.AuditOperatorCode;
        result.agioRate = auth.AuditAgioRate;
    } else {
        TFrmSys_ChoiceKeyOperator choice(ctx, parent);
        choice.OperationKind = kind;
        ctx.dialogs().exec(choice);
        result.answer = choice.ApprovalAnswer;
        result.approverName = choice.ApproverName;
        result.approverCode = choice.ApproverCode;
        result.agioRate = choice.ApproverAgioRate;
    }
    if (!result.approved()) {
        result.approverName.clear();
        result.approverCode.clear();
    }
    return result;
}

void KeyOperatorChoice::openApprovers(const QString& kind)
{
    // The same rights decide as for the supervisor login; the conditions are fixed text.
    QString condition;
    QString sql = QStringLiteral("SELECT A.*, B.HotelName, B.HotelHpCode FROM Sys_Account A"
                                 " LEFT JOIN HR_Corp B ON B.HotelID = A.HotelID"
                                 " WHERE A.isStop = 'n'");
    if (kind == u"NorAudit")
        condition = QStringLiteral("A.isNorAudit = 'y'");
    else if (!SupervisorAuthLogic::authorityCondition(kind, &condition))
        condition = QStringLiteral("1 = 0");
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND ") + condition;
    sql += QStringLiteral(" ORDER BY A.EmployeSN, A.OpLsh");
    m_qry.close();
    m_qry.open(sql);
}

bool KeyOperatorChoice::confirms(const QString& typed)
{
    if (!m_qry.isOpen() || m_qry.isEmpty())
        return false;
    const QString card = m_qry.text(QStringLiteral("AuditKaHao")).trimmed();
    if (!card.isEmpty() && card.compare(typed.trimmed(), Qt::CaseInsensitive) == 0)
        return true;
    return CheckOperatorPassword(*m_qry.db(), m_qry, typed);
}

KeyOperatorChoice::Answer KeyOperatorChoice::answerOf(const QString& kind, bool isGiveReason,
                                                      bool isItemCancelAudit, bool isAllCancelAudit)
{
    if (kind == u"GiveItem")
        return isGiveReason ? Answer::GiveReason : Answer::NoReason;
    if (kind == u"ItemCancel")
        return isItemCancelAudit ? Answer::CancelReason : Answer::NoReason;
    if (kind == u"BillCancel")
        return isAllCancelAudit ? Answer::CancelReason : Answer::NoReason;
    if (kind == u"NorAudit" || kind == u"AgioRate")
        return Answer::ApproverName;
    return Answer::Yes;
}

} // namespace korvane
