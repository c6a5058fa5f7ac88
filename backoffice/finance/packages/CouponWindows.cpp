/*
 * Lets the cashier keep coupon batches and sell coupons through a list window and two dialogs. The
 * list hands its own dataset to the registration dialog by reference, so both share one cursor and
 * one edit state, and the list is reopened once that dialog closes. The sale dialog works without
 * that dataset: it passes its document to confirmCouponSale() and reports through saved() whether
 * the lists need reloading. Mode, TypeID and CurBusinessDate are set on a dialog before it is
 * executed. Database errors on writing are caught where they occur, logged and answered with a
 * message.
 */
#include "CouponWindows.h"

#include "PackageWidgets.h"
#include "db/ErrorLog.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

using packages::Kind;
using tpui::Day;


// ---------------------------------------------------------------- coupon window

TFrmTP_TaoQuan::TFrmTP_TaoQuan(AppContext& ctx, QWidget* parent)
    : PackageListWindow(ctx, Kind::TaoQuan, parent)
{
    setObjectName(QStringLiteral("TFrmTP_TaoQuan"));
    btnEdit = addToolButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"));
    DBGrid1->setDataset(&qryList, {{QStringLiteral("OpMode"), QStringLiteral("操作")},
                                   {QStringLiteral("Number"), QStringLiteral("张数"), GridColumn::Integer},
                                   {QStringLiteral("StartDateTime"), QStringLiteral("开始日期")},
                                   {QStringLiteral("EndDateTime"), QStringLiteral("结束日期")},
                                   {QStringLiteral("Operator"), QStringLiteral("登记员")},
                                   {QStringLiteral("CreateDateTime"), QStringLiteral("登记时间")},
                                   {QStringLiteral("Memo"), QStringLiteral("备注")}});
    // Only the caption is fixed here. The figure under 张数 is set by openList(), as it depends on
    // the chosen type and on what has been written since.
    DBGrid1->setFooter(QStringLiteral("OpMode"), {GridFooter::Caption, QStringLiteral("合 计")});
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    // A double click takes the same route as 编辑 and so meets the same status check.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { guard([this] { btnEditClick(); }); });
}

// Rereads the batches of the chosen type and the footer figure together. The figure comes from
// couponsOnHand() and is not added up from the rows in the grid, so both have to be refreshed
// after a change.
void TFrmTP_TaoQuan::openList()
{
    packages::openBatches(qryList, m_type);
    DBGrid1->setFooter(QStringLiteral("Number"),
                       {GridFooter::Caption,
                        packages::couponsOnHand(ctx().branch(), m_type).toString(2)});
}

void TFrmTP_TaoQuan::showFirstTabButtons(bool first)
{
    PackageListWindow::showFirstTabButtons(first);
    // btnEdit is added by this class, so the base call above does not cover it.
    btnEdit->setVisible(first);
}

// With "add" the dialog appends a new batch as soon as it is shown; any other mode shows the
// current row.
void TFrmTP_TaoQuan::openDetail(const QString& mode)
{
    // Gets qryList itself, not a copy: the row selected in the grid is the one edited, and 前项/后项
    // in the dialog move this list's cursor.
    TFrmTP_TaoQuanDetail dialog(ctx(), qryList, this);
    dialog.Mode = mode;
    dialog.TypeID = m_type;
    ctx().dialogs().exec(dialog);
    // Runs however the dialog was closed, because it can save several batches before closing and
    // returns no sign of having done so.
    openList();
}

void TFrmTP_TaoQuan::btnAddClick()
{
    openDetail(QStringLiteral("add"));
}

void TFrmTP_TaoQuan::btnEditClick()
{
    // With no batch or no current row there is nothing to act on, and the click ends without a
    // message.
    if (qryList.isEmpty() || qryList.row() < 0)
        return;
    if (!packages::batchEditable(qryList.text(QStringLiteral("OpMode")))) {
        ctx().prompt().info(QStringLiteral("不是正常或报废状态,不能编辑!"));
        return;
    }
    openDetail(QStringLiteral("mod"));
}

void TFrmTP_TaoQuan::btnDelClick()
{
    if (qryList.isEmpty() || qryList.row() < 0)
        return;
    // Goes by the status the list last read and spares the question for a batch that cannot go.
    // The deletion itself works by TaoQuanID and gives its own answer.
    if (!packages::batchEditable(qryList.text(QStringLiteral("OpMode")))) {
        ctx().prompt().info(QStringLiteral("不是正常或报废状态,不能删除!"));
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("确认要删除吗?"), Prompt::Icon::Question))
        return;
    // Stays false when the call declines the batch and when it throws, so both end in the same
    // message; only the exception is logged as well.
    bool deleted = false;
    try {
        deleted = packages::deleteEditableBatch(ctx().branch(), qryList.text(QStringLiteral("TaoQuanID")));
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("删除套券"), e);
    }
    if (!deleted)
        ctx().prompt().info(QStringLiteral("删除失败!"));
    // Also after a failure, so that the grid shows the batches as they are now.
    openList();
}

