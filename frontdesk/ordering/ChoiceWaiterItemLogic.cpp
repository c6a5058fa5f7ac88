/*
 * Exchanges the service on an order line while its technician stays. The swap first reads the line
 * and the new item and collects the new column values in memory. Then one transaction takes hold
 * of the bill, looks up the commission, gives back a bed, updates the line, writes the log and
 * refreshes the technician's rotation row. The listing and the title only read, so the dialog can
 * call them freely before the swap.
 */
#include "ChoiceWaiterItemLogic.h"

#include "ChangeShiftTypeLogic.h"
#include "OrderLineBuilder.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "backoffice/config/PriceLogic.h"
#include "db/Db.h"
#include "frontdesk/rotation/WaiterRotation.h"
#include "services/OperateLog.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace korvane {

namespace {

const QString YesCW = QStringLiteral("y");
const QString NoCW = QStringLiteral("n");

} // namespace

ChoiceWaiterItemLogic::ChoiceWaiterItemLogic(AppContext& ctx) : m_ctx(ctx) {}

QList<ChoiceWaiterItemLogic::Candidate> ChoiceWaiterItemLogic::candidates()
{
    QList<Candidate> out;
    // Sorting by DishSN puts the branch rows of an item next to each other, which the comparison
    // with last relies on; HotelID then decides which of them comes first. Rows (A,1), (A,2),
    // (B,1) give A with the prices of branch 1, then B.
    QSqlQuery q = m_ctx.branch().query(QStringLiteral(
        "SELECT A.DishSN, A.DishName, A.DishTypeName, B.Price, B.JzPrice, B.TimeMuch, "
        "B.ShiftNumber, B.HotelID FROM CY_DishDetail A JOIN CY_DishDetailOfMokuanID B ON "
        "B.DishSN = A.DishSN WHERE A.isStop = 'n' AND A.isInSN = 'y' AND B.MokuanID = 'SN' AND "
        "B.isNeedWaiter = 'y' ORDER BY A.DishSN, B.HotelID"));
    QString last;
    while (q.next()) {
        if (q.value(0).toString() == last)
            continue; // one row per item, the first branch's prices
        last = q.value(0).toString();
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4)),
                    q.value(5).toInt(), Money::fromVariant(q.value(6))});
    }
    return out;
}

// Reads the line by its key on each call; when it is not found, the title is the bare dialog name
// without tag and item.
QString ChoiceWaiterItemLogic::caption(const QString& key)
{
    LineEditsLogic lines(m_ctx);
    const auto l = lines.line(key);
    if (!l)
        return QStringLiteral("换服务项目");
    return QStringLiteral("换服务项目--->锁牌:") + lineText(*l, "RoomDetailSN") +
           QStringLiteral("  原项目:") + lineText(*l, "DishName");
}

