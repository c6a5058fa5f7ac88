// A front desk over fresh databases with rows written from short calls: tags of parties,
// order lines, settled bills with their payments and card-ledger rows on the head office.
#pragma once

#include "TestApp.h"
#include "db/Db.h"
#include "frontdesk/shell/LocalConfigLogic.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <memory>

namespace korvane::test {

// Builds a whole front desk in memory of one test and fills its tables with rows that are valid by
// default. setUp makes and starts the application, names the machine, logs an operator in and
// stops the clock at noon of 2024-03-10; everything else reaches the databases through that
// application, so setUp comes first and tearDown ends their use. The row helpers merge the
// caller's values over a set of defaults and pass the result to insert. Their default dates are
// the day of the clock, so a row given no date belongs to "today". Rows of one party are tied by
// KTSN, and payments to their bill by CKSN as well.
struct DeskAuditFixture {
    std::unique_ptr<TestApp> app;

    Db& db() { return app->branch(); }
    Db& ho() { return app->ctx().headOffice(); }

    // The rights become those of the logged-in operator. A test of a missing right passes an empty
    // list, and a second call after tearDown starts over on a new application without the rows
    // written before.
    void setUp(const QList<int>& rights = {5, 27, 88})
    {
        app = std::make_unique<TestApp>();
        app->start();
        app->ctx().setMachineName(QStringLiteral("DESK1"));
        // The row is opened under the machine name set just above; tests that look for the station
        // in a log row expect the same DESK1.
        LocalConfigLogic(app->ctx().cyDm().qrySys_LocalConfig)
            .openMachineRow(QStringLiteral("DESK1"), QStringLiteral("SN"));
        app->loginAs(app->addOperator(QStringLiteral("0101"), QStringLiteral("王前台"),
                                      QStringLiteral("pw"), rights));
        // The clock is set last, so the start and the login run before the fixed time holds.
        at(QStringLiteral("2024-03-10"), QStringLiteral("12:00"));
    }
    void tearDown() { app.reset(); }

    // Takes an ISO date and a two-digit hour and minute, such as "2024-03-10" and "09:05"; text in
    // another form parses to an invalid time, which is then set without a complaint.
    void at(const QString& date, const QString& time)
    {
        app->clock.set(QDateTime(QDate::fromString(date, Qt::ISODate),
                                 QTime::fromString(time, QStringLiteral("HH:mm"))));
    }

    // Values are bound, while the table and column names go into the statement as they are. A map
    // of KTSN and MokuanID gives "(KTSN, MokuanID) VALUES (:p0, :p1)".
    static void insert(Db& db, const QString& table, const QVariantMap& values)
    {
        QStringList cols, marks;
        Params p;
        int i = 0;
        // One pass builds the names, the marks and the parameters, so the number of a mark stays
        // with its column whatever order the map yields.
        for (auto it = values.begin(); it != values.end(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":p%1").arg(i);
            p.insert(QStringLiteral("p%1").arg(i), it.value());
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                p);
    }
    // The "key=value key=value" words of a table of cases.
    static QHash<QString, QString> words(const QString& text)
    {
        QHash<QString, QString> out;
        // Only the first equals sign divides a pair, so a value may hold another one but no space.
        // A word without the sign gets an empty value, and a repeated key keeps the last.
        for (const QString& pair : text.split(u' ', Qt::SkipEmptyParts))
            out.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        return out;
    }
    // The caller's value wins over the default of the same key; base is a copy, so the map passed
    // in stays as it was.
    static QVariantMap with(QVariantMap base, const QVariantMap& extra)
    {
        for (auto it = extra.begin(); it != extra.end(); ++it)
            base.insert(it.key(), it.value());
        return base;
    }

    // Status "4" is the one that also marks the tag as checked out, so tag("KP04", "104", "4")
    // writes YKSN KP04-104 with isCheckout 'y'. A cancelled tag needs isCancel in extra, whatever
    // its status.
    void tag(const QString& ktsn, const QString& tagNo, const QString& status = "3",
             const QVariantMap& extra = {})
    {
        insert(db(), QStringLiteral("CY_OpenDisk"),
               with({{QStringLiteral("KTSN"), ktsn},
                     {QStringLiteral("YKSN"), ktsn + u'-' + tagNo},
                     {QStringLiteral("RoomDetailSN"), tagNo},
                     {QStringLiteral("RoomDetailName"), tagNo},
                     {QStringLiteral("HandCardCode"), QStringLiteral("C") + tagNo},
                     {QStringLiteral("Status"), status},
                     {QStringLiteral("MokuanID"), QStringLiteral("SN")},
                     {QStringLiteral("isCancel"), QStringLiteral("n")},
                     {QStringLiteral("isCheckout"),
                      status == u"4" ? QStringLiteral("y") : QStringLiteral("n")},
                     {QStringLiteral("OpenDate"), QStringLiteral("2024-03-10")},
                     {QStringLiteral("RealDate"), QStringLiteral("2024-03-10")},
                     {QStringLiteral("OpenTime"), QStringLiteral("09:00")}},
                    extra));
    }

