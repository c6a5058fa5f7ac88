/*
 * Lets the desk put money on member cards: top-ups of stored-value and count cards, a transfer
 * from one card to another, and a hub window that lists top-ups and opens the other three. The
 * money windows share a base for the card box, the reader buttons, the booking fields and
 * printing; they collect text and hand it to a logic object that loads cards, judges the form and
 * books. A save runs in a fixed order: card loaded, form checked, approval or password, booking,
 * voucher. Once booked, a failed voucher undoes nothing. The hub reads the closed window's Saved
 * text, "y" or "n", to decide whether to reload its list.
 */
#include "MemberDeskWindows.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "backoffice/members/QryInFrm.h"
#include "ui/KuZhaiYaoChoice.h"
#include "db/ErrorLog.h"
#include "frontdesk/checkout/CheckByCardLogic.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/DeskServices.h"
#include "services/TextServices.h"
#include "devices/CardReaders.h"
#include "devices/Devices.h"
#include "devices/DeviceErrors.h"
#include "devices/Fingerprint.h"
#include "devices/VisualCard.h"
#include "ui/DbGrid.h"
#include "ui/EmployeePicker.h"
#include "ui/GridPrint.h"
#include "ui/KeyAudit.h"
#include "ui/TouchParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace korvane {

namespace {

// The choice dialogs answer in text, where a blank and "n" both mean that nothing was picked.
// Trimming serves the test alone, so " n " is refused too, while callers store the text as it
// came.
bool picked(const QString& text)
{
    return !text.trimmed().isEmpty() && text.trimmed() != u"n";
}


// A closed or empty system table gives an empty string, so comparisons such as == "y" or == "k"
// fail and the option they guard stays off.
QString systemText(AppContext& ctx, const char* column)
{
    const Dataset& s = ctx.cyDm().qrySys_System;
    return s.isOpen() && !s.isEmpty() ? s.text(QLatin1String(column)).trimmed() : QString();
}

// The name is what the operator sees; the id travels as item data, and the forms and calculations
// read it back through currentData().
void fillKinds(QComboBox* box, const QList<memberdesk::PaymentKind>& kinds)
{
    box->clear();
    for (const memberdesk::PaymentKind& k : kinds)
        box->addItem(k.name, k.id);
    // Cash is preselected when the list has it, otherwise the first kind. With an empty list the
    // index is -1, the state CalcBonusCredit tests for before it calculates.
    const int cash = box->findData(QStringLiteral("XianJin"));
    box->setCurrentIndex(cash >= 0 ? cash : (box->count() > 0 ? 0 : -1));
}

// Two columns of captioned fields.
void place(QGridLayout* grid, int at, const QString& caption, QWidget* w, QWidget* extra = nullptr)
{
    // Two fields share a row and each takes three grid columns: caption, box, optional button. For
    // at = 5 that is row 2 and col 3, so the caption lands in column 3, the box in 4 and the
    // button in 5.
    const int row = at / 2, col = (at % 2) * 3;
    grid->addWidget(new QLabel(caption), row, col);
    grid->addWidget(w, row, col + 1);
    if (extra)
        grid->addWidget(extra, row, col + 2);
}

} // namespace

// ---- shared frame

MemberMoneyWindow::MemberMoneyWindow(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), m_systemPrinter(std::make_unique<SystemTicketPrinter>())
{
    useTouchFont(this);
    // Printer is a plain pointer to the object m_systemPrinter owns, so another printer can be set
    // without changing ownership. printerName is a function, which means the default printer is
    // looked up at each print and not once at construction.
    Printer = m_systemPrinter.get();
    printerName = [] { return DefaultPrinterName(); };
    btnDel->hide();
    BtnSave->setText(QStringLiteral("PgDn 确定"));
    BtnExit->setText(QStringLiteral("Esc 退出"));
    for (QPushButton* b : {BtnSave, BtnExit})
        b->setMinimumSize(130, 56);
    // Enter has its own work in these windows, a card check or a calculation, so it must not also
    // move the focus.
    setEnterMovesFocus(false);
    CheckByCardLogic rules(ctx);
    // The swipe limit and the operator's standing are read once here; the rule object then lives
    // as long as the window, while the rules object they came from is a local.
    m_rule = std::make_unique<memberdesk::HandEntryRule>(rules.swipeLimitMs(), rules.operatorTrusted());
    auto* tools = static_cast<QHBoxLayout*>(Panel1->layout());
    btnHandAudit = touchButton(Panel1, QStringLiteral("btnHandAudit"), QStringLiteral("手工输卡审核"), 150);
    // The button goes in at position 0 and serves as the anchor: addReadButtons later looks up its
    // index and puts the reader buttons in front of it.
    tools->insertWidget(0, btnHandAudit);
    connect(btnHandAudit, &QPushButton::clicked, this, [this] { guard([this] { btnHandAuditClick(); }); });
}

MemberMoneyWindow::~MemberMoneyWindow() = default;

// The answer "y" alone approves hand entry. Any other answer leaves the rule as it was and shows
// no message here.
void MemberMoneyWindow::btnHandAuditClick()
{
    if (RequestKeyAudit(ctx(), QStringLiteral("CardAudit"), this).answer == u"y")
        m_rule->approve();
}

// A read-only box still takes setText() from code, which is how loaded cards and picked names get
// in. Without the context menu the mouse offers no paste, a route the key filter on card boxes
// would not see.
QLineEdit* MemberMoneyWindow::field(const QString& name, bool readOnly)
{
    QLineEdit* e = touchField(TabSheet1, name);
    e->setReadOnly(readOnly);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    e->setMinimumWidth(200);
    return e;
}

QPushButton* MemberMoneyWindow::button(const QString& name, const QString& caption, int width)
{
    return touchButton(TabSheet1, name, caption, width);
}

// Creates the five booking boxes without placing them. Call it before placeBookingFields and
// startBooking, which use these pointers. Qt's default Tab order follows creation, so the point in
// the constructor where this is called also decides when Tab reaches them.
void MemberMoneyWindow::addBookingFields()
{
    dbCheckoutType = new QComboBox(TabSheet1);
    dbCheckoutType->setObjectName(QStringLiteral("dbCheckoutType"));
    dbCheckoutType->setMinimumHeight(48);
    dbCheckoutType->setContextMenuPolicy(Qt::NoContextMenu);
    dbkuID = field(QStringLiteral("dbkuID"), true);
    btnKeMu = button(QStringLiteral("btnKeMu"), QStringLiteral("..."), 56);
    dbzhaiyaoID = field(QStringLiteral("dbzhaiyaoID"), true);
    btnZhaiYao = button(QStringLiteral("btnZhaiYao"), QStringLiteral("..."), 56);
    dbcwDate = field(QStringLiteral("dbcwDate"));
    dbcwBillID = field(QStringLiteral("dbcwBillID"));
    connect(btnKeMu, &QPushButton::clicked, this, [this] { guard([this] { btnKeMuClick(); }); });
    connect(btnZhaiYao, &QPushButton::clicked, this, [this] { guard([this] { btnZhaiYaoClick(); }); });
}

