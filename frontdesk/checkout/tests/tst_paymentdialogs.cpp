/*
 * Exercises the payment dialog and the deposit dialog on a fixture with a branch database and a
 * head-office one, checking the messages shown, the rows in CY_CheckOutDetail and the balances of
 * member cards. Both test classes open their window through a local open(), which sets the bill,
 * the day and the shift before it is shown, then type an amount and confirm. Payment rows keep the
 * amount in the currency paid together with its rate, so totals of a bill depend on both. Where
 * two desks meet, a second StationContext plays the other one.
 */
#include "CardTestFixture.h"
#include "DeskTakeover.h"
#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestMain.h"
#include "frontdesk/shell/CheckInLogic.h"
#include "frontdesk/shell/tests/CheckInTestHelp.h"
#include "frontdesk/checkout/CheckByCard.h"
#include "frontdesk/checkout/CheckDetail.h"
#include "frontdesk/checkout/CheckoutRecords.h"
#include "frontdesk/checkout/GetYaJin.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "tools/korvane-db/VenueInit.h"

#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;

namespace {

// Adds two kinds the payment dialog offers, a foreign currency at 6.5 and a bank card, and two it
// must not offer: KFRoom, which belongs to module KF, and Old, which is stopped. YinLian is marked
// as a deposit kind but sits in group B, which matters to the deposit tests.
void addPaymentKinds(Db& db)
{
    db.exec("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, "
            "isBankCard, isDeposit, CheckGroupID, IsSystem, MokuanID) VALUES ('MeiYuan', '美元', "
            "20, 6.5, 'n', 'y', 'W', 'n', 'Bam')");
    db.exec("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, "
            "isBankCard, isDeposit, CheckGroupID, IsSystem, MokuanID) VALUES ('YinLian', '银联卡', "
            "21, 1, 'y', 'y', 'B', 'n', 'Bam')");
    db.exec("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, "
            "IsSystem, MokuanID) VALUES ('KFRoom', '客房挂帐', 22, 1, 'n', 'KF')");
    db.exec("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, "
            "IsSystem, isStop, MokuanID) VALUES ('Old', '停用方式', 23, 1, 'n', 'y', 'Bam')");
}

} // namespace

// The payment dialog: every kind, part payments, the held card, the refusals.
class TstCheckDetail : public QObject {
    Q_OBJECT
    test::CardTestFixture f;
    // Built on the fixture's context, so cleanup destroys it before the fixture is torn down.
    std::unique_ptr<TFrmOv_CheckDetail> w;

