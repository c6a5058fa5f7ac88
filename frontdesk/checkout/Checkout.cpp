/*
 * Runs the checkout window of one party bill: it shows the tags, lines, deposits and rentals, lets
 * the cashier adjust prices and discounts, and settles or pre-prints the bill. The window holds
 * the widgets while m_logic holds the bill, its inputs and its totals. An edit goes from the
 * fields through readInputs into m_logic, is priced and totalled there, and comes back through
 * showAll or showPanel, which also rebuild the preview. Settling hands a request to Settlement,
 * which calls back for the payment dialog. The bill is held by this station while the window works
 * on it, so the ways out go through releaseBill.
 */
#include "Checkout.h"

#include "CheckByCard.h"
#include "CheckByCardLogic.h"
#include "CheckDetail.h"
#include "CheckoutLineEdits.h"
#include "CheckoutWidgets.h"
#include "JoinBill.h"
#include "LeaveHandBrand.h"
#include "foundation/report/ReportPreview.h"
#include "ui/FilledField.h"
#include "ui/GridTexts.h"
#include "foundation/report/TFrmRpt_PubReport.h"
#include "frontdesk/ordering/BuyItem.h"
#include "frontdesk/shell/FrontDesk.h"
#include "services/DataServices.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

QString coMoney(const QVariant& v, int decimals = 2)
{
    return Money::fromVariant(v).toString(decimals);
}

QLineEdit* coField(QWidget* parent, const char* name, bool readOnly)
{
    QLineEdit* e = touchField(parent, QLatin1String(name));
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(130);
    return e;
}

// Fills a grid from a dataset: one column per field name, nullptr for "序号".
void coFill(QTableWidget* grid, const Dataset& data, std::initializer_list<const char*> fields,
            std::initializer_list<int> moneyColumns = {})
{
    // The place of a name in the list is its column in the grid, so the list must follow the order
    // of the grid's headings.
    grid->setRowCount(data.rowCount());
    for (int r = 0; r < data.rowCount(); ++r) {
        int c = 0;
        for (const char* f : fields) {
            if (f) {
                const QVariant v = data.valueAt(r, QLatin1String(f));
                // The money columns are counted with the nullptr column included: in the lines
                // grid 6, 7, 8 and 10 are Number, Price, AgioRate and FeeMoney.
                const bool money =
                    std::find(moneyColumns.begin(), moneyColumns.end(), c) != moneyColumns.end();
                const bool flag = qstrcmp(f, "isGive") == 0;
                checkoutCell(grid, r, c,
                             money  ? coMoney(v)
                             : flag ? flagCaption(v.toString())
                                    : v.toString());
            }
            ++c;
        }
    }
    checkoutRowNumbers(grid);
    grid->resizeColumnsToContents();
}

} // namespace

// m_logic is given the form's own datasets, so what it loads is what the grids read. m_printer is
// a plain pointer that starts at the system printer owned by m_systemPrinter.
TFrmOv_Checkout::TFrmOv_Checkout(FrontDesk& desk, QWidget* parent)
    : TFrmPub_UntLogoForm(desk.ctx(), parent), m_desk(desk),
      m_logic(desk.ctx(), qryHand, qryBuyItem, qryCheckDetail, qryRent, qryCheck),
      m_systemPrinter(
          std::make_unique<SystemBillPrinter>(desk.ctx().programFile(QStringLiteral("PrintOut")))),
      m_printer(m_systemPrinter.get())
{
    setObjectName(QStringLiteral("TFrmOv_Checkout"));
    setWindowTitle(QStringLiteral("结帐"));
    setWindowFlag(Qt::FramelessWindowHint);
    setEnterMovesFocus(false);
    useTouchFont(this);
    resize(1366, 768);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    // The buttons must exist before wireToolbar connects them, as it uses the member pointers that
    // buildToolbar fills.
    buildToolbar(root);
    wireToolbar();
    buildStatusLine(root);

    auto* body = new QHBoxLayout;
    // The three build calls have to come before the filter loop at the end: it reaches just the
    // fields that exist by then, and a field created later would take '+' and '-' as typed text.
    buildBillColumn(body);
    buildPages(body);
    buildMoneyPanel(body);
    root->addLayout(body, 1);

    // '+' and '-' settle wherever the focus is: the window sees them before its fields.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->installEventFilter(this);
}

