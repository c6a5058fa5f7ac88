/*
 * Runs two cashier dialogs that hand their queries to HandLockLogic. The unlock dialog looks up a
 * tag on Enter or OK, shows who holds the bill, asks when needed, and closes with Result "y" once
 * the unlock has gone through. The finance dialog loads a tag's bill into qryHand and copies it to
 * the grid, where column 2 is a tick box. A tick travels back through itemChanged into qryHand and
 * stays pending until the row is left, another bill is loaded or the dialog closes. m_filling
 * keeps the grid's own filling from being taken for ticks.
 */
#include "HandLock.h"

#include "CheckoutWidgets.h"
#include "services/DataServices.h"
#include "ui/TouchParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvane {

// ---- abnormal unlock -------------------------------------------------------------------

TFrmSN_ExceptUnLockHand::TFrmSN_ExceptUnLockHand(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx, m_unused)
{
    setObjectName(QStringLiteral("TFrmSN_ExceptUnLockHand"));
    setWindowTitle(QStringLiteral("异常解锁"));
    // Enter in the tag field confirms through eventFilter, so it must not move the focus as well.
    setEnterMovesFocus(false);
    useTouchFont(this);
    LabHand = checkoutLabel(this, QStringLiteral("LabHand"), QStringLiteral("请输入锁牌号"));
    EdtHand = touchField(this, QStringLiteral("EdtHand"));
    EdtHand->installEventFilter(this);
    LblLockInfo = new QLabel(this);
    LblLockInfo->setObjectName(QStringLiteral("LblLockInfo"));
    LblLockInfo->setWordWrap(true);
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("Enter 确定"), 150, 60);
    BtnCancel = touchButton(this, QStringLiteral("BtnCancel"), QStringLiteral("Esc 取消"), 150, 60);
    // Button handlers run inside guard, as do the key handlers, because the lookup and unlock
    // behind them can raise database errors.
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(LabHand, &QPushButton::clicked, this,
            [this] { guard([this] { checkoutNumberPad(this->ctx(), this, EdtHand); }); });

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(LabHand);
    row->addWidget(EdtHand, 1);
    layout->addLayout(row);
    layout->addWidget(LblLockInfo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);
    resize(520, 260);
}

void TFrmSN_ExceptUnLockHand::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtHand->setFocus();
}

