/*
 * Drives a door controller by hand or through a scripted test, from a window whose buttons run
 * commands over the link. The constructor builds the widgets, creates m_dev, loads program.Ini,
 * opens the port and refills the card list. A typical command calls begin, sends its request
 * through m_dev, sets m_lastResult and m_success, adds a line to LstValue and calls end. Data for
 * a download is first collected in a list or in m_week, then staged row by row in m_dev and sent
 * by one write call. The automatic test calls the same click handlers, with m_testMode and
 * m_silent changing what they ask and show.
 */
#include "DoorTester.h"

#include "TesterSettings.h"
#include "db/ErrorLog.h"
#include "gate/controller/GateLinkSettings.h"
#include "gate/controller/LinkDoorController.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace korvane {

using namespace doortester;

namespace {

// The window widths without and with PnlTabs. CmdExtendClick switches between them and shifts the
// window by kMoveLeft, about half of the difference: (1017 - 570) / 2 = 223.5, so the middle of
// the window stays in place to within a pixel.
constexpr int kNarrowWidth = 570;
constexpr int kWideWidth = 1017;
constexpr int kMoveLeft = 224;
// Shared by the code that writes the test options and the code that reads them, so that a stored
// value is found again at the next start.
const QString kAutoSection = QStringLiteral("AutomatismTest");

QString programIni(AppContext& ctx)
{
    return ctx.programFile(QStringLiteral("program.Ini"));
}

QString cardsIni(AppContext& ctx)
{
    return ctx.programFile(QStringLiteral("Cards.Ini"));
}

// Makes a flat table out of a tree widget: the top-level items are the rows. Several handlers also
// keep coded texts for the device as Qt::UserRole data on the columns, so a column's position
// matters beyond its heading.
QTreeWidget* listView(QWidget* parent, const QString& name, const QStringList& heads,
                      const QList<int>& widths)
{
    auto* t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->setRootIsDecorated(false);
    t->setHeaderLabels(heads);
    for (int i = 0; i < widths.size(); ++i)
        t->setColumnWidth(i, widths[i]);
    return t;
}

// The texts start at 00 without gaps, so in a combo box filled from them the index equals the
// number shown. loadWeekday depends on that.
QStringList twoDigits(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    return out;
}

} // namespace

// The order of the steps matters. The widgets come first because everything later writes to them.
// m_dev must exist before readSettings, which ends by opening the port. loadCardsIni follows
// readSettings because it adds cards through CmdCardAddClick, which takes the expiry date, the
// limits and the device type from the widgets.
TFrmTest::TFrmTest(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_week(defaultWeekSlices())
{
    setObjectName(QStringLiteral("TFrmTest"));
    setWindowFlags(Qt::Window);
    IniFile program(programIni(ctx));
    setWindowTitle(program.readString(QStringLiteral("System"), QStringLiteral("Caption"),
                                      QStringLiteral("NULL")));
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSize(9);
    setFont(f);
    // High enough that the window and its title bar stay on a 1366x768 screen.
    setGeometry(180, 60, 933, 599);
    setFixedHeight(599);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    auto* left = new QWidget(this);
    // 570 less the two margins of 6 gives 558, so the left part fills the narrow window and
    // PnlTabs gets what the wide one adds.
    left->setFixedWidth(kNarrowWidth - 12);
    row->addWidget(left);
    PnlTabs = new QWidget(this);
    PnlTabs->setObjectName(QStringLiteral("PnlTabs"));
    row->addWidget(PnlTabs, 1);
    buildLeft(left);
    buildTabs(PnlTabs);

    TmrShowTime = new QTimer(this);
    TmrShowTime->setObjectName(QStringLiteral("TmrShowTime"));
    TmrShowTime->setInterval(1000);
    auto showTime = [this] {
        LblTime->setText(this->ctx().clock().now().toString(u"yyyy-MM-dd HH:mm:ss"));
    };
    connect(TmrShowTime, &QTimer::timeout, this, showTime);
    // Called once directly, as the timer's first tick comes only after a second and the label
    // would be empty until then.
    showTime();
    TmrShowTime->start();
    // This timer and the two after it are only set up here; CmdWatchClick, CmdBeginReadClick and
    // CmdBeginTestClick start them.
    TmrWatch = new QTimer(this);
    TmrWatch->setObjectName(QStringLiteral("TmrWatch"));
    TmrWatch->setInterval(500);
    connect(TmrWatch, &QTimer::timeout, this, [this] { TmrWatchTimer(); });
    TmrReadLog = new QTimer(this);
    TmrReadLog->setObjectName(QStringLiteral("TmrReadLog"));
    TmrReadLog->setInterval(1000);
    connect(TmrReadLog, &QTimer::timeout, this, [this] { TmrReadLogTimer(); });
    TrmAutTest = new QTimer(this);
    TrmAutTest->setObjectName(QStringLiteral("TrmAutTest"));
    TrmAutTest->setInterval(10);
    connect(TrmAutTest, &QTimer::timeout, this, [this] { TrmAutTestTimer(); });

    // The link settings are read at each opening, so a port edited in program.Ini counts.
    gate::protectPlainLinkKey(program, ctx.secretKeyFile());
    // Both protect calls come before the controller is made, so that its first look at program.Ini
    // finds the file as they leave it.
    protectPlainExtraPassword(program, ctx.secretKeyFile());
    const QString file = programIni(ctx);
    const QString keyFile = ctx.secretKeyFile();
    // The lambda keeps its own copies of the two paths, since it can be called long after this
    // constructor's locals are gone.
    m_dev = std::make_unique<gate::LinkDoorController>(
        [file, keyFile](int port) { return gate::readGateLink(IniFile(file), keyFile, port); });
    m_dev->now = [this] { return this->ctx().clock().now(); };
    // Must come before readSettings: openPort enables the commands when the port opens, and this
    // line would switch them off again.
    enableCommands(false);
    readSettings();
    QApplication::setApplicationDisplayName(windowTitle());
    CmdExtendClick();
    loadCardsIni();
    // loadCardsIni sets this box anew for each stored card, so it is put back to its starting
    // state afterwards.
    ChkExtraPassword->setChecked(true);
}

TFrmTest::~TFrmTest() = default;

// Builds the input fields, the result list, the command buttons and the options of the automatic
// test. Whatever goes into m_commands is switched by enableCommands. CmdPort, CmdClear, CmdExtend
// and CmdExit stay out of it, so that with no port open the user can still open one, or resize and
// close the window.
void TFrmTest::buildLeft(QWidget* host)
{
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    auto field = [host](const QString& name, bool readOnly) {
        auto* e = new QLineEdit(host);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        if (readOnly)
            e->setStyleSheet(QStringLiteral("background: palette(window);"));
        return e;
    };
    auto* fields = new QGridLayout;
    TxtEquptAddr = field(QStringLiteral("TxtEquptAddr"), true);
    TxtValue = field(QStringLiteral("TxtValue"), false);
    TxtCommName = field(QStringLiteral("TxtCommName"), true);
    // The step that the automatic test adds to the current address: at address 12 with a step of 1
    // it offers 13.
    TxtAddNum = field(QStringLiteral("TxtAddNum"), false);
    TxtAddNum->setMaxLength(3);
    TxtAddNum->setText(QStringLiteral("1"));
    TxtAddNum->setFixedWidth(40);
    fields->addWidget(new QLabel(QStringLiteral("已选设备地址码:"), host), 0, 0);
    fields->addWidget(TxtEquptAddr, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("递增"), host), 0, 2);
    fields->addWidget(TxtAddNum, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("输入参数："), host), 1, 0);
    fields->addWidget(TxtValue, 1, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("当前使用端口:"), host), 2, 0);
    fields->addWidget(TxtCommName, 2, 1);
    LblTime = new QLabel(host);
    LblTime->setObjectName(QStringLiteral("LblTime"));
    fields->addWidget(LblTime, 2, 2, 1, 2);
    grid->addLayout(fields, 0, 0, 1, 2);

    auto* results = new QVBoxLayout;
    results->addWidget(new QLabel(QStringLiteral("操作结果："), host));
    LstValue = new QListWidget(host);
    LstValue->setObjectName(QStringLiteral("LstValue"));
    results->addWidget(LstValue, 1);
    grid->addLayout(results, 1, 0);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);
    // A clicked result line becomes the input, so it can serve as the parameter of the next
    // command.
    connect(LstValue, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { TxtValue->setText(i->text()); });
    connect(LstValue, &QListWidget::itemDoubleClicked, this, [this] { LstValue->clear(); });

    auto* side = new QVBoxLayout;
    auto* combos = new QGridLayout;
    CmbDoorPort = new QComboBox(host);
    CmbDoorPort->setObjectName(QStringLiteral("CmbDoorPort"));
    // The entry for no port comes first, which makes the index the door number and 0 the case
    // without one. CmdOpenDoorClick and program.Ini use the index as it is.
    CmbDoorPort->addItem(QStringLiteral("无端口"));
    for (int d = 1; d <= 5; ++d)
        CmbDoorPort->addItem(QStringLiteral("门 %1").arg(d));
    CmbEquptType = new QComboBox(host);
    CmbEquptType->setObjectName(QStringLiteral("CmbEquptType"));
    // The order must match the values of EquptType, because equptType casts the index and
    // program.Ini stores it. An entry put in the middle would change the meaning of settings
    // already stored.
    CmbEquptType->addItems({QStringLiteral("DV2000系列"), QStringLiteral("DV2046系列"),
                            QStringLiteral("DV2046L"), QStringLiteral("DV2046M")});
    combos->addWidget(new QLabel(QStringLiteral("开门端口："), host), 0, 0);
    combos->addWidget(CmbDoorPort, 0, 1);
    combos->addWidget(new QLabel(QStringLiteral("设备类型："), host), 1, 0);
    combos->addWidget(CmbEquptType, 1, 1);
    side->addLayout(combos);
    // Connected after the entries are added: the first entry changes the current index, and
    // ChkExtraPassword does not exist until buildTabs has run.
    connect(CmbEquptType, &QComboBox::currentIndexChanged, this,
            [this](int i) { ChkExtraPassword->setVisible(i == int(EquptType::Dv2046M)); });
    m_commands << CmbDoorPort << CmbEquptType;

    auto* buttons = new QGridLayout;
    int n = 0;
    // Makes a button and puts it into the next cell of a grid two columns wide: n = 5 gives row 2,
    // column 1. A null handler leaves the connection to the caller, and a false command keeps the
    // button out of m_commands.
    auto button = [&](QPushButton*& b, const QString& name, const QString& caption,
                      void (TFrmTest::*handler)(), bool command = true) {
        b = new QPushButton(caption, host);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setMinimumHeight(26);
        buttons->addWidget(b, n / 2, n % 2);
        ++n;
        // The slot copies handler, because the parameters of this lambda are gone when the click
        // comes.
        if (handler)
            connect(b, &QPushButton::clicked, this,
                    [this, handler] { guard([this, handler] { (this->*handler)(); }); });
        if (command)
            m_commands << b;
    };
    button(CmdPort, QStringLiteral("CmdPort"), QStringLiteral("打开串口"), &TFrmTest::CmdPortClick,
           false);
    button(CmdClosePort, QStringLiteral("CmdClosePort"), QStringLiteral("关闭串口"),
           &TFrmTest::CmdClosePortClick);
    button(CmdGetAddr, QStringLiteral("CmdGetAddr"), QStringLiteral("获得设备信息"),
           &TFrmTest::CmdGetAddrClick);
    button(CmdWriteAddr, QStringLiteral("CmdWriteAddr"), QStringLiteral("更改地址码(&A)"),
           &TFrmTest::CmdWriteAddrClick);
    button(CmdReadST, QStringLiteral("CmdReadST"), QStringLiteral("读系统时间(&T)"),
           &TFrmTest::CmdReadSTClick);
    button(CmdWriteST, QStringLiteral("CmdWriteST"), QStringLiteral("写系统时间(&R)"),
           &TFrmTest::CmdWriteSTClick);
    button(CmdOpenDoor, QStringLiteral("CmdOpenDoor"), QStringLiteral("远程开门(&O)"),
           &TFrmTest::CmdOpenDoorClick);
    button(CmdOpenDoorTime, QStringLiteral("CmdOpenDoorTime"), QStringLiteral("开门保持时间(&S)"),
           &TFrmTest::CmdOpenDoorTimeClick);
    button(CmdFormat, QStringLiteral("CmdFormat"), QStringLiteral("格式化设备(&F)"),
           &TFrmTest::CmdFormatClick);
    button(CmdSearchEqupt, QStringLiteral("CmdSearchEqupt"), QStringLiteral("搜索设备(&H)"),
           &TFrmTest::CmdSearchEquptClick);
    button(CmdReadSRF, QStringLiteral("CmdReadSRF"), QStringLiteral("读系统日志(&L)"),
           &TFrmTest::CmdReadSRFClick);
    button(CmdGetRecordCount, QStringLiteral("CmdGetRecordCount"), QStringLiteral("获得记录总数"),
           &TFrmTest::CmdGetRecordCountClick);
    button(CmdWatch, QStringLiteral("CmdWatch"), QStringLiteral("开启监控"),
           &TFrmTest::CmdWatchClick);
    button(CmdBeginRead, QStringLiteral("CmdBeginRead"), QStringLiteral("开始自动提取"),
           &TFrmTest::CmdBeginReadClick);
    button(CmdClear, QStringLiteral("CmdClear"), QStringLiteral("清除(&C)"), nullptr, false);
    connect(CmdClear, &QPushButton::clicked, this, [this] { LstValue->clear(); });
    button(CmdExtend, QStringLiteral("CmdExtend"), QStringLiteral("扩展  >>"),
           &TFrmTest::CmdExtendClick, false);
    button(CmdExit, QStringLiteral("CmdExit"), QStringLiteral("退出(&E)"), nullptr, false);
    connect(CmdExit, &QPushButton::clicked, this, [this] { close(); });
    side->addLayout(buttons);
    ChkReaordAll = new QCheckBox(QStringLiteral("读取全部日志"), host);
    ChkReaordAll->setObjectName(QStringLiteral("ChkReaordAll"));
    side->addWidget(ChkReaordAll);
    m_commands << ChkReaordAll;
    // clicked is sent for a user's click but not for setChecked, so readSettings can load the
    // boxes without writing them back to program.Ini. The option boxes below rely on the same.
    connect(ChkReaordAll, &QCheckBox::clicked, this, [this](bool on) {
        writeOption(QStringLiteral("ReadData"), QStringLiteral("ReadDataAll"), on);
    });

    auto* group = new QGroupBox(QStringLiteral("自动测试"), host);
    auto* g = new QGridLayout(group);
    // Describes a check box of the automatic test. The key has two uses: it names the setting in
    // program.Ini and, with Chk in front, the box itself. readSettings gets the key back from the
    // object name, so the two must stay in step.
    struct Option {
        QCheckBox** box;
        const char* key;
        const char* caption;
    };
    const Option options[] = {
        {&ChkCreatAddr, "CreatAddr", "创建地址码"},
        {&ChkWriteTime, "WriteTime", "更新设备时钟"},
        {&ChkMemorizer, "Memorizer", "测试存储器"},
        {&ChkOpenDoorBut, "OpenDoorBut", "出门开关测试"},
        {&ChkCompareTime, "CompareTime", "时钟比较测试"},
        {&ChkReadData, "ReadData", "读卡记录"},
        {&ChkDoorState, "DoorState", "门磁开关测试"},
        {&ChkReaderPor, "ReaderPor", "读卡端口测试"},
        {&ChkOutPort, "OutPort", "控制输出测试"},
        {&ChkNext, "Next", "完后测下台"},
    };
    int k = 0;
    for (const Option& o : options) {
        auto* box = new QCheckBox(QString::fromUtf8(o.caption), group);
        box->setObjectName(QStringLiteral("Chk") + QLatin1String(o.key));
        *o.box = box;
        g->addWidget(box, k / 2, k % 2);
        ++k;
        const QString key = QLatin1String(o.key);
        connect(box, &QCheckBox::clicked, this,
                [this, key](bool on) { writeOption(kAutoSection, key, on); });
        m_commands << box;
    }
    // After ten boxes k is 10, so this row is 5 and the button's is 6. With an odd number of
    // boxes, k / 2 would still be the row of the last box and the label would land on it.
    g->addWidget(new QLabel(QStringLiteral("测试卡数据："), group), k / 2, 0);
    TxtTestCard = new QLineEdit(group);
    TxtTestCard->setObjectName(QStringLiteral("TxtTestCard"));
    // Ten digits hold the largest 32-bit number, 4294967295.
    TxtTestCard->setMaxLength(10);
    g->addWidget(TxtTestCard, k / 2, 1);
    CmdBeginTest = new QPushButton(QStringLiteral("自动测试"), group);
    CmdBeginTest->setObjectName(QStringLiteral("CmdBeginTest"));
    CmdBeginTest->setAutoDefault(false);
    CmdBeginTest->setMinimumHeight(26);
    g->addWidget(CmdBeginTest, k / 2 + 1, 0, 1, 2);
    connect(CmdBeginTest, &QPushButton::clicked, this,
            [this] { guard([this] { CmdBeginTestClick(); }); });
    m_commands << TxtTestCard << CmdBeginTest;
    side->addWidget(group);
    side->addStretch(1);
    grid->addLayout(side, 1, 1);
}

