// Frame of the list windows: a tool panel of flat buttons over a page control. The back
// office docks these into its main window; the desks show them modally.
#pragma once

#include "LogoForm.h"

class QFrame;
class QTabWidget;
class QToolButton;
class QHBoxLayout;

namespace korvane {

class TFrmPub_UntRightMain : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_UntRightMain(AppContext& ctx, QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* BtnSave = nullptr;
    QToolButton* BtnExit = nullptr;
    QTabWidget* pgc = nullptr;
    QWidget* TabSheet1 = nullptr;

protected:
    void FormShow() override;
    virtual void BtnExitClick();

    // Descendants insert their own buttons before BtnExit.
    QToolButton* addToolButton(const QString& name, const QString& caption);

private:
    QHBoxLayout* m_tools = nullptr;
};

} // namespace korvane
