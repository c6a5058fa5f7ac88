/*
 * Runs the ticket-office checkout window: it loads a bill, lets the cashier change discounts,
 * coupons and payments, and hands the result to a posting object. The fields hold the working
 * figures; RecalcTotals reads them, has the free function reckon them and writes the results back,
 * while m_logic holds the bill row and the payment rows. A payment button asks for an amount, for
 * some kinds after a card read or an approval, and records it in its row. Card rules change the
 * bill's lines before it is settled, so leaving without settling undoes them.
 */
#include "XdCheckout.h"

#include "ShiftChoice.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "db/ErrorLog.h"
#include "devices/Devices.h"
#include "devices/VisualCard.h"
#include "foundation/report/ReportPreview.h"
#include "foundation/report/TFrmRpt_PubReport.h"
#include "frontdesk/checkout/CheckByCard.h"
#include "ui/FilledField.h"
#include "ui/KeyAudit.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <algorithm>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

// The CheckTypeID of the cash row, which takes up what the other kinds leave unpaid.
const QString kCash = QStringLiteral("XianJin");

// A card's rate as the rate field shows it: two decimals at least, and every one of the
// four it may have, so that 0.875 prices the bill at 0.875.
QString rateText(Money rate)
{
    // "0.8750" loses one zero and becomes "0.875"; "0.9000" stops at "0.90", because two decimals
    // are kept.
    QString s = rate.toString(4);
    while (s.endsWith(u'0') && s.size() - s.indexOf(u'.') > 3)
        s.chop(1);
    return s;
}

} // namespace

// m_printer is a plain pointer to the object m_systemPrinter owns, so m_systemPrinter has to be
// declared, and thus built, before it. The build order in the body matters too: the title and
// amount helpers create widgets that the connections at the end use.
TFrmXD_Checkout::TFrmXD_Checkout(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx),
      m_systemPrinter(
          std::make_unique<SystemBillPrinter>(ctx.programFile(QStringLiteral("PrintOut")))),
      m_printer(m_systemPrinter.get())
{
    setObjectName(QStringLiteral("TFrmXD_Checkout"));
    setWindowTitle(QStringLiteral("结帐界面"));
    setWindowFlag(Qt::FramelessWindowHint);
    setEnterMovesFocus(false);
    useTouchFont(this);
    resize(980, 680);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    auto* title = new QWidget(this);
    buildTitle(title);
    root->addWidget(title);

    auto* body = new QHBoxLayout;
    pgc = new QStackedWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    tbFirst = new QWidget(pgc);
    tbFirst->setObjectName(QStringLiteral("tbFirst"));
    auto* first = new QVBoxLayout(tbFirst);
    auto* grid = new QGridLayout;
    buildAmounts(grid);
    first->addLayout(grid);
    m_kindPanel = new QWidget(tbFirst);
    m_kindGrid = new QGridLayout(m_kindPanel);
    m_kindGrid->setContentsMargins(0, 0, 0, 0);
    first->addWidget(m_kindPanel, 1);
    pgc->addWidget(tbFirst);

    tbPreview = new QWidget(pgc);
    tbPreview->setObjectName(QStringLiteral("tbPreview"));
    auto* preview = new QVBoxLayout(tbPreview);
    frPreview = new report::ReportPreview(tbPreview);
    frPreview->setObjectName(QStringLiteral("frPreview"));
    frPreview->setZoomMode(report::ReportPreview::ZoomMode::PageWidth);
    preview->addWidget(frPreview, 1);
    auto* previewBar = new QHBoxLayout;
    btnDesBill =
        touchButton(tbPreview, QStringLiteral("btnDesBill"), QStringLiteral(" 设计"), 120, 56);
    btnReturn =
        touchButton(tbPreview, QStringLiteral("btnReturn"), QStringLiteral(" 返回"), 120, 56);
    previewBar->addStretch();
    previewBar->addWidget(btnDesBill);
    previewBar->addWidget(btnReturn);
    preview->addLayout(previewBar);
    pgc->addWidget(tbPreview);
    body->addWidget(pgc, 1);

    auto* commands = new QVBoxLayout;
    // Each entry names the member that receives the button, so the loop both creates the buttons
    // and fills the members. The order here is the order on screen.
    const struct {
        QPushButton** slot;
        const char *name, *caption;
    } buttons[] = {{&btnPrintCheckBill, "btnPrintCheckBill", "   +    印单结帐"},
                   {&btnNoPrintCheckBill, "btnNoPrintCheckBill", "   -    不印单结帐"},
                   {&btnPkAgio, "btnPkAgio", " F12    凭卡打折"},
                   {&btnChangeBanCi, "btnChangeBanCi", "改 班 次"},
                   {&btnExit, "btnExit", "Esc 退出"}};
    for (const auto& b : buttons) {
        *b.slot = touchButton(this, QLatin1String(b.name), QString::fromUtf8(b.caption), 170, 76);
        commands->addWidget(*b.slot);
    }
    // In the commands' column: a row of its own under the kinds leaves the window taller
    // than a desk's screen.
    btnClear = touchButton(this, QStringLiteral("btnClear"), QStringLiteral(" 结帐置零"), 170, 56);
    commands->addStretch();
    commands->addWidget(btnClear);
    body->addLayout(commands);
    root->addLayout(body, 1);

    // Wraps a member function so that it runs inside guard, like the handlers connected by hand
    // below. Those need an argument, which this helper cannot pass.
    const auto on = [this](QPushButton* b, auto handler) {
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guard([this, handler] { (this->*handler)(); }); });
    };
    connect(btnPrintCheckBill, &QPushButton::clicked, this,
            [this] { guard([this] { Settle(true); }); });
    connect(btnNoPrintCheckBill, &QPushButton::clicked, this,
            [this] { guard([this] { Settle(false); }); });
    connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
    on(btnPkAgio, &TFrmXD_Checkout::btnPkAgioClick);
    on(btnChangeBanCi, &TFrmXD_Checkout::btnChangeBanCiClick);
    on(btnBillFormat, &TFrmXD_Checkout::btnBillFormatClick);
    connect(btnOpenBox, &QPushButton::clicked, this,
            [this] { guard([this] { OpenCashDrawer(QStringLiteral("y")); }); });
    on(btnClear, &TFrmXD_Checkout::btnClearClick);
    on(btnDesBill, &TFrmXD_Checkout::btnDesBillClick);
    on(btnReturn, &TFrmXD_Checkout::btnReturnClick);
    // FormShow reckons the totals itself once everything is loaded, so changes of the list while
    // Showing is set are ignored here.
    connect(CbxLtMoney, &QComboBox::currentIndexChanged, this, [this] {
        if (!Showing)
            guard([this] { RecalcTotals(); });
    });

    // The window sees every key first.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

