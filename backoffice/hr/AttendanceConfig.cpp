/*
 * Builds the window for the attendance parameters and the four windows for shifts, and passes
 * their clicks on to KqConfigLogic and KqShiftLogic. Form fields are tied to dataset columns by a
 * FieldBinder, so FormShow first opens the dataset or puts a row in edit state and then refreshes
 * the binder. Saving runs the logic's check, shows its message if there is one, and posts
 * otherwise. The shift list and the shift editor share the qryBanCi of ctx.kqDm(), so the editor
 * works on the list's current row, while the viewer and the picker own separate datasets.
 */
#include "AttendanceConfig.h"

#include "HrWidgets.h"
#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

QGroupBox* kqGroup(QWidget* parent, const QString& title, QGridLayout** grid)
{
    auto* g = new QGroupBox(title, parent);
    *grid = new QGridLayout(g);
    return g;
}

QCheckBox* kqFlag(QWidget* parent, FieldBinder* binder, const char* field, const QString& caption)
{
    auto* c = hrui::check(parent, QStringLiteral("chk") + QLatin1String(field), caption);
    binder->bindCheck(c, QLatin1String(field));
    return c;
}

QLineEdit* kqBound(QWidget* parent, FieldBinder* binder, const char* field, bool integer = false)
{
    auto* e = hrui::edit(parent, QStringLiteral("Edt") + QLatin1String(field));
    if (integer)
        binder->bindInteger(e, QLatin1String(field));
    else
        binder->bindText(e, QLatin1String(field));
    return e;
}

} // namespace

// ---- Parameters -----------------------------------------------------------------