    // One unit at 100, so a sum over default lines is 100 times their count. The line repeats the
    // YKSN that tag() builds but does not write the tag itself.
    void line(const QString& ktsn, const QString& tagNo, const QVariantMap& extra = {})
    {
        // The counter outlives setUp, so numbers run on through the whole test program and a test
        // must not expect a certain BuyItemLsh.
        static int n = 0;
        insert(db(), QStringLiteral("CY_BuyDish"),
               with({{QStringLiteral("BuyItemLsh"),
                      QStringLiteral("L%1").arg(++n, 8, 10, QLatin1Char('0'))},
                     {QStringLiteral("KTSN"), ktsn},
                     {QStringLiteral("YKSN"), ktsn + u'-' + tagNo},
                     {QStringLiteral("RoomDetailSN"), tagNo},
                     {QStringLiteral("RoomDetailName"), tagNo},
                     {QStringLiteral("MokuanID"), QStringLiteral("SN")},
                     {QStringLiteral("DishSN"), QStringLiteral("XM01")},
                     {QStringLiteral("DishName"), QStringLiteral("足浴")},
                     {QStringLiteral("UnitID"), QStringLiteral("位")},
                     {QStringLiteral("Number"), 1},
                     {QStringLiteral("Price"), 100},
                     {QStringLiteral("BuyDishDate"), QStringLiteral("2024-03-10")},
                     {QStringLiteral("BuyDishTime"), QStringLiteral("10:00")}},
                    extra));
    }

    // Writes the bill as settled once. Its tags, lines and payments are separate calls with the
    // same KTSN, and amounts stay unset unless extra gives them.
    void checkout(const QString& cksn, const QString& ktsn, const QVariantMap& extra = {})
    {
        insert(db(), QStringLiteral("CY_CheckOut"),
               with({{QStringLiteral("CKSN"), cksn},
                     {QStringLiteral("KTSN"), ktsn},
                     {QStringLiteral("MokuanID"), QStringLiteral("SN")},
                     {QStringLiteral("isCheckOut"), QStringLiteral("y")},
                     {QStringLiteral("CheckOutTimes"), 1},
                     {QStringLiteral("CheckoutDate"), QStringLiteral("2024-03-10")},
                     {QStringLiteral("XFDateTime"), QStringLiteral("2024-03-10")},
                     {QStringLiteral("CheckoutTime"), QStringLiteral("12:00")}},
                    extra));
    }

    // The kind serves as both the id and the name. CheckoutTime holds the date and the time here,
    // whereas a bill's CheckoutTime is the time alone.
    void payment(const QString& cksn, const QString& ktsn, const QString& kind,
                 const QString& money, const QVariantMap& extra = {})
    {
        static int n = 0;
        insert(db(), QStringLiteral("CY_CheckOutDetail"),
               with({{QStringLiteral("CheckOutDetailID"),
                      QStringLiteral("P%1").arg(++n, 8, 10, QLatin1Char('0'))},
                     {QStringLiteral("KTSN"), ktsn},
                     {QStringLiteral("CKSN"), cksn},
                     {QStringLiteral("MokuanID"), QStringLiteral("SN")},
                     {QStringLiteral("CheckTypeID"), kind},
                     {QStringLiteral("CheckTypeName"), kind},
                     {QStringLiteral("RealMoney"), money},
                     {QStringLiteral("ToRmbRate"), 1},
                     {QStringLiteral("CheckDate"), QStringLiteral("2024-03-10")},
                     {QStringLiteral("CheckoutTime"), QStringLiteral("2024-03-10 12:00")}},
                    extra));
    }

    // The ledger lies in the head office database, so field() and count(), which read the branch,
    // do not see these rows.
    void cardLog(const QVariantMap& values)
    {
        static int n = 0;
        insert(ho(), QStringLiteral("HY_CardValueOpLog"),
               with({{QStringLiteral("CardOpLsh"),
                      QStringLiteral("CL%1").arg(++n, 8, 10, QLatin1Char('0'))},
                     {QStringLiteral("MokuanID"), QStringLiteral("SN")},
                     {QStringLiteral("CreateDate"), QStringLiteral("2024-03-10")},
                     {QStringLiteral("CheckoutDate"), QStringLiteral("2024-03-10")},
                     {QStringLiteral("CreateTime"), QStringLiteral("11:00")}},
                    values));
    }

    // Reads the first value of the statement; a NULL comes back as an empty string.
    QString field(const QString& sql, const Params& p = {})
    {
        return db().scalar(sql, p).toString();
    }
    // A value that is no number counts as 0, so a check for 0 does not tell an empty result from
    // text.
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
};

} // namespace korvane::test
