/*
 * Builds a tabbed query dialog from the entries of HrQueryLogic::pages() and turns its fields into
 * one dataset query. The constructor creates a set of widgets per entry, showing the form sets the
 * dates, fills the choices read from the database and leaves visible the tab that matches PageKey,
 * and saving reopens the target dataset with the statement built from the fields. Tabs, pages and
 * the entries of HrQueryLogic are matched by index, so their order must stay the same.
 */
#include "QryInFrm.h"

#include "HrLookups.h"
#include "HrWidgets.h"
#include "db/Dataset.h"
#include "ui/EmployeePicker.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {
// Pairs of shown text and the value that input() passes on; the blank first pair stands for no
// choice.
const CodeItems YesNo{{QString(), QString()}, {QStringLiteral("是"), QStringLiteral("y")},
                      {QStringLiteral("否"), QStringLiteral("n")}};

CodeItems fixed(const QStringList& names)
{
    CodeItems items{{QString(), QString()}};
    for (const QString& n : names)
        items.append({n, n});
    return items;
}
} // namespace

TFrmHR_QryInFrm::TFrmHR_QryInFrm(AppContext& ctx, const QString& pageKey, QWidget* parent)
    : TFrmPub_UntQryWin(ctx, parent), PageKey(pageKey)
{
    setObjectName(QStringLiteral("TFrmHR_QryInFrm"));
    setWindowTitle(QStringLiteral("人事查询窗体"));
    BtnExit->setText(QStringLiteral("退出"));
    // The inherited first tab has to go before the loop adds new ones, because FormShow uses a
    // page's index as its tab index. A tab left in front would shift them by one.
    pgc->removeTab(0);
    tbFirst->hide();
    for (const HrQueryPage& pg : HrQueryLogic::pages()) {
        Page p;
        const QString k = pg.key;
        p.sheet = new QWidget(pgc);
        p.sheet->setObjectName(QStringLiteral("tb") + k);
        pgc->addTab(p.sheet, pg.caption);
        auto* grid = new QGridLayout(p.sheet);
        p.dtpFrom = hrui::date(p.sheet, QStringLiteral("dtpFrom_") + k);
        p.dtpTo = hrui::date(p.sheet, QStringLiteral("dtpTo_") + k);
        hrui::place(grid, 0, 0, QStringLiteral("开始日期"), p.dtpFrom);
        hrui::place(grid, 0, 1, QStringLiteral("结束日期"), p.dtpTo);
        p.EdtWho = hrui::edit(p.sheet, QStringLiteral("EdtWho_") + k);
        hrui::place(grid, 1, 0, QStringLiteral("工号姓名"), p.EdtWho);
        // The container lets the field and its button share one grid cell. The field is read-only
        // because its text is just the name; the key for the query is kept in m_departmentSn.
        auto* dept = new QWidget(p.sheet);
        auto* deptRow = new QHBoxLayout(dept);
        deptRow->setContentsMargins(0, 0, 0, 0);
        p.EdtDept = hrui::edit(dept, QStringLiteral("EdtDept_") + k);
        p.EdtDept->setReadOnly(true);
        p.BtnDept = hrui::button(dept, QStringLiteral("BtnDept_") + k, QStringLiteral("..."));
        p.BtnDept->setMaximumWidth(40);
        deptRow->addWidget(p.EdtDept);
        deptRow->addWidget(p.BtnDept);
        hrui::place(grid, 1, 1, QStringLiteral("部门"), dept);
        // First free grid row below the page's own fields. The note goes there, and the row after
        // it takes the stretch that keeps the fields at the top.
        int row = 2;
        // Widgets created in these branches stay null on the other pages, so code that walks the
        // pages has to test them first.
        if (k == u"Employe") {
            p.CmbZhiWei = hrui::combo(p.sheet, QStringLiteral("CmbZhiWei"));
            p.EdtZhiCheng = hrui::edit(p.sheet, QStringLiteral("EdtZhiCheng"));
            p.CmbKultur = hrui::combo(p.sheet, QStringLiteral("CmbKultur"),
                                      fixed({"小学", "初中", "高中", "中专", "专科", "本科", "硕士",
                                             "博士", "博士后"}));
            p.CmbType = hrui::combo(p.sheet, QStringLiteral("CmbType"));
            p.CmbZzmm = hrui::combo(p.sheet, QStringLiteral("CmbZzmm"),
                                    fixed({"无党人士", "团员", "党员"}));
            p.CmbSaler = hrui::combo(p.sheet, QStringLiteral("CmbSaler"), YesNo);
            p.CmbOnline = hrui::combo(p.sheet, QStringLiteral("CmbOnline"), YesNo);
            hrui::place(grid, 2, 0, QStringLiteral("员工职位"), p.CmbZhiWei);
            hrui::place(grid, 2, 1, QStringLiteral("技术职称"), p.EdtZhiCheng);
            hrui::place(grid, 3, 0, QStringLiteral("文化程度"), p.CmbKultur);
            hrui::place(grid, 3, 1, QStringLiteral("员工类别"), p.CmbType);
            hrui::place(grid, 4, 0, QStringLiteral("政治面貌"), p.CmbZzmm);
            hrui::place(grid, 4, 1, QStringLiteral("是否业务员"), p.CmbSaler);
            hrui::place(grid, 5, 0, QStringLiteral("是否在职"), p.CmbOnline);
            row = 6;
        } else if (k == u"kqChuQin") {
            p.CmbLeaveType = hrui::combo(p.sheet, QStringLiteral("CmbLeaveType"));
            hrui::place(grid, 2, 0, QStringLiteral("请假类型"), p.CmbLeaveType);
            row = 3;
        } else if (k == u"AwardPunish") {
            p.CmbJcType = hrui::combo(p.sheet, QStringLiteral("CmbJcType"),
                                      fixed({QStringLiteral("奖励"), QStringLiteral("惩罚")}));
            hrui::place(grid, 2, 0, QStringLiteral("奖励/惩罚"), p.CmbJcType);
            row = 3;
        }
        auto* note = new QLabel(QStringLiteral("注：一定要选择开始日期和结束日期"), p.sheet);
        note->setStyleSheet(QStringLiteral("color: #b00000;"));
        grid->addWidget(note, row, 0, 1, 4);
        grid->setRowStretch(row + 1, 1);
        // Captures this and not p, which is a local of this pass and gone when the click arrives.
        connect(p.BtnDept, &QPushButton::clicked, this, [this] { guard([this] { BtnDeptClick(); }); });
        pages.append(p);
    }
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    resize(620, 360);
}

