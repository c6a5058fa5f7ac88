/*
 * Turns served order lines into clock figures per technician and builds the SQL that ranks them.
 * FillWaiterShiftTmp wraps the caller's statement as subquery L and lets the database sort each
 * line into the columns named in kColumns, so the lines are not read into the program.
 * BuildItemRankingSql and BuildWaiterRankingSql total those rows with the select list shared
 * through sums, and RankingOfKind pairs one of them with its report template. The scratch table
 * links the two halves: fill it first, then run a ranking statement under the same station name.
 */
#include "WaiterShiftLogic.h"

#include <QStringList>

namespace korvane::floor {

namespace {

// Shift kind, the count column it fills, and whether its clocks are the line's units
// (an added clock) rather than units times clocks per unit.
struct ShiftColumn {
    const char* kind;
    const char* column;
    const char* oldShift; // 留牌 outside the venue is told by the line's OldShift
    // Read only when oldShift is set: true asks for that OldShift, false for anything else.
    bool outside;
};

// Each row feeds two table columns, the name as it stands for units and the name plus ZS for
// clocks. A row added here also needs its ZS name in sums, which lists those by hand.
const ShiftColumn kColumns[] = {
    {"轮钟", "LunZhongClock", nullptr, false},
    {"跳牌", "Jump", nullptr, false},
    {"Call钟", "CallClock", nullptr, false},
    {"点钟", "PointClock", nullptr, false},
    {"留牌", "CnStake", "场外留牌", false},
    {"留牌", "CwStake", "场外留牌", true},
    {"轮钟加钟", "AddClock", nullptr, false},
    {"跳牌加钟", "JumpAddClock", nullptr, false},
    {"点钟加钟", "DzAddClock", nullptr, false},
    {"Call钟加钟", "KzAddClock", nullptr, false},
    {"留牌加钟", "CnStakeAddClock", "场外留牌加钟", false},
    {"留牌加钟", "CwStakeAddClock", "场外留牌加钟", true},
};

// There is no ELSE, so a line of another shift kind gets NULL clocks. With Number 2 and
// ShiftClockNumber 1.5, 轮钟 gives 2 * 1.5 = 3 clocks, while 轮钟加钟 gives 2.
const QString kClocks = QStringLiteral(
    "CASE WHEN L.NowShift IN ('轮钟', '跳牌', 'Call钟', '留牌', '点钟') "
    "THEN COALESCE(L.Number, 0) * COALESCE(L.ShiftClockNumber, 0) "
    "WHEN L.NowShift IN ('轮钟加钟', '跳牌加钟', '点钟加钟', 'Call钟加钟', '留牌加钟') "
    "THEN COALESCE(L.Number, 0) END");

// COALESCE turns a NULL OldShift into an empty string, so a 留牌 line without one lands in the
// CnStake column. A bare <> against NULL would put it in neither column.
QString whenOf(const ShiftColumn& c)
{
    QString when = QStringLiteral("L.NowShift = '%1'").arg(QString::fromUtf8(c.kind));
    if (c.oldShift)
        when += c.outside ? QStringLiteral(" AND COALESCE(L.OldShift, '') = '%1'").arg(QString::fromUtf8(c.oldShift))
                          : QStringLiteral(" AND COALESCE(L.OldShift, '') <> '%1'").arg(QString::fromUtf8(c.oldShift));
    return when;
}

QString sums()
{
    QStringList s;
    for (const char* c : {"LunZhongClockZS", "PointClockZS", "CallClockZS", "CnStakeZS", "CwStakeZS", "JumpZS",
                          "AddClockZS", "JumpAddClockZS", "DzAddClockZS", "KzAddClockZS", "CnStakeAddClockZS",
                          "CwStakeAddClockZS", "PayMoney", "FeeMoney", "ShiftNumber"})
        s << QStringLiteral("SUM(COALESCE(%1, 0)) AS %1").arg(QLatin1String(c));
    s << QStringLiteral("SUM(COALESCE(PayMoney, 0) + COALESCE(FeeMoney, 0)) AS SumMoney");
    // A line fills at most one of these unit columns and leaves the others NULL, and one NULL term
    // would make its whole sum NULL, hence the COALESCE on each. A 轮钟 line of 2 and a 点钟 line of 1
    // give ShiftTimes 3.
    QStringList counts;
    for (const ShiftColumn& c : kColumns)
        counts << QStringLiteral("COALESCE(%1, 0)").arg(QLatin1String(c.column));
    s << QStringLiteral("SUM(%1) AS ShiftTimes").arg(counts.join(QStringLiteral(" + ")));
    return s.join(QStringLiteral(", "));
}

} // namespace

TPubCreateTempTable::TPubCreateTempTable(Db& branch, const QString& station) : m_db(branch), m_station(station)
{
}

int TPubCreateTempTable::FillWaiterShiftTmp(const WaiterStatement& lines)
{
    // Columns and values pair up by position, so an entry added to one list needs its partner at
    // the same place in the other.
    QStringList columns = {QStringLiteral("Station"),    QStringLiteral("ItemCode"),  QStringLiteral("ItemName"),
                           QStringLiteral("WaiterCode"), QStringLiteral("WaiterName"), QStringLiteral("AdminCode"),
                           QStringLiteral("AdminName"),  QStringLiteral("PayMoney"),  QStringLiteral("FeeMoney"),
                           QStringLiteral("ShiftNumber")};
    QStringList values = {QStringLiteral(":station"),
                          QStringLiteral("L.DishSN"),
                          QStringLiteral("L.DishName"),
                          QStringLiteral("L.WaiterCode"),
                          QStringLiteral("L.WaiterName"),
                          QStringLiteral("L.AdminCode"),
                          QStringLiteral("L.AdminName"),
                          QStringLiteral("COALESCE(L.WaiterPayMoney, 0) * COALESCE(L.Number, 0)"),
                          QStringLiteral("L.FeeMoney"),
                          kClocks};
    for (const ShiftColumn& c : kColumns) {
        const QString when = whenOf(c);
        columns << QLatin1String(c.column) << QLatin1String(c.column) + QStringLiteral("ZS");
        values << QStringLiteral("CASE WHEN %1 THEN L.Number END").arg(when)
               << QStringLiteral("CASE WHEN %1 THEN %2 END").arg(when, kClocks);
    }
    Params params = lines.params;
    // The caller's statement runs inside the INSERT and shares its binds, so it must not use
    // :station with another meaning.
    params.insert(QStringLiteral("station"), m_station);
    Db::Transaction tx(m_db);
    // The delete has to come first, since it would otherwise take the new rows as well.
    m_db.exec(QStringLiteral("DELETE FROM Rpt_WaiterShiftTmp WHERE Station = :station"),
              {{QStringLiteral("station"), m_station}});
    // The three texts go into one arg call, which fills the places in a single pass. Chained calls
    // would also replace a %1 that happened to stand in the caller's SQL.
    const int written = m_db.exec(QStringLiteral("INSERT INTO Rpt_WaiterShiftTmp (%1) SELECT %2 FROM (%3) L")
                                      .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                                           lines.sql),
                                  params);
    tx.commit();
    return written;
}

