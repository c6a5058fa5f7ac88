// The demo venue's fixed assets: a category tree, the acquisition and reduction modes and
// usage states, ten cards on both depreciation bases, last month accrued, a change of
// cost and a scrapped asset.
#pragma once

#include <QDate>
#include <QString>

namespace korvane {

class Db;

void loadAssetsDemoRows(Db& db, const QString& root, const QDate& today);

} // namespace korvane