TFrmXD_Checkout::~TFrmXD_Checkout() = default;

void TFrmXD_Checkout::buildTitle(QWidget* panel)
{
    auto* bar = new QHBoxLayout(panel);
    bar->setContentsMargins(0, 0, 0, 0);
    LblTitle = new QLabel(panel);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    QFont f = LblTitle->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    LblTitle->setFont(f);
    bar->addWidget(LblTitle, 1);
    btnBillFormat =
        touchButton(panel, QStringLiteral("btnBillFormat"), QStringLiteral("帐单预览"), 120, 56);
    btnOpenBox =
        touchButton(panel, QStringLiteral("btnOpenBox"), QStringLiteral("弹钱箱"), 120, 56);
    bar->addWidget(btnBillFormat);
    bar->addWidget(btnOpenBox);
}

void TFrmXD_Checkout::buildAmounts(QGridLayout* grid)
{
    // A null slot marks the one entry that becomes a combo box instead of a line edit. The typed
    // flag separates fields the cashier fills in from those the window reckons.
    const struct {
        QLineEdit** slot;
        const char *name, *caption;
        bool typed;
    } fields[] = {
        {&dbItemMoney, "dbItemMoney", "项目总金额", false},
        {&dbAppendMoney, "dbAppendMoney", "附加费", true},
        {&dbSumMoney, "dbSumMoney", "总金额", false},
        {&dbJionAgioMoney, "dbJionAgioMoney", "允许参与总金额", false},
        {&EdtCashAgioRate, "EdtCashAgioRate", "总金额折扣率", true},
        {&dbCashAgioMoney, "dbCashAgioMoney", "或金额折扣", true},
        {&dbItemGiftsMoney, "dbItemGiftsMoney", "允许参与赠劵", false},
        {&DbInGiftsMoney, "DbInGiftsMoney", "收回赠劵", true},
        {&DbInGiftsMoreMoney, "DbInGiftsMoreMoney", "赠劵免找", false},
        {&dbItemGiveMoney, "dbItemGiveMoney", "项目折扣赠送", false},
        {nullptr, "CbxLtMoney", "零头抹零", true},
        {&dbAgioZsMoney, "dbAgioZsMoney", "共折扣赠送", false},
        {&EdtItemCheckMoney, "EdtItemCheckMoney", "押金", false},
        {&EdtRealMoney, "EdtRealMoney", "应收", false},
        {&EdtAcceptMoney, "EdtAcceptMoney", "实收", true},
        {&EdtReturnMoney, "EdtReturnMoney", "找零", false},
        {&dbFeeMoney, "dbFeeMoney", "小费", true},
        {&DbOutGiveGifts, "DbOutGiveGifts", "赠送赠劵", true},
        {&dbInvoice, "dbInvoice", "发票", true},
    };
    int i = 0;
    for (const auto& f : fields) {
        // Three label and editor pairs fit in a row: entry 4 goes to row 1, with its label in
        // column 2 and its editor in column 3. Inserting an entry shifts every later one.
        const int row = i / 3, col = (i % 3) * 2;
        auto* label = new QLabel(QString::fromUtf8(f.caption), this);
        grid->addWidget(label, row, col, Qt::AlignRight);
        QWidget* editor = nullptr;
        if (!f.slot) {
            CbxLtMoney = new QComboBox(this);
            CbxLtMoney->setObjectName(QStringLiteral("CbxLtMoney"));
            CbxLtMoney->addItems(RoundingModeCaptions());
            CbxLtMoney->setMinimumHeight(44);
            editor = CbxLtMoney;
        } else {
            QLineEdit* e = touchField(this, QLatin1String(f.name));
            e->setReadOnly(!f.typed);
            e->setAlignment(Qt::AlignRight);
            e->setMinimumWidth(120);
            // Reckoned fields take no focus, so Tab passes over them; setText still changes them.
            if (!f.typed)
                e->setFocusPolicy(Qt::NoFocus);
            else
                selectOnFocus(e);
            *f.slot = e;
            editor = e;
        }
        grid->addWidget(editor, row, col + 1);
        ++i;
    }
    QFont big = EdtRealMoney->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    for (QLineEdit* e : {EdtRealMoney, EdtAcceptMoney, EdtReturnMoney})
        e->setFont(big);
    EdtRealMoney->setStyleSheet(QStringLiteral("color: #c00000;"));
}

void TFrmXD_Checkout::buildKindButtons()
{
    // The old buttons go first, since each new one captures its row index in PaymentTable. Button
    // i and row i must stay the same kind, so a change in the order or number of rows calls for a
    // rebuild.
    qDeleteAll(btnGcheck);
    btnGcheck.clear();
    for (int i = 0; i < m_logic.PaymentTable.size(); ++i) {
        const PaymentRow& row = m_logic.PaymentTable.at(i);
        QPushButton* b = touchButton(m_kindPanel, row.CheckTypeID, row.CheckTypeName, 150, 60);
        b->setProperty("Tag", i);
        b->setWhatsThis(row.CheckTypeName); // the kind's name, kept as the caption changes
        b->setEnabled(kindAvailable(row.CheckTypeID));
        // The constructor installed the filter on the widgets that existed then; these buttons are
        // made later and need it themselves, or the shortcut keys would not reach the window first
        // while one has the focus.
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this,
                [this, i] { guard([this, i] { btnGcheckClick(i); }); });
        m_kindGrid->addWidget(b, i / 3, i % 3);
        btnGcheck.append(b);
        paintKindButton(i);
    }
}

bool TFrmXD_Checkout::kindAvailable(const QString& kind) const
{
    // Only the room charge depends on an outside helper. btnGcheckClick asks this again before
    // payByRoom uses m_rooms, which has no null check of its own.
    return kind != u"KFCheck" || m_rooms != nullptr;
}

