/*
 * Changes a single order line in place (cancel, gift, discount, price, saler) or the seat text of
 * the whole bill. The Refusal and Ask methods judge a line from the values the window holds and
 * write nothing; the caller puts those questions first, as the write methods do not repeat them.
 * Each write opens a transaction, takes the bill with HoldForWrite and goes through a condition on
 * what was read, and a row that no longer fits ends in a thrown TakeawayRefusal before the commit.
 * Line edits leave the line in memory unchanged, while SetSeat also updates the bill object.
 */
#include "TakeawayLineEdits.h"

#include "TakeawayBill.h"
#include "TakeawayRows.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "db/Db.h"
#include "frontdesk/shell/DeskServices.h"

#include <QSqlQuery>

namespace korvane {

namespace {

const QString kChanged = QStringLiteral("该项目已被修改,请重新选择!");

} // namespace

TakeawayLineEditsLogic::TakeawayLineEditsLogic(AppContext& ctx, TakeawayBillLogic& bill)
    : m_ctx(ctx), m_db(ctx.branch()), m_bill(bill)
{
    loadSettings();
}

void TakeawayLineEditsLogic::loadSettings()
{
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT isItemCancelAudit, isItemCancel, isPrintToCF, isPrintToDL, "
                       "isOnBill, isPrintByCancel, isGiveAudit, isGiveReason FROM CY_Config "
                       "WHERE MokuanID = :m"),
        {{QStringLiteral("m"), m_bill.module}});
    // Cleared first, so a module without a CY_Config row ends with empty settings, which equal
    // neither "y" nor "n" in the checks below.
    settings = {};
    if (q.next()) {
        // The targets stand in the order of the selected columns and are filled by position. A new
        // setting needs the SELECT, this array and the loop's 8 changed together.
        QString* out[] = {&settings.itemCancelAudit, &settings.itemCancel, &settings.printToKitchen,
                          &settings.printToRunner,   &settings.onBill,     &settings.printByCancel,
                          &settings.giveAudit,       &settings.giveReason};
        for (int i = 0; i < 8; ++i)
            *out[i] = q.value(i).toString().trimmed();
    }
    // Emptied before the login row is read, so rights from an earlier load do not remain when no
    // one is logged in.
    operatorNorAudit.clear();
    operatorGiveItemAudit.clear();
    if (m_ctx.hasDataModules()) {
        Dataset& op = m_ctx.pubDm().qryLogin;
        if (op.isOpen() && !op.isEmpty()) {
            operatorNorAudit = op.text(QStringLiteral("isNorAudit")).trimmed();
            operatorGiveItemAudit = op.text(QStringLiteral("isGiveItemAudit")).trimmed();
        }
    }
}

// The common write of the line edits. The set text and the extra condition are joined into the SQL
// as they are, so the condition has to start with " AND". The values must not use the names "key"
// and "asnumber", which are filled in here.
void TakeawayLineEditsLogic::updateLine(const QVariantMap& line, const QString& set,
                                        const QVariantMap& values, const QString& condition)
{
    QVariantMap p = values;
    p.insert(QStringLiteral("key"), rowText(line, "BuyItemLsh"));
    // The quantity as read is part of the condition: if the window holds 2 and another station has
    // made it 3, no row matches.
    p.insert(QStringLiteral("asnumber"), rowMoney(line, "Number").toSqlValue());
    const int n = m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET ") + set +
                                QStringLiteral(" WHERE BuyItemLsh = :key AND isCancel = 'n' AND "
                                               "COALESCE(isCheckOut, 'n') <> 'y' AND Number = "
                                               ":asnumber") +
                                condition,
                            p);
    // Throwing, instead of returning a text, takes the caller out before its commit, so nothing
    // else in that transaction is kept.
    if (n != 1)
        throw TakeawayRefusal(kChanged);
}

QString TakeawayLineEditsLogic::cancelRefusal(const QVariantMap& line) const
{
    return rowText(line, "isCheckOut") == u"y" ? QStringLiteral("所选项目已结帐,请下单此项目冲红!")
                                               : QString();
}

bool TakeawayLineEditsLogic::cancelNeedsApprover(const QVariantMap& line) const
{
    // An approver comes into question only when itemCancel is "y". With printToKitchen "n" every
    // line then needs one. With "y" it is needed for a line already printed or one not meant for
    // the kitchen: isCpPrintEd "n" with isCpPrint "y" needs nobody. An empty printToKitchen needs
    // nobody either.
    if (settings.itemCancel != u"y")
        return false;
    if (settings.printToKitchen == u"n")
        return true;
    // A kitchen line not printed yet goes nowhere: cancelling it needs nobody.
    return settings.printToKitchen == u"y" &&
           (rowText(line, "isCpPrintEd") == u"y" || rowText(line, "isCpPrint") == u"n");
}

