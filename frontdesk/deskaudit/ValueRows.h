// Computed rows a report or a grid shows as a dataset: opened from a SELECT of bound
// values only, so the rows worked out in exact Money reach the templates as they are.
#pragma once

#include <QList>
#include <QStringList>

namespace korvane {

class Dataset;
class Db;

// Opens the dataset on the rows (text values, one per column) in their order. For the few
// rows of a sheet (payment kinds, variables): every value is a parameter.
void openValueRows(Dataset& dataset, Db& db, const QStringList& columns,
                   const QList<QStringList>& rows);

} // namespace korvane
