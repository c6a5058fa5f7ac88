/*
 * Runs the cashier's main window: a list of open tags, a box for a tag number and a bar of
 * commands. A tag typed in the box or double-clicked in the list is looked up, its bill locked,
 * its notes shown, and then the checkout or order window opened; the bill is released when that
 * window ends. Function keys and their buttons meet in runCommand, driven by the command table.
 * m_logic fills qryHand, which showList copies to the grid row by row, so a grid row number is
 * also a qryHand row number. A timer, the refresh button and finished commands reload that list.
 */
#include "Proscenim.h"

#include "Checkout.h"
#include "CheckoutWidgets.h"
#include "HandLock.h"
#include "JoinBill.h"
#include "LeaveWord.h"
#include "LeaveWordLogic.h"
#include "ZhuanZhang.h"
#include "frontdesk/ordering/BuyItem.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"
#include "services/DataServices.h"
#include "ui/TouchParts.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace korvane {

namespace {

// A null windowClass means runCommand has its own case for the key. Key 0 marks a command reached
// by its button alone, which opens windowClass without going through runCommand; right is not
// checked on that path, so it stays -1 there.
struct CashierCommand {
    int key;
    const char *name, *caption;
    int right;               // -1: none
    const char* windowClass; // of another folder, opened through the registry
};

// The order must match commandButtons in the constructor, which stores the buttons by the same
// index. A row added here without a pointer there would write past the end of that array.
const CashierCommand kCashierCommands[] = {
    {Qt::Key_F2, "BtnJoin", "F2 并单", 706, nullptr},
    {Qt::Key_F3, "BtnSplit", "F3 拆单", 706, nullptr},
    {0, "BtnMonitor", "F4 营业监控", -1, "TFrmSN_KongPaiDetail"},
    {Qt::Key_F5, "BtnDeposit", "F5 押金", 28, "TFrmOv_GetYaJin"},
    {Qt::Key_F6, "BtnUnlock", "F6 异常解锁", 907, nullptr},
    {Qt::Key_F7, "BtnCwLock", "F7 财务锁", 13, nullptr},
    {Qt::Key_F8, "BtnBills", "F8 结帐单据", -1, "TFrmOv_CheckBillAudit"},
    {Qt::Key_F9, "BtnKongHand", "F9 (反)空牌", 27, "TFrmSN_KongHand"},
    {Qt::Key_F10, "BtnLeaveWord", "F10 锁牌留言", 37, "TFrmSN_LeaveHandLog"},
    {Qt::Key_F11, "BtnNullHand", "F11 空牌转帐", 29, nullptr},
    {Qt::Key_F12, "BtnTransfer", "F12 部分转帐", 29, nullptr},
};

} // namespace

