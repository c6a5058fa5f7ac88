/*
 * Collects search conditions as SQL terms with named placeholders and keeps their values apart, so
 * the texts from where() and the values from params() must go into the same query.
 */
#include "RegisterSearch.h"
#include "services/TextServices.h"

namespace korvane {

QString RegisterSearch::next()
{
    return QStringLiteral("s%1").arg(m_params.size());
}

void RegisterSearch::equals(const QString& column, const QString& value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return;
    const QString p = next();
    m_terms << QStringLiteral("%1 = :%2").arg(column, p);
    m_params.insert(p, v);
}

void RegisterSearch::dateRange(const QString& column, const QString& from, const QString& to)
{
    // Each name is stored before the next is asked for, because next() numbers by the count of
    // stored values: from an empty search this gives s0, then s1.
    const QString a = next();
    m_params.insert(a, from);
    const QString b = next();
    m_params.insert(b, to);
    m_terms << QStringLiteral("SUBSTR(%1, 1, 10) BETWEEN :%2 AND :%3").arg(column, a, b);
}

void RegisterSearch::contains(const QString& column, const QString& text)
{
    const QString v = text.trimmed();
    if (v.isEmpty())
        return;
    const QString p = next();
    m_terms << QStringLiteral("%1 LIKE :%2 ESCAPE '!'").arg(column, p);
    m_params.insert(p, LikeContaining(v));
}

QString RegisterSearch::where() const
{
    return m_terms.isEmpty() ? QStringLiteral("1 = 1") : m_terms.join(QStringLiteral(" AND "));
}

} // namespace korvane
