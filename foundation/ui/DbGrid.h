// A table view bound to a Dataset: the view's current row and the dataset's row follow
// each other, a header click cycles the sort (ascending, descending, none), and edits
// and check boxes write into the dataset, which enters edit state as a bound grid does.
// A pick-list column edits its caption in a drop-down and stores the code.
// Footers set on the model show in a bar under the rows, each under its column.
#pragma once

#include "db/DatasetModel.h"

#include <QTableView>
#include <functional>

namespace korvane {

class DbGrid : public QTableView {
    Q_OBJECT
public:
    // Asked before an edited value goes into the dataset; false refuses it, and the
    // validator itself tells the operator why.
    using CellValidator = std::function<bool(const QString& field, const QVariant& value)>;
    // Told when moving off an edited row fails to post it; the grid stays on that row.
    using ErrorHandler = std::function<void(const QString& message)>;

    explicit DbGrid(QWidget* parent = nullptr);

    // Columns empty: every field of the dataset, read-only, captioned by its name.
    void setDataset(Dataset* dataset, QList<GridColumn> columns = {});
    Dataset* dataset() const;
    DatasetModel* datasetModel() const { return m_model; }

    // Posts an edited row the window's way (rules, totals) when the operator moves off
    // it; without one the dataset posts the row itself.
    using RowPoster = std::function<void()>;

    void setCellValidator(CellValidator validator) { m_validator = std::move(validator); }
    void setRowPoster(RowPoster poster) { m_rowPoster = std::move(poster); }
    void setErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }

    // Shorthand for the model's footers; the bar shows while any footer is set.
    void setFooter(const QString& field, GridFooter footer);
    QWidget* footerBar() const { return m_footer; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;

private:
    void followDataset();
    void headerClicked(int section);
    void showSortIndicator();

    DatasetModel* m_model = nullptr;
    QList<QMetaObject::Connection> m_links;
    CellValidator m_validator;
    ErrorHandler m_onError;
    RowPoster m_rowPoster;
    bool m_syncing = false;
    QWidget* m_footer = nullptr;
    bool m_placingFooter = false;
};

} // namespace korvane
