/*
 * Deletes business, payroll and warehouse data at the operator's request, and backs the branch
 * database up to a file. In the clearing window each of the three buttons checks a right, asks for
 * confirmation, writes an operation log entry and then hands the work to logic. The venue box and
 * qryBuziType work as a pair: the constructor sets the query, FormShow opens it, and chosenModule
 * turns the name in the box into the module code that the day clearing needs. The backup window
 * checks the file name, creates the folder and calls config::backupDatabase.
 */
#include "DataClearing.h"

#include "services/DataServices.h"
#include "ui/CodeEdit.h"
#include "ui/DbGrid.h"

#include <QCheckBox>
#include <QChildEvent>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Leaves the date itself unset: FormShow fills all four date boxes each time it runs.
QDateEdit* clearingDate(QWidget* parent, const QString& name)
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
}

QPushButton* clearingButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumHeight(48);
    return b;
}

} // namespace

// Lays out one group box per kind of clearing on TabSheet1. No query is opened and no date is set
// here; both wait for FormShow.
TFrmSys_ClearData::TFrmSys_ClearData(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx.branch()), qryBuziType(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmSys_ClearData"));
    setWindowTitle(QStringLiteral("清机管理"));
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    pgc->setTabText(0, QStringLiteral("清机管理"));

    auto* business =
        new QGroupBox(QStringLiteral("★系统投入使用后的前台营业清机：清除营业数据"), TabSheet1);
    auto* g1 = new QGridLayout(business);
    // Only the SQL text is set at this point. It has to be in place before FormShow opens the
    // dataset.
    config::DataClearingLogic::prepareModuleList(qryBuziType);
    EdtBuziID = new TCodeEdMlt(ctx.prompt(), business);
    EdtBuziID->setObjectName(QStringLiteral("EdtBuziID"));
    EdtBuziID->setMinimumHeight(34);
    // The box takes its choices from this dataset and returns BuziTypeName, so its text is a
    // module name and not a code. chosenModule does the translation back.
    EdtBuziID->setCodeQuery(&qryBuziType);
    EdtBuziID->setReturnFieldName(QStringLiteral("BuziTypeName"));
    // The filter must be on the box before its drop-down is first made, because eventFilter
    // catches the drop-down through the box's ChildAdded event.
    EdtBuziID->installEventFilter(this);
    EdtStartDate_1 = clearingDate(business, QStringLiteral("EdtStartDate_1"));
    EdtEndDate_1 = clearingDate(business, QStringLiteral("EdtEndDate_1"));
    btnClear = clearingButton(business, QStringLiteral("btnClear"), QStringLiteral("前台营业清机"));
    g1->addWidget(new QLabel(QStringLiteral("营业场所"), business), 0, 0);
    g1->addWidget(EdtBuziID, 0, 1, 1, 3);
    g1->addWidget(new QLabel(QStringLiteral("开始日期"), business), 1, 0);
    g1->addWidget(EdtStartDate_1, 1, 1);
    g1->addWidget(new QLabel(QStringLiteral("结束日期"), business), 1, 2);
    g1->addWidget(EdtEndDate_1, 1, 3);
    g1->addWidget(new QLabel(QStringLiteral("1:开单数据  2:下单数据  3:结帐数据"), business), 2, 0,
                  1, 3);
    g1->addWidget(btnClear, 2, 3);

    auto* history = new QGroupBox(QStringLiteral("★系统投入使用后的工资仓库清机"), TabSheet1);
    auto* g2 = new QGridLayout(history);
    EdtStartDate_2 = clearingDate(history, QStringLiteral("EdtStartDate_2"));
    EdtEndDate_2 = clearingDate(history, QStringLiteral("EdtEndDate_2"));
    btnClearCK =
        clearingButton(history, QStringLiteral("btnClearCK"), QStringLiteral("工资仓库营业清机"));
    g2->addWidget(new QLabel(QStringLiteral("开始日期"), history), 0, 0);
    g2->addWidget(EdtStartDate_2, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("结束日期"), history), 0, 2);
    g2->addWidget(EdtEndDate_2, 0, 3);
    // What the history clearing takes, always all of it: shown ticked and locked.
    auto* kinds = new QHBoxLayout;
    // Object name first, then caption. The captions hold Chinese text and go through fromUtf8,
    // while the names are plain ASCII. The boxes only inform: clearHistory does not read them, so
    // a change to its table list needs a matching change here.
    const char* const historyKinds[][2] = {{"chkGzData", "工资数据"},
                                           {"chkQjData", "请假数据"},
                                           {"chkCkData", "仓库业务数据"},
                                           {"chkJlData", "员工奖励数据"},
                                           {"chkKqData", "考勤数据"}};
    for (const auto& k : historyKinds) {
        auto* box = new QCheckBox(QString::fromUtf8(k[1]), history);
        box->setObjectName(QString::fromLatin1(k[0]));
        box->setChecked(true);
        box->setEnabled(false);
        kinds->addWidget(box);
    }
    kinds->addStretch();
    g2->addLayout(kinds, 1, 0, 1, 3);
    g2->addWidget(btnClearCK, 1, 3);

    auto* wipe =
        new QGroupBox(QStringLiteral("★系统投入使用后删除仓库的测试数据：库存归零"), TabSheet1);
    auto* g3 = new QGridLayout(wipe);
    fcShapeBtn2 =
        clearingButton(wipe, QStringLiteral("fcShapeBtn2"), QStringLiteral("删除仓库的测试数据"));
    auto* note = new QLabel(
        QStringLiteral("系统投入使用后，删除仓库的测试单据，所有货品库存归零，基础资料保留。"),
        wipe);
    note->setWordWrap(true);
    g3->addWidget(note, 0, 0);
    g3->addWidget(fcShapeBtn2, 0, 1);

    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(business);
    layout->addWidget(history);
    layout->addWidget(wipe);
    layout->addStretch();

    // Each click runs its handler inside guard, so an exception the handler does not catch, such
    // as a DbError from clearHistory, leaves through that wrapper and not straight into Qt's event
    // loop.
    connect(btnClear, &QPushButton::clicked, this, [this] { guard([this] { btnClearClick(); }); });
    connect(btnClearCK, &QPushButton::clicked, this,
            [this] { guard([this] { btnClearCKClick(); }); });
    connect(fcShapeBtn2, &QPushButton::clicked, this,
            [this] { guard([this] { fcShapeBtn2Click(); }); });
}

