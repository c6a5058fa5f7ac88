/*
 * Runs the dialogs that join two party bills and split one, on a shared base that opens the
 * business day, confirms on Page Down and releases bill locks on closing. Each dialog looks up a
 * bill by typed tag, or by a KTSN preset by the caller, and then moves tags between two lists. The
 * tags live in the logic object; the list widgets are redrawn from it after lookups and moves.
 * Lookups and confirm return a refusal text, and an empty one means success. A successful confirm
 * sets Result to "y" and closes the dialog.
 */
#include "JoinBill.h"

#include "CheckoutWidgets.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {

QListWidget* joinList(QWidget* parent, const QString& name)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    l->setMinimumSize(220, 260);
    return l;
}

// Selects the first tag after each refill, so the move button can be pressed repeatedly without
// choosing again. With 101, 102 and 103 listed, once 101 has moved away 102 is selected. An empty
// list is left without a selection.
void joinFillList(QListWidget* list, const QStringList& tags)
{
    list->clear();
    list->addItems(tags);
    if (list->count() > 0)
        list->setCurrentRow(0);
}

// Gives an empty string when nothing is selected, for example on an empty list; the move methods
// receive that as the tag.
QString joinSelected(QListWidget* list)
{
    return list->currentItem() ? list->currentItem()->text() : QString();
}

// Disabling the field fixes the bill once it is found: no further tag can be typed there, and no
// Enter can start another lookup. Nothing in these dialogs enables it again.
void joinMarkFound(QLineEdit* field)
{
    field->setStyleSheet(QStringLiteral("background: #8fd694;"));
    field->setEnabled(false);
}

// The move buttons between the two lists, centred.
QVBoxLayout* joinMoveColumn(std::initializer_list<QPushButton*> buttons)
{
    auto* mid = new QVBoxLayout;
    mid->addStretch();
    // Buttons appear from top to bottom in the order given, with the stretches above and below
    // keeping them in the middle.
    for (QPushButton* b : buttons)
        mid->addWidget(b);
    mid->addStretch();
    return mid;
}

// The lists' grid over 确定 and 放弃 at the right.
void joinFinishLayout(QWidget* form, QGridLayout* grid, QPushButton* ok, QPushButton* cancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Creating the layout with the form as parent installs it on the form, so this is called once,
    // after the grid has been filled.
    auto* layout = new QVBoxLayout(form);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
}

} // namespace

// ---- shared --------------------------------------------------------------------------

bool HandBillForm::openDay()
{
    if (InitBusinessDate())
        return true;
    // The reject is queued with a zero timer because this runs while the dialog is still being
    // shown. It takes effect from the event loop, after FormShow has returned.
    QTimer::singleShot(0, this, [this] { reject(); });
    return false;
}

// Bill locks taken for the dialog are given back before the base closes it. Without this a bill
// could stay locked for other stations. The guard keeps a failed release from skipping the base's
// own closing.
void HandBillForm::FormClose()
{
    guard([this] { releaseLocks(); });
    TFrmPub_UntLogoForm::FormClose();
}