// Uses five cells from at and returns the next free one, so the caller goes on from the result:
// the top-up window passes 6 and gets 11, the transfer window passes 11 and gets 16.
int MemberMoneyWindow::placeBookingFields(QGridLayout* grid, int at, const QString& paymentCaption,
                                          const QString& billCaption)
{
    place(grid, at++, paymentCaption, dbCheckoutType);
    place(grid, at++, QStringLiteral("记帐科目"), dbkuID, btnKeMu);
    place(grid, at++, QStringLiteral("摘要"), dbzhaiyaoID, btnZhaiYao);
    place(grid, at++, QStringLiteral("日期"), dbcwDate);
    place(grid, at++, billCaption, dbcwBillID);
    return at;
}

// Sets the starting values of a new booking. The account's id and its shown name are set together,
// because the forms send both and must not mix two accounts. The summary gets no starting value.
void MemberMoneyWindow::startBooking(const QList<memberdesk::PaymentKind>& kinds, const QString& billId,
                                     const QString& keMuId, const QString& keMuName)
{
    // Filling the box changes its index and fires its signal. The top-up window listens to that
    // signal to recalculate, so it keeps m_recalc false around this call.
    fillKinds(dbCheckoutType, kinds);
    // This is the date the operator may edit. The business date is a separate value, taken from
    // CurBusinessDate when the form is built.
    dbcwDate->setText(ctx().clock().now().date().toString(QStringLiteral("yyyy-MM-dd")));
    dbcwBillID->setText(billId);
    m_keMuId = keMuId;
    dbkuID->setText(keMuName);
}

// The two result texts decide, not the dialog's return code: unless both id and name are given,
// the account stays as it was, so an id is never paired with another account's name.
void MemberMoneyWindow::btnKeMuClick()
{
    TFrmCW_KuZhaiYaoChoice dlg(ctx(), this);
    dlg.Mode = QStringLiteral("km");
    ctx().dialogs().exec(dlg);
    if (picked(dlg.ResultID) && picked(dlg.ResultName)) {
        m_keMuId = dlg.ResultID;
        dbkuID->setText(dlg.ResultName);
    }
}

// Works like btnKeMuClick, with mode "zy" telling the same dialog what to list. The summary pair
// has no value from startBooking, so a choice made here is what fills it.
void MemberMoneyWindow::btnZhaiYaoClick()
{
    TFrmCW_KuZhaiYaoChoice dlg(ctx(), this);
    dlg.Mode = QStringLiteral("zy");
    ctx().dialogs().exec(dlg);
    if (picked(dlg.ResultID) && picked(dlg.ResultName)) {
        m_zhaiYaoId = dlg.ResultID;
        dbzhaiyaoID->setText(dlg.ResultName);
    }
}

// An empty message means there is no objection. True tells the caller to stop; the warning flag
// selects the kind of prompt and does not soften the refusal.
bool MemberMoneyWindow::refuseSave(const memberdesk::SaveCheck& problem)
{
    if (problem.message.isEmpty())
        return false;
    if (problem.warning)
        ctx().prompt().warn(problem.message);
    else
        ctx().prompt().info(problem.message);
    return true;
}

// Registers a box for eventFilter, which finds the check to run by looking the widget up in
// m_cardBoxes. The password echo keeps the card number off the screen.
void MemberMoneyWindow::watchCardBox(QLineEdit* box, std::function<void()> check)
{
    box->setEchoMode(QLineEdit::Password);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->installEventFilter(this);
    m_cardBoxes.insert(box, std::move(check));
}

// Sees the keys of watched card boxes before the box does. Returning true swallows a key; what is
// not swallowed goes on to the base window's filter.
bool MemberMoneyWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto it = m_cardBoxes.find(watched);
    if (it != m_cardBoxes.end() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* box = static_cast<QLineEdit*>(watched);
        // The shortcuts are swallowed so that a number can neither be pasted in nor copied out; a
        // pasted one would also reach the box without keyTyped seeing its digits arrive.
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste))
            return true;
        // Enter ends here whether or not the rule lets the check run. Passed on, it could reach
        // the dialog and press a default button.
        if (isEnterKeyPress(event)) {
            if (m_rule->enterChecks(ctx().clock().now())) {
                // The callback is copied before it runs. A check can open prompts with their own
                // event loop, and the copy keeps the call independent of the map entry meanwhile.
                const auto check = it.value();
                guard([&] { check(); });
            }
            return true;
        }
        // The filter runs before the box handles the key, so the rule gets the text without it:
        // with "12" in the box and "3" pressed, it sees "12". Keys without text, such as the
        // arrows, are not reported.
        if (!key->text().isEmpty())
            m_rule->keyTyped(box->text(), ctx().clock().now());
    }
    return TFrmPub_UntPopWin::eventFilter(watched, event);
}

// True means that print() returned without an exception. A missing printer name or printer object
// gives false without a prompt, so a caller that acts on a printed voucher must test the result.
bool MemberMoneyWindow::printJob(TicketJob job)
{
    job.printer = printerName ? printerName() : QString();
    if (job.printer.isEmpty() || !Printer)
        return false;
    try {
        Printer->print(job);
        return true;
    } catch (const std::exception& e) {
        // The money is booked; only the voucher is missing.
        LogCaughtError(QStringLiteral("打印充值凭证"), e);
        ctx().prompt().warn(QString::fromUtf8(e.what()));
        return false;
    }
}

// Adds three reader buttons for one card box. A second call for another box needs its own suffix,
// which keeps the object names distinct and marks the captions as the new card's.
void MemberMoneyWindow::addReadButtons(QLineEdit* box, std::function<void()> check,
                                       const QString& suffix, bool checkFailedReads)
{
    auto* tools = static_cast<QHBoxLayout*>(Panel1->layout());
    // Buttons go in just before the audit button, in call order. With that button at index 0 the
    // first call fills 0 to 2 and pushes it to 3; a second call fills 3 to 5.
    int at = tools->indexOf(btnHandAudit);
    auto add = [&](const QString& name, const QString& caption, std::function<QString()> read) {
        QPushButton* b = touchButton(Panel1, name + suffix, caption + (suffix.isEmpty() ? QString() : QStringLiteral("(新)")), 110);
        // The new card's captions are longer: the button keeps room for all of its text.
        b->setMinimumWidth(std::max(110, b->sizeHint().width()));
        tools->insertWidget(at++, b);
        // The click happens long after this function has returned, so the handler captures copies.
        // The outer lambda may use references, since it runs only during this call.
        connect(b, &QPushButton::clicked, this, [this, box, check, read, checkFailedReads] {
            guard([&] {
                const QString number = read();
                // With checkFailedReads false, an empty read ends here and the box keeps its text.
                // With true, the box is emptied and the check still runs.
                if (number.isEmpty() && !checkFailedReads)
                    return;
                // Text set by code sends no key events, so the hand-entry rule is not involved;
                // the check is called directly for a number that came from a reader.
                box->setText(number);
                check();
            });
        });
    };
    // value_or turns a read without a value into an empty string, so the click handler has a
    // single failure case to test for all three readers.
    add(QStringLiteral("btnReadMag"), QStringLiteral("读磁条卡"),
        [this] { return ReadMagCardNumber(ctx()).value_or(QString()); });
    add(QStringLiteral("btnReadVisual"), QStringLiteral("读可视卡"),
        [this] { return ReadVisualCardNumber(ctx()); });
    add(QStringLiteral("btnReadIc"), QStringLiteral("读IC卡"),
        [this] { return ReadIcOrRfCardNumber(ctx(), RfAuthText::Card).value_or(QString()); });
}

