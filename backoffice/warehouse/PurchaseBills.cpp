/*
 * Builds the windows for purchase orders, purchases, direct purchases and returns on a common bill
 * window, plus the picker for open orders. Each constructor passes a bill kind and a logic factory
 * to the base and then adds its fields; the combo lists that need the database are filled when the
 * form is shown. Header changes go to qryHead, or through the logic object, and the binder is
 * refreshed afterwards so the screen follows. The own() and direct() accessors cast the shared
 * logic object, so they depend on the factory passed in the constructor.
 */
#include "PurchaseBills.h"

#include "ProviderWindows.h"
#include "StockBills.h"
#include "db/ErrorLog.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

using namespace warehouse;

namespace {

// The picker's buttons use the full 48; the payment fields use 48 - 8 = 40.
constexpr int kPurchaseTouchHeight = 48;
const QString kPurchaseNewWhileEditing = QStringLiteral("请先保存，再新增!");

// Signals are blocked because clear and addItem change the current index, which listeners would
// take for a choice and could write into the bill. The blank first entry lets an unset field be
// shown. Text and data are the same string, so the combo works by name.
void fillPurchaseCombo(QComboBox* combo, const QStringList& texts)
{
    const QSignalBlocker quiet(combo);
    combo->clear();
    combo->addItem(QString(), QStringLiteral(""));
    for (const QString& t : texts)
        combo->addItem(t, t);
}

// Drops the codes: the bill fields filled from these lists hold names.
QStringList comboNames(const QList<CodeName>& rows)
{
    QStringList out;
    for (const CodeName& r : rows)
        out << r.name;
    return out;
}

} // namespace

// ---- shared parts

TFrmCK_PurchaseBillBase::TFrmCK_PurchaseBillBase(AppContext& ctx, const QString& kind,
                                                 const LogicFactory& make, QWidget* parent)
    : TFrmCK_BillDetail(ctx, *billKind(kind), parent, make)
{
    // Set in the constructor so that a derived window can replace it in its own, which runs later;
    // the purchase bill does.
    NewWhileEditingText = kPurchaseNewWhileEditing;
}

void TFrmCK_PurchaseBillBase::addPaymentGroup(bool refund)
{
    GrpPayment = new QGroupBox(refund ? QStringLiteral("退款") : QStringLiteral("现付"), TabSheet1);
    GrpPayment->setObjectName(QStringLiteral("GrpPayment"));
    new QGridLayout(GrpPayment);
    // Index 1 puts the group directly below the first item of the tab. The unchecked cast requires
    // TabSheet1 to have a vertical box layout.
    static_cast<QVBoxLayout*>(TabSheet1->layout())->insertWidget(1, GrpPayment);
}

QComboBox* TFrmCK_PurchaseBillBase::addPaymentCombo(const QString& label, const QString& field,
                                                    const QString& name)
{
    // The fallback group carries the title for payments. A window that needs another title must
    // create the group before its first combo, as the order and the return do.
    if (!GrpPayment)
        addPaymentGroup(false);
    auto* grid = static_cast<QGridLayout*>(GrpPayment->layout());
    // Each combo adds two items to the grid, a label and a field. The third one finds 4 items, so
    // i is 2 and it takes columns 4 and 5. Adding a single widget between two combos would upset
    // this count.
    const int i = grid->count() / 2;
    auto* l = new QLabel(label, GrpPayment);
    // The name is built from the field, so CheckOutTypeName gives LblCheckOutTypeName. The return
    // window finds labels by these names.
    l->setObjectName(QStringLiteral("Lbl") + field);
    auto* c = new QComboBox(GrpPayment);
    c->setObjectName(name);
    c->setMinimumHeight(kPurchaseTouchHeight - 8);
    grid->addWidget(l, 0, i * 2);
    grid->addWidget(c, 0, i * 2 + 1, Qt::AlignLeft);
    c->setMinimumWidth(160);
    binder->bindCombo(c, field);
    return c;
}

void TFrmCK_PurchaseBillBase::addPriceTrack()
{
    BtnPriceTrack = addKeyButton(QStringLiteral("BtnPriceTrack"), QStringLiteral("F9 价格跟踪"), 0,
                                 [this] { BtnPriceTrackClick(); });
}