void TFrmSys_ClearData::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // Closing before opening runs the query again, so modules added or stopped since the last
    // showing are picked up.
    qryBuziType.close();
    qryBuziType.open();
    const QDate today = ctx().clock().now().date();
    // Both ranges start as the single day today, taken from the application's clock and not from
    // the system directly.
    for (QDateEdit* e : {EdtStartDate_1, EdtEndDate_1, EdtStartDate_2, EdtEndDate_2})
        e->setDate(today);
}

// Works in two stages: the box's new children are put under this filter, and when one that is a
// TFrmSelDialog is shown, its grid is adjusted. Events are never swallowed here; the base class
// decides the result.
bool TFrmSys_ClearData::eventFilter(QObject* watched, QEvent* event)
{
    // The drop-down is made when first opened: watch it from its birth.
    if (watched == EdtBuziID && event->type() == QEvent::ChildAdded)
        static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
    // The cast waits for Show because a child announced by ChildAdded may still be under
    // construction, and qobject_cast would not yet see its final class.
    if (event->type() == QEvent::Show)
        if (auto* drop = qobject_cast<TFrmSelDialog*>(watched)) {
            // Column 1 is BusinessType, the second field of the module query. It is hidden but
            // stays in the dataset, where chosenModule reads it.
            drop->ChoiceDbGrid->setColumnHidden(1, true);
            drop->ChoiceDbGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        }
    return TFrmPub_UntRightMain::eventFilter(watched, event);
}

