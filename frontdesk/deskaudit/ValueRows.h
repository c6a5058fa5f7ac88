// Computed rows a report or a grid shows as a dataset, opened in the program without a
// statement, so the rows worked out in exact Money reach the templates as they are.
#pragma once

#include <QList>
#include <QStringList>

namespace korvane {

class Dataset;
class Db;

// Opens the dataset on the rows (text values, one per column, after RowNo from 0) in their
// order. For the few rows of a sheet (payment kinds, variables).
void openValueRows(Dataset& dataset, Db& db, const QStringList& columns,
                   const QList<QStringList>& rows);

} // namespace korvane
