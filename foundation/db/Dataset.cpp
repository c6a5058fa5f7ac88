/*
 * Holds a query's whole result in memory, with a cursor, and writes changes back one row at a
 * time. open() fills the rows; edit() or append() starts a change, setValue() alters only the
 * memory copy, and post() turns it into an UPDATE or INSERT, while cancel() undoes it. The values
 * as read are kept beside the row and become conditions of the UPDATE, so a row changed elsewhere
 * raises StaleRow and is not overwritten. Moving to another row posts a pending edit first.
 * setUpdateTarget() must have named the table and key before anything can be updated or deleted.
 */
#include "Dataset.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <algorithm>

namespace korvane {

namespace {
// In Qt 6 a QVariant holding a null QString does not itself report null, so the string is asked as
// well.
bool isNullOriginal(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return true;
    if (v.typeId() == QMetaType::QString)
        return v.toString().isNull();
    return false;
}

// A condition that the column still holds what this dataset read, or another station's
// change of it would be overwritten or deleted unseen.
void requireAsRead(const QString& column, const QVariant& o, const QString& holder,
                   QStringList& where, Params& params)
{
    // In SQL "= NULL" is never true, so a null needs a condition of its own, without a parameter.
    if (isNullOriginal(o)) {
        where << column + QStringLiteral(" IS NULL");
    } else if (o.typeId() == QMetaType::Double || o.typeId() == QMetaType::Float) {
        // SQLite keeps NUMERIC as a double: compare to the fourth decimal.
        where << QStringLiteral("ABS(%1 - :%2) < 0.00005").arg(column, holder);
        // Read as 12.30, a column now holding 12.3001 is off by 0.0001 and fails; a rounding tail
        // in the last digits passes.
        params.insert(holder, o);
    } else {
        where << column + QStringLiteral(" = :") + holder;
        params.insert(holder, o);
    }
}
} // namespace

Dataset::Dataset(Db* db, QObject* parent) : QObject(parent), m_db(db) {}

// Only stores the statement; it runs at the next open().
void Dataset::setSql(const QString& sql, const Params& params)
{
    m_sql = sql;
    m_params = params;
}

int Dataset::fieldIndex(const QString& name) const
{
    return m_index.value(name.toLower(), -1);
}

void Dataset::open(const QString& sql, const Params& params)
{
    setSql(sql, params);
    open();
}

void Dataset::openEmpty(const QString& table)
{
    // A table name cannot be a bound parameter and goes into the SQL text itself, so nothing but
    // letters, digits and underscores is let through.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(table).hasMatch())
        throw DbError(QStringLiteral("not a table name: ") + table);
    // No row matches, but the result still brings the table's columns, which is what append()
    // needs.
    open(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 0"));
}

void Dataset::openRows(const QStringList& fields, const QList<QVariantList>& rows)
{
    // Must come before the loop below, which adds to m_rows.
    close();
    m_sql.clear();
    m_params.clear();
    m_fields = fields;
    m_index.clear();
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields[i].toLower(), i);
    for (const QVariantList& row : rows) {
        // Rows are fitted to the field list: with three fields, a row of two values gains a null
        // and a row of four loses its last.
        QVariantList r = row.mid(0, fields.size());
        while (r.size() < fields.size())
            r << QVariant();
        m_rows << r;
    }
    // The rows as given, kept apart from later edits, so that open() without SQL can bring them
    // back.
    m_localRows = m_rows;
    m_local = true;
    m_row = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    setState(State::Browse);
    Q_EMIT rowsReset();
    Q_EMIT opened();
    Q_EMIT rowChanged(m_row);
}

void Dataset::open()
{
    if (m_local && m_sql.isEmpty()) {
        // Copies, because openRows() overwrites the members these come from.
        const QStringList fields = m_fields;
        const QList<QVariantList> rows = m_localRows;
        openRows(fields, rows);
        return;
    }
    if (!m_db)
        throw DbError(QStringLiteral("dataset has no database"));
    m_local = false;
    m_localRows.clear();
    // The old rows go before the query runs, so if it raises, the dataset is left closed and not
    // showing stale rows.
    close();
    // A statement of its own on SQLite, not the connection's cached one: Qt's driver does
    // not follow a cached statement whose columns changed (a table altered meanwhile),
    // and a list's SELECT * must.
    QSqlQuery q = m_db->query(m_sql, m_params);
    QSqlRecord rec = q.record();
    m_fields.clear();
    m_index.clear();
    for (int i = 0; i < rec.count(); ++i) {
        m_fields << rec.fieldName(i);
        m_index.insert(rec.fieldName(i).toLower(), i);
    }
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        m_rows << row;
    }
    // Rows and cursor are settled before the signals go out, so a slot can already read the
    // current row. An empty result has row -1 and is at its end at once.
    m_row = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    setState(State::Browse);
    Q_EMIT rowsReset();
    Q_EMIT opened();
    Q_EMIT rowChanged(m_row);
}

