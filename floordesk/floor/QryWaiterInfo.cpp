/*
 * Builds a tab page for each query kind up front, shows the page of the caller's Kind and turns
 * its inputs into a statement, two header texts and a ranking kind. addPage decides from the key
 * which controls a page gets; a control the page lacks stays null in its Page, and the small
 * readers at the top take null as no choice. FormShow sets the dates, fills the lists and picks
 * the page, so Kind has to be set before the dialog is shown. BuildStatement can run repeatedly;
 * each run replaces the outputs.
 */
#include "QryWaiterInfo.h"

#include "app/AppContext.h"
#include "ui/FieldBinder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace korvane {

namespace {

// The code of a radio item is its position, and chosen() turns it back into that number. The order
// of the captions is therefore part of the query input: "已结帐" is 0 and "包含未结帐" is 1.
CodeItems indexed(const QStringList& captions)
{
    CodeItems items;
    for (int i = 0; i < captions.size(); ++i)
        items << CodeItem{captions[i], QString::number(i)};
    return items;
}

// A missing group and a group with nothing chosen both give the fallback. Callers for whom 0 is a
// real answer pass another fallback, as BuildStatement does with -1 for the handled choice.
int chosen(RadioGroup* g, int otherwise = 0)
{
    if (!g || g->code().isEmpty())
        return otherwise;
    return g->code().toInt();
}

// Reads the code kept as item data, not the name on display; the blank first entry and a missing
// box both give an empty string.
QString pickedCode(QComboBox* box)
{
    return box ? box->currentData().toString() : QString();
}

void fill(QComboBox* box, const floor::CodeNames& list)
{
    if (!box)
        return;
    // Cleared first, since FormShow fills the same boxes again on each showing.
    box->clear();
    // The blank entry has an empty code and comes first, so an untouched box means no choice.
    box->addItem(QString(), QString());
    for (const auto& [code, name] : list)
        box->addItem(name, code);
}

} // namespace

TFrmJs_QryWaiterInfo::TFrmJs_QryWaiterInfo(AppContext& ctx, QWidget* parent) : TFrmPub_UntQryWin(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmJs_QryWaiterInfo"));
    setWindowTitle(QStringLiteral("技师分析"));
    // removeTab takes the page out of the tabs but does not delete it, hence the hide() after it.
    pgc->removeTab(pgc->indexOf(tbFirst));
    tbFirst->hide();
    for (const auto& [key, caption] : floor::WaiterQueryPages())
        addPage(key, caption);
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    resize(560, 520);
}

