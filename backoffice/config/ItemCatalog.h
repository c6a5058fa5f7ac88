// The catering and service items: the item row, its ten per-module rows, per-unit prices
// and bindings, as the item editor keeps them, with the one-transaction save and the
// cascades that carry a changed code or name into the tables that copy it.
#pragma once

#include "db/Dataset.h"

#include <QSet>
#include <functional>
#include <map>
#include <memory>

namespace korvane {

class AppContext;

namespace items {

// The module codes an item has a row for, in the order the editor loads them.
const QStringList& moduleCodes();
// Modules with a per-unit price frame and with a binding frame.
const QStringList& priceByUnitModules();
const QStringList& bindingModules();
// Modules whose tab the editor can show (KF has none).
const QStringList& tabModules();
// The item's column that says it is sold in the module ("isInSN").
QString moduleColumn(const QString& module);
// The values a new per-module row gets.
QVariantMap moduleRowDefaults(const QString& module);

bool tableExists(Db& db, const QString& table);
// A column of the venue settings row (Sys_System).
QString venueValue(AppContext& ctx, const QString& field);
// The active business modules (Sys_BuziType 'm', not stopped): code -> name.
QList<QPair<QString, QString>> activeModules(Db& db);

// The pending row of a dataset, kept so a failed transaction can put it back.
struct PendingRow {
    Dataset* dataset = nullptr;
    Dataset::State state = Dataset::State::Inactive;
    int row = -1;
    QVariantMap values;
};
PendingRow capture(Dataset& ds);
// Puts a dataset back as it was before a rolled-back save: `reopen` re-reads the stored
// rows, `locate` finds the row the capture was taken on (false: stay where reopen left).
void restore(const PendingRow& p, const std::function<void()>& reopen,
             const std::function<bool()>& locate);

} // namespace items

class ItemEditorLogic {
public:
    // `item` is the list's item dataset; the editor edits its current row.
    ItemEditorLogic(AppContext& ctx, Dataset& item);

    AppContext& ctx() { return m_ctx; }
    Dataset& item() { return m_item; }
    Dataset& moduleRow(const QString& module);
    Dataset& priceByUnit(const QString& module);
    Dataset& bindings(const QString& module);

    // Lookup lists.
    Dataset qryDishType, qryUnit, qryProducePart, qryDlProducePart, qrySnWaiterGroup,
        qryMzWaiterGroup;
    void openLookups();

    // The code and the name of the item as loaded (trimmed); the rename cascade starts
    // from them.
    QString loadedCode, loadedName;
    void rememberLoaded();

    // A new item row with its defaults, then its module rows.
    void initNewItem();
    // Opens the module rows, per-unit prices and bindings of the current item; missing
    // module rows are appended with their defaults (unsaved until the next save).
    void loadModuleRows();
    void loadPricesAndBindings(const QString& code);
    // Any dataset of the editor (item, module rows, prices, bindings) being edited.
    bool anyPending() const;

    // The first refusal of the save checks, empty when the item may be saved.
    QString checkSave();
    // Checks, then writes the item, its module rows, prices, bindings and the cascades in
    // one transaction. Returns the message to show ("保存成功!", "保存失败!" or the
    // check's); on failure nothing is stored and the window's rows stay pending.
    QString save();
    bool lastSaveOk() const { return m_lastSaveOk; }

    // The help code from the name (nothing when the name is empty).
    void makePinyin();

    // A per-unit price row for the module; the message to show, empty when added.
    QString addPriceByUnit(const QString& module);
    // A binding row for the module from a chooser result.
    void addBinding(const QString& module, const QString& id, const QString& name,
                    const QString& kind, const QString& unit);
    // Checks before the chooser of a binding opens; the message, empty when fine.
    QString checkAddBinding(const QString& module);
    void setSubject(const QString& module, const QString& id, const QString& name);

    // Moves the list's dataset; the message when refused ("请先保存，再操作!").
    QString move(int step);

    // The name of a class (empty when unknown).
    QString className(const QString& dishTypeSN);

private:
    void writeAll();
    void cascade(const QString& oldCode, const QString& newCode, const QString& newName,
                 const QString& unit);
    void reopenModuleRow(const QString& module, const QString& code);

    AppContext& m_ctx;
    Db& m_db;
    Dataset& m_item;
    std::map<QString, std::unique_ptr<Dataset>> m_module, m_prices, m_binds;
    bool m_lastSaveOk = false;
};

} // namespace korvane
