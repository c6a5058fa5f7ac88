/*
 * Lets the operator give an order line a room-bed, by a typed code or by the current grid row. The
 * constructor wires buttons, grid and area tree; FormShow fills the tree, and selecting an area
 * makes tvChange load its rooms into qryRoom, which the grid shows. BtnOkClick passes the line and
 * the typed text to the logic's takeRoom and closes only on success or when the line has moved on.
 * Result tells the caller how the dialog ended, so each button sets it before closing.
 */
#include "RoomChoice.h"

#include "ui/DbGrid.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/TouchParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

// m_logic sets up qryRoom in its own constructor and keeps a reference to it, so qryRoom must stay
// declared before m_logic in the class.
TFrmSN_ChoiceRoomHlp::TFrmSN_ChoiceRoomHlp(AppContext& ctx, Dataset& line, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_line(line), m_logic(ctx, qryRoom)
{
    setObjectName(QStringLiteral("TFrmSN_ChoiceRoomHlp"));
    setWindowTitle(QStringLiteral("选房间床位"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    tv = new QTreeWidget(this);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    tv->setMaximumWidth(220);
    RoomGrid = new DbGrid(this);
    RoomGrid->setObjectName(QStringLiteral("RoomGrid"));
    RoomGrid->setDataset(
        &qryRoom,
        {{QStringLiteral("RoomDetailSN"), QStringLiteral("房床号")},
         {QStringLiteral("RoomDetailName"), QStringLiteral("房床名")},
         {QStringLiteral("BedNumber"), QStringLiteral("床位数"), GridColumn::Integer},
         {QStringLiteral("UseBedNumber"), QStringLiteral("已用床位数"), GridColumn::Integer}});
    LabelRoom = touchButton(this, QStringLiteral("LabelRoom"), QStringLiteral("输房床号"), 110, 50);
    LabelRoom->setFlat(true);
    EdtRoomID = touchField(this, QStringLiteral("EdtRoomID"));
    // Lets eventFilter see Enter before the edit field does.
    EdtRoomID->installEventFilter(this);
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("Enter 确 定"), 140, 60);
    btnNext = touchButton(this, QStringLiteral("btnNext"), QStringLiteral("PgDn 稍后选"), 140, 60);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 放 弃"), 140, 60);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    connect(LabelRoom, &QPushButton::clicked, this,
            [this] { guard([this] { LabelRoomClick(); }); });
    connect(RoomGrid, &QAbstractItemView::doubleClicked, this,
            [this] { guard([this] { BtnOkClick(); }); });
    connect(tv, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { guard([&] { tvChange(item); }); });

    auto* body = new QHBoxLayout;
    body->addWidget(tv);
    body->addWidget(RoomGrid, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LabelRoom);
    bottom->addWidget(EdtRoomID, 1);
    bottom->addWidget(BtnOk);
    bottom->addWidget(btnNext);
    bottom->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);
    resize(900, 560);
}

void TFrmSN_ChoiceRoomHlp::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    guard([this] {
        tv->clear();
        for (const RoomChoiceLogic::Area& a : m_logic.areas()) {
            auto* node = new QTreeWidgetItem(tv, {a.name});
            node->setData(0, Qt::UserRole, a.sn);
        }
        // Making the first node current fires currentItemChanged, and tvChange loads its rooms.
        // With no areas that signal does not come, so the rooms query is opened here directly.
        if (tv->topLevelItemCount() > 0)
            tv->setCurrentItem(tv->topLevelItem(0));
        else
            m_logic.loadRooms(QString(), m_line.text(QStringLiteral("isNeedWaiter")) == u"y");
    });
    EdtRoomID->setFocus();
}

void TFrmSN_ChoiceRoomHlp::tvChange(QTreeWidgetItem* item)
{
    // Clearing the tree can report a null current item; the rooms already loaded then stay.
    if (!item)
        return;
    m_area = item->data(0, Qt::UserRole).toString();
    // isNeedWaiter is read from the line at each load, and "y" narrows the list to rooms a waiter
    // service can use.
    m_logic.loadRooms(m_area, m_line.text(QStringLiteral("isNeedWaiter")) == u"y");
}

void TFrmSN_ChoiceRoomHlp::BtnOkClick()
{
    // Typed text wins over the grid row. An empty return means the room was taken; other text is
    // the reason for refusal, and the dialog stays open for another choice.
    const QString refusal = m_logic.takeRoom(m_line, EdtRoomID->text(), rotation, commission);
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        // A line another station moved on has nothing left to choose for.
        if (refusal == RoomChoiceLogic::lineMovedOnMessage()) {
            Result = QStringLiteral("n");
            reject();
        }
        return;
    }
    Result = QStringLiteral("y");
    accept();
}

void TFrmSN_ChoiceRoomHlp::btnNextClick()
{
    // Same Result as for a taken room, but the line is left as it was, so Result alone does not
    // tell the caller that a room was set.
    Result = QStringLiteral("y");
    accept();
}

void TFrmSN_ChoiceRoomHlp::BtnExitClick()
{
    Result = QStringLiteral("n");
    reject();
}

void TFrmSN_ChoiceRoomHlp::LabelRoomClick()
{
    TFrmPub_Keyboard kb(ctx(), this);
    kb.Title = QStringLiteral("房床号");
    ctx().dialogs().exec(kb);
    // An empty result or "n" keeps what was typed before.
    if (!kb.Result.isEmpty() && kb.Result != u"n")
        EdtRoomID->setText(kb.Result);
}

// Enter, PgDn and Esc match the keys named in the button captions. Esc goes through BtnExitClick
// so that Result becomes "n" before the dialog is rejected.
void TFrmSN_ChoiceRoomHlp::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        guard([this] { BtnOkClick(); });
        return;
    case Qt::Key_PageDown:
        btnNextClick();
        return;
    case Qt::Key_Escape:
        BtnExitClick();
        return;
    default:
        TFrmPub_UntLogoForm::keyPressEvent(event);
    }
}

bool TFrmSN_ChoiceRoomHlp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtRoomID && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guard([this] { BtnOkClick(); });
            // Ends the key here; passed on, it could reach keyPressEvent and run BtnOkClick a
            // second time.
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
