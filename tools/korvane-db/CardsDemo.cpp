/*
 * Fills the head-office database with thirty member cards and five attached cards, each with a
 * generated portrait. Nearly every value is computed from the loop index, so repeated runs produce
 * the same cards. The main cards have to be inserted first, because each attached card copies its
 * type and venue from its main card's row. One transaction spans both loops and is committed at
 * the end.
 */
#include "CardsDemo.h"

#include "db/Db.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace korvane {

namespace {

// A holder's portrait: a head and shoulders on a coloured ground with the name below.
QByteArray portrait(const QString& name, int seed)
{
    // The seed picks the hue, 37 degrees further for each step and wrapped at 360: seed 1 gives
    // 37, seed 10 gives 370 - 360 = 10. Neighbouring cards therefore get clearly different
    // grounds.
    QImage img(240, 300, QImage::Format_RGB32);
    const QColor ground = QColor::fromHsv((seed * 37) % 360, 60, 225);
    img.fill(ground);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ground.darker(160));
    // The shoulders are painted before the head, so that the face covers their upper edge.
    p.drawEllipse(QPoint(120, 250), 95, 80);
    p.setBrush(QColor(0xf1, 0xc2, 0x9c));
    p.drawEllipse(QPoint(120, 120), 52, 62);
    p.setBrush(QColor(0x3a, 0x2a, 0x20));
    // Qt counts these angles in sixteenths of a degree, anticlockwise from three o'clock, so 180 *
    // 16 is the upper half of the ellipse and forms the hair.
    p.drawChord(QRect(66, 52, 108, 90), 0, 180 * 16);
    p.setPen(Qt::black);
    QFont f(QStringLiteral("WenQuanYi Micro Hei"), 16, QFont::Bold);
    p.setFont(f);
    p.drawText(QRect(0, 262, 240, 34), Qt::AlignCenter, name);
    // The painter has to let go of the image before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    // QBuffer writes straight into the byte array, but only once it is open; without this the save
    // would produce no bytes.
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 85);
    return bytes;
}

} // namespace

void loadStoredCardDemoRows(Db& headOffice, const QString& hotelId)
{
    static const char* const surnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
    static const char* const given[] = {"雨桐", "子轩", "欣怡", "浩然", "梓涵", "俊杰"};
    static const char* const types[][2] = {{"VIP", "金卡"}, {"SVIP", "钻石卡"}, {"SILVER", "银卡"}};
    Db::Transaction tx(headOffice);
    for (int i = 0; i < 30; ++i) {
        // Chips run from 8100001 to 8100030; the second loop rebuilds the first five of them with
        // the same pattern to find the main cards.
        const QString chip = QStringLiteral("81%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        // Surnames repeat after 10 cards and given names after 6, so a pair comes back only after
        // 30, their least common multiple. All thirty holders thus have different names.
        const QString name = QString::fromUtf8(surnames[i % 10]) + QString::fromUtf8(given[i % 6]);
        const auto& type = types[i % 3];
        // The day stays within 1 to 27, so it exists in every month, February included. Card index
        // 29 gives month 6 and day 3, 2024-06-03. The birthday below keeps to days 3 to 27 for the
        // same reason.
        const QString created = QDate(2024, 1 + i % 12, 1 + i % 27).toString(QStringLiteral("yyyy-MM-dd"));
        // A few cards are still waiting for the desk, one is disabled.
        const QString state = i >= 27 ? QStringLiteral("d") : i == 5 ? QStringLiteral("y") : QStringLiteral("n");
        // The state goes into isBlankOut: the last three cards, B0028 to B0030, get d, B0006 gets
        // y and the rest n. Every fourth card, starting with the first, has no adviser.
        headOffice.exec(
            QStringLiteral("INSERT INTO HY_Member (MemberID, CardName, CardTypeID, CardTypeName, MokuanID, HotelID, "
                           "Operator, CreateDate, StartDate, EndDate, Birthday, MemberName, Sex, Phone, "
                           "PaperTypeID, isBlankOut, isAttach, AdviserName) VALUES (:id, :face, :t, :tn, 'SN', :h, "
                           "'系统管理员', :c, :c, '2030-12-31', :b, :n, :s, :p, '身份证', :st, 'y', :adv)"),
            {{QStringLiteral("id"), chip},
             {QStringLiteral("face"), QStringLiteral("B%1").arg(i + 1, 4, 10, QLatin1Char('0'))},
             {QStringLiteral("t"), QString::fromUtf8(type[0])},
             {QStringLiteral("tn"), QString::fromUtf8(type[1])},
             {QStringLiteral("h"), hotelId},
             {QStringLiteral("c"), created},
             {QStringLiteral("b"), QDate(1970 + i, 1 + i % 12, 3 + i % 25).toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("n"), name},
             {QStringLiteral("s"), i % 2 ? QStringLiteral("男") : QStringLiteral("女")},
             {QStringLiteral("p"), QStringLiteral("1390000%1").arg(i + 1, 4, 10, QLatin1Char('0'))},
             {QStringLiteral("st"), state},
             {QStringLiteral("adv"), i % 4 ? QStringLiteral("孙顾问") : QString()}});
        headOffice.exec(QStringLiteral("INSERT INTO HY_CardImage (CardCode, CardGroupID, PhotoImg) VALUES (:c, "
                                       "'IdCard', :img)"),
                        {{QStringLiteral("c"), chip}, {QStringLiteral("img"), portrait(name, i)}});
    }
    for (int i = 0; i < 5; ++i) {
        const QString main = QStringLiteral("81%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        const QString chip = QStringLiteral("82%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        const QString name = QString::fromUtf8(surnames[(i + 3) % 10]) + QStringLiteral("小") +
                             QString::fromUtf8(given[(i + 2) % 6]).left(1);
        // The row is built by a SELECT on the main card, which supplies the type, type name and
        // venue. If the main card were not there, the SELECT would find nothing and no attached
        // card would be inserted.
        headOffice.exec(
            QStringLiteral("INSERT INTO HY_AttachCard (CardCode, CardName, SupCardCode, SupCardName, CardMode, "
                           "CardTypeID, CardTypeName, ClientName, Sex, Birthday, PaperTypeID, isBlankOut, CreateDate, "
                           "EndDate, HotelID, Operator, isAttach) SELECT :c, :f, MemberID, CardName, 'IdCard', "
                           "CardTypeID, CardTypeName, :n, '女', :b, '身份证', 'n', '2024-06-01', '2030-12-31', "
                           "HotelID, '系统管理员', 'y' "
                           "FROM HY_Member WHERE MemberID = :m"),
            {{QStringLiteral("c"), chip},
             {QStringLiteral("f"), QStringLiteral("B%1-1").arg(i + 1, 4, 10, QLatin1Char('0'))},
             {QStringLiteral("n"), name},
             {QStringLiteral("b"), QDate(2001 + i, 6, 1 + i).toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("m"), main}});
        // The picture is filed under FuCard instead of IdCard, which tells attached cards from
        // main ones in the shared image table. Adding 40 to the seed shifts the hue by 40 * 37 =
        // 1480, or 40 degrees after wrapping, so an attached card never has its main card's
        // ground.
        headOffice.exec(QStringLiteral("INSERT INTO HY_CardImage (CardCode, CardGroupID, PhotoImg) VALUES (:c, "
                                       "'FuCard', :img)"),
                        {{QStringLiteral("c"), chip}, {QStringLiteral("img"), portrait(name, i + 40)}});
    }
    tx.commit();
}

} // namespace korvane
