/*
 * Runs the full-screen counter window where an operator loads a bill by its tag, orders items onto
 * it and changes its lines, in a hall form and a kiosk form set apart by a CounterVariant.
 * CounterLogic holds the tag and the lines; the window passes keys and touches to it, then redraws
 * the grid and the balance from what it holds. An item comes in by button or by code and the
 * cursor can then go to the quantity, which is applied to the selected line. Side buttons, menu
 * and function keys share one command table and one dispatcher that tests presence, tag and right
 * before acting. The tag has to be released when the operator leaves or the window closes.
 */
#include "QianTaiNet.h"

#include "app/DataModules.h"
#include "app/Prompt.h"
#include "app/PubDM.h"
#include "floordesk/floor/XiaoFeiChaDan.h"
#include "frontdesk/checkout/GetYaJin.h"
#include "frontdesk/ordering/HandWrite.h"
#include "ticketdesk/takeaway/ChangeItemMemo.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/DeskServices.h"
#include "frontdesk/shell/FrontDesk.h"
#include "db/ErrorLog.h"
#include "frontdesk/shell/LocalConfigLogic.h"
#include "ui/CancelReason.h"
#include "ui/EmployeePicker.h"
#include "ui/FilledField.h"
#include "ui/KeyAudit.h"
#include "ui/NumKeypad.h"
#include "ui/SupervisorAuth.h"
#include "ui/TouchParts.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The quantity is typed over as a whole: a "2" replaces the "1" standing there.
void focusWhole(QLineEdit* field)
{
    field->setFocus();
    field->selectAll();
}

const QString kAway = QStringLiteral("请先登录!");
const QString kNoTag = QStringLiteral("请先输入锁牌号调单!");
const QString kNoRight = QStringLiteral("没有权限,请与系统管理员联系!");
const QString kNoRightBang = QStringLiteral("没有权限!请与系统管理员联系!");

// The name is lowered before the lookup, so the row maps must be keyed in lower case whatever
// spelling the caller uses. A column the row lacks gives an empty string, so a flag compared with
// "y" or "n" then matches neither.
QString cellOf(const QVariantMap& line, const char* column)
{
    return line.value(QString::fromLatin1(column).toLower()).toString().trimmed();
}

// Quantities and prices as typed: no trailing zeros.
QString plainNumber(const QVariant& v)
{
    // The trimming relies on the four decimals being written out, because the point is what stops
    // it: 10.0000 shrinks to "10." and then to "10", and 1.5000 to "1.5". A text without a point
    // would lose real digits, 100 becoming 1.
    QString s = Money::fromVariant(v).toString(4);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

// After caption, name and key come the two preconditions, operator present and tag loaded, then
// the right number, then menu placement, hall-only and the window class. A key of 0 means no
// shortcut and a right of -1 means no right is tested. The order here is the order on screen. Esc
// asks for neither operator nor tag, so the window can be closed while the operator is away.
const CounterCommand kCommands[] = {
    {"  F3    修改单价  ", "btnModPrice", Qt::Key_F3, false, true, 270, false, false, nullptr},
    {"  F4    赠送确认  ", "btnGiveItem", Qt::Key_F4, true, true, -1, false, false, nullptr},
    {"  F5    选推销员  ", "btnChoiceSaler", Qt::Key_F5, true, true, -1, false, false, nullptr},
    {"  F6    项目做法  ", "btnItemMemo", Qt::Key_F6, true, true, -1, false, true, nullptr},
    {"  F8    补交押金  ", "btnAddYaJin", Qt::Key_F8, true, false, 28, false, false, nullptr},
    {"  F9    消费核单  ", "btnChaDan", Qt::Key_F9, true, false, -1, false, false, nullptr},
    {"  F11   手写单 ", "btnHandWrite", Qt::Key_F11, true, true, 6, false, true, nullptr},
    {"Esc 退出", "btnClose", Qt::Key_Escape, false, false, -1, false, false, nullptr},
    {"收银交班", "btnChangeClass", 0, true, false, 676, true, false, "TFrmYJ_ChangeClass"},
    {"异常解锁", "btnUnLock", 0, true, false, 907, true, false, "TFrmSN_ExceptUnLockHand"},
    {"商品库存", "btnSPKC", 0, true, false, 116, true, false, "TFrmCK_StockpileByWater"},
    {"商品申请", "btnSPSQ", 0, true, false, 162, true, false, "TFrmCK_WaterGoodsRq"},
    {"商品盘点", "btnSPPD", 0, true, false, 116, true, false, "TFrmCK_StockpileByWater"},
    {"本机参数", "btnLocalConfig", 0, false, false, 14, true, false, nullptr},
    {"本机打印机", "btnLocalPrint", 0, true, false, 12, true, true, "TFrmCY_ProducePrn"},
    {"个性设置", "btnPersonInfo", 0, false, false, -1, true, false, "TFrmSys_ModPersonInfo"},
};

} // namespace

// Gives the command list for one variant, built anew from the table at each call. The side panel,
// the menu, the key filter and runCommand all take it from here, so a command left out for a
// variant has no button, no key and no way to run by name.
QList<CounterCommand> counterCommands(const CounterVariant& variant)
{
    QList<CounterCommand> out;
    const bool hall = variant.windowClass == u"TFrmDTQianTaiNet";
    for (const CounterCommand& c : kCommands) {
        if (c.hallOnly && !hall)
            continue;
        CounterCommand k = c;
        // The renamed entry is not among the names runCommand tests one by one, so it still falls
        // through to openWindow with its window class.
        if (!hall && QLatin1String(c.objectName) == u"btnUnLock")
            k.objectName = "btnUnLockHand";
        // The kiosk asks for its operator before a price change and its settings too.
        if (!hall && (QLatin1String(c.objectName) == u"btnModPrice" ||
                      QLatin1String(c.objectName) == u"btnLocalConfig"))
            k.presence = true;
        out.append(k);
    }
    if (!hall) {
        // The kiosk's menu puts its settings second.
        auto it = std::find_if(out.begin(), out.end(), [](const CounterCommand& c) {
            return QLatin1String(c.objectName) == u"btnLocalConfig";
        });
        // Copied before the erase, which invalidates the iterator. Both searches are dereferenced
        // or stepped past without a test for end, so the table must keep a btnLocalConfig entry
        // and at least one other menu entry that the kiosk also gets.
        const CounterCommand settings = *it;
        out.erase(it);
        auto first = std::find_if(out.begin(), out.end(),
                                  [](const CounterCommand& c) { return c.inMenu; });
        // With the present table the kiosk menu starts btnChangeClass, btnLocalConfig,
        // btnUnLockHand. The command buttons before the first menu entry keep their places.
        out.insert(first + 1, settings);
    }
    return out;
}

