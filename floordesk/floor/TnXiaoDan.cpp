/*
 * Calls up the order lines of a hand tag, adds items from buttons or typed codes and changes
 * single lines. m_logic holds the call-up, its lines and the current row, m_edits carries out
 * changes, and the window redraws from m_logic afterwards. Adding an item runs the builder hooks
 * set in the constructor; the technician and the notes chosen there wait in m_pendingWaiter and
 * m_pendingNotes until the insert takes them. Most line edits go through onLine, which finds the
 * line, runs the edit and reloads. Loading another tag or leaving by the exit button first
 * finishes the call-up that is open.
 */
#include "TnXiaoDan.h"

#include "ChoiceClientPlace.h"
#include "app/AppContext.h"
#include "app/PubDM.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "frontdesk/ordering/ChangeShiftType.h"
#include "frontdesk/ordering/ChoiceJsHlp.h"
#include "frontdesk/ordering/ChoiceWaiterItem.h"
#include "frontdesk/ordering/HandWrite.h"
#include "frontdesk/shell/RoomChoice.h"
#include "ticketdesk/takeaway/ChangeItemMemo.h"
#include "services/Rights.h"
#include "ui/CancelReason.h"
#include "ui/EmployeePicker.h"
#include "ui/KeyAudit.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// A null field marks the column that shows the row number instead of a value of the line.
struct LineColumn {
    const char* title;
    const char* field;
    int width;
};

// The grid's headers, widths and cells are all produced by walking this table, so a column is
// added or moved here alone. showLines picks the money columns by field name; a new amount needs
// its name there too.
const LineColumn LineColumns[] = {
    {"序号", nullptr, 44},        {"项目名称", "DishName", 150}, {"单位", "UnitID", 50},
    {"数量", "Number", 50},       {"单价", "Price", 66},         {"折扣率", "AgioRate", 56},
    {"位置", "RoomID", 60},       {"技师", "WaiterCode", 56},    {"小费", "FeeMoney", 50},
    {"起钟", "SvrStartTime", 56}, {"落钟", "SvrEndTime", 56},    {"推销员", "SalerName", 64},
    {"类型", "NowShift", 56},     {"时间", "BuyDishTime", 70},   {"说明", "DishMemo", 110},
    {"下单员", "Operator", 64},   {"备注", "Memo", 80}};

// These buttons take no focus, so pressing one does not pull it out of the field being typed in.
QPushButton* pageButton(QWidget* parent, const QString& name, int w, int h)
{
    QPushButton* b = touchButton(parent, name, QString(), w, h);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Passes the stored value through Money, so the four amount columns share one number format.
QString moneyCell(const QVariant& v)
{
    return plainNumber(Money::fromVariant(v));
}

} // namespace