TfrmKQ_Config::TfrmKQ_Config(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), qryConfig(&ctx.branch()), logic(ctx, qryConfig)
{
    // The logic keeps a reference to qryConfig, so the class has to declare the dataset ahead of
    // it; swapping the two members would hand over an object not yet constructed.
    setObjectName(QStringLiteral("TfrmKQ_Config"));
    setWindowTitle(QStringLiteral(">>考勤参数设置 "));
    btnDel->hide();
    m_binder = new FieldBinder(&qryConfig, this);

    pgc->setTabText(0, QStringLiteral(">>出勤规则"));
    auto* rules = new QGridLayout(TabSheet1);
    const struct {
        const char* field;
        const char* caption;
    } minutes[] = {{"I_B_MAX", "上班后允许迟到最大时限(分)"},  {"I_B_MIN", "迟到作旷工处理最小时限(分)"},
                   {"I_F_MAX", "允许提前上班最大时限(分) "}, {"O_F_MAX", "下班前允许早退最大时限(分)"},
                   {"O_F_MIN", "早退作旷工处理最小时限(分)"},  {"O_B_MAX", "允许推迟下班最大时限(分)"}};
    int r = 0;
    for (const auto& m : minutes) {
        rules->addWidget(new QLabel(QString::fromUtf8(m.caption), TabSheet1), r, 0);
        // The row number goes up here, after the label has used it, so both land on one row. After
        // six entries r is 6, and that empty row takes the spare height.
        rules->addWidget(kqBound(TabSheet1, m_binder, m.field, true), r++, 1);
    }
    rules->setRowStretch(r, 1);

    auto* page2 = new QWidget(pgc);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(page2, QStringLiteral("卡钟输出规则"));
    auto* out = new QVBoxLayout(page2);
    QGridLayout* timed = nullptr;
    auto* timedBox = kqGroup(page2, QStringLiteral("启用定时采集数据"), &timed);
    chkAutoCaiJ = kqFlag(timedBox, m_binder, "IsAutoCaiJ", QStringLiteral("是否启用"));
    timed->addWidget(chkAutoCaiJ, 0, 0);
    for (int i = 1; i <= 5; ++i) {
        // Three label and edit pairs to a row, from row 1 on. Time 3 gives 1 + 2 / 3 = 1 and
        // columns 4 and 5; time 5 gives 1 + 4 / 3 = 2 and, as 4 % 3 is 1, columns 2 and 3.
        timed->addWidget(new QLabel(QStringLiteral("时间%1").arg(i), timedBox), 1 + (i - 1) / 3, ((i - 1) % 3) * 2);
        timed->addWidget(kqBound(timedBox, m_binder, QStringLiteral("time%1").arg(i).toLatin1().constData()),
                         1 + (i - 1) / 3, ((i - 1) % 3) * 2 + 1);
    }
    timed->addWidget(new QLabel(QStringLiteral("或者  间隔时间"), timedBox), 3, 0);
    timed->addWidget(kqBound(timedBox, m_binder, "Jg_Times"), 3, 1);
    out->addWidget(timedBox);

    QGridLayout* files = nullptr;
    auto* fileBox = kqGroup(page2, QStringLiteral("采集数据"), &files);
    // Takes a finished edit because one path is bound to a column and the other is not. It
    // captures locals by reference, so it must not be used after the constructor.
    const auto pathRow = [&](int row, const QString& caption, QLineEdit* edit, QPushButton** button,
                             const QString& name) {
        files->addWidget(new QLabel(caption, fileBox), row, 0);
        files->addWidget(edit, row, 1);
        *button = hrui::button(fileBox, name, QStringLiteral("..."));
        (*button)->setMaximumWidth(48);
        files->addWidget(*button, row, 2);
    };
    EdtBackFilePath = kqBound(fileBox, m_binder, "BackFilePath");
    pathRow(0, QStringLiteral("采集数据存放目录"), EdtBackFilePath, &btnBackFilePath,
            QStringLiteral("btnBackFilePath"));
    // Bound to no column: what is typed here is not kept.
    EdtBackupPath = hrui::edit(fileBox, QStringLiteral("EdtBackupPath"));
    pathRow(1, QStringLiteral("采集数据备份目录"), EdtBackupPath, &btnBackupPath, QStringLiteral("btnBackupPath"));
    // Not bound to the dataset: FormShow reads the index from BackFileFormat and BtnSaveClick
    // hands it to save. The position in the list is thus what gets stored, so new formats belong
    // at the end.
    cmbBackFileFormat = hrui::combo(fileBox, QStringLiteral("cmbBackFileFormat"));
    cmbBackFileFormat->addItem(QStringLiteral("设备号,工号,打卡时间(年-月-日 时:分:秒)"));
    files->addWidget(new QLabel(QStringLiteral("输出格式"), fileBox), 2, 0);
    files->addWidget(cmbBackFileFormat, 2, 1, 1, 2);
    auto* means = new RadioGroup(QStringLiteral("备份文件生成方法"),
                                 {{QStringLiteral("每天生成一个新文件"), QStringLiteral("0")},
                                  {QStringLiteral("每次操作生成一个新文件"), QStringLiteral("1")},
                                  {QStringLiteral("每台设备生成一个文件"), QStringLiteral("2")}},
                                 fileBox, 3);
    means->setObjectName(QStringLiteral("rgBackFileMeans"));
    m_binder->bindRadio(means, QStringLiteral("BackFileMeans"));
    files->addWidget(means, 3, 0, 1, 3);
    auto* errors = new RadioGroup(QStringLiteral("错误数据处理"),
                                  {{QStringLiteral("忽略"), QStringLiteral("0")},
                                   {QStringLiteral("产生错误日志文件"), QStringLiteral("1")}},
                                  fileBox, 2);
    errors->setObjectName(QStringLiteral("rgErrChul"));
    m_binder->bindRadio(errors, QStringLiteral("errChul"));
    files->addWidget(errors, 4, 0, 1, 3);
    files->addWidget(kqFlag(fileBox, m_binder, "IsDataBack", QStringLiteral("是否需要备份文件")), 5, 0, 1, 3);
    files->addWidget(kqFlag(fileBox, m_binder, "IsClear", QStringLiteral("采集数据完成后是否自动清除设备")), 6, 0, 1, 3);
    out->addWidget(fileBox);
    out->addStretch();

    // Starts at the current path when the edit is empty. A cancelled dialog returns an empty
    // string, which leaves the old path in place.
    const auto browse = [this](QLineEdit* edit) {
        const QString start = edit->text().isEmpty() ? QDir::currentPath() : edit->text();
        const QString chosen = QFileDialog::getExistingDirectory(this, QString(), start);
        if (!chosen.isEmpty())
            edit->setText(QDir::toNativeSeparators(chosen));
    };
    // The copy capture matters: browse is a local of the constructor and is gone by the time of
    // the click.
    connect(btnBackFilePath, &QPushButton::clicked, this, [=] { browse(EdtBackFilePath); });
    connect(btnBackupPath, &QPushButton::clicked, this, [=] { browse(EdtBackupPath); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    resize(720, 560);
}

void TfrmKQ_Config::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // Leaves the row open and in edit state, so it has to come before the refresh that fills the
    // controls.
    logic.open();
    m_binder->refresh();
    // An empty or non-numeric value turns into 0, and qMax raises a negative one to 0, since an
    // index of -1 would leave the box with no choice.
    cmbBackFileFormat->setCurrentIndex(qMax(0, qryConfig.text(QStringLiteral("BackFileFormat")).toInt()));
}

void TfrmKQ_Config::BtnSaveClick()
{
    if (const QString message = logic.check(); !message.isEmpty()) {
        ctx().prompt().info(message);
        return;
    }
    try {
        if (!logic.save(cmbBackFileFormat->currentIndex()))
            return;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving the attendance parameters"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    // save may have rewritten the times as HH:mm, and the refresh brings that form to the screen.
    m_binder->refresh();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

// ---- Shift list -----------------------------------------------------------------

void showShiftGrid(DbGrid* grid, Dataset* shifts)
{
    // The list and the picker attach the dataset in their constructors and open it in FormShow, so
    // it may still be closed at this point.
    grid->setDataset(shifts, {{"bc_nm", "班次名称"},
                              {"bc_times", "班次分钟"},
                              {"itime1", "班段一\n上班"},
                              {"otime1", "班段一\n下班"},
                              {"itime2", "班段二\n上班"},
                              {"otime2", "班段二\n下班"},
                              {"itime3", "班段三\n上班"},
                              {"otime3", "班段三\n下班"}});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
}

TFrmKQ_BanCi::TFrmKQ_BanCi(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), logic(ctx, ctx.kqDm().qryBanCi)
{
    setObjectName(QStringLiteral("TFrmKQ_BanCi"));
    setWindowTitle(QStringLiteral("班次资料"));
    pgc->setTabText(0, QStringLiteral("班制设置"));
    // The inherited save button serves as the edit button here, which is why its click goes to
    // btnEditClick.
    BtnSave->setText(QStringLiteral("编辑"));
    auto* box = new QGroupBox(QStringLiteral("班次定义"), TabSheet1);
    auto* page = new QVBoxLayout(TabSheet1);
    page->addWidget(box);
    auto* inner = new QVBoxLayout(box);
    DBGrid1 = hrui::grid(box, QStringLiteral("DBGrid1"));
    // logic.shifts is a reference, so the grid gets the shared dataset itself and needs no new
    // query after the editor has changed it.
    showShiftGrid(DBGrid1, &logic.shifts);
    inner->addWidget(DBGrid1);
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { guard([this] { btnEditClick(); }); });
    resize(1100, 640);
}

void TFrmKQ_BanCi::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.openAll();
}

void TFrmKQ_BanCi::btnAddClick()
{
    // The editor appends the row to the shared dataset itself, so this window passes just the
    // mode.
    TFrmKQ_BanCiDetail editor(ctx(), QStringLiteral("add"), this);
    ctx().dialogs().exec(editor);
}

void TFrmKQ_BanCi::btnEditClick()
{
    if (logic.shifts.isEmpty())
        return;
    TFrmKQ_BanCiDetail editor(ctx(), QStringLiteral("mod"), this);
    ctx().dialogs().exec(editor);
}

void TFrmKQ_BanCi::btnDelClick()
{
    ConfirmDelete(logic.shifts);
}

// ---- Shift editor ---------------------------------------------------------------

namespace {

// The shift's fields on a form; the editor edits them, the viewer shows them.
QLineEdit* shiftForm(QWidget* page, FieldBinder* binder, const QString& note)
{
    // Returns the minutes edit so that the editor can watch it for double clicks; the viewer
    // ignores the result. The fields show the current row of the dataset behind the given binder.
    auto* v = new QVBoxLayout(page);
    auto* hint = new QLabel(note, page);
    hint->setStyleSheet(QStringLiteral("color: #c00000;"));
    v->addWidget(hint);
    QGridLayout* head = nullptr;
    auto* headBox = kqGroup(page, QStringLiteral("考勤班次"), &head);
    hrui::place(head, 0, 0, QStringLiteral("班次编号"), kqBound(headBox, binder, "Bc_no"));
    hrui::place(head, 0, 1, QStringLiteral("班次名称"), kqBound(headBox, binder, "Bc_nm"));
    QLineEdit* minutes = kqBound(headBox, binder, "Bc_times", true);
    minutes->setObjectName(QStringLiteral("DBNumberEditEh1"));
    minutes->setToolTip(QStringLiteral("双击按班段计算"));
    hrui::place(head, 1, 0, QStringLiteral("班次分钟"), minutes);
    v->addWidget(headBox);
    const char* titles[] = {"班段一", "班段二", "班段三"};
    for (int n = 1; n <= 3; ++n) {
        QGridLayout* g = nullptr;
        auto* box = kqGroup(page, QString::fromUtf8(titles[n - 1]), &g);
        // For n = 2 the columns are itime2, otime2, lit2 and lot2. The arrays are named locals so
        // that constData() stays valid for the calls below.
        const QByteArray i = "itime" + QByteArray::number(n), o = "otime" + QByteArray::number(n);
        const QByteArray li = "lit" + QByteArray::number(n), lo = "lot" + QByteArray::number(n);
        hrui::place(g, 0, 0, QStringLiteral("上班时间"), kqBound(box, binder, i.constData()));
        hrui::place(g, 0, 1, QStringLiteral("下班时间"), kqBound(box, binder, o.constData()));
        g->addWidget(kqFlag(box, binder, li.constData(), QStringLiteral("上班是否打卡")), 1, 1);
        g->addWidget(kqFlag(box, binder, lo.constData(), QStringLiteral("下班是否打卡")), 1, 3);
        // One overnight flag for the whole shift, placed at period three because shiftMinutes lets
        // that period alone run past midnight. The sum goes by the times and does not read this
        // flag.
        if (n == 3)
            g->addWidget(kqFlag(box, binder, "ispass", QStringLiteral("是否跨夜")), 2, 1);
        v->addWidget(box);
    }
    v->addStretch();
    return minutes;
}

} // namespace

TFrmKQ_BanCiDetail::TFrmKQ_BanCiDetail(AppContext& ctx, const QString& mode, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), Mode(mode), logic(ctx, ctx.kqDm().qryBanCi)
{
    setObjectName(QStringLiteral("TFrmKQ_BanCiDetail"));
    setWindowTitle(QStringLiteral("班次设置"));
    pgc->setTabText(0, QStringLiteral("考勤班次"));
    btnDel->hide();
    m_binder = new FieldBinder(&logic.shifts, this);
    DBNumberEditEh1 = shiftForm(TabSheet1, m_binder, QStringLiteral("注:   时间格式必须是 HH:MM,采用24小时制 "));
    DBNumberEditEh1->installEventFilter(this);
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    resize(720, 620);
}

bool TFrmKQ_BanCiDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBNumberEditEh1 && event->type() == QEvent::MouseButtonDblClick) {
        guard([this] { DBNumberEditEh1DblClick(); });
        // Consumes the event, so the line edit does not also select text on the double click.
        return true;
    }
    return TFrmPub_UntPopWin::eventFilter(watched, event);
}

