/*
 * Shows a dataset in a table view and keeps the view's current row and the dataset's row in step.
 * A move in the view goes through currentChanged, which posts a pending edit and then moves the
 * dataset; a move of the dataset comes back through followDataset, with m_syncing stopping the
 * echo. Edits go through DbGridModel, which asks the grid's validator first and turns database
 * errors into calls of the error handler. setDataset must come before setFooter, as footers live
 * in the model it creates.
 */
#include "DbGrid.h"

#include "db/Money.h"

#include "FieldBinder.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace korvane {

namespace {

// Gives the grid a say before a value reaches the dataset, and keeps database errors
// (posting the row that is left) from unwinding through Qt's delegate code.
class DbGridModel : public DatasetModel {
public:
    // The validator and error handler are references to the grid's own members, so one assigned
    // after setDataset still takes effect.
    DbGridModel(Dataset* dataset, QList<GridColumn> columns, const DbGrid::CellValidator& validator,
                const DbGrid::ErrorHandler& onError, QObject* parent)
        : DatasetModel(dataset, std::move(columns), parent), m_validator(validator),
          m_onError(onError)
    {
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (index.isValid() && m_validator) {
            const GridColumn& c = columns()[index.column()];
            // Read-only columns skip the validator. A refusal returns false without calling
            // m_onError, so any message about it is the validator's to give.
            if (!c.readOnly && !m_validator(c.field, value))
                return false;
        }
        try {
            // A number no amount holds never enters the row, where every read would refuse it.
            if (index.isValid() && columns()[index.column()].kind == GridColumn::Money &&
                Money::isBeyondRange(value.toString()))
                throw MoneyOutOfRange();
            return DatasetModel::setData(index, value, role);
        } catch (const DbError& e) {
            if (m_onError)
                m_onError(e.message());
            return false;
        }
    }

private:
    const DbGrid::CellValidator& m_validator;
    const DbGrid::ErrorHandler& m_onError;
};

// The drop-down of a pick-list column: the captions of the column's codes; choosing one
// stores its code at once.
class PickListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("PickList"));
        if (const auto* model = qobject_cast<const DatasetModel*>(index.model()))
            fillCodeCombo(combo, model->columns()[index.column()].items);
        // The activated signal comes from the operator's choice, not from setCurrentIndex, so
        // loading the editor stores nothing. The commit comes before the close because the value
        // is read from the editor being given up; the cast is needed as this method is const and
        // the signals are not.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            auto* self = const_cast<PickListDelegate*>(this);
            Q_EMIT self->commitData(combo);
            Q_EMIT self->closeEditor(combo);
        });
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // A code missing from the list leaves the combo at index -1; the cell then keeps its
        // stored value, so opening and leaving it does not overwrite the code.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
    }
};

// The footer bar under the rows: each column's footer text in that column's place,
// following the header as columns are resized or scrolled.
class DbGridFooter : public QWidget {
public:
    explicit DbGridFooter(DbGrid* grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("footer"));
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Button);
    }
    int barHeight() const { return fontMetrics().height() + 10; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        DatasetModel* model = m_grid->datasetModel();
        if (!model)
            return;
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().color(QPalette::ButtonText));
        QHeaderView* header = m_grid->horizontalHeader();
        // Section positions count from the viewport's left edge, painting from the bar's own. With
        // the viewport at x 31 and the bar at 1 the offset is 30, so a section at 100 that is 80
        // wide gets its text from 134, 72 wide.
        const int offset = m_grid->viewport()->x() - x();
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString text = model->footerText(c);
            if (text.isEmpty() || header->isSectionHidden(c))
                continue;
            const QRect r(offset + header->sectionViewportPosition(c) + 4, 0,
                          header->sectionSize(c) - 8, height());
            const GridColumn::Kind kind = model->columns()[c].kind;
            // Captions go left, and so does any footer of a check column; the rest go right as
            // figures.
            const bool figure =
                model->footer(c).kind != GridFooter::Caption && kind != GridColumn::Check;
            p.drawText(r, Qt::AlignVCenter | (figure ? Qt::AlignRight : Qt::AlignLeft), text);
        }
    }

private:
    DbGrid* m_grid;
};

} // namespace

DbGrid::DbGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Sorting belongs to the model's own cycle, not to QTableView's sort().
    setSortingEnabled(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DbGrid::headerClicked);
}

