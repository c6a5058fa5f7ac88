/*
 * Keeps m_order, a list of dataset row numbers in shown order, and answers the view through it, so
 * filtering and sorting never move the dataset's own rows. rebuild() makes that list anew on a
 * dataset reset or a change of columns, filter or sort; a single row's change only repaints it.
 * Edits go the other way: setData() turns the view row into a dataset row, makes it current and
 * writes into the dataset's edit. Footers are worked out on request from the rows in m_order.
 */
#include "DatasetModel.h"

#include <algorithm>

namespace korvane {

// A code missing from the list comes back unchanged, so the cell still shows what is stored.
QString captionOfCode(const CodeItems& items, const QString& code)
{
    for (const CodeItem& item : items)
        if (item.second == code)
            return item.first;
    return code;
}

QString codeOfText(const CodeItems& items, const QString& text)
{
    // An empty code is still a code: never hand it back null.
    const auto code = [](const QString& c) { return c.isNull() ? QStringLiteral("") : c; };
    // Codes are tried over the whole list before captions. With captions "2" and "3" standing for
    // codes "1" and "2", the text "2" stores code "2", not the "1" its caption stands for.
    for (const CodeItem& item : items)
        if (item.second == text)
            return code(item.second);
    for (const CodeItem& item : items)
        if (item.first == text)
            return code(item.second);
    // Null means no match, which setData() takes as a refusal.
    return {};
}

DatasetModel::DatasetModel(Dataset* dataset, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(std::move(columns))
{
    // Remembered apart because rebuild() fills m_columns; afterwards an empty list could no longer
    // tell that the columns follow the dataset's fields.
    m_autoColumns = m_columns.isEmpty();
    connect(m_dataset, &Dataset::rowsReset, this, [this] { rebuild(); });
    connect(m_dataset, &Dataset::rowDataChanged, this, [this](int r) {
        int v = viewRow(r);
        // viewRow() gives -1 for a row the filter left out, which has no cells to repaint. The
        // order and the filter's choice stand as the last rebuild() left them.
        if (v >= 0)
            Q_EMIT dataChanged(index(v, 0), index(v, columnCount() - 1));
        if (!m_footers.isEmpty())
            Q_EMIT footersChanged();
    });
    rebuild();
}

void DatasetModel::setColumns(QList<GridColumn> columns)
{
    m_columns = std::move(columns);
    m_autoColumns = m_columns.isEmpty();
    rebuild();
}

void DatasetModel::rebuild()
{
    beginResetModel();
    if (m_autoColumns) {
        m_columns.clear();
        for (const QString& f : m_dataset->fieldNames())
            m_columns << GridColumn{f, f};
    }
    m_order.clear();
    m_order.reserve(m_dataset->rowCount());
    for (int r = 0; r < m_dataset->rowCount(); ++r)
        if (!m_filter || m_filter(r))
            m_order << r;
    // The sort column outlives setColumns(), so its number may lie past a shorter list; the rows
    // then keep the dataset's order.
    if (m_sortColumn >= 0 && m_sortColumn < m_columns.size()) {
        const QString field = m_columns[m_sortColumn].field;
        const bool money = m_columns[m_sortColumn].kind == GridColumn::Money;
        // Stable, so equal values stay in dataset order both ways: for 5, 3, 5 in rows 0, 1, 2,
        // ascending gives 1, 0, 2 and descending 0, 2, 1.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            QVariant va = m_dataset->valueAt(a, field), vb = m_dataset->valueAt(b, field);
            const bool amounts = money && !Money::isBeyondRange(va.toString()) &&
                                 !Money::isBeyondRange(vb.toString());
            bool less;
            if (amounts)
                less = Money::fromVariant(va) < Money::fromVariant(vb);
            else
                less = QVariant::compare(va, vb) == QPartialOrdering::Less;
            // Asked separately, not as the opposite of less: equal values must answer false in
            // both directions, or the sort's ordering rule is broken.
            bool greater;
            if (amounts)
                greater = Money::fromVariant(vb) < Money::fromVariant(va);
            else
                greater = QVariant::compare(va, vb) == QPartialOrdering::Greater;
            return m_sortOrder == Qt::AscendingOrder ? less : greater;
        });
    }
    endResetModel();
    if (!m_footers.isEmpty())
        Q_EMIT footersChanged();
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int DatasetModel::datasetRow(int viewRow) const
{
    return viewRow >= 0 && viewRow < m_order.size() ? m_order[viewRow] : -1;
}

int DatasetModel::viewRow(int datasetRow) const
{
    // A linear search, -1 when the row is not shown.
    return int(m_order.indexOf(datasetRow));
}

// Each kind answers the roles it treats specially; a break leads to the common end, which gives
// the raw value for display and edit. So a Pick cell displays its caption but hands an editor the
// code.
QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const GridColumn& c = column(index.column());
    QVariant v = m_dataset->valueAt(datasetRow(index.row()), c.field);
    switch (c.kind) {
    case GridColumn::Check:
        // Blanks around the letter are ignored but case is not: " y " is checked, while "Y", null
        // and anything else are unchecked.
        if (role == Qt::CheckStateRole)
            return v.toString().trimmed() == u"y" ? Qt::Checked : Qt::Unchecked;
        // No text, or the stored letter would stand beside the box.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return {};
        break;
    case GridColumn::Money:
        if (role == Qt::DisplayRole)
            // A value no amount holds is shown as it is: painting never refuses.
            return v.isNull() ? QString()
                   : Money::isBeyondRange(v.toString()) ? v.toString()
                                                        : Money::fromVariant(v).toString(c.decimals);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case GridColumn::Integer:
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case GridColumn::Pick:
        if (role == Qt::DisplayRole)
            return captionOfCode(c.items, v.toString());
        break;
    case GridColumn::RowNumber:
        // Counts view rows, so the numbers run from 1 without gaps after sorting or filtering.
        if (role == Qt::DisplayRole)
            return QStringLiteral(" ") + QString::number(index.row() + 1);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    case GridColumn::Text:
        break;
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return v;
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const GridColumn& c = column(index.column());
    // A check cell is toggled by its box and must not open a text editor, so it gets the checkable
    // flag in place of the editable one.
    if (!c.readOnly)
        f |= c.kind == GridColumn::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || column(index.column()).readOnly)
        return false;
    const GridColumn& c = column(index.column());
    QVariant stored;
    if (c.kind == GridColumn::Check) {
        if (role != Qt::CheckStateRole)
            return false;
        stored = value.toInt() == Qt::Checked ? QStringLiteral("y") : QStringLiteral("n");
    } else if (c.kind == GridColumn::Pick) {
        if (role != Qt::EditRole)
            return false;
        // Only a code of the list, or a caption standing for one, is stored.
        stored = codeOfText(c.items, value.toString());
        // Tests for null, not for empty, since an empty code in the list is a valid choice.
        if (stored.toString().isNull())
            return false;
    } else {
        if (role != Qt::EditRole)
            return false;
        stored = value;
    }
    int r = datasetRow(index.row());
    // The dataset edits its current row only, so the move comes before edit(). Leaving another row
    // under edit posts that one first.
    m_dataset->setRow(r);
    // An edit or insert already under way is continued, so changes to several cells of one row
    // gather in it; nothing here posts them.
    if (!m_dataset->isEditing())
        m_dataset->edit();
    m_dataset->setValue(c.field, stored);
    return true;
}

