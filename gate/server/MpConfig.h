// The gate server's settings window: this machine's ticket-checking settings, bound to the
// row the server reads, so a change applies at the server's next tick even before 保存.
// It asks for no login (the server runs unattended).
#pragma once

#include "ui/LogoForm.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace korvane {

class FieldBinder;
class RadioGroup;

class TFrmMp_Config : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmMp_Config(AppContext& ctx, QWidget* parent = nullptr);

    RadioGroup* isRemoteID = nullptr;
    RadioGroup* isRemoteIDCom = nullptr;
    RadioGroup* isRemoteTmk = nullptr;
    RadioGroup* isRemoteTmkCom = nullptr;
    RadioGroup* MpCheckTimeMode = nullptr;
    QLineEdit* CheckTimeInHours = nullptr;
    QCheckBox* isSkFaileVoice = nullptr;
    QCheckBox* isSkSuccessVoice = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnExit = nullptr;

    void BtnSaveClick();
    void BtnExitClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FieldBinder* m_binder = nullptr;
    std::function<void()> m_placeHours;
};

} // namespace korvane
