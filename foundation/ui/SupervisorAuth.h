// The supervisor's approval of a sensitive desk operation (TFrmSys_CardAuditLogin): an
// operator holding the authority of AuditCode identifies with a staff or card number and
// a password. AuditResult stays "n" unless the approval succeeds; three failed tries
// close the dialog refused.
#pragma once

#include "CardLogo.h"
#include "SupervisorAuthLogic.h"

namespace korvane {

class TFrmSys_CardAuditLogin : public CardPasswordForm {
    Q_OBJECT
public:
    explicit TFrmSys_CardAuditLogin(AppContext& ctx, QWidget* parent = nullptr);

    // Input
    QString AuditCode;
    // The amount the approval is for; handed back unchanged.
    double Amount = 0;
    // Outputs
    QString AuditResult = QStringLiteral("n");
    QString AuditOperator;
    // The approver's staff number, which operations store as their approver.
    QString AuditOperatorCode;
    double AuditAgioRate = 0;

    static constexpr int MaxFailedTries = 3;
    int FailedTries() const { return m_failed; }

    Dataset qryLogin;

    void BtnOkClick();
    void EdtCardNoEnter() override;
    using CardPasswordForm::btnInputControlClick;
    void BtnExitClick() override;

protected:
    void FormShow() override;
    void FormClose() override;
    void EdtPassWordEnter() override { BtnOkClick(); }
    void Confirm() override { BtnOkClick(); }

private:
    void approve();
    void refuse(const QString& message, QLineEdit* focus);
    // The reason the settings ask for, or "没说明原因"; "n" when the picker was left.
    QString askReason(const QString& code);

    SupervisorAuthLogic m_logic;
    int m_failed = 0;
};

} // namespace korvane
