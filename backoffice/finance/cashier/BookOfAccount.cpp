/*
 * Builds a read-only journal window in which one Dataset over the branch database feeds the grid.
 * Each lookup closes and reopens that same dataset, so the grid stays attached to it. The date bar
 * gives the range, a click in the type tree narrows it to one type, and the find dialog puts a
 * query of its own in place of both. Showing the window sets the dates to today, fills the tree
 * and runs the first search, with the dates set first because the search reads them from the
 * fields.
 */
#include "BookOfAccount.h"

#include "CashierParts.h"
#include "QryInFrm.h"
#include "ui/DbGrid.h"
#include "ui/GridPrint.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

TFrmCW_BookOfAccount::TFrmCW_BookOfAccount(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), qryBook(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmCW_BookOfAccount"));
    setWindowTitle(QStringLiteral("日记帐薄"));
    pgc->setTabText(0, QStringLiteral("日记帐薄"));
    // The journal is not edited here, so the add, delete and save buttons of the base window are
    // hidden, and print, export and find are added.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    btnFind = addToolButton(QStringLiteral("btnFind"), QStringLiteral("查询"));
    auto* page = new QVBoxLayout(TabSheet1);
    auto* dates = new QHBoxLayout;
    // The bar comes back as plain pointers to widgets parented to TabSheet1; connecting the button
    // is left to this constructor.
    const CashierDateBar bar = addCashierDateBar(TabSheet1, dates);
    DateFrom = bar.from;
    DateTo = bar.to;
    BtnSearch = bar.search;
    page->addLayout(dates);
    auto* row = new QHBoxLayout;
    page->addLayout(row, 1);
    auto* typeBox = new QGroupBox(QStringLiteral("收支单据类型"), TabSheet1);
    TvType = new QTreeWidget(typeBox);
    TvType->setObjectName(QStringLiteral("TvType"));
    TvType->setHeaderHidden(true);
    (new QVBoxLayout(typeBox))->addWidget(TvType);
    typeBox->setMaximumWidth(260);
    auto* gridBox = new QGroupBox(QStringLiteral("出纳现金流水帐单"), TabSheet1);
    using C = GridColumn;
    BookGrid = new DbGrid(gridBox);
    BookGrid->setObjectName(QStringLiteral("BookGrid"));
    BookGrid->setDataset(&qryBook, {{QStringLiteral("OpLog"), QStringLiteral("摘要")},
                                    {QStringLiteral("AccountName"), QStringLiteral("帐户")},
                                    {QStringLiteral("MoneyIn"), QStringLiteral("收入"), C::Money, true, 2},
                                    {QStringLiteral("MoneyOut"), QStringLiteral("支出"), C::Money, true, 2},
                                    {QStringLiteral("Balance"), QStringLiteral("余额"), C::Money, true, 2},
                                    {QStringLiteral("CreateDate"), QStringLiteral("日期")},
                                    {QStringLiteral("Operator"), QStringLiteral("经手人")}});
    (new QVBoxLayout(gridBox))->addWidget(BookGrid);
    row->addWidget(typeBox);
    row->addWidget(gridBox, 1);
    connect(BtnSearch, &QPushButton::clicked, this, [this] { guard([this] { BtnSearchClick(); }); });
    connect(TvType, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* i) { guard([this, i] { TvTypeClick(i); }); });
    connect(btnFind, &QToolButton::clicked, this, [this] { guard([this] { btnFindClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        // this->ctx() is spelled out because a bare ctx would name the constructor's parameter,
        // which the lambda does not capture.
        guard([this] { PrintGridWithTitle(this->ctx(), BookGrid, QStringLiteral("出纳日记流水帐明细")); });
    });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(BookGrid); }); });
}

void TFrmCW_BookOfAccount::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    const QDate today = ctx().clock().today();
    DateFrom->setDate(today);
    DateTo->setDate(today);
    // Emptied first, or showing the window again would list the types twice. Passing false below
    // keeps the types that other windows write.
    TvType->clear();
    for (const finance::TypeNode& t : finance::InOutTypeNodes(ctx().branch(), false)) {
        auto* item = new QTreeWidgetItem(TvType, {t.name});
        item->setData(0, Qt::UserRole, t.id);
    }
    BtnSearchClick();
}

// Passes no type id, so the search covers all types even if a node of the tree was clicked before.
void TFrmCW_BookOfAccount::BtnSearchClick()
{
    finance::OpenJournal(qryBook, DateFrom->date(), DateTo->date());
}

// Combines the id that FormShow stored on the node with the dates now in the bar, so changed dates
// take effect here without a press of the search button.
void TFrmCW_BookOfAccount::TvTypeClick(QTreeWidgetItem* item)
{
    if (item)
        finance::OpenJournal(qryBook, DateFrom->date(), DateTo->date(),
                             item->data(0, Qt::UserRole).toString());
}

void TFrmCW_BookOfAccount::btnFindClick()
{
    TFrmCW_QryInFrm dlg(ctx(), QStringLiteral("RiJiZhang"), this);
    ctx().dialogs().exec(dlg);
    // Without a query from the dialog the lines on show stay as they are.
    if (dlg.Result.isEmpty())
        return;
    qryBook.close();
    qryBook.open(dlg.Result.sql, dlg.Result.params);
}

} // namespace korvane