void TFrmXD_Checkout::paintKindButton(int i)
{
    // Callers may pass a row index straight from a lookup, which is negative when the kind is
    // missing, or call before the buttons are built.
    if (i < 0 || i >= btnGcheck.size())
        return;
    const PaymentRow& row = m_logic.PaymentTable.at(i);
    QPushButton* b = btnGcheck.at(i);
    QFont f = b->font();
    f.setBold(row.used());
    b->setFont(f);
    b->setStyleSheet(row.used() ? QStringLiteral("color: blue;") : QString());
    b->setToolTip(row.used() ? row.Amount : QStringLiteral("0"));
    // A used row shows its amount behind the name, such as the kind's name followed by 87.50; an
    // unused one goes back to the bare name.
    b->setText(row.used() ? row.CheckTypeName + u' ' + Money::fromString(row.Amount).toString(2)
                          : row.CheckTypeName);
}

Money TFrmXD_Checkout::fieldMoney(QLineEdit* field) const
{
    return Money::fromString(field->text().trimmed());
}

void TFrmXD_Checkout::setMoney(QLineEdit* field, Money value)
{
    // The field keeps two decimals, so fieldMoney later reads the rounded figure and not the one
    // passed in. Where the finer value matters, m_totals and RoundingAmount hold it.
    field->setText(value.roundedTo(2).toString(2));
}

void TFrmXD_Checkout::writeTitle()
{
    LblTitle->setText(QStringLiteral(" ★") + CurBusinessDate + u' ' + CurShiftName);
}

void TFrmXD_Checkout::focusReceived()
{
    EdtAcceptMoney->setFocus();
    EdtAcceptMoney->selectAll();
}

bool TFrmXD_Checkout::poleOn()
{
    return m_logic.localSetting(QStringLiteral("isClientShow")) == u"y";
}

// Resets the card state, then loads the bill, its payments and the buttons before the first
// reckoning. Showing stays set throughout: it silences the rounding list and the payment buttons,
// and it lets RecalcTotals propose the received amount.
void TFrmXD_Checkout::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    CardCreditFlag = QStringLiteral("否");
    CardLimit = CardBalance = CardPreAuth = EnteredAmount = RoundingAmount = Money();
    CardRate = Money::fromInt(1);
    ResultFlag.clear();
    CardValueText.clear();
    Showing = true;
    MachineName = ctx().machineName();
    m_logic.BillKey = BillKey;
    // A failed business date has shown its message; the window closes rather than the
    // whole ticket office, as the takeaway centre does.
    if (!InitBusinessDate()) {
        // Showing must be off before reject, because leave returns at once while it is set and the
        // clean-up would be skipped.
        Showing = false;
        reject();
        return;
    }
    guard([this] {
        if (poleOn()) {
            const bool opened =
                PoleDisplayOpen(ctx().devices().poleDisplay(),
                                m_logic.localSetting(QStringLiteral("ClientShowCom")),
                                m_logic.localSetting(QStringLiteral("ClientShowType")));
            if (!opened)
                ctx().prompt().info(QStringLiteral("初始化固显串口失败!"));
        }
        // The coupon rules have to be in place before RecalcTotals below, which passes them on
        // with each reckoning.
        m_coupons = LoadCouponRules(ctx().branch(), ctx().moduleCode());
        m_logic.LoadPaymentKinds();
        {
            // The selection is part of loading and must not start a reckoning before the bill's
            // fields are filled.
            const QSignalBlocker quiet(CbxLtMoney);
            CbxLtMoney->setCurrentIndex(
                DefaultRoundingIndex(m_logic.moduleSetting(QStringLiteral("IsDefaultLtAgio"))));
        }
        LoadBill();
        // Payments come after the bill and before the reckoning, because they fill the deposit
        // field that RecalcTotals subtracts. The buttons must exist by then as well: a proposed
        // received amount repaints the cash button.
        if (!LoadPayments()) {
            ctx().prompt().warn(QStringLiteral("网络问题,不能连接总店数据库!"));
            Showing = false;
            reject();
            // This leaves only the lambda; the lines after guard still run on the window that was
            // just rejected.
            return;
        }
        buildKindButtons();
        RecalcTotals();
    });
    pgc->setCurrentWidget(tbFirst);
    focusReceived();
    Showing = false;
    ClientKind = QStringLiteral("NorClient");
    // For a bill marked isToGO the card number stored with it is taken over; for other bills the
    // number starts empty until a card is read.
    CardNo = m_logic.qryCheck.text(QStringLiteral("isToGO")) == u"y"
                 ? m_logic.qryCheck.text(QStringLiteral("AgioVipID")).trimmed()
                 : QString();
    writeTitle();
}

void TFrmXD_Checkout::LoadBill()
{
    // Fills the fields from the freshly read sums and bill row. The discount rate restarts at 1
    // and the amount discount at 0, whatever was typed before, so a caller has to run RecalcTotals
    // afterwards to bring the due and the discount total into line. The deposit field is left
    // alone; LoadPayments fills it.
    m_logic.LoadBill();
    const XdBillSums& s = m_logic.sums;
    Dataset& row = m_logic.qryCheck;
    setMoney(dbItemMoney, s.itemMoney + s.goodsMoney);
    EdtCashAgioRate->setText(QStringLiteral("1"));
    setMoney(dbCashAgioMoney, Money());
    setMoney(dbAgioZsMoney, Money());
    setMoney(dbJionAgioMoney, s.discountBase);
    setMoney(dbItemGiftsMoney, s.couponBase);
    setMoney(dbItemGiveMoney, s.given);
    setMoney(dbAppendMoney, row.money(QStringLiteral("AppendMoney")));
    setMoney(EdtRealMoney, row.money(QStringLiteral("RealMoney")));
    setMoney(EdtAcceptMoney, row.money(QStringLiteral("FrmKFMoney")));
    setMoney(EdtReturnMoney, row.money(QStringLiteral("ReturnMoney")));
    setMoney(dbFeeMoney, row.money(QStringLiteral("FeeMoney")));
    setMoney(DbOutGiveGifts, row.money(QStringLiteral("OutGiftsMoney")));
    setMoney(DbInGiftsMoney, row.money(QStringLiteral("InGiftsMoney")));
    setMoney(DbInGiftsMoreMoney, row.money(QStringLiteral("InGiftsMoreMoney")));
    setMoney(dbInvoice, row.money(QStringLiteral("InvoiceMoney")));
    // Reads the two fields back, so the total agrees with the rounded figures the cashier sees.
    setMoney(dbSumMoney, fieldMoney(dbAppendMoney) + fieldMoney(dbItemMoney));
}

bool TFrmXD_Checkout::LoadPayments()
{
    // On failure the deposit field keeps its old text, so the caller must not go on to reckon;
    // FormShow closes the window instead.
    if (!m_logic.LoadPayments())
        return false;
    setMoney(EdtItemCheckMoney, m_logic.deposit);
    return true;
}

