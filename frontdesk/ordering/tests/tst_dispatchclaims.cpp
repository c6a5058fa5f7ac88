/*
 * Checks that one technician never ends up on two bills when two stations dispatch him close
 * together. Two cases place the other station's dispatch by hand in the gap between check and
 * write: once inside the approval dialog, once between the closing of the choice and its commit.
 * The last case runs both stations in parallel and compares what each was told with what the
 * database holds. quickDispatch and choiceDispatch use the logic classes without a window and
 * return "ok" or a refusal text. technicianA sums up the result, where 1/1 means one live line and
 * a busy row.
 */
#include "OrderingFixture.h"
#include "Race.h"
#include "TestMain.h"
#include "frontdesk/ordering/ChoiceJsHlp.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "frontdesk/ordering/QuickBuyRoom.h"
#include "ui/SupervisorAuth.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace korvane;

// A dispatch puts its technician on service only while he is as free as its checks found
// him: the quick dispatch and the technician choice, whose questions, approval and closing
// sit between the check and the write, are refused when another station sent him to
// another bill meanwhile, with no second service line.
class TstDispatchClaims : public QObject {
    Q_OBJECT
    test::OrderingFixture fx;

    Db& db() { return fx.db(); }
    // A quick dispatch of technician a at `machine` on `hand`, checked and written on `own`.
    static QString quickDispatch(Db& own, Clock& clock, const QString& machine, const QString& hand)
    {
        // Rotation, logic and list are all built on the connection passed in, so that two racing
        // stations meet in the database and not in shared objects.
        WaiterRotation rotation(own, clock);
        QuickBuyRoomLogic quick(own, clock, rotation);
        Dataset list(&own);
        QuickOrder o;
        o.hand = hand;
        o.room = QStringLiteral("R1");
        o.itemCode = QStringLiteral("X1");
        o.waiter = QStringLiteral("a");
        o.shift = QString::fromUtf8("轮钟");
        o.currentGroup = QStringLiteral("G1");
        o.operatorCode = QStringLiteral("0101");
        o.operatorName = QString::fromUtf8("王前台");
        o.machine = machine;
        o.businessDate = QStringLiteral("2024-03-10");
        o.shiftName = QString::fromUtf8("早班");
        // check works on this list, so it is filled for the group and item first.
        quick.loadWaiters(list, o.currentGroup, o.itemCode);
        // The first callback answers yes to any text and the second declines, so nothing here
        // waits for a person or opens a dialog.
        const QuickCheck c = quick.check(
            o, list, [](const QString&) { return true; }, [](QuickOrder&) { return false; });
        // A refusal by check and one by write come back in the same form: in a race the loser may
        // be stopped at either step, depending on when the other station's write lands.
        if (!c.ok())
            return c.message;
        const QString refused = quick.write(o, c, nullptr);
        return refused.isEmpty() ? QStringLiteral("ok") : refused;
    }
    // The line as the floor's window hands it to the choice, read on `own`.
    static QVariantMap lineOn(Db& own, const QString& key)
    {
        QSqlQuery q = own.query(QStringLiteral("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = :k"),
                                {{QStringLiteral("k"), key}});
        // Keys are put in lower case because the lines are looked up that way, as in jsTextOf(l,
        // "waitercode"). A key with no row gives an empty map.
        QVariantMap l;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                l.insert(q.record().fieldName(i).toLower(), q.value(i));
        return l;
    }
    // The technician choice dispatching a now, on `own`: checks, then its writes with the
    // line's own.
    static QString choiceDispatch(Db& own, Clock& clock, const QString& key)
    {
        WaiterRotation rotation(own, clock);
        ChoiceJsHlpLogic choice(own, clock, rotation);
        choice.loadSettings(QStringLiteral("DESK1"));
        Dataset list(&own);
        // Both input and result: assign leaves the technician and the shift kind in l, and the
        // UPDATE below takes them from there.
        QVariantMap l = lineOn(own, key);
        ChoiceRequest r;
        r.typedCode = QStringLiteral("a");
        r.operatorCode = QStringLiteral("0101");
        r.operatorName = QString::fromUtf8("王前台");
        choice.loadList(list, QStringLiteral("G1"), l, r.dispatchFlag);
        const ChoiceOutcome out = choice.assign(l, list, r);
        if (!out.ok())
            return out.message;
        // The choice's writes and the line's own belong in one transaction. If applyWrites throws
        // because the technician was taken, commit is not reached and the line gets no technician.
        Db::Transaction t(own);
        choice.applyWrites();
        own.exec(QStringLiteral("UPDATE CY_BuyDish SET WaiterCode = :w, WaiterGroupID = 'G1', "
                                "NowShift = :s WHERE BuyItemLsh = :k"),
                 {{QStringLiteral("w"), jsTextOf(l, "waitercode")},
                  {QStringLiteral("s"), jsTextOf(l, "nowshift")},
                  {QStringLiteral("k"), key}});
        t.commit();
        return QStringLiteral("ok");
    }
    static QString jsTextOf(const QVariantMap& l, const char* column)
    {
        return l.value(QString::fromLatin1(column)).toString();
    }
    // A service line of the rotation on tag `hand` of bill `ktsn`, no technician yet.
    QString serviceLine(const QString& ktsn, const QString& hand)
    {
        const QString key = fx.orderLine(
            "DishSN=X1 DishName=足疗 isNeedWaiter=y isShiftRule=y isTime=n Status=1 "
            "WaiterQiZhongFlag=n isTeaItem=n isItemOfSet=n isCancel=n WaiterCode= NowShift=");
        // Moves the line to the wanted bill and tag. YKSN is the two strung together: KP2 and 003
        // give KP2003.
        db().exec("UPDATE CY_BuyDish SET KTSN = :k, YKSN = :y, RoomDetailSN = :t WHERE "
                  "BuyItemLsh = :l",
                  {{"k", ktsn}, {"y", ktsn + hand}, {"t", hand}, {"l", key}});
        return key;
    }
    // Live lines technician a serves, and his row in G1: "lines/status".
    QString technicianA(Db& on)
    {
        // Cancelled lines do not count, nor do fresh ones from serviceLine, whose WaiterCode is
        // empty. An untouched technician therefore reads 0/0.
        return QStringLiteral("%1/%2").arg(
            on.scalar("SELECT COUNT(*) FROM CY_BuyDish WHERE WaiterCode = 'a' AND isCancel = 'n'")
                .toString(),
            on.scalar("SELECT SvrStatus FROM SN_WaiterGroupOrder WHERE WaiterGroupID = 'G1' AND "
                      "WaiterCode = 'a'")
                .toString());
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp(false);
        fx.at("2024-03-10", "20:00");
        // The bill the other desk dispatches to; this desk's own cases use tag 001.
        fx.openTags("KP2", {"003"});
        db().exec("INSERT INTO SN_WaiterGroup (WaiterGroupID, WaiterGroupName, MokuanID, "
                  "GroupOrder) VALUES ('G1', '足疗组', 'SN', 1)");
        for (const char* c : {"a", "b"}) {
            // Technician a comes first in the order and both start free, so a dispatch of a is in
            // turn until another station takes him.
            db().exec("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, WaiterName, "
                      "SvrOrder, SvrStatus, SvrShift) VALUES ('G1', :c, :c, :o, 0, '空闲')",
                      {{"c", c}, {"o", c[0] == 'a' ? 1 : 2}});
            db().exec("INSERT INTO HR_Employe (EmployeSN, EmployeName, isWaiter) VALUES (:c, :c, "
                      "'y')",
                      {{"c", c}});
        }
        // Four beds, none in use: two dispatches into R1 would both fit, so a refusal has to come
        // from the technician and not from the room.
        db().exec("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, MokuanID, Status, "
                  "isStop, BedNumber, UseBedNumber, isSNRoomBed) VALUES ('R1', 'R1', 'SN', '0', "
                  "'n', 4, 0, 'y')");
        fx.dish("X1", "足疗", "98",
                "isNeedWaiter=y isShiftRule=y isNeedRoom=y WaiterGroupID=G1 isTime=y "
                "TimeMuch=60");
        fx.config("ChoiceWaitorNumber", "5");
    }
    void cleanup() { fx.tearDown(); }

