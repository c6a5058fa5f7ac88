/*
 * Checks what a change of shift kind leaves in the order line, the shift-card ledger and balance,
 * and the technician's rotation rows. init() sets up the fixture without the order logic, takes
 * the bill for DESK1, because a save from a station that does not hold it is refused, and adds
 * service ZL1 and technician J01, whose prices and fees give the expected numbers. The tests make
 * a line with serviceLine(), change it through save() and read the rows back. The last one takes
 * the same path through the dialog's keys.
 */
#include "OrderingFixture.h"
#include "Race.h"
#include "Screenshots.h"
#include "StationContext.h"
#include "TestMain.h"
#include "frontdesk/ordering/ChangeShiftType.h"
#include "frontdesk/ordering/ChangeShiftTypeLogic.h"
#include "ui/SupervisorAuth.h"

#include <QLineEdit>
#include <QPushButton>

using namespace korvane;

// The shift-kind change: the kinds it writes, the shift-card fee moves between first
// clock and add clock, the end time of a started add clock, the approval of requested
// kinds, the technician's rotation rows; the dialog over the same.
class TstChangeShiftType : public QObject {
    Q_OBJECT
    test::OrderingFixture fx;

    // The pairs come after the defaults and are applied in order, so "Price=66" replaces the 100
    // here. The blank at the end of the literal keeps the first pair apart from "Number=1".
    QString serviceLine(const QString& pairs)
    {
        return fx.orderLine("DishSN=ZL1 DishName=足疗 isNeedWaiter=y WaiterCode=J01 "
                            "WaiterGroupID=G1 Price=100 Number=1 " +
                            pairs);
    }
    // Shift-card ledger rows: "memo value" in key order.
    QStringList fees()
    {
        // plainNumber() makes the amounts comparable as short text, so a charge of 8 reads as
        // "加钟扣款:001 -8".
        QStringList out;
        QSqlQuery q = fx.db().query("SELECT Memo, CardValue, CardOpLsh FROM HR_CardValueOpLog "
                                    "ORDER BY CardOpLsh");
        while (q.next())
            out << q.value(0).toString() + u' ' + plainNumber(Money::fromVariant(q.value(1)));
        return out;
    }
    // By default no approval is given and "y" leaves the rotation rows alone, so a test of the
    // line or the fees needs no rotation data. The last two arguments are in the opposite order to
    // those of the logic.
    EditOutcome save(const QString& key, const QString& chosen, const QString& skip = "y",
                     const ChangeShiftTypeLogic::Approval& a = {})
    {
        // Made anew for each call, so nothing is carried from one save to the next when a test
        // changes the settings in between.
        ChangeShiftTypeLogic logic(fx.app->ctx());
        return logic.save(key, chosen, a, skip);
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp(false);
        // The saves below run as DESK1, which has to hold the bill first; twoStationsChargeOnce()
        // shows what a station without it gets.
        fx.holdBill();
        // A first clock of this service costs 100 and counts 1.5, an add clock costs 80 and lasts
        // 45 minutes.
        fx.dish("ZL1", "足疗", "100",
                "JzPrice=80 ShiftNumber=1.5 AddClockMinute=45 isNeedWaiter=y");
        // This technician pays 5 for a first clock and 8 for an add clock from a card that starts
        // at 100. The expected balances follow from these three numbers.
        fx.db().exec("INSERT INTO HR_Employe (EmployeSN, EmployeName, isVipWaiter, "
                     "VipWaiterTzFee, VipWaiterJzFee, ShiftCardMoney, ShiftCardCode) VALUES "
                     "('J01', '技师一', 'y', 5, 8, 100, 'C01')");
    }
    void cleanup() { fx.tearDown(); }