// Lays out the window, connects the buttons and then sets the hooks through which m_edits and the
// builder open dialogs. The kind and item buttons stay blank until FormShow fills them.
TFrmOv_TnXiaoDan::TFrmOv_TnXiaoDan(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx), m_edits(ctx),
      m_systemPrinter(ctx.programFile(QStringLiteral("PrintOut")))
{
    setObjectName(QStringLiteral("TFrmOv_TnXiaoDan"));
    setWindowTitle(QStringLiteral("调牌下单"));
    // Enter has its own meaning in each field; eventFilter decides it.
    setEnterMovesFocus(false);
    fillDeskScreen(this);
    useTouchFont(this);
    // Starts as the window's own printer. Finish, LoadHandTag and the technician dialogs use
    // whatever this pointer holds when they are called, so a printer set later has to outlive
    // them.
    Printer = &m_systemPrinter;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);

    // Title bar.
    auto* top = new QHBoxLayout;
    LabelHandCode = new QPushButton(QStringLiteral("锁牌号*"), this);
    LabelHandCode->setObjectName(QStringLiteral("LabelHandCode"));
    LabelHandCode->setFlat(true);
    LabelHandCode->setFocusPolicy(Qt::NoFocus);
    LabelHandCode->setStyleSheet(QStringLiteral(
        "color: blue; text-decoration: underline; font-size: 22px; font-weight: bold;"));
    top->addWidget(LabelHandCode);
    EdtHandCode = touchField(this, QStringLiteral("EdtHandCode"));
    EdtHandCode->setFixedWidth(180);
    EdtHandCode->installEventFilter(this);
    top->addWidget(EdtHandCode);
    LabelOpenInfo = new QLabel(this);
    LabelOpenInfo->setObjectName(QStringLiteral("LabelOpenInfo"));
    LabelOpenInfo->setStyleSheet(QStringLiteral("font-size: 19px; color: #a00000;"));
    top->addWidget(LabelOpenInfo, 1);
    btnRptPopMenu = touchButton(this, QStringLiteral("btnRptPopMenu"), QStringLiteral("其它"), 90, 48);
    top->addWidget(btnRptPopMenu);
    LabelOperator = new QLabel(this);
    LabelOperator->setObjectName(QStringLiteral("LabelOperator"));
    LabelOperator->setStyleSheet(QStringLiteral("font-size: 17px;"));
    top->addWidget(LabelOperator);
    root->addLayout(top);

    // Extra buttons, shown by "其它".
    FunOtherOperate = new QWidget(this);
    FunOtherOperate->setObjectName(QStringLiteral("FunOtherOperate"));
    auto* other = new QHBoxLayout(FunOtherOperate);
    other->setContentsMargins(0, 0, 0, 0);
    btnChangePlace = touchButton(FunOtherOperate, QStringLiteral("btnChangePlace"), QStringLiteral("传菜位置"), 130, 50);
    btnChangePrice = touchButton(FunOtherOperate, QStringLiteral("btnChangePrice"), QStringLiteral("改 单 价"), 130, 50);
    btnItemMemo = touchButton(FunOtherOperate, QStringLiteral("btnItemMemo"), QStringLiteral("项目做法"), 130, 50);
    btnHandWrite = touchButton(FunOtherOperate, QStringLiteral("btnHandWrite"), QStringLiteral("手 写 单"), 130, 50);
    for (QPushButton* b : {btnChangePlace, btnChangePrice, btnItemMemo, btnHandWrite})
        other->addWidget(b);
    other->addStretch(1);
    FunOtherOperate->hide();
    root->addWidget(FunOtherOperate);

    // Kind and item pages.
    auto* pages = new QHBoxLayout;
    auto* kinds = new QGridLayout;
    kinds->setSpacing(4);
    // Two columns: index 5 is T6, in row 2 and column 1. A button reports its slot, not a kind,
    // because its content changes with the page.
    for (int i = 0; i < 12; ++i) {
        QPushButton* b = pageButton(this, QStringLiteral("T%1").arg(i + 1), 112, 50);
        b->setStyleSheet(QStringLiteral("background: #d9e7f3; font-size: 17px;"));
        kinds->addWidget(b, i / 2, i % 2);
        T.append(b);
        connect(b, &QPushButton::clicked, this, [this, i] { guard([&] { kindClicked(i); }); });
    }
    pages->addLayout(kinds);
    auto* itemsBox = new QWidget(this);
    itemsBox->setObjectName(QStringLiteral("ItemPancelChoice"));
    auto* items = new QGridLayout(itemsBox);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(4);
    // Eight to a row: index 10 is D11, in row 1 and column 2. ShowItemPage counts on these 48
    // buttons just as ShowKindPage counts on the 12.
    for (int i = 0; i < 48; ++i) {
        QPushButton* b = pageButton(itemsBox, QStringLiteral("D%1").arg(i + 1), 128, 50);
        b->setStyleSheet(QStringLiteral("background: #f3ecd9; font-size: 16px;"));
        items->addWidget(b, i / 8, i % 8);
        D.append(b);
        connect(b, &QPushButton::clicked, this, [this, i] { guard([&] { itemClicked(i); }); });
    }
    pages->addWidget(itemsBox, 1);
    root->addLayout(pages);

    // Input row.
    auto* input = new QHBoxLayout;
    auto* numberLabel = new QLabel(QStringLiteral("数量"), this);
    input->addWidget(numberLabel);
    EdtChangeNumber = touchField(this, QStringLiteral("EdtChangeNumber"));
    EdtChangeNumber->setFixedWidth(90);
    EdtChangeNumber->setText(QStringLiteral("1"));
    EdtChangeNumber->installEventFilter(this);
    input->addWidget(EdtChangeNumber);
    input->addWidget(new QLabel(QStringLiteral("☆编码下单"), this));
    EdtItemCode = touchField(this, QStringLiteral("EdtItemCode"));
    EdtItemCode->setMaxLength(100);
    EdtItemCode->setFixedWidth(200);
    EdtItemCode->installEventFilter(this);
    input->addWidget(EdtItemCode);
    LabelItemInfo = new QLabel(this);
    LabelItemInfo->setObjectName(QStringLiteral("LabelItemInfo"));
    LabelItemInfo->setStyleSheet(QStringLiteral("font-size: 19px; color: #0000a0; font-weight: bold;"));
    input->addWidget(LabelItemInfo, 1);
    root->addLayout(input);

    // Lines, with the choice list over them when a search finds several items.
    auto* middle = new QHBoxLayout;
    BuyitemGrid = new QTableWidget(this);
    BuyitemGrid->setObjectName(QStringLiteral("BuyitemGrid"));
    BuyitemGrid->setColumnCount(int(std::size(LineColumns)));
    QStringList titles;
    for (const LineColumn& c : LineColumns)
        titles << QString::fromUtf8(c.title);
    BuyitemGrid->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < int(std::size(LineColumns)); ++i)
        BuyitemGrid->setColumnWidth(i, LineColumns[i].width);
    BuyitemGrid->verticalHeader()->hide();
    BuyitemGrid->verticalHeader()->setDefaultSectionSize(32);
    BuyitemGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BuyitemGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    BuyitemGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    BuyitemGrid->installEventFilter(this);
    // Keeps the logic's current line in step with the selection. Row -1, reported when the grid
    // loses its current cell, is ignored so that the logic keeps its line.
    connect(BuyitemGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < m_logic.lines.size())
            m_logic.current = row;
    });
    middle->addWidget(BuyitemGrid, 1);
    GboxItem = new QGroupBox(QStringLiteral("请选择项目"), this);
    GboxItem->setObjectName(QStringLiteral("GboxItem"));
    auto* choice = new QVBoxLayout(GboxItem);
    ChoiceItemDbGrid = new QTableWidget(GboxItem);
    ChoiceItemDbGrid->setObjectName(QStringLiteral("ChoiceItemDbGrid"));
    ChoiceItemDbGrid->setColumnCount(3);
    ChoiceItemDbGrid->setHorizontalHeaderLabels(
        {QStringLiteral("项目编码"), QStringLiteral("项目名称"), QStringLiteral("拼音码")});
    ChoiceItemDbGrid->verticalHeader()->hide();
    ChoiceItemDbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ChoiceItemDbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ChoiceItemDbGrid->installEventFilter(this);
    connect(ChoiceItemDbGrid, &QTableWidget::cellDoubleClicked, this,
            [this] { guard([&] { btnChoiceItemClick(); }); });
    choice->addWidget(ChoiceItemDbGrid);
    auto* choiceButtons = new QHBoxLayout;
    btnUpItem = touchButton(GboxItem, QStringLiteral("btnUpItem"), QStringLiteral("↑"), 60, 48);
    btnDownItem = touchButton(GboxItem, QStringLiteral("btnDownItem"), QStringLiteral("↓"), 60, 48);
    btnChoiceItem = touchButton(GboxItem, QStringLiteral("btnChoiceItem"), QStringLiteral(" 确定"), 90, 48);
    btnCancelItem = touchButton(GboxItem, QStringLiteral("btnCancelItem"), QStringLiteral(" 取消"), 90, 48);
    for (QPushButton* b : {btnUpItem, btnDownItem, btnChoiceItem, btnCancelItem})
        choiceButtons->addWidget(b);
    choice->addLayout(choiceButtons);
    btnLockScreen = new QPushButton(GboxItem);
    btnLockScreen->setObjectName(QStringLiteral("btnLockScreen"));
    btnLockScreen->hide();
    GboxItem->setFixedWidth(420);
    GboxItem->hide();
    middle->addWidget(GboxItem);
    root->addLayout(middle, 1);

    // Function buttons.
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("ButtonTab"));
    auto* fn = new QHBoxLayout(tab);
    fn->setContentsMargins(0, 0, 0, 0);
    fn->setSpacing(4);
    auto fb = [&](const char* name, const char* caption) {
        QPushButton* b = touchButton(tab, QString::fromLatin1(name), QString::fromUtf8(caption), 128, 56);
        b->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
        fn->addWidget(b);
        return b;
    };
    // The keys named in these captions are bound in keyPressEvent; a caption and its binding have
    // to change together.
    btnChangeShift = fb("btnChangeShift", "F8 换上钟类型");
    btnChangeWaiter = fb("btnChangeWaiter", "F2 选换技师");
    btnChangeRoom = fb("btnChangeRoom", "F3 选换房间");
    btnChangeItem = fb("btnChangeItem", "F4 换服务项目");
    btnWaiterFeeMoney = fb("btnWaiterFeeMoney", "F5 技师小费");
    btnCancelLine = fb("btnCancelLine", "F6 单项取消");
    btnGiveItem = fb("btnGiveItem", "F7 赠送确认");
    btnChoiceItemSaler = fb("btnChoiceItemSaler", "F9 选推销员");
    btnChangeNumber = fb("btnChangeNumber", "F12 改数量");
    btnExit = fb("btnExit", "Esc 退出");
    root->addWidget(tab);

    using H = void (TFrmOv_TnXiaoDan::*)();
    const std::pair<QPushButton*, H> handlers[] = {
        {btnChangeShift, &TFrmOv_TnXiaoDan::btnChangeShiftClick},
        {btnChangeWaiter, &TFrmOv_TnXiaoDan::btnChangeWaiterClick},
        {btnChangeRoom, &TFrmOv_TnXiaoDan::btnChangeRoomClick},
        {btnChangeItem, &TFrmOv_TnXiaoDan::btnChangeItemClick},
        {btnWaiterFeeMoney, &TFrmOv_TnXiaoDan::btnWaiterFeeMoneyClick},
        {btnCancelLine, &TFrmOv_TnXiaoDan::btnCancelLineClick},
        {btnGiveItem, &TFrmOv_TnXiaoDan::btnGiveItemClick},
        {btnChoiceItemSaler, &TFrmOv_TnXiaoDan::btnChoiceItemSalerClick},
        {btnChangeNumber, &TFrmOv_TnXiaoDan::btnChangeNumberClick},
        {btnExit, &TFrmOv_TnXiaoDan::btnExitClick},
        {btnChangePlace, &TFrmOv_TnXiaoDan::btnChangePlaceClick},
        {btnChangePrice, &TFrmOv_TnXiaoDan::btnChangePriceClick},
        {btnHandWrite, &TFrmOv_TnXiaoDan::btnHandWriteClick},
        {btnItemMemo, &TFrmOv_TnXiaoDan::btnItemMemoClick},
        {btnChoiceItem, &TFrmOv_TnXiaoDan::btnChoiceItemClick},
        {btnCancelItem, &TFrmOv_TnXiaoDan::btnCancelItemClick},
        {btnLockScreen, &TFrmOv_TnXiaoDan::btnLockScreenClick},
        {LabelHandCode, &TFrmOv_TnXiaoDan::LabelHandCodeClick}};
    // Each of these clicks closes the extra buttons before its handler runs. The handler pointer
    // is copied into the lambda, because the table is local to the constructor.
    for (const auto& [button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, [this, h = handler] {
            FunOtherOperate->hide();
            guard([&] { (this->*h)(); });
        });
    // Kept out of the table above: hiding the panel before the toggle would make every press open
    // it and none close it.
    connect(btnRptPopMenu, &QPushButton::clicked, this,
            [this] { FunOtherOperate->setVisible(!FunOtherOperate->isVisible()); });
    // Both arrows stop at the ends of the list and do not wrap: in a list of three, up from row 0
    // stays at 0 and down from row 2 stays at 2.
    connect(btnUpItem, &QPushButton::clicked, this, [this] {
        ChoiceItemDbGrid->selectRow(qMax(0, ChoiceItemDbGrid->currentRow() - 1));
    });
    connect(btnDownItem, &QPushButton::clicked, this, [this] {
        ChoiceItemDbGrid->selectRow(
            qMin(ChoiceItemDbGrid->rowCount() - 1, ChoiceItemDbGrid->currentRow() + 1));
    });

    m_edits.texts = LineEditTexts::floor();
    // Dialogs the edits and the builder open.
    m_edits.hooks.approve = [this](const QString& kind) { return RequestKeyAudit(this->ctx(), kind, this); };
    // An empty text or "n" means no number was given, which is returned as nullopt and so stays
    // distinct from an entered zero.
    m_edits.hooks.askNumber = [this]() -> std::optional<Money> {
        TFrmPub_NumberKeyboard pad(this->ctx(), this);
        this->ctx().dialogs().exec(pad);
        if (pad.InputText.isEmpty() || pad.InputText == u"n")
            return std::nullopt;
        return Money::fromDouble(pad.InputValue);
    };
    m_edits.hooks.giveReason = [this] {
        TFrmPub_GiveReason picker(this->ctx(), this);
        this->ctx().dialogs().exec(picker);
        return picker.ChosenReason;
    };
    m_edits.hooks.cancelReason = [this] {
        TFrmPub_CancelReason picker(this->ctx(), this);
        this->ctx().dialogs().exec(picker);
        return picker.ChosenReason;
    };
    // One picker serves both the seller of a new line and the change of seller on an existing one.
    auto saler = [this] {
        TFrmHR_EmployeChoice picker(this->ctx(), this);
        picker.Caption = QStringLiteral("请选择推销员");
        this->ctx().dialogs().exec(picker);
        return std::pair<QString, QString>{picker.EmployeSN, picker.EmployeName};
    };
    m_edits.hooks.chooseSaler = saler;
    OrderLineBuilder& b = m_logic.order.builder;
    b.chooseSaler = saler;
    // The floor dispatches at once; the dialog's rotation moves wait for the line's insert.
    b.chooseWaiter = [this](QVariantMap& line) {
        // The dialog object is kept after it closes, because its writes are applied later by
        // beforeInsert. Any answer but "y" drops it at once.
        m_pendingWaiter = std::make_unique<TFrmSN_ChoiceJsHlp>(this->ctx(), line, QString(), this);
        m_pendingWaiter->Printer = Printer;
        this->ctx().dialogs().exec(*m_pendingWaiter);
        // Copied first, since the reset below destroys the dialog that holds it.
        const QString result = m_pendingWaiter->Result;
        if (result != u"y")
            m_pendingWaiter.reset();
        return result;
    };
    b.chooseRoom = [this](QVariantMap& line) {
        // The room dialog works on a dataset row, while a new line is still just a map. The values
        // are copied into a scratch row and only RoomID is taken back, so other changes to that
        // row do not reach the line.
        Dataset scratch(&this->ctx().branch());
        scratch.openEmpty(QStringLiteral("CY_BuyDish"));
        scratch.append();
        for (auto it = line.cbegin(); it != line.cend(); ++it)
            scratch.setValue(it.key(), it.value());
        TFrmSN_ChoiceRoomHlp dlg(this->ctx(), scratch, this);
        dlg.Mode = QStringLiteral("n");
        // false for a line not stored yet; btnChangeRoomClick passes true for a stored one.
        m_logic.PrepareRoomChoice(dlg.logic(), false);
        this->ctx().dialogs().exec(dlg);
        // Without a room the line is given up, so the technician chosen for it before is dropped
        // too.
        if (dlg.Result == u"y")
            line[QStringLiteral("RoomID")] = scratch.text(QStringLiteral("RoomID"));
        else
            m_pendingWaiter.reset();
        return dlg.Result;
    };
    // Taken by the insert they belong to: a bound line written next applies none of them.
    b.beforeInsert = [this](const QVariantMap&) {
        // Moved into a local before use: the member is empty from here on, even if ApplyWrites
        // throws, and the dialog is freed at the end of the block.
        if (const auto waiter = std::move(m_pendingWaiter))
            waiter->ApplyWrites();
    };
    // The notes of a new line are asked last; they and their charge lines go in with it.
    b.chooseNotes = [this](const QVariantMap& line) {
        TFrmPub_ChangeItemMemo dlg(this->ctx(), this);
        dlg.MokuanID = QStringLiteral("SN");
        dlg.BuyItemLsh = line.value(QStringLiteral("BuyItemLsh")).toString();
        // The dialog gets a pointer to the builder's line, which is valid for the length of this
        // call; the line has no stored row to read yet.
        dlg.NewLine = &line;
        this->ctx().dialogs().exec(dlg);
        // The notes have to leave the dialog here, because it ends with this function while the
        // insert is still to come. Any other answer gives the line up, and with it the technician.
        if (dlg.Result == u"y")
            m_pendingNotes = dlg.takeLogic();
        else
            m_pendingWaiter.reset();
        return dlg.Result;
    };
    b.afterInsert = [this](const QVariantMap&) {
        // Runs after the insert, so the notes are written when their line exists. As with the
        // technician, moving them out first keeps them from a second line.
        if (const auto notes = std::move(m_pendingNotes))
            notes->writeWithLine(CurBusinessDate);
    };
}