void TFrmOv_Checkout::buildToolbar(QVBoxLayout* root)
{
    auto* bar = new QHBoxLayout;
    BtnOther = touchButton(this, QStringLiteral("BtnOther"), QStringLiteral("其它"), 80, 60);
    buildOtherMenu();
    bar->addWidget(BtnOther);
    const struct {
        QPushButton** slot;
        const char *name, *caption;
    } buttons[] = {{&BtnJoin, "BtnJoin", "F2 并单"},
                   {&BtnSplit, "BtnSplit", "F3 拆单"},
                   {&BtnFee, "BtnFee", "F4 技师小费"},
                   {&BtnItemAgio, "BtnItemAgio", "F5 单项折扣"},
                   {&BtnCardAgio, "BtnCardAgio", "F6 凭卡打折"},
                   {&BtnPreBill, "BtnPreBill", "F12 印暂结单"},
                   {&BtnPrintSettle, "BtnPrintSettle", "+ 印单结帐"},
                   {&BtnSettle, "BtnSettle", "- 不印单结帐"},
                   {&BtnExit, "BtnExit", "Esc 退出"}};
    // Each entry points at a member pointer, so the new button is stored straight into BtnJoin,
    // BtnSplit and so on. The function key in a caption is plain text; keyPressEvent does the work
    // and must be changed along with it.
    for (const auto& b : buttons) {
        *b.slot = touchButton(this, QLatin1String(b.name), QString::fromUtf8(b.caption), 100, 60);
        bar->addWidget(*b.slot);
    }
    bar->addStretch();
    root->addLayout(bar);
}

// The seldom-used operations behind "其它".
void TFrmOv_Checkout::buildOtherMenu()
{
    MnuOther = new QMenu(this);
    MnuOther->setObjectName(QStringLiteral("MnuOther"));
    QAction* price = MnuOther->addAction(QStringLiteral("改  单  价"));
    price->setObjectName(QStringLiteral("MnuChangePrice"));
    connect(price, &QAction::triggered, this, [this] { guard([this] { ChangePriceClick(); }); });
    QAction* box = MnuOther->addAction(QStringLiteral("弹出钱箱"));
    box->setObjectName(QStringLiteral("MnuCashBox"));
    QAction* design = MnuOther->addAction(QStringLiteral("帐单设计"));
    design->setObjectName(QStringLiteral("MnuDesign"));
    connect(box, &QAction::triggered, this, [this] { guard([this] { CashBoxClick(); }); });
    connect(design, &QAction::triggered, this, [this] { guard([this] { DesignClick(); }); });
    // The menu opens at the button's lower left corner, converted to screen coordinates as popup
    // expects.
    connect(BtnOther, &QPushButton::clicked, this,
            [this] { MnuOther->popup(BtnOther->mapToGlobal(QPoint(0, BtnOther->height()))); });
}

void TFrmOv_Checkout::wireToolbar()
{
    connect(BtnFee, &QPushButton::clicked, this, [this] { guard([this] { FeeClick(); }); });
    connect(BtnItemAgio, &QPushButton::clicked, this,
            [this] { guard([this] { ItemAgioClick(); }); });
    connect(BtnJoin, &QPushButton::clicked, this, [this] { guard([this] { JoinClick(); }); });
    connect(BtnSplit, &QPushButton::clicked, this, [this] { guard([this] { SplitClick(); }); });
    connect(BtnCardAgio, &QPushButton::clicked, this,
            [this] { guard([this] { CardAgioClick(); }); });
    connect(BtnPreBill, &QPushButton::clicked, this, [this] { guard([this] { PreBillClick(); }); });
    connect(BtnPrintSettle, &QPushButton::clicked, this,
            [this] { guard([this] { SettleClick(true); }); });
    connect(BtnSettle, &QPushButton::clicked, this,
            [this] { guard([this] { SettleClick(false); }); });
    // Leaving gives the bill back before the window closes, as Escape does in keyPressEvent.
    connect(BtnExit, &QPushButton::clicked, this, [this] {
        releaseBill();
        reject();
    });
}

void TFrmOv_Checkout::buildStatusLine(QVBoxLayout* root)
{
    // The status caption under the tool bar, at its right: a card's summary is longer than
    // the room beside the buttons, and it must never widen the window.
    LblStatus = new QLabel(this);
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    LblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    root->addWidget(LblStatus);
}

// Left: tags, tag field, bill preview.
void TFrmOv_Checkout::buildBillColumn(QHBoxLayout* body)
{
    auto* left = new QVBoxLayout;
    DbGridHand =
        checkoutTable(this, QStringLiteral("DbGridHand"),
                      {QStringLiteral("序号"), QStringLiteral("锁牌"), QStringLiteral("类型")});
    DbGridHand->setFixedWidth(300);
    left->addWidget(DbGridHand, 1);
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(new QLabel(QStringLiteral("锁牌号"), this));
    EdtHand = touchField(this, QStringLiteral("EdtHand"));
    EdtHand->setReadOnly(true);
    EdtHand->setMaximumWidth(200);
    tagRow->addWidget(EdtHand);
    left->addLayout(tagRow);
    frPreview = new report::ReportPreview(this);
    frPreview->setObjectName(QStringLiteral("frPreview"));
    frPreview->setFixedWidth(300);
    frPreview->setZoomMode(report::ReportPreview::ZoomMode::PageWidth);
    left->addWidget(frPreview, 2);
    body->addLayout(left);
}

