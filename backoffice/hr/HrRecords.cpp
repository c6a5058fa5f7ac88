/*
 * Shows four kinds of HR record (awards and penalties, leave, transfers, dimissions) as lists, and
 * edits them in pop-up windows. A list and its editor work on the same shared dataset, so the
 * editor sees the row that is current in the list; rules, checks and writes go through a logic
 * object built over that dataset. Award and leave editors are told "add" or "mod" and append their
 * own row, while transfer and dimission lists append the row before the editor opens. An edit
 * still pending when an editor closes is cancelled.
 */
#include "HrRecords.h"

#include "HrLookups.h"
#include "HrWidgets.h"
#include "ui/KuZhaiYaoChoice.h"
#include "services/DataServices.h"
#include "services/SilentAbort.h"
#include "ui/BaseWindowParts.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace korvane {

namespace {
// Caption first, stored code second. The isAudit grid columns use it to show 审核 for "y" and 草稿 for
// "n".
const CodeItems AuditCaption{{QStringLiteral("审核"), QStringLiteral("y")},
                             {QStringLiteral("草稿"), QStringLiteral("n")}};


// The format must stay equal to the one setDate parses, since a date written here is read back
// there when the row is shown again.
QString dateText(const QDateEdit* d)
{
    return d->date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Shows a stored date without making it look like a user change. Text that does not parse, such as
// an empty field, shows today's date instead, and a later takeDates then stores that day in the
// row.
void setDate(QDateEdit* d, const QString& text)
{
    // Without the block, showing a row would emit userDateChanged and could reach the handler from
    // editOnDateChange, which opens an edit on the row.
    const QSignalBlocker block(d);
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    d->setDate(date.isValid() ? date : QDate::currentDate());
}
} // namespace

// ---- Lists -------------------------------------------------------------------------

HrRecordList::HrRecordList(AppContext& ctx, Dataset& ds, const HrRecordKind& kind,
                           const QString& queryKey, const QString& printTitle, QWidget* parent)
    : HrListWindow(ctx, ds, queryKey, printTitle, parent), logic(ctx, ds, kind)
{
}

void HrRecordList::FormShow()
{
    HrListWindow::FormShow();
    logic.openMonth();
}

void HrRecordList::queryApplied()
{
    logic.takeStatement();
}

void HrRecordList::TvClick(const QString& node)
{
    logic.filter(node);
}

// Refuses an empty list first, then an approved row, and asks the user after both, so nobody
// confirms a delete that is already ruled out.
void HrRecordList::btnDelClick()
{
    if (rows.isEmpty()) {
        ctx().prompt().info(QStringLiteral("资料库为空，不可删!"));
        return;
    }
    if (logic.isApproved()) {
        ctx().prompt().warn(QStringLiteral("已经执行,不能删除!"));
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?")))
        return;
    // Approval can still be found at this point, after the question. A false result gets the same
    // words as the early refusal above.
    if (!logic.deleteCurrent())
        ctx().prompt().warn(QStringLiteral("已经执行,不能删除!"));
}

// Takes the same qryAwardPunish dataset that the award editor opens by default. Moving in the grid
// therefore decides which row the editor shows, and edits made there appear in this list.
TFrmHR_AwardPunish::TFrmHR_AwardPunish(AppContext& ctx, QWidget* parent)
    : HrRecordList(ctx, ctx.hrDm().qryAwardPunish, HrRecordsLogic::awards(),
                   QStringLiteral("AwardPunish"), QStringLiteral("员工奖惩明细表"), parent)
{
    setObjectName(QStringLiteral("TFrmHR_AwardPunish"));
    setWindowTitle(QStringLiteral("奖惩管理"));
    pgc->setTabText(0, QStringLiteral("奖惩管理"));
    DBGrid1->setDataset(&rows, {{"isAudit", "状态", GridColumn::Pick, true, 2, AuditCaption},
                                {"EmployeSN", "工号"},
                                {"EmployeName", "姓名"},
                                {"jcType", "类型"},
                                {"JcMoney", "奖惩金额", GridColumn::Money},
                                {"jcTitle", "奖惩原因"},
                                {"Assessor", "批准人"},
                                {"JcDate", "批准日期"}});
}

// No row is appended here. The "add" mode makes the editor's FormShow do it, so the new row comes
// into being once the window is shown.
void TFrmHR_AwardPunish::btnAddClick()
{
    TFrmHR_AwardPunishDetail editor(ctx(), QStringLiteral("add"), this);
    ctx().dialogs().exec(editor);
}

// With no rows there is nothing to modify and the click is ignored without a message. Otherwise
// the editor opens on the row current in the grid.
void TFrmHR_AwardPunish::btnEditClick()
{
    if (rows.isEmpty())
        return;
    TFrmHR_AwardPunishDetail editor(ctx(), QStringLiteral("mod"), this);
    ctx().dialogs().exec(editor);
}

TFrmHR_Leave::TFrmHR_Leave(AppContext& ctx, QWidget* parent)
    : HrRecordList(ctx, ctx.hrDm().qryLeave, HrRecordsLogic::leaves(), QStringLiteral("kqChuQin"),
                   QStringLiteral("员工请假明细表"), parent)
{
    setObjectName(QStringLiteral("TFrmHR_Leave"));
    setWindowTitle(QStringLiteral("请假资料"));
    pgc->setTabText(0, QStringLiteral("请假资料"));
    // The isAudit column is a pick column over AuditCaption, as in the award list. The transfer
    // and dimission lists have no such column.
    DBGrid1->setDataset(&rows, {{"isAudit", "状态", GridColumn::Pick, true, 2, AuditCaption},
                                {"EmployeSN", "工号"},
                                {"EmployeName", "姓名"},
                                {"CreateDate", "申请日期"},
                                {"AuditDate", "批准日期"},
                                {"StartDate", "开始日期"},
                                {"StartTime", "开始时间"},
                                {"EndDate", "结束日期"},
                                {"EndTime", "结束时间"},
                                {"Reason", "请假原因"}});
}

void TFrmHR_Leave::btnAddClick()
{
    TFrmHR_LeaveDetail editor(ctx(), QStringLiteral("add"), this);
    ctx().dialogs().exec(editor);
}

void TFrmHR_Leave::btnEditClick()
{
    if (rows.isEmpty())
        return;
    TFrmHR_LeaveDetail editor(ctx(), QStringLiteral("mod"), this);
    ctx().dialogs().exec(editor);
}

TFrmHR_DepartmentMove::TFrmHR_DepartmentMove(AppContext& ctx, QWidget* parent)
    : HrRecordList(ctx, ctx.hrDm().qryDepartmentMove, HrRecordsLogic::transfers(),
                   QStringLiteral("DiaoDong"), QStringLiteral("员工调动信息报表"), parent)
{
    setObjectName(QStringLiteral("TFrmHR_DepartmentMove"));
    setWindowTitle(QStringLiteral("员工变动"));
    pgc->setTabText(0, QStringLiteral("员工变动"));
    DBGrid1->setDataset(&rows, {{"EmployeSN", "工号"},
                                {"EmployeName", "姓名"},
                                {"DepartmentName", "原部门"},
                                {"EmployeTypeName", "原职位"},
                                {"NewDepartmentName", "现部门"},
                                {"NewEmployeTypeName", "现职位"},
                                {"CreateDate", "日期"}});
}

// The transfer editor has no mode, so the row has to be appended before the window opens. Closing
// the editor without saving drops it through HrRecordEditor::FormClose if it is still being
// edited.
void TFrmHR_DepartmentMove::btnAddClick()
{
    const QString node = selectedNode();
    // A tree key ending in "Corp" is not passed on as a department: a key like "xCorp" gives an
    // empty string, while "0102" is handed over as it is.
    logic.appendTransfer(node.endsWith(QStringLiteral("Corp")) ? QString() : node);
    TFrmHR_DepartmentMoveDetail editor(ctx(), this);
    ctx().dialogs().exec(editor);
}

void TFrmHR_DepartmentMove::btnEditClick()
{
    if (rows.isEmpty())
        return;
    TFrmHR_DepartmentMoveDetail editor(ctx(), this);
    ctx().dialogs().exec(editor);
}

TFrmHR_Dimission::TFrmHR_Dimission(AppContext& ctx, QWidget* parent)
    : HrRecordList(ctx, ctx.hrDm().qryDimission, HrRecordsLogic::dimissions(),
                   QStringLiteral("LiZhi"), QStringLiteral("员工离职信息报表"), parent)
{
    setObjectName(QStringLiteral("TFrmHR_Dimission"));
    setWindowTitle(QStringLiteral("离职管理"));
    pgc->setTabText(0, QStringLiteral("离职管理"));
    DBGrid1->setDataset(&rows, {{"EmployeSN", "工号"},
                                {"EmployeName", "姓名"},
                                {"DimissionType", "类型"},
                                {"CreateDate", "申请日期"},
                                {"AuditDate", "批准日期"},
                                {"Assessor", "批准人"},
                                {"LeaveDate", "离职日期"}});
}

// Like the transfer list, this appends first and opens the editor second. The department's key and
// its shown text travel together, so either both are filled or both are empty.
void TFrmHR_Dimission::btnAddClick()
{
    const QString node = selectedNode();
    // An empty selection is tested as well as the "Corp" ending, because otherwise the node text
    // would be passed along without a key.
    const bool dept = !node.isEmpty() && !node.endsWith(QStringLiteral("Corp"));
    logic.appendDimission(dept ? node : QString(), dept ? selectedNodeText() : QString());
    TFrmHR_DimissionDetail editor(ctx(), this);
    ctx().dialogs().exec(editor);
}

void TFrmHR_Dimission::btnEditClick()
{
    if (rows.isEmpty())
        return;
    TFrmHR_DimissionDetail editor(ctx(), this);
    ctx().dialogs().exec(editor);
}

// ---- Editors -----------------------------------------------------------------------

HrRecordEditor::HrRecordEditor(AppContext& ctx, Dataset& ds, const HrRecordKind& kind,
                               const QString& mode, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), Mode(mode), rows(ds), logic(ctx, ds, kind)
{
    // One binder serves the whole editor. Derived constructors register their controls with it,
    // and refresh() is what brings those controls back in line with the row after code has changed
    // fields directly.
    m_binder = new FieldBinder(&rows, this);
    lblStamp = new QLabel(Panel1);
    lblStamp->setObjectName(QStringLiteral("lblStamp"));
    lblStamp->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; padding: 0 12px;"));
    Panel1->layout()->addWidget(lblStamp);
}

// Reads the approval from the logic object on every call, so it has to be called again after a
// move, save or approval for the stamp to match the row.
void HrRecordEditor::showStamp()
{
    const bool approved = logic.isApproved();
    lblStamp->setText(approved ? QStringLiteral("已审核") : QStringLiteral("未审核"));
    // setStyleSheet replaces the earlier sheet as a whole, so the font and padding are repeated
    // here along with the colour.
    lblStamp->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; padding: 0 12px;"
                                           " color: %1;")
                                .arg(approved ? QStringLiteral("#c00000") : QStringLiteral("#606060")));
}