// The logic is constructed from a reference to the printer, so m_printer has to be declared ahead
// of m_logic in the class: members are initialised in declaration order, not in the order written
// here.
CounterWindow::CounterWindow(FrontDesk& desk, const CounterVariant& variant, QWidget* parent)
    : TFrmPub_UntLogoForm(desk.ctx(), parent), m_desk(desk), m_variant(variant),
      m_printer(std::make_unique<SystemTicketPrinter>(
          desk.ctx().programFile(QStringLiteral("PrintOut")))),
      m_logic(std::make_unique<CounterLogic>(desk.ctx(), variant, *m_printer))
{
    setObjectName(variant.windowClass);
    setWindowTitle(QStringLiteral("消费下单"));
    // Enter acts in each field itself.
    setEnterMovesFocus(false);
    build();
    resize(1366, 768);
}

CounterWindow::~CounterWindow()
{
    // Whatever way the window goes, the bill is not left locked and its lines are printed.
    try {
        // The child widgets and m_logic still exist while this body runs, so the release can still
        // redraw the grid and clear the labels. The exception is caught because one leaving a
        // destructor would end the program.
        ReleaseHandTag();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("releasing the hand-tag as the counter closes"), e);
    }
}

void CounterWindow::showAsMainWindow()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    showFullScreen();
}

