/*
 * Two touch dialogs that correct bills already open. The first sends an old and a new tag through
 * a check, a question and then the change itself, which checks once more because the desk may have
 * changed while the question stood. The second lists the open tags of a party in a dataset shared
 * by the grid, the edit fields and the logic object. There showRow copies the current row into the
 * fields and edited copies typing back into the row, where it stays pending until a pick or the
 * closing of the form posts it.
 */
#include "ChangeHand.h"

#include "CheckIn.h"
#include "CheckInLogic.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/GuestAttributePickers.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The label is really a flat touch button, so a tap on the caption can open a chooser for the
// field beside it. The caption passes through fromUtf8 because it holds Chinese text, while the
// object name is plain Latin-1.
QPushButton* changeHandLabel(QWidget* parent, const char* name, const char* caption)
{
    QPushButton* b = touchButton(parent, QLatin1String(name), QString::fromUtf8(caption), 100, 44);
    b->setFlat(true);
    return b;
}

// An empty answer and the answer "n" both mean that nothing was chosen, so the caller keeps what
// it had: "12" is taken over, "n" is not.
bool changeHandPicked(const QString& text)
{
    return !text.isEmpty() && text != u"n";
}

} // namespace

TFrmSN_ChangeHand::TFrmSN_ChangeHand(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmSN_ChangeHand"));
    setWindowTitle(QStringLiteral("换锁牌"));
    useTouchFont(this);
    LabOldHand = changeHandLabel(this, "LabOldHand", "原锁牌号");
    LabHand = changeHandLabel(this, "LabHand", "现锁牌号");
    EdtOldHand = touchField(this, QStringLiteral("EdtOldHand"));
    EdtHand = touchField(this, QStringLiteral("EdtHand"));
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("F12 确定"), 140, 60);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 取消"), 140, 60);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    // Leaving this way keeps Result empty, so a caller can tell it from a change that ended in
    // "y".
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(LabOldHand, &QPushButton::clicked, this,
            [this] { guard([this] { LabelClick(EdtOldHand); }); });
    connect(LabHand, &QPushButton::clicked, this,
            [this] { guard([this] { LabelClick(EdtHand); }); });
    auto* grid = new QGridLayout;
    grid->addWidget(LabOldHand, 0, 0);
    grid->addWidget(EdtOldHand, 0, 1);
    grid->addWidget(LabHand, 1, 0);
    grid->addWidget(EdtHand, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(460, 260);
}

// The focus is set after the base class has run, so the cursor ends in the old tag's field
// whatever the base did with it.
void TFrmSN_ChangeHand::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtOldHand->setFocus();
}

// Serves both captions; the field to fill comes in as the argument. A picked number replaces the
// whole text of the field, and a cancelled keypad leaves it untouched.
void TFrmSN_ChangeHand::LabelClick(QLineEdit* field)
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    if (changeHandPicked(pad.InputText))
        field->setText(pad.InputText);
}

// Runs check, question and change in that order. Each refusal returns without accept(), so the
// dialog stays open with both numbers for another try. The tags are trimmed first, since the logic
// compares them exactly in SQL.
void TFrmSN_ChangeHand::BtnOkClick()
{
    const QString oldTag = EdtOldHand->text().trimmed();
    const QString newTag = EdtHand->text().trimmed();
    // Shared by the check before the question and the one inside changeTag, so a locked bill gets
    // the warning icon at either moment.
    auto tell = [this](const ChangeHandLogic::Check& c) {
        if (c.warning)
            ctx().prompt().warn(c.message);
        else
            ctx().prompt().info(c.message);
    };
    // Asked before the question so that the operator does not confirm a change already known to be
    // refused. The message alone decides; the warning flag only picks the icon.
    const ChangeHandLogic::Check check = m_logic.checkChange(oldTag, newTag);
    if (!check.message.isEmpty()) {
        tell(check);
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("确认要换锁牌吗?"), Prompt::Icon::Warning))
        return;
    ChangeHandLogic::Check done;
    // changeTag turns a database error into a refusal when its recheck finds a reason. What
    // arrives here is an error it could not explain that way, so it is logged and shown as a plain
    // failure.
    try {
        done = m_logic.changeTag(oldTag, newTag);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("changing a hand-tag"), e);
        ctx().prompt().info(QStringLiteral("换锁牌失败!"));
        return;
    }
    // A message at this point means that the tags' state changed while the question was open, for
    // instance the bill was locked or the new tag was opened elsewhere.
    if (!done.message.isEmpty()) {
        tell(done);
        return;
    }
    // Reached only when changeTag came back with an empty message, so "y" stands for a committed
    // change.
    Result = QStringLiteral("y");
    accept();
}