// Page Down does what the confirm button does, as its caption says, and is not passed on. Other
// keys go to the base form.
void HandBillForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageDown) {
        guard([this] { BtnOkClick(); });
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// ---- join --------------------------------------------------------------------------

TFrmOv_HandJoinBill::TFrmOv_HandJoinBill(AppContext& ctx, QWidget* parent)
    : HandBillForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmOv_HandJoinBill"));
    setWindowTitle(QStringLiteral("团体并单"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    EdtCurHand = touchField(this, QStringLiteral("EdtCurHand"));
    EdtOldHand = touchField(this, QStringLiteral("EdtOldHand"));
    // Both fields send their key presses through eventFilter, which is how Enter starts the lookup
    // of the right bill.
    EdtCurHand->installEventFilter(this);
    EdtOldHand->installEventFilter(this);
    LstCurHand = joinList(this, QStringLiteral("LstCurHand"));
    LstOldHand = joinList(this, QStringLiteral("LstOldHand"));
    BtnMove = touchButton(this, QStringLiteral("BtnMove"), QStringLiteral("<--"), 120, 56);
    BtnMoveAll =
        touchButton(this, QStringLiteral("BtnMoveAll"), QStringLiteral("全部并入"), 120, 56);
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("PgDn 确定"), 150, 60);
    BtnCancel = touchButton(this, QStringLiteral("BtnCancel"), QStringLiteral("Esc 放弃"), 150, 60);
    connect(BtnMove, &QPushButton::clicked, this, [this] { guard([this] { BtnMoveClick(); }); });
    connect(BtnMoveAll, &QPushButton::clicked, this,
            [this] { guard([this] { BtnMoveAllClick(); }); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("现单锁牌"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("原单锁牌"), this), 0, 2);
    grid->addWidget(EdtCurHand, 1, 0);
    grid->addWidget(EdtOldHand, 1, 2);
    grid->addWidget(LstCurHand, 2, 0);
    grid->addLayout(joinMoveColumn({BtnMove, BtnMoveAll}), 2, 1);
    grid->addWidget(LstOldHand, 2, 2);
    joinFinishLayout(this, grid, BtnOk, BtnCancel);
    resize(680, 520);
}

TFrmOv_HandJoinBill::~TFrmOv_HandJoinBill() = default;

// With a preset KTSN the current bill is looked up by that key, and HandCode merely fills the
// field. The operator then goes straight to the old bill's field. Without one, both tags are
// typed.
void TFrmOv_HandJoinBill::FormShow()
{
    HandBillForm::FormShow();
    if (!openDay())
        return;
    // Set before the first lookup, so that the lookups and the confirm work in the same mode.
    m_logic.checkMode = Flag == QLatin1String("Check");
    if (!KTSN.isEmpty()) {
        EdtCurHand->setText(HandCode);
        const QString refused = m_logic.lookupCurrentBill(KTSN);
        if (!refused.isEmpty())
            ctx().prompt().info(refused);
        else
            joinMarkFound(EdtCurHand);
        showLists();
        EdtOldHand->setFocus();
        return;
    }
    EdtCurHand->setFocus();
}

// Called by HandBillForm::FormClose; the logic object knows which bills it has locked.
void TFrmOv_HandJoinBill::releaseLocks()
{
    m_logic.releaseLocks();
}

bool TFrmOv_HandJoinBill::eventFilter(QObject* watched, QEvent* event)
{
    // The key is tested first and the field second, so Enter elsewhere, such as in a list, still
    // reaches the base.
    if (isEnterKeyPress(event)) {
        if (watched == EdtCurHand) {
            guard([this] { EdtCurHandEnter(); });
            return true;
        }
        if (watched == EdtOldHand) {
            guard([this] { EdtOldHandEnter(); });
            return true;
        }
    }
    return HandBillForm::eventFilter(watched, event);
}

void TFrmOv_HandJoinBill::found(QLineEdit* field)
{
    joinMarkFound(field);
    showLists();
}

// Enter on an empty field does nothing. After a refusal the lists are redrawn as well, so they
// show what the logic holds now and not the state before the lookup.
void TFrmOv_HandJoinBill::EdtCurHandEnter()
{
    if (EdtCurHand->text().trimmed().isEmpty())
        return;
    const QString refused = m_logic.lookupCurrent(EdtCurHand->text());
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        EdtCurHand->setFocus();
        showLists();
        return;
    }
    found(EdtCurHand);
    EdtOldHand->setFocus();
}

// Looks up the bill whose tags are to be taken over. Success fixes the field and fills both lists;
// a refusal leaves the field open for another tag.
void TFrmOv_HandJoinBill::EdtOldHandEnter()
{
    if (EdtOldHand->text().trimmed().isEmpty())
        return;
    const QString refused = m_logic.lookupOld(EdtOldHand->text());
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        EdtOldHand->setFocus();
        return;
    }
    found(EdtOldHand);
}

// Tags move in one direction only, from the old bill to the current one; this dialog has no button
// to move one back.
void TFrmOv_HandJoinBill::BtnMoveClick()
{
    m_logic.moveToCurrent(joinSelected(LstOldHand));
    showLists();
}

void TFrmOv_HandJoinBill::BtnMoveAllClick()
{
    m_logic.moveAllToCurrent();
    showLists();
}

// A refusal keeps the dialog open with both lists as they are, so the operator can correct the
// choice. Result is set before accept, because the caller reads it once the dialog has closed.
void TFrmOv_HandJoinBill::BtnOkClick()
{
    const QString refused = m_logic.confirm();
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        return;
    }
    Result = QStringLiteral("y");
    accept();
}

// Redraws both sides together, since a move takes a tag from one and adds it to the other.
void TFrmOv_HandJoinBill::showLists()
{
    joinFillList(LstCurHand, m_logic.current.tags);
    joinFillList(LstOldHand, m_logic.old.tags);
}

// ---- split -------------------------------------------------------------------------