// The helper lambdas share one row counter, so the order of the calls below is the order of the
// controls from top to bottom.
void TFrmJs_QryWaiterInfo::addPage(const QString& key, const QString& caption)
{
    Page p;
    p.sheet = new QWidget;
    p.sheet->setObjectName(QStringLiteral("tb") + key);
    auto* grid = new QGridLayout(p.sheet);
    int row = 0;
    // The key is appended to keep names distinct between pages: the start date of WaiterTc is
    // dtpStart_WaiterTc.
    auto named = [&](QWidget* w, const QString& stem) {
        w->setObjectName(stem + u'_' + key);
        w->setMinimumHeight(36);
        return w;
    };
    auto line = [&](const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(w, row++, 1);
    };
    auto edit = [&](QLineEdit*& e, const QString& stem, const QString& label) {
        e = new QLineEdit;
        named(e, stem);
        line(label, e);
    };
    auto combo = [&](QComboBox*& c, const QString& stem, const QString& label) {
        c = new QComboBox;
        named(c, stem);
        line(label, c);
    };
    auto radio = [&](RadioGroup*& g, const QString& stem, const QStringList& items, int preset) {
        // More than three captions pass 2 as the last argument, otherwise their count: the five
        // rankings pass 2, the three date bases 3.
        g = new RadioGroup(QString(), indexed(items), nullptr, int(items.size()) > 3 ? 2 : int(items.size()));
        named(g, stem);
        // A negative preset leaves the group with no choice made.
        g->setCode(preset < 0 ? QString() : QString::number(preset));
        grid->addWidget(g, row++, 0, 1, 2);
    };
    p.start = new QDateEdit;
    p.end = new QDateEdit;
    for (QDateEdit* d : {p.start, p.end}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    named(p.start, QStringLiteral("dtpStart"));
    named(p.end, QStringLiteral("dtpEnd"));
    line(QStringLiteral("开始日期"), p.start);
    line(QStringLiteral("结束日期"), p.end);

    const bool lines = key == u"WaiterTc" || key == u"WaiterServerRows" || key == u"RoomsClockRows" ||
                       key == u"WaiterTime" || key == u"WaiterSalary";
    if (key == u"WaiterTc" || key == u"RoomsClockRows" || key == u"WaiterTime" || key == u"WaiterTouShu" ||
        key == u"WaiterLeave" || key == u"WaiterChangeDetail")
        edit(p.waiter, QStringLiteral("EdtWaiter"), QStringLiteral("技师"));
    if (key == u"RoomsClockRows" || key == u"WaiterTime")
        edit(p.admin, QStringLiteral("EdtAdmin"), QStringLiteral("派工员"));
    if (key == u"WaiterTime")
        edit(p.taker, QStringLiteral("EdtOperator"), QStringLiteral("下单员"));
    if (key == u"WaiterChangeDetail")
        edit(p.item, QStringLiteral("EdtItem"), QStringLiteral("服务项目"));
    if (key == u"WaiterTc" || key == u"WaiterTime") {
        combo(p.shift, QStringLiteral("cbShift"), QStringLiteral("上钟类型"));
        // Typed text counts as well as a listed kind, which is why BuildStatement reads this box
        // by its text and not by item data.
        p.shift->setEditable(true);
        p.shift->addItem(QString());
        p.shift->addItems(floor::ShiftKindChoices());
    }
    if (key == u"WaiterLeave")
        combo(p.leaveType, QStringLiteral("cbLeaveType"), QStringLiteral("请假类型"));
    if (lines || key == u"WaiterGradeFx") {
        combo(p.group, QStringLiteral("cbWaiterGroup"), QStringLiteral("技师组"));
        combo(p.employeType, QStringLiteral("cbEmployeType"), QStringLiteral("员工类型"));
    }
    if (lines) {
        radio(p.dateBasis, QStringLiteral("rgDateBasis"),
              {QStringLiteral("以结帐日为准"), QStringLiteral("以营业日为准"), QStringLiteral("以自然日为准")}, 0);
        radio(p.settlement, QStringLiteral("rgCheckout"), {QStringLiteral("已结帐"), QStringLiteral("包含未结帐")}, 0);
    }
    if (key == u"WaiterServerRows")
        radio(p.ranking, QStringLiteral("rgRanking"),
              {QStringLiteral("以项目分类：按工号升序"), QStringLiteral("以项目分类：按数量倒序"),
               QStringLiteral("以项目分类：按钟数倒序"), QStringLiteral("项目不分类：按数量倒序"),
               QStringLiteral("项目不分类：按钟数倒序")},
              0);
    if (key == u"RoomsClockRows")
        radio(p.dispatchBy, QStringLiteral("rgDispatchBy"), {QStringLiteral("按派工员分类"), QStringLiteral("按技师分类")},
              0);
    if (key == u"WaiterTouShu")
        radio(p.handled, QStringLiteral("rgHandled"), {QStringLiteral("是"), QStringLiteral("否")}, -1);
    p.query = new QPushButton(QStringLiteral("查询"));
    named(p.query, QStringLiteral("btnQuery"));
    p.query->setMinimumSize(120, 44);
    connect(p.query, &QPushButton::clicked, this, [this] { guard([this] { BuildStatement(); }); });
    grid->addWidget(p.query, row++, 1, Qt::AlignRight);
    grid->setRowStretch(row, 1);
    // Stored by value after the last control is set; the copies handed out later still point to
    // the same widgets.
    m_pages.insert(key, p);
    pgc->addTab(p.sheet, caption);
}

void TFrmJs_QryWaiterInfo::FormShow()
{
    TFrmPub_UntQryWin::FormShow();
    guard([this] {
        const QDate today = ctx().clock().today();
        const floor::CodeNames groups = floor::WaiterGroups(ctx().branch());
        const floor::CodeNames types = floor::EmployeTypes(ctx().branch());
        const floor::CodeNames leaves = floor::LeaveTypes(ctx().branch());
        for (Page& p : m_pages) {
            p.start->setDate(today);
            p.end->setDate(today);
            fill(p.group, groups);
            fill(p.employeType, types);
            fill(p.leaveType, leaves);
        }
        // Without the tab bar the user cannot move to the page of another kind. An unknown Kind
        // leaves every page hidden.
        pgc->tabBar()->hide();
        for (int i = pgc->count() - 1; i >= 0; --i)
            pgc->setTabVisible(i, false);
        if (m_pages.contains(Kind)) {
            const int index = pgc->indexOf(m_pages[Kind].sheet);
            pgc->setTabVisible(index, true);
            pgc->setCurrentIndex(index);
        }
    });
}

void TFrmJs_QryWaiterInfo::BuildStatement()
{
    // An unknown Kind leaves the outputs as they were.
    if (!m_pages.contains(Kind))
        return;
    const Page p = m_pages.value(Kind);
    floor::WaiterQueryInput in;
    in.kind = Kind;
    in.from = p.start->date();
    in.to = p.end->date();
    auto text = [](QLineEdit* e) { return e ? e->text() : QString(); };
    in.waiter = text(p.waiter);
    in.admin = text(p.admin);
    in.operatorName = text(p.taker);
    in.item = text(p.item);
    in.shift = p.shift ? p.shift->currentText() : QString();
    in.dateBasis = chosen(p.dateBasis);
    // Index 0 is "已结帐". A page without this group also gives 0 and so asks for settled rows only.
    in.settledOnly = chosen(p.settlement) == 0;
    in.groupId = pickedCode(p.group);
    in.employeTypeId = pickedCode(p.employeType);
    in.leaveTypeId = pickedCode(p.leaveType);
    in.ranking = chosen(p.ranking);
    in.dispatchBy = chosen(p.dispatchBy);
    // -1 stands for unanswered, since 0 is "是" and 1 is "否".
    in.handled = chosen(p.handled, -1);
    const floor::WaiterQueryResult r = floor::BuildWaiterInfoQuery(in);
    Statement = r.statement;
    LeftHeader = r.leftHeader;
    RightHeader = r.rightHeader;
    RankingKind = r.rankingKind;
}

// Builds again, so inputs changed since the last press of the query button are included. If
// building throws, accept() is not reached and the dialog stays open.
void TFrmJs_QryWaiterInfo::BtnSaveClick()
{
    BuildStatement();
    accept();
}

} // namespace korvane
