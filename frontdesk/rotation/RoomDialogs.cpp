/*
 * Runs two touch dialogs, one that sets a room-bed's state and one that corrects its count of beds
 * in use. Each form gathers the input, leaves checks and writes to its RoomDialogsLogic, and shows
 * the refusal it gets back. A refused entry keeps the dialog open for another try; a saved one
 * sets Result to "y" before accept(), a cancel sets "n" before reject(). On-screen keyboards and
 * the physical keys feed the same fields and handlers.
 */
#include "RoomDialogs.h"

#include "app/Prompt.h"
#include "ui/NumKeypad.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

// Kind is not known yet at this point, so title and memo visibility wait for FormShow.
TFrmSN_ChangeRoomBedHlp::TFrmSN_ChangeRoomBedHlp(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx.branch(), ctx.clock())
{
    setObjectName(QStringLiteral("TFrmSN_ChangeRoomBedHlp"));
    // Enter is used by keyPressEvent to confirm, so it must not be spent on moving the focus.
    setEnterMovesFocus(false);
    // Opened from the floor station's styled window too: the type must hold there.
    useTouchFontStyled(this, 16);
    lblRoom = touchButton(this, QStringLiteral("lblRoom"), QStringLiteral("房床号"), 100, 52);
    lblRoom->setFlat(true);
    EdtRoom = touchField(this, QStringLiteral("EdtRoom"));
    lblMemo = new QLabel(QStringLiteral("备注"), this);
    EdtMemo = touchField(this, QStringLiteral("EdtMemo"));
    btnOk = touchButton(this, QStringLiteral("btnOk"), QStringLiteral("PgDn 确定"), 140, 60);
    btnCancel = touchButton(this, QStringLiteral("btnCancel"), QStringLiteral("Esc 取消"), 140, 60);
    connect(btnOk, &QPushButton::clicked, this, [this] { guard([this] { OkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    // Inside the lambda the member is called as this->ctx(), because plain ctx would name the
    // constructor's parameter, which is not captured. An empty Result or "n" from the keyboard
    // leaves the typed room as it was.
    connect(lblRoom, &QPushButton::clicked, this, [this] {
        TFrmPub_Keyboard kb(this->ctx(), this);
        kb.Title = QStringLiteral("房床号");
        this->ctx().dialogs().exec(kb);
        if (!kb.Result.isEmpty() && kb.Result != u"n")
            EdtRoom->setText(kb.Result);
    });
    auto* grid = new QGridLayout;
    grid->addWidget(lblRoom, 0, 0);
    grid->addWidget(EdtRoom, 0, 1);
    grid->addWidget(lblMemo, 1, 0);
    grid->addWidget(EdtMemo, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Worked by finger at the floor station, as its board is.
    fingerSizeControls(this);
    resize(520, 260);
}

// The caller has to set Kind before showing the form. The memo row appears for GYF and GCF; for ZF
// and QF it is hidden and the statement does not write it.
void TFrmSN_ChangeRoomBedHlp::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    setWindowTitle(RoomDialogsLogic::titleOfKind(Kind));
    const bool memo = RoomDialogsLogic::kindHasMemo(Kind);
    lblMemo->setVisible(memo);
    EdtMemo->setVisible(memo);
    EdtRoom->setFocus();
}

// Checks once for a quick answer, asks if the room is not a massage room, then writes. The write
// can still refuse, so its result is examined in the same way.
void TFrmSN_ChangeRoomBedHlp::OkClick()
{
    using Check = RoomDialogsLogic::Check;
    const Check c = m_logic.checkRoomState(EdtRoom->text());
    // These three end the attempt at once; NotMassageRoom is left out because the operator may
    // overrule it.
    if (c == Check::Empty || c == Check::NoRoom || c == Check::ServiceRunning) {
        ctx().prompt().warn(RoomDialogsLogic::checkMessage(c));
        return;
    }
    auto confirmed = [&] {
        return ctx().prompt().ask(RoomDialogsLogic::checkMessage(Check::NotMassageRoom),
                                  Prompt::Icon::Warning);
    };
    // Remembers that the question was answered, so the write does not raise it a second time.
    const bool otherRoom = c == Check::NotMassageRoom;
    if (otherRoom && !confirmed())
        return;
    // Another station may have got there since the checks: the write checks again.
    Check written = m_logic.setRoomState(Kind, EdtRoom->text(), EdtMemo->text(), otherRoom);
    // Reached when the first check passed but the room was no longer marked as a massage room at
    // the write. The operator is asked now, and a yes repeats the write with the confirmation set.
    if (written == Check::NotMassageRoom) {
        if (!confirmed())
            return;
        written = m_logic.setRoomState(Kind, EdtRoom->text(), EdtMemo->text(), true);
    }
    if (written != Check::Ok) {
        ctx().prompt().warn(RoomDialogsLogic::checkMessage(written));
        return;
    }
    // Set only after the write returned Ok, since the caller reads it as the sign of a change.
    Result = QStringLiteral("y");
    accept();
}

void TFrmSN_ChangeRoomBedHlp::CancelClick()
{
    Result = QStringLiteral("n");
    reject();
}

void TFrmSN_ChangeRoomBedHlp::keyPressEvent(QKeyEvent* event)
{
    // Enter confirms as PgDn does: the room number is typed, then confirmed.
    if (event->key() == Qt::Key_PageDown || isEnterKeyPress(event)) {
        guard([this] { OkClick(); });
        return;
    }
    // Goes through CancelClick so that Result is "n" before the dialog closes.
    if (event->key() == Qt::Key_Escape) {
        CancelClick();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Room number, bed total and beds in use are separate fields, but only the first and last take
// input.
TFrmSN_ChangeBedNumber::TFrmSN_ChangeBedNumber(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx.branch(), ctx.clock())
{
    setObjectName(QStringLiteral("TFrmSN_ChangeBedNumber"));
    setWindowTitle(QStringLiteral("改占用床位数"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    lblRoom = touchButton(this, QStringLiteral("lblRoom"), QStringLiteral("房床号"), 110, 52);
    lblBeds = touchButton(this, QStringLiteral("lblBeds"), QStringLiteral("床位数"), 110, 52);
    lblUsed = touchButton(this, QStringLiteral("lblUsed"), QStringLiteral("占用床位数"), 110, 52);
    for (QPushButton* b : {lblRoom, lblBeds, lblUsed})
        b->setFlat(true);
    EdtRoom = touchField(this, QStringLiteral("EdtRoom"));
    // The filter sees Enter before the field does, which lets Enter load the room instead of
    // confirming the dialog.
    EdtRoom->installEventFilter(this);
    EdtBeds = touchField(this, QStringLiteral("EdtBeds"));
    // Shows the total stored for the room; ReadRoom and OkClick fill it.
    EdtBeds->setReadOnly(true);
    EdtUsed = touchField(this, QStringLiteral("EdtUsed"));
    btnOk = touchButton(this, QStringLiteral("btnOk"), QStringLiteral("PgDn 确定"), 140, 60);
    btnCancel = touchButton(this, QStringLiteral("btnCancel"), QStringLiteral("Esc 取消"), 140, 60);
    connect(btnOk, &QPushButton::clicked, this, [this] { guard([this] { OkClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        Result = QStringLiteral("n");
        reject();
    });
    connect(lblRoom, &QPushButton::clicked, this, [this] { guard([this] { roomKeyboard(); }); });
    // The bed total cannot be typed, so its button asks for a room, just as the room button does.
    connect(lblBeds, &QPushButton::clicked, this, [this] { guard([this] { roomKeyboard(); }); });
    // The number pad fills the count field and nothing more; range and format are tested on
    // saving.
    connect(lblUsed, &QPushButton::clicked, this, [this] {
        TFrmPub_NumberKeyboard kb(this->ctx(), this);
        this->ctx().dialogs().exec(kb);
        if (!kb.InputText.isEmpty() && kb.InputText != u"n")
            EdtUsed->setText(kb.InputText);
    });
    auto* grid = new QGridLayout;
    grid->addWidget(lblRoom, 0, 0);
    grid->addWidget(EdtRoom, 0, 1);
    grid->addWidget(lblBeds, 1, 0);
    grid->addWidget(EdtBeds, 1, 1);
    grid->addWidget(lblUsed, 2, 0);
    grid->addWidget(EdtUsed, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(460, 300);
}

void TFrmSN_ChangeBedNumber::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtRoom->setFocus();
}

// Reads the room as soon as it is entered, as Enter in the field does. A cancelled keyboard
// changes nothing.
void TFrmSN_ChangeBedNumber::roomKeyboard()
{
    TFrmPub_Keyboard kb(ctx(), this);
    kb.Title = QStringLiteral("房床号");
    ctx().dialogs().exec(kb);
    if (!kb.Result.isEmpty() && kb.Result != u"n") {
        EdtRoom->setText(kb.Result);
        ReadRoom();
    }
}

// Looks the room up within the current module. A failed lookup leaves the two count fields as they
// were and returns the focus to the room.
void TFrmSN_ChangeBedNumber::ReadRoom()
{
    const RoomDialogsLogic::Beds b = m_logic.readBeds(EdtRoom->text(), ctx().moduleCode());
    if (!b.found) {
        ctx().prompt().warn(QStringLiteral("房床不存在,请重输!"));
        EdtRoom->setFocus();
        return;
    }
    EdtBeds->setText(QString::number(b.beds));
    // Replaces whatever count was typed with the stored one, so the operator starts from the
    // present value.
    EdtUsed->setText(QString::number(b.used));
    EdtUsed->setFocus();
}

// Reads the total again because the room may have been typed without Enter. EdtUsed is left alone
// here, otherwise the new count would be lost before saving.
void TFrmSN_ChangeBedNumber::OkClick()
{
    const RoomDialogsLogic::Beds b = m_logic.readBeds(EdtRoom->text(), ctx().moduleCode());
    if (b.found)
        EdtBeds->setText(QString::number(b.beds));
    const QString refusal =
        m_logic.saveBedCount(EdtRoom->text(), EdtUsed->text(), ctx().moduleCode());
    if (!refusal.isEmpty()) {
        // The focus goes to the count when the room exists and a count was typed, for example 9
        // for a room with 4 beds; otherwise it goes to the room.
        ctx().prompt().warn(refusal);
        (b.found && !EdtUsed->text().trimmed().isEmpty() ? EdtUsed : EdtRoom)->setFocus();
        return;
    }
    Result = QStringLiteral("y");
    accept();
}

// A blank room field swallows Enter without a lookup, so no warning appears. Returning true keeps
// the key from the field and from keyPressEvent.
bool TFrmSN_ChangeBedNumber::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtRoom && isEnterKeyPress(event)) {
        if (!EdtRoom->text().trimmed().isEmpty())
            guard([this] { ReadRoom(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// PgDn saves here; unlike in the room-state dialog, Enter is not a confirm key.
void TFrmSN_ChangeBedNumber::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageDown) {
        guard([this] { OkClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Set before reject() so that the caller finds "n" when the dialog has closed.
        Result = QStringLiteral("n");
        reject();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
