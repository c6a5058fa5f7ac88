// The frame of the card lists: a grid over the shared card rows, the search field that
// keeps the rows whose chosen columns begin with the typed text, printing under the
// list's title and export.
#pragma once

#include "db/DatasetModel.h"
#include "ui/RightMain.h"

class QLineEdit;
class QToolButton;

namespace korvane {

class DbGrid;

// True when one of the columns of the row begins with the text, taken literally; an
// empty text keeps every row.
bool RowMatchesPrefix(const Dataset& rows, int row, const QStringList& columns, const QString& text);

class CardListWindow : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    CardListWindow(AppContext& ctx, Dataset& rows, QList<GridColumn> columns, QStringList searchColumns,
                   QString printTitle, QWidget* parent = nullptr);

    Dataset& rows;
    DbGrid* DataGrid = nullptr;
    QLineEdit* EdtCardCode = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnQuery = nullptr;

    void EdtCardCodeChange();
    void DataGridTitleClick(int column);
    void btnExportClick();
    // Printed with the list's title and the page foot of the card lists.
    void BtnSaveClick();
    // Rows left visible by the search field, in view order.
    int visibleRowCount() const;

protected:
    virtual void btnAddClick() = 0;
    virtual void btnDelClick() = 0;
    virtual void DataGridDblClick() = 0;
    virtual void btnQueryClick() {}

private:
    QStringList m_searchColumns;
    QString m_printTitle;
};

} // namespace korvane
