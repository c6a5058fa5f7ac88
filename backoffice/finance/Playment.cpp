/*
 * Shows what is owed to providers and takes the payment for one of them. In the list window, the
 * chosen tree node decides which query fills the bill grid, and the grid's current row supplies
 * the provider or the bill for the windows opened from it. The payment window must be given its
 * provider before it is shown, because showing it opens the provider's bills. From then on its
 * logic object holds the ticks and the totals, and the edits display them. A finished payment sets
 * Result to "y", which tells the list to query again.
 */
#include "Playment.h"

#include "Gathering.h"
#include "app/AppContext.h"
#include "app/Prompt.h"
#include "app/PubDM.h"
#include "db/ErrorLog.h"
#include "devices/TicketPrinter.h"
#include "report/TFrmRpt_PubReport.h"
#include "ui/DbGrid.h"
#include "ui/GridPrint.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

// ---- payables

TFrmCW_Playment::TFrmCW_Playment(AppContext& ctx, QWidget* parent)
    : DueListWindow(ctx, QStringLiteral("应付款类型"), parent), logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmCW_Playment"));
    setWindowTitle(QStringLiteral("应付款"));
    pgc->setTabText(0, QStringLiteral("应付款"));
    BtnPay = addToolButton(QStringLiteral("BtnPay"), QStringLiteral("采购付款"));
    BtnDetail = addToolButton(QStringLiteral("BtnDetail"), QStringLiteral("单据明细"));
    BtnPrint = addToolButton(QStringLiteral("BtnPrint"), QStringLiteral("打印"));
    BtnExport = addToolButton(QStringLiteral("BtnExport"), QStringLiteral("导出"));
    auto* right = m_right;
    right->addWidget(new QLabel(QStringLiteral("帐单列表"), TabSheet1));
    using C = GridColumn;
    BillGrid = new DbGrid(TabSheet1);
    BillGrid->setObjectName(QStringLiteral("BillGrid"));
    BillGrid->setDataset(&logic.qryBills,
                         {{QStringLiteral("BillID"), QStringLiteral("单号")},
                          {QStringLiteral("ProviderName"), QStringLiteral("供应商")},
                          {QStringLiteral("YingFuMoney"), QStringLiteral("应付金额"), C::Money},
                          {QStringLiteral("LimitDate"), QStringLiteral("付款期限")},
                          {QStringLiteral("LinkOperator"), QStringLiteral("业务员")},
                          {QStringLiteral("Operator"), QStringLiteral("经收人")},
                          {QStringLiteral("CreateDate"), QStringLiteral("采购日期")},
                          {QStringLiteral("Memo"), QStringLiteral("备注")}});
    BillGrid->setFooter(QStringLiteral("YingFuMoney"), {GridFooter::Sum});
    right->addWidget(BillGrid);
    // Every node stores its key under UserRole. The key has to reach CurrentNode first, because
    // ShowBills takes no argument and reads it from there.
    connect(Tv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        guard([this, item] {
            CurrentNode = item->data(0, Qt::UserRole).toString();
            ShowBills();
        });
    });
    connect(BtnPay, &QToolButton::clicked, this, [this] { guard([this] { BtnPayClick(); }); });
    connect(BtnDetail, &QToolButton::clicked, this, [this] { guard([this] { BtnDetailClick(); }); });
    connect(BillGrid, &QTableView::doubleClicked, this, [this] { guard([this] { BtnDetailClick(); }); });
    connect(BtnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(BillGrid); }); });
    connect(BtnPrint, &QToolButton::clicked, this, [this] {
        // The constructor's parameter ctx hides the member function of that name and is not
        // captured, so the call has to go through this.
        guard([this] { PrintGridWithTitle(this->ctx(), BillGrid, QStringLiteral("采购应付款帐单表")); });
    });
}