void TFrmKQ_BanCiDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // With mod on an empty dataset, or with another mode, no edit is opened here.
    if (Mode == u"add")
        logic.appendShift();
    else if (Mode == u"mod" && !logic.shifts.isEmpty())
        logic.shifts.edit();
    m_binder->refresh();
}

void TFrmKQ_BanCiDetail::FormClose()
{
    // The dataset is shared with the list, so an edit left open here would go on there with
    // half-typed values. Cancelling drops what was not posted.
    if (logic.shifts.isEditing())
        logic.shifts.cancel();
    TFrmPub_UntPopWin::FormClose();
}

void TFrmKQ_BanCiDetail::DBNumberEditEh1DblClick()
{
    // Nothing means a given time is no time of day; a negative sum means period one or two ends
    // before it starts. Either leaves the field alone. 08:00 to 12:00 and 13:00 to 17:30 give 240
    // + 270 = 510. With no full period the sum is 0, which does replace the old value.
    const std::optional<int> minutes = logic.shiftMinutes();
    if (!minutes || *minutes < 0)
        return;
    if (!logic.shifts.isEditing())
        logic.shifts.edit();
    logic.shifts.setValue(QStringLiteral("Bc_times"), *minutes);
    m_binder->refresh();
}

void TFrmKQ_BanCiDetail::BtnSaveClick()
{
    if (!logic.shifts.isEditing()) {
        ctx().prompt().info(QStringLiteral("保存成功!"));
        close();
        return;
    }
    if (const QString message = logic.check(); !message.isEmpty()) {
        ctx().prompt().info(message);
        return;
    }
    // On failure the return skips close(), as closing would run the cancel in FormClose and drop
    // the entry.
    try {
        logic.save();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving a shift"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
    close();
}

// ---- Viewer and picker ----------------------------------------------------------

TFrmKQ_BanCiQuery::TFrmKQ_BanCiQuery(AppContext& ctx, const QString& bcNo, QWidget* parent)
    : TFrmPub_UntQryWin(ctx, parent), qryBanCi(&ctx.branch()), m_bcNo(bcNo)
{
    setObjectName(QStringLiteral("TFrmKQ_BanCiQuery"));
    setWindowTitle(QStringLiteral("班次查询"));
    pgc->setTabText(0, QStringLiteral("班次查询"));
    BtnSave->hide();
    BtnExit->setText(QStringLiteral("关闭"));
    m_binder = new FieldBinder(&qryBanCi, this);
    shiftForm(GroupBox7, m_binder, QString());
    // Disabling the box disables its child controls with it, which turns the shared form into a
    // read-only view.
    GroupBox7->setEnabled(false);
    resize(720, 600);
}

void TFrmKQ_BanCiQuery::FormShow()
{
    TFrmPub_UntQryWin::FormShow();
    // A temporary logic object is enough: it sets the database and update target on qryBanCi and
    // opens it, and the dataset stays open afterwards. An unknown number gives an empty dataset.
    KqShiftLogic(ctx(), qryBanCi).openOne(m_bcNo);
    m_binder->refresh();
}

TFrmKQ_BanCiSelect::TFrmKQ_BanCiSelect(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntQryWin(ctx, parent), qryBanCi(&ctx.branch())
{
    setObjectName(QStringLiteral("TFrmKQ_BanCiSelect"));
    setWindowTitle(QStringLiteral("选择班次"));
    pgc->setTabText(0, QStringLiteral("选择班次"));
    auto* v = new QVBoxLayout(GroupBox7);
    DBGrid1 = hrui::grid(GroupBox7, QStringLiteral("DBGrid1"));
    showShiftGrid(DBGrid1, &qryBanCi);
    v->addWidget(DBGrid1);
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    resize(860, 480);
}

void TFrmKQ_BanCiSelect::FormShow()
{
    TFrmPub_UntQryWin::FormShow();
    KqShiftLogic(ctx(), qryBanCi).openAll();
}

void TFrmKQ_BanCiSelect::BtnSaveClick()
{
    // An empty list or a row with a blank number leaves BcNo and BcName as the caller set them.
    if (!qryBanCi.isEmpty() && !qryBanCi.text(QStringLiteral("Bc_no")).isEmpty()) {
        BcNo = qryBanCi.text(QStringLiteral("Bc_no"));
        BcName = qryBanCi.text(QStringLiteral("Bc_nm"));
    }
    close();
}

void TFrmKQ_BanCiSelect::BtnExitClick()
{
    // Cleared on exit, so an empty BcNo tells the caller that no shift was chosen.
    BcNo.clear();
    BcName.clear();
    close();
}

} // namespace korvane
