/*
 * Lets staff list, enter, save and approve manual punches and overtime. A list window and its
 * pop-up editor work on the same dataset of AppContext's kqDm, so the editor opens on the list's
 * current row. On a save, takeDates brings the date editors into the row, check judges the row,
 * and kq.save stores it. Approval takes the same first two steps when the row is being edited and
 * then hands over to kq.approve. The two kinds differ in their fields, texts and check, and
 * overtime adds a date editor that must be filled and read by hand.
 */
#include "AttendanceRecords.h"

#include "HrWidgets.h"
#include "db/ErrorLog.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace korvane {

namespace {

// Pairs the caption the operator reads with the code the row stores: "y" for approved, "n" for not
// yet. Both lists use it for their isAudit column.
const CodeItems RecordAuditCaption{{QStringLiteral("已审核"), QStringLiteral("y")},
                                   {QStringLiteral("未审核"), QStringLiteral("n")}};

// The text form must stay the one showDate parses, or a saved date would not come back into the
// editor.
QString editorDate(const QDateEdit* d)
{
    return d->date().toString(QStringLiteral("yyyy-MM-dd"));
}

// Shows a stored date without sending dateChanged, so that loading a record does not look like
// typing. Text that does not parse, such as "" or "2024/3/5", shows today instead. The row itself
// is not touched here; it gets the shown date when takeDates runs.
void showDate(QDateEdit* d, const QString& text)
{
    const QSignalBlocker block(d);
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    d->setDate(date.isValid() ? date : QDate::currentDate());
}

// Opens either editor, which works because both take the same constructor arguments. "mod" needs a
// current row, so on an empty list it does nothing and says nothing; "add" goes on even with an
// empty list.
template <typename Editor>
void openEditor(HrRecordList& list, const QString& mode)
{
    if (mode == u"mod" && list.rows.isEmpty())
        return;
    // The editor lives on the stack for the length of the dialog. Its parent is the list window,
    // which outlives it, so it is destroyed here and not by the parent.
    Editor editor(list.ctx(), mode, &list);
    list.ctx().dialogs().exec(editor);
}

} // namespace

// ---- Lists ----------------------------------------------------------------------

TFrmKQ_HandWrite::TFrmKQ_HandWrite(AppContext& ctx, QWidget* parent)
    : HrRecordList(ctx, ctx.kqDm().qryHandWrite, KqRecordLogic::handWrites(),
                   QStringLiteral("HandWrite"), QStringLiteral("手工签卡明细表"), parent)
{
    setObjectName(QStringLiteral("TFrmKQ_HandWrite"));
    setWindowTitle(QStringLiteral("手工签卡"));
    pgc->setTabText(0, QStringLiteral("手工签卡"));
    // The field names must match the columns of the shared dataset. The state column goes through
    // RecordAuditCaption, so the grid shows words where the row holds "y" or "n".
    DBGrid1->setDataset(&rows, {{"isAudit", "状态", GridColumn::Pick, true, 2, RecordAuditCaption},
                                {"EmployeSN", "工号"},
                                {"EmployeName", "姓名"},
                                {"QkTypeID", "签卡类型"},
                                {"QkDate", "签卡日期"},
                                {"QkTime", "签卡时间"},
                                {"Auditor", "审核人"},
                                {"AuditDate", "审核日期"},
                                {"memo", "签卡原因"}});
}

void TFrmKQ_HandWrite::btnAddClick()
{
    openEditor<TFrmKQ_HandWriteDetail>(*this, QStringLiteral("add"));
}

void TFrmKQ_HandWrite::btnEditClick()
{
    openEditor<TFrmKQ_HandWriteDetail>(*this, QStringLiteral("mod"));
}

// Built like the manual-punch list, on the overtime dataset and record kind. Both must name the
// same kind as TFrmKQ_OverTimeDetail, since the editor works on the row this list has current.
TFrmKQ_OverTime::TFrmKQ_OverTime(AppContext& ctx, QWidget* parent)
    : HrRecordList(ctx, ctx.kqDm().qryOverTime, KqRecordLogic::overTimes(),
                   QStringLiteral("OverTime"), QStringLiteral("员工加班明细表"), parent)
{
    setObjectName(QStringLiteral("TFrmKQ_OverTime"));
    setWindowTitle(QStringLiteral("员工加班"));
    pgc->setTabText(0, QStringLiteral("员工加班"));
    DBGrid1->setDataset(&rows, {{"isAudit", "状态", GridColumn::Pick, true, 2, RecordAuditCaption},
                                {"EmployeSN", "工号"},
                                {"EmployeName", "姓名"},
                                {"JbTypeID", "加班类型"},
                                {"JbDate", "加班日期"},
                                {"JbStartTime", "开始时间"},
                                {"JbEndTime", "结束时间"},
                                {"Auditor", "审核人"},
                                {"AuditDate", "审核日期"},
                                {"memo", "加班原因"}});
}

void TFrmKQ_OverTime::btnAddClick()
{
    openEditor<TFrmKQ_OverTimeDetail>(*this, QStringLiteral("add"));
}