// The base call comes first because it sets the two dates that ShowBills may read. The tree is
// rebuilt on each show, so providers added since the last one appear.
void TFrmCW_Playment::FormShow()
{
    DueListWindow::FormShow();
    // Without this, a second show would add both top nodes and all providers again.
    Tv->clear();
    auto* overdue = new QTreeWidgetItem(Tv, {QStringLiteral("采购逾期应付款")});
    overdue->setData(0, Qt::UserRole, QStringLiteral("overdue"));
    auto* all = new QTreeWidgetItem(Tv, {QStringLiteral("采购应付款明细")});
    all->setData(0, Qt::UserRole, QStringLiteral("all"));
    for (const auto& p : logic.providers()) {
        auto* node = new QTreeWidgetItem(all, {p.name});
        node->setData(0, Qt::UserRole, p.id);
    }
    Tv->expandAll();
    // Rebuilding the tree clicks no node, so the key is set by hand to match the query that
    // follows.
    CurrentNode = QStringLiteral("overdue");
    ShowBills();
}

// The overdue node ignores the date bar and is measured against today alone. Any other node uses
// the range: "all" passes an empty provider id, while a node keyed "P01" passes "P01". A changed
// date takes effect the next time this runs.
void TFrmCW_Playment::ShowBills()
{
    if (CurrentNode == u"overdue")
        logic.openOverdue(ctx().clock().now().date());
    else
        logic.openPayables(DtBegin->date(), DtEnd->date(),
                           CurrentNode == u"all" ? QString() : CurrentNode);
}

// The current row only supplies the provider; the bill itself is not passed on, since the pop-up
// lists the provider's bills and lets the user tick them.
void TFrmCW_Playment::BtnPayClick()
{
    if (logic.qryBills.isEmpty())
        return;
    TFrmCW_CsCheckout pay(ctx(), this);
    pay.ProviderID = logic.qryBills.text(QStringLiteral("ProviderID"));
    pay.ProviderName = logic.qryBills.text(QStringLiteral("ProviderName"));
    ctx().dialogs().exec(pay);
    // Result starts as "n", so leaving the pop-up without a completed payment skips the query and
    // keeps the list as it was.
    if (pay.Result == u"y")
        ShowBills();
}

// The report is picked by the row's BillType and finds its document by BillID, so bills of
// different types open through the same path.
void TFrmCW_Playment::BtnDetailClick()
{
    if (logic.qryBills.isEmpty())
        return;
    TFrmRpt_PubReport report(ctx(), this);
    report.ReportCode = logic.qryBills.text(QStringLiteral("BillType"));
    report.ReportKey = logic.qryBills.text(QStringLiteral("BillID"));
    ctx().dialogs().exec(report);
}

// ---- purchase payment

TFrmCW_CsCheckout::TFrmCW_CsCheckout(AppContext& ctx, QWidget* parent)
    : SettleWindow(ctx,
                   {QStringLiteral("采购付款"), QStringLiteral("付款确定"), "EdtBillID",
                    QStringLiteral("单号"), QStringLiteral("付款方式"), QStringLiteral("单付金额"),
                    QStringLiteral("预付款＋退货转余额款"), "EdtPayable", QStringLiteral("应付金额"),
                    "EdtPaid", QStringLiteral("今支付金额"), QStringLiteral("合计应付"), QString(),
                    "BillGrid", QStringLiteral("00020002"), QStringLiteral("采购付款")},
                   parent),
      logic(ctx.branch(), finance::CurrentWho(ctx))
{
    setObjectName(QStringLiteral("TFrmCW_CsCheckout"));
    // These four are second names for widgets the base has already built from the texts passed
    // above. They must not be created or deleted here.
    EdtBillID = m_number;
    EdtPayable = m_due;
    EdtPaid = m_today;
    BillGrid = m_grid;
    using C = GridColumn;
    BillGrid->setDataset(&logic.qryBills,
                         {{QStringLiteral("Chosen"), QStringLiteral("选单"), C::Check, false},
                          {QStringLiteral("BillID"), QStringLiteral("单号")},
                          {QStringLiteral("ProviderName"), QStringLiteral("供应商")},
                          {QStringLiteral("SumMoney"), QStringLiteral("单据金额"), C::Money},
                          {QStringLiteral("CheckOutMoney"), QStringLiteral("已付款"), C::Money},
                          {QStringLiteral("YfkMoney"), QStringLiteral("应付款"), C::Money},
                          {QStringLiteral("LimitDate"), QStringLiteral("付款期限")},
                          {QStringLiteral("BzOperator"), QStringLiteral("审核员")}});
    // A tick posted in the grid goes to postChoice, which hands it to the logic instead of posting
    // the row.
    BillGrid->setRowPoster([this] { postChoice(); });
}

