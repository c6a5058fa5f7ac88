// Shows a Dataset in a view: chosen columns with captions, 'y'/'n' columns as check
// boxes, money with fixed decimals, code columns by their captions, header-click sorting
// (ascending, descending, none) that reorders the view only, and footers under the columns (sums,
// row count, caption).
#pragma once

#include "CodeItems.h"
#include "Dataset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <functional>

namespace korvane {

struct GridColumn {
    // Pick: the field stores a code of `items` and the cell shows and edits its caption.
    // RowNumber: the row's place in the list as shown (no field), after a blank.
    enum Kind { Text, Check, Money, Integer, Pick, RowNumber };
    QString field;
    QString caption;
    Kind kind = Text;
    bool readOnly = true;
    int decimals = 2;
    CodeItems items = {};
};

// What the footer under a column shows.
struct GridFooter {
    enum Kind { None, Sum, Count, Caption };
    Kind kind = None;
    QString caption; // Caption: the text; Sum and Count: put before the figure
};

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DatasetModel(Dataset* dataset, QList<GridColumn> columns = {}, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    const QList<GridColumn>& columns() const { return m_columns; }
    void setColumns(QList<GridColumn> columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Next sort state of a column: none -> ascending -> descending -> none.
    void cycleSort(int column);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Rows the filter refuses are left out of the view, the footers and the sums; an
    // empty filter shows every row. Applied again whenever the rows change.
    using RowFilter = std::function<bool(int datasetRow)>;
    void setRowFilter(RowFilter keep);

    int datasetRow(int viewRow) const;
    int viewRow(int datasetRow) const;
    korvane::Money columnSum(int column) const;

    // Footers follow the rows: they are worked out again whenever rows change.
    void setFooter(int column, GridFooter footer);
    void setFooter(const QString& field, GridFooter footer);
    bool hasFooters() const;
    GridFooter footer(int column) const { return m_footers.value(column); }
    // What the footer of the column shows: a sum with the column's decimals (a whole
    // number for integer columns), the row count, or the caption.
    QString footerText(int column) const;

Q_SIGNALS:
    void footersChanged();

private:
    void rebuild();
    const GridColumn& column(int c) const { return m_columns[c]; }

    Dataset* m_dataset;
    QList<GridColumn> m_columns;
    bool m_autoColumns = false;
    QList<int> m_order;
    RowFilter m_filter;
    QHash<int, GridFooter> m_footers;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace korvane
