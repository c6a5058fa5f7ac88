// The clock ranking: TPubCreateTempTable classifies the served order lines of a statement
// by shift kind into Rpt_WaiterShiftTmp, and the grouped statements rank them by item
// and technician or by technician. Each station keeps its own rows of the scratch table.
#pragma once

#include "db/Db.h"

#include <QString>

namespace korvane::floor {

// A statement with its bound values.
struct WaiterStatement {
    QString sql;
    Params params;
    bool isEmpty() const { return sql.isEmpty(); }
};

class TPubCreateTempTable {
public:
    // The station's rows are those under its name (the machine name).
    TPubCreateTempTable(Db& branch, const QString& station);

    // Replaces the station's rows by one row per line the statement returns, in one
    // statement and one transaction: a statement that fails leaves the previous fill.
    // Returns the rows written. Raises DbError.
    int FillWaiterShiftTmp(const WaiterStatement& lines);

private:
    Db& m_db;
    QString m_station;
};

// Grouped by ItemName and WaiterCode, descending within each item: order 0 by count, 1 by
// clocks, 2 (ranking kind "2") by clocks and then by count.
WaiterStatement BuildItemRankingSql(int order, const QString& station);
// Grouped by WaiterCode: order 0 by count, 1 by clocks, descending.
WaiterStatement BuildWaiterRankingSql(int order, const QString& station);

// The report and the grouped statement of a ranking kind "0" to "4"; any other kind is
// taken as "0".
struct RankingChoice {
    QString templateName; // under ReportFile/Waiter/
    WaiterStatement statement;
};
RankingChoice RankingOfKind(const QString& kind, const QString& station);

} // namespace korvane::floor
