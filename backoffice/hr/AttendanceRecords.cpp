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

const CodeItems RecordAuditCaption{{QStringLiteral("已审核"), QStringLiteral("y")},
                                   {QStringLiteral("未审核"), QStringLiteral("n")}};

QString editorDate(const QDateEdit* d)
{
    return d->date().toString(QStringLiteral("yyyy-MM-dd"));
}

void showDate(QDateEdit* d, const QString& text)
{
    const QSignalBlocker block(d);
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    d->setDate(date.isValid() ? date : QDate::currentDate());
}

template <typename Editor>
void openEditor(HrRecordList& list, const QString& mode)
{
    if (mode == u"mod" && list.rows.isEmpty())
        return;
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
                               const QString& mode, Texts texts, QWidget* parent)
    : HrRecordEditor(ctx, ds, kind, mode, parent), kq(ctx, ds, kind), m_texts(std::move(texts))
{
    btnNew = addTool(QStringLiteral("btnNew"), QStringLiteral("新增"), 0);
    btnPrior = addTool(QStringLiteral("btnPrior"), QStringLiteral("前项"), 1);
    btnNext = addTool(QStringLiteral("btnNext"), QStringLiteral("后项"), 2);
    btnAudit = addTool(QStringLiteral("btnAudit"), QStringLiteral("审核"), 5);
}

QLineEdit* KqRecordEditor::textField(QWidget* parent, const char* field, bool readOnly)
{
    auto* e = hrui::edit(parent, QStringLiteral("Edt") + QLatin1String(field));
    m_binder->bindText(e, QLatin1String(field));
    e->setReadOnly(readOnly);
    return e;
}

void KqRecordEditor::addEmployeeRows(QGridLayout* g)
{
    auto* who = new QWidget(TabSheet1);
    auto* row = new QHBoxLayout(who);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(textField(who, "EmployeSN", true));
    BtnEmploye = hrui::button(who, QStringLiteral("BtnEmploye"), QStringLiteral("..."));
    BtnEmploye->setMaximumWidth(48);
    row->addWidget(BtnEmploye);
    hrui::place(g, 0, 0, QStringLiteral("工号"), who);
    hrui::place(g, 0, 1, QStringLiteral("姓名"), textField(TabSheet1, "EmployeName", true));
    hrui::place(g, 1, 0, QStringLiteral("部门"), textField(TabSheet1, "DepartmentName", true));
}

void KqRecordEditor::editOnDateChange(QDateEdit* d)
{
    // A date picked on a browsed record starts its edit, as typing in a field does.
    connect(d, &QDateEdit::userDateChanged, this, [this] {
        guard([this] {
            if (!m_binder->isLoading() && !rows.isEmpty() && !rows.isEditing() && !logic.isApproved())
                rows.edit();
        });
    });
}

void KqRecordEditor::wireButtons()
{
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

void KqRecordEditor::FormShow()
{
    HrRecordEditor::FormShow();
    if (Mode == u"add")
        appendRecord();
    else if (Mode == u"mod" && !rows.isEmpty() && !logic.isApproved())
        rows.edit();
    fillDates();
    setState();
}

void KqRecordEditor::fillDates()
{
    if (!rows.isEmpty())
        showDate(dtpCreateDate, rows.text(QStringLiteral("CreateDate")));
}

void KqRecordEditor::takeDates()
{
    rows.setValue(QStringLiteral("CreateDate"), editorDate(dtpCreateDate));
}

void KqRecordEditor::setState()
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

void KqRecordEditor::btnNewClick()
{
    if (rows.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再新增!"));
        return;
    }
    appendRecord();
    fillDates();
    setState();
}

void KqRecordEditor::btnPriorClick()
{
    if (rows.isEditing()) {
        ctx().prompt().info(m_texts.navigateRefusal);
        return;
    }
    rows.prior();
    fillDates();
    setState();
}

void KqRecordEditor::btnNextClick()
{
    if (rows.isEditing()) {
        ctx().prompt().info(m_texts.navigateRefusal);
        return;
    }
    rows.next();
    fillDates();
    setState();
}

void KqRecordEditor::BtnEmployeClick()
{
    QString sn, name, hotel, dept, deptName;
    if (!pickEmployee(&sn, &name, &hotel, &dept, &deptName))
        return;
    if (!rows.isEditing())
        rows.edit();
    rows.setValue(QStringLiteral("EmployeSN"), sn);
    rows.setValue(QStringLiteral("EmployeName"), name);
    rows.setValue(QStringLiteral("HotelID"), hotel);
    rows.setValue(QStringLiteral("DepartmentSN"), dept);
    rows.setValue(QStringLiteral("DepartmentName"), deptName);
    m_binder->refresh();
}

void KqRecordEditor::BtnSaveClick()
{
    if (rows.isEmpty() || logic.isApproved() || !rows.isEditing())
        return;
    takeDates();
    const QString message = check();
    if (!message.isEmpty()) {
        ctx().prompt().info(message);
        return;
    }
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

void KqRecordEditor::btnAuditClick()
{
    if (rows.isEmpty() || rows.state() == Dataset::State::Insert) {
        ctx().prompt().info(QStringLiteral("请先保存数据!"));
        return;
    }
    if (logic.isApproved() || !ctx().prompt().ask(m_texts.auditQuestion))
        return;
    // What was typed goes in with the approval, checked as a save would check it.
    if (rows.isEditing()) {
        takeDates();
        if (const QString message = check(); !message.isEmpty()) {
            ctx().prompt().info(message);
            return;
        }
    }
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

void KqRecordEditor::btnDelClick()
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
    fillDates();
    setState();
}

TFrmKQ_HandWriteDetail::TFrmKQ_HandWriteDetail(AppContext& ctx, const QString& mode, QWidget* parent)
    : KqRecordEditor(ctx, ctx.kqDm().qryHandWrite, KqRecordLogic::handWrites(), mode,
                     {QStringLiteral("请先保存数据!"), QStringLiteral("确认签卡生效吗?")}, parent)
{
    setObjectName(QStringLiteral("TFrmKQ_HandWriteDetail"));
    setWindowTitle(QStringLiteral("手工签卡登记"));
    pgc->setTabText(0, QStringLiteral("手工签卡登记"));
    auto* g = new QGridLayout(TabSheet1);
    addEmployeeRows(g);
    CmbQkType = hrui::combo(TabSheet1, QStringLiteral("CmbQkType"),
                            hrui::names({QStringLiteral("正常签卡"), QStringLiteral("外出签卡"),
                                         QStringLiteral("模拟打卡")}));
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
    g->setRowStretch(7, 1);
    wireButtons();
}

TFrmKQ_OverTimeDetail::TFrmKQ_OverTimeDetail(AppContext& ctx, const QString& mode, QWidget* parent)
    : KqRecordEditor(ctx, ctx.kqDm().qryOverTime, KqRecordLogic::overTimes(), mode,
                     {QStringLiteral("请先保存!"), QStringLiteral("确认加班批准生效吗?")}, parent)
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
    editOnDateChange(dtpJbDate);
    wireButtons();
}

void TFrmKQ_OverTimeDetail::fillDates()
{
    KqRecordEditor::fillDates();
    if (!rows.isEmpty())
        showDate(dtpJbDate, rows.text(QStringLiteral("JbDate")));
}

void TFrmKQ_OverTimeDetail::takeDates()
{
    KqRecordEditor::takeDates();
    rows.setValue(QStringLiteral("JbDate"), editorDate(dtpJbDate));
}

} // namespace korvane
