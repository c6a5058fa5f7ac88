// The approving-operator choice (TFrmSys_ChoiceKeyOperator, "选择审核员"): the cashier
// picks the approver from the accounts that hold the right of the operation, and the
// approver confirms with password or card before the approval counts.
#pragma once

#include "LogoForm.h"

namespace korvane {

class TFrmSys_ChoiceKeyOperator : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSys_ChoiceKeyOperator(AppContext& ctx, QWidget* parent = nullptr);

    // Input
    QString OperationKind;
    // Outputs: 'n' and empty names unless the approval succeeded.
    QString ApproverName;
    QString ApproverCode;
    QString ApprovalAnswer = QStringLiteral("n");
    double ApproverAgioRate = 0;
};

} // namespace korvane