// ---- top-ups

CardTopUpWindow::CardTopUpWindow(AppContext& ctx, QWidget* parent, const QString& kind)
    : MemberMoneyWindow(ctx, parent), m_logic(ctx, kind)
{
    // The card kind, passed in by the two derived windows, settles captions, number format and
    // behaviour. One class serves both, so a change here has to be checked for counts as well as
    // amounts.
    const bool count = m_logic.countCard();
    pgc->setTabText(0, count ? QStringLiteral("计次卡充值") : QStringLiteral("ID/磁条卡充值"));
    auto* grid = new QGridLayout(TabSheet1);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    EdtCardID = field(QStringLiteral("EdtCardID"));
    btnCheckCard = button(QStringLiteral("btnCheckCard"), QStringLiteral("验卡"));
    // With zero width the button takes up no visible room. Its handler stays connected, but the
    // check normally starts from Enter in the card box or from a reader button.
    btnCheckCard->setFixedWidth(0);
    // The same pointer carries a different object name for a count card, which matters to anything
    // that looks the box up by name.
    EdtCardName = field(count ? QStringLiteral("EdtCardFaceID") : QStringLiteral("EdtCardName"), true);
    EdtPersonName = field(QStringLiteral("EdtPersonName"), true);
    EdtOldCardValue = field(QStringLiteral("EdtOldCardValue"), true);
    EdtAddMoney = field(QStringLiteral("EdtAddMoney"));
    EdtCardValue = field(QStringLiteral("EdtCardValue"));
    addBookingFields();
    EdtCardEndDate = new QDateEdit(TabSheet1);
    EdtCardEndDate->setObjectName(QStringLiteral("EdtCardEndDate"));
    EdtCardEndDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    EdtCardEndDate->setCalendarPopup(true);
    EdtCardEndDate->setMinimumHeight(48);
    EdtCardEndDate->setContextMenuPolicy(Qt::NoContextMenu);
    EdtSalerName = field(QStringLiteral("EdtSalerName"), true);
    btnChoiceSaler = button(QStringLiteral("btnChoiceSaler"), QStringLiteral("..."), 56);
    EdtIsInvoice = new QCheckBox(QStringLiteral("已给发票"), TabSheet1);
    EdtIsInvoice->setObjectName(QStringLiteral("EdtIsInvoice"));
    EdtMemo = field(QStringLiteral("EdtMemo"));

    int at = 0;
    place(grid, at++, QStringLiteral("卡芯编号"), EdtCardID, btnCheckCard);
    place(grid, at++, QStringLiteral("卡面编号"), EdtCardName);
    place(grid, at++, QStringLiteral("客户姓名"), EdtPersonName);
    place(grid, at++, count ? QStringLiteral("原卡中次数") : QStringLiteral("原卡中金额"), EdtOldCardValue);
    place(grid, at++, QStringLiteral("收到金额"), EdtAddMoney);
    place(grid, at++, count ? QStringLiteral("增加次数") : QStringLiteral("增加金额"), EdtCardValue);
    at = placeBookingFields(grid, at, QStringLiteral("收款方式"),
                            count ? QStringLiteral("单号") : QStringLiteral("充值单号"));
    place(grid, at++, QStringLiteral("卡有效期"), EdtCardEndDate);
    place(grid, at++, QStringLiteral("推销员"), EdtSalerName, count ? nullptr : btnChoiceSaler);
    place(grid, at++, QStringLiteral("备注"), EdtMemo);
    // After the memo at is 14. The last pair of fields sits in row 6, the check box goes to row 8,
    // and row 9 takes the spare height so that the fields stay together at the top.
    grid->addWidget(EdtIsInvoice, at / 2 + 1, 1);
    grid->setRowStretch(at / 2 + 2, 1);
    // For a count card the button was not put into the grid. As a child of the page it would
    // otherwise still show, in the page's corner.
    if (count)
        btnChoiceSaler->hide();

    watchCardBox(EdtCardID, [this] { btnCheckCardClick(); });
    addReadButtons(EdtCardID, [this] { btnCheckCardClick(); }, QString(), false);
    // A count-card window gets no finger button, and startFingerprint gives up without one.
    if (!count) {
        auto* tools = static_cast<QHBoxLayout*>(Panel1->layout());
        btnReadFinger = touchButton(Panel1, QStringLiteral("btnReadFinger"), QStringLiteral("读指纹  "), 110);
        tools->insertWidget(tools->indexOf(btnHandAudit), btnReadFinger);
        // Stays hidden until startFingerprint finds the system setting that turns finger reading
        // on.
        btnReadFinger->hide();
        connect(btnReadFinger, &QPushButton::clicked, this, [this] { guard([this] { btnReadFingerClick(); }); });
        // Accept and reject close no window, so the engine stops when the dialog finishes.
        connect(this, &QDialog::finished, this, [this] { stopFingerprint(); });
    }
    for (QLineEdit* e : {EdtAddMoney, EdtCardValue})
        e->installEventFilter(this);
    connect(btnCheckCard, &QPushButton::clicked, this, [this] { guard([this] { btnCheckCardClick(); }); });
    connect(btnChoiceSaler, &QPushButton::clicked, this, [this] { guard([this] { btnChoiceSalerClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    // The credit depends on the payment kind as well as the amount, so a new kind recalculates it.
    // m_recalc blocks this while FormShow fills the list; a count card has no such calculation.
    connect(dbCheckoutType, &QComboBox::currentIndexChanged, this, [this] {
        if (m_recalc && !m_logic.countCard())
            guard([this] { CalcBonusCredit(); });
    });
    // Enter in the two amount boxes calculates (or moves on, for a count card).
    auto enterIn = [this](QLineEdit* box, std::function<void()> act) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::returnPressed, this, [this, act] { guard(act); });
    };
    // For a stored-value card the two boxes work in both directions: Enter in the received amount
    // works out the credit, and Enter in the credit works out the amount to receive. For a count
    // card the two are independent, so Enter just moves on to the count.
    enterIn(EdtAddMoney, [this] {
        if (m_logic.countCard())
            EdtCardValue->setFocus();
        else
            CalcBonusCredit();
    });
    enterIn(EdtCardValue, [this] {
        if (!m_logic.countCard())
            EdtCardValueKeyDown();
    });
}

// The engine is stopped first, which removes the callback into this window, and then the template
// cache is freed. The engine itself belongs to the device module and is not deleted. An exception
// must not leave a destructor, so a failure is logged.
CardTopUpWindow::~CardTopUpWindow()
{
    stopFingerprint();
    if (m_engine) {
        try {
            m_engine->freeTemplateCache(m_fingerCache);
        } catch (...) {
            LogDeviceFailure(QStringLiteral("freeing the fingerprint cache"));
        }
    }
}

void CardTopUpWindow::FormShow()
{
    MemberMoneyWindow::FormShow();
    // Without a business date nothing may be booked, so the window closes before the logic is
    // opened or the finger engine started.
    if (!InitBusinessDate()) {
        reject();
        return;
    }
    startFingerprint();
    Saved = QStringLiteral("n");
    // Held false until the fields are filled, so that changes to the payment box during set-up do
    // not start a calculation.
    m_recalc = false;
    m_logic.open();
    // The account code and its name are two parallel choices on the card kind; change both
    // together. The logic has been opened by now, before its payment kinds and bill number are
    // asked for.
    startBooking(m_logic.paymentKinds(), m_logic.cksn(),
                 m_logic.countCard() ? QStringLiteral("00010012") : QStringLiteral("00010008"),
                 m_logic.countCard() ? QStringLiteral("计次卡充值") : QStringLiteral("充值卡充值"));
    // A starting value of 365 days, not a calendar year: across a 29 February it falls one day
    // short of the same date. showCard replaces it with the card's own expiry date when that is
    // readable.
    EdtCardEndDate->setDate(ctx().clock().now().date().addDays(365));
    EdtMemo->setText(QStringLiteral("充值"));
    EdtCardID->setFocus();
    m_recalc = true;
}

// Runs once per window, since m_engine stays set after the first start. It needs the finger
// button, which stored-value windows alone create, and the system setting "k".
void CardTopUpWindow::startFingerprint()
{
    if (!btnReadFinger || m_engine || systemText(ctx(), "isLsMemberInFd") != u"k")
        return;
    btnReadFinger->show();
    m_engine = &ctx().devices().fingerprint();
    // The cache is created before the engine is initialised, so it exists even when that fails.
    // The destructor therefore frees it on m_engine and not on m_fingerReady.
    m_fingerCache = m_engine->createTemplateCache();
    m_fingerReady = m_engine->initEngine() == 0;
    if (!m_fingerReady) {
        ctx().prompt().info(QStringLiteral("指纹仪初始化失败!"));
        return;
    }
    // The callback holds a pointer to this window and must be gone before the window is;
    // stopFingerprint sees to that. Captures reported as failed are dropped without a prompt.
    m_engine->OnCapture = [this](bool ok, const QString& t) {
        if (ok)
            guard([this, t] { FingerCaptured(t); });
    };
}

// Closing, the finished signal and the destructor may all call this. m_fingerReady lets the first
// call do the work and turns later ones into no-ops; it is cleared before endEngine(), so a
// failure there is not tried again.
void CardTopUpWindow::stopFingerprint()
{
    if (!m_engine || !m_fingerReady)
        return;
    m_engine->OnCapture = nullptr;
    m_fingerReady = false;
    try {
        m_engine->endEngine();
    } catch (...) {
        // The window goes on closing; the engine's failure is only logged.
        LogDeviceFailure(QStringLiteral("stopping the fingerprint engine"));
    }
}

void CardTopUpWindow::FormClose()
{
    stopFingerprint();
    MemberMoneyWindow::FormClose();
}

void CardTopUpWindow::btnReadFingerClick()
{
    if (!m_fingerReady)
        return;
    // An enrolment under way would take the finger; the next one is identified instead.
    if (m_engine->isRegister())
        m_engine->cancelEnroll();
    // Returns without a finger; the template arrives later through OnCapture and goes to
    // FingerCaptured.
    m_engine->beginCapture();
}

// A recognised finger takes the same path as a card number: the member's number goes into the card
// box and the normal check runs. A finger that matches nobody is ignored without a message, so the
// operator can try again.
void CardTopUpWindow::FingerCaptured(const QString& templateText)
{
    if (!m_fingerReady)
        return;
    const QString member = m_logic.memberOfFinger(*m_engine, templateText);
    if (member.isEmpty())
        return;
    EdtCardID->setText(member);
    btnCheckCardClick();
}

void CardTopUpWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageDown) {
        guard([this] { BtnSaveClick(); });
        return;
    }
    MemberMoneyWindow::keyPressEvent(event);
}

