/*
 * Holds the payroll windows: pay items, base salaries, one month's payroll, the bank file and the
 * pay policy. Constructors build the controls, FormShow fills them, and the handlers leave the
 * data work to a logic object or, for the bank file, to free functions, then report the outcome in
 * a prompt. The two salary windows share PayrollGridWindow: a tree click or typing in a find box
 * ends in reload(), which opens the rows and then rebuilds the grid columns from the pay items the
 * logic holds. The year and month are plain text fields, so the handlers that start from a month
 * check them before using them.
 */
#include "Payroll.h"

#include "HrWidgets.h"
#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"
#include "ui/GridPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {
// Pairs of caption and stored code. The grid columns and the combo boxes use the same lists, so a
// code reads the same in both places.
const CodeItems yesNo{{QStringLiteral("是"), QStringLiteral("y")}, {QStringLiteral("否"), QStringLiteral("n")}};
const CodeItems addSub{{QStringLiteral("加"), AdditionFlag()}, {QStringLiteral("减"), DeductionFlag()}};

// Tells the operator what is wrong with the typed year or month and returns false. The message has
// been shown by then, so a caller just stops.
bool showMonthCheck(AppContext& ctx, const QString& year, const QString& month)
{
    const MonthCheck check = CheckYearMonth(year, month);
    if (check == MonthCheck::Ok)
        return true;
    ctx.prompt().info(MonthCheckMessage(check));
    return false;
}

// The hint is set twice because a placeholder disappears once the field has text, and FormShow
// fills these fields with the current month. The tooltip stays available.
QLineEdit* monthEdit(QWidget* parent, const QString& name, const QString& hint, int width)
{
    QLineEdit* e = hrui::edit(parent, name);
    e->setPlaceholderText(hint);
    e->setToolTip(hint);
    e->setFixedWidth(width);
    return e;
}
} // namespace

// ---- pay items

TFrmGZ_ItemExpression::TFrmGZ_ItemExpression(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx, qryItem)
{
    setObjectName(QStringLiteral("TFrmGZ_ItemExpression"));
    setWindowTitle(QStringLiteral("工资项目"));
    pgc->setTabText(0, QStringLiteral("基本工资项目"));
    m_binder = new FieldBinder(&qryItem, this);

    auto* box = new QHBoxLayout(TabSheet1);
    DBGrid1 = hrui::grid(TabSheet1, QStringLiteral("DBGrid1"));
    // IsSystem appears only in this grid. The form beside it has no control for it, so the
    // operator can see the flag but has no field there to change it.
    DBGrid1->setDataset(&qryItem, {{QStringLiteral("FieldName"), QStringLiteral("项目名称")},
                                   {QStringLiteral("OpFlag"), QStringLiteral("类型"), GridColumn::Pick, true, 0, addSub},
                                   {QStringLiteral("IsUse"), QStringLiteral("是否使用"), GridColumn::Pick, true, 0, yesNo},
                                   {QStringLiteral("IsSystem"), QStringLiteral("是否系统定义"), GridColumn::Pick, true, 0, yesNo},
                                   {QStringLiteral("ShowOrder"), QStringLiteral("序号"), GridColumn::Integer}});
    box->addWidget(DBGrid1, 1);

    auto* form = new QGroupBox(QStringLiteral("工资项目"), TabSheet1);
    auto* g = new QGridLayout(form);
    EdtFieldName = hrui::edit(form, QStringLiteral("EdtFieldName"));
    CmbOpFlag = hrui::combo(form, QStringLiteral("CmbOpFlag"), addSub);
    CmbIsUse = hrui::combo(form, QStringLiteral("CmbIsUse"), yesNo);
    EdtShowOrder = hrui::edit(form, QStringLiteral("EdtShowOrder"));
    m_binder->bindText(EdtFieldName, QStringLiteral("FieldName"), 50);
    m_binder->bindCombo(CmbOpFlag, QStringLiteral("OpFlag"));
    m_binder->bindCombo(CmbIsUse, QStringLiteral("IsUse"));
    m_binder->bindInteger(EdtShowOrder, QStringLiteral("ShowOrder"));
    hrui::place(g, 0, 0, QStringLiteral("工资项目名称"), EdtFieldName);
    hrui::place(g, 1, 0, QStringLiteral("加/减"), CmbOpFlag);
    hrui::place(g, 2, 0, QStringLiteral("是否正在使用"), CmbIsUse);
    hrui::place(g, 3, 0, QStringLiteral("序号"), EdtShowOrder);
    g->addWidget(new QLabel(QStringLiteral("工资项目名称的第一个字不能是数字!"), form), 4, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("只能以汉字或字母作为工资项目的第一个字!"), form), 5, 0, 1, 2);
    // The empty row below the hints takes the spare height, which keeps the fields together at the
    // top.
    g->setRowStretch(6, 1);
    box->addWidget(form);

    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    // Both signals are needed: one for a move to another row, the other for a reloaded set.
    // Without either, the fields and the lock on the name could still describe the previous row.
    connect(&qryItem, &Dataset::rowChanged, this, [this] { followRow(); });
    connect(&qryItem, &Dataset::rowsReset, this, [this] { followRow(); });
    resize(1000, 600);
}

