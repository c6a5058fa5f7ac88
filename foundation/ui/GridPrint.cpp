/*
 * Prints a table view by writing its model as an HTML table, letting QTextDocument lay it out and
 * painting that page by page. Each page keeps a strip at the bottom for the print time and page
 * number. Rows and columns are taken from the model, not the view, so hidden ones are printed as
 * well.
 */
#include "GridPrint.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"

#include "ui/TouchParts.h"
#include <QAbstractItemModel>
#include <QDateTime>
#include <QFont>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QTextDocument>

namespace korvane {

void PrintGridWithTitle(AppContext& ctx, QTableView* grid, const QString& title)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, grid);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    fingerSizeControls(&dialog);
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
    // Cells carry the model's display text. Escaping keeps a value such as "a<b" from being read
    // as markup.
    for (int r = 0; r < model->rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < model->columnCount(); ++c)
            html += QStringLiteral("<td>%1</td>")
                        .arg(model->index(r, c).data().toString().toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    // The grid printer's font; a machine without it falls back to its own CJK face.
    const QFont font(QStringLiteral("宋体"), 9);
    QTextDocument doc;
    doc.setDefaultFont(font);
    doc.setHtml(html);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // With a page height of 1000 the footer takes 50 and the text 950. The document's page height
    // must equal the step used in the painting loop, or lines would be cut or repeated.
    const qreal footer = page.height() * 0.05;
    doc.setPageSize(QSizeF(page.width(), page.height() - footer));
    // Read once, so that all pages bear the same time.
    const QDateTime now = ctx.clock().now();
    const QString printed = QStringLiteral("打印时间: ") +
                            now.toString(QStringLiteral("yyyy年M月d日")) + u' ' +
                            now.toString(QStringLiteral("HH:mm:ss"));
    QPainter painter(&printer);
    for (int p = 0; p < doc.pageCount(); ++p) {
        // The printer already starts on its first page.
        if (p > 0)
            printer.newPage();
        painter.save();
        // With the heights above, the second page covers 950 to 1900 in the document; moving up by
        // 950 brings it to the top of the paper. The clip rectangle is in document coordinates.
        painter.translate(0, -p * (page.height() - footer));
        doc.drawContents(&painter, QRectF(0, p * (page.height() - footer), page.width(),
                                          page.height() - footer));
        // The footer is placed in paper coordinates, so the shift has to be undone first.
        painter.restore();
        painter.setFont(font);
        const QRectF foot(0, page.height() - footer, page.width(), footer);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, printed);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("共 %1 页  第 %2 页").arg(doc.pageCount()).arg(p + 1));
    }
}

} // namespace korvane
