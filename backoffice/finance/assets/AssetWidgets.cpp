/*
 * Gives the asset windows their common controls and the working half of their list frame. The zcui
 * functions are mostly thin calls into formui, plus a tree filler that stores each category's code
 * on its item so that click handlers can read it back. AssetListWindow adds its buttons to the
 * base toolbar and routes clicks through guard to a handler; adding, deleting and editing are left
 * to the derived window. The frame works on a dataset it only refers to, so closing the window has
 * to cancel and close that dataset explicitly.
 */
#include "AssetWidgets.h"

#include "AssetWindows.h"
#include "ui/BaseWindowParts.h"
#include "ui/DbGrid.h"
#include "ui/FormParts.h"
#include "ui/GridPrint.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace korvane {

namespace zcui {

QLineEdit* edit(QWidget* parent, const QString& name, bool readOnly)
{
    return formui::edit(parent, name, 28, readOnly);
}

QComboBox* combo(QWidget* parent, const QString& name, const QStringList& names)
{
    auto* c = formui::combo(parent, name, 28);
    // Text and data are the same string, so code reading currentData() gets the name itself and
    // not a separate code.
    for (const QString& n : names)
        c->addItem(n, n);
    return c;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    return formui::button(parent, name, caption, 30);
}

DbGrid* grid(QWidget* parent, const QString& name)
{
    return formui::listGrid(parent, name);
}

QTreeWidget* tree(QWidget* parent, const QString& name)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->setMinimumWidth(240);
    return t;
}

QWidget* pickerRow(QLineEdit* edit, QPushButton* button)
{
    return formui::pickerRow(edit, button);
}

void place(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* control)
{
    formui::place(grid, row, pair, caption, control);
}

namespace {
void addNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<GdzcNode>& nodes)
{
    for (const GdzcNode& n : nodes) {
        // A null parent means the top level, where the item hangs on the tree itself. The
        // recursive call passes the new item, so children land under their own category.
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.caption);
        item->setData(0, Qt::UserRole, n.code);
        addNodes(item, tree, n.children);
    }
}
} // namespace

QString fillTree(QTreeWidget* tree, const QList<GdzcNode>& nodes)
{
    // Clearing deletes the old items, so a QTreeWidgetItem pointer kept from before this call must
    // not be used again.
    tree->clear();
    addNodes(nullptr, tree, nodes);
    tree->expandAll();
    // With no categories the result is an empty string, which callers pass on as the current
    // category.
    return nodes.isEmpty() ? QString() : nodes.first().code;
}

QString hotelOf(AppContext& ctx)
{
    return operatorSetting(ctx, QStringLiteral("HotelID"));
}

QString operatorOf(AppContext& ctx)
{
    return operatorSetting(ctx, QStringLiteral("EmployeName"));
}

} // namespace zcui

AssetListWindow::AssetListWindow(AppContext& ctx, Dataset& ds, const QString& queryMode,
                                 const QString& printTitle, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), rows(ds), m_queryMode(queryMode), m_printTitle(printTitle)
{
    BtnSave->hide();
    btnEdit = addToolButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"));
    btnFind = addToolButton(QStringLiteral("btnFind"), QStringLiteral("查询"));
    btnExport = addToolButton(QStringLiteral("btnExport"), QStringLiteral("导出"));
    btnPrint = addToolButton(QStringLiteral("btnPrint"), QStringLiteral("打印"));
    DBGrid1 = zcui::grid(TabSheet1, QStringLiteral("DBGrid1"));
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
    connect(btnFind, &QToolButton::clicked, this, [this] { guard([this] { btnFindClick(); }); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
    connect(btnExport, &QToolButton::clicked, this, [this] { guard([this] { ExportGrid(DBGrid1); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        guard([this] {
            if (!rows.isEmpty())
                btnEditClick();
        });
    });
    resize(1100, 640);
}

void AssetListWindow::btnFindClick()
{
    TFrmZc_QryInFrm dialog(ctx(), m_queryMode, this);
    ctx().dialogs().exec(dialog);
    // Applied is set only when the query window's own confirm handler has run. Leaving it any
    // other way keeps the present rows in the grid, because the dataset is closed only after this
    // test.
    if (!dialog.Applied)
        return;
    rows.close();
    rows.open(dialog.Result.sql, dialog.Result.params);
}

void AssetListWindow::btnPrintClick()
{
    PrintGridWithTitle(ctx(), DBGrid1, m_printTitle);
}

void AssetListWindow::FormClose()
{
    // The dataset can outlive this window, so an unfinished edit is dropped and the rows are
    // closed before the base class finishes closing.
    if (rows.isEditing())
        rows.cancel();
    rows.close();
    TFrmPub_UntRightMain::FormClose();
}

} // namespace korvane