// Fills the lists before the base class shows the form, so the choices are present when it takes
// over. The combos are null in windows that did not add them, hence the checks.
void TFrmCK_PurchaseBillBase::FormShow()
{
    Db& db = ctx().branch();
    // PaymentWithForeignCard is read here and not in the constructor, so the value a derived
    // constructor sets takes effect.
    if (CbCheckOutTypeName)
        fillPurchaseCombo(CbCheckOutTypeName, comboNames(purchasePaymentKinds(db, PaymentWithForeignCard)));
    if (CbCwAccountName)
        fillPurchaseCombo(CbCwAccountName, comboNames(cashAccounts(db)));
    if (CbInvoiceType)
        fillPurchaseCombo(CbInvoiceType, {QStringLiteral("收据"), QStringLiteral("普通发票"),
                             QStringLiteral("增值税发票")});
    TFrmCK_BillDetail::FormShow();
}

// Closes the payment group along with the bill but keeps price tracking available, since that
// window just shows history and writes nothing to the bill.
void TFrmCK_PurchaseBillBase::refreshKindState(bool open)
{
    if (GrpPayment)
        GrpPayment->setEnabled(open);
    if (BtnPriceTrack)
        BtnPriceTrack->setEnabled(true);
}

// Does nothing without a bill or on an audited one, whose header must not change.
void TFrmCK_PurchaseBillBase::BtnProviderClick()
{
    if (!logic().hasBill() || logic().isAudited())
        return;
    TFrmCK_ChoiceProviderClient picker(ctx(), this);
    // This mode is not the customer mode "CKYSK", so the picker's logic loads providers.
    picker.Mode = QStringLiteral("CG");
    ctx().dialogs().exec(picker);
    if (picker.ID.isEmpty())
        return;
    // The header may already be in edit state from an earlier change; calling edit only when
    // needed keeps those changes pending together. Id and name are set as a pair so they cannot
    // name different providers. Nothing is posted here.
    if (!qryHead.isEditing())
        qryHead.edit();
    qryHead.setValue(QStringLiteral("ProviderID"), picker.ID);
    qryHead.setValue(QStringLiteral("ProviderName"), picker.Name);
    binder->refresh();
}

// Opens with no goods handed over from the current line, so the operator enters the search there.
void TFrmCK_PurchaseBillBase::BtnPriceTrackClick()
{
    TFrmCK_GoodsPriceAnalyse history(ctx(), this);
    ctx().dialogs().exec(history);
}

// ---- purchase order

TFrmCK_GoodsOrderDetail::TFrmCK_GoodsOrderDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_PurchaseBillBase(ctx, QStringLiteral("CGDD"), makeLogic<PurchaseOrderLogic>(), parent)
{
    setObjectName(QStringLiteral("TFrmCK_GoodsOrderDetail"));
    PageControl1->setTabText(0, QStringLiteral("收货入库"));
    // Must be set before the form is shown, when the list of payment kinds is read.
    PaymentWithForeignCard = false;
    addClerkField();
    addProviderField(QStringLiteral("供应商"));
    addHeaderEdit(QStringLiteral("原始单号"), QStringLiteral("YsBillID"), QStringLiteral("EdtYsBillID"));
    EdtSumMoney = addHeaderMoney(QStringLiteral("总金额"), QStringLiteral("SumMoney"),
                                 QStringLiteral("EdtSumMoney"), true);
    addHeaderEdit(QStringLiteral("到货时间"), QStringLiteral("BzDate"), QStringLiteral("EdtBzDate"));
    addHeaderEdit(QStringLiteral("联系人"), QStringLiteral("LinkOperator"),
                  QStringLiteral("EdtLinkOperator"));
    addHeaderEdit(QStringLiteral("联系电话"), QStringLiteral("BzPhone"), QStringLiteral("EdtBzPhone"));
    addHeaderEdit(QStringLiteral("到货地点"), QStringLiteral("BzAddress"),
                  QStringLiteral("EdtBzAddress"));
    // Created explicitly so that its title can be replaced on the next line; the first combo would
    // otherwise create it with the payment title.
    addPaymentGroup(false);
    GrpPayment->setTitle(QStringLiteral("结算"));
    CbCheckOutTypeName = addPaymentCombo(QStringLiteral("结算方式"), QStringLiteral("CheckOutTypeName"),
                                         QStringLiteral("CbCheckOutTypeName"));
    // Quantity, price and unit come from the In... columns, the purchase unit's values, where the
    // return shows UnitID, RealNumber and Price.
    setLineColumns({textColumn("GoodsID", "货品编码"), textColumn("GoodsName", "品名规格"),
                    textColumn("InUnitID", "进货单位"), numberColumn("InRealNumber", "进货数量"),
                    numberColumn("InPrice", "进货单价"), numberColumn("AgioRate", "折扣率"),
                    numberColumn("SumMoney", "金额", true), textColumn("memo", "备注", false)});
    // The order is saved by its button; F6 is no key here.
    setKey(BtnSaveBill, BtnSaveBill->text(), 0);
    addPriceTrack();
}

