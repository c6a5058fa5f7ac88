/*
 * Drives three Qt windows over credit-customer receivables: a list of charges and receipts, the
 * settlement of one customer's charges, and a form for entering a charge by hand. The widgets
 * collect choices and show datasets, while the queries and bookings are left to the logic objects
 * and AddCreditCharge. From the list, the other two windows open as modal dialogs, and the charges
 * are queried again when either returns. The settlement window needs its customer set before it is
 * shown, because showing it opens the logic that supplies its receipt number and totals. The small
 * helpers at the top supply operator identity, voucher layout and input widgets.
 */
#include "Gathering.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "devices/TicketPrinter.h"
#include "ui/DbGrid.h"
#include "ui/GridPrint.h"
#include "app/PubDM.h"
#include "app/Prompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace finance {

// The settlement window calls this once, while it is constructed, to set up its logic; the manual
// charge form calls it again at each save.
FinanceWho CurrentWho(AppContext& ctx)
{
    const Dataset& login = ctx.pubDm().qryLogin;
    return {login.text(QStringLiteral("HotelID")), login.text(QStringLiteral("HotelName")),
            ctx.operatorName(), ctx.machineName()};
}

// Each entry in job.lines is a row, a point size and a text. Caption and value are joined with no
// separator, so a caption has to carry its own colon or padding.
TicketJob VoucherJob(const QString& hotelName, const QString& title,
                     const QList<QPair<QString, QString>>& lines)
{
    TicketJob job;
    job.title = title;
    job.bold = true;
    job.leftMargin = 10;
    job.bodyPointSize = 12;
    job.evenRows = true;
    job.lines.append({0, 13, QStringLiteral("  ") + hotelName});
    job.lines.append({2, 12, QStringLiteral("   ") + title});
    job.lines.append({4, 12, QString(52, QLatin1Char('-'))});
    // The heading occupies rows 0, 2 and 4, so the first pair lands on row 6 and the nth on 4 +
    // 2n; eight pairs run from row 6 to row 20.
    int row = 6;
    for (const auto& [caption, value] : lines) {
        job.lines.append({row, 12, caption + value});
        row += 2;
    }
    return job;
}

// The name is what the user sees and the id travels as item data, which is what a save reads back
// through currentData.
void FillChoices(QComboBox* box, const QList<QPair<QString, QString>>& items, const QString& current)
{
    box->clear();
    for (const auto& [id, name] : items)
        box->addItem(name, id);
    // findData gives -1 when the id is not in the list; the box then stays on the first item,
    // which Qt selects when an empty box is filled.
    const int at = box->findData(current);
    if (at >= 0)
        box->setCurrentIndex(at);
}

// The parent owns the returned edit, so callers keep a plain pointer and never delete it.
QLineEdit* NamedEdit(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

} // namespace finance

// ---- receivables

