// The floor station's venue in a few lines: halls and rooms, technicians busy in a room,
// open tags with their bill, and the front desk's context the main window runs over.
#pragma once

#include "frontdesk/rotation/tests/BoardFixture.h"
#include "frontdesk/shell/DeskRegistry.h"
#include "frontdesk/shell/FrontDesk.h"

namespace korvane::test {

struct FloorFixture : BoardFixture {
    void hall(const QString& sn, const QString& name, int order)
    {
        db().exec(QStringLiteral("INSERT INTO CY_DiningRoom (DiningRoomSN, DiningRoomName, "
                                 "ShowOrder) VALUES (:s, :n, :o) ON CONFLICT (DiningRoomSN) DO "
                                 "NOTHING"),
                  {{QStringLiteral("s"), sn}, {QStringLiteral("n"), name}, {QStringLiteral("o"), order}});
    }
    // `count` free rooms of two beds in the hall, numbered from `first`.
    void rooms(const QString& hallSn, int first, int count)
    {
        for (int i = 0; i < count; ++i)
            db().exec(QStringLiteral("INSERT INTO SN_RoomDetail (RoomDetailSN, RoomDetailName, "
                                     "DiningRoomSN, MokuanID, BedNumber, UseBedNumber) VALUES "
                                     "(:r, :r, :h, 'SN', 2, 0)"),
                      {{QStringLiteral("r"), QStringLiteral("R%1").arg(first + i, 4, 10, QLatin1Char('0'))},
                       {QStringLiteral("h"), hallSn}});
    }
    // A technician busy in a room: his rotation row in the group.
    void busy(const QString& group, const QString& code, const QString& room, const QString& time,
              int status = 1, const QString& shift = U("轮钟"), const QString& hand = {},
              const QString& memo = {})
    {
        db().exec(QStringLiteral("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, "
                                 "WaiterName, SvrOrder, SvrStatus, SvrShift, SvrTime, SvrRoomID, "
                                 "SvrHandID, Memo) VALUES (:g, :c, :c, 1, :s, :sh, :t, :r, :h, :m)"),
                  {{QStringLiteral("g"), group},
                   {QStringLiteral("c"), code},
                   {QStringLiteral("s"), status},
                   {QStringLiteral("sh"), shift},
                   {QStringLiteral("t"), time},
                   {QStringLiteral("r"), room},
                   {QStringLiteral("h"), hand},
                   {QStringLiteral("m"), memo}});
    }
    // An open tag of the bill.
    void tag(const QString& ktsn, const QString& tag, const QString& card = {},
             const QString& status = QStringLiteral("3"))
    {
        db().exec(QStringLiteral("INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, "
                                 "RoomDetailName, HandCardCode, MokuanID, Status, isCancel, "
                                 "isCheckout) VALUES (:k, :y, :t, :t, :c, 'SN', :s, 'n', 'n')"),
                  {{QStringLiteral("k"), ktsn},
                   {QStringLiteral("y"), ktsn + tag},
                   {QStringLiteral("t"), tag},
                   {QStringLiteral("c"), card},
                   {QStringLiteral("s"), status}});
    }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
};

} // namespace korvane::test