TFrmOv_Proscenim::TFrmOv_Proscenim(FrontDesk& desk, QWidget* parent)
    : TFrmPub_UntLogoForm(desk.ctx(), parent), m_desk(desk), m_logic(desk.ctx(), qryHand)
{
    setObjectName(QStringLiteral("TFrmOv_Proscenim"));
    setWindowTitle(QStringLiteral("收银"));
    // Enter in the tag box starts a checkout, so it must not move the focus.
    setEnterMovesFocus(false);
    useTouchFont(this);
    resize(1366, 768);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    // Two rows of commands, so every caption stays readable on a 1366-wide desk screen.
    auto* bar = new QHBoxLayout;
    auto* commands = new QGridLayout;
    commands->setSpacing(4);
    bar->addLayout(commands);
    // Addresses of the member pointers, so the loop over the table can fill the members in.
    QPushButton** commandButtons[] = {&BtnJoin,      &BtnSplit,    &BtnMonitor, &BtnDeposit,
                                      &BtnUnlock,    &BtnCwLock,   &BtnBills,   &BtnKongHand,
                                      &BtnLeaveWord, &BtnNullHand, &BtnTransfer};
    int i = 0;
    for (const CashierCommand& c : kCashierCommands) {
        QPushButton* b =
            touchButton(this, QLatin1String(c.name), QString::fromUtf8(c.caption), 150, 56);
        // Six buttons to a row: index 5 lands in row 0, column 5, and index 10 in row 1, column 4.
        // That leaves row 1, column 5 for BtnExit, so a twelfth command needs the exit button
        // moved.
        commands->addWidget(b, i / 6, i % 6);
        *commandButtons[i++] = b;
        const int key = c.key;
        const QString cls = c.windowClass ? QString::fromLatin1(c.windowClass) : QString();
        // runCommand has a guard of its own; runRegistered has none, so the direct call is wrapped
        // here.
        if (key == 0)
            connect(b, &QPushButton::clicked, this,
                    [this, cls] { guard([this, cls] { runRegistered(cls); }); });
        else
            connect(b, &QPushButton::clicked, this, [this, key] { runCommand(key); });
        // The button is greyed when no window is registered under the name. Its function key still
        // reaches runCommand, so runRegistered tests the registry again.
        if (!cls.isEmpty())
            b->setEnabled(m_desk.registry() && m_desk.registry()->contains(cls));
    }
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 退出"), 150, 56);
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::close);
    commands->addWidget(BtnExit, 1, 5);
    bar->addStretch();
    LblDay = new QLabel(this);
    LblDay->setObjectName(QStringLiteral("LblDay"));
    bar->addWidget(LblDay);
    root->addLayout(bar);

    auto* second = new QHBoxLayout;
    m_typeBar = new QWidget(this);
    m_typeBar->setObjectName(QStringLiteral("PnlHandType"));
    new QHBoxLayout(m_typeBar);
    m_typeBar->layout()->setContentsMargins(0, 0, 0, 0);
    second->addWidget(m_typeBar);
    BtnRefresh = touchButton(this, QStringLiteral("BtnRefresh"), QStringLiteral(" 刷新"), 96, 56);
    BtnOrder = touchButton(this, QStringLiteral("BtnOrder"), QStringLiteral("[*] 下单"), 110, 56);
    connect(BtnRefresh, &QPushButton::clicked, this, [this] { BtnRefreshClick(); });
    connect(BtnOrder, &QPushButton::clicked, this, [this] { guard([this] { BtnOrderClick(); }); });
    second->addWidget(BtnRefresh);
    second->addWidget(BtnOrder);
    second->addStretch();
    auto* caption = new QLabel(QStringLiteral("结帐[Enter] 下单[+]"), this);
    caption->setObjectName(QStringLiteral("LblHandCaption"));
    second->addWidget(caption);
    EdtHand = touchField(this, QStringLiteral("EdtHand"));
    EdtHand->setMinimumWidth(220);
    // Lets eventFilter see Enter, '+' and '*' before the box handles them as typing.
    EdtHand->installEventFilter(this);
    connect(EdtHand, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A wedge reader or the '+' key leaves its '+' behind; the box keeps the tag only.
        QString t = text.trimmed();
        while (t.endsWith(u'+'))
            t.chop(1);
        // setText emits textChanged again, so this handler runs a second time; the text is clean
        // by then and the test ends it. "013+" becomes "013", while a '+' in the middle stays.
        if (t != text)
            EdtHand->setText(t);
    });
    second->addWidget(EdtHand);
    root->addLayout(second);

    DbGridHand = checkoutTable(
        this, QStringLiteral("DbGridHand"),
        {QStringLiteral("序号"), QStringLiteral("状态"), QStringLiteral("单类型"),
         QStringLiteral("财务锁"), QStringLiteral("锁牌号"), QStringLiteral("客单号"),
         QStringLiteral("绑定项目"), QStringLiteral("客姓名"), QStringLiteral("客来源"),
         QStringLiteral("客类型"), QStringLiteral("日期"), QStringLiteral("时间"),
         QStringLiteral("销售员"), QStringLiteral("开单员"), QStringLiteral("备注")});
    connect(DbGridHand, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { guard([this, row] { GridDoubleClick(row); }); });
    root->addWidget(DbGridHand, 1);
    LblFooter = new QLabel(this);
    LblFooter->setObjectName(QStringLiteral("LblFooter"));
    LblFooter->setAlignment(Qt::AlignRight);
    root->addWidget(LblFooter);

    // Not started here: FormShow starts it once the business date is known.
    TmrRefresh = new QTimer(this);
    TmrRefresh->setObjectName(QStringLiteral("TmrRefresh"));
    connect(TmrRefresh, &QTimer::timeout, this, [this] { TmrRefreshTimer(); });
}

