/*
 * Runs the take-out window: a form for one withdrawal, a voucher preview beside it and a second
 * page listing earlier withdrawals. The handlers pass the typed text to m_logic, which checks and
 * stores it, and then rerun the query, because the list and the voucher are both fed from
 * qryOpenXFK. FormShow() has to obtain the business date first, since saving uses CurBusinessDate
 * and CurShiftName. Printing comes last and is optional: the withdrawal is already stored when the
 * printer is looked up.
 */
#include "CheckDeposit.h"

#include "RegisterWindows.h"
#include "foundation/report/ProgramReports.h"
#include "foundation/report/ReportExport.h"
#include "foundation/report/ReportPreview.h"
#include "foundation/report/ReportTemplate.h"
#include "foundation/report/TFrmRpt_PubReport.h"
#include "frontdesk/shell/DeskServices.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The dialogs' answers are judged by their text: blank or a lone "n" means nothing was picked, so
// the field keeps what it had. " 250 " counts as a value, " n " does not.
bool pickedValue(const QString& text)
{
    return !text.trimmed().isEmpty() && text.trimmed() != u"n";
}

} // namespace

// qryOpenXFK is declared before m_logic in the class and is therefore built first; m_logic keeps a
// reference to it, so that order must stay.
TFrmPub_CheckDeposit::TFrmPub_CheckDeposit(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), qryOpenXFK(&ctx.branch()), m_logic(ctx, qryOpenXFK)
{
    setObjectName(QStringLiteral("TFrmPub_CheckDeposit"));
    setWindowTitle(QStringLiteral("临时取款"));
    useTouchFont(this);
    // Held as a replaceable function and asked at each take-out, so a changed default printer is
    // picked up without reopening the window.
    printerName = [] { return DefaultPrinterName(); };
    btnDel->hide();
    BtnSave->hide();
    BtnExit->setText(QStringLiteral("关闭"));

    // Top panel: the list's range and filter, saving and the voucher's designer.
    auto* tools = static_cast<QHBoxLayout*>(Panel1->layout());
    // Running insert position: the tools go in at the front of the panel's layout, one after
    // another, ahead of what it already holds.
    int at = 0;
    auto addTool = [&](QWidget* w) { tools->insertWidget(at++, w); };
    const TouchListFilter filter = addTouchListFilter(Panel1, tools, at);
    DtpStart = filter.start;
    DtpEnd = filter.end;
    EdtOperatorFilter = filter.operatorName;
    BtnQuery = filter.query;
    BtnTakeOut = touchButton(Panel1, QStringLiteral("BtnTakeOut"), QStringLiteral("取款确定"), 120);
    addTool(BtnTakeOut);
    BtnDesign = touchButton(Panel1, QStringLiteral("BtnDesign"), QStringLiteral("设计取款单"), 120);
    addTool(BtnDesign);

    // Page "* 临时取款".
    pgc->setTabText(0, QStringLiteral("* 临时取款"));
    auto* page = new QHBoxLayout(TabSheet1);
    auto* form = new QGridLayout;
    EdtHandCode = touchField(TabSheet1, QStringLiteral("EdtHandCode"));
    BtnHandCode =
        touchButton(TabSheet1, QStringLiteral("BtnHandCode"), QStringLiteral("  取款人"), 120);
    EdtMoney = touchField(TabSheet1, QStringLiteral("EdtMoney"));
    BtnMoney = touchButton(TabSheet1, QStringLiteral("BtnMoney"), QStringLiteral("取走现金"), 120);
    EdtTime = touchField(TabSheet1, QStringLiteral("EdtTime"));
    // Time and operator are for display only. save() takes both from the context itself, so the
    // text in these two fields never reaches the database.
    EdtTime->setReadOnly(true);
    EdtOperator = touchField(TabSheet1, QStringLiteral("EdtOperator"));
    EdtOperator->setReadOnly(true);
    EdtMemo = touchField(TabSheet1, QStringLiteral("EdtMemo"));
    form->addWidget(BtnHandCode, 0, 0);
    form->addWidget(EdtHandCode, 0, 1);
    form->addWidget(BtnMoney, 1, 0);
    form->addWidget(EdtMoney, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("时间"), TabSheet1), 2, 0, Qt::AlignRight);
    form->addWidget(EdtTime, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("经手人"), TabSheet1), 3, 0, Qt::AlignRight);
    form->addWidget(EdtOperator, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("备注"), TabSheet1), 4, 0, Qt::AlignRight);
    form->addWidget(EdtMemo, 4, 1);
    form->setRowStretch(5, 1);
    page->addLayout(form, 1);
    frPreview = new report::ReportPreview(TabSheet1);
    frPreview->setObjectName(QStringLiteral("frPreview"));
    frPreview->setZoomMode(report::ReportPreview::ZoomMode::PageWidth);
    page->addWidget(frPreview, 1);

    // Page "* 取款明细".
    auto* listPage = new QWidget;
    listPage->setObjectName(QStringLiteral("TabSheet2"));
    auto* listLayout = new QVBoxLayout(listPage);
    TakeOutGrid = new DbGrid(listPage);
    TakeOutGrid->setObjectName(QStringLiteral("TakeOutGrid"));
    TakeOutGrid->setDataset(
        &qryOpenXFK,
        {{QStringLiteral("CreateDate"), QStringLiteral("日期")},
         {QStringLiteral("CreateTime"), QStringLiteral("时间")},
         {QStringLiteral("HandCode"), QStringLiteral("取款人")},
         {QStringLiteral("DepositMoney"), QStringLiteral("取走现金"), GridColumn::Money},
         {QStringLiteral("Operator"), QStringLiteral("经手人")},
         {QStringLiteral("BanCiName"), QStringLiteral("班次")},
         {QStringLiteral("CheckoutDate"), QStringLiteral("营业日期")},
         {QStringLiteral("CurPosName"), QStringLiteral("机器")},
         {QStringLiteral("Memo"), QStringLiteral("备注")}});
    // The footer puts the caption under the date column and the sum of the listed amounts under
    // the money column.
    TakeOutGrid->setFooter(QStringLiteral("CreateDate"),
                           {GridFooter::Caption, QStringLiteral("合计")});
    TakeOutGrid->setFooter(QStringLiteral("DepositMoney"), {GridFooter::Sum, QString()});
    TakeOutGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    listLayout->addWidget(TakeOutGrid);
    pgc->addTab(listPage, QStringLiteral("* 取款明细"));

    // Enter moves from the taker to the amount and from the amount to the remark only.
    setEnterMovesFocus(false);
    // Only these two fields are watched; eventFilter() compares the sender with them to decide
    // where the focus goes.
    EdtHandCode->installEventFilter(this);
    EdtMoney->installEventFilter(this);

    connect(BtnQuery, &QPushButton::clicked, this, [this] { guard([this] { BtnQueryClick(); }); });
    connect(BtnTakeOut, &QPushButton::clicked, this,
            [this] { guard([this] { BtnTakeOutClick(); }); });
    connect(BtnDesign, &QPushButton::clicked, this,
            [this] { guard([this] { BtnDesignClick(); }); });
    connect(BtnHandCode, &QPushButton::clicked, this,
            [this] { guard([this] { BtnHandCodeClick(); }); });
    connect(BtnMoney, &QPushButton::clicked, this, [this] { guard([this] { BtnMoneyClick(); }); });
    connect(TakeOutGrid, &QWidget::customContextMenuRequested, this, [this] {
        // The menu can live on the stack because exec() blocks until it closes, and a chosen
        // action runs its handler before that.
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("GridMenu"));
        QAction* print = menu.addAction(QStringLiteral("打印"));
        QAction* exportAction = menu.addAction(QStringLiteral("导出"));
        connect(print, &QAction::triggered, this, [this] { guard([this] { PrintGrid(); }); });
        connect(exportAction, &QAction::triggered, this,
                [this] { guard([this] { ExportList(); }); });
        menu.exec(QCursor::pos());
    });
}