// Fills the boxes from a card the logic has found. The salesperson's code is kept beside the shown
// name, because form() sends both.
void CardTopUpWindow::showCard(const memberdesk::LoadedCard& c)
{
    EdtCardName->setText(c.faceName);
    EdtPersonName->setText(c.holder);
    // Counts are shown whole and amounts with two decimals: a value of 30 reads "30" on a count
    // card and "30.00" on a stored-value card.
    EdtOldCardValue->setText(m_logic.countCard() ? c.value.toString(0) : c.value.toString(2));
    m_salerCode = c.salerCode;
    EdtSalerName->setText(c.salerName);
    // A blank or differently written date parses as invalid, and the date box then keeps what it
    // had.
    const QDate end = QDate::fromString(c.endDate, QStringLiteral("yyyy-MM-dd"));
    if (end.isValid())
        EdtCardEndDate->setDate(end);
}

// Loads the card through the logic. Later steps ask m_logic.card() whether a card was found, so no
// amount is calculated until a check has succeeded.
void CardTopUpWindow::btnCheckCardClick()
{
    const memberdesk::LoadedCard c = m_logic.checkCard(EdtCardID->text());
    if (!c.found) {
        ctx().prompt().info(m_logic.countCard() ? QStringLiteral("该卡不存在或停用!")
                                                : QStringLiteral("本卡不存在或停用!"));
        // The salesperson came from an earlier card or choice; clearing name and code together
        // keeps that person out of a form for another card.
        EdtSalerName->clear();
        m_salerCode.clear();
        EdtCardID->setFocus();
        return;
    }
    showCard(c);
    EdtAddMoney->setFocus();
}

void CardTopUpWindow::EdtCardIDKeyDown()
{
    if (handEntry().enterChecks(ctx().clock().now()))
        btnCheckCardClick();
}

// Returns quietly without a found card, a payment kind or a readable amount, leaving the credit
// box as it is. setText() fires no returnPressed, so writing the result does not set off the
// opposite calculation.
void CardTopUpWindow::CalcBonusCredit()
{
    if (!m_logic.card().found || dbCheckoutType->currentIndex() < 0)
        return;
    bool ok = false;
    const Money received = Money::fromString(EdtAddMoney->text().trimmed(), &ok);
    if (!ok)
        return;
    EdtCardValue->setText(m_logic.credit(received, dbCheckoutType->currentData().toString()).toString(2));
}

