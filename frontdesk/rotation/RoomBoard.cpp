/*
 * Shows the rooms as a paged grid of coloured panels, with commands to change a room's state or
 * bed count and to look up the last service in a room. LoadRoomBoard reads the room list for a
 * filter or a room type and resets the pager; BuildRoomBoard then draws the page the pager points
 * at into a fixed set of reused panels. Paging and the scroll timer only move the pager and
 * redraw, while refresh, filter changes and accepted dialogs load the list again. Buttons,
 * function keys and timers all lead into these same two methods.
 */
#include "RoomBoard.h"

#include "RoomDialogs.h"
#include "WaiterRotation.h"
#include "WaiterRotationPort.h"
#include "frontdesk/shell/DeskServices.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/TouchParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The right asked of HasRight before either the room-state dialogs or the bed-count dialog opens.
constexpr int RoomRight = 703;

// Colours one panel and picks a readable text colour: lightness runs from 0 to 255, and anything
// below 110 gets white text. Navy #000080 has lightness (128 + 0) / 2 = 64, so its text is white.
// The frame rule selects by object name, so the frame must have been named before this is called.
void colourPanel(QFrame* f, const QColor& c)
{
    const bool dark = c.lightness() < 110;
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border: 1px solid #505050; "
                                    "border-radius: 4px; } QLabel { color: %3; background: "
                                    "transparent; }")
                         .arg(f->objectName(), c.name(),
                              dark ? QStringLiteral("white") : QStringLiteral("black")));
}

// Runs one step and logs a std::exception instead of passing it on, so a failed step leaves the
// rest of the caller's work to go ahead.
void roomLogged(const char* step, const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        qWarning("room board: %s: %s", step, e.what());
    }
}

} // namespace

TFrmSN_RoomStatus::TFrmSN_RoomStatus(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx.branch(), ctx.clock())
{
    setObjectName(QStringLiteral("TFrmSN_RoomStatus"));
    setWindowTitle(QStringLiteral("房床状态"));
    setEnterMovesFocus(false);
    useTouchFont(this);

    // This local is the scroll area, not the member list of the same name. The order of the calls
    // matters: wireCommands and layOut use the widgets that the build methods create, and would
    // meet unset pointers if they ran earlier.
    QScrollArea* rooms = buildRoomPanels();
    buildControls();
    buildFindBox();
    buildTimers();
    wireCommands();
    layOut(rooms);
    fillDeskScreen(this);
}

// The page of room panels, shown and filled by BuildRoomBoard.
QScrollArea* TFrmSN_RoomStatus::buildRoomPanels()
{
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("pnlRooms"));
    // Without auto-fill the widget would not paint the palette colour set below, which makes the
    // space around the panels match the class FreeMassage.
    area->setAutoFillBackground(true);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Window, RoomBoardLogic::colourOf(RoomClass::FreeMassage));
    area->setPalette(pal);
    auto* grid = new QGridLayout(area);
    grid->setSpacing(4);
    // Makes the panels of a full page once; later redraws only change their text, colour and
    // visibility. Ten go in a row, so index 13 lands in row 1, column 3 and is named btnR14.
    for (int i = 0; i < RoomBoardLogic::PageSize; ++i) {
        auto* f = new QFrame(area);
        f->setObjectName(QStringLiteral("btnR%1").arg(i + 1));
        f->setMinimumSize(118, 84);
        auto* v = new QVBoxLayout(f);
        v->setContentsMargins(3, 2, 3, 2);
        v->setSpacing(0);
        auto* l = new QLabel(f);
        l->setObjectName(QStringLiteral("LabelR%1").arg(i + 1));
        l->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
        l->setAlignment(Qt::AlignHCenter);
        auto* c = new QLabel(f);
        c->setStyleSheet(QStringLiteral("font-size: 13px;"));
        c->setAlignment(Qt::AlignHCenter);
        v->addWidget(l);
        v->addWidget(c, 1);
        grid->addWidget(f, i / 10, i % 10);
        f->setVisible(false);
        // The three lists grow together, so one index reaches the frame, the label and the caption
        // of the same panel. BuildRoomBoard depends on that.
        panels << f;
        labels << l;
        captions << c;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(area);
    scroll->setWidgetResizable(true);
    return scroll;
}

