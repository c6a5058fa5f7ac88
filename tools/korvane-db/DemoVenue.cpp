#include "VenueInit.h"

#include "services/Operators.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace korvane::dbtool {

namespace {

QByteArray demoLogo()
{
    QImage img(360, 120, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 360, 120);
    g.setColorAt(0, QColor(0x1d, 0x5c, 0x8a));
    g.setColorAt(1, QColor(0x3c, 0xa5, 0xb8));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("WenQuanYi Micro Hei"), 28, QFont::Bold);
    p.setFont(f);
    p.drawText(img.rect().adjusted(0, 0, 0, -30), Qt::AlignCenter, QStringLiteral("Korvane"));
    f.setPointSize(14);
    f.setBold(false);
    p.setFont(f);
    p.drawText(img.rect().adjusted(0, 60, 0, 0), Qt::AlignCenter,
               QStringLiteral("温泉 · 水疗 · 桑拿"));
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 90);
    return bytes;
}

void addBranch(Db& db, const QString& id, const QString& name)
{
    db.exec(QStringLiteral("INSERT INTO HR_Corp (HotelID, HotelName) VALUES (:id, :n)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("n"), name}});
}

void addDepartment(Db& db, const QString& hotel, const QString& sn, const QString& name)
{
    db.exec(
        QStringLiteral("INSERT INTO HR_Department (HotelID, DepartmentSN, DepartmentName) "
                       "VALUES (:h, :sn, :n)"),
        {{QStringLiteral("h"), hotel}, {QStringLiteral("sn"), sn}, {QStringLiteral("n"), name}});
}

} // namespace

void loadDemoVenue(Db& branch, Db& headOffice, const VenueInitOptions& options)
{
    Q_UNUSED(headOffice);
    Db::Transaction tx(branch);
    branch.exec(QStringLiteral("UPDATE CY_Config SET SoftLogoImg = :img"),
                {{QStringLiteral("img"), demoLogo()}});

    const QString root = rootHotelId();
    addBranch(branch, root + QStringLiteral("001"), QStringLiteral("东湖分店"));
    addBranch(branch, root + QStringLiteral("002"), QStringLiteral("西山分店"));
    addBranch(branch, root + QStringLiteral("001001"), QStringLiteral("东湖分店·温泉馆"));

    addDepartment(branch, root, QStringLiteral("001"), QStringLiteral("前厅部"));
    addDepartment(branch, root, QStringLiteral("001001"), QStringLiteral("收银组"));
    addDepartment(branch, root, QStringLiteral("001002"), QStringLiteral("咨客组"));
    addDepartment(branch, root, QStringLiteral("002"), QStringLiteral("水疗部"));
    addDepartment(branch, root, QStringLiteral("002001"), QStringLiteral("技师组"));
    addDepartment(branch, root, QStringLiteral("002001001"), QStringLiteral("足疗技师"));
    addDepartment(branch, root, QStringLiteral("003"), QStringLiteral("餐饮部"));
    addDepartment(branch, root, QStringLiteral("004"), QStringLiteral("财务部"));
    addDepartment(branch, root, QStringLiteral("005"), QStringLiteral("仓库"));
    addDepartment(branch, root + QStringLiteral("001"), QStringLiteral("006"),
                  QStringLiteral("东湖前厅"));

    const QString pw = options.password;
    createOperator(branch, {QStringLiteral("0002"),
                            QStringLiteral("李收银"),
                            QStringLiteral("80000002"),
                            pw,
                            root,
                            {3, 4, 5, 13, 28, 676}});
    createOperator(branch, {QStringLiteral("0003"),
                            QStringLiteral("王仓管"),
                            QStringLiteral("80000003"),
                            pw,
                            root,
                            {103, 105, 111, 112, 113, 115, 116, 118, 119, 160, 161}});
    createOperator(branch, {QStringLiteral("0004"),
                            QStringLiteral("赵人事"),
                            QString(),
                            pw,
                            root,
                            {401, 402, 403, 404, 406, 787, 781, 782, 784, 786, 788}});
    tx.commit();
}

} // namespace korvane::dbtool
