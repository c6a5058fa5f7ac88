// Set meals: the CY_TaoCai row sold, the groups of a food set meal (CY_TaoCaiHead) and
// the lines of both kinds (CY_TaoCaiDetail), as the two set-meal editors keep them. The
// save writes the set meal, its pending group and line and the carrying of its code into
// its groups, lines and special prices in one transaction.
#pragma once

#include "db/Dataset.h"

namespace korvane {

class AppContext;

class SetMealListLogic {
public:
    explicit SetMealListLogic(Db& db);
    Dataset qryTaoCai;
    void open();
    // The leisure editor serves the spa and foot-massage modules, the food editor the rest.
    static bool isLeisure(const QString& module) { return module == u"SN" || module == u"MZ"; }
};

class SetMealLogic {
public:
    // `meal` is the list's set-meal dataset; `food` picks the food editor's rules.
    SetMealLogic(AppContext& ctx, Dataset& meal, bool food);

    bool isFood() const { return m_food; }
    Dataset& meal() { return m_meal; }
    Dataset qryTaoCaiHead, qryTaoCaiDetail, qryMokuan, qryUnit;
    void openLookups();

    QString loadedCode, loadedName;
    void rememberLoaded();

    void NewSetMeal();
    void LoadSetMealLines();
    // The lines of the current group (food) or of the set meal (leisure).
    void showLines();
    bool anyPending() const;

    QString checkSave() const;
    QString save();
    bool lastSaveOk() const { return m_lastSaveOk; }
    void makePinyin();
    void setSubject(const QString& id, const QString& name);

    QString addGroup();
    // Deletes the current group with its lines (after the window's question).
    void deleteGroup();
    // The steps before the item chooser opens; the refusal, empty to go on.
    QString prepareAddLine();
    void addLine(const QString& id, const QString& name, const QString& kind, const QString& unit);
    void deleteLine();
    // Posts a pending line; a leisure line posts the set-meal row first.
    void postLine();
    // Deletes the set meal with its groups, lines and special prices (leisure "删除").
    void deleteSetMeal();

private:
    void writeAll();

    AppContext& m_ctx;
    Db& m_db;
    Dataset& m_meal;
    bool m_food;
    bool m_lastSaveOk = false;
};

} // namespace korvane
