// Rows of the hotel room module for the room chooser and the room charge: occupied rooms
// (one alone, three of group G001), a group bill, a guest picture, the bank and guarantee
// lists.
#pragma once

#include "db/Db.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace korvane::test {

struct RoomRow {
    const char* ktsn;
    const char* room;
    const char* gktsn;
    const char* status;
    double credit, used;
    const char* accept = "";
    const char* contract = "";
};

inline void addRoom(Db& db, const RoomRow& r)
{
    db.exec(QStringLiteral(
                "INSERT INTO KF_OpenRoom (KTSN, RoomID, RoomTypeID, Price, GKTSN, StartDateTime, "
                "EndDateTime, ClientName, Sex, XingYongEd, YuEShu, CheckTypeID, BankName, "
                "BankCardCode, BankEndDate, BankDanBaoFs, AcceptID, CardFaceID, WLDWID, Status, "
                "isJzGFZ) VALUES (:k, :r, 'BZJ', 388, :g, '2024-03-09 14:00', '2024-03-11 "
                "12:00', :n, '男', :c, :u, 'XianJin', 'ZH', '6222001', '2026-12-31', 'XYK', :a, "
                "'', :w, :s, 'n')"),
            {{QStringLiteral("k"), QString::fromLatin1(r.ktsn)},
             {QStringLiteral("r"), QString::fromLatin1(r.room)},
             {QStringLiteral("g"), QString::fromLatin1(r.gktsn)},
             {QStringLiteral("n"), QStringLiteral("客人") + QString::fromLatin1(r.room)},
             {QStringLiteral("c"), r.credit},
             {QStringLiteral("u"), r.used},
             {QStringLiteral("a"), QString::fromLatin1(r.accept)},
             {QStringLiteral("w"), QString::fromLatin1(r.contract)},
             {QStringLiteral("s"), QString::fromLatin1(r.status)}});
}

inline QByteArray jpegPicture(QColor colour)
{
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

inline void addPicture(Db& db, const QString& ktsn, const QByteArray& bytes)
{
    db.exec(QStringLiteral("INSERT INTO KF_OpenImage (KTSN, ImageTypeID, CardImage) VALUES (:k, "
                           "'SK', :b)"),
            {{QStringLiteral("k"), ktsn}, {QStringLiteral("b"), bytes}});
}

// 1001 alone (500 credit, 420 used), 1002 with an account, 1010 and 2010 of group G001
// with 2011 checked out of it, a group bill G001, the picture of 1001.
inline void addRooms(Db& db)
{
    addRoom(db, {"K1001", "1001", "K1001", "IN", 500, 420});
    addRoom(db, {"K1002", "1002", "K1002", "IN", 300, 300, "YS01"});
    addRoom(db, {"K1010", "1010", "G001", "IN", 1000, 200});
    addRoom(db, {"K2010", "2010", "G001", "IN", 800, 100});
    addRoom(db, {"K2011", "2011", "G001", "OK", 500, 500});
    addRoom(db, {"K2012", "2012", "G001", "RE", 600, 0});
    addRoom(db, {"K2013", "2013", "G001", "XX", 9000, 0});
    db.exec(QStringLiteral(
        "INSERT INTO KF_OpenOrder (GKTSN, TuanDuiID, TuanDuiTypeID, TuanDuiName, StartDateTime, "
        "EndDateTime, ClientName, Phone, YuEShu, Operator, Memo, XingYongEd, AcceptID, WLDWID, "
        "Status, isJzGFZ) VALUES ('G001', 'T001', 'LY', '春风旅行团', '2024-03-09 14:00', "
        "'2024-03-12 12:00', '李导游', '13800000001', 300, '前台', '', 2000, '', 'HT01', 'IN', "
        "'n')"));
    db.exec(QStringLiteral("INSERT INTO KF_OtherDetail (ItemTypeID, ItemID, ItemName) VALUES "
                           "('KFXH', 'ZH', '中国银行'), ('TSXQ', 'XYK', '信用卡担保')"));
    addPicture(db, QStringLiteral("K1001"), jpegPicture(Qt::darkCyan));
}

} // namespace korvane::test
