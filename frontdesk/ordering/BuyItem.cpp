/*
 * Lays out and drives the touch window in which a tag is opened, items are ordered for it and
 * ordered lines are edited. Items come from buttons, a typed code or a list of matches; m_logic
 * adds and loads lines, m_edits changes them, and showLines redraws the grid. Most line operations
 * run through onLine, which applies the edit, reports it and reloads, while m_keepLine carries the
 * current line's key across reloads. HandCode and KTSN have to be set before the window runs; the
 * party taken in FormShow is released on close and on destruction.
 */
#include "BuyItem.h"

#include "ChangeShiftType.h"
#include "ChangeTime.h"
#include "ChoiceJsHlp.h"
#include "ChoiceWaiterItem.h"
#include "HandWrite.h"
#include "ProducePrn.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "ui/CancelReason.h"
#include "ui/CaptionButton.h"
#include "ui/EmployeePicker.h"
#include "ui/FilledField.h"
#include "ui/GridTexts.h"
#include "ui/KeyAudit.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korvane {

namespace {

// Gives the UTF-8 caption for a status code in the tag list: "4" gives 结帐. A code missing from the
// table gives an empty string, not null, so its cell stays blank.
const char* statusName(const QString& s)
{
    static const struct {
        const char *code, *name;
    } names[] = {{"3", "开牌"}, {"4", "结帐"}, {"5", "已清场"},     {"6", "空牌"},
                 {"7", "取消"}, {"8", "印单"}, {"9", "手工改空闲"}, {"10", "待开牌"}};
    for (const auto& n : names)
        if (s == QLatin1String(n.code))
            return n.name;
    return "";
}

// Formats with two decimals, then strips trailing zeros and a bare point: 12.50 becomes 12.5 and
// 100.00 becomes 100. The two decimals matter, because the pattern would cut a plain "100" down to
// "1".
QString number(const QVariant& v)
{
    return Money::fromVariant(v).toString(2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// The line dialogs edit the line named by BuyItemLsh once the check lets them; the edit
// is done when the dialog saved.
template <class Dialog, class Prepare>
EditOutcome runLineDialog(AppContext& ctx, QWidget* parent, const EditOutcome& can,
                          const QString& key, Prepare prepare)
{
    // A refused check goes back as it is, so its message reaches showOutcome through onLine and no
    // dialog opens.
    if (!can.proceed())
        return can;
    Dialog dlg(ctx, parent);
    // The key has to be in place before exec; prepare follows so that a caller can set further
    // fields on the dialog about to open.
    dlg.BuyItemLsh = key;
    prepare(dlg);
    ctx.dialogs().exec(dlg);
    // Closing the dialog without saving ends as halt, not done; onLine reloads the lines in both
    // cases.
    return dlg.Saved ? EditOutcome::done() : EditOutcome::halt();
}

// Variant for dialogs that need nothing but the line key.
template <class Dialog>
EditOutcome runLineDialog(AppContext& ctx, QWidget* parent, const EditOutcome& can,
                          const QString& key)
{
    return runLineDialog<Dialog>(ctx, parent, can, key, [](Dialog&) {});
}

// The cast is unchecked, so only buttons from D, which buildItemButtons creates as CaptionButton,
// may be passed. The group buttons in T come from touchButton and take setText.
void setItemCaption(QPushButton* button, const QString& caption)
{
    static_cast<CaptionButton*>(button)->setCaption(caption);
}

} // namespace

TFrmOv_BuyItem::TFrmOv_BuyItem(FrontDesk& desk, QWidget* parent)
    : TFrmPub_UntLogoForm(desk.ctx(), parent), m_desk(desk), m_logic(desk.ctx()),
      m_edits(desk.ctx()), m_systemPrinter(desk.ctx().programFile(QStringLiteral("PrintOut")))
{
    setObjectName(QStringLiteral("FrmOv_BuyItem"));
    setWindowTitle(QStringLiteral("下单"));
    // Enter has its own next step in each box, decided in eventFilter, so the form's general Enter
    // handling is switched off.
    setEnterMovesFocus(false);
    fillDeskScreen(this);
    useTouchFont(this);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(6);
    buildToolbar(root);

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    root->addLayout(body, 1);
    buildGroupButtons(body);
    // The item area has to exist before the two panels, which become its children.
    // wireLineOperations below reads the Other buttons by index, so buildOtherPanel must have
    // filled them by then.
    QWidget* itemArea = buildItemButtons(body);
    buildChoicePanel(itemArea);
    buildOtherPanel(itemArea);
    buildTagPanel(body);

    wireCommandButtons();
    wireLineOperations();
    wireLineDialogs();
    // Slips are printed through this pointer, which refers to a member and so stays valid as long
    // as the window.
    Printer = &m_systemPrinter;
}

// The line operations of the window, the other operations, checkout, exit.
void TFrmOv_BuyItem::buildToolbar(QVBoxLayout* root)
{
    auto* bar = new QHBoxLayout;
    BtnOther = touchButton(this, QStringLiteral("BtnOther"), QStringLiteral("其它"), 90, 56);
    bar->addWidget(BtnOther);
    const struct {
        const char *name, *caption;
    } ops[] = {{"BtnChangePrice", "F2 改单价"},  {"BtnFee", "F3 技师小费"},
               {"BtnCancelItem", "F4 单项取消"}, {"BtnGive", "F5 赠送确认"},
               {"BtnNumber", "F6 改数量"},       {"BtnSaler", "F8 选推销员"},
               {"BtnWaiter", "F9 选换技师"}};
    // Runs parallel to ops: entry i receives the button built from ops[i]. A new button needs an
    // entry at the same place in both arrays and a higher loop limit.
    QPushButton** opButtons[] = {&BtnChangePrice, &BtnFee,   &BtnCancelItem, &BtnGive,
                                 &BtnNumber,      &BtnSaler, &BtnWaiter};
    for (int i = 0; i < 7; ++i) {
        QPushButton* b = touchButton(this, QString::fromLatin1(ops[i].name),
                                     QString::fromUtf8(ops[i].caption), 110, 56);
        *opButtons[i] = b;
        bar->addWidget(b);
    }
    bar->addStretch();
    BtnCheckout =
        touchButton(this, QStringLiteral("BtnCheckout"), QStringLiteral("+ 结帐"), 110, 56);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 退出"), 110, 56);
    bar->addWidget(BtnCheckout);
    bar->addWidget(BtnExit);
    root->addLayout(bar);
}

// Group buttons, two columns.
void TFrmOv_BuyItem::buildGroupButtons(QHBoxLayout* body)
{
    auto* groups = new QGridLayout;
    groups->setSpacing(4);
    // T is filled in slot order, which showGroupPage and GroupClick rely on. Slot 5 lands in row
    // 2, column 1 (5 / 2 and 5 % 2).
    for (int i = 0; i < 12; ++i) {
        QPushButton* b = touchButton(this, QStringLiteral("T%1").arg(i + 1), QString(), 118, 64);
        b->setStyleSheet(QStringLiteral("QPushButton{background:#2f5d8a;color:white;"
                                        "border-radius:6px;font-weight:bold;}"
                                        "QPushButton:disabled{background:#c9d3dd;}"));
        connect(b, &QPushButton::clicked, this, [this, i] { guard([&] { GroupClick(i); }); });
        groups->addWidget(b, i / 2, i % 2);
        T << b;
    }
    auto* groupBox = new QVBoxLayout;
    groupBox->addLayout(groups);
    groupBox->addStretch();
    body->addLayout(groupBox);
}

// Item buttons, eight columns; the choice and other-operations panels are laid over them.
QWidget* TFrmOv_BuyItem::buildItemButtons(QHBoxLayout* body)
{
    auto* itemArea = new QWidget(this);
    auto* items = new QGridLayout(itemArea);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(4);
    // Slot 13 lands in row 1, column 5. D has to hold all 48 buttons in slot order, because
    // showItemPage walks the same 48 slots.
    for (int i = 0; i < 48; ++i) {
        // Item names are longer than a button is wide: they wrap rather than being cut.
        auto* b = new CaptionButton(itemArea);
        b->setObjectName(QStringLiteral("D%1").arg(i + 1));
        // A tap leaves the keyboard focus in the box it was in, and with auto-default off Enter
        // does not press an item button.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(72, 64);
        b->setStyleSheet(QStringLiteral("QPushButton{background:#f4efe2;border:1px solid #b9a77a;"
                                        "border-radius:6px;}"));
        connect(b, &QPushButton::clicked, this, [this, i] { guard([&] { ItemClick(i); }); });
        items->addWidget(b, i / 8, i % 8);
        D << b;
    }
    body->addWidget(itemArea, 5);
    return itemArea;
}

// Builds the list that EdtCodeEnter fills when a typed code finds several items. The panel is a
// child of itemArea but not in its layout, so it floats over the buttons and gets its geometry
// each time it is shown.
void TFrmOv_BuyItem::buildChoicePanel(QWidget* itemArea)
{
    PnlChoice = new QFrame(itemArea);
    PnlChoice->setObjectName(QStringLiteral("PnlChoice"));
    PnlChoice->setFrameShape(QFrame::Box);
    PnlChoice->setStyleSheet(QStringLiteral("QFrame#PnlChoice{background:#fffbe8;}"));
    auto* choice = new QVBoxLayout(PnlChoice);
    ChoiceGrid = touchTable(
        PnlChoice, QStringLiteral("ChoiceGrid"),
        {QStringLiteral("项目编码"), QStringLiteral("项目名称"), QStringLiteral("拼音码")});
    ChoiceGrid->horizontalHeader()->setStretchLastSection(true);
    choice->addWidget(ChoiceGrid, 1);
    auto* choiceKeys = new QHBoxLayout;
    BtnUp = touchButton(PnlChoice, QStringLiteral("BtnUp"), QStringLiteral("↑"), 90, 56);
    BtnDown = touchButton(PnlChoice, QStringLiteral("BtnDown"), QStringLiteral("↓"), 90, 56);
    BtnChoiceOk =
        touchButton(PnlChoice, QStringLiteral("BtnChoiceOk"), QStringLiteral(" 确定"), 120, 56);
    BtnChoiceCancel =
        touchButton(PnlChoice, QStringLiteral("BtnChoiceCancel"), QStringLiteral(" 取消"), 120, 56);
    for (QPushButton* b : {BtnUp, BtnDown, BtnChoiceOk, BtnChoiceCancel})
        choiceKeys->addWidget(b);
    choice->addLayout(choiceKeys);
    useTouchFont(PnlChoice);
    PnlChoice->hide();
}

// Builds the panel that BtnOther lays over the item buttons. The order of otherOps fixes each
// button's index in Other, which wireLineOperations uses to bind the handlers, so the two have to
// be changed together.
void TFrmOv_BuyItem::buildOtherPanel(QWidget* itemArea)
{
    PnlOther = new QFrame(itemArea);
    PnlOther->setObjectName(QStringLiteral("PnlOther"));
    PnlOther->setFrameShape(QFrame::Box);
    PnlOther->setStyleSheet(QStringLiteral("QFrame#PnlOther{background:#eef3f8;}"));
    auto* other = new QGridLayout(PnlOther);
    const char* otherOps[] = {"计时计价项目起钟",
                              "计时计价项目改起钟",
                              "计时计价项目落钟",
                              "计时计价项目改落钟",
                              "计时计价项目计时印单",
                              "取消赠送",
                              "手写单",
                              "换服务项目",
                              "换上钟类型",
                              ""};
    for (int i = 0; i < 10; ++i) {
        QPushButton* b = touchButton(PnlOther, QStringLiteral("BtnOther%1").arg(i + 1),
                                     QString::fromUtf8(otherOps[i]), 200, 60);
        b->setStyleSheet(QStringLiteral("QPushButton{font-size:16pt;}"));
        // The tenth caption is empty: its button fills the last place of the grid but is disabled,
        // and no handler is bound to it.
        b->setEnabled(otherOps[i][0] != 0);
        other->addWidget(b, i / 2, i % 2);
        Other << b;
    }
    useTouchFont(PnlOther);
    PnlOther->hide();
    // Lets eventFilter hide the panel when a press lands on its background rather than on a
    // button.
    PnlOther->installEventFilter(this);
}

// The tag, its lines and the total, always in view; the code and quantity boxes.
void TFrmOv_BuyItem::buildTagPanel(QHBoxLayout* body)
{
    auto* right = new QVBoxLayout;
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(new QLabel(QStringLiteral("锁牌号"), this));
    EdtHand = touchField(this, QStringLiteral("EdtHand"));
    tagRow->addWidget(EdtHand, 1);
    LblTag = new QLabel(this);
    LblTag->setObjectName(QStringLiteral("LblTag"));
    LblTag->setStyleSheet(QStringLiteral("font-size:22pt;font-weight:bold;color:#a33;"));
    tagRow->addWidget(LblTag);
    right->addLayout(tagRow);
    TagGrid = touchTable(this, QStringLiteral("TagGrid"),
                         {QStringLiteral("序号"), QStringLiteral("锁牌"), QStringLiteral("状态")});
    TagGrid->setMaximumHeight(150);
    TagGrid->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(TagGrid);
    // The first header is for the row number; the other 15 follow the order of cols in showLines.
    // A column added here has to be added there at the same place.
    LineGrid = touchTable(this, QStringLiteral("LineGrid"),
                          {QStringLiteral("序号"), QStringLiteral("锁牌"), QStringLiteral("赠送"),
                           QStringLiteral("项目编码"), QStringLiteral("项目名"),
                           QStringLiteral("单位"), QStringLiteral("数量"), QStringLiteral("单价"),
                           QStringLiteral("折扣率"), QStringLiteral("技师"), QStringLiteral("小费"),
                           QStringLiteral("起钟"), QStringLiteral("落钟"), QStringLiteral("推销员"),
                           QStringLiteral("时间"), QStringLiteral("下单员")});
    right->addWidget(LineGrid, 1);
    LblTotal = new QLabel(this);
    LblTotal->setObjectName(QStringLiteral("LblTotal"));
    LblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblTotal->setStyleSheet(QStringLiteral("font-size:24pt;font-weight:bold;color:#a33;"));
    right->addWidget(LblTotal);
    LblStatus = new QLabel(this);
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    LblStatus->setStyleSheet(QStringLiteral("color:#0a5d1e;font-weight:bold;"));
    right->addWidget(LblStatus);
    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("数量"), this));
    EdtNumber = touchField(this, QStringLiteral("EdtNumber"));
    fillForTyping(EdtNumber, QStringLiteral("1"));
    EdtNumber->setMaximumWidth(90);
    entry->addWidget(EdtNumber);
    entry->addWidget(new QLabel(QStringLiteral("☆编码下单"), this));
    EdtCode = touchField(this, QStringLiteral("EdtCode"));
    EdtCode->setMaxLength(100);
    entry->addWidget(EdtCode, 1);
    right->addLayout(entry);
    body->addLayout(right, 6);