// Creates the widgets first and wires them last, since the connections use the pointers set on the
// way. The seat button and seat field exist only in variants with seats, so other code must allow
// for those two being null.
void CounterWindow::build()
{
    setStyleSheet(QStringLiteral(
        "QWidget { font-size: 15pt; }"
        "QPushButton { color: #10324a; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #ffffff, stop:1 #c6e4f5); border: 1px solid #6f9dbd; border-radius: 6px; "
        "padding: 2px; min-height: 48px; }"
        "QPushButton:pressed { background: #8fc8ea; }"
        "QPushButton:disabled { color: #9aaab8; }"
        "QLineEdit { min-height: 46px; border: 2px solid #6f9dbd; border-radius: 4px; "
        "padding: 0 6px; background: white; }"
        "QTableWidget { font-size: 13pt; }"
        "QHeaderView::section { font-size: 12pt; padding: 4px; }"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(6);

    TitlePanel = new QWidget(this);
    TitlePanel->setObjectName(QStringLiteral("TitlePanel"));
    TitlePanel->setStyleSheet(QStringLiteral(
        "#TitlePanel { background: #1f5f86; border-radius: 6px; } #TitlePanel QLabel { color: "
        "white; font-size: 16pt; font-weight: bold; }"));
    auto* title = new QHBoxLayout(TitlePanel);
    title->setContentsMargins(8, 6, 8, 6);
    LabelHandCode = new QPushButton(QStringLiteral("锁牌号*"), TitlePanel);
    LabelHandCode->setObjectName(QStringLiteral("LabelHandCode"));
    LabelHandCode->setMinimumWidth(120);
    EdtHandCode = new QLineEdit(TitlePanel);
    EdtHandCode->setObjectName(QStringLiteral("EdtHandCode"));
    EdtHandCode->setMaxLength(50);
    EdtHandCode->setFixedWidth(200);
    LabelOpenInfo = new QLabel(TitlePanel);
    LabelOpenInfo->setObjectName(QStringLiteral("LabelOpenInfo"));
    btnLogin = new QPushButton(QStringLiteral("+ 离开"), TitlePanel);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnRptPopMenu = new QPushButton(QStringLiteral("其它"), TitlePanel);
    btnRptPopMenu->setObjectName(QStringLiteral("btnRptPopMenu"));
    for (QPushButton* b : {btnLogin, btnRptPopMenu})
        b->setMinimumWidth(120);
    LabelOperator = new QLabel(TitlePanel);
    LabelOperator->setObjectName(QStringLiteral("LabelOperator"));
    title->addWidget(LabelHandCode);
    title->addWidget(EdtHandCode);
    title->addWidget(LabelOpenInfo, 1);
    title->addWidget(btnLogin);
    title->addWidget(btnRptPopMenu);
    title->addWidget(LabelOperator);
    root->addWidget(TitlePanel);

    auto* body = new QHBoxLayout;
    body->setSpacing(6);
    btnLeftButtom = new PagedButtonPanel(counterTypePages(), QStringLiteral("T"), 2, this);
    btnLeftButtom->setObjectName(QStringLiteral("btnLeftButtom"));
    btnLeftButtom->setFixedWidth(230);
    body->addWidget(btnLeftButtom);

    auto* centre = new QVBoxLayout;
    btnClientItem = new PagedButtonPanel(counterItemPages(), QStringLiteral("D"), 6, this);
    btnClientItem->setObjectName(QStringLiteral("btnClientItem"));
    btnClientItem->setStyleSheet(QStringLiteral("QPushButton { font-size: 13pt; }"));
    centre->addWidget(btnClientItem, 5);

    auto* entry = new QHBoxLayout;
    auto* codeLabel = new QLabel(QStringLiteral("☆编码下单"), this);
    EdtItemCode = new QLineEdit(this);
    EdtItemCode->setObjectName(QStringLiteral("EdtItemCode"));
    EdtItemCode->setMaxLength(100);
    auto* numberLabel = new QLabel(QStringLiteral("数量"), this);
    EdtChangeNumber = new QLineEdit(QStringLiteral("1"), this);
    EdtChangeNumber->setObjectName(QStringLiteral("EdtChangeNumber"));
    EdtChangeNumber->setFixedWidth(90);
    selectOnFocus(EdtChangeNumber);
    entry->addWidget(codeLabel);
    entry->addWidget(EdtItemCode, 1);
    entry->addWidget(numberLabel);
    entry->addWidget(EdtChangeNumber);
    if (m_variant.seats) {
        btnCardZuoHao = new QPushButton(QStringLiteral("卡座号"), this);
        btnCardZuoHao->setObjectName(QStringLiteral("btnCardZuoHao"));
        EdtDishCardSn = new QLineEdit(this);
        EdtDishCardSn->setObjectName(QStringLiteral("EdtDishCardSn"));
        EdtDishCardSn->setMaxLength(100);
        EdtDishCardSn->setFixedWidth(110);
        selectOnFocus(EdtDishCardSn);
        // textChanged also fires for setText, so a seat set from the keypad reaches the logic in
        // the same way as one typed into the field.
        connect(EdtDishCardSn, &QLineEdit::textChanged, this,
                [this](const QString& t) { m_logic->seat = t; });
        entry->addWidget(btnCardZuoHao);
        entry->addWidget(EdtDishCardSn);
    }
    LabelItemInfo = new QLabel(this);
    LabelItemInfo->setObjectName(QStringLiteral("LabelItemInfo"));
    LabelItemInfo->setStyleSheet(QStringLiteral("color: #a01010; font-weight: bold;"));
    centre->addLayout(entry);
    // The balance gets a line of its own: it must stay readable next to a long code.
    centre->addWidget(LabelItemInfo);

    BuyitemGrid = new QTableWidget(this);
    BuyitemGrid->setObjectName(QStringLiteral("BuyitemGrid"));
    BuyitemGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BuyitemGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    BuyitemGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    BuyitemGrid->verticalHeader()->hide();
    BuyitemGrid->verticalHeader()->setDefaultSectionSize(30);
    // The twelve columns must match the header labels below and the cell list in showLines, which
    // fills them by position.
    BuyitemGrid->setColumnCount(12);
    BuyitemGrid->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("项目编码"), QStringLiteral("项目名称"),
         QStringLiteral("数量"), QStringLiteral("单位"), QStringLiteral("单价"),
         QStringLiteral("折扣率"), QStringLiteral("赠送"), QStringLiteral("下单员"),
         QStringLiteral("推销员"), QStringLiteral("时间"), QStringLiteral("备注")});
    BuyitemGrid->horizontalHeader()->setStretchLastSection(true);
    centre->addWidget(BuyitemGrid, 4);
    body->addLayout(centre, 1);

    ButtonTab = buildCommands();
    body->addWidget(ButtonTab);
    root->addLayout(body, 1);

    // The choice box floats over the item buttons when a code finds several items.
    GboxItem = new QWidget(this);
    GboxItem->setObjectName(QStringLiteral("GboxItem"));
    GboxItem->setAutoFillBackground(true);
    GboxItem->setStyleSheet(QStringLiteral("#GboxItem { background: #eef6fb; border: 2px solid "
                                           "#1f5f86; border-radius: 6px; }"));
    auto* box = new QVBoxLayout(GboxItem);
    ChoiceItemDbGrid = new QTableWidget(GboxItem);
    ChoiceItemDbGrid->setObjectName(QStringLiteral("ChoiceItemDbGrid"));
    ChoiceItemDbGrid->setColumnCount(3);
    ChoiceItemDbGrid->setHorizontalHeaderLabels(
        {QStringLiteral("项目编码"), QStringLiteral("项目名称"), QStringLiteral("拼音码")});
    ChoiceItemDbGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ChoiceItemDbGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ChoiceItemDbGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    ChoiceItemDbGrid->verticalHeader()->hide();
    ChoiceItemDbGrid->verticalHeader()->setDefaultSectionSize(44);
    ChoiceItemDbGrid->horizontalHeader()->setStretchLastSection(true);
    box->addWidget(ChoiceItemDbGrid, 1);
    auto* boxButtons = new QHBoxLayout;
    btnDownItem = new QPushButton(QStringLiteral("▼"), GboxItem);
    btnDownItem->setObjectName(QStringLiteral("btnDownItem"));
    btnUpItem = new QPushButton(QStringLiteral("▲"), GboxItem);
    btnUpItem->setObjectName(QStringLiteral("btnUpItem"));
    btnChoiceItem = new QPushButton(QStringLiteral(" 确定"), GboxItem);
    btnChoiceItem->setObjectName(QStringLiteral("btnChoiceItem"));
    btnCancelItem = new QPushButton(QStringLiteral(" 取消"), GboxItem);
    btnCancelItem->setObjectName(QStringLiteral("btnCancelItem"));
    for (QPushButton* b : {btnDownItem, btnUpItem, btnChoiceItem, btnCancelItem})
        boxButtons->addWidget(b);
    box->addLayout(boxButtons);
    GboxItem->setGeometry(250, 90, 700, 420);
    GboxItem->hide();

    RptPopMenu = new QMenu(this);
    RptPopMenu->setObjectName(QStringLiteral("RptPopMenu"));
    RptPopMenu->setStyleSheet(QStringLiteral("QMenu { font-size: 16pt; } QMenu::item { padding: "
                                             "14px 40px; }"));
    for (const CounterCommand& c : counterCommands(m_variant)) {
        if (!c.inMenu)
            continue;
        QAction* a = RptPopMenu->addAction(QString::fromUtf8(c.caption));
        a->setObjectName(QLatin1String(c.objectName));
        // Taken as a copy for the lambda: c refers into a temporary list that is gone once the
        // loop ends, while the action can be triggered much later.
        const QString name = QLatin1String(c.objectName);
        const bool isSettings = name == u"btnLocalConfig";
        // Entries whose window is not registered are greyed out. The settings entry has no class
        // in the table, since openWindow takes it from the variant, so it has to be let through by
        // name. The test is made once, as the menu is built, so a window registered later stays
        // greyed.
        a->setEnabled(isSettings || windowAvailable(c.windowClass));
        connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
    }

    // Binds a button to a member function without arguments and runs it inside guard, so the
    // handlers themselves need no wrapping of their own.
    auto edits = [this](auto* b, auto f) {
        connect(b, &QPushButton::clicked, this, [this, f] { guard([this, f] { (this->*f)(); }); });
    };
    edits(LabelHandCode, &CounterWindow::LabelHandCodeClick);
    edits(btnLogin, &CounterWindow::btnLoginClick);
    edits(btnChoiceItem, &CounterWindow::btnChoiceItemClick);
    edits(btnCancelItem, &CounterWindow::btnCancelItemClick);
    // Null in variants without seats, where there is nothing to connect.
    if (btnCardZuoHao)
        edits(btnCardZuoHao, &CounterWindow::btnCardZuoHaoClick);
    connect(btnRptPopMenu, &QPushButton::clicked, this,
            [this] { RptPopMenu->popup(btnRptPopMenu->mapToGlobal(QPoint(0, btnRptPopMenu->height()))); });
    connect(btnDownItem, &QPushButton::clicked, this, [this] {
        // Held at the last row: with three rows and row 2 current, the smaller of 3 and 2 keeps
        // the selection on row 2. With nothing selected, currentRow is -1 and the step lands on
        // row 0.
        ChoiceItemDbGrid->selectRow(qMin(ChoiceItemDbGrid->currentRow() + 1,
                                         ChoiceItemDbGrid->rowCount() - 1));
    });
    connect(btnUpItem, &QPushButton::clicked, this, [this] {
        ChoiceItemDbGrid->selectRow(qMax(ChoiceItemDbGrid->currentRow() - 1, 0));
    });
    connect(ChoiceItemDbGrid, &QTableWidget::cellDoubleClicked, this,
            [this] { guard([this] { btnChoiceItemClick(); }); });
    connect(btnLeftButtom, &PagedButtonPanel::entryTouched, this,
            [this](const QString& key) { guard([this, key] { SelectItemType(key, 1); }); });
    connect(btnClientItem, &PagedButtonPanel::entryTouched, this,
            [this](const QString& key) { guard([this, key] { AddItemByButton(key); }); });
    // textEdited is raised by the user's edits and not by setText, so putting the "1" back does
    // not call this again. A text such as "12+" is dropped as a whole and becomes "1".
    connect(EdtChangeNumber, &QLineEdit::textEdited, this, [this](const QString& t) {
        // A sign typed at the end is a command key, not part of the number.
        if (!t.isEmpty() && QStringLiteral("*/+-").contains(t.back()))
            EdtChangeNumber->setText(QStringLiteral("1"));
    });
}

