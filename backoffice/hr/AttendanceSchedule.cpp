/*
 * Lets the user browse, create, change, swap, delete and export monthly shift schedules, stored as
 * one row per employee and month with a shift code for each day. The browser window lists the rows
 * of a month range for the ticked departments and draws the current row as a calendar; it opens
 * the editor, change and swap windows and queries again when they close. The windows gather input
 * and check the ticks, then hand the work to the schedule logic and turn its exceptions into
 * messages. Months travel between the parts as yyyy-MM text. Setup code blocks signals where
 * filling a control would start a query too early.
 */
#include "AttendanceSchedule.h"

#include "AttendanceConfig.h"
#include "HrWidgets.h"
#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "services/GridExport.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Used both for display and as the month key handed to the logic. layoutMonth appends "-01" to
// such a key to get a date, so a different pattern here would make that parse fail.
const QString MonthFormat = QStringLiteral("yyyy-MM");

// The widget still holds a complete date and merely hides the day, so its value has to be read
// through monthOf.
QDateEdit* monthPicker(QWidget* parent, const QString& name)
{
    auto* d = hrui::date(parent, name);
    d->setDisplayFormat(MonthFormat);
    return d;
}

// Drops the hidden day: 2024-03-15 and 2024-03-01 both give "2024-03".
QString monthOf(const QDateEdit* d)
{
    return d->date().toString(MonthFormat);
}

// Row 0 holds the weekday names and rows 1 to 6 the weeks. Six week rows are needed because a
// 31-day month that starts in the last column takes 6 + 31 = 37 cells, more than the 35 of five
// rows.
QTableWidget* calendarGrid(QWidget* parent)
{
    auto* g = new QTableWidget(7, 7, parent);
    g->setObjectName(QStringLiteral("sgCalendar"));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setMinimumHeight(300);
    return g;
}

// Clears the cells and lays the month out; texts of days come from dayText, and each day
// cell keeps its day number in Qt::UserRole.
void layoutMonth(QTableWidget* g, const QString& yymm, const std::function<QString(int)>& dayText)
{
    // Deletes the old items and drops the selection with them, so days picked for one month do not
    // carry over to the next.
    g->clearContents();
    for (int c = 0; c < 7; ++c) {
        auto* head = new QTableWidgetItem(WeekdayNames()[c]);
        head->setTextAlignment(Qt::AlignCenter);
        // Enabled without the selectable flag, so a drag that starts on the heading row picks up
        // no heading cells.
        head->setFlags(Qt::ItemIsEnabled);
        g->setItem(0, c, head);
    }
    // An empty key gives an invalid date, and the method returns with just the headings drawn.
    // dayText has not been called by then, so a caller with no month to show may pass an empty
    // function.
    const QDate first = QDate::fromString(yymm + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!first.isValid())
        return;
    const MonthGrid m = MonthCalendar(first.year(), first.month());
    const QDate today = QDate::currentDate();
    for (int r = 1; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            // Zero marks a cell outside the month. It gets no item, so it stays blank and does not
            // turn up in selectedItems().
            if (!m[r][c])
                continue;
            auto* item = new QTableWidgetItem(dayText(m[r][c]));
            item->setTextAlignment(Qt::AlignCenter);
            item->setData(Qt::UserRole, m[r][c]);
            if (first.year() == today.year() && first.month() == today.month() && m[r][c] == today.day()) {
                item->setForeground(Qt::red);
                item->setBackground(QColor(0xc0, 0xdc, 0xc0));
            }
            g->setItem(r, c, item);
        }
}

// Qt emits currentItemChanged only if the current item really changes, so callers still load their
// lists themselves afterwards. An empty tree is left without a current item.
void selectFirstNode(QTreeWidget* tree)
{
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}

// A ticked list with the box above it and its count below.
QGroupBox* listBox(QWidget* parent, const QString& title, const QString& name, ScheduleList& l)
{
    auto* box = new QGroupBox(title, parent);
    auto* v = new QVBoxLayout(box);
    l.all = hrui::check(box, QStringLiteral("chkAll") + name, QStringLiteral("全选"));
    l.list = new QListWidget(box);
    l.list->setObjectName(QStringLiteral("lst") + name);
    l.count = new QLabel(box);
    l.count->setObjectName(QStringLiteral("lblCount") + name);
    v->addWidget(l.all);
    v->addWidget(l.list, 1);
    v->addWidget(l.count);
    // Captures the list widget by value rather than the ScheduleList, and uses that widget as
    // context, so the connection ends when the list is destroyed. Ticking single rows by hand does
    // not alter the box above.
    QObject::connect(l.all, &QCheckBox::toggled, l.list, [list = l.list](bool on) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    });
    return box;
}

} // namespace