TFrmOv_Proscenim::~TFrmOv_Proscenim() = default;

void TFrmOv_Proscenim::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    if (!InitBusinessDate()) {
        // Closing waits for the next turn of the event loop, so the window is not closed in the
        // middle of being shown. Exit code 1 then ends the application's event loop.
        QTimer::singleShot(0, this, [this] {
            close();
            QCoreApplication::exit(1);
        });
        return;
    }
    TmrRefresh->start(m_logic.refreshIntervalMs());
    // Has to come before loadList, because it sets the type in m_logic that the first list is
    // loaded for.
    buildHandTypes();
    focusBox(false);
    loadList();
    LblDay->setText(
        ProscenimLogic::dayPanelText(CurBusinessDate, ctx().clock().now().date(), CurShiftName));
}

void TFrmOv_Proscenim::buildHandTypes()
{
    // Deleting a button also takes it out of the bar's layout, so a second showing does not double
    // the row. The list is cleared right after, as its pointers are dead by then.
    qDeleteAll(HandTypeButtons);
    HandTypeButtons.clear();
    auto* group = new QButtonGroup(m_typeBar);
    group->setExclusive(true);
    const QList<HandTypeEntry> types = m_logic.handTypes();
    for (int i = 0; i < types.size(); ++i) {
        QPushButton* b = touchButton(m_typeBar, QStringLiteral("BtnHandType%1").arg(i + 1),
                                     types[i].name, 96, 56);
        b->setCheckable(true);
        b->setProperty("HandTypeID", types[i].id);
        group->addButton(b);
        m_typeBar->layout()->addWidget(b);
        // Captures the index, which stays right because HandTypeButtons is filled in the same
        // order. Object names count from 1, so index 0 is BtnHandType1.
        connect(b, &QPushButton::clicked, this, [this, i] { HandTypeClick(i); });
        HandTypeButtons << b;
    }
    // With no types there is nothing to select, and currentType keeps the value it had.
    if (!types.isEmpty()) {
        m_logic.currentType = types.first().id;
        HandTypeButtons.first()->setChecked(true);
    }
}

// Pass true when the number in the box has been dealt with, false to keep what the cashier typed.
void TFrmOv_Proscenim::focusBox(bool clear)
{
    if (clear)
        EdtHand->clear();
    EdtHand->setFocus();
}

void TFrmOv_Proscenim::loadList()
{
    m_logic.loadList();
    showList();
}

void TFrmOv_Proscenim::showList()
{
    // The index is the grid column, so the order must follow the captions given to DbGridHand.
    // Column 0 has no field: checkoutRowNumbers fills it after the loop, which is why the loop
    // starts at 1.
    const char* const cols[] = {nullptr,        "Status",       "isInphase",    "IsToGo",
                                "RoomDetailSN", "KTSN",         "BindItemName", "Linkman",
                                "CardTypeID",   "CardTypeName", "RealDate",     "OpenTime",
                                "Deliver",      "Operator",     "KeyAuditMemo"};
    DbGridHand->setRowCount(qryHand.rowCount());
    for (int r = 0; r < qryHand.rowCount(); ++r) {
        for (int c = 1; c < 15; ++c) {
            QString v = qryHand.valueAt(r, QLatin1String(cols[c])).toString();
            // Columns 1 to 3 hold codes and are turned into captions; for column 3, "y" shows 锁单
            // and other values leave the cell blank.
            if (c == 1)
                v = tagStatusCaption(v);
            else if (c == 2)
                v = billKindCaption(v);
            else if (c == 3)
                v = v == u"y" ? QStringLiteral("锁单") : QString();
            checkoutCell(DbGridHand, r, c, v);
        }
    }
    checkoutRowNumbers(DbGridHand);
    DbGridHand->resizeColumnsToContents();
    LblFooter->setText(QStringLiteral("人数    %1").arg(qryHand.rowCount()));
}