// Builds the side panel from the commands that are not in the menu. The preconditions are not
// shown on the buttons; a press that fails one is answered by the message from passes.
QWidget* CounterWindow::buildCommands()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ButtonTab"));
    panel->setFixedWidth(190);
    panel->setStyleSheet(QStringLiteral("QPushButton { font-size: 15pt; font-weight: bold; "
                                        "min-height: 56px; text-align: left; }"));
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    for (const CounterCommand& c : counterCommands(m_variant)) {
        if (c.inMenu)
            continue;
        auto* b = new QPushButton(QString::fromUtf8(c.caption), panel);
        b->setObjectName(QLatin1String(c.objectName));
        // Without this a touch on a command would take the keyboard focus out of the entry fields,
        // and the next code or Enter would go to the button.
        b->setFocusPolicy(Qt::NoFocus);
        const QString name = QLatin1String(c.objectName);
        connect(b, &QPushButton::clicked, this, [this, name] { runCommand(name); });
        col->addWidget(b);
    }
    col->addStretch();
    return panel;
}

// A null class or a missing registry counts as not available, and the order of the tests keeps
// both from being used.
bool CounterWindow::windowAvailable(const char* windowClass) const
{
    return windowClass && m_desk.registry() &&
           m_desk.registry()->contains(QString::fromLatin1(windowClass));
}

// Prepares the window for use. Without a business date nothing can be ordered, so the window
// closes before anything is loaded.
void CounterWindow::FormShow()
{
    if (!InitBusinessDate()) {
        close();
        return;
    }
    CounterLogic& l = *m_logic;
    l.businessDate = CurBusinessDate;
    // Must come before showOperator, which writes the shift name from the logic into the operator
    // label.
    l.shiftName = CurShiftName;
    hideChoice();
    LabelOpenInfo->clear();
    LabelItemInfo->clear();
    showOperator();
    btnLeftButtom->setEntries(l.LoadItemTypes());
    // Opens the first type, so the item buttons are not blank at the start. SelectItemType ignores
    // a key too short to hold an id, which covers a first entry without a usable key.
    SelectItemType(btnLeftButtom->keyAt(0), 1);
    focusTag();
}

void CounterWindow::FormClose()
{
    guard([this] { ReleaseHandTag(); });
}

// Copies the session state the window depends on into the logic and the label: operator, hotel and
// the quantity-after-code setting. It has to run again after whatever may change these, which is
// why logging in or out and the settings window both end with it.
void CounterWindow::showOperator()
{
    TPubDM& pub = ctx().pubDm();
    m_logic->operatorName = ctx().operatorName();
    m_logic->hotelId = pub.qryLogin.isOpen() ? pub.qryLogin.text(QStringLiteral("HotelID")) : QString();
    LabelOperator->setText(QStringLiteral("☆") + m_logic->shiftName + u' ' + m_logic->operatorName);
    if (ctx().hasDataModules()) {
        Dataset& row = ctx().cyDm().qrySys_LocalConfig;
        // With no settings row to read, the earlier value of m_enterNumber stays in force.
        if (row.isOpen() && !row.isEmpty())
            m_enterNumber = row.text(QStringLiteral("isEnterNumberInput")).trimmed();
    }
}

// Readies the tag field for the next tag. While the operator is away the field is disabled and
// this does nothing, so callers need not test for that.
void CounterWindow::focusTag()
{
    if (EdtHandCode->isEnabled()) {
        EdtHandCode->clear();
        EdtHandCode->setFocus();
    }
}

void CounterWindow::afterRelease(const ProducePrintReport& report)
{
    const QString m = report.message();
    if (!m.isEmpty())
        ctx().prompt().info(m);
}

// Replaces the bill on screen with the one for the given tag. The choice box and both labels are
// emptied first, so nothing of the former tag stays visible if the load is refused.
void CounterWindow::LoadHandTag(const QString& text)
{
    hideChoice();
    LabelOpenInfo->clear();
    LabelItemInfo->clear();
    const CounterLogic::LoadResult r = m_logic->LoadHandTag(text);
    // Reported whatever the result of the load, so a printing message is not lost when the new tag
    // is then refused.
    afterRelease(m_logic->lastRelease);
    if (r != CounterLogic::LoadResult::Loaded) {
        // The grid is redrawn after a failure too, because the lines it showed may no longer be
        // the ones the logic holds.
        showLines();
        if (r == CounterLogic::LoadResult::NoRight)
            ctx().prompt().warn(CounterLogic::message(r));
        else
            ctx().prompt().info(CounterLogic::message(r));
        focusTag();
        return;
    }
    const CounterTag& t = m_logic->tag();
    LabelOpenInfo->setText(t.RoomDetailSN + u' ' + QStringLiteral("入场时间:") + t.RealDate + u' ' +
                           t.OpenTime);
    showLines();
    // Comes after the lines are drawn, so a message about the balance appears over the new bill
    // and not over the former one.
    RefreshHandTotals();
    EdtHandCode->clear();
    EdtItemCode->clear();
    EdtItemCode->setFocus();
}

// Gives up the current tag and empties the display. The logic goes first, as showLines draws
// whatever lines it holds afterwards. Without a tag it returns at once, so the closing handler and
// the destructor can both call it.
void CounterWindow::ReleaseHandTag()
{
    if (!m_logic->hasTag())
        return;
    hideChoice();
    afterRelease(m_logic->ReleaseHandTag());
    showLines();
    LabelOpenInfo->clear();
    LabelItemInfo->clear();
    // This also runs while the window is closing, when the field is no longer visible and should
    // not be given the focus.
    if (EdtHandCode->isEnabled() && EdtHandCode->isVisible())
        focusTag();
}

