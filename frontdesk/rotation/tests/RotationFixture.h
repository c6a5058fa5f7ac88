// A venue database with queues, technicians and order lines written from short texts, so
// the tables of cases stay readable.
#pragma once

#include "TestApp.h"
#include "db/Db.h"
#include "frontdesk/rotation/WaiterRotation.h"
#include "services/Guid.h"

#include <QStringList>
#include <QTest>
#include <memory>

namespace korvane::test {

// Builds a small venue in a fresh test application, puts a rotation engine on it and reads results
// back as short texts. setUp() must come first, because the helpers reach the database through the
// application it creates; tearDown() removes both. The writers turn slash-separated texts or
// column maps into inserts, and the queue readers join columns with slashes again, so a case can
// state a queue before and after in nearly the same notation. U() makes the Chinese shift names
// and messages usable as QString.
inline QString U(const char* s)
{
    return QString::fromUtf8(s);
}

struct RotationFixture {
    // Declared before the engine, so that even without tearDown() the engine is destroyed first.
    std::unique_ptr<TestApp> app;
    std::unique_ptr<WaiterRotation> engine;

    void setUp()
    {
        app = std::make_unique<TestApp>();
        app->start();
        // Whatever start() left in this table goes, so the venue row below is the only one.
        db().exec(QStringLiteral("DELETE FROM Sys_System"));
        db().exec(QStringLiteral("INSERT INTO Sys_System (MokuanID, HotelName, HotelID) "
                                 "VALUES ('CY', 'Test', 'H01')"));
        // Comes last because it takes the database and clock of the running application.
        engine = std::make_unique<WaiterRotation>(db(), app->clock);
    }
    void tearDown()
    {
        // The engine was built on the application's database and clock, so it has to go before
        // them.
        engine.reset();
        app.reset();
    }
    Db& db() { return app->branch(); }

    // "isWaiterEndTimeOrder=y DianZhongShift=TouPai"
    void settings(const QString& text)
    {
        for (const QString& pair : text.split(u' ', Qt::SkipEmptyParts)) {
            const QString key = pair.section(u'=', 0, 0);
            // Takes all that follows the first equals sign, so a value may itself contain one, but
            // not a space, which separates pairs.
            const QString value = pair.section(u'=', 1);
            // A column name cannot be a bound value, so it is put into the text; the value is
            // bound. An UPDATE adds no row, so the SN row has to exist already.
            db().exec(QStringLiteral("UPDATE CY_Config SET %1 = :v WHERE MokuanID = 'SN'").arg(key),
                      {{QStringLiteral("v"), value}});
        }
    }

    // "a/1/0 t/2/1/2/点钟": code/order/status[/mv[/old shift]]
    void rows(const QString& group, const QString& text)
    {
        db().exec(QStringLiteral("INSERT INTO SN_WaiterGroup (WaiterGroupID, WaiterGroupName) "
                                 "VALUES (:g, :g) ON CONFLICT (WaiterGroupID) DO NOTHING"),
                  {{QStringLiteral("g"), group}});
        for (const QString& row : text.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList f = row.split(u'/');
            const int status = f.value(2).toInt();
            // Missing parts give mv 0 and an empty old shift. The shift text follows from the
            // status alone: "a/1/0" becomes 空闲 and "t/2/77" becomes 轮钟, so a test that needs
            // another shift must update the row afterwards.
            db().exec(QStringLiteral(
                          "INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, WaiterName, "
                          "SvrOrder, SvrStatus, MvSvrOrder, OldSvrShift, SvrShift) VALUES "
                          "(:g, :c, :c, :o, :s, :mv, :os, :sh)"),
                      {{QStringLiteral("g"), group},
                       {QStringLiteral("c"), f.value(0)},
                       {QStringLiteral("o"), f.value(1).toInt()},
                       {QStringLiteral("s"), status},
                       {QStringLiteral("mv"), f.value(3).toInt()},
                       {QStringLiteral("os"), f.value(4)},
                       {QStringLiteral("sh"), status == 0 ? U("空闲") : U("轮钟")}});
        }
    }

