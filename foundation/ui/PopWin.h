// Frame of the pop-up editors of one record: a panel of flat buttons over a page control,
// skinned with the operator's pop-up skin.
#pragma once

#include "LogoForm.h"

class QFrame;
class QPushButton;
class QTabWidget;

namespace korvane {

class TFrmPub_UntPopWin : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_UntPopWin(AppContext& ctx, QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnExit = nullptr;
    QTabWidget* pgc = nullptr;
    QWidget* TabSheet1 = nullptr;

protected:
    void FormShow() override;
    virtual void BtnExitClick();
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace korvane
