#include "Race.h"
#include "StationContext.h"
#include "TakeawayFixture.h"
#include "TestMain.h"
#include "frontdesk/rotation/PartyLock.h"
#include "ticketdesk/takeaway/TakeawayRows.h"

#include <QTest>
#include <chrono>
#include <thread>
#include <tuple>

using namespace korvane;
static QString U(const char* s) { return QString::fromUtf8(s); }

// The takeaway bill's life without the window: its number and rows, hold, recall under
// the lock, whole-bill cancel in one transaction, Esc and close, and the sums.
class TstTakeawayBill : public QObject {
    Q_OBJECT
    test::TakeawayFixture fx;

    QString billState(const QString& ktsn)
    {
        return fx.rows(QStringLiteral("SELECT Status, isCancel, isLock, Memo FROM CY_OpenDisk "
                                      "WHERE KTSN = :k"),
                       {{QStringLiteral("k"), ktsn}});
    }
    int heads(const QString& ktsn)
    {
        return fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_CheckOut WHERE KTSN = :k"),
                        {{QStringLiteral("k"), ktsn}});
    }
    // A bill of two dishes stored as held by another logic, as station one leaves it.
    QString heldBill()
    {
        auto b = fx.newBill();
        b->StartNewBill();
        TakeawayItemsLogic items(fx.app->ctx(), *b);
        items.AddItem(QStringLiteral("NOR"), QStringLiteral("WM001"));
        items.AddItem(QStringLiteral("NOR"), QStringLiteral("WM002"));
        b->Hold();
        return b->ktsn;
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    void cleanup() { fx.app.reset(); }

    // N×P to the item or goods sum; a given line's gross and the others' discounts to the
    // gift sum; the discounted rest to the receivable, and to the joined-discount and
    // gifts-card sums by the line's flags.
    void sums_data()
    {
        QTest::addColumn<QString>("lines"); // kind:number:price:rate:given:agio:gifts, ...
        QTest::addColumn<QString>("sums");  // count item goods receivable gift joined gifts
        QTest::newRow("two at 0.8 and a given one")
            << "NOR:2:10:0.8:n:y:n,NOR:1:5:1:y:n:n" << "2 25 0 16 9 16 0";
        QTest::newRow("goods and a set")
            << "WAT:3:6:1:n:n:y,SET:1:30:0.5:n:n:n" << "2 30 18 33 15 0 18";
        QTest::newRow("none") << "" << "0 0 0 0 0 0 0";
    }
    void sums()
    {
        QFETCH(QString, lines);
        QList<QVariantMap> rows;
        for (const QString& l : lines.split(u',', Qt::SkipEmptyParts)) {
            const QStringList v = l.split(u':');
            rows << QVariantMap{{"dishtypeflag", v[0]}, {"number", v[1]}, {"price", v[2]},
                                {"agiorate", v[3]},     {"isgive", v[4]}, {"isagio", v[5]},
                                {"isgifts", v[6]},      {"chengben", "1"}};
        }
        const TakeawaySums s = sumTakeawayLines(rows);
        const QString got = QStringList{QString::number(s.count), shortNumber(s.item),
                                        shortNumber(s.goods), shortNumber(s.receivable),
                                        shortNumber(s.gift), shortNumber(s.joinedAgio),
                                        shortNumber(s.giftsCard)}
                                .join(u' ');
        QTEST(got, "sums");
        QCOMPARE(s.item + s.goods, s.receivable + s.gift);
    }

    // The sums example through the bill: the label, and the checkout row the checkout
    // command writes.
    void checkoutRowCarriesTheSums()
    {
        auto b = fx.newBill();
        b->StartNewBill();
        for (const auto& [key, number, price, rate, given] :
             {std::tuple{"L1", "2", "10", "0.8", "n"}, std::tuple{"L2", "1", "5", "1", "y"}})
            fx.db().exec(QStringLiteral(
                             "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, "
                             "MokuanID, DishTypeFlag, Number, Price, AgioRate, isGive, IsAgio, "
                             "isGifts, isCancel, isItemOfSet, ChengBen) VALUES (:k, :t, '', "
                             "'JSF', 'JSF', 'NOR', :n, :p, :r, :g, 'n', 'n', 'n', 'n', 2)"),
                         {{"k", key}, {"t", b->ktsn}, {"n", number}, {"p", price}, {"r", rate}, {"g", given}});
        b->LoadBillLines();
        QCOMPARE(b->SumTakeawayBill().label(), U(" 笔数:2 应收:16 赠送:9 "));
        b->StoreForCheckout(U("A8"));
        QCOMPARE(fx.rows(QStringLiteral("SELECT ItemMoney, WaterMoney, SumMoney, ItemGiveMoney, "
                                        "SumChengben, CKSN FROM CY_CheckOut")),
                 QStringLiteral("25/0/25/9/6/") + b->ktsn);
        QCOMPARE(fx.rows(QStringLiteral("SELECT Status, RoomDetailSN, DiningRoomSN, isLock, "
                                        "LockPosName FROM CY_OpenDisk")),
                 U("0/A8/A8/y/TICKET1"));
    }

    // A new bill draws its number at once ("K" + module + yymmdd + five digits) and stores
    // nothing; given up empty it stays unstored and the number is used.
    void newBillUsesItsNumber()
    {
        auto b = fx.newBill();
        b->StartNewBill();
        QCOMPARE(b->ktsn, QStringLiteral("KJSF24031000001"));
        QCOMPARE(b->text("YKSN"), b->ktsn);
        QCOMPARE(b->text("RoomDetailSN"), QStringLiteral("JSF"));
        b->DropEmptyBill();
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk")), 0);
        b->StartNewBill();
        QCOMPARE(b->ktsn, QStringLiteral("KJSF24031000002"));
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_CheckOut")), 0);
    }

    // Two items, then hold: the bill held with a checkout row of zero sums, given back to
    // the other stations; the next bill has the next number.
    void holdStoresAndGivesBack()
    {
        const QString ktsn = heldBill();
        QCOMPARE(billState(ktsn), QStringLiteral("3/n/n/"));
        QCOMPARE(fx.rows(QStringLiteral("SELECT ItemMoney, SumMoney, isCheckOut FROM CY_CheckOut "
                                        "WHERE KTSN = :k"),
                         {{"k", ktsn}}),
                 QStringLiteral("0/0/n"));
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k"), {{"k", ktsn}}), 2);
    }

    // A held bill is taken up by one station; a second is refused until the first gives
    // it back (hold).
    void recallUnderTheLock()
    {
        const QString ktsn = heldBill();
        auto mine = fx.newBill();
        QCOMPARE(mine->TakeBill(ktsn), TakeawayBillLogic::Take::Taken);
        QCOMPARE(mine->lines.size(), 2);
        QCOMPARE(mine->sums.receivable, Money::fromInt(54));
        {
            test::StationContext other(*fx.app, QStringLiteral("TICKET2"));
            other.ctx().setModuleCode(QStringLiteral("JSF"));
            TakeawayBillLogic theirs(other.ctx());
            QCOMPARE(theirs.TakeBill(ktsn), TakeawayBillLogic::Take::HeldElsewhere);
            QVERIFY(!TakeawayBillLogic::message(TakeawayBillLogic::Take::HeldElsewhere).isEmpty());
            // Their hold of a bill they do not hold is refused and writes nothing.
            theirs.ktsn = ktsn;
            theirs.OpenBillRow();
            theirs.OpenBillHeadRow();
            theirs.lines = mine->lines;
            QVERIFY_THROWS_EXCEPTION(TakeawayRefusal, theirs.Hold());
            mine->Hold();
            QCOMPARE(theirs.TakeBill(ktsn), TakeawayBillLogic::Take::Taken);
        }
        QCOMPARE(billState(ktsn), QStringLiteral("3/n/n/"));
        QCOMPARE(mine->TakeBill(QStringLiteral("NOSUCH")), TakeawayBillLogic::Take::NotFound);
    }

    // A bill this station holds is freed by the abnormal unlock and cancelled at another
    // station: this window's hold is refused and does not bring the bill back.
    void holdAfterCancelledElsewhere()
    {
        const QString ktsn = heldBill();
        auto mine = fx.newBill();
        QCOMPARE(mine->TakeBill(ktsn), TakeawayBillLogic::Take::Taken);
        test::StationContext other(*fx.app, QStringLiteral("TICKET2"));
        other.ctx().setModuleCode(QStringLiteral("JSF"));
        QCOMPARE(PartyLock(other.ctx().branch(), other.ctx().clock(), QStringLiteral("TICKET2"))
                     .unlockAll(ktsn),
                 1);
        {
            TakeawayBillLogic theirs(other.ctx());
            QCOMPARE(theirs.TakeBill(ktsn), TakeawayBillLogic::Take::Taken);
            theirs.CancelBill(U("经理"), U("客人不要了"));
        }
        const QString cancelled = billState(ktsn);
        QCOMPARE(cancelled.left(4), QStringLiteral("2/y/"));
        QVERIFY_THROWS_EXCEPTION(TakeawayRefusal, mine->Hold());
        QCOMPARE(billState(ktsn), cancelled);
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND "
                                         "isCancel = 'n'"),
                          {{"k", ktsn}}),
                 0);
    }

    // Two stations take up the same held bill at the same moment: exactly one gets it.
    void twoStationsRecallOneBill()
    {
        QString ktsn;
        test::Meeting bothTried(2);
        const auto results = test::Race(fx.app->databases().branch(), 2)
                                 .run(
                                     6,
                                     [&](Db&, int station, int) {
                                         test::StationContext s(*fx.app, QStringLiteral("ST%1").arg(station));
                                         s.ctx().setModuleCode(QStringLiteral("JSF"));
                                         TakeawayBillLogic b(s.ctx());
                                         const auto r = b.TakeBill(ktsn);
                                         // The winner keeps the bill until the other has tried.
                                         if (!bothTried.arrive())
                                             return QStringLiteral("the other station never tried");
                                         return r == TakeawayBillLogic::Take::Taken
                                                    ? QStringLiteral("taken")
                                                    : TakeawayBillLogic::message(r);
                                     },
                                     [&](int) {
                                         ktsn = heldBill();
                                         bothTried.reset();
                                     },
                                     [&](int) {});
        for (const QStringList& round : results)
            QCOMPARE(round.count(QStringLiteral("taken")), 1);
    }

    // Cancel: the lines, the set's members and the bill in one transaction, the checkout
    // row removed; a failure on the way leaves the whole bill as it was.
    void cancelIsOneTransaction()
    {
        const QString ktsn = heldBill();
        fx.db().exec(QStringLiteral(
                         "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, MokuanID, "
                         "DishTypeFlag, Number, Price, isCancel, isItemOfSet, ParentBuyItemSN, "
                         "isCpPrintEd, isDlPrint) VALUES ('SET1', :k, '', 'JSF', 'JSF', 'SET', 1, "
                         "30, 'n', 'n', '', 'y', 'y'), ('P1', :k, '', 'JSF', 'JSF', 'NOR', 1, 10, "
                         "'n', 'y', 'SET1', 'n', 'n')"),
                     {{"k", ktsn}});
        auto b = fx.newBill();
        QCOMPARE(b->TakeBill(ktsn), TakeawayBillLogic::Take::Taken);
        QCOMPARE(b->lines.size(), 3);

        fx.db().exec(QStringLiteral("ALTER TABLE CY_CheckOut RENAME TO CY_CheckOutAway"));
        QVERIFY_THROWS_EXCEPTION(std::exception, b->CancelBill(U("王经理"), U("客人取消")));
        fx.db().exec(QStringLiteral("ALTER TABLE CY_CheckOutAway RENAME TO CY_CheckOut"));
        QCOMPARE(billState(ktsn), QStringLiteral("3/n/y/"));
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE isCancel = 'y'")), 0);
        QCOMPARE(heads(ktsn), 1);

        b->CancelBill(U("王经理"), U("客人取消"));
        QCOMPARE(billState(ktsn), U("2/y/n/整单取消"));
        QCOMPARE(fx.rows(QStringLiteral("SELECT KeyAuditOperator, KeyAuditMemo FROM CY_OpenDisk")),
                 U("王经理/客人取消"));
        QCOMPARE(heads(ktsn), 0);
        QCOMPARE(fx.rows(QStringLiteral("SELECT BuyItemLsh, Status, isCancel, isCpOutBill, "
                                        "isDlOutBill, KeyAuditMemo FROM CY_BuyDish WHERE "
                                        "BuyItemLsh IN ('SET1', 'P1') ORDER BY BuyItemLsh")),
                 U("P1/2/y/n/n/|SET1/2/y/n/n/客人取消"));
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE isCancel = 'n'")), 0);
    }

    // Esc on a stored bill whose lines were all cancelled: stored cancelled, its checkout
    // row gone, in one transaction.
    void escOnStoredBillWithoutLines()
    {
        const QString ktsn = heldBill();
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET isCancel = 'y', Status = '2'"));
        auto b = fx.newBill();
        QCOMPARE(b->TakeBill(ktsn), TakeawayBillLogic::Take::Taken);
        QVERIFY(!b->hasLines());
        b->DropEmptyBill();
        QCOMPARE(billState(ktsn), U("2/y/n/整单取消"));
        QCOMPARE(heads(ktsn), 0);
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k"), {{"k", ktsn}}), 2);
    }

    // Esc on a bill this window shows empty, after another station took it (freed by the
    // abnormal unlock), ordered a dish and held it: refused, the bill and its line stay open.
    void escAfterLinesOrderedElsewhere()
    {
        const QString ktsn = heldBill();
        fx.db().exec(QStringLiteral("UPDATE CY_BuyDish SET isCancel = 'y', Status = '2'"));
        auto mine = fx.newBill();
        QCOMPARE(mine->TakeBill(ktsn), TakeawayBillLogic::Take::Taken);
        QVERIFY(!mine->hasLines());
        test::StationContext other(*fx.app, QStringLiteral("TICKET2"));
        other.ctx().setModuleCode(QStringLiteral("JSF"));
        QCOMPARE(PartyLock(other.ctx().branch(), other.ctx().clock(), QStringLiteral("TICKET2"))
                     .unlockAll(ktsn),
                 1);
        {
            TakeawayBillLogic theirs(other.ctx());
            QCOMPARE(theirs.TakeBill(ktsn), TakeawayBillLogic::Take::Taken);
            TakeawayItemsLogic items(other.ctx(), theirs);
            QVERIFY(items.AddItem(QStringLiteral("NOR"), QStringLiteral("WM001")));
            theirs.Hold();
        }
        const QString held = billState(ktsn);
        QVERIFY_THROWS_EXCEPTION(TakeawayRefusal, mine->DropEmptyBill());
        QCOMPARE(billState(ktsn), held);
        QCOMPARE(heads(ktsn), 1);
        QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE KTSN = :k AND "
                                         "isCancel = 'n'"),
                          {{"k", ktsn}}),
                 1);
    }

    // Closing with lines stores the bill open ("0") without a checkout row; taken up
    // again it gets one as a new bill does, stored by the checkout command.
    void recallOfABillWithoutCheckoutRow()
    {
        QString ktsn;
        {
            auto b = fx.newBill();
            b->StartNewBill();
            TakeawayItemsLogic items(fx.app->ctx(), *b);
            QVERIFY(items.AddItem(QStringLiteral("NOR"), QStringLiteral("WM001")));
            b->StoreOnClose();
            ktsn = b->ktsn;
        }
        QCOMPARE(billState(ktsn), QStringLiteral("0/n/n/"));
        QCOMPARE(heads(ktsn), 0);
        auto b = fx.newBill();
        QCOMPARE(b->TakeBill(ktsn), TakeawayBillLogic::Take::Taken);
        QVERIFY(!b->headStored);
        QCOMPARE(rowText(b->head, "CKSN"), ktsn);
        b->StoreForCheckout(QString());
        QCOMPARE(fx.rows(QStringLiteral("SELECT CKSN, ItemMoney, MokuanID, isCheckOut FROM "
                                        "CY_CheckOut")),
                 ktsn + QStringLiteral("/28/JSF/n"));
    }

    // A bill the station holds is given back when its logic goes (the window freed).
    void heldBillGivenBackAtTheEnd()
    {
        const QString ktsn = heldBill();
        {
            auto b = fx.newBill();
            QCOMPARE(b->TakeBill(ktsn), TakeawayBillLogic::Take::Taken);
            QCOMPARE(billState(ktsn), QStringLiteral("3/n/y/"));
        }
        QCOMPARE(billState(ktsn), QStringLiteral("3/n/n/"));
    }
};

KORVANE_TEST_CLASS(TstTakeawayBill)
#include "tst_takeawaybill.moc"