void TFrmTP_TaoQuan::btnSaleClick()
{
    TFrmTP_TaoQuanSaleDetail dialog(ctx(), this);
    dialog.CurBusinessDate = CurBusinessDate;
    ctx().dialogs().exec(dialog);
    // A cancelled sale changed nothing, so both reloads are skipped. After a confirmed one the
    // sales and the coupon footer are each read again.
    if (dialog.saved()) {
        openSalesOfPeriod();
        openList();
    }
}

// ---------------------------------------------------------------- batch registration

TFrmTP_TaoQuanDetail::TFrmTP_TaoQuanDetail(AppContext& ctx, Dataset& batches, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), m_batches(batches)
{
    setObjectName(QStringLiteral("TFrmTP_TaoQuanDetail"));
    setWindowTitle(QStringLiteral("套券登记"));
    pgc->setTabText(0, QStringLiteral("套券登记"));
    auto* form = new QGridLayout(TabSheet1);
    EdtTaoQuanID = tpui::edit(TabSheet1, QStringLiteral("EdtTaoQuanID"), true);
    CmbType = tpui::combo(TabSheet1, QStringLiteral("CmbType"));
    EdtStartDate = tpui::edit(TabSheet1, QStringLiteral("EdtStartDate"));
    EdtEndDate = tpui::edit(TabSheet1, QStringLiteral("EdtEndDate"));
    EdtStartDate->setToolTip(QStringLiteral("日期格式為:yyyy-mm-dd"));
    EdtEndDate->setToolTip(QStringLiteral("日期格式為:yyyy-mm-dd"));
    EdtNumber = tpui::edit(TabSheet1, QStringLiteral("EdtNumber"));
    EdtMemo = tpui::edit(TabSheet1, QStringLiteral("EdtMemo"));
    tpui::place(form, 0, 0, QStringLiteral("套券编号"), EdtTaoQuanID);
    tpui::place(form, 1, 0, QStringLiteral("套券类别"), CmbType);
    tpui::place(form, 2, 0, QStringLiteral("开始日期"), EdtStartDate);
    tpui::place(form, 3, 0, QStringLiteral("结束日期"), EdtEndDate);
    tpui::place(form, 4, 0, QStringLiteral("套券张数"), EdtNumber);
    tpui::place(form, 5, 0, QStringLiteral("备注"), EdtMemo);
    form->setRowStretch(6, 1);

    // The cast gives null if the panel's layout is of another kind; the buttons are then still
    // created, only not placed in a row.
    auto* bar = qobject_cast<QHBoxLayout*>(Panel1->layout());
    auto panelButton = [&](const QString& name, const QString& caption, int at) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(name);
        // An auto-default button in a dialog can be pressed by Enter from an input field, which
        // must not start a new batch or change the row.
        b->setAutoDefault(false);
        if (bar)
            bar->insertWidget(at, b);
        return b;
    };
    // The positions build on each other: once 新增 stands at 0 the panel's own items move up by one,
    // so 3 and 4 count from the shifted row. Changing the order of these calls changes the layout.
    btnAdd = panelButton(QStringLiteral("btnAdd"), QStringLiteral("新增"), 0);
    btnPrior = panelButton(QStringLiteral("btnPrior"), QStringLiteral("前项"), 3);
    btnNext = panelButton(QStringLiteral("btnNext"), QStringLiteral("后项"), 4);

    // BtnSaveClick() posts the dataset and not the widgets, so what is typed has to get there
    // through these bindings. The dataset moves without the binder, which is why refresh() follows
    // each append, cancel or move.
    m_binder = new FieldBinder(&m_batches, this);
    m_binder->bindText(EdtTaoQuanID, QStringLiteral("TaoQuanID"));
    m_binder->bindCombo(CmbType, QStringLiteral("CheckTypeID"));
    // Ten characters is the length of a yyyy-mm-dd date such as 2024-03-10, and BtnSaveClick()
    // accepts no other length.
    m_binder->bindText(EdtStartDate, QStringLiteral("StartDateTime"), 10);
    m_binder->bindText(EdtEndDate, QStringLiteral("EndDateTime"), 10);
    m_binder->bindInteger(EdtNumber, QStringLiteral("Number"));
    m_binder->bindText(EdtMemo, QStringLiteral("Memo"), 200);

    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { guard([this] { btnPriorClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { guard([this] { btnNextClick(); }); });
    resize(520, 380);
}

// The dataset belongs to the list window and outlives this dialog, so an open edit would remain
// there. When FormClose() has already cancelled it, isEditing() is false and nothing happens here.
TFrmTP_TaoQuanDetail::~TFrmTP_TaoQuanDetail()
{
    // Closing leaves no batch half-edited, however the window was closed.
    if (m_batches.isEditing())
        m_batches.cancel();
}

void TFrmTP_TaoQuanDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // The types are loaded before the binder refreshes, since the batch's CheckTypeID can only be
    // matched to an entry that exists. Clearing first keeps a second showing from doubling the
    // entries.
    CmbType->clear();
    for (const packages::TypeRow& t : packages::loadTypes(ctx().branch(), Kind::TaoQuan))
        CmbType->addItem(t.name, t.id);
    // btnAddClick() refreshes the binder itself once the new batch is in place.
    if (Mode == u"add")
        btnAddClick();
    else
        m_binder->refresh();
}

