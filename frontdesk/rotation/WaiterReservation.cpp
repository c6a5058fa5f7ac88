/*
 * Builds the two touch windows of the technician reservations and ties their boxes, buttons and
 * keys to WaiterReservationLogic. The list shows the pending rows and reads them again after its
 * editor closes, after a delete and when a filter changes. Add and edit open a new editor whose
 * Mode and Key must be set before it runs, because FormShow decides from them whether to fill the
 * boxes from a stored row or with defaults. SaveClick gathers the boxes into one ReservationInput,
 * saves it in the branch database and then offers phone and name to the head office.
 */
#include "WaiterReservation.h"

#include "app/Prompt.h"
#include "backoffice/config/ItemChooser.h"
#include "db/DbError.h"
#include "services/DataServices.h"
#include "services/HeadOfficeSerials.h"
#include "services/OperateLog.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/GuestAttributePickers.h"
#include "ui/NumKeypad.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The flat style lets the button read as a caption beside its box. The name is taken as Latin-1,
// so Chinese text belongs in the caption argument.
QPushButton* captionButton(QWidget* parent, const char* name, const QString& caption)
{
    QPushButton* b = touchButton(parent, QString::fromLatin1(name), caption, 100, 52);
    b->setFlat(true);
    return b;
}

// The keypad, keyboard and picker dialogs are read alike: an empty result or "n" means nothing was
// chosen, and the caller then leaves its box as it was.
bool picked(const QString& result)
{
    return !result.isEmpty() && result != u"n";
}

} // namespace

// ---------------------------------------------------------------- editor

TFrmSN_WaiterDaoPaiDetail::TFrmSN_WaiterDaoPaiDetail(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), qryFind(&ctx.branch()), m_logic(ctx.branch(), ctx.clock())
{
    setObjectName(QStringLiteral("TFrmSN_WaiterDaoPaiDetail"));
    setWindowTitle(QStringLiteral("技师预约"));
    // Enter is wired box by box in wireEnterKeys, so the form's general focus move is switched
    // off; otherwise two rules would compete for the same key.
    setEnterMovesFocus(false);
    useTouchFont(this);

    // The builders come first: the wiring and layOut() work on the member pointers, which are null
    // until the widgets exist.
    buildFields();
    buildCaptionButtons();
    buildCommandButtons();
    wireCommandButtons();
    wirePickers();
    wireEnterKeys();
    layOut();
    resize(900, 760);
}

void TFrmSN_WaiterDaoPaiDetail::buildFields()
{
    const auto field = [this](const char* name) {
        return touchField(this, QString::fromLatin1(name));
    };
    EdtWaiter = field("EdtWaiter");
    EdtWaiter->setPlaceholderText(
        QStringLiteral("多个技师用+分隔，例：011+012+013+016+018+214+126"));
    // The placeholder disappears once something is typed; the tooltip keeps the example within
    // reach.
    EdtWaiter->setToolTip(EdtWaiter->placeholderText());
    EdtSnHand = field("EdtSnHand");
    EdtRoom = field("EdtRoom");
    TimeOrder = new QTimeEdit(this);
    TimeOrder->setObjectName(QStringLiteral("TimeOrder"));
    TimeOrder->setDisplayFormat(QStringLiteral("HH:mm"));
    TimeOrder->setMinimumHeight(52);
    EdtPhone = field("EdtPhone");
    EdtClient = field("EdtClient");
    EdtItem = field("EdtItem");
    EdtDuty = field("EdtDuty");
    EdtMemo = field("EdtMemo");
    EdtJieDai = field("EdtJieDai");
    EdtRealArrive = field("EdtRealArrive");
    EdtCreate = field("EdtCreate");
    EdtOperator = field("EdtOperator");
    // Both are filled by FormShow and are not among the values SaveClick passes on; save() stamps
    // a new row from its own clock and the operator name it is given.
    for (QLineEdit* ro : {EdtCreate, EdtOperator})
        ro->setReadOnly(true);
}