void TFrmGZ_ItemExpression::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.open();
    // Called directly so that the fields and the name lock are right on first show, whatever
    // signals open() sends.
    followRow();
}

// Brings the form in line with the current row. The name can be edited only when there is a row
// and it is not system-defined: IsSystem "y" locks the field, "n" leaves it open, and an empty
// dataset locks it as well.
void TFrmGZ_ItemExpression::followRow()
{
    m_binder->refresh();
    EdtFieldName->setEnabled(!qryItem.isEmpty() && qryItem.text(QStringLiteral("IsSystem")) != u"y");
}

void TFrmGZ_ItemExpression::btnAddClick()
{
    // Pending changes in the current row are dropped, not saved, before the new row is started.
    if (qryItem.isEditing())
        qryItem.cancel();
    logic.append();
    followRow();
    EdtFieldName->setFocus();
}

// Works through the refusals first: no row, then a system item, then the operator's answer. A row
// still in the Insert state skips the question, because it has not been stored and so has no
// salary amounts to lose.
void TFrmGZ_ItemExpression::btnDelClick()
{
    if (qryItem.isEmpty())
        return;
    if (qryItem.text(QStringLiteral("IsSystem")) == u"y") {
        ctx().prompt().info(QStringLiteral("系统定义基本工资项目,不能删除!"));
        return;
    }
    // The item's amounts in every base-salary and payroll row go with its column.
    if (qryItem.state() != Dataset::State::Insert &&
        !ctx().prompt().ask(QStringLiteral("删除该工资项目将同时删除所有员工的该项工资数据,确定要删除吗?"),
                            Prompt::Icon::Warning))
        return;
    switch (logic.remove()) {
    case PayItemLogic::DeleteResult::Deleted:
        ctx().prompt().info(QStringLiteral("删除成功!"));
        break;
    // remove() can refuse a system item by itself, so the message from the check above is repeated
    // for that result.
    case PayItemLogic::DeleteResult::System:
        ctx().prompt().info(QStringLiteral("系统定义基本工资项目,不能删除!"));
        break;
    case PayItemLogic::DeleteResult::Failed:
        ctx().prompt().info(QStringLiteral("删除失败!"));
        break;
    }
    // Runs after a failure too, since the current row may have changed and the name lock depends
    // on it.
    followRow();
}

// Each result of save() gets its own message, and a missing name is told apart from a failed write
// so the operator knows what to fill in. The form is refreshed in all three cases.
void TFrmGZ_ItemExpression::BtnSaveClick()
{
    switch (logic.save()) {
    case PayItemLogic::SaveResult::Saved:
        ctx().prompt().info(QStringLiteral("保存成功!"));
        break;
    case PayItemLogic::SaveResult::NameMissing:
        ctx().prompt().info(QStringLiteral("请输入基本工资项目名称!"));
        break;
    case PayItemLogic::SaveResult::Failed:
        ctx().prompt().info(QStringLiteral("保存失败!"));
        break;
    }
    followRow();
}

// ---- grids over pay columns

