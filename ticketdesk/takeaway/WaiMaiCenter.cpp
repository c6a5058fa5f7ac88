/*
 * Runs the takeaway counter: the clerk picks or types items, edits the lines of one open bill,
 * holds or takes bills and settles. Command buttons and their keys end in the same handlers, run
 * through command(). The bill lives in m_bill, which m_items and m_edits work on too; the window
 * keeps the widgets and the last dialog answers in AuditOperator, AuditMemo, InputNumber and
 * InputNumberText. A line edit first checks for a refusal, then asks for what it needs, changes
 * the line, and reloads and redraws. FormShow sets the date, shift and edit settings before the
 * first bill starts.
 */
#include "WaiMaiCenter.h"

#include "ChangeItemMemo.h"
#include "GetCheckBill.h"
#include "NoCheckBill.h"
#include "TakeawayRows.h"
#include "app/DeskQuantity.h"
#include "db/ErrorLog.h"
#include "frontdesk/ordering/PagedButtons.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "ui/CancelReason.h"
#include "ui/EmployeePicker.h"
#include "ui/KeyAudit.h"
#include "ui/NumKeypad.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The quantity is typed over as a whole: a "2" replaces the "1" standing there.
void focusWhole(QLineEdit* field)
{
    field->setFocus();
    field->selectAll();
}

// Both the window's object name and the key it is registered under in the DeskRegistry.
const QString kDesk = QStringLiteral("TFrmWm_WaiMaiCenter");

// The titles fix the number and order of the columns, so whoever fills the grid must supply cells
// in that order: showLines builds 13 for BuyitemGrid's 13 titles, EdtItemCodeEnter 3 for the pick
// list.
QTableWidget* readOnlyGrid(QWidget* parent, const QString& name, const QStringList& titles)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(40);
    g->setColumnCount(int(titles.size()));
    g->setHorizontalHeaderLabels(titles);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace

// The items and edits logic are built on *m_bill, so m_bill must be declared before them in the
// class: members are initialised in declaration order, not in the order written here.
TFrmWm_WaiMaiCenter::TFrmWm_WaiMaiCenter(AppContext& ctx, QWidget* parent, TakeawayPorts ports)
    : TFrmPub_UntLogoForm(ctx, parent), m_ports(std::move(ports)),
      m_bill(std::make_unique<TakeawayBillLogic>(ctx)),
      m_items(std::make_unique<TakeawayItemsLogic>(ctx, *m_bill)),
      m_edits(std::make_unique<TakeawayLineEditsLogic>(ctx, *m_bill)),
      m_systemPrinter(ctx.programFile(QStringLiteral("PrintOut")))
{
    setObjectName(kDesk);
    setWindowTitle(QStringLiteral("外卖"));
    // Enter means something different in each box here, and eventFilter decides what it does.
    setEnterMovesFocus(false);
    build();
}

TFrmWm_WaiMaiCenter::~TFrmWm_WaiMaiCenter() = default;