void TFrmSN_RoomStatus::buildControls()
{
    cbxFilter = new QComboBox(this);
    cbxFilter->setObjectName(QStringLiteral("cbxFilter"));
    // The entries are the filter texts themselves: ApplyFilter hands the current text to the
    // logic, so a changed wording here would have to be known there too.
    cbxFilter->addItems(RoomBoardLogic::filters());
    cbxFilter->setMinimumHeight(48);
    cbxRoomType = new QComboBox(this);
    cbxRoomType->setObjectName(QStringLiteral("cbxRoomType"));
    cbxRoomType->setMinimumSize(160, 48);
    chkScroll = new QCheckBox(QStringLiteral("滚动显示"), this);
    chkScroll->setObjectName(QStringLiteral("chkScroll"));
    lblClock = new QLabel(this);
    lblClock->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold;"));

    btnRefresh =
        touchButton(this, QStringLiteral("btnRefresh"), QStringLiteral("F12 刷新"), 110, 56);
    btnClose = touchButton(this, QStringLiteral("btnClose"), QStringLiteral("Esc 关闭"), 110, 56);
    btnFind = touchButton(this, QStringLiteral("btnFind"), QStringLiteral("F9 查询"), 110, 56);
    btnUp = touchButton(this, QStringLiteral("btnUp"), QStringLiteral("▲"), 70, 56);
    btnDown = touchButton(this, QStringLiteral("btnDown"), QStringLiteral("▼"), 70, 56);
    btnZF = touchButton(this, QStringLiteral("btnZF"), QStringLiteral("F4 脏房"), 100, 56);
    btnQF = touchButton(this, QStringLiteral("btnQF"), QStringLiteral("F5 清房"), 100, 56);
    btnGYF = touchButton(this, QStringLiteral("btnGYF"), QStringLiteral("F6 过夜房"), 110, 56);
    btnGCF = touchButton(this, QStringLiteral("btnGCF"), QStringLiteral("F7 工程房"), 110, 56);
    btnBeds = touchButton(this, QStringLiteral("btnBeds"), QStringLiteral("F8 改床数"), 110, 56);
}

// The look-up of the last service in a room, hidden until F9.
void TFrmSN_RoomStatus::buildFindBox()
{
    findBox = new QFrame(this);
    findBox->setObjectName(QStringLiteral("findBox"));
    findBox->setFrameShape(QFrame::Box);
    lblFind = touchButton(findBox, QStringLiteral("lblFind"),
                          QStringLiteral("输房床号(最后在此房床服务的技师)"), 200, 48);
    lblFind->setFlat(true);
    EdtFindRoom = touchField(findBox, QStringLiteral("EdtFindRoom"));
    // Brings Enter in this field to eventFilter, which runs the look-up.
    EdtFindRoom->installEventFilter(this);
    MemoFind = new QPlainTextEdit(findBox);
    MemoFind->setReadOnly(true);
    auto* findClose =
        touchButton(findBox, QStringLiteral("btnFindClose"), QStringLiteral("关闭"), 80, 48);
    auto* fl = new QVBoxLayout(findBox);
    fl->addWidget(lblFind);
    fl->addWidget(EdtFindRoom);
    fl->addWidget(MemoFind, 1);
    fl->addWidget(findClose);
    findBox->setFixedWidth(300);
    findBox->setVisible(false);

    connect(findClose, &QPushButton::clicked, this, [this] { findBox->setVisible(false); });
}

