/*
 * Seeds bill rows straight into the fixture's database, then checks the takeaway bill lists at two
 * levels: the loading and lookup code called directly, and the two list windows driven by keys,
 * clicks and their public fields. Unsettled bills are CY_OpenDisk rows written by bill(); settled
 * ones are CY_CheckOut rows with CY_BuyDish lines, written by settledBill(). QTest runs init()
 * before each test function and again before each data row, so a test seeds its own rows, and does
 * so before it shows the window that should list them.
 */
#include "Screenshots.h"
#include "TakeawayFixture.h"
#include "TestMain.h"
#include "ticketdesk/takeaway/GetCheckBill.h"
#include "ticketdesk/takeaway/NoCheckBill.h"
#include "ticketdesk/takeaway/TakeawayBillLists.h"
#include "ticketdesk/takeaway/TakeawayRows.h"
#include "ticketdesk/tickets/TicketSale.h"
#include "ui/SupervisorAuth.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace korvane;
// The literals hold Chinese text in UTF-8, so they are decoded as such; a Latin-1 conversion would
// garble operator names and make comparisons fail.
static QString U(const char* s) { return QString::fromUtf8(s); }

// The two bill lists of the takeaway centre: open and held bills with the seat filter,
// and settled bills of this operator and day or by number, another's only with approval.
class TstTakeawayLists : public QObject {
    Q_OBJECT
    test::TakeawayFixture fx;

    // Writes one CY_OpenDisk row. The key fills both KTSN and YKSN, and the module fills both
    // RoomDetailSN and MokuanID. With the defaults the row is a JSF bill neither cancelled nor
    // settled, so a test names only what differs.
    void bill(const char* ktsn, const char* status, const char* seat, const char* module = "JSF",
              const char* cancel = "n", const char* settled = "n")
    {
        fx.db().exec(QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, Status, "
                                    "DishCardSn, MokuanID, isCancel, isCheckout, RiceMarketName, "
                                    "RealDate, OpenTime, Operator, CurPosName) VALUES (:k, :k, "
                                    ":m, :s, :seat, :m, :c, :x, '白班', '2024-03-10', '11:30', "
                                    "'孙售票', 'TICKET1')"),
                     {{"k", ktsn}, {"s", status}, {"seat", U(seat)}, {"m", module}, {"c", cancel}, {"x", settled}});
    }
    // Writes a checkout and its two order lines, but no CY_OpenDisk row. The module argument
    // reaches the checkout only; the lines carry JSF whatever it is.
    void settledBill(const char* cksn, const char* ktsn, const char* op, const char* date,
                     const char* module = "JSF")
    {
        fx.db().exec(QStringLiteral(
                         "INSERT INTO CY_CheckOut (CKSN, KTSN, isCheckOut, MokuanID, "
                         "Operator, CheckoutDate, RealMoney, FeeMoney, DishCardSn, IsSnack) VALUES "
                         "(:c, :k, 'y', :m, :o, :d, 56, 0, 'A1', 'y')"),
                     {{"c", cksn}, {"k", ktsn}, {"o", U(op)}, {"d", date}, {"m", module}});
        // The first line is 2 x 28 = 56, the checkout's RealMoney; the second is a set member at
        // price 0. Their keys are the checkout number with 1 or 2 appended, so they stay distinct
        // as long as the numbers do.
        fx.db().exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, "
                                    "MokuanID, DishSN, DishName, Number, Price, isItemOfSet, isCancel) "
                                    "VALUES (:l, :k, '', 'JSF', 'JSF', 'WM001', '宫保鸡丁', 2, 28, 'n', "
                                    "'n'), (:m, :k, '', 'JSF', 'JSF', 'WM004', '例汤', 1, 0, 'y', 'n')"),
                     {{"l", QString::fromLatin1(cksn) + u'1'}, {"m", QString::fromLatin1(cksn) + u'2'}, {"k", ktsn}});
    }
    // K1 is the bill the day list should show. Each other bill differs from it in one condition:
    // K2 in the operator, K3 in the date, K4 in the module. Changing one of these values can leave
    // a filter untested.
    void seedSettled()
    {
        settledBill("JSF24031000001", "K1", "孙售票", "2024-03-10");
        settledBill("JSF24031000002", "K2", "李收银", "2024-03-10");
        settledBill("JSF24030900007", "K3", "孙售票", "2024-03-09");
        settledBill("SN24031000001", "K4", "孙售票", "2024-03-10", "SN");
    }

