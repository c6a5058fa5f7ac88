#include "DemoDesk.h"
#include "TestApp.h"
#include "TestMain.h"
#include "frontdesk/checkout/CardPayment.h"
#include "frontdesk/checkout/Checkout.h"
#include "frontdesk/checkout/CheckoutRecords.h"
#include "frontdesk/checkout/CheckoutRegistrations.h"
#include "frontdesk/checkout/Proscenim.h"
#include "frontdesk/ordering/BuyItem.h"
#include "frontdesk/ordering/BuyItemLogic.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "frontdesk/ordering/QuickBuyRoomLogic.h"
#include "frontdesk/rotation/WaiterRotationPort.h"
#include "frontdesk/shell/CheckInLogic.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/DeskServices.h"
#include "frontdesk/shell/FrontDesk.h"
#include "services/BusinessDate.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace korvane;

// A guest's whole road over the demo venue: a party of three checks in, orders a service
// that a technician takes, a timed room and bar goods, pays with a member card and cash
// at the cashier's checkout, takes a printed bill, and leaves: the tags are free and the
// technician is back in his queue.
class TstCheckoutRoad : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestApp> app;
    std::unique_ptr<FrontDesk> desk;
    std::unique_ptr<WaiterRotationPort> rotation;
    DeskRegistry registry;
    std::unique_ptr<QTemporaryDir> pdfDir;

    Db& db() { return app->branch(); }
    QString value(const QString& sql, const Params& p = {})
    {
        return db().scalar(sql, p).toString();
    }