// Creates the widgets first and connects them at the end, because the slots reach across to other
// widgets of the window.
void TFrmWm_WaiMaiCenter::build()
{
    setStyleSheet(QStringLiteral(
        "QWidget { font-size: 15pt; }"
        "QPushButton { color: #3a2410; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #ffffff, stop:1 #f6dcb8); border: 1px solid #b98a55; border-radius: 6px; "
        "padding: 2px; min-height: 46px; }"
        "QPushButton:pressed { background: #f0bf7e; }"
        "QPushButton:disabled { color: #b5a898; background: #f3eee8; }"
        "QLineEdit { min-height: 44px; border: 2px solid #b98a55; border-radius: 4px; "
        "padding: 0 6px; background: white; }"
        "QTableWidget { font-size: 13pt; }"
        "QHeaderView::section { font-size: 12pt; padding: 4px; }"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(6);

    auto* left = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    TypePanel = new PagedButtonPanel(counterTypePages(), QStringLiteral("T"), 2, this);
    TypePanel->setObjectName(QStringLiteral("TypePanel"));
    TypePanel->setFixedWidth(250);
    ItemPanel = new PagedButtonPanel(counterItemPages(), QStringLiteral("D"), 6, this);
    ItemPanel->setObjectName(QStringLiteral("ItemPanel"));
    ItemPanel->setStyleSheet(QStringLiteral("QPushButton { font-size: 13pt; }"));
    buttons->addWidget(TypePanel);
    buttons->addWidget(ItemPanel, 1);
    left->addLayout(buttons, 5);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("按编码/拼音码/品名下单"), this));
    EdtItemCode = new QLineEdit(this);
    EdtItemCode->setObjectName(QStringLiteral("EdtItemCode"));
    EdtItemCode->setMaxLength(100);
    EdtItemCode->setMinimumWidth(260);
    bar->addWidget(EdtItemCode, 1);
    bar->addWidget(new QLabel(QStringLiteral("数量"), this));
    EdtChangeNumber = new QLineEdit(QStringLiteral("1"), this);
    EdtChangeNumber->setObjectName(QStringLiteral("EdtChangeNumber"));
    EdtChangeNumber->setFixedWidth(90);
    bar->addWidget(EdtChangeNumber);
    btnCardZuoHao = new QPushButton(QStringLiteral("卡座号"), this);
    btnCardZuoHao->setObjectName(QStringLiteral("btnCardZuoHao"));
    // Buttons without focus leave the cursor in the box being typed in, so a touch on the screen
    // does not interrupt the keyboard. The other buttons and BuyitemGrid follow the same rule.
    btnCardZuoHao->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(btnCardZuoHao);
    EdtDishCardSn = new QLineEdit(this);
    EdtDishCardSn->setObjectName(QStringLiteral("EdtDishCardSn"));
    EdtDishCardSn->setMaxLength(32);
    EdtDishCardSn->setFixedWidth(110);
    bar->addWidget(EdtDishCardSn);
    left->addLayout(bar);
    // The sums get a line of their own, readable beside a long code.
    auto* sums = new QHBoxLayout;
    LabelMoneyHint = new QLabel(this);
    LabelMoneyHint->setObjectName(QStringLiteral("LabelMoneyHint"));
    LabelMoneyHint->setStyleSheet(QStringLiteral("color: #a01010; font-weight: bold; font-size: 17pt;"));
    sums->addWidget(LabelMoneyHint, 1);
    btnItemMemo = new QPushButton(QStringLiteral("F4 项目做法"), this);
    btnItemMemo->setObjectName(QStringLiteral("btnItemMemo"));
    btnCpbPrint = new QPushButton(QStringLiteral("F7 出品印单"), this);
    btnCpbPrint->setObjectName(QStringLiteral("btnCpbPrint"));
    for (QPushButton* b : {btnItemMemo, btnCpbPrint}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(170);
        sums->addWidget(b);
    }
    left->addLayout(sums);

    BuyitemGrid = readOnlyGrid(
        this, QStringLiteral("BuyitemGrid"),
        {QStringLiteral("序号"), QStringLiteral("厨打"), QStringLiteral("项目编码"),
         QStringLiteral("项目名称"), QStringLiteral("数量"), QStringLiteral("单位"),
         QStringLiteral("单价"), QStringLiteral("折扣率"), QStringLiteral("赠送"),
         QStringLiteral("下单员"), QStringLiteral("推销员"), QStringLiteral("时间"),
         QStringLiteral("备注")});
    BuyitemGrid->setFocusPolicy(Qt::NoFocus);
    left->addWidget(BuyitemGrid, 4);
    root->addLayout(left, 1);
    root->addWidget(buildCommands());

    // The pick list floats over the item buttons when a code finds several items.
    GboxItem = new QGroupBox(this);
    GboxItem->setObjectName(QStringLiteral("GboxItem"));
    GboxItem->setAutoFillBackground(true);
    GboxItem->setStyleSheet(QStringLiteral("#GboxItem { background: #fff6ea; border: 2px solid "
                                           "#8a5a20; border-radius: 6px; }"));
    auto* box = new QVBoxLayout(GboxItem);
    ChoiceItemDbGrid = readOnlyGrid(GboxItem, QStringLiteral("ChoiceItemDbGrid"),
                                    {QStringLiteral("项目编码"), QStringLiteral("项目名称"),
                                     QStringLiteral("拼音码")});
    ChoiceItemDbGrid->verticalHeader()->setDefaultSectionSize(44);
    box->addWidget(ChoiceItemDbGrid, 1);
    auto* boxButtons = new QHBoxLayout;
    btnUpItem = new QPushButton(QStringLiteral("▲"), GboxItem);
    btnUpItem->setObjectName(QStringLiteral("btnUpItem"));
    btnDownItem = new QPushButton(QStringLiteral("▼"), GboxItem);
    btnDownItem->setObjectName(QStringLiteral("btnDownItem"));
    btnChoiceItem = new QPushButton(QStringLiteral(" 确定"), GboxItem);
    btnChoiceItem->setObjectName(QStringLiteral("btnChoiceItem"));
    btnCancelItem = new QPushButton(QStringLiteral(" 取消"), GboxItem);
    btnCancelItem->setObjectName(QStringLiteral("btnCancelItem"));
    for (QPushButton* b : {btnUpItem, btnDownItem, btnChoiceItem, btnCancelItem}) {
        b->setFocusPolicy(Qt::NoFocus);
        boxButtons->addWidget(b);
    }
    box->addLayout(boxButtons);
    // The box is in no layout, so its place is fixed. The left margin of 6 and TypePanel's 250 end
    // at 256; starting at 270 leaves the type buttons uncovered.
    GboxItem->setGeometry(270, 60, 720, 420);
    GboxItem->hide();

    connect(TypePanel, &PagedButtonPanel::entryTouched, this,
            [this](const QString& key) { guard([this, key] { SelectItemType(key, 1); }); });
    connect(ItemPanel, &PagedButtonPanel::entryTouched, this,
            [this](const QString& code) { guard([this, code] { AddItemByButton(code); }); });
    // textEdited fires for typing only, not for setText, so showing a loaded bill's seat does not
    // write it back to the bill.
    connect(EdtDishCardSn, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_bill->setSeat(t); });
    connect(ChoiceItemDbGrid, &QTableWidget::cellDoubleClicked, this,
            [this] { command(&TFrmWm_WaiMaiCenter::btnChoiceItemClick); });
    connect(btnChoiceItem, &QPushButton::clicked, this,
            [this] { command(&TFrmWm_WaiMaiCenter::btnChoiceItemClick); });
    // Cancelling the list changes nothing on the bill, so it needs neither guard nor command().
    connect(btnCancelItem, &QPushButton::clicked, this, [this] { btnCancelItemClick(); });
    // Moves the selection and stops at both ends: with 3 rows, down from row 2 asks for 3 and
    // stays on 2. With no row selected (-1), either direction lands on row 0.
    auto move = [this](int by) {
        const int n = ChoiceItemDbGrid->rowCount();
        if (n > 0)
            ChoiceItemDbGrid->selectRow(qBound(0, ChoiceItemDbGrid->currentRow() + by, n - 1));
    };
    connect(btnUpItem, &QPushButton::clicked, this, [move] { move(-1); });
    connect(btnDownItem, &QPushButton::clicked, this, [move] { move(1); });
    // The user's choice of row becomes the bill's current line, which the edits act on. Changes
    // made while showLines rebuilds the grid are ignored, as is the -1 of a grid without a current
    // cell.
    connect(BuyitemGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling && row >= 0 && row < m_bill->lines.size())
            m_bill->current = row;
    });
    connect(btnCpbPrint, &QPushButton::clicked, this,
            [this] { command(&TFrmWm_WaiMaiCenter::btnCpbPrintClick); });
    connect(btnCardZuoHao, &QPushButton::clicked, this,
            [this] { command(&TFrmWm_WaiMaiCenter::btnCardZuoHaoClick); });
    connect(btnItemMemo, &QPushButton::clicked, this,
            [this] { command(&TFrmWm_WaiMaiCenter::btnItemMemoClick); });
}

