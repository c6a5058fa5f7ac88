// Rows the check-in tests build on: hand-tags, items, rooms, the bar warehouse, and a
// rotation stand-in that records what the room chooser asks of it.
#pragma once

#include "TestApp.h"
#include "frontdesk/shell/RotationPort.h"

namespace korvane::test {

// Stands in for the rotation so a test can check what was asked of it without any queue moving.
// Only service starts are kept; end placements are accepted and leave no trace.
struct RecordingRotation : RotationPort {
    QStringList starts;
    void DecideEndPlacement(const QString&, const QString&, const QString&, const QString&,
                            const QString&, const QString&, const QString&) override
    {
    }
    void StartWaiterService(const QString& mode, const QString& oldShift, const QString& nowShift,
                            const QString& waiterCode, const QString& waiterGroupId,
                            const QString& serviceWindow, const QString& roomId,
                            const QString& roomDetailSn, const QString& itemName) override
    {
        // One string per call, with the nine arguments in the order of the port's parameters. An
        // empty argument keeps its place between the bars, so expected strings must hold eight
        // bars even when most values are blank.
        starts << QStringList{mode,          oldShift, nowShift,     waiterCode, waiterGroupId,
                              serviceWindow, roomId,   roomDetailSn, itemName}
                      .join(u'|');
    }
};

// Adds a tag whose name is its number followed by 号. Passing bindItem is what makes it a bound
// tag: "M1" stores isBindItem 'y' and the item name "M1门票", while an empty one stores 'n' and a
// blank name. The item itself is not created, so a test that needs it also calls addItem.
inline void addHandTag(Db& db, const QString& sn, const QString& card = {},
                       const QString& bindItem = {}, const QString& stop = QStringLiteral("n"))
{
    db.exec(QStringLiteral(
                "INSERT INTO SN_handBrand (handBrandSN, handBrandName, HandTypeID, HandSex,"
                " HandCardCode, isStop, isBindItem, BindItemID, BindItemName, BindItemTypeFlag)"
                " VALUES (:s, :n, 'T1', '男宾', :c, :stop, :b, :i, :in, 'NOR')"),
            {{QStringLiteral("s"), sn},
             {QStringLiteral("n"), sn + QStringLiteral("号")},
             {QStringLiteral("c"), card},
             {QStringLiteral("stop"), stop},
             {QStringLiteral("b"), bindItem.isEmpty() ? QStringLiteral("n") : QStringLiteral("y")},
             {QStringLiteral("i"), bindItem},
             {QStringLiteral("in"),
              bindItem.isEmpty() ? QString() : bindItem + QStringLiteral("门票")}});
}

// Describes an item for addItem. The defaults give a plain 68 ticket: on sale, not timed, not
// discounted, and needing neither technician nor room, so a test sets only the fields it is about.
struct ItemSpec {
    QString sn;
    QString price = QStringLiteral("68");
    QString typeSn = QStringLiteral("MP");
    QString isTime = QStringLiteral("n");
    int timeMuch = 0;
    QString needWaiter = QStringLiteral("n");
    QString needRoom = QStringLiteral("n");
    QString isAgio = QStringLiteral("n");
    QString agioRate = QStringLiteral("1");
    QString inSn = QStringLiteral("y");
    QString stop = QStringLiteral("n");
};

// An item needs two rows: the general one and the one holding its terms for module SN. Both get
// the same price, so a test cannot tell from the amount which of the two was read. The type name
// stays 门票 whatever typeSn says.
inline void addItem(Db& db, const ItemSpec& s)
{
    db.exec(QStringLiteral(
                "INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, DishTypeName, UnitID,"
                " Chengben, Price, isStop, isInSN) VALUES (:s, :n, :t, '门票', '位', 5, :p, :stop, "
                ":in)"),
            {{QStringLiteral("s"), s.sn},
             {QStringLiteral("n"), s.sn + QStringLiteral("项目")},
             {QStringLiteral("t"), s.typeSn},
             {QStringLiteral("p"), s.price},
             {QStringLiteral("stop"), s.stop},
             {QStringLiteral("in"), s.inSn}});
    // timeMuch is stored even while isTime is "n", so a timed item needs both fields set.
    db.exec(QStringLiteral(
                "INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price, isAgio, AgioRate,"
                " isTime, TimeMuch, isNeedWaiter, isNeedRoom, isGive, isPercent, ShiftNumber)"
                " VALUES (:s, 'SN', :p, :a, :r, :it, :tm, :w, :room, 'y', 'n', 1)"),
            {{QStringLiteral("s"), s.sn},
             {QStringLiteral("p"), s.price},
             {QStringLiteral("a"), s.isAgio},
             {QStringLiteral("r"), s.agioRate},
             {QStringLiteral("it"), s.isTime},
             {QStringLiteral("tm"), s.timeMuch},
             {QStringLiteral("w"), s.needWaiter},
             {QStringLiteral("room"), s.needRoom}});
}

// Adds a room of module SN in area A1, with the code doubling as its name. Nothing checks used
// against beds: beds 2 and used 1 leaves one bed free, beds 2 and used 2 makes a full room. A
// bindItem both sets the flag to 'y' and stores the code.
inline void addRoom(Db& db, const QString& sn, int beds, int used,
                    const QString& status = QStringLiteral("0"),
                    const QString& snRoom = QStringLiteral("y"),
                    const QString& stop = QStringLiteral("n"), const QString& bindItem = {})
{
    // Every room shares this area, so the insert must pass quietly from the second room on.
    db.exec(QStringLiteral(
        "INSERT INTO CY_DiningRoom (DiningRoomSN, DiningRoomName) VALUES ('A1', '一楼')"
        " ON CONFLICT DO NOTHING"));
    db.exec(QStringLiteral(
                "INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, DiningRoomSN, MokuanID,"
                " Status, isStop, BedNumber, UseBedNumber, isSNRoomBed, isBindItem, BindItemID)"
                " VALUES (:s, :s, 'A1', 'SN', :st, :stop, :b, :u, :snr, :bi, :bid)"),
            {{QStringLiteral("s"), sn},
             {QStringLiteral("st"), status},
             {QStringLiteral("stop"), stop},
             {QStringLiteral("b"), beds},
             {QStringLiteral("u"), used},
             {QStringLiteral("snr"), snRoom},
             {QStringLiteral("bi"), bindItem.isEmpty() ? QStringLiteral("n") : QStringLiteral("y")},
             {QStringLiteral("bid"), bindItem}});
}

// This computer ("DESK1") with bar warehouse BAR1 (or none).
inline void setMachineBar(TestApp& app, bool withBar = true)
{
    // The machine name must equal CurPosName in the settings row below, which is how that row
    // belongs to this computer.
    app.ctx().setMachineName(QStringLiteral("DESK1"));
    // The warehouse is added even when withBar is false; then only the machine's settings lack it,
    // not the warehouse table.
    app.branch().exec(QStringLiteral(
        "INSERT INTO CK_Warehouse (WarehouseID, WarehouseName) VALUES ('BAR1', '大堂吧台')"
        " ON CONFLICT DO NOTHING"));
    // Unlike the warehouse insert this has no conflict clause, so call the helper once per
    // database.
    app.branch().exec(
        QStringLiteral(
            "INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID, WarehouseName)"
            " VALUES ('DESK1', 'SN', :w, :n)"),
        {{QStringLiteral("w"), withBar ? QStringLiteral("BAR1") : QString()},
         {QStringLiteral("n"), withBar ? QStringLiteral("大堂吧台") : QString()}});
}

// Adds goods sold by the bottle at 10, with the cost given by the caller. The pinyin code is the
// id in lower case, so "BEER1" is stored with "beer1". The type name stays 啤酒 even when another
// type is passed.
inline void addGoods(Db& db, const QString& id, const QString& name, const QString& cost,
                     const QString& type = QStringLiteral("0001000001"))
{
    db.exec(QStringLiteral(
                "INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, GoodsTypeName, UnitID,"
                " pinyinma, Price, ChengBen, isWater) VALUES (:g, :n, :t, '啤酒', '瓶', :py, 10, "
                ":c, 'y')"),
            {{QStringLiteral("g"), id},
             {QStringLiteral("n"), name},
             {QStringLiteral("t"), type},
             {QStringLiteral("py"), id.toLower()},
             {QStringLiteral("c"), cost}});
}

// Inserts a stock row and does not update one, so call it once for each pair of goods and
// warehouse. The quantity is passed as text.
inline void setStock(Db& db, const QString& goods, const QString& warehouse, const QString& qty)
{
    db.exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, RealNumber)"
                           " VALUES (:g, :w, :q)"),
            {{QStringLiteral("g"), goods},
             {QStringLiteral("w"), warehouse},
             {QStringLiteral("q"), qty}});
}

} // namespace korvane::test