// Creates a panel button and moves it to position "at". Panel1 must have a box layout, because the
// cast result is used without a test.
QPushButton* HrRecordEditor::addTool(const QString& name, const QString& caption, int at)
{
    auto* tools = qobject_cast<QBoxLayout*>(Panel1->layout());
    QPushButton* b = addPanelButton(Panel1, tools, name, caption);
    // Taking a widget out of a layout neither deletes nor reparents it, so the same button can be
    // put back at the wanted index.
    tools->removeWidget(b);
    tools->insertWidget(at, b);
    return b;
}

// Runs the employee picker and copies its result to the five out parameters, which must all point
// to strings. An empty EmployeSN counts as no choice; the function then returns false and leaves
// the outputs untouched.
bool HrRecordEditor::pickEmployee(QString* sn, QString* name, QString* hotel, QString* dept,
                                  QString* deptName)
{
    TFrmHR_EmployeChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    if (picker.EmployeSN.isEmpty())
        return false;
    *sn = picker.EmployeSN;
    *name = picker.EmployeName;
    *hotel = picker.HotelID;
    *dept = picker.DepartmentSN;
    *deptName = picker.DepartmentName;
    return true;
}

// Drops unsaved changes before the base class closes the window. The dataset is shared with the
// list, so a row left in edit state would otherwise stay that way after the editor is gone.
void HrRecordEditor::FormClose()
{
    if (rows.isEditing())
        rows.cancel();
    TFrmPub_UntPopWin::FormClose();
}