    // eventFilter compares the watched widget with these five, so its handling of Enter and the
    // sign keys works only for boxes and lists installed here.
    for (QWidget* w : {static_cast<QWidget*>(EdtHand), static_cast<QWidget*>(EdtCode),
                       static_cast<QWidget*>(EdtNumber), static_cast<QWidget*>(ChoiceGrid),
                       static_cast<QWidget*>(LineGrid)})
        w->installEventFilter(this);
}

// Exit, the other-operations panel, checkout, the choice panel's keys and the tag list.
void TFrmOv_BuyItem::wireCommandButtons()
{
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnOther, &QPushButton::clicked, this, [this] {
        // The two panels exclude each other: opening this one drops the choice list and its
        // matches, and EdtCodeEnter hides this one before it shows the list.
        hideChoice();
        // Taken at each opening, so the panel follows the current size of the item area, 40 pixels
        // in from every edge.
        PnlOther->setGeometry(PnlOther->parentWidget()->rect().adjusted(40, 40, -40, -40));
        PnlOther->show();
        PnlOther->raise();
    });
    // The checkout window comes with the cashier; until it is registered "+ 结帐" is off.
    BtnCheckout->setEnabled(m_desk.registry() &&
                            m_desk.registry()->contains(QStringLiteral("TFrmOv_Checkout")));
    // Checkout needs an open tag. Once the checkout window has closed, whatever its result, this
    // window closes too.
    connect(BtnCheckout, &QPushButton::clicked, this, [this] {
        guard([&] {
            if (!m_logic.tag())
                return;
            runDeskModal(m_desk, QStringLiteral("TFrmOv_Checkout"), this);
            reject();
        });
    });
    connect(BtnChoiceOk, &QPushButton::clicked, this, [this] { guard([&] { ChoiceOkClick(); }); });
    connect(BtnChoiceCancel, &QPushButton::clicked, this,
            [this] { guard([&] { ChoiceCancelClick(); }); });
    connect(BtnUp, &QPushButton::clicked, this, [this] {
        if (ChoiceGrid->currentRow() > 0)
            ChoiceGrid->selectRow(ChoiceGrid->currentRow() - 1);
    });
    // currentRow is -1 when nothing is selected, so Down then picks row 0; at the last row it does
    // nothing.
    connect(BtnDown, &QPushButton::clicked, this, [this] {
        if (ChoiceGrid->currentRow() + 1 < ChoiceGrid->rowCount())
            ChoiceGrid->selectRow(ChoiceGrid->currentRow() + 1);
    });
    connect(ChoiceGrid, &QTableWidget::cellDoubleClicked, this,
            [this] { guard([&] { ChoiceOkClick(); }); });
    // The signal carries four numbers and the handler takes the first, the new row. m_loadingTags
    // keeps the row that showTags selects from choosing the tag a second time, and -1 means the
    // list has no current cell.
    connect(TagGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_loadingTags || row < 0)
            return;
        guard([&] {
            m_logic.selectTag(row);
            showLines();
        });
    });
}