PayrollGridWindow::PayrollGridWindow(AppContext& ctx, Dataset& ds, const QString& printTitle,
                                     QWidget* parent)
    : HrListWindow(ctx, ds, QString(), printTitle, parent)
{
    // These buttons have no part here. The windows built on this class give the grid a row poster
    // that stores edited rows, and the find bar below takes the place of the find button.
    btnAdd->hide();
    BtnSave->hide();
    btnFind->hide();
    btnTotal = addToolButton(QStringLiteral("btnTotal"), QStringLiteral("显示合计"));
    findBar = new QWidget(pnlList);
    auto* bar = new QHBoxLayout(findBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(new QLabel(QStringLiteral("快速查找:"), findBar));
    bar->addWidget(new QLabel(QStringLiteral("工号"), findBar));
    EdtFindSN = hrui::edit(findBar, QStringLiteral("EdtFindSN"));
    bar->addWidget(EdtFindSN);
    bar->addWidget(new QLabel(QStringLiteral("姓名"), findBar));
    EdtFindName = hrui::edit(findBar, QStringLiteral("EdtFindName"));
    bar->addWidget(EdtFindName);
    bar->addStretch(1);
    // Puts the bar above the grid. The cast relies on the base window giving pnlList a
    // QVBoxLayout; another kind of layout there would break this line.
    static_cast<QVBoxLayout*>(pnlList->layout())->insertWidget(0, findBar);
    connect(btnTotal, &QToolButton::clicked, this, [this] { guard([this] { btnTotalClick(); }); });
    // textEdited fires only for the operator's own typing, not for setText(), so filling a box
    // from code does not reload. Each keystroke runs the reload() of the concrete window.
    connect(EdtFindSN, &QLineEdit::textEdited, this, [this] { guard([this] { reload(); }); });
    connect(EdtFindName, &QLineEdit::textEdited, this, [this] { guard([this] { reload(); }); });
    // The explicit this-> is required: inside the constructor a bare ctx names the parameter,
    // which hides the member function and is not captured by the lambda.
    DBGrid1->setErrorHandler([this](const QString& message) { this->ctx().prompt().info(message); });
}

// Lays out the grid as number, name, the pay items and then, if asked for, the computed columns.
// With 5 items and 2 computed ones that makes 9 columns, or 7 when withComputed is false.
// btnTotalClick() counts on number and name being the first two.
void PayrollGridWindow::setPayColumns(const PayColumns& columns, bool withComputed, int width)
{
    QList<GridColumn> cols{{QStringLiteral("EmployeSN"), QStringLiteral("工号")},
                           {QStringLiteral("EmployeName"), QStringLiteral("姓名")}};
    for (const PayItem& i : columns.items)
        cols.append({i.code, i.name, GridColumn::Money, false});
    if (withComputed)
        for (const PayItem& i : columns.computed)
            cols.append({i.code, i.name, GridColumn::Money, false});
    // The columns have to be in place before their widths can be set by index.
    DBGrid1->setDataset(&rows, cols);
    for (int c = 0; c < cols.size(); ++c)
        DBGrid1->setColumnWidth(c, width);
}

// Decides by position, following the order setPayColumns() uses: column 0 gets no footer, column 1
// the caption, and everything from column 2 on a sum. With two pay items and nothing computed,
// columns 2 and 3 are summed. A new fixed column in front of the amounts would need a change here
// as well.
void PayrollGridWindow::btnTotalClick()
{
    const QList<GridColumn>& cols = DBGrid1->datasetModel()->columns();
    for (int c = 0; c < cols.size(); ++c) {
        if (c == 1)
            DBGrid1->setFooter(cols[c].field, {GridFooter::Caption, QStringLiteral("合 计")});
        else if (c >= 2)
            DBGrid1->setFooter(cols[c].field, {GridFooter::Sum, QString()});
    }
}

// ---- base salaries

TFrmGZ_BaseStandard::TFrmGZ_BaseStandard(AppContext& ctx, QWidget* parent)
    : PayrollGridWindow(ctx, qryBase, QString(), parent), logic(ctx.branch(), qryBase)
{
    setObjectName(QStringLiteral("TFrmGZ_BaseStandard"));
    setWindowTitle(QStringLiteral("基本工资"));
    pgc->setTabText(0, QStringLiteral("工资标准设置"));
    GroupBox1->setTitle(QStringLiteral("基本工资"));
    // Rows edited in the grid are stored through the logic object instead of a plain post of the
    // dataset.
    DBGrid1->setRowPoster([this] { logic.postRow(); });
    // Removes whatever connections already lead from this button to the window. Otherwise one
    // click could run an inherited print as well as btnPrintClick(), which builds its title from
    // the selected tree node.
    disconnect(btnPrintGrid, nullptr, this, nullptr);
    connect(btnPrintGrid, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
}

void TFrmGZ_BaseStandard::FormShow()
{
    PayrollGridWindow::FormShow();
    // Each showing starts without a department, whatever was chosen the last time.
    m_department.clear();
    reload();
}

void TFrmGZ_BaseStandard::reload()
{
    // Open first: the columns are read from the logic object on the next line. Base salaries are
    // shown without the computed columns.
    logic.open(m_department, EdtFindSN->text(), EdtFindName->text());
    setPayColumns(logic.columns, false, 70);
}

void TFrmGZ_BaseStandard::TvClick(const QString& node)
{
    // A company node's key ends in "Corp" and so matches no department: no rows.
    m_department = node;
    reload();
}

void TFrmGZ_BaseStandard::btnDelClick()
{
    if (rows.isEmpty() || !ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    // Caught here so that the operator gets a message about the delete and the log says which
    // action failed.
    try {
        rows.remove();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("deleting a base-salary row"), e);
        ctx().prompt().info(QStringLiteral("删除失败!"));
    }
}

void TFrmGZ_BaseStandard::btnPrintClick()
{
    PrintGridWithTitle(ctx(), DBGrid1, selectedNodeText() + QStringLiteral("的员工基准工资表"));
}

// ---- monthly payroll

TFrmGZ_PutoutByMonth::TFrmGZ_PutoutByMonth(AppContext& ctx, QWidget* parent)
    : PayrollGridWindow(ctx, qryPutout, QString(), parent), logic(ctx, qryPutout)
{
    setObjectName(QStringLiteral("TFrmGZ_PutoutByMonth"));
    setWindowTitle(QStringLiteral("工资发放"));
    pgc->setTabText(0, QStringLiteral("每月工资发放"));
    GroupBox1->setTitle(QStringLiteral("工资发放"));
    btnRecompute = addToolButton(QStringLiteral("btnRecompute"), QStringLiteral("重新计算"));

    // The cast holds because PayrollGridWindow gives findBar a QHBoxLayout. The month group goes
    // in at position 0, in front of the quick find fields.
    auto* bar = static_cast<QHBoxLayout*>(findBar->layout());
    auto* month = new QWidget(findBar);
    auto* m = new QHBoxLayout(month);
    m->setContentsMargins(0, 0, 16, 0);
    m->addWidget(new QLabel(QStringLiteral("工资年月份"), month));
    EdtYear = monthEdit(month, QStringLiteral("EdtYear"), QStringLiteral("格式:yyyy"), 80);
    EdtMonth = monthEdit(month, QStringLiteral("EdtMonth"), QStringLiteral("格式:mm"), 56);
    btnGenerate = hrui::button(month, QStringLiteral("btnGenerate"), QStringLiteral(">>工资生成"));
    btnQuery = hrui::button(month, QStringLiteral("btnQuery"), QStringLiteral(">>工资查询"));
    // The casts give the list a single element type; line edits and buttons side by side would not
    // let the compiler deduce one.
    for (QWidget* w : {static_cast<QWidget*>(EdtYear), static_cast<QWidget*>(EdtMonth),
                       static_cast<QWidget*>(btnGenerate), static_cast<QWidget*>(btnQuery)})
        m->addWidget(w);
    bar->insertWidget(0, month);

    DBGrid1->setRowPoster([this] { logic.postRow(); });
    // As in the base-salary window, existing connections go first so that a click prints once,
    // under this window's own title.
    disconnect(btnPrintGrid, nullptr, this, nullptr);
    connect(btnPrintGrid, &QToolButton::clicked, this, [this] { guard([this] { btnPrintClick(); }); });
    connect(btnGenerate, &QPushButton::clicked, this, [this] { guard([this] { GenerateMonthPayroll(); }); });
    connect(btnQuery, &QPushButton::clicked, this, [this] { guard([this] { btnQueryClick(); }); });
    connect(btnRecompute, &QToolButton::clicked, this, [this] { guard([this] { btnRecomputeClick(); }); });
}

void TFrmGZ_PutoutByMonth::FormShow()
{
    PayrollGridWindow::FormShow();
    // The fields must be filled before OpenMonthPayroll() reads them. In Qt formats "MM" is the
    // month and "mm" the minutes, so 5 March 2024 gives "2024" and "03".
    const QDate today = ctx().clock().now().date();
    EdtYear->setText(today.toString(QStringLiteral("yyyy")));
    EdtMonth->setText(today.toString(QStringLiteral("MM")));
    m_department.clear();
    OpenMonthPayroll();
}

bool TFrmGZ_PutoutByMonth::monthOk()
{
    return showMonthCheck(ctx(), EdtYear->text(), EdtMonth->text());
}

// Opens the rows for the month as typed, the remembered department and both find texts, then
// rebuilds the columns, this time with the computed ones. It shows no message about the month.
void TFrmGZ_PutoutByMonth::reload()
{
    logic.OpenMonthPayroll(EdtYear->text(), EdtMonth->text(), m_department, EdtFindSN->text(),
                           EdtFindName->text());
    setPayColumns(logic.columns, true, 68);
}

// Checks the month before loading, so a bad year or month leaves the present rows on screen.
void TFrmGZ_PutoutByMonth::OpenMonthPayroll()
{
    if (monthOk())
        reload();
}

void TFrmGZ_PutoutByMonth::btnQueryClick()
{
    // A query goes back to the whole month and drops the department picked in the tree.
    m_department.clear();
    OpenMonthPayroll();
}

void TFrmGZ_PutoutByMonth::TvClick(const QString& node)
{
    // The check comes before the node is stored, so a refused month leaves the former department
    // filter in place.
    if (!monthOk())
        return;
    m_department = node;
    reload();
}

void TFrmGZ_PutoutByMonth::GenerateMonthPayroll()
{
    if (!monthOk())
        return;
    // Read once, so the test for existing rows and the generation work on the same month.
    const QString year = EdtYear->text(), month = EdtMonth->text();
    // The question comes up only if the month already has rows; a first generation starts at once.
    if (logic.monthHasRows(year, month) &&
        !ctx().prompt().ask(QStringLiteral("该月份的工资已经生成过,是否重新生成?"), Prompt::Icon::Warning))
        return;
    try {
        logic.GenerateMonthPayroll(year, month);
    } catch (const PayrollError& e) {
        // A PayrollError carries text meant for the operator, so it is shown as it is and not
        // logged. Other exceptions are logged and answered with a general message.
        ctx().prompt().info(e.message());
        return;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("generating a month's payroll"), e);
        ctx().prompt().info(QStringLiteral("工资生成失败!"));
        return;
    }
    // The department filter is dropped so that the result is shown for the whole month. The totals
    // come after reload(), because they are set on the columns it has just rebuilt.
    m_department.clear();
    reload();
    btnTotalClick();
    rows.first();
}

void TFrmGZ_PutoutByMonth::btnRecomputeClick()
{
    if (!monthOk())
        return;
    // An edit still open in the grid is posted first, so the recomputation does not run without
    // it. This stands outside the try block: if the post throws, the method ends here and nothing
    // is recomputed.
    if (rows.isEditing())
        logic.postRow();
    try {
        logic.recompute(EdtYear->text(), EdtMonth->text());
    } catch (const PayrollError& e) {
        ctx().prompt().info(e.message());
        return;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("recomputing a month's payroll"), e);
        ctx().prompt().info(QStringLiteral("重新计算失败!"));
        return;
    }
    // Shows the whole month again with fresh totals, as after a generation.
    m_department.clear();
    reload();
    btnTotalClick();
}

