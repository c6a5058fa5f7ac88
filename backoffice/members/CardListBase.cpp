/*
 * Runs a card list window: a grid over a dataset, a search box that hides the rows not matching,
 * and tool buttons for adding, editing, deleting, querying, exporting and printing. The search
 * does not touch the dataset; it only sets hidden flags on the grid's rows, so it runs again after
 * the text changes, the model is reordered or reset, or an editor closes. Printing and the visible
 * row count read those same flags and so follow what the operator sees. Helpers for opening the
 * branch list, running a query and running an editor take the specific part from their caller.
 */
#include "CardListBase.h"

#include "CardEditorBase.h"
#include "QryInFrm.h"
#include "app/AppContext.h"
#include "ui/DbGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

// One matching column is enough, and the comparison is case-sensitive and from the start of the
// value: "88" finds 8801 but not 1880. An empty text matches each row, while a text with no
// columns to search matches none.
bool RowMatchesPrefix(const Dataset& rows, int row, const QStringList& columns, const QString& text)
{
    if (text.isEmpty())
        return true;
    for (const QString& c : columns)
        if (rows.valueAt(row, c).toString().startsWith(text))
            return true;
    return false;
}

CardListWindow::CardListWindow(AppContext& ctx, Dataset& ds, QList<GridColumn> columns, QStringList searchColumns,
                               QString printTitle, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), rows(ds), qryImage(&ctx.headOffice()), m_searchColumns(std::move(searchColumns)),
      m_printTitle(std::move(printTitle))
{
    // The inherited save button serves as the print button here, which is why BtnSaveClick prints.
    BtnSave->setText(QStringLiteral("打印"));
    btnEdit = addToolButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    btnQuery = addToolButton(QStringLiteral("SpeedButton3"), QStringLiteral("查询"));
    auto* box = new QVBoxLayout(TabSheet1);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("查询")));
    EdtCardCode = new QLineEdit;
    EdtCardCode->setObjectName(QStringLiteral("EdtCardCode"));
    EdtCardCode->setContextMenuPolicy(Qt::NoContextMenu);
    EdtCardCode->setMaximumWidth(260);
    searchRow->addWidget(EdtCardCode);
    searchRow->addStretch();
    box->addLayout(searchRow);
    DataGrid = new DbGrid;
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setDataset(&rows, std::move(columns));
    box->addWidget(DataGrid);

    connect(EdtCardCode, &QLineEdit::textChanged, this, [this] { EdtCardCodeChange(); });
    // Sorting and re-reading reorder the view: the search applies again.
    DatasetModel* model = DataGrid->datasetModel();
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { EdtCardCodeChange(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { EdtCardCodeChange(); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { guard([this] { DataGridDblClick(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { btnExportClick(); }); });
    connect(btnQuery, &QToolButton::clicked, this, [this] { guard([this] { btnQueryClick(); }); });
    connect(DataGrid, &QAbstractItemView::doubleClicked, this, [this] { guard([this] { DataGridDblClick(); }); });
}

void CardListWindow::DataGridDblClick()
{
    // The edit button and a double click both end here; with an empty list there is no row to edit
    // and nothing opens.
    if (!rows.isEmpty())
        ShowEditor(QStringLiteral("mod"));
}

void CardListWindow::FormClose()
{
    TFrmPub_UntRightMain::FormClose();
    rows.close();
}

// Without the head-office connection the operator gets a message and `open` is not called. When
// the login dataset is closed, `open` receives an empty hotel ID and has to cope with it.
void CardListWindow::openBranchList(const std::function<void(const QString& hotelId)>& open)
{
    guard([&] {
        if (!ctx().pubDm().openHeadOffice()) {
            ctx().prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
            return;
        }
        Dataset& login = ctx().pubDm().qryLogin;
        open(login.isOpen() ? login.text(QStringLiteral("HotelID")) : QString());
    });
}

// The dialog's result code is not consulted: a query left in ResultQuery decides whether the list
// is read again, and an empty one leaves the list as it is. The SQL text and its parameters are
// handed on separately.
void CardListWindow::runQuery(const QString& pageKey, const std::function<void(const QString&, const Params&)>& open)
{
    TFrmHY_QryInFrm dlg(ctx(), this);
    dlg.PageKey = pageKey;
    ctx().dialogs().exec(dlg);
    if (!dlg.ResultQuery.isEmpty())
        open(dlg.ResultQuery.sql, dlg.ResultQuery.params);
}

// Origin and mode are set before the dialog runs, so the editor has them when it is shown. The
// search is applied again afterwards because an edit may have changed a value it looks at.
void CardListWindow::runEditor(TFrmHY_CardEditorBase& editor, const QString& mode, const QString& openedFrom)
{
    editor.OpenedFrom = openedFrom;
    editor.EditMode = mode;
    ctx().dialogs().exec(editor);
    EdtCardCodeChange();
}

// Rows are hidden by their position in the view but tested by their position in the dataset, and
// the two differ once the grid is sorted; datasetRow translates between them. Each row is set
// either way, so shortening the text brings hidden rows back.
void CardListWindow::EdtCardCodeChange()
{
    const QString text = EdtCardCode->text();
    DatasetModel* model = DataGrid->datasetModel();
    for (int v = 0; v < model->rowCount(); ++v)
        DataGrid->setRowHidden(v, !RowMatchesPrefix(rows, model->datasetRow(v), m_searchColumns, text));
}

int CardListWindow::visibleRowCount() const
{
    int n = 0;
    for (int v = 0; v < DataGrid->datasetModel()->rowCount(); ++v)
        n += DataGrid->isRowHidden(v) ? 0 : 1;
    return n;
}

void CardListWindow::DataGridTitleClick(int column)
{
    DataGrid->datasetModel()->cycleSort(column);
}

void CardListWindow::BtnSaveClick()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (ctx().dialogs().exec(dialog) != QDialog::Accepted)
        return;
    // Reading the grid's model rather than the dataset prints the rows in the order shown and with
    // the text the cells display.
    QAbstractItemModel* model = DataGrid->model();
    QString html = QStringLiteral("<h2 align=center>%1</h2><p>&nbsp;</p><table border=1 cellspacing=0 "
                                  "cellpadding=3 width=100%><tr>")
                       .arg(m_printTitle.toHtmlEscaped());
    // Hidden columns are skipped in the heading and again in each row; both loops need the same
    // test or the cells would stand under the wrong headings. Texts are escaped so that a "<" in a
    // name is not taken for markup.
    for (int c = 0; c < model->columnCount(); ++c)
        if (!DataGrid->isColumnHidden(c))
            html += QStringLiteral("<th>%1</th>").arg(model->headerData(c, Qt::Horizontal).toString().toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (int r = 0; r < model->rowCount(); ++r) {
        if (DataGrid->isRowHidden(r))
            continue;
        html += QStringLiteral("<tr>");
        for (int c = 0; c < model->columnCount(); ++c)
            if (!DataGrid->isColumnHidden(c))
                html += QStringLiteral("<td>%1</td>").arg(model->index(r, c).data().toString().toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument doc;
    doc.setHtml(html);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // The lowest twentieth of the page is kept for the footer. On a page 1000 high the foot is 50
    // and the document is paginated at 950, so the table does not run into it.
    const qreal foot = page.height() * 0.05;
    doc.setPageSize(QSizeF(page.width(), page.height() - foot));
    const QDateTime now = ctx().clock().now();
    const QString printed = QStringLiteral("打印时间: ") + QLocale(QLocale::Chinese).toString(now.date(), QLocale::LongFormat) +
                            u' ' + now.toString(QStringLiteral("HH:mm:ss"));
    QPainter painter(&printer);
    for (int p = 0; p < doc.pageCount(); ++p) {
        // The painter already starts on the first page, so a new one is requested only from the
        // second on; otherwise a blank sheet would come out first.
        if (p > 0)
            printer.newPage();
        painter.save();
        // The document is one long strip, shifted up to bring page p to the top. With 950 per
        // page, p = 1 moves it by 950 and draws the part from 950 to 1900. The restore undoes the
        // shift, which would otherwise add up from page to page and carry the footer away.
        painter.translate(0, -p * (page.height() - foot));
        doc.drawContents(&painter, QRectF(0, p * (page.height() - foot), page.width(), page.height() - foot));
        painter.restore();
        const QRectF footRect(0, page.height() - foot, page.width(), foot);
        painter.drawText(footRect, Qt::AlignLeft | Qt::AlignVCenter, printed);
        painter.drawText(footRect, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("共 %1 页  第 %2 页").arg(doc.pageCount()).arg(p + 1));
    }
}

} // namespace korvane

namespace korvane {
void CardListWindow::btnExportClick()
{
    ExportGrid(DataGrid);
}
} // namespace korvane
