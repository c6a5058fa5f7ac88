/*
 * Tests that a line dialog left open cannot change a bill that its station no longer holds. The
 * first test goes step by step: a dialog saves while the bill is held, the desk takes the bill
 * over, and the same dialog on a second line must then be refused with the row and the side tables
 * unchanged. The second test runs the edit and the settlement at the same time and accepts either
 * order, provided that the answer, the line and the fee ledger agree. runDialog works the real
 * windows, while the race calls their logic classes directly.
 */
#include "OrderingFixture.h"
#include "Race.h"
#include "StationContext.h"
#include "TestMain.h"
#include "frontdesk/checkout/tests/DeskTakeover.h"
#include "frontdesk/ordering/ChangeShiftType.h"
#include "frontdesk/ordering/ChangeTime.h"
#include "frontdesk/ordering/ChoiceWaiterItem.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>

using namespace korvane;

// The order window's line dialogs (shift kind, item swap, start and end clock) write only
// into a bill this station still holds open: once the desk has freed the bill and taken
// or settled it, each is refused with nothing written, no fee moved and no log row.
class TstLineDialogsHeld : public QObject {
    Q_OBJECT
    test::OrderingFixture fx;

    // A started, timed 点钟 service of technician J01 on tag 001.
    QString serviceLine()
    {
        // Started, timed and 点钟, so that each dialog has something to change: the shift kind, the
        // item, or one of the two clock times.
        return fx.orderLine("DishSN=ZL1 DishName=足疗 isNeedWaiter=y WaiterCode=J01 "
                            "WaiterGroupID=G1 Price=100 Number=1 NowShift=点钟 OldShift=点钟 "
                            "isTime=y TimeMuch=60 WaiterQiZhongFlag=y SvrStartTime=14:00 "
                            "SvrEndTime=15:00 BuyDishDate=2024-03-10 ParentBuyItemSN=2024-03-10 "
                            "isCheckOut=n isCancel=n Status=1");
    }
    // Columns of the line as "a/b", numbers without trailing zeros, read on `db`.
    static QString fieldsOf(Db& db, const QString& key, const QString& columns)
    {
        QSqlQuery q =
            db.query(QStringLiteral("SELECT %1 FROM CY_BuyDish WHERE BuyItemLsh = :k").arg(columns),
                     {{QStringLiteral("k"), key}});
        QStringList out;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i) {
                // Only text with a decimal point is rewritten: 80.00 becomes 80, while a code such
                // as 001 keeps its zeros and 13:30 is no number at all. Expected strings then do
                // not depend on how the database prints a price.
                bool number = false;
                const double d = q.value(i).toString().toDouble(&number);
                out << (number && q.value(i).toString().contains(u'.') ? QString::number(d)
                                                                       : q.value(i).toString());
            }
        return out.join(u'/');
    }
    QString row(const QString& key)
    {
        // Every column goes in with its name, so a change anywhere in the row shows when two
        // readings are compared.
        QSqlQuery q = fx.db().query("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = :k", {{"k", key}});
        QStringList out;
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.record().fieldName(i) + u'=' + q.value(i).toString();
        return out.join(u'|');
    }
    // What a dialog may write besides its line: fee ledger, operation log, power requests.
    QString sideRows()
    {
        // Counts are enough here, since a refused dialog must not add a row to any of the three
        // tables.
        return QStringLiteral("%1/%2/%3")
            .arg(fx.field("SELECT COUNT(*) FROM HR_CardValueOpLog"),
                 fx.field("SELECT COUNT(*) FROM Sys_OperateLog"),
                 fx.field("SELECT COUNT(*) FROM QP_DkxControl"));
    }
    // Runs dialog `which` on the line through its own handler; returns whether it saved.
    bool runDialog(const QString& which, const QString& key)
    {
        if (which == u"shift") {
            TFrmSN_ChangeShiftType dlg(fx.app->ctx());
            dlg.BuyItemLsh = key;
            dlg.SkipRotation = "y";
            dlg.show();
            dlg.Kinds[5]->click(); // 加钟
            QTest::keyClick(&dlg, Qt::Key_PageDown);
            return dlg.Saved;
        }
        if (which == u"swap") {
            TFrmSN_ChoiceWaiterItem dlg(fx.app->ctx());
            dlg.BuyItemLsh = key;
            dlg.show();
            // The row is found by item code, so this does not depend on the order of the list.
            for (int r = 0; r < dlg.Grid->rowCount(); ++r)
                if (dlg.Grid->item(r, 0)->text() == u"XM10")
                    dlg.Grid->setCurrentCell(r, 0);
            dlg.btnOkClick();
            return dlg.Saved;
        }
        std::unique_ptr<TFrmCY_ChangeTimeBase> dlg;
        if (which == u"start")
            dlg = std::make_unique<TFrmCY_ChangeStartTime>(fx.app->ctx());
        else
            dlg = std::make_unique<TFrmCY_ChangeEndTime>(fx.app->ctx());
        dlg->BuyItemLsh = key;
        dlg->show();
        // Both values differ from the line's 14:00 and 15:00, so a save is a real change.
        dlg->EdtTime->setText(which == u"start" ? "13:30" : "16:10");
        QTest::keyClick(dlg->EdtTime, Qt::Key_Return);
        return dlg->Saved;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        fx.dish("ZL1", "足疗", "100",
                "JzPrice=80 ShiftNumber=1 AddClockMinute=45 TimeMuch=60 isNeedWaiter=y "
                "isTime=y");
        fx.dish("XM10", "修脚", "10", "TimeMuch=30 ShiftNumber=1 isNeedWaiter=y isTime=y");
        fx.config("TeJiaFlag", "c");
        // The fees 5 and 8 differ so that a move from 点钟 to an added clock shows on the card: 100
        // + 5 - 8 = 97.
        fx.db().exec("INSERT INTO HR_Employe (EmployeSN, EmployeName, isVipWaiter, "
                     "VipWaiterTzFee, VipWaiterJzFee, ShiftCardMoney, ShiftCardCode) VALUES "
                     "('J01', '技师一', 'y', 5, 8, 100, 'C01')");
        fx.at("2024-03-10", "16:00");
    }
    void cleanup() { fx.tearDown(); }

    void refusedOnceBillMovedOn_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("settle");
        // Every dialog meets both states of a lost bill: open at the desk, and already settled.
        for (const char* d : {"shift", "swap", "start", "end"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, desk holds it").arg(d))) << d << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, desk settled it").arg(d))) << d << true;
        }
    }
    // The order window opened the bill and the line's dialog; the cashier freed the bill
    // (F6) and took it, or settled it too, before the dialog confirms.
    void refusedOnceBillMovedOn()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, settle);
        const QString key = serviceLine();
        // An empty answer means the tag was opened, and from here this station holds the bill.
        QCOMPARE(fx.logic->OpenTagForOrdering("001"), QString());
        // The change goes through while the window still holds the bill.
        const QString spare = serviceLine();
        // Shows that the dialog can save in this setup, so the later refusal is due to the bill
        // and not to the input. It uses a line of its own to leave key untouched.
        QVERIFY(runDialog(dialog, spare));
        // Takes the spare line out of the bill, so that key is the live service when the desk
        // takes over.
        fx.db().exec("UPDATE CY_BuyDish SET isCancel = 'y' WHERE BuyItemLsh = :k", {{"k", spare}});

        test::StationContext desk(*fx.app, "DESK2");
        // The same operator logs in at the desk, so the two sides differ by station and not by
        // person.
        desk.loginAs(fx.app->ctx().operatorKey());
        QCOMPARE(test::deskTakesOver(desk.ctx(), "001", settle),
                 settle ? QString("settled") : QString("held"));
        // Read after the takeover, because settling may change the line itself and the spare's
        // save may have added side rows. What is compared is the effect of the refused dialog
        // alone.
        const QString before = row(key), sides = sideRows();
        QVERIFY(!runDialog(dialog, key));
        QCOMPARE(fx.app->prompt.last(), OrderBillMovedOn().message());
        QCOMPARE(row(key), before);
        QCOMPARE(sideRows(), sides);
        // 97 comes from the spare line's shift change, made while the bill was held. Had the
        // refused dialog moved the fee as well, the card would stand lower.
        QCOMPARE(fx.field("SELECT ShiftCardMoney FROM HR_Employe").toDouble(),
                 dialog == u"shift" ? 97.0 : 100.0);
    }

    void dialogRacesSettlement_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("changed"); // the columns and what they hold once changed
        // The part before the first slash lists the columns to read; the rest is what fieldsOf
        // returns after the change. 80 is the JzPrice of ZL1.
        QTest::newRow("shift") << "shift"
                               << "NowShift, Price/点钟加钟/80";
        QTest::newRow("swap") << "swap"
                              << "DishSN, Price/XM10/10";
        QTest::newRow("start") << "start"
                               << "SvrStartTime/13:30";
    }
    // The dialog confirms while the cashier frees and settles the bill: the settled bill
    // holds the line as it was when it was settled, whichever station came first, and the
    // technician's card moved only with a change that went in.
    void dialogRacesSettlement()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, changed);
        // "NowShift, Price/点钟加钟/80" splits into "NowShift, Price" and "点钟加钟/80".
        const QString columns = changed.section(u'/', 0, 0);
        const QString expected = changed.section(u'/', 1);
        const QString op = fx.app->ctx().operatorKey();
        // Set between rounds and read by both stations during a round.
        QString key, tag;
        // Both stations log in first and then wait here for each other, so that the edit races the
        // settlement and not the other station's login.
        test::Meeting ready(2);
        QStringList after;
        const QList<QStringList> results =
            test::Race(fx.app->databases().branch(), 2)
                .run(
                    12,
                    [&](Db&, int station, int round) -> QString {
                        if (station == 0) {
                            test::StationContext st(*fx.app, "DESK1");
                            st.loginAs(op);
                            ready.arrive();
                            // Delays the edit by 0, 15, 30 or 45 ms in turn, so that over 12
                            // rounds it meets the settlement at different stages.
                            std::this_thread::sleep_for(std::chrono::milliseconds(round % 4 * 15));
                            EditOutcome out;
                            if (dialog == u"shift")
                                out = ChangeShiftTypeLogic(st.ctx()).save(key, "加钟", {}, "y");
                            else if (dialog == u"swap")
                                out = ChoiceWaiterItemLogic(st.ctx()).swap(key, "XM10");
                            else
                                out = ChangeTimeLogic(st.ctx()).changeStart(key, QDate(2024, 3, 10),
                                                                            "13:30");
                            return out.changed ? QStringLiteral("ok") : out.message;
                        }
                        test::StationContext desk(*fx.app, "DESK2");
                        desk.loginAs(op);
                        ready.arrive();
                        // The line is read on the desk's connection right after it settles. A
                        // change that slipped in later would make the reading taken after the
                        // round differ from this one.
                        const QString r = test::deskTakesOver(desk.ctx(), tag, true);
                        return r + u'|' + fieldsOf(desk.ctx().branch(), key, columns);
                    },
                    [&](int round) {
                        ready.reset();
                        // Each round gets a bill and a tag of its own, such as KR3 and R3, because
                        // the previous bill ends up settled.
                        const QString ktsn = QStringLiteral("KR%1").arg(round);
                        tag = QStringLiteral("R%1").arg(round);
                        fx.openTags(ktsn, {tag});
                        key = serviceLine();
                        fx.db().exec(
                            "UPDATE CY_BuyDish SET KTSN = :k, YKSN = :y, RoomDetailSN = :t "
                            "WHERE BuyItemLsh = :l",
                            {{"k", ktsn}, {"y", ktsn + tag}, {"t", tag}, {"l", key}});
                        // The ledger is emptied so that the count after the round covers this
                        // round's edit alone.
                        fx.db().exec("DELETE FROM HR_CardValueOpLog");
                        // The bill has to be held before the stations start; otherwise the edit
                        // would be refused whatever the timing.
                        QCOMPARE(fx.logic->OpenTagForOrdering(tag), QString());
                    },
                    [&](int) {
                        after << fieldsOf(fx.db(), key, columns) + u'|' +
                                     fx.field("SELECT COUNT(*) FROM HR_CardValueOpLog");
                    });
        const QString refused = OrderBillMovedOn().message();
        QCOMPARE(after.size(), results.size());
        for (int round = 0; round < results.size(); ++round) {
            const QStringList& r = results[round];
            // The edit may lose, but with this one message; the settlement has to succeed in every
            // round, so an edit may not stand in its way.
            QVERIFY2(r[0] == u"ok" || r[0] == refused, qPrintable(r[0]));
            QVERIFY2(r[1].startsWith(u"settled|"), qPrintable(r[1]));
            const QString atSettlement = r[1].section(u'|', 1);
            const QString now = after[round].section(u'|', 0, 0);
            const int fees = after[round].section(u'|', 1).toInt();
            QCOMPARE(now, atSettlement);
            // Checks both directions: "ok" requires the new values, and a refusal requires that
            // they are absent. For the shift, "ok" goes with 点钟加钟/80 and a refusal with 点钟/100.
            QCOMPARE(now == expected, r[0] == u"ok");
            // A shift change that went in leaves two ledger rows, the old fee given back and the
            // new one taken. A refused one, a swap or a new start time leaves none.
            QCOMPARE(fees, dialog == u"shift" && r[0] == u"ok" ? 2 : 0);
        }
    }
};

KORVANE_TEST_CLASS(TstLineDialogsHeld)
#include "tst_linedialogsheld.moc"
