// Rows the fixed-asset tests build on: cards with the values a case needs, and a failure
// the database raises while a statement runs (a trigger, so the program's own code runs
// unchanged up to it).
#pragma once

#include "db/Db.h"

#include <QString>

namespace korvane::test {

// The field order matters: tests fill this struct by position, so a new field belongs at the end,
// as `residual` does.
struct CardRow {
    QString code;
    QString zjType = QStringLiteral("平均年限法");
    QString mode = QStringLiteral("0");
    double cost = 0, lj = 0, net = 0, residualRate = 0, monthlyRate = 0;
    int months = 0, used = 0;
    QString typeCode = QStringLiteral("001");
    QString accountDate;
    double residual = 0;
};

// Writes the values as given and derives none, so a case that needs a consistent card must pass
// net as cost less lj itself. The card number is "K" plus the asset number (A01 gives KA01), which
// keeps the two keys distinguishable.
inline void addCard(Db& db, const CardRow& c)
{
    db.exec("INSERT INTO ZC_CardDetail (CardCode, ZcCode, ZcName, ZcTypeCode, ZcZjType, ZcZjMode,"
            " ZcRzYz, ZcLjZj, ZcJz, YjJcz, YjJczRate, YjUseMonth, UseMonth, MonthZjRate,"
            " DepartmentSN, DepartmentName, ZJKeMuID, ZJKeMuName, Accountdate, addModeName)"
            " VALUES (:card, :code, :name, :type, :zjType, :mode, :cost, :lj, :net, :res, :rate,"
            " :months, :used, :monthly, '004', '财务部', '1602', '累计折旧', :day, '购入')",
            {{"card", "K" + c.code}, {"code", c.code}, {"name", "资产" + c.code},
             {"type", c.typeCode}, {"zjType", c.zjType}, {"mode", c.mode}, {"cost", c.cost},
             {"lj", c.lj}, {"net", c.net}, {"res", c.residual}, {"rate", c.residualRate},
             {"months", c.months}, {"used", c.used}, {"monthly", c.monthlyRate},
             {"day", c.accountDate}});
}

// While it lives, `statement` ("INSERT", "UPDATE") on the table fails for rows whose
// ZcCode is `zcCode`.
class FailingStatement {
public:
    // The trigger name is fixed, so one database can hold one of these at a time.
    FailingStatement(Db& db, const QString& statement, const QString& table, const QString& zcCode)
        : m_db(db), m_table(table)
    {
        // SQLite takes the condition in the trigger itself; ABORT undoes the failing statement but
        // leaves an open transaction to the caller.
        if (db.driver() == DbDriver::Sqlite) {
            db.exec(QStringLiteral("CREATE TRIGGER zc_injected BEFORE %1 ON %2 WHEN NEW.ZcCode = '%3'"
                                   " BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                        .arg(statement, table, zcCode));
        } else {
            // PostgreSQL needs a function for the trigger to call, created first; RETURN NEW lets
            // the rows of other assets through.
            db.exec(QStringLiteral("CREATE FUNCTION zc_injected() RETURNS trigger AS $$ BEGIN"
                                   " IF NEW.ZcCode = '%1' THEN RAISE EXCEPTION 'injected failure';"
                                   " END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                        .arg(zcCode));
            db.exec(QStringLiteral("CREATE TRIGGER zc_injected BEFORE %1 ON %2 FOR EACH ROW"
                                   " EXECUTE FUNCTION zc_injected()")
                        .arg(statement, table));
        }
    }
    ~FailingStatement()
    {
        if (m_db.driver() == DbDriver::Sqlite) {
            m_db.exec(QStringLiteral("DROP TRIGGER zc_injected"));
        } else {
            // The trigger goes before the function, because PostgreSQL refuses to drop a function
            // a trigger still depends on.
            m_db.exec(QStringLiteral("DROP TRIGGER zc_injected ON %1").arg(m_table));
            m_db.exec(QStringLiteral("DROP FUNCTION zc_injected()"));
        }
        // Statements cached while the trigger existed are dropped along with it.
        m_db.clearStatementCache();
    }

private:
    // Held by reference and used in the destructor, so the database must outlive this object.
    Db& m_db;
    QString m_table;
};

} // namespace korvane::test