// The cast is unchecked and holds because the constructor passes makeLogic<PurchaseOrderLogic>.
// Change the two together.
PurchaseOrderLogic& TFrmCK_GoodsOrderDetail::own()
{
    return static_cast<PurchaseOrderLogic&>(logic());
}

// Refusals are shown before anything is written. When the database fails, the error is logged, the
// operator sees a short message, and the method leaves before the refresh, so the fields are not
// reloaded over what was typed.
void TFrmCK_GoodsOrderDetail::BtnSaveBillClick()
{
    if (!logic().hasBill() || logic().isAudited())
        return;
    const QString refusal = own().saveRefusal();
    if (!refusal.isEmpty()) {
        showBillInfo(refusal);
        return;
    }
    try {
        own().save();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving purchase order"), e);
        showBillInfo(QStringLiteral("保存失败!"));
        return;
    }
    binder->refresh();
    showBillInfo(QStringLiteral("保存成功!"));
}

// ---- order import

PurchaseLogic& TFrmCK_PurchaseImportBase::own()
{
    // Used by both import windows, so the logic class each passes must be PurchaseLogic or derive
    // from it; DirectPurchaseLogic has to stay such a class.
    return static_cast<PurchaseLogic&>(logic());
}

void TFrmCK_PurchaseImportBase::addImport(const QString& caption)
{
    BtnImport = addKeyButton(QStringLiteral("BtnImport"), caption, Qt::Key_F11,
                             [this] { BtnImportClick(); });
}

// Picks an open order and lets the logic copy it into the current bill. A closed picker leaves
// BillID empty and the bill unchanged.
void TFrmCK_PurchaseImportBase::BtnImportClick()
{
    if (!logic().hasBill() || logic().isAudited())
        return;
    TFrmCK_ChoiceCGOrder picker(ctx(), this);
    ctx().dialogs().exec(picker);
    if (picker.BillID.isEmpty())
        return;
    try {
        // An order imported meanwhile by another station is not open any more: nothing.
        own().importOrder(picker.BillID);
    } catch (const warehouse::BillAudited& e) {
        // The bill was audited after the check at the top; the exception brings its own text, so
        // it is shown without being logged as an error.
        showBillInfo(e.message());
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("importing purchase order %1").arg(picker.BillID), e);
        showBillInfo(QStringLiteral("导入订单失败!"));
    }
    // Reached after a failure as well as a success, so the window shows the bill as it now stands,
    // including an audit done at another station.
    binder->refresh();
    RefreshBillState();
}

// Expects an empty payment group. The three combos take columns 0 to 5, which is why the amount
// goes into the fixed columns 6 and 7; a combo added earlier would push the third one onto these
// cells.
void TFrmCK_PurchaseImportBase::addPaidOnTheBill()
{
    CbCheckOutTypeName = addPaymentCombo(QStringLiteral("付款方式"), QStringLiteral("CheckOutTypeName"),
                                         QStringLiteral("CbCheckOutTypeName"));
    CbInvoiceType = addPaymentCombo(QStringLiteral("发票类型"), QStringLiteral("InvoiceType"),
                                    QStringLiteral("CbInvoiceType"));
    CbCwAccountName = addPaymentCombo(QStringLiteral("付款帐户"), QStringLiteral("CwAccountName"),
                                      QStringLiteral("CbCwAccountName"));
    auto* grid = static_cast<QGridLayout*>(GrpPayment->layout());
    EdtCheckOutMoney = new QLineEdit(GrpPayment);
    EdtCheckOutMoney->setObjectName(QStringLiteral("EdtCheckOutMoney"));
    EdtCheckOutMoney->setMinimumHeight(kPurchaseTouchHeight - 8);
    grid->addWidget(new QLabel(QStringLiteral("已付金额"), GrpPayment), 0, 6);
    grid->addWidget(EdtCheckOutMoney, 0, 7);
    binder->bindMoney(EdtCheckOutMoney, QStringLiteral("CheckOutMoney"));
}