EditAsk TakeawayLineEditsLogic::cancelAsk(const QVariantMap& line) const
{
    // Authorisation takes precedence over a reason. An operator whose isNorAudit is "y" skips it
    // but may still be asked for the reason; an empty right does not count as "y".
    if (cancelNeedsApprover(line) && operatorNorAudit != u"y")
        return EditAsk::Authorisation;
    return settings.itemCancelAudit == u"y" ? EditAsk::Reason : EditAsk::Nothing;
}

// The line, its dependent lines and its set members are cancelled in one transaction. The returned
// flags only tell the caller what to print.
CancelPrints TakeawayLineEditsLogic::CancelLine(const QVariantMap& line, const QString& approver,
                                                const QString& reason)
{
    const QString key = rowText(line, "BuyItemLsh");
    const Params bill{{QStringLiteral("t"), m_bill.ktsn},
                      {QStringLiteral("k"), key},
                      {QStringLiteral("pos"), m_bill.machine}};
    {
        Db::Transaction tx(m_db);
        m_bill.HoldForWrite();
        // Number stays as it was; isCancel and Status '2' mark the line as cancelled. As
        // updateLine looks for isCancel = 'n', a second cancel of the same line matches no row and
        // is refused.
        updateLine(line,
                   QStringLiteral("isCpOutBill = CASE WHEN COALESCE(isCpPrintEd, 'n') <> 'y' THEN "
                                  "'y' ELSE 'n' END, isDlOutBill = CASE WHEN COALESCE(isDlPrint, "
                                  "'n') <> 'y' THEN 'y' ELSE 'n' END, Status = '2', isCancel = 'y', "
                                  "KeyAuditMemo = :r, KeyAuditOperator = :a, CurPosName = :pos, "
                                  "BuyDishTime = :time"),
                   {{QStringLiteral("r"), reason},
                    {QStringLiteral("a"), approver},
                    {QStringLiteral("pos"), m_bill.machine},
                    {QStringLiteral("time"), m_ctx.clock().now().toString(QStringLiteral("HH:mm"))}},
                   {});
        // Dependent lines outside a set go with their parent. The row count is not checked, since
        // a line may have none. Unlike the set members below, they keep their OutBill flags.
        m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET isCancel = 'y', Status = '2', CurPosName = "
                                 ":pos WHERE KTSN = :t AND ParentBuyItemSN = :k AND isItemOfSet = 'n'"),
                  bill);
        if (rowText(line, "DishTypeFlag") == u"SET")
            m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET isCancel = 'y', Status = '2', "
                                     "isCpOutBill = 'n', isDlOutBill = 'n', CurPosName = :pos WHERE "
                                     "KTSN = :t AND ParentBuyItemSN = :k AND isItemOfSet = 'y'"),
                      bill);
        tx.commit();
    }
    // Decided from the line as passed in, that is, with its print flags from before the cancel,
    // and only once the cancel is committed.
    CancelPrints out;
    if (settings.printByCancel == u"y") {
        // A print flag counts unless it is "n", so an empty one still leads to a slip. When the
        // kitchen prints, exactly one of the two forms is set: per part if onBill is "y", else per
        // line.
        if (rowText(line, "isCpPrintEd") != u"n" && rowText(line, "isCpPrint") != u"n" &&
            settings.printToKitchen == u"y") {
            out.kitchenPerPart = settings.onBill == u"y";
            out.kitchenPerLine = !out.kitchenPerPart;
        }
        out.runner = rowText(line, "isDlPrintEd") != u"n" && rowText(line, "isDlPrint") != u"n" &&
                     settings.printToRunner == u"y";
    }
    return out;
}

QString TakeawayLineEditsLogic::giveRefusal(const QVariantMap& line) const
{
    if (rowText(line, "isCheckOut") == u"y")
        return QStringLiteral("所选项目已结帐!");
    // Only an explicit "n" forbids the gift; an empty isCanGive lets it pass.
    if (rowText(line, "isCanGive") == u"n")
        return QStringLiteral("所选项目不能赠送!");
    if (rowText(line, "isGive") == u"y")
        return QStringLiteral("所选项目已赠送!");
    return {};
}

