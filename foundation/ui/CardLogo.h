// The back office's login: staff or card number and password, three tries for the whole
// run. Accepted leaves the operator's row open in TPubDM.qryLogin; Rejected ends the
// program (退出, Esc, or the last failed try).
#pragma once

#include "LogoForm.h"

class QButtonGroup;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

// What the login and the supervisor's approval share: the number and password fields, the
// digit pad and 退出 (each window makes them in its own look), the venue logo, and the keys.
// Enter in either field and the pad's 确定 go to the window, Enter elsewhere does nothing,
// Esc is 退出; the pad types into the field that has the focus.
class CardPasswordForm : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    QLineEdit* EdtCardNo = nullptr;
    QLineEdit* EdtPassWord = nullptr;
    QLabel* SoftLogoImg = nullptr;
    QWidget* btnInputControl = nullptr;
    QPushButton* BtnExit = nullptr;

protected:
    using TFrmPub_UntLogoForm::TFrmPub_UntLogoForm;

    virtual void EdtCardNoEnter() = 0;
    virtual void EdtPassWordEnter() = 0;
    // The pad's 确定.
    virtual void Confirm() = 0;
    virtual void BtnExitClick() = 0;
    void btnInputControlClick(int key);

    // Lays out the logo above the two fields, the pad and 退出; the window makes the fields
    // and 退出 first, in its own look, and may add rows below the two fields.
    QFormLayout* layOutForm(int logoHeight, int keyWidth, int keyHeight, int logoWidth = 360);
    void showVenueLogo();
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* m_keys = nullptr;
};

class TFrmCardLogo : public CardPasswordForm {
    Q_OBJECT
public:
    explicit TFrmCardLogo(AppContext& ctx, QWidget* parent = nullptr);

    // Looks the operator up from the two fields (LoginLookup); true leaves qryLogin on the
    // operator's row, false leaves it closed.
    bool SetUser();
    int LoginTriesLeft() const { return ctx().loginTriesLeft(); }

protected:
    void FormShow() override;

    void BtnExitClick() override;
    void EdtCardNoEnter() override;
    void EdtPassWordEnter() override;
    // 确定, or Enter in the password field.
    void Confirm() override;

private:
    void loginFailed();

    int m_candidates = 0; // active operators the last SetUser found for the number
    bool m_noPassword = false; // one of them has no password set
};

} // namespace korvane