// ---- purchase bill

TFrmCK_GoodsCgDetail::TFrmCK_GoodsCgDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_PurchaseImportBase(ctx, QStringLiteral("CG"), makeLogic<PurchaseLogic>(), parent)
{
    setObjectName(QStringLiteral("TFrmCK_GoodsCgDetail"));
    // Replaces the base text with one that uses a plain comma instead of the full-width one.
    NewWhileEditingText = QStringLiteral("请先保存,再新增!");
    PageControl1->setTabText(0, QStringLiteral("赊帐采购"));
    addClerkField();
    addWarehouseField(QStringLiteral("进货仓"));
    addProviderField(QStringLiteral("供应商"));
    addHeaderEdit(QStringLiteral("付款期限"), QStringLiteral("LimitDate"), QStringLiteral("EdtLimitDate"));
    addHeaderEdit(QStringLiteral("原始单号"), QStringLiteral("YsBillID"), QStringLiteral("EdtYsBillID"));
    addAmountFields();
    // No payment group exists yet, so the first combo in here creates it with the title for
    // payments.
    addPaidOnTheBill();
    addPriceTrack();
    addImport(QStringLiteral("F11 导入订单"));
}

// ---- direct purchase

TFrmCK_GoodsZbdDetail::TFrmCK_GoodsZbdDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_PurchaseImportBase(ctx, QStringLiteral("ZBD"), makeLogic<DirectPurchaseLogic>(), parent)
{
    setObjectName(QStringLiteral("TFrmCK_GoodsZbdDetail"));
    PageControl1->setTabText(0, QStringLiteral("领料出库"));
    // Replaces the base window's message for this kind of bill.
    NoGoodsText = QStringLiteral("货品不存在!");
    // The department is shown from the WarehouseName field, so this bill has no separate warehouse
    // field. The button's handler passes both code and name to the logic.
    BtnDepartment = addButtonField(QStringLiteral("出品部门"), QStringLiteral("WarehouseName"),
                                   &EdtWarehouseName, QStringLiteral("BtnDepartment"),
                                   [this] { BtnDepartmentClick(); });
    BtnReceiver = addButtonField(QStringLiteral("领料人"), QStringLiteral("LinkOperator"),
                                 &EdtLinkOperator, QStringLiteral("BtnReceiver"),
                                 [this] { BtnReceiverClick(); });
    addProviderField(QStringLiteral("供应商"));
    addHeaderEdit(QStringLiteral("原始单号"), QStringLiteral("YsBillID"), QStringLiteral("EdtYsBillID"));
    addAmountFields();
    addClerkField();
    addPaidOnTheBill();
    addPriceTrack();
    // F9 and F10 move between the open bills here.
    setKey(BtnPrior, QStringLiteral("F9 上一单"), Qt::Key_F9);
    setKey(BtnNext, QStringLiteral("F10 下一单"), Qt::Key_F10);
    addImport(QStringLiteral("F11 导入"));
}

// Gives access to what direct purchases add, such as setDepartment, while own() of the base serves
// the import.
DirectPurchaseLogic& TFrmCK_GoodsZbdDetail::direct()
{
    return static_cast<DirectPurchaseLogic&>(logic());
}

// The audit test comes first in the condition, so on an audited bill the picker is not even
// opened. A cancelled pick leaves the department as it was.
void TFrmCK_GoodsZbdDetail::BtnDepartmentClick()
{
    QString code, name;
    if (logic().isAudited() || !PickProducePart(*this, code, name))
        return;
    direct().setDepartment(code, name);
    binder->refresh();
}

// Only the employee's name goes into the bill; the number serves just to tell a choice from a
// cancelled picker.
void TFrmCK_GoodsZbdDetail::BtnReceiverClick()
{
    if (logic().isAudited())
        return;
    TFrmHR_EmployeChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    if (picker.EmployeSN.isEmpty())
        return;
    if (!qryHead.isEditing())
        qryHead.edit();
    qryHead.setValue(QStringLiteral("LinkOperator"), picker.EmployeName);
    binder->refresh();
}

