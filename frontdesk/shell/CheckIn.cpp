/*
 * The check-in page: tags are gathered in a pending list, given guest data and then opened
 * together. The fields above the grid supply the choices for new tags, while the name field edits
 * the current row; m_logic works on the same dataset that the grid shows. A press of confirm posts
 * typed text, renews the business day, lets the logic open the tags and then reports refusals,
 * opened tags and a possible deposit. Buttons and keys lead to the same methods, and some further
 * dialogs are reached through a registry or through hooks that may be unset.
 */
#include "CheckIn.h"

#include "BoundAdmissionLogic.h"
#include "ChangeHand.h"
#include "DeskRegistry.h"
#include "RoomChoice.h"
#include "backoffice/config/ItemChooser.h"
#include "services/DataServices.h"
#include "ui/CodeEdit.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/GuestAttributeLogic.h"
#include "ui/GuestAttributePickers.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace korvane {

// One set of hooks for the whole program, created at the first call and returned by reference so
// that a hook set elsewhere is seen here. A hook can be empty, so test it before calling it.
CheckInDialogs& checkInDialogs()
{
    static CheckInDialogs dialogs;
    return dialogs;
}

// Finds the picker by its class name in the desk's registry. Without a registry or an entry there
// it returns no value, the same answer as for a cancelled choice, so callers handle one case.
std::optional<PickedClient> ChooseClient(FrontDesk& desk, QWidget* parent)
{
    const DeskWindowFactory make =
        desk.registry() ? desk.registry()->lookup(QStringLiteral("TFrmCs_ChoiceClient")) : DeskWindowFactory();
    if (!make)
        return std::nullopt;
    // The picker also has a Qt parent, but the unique_ptr deletes it on return, which takes it out
    // of the parent's children, so it is not deleted twice.
    const std::unique_ptr<TFrmPub_UntLogoForm> picker(make(desk, parent));
    desk.ctx().dialogs().exec(*picker);
    // The picker lives above the shell: its outputs are read by name.
    PickedClient c{picker->property("ChosenName").toString(), picker->property("ChosenCode").toString(),
                   picker->property("ChosenGroup").toString()};
    // The code decides whether a client was picked; a name without a code counts as none. A
    // property the picker does not have reads as an empty string and ends here too.
    if (c.code.trimmed().isEmpty())
        return std::nullopt;
    return c;
}

namespace {

// Tells a real answer of the keypad and the choosers from an empty one or the "n" that stands for
// no choice.
bool pickedText(const QString& text)
{
    return !text.isEmpty() && text != u"n";
}

} // namespace