void TFrmOv_Proscenim::sweep()
{
    // A refresh never stops the window: its failure is logged and the next tick retries.
    try {
        // If loading throws, the sweep of abandoned lines is skipped too and waits for a later
        // call.
        loadList();
        m_logic.sweepAbandonedLines();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("refreshing the cashier window"), e);
    }
}

void TFrmOv_Proscenim::TmrRefreshTimer()
{
    // The tag box keeps what is being typed: a tick must not eat a number half entered.
    sweep();
}

// Needs no guard when connected to the button, because sweep catches its own errors. It also
// empties the box, which the timer's tick does not do.
void TFrmOv_Proscenim::BtnRefreshClick()
{
    sweep();
    focusBox(true);
}

// Also checks the button, so a call that does not come from a click shows the right type as
// pressed.
void TFrmOv_Proscenim::HandTypeClick(int index)
{
    if (index < 0 || index >= HandTypeButtons.size())
        return;
    HandTypeButtons[index]->setChecked(true);
    m_logic.currentType = HandTypeButtons[index]->property("HandTypeID").toString();
    BtnRefreshClick();
}

void TFrmOv_Proscenim::EdtHandEnter(bool checkout)
{
    const QString text = EdtHand->text().trimmed();
    if (text.isEmpty()) {
        focusBox(false);
        return;
    }
    // Checkout asks for right 5 and ordering for right 4. A refusal keeps the number in the box,
    // so it need not be typed again after the right is granted; an unknown tag, by contrast,
    // clears it.
    if (!CheckRight(checkout ? 5 : 4)) {
        focusBox(false);
        return;
    }
    const CashierTag tag = m_logic.findTag(text);
    if (!tag.found()) {
        ctx().prompt().info(tag.message);
        focusBox(true);
        return;
    }
    openBill(tag, checkout);
    focusBox(true);
}

void TFrmOv_Proscenim::GridDoubleClick(int row)
{
    if (row < 0 || row >= qryHand.rowCount()) {
        focusBox(false);
        return;
    }
    if (!CheckRight(5))
        return;
    // The grid can be as old as the last refresh, so the row gives just the two keys and the tag
    // is looked up afresh. A tag no longer found ends with its message and no lock.
    const CashierTag tag =
        m_logic.findRow(qryHand.valueAt(row, QStringLiteral("KTSN")).toString(),
                        qryHand.valueAt(row, QStringLiteral("RoomDetailSN")).toString());
    if (!tag.found()) {
        ctx().prompt().info(tag.message);
        return;
    }
    openBill(tag, true);
}

void TFrmOv_Proscenim::openBill(const CashierTag& tag, bool checkout)
{
    // A non-empty text is the reason the lock was refused. Returning before release is built
    // matters: its destructor would otherwise give back a bill this desk did not get.
    const QString refused = m_logic.lockBill(tag);
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        return;
    }
    // However the window below ends, the bill is given back and the list shown again.
    struct Release {
        TFrmOv_Proscenim& w;
        QString ktsn;
        ~Release()
        {
            // Releasing comes first so the reloaded list shows the bill as free. Errors stop here
            // because an exception leaving a destructor would end the program.
            try {
                w.m_logic.releaseBill(ktsn);
                w.loadList();
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("releasing a bill at the cashier"), e);
            }
        }
    } release{*this, tag.ktsn};
    // The count comes first, so a bill without notes opens straight away.
    if (m_logic.leaveWordCount(tag) > 0)
        runLeaveWords(tag);
    if (checkout) {
        TFrmOv_Checkout w(m_desk, this);
        // Both have to be set before exec, so the window starts with its tag and bill.
        w.HandCode = tag.tag;
        w.KTSN = tag.ktsn;
        ctx().dialogs().exec(w);
    } else {
        openOrderWindow(m_desk, tag.tag, tag.ktsn, this);
    }
}

// Opens the order window with no tag and no bill, so there is nothing to lock or release; the list
// is reloaded because orders may have changed it.
void TFrmOv_Proscenim::BtnOrderClick()
{
    openOrderWindow(m_desk, QString(), QString(), this);
    loadList();
}

