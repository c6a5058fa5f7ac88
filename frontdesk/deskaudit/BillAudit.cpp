/*
 * Three front-desk windows for looking at settled bills and changing them afterwards. The audit
 * window lists the bills of the business day or of a query, and moving to another row reloads that
 * bill's lines and payments. The query dialog turns its boxes into a BuiltSelection for the audit
 * window to run, and the fee dialog stores three amounts on the bill whose CKSN the caller sets
 * before showing it. Both dialogs report through a member, Selection or Result, not through the
 * return value of exec. The opening read, a query and a reopening go through loadBills, which
 * mutes the row signal while the list is read.
 */
#include "BillAudit.h"
#include "frontdesk/ordering/LineEditsLogic.h"

#include "DeskAuditParts.h"
#include "ReCheckoutLogic.h"
#include "report/TFrmRpt_PubReport.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/KeyAudit.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

TFrmSN_QryCheckBill::TFrmSN_QryCheckBill(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntQryWin(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmSN_QryCheckBill"));
    setWindowTitle(QStringLiteral("查询窗体"));
    pgc->setTabText(0, QStringLiteral("* 帐单查询"));
    EdtDate = dateBox(GroupBox7, QStringLiteral("EdtDate"));
    auto field = [this](const char* name) {
        auto* e = new QLineEdit(GroupBox7);
        e->setObjectName(QLatin1String(name));
        e->setMinimumHeight(36);
        return e;
    };
    EdtStartTime = field("EdtStartTime");
    EdtEndTime = field("EdtEndTime");
    EdtOperator = field("EdtOperator");
    EdtPosName = field("EdtPosName");
    EdtCksn = field("EdtCksn");
    EdtHand = field("EdtHand");
    CbxBanCi = new QComboBox(GroupBox7);
    CbxBanCi->setObjectName(QStringLiteral("CbxBanCi"));
    RbCksn = new QRadioButton(QStringLiteral("按帐单号排序"), GroupBox7);
    RbCksn->setObjectName(QStringLiteral("RbCksn"));
    RbDishCard = new QRadioButton(QStringLiteral("按卡单号排序"), GroupBox7);
    RbDishCard->setObjectName(QStringLiteral("RbDishCard"));
    RbHand = new QRadioButton(QStringLiteral("按锁牌号排序"), GroupBox7);
    RbHand->setObjectName(QStringLiteral("RbHand"));
    RbCksn->setChecked(true);

    auto* form = new QFormLayout(GroupBox7);
    form->addRow(QStringLiteral("日期"), EdtDate);
    form->addRow(QStringLiteral("开始时间"), EdtStartTime);
    form->addRow(QStringLiteral("结束时间"), EdtEndTime);
    form->addRow(QString(), new QLabel(QStringLiteral("时间格式为:HH:mm"), GroupBox7));
    form->addRow(QStringLiteral("收银班次"), CbxBanCi);
    form->addRow(QStringLiteral("收银员姓名"), EdtOperator);
    form->addRow(QStringLiteral("收银Pos机"), EdtPosName);
    form->addRow(QStringLiteral("结帐单号"), EdtCksn);
    form->addRow(QStringLiteral("锁牌号"), EdtHand);
    auto* order = new QGroupBox(QStringLiteral("排序"), GroupBox7);
    // Adding the radio buttons to this layout moves them from GroupBox7 to `order`. Qt makes radio
    // buttons exclusive among those with the same parent, so all three have to end up in one box.
    auto* orderRow = new QHBoxLayout(order);
    orderRow->addWidget(RbCksn);
    orderRow->addWidget(RbDishCard);
    orderRow->addWidget(RbHand);
    form->addRow(order);
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    useTouchFont(this);
    resize(520, 620);
}

void TFrmSN_QryCheckBill::FormShow()
{
    TFrmPub_UntQryWin::FormShow();
    EdtDate->setDate(ctx().clock().now().date());
    // With these defaults the query carries a time condition, 00:00 to 23:59. It goes away only
    // when both boxes are emptied; BuildBillSelection refuses a single empty one.
    EdtStartTime->setText(QStringLiteral("00:00"));
    EdtEndTime->setText(QStringLiteral("23:59"));
    EdtDate->setEnabled(!queryDateLocked(ctx()));
    guard([this] {
        // Clearing first keeps the names from doubling when the dialog is shown again. The blank
        // entry comes first and is therefore the selected one, and an empty shift adds no
        // condition.
        CbxBanCi->clear();
        CbxBanCi->addItem(QString());
        CbxBanCi->addItems(DeskShiftNames(ctx().branch()));
    });
}

// Turns the boxes into a selection and closes the dialog, even when a time was refused. For a
// start time of 9:30 the user sees the format message and the audit window then lists the whole
// day, because a refused selection carries only the date condition.
void TFrmSN_QryCheckBill::BtnSaveClick()
{
    BillSelection s;
    s.date = EdtDate->date().toString(Qt::ISODate);
    s.startTime = EdtStartTime->text();
    s.endTime = EdtEndTime->text();
    s.shift = CbxBanCi->currentText();
    s.cashier = EdtOperator->text();
    s.terminal = EdtPosName->text();
    s.cksn = EdtCksn->text();
    s.tag = EdtHand->text();
    s.order = RbDishCard->isChecked() ? BillSelection::Order::DishCardSn
              : RbHand->isChecked()   ? BillSelection::Order::Tag
                                      : BillSelection::Order::Cksn;
    BuiltSelection b = BuildBillSelection(s);
    if (!b.message.isEmpty())
        ctx().prompt().warn(b.message);
    Selection = b;
    accept();
}

TFrmPub_ChangeFeeMoney::TFrmPub_ChangeFeeMoney(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmPub_ChangeFeeMoney"));
    setWindowTitle(QStringLiteral("小费/发票/赠劵"));
    useTouchFont(this);
    EdtFeeMoney = touchField(this, QStringLiteral("EdtFeeMoney"));
    EdtInvoiceMoney = touchField(this, QStringLiteral("EdtInvoiceMoney"));
    EdtGiftsMoney = touchField(this, QStringLiteral("EdtGiftsMoney"));
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("确定"), 140, 60);
    BtnClose = touchButton(this, QStringLiteral("BtnClose"), QStringLiteral(" 关 闭"), 140, 60);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* grid = new QGridLayout;
    int row = 0;
    for (auto [caption, edit] :
         {std::pair{"余额小费", EdtFeeMoney}, std::pair{"发票", EdtInvoiceMoney},
          std::pair{"赠劵", EdtGiftsMoney}}) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("元"), this), row, 2);
        ++row;
    }
    auto* note = new QLabel(QStringLiteral("结帐后客人如需另给小费、开发票或送赠劵,在此修改金额后按"
                                           "\"确定\"保存。"),
                            this);
    note->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
    resize(480, 360);
}