void TFrmKQ_OverTime::btnEditClick()
{
    openEditor<TFrmKQ_OverTimeDetail>(*this, QStringLiteral("mod"));
}

// ---- Editors --------------------------------------------------------------------

KqRecordEditor::KqRecordEditor(AppContext& ctx, Dataset& ds, const HrRecordKind& kind,
                               const QString& mode, const QString& moveRefusal,
                               const QString& auditQuestion, QWidget* parent)
    : HrBrowseEditor(ctx, ds, kind, mode, {moveRefusal, moveRefusal}, parent), kq(ctx, ds, kind),
      m_auditQuestion(auditQuestion)
{
}

// Fixes the number's label and width for both editors. It fills the form down to the first half of
// row 1, so the editors place their type combo at row 1, second half, and go on from row 2.
void KqRecordEditor::addEmployeeRows(QGridLayout* g)
{
    HrRecordEditor::addEmployeeRows(g, QStringLiteral("工号"), 48);
}

// Does nothing, without a message, when there is no record, the record is approved or nothing has
// been edited. A failed check leaves the typed values in place for correction, with the check's
// text as the message.
void KqRecordEditor::BtnSaveClick()
{
    if (rows.isEmpty() || logic.isApproved() || !rows.isEditing())
        return;
    // Must come before check: a date editor's value is not in the row until now, and check would
    // otherwise judge the old date.
    takeDates();
    const QString message = check();
    if (!message.isEmpty()) {
        ctx().prompt().info(message);
        return;
    }
    // A failed save is logged and shown as one fixed text, and the method ends before setState.
    // The operator sees the success message only when kq.save returned normally.
    try {
        kq.save();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving an attendance record"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    setState();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

// Approves a stored record after a question to the operator. A new row still in Insert state is
// turned away first, because it has to be saved before it can be approved.
void KqRecordEditor::btnAuditClick()
{
    if (rows.isEmpty() || rows.state() == Dataset::State::Insert) {
        ctx().prompt().info(QStringLiteral("请先保存数据!"));
        return;
    }
    // The order matters: an approved record returns before the question is put, so the operator is
    // not asked about something already done.
    if (logic.isApproved() || !ctx().prompt().ask(m_auditQuestion))
        return;
    // What was typed goes in with the approval, checked as a save would check it.
    if (rows.isEditing()) {
        // Runs only for a row being edited; an untouched one goes straight to approve. A failed
        // check stops here, after the operator has said yes but before anything is approved.
        takeDates();
        if (const QString message = check(); !message.isEmpty()) {
            ctx().prompt().info(message);
            return;
        }
    }
    // HrRowChanged carries its own text for the operator and is caught ahead of the general
    // handler, which logs the error and shows a fixed message. Unlike in BtnSaveClick, setState
    // follows failure as well as success.
    try {
        kq.approve();
    } catch (const HrRowChanged& e) {
        ctx().prompt().info(e.message());
        setState();
        return;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("approving an attendance record"), e);
        ctx().prompt().info(QStringLiteral("审核失败!"));
        setState();
        return;
    }
    setState();
    ctx().prompt().info(QStringLiteral("审核成功!"));
}

// Lays out the manual-punch form. Date and time are plain text fields here, so this editor needs
// no fillDates or takeDates of its own, and what was typed is judged by checkHandWrite.
TFrmKQ_HandWriteDetail::TFrmKQ_HandWriteDetail(AppContext& ctx, const QString& mode, QWidget* parent)
    : KqRecordEditor(ctx, ctx.kqDm().qryHandWrite, KqRecordLogic::handWrites(), mode,
                     QStringLiteral("请先保存数据!"), QStringLiteral("确认签卡生效吗?"), parent)
{
    setObjectName(QStringLiteral("TFrmKQ_HandWriteDetail"));
    setWindowTitle(QStringLiteral("手工签卡登记"));
    pgc->setTabText(0, QStringLiteral("手工签卡登记"));
    auto* g = new QGridLayout(TabSheet1);
    addEmployeeRows(g);
    CmbQkType = hrui::combo(TabSheet1, QStringLiteral("CmbQkType"),
                            hrui::names({QStringLiteral("正常签卡"), QStringLiteral("外出签卡"),
                                         QStringLiteral("模拟打卡")}));
    // Ties the combo to QkTypeID, so the type needs no step in takeDates.
    m_binder->bindCombo(CmbQkType, QStringLiteral("QkTypeID"));
    hrui::place(g, 1, 1, QStringLiteral("签卡类型"), CmbQkType);
    EdtQkDate = textField(TabSheet1, "QkDate");
    EdtQkDate->setPlaceholderText(QStringLiteral("格式：yyyy-mm-dd"));
    EdtQkTime = textField(TabSheet1, "QkTime");
    EdtQkTime->setPlaceholderText(QStringLiteral("格式：HH:mm"));
    hrui::place(g, 2, 0, QStringLiteral("签卡日期"), EdtQkDate);
    hrui::place(g, 2, 1, QStringLiteral("签卡时间"), EdtQkTime);
    auto* hint = new QLabel(QStringLiteral("[签卡时间请采用24小时制，时间格式为HH:mm，用于在打卡时间内忘记了打卡]"),
                            TabSheet1);
    hint->setStyleSheet(QStringLiteral("color: #0050a0;"));
    g->addWidget(hint, 3, 0, 1, 4);
    hrui::place(g, 4, 0, QStringLiteral("签卡原因"), textField(TabSheet1, "memo"));
    dtpCreateDate = hrui::date(TabSheet1, QStringLiteral("dtpCreateDate"));
    hrui::place(g, 4, 1, QStringLiteral("申请日期"), dtpCreateDate);
    hrui::place(g, 5, 0, QStringLiteral("填单人"), textField(TabSheet1, "Operator", true));
    hrui::place(g, 5, 1, QStringLiteral("批准人"), textField(TabSheet1, "Auditor", true));
    hrui::place(g, 6, 0, QStringLiteral("批准日期"), textField(TabSheet1, "AuditDate", true));
    // The empty row below the last field takes the spare height. A field added at the end must
    // move this to a later row.
    g->setRowStretch(7, 1);
    wireButtons();
}

// Lays out the overtime form. The work date is a date editor outside the text fields, which is why
// this class overrides fillDates and takeDates; start and end times are typed as text.
TFrmKQ_OverTimeDetail::TFrmKQ_OverTimeDetail(AppContext& ctx, const QString& mode, QWidget* parent)
    : KqRecordEditor(ctx, ctx.kqDm().qryOverTime, KqRecordLogic::overTimes(), mode,
                     QStringLiteral("请先保存!"), QStringLiteral("确认加班批准生效吗?"), parent)
{
    setObjectName(QStringLiteral("TFrmKQ_OverTimeDetail"));
    setWindowTitle(QStringLiteral("员工加班登记"));
    pgc->setTabText(0, QStringLiteral("员工加班登记"));
    auto* g = new QGridLayout(TabSheet1);
    addEmployeeRows(g);
    CmbJbType = hrui::combo(TabSheet1, QStringLiteral("CmbJbType"),
                            hrui::names({QStringLiteral("普通加班"), QStringLiteral("休息日加班"),
                                         QStringLiteral("节假日加班")}));
    m_binder->bindCombo(CmbJbType, QStringLiteral("JbTypeID"));
    hrui::place(g, 1, 1, QStringLiteral("加班类型"), CmbJbType);
    dtpJbDate = hrui::date(TabSheet1, QStringLiteral("dtpJbDate"));
    hrui::place(g, 2, 0, QStringLiteral("加班日期"), dtpJbDate);
    auto* tickets = textField(TabSheet1, "TaoPiaoNumber");
    hrui::place(g, 2, 1, QStringLiteral("套票张数"), tickets);
    EdtJbStartTime = textField(TabSheet1, "JbStartTime");
    EdtJbEndTime = textField(TabSheet1, "JbEndTime");
    hrui::place(g, 3, 0, QStringLiteral("开始时间"), EdtJbStartTime);
    hrui::place(g, 3, 1, QStringLiteral("结束时间"), EdtJbEndTime);
    auto* hint = new QLabel(QStringLiteral("[始时间和结束时间请采用24小时制,时间格式为HH:mm]"), TabSheet1);
    hint->setStyleSheet(QStringLiteral("color: #0050a0;"));
    g->addWidget(hint, 4, 0, 1, 4);
    hrui::place(g, 5, 0, QStringLiteral("加班原因"), textField(TabSheet1, "memo"));
    dtpCreateDate = hrui::date(TabSheet1, QStringLiteral("dtpCreateDate"));
    hrui::place(g, 5, 1, QStringLiteral("申请日期"), dtpCreateDate);
    hrui::place(g, 6, 0, QStringLiteral("填单人"), textField(TabSheet1, "Operator", true));
    hrui::place(g, 6, 1, QStringLiteral("批准人"), textField(TabSheet1, "Auditor", true));
    hrui::place(g, 7, 0, QStringLiteral("批准日期"), textField(TabSheet1, "AuditDate", true));
    g->setRowStretch(8, 1);
    // A new date must put the row into editing. Without it, changing nothing but the date would
    // leave isEditing false, and BtnSaveClick would return without saving.
    editOnDateChange(dtpJbDate);
    wireButtons();
}

// Adds the work date to the dates the base class fills. With no record the editor keeps what it
// shows, as there is no JbDate to read.
void TFrmKQ_OverTimeDetail::fillDates()
{
    HrBrowseEditor::fillDates();
    if (!rows.isEmpty())
        showDate(dtpJbDate, rows.text(QStringLiteral("JbDate")));
}

// Counterpart of fillDates: the base class takes its dates first, then the work date goes into the
// row as text, 5 March 2024 as "2024-03-05".
void TFrmKQ_OverTimeDetail::takeDates()
{
    HrBrowseEditor::takeDates();
    rows.setValue(QStringLiteral("JbDate"), editorDate(dtpJbDate));
}

} // namespace korvane
