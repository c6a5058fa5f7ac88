// The demo venue's recipes and the settled lines that use them: opening a stock window
// takes the kitchen's and the tea bar's ingredients out of their stock.
#pragma once

#include <QDate>
#include <QString>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

void loadRecipeDemoRows(Db& db, const QString& root, const QDate& today);

} // namespace korvane::dbtool
