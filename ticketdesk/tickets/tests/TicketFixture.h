// A ticket office of its own for the refund, pending-list and commission tests: this
// machine TICKET1 with its bar W1, the item ticket T01 at 20 and the goods ticket G01
// (10 in stock in W1 and in all, average cost 4, ticket price 15).
#pragma once

#include "TestApp.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "db/Money.h"

#include <QVariantMap>

namespace korvane::test {

inline void seedTicketOffice(Db& db)
{
    db.exec(QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID,"
                           " WarehouseName) VALUES ('TICKET1', 'JSF', 'W1', 'ticket bar')"));
    db.exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, DishTypeSN, DishTypeName,"
                           " UnitID, isInJSF, isStop, Chengben) VALUES ('T01', '成人票', 'MP',"
                           " 'ticket', 'pcs', 'y', 'n', 3)"));
    db.exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price,"
                           " isDoorTicket, isAgio, isPriceByUnit, isMarketPrice, ReportTypeID)"
                           " VALUES ('T01', 'JSF', 20, 'y', 'y', 'n', 'n', 'R1')"));
    db.exec(QStringLiteral("INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, GoodsTypeName,"
                           " UnitID, isWater, isInJSF, Realnumber, NowAvgPrice, SumMoney) VALUES"
                           " ('G01', '泳帽', 'GT', 'goods', 'pcs', 'y', 'y', 10, 4, 40)"));
    db.exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID,"
                           " RealNumber) VALUES ('G01', 'W1', 10)"));
    db.exec(QStringLiteral("INSERT INTO CK_WaterPrice (GoodsID, MokuanID, Price, isDoorTicket)"
                           " VALUES ('G01', 'JSF', 15, 'y')"));
}

inline int rowsOf(Db& db, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// The one row the statement reads, by lower-case column name; empty unless exactly one.
inline QVariantMap oneRow(Db& db, const QString& sql, const Params& p = {})
{
    Dataset ds(&db);
    ds.open(sql, p);
    QVariantMap out;
    if (ds.rowCount() != 1)
        return out;
    for (const QString& f : ds.fieldNames())
        out.insert(f.toLower(), ds.value(f));
    return out;
}

// Column by column; whole numbers are compared as money, so -60 and "-60.0000" agree.
inline bool sameColumns(const QVariantMap& row, const QVariantMap& expected, QString* why)
{
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString col = it.key().toLower();
        if (!row.contains(col)) {
            *why = QStringLiteral("no column ") + it.key();
            return false;
        }
        const QVariant got = row.value(col);
        const bool same = it.value().typeId() == QMetaType::Int
                              ? Money::fromVariant(got) == Money::fromInt(it.value().toInt())
                              : got.toString() == it.value().toString();
        if (!same) {
            *why = QStringLiteral("%1: %2, expected %3")
                       .arg(it.key(), got.toString(), it.value().toString());
            return false;
        }
    }
    return true;
}

} // namespace korvane::test

#define COMPARE_COLUMNS(row, expected)                                                             \
    do {                                                                                           \
        QString why;                                                                               \
        QVERIFY2(korvane::test::sameColumns(row, expected, &why), qPrintable(why));                \
    } while (0)
