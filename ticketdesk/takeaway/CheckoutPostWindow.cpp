/*
 * Copies the checkout window's editors, bill data and payment rows into one CheckoutPostInput,
 * checks that copy, posts it and writes the outcome back to the window. Post switches the two
 * settle buttons off around post, which does the work in a fixed order: recalculation, blank
 * editors filled, copy taken, refusals, approval, gift rule, posting, card text. After inputOf has
 * run, the posting sees the copy and not the widgets, so a later correction has to be made in
 * both. A false return means nothing was settled and the cashier may try again.
 */
#include "CheckoutPostWindow.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "ticketdesk/checkout/XdCheckout.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace korvane {

namespace {

Money moneyOf(const QLineEdit* field)
{
    return Money::fromString(field->text().trimmed());
}

// Gives an empty text when the login row is not open, has no record or lacks the column, so the
// discount check still runs, with empty rights.
QString loginText(AppContext& ctx, const QString& column)
{
    Dataset& login = ctx.pubDm().qryLogin;
    return login.isOpen() && !login.isEmpty() && login.hasField(column) ? login.text(column).trimmed()
                                                                          : QString();
}

// The column name goes into the SQL text because a name cannot be bound, so callers must pass
// fixed names from code. The callers compare the answer with "y" or "n", and an empty setting is
// neither.
QString moduleText(AppContext& ctx, const QString& column)
{
    return ctx.branch()
        .scalar(QStringLiteral("SELECT %1 FROM CY_Config WHERE MokuanID = :m").arg(column),
                {{QStringLiteral("m"), ctx.moduleCode()}})
        .toString()
        .trimmed();
}

} // namespace

CheckoutPostInput XdCheckoutPost::inputOf(AppContext& ctx, TFrmXD_Checkout& w)
{
    CheckoutPostInput in;
    XdCheckoutLogic& logic = w.logic();
    in.billKey = w.BillKey;
    in.tagNo = logic.TagNo;
    in.clientKind = w.ClientKind.isEmpty() ? QStringLiteral("NorClient") : w.ClientKind;
    in.cardNo = w.CardNo;
    in.cardTypeId = w.CardTypeId;
    in.approver = w.Approver;
    in.operatorName = ctx.operatorName();
    in.machineName = w.MachineName.isEmpty() ? ctx.machineName() : w.MachineName;
    in.moduleCode = ctx.moduleCode();
    in.hotelId = ctx.branch()
                     .scalar(QStringLiteral("SELECT HotelID FROM Sys_System ORDER BY HotelID LIMIT 1"))
                     .toString()
                     .trimmed();
    in.businessDate = w.CurBusinessDate;
    in.shiftName = w.CurShiftName;
    in.now = ctx.clock().now();
    in.appendMoney = moneyOf(w.dbAppendMoney);
    in.sumMoney = moneyOf(w.dbSumMoney);
    in.jionAgioMoney = moneyOf(w.dbJionAgioMoney);
    in.cashAgioRate = moneyOf(w.EdtCashAgioRate);
    in.cashAgioMoney = moneyOf(w.dbCashAgioMoney);
    in.inGifts = moneyOf(w.DbInGiftsMoney);
    in.inGiftsMore = moneyOf(w.DbInGiftsMoreMoney);
    in.itemGiveMoney = moneyOf(w.dbItemGiveMoney);
    in.agioZsMoney = moneyOf(w.dbAgioZsMoney);
    in.deposit = moneyOf(w.EdtItemCheckMoney);
    in.realMoney = moneyOf(w.EdtRealMoney);
    in.acceptMoney = moneyOf(w.EdtAcceptMoney);
    in.returnMoney = moneyOf(w.EdtReturnMoney);
    in.feeMoney = moneyOf(w.dbFeeMoney);
    in.outGifts = moneyOf(w.DbOutGiveGifts);
    in.invoice = moneyOf(w.dbInvoice);
    in.roundingAmount = w.RoundingAmount;
    in.sums = logic.sums;
    in.wasSettled = logic.qryCheck.text(QStringLiteral("isCheckOut")) == u"y";
    in.checkOutTimes = logic.qryCheck.value(QStringLiteral("CheckOutTimes")).toInt();
    in.storedCksn = logic.qryCheck.text(QStringLiteral("CKSN"));
    in.payments = logic.PaymentTable;
    return in;
}

// The buttons are off while the approval and the posting run, so they cannot start a second settle
// of the same bill. After a success they stay off.
bool XdCheckoutPost::Post(TFrmXD_Checkout& w)
{
    w.btnPrintCheckBill->setEnabled(false);
    w.btnNoPrintCheckBill->setEnabled(false);
    const bool posted = post(w);
    if (!posted) {
        w.btnPrintCheckBill->setEnabled(true);
        w.btnNoPrintCheckBill->setEnabled(true);
    }
    return posted;
}

