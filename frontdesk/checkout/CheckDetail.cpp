/*
 * Takes the payment of a bill in one or more parts. FormShow loads the payment kinds and the
 * amount due, the handlers keep kind, held card, rate and change in step, and BtnOkClick checks
 * the entry and books it through m_payment. HeldCard is shared by all of them: it may come from
 * the caller or from the card dialog, and choosing a kind other than stored value or credit drops
 * it. A part payment lowers RecMoney and leaves the dialog open for the next one. Result turns "y"
 * and PaymentIds grows with each booked part, so both matter to the caller even when the dialog is
 * cancelled afterwards.
 */
#include "CheckDetail.h"

#include "CheckByCard.h"
#include "services/DataServices.h"
#include "ui/FilledField.h"
#include "ui/KeyAudit.h"
#include "ui/TouchParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace korvane {

namespace {

Money detailFieldMoney(const QLineEdit* e)
{
    return Money::fromString(e->text().trimmed());
}

// The grey of a box the cashier cannot type in comes from the dialog's style sheet, so the
// box keeps its type size when it turns editable again.
void detailReadOnly(QLineEdit* e, bool readOnly)
{
    e->setReadOnly(readOnly);
    // Qt does not re-evaluate a style sheet's property selector when the property changes;
    // unpolish followed by polish makes it apply the readOnly rule again.
    e->style()->unpolish(e);
    e->style()->polish(e);
}

} // namespace