void TFrmPub_CheckDeposit::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // Without a business date nothing can be written: the window closes.
    if (!InitBusinessDate()) {
        // Queued, so that the window is rejected from the event loop once the current show
        // handling has returned, not in the middle of it.
        QMetaObject::invokeMethod(
            this, [this] { reject(); }, Qt::QueuedConnection);
        return;
    }
    pgc->setCurrentIndex(0);
    const QDate today = ctx().clock().today();
    // Both ends of the range must be set before the query below, which reads them from the date
    // fields; the first list is therefore today's.
    DtpStart->setDate(today);
    DtpEnd->setDate(today);
    guard([this] { BtnQueryClick(); });
    EdtTime->setText(ctx().clock().now().toString(QStringLiteral("HH:mm")));
    EdtOperator->setText(ctx().operatorName());
    // A starting value that refusal() turns down, so an amount has to be entered before anything
    // can be saved.
    EdtMoney->setText(QStringLiteral("0"));
    EdtHandCode->setFocus();
}

bool TFrmPub_CheckDeposit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
        // tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == EdtHandCode) {
                EdtMoney->setFocus();
                // Returning true ends the handling of the key here; the field itself does not see
                // it. Enter in the remark field is not caught and goes to the base class.
                return true;
            }
            if (watched == EdtMoney) {
                EdtMemo->setFocus();
                return true;
            }
        }
    }
    return TFrmPub_UntPopWin::eventFilter(watched, event);
}