// Middle: the lines, and the deposits with the rentals.
void TFrmOv_Checkout::buildPages(QHBoxLayout* body)
{
    PgDetail = new QTabWidget(this);
    PgDetail->setObjectName(QStringLiteral("PgDetail"));
    GrdBuyItem =
        checkoutTable(this, QStringLiteral("GrdBuyItem"),
                      {QStringLiteral("序号"), QStringLiteral("锁牌"), QStringLiteral("赠送"),
                       QStringLiteral("项目编码"), QStringLiteral("项目名"), QStringLiteral("单位"),
                       QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("折扣率"),
                       QStringLiteral("技师"), QStringLiteral("小费"), QStringLiteral("起钟"),
                       QStringLiteral("落钟"), QStringLiteral("推销员"), QStringLiteral("时间"),
                       QStringLiteral("下单员")});
    PgDetail->addTab(GrdBuyItem, QStringLiteral(">> 消费明细"));
    auto* deposits = new QWidget(this);
    auto* dl = new QVBoxLayout(deposits);
    GrdCheckDetail =
        checkoutTable(deposits, QStringLiteral("GrdCheckDetail"),
                      {QStringLiteral("序号"), QStringLiteral("锁牌号"), QStringLiteral("结算方式"),
                       QStringLiteral("结算金额"), QStringLiteral("汇率"), QStringLiteral("时间"),
                       QStringLiteral("收据单号"), QStringLiteral("班次"), QStringLiteral("收银员"),
                       QStringLiteral("收银机"), QStringLiteral("备注")});
    GrdRent =
        checkoutTable(deposits, QStringLiteral("GrdRent"),
                      {QStringLiteral("状态"), QStringLiteral("锁牌"), QStringLiteral("标签号码"),
                       QStringLiteral("租借物品"), QStringLiteral("物品价值"),
                       QStringLiteral("租借|租借费"), QStringLiteral("租借|经办人"),
                       QStringLiteral("租借|时间"), QStringLiteral("归还(赔偿)|赔偿费"),
                       QStringLiteral("归还(赔偿)|经办人"), QStringLiteral("归还(赔偿)|时间"),
                       QStringLiteral("作废|操作员"), QStringLiteral("作废|时间")});
    dl->addWidget(GrdCheckDetail, 1);
    dl->addWidget(GrdRent, 1);
    PgDetail->addTab(deposits, QStringLiteral(">> 押金与租借"));
    body->addWidget(PgDetail, 1);
}

