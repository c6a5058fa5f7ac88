// The back office's login: staff or card number and password, three tries for the whole
// run. Accepted leaves the operator's row open in TPubDM.qryLogin; Rejected ends the
// program (退出, Esc, or the last failed try).
#pragma once

#include "LogoForm.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmCardLogo : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCardLogo(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* EdtCardNo = nullptr;
    QLineEdit* EdtPassWord = nullptr;
    QLabel* SoftLogoImg = nullptr;
    QWidget* btnInputControl = nullptr;
    QPushButton* BtnExit = nullptr;

    // Looks the operator up from the two fields (LoginLookup); true leaves qryLogin on the
    // operator's row, false leaves it closed.
    bool SetUser();
    int LoginTriesLeft() const { return ctx().loginTriesLeft(); }

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void BtnExitClick();
    void btnInputControlClick(int key);
    void EdtCardNoEnter();
    void EdtPassWordEnter();
    // 确定, or Enter in the password field.
    void Confirm();

private:
    void loginFailed();
    void showLogo();
    QLineEdit* focusedField() const;

    QButtonGroup* m_keys = nullptr;
    int m_candidates = 0; // active operators the last SetUser found for the number
};

} // namespace korvane