// Drops a pending edit without posting it. The SQL, its parameters and the field list stay, so
// open() can run again.
void Dataset::close()
{
    bool wasOpen = m_state != State::Inactive;
    m_rows.clear();
    m_original.clear();
    m_modified.clear();
    m_row = -1;
    m_eof = true;
    if (wasOpen) {
        setState(State::Inactive);
        Q_EMIT rowsReset();
        Q_EMIT closed();
    }
}

// Runs the query again and returns to the same record by its key, wherever it now stands. A
// pending edit is lost, as open() closes first.
void Dataset::refresh()
{
    QVariantList key;
    int oldRow = m_row;
    // Taken before open(), which throws away the rows these are read from.
    for (const QString& k : m_keyFields)
        key << value(k);
    open();
    if (!m_keyFields.isEmpty() && !key.isEmpty()) {
        for (int r = 0; r < rowCount(); ++r) {
            bool same = true;
            for (int i = 0; i < m_keyFields.size() && same; ++i)
                same = valueAt(r, m_keyFields[i]) == key[i];
            if (same) {
                setRow(r);
                return;
            }
        }
    }
    // Without a key, or when the record is gone, the same position is used: after row 5 vanished,
    // the cursor stands on what is now row 5. Past the new end, it stays on the first row.
    if (oldRow >= 0 && oldRow < rowCount())
        setRow(oldRow);
}

void Dataset::setUpdateTarget(const QString& table, const QStringList& keyFields)
{
    m_table = table;
    m_keyFields = keyFields;
    // The cached columns belong to the former table; tableColumns() reads them anew.
    m_tableColumns.clear();
}

bool Dataset::setRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    if (row == m_row)
        return true;
    // If post() raises, the cursor has not moved and the edit is still pending.
    if (isEditing())
        post();
    m_row = row;
    m_eof = false;
    Q_EMIT rowChanged(m_row);
    return true;
}

bool Dataset::next()
{
    // On the last row the cursor stays and only the end flag is set: with three rows, next() from
    // row 2 gives false and row 2 remains current.
    if (m_row + 1 >= rowCount()) {
        m_eof = true;
        return false;
    }
    setRow(m_row + 1);
    return true;
}

bool Dataset::prior()
{
    if (m_row <= 0)
        return false;
    setRow(m_row - 1);
    return true;
}

QVariant Dataset::value(const QString& field) const
{
    return valueAt(m_row, field);
}

QVariant Dataset::valueAt(int row, int column) const
{
    // A closed dataset (row -1) or an unknown field (column -1) reads as an invalid QVariant, not
    // as an error.
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_rows[row].size())
        return {};
    return m_rows[row][column];
}

QVariant Dataset::valueAt(int row, const QString& field) const
{
    return valueAt(row, fieldIndex(field));
}

void Dataset::setValue(const QString& field, const QVariant& value)
{
    if (!isEditing())
        throw DbError(QStringLiteral("dataset is not in edit or insert state"));
    int idx = fieldIndex(field);
    // An unknown name becomes a new column, null in the other rows. All rows and m_original must
    // grow together, or the indexes would no longer fit. post() writes the column only if the
    // table has one of that name.
    if (idx < 0) {
        idx = int(m_fields.size());
        m_fields << field;
        m_index.insert(field.toLower(), idx);
        for (QVariantList& r : m_rows)
            r << QVariant();
        m_original << QVariant();
    }
    // Rows hold plain SQL values, so Money is turned into one before it is stored.
    QVariant v = value;
    if (v.metaType() == QMetaType::fromType<Money>())
        v = v.value<Money>().toSqlValue();
    m_rows[m_row][idx] = v;
    // Marked even when the value is null or unchanged; this is how post() tells a null that was
    // set from one never touched.
    m_modified.insert(idx);
    Q_EMIT rowDataChanged(m_row);
}

