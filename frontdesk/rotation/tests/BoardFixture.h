// Rosters, technicians and rooms for the board and swipe tests.
#pragma once

#include "RotationFixture.h"

namespace korvane::test {

// Extends the queue fixture with the other rows the boards read: rosters, shifts, technicians and
// rooms. The helpers write straight to the branch database, so setUp() must have run first. They
// check nothing, which lets a test build states such as more used beds than a room has. A queue
// written with rows() can be read back here with its statuses.
struct BoardFixture : RotationFixture {
    // "a/M/1 b/M/2/5": code/shift/order[/status]
    void roster(const QString& group, const QString& text)
    {
        // The group may already exist from rows() or an earlier roster() call; it is then kept and
        // the new entries are added to it.
        db().exec(QStringLiteral("INSERT INTO SN_WaiterGroup (WaiterGroupID, WaiterGroupName) "
                                 "VALUES (:g, :g) ON CONFLICT (WaiterGroupID) DO NOTHING"),
                  {{QStringLiteral("g"), group}});
        for (const QString& row : text.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList f = row.split(u'/');
            // A missing fourth part reads as status 0, so "a/M/1" gives order 1, status 0. The
            // code doubles as the name, and the fixed memo m is what status texts show after 备注.
            db().exec(QStringLiteral("INSERT INTO SN_WaiterGroupBanCi (WaiterGroupID, WaiterCode, "
                                     "WaiterBanCiID, WaiterName, SvrOrder, SvrStatus, "
                                     "WaiterMemo) VALUES (:g, :c, :b, :c, :o, :s, 'm')"),
                      {{QStringLiteral("g"), group},
                       {QStringLiteral("c"), f.value(0)},
                       {QStringLiteral("b"), f.value(1)},
                       {QStringLiteral("o"), f.value(2).toInt()},
                       {QStringLiteral("s"), f.value(3).toInt()}});
        }
    }
    void shift(const QString& id, const QString& name)
    {
        db().exec(QStringLiteral("INSERT INTO Sys_BanCi (BanCiID, BanCiName) VALUES (:i, :n) "
                                 "ON CONFLICT (BanCiID) DO NOTHING"),
                  {{QStringLiteral("i"), id}, {QStringLiteral("n"), name}});
    }
    void tech(const QString& code, const QString& online = QStringLiteral("y"))
    {
        employee(code, QStringLiteral("n"), QStringLiteral("0"));
        // employee() leaves isOnline out of its insert, so it takes a second statement to set it.
        db().exec(QStringLiteral("UPDATE HR_Employe SET isOnline = :o WHERE EmployeSN = :c"),
                  {{QStringLiteral("o"), online}, {QStringLiteral("c"), code}});
    }
    // "code/status/shift" rows of a queue in order: "a/0/空闲 b/77/圈牌"
    QString queueStates(const QString& group)
    {
        QStringList out;
        QSqlQuery q = db().query(QStringLiteral("SELECT WaiterCode, SvrOrder, SvrStatus FROM "
                                                "SN_WaiterGroupOrder WHERE WaiterGroupID = :g "
                                                "ORDER BY SvrOrder, WaiterCode"),
                                 {{QStringLiteral("g"), group}});
        // The parts are code, order and status: a technician at order 2 with status 77 reads
        // "t/2/77".
        while (q.next())
            out << QStringLiteral("%1/%2/%3")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return out.join(u' ');
    }
    void room(const QString& sn, int beds, int used, const QString& status = QStringLiteral("0"),
              const QString& isSN = QStringLiteral("y"), const QString& memo = {},
              const QString& module = QStringLiteral("SN"))
    {
        db().exec(QStringLiteral("INSERT INTO CY_DiningRoom (DiningRoomSN, DiningRoomName) "
                                 "VALUES ('D1', 'D1') ON CONFLICT (DiningRoomSN) DO NOTHING"));
        db().exec(QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, "
                                 "DiningRoomSN, MokuanID, Status, BedNumber, UseBedNumber, "
                                 "isSNRoomBed, Memo) VALUES (:r, :r, 'D1', :mod, :s, :b, :u, "
                                 ":sn, :m)"),
                  {{QStringLiteral("r"), sn},
                   {QStringLiteral("mod"), module},
                   {QStringLiteral("s"), status},
                   {QStringLiteral("b"), beds},
                   {QStringLiteral("u"), used},
                   {QStringLiteral("sn"), isSN},
                   {QStringLiteral("m"), memo}});
    }
    // Moves only the time of day; the day stays the one the order lines in the tests count from.
    void at(int hour, int minute)
    {
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(hour, minute)));
    }
};

} // namespace korvane::test
