/*
 * Shows bills by business type, with a tree of types on the left and the chosen type's list on the
 * right. FormShow fills the tree and selects the first type, TvTypeChange stores it in CurType,
 * switches the grid and loads the list, and btnEditClick opens the type's editor and loads again.
 * AuditCentreLogic decides which grid, columns and editor belong to a type. Each grid keeps its
 * own dataset, and LoadList closes them all before it opens the current one.
 */
#include "AuditCentre.h"

#include "BillEditor.h"
#include "ui/DbGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

using warehouse::AuditCentreLogic;

TFrmHC_BzNotAuitBill::TFrmHC_BzNotAuitBill(AppContext& ctx, WindowOpener opener, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx), m_opener(std::move(opener))
{
    setObjectName(QStringLiteral("TFrmHC_BzNotAuitBill"));
    setWindowTitle(QStringLiteral("单据审核中心"));
    pgc->setTabText(0, QStringLiteral("单据审核中心"));
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    btnEdit = addToolButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"));
    auto* layout = new QHBoxLayout(TabSheet1);
    TvType = new QTreeWidget(TabSheet1);
    TvType->setObjectName(QStringLiteral("TvType"));
    TvType->setHeaderLabel(QStringLiteral("业务类型"));
    TvType->setMinimumWidth(220);
    layout->addWidget(TvType, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("单据明细"), TabSheet1));
    GridPanel = new QStackedWidget(TabSheet1);
    GridPanel->setObjectName(QStringLiteral("GridPanel"));
    GridPanel->addWidget(new QWidget(GridPanel)); // shown for a type without a grid
    // Types without a grid have an empty grid name, so currentList finds a dataset for them too.
    lists[QString()] = std::make_unique<Dataset>();
    for (const warehouse::CentreGrid& g : AuditCentreLogic::grids()) {
        // The grid is given the bare pointer, so this dataset must not be replaced while the grid
        // exists.
        auto& rows = lists[g.name];
        rows = std::make_unique<Dataset>();
        QList<GridColumn> columns;
        for (const auto& [field, caption] : g.columns)
            columns.append({field, caption});
        auto* grid = new DbGrid(GridPanel);
        grid->setObjectName(g.name);
        grid->setDataset(rows.get(), columns);
        grids[g.name] = grid;
        GridPanel->addWidget(grid);
        connect(grid, &QTableView::doubleClicked, this, [this] { guard([this] { btnEditClick(); }); });
    }
    right->addWidget(GridPanel, 1);
    layout->addLayout(right, 4);
    connect(TvType, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { guard([&] { TvTypeChange(item); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
}

void TFrmHC_BzNotAuitBill::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // Clearing and selecting would each fire currentItemChanged. With the signals blocked, the
    // list is loaded once, by the direct call below.
    const QSignalBlocker quiet(TvType);
    TvType->clear();
    for (const warehouse::BusinessTypeNode& t : logic.types()) {
        auto* item = new QTreeWidgetItem(TvType);
        item->setText(0, t.name);
        item->setData(0, Qt::UserRole, t.type);
    }
    if (TvType->topLevelItemCount() > 0) {
        TvType->setCurrentItem(TvType->topLevelItem(0));
        TvTypeChange(TvType->topLevelItem(0));
    }
}

Dataset& TFrmHC_BzNotAuitBill::currentList()
{
    // at throws for a grid name that the constructor did not create.
    return *lists.at(AuditCentreLogic::gridOf(CurType));
}

void TFrmHC_BzNotAuitBill::TvTypeChange(QTreeWidgetItem* item)
{
    if (!item)
        return;
    CurType = item->data(0, Qt::UserRole).toString();
    const QString grid = AuditCentreLogic::gridOf(CurType);
    GridPanel->setCurrentWidget(grid.isEmpty() ? GridPanel->widget(0) : grids.at(grid));
    const warehouse::CentreEditor* editor = AuditCentreLogic::editorOf(CurType);
    // A type may have an editor that the opener cannot create. The button is then disabled.
    btnEdit->setEnabled(editor && m_opener.has && m_opener.has(editor->windowClass, editor->onRow));
    LoadList();
}

void TFrmHC_BzNotAuitBill::LoadList()
{
    for (auto& [name, rows] : lists)
        rows->close();
    logic.open(currentList(), CurType);
}

void TFrmHC_BzNotAuitBill::btnEditClick()
{
    const warehouse::CentreEditor* editor = AuditCentreLogic::editorOf(CurType);
    Dataset& rows = currentList();
    // A double click on the grid gets here even when the button is disabled, so its state is
    // checked again.
    if (!editor || !rows.isOpen() || rows.isEmpty() || !btnEdit->isEnabled())
        return;
    if (!CheckRight(editor->right))
        return;
    // The dialog may free itself on close; the guard frees it otherwise, also on errors.
    struct FreeAfter {
        // Becomes null if the dialog deletes itself, and deleting null does nothing.
        QPointer<TFrmPub_UntLogoForm> w;
        ~FreeAfter() { delete w.data(); }
    } dialog;
    // Such an editor works directly on the rows of the list. Others get a window of their own, and
    // a bill window is told the BillID to show.
    if (editor->onRow) {
        dialog.w = m_opener.createOnRows(ctx(), editor->windowClass, QStringLiteral("DBXAudit"),
                                         rows, this);
    } else {
        dialog.w = m_opener.create(ctx(), editor->windowClass, this);
        if (auto* bill = qobject_cast<TFrmCK_BillDetail*>(dialog.w.data()))
            bill->ShowBillID = rows.text(QStringLiteral("BillID"));
    }
    if (!dialog.w)
        return;
    ctx().dialogs().exec(*dialog.w);
    // The dialog must be gone before LoadList closes the rows it may be working on.
    delete dialog.w.data();
    LoadList();
}

} // namespace korvane