void TFrmGZ_PutoutByMonth::btnDelClick()
{
    // The emptiness test comes first, so with no rows the operator is not asked about a record
    // that does not exist.
    if (rows.isEmpty() || !ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    try {
        rows.remove();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("deleting a payroll row"), e);
        ctx().prompt().info(QStringLiteral("删除失败!"));
    }
}

void TFrmGZ_PutoutByMonth::btnPrintClick()
{
    // The title uses the month as typed: "2024" and "03" give 2024年03月, followed by the selected
    // node's text and 员工工资表.
    PrintGridWithTitle(ctx(), DBGrid1,
                       EdtYear->text() + QStringLiteral("年") + EdtMonth->text() + QStringLiteral("月") +
                           selectedNodeText() + QStringLiteral("员工工资表"));
}

// ---- bank file

TFrmGZ_BankPutoutByMonth::TFrmGZ_BankPutoutByMonth(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmGZ_BankPutoutByMonth"));
    setWindowTitle(QStringLiteral("银行代发工资"));
    pgc->setTabText(0, QStringLiteral("银行代发工资"));
    // This window only writes a file, so it has no records to add, delete or save.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();

    auto* page = new QVBoxLayout(TabSheet1);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("会计年月份"), TabSheet1));
    EdtYear = monthEdit(TabSheet1, QStringLiteral("EdtYear"), QStringLiteral("格式:yyyy"), 80);
    EdtMonth = monthEdit(TabSheet1, QStringLiteral("EdtMonth"), QStringLiteral("格式:mm"), 60);
    top->addWidget(EdtYear);
    top->addWidget(EdtMonth);
    top->addStretch(1);
    page->addLayout(top);

    auto* lists = new QHBoxLayout;
    auto* left = new QGroupBox(QStringLiteral("工资数据项"), TabSheet1);
    LstAvailable = new QListWidget(left);
    LstAvailable->setObjectName(QStringLiteral("LstAvailable"));
    (new QVBoxLayout(left))->addWidget(LstAvailable);
    auto* right = new QGroupBox(QStringLiteral("银行需要的工资项"), TabSheet1);
    LstChosen = new QListWidget(right);
    LstChosen->setObjectName(QStringLiteral("LstChosen"));
    (new QVBoxLayout(right))->addWidget(LstChosen);
    auto* moves = new QVBoxLayout;
    // takeItem() removes an item from its list and hands it over, and addItem() makes the other
    // list its owner, so an item is in one list at a time. Moving all takes row 0 again and again,
    // which keeps the order: A, B, C arrive as A, B, C. A single move adds to the end and does
    // nothing without a current item.
    const auto move = [](QListWidget* from, QListWidget* to, bool all) {
        if (all) {
            while (from->count() > 0)
                to->addItem(from->takeItem(0));
        } else if (QListWidgetItem* item = from->currentItem()) {
            to->addItem(from->takeItem(from->row(item)));
        }
    };
    // The two flags are "move everything" and "towards the chosen list".
    const QList<std::tuple<QString, QString, bool, bool>> buttons{
        {QStringLiteral("btnOne"), QStringLiteral(">"), false, true},
        {QStringLiteral("btnAll"), QStringLiteral(">>"), true, true},
        {QStringLiteral("btnBackOne"), QStringLiteral("<"), false, false},
        {QStringLiteral("btnBackAll"), QStringLiteral("<<"), true, false}};
    moves->addStretch(1);
    for (const auto& [name, caption, all, forward] : buttons) {
        QPushButton* b = hrui::button(TabSheet1, name, caption);
        // The flags are copied under new names because C++17 does not let a lambda capture
        // structured bindings directly, and the handler runs long after the loop has ended.
        connect(b, &QPushButton::clicked, this, [this, move, all = all, forward = forward] {
            forward ? move(LstAvailable, LstChosen, all) : move(LstChosen, LstAvailable, all);
        });
        moves->addWidget(b);
    }
    moves->addStretch(1);
    lists->addWidget(left, 1);
    lists->addLayout(moves);
    lists->addWidget(right, 1);
    page->addLayout(lists, 1);

    auto* opts = new QHBoxLayout;
    opts->addWidget(new QLabel(QStringLiteral("数据间隔符号"), TabSheet1));
    CmbSeparator = hrui::combo(TabSheet1, QStringLiteral("CmbSeparator"));
    // The caption is what the operator sees; the text behind it is the entry's data, which
    // btnMakeFileClick() reads back through currentData().
    for (const auto& [caption, text] : BankSeparators())
        CmbSeparator->addItem(caption, text);
    opts->addWidget(CmbSeparator);
    opts->addWidget(new QLabel(QStringLiteral("数据项格式"), TabSheet1));
    CmbQuote = hrui::combo(TabSheet1, QStringLiteral("CmbQuote"));
    for (const auto& [caption, text] : BankQuotes())
        CmbQuote->addItem(caption, text);
    opts->addWidget(CmbQuote);
    btnMakeFile = hrui::button(TabSheet1, QStringLiteral("btnMakeFile"), QStringLiteral("产生文档"));
    opts->addWidget(btnMakeFile);
    opts->addStretch(1);
    page->addLayout(opts);
    connect(btnMakeFile, &QPushButton::clicked, this, [this] { guard([this] { btnMakeFileClick(); }); });
    resize(900, 560);
}