void Dataset::append()
{
    if (!isOpen())
        throw DbError(QStringLiteral("dataset is not open"));
    if (isEditing())
        post();
    QVariantList row;
    for (int i = 0; i < m_fields.size(); ++i)
        row << QVariant();
    // The row lives only in memory until post(); cancel() takes it out again.
    m_rows << row;
    m_original = row;
    m_modified.clear();
    m_row = rowCount() - 1;
    m_eof = false;
    setState(State::Insert);
    Q_EMIT rowsReset();
    Q_EMIT rowChanged(m_row);
}

// Shows a row the database already holds: it joins the list without entering the insert state, so
// nothing is written for it.
void Dataset::appendStored(const QSqlRecord& record)
{
    if (!isOpen())
        throw DbError(QStringLiteral("dataset is not open"));
    if (isEditing())
        post();
    QVariantList row(m_fields.size());
    for (int c = 0; c < record.count(); ++c) {
        const int idx = fieldIndex(record.fieldName(c));
        // Matched by name, not position; columns the dataset lacks are skipped, and fields the
        // record lacks stay null.
        if (idx >= 0)
            row[idx] = record.value(c);
    }
    m_rows << row;
    m_row = rowCount() - 1;
    m_eof = false;
    Q_EMIT rowsReset();
    Q_EMIT rowChanged(m_row);
}

void Dataset::edit()
{
    // A second call must not take a new snapshot, or values already changed would pass for the
    // original ones.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (!isOpen() || m_row < 0)
        throw DbError(QStringLiteral("no row to edit"));
    // Serves cancel() as the row to restore and post() as the values the table must still hold.
    m_original = m_rows[m_row];
    m_modified.clear();
    setState(State::Edit);
}

QStringList Dataset::tableColumns()
{
    // Read once per update target, in lower case for comparing. An empty answer, as for a table
    // that does not exist, is asked for again at the next call.
    if (m_tableColumns.isEmpty() && m_db) {
        // PostgreSQL keeps unquoted names in lower case, and the driver looks them up as given.
        const QString table = m_db->driver() == DbDriver::Postgres ? m_table.toLower() : m_table;
        QSqlRecord rec = m_db->handle().record(table);
        for (int i = 0; i < rec.count(); ++i)
            m_tableColumns << rec.fieldName(i).toLower();
    }
    return m_tableColumns;
}

QVariant Dataset::currentOriginal(const QString& field) const
{
    int idx = fieldIndex(field);
    return idx >= 0 && idx < m_original.size() ? m_original[idx] : QVariant();
}

// Posts, and when that fails finds out whether the row still meets the SQL condition in listed. If
// it no longer does, the edit is dropped and the caller's refusal replaces the database's error.
void Dataset::postListed(const QString& listed, const QString& refusal)
{
    if (!isEditing())
        return;
    try {
        post();
    } catch (const DbError&) {
        // The lookup is built for a single key field; with several, the first error goes on
        // unchanged.
        if (m_db && m_keyFields.size() == 1) {
            const QString key = m_keyFields.first();
            const bool still =
                m_db->scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :key AND (%3)")
                                 .arg(m_table, key, listed),
                             {{QStringLiteral("key"), value(key)}})
                    .isValid();
            if (!still) {
                cancel();
                throw DbError(refusal);
            }
        }
        // The row still belongs to the list, so the edit stays pending and the operator's input is
        // kept.
        throw;
    }
}