void DatasetModel::setRowFilter(RowFilter keep)
{
    // Nothing watches what the filter captures: when its conditions change, set it again to have
    // the rows chosen anew.
    m_filter = std::move(keep);
    rebuild();
}

void DatasetModel::cycleSort(int c)
{
    if (c != m_sortColumn) {
        m_sortColumn = c;
        m_sortOrder = Qt::AscendingOrder;
    } else if (m_sortOrder == Qt::AscendingOrder) {
        m_sortOrder = Qt::DescendingOrder;
    } else {
        // Only the column is cleared; m_sortOrder stays descending and means nothing while the
        // column is -1. The next click starts ascending again.
        m_sortColumn = -1;
    }
    rebuild();
}

Money DatasetModel::columnSum(int c) const
{
    Money sum;
    if (c < 0 || c >= m_columns.size())
        return sum;
    // Looked up once, sparing a search by name for each row.
    const int field = m_dataset->fieldIndex(m_columns[c].field);
    for (int r : m_order)
        sum += Money::fromVariant(m_dataset->valueAt(r, field));
    return sum;
}

void DatasetModel::setFooter(int column, GridFooter footer)
{
    // Removed rather than stored, so hasFooters() counts only footers that show something.
    if (footer.kind == GridFooter::None)
        m_footers.remove(column);
    else
        m_footers.insert(column, footer);
    Q_EMIT footersChanged();
}

void DatasetModel::setFooter(const QString& field, GridFooter footer)
{
    // Goes on past the first match: each column showing the field gets the footer.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            setFooter(c, footer);
}

bool DatasetModel::hasFooters() const
{
    return !m_footers.isEmpty();
}

QString DatasetModel::footerText(int c) const
{
    // A column without an entry yields a default footer, whose kind is None.
    const GridFooter f = m_footers.value(c);
    switch (f.kind) {
    case GridFooter::None:
        return {};
    case GridFooter::Caption:
        return f.caption;
    case GridFooter::Count:
        return f.caption + QString::number(m_order.size());
    case GridFooter::Sum:
        break;
    }
    if (c < 0 || c >= m_columns.size())
        return {};
    Money sum;
    // A total too large for Money becomes a text under the column, so the exception does not reach
    // the code drawing the footer.
    try {
        sum = columnSum(c);
    } catch (const MoneyOutOfRange&) {
        return f.caption + MoneyOutOfRange::text();
    }
    if (m_columns[c].kind == GridColumn::Integer)
        return f.caption + sum.toString(0);
    return f.caption + sum.toString(m_columns[c].decimals);
}

} // namespace korvane
