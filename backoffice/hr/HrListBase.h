// What the staff list windows share on top of the company/department tree: the grid of
// the list's data-module query, the export and print buttons, and the HR query dialog
// opened with the list's page key.
#pragma once

#include "ui/HRrightMain.h"

class QTableView;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;

// Prints the rows of a grid under a title, with the print time and page numbers below.
void PrintGridWithTitle(AppContext& ctx, QTableView* grid, const QString& title);

class HrListWindow : public TFrmPub_UntHRrightMain {
    Q_OBJECT
public:
    HrListWindow(AppContext& ctx, Dataset& rows, const QString& queryKey,
                 const QString& printTitle, QWidget* parent = nullptr);

    Dataset& rows;
    DbGrid* DBGrid1 = nullptr;
    QToolButton* btnExport = nullptr;

    // The key of the selected tree node, empty without one.
    QString selectedNode() const;
    QString selectedNodeText() const;

    virtual void btnAddClick() {}
    virtual void btnDelClick() {}
    virtual void btnEditClick() {}
    virtual void TvClick(const QString& node) { Q_UNUSED(node); }
    void btnFindClick();
    void btnPrintClick();

protected:
    void ShowHrQueryDialog(const QString& pageKey) override;
    // After the query dialog gave the list new rows.
    virtual void queryApplied() {}
    void FormClose() override;

    QString m_queryKey, m_printTitle;
};

} // namespace korvane