// The line operations; the other-operations panel hides once one is chosen.
void TFrmOv_BuyItem::wireLineOperations()
{
    // Member pointers let every operation share one wrapping: the panel is hidden, then the
    // handler runs inside guard.
    const std::pair<QPushButton*, void (TFrmOv_BuyItem::*)()> lineOps[] = {
        {BtnChangePrice, &TFrmOv_BuyItem::BtnChangePriceClick},
        {BtnFee, &TFrmOv_BuyItem::BtnFeeClick},
        {BtnCancelItem, &TFrmOv_BuyItem::BtnCancelItemClick},
        {BtnGive, &TFrmOv_BuyItem::BtnGiveClick},
        {BtnNumber, &TFrmOv_BuyItem::BtnNumberClick},
        {BtnSaler, &TFrmOv_BuyItem::BtnSalerClick},
        {BtnWaiter, &TFrmOv_BuyItem::BtnWaiterClick},
        {Other[0], &TFrmOv_BuyItem::BtnStartClockClick},
        {Other[1], &TFrmOv_BuyItem::BtnChangeStartClick},
        {Other[2], &TFrmOv_BuyItem::BtnStopClockClick},
        {Other[3], &TFrmOv_BuyItem::BtnChangeEndClick},
        {Other[4], &TFrmOv_BuyItem::BtnTimedSlipClick},
        {Other[5], &TFrmOv_BuyItem::BtnUndoGiveClick},
        {Other[6], &TFrmOv_BuyItem::BtnHandWriteClick},
        {Other[7], &TFrmOv_BuyItem::BtnWaiterItemClick},
        {Other[8], &TFrmOv_BuyItem::BtnShiftTypeClick}};
    for (const auto& [button, handler] : lineOps)
        connect(button, &QPushButton::clicked, this, [this, h = handler] {
            // Hidden first, so that the panel is not left standing behind a dialog the operation
            // opens.
            PnlOther->hide();
            guard([&] { (this->*h)(); });
        });
    // Remembers the line the user moves to, so that the next redraw returns to it. The row is
    // checked because the grid reports -1 when its current cell goes away.
    connect(LineGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row < m_logic.lines.size())
            m_keepLine = m_logic.lines[row].value(QStringLiteral("buyitemlsh")).toString();
    });
}