// Redraws the whole grid from the logic's lines; it has to follow each change to them, or the line
// commands would look up keys that no longer match. The selection is remembered by line key, not
// by row, so it stays on the same line when rows are added or move.
void CounterWindow::showLines()
{
    const QString keep = currentLineKey();
    const QList<QVariantMap>& lines = m_logic->lines;
    BuyitemGrid->setRowCount(int(lines.size()));
    // The remark is read from a different column in variants that have line notes.
    const char* memo = m_variant.notes ? "DishMemo" : "Memo";
    for (int r = 0; r < lines.size(); ++r) {
        const QVariantMap& l = lines[r];
        const QStringList cells{u' ' + QString::number(r + 1),
                                cellOf(l, "DishSN"),
                                cellOf(l, "DishName"),
                                plainNumber(l.value(QStringLiteral("number"))),
                                cellOf(l, "UnitID"),
                                Money::fromVariant(l.value(QStringLiteral("price"))).toString(2),
                                plainNumber(l.value(QStringLiteral("agiorate"))),
                                cellOf(l, "isGive"),
                                cellOf(l, "Operator"),
                                cellOf(l, "SalerName"),
                                cellOf(l, "BuyDishTime"),
                                cellOf(l, memo)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The line's key travels with its cells, and currentLineKey reads it back from column
            // 0. The row number would not do, since it changes when the lines are reloaded.
            item->setData(Qt::UserRole, cellOf(l, "BuyItemLsh"));
            BuyitemGrid->setItem(r, c, item);
        }
    }
    BuyitemGrid->resizeColumnsToContents();
    const int i = m_logic->lineIndex(keep);
    if (i >= 0)
        selectLine(i);
}

// A row out of range is ignored, so callers can pass the result of lineIndex as it is, including
// the negative value for a key not found.
void CounterWindow::selectLine(int row)
{
    if (row >= 0 && row < BuyitemGrid->rowCount())
        BuyitemGrid->setCurrentCell(row, 0);
}

// An empty result means no line is selected, and callers treat it so. The item is tested as well,
// because a row can exist before its cells have been filled.
QString CounterWindow::currentLineKey() const
{
    const int r = BuyitemGrid->currentRow();
    if (r < 0 || r >= BuyitemGrid->rowCount() || !BuyitemGrid->item(r, 0))
        return {};
    return BuyitemGrid->item(r, 0)->data(Qt::UserRole).toString();
}

// Shows the balance and warns when it is short. The deposit and bill-check commands do not require
// a tag, so this can be reached without one; it then moves to the tag field.
void CounterWindow::RefreshHandTotals()
{
    if (!m_logic->hasTag()) {
        focusTag();
        return;
    }
    const CounterBalance b = m_logic->RefreshHandTotals();
    LabelItemInfo->setText(b.text);
    if (b.shortOfMoney)
        ctx().prompt().info(b.warning);
}

void CounterWindow::SelectItemType(const QString& key, int page)
{
    if (key.size() <= 3)
        return;
    // A type key is the id followed by a three-letter kind: "07WAT" splits into id "07" and kind
    // "WAT", which lists goods, while other kinds list items. A key of three characters or fewer
    // has no id and was turned away above.
    const QString kind = key.right(3), id = key.left(key.size() - 3);
    btnClientItem->setEntries(kind == u"WAT" ? m_logic->LoadGoodsOfType(id)
                                             : m_logic->LoadItemsOfType(id),
                              page);
    // Remembered on the panel because its buttons report the item id alone; AddItemByButton needs
    // the kind to order from the right list.
    btnClientItem->setProperty("kind", kind);
}

// Opens the notes dialog for one line. An empty result or "n" leaves the bill untouched. Otherwise
// the lines are loaded again, and the line is found by its key because its position may have
// changed.
void CounterWindow::editLineNotes(const QString& key)
{
    QString result;
    {
        TFrmPub_ChangeItemMemo dlg(ctx(), this);
        dlg.MokuanID = QStringLiteral("SN");
        dlg.BuyItemLsh = key;
        ctx().dialogs().exec(dlg);
        result = dlg.Result;
    }
    if (result.isEmpty() || result == u"n")
        return;
    m_logic->LoadCurrentLines();
    showLines();
    selectLine(m_logic->lineIndex(key));
    RefreshHandTotals();
}

// Orders the item behind a touched button. Presence is tested before the tag, so an operator who
// is away is told to log in first. A button without an id is passed over silently.
void CounterWindow::AddItemByButton(const QString& id)
{
    if (!m_present) {
        ctx().prompt().warn(kAway);
        return;
    }
    if (!m_logic->hasTag()) {
        ctx().prompt().warn(kNoTag);
        focusTag();
        return;
    }
    if (id.isEmpty())
        return;
    const QString kind = btnClientItem->property("kind").toString();
    // If no type has set a kind yet, the item is ordered as "NOR".
    if (!m_logic->AddItem(kind.isEmpty() ? QStringLiteral("NOR") : kind, id)) {
        // Listed but not sold here (a goods without the price row the counter prices from).
        ctx().prompt().info(m_variant.choiceNotAdded);
        return;
    }
    showLines();
    // The new line has to be the selected one before the cursor moves to the quantity, since Enter
    // there changes whichever line is selected.
    selectLine(m_logic->lineIndex(m_logic->lastLineKey));
    if (!m_logic->notesKey.isEmpty())
        editLineNotes(m_logic->notesKey);
    RefreshHandTotals();
    focusWhole(EdtChangeNumber);
}

void CounterWindow::EdtHandCodeEnter()
{
    const QString t = EdtHandCode->text().trimmed();
    if (t.isEmpty()) {
        EdtHandCode->setFocus();
        return;
    }
    LoadHandTag(t);
}

// Returns "n" when the keypad is cancelled and the trimmed input otherwise, which may be empty.
// Callers must tell the two apart themselves: for a tag or a price both mean no action, while for
// the seat an empty answer is a value.
QString CounterWindow::askNumber()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    if (ctx().dialogs().exec(pad) != QDialog::Accepted)
        return QStringLiteral("n");
    return pad.InputText.trimmed();
}

void CounterWindow::LabelHandCodeClick()
{
    const QString r = askNumber();
    if (r.isEmpty() || r == u"n")
        return;
    EdtHandCode->setText(r);
    LoadHandTag(r);
}