    // The quick dispatch asks for the approval of a 点钟 after its checks; while the
    // supervisor comes, another desk sends the technician to another bill.
    void quickDispatchAfterApproval()
    {
        // Without this setting the approval dialog would not come up, and the other desk's
        // dispatch, which sits in its handler, would not run.
        fx.config("isShangZhongAudit", "y");
        TFrmOv_QuickBuyRoom w(fx.app->ctx());
        RecordingTicketPrinter printer;
        w.Printer = &printer;
        w.RoomBed = "R1";
        w.HandBrand = "001";
        w.show();
        w.EdtItemCode->setText("X1");
        w.EdtItemCodeEnter();
        w.EdtWaiterCode->setText("a");
        w.setShiftKind("点钟");
        QString meanwhile;
        // Runs at the point where the supervisor's dialog would be open: the window's checks have
        // passed with a still free, and its write is yet to come. The other desk's dispatch goes
        // in first, then the approval is granted, so the refusal cannot be due to a denied
        // approval.
        fx.app->dialogs.on("TFrmSys_CardAuditLogin", [&](QDialog& d) {
            meanwhile = quickDispatch(db(), fx.app->clock, "DESK2", "003");
            auto& a = static_cast<TFrmSys_CardAuditLogin&>(d);
            a.AuditResult = "y";
            a.AuditOperator = "李经理";
            a.AuditOperatorCode = "0201";
            return int(QDialog::Accepted);
        });
        w.btnOKClick();
        // Guards the premise: had the other dispatch failed, a would still be free and the checks
        // below would prove nothing.
        QCOMPARE(meanwhile, QString("ok"));
        QCOMPARE(fx.app->prompt.last(), QString("当前所输技师未处于空闲状态!"));
        QCOMPARE(w.Result, QString("n"));
        QCOMPARE(technicianA(db()), QString("1/1"));
        QCOMPARE(fx.field("SELECT RoomDetailSN FROM CY_BuyDish WHERE WaiterCode = 'a'"),
                 QString("003"));
        // One bed for the other desk's dispatch; the refused one must not have added a second.
        QCOMPARE(fx.field("SELECT UseBedNumber FROM SN_RoomDetail"), QString("1"));
    }