    void kinds_data()
    {
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected"); // NowShift/OldShift/ShiftClockNumber/Price
        QTest::addColumn<QStringList>("fees");
        QTest::addColumn<QString>("balance");

        // The fee of the first clock comes back and that of the add clock is taken: 100 + 5 - 8 =
        // 97. The price falls to the 80 of the add clock and the clock number to 1.
        QTest::newRow("requested to add clock")
            << "NowShift=点钟 OldShift=点钟"
            << "加钟"
            << "点钟加钟/点钟/1/80" << QStringList{"头钟反弹:001 5", "加钟扣款:001 -8"} << "97";
        // The way back: 100 + 8 - 5 = 103, with price 100 and clock number 1.5 taken from the item
        // again.
        QTest::newRow("add clock back to requested")
            << "NowShift=点钟加钟 OldShift=点钟"
            << "点钟"
            << "点钟/点钟/1.5/100" << QStringList{"加钟反弹:001 8", "头钟扣款:001 -5"} << "103";
        // The kind stays an add clock, so no fee moves, but the price is still set to 80 from the
        // 100 that serviceLine() wrote.
        QTest::newRow("add clock twice") << "NowShift=点钟加钟 OldShift=点钟"
                                         << "加钟"
                                         << "点钟加钟/点钟/1/80" << QStringList{} << "100";
        // A line without a kind is handled as 轮钟, and the old kind is filled in with it too.
        QTest::newRow("empty kind counts as rotation")
            << "NowShift= OldShift="
            << "加钟"
            << "轮钟加钟/轮钟/1/80" << QStringList{"头钟反弹:001 5", "加钟扣款:001 -8"} << "97";
        // The old kind already says outside and is kept; both the kind before and the one after
        // are first clocks, so the fees stay as they are.
        QTest::newRow("kept outside stays outside")
            << "NowShift=轮钟 OldShift=场外留牌"
            << "留牌"
            << "留牌/场外留牌/1.5/100" << QStringList{} << "100";
        // With no sign of outside in the old kind, it is written as kept inside.
        QTest::newRow("kept becomes inside") << "NowShift=轮钟 OldShift=轮钟"
                                             << "留牌"
                                             << "留牌/场内留牌/1.5/100" << QStringList{} << "100";
        // For a kept technician the add clock shows in both kind columns, where the other cases
        // leave the old kind without the suffix.
        QTest::newRow("kept outside add clock")
            << "NowShift=留牌 OldShift=场外留牌"
            << "加钟"
            << "留牌加钟/场外留牌加钟/1/80" << QStringList{"头钟反弹:001 5", "加钟扣款:001 -8"}
            << "97";
        // A special price of 66 is not replaced by the add clock's 80, while the clock number and
        // the fees change as usual.
        QTest::newRow("special price kept")
            << "NowShift=轮钟 isTePrice=y Price=66"
            << "加钟"
            << "轮钟加钟/轮钟/1/66" << QStringList{"头钟反弹:001 5", "加钟扣款:001 -8"} << "97";
    }
    void kinds()
    {
        QFETCH(QString, pairs);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QFETCH(QStringList, fees);
        QFETCH(QString, balance);
        const QString key = serviceLine(pairs);
        const EditOutcome out = save(key, chosen);
        QCOMPARE(out.message, QString());
        QVERIFY(out.changed);
        QCOMPARE(fx.lineField(key, "NowShift, OldShift, ShiftClockNumber, Price"), expected);
        // Refund and charge in the same millisecond still get keys of their own.
        QCOMPARE(this->fees(), fees);
        // As many different keys as rows: had refund and charge shared a key, the count would fall
        // short.
        QCOMPARE(fx.field("SELECT COUNT(DISTINCT CardOpLsh) FROM HR_CardValueOpLog").toInt(),
                 int(fees.size()));
        // Compared as numbers, since the column may come back as 97 or as 97.00.
        QCOMPARE(
            fx.field("SELECT ShiftCardMoney FROM HR_Employe WHERE EmployeSN = 'J01'").toDouble(),
            balance.toDouble());
    }