// Fills the boxes from the stored amounts and keeps the same values in m_shown as the basis for
// the later save. When the bill is not found the boxes stay as they are, and a save ends with the
// error message.
void TFrmPub_ChangeFeeMoney::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    guard([this] {
        if (const std::optional<FeeAmounts> f = m_logic.fees(CKSN)) {
            // Kept as read, not parsed back from the boxes: their text has two decimals, while the
            // save compares with the stored values at four.
            m_shown = *f;
            EdtFeeMoney->setText(f->fee.toString(2));
            EdtInvoiceMoney->setText(f->invoice.toString(2));
            EdtGiftsMoney->setText(f->outGifts.toString(2));
        }
    });
    EdtFeeMoney->setFocus();
}

// Saves the three boxes through FeeMoneyLogic and closes only on success. Each failure returns
// with the dialog still open and Result empty, so the user can correct the input or cancel.
void TFrmPub_ChangeFeeMoney::BtnOkClick()
{
    FeeAmounts a;
    bool okFee = false, okInvoice = false, okGifts = false;
    auto amount = [](QLineEdit* e, bool* ok) {
        const QString t = e->text().trimmed();
        // An empty box counts as a zero amount. The flag has to be set here because fromString is
        // not called on this path and the flag started as false.
        if (t.isEmpty()) {
            *ok = true;
            return Money();
        }
        return Money::fromString(t, ok);
    };
    a.fee = amount(EdtFeeMoney, &okFee);
    a.invoice = amount(EdtInvoiceMoney, &okInvoice);
    a.outGifts = amount(EdtGiftsMoney, &okGifts);
    if (!okFee || !okInvoice || !okGifts) {
        ctx().prompt().warn(QStringLiteral("输入不合法!"));
        return;
    }
    try {
        if (!m_logic.changeFees(CKSN, m_shown, a)) {
            ctx().prompt().warn(QStringLiteral("修改小费/发票/赠劵出错!"));
            return;
        }
    } catch (const OrderBillMovedOn& e) {
        // The bill was reopened or its amounts changed since FormShow read them. m_shown is not
        // read again here, so the dialog has to be shown anew before a save can succeed against
        // the current amounts.
        ctx().prompt().warn(e.message());
        return;
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("changing the tip, invoice and vouchers of a bill"), e);
        ctx().prompt().warn(QStringLiteral("修改小费/发票/赠劵出错!"));
        return;
    }
    Result = QStringLiteral("y");
    accept();
}