// The captions beside the boxes are buttons: each opens the keypad or picker of its box.
void TFrmSN_WaiterDaoPaiDetail::buildCaptionButtons()
{
    LabelWaiter = captionButton(this, "LabelWaiter", QStringLiteral("工号"));
    // These two work on EdtWaiter directly instead of opening a dialog: one adds the separator
    // that splitWaiters() cuts at, the other empties the whole box.
    btnPlus = captionButton(this, "btnPlus", QStringLiteral("+"));
    btnClear = captionButton(this, "btnClear", QStringLiteral("<-"));
    LabelSnHand = captionButton(this, "LabelSnHand", QStringLiteral("锁牌号"));
    LabelRoom = captionButton(this, "LabelRoom", QStringLiteral("房间号"));
    LabelClient = captionButton(this, "LabelClient", QStringLiteral("客人姓名"));
    LabelItem = captionButton(this, "LabelItem", QStringLiteral("预约项目"));
    LabelDuty = captionButton(this, "LabelDuty", QStringLiteral("责任人"));
    LabelMemo = captionButton(this, "LabelMemo", QStringLiteral("备注"));
    LabelJieDai = captionButton(this, "LabelJieDai", QStringLiteral("接待员"));
}

// The reservation kinds, find, save and exit, and the list the find fills.
void TFrmSN_WaiterDaoPaiDetail::buildCommandButtons()
{
    btnCN = touchButton(this, QStringLiteral("btnCN"), QStringLiteral("F3 场内预约"), 140, 56);
    btnCW = touchButton(this, QStringLiteral("btnCW"), QStringLiteral("F4 场外预约"), 140, 56);
    btnCZ = touchButton(this, QStringLiteral("btnCZ"), QStringLiteral("F5 Call钟预约"), 140, 56);
    // A checkable button toggles itself on a click, so pressing the active kind would switch it
    // off; setOrderType() then sets all three again and the kind stays chosen.
    for (QPushButton* b : {btnCN, btnCW, btnCZ})
        b->setCheckable(true);
    btnFind = touchButton(this, QStringLiteral("btnFind"), QStringLiteral("F2 查"), 120, 60);
    btnSave = touchButton(this, QStringLiteral("btnSave"), QStringLiteral("PgDn 确定"), 140, 60);
    btnExit = touchButton(this, QStringLiteral("btnExit"), QStringLiteral("Esc 放弃"), 140, 60);

    GridFind = new DbGrid(this);
    GridFind->setObjectName(QStringLiteral("GridFind"));
    // The field names must match the columns selected in WaiterReservationLogic::find(). OpLsh is
    // selected there too but has no column here.
    GridFind->setDataset(&qryFind, {{QStringLiteral("WaiterCode"), QStringLiteral("工号")},
                                    {QStringLiteral("HandBrandSN"), QStringLiteral("房床号")},
                                    {QStringLiteral("OrderDate"), QStringLiteral("预抵时间")},
                                    {QStringLiteral("ItemName"), QStringLiteral("项目名")}});
    GridFind->horizontalHeader()->setStretchLastSection(true);
}

