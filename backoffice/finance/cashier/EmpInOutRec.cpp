/*
 * Supplies the staff loan windows on top of the general income and expense code: the editor is the
 * shared one constructed with DocumentKind::Loan, and the list drives an InOutRecLogic of the same
 * kind. The list lends its dataset to the editor it opens, so both work on the same records and
 * the same current position. Around each editor call the list takes a View from the logic and
 * gives it back afterwards. Showing the list opens the month's loans, and the search button
 * replaces them by date range and employee.
 */
#include "EmpInOutRec.h"

#include "CashierParts.h"
#include "ui/DbGrid.h"
#include "ui/GridPrint.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

using finance::DocumentKind;
using finance::InOutRecLogic;

TFrmCW_EmpInOutRecDetail::TFrmCW_EmpInOutRecDetail(AppContext& ctx, const QString& mode,
                                                   QWidget* parent)
    : TFrmCW_EmpInOutRecDetail(ctx, mode, ctx.cwDm().qryInOutRec, parent)
{
}

// The kind has to be passed on here: the base constructors that take no kind settle on
// DocumentKind::InOut, which would give an ordinary income and expense document.
TFrmCW_EmpInOutRecDetail::TFrmCW_EmpInOutRecDetail(AppContext& ctx, const QString& mode,
                                                   Dataset& documents, QWidget* parent)
    : TFrmCW_InOutRecDetail(ctx, mode, documents, DocumentKind::Loan, parent)
{
}

TFrmCW_EmpInOutRec::TFrmCW_EmpInOutRec(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx, ctx.cwDm().qryInOutRec, DocumentKind::Loan)
{
    setObjectName(QStringLiteral("TFrmCW_EmpInOutRec"));
    setWindowTitle(QStringLiteral("员工借款"));
    pgc->setTabText(0, QStringLiteral("收支管理"));
    BtnSave->hide();
    btnEdit = addToolButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    auto* page = new QVBoxLayout(TabSheet1);
    auto* search = new QHBoxLayout;
    EdtEmploye = new QLineEdit(TabSheet1);
    EdtEmploye->setObjectName(QStringLiteral("EdtEmploye"));
    EdtEmploye->setPlaceholderText(QStringLiteral("工号或姓名"));
    EdtEmploye->setMinimumHeight(40);
    search->addWidget(new QLabel(QStringLiteral("员工"), TabSheet1));
    search->addWidget(EdtEmploye);
    const CashierDateBar bar = addCashierDateBar(TabSheet1, search);
    DateFrom = bar.from;
    DateTo = bar.to;
    BtnSearch = bar.search;
    page->addLayout(search);
    auto* gridBox = new QGroupBox(QStringLiteral("员工借款"), TabSheet1);
    using C = GridColumn;
    // Pairs the label with the code held in Status: "y" stands for 审核 and "n" for 草稿.
    const CodeItems status{{QStringLiteral("审核"), QStringLiteral("y")},
                           {QStringLiteral("草稿"), QStringLiteral("n")}};
    LoanGrid = new DbGrid(gridBox);
    LoanGrid->setObjectName(QStringLiteral("LoanGrid"));
    LoanGrid->setDataset(&logic.documents(),
                         {{QStringLiteral("Status"), QStringLiteral("状态"), C::Pick, true, 0, status},
                          {QStringLiteral("ClientID"), QStringLiteral("工号")},
                          {QStringLiteral("ClientName"), QStringLiteral("姓名")},
                          {QStringLiteral("AccountName"), QStringLiteral("出纳帐户")},
                          {QStringLiteral("SumMoney"), QStringLiteral("借款金额"), C::Money, true, 2},
                          {QStringLiteral("KeMuName"), QStringLiteral("科目")},
                          {QStringLiteral("CreateDate"), QStringLiteral("申请日期")},
                          {QStringLiteral("Assessor"), QStringLiteral("审核员")},
                          {QStringLiteral("AuditDate"), QStringLiteral("审核日期")}});
    (new QVBoxLayout(gridBox))->addWidget(LoanGrid);
    page->addWidget(gridBox, 1);
    connect(BtnSearch, &QPushButton::clicked, this, [this] { guard([this] { BtnSearchClick(); }); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
    // The clicked index is not used: like the edit button, a double click opens the dataset's
    // current record.
    connect(LoanGrid, &QTableView::doubleClicked, this, [this] { guard([this] { btnEditClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        // The title is the heading for the loan list; ctx needs this-> since the constructor's
        // parameter of the same name hides the method and is not captured.
        guard([this] { PrintGridWithTitle(this->ctx(), LoanGrid, QStringLiteral("员工借款单据明细表")); });
    });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(LoanGrid); }); });
}

void TFrmCW_EmpInOutRec::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // The search row opens on the month the list shows.
    const QDate today = ctx().clock().today();
    // Shown on the 17th, for example, the row reads from the 1st to the 17th of that month.
    DateFrom->setDate(QDate(today.year(), today.month(), 1));
    DateTo->setDate(today);
    // The type id is left empty, as this window has no type tree to take one from.
    logic.openMonth(QString(), today);
}

void TFrmCW_EmpInOutRec::BtnSearchClick()
{
    // The employee text goes over as typed, and an empty field is passed on too; what it matches
    // is decided in searchLoans.
    logic.searchLoans(DateFrom->date(), DateTo->date(), EdtEmploye->text());
}

void TFrmCW_EmpInOutRec::btnAddClick()
{
    // Taken before the editor opens, because adding a document or paging in the editor moves the
    // position in the shared dataset.
    const InOutRecLogic::View view = logic.view();
    TFrmCW_EmpInOutRecDetail editor(ctx(), QStringLiteral("add"), logic.documents(), this);
    ctx().dialogs().exec(editor);
    logic.restore(view);
}

void TFrmCW_EmpInOutRec::btnEditClick()
{
    // The editor needs a current record to work on, so an empty list ends here with a message.
    if (logic.documents().isEmpty()) {
        ctx().prompt().info(QStringLiteral("资料为空!"));
        return;
    }
    const InOutRecLogic::View view = logic.view();
    // Any mode other than "add" makes the editor start on the current record instead of creating
    // one.
    TFrmCW_EmpInOutRecDetail editor(ctx(), QStringLiteral("mod"), logic.documents(), this);
    ctx().dialogs().exec(editor);
    logic.restore(view);
}

void TFrmCW_EmpInOutRec::btnDelClick()
{
    // An empty text means the deletion is allowed. Asking first spares the user a confirmation for
    // a loan that cannot be deleted.
    const QString refusal = logic.deleteRefusal();
    if (!refusal.isEmpty()) {
        ctx().prompt().warn(refusal);
        return;
    }
    ConfirmDelete(logic.documents());
}

} // namespace korvane