WaiterStatement BuildItemRankingSql(int order, const QString& station)
{
    // WaiterCode comes last to settle ties, so equal figures keep one order from run to run.
    const QString by = order == 0   ? QStringLiteral(" ORDER BY ItemName, ShiftTimes DESC, WaiterCode")
                       : order == 1 ? QStringLiteral(" ORDER BY ItemName, ShiftNumber DESC, WaiterCode")
                                    : QStringLiteral(" ORDER BY ItemName, ShiftNumber DESC, ShiftTimes DESC, WaiterCode");
    return {QStringLiteral("SELECT ItemName, WaiterCode, MAX(WaiterName) AS WaiterName, %1 FROM Rpt_WaiterShiftTmp "
                           "WHERE Station = :station GROUP BY ItemName, WaiterCode")
                    .arg(sums()) +
                by,
            {{QStringLiteral("station"), station}}};
}

WaiterStatement BuildWaiterRankingSql(int order, const QString& station)
{
    const QString by = order == 0 ? QStringLiteral(" ORDER BY ShiftTimes DESC, WaiterCode")
                                  : QStringLiteral(" ORDER BY ShiftNumber DESC, WaiterCode");
    // Grouping by code alone with MAX on the name keeps a technician on one row even if the lines
    // carry different names.
    return {QStringLiteral("SELECT WaiterCode, MAX(WaiterName) AS WaiterName, %1 FROM Rpt_WaiterShiftTmp "
                           "WHERE Station = :station GROUP BY WaiterCode")
                    .arg(sums()) +
                by,
            {{QStringLiteral("station"), station}}};
}

RankingChoice RankingOfKind(const QString& kind, const QString& station)
{
    if (kind == u"3" || kind == u"4")
        return {QStringLiteral("WaiterServerRows.kvr"), BuildWaiterRankingSql(kind == u"3" ? 0 : 1, station)};
    // Item kinds map straight to orders, "2" giving order 2, while "3" and "4" above become
    // technician orders 0 and 1.
    const int order = kind == u"1" ? 1 : kind == u"2" ? 2 : 0;
    return {QStringLiteral("WaiterServerRowsOfItem.kvr"), BuildItemRankingSql(order, station)};
}

} // namespace korvane::floor