void TFrmGZ_BankPutoutByMonth::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    const QDate today = ctx().clock().now().date();
    EdtYear->setText(today.toString(QStringLiteral("yyyy")));
    EdtMonth->setText(today.toString(QStringLiteral("MM")));
    // Both lists are emptied before the refill. If the chosen list kept its items, they would be
    // offered a second time on the left.
    LstAvailable->clear();
    LstChosen->clear();
    LstAvailable->addItems(BankAvailableItems(ctx().branch()));
    CmbSeparator->setCurrentIndex(0);
    CmbQuote->setCurrentIndex(0);
}

void TFrmGZ_BankPutoutByMonth::btnMakeFileClick()
{
    if (!showMonthCheck(ctx(), EdtYear->text(), EdtMonth->text()))
        return;
    BankFileOptions options;
    options.separator = CmbSeparator->currentData().toString();
    options.quote = CmbQuote->currentData().toString();
    // Items are passed from top to bottom, so the order in which the operator moved them is the
    // order the file builder receives.
    for (int i = 0; i < LstChosen->count(); ++i)
        options.items << LstChosen->item(i)->text();
    options.today = ctx().clock().now().date();

    QFileDialog dialog(this, QStringLiteral("银行代发工资"));
    dialog.setObjectName(QStringLiteral("BankFileSaveDialog"));
    // Set ahead of the other properties, because Qt chooses between its own dialog and the
    // platform's by this option.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Text files (*.txt *.TXT)"));
    // A name typed without an ending gets one: "wages" becomes "wages.txt".
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(QStringLiteral("银行代发工资.txt"));
    // A cancelled dialog writes nothing: the operator chose not to make the file.
    if (ctx().dialogs().exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();

    // Stays false until the write succeeds, so an exception or a file that cannot be opened leads
    // to the failure message at the end.
    bool written = false;
    try {
        // The content is built before the target is opened. Opening truncates the file, so an
        // exception from the builder leaves an existing file as it was.
        const BankFile file = BuildBankFile(ctx().branch(), EdtYear->text(), EdtMonth->text(), options);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // LogCaughtError() is given an exception, so the file's error text is wrapped in one.
            LogCaughtError(QStringLiteral("writing the bank file"),
                           std::runtime_error(out.errorString().toStdString()));
        } else {
            // Success needs the full byte count and a true ok flag. A short write, or the -1 that
            // write() returns on error, fails the comparison. flush() is checked separately
            // because buffered data can still fail on its way to the disk.
            written = out.write(file.bytes) == file.bytes.size() && file.ok;
            if (!out.flush())
                written = false;
            out.close();
            if (!file.ok)
                LogCaughtError(QStringLiteral("writing the bank file"),
                               std::runtime_error("a chosen item names no pay item"));
        }
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("writing the bank file"), e);
    }
    ctx().prompt().info(written ? QStringLiteral("银行代发工资文档输出成功!")
                                : QStringLiteral("银行代发工资文档输出失败!"));
}

