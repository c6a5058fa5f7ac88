#include "GridPrint.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"

#include "ui/TouchParts.h"
#include <QAbstractItemModel>
#include <QDateTime>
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
    const qreal footer = page.height() * 0.05;
    doc.setPageSize(QSizeF(page.width(), page.height() - footer));
    const QString printed = QStringLiteral("打印时间: ") +
                            ctx.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QPainter painter(&printer);
    for (int p = 0; p < doc.pageCount(); ++p) {
        if (p > 0)
            printer.newPage();
        painter.save();
        painter.translate(0, -p * (page.height() - footer));
        doc.drawContents(&painter, QRectF(0, p * (page.height() - footer), page.width(),
                                          page.height() - footer));
        painter.restore();
        painter.drawText(
            QRectF(0, page.height() - footer, page.width(), footer), Qt::AlignCenter,
            printed + QStringLiteral("    第 %1 页 / 共 %2 页").arg(p + 1).arg(doc.pageCount()));
    }
}

} // namespace korvane