// Right: the money panel.
void TFrmOv_Checkout::buildMoneyPanel(QHBoxLayout* body)
{
    auto* panel = new QGridLayout;
    panel->setVerticalSpacing(4);
    // The last argument makes a field read-only: true for the figures showPanel writes, false for
    // those the cashier types.
    EdtItemMoney = coField(this, "EdtItemMoney", true);
    EdtItemZsMoney = coField(this, "EdtItemZsMoney", true);
    EdtWaiterFeeMoney = coField(this, "EdtWaiterFeeMoney", true);
    EdtCheckMoeny = coField(this, "EdtCheckMoeny", true);
    EdtAgioRate = coField(this, "EdtAgioRate", false);
    EdtCashAgioMoney = coField(this, "EdtCashAgioMoney", false);
    EdtServerRate = coField(this, "EdtServerRate", false);
    EdtServerMoney = coField(this, "EdtServerMoney", false);
    EdtAppendMoney = coField(this, "EdtAppendMoney", false);
    EdtInGiftsMoney = coField(this, "EdtInGiftsMoney", false);
    EdtSumMoney = coField(this, "EdtSumMoney", true);
    EdtAgioZsMoney = coField(this, "EdtAgioZsMoney", true);
    EdtRealMoney = coField(this, "EdtRealMoney", true);
    EdtInvoiceMoney = coField(this, "EdtInvoiceMoney", false);
    EdtTicketPageID = coField(this, "EdtTicketPageID", false);
    EdtTicketPageNumber = coField(this, "EdtTicketPageNumber", false);
    EdtOutGiveGiftsZs = coField(this, "EdtOutGiveGiftsZs", false);
    EdtOutGiveGifts = coField(this, "EdtOutGiveGifts", false);
    EdtRealMoney->setStyleSheet(
        QStringLiteral("font-size: 22pt; font-weight: bold; color: #b00000;"));
    const struct {
        const char* caption;
        QLineEdit* field;
    } rows[] = {{"项目金额", EdtItemMoney},
                {"项目折扣赠送", EdtItemZsMoney},
                {"技师小费", EdtWaiterFeeMoney},
                {"押金", EdtCheckMoeny},
                {"单折扣率", EdtAgioRate},
                {"或现金折扣", EdtCashAgioMoney},
                {"服务费率", EdtServerRate},
                {"或服务费", EdtServerMoney},
                {"附加费", EdtAppendMoney},
                {"收回赠劵", EdtInGiftsMoney},
                {"总金额", EdtSumMoney},
                {"共折扣赠送", EdtAgioZsMoney},
                {"应收", EdtRealMoney},
                {"开发票额", EdtInvoiceMoney},
                {"车牌号码", EdtTicketPageID},
                {"停车券张数", EdtTicketPageNumber},
                {"送赠劵张数", EdtOutGiveGiftsZs},
                {"送赠劵金额", EdtOutGiveGifts}};
    // Two columns, the amounts and then the five typed extras beside them, so that the
    // panel fits the screen's height.
    constexpr int kExtras = 5;
    // There are 18 rows, so the first 13 go into columns 0 and 1. The row with n = 13, the invoice
    // amount, starts the second pair at column 2, row 13 - 13 = 0.
    int n = 0;
    for (const auto& r : rows) {
        const int column = n < int(std::size(rows)) - kExtras ? 0 : 2;
        const int row = column == 0 ? n : n - (int(std::size(rows)) - kExtras);
        panel->addWidget(new QLabel(QString::fromUtf8(r.caption), this), row, column);
        panel->addWidget(r.field, row, column + 1);
        ++n;
    }
    // Row 13 lies below both blocks and takes the spare height, which keeps the fields together at
    // the top.
    panel->setRowStretch(int(std::size(rows)) - kExtras, 1);
    // These five change the totals alone. The discount rate has its own handler because it is also
    // written to the bill's lines, and the five extras on the right are read when the bill is
    // settled.
    for (QLineEdit* e :
         {EdtCashAgioMoney, EdtServerRate, EdtServerMoney, EdtAppendMoney, EdtInGiftsMoney})
        connect(e, &QLineEdit::editingFinished, this,
                [this] { guard([this] { InputsChanged(); }); });
    connect(EdtAgioRate, &QLineEdit::editingFinished, this,
            [this] { guard([this] { AgioRateChanged(); }); });
    body->addLayout(panel);
}

// Covers a window destroyed without a regular close. After a button, Escape or FormClose the
// release runs a second time here, so m_logic.releaseBill has to bear repeated calls.
TFrmOv_Checkout::~TFrmOv_Checkout()
{
    releaseBill();
}

// Errors are logged and go no further because the destructor calls this too, and an exception
// leaving a destructor ends the program.
void TFrmOv_Checkout::releaseBill()
{
    try {
        m_logic.releaseBill();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("releasing the checkout's bill"), e);
    }
}

void TFrmOv_Checkout::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // The business date and shift; a failure here leaves them as they are.
    InitBusinessDate();
    // A caller that sets no KTSN gets the bill held by the order window it was opened from. With
    // any other parent both stay as they are.
    if (KTSN.isEmpty())
        if (auto* order = qobject_cast<TFrmOv_BuyItem*>(parentWidget())) {
            KTSN = order->logic().heldKtsn;
            if (const OrderTag* t = order->logic().tag())
                HandCode = t->RoomDetailSN;
        }
    m_logic.ktsn = KTSN;
    m_logic.tag = HandCode;
    // Billing end values left from an earlier showing would otherwise go into the next settlement
    // request.
    m_logic.billingEndDate.clear();
    m_logic.billingEndTime.clear();
    PgDetail->setCurrentIndex(0);
    EdtHand->setText(HandCode);
    // The rate must be in its field before reloadAll, which reads the fields first.
    fillForTyping(EdtAgioRate, QStringLiteral("1"));
    reloadAll();
    EdtHand->setFocus();
}

void TFrmOv_Checkout::FormClose()
{
    releaseBill();
    TFrmPub_UntLogoForm::FormClose();
}

// Hands the typed inputs to m_logic before it loads the bill again, since no computeTotals follows
// here: the totals shown are those m_logic holds after the reload. Faults are reported one by one
// and do not keep the rest from being shown.
void TFrmOv_Checkout::reloadAll()
{
    readInputs();
    const QStringList faults = m_logic.reload();
    for (const QString& f : faults)
        ctx().prompt().info(f);
    showAll();
}

