/*
 * Builds a window with a top panel above a work area and fills it in two stages. The constructor
 * creates the widgets from the look it is given; the logo, cover and names stay blank until a
 * derived class calls showPictures and showNames. Derived classes also add the tool buttons and
 * their menus, and put pages into m_areaLayout. The cover lies outside that layout, so it is
 * fitted by hand after each resize and whenever the pictures are loaded.
 */
#include "DeskFrame.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "db/ErrorLog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// An empty column clears the picture quietly; one that is not a JPEG is left out too,
// with a log line, so a broken upload can be found.
QPixmap configPicture(AppContext& ctx, const QString& field)
{
    // A null pixmap is the answer on every failing path, and showPictures takes it as the order to
    // clear the label.
    if (!ctx.hasDataModules())
        return {};
    Dataset& config = ctx.cyDm().qrySys_Config;
    // The field is looked for before it is read, so a configuration row without this column gives
    // no picture instead of a failed read.
    if (!config.isOpen() || config.isEmpty() || !config.hasField(field) || config.isNull(field))
        return {};
    const QByteArray bytes = config.value(field).toByteArray();
    if (bytes.isEmpty())
        return {};
    QPixmap p;
    // The format is named, so Qt does not try other decoders. A failed load leaves p null, and the
    // caller then clears the label just as for an empty column.
    if (!p.loadFromData(bytes, "JPEG"))
        qCWarning(lcKorvaneError, "CY_Config.%s of module %s is no JPEG picture; left out",
                  qPrintable(field), qPrintable(config.text(QStringLiteral("MokuanID"))));
    return p;
}

} // namespace

// The desk is kept by reference and must outlive the window. Of the look only logoScaled is
// stored, because showPictures needs it after the constructor has ended.
DeskFrame::DeskFrame(FrontDesk& desk, const DeskFrameLook& look, QWidget* parent)
    : TFrmPub_UntLogoForm(desk.ctx(), parent), m_desk(desk), m_logoScaled(look.logoScaled)
{
    QFont f = font();
    f.setPointSize(14);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildTopPanel(look);
    layout->addWidget(TopPanel);

    m_area = new QWidget(this);
    m_area->setObjectName(QLatin1String(look.areaName));
    // A child of the work area but not of its layout, so it takes no room from the pages and can
    // lie beneath them.
    SoftCoverImg = new QLabel(m_area);
    SoftCoverImg->setObjectName(QStringLiteral("SoftCoverImg"));
    SoftCoverImg->setScaledContents(true);
    SoftCoverImg->setStyleSheet(QStringLiteral("background: %1;").arg(look.coverBackground));
    m_areaLayout = new QVBoxLayout(m_area);
    m_areaLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives the work area all the height that the top panel leaves.
    layout->addWidget(m_area, 1);
    resize(1366, 768);
}

void DeskFrame::showAsMainWindow()
{
    // Changing the flags hides a widget that is already visible, so the call to show has to come
    // after it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    showFullScreen();
}