    // The due amount and the held card are set before show(), as the dialog fills its fields and
    // picks its first payment kind from them. Day and shift are needed because a payment row
    // without them is refused.
    void open(const QString& due, const CardChoice& card = {})
    {
        w = std::make_unique<TFrmOv_CheckDetail>(f.ctx());
        // As the checkout opens it: in its own business day and shift.
        w->CurBusinessDate = "2024-03-10";
        w->CurShiftName = "早班";
        w->RoomID = "001";
        w->KTSN = "KP1";
        w->RecMoney = Money::fromString(due);
        w->HeldCard = card;
        w->show();
    }
    // The QVERIFY2 here leaves only this helper, so after a missing kind the test goes on with the
    // old choice, already marked as failed.
    void pick(const QString& id)
    {
        const int i = w->EdtCheckType->findData(id);
        QVERIFY2(i >= 0, qPrintable(id));
        w->EdtCheckType->setCurrentIndex(i);
    }
    // The text is set as a whole and PageDown sent to the dialog, which confirms the payment. This
    // skips the typing and selection that secondPartReplacesTheRest is about.
    void pay(const QString& tendered)
    {
        w->EdtAllMoney->setText(tendered);
        QTest::keyClick(w.get(), Qt::Key_PageDown);
    }
    // A card as the card window would hand it over. `available` is what the dialog is told; the
    // balance that is really charged lies with the member at the head office.
    CardChoice card(const QString& kind, const QString& no, const QString& available)
    {
        CardChoice c;
        c.cardKind = kind;
        c.cardNo = no;
        c.available = Money::fromString(available);
        c.summary = "卡";
        return c;
    }
    QList<CheckoutDetailRow> rows() { return CheckoutRecords(f.db()).details("KP1"); }
    Money balance() { return f.hoMoney("SELECT SumMoney FROM HY_Member WHERE MemberID = 'M001'"); }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        addPaymentKinds(f.db());
        f.billAtCheckout();
    }
    void cleanup()
    {
        w.reset();
        f.tearDown();
    }

    // Left out are JiCiCard, the kind of another module and the stopped one. Cash comes first in
    // the list.
    void offeredKinds()
    {
        open("10");
        QStringList ids;
        for (const PaymentKind& k : w->kinds())
            ids << k.id;
        QVERIFY(ids.contains("XianJin"));
        QVERIFY(ids.contains("IdCard"));
        QVERIFY(ids.contains("MeiYuan"));
        QVERIFY(!ids.contains("JiCiCard"));
        QVERIFY(!ids.contains("KFRoom"));
        QVERIFY(!ids.contains("Old"));
        QCOMPARE(ids.first(), QString("XianJin"));
    }

    void cashWithChangeCloses()
    {
        open("95");
        pick("XianJin");
        w->EdtAllMoney->setText("100");
        // The change, 100 - 95, appears while the amount is being entered, before anything is
        // confirmed.
        QCOMPARE(w->EdtReturnMoney->text(), QString("5.00"));
        QTest::keyClick(w.get(), Qt::Key_PageDown);
        QCOMPARE(w->Result, QString("y"));
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(rows().size(), 1);
        // The row books what the bill received, 95, not the 100 handed over.
        QCOMPARE(rows().first().realMoney, Money::fromInt(95));
        QCOMPARE(rows().first().cksn, QString("KP1"));
        QCOMPARE(rows().first().roomDetailSn, QString("001"));
        // With no receipt number typed, the dialog makes one of 15 characters; the bank card test
        // shows a typed one being kept.
        QCOMPARE(rows().first().ysdh.size(), 15);
    }

    void foreignCurrencyCoversTheBill()
    {
        open("650");
        pick("MeiYuan");
        QCOMPARE(w->EdtToRmbRate->text(), QString("6.5000"));
        pay("100");
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // The row keeps 100 in the foreign currency with its rate, and receivedMoney converts it:
        // 100 x 6.5 = 650, the whole due.
        QCOMPARE(rows().first().realMoney, Money::fromInt(100));
        QCOMPARE(rows().first().toRmbRate, Money::fromString("6.5"));
        QCOMPARE(CheckoutRecords(f.db()).receivedMoney("KP1"), Money::fromInt(650));
    }

    // Foreign money over the due: the due converted back is booked, nothing stays due and
    // the change is handed back, even where the conversion rounds a step short.
    void foreignCurrencyOverTheDue_data()
    {
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("booked");
        QTest::addColumn<QString>("change");
        // 20 x 6.5 = 130, so 30 goes back as change. The due converted back is 100 / 6.5 = 15.3846
        // at four decimals.
        QTest::newRow("100 with 20 dollars") << "100"
                                             << "20"
                                             << "15.3846"
                                             << "30.00";
        // 100 x 6.5 = 650, less the due of 579, leaves 71 in change; 579 / 6.5 is cut to 89.0769.
        QTest::newRow("579 with 100 dollars") << "579"
                                              << "100"
                                              << "89.0769"
                                              << "71.00";
        QTest::newRow("exactly covered") << "650"
                                         << "100"
                                         << "100.0000"
                                         << "0.00";
    }
    void foreignCurrencyOverTheDue()
    {
        QFETCH(QString, due);
        QFETCH(QString, tendered);
        QFETCH(QString, booked);
        QFETCH(QString, change);
        open(due);
        pick("MeiYuan");
        pay(tendered);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // Nothing may stay due although the booked amount converts to slightly less: 15.3846 x 6.5
        // = 99.9999. Without that allowance the dialog would stay open over a rest of 0.0001.
        QCOMPARE(w->RecMoney, Money());
        QCOMPARE(w->ChangeGiven.toString(2), change);
        QCOMPARE(rows().size(), 1);
        QCOMPARE(rows().first().realMoney.toString(4), booked);
        QCOMPARE(rows().first().toRmbRate, Money::fromString("6.5"));
    }

    void bankCardKindTakesItsNumbers()
    {
        open("80");
        pick("YinLian");
        // The card number can be typed only for a bank card kind; going back to cash at the end
        // locks the field again.
        QVERIFY(!w->EdtCardCode->isReadOnly());
        w->EdtCardCode->setText("6222000011112222");
        w->EdtShouQuanDH->setText("LSH778");
        w->EdtSJDH->setText("R-1");
        pay("80");
        const CheckoutDetailRow r = rows().first();
        // The typed bank card number is stored in vipId, the same column that holds the member for
        // a stored-value card.
        QCOMPARE(r.vipId, QString("6222000011112222"));
        QCOMPARE(r.bankLsh, QString("LSH778"));
        QCOMPARE(r.ysdh, QString("R-1"));
        pick("XianJin");
        QVERIFY(w->EdtCardCode->isReadOnly());
    }

    void storedValuePartPaymentStaysOpen()
    {
        open("300", card("IdCard", "M001", "500"));
        // A held stored-value card brings its own payment kind, so nothing has to be picked first.
        QCOMPARE(w->EdtCheckType->currentData().toString(), QString("IdCard"));
        QVERIFY(w->LblCardInfo->isVisible());
        pay("200");
        // The part is charged at once: 500 - 200 = 300, with -200 in the value log. It does not
        // wait for the rest of the bill.
        QCOMPARE(balance(), Money::fromInt(300));
        QCOMPARE(f.hoMoney("SELECT CardValue FROM HY_CardValueOpLog"), Money::fromInt(-200));
        // Result already says "y" while the dialog is still open, since one part is booked. A
        // caller therefore cannot take "y" to mean the bill is fully paid.
        QCOMPARE(w->Result, QString("y"));
        QVERIFY(w->result() != QDialog::Accepted);
        QCOMPARE(w->EdtRecMoney->text(), QString("100.00"));
        // The card is let go after its part, so the rest needs a kind picked anew and cannot be
        // charged to the card by accident.
        QVERIFY(!w->HeldCard.chosen());
        QCOMPARE(rows().first().vipType, QString("IdCard"));
        QCOMPARE(rows().first().vipId, QString("M001"));
        pick("XianJin");
        pay("100");
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(rows().size(), 2);
        // One id for each part, collected over the life of the dialog.
        QCOMPARE(w->PaymentIds.size(), 2);
    }

    // After a first part the rest stands in 实收 selected: the note the guest hands over,
    // typed, replaces it (not "125.00200"), and the box keeps its type size.
    void secondPartReplacesTheRest_data()
    {
        QTest::addColumn<bool>("byCard");
        QTest::newRow("card's part, then cash") << true;
        QTest::newRow("part in cash, then the rest") << false;
    }
    void secondPartReplacesTheRest()
    {
        QFETCH(bool, byCard);
        // Both rows leave the same rest, 325 - 200 = 125, once paid from the card and once in
        // cash.
        open("325", byCard ? card("IdCard", "M001", "500") : CardChoice{});
        const qreal size = QFontInfo(w->EdtAllMoney->font()).pointSizeF();
        // Real key strokes, sent to the field: they replace the text only if it is selected,
        // whereas setText would replace it in any case and hide a lost selection.
        QTest::keyClicks(w->EdtAllMoney, "200");
        QCOMPARE(w->EdtAllMoney->text(), QString("200"));
        QTest::keyClick(w->EdtAllMoney, Qt::Key_PageDown);
        QCOMPARE(w->EdtRecMoney->text(), QString("125.00"));
        // After a part in cash the kind is still cash; only the card's part leaves a kind that has
        // to be changed.
        if (byCard)
            pick("XianJin");
        QCOMPARE(w->EdtAllMoney->text(), QString("125.00"));
        QCOMPARE(w->EdtAllMoney->selectedText(), QString("125.00"));
        QTest::keyClicks(w->EdtAllMoney, "200");
        QCOMPARE(w->EdtAllMoney->text(), QString("200"));
        QCOMPARE(w->EdtReturnMoney->text(), QString("75.00"));
        QCOMPARE(QFontInfo(w->EdtAllMoney->font()).pointSizeF(), size);
        QTest::keyClick(w->EdtAllMoney, Qt::Key_PageDown);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(w->ChangeGiven, Money::fromInt(75));
    }

    // An empty heldKind means the dialog opens without a card.
    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("heldKind");
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("message");
        QTest::newRow("no amount") << "XianJin"
                                   << ""
                                   << ""
                                   << "请输入金额!";
        QTest::newRow("zero") << "XianJin"
                              << ""
                              << "0"
                              << "请输入金额!";
        QTest::newRow("not a number") << "XianJin"
                                      << ""
                                      << "12a"
                                      << "请输入金额!";
        QTest::newRow("stored value without card") << "IdCard"
                                                   << ""
                                                   << "50"
                                                   << "请先刷充值会员卡!";
        QTest::newRow("credit without customer") << "GuaZhang"
                                                 << ""
                                                 << "50"
                                                 << "请先选择挂帐客户!";
        // 600 is under the due of 1000 but over the 500 on the card, so it is the card that sets
        // the limit here.
        QTest::newRow("more than the card holds") << "IdCard"
                                                  << "IdCard"
                                                  << "600"
                                                  << "卡中余额不足,不能结帐!";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, heldKind);
        QFETCH(QString, tendered);
        QFETCH(QString, message);
        // The due is above every amount in the table, so none of the refusals can come from too
        // much change.
        open("1000", heldKind.isEmpty() ? CardChoice() : card(heldKind, "M001", "500"));
        pick(kind);
        pay(tendered);
        QCOMPARE(f.app->prompt.last(), message);
        QCOMPARE(rows().size(), 0);
        // A refusal must leave both databases as they were: no payment row at the branch and the
        // member's 500 untouched.
        QCOMPARE(balance(), Money::fromInt(500));
        QCOMPARE(w->Result, QString("n"));
    }

    // Typed in a foreign currency, the tendered money's value beyond what an amount holds:
    // the change shown says so as it is typed, and nothing is paid.
    void foreignTenderBeyondRange()
    {
        open("650");
        pick("MeiYuan");
        // Times 6.5 this no longer fits an amount. The message has to come from the text change
        // alone, as nothing has been confirmed yet.
        w->EdtAllMoney->setText("99999999999999");
        QCOMPARE(f.app->prompt.last(), MoneyOutOfRange::text());
        pay("99999999999999");
        QCOMPARE(rows().size(), 0);
    }

    void rateMustBePositive()
    {
        // Changed before the dialog opens so that it works with this rate. A due is converted back
        // by dividing by the rate, which 0 does not allow.
        f.db().exec("UPDATE CW_CheckoutType SET ToRmbRate = 0 WHERE CheckTypeID = 'MeiYuan'");
        open("10");
        pick("MeiYuan");
        pay("10");
        QCOMPARE(f.app->prompt.last(), QString("当前结算方式的汇率不能小于等于0!"));
        QCOMPARE(rows().size(), 0);
    }

    void negativeStoredValueNeedsApproval_data()
    {
        // Taking -50 from a card adds to it: 500 - (-50) = 550.
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("balance");
        QTest::newRow("refused") << false << "500";
        QTest::newRow("approved") << true << "550";
    }
    void negativeStoredValueNeedsApproval()
    {
        QFETCH(bool, approve);
        QFETCH(QString, balance);
        // Sets how the fixture answers the request for approval.
        f.approve = approve;
        open("-50", card("IdCard", "M001", "500"));
        pick("IdCard");
        w->EdtAllMoney->setReadOnly(false);
        // Two steps guard this payment: the question about a negative amount and then the
        // approval. The answer is queued beforehand, so both rows get as far as the approval.
        f.app->prompt.answer(true); // "输入为负数,确认是否继续"
        pay("-50");
        QCOMPARE(f.approvals, 1);
        // `this->` is needed because the fetched column `balance` hides the method of the same
        // name.
        QCOMPARE(this->balance(), Money::fromString(balance));
        QCOMPARE(rows().size(), approve ? 1 : 0);
        if (!approve)
            QCOMPARE(f.app->prompt.last(), QString("充值卡负数收款未经审核,不能操作!"));
    }

    void negativeCashAsksFirst()
    {
        open("-20");
        pick("XianJin");
        f.app->prompt.answer(false);
        pay("-20");
        QCOMPARE(rows().size(), 0);
        // Negative cash stops at the question; the approval is asked for stored-value cards.
        QCOMPARE(f.approvals, 0);
        f.app->prompt.answer(true);
        pay("-20");
        QCOMPARE(rows().size(), 1);
    }

    // An amount no bill comes near, or change far above the due, is asked about first; No
    // books nothing and Yes books the payment.
    void tenderAsksFirst_data()
    {
        // An empty question means the payment has to go through without being asked about.
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("question");
        QTest::newRow("ten digits") << "128"
                                    << "9999999999"
                                    << "实收金额9999999999.00过大,确认是否继续?";
        // 2000 - 128 = 1872 in change against a due of 128.
        QTest::newRow("change far above the due")
            << "128"
            << "2000"
            << "找零1872.00远大于应收金额128.00,确认是否继续?";
        // A large note alone is no reason to ask: the change of 94.50 is many times the due of
        // 5.50 and still passes.
        QTest::newRow("a note over a small bill") << "5.50"
                                                  << "100"
                                                  << "";
        // Here the change equals the due, 3000 - 1500 = 1500, and is not questioned.
        QTest::newRow("notes over a large bill") << "1500"
                                                 << "3000"
                                                 << "";
    }
    void tenderAsksFirst()
    {
        QFETCH(QString, due);
        QFETCH(QString, tendered);
        QFETCH(QString, question);
        open(due);
        pick("XianJin");
        if (!question.isEmpty()) {
            f.app->prompt.answer(false);
            pay(tendered);
            QCOMPARE(f.app->prompt.last(), question);
            QCOMPARE(rows().size(), 0);
            QVERIFY(w->isVisible());
            f.app->prompt.answer(true);
        }
        pay(tendered);
        // Catches a question nobody queued an answer for, which is what proves that the rows with
        // an empty text asked nothing.
        QCOMPARE(f.app->prompt.unexpectedQuestions, 0);
        QCOMPARE(rows().size(), 1);
        // Even after Yes to an enormous amount the row books only the due; the rest is change.
        QCOMPARE(rows().first().realMoney, Money::fromString(due));
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }

    void pointsCardEarnsOnCash()
    {
        f.setConfig("isJiFenNorm = '0'");
        open("120");
        pick("XianJin");
        // Plays the card window that F9 opens: it fills in a points card and accepts.
        f.app->dialogs.on("TFrmCY_CheckByCard", [](QDialog& d) {
            auto& c = static_cast<TFrmCY_CheckByCard&>(d);
            c.Result.cardKind = "JiFenCard";
            c.Result.cardNo = "J001";
            c.Result.summary = "积分卡->原积分:10";
            return int(QDialog::Accepted);
        });
        QTest::keyClick(w.get(), Qt::Key_F9);
        QCOMPARE(w->LblCardInfo->text(), QString("积分卡->原积分:10"));
        // A points card pays nothing, so cash stays the chosen kind, where a stored-value card
        // would bring its own.
        QCOMPARE(w->EdtCheckType->currentData().toString(), QString("XianJin"));
        pay("120");
        QCOMPARE(w->result(), int(QDialog::Accepted));
        // With isJiFenNorm at '0' each unit paid earned one point: 10 + 120 = 130. The same 120 is
        // kept on the payment row below.
        QCOMPARE(f.hoMoney("SELECT JiFen FROM HY_JFAgioCardDetail WHERE CardCode = 'J001'"),
                 Money::fromInt(130));
        QCOMPARE(f.hoMoney("SELECT XFSumMoney FROM HY_JFAgioCardDetail WHERE CardCode = 'J001'"),
                 Money::fromInt(220));
        QCOMPARE(rows().first().billJiFen, Money::fromInt(120));
        QCOMPARE(rows().first().vipType, QString("JiFenCard"));
    }

    void choosingAnotherKindDropsTheCard()
    {
        open("120", card("IdCard", "M001", "500"));
        pick("XianJin");
        // Picking cash lets go of the stored-value card, so the payment row names no card and the
        // card's value log stays empty.
        QVERIFY(!w->HeldCard.chosen());
        pay("120");
        QCOMPARE(rows().first().vipType, QString());
        QCOMPARE(f.hoCount("SELECT COUNT(*) FROM HY_CardValueOpLog"), 0);
    }

    void missingPointsBracketRefuses()
    {
        // With '1' the points come from configured brackets, and none covers this payment. It is
        // refused before the card is charged, so no money moves without its points.
        f.setConfig("isJiFenNorm = '1'");
        open("120", card("IdCard", "M001", "500"));
        pay("120");
        QCOMPARE(f.app->prompt.last(),
                 QString("会员管理中的消费积分基准没有设置完整,请重新设置后再结帐!"));
        QCOMPARE(rows().size(), 0);
        QCOMPARE(balance(), Money::fromInt(500));
    }

    void screenshot()
    {
        // The demo venue opens tags of its own.
        f.db().exec("DELETE FROM CY_BuyDish");
        f.db().exec("DELETE FROM CY_OpenDisk");
        f.db().exec("DELETE FROM CW_CheckoutType WHERE CheckTypeID IN ('MeiYuan', 'YinLian')");
        dbtool::loadDemoVenue(f.db(), f.ho(), {});
        CardChoice held = card("IdCard", "8000001", "1350");
        // The label shows this text as it is, which the last check compares.
        held.summary = "充值卡->原余额:1350.00 预授权:200.00 卡号:A0001 客名:林雅婷";
        open("358", held);
        QVERIFY(test::saveScreenshot(w.get(), "TFrmOv_CheckDetail"));
        // A stored-value card shows its balance beside the payment.
        QVERIFY(w->LblCardInfo->isVisible());
        QCOMPARE(w->LblCardInfo->text(), held.summary);
    }
};

