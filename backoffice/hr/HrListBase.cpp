/*
 * Gives the HR list windows their shared behaviour and turns a grid into a printed report. The
 * constructor puts the grid on the list panel and routes toolbar, grid and tree signals through
 * guard() to handlers, several of them virtual, so that a derived window supplies the action.
 * Finding and printing are done here: one runs the query dialog and reports new rows through
 * queryApplied(), the other hands the grid to PrintGridWithTitle.
 */
#include "HrListBase.h"

#include "QryInFrm.h"
#include "ui/DbGrid.h"

#include <QDateTime>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

// Builds one HTML table from the grid's model, lets QTextDocument split it into pages and paints
// them one by one. The model is read, not the view, so columns hidden in the view are printed too.
void PrintGridWithTitle(AppContext& ctx, QTableView* grid, const QString& title)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, grid);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (ctx.dialogs().exec(dialog) != QDialog::Accepted)
        return;
    QAbstractItemModel* model = grid->model();
    QString html = QStringLiteral("<h2 align=center>%1</h2><table border=1 cellspacing=0 "
                                  "cellpadding=3 width=100%><tr>")
                       .arg(title.toHtmlEscaped());
    for (int c = 0; c < model->columnCount(); ++c)
        html += QStringLiteral("<th>%1</th>")
                    .arg(model->headerData(c, Qt::Horizontal).toString().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int r = 0; r < model->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < model->columnCount(); ++c)
            html += QStringLiteral("<td>%1</td>")
                        .arg(model->index(r, c).data().toString().toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument doc;
    doc.setHtml(html);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // The bottom twentieth of the page is kept for the footer: at a height of 1000 units the text
    // gets 950 and the footer 50.
    const qreal footer = page.height() * 0.05;
    doc.setPageSize(QSizeF(page.width(), page.height() - footer));
    const QString printed = QStringLiteral("打印时间: ") +
                            ctx.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QPainter painter(&printer);
    for (int p = 0; p < doc.pageCount(); ++p) {
        // A QPrinter starts on its first page, so only later pages call newPage(); calling it for
        // p = 0 would put out a blank sheet first.
        if (p > 0)
            printer.newPage();
        painter.save();
        // The document is one tall strip. With 950 units of text per page, p = 2 moves it up by
        // 1900 and clips to the part from 1900 to 2850, which lands at the top of the sheet.
        painter.translate(0, -p * (page.height() - footer));
        doc.drawContents(&painter, QRectF(0, p * (page.height() - footer), page.width(),
                                          page.height() - footer));
        // Undoes the shift, so that the footer is placed in page coordinates.
        painter.restore();
        painter.drawText(QRectF(0, page.height() - footer, page.width(), footer),
                         Qt::AlignCenter,
                         printed + QStringLiteral("    第 %1 页 / 共 %2 页")
                                       .arg(p + 1)
                                       .arg(doc.pageCount()));
    }
}

HrListWindow::HrListWindow(AppContext& ctx, Dataset& ds, const QString& queryKey,
                           const QString& printTitle, QWidget* parent)
    : TFrmPub_UntHRrightMain(ctx, parent), rows(ds), m_queryKey(queryKey), m_printTitle(printTitle)
{
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出数据"));
    DBGrid1 = new DbGrid(pnlList);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* box = new QVBoxLayout(pnlList);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(DBGrid1);

    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
    connect(btnFind, &QToolButton::clicked, this, [this] { guard([this] { btnFindClick(); }); });
    connect(btnPrintGrid, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(DBGrid1); }); });
    // An empty dataset has no row to edit, so a double click does nothing then.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        guard([this] {
            if (!rows.isEmpty())
                btnEditClick();
        });
    });
    connect(Tv, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        guard([this, item] { TvClick(item ? item->data(0, Qt::UserRole).toString() : QString()); });
    });
    resize(1100, 640);
}

QString HrListWindow::selectedNode() const
{
    QTreeWidgetItem* item = Tv->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

QString HrListWindow::selectedNodeText() const
{
    QTreeWidgetItem* item = Tv->currentItem();
    return item ? item->text(0) : QString();
}

void HrListWindow::btnFindClick()
{
    ShowHrQueryDialog(m_queryKey);
}

void HrListWindow::btnPrintClick()
{
    PrintGridWithTitle(ctx(), DBGrid1, m_printTitle);
}

void HrListWindow::ShowHrQueryDialog(const QString& pageKey)
{
    TFrmHR_QryInFrm dialog(ctx(), pageKey, this);
    ctx().dialogs().exec(dialog);
    // Applied, not the result of exec(), decides whether the derived window is told of new rows.
    if (dialog.Applied)
        queryApplied();
}

void HrListWindow::FormClose()
{
    // The window holds the dataset only by reference, so destroying the window would not close it.
    rows.close();
    TFrmPub_UntHRrightMain::FormClose();
}

} // namespace korvane