bool TFrmXD_Checkout::RecalcTotals()
{
    // Empty fields are 0, an empty rate 1.
    for (QLineEdit* e : {dbAppendMoney, dbCashAgioMoney, DbInGiftsMoney, EdtItemCheckMoney}) {
        if (e->text().trimmed().isEmpty())
            e->setText(QStringLiteral("0.00"));
    }
    if (EdtCashAgioRate->text().trimmed().isEmpty())
        EdtCashAgioRate->setText(QStringLiteral("1"));
    CheckoutInputs in;
    in.itemMoney = fieldMoney(dbItemMoney);
    in.appendMoney = fieldMoney(dbAppendMoney);
    in.giveMoney = fieldMoney(dbItemGiveMoney);
    in.rate = fieldMoney(EdtCashAgioRate);
    in.cashAgioMoney = fieldMoney(dbCashAgioMoney);
    in.inGifts = fieldMoney(DbInGiftsMoney);
    in.itemGifts = fieldMoney(dbItemGiftsMoney);
    in.deposit = fieldMoney(EdtItemCheckMoney);
    // Taken from the bill row and not from dbJionAgioMoney, which is overwritten below with the
    // reduced base. With a row base of 80, a surcharge of 10 and 15 in used coupons the field
    // shows 75; feeding that back would give 75 + 10 - 15 = 70 and shrink further on each run.
    in.rateBase = m_logic.qryCheck.money(QStringLiteral("ItemJionAgioMoney"));
    in.roundingMode = ChangeRoundingMode(CbxLtMoney->currentIndex());
    in.outGifts = fieldMoney(DbOutGiveGifts);
    in.clientKind = ClientKind;
    // The namespace is needed because the member of the same name hides the free function.
    const CheckoutTotals t = korvane::RecalcTotals(in, m_coupons);
    // The sum is shown even when a later check refuses, so the cashier sees the figure the message
    // speaks of.
    if (t.sumStored)
        setMoney(dbSumMoney, t.sumMoney);
    // Nothing further was reckoned, so the other fields and m_totals keep their last good values.
    // The focus goes to the field the refusal names, and stays where it is when none is named.
    if (!t.computed) {
        ctx().prompt().info(t.message);
        if (auto* field = findChild<QWidget*>(t.focus); field && !t.focus.isEmpty())
            field->setFocus();
        return false;
    }
    m_totals = t;
    RoundingAmount = t.roundingAmount;
    setMoney(dbJionAgioMoney, t.rateBase);
    setMoney(dbAgioZsMoney, t.agioZsMoney);
    setMoney(dbCashAgioMoney, t.cashAgioMoney);
    setMoney(DbInGiftsMoreMoney, t.inGiftsMore);
    setMoney(EdtRealMoney, t.realMoney);
    setMoney(DbOutGiveGifts, t.outGifts);
    // The amounts are reckoned and already shown, but no coupon band fits. Returning false stops
    // callers such as FieldEntered from moving on.
    if (!t.ok) {
        ctx().prompt().info(t.message);
        return false;
    }
    // The due is proposed as received money only while the window opens and only for a bill not
    // yet checked out. Later reckonings leave the cashier's amount alone, apart from the case
    // btnPkAgioClick handles.
    if (m_logic.localSetting(QStringLiteral("isAutoWriteGetMoney")) == u"y" &&
        m_logic.qryCheck.text(QStringLiteral("isCheckOut")) != u"y" && Showing) {
        setMoney(EdtAcceptMoney, t.realMoney);
        RecalcCash();
    }
    // With 100 received and 87.50 due the change is 12.50; it is negative while too little was
    // received. When nothing was received the change field is left as it is.
    if (fieldMoney(EdtAcceptMoney) > Money())
        setMoney(EdtReturnMoney, fieldMoney(EdtAcceptMoney) - t.realMoney);
    if (poleOn())
        PoleDisplayShow(ctx().devices().poleDisplay(),
                        m_logic.localSetting(QStringLiteral("ClientShowType")), QStringLiteral("2"),
                        EdtRealMoney->text());
    return true;
}

void TFrmXD_Checkout::RecalcCash()
{
    if (EdtAcceptMoney->text().trimmed().isEmpty())
        EdtAcceptMoney->setText(QStringLiteral("0.00"));
    // The typed amount covers all kinds together, so m_logic works the cash row out from it. The
    // button is repainted when m_logic reports true.
    if (m_logic.RecalcCash(fieldMoney(EdtAcceptMoney), ctx().operatorName()))
        paintKindButton(m_logic.rowOf(kCash));
    setMoney(EdtReturnMoney, fieldMoney(EdtAcceptMoney) - fieldMoney(EdtRealMoney));
    focusReceived();
}

void TFrmXD_Checkout::showPaymentTotals(const QString& kind)
{
    // For another kind the cash row is adjusted first and the received total read afterwards; the
    // other way round the fields would show the old cash amount. Cash the cashier has just typed
    // is left as entered.
    if (kind != kCash) {
        const int cash = m_logic.cashTakesTheRest(fieldMoney(EdtRealMoney), ctx().operatorName());
        if (cash >= 0)
            paintKindButton(cash);
    }
    setMoney(EdtAcceptMoney, m_logic.receivedMoney());
    setMoney(EdtReturnMoney, fieldMoney(EdtAcceptMoney) - fieldMoney(EdtRealMoney));
}

// Opens the keypad with the amount still open for this kind and leaves the answer in ResultFlag
// and EnteredAmount. "n" means cancelled or unreadable, with the amount set to 0; callers must
// test the flag, since 0 is also an amount the cashier may type.
void TFrmXD_Checkout::AskAmount(const QString& kind)
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    const int i = m_logic.rowOf(kind);
    if (i >= 0)
        pad.setWindowTitle(m_logic.PaymentTable.at(i).CheckTypeName);
    // Converted to double before dividing, so the decimals are not lost to an integer division.
    pad.InputValue =
        double(m_logic.unpaidIn(kind, fieldMoney(EdtRealMoney)).units()) / Money::Scale;
    ctx().dialogs().exec(pad);
    const QString typed = pad.InputText.trimmed();
    if (typed.isEmpty() || typed == u"n") {
        ResultFlag = QStringLiteral("n");
        EnteredAmount = Money();
        return;
    }
    bool ok = false;
    const Money amount = Money::fromString(typed, &ok);
    ResultFlag = ok ? typed : QStringLiteral("n");
    EnteredAmount = ok ? amount.roundedTo(2) : Money();
    if (!ok)
        ctx().prompt().info(QStringLiteral("请输入正确的金额!"));
}

