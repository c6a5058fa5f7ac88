/*
 * Builds and runs the window that maintains companies, departments and the simple HR lists. The
 * first two pages pair a tree with a form bound to a one-record dataset; each later page shows a
 * grid over a dataset of its own. Clicking a tree node makes HrOtherLogic reopen the record, after
 * which the binder is refreshed. The toolbar buttons act on the current page, and m_selected
 * carries the department code between tree clicks, adding and deleting.
 */
#include "HrOther.h"

#include "HrWidgets.h"
#include "services/DataServices.h"
#include "ui/BaseWindowParts.h"
#include "ui/CorpDepartmentTree.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {
// List pages follow the two tree pages, so page - FirstListPage is the index into lists and
// HrOtherLogic::lists(): page 4 is entry 2.
enum { CorpPage = 0, DepartmentPage = 1, FirstListPage = 2 };

QTreeWidget* tree(QWidget* parent, const QString& name)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->setHeaderHidden(true);
    t->setMinimumWidth(260);
    return t;
}
} // namespace

// The constructor of logic already calls both datasets and keeps references to them, so they must
// stay declared before it in the class: members are constructed in that order and destroyed in
// reverse.
TFrmHR_Other::TFrmHR_Other(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx.branch(), qryCorp, qryDepartment)
{
    setObjectName(QStringLiteral("TFrmHR_Other"));
    setWindowTitle(QStringLiteral("人事数据字典"));
    m_corpBinder = new FieldBinder(&qryCorp, this);
    m_deptBinder = new FieldBinder(&qryDepartment, this);

    pgc->setTabText(CorpPage, QStringLiteral("公司结构"));
    auto* corp = new QHBoxLayout(TabSheet1);
    CropTv = tree(TabSheet1, QStringLiteral("CropTv"));
    corp->addWidget(CropTv);
    auto* corpForm = new QGroupBox(QStringLiteral("公司资料"), TabSheet1);
    auto* cf = new QGridLayout(corpForm);
    EdtHotelID = hrui::edit(corpForm, QStringLiteral("EdtHotelID"));
    EdtHotelID->setReadOnly(true);
    EdtHotelName = hrui::edit(corpForm, QStringLiteral("EdtHotelName"));
    EdtHotelHpCode = hrui::edit(corpForm, QStringLiteral("EdtHotelHpCode"));
    m_corpBinder->bindText(EdtHotelID, QStringLiteral("HotelID"));
    m_corpBinder->bindText(EdtHotelName, QStringLiteral("HotelName"));
    m_corpBinder->bindText(EdtHotelHpCode, QStringLiteral("HotelHpCode"), 6);
    hrui::place(cf, 0, 0, QStringLiteral("公司编号"), EdtHotelID);
    hrui::place(cf, 1, 0, QStringLiteral("公司名称"), EdtHotelName);
    hrui::place(cf, 2, 0, QStringLiteral("公司助记码"), EdtHotelHpCode);
    cf->addWidget(new QLabel(QStringLiteral("分店系统的分店编码,最多6个字符"), corpForm), 3, 1);
    cf->setRowStretch(4, 1);
    corp->addWidget(corpForm, 1);

    auto* deptPage = new QWidget(pgc);
    deptPage->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(deptPage, QStringLiteral("部门结构"));
    auto* dept = new QHBoxLayout(deptPage);
    Tv = tree(deptPage, QStringLiteral("Tv"));
    dept->addWidget(Tv);
    auto* deptForm = new QGroupBox(QStringLiteral("部门资料"), deptPage);
    auto* df = new QGridLayout(deptForm);
    EdtDepartmentSN = hrui::edit(deptForm, QStringLiteral("EdtDepartmentSN"));
    EdtDepartmentSN->setReadOnly(true);
    EdtDepartmentName = hrui::edit(deptForm, QStringLiteral("EdtDepartmentName"));
    EdtBmHlpCode = hrui::edit(deptForm, QStringLiteral("EdtBmHlpCode"));
    m_deptBinder->bindText(EdtDepartmentSN, QStringLiteral("DepartmentSN"));
    m_deptBinder->bindText(EdtDepartmentName, QStringLiteral("DepartmentName"));
    m_deptBinder->bindText(EdtBmHlpCode, QStringLiteral("BmHlpCode"));
    hrui::place(df, 0, 0, QStringLiteral("部门编号"), EdtDepartmentSN);
    hrui::place(df, 1, 0, QStringLiteral("名称"), EdtDepartmentName);
    hrui::place(df, 2, 0, QStringLiteral("部门助记码"), EdtBmHlpCode);
    df->setRowStretch(3, 1);
    dept->addWidget(deptForm, 1);

    // Tabs, datasets and grids are added in the order of HrOtherLogic::lists(). The handlers find
    // a page's dataset by position, so all of them must stay in step.
    for (const HrList& list : HrOtherLogic::lists()) {
        auto* page = new QWidget(pgc);
        page->setObjectName(list.pageName);
        pgc->addTab(page, list.caption);
        lists.push_back(std::make_unique<Dataset>());
        DbGrid* g = hrui::grid(page, QStringLiteral("Grid_") + list.pageName);
        QList<GridColumn> columns{{list.nameField, list.gridTitle, GridColumn::Text, false}};
        if (list.table == u"HR_LeaveType")
            columns.append({QStringLiteral("isXiu"), QStringLiteral("是否休假"), GridColumn::Check, false});
        g->setDataset(lists.back().get(), columns);
        (new QVBoxLayout(page))->addWidget(g);
        listGrids.append(g);
    }

    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    // Connected after the pages are added, so building the tabs cannot run pgcChange on a
    // half-built window.
    connect(pgc, &QTabWidget::currentChanged, this,
            [this](int page) { guard([this, page] { pgcChange(page); }); });
    connect(CropTv, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guard([this, item] { CropTvClick(item); }); });
    connect(Tv, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { guard([this, item] { TvClick(item); }); });
    resize(1000, 620);
}