// The deposit intake: the kinds it takes, the tags it takes them for, the row and voucher.
class TstGetYaJin : public QObject {
    Q_OBJECT
    test::CardTestFixture f;
    std::unique_ptr<TFrmOv_GetYaJin> w;
    RecordingTicketPrinter printer;

    // All tags go to KP1 unless told otherwise. Their card codes are "CARD" plus the number, so a
    // tag can be found by either.
    void tag(const QString& no, const QString& status, const QString& ktsn = "KP1")
    {
        f.db().exec("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName, "
                    "HandCardCode, Status, MokuanID, isCancel, isCheckout) VALUES (:k, :y, :t, "
                    ":t, :c, :s, 'SN', 'n', 'n')",
                    {{"k", ktsn}, {"y", "Y" + no}, {"t", no}, {"c", "CARD" + no}, {"s", status}});
    }
    // With `withDay` false the dialog has to find its own day and shift. A tag number given here
    // counts as already entered, so no Enter is needed before OK.
    void open(const QString& tagNo = QString(), bool withDay = true)
    {
        w = std::make_unique<TFrmOv_GetYaJin>(f.ctx());
        if (withDay) {
            w->CurBusinessDate = "2024-03-10";
            w->CurShiftName = "早班";
        }
        w->RoomDetailSN = tagNo;
        w->Printer = &printer;
        w->show();
    }
    // Return is what looks the tag up; the text alone is not accepted by OK.
    void enterTag(const QString& text)
    {
        w->EdtRoomID->setText(text);
        QTest::keyClick(w->EdtRoomID, Qt::Key_Return);
    }
    QList<CheckoutDetailRow> rows(const QString& ktsn = "KP1")
    {
        return CheckoutRecords(f.db()).details(ktsn);
    }

