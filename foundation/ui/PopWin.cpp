/*
 * Builds the shell of a one-record editor, a button row above a tabbed page, and wires only the
 * exit button. The constructor creates the widgets and applies the skin; each FormShow runs the
 * base step first, then the input method, and returns to the first tab. Leaving goes through the
 * virtual BtnExitClick.
 */
#include "PopWin.h"

#include "BaseWindowParts.h"
#include "Skin.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

TFrmPub_UntPopWin::TFrmPub_UntPopWin(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_UntPopWin"));
    // CustomizeWindowHint drops the default title bar buttons and no close hint is added, so the
    // title bar offers only minimize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* tools = new QHBoxLayout(Panel1);
    tools->setContentsMargins(4, 2, 4, 2);
    btnDel = addPanelButton(Panel1, tools, QStringLiteral("btnDel"), QStringLiteral("删除"));
    BtnSave = addPanelButton(Panel1, tools, QStringLiteral("BtnSave"), QStringLiteral("保存"));
    BtnExit = addPanelButton(Panel1, tools, QStringLiteral("BtnExit"), QStringLiteral("退出"));
    tools->addStretch();

    pgc = addPageControl(this, Panel1, QStringLiteral("TabSheet1"), &TabSheet1);
    pgc->setDocumentMode(true);

    // The lambda calls the virtual method at click time, so a descendant's override runs without
    // connecting again.
    connect(BtnExit, &QPushButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });

    applyNamedSkin(this, ctx.programDir(), operatorSetting(ctx, QStringLiteral("PopWinStyle")));
}

void TFrmPub_UntPopWin::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    ApplyInputMethod(this);
    pgc->setCurrentIndex(0);
}

void TFrmPub_UntPopWin::BtnExitClick()
{
    close();
}

void TFrmPub_UntPopWin::keyPressEvent(QKeyEvent* event)
{
    // An editor is left only through 退出, so a stray Esc cannot drop a half-typed record.
    if (event->key() == Qt::Key_Escape) {
        // Returning here keeps Esc from the base handler.
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