void DeskFrame::buildTopPanel(const DeskFrameLook& look)
{
    TopPanel = new QWidget(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setAutoFillBackground(true);
    // The arguments are filled in before extraStyle is appended, so a percent sign in the extra
    // rules is not taken for a placeholder.
    TopPanel->setStyleSheet(
        QStringLiteral(
            "#TopPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1,"
            " stop:1 %2); }"
            "#TopPanel QLabel { color: white; }"
            "#TopPanel QToolButton { color: white; background: transparent; border: 1px solid"
            " transparent; border-radius: 6px; font-size: 20px; padding: %3; }"
            "#TopPanel QToolButton:hover { border-color: #9fd0f5; background: rgba(255,255,255,40); }"
            "#TopPanel QToolButton:disabled { color: #8aa3b8; }"
            "#TopPanel QToolButton::menu-indicator { image: none; }")
            .arg(look.panelTop, look.panelBottom, look.toolPadding) +
        look.extraStyle);
    auto* top = new QHBoxLayout(TopPanel);
    top->setContentsMargins(8, 4, 12, 4);
    SoftLogoImg = new QLabel(TopPanel);
    SoftLogoImg->setObjectName(QStringLiteral("SoftLogoImg"));
    SoftLogoImg->setFixedSize(look.logoSize);
    SoftLogoImg->setScaledContents(look.logoScaled);
    SoftLogoImg->setAlignment(Qt::AlignCenter);
    top->addWidget(SoftLogoImg);

    m_toolBar = new QWidget(TopPanel);
    m_toolBar->setObjectName(QLatin1String(look.toolBarName));
    m_toolLayout = new QHBoxLayout(m_toolBar);
    m_toolLayout->setContentsMargins(0, 0, 0, 0);
    m_toolLayout->setSpacing(look.toolSpacing);
    top->addWidget(m_toolBar);
    // The spare width goes to exactly one place: to this spacer, which pushes the names to the
    // right end, or to the names themselves through the stretch of 1 given to their layout below.
    if (!look.namesBesideTools)
        top->addStretch(1);

    auto* names = new QVBoxLayout;
    LabelHotelName = new QLabel(TopPanel);
    LabelHotelName->setObjectName(QStringLiteral("LabelHotelName"));
    QFont big = LabelHotelName->font();
    big.setPointSize(18);
    big.setBold(true);
    LabelHotelName->setFont(big);
    LabelOperator = new QLabel(TopPanel);
    LabelOperator->setObjectName(QStringLiteral("LabelOperator"));
    QFont mid = LabelOperator->font();
    mid.setPointSize(15);
    LabelOperator->setFont(mid);
    const Qt::Alignment align =
        look.namesBesideTools ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter;
    LabelHotelName->setAlignment(align);
    LabelOperator->setAlignment(align);
    // A long venue name takes the room beside the tool bar; it must never widen the window.
    if (look.namesBesideTools)
        LabelHotelName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(LabelHotelName);
    names->addWidget(LabelOperator);
    top->addLayout(names, look.namesBesideTools ? 1 : 0);
}

// Buttons line up in the order of the calls. The click is not connected here, so the caller does
// that with the returned button, which the tool bar owns.
QToolButton* DeskFrame::addTool(const QString& name, const QString& caption, QIcon icon,
                                int iconSize, Qt::ToolButtonStyle style, QSize minimum)
{
    auto* b = new QToolButton(m_toolBar);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(icon);
    b->setIconSize(QSize(iconSize, iconSize));
    b->setToolButtonStyle(style);
    // A click on the tool bar leaves the keyboard focus where it was, for instance in an input
    // field of the open page.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(minimum);
    m_toolLayout->addWidget(b);
    return b;
}

QMenu* DeskFrame::addDropMenu(QToolButton* button, const QString& name, const QString& itemPadding)
{
    // The button is the parent because setMenu does not take ownership; this way the menu is freed
    // with its button.
    auto* menu = new QMenu(button);
    menu->setObjectName(name);
    QFont mf = menu->font();
    mf.setPointSize(18);
    menu->setFont(mf);
    menu->setStyleSheet(QStringLiteral("QMenu::item { padding: %1; }").arg(itemPadding));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    return menu;
}

// Expects the data modules to exist already. With a closed or empty venue dataset only the stars
// are shown, and the operator's name is still set.
void DeskFrame::showNames()
{
    Dataset& venue = ctx().cyDm().qrySys_System;
    const QString hotel =
        venue.isOpen() && !venue.isEmpty() ? venue.text(QStringLiteral("HotelName")) : QString();
    LabelHotelName->setText(QStringLiteral(" ★ ") + hotel + QStringLiteral(" ★ "));
    LabelOperator->setText(ctx().operatorName());
}

void DeskFrame::showPictures()
{
    const QPixmap logo = configPicture(ctx(), QStringLiteral("SoftLogoImg"));
    // With logoScaled the label stretches the picture itself. Otherwise it is scaled here to fit
    // the label's fixed size: a 200 by 100 logo in a 100 by 100 label becomes 100 by 50.
    if (logo.isNull())
        SoftLogoImg->clear();
    else if (m_logoScaled)
        SoftLogoImg->setPixmap(logo);
    else
        SoftLogoImg->setPixmap(
            logo.scaled(SoftLogoImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    const QPixmap cover = configPicture(ctx(), QStringLiteral("SoftCoverImg"));
    if (cover.isNull())
        SoftCoverImg->clear();
    else
        SoftCoverImg->setPixmap(cover);
    layoutCover();
}

void DeskFrame::resizeEvent(QResizeEvent* event)
{
    TFrmPub_UntLogoForm::resizeEvent(event);
    layoutCover();
}

void DeskFrame::layoutCover()
{
    SoftCoverImg->setGeometry(m_area->rect());
    // Puts the cover behind its siblings in the work area, so it shows only where no page covers
    // it.
    SoftCoverImg->lower();
}

} // namespace korvane