void TFrmCK_GoodsZbdDetail::FormClose()
{
    // A header edit that was not saved goes with the window.
    if (qryHead.isEditing() && qryHead.state() == Dataset::State::Edit)
        qryHead.cancel();
    // Called after the cancel, so the base does not meet a pending edit of an existing header. A
    // newly appended header is in another state and is left to the base.
    TFrmCK_PurchaseImportBase::FormClose();
}

// ---- purchase return

TFrmCK_GoodsCtDetail::TFrmCK_GoodsCtDetail(AppContext& ctx, QWidget* parent)
    : TFrmCK_PurchaseBillBase(ctx, QStringLiteral("CT"), makeLogic<PurchaseReturnLogic>(), parent)
{
    setObjectName(QStringLiteral("TFrmCK_GoodsCtDetail"));
    PageControl1->setTabText(0, QStringLiteral("采购退货"));
    addWarehouseField(QStringLiteral("退货仓"));
    addProviderField(QStringLiteral("供应商"));
    addClerkField();
    addHeaderEdit(QStringLiteral("原始单号"), QStringLiteral("YsBillID"), QStringLiteral("EdtYsBillID"));
    EdtSumMoney = addHeaderMoney(QStringLiteral("总金额"), QStringLiteral("SumMoney"),
                                 QStringLiteral("EdtSumMoney"), true);
    // Has to come before the first combo, which would otherwise create the group with the title
    // for payments.
    addPaymentGroup(true);
    CbCwTuiKuanMode = addPaymentCombo(QStringLiteral("货款处理方式"), QStringLiteral("CwTuiKuanMode"),
                                      QStringLiteral("CbCwTuiKuanMode"));
    // These two choices are fixed, so they are filled once here and not at each showing. The
    // signal is connected further down, so filling cannot trigger refundModeChanged while later
    // fields are still null.
    fillPurchaseCombo(CbCwTuiKuanMode, {PurchaseReturnLogic::cashRefund(), PurchaseReturnLogic::creditRefund()});
    CbCheckOutTypeName = addPaymentCombo(QStringLiteral("收款方式"), QStringLiteral("CheckOutTypeName"),
                                         QStringLiteral("CbCheckOutTypeName"));
    CbCwAccountName = addPaymentCombo(QStringLiteral("收款帐户"), QStringLiteral("CwAccountName"),
                                      QStringLiteral("CbCwAccountName"));
    // The three combos above occupy columns 0 to 5, so the receipt number takes 6 and 7.
    auto* grid = static_cast<QGridLayout*>(GrpPayment->layout());
    EdtCwBillID = new QLineEdit(GrpPayment);
    EdtCwBillID->setObjectName(QStringLiteral("EdtCwBillID"));
    EdtCwBillID->setMinimumHeight(kPurchaseTouchHeight - 8);
    grid->addWidget(new QLabel(QStringLiteral("票号"), GrpPayment), 0, 6);
    grid->addWidget(EdtCwBillID, 0, 7);
    binder->bindText(EdtCwBillID, QStringLiteral("CwBillID"));
    // Connected after addPaymentCombo has bound the combo. Qt calls slots in the order they were
    // connected, so a handler the binder attached to this signal runs first and the bill's field
    // is current when the mode is read.
    connect(CbCwTuiKuanMode, &QComboBox::currentIndexChanged, this,
            [this] { guard([this] { refundModeChanged(); }); });
    setLineColumns({textColumn("GoodsID", "货品编码"), textColumn("GoodsName", "品名规格"),
                    textColumn("UnitID", "单位"), numberColumn("RealNumber", "数量"),
                    numberColumn("Price", "单价"), numberColumn("AgioRate", "折扣率"),
                    numberColumn("SumMoney", "金额", true), textColumn("memo", "原因", false)});
    addPriceTrack();
}

PurchaseReturnLogic& TFrmCK_GoodsCtDetail::own()
{
    return static_cast<PurchaseReturnLogic&>(logic());
}

void TFrmCK_GoodsCtDetail::refundModeChanged()
{
    // The receipt fields belong to the cash refund only.
    const bool cash = own().isCashRefund();
    // Labels are looked up by object name because no member keeps them. A name that is not found
    // is skipped without notice, so a changed label name in addPaymentCombo would leave its label
    // visible beside a hidden field.
    for (const char* name : {"LblCheckOutTypeName", "LblCwAccountName", "LblCwBillID"})
        if (auto* l = GrpPayment->findChild<QLabel*>(QString::fromLatin1(name)))
            l->setVisible(cash);
    CbCheckOutTypeName->setVisible(cash);
    CbCwAccountName->setVisible(cash);
    EdtCwBillID->setVisible(cash);
}