// Asks for an approver and leaves the outcome in ResultFlag, Approver and EnteredAmount. For
// "AgioRate" the amount is the approved rate, for other kinds the unpaid rest, and on refusal 0. A
// caller that still needs an earlier EnteredAmount has to copy it beforehand.
void TFrmXD_Checkout::RequestApproval(const QString& kind)
{
    const Money unpaid = fieldMoney(EdtRealMoney) - fieldMoney(EdtAcceptMoney);
    const KeyAuditResult r =
        RequestKeyAudit(ctx(), kind, double(unpaid.units()) / Money::Scale, this);
    ResultFlag = r.approved() ? r.answer : QStringLiteral("n");
    Approver = r.approverName;
    if (!r.approved())
        EnteredAmount = Money();
    else if (kind == u"AgioRate")
        EnteredAmount = Money::fromDouble(r.agioRate);
    else
        EnteredAmount = unpaid;
}

// Takes one payment kind from the click to its row in PaymentTable. A way out before
// m_logic.record leaves the payment rows as they were, apart from what a card read may have noted,
// and the focus returns to the received amount.
void TFrmXD_Checkout::btnGcheckClick(int i)
{
    if (Showing || i < 0 || i >= m_logic.PaymentTable.size())
        return;
    ResultFlag = QStringLiteral("OK");
    const QString kind = m_logic.PaymentTable.at(i).CheckTypeID;
    // An approver left from an earlier payment would otherwise be recorded for this one.
    Approver.clear();
    if (!kindAvailable(kind)) {
        focusReceived();
        return;
    }
    if (kind == u"KFCheck") {
        payByRoom(i);
        focusReceived();
        return;
    }
    // These three kinds depend on the head office database, so an attempt to open it is made
    // before the cashier types anything.
    const bool cardKind = kind == u"IdCard" || kind == u"GiveCard" || kind == u"GuaZhang";
    if (cardKind && !ctx().headOffice().isOpen() && !ctx().pubDm().openHeadOffice()) {
        ctx().prompt().warn(QStringLiteral("网络问题,不能连接总店数据库!"));
        focusReceived();
        return;
    }
    if (kind == u"IdCard" || kind == u"GuaZhang") {
        // The card or customer is read first when the bill has none of this kind yet.
        if (ClientKind != kind)
            btnPkAgioClick();
        // Checked again because the dialog may have been cancelled, which clears ClientKind, or
        // may have returned a card of another kind.
        if (ClientKind != kind) {
            focusReceived();
            return;
        }
        if (kind == u"GuaZhang") {
            // Only an operator whose key-audit right says so charges without an approver;
            // an empty right is no right.
            const QString own =
                ctx().pubDm().qryLogin.isOpen() && !ctx().pubDm().qryLogin.isEmpty()
                    ? ctx().pubDm().qryLogin.text(QStringLiteral("isKeyAudit")).trimmed()
                    : QString();
            if (own.isEmpty() || own == u"n") {
                RequestApproval(kind);
                if (ResultFlag.isEmpty() || ResultFlag == u"n") {
                    focusReceived();
                    return;
                }
            }
        }
        // Comes after the approval on purpose: RequestApproval puts the unpaid rest in
        // EnteredAmount, and the typed amount has to replace it.
        AskAmount(kind);
        if (ResultFlag == u"n") {
            focusReceived();
            return;
        }
        QString refusal;
        // Amounts below 0 are refused, while 0 passes. On account, a balance of 800 plus 300
        // exceeds a limit of 1000; 200 would just fit. For a stored-value card with 500 available
        // and 100 pre-authorised, 450 exceeds the 400 left and is refused if the card may not owe.
        if (EnteredAmount < Money())
            refusal = m_logic.PaymentTable.at(i).CheckTypeName + QStringLiteral("金额应大于0!");
        else if (kind == u"GuaZhang" && CardBalance + EnteredAmount > CardLimit)
            refusal = QStringLiteral("本次挂帐金额与原先的挂帐金额之和大于挂帐上限!");
        else if (kind == u"IdCard" && CardLimit - CardPreAuth < EnteredAmount &&
                 CardCreditFlag.trimmed() == u"否")
            refusal = QStringLiteral("当前充值卡不允许赊帐消费!");
        if (!refusal.isEmpty()) {
            ctx().prompt().info(refusal);
            focusReceived();
            return;
        }
        m_logic.record(i, EnteredAmount, Approver.isEmpty() ? ctx().operatorName() : Approver);
        // The card's details go into the row only with a real amount. VipPriorValue keeps the
        // balance from before this payment, as the card read gave it.
        if (!EnteredAmount.isZero()) {
            PaymentRow& row = m_logic.PaymentTable[i];
            row.VipType = kind;
            row.VipID = CardNo;
            row.VipPriorValue = CardBalance.toString(2);
            row.AttachVipID = kind == u"IdCard" ? AttachCardNo : QString();
        }
        paintKindButton(i);
        showPaymentTotals(kind);
        focusReceived();
        return;
    }
    if (kind == u"QianDan" || kind == u"JinLiCan" || kind == u"PaoDan") {
        // Approval comes before the amount is asked for; the limit can be checked only afterwards,
        // because it depends on the amount typed. A non-empty text from auditedLimitMessage is the
        // refusal itself.
        if (m_logic.needsApproval(kind)) {
            RequestApproval(kind);
            if (ResultFlag.isEmpty() || ResultFlag == u"n") {
                focusReceived();
                return;
            }
        }
        AskAmount(kind);
        if (ResultFlag == u"n") {
            focusReceived();
            return;
        }
        const QString over =
            m_logic.auditedLimitMessage(kind, EnteredAmount, fieldMoney(EdtRealMoney));
        if (!over.isEmpty()) {
            ctx().prompt().info(over);
            focusReceived();
            return;
        }
    } else {
        // Cash, gift cards and the kinds without a branch of their own end up here and need just
        // the amount.
        AskAmount(kind);
        if (ResultFlag == u"n") {
            focusReceived();
            return;
        }
    }
    // The row names the approver when there was one, otherwise the operator.
    m_logic.record(i, EnteredAmount, Approver.isEmpty() ? ctx().operatorName() : Approver);
    if (kind == u"GiveCard" && !EnteredAmount.isZero())
        m_logic.PaymentTable[i].VipPriorValue = CardBalance.toString(2);
    paintKindButton(i);
    showPaymentTotals(kind);
    focusReceived();
}

