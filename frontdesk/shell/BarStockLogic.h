// The bar's stock by goods type and the bar goods sold on hand-tags in a range of
// business days. Used by TFrmCK_StockpileByWater and TFrmPub_KuCunItemSaleFx.
#pragma once

#include "db/Dataset.h"

namespace korvane {

class AppContext;

class BarStockLogic {
public:
    struct TypeNode {
        QString typeId, name;
    };
    // qryStock is the stock view's grid.
    BarStockLogic(AppContext& ctx, Dataset& qryStock);
    // The bar warehouses (not production departments), by code.
    static void openBars(Dataset& bars);
    // Bar goods types below the root (codes longer than four characters), not stopped,
    // with a name.
    QList<TypeNode> goodsTypes();
    // Bar goods of the type with a stock row in the warehouse that is not 0.
    void listType(const QString& warehouseId, const QString& typeId);

private:
    AppContext& m_ctx;
    Dataset& m_stock;
};

class BarSalesLogic {
public:
    enum class Settled { All, Yes, No };
    struct Filter {
        QString fromDate, toDate; // "yyyy-MM-dd", inclusive
        QString operatorName;     // trimmed; empty: every operator
        QString warehouseId;      // empty: every warehouse
        Settled settled = Settled::All;
    };
    struct Bar {
        QString id, name;
    };
    BarSalesLogic(AppContext& ctx, Dataset& qrySum, Dataset& qryDetail);
    // Warehouses that are not production departments.
    QList<Bar> bars();
    // Bar goods lines of the module (not cancelled) in the filter: summed per item and
    // listed line by line.
    void query(const Filter& filter);

private:
    AppContext& m_ctx;
    Dataset& m_sum;
    Dataset& m_detail;
};

} // namespace korvane
