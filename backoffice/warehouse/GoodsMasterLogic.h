// The goods catalogue without its windows: the goods-type and warehouse code trees, the
// goods types, the goods with their code changes, the warehouses, units, recipe-unit
// conversions and provider types. Windows: GoodsMaster.h.
#pragma once

#include "db/Dataset.h"
#include "ui/GoodsPickersLogic.h"

#include <QSet>
#include <functional>
#include <stdexcept>

namespace korvane {
class AppContext;
}

namespace korvane::warehouse {

// A code or value the catalogue refuses; what() is the operator's message.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The next child code under `parent` ("" for the top level): four digits a level for
// goods types (at most four levels), three for warehouses (at most three levels), over
// every company. Raises Refused below the last level or when the level is full.
QString NextGoodsTypeCode(Db& db, const QString& parent);
QString NextWarehouseCode(Db& db, const QString& parent);

// Posts a dataset row, and for a new row whose code another station took meanwhile draws
// the next code with `next` and posts again (a few times at most). `writes` runs first in
// the same transaction. Returns the code stored.
QString postWithFreshCode(Db& db, Dataset& rows, const QString& codeField,
                          const std::function<QString()>& next,
                          const std::function<void()>& writes = {});

class GoodsCatalogLogic {
public:
    explicit GoodsCatalogLogic(AppContext& ctx);

    // Every type (the type window), or without the bar-goods roots (the goods list).
    QList<GoodsTypeNode> LoadGoodsTypeTree(bool withBarGoods);

    // Goods types (qryType holds every type, by code).
    void openTypes(Dataset& types);
    // A new row under the parent ("" top level) with its code drawn.
    void appendType(Dataset& types, const QString& parent);
    // Trims and checks the name, renames the type's own goods and posts; a code taken
    // meanwhile moves on to the next free one. Refused with the operator's message.
    void saveType(Dataset& types);
    // Refusal of deleting the type, empty when it may go.
    QString typeDeleteRefusal(const QString& code);
    // The type and its subtypes, as long as no goods is under them.
    void deleteType(const QString& code);

    // Goods of the type and its subtypes, by code.
    void openGoods(Dataset& goods, const QString& typeCode);
    // Defaults of a new goods row.
    void appendGoods(Dataset& goods);
    // The first refusal of the goods editor's save, empty when it may be saved.
    static QString goodsSaveRefusal(const Dataset& goods);
    // The mnemonic as the venue's setting makes it.
    QString pinyinOf(const QString& name);
    // Saves the goods (mnemonic, moving average from the reference cost, picture) and,
    // when the code or name changed from the remembered ones, carries the change into
    // stock, bill lines, the movement log and recipes, all in one transaction. Raises
    // Refused for a code already in use.
    void saveGoods(Dataset& goods, const QString& oldCode, const QString& oldName,
                   const QByteArray& picture = {});
    // "库存不为0,不能删除!"-like refusal: the list's (editor false) or the editor's text.
    QString goodsDeleteRefusal(const QString& code, Money bookStock, bool editor);
    // Deletes the goods with its recipe rows (and goods pairs from the list) while its
    // stock stays zero; false when stock appeared meanwhile.
    bool deleteGoods(const QString& code, bool withPairs);

    // Warehouses (every one, by code).
    void openWarehouses(Dataset& warehouses);
    QList<OrgNode> LoadWarehouseTree();
    void appendWarehouse(Dataset& warehouses, const QString& parentCode, const QString& hotelId);
    // Checks, renames the bills' warehouse names and posts, in one transaction.
    void saveWarehouse(Dataset& warehouses);
    // Refusal of deleting the warehouse, empty when it may go.
    QString warehouseDeleteRefusal(const QString& code);
    // The warehouse and those below it, while their stock stays zero; false otherwise.
    bool deleteWarehouse(const QString& code);

    // Units made here, conversions and provider types, each by key.
    void openUnits(Dataset& units);
    void appendUnit(Dataset& units);
    void openConversions(Dataset& conversions);
    void appendConversion(Dataset& conversions);
    // Sets the unit ids from the chosen names; refuses a quantity of 0 or less.
    void saveConversion(Dataset& conversions);
    void openProviderTypes(Dataset& types);
    void appendProviderType(Dataset& types);
    QStringList unitNames();

private:
    QString hotelId() const;
    QString today() const;

    AppContext& m_ctx;
    Db& m_db;
};

} // namespace korvane::warehouse
