#include "HRrightMain.h"

#include "BaseWindowParts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QTreeWidget>

namespace korvane {

namespace {

const QString kCorpKey = QStringLiteral("Corp");

QTreeWidgetItem* addTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text,
                             const QString& key)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    item->setText(0, text);
    item->setData(0, Qt::UserRole, key);
    return item;
}

} // namespace

TFrmPub_UntHRrightMain::TFrmPub_UntHRrightMain(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), qryCorp(&ctx.branch()), qryCorpOne(&ctx.branch()),
      qryCorpTwo(&ctx.branch()), qryBm(&ctx.branch()), qryBmOne(&ctx.branch()),
      qryBmTwo(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmPub_UntHRrightMain"));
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

void TFrmPub_UntHRrightMain::openChildCorps(Dataset& query, const QString& parentId)
{
    query.open(QStringLiteral("SELECT HotelID, HotelName FROM HR_Corp"
                              " WHERE SUBSTR(HotelID, 1, :ParentLen) = :ParentID"
                              " AND LENGTH(HotelID) = :ChildLen ORDER BY HotelID"),
               {{QStringLiteral("ParentLen"), int(parentId.size())},
                {QStringLiteral("ParentID"), parentId},
                {QStringLiteral("ChildLen"), int(parentId.size()) + 3}});
}

void TFrmPub_UntHRrightMain::LoadCorpDepartmentTree()
{
    Tv->clear();
    auto closeAll = [this] {
        qryCorp.close();
        qryCorpOne.close();
        qryCorpTwo.close();
    };
    try {
        qryCorp.open(
            QStringLiteral("SELECT HotelID, HotelName FROM HR_Corp"
                           " WHERE HotelID = :HotelID ORDER BY HotelID"),
            {{QStringLiteral("HotelID"), operatorSetting(ctx(), QStringLiteral("HotelID"))}});
        if (!qryCorp.isEmpty()) {
            const QString topId = qryCorp.valueAt(0, QStringLiteral("HotelID")).toString();
            QTreeWidgetItem* top =
                addTreeNode(Tv, nullptr, qryCorp.valueAt(0, QStringLiteral("HotelName")).toString(),
                            topId + kCorpKey);
            AddDepartmentNodes(top, topId);
            openChildCorps(qryCorpOne, topId);
            for (int i = 0; i < qryCorpOne.rowCount(); ++i) {
                const QString childId = qryCorpOne.valueAt(i, QStringLiteral("HotelID")).toString();
                QTreeWidgetItem* child = addTreeNode(
                    Tv, top, qryCorpOne.valueAt(i, QStringLiteral("HotelName")).toString(),
                    childId + kCorpKey);
                AddDepartmentNodes(child, childId);
                openChildCorps(qryCorpTwo, childId);
                for (int j = 0; j < qryCorpTwo.rowCount(); ++j) {
                    const QString id = qryCorpTwo.valueAt(j, QStringLiteral("HotelID")).toString();
                    QTreeWidgetItem* grandChild = addTreeNode(
                        Tv, child, qryCorpTwo.valueAt(j, QStringLiteral("HotelName")).toString(),
                        id + kCorpKey);
                    AddDepartmentNodes(grandChild, id);
                }
            }
        }
    } catch (...) {
        closeAll();
        throw;
    }
    Tv->expandAll();
    closeAll();
}

void TFrmPub_UntHRrightMain::openChildDepartments(Dataset& query, const QString& hotelId,
                                                  const QString& parentSn)
{
    query.open(QStringLiteral("SELECT DepartmentSN, DepartmentName FROM HR_Department"
                              " WHERE HotelID = :HotelID"
                              " AND SUBSTR(DepartmentSN, 1, :ParentLen) = :DepartmentSN"
                              " AND LENGTH(DepartmentSN) = :ChildLen ORDER BY DepartmentSN"),
               {{QStringLiteral("HotelID"), hotelId},
                {QStringLiteral("ParentLen"), int(parentSn.size())},
                {QStringLiteral("DepartmentSN"), parentSn},
                {QStringLiteral("ChildLen"), int(parentSn.size()) + 3}});
}

void TFrmPub_UntHRrightMain::AddDepartmentNodes(QTreeWidgetItem* parent, const QString& hotelId)
{
    auto node = [this](QTreeWidgetItem* under, const Dataset& q, int row) {
        const QString sn = q.valueAt(row, QStringLiteral("DepartmentSN")).toString();
        return std::pair{
            addTreeNode(Tv, under, q.valueAt(row, QStringLiteral("DepartmentName")).toString(), sn),
            sn};
    };
    qryBm.open(QStringLiteral("SELECT DepartmentSN, DepartmentName FROM HR_Department"
                              " WHERE HotelID = :HotelID AND LENGTH(DepartmentSN) = 3"
                              " ORDER BY DepartmentSN"),
               {{QStringLiteral("HotelID"), hotelId}});
    for (int i = 0; i < qryBm.rowCount(); ++i) {
        auto [first, firstSn] = node(parent, qryBm, i);
        openChildDepartments(qryBmOne, hotelId, firstSn);
        for (int j = 0; j < qryBmOne.rowCount(); ++j) {
            auto [second, secondSn] = node(first, qryBmOne, j);
            openChildDepartments(qryBmTwo, hotelId, secondSn);
            for (int k = 0; k < qryBmTwo.rowCount(); ++k)
                node(second, qryBmTwo, k);
        }
    }
    qryBm.close();
    qryBmOne.close();
    qryBmTwo.close();
}

} // namespace korvane