void TFrmOv_Proscenim::runRegistered(const QString& windowClass)
{
    if (m_desk.registry() && m_desk.registry()->contains(windowClass))
        runDeskModal(m_desk, windowClass, this);
}

void TFrmOv_Proscenim::runLeaveWords(const CashierTag& tag)
{
    const QList<LeaveWordNote> notes = LeaveWordLogic(ctx()).notesOfBill(tag.ktsn, tag.yksn);
    // The count and this read are separate queries, so the notes can be gone by now; an empty
    // viewer is not shown.
    if (notes.isEmpty())
        return;
    TFrmSN_ShowLeaveHandLog viewer(ctx(), notes, this);
    ctx().dialogs().exec(viewer);
}

// Takes the first table row with this key; a key without a row does nothing. The returns inside
// leave the lambda, not the method, and the guard covers the right check, the dialog and the
// reload together.
void TFrmOv_Proscenim::runCommand(int key)
{
    guard([&] {
        for (const CashierCommand& c : kCashierCommands) {
            if (c.key != key)
                continue;
            if (c.right >= 0 && !CheckRight(c.right))
                return;
            // Cleared so that a "y" left by the command before cannot cause a reload for this one.
            LastResult.clear();
            switch (key) {
            case Qt::Key_F2: {
                TFrmOv_HandJoinBill d(ctx(), this);
                ctx().dialogs().exec(d);
                LastResult = d.Result;
                break;
            }
            case Qt::Key_F3: {
                TFrmOv_HandSpiltBill d(ctx(), this);
                ctx().dialogs().exec(d);
                LastResult = d.Result;
                break;
            }
            case Qt::Key_F6: {
                TFrmSN_ExceptUnLockHand d(ctx(), this);
                ctx().dialogs().exec(d);
                break;
            }
            case Qt::Key_F7: {
                TFrmOv_CwLockHand d(ctx(), this);
                ctx().dialogs().exec(d);
                // Refreshes whatever the dialog's outcome, and empties the tag box as well.
                BtnRefreshClick();
                break;
            }
            case Qt::Key_F11: {
                TFrmOv_ZhuanZhangNullHand d(ctx(), this);
                ctx().dialogs().exec(d);
                LastResult = d.Result;
                break;
            }
            case Qt::Key_F12: {
                TFrmOv_ZhuanZhangDetail d(ctx(), this);
                ctx().dialogs().exec(d);
                break;
            }
            // F5, F8, F9 and F10 arrive here, the keys whose rows name a window class.
            default:
                if (c.windowClass) {
                    runRegistered(QString::fromLatin1(c.windowClass));
                    // Their results are not ours to read: the list is shown again.
                    LastResult = QStringLiteral("y");
                }
                break;
            }
            if (LastResult == u"y")
                loadList();
            return;
        }
    });
}

void TFrmOv_Proscenim::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // F4 is left out because its table row has key 0. It falls through to the F1 to F35 test
    // below, which swallows it along with F1 and F13 upwards.
    if (key >= Qt::Key_F2 && key <= Qt::Key_F12 && key != Qt::Key_F4) {
        runCommand(key);
        return;
    }
    if (key == Qt::Key_Escape) {
        close();
        return;
    }
    if (key == Qt::Key_Space) {
        focusBox(false);
        return;
    }
    // Compares the text rather than the key code, so '*' works from the keypad and from the main
    // keys.
    if (event->text() == u"*") {
        guard([this] { BtnOrderClick(); });
        return;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return;
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Handles the keys pressed in the tag box. Returning true stops the event there, so '+' and '*'
// act as commands and are not typed into the number; other keys go on to the base class.
bool TFrmOv_Proscenim::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtHand && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnterKeyPress(event)) {
            guard([this] { EdtHandEnter(true); });
            return true;
        }
        if (key->text() == u"+") {
            guard([this] { EdtHandEnter(false); });
            return true;
        }
        if (key->text() == u"*") {
            guard([this] { BtnOrderClick(); });
            return true;
        }
        // Hands function keys straight to the window's own handler, so commands work while the box
        // has the focus. Returning true keeps the same press from arriving a second time.
        if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35) {
            keyPressEvent(key);
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
