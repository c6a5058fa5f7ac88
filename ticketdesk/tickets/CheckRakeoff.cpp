/*
 * Runs the window that pays out a commission, lists earlier payments and prints a form for each
 * new one. One dataset, qryRakeoff, feeds the grid, the preview and the printed form, so a search
 * or a change of current record affects them all. Showing the window sets the dates, runs the
 * first search and reads the payment kind that a later save needs. A save then goes through a
 * field check, an approval, the database, a fresh search and the printer, in that order. The
 * printer comes last, so a printing error leaves the payment stored.
 */
#include "CheckRakeoff.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "app/Prompt.h"
#include "db/DbError.h"
#include "db/ErrorLog.h"
#include "foundation/report/ProgramReports.h"
#include "foundation/report/ReportPreview.h"
#include "foundation/report/ReportTemplate.h"
#include "foundation/report/TFrmRpt_PubReport.h"
#include "frontdesk/checkout/CheckoutBillPrinter.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/GridPrint.h"
#include "ui/KeyAudit.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace korvane {

namespace {

// Tells a real choice from an abandoned dialog: blank text and a lone "n" both count as nothing
// picked. The text is trimmed first, so " n " is refused too, while "12" passes. The comparison is
// case-sensitive.
bool pickedValue(const QString& text)
{
    return !text.trimmed().isEmpty() && text.trimmed() != u"n";
}

QLabel* formCaption(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// Members are initialised in the order the class declares them, whatever the order here, so
// m_systemPrinter must stay declared ahead of m_printer, which takes its raw pointer. m_printer
// owns nothing. Both pages are built in code, and the fields get their starting values later, in
// FormShow.
TFrmPub_CheckRakeoff::TFrmPub_CheckRakeoff(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), qryRakeoff(&ctx.branch()), m_logic(ctx, qryRakeoff),
      m_systemPrinter(std::make_unique<SystemBillPrinter>(ctx.programFile(QStringLiteral("PrintOut")))),
      m_printer(m_systemPrinter.get())
{
    setObjectName(QStringLiteral("TFrmPub_CheckRakeoff"));
    setWindowTitle(QStringLiteral("佣金支付"));
    useTouchFont(this);
    btnDel->hide();
    BtnSave->setText(QStringLiteral("支付确定"));
    BtnExit->setText(QStringLiteral("退出"));

    // Top panel: saving, the list's range and filter, and the form's designer.
    auto* tools = static_cast<QHBoxLayout*>(Panel1->layout());
    // New tools go in directly after the exit button. The lambda holds this index by reference and
    // advances it, so successive tools keep the order of the calls.
    int at = tools->indexOf(BtnExit) + 1;
    auto addTool = [&](QWidget* w) { tools->insertWidget(at++, w); };
    const TouchListFilter filter = addTouchListFilter(Panel1, tools, at);
    DtpStart = filter.start;
    DtpEnd = filter.end;
    EdtOperatorFilter = filter.operatorName;
    BtnQuery = filter.query;
    BtnDesign = touchButton(Panel1, QStringLiteral("BtnDesign"), QStringLiteral("设计佣金单"), 130);
    addTool(BtnDesign);

    // Page "* 佣金支出".
    pgc->setTabText(0, QStringLiteral("* 佣金支出"));
    auto* page = new QHBoxLayout(TabSheet1);
    auto* form = new QGridLayout;
    form->setVerticalSpacing(10);
    EdtSalerName = touchField(TabSheet1, QStringLiteral("EdtSalerName"));
    EdtPhone = touchField(TabSheet1, QStringLiteral("EdtPhone"));
    EdtCarCode = touchField(TabSheet1, QStringLiteral("EdtCarCode"));
    EdtYSDH = touchField(TabSheet1, QStringLiteral("EdtYSDH"));
    EdtAmount = touchField(TabSheet1, QStringLiteral("EdtAmount"));
    BtnAmount = touchButton(TabSheet1, QStringLiteral("BtnAmount"), QStringLiteral("佣金金额"), 130);
    EdtCheckOperator = touchField(TabSheet1, QStringLiteral("EdtCheckOperator"));
    BtnCheckOperator =
        touchButton(TabSheet1, QStringLiteral("BtnCheckOperator"), QStringLiteral(" 审核人"), 130);
    EdtMemo = touchField(TabSheet1, QStringLiteral("EdtMemo"));
    EdtOperator = touchField(TabSheet1, QStringLiteral("EdtOperator"));
    // The operator and the time are for display: FormShow fills them and BtnSaveClick does not
    // read them into the entry.
    EdtOperator->setEnabled(false);
    EdtTime = touchField(TabSheet1, QStringLiteral("EdtTime"));
    EdtTime->setEnabled(false);
    // The index moves on with the last widget of each row, so the amount row, with button, field
    // and unit, advances only at its third widget.
    int row = 0;
    form->addWidget(formCaption(TabSheet1, QStringLiteral("提佣人")), row, 0);
    form->addWidget(EdtSalerName, row++, 1, 1, 2);
    form->addWidget(formCaption(TabSheet1, QStringLiteral("提佣人电话")), row, 0);
    form->addWidget(EdtPhone, row++, 1, 1, 2);
    form->addWidget(formCaption(TabSheet1, QStringLiteral("提佣人车牌号")), row, 0);
    form->addWidget(EdtCarCode, row++, 1, 1, 2);
    form->addWidget(formCaption(TabSheet1, QStringLiteral("原始单号")), row, 0);
    form->addWidget(EdtYSDH, row++, 1, 1, 2);
    form->addWidget(BtnAmount, row, 0);
    form->addWidget(EdtAmount, row, 1);
    form->addWidget(new QLabel(QStringLiteral("元"), TabSheet1), row++, 2);
    form->addWidget(BtnCheckOperator, row, 0);
    form->addWidget(EdtCheckOperator, row++, 1, 1, 2);
    form->addWidget(formCaption(TabSheet1, QStringLiteral("提佣备注")), row, 0);
    form->addWidget(EdtMemo, row++, 1, 1, 2);
    form->addWidget(formCaption(TabSheet1, QStringLiteral("操作员")), row, 0);
    form->addWidget(EdtOperator, row++, 1, 1, 2);
    form->addWidget(formCaption(TabSheet1, QStringLiteral("登记时间")), row, 0);
    form->addWidget(EdtTime, row++, 1, 1, 2);
    // Nine rows are filled, 0 to 8, so row is now 9: an empty row that takes the spare height and
    // keeps the fields together at the top.
    form->setRowStretch(row, 1);
    form->setColumnStretch(1, 1);
    page->addLayout(form, 1);
    frPreview = new report::ReportPreview(TabSheet1);
    frPreview->setObjectName(QStringLiteral("frPreview"));
    frPreview->setZoomMode(report::ReportPreview::ZoomMode::PageWidth);
    page->addWidget(frPreview, 1);

    // Page "* 佣金明细".
    auto* listPage = new QWidget;
    listPage->setObjectName(QStringLiteral("TabSheet2"));
    auto* listLayout = new QVBoxLayout(listPage);
    RakeoffGrid = new DbGrid(listPage);
    RakeoffGrid->setObjectName(QStringLiteral("RakeoffGrid"));
    // The grid is bound to the same dataset the form is printed from, so when printForm narrows it
    // to one payment, the list shows that payment alone until the next search.
    RakeoffGrid->setDataset(&qryRakeoff,
                            {{QStringLiteral("SalerName"), QStringLiteral("提佣人")},
                             {QStringLiteral("Amount"), QStringLiteral("佣金金额"), GridColumn::Money},
                             {QStringLiteral("CreateDateTime"), QStringLiteral("时间")},
                             {QStringLiteral("Operator"), QStringLiteral("经手人")},
                             {QStringLiteral("CheckOperator"), QStringLiteral("审核人")},
                             {QStringLiteral("CurPosName"), QStringLiteral("Pos机")},
                             {QStringLiteral("Memo"), QStringLiteral("提佣备注")}});
    RakeoffGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    RakeoffGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RakeoffGrid->setFooter(QStringLiteral("SalerName"), {GridFooter::Caption, QStringLiteral("小计")});
    RakeoffGrid->setFooter(QStringLiteral("Amount"), {GridFooter::Sum, QString()});
    RakeoffGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    listLayout->addWidget(RakeoffGrid);
    pgc->addTab(listPage, QStringLiteral("* 佣金明细"));

    setEnterMovesFocus(false);
    // These five fields are the starting points in eventFilter's table. A field added to that
    // table must be added here too, or its Enter never reaches the filter.
    for (QLineEdit* e : {EdtSalerName, EdtPhone, EdtYSDH, EdtAmount, EdtCheckOperator})
        e->installEventFilter(this);

    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(BtnQuery, &QPushButton::clicked, this, [this] { guard([this] { BtnQueryClick(); }); });
    connect(BtnDesign, &QPushButton::clicked, this, [this] { guard([this] { BtnDesignClick(); }); });
    connect(BtnAmount, &QPushButton::clicked, this, [this] { guard([this] { BtnAmountClick(); }); });
    connect(BtnCheckOperator, &QPushButton::clicked, this,
            [this] { guard([this] { BtnCheckOperatorClick(); }); });
    // The menu is built afresh for each request and lives on the stack, which works because exec
    // blocks until it closes. It opens at the mouse pointer, as the position carried by the signal
    // is not used.
    connect(RakeoffGrid, &QWidget::customContextMenuRequested, this, [this] {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("GridMenu"));
        QAction* print = menu.addAction(QStringLiteral("打印"));
        QAction* exportAction = menu.addAction(QStringLiteral("导出"));
        connect(print, &QAction::triggered, this, [this] { guard([this] { PrintGrid(); }); });
        connect(exportAction, &QAction::triggered, this,
                [this] { guard([this] { ExportList(); }); });
        menu.exec(QCursor::pos());
    });
    resize(1200, 720);
}

// Defaulted here rather than in the header because the unique_ptr needs the complete printer type
// to delete it.
TFrmPub_CheckRakeoff::~TFrmPub_CheckRakeoff() = default;

void TFrmPub_CheckRakeoff::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // Without a business date nothing can be written: the window closes.
    if (!InitBusinessDate()) {
        // Queued, so the rejection runs from the event loop after FormShow has returned and not in
        // the middle of showing the window. The return below leaves the dates, the list and m_kind
        // untouched.
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
        return;
    }
    pgc->setCurrentIndex(0);
    const QDate today = ctx().clock().today();
    // Both dates must be set before BtnQueryClick below, which reads the range from these fields;
    // the first list therefore covers today alone.
    DtpStart->setDate(today);
    DtpEnd->setDate(today);
    EdtSalerName->setFocus();
    guard([this] {
        BtnQueryClick();
        m_kind = CommissionPayments::paymentKind(ctx().branch());
    });
    // This is the time the window was shown; it does not move on with later saves.
    EdtTime->setText(ctx().clock().now().toString(QStringLiteral("HH:mm")));
    EdtOperator->setText(ctx().operatorName());
    EdtAmount->setText(QStringLiteral("0"));
}

