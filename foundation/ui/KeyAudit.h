// The approval a guarded desk operation asks for. This machine's CY_LocalConfig row
// chooses the way: KeyOperatorAuditMode "0" asks the supervisor to log in on the spot
// (TFrmSys_CardAuditLogin), any other value lets the cashier choose the approver from
// the accounts that hold the right, who then confirms with password or card
// (TFrmSys_ChoiceKeyOperator).
#pragma once

#include <QString>

class QWidget;

namespace korvane {

class AppContext;

struct KeyAuditResult {
    // 'y', a reason (give-aways, cancellations), "没说明原因", the name (NorAudit,
    // AgioRate on the card login), or 'n' / empty when refused.
    QString answer;
    // EmployeName and EmployeSN of the approver; operations store the staff number.
    QString approverName;
    QString approverCode;
    // For the kind "AgioRate": the approver's own discount limit.
    double agioRate = 0;
    // What the approval covers: the amount asked for (the approver's rate for "AgioRate");
    // 0 when refused.
    double amount = 0;

    // An answer that is not a refusal and an approver who is named.
    bool approved() const
    {
        return !answer.isEmpty() && answer != QLatin1String("n") && !approverName.isEmpty();
    }
};

// The machine's approval mode as stored in its CY_LocalConfig row ("0" when the row is
// not open or the column is empty).
QString KeyOperatorAuditMode(AppContext& ctx);

// Asks for the approval of the kind ("GiveItem", "PaiZhong", "ChangeTime", "ItemCancel",
// "ChangeNumber", "CardAudit", "ReCheckout", ...). Modal: never call it inside a
// database transaction.
KeyAuditResult RequestKeyAudit(AppContext& ctx, const QString& kind, QWidget* parent = nullptr);
// The same for an amount (the unpaid money of a checkout): the dialog is given it and the
// result hands it back when approved.
KeyAuditResult RequestKeyAudit(AppContext& ctx, const QString& kind, double amount,
                               QWidget* parent = nullptr);

} // namespace korvane
