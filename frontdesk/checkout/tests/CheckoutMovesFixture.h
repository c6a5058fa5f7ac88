// Parties of hand-tags with lines and deposits for the tests of the lock dialogs, joins,
// splits and transfers: this station is DESK1, the other one DESK2.
#pragma once

#include "TestApp.h"
#include "app/AppContext.h"
#include "db/Db.h"
#include "frontdesk/rotation/PartyLock.h"

#include <QTest>
#include <memory>

namespace korvane::test {

// Seeds parties, their order lines and deposits with plain inserts, then reads back where each of
// them ended up after a move. setUp() must run before the other helpers, since they go through
// app. party() opens the tags of a bill, line() and deposit() hang rows on a bill and tag, and the
// reading helpers return short texts that a test can compare in one step. other() and mine() act
// as two stations on one database and clock, so a lock conflict needs no second app.
struct CheckoutMovesFixture {
    std::unique_ptr<TestApp> app;

    Db& db() { return app->branch(); }
    AppContext& ctx() { return app->ctx(); }

    void setUp()
    {
        app = std::make_unique<TestApp>();
        app->start();
        ctx().setMachineName(QStringLiteral("DESK1"));
        app->loginAs(app->addOperator(QStringLiteral("0101"), QStringLiteral("王前台"),
                                      QStringLiteral("pw"), {4, 5, 13, 27, 28, 29, 706, 907}));
        db().exec(QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID) "
                                 "VALUES ('DESK1', 'SN', 'BAR1')"));
    }
    void tearDown() { app.reset(); }

    // Tags "001 002" of a bill, open ('3'); "002:6" gives a status.
    void party(const QString& ktsn, const QString& tags, const QString& type = QStringLiteral("T1"))
    {
        // For example, "001 002:6" gives tag 001 with status 3 and tag 002 with status 6; extra
        // spaces are skipped.
        for (const QString& entry : tags.split(u' ', Qt::SkipEmptyParts)) {
            const QString tag = entry.section(u':', 0, 0);
            const QString status =
                entry.contains(u':') ? entry.section(u':', 1) : QStringLiteral("3");
            // YKSN and card code come from the tag alone (Y001, C001), not from the bill. Keep a
            // tag number to one party per test, or two rows share these keys and ktsnOfTag() can
            // match either. Rows start unlocked, so lockOf() first gives "free".
            db().exec(QStringLiteral(
                          "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, RoomDetailName, "
                          "HandCardCode, DiningRoomSN, Status, MokuanID, isCancel, isCheckout, "
                          "RealDate, OpenTime, isToGo, isLock, Linkman, PersonNum) VALUES (:k, "
                          ":y, :t, :n, :c, :type, :s, 'SN', 'n', 'n', '2024-03-10', '09:00', "
                          "'n', 'n', :g, 1)"),
                      {{QStringLiteral("k"), ktsn},
                       {QStringLiteral("y"), QStringLiteral("Y") + tag},
                       {QStringLiteral("t"), tag},
                       {QStringLiteral("n"), tag + QStringLiteral("号")},
                       {QStringLiteral("c"), QStringLiteral("C") + tag},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("s"), status},
                       {QStringLiteral("g"), QStringLiteral("客") + tag}});
        }
    }
    void line(const QString& ktsn, const QString& tag, const QString& lsh, const QString& price,
              const QString& number = QStringLiteral("1"), const QString& station = "DESK1",
              const QString& module = QStringLiteral("SN"))
    {
        // lsh doubles as DishSN and ends the dish name, so give each line its own. The tag is not
        // looked up: YKSN is built the same way as in party(), and the line belongs to that row
        // when both calls get the same tag text.
        db().exec(QStringLiteral(
                      "INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, DishSN, "
                      "DishName, UnitID, Price, AgioRate, Number, DishTypeFlag, MokuanID, "
                      "CurPosName, Status, isCancel, isCheckOut, isItemOfSet, isHideBill) VALUES "
                      "(:l, :k, :y, :t, :l, :name, '位', :p, 1, :n, 'NOR', :m, :st, '1', 'n', "
                      "'n', 'n', 'n')"),
                  {{QStringLiteral("l"), lsh},
                   {QStringLiteral("k"), ktsn},
                   {QStringLiteral("y"), QStringLiteral("Y") + tag},
                   {QStringLiteral("t"), tag},
                   {QStringLiteral("name"), QStringLiteral("项目") + lsh},
                   {QStringLiteral("p"), price},
                   {QStringLiteral("n"), number},
                   {QStringLiteral("m"), module},
                   {QStringLiteral("st"), station}});
    }
    void deposit(const QString& ktsn, const QString& tag, const QString& id, const QString& money)
    {
        // KTSN and CKSN both take the bill key, so a deposit on bill KP1 and tag 001 first reads
        // KP1/KP1/001 in depositOf(). A move that changes one key and not the other shows up
        // there.
        db().exec(QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, MokuanID, "
                                 "RoomDetailSN, KTSN, CKSN, CheckTypeName, RealMoney, ToRmbRate, "
                                 "CheckoutTime) VALUES (:id, 'SN', :t, :k, :k, '现金', :m, 1, "
                                 "'2024-03-10 09:30')"),
                  {{QStringLiteral("id"), id},
                   {QStringLiteral("t"), tag},
                   {QStringLiteral("k"), ktsn},
                   {QStringLiteral("m"), money}});
    }

    QString field(const QString& sql, const Params& p = {})
    {
        return db().scalar(sql, p).toString();
    }
    QString ktsnOfTag(const QString& tag)
    {
        return field(QStringLiteral("SELECT KTSN FROM CY_OpenDisk WHERE RoomDetailSN = :t"),
                     {{QStringLiteral("t"), tag}});
    }
    // "KTSN/CKSN" of a payment row, "KTSN/RoomDetailSN" of a line.
    QString depositOf(const QString& id)
    {
        // Three parts come back in the order of the SELECT, the tag last. A missing row gives an
        // empty text, while a found one has at least its slashes.
        QSqlQuery q = db().query(QStringLiteral("SELECT KTSN, CKSN, RoomDetailSN FROM "
                                                "CY_CheckOutDetail WHERE CheckOutDetailID = :id"),
                                 {{QStringLiteral("id"), id}});
        return q.next() ? q.value(0).toString() + u'/' + q.value(1).toString() + u'/' +
                              q.value(2).toString()
                        : QString();
    }
    // The last part is isHideBill, which line() writes as 'n', so an untouched line of tag 001
    // reads KP1/001/n.
    QString lineOf(const QString& lsh)
    {
        QSqlQuery q = db().query(QStringLiteral("SELECT KTSN, RoomDetailSN, isHideBill FROM "
                                                "CY_BuyDish WHERE BuyItemLsh = :l"),
                                 {{QStringLiteral("l"), lsh}});
        return q.next() ? q.value(0).toString() + u'/' + q.value(1).toString() + u'/' +
                              q.value(2).toString()
                        : QString();
    }
    // Rows of the bill locked, and by whom: "3 DESK1".
    QString lockOf(const QString& ktsn)
    {
        // An aggregate without GROUP BY yields one row even when nothing matches, so next() needs
        // no check. Compare the count with the size of the party to catch a bill locked in part;
        // MAX gives one name even if the rows had different holders.
        QSqlQuery q = db().query(QStringLiteral("SELECT COUNT(*), MAX(LockPosName) FROM "
                                                "CY_OpenDisk WHERE KTSN = :k AND isLock = 'y'"),
                                 {{QStringLiteral("k"), ktsn}});
        q.next();
        return q.value(0).toInt() == 0 ? QStringLiteral("free")
                                       : q.value(0).toString() + u' ' + q.value(1).toString();
    }
    int logRows(const QString& kind)
    {
        return db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Sys_OperateLog WHERE OpTypeID = :k"),
                    {{QStringLiteral("k"), kind}})
            .toInt();
    }
    QString logText(const QString& kind)
    {
        return field(QStringLiteral("SELECT OpMemo FROM Sys_OperateLog WHERE OpTypeID = :k ORDER "
                                    "BY OpLogID DESC LIMIT 1"),
                     {{QStringLiteral("k"), kind}});
    }
    // Each call builds a new PartyLock; the two differ in the station name alone.
    PartyLock other() { return PartyLock(db(), app->clock, QStringLiteral("DESK2")); }
    PartyLock mine() { return PartyLock(db(), app->clock, QStringLiteral("DESK1")); }
};

} // namespace korvane::test