// Forgets the choices made for a line that was not inserted. The callers that add an item run this
// from a scope guard, so it also happens on a refusal or an exception. Without it the next insert
// would apply another line's technician or notes. After a successful insert both are already
// empty.
void TFrmOv_TnXiaoDan::dropPending()
{
    m_pendingWaiter.reset();
    m_pendingNotes.reset();
}

// Defined here, where the types behind the pending pointers are complete.
TFrmOv_TnXiaoDan::~TFrmOv_TnXiaoDan() = default;

// Prepares the window for its first tag. The date and shift must be set up before the rest,
// because the builder and m_edits receive copies: a later change of CurBusinessDate would have to
// be handed to them again.
void TFrmOv_TnXiaoDan::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // Without a business date no line could be dated, so the window closes before anything is
    // loaded.
    if (!InitBusinessDate()) {
        reject();
        return;
    }
    OrderLineBuilder& b = m_logic.order.builder;
    b.businessDate = CurBusinessDate;
    b.shiftName = CurShiftName;
    m_edits.businessDate = CurBusinessDate;
    m_logic.order.kind = QStringLiteral("NOR");
    m_logic.order.groupPage = 1;
    m_logic.order.itemPage = 1;
    // The groups have to be loaded before the pages are drawn, since the slots are worked out from
    // their number.
    LoadKindList();
    ShowKindPage(1);
    ShowItemPage(1);
    LabelOpenInfo->clear();
    LabelItemInfo->clear();
    LabelOperator->setText(QStringLiteral("☆") + CurShiftName + u' ' + b.operatorName);
    FunOtherOperate->hide();
    hideChoices();
    EdtHandCode->setFocus();
}