// The reverse of CalcBonusCredit: from the credit the customer wants to the amount to take, for
// the selected payment kind. Unreadable text leaves the received box alone.
void CardTopUpWindow::EdtCardValueKeyDown()
{
    if (!m_logic.card().found)
        return;
    bool ok = false;
    const Money credit = Money::fromString(EdtCardValue->text().trimmed(), &ok);
    if (ok)
        EdtAddMoney->setText(m_logic.receivedFor(credit, dbCheckoutType->currentData().toString()).toString(2));
}

// Overrides the salesperson that came with the card. Unless both number and name are returned, the
// present one stays.
void CardTopUpWindow::btnChoiceSalerClick()
{
    TFrmHR_EmployeChoice dlg(ctx(), this);
    ctx().dialogs().exec(dlg);
    if (picked(dlg.EmployeSN) && picked(dlg.EmployeName)) {
        m_salerCode = dlg.EmployeSN;
        EdtSalerName->setText(dlg.EmployeName);
    }
}

// Takes a snapshot of the boxes. The amounts go over as typed text, so judging them is left to the
// logic's saveProblem().
memberdesk::TopUpForm CardTopUpWindow::form() const
{
    memberdesk::TopUpForm f;
    f.cardText = EdtCardID->text();
    f.receivedText = EdtAddMoney->text();
    f.creditText = EdtCardValue->text();
    f.checkTypeId = dbCheckoutType->currentData().toString();
    f.keMuId = m_keMuId;
    f.keMuName = dbkuID->text();
    f.zhaiYaoId = m_zhaiYaoId;
    f.zhaiYaoName = dbzhaiyaoID->text();
    f.createDate = dbcwDate->text().trimmed();
    f.cksn = dbcwBillID->text().trimmed();
    f.memo = EdtMemo->text();
    // The code is sent only while a name is shown, so an emptied name box cannot carry a hidden
    // code into the booking.
    f.salerCode = EdtSalerName->text().trimmed().isEmpty() ? QString() : m_salerCode;
    f.salerName = EdtSalerName->text();
    f.invoice = EdtIsInvoice->isChecked();
    f.endDate = EdtCardEndDate->date();
    f.businessDate = CurBusinessDate;
    f.shiftName = CurShiftName;
    return f;
}

// Serves both the button and Page Down. Every early return leaves the window open with Saved at
// "n", so the operator can correct the form and try again.
void CardTopUpWindow::BtnSaveClick()
{
    Saved = QStringLiteral("n");
    // Covers a number typed without a completed check: when hand entry is allowed, it is looked up
    // now. If the card is not found, nothing is shown here and the form check that follows has to
    // deal with it.
    if (!m_logic.card().found && handEntry().handEntryAllowed() && !EdtCardID->text().trimmed().isEmpty()) {
        const memberdesk::LoadedCard c = m_logic.checkCard(EdtCardID->text());
        if (c.found)
            showCard(c);
    }
    const memberdesk::SaveCheck problem = m_logic.saveProblem(form());
    if (refuseSave(problem))
        return;
    // Money taken off a card is a withdrawal: only with a supervisor's approval.
    bool numeric = false;
    // The sign decides: -50 asks for approval, 0 and 50 do not. The question comes after the form
    // check, so a supervisor is not called for a form that would be refused anyway.
    const Money received = Money::fromString(EdtAddMoney->text().trimmed(), &numeric);
    if (numeric && received < Money() &&
        !RequestKeyAudit(ctx(), QStringLiteral("CardAudit"), this).approved()) {
        ctx().prompt().warn(QStringLiteral("充值卡退款未经审核,不能操作!"));
        return;
    }
    const auto saved = m_logic.save(form());
    if (!saved.ok()) {
        ctx().prompt().error(saved.message);
        return;
    }
    ctx().prompt().info(saved.message);
    // Set as soon as the booking has succeeded and before printing, so the hub reloads its list
    // even if the voucher fails.
    Saved = QStringLiteral("y");
    BtnSave->setEnabled(false);
    // The card is rewritten only with a printed voucher.
    const bool printed = systemText(ctx(), "isPrintImg") == u"y" &&
                         (m_logic.countCard() ? PrintCountTopUpSlip(saved.record)
                                              : PrintTopUpSlip(saved.record));
    // Both conditions count: when voucher printing is switched off, printed is false and the
    // visual card is not rewritten either.
    if (printed && VisualCardInUse(ctx()))
        WriteVisualCard(ctx(), VisualCardText(ctx(), m_logic.cardLines(saved.record)));
    accept();
}

// The result matters to BtnSaveClick, which rewrites a visual card only after true.
bool CardTopUpWindow::PrintTopUpSlip(const memberdesk::TopUpRecord& record)
{
    return printJob(m_logic.slip(record));
}

bool CardTopUpWindow::PrintCountTopUpSlip(const memberdesk::TopUpRecord& record)
{
    // The logic lays the voucher out by the window's card kind.
    return printJob(m_logic.slip(record));
}

// The kind text given to the base is what makes this the stored-value window; the class itself
// adds just the name and title that identify it.
TFrmHY_MemberAddMoney::TFrmHY_MemberAddMoney(AppContext& ctx, QWidget* parent)
    : CardTopUpWindow(ctx, parent, QStringLiteral("IdCard"))
{
    setObjectName(QStringLiteral("TFrmHY_MemberAddMoney"));
    setWindowTitle(QStringLiteral("会员充值卡充值"));
}

TFrmHY_JiCiCardAddMoney::TFrmHY_JiCiCardAddMoney(AppContext& ctx, QWidget* parent)
    : CardTopUpWindow(ctx, parent, QStringLiteral("JiCiCard"))
{
    setObjectName(QStringLiteral("TFrmHY_JiCiCardAddMoney"));
    setWindowTitle(QStringLiteral("会员计次卡充值"));
    // The card check still runs from Enter in the card box and from the reader buttons.
    btnCheckCard->hide();
}

// ---- transfer

