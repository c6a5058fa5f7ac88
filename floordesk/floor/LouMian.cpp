/*
 * Builds the floor station's full-screen window and keeps it current. FormShow settles the
 * business date, builds the hall bar, reads the room entries, paints page one and then opens
 * m_gate. From then on timer ticks, the refresh command and most dialogs ask
 * RefurbishRoomTimerAlertTimer for a refresh, which after an optional delay rereads the rooms,
 * repaints the current page and reloads the side lists. A closed m_gate makes those requests
 * return without effect, which keeps the board still behind a dialog. Buttons, menu entries and
 * keys meet in CommandClick, while m_present holds back whatever needs the operator.
 */
#include "LouMian.h"
#include "RoomServices.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "db/DatasetModel.h"
#include "frontdesk/ordering/QuickBuyRoom.h"
#include "frontdesk/rotation/RoomDialogs.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/SupervisorAuth.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Captions stand in the source as UTF-8 bytes, so they are decoded as UTF-8 explicitly.
QString lmT(const char* s)
{
    return QString::fromUtf8(s);
}

// Closes the refresh gate for a dialog and opens it again however the dialog ends, so an
// error inside it does not freeze the board.
struct GateClosed {
    // Refers to the window's own flag, so the window must outlive the guard.
    bool& gate;
    explicit GateClosed(bool& g) : gate(g) { gate = false; }
    // Sets true instead of restoring the earlier value, so guards are not meant to be nested: the
    // inner one would open the gate while the outer dialog is still up.
    ~GateClosed() { gate = true; }
    // A copy would open the gate at its own end, ahead of the original.
    GateClosed(const GateClosed&) = delete;
    GateClosed& operator=(const GateClosed&) = delete;
};

// A room button whose caption wraps inside the button: long room names and service
// lines stay readable instead of being cut at the edges.
class RoomButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // QPushButton does not wrap its caption, so the style draws just the frame here and the text
    // is drawn separately on top. Colour and alignment come from the dynamic properties that
    // PaintRoomButton sets.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        // The caption is kept aside and cleared from the option; otherwise the style would draw it
        // a second time, unwrapped, under ours.
        opt.text.clear();
        p.drawControl(QStyle::CE_PushButton, opt);
        p.setPen(property("textColour").value<QColor>());
        const Qt::Alignment align =
            property("leftText").toBool() ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
        // Leaves 4 pixels free at each side and 2 above and below, so the text stays clear of the
        // border.
        const QRect area = rect().adjusted(4, 2, -4, -2);
        // A busy room's five lines and more get a smaller type rather than being cut.
        QFont f = font();
        // Takes off one point at a time until the wrapped text fits. From the 10 points set in
        // buildBoard it tries 10, 9, 8 and 7 and then stops, so a caption still too tall at 7 is
        // drawn at 7. The size changes in a copy of the font, so the next paint starts from 10
        // again.
        for (int i = 0; i < 4; ++i) {
            const QRect need = QFontMetrics(f).boundingRect(area, int(align) | Qt::TextWordWrap,
                                                            caption);
            if (need.height() <= area.height() || f.pointSizeF() <= 7)
                break;
            f.setPointSizeF(f.pointSizeF() - 1);
        }
        p.setFont(f);
        p.drawText(area, int(align) | Qt::TextWordWrap, caption);
    }
};

// Shared by the legend and the room buttons. The trailing semicolon lets callers append further
// declarations.
QString colourStyle(const QColor& c)
{
    return QStringLiteral("background: %1;").arg(c.name());
}

// The datasets passed in are members of the window, which LoadFloorSideGrids reopens; the grid is
// merely a view of them. Each column pairs a dataset field name with its heading.
QTableView* sideGrid(QWidget* parent, const QString& name, Dataset* data,
                     const QList<GridColumn>& columns)
{
    auto* grid = new DbGrid(parent);
    grid->setObjectName(name);
    grid->setDataset(data, columns);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One whole row at a time, since btnCancelClick works on a single current row of the pending
    // list.
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A grid with the focus would take the key presses that keyPressEvent needs for the command
    // shortcuts; the buttons refuse the focus for the same reason.
    grid->setFocusPolicy(Qt::NoFocus);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(30);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setDefaultSectionSize(62);
    return grid;
}

QLabel* listTitle(QWidget* parent, const QString& caption)
{
    auto* title = new QLabel(caption, parent);
    QFont f = title->font();
    f.setPointSize(13);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: #174a72;"));
    return title;
}

} // namespace

