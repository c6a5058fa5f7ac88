/*
 * Checks the audit of settled bills: which bills a selection finds, what the window shows beside
 * them, how their fee, invoice and gift amounts change, and how a bill is reopened. Each case
 * starts from six bills of 2024-03-10 at telling times, plus one of the day before and one not
 * settled, which no selection of the day may return. Two rules run through the change tests: a
 * refused change leaves the bill and the log as they were, and an accepted one writes exactly one
 * log row. The amounts shown to the cashier are passed along with the new ones, so a bill altered
 * in between is noticed, also when two stations act at once.
 */
#include "DeskAuditFixture.h"
#include "Race.h"
#include "StationContext.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "frontdesk/deskaudit/BillAudit.h"
#include "frontdesk/deskaudit/BillAuditLogic.h"
#include "frontdesk/deskaudit/ReCheckoutLogic.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "tools/korvane-db/VenueInit.h"
#include "ui/DbGrid.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace korvane;

// The settled bills of the audit, the query dialog's selection, the fee change and the
// re-checkout's reopening.
class TstBillAudit : public QObject {
    Q_OBJECT
    test::DeskAuditFixture f;
    Db& db() { return f.db(); }

    // Runs a built selection through the logic and returns the bill numbers in list order, so the
    // expected strings also fix the sorting.
    QStringList selected(const BuiltSelection& b)
    {
        // Declared before the logic that works on them, so they are destroyed after it.
        Dataset bills(&db()), lines(&db()), pays(&db());
        BillAuditLogic logic(f.app->ctx(), bills, lines, pays);
        logic.openSelection(b);
        QStringList out;
        for (int i = 0; i < bills.rowCount(); ++i)
            out << bills.valueAt(i, "CKSN").toString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        // Bill, party, time and tag. The times include both ends of the day and the exact limits
        // 22:00 and 02:00 used by the case across midnight.
        const char* const bills[][4] = {
            {"SN01", "KP01", "00:00", "101"}, {"SN02", "KP02", "01:30", "102"},
            {"SN03", "KP03", "02:00", "103"}, {"SN04", "KP04", "12:00", "104"},
            {"SN05", "KP05", "22:00", "105"}, {"SN06", "KP06", "23:59", "106"}};
        // The card number runs against the tag, 200 - 101 = 99 for the first bill down to 94 for
        // the last, so sorting by card reverses the list. The shift comes from comparing the times
        // as text, which works because the hours have two digits.
        for (const auto& b : bills)
            f.checkout(b[0], b[1],
                       {{"CheckoutTime", b[2]},
                        {"RoomDetailSN", b[3]},
                        {"DishCardSn", QString::number(200 - QString(b[3]).toInt())},
                        {"Operator", "李收银"},
                        {"RiceMarketName", QString(b[2]) < "14:00" ? "早班" : "晚班"}});
        // The right state on the wrong day; the bill after it is of the right day but still open.
        f.checkout("SN07", "KP07", {{"CheckoutDate", "2024-03-09"}});
        f.checkout("SN08", "KP08", {{"isCheckOut", "n"}});
    }
    void cleanup() { f.tearDown(); }