// ---- policy

TFrmGZ_Config::TFrmGZ_Config(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), logic(ctx.branch())
{
    setObjectName(QStringLiteral("TFrmGZ_Config"));
    setWindowTitle(QStringLiteral("工资制度"));
    btnDel->hide();
    m_binder = new FieldBinder(&logic.config, this);

    pgc->setTabText(0, QStringLiteral("工资时间计算标准"));
    auto* g = new QGridLayout(TabSheet1);
    // Makes a narrow amount field and binds it in one step. It captures by reference, which is
    // fine because it is called only within this constructor.
    const auto money = [&](const char* name, const QString& field) {
        QLineEdit* e = hrui::edit(TabSheet1, QString::fromLatin1(name));
        e->setMaximumWidth(90);
        m_binder->bindMoney(e, field);
        return e;
    };
    g->addWidget(new QLabel(QStringLiteral("工资时间计算方法：以天数为准"), TabSheet1), 0, 0, 1, 4);
    // The captions speak of days although the field names say Hour. The first row has one limit
    // for time that is not counted; the half-day and full-day rows each have a start and an end,
    // with the end as the second pair of the same row.
    hrui::place(g, 1, 0, QStringLiteral("不计上班天数："), money("EdtCalGzStartHour0", QStringLiteral("CalGzStartHour0")));
    hrui::place(g, 2, 0, QStringLiteral("上班天数计半天："), money("EdtCalGzStartHour1", QStringLiteral("CalGzStartHour1")));
    hrui::place(g, 2, 1, QStringLiteral("至"), money("EdtCalGzEndHour1", QStringLiteral("CalGzEndHour1")));
    hrui::place(g, 3, 0, QStringLiteral("上班天数计一天："), money("EdtCalGzStartHour2", QStringLiteral("CalGzStartHour2")));
    hrui::place(g, 3, 1, QStringLiteral("至"), money("EdtCalGzEndHour2", QStringLiteral("CalGzEndHour2")));
    QCheckBox* more = hrui::check(TabSheet1, QStringLiteral("ChkMoreTimeAsJb"),
                                  QStringLiteral("每天工作时间对于班制时间部分是否作为普通加班时间"));
    m_binder->bindCheck(more, QStringLiteral("isMoreTimeAsJb"));
    g->addWidget(more, 4, 0, 1, 4);
    // The stored code is "t" for charging by occurrence and "m" for charging by minute.
    const CodeItems modes{{QStringLiteral("按次数计算"), QStringLiteral("t")},
                          {QStringLiteral("按分钟计算"), QStringLiteral("m")}};
    const QList<std::tuple<const char*, QString, QString>> modeRows{
        {"CmbCalChiDaoMode", QStringLiteral("迟到"), QStringLiteral("CalChiDaoMode")},
        {"CmbCalZhaoTuiMode", QStringLiteral("早退"), QStringLiteral("CalZhaoTuiMode")},
        {"CmbCalGuangGongMode", QStringLiteral("旷工"), QStringLiteral("CalGuangGongMode")}};
    // Rows 0 to 4 are taken by the lines above. The modes use rows 5 to 7 and the overtime factors
    // rows 8 to 10, which leaves row 11 for the stretch.
    int row = 5;
    for (const auto& [name, caption, field] : modeRows) {
        QComboBox* c = hrui::combo(TabSheet1, QString::fromLatin1(name), modes);
        m_binder->bindCombo(c, field);
        hrui::place(g, row++, 0, caption, c);
    }
    const QList<std::tuple<const char*, const char*, QString, QString>> factors{
        {"EdtCalAddNorMode", "ChkCalAddNorMode", QStringLiteral("普通加班系数"), QStringLiteral("NorMode")},
        {"EdtCalAddSxrMode", "ChkCalAddSxrMode", QStringLiteral("双休加班系数"), QStringLiteral("SxrMode")},
        {"EdtCalAddJrMode", "ChkCalAddJrMode", QStringLiteral("节假加班系数"), QStringLiteral("JrMode")}};
    for (const auto& [edit, check, caption, suffix] : factors) {
        // The suffix completes both field names: "NorMode" gives CalAddNorMode for the factor and
        // isCalAddNorMode for its check box. The row number goes up only with the check box, so
        // the two share a row.
        hrui::place(g, row, 0, caption, money(edit, QStringLiteral("CalAdd") + suffix));
        QCheckBox* c = hrui::check(TabSheet1, QString::fromLatin1(check), QStringLiteral("计算加班工资"));
        m_binder->bindCheck(c, QStringLiteral("isCalAdd") + suffix);
        g->addWidget(c, row++, 2);
    }
    g->setRowStretch(row, 1);

    const QStringList bandPages{QStringLiteral("迟到扣款"), QStringLiteral("早退扣款"), QStringLiteral("旷工扣款")};
    // The index ties together the page title, the band type, the grid and the dataset, so
    // bandPages must keep the same order as bandTypes(). A different order would put bands under
    // the wrong heading.
    for (int i = 0; i < 3; ++i) {
        auto* p = new QWidget(pgc);
        p->setObjectName(QStringLiteral("TabBand") + PayrollConfigLogic::bandTypes()[i]);
        pgc->addTab(p, bandPages[i]);
        auto* v = new QVBoxLayout(p);
        bandGrids[i] = hrui::grid(p, QStringLiteral("GridBand") + PayrollConfigLogic::bandTypes()[i]);
        bandGrids[i]->setDataset(&logic.bands[i],
                                 {{QStringLiteral("StartValue"), QStringLiteral("开始值"), GridColumn::Money, false},
                                  {QStringLiteral("EndValue"), QStringLiteral("结束值"), GridColumn::Money, false},
                                  {QStringLiteral("ItemValue"), QStringLiteral("项值"), GridColumn::Money, false}});
        v->addWidget(bandGrids[i], 1);
        auto* b = new QHBoxLayout;
        b->addStretch(1);
        // The number selects the handler: 0 adds, 1 deletes, 2 saves. The object names repeat on
        // all three pages, so a button has to be looked up through its page, whose own name
        // includes the band type.
        for (const auto& [name, caption, action] :
             QList<std::tuple<QString, QString, int>>{{QStringLiteral("btnBandAdd"), QStringLiteral("新增"), 0},
                                                      {QStringLiteral("btnBandDel"), QStringLiteral("删除"), 1},
                                                      {QStringLiteral("btnBandSave"), QStringLiteral("保存"), 2}}) {
            QPushButton* btn = hrui::button(p, name, caption);
            // The page index is captured by value, so each button keeps acting on the page it was
            // made for.
            connect(btn, &QPushButton::clicked, this, [this, i, action = action] {
                guard([this, i, action] {
                    action == 0 ? bandAdd(i) : action == 1 ? bandDelete(i) : bandSave(i);
                });
            });
            b->addWidget(btn);
        }
        v->addLayout(b);
    }
    auto* leave = new QWidget(pgc);
    leave->setObjectName(QStringLiteral("TabLeaveType"));
    pgc->addTab(leave, QStringLiteral("假别扣款"));
    GridLeaveType = hrui::grid(leave, QStringLiteral("GridLeaveType"));
    GridLeaveType->setDataset(&logic.leaveTypes,
                              {{QStringLiteral("LeaveTypeName"), QStringLiteral("假别")},
                               {QStringLiteral("AddHour"), QStringLiteral("计薪时数"), GridColumn::Money, false},
                               {QStringLiteral("AddHourMoney"), QStringLiteral("计薪金额"), GridColumn::Money, false},
                               {QStringLiteral("SubHour"), QStringLiteral("减薪时数"), GridColumn::Money, false},
                               {QStringLiteral("SubHourMoney"), QStringLiteral("减薪金额"), GridColumn::Money, false}});
    (new QVBoxLayout(leave))->addWidget(GridLeaveType);

    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    resize(720, 520);
}

