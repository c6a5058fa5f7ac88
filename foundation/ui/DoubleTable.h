// The master-detail base window: a tool panel (删除, 保存, 退出) over a page control,
// skinned with the operator's pop-up skin. The stock bills, the bar's requests and
// stock-takes and the set-meal editors derive from it; a stock bill posts through its
// logic's engine (backoffice/warehouse/BillEditorLogic.h), not through the window.
#pragma once

#include "LogoForm.h"

class QFrame;
class QHBoxLayout;
class QPushButton;
class QTabWidget;

namespace korvane {

class TFrmPub_UntDoubleTable : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmPub_UntDoubleTable(AppContext& ctx, QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* BtnSave = nullptr;
    QPushButton* BtnExit = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;

    virtual void BtnExitClick();

protected:
    void FormShow() override;
    // Descendants add their own buttons to the tool panel before the stretch.
    QPushButton* addPanelTool(const QString& name, const QString& caption);

private:
    QHBoxLayout* m_tools = nullptr;
};

} // namespace korvane
