// Reading the item catalogue for the item list and the ingredients window: classes, the
// items of a class, an item's module rows, recipes.
#pragma once

#include "db/Dataset.h"

namespace korvane {

class AppContext;

struct ItemClass {
    QString code;
    QString name;
};

// Active classes (not stopped) by display order.
QList<ItemClass> activeItemClasses(Db& db);

class ItemListLogic {
public:
    explicit ItemListLogic(AppContext& ctx);

    Dataset qryItem;       // the items of the current class; the editor edits it
    Dataset qryMokuanItem; // the current item's module rows
    QString currentClass, currentClassName;

    void showItems(const QString& classCode);
    // The module rows of the current item: modules it is ticked for that are active.
    void showModuleRows();

private:
    AppContext& m_ctx;
};

class IngredientsLogic {
public:
    explicit IngredientsLogic(AppContext& ctx);

    Dataset qryItemDetail;    // items of the class with a recipe
    Dataset qryDishDatum;     // the current item's recipe rows
    Dataset qryUnitTransform; // every unit conversion
    QString currentKind = QStringLiteral("NOR");

    void openUnits();
    void showClassItems(const QString& classCode);
    void loadRecipe();
    // Appends a recipe row for a good, after a pending row was posted (postPending); the
    // refusal of that post, with nothing added. A good that is not there adds nothing.
    QString addIngredient(const QString& goodsId);
    // Refuses a row without a unit with "请输入配料单位!" (returned), else stamps the flags.
    QString beforePost();
    // Sets the unit from the chosen conversion and posts; the messages to show.
    QStringList saveIngredient(const QString& keyId);
    // Posts a pending row as the save does, with the conversion the row holds: the
    // refusal ("请输入配料单位!") or "保存失败!", the row left in edit; empty when posted
    // or nothing was pending.
    QString postPending();

private:
    AppContext& m_ctx;
};

} // namespace korvane
