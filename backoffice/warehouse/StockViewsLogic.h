// The stock views without their windows: the alert pages, stock by goods and by
// warehouse, and the production-department cost run. The two stock views first bring
// the stock up to date with the recipe consumption of the sold items. Windows:
// StockViews.h.
#pragma once

#include "db/Dataset.h"
#include "ui/CorpDepartmentTree.h"

namespace korvane {
class AppContext;
}

namespace korvane::warehouse {

// The logged-in operator's company code; empty before a login.
QString operatorHotelId(AppContext& ctx);

class StockViewsLogic {
public:
    explicit StockViewsLogic(AppContext& ctx);

    // Goods whose stock over every warehouse is above HighNumber (upper) or below
    // LowerNumber (lower), with SumRealNumber and the type's name; goods without a stock
    // row are in neither.
    void openAlerts(Dataset& upper, Dataset& lower);

    // Recipe consumption up to today, after the recount of every goods' total when asked.
    // The driver's text of a failure, empty when it succeeded.
    QString bringStockUpToDate(bool recount);

    // Goods of the type and its subtypes with their stock in the warehouses of the
    // operator's companies, those whose stock is 0 left out.
    void openStockByGoods(Dataset& list, const QString& typeCode);
    // Stock rows (RealNumber not 0) of the warehouses whose code begins with the prefix
    // (every warehouse for an empty prefix) in the operator's companies.
    void openStockByWarehouse(Dataset& list, const QString& warehousePrefix);
    // The operator's company with two levels below it, each with its warehouses.
    QList<OrgNode> warehouseTree();
    // The production departments' warehouses, by code.
    QList<OrgNode> productionWarehouses();

    // The typed filters of both stock lists: the code and the name contain their text
    // (an empty box passes every row).
    static bool passes(const Dataset& list, int row, const QString& code, const QString& name);

private:
    AppContext& m_ctx;
    Db& m_db;
};

// The production-department cost run: consumption up to the end date, then the costs of
// the period, and the end date kept as the next run's start.
class CostRunLogic {
public:
    explicit CostRunLogic(AppContext& ctx);

    // Sys_System.SysDate as a date; today - 30 days when it is empty or no date.
    QDate startDate();
    // "结束日期不能大于当前日期!" for an end date after today, else empty.
    QString refusal(const QDate& end) const;
    // Runs both steps and stores SysDate only when both succeeded; the driver's text of
    // the failure, empty on success.
    QString run(const QDate& start, const QDate& end);

private:
    AppContext& m_ctx;
    Db& m_db;
};

} // namespace korvane::warehouse
