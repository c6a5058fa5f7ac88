/*
 * Lists areas and rooms and moves an order line onto a room-bed, keeping the count of used beds in
 * step. takeRoom is the entry: without m_savesLine it only calls take and leaves the edited line
 * for the caller to post; with it, holdStoredLine, take and the post run in one transaction. take
 * checks the room, counts a bed, frees the former one, applies the item bound to the room and may
 * start the waiter's service. Refusals travel as message text, empty meaning success, and take
 * returns them before it edits the line.
 */
#include "RoomChoiceLogic.h"

#include "BoundAdmissionLogic.h"
#include "RotationPort.h"
#include "app/AppContext.h"

namespace korvane {

// Matches the whole text: "点钟加钟" qualifies, "加钟" alone or "点钟" does not.
bool isAddClockShift(const QString& shift)
{
    static const QStringList kinds{QStringLiteral("点钟加钟"), QStringLiteral("Call钟加钟"),
                                   QStringLiteral("留牌加钟"), QStringLiteral("轮钟加钟"),
                                   QStringLiteral("跳牌加钟")};
    return kinds.contains(shift);
}

// Keeps a reference to the caller's dataset, which must outlive this object, and ties it to the
// branch database before loadRooms can open it.
RoomChoiceLogic::RoomChoiceLogic(AppContext& ctx, Dataset& qryRoom) : m_ctx(ctx), m_rooms(qryRoom)
{
    m_rooms.setDb(&ctx.branch());
}

// An area is listed only if it has at least one room of this module that is not stopped, so no
// node opens onto stopped rooms alone.
QList<RoomChoiceLogic::Area> RoomChoiceLogic::areas()
{
    QList<Area> out;
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT A.DiningRoomSN, A.DiningRoomName FROM CY_DiningRoom A"
                       " WHERE EXISTS (SELECT 1 FROM SN_RoomDetail R WHERE R.DiningRoomSN ="
                       " A.DiningRoomSN AND R.MokuanID = :m AND R.isStop = 'n')"
                       " ORDER BY A.DiningRoomSN"),
        {{QStringLiteral("m"), m_ctx.moduleCode()}});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

void RoomChoiceLogic::loadRooms(const QString& area, bool needWaiter)
{
    QString sql = QStringLiteral("SELECT RoomDetailSN, RoomDetailName, BedNumber, UseBedNumber,"
                                 " Status, isSNRoomBed FROM SN_RoomDetail WHERE DiningRoomSN = :a"
                                 " AND MokuanID = :m AND isStop = 'n'");
    // With a waiter needed, full rooms and those of status 88 or 99 drop out: 2 beds with 2 used
    // fails BedNumber > UseBedNumber. Otherwise full rooms are listed too, and take refuses them.
    if (needWaiter)
        sql += QStringLiteral(" AND isSNRoomBed = 'y' AND BedNumber > UseBedNumber"
                              " AND Status <> '88' AND Status <> '99'");
    sql += QStringLiteral(" ORDER BY RoomDetailSN");
    m_rooms.open(sql, {{QStringLiteral("a"), area}, {QStringLiteral("m"), m_ctx.moduleCode()}});
}

// One source for this text, because the chooser recognises the case by comparing the refusal with
// it.
QString RoomChoiceLogic::lineMovedOnMessage()
{
    return QStringLiteral("该单据已被其他站点审核,请刷新!");
}

QString RoomChoiceLogic::takeRoom(Dataset& line, const QString& typedCode, RotationPort* rotation,
                                  const CommissionRate& commission)
{
    // Here the caller posts the line, and the updates to the rooms run in whatever transaction the
    // caller has open.
    if (!m_savesLine)
        return take(line, typedCode, rotation, commission);
    Db::Transaction tx(m_ctx.branch());
    Dataset::PendingEdit chosen;
    try {
        // Runs before take, because it compares the stored RoomID with the one in the line, and
        // take overwrites that field.
        QString refusal = holdStoredLine(line);
        if (refusal.isEmpty())
            refusal = take(line, typedCode, rotation, commission);
        if (!refusal.isEmpty()) {
            // Drops all pending changes of the line, those made before this call included.
            line.cancel();
            return refusal;
        }
        // Kept before post(), which ends the edit; if the post or the commit then throws, the
        // handler needs it to put the line back.
        chosen = line.pendingEdit();
        line.post();
        tx.commit();
    } catch (...) {
        // Rolled back: the line shows again what its row holds.
        line.restorePendingEdit(chosen);
        line.cancel();
        throw;
    }
    return {};
}