void TFrmPub_ChangeFeeMoney::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// m_logic keeps references to the three datasets. They are declared before it in the class, so
// they are constructed first and destroyed last; moving m_logic above them would reverse that.
TFrmOv_CheckBillAudit::TFrmOv_CheckBillAudit(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx, qryCheckOut, qryBuyDish, qryCheckOutDetail)
{
    setObjectName(QStringLiteral("TFrmOv_CheckBillAudit"));
    setWindowTitle(QStringLiteral("结帐单据"));
    useTouchFont(this);
    using C = GridColumn;
    // Each field name is a column or alias of the list query in BillAuditLogic.cpp and has to
    // change together with it. ItemSumMoney, BillMoney and SettleTime are computed there.
    GridCheckOut =
        auditGrid(this, QStringLiteral("GridCheckOut"), &qryCheckOut,
                  {{QStringLiteral("KTSN"), QStringLiteral("开牌单号")},
                   {QStringLiteral("CKSN"), QStringLiteral("结帐单号")},
                   {QStringLiteral("RoomDetailSN"), QStringLiteral("锁牌")},
                   {QStringLiteral("ItemSumMoney"), QStringLiteral("总金额\n项目费"), C::Money},
                   {QStringLiteral("ServerMoney"), QStringLiteral("总金额\n服务费"), C::Money},
                   {QStringLiteral("AppendMoney"), QStringLiteral("总金额\n附加费"), C::Money},
                   {QStringLiteral("WaiterFeeMoney"), QStringLiteral("总金额\n技师小费"), C::Money},
                   {QStringLiteral("BillMoney"), QStringLiteral("总金额\n小计"), C::Money},
                   {QStringLiteral("AgioZsSumMoney"), QStringLiteral("折扣赠送"), C::Money},
                   {QStringLiteral("RealMoney"), QStringLiteral("应收金额"), C::Money},
                   {QStringLiteral("GiftsPageNumber"), QStringLiteral("送券张数"), C::Integer},
                   {QStringLiteral("OutGiftsMoney"), QStringLiteral("送券额"), C::Money},
                   {QStringLiteral("InvoiceMoney"), QStringLiteral("发票"), C::Money},
                   {QStringLiteral("TicketPageNumber"), QStringLiteral("停车票数"), C::Integer},
                   {QStringLiteral("Operator"), QStringLiteral("收银员")},
                   {QStringLiteral("CheckOutTimes"), QStringLiteral("次数"), C::Integer},
                   {QStringLiteral("SettleTime"), QStringLiteral("结帐时间")}});
    for (const char* f : {"BillMoney", "AgioZsSumMoney", "RealMoney", "OutGiftsMoney"})
        GridCheckOut->setFooter(QLatin1String(f), {GridFooter::Sum, {}});

    pgcDetail = new QTabWidget(this);
    pgcDetail->setObjectName(QStringLiteral("pgcDetail"));
    GridBuyDish = auditGrid(pgcDetail, QStringLiteral("GridBuyDish"), &qryBuyDish,
                            {{QStringLiteral("RoomDetailSN"), QStringLiteral("锁牌")},
                             {QStringLiteral("MokuanID"), QStringLiteral("场所")},
                             {QStringLiteral("isGive"), QStringLiteral("赠送"), C::Check},
                             {QStringLiteral("DishName"), QStringLiteral("项目名")},
                             {QStringLiteral("UnitID"), QStringLiteral("单位")},
                             {QStringLiteral("Number"), QStringLiteral("数量"), C::Money},
                             {QStringLiteral("Price"), QStringLiteral("单价"), C::Money},
                             {QStringLiteral("AgioRate"), QStringLiteral("折扣率"), C::Money},
                             {QStringLiteral("WaiterCode"), QStringLiteral("技师")},
                             {QStringLiteral("FeeMoney"), QStringLiteral("小费"), C::Money},
                             {QStringLiteral("SvrStartTime"), QStringLiteral("起钟")},
                             {QStringLiteral("SvrEndTime"), QStringLiteral("落钟")},
                             {QStringLiteral("SalerName"), QStringLiteral("推销员")},
                             {QStringLiteral("BuyDishDate"), QStringLiteral("日期")},
                             {QStringLiteral("BuyDishTime"), QStringLiteral("时间")},
                             {QStringLiteral("Operator"), QStringLiteral("下单员")}});
    pgcDetail->addTab(GridBuyDish, QStringLiteral(">> 消费明细"));
    GridCheckOutDetail = auditGrid(pgcDetail, QStringLiteral("GridCheckOutDetail"),
                                   &qryCheckOutDetail, paymentColumns());
    GridCheckOutDetail->setFooter(QStringLiteral("MokuanID"), {GridFooter::Count, {}});
    pgcDetail->addTab(GridCheckOutDetail, QStringLiteral(">> 结算明细"));

    BtnQuery = touchButton(this, QStringLiteral("BtnQuery"), QStringLiteral("查询"), 120, 56);
    BtnRePrint =
        touchButton(this, QStringLiteral("BtnRePrint"), QStringLiteral("补印帐单"), 140, 56);
    BtnFee = touchButton(this, QStringLiteral("BtnFee"), QStringLiteral("余额小费/发票/送赠劵"),
                         220, 56);
    BtnReCheckout =
        touchButton(this, QStringLiteral("BtnReCheckout"), QStringLiteral("重结帐"), 120, 56);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("退出"), 120, 56);
    connect(BtnQuery, &QPushButton::clicked, this, [this] { guard([this] { BtnQueryClick(); }); });
    connect(BtnRePrint, &QPushButton::clicked, this,
            [this] { guard([this] { BtnRePrintClick(); }); });
    connect(BtnFee, &QPushButton::clicked, this, [this] { guard([this] { BtnFeeClick(); }); });
    connect(BtnReCheckout, &QPushButton::clicked, this,
            [this] { guard([this] { BtnReCheckoutClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::close);
    // Moving to another bill reopens both detail datasets. The signal is ignored while loadBills
    // reads the list, since that method calls reloadDetails itself at the end.
    connect(&qryCheckOut, &Dataset::rowChanged, this, [this](int) {
        if (!m_loading)
            guard([this] { reloadDetails(); });
    });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BtnQuery, BtnRePrint, BtnFee, BtnReCheckout})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(GridCheckOut, 3);
    layout->addWidget(pgcDetail, 2);
    resize(1280, 720);
}