// ProviderID and ProviderName must be set by now. The amounts are zeroed before the bills are
// opened, so the early exit for a missing provider leaves no blank totals behind its message.
void TFrmCW_CsCheckout::FormShow()
{
    SettleWindow::FormShow();
    EdtSingle->setText(QStringLiteral("0.00"));
    EdtPrepayment->setText(QStringLiteral("0.00"));
    EdtPayable->setText(QStringLiteral("0.00"));
    fillChoices();
    const QDate today = ctx().clock().now().date();
    if (!logic.open(ProviderID, ProviderName, today)) {
        BtnSave->setEnabled(false);
        ctx().prompt().info(QStringLiteral("该供应商被删除,请新增供应商!"));
        // The zero timer puts the reject on the event loop, so this method returns before the
        // dialog closes. Result stays "n".
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    EdtBillID->setText(logic.documentId());
    EdtCreateDate->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    showTotals();
    // The amount due is not copied in: the user has to type what is paid. showTotals leaves this
    // edit alone, so later sums keep the typed amount.
    EdtPaid->setText(QStringLiteral("0"));
}

// Moves a tick still being edited from the grid row to the logic. It does nothing when no row is
// being edited, so the sum and save steps can call it every time. Unticking bill "B7" gives chosen
// = false and ends in setChosen("B7", false).
void TFrmCW_CsCheckout::postChoice()
{
    Dataset& ds = logic.qryBills;
    if (!ds.isEditing())
        return;
    const QString bill = ds.text(QStringLiteral("BillID"));
    const bool chosen = ds.text(QStringLiteral("Chosen")) == u"y";
    // Both values are read above because cancelling discards the edit. The row is never posted, as
    // the choice belongs to the logic.
    ds.cancel();
    logic.setChosen(bill, chosen);
}

void TFrmCW_CsCheckout::showTotals()
{
    const finance::PurchaseTotals& t = logic.totals();
    EdtSingle->setText(t.chosen.toString(2));
    EdtPrepayment->setText(t.prepayment.toString(2));
    EdtPayable->setText(t.payable().toString(2));
}

// The pending tick goes in first; otherwise the row the user has just changed would be summed with
// its old choice.
void TFrmCW_CsCheckout::SumChosenPurchaseBills()
{
    postChoice();
    logic.SumChosenPurchaseBills();
    showTotals();
}

// The amount is handed over as typed text, and the logic judges it. Its message is shown for
// success and failure alike, but a failure returns with the window still open, the totals
// refreshed and the input kept for another try.
void TFrmCW_CsCheckout::BtnSaveClick()
{
    postChoice();
    finance::PaymentForm form;
    form.paid = EdtPaid->text();
    form.checkTypeId = CbCheckType->currentData().toString();
    form.checkTypeName = CbCheckType->currentText();
    form.keMuId = CbKeMu->currentData().toString();
    form.keMuName = CbKeMu->currentText();
    const finance::PaymentOutcome out = logic.AllocatePurchasePayment(form, ctx().clock().now());
    showTotals();
    ctx().prompt().info(out.message);
    if (!out.ok)
        return;
    // Set before accept, because the list reads it as soon as the dialog's exec returns.
    Result = QStringLiteral("y");
    accept();
}

// The voucher is made from the texts on screen and saves nothing, so it shows whatever amount is
// typed at that moment.
void TFrmCW_CsCheckout::BtnPrintClick()
{
    printVoucher(QStringLiteral("采购付款凭证"),
        {{QStringLiteral("流水单号:"), EdtBillID->text()},
         {QStringLiteral("供 应 商:"), ProviderName},
         {QStringLiteral("单付金额:"), EdtSingle->text()},
         {QStringLiteral("预付退货款:"), EdtPrepayment->text()},
         {QStringLiteral("应付金额:"), EdtPayable->text()},
         {QStringLiteral("今支付金额:"), EdtPaid->text()},
         {QStringLiteral("操 作 员:"), ctx().operatorName()},
         {QStringLiteral("日    期:"), EdtCreateDate->text()}});
}

} // namespace korvane