TFrmCW_Gathering::TFrmCW_Gathering(AppContext& ctx, QWidget* parent)
    : DueListWindow(ctx, QStringLiteral("应收款类型"), parent), logic(ctx.headOffice())
{
    setObjectName(QStringLiteral("TFrmCW_Gathering"));
    setWindowTitle(QStringLiteral("应收款"));
    pgc->setTabText(0, QStringLiteral(">> 应收款"));
    BtnCheckout = addToolButton(QStringLiteral("BtnCheckout"), QStringLiteral("结账"));
    BtnAddCharge = addToolButton(QStringLiteral("BtnAddCharge"), QStringLiteral("记帐"));
    BtnExport = addToolButton(QStringLiteral("BtnExport"), QStringLiteral("导出"));
    BtnPrint = addToolButton(QStringLiteral("BtnPrint"), QStringLiteral("打印"));

    CbClient = new QComboBox(TabSheet1);
    CbClient->setObjectName(QStringLiteral("CbClient"));
    addToBar(new QLabel(QStringLiteral("客户编号"), TabSheet1));
    addToBar(CbClient);
    auto* right = m_right;
    LblTitle = new QLabel(TabSheet1);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    right->addWidget(LblTitle);
    using C = GridColumn;
    ChargeGrid = new DbGrid(TabSheet1);
    ChargeGrid->setObjectName(QStringLiteral("ChargeGrid"));
    ChargeGrid->setDataset(&logic.qryCharges,
                           {{QStringLiteral("CKSN"), QStringLiteral("单号")},
                            {QStringLiteral("CardCode"), QStringLiteral("客户编号")},
                            {QStringLiteral("ClientName"), QStringLiteral("挂帐客户")},
                            {QStringLiteral("GuaZhangMoney"), QStringLiteral("挂帐金额"), C::Money},
                            {QStringLiteral("CheckoutDate"), QStringLiteral("挂帐日期")},
                            {QStringLiteral("CreateTime"), QStringLiteral("挂帐时间")},
                            {QStringLiteral("Operator"), QStringLiteral("经手人")},
                            {QStringLiteral("Memo"), QStringLiteral("备注")}});
    ChargeGrid->setFooter(QStringLiteral("GuaZhangMoney"), {GridFooter::Sum});
    right->addWidget(ChargeGrid);

    auto* receipts = new QWidget(pgc);
    receipts->setObjectName(QStringLiteral("TabSheet2"));
    // The page-change handler below recognises this page by index 1, so it has to remain the
    // second tab.
    pgc->addTab(receipts, QStringLiteral(">> 已收款"));
    auto* split = new QSplitter(Qt::Vertical, receipts);
    ReceiptGrid = new DbGrid(split);
    ReceiptGrid->setObjectName(QStringLiteral("ReceiptGrid"));
    ReceiptGrid->setDataset(&logic.qryReceipts,
                            {{QStringLiteral("ClientName"), QStringLiteral("挂帐客户")},
                             {QStringLiteral("CardValue"), QStringLiteral("结算金额"), C::Money},
                             {QStringLiteral("CheckTypeName"), QStringLiteral("结算方式")},
                             {QStringLiteral("GzCheckDate"), QStringLiteral("结算日期")},
                             {QStringLiteral("CreateTime"), QStringLiteral("结算时间")},
                             {QStringLiteral("GzCheckOperator"), QStringLiteral("经手人")}});
    SettledGrid = new DbGrid(split);
    SettledGrid->setObjectName(QStringLiteral("SettledGrid"));
    SettledGrid->setDataset(&logic.qrySettled,
                            {{QStringLiteral("ClientName"), QStringLiteral("挂帐客户")},
                             {QStringLiteral("CardCode"), QStringLiteral("客户编号")},
                             {QStringLiteral("GzCheckMoney"), QStringLiteral("结算金额"), C::Money},
                             {QStringLiteral("GzCheckDate"), QStringLiteral("结算日期")},
                             {QStringLiteral("GzCheckOperator"), QStringLiteral("经手人")},
                             {QStringLiteral("CheckoutDate"), QStringLiteral("挂帐日期")},
                             {QStringLiteral("Operator"), QStringLiteral("收银员")}});
    (new QVBoxLayout(receipts))->addWidget(split);

    // Customer nodes keep their id under UserRole. The root has none, so clicking it passes an
    // empty id and selects no single customer.
    connect(Tv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        guard([this, item] { ChooseClient(item->data(0, Qt::UserRole).toString(), item->text(0)); });
    });
    // activated fires only when the user picks an entry, so clearing and refilling the box in
    // FormShow does not start a query for each change.
    connect(CbClient, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        guard([this, i] { ChooseClient(CbClient->itemData(i).toString(), CbClient->itemText(i)); });
    });
    // Receipts are queried on entering their tab, not when the window opens, and queried again on
    // every later entry.
    connect(pgc, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            guard([this] { ShowReceipts(); });
    });
    // Master and detail: moving to another receipt reloads the lower grid with the charges filed
    // under that receipt's CardOpLsh.
    connect(&logic.qryReceipts, &Dataset::rowChanged, this, [this] {
        guard([this] { logic.openSettled(logic.qryReceipts.text(QStringLiteral("CardOpLsh"))); });
    });
    connect(BtnCheckout, &QToolButton::clicked, this, [this] { guard([this] { BtnCheckoutClick(); }); });
    connect(BtnAddCharge, &QToolButton::clicked, this, [this] { guard([this] { BtnAddChargeClick(); }); });
    // Export and print both work on ChargeGrid, whichever tab is in front.
    connect(BtnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(ChargeGrid); }); });
    connect(BtnPrint, &QToolButton::clicked, this, [this] {
        guard([this] { PrintGridWithTitle(this->ctx(), ChargeGrid, QStringLiteral("挂帐应收款帐单表")); });
    });
}

