/*
 * Builds the shell of a maximized list window: a row of flat tool buttons above a tabbed page. The
 * constructor and its descendants add buttons through the same addToolButton, which keeps the exit
 * button last. Only that button is connected here, to the virtual BtnExitClick.
 */
#include "RightMain.h"
#include "BaseWindowParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

TFrmPub_UntRightMain::TFrmPub_UntRightMain(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_UntRightMain"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_tools = new QHBoxLayout(Panel1);
    m_tools->setContentsMargins(4, 2, 4, 2);
    // The stretch goes in before the buttons because addToolButton counts on it being the last
    // layout item.
    m_tools->addStretch();
    btnAdd = addToolButton(QStringLiteral("btnAdd"), QStringLiteral("新增"));
    btnDel = addToolButton(QStringLiteral("btnDel"), QStringLiteral("删除"));
    BtnSave = addToolButton(QStringLiteral("BtnSave"), QStringLiteral("保存"));
    BtnExit = addToolButton(QStringLiteral("BtnExit"), QStringLiteral("退出"));

    pgc = addPageControl(this, Panel1, QStringLiteral("TabSheet1"), &TabSheet1);

    connect(BtnExit, &QToolButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });
}

// Needs Panel1 and m_tools to exist. The first call finds only the stretch, so count() - 1 is 0
// and the button lands at its left. BtnExit is still null during its own call and also goes before
// the stretch; with four buttons it sits at index 3, and a later button takes 3 and pushes it to
// 4.
QToolButton* TFrmPub_UntRightMain::addToolButton(const QString& name, const QString& caption)
{
    auto* b = new QToolButton(Panel1);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    // Speed buttons: clicking them leaves the focus where the operator was typing.
    b->setFocusPolicy(Qt::NoFocus);
    // Before the stretch, or before BtnExit once it exists.
    const int at = BtnExit ? m_tools->indexOf(BtnExit) : m_tools->count() - 1;
    m_tools->insertWidget(at, b);
    return b;
}

void TFrmPub_UntRightMain::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    ApplyInputMethod(this);
    pgc->setCurrentIndex(0);
}

void TFrmPub_UntRightMain::BtnExitClick()
{
    close();
}

} // namespace korvane
