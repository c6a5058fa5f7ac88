/*
 * Gives the demo two member cards in the head-office database and then works them through the back
 * office's service and points classes. One card is reported lost, the other is replaced, and the
 * replacement then has points added and taken away. A single stamp carries the venue, operator and
 * time through these steps, and its time moves forward between them. A save or adjustment that is
 * not accepted throws, so loading stops there.
 */
#include "CardServiceDemo.h"

#include "DemoDay.h"

#include "backoffice/members/CardPointsLogic.h"
#include "backoffice/members/CardServiceLogic.h"
#include "db/Db.h"

#include <QDateTime>
#include <stdexcept>

namespace korvane {

using namespace members;

namespace {

// Writes the card together with a top-up log row for the same money and points, so that the
// balance has a history behind it: a card opened with 300 logs an old value of 0 and a new value
// of 300.
void addCard(Db& ho, const QString& hotelId, const char* chip, const char* face, const char* name,
             const char* phone, int money, int points)
{
    ho.exec(QStringLiteral("INSERT INTO HY_Member (MemberID, CardName, CardTypeID, CardTypeName, "
                           "MokuanID, HotelID, Operator, SumMoney, JiFen, QtdXfMoney, CreateDate, "
                           "StartDate, EndDate, MemberName, Sex, Phone, PaperTypeID, SNRate, "
                           "isAttach) VALUES (:c, :f, 'VIP', '金卡', 'SN', :h, '系统管理员', :m, :p, "
                           ":m, '2024-04-01', '2024-04-01', '2026-04-01', :n, '女', :ph, '身份证', "
                           "0.85, 'y')"),
            {{QStringLiteral("c"), QString::fromUtf8(chip)},
             {QStringLiteral("f"), QString::fromUtf8(face)},
             {QStringLiteral("h"), hotelId},
             {QStringLiteral("m"), money},
             {QStringLiteral("p"), points},
             {QStringLiteral("n"), QString::fromUtf8(name)},
             {QStringLiteral("ph"), QString::fromUtf8(phone)}});
    // The log key is the venue, the fixed time 2024-04-01 10:00 as 240401100000, and the chip
    // number. The time is the same for both cards, so the chip is what keeps their keys apart.
    ho.exec(QStringLiteral("INSERT INTO HY_CardValueOpLog (CardOpLsh, HotelID, FkHotelID, MokuanID, "
                           "CardTypeID, OpTypeFlag, CardCode, CardFaceID, ClientName, CardValue, "
                           "JiFenValue, OldCardValue, NowCardValue, NowJiFenValue, CheckoutDate, "
                           "CreateDate, CreateTime, Operator, BanCiName, Memo) VALUES (:k, :h, :h, "
                           "'SN', 'IdCard', 'CZ', :c, :f, :n, :m, :p, 0, :m, :p, '2024-04-01', "
                           "'2024-04-01', '10:00', '李收银', '早班', '充值')"),
            {{QStringLiteral("k"), hotelId + QStringLiteral("240401100000") + QString::fromUtf8(chip)},
             {QStringLiteral("h"), hotelId},
             {QStringLiteral("c"), QString::fromUtf8(chip)},
             {QStringLiteral("f"), QString::fromUtf8(face)},
             {QStringLiteral("n"), QString::fromUtf8(name)},
             {QStringLiteral("m"), money},
             {QStringLiteral("p"), points}});
}

// Turns a result that was not saved into an exception carrying its message and error text, since
// the later steps build on the earlier ones.
void expectSaved(const ServiceResult& r)
{
    if (!r.saved())
        throw std::runtime_error(("card service demo: " + r.message + u' ' + r.error).toStdString());
}

} // namespace

void loadCardServiceDemoRows(Db& branch, Db& headOffice, const QString& hotelId,
                             const dbtool::DemoDay& day)
{
    // A0011 is the card to be replaced and A0013 the one to be reported lost, so neither request
    // meets a card that the other has changed.
    addCard(headOffice, hotelId, "8000011", "A0011", "赵敏", "13800000011", 300, 40);
    addCard(headOffice, hotelId, "8000013", "A0013", "孙浩", "13800000013", 120, 0);

    Dataset log(&headOffice);
    // Both requests share this service and its head-office dataset; a log row is begun with the
    // request's own flag before each Save.
    CardServiceLogic service(branch, headOffice, log);
    ServiceStamp stamp;
    stamp.hotelId = hotelId;
    stamp.hotelName = QStringLiteral("总店");
    stamp.operatorName = QStringLiteral("陈经理");
    stamp.station = QStringLiteral("DEMO");
    stamp.at = day.ago(60);
    const QString today = stamp.at.date().toString(QStringLiteral("yyyy-MM-dd"));

    ServiceRequest lost;
    lost.opFlag = QString::fromLatin1(cardservice::GuaShi);
    lost.kind = QString::fromLatin1(cardkind::IdCard);
    lost.number = QStringLiteral("A0013");
    lost.createDate = today;
    lost.memo = QStringLiteral("客人来电挂失");
    service.BeginLogRow(lost.opFlag, stamp);
    expectSaved(service.Save(lost, stamp));

    ServiceRequest replace;
    replace.opFlag = QString::fromLatin1(cardservice::BuKa);
    replace.kind = QString::fromLatin1(cardkind::IdCard);
    replace.number = QStringLiteral("A0011");
    replace.newChip = QStringLiteral("8000012");
    replace.newFace = QStringLiteral("A0012");
    replace.createDate = today;
    // Moves the shared stamp from ago(60) to ago(50), so the replacement is logged after the loss
    // report.
    stamp.at = day.ago(50);
    service.BeginLogRow(replace.opFlag, stamp);
    expectSaved(service.Save(replace, stamp));

    CardPointsLogic points(headOffice);
    // Both adjustments name A0012, a face number this function creates only through the
    // replacement above, so they must come after it. Together they add 50 - 20 = 30 points.
    const struct {
        const char *number, *change, *memo;
    } adjustments[] = {
        {"A0012", "50", "生日赠送积分"},
        {"A0012", "-20", "积分录入错误更正"},
    };
    int n = 0;
    for (const auto& a : adjustments) {
        PointsAdjustRequest rq;
        rq.kind = QString::fromLatin1(cardkind::IdCard);
        rq.number = QString::fromUtf8(a.number);
        rq.change = QString::fromUtf8(a.change);
        // The increment of n here also sets the time below: the first pass gets number 0001 and
        // then ago(45), the second 0002 and then ago(40). The dates in the number and in
        // createDate are read before the stamp moves, so they come from the previous step's time.
        rq.billNo = QStringLiteral("JF") + stamp.at.toString(QStringLiteral("yyMMdd")) +
                    QStringLiteral("%1").arg(++n, 4, 10, QLatin1Char('0'));
        rq.createDate = stamp.at.date();
        rq.memo = QString::fromUtf8(a.memo);
        stamp.at = day.ago(50 - 5 * n);
        if (points.Adjust(rq, stamp).status != AdjustStatus::Done)
            throw std::runtime_error("card service demo: points adjustment refused");
    }
}

} // namespace korvane