TFrmOv_HandSpiltBill::TFrmOv_HandSpiltBill(AppContext& ctx, QWidget* parent)
    : HandBillForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmOv_HandSpiltBill"));
    setWindowTitle(QStringLiteral("团体拆单"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    EdtHand = touchField(this, QStringLiteral("EdtHand"));
    EdtHand->installEventFilter(this);
    LstOldHand = joinList(this, QStringLiteral("LstOldHand"));
    LstNewHand = joinList(this, QStringLiteral("LstNewHand"));
    BtnToNew = touchButton(this, QStringLiteral("BtnToNew"), QStringLiteral("-->"), 120, 56);
    BtnToOld = touchButton(this, QStringLiteral("BtnToOld"), QStringLiteral("<--"), 120, 56);
    BtnAllToNew =
        touchButton(this, QStringLiteral("BtnAllToNew"), QStringLiteral("全部 -->"), 120, 56);
    BtnAllToOld =
        touchButton(this, QStringLiteral("BtnAllToOld"), QStringLiteral("<-- 全部"), 120, 56);
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("PgDn 确定"), 150, 60);
    BtnCancel = touchButton(this, QStringLiteral("BtnCancel"), QStringLiteral("Esc 放弃"), 150, 60);
    // The four move buttons share one pattern: change the tags in the logic, then redraw. The
    // selected tag is read from the list it leaves, the old list here and the new list for the way
    // back.
    connect(BtnToNew, &QPushButton::clicked, this, [this] {
        m_logic.moveToNew(joinSelected(LstOldHand));
        showLists();
    });
    connect(BtnToOld, &QPushButton::clicked, this, [this] {
        m_logic.moveToOld(joinSelected(LstNewHand));
        showLists();
    });
    connect(BtnAllToNew, &QPushButton::clicked, this, [this] {
        m_logic.moveAllToNew();
        showLists();
    });
    connect(BtnAllToOld, &QPushButton::clicked, this, [this] {
        m_logic.moveAllToOld();
        showLists();
    });
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("原单锁牌"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("现单锁牌"), this), 0, 2);
    grid->addWidget(EdtHand, 1, 0);
    grid->addWidget(LstOldHand, 2, 0);
    grid->addLayout(joinMoveColumn({BtnToNew, BtnToOld, BtnAllToNew, BtnAllToOld}), 2, 1);
    grid->addWidget(LstNewHand, 2, 2);
    joinFinishLayout(this, grid, BtnOk, BtnCancel);
    resize(680, 560);
}

TFrmOv_HandSpiltBill::~TFrmOv_HandSpiltBill() = default;

// A split starts from one bill, so there is a single field. A preset KTSN looks the bill up at
// once, and a refusal leaves the field enabled for typing.
void TFrmOv_HandSpiltBill::FormShow()
{
    HandBillForm::FormShow();
    if (!openDay())
        return;
    // Taken over only after openDay has succeeded, and before any lookup or confirm can use it.
    m_logic.businessDate = CurBusinessDate;
    m_logic.checkMode = Flag == QLatin1String("Check");
    if (!KTSN.isEmpty()) {
        EdtHand->setText(HandCode);
        const QString refused = m_logic.lookupBill(KTSN);
        if (!refused.isEmpty())
            ctx().prompt().info(refused);
        else
            joinMarkFound(EdtHand);
        showLists();
        return;
    }
    EdtHand->setFocus();
}

void TFrmOv_HandSpiltBill::releaseLocks()
{
    m_logic.releaseLocks();
}

bool TFrmOv_HandSpiltBill::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtHand && isEnterKeyPress(event)) {
        guard([this] { EdtHandEnter(); });
        return true;
    }
    return HandBillForm::eventFilter(watched, event);
}

// The lists are redrawn before the refusal is shown, so they already match the logic while the
// message is open. The field is fixed only when the lookup succeeds.
void TFrmOv_HandSpiltBill::EdtHandEnter()
{
    if (EdtHand->text().trimmed().isEmpty())
        return;
    const QString refused = m_logic.lookup(EdtHand->text());
    showLists();
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        EdtHand->setFocus();
        return;
    }
    joinMarkFound(EdtHand);
}

void TFrmOv_HandSpiltBill::BtnOkClick()
{
    const QString refused = m_logic.confirm();
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        return;
    }
    // The new bill's number is copied out after the confirm has succeeded, so on a refusal or a
    // cancel NewKTSN is left untouched.
    NewKTSN = m_logic.newKtsn;
    Result = QStringLiteral("y");
    accept();
}

// The left list shows the tags staying on the bill, the right one those chosen for the new bill.
void TFrmOv_HandSpiltBill::showLists()
{
    joinFillList(LstOldHand, m_logic.bill.tags);
    joinFillList(LstNewHand, m_logic.newTags);
}

} // namespace korvane
