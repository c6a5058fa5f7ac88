/*
 * Gives the audit windows their common parts: read-only grids and tables, touch-sized controls,
 * the business day check and list printing. auditGrid() shows a data set and follows its fields,
 * while listTable() starts empty and takes plain texts through fillTable(). The functions keep no
 * state of their own.
 */
#include "DeskAuditParts.h"

#include "app/AppContext.h"
#include "frontdesk/shell/BarStock.h"
#include "ui/DbGrid.h"
#include "ui/LogoForm.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableWidget>
#include <QTextDocument>
#include <QLineEdit>
#include <QToolButton>

namespace korvane {

DbGrid* auditGrid(QWidget* parent, const QString& name, Dataset* dataset, QList<GridColumn> columns)
{
    auto* grid = new DbGrid(parent);
    grid->setObjectName(name);
    grid->setDataset(dataset, std::move(columns));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(34);
    grid->horizontalHeader()->setDefaultSectionSize(120);
    return grid;
}

// Matches by field name, so every column showing that field is hidden, and names the grid does not
// have are ignored.
void hideColumns(DbGrid* grid, const QStringList& fields)
{
    const QList<GridColumn>& cols = grid->datasetModel()->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (fields.contains(cols[i].field))
            grid->setColumnHidden(i, true);
}

// The fields a payment query has to select. The list is returned by value, so a window can put
// columns of its own in front, as the handover window does with KTSN.
QList<GridColumn> paymentColumns()
{
    using C = GridColumn;
    return {{QStringLiteral("RoomDetailSN"), QStringLiteral("锁牌号")},
            {QStringLiteral("MokuanID"), QStringLiteral("场所")},
            {QStringLiteral("CheckTypeName"), QStringLiteral("结算方式")},
            {QStringLiteral("RealMoney"), QStringLiteral("结算金额"), C::Money},
            {QStringLiteral("ToRmbRate"), QStringLiteral("汇率"), C::Money, true, 4},
            {QStringLiteral("CheckoutTime"), QStringLiteral("时间")},
            {QStringLiteral("YSDH"), QStringLiteral("收据单号")},
            {QStringLiteral("RiceMarketName"), QStringLiteral("班次")},
            {QStringLiteral("Operator"), QStringLiteral("收银员")},
            {QStringLiteral("CurPosName"), QStringLiteral("收银机")},
            {QStringLiteral("Memo"), QStringLiteral("备注")}};
}

QTableWidget* listTable(QWidget* parent, const QString& name, const QStringList& captions)
{
    auto* t = new QTableWidget(0, int(captions.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(captions);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->setDefaultSectionSize(34);
    return t;
}

// Replaces the whole content: surplus old rows are dropped and existing cells are overwritten. The
// captions decide the width, so a row of two texts under three captions gets a blank third cell,
// and extra texts are left out.
void fillTable(QTableWidget* table, const QList<QStringList>& rows)
{
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            table->setItem(r, c, new QTableWidgetItem(rows[r].value(c)));
}

// Reaches only the buttons that exist at the time of the call, nested ones included, so it belongs
// after the last button has been added.
void touchToolButtons(QWidget* panel)
{
    for (QToolButton* b : panel->findChildren<QToolButton*>())
        // The drop button of a code field sits inside its field, which it would cover.
        if (!qobject_cast<QLineEdit*>(b->parentWidget()))
            b->setMinimumSize(110, 52);
}

QDateEdit* dateBox(QWidget* parent, const QString& name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    d->setMinimumHeight(40);
    return d;
}

// Only the exact text "y" locks the date; any other value, an upper-case Y included, leaves it
// open.
bool queryDateLocked(AppContext& ctx)
{
    return ReadIniValue(ctx, QStringLiteral("Report"),
                        QStringLiteral("isHideQueryDateToCheckor")) == u"y";
}

// After false the caller must return at once: exit() only asks the event loop to end with code 1
// and then comes back here, so the code behind the call would still run.
bool openBusinessDay(TFrmPub_UntLogoForm& window)
{
    if (window.InitBusinessDate())
        return true;
    window.close();
    QCoreApplication::exit(1);
    return false;
}

// The dialog stores the user's choices in printer, so it has to be accepted before the document is
// printed. Cancelling prints nothing.
void printList(AppContext& ctx, QWidget* parent, QTableView* grid, const QStringList& heading)
{
    QPrinter printer;
    QPrintDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("PrintDialog"));
    if (ctx.dialogs().exec(dlg) != QDialog::Accepted)
        return;
    QTextDocument doc;
    doc.setHtml(gridPrintHtml(grid, heading));
    doc.print(&printer);
}

} // namespace korvane
