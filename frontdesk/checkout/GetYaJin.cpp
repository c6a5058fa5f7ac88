/*
 * Takes a deposit for an open tag, stores it as a payment row and, if configured, prints a
 * voucher. FormShow loads the payment kinds and any preset tag and amount; RoomIDEnter looks the
 * tag up and keeps the result in m_tag, which BtnOkClick requires before it writes. The row starts
 * from CheckoutRecords::newRow and is stored by m_logic.writeDeposit. The combo box index is also
 * the index into m_kinds, so the two must be filled together and in the same order. Result becomes
 * "y" only after the deposit is stored, and DepositId then holds what writeDeposit returned.
 */
#include "GetYaJin.h"
#include "frontdesk/ordering/LineEditsLogic.h"

#include "services/DataServices.h"
#include "services/SerialNumbers.h"
#include "ui/FilledField.h"
#include "ui/NumKeypad.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

// Locking a field also empties it, so a card number typed for a bank card is not saved with
// another payment kind chosen afterwards.
void yaJinReadOnly(QLineEdit* e, bool readOnly)
{
    e->setReadOnly(readOnly);
    e->setStyleSheet(readOnly ? QStringLiteral("background: rgb(234, 234, 234);")
                              : QStringLiteral("background: white;"));
    if (readOnly)
        e->clear();
}

} // namespace

