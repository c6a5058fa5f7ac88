/*
 * Tests charging a takeaway bill to a hotel room or a group bill through the checkout the ticket
 * office really wires. A helper scripts the two dialogs, runs the checkout and returns the payment
 * row, which the tests compare with the expected amount, keys and operator. The table-driven test
 * covers the credit limit and the approval; the other covers a group bill and taking a payment
 * away. Each run leaves the checkout as rejected, so it stops at the payment row and does not
 * settle.
 */
#include "TestMain.h"
#include "ticketdesk/app/Registrations.h"
#include "ticketdesk/checkout/tests/CheckoutFixture.h"
#include "ticketdesk/takeaway/TakeawayPorts.h"
#include "ticketdesk/takeaway/TransferToKF.h"
#include "ticketdesk/takeaway/tests/RoomFixture.h"

#include <QTableWidget>
#include <QTest>

using namespace korvane;
static QString U(const char* s) { return QString::fromUtf8(s); }

// The "KFCheck" button of the checkout the ticket office wires for its takeaway bills of
// 60.00: the room chosen, the amount against the credit left, the approval and the
// payment row the posting reads.
class TstRoomPayment : public QObject {
    Q_OBJECT
    test::CheckoutFixture fx;

    // Runs the program's checkout on the bill; the chooser picks the room (or the group
    // bill for "group", nothing for ""), the pad answers typed. Answers the room
    // payment row as the button left it.
    PaymentRow payByRoom(const QString& room, const QStringList& typed)
    {
        fx.padAnswers = typed;
        PaymentRow row;
        // Both handlers hold references to this call's locals, so they are good only until
        // payByRoom returns. The next call registers new ones under the same names.
        fx.app->dialogs.on(QStringLiteral("TFrmPub_TransferToKF"), [&](QDialog& d) {
            auto& c = static_cast<TFrmPub_TransferToKF&>(d);
            c.show();
            if (room.isEmpty()) {
                c.btnCloseClick();
                return int(QDialog::Rejected);
            }
            if (room == u"group") {
                c.pgcMain->setCurrentWidget(c.tsGroup);
            } else {
                c.EdtRoomID->setText(room);
            }
            // The yes is queued before OK is pressed, because a question with no answer queued is
            // answered No and counted as unexpected.
            fx.app->prompt.answer(true);
            c.btnOKClick();
            return c.result();
        });
        fx.app->dialogs.on(QStringLiteral("TFrmXD_Checkout"), [&](QDialog& d) {
            auto& w = static_cast<TFrmXD_Checkout&>(d);
            w.show();
            const int i = test::CheckoutFixture::kindRow(w, QStringLiteral("KFCheck"));
            // With the button missing or disabled, the row stays as constructed, and a test that
            // expects an amount fails on the comparison.
            if (i < 0 || !test::CheckoutFixture::kindButton(w, QStringLiteral("KFCheck"))->isEnabled())
                return int(QDialog::Rejected);
            // One press for each typed amount, and at least one when the list is empty: {"30",
            // "0"} presses twice on the same row.
            for (int n = 0; n < std::max<qsizetype>(1, typed.size()); ++n)
                w.btnGcheckClick(i);
            // The row is copied out here because the window is a local of Checkout and is gone
            // when that returns.
            row = w.PaymentTable().at(i);
            return int(QDialog::Rejected);
        });
        ticketOfficeCheckout()->Checkout(fx.app->ctx(), fx.ktsn, nullptr);
        return row;
    }

private slots:
    void init()
    {
        // The bill comes first: the rooms and the payment type below are written to the database
        // it sets up. This runs anew for every data row.
        fx.setUpBill();
        test::addRooms(fx.db());
        fx.db().exec(QStringLiteral("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, "
                                    "ShowOrder, ToRmbRate, MokuanID, IsSystem, isStop) VALUES "
                                    "('KFCheck', '客房代收', 10, 1, 'Bam', 'y', 'n')"));
    }
    void cleanup() { fx.app.reset(); }

