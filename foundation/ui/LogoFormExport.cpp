// The root window's grid export: the operator picks a file and a type, and every row of
// the grid's model goes into it.
#include "LogoForm.h"

#include "services/GridExport.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTableView>

namespace korvane {

namespace {
const QStringList& gridSaveFilters()
{
    static const QStringList filters{
        QStringLiteral("Text files (*.txt)"), QStringLiteral("Comma separated values (*.csv)"),
        QStringLiteral("HTML file (*.htm)"), QStringLiteral("Rich Text Format (*.rtf)"),
        QStringLiteral("Microsoft Excel Workbook (*.xls)")};
    return filters;
}
} // namespace

void TFrmPub_UntLogoForm::ExportGrid(QTableView* grid)
{
    if (!grid || !grid->model())
        return;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DbGridSaveDialog"));
    // Qt's own dialog: the same on every desktop, and one a test can fill in.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(gridSaveFilters());
    dialog.selectFile(QStringLiteral("输入保存数据的文件名和选择文件类型"));
    if (m_ctx.dialogs().exec(dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    const int filterIndex = int(gridSaveFilters().indexOf(dialog.selectedNameFilter())) + 1;
    const QString path = exportFileName(chosen.first(), filterIndex);

    QAbstractItemModel* model = grid->model();
    // A lazily filled model holds only what has been scrolled to; the file gets it all.
    while (model->canFetchMore({}))
        model->fetchMore({});
    // The columns as the operator sees them: in their on-screen order, hidden ones left out.
    QList<int> columns;
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            columns << logical;
    }
    try {
        exportModel(*model, path, exportFormatForFilter(filterIndex), columns);
    } catch (const std::exception& e) {
        m_ctx.prompt().error(QString::fromUtf8(e.what()));
    }
}

} // namespace korvane