// Warns and returns false when no tag is called up. Handlers that need lines or tags call it
// first.
bool TFrmOv_TnXiaoDan::needTag()
{
    if (m_logic.loaded())
        return true;
    ctx().prompt().warn(QStringLiteral("请先输入锁牌号调单!"));
    return false;
}

void TFrmOv_TnXiaoDan::finishMessages(const QStringList& messages)
{
    for (const QString& m : messages)
        ctx().prompt().info(m);
}

// Ends the open call-up before the next one starts, so the messages of the old tag appear before
// those of the new. On a refusal the display is still redrawn from m_logic, so it shows what the
// logic holds and not the previous tag.
void TFrmOv_TnXiaoDan::LoadHandTag(const QString& text)
{
    const bool had = m_logic.loaded();
    QStringList printed;
    // Finish is called only for a loaded tag here; btnLockScreenClick calls it either way.
    if (had) {
        printed = m_logic.Finish(*Printer);
        finishMessages(printed);
    }
    const QString refused = m_logic.LoadHandTag(text, *Printer);
    if (!refused.isEmpty())
        ctx().prompt().info(refused);
    LabelOpenInfo->setText(m_logic.openInfo);
    showLines();
    showTotals();
    // Left empty and focused, ready for the next tag number.
    EdtHandCode->clear();
    EdtHandCode->setFocus();
}