void TFrmOv_CheckBillAudit::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    guard([this] {
        // The business day comes first because openDay takes its date from CurBusinessDate. If it
        // cannot be opened, the list stays unopened.
        if (!openBusinessDay(*this))
            return;
        loadBills([this] { m_logic.openDay(CurBusinessDate); });
    });
}

void TFrmOv_CheckBillAudit::reloadDetails()
{
    m_logic.openDetails();
}

void TFrmOv_CheckBillAudit::loadBills(const std::function<void()>& read)
{
    // The details follow the current bill once the list is read, not once a row on the way.
    m_loading = true;
    // Lowers the flag also when read throws. Otherwise m_loading would stay true, and picking
    // another bill would leave the old details on screen.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    read();
    m_loading = false;
    reloadDetails();
}

void TFrmOv_CheckBillAudit::BtnQueryClick()
{
    TFrmSN_QryCheckBill dlg(ctx(), this);
    dlg.Mode = QStringLiteral("BillAudit");
    ctx().dialogs().exec(dlg);
    if (!dlg.Selection)
        return;
    // The lambda can hold dlg by reference because loadBills runs it before returning.
    loadBills([this, &dlg] { m_logic.openSelection(*dlg.Selection); });
}

void TFrmOv_CheckBillAudit::BtnRePrintClick()
{
    // The list may be unopened, for instance when FormShow stopped at the business day. Without a
    // current bill there is no key for the report.
    if (!qryCheckOut.isOpen() || qryCheckOut.isEmpty())
        return;
    TFrmRpt_PubReport report(ctx(), this);
    report.ReportCode = QStringLiteral("SnRePrintCheckBill");
    // The report is keyed by KTSN, the number that also ties the lines to a bill, and not by CKSN.
    report.ReportKey = qryCheckOut.text(QStringLiteral("KTSN"));
    ctx().dialogs().exec(report);
}