// Returns an empty string for an empty box, a closed or empty list, or a name the list does not
// hold. Callers must treat that as no choice and not pass it on as a module.
QString TFrmSys_ClearData::chosenModule()
{
    const QString name = EdtBuziID->CodeText().trimmed();
    // This test comes first because the lines below read the current row, which exists only in an
    // open dataset with rows.
    if (name.isEmpty() || !qryBuziType.isOpen() || qryBuziType.isEmpty())
        return {};
    // The drop-down's choice is the current row; a name set otherwise is looked up.
    if (qryBuziType.text(QStringLiteral("BuziTypeName")).trimmed() != name &&
        !qryBuziType.locate(QStringLiteral("BuziTypeName"), EdtBuziID->CodeText()))
        return {};
    // Here the current row carries the name in the box, either because it already did or because
    // locate moved to it.
    return qryBuziType.text(QStringLiteral("BusinessType")).trimmed();
}

// Clears one module's data day by day over the first date range. The checks run from right to
// module to dates, and the question comes last, so the operator confirms only a request that can
// be carried out.
void TFrmSys_ClearData::btnClearClick()
{
    // Right 991 covers both clearings by date range; wiping the warehouse needs 992.
    if (!HasRight(991)) {
        ctx().prompt().warn(QStringLiteral("没有权限!请与系统管理员联系!"));
        return;
    }
    const QString module = chosenModule();
    if (module.isEmpty()) {
        ctx().prompt().warn(QStringLiteral("请选营业场所!"));
        return;
    }
    const QDate start = EdtStartDate_1->date(), end = EdtEndDate_1->date();
    // Equal dates pass and clear exactly one day.
    if (start > end) {
        ctx().prompt().warn(QStringLiteral("开始日期不能大于结束日期!"));
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("删除当前营业数据库中的该时间段的数据,您要继续吗?"),
                            Prompt::Icon::Warning))
        return;
    const QString from = start.toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = end.toString(QStringLiteral("yyyy-MM-dd"));
    // The log entry is written before any row is deleted, so an attempt that fails halfway is on
    // record too.
    WriteOperateLog(QStringLiteral("DEL"),
                    QStringLiteral("清机:删除") + from + QStringLiteral(" 至 ") + to +
                        QStringLiteral("的营业数据"),
                    QStringLiteral("前台营业清机"));
    // clearDays reports a database error in its result and does not throw it, so the failure has
    // to be looked for here. The error text is wrapped in a DbError again just for the log.
    const auto out = logic.clearDays(start, end, module);
    if (out.failedDay) {
        LogCaughtError(QStringLiteral("clearing business data"), DbError(out.error));
        // Names the day that stopped the run. Days before it are already gone for good, so with a
        // range of the 1st to the 5th and a failure on the 3rd, the 1st and 2nd are cleared and
        // the 3rd to 5th remain.
        ctx().prompt().error(QStringLiteral("清机失败:") +
                             out.failedDay->toString(QStringLiteral("yyyy-MM-dd")) +
                             QStringLiteral("的营业数据未能删除,清机中止!\n") + out.error);
        return;
    }
    ctx().prompt().info(QStringLiteral("清机结束!"));
}

// Clears the second date range for the whole branch: no module is asked for, since clearHistory
// filters by date alone. A DbError passes through to guard, and the closing message is then not
// shown.
void TFrmSys_ClearData::btnClearCKClick()
{
    if (!HasRight(991)) {
        ctx().prompt().warn(QStringLiteral("没有权限!请与系统管理员联系!"));
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("将删除该时间段内的工资仓库数据,您要继续吗?"),
                            Prompt::Icon::Warning))
        return;
    const QDate start = EdtStartDate_2->date(), end = EdtEndDate_2->date();
    WriteOperateLog(QStringLiteral("DEL"),
                    QStringLiteral("清机:删除") + start.toString(QStringLiteral("yyyy-MM-dd")) +
                        QStringLiteral(" 至 ") + end.toString(QStringLiteral("yyyy-MM-dd")) +
                        QStringLiteral("的工资/仓库业务/请假/员工奖励/考勤数据"),
                    QStringLiteral("前台业务清机"));
    logic.clearHistory(start, end);
    ctx().prompt().info(QStringLiteral("清机结束!"));
}

