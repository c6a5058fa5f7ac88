/*
 * Runs the quick dispatch form: the operator enters a hand tag, a room, an item and a technician,
 * and the form writes the order and prints its slip. The caller's preset fields are read in
 * FormShow, which fills the queues and lists. Typing, Return, the keypads and double clicks then
 * narrow qryRoom, qryItem and qryWaiter, which the grids show and later steps read back. Order()
 * gathers the boxes and the current item row, lets m_logic check them, and writes and prints when
 * nothing is refused. An approval is kept in AdminCode and AdminName until an order that continues
 * clears it.
 */
#include "QuickBuyRoom.h"

#include "ChoiceJsHlp.h"
#include "app/Prompt.h"
#include "db/DbError.h"
#include "frontdesk/rotation/WaiterRotationPort.h"
#include "frontdesk/shell/DeskServices.h"
#include "services/BusinessDate.h"
#include "services/DataServices.h"
#include "ui/DbGrid.h"
#include "ui/KeyAudit.h"
#include "ui/NumKeypad.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

TFrmOv_QuickBuyRoom::TFrmOv_QuickBuyRoom(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryRoom(&ctx.branch()), qryItem(&ctx.branch()),
      qryWaiter(&ctx.branch()), m_systemPrinter(ctx.programFile(QStringLiteral("PrintOut"))),
      m_engine(ctx.branch(), ctx.clock(), QStringLiteral("SN")),
      m_logic(ctx.branch(), ctx.clock(), m_engine)
{
    setObjectName(QStringLiteral("TFrmOv_QuickBuyRoom"));
    setWindowTitle(QStringLiteral("散客下单---快速派工"));
    // Return has its own handler in each code box, which picks the next box from what is already
    // filled in.
    setEnterMovesFocus(false);
    useTouchFont(this);
    // Slips are printed through this pointer, which starts at the form's own printer; whatever
    // replaces it must outlive the form's use of it.
    Printer = &m_systemPrinter;
    m_engine.setOperatorName(ctx.operatorName());

    // The widgets must exist before the wire functions connect them and layOut() places them, so
    // the build functions come first.
    buildEntryBoxes();
    buildLists();
    buildShiftButtons();
    buildCommandButtons();
    wireEntryBoxes();
    wireLists();
    wireKeypads();
    layOut();
    resize(1180, 720);
}

// The four code boxes, each with the caption that opens its keypad.
void TFrmOv_QuickBuyRoom::buildEntryBoxes()
{
    const auto label = [this](const char* name, const QString& caption) {
        QPushButton* b = touchButton(this, QString::fromLatin1(name), caption, 110, 52);
        // Flat, so that the button reads as the caption of its box while it still takes a touch.
        b->setFlat(true);
        return b;
    };
    LabelHandCode = label("LabelHandCode", QStringLiteral("锁牌号"));
    LabelBed = label("LabelBed", QStringLiteral("房床号"));
    LabelItemCode = label("LabelItemCode", QStringLiteral("项目编码"));
    LabelWaiter = label("LabelWaiter", QStringLiteral("技师工号"));
    EdtHandCode = touchField(this, QStringLiteral("EdtHandCode"));
    EdtRoomCode = touchField(this, QStringLiteral("EdtRoomCode"));
    EdtItemCode = touchField(this, QStringLiteral("EdtItemCode"));
    EdtWaiterCode = touchField(this, QStringLiteral("EdtWaiterCode"));
    EdtAdminor = touchField(this, QStringLiteral("EdtAdminor"));
    // The approver comes from btnChoiceAdminorClick(), never from typing.
    EdtAdminor->setReadOnly(true);
    EdtWaiterGroupName = new QComboBox(this);
    EdtWaiterGroupName->setObjectName(QStringLiteral("EdtWaiterGroupName"));
    EdtWaiterGroupName->setMinimumHeight(52);
    LabBalance = new QLabel(this);
    LabBalance->setObjectName(QStringLiteral("LabBalance"));
}

void TFrmOv_QuickBuyRoom::buildLists()
{
    // The grids share their datasets with the handlers: takeRoom() and Order() read the current
    // row of the same qryRoom and qryItem that are shown here.
    ChoiceBedGrid = new DbGrid(this);
    ChoiceBedGrid->setObjectName(QStringLiteral("ChoiceBedGrid"));
    ChoiceBedGrid->setDataset(
        &qryRoom,
        {{QStringLiteral("RoomDetailSN"), QStringLiteral("房床号")},
         {QStringLiteral("RoomDetailName"), QStringLiteral("房床名")},
         {QStringLiteral("FreeBeds"), QStringLiteral("空闲床位数"), GridColumn::Integer}});
    ChoiceItemDbGrid = new DbGrid(this);
    ChoiceItemDbGrid->setObjectName(QStringLiteral("ChoiceItemDbGrid"));
    ChoiceItemDbGrid->setDataset(
        &qryItem, {{QStringLiteral("DishSN"), QStringLiteral("项目编码")},
                   {QStringLiteral("DishName"), QStringLiteral("项目名称")},
                   {QStringLiteral("isNeedRoom"), QStringLiteral("需房床"), GridColumn::Check}});
    WaiterGrid = new DbGrid(this);
    WaiterGrid->setObjectName(QStringLiteral("WaiterGrid"));
    WaiterGrid->setDataset(
        &qryWaiter, {{QStringLiteral("SvrOrder"), QStringLiteral("序号"), GridColumn::Integer},
                     {QStringLiteral("WaiterCode"), QStringLiteral("工号")},
                     {QStringLiteral("SvrShift"), QStringLiteral("状态")},
                     {QStringLiteral("Sex"), QStringLiteral("性别")},
                     {QStringLiteral("WaiterMemo"), QStringLiteral("备注")}});
    for (DbGrid* g : {ChoiceBedGrid, ChoiceItemDbGrid, WaiterGrid}) {
        g->verticalHeader()->setDefaultSectionSize(40);
        g->horizontalHeader()->setStretchLastSection(true);
    }
}

// The kind of service and whether the technician serves several rooms.
void TFrmOv_QuickBuyRoom::buildShiftButtons()
{
    const auto shiftButton = [this](const char* name, const QString& caption, const QString& kind) {
        QPushButton* b = touchButton(this, QString::fromLatin1(name), caption, 110, 56);
        b->setCheckable(true);
        // The kind bound here is stored as it stands in ShiftKind and goes into the order, so it
        // must stay the same text that FormShow() and the function keys use.
        connect(b, &QPushButton::clicked, this, [this, kind] { setShiftKind(kind); });
        return b;
    };
    btnLunZhong = shiftButton("btnLunZhong", QStringLiteral("F1 轮钟"), QStringLiteral("轮钟"));
    btnDianZhong = shiftButton("btnDianZhong", QStringLiteral("F2 点钟"), QStringLiteral("点钟"));
    btnTiaoPai = shiftButton("btnTiaoPai", QStringLiteral("F3 跳牌"), QStringLiteral("跳牌"));
    btnLiuPai = shiftButton("btnLiuPai", QStringLiteral("F4 留牌"), QStringLiteral("留牌"));
    btnCallZhong =
        shiftButton("btnCallZhong", QStringLiteral("F5 Call钟"), QStringLiteral("Call钟"));
    btnYes = touchButton(this, QStringLiteral("btnYes"), QStringLiteral("F8 是"), 100, 56);
    btnNo = touchButton(this, QStringLiteral("btnNo"), QStringLiteral("F9 否"), 100, 56);
    // A checkable button flips itself on a click. setMulti() then sets both buttons outright, so a
    // second click on btnYes leaves it checked instead of clearing it.
    btnYes->setCheckable(true);
    btnNo->setCheckable(true);
    connect(btnYes, &QPushButton::clicked, this, [this] { setMulti(true); });
    connect(btnNo, &QPushButton::clicked, this, [this] { setMulti(false); });
}

void TFrmOv_QuickBuyRoom::buildCommandButtons()
{
    btnChoiceAdminor =
        touchButton(this, QStringLiteral("btnChoiceAdminor"), QStringLiteral("[F12]审核"), 130, 56);
    btnBbWaiter =
        touchButton(this, QStringLiteral("btnBbWaiter"), QStringLiteral("白板技师"), 130, 56);
    btnOK = touchButton(this, QStringLiteral("btnOK"), QStringLiteral("+ 下单关闭"), 150, 64);
    btnContinue =
        touchButton(this, QStringLiteral("btnContinue"), QStringLiteral("- 下单继续"), 150, 64);
    btnClose = touchButton(this, QStringLiteral("btnClose"), QStringLiteral("Esc 放 弃"), 150, 64);
    connect(btnChoiceAdminor, &QPushButton::clicked, this,
            [this] { guard([this] { btnChoiceAdminorClick(); }); });
    connect(btnBbWaiter, &QPushButton::clicked, this,
            [this] { guard([this] { btnBbWaiterClick(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { guard([this] { btnOKClick(); }); });
    connect(btnContinue, &QPushButton::clicked, this,
            [this] { guard([this] { btnContinueClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

void TFrmOv_QuickBuyRoom::wireEntryBoxes()
{
    // These handlers decide what Return does: they look up the code, fill what follows from it and
    // move the focus.
    connect(EdtHandCode, &QLineEdit::returnPressed, this,
            [this] { guard([this] { EdtHandCodeEnter(); }); });
    connect(EdtRoomCode, &QLineEdit::returnPressed, this,
            [this] { guard([this] { EdtRoomCodeEnter(); }); });
    connect(EdtItemCode, &QLineEdit::returnPressed, this,
            [this] { guard([this] { EdtItemCodeEnter(); }); });
    connect(EdtWaiterCode, &QLineEdit::returnPressed, this,
            [this] { guard([this] { EdtWaiterCodeEnter(); }); });
    // textEdited comes from the user's typing and not from setText(), so code that fills a box has
    // to load the matching list itself.
    connect(EdtRoomCode, &QLineEdit::textEdited, this,
            [this](const QString& t) { guard([&] { m_logic.loadRooms(qryRoom, t); }); });
    connect(EdtItemCode, &QLineEdit::textEdited, this,
            [this](const QString& t) { guard([&] { m_logic.loadItems(qryItem, t); }); });
    // "*", "+", "-" and "/" are commands, not part of a code.
    for (QLineEdit* e : {EdtHandCode, EdtRoomCode, EdtItemCode, EdtWaiterCode})
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& t) {
            // A line edit with the focus takes these keys before the form's keyPressEvent() could,
            // so the sign lands in the text and is cut off here. In EdtHandCode "12+" becomes "12"
            // and then btnOKClick() runs; "*" and "/" are just removed.
            if (t.isEmpty() || !QStringLiteral("*+-/").contains(t.back()))
                return;
            const QChar key = t.back();
            // setText() does not emit textEdited, so this handler is not entered again.
            e->setText(t.left(t.size() - 1));
            if (key == u'+')
                guard([this] { btnOKClick(); });
            else if (key == u'-')
                guard([this] { btnContinueClick(); });
        });
}

// A double click in a list takes its row into the matching box.
void TFrmOv_QuickBuyRoom::wireLists()
{
    connect(ChoiceBedGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { takeRoom(); }); });
    connect(ChoiceItemDbGrid, &QTableView::doubleClicked, this, [this] {
        if (qryItem.isEmpty())
            return;
        EdtItemCode->setText(qryItem.text(QStringLiteral("DishSN")));
        EdtWaiterCode->setFocus();
    });
    connect(WaiterGrid, &QTableView::doubleClicked, this, [this] {
        if (qryWaiter.isEmpty())
            return;
        EdtWaiterCode->setText(qryWaiter.text(QStringLiteral("WaiterCode")));
        EdtRoomCode->setFocus();
    });
    // This also fires when code changes the index, not just on the operator's choice; the handlers
    // below count on that reload.
    connect(EdtWaiterGroupName, &QComboBox::currentIndexChanged, this,
            [this] { guard([this] { loadWaiters(); }); });
}

void TFrmOv_QuickBuyRoom::wireKeypads()
{
    // The init capture edit = edit is there because a lambda cannot capture a structured binding
    // by name before C++20.
    for (auto [lab, edit] :
         {std::pair{LabelHandCode, EdtHandCode}, std::pair{LabelWaiter, EdtWaiterCode},
          std::pair{LabelItemCode, EdtItemCode}})
        connect(lab, &QPushButton::clicked, this, [this, edit = edit] {
            TFrmPub_NumberKeyboard pad(this->ctx(), this);
            this->ctx().dialogs().exec(pad);
            // An empty text or "n" from the pad leaves the box as it was.
            if (pad.InputText.isEmpty() || pad.InputText == u"n")
                return;
            edit->setText(pad.InputText);
            // The pad stands in for Return, but an item goes to LabelItemCodeChosen(), which
            // chooses the technician by another rule than EdtItemCodeEnter(). A hand tag is just
            // filled in.
            guard([this, edit] {
                if (edit == EdtWaiterCode)
                    EdtWaiterCodeEnter();
                else if (edit == EdtItemCode)
                    LabelItemCodeChosen();
            });
        });
    connect(LabelBed, &QPushButton::clicked, this, [this] {
        // The room gets the full keyboard instead of the number pad, and its result is then
        // handled as if Return had been pressed.
        TFrmPub_Keyboard kb(this->ctx(), this);
        kb.Title = QStringLiteral("房床号");
        this->ctx().dialogs().exec(kb);
        if (kb.Result.isEmpty() || kb.Result == u"n")
            return;
        EdtRoomCode->setText(kb.Result);
        guard([this] {
            m_logic.loadRooms(qryRoom, EdtRoomCode->text());
            EdtRoomCodeEnter();
        });
    });
}

void TFrmOv_QuickBuyRoom::layOut()
{
    // The inner layouts are made without a parent; addLayout() below hands them to the outer
    // layout, which belongs to the form.
    auto* boxes = new QGridLayout;
    boxes->addWidget(LabelHandCode, 0, 0);
    boxes->addWidget(EdtHandCode, 0, 1);
    boxes->addWidget(LabelBed, 0, 2);
    boxes->addWidget(EdtRoomCode, 0, 3);
    boxes->addWidget(LabelItemCode, 1, 0);
    boxes->addWidget(EdtItemCode, 1, 1);
    boxes->addWidget(LabelWaiter, 1, 2);
    boxes->addWidget(EdtWaiterCode, 1, 3);
    boxes->addWidget(new QLabel(QStringLiteral("排钟队列"), this), 2, 0);
    boxes->addWidget(EdtWaiterGroupName, 2, 1);
    boxes->addWidget(btnChoiceAdminor, 2, 2);
    boxes->addWidget(EdtAdminor, 2, 3);
    auto* shifts = new QHBoxLayout;
    for (QPushButton* b : {btnLunZhong, btnDianZhong, btnTiaoPai, btnLiuPai, btnCallZhong})
        shifts->addWidget(b);
    shifts->addSpacing(20);
    shifts->addWidget(new QLabel(QStringLiteral("是否多飞"), this));
    shifts->addWidget(btnYes);
    shifts->addWidget(btnNo);
    auto* lists = new QHBoxLayout;
    lists->addWidget(ChoiceBedGrid, 1);
    lists->addWidget(ChoiceItemDbGrid, 1);
    lists->addWidget(WaiterGrid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnBbWaiter);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnContinue);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabBalance);
    layout->addLayout(boxes);
    layout->addLayout(shifts);
    // The one row with a stretch factor, so the lists take the spare height when the form grows.
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
}

// Change the kind through here, so that ShiftKind and the five buttons stay in step.
void TFrmOv_QuickBuyRoom::setShiftKind(const QString& kind)
{
    ShiftKind = kind;
    checkShiftButton({btnLunZhong, btnDianZhong, btnTiaoPai, btnLiuPai, btnCallZhong}, kind);
}

// The flag goes into the order, and it also silences the message about a room that is not found in
// EdtRoomCodeEnter().
void TFrmOv_QuickBuyRoom::setMulti(bool on)
{
    MultiPerson = on;
    btnYes->setChecked(on);
    btnNo->setChecked(!on);
}

// The combo box shows the group's name and carries its id as data. Without a selected group this
// is empty, which loadWaiters() and btnBbWaiterClick() take as nothing to load.
QString TFrmOv_QuickBuyRoom::currentGroup() const
{
    return EdtWaiterGroupName->currentData().toString();
}

// HandBrand, WaiterCode, RoomBed and OrderKind must be set before this runs, as they are copied
// into the boxes and decide the kind and the first focus.
void TFrmOv_QuickBuyRoom::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    if (!InitBusinessDate())
        ctx().prompt().error(QStringLiteral("营业日期读取失败!"));
    // Done before the lists are loaded, so that they show the state after it. A database error
    // here is logged and the form still opens.
    try {
        WaiterRotationPort port(ctx().branch(), ctx().clock(), QStringLiteral("SN"));
        AutoEndExpiredServices(ctx(), port);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("TFrmOv_QuickBuyRoom: expired services"), e);
    }
    Result = QStringLiteral("n");
    setMulti(false);
    {
        // clear() and the first addItem() change the current index, which would start
        // loadWaiters() while the queues are still being filled.
        const QSignalBlocker block(EdtWaiterGroupName);
        EdtWaiterGroupName->clear();
        for (const auto& [id, name] : m_logic.groups())
            EdtWaiterGroupName->addItem(name, id);
    }
    // Items are loaded before the room is handled, because takeRoom() searches qryItem for the
    // item bound to a room.
    m_logic.loadItems(qryItem, QString());
    EdtHandCode->setText(HandBrand);
    EdtWaiterCode->setText(WaiterCode);
    EdtRoomCode->setText(RoomBed);
    // A preset room goes through the same steps as a typed one. The focus set on the way is
    // replaced at the end of this method.
    if (!RoomBed.isEmpty()) {
        m_logic.loadRooms(qryRoom, RoomBed);
        EdtRoomCodeEnter();
    } else {
        m_logic.loadRooms(qryRoom, QString());
    }
    // OrderKind keeps its effect after this: with "CN", "CW" or "CZ", EdtItemCodeEnter() leaves
    // the technician's box alone.
    if (OrderKind == u"CN" || OrderKind == u"CW")
        setShiftKind(QStringLiteral("留牌"));
    else if (OrderKind == u"CZ")
        setShiftKind(QStringLiteral("Call钟"));
    else
        setShiftKind(QStringLiteral("轮钟"));
    ChoiceItemDbGrid->setVisible(true);
    // The focus goes to the first thing the caller left open: the hand tag, else the room, else
    // the item.
    if (HandBrand.isEmpty())
        EdtHandCode->setFocus();
    else if (!RoomBed.isEmpty())
        EdtItemCode->setFocus();
    else
        EdtRoomCode->setFocus();
}

// The name comes from the check's result. Whatever is not "hand", "room" or "item", an empty name
// included, leads to the technician's box.
void TFrmOv_QuickBuyRoom::focusBox(const QString& box)
{
    if (box == u"hand")
        EdtHandCode->setFocus();
    else if (box == u"room")
        EdtRoomCode->setFocus();
    else if (box == u"item")
        EdtItemCode->setFocus();
    else
        EdtWaiterCode->setFocus();
}

// Boxes that are already filled are passed over: with a room but no item the focus goes to the
// item. The tag itself is not looked up here.
void TFrmOv_QuickBuyRoom::EdtHandCodeEnter()
{
    if (EdtRoomCode->text().trimmed().isEmpty())
        EdtRoomCode->setFocus();
    else if (EdtItemCode->text().trimmed().isEmpty())
        EdtItemCode->setFocus();
    else
        EdtWaiterCode->setFocus();
}

void TFrmOv_QuickBuyRoom::takeRoom()
{
    if (qryRoom.isEmpty())
        return;
    EdtRoomCode->setText(qryRoom.text(QStringLiteral("RoomDetailSN")));
    const bool bound = qryRoom.text(QStringLiteral("isBindItem")) == u"y";
    const QString item = qryRoom.text(QStringLiteral("BindItemID"));
    // The bound item is taken only if it is in the loaded item list. locate() has then moved
    // qryItem to that row, which is the row Order() reads.
    if (bound && qryItem.locate(QStringLiteral("DishSN"), item)) {
        EdtItemCode->setText(item);
        EdtWaiterCode->setFocus();
    } else {
        EdtItemCode->setFocus();
    }
}

// Loads by the box's text again, since the text may have been set by code, which does not trigger
// the filter.
void TFrmOv_QuickBuyRoom::EdtRoomCodeEnter()
{
    m_logic.loadRooms(qryRoom, EdtRoomCode->text());
    if (qryRoom.isEmpty()) {
        // While the several-room choice is on, an empty result is passed over in silence.
        if (!MultiPerson)
            ctx().prompt().info(QStringLiteral("房床不存在或没空闲床位!"));
        return;
    }
    // A single match is taken at once; with more the operator picks in the list, where a double
    // click calls takeRoom().
    if (qryRoom.rowCount() == 1)
        takeRoom();
    else
        ChoiceBedGrid->setFocus();
}

// Several matches send the operator to the list and none leaves everything as it is. Exactly one
// match fixes the item, switches to its technician queue and proposes a technician.
void TFrmOv_QuickBuyRoom::EdtItemCodeEnter()
{
    m_logic.loadItems(qryItem, EdtItemCode->text());
    if (qryItem.rowCount() > 1) {
        ChoiceItemDbGrid->setFocus();
        return;
    }
    if (qryItem.isEmpty())
        return;
    EdtItemCode->setText(qryItem.text(QStringLiteral("DishSN")));
    const QString group = qryItem.text(QStringLiteral("WaiterGroupID"));
    const int index = EdtWaiterGroupName->findData(group);
    // A real change of index already reloads the technicians through its signal. An unchanged one
    // emits nothing, so loadWaiters() is also called directly below.
    if (index >= 0 && index != EdtWaiterGroupName->currentIndex())
        EdtWaiterGroupName->setCurrentIndex(index);
    loadWaiters();
    if (qryWaiter.isEmpty()) {
        EdtWaiterCode->setFocus();
        return;
    }
    // A reservation's technician is not replaced by the first free one.
    if (OrderKind != u"CN" && OrderKind != u"CW" && OrderKind != u"CZ") {
        // Takes the first row whose status is neither 4 nor 118: with 4, 118 and 1 the third
        // technician is proposed. If no row qualifies, the box keeps its text.
        for (int r = 0; r < qryWaiter.rowCount(); ++r) {
            const int status = qryWaiter.valueAt(r, QStringLiteral("SvrStatus")).toInt();
            if (status != 4 && status != 118) {
                EdtWaiterCode->setText(
                    qryWaiter.valueAt(r, QStringLiteral("WaiterCode")).toString());
                break;
            }
        }
    }
    EdtWaiterCode->setFocus();
}

// The keypad's counterpart of EdtItemCodeEnter(). The box may hold part of a code, so it goes on
// only when a single item matches and then writes the full code back.
void TFrmOv_QuickBuyRoom::LabelItemCodeChosen()
{
    m_logic.loadItems(qryItem, EdtItemCode->text());
    if (qryItem.rowCount() != 1) {
        if (!qryItem.isEmpty())
            ChoiceItemDbGrid->setFocus();
        return;
    }
    EdtItemCode->setText(qryItem.text(QStringLiteral("DishSN")));
    const int index = EdtWaiterGroupName->findData(qryItem.text(QStringLiteral("WaiterGroupID")));
    if (index >= 0 && index != EdtWaiterGroupName->currentIndex())
        EdtWaiterGroupName->setCurrentIndex(index);
    loadWaiters();
    // From the pad the first listed technician is taken whatever his state, and his
    // reservation decides the kind.
    if (!qryWaiter.isEmpty()) {
        qryWaiter.first();
        EdtWaiterCode->setText(qryWaiter.text(QStringLiteral("WaiterCode")));
        // An empty kind means that the status asks for no change, and the kind chosen before
        // stays.
        if (const QString kind =
                ChoiceJsHlpLogic::reservedKind(qryWaiter.integer(QStringLiteral("SvrStatus")));
            !kind.isEmpty())
            setShiftKind(kind);
    }
    // The technician is already filled in, so the next thing to answer is the several-room
    // question.
    btnNo->setFocus();
}

// The list depends on both the queue and the text of the item box, so set both before calling.
// Without a queue the rows shown before stay.
void TFrmOv_QuickBuyRoom::loadWaiters()
{
    if (currentGroup().isEmpty())
        return;
    // The board is brought up to date first, so that the list read below shows it. If that fails,
    // the error is logged and the list is loaded from the board as it stands.
    try {
        m_engine.RefreshWaiterBoard();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("TFrmOv_QuickBuyRoom: board refresh"), e);
    }
    m_logic.loadWaiters(qryWaiter, currentGroup(), EdtItemCode->text());
}

// Looks the code up through m_logic, not in the grid, so a technician of another queue is found
// too. One row leads on to btnOK; several, or none while the grid has rows, lead to the grid.
void TFrmOv_QuickBuyRoom::EdtWaiterCodeEnter()
{
    QString group;
    const int rows = m_logic.countFreeRows(EdtWaiterCode->text(), &group);
    if (rows == 0) {
        if (qryWaiter.isEmpty())
            ctx().prompt().info(QStringLiteral("该技师不存在或不处于空闲状态!"));
        else
            WaiterGrid->setFocus();
        return;
    }
    if (rows == 1) {
        // Moves to the queue in which the technician was found; the change of index reloads the
        // list.
        const int index = EdtWaiterGroupName->findData(group);
        if (index >= 0)
            EdtWaiterGroupName->setCurrentIndex(index);
        // Covers the case where the queue did not change and so nothing was reloaded, such as the
        // first technician after btnContinueClick() closed the list.
        if (qryWaiter.isEmpty())
            loadWaiters();
        btnOK->setFocus();
        return;
    }
    WaiterGrid->setFocus();
}

// Puts other rows into the same qryWaiter, so they stay in the grid until the next loadWaiters()
// replaces them.
void TFrmOv_QuickBuyRoom::btnBbWaiterClick()
{
    if (!currentGroup().isEmpty())
        ChoiceJsHlpLogic::loadBlankBoard(qryWaiter, currentGroup(), CurBusinessDate);
}

// Called back by the check when an order needs approval. The order was filled in before that, so
// the approver has to be copied into it here as well.
bool TFrmOv_QuickBuyRoom::approve(QuickOrder& order)
{
    btnChoiceAdminorClick();
    order.approverCode = AdminCode;
    order.approverName = AdminName;
    return !AdminName.isEmpty();
}

// The approver is kept in the form, so an approval given ahead with F12 goes into the next
// Order().
void TFrmOv_QuickBuyRoom::btnChoiceAdminorClick()
{
    const KeyAuditResult audit = RequestKeyAudit(ctx(), QStringLiteral("PaiZhong"), this);
    if (!audit.approved())
        return;
    AdminName = audit.approverName;
    AdminCode = audit.approverCode;
    EdtAdminor->setText(AdminName);
}

// Returns true once the dispatch is written, even if its slip fails to print. On false the boxes
// keep their text, so the operator can correct one and try again.
bool TFrmOv_QuickBuyRoom::Order()
{
    if (qryItem.isEmpty())
        return false;
    QuickOrder o;
    o.hand = EdtHandCode->text();
    o.room = EdtRoomCode->text();
    // The item comes from the current row of qryItem and not from the text in its box, so whatever
    // moves that row changes what is ordered.
    o.itemCode = qryItem.text(QStringLiteral("DishSN"));
    o.waiter = EdtWaiterCode->text();
    o.shift = ShiftKind;
    o.approverCode = AdminCode;
    o.approverName = AdminName;
    o.multi = MultiPerson;
    o.currentGroup = currentGroup();
    // With no open login row the operator and hotel fields keep their defaults.
    Dataset& login = ctx().pubDm().qryLogin;
    if (login.isOpen() && !login.isEmpty()) {
        o.operatorCode = login.text(QStringLiteral("EmployeSN"));
        o.operatorName = login.text(QStringLiteral("EmployeName"));
        o.hotelId = login.text(QStringLiteral("HotelID"));
    }
    o.machine = ctx().machineName();
    o.businessDate = CurBusinessDate;
    o.shiftName = CurShiftName;
    // The check reaches the operator through these two callbacks, one for questions and one for
    // approval, so m_logic itself needs no widgets.
    const QuickCheck c = m_logic.check(
        o, qryWaiter,
        [this](const QString& q) { return ctx().prompt().ask(q, Prompt::Icon::Question); },
        [this](QuickOrder& order) { return approve(order); });
    // The balance is also looked up for a refusal numbered 7 or higher: one numbered 8 can still
    // update the label, one numbered 3 leaves it alone. With an empty ktsn the old text stays.
    if (c.number >= 7 || c.ok()) {
        const QuickBalance b = m_logic.balance(c.ktsn, o.hand);
        if (!c.ktsn.isEmpty())
            LabBalance->setText(b.text());
    }
    // A refusal may come without a message; the focus still moves to the box it names, and
    // shiftAfter can switch the kind for the next try.
    if (!c.ok()) {
        if (!c.message.isEmpty()) {
            if (c.warning)
                ctx().prompt().warn(c.message);
            else
                ctx().prompt().info(c.message);
        }
        if (!c.shiftAfter.isEmpty())
            setShiftKind(c.shiftAfter);
        focusBox(c.focus);
        return false;
    }
    QString key;
    // The write can refuse as well, after the check has passed. An empty text means it went
    // through, and key then names the dispatch for the slip.
    const QString refused = m_logic.write(o, c, &key);
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        EdtHandCode->setFocus();
        return false;
    }
    // Set before printing, so that a printer failure cannot hide from the caller that the order
    // was written.
    Result = QStringLiteral("y");
    try {
        m_logic.printSlip(*Printer, o.machine, key, o.operatorName);
    } catch (const std::runtime_error& e) {
        // The dispatch stands; the desk hears why its slip is missing.
        ctx().prompt().warn(QStringLiteral("派工单打印失败:") + QString::fromUtf8(e.what()));
    }
    // Returning false after a failed slip would leave the boxes filled and invite a second
    // dispatch of the same order.
    return true;
}