// Builds the tab pages as panels stacked in one area, of which TabSetChange shows one. The panels
// must be created in the order of the tab titles, since the tab's index is used as the index into
// TabPanels.
void TFrmTest::buildTabs(QWidget* host)
{
    auto* v = new QVBoxLayout(host);
    v->setContentsMargins(0, 0, 0, 0);
    TabSet = new QTabBar(host);
    TabSet->setObjectName(QStringLiteral("TabSet"));
    for (const char* t :
         {"下载节假日", "下载时间段", "下载用户卡片", "设置开门密码", "记录操作", "其他函数"})
        TabSet->addTab(QString::fromUtf8(t));
    TabSet->setFixedHeight(30);
    TabSet->setUsesScrollButtons(false);
    TabSet->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 4px 5px; }"));
    v->addWidget(TabSet);
    auto* area = new QWidget(host);
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    v->addWidget(area, 1);
    // Registers the panel twice: in TabPanels for switching pages and in m_commands, where
    // disabling it disables all the widgets inside. TabSet is not in m_commands, so the pages can
    // be looked through with no port open.
    auto panel = [&](const QString& name) {
        auto* p = new QWidget(area);
        p->setObjectName(name);
        stack->addWidget(p);
        TabPanels << p;
        m_commands << p;
        return p;
    };
    // Unlike the helper in buildLeft, this one leaves the placing to the caller and does not touch
    // m_commands, as the panel around the button is already in it.
    auto button = [this](QWidget* parent, QPushButton*& b, const QString& name,
                         const QString& caption, void (TFrmTest::*handler)()) {
        b = new QPushButton(caption, parent);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setMinimumHeight(26);
        if (handler)
            connect(b, &QPushButton::clicked, this,
                    [this, handler] { guard([this, handler] { (this->*handler)(); }); });
        return b;
    };
    const QDate today = ctx().clock().now().date();

    // Holidays.
    QWidget* p = panel(QStringLiteral("PnlHoliday"));
    auto* g = new QGridLayout(p);
    DtpHoliday = new QDateEdit(today, p);
    DtpHoliday->setObjectName(QStringLiteral("DtpHoliday"));
    DtpHoliday->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The box offers dates from 2000 on, but CmdHolidayAddClick accepts them only from 2006.
    DtpHoliday->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    CmbHolidayLength = new QComboBox(p);
    CmbHolidayLength->setObjectName(QStringLiteral("CmbHolidayLength"));
    CmbHolidayLength->addItems(
        {QStringLiteral("上午"), QStringLiteral("下午"), QStringLiteral("全天")});
    CmbHolidayLength->setCurrentIndex(2);
    ChkEveryYear = new QCheckBox(QStringLiteral("常年有效"), p);
    ChkEveryYear->setObjectName(QStringLiteral("ChkEveryYear"));
    g->addWidget(new QLabel(QStringLiteral("节假日日期："), p), 0, 0);
    g->addWidget(DtpHoliday, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("节假日长度："), p), 1, 0);
    g->addWidget(CmbHolidayLength, 1, 1);
    g->addWidget(ChkEveryYear, 2, 1);
    LstHoliday = listView(p, QStringLiteral("LstHoliday"),
                          {QStringLiteral("编号"), QStringLiteral("日期"), QStringLiteral("长度")},
                          {60, 120, 60});
    g->addWidget(LstHoliday, 3, 0, 1, 3);
    auto* hb = new QHBoxLayout;
    hb->addWidget(button(p, CmdHolidayClear, QStringLiteral("CmdHolidayClear"),
                         QStringLiteral("清除"), nullptr));
    connect(CmdHolidayClear, &QPushButton::clicked, this, [this] { LstHoliday->clear(); });
    hb->addWidget(button(p, CmdHolidayAdd, QStringLiteral("CmdHolidayAdd"), QStringLiteral("添加"),
                         &TFrmTest::CmdHolidayAddClick));
    hb->addWidget(button(p, CmdHolidayDown, QStringLiteral("CmdHolidayDown"),
                         QStringLiteral("下载节假日"), &TFrmTest::CmdHolidayDownClick));
    g->addLayout(hb, 4, 0, 1, 3);

    // Time slices.
    p = panel(QStringLiteral("PnlTimeSlice"));
    g = new QGridLayout(p);
    CmbWeekday = new QComboBox(p);
    CmbWeekday->setObjectName(QStringLiteral("CmbWeekday"));
    CmbWeekday->addItems({QStringLiteral("星期一"), QStringLiteral("星期二"),
                          QStringLiteral("星期三"), QStringLiteral("星期四"),
                          QStringLiteral("星期五"), QStringLiteral("星期六"),
                          QStringLiteral("星期日")});
    g->addWidget(CmbWeekday, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("起始时间"), p), 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("终止时间"), p), 1, 3, 1, 2);
    // Each slice has four boxes: hour and minute of its start, then hour and minute of its end.
    // They are appended in pairs, so slice s has its hour at s * 2 and its minute at s * 2 + 1 of
    // either list; for the third slice, s = 2, these are entries 4 and 5.
    for (int s = 0; s < 4; ++s) {
        g->addWidget(new QLabel(QStringLiteral("时间段%1").arg(s + 1), p), s + 2, 0);
        for (int part = 0; part < 4; ++part) {
            auto* c = new QComboBox(p);
            c->setObjectName(QStringLiteral("CmbSlice%1_%2").arg(s + 1).arg(part));
            // Even parts are hours and odd parts are minutes.
            c->addItems(twoDigits(part % 2 == 0 ? 24 : 60));
            g->addWidget(c, s + 2, part + 1);
            (part < 2 ? CmbSliceBegin : CmbSliceEnd).append(c);
        }
    }
    auto* sb = new QHBoxLayout;
    sb->addWidget(button(p, CmdSliceAdd, QStringLiteral("CmdSliceAdd"),
                         QStringLiteral("添加到时间段"), &TFrmTest::CmdSliceAddClick));
    sb->addWidget(button(p, CmdSliceDown, QStringLiteral("CmdSliceDown"),
                         QStringLiteral("下载时间段"), &TFrmTest::CmdSliceDownClick));
    g->addLayout(sb, 6, 0, 1, 5);
    auto* note = new QLabel(QStringLiteral("注：DV2000系列硬件最大可以设置八组时间段。\r\n这里为了"
                                           "方便操作等关系，调试时只可以设置时间段组一。\r\n"
                                           "在下载用户卡片时的时间段是否有效也是针对时间组一的。"),
                            p);
    note->setWordWrap(true);
    g->addWidget(note, 7, 0, 1, 5);
    g->setRowStretch(8, 1);
    // Connected once all the boxes exist, because loadWeekday sets their indexes. The direct call
    // then fills them for the first day.
    connect(CmbWeekday, &QComboBox::currentIndexChanged, this, [this](int d) { loadWeekday(d); });
    loadWeekday(0);

    // User cards.
    p = panel(QStringLiteral("PnlCards"));
    g = new QGridLayout(p);
    TxtCard = new QLineEdit(p);
    TxtCard->setObjectName(QStringLiteral("TxtCard"));
    TxtCard->setMaxLength(10);
    TxtPassword = new QLineEdit(p);
    TxtPassword->setObjectName(QStringLiteral("TxtPassword"));
    // Six digits match the 999999 at which CmdCardAddClick caps the password.
    TxtPassword->setMaxLength(6);
    TxtPassword->setEchoMode(QLineEdit::Password);
    DtpValid = new QDateEdit(today.addDays(365), p);
    DtpValid->setObjectName(QStringLiteral("DtpValid"));
    DtpValid->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DtpValid->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    ChkHoliday = new QCheckBox(QStringLiteral("节假日限制"), p);
    ChkHoliday->setObjectName(QStringLiteral("ChkHoliday"));
    ChkTimeLimit = new QCheckBox(QStringLiteral("时间段限制"), p);
    ChkTimeLimit->setObjectName(QStringLiteral("ChkTimeLimit"));
    ChkExtraPassword = new QCheckBox(QStringLiteral("使用附加密码"), p);
    ChkExtraPassword->setObjectName(QStringLiteral("ChkExtraPassword"));
    g->addWidget(new QLabel(QStringLiteral("卡数据："), p), 0, 0);
    g->addWidget(TxtCard, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("密码："), p), 0, 2);
    g->addWidget(TxtPassword, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("有效期："), p), 1, 0);
    g->addWidget(DtpValid, 1, 1);
    g->addWidget(ChkHoliday, 1, 2);
    g->addWidget(ChkTimeLimit, 1, 3);
    g->addWidget(ChkExtraPassword, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("已录入的用户卡："), p), 3, 0, 1, 2);
    // The columns carry hidden data besides their text. Columns 0 to 2 hold the card coded in
    // three ways, column 4 the password behind its masked text and column 5 the flag for the extra
    // password. Moving a column means changing CmdCardAddClick, CmdCardDownClick and saveOnClose
    // together.
    LstCards =
        listView(p, QStringLiteral("LstCards"),
                 {QStringLiteral("卡数据"), QStringLiteral("有效期"), QStringLiteral("假日"),
                  QStringLiteral("时段"), QStringLiteral("密码"), QStringLiteral("附加密码")},
                 {70, 70, 40, 40, 70, 60});
    g->addWidget(LstCards, 4, 0, 1, 4);
    auto* cb = new QHBoxLayout;
    cb->addWidget(button(p, CmdCardAdd, QStringLiteral("CmdCardAdd"), QStringLiteral("添加"),
                         &TFrmTest::CmdCardAddClick));
    cb->addWidget(button(p, CmdCardClear, QStringLiteral("CmdCardClear"), QStringLiteral("清除"),
                         &TFrmTest::CmdCardClearClick));
    cb->addWidget(button(p, CmdCardDown, QStringLiteral("CmdCardDown"),
                         QStringLiteral("下载用户卡片"), &TFrmTest::CmdCardDownClick));
    g->addLayout(cb, 5, 0, 1, 4);

    // Door passwords.
    p = panel(QStringLiteral("PnlPasswords"));
    g = new QGridLayout(p);
    TxtDoorPassword = new QLineEdit(p);
    TxtDoorPassword->setObjectName(QStringLiteral("TxtDoorPassword"));
    TxtDoorPassword->setMaxLength(6);
    TxtDoorPassword->setEchoMode(QLineEdit::Password);
    g->addWidget(new QLabel(QStringLiteral("请输入密码："), p), 0, 0);
    g->addWidget(TxtDoorPassword, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("密码列表："), p), 1, 0);
    LstPasswords = listView(p, QStringLiteral("LstPasswords"),
                            {QStringLiteral("编号"), QStringLiteral("密码")}, {80, 110});
    g->addWidget(LstPasswords, 2, 0, 1, 2);
    auto* pb = new QHBoxLayout;
    pb->addWidget(button(p, CmdPasswordAdd, QStringLiteral("CmdPasswordAdd"),
                         QStringLiteral("添加密码"), &TFrmTest::CmdPasswordAddClick));
    pb->addWidget(button(p, CmdPasswordDown, QStringLiteral("CmdPasswordDown"),
                         QStringLiteral("下载密码"), &TFrmTest::CmdPasswordDownClick));
    g->addLayout(pb, 3, 0, 1, 2);

    // Records.
    p = panel(QStringLiteral("PnlRecords"));
    g = new QGridLayout(p);
    g->addWidget(button(p, CmdGetTimePise, QStringLiteral("CmdGetTimePise"),
                        QStringLiteral("获得时间组"), &TFrmTest::CmdGetTimePiseClick),
                 0, 0);
    g->addWidget(button(p, cmdReadNew, QStringLiteral("cmdReadNew"),
                        QStringLiteral("读取一条新记录"), &TFrmTest::cmdReadNewClick),
                 0, 1);
    g->addWidget(button(p, CmdGetRecordInfo, QStringLiteral("CmdGetRecordInfo"),
                        QStringLiteral("获得记录文件信息"), &TFrmTest::CmdGetRecordInfoClick),
                 1, 0);
    LstFileInfo = listView(p, QStringLiteral("LstFileInfo"),
                           {QStringLiteral("最大记录数"), QStringLiteral("修改日期时间"),
                            QStringLiteral("总记录数"), QStringLiteral("新记录数"),
                            QStringLiteral("上传断点"), QStringLiteral("最后记录")},
                           {70, 100, 60, 60, 60, 60});
    g->addWidget(LstFileInfo, 2, 0, 1, 2);
    txtRecordIndex = new QLineEdit(QStringLiteral("100"), p);
    txtRecordIndex->setObjectName(QStringLiteral("txtRecordIndex"));
    g->addWidget(txtRecordIndex, 3, 0);
    g->addWidget(button(p, CmdGetIndexRecord, QStringLiteral("CmdGetIndexRecord"),
                        QStringLiteral("读取指定的记录"), &TFrmTest::CmdGetIndexRecordClick),
                 3, 1);
    // The starting text has twelve digits, the only length that CmdSetNewCountClick accepts.
    txtSetNewRecordCount = new QLineEdit(QStringLiteral("000001000001"), p);
    txtSetNewRecordCount->setObjectName(QStringLiteral("txtSetNewRecordCount"));
    g->addWidget(txtSetNewRecordCount, 4, 0);
    g->addWidget(button(p, CmdSetNewCount, QStringLiteral("CmdSetNewCount"),
                        QStringLiteral("更新新记录数"), &TFrmTest::CmdSetNewCountClick),
                 4, 1);

    // Other functions.
    p = panel(QStringLiteral("PnlOther"));
    auto* ov = new QVBoxLayout(p);
    auto* common = new QGroupBox(QStringLiteral("通用"), p);
    g = new QGridLayout(common);
    g->addWidget(button(common, CmdReset, QStringLiteral("CmdReset"), QStringLiteral("重启设备"),
                        &TFrmTest::CmdResetClick),
                 0, 0);
    g->addWidget(button(common, CmdCloseFireBuzzer, QStringLiteral("CmdCloseFireBuzzer"),
                        QStringLiteral("关闭消防报警"), &TFrmTest::CmdCloseFireBuzzerClick),
                 0, 1);
    g->addWidget(button(common, CmdGetDoorState, QStringLiteral("CmdGetDoorState"),
                        QStringLiteral("获得门状态"), &TFrmTest::CmdGetDoorStateClick),
                 1, 0);
    g->addWidget(button(common, CmdSetOverTime, QStringLiteral("CmdSetOverTime"),
                        QStringLiteral("设定通讯等待时间"), &TFrmTest::CmdSetOverTimeClick),
                 1, 1);
    ChkAnnunciator = new QCheckBox(QStringLiteral("报警信号输出"), common);
    ChkAnnunciator->setObjectName(QStringLiteral("ChkAnnunciator"));
    ChkFireHost = new QCheckBox(QStringLiteral("火灾报警主机"), common);
    ChkFireHost->setObjectName(QStringLiteral("ChkFireHost"));
    g->addWidget(ChkAnnunciator, 2, 0);
    g->addWidget(ChkFireHost, 2, 1);
    g->addWidget(button(common, CmdAnnunciatorOut, QStringLiteral("CmdAnnunciatorOut"),
                        QStringLiteral("设定报警输出"), &TFrmTest::CmdAnnunciatorOutClick),
                 3, 0, 1, 2);
    ov->addWidget(common);
    auto* dv = new QGroupBox(QStringLiteral("DV2046"), p);
    g = new QGridLayout(dv);
    g->addWidget(button(dv, CmdAddCard, QStringLiteral("CmdAddCard"), QStringLiteral("添加一张卡"),
                        &TFrmTest::CmdAddCardClick),
                 0, 0);
    g->addWidget(button(dv, CmdDeleteCard, QStringLiteral("CmdDeleteCard"),
                        QStringLiteral("删除一张卡"), &TFrmTest::CmdDeleteCardClick),
                 0, 1);
    g->addWidget(button(dv, CmdSelectCard, QStringLiteral("CmdSelectCard"),
                        QStringLiteral("查询一张卡"), &TFrmTest::CmdSelectCardClick),
                 1, 0);
    ChkTimeAlarm = new QCheckBox(QStringLiteral("启动门超时报警"), dv);
    ChkTimeAlarm->setObjectName(QStringLiteral("ChkTimeAlarm"));
    ChkDoorAlarm = new QCheckBox(QStringLiteral("启动破门报警"), dv);
    ChkDoorAlarm->setObjectName(QStringLiteral("ChkDoorAlarm"));
    g->addWidget(ChkTimeAlarm, 2, 0);
    g->addWidget(button(dv, CmdTimeAlarm, QStringLiteral("CmdTimeAlarm"),
                        QStringLiteral("设定门超时报警功能"), &TFrmTest::CmdTimeAlarmClick),
                 2, 1);
    g->addWidget(ChkDoorAlarm, 3, 0);
    g->addWidget(button(dv, CmdDoorAlarm, QStringLiteral("CmdDoorAlarm"),
                        QStringLiteral("设定破门报警功能"), &TFrmTest::CmdDoorAlarmClick),
                 3, 1);
    ov->addWidget(dv);
    ov->addStretch(1);

    // Connected last: adding the first tab already changes the current index, and with no panel
    // made yet TabSetChange would have shown its warning. The direct call below shows the first
    // page instead.
    connect(TabSet, &QTabBar::currentChanged, this, [this](int i) { TabSetChange(i); });
    TabSetChange(0);
}