void TFrmOv_TnXiaoDan::LabelHandCodeClick()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    // Closing the pad without a number leaves the current call-up untouched.
    if (pad.InputText.isEmpty() || pad.InputText == u"n")
        return;
    EdtHandCode->setText(pad.InputText);
    LoadHandTag(pad.InputText);
}

void TFrmOv_TnXiaoDan::LoadKindList()
{
    m_logic.order.LoadItemGroups();
}

// Puts one page of kinds on the twelve buttons. The slots say whether a button shows an entry, an
// arrow or nothing. The entry's key goes into the button's "hint" property, which kindClicked
// reads back.
void TFrmOv_TnXiaoDan::ShowKindPage(int page)
{
    BuyItemLogic& o = m_logic.order;
    o.groupPage = page;
    const QVector<PageSlot> pageSlotsNow = groupPageSlots(int(o.groups.size()), page);
    for (int i = 0; i < 12; ++i) {
        QPushButton* b = T[i];
        const PageSlot& s = pageSlotsNow[i];
        // Entries count from 1 and the list from 0: a slot with entry 13 shows groups[12].
        b->setText(s.kind == PageSlot::Entry ? o.groups[s.entry - 1].caption
                   : s.kind == PageSlot::Next ? QStringLiteral("▼")
                   : s.kind == PageSlot::Back ? QStringLiteral("▲")
                                              : QString());
        // Arrows and blank buttons get an empty hint; this also wipes the key left from the page
        // shown before.
        b->setProperty("hint", s.kind == PageSlot::Entry ? o.groups[s.entry - 1].key : QString());
    }
}

void TFrmOv_TnXiaoDan::kindClicked(int slot)
{
    BuyItemLogic& o = m_logic.order;
    // An arrow yields another page number. The same number means an entry or a blank button was
    // pressed, and its hint decides.
    const int page = groupPageAfter(int(o.groups.size()), o.groupPage, slot);
    if (page != o.groupPage) {
        ShowKindPage(page);
        return;
    }
    SelectItemKind(T[slot]->property("hint").toString());
}

void TFrmOv_TnXiaoDan::SelectItemKind(const QString& hint)
{
    // A blank button ends here, and the keys NOR and WAT do not open an item page.
    if (hint.trimmed().isEmpty() || hint == u"NOR" || hint == u"WAT")
        return;
    m_logic.order.SelectItemGroup(hint);
    // Back to page 1, as the page number of the previous kind may not exist in the new list.
    ShowItemPage(1);
}

// Works as ShowKindPage does, with 48 slots and the items of the chosen kind.
void TFrmOv_TnXiaoDan::ShowItemPage(int page)
{
    BuyItemLogic& o = m_logic.order;
    o.itemPage = page;
    const QVector<PageSlot> pageSlotsNow = itemPageSlots(int(o.items.size()), page);
    for (int i = 0; i < 48; ++i) {
        QPushButton* b = D[i];
        const PageSlot& s = pageSlotsNow[i];
        b->setText(s.kind == PageSlot::Entry ? o.items[s.entry - 1].caption
                   : s.kind == PageSlot::Next ? QStringLiteral("▼")
                   : s.kind == PageSlot::Back ? QStringLiteral("▲")
                                              : QString());
        b->setProperty("hint", s.kind == PageSlot::Entry ? o.items[s.entry - 1].key : QString());
    }
}

void TFrmOv_TnXiaoDan::itemClicked(int slot)
{
    BuyItemLogic& o = m_logic.order;
    // As in kindClicked, a changed page number means an arrow was pressed; the hint is used only
    // when it did not change.
    const int page = itemPageAfter(int(o.items.size()), o.itemPage, slot);
    if (page != o.itemPage) {
        ShowItemPage(page);
        return;
    }
    AddItemFromButton(D[slot]->property("hint").toString());
}

void TFrmOv_TnXiaoDan::AddItemFromButton(const QString& code)
{
    // The tag is tested first, so even a blank button warns when no tag is called up.
    if (!needTag() || code.trimmed().isEmpty())
        return;
    // Also when the insert is refused: what the dialogs decided belongs to that line only.
    const auto drop = qScopeGuard([this] { dropPending(); });
    if (m_logic.AddItemFromButton(code)) {
        showLines();
        showTotals();
        // The quantity is selected, so the next digits replace it and Enter applies them through
        // EdtChangeNumberEnter.
        EdtChangeNumber->setFocus();
        EdtChangeNumber->selectAll();
    }
}

// Enter in the code field has four endings: an empty code moves to the quantity, no hit asks for
// another code, several hits open the choice list, and a single hit is added at once.
void TFrmOv_TnXiaoDan::EdtItemCodeEnter()
{
    if (!needTag())
        return;
    const QString code = EdtItemCode->text().trimmed();
    if (code.isEmpty()) {
        EdtChangeNumber->setFocus();
        return;
    }
    const QList<FoundItem> found = m_logic.order.SearchItemsByCode(code);
    if (found.isEmpty()) {
        ctx().prompt().info(QStringLiteral("项目不存在,请重输!"));
        EdtItemCode->clear();
        EdtItemCode->setFocus();
        return;
    }
    if (found.size() > 1) {
        showChoices(found);
        return;
    }
    // The inner block ends the guard right after the attempt, so the pending choices are gone
    // before a message is shown below.
    bool added = false;
    {
        const auto drop = qScopeGuard([this] { dropPending(); });
        added = m_logic.addFound(found.first());
    }
    hideChoices();
    EdtItemCode->clear();
    // The builder can give the line up, for instance when one of its dialogs is cancelled. The
    // code is already cleared, and the focus stays here for another try.
    if (!added) {
        ctx().prompt().info(QStringLiteral("请重新输入!"));
        EdtItemCode->setFocus();
        return;
    }
    showLines();
    showTotals();
    EdtChangeNumber->setFocus();
}

// m_found and the rows have the same order, so btnChoiceItemClick can use the row as an index.
// Both are replaced together here and emptied together in hideChoices.
void TFrmOv_TnXiaoDan::showChoices(const QList<FoundItem>& found)
{
    m_found = found;
    ChoiceItemDbGrid->setRowCount(int(found.size()));
    for (int r = 0; r < found.size(); ++r) {
        ChoiceItemDbGrid->setItem(r, 0, new QTableWidgetItem(found[r].ItemID));
        ChoiceItemDbGrid->setItem(r, 1, new QTableWidgetItem(found[r].ItemName));
        ChoiceItemDbGrid->setItem(r, 2, new QTableWidgetItem(found[r].PinYinMa));
    }
    // The first hit is selected, so Enter or + takes it without moving.
    ChoiceItemDbGrid->selectRow(0);
    GboxItem->show();
    ChoiceItemDbGrid->setFocus();
}