EditAsk TakeawayLineEditsLogic::giveAsk() const
{
    // Only an operator right of exactly "n" asks for authorisation here, whereas cancelAsk asks
    // for it unless the right is "y".
    if (settings.giveAudit == u"y" && operatorGiveItemAudit == u"n")
        return EditAsk::Authorisation;
    return settings.giveReason == u"y" ? EditAsk::Reason : EditAsk::Nothing;
}

QString TakeawayLineEditsLogic::GiveLine(const QVariantMap& line, const QString& approver,
                                         const QString& reason)
{
    Db::Transaction tx(m_db);
    m_bill.HoldForWrite();
    // The approver's gifts of the day are counted with their account taken, so two
    // stations giving under one approver cannot both pass the limit.
    m_db.lockRows(QStringLiteral("SELECT OpLsh FROM Sys_Account WHERE EmployeName = :n ORDER BY OpLsh"),
                  {{QStringLiteral("n"), approver}});
    // The full price counts toward the limit, without the line's discount, because the update
    // below sets AgioRate to 1: 2 at 12.00 count as 24.00.
    const Money amount = rowMoney(line, "Price").times(rowMoney(line, "Number"));
    if (IsOverGiveLimit(m_ctx, m_bill.businessDate, approver, amount))
        return QStringLiteral("大于日赠送额度,不能操作!");
    // The added condition makes a line given meanwhile fail, so the same gift is not recorded
    // twice. This failure is thrown, while the limit above is refused with a returned text.
    updateLine(line,
               QStringLiteral("Memo = :memo, KeyAuditOperator = :a, KeyAuditMemo = :r, Status = "
                              "'1', isGive = 'y', AgioRate = 1, GiveNumber = Number"),
               {{QStringLiteral("memo"), QStringLiteral("赠送")},
                {QStringLiteral("a"), approver},
                {QStringLiteral("r"), reason}},
               QStringLiteral(" AND COALESCE(isGive, 'n') <> 'y'"));
    m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET GiveNumber = Number, isGive = 'y', isCanGive = "
                             "'y' WHERE KTSN = :t AND ParentBuyItemSN = :k AND isItemOfSet = 'y'"),
              {{QStringLiteral("t"), m_bill.ktsn}, {QStringLiteral("k"), rowText(line, "BuyItemLsh")}});
    tx.commit();
    return {};
}

QString TakeawayLineEditsLogic::agioRefusal(const QVariantMap& line) const
{
    if (rowText(line, "isCheckOut") == u"y")
        return QStringLiteral("所选项目已结帐!");
    if (rowText(line, "isGive") == u"y")
        return QStringLiteral("所选项目为赠送!");
    if (rowText(line, "IsAgio") == u"n")
        return QStringLiteral("所选项目不允许折扣!");
    return {};
}

QString TakeawayLineEditsLogic::SetLineAgio(const QVariantMap& line, double rate)
{
    // Converted before the checks, so the value compared is the value stored. With a lowest rate
    // of 0.8, a rate of 0.8 is accepted, while 0.75 and 1.2 are refused.
    const Money r = Money::fromDouble(rate);
    if (r > Money::fromInt(1))
        return QStringLiteral("折扣率不能大于1!");
    if (r < rowMoney(line, "LowerAgioRate"))
        return QStringLiteral("折扣率不能低于最低折扣率!");
    Db::Transaction tx(m_db);
    m_bill.HoldForWrite();
    // A line that became a gift after it was read is not matched, so the rate of 1 set by GiveLine
    // stays.
    updateLine(line, QStringLiteral("AgioRate = :rate, Operator = :o"),
               {{QStringLiteral("rate"), r.toSqlValue()}, {QStringLiteral("o"), m_bill.operatorName}},
               QStringLiteral(" AND COALESCE(isGive, 'n') <> 'y'"));
    tx.commit();
    return {};
}

QString TakeawayLineEditsLogic::priceRefusal(const QVariantMap& line) const
{
    if (rowText(line, "isCheckOut") == u"y")
        return QStringLiteral("所选项目已结帐!");
    // Only "n" forbids a new price; an empty flag allows it.
    if (rowText(line, "isMarketPrice") == u"n")
        return QStringLiteral("所选项目不许改单价!");
    return {};
}