void TFrmSN_RoomStatus::buildTimers()
{
    // Only created here; FormShow starts it once the interval has been read from the settings.
    RefurbishRoomTimerAlert = new QTimer(this);
    connect(RefurbishRoomTimerAlert, &QTimer::timeout, this, [this] {
        // The timer keeps ticking while the box is unchecked and simply does nothing, so ticking
        // the box takes effect at the next timeout.
        if (!chkScroll->isChecked())
            return;
        pager.cycle();
        // Turns to the next page of the list already loaded; the rooms are not read again. A
        // failure here is only logged, since no user action started it.
        roomLogged("scroll", [this] { BuildRoomBoard(); });
    });
    auto* clockTimer = new QTimer(this);
    connect(clockTimer, &QTimer::timeout, this, [this] {
        lblClock->setText(this->ctx().clock().now().toString(QStringLiteral("HH:mm:ss")));
    });
    clockTimer->start(1000);
}

void TFrmSN_RoomStatus::wireCommands()
{
    // currentIndexChanged also fires when code changes the index, which is why FormShow blocks the
    // signals while it resets this box.
    connect(cbxFilter, &QComboBox::currentIndexChanged, this,
            [this] { guard([this] { ApplyFilter(); }); });
    // activated fires only when the user picks an entry, so clearing and refilling the box in
    // FormShow loads nothing. The chosen type is loaded with an empty filter, in place of the
    // filter box's text and not in addition to it.
    connect(cbxRoomType, &QComboBox::activated, this, [this](int i) {
        guard([this, i] { LoadRoomBoard(QString(), cbxRoomType->itemData(i).toString()); });
    });
    // Refresh goes by the filter box, so after a room type was picked it brings back the filtered
    // list instead of reloading that type.
    connect(btnRefresh, &QPushButton::clicked, this, [this] { guard([this] { ApplyFilter(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnUp, &QPushButton::clicked, this, [this] { pageUp(); });
    connect(btnDown, &QPushButton::clicked, this, [this] { pageDown(); });
    connect(btnZF, &QPushButton::clicked, this,
            [this] { guard([this] { OpenRoomStateDialog("ZF"); }); });
    connect(btnQF, &QPushButton::clicked, this,
            [this] { guard([this] { OpenRoomStateDialog("QF"); }); });
    connect(btnGYF, &QPushButton::clicked, this,
            [this] { guard([this] { OpenRoomStateDialog("GYF"); }); });
    connect(btnGCF, &QPushButton::clicked, this,
            [this] { guard([this] { OpenRoomStateDialog("GCF"); }); });
    connect(btnBeds, &QPushButton::clicked, this,
            [this] { guard([this] { OpenBedCountDialog(); }); });
    // Each opening starts with an empty question and answer, so an earlier room's result is not
    // taken for the new one.
    connect(btnFind, &QPushButton::clicked, this, [this] {
        findBox->setVisible(true);
        MemoFind->clear();
        EdtFindRoom->clear();
        EdtFindRoom->setFocus();
    });
    connect(lblFind, &QPushButton::clicked, this, [this] {
        guard([this] {
            TFrmPub_Keyboard kb(this->ctx(), this);
            kb.Title = QStringLiteral("房床号");
            this->ctx().dialogs().exec(kb);
            // An empty result or "n" from the keyboard leaves the field and the last answer alone.
            if (!kb.Result.isEmpty() && kb.Result != u"n") {
                EdtFindRoom->setText(kb.Result);
                ShowLastRoomService();
            }
        });
    });
}

void TFrmSN_RoomStatus::layOut(QScrollArea* rooms)
{
    auto* top = new QHBoxLayout;
    top->addWidget(cbxRoomType);
    top->addWidget(cbxFilter);
    top->addWidget(btnUp);
    top->addWidget(btnDown);
    top->addWidget(chkScroll);
    top->addStretch();
    top->addWidget(lblClock);
    auto* legend = new QHBoxLayout;
    // The legend takes its colours from the same colourOf as the panels and uses the same limit of
    // 110 for white text, so the two agree as long as both are changed together.
    for (RoomClass c : RoomBoardLogic::classes()) {
        auto* l = new QLabel(RoomBoardLogic::legendOf(c), this);
        const QColor col = RoomBoardLogic::colourOf(c);
        l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; font-size: 16px; "
                                        "padding: 6px; border: 1px solid #505050; }")
                             .arg(col.name(), col.lightness() < 110 ? QStringLiteral("white")
                                                                    : QStringLiteral("black")));
        legend->addWidget(l);
    }
    legend->addStretch();
    auto* buttonsRow = new QHBoxLayout;
    for (QPushButton* b : {btnZF, btnQF, btnGYF, btnGCF, btnBeds, btnFind, btnRefresh})
        buttonsRow->addWidget(b);
    buttonsRow->addStretch();
    buttonsRow->addWidget(btnClose);
    auto* body = new QHBoxLayout;
    // The room area takes all the spare width; the find box has a fixed width and gives its place
    // up to the rooms while hidden.
    body->addWidget(rooms, 1);
    body->addWidget(findBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body, 1);
    layout->addLayout(legend);
    layout->addLayout(buttonsRow);
}

// Prepares the board at each showing: upkeep steps first, then settings and timer, then the two
// selection boxes, and the load last, so that it sees the results of the upkeep and the reset
// filter.
void TFrmSN_RoomStatus::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    findBox->setVisible(false);
    pager.reset();
    guard([this] {
        // The two upkeep steps are logged one by one, so the board still loads when either fails.
        // The settings read after them is not covered: if it throws, the timer start, the boxes
        // and the load are all skipped.
        roomLogged("board refresh", [this] {
            WaiterRotation(ctx().branch(), ctx().clock(), ctx().moduleCode()).RefreshWaiterBoard();
        });
        roomLogged("expired services", [this] {
            WaiterRotationPort port(ctx().branch(), ctx().clock(), ctx().moduleCode());
            AutoEndExpiredServices(ctx(), port);
        });
        const BoardSettings s = StatusBoardLogic(ctx().branch(), ctx().clock())
                                    .readSettings(ctx().machineName(), ctx().moduleCode());
        // Starting a running timer restarts it with the new interval, so showing the form again
        // picks up a changed setting.
        RefurbishRoomTimerAlert->start(RoomBoardLogic::timerIntervalMs(s.refreshSeconds));
        cbxRoomType->clear();
        // The type's sn travels as item data, and the activated handler reads it from there; the
        // visible name is never used for the query.
        for (const RoomTypeItem& t : m_logic.roomTypes())
            cbxRoomType->addItem(t.name, t.sn);
        // A combo box selects its first entry as soon as one is added. Setting -1 shows no type as
        // chosen, which fits the filtered list loaded below.
        cbxRoomType->setCurrentIndex(-1);
        // With signals on, moving the index back to 0 would run ApplyFilter through the
        // connection, and the call below would load the rooms a second time.
        cbxFilter->blockSignals(true);
        cbxFilter->setCurrentIndex(0);
        cbxFilter->blockSignals(false);
        ApplyFilter();
    });
    // Fills the clock at once; the first tick of its timer may be up to a second away. It stands
    // outside the guarded block and so does not depend on the load.
    lblClock->setText(ctx().clock().now().toString(QStringLiteral("HH:mm:ss")));
}

void TFrmSN_RoomStatus::ApplyFilter()
{
    LoadRoomBoard(cbxFilter->currentText());
}

// The one place that reads the room list; paging and scrolling work on the copy kept in rooms. It
// also hides the find box, so every reload closes an open look-up.
void TFrmSN_RoomStatus::LoadRoomBoard(const QString& filter, const QString& roomType)
{
    findBox->setVisible(false);
    rooms = m_logic.loadRooms(filter, roomType);
    // A new set of rooms starts on its first page.
    pager.reset();
    // The count has to be set before the build, because first() and last() there must fit the new
    // list and not the previous one.
    pager.setCount(int(rooms.size()));
    roomLogged("build", [this] { BuildRoomBoard(); });
}

// Draws the pager's current page. Panels beyond the end of the page are hidden and not cleared:
// with 7 rooms on the page, indexes 0 to 6 are filled and the rest disappear, whatever an earlier
// page left in them.
void TFrmSN_RoomStatus::BuildRoomBoard()
{
    const QList<RoomPanel> page = m_logic.BuildRoomBoard(rooms, pager.first(), pager.last());
    for (int i = 0; i < panels.size(); ++i) {
        if (i >= page.size()) {
            panels[i]->setVisible(false);
            continue;
        }
        const RoomPanel& p = page[i];
        labels[i]->setText(p.label);
        captions[i]->setText(p.caption);
        panels[i]->setToolTip(p.hint);
        colourPanel(panels[i], RoomBoardLogic::colourOf(p.cls));
        panels[i]->setVisible(true);
    }
    // Set after every build, so the arrows follow each page change, including those made by the
    // scroll timer.
    btnUp->setEnabled(pager.canUp());
    btnDown->setEnabled(pager.canDown());
}

// The page is redrawn only when the pager reports that it moved; otherwise the screen stays as it
// is.
void TFrmSN_RoomStatus::pageDown()
{
    if (pager.down())
        guard([this] { BuildRoomBoard(); });
}

void TFrmSN_RoomStatus::pageUp()
{
    if (pager.up())
        guard([this] { BuildRoomBoard(); });
}

// Opens the state dialog for one of the kinds ZF, QF, GYF or GCF, passed on unchanged. Without the
// right it warns and opens nothing.
void TFrmSN_RoomStatus::OpenRoomStateDialog(const QString& kind)
{
    if (!HasRight(RoomRight)) {
        ctx().prompt().warn(QStringLiteral("没有权限!请与系统管理员联系!"));
        return;
    }
    TFrmSN_ChangeRoomBedHlp dlg(ctx(), this);
    // Kind has to be set before the dialog is executed, since that call returns only when the
    // dialog has closed.
    dlg.Kind = kind;
    ctx().dialogs().exec(dlg);
    // Only the result "y" reloads the rooms. The reload goes by the filter box and starts on the
    // first page, so a room type picked before is dropped.
    if (dlg.Result == u"y")
        ApplyFilter();
}

// Works like the state dialogs, with the same right and the same reload on "y", but its dialog
// needs no kind.
void TFrmSN_RoomStatus::OpenBedCountDialog()
{
    if (!HasRight(RoomRight)) {
        ctx().prompt().warn(QStringLiteral("没有权限!请与系统管理员联系!"));
        return;
    }
    TFrmSN_ChangeBedNumber dlg(ctx(), this);
    ctx().dialogs().exec(dlg);
    if (dlg.Result == u"y")
        ApplyFilter();
}

// Shared by Enter in the field and by the on-screen keyboard; it reads the field, so the
// keyboard's text must be stored there first.
void TFrmSN_RoomStatus::ShowLastRoomService()
{
    MemoFind->setPlainText(m_logic.ShowLastRoomService(EdtFindRoom->text()).join(u'\n'));
}

bool TFrmSN_RoomStatus::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the key, so Enter runs the look-up and reaches nothing else on the
    // form.
    if (watched == EdtFindRoom && isEnterKeyPress(event)) {
        guard([this] { ShowLastRoomService(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

void TFrmSN_RoomStatus::keyPressEvent(QKeyEvent* event)
{
    // The function keys click the buttons instead of calling the methods, so a key and its button
    // share one guarded path, and a disabled button blocks its key as well.
    switch (event->key()) {
    case Qt::Key_Escape:
        // Escape works in two stages: with the find box open it closes only that box, and the next
        // press closes the board.
        if (findBox->isVisible())
            findBox->setVisible(false);
        else
            reject();
        return;
    case Qt::Key_F4:
        btnZF->click();
        return;
    case Qt::Key_F5:
        btnQF->click();
        return;
    case Qt::Key_F6:
        btnGYF->click();
        return;
    case Qt::Key_F7:
        btnGCF->click();
        return;
    case Qt::Key_F8:
        btnBeds->click();
        return;
    case Qt::Key_F9:
        btnFind->click();
        return;
    case Qt::Key_F12:
        btnRefresh->click();
        return;
    default:
        // Keys not handled above go to the base form; swallowing them here would take away
        // whatever it does with them.
        TFrmPub_UntLogoForm::keyPressEvent(event);
    }
}

} // namespace korvane