bool TFrmPub_CheckRakeoff::eventFilter(QObject* watched, QEvent* event)
{
    // The order differs from the rows on screen: the amount comes before the voucher and the car
    // number. Returning true consumes the key, so neither the field nor the dialog acts on it. A
    // field without a successor, or an object not in the table, yields a null pointer and falls
    // through to the base class.
    if (isEnterKeyPress(event)) {
        // Enter walks agent, phone, amount, approver, voucher, car number.
        const QHash<QObject*, QLineEdit*> next{{EdtSalerName, EdtPhone},
                                               {EdtPhone, EdtAmount},
                                               {EdtAmount, EdtCheckOperator},
                                               {EdtCheckOperator, EdtYSDH},
                                               {EdtYSDH, EdtCarCode}};
        if (QLineEdit* to = next.value(watched)) {
            to->setFocus();
            return true;
        }
    }
    return TFrmPub_UntPopWin::eventFilter(watched, event);
}

void TFrmPub_CheckRakeoff::BtnQueryClick()
{
    // The fixed pattern gives the dates as text that sorts by day, such as 2024-03-09, whatever
    // the locale. The operator filter is passed as typed, even when empty.
    m_logic.search(DtpStart->date().toString(QStringLiteral("yyyy-MM-dd")),
                   DtpEnd->date().toString(QStringLiteral("yyyy-MM-dd")),
                   EdtOperatorFilter->text());
    // The times and notes of a new search are wider than the captions.
    RakeoffGrid->resizeColumnsToContents();
}