void TFrmOv_TnXiaoDan::hideChoices()
{
    m_found.clear();
    ChoiceItemDbGrid->setRowCount(0);
    GboxItem->hide();
}

void TFrmOv_TnXiaoDan::btnChoiceItemClick()
{
    const int row = ChoiceItemDbGrid->currentRow();
    // Covers an empty list and a row outside it, including -1 for no selection.
    if (m_found.isEmpty() || row < 0 || row >= m_found.size()) {
        ctx().prompt().info(QStringLiteral("没有供选择的项目!"));
        hideChoices();
        return;
    }
    // Copied out, because hideChoices empties m_found before the item is added.
    const FoundItem item = m_found[row];
    hideChoices();
    EdtItemCode->clear();
    const auto drop = qScopeGuard([this] { dropPending(); });
    if (m_logic.addFound(item)) {
        showLines();
        showTotals();
    }
    // Goes back to the code field whether or not the item was added, unlike a single hit, which
    // moves on to the quantity.
    EdtItemCode->setFocus();
}

void TFrmOv_TnXiaoDan::btnCancelItemClick()
{
    hideChoices();
    EdtItemCode->clear();
    EdtItemCode->setFocus();
}

// Rebuilds every cell from m_logic.lines, so the lines have to be reloaded before this call for a
// change to show.
void TFrmOv_TnXiaoDan::showLines()
{
    BuyitemGrid->setRowCount(int(m_logic.lines.size()));
    for (int r = 0; r < m_logic.lines.size(); ++r) {
        const QVariantMap& l = m_logic.lines[r];
        for (int c = 0; c < int(std::size(LineColumns)); ++c) {
            const char* f = LineColumns[c].field;
            // The row number counts from 1. Amounts are looked up under the field name in lower
            // case, AgioRate as "agiorate", while the other fields go through lineText with the
            // name as written in the table.
            QString text;
            if (!f)
                text = u' ' + QString::number(r + 1);
            else if (qstrcmp(f, "Number") == 0 || qstrcmp(f, "Price") == 0 ||
                     qstrcmp(f, "AgioRate") == 0 || qstrcmp(f, "FeeMoney") == 0)
                text = moneyCell(l.value(QString::fromLatin1(f).toLower()));
            else
                text = lineText(l, f);
            BuyitemGrid->setItem(r, c, new QTableWidgetItem(text));
        }
    }
    // Puts the selection back on the logic's line; a negative index means there is none to select.
    if (m_logic.current >= 0)
        BuyitemGrid->selectRow(m_logic.current);
}

// Recalculates on each call and may show a warning, so it is called once after a change and not
// from showLines.
void TFrmOv_TnXiaoDan::showTotals()
{
    const HandTotals t = m_logic.RefreshHandTotals();
    LabelItemInfo->setText(t.text);
    if (!t.warning.isEmpty())
        ctx().prompt().info(t.warning);
}

// An empty message stays silent, so an edit that ends without text opens no prompt.
void TFrmOv_TnXiaoDan::showOutcome(const EditOutcome& out)
{
    if (out.message.isEmpty())
        return;
    if (out.warning)
        ctx().prompt().warn(out.message);
    else
        ctx().prompt().info(out.message);
}

// Common path of the edits on the current line: op receives the line's key and returns what to
// tell the user. The lines are reloaded even when op refused, so the grid shows what is stored. If
// op throws, the reload and the redraw are skipped.
void TFrmOv_TnXiaoDan::onLine(const std::function<EditOutcome(const QString& key)>& op)
{
    // No tag is said before no line: without a tag there are no lines either.
    if (!needTag())
        return;
    if (m_logic.lines.isEmpty()) {
        EdtItemCode->setFocus();
        return;
    }
    // Taken before op runs and used again for the reload, so both speak of the same line.
    const QString key = m_logic.currentKey();
    if (!key.isEmpty()) {
        showOutcome(op(key));
        m_logic.ReloadCallUpLines(key);
        showLines();
        showTotals();
    }
    EdtItemCode->setFocus();
}

// Applies the typed quantity to the current line. This is the path straight through m_logic; the
// F12 button goes through m_edits instead.
void TFrmOv_TnXiaoDan::EdtChangeNumberEnter()
{
    if (!needTag())
        return;
    const QString key = m_logic.currentKey();
    if (key.isEmpty()) {
        EdtItemCode->setFocus();
        return;
    }
    if (EdtChangeNumber->text().trimmed().isEmpty()) {
        ctx().prompt().warn(QStringLiteral("输入不合法,必须输入合法的实数!"));
        return;
    }
    // Tested before parsing, so a number too large for Money raises its own error and is not
    // reported as a text that is no number.
    if (Money::isBeyondRange(EdtChangeNumber->text()))
        throw MoneyOutOfRange();
    bool number = false;
    // The flag tells a bad text from a real value: "abc" is refused here, while "0" parses and is
    // left for ChangeLineNumber to accept or refuse.
    const Money quantity = Money::fromString(EdtChangeNumber->text().trimmed(), &number);
    if (!number) {
        ctx().prompt().warn(QStringLiteral("输入不合法,必须输入合法的实数!"));
        EdtChangeNumber->selectAll();
        return;
    }
    // Lines of this call-up are the window's own: their quantity needs no right.
    const QString refused = m_logic.ChangeLineNumber(key, quantity, CurBusinessDate);
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        // The refused quantity stays, selected, so typing replaces it.
        EdtChangeNumber->selectAll();
        return;
    }
    m_logic.ReloadCallUpLines(key);
    showLines();
    showTotals();
    // Back to 1, so the last quantity is not applied to the next line by a stray Enter.
    EdtChangeNumber->setText(QStringLiteral("1"));
    EdtItemCode->setFocus();
}