void TFrmOv_CheckBillAudit::BtnFeeClick()
{
    if (!qryCheckOut.isOpen() || qryCheckOut.isEmpty())
        return;
    if (!CheckRight(5))
        return;
    TFrmPub_ChangeFeeMoney dlg(ctx(), this);
    dlg.CKSN = qryCheckOut.text(QStringLiteral("CKSN"));
    ctx().dialogs().exec(dlg);
    // Only a saved change alters the listed amounts, such as InvoiceMoney and OutGiftsMoney with
    // its footer sum.
    if (dlg.Result == u"y")
        qryCheckOut.refresh();
}

// Runs the check, the confirmation and the key approval before reopen, so that each earlier return
// skips the change. A bill that fails the check is turned down before anyone is asked to approve
// it.
void TFrmOv_CheckBillAudit::BtnReCheckoutClick()
{
    if (!qryCheckOut.isOpen() || qryCheckOut.isEmpty())
        return;
    // Copied before the dialogs appear, so check and reopen get the same bill even if the current
    // row moves meanwhile.
    const QString cksn = qryCheckOut.text(QStringLiteral("CKSN"));
    ReCheckoutLogic logic(ctx());
    const QString refused = logic.check(cksn);
    if (!refused.isEmpty()) {
        ctx().prompt().warn(refused);
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("确认要重结帐吗?"), Prompt::Icon::Warning))
        return;
    const KeyAuditResult audit = RequestKeyAudit(ctx(), QStringLiteral("ReCheckout"), this);
    if (!audit.approved())
        return;
    QString outcome;
    try {
        // An empty text means the bill was reopened; any other text is the refusal and is shown as
        // it stands. A database error arrives as an exception instead and is logged under a fixed
        // message.
        outcome = logic.reopen(cksn, audit.approverName, CurShiftName);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("reopening a settled bill"), e);
        ctx().prompt().warn(QStringLiteral("重结帐失败!"));
        return;
    }
    if (!outcome.isEmpty()) {
        ctx().prompt().warn(outcome);
        return;
    }
    ctx().prompt().info(QStringLiteral("帐单已重新打开,请到收银重新结帐!"));
    // The list's condition asks for isCheckOut = 'y', so a bill that is open again drops out and
    // another row may become current. Going through loadBills reads the details for that row once.
    loadBills([this] { qryCheckOut.refresh(); });
}

void TFrmOv_CheckBillAudit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