// Creates the widgets, binds the datasets and the board logic to the branch database and starts
// the tick timer. Rooms, halls and the business date are read later, in FormShow.
TFrmOv_LouMian::TFrmOv_LouMian(FrontDesk& desk, QWidget* parent)
    : TFrmPub_UntLogoForm(desk.ctx(), parent), qryWaitStart(&desk.ctx().branch()),
      qryToDo(&desk.ctx().branch()), qryDaoPai(&desk.ctx().branch()), m_desk(desk),
      m_board(desk.ctx().branch(), desk.ctx().clock())
{
    setObjectName(QStringLiteral("TFrmOv_LouMian"));
    setWindowTitle(lmT("楼面派工"));
    setEnterMovesFocus(false);
    QFont f = font();
    f.setPointSize(12);
    setFont(f);
    setStyleSheet(QStringLiteral("#TFrmOv_LouMian { background: #d7f2ff; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);

    auto* top = new QHBoxLayout;
    SoftLogoImg = new QLabel(this);
    SoftLogoImg->setObjectName(QStringLiteral("SoftLogoImg"));
    SoftLogoImg->setFixedSize(120, 44);
    SoftLogoImg->setAlignment(Qt::AlignCenter);
    top->addWidget(SoftLogoImg);
    auto* title = new QLabel(lmT("楼面派工"), this);
    QFont tf = title->font();
    tf.setPointSize(20);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: #174a72;"));
    top->addWidget(title);
    top->addStretch(1);
    LabelOperator = new QLabel(this);
    LabelOperator->setObjectName(QStringLiteral("LabelOperator"));
    LabelBzDate = new QLabel(this);
    LabelBzDate->setObjectName(QStringLiteral("LabelBzDate"));
    for (QLabel* l : {LabelOperator, LabelBzDate}) {
        QFont lf = l->font();
        lf.setPointSize(15);
        lf.setBold(true);
        l->setFont(lf);
        l->setStyleSheet(QStringLiteral("color: #174a72; padding: 0 10px;"));
        top->addWidget(l);
    }
    layout->addLayout(top);

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    auto* left = new QVBoxLayout;
    left->addWidget(buildCommands());
    left->addStretch(1);
    left->addWidget(buildLegend());
    body->addLayout(left);
    body->addWidget(buildBoard(), 1);
    body->addWidget(buildSideLists());
    layout->addLayout(body, 1);

    RefurbishRoomTimerAlert = new QTimer(this);
    RefurbishRoomTimerAlert->setObjectName(QStringLiteral("RefurbishRoomTimerAlert"));
    // One minute holds until FormShow sets the configured interval.
    RefurbishRoomTimerAlert->setInterval(60000);
    connect(RefurbishRoomTimerAlert, &QTimer::timeout, this,
            [this] { RefurbishRoomTimerAlertTimer(); });
    RefurbishRoomTimerAlert->start();
    RefreshDelay = new QTimer(this);
    RefreshDelay->setObjectName(QStringLiteral("RefreshDelay"));
    // Fires once per start, so isActive() tells whether a refresh is already waiting;
    // RefurbishRoomTimerAlertTimer relies on that.
    RefreshDelay->setSingleShot(true);
    connect(RefreshDelay, &QTimer::timeout, this, [this] { RefreshDelayTimer(); });
    resize(1366, 768);
}

TFrmOv_LouMian::~TFrmOv_LouMian() = default;

void TFrmOv_LouMian::showAsMainWindow()
{
    // Changing the window flags hides a widget, so this has to come before it is shown.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    showFullScreen();
}

// Looks a row up by its object name and returns a pointer into the static table, valid for the
// whole run, or nullptr when no row has that name.
const FloorCommand* TFrmOv_LouMian::command(const QString& objectName)
{
    for (const FloorCommand& c : floorCommands())
        if (objectName == QLatin1String(c.objectName))
            return &c;
    return nullptr;
}

// Walks the command table once: ordinary rows become buttons, inMenu rows become actions of
// PopOther. Whether a command is enabled is settled here, so the desk's registry must already hold
// its windows when this window is constructed.
QWidget* TFrmOv_LouMian::buildCommands()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("CommandPanel"));
    panel->setStyleSheet(QStringLiteral(
        "QPushButton { font-size: 17px; font-weight: bold; color: #12324d; background: "
        "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #bfe3f7); border: 1px "
        "solid #6a9cc0; border-radius: 6px; padding: 2px; }"
        "QPushButton:pressed { background: #8fc8ea; }"
        "QPushButton:disabled { color: #9aaab8; background: #e4edf2; }"
        "QPushButton::menu-indicator { image: none; }"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(5);
    int i = 0;
    for (const FloorCommand& c : floorCommands()) {
        const QString name = QString::fromLatin1(c.objectName);
        const QString caption = QString::fromUtf8(c.caption);
        if (c.inMenu) {
            // PopOther comes into being at the Menu row; an entry placed before that row has no
            // menu to go into.
            if (!PopOther)
                continue;
            QAction* a = PopOther->addAction(caption);
            a->setObjectName(name);
            a->setEnabled(commandAvailable(c));
            // The handler captures the row by reference, which holds because the table is static
            // and not a temporary.
            connect(a, &QAction::triggered, this, [this, &c] { guard([this, &c] { CommandClick(c); }); });
            continue;
        }
        auto* b = new QPushButton(caption, panel);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(112, 54);
        b->setEnabled(commandAvailable(c));
        // Such a button drops its menu down by itself through setMenu, so it gets no click
        // handler.
        if (c.does == FloorCommand::Does::Menu) {
            PopOther = new QMenu(b);
            PopOther->setObjectName(QStringLiteral("PopOther"));
            QFont mf = PopOther->font();
            mf.setPointSize(17);
            PopOther->setFont(mf);
            PopOther->setStyleSheet(QStringLiteral("QMenu::item { padding: 12px 36px; }"));
            b->setMenu(PopOther);
        } else {
            connect(b, &QPushButton::clicked, this,
                    [this, &c] { guard([this, &c] { CommandClick(c); }); });
        }
        // Two columns, filled row by row. i counts buttons and not table rows, as menu entries
        // leave the loop earlier: the third button has i = 2 and lands in row 1, column 0.
        grid->addWidget(b, i / 2, i % 2);
        ++i;
    }
    return panel;
}

QWidget* TFrmOv_LouMian::buildLegend()
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("LegendGroup"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    // The first six take their colour from colourOf, as the room buttons do, so a change there
    // shows in both places. The last two are fixed here and do not follow it.
    const struct {
        const char* name;
        const char* caption;
        QColor colour;
        bool darkText;
    } legend[] = {
        {"btnLegendKX", "空闲", FloorBoardLogic::colourOf(QStringLiteral("KX")), true},
        {"btnLegendZF", "脏房", FloorBoardLogic::colourOf(QStringLiteral("ZF")), false},
        {"btnLegendDQZ", "待钟", FloorBoardLogic::colourOf(QStringLiteral("DQZ")), true},
        {"btnLegendYQZ", "起钟", FloorBoardLogic::colourOf(QStringLiteral("YQZ")), true},
        {"btnLegendGY", "留宿", FloorBoardLogic::colourOf(QStringLiteral("GY")), false},
        {"btnLegendYC", "占用", FloorBoardLogic::colourOf(QStringLiteral("YC")), false},
        {"btnLegendGC", "工程房", QColor(Qt::yellow), true},
        {"btnLegendErr", "异常", QColor(Qt::red), false},
    };
    int i = 0;
    for (const auto& l : legend) {
        auto* b = new QLabel(lmT(l.caption), box);
        b->setObjectName(QLatin1String(l.name));
        b->setAlignment(Qt::AlignCenter);
        b->setFixedSize(112, 30);
        b->setStyleSheet(colourStyle(l.colour) +
                         QStringLiteral("border: 1px solid #6a9cc0; border-radius: 4px; "
                                        "font-size: 15px; font-weight: bold; color: %1;")
                             .arg(l.darkText ? QStringLiteral("#12324d")
                                             : QStringLiteral("white")));
        grid->addWidget(b, i / 2, i % 2);
        ++i;
    }
    return box;
}

QWidget* TFrmOv_LouMian::buildBoard()
{
    auto* panel = new QWidget(this);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);

    auto* barRow = new QHBoxLayout;
    HallBar = new QWidget(panel);
    HallBar->setObjectName(QStringLiteral("HallBar"));
    // Stays empty until buildHallBar fills it.
    m_hallLayout = new QHBoxLayout(HallBar);
    m_hallLayout->setContentsMargins(0, 0, 0, 0);
    m_hallLayout->setSpacing(4);
    btnHandGroup = new QButtonGroup(this);
    btnHandGroup->setObjectName(QStringLiteral("btnHandGroup"));
    // Connected to the group and not to single buttons, so the hall buttons can be deleted and
    // rebuilt without connecting anything again.
    connect(btnHandGroup, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* b) { btnHandGroupChange(b); });
    barRow->addWidget(HallBar, 1);
    btnUp = new QPushButton(QStringLiteral("▲"), panel);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnDown = new QPushButton(QStringLiteral("▼"), panel);
    btnDown->setObjectName(QStringLiteral("btnDown"));
    for (QPushButton* b : {btnUp, btnDown}) {
        b->setFixedSize(72, 44);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral("font-size: 20px;"));
        barRow->addWidget(b);
    }
    connect(btnUp, &QPushButton::clicked, this, [this] { btnUpClick(); });
    connect(btnDown, &QPushButton::clicked, this, [this] { btnDownClick(); });
    v->addLayout(barRow);

    auto* board = new QWidget(panel);
    board->setObjectName(QStringLiteral("RoomBoard"));
    auto* grid = new QGridLayout(board);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    ItemPancelChoice = new QButtonGroup(this);
    ItemPancelChoice->setObjectName(QStringLiteral("ItemPancelChoice"));
    // Numbers run from 1 to 49 and serve as object name, group id and argument of roomButton
    // alike. The grid is 7 by 7: button 9 lands in row 1, column 1, counted from 0.
    for (int i = 1; i <= FloorBoardLogic::Buttons; ++i) {
        auto* b = new RoomButton(board);
        b->setObjectName(QStringLiteral("D%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(96, 84);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QFont bf = b->font();
        bf.setPointSize(10);
        bf.setBold(true);
        b->setFont(bf);
        ItemPancelChoice->addButton(b, i);
        grid->addWidget(b, (i - 1) / 7, (i - 1) % 7);
        m_rooms.append(b);
    }
    connect(ItemPancelChoice, &QButtonGroup::idClicked, this,
            [this](int id) { ItemPancelChoiceChange(id); });
    v->addWidget(board, 1);
    // Has to follow the loop above, as PaintRoomButton finds its button through m_rooms. "KX#"
    // carries no room key, so a click on such a button is ignored.
    for (int i = 1; i <= FloorBoardLogic::Buttons; ++i)
        PaintRoomButton(i, QStringLiteral("KX#"), QString());
    return panel;
}

// Stacks the three lists, each tied to its own dataset. They get their rows from
// LoadFloorSideGrids, first called by a refresh and not by FormShow.
QWidget* TFrmOv_LouMian::buildSideLists()
{
    auto* panel = new QWidget(this);
    panel->setFixedWidth(400);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);

    v->addWidget(listTitle(panel, lmT("待起钟")));
    grdWaitStart = sideGrid(panel, QStringLiteral("grdWaitStart"), &qryWaitStart,
                            {{QStringLiteral("WaiterPzTime"), lmT("时间")},
                             {QStringLiteral("AdminCode"), lmT("钟房员")},
                             {QStringLiteral("Operator"), lmT("派工员")},
                             {QStringLiteral("WaiterCode"), lmT("技师")},
                             {QStringLiteral("RoomDetailName"), lmT("牌号")},
                             {QStringLiteral("RoomID"), lmT("房号")}});
    v->addWidget(grdWaitStart, 1);

    // Title, cancel button and grid share one panel, so FormShow can show or hide the pending list
    // as a unit.
    ToDoPanel = new QWidget(panel);
    ToDoPanel->setObjectName(QStringLiteral("ToDoPanel"));
    auto* todo = new QVBoxLayout(ToDoPanel);
    todo->setContentsMargins(0, 0, 0, 0);
    todo->setSpacing(2);
    auto* todoTitle = new QHBoxLayout;
    todoTitle->addWidget(listTitle(ToDoPanel, lmT("待确认")));
    todoTitle->addStretch(1);
    btnCancel = new QPushButton(lmT("取消"), ToDoPanel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFocusPolicy(Qt::NoFocus);
    btnCancel->setFixedSize(96, 40);
    btnCancel->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
    connect(btnCancel, &QPushButton::clicked, this, [this] { guard([this] { btnCancelClick(); }); });
    todoTitle->addWidget(btnCancel);
    todo->addLayout(todoTitle);
    // The list's "牌号" shows the tag the dispatch was made for.
    grdToDo = sideGrid(ToDoPanel, QStringLiteral("grdToDo"), &qryToDo,
                       {{QStringLiteral("BuyDishTime"), lmT("时间")},
                        {QStringLiteral("NowShift"), lmT("类型")},
                        {QStringLiteral("Operator"), lmT("派工员")},
                        {QStringLiteral("WaiterCode"), lmT("技师")},
                        {QStringLiteral("RoomDetailSN"), lmT("牌号")},
                        {QStringLiteral("RoomID"), lmT("房号")}});
    todo->addWidget(grdToDo, 1);
    v->addWidget(ToDoPanel, 1);

    v->addWidget(listTitle(panel, lmT("技师预约")));
    grdDaoPai = sideGrid(panel, QStringLiteral("grdDaoPai"), &qryDaoPai,
                         {{QStringLiteral("WaiterCode"), lmT("技师")},
                          {QStringLiteral("HandBrandSN"), lmT("房床")},
                          {QStringLiteral("OrderTime"), lmT("时间")},
                          {QStringLiteral("Operator"), lmT("操作员")}});
    v->addWidget(grdDaoPai, 1);
    return panel;
}

// Rows without a window class can run at once. A Modal row needs its class in the desk's registry,
// so without a registry it counts as unavailable.
bool TFrmOv_LouMian::commandAvailable(const FloorCommand& c) const
{
    if (!c.windowClass)
        return true;
    return m_desk.registry() && m_desk.registry()->contains(QString::fromLatin1(c.windowClass));
}

// Buttons count from 1 while the list counts from 0. A number outside the board gives nullptr,
// which callers must test for.
QPushButton* TFrmOv_LouMian::roomButton(int number) const
{
    return number >= 1 && number <= m_rooms.size() ? m_rooms.at(number - 1) : nullptr;
}

// The order matters: the room query needs the business date and the hall filter that buildHallBar
// chooses, and painting needs the entries. The gate opens after the first fill, once the interval
// and the panel are set.
void TFrmOv_LouMian::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    showLogo();
    // On failure it returns before the flags are set and before any room is read. The close is
    // queued for the event loop, so the show in progress finishes first.
    if (!InitBusinessDate()) {
        // The routine has said why; the program ends with its main window.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    buildHallBar();
    BuildRoomStatusList();
    ShowRoomPage(1);

    Dataset& machine = ctx().cyDm().qrySys_LocalConfig;
    // Without a local configuration row 0 is passed on, and timerIntervalMs decides what interval
    // that means.
    const int seconds = machine.isOpen() && !machine.isEmpty()
                            ? machine.integer(QStringLiteral("QzfRoomSxPl"))
                            : 0;
    RefurbishRoomTimerAlert->setInterval(FloorBoardLogic::timerIntervalMs(seconds));

    Dataset& config = ctx().cyDm().qrySys_Config;
    // The pending list is hidden for the setting "n" alone, spaces around it ignored. A closed or
    // empty configuration, or any other value, leaves it shown.
    const bool confirmList = !(config.isOpen() && !config.isEmpty() &&
                               config.text(QStringLiteral("isLmZfRule")).trimmed() == u"n");
    ToDoPanel->setVisible(confirmList);
    // isVisible() also depends on the parents being on screen; the property records the choice by
    // itself.
    ToDoPanel->setProperty("shown", confirmList);

    m_present = true;
    showLabels();
    m_gate = true;
    MachineName = ctx().machineName();
}

// Does nothing when the configuration is closed or empty, lacks the picture field or holds null in
// it.
void TFrmOv_LouMian::showLogo()
{
    Dataset& config = ctx().cyDm().qrySys_Config;
    if (!config.isOpen() || config.isEmpty() || !config.hasField(QStringLiteral("SoftLogoImg")) ||
        config.isNull(QStringLiteral("SoftLogoImg")))
        return;
    // Read as JPEG and scaled into the 120 by 44 label with its proportions kept: a picture of 240
    // by 240 becomes 44 by 44.
    QPixmap p;
    // A picture that cannot be read leaves the image as it was.
    if (p.loadFromData(config.value(QStringLiteral("SoftLogoImg")).toByteArray(), "JPEG"))
        SoftLogoImg->setPixmap(
            p.scaled(SoftLogoImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFrmOv_LouMian::showLabels()
{
    LabelOperator->setText(lmT("☆ ") + ctx().operatorName() + lmT(" ☆"));
    // A login without a shift leaves "n" behind; the label then shows the date alone.
    LabelBzDate->setText(CurShiftName == u"n" ? CurBusinessDate
                                              : CurBusinessDate + u' ' + CurShiftName);
}

// Can run again: the old buttons go first. It sets HallFilter directly without reading rooms, so
// the caller must call BuildRoomStatusList and ShowRoomPage afterwards, as FormShow does.
void TFrmOv_LouMian::buildHallBar()
{
    // buttons() returns a list by value, so taking buttons out of the group inside the loop does
    // not disturb the iteration.
    for (QAbstractButton* b : btnHandGroup->buttons()) {
        btnHandGroup->removeButton(b);
        delete b;
    }
    const QList<FloorHall> halls = m_board.halls();
    auto add = [this](const QString& caption, const QString& hint, int id) {
        auto* b = new QPushButton(caption, HallBar);
        b->setObjectName(QStringLiteral("btnHand%1").arg(id));
        b->setToolTip(hint);
        // btnHandGroupChange copies this property into HallFilter, so it has to hold the hall's
        // key or "all", not the caption.
        b->setProperty("hall", hint);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(44);
        b->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
        btnHandGroup->addButton(b, id);
        m_hallLayout->addWidget(b);
        return b;
    };
    add(lmT("全部房床"), QStringLiteral("all"), 0);
    // Id 0 belongs to the button for all halls, so ids run one ahead of the list: halls[0] gets id
    // 1, the button highlighted below.
    for (int i = 0; i < halls.size(); ++i)
        add(halls[i].name, halls[i].sn, i + 1);
    // The board opens on the first hall, not on every room.
    HallFilter = halls.isEmpty() ? QStringLiteral("\x01none") : halls.first().sn;
    if (!halls.isEmpty())
        btnHandGroup->button(1)->setStyleSheet(
            QStringLiteral("font-size: 17px; font-weight: bold; background: #aeeffd;"));
}

// Replaces the entries without painting; ShowRoomPage has to follow. When the query throws, the
// assignment does not happen and the earlier entries remain.
void TFrmOv_LouMian::BuildRoomStatusList()
{
    RoomEntries = m_board.BuildRoomStatusList(HallFilter, CurBusinessDate);
}

// Page 0 leaves the board untouched, a negative page just blanks it, and a positive one paints its
// entries. With 60 entries page 2 starts at entry 50, which goes to button 50 - 50 + 1 = 1, and
// entry 60 ends on button 11.
void TFrmOv_LouMian::ShowRoomPage(int page)
{
    if (page == 0)
        return;
    // Blanks the whole board first; otherwise buttons past the last entry would keep the caption
    // and the clickable room key of the page before.
    for (int i = 1; i <= FloorBoardLogic::Buttons; ++i)
        PaintRoomButton(i, QStringLiteral("KX#"), QString());
    if (page < 0)
        return;
    const int first = FloorBoardLogic::firstEntry(page);
    const int last = FloorBoardLogic::lastEntry(page);
    bool drawn = false;
    for (int n = first; n <= last && n <= RoomEntries.size(); ++n) {
        const FloorRoomEntry& e = RoomEntries.at(n - 1);
        PaintRoomButton(n - first + 1, e.code, e.text);
        drawn = true;
    }
    // A page with no entries does not become the current one, so CurrentPage keeps its earlier
    // value.
    if (drawn)
        CurrentPage = page;
}

// Splits the code at its first "#": "YQZ#301" gives status "YQZ" and room "301", and a further "#"
// would stay in the room key. Sets the look as well as the properties that painting and clicking
// read later.
void TFrmOv_LouMian::PaintRoomButton(int number, const QString& code, const QString& text)
{
    QPushButton* b = roomButton(number);
    if (!b)
        return;
    const QString status = code.section(u'#', 0, 0);
    const QString room = code.section(u'#', 1);
    const QColor c = FloorBoardLogic::colourOf(status);
    // These two states are aligned left, so the lines of a longer caption start at the same edge.
    const bool left = status == u"DQZ" || status == u"YQZ";
    // Lightness runs from 0 to 255. A navy of (0, 0, 128) has 64, below the limit, and gets white
    // text; lighter backgrounds get the dark blue.
    const bool dark = c.lightness() < 110;
    b->setStyleSheet(QStringLiteral("QPushButton { %1 border: 1px solid #7fa7c4; "
                                    "border-radius: 5px; }")
                         .arg(colourStyle(c)));
    b->setProperty("textColour", dark ? QColor(Qt::white) : QColor(16, 40, 60));
    b->setProperty("leftText", left);
    // Changing a dynamic property does not repaint by itself. The update is queued, so the paint
    // already sees the caption set on the next line.
    b->update();
    b->setText(text);
    b->setToolTip(text);
    // ItemPancelChoiceChange takes the room from here; an empty key marks a button without a room.
    b->setProperty("roomKey", room);
    b->setProperty("status", status);
}

void TFrmOv_LouMian::LoadFloorSideGrids()
{
    // The application's clock supplies the time that decides which reservations are due.
    m_board.LoadFloorSideGrids(qryWaitStart, qryToDo, qryDaoPai, ctx().clock().now());
}

// The common way to ask for a refresh. A request made while the gate is closed is dropped, not
// kept for later, so code that closes the gate must leave that scope before calling this.
void TFrmOv_LouMian::RefurbishRoomTimerAlertTimer()
{
    // The wait is a timer, not a loop: an idle station spends nothing while it runs, and
    // a tick or a dialog's refresh during it joins the refresh already waiting.
    if (!m_gate || RefreshDelay->isActive())
        return;
    // With a delay of 500 ms, a request at 0 starts the timer, a tick at 200 finds it active and
    // returns, and one refresh runs at 500. A delay of zero or less refreshes at once.
    if (RefreshDelayMs > 0) {
        RefreshDelay->start(RefreshDelayMs);
        return;
    }
    RefreshDelayTimer();
}

void TFrmOv_LouMian::RefreshDelayTimer()
{
    // Tested again because a dialog may have closed the gate while the delay was running.
    if (!m_gate)
        return;
    try {
        BuildRoomStatusList();
        // Repaints the page the operator is on, so a refresh does not send him back to page one.
        ShowRoomPage(CurrentPage);
        LoadFloorSideGrids();
    } catch (const std::exception& e) {
        // The board keeps what it showed; the next tick tries again.
        LogCaughtError(QStringLiteral("refreshing the floor board"), e);
    }
}

void TFrmOv_LouMian::btnShuXinStatusClick()
{
    // The gate is opened first, since a closed one would make the call below return without
    // refreshing.
    m_gate = true;
    RefurbishRoomTimerAlertTimer();
}

// Switches the board to the hall of the button pressed, with the gate closed during the change. It
// starts again at page one, as a page number of the previous hall says nothing about this one.
void TFrmOv_LouMian::btnHandGroupChange(QAbstractButton* button)
{
    if (!button)
        return;
    GateClosed closed(m_gate);
    // The highlight is a style sheet and not a checked state, so it has to be taken off the other
    // buttons by hand.
    for (QAbstractButton* b : btnHandGroup->buttons())
        b->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold;"));
    button->setStyleSheet(
        QStringLiteral("font-size: 17px; font-weight: bold; background: #aeeffd;"));
    // Set before the query: if that fails, the next refresh still reads the hall the operator
    // chose.
    HallFilter = button->property("hall").toString();
    try {
        BuildRoomStatusList();
        ShowRoomPage(1);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("changing the hall of the floor board"), e);
    }
}

// Handles a click on a room button. The cheap tests come first, presence and then the room key,
// followed by right 19, the same right the walk-in command needs; after that the board logic is
// asked about the room.
void TFrmOv_LouMian::ItemPancelChoiceChange(int number)
{
    if (!m_present)
        return;
    QPushButton* b = roomButton(number);
    const QString room = b ? b->property("roomKey").toString() : QString();
    if (room.isEmpty())
        return;
    if (!CheckRight(19))
        return;
    // The click is decided by roomClick and not by the status painted on the button, which is as
    // old as the last refresh. An error is logged and the click dropped; Nothing passes through
    // the tests below without effect.
    FloorBoardLogic::RoomClick click = FloorBoardLogic::RoomClick::Nothing;
    try {
        click = m_board.roomClick(room);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("reading the room clicked on the floor board"), e);
        return;
    }
    if (click == FloorBoardLogic::RoomClick::NotSpaRoom)
        ctx().prompt().warn(lmT("不是按摩沐足房床,不能下单派工!"));
    else if (click == FloorBoardLogic::RoomClick::Dispatch)
        OpenWalkInDispatch(room);
    else if (click == FloorBoardLogic::RoomClick::Services)
        OpenRoomServices(room);
}

// Shows the services running in the room so that they can be ended, then refreshes whatever the
// result was.
void TFrmOv_LouMian::OpenRoomServices(const QString& room)
{
    {
        // The inner block ends the guard before the refresh is asked for; inside it the request
        // would find the gate closed and be lost.
        GateClosed closed(m_gate);
        TFrmSN_RoomServices services(ctx(), m_board, room, this);
        ctx().dialogs().exec(services);
        // Copied out here because the dialog is destroyed at the end of the block.
        DialogResult = services.Result;
    }
    RefurbishRoomTimerAlertTimer();
}

// Page 1 is the lowest, so paging back needs a current page of at least 2.
void TFrmOv_LouMian::btnUpClick()
{
    if (CurrentPage >= 2)
        ShowRoomPage(CurrentPage - 1);
}

void TFrmOv_LouMian::btnDownClick()
{
    // Goes on when entries remain past this page: with 49 rooms page 1 ends at 49 and nothing
    // happens, with 50 page 2 opens.
    if (RoomEntries.size() > FloorBoardLogic::lastEntry(CurrentPage))
        ShowRoomPage(CurrentPage + 1);
}

// Serves both a click on a free room and the walk-in command, which passes an empty room. The gate
// stays closed for as long as the dialog is open.
void TFrmOv_LouMian::OpenWalkInDispatch(const QString& room)
{
    {
        GateClosed closed(m_gate);
        TFrmOv_QuickBuyRoom dispatch(ctx(), this);
        dispatch.RoomBed = room;
        dispatch.OrderKind = QStringLiteral("LM");
        ctx().dialogs().exec(dispatch);
        DialogResult = dispatch.Result;
    }
    RefurbishRoomTimerAlertTimer();
}

// Checks no right and does not refresh; both are left to the caller. The gate is open again on
// return, so the caller may ask for the refresh directly.
void TFrmOv_LouMian::roomStateDialog(const QString& code)
{
    GateClosed closed(m_gate);
    TFrmSN_ChangeRoomBedHlp dlg(ctx(), this);
    dlg.Kind = code;
    ctx().dialogs().exec(dlg);
    DialogResult = dlg.Result;
}

// The variant that checks the right itself and refreshes only when the dialog answers "y".
// CommandClick has already checked the right, so it calls roomStateDialog directly.
void TFrmOv_LouMian::ChangeRoomState(const QString& code)
{
    if (!CheckRight(703))
        return;
    roomStateDialog(code);
    if (DialogResult == u"y")
        RefurbishRoomTimerAlertTimer();
}

void TFrmOv_LouMian::btnCancelClick()
{
    // Needs the operator present and a current row in the pending list.
    if (!m_present || qryToDo.isEmpty() || qryToDo.row() < 0)
        return;
    // Kind, key and technician are read before the question is put, so what gets cancelled is the
    // row the operator was asked about.
    const QString kind = qryToDo.text(QStringLiteral("ToDoTypeID"));
    const QString key = qryToDo.text(QStringLiteral("RowKey"));
    const QString question = lmT("取消技师 ") + qryToDo.text(QStringLiteral("WaiterCode")) +
                             lmT(" 的派工确认?");
    {
        // Covers the question too, so a refresh cannot reload the list while it is open. The early
        // return on "no" opens the gate again through the destructor.
        GateClosed closed(m_gate);
        if (!ctx().prompt().ask(question))
            return;
        const QString refused =
            m_board.CancelPending(kind, key, ctx().operatorName(), MachineName);
        if (!refused.isEmpty())
            ctx().prompt().info(refused);
    }
    // Reloaded after a refusal as well, since that can mean another station has already dealt with
    // the row. The room buttons wait for the next refresh.
    LoadFloorSideGrids();
}

// Switches between present and away. Leaving asks nothing; coming back takes a card login that
// answers "y", and any other answer leaves the station away. The gate is not touched, so the board
// goes on refreshing while nobody is logged in.
void TFrmOv_LouMian::btnLoginClick()
{
    QPushButton* b = findChild<QPushButton*>(QStringLiteral("btnLogin"));
    if (m_present) {
        m_present = false;
        if (b)
            b->setText(lmT("[+] 登录"));
    } else {
        TFrmSys_CardAuditLogin auth(ctx(), this);
        auth.AuditCode = QStringLiteral("ScreenSet");
        ctx().dialogs().exec(auth);
        if (auth.AuditResult == u"y") {
            m_present = true;
            if (b)
                b->setText(lmT("[+] 离开"));
        }
    }
    // Run on both paths, so the labels match the operator and shift now held.
    showLabels();
}

// The two branches differ in the gate alone: without suspend, as for "[E]操作监控", the board goes on
// refreshing behind the window.
void TFrmOv_LouMian::runModal(const FloorCommand& c)
{
    const QString windowClass = QString::fromLatin1(c.windowClass);
    if (c.suspend) {
        GateClosed closed(m_gate);
        guard([&] { runDeskModal(m_desk, windowClass, this); });
    } else {
        guard([&] { runDeskModal(m_desk, windowClass, this); });
    }
    // Stands after the guarded block, because a request made with the gate closed would be
    // dropped.
    if (c.refresh)
        RefurbishRoomTimerAlertTimer();
}

// Shared by buttons, menu entries and keys. A missing operator ends it silently, a missing right
// with the row's own message or the common one, and after that the action runs.
void TFrmOv_LouMian::CommandClick(const FloorCommand& c)
{
    if (c.needsPresence && !m_present)
        return;
    if (c.right != FloorCommand::NoRight && !HasRight(c.right)) {
        ctx().prompt().warn(c.rightMessage ? QString::fromUtf8(c.rightMessage)
                                           : lmT("没有权限,请与系统管理员联系!"));
        return;
    }
    using D = FloorCommand::Does;
    switch (c.does) {
    case D::Login:
        btnLoginClick();
        break;
    case D::Modal:
        // Needed although such buttons are disabled: a key press reaches this point without
        // passing through the button.
        if (commandAvailable(c))
            runModal(c);
        break;
    case D::WalkIn:
        OpenWalkInDispatch(QString());
        break;
    case D::RoomState:
        // The command's right was checked above.
        roomStateDialog(QString::fromLatin1(c.code));
        // Refreshes whatever the dialog answered, unlike ChangeRoomState, which waits for "y".
        RefurbishRoomTimerAlertTimer();
        break;
    case D::Refresh:
        btnShuXinStatusClick();
        break;
    case D::Exit:
        if (ctx().prompt().ask(lmT("关闭系统确认?")))
            close();
        break;
    // Nothing to do, since the button opens its menu itself and its row has no key.
    case D::Menu:
        break;
    }
}

// Receives the keys typed in the window, as the buttons and side lists take no focus. Accepting
// the event first keeps it from travelling on to a parent widget.
void TFrmOv_LouMian::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    // Shift is let through on purpose, as many keyboards need it for "+"; letters give the same
    // key code with or without it.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return;
    for (const FloorCommand& c : floorCommands()) {
        // Qt may report 0 for a key it does not know. Without the first test such a key would
        // start the first command that has no shortcut.
        if (c.key != 0 && c.key == event->key()) {
            guard([this, &c] { CommandClick(c); });
            return;
        }
    }
    // Every other key does nothing here; Esc must not close the window as a dialog would.
}

} // namespace korvane