// --- state ---

EquptType TFrmTest::equptType() const
{
    // A combo box without a selection gives -1; the bound turns that into 0, so the cast yields an
    // existing type.
    return EquptType(qBound(0, CmbEquptType->currentIndex(), 3));
}

// The L and M types count as DV2046 too. Handlers use this to choose between the two families of
// device calls, or to leave when the DV2000 series has no such command.
bool TFrmTest::dv2046() const
{
    return equptType() != EquptType::Dv2000;
}

QStringList TFrmTest::lines() const
{
    QStringList out;
    for (int i = 0; i < LstValue->count(); ++i)
        out.append(LstValue->item(i)->text());
    return out;
}

// Selecting the new last row makes the list scroll to it, so that the latest result stays in view.
void TFrmTest::add(const QString& line)
{
    LstValue->addItem(line);
    LstValue->setCurrentRow(LstValue->count() - 1);
}

void TFrmTest::addAll(const QStringList& lines)
{
    LstValue->addItems(lines);
    LstValue->setCurrentRow(LstValue->count() - 1);
}

// Replaces the input with the message as well as listing it, so after a refusal a new value has to
// be typed.
void TFrmTest::toValueAndList(const QString& line)
{
    TxtValue->setText(line);
    add(line);
}

// Switches whatever was put into m_commands. begin and end call it around a command, the port
// functions when a port opens or closes, and the automatic test for its whole run.
void TFrmTest::enableCommands(bool on)
{
    for (QWidget* w : std::as_const(m_commands))
        w->setEnabled(on);
}

