/*
 * Runs a touch dialog that ends with two results, Scope and Place. Each time it is shown it resets
 * both, reloads the area buttons and lists the places of the first area. A place button, or Enter
 * in the typed field, fills Place and accepts; the exit button or Escape marks the choice
 * abandoned and rejects. The two scope buttons leave the dialog open, so a different scope has to
 * be picked before the place. The database is read here but not written: putting the place on
 * order lines is the job of ApplyDeliveryPlace.
 */
#include "ChoiceClientPlace.h"

#include "app/AppContext.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

const QColor ScopeColour(149, 169, 88);
const QColor AreaColour(187, 217, 179);
const QColor PlaceColour(211, 224, 231);

} // namespace

TFrmSN_ChoiceClientPlace::TFrmSN_ChoiceClientPlace(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmSN_ChoiceClientPlace"));
    setWindowTitle(QStringLiteral("传菜位置"));
    // Enter in the typed field is a confirmation, handled in eventFilter, so it must not be used
    // to move the focus.
    setEnterMovesFocus(false);
    fillDeskScreen(this);
    useTouchFont(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    auto* top = new QHBoxLayout;
    btnCurrItem = touchButton(this, QStringLiteral("btnCurrItem"), QStringLiteral("F4 单前项目"), 170, 60);
    btnHandItem = touchButton(this, QStringLiteral("btnHandItem"), QStringLiteral("F8 全部未指定位置项目"), 260, 60);
    btnExit = touchButton(this, QStringLiteral("btnExit"), QStringLiteral("Esc 放弃"), 150, 60);
    for (QPushButton* b : {btnCurrItem, btnHandItem, btnExit})
        top->addWidget(b);
    top->addStretch(1);
    auto* label = new QLabel(QStringLiteral("传菜位置"), this);
    label->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));
    top->addWidget(label);
    EdtClientPlace = touchField(this, QStringLiteral("EdtClientPlace"));
    EdtClientPlace->setFixedWidth(260);
    // The filter sees the field's key presses before the field does, which is what lets Enter
    // close the dialog.
    EdtClientPlace->installEventFilter(this);
    top->addWidget(EdtClientPlace);
    root->addLayout(top);

    btnTree = new QGroupBox(QStringLiteral("区域"), this);
    btnTree->setObjectName(QStringLiteral("btnTree"));
    m_areas = new QGridLayout(btnTree);
    m_areas->setAlignment(Qt::AlignLeft);
    root->addWidget(btnTree);
    btnPubGroup = new QGroupBox(this);
    btnPubGroup->setObjectName(QStringLiteral("btnPubGroup"));
    m_places = new QGridLayout(btnPubGroup);
    m_places->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    root->addWidget(btnPubGroup, 1);

    connect(btnCurrItem, &QPushButton::clicked, this, [this] { btnCurrItemClick(); });
    connect(btnHandItem, &QPushButton::clicked, this, [this] { btnHandItemClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
}

void TFrmSN_ChoiceClientPlace::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // A dialog object shown a second time would otherwise still carry the result of its last run.
    Scope = QStringLiteral("CurItem");
    Place.clear();
    highlightScope();
    // Deleting a button also removes it from the grid, so the cells are free again. The list has
    // to be cleared with it, as it would be left holding dead pointers.
    qDeleteAll(areaButtons);
    areaButtons.clear();
    const QList<PlaceEntry> areas = clientPlaceAreas(ctx().branch());
    // Five columns, filled column by column.
    const int rows = qMax(1, int((areas.size() + 4) / 5));
    for (int i = 0; i < areas.size(); ++i) {
        const PlaceEntry a = areas[i];
        QPushButton* b = touchButton(btnTree, QStringLiteral("area_") + a.code, a.name, 200, 52);
        b->setToolTip(a.code);
        setButtonColour(b, AreaColour);
        // With 12 areas there are (12 + 4) / 5 = 3 rows, so index 7 lands in row 1, column 2.
        // Rounding the rows up keeps the columns at five or fewer.
        m_areas->addWidget(b, i % rows, i / rows);
        areaButtons.append(b);
        connect(b, &QPushButton::clicked, this, [this, a] { btnTreeChange(a.code, a.name); });
    }
    // Without areas the empty code still matters: buildPlaces then clears the buttons and title
    // left from an earlier showing.
    if (!areas.isEmpty())
        buildPlaces(areas.first().code, areas.first().name);
    else
        buildPlaces(QString(), QString());
    EdtClientPlace->setFocus();
}

