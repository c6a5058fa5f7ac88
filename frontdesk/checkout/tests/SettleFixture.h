// A venue with a party bill of three tags held by this station (DESK1): twenty order lines
// (items, bar goods, a running timed line, a set meal with two members, a given-away
// line), a deposit, and a leave-word note between two of its tags.
#pragma once

#include "TestApp.h"
#include "db/Db.h"
#include "frontdesk/checkout/CheckoutRecords.h"
#include "frontdesk/checkout/Settlement.h"
#include "frontdesk/shell/LocalConfigLogic.h"

#include <QSqlRecord>
#include <QTest>
#include <memory>

namespace korvane::test {

// Prepares a bill ready to be settled and supplies the two inputs of a settlement, request() and
// env(), with dump() to compare the tables before and after. setUp() builds the app, the stock and
// bill KP1; a test may add more with bill(), or put one together from tags(), line() and tender().
// Line keys come from the counter lineNo, which runs on across bills. request() takes the snapshot
// of the bill when it is called, so call it once the bill is as the cashier should have seen it.
struct SettleFixture {
    std::unique_ptr<TestApp> app;
    Db& db() { return app->branch(); }
    int lineNo = 0;

    void setUp()
    {
        app = std::make_unique<TestApp>();
        app->start();
        app->ctx().setMachineName(QStringLiteral("DESK1"));
        app->loginAs(app->addOperator(QStringLiteral("0101"), QStringLiteral("王收银"),
                                      QStringLiteral("pw"), {4}));
        // The same moment as env().now, which returns a fixed value of its own and does not follow
        // this clock; change both together.
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(21, 5)));
        db().exec("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID, isLeaveHandBrand,"
                  " isCashbox) VALUES ('DESK1', 'SN', 'BAR1', 'y', 'n')");
        LocalConfigLogic(app->ctx().cyDm().qrySys_LocalConfig)
            .openMachineRow(QStringLiteral("DESK1"), QStringLiteral("SN"));
        db().exec("UPDATE Sys_System SET HotelID = 'H01'");
        db().exec("INSERT INTO CK_Goods (GoodsID, GoodsName, RealNumber, NowAvgPrice, SumMoney)"
                  " VALUES ('G1', '啤酒', 50, 4, 200), ('G2', '可乐', 50, 2, 100)");
        lineNo = 0;
        bill(QStringLiteral("KP1"),
             {QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")});
    }
    void tearDown() { app.reset(); }

    void tags(const QString& ktsn, const QStringList& numbers, const QString& holder = "DESK1")
    {
        int i = 0;
        // The lock is written straight into the rows, not taken through PartyLock: a holder gives
        // isLock 'y' under that name, an empty one gives 'n'. Open times run 18:00, 18:01 and on
        // with the index, a pattern that makes valid times for up to ten tags.
        for (const QString& t : numbers)
            db().exec(
                "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName,"
                " DiningRoomSN, HandCardCode, Status, MokuanID, isCancel, isCheckout, RealDate,"
                " OpenDate, OpenTime, OpenRoomer, Linkman, PersonNum, isToGo, isLock,"
                " LockPosName, isLeaveHand, DepositaMoney) VALUES (:k, :y, :t, :t, 'H1', :c,"
                " '3', 'SN', 'n', 'n', '2024-03-10', '2024-03-10', :o, '小张', '李先生', 1,"
                " 'n', :l, :h, 'n', 50)",
                {{"k", ktsn},
                 {"y", ktsn + u'-' + t},
                 {"t", t},
                 {"c", QStringLiteral("C") + t},
                 {"o", QStringLiteral("18:0%1").arg(i++)},
                 {"l", holder.isEmpty() ? "n" : "y"},
                 {"h", holder}});
    }
    QString line(const QString& ktsn, const QString& kind, const QString& dish, const char* number,
                 const char* price, const QString& extra = {})
    {
        // Two digits with a leading zero, as in KP1-L01, keep text order equal to entry order up
        // to 99. After the twenty lines of KP1 the next bill starts at L21.
        const QString key =
            QStringLiteral("%1-L%2").arg(ktsn).arg(++lineNo, 2, 10, QLatin1Char('0'));
        // The line goes on tag 001 whatever tags the bill has, so a bill built by hand needs that
        // tag.
        db().exec(
            "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, DishSN, DishName,"
            " DishTypeFlag, Number, Price, GiveNumber, AgioRate, FeeMoney, isCancel, isCheckOut,"
            " isItemOfSet, isGive, IsAgio, VipType, WarehouseID, ParentBuyItemSN, SvrEndTime,"
            " ShowOrder, isMulPrice, ItemCheckMoney) VALUES (:k, :t, :y, '001', :d, :d, :f, :n,"
            " :p, 0, 1, 0, 'n', 'n', 'n', 'n', 'y', '', 'BAR1', '', '', :o, 's', 0)",
            {{"k", key},
             {"t", ktsn},
             {"y", ktsn + QStringLiteral("-001")},
             {"d", dish},
             {"f", kind},
             {"n", number},
             {"p", price},
             {"o", lineNo}});
        // Pairs are split at spaces, so a value cannot contain one. The column name is pasted into
        // the SQL and the value is bound. Running after the insert, these updates override the
        // defaults above.
        for (const QString& pair : extra.split(u' ', Qt::SkipEmptyParts))
            db().exec(QStringLiteral("UPDATE CY_BuyDish SET %1 = :v WHERE BuyItemLsh = :k")
                          .arg(pair.section(u'=', 0, 0)),
                      {{"v", pair.section(u'=', 1)}, {"k", key}});
        return key;
    }
    // 479.00 of lines, 10.00 of it given away; a deposit of 100.00.
    void bill(const QString& ktsn, const QStringList& numbers)
    {
        tags(ktsn, numbers);
        for (int i = 0; i < 12; ++i)
            line(ktsn, "NOR", QStringLiteral("X%1").arg(i), "1", "20");
        line(ktsn, "WAT", "G1", "2", "15");
        line(ktsn, "WAT", "G1", "1", "15");
        line(ktsn, "WAT", "G2", "3", "8");
        // Still running, as line() sets no end time. From 19:00 to the 21:00 of request() is two
        // hours, and 2 at 30 is the 60 stored in ItemCheckMoney.
        line(ktsn, "TIM", "ROOM", "2", "30",
             "ItemCheckMoney=60 BuyDishDate=2024-03-10 SvrStartTime=19:00");
        // The set is written first because both members name its key as their parent.
        const QString set = line(ktsn, "SET", "S1", "1", "100");
        line(ktsn, "NOR", "S1A", "1", "60", "isItemOfSet=y ParentBuyItemSN=" + set);
        line(ktsn, "NOR", "S1B", "1", "60", "isItemOfSet=y ParentBuyItemSN=" + set);
        line(ktsn, "NOR", "GIFT", "1", "10", "isGive=y GiveNumber=1");
        tender(ktsn, "XianJin", "100");
        db().exec("INSERT INTO SN_HandLeaveWordLog (LeaveWordID, HandBrandSN, AimHandBrandSN, KTSN,"
                  " AimKTSN, YKSN, AimYKSN, LeaveWordLog, isCheckout, isCancel, MokuanID) VALUES"
                  " (:id, '002', '001', :k, '', :y2, :y1, '002留给001买单', 'n', 'n', 'SN')",
                  {{"id", ktsn + QStringLiteral("-W")},
                   {"k", ktsn},
                   {"y2", ktsn + QStringLiteral("-002")},
                   {"y1", ktsn + QStringLiteral("-001")}});
    }
    void tender(const QString& ktsn, const QString& kind, const char* money,
                const QString& vipType = {})
    {
        CheckoutDetailRow row =
            CheckoutRecords::newRow(app->ctx(), ktsn, QStringLiteral("001"),
                                    QStringLiteral("2024-03-10"), QStringLiteral("早班"));
        row.checkTypeId = kind;
        row.checkTypeName = kind;
        row.realMoney = Money::fromString(QString::fromLatin1(money));
        row.vipType = vipType;
        CheckoutRecords(db()).appendDetail(row);
    }

    SettleRequest request(const QString& ktsn = QStringLiteral("KP1"))
    {
        SettleRequest rq;
        rq.ktsn = ktsn;
        rq.tag = QStringLiteral("001");
        rq.businessDate = QStringLiteral("2024-03-10");
        rq.shiftName = QStringLiteral("早班");
        rq.billingEndDate = QStringLiteral("2024-03-10");
        rq.billingEndTime = QStringLiteral("21:00");
        rq.snapshot = SnapshotBill(db(), ktsn);
        return rq;
    }

    // Passing another station name lets a test settle from a desk that does not hold the bill.
    // leaveHandBrand keeps its default here.
    SettleEnv env(const QString& station = QStringLiteral("DESK1"))
    {
        SettleEnv e;
        e.station = station;
        e.operatorName = QStringLiteral("王收银");
        e.now = [] { return QDateTime(QDate(2024, 3, 10), QTime(21, 5)); };
        return e;
    }

    // Every row the settlement may write, as text, to compare before and after.
    QString dump(Db& on)
    {
        // The fixed sort orders keep the comparison from depending on how rows happen to be
        // stored.
        const QStringList queries{
            "SELECT * FROM CY_CheckOut ORDER BY CKSN",
            "SELECT CheckOutDetailID, KTSN, CKSN, RealMoney FROM CY_CheckOutDetail ORDER BY "
            "CheckOutDetailID",
            "SELECT BuyItemLsh, isCheckOut, CheckoutDate, RiceMarketName, Price, Number, AgioRate, "
            "SvrEndTime, ParentBuyItemSN FROM CY_BuyDish ORDER BY BuyItemLsh",
            "SELECT KTSN, YKSN, Status, isLock, LockPosName, isCheckout, isLeaveHand, PersonNum, "
            "CheckoutDate FROM CY_OpenDisk ORDER BY YKSN",
            "SELECT GoodsID, RealNumber, SumMoney FROM CK_Goods ORDER BY GoodsID",
            "SELECT GoodsID, WarehouseID, RealNumber FROM CK_GoodsStockByWarehouse ORDER BY "
            "GoodsID, WarehouseID",
            "SELECT * FROM CK_GoodsChangeLog ORDER BY GoodsID, WarehouseID, BillType, CreateDate",
            "SELECT LeaveWordID, isCheckout FROM SN_HandLeaveWordLog ORDER BY LeaveWordID",
            "SELECT LshCode, CurLsh FROM Sys_Maxlsh ORDER BY LshCode, CurYear, CurMonth, CurDay"};
        QString text;
        for (const QString& sql : queries) {
            QSqlQuery q = on.query(sql);
            while (q.next()) {
                const QSqlRecord r = q.record();
                for (int c = 0; c < r.count(); ++c) {
                    const QVariant v = q.value(c);
                    bool num = false;
                    // Numbers are brought to one form with four decimals, so 60 and 60.0000
                    // compare equal even if a write changed how the value is stored. Text that
                    // reads as a number takes the same path.
                    v.toString().toDouble(&num);
                    text += (num ? Money::fromVariant(v).toString(4) : v.toString()) + u'|';
                }
                text += u'\n';
            }
            // Written even when a query returns nothing, so rows cannot be mistaken for those of
            // the next table.
            text += QStringLiteral("--\n");
        }
        return text;
    }
};

} // namespace korvane::test