// The tree and the box are filled from the same customer list, so either can drive ChooseClient.
// The base FormShow runs first, and the closing ChooseClient call loads the charges for the root.
void TFrmCW_Gathering::FormShow()
{
    DueListWindow::FormShow();
    Tv->clear();
    CbClient->clear();
    // This entry carries an empty id just as the tree root does, so both lead to the same
    // unfiltered selection.
    CbClient->addItem(QStringLiteral("全部"), QString());
    auto* root = new QTreeWidgetItem(Tv, {QStringLiteral("挂帐应收款")});
    const QString hotel = ctx().pubDm().qryLogin.text(QStringLiteral("HotelID"));
    for (const finance::CreditCustomer& c : logic.customers(hotel)) {
        auto* node = new QTreeWidgetItem(root, {c.unitName});
        node->setData(0, Qt::UserRole, c.wldwId);
        CbClient->addItem(c.unitName, c.wldwId);
    }
    Tv->expandAll();
    ChooseClient({}, root->text(0));
}

// CurrentClient, not the selection in the tree or the box, is what both queries filter by, so it
// must be set before either list is loaded.
void TFrmCW_Gathering::ChooseClient(const QString& wldwId, const QString& text)
{
    CurrentClient = wldwId;
    LblTitle->setText(text + QStringLiteral("应收款帐单"));
    ShowCharges();
    // Receipts that were never opened are left alone; the tab switch will load them for the
    // customer current at that time.
    if (logic.qryReceipts.isOpen())
        ShowReceipts();
}

void TFrmCW_Gathering::ShowCharges()
{
    logic.openCharges(DtBegin->date(), DtEnd->date(), CurrentClient);
}

void TFrmCW_Gathering::ShowReceipts()
{
    logic.openReceipts(DtBegin->date(), DtEnd->date(), CurrentClient);
    // An empty receipt list has no current row to read CardOpLsh from, so a null id is passed
    // explicitly instead of relying on a row change.
    logic.openSettled(logic.qryReceipts.isEmpty()
                          ? QString()
                          : logic.qryReceipts.text(QStringLiteral("CardOpLsh")));
}

void TFrmCW_Gathering::BtnCheckoutClick()
{
    if (logic.qryCharges.isEmpty())
        return;
    TFrmHY_GuazhangCheckout checkout(ctx(), this);
    // The customer comes from the current charge row and not from CurrentClient, so settlement
    // also works while the root is selected. CardCode in that row serves as the customer id.
    checkout.WldwID = logic.qryCharges.text(QStringLiteral("CardCode"));
    checkout.ClientName = logic.qryCharges.text(QStringLiteral("ClientName"));
    ctx().dialogs().exec(checkout);
    // Reloaded whatever the dialog's result, since Result is not examined here.
    ShowCharges();
}

void TFrmCW_Gathering::BtnAddChargeClick()
{
    TFrmCW_GatheringAdd add(ctx(), this);
    // The dialog borrows this dataset to refresh it after each saved charge. It lives on this
    // stack frame, so the window's logic outlasts it.
    add.Charges = &logic.qryCharges;
    ctx().dialogs().exec(add);
    ShowCharges();
}

// ---- settlement

TFrmHY_GuazhangCheckout::TFrmHY_GuazhangCheckout(AppContext& ctx, QWidget* parent)
    : SettleWindow(ctx,
                   {QStringLiteral("挂帐客户结算"), QStringLiteral("收款"), "EdtCKSN",
                    QStringLiteral("结帐单号"), QStringLiteral("收款方式"), QStringLiteral("单收金额"),
                    QStringLiteral("预收款"), "EdtReceivable", QStringLiteral("应收金额"),
                    "EdtReceived", QStringLiteral("今实收金额"), QStringLiteral("合计应收"),
                    QStringLiteral("今实收金额可以大于挂帐金额,多收部分转为该客户的预收款。"),
                    "ChargeGrid", QStringLiteral("00010010"), QStringLiteral("挂帐结算")},
                   parent),
      logic(ctx.branch(), ctx.headOffice(), finance::CurrentWho(ctx))
{
    setObjectName(QStringLiteral("TFrmHY_GuazhangCheckout"));
    // These are further names for edits and a grid the base class already built; no new widgets
    // are created.
    EdtCKSN = m_number;
    EdtReceivable = m_due;
    EdtReceived = m_today;
    ChargeGrid = m_grid;
    using C = GridColumn;
    ChargeGrid->setDataset(&logic.qryCharges,
                           {{QStringLiteral("Chosen"), QStringLiteral("选单"), C::Check, false},
                            {QStringLiteral("CKSN"), QStringLiteral("挂帐单号")},
                            {QStringLiteral("CardValue"), QStringLiteral("挂帐总额"), C::Money},
                            {QStringLiteral("GzCheckMoney"), QStringLiteral("已交金额"), C::Money},
                            {QStringLiteral("GuaZhangMoney"), QStringLiteral("还欠金额"), C::Money},
                            {QStringLiteral("CheckoutDate"), QStringLiteral("挂帐日期")},
                            {QStringLiteral("Operator"), QStringLiteral("挂帐批准人")}});
    // Posting a grid row goes through postChoice, so a tick reaches the logic as a choice and is
    // not posted as an edit of the charge row.
    ChargeGrid->setRowPoster([this] { postChoice(); });
}

