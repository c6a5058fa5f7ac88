/*
 * Adds two tool buttons to the base window and divides its first page into a list area and a tree
 * of the organisation. The constructor only builds the controls, and the clicks of the new buttons
 * are not connected here. FormShow fills the tree from the branch database, starting from the
 * operator's HotelID setting.
 */
#include "HRrightMain.h"

#include "BaseWindowParts.h"
#include "CorpDepartmentTree.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace korvane {

TFrmPub_UntHRrightMain::TFrmPub_UntHRrightMain(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmPub_UntHRrightMain"));
    // BtnSave and TabSheet1 come from the base constructor; here the button merely gets another
    // caption.
    BtnSave->setText(QStringLiteral("编辑"));
    btnFind = addToolButton(QStringLiteral("btnFind"), QStringLiteral("查询"));
    btnPrintGrid = addToolButton(QStringLiteral("btnPrintGrid"), QStringLiteral("打印"));

    GroupBox1 = new QGroupBox(TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* page = new QHBoxLayout(TabSheet1);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(GroupBox1);

    pnlList = new QWidget(GroupBox1);
    pnlList->setObjectName(QStringLiteral("pnlList"));
    Panel2 = new QWidget(GroupBox1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(220);
    auto* box = new QHBoxLayout(GroupBox1);
    // The stretch gives pnlList all the width left beside the fixed 220 pixels of Panel2.
    box->addWidget(pnlList, 1);
    box->addWidget(Panel2);

    Tv = new QTreeWidget(Panel2);
    Tv->setObjectName(QStringLiteral("Tv"));
    Tv->setHeaderHidden(true);
    Tv->setColumnCount(1);
    Tv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Tv->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tv->setAllColumnsShowFocus(true);
    Tv->setRootIsDecorated(false);
    Tv->setIndentation(19);
    auto* treeBox = new QHBoxLayout(Panel2);
    treeBox->setContentsMargins(0, 0, 0, 0);
    treeBox->addWidget(Tv);
}

void TFrmPub_UntHRrightMain::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    LoadCorpDepartmentTree();
}

// Can be called again to refresh: the tree is emptied first, so a second showing does not double
// the items.
void TFrmPub_UntHRrightMain::LoadCorpDepartmentTree()
{
    Tv->clear();
    const QList<OrgNode> roots =
        CorpDepartmentTree(ctx().branch()).load(operatorSetting(ctx(), QStringLiteral("HotelID")));
    // Adds a node, then its children under it. A null parent marks a root, which has to be created
    // on the tree itself; the tree or parent item then owns the new item.
    std::function<void(QTreeWidgetItem*, const OrgNode&)> add = [&](QTreeWidgetItem* parent,
                                                                    const OrgNode& node) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Tv);
        item->setText(0, node.name);
        // The key travels with the item, so a selected item can be traced to its node without
        // relying on the shown name.
        item->setData(0, Qt::UserRole, node.key);
        for (const OrgNode& child : node.children)
            add(item, child);
    };
    for (const OrgNode& root : roots)
        add(nullptr, root);
    // Done last, since it opens only items already in the tree.
    Tv->expandAll();
}

} // namespace korvane
