/*
 * Numbers and posts the rows of a register shared by several stations. The dataset's state changes
 * drive hold(), which notes the key and status this station read. When an update then fails,
 * postAs() compares that note with the table to tell a row moved elsewhere from a taken number or
 * a plain database error. New rows take their number from the clock and move on to a later one if
 * it is used up before they are stored.
 */
#include "RegisterBook.h"

namespace korvane {

QString clockKey(const ClockKeyFormat& format, const QDateTime& at)
{
    return format.prefix + at.toString(format.pattern);
}

QString registerStamp(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Finding a number free does not reserve it: another station can store it before this row is
// posted, which is why postAs() checks again. The step must change the formatted key, or the loop
// would test the same one forever.
QString freeClockKey(Db& db, const QString& table, const QString& column,
                     const ClockKeyFormat& format, QDateTime start, QDateTime* used)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :k").arg(table, column);
    for (;;) {
        const QString key = clockKey(format, start);
        if (db.scalar(sql, {{QStringLiteral("k"), key}}).toInt() == 0) {
            if (used)
                *used = start;
            return key;
        }
        start = start.addMSecs(format.stepMs);
    }
}

RegisterBook::RegisterBook(Dataset& rows, QString table, QString keyField, ClockKeyFormat format)
    : m_rows(rows), m_table(std::move(table)), m_keyField(std::move(keyField)),
      m_format(std::move(format))
{
    m_rows.setUpdateTarget(m_table, {m_keyField});
    // The dataset enters edit before the first field changes: what it holds then is what
    // this station read.
    m_watch = QObject::connect(&m_rows, &Dataset::stateChanged, [this](Dataset::State s) {
        if (s == Dataset::State::Edit || s == Dataset::State::Browse)
            hold();
        if (s == Dataset::State::Insert) {
            m_heldKey.clear();
            m_heldStatus.clear();
        }
    });
}

// The connection's lambda captures this and the dataset is only referenced, so it could otherwise
// call into a destroyed book.
RegisterBook::~RegisterBook()
{
    QObject::disconnect(m_watch);
}

// A row being inserted has no stored state to compare with, so it is skipped.
void RegisterBook::hold()
{
    if (m_rows.row() < 0 || m_rows.state() == Dataset::State::Insert)
        return;
    m_heldKey = m_rows.text(m_keyField);
    m_heldStatus = m_rows.text(QStringLiteral("Status"));
}

QString RegisterBook::status() const
{
    return m_rows.row() < 0 ? QString() : m_rows.text(QStringLiteral("Status"));
}

QString RegisterBook::storedStatus(const QString& key)
{
    const QVariant v = m_rows.db()->scalar(
        QStringLiteral("SELECT Status FROM %1 WHERE %2 = :k").arg(m_table, m_keyField),
        {{QStringLiteral("k"), key}});
    return v.toString();
}

bool RegisterBook::exists(const QString& key)
{
    return m_rows.db()
               ->scalar(
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :k").arg(m_table, m_keyField),
                   {{QStringLiteral("k"), key}})
               .toInt() > 0;
}

void RegisterBook::appendNumbered(const QDateTime& now)
{
    m_rows.append();
    m_generatedKey = freeClockKey(*m_rows.db(), m_table, m_keyField, m_format, now, &m_generatedAt);
    m_rows.setValue(m_keyField, m_generatedKey);
}

RegisterBook::Result RegisterBook::postAs(const QString& status)
{
    if (!m_rows.isEditing())
        m_rows.edit();
    // Written even when unchanged: the update then holds only while the row keeps it.
    m_rows.setValue(QStringLiteral("Status"), status);
    if (m_rows.state() == Dataset::State::Insert) {
        // Each pass tests the number and then tries to insert. If 09:15:02 is taken, the next pass
        // tries 09:15:03; the limit keeps this from going on endlessly.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString key = m_rows.text(m_keyField).trimmed();
            if (exists(key)) {
                // Only a generated number may be replaced. One the user typed is reported as a
                // duplicate.
                if (key != m_generatedKey)
                    return {Outcome::Duplicate, {}, {}, {}};
                // Another station stored a record started at the same moment.
                m_generatedKey =
                    freeClockKey(*m_rows.db(), m_table, m_keyField, m_format,
                                 m_generatedAt.addMSecs(m_format.stepMs), &m_generatedAt);
                m_rows.setValue(m_keyField, m_generatedKey);
                continue;
            }
            try {
                m_rows.post();
                m_generatedKey.clear();
                return {};
            } catch (const DbError& e) {
                // If the key exists now, another station stored it between the check and the
                // insert, and the next pass deals with it. Otherwise the failure has another
                // cause.
                if (!exists(key))
                    return {Outcome::Failed, {}, {}, e.message()};
            }
        }
        return {Outcome::Failed, {}, {}, QStringLiteral("no free number")};
    }
    try {
        m_rows.post();
        return {};
    } catch (const DbError& e) {
        // Looked up by the held key, since the number in the row may have been edited. A row that
        // is gone gives an empty status, which counts as moved if the held one was not empty.
        const QString stored = storedStatus(m_heldKey);
        if (stored != m_heldStatus)
            return {Outcome::Moved, {}, stored, e.message()};
        // An unchanged key is left out, as it would find the row itself.
        const QString key = m_rows.text(m_keyField).trimmed();
        if (key != m_heldKey && exists(key))
            return {Outcome::Duplicate, {}, {}, e.message()};
        return {Outcome::Failed, {}, {}, e.message()};
    }
}

// Posting the unchanged status through postAs() gives a plain save the same check against other
// stations as a move.
RegisterBook::Result RegisterBook::saveUnless(std::initializer_list<QString> refusals)
{
    for (const QString& r : refusals)
        if (!r.isEmpty())
            return refused(r);
    if (!m_rows.isEditing())
        return {};
    return postAs(status());
}

void RegisterBook::discard()
{
    m_rows.cancel();
    m_rows.refresh();
}

} // namespace korvane
