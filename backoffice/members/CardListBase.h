// The frame of the card lists: a grid over the shared card rows, the branch's rows read on
// opening, the search field that keeps the rows whose chosen columns begin with the typed
// text, the query dialog's page, the editor opened on the rows, printing under the list's
// title and export.
#pragma once

#include "db/DatasetModel.h"
#include "ui/RightMain.h"

#include <functional>

class QLineEdit;
class QToolButton;

namespace korvane {

class DbGrid;
class TFrmHY_CardEditorBase;

// True when one of the columns of the row begins with the text, taken literally; an
// empty text keeps every row.
bool RowMatchesPrefix(const Dataset& rows, int row, const QStringList& columns, const QString& text);

class CardListWindow : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    CardListWindow(AppContext& ctx, Dataset& rows, QList<GridColumn> columns, QStringList searchColumns,
                   QString printTitle, QWidget* parent = nullptr);

    Dataset& rows;
    // Where the list was opened from; the editors it opens are told.
    QString OpenedFrom;
    // The picture row of the card the editor shows.
    Dataset qryImage;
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

    void btnAddClick() { ShowEditor(QStringLiteral("add")); }
    void DataGridDblClick();
    // The editor on the rows, in mode "add" or "mod".
    virtual void ShowEditor(const QString& mode) = 0;

protected:
    virtual void btnDelClick() = 0;
    virtual void btnQueryClick() {}
    void FormClose() override;

    // Opens the operator's branch's rows with `open` once the head office answers.
    void openBranchList(const std::function<void(const QString& hotelId)>& open);
    // The query dialog on its page; `open` runs the statement it built.
    void runQuery(const QString& pageKey, const std::function<void(const QString&, const Params&)>& open);
    // Shows the editor on the rows; the search applies again afterwards.
    void runEditor(TFrmHY_CardEditorBase& editor, const QString& mode, const QString& openedFrom);

private:
    QStringList m_searchColumns;
    QString m_printTitle;
};

} // namespace korvane