// Copies the picked employee, with hotel and department, into the current row. With "named" set, a
// pick lacking a name, department number or department name is refused as well. All refusals come
// before the row is touched. The bound controls are not reloaded here, so callers refresh the
// binder after a true result.
bool HrRecordEditor::takeEmployee(bool named)
{
    QString sn, name, hotel, dept, deptName;
    if (!pickEmployee(&sn, &name, &hotel, &dept, &deptName))
        return false;
    if (named && (name.isEmpty() || dept.isEmpty() || deptName.isEmpty()))
        return false;
    // A row has to be in edit state before its fields are set. One that is already being edited or
    // inserted is left as it is, so earlier changes are kept.
    if (!rows.isEditing())
        rows.edit();
    rows.setValue(QStringLiteral("EmployeSN"), sn);
    rows.setValue(QStringLiteral("EmployeName"), name);
    rows.setValue(QStringLiteral("HotelID"), hotel);
    rows.setValue(QStringLiteral("DepartmentSN"), dept);
    rows.setValue(QStringLiteral("DepartmentName"), deptName);
    return true;
}

// Builds a line edit bound to a field and names it "Edt" plus the field name, so "StartTime" gives
// a widget called EdtStartTime. Renaming a field here therefore renames the widget too.
QLineEdit* HrRecordEditor::textField(QWidget* parent, const char* field, bool readOnly)
{
    auto* e = hrui::edit(parent, QStringLiteral("Edt") + QLatin1String(field));
    m_binder->bindText(e, QLatin1String(field));
    e->setReadOnly(readOnly);
    return e;
}

// Puts a bound text field and a "..." button side by side in one container, so that both fit in a
// single grid cell. The button is returned through the pointer, and connecting it is left to the
// caller.
QWidget* HrRecordEditor::withPicker(QWidget* parent, const char* field, bool readOnly,
                                    const QString& buttonName, QPushButton** button, int buttonWidth)
{
    auto* cell = new QWidget(parent);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(textField(cell, field, readOnly));
    *button = hrui::button(cell, buttonName, QStringLiteral("..."));
    (*button)->setMaximumWidth(buttonWidth);
    row->addWidget(*button);
    return cell;
}

// Fills the grid cells (0,0), (0,1) and (1,0) and leaves (1,1) free for the derived editor's own
// type combo. It also sets BtnEmploye, so it must run before that button is connected or used in
// setState.
void HrRecordEditor::addEmployeeRows(QGridLayout* g, const QString& numberCaption, int buttonWidth)
{
    hrui::place(g, 0, 0, numberCaption,
                withPicker(TabSheet1, "EmployeSN", true, QStringLiteral("BtnEmploye"), &BtnEmploye,
                           buttonWidth));
    hrui::place(g, 0, 1, QStringLiteral("姓名"), textField(TabSheet1, "EmployeName", true));
    hrui::place(g, 1, 0, QStringLiteral("部门"), textField(TabSheet1, "DepartmentName", true));
}

// Browsing editors.

HrBrowseEditor::HrBrowseEditor(AppContext& ctx, Dataset& ds, const HrRecordKind& kind,
                               const QString& mode, MoveRefusals refusals, QWidget* parent)
    : HrRecordEditor(ctx, ds, kind, mode, parent), m_refusals(std::move(refusals))
{
    // The positions are indexes into the panel's layout at the moment of each call. The first
    // three buttons push the earlier items three places to the right, so index 5 comes after the
    // first two of those. Changing the order of these calls changes the layout.
    btnNew = addTool(QStringLiteral("btnNew"), QStringLiteral("新增"), 0);
    btnPrior = addTool(QStringLiteral("btnPrior"), QStringLiteral("前项"), 1);
    btnNext = addTool(QStringLiteral("btnNext"), QStringLiteral("后项"), 2);
    btnAudit = addTool(QStringLiteral("btnAudit"), QStringLiteral("审核"), 5);
}

// For date edits that are not bound through the binder. A change by the user puts the row into
// edit state, which lets mayLeaveRow notice it; the date itself reaches the row later, in
// takeDates. Loading, an empty dataset and an approved row are left alone.
void HrBrowseEditor::editOnDateChange(QDateEdit* d)
{
    connect(d, &QDateEdit::userDateChanged, this, [this] {
        guard([this] {
            if (!m_binder->isLoading() && !rows.isEmpty() && !rows.isEditing() && !logic.isApproved())
                rows.edit();
        });
    });
}