void TFrmTP_TaoQuanDetail::FormClose()
{
    if (m_batches.isEditing())
        m_batches.cancel();
}

void TFrmTP_TaoQuanDetail::btnAddClick()
{
    // One pending batch at a time: appending now would leave the unsaved entries behind, so the
    // operator has to save first.
    if (m_batches.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存,再新增!"));
        return;
    }
    packages::appendBatch(m_batches, ctx().branch(), TypeID, tpui::venueHotelId(ctx()),
                          tpui::stampOf(ctx()));
    m_binder->refresh();
    EdtNumber->setFocus();
}

void TFrmTP_TaoQuanDetail::BtnSaveClick()
{
    const auto date = [](const QLineEdit* e) { return e->text().trimmed(); };
    // Holds the first check that fails, and only that one is reported. Length is tested before
    // validity: 2024-3-5 has eight characters and is treated as not entered, while 2024-02-30 has
    // ten and is then turned down as no real date.
    QString refusal;
    if (EdtTaoQuanID->text().trimmed().isEmpty())
        refusal = QStringLiteral("请输入套票编号!");
    else if (tpui::comboId(CmbType).isEmpty())
        refusal = QStringLiteral("请选择套票类型!");
    else if (date(EdtStartDate).size() != 10)
        refusal = QStringLiteral("请输入开始日期!");
    else if (date(EdtEndDate).size() != 10)
        refusal = QStringLiteral("请输入结束日期!");
    else if (!QDate::fromString(date(EdtStartDate), Day).isValid())
        refusal = QStringLiteral("开始日期输入不正确!");
    else if (!QDate::fromString(date(EdtEndDate), Day).isValid())
        refusal = QStringLiteral("结束日期输入不正确!");
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    if (m_batches.isEmpty() || m_batches.row() < 0)
        return;
    try {
        // After an earlier save or a move the row is merely being browsed, so it is put into edit
        // state before posting.
        if (!m_batches.isEditing())
            m_batches.edit();
        // "前项"/"后项" reach sold batches too: the save refuses them as "编辑" does.
        packages::postBatch(m_batches);
    } catch (const packages::BatchNotEditable& e) {
        // The fields are filled again from the dataset, and the exception brings its own text. The
        // window stays open, so another batch can be chosen.
        m_binder->refresh();
        ctx().prompt().info(e.message());
        return;
    } catch (const DbError& e) {
        // Each DbError gets the message about a duplicate number, while its actual cause goes to
        // the log. This handler does not cancel the dataset, so the entries can be corrected and
        // saved again.
        LogCaughtError(QStringLiteral("套券登记"), e);
        ctx().prompt().info(QStringLiteral("套票编码重复,保存失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmTP_TaoQuanDetail::btnDelClick()
{
    if (m_batches.isEmpty() || m_batches.row() < 0)
        return;
    // A batch still being inserted is not in the database yet. Cancelling is enough, without a
    // question, and the window stays open.
    if (m_batches.state() == Dataset::State::Insert) {
        m_batches.cancel();
        m_binder->refresh();
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("确认要删除此套票吗?"), Prompt::Icon::Question))
        return;
    bool deleted = false;
    try {
        // A sold batch stays, whichever window reached it.
        deleted = packages::deleteEditableBatch(ctx().branch(), m_batches.text(QStringLiteral("TaoQuanID")));
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("删除套券"), e);
    }
    if (!deleted) {
        ctx().prompt().info(QStringLiteral("删除失败!"));
        return;
    }
    // This dialog does not take the deleted row out of the shared dataset. Closing returns to
    // openDetail(), which reopens the list and so drops it.
    accept();
}

// Unsaved input is discarded without a question, because the cursor must not leave a row that is
// being edited. The binder then shows the row arrived at.
void TFrmTP_TaoQuanDetail::btnPriorClick()
{
    if (m_batches.isEditing())
        m_batches.cancel();
    m_batches.prior();
    m_binder->refresh();
}

void TFrmTP_TaoQuanDetail::btnNextClick()
{
    if (m_batches.isEditing())
        m_batches.cancel();
    m_batches.next();
    m_binder->refresh();
}

// ---------------------------------------------------------------- coupon sale

TFrmTP_TaoQuanSaleDetail::TFrmTP_TaoQuanSaleDetail(AppContext& ctx, QWidget* parent)
    : PackageSaleWindow(ctx, Kind::TaoQuan, parent)
{
    setObjectName(QStringLiteral("TFrmTP_TaoQuanSaleDetail"));
    // The input fields, pickers and BtnExit come from PackageSaleWindow; this constructor adds
    // only the confirm button and arranges them all.
    btnOk = tpui::button(this, QStringLiteral("btnOk"), QStringLiteral("确定"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    box->addLayout(form);
    tpui::place(form, 0, 0, QStringLiteral("销售单号"), EdtBillID);
    tpui::place(form, 0, 1, QStringLiteral("日期"), EdtCreateDate);
    tpui::place(form, 1, 0, QStringLiteral("套券类型"), CmbType);
    tpui::place(form, 1, 1, QStringLiteral("套券张数"), EdtCount);
    tpui::place(form, 2, 0, QStringLiteral("销售金额"), EdtSumMoney);
    tpui::place(form, 3, 0, QStringLiteral("收款/付款去向"), CmbAccount);
    tpui::place(form, 3, 1, QStringLiteral("收款/付款方式"), CmbCheckType);
    tpui::place(form, 4, 0, QStringLiteral("记帐科目"), tpui::pickerRow(EdtKeMuName, btnKeMu));
    tpui::place(form, 4, 1, QStringLiteral("摘要"), tpui::pickerRow(EdtZhaiYaoName, btnZhaiYao));
    auto* buttons = new QHBoxLayout;
    box->addLayout(buttons);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(BtnExit);
    connect(btnOk, &QPushButton::clicked, this, [this] { guard([this] { btnOkClick(); }); });
    resize(720, 300);
}

void TFrmTP_TaoQuanSaleDetail::FormShow()
{
    PackageSaleWindow::FormShow();
    // Cleared after the base has set up the form. An empty count does not convert to a number, so
    // btnOkClick() refuses the sale until one is entered.
    EdtCount->clear();
    EdtSumMoney->clear();
    EdtCount->setFocus();
}

bool TFrmTP_TaoQuanSaleDetail::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the count prices the sale instead of moving on.
    if (watched == EdtCount && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true consumes
        // the key, so the base filter never sees it; everything else is passed on.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guard([this] { EdtCountEnter(); });
            return true;
        }
    }
    return PackageSaleWindow::eventFilter(watched, event);
}

void TFrmTP_TaoQuanSaleDetail::EdtCountEnter()
{
    if (chosenType().id.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请选择套券类型!"));
        return;
    }
    bool ok = false;
    const int count = EdtCount->text().trimmed().toInt(&ok);
    if (!ok) {
        ctx().prompt().info(QStringLiteral("请输入套券张数!"));
        return;
    }
    // Type price times count: 3 coupons at 88 give 264.00. This is a proposal the cashier may
    // overwrite, and btnOkClick() does not work it out again. Zero or a negative count is priced
    // here as well and refused only on confirming.
    EdtSumMoney->setText((chosenType().saleValue * count).toString(2));
    EdtSumMoney->setFocus();
}

void TFrmTP_TaoQuanSaleDetail::btnOkClick()
{
    bool countOk = false, amountOk = false;
    const int count = EdtCount->text().trimmed().toInt(&countOk);
    // The parsed value is dropped, as only amountOk matters here; the sale's data are supplied by
    // document() below.
    Money::fromString(EdtSumMoney->text().trimmed(), &amountOk);
    QString refusal;
    if (chosenType().id.isEmpty())
        refusal = QStringLiteral("请选择套券类型!");
    // Coupons are never taken back, so a sale counts at least one.
    else if (!countOk || count <= 0)
        refusal = QStringLiteral("请输入套券张数!");
    else if (!amountOk)
        refusal = QStringLiteral("请输入销售金额!");
    else
        refusal = checkCommon(QStringLiteral("请选择收款去向!"), QStringLiteral("请选择收款方式!"));
    // An empty text means that every check passed, checkCommon() included, which covers where and
    // how the money is received.
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    try {
        packages::confirmCouponSale(ctx().branch(), document(), tpui::venueHotelId(ctx()),
                                    tpui::stampOf(ctx()));
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("套券销售"), e);
        ctx().prompt().info(QStringLiteral("套票销售失败!"));
        return;
    }
    // Reached only when confirmCouponSale() came back without a DbError. The list window reads
    // this flag after the dialog closes; on an error it stays unset here and the window remains
    // open with its entries.
    m_saved = true;
    ctx().prompt().info(QStringLiteral("套票销售成功!"));
    accept();
}

} // namespace korvane