void TFrmXD_Checkout::payByRoom(int i)
{
    RoomChoice room;
    if (!m_rooms->Choose(ctx(), this, room))
        return;
    // The room is chosen before the amount, so leaving the chooser ends the payment with nothing
    // recorded.
    AskAmount(QStringLiteral("KFCheck"));
    if (ResultFlag == u"n")
        return;
    // Copied because RequestApproval below overwrites EnteredAmount: with 200 typed and 150
    // unpaid, the room would be charged 150.
    const Money amount = EnteredAmount;
    // A negative charge would credit the guest's room bill.
    if (amount < Money()) {
        ctx().prompt().info(QStringLiteral("客房代收金额不能小于0!"));
        return;
    }
    // An amount of 0 passes even when the credit left is negative. Above the credit, a room
    // without an account is refused, and one with an account needs an approval unless the operator
    // may approve himself.
    if (amount > room.creditLeft && !amount.isZero()) {
        if (!room.hasAccount) {
            ctx().prompt().info(QStringLiteral("客房代收不能大于客单余额!"));
            return;
        }
        if (!m_logic.operatorApprovesHimself()) {
            RequestApproval(QStringLiteral("GuaZhang"));
            if (ResultFlag.isEmpty() || ResultFlag == u"n")
                return;
        }
    }
    // An approved charge above the credit left keeps the amount typed.
    m_logic.recordRoom(i, amount, Approver.isEmpty() ? ctx().operatorName() : Approver, room.roomId,
                       room.gktsn, room.ktsn);
    paintKindButton(i);
    showPaymentTotals(QStringLiteral("KFCheck"));
}

void TFrmXD_Checkout::btnClearClick()
{
    // Clears the payments but not the discounts, so the due stays as reckoned. The buttons are
    // repainted after the rows are cleared, since their captions come from the rows.
    m_logic.ClearPayments();
    for (int i = 0; i < btnGcheck.size(); ++i)
        paintKindButton(i);
    setMoney(EdtAcceptMoney, Money());
    setMoney(EdtReturnMoney, Money());
}

void TFrmXD_Checkout::writePreviewRow()
{
    // Copies the window's figures into the bill row that the printed bill is prepared from. It
    // relies on the last successful reckoning, because m_totals and RoundingAmount come from
    // there. leave cancels an edit that is still open on the row.
    Dataset& row = m_logic.qryCheck;
    const auto put = [&](const char* f, Money m) {
        row.setValue(QLatin1String(f), m.roundedTo(2).toSqlValue());
    };
    row.setValue(QStringLiteral("AgioVipType"), ClientKind);
    row.setValue(QStringLiteral("AgioVipID"), CardNo);
    row.setValue(QStringLiteral("AgioAuditor"),
                 Approver.isEmpty() ? ctx().operatorName() : Approver);
    row.setValue(QStringLiteral("DishCardSn"), m_logic.TagNo);
    row.setValue(QStringLiteral("Operator"), ctx().operatorName());
    put("FeeMoney", fieldMoney(dbFeeMoney));
    put("InvoiceMoney", fieldMoney(dbInvoice));
    put("InGiftsMoney", fieldMoney(DbInGiftsMoney));
    put("OutGiftsMoney", fieldMoney(DbOutGiveGifts));
    put("AppendMoney", fieldMoney(dbAppendMoney));
    put("SumMoney", fieldMoney(dbSumMoney));
    // Written without put, which would round a rate of 0.875 to two decimals.
    row.setValue(QStringLiteral("AgioRate"), fieldMoney(EdtCashAgioRate).toSqlValue());
    // A base of 75 at rate 0.9 gives 7.50. The unrounded base of m_totals is used rather than its
    // field.
    put("AgioMoney", m_totals.rateBase.times(Money::fromInt(1) - fieldMoney(EdtCashAgioRate)));
    put("CashAgioMoney", fieldMoney(dbCashAgioMoney));
    put("LtGiveMoney", RoundingAmount);
    put("AgioZsSumMoney", fieldMoney(dbAgioZsMoney));
    put("DepositaMoney", fieldMoney(EdtItemCheckMoney));
    put("RealMoney", fieldMoney(EdtRealMoney));
    put("FrmKFMoney", fieldMoney(EdtAcceptMoney));
    put("ReturnMoney", fieldMoney(EdtReturnMoney));
    row.setValue(QStringLiteral("CheckoutDate"), CurBusinessDate);
    row.setValue(QStringLiteral("CheckoutTime"),
                 ctx().clock().now().toString(QStringLiteral("HH:mm")));
    row.setValue(QStringLiteral("CurPosName"), MachineName);
    row.setValue(QStringLiteral("RiceMarketName"), CurShiftName);
}

void TFrmXD_Checkout::btnBillFormatClick()
{
    if (fieldMoney(dbSumMoney) < Money()) {
        ctx().prompt().info(QStringLiteral("总金额不能小于0!"));
        return;
    }
    pgc->setCurrentWidget(tbPreview);
    // The row has to be written before ShowBill prepares the report, or the preview would show the
    // bill as it was last read.
    writePreviewRow();
    ShowBill();
}

QString TFrmXD_Checkout::billTitle() const
{
    // Each settlement of the bill is a bill of its own: a second one keeps the first's file.
    const int times = m_logic.qryCheck.isOpen() && !m_logic.qryCheck.isEmpty()
                          ? m_logic.qryCheck.value(QStringLiteral("CheckOutTimes")).toInt()
                          : 0;
    // A bill with no settlement counted yet is numbered 1, the same as after its first; a count of
    // 2 ends the title with 2.
    return QStringLiteral("结帐单-%1-%2").arg(BillKey).arg(std::max(times, 1));
}

void TFrmXD_Checkout::ShowBill(const QString& mode)
{
    // m_bill keeps the prepared bill for both the preview and the printer. Any mode but
    // "PrintCheck" stops at the preview; a printer failure is logged and shown, and the preview
    // stays usable.
    m_bill = m_logic.prepareBill();
    frPreview->setReport(m_bill);
    if (mode != u"PrintCheck")
        return;
    try {
        m_printer->print(m_bill, 1, billTitle());
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("printing a takeaway bill"), e);
        ctx().prompt().error(QString::fromUtf8(e.what()));
    }
}