// Derived constructors call this last, or nearly so, because BtnEmploye must already exist and
// dtpCreateDate is hooked if it has been set. The base constructor runs before either is created
// and so cannot do the wiring itself.
void HrBrowseEditor::wireButtons()
{
    // The award editor has no create date control, so this pointer may be null here, as in
    // fillDates and takeDates.
    if (dtpCreateDate)
        editOnDateChange(dtpCreateDate);
    connect(btnNew, &QPushButton::clicked, this, [this] { guard([this] { btnNewClick(); }); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { guard([this] { btnPriorClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { guard([this] { btnNextClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnAudit, &QPushButton::clicked, this, [this] { guard([this] { btnAuditClick(); }); });
    connect(BtnEmploye, &QPushButton::clicked, this, [this] { guard([this] { BtnEmployeClick(); }); });
    resize(760, 520);
}

// Brings the row into the state the mode asks for before anything is displayed. "add" appends a
// row, and "mod" opens an edit unless the row is approved, in which case it is shown locked. The
// dates and the state follow, since both read the row chosen here.
void HrBrowseEditor::FormShow()
{
    HrRecordEditor::FormShow();
    if (Mode == u"add")
        appendRecord();
    else if (Mode == u"mod" && !rows.isEmpty() && !logic.isApproved())
        rows.edit();
    fillDates();
    setState();
}

// Loads the date control by hand because it is not bound. With no rows the control keeps the date
// it had.
void HrBrowseEditor::fillDates()
{
    if (dtpCreateDate && !rows.isEmpty())
        setDate(dtpCreateDate, rows.text(QStringLiteral("CreateDate")));
}

// Counterpart of fillDates: moves the shown date into the row. The row must already be in edit
// state, and the call has to come before the checks of a save so that they see the new date.
void HrBrowseEditor::takeDates()
{
    if (dtpCreateDate)
        rows.setValue(QStringLiteral("CreateDate"), dateText(dtpCreateDate));
}

// Has to run after each change of row or approval. It reloads the bound controls, then locks or
// unlocks the editor: disabling TabSheet1 also disables the controls on it, while the buttons
// outside it are set one by one.
void HrBrowseEditor::setState()
{
    m_binder->refresh();
    const bool approved = logic.isApproved();
    TabSheet1->setEnabled(!approved);
    btnDel->setEnabled(!approved);
    BtnSave->setEnabled(!approved);
    btnAudit->setVisible(!approved);
    BtnEmploye->setVisible(!approved);
    showStamp();
}

// Does not go through mayLeaveRow. An editor that saves on leaving a row, as the award editor
// does, therefore still refuses here while an edit is pending.
void HrBrowseEditor::btnNewClick()
{
    if (rows.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再新增!"));
        return;
    }
    appendRecord();
    fillDates();
    setState();
}

// Decides whether prior or next may move on. This version refuses while the row is being edited;
// the text comes from the caller because the two directions can word it differently.
bool HrBrowseEditor::mayLeaveRow(const QString& refusal)
{
    if (!rows.isEditing())
        return true;
    ctx().prompt().info(refusal);
    return false;
}

// Moves only after mayLeaveRow agrees, then reloads dates and state, because the unbound dates and
// the approval lock still belong to the row that was left.
void HrBrowseEditor::btnPriorClick()
{
    if (!mayLeaveRow(m_refusals.prior))
        return;
    rows.prior();
    fillDates();
    setState();
}

void HrBrowseEditor::btnNextClick()
{
    if (!mayLeaveRow(m_refusals.next))
        return;
    rows.next();
    fillDates();
    setState();
}

// A cancelled pick leaves the row unchanged, so no refresh is needed then.
void HrBrowseEditor::BtnEmployeClick()
{
    if (takeEmployee())
        m_binder->refresh();
}

// Tests approval and emptiness before asking, and deleteCurrent can still refuse after the user
// has agreed.
void HrBrowseEditor::btnDelClick()
{
    if (logic.isApproved()) {
        ctx().prompt().warn(QStringLiteral("已经执行,不能删除！"));
        return;
    }
    if (rows.isEmpty()) {
        ctx().prompt().info(QStringLiteral("资料库为空，不可删!"));
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?")))
        return;
    if (!logic.deleteCurrent())
        ctx().prompt().warn(QStringLiteral("已经执行,不能删除！"));
    // Reached after a refused delete as well as a successful one, so the window shows whichever
    // row is current now, with its actual approval state.
    fillDates();
    setState();
}

// Awards and penalties.

TFrmHR_AwardPunishDetail::TFrmHR_AwardPunishDetail(AppContext& ctx, const QString& mode,
                                                   QWidget* parent)
    : TFrmHR_AwardPunishDetail(ctx, mode, ctx.hrDm().qryAwardPunish, parent)
{
}

// Works on the dataset it is given; the shorter constructor passes the shared qryAwardPunish. The
// move refusals are left empty because this class's mayLeaveRow ignores the text.
TFrmHR_AwardPunishDetail::TFrmHR_AwardPunishDetail(AppContext& ctx, const QString& mode,
                                                   Dataset& ds, QWidget* parent)
    : HrBrowseEditor(ctx, ds, HrRecordsLogic::awards(), mode, {}, parent)
{
    setObjectName(QStringLiteral("TFrmHR_AwardPunishDetail"));
    setWindowTitle(QStringLiteral("员工奖惩"));
    pgc->setTabText(0, QStringLiteral("员工奖惩"));
    BtnSave->setText(QStringLiteral("暂存"));

    auto* g = new QGridLayout(TabSheet1);
    addEmployeeRows(g, QStringLiteral("员工工号"));
    CmbjcType = hrui::combo(TabSheet1, QStringLiteral("CmbjcType"),
                            hrui::names({QStringLiteral("奖励"), QStringLiteral("惩罚")}));
    m_binder->bindCombo(CmbjcType, QStringLiteral("jcType"));
    hrui::place(g, 1, 1, QStringLiteral("奖惩类型"), CmbjcType);
    auto* money = hrui::edit(TabSheet1, QStringLiteral("EdtJcMoney"));
    m_binder->bindMoney(money, QStringLiteral("JcMoney"));
    hrui::place(g, 2, 0, QStringLiteral("奖惩金额(元)"), money);
    CmbJcMode = hrui::combo(TabSheet1, QStringLiteral("CmbJcMode"),
                            hrui::names({QStringLiteral("立即发放"), QStringLiteral("计入工资")}));
    m_binder->bindCombo(CmbJcMode, QStringLiteral("JcMode"));
    hrui::place(g, 2, 1, QStringLiteral("发放方式"), CmbJcMode);
    hrui::place(g, 3, 0, QStringLiteral("奖惩原因"), textField(TabSheet1, "jcTitle"));
    auto* jcDate = hrui::date(TabSheet1, QStringLiteral("dtpJcDate"));
    m_binder->bindDate(jcDate, QStringLiteral("JcDate"));
    hrui::place(g, 3, 1, QStringLiteral("批准日期"), jcDate);
    hrui::place(g, 4, 0, QStringLiteral("批准人"), textField(TabSheet1, "Assessor"));
    hrui::place(g, 4, 1, QStringLiteral("填单人"), textField(TabSheet1, "Operator", true));

    // Account, subject and summary are shown when JcMode is 立即发放 and hidden otherwise. The
    // visibility is set both in setState, for a newly shown row, and in onFieldChanged, for a
    // change by the user.
    GrpAccount = new QGroupBox(QStringLiteral("立即发放"), TabSheet1);
    GrpAccount->setObjectName(QStringLiteral("GrpAccount"));
    auto* a = new QGridLayout(GrpAccount);
    CmbAccount = hrui::combo(GrpAccount, QStringLiteral("CmbAccount"), hrlists::accounts(ctx.branch()));
    m_binder->bindCombo(CmbAccount, QStringLiteral("AccountID"));
    hrui::place(a, 0, 0, QStringLiteral("收支帐户"), CmbAccount);
    hrui::place(a, 0, 1, QStringLiteral("记帐科目"),
                withPicker(GrpAccount, "KeMuName", true, QStringLiteral("BtnKeMu"), &BtnKeMu));
    hrui::place(a, 1, 0, QStringLiteral("摘要"),
                withPicker(GrpAccount, "ZhaiYaoName", true, QStringLiteral("BtnZhaiYao"), &BtnZhaiYao));
    g->addWidget(GrpAccount, 5, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("详细描述"), TabSheet1), 6, 0);
    // This control is not bound. setState loads it from the memo field, and the textChanged
    // handler below writes it back.
    Edtmemo = new QTextEdit(TabSheet1);
    Edtmemo->setObjectName(QStringLiteral("Edtmemo"));
    g->addWidget(Edtmemo, 7, 0, 1, 4);

    wireButtons();
    connect(BtnKeMu, &QPushButton::clicked, this, [this] { guard([this] { BtnKeMuClick(true); }); });
    connect(BtnZhaiYao, &QPushButton::clicked, this, [this] { guard([this] { BtnKeMuClick(false); }); });
    // Keeps dependent fields in step with a changed one: the type decides the subject, the account
    // ID brings its name along, and the payout mode shows or hides the account group.
    m_binder->onFieldChanged = [this](const QString& field, const QVariant& value) {
        if (field.compare(QStringLiteral("jcType"), Qt::CaseInsensitive) == 0) {
            const bool award = value.toString() == u"奖励";
            // 奖励 selects 00030003 with the name 员工奖励; anything else selects 00030004 with 员工惩罚. A
            // subject picked earlier by hand is overwritten when the type changes.
            rows.setValue(QStringLiteral("KeMuID"), award ? QStringLiteral("00030003") : QStringLiteral("00030004"));
            rows.setValue(QStringLiteral("KeMuName"), award ? QStringLiteral("员工奖励") : QStringLiteral("员工惩罚"));
            // KeMuName was set in the row behind its text field's back, so the controls need
            // reloading to show it.
            m_binder->refresh();
        }
        // The name is taken from the combo's shown text, so the combo must already stand on the
        // new account when this runs.
        if (field.compare(QStringLiteral("AccountID"), Qt::CaseInsensitive) == 0)
            rows.setValue(QStringLiteral("AccountName"), CmbAccount->currentText());
        if (field.compare(QStringLiteral("JcMode"), Qt::CaseInsensitive) == 0)
            GrpAccount->setVisible(value.toString() == u"立即发放");
    };
    connect(Edtmemo, &QTextEdit::textChanged, this, [this] {
        // Text loaded by setState is marked unmodified and stops here. Without this test, merely
        // showing a row could open an edit on it.
        if (!Edtmemo->document()->isModified())
            return;
        guard([this] {
            if (!rows.isEditing())
                rows.edit();
            // The memo is stored as HTML, the same form setState loads, so formatting survives a
            // save and reload.
            rows.setValue(QStringLiteral("memo"), Edtmemo->toHtml());
        });
    });
    resize(760, 560);
}

// Calls HrRecordEditor::FormShow directly and so skips the browse editor's version. "add" appends
// through appendAward, and "mod" does not open an edit at once: the memo and picker handlers call
// edit() themselves when something changes.
void TFrmHR_AwardPunishDetail::FormShow()
{
    HrRecordEditor::FormShow();
    btnAudit->setVisible(HasRight(407));
    if (Mode == u"add")
        logic.appendAward();
    setState();
}

// Replaces the browse editor's setState rather than extending it. It adds the memo, the two extra
// picker buttons, the account group, and the right needed to see the audit button.
void TFrmHR_AwardPunishDetail::setState()
{
    m_binder->refresh();
    {
        // Blocking the signals keeps the load from reaching the textChanged handler, and clearing
        // the modified flag covers signals that arrive later without any typing.
        const QSignalBlocker block(Edtmemo);
        Edtmemo->setHtml(rows.isEmpty() ? QString() : rows.text(QStringLiteral("memo")));
        Edtmemo->document()->setModified(false);
    }
    const bool approved = logic.isApproved();
    TabSheet1->setEnabled(!approved);
    btnDel->setEnabled(!approved);
    BtnSave->setEnabled(!approved);
    for (QPushButton* b : {BtnEmploye, BtnKeMu, BtnZhaiYao})
        b->setVisible(!approved);
    // Two conditions must hold: the row is not approved and the user has right 407. This is
    // decided anew for each row shown.
    btnAudit->setVisible(!approved && HasRight(407));
    GrpAccount->setVisible(rows.text(QStringLiteral("JcMode")) == u"立即发放");
    showStamp();
}

// Saves a changed award when the user moves to another row, where the base version would refuse. A
// failed check or write returns false, which keeps the user on the row with the edit still open.
// The approval question from BtnSaveClick is not asked here.
bool TFrmHR_AwardPunishDetail::mayLeaveRow(const QString&)
{
    if (!rows.isEditing())
        return true;
    // The row left is stored by the save's own checks and write, never by the move.
    if (const QString problem = logic.checkAward(); !problem.isEmpty()) {
        ctx().prompt().info(problem);
        return false;
    }
    try {
        logic.savePlain();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving an award"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return false;
    }
    return true;
}

// An approved row is refused before ConfirmDelete is reached. setState then reloads the memo and
// buttons for whichever row is current afterwards.
void TFrmHR_AwardPunishDetail::btnDelClick()
{
    if (logic.isApproved()) {
        ctx().prompt().warn(QStringLiteral("已经执行,不能删除！"));
        return;
    }
    ConfirmDelete(rows);
    setState();
}

// Serves both picker buttons: true picks a subject in mode "km" and fills KeMuID and KeMuName,
// false picks a summary in mode "zy" and fills ZhaiYaoID and ZhaiYaoName. If the ID or the name
// comes back empty, the row is not touched.
void TFrmHR_AwardPunishDetail::BtnKeMuClick(bool subject)
{
    TFrmCW_KuZhaiYaoChoice picker(ctx(), this);
    picker.Mode = subject ? QStringLiteral("km") : QStringLiteral("zy");
    ctx().dialogs().exec(picker);
    if (picker.ResultID.isEmpty() || picker.ResultName.isEmpty())
        return;
    if (!rows.isEditing())
        rows.edit();
    rows.setValue(subject ? QStringLiteral("KeMuID") : QStringLiteral("ZhaiYaoID"), picker.ResultID);
    rows.setValue(subject ? QStringLiteral("KeMuName") : QStringLiteral("ZhaiYaoName"), picker.ResultName);
    m_binder->refresh();
}

// Checks the award, then either approves it or stores it as it is. Users with right 407 are asked
// about approval first; answering no, or lacking the right, leads to the plain save below. The
// approval branch returns on success and on failure, so a failed approval is not followed by a
// plain save.
void TFrmHR_AwardPunishDetail::BtnSaveClick()
{
    if (rows.isEmpty() || logic.isApproved())
        return;
    const QString problem = logic.checkAward();
    if (!problem.isEmpty()) {
        ctx().prompt().info(problem);
        return;
    }
    if (HasRight(407) &&
        ctx().prompt().ask(QStringLiteral("确认员工奖惩罚批准生效吗?"), Prompt::Icon::Warning)) {
        try {
            logic.approveAward();
        } catch (const HrRowChanged& e) {
            // This handler stands before the general one because C++ takes the first that matches.
            // The exception's own message goes to the user and nothing is logged, unlike the
            // general failure below.
            ctx().prompt().info(e.message());
            setState();
            return;
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("approving an award"), e);
            ctx().prompt().info(QStringLiteral("审核失败!"));
            setState();
            return;
        }
        setState();
        ctx().prompt().info(QStringLiteral("审核成功!"));
        return;
    }
    try {
        logic.savePlain();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving an award"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    setState();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

// Leave requests.

TFrmHR_LeaveDetail::TFrmHR_LeaveDetail(AppContext& ctx, const QString& mode, QWidget* parent)
    : TFrmHR_LeaveDetail(ctx, mode, ctx.hrDm().qryLeave, parent)
{
}

// Keeps the base mayLeaveRow, so a changed leave must be saved before moving to another row. The
// two texts given to the base are what the user then sees.
TFrmHR_LeaveDetail::TFrmHR_LeaveDetail(AppContext& ctx, const QString& mode, Dataset& ds,
                                       QWidget* parent)
    : HrBrowseEditor(ctx, ds, HrRecordsLogic::leaves(), mode,
                     {QStringLiteral("请先保存数据!"), QStringLiteral("请先保存!")}, parent)
{
    setObjectName(QStringLiteral("TFrmHR_LeaveDetail"));
    setWindowTitle(QStringLiteral("请假登记"));
    pgc->setTabText(0, QStringLiteral("请假登记"));

    auto* g = new QGridLayout(TabSheet1);
    addEmployeeRows(g, QStringLiteral("员工工号"));
    CmbLeaveType = hrui::combo(TabSheet1, QStringLiteral("CmbLeaveType"),
                               hrlists::leaveTypes(ctx.branch()));
    m_binder->bindCombo(CmbLeaveType, QStringLiteral("LeaveTypeID"));
    hrui::place(g, 1, 1, QStringLiteral("请假类型"), CmbLeaveType);
    // The stored codes are "0" for leave by day and "1" for leave by hour. setState compares
    // LeaveState with "1", so a change of codes has to be made in both places.
    auto* state = new RadioGroup(QString(), {{QStringLiteral("按天请"), QStringLiteral("0")},
                                             {QStringLiteral("按时请"), QStringLiteral("1")}},
                                 TabSheet1, 2);
    state->setObjectName(QStringLiteral("rgLeaveState"));
    m_binder->bindRadio(state, QStringLiteral("LeaveState"));
    // The indexes follow the order of the entries above: button 0 is by day, button 1 by hour.
    rbDay = state->buttons().value(0);
    rbHour = state->buttons().value(1);
    hrui::place(g, 2, 0, QStringLiteral("请假方式"), state);
    // Application, start and end dates are not bound. They reach the controls in fillDates and
    // return to the row in takeDates.
    dtpCreateDate = hrui::date(TabSheet1, QStringLiteral("dtpCreateDate"));
    hrui::place(g, 2, 1, QStringLiteral("申请日期"), dtpCreateDate);
    dtpStartDate = hrui::date(TabSheet1, QStringLiteral("dtpStartDate"));
    dtpEndDate = hrui::date(TabSheet1, QStringLiteral("dtpEndDate"));
    hrui::place(g, 3, 0, QStringLiteral("开始日期"), dtpStartDate);
    hrui::place(g, 3, 1, QStringLiteral("结束日期"), dtpEndDate);
    // Kept in members, unlike the other text fields here, because setState switches them on and
    // off.
    EdtStartTime = textField(TabSheet1, "StartTime");
    EdtEndTime = textField(TabSheet1, "EndTime");
    hrui::place(g, 4, 0, QStringLiteral("开始时间"), EdtStartTime);
    hrui::place(g, 4, 1, QStringLiteral("结束时间"), EdtEndTime);
    auto* hint = new QLabel(QStringLiteral("[始时间和结束时间请采用24小时制,时间格式为HH:mm]"), TabSheet1);
    hint->setStyleSheet(QStringLiteral("color: #0050a0;"));
    g->addWidget(hint, 5, 0, 1, 4);
    hrui::place(g, 6, 0, QStringLiteral("事由"), textField(TabSheet1, "Reason"));
    hrui::place(g, 6, 1, QStringLiteral("备注"), textField(TabSheet1, "memo"));
    hrui::place(g, 7, 0, QStringLiteral("填单人"), textField(TabSheet1, "Operator", true));
    hrui::place(g, 7, 1, QStringLiteral("批准人"), textField(TabSheet1, "Auditor", true));
    hrui::place(g, 8, 0, QStringLiteral("批准日期"), textField(TabSheet1, "AuditDate", true));
    g->setRowStretch(9, 1);

    // The create date is missing here because wireButtons hooks it; adding it would connect the
    // handler twice.
    editOnDateChange(dtpStartDate);
    editOnDateChange(dtpEndDate);
    // setState reads LeaveState from the row and not from the radio buttons, so this depends on
    // the row already holding the new code when the signal gets here.
    connect(state, &RadioGroup::codeChanged, this, [this] { setState(); });
    wireButtons();
}

// The early return covers the create date as well, so an empty dataset leaves all three controls
// as they are.
void TFrmHR_LeaveDetail::fillDates()
{
    if (rows.isEmpty())
        return;
    HrBrowseEditor::fillDates();
    setDate(dtpStartDate, rows.text(QStringLiteral("StartDate")));
    setDate(dtpEndDate, rows.text(QStringLiteral("EndDate")));
}

// Writes all three dates, so BtnSaveClick and btnAuditClick both open an edit before calling it.
void TFrmHR_LeaveDetail::takeDates()
{
    HrBrowseEditor::takeDates();
    rows.setValue(QStringLiteral("StartDate"), dateText(dtpStartDate));
    rows.setValue(QStringLiteral("EndDate"), dateText(dtpEndDate));
}

void TFrmHR_LeaveDetail::setState()
{
    HrBrowseEditor::setState();
    // The time fields are for leave by hour: "1" enables them and any other value disables them.
    // On an approved row they stay locked even so, because Qt keeps a child disabled while its
    // parent TabSheet1 is.
    const bool hours = rows.text(QStringLiteral("LeaveState")) == u"1";
    EdtStartTime->setEnabled(hours);
    EdtEndTime->setEnabled(hours);
}

// Adds the isWaiter flag to the usual employee pick. The lookup uses the EmployeSN that
// takeEmployee has just written, and the row is already in edit state by then.
void TFrmHR_LeaveDetail::BtnEmployeClick()
{
    if (!takeEmployee())
        return;
    rows.setValue(QStringLiteral("isWaiter"),
                  logic.employeIsWaiter(rows.text(QStringLiteral("EmployeSN"))));
    m_binder->refresh();
}

// Opens an edit and copies the dates before checking, so that checkLeave judges what the window
// shows. When the check fails the row stays in edit state and the user can correct it.
void TFrmHR_LeaveDetail::BtnSaveClick()
{
    if (rows.isEmpty() || logic.isApproved())
        return;
    if (!rows.isEditing())
        rows.edit();
    takeDates();
    const auto [message, title] = logic.checkLeave();
    if (!message.isEmpty()) {
        ctx().prompt().info(message);
        return;
    }
    try {
        logic.savePlain();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving a leave"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    setState();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

// Approves the leave shown. It goes through the user's right, whether the row is stored, and
// whether it is already approved, then checks the current contents, asks the user, and finally
// approves. A failed check leaves the edit open for correction.
void TFrmHR_LeaveDetail::btnAuditClick()
{
    if (!HasRight(789)) {
        ctx().prompt().info(QStringLiteral("您未有审核权限,不能执行此操作!"));
        setState();
        return;
    }
    // Insert state means a new row that has not been saved, which cannot be approved yet. An
    // existing row with pending edits passes, since those edits are checked below and go into the
    // approval.
    if (rows.isEmpty() || rows.state() == Dataset::State::Insert) {
        ctx().prompt().info(QStringLiteral("请先保存数据!"));
        setState();
        return;
    }
    if (logic.isApproved()) {
        setState();
        return;
    }
    // What is approved is what the editor shows, checked as a save checks it.
    if (!rows.isEditing())
        rows.edit();
    takeDates();
    if (const QString problem = logic.checkLeave().first; !problem.isEmpty()) {
        ctx().prompt().info(problem);
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("确认请假批准生效吗?"))) {
        setState();
        return;
    }
    try {
        // Approval can fail in three ways: a returned message, HrRowChanged with its own text, or
        // another exception, which is logged and reported in general terms. After a returned
        // message the edit is left as it stands.
        if (const QString problem = logic.approveLeave().first; !problem.isEmpty()) {
            ctx().prompt().info(problem);
            return;
        }
    } catch (const HrRowChanged& e) {
        ctx().prompt().info(e.message());
        setState();
        return;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("approving a leave"), e);
        ctx().prompt().info(QStringLiteral("审核失败!"));
        setState();
        return;
    }
    setState();
    ctx().prompt().info(QStringLiteral("审核成功!"));
}

// Transfers.

TFrmHR_DepartmentMoveDetail::TFrmHR_DepartmentMoveDetail(AppContext& ctx, QWidget* parent)
    : HrRecordEditor(ctx, ctx.hrDm().qryDepartmentMove, HrRecordsLogic::transfers(), QString(),
                     parent)
{
    // The mode given to the base is empty because the list has already appended or selected the
    // row. There is no browsing here, and the approval stamp is hidden.
    setObjectName(QStringLiteral("TFrmHR_DepartmentMoveDetail"));
    setWindowTitle(QStringLiteral("员工调动管理"));
    pgc->setTabText(0, QStringLiteral("员工调动管理"));
    lblStamp->hide();
    auto* g = new QGridLayout(TabSheet1);
    // The employee rows are laid out by hand instead of through addEmployeeRows, because the
    // department is captioned as the old one and the grid cells are used differently.
    hrui::place(g, 0, 0, QStringLiteral("员工工号"),
                withPicker(TabSheet1, "EmployeSN", true, QStringLiteral("BtnEmploye"), &BtnEmploye));
    hrui::place(g, 0, 1, QStringLiteral("姓名"), textField(TabSheet1, "EmployeName", true));
    hrui::place(g, 1, 0, QStringLiteral("原部门"), textField(TabSheet1, "DepartmentName", true));
    hrui::place(g, 1, 1, QStringLiteral("原员工类别/职位"), textField(TabSheet1, "EmployeTypeName", true));
    hrui::place(g, 2, 0, QStringLiteral("新部门"),
                withPicker(TabSheet1, "NewDepartmentName", true, QStringLiteral("BtnNewDepartment"),
                           &BtnNewDepartment));
    CmbNewType = hrui::combo(TabSheet1, QStringLiteral("CmbNewType"), hrlists::employeTypes(ctx.branch()));
    // The binding covers the type's ID. The matching name is read from the combo at save time, in
    // BtnSaveClick.
    m_binder->bindCombo(CmbNewType, QStringLiteral("NewEmployeTypeID"));
    hrui::place(g, 2, 1, QStringLiteral("新员工类别/职位"), CmbNewType);
    auto* created = hrui::date(TabSheet1, QStringLiteral("dtpCreateDate"));
    m_binder->bindDate(created, QStringLiteral("CreateDate"));
    hrui::place(g, 3, 0, QStringLiteral("调动时间"), created);
    hrui::place(g, 4, 0, QStringLiteral("批准审核意见"), textField(TabSheet1, "Memo"));
    g->setRowStretch(5, 1);
    connect(BtnEmploye, &QPushButton::clicked, this, [this] { guard([this] { BtnEmployeClick(); }); });
    connect(BtnNewDepartment, &QPushButton::clicked, this,
            [this] { guard([this] { BtnNewDepartmentClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    resize(700, 380);
}

void TFrmHR_DepartmentMoveDetail::FormShow()
{
    HrRecordEditor::FormShow();
    m_binder->refresh();
}

// Fills both the old and the new side of the transfer from the picked employee, so the user
// changes just what really moves. An employee in department "0102" starts with "0102" as both
// DepartmentSN and NewDepartmentSN. Picking an employee again resets the new side, including a new
// department chosen before.
void TFrmHR_DepartmentMoveDetail::BtnEmployeClick()
{
    QString sn, name, hotel, dept, deptName;
    if (!pickEmployee(&sn, &name, &hotel, &dept, &deptName) || name.isEmpty() || dept.isEmpty() ||
        deptName.isEmpty())
        return;
    if (!rows.isEditing())
        rows.edit();
    // The picker does not supply the employee's type, so it is looked up by number and used as
    // both old and new type.
    const auto [typeId, typeName] = logic.employeType(sn);
    const QList<QPair<QString, QString>> values{
        {"EmployeSN", sn},        {"EmployeName", name},        {"HotelID", hotel},
        {"DepartmentSN", dept},   {"DepartmentName", deptName}, {"NewHotelID", hotel},
        {"NewDepartmentSN", dept}, {"NewDepartmentName", deptName}, {"EmployeTypeID", typeId},
        {"EmployeTypeName", typeName}, {"NewEmployeTypeID", typeId}, {"NewEmployeTypeName", typeName}};
    for (const auto& [f, v] : values)
        rows.setValue(f, v);
    m_binder->refresh();
}

// Changes the new side alone and leaves the old department as it was. The hotel is taken from the
// same pick, so NewHotelID and NewDepartmentSN belong together.
void TFrmHR_DepartmentMoveDetail::BtnNewDepartmentClick()
{
    TFrmHR_DepartmentChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    if (picker.DepartmentSN.isEmpty() || picker.DepartmentName.isEmpty())
        return;
    if (!rows.isEditing())
        rows.edit();
    rows.setValue(QStringLiteral("NewDepartmentSN"), picker.DepartmentSN);
    rows.setValue(QStringLiteral("NewDepartmentName"), picker.DepartmentName);
    rows.setValue(QStringLiteral("NewHotelID"), picker.HotelID);
    m_binder->refresh();
}

// Stores the transfer once checkTransfer raises no problem. On a failure the window stays open
// with the row as it is, so the user can try again.
void TFrmHR_DepartmentMoveDetail::BtnSaveClick()
{
    if (rows.isEmpty())
        return;
    const QString problem = logic.checkTransfer();
    if (!problem.isEmpty()) {
        ctx().prompt().info(problem);
        return;
    }
    // With no entry selected the ID is empty, and the name is then passed as empty too, so a name
    // is not stored without its ID.
    const QString typeId = CmbNewType->currentData().toString();
    try {
        logic.saveTransfer(typeId, typeId.isEmpty() ? QString() : CmbNewType->currentText());
    } catch (const HrEmployeGone& e) {
        // The exception carries its own message for the user, and this case is not logged. Other
        // failures are logged and get the general text below.
        ctx().prompt().info(e.message());
        return;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving a transfer"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

// Closes the window whatever ConfirmDelete did, as this editor has no way to move on to another
// row.
void TFrmHR_DepartmentMoveDetail::btnDelClick()
{
    ConfirmDelete(rows);
    close();
}

// Dimissions.

TFrmHR_DimissionDetail::TFrmHR_DimissionDetail(AppContext& ctx, QWidget* parent)
    : HrRecordEditor(ctx, ctx.hrDm().qryDimission, HrRecordsLogic::dimissions(), QString(), parent)
{
    setObjectName(QStringLiteral("TFrmHR_DimissionDetail"));
    setWindowTitle(QStringLiteral("员工离职管理"));
    pgc->setTabText(0, QStringLiteral("员工离职管理"));
    lblStamp->hide();
    auto* g = new QGridLayout(TabSheet1);
    addEmployeeRows(g, QStringLiteral("员工工号"));
    CmbDimissionType = hrui::combo(TabSheet1, QStringLiteral("CmbDimissionType"),
                                   hrlists::initDataNames(ctx.branch(), QStringLiteral("LZLX")));
    // findData returns -1 when the branch's own list lacks 合同期满, and the entry is then appended at
    // the end. If the list already has it, nothing is added, so it does not appear twice. Doing
    // this before the binding means a row with that type finds its entry.
    if (CmbDimissionType->findData(QStringLiteral("合同期满")) < 0)
        CmbDimissionType->addItem(QStringLiteral("合同期满"), QStringLiteral("合同期满"));
    m_binder->bindCombo(CmbDimissionType, QStringLiteral("DimissionType"));
    hrui::place(g, 1, 1, QStringLiteral("离职性质"), CmbDimissionType);
    hrui::place(g, 2, 0, QStringLiteral("离职原因"), textField(TabSheet1, "Memo"));
    hrui::place(g, 2, 1, QStringLiteral("批准人"), textField(TabSheet1, "Assessor"));
    hrui::place(g, 3, 0, QStringLiteral("申请日期"), textField(TabSheet1, "CreateDate", true));
    // Approval and leaving come later than the application: until picked they stay blank.
    const auto openDate = [this](const char* name, const char* field) {
        QDateEdit* d = hrui::date(TabSheet1, QString::fromLatin1(name));
        // QDateEdit shows its special text when the value equals the minimum, so 2000-01-01 stands
        // for "not picked" and appears blank. That day cannot be displayed as a real date here.
        d->setMinimumDate(QDate(2000, 1, 1));
        // A single space is needed because Qt treats an empty special text as the feature being
        // off.
        d->setSpecialValueText(QStringLiteral(" "));
        m_binder->bindDate(d, QString::fromLatin1(field));
        return d;
    };
    dtpAuditDate = openDate("dtpAuditDate", "AuditDate");
    dtpLeaveDate = openDate("dtpLeaveDate", "LeaveDate");
    hrui::place(g, 3, 1, QStringLiteral("批准日期"), dtpAuditDate);
    hrui::place(g, 4, 0, QStringLiteral("离职日期"), dtpLeaveDate);
    // This editor has no audit button. The check box is bound to isAudit, so whether the dimission
    // is in effect is edited as part of the row and goes with its save.
    auto* effective = hrui::check(TabSheet1, QStringLiteral("chkisAudit"), QStringLiteral("是否生效"));
    m_binder->bindCheck(effective, QStringLiteral("isAudit"));
    g->addWidget(effective, 4, 2, 1, 2);
    g->setRowStretch(5, 1);
    connect(BtnEmploye, &QPushButton::clicked, this, [this] { guard([this] { BtnEmployeClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    resize(700, 360);
}

// Passes true, so an employee without a name or department is refused, as in the transfer editor.
void TFrmHR_DimissionDetail::BtnEmployeClick()
{
    if (takeEmployee(true))
        m_binder->refresh();
}

// Follows the same order as a transfer save: check, write, report. HrEmployeGone shows its own
// message, other errors are logged, and either way the window stays open with the row unchanged by
// this method.
void TFrmHR_DimissionDetail::BtnSaveClick()
{
    if (rows.isEmpty())
        return;
    const QString problem = logic.checkDimission();
    if (!problem.isEmpty()) {
        ctx().prompt().info(problem);
        return;
    }
    try {
        logic.saveDimission();
    } catch (const HrEmployeGone& e) {
        ctx().prompt().info(e.message());
        return;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving a dimission"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

// As in the transfer editor, the window closes whether or not the row was deleted.
void TFrmHR_DimissionDetail::btnDelClick()
{
    ConfirmDelete(rows);
    close();
}

} // namespace korvane