// Sets visibility again whenever the state is refreshed, since moving to another bill need not
// change the combo's index and so may send no signal.
void TFrmCK_GoodsCtDetail::refreshKindState(bool open)
{
    TFrmCK_PurchaseBillBase::refreshKindState(open);
    refundModeChanged();
}

// ---- order picker

TFrmCK_ChoiceCGOrder::TFrmCK_ChoiceCGOrder(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmCK_ChoiceCGOrder"));
    setWindowTitle(QStringLiteral("选择采购订单"));
    // Enter has to confirm the selected order here instead of moving on to the next widget.
    setEnterMovesFocus(false);
    resize(720, 480);
    auto* layout = new QVBoxLayout(this);
    // The five columns must match the header labels below and the cells built in FormShow, in
    // number and order.
    OrderGrid = new QTableWidget(0, 5, this);
    OrderGrid->setObjectName(QStringLiteral("OrderGrid"));
    OrderGrid->setHorizontalHeaderLabels({QStringLiteral("流水单号"), QStringLiteral("供应商"),
                                          QStringLiteral("联系人"), QStringLiteral("业务员"),
                                          QStringLiteral("到货日期")});
    OrderGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    OrderGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    OrderGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OrderGrid->horizontalHeader()->setStretchLastSection(true);
    OrderGrid->verticalHeader()->setDefaultSectionSize(40);
    OrderGrid->verticalHeader()->hide();
    // The filter gets Enter and Esc before the table can handle them itself while it has the
    // focus.
    OrderGrid->installEventFilter(this);
    layout->addWidget(OrderGrid, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    BtnOk = new QPushButton(QStringLiteral("Enter 确定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnClose = new QPushButton(QStringLiteral("Esc 关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    for (QPushButton* b : {BtnOk, BtnClose}) {
        b->setMinimumSize(120, kPurchaseTouchHeight);
        row->addWidget(b);
    }
    layout->addLayout(row);
    // Button, double click and Enter end in the same handler, so a choice is made in one place.
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { guard([this] { BtnCloseClick(); }); });
    connect(OrderGrid, &QTableWidget::doubleClicked, this,
            [this] { guard([this] { BtnOkClick(); }); });
}

// Reads the open orders afresh at each showing and clears the previous choice, so a reopened
// picker cannot return an old number.
void TFrmCK_ChoiceCGOrder::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    BillID.clear();
    m_orders = openPurchaseOrders(ctx().branch());
    OrderGrid->setRowCount(int(m_orders.size()));
    // Grid row r shows m_orders[r], and BtnOkClick relies on that. Turning on sorting in the table
    // would break the match and return the wrong order.
    for (int r = 0; r < m_orders.size(); ++r) {
        const OpenOrder& o = m_orders[r];
        const QStringList cells{o.billId, o.providerName, o.linkOperator, o.bzOperator, o.bzDate};
        for (int c = 0; c < cells.size(); ++c)
            OrderGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    OrderGrid->resizeColumnsToContents();
    // The first row is selected and the table focused, so Enter works straight away. An empty list
    // has nothing to select.
    if (!m_orders.isEmpty())
        OrderGrid->selectRow(0);
    OrderGrid->setFocus();
}

// Without a current row currentRow() is -1: the click does nothing and the dialog stays open.
// BillID is set before accept() so the caller can read it as soon as the dialog ends.
void TFrmCK_ChoiceCGOrder::BtnOkClick()
{
    const int r = OrderGrid->currentRow();
    if (r < 0 || r >= m_orders.size())
        return;
    BillID = m_orders[r].billId;
    accept();
}

// Clears the number because callers look at BillID and not at the dialog's result.
void TFrmCK_ChoiceCGOrder::BtnCloseClick()
{
    BillID.clear();
    reject();
}

bool TFrmCK_ChoiceCGOrder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main Enter key and Key_Enter the one on the keypad. Returning true
        // ends the handling, so the table does not react to the same key again.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guard([this] { BtnOkClick(); });
            return true;
        }
        if (key == Qt::Key_Escape) {
            guard([this] { BtnCloseClick(); });
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