// Orders an item found by code, whether it was the single match or was picked in the box. Success
// or not, the box is closed and the code field emptied, so the next code starts clean.
void CounterWindow::addFound(const FoundItem& item)
{
    if (m_logic->AddItem(item.ItemTypeFlag, item.ItemID)) {
        EdtItemCode->clear();
        hideChoice();
        showLines();
        selectLine(m_logic->lineIndex(m_logic->lastLineKey));
        if (!m_logic->notesKey.isEmpty())
            editLineNotes(m_logic->notesKey);
        RefreshHandTotals();
        // The computer's setting decides whether the quantity follows each code.
        if (m_enterNumber == u"y")
            focusWhole(EdtChangeNumber);
        else
            EdtItemCode->setFocus();
        return;
    }
    ctx().prompt().info(m_variant.choiceNotAdded);
    hideChoice();
    EdtItemCode->clear();
    EdtItemCode->setFocus();
}

void CounterWindow::EdtItemCodeEnter()
{
    if (!m_present) {
        ctx().prompt().warn(kAway);
        return;
    }
    if (!m_logic->hasTag()) {
        ctx().prompt().warn(kNoTag);
        // Variants with seats leave the cursor where it is after the warning; the others go to the
        // tag field.
        if (!m_variant.seats)
            focusTag();
        return;
    }
    // With the quantity setting on, Enter on an empty code is a way to the quantity field and not
    // a search.
    if (m_enterNumber == u"y" && EdtItemCode->text().trimmed().isEmpty()) {
        focusWhole(EdtChangeNumber);
        return;
    }
    const QList<FoundItem> found = m_logic->SearchItems(EdtItemCode->text());
    if (found.isEmpty()) {
        ctx().prompt().info(QStringLiteral("项目不存在,请重输"));
        EdtItemCode->clear();
        EdtItemCode->setFocus();
        return;
    }
    // A single match is ordered at once; two or more open the choice box.
    if (found.size() == 1) {
        addFound(found.first());
        return;
    }
    showChoice(found);
}

void CounterWindow::showChoice(const QList<FoundItem>& found)
{
    // Kept in the same order as the grid rows, because btnChoiceItemClick uses the current row as
    // an index into this list. Sorting the grid would make it order the wrong item.
    m_found = found;
    ChoiceItemDbGrid->setRowCount(int(found.size()));
    for (int r = 0; r < found.size(); ++r) {
        ChoiceItemDbGrid->setItem(r, 0, new QTableWidgetItem(found[r].ItemID));
        ChoiceItemDbGrid->setItem(r, 1, new QTableWidgetItem(found[r].ItemName));
        ChoiceItemDbGrid->setItem(r, 2, new QTableWidgetItem(found[r].PinYinMa));
    }
    ChoiceItemDbGrid->resizeColumnsToContents();
    // With the first row selected and the focus on the grid, Enter alone accepts the first match;
    // eventFilter passes it to btnChoiceItemClick.
    ChoiceItemDbGrid->selectRow(0);
    GboxItem->show();
    GboxItem->raise();
    ChoiceItemDbGrid->setFocus();
}

void CounterWindow::hideChoice()
{
    // Closed on every load too: a result kept over a tag change would order onto the new tag.
    GboxItem->hide();
    m_found.clear();
    ChoiceItemDbGrid->setRowCount(0);
}

void CounterWindow::btnChoiceItemClick()
{
    if (!m_present) {
        ctx().prompt().warn(kAway);
        return;
    }
    if (!m_logic->hasTag()) {
        ctx().prompt().warn(kNoTag);
        focusTag();
        return;
    }
    const int r = ChoiceItemDbGrid->currentRow();
    // An empty list or a row outside it, for example -1 when nothing is selected, ends the choice
    // with a message and goes back to the code field.
    if (m_found.isEmpty() || r < 0 || r >= m_found.size()) {
        ctx().prompt().info(QStringLiteral("没有供选择的项目!"));
        hideChoice();
        EdtItemCode->clear();
        EdtItemCode->setFocus();
        return;
    }
    // A copy, because hideChoice empties m_found and a reference into it would be left dangling
    // before addFound reads it.
    const FoundItem item = m_found[r];
    hideChoice();
    addFound(item);
}

void CounterWindow::btnCancelItemClick()
{
    hideChoice();
    EdtItemCode->clear();
    EdtItemCode->setFocus();
}

// Applies the typed quantity to the selected line. Ordering itself passes no quantity to AddItem,
// so to get three of something the item is ordered first, then 3 and Enter are typed; the field
// then returns to "1" for the next line.
void CounterWindow::EdtChangeNumberEnter()
{
    if (!m_present) {
        ctx().prompt().warn(kAway);
        return;
    }
    if (!m_logic->hasTag()) {
        ctx().prompt().warn(kNoTag);
        focusTag();
        return;
    }
    const QString key = currentLineKey();
    if (key.isEmpty()) {
        EdtItemCode->setFocus();
        return;
    }
    if (!m_logic->ChangeQuantity(key, EdtChangeNumber->text())) {
        ctx().prompt().info(m_variant.badQuantity);
        // The refused text stays but is selected, so the next digits replace it.
        focusWhole(EdtChangeNumber);
        return;
    }
    showLines();
    RefreshHandTotals();
    EdtChangeNumber->setText(QStringLiteral("1"));
    EdtItemCode->setFocus();
}

// Switches between present and away. Leaving releases the tag before the flag changes, so if the
// release throws, the operator still counts as present. Coming back needs a "y" from the card
// login; any other answer leaves the counter away.
void CounterWindow::btnLoginClick()
{
    if (m_present) {
        ReleaseHandTag();
        m_present = false;
        btnLogin->setText(QStringLiteral("+ 登录"));
    } else {
        TFrmSys_CardAuditLogin auth(ctx(), this);
        auth.AuditCode = QStringLiteral("ScreenSet");
        ctx().dialogs().exec(auth);
        if (auth.AuditResult == u"y") {
            m_present = true;
            btnLogin->setText(QStringLiteral("+ 离开"));
        }
    }
    // The field must be enabled before focusTag below, which skips a disabled one.
    LabelHandCode->setEnabled(m_present);
    EdtHandCode->setEnabled(m_present);
    showOperator();
    if (m_present)
        focusTag();
}

void CounterWindow::btnCardZuoHaoClick()
{
    if (!m_logic->hasTag()) {
        // Without a tag the seat would be written to every row of an empty bill number.
        ctx().prompt().warn(kNoTag);
        return;
    }
    const QString r = askNumber();
    // An empty answer is accepted here and clears the seat. The same seat again causes no write.
    if (r != u"n" && r != EdtDishCardSn->text()) {
        // Written to the bill first; if that throws, the seat field and the logic's seat keep
        // their former value.
        m_logic->SetSeat(r);
        EdtDishCardSn->setText(r);
        showLines();
    }
    EdtItemCode->setFocus();
}