// The dialogs the line operations and the order-line builder open.
void TFrmOv_BuyItem::wireLineDialogs()
{
    // The hooks hold a plain this, which works because m_edits is a member of this window. Each
    // one opens its dialog with the window as parent.
    m_edits.hooks.approve = [this](const QString& kind) {
        return RequestKeyAudit(ctx(), kind, this);
    };
    m_edits.hooks.confirm = [this](const QString& question) {
        return ctx().prompt().ask(question, Prompt::Icon::Warning);
    };
    m_edits.hooks.askNumber = [this]() -> std::optional<Money> {
        TFrmPub_NumberKeyboard pad(ctx(), this);
        ctx().dialogs().exec(pad);
        // An empty text or "n" means no number was given and comes back as nullopt, which keeps it
        // apart from an entered 0.
        if (pad.InputText.isEmpty() || pad.InputText == u"n")
            return std::nullopt;
        return Money::fromDouble(pad.InputValue);
    };
    m_edits.hooks.giveReason = [this] {
        TFrmPub_GiveReason picker(ctx(), this);
        ctx().dialogs().exec(picker);
        return picker.ChosenReason;
    };
    m_edits.hooks.cancelReason = [this] {
        TFrmPub_CancelReason picker(ctx(), this);
        ctx().dialogs().exec(picker);
        return picker.ChosenReason;
    };
    // The pair holds the employee's number first and the name second, the same order the builder's
    // chooseSaler uses below.
    m_edits.hooks.chooseSaler = [this] {
        TFrmHR_EmployeChoice picker(ctx(), this);
        picker.Caption = QStringLiteral("请选择推销员");
        ctx().dialogs().exec(picker);
        return std::pair<QString, QString>{picker.EmployeSN, picker.EmployeName};
    };
    chooseTechnician = [this](QVariantMap& line) {
        // Copied before the dialog gets the line, because PostLine is given both the edited line
        // and the state it was read in.
        const QVariantMap asRead = line;
        TFrmSN_ChoiceJsHlp dlg(ctx(), line, QStringLiteral("y"), this);
        ctx().dialogs().exec(dlg);
        // For any answer but y nothing is posted. For y, PostLine is handed to the dialog's
        // CommitWithLine instead of being called here.
        if (dlg.Result == u"y")
            dlg.CommitWithLine([&] { m_edits.PostLine(line, asRead); });
        return dlg.Result;
    };

    // Dialogs the builder opens.
    m_logic.builder.chooseSaler = [this] {
        TFrmHR_EmployeChoice picker(ctx(), this);
        picker.Caption = QStringLiteral("请选择推销员");
        ctx().dialogs().exec(picker);
        return std::pair<QString, QString>{picker.EmployeSN, picker.EmployeName};
    };
    // Front-desk ordering is deferred dispatch: the cashier names the technician the guest
    // asks for, or none, and the line waits for its dispatch; Esc drops the line.
    m_logic.builder.chooseWaiter = [this](QVariantMap& line) {
        TFrmSN_ChoiceJsHlp dlg(ctx(), line, QStringLiteral("y"), this);
        ctx().dialogs().exec(dlg);
        // Unlike chooseTechnician, this posts nothing: the builder gets the answer and the line as
        // the dialog left it.
        return dlg.Result;
    };
}

TFrmOv_BuyItem::~TFrmOv_BuyItem()
{
    // A window deleted without passing through FormClose gives up its party here. When FormClose
    // has run as well, this is a second call, which releaseParty has to bear.
    m_logic.releaseParty();
}

void TFrmOv_BuyItem::info(const QString& text)
{
    ctx().prompt().info(text);
}

// Prepares the window in order: date and shift, groups, the first group's items, then the party if
// KTSN was given. Without KTSN no party is taken and the focus waits in the tag box for a number.
void TFrmOv_BuyItem::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // Date and shift have to be known before anything is ordered, because the builder and m_edits
    // get copies of them below. If this fails the window closes with nothing loaded.
    if (!InitBusinessDate()) {
        reject();
        return;
    }
    m_logic.builder.businessDate = CurBusinessDate;
    m_logic.builder.shiftName = CurShiftName;
    m_edits.businessDate = CurBusinessDate;
    m_logic.kind = QStringLiteral("NOR");
    m_logic.groupPage = 1;
    m_logic.itemPage = 1;
    m_logic.LoadItemGroups();
    showGroupPage();
    // The first group is opened at once, so item buttons show before any tap; first() needs a list
    // that is not empty.
    if (!m_logic.groups.isEmpty())
        m_logic.SelectItemGroup(m_logic.groups.first().key);
    showItemPage();
    if (!KTSN.isEmpty()) {
        // An empty answer means the party was taken; any text is the reason for refusal, shown
        // before the window closes. The tags are loaded only after the party is taken.
        const QString refused = m_logic.takeParty(KTSN, HandCode);
        if (!refused.isEmpty()) {
            info(refused);
            reject();
            return;
        }
        // Without a HandCode, loadTags gets the one-character string \x01, so an empty code is not
        // passed from here.
        m_logic.loadTags(HandCode.isEmpty() ? QStringLiteral("\x01") : HandCode);
        showTags();
        EdtCode->setFocus();
    } else {
        showTags();
        EdtHand->setFocus();
    }
}

void TFrmOv_BuyItem::FormClose()
{
    m_logic.releaseParty();
    TFrmPub_UntLogoForm::FormClose();
}

// Draws the 12 group buttons from the slots that groupPageSlots works out for the current page.
// Each branch sets both text and tooltip, so a button reused for another page keeps no key from
// the page before.
void TFrmOv_BuyItem::showGroupPage()
{
    const int count = int(m_logic.groups.size());
    const QVector<PageSlot> s = groupPageSlots(count, m_logic.groupPage);
    for (int i = 0; i < 12; ++i) {
        QPushButton* b = T[i];
        switch (s[i].kind) {
        case PageSlot::Entry:
            // entry counts from 1, so entry 1 reads groups[0].
            b->setText(m_logic.groups[s[i].entry - 1].caption);
            b->setToolTip(m_logic.groups[s[i].entry - 1].key);
            break;
        case PageSlot::Back:
            b->setText(QStringLiteral("◀ 上页"));
            b->setToolTip(QString());
            break;
        case PageSlot::Next:
            b->setText(QStringLiteral("下页 ▶"));
            b->setToolTip(QString());
            break;
        default:
            b->setText(QString());
            b->setToolTip(QString());
        }
    }
}

