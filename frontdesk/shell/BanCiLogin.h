// The front desk's login (TFrmBanCiLogo): staff or card number, password and the shift
// worked, which the clock preselects. Accepted leaves the operator's row open in
// TPubDM.qryLogin and the shift in Korvane.ini ([Report] BanCiName); Rejected ends the
// program (退出, Esc, or the last failed try). Lookups: BanCiLoginLogic.
#pragma once

#include "BanCiLoginLogic.h"
#include "ui/LogoForm.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class TCodeEdMlt;

class TFrmBanCiLogo : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmBanCiLogo(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmBanCiLogo() override;

    QLineEdit* EdtCardNo = nullptr;
    QLineEdit* EdtPassWord = nullptr;
    TCodeEdMlt* EdtBanCiName = nullptr;
    QLabel* SoftLogoImg = nullptr;
    QWidget* btnInputControl = nullptr;
    QPushButton* BtnExit = nullptr;
    Dataset qryBanCi;

    int LoginTriesLeft() const { return ctx().loginTriesLeft(); }

    void EdtCardNoEnter();
    // 确定, or Enter in the password field.
    void Confirm();
    // key 0-9, 10 确定, 11 清除
    void btnInputControlClick(int key);
    void BtnExitClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The shift check, then the INI write and OK, for an operator already found.
    void finishLogin();
    void loginFailed();
    void showLogo();
    QLineEdit* focusedField() const;

    BanCiLoginLogic m_logic;
    QButtonGroup* m_keys = nullptr;
};

} // namespace korvane