// Builds the command column from a table whose order is the order on screen. A key named in a
// caption is only text; eventFilter binds the key itself, so both places must change together.
QWidget* TFrmWm_WaiMaiCenter::buildCommands()
{
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("CommandPanel"));
    column->setFixedWidth(200);
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    // The button field is the address of the window's member pointer, which the loop fills in, so
    // a command needs just one entry here.
    struct Command {
        QPushButton** button;
        const char *name, *caption;
        void (TFrmWm_WaiMaiCenter::*handler)();
    };
    const Command commands[] = {
        {&btnGetCheckBill, "btnGetCheckBill", "查单", &TFrmWm_WaiMaiCenter::btnGetCheckBillClick},
        {&btnNoCheck, "btnNoCheck", "  F3     取单", &TFrmWm_WaiMaiCenter::btnNoCheckClick},
        {&btnAddBill, "btnAddBill", "  F5     挂单", &TFrmWm_WaiMaiCenter::btnAddBillClick},
        {&btnItemCancel, "btnItemCancel", "   F8     单项取消 ",
         &TFrmWm_WaiMaiCenter::btnItemCancelClick},
        {&btnModPrice, "btnModPrice", "   F6     修改单价 ",
         &TFrmWm_WaiMaiCenter::btnModPriceClick},
        {&btnChangNumber, "btnChangNumber", "   *     改数量",
         &TFrmWm_WaiMaiCenter::btnChangNumberClick},
        {&btnBillCancel, "btnBillCancel", "   F9     整单取消 ",
         &TFrmWm_WaiMaiCenter::btnBillCancelClick},
        {&btnPrintAudit, "btnPrintAudit", "单项打折", &TFrmWm_WaiMaiCenter::btnPrintAuditClick},
        {&btnItemAgio, "btnItemAgio", "  F11     选推销员 ",
         &TFrmWm_WaiMaiCenter::btnItemAgioClick},
        {&btnGiveItem, "btnGiveItem", "  F12     赠送确认 ",
         &TFrmWm_WaiMaiCenter::btnGiveItemClick},
        {&btnCheckout, "btnCheckout", "  + 结帐", &TFrmWm_WaiMaiCenter::btnCheckoutClick},
        {&btnClose, "btnClose", "Esc 退出", &TFrmWm_WaiMaiCenter::btnCloseClick},
    };
    for (const Command& c : commands) {
        auto* b = new QPushButton(QString::fromUtf8(c.caption), column);
        b->setObjectName(QLatin1String(c.name));
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        *c.button = b;
        l->addWidget(b);
        // Copied out of the table, which no longer exists when the button is clicked.
        const auto handler = c.handler;
        connect(b, &QPushButton::clicked, this, [this, handler] { command(handler); });
    }
    return column;
}

// Runs a handler so that a TakeawayRefusal becomes a warning, followed by a reload, since the
// refusal may mean that the lines on screen no longer match what is stored. Other exceptions pass
// on to guard, as does one thrown by the reload itself.
void TFrmWm_WaiMaiCenter::command(void (TFrmWm_WaiMaiCenter::*handler)())
{
    guard([this, handler] {
        try {
            (this->*handler)();
        } catch (const TakeawayRefusal& r) {
            ctx().prompt().warn(r.text());
            m_bill->LoadBillLines();
            showBill();
        }
    });
}

// The base part runs on every show, the rest only on the first, so showing the window again keeps
// the bill in hand.
void TFrmWm_WaiMaiCenter::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    if (m_started)
        return;
    // Set before the business date is tried: after a failure the window closes and a later show
    // does not try again.
    m_started = true;
    if (!InitBusinessDate()) {
        close();
        return;
    }
    // The bill keeps its own copy of date and shift, so they must be in place before StartNewBill
    // below.
    m_bill->businessDate = CurBusinessDate;
    m_bill->shiftName = CurShiftName;
    m_edits->loadSettings();
    hideChoice();
    EdtItemCode->setFocus();
    // The kind that holds if the type list is empty: SelectItemType then returns at once and
    // leaves CurKind alone.
    CurKind = QStringLiteral("NOR");
    guard([this] {
        TypePanel->setEntries(m_items->LoadItemTypes());
        SelectItemType(TypePanel->keyAt(0), 1);
        StartNewBill();
    });
}

void TFrmWm_WaiMaiCenter::FormClose()
{
    // A bill with lines is kept; the bill goes back to the other stations however the
    // window closes.
    try {
        // If storing fails, the bill is at least released, and a failure of that is only logged.
        // The clerk sees the first error, and the base FormClose runs in each of these cases.
        m_bill->StoreOnClose();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("storing the takeaway bill ") + m_bill->ktsn, e);
        try {
            m_bill->Release();
        } catch (const std::exception& again) {
            LogCaughtError(QStringLiteral("giving back the takeaway bill ") + m_bill->ktsn, again);
        }
        ctx().prompt().error(CaughtErrorText(e));
    }
    TFrmPub_UntLogoForm::FormClose();
}

// The bill logic starts the new bill first, since showLines draws whatever m_bill holds by then.
void TFrmWm_WaiMaiCenter::StartNewBill()
{
    m_bill->StartNewBill();
    EdtDishCardSn->clear();
    EdtItemCode->setFocus();
    showLines();
}

void TFrmWm_WaiMaiCenter::OpenBillRow(bool anyModule)
{
    m_bill->OpenBillRow(anyModule);
    EdtDishCardSn->setText(m_bill->text("DishCardSn"));
}

void TFrmWm_WaiMaiCenter::OpenBillHeadRow()
{
    m_bill->OpenBillHeadRow();
}

// Reads the lines again and redraws them, without touching the seat or the sums. Handlers that
// change money call SumTakeawayBill afterwards.
void TFrmWm_WaiMaiCenter::LoadBillLines()
{
    m_bill->LoadBillLines();
    showLines();
}

void TFrmWm_WaiMaiCenter::SumTakeawayBill()
{
    LabelMoneyHint->setText(m_bill->SumTakeawayBill().label());
}

// Redraws seat, lines and sums from what m_bill already holds; it does not reload the lines.
void TFrmWm_WaiMaiCenter::showBill()
{
    EdtDishCardSn->setText(m_bill->text("DishCardSn"));
    showLines();
    SumTakeawayBill();
}

void TFrmWm_WaiMaiCenter::showLines()
{
    const QList<QVariantMap>& lines = m_bill->lines;
    // Rebuilding the grid moves its cursor; the current line stays what the bill says.
    const int keep = m_bill->current;
    // While this is set, the currentCellChanged slot leaves m_bill->current alone; otherwise the
    // cursor's jumps during the rebuild would change the line that the next edit acts on.
    m_filling = true;
    BuyitemGrid->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const QVariantMap& l = lines[r];
        // One cell per title of BuyitemGrid, in the same order. The first shows the row from 1 up,
        // while m_bill->current counts from 0.
        const QStringList cells{
            QStringLiteral(" ") + QString::number(r + 1),
            rowText(l, "isCpOutBill") == u"y" ? QStringLiteral("√") : QString(),
            rowText(l, "DishSN"),
            rowText(l, "DishName"),
            shortNumber(rowMoney(l, "Number")),
            rowText(l, "UnitID"),
            rowMoney(l, "Price").toString(2),
            shortNumber(rowMoney(l, "AgioRate")),
            rowText(l, "isGive"),
            rowText(l, "Operator"),
            rowText(l, "SalerName"),
            rowText(l, "BuyDishTime"),
            rowText(l, "DishMemo")};
        for (int c = 0; c < cells.size(); ++c)
            BuyitemGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    m_filling = false;
    if (keep >= 0 && keep < lines.size())
        BuyitemGrid->selectRow(keep);
    // Restores the index even when no row could be selected, for instance when keep lies beyond
    // the lines.
    m_bill->current = keep;
}

