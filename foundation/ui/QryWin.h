// Frame of the dialogs that collect query conditions: 确定 and 取消 over one page whose
// group box holds the condition controls, skinned with the operator's query skin.
#pragma once

#include "LogoForm.h"

class QFrame;
class QGroupBox;
class QPushButton;
class QTabWidget;

namespace korvane {

class TFrmPub_UntQryWin : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_UntQryWin(AppContext& ctx, QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnExit = nullptr;
    QTabWidget* pgc = nullptr;
    QWidget* tbFirst = nullptr;
    QGroupBox* GroupBox7 = nullptr;

protected:
    void FormShow() override;
    virtual void BtnExitClick();
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace korvane
