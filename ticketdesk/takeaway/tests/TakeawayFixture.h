// A ticket office TICKET1 of module 'JSF' selling from bar '002', its seller 孙售票 logged
// in, and a small takeaway menu: two dish types, four dishes (fried rice binds a free cola
// and two soups), a dish of another module, one offered without its module row, and a
// bar drink.
#pragma once

#include "TestApp.h"
#include "app/DataModules.h"
#include "db/Db.h"
#include "ticketdesk/takeaway/TakeawayBill.h"
#include "ticketdesk/takeaway/TakeawayItems.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <memory>

namespace korvane::test {

struct TakeawayFixture {
    std::unique_ptr<TestApp> app;
    QString seller;
    const QString day = QStringLiteral("2024-03-10");

    Db& db() { return app->branch(); }

    void setUp()
    {
        app = std::make_unique<TestApp>();
        app->ctx().setModuleCode(QStringLiteral("JSF"));
        app->ctx().setMachineName(QStringLiteral("TICKET1"));
        app->start();
        seller = app->addOperator(QStringLiteral("0601"), QStringLiteral("孙售票"),
                                  QStringLiteral("pw"), {904});
        app->loginAs(seller);
        machineRow(QStringLiteral("0"));
        db().exec(QStringLiteral(
            "INSERT INTO CY_DishType (DishTypeSN, DishTypeName, ShowOrder, isStop, isSystem) "
            "VALUES ('WM01', '热菜', 1, 'n', 'DL'), ('WM02', '主食', 2, 'n', 'DL')"));
        dish("WM001", "宫保鸡丁", "gbjd", "WM01", "28", "y");
        dish("WM002", "鱼香肉丝", "yxrs", "WM01", "26", "y");
        dish("WM003", "扬州炒饭", "yzcf", "WM02", "18", "y", "y");
        dish("WM004", "例汤", "lt", "WM02", "5", "y");
        dish("WM005", "桑拿套票", "snpt", "WM02", "99", "n");
        dish("WM006", "未上架菜", "wsjc", "WM02", "", "y");
        db().exec(QStringLiteral("INSERT INTO CK_GoodsType (GoodsTypeID, GoodsTypeName, TypeFlag, "
                                 "isStop, ShowOrder) VALUES ('00010001', '饮料', 'YJL', 'n', 1)"));
        db().exec(QStringLiteral(
            "INSERT INTO CK_Goods (GoodsID, GoodsName, GoodsTypeID, GoodsTypeName, UnitID, "
            "isWater, isStop, isInJSF, ChengBen, pinyinma) VALUES ('YL101', '可乐', '00010001', "
            "'饮料', '罐', 'y', 'n', 'y', 2, 'kl')"));
        db().exec(QStringLiteral("INSERT INTO CK_GoodsStockByWarehouse (GoodsID, WarehouseID, "
                                 "RealNumber) VALUES ('YL101', '002', 50)"));
        db().exec(QStringLiteral("INSERT INTO CK_WaterPrice (GoodsID, MokuanID, Price, IsAgio, "
                                 "AgioRate, isGive) VALUES ('YL101', 'JSF', 6, 'n', 1, 'y')"));
        bind("B1", "WM003", "NOR", "YL101", "WAT", 1, "Give");
        bind("B2", "WM003", "NOR", "WM004", "NOR", 2, "Sale");
        bind("B3", "WM003", "NOR", "WM002", "NOR", 1, "Cancel");
        app->clock.set(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    }

    // This machine's approval mode ("0": the approver logs in; else picked from a list).
    void machineRow(const QString& auditMode)
    {
        db().exec(QStringLiteral(
                      "INSERT INTO CY_LocalConfig (CurPosName, MokuanID, WarehouseID, "
                      "KeyOperatorAuditMode) VALUES ('TICKET1', 'JSF', '002', :m) ON CONFLICT "
                      "(CurPosName, MokuanID) DO UPDATE SET KeyOperatorAuditMode = :m"),
                  {{QStringLiteral("m"), auditMode}});
        app->ctx().cyDm().qrySys_LocalConfig.open(QStringLiteral(
            "SELECT * FROM CY_LocalConfig WHERE CurPosName = 'TICKET1' AND MokuanID = 'JSF'"));
    }

    // price empty: no module row.
    void dish(const char* id, const char* name, const char* pinyin, const char* type,
              const char* price, const char* inJsf, const char* binds = "n")
    {
        db().exec(QStringLiteral("INSERT INTO CY_DishDetail (DishSN, DishName, pinyinma, DishTypeSN, "
                                 "DishTypeName, UnitID, Chengben, isStop, isInJSF) VALUES (:id, :n, "
                                 ":py, :t, :tn, '份', 3, 'n', :in)"),
                  {{QStringLiteral("id"), QString::fromUtf8(id)},
                   {QStringLiteral("n"), QString::fromUtf8(name)},
                   {QStringLiteral("py"), QString::fromUtf8(pinyin)},
                   {QStringLiteral("t"), QString::fromUtf8(type)},
                   {QStringLiteral("tn"), QString::fromUtf8(type) == u"WM01" ? QStringLiteral("热菜")
                                                                            : QStringLiteral("主食")},
                   {QStringLiteral("in"), QString::fromUtf8(inJsf)}});
        if (*price)
            db().exec(QStringLiteral("INSERT INTO CY_DishDetailOfMokuanID (DishSN, MokuanID, Price, "
                                     "isAgio, AgioRate, isGive, isCpPrint, ProducePartID, "
                                     "isBindItem) VALUES (:id, 'JSF', :p, 'n', 1, 'y', 'y', 'CP01', :b)"),
                      {{QStringLiteral("id"), QString::fromUtf8(id)},
                       {QStringLiteral("p"), QString::fromUtf8(price)},
                       {QStringLiteral("b"), QString::fromUtf8(binds)}});
    }

    void bind(const char* key, const char* item, const char* kind, const char* bound,
              const char* boundKind, int number, const char* op)
    {
        db().exec(QStringLiteral("INSERT INTO CY_ItemBindDetail (BindLsh, ItemCode, ItemTypeFlag, "
                                 "BindItemID, BindItemTypeFlag, BindNumber, BindOpFlag, MokuanID) "
                                 "VALUES (:k, :i, :ik, :b, :bk, :n, :op, 'JSF')"),
                  {{QStringLiteral("k"), QString::fromUtf8(key)},
                   {QStringLiteral("i"), QString::fromUtf8(item)},
                   {QStringLiteral("ik"), QString::fromUtf8(kind)},
                   {QStringLiteral("b"), QString::fromUtf8(bound)},
                   {QStringLiteral("bk"), QString::fromUtf8(boundKind)},
                   {QStringLiteral("n"), number},
                   {QStringLiteral("op"), QString::fromUtf8(op)}});
    }

    // The kitchen 厨房 (CP01) and the runners 传菜部 (DL01), each with a printer on this
    // machine; the menu's dishes go to both.
    void productionParts()
    {
        db().exec(QStringLiteral("INSERT INTO CY_ProducePart (ProducePartID, ProducePartName) "
                                 "VALUES ('CP01', '厨房')"));
        db().exec(QStringLiteral("INSERT INTO CY_DlProducePart (DlProducePartID, DlProducePartName) "
                                 "VALUES ('DL01', '传菜部')"));
        db().exec(QStringLiteral("INSERT INTO CY_ProducePartPrn (CurMachine, ProducePartID, PrnName, "
                                 "BkPrnName, PaperSize) VALUES ('TICKET1', 'CP01', '厨房打印机', '', '0')"));
        db().exec(QStringLiteral("INSERT INTO CY_DlProducePartPrn (CurMachine, DlProducePartID, "
                                 "PrnName, BkPrnName, PaperSize) VALUES ('TICKET1', 'DL01', "
                                 "'传菜打印机', '', '0')"));
        db().exec(QStringLiteral("UPDATE CY_DishDetailOfMokuanID SET isDlPrint = 'y', "
                                 "DlProducePartID = 'DL01'"));
    }

    // Module settings, "column=value" pairs.
    void settings(const QStringList& pairs)
    {
        for (const QString& p : pairs)
            db().exec(QStringLiteral("UPDATE CY_Config SET %1 = :v WHERE MokuanID = 'JSF'")
                          .arg(p.section(u'=', 0, 0)),
                      {{QStringLiteral("v"), p.section(u'=', 1)}});
    }

    // The columns of the rows a query finds, "a/b/c" per row, rows joined by "|".
    QString rows(const QString& sql, const Params& params = {})
    {
        QStringList out;
        QSqlQuery q = db().query(sql, params);
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                bool number = false;
                v.toString().toDouble(&number);
                cells << (number && v.toString().contains(u'.') ? shortNumber(Money::fromVariant(v))
                                                               : v.toString().trimmed());
            }
            out << cells.join(u'/');
        }
        return out.join(u'|');
    }
    int count(const QString& sql, const Params& params = {})
    {
        return db().scalar(sql, params).toInt();
    }

    // A bill logic with the business day set, as the window sets it when shown.
    std::unique_ptr<TakeawayBillLogic> newBill()
    {
        auto b = std::make_unique<TakeawayBillLogic>(app->ctx());
        b->businessDate = day;
        b->shiftName = QStringLiteral("白班");
        return b;
    }
};

} // namespace korvane::test
