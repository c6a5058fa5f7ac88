// The desk's card look-up TFrmCs_FindCardInfo, a touch screen: a card of four kinds by
// its number, its key figures, the member's view, the password change of stored-value
// and count cards and the fingerprint search. Logic: FindCardLogic.
#pragma once

#include "FindCardLogic.h"
#include "ui/LogoForm.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace korvane {

class TFrmCs_FindCardInfo : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCs_FindCardInfo(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmCs_FindCardInfo() override;

    QComboBox* cbCardType = nullptr;
    QLineEdit *EdtCardCode = nullptr, *EdtPassword = nullptr, *EdtNewPassword = nullptr,
              *EdtNewPasswordOk = nullptr;
    QPlainTextEdit* memInfo = nullptr;
    QButtonGroup* keys = nullptr;
    QPushButton *btnFind = nullptr, *btnModPwd = nullptr, *btnDetail = nullptr, *btnFinger = nullptr,
                *btnClose = nullptr;

    void cbCardTypeChange();
    void btnFindClick();
    void btnModPwdClick();
    void btnDetailClick();
    void btnFingerClick();
    void keyClick(int id);
    // The engine's capture: the member whose template matches is looked up.
    void FingerCapture(bool actionResult, const QString& templateText);

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    memberdesk::LookupKind kind() const;
    bool fingerprintsInUse() const;
    memberdesk::FindCardLogic m_logic;
    memberdesk::FoundCard m_found;
    int m_cache = -1;
    bool m_engineActive = false;
};

} // namespace korvane