    // The floor's technician choice closes on its checks and writes with the line; another
    // desk dispatched the technician in between: the writes are refused and the line keeps
    // no technician.
    void choiceCommitAfterOtherDispatch()
    {
        const QString key = serviceLine("KP1", "001");
        LineEditsLogic edits(fx.app->ctx());
        fx.holdBill();
        // Kept unchanged beside the working copy, because PostLine is given both the edited line
        // and the line as it was read.
        const QVariantMap asRead = *edits.line(key);
        QVariantMap line = asRead;
        TFrmSN_ChoiceJsHlp dlg(fx.app->ctx(), line, QString());
        dlg.show();
        dlg.EdtWaiterID->setText("a");
        dlg.btnOkClick();
        // The dialog closes with y because a was free when it checked; nothing has claimed him
        // yet, which leaves room for the dispatch that follows.
        QCOMPARE(dlg.Result, QString("y"));
        QCOMPARE(quickDispatch(db(), fx.app->clock, "DESK2", "003"), QString("ok"));
        QString said;
        try {
            // The edit of the line is passed in as a callback, so the claim on the technician and
            // the line's write succeed or fail together. Without an exception said stays empty and
            // the comparison below fails.
            dlg.CommitWithLine([&] { edits.PostLine(line, asRead); });
        } catch (const WaiterTakenMeanwhile& e) {
            said = e.message();
        }
        QCOMPARE(said, QString("技师不处于空闲状态,不能上钟!"));
        QCOMPARE(fx.lineField(key, "WaiterCode"), QString());
        QCOMPARE(technicianA(db()), QString("1/1"));
    }

