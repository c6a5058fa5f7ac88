/*
 * Answers four lookup questions (technician, room-bed, hand-tag, number of free beds) in one
 * window and writes each answer as lines into a single read-only memo. A question starts from
 * Enter in a field, caught by the event filter, or from the row's button, which first fetches the
 * value from an on-screen keyboard. Both ways end in ask(), which picks the lookup by comparing
 * field pointers. Showing the window settles the business date first and then runs the technician
 * release and leave steps, before the first question can be asked.
 */
#include "QuickStatus.h"

#include "WaiterRotation.h"
#include "frontdesk/shell/DeskServices.h"
#include "ui/NumKeypad.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {
// Runs one step and turns a std::exception into a log line, so a step that fails does not keep the
// following ones from running.
void quickLogged(const char* step, const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        qWarning("quick lookup: %s: %s", step, e.what());
    }
}
} // namespace

TFrmOv_QuickStatusFind::TFrmOv_QuickStatusFind(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx.branch()), m_board(ctx.branch(), ctx.clock())
{
    setObjectName(QStringLiteral("TFrmOv_QuickStatusFind"));
    setWindowTitle(QStringLiteral("状态通道"));
    // Enter asks the question of the field here, so it must not also move the focus on.
    setEnterMovesFocus(false);
    useTouchFont(this);
    lblWaiter = touchButton(this, QStringLiteral("lblWaiter"), QStringLiteral("技师号"), 110, 52);
    lblRoom = touchButton(this, QStringLiteral("lblRoom"), QStringLiteral("房床号"), 110, 52);
    lblTag = touchButton(this, QStringLiteral("lblTag"), QStringLiteral("锁牌号"), 110, 52);
    lblFree = touchButton(this, QStringLiteral("lblFree"), QStringLiteral("空闲床位数"), 110, 52);
    EdtWaiter = touchField(this, QStringLiteral("EdtWaiter"));
    EdtRoom = touchField(this, QStringLiteral("EdtRoom"));
    EdtTag = touchField(this, QStringLiteral("EdtTag"));
    EdtFree = touchField(this, QStringLiteral("EdtFree"));
    // The validator limits what is typed into the field; text put in with setText, as the keypad
    // path does, is not checked by it.
    EdtFree->setValidator(new QIntValidator(0, 999, EdtFree));
    MemoStatus = new QPlainTextEdit(this);
    MemoStatus->setObjectName(QStringLiteral("MemoStatus"));
    MemoStatus->setReadOnly(true);
    MemoStatus->setStyleSheet(QStringLiteral("QPlainTextEdit { font-size: 18px; }"));
    btnExit = touchButton(this, QStringLiteral("btnExit"), QStringLiteral("退出"), 120, 56);
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });

    // Each pair becomes one grid row whose button fills and asks its own field, so a further
    // question needs a pair here, a branch in ask() and an entry in eventFilter().
    const QList<QPair<QPushButton*, QLineEdit*>> pairs{
        {lblWaiter, EdtWaiter}, {lblRoom, EdtRoom}, {lblTag, EdtTag}, {lblFree, EdtFree}};
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& p : pairs) {
        p.first->setFlat(true);
        p.second->installEventFilter(this);
        grid->addWidget(p.first, row, 0);
        grid->addWidget(p.second, row, 1);
        ++row;
        QLineEdit* field = p.second;
        // The room-bed field gets the full keyboard, the other three the number keypad. The flag
        // and the field pointer are captured by value because the loop's variables are gone when
        // the click comes.
        const bool text = field == EdtRoom;
        connect(p.first, &QPushButton::clicked, this, [this, field, text] {
            guard([this, field, text] {
                QString result;
                if (text) {
                    TFrmPub_Keyboard kb(this->ctx(), this);
                    kb.Title = QStringLiteral("房床号");
                    this->ctx().dialogs().exec(kb);
                    result = kb.Result;
                } else {
                    TFrmPub_NumberKeyboard kb(this->ctx(), this);
                    this->ctx().dialogs().exec(kb);
                    result = kb.InputText;
                }
                // An empty result or "n" leaves the field and the memo as they were.
                if (result.isEmpty() || result == u"n")
                    return;
                field->setText(result);
                ask(field);
            });
        });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(MemoStatus, 1);
    layout->addWidget(btnExit, 0, Qt::AlignRight);
    resize(560, 640);
}

void TFrmOv_QuickStatusFind::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // A failed business date closes the lookup (with the service's message).
    if (!InitBusinessDate()) {
        // The close is posted to the event loop, so it happens after the showing of the form has
        // finished rather than in the middle of it.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    // The settings are read outside quickLogged: when that read throws, all three steps are
    // skipped. Once it succeeds, the steps fail independently of each other.
    guard([this] {
        const BoardSettings s = m_board.readSettings(ctx().machineName(), ctx().moduleCode());
        if (s.autoRelease == u"y")
            quickLogged("release returned", [this] { ReleaseReturnedWaiters(ctx()); });
        quickLogged("mark on leave", [this] { MarkWaitersOnLeave(ctx()); });
        // This step works on CurBusinessDate, one reason why the date check above has to come
        // first.
        quickLogged("release finished", [this] {
            WaiterRotation(ctx().branch(), ctx().clock(), ctx().moduleCode())
                .ReleaseFinishedWaiters(CurBusinessDate);
        });
    });
    EdtWaiter->setFocus();
}

// Replaces the memo with the answer for the field's present text and gives the focus back, so the
// next value can be entered at once. An empty list blanks the memo.
void TFrmOv_QuickStatusFind::ask(QLineEdit* field)
{
    QStringList lines;
    if (field == EdtWaiter) {
        lines = m_board.WaiterStatusText(field->text(), true);
    } else if (field == EdtRoom) {
        lines = m_logic.RoomBedStatusText(field->text());
    } else if (field == EdtTag) {
        lines = m_logic.HandTagStatusText(field->text());
    } else {
        // A blank free-bed field returns early and keeps the previous answer on screen; the other
        // three questions are passed on even when blank.
        if (field->text().trimmed().isEmpty())
            return;
        lines = m_logic.FindRoomsByFreeBeds(field->text());
    }
    MemoStatus->setPlainText(lines.join(u'\n'));
    field->setFocus();
}

bool TFrmOv_QuickStatusFind::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in one of the four fields is consumed here, so neither the line edit nor the base form
    // acts on it as well.
    if (isEnterKeyPress(event)) {
        for (QLineEdit* f : {EdtWaiter, EdtRoom, EdtTag, EdtFree})
            if (watched == f) {
                guard([this, f] { ask(f); });
                return true;
            }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

void TFrmOv_QuickStatusFind::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