QString TakeawayLineEditsLogic::SetLinePrice(const QVariantMap& line, double price)
{
    // Zero is accepted; only a price below it is refused.
    const Money p = Money::fromDouble(price);
    if (p < Money())
        return QStringLiteral("项目单价不能小于0!");
    Db::Transaction tx(m_db);
    m_bill.HoldForWrite();
    updateLine(line, QStringLiteral("Price = :price"), {{QStringLiteral("price"), p.toSqlValue()}}, {});
    tx.commit();
    return {};
}

QString TakeawayLineEditsLogic::salerRefusal(const QVariantMap& line) const
{
    // The test runs the other way from the price and gift checks: only "y" allows a saler, so an
    // empty flag is refused.
    return rowText(line, "isSaleTc") != u"y" ? QStringLiteral("所选项目不允许推销提成!") : QString();
}

void TakeawayLineEditsLogic::SetLineSaler(const QVariantMap& line, const QString& name)
{
    Db::Transaction tx(m_db);
    m_bill.HoldForWrite();
    updateLine(line, QStringLiteral("SalerName = :s, Operator = :o"),
               {{QStringLiteral("s"), name}, {QStringLiteral("o"), m_bill.operatorName}}, {});
    tx.commit();
}

QString TakeawayLineEditsLogic::notesRefusal(const QVariantMap& line) const
{
    if (rowText(line, "isAddMemo") == u"y")
        return QStringLiteral("所选项目是做法加收,不能选做法!");
    if (rowText(line, "DishTypeFlag") == u"SET")
        return QStringLiteral("所选项目是套菜,请点击[修改套菜]加做法!");
    return {};
}

// Writes the seat text to the open bill, the checkout head if there is one, and the lines, all or
// none. False means the text was unchanged and nothing was written; a bill changed elsewhere
// throws.
bool TakeawayLineEditsLogic::SetSeat(const QString& current, const QString& typed)
{
    if (typed == current)
        return false;
    const Params p{{QStringLiteral("t"), m_bill.ktsn}, {QStringLiteral("s"), typed}};
    Db::Transaction tx(m_db);
    m_bill.HoldForWrite();
    // The lock alone is no proof: freed and settled, re-settled or cancelled at another
    // station, the bill is taken again by the hold. So the rows are written only as this
    // window read them (a re-checkout's bill settled, as many times as it read).
    Params bill = p;
    // Any value but "y" is sent as "n", to agree with the COALESCE in the condition, where a NULL
    // counts as 'n'.
    bill.insert(QStringLiteral("settled"), rowText(m_bill.bill, "isCheckout") == u"y"
                                               ? QStringLiteral("y")
                                               : QStringLiteral("n"));
    const int bills =
        m_db.exec(QStringLiteral("UPDATE CY_OpenDisk SET DishCardSn = :s WHERE KTSN = :t AND "
                                 "COALESCE(isCancel, 'n') <> 'y' AND "
                                 "COALESCE(isCheckout, 'n') = :settled"),
                  bill);
    // Zero rows is a conflict only for a bill already stored; a new one has no row to match yet.
    if (m_bill.billStored && bills == 0)
        throw TakeawayRefusal(QStringLiteral("该单据已被其他站点审核,请刷新!"));
    if (m_bill.headStored) {
        Params head = p;
        head.insert(QStringLiteral("settled"), rowText(m_bill.head, "isCheckOut") == u"y"
                                                   ? QStringLiteral("y")
                                                   : QStringLiteral("n"));
        // The count catches a bill settled again in between: if the window read 1 and the head now
        // says 2, no row matches, although both states are settled.
        head.insert(QStringLiteral("times"),
                    m_bill.head.value(QStringLiteral("checkouttimes")).toInt());
        if (m_db.exec(QStringLiteral("UPDATE CY_CheckOut SET DishCardSn = :s WHERE KTSN = :t AND "
                                     "COALESCE(isCheckOut, 'n') = :settled AND "
                                     "COALESCE(CheckOutTimes, 0) = :times"),
                      head) != 1)
            throw TakeawayRefusal(QStringLiteral("该单据已被其他站点审核,请刷新!"));
    }
    // No condition on state here, so cancelled lines take the new text too, and the count is not
    // checked because a bill may have no lines.
    m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET DishCardSn = :s WHERE KTSN = :t"), p);
    tx.commit();
    // A bill not stored yet takes the text when its rows are stored.
    m_bill.setSeat(typed);
    // The head's map is keyed in lower case, and like the seat above it is changed only after the
    // commit.
    m_bill.head.insert(QStringLiteral("dishcardsn"), typed);
    return true;
}

} // namespace korvane