// Setting flags and check states emits itemChanged for the nodes, so a caller whose tree is
// already connected to that signal must block it around this call.
void MakeTreeCheckable(QTreeWidget* tree)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        (*it)->setFlags((*it)->flags() | Qt::ItemIsUserCheckable);
        (*it)->setCheckState(0, Qt::Unchecked);
    }
    tree->expandAll();
}

// Collects the key of each ticked node in tree order. A ticked parent adds its own key; its
// children count only if they are ticked themselves. The list is empty when nothing is ticked.
QStringList CheckedDepartmentList(QTreeWidget* tree)
{
    QStringList keys;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked)
            keys << (*it)->data(0, Qt::UserRole).toString();
    return keys;
}

// Keeps the lines and the visible rows in the same order and number, because ticked() matches them
// by index. Sorting or removing rows in the widget alone would make it return the wrong employees.
void ScheduleList::fill(const QList<ScheduleLine>& rows, const QString& countCaption)
{
    lines = rows;
    list->clear();
    for (const ScheduleLine& l : rows) {
        auto* item = new QListWidgetItem(l.employeSn + QStringLiteral("    ") + l.employeName, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    count->setText(countCaption + QString::number(rows.size()));
    // The new rows start unticked, so the box above is reset to match. Blocking its signal spares
    // the toggled handler a pass over rows that are already clear.
    const QSignalBlocker block(all);
    all->setChecked(false);
}

// Works on row positions: a tick on list row 2 returns lines[2]. The second bound keeps the index
// valid should the widget hold more rows than there are lines.
QList<ScheduleLine> ScheduleList::ticked() const
{
    QList<ScheduleLine> out;
    for (int i = 0; i < list->count() && i < lines.size(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << lines[i];
    return out;
}

// ---- Browser --------------------------------------------------------------------

TFrmKQ_PaiBan::TFrmKQ_PaiBan(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntHRrightMain(ctx, parent), logic(ctx), qryPaiBan(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmKQ_PaiBan"));
    setWindowTitle(QStringLiteral("排班管理"));
    pgc->setTabText(0, QStringLiteral("排班管理"));
    btnAdd->setText(QStringLiteral("排班"));
    BtnSave->hide();
    btnPrintGrid->hide();
    btnGaiBan = addToolButton(QStringLiteral("btnGaiBan"), QStringLiteral("改班"));
    btnHuanBan = addToolButton(QStringLiteral("btnHuanBan"), QStringLiteral("换班"));
    btnExcel = addToolButton(QStringLiteral("btnExcel"), QStringLiteral("EXCEL报表"));
    // Kept in a member so that the way an exported file is opened can be replaced without touching
    // btnExcelClick.
    openDocument = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    auto* v = new QVBoxLayout(pnlList);
    v->setContentsMargins(0, 0, 0, 0);
    auto* months = new QHBoxLayout;
    dtpFrom = monthPicker(pnlList, QStringLiteral("dtpFrom"));
    dtpTo = monthPicker(pnlList, QStringLiteral("dtpTo"));
    months->addWidget(new QLabel(QStringLiteral("月份"), pnlList));
    months->addWidget(dtpFrom);
    months->addWidget(new QLabel(QStringLiteral("至"), pnlList));
    months->addWidget(dtpTo);
    months->addStretch();
    v->addLayout(months);

    const hrui::EmployeeFindBar bar = hrui::employeeFindBar(pnlList, false);
    pnlFind = bar.panel;
    EdtEmployeSN = bar.number;
    btnPickEmploye = bar.pick;
    EdtEmployeName = bar.name;
    chkLeft = bar.withLeft;
    btnFindOk = bar.ok;
    btnFindClose = bar.close;
    v->addWidget(pnlFind);

    auto* body = new QHBoxLayout;
    DBGrid1 = hrui::grid(pnlList, QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&qryPaiBan, {{"yymm", "月份"}, {"EmployeName", "员工姓名"}, {"DepartmentName", "部门名称"}});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setMaximumWidth(380);
    sgCalendar = calendarGrid(pnlList);
    body->addWidget(DBGrid1);
    body->addWidget(sgCalendar, 1);
    v->addLayout(body, 1);

    // Together these two connections make the calendar follow the grid, both when the cursor moves
    // to another row and when the rows are reloaded.
    connect(&qryPaiBan, &Dataset::rowChanged, this, [this] { guard([this] { showCalendar(); }); });
    connect(&qryPaiBan, &Dataset::rowsReset, this, [this] { guard([this] { showCalendar(); }); });
    // Each tick or untick in the tree runs the query at once, which is why FormShow blocks the
    // tree's signals while it adds the check boxes.
    connect(Tv, &QTreeWidget::itemChanged, this, [this] { guard([this] { Query(); }); });
    connect(btnFind, &QToolButton::clicked, this, [this] { pnlFind->show(); });
    connect(btnFindClose, &QPushButton::clicked, this, [this] { pnlFind->hide(); });
    connect(btnFindOk, &QPushButton::clicked, this, [this] { guard([this] { Query(); }); });
    connect(btnPickEmploye, &QPushButton::clicked, this, [this] {
        guard([this] {
            TFrmHR_EmployeChoice picker(this->ctx(), this);
            this->ctx().dialogs().exec(picker);
            // An empty number means nothing was picked, and the find fields keep their text. A
            // pick just fills the fields; the query waits for the confirm button.
            if (picker.EmployeSN.isEmpty())
                return;
            EdtEmployeSN->setText(picker.EmployeSN);
            EdtEmployeName->setText(picker.EmployeName);
        });
    });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnGaiBan, &QToolButton::clicked, this, [this] { guard([this] { btnGaiBanClick(); }); });
    connect(btnHuanBan, &QToolButton::clicked, this, [this] { guard([this] { btnHuanBanClick(); }); });
    connect(btnExcel, &QToolButton::clicked, this, [this] { guard([this] { btnExcelClick(); }); });
    resize(1280, 720);
}

void TFrmKQ_PaiBan::FormShow()
{
    TFrmPub_UntHRrightMain::FormShow();
    {
        // Without the block, each node made checkable would start a query through itemChanged,
        // before the month range has been set. The block ends with this scope, so later ticks do
        // query.
        const QSignalBlocker block(Tv);
        MakeTreeCheckable(Tv);
    }
    // The range starts as the current month on both ends, taken from the application clock. The
    // pickers have no change handler here, so the query is run explicitly below.
    const QDate today = ctx().clock().now().date();
    dtpFrom->setDate(today);
    dtpTo->setDate(today);
    Query();
}

// Reads all the filters afresh on each run, so a tick in the tree also applies whatever text
// stands in the find fields. Hiding the find box does not clear those fields.
void TFrmKQ_PaiBan::Query()
{
    logic.openBrowser(qryPaiBan, monthOf(dtpFrom), monthOf(dtpTo), EdtEmployeSN->text().trimmed(),
                      EdtEmployeName->text().trimmed(), chkLeft->isChecked(), CheckedDepartmentList(Tv));
    showCalendar();
}

void TFrmKQ_PaiBan::showCalendar()
{
    if (qryPaiBan.isEmpty()) {
        // With no month the grid shows just its weekday headings, and the empty function is not
        // called.
        layoutMonth(sgCalendar, QString(), {});
        return;
    }
    // The names are indexed from zero, so day 31 is names[30]. value() yields an empty string past
    // the end, which covers a list shorter than the month.
    const QStringList names = logic.dayShiftNames(qryPaiBan);
    layoutMonth(sgCalendar, qryPaiBan.text(QStringLiteral("yymm")),
                [&](int d) { return ScheduleLogic::dayText(d, names.value(d - 1)); });
}

// The editor can save several times while open and hands back no result, so the rows are read
// again whenever it closes.
void TFrmKQ_PaiBan::btnAddClick()
{
    TfrmKQ_PaiBanDetail editor(ctx(), this);
    ctx().dialogs().exec(editor);
    Query();
}

// Deletes the schedule of the current row, which is one employee's month, after a confirmation.
// The rows are queried again on success; on failure the grid stays as it was.
void TFrmKQ_PaiBan::btnDelClick()
{
    if (qryPaiBan.isEmpty())
        return;
    const QString name = qryPaiBan.text(QStringLiteral("EmployeName"));
    const QString yymm = qryPaiBan.text(QStringLiteral("yymm"));
    if (!ctx().prompt().ask(QStringLiteral("是否删除员工[") + name + u',' + yymm + QStringLiteral("]的班次?")))
        return;
    try {
        // The logic takes a list of employee numbers, as the editor needs for its ticked rows;
        // here it holds a single one.
        logic.deleteSchedules(yymm, {qryPaiBan.text(QStringLiteral("EmployeSN"))});
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("deleting a schedule"), e);
        ctx().prompt().error(QStringLiteral("删除失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("删除成功!"));
    Query();
}

// Month and employee number together identify the row. The change window opens it in a dataset of
// its own, so its edits show up here only after the query that follows.
void TFrmKQ_PaiBan::btnGaiBanClick()
{
    if (qryPaiBan.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先检索出需作改班的员工!"));
        return;
    }
    TFrmKQ_GaiBanDetail change(ctx(), qryPaiBan.text(QStringLiteral("yymm")),
                               qryPaiBan.text(QStringLiteral("EmployeSN")), this);
    ctx().dialogs().exec(change);
    Query();
}

void TFrmKQ_PaiBan::btnHuanBanClick()
{
    TfrmKQ_HuanBAndetail swap(ctx(), this);
    ctx().dialogs().exec(swap);
    Query();
}

void TFrmKQ_PaiBan::btnExcelClick()
{
    QList<QStringList> sheet;
    for (int r = 0; r < qryPaiBan.rowCount(); ++r) {
        // exportRows works from the dataset's current row, so the loop moves the cursor through
        // the rows. One schedule may add several lines to the sheet.
        qryPaiBan.setRow(r);
        sheet += logic.exportRows(qryPaiBan);
    }
    // The time stamp runs down to milliseconds, for example 20240305143015123, so a later export
    // gets a new file instead of writing over one that may still be open.
    const QString path = QDir::temp().filePath(
        QStringLiteral("员工排班报表-%1.xlsx").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"))));
    try {
        writeTextSheet(path, QStringLiteral("员工排班报表"), sheet);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("exporting the schedules"), e);
        ctx().prompt().error(QStringLiteral("导出失败,请检查系统是否有装有Excel!"));
        return;
    }
    // Reached only when the file has been written, since the handler above returns.
    openDocument(path);
}

// ---- Editor ---------------------------------------------------------------------

TfrmKQ_PaiBanDetail::TfrmKQ_PaiBanDetail(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntHRrightMain(ctx, parent), logic(ctx)
{
    setObjectName(QStringLiteral("TfrmKQ_PaiBanDetail"));
    setWindowTitle(QStringLiteral("考勤排班"));
    pgc->setTabText(0, QStringLiteral("考勤排班"));
    for (QToolButton* b : {btnAdd, btnDel, BtnSave, btnFind, btnPrintGrid})
        b->hide();
    btnManual = addToolButton(QStringLiteral("btnManual"), QStringLiteral("手动排班"));
    btnCopy = addToolButton(QStringLiteral("btnCopy"), QStringLiteral("复制排班"));
    btnDelScheduled = addToolButton(QStringLiteral("btnDelScheduled"), QStringLiteral("删除已排班"));

    auto* v = new QVBoxLayout(pnlList);
    v->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    dtpMonth = monthPicker(pnlList, QStringLiteral("dtpMonth"));
    top->addWidget(new QLabel(QStringLiteral("月份"), pnlList));
    top->addWidget(dtpMonth);
    top->addStretch();
    v->addLayout(top);
    auto* middle = new QHBoxLayout;
    DBGridBanCi = hrui::grid(pnlList, QStringLiteral("DBGridBanCi"));
    // The grid shows the shared shift dataset, and its current row is the shift that
    // btnManualClick assigns.
    showShiftGrid(DBGridBanCi, &ctx.kqDm().qryBanCi);
    middle->addWidget(DBGridBanCi, 3);
    auto* notes = new QPlainTextEdit(pnlList);
    notes->setObjectName(QStringLiteral("mmNotes"));
    notes->setReadOnly(true);
    notes->setPlainText(QStringList{
        "操作说明", "1.检索数据: 选择月份或部门检索出已排班员工与未排班员工。",
        "2.手动排班: 挑选未排班员工,可多选,单击或拖曳日历,点击手工", "排班按钮。",
        "3.复制排班: 挑选未排班员工,可多选,挑选已排班员工,只可单选,", "点击复制排班按钮。",
        "3.删除排班: 挑选已排班员工,可多选,点击删除已排班按钮。",
        "4.注:       排班前请注意选择好班次,只能拖曳连续单元格排班", "。"}.join(u'\n'));
    middle->addWidget(notes, 2);
    v->addLayout(middle, 1);
    auto* bottom = new QHBoxLayout;
    sgCalendar = calendarGrid(pnlList);
    // A drag selects one rectangle of cells, not a run of dates. Dragging from Wednesday of one
    // week to Friday of the next picks Wednesday to Friday in both weeks, six days.
    sgCalendar->setSelectionMode(QAbstractItemView::ContiguousSelection);
    bottom->addWidget(sgCalendar, 3);
    bottom->addWidget(listBox(pnlList, QStringLiteral("未排班员工列表"), QStringLiteral("Unscheduled"), unscheduled), 1);
    bottom->addWidget(listBox(pnlList, QStringLiteral("已排班员工列表"), QStringLiteral("Scheduled"), scheduled), 1);
    v->addLayout(bottom, 2);

    // In this window the highlighted node chooses the department; the tree has no ticks.
    connect(Tv, &QTreeWidget::currentItemChanged, this, [this] { guard([this] { reloadLists(); }); });
    connect(dtpMonth, &QDateEdit::dateChanged, this, [this] {
        guard([this] {
            layoutCalendar();
            reloadLists();
        });
    });
    connect(btnManual, &QToolButton::clicked, this, [this] { guard([this] { btnManualClick(); }); });
    connect(btnCopy, &QToolButton::clicked, this, [this] { guard([this] { btnCopyClick(); }); });
    connect(btnDelScheduled, &QToolButton::clicked, this, [this] { guard([this] { btnDelScheduledClick(); }); });
    resize(1280, 760);
}

// Loads the shifts, sets the month and selects the first department before the lists are read,
// because reloadLists needs both a month and a node.
void TfrmKQ_PaiBanDetail::FormShow()
{
    TFrmPub_UntHRrightMain::FormShow();
    KqShiftLogic(ctx(), ctx().kqDm().qryBanCi).openAll();
    {
        // The dateChanged handler would load the lists before a department is selected. It would
        // also stay silent if the date were already today's, so the layout and the load are called
        // directly below.
        const QSignalBlocker block(dtpMonth);
        dtpMonth->setDate(ctx().clock().now().date());
    }
    layoutCalendar();
    selectFirstNode(Tv);
    reloadLists();
}

QString TfrmKQ_PaiBanDetail::month() const
{
    return monthOf(dtpMonth);
}

// Returns an empty string when the tree has no current item, which reloadLists takes as nothing to
// load.
QString TfrmKQ_PaiBanDetail::node() const
{
    QTreeWidgetItem* item = Tv->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

// Draws plain day numbers, as this calendar serves to pick days. Redrawing it clears the current
// selection.
void TfrmKQ_PaiBanDetail::layoutCalendar()
{
    layoutMonth(sgCalendar, month(), [](int d) { return QString::number(d); });
}

void TfrmKQ_PaiBanDetail::reloadLists()
{
    if (node().isEmpty())
        return;
    try {
        // Both queries finish before either list is filled, so a failure in the second cannot
        // leave one new list beside an old one.
        const QList<ScheduleLine> un = logic.unscheduled(node(), month());
        const QList<ScheduleLine> sc = logic.scheduled(node(), month());
        unscheduled.fill(un, QStringLiteral("未排班人数:"));
        scheduled.fill(sc, QStringLiteral("已排班人数:"));
    } catch (const std::exception& e) {
        // The lists stay as they were.
        LogCaughtError(QStringLiteral("loading the schedule lists"), e);
    }
}

// Gives the ticked employees the current shift on the selected calendar days. The checks run from
// the list to the ticks to the shift and stop at the first one that fails, so the user sees one
// message at a time.
void TfrmKQ_PaiBanDetail::btnManualClick()
{
    if (unscheduled.lines.isEmpty()) {
        ctx().prompt().info(QStringLiteral("未排班列表没有数据!"));
        return;
    }
    const QList<ScheduleLine> who = unscheduled.ticked();
    if (who.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请勾选需要排班的员工!"));
        return;
    }
    Dataset& shifts = ctx().kqDm().qryBanCi;
    // A row below zero means the shift dataset has rows but none is current.
    if (shifts.isEmpty() || shifts.row() < 0) {
        ctx().prompt().info(QStringLiteral("请选择班次!"));
        return;
    }
    QList<int> days;
    // The day comes from the number kept in the cell, not from its text. An item without that
    // number reads as 0 and is skipped.
    for (QTableWidgetItem* item : sgCalendar->selectedItems())
        if (const int d = item->data(Qt::UserRole).toInt(); d > 0)
            days << d;
    try {
        logic.manualSchedule(month(), who, days, shifts.text(QStringLiteral("Bc_no")));
    } catch (const ScheduleTaken& e) {
        // This exception's own text is shown to the user, while other failures are logged and get
        // a fixed message.
        ctx().prompt().warn(QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("scheduling by hand"), e);
        ctx().prompt().error(QStringLiteral("手动排班失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("手动排班成功!"));
    // Moves the employees just scheduled over to the other list and clears the ticks in both.
    reloadLists();
}

// Copies the month of one scheduled employee to the ticked unscheduled ones. Many targets are
// allowed, but exactly one source.
void TfrmKQ_PaiBanDetail::btnCopyClick()
{
    if (unscheduled.lines.isEmpty()) {
        ctx().prompt().info(QStringLiteral("未排班列表没有数据!"));
        return;
    }
    const QList<ScheduleLine> targets = unscheduled.ticked();
    if (targets.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请勾选需要排班的员工!"));
        return;
    }
    if (scheduled.lines.isEmpty()) {
        ctx().prompt().info(QStringLiteral("已排班列表没有数据!"));
        return;
    }
    const QList<ScheduleLine> source = scheduled.ticked();
    if (source.size() > 1) {
        ctx().prompt().info(QStringLiteral("只可单选已排班的员工!"));
        return;
    }
    if (source.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请选择需要复制且已排班的员工!"));
        return;
    }
    try {
        // A false result ends the action quietly, with neither the success message nor a reload.
        if (!logic.copySchedule(month(), source.first().employeSn, targets))
            return;
    } catch (const ScheduleTaken& e) {
        ctx().prompt().warn(QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("copying a schedule"), e);
        ctx().prompt().error(QStringLiteral("复制排班失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("复制排班成功!"));
    reloadLists();
}

void TfrmKQ_PaiBanDetail::btnDelScheduledClick()
{
    if (scheduled.lines.isEmpty()) {
        ctx().prompt().info(QStringLiteral("已排班列表没有数据!"));
        return;
    }
    const QList<ScheduleLine> who = scheduled.ticked();
    if (who.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请勾选需要删除的员工!"));
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("是否删除[") + month() + QStringLiteral("]勾选上了的已排班次?")))
        return;
    // The logic needs just the employee numbers. They go over in one call with the month on
    // display, so the whole batch belongs to the same month.
    QStringList sns;
    for (const ScheduleLine& l : who)
        sns << l.employeSn;
    try {
        logic.deleteSchedules(month(), sns);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("deleting schedules"), e);
        ctx().prompt().error(QStringLiteral("删除失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("删除成功!"));
    reloadLists();
}

// ---- Change window --------------------------------------------------------------

TFrmKQ_GaiBanDetail::TFrmKQ_GaiBanDetail(AppContext& ctx, const QString& yymm, const QString& sn,
                                         QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), logic(ctx), qryEmployeBC(&ctx.branch()), m_yymm(yymm), m_sn(sn)
{
    setObjectName(QStringLiteral("TFrmKQ_GaiBanDetail"));
    setWindowTitle(QStringLiteral("考勤改班"));
    pgc->setTabText(0, QStringLiteral("考勤改班"));
    btnDel->hide();
    auto* v = new QVBoxLayout(TabSheet1);
    m_title = new QLabel(TabSheet1);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    v->addWidget(m_title);
    auto* g = new QGridLayout;
    // Builds 31 sets of controls once, the most a month can need; FormShow hides those past the
    // month's end.
    for (int d = 1; d <= 31; ++d) {
        auto* label = new QLabel(TabSheet1);
        label->setObjectName(QStringLiteral("lblDay%1").arg(d));
        auto* edit = hrui::edit(TabSheet1, QStringLiteral("EdtDay%1").arg(d));
        edit->setReadOnly(true);
        auto* button = hrui::button(TabSheet1, QStringLiteral("btnDay%1").arg(d), QStringLiteral("..."));
        button->setMaximumWidth(40);
        // Four days to a row, three grid columns to a day. Day 6 gives row 5 / 4 = 1 and column (5
        // % 4) * 3 = 3, so its label, text and button take columns 3 to 5.
        const int row = (d - 1) / 4, col = ((d - 1) % 4) * 3;
        g->addWidget(label, row, col);
        g->addWidget(edit, row, col + 1);
        g->addWidget(button, row, col + 2);
        // Appended in day order, so day d is at index d - 1 in all three lists; FormShow and
        // dayButtonClick rely on this.
        dayLabels << label;
        dayEdits << edit;
        dayButtons << button;
        connect(button, &QPushButton::clicked, this, [this, d] { guard([this, d] { dayButtonClick(d); }); });
    }
    v->addLayout(g);
    v->addStretch();
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    resize(1000, 560);
}

void TFrmKQ_GaiBanDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    logic.openRow(qryEmployeBC, m_yymm, m_sn);
    const int length = MonthLength(m_yymm);
    const QDate first = QDate::fromString(m_yymm + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    const QStringList names = logic.dayShiftNames(qryEmployeBC);
    m_title->setText(QStringLiteral("月份: ") + m_yymm + QStringLiteral("    姓名: ") +
                     qryEmployeBC.text(QStringLiteral("EmployeName")));
    for (int d = 1; d <= 31; ++d) {
        const bool shown = d <= length;
        dayLabels[d - 1]->setVisible(shown);
        dayEdits[d - 1]->setVisible(shown);
        dayButtons[d - 1]->setVisible(shown);
        if (!shown)
            continue;
        // Qt counts Monday as 1 and Sunday as 7, and the remainder by 7 turns Sunday into 0 to fit
        // names that start with Sunday. In 2024-03, day 1 is a Friday (5) and day 3 a Sunday (7 %
        // 7 = 0).
        dayLabels[d - 1]->setText(QStringLiteral("%1日 %2").arg(d).arg(WeekdayNames()[first.addDays(d - 1).dayOfWeek() % 7]));
        dayEdits[d - 1]->setText(names.value(d - 1));
    }
    // The row is in edit state from the start, and the other methods test for that state. If no
    // row was found it is not entered, and the day buttons and save do nothing.
    if (!qryEmployeBC.isEmpty())
        qryEmployeBC.edit();
}

// Drops changes that were not saved. The edit state is also open after a save, because
// BtnSaveClick enters it again, so the cancel is needed then too.
void TFrmKQ_GaiBanDetail::FormClose()
{
    if (qryEmployeBC.isEditing())
        qryEmployeBC.cancel();
    TFrmPub_UntPopWin::FormClose();
}

// Puts the chosen shift into the edited row and the text field. Nothing reaches the database until
// BtnSaveClick posts the row.
void TFrmKQ_GaiBanDetail::dayButtonClick(int day)
{
    if (!qryEmployeBC.isEditing())
        return;
    const QString column = QStringLiteral("dbc_no%1").arg(day);
    TFrmKQ_BanCiSelect picker(ctx(), this);
    // The picker starts with the day's present shift, and its fields are read back however it was
    // closed, so leaving them untouched writes the same shift again.
    picker.BcNo = qryEmployeBC.text(column);
    picker.BcName = dayEdits[day - 1]->text();
    ctx().dialogs().exec(picker);
    qryEmployeBC.setValue(column, EmptyIfNull(picker.BcNo));
    dayEdits[day - 1]->setText(picker.BcName);
}

void TFrmKQ_GaiBanDetail::BtnSaveClick()
{
    if (!qryEmployeBC.isEditing())
        return;
    // Written on each save, together with whatever days were changed.
    qryEmployeBC.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    try {
        qryEmployeBC.post();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("changing a schedule"), e);
        ctx().prompt().error(QStringLiteral("保存失败!"));
        return;
    }
    // The window stays open after saving, and both dayButtonClick and BtnSaveClick ignore calls
    // outside the edit state, so the row goes straight back into it.
    qryEmployeBC.edit();
}

// ---- Swap window ----------------------------------------------------------------

TfrmKQ_HuanBAndetail::TfrmKQ_HuanBAndetail(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntHRrightMain(ctx, parent), logic(ctx)
{
    setObjectName(QStringLiteral("TfrmKQ_HuanBAndetail"));
    setWindowTitle(QStringLiteral("考勤换班"));
    pgc->setTabText(0, QStringLiteral("考勤换班"));
    for (QToolButton* b : {btnAdd, btnDel, BtnSave, btnFind, btnPrintGrid})
        b->hide();
    btnHuanBan = addToolButton(QStringLiteral("btnHuanBan"), QStringLiteral("换班"));
    auto* h = new QHBoxLayout(pnlList);
    h->setContentsMargins(0, 0, 0, 0);
    // Builds the two sides from one body. The tuples hold pointers to the members, so the
    // assignments in the loop set dtpLeft and dtpRight themselves, and the name gives the widgets
    // distinct object names such as lstLeft and lstRight.
    for (auto [picker, list, name] : {std::tuple{&dtpLeft, &left, QStringLiteral("Left")},
                                      std::tuple{&dtpRight, &right, QStringLiteral("Right")}}) {
        auto* col = new QVBoxLayout;
        auto* top = new QHBoxLayout;
        *picker = monthPicker(pnlList, QStringLiteral("dtp") + name);
        top->addWidget(new QLabel(QStringLiteral("月份"), pnlList));
        top->addWidget(*picker);
        top->addStretch();
        col->addLayout(top);
        col->addWidget(listBox(pnlList, QStringLiteral("已排班员工列表"), name, *list), 1);
        h->addLayout(col);
        connect(*picker, &QDateEdit::dateChanged, this, [this] { guard([this] { reloadLists(); }); });
    }
    connect(Tv, &QTreeWidget::currentItemChanged, this, [this] { guard([this] { reloadLists(); }); });
    connect(btnHuanBan, &QToolButton::clicked, this, [this] { guard([this] { btnHuanBanClick(); }); });
    resize(1100, 640);
}

void TfrmKQ_HuanBAndetail::FormShow()
{
    TFrmPub_UntHRrightMain::FormShow();
    const QDate today = ctx().clock().now().date();
    for (QDateEdit* d : {dtpLeft, dtpRight}) {
        // Each date change would otherwise reload both lists; one load follows once both months
        // and the node are set.
        const QSignalBlocker block(d);
        d->setDate(today);
    }
    selectFirstNode(Tv);
    reloadLists();
}

// Both sides use the same department but their own month. The left list is filled before the right
// one is queried, so an exception on the right leaves that list as it was.
void TfrmKQ_HuanBAndetail::reloadLists()
{
    QTreeWidgetItem* item = Tv->currentItem();
    if (!item)
        return;
    const QString node = item->data(0, Qt::UserRole).toString();
    try {
        left.fill(logic.scheduled(node, monthOf(dtpLeft)), QStringLiteral("已排班人数:"));
        right.fill(logic.scheduled(node, monthOf(dtpRight)), QStringLiteral("已排班人数:"));
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("loading the swap lists"), e);
    }
}

void TfrmKQ_HuanBAndetail::btnHuanBanClick()
{
    // Yields the single ticked line of one side through out, or tells the user what is missing and
    // returns false. The ticks are counted for more than one before none, and out is written only
    // on success.
    const auto pick = [this](const ScheduleList& side, const QDateEdit* picker, ScheduleLine* out) {
        if (side.lines.isEmpty()) {
            ctx().prompt().info(u'[' + picker->date().toString(QStringLiteral("yyyy-MM-dd")) +
                                QStringLiteral("]月份已排班列表没有数据!"));
            return false;
        }
        const QList<ScheduleLine> t = side.ticked();
        if (t.size() > 1) {
            ctx().prompt().info(QStringLiteral("只可单选已排班的员工!"));
            return false;
        }
        if (t.isEmpty()) {
            ctx().prompt().info(QStringLiteral("请选择需要换班的员工!"));
            return false;
        }
        *out = t.first();
        return true;
    };
    ScheduleLine a, b;
    // The right side is checked only after the left one passes, so a single message appears even
    // when both are incomplete.
    if (!pick(left, dtpLeft, &a) || !pick(right, dtpRight, &b))
        return;
    // Compares employee numbers alone, so one person's schedules in two different months are
    // refused as well.
    if (a.employeSn == b.employeSn) {
        ctx().prompt().info(QStringLiteral("无需与本人换班,请重新选择!"));
        return;
    }
    try {
        // Each employee goes with the month of their own side, so the two months may differ. A
        // false result ends without a message or a reload.
        if (!logic.swapSchedules(monthOf(dtpLeft), a.employeSn, monthOf(dtpRight), b.employeSn))
            return;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("swapping schedules"), e);
        ctx().prompt().error(QStringLiteral("换班失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("换班成功!"));
    reloadLists();
}

} // namespace korvane