    // Bill `ktsn` of one open tag with a line of 100, as a desk opened and ordered it.
    void orderedBill(const QString& ktsn, const QString& no)
    {
        f.db().exec("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName, "
                    "HandCardCode, DiningRoomSN, Status, MokuanID, isCancel, isCheckout, RealDate, "
                    "OpenTime, isToGo, isLock, PersonNum) VALUES (:k, :y, :t, :t, :c, 'T1', '3', "
                    "'SN', 'n', 'n', '2024-03-10', '09:00', 'n', 'n', 1)",
                    {{"k", ktsn}, {"y", "Y" + no}, {"t", no}, {"c", "CARD" + no}});
        // One line of 100 at quantity 1 and rate 1, so the bill owes exactly 100. The settlement
        // tests rely on that figure.
        f.db().exec("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, DishSN, "
                    "DishName, UnitID, Price, AgioRate, Number, DishTypeFlag, MokuanID, "
                    "CurPosName, Status, isCancel, isCheckOut, isItemOfSet, isHideBill) VALUES "
                    "(:l, :k, :y, :t, 'X1', '项目', '位', 100, 1, 1, 'NOR', 'SN', 'DESK1', '1', "
                    "'n', 'n', 'n', 'n')",
                    {{"l", "L" + no}, {"k", ktsn}, {"y", "Y" + no}, {"t", no}});
    }
    // Adds up the amounts without their rates, which is enough for the cash these tests book.
    // COALESCE turns a bill with no payments into 0 instead of null.
    Money paidOn(const QString& ktsn)
    {
        return Money::fromString(
            f.db()
                .scalar("SELECT COALESCE(SUM(RealMoney), 0) FROM CY_CheckOutDetail WHERE KTSN = :k",
                        {{"k", ktsn}})
                .toString());
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        addPaymentKinds(f.db());
        // Group B exists too, but under type ZJLB; a payment kind counts as grouped only through a
        // JZLX entry.
        for (const QStringList& group :
             {QStringList{"JZLX", "C", "现金类"}, QStringList{"JZLX", "W", "外币类"},
              QStringList{"ZJLB", "B", "不是结算组"}})
            f.db().exec("INSERT INTO KF_OtherDetail (ItemTypeID, ItemID, ItemName) VALUES (:t, "
                        ":i, :n)",
                        {{"t", group[0]}, {"i", group[1]}, {"n", group[2]}});
        // Marks the card kinds as deposit kinds in a valid group, so that when they are missing
        // from the list it is because of what they are and not for want of a flag.
        f.db().exec("UPDATE CW_CheckoutType SET CheckGroupID = 'C', isDeposit = 'y' WHERE "
                    "CheckTypeID IN ('XianJin', 'IdCard', 'JiCiCard', 'ShuaKa', 'JinLiCan')");
        for (const char* id : {"EmployeXF", "KFCheck"})
            f.db().exec("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, isDeposit, "
                        "CheckGroupID, IsSystem) VALUES (:i, :i, 'y', 'C', 'y')",
                        {{"i", QString::fromLatin1(id)}});
        // IsSystem 'P2' marks this one as a package, the single thing that sets it apart from an
        // acceptable kind.
        f.db().exec("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, isDeposit, "
                    "CheckGroupID, IsSystem) VALUES ('TP1', '套票', 'y', 'C', 'P2')");
        f.db().exec("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, isDeposit, "
                    "CheckGroupID, IsSystem) VALUES ('NoGroup', '无组', 'y', 'X', 'n')");
        // Statuses 3 and 8 take a deposit; 6, 10 and 4 do not. All five stand on one bill, so the
        // status of the tag itself decides.
        tag("001", "3");
        tag("002", "8");
        tag("003", "6");
        tag("004", "10");
        tag("005", "4");
    }
    void cleanup()
    {
        w.reset();
        f.tearDown();
    }

