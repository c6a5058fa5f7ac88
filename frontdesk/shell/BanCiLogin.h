// The front desk's login (TFrmBanCiLogo): staff or card number, password and the shift
// worked, which the clock preselects. Accepted leaves the operator's row open in
// TPubDM.qryLogin and the shift in Korvane.ini ([Report] BanCiName); Rejected ends the
// program (退出, Esc, or the last failed try). Lookups: BanCiLoginLogic.
#pragma once

#include "BanCiLoginLogic.h"
#include "ui/CardLogo.h"

namespace korvane {

class TCodeEdMlt;

class TFrmBanCiLogo : public CardPasswordForm {
    Q_OBJECT
public:
    explicit TFrmBanCiLogo(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmBanCiLogo() override;

    TCodeEdMlt* EdtBanCiName = nullptr;
    Dataset qryBanCi;

    int LoginTriesLeft() const { return ctx().loginTriesLeft(); }

    void EdtCardNoEnter() override;
    // 确定, or Enter in the password field.
    void Confirm() override;
    // key 0-9, 10 确定, 11 清除
    using CardPasswordForm::btnInputControlClick;
    void BtnExitClick() override;

protected:
    void FormShow() override;
    void FormClose() override;
    void EdtPassWordEnter() override { Confirm(); }

private:
    // The shift check, then the INI write and OK, for an operator already found.
    void finishLogin();
    void loginFailed();

    BanCiLoginLogic m_logic;
};

} // namespace korvane
