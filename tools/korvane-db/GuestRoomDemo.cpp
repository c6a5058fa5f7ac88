/*
 * Fills the branch database with one stay per occupied room, a picture for each stay, one group
 * order and the lookup rows these refer to. Rows are tied by key: a picture repeats its stay's
 * KTSN, and stays with GKTSN G0001 belong to the order of that key, while a room let on its own
 * repeats its own KTSN there. The stays and the order share one arrival and one departure, worked
 * out from the day passed in. Only the lookup rows step aside when they already exist, and no
 * transaction is opened here, so grouping the writes is up to the caller.
 */
#include "GuestRoomDemo.h"

#include "db/Db.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace korvane::dbtool {

namespace {

// A plain portrait: a head and shoulders on a coloured ground.
QByteArray portrait(QColor ground)
{
    // JPEG keeps no transparency, so a format without alpha loses nothing. A new QImage holds
    // uninitialised pixels, which is why the ground is filled before anything is drawn.
    QImage image(120, 150, QImage::Format_RGB32);
    image.fill(ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 220, 200));
    p.drawEllipse(QPoint(60, 55), 28, 34);
    p.setBrush(QColor(60, 60, 80));
    // The shoulders reach from y 100 to 170 in an image 150 high, so the bottom edge falls outside
    // and the body looks cut off by the frame.
    p.drawRoundedRect(QRect(18, 100, 84, 70), 30, 30);
    // Painting has to end before the image is read for saving.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes and does not own it, so bytes is declared first and
    // outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace

void addGuestRoomDemoRows(Db& branch, const QDate& today)
{
    // Every stay spans the given day: for 2024-05-10 it runs from "2024-05-09 14:00" to
    // "2024-05-11 12:00".
    const QString in = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 14:00");
    const QString out = today.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 12:00");
    // The texts are UTF-8 and pass through fromUtf8 when bound. An empty string stands for no
    // bank, approval, contract or card, and bank must not be a null pointer because the loop
    // dereferences it.
    const struct {
        const char *ktsn, *room, *type, *gktsn, *guest, *sex, *status;
        double price, credit, used;
        const char *bank, *accept, *contract, *card;
        QColor picture;
    } rooms[] = {
        {"KF0001", "8801", "BZJ", "KF0001", "王建国", "男", "IN", 388, 1000, 420, "ZH", "", "", "", QColor(70, 130, 180)},
        {"KF0002", "8802", "DCF", "KF0002", "林晓燕", "女", "IN", 468, 800, 120, "GH", "", "", "A10008", QColor(180, 110, 140)},
        {"KF0003", "8803", "BZJ", "KF0003", "赵海峰", "男", "IN", 388, 500, 500, "", "YS001", "", "", QColor(90, 150, 90)},
        {"KF0004", "8805", "SRJ", "G0001", "陈导游", "女", "IN", 328, 1500, 300, "", "", "HT2024", "", QColor(200, 150, 60)},
        {"KF0005", "8806", "SRJ", "G0001", "周明", "男", "IN", 328, 0, 260, "", "", "HT2024", "", QColor(120, 120, 170)},
        {"KF0006", "8807", "SRJ", "G0001", "吴丽", "女", "IN", 328, 0, 180, "", "", "HT2024", "", QColor(160, 90, 90)},
    };
    for (const auto& r : rooms) {
        // The bank field also decides three other columns. KF0001 with ZH gets a card number, an
        // end date and the guarantee XYK; KF0003 has no bank, so it gets null strings for the
        // first two and YJ.
        branch.exec(QStringLiteral(
                        "INSERT INTO KF_OpenRoom (KTSN, RoomID, RoomTypeID, Price, GKTSN, "
                        "StartDateTime, EndDateTime, ClientName, Sex, XingYongEd, YuEShu, "
                        "CheckTypeID, BankName, BankCardCode, BankEndDate, BankDanBaoFs, "
                        "AcceptID, CardFaceID, WLDWID, Status, isJzGFZ) VALUES (:k, :r, :t, :p, "
                        ":g, :in, :out, :n, :s, :c, :u, 'XianJin', :b, :bc, :be, :db, :a, :card, "
                        ":w, :st, 'n')"),
                    {{QStringLiteral("k"), QString::fromUtf8(r.ktsn)},
                     {QStringLiteral("r"), QString::fromUtf8(r.room)},
                     {QStringLiteral("t"), QString::fromUtf8(r.type)},
                     {QStringLiteral("p"), r.price},
                     {QStringLiteral("g"), QString::fromUtf8(r.gktsn)},
                     {QStringLiteral("in"), in},
                     {QStringLiteral("out"), out},
                     {QStringLiteral("n"), QString::fromUtf8(r.guest)},
                     {QStringLiteral("s"), QString::fromUtf8(r.sex)},
                     {QStringLiteral("c"), r.credit},
                     {QStringLiteral("u"), r.used},
                     {QStringLiteral("b"), QString::fromUtf8(r.bank)},
                     {QStringLiteral("bc"), *r.bank ? QStringLiteral("6222 0210 0011 8801") : QString()},
                     {QStringLiteral("be"), *r.bank ? QStringLiteral("2028-06-30") : QString()},
                     {QStringLiteral("db"), *r.bank ? QStringLiteral("XYK") : QStringLiteral("YJ")},
                     {QStringLiteral("a"), QString::fromUtf8(r.accept)},
                     {QStringLiteral("card"), QString::fromUtf8(r.card)},
                     {QStringLiteral("w"), QString::fromUtf8(r.contract)},
                     {QStringLiteral("st"), QString::fromUtf8(r.status)}});
        branch.exec(QStringLiteral("INSERT INTO KF_OpenImage (KTSN, ImageTypeID, CardImage) "
                                   "VALUES (:k, 'SK', :img)"),
                    {{QStringLiteral("k"), QString::fromUtf8(r.ktsn)},
                     {QStringLiteral("img"), portrait(r.picture)}});
    }
    // The order's totals are the sums of its three rooms: YuEShu 300 + 260 + 180 = 740 and
    // XingYongEd 1500 + 0 + 0 = 1500. Change a G0001 room above and these literals must follow.
    branch.exec(QStringLiteral(
                    "INSERT INTO KF_OpenOrder (GKTSN, TuanDuiID, TuanDuiTypeID, TuanDuiName, "
                    "StartDateTime, EndDateTime, ClientName, Phone, YuEShu, Operator, Memo, "
                    "XingYongEd, AcceptID, WLDWID, Status, isJzGFZ) VALUES ('G0001', 'TD001', "
                    "'LY', '春风旅行团', :in, :out, '陈导游', '13800138001', 740, '前台小李', "
                    "'三间标准房,含早', 1500, '', 'HT2024', 'IN', 'n')"),
                {{QStringLiteral("in"), in}, {QStringLiteral("out"), out}});
    // ZH, GH, XYK and YJ are the codes the stays above store, so a new code there needs its name
    // here.
    branch.exec(QStringLiteral(
        "INSERT INTO KF_OtherDetail (ItemTypeID, ItemID, ItemName) VALUES ('KFXH', 'ZH', "
        "'中国银行'), ('KFXH', 'GH', '工商银行'), ('TSXQ', 'XYK', '信用卡担保'), ('TSXQ', 'YJ', "
        "'押金担保') ON CONFLICT DO NOTHING"));
    branch.exec(QStringLiteral(
        "INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, "
        "MokuanID, IsSystem, isStop) VALUES ('KFCheck', '客房代收', 10, 1, 'Bam', 'y', 'n') "
        "ON CONFLICT DO NOTHING"));
}

} // namespace korvane::dbtool