    // The tag entered, the desk settles its bill before OK and the tag is opened again for
    // the next guest: the deposit is refused, and neither bill takes it.
    void depositAfterBillSettled()
    {
        orderedBill("KP9", "011");
        open();
        // From here on the dialog holds the tag as it stood on bill KP9; everything below happens
        // behind its back.
        enterTag("011");
        w->EdtMoney->setText("100");
        test::StationContext desk(*f.app, QStringLiteral("DESK2"));
        desk.loginAs(f.operatorKey);
        QCOMPARE(test::deskTakesOver(desk.ctx(), "011", true), QStringLiteral("settled"));
        // The same tag and card go through a complete check-in at the other desk. Looking for tag
        // 011 again would now find an open tag, but on another bill.
        test::addHandTag(f.db(), "011", "CARD011");
        Dataset list;
        CheckInLogic checkIn(desk.ctx(), list);
        checkIn.setBusinessDay("2024-03-10", "早班");
        checkIn.LoadPendingHands();
        QCOMPARE(checkIn.AddPendingHand("011", {}), QString());
        const QString next = checkIn.Confirm({}, "2024-03-10", "早班", nullptr).ktsn;
        QVERIFY(!next.isEmpty());
        // Counted after the settlement, whose own payment row is thereby included.
        const int before = f.count("SELECT COUNT(*) FROM CY_CheckOutDetail");
        w->BtnOk->click();
        QCOMPARE(f.app->prompt.last(), QString("该单据已被其他站点审核,请刷新!"));
        QVERIFY(test::saveScreenshotWithMessage(w.get(), f.app->prompt.last(),
                                                f.app->prompt.entries.last().icon,
                                                "deposit-tag-reopened-elsewhere"));
        QVERIFY(w->isVisible());
        QCOMPARE(f.count("SELECT COUNT(*) FROM CY_CheckOutDetail"), before);
        // The 100 is the settlement's payment alone. With the deposit on it, KP9 would stand at
        // 200.
        QCOMPARE(paidOn("KP9"), Money::fromInt(100));
        QCOMPARE(paidOn(next), Money());
    }