// The report data refers to qryRakeoff itself, so the caller must have the wanted payment in place
// first, as printForm does.
report::ReportData TFrmPub_CheckRakeoff::formData()
{
    return report::venueReportData(ctx(), QStringLiteral("FrxToSaler"), &qryRakeoff);
}

report::PreparedReport TFrmPub_CheckRakeoff::prepareForm()
{
    return report::prepareProgramReport(ctx(), templateFile(), formData());
}

void TFrmPub_CheckRakeoff::BtnSaveClick()
{
    // The texts are read once, before the approval. Writing the approver into his field later does
    // not alter this entry, which is why save gets the confirmed name as a separate argument.
    const CommissionPayments::Entry entry{EdtSalerName->text(), EdtPhone->text(),
                                          EdtCarCode->text(),   EdtYSDH->text(),
                                          EdtAmount->text(),    EdtCheckOperator->text(),
                                          EdtMemo->text()};
    // An empty string means the entry is accepted; otherwise it is the message to show. Checking
    // first spares the approver from confirming an entry that would be refused.
    if (const QString r = CommissionPayments::refusal(entry); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    // Cash leaves the till: the approver confirms it with his own card or password.
    const KeyAuditResult audit = RequestKeyAudit(ctx(), QStringLiteral("RakeOff"), this);
    if (!audit.approved()) {
        ctx().prompt().info(QStringLiteral("审核人未确认,佣金未支付!"));
        return;
    }
    EdtCheckOperator->setText(audit.approverName);
    QString opLsh;
    // On a database error the fields stay filled for another attempt, which asks for the approval
    // again. Other exception types are not caught here.
    try {
        opLsh = m_logic.save(entry, audit.approverName, m_kind, CurBusinessDate, CurShiftName);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("paying a commission"), e);
        ctx().prompt().error(QStringLiteral("佣金支付失败: ") + e.message());
        return;
    }
    ctx().prompt().info(QStringLiteral("操作成功!"));
    for (QLineEdit* e : {EdtSalerName, EdtMemo, EdtPhone, EdtYSDH, EdtCarCode, EdtCheckOperator})
        e->clear();
    EdtAmount->setText(QStringLiteral("0"));
    EdtSalerName->setFocus();
    // The search comes before printing because printForm looks for the new payment in the list by
    // its number. It also uses the range on screen, so a list set to last week will not contain
    // today's payment.
    BtnQueryClick();
    printForm(opLsh);
}

