// Pieces the item, bar-goods and venue editors share: the item chooser and the report
// subject picker with their results, the bound-item grid's columns, the report window.
#pragma once

#include "db/DatasetModel.h"

#include <QString>
#include <functional>
#include <utility>

class QMenu;
class QWidget;

namespace korvane {

class AppContext;
class Db;

namespace items {

struct ChosenItem {
    QString id, name, typeFlag, unit;
    QString module; // the module the chooser ended on
};

// The item chooser of the module (and the purpose it is asked for); an empty id when
// nothing was chosen.
ChosenItem chooseItem(AppContext& ctx, QWidget* parent, const QString& module,
                      const QString& purpose = {});
// The report subject picker; {id, name}, both empty when nothing was chosen.
std::pair<QString, QString> chooseReportSubject(AppContext& ctx, QWidget* parent);
// Bound items: code, name and unit read-only, the quantity, and the operation picked from
// "赠送", "减少" (only where bindings may cancel) and "销售".
QList<GridColumn> bindingColumns(bool withCancel);
// The shared report window on the code and key.
void showReport(AppContext& ctx, QWidget* parent, const QString& code, const QString& key);

// The item lists' print menu (PrintMenu): an action a module (mnuPrint<code>), hidden until
// showActiveModules; `print` gets the module's code.
QMenu* modulePrintMenu(QWidget* owner, const std::function<void(const QString& module)>& print);
// Shows the menu's actions of the venue's active modules, under the modules' names.
void showActiveModules(Db& db, QMenu* menu);

} // namespace items
} // namespace korvane