// Empties m_found as well as hiding the box, so a caller that still needs a found item must copy
// it first.
void TFrmWm_WaiMaiCenter::hideChoice()
{
    GboxItem->hide();
    m_found.clear();
    ChoiceItemDbGrid->setRowCount(0);
}

// Leaves the approver and the answer in AuditOperator and AuditMemo, where accepted() reads them.
// An empty answer becomes "n", the mark for a refusal.
void TFrmWm_WaiMaiCenter::AskAuthorisation(const QString& kind)
{
    const KeyAuditResult r = RequestKeyAudit(ctx(), kind, this);
    AuditOperator = r.approverName;
    AuditMemo = r.answer.isEmpty() ? QStringLiteral("n") : r.answer;
    // A quantity change needs approval but no reason, so the approval itself is noted as "y";
    // without this an empty answer would count as a refusal.
    if (kind == u"ChangeNumber" && r.approved())
        AuditMemo = QStringLiteral("y");
}

// The operator answers for the cancellation himself. His name is set even when no reason was
// chosen; the "n" in AuditMemo is then what makes accepted() fail.
void TFrmWm_WaiMaiCenter::AskCancelReason()
{
    TFrmPub_CancelReason picker(ctx(), this);
    ctx().dialogs().exec(picker);
    AuditMemo = picker.ChosenReason.isEmpty() ? QStringLiteral("n") : picker.ChosenReason;
    AuditOperator = m_bill->operatorName;
}

// Callers must look at InputNumberText before using InputNumber: "n" there means that nothing was
// entered, which the number alone does not tell.
void TFrmWm_WaiMaiCenter::AskNumber()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    InputNumber = pad.InputValue;
    InputNumberText = pad.InputText.isEmpty() ? QStringLiteral("n") : pad.InputText;
}

// Judges the last answers left by the Ask methods or set by a handler. It needs both a memo other
// than "n" and a name, so each path must set both fields anew, or an older answer would count.
bool TFrmWm_WaiMaiCenter::accepted() const
{
    return !AuditMemo.isEmpty() && AuditMemo != u"n" && !AuditOperator.isEmpty();
}

// Returns true only once the bill is cancelled; callers stop or keep the bill on false. Two
// settings choose the question: with both on, an approver gives the reason; with itemCancelAudit
// alone, the operator picks one; with itemCancel alone, approval is enough; with neither, nothing
// is asked.
bool TFrmWm_WaiMaiCenter::CancelWholeBill()
{
    if (m_bill->settled()) {
        ctx().prompt().info(QStringLiteral("所选项目已结帐,请下单冲红!"));
        return false;
    }
    const TakeawaySettings& s = m_bill->settings;
    if (s.itemCancelAudit && s.itemCancel) {
        AskAuthorisation(QStringLiteral("ItemCancel"));
    } else if (s.itemCancelAudit) {
        AskCancelReason();
    } else if (s.itemCancel) {
        AskAuthorisation(QStringLiteral("ItemCancel"));
        // The fixed text goes in only after acceptance. Set earlier, it would overwrite the "n" of
        // a refusal and let the cancellation through.
        if (accepted())
            AuditMemo = QStringLiteral("没说明原因");
    } else {
        AuditOperator = m_bill->operatorName;
        AuditMemo = QStringLiteral("没说明原因");
    }
    if (!accepted())
        return false;
    // Cancel first, then print, so that the ticket jobs run on the bill in its cancelled state.
    m_bill->CancelBill(AuditOperator, AuditMemo);
    runProduction();
    return true;
}

// Kitchen tickets go out per part or per line, never both in one run, as onBill decides. Runner
// tickets have a switch of their own and may go out with kitchen printing off.
void TFrmWm_WaiMaiCenter::runProduction()
{
    const TakeawaySettings& s = m_bill->settings;
    if (s.printToKitchen) {
        if (s.onBill)
            PrintKitchenTicketsPerPart();
        else
            PrintKitchenTicketsPerLine();
    }
    if (s.printToRunner)
        PrintRunnerTickets();
}

// Shared by the three Print methods, which differ only in the job they pass. The seat is taken
// from the box on screen. Errors from the job end here as a warning, so the caller still goes on
// to redraw the bill after a printer failure.
void TFrmWm_WaiMaiCenter::runTicketJob(KitchenTicketJobs::Outcome (KitchenTicketJobs::*job)(TicketPrinter&))
{
    KitchenTicketJobs jobs(ctx(), loadTicketSettings(ctx().branch(), m_bill->module));
    jobs.ktsn = m_bill->ktsn;
    jobs.seat = EdtDishCardSn->text();
    jobs.businessDate = m_bill->businessDate;
    jobs.operatorName = m_bill->operatorName;
    // A ticket that fails keeps its lines pending: F7 sends them again.
    try {
        // A printer set in Printer takes precedence; otherwise the system printer is used.
        const KitchenTicketJobs::Outcome out = (jobs.*job)(Printer ? *Printer : m_systemPrinter);
        if (out.noPrinter)
            ctx().prompt().info(QStringLiteral("请到本机打印机设置窗体中设置打印机!"));
        // One message covers the whole run: with 5 tickets of which 2 were not printed, the clerk
        // sees the number 2 once.
        const auto failed =
            std::count_if(out.tickets.begin(), out.tickets.end(),
                          [](const KitchenTicketJobs::Ticket& t) { return !t.printed; });
        if (failed > 0)
            ctx().prompt().warn(
                QStringLiteral("%1张出品单没有打印出来,请检查打印机后按F7重打!").arg(failed));
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("printing the production tickets of ") + m_bill->ktsn, e);
        ctx().prompt().warn(CaughtErrorText(e));
    }
}

void TFrmWm_WaiMaiCenter::PrintKitchenTicketsPerLine()
{
    runTicketJob(&KitchenTicketJobs::PrintKitchenTicketsPerLine);
}