    // The line, the fee moves and the rotation rows go together: a failed fee write
    // leaves the line and the balance as they were.
    void oneTransaction()
    {
        const QString key = serviceLine("NowShift=点钟 OldShift=点钟");
        // Statements prepared earlier are let go before the table is dropped, so that none still
        // refers to it.
        fx.db().clearStatementCache();
        // Makes the ledger write fail in the middle of the save, with the other tables intact.
        fx.db().exec("DROP TABLE HR_CardValueOpLog");
        QVERIFY_THROWS_EXCEPTION(DbError, save(key, "加钟"));
        QCOMPARE(fx.lineField(key, "NowShift, Price"), QString("点钟/100"));
        // Still the starting 100; a refund that had been stored apart from the ledger would leave
        // 105.
        QCOMPARE(
            fx.field("SELECT ShiftCardMoney FROM HR_Employe WHERE EmployeSN = 'J01'").toDouble(),
            100.0);
    }

    // Two stations making the same change of one line at once: only the one holding the
    // bill writes, the other is refused with nothing written, and the fee moves once.
    void twoStationsChargeOnce()
    {
        const QString key = serviceLine("NowShift=点钟 OldShift=点钟");
        // The rounds are judged in a callback, so bad ones are collected as text and checked once
        // the race is over.
        QStringList wrong;
        const QList<QStringList> results =
            test::Race(fx.app->databases().branch(), 2)
                .run(
                    20,
                    [&](Db&, int station, int) {
                        // Station 0 becomes DESK1, which holds the bill from init(), and station 1
                        // becomes DESK2. Each works with a context of its own.
                        test::StationContext st(*fx.app, QStringLiteral("DESK%1").arg(station + 1));
                        const EditOutcome out =
                            ChangeShiftTypeLogic(st.ctx()).save(key, "加钟", {}, "y");
                        // Gives "0 ok" or "1 " followed by the refusal, the texts that are counted
                        // at the end.
                        return QStringLiteral("%1 %2").arg(station).arg(
                            out.changed ? QStringLiteral("ok") : out.message);
                    },
                    [&](int) {
                        // Puts ledger, balance and kinds back, so that each round starts with a
                        // first clock again. Without the kinds, later rounds would go from add
                        // clock to add clock and move no fee.
                        fx.db().exec("DELETE FROM HR_CardValueOpLog");
                        fx.db().exec("UPDATE HR_Employe SET ShiftCardMoney = 100");
                        fx.db().exec("UPDATE CY_BuyDish SET NowShift = '点钟', OldShift = '点钟'");
                    },
                    [&](int round) {
                        const QString balance =
                            plainNumber(Money::fromVariant(fx.field("SELECT ShiftCardMoney FROM "
                                                                    "HR_Employe WHERE EmployeSN = "
                                                                    "'J01'")));
                        // One change means a refund and a charge, two rows, and a balance of 97. A
                        // second change from the same starting state would bring four rows and 97
                        // + 5 - 8 = 94.
                        if (balance != u"97" || fees().size() != 2)
                            wrong << QStringLiteral("round %1: %2 after %3")
                                         .arg(round)
                                         .arg(balance, fees().join(u','));
                    });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        // The holder succeeds in each of the 20 rounds, and DESK2 gets the moved-on message in
        // each, so neither waits for the other nor fails in another way.
        QCOMPARE(test::Race::count(results, "0 ok"), 20);
        QCOMPARE(test::Race::count(results, "1 " + OrderBillMovedOn().message()), 20);
    }

    void addClockEndTime()
    {
        // A service that has started and runs over midnight, to check the end time across the
        // change of day.
        const QString key = serviceLine("NowShift=轮钟 WaiterQiZhongFlag=y SvrStartTime=23:40 "
                                        "SvrEndTime=00:40");
        QVERIFY(save(key, "加钟").changed);
        // The new end counts from the start with the add clock's own length: 23:40 plus 45 minutes
        // is 00:25. The earlier end of 00:40 plays no part.
        QCOMPARE(fx.lineField(key, "TimeMuch, SvrEndTime"), QString("45/00:25"));
        // Without WaiterQiZhongFlag the service has not begun, so there is no start to count from
        // and the end stays 00:00.
        const QString unstarted = serviceLine("NowShift=轮钟 SvrStartTime=00:00 SvrEndTime=00:00");
        QVERIFY(save(unstarted, "加钟").changed);
        QCOMPARE(fx.lineField(unstarted, "SvrEndTime"), QString("00:00"));
    }