void TFrmXD_Checkout::btnDesBillClick()
{
    QString path;
    // This call is made for the path of the layout file, which the designer opens. The bill is
    // prepared again after the designer closes, so that changes to the layout show in the preview.
    m_logic.prepareBill(&path);
    TFrmRpt_ReportDesign designer(ctx(), path, m_logic.reportData(), this);
    ctx().dialogs().exec(designer);
    ShowBill();
}

void TFrmXD_Checkout::btnReturnClick()
{
    pgc->setCurrentWidget(tbFirst);
    focusReceived();
}

// Posts the bill first and does the rest only when that succeeded. A bill that was refused stays
// open with its fields and payments as they are.
bool TFrmXD_Checkout::Settle(bool print)
{
    if (!m_posting) {
        ctx().prompt().info(QStringLiteral("结帐过账尚未接入,本单未结帐!"));
        return false;
    }
    if (!m_posting->Post(*this))
        return false;
    // Must be set before accept, which leads to leave: undoCardChanges would otherwise take back
    // the card's prices on a bill that has been written.
    m_settled = true;
    Result = ResultFlag = QStringLiteral("y");
    OpenCashDrawer(QStringLiteral("n"));
    if (print) {
        // The row is filled again so that the printout has the figures that were just settled,
        // whether or not a preview was opened.
        writePreviewRow();
        m_bill = m_logic.prepareBill();
        try {
            m_printer->print(m_bill, m_logic.printCopies(), billTitle());
        } catch (const std::exception& e) {
            // The bill is already written at this point, so a printer failure is reported and the
            // window still closes as settled.
            LogCaughtError(QStringLiteral("printing a takeaway bill"), e);
            ctx().prompt().error(QString::fromUtf8(e.what()));
        }
    }
    accept();
    return true;
}

bool TFrmXD_Checkout::OpenCashDrawer(const QString& mode)
{
    QString message;
    // "y" stands for the cashier's own button, while Settle passes "n". A message is shown
    // whatever the return value.
    const bool opened = m_logic.OpenCashDrawer(mode == u"y", &message);
    if (!message.isEmpty())
        ctx().prompt().info(message);
    return opened;
}

void TFrmXD_Checkout::PrintVisualCardText()
{
    // Without text there is nothing to write and the device is not addressed.
    if (CardPrintText.isEmpty())
        return;
    // The device logs its own failures; a card that cannot be written never stops a checkout.
    try {
        WriteVisualCard(ctx(), CardPrintText);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("writing the member card's text"), e);
    }
}

void TFrmXD_Checkout::btnChangeBanCiClick()
{
    // The approval comes before the chooser opens; a refusal changes nothing.
    RequestApproval(QStringLiteral("ChangeBanCi"));
    if (ResultFlag.isEmpty() || ResultFlag == u"n")
        return;
    TFrmPub_ChoiceBanCi chooser(ctx(), this);
    chooser.BusinessDate = CurBusinessDate;
    chooser.ShiftName = CurShiftName;
    ctx().dialogs().exec(chooser);
    // The date and shift change in this window alone. The posting and the printed bill take them
    // from here, so the choice holds for this settlement.
    if (chooser.Answer == u"y") {
        CurBusinessDate = chooser.ChosenDate;
        CurShiftName = chooser.ChosenShift;
        writeTitle();
    }
    focusReceived();
}

void TFrmXD_Checkout::btnPkAgioClick()
{
    // The card dialog is opened only once the head office database is open, since the card type's
    // rules are read from there as well.
    if (!ctx().headOffice().isOpen() && !ctx().pubDm().openHeadOffice()) {
        ctx().prompt().warn(QStringLiteral("网络问题,不能连接总店数据库!"));
        return;
    }
    TFrmCY_CheckByCard dlg(ctx(), this);
    dlg.BusinessDate = CurBusinessDate;
    ctx().dialogs().exec(dlg);
    const CardChoice card = dlg.Result;
    if (!card.chosen()) {
        // Giving up clears the kind, so btnGcheckClick stops a card payment and the coupon gate
        // treats the guest as an ordinary one. The other card fields keep their earlier values.
        ClientKind.clear();
        focusReceived();
        return;
    }
    CardNo = card.cardNo;
    ClientKind = card.cardKind;
    CardCreditFlag = card.mayOwe;
    CardLimit = card.available;
    CardBalance = card.balance;
    CardRate = card.agioRate;
    AttachCardNo = card.attachedCard;
    CardTypeId = card.cardTypeId;
    CardPreAuth = card.preAuthorised;
    // Checked after the card was stored: a rate outside 0 to 1 is refused here, but the card stays
    // known for payments.
    if (CardRate < Money() || CardRate > Money::fromInt(1)) {
        ctx().prompt().info(QStringLiteral("折扣率不能小于0或大于1!"));
        focusReceived();
        return;
    }
    // A bill without items has nothing to discount, so the rate and the card type's rules are
    // passed over.
    if (m_logic.qryBuyItem.isEmpty()) {
        focusReceived();
        return;
    }
    // The received money the window proposed on opening, all in cash and untouched since,
    // is a proposal still: it follows the card's prices.
    const Money dueBefore = fieldMoney(EdtRealMoney);
    // Evaluated before anything below changes the due. One cent typed differently, or a payment of
    // another kind, makes the received amount the cashier's own, and it is then left alone.
    const bool proposed = m_logic.localSetting(QStringLiteral("isAutoWriteGetMoney")) == u"y" &&
                          m_logic.qryCheck.text(QStringLiteral("isCheckOut")) != u"y" &&
                          m_logic.PaidInOtherKinds(kCash).isZero() &&
                          m_logic.receivedMoney() == dueBefore &&
                          fieldMoney(EdtAcceptMoney) == dueBefore;
    const bool rateAllowed =
        CardRateAllowed(ReadIniValue(QStringLiteral("Member"), QStringLiteral("isNotAgioAtCheck")),
                        ClientKind, CardBalance);
    CardTypeBinding binding;
    if (!CardTypeId.isEmpty() && ClientKind != u"YhkCard")
        binding = ReadCardTypeBinding(ctx().headOffice(), CardTypeId);
    // A type that binds item-type rates never gives the whole-bill rate; a card the
    // setting refuses it gets nothing more either (the card stays remembered).
    if (!(binding.found && binding.bindsRates)) {
        if (!rateAllowed) {
            focusReceived();
            return;
        }
        EdtCashAgioRate->setText(rateText(CardRate));
    }
    if (binding.found && (binding.bindsRates || binding.bindsItems)) {
        CardRuleRequest rq;
        rq.ktsn = BillKey;
        rq.moduleCode = ctx().moduleCode();
        rq.cardTypeId = CardTypeId;
        rq.cardNo = CardNo;
        rq.operatorName = ctx().operatorName();
        rq.binding = binding;
        rq.bill = billAsRead();
        // Keeps the bill as it was before the rules ran, for undoCardChanges to hand over when the
        // window is left unsettled. The changed lines are merged into those of earlier cards, so
        // one undo covers them together.
        m_cardBill = rq.bill;
        MergeCardLineChanges(m_cardChanges, ApplyCardTypeRules(ctx().branch(), rq));
        // The bill read again after its lines changed starts from the rate 1.
        LoadBill();
    }
    // If 100 was proposed and the card brings the due to 88, the received amount becomes 88 and
    // the cash row follows. A refused reckoning leaves both as they were.
    if (RecalcTotals() && proposed && fieldMoney(EdtRealMoney) != dueBefore) {
        setMoney(EdtAcceptMoney, fieldMoney(EdtRealMoney));
        RecalcCash();
    }
    if (ClientKind == u"IdCard") {
        const int i = m_logic.rowOf(QStringLiteral("IdCard"));
        // The card is noted with 0.00 even though nothing has been charged to it yet. A row
        // already in use keeps the card and amount it was recorded with.
        if (i >= 0 && !m_logic.PaymentTable.at(i).used()) {
            PaymentRow& row = m_logic.PaymentTable[i];
            row.Amount = QStringLiteral("0.00");
            row.KeyOperator = ctx().operatorName();
            row.VipType = QStringLiteral("IdCard");
            row.VipID = CardNo;
            row.VipPriorValue = CardBalance.toString(2);
            row.AttachVipID = AttachCardNo;
        }
    }
    focusReceived();
}