bool XdCheckoutPost::post(TFrmXD_Checkout& w)
{
    Prompt& prompt = m_ctx.prompt();
    if ((!moneyOf(w.dbAppendMoney).isZero() || !moneyOf(w.dbCashAgioMoney).isZero() ||
         !moneyOf(w.DbInGiftsMoney).isZero()) &&
        !w.RecalcTotals())
        return false;
    if (w.logic().qryCheck.text(QStringLiteral("isCheckOut")) == u"y")
        w.RecalcCash();
    // Both texts belong to one settle. Clearing them here keeps a refused attempt from leaving the
    // previous card's text in the window.
    w.CardPrintText.clear();
    w.CardValueText.clear();
    // Blank editors get neutral values before the copy is taken: 0 for the amounts here and 1, no
    // discount, for the rate below.
    for (QLineEdit* e : {w.dbAppendMoney, w.dbCashAgioMoney, w.DbInGiftsMoney, w.EdtItemCheckMoney}) {
        if (e->text().trimmed().isEmpty())
            e->setText(QStringLiteral("0"));
    }
    if (w.EdtCashAgioRate->text().trimmed().isEmpty())
        w.EdtCashAgioRate->setText(QStringLiteral("1"));
    if (w.CbxLtMoney->currentIndex() < 0)
        w.CbxLtMoney->setCurrentIndex(0);

    CheckoutPostInput in = inputOf(m_ctx, w);
    const QString refusal = CheckoutRefusal(in);
    if (!refusal.isEmpty()) {
        prompt.info(refusal);
        return false;
    }
    // The change is worked out again from the two amounts: 100.00 accepted for 86.50 gives 13.50.
    // The copy was taken earlier, so it needs the same value.
    w.EdtReturnMoney->setText((in.acceptMoney - in.realMoney).toString(2));
    in.returnMoney = in.acceptMoney - in.realMoney;

    if (DiscountNeedsApproval(in, loginText(m_ctx, QStringLiteral("isAgioAudit")),
                              Money::fromString(loginText(m_ctx, QStringLiteral("AgioRate"))),
                              moduleText(m_ctx, QStringLiteral("isAgioAudit")))) {
        w.RequestApproval(QStringLiteral("AgioRate"));
        if (w.Approver.isEmpty() || w.Approver == u"n" || w.ResultFlag == u"n")
            return false;
        // The approver's limit is a lowest rate: 160 paid on a total of 200 is 0.8, which a limit
        // of 0.85 refuses and one of 0.8 allows.
        if (EffectiveAgioRate(in) < w.EnteredAmount) {
            prompt.info(QStringLiteral("审核人的折扣权限不够!"));
            return false;
        }
    } else {
        // Without an approval the operator is recorded as approver, which also replaces a name
        // left from an earlier attempt.
        w.Approver = m_ctx.operatorName();
    }
    in.approver = w.Approver;

    // With 50 of gifts taken and 20 of them in inGiftsMore, 30 remain, so a module set to "n"
    // refuses to give out more. The editor is reset, so the next attempt passes this check.
    if (in.inGifts - in.inGiftsMore > Money() && moduleText(m_ctx, QStringLiteral("isGiveGifts")) == u"n" &&
        in.outGifts > Money()) {
        prompt.info(QStringLiteral("本单有赠劵折扣,后台不允许再赠送赠劵!"));
        w.DbOutGiveGifts->setText(QStringLiteral("0.00"));
        return false;
    }

    PostCheckout posting(m_ctx.branch(), m_ctx.headOffice(), m_ctx.clock());
    if (stageHook)
        posting.setStageHook(stageHook);
    const CheckoutPostResult r = posting.post(in);
    if (!r.posted) {
        if (!r.message.isEmpty())
            prompt.warn(r.message);
        return false;
    }
    w.CardValueText = r.cardValueText;
    w.CardPrintText = r.cardPrintText;
    w.logic().usedKindNames = r.usedKindNames.split(u' ', Qt::SkipEmptyParts);
    // The bill printed after the settle shows the checkout number.
    if (w.logic().qryCheck.isEditing()) {
        w.logic().qryCheck.setValue(QStringLiteral("CKSN"), r.cksn);
        // The count is the one read before posting plus this settle, so a first checkout goes from
        // 0 to 1.
        w.logic().qryCheck.setValue(QStringLiteral("CheckOutTimes"), in.checkOutTimes + 1);
        w.logic().qryCheck.setValue(QStringLiteral("CheckTypeName"), r.usedKindNames);
        w.logic().qryCheck.setValue(QStringLiteral("VipValueStr"), r.cardValueText);
    }
    if (!r.message.isEmpty())
        prompt.info(r.message);
    if (moduleText(m_ctx, QStringLiteral("isVisualCard")) == u"y" && !w.CardPrintText.isEmpty())
        w.PrintVisualCardText();
    return true;
}

} // namespace korvane
