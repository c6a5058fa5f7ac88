// The supervisor's approval of a sensitive desk operation (TFrmSys_CardAuditLogin): an
// operator holding the authority of AuditCode identifies with a staff or card number and
// a password. AuditResult stays "n" unless the approval succeeds; three failed tries
// close the dialog refused.
#pragma once

#include "LogoForm.h"
#include "SupervisorAuthLogic.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmSys_CardAuditLogin : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmSys_CardAuditLogin(AppContext& ctx, QWidget* parent = nullptr);

    // Input
    QString AuditCode;
    // Outputs
    QString AuditResult = QStringLiteral("n");
    QString AuditOperator;
    double AuditAgioRate = 0;

    static constexpr int MaxFailedTries = 3;
    int FailedTries() const { return m_failed; }

    QLabel* SoftLogoImg = nullptr;
    QLineEdit* EdtCardNo = nullptr;
    QLineEdit* EdtPassWord = nullptr;
    QWidget* btnInputControl = nullptr;
    QPushButton* BtnExit = nullptr;
    Dataset qryLogin;

    void BtnOkClick();
    void EdtCardNoEnter();
    void btnInputControlClick(int key);
    void BtnExitClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void approve();
    void refuse(const QString& message, QLineEdit* focus);
    // The reason the settings ask for, or "没说明原因"; "n" when the picker was left.
    QString askReason(const QString& code);
    QLineEdit* focusedField() const;

    SupervisorAuthLogic m_logic;
    QButtonGroup* m_keys = nullptr;
    int m_failed = 0;
};

} // namespace korvane