TFrmHR_Other::~TFrmHR_Other() = default;

void TFrmHR_Other::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    loadCorpTree();
    for (size_t i = 0; i < lists.size(); ++i)
        logic.openList(*lists[i], HrOtherLogic::lists()[int(i)]);
    // setCurrentIndex emits currentChanged only when the page changes; the direct call sets the
    // buttons also when the company page was already current.
    pgc->setCurrentIndex(CorpPage);
    pgcChange(CorpPage);
}

void TFrmHR_Other::loadCorpTree()
{
    const QString hotel = operatorSetting(ctx(), QStringLiteral("HotelID"));
    CropTv->clear();
    fillOrgTree(CropTv, loadBranchTree(ctx().branch(), hotel, 2,
                                       [](const QString&) { return QList<OrgNode>(); }));
    // A reload after saving stays on the company being shown, and the first load falls back to the
    // operator's own. The key must be read before openCorp(), which closes the dataset.
    const QString current = qryCorp.isOpen() && !qryCorp.isEmpty()
                                ? qryCorp.text(QStringLiteral("HotelID"))
                                : hotel;
    logic.openCorp(current);
    m_corpBinder->refresh();
    // setCurrentItem does not emit itemClicked, so marking the top node leaves the record opened
    // above in place.
    if (QTreeWidgetItem* top = CropTv->topLevelItem(0))
        CropTv->setCurrentItem(top);
}

void TFrmHR_Other::loadDepartmentTree()
{
    Tv->clear();
    fillOrgTree(Tv, CorpDepartmentTree(ctx().branch())
                        .load(operatorSetting(ctx(), QStringLiteral("HotelID"))));
}

void TFrmHR_Other::pgcChange(int page)
{
    btnAdd->setEnabled(page != CorpPage);
    btnDel->setEnabled(page != CorpPage);
    if (page == DepartmentPage) {
        loadDepartmentTree();
        // Coming back to the page keeps the open record, along with an unsaved new one; only the
        // tree is read again.
        if (!qryDepartment.isOpen())
            logic.openDepartment(m_selected);
        m_deptBinder->refresh();
    }
}

void TFrmHR_Other::CropTvClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString key = item->data(0, Qt::UserRole).toString();
    // Company nodes carry a "Corp" suffix: "001Corp" loses its last four characters and opens
    // "001".
    logic.openCorp(key.endsWith(QStringLiteral("Corp")) ? key.chopped(4) : key);
    m_corpBinder->refresh();
}

