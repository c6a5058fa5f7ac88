// Bar items: the CK_Goods row marked as bar goods, its ten per-module price rows
// (CK_WaterPrice) and its bindings, as the bar-item editor keeps them; and the bar-item
// list's type tree, goods and module prices. The save writes the goods row, the price rows,
// the bindings and the cascade of a changed code or name in one transaction.
#pragma once

#include "db/Dataset.h"

#include <map>
#include <memory>

namespace korvane {

class AppContext;

namespace items {
struct PendingRow;
}

namespace bar {

// The modules with a price row, in the order the editor saves them.
const QStringList& modules();
// The modules with a tab (all but KF) and with bindings.
const QStringList& tabModules();
const QStringList& bindingModules();
// The goods column that says the item is sold in the module ("isInSN").
QString flagColumn(const QString& module);
// What a new price row holds.
QVariantMap priceDefaults(const QString& module, const QString& hotelId);

} // namespace bar

class BarItemLogic {
public:
    // `goods` is the list's goods dataset; the editor edits its current row.
    BarItemLogic(AppContext& ctx, Dataset& goods);

    Dataset& goods() { return m_goods; }
    Dataset& price(const QString& module);
    Dataset& bindings(const QString& module);

    Dataset qryUnit, qryGoodsType, qryProducePart, qryDlProducePart;
    void openLookups();

    // Code and name of the row as shown (trimmed); the cascade starts from them.
    QString loadedCode, loadedName;
    void rememberLoaded();

    void NewBarItem();
    void LoadModulePrices();
    bool anyPending() const;

    QString checkSave() const;
    // Checks, then writes everything in one transaction: the message to show. On a
    // failure nothing is stored and the window's rows are put back, still pending.
    QString save();
    bool lastSaveOk() const { return m_lastSaveOk; }

    void makePinyin();
    // The message when refused, empty when the binding was added (or the chooser gave
    // nothing).
    QString checkAddBinding() const;
    void addBinding(const QString& module, const QString& id, const QString& name,
                    const QString& kind, const QString& unit);
    void removeBinding(const QString& module);
    void setSubject(const QString& module, const QString& id, const QString& name);
    // Moves the list's dataset; the message when refused.
    QString move(int step);
    QString goodsTypeName(const QString& typeId) const;

private:
    void openPrice(const QString& module, const QString& code);
    void openBindings(const QString& module, const QString& code);
    void writeAll();
    void putBack(const QList<items::PendingRow>& pending, const QString& oldCode);

    AppContext& m_ctx;
    Db& m_db;
    Dataset& m_goods;
    std::map<QString, std::unique_ptr<Dataset>> m_prices, m_binds;
    bool m_lastSaveOk = false;
};

class BarItemListLogic {
public:
    explicit BarItemListLogic(Db& db);

    Dataset qryItem;
    Dataset qryPrice;
    struct Type {
        QString code, name;
    };
    QList<Type> ItemTypeTree();
    QString currentType, currentTypeName;
    void LoadTypeGoods(const QString& type);
    void LoadModulePriceList();
    // False while a type is being loaded, so the prices follow only real moves.
    bool loaded = false;

private:
    Db& m_db;
};

} // namespace korvane
