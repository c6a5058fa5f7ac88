/*
 * Loads the journal's lines into a caller's dataset and the document types into a list, building
 * each SQL text from a fixed part and an optional filter.
 */
#include "BookOfAccountLogic.h"

#include "InOutRecLogic.h"

namespace korvane::finance {

void OpenJournal(Dataset& lines, const QDate& from, const QDate& to, const QString& typeId)
{
    QString sql = QStringLiteral("SELECT * FROM CW_BookOfAccount WHERE CreateDate BETWEEN :a AND :b");
    Params p{{QStringLiteral("a"), from.toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("b"), to.toString(QStringLiteral("yyyy-MM-dd"))}};
    // The clause and its parameter are added together, so an empty type id leaves just :a and :b
    // to bind.
    if (!typeId.isEmpty()) {
        sql += QStringLiteral(" AND InOutTypeID = :t");
        p.insert(QStringLiteral("t"), typeId);
    }
    lines.close();
    // ORDER BY must follow the optional clause; OpLsh settles the order of lines with the same
    // CreateDate.
    lines.open(sql + QStringLiteral(" ORDER BY CreateDate, OpLsh"), p);
}

QList<TypeNode> InOutTypeNodes(Db& db, bool writtenHere)
{
    // The excluded types go in as text, not as a bound value, so TypesWrittenElsewhere() must give
    // a list that is valid inside IN (...).
    const QString where = writtenHere
                              ? QStringLiteral(" WHERE InOutTypeID NOT IN (%1)").arg(TypesWrittenElsewhere())
                              : QString();
    QList<TypeNode> nodes;
    QSqlQuery q = db.query(QStringLiteral("SELECT InOutTypeID, InOutTypeName FROM CW_InOutType") +
                           where + QStringLiteral(" ORDER BY ShowOrder, InOutTypeID"));
    while (q.next())
        nodes << TypeNode{q.value(0).toString(), q.value(1).toString()};
    return nodes;
}

} // namespace korvane::finance