    // A deposit and another desk's settlement of the bill at the same moment: in any order
    // a settled bill was paid exactly what it owes, the deposit counted in it or refused;
    // never a deposit on a bill settled without it.
    void depositAgainstSettlement()
    {
        const int rounds = 8;
        // One slot per round. Each station fills only its own list, and the check of the round
        // reads both.
        QStringList said(rounds), desk(rounds);
        test::Race(f.app->databases().branch(), 2)
            .run(
                rounds,
                [&](Db&, int station, int round) {
                    const QString no = QStringLiteral("R%1").arg(round);
                    // Station 1 settles the bill while station 0 takes a deposit on it.
                    if (station == 1) {
                        test::StationContext other(*f.app, QStringLiteral("DESK2"));
                        other.loginAs(f.operatorKey);
                        return desk[round] = test::deskTakesOver(other.ctx(), no, true);
                    }
                    test::StationContext mine(*f.app, QStringLiteral("DESK1"));
                    mine.loginAs(f.operatorKey);
                    CheckDetailLogic logic(mine.ctx());
                    // The row is built here and passed straight to writeDeposit, without a dialog.
                    // Its bill "K" + "R0" is the KR0 that the round's setup creates.
                    CheckoutDetailRow row = CheckoutRecords::newRow(
                        mine.ctx(), "K" + no, no, "2024-03-10", QString::fromUtf8("早班"));
                    row.checkTypeId = "XianJin";
                    row.checkTypeName = QString::fromUtf8("现金");
                    row.realMoney = Money::fromInt(100);
                    try {
                        logic.writeDeposit(row);
                        return said[round] = QStringLiteral("taken");
                    } catch (const OrderBillMovedOn& e) {
                        return said[round] = e.message();
                    }
                },
                [&](int round) {
                    // Every round has a bill and a tag of its own, so nothing needs to be reset in
                    // between.
                    orderedBill(QStringLiteral("KR%1").arg(round), QStringLiteral("R%1").arg(round));
                },
                [&](int round) {
                    const QString k = QStringLiteral("KR%1").arg(round);
                    // Both outcomes and the total in one text, shown with any failed check, since
                    // a lost race is hard to repeat.
                    const QString seen = said[round] + u'|' + desk[round] + u'|' +
                                         paidOn(k).toString(2);
                    QVERIFY2(said[round] == u"taken" ||
                                 said[round] == u"该单据已被其他站点审核,请刷新!",
                             qPrintable(seen));
                    // The bill has a single tag, so the count is 1 while it is open and 0 once
                    // settled.
                    const bool open =
                        f.db()
                            .scalar("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k AND "
                                    "isCheckout = 'n'",
                                    {{"k", k}})
                            .toInt() == 1;
                    if (desk[round] == u"settled") {
                        QVERIFY2(!open, qPrintable(seen));
                        // Two endings add up to 100: the deposit taken and nothing left to
                        // collect, or the deposit refused and the full 100 paid at the desk. 200
                        // would mean a deposit on a bill settled without it.
                        QVERIFY2(paidOn(k) == Money::fromInt(100), qPrintable(seen));
                    } else {
                        // The settlement found the deposit come in under it and stopped:
                        // the bill stays open with the deposit on it.
                        QVERIFY2(open && said[round] == u"taken", qPrintable(seen));
                    }
                });
    }

