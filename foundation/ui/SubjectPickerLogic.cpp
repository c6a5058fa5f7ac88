/*
 * Loads code-keyed tables as trees and keeps the one node the operator has chosen. Both public
 * loaders go through loadTree, which starts the recursion at an empty root code. In the picker,
 * click records the choice and whether it is a last-level subject, and confirm later judges that
 * record without asking the database again.
 */
#include "SubjectPickerLogic.h"

#include "db/Db.h"

namespace korvane {

namespace {

// A child's code is its parent's code plus four characters. From the empty root the length is 4
// and the pattern is just %, from 0001 it is 8 with 0001%. A 16-character node would need 20,
// which ends the recursion.
void loadChildren(Db& db, const QString& table, const QString& key, const QString& textSql,
                  FinanceNode& node)
{
    const int length = node.code.size() + 4;
    if (length > 16)
        return;
    // One query per node, for its children; the trees are small.
    QSqlQuery q =
        db.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 LIKE :p AND "
                                "LENGTH(%1) = :n ORDER BY %1")
                     .arg(key, textSql, table),
                 {{QStringLiteral("p"), node.code + u'%'}, {QStringLiteral("n"), length}});
    // Read the level whole first: PostgreSQL drops an open result when the next query runs.
    while (q.next())
        node.children << FinanceNode{q.value(0).toString(), q.value(1).toString(), {}};
    q.finish();
    for (FinanceNode& child : node.children)
        loadChildren(db, table, key, textSql, child);
}

QList<FinanceNode> loadTree(Db& db, const QString& table, const QString& key,
                            const QString& textSql)
{
    FinanceNode root;
    // The root is only a holder with an empty code; its children are the top level.
    loadChildren(db, table, key, textSql, root);
    return root.children;
}

} // namespace

QList<FinanceNode> LoadSubjectTree(Db& db, bool withSubjectCode)
{
    // In SQL a NULL on either side of || makes the whole text NULL, so such a node shows an empty
    // text.
    return loadTree(db, QStringLiteral("CW_CwKm"), QStringLiteral("KeMuTreeID"),
                    withSubjectCode ? QStringLiteral("KeMuID || ' ' || KeMuName")
                                    : QStringLiteral("KeMuName"));
}

QList<FinanceNode> LoadSummaryTree(Db& db)
{
    return loadTree(db, QStringLiteral("CW_zhaiYaoBiao"), QStringLiteral("ZhaiYaoID"),
                    QStringLiteral("ZhaiYaoName"));
}

SubjectPickerLogic::SubjectPickerLogic(Db& db, const QString& mode) : m_db(db), m_mode(mode) {}

void SubjectPickerLogic::click(const QString& code, const QString& text)
{
    chosenCode = code;
    chosenText = text;
    // Reset before the lookup, so the flag of the previous node cannot carry over to this one.
    m_lastNode = false;
    if (m_mode != u"km")
        return;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT isLastNode FROM CW_CwKm WHERE KeMuTreeID = :c"),
                             {{QStringLiteral("c"), code}});
    // A subject that is no longer in the table leaves nothing chosen.
    if (!q.next()) {
        clear();
        return;
    }
    m_lastNode = q.value(0).toString() == u"y";
}

// Only mode km refuses, and only for a chosen node not marked y. An empty choice passes, so the
// caller has to handle an empty chosenCode itself.
QString SubjectPickerLogic::confirm() const
{
    if (m_mode == u"km" && !chosenCode.isEmpty() && !m_lastNode)
        return chosenText + QStringLiteral("不是计帐明细!");
    return {};
}

void SubjectPickerLogic::clear()
{
    chosenCode.clear();
    chosenText.clear();
    m_lastNode = false;
}

} // namespace korvane