void Dataset::post()
{
    if (!isEditing())
        return;
    if (m_table.isEmpty())
        throw DbError(QStringLiteral("dataset is read-only"));
    const QStringList columns = tableColumns();
    if (columns.isEmpty())
        throw DbError(QStringLiteral("table %1 does not exist").arg(m_table));
    // Fields that are not columns of the table, such as joined or computed ones, are shown but
    // never written.
    auto writable = [&](int i) { return columns.contains(m_fields[i].toLower()); };
    Params params;
    QSqlQuery q;
    if (m_state == State::Insert) {
        QStringList names, holders;
        for (int i = 0; i < m_fields.size(); ++i) {
            const QVariant& v = m_rows[m_row][i];
            // A null nobody set is left out, so the column's default applies; a null set on
            // purpose is in m_modified and is written.
            if (!writable(i) || (v.isNull() && !m_modified.contains(i)))
                continue;
            const QString p = QStringLiteral("p%1").arg(i);
            names << m_fields[i];
            holders << u':' + p;
            params.insert(p, v);
        }
        if (names.isEmpty())
            throw DbError(QStringLiteral("nothing to insert into %1").arg(m_table));
        // RETURNING brings back the defaults and generated keys, so a later edit of the
        // row compares against what was stored.
        q = m_db->query(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
                            .arg(m_table, names.join(u", "), holders.join(u", ")),
                        params);
        if (!q.next())
            throw DbError(QStringLiteral("the new row of %1 was not stored").arg(m_table));
    } else {
        // Parameters are pN for new values, oN for those read and kN for keys. Changing integer
        // field 2, Qty, from 5 to 7 gives "SET Qty = :p2 WHERE ID = :k0 AND Qty = :o2" with 7, the
        // key and 5.
        QStringList sets, where;
        QList<int> changed(m_modified.begin(), m_modified.end());
        // In field order, so the same changed fields give the same statement text.
        std::sort(changed.begin(), changed.end());
        for (int i : changed) {
            if (!writable(i))
                continue;
            const QString p = QStringLiteral("p%1").arg(i);
            sets << m_fields[i] + QStringLiteral(" = :") + p;
            params.insert(p, m_rows[m_row][i]);
            const QVariant o = i < m_original.size() ? m_original[i] : QVariant();
            requireAsRead(m_fields[i], o, QStringLiteral("o%1").arg(i), where, params);
        }
        // With nothing to write no statement runs, and the edit simply ends.
        if (!sets.isEmpty()) {
            // Guard columns must be as read even though this edit leaves them alone; the changed
            // ones already have their condition from the loop above.
            for (const QString& guard : m_guardColumns) {
                const int i = fieldIndex(guard);
                if (i < 0 || m_modified.contains(i) || !writable(i))
                    continue;
                const QVariant o = i < m_original.size() ? m_original[i] : QVariant();
                requireAsRead(m_fields[i], o, QStringLiteral("o%1").arg(i), where, params);
            }
            if (m_keyFields.isEmpty())
                throw DbError(QStringLiteral("no key to update %1").arg(m_table));
            QStringList keys;
            for (int k = 0; k < m_keyFields.size(); ++k) {
                const QString p = QStringLiteral("k%1").arg(k);
                keys << m_keyFields[k] + QStringLiteral(" = :") + p;
                // The key as it was read, so the row is found even when the edit changes the key
                // itself.
                params.insert(p, currentOriginal(m_keyFields[k]));
            }
            where = keys + where;
            q = m_db->query(QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING *")
                                .arg(m_table, sets.join(u", "), where.join(u" AND ")),
                            params);
            // No row came back: it was deleted or one of the compared columns changed. The edit is
            // still pending when this is raised.
            if (!q.next())
                throw StaleRow();
        }
    }
    // False when the update had nothing to write, as q was never run.
    if (q.isActive() && q.isValid()) {
        // Keep what the table now holds (normalised numbers, defaults) for the next edit.
        const QSqlRecord rec = q.record();
        for (int c = 0; c < rec.count(); ++c) {
            const int idx = fieldIndex(rec.fieldName(c));
            if (idx >= 0)
                m_rows[m_row][idx] = q.value(c);
        }
        // Ends the statement, which was read for one row only and would otherwise stay active on
        // the connection.
        q.finish();
    }
    m_modified.clear();
    m_original.clear();
    setState(State::Browse);
    Q_EMIT rowDataChanged(m_row);
}

void Dataset::cancel()
{
    if (m_state == State::Insert) {
        m_rows.removeAt(m_row);
        // The appended row was the last, so the cursor goes to the row before it, not to where it
        // stood before append(); with no rows left it becomes -1.
        m_row = std::min(m_row, rowCount() - 1);
        setState(State::Browse);
        m_modified.clear();
        Q_EMIT rowsReset();
        Q_EMIT rowChanged(m_row);
    } else if (m_state == State::Edit) {
        m_rows[m_row] = m_original;
        m_modified.clear();
        setState(State::Browse);
        Q_EMIT rowDataChanged(m_row);
    }
}