// Follows the scheme of showGroupPage over 48 slots, but captions go through setItemCaption,
// because item buttons hold wrapped text.
void TFrmOv_BuyItem::showItemPage()
{
    const int count = int(m_logic.items.size());
    const QVector<PageSlot> s = itemPageSlots(count, m_logic.itemPage);
    for (int i = 0; i < 48; ++i) {
        QPushButton* b = D[i];
        switch (s[i].kind) {
        case PageSlot::Entry:
            setItemCaption(b, m_logic.items[s[i].entry - 1].caption);
            b->setToolTip(m_logic.items[s[i].entry - 1].key);
            break;
        case PageSlot::Back:
            setItemCaption(b, QStringLiteral("◀ 上页"));
            b->setToolTip(QString());
            break;
        case PageSlot::Next:
            setItemCaption(b, QStringLiteral("下页 ▶"));
            b->setToolTip(QString());
            break;
        default:
            setItemCaption(b, QString());
            b->setToolTip(QString());
        }
    }
}

// Works out the slots again from the group list and page that were drawn, so a slot number means
// what its button shows. An entry opens its group; a paging or blank slot goes to groupPageAfter,
// and the group page is redrawn.
void TFrmOv_BuyItem::GroupClick(int slot)
{
    const QVector<PageSlot> s = groupPageSlots(int(m_logic.groups.size()), m_logic.groupPage);
    if (s[slot].kind == PageSlot::Entry) {
        m_logic.SelectItemGroup(m_logic.groups[s[slot].entry - 1].key);
        showItemPage();
        return;
    }
    m_logic.groupPage = groupPageAfter(int(m_logic.groups.size()), m_logic.groupPage, slot);
    showGroupPage();
}

// A paging slot turns the page and ends there. An item slot passes its key on, and a blank one
// passes an empty code, leaving it to AddItemByCode whether there is something to say.
void TFrmOv_BuyItem::ItemClick(int slot)
{
    const QVector<PageSlot> s = itemPageSlots(int(m_logic.items.size()), m_logic.itemPage);
    if (s[slot].kind == PageSlot::Back || s[slot].kind == PageSlot::Next) {
        m_logic.itemPage = itemPageAfter(int(m_logic.items.size()), m_logic.itemPage, slot);
        showItemPage();
        return;
    }
    const QString code =
        s[slot].kind == PageSlot::Entry ? m_logic.items[s[slot].entry - 1].key : QString();
    // A quantity box holding no number ("abc") is said before anything is ordered.
    if (!code.isEmpty() && !quantityBoxReadable())
        return;
    // The result comes in two parts: added tells whether there is a new line, message whether the
    // user has to be told something. A message ends the click without a redraw.
    bool added = false;
    const QString message = m_logic.AddItemByCode(code, &added);
    // With the kept key cleared, showLines falls back to the last row instead of returning to the
    // line worked on before.
    if (added)
        m_keepLine.clear();
    if (!message.isEmpty()) {
        info(message);
        return;
    }
    showLines();
}

// An empty box passes, as does any text that isStorableAmount accepts. Otherwise the message is
// shown and the text is selected, so that the next key typed replaces it.
bool TFrmOv_BuyItem::quantityBoxReadable()
{
    const QString typed = EdtNumber->text().trimmed();
    if (typed.isEmpty() || isStorableAmount(typed))
        return true;
    showOutcome(LineEditsLogic::badQuantity());
    EdtNumber->setFocus();
    EdtNumber->selectAll();
    return false;
}

// Fills the tag list and then the lines of the current tag. m_loadingTags is up during the fill
// because selectRow fires currentCellChanged, whose handler would select the tag again and redraw
// the lines halfway through.
void TFrmOv_BuyItem::showTags()
{
    m_loadingTags = true;
    TagGrid->setRowCount(int(m_logic.tags.size()));
    for (int i = 0; i < m_logic.tags.size(); ++i) {
        const auto& t = m_logic.tags[i];
        TagGrid->setItem(i, 0, new QTableWidgetItem(QStringLiteral(" %1").arg(i + 1)));
        TagGrid->setItem(i, 1, new QTableWidgetItem(t.tag.RoomDetailSN));
        TagGrid->setItem(i, 2, new QTableWidgetItem(QString::fromUtf8(statusName(t.status))));
    }
    // With a negative currentTag no row is selected, and showLines then asks for a tag number.
    if (m_logic.currentTag >= 0)
        TagGrid->selectRow(m_logic.currentTag);
    m_loadingTags = false;
    showLines();
}

// Redraws tag, lines and total from what m_logic holds. It does not reload, so after an edit
// loadLines has to run first or the grid shows the old values.
void TFrmOv_BuyItem::showLines()
{
    const OrderTag* t = m_logic.tag();
    LblTag->setText(t ? t->RoomDetailSN : QString());
    // Only an open tag overwrites the box; without one the typed text stays.
    if (t)
        EdtHand->setText(t->RoomDetailSN);
    // Field cols[c] goes into grid column c + 1, after the row number: cols[5], number, is shown
    // in column 6. The positions tested below, 5, 6, 7 and 9 for numbers and 1 for the gift flag,
    // point into this array and have to move with it.
    static const char* cols[] = {"roomdetailsn", "isgive",      "dishsn",       "dishname",
                                 "unitid",       "number",      "price",        "agiorate",
                                 "waitercode",   "feemoney",    "svrstarttime", "svrendtime",
                                 "salername",    "buydishtime", "operator"};
    LineGrid->setRowCount(int(m_logic.lines.size()));
    for (int r = 0; r < m_logic.lines.size(); ++r) {
        const QVariantMap& l = m_logic.lines[r];
        LineGrid->setItem(r, 0, new QTableWidgetItem(QStringLiteral(" %1").arg(r + 1)));
        for (int c = 0; c < 15; ++c) {
            const QString key = QString::fromLatin1(cols[c]);
            const bool numeric = c == 5 || c == 6 || c == 7 || c == 9;
            QString text = numeric ? number(l.value(key)) : l.value(key).toString();
            if (c == 1)
                text = flagCaption(text);
            auto* item = new QTableWidgetItem(text);
            if (numeric)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            LineGrid->setItem(r, c + 1, item);
        }
    }
    LineGrid->resizeColumnsToContents();
    if (!m_logic.lines.isEmpty()) {
        // The line worked on stays current; a new line (or none kept) takes the last row.
        int row = int(m_logic.lines.size()) - 1;
        // Of three lines with the first one kept, row goes from 2 to 0. With m_keepLine empty, or
        // its line no longer in the list, row stays 2.
        for (int r = 0; r < m_logic.lines.size(); ++r)
            if (!m_keepLine.isEmpty() &&
                m_logic.lines[r].value(QStringLiteral("buyitemlsh")).toString() == m_keepLine)
                row = r;
        LineGrid->selectRow(row);
        // Set directly as well, because selecting the row that is already current sends no signal
        // to the handler in wireLineOperations.
        m_keepLine = m_logic.lines[row].value(QStringLiteral("buyitemlsh")).toString();
    }
    LblTotal->setText(t ? QStringLiteral("%1 项  合计 ¥%2")
                              .arg(m_logic.lines.size())
                              .arg(m_logic.lineTotal().toString(2))
                        : QStringLiteral("请先输入锁牌号调单"));
}