private Q_SLOTS:
    void init()
    {
        app = std::make_unique<test::TestApp>();
        test::openDemoDesk(*app, {3, 4, 5, 13, 28, 29, 706, 907});
        test::seatDeskAtBar(db(), 2);
        registerCheckoutWindows(registry);
        registerOrderingWindows(registry);
        desk = std::make_unique<FrontDesk>(app->ctx(), &registry);
        rotation = std::make_unique<WaiterRotationPort>(db(), app->clock);
        desk->setRotation(rotation.get());
        pdfDir = std::make_unique<QTemporaryDir>();
        test::copyReportTemplates(*app);
        app->clock.set(QDateTime(QDate::currentDate(), QTime(13, 0)));
        app->clock.followsServer = false;
    }
    void cleanup()
    {
        desk.reset();
        rotation.reset();
        app.reset();
        pdfDir.reset();
    }

    void wholeRoad()
    {
        QString date, shift;
        QVERIFY(InitBusinessDate(app->ctx(), date, shift));

        // 1. A party of three checks in.
        Dataset pending(&db());
        CheckInLogic checkIn(app->ctx(), pending);
        checkIn.setBusinessDay(date, shift);
        // The demo's pending tag of another desk is not part of this party.
        db().exec("UPDATE CY_OpenDisk SET isShengxiao = 'n' WHERE Status = '10'");
        checkIn.LoadPendingHands();
        const CheckInChoices choices;
        for (const char* tag : {"011", "012", "013"})
            QCOMPARE(checkIn.AddPendingHand(QString::fromLatin1(tag), choices), QString());
        const CheckInResult in = checkIn.Confirm(choices, date, shift, nullptr);
        QCOMPARE(in.confirmed, 3);
        const QString ktsn = in.ktsn;
        QVERIFY(ktsn.startsWith("KP"));

        // 2. Orders: a foot bath for 011, the tea room by the clock, bar goods for 012.
        QString serviceLsh, roomLsh;
        {
            BuyItemLogic order(app->ctx());
            order.builder.businessDate = date;
            order.builder.shiftName = shift;
            // Front-desk ordering names no technician: the line waits for its dispatch.
            order.builder.chooseWaiter = [](QVariantMap&) { return QStringLiteral("y"); };
            QCOMPARE(order.takeParty(ktsn, "011"), QString());
            order.loadTags("011");
            QVERIFY(order.addFound("TIM", "TIM", "QP001"));
            order.loadTags("012");
            const QString goods = value(
                "SELECT A.GoodsID FROM CK_Goods A JOIN CK_GoodsStockByWarehouse B ON B.GoodsID = "
                "A.GoodsID JOIN CK_WaterPrice C ON C.GoodsID = A.GoodsID AND C.MokuanID = 'SN' "
                "JOIN CY_LocalConfig L ON L.WarehouseID = B.WarehouseID AND L.CurPosName = 'DESK1' "
                "WHERE A.isWater = 'y' AND A.isStop = 'n' AND A.isInSN = 'y' ORDER BY A.GoodsID "
                "LIMIT 1");
            QVERIFY(!goods.isEmpty());
            QVERIFY(order.addFound("WAT", "", goods, Money::fromInt(2)));
            order.releaseParty();
        }
        roomLsh = value("SELECT BuyItemLsh FROM CY_BuyDish WHERE KTSN = :k AND DishSN = 'QP001'",
                        {{"k", ktsn}});
        QVERIFY(!roomLsh.isEmpty());
        QCOMPARE(value("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND DishTypeFlag = 'WAT'",
                       {{"k", ktsn}}),
                 QString("1"));
        LineEditsLogic edits(app->ctx());
        QCOMPARE(edits.StartClock(roomLsh).message, QString());
        // The quick dispatch sends the first idle technician of the foot-bath queue to a
        // room with a free bed.
        QCOMPARE(value("SELECT isShiftRule FROM CY_DishDetailOfMokuanID WHERE DishSN = 'ZL001' "
                        "AND MokuanID = 'SN'"),
                 QString("y")); // the demo's foot bath follows the rotation
        QuickBuyRoomLogic quick(db(), app->clock, rotation->engine());
        Dataset rooms(&db()), waiters(&db());
        quick.loadRooms(rooms, "");
        QVERIFY(rooms.rowCount() > 0);
        QuickOrder qo;
        qo.hand = "011";
        qo.room = rooms.valueAt(0, "RoomDetailSN").toString();
        qo.itemCode = "ZL001";
        const QString group = value("SELECT WaiterGroupID FROM CY_DishDetailOfMokuanID WHERE "
                                    "DishSN = 'ZL001' AND MokuanID = 'SN'");
        qo.currentGroup = group;
        quick.loadWaiters(waiters, group, "ZL001");
        QString technician;
        for (int r = 0; r < waiters.rowCount() && technician.isEmpty(); ++r)
            if (waiters.valueAt(r, "SvrStatus").toInt() == 0)
                technician = waiters.valueAt(r, "WaiterCode").toString();
        QVERIFY(!technician.isEmpty());
        qo.waiter = technician;
        qo.operatorCode = "0101";
        qo.operatorName = "王前台";
        qo.machine = "DESK1";
        qo.businessDate = date;
        qo.shiftName = shift;
        const QuickCheck checked = quick.check(
            qo, waiters, [](const QString&) { return true; }, [](QuickOrder&) { return true; });
        QVERIFY2(checked.ok(), qPrintable(checked.message));
        QCOMPARE(quick.write(qo, checked, &serviceLsh), QString());
        QVERIFY(!serviceLsh.isEmpty());
        const QString busy = "SELECT SvrStatus FROM SN_WaiterGroupOrder WHERE WaiterCode = :w AND "
                             "WaiterGroupID = :g";
        const Params who{{"w", technician}, {"g", group}};
        QVERIFY(value(busy, who).toInt() != 0);
        // In the room the floor station starts the hour's clock (another program's part).
        db().exec("UPDATE CY_BuyDish SET WaiterQiZhongFlag = 'y', BuyDishDate = :d, "
                  "SvrStartTime = '13:05', SvrEndTime = '14:05' WHERE BuyItemLsh = :l",
                  {{"d", QDate::currentDate().toString(Qt::ISODate)}, {"l", serviceLsh}});

        // The service runs out; the desk's sweep hands the technician back to his queue.
        app->clock.set(QDateTime(QDate::currentDate(), QTime(15, 30)));
        db().exec("UPDATE CY_Config SET isAuotChangJsStatus = 'y' WHERE MokuanID = 'SN'");
        app->ctx().cyDm().qrySys_Config.refresh();
        // (The demo's own services on the floor have run out by then as well.)
        QVERIFY(AutoEndExpiredServices(app->ctx(), *rotation).placedTechnicians >= 1);
        QCOMPARE(value(busy, who).toInt(), 0);

        // 3. The cashier: Enter on a tag of the party, a member card and cash, the bill.
        const QString card = "8000001";
        const Money before = Money::fromVariant(app->ctx().headOffice().scalar(
            "SELECT SumMoney FROM HY_Member WHERE MemberID = :c", {{"c", card}}));
        RecordingBillPrinter printer;
        printer.pdfFolder = pdfDir->path();
        Money due;
        bool settled = false;
        app->dialogs.on("TFrmOv_Checkout", [&](QDialog& d) {
            auto& c = static_cast<TFrmOv_Checkout&>(d);
            c.setPrinter(&printer);
            c.takePayment = [&](const PaymentAsk& ask) {
                due = ask.due;
                CardPayment pay(app->ctx());
                PaymentRequest byCard;
                byCard.row = CheckoutRecords::newRow(app->ctx(), ask.ktsn, ask.tag, date, shift);
                byCard.row.checkTypeId = "IdCard";
                byCard.row.checkTypeName = "充值卡";
                byCard.row.vipType = "IdCard";
                byCard.row.vipId = card;
                byCard.row.realMoney = Money::fromInt(100);
                byCard.card.cardNo = card;
                byCard.card.cardKind = "IdCard";
                byCard.card.balance = before;
                byCard.card.available = before;
                if (!pay.pay(byCard).ok())
                    return QString("n");
                PaymentRequest cash;
                cash.row = CheckoutRecords::newRow(app->ctx(), ask.ktsn, ask.tag, date, shift);
                cash.row.checkTypeId = "XianJin";
                cash.row.checkTypeName = "现金";
                cash.row.realMoney = ask.due - Money::fromInt(100);
                return pay.pay(cash).ok() ? QString("y") : QString("n");
            };
            c.show();
            [&] {
                QCOMPARE(c.KTSN, ktsn);
                QCOMPARE(c.DbGridHand->rowCount(), 3);
                QCOMPARE(value("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND isLock = 'y'",
                               {{"k", ktsn}}),
                         QString("3"));
            }();
            settled = c.SettleClick(true);
            return d.result();
        });
        TFrmOv_Proscenim cashier(*desk);
        cashier.show();
        cashier.EdtHand->setText("012");
        QTest::keyClick(cashier.EdtHand, Qt::Key_Return);
        QVERIFY2(settled, qPrintable(app->prompt.texts().join(" | ")));
        QVERIFY(due > Money::fromInt(100));

        // 4. Settled: one bill head, its number on every payment, the card charged.
        const QString cksn = value("SELECT CKSN FROM CY_CheckOut WHERE KTSN = :k", {{"k", ktsn}});
        QVERIFY(cksn.startsWith("SN"));
        QCOMPARE(value("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE KTSN = :k AND CKSN = :c",
                       {{"k", ktsn}, {"c", cksn}}),
                 QString("2"));
        const Money after = Money::fromVariant(app->ctx().headOffice().scalar(
            "SELECT SumMoney FROM HY_Member WHERE MemberID = :c", {{"c", card}}));
        QCOMPARE(after, before - Money::fromInt(100));
        QCOMPARE(value("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND isCheckOut <> 'y' "
                       "AND isCancel = 'n'",
                       {{"k", ktsn}}),
                 QString("0"));

        // The printed bill: the copies of the setting, as a PDF.
        QCOMPARE(printer.jobs.size(), 1);
        QCOMPARE(printer.jobs[0].copies, 2);
        QFile pdf(printer.jobs[0].pdf);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(4) == "%PDF");

        // 5. The tags are free again and the technician waits in his queue.
        QCOMPARE(value("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND (isCheckout <> 'y' "
                       "OR isLock = 'y')",
                       {{"k", ktsn}}),
                 QString("0"));
        for (const char* tag : {"011", "012", "013"})
            QVERIFY(!checkIn.tagIsOpen(QString::fromLatin1(tag)));
        QCOMPARE(value(busy, who).toInt(), 0);
        QCOMPARE(cashier.EdtHand->text(), QString());
    }
};

KORVANE_TEST_CLASS(TstCheckoutRoad)
#include "tst_checkoutroad.moc"