// This and the next five handlers pass the key straight to m_edits, which reaches the number pad,
// the pickers and the approval through the hooks set in the constructor.
void TFrmOv_TnXiaoDan::btnCancelLineClick()
{
    onLine([&](const QString& k) { return m_edits.CancelLine(k); });
}

void TFrmOv_TnXiaoDan::btnChangeNumberClick()
{
    onLine([&](const QString& k) { return m_edits.ChangeNumber(k, false); });
}

void TFrmOv_TnXiaoDan::btnGiveItemClick()
{
    onLine([&](const QString& k) { return m_edits.GiveItem(k); });
}

void TFrmOv_TnXiaoDan::btnWaiterFeeMoneyClick()
{
    onLine([&](const QString& k) { return m_edits.ChangeFee(k); });
}

void TFrmOv_TnXiaoDan::btnChoiceItemSalerClick()
{
    onLine([&](const QString& k) { return m_edits.ChooseSaler(k); });
}

void TFrmOv_TnXiaoDan::btnChangePriceClick()
{
    onLine([&](const QString& k) { return m_edits.ChangePrice(k); });
}

// Checks whether the technician may be changed, lets the dialog work on a copy of the line and
// writes only after "y". A line that can no longer be read ends the edit silently.
void TFrmOv_TnXiaoDan::btnChangeWaiterClick()
{
    onLine([&](const QString& k) {
        EditOutcome can = m_edits.CanChangeWaiter(k);
        if (!can.proceed())
            return can;
        std::optional<QVariantMap> line = m_edits.line(k);
        if (!line)
            return EditOutcome::halt();
        // The dialog changes *line, so the state before it is kept; PostLine needs both versions.
        const QVariantMap asRead = *line;
        TFrmSN_ChoiceJsHlp dlg(ctx(), *line, QString(), this);
        dlg.Printer = Printer;
        ctx().dialogs().exec(dlg);
        if (dlg.Result != u"y")
            return EditOutcome::halt();
        // The line's write is handed to the dialog, which runs it as part of its own commit.
        // Calling PostLine separately would split the line from the writes the dialog still holds.
        dlg.CommitWithLine([&] { m_edits.PostLine(*line, asRead); });
        return EditOutcome::done();
    });
}

// The dialog receives just the key and saves by itself. Its Saved flag decides the outcome, and
// onLine then reloads the line.
void TFrmOv_TnXiaoDan::btnChangeShiftClick()
{
    onLine([&](const QString& k) {
        const EditOutcome can = m_edits.CanChangeShiftType(k);
        if (!can.proceed())
            return can;
        TFrmSN_ChangeShiftType dlg(ctx(), this);
        dlg.BuyItemLsh = k;
        dlg.SkipRotation = QStringLiteral("n");
        ctx().dialogs().exec(dlg);
        return dlg.Saved ? EditOutcome::done() : EditOutcome::halt();
    });
}

// Same pattern as btnChangeShiftClick: the permission check comes first, then a dialog that stores
// its own change.
void TFrmOv_TnXiaoDan::btnChangeItemClick()
{
    onLine([&](const QString& k) {
        const EditOutcome can = m_edits.CanSwapItem(k);
        if (!can.proceed())
            return can;
        TFrmSN_ChoiceWaiterItem dlg(ctx(), this);
        dlg.BuyItemLsh = k;
        ctx().dialogs().exec(dlg);
        return dlg.Saved ? EditOutcome::done() : EditOutcome::halt();
    });
}

// Does not use onLine, since the chosen scope can concern other lines than the current one;
// ApplyDeliveryPlace gets the whole list and the current key. The dialog's Scope and Place are
// passed on as it left them. The totals are not refreshed, as a place changes no amount.
void TFrmOv_TnXiaoDan::btnChangePlaceClick()
{
    if (!needTag())
        return;
    TFrmSN_ChoiceClientPlace dlg(ctx(), this);
    ctx().dialogs().exec(dlg);
    const ClientPlaceChoice choice{dlg.Scope, dlg.Place};
    ApplyDeliveryPlace(ctx().branch(), m_logic.lines, m_logic.currentKey(), choice,
                       ctx().machineName());
    m_logic.ReloadCallUpLines();
    showLines();
    EdtItemCode->setFocus();
}

void TFrmOv_TnXiaoDan::btnItemMemoClick()
{
    onLine([&](const QString& k) {
        // currentLine() may be dereferenced here because onLine runs this only after it found a
        // key.
        const QString refused = notesRefusal(*m_logic.currentLine());
        if (!refused.isEmpty())
            return EditOutcome::say(refused);
        TFrmPub_ChangeItemMemo dlg(ctx(), this);
        dlg.MokuanID = QStringLiteral("SN");
        // Only the key is given and no NewLine, because this line is stored already; chooseNotes
        // covers the line that is not.
        dlg.BuyItemLsh = k;
        ctx().dialogs().exec(dlg);
        return dlg.Result == u"y" ? EditOutcome::done() : EditOutcome::halt();
    });
}

// Adds a handwritten line. It needs a loaded tag because the line is made for the first tag of the
// call-up, and the right is tested before anything is created.
void TFrmOv_TnXiaoDan::btnHandWriteClick()
{
    if (!needTag())
        return;
    if (!korvane::HasRight(ctx(), 6)) {
        ctx().prompt().warn(QStringLiteral("没有权限,请与系统管理员联系!"));
        EdtItemCode->setFocus();
        return;
    }
    QVariantMap line = m_edits.NewHandWriteLine(m_logic.order.tags.first().tag, CurShiftName);
    TFrmPub_HandWrite dlg(ctx(), this);
    // The dialog fills this local line through the pointer; nothing is stored until
    // InsertHandWriteLine.
    dlg.Line = &line;
    ctx().dialogs().exec(dlg);
    // An empty answer or "n" drops the line without a trace.
    if (!dlg.Answer.isEmpty() && dlg.Answer != u"n") {
        const EditOutcome out = m_edits.InsertHandWriteLine(line);
        showOutcome(out);
        // Reloaded with the key of the new line, not of the one that was current before.
        m_logic.ReloadCallUpLines(line.value(QStringLiteral("BuyItemLsh")).toString());
        showLines();
        showTotals();
    }
    EdtItemCode->setFocus();
}