void TFrmHR_QryInFrm::FormShow()
{
    TFrmPub_UntQryWin::FormShow();
    const QDate today = ctx().clock().now().date();
    Db& db = ctx().branch();
    for (int i = 0; i < pages.size(); ++i) {
        Page& p = pages[i];
        p.dtpFrom->setDate(today);
        p.dtpTo->setDate(today);
        pgc->setTabVisible(i, HrQueryLogic::pages()[i].key == PageKey);
        // CmbType and CmbZhiWei are created together, so one test covers both. A type carries its
        // name as item data, whereas a position carries the second value of its pair.
        if (p.CmbType) {
            for (const CodeItem& t : hrlists::employeTypes(db))
                p.CmbType->addItem(t.first, t.first);
            for (const CodeItem& t : hrlists::initDataNames(db, QStringLiteral("ZWLX")))
                p.CmbZhiWei->addItem(t.first, t.second);
        }
        if (p.CmbLeaveType)
            for (const CodeItem& t : hrlists::leaveTypes(db, true))
                p.CmbLeaveType->addItem(t.first, t.first);
    }
    // Done after the visibility is settled, because hiding the current tab makes the tab widget
    // move to another one.
    for (int i = 0; i < pages.size(); ++i)
        if (HrQueryLogic::pages()[i].key == PageKey)
            pgc->setCurrentIndex(i);
}

const TFrmHR_QryInFrm::Page& TFrmHR_QryInFrm::current() const
{
    for (int i = 0; i < pages.size(); ++i)
        if (HrQueryLogic::pages()[i].key == PageKey)
            return pages[i];
    // Reached when the key matches no page: input() then reads the first page's fields but still
    // passes on PageKey. The list must not be empty here.
    return pages.first();
}

void TFrmHR_QryInFrm::BtnDeptClick()
{
    TFrmHR_DepartmentChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    // Leaving the picker without a department keeps the earlier one. Key and shown name must
    // change together, since input() passes on the key and ignores the text.
    if (picker.DepartmentSN.isEmpty())
        return;
    // One department for every page of the dialog.
    m_departmentSn = picker.DepartmentSN;
    for (Page& p : pages)
        p.EdtDept->setText(picker.DepartmentName);
}

HrQueryInput TFrmHR_QryInFrm::input() const
{
    const Page& p = current();
    HrQueryInput in;
    in.pageKey = PageKey;
    in.from = p.dtpFrom->date();
    in.to = p.dtpTo->date();
    in.nameOrSn = p.EdtWho->text();
    in.departmentSn = m_departmentSn;
    // Takes the item's data and not its text, so 是 is passed on as y. A combo box that the page
    // lacks gives a null text.
    const auto data = [](QComboBox* c) { return c ? c->currentData().toString() : QString(); };
    in.zhiWei = data(p.CmbZhiWei);
    in.zhiCheng = p.EdtZhiCheng ? p.EdtZhiCheng->text() : QString();
    in.kulturLevel = data(p.CmbKultur);
    in.employeTypeName = data(p.CmbType);
    in.zzmm = data(p.CmbZzmm);
    in.isSaler = data(p.CmbSaler);
    in.isOnline = data(p.CmbOnline);
    in.leaveType = data(p.CmbLeaveType);
    in.jcType = data(p.CmbJcType);
    return in;
}

void TFrmHR_QryInFrm::BtnSaveClick()
{
    // Without a dataset for this key the dialog stays open and Applied is not set.
    Dataset* target = HrQueryLogic::target(ctx(), PageKey);
    if (!target)
        return;
    // Built before the list is closed, so an exception here leaves the list as it was. Applied is
    // set after open returns, so a failed query neither sets it nor accepts the dialog.
    const HrStatement st = HrQueryLogic::build(input());
    target->close();
    target->open(st.sql, st.params);
    Applied = true;
    accept();
}

} // namespace korvane