    void selection_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("extra"); // "shift=.. cksn=.. tag=.. order=card"
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("bills");
        QTest::newRow("whole day") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "SN01 SN02 SN03 SN04 SN05 SN06";
        // A start later than the end means a span over midnight. Both limits are included: the
        // bills at exactly 22:00 and 02:00 are expected.
        QTest::newRow("across midnight") << "22:00"
                                         << "02:00"
                                         << ""
                                         << ""
                                         << "SN02 SN03 SN05 SN06";
        // Equal limits are a span of one minute, not an empty one and not a whole day.
        QTest::newRow("one minute") << "23:59"
                                    << "23:59"
                                    << ""
                                    << ""
                                    << "SN06";
        // A time that cannot be used brings a message but does not empty the selection: the date
        // alone still applies, so the whole day comes back. The next three cases expect the same.
        QTest::newRow("bad start") << "2200"
                                   << "23:00"
                                   << ""
                                   << "开始时间格式输入不正确!"
                                   << "SN01 SN02 SN03 SN04 SN05 SN06";
        // The form is right here, but the hour is out of range.
        QTest::newRow("bad end") << "22:00"
                                 << "25:00"
                                 << ""
                                 << "结束时间格式输入不正确!"
                                 << "SN01 SN02 SN03 SN04 SN05 SN06";
        // The times count only as a pair; with one of them missing, the message asks for the
        // other.
        QTest::newRow("end alone") << ""
                                   << "10:00"
                                   << ""
                                   << "请输入开始时间!"
                                   << "SN01 SN02 SN03 SN04 SN05 SN06";
        QTest::newRow("start alone") << "10:00"
                                     << ""
                                     << ""
                                     << "请输入结束时间!"
                                     << "SN01 SN02 SN03 SN04 SN05 SN06";
        QTest::newRow("shift") << ""
                               << ""
                               << "shift=晚班"
                               << ""
                               << "SN05 SN06";
        // Part of a number is enough: "N0" occurs in every bill number of the day.
        QTest::newRow("bill number part") << ""
                                          << ""
                                          << "cksn=N0"
                                          << ""
                                          << "SN01 SN02 SN03 SN04 SN05 SN06";
        // Taken as a wildcard, the percent sign would match all six bills; taken as text it occurs
        // in no number, so the list is empty.
        QTest::newRow("wildcard typed is text") << ""
                                                << ""
                                                << "cksn=%"
                                                << ""
                                                << "";
        // "10" is part of all six tags, which leaves the order to be tested: card 94 of SN06 comes
        // first and card 99 of SN01 last.
        QTest::newRow("tag part, by card") << ""
                                           << ""
                                           << "tag=10 order=card"
                                           << ""
                                           << "SN06 SN05 SN04 SN03 SN02 SN01";
    }
    void selection()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, extra);
        QFETCH(QString, message);
        QFETCH(QString, bills);
        BillSelection s;
        s.date = "2024-03-10";
        s.startTime = start;
        s.endTime = end;
        const QHash<QString, QString> w = f.words(extra);
        s.shift = w.value("shift");
        s.cksn = w.value("cksn");
        s.tag = w.value("tag");
        // Without this the selection keeps its default order, by which the other cases expect
        // rising bill numbers.
        if (w.value("order") == u"card")
            s.order = BillSelection::Order::DishCardSn;
        const BuiltSelection b = BuildBillSelection(s);
        QCOMPARE(b.message, message);
        // The selection is opened even when there was a message, because the builder returns a
        // usable one in both cases.
        QCOMPARE(selected(b).join(u' '), bills);
    }

    void detailsFollowTheBill()
    {
        // Three lines on the same bill: a plain one, a cancelled one and a member of a set. Only
        // the last is hidden from the audit.
        f.line("KP04", "104", {{"DishName", "足浴"}});
        f.line("KP04", "104", {{"DishName", "取消的项目"}, {"isCancel", "y"}});
        f.line("KP04", "104", {{"DishName", "套餐成员"}, {"isItemOfSet", "y"}});
        f.payment("SN04", "KP04", "XianJin", "100");
        TFrmOv_CheckBillAudit w(f.app->ctx());
        // This logic belongs to the window and fills the window's own datasets, so what it opens
        // can be read from w.
        BillAuditLogic& logic = w.logic();
        BillSelection s;
        s.date = "2024-03-10";
        logic.openSelection(BuildBillSelection(s));
        QVERIFY(w.qryCheckOut.locate("CKSN", "SN04"));
        QCOMPARE(w.qryBuyDish.rowCount(), 2); // cancelled shown, set member not
        QCOMPARE(w.qryCheckOutDetail.rowCount(), 1);
        // Moving the current row is all that happens here; the lines of SN04 must give way to the
        // empty list of SN05.
        QVERIFY(w.qryCheckOut.locate("CKSN", "SN05"));
        QCOMPARE(w.qryBuyDish.rowCount(), 0);
    }

    void feeChangeWritesOldAndNew()
    {
        // Sets the amounts that the call below claims to have been shown; old values that differ
        // from the stored ones would be refused.
        db().exec("UPDATE CY_CheckOut SET FeeMoney = 5, InvoiceMoney = 0 WHERE CKSN = 'SN04'");
        FeeMoneyLogic logic(f.app->ctx());
        QVERIFY(logic.changeFees("SN04", {Money::fromInt(5), Money(), Money()},
                                 {Money::fromInt(20), Money::fromInt(100), Money()}));
        QCOMPARE(f.field("SELECT FeeMoney FROM CY_CheckOut WHERE CKSN = 'SN04'").toDouble(), 20.0);
        // All three amounts are written as old and new, also the one that did not change.
        QCOMPARE(f.field("SELECT OpMemo FROM Sys_OperateLog WHERE OpTypeID = 'XF'"),
                 QStringLiteral(
                     "结帐单SN04 余额小费:5.00-->20.00；发票:0.00-->100.00；赠劵:0.00-->0.00；"));
        // An unknown bill gives false instead of an exception, and the count below shows that it
        // leaves no log row.
        QVERIFY(!logic.changeFees("NOSUCH", {}, {}));
        QCOMPARE(f.count("SELECT COUNT(*) FROM Sys_OperateLog"), 1);
    }

    // The dialog showed the bill's amounts; before OK the bill is reopened for a new
    // settlement, or another station records its own amounts: the change is refused with
    // nothing written.
    void feeChangeAfterBillMovedOn_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("reopened") << "reopen";
        QTest::newRow("changed at another station") << "fees";
    }
    void feeChangeAfterBillMovedOn()
    {
        QFETCH(QString, meanwhile);
        // Gives the reopening a settled tag to open again; the other case does not need it.
        f.tag("KP04", "104", "4");
        TFrmPub_ChangeFeeMoney dlg(f.app->ctx());
        dlg.CKSN = "SN04";
        // Shown before the bill changes, so the dialog holds amounts that are out of date by the
        // time OK is clicked.
        dlg.show();
        // A second station over the same databases, with the same operator logged in: only the
        // station differs.
        test::StationContext other(*f.app, QStringLiteral("DESK2"));
        other.loginAs(f.app->ctx().operatorKey());
        // One branch changes the bill's state and the other its amounts, and either must be enough
        // for a refusal. The empty old values stand for three zeros.
        if (meanwhile == u"reopen")
            QCOMPARE(ReCheckoutLogic(f.app->ctx()).reopen("SN04", "张经理", "早班"), QString());
        else
            QVERIFY(FeeMoneyLogic(other.ctx())
                        .changeFees("SN04", {}, {Money::fromInt(8), Money(), Money()}));
        // Read after the other change, since that is the state the refused one has to leave
        // untouched.
        const QString before =
            f.field("SELECT FeeMoney || '/' || InvoiceMoney FROM CY_CheckOut WHERE CKSN = 'SN04'");
        // The other station's change has already logged one row and the reopening none of this
        // type, so the count is compared with itself rather than with a fixed number.
        const int logs = f.count("SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'XF'");
        dlg.EdtFeeMoney->setText("20");
        dlg.EdtInvoiceMoney->setText("100");
        dlg.BtnOk->click();
        QCOMPARE(f.app->prompt.last(), QStringLiteral("该单据已被其他站点审核,请刷新!"));
        QVERIFY(test::saveScreenshotWithMessage(&dlg, f.app->prompt.last(),
                                                f.app->prompt.entries.last().icon,
                                                "fee-change-moved-on-" + meanwhile));
        QCOMPARE(
            f.field("SELECT FeeMoney || '/' || InvoiceMoney FROM CY_CheckOut WHERE CKSN = 'SN04'"),
            before);
        QCOMPARE(f.count("SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'XF'"), logs);
        // The caller must not take the closed or still open dialog for a change that was made.
        QVERIFY(dlg.Result != u"y");
    }

    // Two stations changing the amounts they were both shown, at once: one change stands
    // and is logged, the other is refused; the bill holds the one that stood.
    void feeChangesAtOnce()
    {
        const QString op = f.app->ctx().operatorKey();
        const int rounds = 8;
        // Sized in advance, with one list for each station and one place for each round, so no
        // station writes where the other does.
        QStringList said0(rounds), said1(rounds);
        test::Race(f.app->databases().branch(), 2)
            .run(
                rounds,
                [&](Db&, int station, int round) {
                    // Each station makes its own context in every round and logs in there, as two
                    // machines would, instead of sharing the fixture's.
                    test::StationContext st(*f.app, QStringLiteral("DESK%1").arg(station + 1));
                    st.loginAs(op);
                    QString& said = station == 0 ? said0[round] : said1[round];
                    try {
                        // Both pass zeros as the amounts they were shown, which is what the reset
                        // below stores, so either could succeed alone. Station 0 writes 10 and
                        // station 1 writes 11, which tells afterwards whose change stands.
                        FeeMoneyLogic(st.ctx()).changeFees(
                            "SN04", {}, {Money::fromInt(10 + station), Money(), Money()});
                        return said = QStringLiteral("changed");
                    } catch (const OrderBillMovedOn& e) {
                        // Only this refusal is expected and kept as a result; another exception is
                        // not caught here.
                        return said = e.message();
                    }
                },
                [&](int) {
                    // Brings back the zeros both stations claim to have seen, and clears the log
                    // so that the count covers one round.
                    db().exec("UPDATE CY_CheckOut SET FeeMoney = 0, InvoiceMoney = 0, "
                              "OutGiftsMoney = 0 WHERE CKSN = 'SN04'");
                    db().exec("DELETE FROM Sys_OperateLog");
                },
                [&](int round) {
                    const QString seen = said0[round] + u'|' + said1[round];
                    // True when exactly one of the two succeeded: two changes would mean a lost
                    // one, and none would mean that both were refused.
                    QVERIFY2((said0[round] == u"changed") != (said1[round] == u"changed"),
                             qPrintable(seen));
                    // The loser must have got the refusal itself, not an empty or different
                    // result.
                    for (const QString& s : {said0[round], said1[round]})
                        QVERIFY2(s == u"changed" || s == u"该单据已被其他站点审核,请刷新!",
                                 qPrintable(seen));
                    // The stored amount must be that of the station that was told it succeeded.
                    const int fee = said0[round] == u"changed" ? 10 : 11;
                    QCOMPARE(Money::fromVariant(db().scalar(
                                 "SELECT FeeMoney FROM CY_CheckOut WHERE CKSN = 'SN04'")),
                             Money::fromInt(fee));
                    QCOMPARE(f.count("SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = 'XF'"),
                             1);
                });
    }

    void feeDialog()
    {
        TFrmPub_ChangeFeeMoney dlg(f.app->ctx());
        dlg.CKSN = "SN04";
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("小费/发票/赠劵"));
        // Text that is no number is refused with a message, and the same dialog then accepts a
        // correct amount, here one with a fraction.
        dlg.EdtFeeMoney->setText("abc");
        dlg.BtnOk->click();
        QCOMPARE(f.app->prompt.last(), QStringLiteral("输入不合法!"));
        dlg.EdtFeeMoney->setText("12.5");
        dlg.BtnOk->click();
        QCOMPARE(dlg.Result, QStringLiteral("y"));
        QCOMPARE(f.field("SELECT FeeMoney FROM CY_CheckOut WHERE CKSN = 'SN04'").toDouble(), 12.5);
    }

    // The buttons do nothing on an empty list; the fee needs right 5.
    void buttonsOnEmptyListAndRights()
    {
        // No selection has been opened, so there is no current bill for the buttons to work on.
        TFrmOv_CheckBillAudit w(f.app->ctx());
        w.BtnRePrintClick();
        w.BtnFeeClick();
        QVERIFY(f.app->dialogs.shown.isEmpty());
        f.tearDown();
        // Begins again with an operator who has no rights at all. The bills written by init went
        // with the first application, so SN04 is written once more.
        f.setUp({});
        f.checkout("SN04", "KP04");
        TFrmOv_CheckBillAudit w2(f.app->ctx());
        BillSelection s;
        s.date = "2024-03-10";
        w2.logic().openSelection(BuildBillSelection(s));
        // There is a current bill this time, so the message can only come from the missing right.
        w2.BtnFeeClick();
        QCOMPARE(f.app->prompt.last(), QStringLiteral("没有权限,请与系统管理员联系!"));
    }

    void queryDialogDateLock_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("free") << false;
        QTest::newRow("locked") << true;
    }
    void queryDialogDateLock()
    {
        QFETCH(bool, locked);
        // The setting has to be in place before the dialog is made.
        f.app->ctx().ini().writeString("Report", "isHideQueryDateToCheckor", locked ? "y" : "n");
        TFrmSN_QryCheckBill dlg(f.app->ctx());
        dlg.show();
        QCOMPARE(dlg.EdtDate->isEnabled(), !locked);
        QCOMPARE(dlg.EdtDate->date(), QDate(2024, 3, 10));
        QCOMPARE(dlg.EdtStartTime->text(), QStringLiteral("00:00"));
        QCOMPARE(dlg.EdtEndTime->text(), QStringLiteral("23:59"));
        QStringList notes; // the times are hours and minutes
        for (const QLabel* l : dlg.findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("时间格式")))
                notes << l->text();
        // Comparing the whole list also catches a second, differing note about the time format.
        QCOMPARE(notes, QStringList{QStringLiteral("时间格式为:HH:mm")});
        // An hour of one digit is refused, although it could be read as a time.
        dlg.EdtEndTime->setText("9:00");
        dlg.BtnSaveClick();
        QCOMPARE(f.app->prompt.last(), QStringLiteral("结束时间格式输入不正确!"));
        // As in the selection cases, the message does not stop the dialog from handing over a
        // selection, and with the times left out it covers the six bills of the day.
        QVERIFY(dlg.Selection.has_value());
        QCOMPARE(selected(*dlg.Selection).size(), 6);
    }

    void reopenRefusals()
    {
        ReCheckoutLogic logic(f.app->ctx());
        // A bill that is still open and a bill that does not exist are refused with the same
        // words.
        QCOMPARE(logic.check("SN08"), QStringLiteral("帐单未结帐,不能重结帐!"));
        QCOMPARE(logic.check("NOSUCH"), QStringLiteral("帐单未结帐,不能重结帐!"));
        // The tag of the settled party, and then the same tag number held by a new party that is
        // still open. Both are needed for the refusal: the check looks for a tag of this bill that
        // is in use elsewhere.
        f.tag("KP04", "104", "4");
        f.tag("KPNEW", "104", "3");
        QCOMPARE(logic.check("SN04"), QStringLiteral("锁牌104已被再开牌,不能重结帐!"));
        // reopen makes the check again inside its own transaction, so it refuses by itself even if
        // the caller skipped check().
        QCOMPARE(logic.reopen("SN04", "审核人", "早班"),
                 QStringLiteral("锁牌104已被再开牌,不能重结帐!"));
        QCOMPARE(f.field("SELECT isCheckOut FROM CY_CheckOut WHERE CKSN = 'SN04'"),
                 QStringLiteral("y"));
    }

    void reopenOpensTagsAndLines()
    {
        f.tag("KP04", "104", "4");
        // Emptied before the settlement, as isHideBill 'KP' records; it must return to status 6,
        // while the ordinary tag becomes 3.
        f.tag("KP04", "105", "4", {{"isHideBill", "KP"}});
        f.line("KP04", "104", {{"isCheckOut", "y"}});
        // The log text quotes these figures, and the bills written by init have none.
        db().exec("UPDATE CY_CheckOut SET SumMoney = 100, RealMoney = 100, CheckTypeName = "
                  "'现金:100' WHERE CKSN = 'SN04'");
        ReCheckoutLogic logic(f.app->ctx());
        QCOMPARE(logic.reopen("SN04", "张经理", "早班"), QString());
        QCOMPARE(f.field("SELECT Status FROM CY_OpenDisk WHERE YKSN = 'KP04-104'"),
                 QStringLiteral("3"));
        QCOMPARE(f.field("SELECT Status FROM CY_OpenDisk WHERE YKSN = 'KP04-105'"),
                 QStringLiteral("6"));
        // Whatever status they return to, both tags are no longer checked out.
        QCOMPARE(
            f.count("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = 'KP04' AND isCheckout = 'n'"),
            2);
        QCOMPARE(f.field("SELECT isCheckOut FROM CY_CheckOut WHERE CKSN = 'SN04'"),
                 QStringLiteral("n"));
        QCOMPARE(f.field("SELECT isCheckOut FROM CY_BuyDish WHERE KTSN = 'KP04'"),
                 QStringLiteral("n"));
        // The station, shift and operator are part of the condition, so a wrong one finds no row
        // and the comparison fails on an empty text. The count of 1 in the text is the
        // CheckOutTimes of the bill, which reopening does not raise.
        QCOMPARE(
            f.field("SELECT OpLog FROM CY_ReCheckOutLog WHERE CKSN = 'SN04' AND MokuanID = 'SN' "
                    "AND CurPosName = 'DESK1' AND BanCiName = '早班' AND Operator = '王前台'"),
            QStringLiteral("重结帐(已结1次),审核人:张经理；原总金额：100.00；原应收金额：100.00；"
                           "原结算：现金:100；"));
        // The bill is open now, so a second reopening is refused before it changes or logs
        // anything.
        QCOMPARE(logic.reopen("SN04", "张经理", "早班"), QStringLiteral("帐单未结帐,不能重结帐!"));
        QCOMPARE(f.count("SELECT COUNT(*) FROM CY_ReCheckOutLog"), 1);
    }

    void reCheckoutNeedsTheApproval()
    {
        f.tag("KP04", "104", "4");
        TFrmOv_CheckBillAudit w(f.app->ctx());
        BillSelection s;
        s.date = "2024-03-10";
        w.logic().openSelection(BuildBillSelection(s));
        QVERIFY(w.qryCheckOut.locate("CKSN", "SN04"));
        // The question is answered with yes, so the rejected approval below is the one thing left
        // that can stop the reopening.
        f.app->prompt.answer(true);
        f.app->dialogs.on("TFrmSys_CardAuditLogin",
                          [](QDialog&) { return int(QDialog::Rejected); });
        w.BtnReCheckoutClick();
        QCOMPARE(f.field("SELECT isCheckOut FROM CY_CheckOut WHERE CKSN = 'SN04'"),
                 QStringLiteral("y"));
        QCOMPARE(f.count("SELECT COUNT(*) FROM CY_ReCheckOutLog"), 0);
    }

    void windowOverTheDemoVenue()
    {
        dbtool::loadDemoVenue(db(), f.ho(), {});
        // The window starts on the day of the clock, so it is moved from March 2024 to the present
        // for the demo's bills to be listed.
        f.app->clock.set(QDateTime::currentDateTime());
        TFrmOv_CheckBillAudit w(f.app->ctx());
        w.show();
        QVERIFY(w.qryCheckOut.rowCount() >= 3);
        QVERIFY(w.qryBuyDish.rowCount() >= 1);
        QVERIFY(test::saveScreenshot(&w, "bill-audit"));
        TFrmSN_QryCheckBill q(f.app->ctx());
        q.show();
        QVERIFY(test::saveScreenshot(&q, "bill-query"));
        QVERIFY(test::fitsDeskScreen(&q));
        TFrmPub_ChangeFeeMoney fee(f.app->ctx());
        // Taken from the current row, which the row count checked above guarantees, and set before
        // show() as in the other dialog tests.
        fee.CKSN = w.qryCheckOut.text("CKSN");
        fee.show();
        QVERIFY(test::saveScreenshot(&fee, "fee-change"));
        QVERIFY(test::fitsDeskScreen(&fee));
    }
};

// The meta-object code of the class above is included after it, because the class is declared in
// this source and not in a header.
KORVANE_TEST_CLASS(TstBillAudit)
#include "tst_billaudit.moc"
