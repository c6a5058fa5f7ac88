// Small builders the fixed-asset windows share: named controls in caption/control rows,
// the category tree, and the list frame (grid, 编辑/查询/导出/打印) of the three lists.
#pragma once

#include "AssetsLogic.h"
#include "ui/RightMain.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;
struct GridColumn;

namespace zcui {
QLineEdit* edit(QWidget* parent, const QString& name, bool readOnly = false);
QComboBox* combo(QWidget* parent, const QString& name, const QStringList& names);
QPushButton* button(QWidget* parent, const QString& name, const QString& caption);
DbGrid* grid(QWidget* parent, const QString& name);
QTreeWidget* tree(QWidget* parent, const QString& name);
// An edit with its picker button "..." beside it, as one control.
QWidget* pickerRow(QLineEdit* edit, QPushButton* button);
void place(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* control);
// Fills the tree (code in Qt::UserRole), expanded; returns the first top-level code.
QString fillTree(QTreeWidget* tree, const QList<GdzcNode>& nodes);
// The logged-in operator's branch and name, as new cards and bills record them.
QString hotelOf(AppContext& ctx);
QString operatorOf(AppContext& ctx);
} // namespace zcui

// A docked list over one data-module query with 新增, 删除, 编辑, 查询, 导出 and 打印.
class AssetListWindow : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    AssetListWindow(AppContext& ctx, Dataset& rows, const QString& queryMode,
                    const QString& printTitle, QWidget* parent = nullptr);

    Dataset& rows;
    DbGrid* DBGrid1 = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnFind = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnPrint = nullptr;

    virtual void btnAddClick() = 0;
    virtual void btnDelClick() = 0;
    virtual void btnEditClick() = 0;
    // The query window in the list's mode; its statement, when it gives one, fills the grid.
    void btnFindClick();
    void btnPrintClick();

protected:
    void FormClose() override;
    QString m_queryMode, m_printTitle;
};

} // namespace korvane