// Tests for a selected line and, when there is none, sends the cursor to the code field, so a
// caller can simply return.
bool CounterWindow::hasLine()
{
    if (!currentLineKey().isEmpty())
        return true;
    EdtItemCode->setFocus();
    return false;
}

// Tests what a command asks for in a fixed order, presence, tag, right, and stops at the first
// failure so that one message appears. A command that passes may still refuse for reasons of the
// selected line.
bool CounterWindow::passes(const CounterCommand& c)
{
    if (c.presence && !m_present) {
        ctx().prompt().warn(kAway);
        return false;
    }
    if (c.tag && !m_logic->hasTag()) {
        ctx().prompt().warn(kNoTag);
        focusTag();
        return false;
    }
    // F3 tests its line before its right.
    if (c.right >= 0 && QLatin1String(c.objectName) != u"btnModPrice" && !HasRight(c.right)) {
        const bool bang = QLatin1String(c.objectName) == u"btnLocalConfig";
        ctx().prompt().warn(bang ? kNoRightBang : kNoRight);
        return false;
    }
    return true;
}

// Buttons, menu entries and function keys all arrive here by object name, so the preconditions
// cannot be bypassed by choosing another way in. A name the variant does not have does nothing.
void CounterWindow::runCommand(const QString& objectName)
{
    for (const CounterCommand& c : counterCommands(m_variant)) {
        if (objectName != QLatin1String(c.objectName))
            continue;
        // The lambda refers to the loop's entry, so it has to be run before the loop goes on.
        guard([&] {
            if (!passes(c))
                return;
            const QString n = objectName;
            if (n == u"btnModPrice")
                modPrice();
            else if (n == u"btnGiveItem")
                giveItem();
            else if (n == u"btnChoiceSaler")
                choiceSaler();
            else if (n == u"btnItemMemo")
                itemMemo();
            else if (n == u"btnAddYaJin")
                addYaJin();
            else if (n == u"btnChaDan")
                chaDan();
            else if (n == u"btnHandWrite")
                handWrite();
            else if (n == u"btnClose") {
                // The counter's window is its program: closing ends it.
                if (ctx().prompt().ask(QStringLiteral("关闭系统确认?"), Prompt::Icon::None))
                    close();
            }
            else
                openWindow(c);
        });
        return;
    }
}

// Changes the price of the selected line. A line barred from price changes is reported before the
// right is tested, so the operator learns the reason that would hold for anyone.
void CounterWindow::modPrice()
{
    const QString key = currentLineKey();
    if (!hasLine())
        return;
    // The key comes from the grid and must still be found among the logic's lines, or the index
    // would be negative. This is a reference into that list, so it is read before ChangePrice and
    // not after.
    const QVariantMap& line = m_logic->lines[m_logic->lineIndex(key)];
    if (cellOf(line, "IsMarketPrice") == u"n") {
        ctx().prompt().info(QStringLiteral("所选项目后台不允许改单价!"));
    } else if (!HasRight(270)) {
        ctx().prompt().warn(m_variant.priceRightRefusal);
    } else {
        const QString r = askNumber();
        if (!r.isEmpty() && r != u"n") {
            bool ok = false;
            const Money price = Money::fromString(r, &ok);
            // Input that is not a number and a negative price get the same message. Zero is
            // allowed: "0" goes through and "-1" does not.
            if (!ok || price < Money()) {
                ctx().prompt().info(QStringLiteral("项目单价不能小于0!"));
            } else {
                m_logic->ChangePrice(key, price);
                showLines();
                RefreshHandTotals();
            }
        }
    }
    EdtItemCode->setFocus();
}

// Marks the selected line as given away, which needs both an approver and a reason. The settings
// choose one of three ways to get them, and whichever is taken, the write happens at a single
// place below.
void CounterWindow::giveItem()
{
    const QString key = currentLineKey();
    if (!hasLine())
        return;
    const QVariantMap line = m_logic->lines[m_logic->lineIndex(key)];
    if (cellOf(line, "isCanGive") == u"n") {
        ctx().prompt().info(QStringLiteral("所选项目不能赠送!"));
        EdtItemCode->setFocus();
        return;
    }
    if (cellOf(line, "isGive") == u"y") {
        ctx().prompt().info(QStringLiteral("所选项目已经赠送!"));
        EdtItemCode->setFocus();
        return;
    }
    TCY_Dm& cy = ctx().cyDm();
    // If the settings are not open or have no row, this and the reason flag are empty, which
    // counts as neither audit nor reason required.
    const QString giveAudit = cy.qrySys_Config.isOpen() && !cy.qrySys_Config.isEmpty()
                                  ? cy.qrySys_Config.text(QStringLiteral("isGiveAudit")).trimmed()
                                  : QString();
    const QString giveReason = cy.qrySys_Config.isOpen() && !cy.qrySys_Config.isEmpty()
                                   ? cy.qrySys_Config.text(QStringLiteral("isGiveReason")).trimmed()
                                   : QString();
    TPubDM& pub = ctx().pubDm();
    const QString ownAudit = pub.qryLogin.isOpen()
                                 ? pub.qryLogin.text(QStringLiteral("isGiveItemAudit")).trimmed()
                                 : QString();
    QString approver, reason;
    // An outside approval is needed when the shop requires it and the operator's own flag is not
    // "y". An operator with that flag goes on to the branches below, so may still be asked for a
    // reason.
    if (giveAudit == u"y" && ownAudit != u"y") {
        const KeyAuditResult a = RequestKeyAudit(ctx(), QStringLiteral("GiveItem"), this);
        if (a.approved()) {
            approver = a.approverName;
            reason = a.answer;
        }
    } else if (giveReason != u"y") {
        // With neither an audit nor a reason asked for, the operator stands as approver and a
        // fixed text saying that no reason was given is stored, since an empty reason would stop
        // the write.
        approver = ctx().operatorName();
        reason = QStringLiteral("没说明原因");
    } else {
        TFrmPub_GiveReason dlg(ctx(), this);
        ctx().dialogs().exec(dlg);
        reason = dlg.ChosenReason;
        if (!reason.isEmpty() && reason != u"n")
            approver = ctx().operatorName();
    }
    // A declined audit leaves both fields empty and a cancelled reason is empty or "n", so either
    // ends here without a message.
    if (!approver.isEmpty() && !reason.isEmpty() && reason != u"n") {
        // An empty string means the line was given; otherwise it is the refusal to show, and the
        // grid is left as it was.
        const QString refused = m_logic->GiveLine(key, approver, reason);
        if (!refused.isEmpty()) {
            ctx().prompt().info(refused);
        } else {
            showLines();
            RefreshHandTotals();
        }
    }
    EdtItemCode->setFocus();
}

