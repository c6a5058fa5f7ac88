// What the item chooser offers: the tree of kinds (item classes, bar-goods types, set
// meals, timed items) filtered by purpose and module, and the sellable rows under a node.
#pragma once

#include "db/Dataset.h"

namespace korvane {

class AppContext;

struct ChooserNode {
    QString caption;
    QString data; // code followed by the kind ("NOR", "WAT", "SETSET", "TIMTIM")
    QList<ChooserNode> children;
};

class ItemChooserLogic {
public:
    // An empty module means the program's own module.
    ItemChooserLogic(AppContext& ctx, const QString& purpose, const QString& module);

    QString purpose() const { return m_purpose; }
    QString module() const { return m_module; }
    bool offersGoods() const;
    bool offersSets() const;
    bool offersTimed() const;

    // The rows of the list shown: MokuanID, ItemID, ItemName, UnitID, ItemPrice,
    // isPriceByUnit.
    Dataset list;
    // Kind of the list shown: "NOR", "WAT", "SET" or "TIM".
    QString kind = QStringLiteral("NOR");

    // Builds the tree and lists the items of the first class.
    QList<ChooserNode> loadTree();
    // A node was chosen: the top nodes of items and goods change nothing.
    void select(const QString& nodeData);

    void loadNormalItems(const QString& classCode);
    void loadStockGoods(const QString& typeCode);
    void loadSets();
    void loadTimed();

private:
    // "SNMZ", a module code of the list, or empty (no filter).
    QString filterModule() const;
    QString itemFilter(const QString& alias) const;

    AppContext& m_ctx;
    QString m_purpose;
    QString m_module;
    QString m_firstClass;
};

// The unit prices of one item in one module, by price.
void openPricesByUnit(Dataset& ds, const QString& module, const QString& dishSN,
                      const QString& kind);
// Every production department.
void openProduceParts(Dataset& ds);

} // namespace korvane
