// Queries of the warehouse, goods and goods-type pickers and of the stock-by-warehouse
// view, apart from their windows. They read the warehouse tables and write nothing.
#pragma once

#include "CorpDepartmentTree.h"

#include <optional>

namespace korvane {

class Dataset;
class Db;

struct PickedWarehouse {
    QString HotelID, WarehouseID, WarehouseName;
};

// A goods-type tree node: GoodsTypeID as data.
struct GoodsTypeNode {
    QString text, code;
    QList<GoodsTypeNode> children;
};

class GoodsPickersLogic {
public:
    explicit GoodsPickersLogic(Db& db) : m_db(db) {}

    // The operator's branch and two levels of sub-branches, each with its warehouses
    // (codes of 3, 6 and 9 characters, stopped ones too); empty without a branch row.
    QList<OrgNode> LoadWarehouseTree(const QString& operatorHotelId);
    // By help code in any branch when one is typed, else by the chosen node's code.
    std::optional<PickedWarehouse> findWarehouse(const QString& helpCode,
                                                 const QString& warehouseId);

    // Types of 4, 8, 12 and 16 characters, each under its parent, by code. The goods
    // picker's tree: mode "PL" leaves out the bar-goods root "0000".
    QList<GoodsTypeNode> LoadGoodsTypeTree(const QString& mode);
    // The goods-type picker's tree: top-level types not stopped, and in mode "CK" not
    // bar-goods types; the levels below are not filtered.
    QList<GoodsTypeNode> LoadTypeChoiceTree(const QString& mode);

    // Goods of the type (and its subtypes), not stopped, with controlFlag "y" only goods
    // the head office supplies. With a warehouse and a mode other than "d": only goods
    // held in that warehouse, with its stock as RealNumber; else the book stock.
    void openGoods(Dataset& list, const QString& typeCode, const QString& controlFlag,
                   const QString& warehouseId, const QString& mode);
    // Goods whose pinyin code, code or name contains the text (as typed, letter case
    // ignored), not stopped, with the control flag as above.
    void openGoodsByText(Dataset& list, const QString& text, const QString& controlFlag);
    // The goods' stock in each warehouse of the operator's branch and its sub-branches
    // where it is not 0.
    void openStockByWarehouse(Dataset& list, const QString& goodsId,
                              const QString& operatorHotelId);

    // The goods picker's filter of the loaded rows: a non-empty text keeps rows whose
    // field contains it, an empty one rows whose field is not empty.
    static bool passesFilter(const Dataset& list, int row, const QString& field,
                             const QString& text);

private:
    QList<OrgNode> warehouses(const QString& hotelId);
    QList<GoodsTypeNode> typeChildren(const QList<std::pair<QString, QString>>& rows,
                                      const QString& parent);

    Db& m_db;
};

} // namespace korvane