// The bill's tag first, as a settlement or a cancel takes it, then the line: written only as
// the chooser read them, so a station that moved either on has committed before this and
// nothing here qualifies, or waits for this transaction and then finds the room taken.
QString RoomChoiceLogic::holdStoredLine(const Dataset& line)
{
    Db& db = m_ctx.branch();
    const Params bill{{QStringLiteral("k"), line.value(QStringLiteral("KTSN"))},
                      {QStringLiteral("t"), line.value(QStringLiteral("RoomDetailSN"))}};
    Params held = bill;
    QString heldBy;
    // With m_heldBy set, the bill must also be locked under that very station name, or the line
    // counts as moved on.
    if (!m_heldBy.isEmpty()) {
        heldBy = QStringLiteral(" AND isLock = 'y' AND LockPosName = :st");
        held.insert(QStringLiteral("st"), m_heldBy);
    }
    // Sets isLock to itself: no value changes, but the write locks the row until the transaction
    // ends, and a count of 0 says the bill is cancelled, checked out or no longer held.
    if (db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = isLock WHERE KTSN = :k AND"
                               " RoomDetailSN = :t AND isCancel = 'n' AND isCheckout = 'n'") +
                    heldBy,
                held) == 0)
        return lineMovedOnMessage();
    Params asRead = bill;
    asRead.insert(QStringLiteral("l"), line.value(QStringLiteral("BuyItemLsh")));
    // A line stored without a room holds NULL, which binds as NULL again unless made text.
    const QString room = line.text(QStringLiteral("RoomID"));
    asRead.insert(QStringLiteral("r"), room.isNull() ? QStringLiteral("") : room);
    // Same kind of write on the line. If it was read without a room and another station has since
    // stored 101, the comparison with '' fails and the line is refused. A NULL isCheckOut counts
    // as 'n'.
    if (db.exec(QStringLiteral("UPDATE CY_BuyDish SET RoomID = RoomID WHERE BuyItemLsh = :l"
                               " AND KTSN = :k AND RoomDetailSN = :t AND isCancel = 'n'"
                               " AND COALESCE(isCheckOut, 'n') = 'n'"
                               " AND COALESCE(RoomID, '') = :r"),
                asRead) == 0)
        return lineMovedOnMessage();
    return {};
}

// Test and increment are one statement, so two stations cannot both get the last bed: with 1 of 2
// used, the first makes it 2, and the second changes no row and gets false. A success also sets
// Status to '0'.
bool RoomChoiceLogic::takeBed(Db& db, const QString& room, const QString& module)
{
    // The count is checked where it is written: a room that filled up meanwhile is refused.
    return db.exec(QStringLiteral("UPDATE SN_RoomDetail SET Status = '0', UseBedNumber ="
                                  " UseBedNumber + 1 WHERE RoomDetailSN = :r AND MokuanID = :m"
                                  " AND UseBedNumber < BedNumber"),
                   {{QStringLiteral("r"), room}, {QStringLiteral("m"), module}}) > 0;
}