void Dataset::remove()
{
    if (m_row < 0)
        throw DbError(QStringLiteral("no row to delete"));
    // The row never reached the table, so dropping it from memory is enough.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // Puts back the values as read, since the conditions below are built from the row itself.
    if (m_state == State::Edit)
        cancel();
    if (m_table.isEmpty() || m_keyFields.isEmpty())
        throw DbError(QStringLiteral("dataset is read-only"));
    const QStringList columns = tableColumns();
    const QVariantList& row = m_rows[m_row];
    Params params;
    QStringList where;
    for (int k = 0; k < m_keyFields.size(); ++k) {
        const QString p = QStringLiteral("k%1").arg(k);
        where << m_keyFields[k] + QStringLiteral(" = :") + p;
        params.insert(p, value(m_keyFields[k]));
    }
    // Deleted only as it was read, as post() updates only what it read.
    for (int i = 0; i < m_fields.size() && i < row.size(); ++i) {
        // Key fields already have their condition, fields from outside the table cannot have one,
        // and binary values are not compared.
        if (!columns.contains(m_fields[i].toLower()) || m_keyFields.contains(m_fields[i]) ||
            row[i].typeId() == QMetaType::QByteArray)
            continue;
        requireAsRead(m_fields[i], row[i], QStringLiteral("o%1").arg(i), where, params);
    }
    // Any count but one raises before the row leaves the list, so it stays visible after a
    // refusal.
    if (m_db->exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where.join(u" AND ")),
                   params) != 1)
        throw StaleRow();
    forgetCurrentRow();
}

// A copy of the whole edit, which restorePendingEdit() can put back after the dataset has been
// reopened. Without an edit the result is a default one.
Dataset::PendingEdit Dataset::pendingEdit() const
{
    if (!isEditing() || m_row < 0)
        return {};
    return {m_state, m_row, m_rows[m_row], m_original, m_modified};
}

void Dataset::restorePendingEdit(const PendingEdit& pending)
{
    if (pending.state != State::Edit && pending.state != State::Insert)
        return;
    // The edit is tied to a row number and a field count, so both must still fit. A pending insert
    // also needs its appended row to be there again.
    if (pending.row < 0 || pending.row >= rowCount() || pending.values.size() != m_fields.size())
        throw DbError(
            QStringLiteral("the rows of %1 changed since the edit was taken").arg(m_table));
    // Set directly, because setRow() would post an edit in progress.
    m_row = pending.row;
    m_rows[m_row] = pending.values;
    m_original = pending.original;
    m_modified = pending.modified;
    setState(pending.state);
    Q_EMIT rowChanged(m_row);
    Q_EMIT rowDataChanged(m_row);
}

// Takes the row out of memory only; the table is not touched. remove() ends here once its DELETE
// has succeeded.
void Dataset::forgetCurrentRow()
{
    if (m_row < 0)
        return;
    if (m_state == State::Insert) {
        cancel(); // the appended row is the current one
        return;
    }
    if (m_state == State::Edit)
        cancel();
    m_rows.removeAt(m_row);
    // The index stays, so the following row becomes current: of three rows, dropping row 1 leaves
    // the cursor on the former row 2, and dropping row 2 moves it to row 1.
    m_row = std::min(m_row, rowCount() - 1);
    m_eof = m_rows.isEmpty();
    Q_EMIT rowsReset();
    Q_EMIT rowChanged(m_row);
}

// Searches from the first row and compares as text, so the number 5 finds "5" and a null finds an
// empty string. Without a match the cursor does not move.
bool Dataset::locate(const QString& field, const QVariant& value, Qt::CaseSensitivity cs)
{
    int idx = fieldIndex(field);
    if (idx < 0)
        return false;
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant& v = m_rows[r][idx];
        bool match = cs == Qt::CaseInsensitive
                         ? v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0
                         : v.toString() == value.toString();
        if (match) {
            // Moving to another row posts a pending edit, so this can raise as post() does.
            setRow(r);
            return true;
        }
    }
    return false;
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

} // namespace korvane