// Opens a device command: m_running makes closeEvent refuse, and the locked widgets keep a second
// command from starting. Each path after this call has to reach end, early returns included. In
// the automatic test TrmAutTestTimer has already locked the window, so only the flag is set.
void TFrmTest::begin()
{
    m_running = true;
    if (m_testMode)
        return;
    enableCommands(false);
    CmdPort->setEnabled(false);
    TxtValue->setReadOnly(true);
}

// Undoes begin. The commands come back only if the port is open, and in test mode the widgets are
// left alone, because the window has to stay locked between the steps until stopAutoTest releases
// it.
void TFrmTest::end()
{
    m_running = false;
    if (!m_testMode) {
        enableCommands(m_portOpen);
        CmdPort->setEnabled(true);
        TxtValue->setReadOnly(false);
    }
    if (LstValue->count() > 0)
        LstValue->setCurrentRow(LstValue->count() - 1);
}

// Stores a check box as the text true or false. If the file cannot be written, the error is logged
// and the box keeps its new state for this run.
void TFrmTest::writeOption(const QString& section, const QString& key, bool on)
{
    try {
        IniFile(programIni(ctx()))
            .writeString(section, key, on ? QStringLiteral("true") : QStringLiteral("false"));
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("writing program.Ini"), e);
    }
}

// Loads program.Ini into the widgets and ends by opening the stored port. A device type or door
// outside its range falls back to entry 0, so an edited file cannot select an entry that does not
// exist.
void TFrmTest::readSettings()
{
    IniFile program(programIni(ctx()));
    // A box is off only if the file says false, in upper or lower case and with or without blanks
    // around it. A missing key, or another text such as 0, counts as on.
    auto flag = [&program](const QString& section, const QString& key) {
        return program.readString(section, key, QStringLiteral("true"))
                   .trimmed()
                   .compare(u"false", Qt::CaseInsensitive) != 0;
    };
    // Dropping the first three letters of the object name gives the key: ChkReadData reads
    // ReadData.
    for (QCheckBox* box :
         {ChkNext, ChkReadData, ChkOutPort, ChkReaderPor, ChkDoorState, ChkOpenDoorBut,
          ChkMemorizer, ChkCompareTime, ChkWriteTime, ChkCreatAddr})
        box->setChecked(flag(kAutoSection, box->objectName().mid(3)));
    TxtTestCard->setText(
        program.readString(kAutoSection, QStringLiteral("TestCard"), QStringLiteral("0000000000"))
            .left(10));
    // ReadData is a section here and has nothing to do with the key of the same name among the
    // test options.
    ChkReaordAll->setChecked(flag(QStringLiteral("ReadData"), QStringLiteral("ReadDataAll")));
    TabSet->setCurrentIndex(0);
    const int type = int(wholeNumber(program.readString(
        QStringLiteral("System"), QStringLiteral("EquptType"), QStringLiteral("0"))));
    CmbEquptType->setCurrentIndex(type >= 0 && type <= 3 ? type : 0);
    // Set here as well as by the signal, which comes only when the index changes: a stored type 0
    // on a box already at 0 sends none.
    ChkExtraPassword->setVisible(equptType() == EquptType::Dv2046M);
    const int door = int(wholeNumber(program.readString(
        QStringLiteral("OpenDoor"), QStringLiteral("PortNum"), QStringLiteral("0"))));
    CmbDoorPort->setCurrentIndex(door >= 0 && door <= 5 ? door : 0);
    // The expiry date and the four boxes after it are not stored by saveOnClose, so each start
    // sets them anew. The date and the first two also apply to the cards that loadCardsIni adds
    // afterwards.
    DtpValid->setDate(ctx().clock().now().date().addDays(365));
    ChkHoliday->setChecked(true);
    ChkTimeLimit->setChecked(true);
    ChkAnnunciator->setChecked(true);
    ChkFireHost->setChecked(true);
    const qint64 port = wholeNumber(program.readString(
        QStringLiteral("System"), QStringLiteral("CommNum"), QStringLiteral("1")));
    // Ports 1 to 98 are taken as stored; others, such as 0 or 99, become 1.
    openPort(port >= 1 && port <= 98 ? int(port) : 1);
}

// --- port and device ---

void TFrmTest::CmdPortClick()
{
    // Like several other commands, this one takes its parameter from the general input box. A bad
    // number is refused before openPort is called, so a port that is already open stays open.
    const qint64 port = wholeNumber(TxtValue->text());
    if (port < 1 || port > 98) {
        toValueAndList(QStringLiteral("请输入正确的端口号!"));
        return;
    }
    openPort(int(port));
}

// Closes the present port before trying the new one, so a failure leaves no port open and the
// commands disabled. Only a result of exactly 1 counts as open. The number is saved after that, so
// the next start returns to the last port that worked.
void TFrmTest::openPort(int port)
{
    m_dev->DV2000_Close_COM();
    TxtCommName->setText(QStringLiteral("关闭中"));
    m_portOpen = false;
    int p = port;
    m_lastResult = m_dev->DV2000_Ini_COM(p, false);
    m_success = m_lastResult == 1;
    if (!m_success) {
        add(QStringLiteral("打开串口失败！串口 %1 无法打开").arg(port));
        qCWarning(lcDoorTester, "port %d: %s", port, qPrintable(m_dev->lastError()));
        enableCommands(false);
    } else {
        add(QStringLiteral("打开串口成功！串口 %1").arg(port));
        TxtCommName->setText(QStringLiteral("串口%1").arg(port));
        m_portOpen = true;
        if (!m_testMode)
            enableCommands(true);
        // A failed save is only logged, because the port is open and can be used all the same.
        try {
            IniFile(programIni(ctx()))
                .writeString(QStringLiteral("System"), QStringLiteral("CommNum"),
                             QString::number(port));
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("writing program.Ini"), e);
        }
    }
    LstValue->setCurrentRow(LstValue->count() - 1);
}

// Disables the commands along with the port, this button included. CmdPort stays enabled and is
// the way to bring them back.
void TFrmTest::CmdClosePortClick()
{
    m_dev->DV2000_Close_COM();
    TxtCommName->setText(QStringLiteral("关闭中"));
    m_portOpen = false;
    enableCommands(false);
}

// Resets the device and then takes its address and key from the fields of m_dev. CmdWriteAddrClick
// needs the key, and m_hasDeviceInfo is what lets that handler and the automatic test go ahead.
void TFrmTest::CmdGetAddrClick()
{
    begin();
    TxtEquptAddr->clear();
    m_lastResult = m_dev->DV2000_ResetEqupt(0);
    m_success = m_lastResult > 0;
    const int reported = m_dev->lngOldEquptAddr;
    // The reported value is 256 above the address: 261 stands for address 5. Zero or less gives
    // address 0.
    m_address = reported > 0 ? reported - 256 : 0;
    m_equptKey = m_dev->equptKey;
    m_hasDeviceInfo = true;
    TxtEquptAddr->setText(QString::number(m_address));
    end();
}

void TFrmTest::CmdReadSTClick()
{
    begin();
    QString text;
    m_lastResult = m_dev->DV2000_Read_SysTime(m_address, text);
    m_success = m_lastResult > 0;
    // In the automatic test the bare time goes to TxtValue, from where TrmAutTestTimer prints it
    // below the computer's time. By hand it goes to the list with its caption.
    if (!m_success)
        add(QStringLiteral("读设备时间失败!"));
    else if (m_testMode)
        TxtValue->setText(text);
    else
        add(QStringLiteral("设备现在时间为:") + text);
    end();
}

void TFrmTest::CmdWriteSTClick()
{
    begin();
    m_lastResult = m_dev->DV2000_Write_SysTime(m_address);
    m_success = m_lastResult > 0;
    // The time shown is the computer's at this moment; it is not read back from the device.
    add(m_success ? QStringLiteral("设备现在时间为:") +
                        ctx().clock().now().toString(u"yyyy-MM-dd HH:mm:ss")
                  : QStringLiteral("写设备时间失败!"));
    end();
}

void TFrmTest::CmdOpenDoorClick()
{
    begin();
    // Entry 0 uses the plain open call. Doors 1 and 2 use the call with a door number on every
    // type, doors 3 to 5 only on the DV2046 types.
    const int door = CmbDoorPort->currentIndex();
    if (door == 0)
        m_lastResult = m_dev->DV2000_OpenDoor(m_address);
    else if (door <= 2 || dv2046())
        m_lastResult = m_dev->DV2022_OpenLockDoor(m_address, door);
    // Doors 3-5 of the DV2000 series: nothing is sent and the last result stands.
    m_success = m_lastResult > 0;
    add(m_success ? QStringLiteral("远程开门成功！") : QStringLiteral("远程开门失败！"));
    end();
}

