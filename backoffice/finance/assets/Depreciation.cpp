/*
 * Accrues one month's depreciation on the asset cards and opens the resulting log rows or their
 * sums. The run locks the cards, works out their amounts with MonthlyDepreciationAmount, looks for
 * the month in the log and then writes card and log row in one transaction. The AppContext
 * versions supply the branch database, clock, operator and message. The two Open functions go
 * through openMonth, which borrows the query window's statements, so the month text the run stores
 * must keep the form those statements compare.
 */
#include "Depreciation.h"

#include "AssetsLogic.h"
#include "app/AppContext.h"
#include "db/Dataset.h"
#include "db/Money.h"
#include "ui/BaseWindowParts.h"

#include <QSqlQuery>
#include <QVariant>

namespace korvane {


// The result is an unrounded double; *amount is 0 whenever false is returned, so a caller may read
// it either way.
bool MonthlyDepreciationAmount(const CardValues& c, double* amount)
{
    *amount = 0;
    if (c.zjType == u"不计提折旧")
        return false;
    const int left = c.expectedMonths - c.usedMonths;
    // Ends the accrual once the used months reach the expected ones, and keeps the division below
    // from meeting 0.
    if (left <= 0)
        return false;
    // Basis "0" takes a fixed share of the cost: 10000 at 0.95/60 gives 158.33. Any other basis
    // spreads the net value over the months left: 8000 at a residual rate of 0.05 with 50 months
    // left gives 0.95 * 8000 / 50 = 152.
    if (c.zjMode == u"0")
        *amount = c.cost * c.monthlyRate;
    else
        *amount = (1 - c.residualRate) * c.net / left;
    return true;
}

bool AccrueMonthlyDepreciation(Db& db, const QDateTime& now, const QString& operatorName)
{
    // Month and day come from the same `now`, so a run around midnight cannot log a day outside
    // its month.
    const QString month = now.toString(QStringLiteral("yyyy-MM"));
    const QString today = now.toString(QStringLiteral("yyyy-MM-dd"));
    Db::Transaction tx(db);
    // Taking the cards first makes a second station wait here until the first has
    // committed; the test below then sees that station's log rows.
    QSqlQuery cards = db.selectForUpdate(
        QStringLiteral("SELECT CardCode, ZcCode, ZcName, DepartmentSN, DepartmentName, ZJKeMuID,"
                       " ZJKeMuName, ZcZjType, ZcZjMode, ZcRzYz, ZcJz, ZcLjZj, YjJczRate,"
                       " YjUseMonth, UseMonth, MonthZjRate FROM ZC_CardDetail"
                       " WHERE COALESCE(ZcZjType, '') <> '不计提折旧' ORDER BY CardCode"));
    struct Row {
        QString cardCode;
        Money lj, amount;
        Money cost;
        int used;
        QStringList log; // ZcCode, ZcName, DepartmentSN, DepartmentName, ZJKeMuID, ZJKeMuName
    };
    // The amounts are collected before anything is written, so the month test below can still
    // leave with no card changed.
    QList<Row> rows;
    while (cards.next()) {
        CardValues v;
        v.zjType = cards.value(7).toString();
        v.zjMode = cards.value(8).toString();
        v.cost = cards.value(9).toDouble();
        v.net = cards.value(10).toDouble();
        v.residualRate = cards.value(12).toDouble();
        v.expectedMonths = cards.value(13).toInt();
        v.usedMonths = cards.value(14).toInt();
        v.monthlyRate = cards.value(15).toDouble();
        double amount = 0;
        if (!MonthlyDepreciationAmount(v, &amount))
            continue;
        Row r;
        r.cardCode = cards.value(0).toString();
        r.cost = Money::fromVariant(cards.value(9));
        r.lj = Money::fromVariant(cards.value(11));
        // Converted to Money once, so the card's accumulated value and the log row carry the same
        // amount.
        r.amount = Money::fromDouble(amount);
        r.used = v.usedMonths;
        // Columns 1 to 6 become log[0] to log[5]; the insert below reads them by position, so the
        // SELECT order must change together with both.
        for (int i = 1; i <= 6; ++i)
            r.log << cards.value(i).toString();
        rows.append(r);
    }
    if (db.scalar(QStringLiteral("SELECT 1 FROM ZC_ZheJiuLog WHERE ZJMonth = :m LIMIT 1"),
                  {{QStringLiteral("m"), month}})
            .isValid())
        return false;
    for (const Row& r : rows) {
        // The net value is derived from cost less the new accumulated value, not from the old net
        // value: 10000 with 2000 accrued and 158.33 added gives 2158.33 and 7841.67.
        const Money lj = r.lj + r.amount;
        db.exec(QStringLiteral("UPDATE ZC_CardDetail SET ZcLjZj = :lj, ZcJz = :jz, UseMonth = :u"
                               " WHERE CardCode = :c"),
                {{QStringLiteral("lj"), lj.toSqlValue()},
                 {QStringLiteral("jz"), (r.cost - lj).toSqlValue()},
                 {QStringLiteral("u"), r.used + 1},
                 {QStringLiteral("c"), r.cardCode}});
        // The log's key (asset, month) refuses a second row should two runs ever meet.
        db.exec(QStringLiteral("INSERT INTO ZC_ZheJiuLog (ZcCode, ZcName, DepartmentSN,"
                               " DepartmentName, ZJKeMuID, ZJKeMuName, ZJMonth, ZJMoney,"
                               " CreateDate, Operator) VALUES (:code, :name, :dsn, :dname, :km,"
                               " :kmName, :m, :money, :d, :op)"),
                {{QStringLiteral("code"), r.log[0]},
                 {QStringLiteral("name"), r.log[1]},
                 {QStringLiteral("dsn"), r.log[2]},
                 {QStringLiteral("dname"), r.log[3]},
                 {QStringLiteral("km"), r.log[4]},
                 {QStringLiteral("kmName"), r.log[5]},
                 {QStringLiteral("m"), month},
                 {QStringLiteral("money"), r.amount.toSqlValue()},
                 {QStringLiteral("d"), today},
                 {QStringLiteral("op"), operatorName}});
    }
    tx.commit();
    return true;
}

bool AccrueMonthlyDepreciation(AppContext& ctx)
{
    return AccrueMonthlyDepreciation(ctx.branch(), ctx.clock().now(),
                                     operatorSetting(ctx, QStringLiteral("EmployeName")));
}

bool RunMonthlyDepreciation(AppContext& ctx)
{
    const bool accrued = AccrueMonthlyDepreciation(ctx);
    ctx.prompt().warn(accrued ? QStringLiteral("本期计提折旧成功!")
                              : QStringLiteral("本期已经计提折旧!"));
    return accrued;
}

namespace {
void openMonth(Dataset& rows, Db& db, const QString& month, bool sums)
{
    // The same month as both ends of the range selects that month alone; the empty kind and asset
    // number set no further filter.
    const AssetQueryInput in{QStringLiteral("ZheJiu"), month, month, {}, {}};
    const AssetStatement st = sums ? AssetQuery::sums(in) : AssetQuery::build(in);
    rows.setDb(&db);
    rows.close();
    rows.open(st.sql, st.params);
}
} // namespace

void OpenDepreciationLog(Dataset& rows, Db& db, const QString& month)
{
    openMonth(rows, db, month, false);
}

void OpenDepreciationSums(Dataset& rows, Db& db, const QString& month)
{
    openMonth(rows, db, month, true);
}

} // namespace korvane
