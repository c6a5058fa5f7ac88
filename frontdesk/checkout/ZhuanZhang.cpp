/*
 * Shows two dialogs that move charges from one tag to another and leaves the lookups, bill locks
 * and database writes to their logic objects. In the partial transfer, Enter in a tag field looks
 * the tag up, the first tag's lines fill two grids, and the boxes ticked there collect in one set
 * of keys that feeds the counters, the question and the final move. The grids are rebuilt from the
 * logic's lists, so a lookup has to come before ticking. The merge dialog has no lists: a single
 * routine checks both fields, takes the bills, asks, moves, optionally prints a voucher and gives
 * the bills back on every way out.
 */
#include "ZhuanZhang.h"

#include "CheckoutWidgets.h"
#include "services/DataServices.h"
#include "ui/GridTexts.h"
#include "ui/TouchParts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

namespace {

QString zzNumber(const QVariant& v, int decimals = 2)
{
    return Money::fromVariant(v).toString(decimals);
}

} // namespace

// ---- partial transfer ----------------------------------------------------------------

TFrmOv_ZhuanZhangDetail::TFrmOv_ZhuanZhangDetail(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmOv_ZhuanZhangDetail"));
    setWindowTitle(QStringLiteral("锁牌转帐"));
    // Enter is the lookup key in both tag fields, handled in eventFilter().
    setEnterMovesFocus(false);
    useTouchFont(this);
    EdtFirstHand = touchField(this, QStringLiteral("EdtFirstHand"));
    EdtSecondHand = touchField(this, QStringLiteral("EdtSecondHand"));
    EdtFirstHand->installEventFilter(this);
    EdtSecondHand->installEventFilter(this);
    LblFirstInfo = new QLabel(this);
    LblFirstInfo->setObjectName(QStringLiteral("LblFirstInfo"));
    LblSecondInfo = new QLabel(this);
    LblSecondInfo->setObjectName(QStringLiteral("LblSecondInfo"));
    RbItems = new QRadioButton(QStringLiteral("转消费"), this);
    RbItems->setObjectName(QStringLiteral("RbItems"));
    RbDeposits = new QRadioButton(QStringLiteral("转押金"), this);
    RbDeposits->setObjectName(QStringLiteral("RbDeposits"));
    // Checked before the toggled signal is connected, because ModeChange() uses the grids and
    // PgGrids, which do not exist yet at this point.
    RbItems->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(RbItems);
    group->addButton(RbDeposits);
    // Connecting one button is enough: in an exclusive group RbItems toggles on a switch in either
    // direction. By the time its signal arrives RbDeposits already has its new state, so
    // depositsMode() answers for the new mode. Connecting both would run ModeChange() twice for
    // each switch.
    connect(RbItems, &QRadioButton::toggled, this, [this] { guard([this] { ModeChange(); }); });

    GrdItems =
        checkoutTable(this, QStringLiteral("GrdItems"),
                      {QStringLiteral("选择"), QStringLiteral("锁牌号"), QStringLiteral("场所"),
                       QStringLiteral("赠送"), QStringLiteral("项目名"), QStringLiteral("单位"),
                       QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("折扣率"),
                       QStringLiteral("小费"), QStringLiteral("推销员"), QStringLiteral("下单员"),
                       QStringLiteral("时间")});
    GrdPayments =
        checkoutTable(this, QStringLiteral("GrdPayments"),
                      {QStringLiteral("选择"), QStringLiteral("锁牌号"), QStringLiteral("场所"),
                       QStringLiteral("结算方式"), QStringLiteral("结算金额"),
                       QStringLiteral("汇率"), QStringLiteral("收据单号"), QStringLiteral("收银员"),
                       QStringLiteral("收银机"), QStringLiteral("备注")});
    for (QTableWidget* grid : {GrdItems, GrdPayments})
        connect(grid, &QTableWidget::itemChanged, this, [this, grid](QTableWidgetItem* item) {
            // itemChanged also fires for changes made by code, so filling a grid would otherwise
            // count as ticking. Column 0 is the one with the boxes; the other columns hold text.
            if (m_filling || item->column() != 0)
                return;
            // The key travels with the box itself, so the handler needs neither the row number nor
            // the logic's list, and the same code serves order lines and payments.
            const QString key = item->data(Qt::UserRole).toString();
            if (item->checkState() == Qt::Checked)
                m_chosen.insert(key);
            else
                m_chosen.remove(key);
            Q_UNUSED(grid);
            showCounters();
        });
    PgGrids = new QStackedWidget(this);
    PgGrids->setObjectName(QStringLiteral("PgGrids"));
    // The first page added becomes the current one, which matches RbItems being checked at the
    // start.
    PgGrids->addWidget(GrdItems);
    PgGrids->addWidget(GrdPayments);

    EdtCount = touchField(this, QStringLiteral("EdtCount"));
    EdtMoney = touchField(this, QStringLiteral("EdtMoney"));
    // Both figures are computed by showCounters(), and typing over them would not change what is
    // moved.
    EdtCount->setReadOnly(true);
    EdtMoney->setReadOnly(true);
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("PgDn 转帐确定"), 170, 60);
    BtnCancel = touchButton(this, QStringLiteral("BtnCancel"), QStringLiteral("Esc 放弃"), 150, 60);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("第一个锁牌号"), this), 0, 0);
    top->addWidget(EdtFirstHand, 0, 1);
    top->addWidget(LblFirstInfo, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("第二个锁牌号"), this), 1, 0);
    top->addWidget(EdtSecondHand, 1, 1);
    top->addWidget(LblSecondInfo, 1, 2);
    top->setColumnStretch(2, 1);
    auto* modes = new QHBoxLayout;
    modes->addWidget(RbItems);
    modes->addWidget(RbDeposits);
    modes->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("转帐笔数"), this));
    bottom->addWidget(EdtCount);
    bottom->addWidget(new QLabel(QStringLiteral("转帐金额"), this));
    bottom->addWidget(EdtMoney);
    bottom->addStretch();
    bottom->addWidget(BtnOk);
    bottom->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(modes);
    layout->addWidget(PgGrids, 1);
    layout->addLayout(bottom);
    resize(1200, 700);
    // Needs EdtCount and EdtMoney to exist; with nothing ticked yet the count starts at 0.
    showCounters();
}