private Q_SLOTS:
    void init() { fx.setUp(); }
    // The windows are locals of the tests, so they are destroyed before the application whose
    // context they were built on.
    void cleanup() { fx.app.reset(); }

    // Open "0" and held "3" bills of the module; settled, cancelled, other modules not.
    void unsettledBills()
    {
        bill("KJSF1", "3", "A12");
        bill("KJSF2", "0", "B3");
        bill("KJSF3", "1", "A1", "JSF", "n", "y");
        bill("KJSF4", "2", "A1", "JSF", "y");
        // Open like KJSF2 and different in module, so its absence from the result shows that the
        // module condition works.
        bill("KSN1", "0", "A1", "SN");
        const auto rows = loadUnsettledBills(fx.db(), QStringLiteral("JSF"));
        QStringList keys;
        for (const QVariantMap& r : rows)
            keys << rowText(r, "KTSN");
        // Comparing lists also checks the order: KJSF1 has to come before KJSF2.
        QCOMPARE(keys, (QStringList{"KJSF1", "KJSF2"}));
    }

    // The seat filter works on the rows loaded: a bill added later shows only after the
    // list opens again.
    void seatFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // "A1" is found in the seats A12 and A1 but not in B3. KJSF9 sits at A1 too and is missing
        // here because it is inserted after the window is shown.
        QTest::newRow("part of a seat") << "A1" << QStringList{"KJSF1", "KJSF3"};
        QTest::newRow("nothing matches") << "Z" << QStringList{};
        QTest::newRow("cleared") << "" << QStringList{"KJSF1", "KJSF2", "KJSF3"};
    }
    void seatFilter()
    {
        QFETCH(QString, typed);
        bill("KJSF1", "3", "A12");
        bill("KJSF2", "0", "B3");
        bill("KJSF3", "0", "A1");
        TFrmXD_NoCheckBill list(fx.app->ctx());
        list.show();
        // Goes into the database behind the open window; no data row expects it, not even the one
        // with the filter cleared.
        bill("KJSF9", "0", "A1");
        // Narrows the list to KJSF2 first. The next text must then bring back rows that were
        // hidden, and the "cleared" case is a real change: setting an empty text on an empty
        // QLineEdit emits no textChanged.
        list.EdtDishCardSn->setText(QStringLiteral("B"));
        list.EdtDishCardSn->setText(typed);
        QTEST(list.shownBills(), "shown");
    }

    // Enter takes the current bill; on an empty list it leaves the window open; Esc closes
    // with no bill.
    void takeOrLeave()
    {
        {
            // No bill has been seeded yet, so this window's list is empty. The block destroys the
            // window before the rows for the second half are inserted.
            TFrmXD_NoCheckBill list(fx.app->ctx());
            list.show();
            QTest::keyClick(list.BillGrid, Qt::Key_Return);
            QVERIFY(list.isVisible());
            QCOMPARE(list.Result, QStringLiteral("n"));
            QTest::keyClick(list.BillGrid, Qt::Key_Escape);
            QVERIFY(!list.isVisible());
            QVERIFY(list.KTSN.isEmpty());
        }
        bill("KJSF1", "3", "A12");
        bill("KJSF2", "0", "B3");
        TFrmXD_NoCheckBill list(fx.app->ctx());
        list.show();
        // Picks the second row, so that returning KJSF2 proves the current row is taken and not
        // simply the first one.
        list.BillGrid->selectRow(1);
        QTest::keyClick(list.BillGrid, Qt::Key_Return);
        QCOMPARE(list.Result, QStringLiteral("y"));
        QCOMPARE(list.KTSN, QStringLiteral("KJSF2"));
        QVERIFY(test::saveScreenshot(&list, QStringLiteral("takeaway-open-bills")));
    }

    // This operator's settled bills of the day, by number; any settled bill of the module
    // by its exact number; lines without set members.
    void settledLookup()
    {
        seedSettled();
        // Operator and day are fixed at construction; loadDay() filters by them and
        // needsApproval() compares a bill with them.
        SettledBillLookup lookup(fx.db(), QStringLiteral("JSF"), U("孙售票"), QStringLiteral("2024-03-10"));
        auto numbers = [](const QList<QVariantMap>& rows) {
            QStringList out;
            for (const QVariantMap& r : rows)
                out << rowText(r, "CKSN");
            return out;
        };
        QCOMPARE(numbers(lookup.loadDay()), QStringList{"JSF24031000001"});
        QCOMPARE(numbers(lookup.findByNumber("JSF24031000002")), QStringList{"JSF24031000002"});
        // This is one digit short of the seeded numbers. It begins both JSF24031000001 and
        // JSF24031000002, so a prefix search would return two bills here.
        QCOMPARE(numbers(lookup.findByNumber("JSF2403100000")), QStringList{});
        QCOMPARE(numbers(lookup.findByNumber("SN24031000001")), QStringList{});
        // K1 has two lines; the one with isItemOfSet 'y' is left out, which leaves one.
        QCOMPARE(lookup.linesOf("K1").size(), 1);
        QVERIFY(!lookup.needsApproval(lookup.loadDay().first()));
        QVERIFY(lookup.needsApproval(lookup.findByNumber("JSF24031000002").first()));
        // The operator is the same but the day is 2024-03-09, so a bill of one's own from another
        // day needs approval as well.
        QVERIFY(lookup.needsApproval(lookup.findByNumber("JSF24030900007").first()));
    }

    // A door-ticket sale of the same seller, day and module is settled too, but it is no
    // takeaway bill: the lookup lists and finds only the takeaway bill, and taking the
    // sale up for a new checkout is refused with its rows untouched.
    void ticketSaleIsNoTakeawayBill()
    {
        seedSettled();
        // The ticket item is made of two rows, the dish itself and its price in the module, where
        // isDoorTicket is 'y'.
        fx.db().exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, "
                                    "DishTypeName, UnitID, isInJSF, isStop, Chengben) VALUES "
                                    "('T01', :n, 'MP', 'ticket', 'pcs', 'y', 'n', 3)"),
                     {{"n", U("成人票")}});
        fx.db().exec(
            QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price, "
                           "isDoorTicket, isAgio, AgioRate, isPriceByUnit, isMarketPrice, "
                           "ReportTypeID) VALUES ('T01', 'JSF', 20, 'y', 'n', 1, 'n', 'n', "
                           "'R1')"));
        // Three tickets at 20 make the 60 taken.
        TicketSaleInput in;
        in.kind = TicketSaleKind::Printed;
        in.lineKind = QStringLiteral("NOR");
        in.itemId = QStringLiteral("T01");
        in.itemName = U("成人票");
        in.priceText = QStringLiteral("20");
        in.countText = QStringLiteral("3");
        in.takenText = QStringLiteral("60");
        in.paymentText = U("现金");
        in.payment = {QStringLiteral("XianJin"), U("现金")};
        const TicketSaleOutcome sale =
            TicketSalePosting(fx.db(), fx.app->clock,
                              TicketSalePosting::envOf(fx.app->ctx(), fx.day, U("白班")))
                .sell(in);
        QVERIFY2(sale.sold, qPrintable(sale.message));
        // Uses fx.day, the same day the sale was posted with, so the date cannot be what keeps the
        // sale out of the list. K1 being listed shows that the lookup does return bills for that
        // day.
        SettledBillLookup lookup(fx.db(), QStringLiteral("JSF"), U("孙售票"), fx.day);
        QStringList listed;
        for (const QVariantMap& r : lookup.loadDay())
            listed << rowText(r, "KTSN");
        QCOMPARE(listed, QStringList{"K1"});
        QVERIFY(lookup.findByNumber(sale.cksn).isEmpty());

        // Flattens the sale's CY_OpenDisk rows and its checkout count into one string, so that a
        // single comparison covers them. ORDER BY keeps two snapshots comparable; a column not
        // selected here is not checked.
        const auto rows = [&] {
            QStringList out;
            QSqlQuery q = fx.db().query(
                QStringLiteral("SELECT YKSN, RoomDetailSN, Status, isLock, DepositaMoney FROM "
                               "CY_OpenDisk WHERE KTSN = :k ORDER BY YKSN"),
                {{"k", sale.ktsn}});
            while (q.next())
                out << q.value(0).toString() + u'/' + q.value(1).toString() + u'/' +
                           q.value(2).toString() + u'/' + q.value(3).toString() + u'/' +
                           Money::fromVariant(q.value(4)).toString(2);
            return out.join(u' ') + u'|' +
                   fx.db()
                       .scalar(
                           QStringLiteral("SELECT CheckOutTimes FROM CY_CheckOut WHERE KTSN = :k"),
                           {{"k", sale.ktsn}})
                       .toString();
        };
        // Must be taken before TakeBill(), since the refusal is proved by an identical snapshot
        // afterwards.
        const QString before = rows();
        TakeawayBillLogic bill(fx.app->ctx());
        QCOMPARE(bill.TakeBill(sale.ktsn, true), TakeawayBillLogic::Take::NotFound);
        QCOMPARE(rows(), before);
    }

    // Another operator's bill found by its number goes back only after the approval
    // "ReCheckout"; refused, the window stays. An empty list says so.
    void anotherOperatorsBillNeedsApproval_data()
    {
        QTest::addColumn<bool>("approved");
        QTest::newRow("approved") << true;
        QTest::newRow("refused") << false;
    }
    void anotherOperatorsBillNeedsApproval()
    {
        QFETCH(bool, approved);
        seedSettled();
        QString kind;
        // Stands in for the approver. The cast relies on the registered name matching the dialog's
        // class, and the captured locals outlive the window declared below.
        fx.app->dialogs.on("TFrmSys_CardAuditLogin", [&](QDialog& d) {
            auto& a = static_cast<TFrmSys_CardAuditLogin&>(d);
            kind = a.AuditCode;
            a.AuditResult = approved ? "y" : "n";
            a.AuditOperator = approved ? U("王经理") : QString();
            return int(approved ? QDialog::Accepted : QDialog::Rejected);
        });
        TFrmXD_GetCheckBill list(fx.app->ctx());
        // Set before show(), because the day's bills are expected in the list right after it.
        list.BusinessDate = QStringLiteral("2024-03-10");
        list.show();
        QCOMPARE(list.bills().size(), 1);
        QCOMPARE(list.GroupLines->title(), U("当前单号:JSF24031000001"));
        QCOMPARE(list.lineGrid->rowCount(), 1);
        QVERIFY(test::saveScreenshot(&list, QStringLiteral("takeaway-settled-bills")));
        // Enter in the number field searches and leaves the window open. The search replaces the
        // day list, so row 0 is now K2 and column 8 shows its operator.
        list.EdtCKSN->setText(QStringLiteral("JSF24031000002"));
        QTest::keyClick(list.EdtCKSN, Qt::Key_Return);
        QVERIFY(list.isVisible());
        QCOMPARE(list.billGrid->item(0, 8)->text(), U("李收银"));
        // The plus key on the grid takes the current bill, which is what raises the approval
        // question.
        QTest::keyClick(list.billGrid, Qt::Key_Plus, Qt::NoModifier);
        QCOMPARE(kind, QStringLiteral("ReCheckout"));
        QCOMPARE(list.Result, approved ? QStringLiteral("y") : QStringLiteral("n"));
        QCOMPARE(list.KTSN, approved ? QStringLiteral("K2") : QString());
        QCOMPARE(list.isVisible(), !approved);
        // Approval has closed the window; the remaining steps need the one left open by a refusal.
        if (approved)
            return;
        // A number that finds nothing must also clear the lines and the title, or those of the
        // previous bill would stay on show.
        list.EdtCKSN->setText(QStringLiteral("NOSUCH"));
        QTest::keyClick(list.EdtCKSN, Qt::Key_Return);
        QCOMPARE(list.lineGrid->rowCount(), 0);
        QVERIFY(list.GroupLines->title().isEmpty());
        list.BtnOKClick();
        QCOMPARE(fx.app->prompt.last(), U("单据为空!"));
    }

    // This operator's own bill of the day needs no approval.
    void ownBillOfTheDay()
    {
        seedSettled();
        TFrmXD_GetCheckBill list(fx.app->ctx());
        list.BusinessDate = QStringLiteral("2024-03-10");
        list.show();
        list.BtnOKClick();
        // No dialog at all was opened, so the bill was returned without asking for approval.
        QVERIFY(fx.app->dialogs.shown.isEmpty());
        QCOMPARE(list.KTSN, QStringLiteral("K1"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the .moc include after it is needed for its
// meta-object code.
KORVANE_TEST_CLASS(TstTakeawayLists)
#include "tst_takeawaylists.moc"