// F12 takes the same path as a click on BtnOk. Other keys, Esc included, are left to the base
// class.
void TFrmSN_ChangeHand::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F12) {
        guard([this] { BtnOkClick(); });
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// m_logic sets up qryOpenHand in its own constructor, so the dataset must exist first. It does
// because the class declares qryOpenHand before m_logic; keep that order.
TFrmOv_ModOpenHand::TFrmOv_ModOpenHand(FrontDesk& desk, QWidget* parent)
    : TFrmPub_UntLogoForm(desk.ctx(), parent), m_desk(desk), m_logic(desk.ctx(), qryOpenHand)
{
    setObjectName(QStringLiteral("TFrmOv_ModOpenHand"));
    setWindowTitle(QStringLiteral("改客单信息"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    EdtHandCode = touchField(this, QStringLiteral("EdtHandCode"));
    // The filter sees the key before the line edit does, which lets Enter in this field load the
    // party.
    EdtHandCode->installEventFilter(this);
    HandDBGrid = new DbGrid(this);
    HandDBGrid->setObjectName(QStringLiteral("HandDBGrid"));
    HandDBGrid->setDataset(&qryOpenHand,
                           {{QStringLiteral("isInphase"), QStringLiteral("单类型")},
                            {QStringLiteral("RoomDetailSN"), QStringLiteral("锁牌号")},
                            {QStringLiteral("KTSN"), QStringLiteral("客单号")},
                            {QStringLiteral("BindItemName"), QStringLiteral("绑定项目")},
                            {QStringLiteral("Linkman"), QStringLiteral("客姓名")},
                            {QStringLiteral("CardTypeID"), QStringLiteral("客来源")},
                            {QStringLiteral("CardTypeName"), QStringLiteral("客类型")},
                            {QStringLiteral("RealDate"), QStringLiteral("日期")},
                            {QStringLiteral("OpenTime"), QStringLiteral("时间")},
                            {QStringLiteral("Deliver"), QStringLiteral("销售员")},
                            {QStringLiteral("Operator"), QStringLiteral("开单员")},
                            {QStringLiteral("KeyAuditMemo"), QStringLiteral("备注")}});
    EdtLinkman = touchField(this, QStringLiteral("EdtLinkman"));
    LabHand = new QLabel(this);
    LabHand->setObjectName(QStringLiteral("LabHand"));
    CmbCardTypeID = new QComboBox(this);
    CmbCardTypeID->setObjectName(QStringLiteral("CmbCardTypeID"));
    CmbCardTypeName = new QComboBox(this);
    CmbCardTypeName->setObjectName(QStringLiteral("CmbCardTypeName"));
    CmbKdType = new QComboBox(this);
    CmbKdType->setObjectName(QStringLiteral("CmbKdType"));
    // The box stores captions only. Its index is used as the index into checkInBillKinds() in both
    // directions, so the two lists must keep the same length and order.
    CmbKdType->addItems(checkInBillKindCaptions());
    EdtDeliver = touchField(this, QStringLiteral("EdtDeliver"));
    LabLinkman = changeHandLabel(this, "LabLinkman", "客姓名");
    LabCardTypeID = changeHandLabel(this, "LabCardTypeID", "客来源");
    LabCardTypeName = changeHandLabel(this, "LabCardTypeName", "客类型");
    LabDeliver = changeHandLabel(this, "LabDeliver", "销售员");
    BtnSurname =
        touchButton(this, QStringLiteral("BtnSurname"), QStringLiteral("F9 百家姓"), 130, 56);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 退出"), 130, 56);

    connect(&qryOpenHand, &Dataset::rowChanged, this, [this](int) { showRow(); });
    // textEdited and the combo boxes' activated fire for the operator's input, not for setText or
    // setCurrentIndex. Filling the fields from a row therefore does not start an edit of that row.
    connect(EdtLinkman, &QLineEdit::textEdited, this,
            [this](const QString& t) { edited(QStringLiteral("Linkman"), t); });
    connect(EdtDeliver, &QLineEdit::textEdited, this,
            [this](const QString& t) { edited(QStringLiteral("Deliver"), t); });
    connect(CmbCardTypeID, &QComboBox::activated, this,
            [this](int) { edited(QStringLiteral("CardTypeID"), CmbCardTypeID->currentText()); });
    connect(CmbCardTypeName, &QComboBox::activated, this, [this](int) {
        edited(QStringLiteral("CardTypeName"), CmbCardTypeName->currentText());
    });
    connect(CmbKdType, &QComboBox::activated, this,
            [this](int i) { edited(QStringLiteral("isInphase"), checkInBillKinds().value(i)); });
    // The word passed to Pick selects its branch; "surname" is the one that ends in the final else
    // there.
    connect(LabLinkman, &QPushButton::clicked, this,
            [this] { guard([this] { Pick(QStringLiteral("client")); }); });
    connect(LabCardTypeID, &QPushButton::clicked, this,
            [this] { guard([this] { Pick(QStringLiteral("KLY")); }); });
    connect(LabCardTypeName, &QPushButton::clicked, this,
            [this] { guard([this] { Pick(QStringLiteral("KLX")); }); });
    connect(LabDeliver, &QPushButton::clicked, this,
            [this] { guard([this] { Pick(QStringLiteral("saler")); }); });
    connect(BtnSurname, &QPushButton::clicked, this,
            [this] { guard([this] { Pick(QStringLiteral("surname")); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::close);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("输锁牌号"), this));
    top->addWidget(EdtHandCode, 1);
    auto* edit = new QGridLayout;
    edit->addWidget(new QLabel(QStringLiteral("锁牌号:"), this), 0, 0);
    edit->addWidget(LabHand, 0, 1);
    edit->addWidget(LabLinkman, 0, 2);
    edit->addWidget(EdtLinkman, 0, 3);
    edit->addWidget(BtnSurname, 0, 4);
    edit->addWidget(LabCardTypeID, 1, 0);
    edit->addWidget(CmbCardTypeID, 1, 1);
    edit->addWidget(LabCardTypeName, 1, 2);
    edit->addWidget(CmbCardTypeName, 1, 3);
    edit->addWidget(LabDeliver, 2, 0);
    edit->addWidget(EdtDeliver, 2, 1);
    edit->addWidget(new QLabel(QStringLiteral("单类型"), this), 2, 2);
    edit->addWidget(CmbKdType, 2, 3);
    edit->addWidget(BtnExit, 2, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(HandDBGrid, 1);
    layout->addLayout(edit);
    resize(1100, 640);
}

void TFrmOv_ModOpenHand::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // addItems appends, so this relies on the form being shown once per object; the check-in page
    // builds a new one for each press. Until a party is loaded the boxes may show an entry that
    // belongs to no row, and edited() ignores choices made then.
    guard([this] {
        CmbCardTypeID->addItems(m_logic.attributeNames(QStringLiteral("KLY")));
        CmbCardTypeName->addItems(m_logic.attributeNames(QStringLiteral("KLX")));
    });
    EdtHandCode->setFocus();
}

// Typing only leaves the row in the editing state, so the last change is posted here. If the tag
// was settled or cancelled elsewhere meanwhile, the post raises its message instead of writing.
void TFrmOv_ModOpenHand::FormClose()
{
    guard([this] { m_logic.post(); });
    TFrmPub_UntLogoForm::FormClose();
}

// For a tag that is not open the logic returns before it reopens the list, so the party shown
// earlier stays. An empty entry searches nothing and just shows the current row again.
void TFrmOv_ModOpenHand::LoadParty()
{
    const QString tag = EdtHandCode->text().trimmed();
    if (!tag.isEmpty() && !m_logic.loadParty(tag))
        ctx().prompt().info(QStringLiteral("该锁牌没开牌!"));
    showRow();
    EdtHandCode->setFocus();
}

// Without a row every field is emptied. A value missing from a combo box gives index -1, which
// shows a blank box while the row keeps its stored value.
void TFrmOv_ModOpenHand::showRow()
{
    // While this is set, edited() returns at once, so a signal raised by the filling cannot write
    // back into the row.
    m_showing = true;
    const bool has = qryOpenHand.isOpen() && !qryOpenHand.isEmpty();
    auto v = [&](const char* f) { return has ? qryOpenHand.text(QLatin1String(f)) : QString(); };
    LabHand->setText(v("RoomDetailSN"));
    EdtLinkman->setText(v("Linkman"));
    EdtDeliver->setText(v("Deliver"));
    CmbCardTypeID->setCurrentIndex(CmbCardTypeID->findText(v("CardTypeID")));
    CmbCardTypeName->setCurrentIndex(CmbCardTypeName->findText(v("CardTypeName")));
    CmbKdType->setCurrentIndex(checkInBillKinds().indexOf(v("isInphase")));
    m_showing = false;
}

// The first keystroke opens the edit and later ones only replace the value: typing "AB" calls
// edit() once, then sets "A" and "AB". Nothing is posted here.
void TFrmOv_ModOpenHand::edited(const QString& field, const QString& value)
{
    if (m_showing || !qryOpenHand.isOpen() || qryOpenHand.isEmpty())
        return;
    guard([&] {
        if (!qryOpenHand.isEditing())
            qryOpenHand.edit();
        qryOpenHand.setValue(field, value);
    });
}

// Unlike typing, a pick is posted at once by the logic. A name typed earlier and still pending in
// the same row goes out with that post.
void TFrmOv_ModOpenHand::Pick(const QString& what)
{
    if (!qryOpenHand.isOpen() || qryOpenHand.isEmpty())
        return;
    // The same code tells the chooser which list to show and selects the column to write: KLY goes
    // to CardTypeID, KLX to CardTypeName.
    if (what == u"KLY" || what == u"KLX") {
        TFrmPub_ClientInfo dlg(ctx(), this);
        dlg.ItemTypeID = what;
        ctx().dialogs().exec(dlg);
        if (changeHandPicked(dlg.Result))
            m_logic.setField(what == u"KLY" ? QStringLiteral("CardTypeID")
                                            : QStringLiteral("CardTypeName"),
                             dlg.Result);
    } else if (what == u"client") {
        // No value means that no picker is registered or no client with a code was chosen; the row
        // then stays as it is.
        if (const std::optional<PickedClient> c = ChooseClient(m_desk, this))
            m_logic.setGuest(c->name, c->code, c->kind);
    } else if (what == u"saler") {
        TFrmHR_EmployeChoice dlg(ctx(), this);
        ctx().dialogs().exec(dlg);
        if (changeHandPicked(dlg.EmployeName))
            m_logic.setField(QStringLiteral("Deliver"), dlg.EmployeName);
    } else {
        // Replaces the guest name alone; the member code and group that setGuest writes are not
        // touched.
        TFrmPub_BaiJiaXing dlg(ctx(), this);
        ctx().dialogs().exec(dlg);
        if (changeHandPicked(dlg.Result))
            m_logic.setField(QStringLiteral("Linkman"), dlg.Result);
    }
    showRow();
}

void TFrmOv_ModOpenHand::keyPressEvent(QKeyEvent* event)
{
    // Taken before the base class, because QDialog answers Esc with reject(), while BtnExit uses
    // close().
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmOv_ModOpenHand::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtHandCode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the number pad. Reporting the event as
        // handled keeps it from going on to the dialog, where it could press a default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guard([this] { LoadParty(); });
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
