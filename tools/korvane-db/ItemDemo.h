// The demo venue's item catalogue: classes, units, departments, technician queues, items
// with their module rows, a timed tea room and a special price.
#pragma once

class QString;

namespace korvane {

class Db;

void loadItemDemoRows(Db& db, const QString& hotelId);

} // namespace korvane
