/*
 * Builds the shell of a query-condition dialog: two buttons over a page whose group box is left
 * empty here. Only the cancel button is connected, and Esc takes the same route, so both end in
 * the virtual BtnExitClick. FormShow runs after the constructor and relies on the page control
 * made there.
 */
#include "QryWin.h"

#include "BaseWindowParts.h"
#include "Skin.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

TFrmPub_UntQryWin::TFrmPub_UntQryWin(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_UntQryWin"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* tools = new QHBoxLayout(Panel1);
    tools->setContentsMargins(4, 2, 4, 2);
    BtnSave = addPanelButton(Panel1, tools, QStringLiteral("BtnSave"), QStringLiteral("确定"));
    BtnExit = addPanelButton(Panel1, tools, QStringLiteral("BtnExit"), QStringLiteral("取消"));
    tools->addStretch();

    pgc = addPageControl(this, Panel1, QStringLiteral("tbFirst"), &tbFirst);
    pgc->setDocumentMode(true);
    // tbFirst is filled in by addPageControl through the pointer passed to it, so the group box
    // and its layout can only be made afterwards.
    GroupBox7 = new QGroupBox(tbFirst);
    GroupBox7->setObjectName(QStringLiteral("GroupBox7"));
    auto* page = new QVBoxLayout(tbFirst);
    page->addWidget(GroupBox7);

    connect(BtnExit, &QPushButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });

    // A blank QryWinStyle setting clears the style sheet and leaves the plain frame.
    applyNamedSkin(this, ctx.programDir(), operatorSetting(ctx, QStringLiteral("QryWinStyle")));
}

void TFrmPub_UntQryWin::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    ApplyInputMethod(this);
    pgc->setCurrentIndex(0);
}

void TFrmPub_UntQryWin::BtnExitClick()
{
    close();
}

void TFrmPub_UntQryWin::keyPressEvent(QKeyEvent* event)
{
    // Esc cancels here, unlike in the pop-up editor, and an override of BtnExitClick covers the
    // key as well as the button.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        guard([this] { BtnExitClick(); });
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
