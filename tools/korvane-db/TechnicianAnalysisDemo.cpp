/*
 * Writes a day of finished technician services and one change of technician into a branch
 * database, inside a single transaction. A fixed table supplies the technicians, shifts, clocks,
 * pay and times, and a running number supplies the keys, rooms and card numbers. DemoDay gives the
 * business date and turns the clock times into the stored text. The change log is written last and
 * points back at one of the services by its generated key.
 */
#include "TechnicianAnalysisDemo.h"

#include "DemoDay.h"
#include "db/Db.h"

#include <QDate>
#include <QString>

namespace korvane {

void loadTechnicianAnalysisDemoRows(Db& branch, const dbtool::DemoDay& day)
{
    const QString date = day.businessText();
    auto at = [&day](const char* t) { return dbtool::DemoDay::time(day.at(QString::fromLatin1(t))); };
    // Numbers are held as text and bound as text, which lets a value such as 1.5 clocks share one
    // table with whole numbers. Only Price, 168, is the same for all services and stands in the
    // SQL.
    struct Service {
        const char *waiter, *name, *item, *itemName, *shift, *oldShift, *number, *clocks, *pay, *tip, *start, *end,
            *tag;
    };
    // The position in this table decides the generated keys. The third row becomes DEMOJSK3 with
    // card KD803, which the change log below names literally, along with technician 3002, tag A102
    // and the start at 13:30. Add new services at the end, or adjust the log. The times of one
    // technician never overlap, and only the sixth row has an old shift that differs from the
    // present one.
    const Service services[] = {
        {"3001", "王技师", "SN001", "足底按摩", "点钟", "点钟", "1", "1.5", "45", "20", "13:10", "14:40", "A101"},
        {"3001", "王技师", "SN001", "足底按摩", "点钟加钟", "点钟加钟", "1", "1.5", "40", "0", "14:40", "15:40", "A101"},
        {"3002", "李技师", "SN001", "足底按摩", "轮钟", "轮钟", "1", "1.5", "38", "0", "13:30", "15:00", "A102"},
        {"3002", "李技师", "SN002", "泰式按摩", "轮钟", "轮钟", "2", "1", "50", "10", "15:10", "17:10", "A103"},
        {"3003", "张技师", "SN002", "泰式按摩", "Call钟", "Call钟", "1", "1", "55", "0", "14:00", "15:00", "A104"},
        {"3003", "张技师", "SN003", "中式推拿", "留牌", "场外留牌", "1", "1", "48", "30", "16:00", "17:00", "A105"},
        {"3004", "刘技师", "SN003", "中式推拿", "跳牌", "跳牌", "1", "1", "48", "0", "12:30", "13:30", "A106"},
        {"3004", "刘技师", "SN001", "足底按摩", "轮钟加钟", "轮钟加钟", "1", "1.5", "38", "0", "13:30", "14:30", "A106"},
    };
    // The services and the change log belong to one transaction, so the log is not committed
    // without the service it refers to.
    Db::Transaction tx(branch);
    int n = 0;
    for (const Service& s : services) {
        // Counting starts at 1, before the keys are built: the first service gets DEMOJS001,
        // DEMOJSK1, room 211 and card KD801, the eighth DEMOJS008, DEMOJSK8, room 218 and card
        // KD808.
        ++n;
        branch.exec(QStringLiteral(
                        "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, RoomDetailSN, RoomDetailName, MokuanID, DishSN, "
                        "DishName, UnitID, Number, Price, FeeMoney, isNeedWaiter, isNeedRoom, isShiftRule, "
                        "WaiterCode, WaiterName, AdminCode, AdminName, NowShift, OldShift, ShiftClockNumber, "
                        "WaiterPayMoney, WaiterPzTime, SvrStartTime, SvrEndTime, RoomID, DishTypeFlag, Status, "
                        "isCancel, isCheckOut, isItemOfSet, BuyDishDate, BuyDishTime, BusinessDate, CheckoutDate, "
                        "Operator, DishCardSn) VALUES (:l, :k, :tag, :tag, 'SN', :item, :iname, '钟', :num, 168, "
                        ":tip, 'y', 'y', 'n', :w, :wn, '0101', '楼面领班', :shift, :old, :clk, :pay, :st, :st, "
                        ":et, :room, 'WAT', '0', 'n', 'y', 'n', :d, :st, :d, :d, '楼面领班', :card)"),
                    {{QStringLiteral("l"), QStringLiteral("DEMOJS%1").arg(n, 3, 10, QLatin1Char('0'))},
                     {QStringLiteral("k"), QStringLiteral("DEMOJSK%1").arg(n)},
                     {QStringLiteral("tag"), QString::fromLatin1(s.tag)},
                     {QStringLiteral("item"), QString::fromLatin1(s.item)},
                     {QStringLiteral("iname"), QString::fromUtf8(s.itemName)},
                     {QStringLiteral("num"), QString::fromLatin1(s.number)},
                     {QStringLiteral("tip"), QString::fromLatin1(s.tip)},
                     {QStringLiteral("w"), QString::fromLatin1(s.waiter)},
                     {QStringLiteral("wn"), QString::fromUtf8(s.name)},
                     {QStringLiteral("shift"), QString::fromUtf8(s.shift)},
                     {QStringLiteral("old"), QString::fromUtf8(s.oldShift)},
                     {QStringLiteral("clk"), QString::fromLatin1(s.clocks)},
                     {QStringLiteral("pay"), QString::fromLatin1(s.pay)},
                     {QStringLiteral("st"), at(s.start)},
                     {QStringLiteral("et"), at(s.end)},
                     {QStringLiteral("room"), QStringLiteral("2%1").arg(10 + n)},
                     {QStringLiteral("d"), date},
                     {QStringLiteral("card"), QStringLiteral("KD%1").arg(800 + n)}});
    }
    // A guest sent 3005 back after ten minutes; 3002 took the service over.
    branch.exec(QStringLiteral("INSERT INTO SN_ChangeWaiterLog (KTSN, OldShift, NowShift, WaiterCode, WaiterName, "
                               "NowWaiterCode, NowWaiterName, AdminCode, AdminName, ItemID, ItemName, CreateDate, "
                               "StartTime, ChangeTime, HandBrandName, DishCardSn, ReasonStr) VALUES ('DEMOJSK3', "
                               "'轮钟', '轮钟', '3005', '陈技师', '3002', '李技师', '0101', '楼面领班', 'SN001', "
                               "'足底按摩', :d, :st, :ct, 'A102', 'KD803', '客人要求力度更大')"),
                {{QStringLiteral("d"), date}, {QStringLiteral("st"), at("13:20")}, {QStringLiteral("ct"), at("13:30")}});
    // The commit has to stay after the change log; moved up into the loop or before the log, it
    // would split the demo day.
    tx.commit();
}

} // namespace korvane