    void creditLeft_data()
    {
        // An empty amount means that no payment may be left on the row. asked lists the approvals
        // expected, in order, and approved is the answer they get. ownAudit is the seller's own
        // isKeyAudit flag.
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ownAudit");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("told");
        // 1001: 500 credit, 420 used, no account.
        QTest::newRow("within the credit") << "1001" << "80" << "n" << true << "80.00" << QStringList{} << "";
        // The credit left is 500 - 420 = 80, so 80 in the row above just fits and 81 is the first
        // whole amount refused.
        QTest::newRow("over without an account")
            << "1001" << "81" << "n" << true << "" << QStringList{} << U("客房代收不能大于客单余额!");
        // 1002 has a receivable account and nothing left.
        QTest::newRow("over with an account, approved")
            << "1002" << "45" << "n" << true << "45.00" << QStringList{"GuaZhang"} << "";
        QTest::newRow("over with an account, refused")
            << "1002" << "45" << "n" << false << "" << QStringList{"GuaZhang"} << "";
        // The same overdrawn charge as above, but the seller's own flag is "y", so the list of
        // approvals must stay empty.
        QTest::newRow("operator approves himself")
            << "1002" << "45" << "y" << true << "45.00" << QStringList{} << "";
        QTest::newRow("empty audit flag is no") << "1002" << "45" << "" << true << "45.00"
                                                << QStringList{"GuaZhang"} << "";
        QTest::newRow("negative refused")
            << "1001" << "-5" << "n" << true << "" << QStringList{} << U("客房代收金额不能小于0!");
        // An empty room makes the chooser's handler press Close, so the typed 80 must not reach
        // the row.
        QTest::newRow("chooser left") << "" << "80" << "n" << true << "" << QStringList{} << "";
    }
    void creditLeft()
    {
        QFETCH(QString, room);
        QFETCH(QString, typed);
        QFETCH(QString, ownAudit);
        QFETCH(bool, approved);
        QFETCH(QString, amount);
        QFETCH(QStringList, asked);
        QFETCH(QString, told);
        // The flag is stored before the seller logs in, so the login and the checkout both find it
        // in place.
        fx.db().exec(QStringLiteral("UPDATE Sys_Account SET isKeyAudit = :a WHERE OpLsh = :o"),
                     {{QStringLiteral("a"), ownAudit}, {QStringLiteral("o"), fx.seller}});
        fx.app->loginAs(fx.seller);
        fx.approve(approved);
        const PaymentRow row = payByRoom(room, {typed});
        QCOMPARE(row.Amount, amount);
        QCOMPARE(fx.approvals, asked);
        // An empty told is not compared, so those rows do not prove that no message was shown.
        if (!told.isEmpty())
            QCOMPARE(fx.app->prompt.last(), told);
        // A charge that went through carries the room in VipType and its bill in both ID fields:
        // room 1001 gives K1001. The operator is the seller when no approval was asked, otherwise
        // the approver.
        if (!amount.isEmpty()) {
            QCOMPARE(row.VipType, room);
            QCOMPARE(row.VipID, QStringLiteral("K") + room);
            QCOMPARE(row.AttachVipID, QStringLiteral("K") + room);
            // An approved charge keeps the amount typed, not the rest of the bill.
            QCOMPARE(row.KeyOperator, asked.isEmpty() ? U("孙售票") : U("王经理"));
        }
    }

    void groupBillAndRemoval()
    {
        // The full 60.00 goes on the group's bill, so VipID holds G001 and the fields that name a
        // single room stay empty.
        PaymentRow row = payByRoom(QStringLiteral("group"), {QStringLiteral("60")});
        QCOMPARE(row.Amount, QStringLiteral("60.00"));
        QCOMPARE(row.VipID, QStringLiteral("G001"));
        QVERIFY(row.VipType.isEmpty() && row.AttachVipID.isEmpty());
        // A second amount replaces the first; 0 removes the payment.
        row = payByRoom(QStringLiteral("1001"), {QStringLiteral("30"), QStringLiteral("0")});
        // Both amounts were typed in one checkout, so this row shows the state after the 0; the
        // room's bill must be gone along with the amount.
        QVERIFY(!row.used());
        QVERIFY(row.VipID.isEmpty());
    }
};

KORVANE_TEST_CLASS(TstRoomPayment)
#include "tst_roompayment.moc"