TFrmOv_GetYaJin::TFrmOv_GetYaJin(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx)
{
    setObjectName(QStringLiteral("TFrmOv_GetYaJin"));
    setWindowTitle(QStringLiteral("缴纳押金"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    LabRoomID = touchButton(this, QStringLiteral("LabRoomID"), QStringLiteral("锁牌号"), 110, 48);
    LabRoomID->setFlat(true);
    EdtRoomID = touchField(this, QStringLiteral("EdtRoomID"));
    EdtRoomID->setPlaceholderText(QStringLiteral("感应锁牌或输入锁牌号回车"));
    CmbCheckType = new QComboBox(this);
    CmbCheckType->setObjectName(QStringLiteral("CmbCheckType"));
    CmbCheckType->setMinimumHeight(48);
    EdtMoney = touchField(this, QStringLiteral("EdtMoney"));
    EdtRate = touchField(this, QStringLiteral("EdtRate"));
    // For display only: the stored rate comes from the chosen kind, not from this text.
    EdtRate->setReadOnly(true);
    EdtCardCode = touchField(this, QStringLiteral("EdtCardCode"));
    EdtLsh = touchField(this, QStringLiteral("EdtLsh"));
    EdtSJDH = touchField(this, QStringLiteral("EdtSJDH"));
    EdtMemo = touchField(this, QStringLiteral("EdtMemo"));
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("PgDn 确定"), 150, 64);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 放弃"), 150, 64);
    // These two fields give Enter a meaning of their own, handled in eventFilter.
    for (QLineEdit* e : {EdtRoomID, EdtSJDH})
        e->installEventFilter(this);

    connect(LabRoomID, &QPushButton::clicked, this,
            [this] { guard([this] { LabRoomIDClick(); }); });
    connect(CmbCheckType, &QComboBox::currentIndexChanged, this, [this](int i) { ChooseKind(i); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(LabRoomID, EdtRoomID);
    form->addRow(QStringLiteral("付款方式"), CmbCheckType);
    form->addRow(QStringLiteral("金额"), EdtMoney);
    form->addRow(QStringLiteral("汇率"), EdtRate);
    form->addRow(QStringLiteral("卡号"), EdtCardCode);
    form->addRow(QStringLiteral("流水单号"), EdtLsh);
    form->addRow(QStringLiteral("收据单号"), EdtSJDH);
    form->addRow(QStringLiteral("备注"), EdtMemo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(560, 600);
}

void TFrmOv_GetYaJin::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // A deposit is money taken in a business day and a shift, like any payment.
    EnsureBusinessDate();
    // Set at each showing, so leaving with Esc reports that no deposit was taken.
    Result = QStringLiteral("n");
    m_kinds = m_logic.depositKinds();
    {
        // Clearing and filling the box changes its index and would call ChooseKind halfway
        // through. With signals blocked, it runs once below, on the finished list.
        const QSignalBlocker block(CmbCheckType);
        CmbCheckType->clear();
        for (const PaymentKind& k : std::as_const(m_kinds))
            CmbCheckType->addItem(k.name, k.id);
        CmbCheckType->setCurrentIndex(m_kinds.isEmpty() ? -1 : 0);
    }
    ChooseKind(CmbCheckType->currentIndex());
    EdtRoomID->setText(RoomDetailSN);
    fillForTyping(EdtMoney, YaJinMoney.isZero() ? QString() : YaJinMoney.toString(2));
    // A preset tag is looked up at once, as if Enter had been pressed. RoomIDEnter moves the focus
    // itself, so the receipt field must get it afterwards.
    if (!RoomDetailSN.trimmed().isEmpty()) {
        RoomIDEnter();
        EdtSJDH->setFocus();
    } else {
        EdtRoomID->setFocus();
    }
}

// Index -1, an empty list, shows no rate and locks both card fields. Going from one bank card kind
// to another keeps what was typed in them.
void TFrmOv_GetYaJin::ChooseKind(int index)
{
    const bool valid = index >= 0 && index < m_kinds.size();
    EdtRate->setText(valid ? m_kinds[index].rate.toString(4) : QString());
    const bool bank = valid && m_kinds[index].bankCard;
    yaJinReadOnly(EdtCardCode, !bank);
    yaJinReadOnly(EdtLsh, !bank);
}

void TFrmOv_GetYaJin::RoomIDEnter()
{
    // A failed lookup also replaces the earlier tag, so BtnOkClick refuses until a tag is found
    // again.
    m_tag = m_logic.findOpenTag(EdtRoomID->text());
    if (!m_tag.found) {
        ctx().prompt().info(QStringLiteral("该锁牌没开牌,请重输!"));
        EdtRoomID->setFocus();
        return;
    }
    RoomDetailSN = m_tag.roomDetailSn;
    KTSN = m_tag.ktsn;
    EdtMoney->setFocus();
}

void TFrmOv_GetYaJin::LabRoomIDClick()
{
    TFrmPub_NumberKeyboard pad(ctx(), this);
    ctx().dialogs().exec(pad);
    // "n" or an empty text means nothing was entered on the pad; the field and the tag found
    // before stay as they are.
    if (pad.InputText.isEmpty() || pad.InputText == u"n")
        return;
    EdtRoomID->setText(pad.InputText);
    RoomIDEnter();
}

void TFrmOv_GetYaJin::BtnOkClick()
{
    // The tag looked up must still be the one in the field (typed over after Enter: no).
    const QString typed = EdtRoomID->text().trimmed();
    // The typed text is looked up again and the two results are compared. If tag 101 was looked up
    // and 102 then typed without Enter, the tags differ and nothing is written.
    if (typed.isEmpty() || !m_tag.found || m_tag.roomDetailSn != RoomDetailSN ||
        m_logic.findOpenTag(typed).roomDetailSn != m_tag.roomDetailSn) {
        ctx().prompt().info(QStringLiteral("请输入锁牌号回车!"));
        EdtRoomID->setFocus();
        return;
    }
    const int index = CmbCheckType->currentIndex();
    // The index is -1 when no payment kinds were loaded.
    if (index < 0 || index >= m_kinds.size()) {
        ctx().prompt().info(QStringLiteral("请选择付款方式!"));
        EdtMoney->setFocus();
        return;
    }
    bool ok = false;
    const Money amount = Money::fromString(EdtMoney->text().trimmed(), &ok);
    // Text that is not a number and zero share this message; "-5" passes here and is stopped by
    // the next check.
    if (!ok || amount.isZero()) {
        ctx().prompt().info(QStringLiteral("请输入金额!"));
        EdtMoney->setFocus();
        return;
    }
    if (amount < Money()) {
        ctx().prompt().info(QStringLiteral("金额不能小于等于0!"));
        EdtMoney->setFocus();
        return;
    }
    const PaymentKind& kind = m_kinds[index];
    CheckoutDetailRow row = CheckoutRecords::newRow(ctx(), m_tag.ktsn, m_tag.roomDetailSn,
                                                    CurBusinessDate, CurShiftName);
    row.checkTypeId = kind.id;
    row.checkTypeName = kind.name;
    row.toRmbRate = kind.rate;
    // The amount stays in the kind's currency with its rate beside it: 100.00 at rate 0.9 counts
    // as 90.00 in the bill's received money.
    row.realMoney = amount;
    // vipType is left empty, so paymentSummaryOf does not print this card number.
    row.vipId = EdtCardCode->text().trimmed();
    row.bankLsh = EdtLsh->text().trimmed();
    row.memo = EdtMemo->text();
    try {
        // A typed receipt number is used as it is, and no serial number is drawn for it.
        if (!EdtSJDH->text().trimmed().isEmpty()) {
            row.ysdh = EdtSJDH->text().trimmed();
        } else {
            // The voucher number of a station's clock may be another station's too: the
            // shared daily counter gives yymmdd and nine digits no other station has.
            const QString serial =
                nextSerial(ctx().branch(), QStringLiteral("YJ"), ctx().clock().now().date(), 9);
            // Drops the two letters "YJ" from the front, leaving only the digits.
            row.ysdh = serial.mid(2);
        }
        DepositId = m_logic.writeDeposit(row);
    } catch (const OrderBillMovedOn& e) {
        // After either error the window stays open with its fields as typed and Result still "n",
        // so the cashier can try again.
        ctx().prompt().info(e.message());
        return;
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("taking a deposit for tag %1").arg(row.roomDetailSn), e);
        ctx().prompt().info(QStringLiteral("收押金操作失败!"));
        return;
    }
    ctx().prompt().info(QStringLiteral("收押金操作成功!"));
    const Dataset& config = ctx().cyDm().qrySys_Config;
    // Only "y" prints; without a configuration row the deposit is stored and no voucher is made.
    if (config.isOpen() && !config.isEmpty() &&
        config.text(QStringLiteral("isPrintYjd")).trimmed() == u"y") {
        // A printer supplied from outside takes the place of the window's own system printer.
        TicketPrinter& printer = Printer ? *Printer : m_systemPrinter;
        // The voucher shows the amount as typed: "100" prints as 100, not 100.00.
        TicketJob job = Voucher(m_logic.hotelName(), row, EdtMoney->text().trimmed());
        job.printer = printer.defaultPrinter();
        try {
            printer.print(job);
        } catch (const std::exception& e) {
            // The deposit stands; only the voucher is missing.
            LogCaughtError(QStringLiteral("printing the deposit voucher"), e);
            ctx().prompt().info(QString::fromStdString(e.what()));
        }
    }
    // Also reached when printing failed. The money is already booked, and reporting "n" could lead
    // to the deposit being taken twice.
    Result = QStringLiteral("y");
    accept();
}

// Only builds the job; the caller chooses the printer. The receipt number and time come from the
// row, so both must be filled in first.
TicketJob TFrmOv_GetYaJin::Voucher(const QString& hotelName, const CheckoutDetailRow& row,
                                   const QString& amountShown)
{
    TicketJob job;
    job.title = QStringLiteral("押金交易凭证");
    job.bold = true;
    job.bodyPointSize = 12;
    job.lines = {
        {0, 13, QStringLiteral("  ") + hotelName},
        {2, 12, QStringLiteral("  押金交易凭证")},
        {4, 12, QString(52, u'-')},
        {6, 12, QStringLiteral("锁 牌 号:") + row.roomDetailSn},
        {8, 12, QStringLiteral("押金金额:") + amountShown},
        {10, 12, QStringLiteral("结算方式:") + row.checkTypeName},
        {12, 12, QStringLiteral("收据单号:") + row.ysdh},
        {14, 12, QStringLiteral("收 银 员:") + row.operatorName},
        {16, 12, QStringLiteral("    时间:") + row.checkoutTime},
        {18, 12, QStringLiteral("客人签名:")},
    };
    return job;
}

void TFrmOv_GetYaJin::keyPressEvent(QKeyEvent* event)
{
    // PgDn and Esc do the same as the two buttons whose captions name them, and are not passed on
    // to the base form.
    if (event->key() == Qt::Key_PageDown) {
        guard([this] { BtnOkClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

bool TFrmOv_GetYaJin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isEnterKeyPress(event)) {
        if (watched == EdtRoomID) {
            if (!EdtRoomID->text().trimmed().isEmpty())
                guard([this] { RoomIDEnter(); });
            // Enter is consumed even when the field is empty; passed on, it could reach the dialog
            // and press its default button.
            return true;
        }
        if (watched == EdtSJDH) {
            EdtMemo->setFocus();
            return true;
        }
    }
    return TFrmPub_UntLogoForm::eventFilter(watched, event);
}

} // namespace korvane