    // "a/1 b/2 t/3" in queue order.
    QString queue(const QString& group)
    {
        QStringList out;
        // The code breaks ties, so two technicians with the same order still come out in a fixed
        // sequence.
        QSqlQuery q =
            db().query(QStringLiteral("SELECT WaiterCode, SvrOrder FROM SN_WaiterGroupOrder "
                                      "WHERE WaiterGroupID = :g ORDER BY SvrOrder, WaiterCode"),
                       {{QStringLiteral("g"), group}});
        while (q.next())
            out << q.value(0).toString() + u'/' + q.value(1).toString();
        return out.join(u' ');
    }

    // "order/mv/status/shift"
    QString row(const QString& group, const QString& code)
    {
        QSqlQuery q =
            db().query(QStringLiteral("SELECT SvrOrder, MvSvrOrder, SvrStatus, SvrShift FROM "
                                      "SN_WaiterGroupOrder WHERE WaiterGroupID = :g AND "
                                      "WaiterCode = :c"),
                       {{QStringLiteral("g"), group}, {QStringLiteral("c"), code}});
        // A dash marks a technician who is not in the group. Otherwise a row written as "t/2/1"
        // reads back as "2/0/1/轮钟".
        if (!q.next())
            return QStringLiteral("-");
        return QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString()}
            .join(u'/');
    }

    QString field(const QString& sql, const Params& p = {})
    {
        return db().scalar(sql, p).toString();
    }

    // An order line; columns not given keep the table's defaults.
    QString line(const QVariantMap& values)
    {
        QVariantMap v = values;
        // A new key for each line lets a test write several without naming them; the key is
        // returned at the end for later lookups.
        if (!v.contains(QStringLiteral("BuyItemLsh")))
            v.insert(QStringLiteral("BuyItemLsh"), NewGuidKey());
        if (!v.contains(QStringLiteral("KTSN")))
            v.insert(QStringLiteral("KTSN"), QStringLiteral("KP1"));
        QStringList cols, marks;
        Params p;
        // The map key serves as column name, placeholder and parameter name, so the three lists
        // stay in step whatever columns a test passes.
        for (auto it = v.cbegin(); it != v.cend(); ++it) {
            cols << it.key();
            marks << u':' + it.key();
            p.insert(it.key(), it.value());
        }
        db().exec(QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                      .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                  p);
        return v.value(QStringLiteral("BuyItemLsh")).toString();
    }

    void employee(const QString& code, const QString& vip, const QString& balance,
                  const QString& tzFee = QStringLiteral("20"),
                  const QString& jzFee = QStringLiteral("10"), const QString& level = {})
    {
        // The shift card code is derived from the employee code: "a" gets card "SCa".
        db().exec(QStringLiteral("INSERT INTO HR_Employe (EmployeSN, EmployeName, isWaiter, "
                                 "isVipWaiter, ShiftCardCode, ShiftCardMoney, VipWaiterTzFee, "
                                 "VipWaiterJzFee, WaiterLevelID) VALUES (:c, :c, 'y', :v, :card, "
                                 ":b, :tz, :jz, :l)"),
                  {{QStringLiteral("c"), code},
                   {QStringLiteral("v"), vip},
                   {QStringLiteral("card"), QStringLiteral("SC") + code},
                   {QStringLiteral("b"), balance},
                   {QStringLiteral("tz"), tzFee},
                   {QStringLiteral("jz"), jzFee},
                   {QStringLiteral("l"), level}});
    }
    Money balance(const QString& code)
    {
        // Returned as Money, so tests compare amounts and not the way the database happens to
        // write them.
        return Money::fromVariant(db().scalar(
            QStringLiteral("SELECT ShiftCardMoney FROM HR_Employe WHERE EmployeSN = :c"),
            {{QStringLiteral("c"), code}}));
    }
};

} // namespace korvane::test