// Takes no dates: the whole warehouse history goes and stock falls to zero, which is why it has a
// right of its own.
void TFrmSys_ClearData::fcShapeBtn2Click()
{
    if (!HasRight(992)) {
        ctx().prompt().warn(QStringLiteral("没有权限!请与系统管理员联系!"));
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("将删除仓库中的所有测试数据,库存清零,您要继续吗?"),
                            Prompt::Icon::Warning))
        return;
    WriteOperateLog(QStringLiteral("DEL"),
                    QStringLiteral("清机:删除仓库的进销存数据,仓库开始投入正式使用"),
                    QStringLiteral("删除仓库的测试数据"));
    logic.clearWarehouseTestData();
    ctx().prompt().info(QStringLiteral("清机结束!"));
}

// Builds a single tab with the file name box, the backup button and a note on hot and cold
// backups. The button performs the hot one only.
TFrmSys_DataBase::TFrmSys_DataBase(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent)
{
    setObjectName(QStringLiteral("TFrmSys_DataBase"));
    setWindowTitle(QStringLiteral("数据备份"));
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    pgc->setTabText(0, QStringLiteral("网络版【数据库使用SQL Server】"));
    auto* box = new QGroupBox(QStringLiteral("数据库热备份"), TabSheet1);
    auto* g = new QGridLayout(box);
    edtBackUpDirFile = new QLineEdit(box);
    edtBackUpDirFile->setObjectName(QStringLiteral("edtBackUpDirFile"));
    SpeedButton3 = new QPushButton(QStringLiteral("备份确定"), box);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setMinimumHeight(44);
    g->addWidget(new QLabel(QStringLiteral("备份文件名(存放在备份目录中)"), box), 0, 0);
    g->addWidget(edtBackUpDirFile, 0, 1);
    g->addWidget(SpeedButton3, 0, 2);
    auto* note = new QLabel(
        QStringLiteral("热备份：在程序运行时备份整个营业数据库，文件写入备份目录。\n"
                       "冷备份：停止数据库服务后，把数据库文件复制到备份目录，再启动数据库服务。"),
        box);
    note->setWordWrap(true);
    g->addWidget(note, 1, 0, 1, 3);
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addWidget(box);
    layout->addStretch();
    connect(SpeedButton3, &QPushButton::clicked, this,
            [this] { guard([this] { SpeedButton3Click(); }); });
}

// Reads the setting on each call, so the folder is worked out afresh for every backup.
QString TFrmSys_DataBase::folder() const
{
    return config::backupFolder(
        ReadIniString(ctx(), QStringLiteral("Korvane"), QStringLiteral("BackupDir")),
        ctx().programDir());
}

void TFrmSys_DataBase::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    // Proposes a name made from today's date, such as 2024-05-01.dat. Showing the form again
    // replaces whatever was typed.
    edtBackUpDirFile->setText(ctx().clock().now().date().toString(QStringLiteral("yyyy-MM-dd")) +
                              QStringLiteral(".dat"));
}

// Runs the backup on the calling thread and returns when it is over, so the window does not
// respond meanwhile; the wait cursor shows this.
void TFrmSys_DataBase::SpeedButton3Click()
{
    // The name is trimmed here because checkBackupFileName tests a trimmed copy but does not hand
    // it back.
    const QString name = edtBackUpDirFile->text().trimmed();
    if (const auto refusal = config::checkBackupFileName(name)) {
        ctx().prompt().error(*refusal);
        return;
    }
    setCursor(Qt::WaitCursor);
    const QString dir = folder();
    try {
        // mkpath also succeeds when the folder already exists. A failure is thrown as DbError so
        // that it takes the same path as a failed backup.
        if (!QDir().mkpath(dir))
            throw DbError(QStringLiteral("cannot create the folder %1").arg(dir));
        config::backupDatabase(ctx().branch(), QDir(dir).filePath(name));
    } catch (const DbError& e) {
        // The cursor is restored before the message appears. The cause goes to the log, while the
        // operator sees only that the backup failed.
        unsetCursor();
        LogCaughtError(QStringLiteral("backing the database up"), e);
        ctx().prompt().info(QStringLiteral("数据库备份失败!"));
        return;
    }
    unsetCursor();
    ctx().prompt().info(QStringLiteral("数据库备份成功!"));
}

} // namespace korvane
