/*
 * Turns the picked conditions into a SELECT text with named parameters for the caller to run, and
 * reads the names offered as choices. Each search starts from an inclusive date range and gains
 * one equality per chosen name. The ORDER BY comes last, because the conditions are appended to
 * the end of the text.
 */
#include "QryInFrmLogic.h"

namespace korvane::finance {

namespace {

// Year first and zero-padded, so comparing these days as text orders them as dates.
QString isoDay(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Adds "AND column = :name" when the value is chosen.
void equalWhenChosen(QString& sql, Params& p, const char* column, const char* name,
                     const QString& value)
{
    // A blank choice adds neither text nor parameter, which keeps the two in step.
    if (value.trimmed().isEmpty())
        return;
    sql += QStringLiteral(" AND %1 = :%2").arg(QLatin1String(column), QLatin1String(name));
    p.insert(QLatin1String(name), value.trimmed());
}

QStringList names(Db& db, const QString& sql)
{
    QStringList list;
    QSqlQuery q = db.query(sql);
    while (q.next())
        list << q.value(0).toString();
    return list;
}

} // namespace

FinanceSearch InOutSearch(const InOutConditions& c)
{
    FinanceSearch s;
    // SUBSTR drops a time of day, so '2024-03-10 14:00' still falls within an end date of
    // 2024-03-10.
    s.sql = QStringLiteral("SELECT * FROM CW_InOutRec WHERE SUBSTR(CreateDate, 1, 10) BETWEEN :a AND :b");
    s.params = {{QStringLiteral("a"), isoDay(c.from)}, {QStringLiteral("b"), isoDay(c.to)}};
    equalWhenChosen(s.sql, s.params, "InOutTypeName", "t", c.typeName);
    equalWhenChosen(s.sql, s.params, "AccountName", "acc", c.accountName);
    equalWhenChosen(s.sql, s.params, "CheckTypeName", "ct", c.checkTypeName);
    equalWhenChosen(s.sql, s.params, "ClientName", "c", c.client);
    s.sql += QStringLiteral(" ORDER BY CreateDate DESC, BillID DESC");
    return s;
}

FinanceSearch JournalSearch(const JournalConditions& c)
{
    FinanceSearch s;
    s.sql = QStringLiteral("SELECT * FROM CW_BookOfAccount WHERE CreateDate BETWEEN :a AND :b");
    s.params = {{QStringLiteral("a"), isoDay(c.from)}, {QStringLiteral("b"), isoDay(c.to)}};
    equalWhenChosen(s.sql, s.params, "AccountName", "acc", c.accountName);
    s.sql += QStringLiteral(" ORDER BY CreateDate DESC, OpLsh DESC");
    return s;
}

QStringList CheckTypeNames(Db& db)
{
    // XianJin is let in by its id, whatever its IsSystem says.
    return names(db, QStringLiteral("SELECT CheckTypeName FROM CW_CheckoutType WHERE IsSystem = 'n'"
                                    " OR CheckTypeID = 'XianJin' ORDER BY ShowOrder, CheckTypeID"));
}

QStringList AccountNames(Db& db)
{
    return names(db, QStringLiteral("SELECT AccountName FROM CW_Account ORDER BY AccountID"));
}

QStringList InOutTypeNames(Db& db)
{
    return names(db, QStringLiteral("SELECT InOutTypeName FROM CW_InOutType ORDER BY ShowOrder,"
                                    " InOutTypeID"));
}

} // namespace korvane::finance
