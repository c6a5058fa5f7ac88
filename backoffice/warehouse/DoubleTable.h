// The master-detail bill base window: a tool panel (删除, 保存, 退出) over a page control,
// skinned with the operator's pop-up skin. The stock-bill editor (TFrmCK_BillDetail,
// BillEditor.h) derives from it and posts through its engine (StockPosting); the set-meal
// editors use only the window.
#pragma once

#include "StockPosting.h"
#include "ui/LogoForm.h"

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

    // The engine over the branch database, posting under the window's business day.
    warehouse::StockPosting posting();

    virtual void BtnExitClick();

protected:
    void FormShow() override;
    // Descendants add their own buttons to the tool panel before the stretch.
    QPushButton* addPanelTool(const QString& name, const QString& caption);

private:
    QHBoxLayout* m_tools = nullptr;
};

} // namespace korvane