// Repaints the grids and the panel from what the datasets and m_logic already hold. It does not
// load the bill again; after a change on the branch made elsewhere, call reloadAll.
void TFrmOv_Checkout::showAll()
{
    DbGridHand->setRowCount(qryHand.rowCount());
    for (int r = 0; r < qryHand.rowCount(); ++r) {
        checkoutCell(DbGridHand, r, 1,
                     qryHand.valueAt(r, QStringLiteral("RoomDetailSN")).toString());
        checkoutCell(DbGridHand, r, 2,
                     billKindCaption(qryHand.valueAt(r, QStringLiteral("isInphase")).toString()));
    }
    checkoutRowNumbers(DbGridHand);
    // The third list names the columns shown with two decimals; it has to be adjusted whenever a
    // column is inserted before them.
    coFill(GrdBuyItem, qryBuyItem,
           {nullptr, "RoomDetailSN", "isGive", "DishSN", "DishName", "UnitID", "Number", "Price",
            "AgioRate", "WaiterCode", "FeeMoney", "SvrStartTime", "SvrEndTime", "SalerName",
            "BuyDishTime", "Operator"},
           {6, 7, 8, 10});
    coFill(GrdCheckDetail, qryCheckDetail,
           {nullptr, "RoomDetailSN", "CheckTypeName", "RealMoney", "ToRmbRate", "CheckoutTime",
            "YSDH", "RiceMarketName", "Operator", "CurPosName", "Memo"},
           {3});
    coFill(GrdRent, qryRent,
           {"Status", "RoomID", "BiaoQianLabel", "GoodsName", "WpJiaZhi", "ZhuJieFY", "OutAuditor",
            "OutCreateDate", "PeiChangFY", "InAuditor", "InCreateDate", "DelOperator",
            "DelDateTime"},
           {4, 5, 8});
    // coFill numbered the first column of the rentals too: they show the status there.
    for (int r = 0; r < qryRent.rowCount(); ++r)
        checkoutCell(GrdRent, r, 0, qryRent.valueAt(r, QStringLiteral("Status")).toString());
    showPanel();
    // The chosen card's summary stays in the status line for as long as the window holds the card.
    LblStatus->setText(QStringLiteral("* ") + CurShiftName + u' ' +
                       QString::number(m_logic.persons) + QStringLiteral("人") +
                       (card.chosen() ? u' ' + card.summary : QString()));
}

void TFrmOv_Checkout::showPanel()
{
    const BillSums& s = m_logic.sums;
    const BillTotals& t = m_logic.totals;
    EdtItemMoney->setText(s.itemMoney.toString(2));
    EdtItemZsMoney->setText(s.itemZsMoney.toString(2));
    EdtWaiterFeeMoney->setText(s.waiterFeeMoney.toString(2));
    EdtCheckMoeny->setText(s.checkMoney.toString(2));
    EdtSumMoney->setText(t.sumMoney.toString(2));
    EdtAgioZsMoney->setText(t.agioZsMoney.toString(2));
    EdtRealMoney->setText(t.realMoney.toString(2));
    // The preview is the bill as it would print now: built again with every change of the panel.
    prepareBill();
}

void TFrmOv_Checkout::readInputs()
{
    auto money = [](QLineEdit* e) {
        // A negative amount counts as zero, so -5 typed as a service fee cannot lower the bill.
        const Money m = Money::fromString(e->text().trimmed());
        return m < Money() ? Money() : m;
    };
    BillInputs& in = m_logic.inputs;
    const QString rate = EdtAgioRate->text().trimmed();
    // A blank rate counts as 1, the value FormShow and AgioRateChanged also put there, and not as
    // 0.
    in.agioRate = rate.isEmpty() ? Money::fromInt(1) : Money::fromString(rate);
    in.cashAgioMoney = money(EdtCashAgioMoney);
    in.serverRate = money(EdtServerRate);
    in.serverMoney = money(EdtServerMoney);
    in.appendMoney = money(EdtAppendMoney);
    in.inGiftsMoney = money(EdtInGiftsMoney);
}

// These inputs leave the lines as they are, so new totals and a repaint of the panel are enough;
// the grids need no refill.
void TFrmOv_Checkout::InputsChanged()
{
    readInputs();
    m_logic.computeTotals();
    showPanel();
}

void TFrmOv_Checkout::AgioRateChanged()
{
    if (EdtAgioRate->text().trimmed().isEmpty())
        EdtAgioRate->setText(QStringLiteral("1"));
    const Money rate = Money::fromString(EdtAgioRate->text().trimmed());
    // Both ends are allowed: 0 and 1 pass, 1.2 is refused before anything is written to the
    // branch.
    if (rate < Money() || rate > Money::fromInt(1)) {
        ctx().prompt().info(QStringLiteral("单折扣率不能小于0或大于1!"));
        return;
    }
    // The order matters: the rate is stored on the bill first, then the lines are priced with it,
    // then the totals are taken from the priced lines. The grid shows the rate of each line, hence
    // showAll and not just the panel.
    ApplyBillDiscountRate(ctx().branch(), m_logic.ktsn, rate, ctx().machineName());
    readInputs();
    m_logic.PriceBillLines();
    m_logic.computeTotals();
    showAll();
}