void TFrmTest::CmdWriteAddrClick()
{
    // The write needs m_equptKey, which CmdGetAddrClick fetches, so nothing is sent before that
    // has run.
    if (!m_hasDeviceInfo) {
        m_success = false;
        add(QStringLiteral("请先获得设备信息！"));
        return;
    }
    const qint64 address = wholeNumber(TxtValue->text());
    // The range is tested on the 64-bit number, before the cast to int, so a huge input cannot
    // wrap into a valid address.
    if (address < 1 || address > 64999) {
        m_success = false;
        toValueAndList(QStringLiteral("请输入设备的地址码!"));
        return;
    }
    begin();
    int a = int(address);
    m_lastResult = m_dev->DV2000_Write_Addr(a, m_equptKey);
    // A call that got no answer (0) wrote nothing either.
    m_success = m_lastResult > 0;
    if (!m_success) {
        add(QStringLiteral("写地址码失败!请重试!"));
    } else {
        // m_address follows only a confirmed write; after a failed one the later commands keep the
        // address they had.
        m_address = a;
        TxtEquptAddr->setText(QString::number(a));
        add(QStringLiteral("写地址码成功，地址码为:%1").arg(a));
    }
    end();
}

void TFrmTest::CmdFormatClick()
{
    // By hand the user has to confirm, and a no sends nothing. The automatic test formats as one
    // of its regular steps, so it is not held up by the question.
    if (!m_testMode &&
        !ctx().prompt().ask(QStringLiteral("是否确认格式化设备？"), Prompt::Icon::Question))
        return;
    begin();
    if (dv2046())
        m_lastResult =
            m_dev->DV2046_Format_Equpt(m_address, equptType() == EquptType::Dv2046M ? 3 : 1);
    else
        m_lastResult = m_dev->DV2000_Format_Equpt_1(m_address);
    m_success = m_lastResult > 0;
    add(m_success ? QStringLiteral("格式化设备成功!") : QStringLiteral("格式化设备出错!请重试!"));
    end();
}

void TFrmTest::CmdOpenDoorTimeClick()
{
    const qint64 seconds = wholeNumber(TxtValue->text());
    // The text sent carries two digits: 1..99 is what the controller can take, whatever
    // range the message names.
    if (seconds < 1 || seconds > 99) {
        m_success = false;
        toValueAndList(QStringLiteral("请输入正确的开门保存时间，正确的开门保持时间为0—127秒！"));
        return;
    }
    begin();
    const QStringList texts = lockPortTexts(int(seconds));
    // The pattern of the downloads: SaveAddValueCount sets the number of rows, SaveDownValue fills
    // them by index from 0, and the write call sends them. Count and rows must agree, so both come
    // from the same list.
    m_dev->SaveAddValueCount(int(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        m_dev->SaveDownValue(i, texts[i]);
    m_lastResult = dv2046() ? m_dev->DV2046_Write_LockPort_Ex(m_address)
                            : m_dev->DV2000_Write_LockPort_Ex(m_address);
    m_success = m_lastResult >= 1;
    add(m_success ? QStringLiteral("更新设备锁开门保持时间成功！")
                  : QStringLiteral("更新设备锁开门保持时间失败！"));
    end();
}

// Gives the devices it finds new addresses. After the clearing, three passes each list the devices
// that answer and number them on across the passes: two found in the first and one in the second
// get 1, 2 and 3. Their former addresses are overwritten, while m_address and m_equptKey keep old
// values until CmdGetAddrClick runs again.
void TFrmTest::CmdSearchEquptClick()
{
    begin();
    for (int i = 0; i < 2; ++i) {
        // A -1 ends the search before any new address is written. This early return has to call
        // end itself, or the window would stay locked.
        if (m_dev->DV2000_Clear_Addr() == -1) {
            m_success = false;
            end();
            return;
        }
    }
    int number = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const int n = m_dev->DV2000_SearchEqupt_Ex();
        add(QString());
        add(QStringLiteral("---------------------第%1次搜索---------------------").arg(pass));
        // The second limit keeps the index within the rows the controller can hold, whatever count
        // the search returns.
        for (int k = 0; k < n && k < gate::DoorController::kMaxStagedRows; ++k) {
            const QString row = m_dev->GetReadValue(k);
            // The device key is characters 16 to 31 of the row. A row shorter than 32 characters
            // gives a shorter key and is skipped without using up a number, so the addresses have
            // no gaps.
            const QString key = row.mid(16, 16);
            if (key.size() != 16) {
                qCWarning(lcDoorTester, "search row %d has no device key: %s", k,
                          qPrintable(row.left(40)));
                continue;
            }
            int a = ++number;
            m_dev->DV2000_Write_Addr(a, key);
            add(gate::DoorController::AscToStr(row));
        }
        add(QStringLiteral("---------------------------------------------------"));
        add(QString());
    }
    // The closing reset alone decides m_success, so a search that found no device can still end as
    // a success.
    m_lastResult = m_dev->DV2000_ResetEqupt(0);
    m_success = m_lastResult > 0;
    end();
}

// Sends the same reset as CmdGetAddrClick, but leaves m_address and m_equptKey as they are.
void TFrmTest::CmdResetClick()
{
    begin();
    m_lastResult = m_dev->DV2000_ResetEqupt(0);
    m_success = m_lastResult > 0;
    add(m_success ? QStringLiteral("重新启动设备成功！") : QStringLiteral("重新启动设备失败！"));
    end();
}

void TFrmTest::CmdCloseFireBuzzerClick()
{
    begin();
    m_lastResult = m_dev->DV2000_CloseFireBuzzer(0);
    m_success = m_lastResult > 0;
    add(m_success ? QStringLiteral("关闭消防报警成功！") : QStringLiteral("关闭消防报警失败！"));
    end();
}

void TFrmTest::CmdGetDoorStateClick()
{
    begin();
    QString text;
    m_lastResult = m_dev->DV2000_GetDoorState(m_address, text);
    // Either a failed call or an answer that doorStateLine cannot read leaves line empty, so the
    // one test below covers both.
    const std::optional<QString> line = m_lastResult >= 1 ? doorStateLine(text) : std::nullopt;
    m_success = bool(line);
    add(line ? *line : QStringLiteral("获得门状态信息失败！"));
    end();
}

void TFrmTest::CmdAnnunciatorOutClick()
{
    // The DV2000 series has no such command. Like the other handlers with this test, it returns
    // before begin and without a message, and m_success keeps its earlier value.
    if (!dv2046())
        return;
    begin();
    // The boxes form a bit mask, 1 for the alarm output and 2 for the fire host, sent as two hex
    // digits: both ticked give 3 and the text 03.
    const int mode = (ChkAnnunciator->isChecked() ? 1 : 0) + (ChkFireHost->isChecked() ? 2 : 0);
    QString text = QStringLiteral("%1").arg(mode, 2, 16, QLatin1Char('0')).toUpper();
    m_lastResult = m_dev->DV2046_Write_EquptSysInfo(m_address, 0x6A, 1, text, true);
    m_success = m_lastResult > 0;
    add(m_success ? QStringLiteral("设定报警输出模式成功！")
                  : QStringLiteral("设定报警输出模式失败！"));
    end();
}

void TFrmTest::CmdSetOverTimeClick()
{
    begin();
    // The value is limited rather than refused: 70000 becomes 60000. This also keeps the cast to
    // int in range.
    int n = int(qBound(qint64(0), wholeNumber(TxtValue->text()), qint64(60000)));
    m_lastResult = m_dev->SetOverTime(n);
    m_success = m_lastResult > 0;
    add(m_success ? QStringLiteral("设定通讯等待时间成功！")
                  : QStringLiteral("设定通讯等待时间失败！"));
    end();
}

// --- records and monitor ---

void TFrmTest::showRecords(const QStringList& rows)
{
    addAll(recordBlockHead());
    for (int i = 0; i < rows.size(); ++i) {
        const std::optional<Record> r = decodeRecord(rows[i]);
        if (!r) {
            qCWarning(lcDoorTester, "record %d is no record: %s", i + 1,
                      qPrintable(rows[i].left(40)));
            add(QStringLiteral("读系统打卡记录数据失败!"));
            continue;
        }
        add(recordLine(i + 1, *r));
    }
    add(recordRule());
}

// Reads the device's records and lists them. The call fills in count and lost, and the rows are
// then fetched from m_dev by index. The button, TmrReadLog and the automatic test share this; the
// test sets m_silent where it wants the read without any output.
void TFrmTest::readLog()
{
    begin();
    int count = 1, lost = 0;
    bool newOnly = !ChkReaordAll->isChecked();
    m_lastResult = dv2046() ? m_dev->DV2046_Read_SysRecord_Ex(m_address, count, lost, newOnly)
                            : m_dev->DV2000_Read_SysRecord_Ex(m_address, count, lost, newOnly);
    m_success = m_lastResult > 0;
    if (!m_silent) {
        // A good result with a count of 0 is the normal answer when there is nothing new, so it
        // gets its own message and is not a failure.
        if (!m_success) {
            add(QStringLiteral("读系统打卡记录数据失败!"));
        } else if (count == 0) {
            add(QStringLiteral("没有新的系统打卡记录！"));
        } else {
            QStringList rows;
            for (int i = 0; i < count; ++i)
                rows.append(m_dev->GetReadValue(i));
            showRecords(rows);
            add(QStringLiteral("读系统打卡记录数据成功！一共提取了%1条记录。丢失了%2条记录！")
                    .arg(count)
                    .arg(lost));
        }
    }
    end();
}

void TFrmTest::CmdReadSRFClick()
{
    readLog();
}

// Switches the monitor on and off, with TmrWatch itself as the record of which it is. The device
// is told first; then the timer that collects its events is started or stopped.
void TFrmTest::CmdWatchClick()
{
    if (TmrWatch->isActive()) {
        m_dev->DV2000_CloseWatch(0);
        TmrWatch->stop();
        CmdWatch->setText(QStringLiteral("开启监控"));
        return;
    }
    m_dev->DV2000_StartWatch(0);
    TmrWatch->start();
    CmdWatch->setText(QStringLiteral("关闭监控"));
}

void TFrmTest::TmrWatchTimer()
{
    // Sets the device clock about every ten minutes: from 0, the counter takes 1201 ticks to pass
    // the limit and the next tick writes the time, so a round is 1202 ticks of 500 ms, or 601
    // seconds.
    if (m_clockCounter <= 1200) {
        ++m_clockCounter;
    } else {
        m_dev->DV2000_Write_SysTime(0);
        m_clockCounter = 0;
    }
    // With no events the tick ends here, so a quiet door does not fill the list with empty
    // headings.
    const int n = m_dev->SaveBufferToValues();
    if (n <= 0)
        return;
    addAll(monitorHead());
    for (const gate::CardEvent& e : m_dev->events())
        add(monitorLine(e));
    LstValue->setCurrentRow(LstValue->count() - 1);
}

void TFrmTest::CmdGetRecordCountClick()
{
    begin();
    m_lastResult = dv2046() ? m_dev->DV2046_GetRecordCount(m_address)
                            : m_dev->DV2000_GetRecordCount(m_address);
    // Zero is a good answer, meaning no records are waiting, so only a negative result is a
    // failure. The line then shows that negative number.
    m_success = m_lastResult >= 0;
    add(QStringLiteral("设备当前未提取的记录数为：%1").arg(m_lastResult));
    end();
}

void TFrmTest::CmdGetTimePiseClick()
{
    if (!dv2046())
        return;
    begin();
    m_lastResult = m_dev->DV2046_Read_WTPT_Ex(m_address);
    QStringList rows;
    for (int i = 0; m_lastResult > 0 && i < 56; ++i)
        rows.append(m_dev->GetReadValue(i));
    // After a failed call rows is empty, and all_of is true for an empty list, so the result has
    // to be tested as well. Each row must be exactly 32 digits, and a single bad row rejects the
    // whole answer.
    m_success = m_lastResult > 0 && std::all_of(rows.cbegin(), rows.cend(), [](const QString& r) {
                    return r.size() == 32 &&
                           std::all_of(r.cbegin(), r.cend(), [](QChar c) { return c.isDigit(); });
                });
    if (m_success)
        addAll(rows);
    else
        add(QStringLiteral("获得时间组信息失败！"));
    end();
}

// The timer is the only record of whether automatic reading is on. After a click the caption names
// the present state, not what the next click will do.
void TFrmTest::CmdBeginReadClick()
{
    if (TmrReadLog->isActive()) {
        TmrReadLog->stop();
        CmdBeginRead->setText(QStringLiteral("未开启自动提取"));
    } else {
        TmrReadLog->start();
        CmdBeginRead->setText(QStringLiteral("已开启自动提取"));
    }
}

void TFrmTest::TmrReadLogTimer()
{
    // Stopped during the read, so the next one starts a full second after this one has ended and a
    // slow device cannot make the reads pile up.
    TmrReadLog->stop();
    readLog();
    TmrReadLog->start();
}

void TFrmTest::cmdReadNewClick()
{
    if (!dv2046())
        return;
    begin();
    int left = 0;
    QString text;
    m_lastResult = m_dev->DV2046_Read_NewRecord(m_address, left, text);
    const std::optional<Record> r = decodeRecord(text);
    if (m_lastResult <= 0) {
        m_success = false;
        add(QStringLiteral("获得新记录失败！"));
    } else if (left < 0) {
        // A negative left means there was no new record; otherwise it is the number still waiting
        // after this one. It is tested before r because an answer without a record is a success
        // although there is nothing to decode.
        m_success = true;
        add(QStringLiteral("没有信息记录！"));
    } else if (!r) {
        m_success = false;
        qCWarning(lcDoorTester, "new record is no record: %s", qPrintable(text.left(40)));
        add(QStringLiteral("获得新记录失败！"));
    } else {
        m_success = true;
        addAll(recordBlockHead());
        add(recordLine(1, *r));
        add(recordRule());
        add(QStringLiteral("剩余的新记录：%1").arg(left));
    }
    end();
}

void TFrmTest::CmdGetRecordInfoClick()
{
    if (!dv2046())
        return;
    begin();
    QString text;
    m_lastResult = m_dev->DV2046_GetFileProperty(m_address, 7, text);
    // Only a result of exactly 1 is decoded. A failed call and an unreadable answer both leave
    // info empty, and the line already shown in LstFileInfo then stays.
    const std::optional<FileInfo> info = m_lastResult == 1 ? decodeFileInfo(text) : std::nullopt;
    m_success = bool(info);
    if (info) {
        LstFileInfo->clear();
        new QTreeWidgetItem(LstFileInfo,
                            {QString::number(info->maxRecords), info->changed,
                             QString::number(info->total), QString::number(info->fresh),
                             QString::number(info->breakPoint), QString::number(info->last)});
        add(QStringLiteral("获得记录文件信息成功！"));
    } else {
        add(QStringLiteral("获得记录文件信息失败！"));
    }
    end();
}

void TFrmTest::CmdGetIndexRecordClick()
{
    if (!dv2046())
        return;
    begin();
    // The upper limit is the largest int, so a longer number becomes that index instead of
    // wrapping into a negative one.
    int index = int(qBound(qint64(0), wholeNumber(txtRecordIndex->text()), qint64(0x7fffffff)));
    QString text;
    m_lastResult = m_dev->DV2046_GetIndexData(m_address, 7, 16, index, text);
    const std::optional<Record> r = m_lastResult == 1 ? decodeRecord(text) : std::nullopt;
    m_success = bool(r);
    if (r) {
        addAll(recordBlockHead());
        add(recordLine(1, *r));
        add(recordRule());
    } else {
        add(QStringLiteral("获得指定的记录信息失败！"));
    }
    end();
}

void TFrmTest::CmdSetNewCountClick()
{
    if (!dv2046())
        return;
    QString text = txtSetNewRecordCount->text().trimmed();
    // Twelve hex digits, in upper or lower case, go with the 6 passed below, two for each, just as
    // CmdAnnunciatorOutClick sends two digits with its 1. The test comes before begin, so a
    // refusal has nothing to unlock.
    const bool digits = text.size() == 12 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                            return c.isDigit() || (c.toUpper() >= u'A' && c.toUpper() <= u'F');
                        });
    if (!digits) {
        m_success = false;
        add(QStringLiteral("获得记录文件信息失败！"));
        return;
    }
    begin();
    m_lastResult = m_dev->DV2046_Write_EquptSysInfo(m_address, 241, 6, text, false);
    m_success = m_lastResult == 1;
    add(m_success ? QStringLiteral("获得记录文件信息成功！")
                  : QStringLiteral("获得记录文件信息失败！"));
    end();
}