// The logic gets a reference to the page's own qryOpenHand, so its changes reach the grid without
// copying.
TFrmOv_OpenHand::TFrmOv_OpenHand(FrontDesk& desk, QWidget* parent)
    : TFrmPub_UntLogoForm(desk.ctx(), parent), qryComeFrom(&desk.ctx().branch()),
      qryClientType(&desk.ctx().branch()), m_desk(desk), m_logic(desk.ctx(), qryOpenHand)
{
    setObjectName(QStringLiteral("TFrmOv_OpenHand"));
    setWindowTitle(QStringLiteral("开牌"));
    setEnterMovesFocus(false);
    useTouchFont(this);

    auto label = [this](const char* name, const char* caption) {
        QPushButton* b = touchButton(this, QLatin1String(name), QString::fromUtf8(caption), 90, 44);
        b->setFlat(true);
        return b;
    };
    LabOpenHandCode = label("LabOpenHandCode", "锁牌号");
    LabLinkman = label("LabLinkman", "客姓名");
    LabCardTypeID = label("LabCardTypeID", "客来源");
    LabCardTypeName = label("LabCardTypeName", "客类型");
    LabSalerName = label("LabSalerName", "销售员");
    EdtOpenHandCode = touchField(this, QStringLiteral("EdtOpenHandCode"));
    // Lets Enter add the tag and lets "+" and "-" act as commands before the line edit would
    // insert them.
    EdtOpenHandCode->installEventFilter(this);
    EdtLinkman = touchField(this, QStringLiteral("EdtLinkman"));
    EdtCardTypeID = new TCodeEdMlt(ctx().prompt(), this);
    EdtCardTypeID->setObjectName(QStringLiteral("EdtCardTypeID"));
    // The query is only attached here; FormShow opens it with the KLY entries, and the field
    // beside it gets the KLX ones.
    EdtCardTypeID->setCodeQuery(&qryComeFrom);
    EdtCardTypeID->setReturnFieldName(QStringLiteral("ItemName"));
    EdtCardTypeName = new TCodeEdMlt(ctx().prompt(), this);
    EdtCardTypeName->setObjectName(QStringLiteral("EdtCardTypeName"));
    EdtCardTypeName->setCodeQuery(&qryClientType);
    EdtCardTypeName->setReturnFieldName(QStringLiteral("ItemName"));
    EdtSalerName = touchField(this, QStringLiteral("EdtSalerName"));
    EdtKdType = new QComboBox(this);
    EdtKdType->setObjectName(QStringLiteral("EdtKdType"));
    // Captions only; choices() turns the index into a code through checkInBillKinds(), so both
    // lists must keep the same order.
    EdtKdType->addItems(checkInBillKindCaptions());
    EdtKdType->setMinimumHeight(44);

    auto* fields = new QGridLayout;
    fields->addWidget(LabOpenHandCode, 0, 0);
    fields->addWidget(EdtOpenHandCode, 0, 1);
    fields->addWidget(LabLinkman, 0, 2);
    fields->addWidget(EdtLinkman, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("单类型"), this), 0, 4);
    fields->addWidget(EdtKdType, 0, 5);
    fields->addWidget(LabCardTypeID, 1, 0);
    fields->addWidget(EdtCardTypeID, 1, 1);
    fields->addWidget(LabCardTypeName, 1, 2);
    fields->addWidget(EdtCardTypeName, 1, 3);
    fields->addWidget(LabSalerName, 1, 4);
    fields->addWidget(EdtSalerName, 1, 5);

    HandDBGrid = new DbGrid(this);
    HandDBGrid->setObjectName(QStringLiteral("HandDBGrid"));
    HandDBGrid->setDataset(
        &qryOpenHand,
        {{QStringLiteral("isShengxiao"), QStringLiteral("组合"), GridColumn::Check, false},
         {QStringLiteral("isInphase"), QStringLiteral("单类型")},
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
    HandDBGrid->setFooter(QStringLiteral("Operator"),
                          {GridFooter::Caption, QStringLiteral("人数")});
    HandDBGrid->setFooter(QStringLiteral("KeyAuditMemo"), {GridFooter::Count, {}});
    HandDBGrid->setErrorHandler([this](const QString& m) { ctx().prompt().error(m); });
    // The grid would take "+" and "-" for a keyboard search.
    HandDBGrid->installEventFilter(this);
    connect(&qryOpenHand, &Dataset::rowChanged, this, [this](int) { showCurrentGuest(); });

    auto* tools = new QGridLayout;
    // Each entry holds the address of a button member, which lets the loop below create the button
    // and store it in that member. The keys named in the captions are handled separately in
    // keyPressEvent, so change both together.
    struct Tool {
        QPushButton** button;
        const char *name, *caption;
        std::function<void()> run;
    };
    const Tool toolList[] = {
        {&BtnOk, "BtnOk", "[+] 确定", [this] { BtnOkClick(); }},
        {&BtnCancel, "BtnCancel", "[-] 取消", [this] { BtnCancelClick(); }},
        {&BtnChangeHand, "BtnChangeHand", "F2 换锁牌", [this] { BtnChangeHandClick(); }},
        {&BtnModOpenHand, "BtnModOpenHand", "F3 改客单", [this] { BtnModOpenHandClick(); }},
        {&BtnJoin, "BtnJoin", "F4 团体并单", [this] { BtnJoinClick(); }},
        {&BtnSplit, "BtnSplit", "F5 团体拆单", [this] { BtnSplitClick(); }},
        {&BtnBindItem, "BtnBindItem", "F6 改绑定项目", [this] { BtnBindItemClick(); }},
        {&BtnUnselect, "BtnUnselect", "F8 反选", [this] { SelectAll(false); }},
        {&BtnSelectAll, "BtnSelectAll", "F9 全选", [this] { SelectAll(true); }},
        // Reached by click only: the key F9 ticks every row.
        {&BtnSurname, "BtnSurname", "百家姓", [this] { BtnSurnameClick(); }},
        {&BtnClose, "BtnClose", "Esc 关闭", [this] { BtnCloseClick(); }},
    };
    int i = 0;
    for (const Tool& t : toolList) {
        *t.button = touchButton(this, QLatin1String(t.name), QString::fromUtf8(t.caption), 130, 60);
        // The table ends with the constructor, so the connection captures its own copy of the
        // action.
        auto run = t.run;
        connect(*t.button, &QPushButton::clicked, this, [this, run] { guard(run); });
        // Six buttons to a row: the eighth, with i = 7, lands in row 1, column 1.
        tools->addWidget(*t.button, i / 6, i % 6);
        ++i;
    }
    connect(LabOpenHandCode, &QPushButton::clicked, this,
            [this] { guard([this] { LabOpenHandCodeClick(); }); });
    connect(LabLinkman, &QPushButton::clicked, this,
            [this] { guard([this] { LabLinkmanClick(); }); });
    connect(LabCardTypeID, &QPushButton::clicked, this,
            [this] { guard([this] { LabAttributeClick(true); }); });
    connect(LabCardTypeName, &QPushButton::clicked, this,
            [this] { guard([this] { LabAttributeClick(false); }); });
    connect(LabSalerName, &QPushButton::clicked, this,
            [this] { guard([this] { LabSalerNameClick(); }); });
    // Only typing arrives here, since setText does not emit textEdited. The change stays pending
    // in the current row until BtnOkClick or FormClose posts it.
    connect(EdtLinkman, &QLineEdit::textEdited, this, [this](const QString& text) {
        guard([&] {
            if (!qryOpenHand.isOpen() || qryOpenHand.isEmpty())
                return;
            if (!qryOpenHand.isEditing())
                qryOpenHand.edit();
            qryOpenHand.setValue(QStringLiteral("Linkman"), text);
        });
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(HandDBGrid, 1);
    LblStatus = new QLabel(this);
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    LblStatus->setStyleSheet(QStringLiteral("color: #0a5d1e; font-weight: bold;"));
    layout->addWidget(LblStatus);
    layout->addLayout(tools);
    resize(1200, 760);
}

TFrmOv_OpenHand::~TFrmOv_OpenHand() = default;

CheckInChoices TFrmOv_OpenHand::choices() const
{
    CheckInChoices c;
    // With nothing selected the index is -1, and value() then returns the fallback "SK".
    c.billKind = checkInBillKinds().value(EdtKdType->currentIndex(), QStringLiteral("SK"));
    // The source and the type are read only if their lists have entries; with an empty list the
    // text in the field is left out of the result.
    if (!qryComeFrom.isEmpty())
        c.source = EdtCardTypeID->text().trimmed();
    if (!qryClientType.isEmpty())
        c.type = EdtCardTypeName->text().trimmed();
    c.saler = EdtSalerName->text();
    return c;
}

void TFrmOv_OpenHand::showCurrentGuest()
{
    const QString name = qryOpenHand.isOpen() && !qryOpenHand.isEmpty()
                             ? qryOpenHand.text(QStringLiteral("Linkman"))
                             : QString();
    // setText moves the cursor to the end. Skipping it for equal text keeps the cursor in place if
    // a row signal comes while a name is being corrected in the middle.
    if (EdtLinkman->text() != name)
        EdtLinkman->setText(name);
}

void TFrmOv_OpenHand::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    guard([this] {
        // The page cannot work without a business date. exit() only asks the event loop to end, so
        // the return is needed to keep the rest from running.
        if (!InitBusinessDate()) {
            close();
            QCoreApplication::exit(1);
            return;
        }
        // The day and shift are handed over before the pending tags are loaded.
        m_logic.setBusinessDay(CurBusinessDate, CurShiftName);
        GuestAttributeLogic::openList(qryComeFrom, QStringLiteral("KLY"));
        GuestAttributeLogic::openList(qryClientType, QStringLiteral("KLX"));
        LoadPendingHands();
        // Preselects the second bill kind in the list, so the "SK" fallback in choices() is not
        // what a fresh page uses.
        EdtKdType->setCurrentIndex(1);
        EdtOpenHandCode->setFocus();
    });
}

// Saves a guest name that was typed but not yet posted.
void TFrmOv_OpenHand::FormClose()
{
    guard([this] {
        m_logic.postPending();
    });
    TFrmPub_UntLogoForm::FormClose();
}

void TFrmOv_OpenHand::LoadPendingHands()
{
    m_logic.LoadPendingHands();
    showCurrentGuest();
}

// Typed and keypad numbers both come through here. The choices are read anew for each tag, and the
// field is emptied whether the tag was taken or refused, ready for the next one.
void TFrmOv_OpenHand::AddPendingHand(const QString& text)
{
    guard([&] {
        const QString message = m_logic.AddPendingHand(text, choices());
        if (!message.isEmpty())
            ctx().prompt().info(message);
        showCurrentGuest();
    });
    EdtOpenHandCode->clear();
    EdtOpenHandCode->setFocus();
}

void TFrmOv_OpenHand::BtnOkClick()
{
    // Posts a name still being typed before the tags are confirmed, and before the empty list ends
    // the method.
    m_logic.postPending();
    if (qryOpenHand.isEmpty())
        return;
    // The tags open in the business day and shift of this moment, not of the page's opening.
    if (!InitBusinessDate())
        CurBusinessDate = ctx().branch().serverNow().date().toString(QStringLiteral("yyyy-MM-dd"));
    // If no business date could be determined, the server's date has been put in its place, so
    // confirming goes on, whereas FormShow closes the page in that case.
    m_logic.setBusinessDay(CurBusinessDate, CurShiftName);
    BoundAdmission bound(ctx());
    // Passed to Confirm as a callback, so the logic can have a room chosen for a line without
    // knowing the dialog. The captured page must outlive the call, which it does because Confirm
    // runs within this method.
    auto chooseRoom = [this](Dataset& line) {
        TFrmSN_ChoiceRoomHlp dlg(ctx(), line, this);
        dlg.Mode = QStringLiteral("n");
        dlg.rotation = m_desk.rotation();
        dlg.logic().setSavesLine(true);
        ctx().dialogs().exec(dlg);
        return dlg.Result;
    };
    const CheckInResult r =
        m_logic.Confirm(choices(), CurBusinessDate, CurShiftName, &bound, chooseRoom);
    // One press can both refuse and open tags; each refused tag gets its own message, and the
    // opened ones are summed up in the status line below.
    for (const QString& tag : r.refused)
        ctx().prompt().info(tag + QStringLiteral("处于开牌状态!"));
    // What the press did, in words: the cashier sees the tags go and wonders where.
    if (!r.openedTags.isEmpty())
        LblStatus->setText(QStringLiteral("已开牌 %1 个: %2  客单号 %3")
                               .arg(r.openedTags.size())
                               .arg(r.openedTags.join(QStringLiteral("、")), r.ktsn));
    // Confirming can change which row is current, so the name field is filled again.
    showCurrentGuest();
    // With the configuration not open the amount stays at its default, and the test below then
    // skips the deposit.
    const Money perGuest =
        ctx().cyDm().qrySys_Config.isOpen()
            ? ctx().cyDm().qrySys_Config.money(QStringLiteral("OverXiaoFeiMoneyXz"))
            : Money();
    // Needs the right, an amount per guest above the default and a hook that is set. The amount
    // covers the whole press: 50 per guest with 3 confirmed tags asks for 150.
    if (HasRight(28) && perGuest > Money() && checkInDialogs().deposit)
        checkInDialogs().deposit(m_desk, this, perGuest * r.confirmed, r.cursorTag, r.ktsn);
    // Clears the salesperson, source and type so that they do not carry over to the next party;
    // the bill kind stays selected.
    EdtSalerName->clear();
    EdtCardTypeID->clear();
    EdtCardTypeName->clear();
}

void TFrmOv_OpenHand::BtnCancelClick()
{
    if (qryOpenHand.isEmpty())
        return;
    if (!ctx().prompt().ask(QStringLiteral("确认取消吗?")))
        return;
    m_logic.removeCurrent();
    showCurrentGuest();
}

void TFrmOv_OpenHand::BtnChangeHandClick()
{
    if (!CheckRight(520))
        return;
    // Result is not read, because the dialog has already written the change itself when it returns
    // "y".
    TFrmSN_ChangeHand dlg(ctx(), this);
    ctx().dialogs().exec(dlg);
}

void TFrmOv_OpenHand::BtnModOpenHandClick()
{
    // Takes the desk rather than the context alone, because its guest picker is looked up in the
    // desk's registry.
    TFrmOv_ModOpenHand dlg(m_desk, this);
    ctx().dialogs().exec(dlg);
}

void TFrmOv_OpenHand::BtnJoinClick()
{
    if (!CheckRight(706))
        return;
    // While the hook is unset, the press ends here without effect once the right has been checked.
    if (checkInDialogs().joinBills)
        checkInDialogs().joinBills(m_desk, this);
}

void TFrmOv_OpenHand::BtnSplitClick()
{
    if (!CheckRight(706))
        return;
    if (checkInDialogs().splitBill)
        checkInDialogs().splitBill(m_desk, this);
}

void TFrmOv_OpenHand::BtnBindItemClick()
{
    if (qryOpenHand.isEmpty()) {
        ctx().prompt().info(QStringLiteral("表格数据为空,请先开牌!"));
        return;
    }
    TFrmCY_DishChoice dlg(ctx(), this);
    dlg.Purpose = QStringLiteral("HandBindItem");
    dlg.MokuanID = ctx().moduleCode();
    ctx().dialogs().exec(dlg);
    // The item and its type flag must both be filled; closing the chooser without a full choice
    // leaves the binding as it was.
    if (!dlg.ItemID.isEmpty() && !dlg.ItemTypeFlg.isEmpty())
        m_logic.setBoundItem(dlg.ItemID, dlg.ItemName, dlg.ItemTypeFlg);
}

// F8 passes false and F9 true, regardless of which rows are ticked at the moment.
void TFrmOv_OpenHand::SelectAll(bool on)
{
    m_logic.tickAll(on);
}

void TFrmOv_OpenHand::BtnSurnameClick()
{
    if (qryOpenHand.isEmpty())
        return;
    TFrmPub_BaiJiaXing dlg(ctx(), this);
    ctx().dialogs().exec(dlg);
    if (pickedText(dlg.Result)) {
        m_logic.setLinkman(dlg.Result);
        showCurrentGuest();
    }
}

void TFrmOv_OpenHand::LabOpenHandCodeClick()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    // Joins the path of typed numbers, with the same messages and the same clearing of the field.
    if (pickedText(pad.InputText))
        AddPendingHand(pad.InputText);
}

void TFrmOv_OpenHand::LabLinkmanClick()
{
    // The chosen client is written to the current row, so without a row the picker is not even
    // opened.
    if (qryOpenHand.isEmpty())
        return;
    if (const std::optional<PickedClient> c = ChooseClient(m_desk, this)) {
        m_logic.setGuest(c->name, c->code, c->kind);
        showCurrentGuest();
    }
}

// True works on the source (KLY), false on the type (KLX). The result goes into the page's field
// for later choices, not into the current row.
void TFrmOv_OpenHand::LabAttributeClick(bool source)
{
    TFrmPub_ClientInfo dlg(ctx(), this);
    dlg.ItemTypeID = source ? QStringLiteral("KLY") : QStringLiteral("KLX");
    ctx().dialogs().exec(dlg);
    if (!pickedText(dlg.Result))
        return;
    Dataset& list = source ? qryComeFrom : qryClientType;
    // Read again so that an entry added since the page opened can be found. The search ignores
    // case and the list's own spelling is shown: a picked "abc" stored as "ABC" appears as "ABC".
    // If nothing is found, the field keeps its text.
    list.refresh();
    if (list.locate(QStringLiteral("ItemName"), dlg.Result, Qt::CaseInsensitive))
        (source ? EdtCardTypeID : EdtCardTypeName)->setText(list.text(QStringLiteral("ItemName")));
}

void TFrmOv_OpenHand::LabSalerNameClick()
{
    TFrmHR_EmployeChoice dlg(ctx(), this);
    ctx().dialogs().exec(dlg);
    // Fills the page's field, which the next call of choices() reads; rows already in the list are
    // not changed here.
    if (pickedText(dlg.EmployeName))
        EdtSalerName->setText(dlg.EmployeName);
}

void TFrmOv_OpenHand::BtnCloseClick()
{
    close();
}

// Receives keys that the focused child did not consume, and is also called directly by eventFilter
// for "+" and "-". Each command returns at once, so the base class does not handle the same key
// again.
void TFrmOv_OpenHand::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
        guard([this] { BtnOkClick(); });
        return;
    case Qt::Key_Minus:
        guard([this] { BtnCancelClick(); });
        return;
    case Qt::Key_F2:
        guard([this] { BtnChangeHandClick(); });
        return;
    case Qt::Key_F3:
        guard([this] { BtnModOpenHandClick(); });
        return;
    case Qt::Key_F4:
        guard([this] { BtnJoinClick(); });
        return;
    case Qt::Key_F5:
        guard([this] { BtnSplitClick(); });
        return;
    case Qt::Key_F6:
        guard([this] { BtnBindItemClick(); });
        return;
    case Qt::Key_F8:
        guard([this] { SelectAll(false); });
        return;
    case Qt::Key_F9:
        guard([this] { SelectAll(true); });
        return;
    // Handled here so that Esc closes the page like its button, rather than reaching the reject()
    // of QDialog.
    case Qt::Key_Escape:
        BtnCloseClick();
        return;
    default:
        break;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmOv_OpenHand::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtOpenHandCode && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Passes the trimmed text on and consumes the key, so that Enter does not also act on
            // the dialog.
            AddPendingHand(EdtOpenHandCode->text().trimmed());
            return true;
        }
        if (key->text() == u"+" || key->text() == u"-") {
            // The sign runs its command and never stays in the field.
            keyPressEvent(key);
            return true;
        }
    }
    // Only the two signs are diverted from the grid; its other keys go on to the base filter.
    if (watched == HandDBGrid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->text() == u"+" || key->text() == u"-") {
            keyPressEvent(key);
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