void TFrmWm_WaiMaiCenter::PrintKitchenTicketsPerPart()
{
    runTicketJob(&KitchenTicketJobs::PrintKitchenTicketsPerPart);
}

void TFrmWm_WaiMaiCenter::PrintRunnerTickets()
{
    runTicketJob(&KitchenTicketJobs::PrintRunnerTickets);
}

void TFrmWm_WaiMaiCenter::btnCpbPrintClick()
{
    if (m_bill->hasLines()) {
        runProduction();
        // Reloaded because printing may have changed the kitchen mark shown in the second column.
        LoadBillLines();
    }
    EdtItemCode->setFocus();
}

// The line an edit applies to, or null when there is none; every edit handler must stop on null.
const QVariantMap* TFrmWm_WaiMaiCenter::editedLine() const
{
    return m_bill->hasLines() ? m_bill->currentLine() : nullptr;
}

// Cancels the current line. The logic says whether it may be cancelled and what must be asked;
// nothing is changed until accepted() holds.
void TFrmWm_WaiMaiCenter::btnItemCancelClick()
{
    EdtItemCode->setFocus();
    const QVariantMap* current = editedLine();
    if (!current)
        return;
    // A copy, so the values stay the same while dialogs are open and whatever happens to the
    // bill's lines meanwhile. The other edit handlers do likewise.
    const QVariantMap line = *current;
    if (const QString r = m_edits->cancelRefusal(line); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    switch (m_edits->cancelAsk(line)) {
    case EditAsk::Nothing:
        AuditOperator = m_bill->operatorName;
        AuditMemo = QStringLiteral("没说明原因");
        break;
    case EditAsk::Reason:
        AskCancelReason();
        break;
    case EditAsk::Authorisation:
        AskAuthorisation(QStringLiteral("ItemCancel"));
        // When no reason is required, the fixed text replaces the approver's answer, but only
        // after acceptance, so that a refused "n" stays.
        if (m_edits->settings.itemCancelAudit != u"y" && accepted())
            AuditMemo = QStringLiteral("没说明原因");
        break;
    }
    if (!accepted())
        return;
    // The cancellation itself tells which tickets are due, so runProduction is not used here. The
    // tickets go out before the reload, and the grid then shows the state after printing.
    const CancelPrints prints = m_edits->CancelLine(line, AuditOperator, AuditMemo);
    if (prints.kitchenPerPart)
        PrintKitchenTicketsPerPart();
    if (prints.kitchenPerLine)
        PrintKitchenTicketsPerLine();
    if (prints.runner)
        PrintRunnerTickets();
    LoadBillLines();
    SumTakeawayBill();
}

// Turns the current line into a gift along the same path as a cancellation. GiveLine can still
// refuse after the approval, and the line is then not reloaded.
void TFrmWm_WaiMaiCenter::btnGiveItemClick()
{
    EdtItemCode->setFocus();
    const QVariantMap* current = editedLine();
    if (!current)
        return;
    const QVariantMap line = *current;
    if (const QString r = m_edits->giveRefusal(line); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    switch (m_edits->giveAsk()) {
    case EditAsk::Authorisation:
        AskAuthorisation(QStringLiteral("GiveItem"));
        break;
    case EditAsk::Nothing:
        AuditOperator = m_bill->operatorName;
        AuditMemo = QStringLiteral("没说明原因");
        break;
    case EditAsk::Reason: {
        TFrmPub_GiveReason picker(ctx(), this);
        ctx().dialogs().exec(picker);
        AuditMemo = picker.ChosenReason.isEmpty() ? QStringLiteral("n") : picker.ChosenReason;
        // Without a reason the name is cleared too, so accepted() fails on both fields.
        AuditOperator = AuditMemo == u"n" ? QString() : m_bill->operatorName;
        break;
    }
    }
    if (!accepted())
        return;
    if (const QString r = m_edits->GiveLine(line, AuditOperator, AuditMemo); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    LoadBillLines();
    SumTakeawayBill();
}

// Changes the discount rate of the current line, with the number from the keypad handed to
// SetLineAgio.
void TFrmWm_WaiMaiCenter::btnPrintAuditClick()
{
    EdtItemCode->setFocus();
    const QVariantMap* current = editedLine();
    if (!current)
        return;
    const QVariantMap line = *current;
    if (const QString r = m_edits->agioRefusal(line); !r.isEmpty()) {
        // The icon depends on the line: a gift that is not yet settled brings a warning, any other
        // refusal plain information.
        ctx().prompt().show(r, rowText(line, "isGive") == u"y" && rowText(line, "isCheckOut") != u"y"
                                   ? Prompt::Icon::Warning
                                   : Prompt::Icon::Information);
        return;
    }
    AskNumber();
    if (InputNumberText == u"n")
        return;
    if (const QString r = m_edits->SetLineAgio(line, InputNumber); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    LoadBillLines();
    SumTakeawayBill();
}

void TFrmWm_WaiMaiCenter::btnModPriceClick()
{
    EdtItemCode->setFocus();
    const QVariantMap* current = editedLine();
    if (!current)
        return;
    const QVariantMap line = *current;
    if (const QString r = m_edits->priceRefusal(line); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    // The right is checked after the line, so a line whose price cannot change gives its own
    // message whoever is at the desk. The keypad opens only when both checks pass.
    if (!HasRight(270)) {
        ctx().prompt().warn(QStringLiteral("没有权限,请与系统管理员联系!"));
        return;
    }
    AskNumber();
    if (InputNumberText == u"n")
        return;
    if (const QString r = m_edits->SetLinePrice(line, InputNumber); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    LoadBillLines();
    SumTakeawayBill();
}

// An empty result means that nobody was chosen: the employee number decides, even if the picker
// holds a name.
QString TFrmWm_WaiMaiCenter::ChooseSalesman()
{
    TFrmHR_EmployeChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    return picker.EmployeSN.isEmpty() ? QString() : picker.EmployeName.trimmed();
}

void TFrmWm_WaiMaiCenter::btnItemAgioClick()
{
    EdtItemCode->setFocus();
    const QVariantMap* current = editedLine();
    if (!current)
        return;
    const QVariantMap line = *current;
    if (const QString r = m_edits->salerRefusal(line); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    const QString name = ChooseSalesman();
    if (name.isEmpty() || name == u"n")
        return;
    // The sums are not worked out again below, since the salesman's name changes no amount.
    m_edits->SetLineSaler(line, name);
    LoadBillLines();
}

void TFrmWm_WaiMaiCenter::btnCardZuoHaoClick()
{
    EdtItemCode->setFocus();
    AskNumber();
    if (InputNumberText == u"n")
        return;
    // The box takes the new seat only if SetSeat accepts it; otherwise the old one stays. setText
    // does not fire textEdited, so the seat is not sent to the bill a second time.
    if (m_edits->SetSeat(EdtDishCardSn->text(), InputNumberText))
        EdtDishCardSn->setText(InputNumberText);
}

// Opens the notes dialog for one line, found by its BuyItemLsh, and hands back the dialog's Result
// as it stands; the caller treats empty and "n" as no change.
QString TFrmWm_WaiMaiCenter::OpenPreparationNotes(const QString& buyItemLsh)
{
    TFrmPub_ChangeItemMemo notes(ctx(), this);
    notes.MokuanID = m_bill->module;
    notes.ItemKind = QStringLiteral("NorItem");
    notes.BuyItemLsh = buyItemLsh;
    ctx().dialogs().exec(notes);
    return notes.Result;
}

void TFrmWm_WaiMaiCenter::btnItemMemoClick()
{
    EdtItemCode->setFocus();
    const QVariantMap* current = editedLine();
    if (!current)
        return;
    const QVariantMap line = *current;
    if (const QString r = m_edits->notesRefusal(line); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    const QString result = OpenPreparationNotes(rowText(line, "BuyItemLsh"));
    if (!result.isEmpty() && result != u"n")
        LoadBillLines();
}

void TFrmWm_WaiMaiCenter::btnBillCancelClick()
{
    // An empty bill is left as it is. If the cancellation is refused or called off, the bill stays
    // in hand.
    if (m_bill->hasLines() && CancelWholeBill())
        StartNewBill();
    EdtItemCode->setFocus();
}

// Holds the bill and starts another; with no lines there is nothing to hold, and the present bill
// goes on.
void TFrmWm_WaiMaiCenter::btnAddBillClick()
{
    if (!m_bill->hasLines())
        return;
    m_bill->Hold();
    StartNewBill();
}

// Settles what becomes of the bill in hand before offering the list of unsettled ones. An empty
// bill goes straight to the list.
void TFrmWm_WaiMaiCenter::btnNoCheckClick()
{
    bool cancelled = false;
    if (m_bill->hasLines()) {
        if (m_bill->status() == u"0") {
            // Yes holds the bill, no cancels it whole. If that cancellation does not go through,
            // the handler ends here and the list is not opened.
            if (ctx().prompt().ask(
                    QStringLiteral("本单未结帐,是否将此单挂起(是---挂单;否---整单取消)?"),
                    Prompt::Icon::Warning)) {
                m_bill->Hold(true);
            } else {
                if (!CancelWholeBill())
                    return;
                cancelled = true;
            }
        } else if (m_bill->status() == u"3") {
            // Status "3" is held again without a question.
            m_bill->Hold(true);
        }
    }
    TFrmXD_NoCheckBill list(ctx(), this);
    list.CurrentKTSN = m_bill->ktsn;
    ctx().dialogs().exec(list);
    // Anything but "y" means that no bill was picked. After a successful take the handler returns
    // early, so the StartNewBill at the end cannot replace the bill just taken.
    if (list.Result == u"y") {
        const auto taken = m_bill->TakeBill(list.KTSN);
        if (taken == TakeawayBillLogic::Take::Taken) {
            showBill();
            EdtItemCode->setFocus();
            return;
        }
        ctx().prompt().warn(TakeawayBillLogic::message(taken));
    }
    // A cancelled bill must not stay in the window, so a new one starts when no other took its
    // place. After a hold no new bill is started here.
    if (cancelled)
        StartNewBill();
}

// Like btnNoCheckClick, but for the other list, and an empty bill is not simply passed over:
// unless its status is "3", it must be cancelled before the list opens. TakeBill gets an extra
// true here.
void TFrmWm_WaiMaiCenter::btnGetCheckBillClick()
{
    bool cancelled = false;
    if (m_bill->status() == u"3") {
        if (m_bill->hasLines())
            m_bill->Hold(true);
    } else if (!m_bill->hasLines()) {
        // The empty bill is stored as cancelled.
        if (!CancelWholeBill())
            return;
        // Remembered for the end: if no bill is taken from the list, a new one has to replace the
        // cancelled one.
        cancelled = true;
    } else if (m_bill->status() == u"0") {
        if (ctx().prompt().ask(QStringLiteral("此单未结帐,是否将该单挂起(是---挂单;否---整单取消)?"),
                               Prompt::Icon::Warning)) {
            m_bill->Hold(true);
        } else {
            if (!CancelWholeBill())
                return;
            cancelled = true;
        }
    }
    TFrmXD_GetCheckBill list(ctx(), this);
    list.BusinessDate = CurBusinessDate;
    ctx().dialogs().exec(list);
    if (list.Result == u"y") {
        const auto taken = m_bill->TakeBill(list.KTSN, true);
        if (taken == TakeawayBillLogic::Take::Taken) {
            showBill();
            EdtItemCode->setFocus();
            return;
        }
        ctx().prompt().warn(TakeawayBillLogic::message(taken));
    }
    if (cancelled)
        StartNewBill();
}

// Stores the bill before anything else, so that the tickets and the checkout window work from the
// stored state, including the seat as it stands in the box.
void TFrmWm_WaiMaiCenter::btnCheckoutClick()
{
    m_bill->StoreForCheckout(EdtDishCardSn->text());
    // A bill already settled sends no production tickets from here.
    if (m_bill->text("isCheckout") != u"y")
        runProduction();
    LoadBillLines();
    // Without a checkout port the bill stays stored as unsettled, and the window keeps showing it.
    if (!m_ports.checkout) {
        ctx().prompt().info(QStringLiteral("结帐窗口暂不可用,本单已保存为未结帐单!"));
        return;
    }
    // The checkout gets only the bill's ktsn. True starts the next bill; false leaves this one
    // open and redraws it.
    if (m_ports.checkout->Checkout(ctx(), m_bill->ktsn, this))
        StartNewBill();
    else
        showBill();
}

// Leaves the window only with an empty bill, which is dropped first, or with one whose status is
// neither "0" nor "3". Closing by other means goes through FormClose, which does not ask.
void TFrmWm_WaiMaiCenter::btnCloseClick()
{
    if (!m_bill->hasLines()) {
        m_bill->DropEmptyBill();
        close();
        return;
    }
    const QString s = m_bill->status();
    if (s == u"0" || s == u"3") {
        ctx().prompt().info(QStringLiteral("当前单没有结帐,不能退出"));
        return;
    }
    close();
}

// Decides whether the current line's quantity may change at all, and opens the approval dialog if
// needed. Call it once for each change, since every call can ask again.
bool TFrmWm_WaiMaiCenter::quantityAllowed()
{
    const QVariantMap* line = m_bill->currentLine();
    if (!line)
        return false;
    if (rowText(*line, "isCheckOut") == u"y") {
        ctx().prompt().info(QStringLiteral("所选项目已结帐,请下单此项目冲红!"));
        return false;
    }
    if (m_items->quantityGate(*line) != QuantityGate::NeedsApproval)
        return true;
    AskAuthorisation(QStringLiteral("ChangeNumber"));
    return accepted();
}

bool TFrmWm_WaiMaiCenter::confirmQuantity(Money quantity)
{
    return ConfirmDeskQuantity(ctx().prompt(), quantity);
}

// The keypad path: permission first, then the number. EdtChangeNumberEnter has the number already
// and goes the other way round.
void TFrmWm_WaiMaiCenter::btnChangNumberClick()
{
    if (m_bill->hasLines() && quantityAllowed()) {
        AskNumber();
        if (InputNumberText != u"n" && confirmQuantity(Money::fromDouble(InputNumber))) {
            const QString refusal = m_items->SetLineQuantity(Money::fromDouble(InputNumber));
            if (!refusal.isEmpty())
                ctx().prompt().info(refusal);
            showBill();
        }
    }
    EdtItemCode->setFocus();
}

// Enter in the quantity box. On success the box returns to 1 and the focus to the code; on a bad,
// declined or refused number the whole text is selected, so the next digit replaces it.
void TFrmWm_WaiMaiCenter::EdtChangeNumberEnter()
{
    if (!m_bill->hasLines()) {
        EdtItemCode->setFocus();
        return;
    }
    bool ok = false;
    const Money q = Money::fromString(EdtChangeNumber->text().trimmed(), &ok);
    // Two messages: one for a number too large or too small for Money, one for text that is no
    // number.
    if (!ok) {
        ctx().prompt().warn(Money::isBeyondRange(EdtChangeNumber->text())
                                ? MoneyOutOfRange::text()
                                : QStringLiteral("输入不合法,请输入合法的实数!"));
        focusWhole(EdtChangeNumber);
        return;
    }
    // The quantity standing is only confirmed: nothing changes, so nobody need approve it.
    const QVariantMap* line = m_bill->currentLine();
    // After an item of quantity 1 is added, Enter on the waiting 1 ends here. A settled line is
    // left out, so that quantityAllowed below can explain why it cannot change.
    if (line && rowText(*line, "isCheckOut") != u"y" && q == rowMoney(*line, "Number")) {
        EdtChangeNumber->setText(QStringLiteral("1"));
        EdtItemCode->setFocus();
        return;
    }
    // The quantity is confirmed before approval is sought, so nobody is called to approve a number
    // the clerk then takes back.
    if (!confirmQuantity(q) || !quantityAllowed()) {
        focusWhole(EdtChangeNumber);
        return;
    }
    const QString refusal = m_items->SetLineQuantity(q);
    // Redrawn before a refusal is reported, so the grid behind the message shows the quantity that
    // really stands.
    showBill();
    if (!refusal.isEmpty()) {
        ctx().prompt().warn(refusal);
        focusWhole(EdtChangeNumber);
        return;
    }
    EdtChangeNumber->setText(QStringLiteral("1"));
    EdtItemCode->setFocus();
}

// Shows the goods or dishes of one type. The key is the type code followed by a three-letter kind:
// "05WAT" sets CurKind to "WAT" and loads the goods of "05". A key that is empty or only a kind
// has no code and changes nothing.
void TFrmWm_WaiMaiCenter::SelectItemType(const QString& key, int page)
{
    if (key.isEmpty() || key == u"NOR" || key == u"WAT")
        return;
    CurKind = key.right(3);
    const QString code = key.left(key.size() - 3);
    ItemPanel->setEntries(CurKind == u"WAT" ? m_items->LoadTypeGoods(code)
                                            : m_items->LoadTypeDishes(code),
                          page);
}

// The code alone does not say what was touched; CurKind, set by the last chosen type, tells
// AddItem whether it is a dish or goods.
void TFrmWm_WaiMaiCenter::AddItemByButton(const QString& code)
{
    if (code.isEmpty())
        return;
    if (m_items->AddItem(CurKind, code))
        showBill();
}

// Enter in the code box. No input moves on to the quantity, one match is added at once, and
// several open the pick list. The typed text stays in the box while the list is open.
void TFrmWm_WaiMaiCenter::EdtItemCodeEnter()
{
    const QString typed = EdtItemCode->text().trimmed();
    if (typed.isEmpty()) {
        focusWhole(EdtChangeNumber);
        return;
    }
    m_found = m_items->SearchItems(typed);
    if (m_found.isEmpty()) {
        ctx().prompt().info(QStringLiteral("该项目不存在,请重输!"));
        EdtItemCode->clear();
        EdtItemCode->setFocus();
        return;
    }
    if (m_found.size() == 1) {
        // A copy, because hideChoice empties m_found. The search result also brings its own kind,
        // so CurKind plays no part here.
        const FoundItem f = m_found.first();
        hideChoice();
        EdtItemCode->clear();
        if (m_items->AddItem(f.ItemTypeFlag, f.ItemID)) {
            showBill();
            // Enter in the quantity confirms it and brings the focus back for the next code.
            focusWhole(EdtChangeNumber);
        } else {
            ctx().prompt().info(QStringLiteral("请重新输入!"));
            EdtItemCode->setFocus();
        }
        return;
    }
    ChoiceItemDbGrid->setRowCount(int(m_found.size()));
    for (int r = 0; r < m_found.size(); ++r) {
        const FoundItem& f = m_found[r];
        const QStringList cells{f.ItemID, f.ItemName, f.PinYinMa};
        for (int c = 0; c < cells.size(); ++c)
            ChoiceItemDbGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // With the first row selected and the focus in the grid, Enter takes the first match and the
    // arrow keys move on from it.
    ChoiceItemDbGrid->selectRow(0);
    GboxItem->show();
    GboxItem->raise();
    ChoiceItemDbGrid->setFocus();
}

// Adds the picked item, whether it came by button, double click or Enter. Unlike a single match,
// it leaves the focus in the code box and not in the quantity.
void TFrmWm_WaiMaiCenter::btnChoiceItemClick()
{
    const int row = ChoiceItemDbGrid->currentRow();
    // Row numbers match positions in m_found, as EdtItemCodeEnter filled both in the same order;
    // the check covers an empty list and a missing selection.
    if (m_found.isEmpty() || row < 0 || row >= m_found.size()) {
        hideChoice();
        ctx().prompt().info(QStringLiteral("没有供选择的项目!"));
        EdtItemCode->clear();
        EdtItemCode->setFocus();
        return;
    }
    // Copied before hideChoice, which empties the list; a reference would point at nothing.
    const FoundItem f = m_found[row];
    hideChoice();
    if (m_items->AddItem(f.ItemTypeFlag, f.ItemID)) {
        EdtItemCode->clear();
        showBill();
        EdtItemCode->setFocus();
        return;
    }
    ctx().prompt().info(QStringLiteral("找不到该项目,请从后台查看该项目是否存在!"));
    EdtItemCode->clear();
    EdtItemCode->setFocus();
}

void TFrmWm_WaiMaiCenter::btnCancelItemClick()
{
    hideChoice();
    EdtItemCode->clear();
    EdtItemCode->setFocus();
}

// True for the window and its children, as long as no popup or modal dialog is open, so that
// function keys pressed inside a dialog do not start a command behind it.
bool TFrmWm_WaiMaiCenter::ownsWidget(const QObject* watched) const
{
    auto* w = qobject_cast<const QWidget*>(watched);
    return w && (w == this || isAncestorOf(w)) && !QApplication::activePopupWidget() &&
           !QApplication::activeModalWidget();
}

// Gives the counter its keys wherever the focus is in the window. Returning true ends the key
// press here, so the focused widget does not act on it as well.
bool TFrmWm_WaiMaiCenter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !ownsWidget(watched))
        return TFrmPub_UntLogoForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    switch (key->key()) {
    case Qt::Key_F3:
        command(&TFrmWm_WaiMaiCenter::btnNoCheckClick);
        return true;
    case Qt::Key_F5:
        command(&TFrmWm_WaiMaiCenter::btnAddBillClick);
        return true;
    case Qt::Key_F7:
        command(&TFrmWm_WaiMaiCenter::btnCpbPrintClick);
        return true;
    case Qt::Key_F4:
        command(&TFrmWm_WaiMaiCenter::btnItemMemoClick);
        return true;
    case Qt::Key_F6:
        command(&TFrmWm_WaiMaiCenter::btnModPriceClick);
        return true;
    case Qt::Key_F8:
    case Qt::Key_Home:
        command(&TFrmWm_WaiMaiCenter::btnItemCancelClick);
        return true;
    case Qt::Key_F11:
        command(&TFrmWm_WaiMaiCenter::btnItemAgioClick);
        return true;
    case Qt::Key_F12:
        command(&TFrmWm_WaiMaiCenter::btnGiveItemClick);
        return true;
    case Qt::Key_PageDown:
        command(&TFrmWm_WaiMaiCenter::btnCardZuoHaoClick);
        return true;
    case Qt::Key_F9:
        command(&TFrmWm_WaiMaiCenter::btnBillCancelClick);
        return true;
    case Qt::Key_Escape:
        // An open pick list is closed first.
        if (GboxItem->isVisible())
            btnCancelItemClick();
        else
            command(&TFrmWm_WaiMaiCenter::btnCloseClick);
        return true;
    // Enter goes by the box that has the focus, and only then by an open pick list. With neither,
    // false lets the widget handle the key itself.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (watched == EdtItemCode)
            command(&TFrmWm_WaiMaiCenter::EdtItemCodeEnter);
        else if (watched == EdtChangeNumber)
            command(&TFrmWm_WaiMaiCenter::EdtChangeNumberEnter);
        else if (watched == EdtDishCardSn)
            EdtItemCode->setFocus();
        else if (GboxItem->isVisible())
            command(&TFrmWm_WaiMaiCenter::btnChoiceItemClick);
        else
            return false;
        return true;
    default:
        break;
    }
    // The quantity box takes numbers only: a letter typed there starts the next code, so
    // codes follow one another without a stop in 数量 (the quantity stays 1).
    if (watched == EdtChangeNumber && text.size() == 1 && text.front().isLetter() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // With 2 in the quantity and "b" typed, the quantity returns to 1 and the code box gets
        // the "b" after whatever it held; the 2 is not applied. With Ctrl or Alt held, this step
        // is passed over.
        EdtChangeNumber->setText(QStringLiteral("1"));
        EdtItemCode->setText(EdtItemCode->text() + text);
        EdtItemCode->setFocus();
        return true;
    }
    if (text == u"+" || text == u"*" || text == u"-" || text == u"/") {
        // These signs are commands, not text. What was half typed is thrown away first, so it
        // cannot mix with the next entry.
        if (watched == EdtChangeNumber)
            EdtChangeNumber->setText(QStringLiteral("1"));
        else if (watched == EdtItemCode)
            EdtItemCode->clear();
        // "-" and "/" have no command: they clear the box and are swallowed.
        if (text == u"+")
            command(&TFrmWm_WaiMaiCenter::btnCheckoutClick);
        else if (text == u"*")
            command(&TFrmWm_WaiMaiCenter::btnChangNumberClick);
        // Also keeps the sign out of the seat box, whose text is left as it was.
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// Makes the counter and its two bill lists known to the registry. Only the counter needs its own
// factory, because it takes the ports as well as the context.
void registerTakeawayWindows(DeskRegistry& registry, TakeawayPorts ports)
{
    // The ports are captured by value, so they outlive this call, and each window the factory
    // makes gets its own copy.
    registry.registerWindow(kDesk, [ports](FrontDesk& desk, QWidget* parent) {
        return static_cast<TFrmPub_UntLogoForm*>(new TFrmWm_WaiMaiCenter(desk.ctx(), parent, ports));
    });
    registry.registerWindow<TFrmXD_NoCheckBill>(QStringLiteral("TFrmXD_NoCheckBill"));
    registry.registerWindow<TFrmXD_GetCheckBill>(QStringLiteral("TFrmXD_GetCheckBill"));
}

} // namespace korvane