    void oneTechnicianOneBill_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("quick and quick") << "quick"
                                         << "quick";
        QTest::newRow("choice and choice") << "choice"
                                           << "choice";
        // Mixes the two ways, since each has its own checks and writes and they have to respect
        // each other's claim.
        QTest::newRow("quick and choice") << "quick"
                                          << "choice";
    }
    // Two stations dispatch the same technician to two bills at once: he serves one of
    // them at most, the one whose station was told so, and his row shows it.
    void oneTechnicianOneBill()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // Filled between rounds and read by the stations during a round; the quick dispatch does
        // not use them, as it creates its own line.
        QString lines[2];
        QStringList wrong;
        // The test object lives on across data rows, so readings of the previous row would shift
        // the index used below.
        after.clear();
        const QList<QStringList> results =
            test::Race(fx.app->databases().branch(), 2)
                .run(
                    16,
                    [&](Db& own, int station, int) {
                        // Runs on the station's own connection. Station 0 works on tag 001 as
                        // DESK1, station 1 on tag 003 as DESK2.
                        const QString how = station == 0 ? first : second;
                        const QString hand = station == 0 ? "001" : "003";
                        return how == u"quick"
                                   ? quickDispatch(own, fx.app->clock,
                                                   QStringLiteral("DESK%1").arg(station + 1), hand)
                                   : choiceDispatch(own, fx.app->clock, lines[station]);
                    },
                    [&](int) {
                        // Puts everything a dispatch changes back to the start: lines, beds, and a
                        // free and first again in the rotation.
                        db().exec("DELETE FROM CY_BuyDish");
                        db().exec("UPDATE SN_RoomDetail SET UseBedNumber = 0");
                        db().exec("UPDATE SN_WaiterGroupOrder SET SvrStatus = 0, SvrShift = "
                                  "'空闲', SvrOrder = CASE WHEN WaiterCode = 'a' THEN 1 ELSE 2 "
                                  "END, MvSvrOrder = 0");
                        // A lock left by one round must not decide the next.
                        db().exec("UPDATE CY_OpenDisk SET isLock = 'n', LockPosName = NULL");
                        lines[0] = serviceLine("KP1", "001");
                        lines[1] = serviceLine("KP2", "003");
                    },
                    [&](int round) {
                        const QString a = technicianA(db());
                        const QString served = a.section(u'/', 0, 0);
                        const QString status = a.section(u'/', 1);
                        // 2/1 is a double dispatch, 1/0 a line whose technician still looks free,
                        // 0/1 a busy technician without a line. 1/1 and 0/0 pass, as both stations
                        // may be refused. Failures are gathered so that the message can name each
                        // round.
                        if (served.toInt() > 1 || (served == u"1") != (status != u"0"))
                            wrong << QStringLiteral("round %1: %2").arg(round).arg(a);
                        after << served;
                    });
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        // The loser may be stopped while the list is searched, by the check or by the write, so
        // several texts are valid. The one with "error: " is the message of the exception thrown
        // by the choice's writes.
        const QStringList refusals{QString("当前所输技师未处于空闲状态!"),
                                   QString("当前空闲技师和白板技师表格中不存在该技师!"),
                                   QString("技师未在当前队列中,请重输!"),
                                   QString("技师正在给客人服务,不能上钟!"),
                                   QString("error: 技师不处于空闲状态,不能上钟!")};
        for (int round = 0; round < results.size(); ++round) {
            const QStringList& r = results[round];
            for (const QString& answer : r)
                QVERIFY2(answer == u"ok" || refusals.contains(answer), qPrintable(answer));
            // Ties answers to data: one "ok" needs one served line, and two refusals need none. A
            // station told "ok" without a line, or refused after writing one, fails here.
            QCOMPARE(int(r.count(QStringLiteral("ok"))), after[round].toInt());
        }
    }

private:
    // Number of live lines of a after each round, as text; entry n belongs to results[n].
    QStringList after;
};

KORVANE_TEST_CLASS(TstDispatchClaims)
#include "tst_dispatchclaims.moc"