TFrmHY_CardZhuanZhang::TFrmHY_CardZhuanZhang(AppContext& ctx, QWidget* parent)
    : MemberMoneyWindow(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmHY_CardZhuanZhang"));
    setWindowTitle(QStringLiteral("会员充值卡：卡与卡之间转帐"));
    pgc->setTabText(0, QStringLiteral("ID/磁条卡充值"));
    auto* grid = new QGridLayout(TabSheet1);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    EdtCardID = field(QStringLiteral("EdtCardID"));
    btnCheckCard = button(QStringLiteral("btnCheckCard"), QStringLiteral("验卡"));
    btnCheckCard->setFixedWidth(0);
    // Source and target boxes are created in turn, so Tab goes from the source card's box and
    // button to the target's.
    EdtAddCardID = field(QStringLiteral("EdtAddCardID"));
    btnAddCheckCard = button(QStringLiteral("btnAddCheckCard"), QStringLiteral("验卡"));
    btnAddCheckCard->setFixedWidth(0);
    EdtCardName = field(QStringLiteral("EdtCardName"), true);
    EdtAddCardName = field(QStringLiteral("EdtAddCardName"), true);
    EdtPersonName = field(QStringLiteral("EdtPersonName"), true);
    EdtAddPersonName = field(QStringLiteral("EdtAddPersonName"), true);
    EdtOldCardValue = field(QStringLiteral("EdtOldCardValue"), true);
    EdtAddOldCardValue = field(QStringLiteral("EdtAddOldCardValue"), true);
    EdtTransferMoney = field(QStringLiteral("EdtTransferMoney"));
    addBookingFields();
    EdtMemo = field(QStringLiteral("EdtMemo"));

    auto* from = new QLabel(QStringLiteral("转出卡 (原卡)"), TabSheet1);
    auto* to = new QLabel(QStringLiteral("转入卡 (新卡)"), TabSheet1);
    grid->addWidget(from, 0, 1);
    grid->addWidget(to, 0, 4);
    // Row 0 holds the two headings, so the fields start at cell 2, which is row 1. Even cells fall
    // under the source card and odd ones under the target; adding a single field before the pairs
    // end would swap the sides.
    int at = 2;
    place(grid, at++, QStringLiteral("卡芯编号"), EdtCardID, btnCheckCard);
    place(grid, at++, QStringLiteral("卡芯编号"), EdtAddCardID, btnAddCheckCard);
    place(grid, at++, QStringLiteral("卡面编号"), EdtCardName);
    place(grid, at++, QStringLiteral("卡面编号"), EdtAddCardName);
    place(grid, at++, QStringLiteral("持卡人"), EdtPersonName);
    place(grid, at++, QStringLiteral("持卡人"), EdtAddPersonName);
    place(grid, at++, QStringLiteral("原卡中金额"), EdtOldCardValue);
    place(grid, at++, QStringLiteral("原卡中金额"), EdtAddOldCardValue);
    place(grid, at++, QStringLiteral("转帐金额"), EdtTransferMoney);
    at = placeBookingFields(grid, at, QStringLiteral("结算方式"), QStringLiteral("转帐单号"));
    place(grid, at++, QStringLiteral("备注"), EdtMemo);
    grid->setRowStretch(at / 2 + 1, 1);

    // Each box has its own check in the map, but both feed the window's single hand-entry rule, so
    // one approval serves both cards.
    watchCardBox(EdtCardID, [this] { btnCheckCardClick(); });
    watchCardBox(EdtAddCardID, [this] { btnAddCheckCardClick(); });
    // A failed read leaves the box empty, so its check reports the card as not found.
    addReadButtons(EdtCardID, [this] { btnCheckCardClick(); }, QString(), true);
    addReadButtons(EdtAddCardID, [this] { btnAddCheckCardClick(); }, QStringLiteral("Add"), true);
    connect(btnCheckCard, &QPushButton::clicked, this, [this] { guard([this] { btnCheckCardClick(); }); });
    connect(btnAddCheckCard, &QPushButton::clicked, this, [this] { guard([this] { btnAddCheckCardClick(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    // Comes after the widgets are built, because findChildren() sees only what exists now. With
    // the filter on the children, "+" is caught wherever the focus is. For the card boxes this is
    // a second installation, which Qt treats as one.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // Held as a function so that the question can be replaced. Cancelling and confirming a blank
    // entry both give an empty string, which passwordGiven takes as a refusal.
    askPassword = [this] {
        QInputDialog dlg(this);
        dlg.setObjectName(QStringLiteral("CardPasswordDialog"));
        dlg.setWindowTitle(QStringLiteral("提示"));
        dlg.setLabelText(QStringLiteral("请输入原卡密码"));
        dlg.setTextEchoMode(QLineEdit::Password);
        return this->ctx().dialogs().exec(dlg) == QDialog::Accepted ? dlg.textValue() : QString();
    };
}

void TFrmHY_CardZhuanZhang::FormShow()
{
    MemberMoneyWindow::FormShow();
    if (!InitBusinessDate()) {
        reject();
        return;
    }
    Saved = QStringLiteral("n");
    m_logic.open();
    // The bill number is the source card's. The starting account is the same as for a stored-value
    // top-up.
    startBooking(m_logic.paymentKinds(), m_logic.sourceCksn(), QStringLiteral("00010008"),
                 QStringLiteral("充值卡充值"));
    EdtMemo->setText(QStringLiteral("转卡"));
    EdtCardID->setFocus();
}

// Handles "+" before the base filter, so it also works in the card boxes and is not reported to
// the hand-entry rule as a typed character.
bool TFrmHY_CardZhuanZhang::eventFilter(QObject* watched, QEvent* event)
{
    // "+" saves from any field; it is never typed into one.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Plus) {
        guard([this] { BtnSaveClick(); });
        return true;
    }
    return MemberMoneyWindow::eventFilter(watched, event);
}

void TFrmHY_CardZhuanZhang::keyPressEvent(QKeyEvent* event)
{
    // Catches "+" when the focus is on something without the filter, such as the window itself.
    if (event->key() == Qt::Key_Plus) {
        guard([this] { BtnSaveClick(); });
        return;
    }
    if (event->key() == Qt::Key_PageDown)
        return;
    MemberMoneyWindow::keyPressEvent(event);
}

void TFrmHY_CardZhuanZhang::btnCheckCardClick()
{
    // A given password belongs to one source card. Clearing the flag before the lookup makes the
    // next save ask again, whatever the new check finds.
    m_passwordOk = false;
    showCheckedCard(m_logic.checkSource(EdtCardID->text()), QStringLiteral("转帐原卡不存在或停用!"),
                    {EdtCardID, EdtCardName, EdtPersonName, EdtOldCardValue}, EdtAddCardID);
}

// The target card needs no password, so no flag is reset here. When it is found, the focus goes on
// to the amount.
void TFrmHY_CardZhuanZhang::btnAddCheckCardClick()
{
    showCheckedCard(m_logic.checkTarget(EdtAddCardID->text()), QStringLiteral("转帐新卡不存在或停用!"),
                    {EdtAddCardID, EdtAddCardName, EdtAddPersonName, EdtAddOldCardValue}, EdtTransferMoney);
}

// One path for both sides: boxes names the four fields of the side being checked. A found card
// fills them and moves on to next; otherwise the focus returns to the number box for another try.
void TFrmHY_CardZhuanZhang::showCheckedCard(const memberdesk::LoadedCard& c, const QString& missing,
                                            const CardBoxes& boxes, QLineEdit* next)
{
    if (!c.found) {
        ctx().prompt().info(missing);
        boxes.number->setFocus();
        return;
    }
    boxes.face->setText(c.faceName);
    boxes.holder->setText(c.holder);
    boxes.value->setText(c.value.toString(2));
    next->setFocus();
}

// The source card's owner agrees to the transfer: three wrong passwords refuse it.
bool TFrmHY_CardZhuanZhang::passwordGiven()
{
    // An accepted password is remembered, so a save that fails afterwards can be repeated without
    // asking the owner again. A card that needs no password passes at once.
    if (m_passwordOk || !m_logic.sourceNeedsPassword())
        return true;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString typed = askPassword ? askPassword() : QString();
        // An empty answer ends the questions immediately, without a warning and without using up
        // the remaining attempts.
        if (typed.isEmpty())
            return false;
        if (m_logic.verifySourcePassword(typed)) {
            m_passwordOk = true;
            return true;
        }
        ctx().prompt().warn(QStringLiteral("密码错误!"));
    }
    return false;
}

// Reached from the button and from "+". The password comes after the form check, so the owner is
// asked only for a transfer that could go through, and before save(), so no money moves without
// it.
void TFrmHY_CardZhuanZhang::BtnSaveClick()
{
    Saved = QStringLiteral("n");
    // Looks up numbers that were typed but not yet checked, when hand entry is allowed. The
    // results stay in the logic, where saveProblem can judge them; a card that is already loaded
    // is not read again.
    if (handEntry().handEntryAllowed()) {
        if (!m_logic.source().found && !EdtCardID->text().trimmed().isEmpty())
            m_logic.checkSource(EdtCardID->text());
        if (!m_logic.target().found && !EdtAddCardID->text().trimmed().isEmpty())
            m_logic.checkTarget(EdtAddCardID->text());
    }
    // The values are matched to the form's fields by position. Many are plain strings, so a
    // swapped pair would still compile; keep this order in step with the struct. The same object
    // is checked and saved, so nothing can differ between the two.
    const memberdesk::TransferForm form{EdtCardID->text(),
                                        EdtAddCardID->text(),
                                        EdtTransferMoney->text(),
                                        dbCheckoutType->currentData().toString(),
                                        m_keMuId,
                                        dbkuID->text(),
                                        m_zhaiYaoId,
                                        dbzhaiyaoID->text(),
                                        dbcwDate->text().trimmed(),
                                        dbcwBillID->text().trimmed(),
                                        CurBusinessDate,
                                        CurShiftName};
    const memberdesk::SaveCheck problem = m_logic.saveProblem(form);
    if (refuseSave(problem))
        return;
    if (!passwordGiven())
        return;
    const auto saved = m_logic.save(form);
    if (!saved.ok) {
        ctx().prompt().error(saved.message);
        return;
    }
    ctx().prompt().info(saved.message);
    Saved = QStringLiteral("y");
    BtnSave->setEnabled(false);
    // The result is not used: the money has been moved, and printJob has already reported a
    // printing error.
    PrintTransferSlip(saved);
    accept();
}

bool TFrmHY_CardZhuanZhang::PrintTransferSlip(const memberdesk::TransferLogic::Saved& saved)
{
    return printJob(m_logic.slip(saved));
}

// ---- hub

TFrmHY_AddMoney::TFrmHY_AddMoney(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), qryCardValue(&ctx.headOffice()),
      m_systemPrinter(std::make_unique<SystemTicketPrinter>())
{
    setObjectName(QStringLiteral("TFrmHY_AddMoney"));
    setWindowTitle(QStringLiteral("卡类充值"));
    useTouchFont(this);
    Printer = m_systemPrinter.get();
    printerName = [] { return DefaultPrinterName(); };
    pgc->setTabText(0, QStringLiteral("卡类充值"));
    // The inherited buttons get new jobs whatever their names say: btnAdd opens the stored-value
    // top-up, btnDel reprints a voucher and deletes nothing, and BtnSave exports the list.
    btnAdd->setText(QStringLiteral("充值卡充值"));
    btnJiCiCard = addToolButton(QStringLiteral("btnJiCiCard"), QStringLiteral("计次卡充值"));
    btnTransfer = addToolButton(QStringLiteral("btnTransfer"), QStringLiteral("卡与卡转帐"));
    btnDel->setText(QStringLiteral("补印充值单"));
    btnFind = addToolButton(QStringLiteral("btnFind"), QStringLiteral("查询"));
    btnPrintTable = addToolButton(QStringLiteral("btnPrintTable"), QStringLiteral("打印"));
    BtnSave->setText(QStringLiteral("导出"));
    // The money commands first, then the list's.
    if (auto* tools = qobject_cast<QHBoxLayout*>(Panel1->layout())) {
        // removeWidget() takes a button out of the layout without destroying it. Both are removed
        // before the new positions are looked up, so the indexes are right: the reprint lands
        // before the search and the export before the exit.
        tools->removeWidget(btnDel);
        tools->removeWidget(BtnSave);
        tools->insertWidget(tools->indexOf(btnFind), btnDel);
        tools->insertWidget(tools->indexOf(BtnExit), BtnSave);
    }
    for (QToolButton* b : {btnAdd, btnJiCiCard, btnTransfer, btnDel, btnFind, btnPrintTable, BtnSave, BtnExit})
        b->setMinimumSize(110, 56);

    auto* layout = new QHBoxLayout(TabSheet1);
    MemberDBGrid = new DbGrid(TabSheet1);
    MemberDBGrid->setObjectName(QStringLiteral("MemberDBGrid"));
    layout->addWidget(MemberDBGrid);
    using C = GridColumn;
    // The grid is bound once to this dataset. Reloading and searching reopen the same object with
    // another query, so both queries have to supply the fields named here.
    MemberDBGrid->setDataset(&qryCardValue,
                             {{QStringLiteral("HotelID"), QStringLiteral("店号")},
                              {QStringLiteral("CardGroupName"), QStringLiteral("卡类型")},
                              {QStringLiteral("CardFaceID"), QStringLiteral("卡面编号")},
                              {QStringLiteral("ClientName"), QStringLiteral("客户姓名")},
                              {QStringLiteral("OldCardValue"), QStringLiteral("原卡余额/次数"), C::Money},
                              {QStringLiteral("CardValue"), QStringLiteral("卡增金额/次数"), C::Money},
                              {QStringLiteral("NowCardValue"), QStringLiteral("现卡中金额/次数"), C::Money},
                              {QStringLiteral("ZsCardValue"), QStringLiteral("充值卡优惠金额/计次卡收到金额"), C::Money},
                              {QStringLiteral("CheckTypeName"), QStringLiteral("结算方式")},
                              {QStringLiteral("CreateDate"), QStringLiteral("充值日期")},
                              {QStringLiteral("CreateTime"), QStringLiteral("时间")},
                              {QStringLiteral("Operator"), QStringLiteral("经手人")}});
    MemberDBGrid->setFooter(QStringLiteral("CardGroupName"), {GridFooter::Caption, QStringLiteral("小计")});
    for (const char* f : {"OldCardValue", "CardValue", "NowCardValue", "ZsCardValue"})
        MemberDBGrid->setFooter(QLatin1String(f), {GridFooter::Sum, QString()});

    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnJiCiCard, &QToolButton::clicked, this, [this] { guard([this] { btnJiCiCardClick(); }); });
    connect(btnTransfer, &QToolButton::clicked, this, [this] { guard([this] { btnTransferClick(); }); });
    connect(btnDel, &QToolButton::clicked, this, [this] { guard([this] { btnDelClick(); }); });
    connect(btnFind, &QToolButton::clicked, this, [this] { guard([this] { btnFindClick(); }); });
    connect(btnPrintTable, &QToolButton::clicked, this, [this] { guard([this] { btnPrintTableClick(); }); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
}

// Without a head office connection the window still opens, with an empty list. The commands that
// need the connection test it again, so it can be used once the line is back.
void TFrmHY_AddMoney::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    if (headOfficeOpen())
        ReloadTopUpList();
}

// Tries to open the connection and gives the warning itself, so callers simply return on false.
bool TFrmHY_AddMoney::headOfficeOpen()
{
    if (ctx().pubDm().openHeadOffice())
        return true;
    ctx().prompt().warn(QStringLiteral("网络问题,不能连接总店数据库!"));
    return false;
}

// Also drops a search result: after a saved top-up the list goes back to the standard query for
// the current date, whatever was searched before.
void TFrmHY_AddMoney::ReloadTopUpList()
{
    qryCardValue.close();
    qryCardValue.open(memberdesk::MonthListSql(), memberdesk::MonthListParams(ctx().clock().now().date()));
}

// Works for any window type that has CurBusinessDate, CurShiftName and Saved. The window lives on
// the stack and runs modally, so its Saved text can still be read after it has closed.
template <class Window> void TFrmHY_AddMoney::openTopUp(bool approval)
{
    if (!headOfficeOpen())
        return;
    if (approval) {
        CheckByCardLogic rules(ctx());
        if (rules.needsMainCardApproval(QStringLiteral("IdCard"))) {
            const QString answer = RequestKeyAudit(ctx(), QStringLiteral("CardAudit"), this).answer;
            // A blank answer or "n" stops here; any other answer counts as approval, unlike
            // btnHandAuditClick, which insists on "y".
            if (answer.isEmpty() || answer == u"n")
                return;
        }
    }
    Window w(ctx(), this);
    // Must be set before exec(), because showing the window runs FormShow, which settles the
    // business date.
    w.CurBusinessDate = CurBusinessDate;
    w.CurShiftName = CurShiftName;
    ctx().dialogs().exec(w);
    if (w.Saved == u"y")
        ReloadTopUpList();
}

void TFrmHY_AddMoney::btnAddClick()
{
    openTopUp<TFrmHY_MemberAddMoney>(true);
}

void TFrmHY_AddMoney::btnJiCiCardClick()
{
    openTopUp<TFrmHY_JiCiCardAddMoney>(true);
}

// Asks for no approval card at this point; the source card's password is asked for in the transfer
// window itself.
void TFrmHY_AddMoney::btnTransferClick()
{
    openTopUp<TFrmHY_CardZhuanZhang>(false);
}

// Copies the selected row into the record type that a fresh save returns, so a reprint can lay out
// its voucher from the same kind of data.
memberdesk::TopUpRecord TFrmHY_AddMoney::currentRow() const
{
    memberdesk::TopUpRecord r;
    const Dataset& d = qryCardValue;
    r.cardOpLsh = d.text(QStringLiteral("CardOpLsh"));
    r.cardTypeId = d.text(QStringLiteral("CardTypeID"));
    r.createDate = d.text(QStringLiteral("CreateDate"));
    r.clientName = d.text(QStringLiteral("ClientName"));
    r.cardFaceId = d.text(QStringLiteral("CardFaceID"));
    r.cardCode = d.text(QStringLiteral("CardCode"));
    r.checkTypeName = d.text(QStringLiteral("CheckTypeName"));
    r.operatorName = d.text(QStringLiteral("Operator"));
    r.oldValue = d.money(QStringLiteral("OldCardValue"));
    r.cardValue = d.money(QStringLiteral("CardValue"));
    r.nowValue = d.money(QStringLiteral("NowCardValue"));
    r.zsValue = d.money(QStringLiteral("ZsCardValue"));
    // The list and a search may return different columns. Where the rate is missing, the record
    // keeps its default.
    if (d.hasField(QStringLiteral("ToRmbRate")))
        r.rate = memberdesk::RateFactor(d.money(QStringLiteral("ToRmbRate")));
    return r;
}

// Reprints the voucher of the selected row and, where visual cards are in use, rewrites the card.
// It changes no booking, but it requires right 801.
void TFrmHY_AddMoney::btnDelClick()
{
    if (!headOfficeOpen() || !qryCardValue.isOpen() || qryCardValue.isEmpty())
        return;
    if (!HasRight(801)) {
        ctx().prompt().warn(QStringLiteral("没有权限,请与系统管理员联系!"));
        return;
    }
    TicketJob job = memberdesk::ReprintSlip(systemText(ctx(), "HotelName"), currentRow());
    job.printer = printerName ? printerName() : QString();
    if (job.printer.isEmpty() || !Printer)
        return;
    // Not wrapped as in printJob: an exception leaves the method here, so the card is not
    // rewritten after a failed print.
    Printer->print(job);
    if (!VisualCardInUse(ctx()))
        return;
    // An empty text means there is nothing to write, and the card is left untouched.
    const QString text = memberdesk::ReprintCardText(ctx().headOffice(), ctx().branch(), currentRow());
    if (!text.isEmpty())
        WriteVisualCard(ctx(), text);
}

void TFrmHY_AddMoney::btnFindClick()
{
    if (!headOfficeOpen())
        return;
    TFrmHY_QryInFrm dlg(ctx(), this);
    dlg.PageKey = QStringLiteral("AddMoney");
    ctx().dialogs().exec(dlg);
    const members::BuiltQuery& q = dlg.ResultQuery;
    // Closing the dialog without a query leaves the present list on screen, which is why the
    // dataset is closed only after this test.
    if (q.isEmpty() || q.sql.trimmed() == u"n")
        return;
    qryCardValue.close();
    qryCardValue.open(q.sql, q.params);
}

void TFrmHY_AddMoney::btnPrintTableClick()
{
    PrintGridWithTitle(ctx(), MemberDBGrid, QStringLiteral("会员卡充值消费明细"));
}

void TFrmHY_AddMoney::BtnSaveClick()
{
    ExportGrid(MemberDBGrid);
}

// Only the hub can be opened by name through the registry. The top-up and transfer windows are
// reached through its openTopUp, which passes them the business date and shift.
void registerMemberDeskWindows(DeskRegistry& registry)
{
    registry.registerWindow<TFrmHY_AddMoney>(QStringLiteral("TFrmHY_AddMoney"));
}

} // namespace korvane
