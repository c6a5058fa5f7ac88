/*
 * Checks technician and room-bed reservations from the bare rules up to the two windows. Saving
 * through WaiterReservationLogic writes one reservation row per technician and a notice for each,
 * and the tests read both tables back as joined text. The clock is fixed at 09:30 and the hold is
 * 30 minutes, so every stored lock time can be worked out by hand. The head-office client is saved
 * by separate static calls against its own database, and the window tests drive the real forms and
 * look at the rows they leave.
 */
#include "RotationFixture.h"
#include "Screenshots.h"
#include "TestMain.h"
#include "services/HeadOfficeSerials.h"
#include "db/DbError.h"
#include "frontdesk/rotation/WaiterReservation.h"
#include "ui/DbGrid.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimeEdit>

using namespace korvane;
using korvane::test::U;

class TstWaiterReservation : public QObject {
    Q_OBJECT

    test::RotationFixture fx;
    // Made in init and released in cleanup before the fixture goes, because it is built on the
    // fixture's database and clock.
    std::unique_ptr<WaiterReservationLogic> logic;

    Db& db() { return fx.db(); }
    // The name is set equal to the code, which is why expected rows show pairs such as 011/011.
    // The room matters for the notices, which carry it along.
    void technician(const QString& code, const QString& room)
    {
        db().exec(QStringLiteral("INSERT INTO HR_Employe (EmployeSN, EmployeName, isWaiter, "
                                 "WaiterRoomID) VALUES (:c, :c, 'y', :r)"),
                  {{QStringLiteral("c"), code}, {QStringLiteral("r"), room}});
    }
    // A complete reservation for technicians without a room-bed. Tests change just the fields they
    // are about; mode and key keep their defaults unless an edit is tested.
    ReservationInput input(const QString& waiters, const QString& time = QStringLiteral("14:05"))
    {
        ReservationInput in;
        in.waiters = waiters;
        in.orderTime = time;
        in.phone = QStringLiteral("13800000000");
        in.clientName = U("张先生");
        in.itemName = U("足疗");
        in.dutyCode = U("李经理");
        return in;
    }
    // Reads any table as one text per row, values joined with /. The names go into the SQL as they
    // are, so they must be literals from the tests. The order column keeps the result comparable,
    // and a query without WaiterCode has to name another.
    QStringList rows(const QString& columns,
                     const QString& table = QStringLiteral("SN_WaiterDaoPaiLog"),
                     const QString& order = QStringLiteral("WaiterCode"))
    {
        QStringList out;
        QSqlQuery q =
            db().query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns, table, order));
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i).toString();
            out << r.join(u'/');
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        fx.setUp();
        fx.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(9, 30)));
        // The hold in minutes before the appointment; 14:05 is therefore locked from 13:35.
        fx.settings(QStringLiteral("WaiterOrderTime=30"));
        technician(QStringLiteral("011"), QStringLiteral("W1"));
        technician(QStringLiteral("012"), QStringLiteral("W2"));
        technician(QStringLiteral("013"), QStringLiteral("W1"));
        logic = std::make_unique<WaiterReservationLogic>(db(), fx.app->clock);
    }
    void cleanup()
    {
        // Must come before tearDown, since the logic still refers to the database closed there.
        logic.reset();
        fx.tearDown();
    }

    void lockTime_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("hold");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("lock");
        // 10 minutes past midnight less 30 is minus 20, so the lock falls at 23:40 and the date
        // has to go back a day with it.
        QTest::newRow("wraps to yesterday") << "00:10" << 30 << "2024-03-09"
                                            << "23:40";
        QTest::newRow("same day") << "14:05" << 30 << "2024-03-10"
                                  << "13:35";
        // 00:30 less 30 is exactly 0 and still belongs to the same day; only a negative result
        // changes the date.
        QTest::newRow("exactly midnight") << "00:30" << 30 << "2024-03-10"
                                          << "00:00";
        QTest::newRow("no hold") << "08:00" << 0 << "2024-03-10"
                                 << "08:00";
    }
    void lockTime()
    {
        QFETCH(QString, time);
        QFETCH(int, hold);
        QFETCH(QString, date);
        QFETCH(QString, lock);
        QCOMPARE(WaiterReservationLogic::lockTime(time, hold, QDate(2024, 3, 10)),
                 (LockTime{date, lock}));
    }

    void splitAndNotice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("waiters");
        QTest::newRow("three") << "011+012+013" << QStringList{"011", "012", "013"};
        QTest::newRow("empty part dropped") << "011++012" << QStringList{"011", "012"};
        // Blanks around a code are cut off first, and the part after the last plus is then empty
        // and dropped.
        QTest::newRow("blanks and trailing plus") << " 011 + " << QStringList{"011"};
        QTest::newRow("none") << "+" << QStringList{};
    }
    void splitAndNotice()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, waiters);
        QCOMPARE(WaiterReservationLogic::splitWaiters(text), waiters);
        // The notice shows hour and minute as plain numbers, so 14:05 becomes 14点5 without the
        // zero, and 00:10 becomes 0点10.
        QCOMPARE(WaiterReservationLogic::noticeText(QStringLiteral("011"), QStringLiteral("14:05")),
                 U("011在14点5被预约"));
    }

    // Three technicians: three rows sharing the text, each with its own notice.
    void severalTechnicians()
    {
        // 00:10 is chosen so that the lock reaches back over midnight: the reservation stays on
        // 2024-03-10 while its lock date is 2024-03-09.
        const ReservationSaveResult r =
            logic->save(input(QStringLiteral("011+012+013"), "00:10"), U("王前台"));
        QVERIFY2(r.ok(), qPrintable(r.message));
        // Each row repeats the whole group text and the count 3, so any one of them shows who was
        // booked together. HandBrandStatus is -1 because no bed is involved.
        QCOMPARE(
            rows(QStringLiteral("WaiterCode, WaiterName, MulWaiterCode, MulPersonNumber, "
                                "Status, OrderDate, LockSvrDate, LockSvrTime, ClientName, "
                                "HandBrandStatus, Operator")),
            QStringList(
                {U("011/011/011+012+013/3/0/2024-03-10 00:10/2024-03-09/23:40/张先生/-1/王前台"),
                 U("012/012/011+012+013/3/0/2024-03-10 00:10/2024-03-09/23:40/张先生/-1/王前台"),
                 U("013/013/011+012+013/3/0/2024-03-10 00:10/2024-03-09/23:40/张先生/-1/王前台")}));
        // Only the first row keeps the item.
        QCOMPARE(rows(QStringLiteral("ItemName")), QStringList({U("足疗"), "", ""}));
        // The notice goes to the technician's own room, W1 or W2, and starts out printed 'y' but
        // unread 'n'.
        QCOMPARE(rows(QStringLiteral("WaiterCode, WaiterRoomID, InformInfo, isPrinted, isReaded"),
                      QStringLiteral("Sys_InformInfo")),
                 QStringList({U("011/W1/011在0点10被预约/y/n"), U("012/W2/012在0点10被预约/y/n"),
                              U("013/W1/013在0点10被预约/y/n")}));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("waiters");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing reserved") << "add"
                                          << "+"
                                          << ""
                                          << "14:00" << U("请输入技师工号或房床!");
        QTest::newRow("unreadable time") << "add"
                                         << "011"
                                         << ""
                                         << "14-00" << U("请将系统时间设置为HH:MM格式!");
        // 011 exists and comes first, yet nothing may be stored for it: all codes have to be known
        // before the first row is written.
        QTest::newRow("unknown technician") << "add"
                                            << "011+099"
                                            << ""
                                            << "14:00" << U("099技师不存在!");
        // An edit concerns one existing row, so a list of two technicians is refused instead of
        // being spread over new rows.
        QTest::newRow("edit with two") << "mod"
                                       << "011+012"
                                       << ""
                                       << "14:00" << U("修改预约只能指定一个技师");
    }
    void refusals()
    {
        QFETCH(QString, mode);
        QFETCH(QString, waiters);
        QFETCH(QString, room);
        QFETCH(QString, time);
        QFETCH(QString, message);
        ReservationInput in = input(waiters, time);
        in.mode = mode;
        in.handBrandSn = room;
        QCOMPARE(logic->save(in, U("王前台")).message, message);
        // A refusal leaves neither reservations nor notices, whichever check raised it.
        QCOMPARE(rows(QStringLiteral("OpLsh")), QStringList());
        QCOMPARE(rows(QStringLiteral("InformID"), QStringLiteral("Sys_InformInfo"), "InformID"),
                 QStringList());
    }

    // A room-bed without technician: one row, the bed flagged, no notice; editing keeps
    // its reservation day.
    void roomBedOnly()
    {
        ReservationInput in = input(QString(), QStringLiteral("15:00"));
        in.handBrandSn = QStringLiteral("R1");
        QVERIFY(logic->save(in, U("王前台")).ok());
        // Without a technician the person count is 0, the bed status 0 instead of -1, and
        // OrderDate takes the clock's 09:30 and not the booked 15:00.
        QCOMPARE(rows(QStringLiteral(
                     "WaiterCode, HandBrandSN, HandBrandStatus, OrderDate, MulPersonNumber")),
                 QStringList({QStringLiteral("/R1/0/2024-03-10 09:30/0")}));
        QCOMPARE(rows(QStringLiteral("InformID"), QStringLiteral("Sys_InformInfo"), "InformID"),
                 QStringList());
        in.mode = QStringLiteral("mod");
        // The edit finds its row by this key, read back from the table because the first save's
        // input does not hold it.
        in.key = db().scalar(QStringLiteral("SELECT OpLsh FROM SN_WaiterDaoPaiLog")).toLongLong();
        in.orderTime = QStringLiteral("16:00");
        // Moving the clock to 11:00 makes a rewritten OrderDate visible. It must stay at 09:30,
        // while the lock follows the new time: 16:00 less 30 minutes is 15:30.
        fx.app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(11, 0)));
        QVERIFY(logic->save(in, U("王前台")).ok());
        QCOMPARE(rows(QStringLiteral("OrderDate, OrderTime, LockSvrTime")),
                 QStringList({QStringLiteral("2024-03-10 09:30/16:00/15:30")}));
    }

    // The notices fail: the reservation rows are not kept either.
    void failedNoticeKeepsNothing()
    {
        // Takes away the second table that save writes to, so the failure comes after the
        // reservation rows were accepted.
        db().exec(QStringLiteral("DROP TABLE Sys_InformInfo"));
        bool raised = false;
        try {
            logic->save(input(QStringLiteral("011+012")), U("王前台"));
        } catch (const DbError&) {
            raised = true;
        }
        // Both checks matter: the caller has to learn of the error, and the rows written before it
        // must be undone.
        QVERIFY(raised);
        QCOMPARE(rows(QStringLiteral("OpLsh")), QStringList());
    }

    // The head-office client: added once per phone, under the branch's "CS" serial.
    void headOfficeClient()
    {
        // The head-office connection has to be opened first; headOffice() below hands out that
        // database.
        QVERIFY(fx.app->ctx().pubDm().openHeadOffice());
        Db& ho = fx.app->ctx().headOffice();
        const QDate day(2024, 3, 10);
        const SerialDraw serials = BranchDailySerials(fx.app->branch(), QStringLiteral("CS"), day);
        // Saves the same phone twice, with blanks around it. They are trimmed before the search,
        // so the second call finds the first client.
        for (int i = 0; i < 2; ++i)
            WaiterReservationLogic::saveClient(ho, serials, QStringLiteral(" 13800000000 "),
                                               U("张先生"), QStringLiteral("H01"), day);
        WaiterReservationLogic::saveClient(ho, serials, QStringLiteral("13900000000"), U("李女士"),
                                           QStringLiteral("H02"), day);
        QSqlQuery q = ho.query(QStringLiteral("SELECT ClientServiceID, ClientName, Mobile, Phone, "
                                              "Fax, ClientTypeID, Sex, ClientLevel, HotelID FROM "
                                              "HY_ClientService ORDER BY Mobile"));
        QStringList clients;
        QStringList keys;
        while (q.next()) {
            keys << q.value(0).toString();
            QStringList r;
            for (int i = 1; i < 9; ++i)
                r << q.value(i).toString();
            clients << r.join(u'/');
        }
        // CS, the date as 240310 and a four-digit number. The second client gets 0002, so the
        // repeated save used up no number.
        QCOMPARE(keys, QStringList({"CS2403100001", "CS2403100002"}));
        QCOMPARE(clients,
                 QStringList({U("张先生/13800000000/13800000000/13800000000/Order/男/普通/H01"),
                              U("李女士/13900000000/13900000000/13900000000/Order/男/普通/H02")}));
        // The client type Order is added when first needed and not again for the second client.
        QCOMPARE(ho.scalar(QStringLiteral("SELECT COUNT(*) FROM HY_InitInfo WHERE InfoTypeID = "
                                          "'FHY' AND InfoCode = 'Order'"))
                     .toInt(),
                 1);
        QCOMPARE(WaiterReservationLogic::clientNameOfPhone(ho, QStringLiteral("13900000000")),
                 U("李女士"));
        // An unknown phone gives an empty name, not an error.
        QCOMPARE(WaiterReservationLogic::clientNameOfPhone(ho, QStringLiteral("1")), QString());
    }

    // The list: pending rows by prefix; deleting asks, needs right 9 and logs.
    void listWindow()
    {
        QVERIFY(logic->save(input(QStringLiteral("011+012")), U("王前台")).ok());
        // The operator gets right 9 alone: enough to delete, but not to dispatch, which the end of
        // the test relies on.
        fx.app->loginAs(
            fx.app->addOperator(QStringLiteral("0101"), U("王前台"), QStringLiteral("pw"), {9}));
        TFrmOv_WaiterDaoPai w(fx.app->ctx());
        w.show();
        QCOMPARE(w.qryList.rowCount(), 2);
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("TFrmOv_WaiterDaoPai")));
        // Typing filters at once, with no search button. The filter stays on during the delete, so
        // the list drops to 0 although 011 is still booked.
        w.EdtWaiter->setText(QStringLiteral("012"));
        QCOMPARE(w.qryList.rowCount(), 1);
        // The answer is queued beforehand, as DeleteClick asks for confirmation and would find
        // none otherwise.
        fx.app->prompt.answer(true);
        w.DeleteClick();
        QCOMPARE(w.qryList.rowCount(), 0);
        // The time appears twice because the log joins OrderDate, which already ends in 14:05,
        // with OrderTime.
        QCOMPARE(fx.field(QStringLiteral("SELECT OpTypeID || '|' || OpMemo FROM Sys_OperateLog")),
                 U("YY|张先生(13800000000) 在 2024-03-10 14:05 14:05 预约 012 被取消"));
        QString dispatched;
        // Stands in for the real dispatch and notes its arguments. It stays empty here, showing
        // that the right is checked before the callback is reached.
        w.QuickDispatch = [&](const QString& kind, const QString&, const QString& waiter) {
            dispatched = kind + u'/' + waiter;
            return QStringLiteral("y");
        };
        w.EdtWaiter->clear();
        w.DispatchClick(); // no right 4
        QCOMPARE(fx.app->prompt.last(), U("没有权限,请与系统管理员联系!"));
        QVERIFY(dispatched.isEmpty());
    }

    void editorWindow()
    {
        TFrmSN_WaiterDaoPaiDetail w(fx.app->ctx());
        w.show();
        QCOMPARE(w.OrderType, QStringLiteral("CW"));
        w.EdtWaiter->setText(QStringLiteral("011+013"));
        w.TimeOrder->setTime(QTime(14, 5));
        // The key goes to the window itself, not to a field, and must switch the order type from
        // the initial CW to CZ.
        QTest::keyClick(&w, Qt::Key_F5);
        QVERIFY(test::saveScreenshot(&w, QStringLiteral("TFrmSN_WaiterDaoPaiDetail")));
        QVERIFY(w.btnCZ->isChecked() && !w.btnCW->isChecked());
        w.SaveClick();
        QCOMPARE(w.Result, QStringLiteral("y"));
        // Type and type name are stored on both rows, unlike the item name, which only the first
        // row keeps.
        QCOMPARE(rows(QStringLiteral("WaiterCode, OrderType, OrderTypeName")),
                 QStringList({U("011/CZ/Call钟"), U("013/CZ/Call钟")}));
    }
};

KORVANE_TEST_CLASS(TstWaiterReservation)
#include "tst_waiterreservation.moc"
