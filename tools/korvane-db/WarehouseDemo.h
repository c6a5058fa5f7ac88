// The demo venue's warehouse: units and recipe conversions, goods types and goods,
// providers with their price lists, and purchases audited through the posting engine.
#pragma once

#include <QString>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

void loadWarehouseDemoRows(Db& db, const QString& root);

} // namespace korvane::dbtool