    void depositKindsExcludeCardsPackagesAndUngrouped()
    {
        QStringList ids;
        for (const PaymentKind& k : CheckDetailLogic(f.ctx()).depositKinds())
            ids << k.id;
        // YinLian is a deposit kind whose group 'B' is no JZLX group.
        QCOMPARE(ids, QStringList({"XianJin", "MeiYuan"}));
        // The group's name is looked up in KF_OtherDetail through the kind's group id, W here.
        QCOMPARE(CheckDetailLogic(f.ctx()).depositKinds().last().groupName, QString("外币类"));
    }

    // An empty `found` means the tag is refused. Entering the card code has to lead to the tag
    // number on the payment row.
    void tags_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("open") << "001"
                              << "001";
        QTest::newRow("bill printed") << "002"
                                      << "002";
        QTest::newRow("by its card code") << "CARD001"
                                          << "001";
        QTest::newRow("emptied") << "003"
                                 << "";
        QTest::newRow("pending") << "004"
                                 << "";
        QTest::newRow("settled") << "005"
                                 << "";
        QTest::newRow("unknown") << "999"
                                 << "";
        // The whole text is matched as one tag number, quotes included, and no tag is called that.
        QTest::newRow("quote") << "001' OR '1'='1"
                               << "";
    }
    void tags()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        open();
        enterTag(typed);
        if (found.isEmpty()) {
            QCOMPARE(f.app->prompt.last(), QString("该锁牌没开牌,请重输!"));
            // After a refused tag the dialog holds none, so a valid amount does not help: OK asks
            // for a tag and nothing is written.
            w->EdtMoney->setText("100");
            w->BtnOkClick();
            QCOMPARE(f.app->prompt.last(), QString("请输入锁牌号回车!"));
            QCOMPARE(f.count("SELECT COUNT(*) FROM CY_CheckOutDetail"), 0);
            return;
        }
        w->EdtMoney->setText("100");
        w->BtnOkClick();
        QCOMPARE(f.app->prompt.last(), QString("收押金操作成功!"));
        QCOMPARE(w->Result, QString("y"));
        QCOMPARE(rows().size(), 1);
        QCOMPARE(rows().first().roomDetailSn, found);
        QCOMPARE(rows().first().cksn, QString("KP1"));
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << ""
                               << "请输入金额!";
        QTest::newRow("zero") << "0"
                              << "请输入金额!";
        // A negative deposit has a message of its own and is refused outright, where the payment
        // dialog asks and may go on.
        QTest::newRow("negative") << "-5"
                                  << "金额不能小于等于0!";
        QTest::newRow("good") << "50"
                              << "收押金操作成功!";
    }
    void amounts()
    {
        QFETCH(QString, amount);
        QFETCH(QString, message);
        open("001");
        w->EdtMoney->setText(amount);
        QTest::keyClick(w.get(), Qt::Key_PageDown);
        QCOMPARE(f.app->prompt.last(), message);
    }

    void changedTagFieldIsRefused()
    {
        open("001");
        // The field now says 002 while the dialog still holds 001. OK has to refuse, or the
        // deposit would go to a tag other than the one on the screen.
        w->EdtRoomID->setText("002");
        w->EdtMoney->setText("50");
        w->BtnOkClick();
        QCOMPARE(f.app->prompt.last(), QString("请输入锁牌号回车!"));
    }

    void foreignDepositAndItsVoucher()
    {
        f.setConfig("isPrintYjd = 'y'");
        f.db().exec("UPDATE Sys_System SET HotelName = '云泉温泉'");
        // The context keeps its own copy of Sys_System, so the new name reaches the voucher only
        // after a refresh.
        f.ctx().cyDm().qrySys_System.refresh();
        printer.defaultName = "前台打印机";
        // Set to the millisecond, yet the row's time below ends at the minute.
        f.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(15, 30, 1, 234)));
        open("001");
        w->CmbCheckType->setCurrentIndex(w->CmbCheckType->findData("MeiYuan"));
        QCOMPARE(w->EdtRate->text(), QString("6.5000"));
        w->EdtMoney->setText("20");
        w->BtnOkClick();
        const CheckoutDetailRow r = rows().first();
        QCOMPARE(r.realMoney, Money::fromInt(20));
        QCOMPARE(r.toRmbRate, Money::fromString("6.5"));
        QCOMPARE(r.checkoutTime, QString("2024-03-10 15:30"));
        // A deposit earns no points and carries no card, even though it is stored in the same
        // table as the payments.
        QCOMPARE(r.billJiFen, Money());
        QCOMPARE(r.vipType, QString());
        QCOMPARE(printer.jobs.size(), 1);
        const QStringList lines = printer.jobs.first().texts();
        // value() gives an empty text for a missing line, so a voucher that is too short fails the
        // comparison instead of stopping the run.
        QCOMPARE(lines.value(0), QString("  云泉温泉"));
        QCOMPARE(lines.value(3), QString("锁 牌 号:001"));
        // The voucher shows the amount in the currency handed over, 20, not its worth of 130.
        QCOMPARE(lines.value(4), QString("押金金额:20"));
        QCOMPARE(lines.value(5), QString("结算方式:美元"));
        QCOMPARE(lines.value(6), QString("收据单号:") + r.ysdh);
        QCOMPARE(printer.jobs.first().printer, QString("前台打印机"));
    }

    // Opened from the menu, the deposit takes the day and shift it is taken in; a row
    // without them never reaches the table, where the shift handover would miss it.
    void everyDepositBelongsToADayAndShift()
    {
        // Opened without a day or shift, so the row's values must come from the dialog itself.
        open("001", false);
        w->EdtMoney->setText("10");
        w->BtnOkClick();
        const QList<CheckoutDetailRow> r = rows();
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].checkDate, w->CurBusinessDate);
        QVERIFY(!r[0].checkDate.isEmpty());
        QVERIFY(!r[0].riceMarketName.isEmpty());

        CheckoutRecords records(f.db());
        // Each pair lacks one of the two, and the single space shows that a blank shift counts as
        // missing. The records layer throws, so the rule holds for every caller and not just for
        // this dialog.
        for (const auto& [day, shift] : {std::pair{"", "早班"}, std::pair{"2024-03-10", " "}}) {
            CheckoutDetailRow bare = CheckoutRecords::newRow(f.ctx(), "KP1", "001", day, shift);
            bare.realMoney = Money::fromInt(5);
            QVERIFY_THROWS_EXCEPTION(DbError, records.appendDetail(bare));
        }
        QCOMPARE(rows().size(), 1);
    }

    // Two stations taking deposits in the same millisecond get different receipt numbers.
    void receiptNumbersNeverCollide()
    {
        // The clock stands still for both deposits, so time alone cannot tell the numbers apart;
        // the station is the only thing that changes.
        f.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(15, 30, 1, 234)));
        for (const QString& station : {QString("DESK1"), QString("DESK2")}) {
            f.ctx().setMachineName(station);
            open("001");
            w->EdtMoney->setText("10");
            w->BtnOkClick();
        }
        const QList<CheckoutDetailRow> r = rows();
        QCOMPARE(r.size(), 2);
        QVERIFY(r[0].ysdh != r[1].ysdh);
        QVERIFY(r[0].id != r[1].id);
        for (const CheckoutDetailRow& row : r) {
            QCOMPARE(row.ysdh.size(), 15);
            // The number begins with the date as yyMMdd, 240310, and still comes to 15 characters
            // for both stations.
            QVERIFY(row.ysdh.startsWith("240310"));
        }
    }

    void screenshot()
    {
        f.db().exec("DELETE FROM CY_OpenDisk");
        f.db().exec("DELETE FROM CW_CheckoutType WHERE CheckTypeID IN ('MeiYuan', 'YinLian', "
                    "'EmployeXF')");
        f.db().exec("DELETE FROM KF_OtherDetail");
        dbtool::loadDemoVenue(f.db(), f.ho(), {});
        // Read back from the demo data: if tag 121 is not open there, the text is empty and the
        // dialog opens without a tag.
        const QString tag001 = f.db()
                                   .scalar("SELECT RoomDetailSN FROM CY_OpenDisk WHERE "
                                           "RoomDetailSN = '121' AND Status = '3'")
                                   .toString();
        open(tag001);
        w->EdtMoney->setText("300");
        QVERIFY(test::saveScreenshot(w.get(), "TFrmOv_GetYaJin"));
        QVERIFY(w->kinds().size() >= 2);
    }
};

KORVANE_TEST_CLASS(TstCheckDetail)
KORVANE_TEST_CLASS(TstGetYaJin)
#include "tst_paymentdialogs.moc"