// WldwID and ClientName must be set by now. logic.open has to come before the receipt number and
// totals are read, and one clock reading serves both the logic and the date shown.
void TFrmHY_GuazhangCheckout::FormShow()
{
    SettleWindow::FormShow();
    setWindowTitle(QStringLiteral(">> ") + ClientName + u'(' + WldwID + QStringLiteral(") "));
    fillChoices();
    const QDateTime now = ctx().clock().now();
    logic.open(WldwID, ClientName, now);
    EdtCKSN->setText(logic.receiptNumber());
    EdtCreateDate->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
    showTotals();
}

// Moves a pending tick from the grid's edit buffer into the logic. With no edit in progress it
// does nothing, so the callers can run it unconditionally.
void TFrmHY_GuazhangCheckout::postChoice()
{
    Dataset& ds = logic.qryCharges;
    if (!ds.isEditing())
        return;
    const QString key = ds.text(QStringLiteral("CardOpLsh"));
    const bool chosen = ds.text(QStringLiteral("Chosen")) == u"y";
    // Key and tick are read before this line because cancelling discards the edited values;
    // setChosen then records the choice under the charge's CardOpLsh.
    ds.cancel();
    logic.setChosen(key, chosen);
}

// Refreshes the three calculated amounts from the logic, with two decimals. The amount received is
// the user's input and is left untouched.
void TFrmHY_GuazhangCheckout::showTotals()
{
    const finance::CreditTotals& t = logic.totals();
    EdtSingle->setText(t.chosen.toString(2));
    EdtPrepayment->setText(t.prepayment.toString(2));
    EdtReceivable->setText(t.receivable().toString(2));
}

// The pending tick is posted first, otherwise a box just ticked but not yet left would be missing
// from the sum.
void TFrmHY_GuazhangCheckout::SumChosenCreditBills()
{
    postChoice();
    logic.SumChosenCreditBills();
    showTotals();
}

// The received amount is handed over as typed text, and AllocateCreditReceipt decides the outcome.
// A refusal leaves the window open with the entries in place; success sets Result to y and closes
// it.
void TFrmHY_GuazhangCheckout::BtnSaveClick()
{
    postChoice();
    finance::ReceiptForm form;
    form.received = EdtReceived->text();
    form.checkTypeId = CbCheckType->currentData().toString();
    form.checkTypeName = CbCheckType->currentText();
    form.keMuId = CbKeMu->currentData().toString();
    form.keMuName = CbKeMu->currentText();
    form.zhaiYaoId = CbZhaiYao->currentData().toString();
    form.zhaiYaoName = CbZhaiYao->currentText();
    const finance::ReceiptOutcome out = logic.AllocateCreditReceipt(form, ctx().clock().now());
    // Totals and receipt number are read back on success and on failure alike, before the message
    // appears, so the screen matches the logic while the user reads it.
    showTotals();
    EdtCKSN->setText(logic.receiptNumber());
    ctx().prompt().info(out.message);
    if (!out.ok)
        return;
    Result = QStringLiteral("y");
    accept();
}

// The voucher is built from the texts on screen, so the received amount prints exactly as it was
// typed.
void TFrmHY_GuazhangCheckout::BtnPrintClick()
{
    printVoucher(QStringLiteral("挂帐收款凭证"),
        {{QStringLiteral("流水单号:"), EdtCKSN->text()},
         {QStringLiteral("挂帐单位:"), ClientName},
         {QStringLiteral("单收金额:"), EdtSingle->text()},
         {QStringLiteral("预 收 款:"), EdtPrepayment->text()},
         {QStringLiteral("应收金额:"), EdtReceivable->text()},
         {QStringLiteral("今收金额:"), EdtReceived->text()},
         {QStringLiteral("操 作 员:"), ctx().operatorName()},
         {QStringLiteral("日    期:"), EdtCreateDate->text()}});
}

