// A venue with one open party of two tags, a bar warehouse for this machine and items
// written from short calls, for the order-line builder and the order window.
#pragma once

#include "TestApp.h"
#include "db/Db.h"
#include "frontdesk/ordering/BuyItemLogic.h"
#include "frontdesk/rotation/PartyLock.h"

#include <QTest>
#include <memory>

namespace korvane::test {

// Call setUp() before any helper and tearDown() after the last one: the helpers reach the database
// through app, which is null outside that span.
struct OrderingFixture {
    std::unique_ptr<TestApp> app;
    // Built from app's context and declared after app, so implicit destruction takes it first too.
    // It stays null until makeLogic() has run.
    std::unique_ptr<BuyItemLogic> logic;

    Db& db() { return app->branch(); }

    // With withLogic false the logic stays null, so a test can work another logic class over the
    // same rows, or change settings first and call makeLogic() itself.
    void setUp(bool withLogic = true)
    {
        app = std::make_unique<TestApp>();
        app->start();
        // The same name stands in the CY_LocalConfig row below and is the station under which
        // holdBill() takes the lock, so the three have to change together.
        app->ctx().setMachineName(QStringLiteral("DESK1"));
        app->loginAs(app->addOperator(QStringLiteral("0101"), QStringLiteral("王前台"),
                                      QStringLiteral("pw"), {4}));
        // BAR1 is also the warehouse in which goods() records its stock; a different code here
        // would part this machine from those goods.
        db().exec(QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID) "
                                 "VALUES ('DESK1', 'SN', 'BAR1')"));
        // Both rows share the bill KP1 and get the keys KP1001 and KP1002. orderLine() writes to
        // the first of them by these literal values.
        openTags(QStringLiteral("KP1"), {QStringLiteral("001"), QStringLiteral("002")});
        if (withLogic)
            makeLogic();
    }
    void makeLogic()
    {
        logic = std::make_unique<BuyItemLogic>(app->ctx());
        // The same day as RealDate in openTags() and the dates in orderLine(), so lines made by
        // the builder and lines inserted directly belong to one business day.
        logic->builder.businessDate = QStringLiteral("2024-03-10");
        logic->builder.shiftName = QStringLiteral("早班");
    }
    void tearDown()
    {
        // The logic was built from the context that app owns, so it has to go before app.
        logic.reset();
        app.reset();
    }

    // The bill held by this machine, as the order window holds it while it is open.
    void holdBill(const QString& ktsn = QStringLiteral("KP1"))
    {
        // The lock object ends with this function but the hold has to outlast it, since tests save
        // changes after the call. A failed comparison leaves just this helper; the calling test
        // goes on with the failure recorded.
        PartyLock lock(db(), app->clock, app->ctx().machineName());
        QCOMPARE(lock.lock(ktsn), PartyLockResult::Locked);
    }

    // Sets the clock the logic reads, for instance at("2024-03-10", "22:30"). The hour needs two
    // digits, because the text is parsed with the pattern HH:mm.
    void at(const QString& date, const QString& time)
    {
        app->clock.set(QDateTime(QDate::fromString(date, Qt::ISODate),
                                 QTime::fromString(time, QStringLiteral("HH:mm"))));
    }

    // Tag 001 of KP1 becomes key KP1001 with hand card C001. The tags of one call share openTime,
    // so a party whose tags opened at different times takes one call per time.
    void openTags(const QString& ktsn, const QStringList& tags, const QString& openTime = "09:00")
    {
        for (const QString& tag : tags)
            db().exec(
                QStringLiteral(
                    "INSERT INTO CY_OpenDisk (KTSN, YKSN, RoomDetailSN, HandCardCode, Status, "
                    "MokuanID, isCancel, isCheckout, RealDate, OpenTime, isToGo, isLock) "
                    "VALUES (:k, :y, :t, :c, '3', 'SN', 'n', 'n', '2024-03-10', :o, 'n', "
                    "'n')"),
                {{QStringLiteral("k"), ktsn},
                 {QStringLiteral("y"), ktsn + tag},
                 {QStringLiteral("t"), tag},
                 {QStringLiteral("c"), QStringLiteral("C") + tag},
                 {QStringLiteral("o"), openTime}});
    }

    // A front-desk item; module columns as "isAgio=y AgioRate=0.9".
    void dish(const QString& code, const QString& name, const QString& price,
              const QString& module = {}, const QString& type = QStringLiteral("XM"),
              const QString& pinyin = {})
    {
        // The type code is bound once and fills both DishTypeSN and DishTypeName, so a test that
        // looks for a type name finds the code there.
        db().exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, "
                                 "DishTypeName, pinyinma, UnitID, isInSN, isStop) VALUES (:c, :n, "
                                 ":t, :t, :py, '位', 'y', 'n')"),
                  {{QStringLiteral("c"), code},
                   {QStringLiteral("n"), name},
                   {QStringLiteral("t"), type},
                   {QStringLiteral("py"), pinyin}});
        // This row has to exist before set() below runs, because set() updates and does not
        // insert. Values in module replace the defaults written here, isAgio among them.
        db().exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price, "
                                 "isAgio) VALUES (:c, 'SN', :p, 'n')"),
                  {{QStringLiteral("c"), code}, {QStringLiteral("p"), price}});
        set(QStringLiteral("CY_DishDetailOfMokuanID"), QStringLiteral("DishSN"), code, module);
    }
    // Goods need up to three rows: the goods themselves, a price for module SN and the stock row
    // of a warehouse. The type is fixed, so tests of other goods types have to change it
    // afterwards.
    void goods(const QString& code, const QString& name, const QString& price, bool stocked = true,
               const QString& pinyin = {})
    {
        db().exec(QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, "
                                 "GoodsTypeName, pinyinma, UnitID, isWater, isStop, isInSN) VALUES "
                                 "(:c, :n, '0001000001', '酒水', :py, '瓶', 'y', 'n', 'y')"),
                  {{QStringLiteral("c"), code},
                   {QStringLiteral("n"), name},
                   {QStringLiteral("py"), pinyin}});
        db().exec(QStringLiteral("INSERT INTO CK_WaterPrice (GoodsID, MokuanID, Price) VALUES "
                                 "(:c, 'SN', :p)"),
                  {{QStringLiteral("c"), code}, {QStringLiteral("p"), price}});
        // With stocked false the goods keep their price for SN but have no row for BAR1, which is
        // how a test gets goods that this machine's warehouse does not carry.
        if (stocked)
            db().exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID) "
                                     "VALUES (:c, 'BAR1')"),
                      {{QStringLiteral("c"), code}});
    }
    // Runs one UPDATE per pair, in the order given, so a later pair for the same column wins.
    // Blanks separate the pairs and cannot occur in a value; an equals sign can, since the value
    // is everything after the first one. "NowShift=" writes an empty value. A key that matches no
    // row changes nothing and raises no error.
    void set(const QString& table, const QString& keyColumn, const QString& key,
             const QString& pairs)
    {
        // Table and column names cannot be bound as parameters, so they are put into the statement
        // text; the value and the key are bound.
        for (const QString& pair : pairs.split(u' ', Qt::SkipEmptyParts))
            db().exec(QStringLiteral("UPDATE %1 SET %2 = :v WHERE %3 = :k")
                          .arg(table, pair.section(u'=', 0, 0), keyColumn),
                      {{QStringLiteral("v"), pair.section(u'=', 1)}, {QStringLiteral("k"), key}});
    }
    // "22:00-02:00 Xq6 30" : band, weekday columns joined by ',', price.
    void special(const QString& code, const QString& text, const QString& kind = "NOR")
    {
        // Static, so the keys keep counting across tests in one run: TP000001, TP000002 and so on.
        static int n = 0;
        // Empty parts are kept on purpose: "22:00-02:00  30" with two blanks still has the price
        // at index 2 and simply names no weekday. For "22:00-02:00 Xq6 30" the row gets start
        // 22:00, end 02:00 and price 30.
        const QStringList f = text.split(u' ');
        const QString band = f.value(0);
        const QString key = QStringLiteral("TP%1").arg(++n, 6, 10, QLatin1Char('0'));
        db().exec(QStringLiteral("INSERT INTO CY_PushItem (TePriceLsh, ItemCode, ItemTypeFlg, "
                                 "UnitID, MokuanID, Price, StartTime, EndTime, Xq1, Xq2, Xq3, Xq4, "
                                 "Xq5, Xq6, Xq7, isUse) VALUES (:k, :c, :kind, '特价位', 'SN', :p, "
                                 ":s, :e, 'n', 'n', 'n', 'n', 'n', 'n', 'n', 'y')"),
                  {{QStringLiteral("k"), key},
                   {QStringLiteral("c"), code},
                   {QStringLiteral("kind"), kind},
                   {QStringLiteral("p"), f.value(2)},
                   {QStringLiteral("s"), band.section(u'-', 0, 0)},
                   {QStringLiteral("e"), band.section(u'-', 1)}});
        // The insert put 'n' in the seven weekday columns, so the days not named stay off. Each
        // name is used as a column name and has to be spelled like one, as in "Xq6,Xq7".
        for (const QString& day : f.value(1).split(u',', Qt::SkipEmptyParts))
            db().exec(
                QStringLiteral("UPDATE CY_PushItem SET %1 = 'y' WHERE TePriceLsh = :k").arg(day),
                {{QStringLiteral("k"), key}});
    }
    // Changes the existing settings row of module SN; if there were none, the call would have no
    // effect. A logic object that has already read its settings may need to be made after this
    // call.
    void config(const QString& column, const QString& value)
    {
        db().exec(QStringLiteral("UPDATE CY_Config SET %1 = :v WHERE MokuanID = 'SN'").arg(column),
                  {{QStringLiteral("v"), value}});
    }

    // An order line of tag 001 of party KP1 with the columns "DishSN=X Price=30" (no
    // blanks in the values); returns its key.
    QString orderLine(const QString& pairs, const QString& key = {})
    {
        // Shared by all tests of the run, so generated keys such as L000001 do not repeat. A key
        // passed by the caller is used as it is and does not advance the counter.
        static int n = 0;
        const QString k =
            key.isEmpty() ? QStringLiteral("L%1").arg(++n, 6, 10, QLatin1Char('0')) : key;
        // A complete line with plain defaults: one unit at 10 of item X1. The pairs are applied
        // afterwards by set(), so a test names just the columns it cares about.
        db().exec(QStringLiteral("INSERT INTO CY_BuyDish (BuyItemLsh, KTSN, YKSN, RoomDetailSN, "
                                 "RoomDetailName, MokuanID, DishSN, DishName, Number, Price, "
                                 "CheckoutDate, BusinessDate, RiceMarketName, isCanGive, "
                                 "IsMarketPrice) VALUES (:k, 'KP1', 'KP1001', '001', '001房', "
                                 "'SN', 'X1', '项目', 1, 10, '2024-03-10', '2024-03-10', '早班', "
                                 "'y', 'y')"),
                  {{QStringLiteral("k"), k}});
        set(QStringLiteral("CY_BuyDish"), QStringLiteral("BuyItemLsh"), k, pairs);
        return k;
    }
    // Returns the columns joined by '/', so one comparison covers several of them, as in "点钟/100".
    QString lineField(const QString& key, const QString& columns)
    {
        QSqlQuery q = db().query(
            QStringLiteral("SELECT %1 FROM CY_BuyDish WHERE BuyItemLsh = :k").arg(columns),
            {{QStringLiteral("k"), key}});
        // Lets a test tell a line that is gone from a line whose columns are empty.
        if (!q.next())
            return QStringLiteral("<none>");
        QStringList row;
        // The number of columns is taken from the commas, one more than there are. An expression
        // with a comma of its own, such as COALESCE(a, ''), would be counted as two.
        for (int i = 0; i <= int(columns.count(u',')); ++i) {
            const QVariant v = q.value(i);
            bool isNum = false;
            // Numbers with a decimal point are written in their shortest form, so 80.00 reads as
            // 80 and 1.50 as 1.5. Codes such as 001 have no point and keep their zeros. The
            // default format has six significant digits, so larger amounts with decimals would be
            // rounded.
            const double d = v.toString().toDouble(&isNum);
            row << (isNum && v.toString().contains(u'.') ? QString::number(d) : v.toString());
        }
        return row.join(u'/');
    }
    // The operation-log rows: "type|memo|reason" in order of writing.
    QStringList operateLog()
    {
        QStringList out;
        QSqlQuery q = db().query(QStringLiteral(
            "SELECT OpTypeID, OpMemo, OpReason FROM Sys_OperateLog ORDER BY OpLogID"));
        while (q.next())
            out << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' +
                       q.value(2).toString();
        return out;
    }
    // Works on the account logged in at the moment of the call, which after setUp() is operator
    // 0101. The pairs have the form that set() takes.
    void account(const QString& pairs)
    {
        set(QStringLiteral("Sys_Account"), QStringLiteral("OpLsh"), app->ctx().operatorKey(),
            pairs);
    }

    // Unlike lineField() this leaves a number as the database spells it, so money read here should
    // be converted before it is compared.
    QString field(const QString& sql, const Params& p = {})
    {
        return db().scalar(sql, p).toString();
    }
    // Columns of the tag's lines in order, "a/b/c" per line, lines joined by ' '.
    QString lines(const QString& columns, const QString& tag = QStringLiteral("001"))
    {
        QStringList out;
        // Cancelled lines are left out. The tag is matched without its party, so the same tag
        // number in two parties would mix their lines. orderLine() sets no ShowOrder itself; give
        // it in the pairs where the order matters.
        QSqlQuery q = db().query(QStringLiteral("SELECT %1 FROM CY_BuyDish WHERE RoomDetailSN = "
                                                ":t AND isCancel = 'n' ORDER BY ShowOrder")
                                     .arg(columns),
                                 {{QStringLiteral("t"), tag}});
        // Counts commas like lineField(), with the same limit on expressions.
        const int n = int(columns.count(u',')) + 1;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < n; ++i) {
                const QVariant v = q.value(i);
                // The same number form as in lineField(), so expected texts can be written alike
                // for both.
                bool isNum = false;
                const double d = v.toString().toDouble(&isNum);
                row << (isNum && v.toString().contains(u'.') ? QString::number(d) : v.toString());
            }
            out << row.join(u'/');
        }
        return out.join(u' ');
    }
};

} // namespace korvane::test