// --- window ---

void TFrmTest::CmdExtendClick()
{
    // Growing moves the window left and shrinking moves it right by the same amount, so switching
    // there and back returns it to its old position. The width is fixed anew each time because the
    // user cannot drag it.
    if (m_extended) {
        setFixedWidth(kNarrowWidth);
        move(x() + kMoveLeft, y());
        PnlTabs->hide();
        CmdExtend->setText(QStringLiteral("扩展  >>"));
    } else {
        setFixedWidth(kWideWidth);
        move(x() - kMoveLeft, y());
        PnlTabs->show();
        CmdExtend->setText(QStringLiteral("精简  <<"));
    }
    m_extended = !m_extended;
}

// Hides all the panels before showing one, so two pages are never visible together. An index
// without a panel, such as -1 or 6, leaves the area empty and shows a warning.
void TFrmTest::TabSetChange(int index)
{
    for (QWidget* p : std::as_const(TabPanels))
        p->hide();
    if (index < 0 || index >= TabPanels.size()) {
        ctx().prompt().show(QStringLiteral("错误的选项单元%1").arg(index), Prompt::Icon::Warning);
        return;
    }
    TabPanels[index]->show();
}

void TFrmTest::closeEvent(QCloseEvent* event)
{
    // Refuses while a command is between begin and end, while an automatic test is waiting for its
    // timer and while one is running. Closing would take the port away from a handler that still
    // has to return from a prompt or a device call.
    if (m_running || TrmAutTest->isActive() || m_testMode) {
        event->ignore();
        return;
    }
    m_dev->DV2000_Close_COM();
    m_dev->setIUnloadClass(true);
    saveOnClose();
    TFrmPub_UntLogoForm::closeEvent(event);
}

// Writes the door, the device type, the test card and the card list. The option boxes and the port
// are not written here, as they are saved at the moment they change.
void TFrmTest::saveOnClose()
{
    IniFile program(programIni(ctx()));
    QList<ListedCard> cards;
    for (int i = 0; i < LstCards->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = LstCards->topLevelItem(i);
        // The password and the flag come from the hidden item data, since the columns show only a
        // masked text and a word.
        cards.append({item->text(0), item->data(4, Qt::UserRole).toString(),
                      item->data(5, Qt::UserRole).toBool()});
    }
    try {
        program.writeStrings(
            QStringLiteral("OpenDoor"),
            {{QStringLiteral("PortNum"), QString::number(CmbDoorPort->currentIndex())}});
        program.writeStrings(
            QStringLiteral("System"),
            {{QStringLiteral("EquptType"), QString::number(CmbEquptType->currentIndex())}});
        program.writeStrings(kAutoSection, {{QStringLiteral("TestCard"), TxtTestCard->text()}});
        // An empty list is not written: it may be one the start could not read.
        if (!cards.isEmpty()) {
            IniFile cardsFile(cardsIni(ctx()));
            // The entries that loadCardsIni put into m_unreadCards go to the writer together with
            // the listed cards.
            writeCardsIni(cardsFile, ctx().secretKeyFile(), cards, m_unreadCards);
        }
    } catch (const std::exception& e) {
        // Unlike in writeOption the user is told, as this is the last attempt to save in this run.
        // closeEvent carries on afterwards all the same.
        LogCaughtError(QStringLiteral("saving program.Ini and Cards.Ini"), e);
        ctx().prompt().show(QStringLiteral("保存设置失败：") + QString::fromUtf8(e.what()),
                            Prompt::Icon::Warning);
    }
}

// --- holidays ---

void TFrmTest::CmdHolidayAddClick()
{
    const QDate date = DtpHoliday->date();
    // One above the index of the combo box: 1 for the morning, 2 for the afternoon, 3 for the
    // whole day.
    const int length = CmbHolidayLength->currentIndex() + 1;
    const QString code = holidayCode(date, ChkEveryYear->isChecked(), length);
    if (date.year() <= 2005) {
        ctx().prompt().show(QStringLiteral("您设置的时间无效，请重新设置！"),
                            Prompt::Icon::Warning);
        DtpHoliday->setFocus();
        return;
    }
    // Duplicates are found by the coded text and not by the date shown, so a date can be listed
    // twice if its length or the yearly flag gives it a different code.
    for (int i = 0; i < LstHoliday->topLevelItemCount(); ++i) {
        if (LstHoliday->topLevelItem(i)->data(0, Qt::UserRole).toString() == code) {
            ctx().prompt().show(QStringLiteral("您已经设置了此节假日！"), Prompt::Icon::Warning);
            return;
        }
    }
    // CmdHolidayDownClick stages the whole list at once, so the list may not outgrow the
    // controller's rows.
    if (LstHoliday->topLevelItemCount() >= gate::DoorController::kMaxStagedRows) {
        ctx().prompt().show(QStringLiteral("节假日列表已满，不能再添加！"), Prompt::Icon::Warning);
        return;
    }
    // The first column is the position, 001 for the first entry. The code for the device is kept
    // as hidden data on it.
    auto* item = new QTreeWidgetItem(
        LstHoliday,
        {QStringLiteral("%1").arg(LstHoliday->topLevelItemCount() + 1, 3, 10, QLatin1Char('0')),
         date.toString(u"yyyy-MM-dd"), CmbHolidayLength->currentText()});
    item->setData(0, Qt::UserRole, code);
}