// Tells whether the bill was settled before, and says so to the cashier. Join, split and the
// pre-bill ask this first; SettleClick sets the flag itself when its snapshot shows an earlier
// settlement.
bool TFrmOv_Checkout::refusedWhileReCheck()
{
    if (ReCheckFlag != u"y")
        return false;
    ctx().prompt().info(QStringLiteral("重结帐,不能操作!"));
    return true;
}

void TFrmOv_Checkout::JoinClick()
{
    if (refusedWhileReCheck())
        return;
    TFrmOv_HandJoinBill dlg(ctx(), this);
    dlg.HandCode = m_logic.tag;
    dlg.KTSN = m_logic.ktsn;
    dlg.Flag = QStringLiteral("Check");
    ctx().dialogs().exec(dlg);
    if (dlg.Result == u"y")
        reloadAll();
}

void TFrmOv_Checkout::SplitClick()
{
    if (refusedWhileReCheck())
        return;
    // The dialog lives in the inner block and is gone before the window turns to the new bill, so
    // its results are copied out first.
    QString newKtsn, result;
    {
        TFrmOv_HandSpiltBill dlg(ctx(), this);
        dlg.HandCode = m_logic.tag;
        dlg.KTSN = m_logic.ktsn;
        dlg.Flag = QStringLiteral("Check");
        ctx().dialogs().exec(dlg);
        result = dlg.Result;
        newKtsn = dlg.NewKTSN;
    }
    if (result != u"y" || newKtsn.isEmpty())
        return;
    // The split handed this station the new bill; the old one it gave back.
    KTSN = newKtsn;
    // Both the window's number and that of m_logic must move to the new bill; otherwise reloadAll
    // would bring back the old one.
    m_logic.ktsn = newKtsn;
    // The window's tag may have stayed on the old bill. If it was 12 and the new bill has 15 and
    // 16, the window goes on with the first of the list; with an empty list the tag becomes empty.
    if (!BillTagNumbers(ctx().branch(), newKtsn).contains(m_logic.tag)) {
        const QStringList tags = BillTagNumbers(ctx().branch(), newKtsn);
        m_logic.tag = tags.value(0);
        HandCode = m_logic.tag;
        EdtHand->setText(HandCode);
    }
    reloadAll();
}

void TFrmOv_Checkout::CardAgioClick()
{
    TFrmCY_CheckByCard dlg(ctx(), this);
    dlg.BusinessDate = CurBusinessDate;
    ctx().dialogs().exec(dlg);
    const CardChoice chosen = dlg.Result;
    // Leaving the card dialog without a choice keeps a card chosen earlier.
    if (!chosen.chosen()) {
        showAll();
        return;
    }
    // The card is kept before its rate is checked: even when the rate is refused or is not one for
    // the whole bill, the card is passed on to the payment dialog as HeldCard.
    card = chosen;
    if (chosen.agioRate < Money() || chosen.agioRate > Money::fromInt(1)) {
        ctx().prompt().info(QStringLiteral("折扣率不能小于0或大于1!"));
        showAll();
        return;
    }
    if (CheckByCardLogic(ctx()).billRateGiven(chosen)) {
        // setText does not emit editingFinished, so the handler has to be called by hand for the
        // rate to reach the lines.
        EdtAgioRate->setText(chosen.agioRate.toString(2));
        AgioRateChanged();
    }
    showAll();
}

// Builds the bill and keeps it in m_bill, which printBill sends to the printer, so preview and
// paper come from the same build. The business date is handed over first because the build may
// need it.
void TFrmOv_Checkout::prepareBill()
{
    m_logic.businessDate = CurBusinessDate;
    m_bill = m_logic.PrepareCheckoutBill();
    frPreview->setReport(m_bill);
}

// A printer failure is logged and shown but not passed on. When this runs after a settlement, the
// bill is already settled and the window must still finish and close.
void TFrmOv_Checkout::printBill(int copies, const QString& title)
{
    try {
        lastPrinted = m_printer->print(m_bill, copies, title);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("printing a bill"), e);
        ctx().prompt().error(QString::fromUtf8(e.what()));
    }
}

void TFrmOv_Checkout::PreBillClick()
{
    if (refusedWhileReCheck())
        return;
    prepareBill();
    printBill(1, QStringLiteral("暂结单-") + m_logic.ktsn);
    // The window closes through accept() here too, but Result is left alone: a caller learns of a
    // settlement from Result, not from the way the dialog closed.
    releaseBill();
    accept();
}