// Moves the current line to another room. The checks run from the line's own data to the user's
// right, so an item that needs no room is answered as such even for a user without the right.
void TFrmOv_TnXiaoDan::btnChangeRoomClick()
{
    onLine([&](const QString& k) {
        std::optional<QVariantMap> line = m_edits.line(k);
        if (!line)
            return EditOutcome::halt();
        if (lineText(*line, "isNeedRoom") != u"y")
            return EditOutcome::say(QStringLiteral("所选项目不需要房间!"));
        // A timed room line is moved without the right; a service's room needs it.
        if (lineText(*line, "DishTypeFlag") != u"TIM" && !korvane::HasRight(ctx(), 701))
            return EditOutcome::say(QStringLiteral("没有权限,请与系统管理员联系!"), true);
        // The room dialog needs the stored row itself, unlike the scratch copy used for a new line
        // in chooseRoom.
        Dataset stored;
        if (!m_logic.OpenLineForRoom(k, stored))
            return EditOutcome::halt();
        // The dialog saves the line with the bed it takes, or says why it may not.
        TFrmSN_ChoiceRoomHlp dlg(ctx(), stored, this);
        dlg.Mode = QStringLiteral("n");
        m_logic.PrepareRoomChoice(dlg.logic(), true);
        ctx().dialogs().exec(dlg);
        // Nothing is posted here after "y"; onLine's reload brings the new room into the grid.
        return dlg.Result == u"y" ? EditOutcome::done() : EditOutcome::halt();
    });
}

// Finishes the call-up and empties the window for the next tag. The lines are redrawn after
// Finish, so the grid follows what the logic still holds.
void TFrmOv_TnXiaoDan::btnLockScreenClick()
{
    finishMessages(m_logic.Finish(*Printer));
    hideChoices();
    EdtHandCode->clear();
    LabelOpenInfo->clear();
    LabelItemInfo->clear();
    showLines();
    EdtHandCode->setFocus();
}

// If finishing throws, accept() is not reached and the window stays open with its call-up.
void TFrmOv_TnXiaoDan::btnExitClick()
{
    btnLockScreenClick();
    accept();
}

// Calls Release and not Finish, so this path shows no finish messages.
void TFrmOv_TnXiaoDan::closeEvent(QCloseEvent* event)
{
    m_logic.Release();
    TFrmPub_UntLogoForm::closeEvent(event);
}

void TFrmOv_TnXiaoDan::keyPressEvent(QKeyEvent* event)
{
    using F = void (TFrmOv_TnXiaoDan::*)();
    // PageDown doubles F6 and Home doubles F7. The handlers run under guard as their buttons do,
    // but the extra buttons stay open.
    static const std::pair<int, F> keys[] = {
        {Qt::Key_F2, &TFrmOv_TnXiaoDan::btnChangeWaiterClick},
        {Qt::Key_F3, &TFrmOv_TnXiaoDan::btnChangeRoomClick},
        {Qt::Key_F4, &TFrmOv_TnXiaoDan::btnChangeItemClick},
        {Qt::Key_F5, &TFrmOv_TnXiaoDan::btnWaiterFeeMoneyClick},
        {Qt::Key_F6, &TFrmOv_TnXiaoDan::btnCancelLineClick},
        {Qt::Key_PageDown, &TFrmOv_TnXiaoDan::btnCancelLineClick},
        {Qt::Key_F7, &TFrmOv_TnXiaoDan::btnGiveItemClick},
        {Qt::Key_Home, &TFrmOv_TnXiaoDan::btnGiveItemClick},
        {Qt::Key_F8, &TFrmOv_TnXiaoDan::btnChangeShiftClick},
        {Qt::Key_F9, &TFrmOv_TnXiaoDan::btnChoiceItemSalerClick},
        {Qt::Key_F12, &TFrmOv_TnXiaoDan::btnChangeNumberClick}};
    for (const auto& [key, handler] : keys)
        if (event->key() == key) {
            guard([&] { (this->*handler)(); });
            return;
        }
    // The first Esc closes an open choice list, the next one leaves. It is not passed on, because
    // a QDialog rejects on Esc by itself and the call-up would then not be finished by
    // btnExitClick.
    if (event->key() == Qt::Key_Escape) {
        if (GboxItem->isVisible())
            btnCancelItemClick();
        else
            guard([&] { btnExitClick(); });
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Sees the keys of the watched fields and grids before they do; returning true swallows the key.
bool TFrmOv_TnXiaoDan::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The signs are compared by text and not by key code, so the main keys and the number pad
        // act alike.
        const QString t = k->text();
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter is swallowed in an empty field too, so it never travels on to the dialog.
        if (watched == EdtHandCode && enter) {
            const QString text = EdtHandCode->text().trimmed();
            if (!text.isEmpty())
                guard([&] { LoadHandTag(text); });
            return true;
        }
        if (watched == EdtItemCode) {
            // Has to come before the next test, which would take + as "clear the field" while the
            // list is open.
            if (t == u"+" && GboxItem->isVisible()) {
                guard([&] { btnChoiceItemClick(); });
                return true;
            }
            // None of these four signs can be typed into a code: each clears the field, and * also
            // moves to the tag field.
            if (t == u"+" || t == u"-" || t == u"/" || t == u"*") {
                EdtItemCode->clear();
                if (t == u"*")
                    EdtHandCode->setFocus();
                return true;
            }
            if (enter) {
                guard([&] { EdtItemCodeEnter(); });
                return true;
            }
        }
        if (watched == EdtChangeNumber) {
            // The same signs set the quantity back to 1, so a minus cannot be keyed in here.
            if (t == u"+" || t == u"-" || t == u"/" || t == u"*") {
                EdtChangeNumber->setText(QStringLiteral("1"));
                return true;
            }
            if (enter) {
                guard([&] { EdtChangeNumberEnter(); });
                return true;
            }
        }
        // + works in the list as it does in the code field, so a choice can be made from the
        // number pad alone.
        if (watched == ChoiceItemDbGrid && (enter || t == u"+")) {
            guard([&] { btnChoiceItemClick(); });
            return true;
        }
        // Enter on the lines changes nothing; it only returns to the code field.
        if (watched == BuyitemGrid && enter) {
            EdtItemCode->setFocus();
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