void TFrmTest::CmdHolidayDownClick()
{
    const int n = LstHoliday->topLevelItemCount();
    if (n == 0) {
        add(QStringLiteral("你还没有添加节假日，没有节假日可下载！"));
        return;
    }
    begin();
    // One row for each entry, in list order, taken from the stored code and not from the texts
    // shown.
    m_dev->SaveAddValueCount(n);
    for (int i = 0; i < n; ++i)
        m_dev->SaveDownValue(i, LstHoliday->topLevelItem(i)->data(0, Qt::UserRole).toString());
    m_lastResult = dv2046() ? m_dev->DV2046_Write_Holiday_Ex(m_address)
                            : m_dev->DV2000_Write_Holiday_Ex(m_address);
    m_success = m_lastResult >= 1;
    add(m_success ? QStringLiteral("下载节假日成功！") : QStringLiteral("下载节假日失败！"));
    end();
}

// --- time slices ---

void TFrmTest::loadWeekday(int day)
{
    // A combo box without a selection gives -1, which is ignored here, so m_weekday is set only to
    // 0 to 6 and can index m_week. For a valid day the boxes are overwritten, and changes not yet
    // taken over by CmdSliceAddClick are dropped.
    if (day < 0 || day > 6)
        return;
    m_weekday = day;
    for (int s = 0; s < 4; ++s) {
        // A time is a text of four digits: 0830 is split into 08 and 30, which are at the same
        // time the indexes to select.
        const Slice& slice = m_week[day][s];
        CmbSliceBegin[s * 2]->setCurrentIndex(slice.begin.left(2).toInt());
        CmbSliceBegin[s * 2 + 1]->setCurrentIndex(slice.begin.mid(2, 2).toInt());
        CmbSliceEnd[s * 2]->setCurrentIndex(slice.end.left(2).toInt());
        CmbSliceEnd[s * 2 + 1]->setCurrentIndex(slice.end.mid(2, 2).toInt());
    }
}

void TFrmTest::CmdSliceAddClick()
{
    // Takes the boxes over into m_week for the day on show, joining 08 and 30 to 0830. Nothing
    // goes to the device until CmdSliceDownClick sends the whole week.
    for (int s = 0; s < 4; ++s) {
        m_week[m_weekday][s] = {
            CmbSliceBegin[s * 2]->currentText() + CmbSliceBegin[s * 2 + 1]->currentText(),
            CmbSliceEnd[s * 2]->currentText() + CmbSliceEnd[s * 2 + 1]->currentText()};
    }
}

void TFrmTest::CmdSliceDownClick()
{
    begin();
    const QStringList texts = timeSliceTexts(m_week);
    m_dev->SaveAddValueCount_WTPT();
    // The slices are staged by a pair of indexes instead of a row number, with eight texts to a
    // group: text 17 goes to group 2, place 1.
    for (int i = 0; i < texts.size(); ++i)
        m_dev->SaveDownValue_WTPT(i / 8, i % 8, texts[i]);
    m_lastResult =
        dv2046() ? m_dev->DV2046_Write_WTPT_Ex(m_address) : m_dev->DV2000_Write_WTPT_Ex(m_address);
    m_success = m_lastResult > 0;
    add(m_success ? QStringLiteral("下载时间段设置成功！")
                  : QStringLiteral("下载时间段设置失败！"));
    end();
}

// --- user cards ---

bool TFrmTest::hasListedCard(const QString& card) const
{
    // Compares numbers as text. That works because CmdCardAddClick passes and stores the output of
    // QString::number, which has no leading zeros, so 007 is found as 7.
    for (int i = 0; i < LstCards->topLevelItemCount(); ++i)
        if (LstCards->topLevelItem(i)->text(0) == card)
            return true;
    return false;
}

// The typed number itself is checked, before anything cuts it to 32 bits.
bool TFrmTest::cardNumber(const QString& text, quint32& card)
{
    // Text that is no number, or is too long for 64 bits, gives card 0 and a true result, so
    // callers have to handle 0 themselves. A readable number above kMaxCard gets the message and a
    // false result, and card is left unchanged.
    bool ok = false;
    const quint64 typed = text.trimmed().toULongLong(&ok);
    const quint64 number = ok ? typed : 0;
    if (number > kMaxCard) {
        ctx().prompt().show(QStringLiteral("卡数据超过最大限制！"), Prompt::Icon::Warning);
        return false;
    }
    card = quint32(number);
    return true;
}

// Adds the card in the input boxes to LstCards, coded in all three ways at once. The button,
// loadCardsIni and the automatic test all come through here with their input in the same widgets,
// so the same checks apply to each of them.
void TFrmTest::CmdCardAddClick()
{
    quint32 card = 0;
    if (!cardNumber(TxtCard->text(), card))
        return;
    if (TxtPassword->text().size() >= 7) {
        ctx().prompt().show(QStringLiteral("密码超出6位！"), Prompt::Icon::Warning);
        return;
    }
    if (card == 0) {
        ctx().prompt().show(QStringLiteral("卡数据低于最小限制！"), Prompt::Icon::Warning);
        return;
    }
    const int password = int(qBound(qint64(0), wholeNumber(TxtPassword->text()), qint64(999999)));
    TxtPassword->setText(sixDigits(password));
    const QString number = QString::number(card);
    if (hasListedCard(number)) {
        // The automatic test offers its test card again on each run, so a duplicate is normal
        // there and passes without a message.
        if (!m_testMode)
            ctx().prompt().show(QStringLiteral("你已经添加了这张卡片！"), Prompt::Icon::Warning);
        return;
    }
    if (LstCards->topLevelItemCount() >= kMaxListedCards) {
        ctx().prompt().show(QStringLiteral("卡片列表已满，不能再添加！"), Prompt::Icon::Warning);
        return;
    }
    // The extra password belongs to the M type only. On the other types the flag is false whatever
    // the hidden box says, and the column shows that there is none.
    const bool extra = equptType() == EquptType::Dv2046M && ChkExtraPassword->isChecked();
    const CardTexts t = cardTexts(card, DtpValid->date(), ChkHoliday->isChecked(),
                                  ChkTimeLimit->isChecked(), extra, password);
    const QString extraText = equptType() == EquptType::Dv2046M
                                  ? (extra ? QStringLiteral("使用") : QStringLiteral("不使用"))
                                  : QStringLiteral("无");
    auto* item = new QTreeWidgetItem(
        LstCards, {number, DtpValid->date().toString(u"yyyy-MM-dd"),
                   ChkHoliday->isChecked() ? QStringLiteral("有效") : QStringLiteral("无效"),
                   ChkTimeLimit->isChecked() ? QStringLiteral("有效") : QStringLiteral("无效"),
                   masked(sixDigits(password)), extraText});
    // CmdCardDownClick picks one of the three codings by the device type at the time of the
    // download, so the type may be changed after the cards are entered. The extra flag stays as it
    // was when the card was added.
    item->setData(0, Qt::UserRole, t.a);
    item->setData(1, Qt::UserRole, t.b);
    item->setData(2, Qt::UserRole, t.c);
    item->setData(4, Qt::UserRole, sixDigits(password));
    item->setData(5, Qt::UserRole, extra);
    TxtCard->clear();
    TxtPassword->clear();
}

void TFrmTest::CmdCardClearClick()
{
    // Empties the list in the window only. No call goes to the device, and Cards.Ini keeps its
    // cards too if the list is still empty when the window closes.
    if (ctx().prompt().ask(QStringLiteral("是否删除所有的已登记卡片？"), Prompt::Icon::Question))
        LstCards->clear();
}

void TFrmTest::CmdCardDownClick()
{
    const int n = LstCards->topLevelItemCount();
    if (n == 0) {
        // Counts as a failure, so that withRetry asks the user about it during the automatic test.
        m_success = false;
        add(QStringLiteral("你还没有添加用户卡片，没有卡片数据可下载！"));
        return;
    }
    begin();
    // Chooses the coding and, one higher, the number passed to the DV2046 call: the M type sends
    // column 2 with 3, the L type column 1 with 2, and the plain DV2046 column 0 with 1. The
    // DV2000 series also uses column 0, but its call takes no such number.
    const int column = equptType() == EquptType::Dv2046M   ? 2
                       : equptType() == EquptType::Dv2046L ? 1
                                                           : 0;
    m_dev->SaveAddValueCount(n);
    for (int i = 0; i < n; ++i)
        m_dev->SaveDownValue(i, LstCards->topLevelItem(i)->data(column, Qt::UserRole).toString());
    if (dv2046())
        m_lastResult = m_dev->DV2046_Write_UserCard_Ex(m_address, column + 1);
    else
        m_lastResult = m_dev->DV2000_Write_UserCard_Ex(m_address);
    m_success = m_lastResult >= 1;
    add(m_success ? QStringLiteral("下载用户卡片成功！") : QStringLiteral("下载用户卡片失败！"));
    end();
}

void TFrmTest::loadCardsIni()
{
    // Feeds each stored card through the input boxes and CmdCardAddClick, so it meets the same
    // checks as a typed one. The file supplies the number, the password and the flag; the expiry
    // date and the limits come from the widgets.
    CardsFile file = readCardsFile(IniFile(cardsIni(ctx())), ctx().secretKeyFile());
    m_unreadCards = std::move(file.unread);
    for (const ListedCard& c : std::as_const(file.cards)) {
        TxtCard->setText(c.card);
        TxtPassword->setText(c.password);
        ChkExtraPassword->setChecked(c.usePassword);
        CmdCardAddClick();
    }
    // Only a successful add clears the boxes, so a refused card would still be standing in them.
    TxtCard->clear();
    TxtPassword->clear();
}

// --- door passwords ---

void TFrmTest::CmdPasswordAddClick()
{
    const qint64 password = qBound(qint64(0), wholeNumber(TxtDoorPassword->text()), qint64(999999));
    // The value decides and not the length typed: 999 is refused and 1000 is the smallest password
    // accepted. Input above 999999 has already been cut down to that.
    if (password <= 999) {
        ctx().prompt().show(QStringLiteral("密码长度最为4位"), Prompt::Icon::Warning);
        return;
    }
    // Brings each password to one form before it is compared, so equal numbers are found however
    // they were typed.
    const QString digits = sixDigits(password);
    for (int i = 0; i < LstPasswords->topLevelItemCount(); ++i) {
        if (LstPasswords->topLevelItem(i)->data(1, Qt::UserRole).toString() == digits) {
            ctx().prompt().show(QStringLiteral("你已经添加了这个密码！"), Prompt::Icon::Warning);
            return;
        }
    }
    if (LstPasswords->topLevelItemCount() >= gate::DoorController::kMaxStagedRows) {
        ctx().prompt().show(QStringLiteral("密码列表已满，不能再添加！"), Prompt::Icon::Warning);
        return;
    }
    auto* item = new QTreeWidgetItem(
        LstPasswords, {QString::number(LstPasswords->topLevelItemCount() + 1), masked(digits)});
    // Column 0 keeps the coded text that CmdPasswordDownClick sends, column 1 the digits for the
    // duplicate check above. The list itself shows only the masked form.
    item->setData(0, Qt::UserRole, passwordCode(int(password)));
    item->setData(1, Qt::UserRole, digits);
    TxtDoorPassword->clear();
}