TFrmOv_CheckDetail::TFrmOv_CheckDetail(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntLogoForm(ctx, parent), m_logic(ctx), m_payment(ctx)
{
    setObjectName(QStringLiteral("TFrmOv_CheckDetail"));
    setWindowTitle(QStringLiteral("结帐收款"));
    setEnterMovesFocus(false);
    useTouchFont(this);
    // A style sheet of its own would drop the boxes to the desktop's type: it names the size.
    setStyleSheet(QStringLiteral("QLineEdit { font-size: %1pt; } QLineEdit[readOnly=\"true\"] "
                                 "{ background: rgb(234, 234, 234); }")
                      .arg(font().pointSize()));
    EdtRoomID = touchField(this, QStringLiteral("EdtRoomID"));
    EdtCheckType = new QComboBox(this);
    EdtCheckType->setObjectName(QStringLiteral("EdtCheckType"));
    EdtCheckType->setMinimumHeight(48);
    EdtRecMoney = touchField(this, QStringLiteral("EdtRecMoney"));
    EdtAllMoney = touchField(this, QStringLiteral("EdtAllMoney"));
    EdtToRmbRate = touchField(this, QStringLiteral("EdtToRmbRate"));
    EdtReturnMoney = touchField(this, QStringLiteral("EdtReturnMoney"));
    EdtCardCode = touchField(this, QStringLiteral("EdtCardCode"));
    EdtSJDH = touchField(this, QStringLiteral("EdtSJDH"));
    EdtShouQuanDH = touchField(this, QStringLiteral("EdtShouQuanDH"));
    EdtMemo = touchField(this, QStringLiteral("EdtMemo"));
    // These boxes are filled by code only. They are more than display, though: BtnOkClick and
    // AllMoneyChanged read the amount due back from EdtRecMoney.
    for (QLineEdit* e : {EdtRoomID, EdtRecMoney, EdtToRmbRate, EdtReturnMoney})
        detailReadOnly(e, true);
    LblCardInfo = new QLabel(this);
    LblCardInfo->setObjectName(QStringLiteral("LblCardInfo"));
    LblCardInfo->setWordWrap(true);
    LblCardInfo->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    BtnOk = touchButton(this, QStringLiteral("BtnOk"), QStringLiteral("PgDn 确定"), 150, 64);
    BtnExit = touchButton(this, QStringLiteral("BtnExit"), QStringLiteral("Esc 放弃"), 150, 64);
    BtnCard = touchButton(this, QStringLiteral("BtnCard"), QStringLiteral("F9 积分卡"), 150, 64);

    // This signal also fires when code changes the index. Code that must not run ChooseKind, which
    // can drop the held card, therefore blocks the box's signals first.
    connect(EdtCheckType, &QComboBox::currentIndexChanged, this,
            [this](int i) { guard([this, i] { ChooseKind(i); }); });
    // The change shown may leave what an amount holds while the tendered money is typed.
    connect(EdtAllMoney, &QLineEdit::textChanged, this, [this] { guard([this] { AllMoneyChanged(); }); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnCard, &QPushButton::clicked, this,
            [this] { guard([this] { ReadPaymentCard(QStringLiteral("JiFenCard")); }); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("锁牌号"), EdtRoomID);
    form->addRow(QStringLiteral("付款方式"), EdtCheckType);
    form->addRow(QStringLiteral("应收"), EdtRecMoney);
    form->addRow(QStringLiteral("实收"), EdtAllMoney);
    form->addRow(QStringLiteral("汇率"), EdtToRmbRate);
    form->addRow(QStringLiteral("找零"), EdtReturnMoney);
    form->addRow(QStringLiteral("信用卡号"), EdtCardCode);
    form->addRow(QStringLiteral("收据单号"), EdtSJDH);
    form->addRow(QStringLiteral("流水单号"), EdtShouQuanDH);
    form->addRow(QStringLiteral("备注"), EdtMemo);
    auto* info = new QLabel(QStringLiteral("应收帐户信息"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnCard);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(info);
    layout->addWidget(LblCardInfo);
    layout->addLayout(buttons);
    resize(620, 720);
}

void TFrmOv_CheckDetail::FormShow()
{
    TFrmPub_UntLogoForm::FormShow();
    // Every payment belongs to a business day and a shift, or the handover never sees it.
    EnsureBusinessDate();
    m_kinds = m_logic.paymentKinds();
    {
        // Filling the box would otherwise run ChooseKind for the first kind and clear a card the
        // caller passed in before it is looked at below.
        const QSignalBlocker block(EdtCheckType);
        EdtCheckType->clear();
        for (const PaymentKind& k : std::as_const(m_kinds))
            EdtCheckType->addItem(k.name, k.id);
        EdtCheckType->setCurrentIndex(m_kinds.isEmpty() ? -1 : 0);
    }
    EdtAllMoney->setFocus();
    LblCardInfo->hide();
    const CardChoice held = HeldCard;
    if (!m_kinds.isEmpty() && (held.cardKind == u"IdCard" || held.cardKind == u"JiFenCard" ||
                               held.cardKind == u"JiCiCard" || held.cardKind == u"GuaZhang")) {
        // With a card from the caller the box moves to that card's kind, if there is any kind to
        // choose from.
        showCard();
        SelectPaymentKind(held.cardKind);
    }
    // Called by hand because the selection so far was made with signals blocked; it sets the rate
    // and the bank-card boxes.
    ChooseKind(EdtCheckType->currentIndex());
    Result = QStringLiteral("n");
    EdtRoomID->setText(RoomID);
    // The amount due is set only after ChooseKind has run, so the tendered box has to be filled
    // again below.
    EdtRecMoney->setText(RecMoney.toString(2));
    // ChooseKind leaves this box alone for the two kinds, so it is unlocked here: with a card
    // passed in by the caller the amount can be typed, whereas ReadPaymentCard locks it.
    if (HeldCard.cardKind == u"IdCard" || HeldCard.cardKind == u"GuaZhang")
        detailReadOnly(EdtAllMoney, false);
    fillForTyping(EdtAllMoney, RecMoney.toString(2));
}

// The pointer leads into m_kinds and holds only until FormShow loads the list again. It is null
// when nothing is selected.
const PaymentKind* TFrmOv_CheckDetail::currentKind() const
{
    const int i = EdtCheckType->currentIndex();
    return i >= 0 && i < m_kinds.size() ? &m_kinds[i] : nullptr;
}

void TFrmOv_CheckDetail::showCard()
{
    LblCardInfo->setText(HeldCard.summary == u"n" ? QString() : HeldCard.summary);
    LblCardInfo->show();
}

void TFrmOv_CheckDetail::SelectPaymentKind(const QString& checkTypeId)
{
    int found = -1;
    for (int i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds[i].id == checkTypeId) {
            found = i;
            break;
        }
    }
    // An id not in the list falls back to the last kind, and an empty list gives -1, no selection.
    // ChooseKind does not run, so the held card survives, but the caller must then bring the rate
    // and the bank-card boxes up to date itself.
    const QSignalBlocker block(EdtCheckType);
    EdtCheckType->setCurrentIndex(found >= 0 ? found : int(m_kinds.size()) - 1);
}

void TFrmOv_CheckDetail::setFieldsEditable(bool bankCard)
{
    detailReadOnly(EdtCardCode, !bankCard);
    detailReadOnly(EdtShouQuanDH, !bankCard);
}

void TFrmOv_CheckDetail::ChooseKind(int index)
{
    const PaymentKind* k = index >= 0 && index < m_kinds.size() ? &m_kinds[index] : nullptr;
    if (!k)
        return;
    // Only these two kinds keep the held card, because they are paid from it. Any other choice
    // drops the card, so a card read for one kind is not booked under another picked later.
    if (k->id != u"GuaZhang" && k->id != u"IdCard") {
        HeldCard.clear();
        LblCardInfo->hide();
        detailReadOnly(EdtAllMoney, false);
        // Another kind takes what is still due; what the guest hands over replaces it.
        fillForTyping(EdtAllMoney, EdtRecMoney->text());
    }
    setFieldsEditable(k->bankCard);
    EdtToRmbRate->setText(k->rate.toString(4));
    // Changing the rate box triggers no recalculation of its own, so the change is worked out
    // here.
    AllMoneyChanged();
    if (!EdtAllMoney->isReadOnly()) {
        EdtAllMoney->setFocus();
        EdtAllMoney->selectAll();
    }
}

void TFrmOv_CheckDetail::AllMoneyChanged()
{
    // The tendered money is in the currency of the payment kind, the amount due in that of the
    // bill. With 100 due, 20 at a rate of 7 shows a change of 40, and 10 shows -30, meaning 30 is
    // still missing.
    const Money rate = detailFieldMoney(EdtToRmbRate);
    EdtReturnMoney->setText(
        (detailFieldMoney(EdtAllMoney).times(rate) - detailFieldMoney(EdtRecMoney)).toString(2));
}

// Lets the card dialog fill HeldCard. The head office is opened first, because without it no card
// could be looked up.
void TFrmOv_CheckDetail::ReadPaymentCard(const QString& kind)
{
    if (!ctx().headOffice().isOpen() && !ctx().pubDm().openHeadOffice()) {
        ctx().prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
        return;
    }
    TFrmCY_CheckByCard dlg(ctx(), this);
    dlg.BusinessDate = CurBusinessDate;
    dlg.Mode = kind;
    ctx().dialogs().exec(dlg);
    HeldCard = dlg.Result;
    // Leaving the card dialog without a choice also drops a card held before. The payment kind
    // stays selected, and BtnOkClick then refuses stored value or credit until a card is held
    // again.
    if (!HeldCard.chosen()) {
        HeldCard.clear();
        LblCardInfo->clear();
        LblCardInfo->show();
        return;
    }
    showCard();
    // These two kinds switch the payment kind to match the card. A points or count card leaves the
    // kind as it is and stays held beside it until ChooseKind drops it.
    if (HeldCard.cardKind == u"IdCard" || HeldCard.cardKind == u"GuaZhang") {
        detailReadOnly(EdtAllMoney, true);
        SelectPaymentKind(HeldCard.cardKind);
        // Credit proposes the whole amount due. A stored-value card proposes what it can spend,
        // not what is due: 500 available with 100 pre-authorised gives 400, and BtnOkClick hands
        // that figure to bookedAmount together with the amount due.
        fillForTyping(EdtAllMoney, HeldCard.cardKind == u"GuaZhang"
                                       ? EdtRecMoney->text()
                                       : (HeldCard.available - HeldCard.preAuthorised).toString(2));
    }
    // SelectPaymentKind blocked the signal that would have run ChooseKind, so the rate and the
    // bank-card boxes are updated here.
    if (const PaymentKind* k = currentKind()) {
        EdtToRmbRate->setText(k->rate.toString(4));
        setFieldsEditable(k->bankCard);
    }
    if (!EdtAllMoney->isReadOnly()) {
        EdtAllMoney->setFocus();
        EdtAllMoney->selectAll();
    }
}

// Everything that can refuse comes before pay, so a refusal leaves nothing booked and the dialog
// open with the entry still in place. The order also decides which message the cashier sees first.
void TFrmOv_CheckDetail::BtnOkClick()
{
    const PaymentKind* kind = currentKind();
    auto refuse = [this](const QString& message, QWidget* focus) {
        ctx().prompt().info(message);
        focus->setFocus();
    };
    if (!kind)
        return refuse(QStringLiteral("请选择付款方式!"), EdtAllMoney);
    // Parsed with an ok flag, unlike detailFieldMoney, so text that is not an amount is refused
    // here and not silently booked.
    bool ok = false;
    const Money tendered = Money::fromString(EdtAllMoney->text().trimmed(), &ok);
    if (!ok || tendered.isZero())
        return refuse(QStringLiteral("请输入金额!"), EdtAllMoney);
    // Taken from the kind and not from the box, which shows it with four decimals only.
    const Money rate = kind->rate;
    if (rate <= Money())
        return refuse(QStringLiteral("当前结算方式的汇率不能小于等于0!"), EdtAllMoney);
    // A negative amount is possible but has to be confirmed; zero was already refused above.
    if (tendered < Money()) {
        if (!ctx().prompt().ask(QStringLiteral("输入为负数,确认是否继续"), Prompt::Icon::Warning))
            return;
    }
    if (const QString question =
            CheckDetailLogic::tenderQuestion(detailFieldMoney(EdtRecMoney), tendered, rate);
        !question.isEmpty() && !ctx().prompt().ask(question, Prompt::Icon::Warning)) {
        EdtAllMoney->setFocus();
        EdtAllMoney->selectAll();
        return;
    }
    // The kind can be picked by hand without any card, and a part payment clears the card but not
    // the kind, so the match is checked at every confirmation.
    if (kind->id == u"IdCard" && HeldCard.cardKind != u"IdCard")
        return refuse(QStringLiteral("请先刷充值会员卡!"), EdtCheckType);
    if (kind->id == u"GuaZhang" && HeldCard.cardKind != u"GuaZhang")
        return refuse(QStringLiteral("请先选择挂帐客户!"), EdtCheckType);
    // Money onto a stored-value card through a negative payment is a top-up by the back
    // door: only with a supervisor's approval.
    if (tendered < Money() && kind->id == u"IdCard" &&
        !RequestKeyAudit(ctx(), QStringLiteral("CardAudit"), this).approved())
        return refuse(QStringLiteral("充值卡负数收款未经审核,不能操作!"), EdtAllMoney);
    const bool charged = HeldCard.charged();
    if (charged && !ctx().headOffice().isOpen() && !ctx().pubDm().openHeadOffice())
        return refuse(QStringLiteral("网络问题,不能连接总店数据库!"), EdtAllMoney);

    // Both due and b are in the bill's currency, tendered and a in that of the payment kind: an a
    // of 20 at a rate of 7 makes b 140. The row stores a with its rate, while points and the
    // remainder are worked out from b.
    const Money due = detailFieldMoney(EdtRecMoney);
    const Money a = CheckDetailLogic::bookedAmount(due, tendered, rate);
    const Money b = a.times(rate);
    Money points;
    // Points are worked out only for a charged card, and before booking, so incomplete points
    // settings stop the payment and not just the points.
    if (charged) {
        const CheckDetailLogic::Points p = m_logic.pointsFor(b);
        if (!p.ok)
            return refuse(
                QStringLiteral("会员管理中的消费积分基准没有设置完整,请重新设置后再结帐!"),
                EdtAllMoney);
        points = p.points;
    }

    PaymentRequest rq;
    rq.row = CheckoutRecords::newRow(ctx(), KTSN, RoomID, CurBusinessDate, CurShiftName);
    rq.row.checkTypeId = kind->id;
    rq.row.checkTypeName = kind->name;
    rq.row.toRmbRate = rate;
    rq.row.vipType = HeldCard.chosen() ? HeldCard.cardKind : QString();
    // One field serves two uses: the number of the held card if there is one, otherwise the bank
    // card number typed.
    rq.row.vipId = HeldCard.chosen() ? HeldCard.cardNo : EdtCardCode->text().trimmed();
    rq.row.bankLsh = EdtShouQuanDH->text().trimmed();
    rq.row.realMoney = a;
    // An empty box leaves the value newRow put there.
    if (!EdtSJDH->text().trimmed().isEmpty())
        rq.row.ysdh = EdtSJDH->text().trimmed();
    rq.row.memo = EdtMemo->text();
    rq.row.billJiFen = points;
    rq.card = HeldCard;
    rq.points = points;
    const PaymentOutcome out = m_payment.pay(rq);
    // On failure Result, PaymentIds, RecMoney and the held card are unchanged, so the cashier can
    // correct the entry or try again.
    if (!out.ok()) {
        ctx().prompt().info(out.message);
        return;
    }
    Result = QStringLiteral("y");
    PaymentIds << out.paymentId;
    // Part payment: with 100 due and 10 booked at a rate of 7, 70 is paid and 30 remains. The card
    // is cleared, so a further part from a card needs it read again. EdtRecMoney must be updated
    // along with RecMoney, because the next confirmation takes the amount due from the box.
    if (!CheckDetailLogic::covers(due, tendered, rate)) {
        RecMoney = due - b;
        HeldCard.clear();
        LblCardInfo->hide();
        detailReadOnly(EdtAllMoney, false);
        EdtRecMoney->setText(RecMoney.toString(2));
        fillForTyping(EdtAllMoney, RecMoney.toString(2));
        EdtAllMoney->setFocus();
        EdtAllMoney->selectAll();
        return;
    }
    RecMoney = Money();
    // Worked out from the money handed over, not from the amount booked: 20 at a rate of 7 against
    // 100 due gives 40. The maximum keeps it from going below zero.
    ChangeGiven = std::max(Money(), tendered.times(rate) - due);
    accept();
}

void TFrmOv_CheckDetail::keyPressEvent(QKeyEvent* event)
{
    // Keys handled here return before the base form sees them, so its own reaction to Enter or Esc
    // does not run as well.
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter confirms like every dialog's; it never moves between the fields.
        guard([this] { BtnOkClick(); });
        return;
    case Qt::Key_F9:
        guard([this] { ReadPaymentCard(QStringLiteral("JiFenCard")); });
        return;
    case Qt::Key_Escape:
        // Nothing here takes back parts already booked; after one of them Result stays "y" and
        // PaymentIds still lists them.
        reject();
        return;
    default:
        break;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