TFrmOv_ZhuanZhangDetail::~TFrmOv_ZhuanZhangDetail() = default;

// The radio button is the only record of the mode. The grid shown, the totals and the transfer all
// ask here, so they cannot disagree.
bool TFrmOv_ZhuanZhangDetail::depositsMode() const
{
    return RbDeposits->isChecked();
}

void TFrmOv_ZhuanZhangDetail::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtFirstHand->setFocus();
}

// The bills go back when the window closes, whether the transfer was made or given up.
// releaseLocks() also forgets both tags, so the later call from the logic's destructor finds
// nothing left to release.
void TFrmOv_ZhuanZhangDetail::FormClose()
{
    guard([this] { m_logic.releaseLocks(); });
    TFrmPub_UntLogoForm::FormClose();
}

// Catches Enter before the field sees it. Returning true ends the event there; passed on, it could
// reach the dialog and press its default button. Other keys, and Enter elsewhere, go to the base
// form.
bool TFrmOv_ZhuanZhangDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterKeyPress(event)) {
        if (watched == EdtFirstHand) {
            guard([this] { EdtFirstHandEnter(); });
            return true;
        }
        if (watched == EdtSecondHand) {
            guard([this] { EdtSecondHandEnter(); });
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

void TFrmOv_ZhuanZhangDetail::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_PageDown) {
        guard([this] { BtnOkClick(); });
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Gives an empty text for a tag that was not found, so a failed lookup also wipes the details of
// the tag shown before.
QString TFrmOv_ZhuanZhangDetail::tagInfo(const TransferTag& t)
{
    if (!t.found())
        return {};
    return QStringLiteral("客单类:") + billKindCaption(t.billKind) + QStringLiteral("  客人姓名:") +
           t.linkman + QStringLiteral("  入场:") + t.entered;
}

void TFrmOv_ZhuanZhangDetail::EdtFirstHandEnter()
{
    // An empty field leaves the previous lookup, its lines and its ticks as they are.
    if (EdtFirstHand->text().trimmed().isEmpty())
        return;
    // The old ticks are keys of the previous tag's lines. Left in the set, they would still be
    // counted in EdtCount, while the amount, summed over the new lists, would leave them out.
    m_chosen.clear();
    const QString refused = m_logic.lookupFirst(EdtFirstHand->text());
    LblFirstInfo->setText(tagInfo(m_logic.first));
    // Redrawn before the refusal is reported: lookupFirst() has emptied its lists by then, so the
    // grids must not go on showing lines of a tag that is no longer held.
    showGrids();
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        return;
    }
    EdtSecondHand->setFocus();
}

// The target has no lines on show, so changing it keeps the ticks. A cashier can pick the lines
// first and correct the second tag afterwards.
void TFrmOv_ZhuanZhangDetail::EdtSecondHandEnter()
{
    if (EdtSecondHand->text().trimmed().isEmpty())
        return;
    const QString refused = m_logic.lookupSecond(EdtSecondHand->text());
    LblSecondInfo->setText(tagInfo(m_logic.second));
    if (!refused.isEmpty())
        ctx().prompt().info(refused);
}

void TFrmOv_ZhuanZhangDetail::ModeChange()
{
    // Both grids share one set of keys. Clearing it on a switch keeps order line keys out of a
    // payment transfer and the reverse, and showGrids() then redraws the boxes unticked.
    m_chosen.clear();
    PgGrids->setCurrentWidget(depositsMode() ? GrdPayments : GrdItems);
    showGrids();
}

// Changing the check state raises itemChanged, and the handler set up in the constructor updates
// m_chosen and the counters. A row outside the grid has no item and is ignored.
void TFrmOv_ZhuanZhangDetail::setTicked(int row, bool on)
{
    QTableWidget* grid = depositsMode() ? GrdPayments : GrdItems;
    if (auto* item = grid->item(row, 0))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Rebuilds both grids from the logic's lists, the hidden one too, so that a later switch of page
// finds current rows. The boxes are set from m_chosen, which stays the authority on what is
// ticked.
void TFrmOv_ZhuanZhangDetail::showGrids()
{
    // Silences the itemChanged handler while boxes are created and set; it must be false again
    // before the cashier can click.
    m_filling = true;
    auto tick = [](QTableWidget* grid, int r, const QString& key, bool on) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        // This key is what the handler reads back, so it must be the same field that total() and
        // transfer() compare: buyitemlsh for order lines, checkoutdetailid for payments.
        item->setData(Qt::UserRole, key);
        grid->setItem(r, 0, item);
    };
    const QList<QVariantMap>& items = m_logic.items;
    GrdItems->setRowCount(int(items.size()));
    for (int r = 0; r < items.size(); ++r) {
        const QVariantMap& l = items[r];
        const QString key = l.value("buyitemlsh").toString();
        tick(GrdItems, r, key, m_chosen.contains(key));
        // The 12 texts follow the order of the headings after the box, so text c goes to column c
        // + 1. The quantity is shown in full, while the amount leaves out the given part: 3
        // ordered with 1 given shows 3.00 but is charged as 2.
        const QStringList cells{
            l.value("roomdetailsn").toString(), l.value("placename").toString(),
            flagCaption(l.value("isgive").toString()), l.value("dishname").toString(),
            l.value("unitid").toString(),       zzNumber(l.value("number")),
            zzNumber(l.value("price")),         zzNumber(l.value("agiorate")),
            zzNumber(l.value("feemoney")),      l.value("salername").toString(),
            l.value("operator").toString(),     l.value("buydishtime").toString()};
        for (int c = 0; c < cells.size(); ++c)
            checkoutCell(GrdItems, r, c + 1, cells[c]);
    }
    const QList<QVariantMap>& pays = m_logic.payments;
    GrdPayments->setRowCount(int(pays.size()));
    for (int r = 0; r < pays.size(); ++r) {
        const QVariantMap& l = pays[r];
        const QString key = l.value("checkoutdetailid").toString();
        tick(GrdPayments, r, key, m_chosen.contains(key));
        // Nine texts for the columns after the box. The rate gets four decimals because two would
        // hide part of it: 0.9215 would read 0.92.
        const QStringList cells{
            l.value("roomdetailsn").toString(),  l.value("placename").toString(),
            l.value("checktypename").toString(), zzNumber(l.value("realmoney")),
            zzNumber(l.value("tormbrate"), 4),   l.value("ysdh").toString(),
            l.value("operator").toString(),      l.value("curposname").toString(),
            l.value("memo").toString()};
        for (int c = 0; c < cells.size(); ++c)
            checkoutCell(GrdPayments, r, c + 1, cells[c]);
    }
    m_filling = false;
    showCounters();
}

// The count comes from the set and the amount from the logic's lists, so both agree only while the
// set holds keys of the list now in use. That is why a new first tag and a change of mode clear
// it.
void TFrmOv_ZhuanZhangDetail::showCounters()
{
    EdtCount->setText(QString::number(m_chosen.size()));
    EdtMoney->setText(m_logic.total(depositsMode(), m_chosen).toString(2));
}

void TFrmOv_ZhuanZhangDetail::BtnOkClick()
{
    const int count = int(m_chosen.size());
    // The texts are passed in as they stand now, so a tag typed over after its lookup is caught
    // here, before anything is asked.
    const QString refused = m_logic.check(EdtFirstHand->text(), EdtSecondHand->text(), count);
    if (!refused.isEmpty()) {
        ctx().prompt().info(refused);
        return;
    }
    // This amount is from the lists as they were read and serves the question only; transfer()
    // adds up its own from the rows it moves.
    const Money total = m_logic.total(depositsMode(), m_chosen);
    if (!ctx().prompt().ask(m_logic.question(count, total), Prompt::Icon::Question))
        return;
    // On a failure the window stays open with its ticks and tags, so the cashier can try again or
    // look the tag up anew.
    const QString failed = m_logic.transfer(depositsMode(), m_chosen);
    if (!failed.isEmpty()) {
        ctx().prompt().info(failed);
        return;
    }
    accept();
}

// ---- merge-and-empty ---------------------------------------------------------------

TFrmOv_ZhuanZhangNullHand::TFrmOv_ZhuanZhangNullHand(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx),
      m_system(std::make_unique<SystemTicketPrinter>()), m_printer(m_system.get())
{
    setObjectName(QStringLiteral("TFrmOv_ZhuanZhangNullHand"));
    setWindowTitle(QStringLiteral("空牌转帐"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    LabFirst = checkoutLabel(this, QStringLiteral("LabFirst"), QStringLiteral("原锁牌号"));
    LabSecond = checkoutLabel(this, QStringLiteral("LabSecond"), QStringLiteral("目标锁牌号"));
    EdtFirst = touchField(this, QStringLiteral("EdtFirst"));
    EdtSecond = touchField(this, QStringLiteral("EdtSecond"));
    BtnMerge =
        touchButton(this, QStringLiteral("BtnMerge"), QStringLiteral("F8 并单空牌"), 180, 60);
    BtnTransferAll = touchButton(this, QStringLiteral("BtnTransferAll"),
                                 QStringLiteral("F9  消费全部转单"), 200, 60);
    BtnCancel = touchButton(this, QStringLiteral("BtnCancel"), QStringLiteral("Esc 取消"), 150, 60);
    // The caption is a button that opens the number pad for its field. this->ctx() is spelled out
    // because plain ctx would name the constructor's parameter, which the lambda does not capture.
    connect(LabFirst, &QPushButton::clicked, this,
            [this] { guard([this] { checkoutNumberPad(this->ctx(), this, EdtFirst); }); });
    connect(LabSecond, &QPushButton::clicked, this,
            [this] { guard([this] { checkoutNumberPad(this->ctx(), this, EdtSecond); }); });
    connect(BtnMerge, &QPushButton::clicked, this, [this] { guard([this] { BtnMergeClick(); }); });
    connect(BtnTransferAll, &QPushButton::clicked, this,
            [this] { guard([this] { BtnTransferAllClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(LabFirst, 0, 0);
    grid->addWidget(EdtFirst, 0, 1);
    grid->addWidget(LabSecond, 1, 0);
    grid->addWidget(EdtSecond, 1, 1);
    auto* notes = new QLabel(
        QStringLiteral("并单空牌：原锁牌号先走，留给目标锁牌号结帐，原锁牌号处于空牌状态，\n"
                       "原锁牌号团体实体一起并入目标锁牌号\n"
                       "转单：原锁牌号的所有消费项目转给目标锁牌号，原锁牌号还处于开牌状态"),
        this);
    notes->setObjectName(QStringLiteral("LblNotes"));
    notes->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnMerge);
    buttons->addWidget(BtnTransferAll);
    buttons->addStretch();
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(notes);
    layout->addLayout(buttons);
    resize(720, 380);
}

TFrmOv_ZhuanZhangNullHand::~TFrmOv_ZhuanZhangNullHand()
{
    // move() gives its bills back itself, so usually nothing is held here. An exception must not
    // leave a destructor, hence it is logged instead.
    try {
        m_logic.releaseLocks();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("releasing the merge's bills"), e);
    }
}

void TFrmOv_ZhuanZhangNullHand::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtFirst->setFocus();
}

void TFrmOv_ZhuanZhangNullHand::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F8) {
        guard([this] { BtnMergeClick(); });
        return;
    }
    if (event->key() == Qt::Key_F9) {
        guard([this] { BtnTransferAllClick(); });
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

// Runs the whole sequence for both buttons and returns true only once the move is committed, which
// is what lets the callers close the window.
bool TFrmOv_ZhuanZhangNullHand::move(ZhuanZhangNullHandLogic::Kind kind)
{
    using Kind = ZhuanZhangNullHandLogic::Kind;
    const bool merge = kind == Kind::MergeAndEmpty;
    // Releases the bills on each way out: a refusal, a "no" to the question, a failed move, an
    // exception or success. It is set up before prepare(), which may take the first bill and then
    // refuse because of the second.
    struct Release {
        ZhuanZhangNullHandLogic& l;
        ~Release() { l.releaseLocks(); }
    } release{m_logic};
    const QString refused = m_logic.prepare(kind, EdtFirst->text(), EdtSecond->text());
    if (!refused.isEmpty()) {
        // A busy bill is told from other refusals by this wording, so the two busy messages in
        // prepare() must keep it, or they would appear as plain information.
        const bool warn = refused.contains(QStringLiteral("请稍候"));
        if (warn)
            ctx().prompt().warn(refused);
        else
            ctx().prompt().info(refused);
        return false;
    }
    if (!ctx().prompt().ask(merge ? QStringLiteral("确认要并单空牌吗?")
                                  : QStringLiteral("确认要消费全部转单吗?"),
                            Prompt::Icon::Warning))
        return false;
    const QString failed = m_logic.run(kind, EdtFirst->text(), EdtSecond->text());
    if (!failed.isEmpty()) {
        ctx().prompt().info(failed);
        return false;
    }
    ctx().prompt().info(merge ? QStringLiteral("并单空牌成功!") : QStringLiteral("转单成功!"));
    QString printerName;
    // From here on the move is committed. The bills are still held while the voucher prints, since
    // release lives until the function returns.
    if (m_logic.voucherWanted(&printerName)) {
        TicketJob job = m_logic.voucher(kind, EdtFirst->text(), EdtSecond->text());
        // m_printer is a plain pointer: a printer passed to setPrinter() stays owned by its caller
        // and must outlive its use here.
        job.printer = m_printer->choose(printerName);
        try {
            m_printer->print(job);
        } catch (const std::exception& e) {
            // A printing error is logged and shown but does not turn the result into false. The
            // charges have already moved, and leaving the window open would invite a second
            // attempt.
            LogCaughtError(QStringLiteral("printing the transfer voucher"), e);
            ctx().prompt().error(QString::fromUtf8(e.what()));
        }
    }
    return true;
}

void TFrmOv_ZhuanZhangNullHand::BtnMergeClick()
{
    if (move(ZhuanZhangNullHandLogic::Kind::MergeAndEmpty)) {
        // Set before accept() so that whoever reacts to the closing reads the new value.
        Result = QStringLiteral("y");
        accept();
    }
}

void TFrmOv_ZhuanZhangNullHand::BtnTransferAllClick()
{
    // Result keeps its "n" here, which tells the caller that the original tag was not emptied.
    if (move(ZhuanZhangNullHandLogic::Kind::TransferAll))
        accept();
}

} // namespace korvane