void TFrmPub_CheckRakeoff::printForm(const QString& opLsh)
{
    // The payment just made; a list of other days does not hold it, and shows it alone.
    if (!qryRakeoff.locate(QStringLiteral("OpLsh"), opLsh))
        m_logic.showOne(opLsh);
    // Prepared only after the payment has been found or loaded alone. The preview gets the form
    // before the printer does, so it is visible even when printing fails.
    const report::PreparedReport form = prepareForm();
    frPreview->setReport(form);
    try {
        // If print throws, lastPrinted keeps its value from the previous successful job.
        lastPrinted = m_printer->print(form, 1, QStringLiteral("佣金单-") + opLsh);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("printing a commission form"), e);
        ctx().prompt().error(QString::fromUtf8(e.what()));
        return;
    }
    // The printer's answer is read by its ending: "form.PDF" is reported as a saved file, anything
    // else as the printer the job went to.
    if (lastPrinted.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        ctx().prompt().info(QStringLiteral("本机没有打印机,佣金单已保存为:\n") + lastPrinted);
    else
        ctx().prompt().info(QStringLiteral("佣金单已送打印机: ") + lastPrinted);
}

void TFrmPub_CheckRakeoff::BtnDesignClick()
{
    const report::ReportData data = formData();
    // The data is declared before the designer, so it outlives it. The preview is rebuilt only
    // after a save, since that is when the template may have changed.
    TFrmRpt_ReportDesign designer(ctx(), ctx().programFile(templateFile()), data, this);
    ctx().dialogs().exec(designer);
    if (designer.saved())
        frPreview->setReport(prepareForm());
}

void TFrmPub_CheckRakeoff::BtnAmountClick()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    // The dialog's result code is not used; the text alone decides, so leaving the keypad without
    // a number keeps the old amount.
    if (pickedValue(pad.InputText))
        EdtAmount->setText(pad.InputText.trimmed());
}

void TFrmPub_CheckRakeoff::BtnCheckOperatorClick()
{
    TFrmHR_EmployeChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    // The picked name only fills the field. On saving it is replaced by the name of whoever gives
    // the approval.
    if (pickedValue(picker.EmployeName))
        EdtCheckOperator->setText(picker.EmployeName);
}

void TFrmPub_CheckRakeoff::PrintGrid()
{
    PrintGridWithTitle(ctx(), RakeoffGrid, QStringLiteral("佣金支付明细表"));
}

void TFrmPub_CheckRakeoff::ExportList()
{
    ExportGrid(RakeoffGrid);
}

} // namespace korvane
