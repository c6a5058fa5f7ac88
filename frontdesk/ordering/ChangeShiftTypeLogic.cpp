/*
 * Moves an order line from one service kind to another and carries the change through its price,
 * commission, shift-card fee and rotation rows. The free functions map strings only: they fold
 * stored kinds onto the six buttons and build the add-clock pair. save() tests the approval before
 * it opens a transaction, then holds the bill, takes the line and works from the row read at that
 * point. The writes share that transaction, so an early return never reaches the commit.
 */
#include "ChangeShiftTypeLogic.h"

#include "OrderLineBuilder.h"
#include "app/AppContext.h"
#include "db/Db.h"
#include "frontdesk/rotation/WaiterRotation.h"

#include <QSqlQuery>

namespace korvane {

namespace {

const QString YesCS = QStringLiteral("y");
const QString JiaZhongCS = QStringLiteral("加钟");

} // namespace

// shiftKindButtonOf also searches this list, so a kind removed here would press 轮钟 instead.
QStringList shiftKindButtons()
{
    return {QStringLiteral("轮钟"), QStringLiteral("点钟"),   QStringLiteral("跳牌"),
            QStringLiteral("留牌"), QStringLiteral("Call钟"), JiaZhongCS};
}

bool isAddClockShiftKind(const QString& shift)
{
    // Full names are compared, not the 加钟 ending: 场内留牌加钟, which addClockShifts puts in OldShift,
    // does not match. Pass NowShift here, not OldShift.
    static const QStringList kinds{JiaZhongCS,
                                   QStringLiteral("点钟加钟"),
                                   QStringLiteral("Call钟加钟"),
                                   QStringLiteral("留牌加钟"),
                                   QStringLiteral("跳牌加钟"),
                                   QStringLiteral("轮钟加钟")};
    return kinds.contains(shift.trimmed());
}

QString shiftKindButtonOf(const QString& nowShift)
{
    const QString s = nowShift.trimmed();
    // Tested first because 点钟加钟 and the like are not captions and would otherwise fall through to
    // 轮钟.
    if (isAddClockShiftKind(s))
        return JiaZhongCS;
    return shiftKindButtons().contains(s) ? s : QStringLiteral("轮钟");
}

// Both 留牌 forms share the NowShift 留牌加钟; what tells them apart survives only in the second value,
// so 场外留牌 gives 留牌加钟 with 场外留牌加钟.
std::pair<QString, QString> addClockShifts(const QString& oldShift)
{
    const QString o = oldShift.trimmed();
    if (o == u"点钟")
        return {QStringLiteral("点钟加钟"), oldShift};
    if (o == u"Call钟")
        return {QStringLiteral("Call钟加钟"), oldShift};
    if (o == u"场内留牌")
        return {QStringLiteral("留牌加钟"), QStringLiteral("场内留牌加钟")};
    if (o == u"场外留牌")
        return {QStringLiteral("留牌加钟"), QStringLiteral("场外留牌加钟")};
    if (o == u"跳牌")
        return {QStringLiteral("跳牌加钟"), oldShift};
    // An empty OldShift lands here too, and the second value is reset to 轮钟 so that the pair
    // agrees.
    return {QStringLiteral("轮钟加钟"), QStringLiteral("轮钟")};
}

ChangeShiftTypeLogic::ChangeShiftTypeLogic(AppContext& ctx) : m_ctx(ctx) {}

EditOutcome ChangeShiftTypeLogic::save(const QString& key, const QString& chosen,
                                       const Approval& approval, const QString& skipRotation)
{
    Db& db = m_ctx.branch();
    const QString module = m_ctx.moduleCode();
    auto config = [&](const char* column) { return orderConfig(db, module, column); };
    // 轮钟, 留牌 and 加钟 pass without approval. For the other three the setting is tested last, so it
    // is read only when no approver name was given.
    const bool needsApproval = chosen == u"点钟" || chosen == u"跳牌" || chosen == u"Call钟";
    if (needsApproval && approval.name.trimmed().isEmpty() && config("isShangZhongAudit") == YesCS)
        return EditOutcome::say(QStringLiteral("点钟/跳牌/Call钟上钟需要审核!"));

    LineEditsLogic lines(m_ctx);
    // This first look only supplies the bill and room hand for holdOrderTag; the values that are
    // changed come from the row taken inside the transaction.
    const auto seen = lines.line(key);
    if (!seen)
        return EditOutcome::halt();
    return lineDialogWrite([&] {
        // The bill is held and the line taken before it is read: the fee moves follow the kind
        // it holds now, not the one the dialog showed when it opened, and a bill the desk freed
        // and settled meanwhile takes neither the new kind nor a fee.
        Db::Transaction tx(db);
        holdOrderTag(db, lineText(*seen, "KTSN"), lineText(*seen, "RoomDetailSN"),
                     m_ctx.machineName());
        const auto found = lines.takeLine(key);
        if (!found)
            return EditOutcome::halt();
        const QVariantMap& l = *found;

        QString adminName = approval.name, adminCode = approval.code;
        // Without both an answer and a name the change is booked on the logged-in operator, and
        // both fields stay blank if his account row is not found. With both but no code, the
        // answer serves as the code.
        if (approval.answer.isEmpty() || approval.name.isEmpty()) {
            QSqlQuery op = db.query(
                QStringLiteral("SELECT EmployeSN, EmployeName FROM Sys_Account WHERE OpLsh = :k"),
                {{QStringLiteral("k"), m_ctx.operatorKey()}});
            adminCode.clear();
            adminName.clear();
            if (op.next()) {
                adminCode = op.value(0).toString();
                adminName = op.value(1).toString();
            }
        } else if (adminCode.isEmpty()) {
            adminCode = approval.answer;
        }

        // An item may have several rows for this module; the ordering makes LIMIT 1 pick the
        // lowest HotelID each time.
        QSqlQuery item = db.query(
            QStringLiteral("SELECT B.ShiftNumber, B.AddClockMinute, B.Price, B.JzPrice FROM "
                           "CY_DishDetail A JOIN CY_DishDetailOfMokuanID B ON B.DishSN = A.DishSN "
                           "WHERE A.DishSN = :c AND B.MokuanID = :m ORDER BY B.HotelID LIMIT 1"),
            {{QStringLiteral("c"), lineText(l, "DishSN")}, {QStringLiteral("m"), module}});
        if (!item.next())
            return EditOutcome::say(QStringLiteral("后台删除了该项目,不能操作"), true);
        const Money shiftNumber = Money::fromVariant(item.value(0));
        const Money addMinutes = Money::fromVariant(item.value(1));
        const Money price = Money::fromVariant(item.value(2));
        const Money jzPrice = Money::fromVariant(item.value(3));
        item.finish();

        const bool addClock = chosen == JiaZhongCS;
        QString nowShift = chosen;
        QString oldShift = lineText(l, "OldShift");
        QVariantMap values;
        // 留牌 needs one of its two forms in OldShift: 轮钟 becomes 场内留牌, while an existing 场外留牌 is
        // kept.
        if (chosen == u"留牌" && oldShift != u"场内留牌" && oldShift != u"场外留牌")
            oldShift = QStringLiteral("场内留牌");
        if (!addClock) {
            values[QStringLiteral("ShiftClockNumber")] = shiftNumber.toSqlValue();
        } else {
            // The pair is returned by value, so oldShift has been read before std::tie overwrites
            // it.
            std::tie(nowShift, oldShift) = addClockShifts(oldShift);
            // Fractions of a minute are cut off: 45.5 gives 45.
            const int timeMuch = int(addMinutes.units() / Money::Scale);
            values[QStringLiteral("ShiftClockNumber")] = Money::fromInt(1).toSqlValue();
            values[QStringLiteral("TimeMuch")] = timeMuch;
            // The end follows the whole quantity: Number 2 at 45 minutes puts it 90 minutes after
            // SvrStartTime. Without the flag the stored end is left alone.
            if (lineText(l, "WaiterQiZhongFlag") == YesCS) {
                const Money minutes = lineMoney(l, "Number").times(Money::fromInt(timeMuch));
                values[QStringLiteral("SvrEndTime")] = addMinutesMod24(
                    lineText(l, "SvrStartTime"), int(minutes.units() / Money::Scale));
            }
        }
        values[QStringLiteral("NowShift")] = nowShift;
        values[QStringLiteral("OldShift")] = oldShift;
        // A line marked isTePrice keeps its price whatever kind is chosen.
        if (lineText(l, "isTePrice") != YesCS)
            values[QStringLiteral("Price")] = (addClock ? jzPrice : price).toSqlValue();

        WaiterRotation rotation(db, m_ctx.clock(), module);
        rotation.setOperatorName(m_ctx.operatorName());
        const QString waiter = lineText(l, "WaiterCode");
        // Needs the final nowShift and oldShift, so it must stay below the add-clock mapping.
        values[QStringLiteral("WaiterPayMoney")] =
            rotation
                .GetWaiterCommissionRate(lineText(l, "isItemOfSet") == YesCS ? QStringLiteral("TC")
                                                                             : QStringLiteral("DX"),
                                         nowShift, oldShift, lineText(l, "DishSN"), waiter)
                .toSqlValue();
        values[QStringLiteral("AdminName")] = adminName;
        values[QStringLiteral("AdminCode")] = adminCode;
        updateOrderLine(db, key, values, l, m_ctx.machineName());

        // l still holds the row as it was taken, so this is the old kind even though the line has
        // just been updated.
        const bool wasAddClock = isAddClockShiftKind(lineText(l, "NowShift"));
        const QString hand = lineText(l, "RoomDetailSN");
        const QString shiftName = lineText(l, "RiceMarketName");
        const QString date = lineText(l, "CheckoutDate");
        // A fee moves only when the line crosses between the two groups: 轮钟 to 点钟 charges nothing,
        // 轮钟 to 加钟 sends "nn" then "y", and the way back sends "yy" then "n".
        if (!wasAddClock && addClock) {
            rotation.ChargeWaiterShiftCard(waiter, QStringLiteral("nn"), hand, shiftName, date);
            rotation.ChargeWaiterShiftCard(waiter, QStringLiteral("y"), hand, shiftName, date);
        } else if (wasAddClock && !addClock) {
            rotation.ChargeWaiterShiftCard(waiter, QStringLiteral("yy"), hand, shiftName, date);
            rotation.ChargeWaiterShiftCard(waiter, QStringLiteral("n"), hand, shiftName, date);
        }

        if (skipRotation != YesCS) {
            // 轮钟, 跳牌 and 加钟 share status 1.
            const int status = chosen == u"点钟"     ? 3
                               : chosen == u"Call钟" ? 6
                               : chosen == u"留牌"   ? 99
                                                     : 1;
            const QString endOrder = config("isWaiterEndTimeOrder");
            // "p" gives the queue move back in every case, "y" only when the line's
            // WaiterQiZhongFlag is set.
            const bool back = endOrder == u"p" ||
                              (endOrder == YesCS && lineText(l, "WaiterQiZhongFlag") == YesCS);
            if (back)
                WaiterRotation::LockQueues(db, waiter);
            // Matches by technician alone, so his rows in all groups change. SvrOrder 12 with
            // MvSvrOrder 5 becomes 7 and 0, and the zero keeps a second change from subtracting
            // again.
            db.exec(
                QStringLiteral("UPDATE SN_WaiterGroupOrder SET SvrShift = :s, SvrStatus = :st") +
                    (back ? QStringLiteral(", SvrOrder = SvrOrder - COALESCE(MvSvrOrder, 0), "
                                           "MvSvrOrder = 0")
                          : QString()) +
                    QStringLiteral(" WHERE WaiterCode = :w"),
                {{QStringLiteral("s"), chosen},
                 {QStringLiteral("st"), status},
                 {QStringLiteral("w"), waiter}});
        }
        tx.commit();
        return EditOutcome::done();
    });
}

} // namespace korvane