// Sets the sales employee of the selected line. The amounts are not touched, so the lines are
// redrawn without a new balance.
void CounterWindow::choiceSaler()
{
    const QString key = currentLineKey();
    if (!hasLine())
        return;
    const QVariantMap line = m_logic->lines[m_logic->lineIndex(key)];
    if (m_variant.refuseSettledSaler && cellOf(line, "isCheckOut") == u"y") {
        ctx().prompt().info(QStringLiteral("所选项目已结帐,不能更改推销提成员工!"));
    } else if (cellOf(line, "isSaleTc") != u"y") {
        ctx().prompt().info(QStringLiteral("所选项目不允许推销提成!"));
    } else {
        TFrmHR_EmployeChoice picker(ctx(), this);
        ctx().dialogs().exec(picker);
        const QString name = picker.EmployeName;
        if (!name.isEmpty() && name != u"n") {
            m_logic->SetSaler(key, name);
            showLines();
        }
    }
    EdtItemCode->setFocus();
}

// Opens the notes dialog for the selected line unless the line is itself a surcharge for a
// preparation or is a set, which is changed elsewhere. editLineNotes does the reloading and
// redrawing.
void CounterWindow::itemMemo()
{
    const QString key = currentLineKey();
    if (!hasLine())
        return;
    const QVariantMap line = m_logic->lines[m_logic->lineIndex(key)];
    if (cellOf(line, "isAddMemo") == u"y")
        ctx().prompt().info(QStringLiteral("所选项目是做法加收,不能选做法!"));
    else if (cellOf(line, "DishTypeFlag") == u"SET")
        ctx().prompt().info(QStringLiteral("所选项目是套菜,请点击[修改套菜]加做法!"));
    else
        editLineNotes(key);
    EdtItemCode->setFocus();
}

// The command asks for no tag, so the dialog receives the tag's room and bill numbers as they
// stand. The balance is worked out again only if the dialog reports "y".
void CounterWindow::addYaJin()
{
    TFrmOv_GetYaJin dlg(ctx(), this);
    dlg.RoomDetailSN = m_logic->tag().RoomDetailSN;
    dlg.KTSN = m_logic->tag().KTSN;
    ctx().dialogs().exec(dlg);
    if (dlg.Result == u"y")
        RefreshHandTotals();
}

void CounterWindow::chaDan()
{
    TFrmOv_XiaoFeiChaDan dlg(ctx(), this);
    dlg.RoomDetailSN = m_logic->tag().RoomDetailSN;
    dlg.KTSN = m_logic->tag().KTSN;
    ctx().dialogs().exec(dlg);
    if (dlg.Changed == u"y")
        RefreshHandTotals();
}

void CounterWindow::handWrite()
{
    // The dialog edits this map through a pointer, so it must outlive the dialog; the inner block
    // closes the dialog before the line is written. Any answer but "y" drops the line unsaved.
    QVariantMap line = m_logic->NewHandWrittenLine();
    QString answer;
    {
        TFrmPub_HandWrite dlg(ctx(), this);
        dlg.Line = &line;
        ctx().dialogs().exec(dlg);
        answer = dlg.Answer;
    }
    if (answer == u"y") {
        m_logic->WriteLine(line);
        showLines();
        selectLine(m_logic->lineIndex(m_logic->lastLineKey));
        RefreshHandTotals();
    }
    EdtItemCode->setFocus();
}

void CounterWindow::openWindow(const CounterCommand& c)
{
    if (QLatin1String(c.objectName) == u"btnLocalConfig") {
        // The settings window differs by variant, so its class is not in the table. Afterwards
        // showOperator reads the quantity setting again, so a change applies without reopening the
        // counter.
        runDeskModal(m_desk, m_variant.localConfigWindow, this);
        showOperator();
        return;
    }
    runDeskModal(m_desk, QString::fromLatin1(c.windowClass), this);
}

bool CounterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TFrmPub_UntLogoForm::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Keys for another window, such as an open dialog, or pressed while a popup is up are passed
    // on untouched. Otherwise Esc in the menu would ask to end the program, and Enter in a dialog
    // could order an item.
    if (!w || w->window() != this || QApplication::activePopupWidget())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    for (const CounterCommand& c : counterCommands(m_variant)) {
        // The key is used up even when passes refuses the command, so it does not also act on the
        // focused widget.
        if (c.key != 0 && key->key() == c.key) {
            runCommand(QLatin1String(c.objectName));
            return true;
        }
    }
    // Compared as text, so the main keyboard and the keypad behave alike. The four signs are
    // swallowed in every field of this window and therefore cannot be typed into a code or seat.
    // All of them reset the quantity or clear the code; "+" also logs in or out, and "*" goes to
    // the tag field when the operator is present.
    if (text == u"+" || text == u"*" || text == u"-" || text == u"/") {
        if (w == EdtChangeNumber)
            EdtChangeNumber->setText(QStringLiteral("1"));
        else if (w == EdtItemCode)
            EdtItemCode->clear();
        if (text == u"+")
            guard([this] { btnLoginClick(); });
        else if (text == u"*" && m_present)
            focusTag();
        return true;
    }
    // Both codes are needed, as the keypad's Enter differs from the main Return key. The field
    // under the cursor decides the action; elsewhere the key is passed on, so a focused button
    // still gets it.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (w == EdtHandCode)
            guard([this] { EdtHandCodeEnter(); });
        else if (w == EdtItemCode)
            guard([this] { EdtItemCodeEnter(); });
        else if (w == EdtChangeNumber)
            guard([this] { EdtChangeNumberEnter(); });
        else if (w == EdtDishCardSn)
            EdtItemCode->setFocus();
        else if (w == ChoiceItemDbGrid || ChoiceItemDbGrid->isAncestorOf(w))
            guard([this] { btnChoiceItemClick(); });
        else
            return false;
        return true;
    }
    return false;
}

// The hall form adds no behaviour of its own. counterCommands recognises it by the window class in
// its variant, so that name must stay equal to the one compared there.
TFrmDTQianTaiNet::TFrmDTQianTaiNet(FrontDesk& desk, QWidget* parent)
    : CounterWindow(desk, hallCounter(), parent)
{
}

// Any window class other than the hall's gets the kiosk's command list, with its renamed, moved
// and dropped entries and its stricter presence tests.
TFrmXmbQianTaiNet::TFrmXmbQianTaiNet(FrontDesk& desk, QWidget* parent)
    : CounterWindow(desk, kioskCounter(), parent)
{
}

} // namespace korvane
