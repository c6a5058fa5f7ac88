/*
 * Builds a dialog with a row of tool buttons above a page control. The constructor makes the panel
 * first, because the page control and later addPanelTool calls need it. Each show returns to the
 * first page. Only BtnExit is connected here.
 */
#include "DoubleTable.h"

#include "BaseWindowParts.h"
#include "Skin.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

namespace korvane {

TFrmPub_UntDoubleTable::TFrmPub_UntDoubleTable(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_UntDoubleTable"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_tools = new QHBoxLayout(Panel1);
    m_tools->setContentsMargins(4, 2, 4, 2);
    btnDel = addPanelButton(Panel1, m_tools, QStringLiteral("btnDel"), QStringLiteral("删除"));
    BtnSave = addPanelButton(Panel1, m_tools, QStringLiteral("BtnSave"), QStringLiteral("保存"));
    BtnExit = addPanelButton(Panel1, m_tools, QStringLiteral("BtnExit"), QStringLiteral("退出"));
    m_tools->addStretch();
    PageControl1 = addPageControl(this, Panel1, QStringLiteral("TabSheet1"), &TabSheet1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The lambda makes a virtual call, so a descendant's BtnExitClick runs.
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    applyNamedSkin(this, ctx.programDir(), operatorSetting(ctx, QStringLiteral("PopWinStyle")));
}

// The new button is taken out of the layout and put back before the stretch: with three buttons
// and the stretch left, count() is 4 and it goes in at index 3.
QPushButton* TFrmPub_UntDoubleTable::addPanelTool(const QString& name, const QString& caption)
{
    QPushButton* b = addPanelButton(Panel1, m_tools, name, caption);
    m_tools->removeWidget(b);
    m_tools->insertWidget(m_tools->count() - 1, b);
    return b;
}

void TFrmPub_UntDoubleTable::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    ApplyInputMethod(this);
    PageControl1->setCurrentIndex(0);
}

void TFrmPub_UntDoubleTable::BtnExitClick()
{
    close();
}

} // namespace korvane