bool TFrmSN_ExceptUnLockHand::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the key press here; passed on, the same Enter could be handled a second
    // time by the dialog.
    if (watched == EdtHand && isEnterKeyPress(event)) {
        guard([this] { BtnOkClick(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// The lookup runs afresh on each confirm, so the lock shown and asked about is the one found for
// the text now in the field. Leaving at any early return keeps Result at "n" and the dialog open
// for another tag.
void TFrmSN_ExceptUnLockHand::BtnOkClick()
{
    const std::optional<UnlockTarget> target = m_logic.findForUnlock(EdtHand->text());
    if (!target) {
        // Clears the lock line of an earlier tag, which would otherwise stand beside a number that
        // was not found.
        LblLockInfo->clear();
        ctx().prompt().info(QStringLiteral("锁牌未处于开牌状态!"));
        EdtHand->setFocus();
        return;
    }
    // The holder and the time are joined as found, so if just one of them is recorded the other
    // part stays blank.
    LblLockInfo->setText(target->locked() ? QStringLiteral("加锁收银机: ") + target->holder +
                                                QStringLiteral("    加锁时间: ") + target->since
                                          : QStringLiteral("该锁牌未加锁"));
    // The question comes up only for a lock not held by this station. A free bill, or one locked
    // here, goes straight on to unlock, which still writes its log row.
    if (m_logic.needsQuestion(*target) &&
        !ctx().prompt().ask(HandLockLogic::question(*target), Prompt::Icon::Warning)) {
        EdtHand->setFocus();
        return;
    }
    // Caught here and not left to guard, so the operator gets a plain failure message while the
    // detail goes to the error log. The dialog stays open and the unlock can be tried again.
    try {
        m_logic.unlock(*target);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("abnormal unlock of a bill"), e);
        ctx().prompt().info(QStringLiteral("操作失败!"));
        return;
    }
    Result = QStringLiteral("y");
    accept();
}

// ---- finance lock ----------------------------------------------------------------------

TFrmOv_CwLockHand::TFrmOv_CwLockHand(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx, qryHand)
{
    setObjectName(QStringLiteral("TFrmOv_CwLockHand"));
    setWindowTitle(QStringLiteral(
        "财务锁 －> 财务锁单后，对应锁牌在所有营业场所不能下单；只能在总台收银处能下单"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    LabHand = checkoutLabel(this, QStringLiteral("LabHand"), QStringLiteral("输锁牌号"));
    EdtHand = touchField(this, QStringLiteral("EdtHand"));
    EdtHand->installEventFilter(this);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 退出"), 150, 60);
    // The order of these thirteen captions is fixed: showList fills the cells by position, and the
    // tick handler and setTicked rely on the finance lock being column 2.
    DbGridHand =
        checkoutTable(this, QStringLiteral("DbGridHand"),
                      {QStringLiteral("序号"), QStringLiteral("单类型"), QStringLiteral("财务锁"),
                       QStringLiteral("锁牌号"), QStringLiteral("客单号"), QStringLiteral("客姓名"),
                       QStringLiteral("客来源"), QStringLiteral("客类型"), QStringLiteral("日期"),
                       QStringLiteral("时间"), QStringLiteral("销售员"), QStringLiteral("开单员"),
                       QStringLiteral("备注")});
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(LabHand, &QPushButton::clicked, this,
            [this] { guard([this] { checkoutNumberPad(this->ctx(), this, EdtHand); }); });
    // itemChanged fires for a change in any cell, including those made by showList, so both the
    // filling flag and the column are tested. The grid row is used directly as the qryHand row,
    // which holds only while the grid keeps the dataset's order.
    connect(DbGridHand, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (m_filling || item->column() != 2)
            return;
        guard([&] { m_logic.setFinanceLock(item->row(), item->checkState() == Qt::Checked); });
    });
    connect(DbGridHand, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int old, int) {
                // Leaving a row posts its tick, as a bound grid does.
                if (row != old && !m_filling)
                    guard([this] { m_logic.post(); });
            });

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(LabHand);
    bar->addWidget(EdtHand);
    bar->addStretch();
    bar->addWidget(BtnExit);
    layout->addLayout(bar);
    layout->addWidget(DbGridHand, 1);
    resize(1100, 560);
}

void TFrmOv_CwLockHand::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    EdtHand->setFocus();
}

void TFrmOv_CwLockHand::FormClose()
{
    // The last ticked row has not been left when the dialog closes, so its tick is still pending
    // and would be lost without this post.
    guard([this] { m_logic.post(); });
    TFrmPub_UntLogoForm::FormClose();
}

bool TFrmOv_CwLockHand::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdtHand && isEnterKeyPress(event)) {
        guard([this] { EdtHandEnter(); });
        return true;
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

// Focus returns to the field before anything else, so the next tag can be entered whatever the
// outcome. If the tag is not open, the previous list stays on screen and its pending tick stays
// pending.
void TFrmOv_CwLockHand::EdtHandEnter()
{
    const QString text = EdtHand->text().trimmed();
    EdtHand->setFocus();
    if (text.isEmpty())
        return;
    if (!m_logic.loadFinanceBill(text)) {
        ctx().prompt().info(QStringLiteral("该锁牌没开牌!"));
        return;
    }
    showList();
}

// Setting the check state raises itemChanged, which carries the value into qryHand. A row outside
// the grid has no item and is ignored, and setting the state it already has changes nothing.
void TFrmOv_CwLockHand::setTicked(int row, bool on)
{
    if (auto* item = DbGridHand->item(row, 2))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TFrmOv_CwLockHand::showList()
{
    // Held for the whole fill: new items raise itemChanged, and a shrinking row count can move the
    // current cell, which would otherwise post.
    m_filling = true;
    DbGridHand->setRowCount(qryHand.rowCount());
    // Field names by grid column. The two nullptr entries are column 0, numbered at the end by
    // checkoutRowNumbers, and column 2, which gets a tick box instead of text.
    const char* const cols[] = {nullptr,   "isInphase",  nullptr,        "RoomDetailSN", "KTSN",
                                "Linkman", "CardTypeID", "CardTypeName", "RealDate",     "OpenTime",
                                "Deliver", "Operator",   "KeyAuditMemo"};
    for (int r = 0; r < qryHand.rowCount(); ++r) {
        for (int c = 1; c < 13; ++c) {
            if (!cols[c])
                continue;
            const QString v = qryHand.valueAt(r, QLatin1String(cols[c])).toString();
            checkoutCell(DbGridHand, r, c, c == 1 ? billKindCaption(v) : v);
        }
        auto* tick = new QTableWidgetItem;
        // The editable flag is left out, so the box can be ticked but no text typed into the cell.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Only "y" shows as ticked; "n", an empty value and NULL all show as clear.
        tick->setCheckState(qryHand.valueAt(r, QStringLiteral("IsToGo")).toString() == u"y"
                                ? Qt::Checked
                                : Qt::Unchecked);
        DbGridHand->setItem(r, 2, tick);
    }
    checkoutRowNumbers(DbGridHand);
    m_filling = false;
}

} // namespace korvane