// A line that is not found or an empty item code ends in halt, and an item without a front desk
// row ends in a warning; both happen before anything is written.
EditOutcome ChoiceWaiterItemLogic::swap(const QString& key, const QString& dishSN)
{
    Db& db = m_ctx.branch();
    const QString module = m_ctx.moduleCode();
    LineEditsLogic lines(m_ctx);
    const auto found = lines.line(key);
    if (!found || dishSN.isEmpty())
        return EditOutcome::halt();
    const QVariantMap& l = *found;

    QSqlQuery q = db.query(
        QStringLiteral("SELECT A.DishSN, A.DishName, A.DishTypeSN, A.DishTypeName, A.UnitID, "
                       "B.* FROM CY_DishDetail A JOIN CY_DishDetailOfMokuanID B ON B.DishSN = "
                       "A.DishSN WHERE A.DishSN = :c AND B.MokuanID = 'SN' ORDER BY B.HotelID "
                       "LIMIT 1"),
        {{QStringLiteral("c"), dishSN}});
    if (!q.next())
        return EditOutcome::say(QStringLiteral("后台删除了该项目,不能操作"), true);
    QVariantMap item;
    const QSqlRecord rec = q.record();
    // A's columns come before B.* in the record, so a name found in both, such as DishSN, keeps
    // the value from A: the first one in wins. Lower-case keys make that test independent of the
    // spelling of the column names.
    for (int i = 0; i < rec.count(); ++i)
        if (!item.contains(rec.fieldName(i).toLower()))
            item.insert(rec.fieldName(i).toLower(), q.value(i));
    q.finish();
    // it and im read the new item, while lineText(l, ...) reads the line as it was; the blocks
    // below mix both, so mind which one a value comes from.
    auto it = [&](const char* c) { return lineText(item, c); };
    auto im = [&](const char* c) { return lineMoney(item, c); };
    auto config = [&](const char* column) { return orderConfig(db, module, column); };

    // Reference time of the specials.
    const QString teJia = config("TeJiaFlag");
    // Stays empty for the setting 'c', and then no special price is looked for. 'y' takes the
    // present time, and other values take the opening time of the bill.
    QString reference;
    if (teJia == YesCW) {
        reference = m_ctx.clock().now().toString(QStringLiteral("HH:mm"));
    } else if (teJia != u"c") {
        const QString open =
            db.scalar(QStringLiteral("SELECT OpenTime FROM CY_OpenDisk WHERE KTSN = :k AND "
                                     "MokuanID = 'SN' ORDER BY RealDate, OpenTime, YKSN LIMIT 1"),
                      {{QStringLiteral("k"), lineText(l, "KTSN")}})
                .toString()
                .trimmed();
        // Both "2130" and "21:30" become "21:30", since only the two outer pairs are used. Shorter
        // text leaves the reference empty.
        if (open.size() >= 4)
            reference = open.left(2) + u':' + open.right(2);
    }

    const QString oldName = lineText(l, "DishName");
    const QString logText = lineText(l, "RoomDetailName") + QStringLiteral(" 的 ") + oldName +
                            QStringLiteral(" 项目换成 ") + it("DishName");
    // An added clock takes JzPrice instead of Price and AddClockMinute instead of TimeMuch, and
    // its clock count is fixed further down.
    const bool addClock = isAddClockShiftKind(lineText(l, "NowShift"));

    // Collects the columns to change. Setting a name again replaces the earlier value, so the
    // order of the blocks below is also their priority.
    QVariantMap v;
    auto set = [&](const char* c, const QVariant& value) { v[QString::fromLatin1(c)] = value; };
    set("DishMemo", QStringLiteral("原项目:") + oldName);
    for (const char* c : {"DishSN", "DishName", "DishTypeSN", "DishTypeName", "isServerMoney",
                          "ReportTypeID", "ProducePartID", "DlProducePartID", "isEpiboly",
                          "isJiFen", "QxkAgioCode", "isShowOnCMP", "isJoinLowerXF", "isTime"})
        set(c, it(c));
    set("isCanGive", it("isGive"));
    set("LowerAgioRate", im("LowerAgioRate").toSqlValue());

    // Room bed.
    bool freeBed = false;
    QString roomId = lineText(l, "RoomID");
    if (it("isNeedRoom") == YesCW) {
        set("isNeedRoom", YesCW);
    } else {
        // A bed is given back only if the line has a room and was not itself marked 'n'; an empty
        // mark counts as holding a bed.
        freeBed = !roomId.isEmpty() && lineText(l, "isNeedRoom") != NoCW;
        set("isNeedRoom", NoCW);
        set("RoomID", QString());
        // The rotation row must not show the room any more. The update that frees the bed takes
        // RoomID from l, which still has the old one.
        roomId.clear();
    }

    // Sales commission.
    if (it("isSaleTc") == YesCW) {
        set("isSaleTc", YesCW);
        set("SaleTcMoney", im("SaleTcMoney").toSqlValue());
    } else {
        set("isSaleTc", NoCW);
        set("SaleTcMoney", 0);
        set("SalerCode", QString());
        set("SalerName", QString());
    }

    // Discount and price; a special of the reference time wins.
    const bool agio = it("isAgio") == YesCW;
    set("IsAgio", agio ? YesCW : NoCW);
    set("AgioRate", (agio ? im("AgioRate") : Money::fromInt(1)).toSqlValue());
    set("Price", (addClock ? im("JzPrice") : im("Price")).toSqlValue());
    set("UnitID", it("UnitID"));
    std::optional<SpecialPrice> special;
    if (!reference.isEmpty())
        special =
            findSpecialPrice(db, dishSN, QStringLiteral("NOR"), module,
                             QDateTime(m_ctx.clock().today(),
                                       QTime::fromString(reference, QStringLiteral("HH:mm"))));
    // A special price is not discounted again: an item with discount 'y' and rate 0.8 ends here
    // with 'n' and 1. For an added clock IsAgio is set once more below.
    if (special) {
        set("Price", (addClock ? special->jzPrice : special->price).toSqlValue());
        set("isTePrice", YesCW);
        set("IsAgio", NoCW);
        set("AgioRate", Money::fromInt(1).toSqlValue());
    } else {
        // The old item's special does not follow the line to an item without one.
        set("isTePrice", NoCW);
    }

    QString groupId = lineText(l, "WaiterGroupID");
    const QString waiter = lineText(l, "WaiterCode");
    // Only a line without a technician moves to the group of the new item; otherwise the
    // technician's own group stays and is passed to the rotation.
    if (waiter.isEmpty()) {
        groupId = it("WaiterGroupID");
        set("WaiterGroupID", groupId);
    }
    set("ShiftClockNumber", im("ShiftNumber").toSqlValue());
    set("isWaiterPay", it("isPercent"));

    // Duration and times.
    QString start = lineText(l, "SvrStartTime"), end = lineText(l, "SvrEndTime");
    int timeMuch = 0;
    if (it("isTime") == YesCW) {
        // Whole minutes are needed, so the division by the scale drops any fraction.
        timeMuch = int((addClock ? im("AddClockMinute") : im("TimeMuch")).units() / Money::Scale);
        // Not started means the flag is 'n', or both times are "00:00", or both are empty. Such a
        // line stores "00:00" twice, as there is no start to count from.
        const bool unstarted = lineText(l, "WaiterQiZhongFlag") == NoCW ||
                               (start == u"00:00" && end == u"00:00") ||
                               (start.isEmpty() && end.isEmpty());
        if (unstarted) {
            start = end = QStringLiteral("00:00");
        } else if (!start.isEmpty()) {
            // The end is counted from the original start, not from now, so time already served
            // counts towards the new item. Start 20:00, Number 2 and 45 minutes give 90 minutes
            // and the end 21:30.
            const Money minutes = lineMoney(l, "Number").times(Money::fromInt(timeMuch));
            end = addMinutesMod24(start, int(minutes.units() / Money::Scale));
        }
        // A started line without a start keeps its times: there is nothing to count from.
    } else {
        // An item without a duration leaves both times empty and TimeMuch at 0.
        start.clear();
        end.clear();
    }
    set("TimeMuch", timeMuch);
    set("SvrStartTime", start);
    set("SvrEndTime", end);

    // Must come after the price, discount and clock blocks, because it overrides them: an item
    // with ShiftNumber 2 still counts as 1 when it is an added clock, and the configuration
    // decides on the discount.
    if (addClock) {
        set("ShiftClockNumber", Money::fromInt(1).toSqlValue());
        set("IsAgio", config("isJzCanAgio") == YesCW ? YesCW : NoCW);
        set("AgioRate", Money::fromInt(1).toSqlValue());
    }

    return lineDialogWrite([&] {
        // The bill first: a bill the desk freed and settled meanwhile keeps its item and bed.
        Db::Transaction tx(db);
        holdOrderTag(db, lineText(l, "KTSN"), lineText(l, "RoomDetailSN"), m_ctx.machineName());
        // Works on the same db as the transaction, so its change to the technician's row stands or
        // falls with the line. The commission combines the line's shift kinds and technician with
        // the new item, and must be in v before the line is updated.
        WaiterRotation rotation(db, m_ctx.clock(), module);
        rotation.setOperatorName(m_ctx.operatorName());
        set("WaiterPayMoney",
            rotation
                .GetWaiterCommissionRate(lineText(l, "isItemOfSet") == YesCW ? QStringLiteral("TC")
                                                                             : QStringLiteral("DX"),
                                         lineText(l, "NowShift"), lineText(l, "OldShift"), dishSN,
                                         waiter)
                .toSqlValue());
        // The condition UseBedNumber > 0 keeps the count from going negative; at 0 the update
        // matches no row.
        if (freeBed)
            db.exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = UseBedNumber - 1 WHERE "
                                   "RoomDetailSN = :r AND UseBedNumber > 0"),
                    {{QStringLiteral("r"), lineText(l, "RoomID")}});
        updateOrderLine(db, key, v, l, m_ctx.machineName());
        WriteOperateLog(m_ctx, QStringLiteral("HF"), logText, QString());
        // A line still waiting for its dispatch has no technician in service to show it.
        if (!waiter.isEmpty() && lineText(l, "Status") != u"2")
            rotation.StartWaiterService(NoCW, lineText(l, "OldShift"), lineText(l, "NowShift"),
                                        waiter, groupId, start + u'-' + end, roomId,
                                        lineText(l, "RoomDetailSN"), it("DishName"));
        tx.commit();
        return EditOutcome::done();
    });
}

} // namespace korvane