// Settles the bill and returns true once it is settled and the window closes. On false the window
// stays open: either the bill could not be held, or Settlement stopped and the bill was loaded
// again.
bool TFrmOv_Checkout::SettleClick(bool print)
{
    // '+' and '-' arrive while a field still has the focus, so editingFinished has not fired for
    // it. Without reading the fields here, the amount typed last would be missing from the
    // settlement.
    readInputs();
    m_logic.computeTotals();
    // A join or split may have moved the bill under this window: hold it again first.
    if (!m_logic.holdBill()) {
        ctx().prompt().info(Settlement::notLockHolderMessage());
        return false;
    }
    Db& db = ctx().branch();
    SettleRequest rq;
    rq.ktsn = m_logic.ktsn;
    rq.tag = m_logic.tag;
    rq.businessDate = CurBusinessDate;
    rq.shiftName = CurShiftName;
    rq.inputs = m_logic.inputs;
    // The snapshot is taken after holdBill has succeeded, so that it describes the bill as this
    // station holds it.
    rq.snapshot = SnapshotBill(db, m_logic.ktsn);
    rq.billingEndDate = m_logic.billingEndDate;
    rq.billingEndTime = m_logic.billingEndTime;
    rq.invoiceMoney = Money::fromString(EdtInvoiceMoney->text().trimmed());
    rq.outGiftsMoney = Money::fromString(EdtOutGiveGifts->text().trimmed());
    rq.giftsPageNumber = EdtOutGiveGiftsZs->text().trimmed().toInt();
    rq.ticketPageNumber = EdtTicketPageNumber->text().trimmed().toInt();
    rq.ticketPageId = EdtTicketPageID->text().trimmed();
    rq.dueSeen = m_logic.totals.realMoney;
    // The flag stays set for the rest of the window's life: even if this attempt fails, join,
    // split and the pre-bill are refused from now on.
    if (rq.snapshot.settledBefore())
        ReCheckFlag = QStringLiteral("y");
    SettleHooks hooks;
    Money change;
    bool paid = false;
    // A takePayment set on the window replaces the dialog; change and paid then keep their
    // starting values. The lambda holds references to locals of this method, so the hooks must not
    // be kept beyond it.
    hooks.takePayment = takePayment ? takePayment : [this, &change, &paid](const PaymentAsk& ask) {
        TFrmOv_CheckDetail dlg(ctx(), this);
        // The payment is taken in the business day and shift the bill is settled in.
        dlg.CurBusinessDate = CurBusinessDate;
        dlg.CurShiftName = CurShiftName;
        dlg.RoomID = ask.tag;
        dlg.KTSN = ask.ktsn;
        dlg.RecMoney = ask.due;
        dlg.HeldCard = card;
        ctx().dialogs().exec(dlg);
        change = dlg.ChangeGiven;
        // paid stays true once any dialog has saved a payment, even if a later one saves none,
        // while change is that of the latest dialog.
        paid = paid || !dlg.PaymentIds.isEmpty();
        return dlg.Result;
    };
    hooks.changeGiven = [&change] { return change; };
    hooks.chooseContinuing = LeaveHandBrandChooser(ctx(), this);
    Settlement settlement(ctx());
    const SettleResult r = settlement.SettleBill(rq, hooks);
    if (!r.settled()) {
        if (!r.message.isEmpty())
            ctx().prompt().info(r.message);
        if (!r.error.isEmpty())
            qCWarning(lcKorvaneError, "settlement of %s: %s", qPrintable(rq.ktsn),
                      qPrintable(r.error));
        // Payments may have been saved although the bill is not settled, so it is loaded again.
        // This has to come before the notice below, which names the new amount due: after 200
        // taken on 500, that is 300.
        reloadAll();
        // Money taken before the payment dialog was left stays on the bill as a deposit:
        // the cashier sees it there and what is still to be taken.
        if (paid &&
            (r.outcome == SettleOutcome::StillDue || r.outcome == SettleOutcome::PaymentLeft))
            ctx().prompt().info(QStringLiteral("已收款项已记入押金,还需收款%1元!")
                                    .arg(m_logic.totals.realMoney.toString(2)));
        return false;
    }
    QString drawer;
    // A drawer that does not open is just reported, as the bill is settled by now.
    if (!settlement.OpenCashDrawer(false, &drawer))
        ctx().prompt().info(drawer);
    if (print) {
        // Loaded again so that the printed bill carries what the settlement has just written, such
        // as the payments; m_bill still dates from before it.
        m_logic.reload();
        prepareBill();
        printBill(m_logic.printCopies(), QStringLiteral("结帐单-") + r.cksn);
    }
    Result = QStringLiteral("y");
    releaseBill();
    accept();
    return true;
}

// Gives the key of the line to edit, or an empty text when the lines page is not in front or there
// are no lines.
QString TFrmOv_Checkout::currentLine() const
{
    if (PgDetail->currentIndex() != 0 || qryBuyItem.rowCount() == 0)
        return {};
    // Without a selection currentRow is -1 and the first line is taken. The min below guards the
    // other end: row 7 of 5 lines becomes 4, the last.
    const int row = std::max(0, GrdBuyItem->currentRow());
    return qryBuyItem
        .valueAt(std::min(row, qryBuyItem.rowCount() - 1), QStringLiteral("BuyItemLsh"))
        .toString();
}