    // Requested kinds need an approver when the venue says so; without the setting the
    // logged-in operator stands in.
    void approval()
    {
        const QString key = serviceLine("NowShift=轮钟");
        // The save passes no approval, and the setting is still off.
        QVERIFY(save(key, "点钟").changed);
        QCOMPARE(fx.lineField(key, "AdminCode, AdminName"), QString("0101/王前台"));

        fx.config("isShangZhongAudit", "y");
        const QString other = serviceLine("NowShift=轮钟");
        // Refused because no approver is given; the kind on the line has to stay as it was.
        const EditOutcome refused = save(other, "Call钟");
        QCOMPARE(refused.message, QString("点钟/跳牌/Call钟上钟需要审核!"));
        QCOMPARE(fx.lineField(other, "NowShift"), QString("轮钟"));
        // The approval is given as result, name, code, while the columns are read back as code,
        // then name.
        QVERIFY(save(other, "Call钟", "y", {"y", "李经理", "0201"}).changed);
        QCOMPARE(fx.lineField(other, "NowShift, AdminCode, AdminName"),
                 QString("Call钟/0201/李经理"));
        // 轮钟 needs none.
        QVERIFY(save(other, "轮钟").changed);

        // Takes away the item's row for this module. The save below has a valid approval, so its
        // refusal is due to the missing item and not to the audit.
        fx.db().exec("DELETE FROM CY_DishDetailOfMokuanID WHERE DishSN = 'ZL1'");
        const EditOutcome gone = save(other, "点钟", "y", {"y", "李经理", "0201"});
        QCOMPARE(gone.message, QString("后台删除了该项目,不能操作"));
        QVERIFY(gone.warning);
    }