void TFrmOv_QuickBuyRoom::btnOKClick()
{
    if (Order())
        accept();
}

// Prepares the form for the next order but keeps the kind, the several-room choice and the queue.
// After a refusal nothing is cleared.
void TFrmOv_QuickBuyRoom::btnContinueClick()
{
    if (!Order())
        return;
    // An approval must not carry over to the next order.
    AdminCode.clear();
    AdminName.clear();
    EdtAdminor->clear();
    for (QLineEdit* e : {EdtItemCode, EdtHandCode, EdtWaiterCode, EdtRoomCode})
        e->clear();
    LabBalance->clear();
    // The written order may have changed who is free, so the old rows are dropped and the next
    // lookup loads them anew.
    qryWaiter.close();
    EdtHandCode->setFocus();
}

// Orders written earlier through btnContinueClick() stand, as reject() undoes nothing. Result is
// "y" here whether or not there was one.
void TFrmOv_QuickBuyRoom::btnCloseClick()
{
    Result = QStringLiteral("y");
    reject();
}

// Gets the keys that the focused widget did not use. "+" and "-" arrive here when a button has the
// focus, for example; typed in a code box they are handled in wireEntryBoxes().
void TFrmOv_QuickBuyRoom::keyPressEvent(QKeyEvent* event)
{
    if (const QString kind = shiftKindOfKey(event->key()); !kind.isEmpty()) {
        setShiftKind(kind);
        return;
    }
    switch (event->key()) {
    case Qt::Key_F8:
        setMulti(true);
        return;
    case Qt::Key_F9:
        setMulti(false);
        return;
    case Qt::Key_F12:
        guard([this] { btnChoiceAdminorClick(); });
        return;
    case Qt::Key_Plus:
        guard([this] { btnOKClick(); });
        return;
    case Qt::Key_Minus:
        guard([this] { btnContinueClick(); });
        return;
    // Handled here and not left to the base class, so that Result is set before the form closes.
    case Qt::Key_Escape:
        btnCloseClick();
        return;
    default:
        break;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