void TFrmGZ_Config::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // The policy must be open before the binder can show its values.
    logic.open();
    m_binder->refresh();
}

void TFrmGZ_Config::bandAdd(int page)
{
    logic.appendBand(page);
}

void TFrmGZ_Config::bandDelete(int page)
{
    Dataset& b = logic.bands[page];
    if (b.isEmpty())
        return;
    // A band that was never stored is simply cancelled; there is nothing in the database to
    // remove.
    if (b.state() == Dataset::State::Insert) {
        b.cancel();
        return;
    }
    try {
        b.remove();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("deleting a charge band"), e);
        ctx().prompt().info(QStringLiteral("删除失败!"));
    }
}

void TFrmGZ_Config::bandSave(int page)
{
    Dataset& b = logic.bands[page];
    try {
        if (b.isEditing()) {
            // Set just before the post, so the flag is stored together with the operator's values
            // and a band saved from this button always carries "n". With no edit pending, both
            // steps are skipped and the success message still appears.
            b.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
            b.post();
        }
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving a charge band"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmGZ_Config::BtnSaveClick()
{
    // Saves through the logic object in one call, apart from the save buttons on the band pages.
    // An exception is logged and returns early, so the success message appears only when saveAll()
    // has come back normally.
    try {
        logic.saveAll();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving the payroll policy"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

} // namespace korvane