void TFrmTest::CmdPasswordDownClick()
{
    const int n = LstPasswords->topLevelItemCount();
    if (n == 0)
        return;
    begin();
    m_dev->SaveAddValueCount(n);
    for (int i = 0; i < n; ++i)
        m_dev->SaveDownValue(i, LstPasswords->topLevelItem(i)->data(0, Qt::UserRole).toString());
    // The DV2000 series takes an extra call between staging and writing, which the DV2046 types do
    // not get. m_success tells only how the write went.
    if (dv2046()) {
        m_lastResult = m_dev->DV2046_Write_SMST_Ex(m_address);
    } else {
        m_dev->DV2000_Ini_SMST(m_address);
        m_lastResult = m_dev->DV2000_Write_SMST_Ex(m_address);
    }
    m_success = m_lastResult >= 1;
    add(m_success ? QStringLiteral("下载密码成功！") : QStringLiteral("下载密码失败！"));
    end();
}

// --- single DV2046 cards and alarms ---

void TFrmTest::CmdAddCardClick()
{
    if (!dv2046())
        return;
    quint32 card = 0;
    // The card comes from TxtValue and goes straight to the device, without passing through
    // LstCards. A 0, which cardNumber also gives for unreadable text, ends the command without a
    // message.
    if (!cardNumber(TxtValue->text(), card) || card == 0)
        return;
    QString extra;
    // Only the M type needs the extra password. It is read from program.Ini at each click, so an
    // edit to the file counts at once, and if there is none the command stops before begin.
    if (equptType() == EquptType::Dv2046M) {
        extra = readExtraPassword(IniFile(programIni(ctx())), ctx().secretKeyFile());
        if (extra.isEmpty()) {
            m_success = false;
            add(QStringLiteral(
                "未设置附加密码(program.Ini [System] ExtraPassword)，不能添加此卡！"));
            return;
        }
    }
    begin();
    QString text = singleCardText(equptType(), card, extra);
    m_lastResult = m_dev->DV2046_AddSingleCard(m_address, text);
    m_success = m_lastResult >= 1;
    add(m_success ? QStringLiteral("添加一张卡成功！") : QStringLiteral("添加一张卡失败！"));
    end();
}

void TFrmTest::CmdDeleteCardClick()
{
    if (!dv2046())
        return;
    quint32 card = 0;
    if (!cardNumber(TxtValue->text(), card) || card == 0)
        return;
    begin();
    // Deleting needs just the number as decimal text, without the coding that singleCardText makes
    // for adding.
    QString text = QString::number(card);
    m_lastResult = m_dev->DV2046_DeleteCardPower(m_address, text);
    m_success = m_lastResult > 0;
    add(m_success ? QStringLiteral("删除一张卡成功！") : QStringLiteral("删除一张卡失败！"));
    end();
}

void TFrmTest::CmdSelectCardClick()
{
    if (!dv2046())
        return;
    quint32 card = 0;
    if (!cardNumber(TxtValue->text(), card) || card == 0)
        return;
    begin();
    QString number = QString::number(card);
    QString record;
    m_lastResult = m_dev->DV2046_SelectCardPower(m_address, number, record);
    // The order of the tests below matters. An empty record is a proper answer, saying that the
    // device does not know the card, so it is recognised before decoding is tried and counts as a
    // success. Both tests depend on the type chosen in CmbEquptType, which has to match the
    // device.
    m_success = false;
    if (m_lastResult < 1) {
        add(QStringLiteral("查询一张卡失败！"));
    } else if (isEmptyCardRecord(record, equptType())) {
        m_success = true;
        add(QStringLiteral("设备中无此卡！"));
    } else if (const std::optional<CardRecord> r = decodeCardRecord(record, equptType())) {
        m_success = true;
        addAll(cardRecordLines(*r, equptType()));
    } else {
        qCWarning(lcDoorTester, "card record is no card record: %s", qPrintable(record.left(40)));
        add(QStringLiteral("查询一张卡失败！"));
    }
    end();
}

void TFrmTest::CmdTimeAlarmClick()
{
    if (!dv2046())
        return;
    begin();
    const bool on = ChkTimeAlarm->isChecked();
    // The one box sets all five flags, so they are switched on or off together.
    m_lastResult = m_dev->DV2046_StartTimeAlarm(m_address, on, on, on, on, on);
    m_success = m_lastResult > 0;
    add(m_success ? QStringLiteral("设定门超时报警功能成功！")
                  : QStringLiteral("设定门超时报警功能失败！"));
    end();
}

void TFrmTest::CmdDoorAlarmClick()
{
    if (!dv2046())
        return;
    begin();
    const bool on = ChkDoorAlarm->isChecked();
    // As in CmdTimeAlarmClick, the five flags change together.
    m_lastResult = m_dev->DV2046_StartDoorAlarm(m_address, on, on, on, on, on);
    m_success = m_lastResult > 0;
    add(m_success ? QStringLiteral("设定破门报警功能成功！")
                  : QStringLiteral("设定破门报警功能失败！"));
    end();
}

// --- automatic test ---

void TFrmTest::CmdBeginTestClick()
{
    // A second click stops the test. A first click only starts the timer, so this handler returns
    // to the event loop and the new caption can be drawn before the long run begins.
    if (TrmAutTest->isActive() || m_testMode) {
        stopAutoTest();
        return;
    }
    CmdBeginTest->setText(QStringLiteral("暂停测试"));
    TrmAutTest->start();
}

// Leaves test mode from any point: it clears both flags, unlocks the window and enables the
// commands if the port is open. Each way out of TrmAutTestTimer comes through here except the one
// that goes on to another device.
void TFrmTest::stopAutoTest()
{
    TrmAutTest->stop();
    m_testMode = false;
    m_silent = false;
    CmdBeginTest->setText(QStringLiteral("自动测试"));
    enableCommands(m_portOpen);
    CmdPort->setEnabled(true);
    TxtValue->setReadOnly(false);
}

// Repeats a command until it sets m_success or the user declines. The command must set m_success
// on each of its paths, or the value left by an earlier one would decide. The automatic test
// ignores the result, so declining just moves it on to the next step.
bool TFrmTest::withRetry(const std::function<void()>& command)
{
    for (;;) {
        command();
        if (m_success)
            return true;
        if (!ctx().prompt().ask(QStringLiteral("通讯出错是否重试?"), Prompt::Icon::Question))
            return false;
    }
}

// Runs a whole test in one call by going through the click handlers in turn. They take their input
// from the widgets and report through m_success, so values are put into the boxes before a call
// and the flag is read after it.
void TFrmTest::TrmAutTestTimer()
{
    // The prompts below keep the event loop running, and a timer left on would start a second test
    // inside this one.
    TrmAutTest->stop();
    // Locks the window for the whole run, since begin and end leave the widgets alone in test
    // mode. CmdBeginTest is in m_commands as well and has to be enabled again.
    enableCommands(false);
    CmdPort->setEnabled(false);
    CmdBeginTest->setEnabled(true);
    if (!m_hasDeviceInfo) {
        toValueAndList(QStringLiteral("未获得设备信息，自动暂停！"));
        stopAutoTest();
        return;
    }
    m_testMode = true;
    ++m_autoRuns;
    // The old address is the base for the new one. m_address is then 0 until it is written or read
    // again, so the previous device's address cannot pass for this one's.
    const int a0 = m_address;
    m_address = 0;
    const int step = int(wholeNumber(TxtAddNum->text()));
    LstValue->clear();

    int expected = a0;
    if (ChkCreatAddr->isChecked()) {
        add(QStringLiteral("正在生成地址码..."));
        // From address 5 with a step of 1 this gives 6. It goes into TxtValue because
        // CmdWriteAddrClick takes the address from there.
        expected = a0 + step;
        TxtValue->setText(QString::number(expected));
        if (ctx().prompt().ask(QStringLiteral("是否写入地址码 %1 ?").arg(expected),
                               Prompt::Icon::Question)) {
            withRetry([this] {
                add(QStringLiteral("正在写入地址码..."));
                CmdWriteAddrClick();
            });
        } else {
            expected -= 1;
        }
    }
    // Reads the address back from the device, replacing what the write has put into m_address: for
    // 6 the device has to report 262. On a mismatch the user decides whether the test goes on.
    CmdGetAddrClick();
    if (ChkCreatAddr->isChecked() && m_address != expected &&
        !ctx().prompt().ask(QStringLiteral("写地址码失败，是否继续？"), Prompt::Icon::Question)) {
        stopAutoTest();
        return;
    }
    if (ChkWriteTime->isChecked()) {
        withRetry([this] {
            add(QStringLiteral("正在写入设备时钟..."));
            CmdWriteSTClick();
        });
    }
    // Formatting comes first, so that the slices, the test card and the door time are written to a
    // freshly formatted device.
    if (ChkMemorizer->isChecked()) {
        withRetry([this] {
            add(QStringLiteral("正在 测试存储器 -- 格式化设备..."));
            CmdFormatClick();
        });
        withRetry([this] {
            add(QStringLiteral("正在 测试存储器 -- 下载时间组..."));
            CmdSliceDownClick();
        });
        // The test card is added like a typed one; on later runs it is already listed and nothing
        // is added. The download then sends the whole list, including cards entered by hand.
        TxtCard->setText(TxtTestCard->text());
        CmdCardAddClick();
        withRetry([this] {
            add(QStringLiteral("正在 测试存储器 -- 下载测试卡..."));
            CmdCardDownClick();
        });
        // CmdOpenDoorTimeClick takes the seconds from this box.
        TxtValue->setText(QStringLiteral("3"));
        withRetry([this] {
            add(QStringLiteral("正在 测试存储器 -- 设定开门保持时间为 3 秒..."));
            CmdOpenDoorTimeClick();
        });
    }
    // Reads the log twice around a prompt. The first read is silent, so what it brings is not
    // listed. The prompt then waits while the operator presses the buttons or presents cards, and
    // the second read shows the records, for which m_silent has to be off again.
    auto collect = [this](const QString& message) {
        add(QStringLiteral("正在清空系统日志..."));
        m_silent = true;
        readLog();
        m_silent = false;
        ctx().prompt().show(message, Prompt::Icon::Information);
        add(QStringLiteral("正在采集记录..."));
        readLog();
    };
    if (ChkOpenDoorBut->isChecked())
        collect(QStringLiteral("请在每个开门按钮上都按一下！"));
    if (ChkCompareTime->isChecked()) {
        add(QStringLiteral("正在获得设备时钟..."));
        // Taken before the request is sent, so the time the call needs is part of the difference
        // between the two lines.
        const QString computer = ctx().clock().now().toString(u"yyyy-MM-dd HH:mm:ss");
        CmdReadSTClick();
        if (m_success) {
            add(QStringLiteral("电脑时间：") + computer);
            add(QStringLiteral("设备时间：") + TxtValue->text());
        }
    }
    if (ChkReadData->isChecked())
        collect(QStringLiteral("请读卡！并记住读卡的次数和端口号！打完卡后请按“OK”"));
    add(QString());
    // Leaves the device's address in m_address as the base for the next run: after a device at 6,
    // a step of 1 leads to 7.
    CmdGetAddrClick();
    if (ChkNext->isChecked() &&
        ctx().prompt().ask(QStringLiteral("是否继续测试？如果继续测试请更换机器。"),
                           Prompt::Icon::Question)) {
        // The window stays locked for the next device. With m_testMode off, the active timer is
        // what makes closeEvent refuse and lets a click on CmdBeginTest stop the test.
        m_testMode = false;
        TrmAutTest->start();
        return;
    }
    stopAutoTest();
}

} // namespace korvane
