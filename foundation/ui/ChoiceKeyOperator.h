// The approving-operator choice (TFrmSys_ChoiceKeyOperator, "选择审核员"): the cashier
// picks the approver from the accounts that hold the right of the operation, and the
// approver confirms with password or card before the approval counts; three failed
// confirmations refuse. Logic: KeyOperatorChoice.
#pragma once

#include "KeyOperatorChoice.h"
#include "LogoForm.h"
#include "db/Dataset.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class DbGrid;

class TFrmSys_ChoiceKeyOperator : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSys_ChoiceKeyOperator(AppContext& ctx, QWidget* parent = nullptr);

    // Input
    QString OperationKind;
    // The amount the approval is for; handed back unchanged.
    double Amount = 0;
    // Outputs: 'n' and empty names unless the approval succeeded.
    QString ApproverName;
    QString ApproverCode;
    QString ApprovalAnswer = QStringLiteral("n");
    double ApproverAgioRate = 0;

    static constexpr int MaxFailedTries = 3;
    int FailedTries() const { return m_failed; }

    Dataset qryAuditor;
    DbGrid* GridAuditor = nullptr;
    QLabel* LabPassWord = nullptr;
    QLineEdit* EdtPassWord = nullptr;
    QPushButton *btnOk = nullptr, *btnClose = nullptr, *btnArrUp = nullptr, *btnArrDown = nullptr;

    // Accepts the current row once its approver's password or card confirms it.
    void GridAuditorDblClick();
    void btnCloseClick();
    void btnArrUpClick();
    void btnArrDownClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString reasonFor(KeyOperatorChoice::Answer answer);

    KeyOperatorChoice m_logic;
    int m_failed = 0;
};

} // namespace korvane