// Derives both button colours from Scope, so it has to be called after each change of scope made
// while the dialog stays open.
void TFrmSN_ChoiceClientPlace::highlightScope()
{
    setButtonColour(btnCurrItem, Scope == u"CurItem" ? ScopeColour : palette().button().color());
    setButtonColour(btnHandItem, Scope == u"HandItem" ? ScopeColour : palette().button().color());
}

void TFrmSN_ChoiceClientPlace::buildPlaces(const QString& code, const QString& name)
{
    // The old buttons go before the empty code is tested, so that an empty code leaves an empty
    // group. An area button may trigger this from its own click, because area buttons are not
    // deleted here.
    qDeleteAll(placeButtons);
    placeButtons.clear();
    btnPubGroup->setTitle(name);
    if (code.isEmpty())
        return;
    const QList<PlaceEntry> places = clientPlacesOf(ctx().branch(), code);
    for (int i = 0; i < places.size(); ++i) {
        const QString placeName = places[i].name;
        QPushButton* b = touchButton(btnPubGroup, QStringLiteral("place_") + places[i].code,
                                     placeName, 136, 56);
        b->setToolTip(places[i].code);
        setButtonColour(b, PlaceColour);
        // Nine to a row, filled row by row, unlike the areas: index 10 lands in row 1, column 1.
        m_places->addWidget(b, i / 9, i % 9);
        placeButtons.append(b);
        connect(b, &QPushButton::clicked, this, [this, placeName] { placeClick(placeName); });
    }
}

void TFrmSN_ChoiceClientPlace::btnCurrItemClick()
{
    Scope = QStringLiteral("CurItem");
    highlightScope();
}

void TFrmSN_ChoiceClientPlace::btnHandItemClick()
{
    Scope = QStringLiteral("HandItem");
    highlightScope();
}

void TFrmSN_ChoiceClientPlace::btnExitClick()
{
    // ApplyDeliveryPlace takes "n" as abandoned and writes nothing; the empty Place alone would
    // have the same effect.
    Scope = QStringLiteral("n");
    Place.clear();
    reject();
}

// A blank code is ignored and the places on show stay, whereas buildPlaces would clear them.
void TFrmSN_ChoiceClientPlace::btnTreeChange(const QString& code, const QString& name)
{
    if (!code.trimmed().isEmpty())
        buildPlaces(code.trimmed(), name.trimmed());
}

void TFrmSN_ChoiceClientPlace::placeClick(const QString& name)
{
    if (name.trimmed().isEmpty())
        return;
    // The result is the place's name, not its code; the code serves just for the tooltip and the
    // object name.
    Place = name.trimmed();
    accept();
}

// The text is taken as typed, without looking it up among the places. An empty field accepts too,
// and the empty Place then changes no line.
void TFrmSN_ChoiceClientPlace::EdtClientPlaceEnter()
{
    Place = EdtClientPlace->text().trimmed();
    accept();
}

void TFrmSN_ChoiceClientPlace::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own Escape handling would reject without setting Scope to "n".
    if (event->key() == Qt::Key_Escape) {
        btnExitClick();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmSN_ChoiceClientPlace::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtClientPlace && isEnterKeyPress(event)) {
        EdtClientPlaceEnter();
        // Swallowing the key keeps the same Enter from also reaching the dialog, where it could
        // press a default button.
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