// ---- manual charge

TFrmCW_GatheringAdd::TFrmCW_GatheringAdd(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmCW_GatheringAdd"));
    setWindowTitle(QStringLiteral("挂帐客户记帐"));
    setWindowFlag(Qt::FramelessWindowHint);
    pgc->setTabText(0, QStringLiteral("挂帐客户记帐"));
    btnDel->hide();
    BtnSave->setText(QStringLiteral("PgDn 确定"));
    BtnExit->setText(QStringLiteral("Esc 放弃"));
    auto* form = new QFormLayout(TabSheet1);
    CbClient = new QComboBox(TabSheet1);
    CbClient->setObjectName(QStringLiteral("CbClient"));
    EdtAmount = finance::NamedEdit(TabSheet1, "EdtAmount", false);
    EdtOriginalNo = finance::NamedEdit(TabSheet1, "EdtOriginalNo", false);
    EdtMemo = finance::NamedEdit(TabSheet1, "EdtMemo", false);
    form->addRow(QStringLiteral("挂帐客户"), CbClient);
    form->addRow(QStringLiteral("记帐金额"), EdtAmount);
    form->addRow(QStringLiteral("原始单号"), EdtOriginalNo);
    form->addRow(QStringLiteral("备注"), EdtMemo);
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

void TFrmCW_GatheringAdd::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // A save copies CurBusinessDate and CurShiftName into the charge, so they are settled before
    // the user can enter anything.
    EnsureBusinessDate();
    EdtAmount->setText(QStringLiteral("0"));
    CbClient->clear();
    // If the head office cannot be opened the customer list stays empty, and a save then stops at
    // the check for a chosen customer.
    if (!ctx().headOffice().isOpen() && !ctx().pubDm().openHeadOffice())
        return;
    for (const auto& [id, name] : finance::ChargeableCustomers(ctx().headOffice()))
        CbClient->addItem(name, id);
}

void TFrmCW_GatheringAdd::keyPressEvent(QKeyEvent* event)
{
    // PageDown saves, matching the button caption, and is consumed here; other keys go on to the
    // base window.
    if (event->key() == Qt::Key_PageDown) {
        guard([this] { BtnSaveClick(); });
        return;
    }
    TFrmPub_UntPopWin::keyPressEvent(event);
}

void TFrmCW_GatheringAdd::BtnSaveClick()
{
    if (CbClient->currentIndex() < 0) {
        ctx().prompt().info(QStringLiteral("请挂帐客户!"));
        return;
    }
    // Starts true so that an empty amount counts as a valid zero: both an empty field and -50 lead
    // to the confirmation question. Text that fails to parse skips the question and goes on to
    // AddCreditCharge.
    bool number = true;
    const QString typed = EdtAmount->text().trimmed();
    const Money amount = typed.isEmpty() ? Money() : Money::fromString(typed, &number);
    if (number && amount <= Money() &&
        !ctx().prompt().ask(QStringLiteral("记帐金额<=0,确认继续吗"), Prompt::Icon::Question))
        return;
    // Checked again at save time because the connection may have closed since the form was shown;
    // it is reopened if possible, and nothing is booked without it.
    if (!ctx().headOffice().isOpen() && !ctx().pubDm().openHeadOffice()) {
        ctx().prompt().warn(QStringLiteral("网络问题,不能连接总店数据库!"));
        return;
    }
    finance::ManualCharge c;
    c.wldwId = CbClient->currentData().toString();
    // The trimmed text is passed on, not the parsed Money, which serves only the question above.
    c.amount = typed;
    c.originalNo = EdtOriginalNo->text();
    c.memo = EdtMemo->text();
    c.businessDate = CurBusinessDate;
    c.shiftName = CurShiftName;
    const finance::ChargeOutcome out =
        finance::AddCreditCharge(ctx().headOffice(), finance::CurrentWho(ctx()), c, ctx().clock().now());
    ctx().prompt().info(out.message);
    if (!out.ok)
        return;
    // After a booked charge the form stays open with the customer still selected, ready for
    // another entry. A refused one returns earlier and keeps what was typed.
    EdtAmount->setText(QStringLiteral("0"));
    EdtOriginalNo->clear();
    EdtMemo->clear();
    // Charges is optional: without a caller's list, or with one that is not open, the refresh is
    // skipped.
    if (Charges && Charges->isOpen())
        Charges->refresh();
}

} // namespace korvane