// The common course of the three line edits. can and set both return an empty text for success and
// otherwise the reason to show; a negative right means that none is asked for. The refusal is
// tested first, so that nobody is asked for a right or an amount for a line that cannot be
// changed.
void TFrmOv_Checkout::editLine(const std::function<QString(const QString&)>& can, int right,
                               const std::function<QString(const QString&, Money)>& set)
{
    const QString lsh = currentLine();
    if (lsh.isEmpty())
        return;
    const QString refused = can(lsh);
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        return;
    }
    if (right >= 0 && !CheckRight(right))
        return;
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    // An empty text or "n" from the keypad counts as no entry and leaves the line unchanged; a
    // typed 0 does go on to set.
    if (pad.InputText.isEmpty() || pad.InputText == u"n")
        return;
    const QString bad = set(lsh, Money::fromString(pad.InputText.trimmed()));
    if (!bad.isEmpty()) {
        ctx().prompt().info(bad);
        return;
    }
    // The row is remembered because showAll refills the grid. Selecting it again lets the cashier
    // carry on with the same line; -1 becomes the first row.
    const int row = GrdBuyItem->currentRow();
    readInputs();
    m_logic.PriceBillLines();
    m_logic.computeTotals();
    showAll();
    GrdBuyItem->setCurrentCell(std::max(0, row), 1);
}

void TFrmOv_Checkout::FeeClick()
{
    // The lambdas refer to this local object, which is fine as long as editLine calls them before
    // it returns and does not store them.
    CheckoutLineEdits edits(ctx());
    editLine([&](const QString& l) { return edits.canChangeFee(l); }, 519,
             [&](const QString& l, Money v) { return edits.setFee(l, v); });
}

void TFrmOv_Checkout::ItemAgioClick()
{
    CheckoutLineEdits edits(ctx());
    // The -1 skips CheckRight: unlike the fee and the price, a discount on one line asks for no
    // right here.
    editLine([&](const QString& l) { return edits.canChangeAgio(l); }, -1,
             [&](const QString& l, Money v) { return edits.setAgio(l, v); });
}

void TFrmOv_Checkout::ChangePriceClick()
{
    CheckoutLineEdits edits(ctx());
    editLine([&](const QString& l) { return edits.canChangePrice(l); }, 270,
             [&](const QString& l, Money v) { return edits.setPrice(l, v); });
}

void TFrmOv_Checkout::CashBoxClick()
{
    Settlement settlement(ctx());
    QString message;
    if (!settlement.OpenCashDrawer(true, &message))
        ctx().prompt().info(message);
}

void TFrmOv_Checkout::DesignClick()
{
    // The first call sets the business date and refreshes the preview; the second one is made for
    // the path of the layout, which the designer needs along with the data.
    prepareBill();
    QString path;
    m_logic.PrepareCheckoutBill(&path);
    const report::ReportData data = m_logic.reportData();
    TFrmRpt_ReportDesign designer(ctx(), path, data, this);
    ctx().dialogs().exec(designer);
    // The layout may have been changed in the designer, so the preview is built anew from it.
    prepareBill();
}

// Offers the toolbar by keyboard. Handled keys return without reaching the base class; the rest
// are passed on to it.
void TFrmOv_Checkout::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        guard([this] { JoinClick(); });
        return;
    case Qt::Key_F3:
        guard([this] { SplitClick(); });
        return;
    case Qt::Key_F4:
        guard([this] { FeeClick(); });
        return;
    case Qt::Key_F5:
        guard([this] { ItemAgioClick(); });
        return;
    case Qt::Key_F6:
        guard([this] { CardAgioClick(); });
        return;
    case Qt::Key_F12:
        guard([this] { PreBillClick(); });
        return;
    case Qt::Key_Escape:
        releaseBill();
        reject();
        return;
    // Enter ends here, so that the base class cannot act on it and close the window in the middle
    // of typing.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;
    default:
        break;
    }
    // Compared by text and not by key code, so the main keyboard and the number pad work alike,
    // whatever key carries the sign.
    if (event->text() == u"+") {
        guard([this] { SettleClick(true); });
        return;
    }
    if (event->text() == u"-") {
        guard([this] { SettleClick(false); });
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Catches the two settling keys before a field gets them. Returning true keeps the sign out of the
// field's text, and the focus stays where it is, which is why SettleClick reads the fields itself.
bool TFrmOv_Checkout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->text() == u"+" || key->text() == u"-") {
            keyPressEvent(key);
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
