// The logged-in operator's own settings (TFrmSys_ModPersonInfo): a new password and the
// input method data-entry fields switch to for them.
#pragma once

#include "PersonalSettingsLogic.h"
#include "RightMain.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmSys_ModPersonInfo : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmSys_ModPersonInfo(AppContext& ctx, QWidget* parent = nullptr);

    QLineEdit* EdtOldPassWord = nullptr;
    QLineEdit* EdtNewPassWord = nullptr;
    QLineEdit* EdtConfimPassWord = nullptr;
    QPushButton* BtnModPassword = nullptr;
    QComboBox* imeMode = nullptr;
    QPushButton* BtnModIme = nullptr;
    QWidget* btnInputControl = nullptr;
    Dataset qrySys_Account;

    void BtnModPasswordClick();
    void BtnModImeClick();
    // key 0-9, 10 ".", 11 "清除"
    void btnInputControlClick(int key);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    PersonalSettingsLogic m_logic;
    QButtonGroup* m_keys = nullptr;
};

} // namespace korvane