// The order matters: room tests and bed count first, since they can refuse, then the line, the
// former room, the bound item and last the waiter's service, which reads what the earlier steps
// wrote.
QString RoomChoiceLogic::take(Dataset& line, const QString& typedCode, RotationPort* rotation,
                              const CommissionRate& commission)
{
    Db& db = m_ctx.branch();
    const QString module = m_ctx.moduleCode();
    const bool needWaiter = line.text(QStringLiteral("isNeedWaiter")) == u"y";
    const QString code = typedCode.trimmed();
    QString room;
    if (!code.isEmpty()) {
        QSqlQuery r = db.query(QStringLiteral("SELECT * FROM SN_RoomDetail WHERE RoomDetailSN = :r"
                                              " AND MokuanID = :m"),
                               {{QStringLiteral("r"), code}, {QStringLiteral("m"), module}});
        // These tests serve to name the exact reason; whether a bed is still free is settled by
        // the update in takeBed.
        if (!r.next())
            return QStringLiteral("此房间不存在!");
        if (r.value(QStringLiteral("isStop")).toString() == u"y")
            return QStringLiteral("此房间已经停用!");
        if (r.value(QStringLiteral("UseBedNumber")).toInt() >=
            r.value(QStringLiteral("BedNumber")).toInt())
            return QStringLiteral("此房间没有空闲床位!");
        if (needWaiter) {
            const QString status = r.value(QStringLiteral("Status")).toString();
            if (status == u"88")
                return QStringLiteral("此房床是脏房!");
            if (status == u"99")
                return QStringLiteral("此房床是过夜房!");
            if (r.value(QStringLiteral("isSNRoomBed")).toString() == u"n")
                return QStringLiteral("此房床不是桑拿按摩房!");
        }
        // The code goes on as the table stores it, not as it was typed.
        room = r.value(QStringLiteral("RoomDetailSN")).toString();
        // Closes the select before the same table is updated on this connection.
        r.finish();
        // With m_bedWithInsert the bed is only checked, not counted, here and in the branch for
        // the list.
        if (!m_bedWithInsert && !takeBed(db, room, module))
            return QStringLiteral("此房间没有空闲床位!");
    } else {
        // Nothing typed: the current row of the loaded list is the choice, and an unopened or
        // empty list has none.
        if (!m_rooms.isOpen() || m_rooms.isEmpty())
            return QStringLiteral("请先选择房床!");
        room = m_rooms.text(QStringLiteral("RoomDetailSN"));
        // The loaded counts refuse a full room without a query; they may be old, so the update
        // tests again, and 0 changed rows means the last bed has gone.
        if (m_rooms.integer(QStringLiteral("UseBedNumber")) >=
                m_rooms.integer(QStringLiteral("BedNumber")) ||
            (!m_bedWithInsert &&
             db.exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = UseBedNumber + 1"
                                   " WHERE RoomDetailSN = :r AND MokuanID = :m"
                                   " AND UseBedNumber < BedNumber"),
                    {{QStringLiteral("r"), room}, {QStringLiteral("m"), module}}) == 0))
            return QStringLiteral("此房间没有空闲床位!");
    }
    QSqlQuery bound = db.query(QStringLiteral("SELECT isBindItem, BindItemID FROM SN_RoomDetail"
                                              " WHERE RoomDetailSN = :r AND MokuanID = :m"),
                               {{QStringLiteral("r"), room}, {QStringLiteral("m"), module}});
    const bool hasBound = bound.next() && bound.value(0).toString() == u"y";
    const QString boundId = hasBound ? bound.value(1).toString() : QString();

    if (!line.isEditing())
        line.edit();
    // Read before RoomID is overwritten, or the former room could not be found to free its bed.
    const QString oldRoom = line.text(QStringLiteral("RoomID"));
    const QString nowShift = line.text(QStringLiteral("NowShift"));
    line.setValue(QStringLiteral("RoomID"), room);
    // Moving from 101 to 102 has added one to 102 by now and takes one from 101. Choosing the same
    // room again adds and then removes one, leaving the count as it was. The test UseBedNumber > 0
    // keeps the count from going negative.
    if (!oldRoom.isEmpty())
        db.exec(QStringLiteral("UPDATE SN_RoomDetail SET UseBedNumber = UseBedNumber - 1,"
                               " Status = '0' WHERE RoomDetailSN = :r AND UseBedNumber > 0"),
                {{QStringLiteral("r"), oldRoom}});

    // A bound item replaces the line's dish, except on the add-clock shifts, which keep the dish
    // they have.
    if (hasBound && !isAddClockShift(nowShift)) {
        QSqlQuery it = db.query(
            QStringLiteral("SELECT D.DishSN, D.DishName, D.DishTypeSN, D.DishTypeName, D.UnitID,"
                           " D.Chengben, M.* FROM CY_DishDetail D JOIN CY_DishDetailOfMokuanID M"
                           " ON M.DishSN = D.DishSN AND M.MokuanID = :m WHERE D.DishSN = :d"
                           " AND D.isStop = 'n' ORDER BY M.HotelID LIMIT 1"),
            {{QStringLiteral("m"), module}, {QStringLiteral("d"), boundId}});
        // If the bound item is stopped or not set up for this module, the line keeps its dish and
        // prices.
        if (it.next()) {
            auto v = [&](const char* f) { return it.value(QLatin1String(f)); };
            auto set = [&](const char* f, const QVariant& x) {
                line.setValue(QLatin1String(f), x);
            };
            // These fields have the same name in the line and in the query; those whose names or
            // types differ are set one by one below.
            for (const char* f :
                 {"DishSN", "DishName", "DishTypeSN", "DishTypeName", "UnitID", "isTime",
                  "isShiftRule", "ReportTypeID", "isShowOnCMP", "isServerMoney", "isSaleTc"})
                set(f, v(f).toString());
            set("DishTypeFlag", QStringLiteral("NOR"));
            set("Price", Money::fromVariant(v("Price")).toSqlValue());
            set("ChengBen", Money::fromVariant(v("Chengben")).toSqlValue());
            set("isCanGive", v("isGive").toString());
            set("IsAgio", v("isAgio").toString());
            set("AgioRate", Money::fromVariant(v("AgioRate")).toSqlValue());
            set("LowerAgioRate", Money::fromVariant(v("LowerAgioRate")).toSqlValue());
            set("TimeMuch", v("TimeMuch").toInt());
            set("SaleTcMoney", Money::fromVariant(v("SaleTcMoney")).toSqlValue());
            set("isWaiterPay", v("isPercent").toString());
            // Stays at its default when the item needs no waiter or no commission function is
            // given, and is written even then, so the former dish's pay does not remain.
            Money pay;
            if (v("isNeedWaiter").toString() != u"n" && commission)
                pay = commission(QStringLiteral("DX"), nowShift,
                                 line.text(QStringLiteral("OldShift")), v("DishSN").toString(),
                                 line.text(QStringLiteral("WaiterCode")));
            set("WaiterPayMoney", pay.toSqlValue());
            const QString start = line.text(QStringLiteral("SvrStartTime"));
            // An untimed item ends when it starts. A timed one gets an end only with
            // WaiterQiZhongFlag "y"; otherwise SvrEndTime keeps its value.
            if (v("isTime").toString() == u"n") {
                set("SvrEndTime", start);
            } else if (line.text(QStringLiteral("WaiterQiZhongFlag")) == u"y") {
                // Integer division drops the fraction: Number 2.5 counts as 2, so with TimeMuch 45
                // the end lies 90 minutes after the start.
                const int number =
                    Money::fromVariant(line.value(QStringLiteral("Number"))).units() / Money::Scale;
                set("SvrEndTime", addMinutesToTime(start, v("TimeMuch").toInt() * number));
            }
        }
    }

    // Comes after the bound item, because isTime, DishName and SvrEndTime may have just changed.
    // rotation may be null, and then no service is started.
    if (rotation && line.text(QStringLiteral("isTime")) == u"y" &&
        line.text(QStringLiteral("isNeedWaiter")) == u"y") {
        // The five add-clock shifts are reported under the single kind "加钟"; other shifts go under
        // their own name.
        const QString kind = isAddClockShift(nowShift) ? QStringLiteral("加钟") : nowShift;
        rotation->StartWaiterService(
            QStringLiteral("n"), line.text(QStringLiteral("OldShift")), kind,
            line.text(QStringLiteral("WaiterCode")), line.text(QStringLiteral("WaiterGroupID")),
            line.text(QStringLiteral("SvrStartTime")) + u'-' +
                line.text(QStringLiteral("SvrEndTime")),
            room, line.text(QStringLiteral("RoomDetailSN")), line.text(QStringLiteral("DishName")));
    }
    return {};
}

} // namespace korvane