void TFrmXD_Checkout::FieldEntered(QLineEdit* field)
{
    // The received amount has no bearing on the due, so the cash row and the change are worked out
    // without a full reckoning.
    if (field == EdtAcceptMoney) {
        RecalcCash();
        return;
    }
    if (field->text().trimmed().isEmpty())
        field->setText(field == EdtCashAgioRate ? QStringLiteral("1") : QStringLiteral("0.00"));
    // On a refusal the focus stays on the field RecalcTotals chose, instead of moving on past the
    // wrong entry.
    if (!RecalcTotals())
        return;
    // Enter leads from the surcharge to the rate, the amount discount, the coupons and then the
    // received amount. Any other field goes straight to the received amount.
    QWidget* next = field == dbAppendMoney     ? static_cast<QWidget*>(EdtCashAgioRate)
                    : field == EdtCashAgioRate ? static_cast<QWidget*>(dbCashAgioMoney)
                    : field == dbCashAgioMoney ? static_cast<QWidget*>(DbInGiftsMoney)
                                               : static_cast<QWidget*>(EdtAcceptMoney);
    next->setFocus();
}

CardBillState TFrmXD_Checkout::billAsRead() const
{
    return CardBillAsRead(m_logic.qryCheck, MachineName);
}

// Takes back the line changes made by card rules, unless the bill was settled. The list is emptied
// only after the undo succeeded. A failure is logged and shown but not passed on, because this
// runs while the window is closing.
void TFrmXD_Checkout::undoCardChanges()
{
    if (m_settled || m_cardChanges.isEmpty())
        return;
    try {
        UndoCardLineChanges(ctx().branch(), BillKey, m_cardBill, m_cardChanges);
        m_cardChanges.clear();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("undoing the card discount of bill ") + BillKey, e);
        ctx().prompt().error(QStringLiteral("会员卡折扣未能撤销: ") + QString::fromUtf8(e.what()));
    }
}

void TFrmXD_Checkout::FormClose()
{
    // A close may come through here or through done; both call leave, and m_left makes the
    // clean-up run once.
    leave();
    TFrmPub_UntLogoForm::FormClose();
}

void TFrmXD_Checkout::done(int result)
{
    leave();
    TFrmPub_UntLogoForm::done(result);
}

void TFrmXD_Checkout::leave()
{
    // While FormShow is still loading, nothing is cleaned up and m_left stays unset, so a later
    // call can still do the work.
    if (m_left || Showing)
        return;
    m_left = true;
    undoCardChanges();
    // Drops figures that writePreviewRow put into the bill row and that are still being edited.
    if (m_logic.qryCheck.isEditing())
        m_logic.qryCheck.cancel();
    try {
        if (poleOn())
            PoleDisplayClear(ctx().devices().poleDisplay(),
                             m_logic.localSetting(QStringLiteral("ClientShowType")));
    } catch (const std::exception& e) {
        // A display that does not answer is only logged, so it cannot keep the window open.
        LogCaughtError(QStringLiteral("resetting the pole display"), e);
    }
}

void TFrmXD_Checkout::keyPressEvent(QKeyEvent* event)
{
    // A key that arrives at the window itself runs through the same shortcuts as one caught on its
    // way to a child; the base class gets what they leave over.
    if (!eventFilter(this, event))
        TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmXD_Checkout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TFrmPub_UntLogoForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Compared by the character and not by the key code, so the number pad and the main keyboard
    // both work. The four signs are taken before any field sees them, which means a minus cannot
    // be typed into an amount.
    if (text == u"+") {
        guard([this] { Settle(true); });
        return true;
    }
    if (text == u"-") {
        guard([this] { Settle(false); });
        return true;
    }
    if (text == u"/") {
        guard([this] { btnChangeBanCiClick(); });
        return true;
    }
    // Swallowed without any action, so the character does not end up in a field.
    if (text == u"*")
        return true;
    switch (key->key()) {
    case Qt::Key_End:
        guard([this] { btnBillFormatClick(); });
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F12:
        guard([this] { btnPkAgioClick(); });
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in an editable field confirms that field. On a button or a read-only field it
        // falls through to the base class.
        if (auto* field = qobject_cast<QLineEdit*>(watched); field && !field->isReadOnly()) {
            guard([this, field] { FieldEntered(field); });
            return true;
        }
        // The rounding list has already reckoned the totals when its selection changed, so Enter
        // just moves on.
        if (watched == CbxLtMoney) {
            EdtAcceptMoney->setFocus();
            return true;
        }
        break;
    default:
        break;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