void DbGrid::setDataset(Dataset* dataset, QList<GridColumn> columns)
{
    // Connections from the dataset must be cut by hand, or the old one would go on calling
    // followDataset; those from the old model end when it is deleted.
    for (const QMetaObject::Connection& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    if (!dataset)
        return;
    m_model = new DbGridModel(dataset, std::move(columns), m_validator, m_onError, this);
    setModel(m_model);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // A rebind may find a delegate left from the previous columns. The view does not own
        // column delegates, so those parented to the grid are deleted here.
        QAbstractItemDelegate* old = itemDelegateForColumn(c);
        setItemDelegateForColumn(c, nullptr);
        if (old && old->parent() == this)
            old->deleteLater();
        if (m_model->columns()[c].kind == GridColumn::Pick)
            setItemDelegateForColumn(c, new PickListDelegate(this));
    }
    // Adding or dropping a footer changes the room left for the rows, so the layout is redone as
    // well as the bar.
    connect(m_model, &DatasetModel::footersChanged, this, [this] {
        updateGeometries();
        if (m_footer)
            m_footer->update();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, &DbGrid::followDataset);
    m_links << connect(dataset, &Dataset::rowChanged, this, &DbGrid::followDataset);
    // A window's datasets may die before its child widgets.
    m_links << connect(dataset, &QObject::destroyed, this, [this] { setDataset(nullptr); });
    showSortIndicator();
    followDataset();
}

void DbGrid::setFooter(const QString& field, GridFooter footer)
{
    if (m_model)
        m_model->setFooter(field, footer);
}

void DbGrid::updateGeometries()
{
    // Setting the margins below lays the viewport out again, which comes back here.
    if (m_placingFooter)
        return;
    // The base class lays out headers and scroll bars without knowing of the bar; the code below
    // then takes the bar's height off the viewport and corrects the vertical range.
    QTableView::updateGeometries();
    const bool show = m_model && m_model->hasFooters();
    if (!show) {
        if (m_footer)
            m_footer->hide();
        return;
    }
    if (!m_footer) {
        m_footer = new DbGridFooter(this);
        connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer,
                qOverload<>(&QWidget::update));
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
                qOverload<>(&QWidget::update));
    }
    auto* bar = static_cast<DbGridFooter*>(m_footer);
    const int h = bar->barHeight();
    const QMargins m = viewportMargins();
    m_placingFooter = true;
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    // The rows are scrolled by pixels, so the range can be set from the smaller viewport.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows 1000 pixels high in a viewport of 400 give a maximum of 600; rows that fit give 0.
    verticalScrollBar()->setRange(0,
                                  std::max(0, verticalHeader()->length() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    m_placingFooter = false;
    const QRect vp = viewport()->geometry();
    m_footer->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), h);
    m_footer->show();
    m_footer->raise();
    m_footer->update();
}

Dataset* DbGrid::dataset() const
{
    return m_model ? m_model->dataset() : nullptr;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !m_model || !current.isValid())
        return;
    Dataset* ds = m_model->dataset();
    const int row = m_model->datasetRow(current.row());
    // A move along the same row ends here, so changing columns neither posts nor moves the
    // dataset.
    if (row < 0 || row == ds->row())
        return;
    try {
        // The post must precede setRow: if it throws, the dataset is still on the row being
        // edited, and followDataset can lead the view back there.
        if (ds->isEditing() && m_rowPoster)
            m_rowPoster();
        ds->setRow(row);
    } catch (const DbError& e) {
        if (m_onError)
            m_onError(e.message());
        // Back to the row that could not be posted, once the view has settled.
        QMetaObject::invokeMethod(this, &DbGrid::followDataset, Qt::QueuedConnection);
    }
}

void DbGrid::followDataset()
{
    if (!m_model)
        return;
    const int v = m_model->viewRow(m_model->dataset()->row());
    if (v < 0 || m_model->columnCount() == 0)
        return;
    const QModelIndex cur = currentIndex();
    // The column is kept, so a move of the dataset shifts the cursor up or down but not sideways;
    // with no current cell it starts at 0.
    const int column = cur.isValid() ? cur.column() : 0;
    if (cur.isValid() && cur.row() == v)
        return;
    m_syncing = true;
    setCurrentIndex(m_model->index(v, column));
    m_syncing = false;
}

void DbGrid::headerClicked(int section)
{
    if (!m_model)
        return;
    m_model->cycleSort(section);
    showSortIndicator();
}

void DbGrid::showSortIndicator()
{
    QHeaderView* header = horizontalHeader();
    // A negative sort column means unsorted. The arrow is set from the model after cycleSort, so
    // it shows the model's order and not the header's own guess.
    const bool sorted = m_model && m_model->sortColumn() >= 0;
    header->setSortIndicatorShown(sorted);
    if (sorted)
        header->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
}

} // namespace korvane
