// The ticket office's takeaway centre in the demo venue: its dishes and bar drinks, a dish
// that brings a free drink and a soup, a held bill and a bill settled today.
#pragma once

#include <QDate>
#include <QString>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

void addTakeawayDemoRows(Db& db, const QString& root, const QDate& day);

} // namespace korvane::dbtool
