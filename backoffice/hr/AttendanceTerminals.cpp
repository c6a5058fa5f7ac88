/*
 * Builds and runs three HR windows: the terminal registry with its device commands, the manual
 * punch collection, and the writing of an employee's card number to a terminal. The constructors
 * lay out the widgets, bind the grids to their datasets and wire the buttons; FormShow then opens
 * the data. A connect button passes the current qryMachine row, the window's own terminal and its
 * link to ConnectTerminal, and later commands address link.machine. In the registry and collection
 * windows a command is refused until LinkedToCurrent accepts the link for the current row. Results
 * come back as return values or exceptions and are turned into operator messages here.
 */
#include "AttendanceTerminals.h"

#include "HrWidgets.h"
#include "PunchCollection.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DataModules.h"
#include "db/ErrorLog.h"
#include "ui/BaseWindowParts.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/FieldBinder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Gives the device commands one look: a plain hrui button with a minimum height of 44 pixels. The
// object name matters as well as the caption, since the widget can be looked up by it.
QPushButton* terminalButton(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = hrui::button(parent, name, caption);
    b->setMinimumHeight(44);
    return b;
}

} // namespace

// The grid keeps working on the caller's dataset, so moving through the grid moves the row that
// the window's commands read. The ComNumber column serves both kinds of link: it shows a COM name
// for a serial terminal and a port number for a network one.
void showMachineGrid(DbGrid* grid, Dataset* machines)
{
    grid->setDataset(machines, {{"MachineID", "机号"},
                                {"MachineName", "机器名称"},
                                {"LinkMode", "通信方式"},
                                {"IPaddress", "IP 地址"},
                                {"ComNumber", "端口号"},
                                {"LinkRate", "波特率"},
                                {"Administrator", "责任人"}});
    // The commands act on a terminal, not on a cell, so a click marks the whole row.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
}

// ---- Registry -------------------------------------------------------------------------

