#include "AssetWidgets.h"

#include "AssetWindows.h"
#include "ui/BaseWindowParts.h"
#include "ui/DbGrid.h"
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
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumHeight(28);
    e->setReadOnly(readOnly);
    return e;
}

QComboBox* combo(QWidget* parent, const QString& name, const QStringList& names)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumHeight(28);
    for (const QString& n : names)
        c->addItem(n, n);
    return c;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumHeight(30);
    b->setAutoDefault(false);
    return b;
}

DbGrid* grid(QWidget* parent, const QString& name)
{
    auto* g = new DbGrid(parent);
    g->setObjectName(name);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setDefaultSectionSize(26);
    return g;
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
    auto* row = new QWidget(edit->parentWidget());
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    edit->setParent(row);
    button->setParent(row);
    button->setMaximumWidth(40);
    box->addWidget(edit);
    box->addWidget(button);
    return row;
}

void place(QGridLayout* grid, int row, int pair, const QString& caption, QWidget* control)
{
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, pair * 2);
    grid->addWidget(control, row, pair * 2 + 1);
}

namespace {
void addNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<GdzcNode>& nodes)
{
    for (const GdzcNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, n.caption);
        item->setData(0, Qt::UserRole, n.code);
        addNodes(item, tree, n.children);
    }
}
} // namespace

QString fillTree(QTreeWidget* tree, const QList<GdzcNode>& nodes)
{
    tree->clear();
    addNodes(nullptr, tree, nodes);
    tree->expandAll();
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
    if (rows.isEditing())
        rows.cancel();
    rows.close();
    TFrmPub_UntRightMain::FormClose();
}

} // namespace korvane