// Opens the typed tag. A refusal leaves the tags and lines on screen as they were and does not
// move the focus; success goes on to the code box.
void TFrmOv_BuyItem::EdtHandEnter()
{
    const QString text = EdtHand->text().trimmed();
    if (text.isEmpty())
        return;
    const QString refused = m_logic.OpenTagForOrdering(text);
    if (!refused.isEmpty()) {
        info(refused);
        return;
    }
    showTags();
    EdtCode->setFocus();
}

// The lines are redrawn even when nothing was added. The return value lets the caller choose
// between the quantity box and the code box for the focus.
bool TFrmOv_BuyItem::addFoundRow(const BuyItemLogic::Found& f)
{
    const bool added = m_logic.addFound(f.ItemTypeFlag, f.ItemTypeID, f.ItemID);
    if (added)
        m_keepLine.clear();
    showLines();
    return added;
}

// Searches for the typed code and splits three ways: no match is reported and clears the box, a
// single match is ordered at once, and several go to the choice list. Enter in an empty box moves
// on to the quantity.
void TFrmOv_BuyItem::EdtCodeEnter()
{
    if (!m_logic.tag()) {
        EdtCode->setFocus();
        return;
    }
    const QString code = EdtCode->text().trimmed();
    if (code.isEmpty()) {
        EdtNumber->setFocus();
        return;
    }
    m_found = m_logic.SearchItemsByCode(code);
    if (m_found.isEmpty()) {
        info(QStringLiteral("项目不存在,请重输!"));
        EdtCode->clear();
        EdtCode->setFocus();
        return;
    }
    if (m_found.size() == 1) {
        // Has to come before hideChoice, which clears m_found and with it the row passed here by
        // reference.
        const bool added = addFoundRow(m_found.first());
        hideChoice();
        EdtCode->clear();
        // showLines has just made the new line current, so a number entered in the quantity box
        // next applies to it.
        if (added) {
            EdtNumber->setFocus();
        } else {
            info(QStringLiteral("请重新输入!"));
            EdtCode->setFocus();
        }
        return;
    }
    PnlOther->hide();
    // Row i of the list stands for m_found[i], and ChoiceOkClick picks by row number, so the list
    // must not be sorted apart from m_found.
    ChoiceGrid->setRowCount(int(m_found.size()));
    for (int i = 0; i < m_found.size(); ++i) {
        ChoiceGrid->setItem(i, 0, new QTableWidgetItem(m_found[i].ItemID));
        ChoiceGrid->setItem(i, 1, new QTableWidgetItem(m_found[i].ItemName));
        ChoiceGrid->setItem(i, 2, new QTableWidgetItem(m_found[i].PinYinMa));
    }
    ChoiceGrid->resizeColumnsToContents();
    // With the first row selected and the focus in the list, Enter takes the first match without
    // further keys.
    ChoiceGrid->selectRow(0);
    PnlChoice->setGeometry(PnlChoice->parentWidget()->rect().adjusted(20, 20, -20, -20));
    PnlChoice->show();
    PnlChoice->raise();
    ChoiceGrid->setFocus();
}

// Orders the selected match. It is reached by button, double click, Enter and +, so it checks for
// itself that a tag is open and that there are matches.
void TFrmOv_BuyItem::ChoiceOkClick()
{
    if (!m_logic.tag())
        return;
    if (m_found.isEmpty() || ChoiceGrid->rowCount() == 0) {
        info(QStringLiteral("没有供选择的项目!"));
        EdtCode->clear();
        return;
    }
    // currentRow is -1 when nothing is selected, which becomes row 0. value() below yields a copy
    // of the match, so clearing m_found later does not touch it.
    const int row = qMax(0, ChoiceGrid->currentRow());
    const bool added = addFoundRow(m_found.value(row));
    EdtCode->clear();
    hideChoice();
    (added ? EdtNumber : EdtCode)->setFocus();
}

void TFrmOv_BuyItem::ChoiceCancelClick()
{
    hideChoice();
    EdtCode->clear();
    EdtCode->setFocus();
}

// Empties m_found together with the rows, so a later OK cannot order from an old search.
void TFrmOv_BuyItem::hideChoice()
{
    PnlChoice->hide();
    ChoiceGrid->setRowCount(0);
    m_found.clear();
}

// Handles keys for the whole window, both those that reach it and those eventFilter hands over.
// Nothing goes to the base class, so the dialog's built-in answer to Enter and Escape does not
// take place, and keys not listed are dropped.
void TFrmOv_BuyItem::keyPressEvent(QKeyEvent* event)
{
    // With Alt held, these three keys neither close anything nor move the focus.
    if (event->modifiers() == Qt::AltModifier &&
        (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Up ||
         event->key() == Qt::Key_Down))
        return;
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape works in steps: with the choice list up it closes only the list, and the next
        // press closes the window.
        if (PnlChoice->isVisible())
            ChoiceCancelClick();
        else
            reject();
        return;
    // Brings the focus to the list in view without changing its row; from then on the list handles
    // the arrow keys itself.
    case Qt::Key_Up:
    case Qt::Key_Down:
        (PnlChoice->isVisible() ? static_cast<QWidget*>(ChoiceGrid) : LineGrid)->setFocus();
        return;
    case Qt::Key_Plus:
        if (PnlChoice->isVisible())
            guard([&] { ChoiceOkClick(); });
        return;
    // A key named on a button does what the button does; the operations no button names
    // take keys that no button names (F10, F11) or that never were on one (F7, F12, Home,
    // PgDn).
    case Qt::Key_F2:
        guard([&] { BtnChangePriceClick(); });
        return;
    case Qt::Key_F3:
        guard([&] { BtnFeeClick(); });
        return;
    case Qt::Key_F4:
    case Qt::Key_PageDown:
        guard([&] { BtnCancelItemClick(); });
        return;
    case Qt::Key_F5:
    case Qt::Key_F7:
    case Qt::Key_Home:
        guard([&] { BtnGiveClick(); });
        return;
    case Qt::Key_F6:
    case Qt::Key_F12:
        guard([&] { BtnNumberClick(); });
        return;
    case Qt::Key_F8:
        guard([&] { BtnSalerClick(); });
        return;
    case Qt::Key_F9:
        guard([&] { BtnWaiterClick(); });
        return;
    case Qt::Key_F10:
        guard([&] { BtnShiftTypeClick(); });
        return;
    case Qt::Key_F11:
        guard([&] { BtnWaiterItemClick(); });
        return;
    default:
        return;
    }
}