void TFrmHR_Other::TvClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const QString key = item->data(0, Qt::UserRole).toString();
    // An unsaved entry is dropped when a node is clicked, before the dataset is reopened for that
    // node.
    if (qryDepartment.isEditing())
        qryDepartment.cancel();
    // A company node means no parent department, so the next new one is top-level.
    m_selected = key.endsWith(QStringLiteral("Corp")) ? QString() : key;
    logic.openDepartment(m_selected);
    m_deptBinder->refresh();
}

void TFrmHR_Other::btnAddClick()
{
    const int page = pgc->currentIndex();
    if (page == DepartmentPage) {
        if (qryDepartment.isEditing())
            qryDepartment.cancel();
        if (!logic.appendDepartment(m_selected, operatorSetting(ctx(), QStringLiteral("HotelID")))) {
            ctx().prompt().info(QStringLiteral("该部门下已有999个子部门,不能再新增!"));
            return;
        }
        // A second 新增 makes a child of the department just added.
        m_selected = qryDepartment.text(QStringLiteral("DepartmentSN"));
        m_deptBinder->refresh();
        EdtBmHlpCode->setFocus();
        return;
    }
    // Stops the company page, whose index would give a negative list position.
    if (page < FirstListPage)
        return;
    const int i = page - FirstListPage;
    // The operator's company and today's date go into the new entry's id. The row is not posted
    // here but by BtnSaveClick.
    logic.appendListRow(*lists[size_t(i)], HrOtherLogic::lists()[i],
                        operatorSetting(ctx(), QStringLiteral("HotelID")),
                        ctx().clock().now().date());
}

void TFrmHR_Other::btnDelClick()
{
    const int page = pgc->currentIndex();
    if (page == DepartmentPage) {
        if (m_selected.isEmpty())
            return;
        // A department not yet posted exists only in the dataset, so cancelling is enough.
        // btnAddClick had set m_selected to the new code; dropping its last three characters
        // returns to the parent, "001002" to "001", and a top-level "001" to empty.
        if (qryDepartment.state() == Dataset::State::Insert) {
            qryDepartment.cancel();
            m_selected.chop(3);
            return;
        }
        if (logic.deleteDepartment(m_selected) == HrOtherLogic::DeleteResult::HasEmployees) {
            ctx().prompt().info(
                QStringLiteral("该部门下有员工,不能删除,请先删除完该部门下的员工!"));
            return;
        }
        // The selected code is gone now. Reopening with an empty one takes the deleted record out
        // of the form, and the tree is read again because a whole branch may have disappeared.
        m_selected.clear();
        logic.openDepartment(m_selected);
        m_deptBinder->refresh();
        loadDepartmentTree();
        return;
    }
    if (page >= FirstListPage)
        ConfirmDelete(*lists[size_t(page - FirstListPage)]);
}

void TFrmHR_Other::BtnSaveClick()
{
    const int page = pgc->currentIndex();
    Dataset* ds = page == CorpPage         ? &qryCorp
                  : page == DepartmentPage ? &qryDepartment
                                           : lists[size_t(page - FirstListPage)].get();
    if (ds->isEmpty())
        return;
    // Names are checked only on the two tree pages; list entries are posted without this test.
    if (page == CorpPage && qryCorp.text(QStringLiteral("HotelName")).trimmed().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请输入公司名称!"));
        return;
    }
    if (page == DepartmentPage &&
        qryDepartment.text(QStringLiteral("DepartmentName")).trimmed().isEmpty()) {
        ctx().prompt().info(QStringLiteral("请输入部门名称!"));
        return;
    }
    // The flag below is set on every save, so a record not being edited is put into edit mode
    // first, even when the user changed nothing.
    if (!ds->isEditing())
        ds->edit();
    try {
        ds->setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
        ds->post();
    } catch (const std::exception& e) {
        // The user gets a general message while the details go to the log. Returning here skips
        // the tree reload, and the entry is not cancelled.
        LogCaughtError(QStringLiteral("saving an HR list"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    // Each tree is rebuilt after its own page is saved, so that it can show the new name; list
    // pages have no tree.
    if (page == CorpPage)
        loadCorpTree();
    if (page == DepartmentPage)
        loadDepartmentTree();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

} // namespace korvane