    // Unless the caller keeps them, every rotation row of the technician takes the kind,
    // and goes back to its place when the venue orders by end time.
    void rotationRows_data()
    {
        QTest::addColumn<QString>("skip");
        QTest::addColumn<QString>("endOrder");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected"); // SvrShift/SvrStatus/SvrOrder/MvSvrOrder per row
        // The line changes but the rotation rows keep their old kind, since the caller asked to
        // leave them.
        QTest::newRow("skipped") << "y"
                                 << "n"
                                 << "加钟"
                                 << "轮钟/1/5/2 轮钟/1/3/1";
        // The rows take the bare kind 加钟, not the combined text written to the line, and keep
        // their status of 1.
        QTest::newRow("add clock") << "n"
                                   << "n"
                                   << "加钟"
                                   << "加钟/1/5/2 加钟/1/3/1";
        // The status follows the kind: 3 here, 6 for Call钟 and 99 for 留牌 below. The places in the
        // order stay.
        QTest::newRow("requested") << "n"
                                   << "n"
                                   << "点钟"
                                   << "点钟/3/5/2 点钟/3/3/1";
        QTest::newRow("call") << "n"
                              << "n"
                              << "Call钟"
                              << "Call钟/6/5/2 Call钟/6/3/1";
        QTest::newRow("kept") << "n"
                              << "n"
                              << "留牌"
                              << "留牌/99/5/2 留牌/99/3/1";
        // With this setting the rows go back by the places they had moved: 5 - 2 = 3 and 3 - 1 =
        // 2, and the moved count returns to 0.
        QTest::newRow("end order p") << "n"
                                     << "p"
                                     << "跳牌"
                                     << "跳牌/1/3/0 跳牌/1/2/0";
        // The line has no started service, so under this setting the rows take the kind and keep
        // their places.
        QTest::newRow("end order y, not started") << "n"
                                                  << "y"
                                                  << "跳牌"
                                                  << "跳牌/1/5/2 跳牌/1/3/1";
    }
    void rotationRows()
    {
        QFETCH(QString, skip);
        QFETCH(QString, endOrder);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        fx.config("isWaiterEndTimeOrder", endOrder);
        // The technician stands in two groups with different places, which shows that the change
        // reaches both rows and not just the line's group G1. The values are order, places moved,
        // status and kind.
        for (const char* row : {"('G1', 'J01', 5, 2, 1, '轮钟')", "('G2', 'J01', 3, 1, 1, '轮钟')"})
            fx.db().exec(QStringLiteral("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, "
                                        "WaiterCode, SvrOrder, MvSvrOrder, SvrStatus, SvrShift) "
                                        "VALUES ") +
                         QString::fromUtf8(row));
        // This line belongs to J01 and is not started, which the "end order y" row depends on.
        const QString key = serviceLine("NowShift=轮钟");
        QVERIFY(save(key, chosen, skip).changed);
        QStringList rows;
        // Sorted by group, so the G1 row comes first in the expected text.
        QSqlQuery q = fx.db().query("SELECT SvrShift, SvrStatus, SvrOrder, MvSvrOrder FROM "
                                    "SN_WaiterGroupOrder ORDER BY WaiterGroupID");
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()}
                        .join(u'/');
        QCOMPARE(rows.join(u' '), expected);
    }

    // The dialog opens on the line's kind, takes the approval from Home and saves on PgDn.
    void dialog()
    {
        // Switched on so that the dialog has to ask for an approval before it saves a requested
        // kind.
        fx.config("isShangZhongAudit", "y");
        const QString key = serviceLine("NowShift=点钟加钟 OldShift=点钟");
        TFrmSN_ChangeShiftType dlg(fx.app->ctx());
        // Has to be set before show(), since the dialog opens with the kind of this line marked.
        dlg.BuyItemLsh = key;
        dlg.show();
        QVERIFY(dlg.Kinds[5]->isChecked()); // 加钟
        // F2 picks 点钟, one of the kinds that need approval.
        QTest::keyClick(&dlg, Qt::Key_F2);
        QCOMPARE(dlg.chosenKind(), QString("点钟"));
        // Without an approval the save is refused, and the dialog has to stay open so that the
        // user can get one and try again.
        QTest::keyClick(&dlg, Qt::Key_PageDown);
        QCOMPARE(fx.app->prompt.last(), QString("点钟/跳牌/Call钟上钟需要审核!"));
        QVERIFY(dlg.isVisible());
        fx.app->dialogs.on("TFrmSys_CardAuditLogin", [](QDialog& d) {
            auto& a = static_cast<TFrmSys_CardAuditLogin&>(d);
            // The check sits in a lambda of its own because the handler returns int. It shows that
            // the approval is asked for under the right code.
            [&] { QCOMPARE(a.AuditCode, QString("PaiZhong")); }();
            // Sets the result fields as a completed approval would; the dialog reads them after
            // Accepted.
            a.AuditResult = "y";
            a.AuditOperator = "李经理";
            a.AuditOperatorCode = "0201";
            return int(QDialog::Accepted);
        });
        QTest::keyClick(&dlg, Qt::Key_Home);
        QCOMPARE(dlg.EdtAuditor->text(), QString("李经理"));
        QVERIFY(test::saveScreenshot(&dlg, "change-shift-type"));
        // The same key as before now goes through, because the approver is known.
        QTest::keyClick(&dlg, Qt::Key_PageDown);
        QVERIFY(dlg.Saved);
        // Leaving the add clock brings the clock number back to the item's 1.5, and the approver
        // from the supervisor dialog is on the line.
        QCOMPARE(fx.lineField(key, "NowShift, AdminName, ShiftClockNumber"),
                 QString("点钟/李经理/1.5"));
    }
};

KORVANE_TEST_CLASS(TstChangeShiftType)
#include "tst_changeshifttype.moc"