// Sees key presses before the watched boxes and lists do; returning true keeps the key from them.
// Escape and the operation keys are tested before the single widgets, so they act the same from
// the tag, code and quantity boxes.
bool TFrmOv_BuyItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PnlOther && event->type() == QEvent::MouseButtonPress) {
        PnlOther->hide();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Escape) {
            keyPressEvent(key);
            return true;
        }
        // The window sees the operation keys before its boxes and lists do.
        static const int opKeys[] = {Qt::Key_F2,  Qt::Key_F3,  Qt::Key_F4,   Qt::Key_F5,
                                     Qt::Key_F6,  Qt::Key_F7,  Qt::Key_F8,   Qt::Key_F9,
                                     Qt::Key_F10, Qt::Key_F11, Qt::Key_F12,  Qt::Key_Home,
                                     Qt::Key_PageDown};
        // The choice list is excepted, so that Home and PageDown move through its rows instead of
        // reaching BtnGiveClick or BtnCancelItemClick for the order line behind it.
        if (watched != ChoiceGrid &&
            std::find(std::begin(opKeys), std::end(opKeys), key->key()) != std::end(opKeys)) {
            keyPressEvent(key);
            return true;
        }
        if (watched == EdtHand && enter) {
            guard([&] { EdtHandEnter(); });
            return true;
        }
        if (watched == ChoiceGrid && enter) {
            guard([&] { ChoiceOkClick(); });
            return true;
        }
        if (watched == LineGrid && enter) {
            EdtCode->setFocus();
            return true;
        }
        const QString t = key->text();
        const bool op = t == u"+" || t == u"-" || t == u"/" || t == u"*";
        if (watched == EdtCode) {
            if (enter) {
                guard([&] { EdtCodeEnter(); });
                return true;
            }
            // With the list open, + confirms the selected match. Otherwise each of the four signs
            // empties the box; + is swallowed, while for -, / and * the false returned lets the
            // sign go on to the emptied box.
            if (op) {
                if (t == u"+" && PnlChoice->isVisible()) {
                    guard([&] { ChoiceOkClick(); });
                    return true;
                }
                EdtCode->clear();
                return t == u"+";
            }
        }
        if (watched == EdtNumber && enter) {
            guard([&] { EdtNumberEnter(); });
            return true;
        }
        if (watched == EdtNumber && op) {
            EdtNumber->setText(QStringLiteral("1"));
            return t == u"+";
        }
        if (watched == ChoiceGrid && t == u"+") {
            guard([&] { ChoiceOkClick(); });
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// An empty key means there is nothing to edit: no tag, no current row, or a row beyond the loaded
// lines. onLine and EdtNumberEnter start no edit in that case.
QString TFrmOv_BuyItem::currentLineKey() const
{
    if (!m_logic.tag())
        return {};
    const int row = LineGrid->currentRow();
    if (row < 0 || row >= m_logic.lines.size())
        return {};
    return m_logic.lines[row].value(QStringLiteral("buyitemlsh")).toString();
}

// An empty message shows nothing, so an edit can end silently. With a title, warning picks only
// the icon; without one it chooses between warn and info.
void TFrmOv_BuyItem::showOutcome(const EditOutcome& out)
{
    if (out.message.isEmpty())
        return;
    if (!out.title.isEmpty())
        ctx().prompt().showTitled(out.message,
                                  out.warning ? Prompt::Icon::Warning : Prompt::Icon::Information,
                                  out.title);
    else if (out.warning)
        ctx().prompt().warn(out.message);
    else
        ctx().prompt().info(out.message);
}

// The frame shared by the line edits: it finds the current line's key, runs op, shows the outcome,
// then reloads and redraws. The reload follows a halt as well as a done, and the focus ends in the
// code box even when there was no line to edit.
void TFrmOv_BuyItem::onLine(const std::function<EditOutcome(const QString& key)>& op)
{
    const QString key = currentLineKey();
    if (!key.isEmpty()) {
        // Set before op runs, so that the redraw returns to the edited line; if that line is gone,
        // showLines takes the last row.
        m_keepLine = key;
        const EditOutcome out = op(key);
        showOutcome(out);
        m_logic.loadLines();
        showLines();
    }
    EdtCode->setFocus();
}

void TFrmOv_BuyItem::BtnGiveClick()
{
    onLine([&](const QString& k) { return m_edits.GiveItem(k); });
}

void TFrmOv_BuyItem::BtnUndoGiveClick()
{
    onLine([&](const QString& k) { return m_edits.UndoGive(k); });
}

void TFrmOv_BuyItem::BtnChangePriceClick()
{
    onLine([&](const QString& k) { return m_edits.ChangePrice(k); });
}

void TFrmOv_BuyItem::BtnFeeClick()
{
    onLine([&](const QString& k) { return m_edits.ChangeFee(k); });
}

void TFrmOv_BuyItem::BtnSalerClick()
{
    onLine([&](const QString& k) { return m_edits.ChooseSaler(k); });
}

void TFrmOv_BuyItem::BtnCancelItemClick()
{
    onLine([&](const QString& k) { return m_edits.CancelLine(k); });
}

void TFrmOv_BuyItem::BtnNumberClick()
{
    onLine([&](const QString& k) {
        // The second argument says whether this is the line in builder.lastLineKey. EdtNumberEnter
        // hands QuantityBox the same flag, so both ways of changing a quantity have to keep it
        // alike.
        return m_edits.ChangeNumber(k, k == m_logic.builder.lastLineKey);
    });
}

// Applies the typed quantity to the current line. It does not use onLine, which would move the
// focus to the code box: after a warning the focus has to stay here, with the text selected for
// retyping.
void TFrmOv_BuyItem::EdtNumberEnter()
{
    const QString key = currentLineKey();
    if (key.isEmpty()) {
        EdtCode->setFocus();
        return;
    }
    m_keepLine = key;
    const EditOutcome out =
        m_edits.QuantityBox(key, EdtNumber->text(), key == m_logic.builder.lastLineKey);
    showOutcome(out);
    if (out.warning) {
        EdtNumber->setFocus();
        EdtNumber->selectAll();
        return;
    }
    m_logic.loadLines();
    showLines();
    // The box returns to 1 after a change or a silent outcome. If the line is unchanged and a
    // message that is no warning was shown, the typed number stays.
    if (out.changed || out.message.isEmpty())
        fillForTyping(EdtNumber, QStringLiteral("1"));
    EdtCode->setFocus();
}

void TFrmOv_BuyItem::BtnStartClockClick()
{
    onLine([&](const QString& k) {
        const EditOutcome out = m_edits.StartClock(k);
        sayClock(k, out, "SvrStartTime", QStringLiteral("已起钟"));
        return out;
    });
}

void TFrmOv_BuyItem::BtnStopClockClick()
{
    onLine([&](const QString& k) {
        const EditOutcome out = m_edits.StopClock(k);
        sayClock(k, out, "SvrEndTime", QStringLiteral("已落钟"));
        return out;
    });
}

// Reports a started or stopped clock in the status label, and only if the edit changed something.
// The line is read again through m_edits, because onLine reloads m_logic.lines only after op has
// returned.
void TFrmOv_BuyItem::sayClock(const QString& key, const EditOutcome& out, const char* timeColumn,
                              const QString& done)
{
    if (!out.changed)
        return;
    // All four texts go in with one arg call, so a percent sign and digit in an item name is not
    // taken for a place marker, as it could be in chained calls.
    if (const std::optional<QVariantMap> l = m_edits.line(key))
        LblStatus->setText(QStringLiteral("%1 %2 %3  锁牌 %4")
                               .arg(lineText(*l, "DishName"), done, lineText(*l, timeColumn),
                                    lineText(*l, "RoomDetailSN")));
}

// chooseTechnician posts the line itself when the answer is y, so here the answer only becomes an
// outcome. If the check refuses, or no chooser is set, the check's own outcome is returned.
void TFrmOv_BuyItem::BtnWaiterClick()
{
    onLine([&](const QString& k) {
        EditOutcome can = m_edits.CanChangeWaiter(k);
        if (!can.proceed() || !chooseTechnician)
            return can;
        std::optional<QVariantMap> line = m_edits.line(k);
        // A line that can no longer be read ends in halt before any dialog opens, and the reload
        // in onLine then brings the grid up to date.
        if (!line)
            return EditOutcome::halt();
        const QString result = chooseTechnician(*line);
        return result == u"y" ? EditOutcome::done() : EditOutcome::halt();
    });
}

void TFrmOv_BuyItem::BtnShiftTypeClick()
{
    onLine([&](const QString& k) {
        // SkipRotation is set in the prepare step, so it is in place before the dialog runs.
        return runLineDialog<TFrmSN_ChangeShiftType>(
            ctx(), this, m_edits.CanChangeShiftType(k), k,
            [](TFrmSN_ChangeShiftType& dlg) { dlg.SkipRotation = QStringLiteral("y"); });
    });
}

void TFrmOv_BuyItem::BtnWaiterItemClick()
{
    onLine([&](const QString& k) {
        return runLineDialog<TFrmSN_ChoiceWaiterItem>(ctx(), this, m_edits.CanSwapItem(k), k);
    });
}

// Start and end time share the check CanChangeTime and differ only in the dialog that opens.
void TFrmOv_BuyItem::BtnChangeStartClick()
{
    onLine([&](const QString& k) {
        return runLineDialog<TFrmCY_ChangeStartTime>(ctx(), this, m_edits.CanChangeTime(k), k);
    });
}

void TFrmOv_BuyItem::BtnChangeEndClick()
{
    onLine([&](const QString& k) {
        return runLineDialog<TFrmCY_ChangeEndTime>(ctx(), this, m_edits.CanChangeTime(k), k);
    });
}

// Prints a slip for the current line. tag() is used without a null test, because currentLineKey
// gives no key without a tag and onLine then does not call op.
void TFrmOv_BuyItem::BtnTimedSlipClick()
{
    onLine([&](const QString& k) {
        EditOutcome can = m_edits.CheckTimedSlip(k);
        if (!can.proceed())
            return can;
        TicketJob job = m_edits.TimedSlip(k, m_logic.tag()->KTSN);
        job.printer = Printer->defaultPrinter();
        Printer->print(job);
        // Ends with halt rather than done, so a printed slip does not count as a change to the
        // line.
        return EditOutcome::halt();
    });
}

// Adds a line instead of editing one, so it stays outside onLine and does the reload and focus
// steps itself. The tag needs at least one line already, and CheckRight(6) has to pass.
void TFrmOv_BuyItem::BtnHandWriteClick()
{
    const OrderTag* t = m_logic.tag();
    if (!t || m_logic.lines.isEmpty()) {
        EdtCode->setFocus();
        return;
    }
    if (!CheckRight(6)) {
        EdtCode->setFocus();
        return;
    }
    // The dialog works on this local line through a pointer, so line has to be declared before dlg
    // in order to outlive it.
    QVariantMap line = m_edits.NewHandWriteLine(*t, CurShiftName);
    TFrmPub_HandWrite dlg(ctx(), this);
    dlg.Line = &line;
    ctx().dialogs().exec(dlg);
    // Nothing is inserted for an empty answer or "n"; the reload below runs either way.
    if (!dlg.Answer.isEmpty() && dlg.Answer != u"n") {
        const EditOutcome out = m_edits.InsertHandWriteLine(line);
        showOutcome(out);
        // Makes the redraw select the new line. This map is read with the key BuyItemLsh, while
        // the loaded lines are read with buyitemlsh; QVariantMap keys are case sensitive, so the
        // two spellings cannot be swapped.
        if (out.changed)
            m_keepLine = line.value(QStringLiteral("BuyItemLsh")).toString();
    }
    m_logic.loadLines();
    showLines();
    EdtCode->setFocus();
}

// Runs the window modally and frees it afterwards. tag and ktsn are set before exec because
// FormShow reads them; with an empty ktsn it takes no party and does not use tag.
void openOrderWindow(FrontDesk& desk, const QString& tag, const QString& ktsn, QWidget* parent)
{
    QPointer<TFrmOv_BuyItem> w = new TFrmOv_BuyItem(desk, parent);
    w->HandCode = tag;
    w->KTSN = ktsn;
    // Holds a reference to the QPointer, so if the window was already deleted during exec, for
    // instance with its parent, it sees null and the delete does nothing. Declared after w, it is
    // destroyed before it.
    struct FreeAfter {
        QPointer<TFrmOv_BuyItem>& w;
        ~FreeAfter() { delete w.data(); } // releases the lock also when exec raised
    } freeAfter{w};
    desk.ctx().dialogs().exec(*w);
}

// Registered windows are looked up by plain string, as wireCommandButtons does for
// TFrmOv_Checkout. A name changed here has to be changed at each lookup, since the compiler does
// not notice a mismatch.
void registerOrderingWindows(DeskRegistry& registry)
{
    registry.registerWindow<TFrmOv_BuyItem>(QStringLiteral("TFrmOv_BuyItem"));
    registry.registerWindow<TFrmCY_ProducePrn>(QStringLiteral("TFrmCY_ProducePrn"));
}

} // namespace korvane