// The find, save and kind buttons call the same methods as the function keys in keyPressEvent, so
// a change in such a method reaches both ways in.
void TFrmSN_WaiterDaoPaiDetail::wireCommandButtons()
{
    connect(btnCN, &QPushButton::clicked, this, [this] { setOrderType(QStringLiteral("CN")); });
    connect(btnCW, &QPushButton::clicked, this, [this] { setOrderType(QStringLiteral("CW")); });
    connect(btnCZ, &QPushButton::clicked, this, [this] { setOrderType(QStringLiteral("CZ")); });
    connect(btnFind, &QPushButton::clicked, this, [this] { guard([this] { FindClick(); }); });
    connect(btnSave, &QPushButton::clicked, this, [this] { guard([this] { SaveClick(); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
}

// Each caption runs its dialog to the end and reads the result after exec() returned, so the
// dialog can live on the handler's stack. A cancelled dialog changes nothing.
void TFrmSN_WaiterDaoPaiDetail::wirePickers()
{
    // The digits are appended: with "011+" in the box, keying 012 gives "011+012". The isEnabled()
    // test is needed because setText() also works on a disabled box, and FormShow disables this
    // one while a stored reservation is edited.
    connect(LabelWaiter, &QPushButton::clicked, this, [this] {
        TFrmPub_NumberKeyboard pad(this->ctx(), this);
        this->ctx().dialogs().exec(pad);
        if (picked(pad.InputText) && EdtWaiter->isEnabled())
            EdtWaiter->setText(EdtWaiter->text() + pad.InputText);
    });
    connect(btnPlus, &QPushButton::clicked, this, [this] {
        if (EdtWaiter->isEnabled())
            EdtWaiter->setText(EdtWaiter->text() + u'+');
    });
    connect(btnClear, &QPushButton::clicked, this, [this] {
        if (EdtWaiter->isEnabled())
            EdtWaiter->clear();
    });
    // Here the result replaces the text instead of being appended. The capture edit = edit copies
    // the pointer, since a structured binding could not be captured by its plain name before
    // C++20.
    for (auto [label, edit] : {std::pair{LabelSnHand, EdtSnHand}, std::pair{LabelRoom, EdtRoom}})
        connect(label, &QPushButton::clicked, this, [this, edit = edit] {
            TFrmPub_Keyboard kb(this->ctx(), this);
            this->ctx().dialogs().exec(kb);
            if (picked(kb.Result))
                edit->setText(kb.Result);
        });
    connect(LabelClient, &QPushButton::clicked, this, [this] {
        TFrmPub_BaiJiaXing picker(this->ctx(), this);
        this->ctx().dialogs().exec(picker);
        if (picked(picker.Result))
            EdtClient->setText(picker.Result);
    });
    // ItemTypeID has to be set before exec(), since the picker does its whole work inside that
    // call.
    connect(LabelMemo, &QPushButton::clicked, this, [this] {
        TFrmPub_ClientInfo picker(this->ctx(), this);
        picker.ItemTypeID = QStringLiteral("WaiterOrder");
        this->ctx().dialogs().exec(picker);
        if (picked(picker.Result))
            EdtMemo->setText(picker.Result);
    });
    connect(LabelItem, &QPushButton::clicked, this, [this] {
        guard([this] {
            TFrmCY_DishChoice picker(this->ctx(), this);
            this->ctx().dialogs().exec(picker);
            if (picked(picker.ItemName))
                EdtItem->setText(picker.ItemName);
        });
    });
    connect(LabelDuty, &QPushButton::clicked, this, [this] {
        const QString name = pickEmployee();
        if (!name.isEmpty())
            EdtDuty->setText(name);
    });
    // Picking the receptionist also stamps the arrival: name and time are set together, and a
    // cancelled pick leaves both alone. A second pick overwrites the earlier time.
    connect(LabelJieDai, &QPushButton::clicked, this, [this] {
        const QString name = pickEmployee();
        if (name.isEmpty())
            return;
        EdtJieDai->setText(name);
        EdtRealArrive->setText(
            this->ctx().clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    });
}

// Enter moves along the boxes; some boxes run a step of their own first.
void TFrmSN_WaiterDaoPaiDetail::wireEnterKeys()
{
    // Enter lists the pending reservations of the typed technicians in GridFind before the focus
    // moves on.
    connect(EdtWaiter, &QLineEdit::returnPressed, this, [this] {
        guard([this] { FindClick(); });
        EdtSnHand->setFocus();
    });
    // setFocus is overloaded; qOverload<>() picks the slot that takes no focus reason.
    connect(EdtSnHand, &QLineEdit::returnPressed, EdtRoom, qOverload<>(&QWidget::setFocus));
    // TimeOrder is a QTimeEdit and has no returnPressed signal, so its own Enter is handled in
    // keyPressEvent, which goes on to EdtPhone.
    connect(EdtRoom, &QLineEdit::returnPressed, TimeOrder, qOverload<>(&QWidget::setFocus));
    // Whichever of these boxes has the focus, the lookup reads EdtPhone.
    for (QLineEdit* e : {EdtPhone, EdtRealArrive, EdtJieDai, EdtCreate, EdtOperator})
        connect(e, &QLineEdit::returnPressed, this, [this] {
            guard([this] { PhoneEnter(); });
            EdtClient->setFocus();
        });
    connect(EdtClient, &QLineEdit::returnPressed, EdtItem, qOverload<>(&QWidget::setFocus));
    connect(EdtItem, &QLineEdit::returnPressed, EdtDuty, qOverload<>(&QWidget::setFocus));
    connect(EdtDuty, &QLineEdit::returnPressed, EdtMemo, qOverload<>(&QWidget::setFocus));
    connect(EdtMemo, &QLineEdit::returnPressed, EdtDuty, qOverload<>(&QWidget::setFocus));
}

// The grid has four columns, caption and box twice per row. The r++ in the last call of a row
// moves on to the next one, so a widget added to a row must go before that call or it lands one
// row lower.
void TFrmSN_WaiterDaoPaiDetail::layOut()
{
    auto* grid = new QGridLayout;
    auto* waiterRow = new QHBoxLayout;
    waiterRow->addWidget(EdtWaiter, 1);
    waiterRow->addWidget(btnPlus);
    waiterRow->addWidget(btnClear);
    int r = 0;
    grid->addWidget(LabelWaiter, r, 0);
    // The box, + and <- share one nested row that spans the three columns right of the caption.
    grid->addLayout(waiterRow, r++, 1, 1, 3);
    grid->addWidget(LabelSnHand, r, 0);
    grid->addWidget(EdtSnHand, r, 1);
    grid->addWidget(LabelRoom, r, 2);
    grid->addWidget(EdtRoom, r++, 3);
    grid->addWidget(new QLabel(QStringLiteral("抵店时间"), this), r, 0);
    grid->addWidget(TimeOrder, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("联系电话"), this), r, 2);
    grid->addWidget(EdtPhone, r++, 3);
    grid->addWidget(LabelClient, r, 0);
    grid->addWidget(EdtClient, r, 1);
    grid->addWidget(LabelItem, r, 2);
    grid->addWidget(EdtItem, r++, 3);
    grid->addWidget(LabelDuty, r, 0);
    grid->addWidget(EdtDuty, r, 1);
    grid->addWidget(LabelMemo, r, 2);
    grid->addWidget(EdtMemo, r++, 3);
    grid->addWidget(LabelJieDai, r, 0);
    grid->addWidget(EdtJieDai, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("实抵时间"), this), r, 2);
    grid->addWidget(EdtRealArrive, r++, 3);
    grid->addWidget(new QLabel(QStringLiteral("登记时间"), this), r, 0);
    grid->addWidget(EdtCreate, r, 1);
    grid->addWidget(new QLabel(QStringLiteral("登记员"), this), r, 2);
    grid->addWidget(EdtOperator, r++, 3);
    auto* types = new QHBoxLayout;
    for (QPushButton* b : {btnCN, btnCW, btnCZ})
        types->addWidget(b);
    types->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFind);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    // The sub-layouts are created without a parent; addLayout() hands them to this one, which
    // belongs to the window.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(types);
    // Stretch 1 gives the found rows the height that the boxes and buttons leave over.
    layout->addWidget(GridFind, 1);
    layout->addLayout(buttons);
}

// Returns an empty string when no employee was chosen, so callers need not know the "n" convention
// of the pickers.
QString TFrmSN_WaiterDaoPaiDetail::pickEmployee()
{
    TFrmHR_EmployeChoice picker(ctx(), this);
    ctx().dialogs().exec(picker);
    return picked(picker.EmployeName) ? picker.EmployeName : QString();
}

// Kind and buttons change together here. SaveClick stores OrderType and does not look at the
// buttons. "CZ" leaves just btnCZ checked; an unknown type leaves none checked. setChecked() emits
// no clicked signal, so the button handlers do not call back into this method.
void TFrmSN_WaiterDaoPaiDetail::setOrderType(const QString& type)
{
    OrderType = type;
    btnCN->setChecked(type == u"CN");
    btnCW->setChecked(type == u"CW");
    btnCZ->setChecked(type == u"CZ");
}

void TFrmSN_WaiterDaoPaiDetail::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    const QDateTime now = ctx().clock().now();
    // Stays empty for a new reservation and also for an edit whose row has been deleted meanwhile;
    // both then get the defaults below.
    std::optional<QVariantMap> row;
    if (Mode == u"mod")
        row = m_logic.read(Key);
    if (!row) {
        // Needed for the deleted row: with Mode left at "mod", save() would look for the missing
        // key and refuse.
        Mode = QStringLiteral("add");
        setOrderType(QStringLiteral("CW"));
        // Built from hour and minute alone, so 14:05:37 starts as 14:05:00.
        TimeOrder->setTime(QTime(now.time().hour(), now.time().minute()));
        EdtCreate->setText(now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        EdtOperator->setText(ctx().operatorName());
        EdtWaiter->setFocus();
        return;
    }
    // read() keys the map in lower case, so "WaiterCode" is looked up as "waitercode". A NULL or
    // unknown column gives an empty text.
    const auto t = [&](const char* f) {
        return row->value(QString::fromLatin1(f).toLower()).toString();
    };
    EdtWaiter->setText(t("WaiterCode"));
    // An edit keeps its technician; the keypad, + and <- handlers respect this state. SaveClick
    // still reads the text, since disabling a box does not clear it.
    EdtWaiter->setEnabled(false);
    EdtSnHand->setText(t("SnHandID"));
    EdtRoom->setText(t("HandBrandSN"));
    // save() stores the time as HH:mm, so the same pattern reads it back.
    TimeOrder->setTime(QTime::fromString(t("OrderTime"), QStringLiteral("HH:mm")));
    EdtPhone->setText(t("Phone"));
    EdtClient->setText(t("ClientName"));
    EdtItem->setText(t("ItemName"));
    EdtDuty->setText(t("DutyCode"));
    EdtMemo->setText(t("Memo"));
    EdtJieDai->setText(t("JieDaiYuan"));
    EdtRealArrive->setText(t("RealArriveTime"));
    EdtCreate->setText(t("CreateDate"));
    EdtOperator->setText(t("Operator"));
    // A stored row without a type gets the default of a new one; otherwise no kind button would be
    // checked.
    setOrderType(t("OrderType").isEmpty() ? QStringLiteral("CW") : t("OrderType"));
    // The disabled technician box cannot take the focus, so an edit starts at the room.
    EdtRoom->setFocus();
}

// Cuts the box text with the same splitWaiters() that save() uses, so "011+012" lists the
// reservations of both. The stop on an empty list also keeps find() from building an IN clause
// with nothing in it.
void TFrmSN_WaiterDaoPaiDetail::FindClick()
{
    const QStringList waiters = WaiterReservationLogic::splitWaiters(EdtWaiter->text());
    if (waiters.isEmpty()) {
        ctx().prompt().info(QStringLiteral("请输入技师工号!"));
        EdtWaiter->setFocus();
        return;
    }
    m_logic.find(qryFind, waiters);
}

// Asks the head office for the client behind the typed phone. Without a connection the user is
// told so and EdtClient keeps its text.
void TFrmSN_WaiterDaoPaiDetail::PhoneEnter()
{
    if (!ctx().pubDm().openHeadOffice()) {
        ctx().prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
        return;
    }
    const QString name =
        WaiterReservationLogic::clientNameOfPhone(ctx().headOffice(), EdtPhone->text());
    // An unknown or blank phone yields an empty name; a name typed by hand then stays.
    if (!name.isEmpty())
        EdtClient->setText(name);
}

// Works in two steps on two databases: the reservation is saved in the branch first, and after
// that the client is offered to the head office. A refused save leaves the window open with the
// boxes as typed.
void TFrmSN_WaiterDaoPaiDetail::SaveClick()
{
    ReservationInput in;
    in.mode = Mode;
    in.key = Key;
    in.waiters = EdtWaiter->text();
    in.snHandId = EdtSnHand->text();
    in.handBrandSn = EdtRoom->text();
    // An invalid time becomes an empty string, which save() refuses with the focus word "time".
    in.orderTime = TimeOrder->time().isValid() ? TimeOrder->time().toString(QStringLiteral("HH:mm"))
                                               : QString();
    in.phone = EdtPhone->text();
    in.clientName = EdtClient->text();
    in.itemName = EdtItem->text();
    in.dutyCode = EdtDuty->text();
    in.memo = EdtMemo->text();
    in.jieDaiYuan = EdtJieDai->text();
    in.realArriveTime = EdtRealArrive->text();
    in.orderType = OrderType;
    // Refused input comes back as a message; an exception passes up to the guard() around this
    // call.
    const ReservationSaveResult saved = m_logic.save(in, ctx().operatorName());
    if (!saved.ok()) {
        ctx().prompt().info(saved.message);
        // save() names the box to correct with one of two words, "time" or "waiters".
        if (saved.focus == u"time")
            TimeOrder->setFocus();
        else
            EdtWaiter->setFocus();
        return;
    }
    // Set before the head office is tried: from here on the reservation stands, whatever becomes
    // of the client row.
    Result = QStringLiteral("y");
    // The head office is a second database: its client row is written on its own, and a
    // head office out of reach only skips it.
    if (ctx().pubDm().openHeadOffice()) {
        // A database error is logged and goes no further, so the window still closes. Letting it
        // out would leave the editor open after a finished save, and a second save in mode "add"
        // would insert the reservation again.
        try {
            Dataset& login = ctx().pubDm().qryLogin;
            // The login row is read only if the dataset is open and has one; otherwise the client
            // is stored with an empty HotelID.
            const QString hotel = login.isOpen() && !login.isEmpty()
                                      ? login.text(QStringLiteral("HotelID"))
                                      : QString();
            const QDate today = ctx().clock().now().date();
            // The serials are drawn through the branch database while the row is written at the
            // head office. The raw box texts go in, as saveClient() trims them itself.
            WaiterReservationLogic::saveClient(
                ctx().headOffice(), BranchDailySerials(ctx().branch(), QStringLiteral("CS"), today),
                EdtPhone->text(), EdtClient->text(), hotel, today);
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("TFrmSN_WaiterDaoPaiDetail: head-office client"), e);
        }
    }
    accept();
}

// Handles the keys printed on the buttons. A key handled here returns without reaching the base
// form; the others are passed on to it.
void TFrmSN_WaiterDaoPaiDetail::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_F2:
        guard([this] { FindClick(); });
        return;
    case Qt::Key_F3:
        setOrderType(QStringLiteral("CN"));
        return;
    case Qt::Key_F4:
        setOrderType(QStringLiteral("CW"));
        return;
    case Qt::Key_F5:
        setOrderType(QStringLiteral("CZ"));
        return;
    case Qt::Key_PageDown:
        guard([this] { SaveClick(); });
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Takes the place of a returnPressed signal for the time box. The main and the keypad
        // Enter both go on to EdtPhone; with the focus elsewhere, Enter is left to the base form.
        if (TimeOrder->hasFocus()) {
            EdtPhone->setFocus();
            return;
        }
        break;
    default:
        break;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// ---------------------------------------------------------------- list

TFrmOv_WaiterDaoPai::TFrmOv_WaiterDaoPai(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), qryList(&ctx.branch()), m_logic(ctx.branch(), ctx.clock())
{
    setObjectName(QStringLiteral("TFrmOv_WaiterDaoPai"));
    setWindowTitle(QStringLiteral(">>技师预约 "));
    useTouchFont(this);
    btnAdd->setText(QStringLiteral("+ 增加"));
    btnDel->setText(QStringLiteral("删除"));
    // The list writes nothing itself; rows are saved in the editor, so the save button of the base
    // window has no use here.
    BtnSave->hide();
    btnEdit = addToolButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"));
    btnDispatch = addToolButton(QStringLiteral("btnDispatch"), QStringLiteral("预约派工"));
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { AddClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { DeleteClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { guard([this] { EditClick(); }); });
    connect(btnDispatch, &QToolButton::clicked, this,
            [this] { guard([this] { DispatchClick(); }); });

    LabelWaiter = captionButton(TabSheet1, "LabelWaiter", QStringLiteral("工号:"));
    LabelHand = captionButton(TabSheet1, "LabelHand", QStringLiteral("锁牌号:"));
    EdtWaiter = touchField(TabSheet1, QStringLiteral("EdtWaiter"));
    EdtHand = touchField(TabSheet1, QStringLiteral("EdtHand"));
    // The keypad result replaces the filter text. Its setText() emits textChanged just as typing
    // does, so both ways refresh the list through the one connection at the end of this loop.
    for (auto [label, edit] : {std::pair{LabelWaiter, EdtWaiter}, std::pair{LabelHand, EdtHand}}) {
        connect(label, &QPushButton::clicked, this, [this, edit = edit] {
            TFrmPub_NumberKeyboard pad(this->ctx(), this);
            this->ctx().dialogs().exec(pad);
            if (picked(pad.InputText))
                edit->setText(pad.InputText);
        });
        // Each change asks the database again: typing 011 runs the prefixes "0", "01" and "011" in
        // turn.
        connect(edit, &QLineEdit::textChanged, this, [this] { guard([this] { reload(); }); });
    }
    Grid = new DbGrid(TabSheet1);
    Grid->setObjectName(QStringLiteral("Grid"));
    // openPending() selects all columns of the table, so showing a further column takes just
    // another pair here.
    Grid->setDataset(&qryList, {{QStringLiteral("DutyCode"), QStringLiteral("责任人")},
                                {QStringLiteral("WaiterCode"), QStringLiteral("技师")},
                                {QStringLiteral("HandBrandSN"), QStringLiteral("锁牌")},
                                {QStringLiteral("ClientName"), QStringLiteral("客户姓名")},
                                {QStringLiteral("Phone"), QStringLiteral("电话")},
                                {QStringLiteral("OrderTypeName"), QStringLiteral("类型")},
                                {QStringLiteral("CreateDate"), QStringLiteral("预约时间")},
                                {QStringLiteral("OrderDate"), QStringLiteral("预抵时间")},
                                {QStringLiteral("RealArriveTime"), QStringLiteral("实抵时间")},
                                {QStringLiteral("ItemName"), QStringLiteral("项目名")},
                                {QStringLiteral("Operator"), QStringLiteral("登记员")},
                                {QStringLiteral("JieDaiYuan"), QStringLiteral("接待员")},
                                {QStringLiteral("KaiDanYuan"), QStringLiteral("派工员")},
                                {QStringLiteral("Memo"), QStringLiteral("备注")}});
    // The footer reads across two columns: the caption stands under DutyCode and the count under
    // WaiterCode, so the two columns should stay side by side.
    Grid->setFooter(QStringLiteral("DutyCode"), {GridFooter::Caption, QStringLiteral("技师数")});
    Grid->setFooter(QStringLiteral("WaiterCode"), {GridFooter::Count, {}});
    Grid->verticalHeader()->setDefaultSectionSize(40);
    connect(Grid, &QTableView::doubleClicked, this, [this] { guard([this] { EditClick(); }); });
    auto* filters = new QHBoxLayout;
    filters->addWidget(LabelWaiter);
    filters->addWidget(EdtWaiter);
    filters->addWidget(LabelHand);
    filters->addWidget(EdtHand);
    filters->addStretch();
    auto* layout = new QVBoxLayout(TabSheet1);
    layout->addLayout(filters);
    layout->addWidget(Grid, 1);
    resize(1200, 720);
}

// The constructor opens no query; the list is first read here.
void TFrmOv_WaiterDaoPai::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    reload();
}

// The single reading path of the list: filter changes, the editor, delete and a saved dispatch all
// come here. The filters are taken as they stand in the boxes, and empty ones match every pending
// row.
void TFrmOv_WaiterDaoPai::reload()
{
    m_logic.openPending(qryList, EdtWaiter->text(), EdtHand->text());
}

// The list is read again whether or not the editor saved, so changes made by other stations in the
// meantime show up as well.
void TFrmOv_WaiterDaoPai::AddClick()
{
    TFrmSN_WaiterDaoPaiDetail editor(ctx(), this);
    editor.Mode = QStringLiteral("add");
    ctx().dialogs().exec(editor);
    reload();
}

void TFrmOv_WaiterDaoPai::EditClick()
{
    if (qryList.isEmpty())
        return;
    TFrmSN_WaiterDaoPaiDetail editor(ctx(), this);
    editor.Mode = QStringLiteral("mod");
    // Only the key is handed over. The editor reads the row afresh by it, so values that are out
    // of date in the list do not get into the boxes.
    editor.Key = qryList.value(QStringLiteral("OpLsh")).toLongLong();
    ctx().dialogs().exec(editor);
    reload();
}

// Row, right and confirmation are checked in this order, so nobody is asked to confirm a delete
// that he may not do.
void TFrmOv_WaiterDaoPai::DeleteClick()
{
    if (qryList.isEmpty())
        return;
    if (!HasRight(9)) {
        ctx().prompt().info(QStringLiteral("没有删除权限!"));
        return;
    }
    if (!ctx().prompt().ask(QStringLiteral("要删除该记录吗?"), Prompt::Icon::Warning))
        return;
    // remove() calls the lambda with its finished text inside its own transaction, before the row
    // is deleted. If the row is already gone nothing is logged, and the reload below takes it off
    // the list.
    m_logic.remove(
        qryList.value(QStringLiteral("OpLsh")).toLongLong(),
        [this](const QString& text) { WriteOperateLog(QStringLiteral("YY"), text, QString()); });
    reload();
}

// The right is checked before the list, so a user without it gets the message even when there is
// no row to dispatch.
void TFrmOv_WaiterDaoPai::DispatchClick()
{
    if (!HasRight(4)) {
        ctx().prompt().warn(QStringLiteral("没有权限,请与系统管理员联系!"));
        return;
    }
    // QuickDispatch is set from outside and may be unset; calling an empty std::function would
    // throw std::bad_function_call.
    if (qryList.isEmpty() || !QuickDispatch)
        return;
    const QString result = QuickDispatch(qryList.text(QStringLiteral("OrderType")),
                                         qryList.text(QStringLiteral("HandBrandSN")),
                                         qryList.text(QStringLiteral("WaiterCode")));
    // Only a saved dispatch calls for a new reading; after another result the list stays as shown.
    if (result == u"y")
        reload();
}

void TFrmOv_WaiterDaoPai::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the list and is not passed on; other keys go to the base window.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TFrmPub_UntRightMain::keyPressEvent(event);
}

} // namespace korvane