void TFrmPub_CheckDeposit::BtnQueryClick()
{
    // The dates are formatted as "yyyy-MM-dd", the same form in which save() writes CreateDate, so
    // the range compares like with like.
    m_logic.search(DtpStart->date().toString(QStringLiteral("yyyy-MM-dd")),
                   DtpEnd->date().toString(QStringLiteral("yyyy-MM-dd")),
                   EdtOperatorFilter->text());
}

report::ReportData TFrmPub_CheckDeposit::voucherData()
{
    return report::venueReportData(ctx(), QStringLiteral("qryOpenXFK"), &qryOpenXFK);
}

report::PreparedReport TFrmPub_CheckDeposit::prepareVoucher()
{
    // The template is read together with the rows listed at this moment, so a report prepared
    // earlier does not follow a later query; it has to be prepared again.
    return report::prepareProgramReport(ctx(), templateFile(), voucherData());
}

void TFrmPub_CheckDeposit::BtnTakeOutClick()
{
    // One copy of the typed text serves both the check and the save, so what was checked is what
    // gets stored.
    const CashTakeOut::Entry entry{EdtHandCode->text(), EdtMoney->text(), EdtMemo->text()};
    if (const QString r = CashTakeOut::refusal(entry); !r.isEmpty()) {
        ctx().prompt().info(r);
        return;
    }
    // A database error is logged and shown here, and the early return leaves the fields filled so
    // the user can try again without retyping.
    try {
        m_logic.save(entry, CurBusinessDate, CurShiftName);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("cash take-out"), e);
        ctx().prompt().error(e.message());
        return;
    }
    ctx().prompt().info(QStringLiteral("操作成功!"));
    // The form is emptied only after a successful save, which also keeps a second click from
    // storing the same withdrawal again: the blank taker is refused.
    EdtHandCode->clear();
    EdtMoney->setText(QStringLiteral("0"));
    EdtMemo->clear();
    EdtHandCode->setFocus();
    // Must run before the voucher is prepared, because the voucher takes its rows from the list
    // and would otherwise lack the new one.
    BtnQueryClick();
    // An unset function and an empty name both mean no printer. The method then ends quietly, with
    // the withdrawal stored and the preview left as it was.
    const QString printer = printerName ? printerName() : QString();
    if (printer.isEmpty())
        return;
    frPreview->setReport(prepareVoucher());
    // A name that matches no installed printer gives a null info. By then the preview already
    // shows the voucher, so only the paper copy is skipped.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull())
        return;
    QPrinter device(info, QPrinter::HighResolution);
    // The report held by the preview is the one printed, so screen and paper agree. The counter
    // rises only when printing reports success.
    if (report::printReport(frPreview->report(), device))
        ++vouchersPrinted;
}

void TFrmPub_CheckDeposit::BtnDesignClick()
{
    // Declared before the designer and so destroyed after it, which keeps the data alive for as
    // long as the dialog exists.
    const report::ReportData data = voucherData();
    TFrmRpt_ReportDesign designer(ctx(), ctx().programFile(templateFile()), data, this);
    ctx().dialogs().exec(designer);
    // Only a saved template can change the voucher, so closing the designer without saving leaves
    // the preview alone.
    if (designer.saved())
        frPreview->setReport(prepareVoucher());
}

void TFrmPub_CheckDeposit::BtnHandCodeClick()
{
    TFrmHR_EmployeChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    // The return value of exec() is not used; the name left in the picker decides whether the
    // field is overwritten.
    if (pickedValue(picker.EmployeName))
        EdtHandCode->setText(picker.EmployeName);
}

void TFrmPub_CheckDeposit::BtnMoneyClick()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    // The pad's text is taken over trimmed but not checked as an amount; that is left to refusal()
    // when the take-out is confirmed.
    if (pickedValue(pad.InputText))
        EdtMoney->setText(pad.InputText.trimmed());
}

void TFrmPub_CheckDeposit::PrintGrid()
{
    // The page is built from the grid's model, so it prints the rows of the last query and not a
    // fresh selection.
    printHtmlPage(ctx(), this, [this] {
        return QStringLiteral("<html><body><h2 align=\"center\">临时取款明细表</h2>") +
               gridTableHtml(TakeOutGrid->model()) + QStringLiteral("</body></html>");
    });
}

void TFrmPub_CheckDeposit::ExportList()
{
    ExportGrid(TakeOutGrid);
}

} // namespace korvane