TFrmKQ_ZwjConfig::TFrmKQ_ZwjConfig(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), qryMachine(&ctx.branch()), logic(ctx), terminal(createAttendanceTerminal(ctx))
{
    setObjectName(QStringLiteral("TFrmKQ_ZwjConfig"));
    setWindowTitle(QStringLiteral("中控指纹机设置"));
    // Relies on Panel1 having a box layout, because the cast gives null for another kind and tools
    // is used directly afterwards.
    auto* tools = qobject_cast<QBoxLayout*>(Panel1->layout());
    btnAdd = addPanelButton(Panel1, tools, QStringLiteral("btnAdd"), QStringLiteral("新增"));
    // Moves the new button to the front of the row, ahead of the buttons the base window put
    // there.
    tools->insertWidget(0, btnAdd);
    // The binder is a child of the window, so Qt deletes it with the window; it is created before
    // the editors because the bind calls below need it.
    m_binder = new FieldBinder(&qryMachine, this);

    pgc->setTabText(0, QStringLiteral("设备登记"));
    auto* v = new QVBoxLayout(TabSheet1);
    auto* form = new QGridLayout;
    EdtMachineID = hrui::edit(TabSheet1, QStringLiteral("EdtMachineID"));
    EdtMachineName = hrui::edit(TabSheet1, QStringLiteral("EdtMachineName"));
    cmbLinkMode = hrui::combo(TabSheet1, QStringLiteral("cmbLinkMode"),
                              hrui::names({QString::fromLatin1(LinkModeSerial), QString::fromLatin1(LinkModeTcp)}));
    EdtIPAddress = hrui::edit(TabSheet1, QStringLiteral("EdtIPAddress"));
    EdtPort = hrui::edit(TabSheet1, QStringLiteral("EdtPort"));
    // Offers COM1 to COM16. The stored text keeps this form because SerialPortNumber takes the
    // number out of it, for example 12 from "COM12".
    QStringList ports;
    for (int n = 1; n <= 16; ++n)
        ports << QStringLiteral("COM%1").arg(n);
    cmbComNumber = hrui::combo(TabSheet1, QStringLiteral("cmbComNumber"), hrui::names(ports));
    cmbLinkRate = hrui::combo(TabSheet1, QStringLiteral("cmbLinkRate"),
                              hrui::names({QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                                           QStringLiteral("57600"), QStringLiteral("115200")}));
    EdtAdministrator = hrui::edit(TabSheet1, QStringLiteral("EdtAdministrator"));
    // The person in charge is shown from the row and cannot be typed here.
    EdtAdministrator->setReadOnly(true);
    m_binder->bindText(EdtMachineID, QStringLiteral("MachineID"), 10);
    m_binder->bindText(EdtMachineName, QStringLiteral("MachineName"), 50);
    m_binder->bindText(EdtIPAddress, QStringLiteral("IPaddress"), 50);
    // EdtPort and cmbComNumber are bound to the same ComNumber field. Which of the two the
    // operator sees depends on LinkMode, so a change of mode also changes what the field's text
    // means.
    m_binder->bindText(EdtPort, QStringLiteral("ComNumber"), 20);
    m_binder->bindCombo(cmbComNumber, QStringLiteral("ComNumber"));
    m_binder->bindCombo(cmbLinkRate, QStringLiteral("LinkRate"));
    m_binder->bindText(EdtAdministrator, QStringLiteral("Administrator"));
    hrui::place(form, 0, 0, QStringLiteral("机号"), EdtMachineID);
    hrui::place(form, 0, 1, QStringLiteral("设备名称"), EdtMachineName);
    hrui::place(form, 1, 0, QStringLiteral("通讯方式"), cmbLinkMode);
    hrui::place(form, 1, 1, QStringLiteral("责任人"), EdtAdministrator);
    auto* ipCaption = new QLabel(QStringLiteral("IP 地址"), TabSheet1);
    auto* portCaption = new QLabel(QStringLiteral("端口"), TabSheet1);
    auto* comCaption = new QLabel(QStringLiteral("端口"), TabSheet1);
    auto* rateCaption = new QLabel(QStringLiteral("波特率"), TabSheet1);
    form->addWidget(ipCaption, 2, 0);
    form->addWidget(EdtIPAddress, 2, 1);
    form->addWidget(portCaption, 2, 2);
    form->addWidget(EdtPort, 2, 3);
    form->addWidget(comCaption, 3, 0);
    form->addWidget(cmbComNumber, 3, 1);
    form->addWidget(rateCaption, 3, 2);
    form->addWidget(cmbLinkRate, 3, 3);
    // The captions are in these lists with their editors, so layoutLinkMode hides a whole form row
    // and no label is left without its field. A widget added for one kind of link belongs in the
    // matching list.
    m_tcpWidgets = {ipCaption, EdtIPAddress, portCaption, EdtPort};
    m_serialWidgets = {comCaption, cmbComNumber, rateCaption, cmbLinkRate};
    btnConnect = terminalButton(TabSheet1, QStringLiteral("btnConnect"), QStringLiteral("连接..."));
    form->addWidget(btnConnect, 4, 3);
    v->addLayout(form);
    DBGrid1 = hrui::grid(TabSheet1, QStringLiteral("DBGrid1"));
    showMachineGrid(DBGrid1, &qryMachine);
    v->addWidget(DBGrid1, 1);

    TabSheet2 = new QWidget(pgc);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pgc->addTab(TabSheet2, QStringLiteral("设备管理"));
    auto* m = new QGridLayout(TabSheet2);
    btnSyncTime = terminalButton(TabSheet2, QStringLiteral("btnSyncTime"), QStringLiteral("同步时间"));
    btnClearLog = terminalButton(TabSheet2, QStringLiteral("btnClearLog"), QStringLiteral("清除考勤记录"));
    btnClearData = terminalButton(TabSheet2, QStringLiteral("btnClearData"), QStringLiteral("清除所有数据"));
    btnRestart = terminalButton(TabSheet2, QStringLiteral("btnRestart"), QStringLiteral("重新启动"));
    btnReadInfo = terminalButton(TabSheet2, QStringLiteral("btnReadInfo"), QStringLiteral("读取信息"));
    int col = 0;
    for (QPushButton* b : {btnSyncTime, btnClearLog, btnClearData, btnRestart, btnReadInfo})
        m->addWidget(b, 0, col++);
    auto* info = new QGroupBox(QStringLiteral("设备信息"), TabSheet2);
    auto* g = new QGridLayout(info);
    // The order is a contract with btnReadInfoClick, which fills infoValues by position: 0 to 5
    // are the counters, 6 the model, 7 the firmware version and 8 the serial number. Moving a
    // caption here means moving the read there.
    const QStringList captions{"用户总数:", "用户容量:", "记录总数:", "记录容量:", "指纹总数:",
                               "指纹容量:", "产品型号:", "固定版本:", "序列号:"};
    for (int i = 0; i < captions.size(); ++i) {
        auto* value = new QLabel(QStringLiteral("-"), info);
        value->setObjectName(QStringLiteral("lblInfo%1").arg(i + 1));
        // Two caption and value pairs share a grid row. Item 3 goes to row 1, caption in column 2
        // and value in column 3; item 8, the last, stands alone in row 4, columns 0 and 1.
        g->addWidget(new QLabel(captions[i], info), i / 2, (i % 2) * 2);
        g->addWidget(value, i / 2, (i % 2) * 2 + 1);
        infoValues << value;
    }
    // Spans the five columns taken by the five command buttons above; a sixth button would need a
    // wider span.
    m->addWidget(info, 1, 0, 1, 5);
    // Row 2 is empty and takes the spare height, which keeps the buttons and the information box
    // at the top of the tab.
    m->setRowStretch(2, 1);

    // The activated signal comes from the operator's choice and not from setCurrentText, so
    // showing another row's mode in layoutLinkMode does not put that row into editing.
    connect(cmbLinkMode, &QComboBox::activated, this, [this] {
        guard([this] {
            if (qryMachine.isEmpty())
                return;
            // The combo is not bound through m_binder, so the row has to be put into editing by
            // hand before applyLinkMode changes it.
            if (!qryMachine.isEditing())
                qryMachine.edit();
            MachineRegistry::applyLinkMode(qryMachine, cmbLinkMode->currentText());
            // The row was changed behind the editors, so they are reloaded before the matching
            // ones are shown.
            m_binder->refresh();
            layoutLinkMode();
        });
    });
    // Moving to a row with the other kind of link has to swap the editors too, not just a choice
    // in the combo.
    connect(&qryMachine, &Dataset::rowChanged, this, [this] { layoutLinkMode(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnConnect, &QPushButton::clicked, this, [this] { guard([this] { btnConnectClick(); }); });
    connect(btnSyncTime, &QPushButton::clicked, this, [this] { guard([this] { btnSyncTimeClick(); }); });
    connect(btnClearLog, &QPushButton::clicked, this, [this] { guard([this] { btnClearLogClick(); }); });
    connect(btnClearData, &QPushButton::clicked, this, [this] { guard([this] { btnClearDataClick(); }); });
    connect(btnRestart, &QPushButton::clicked, this, [this] { guard([this] { btnRestartClick(); }); });
    connect(btnReadInfo, &QPushButton::clicked, this, [this] { guard([this] { btnReadInfoClick(); }); });
    resize(900, 620);
}

// The first row opens in editing so that its fields can be changed at once. As a result
// btnAddClick asks for a save until that edit has been posted or cancelled. An empty registry is
// left alone, because it has no row to edit.
void TFrmKQ_ZwjConfig::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    logic.openAttendance(qryMachine);
    if (!qryMachine.isEmpty())
        qryMachine.edit();
    layoutLinkMode();
}

// Brings the combo and the visible editors into line with the current row. Call it after whatever
// changes the row or its LinkMode.
void TFrmKQ_ZwjConfig::layoutLinkMode()
{
    // Serial is the one mode tested for: an empty registry, a blank LinkMode or an unknown text
    // all show the network editors.
    const bool tcp = qryMachine.isEmpty() || qryMachine.text(QStringLiteral("LinkMode")) != QLatin1String(LinkModeSerial);
    {
        const QSignalBlocker block(cmbLinkMode);
        cmbLinkMode->setCurrentText(tcp ? QString::fromLatin1(LinkModeTcp) : QString::fromLatin1(LinkModeSerial));
    }
    for (QWidget* w : m_tcpWidgets)
        w->setVisible(tcp);
    for (QWidget* w : m_serialWidgets)
        w->setVisible(!tcp);
}

// Refuses while a row is being edited, so unsaved changes are neither posted nor dropped by
// appending another row.
void TFrmKQ_ZwjConfig::btnAddClick()
{
    if (qryMachine.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存，再新增!"));
        return;
    }
    logic.appendNew(qryMachine);
    m_binder->refresh();
    layoutLinkMode();
}

// Does nothing when no row is being edited, so a second click after a successful save shows no
// message. A rejected machine number leaves the row in editing for correction.
void TFrmKQ_ZwjConfig::BtnSaveClick()
{
    if (!qryMachine.isEditing())
        return;
    const QString problem = MachineRegistry::checkMachineId(qryMachine.text(QStringLiteral("MachineID")));
    if (!problem.isEmpty()) {
        ctx().prompt().info(problem);
        return;
    }
    try {
        // The number is stored without surrounding blanks, so " 5 " becomes "5". This stands
        // inside the try because a failure to set the value is reported like a failed post.
        qryMachine.setValue(QStringLiteral("MachineID"), qryMachine.text(QStringLiteral("MachineID")).trimmed());
        qryMachine.post();
    } catch (const std::exception& e) {
        // The log gets the cause; the operator sees just that saving failed.
        LogCaughtError(QStringLiteral("saving a terminal"), e);
        ctx().prompt().error(QStringLiteral("保存失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmKQ_ZwjConfig::btnDelClick()
{
    if (qryMachine.isEmpty())
        return;
    // A row that was never posted has nothing to remove from the database, so cancelling the
    // insertion is the whole deletion.
    if (qryMachine.state() == Dataset::State::Insert) {
        qryMachine.cancel();
        return;
    }
    // Pending edits are dropped before the removal, so the dataset is not in the middle of an edit
    // when remove runs.
    if (qryMachine.isEditing())
        qryMachine.cancel();
    qryMachine.remove();
    layoutLinkMode();
}

bool TFrmKQ_ZwjConfig::haveRow()
{
    if (qryMachine.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先登记指纹机!"));
        return false;
    }
    return true;
}

// The row is checked first, so an empty registry asks for a registration and not for a connection.
// A caller must stop on false, as the operator has already been told why.
bool TFrmKQ_ZwjConfig::connectedToRow()
{
    if (!haveRow())
        return false;
    if (!LinkedToCurrent(link, qryMachine)) {
        ctx().prompt().info(QStringLiteral("请先连接考勤机!"));
        return false;
    }
    return true;
}

// The texts begin with "号机" because the number of the connected machine goes in front: for machine
// 3 the message starts "3号机". The number comes from link, not from the editors, which may hold
// unsaved changes.
void TFrmKQ_ZwjConfig::report(bool ok, const QString& success, const QString& failure)
{
    ctx().prompt().info(link.machineId + (ok ? success : failure));
}

// The link is passed along so that ConnectTerminal can record which machine was reached;
// connectedToRow and the commands depend on it later.
void TFrmKQ_ZwjConfig::btnConnectClick()
{
    if (!haveRow())
        return;
    ctx().prompt().info(ConnectTerminal(*terminal, qryMachine, link) ? QStringLiteral("连接成功!")
                                                                    : QStringLiteral("连接失败!"));
}

void TFrmKQ_ZwjConfig::btnSyncTimeClick()
{
    if (connectedToRow())
        report(terminal->SyncDeviceTime(link.machine), QStringLiteral("号机同步时间成功!"),
               QStringLiteral("号机同步时间失败!"));
}

void TFrmKQ_ZwjConfig::btnClearLogClick()
{
    if (connectedToRow())
        report(terminal->ClearDeviceLogs(link.machine), QStringLiteral("号机清除考勤记录成功!"),
               QStringLiteral("号机清除考勤记录失败!"));
}

// The connection is checked before the question, so the operator is not asked to confirm a command
// that could not be sent. Answering no ends it without a message.
void TFrmKQ_ZwjConfig::btnClearDataClick()
{
    if (!connectedToRow() || !ctx().prompt().ask(QStringLiteral("您确定要清空考勤机的所有数据吗?"),
                                                 Prompt::Icon::Question))
        return;
    report(terminal->ClearDeviceData(link.machine), QStringLiteral("号机清除数据成功!"),
           QStringLiteral("号机清除数据失败!"));
}

void TFrmKQ_ZwjConfig::btnRestartClick()
{
    if (connectedToRow())
        terminal->RestartDevice(link.machine);
}

void TFrmKQ_ZwjConfig::btnReadInfoClick()
{
    if (!connectedToRow())
        return;
    // These counters follow the order of the first six captions, not the numeric order of the
    // enum: Users, index 2, goes to label 0 and UserCapacity, index 8, to label 1.
    const TerminalCounter counters[] = {TerminalCounter::Users,        TerminalCounter::UserCapacity,
                                        TerminalCounter::Records,      TerminalCounter::RecordCapacity,
                                        TerminalCounter::Fingerprints, TerminalCounter::FingerprintCapacity};
    int i = 0;
    for (TerminalCounter c : counters) {
        int value = 0;
        // A counter that cannot be read leaves its label as it was, and the others are still
        // tried.
        if (terminal->ReadDeviceStatus(link.machine, int(c), value))
            infoValues[i]->setText(QString::number(value));
        // Advances after a failed read as well; otherwise the next counter would land under the
        // wrong caption.
        ++i;
    }
    QString text;
    if (terminal->ReadProductModel(link.machine, text))
        infoValues[6]->setText(text);
    if (terminal->ReadFirmwareVersion(link.machine, text))
        infoValues[7]->setText(text);
    if (terminal->ReadSerialNumber(link.machine, text))
        infoValues[8]->setText(text);
}

// ---- Collection -----------------------------------------------------------------------

TFrmKQ_ReadZwjData::TFrmKQ_ReadZwjData(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), qryMachine(&ctx.branch()), logic(ctx), terminal(createAttendanceTerminal(ctx))
{
    setObjectName(QStringLiteral("TFrmKQ_ReadZwjData"));
    setWindowTitle(QStringLiteral("中控指纹机数据采集"));
    // This window does not edit the registry, so the inherited delete and save buttons have no
    // work here.
    btnDel->hide();
    BtnSave->hide();
    BtnExit->hide(); // the window's own row of buttons has it
    pgc->setTabText(0, QStringLiteral("数据采集"));
    auto* v = new QVBoxLayout(TabSheet1);
    DBGrid1 = hrui::grid(TabSheet1, QStringLiteral("DBGrid1"));
    showMachineGrid(DBGrid1, &qryMachine);
    v->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    btnConnect = terminalButton(TabSheet1, QStringLiteral("btnConnect"), QStringLiteral("连接考勤机"));
    btnCollect = terminalButton(TabSheet1, QStringLiteral("btnCollect"), QStringLiteral("数据采集"));
    btnClearLog = terminalButton(TabSheet1, QStringLiteral("btnClearLog"), QStringLiteral("清除考勤记录"));
    auto* exit = terminalButton(TabSheet1, QStringLiteral("btnExit"), QStringLiteral("退出"));
    for (QPushButton* b : {btnConnect, btnCollect, btnClearLog, exit})
        buttons->addWidget(b);
    v->addLayout(buttons);
    Memo1 = new QPlainTextEdit(TabSheet1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The progress log takes up room only after the first click on the collect button, which shows
    // it.
    Memo1->hide();
    v->addWidget(Memo1, 1);

    connect(btnConnect, &QPushButton::clicked, this, [this] { guard([this] { btnConnectClick(); }); });
    connect(btnCollect, &QPushButton::clicked, this, [this] { guard([this] { btnCollectClick(); }); });
    connect(btnClearLog, &QPushButton::clicked, this, [this] { guard([this] { btnClearLogClick(); }); });
    connect(exit, &QPushButton::clicked, this, [this] { guard([this] { BtnExitClick(); }); });
    resize(900, 640);
}

void TFrmKQ_ReadZwjData::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    logic.openCollection(qryMachine);
    // Clearing by hand is offered just when the isClear option is "n". The option is read as the
    // window is shown, so a later change takes effect the next time it is shown.
    btnClearLog->setEnabled(CollectionOptions::read(ctx().branch()).isClear == u"n");
}

void TFrmKQ_ReadZwjData::btnConnectClick()
{
    if (qryMachine.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先登记考勤机!"));
        return;
    }
    // With timed collection switched on, no manual connection is made. The option is read at the
    // click, so a change counts without reopening the window.
    if (CollectionOptions::read(ctx().branch()).isAutoCaiJ == u"y") {
        ctx().prompt().info(QStringLiteral("已启用定时采集,无需手动采集!"));
        return;
    }
    ctx().prompt().info(ConnectTerminal(*terminal, qryMachine, link) ? QStringLiteral("连接成功!")
                                                                    : QStringLiteral("连接失败!"));
}

void TFrmKQ_ReadZwjData::btnClearLogClick()
{
    if (qryMachine.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先登记考勤机!"));
        return;
    }
    if (!LinkedToCurrent(link, qryMachine)) {
        ctx().prompt().info(QStringLiteral("请先连接考勤机!"));
        return;
    }
    ctx().prompt().info(link.machineId + (terminal->ClearDeviceLogs(link.machine)
                                              ? QStringLiteral("号机清除考勤记录成功!")
                                              : QStringLiteral("号机清除考勤记录失败!")));
}

// Checks the preconditions from cheap to costly: a registered terminal, a link to it, then staff
// numbers in the database. Nothing is read from the terminal until all three hold.
void TFrmKQ_ReadZwjData::btnCollectClick()
{
    Memo1->show();
    if (qryMachine.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先登记考勤机!"));
        return;
    }
    if (!LinkedToCurrent(link, qryMachine)) {
        ctx().prompt().info(QStringLiteral("请先连接考勤机!"));
        return;
    }
    Db& db = ctx().branch();
    // Collection needs the width of the staff numbers. A width of zero or less is taken to mean
    // that no staff are registered, and the operator is told to enter them first.
    const int width = StaffNumberWidth(db);
    if (width <= 0) {
        ctx().prompt().info(QStringLiteral("未建立人事资料,请先登记人员信息!"));
        return;
    }
    const CollectionOptions options = CollectionOptions::read(db);
    // The backup name depends on the connected machine and the application clock's date; it is
    // fixed before reading starts.
    const QString path = BackupFileName(options, link.machineId, ctx().clock().now().date(), ctx().programDir());
    Memo1->clear();
    // No event loop runs during the collection (its import holds the write lock): the memo
    // is painted line by line instead, and no command can start inside this one.
    const hrui::CommandsPaused paused(this);
    PunchCollection collection(db, operatorSetting(ctx(), QStringLiteral("HotelID")));
    // The lambda uses this window's memo. That is sound because the collection is a local object
    // and ends before the window can.
    collection.message = [this](const QString& line) {
        Memo1->appendPlainText(line);
        // repaint draws at once, whereas update would wait for an event loop that is not running,
        // and the lines would appear together at the end.
        Memo1->repaint();
    };
    try {
        collection.collect(*terminal, link, width, options, path);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("importing punches"), e);
        // Lines already in the memo stay, so the operator can see how far the collection got
        // before the error.
        ctx().prompt().error(QString::fromUtf8(e.what()));
    }
}

// ---- Card writing ---------------------------------------------------------------------

TFrmKQ_EmployeWriteCard::TFrmKQ_EmployeWriteCard(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntHRrightMain(ctx, parent), qryMachine(&ctx.branch()), logic(ctx), employees(ctx.branch()),
      terminal(createAttendanceTerminal(ctx))
{
    setObjectName(QStringLiteral("TFrmKQ_EmployeWriteCard"));
    setWindowTitle(QStringLiteral("员工写卡"));
    pgc->setTabText(0, QStringLiteral("员工写卡"));
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    btnPrintGrid->hide();

    auto* v = new QVBoxLayout(pnlList);
    v->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    dtpWorkDate = hrui::date(pnlList, QStringLiteral("dtpWorkDate"));
    EdtEmployeSN = hrui::edit(pnlList, QStringLiteral("EdtEmployeSN"));
    btnPickEmploye = hrui::button(pnlList, QStringLiteral("btnPickEmploye"), QStringLiteral("..."));
    btnPickEmploye->setMaximumWidth(48);
    top->addWidget(new QLabel(QStringLiteral("上岗日期"), pnlList));
    top->addWidget(dtpWorkDate);
    top->addWidget(new QLabel(QStringLiteral("工号"), pnlList));
    top->addWidget(EdtEmployeSN);
    top->addWidget(btnPickEmploye);
    auto* device = new QGroupBox(QStringLiteral("刷卡设备"), pnlList);
    auto* d = new QHBoxLayout(device);
    btnConnect = terminalButton(device, QStringLiteral("btnConnect"), QStringLiteral("连接..."));
    btnWriteCard = terminalButton(device, QStringLiteral("btnWriteCard"), QStringLiteral("写入工卡号到设备"));
    d->addWidget(btnConnect);
    d->addWidget(btnWriteCard);
    top->addWidget(device);
    top->addStretch();
    v->addLayout(top);
    DBGridMachine = hrui::grid(pnlList, QStringLiteral("DBGridMachine"));
    showMachineGrid(DBGridMachine, &qryMachine);
    DBGridMachine->setMaximumHeight(180);
    v->addWidget(DBGridMachine);
    DBGridEmploye = hrui::grid(pnlList, QStringLiteral("DBGridEmploye"));
    // qryEmploye belongs to the HR data module, not to this window. Opening a list here changes
    // what other users of that dataset see.
    DBGridEmploye->setDataset(&ctx.hrDm().qryEmploye, {{"DepartmentName", "部门名称"},
                                                       {"EmployeName", "员工姓名"},
                                                       {"WorkDate", "上岗日期"},
                                                       {"ShiftCardCode", "工卡号"},
                                                       {"EmployeSN", "员工工号"}});
    DBGridEmploye->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->addWidget(DBGridEmploye, 1);

    connect(Tv, &QTreeWidget::currentItemChanged, this, [this] { TvChange(); });
    connect(btnFind, &QToolButton::clicked, this, [this] { guard([this] { btnFindClick(); }); });
    connect(btnPickEmploye, &QPushButton::clicked, this, [this] {
        guard([this] {
            // Written with this-> because the constructor's own ctx parameter hides the method of
            // that name, and the lambda does not capture the parameter.
            TFrmHR_EmployeChoice picker(this->ctx(), this);
            this->ctx().dialogs().exec(picker);
            // An empty choice keeps the number already in the field. A picked number is just
            // filled in; the search still waits for the find button.
            if (!picker.EmployeSN.isEmpty())
                EdtEmployeSN->setText(picker.EmployeSN);
        });
    });
    connect(btnConnect, &QPushButton::clicked, this, [this] { guard([this] { btnConnectClick(); }); });
    connect(btnWriteCard, &QPushButton::clicked, this, [this] { guard([this] { btnWriteCardClick(); }); });
    resize(1280, 720);
}

// Gives the date as text with a four-digit year and two-digit month and day, or an empty string
// for an invalid date. The three employee queries share it, so they apply the same cut-off text.
QString TFrmKQ_EmployeWriteCard::workDate() const
{
    return dtpWorkDate->date().isValid() ? dtpWorkDate->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

void TFrmKQ_EmployeWriteCard::FormShow()
{
    TFrmPub_UntHRrightMain::FormShow();
    logic.openAll(qryMachine);
    // The date has to be set before the employees are opened, because workDate reads it back from
    // the editor.
    dtpWorkDate->setDate(ctx().clock().now().date());
    employees.openBranch(ctx().hrDm().qryEmploye, operatorSetting(ctx(), QStringLiteral("HotelID")), workDate());
}

// Runs on tree selection and not through guard, so it handles its own exceptions. The current item
// can be null, for instance when the tree is emptied, and then nothing is listed.
void TFrmKQ_EmployeWriteCard::TvChange()
{
    QTreeWidgetItem* node = Tv->currentItem();
    if (!node)
        return;
    // A node change that cannot be listed leaves the list as it was.
    try {
        // The node's key is kept in the item's UserRole data; the visible caption plays no part in
        // the query.
        employees.openNode(ctx().hrDm().qryEmploye, node->data(0, Qt::UserRole).toString(), workDate());
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("listing employees of a node"), e);
    }
}

// Searches by the typed number without surrounding blanks, together with the operator's HotelID
// and the chosen date. The selected tree node is not part of this search.
void TFrmKQ_EmployeWriteCard::btnFindClick()
{
    employees.openSearch(ctx().hrDm().qryEmploye, operatorSetting(ctx(), QStringLiteral("HotelID")), workDate(),
                         EdtEmployeSN->text().trimmed());
}

void TFrmKQ_EmployeWriteCard::btnConnectClick()
{
    if (qryMachine.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请先登记指纹机!"));
        return;
    }
    ctx().prompt().info(ConnectTerminal(*terminal, qryMachine, link) ? QStringLiteral("连接成功!")
                                                                    : QStringLiteral("连接失败!"));
}

void TFrmKQ_EmployeWriteCard::btnWriteCardClick()
{
    const Dataset& e = ctx().hrDm().qryEmploye;
    // Starts as Failed so that an exception, which skips the assignment below, ends in the same
    // message as a write the terminal refused.
    CardWrite result = CardWrite::Failed;
    try {
        // Passes whether there is an employee row at all, so WriteEmployeeCard can tell an empty
        // list (NoEmployee) from an employee without a card number (NoCard).
        result = WriteEmployeeCard(*terminal, link.machine, !e.isEmpty(), e.text(QStringLiteral("EmployeSN")),
                                   e.text(QStringLiteral("EmployeName")), e.text(QStringLiteral("ShiftCardCode")));
    } catch (const std::exception& ex) {
        // A link that breaks during writing is logged here, and the switch below still gives the
        // operator an answer.
        LogCaughtError(QStringLiteral("writing a card to a terminal"), ex);
    }
    switch (result) {
    case CardWrite::NoEmployee: ctx().prompt().info(QStringLiteral("请选择员工!")); break;
    case CardWrite::NoCard: ctx().prompt().info(QStringLiteral("员工卡号为空,请重新选择!")); break;
    case CardWrite::Written: ctx().prompt().info(QStringLiteral("写入成功!")); break;
    case CardWrite::Failed: ctx().prompt().info(QStringLiteral("写入失败!")); break;
    }
}

} // namespace korvane
