// An in-memory result set with a current row, in the manner of the desk windows' bound
// queries: open with SQL and parameters, read fields by name (case-blind), move, locate,
// and append/edit/post/cancel/remove against an update target (table and key).
#pragma once

#include "Db.h"
#include "Money.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>

namespace korvane {

class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Dataset(Db* db = nullptr, QObject* parent = nullptr);

    void setDb(Db* db) { m_db = db; }
    Db* db() const { return m_db; }

    // The statement and parameters used by open(); kept so close/open re-runs them.
    void setSql(const QString& sql, const Params& params = {});
    QString sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value) { m_params.insert(name, value); }
    const Params& params() const { return m_params; }

    void open();
    void open(const QString& sql, const Params& params = {});
    // The table's columns and no rows: a record typed before it is saved anywhere.
    void openEmpty(const QString& table);
    // Rows the program computed (a report's figures), opened without a statement; each row
    // holds a value per field. open() and refresh() open them again as they were.
    void openRows(const QStringList& fields, const QList<QVariantList>& rows);
    void close();
    // Re-runs the statement and returns to the row with the same key (or the same index).
    void refresh();

    // Where post() and remove() write. Without a target the dataset is read-only.
    void setUpdateTarget(const QString& table, const QStringList& keyFields);
    QString updateTable() const { return m_table; }
    // Columns every update of a row must find as this dataset read them, besides the ones
    // it changes (a document's state: `isAudit`): another station's change of them makes
    // post() raise, with nothing written. Not checked by inserts.
    void setGuardColumns(const QStringList& columns) { m_guardColumns = columns; }
    QStringList guardColumns() const { return m_guardColumns; }

    // post() for rows other stations move on: when the save fails and the row's key no
    // longer meets `listed` (a condition on the update table), the edit is dropped and
    // `refusal` raised; any other failure raises as post() does.
    void postListed(const QString& listed, const QString& refusal);

    bool isOpen() const { return m_state != State::Inactive; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }

    int rowCount() const { return int(m_rows.size()); }
    int fieldCount() const { return int(m_fields.size()); }
    QStringList fieldNames() const { return m_fields; }
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    int fieldIndex(const QString& name) const;

    // Current row index, -1 when empty.
    int row() const { return m_row; }
    // Moving off an edited row posts it first, as a bound grid does.
    bool setRow(int row);
    void first() { setRow(0); }
    void last() { setRow(rowCount() - 1); }
    bool next();
    bool prior();
    bool eof() const { return m_eof; }

    QVariant value(const QString& field) const;
    QString text(const QString& field) const { return value(field).toString(); }
    int integer(const QString& field) const { return value(field).toInt(); }
    Money money(const QString& field) const { return Money::fromVariant(value(field)); }
    bool isNull(const QString& field) const { return value(field).isNull(); }
    QVariant valueAt(int row, int column) const;
    QVariant valueAt(int row, const QString& field) const;

    // Only in edit or insert state; an unknown field is added to the row.
    void setValue(const QString& field, const QVariant& value);

    void append();
    // Adds a row the database already holds, as the statement that wrote it returned it
    // (INSERT ... RETURNING), so the list need not be read again; it becomes the current
    // row. A pending edit is posted first. Columns the dataset lacks are left out.
    void appendStored(const QSqlRecord& record);
    void edit();
    void post();
    void cancel();
    // Deletes the current row from the update target and from the dataset. Raises, and
    // keeps the row, when the table no longer holds it as it was read (another station
    // changed or deleted it).
    void remove();
    // Drops the current row from the dataset alone: a row whose insert was rolled back.
    void forgetCurrentRow();

    // The edit or insert of the current row as it stands: its values, the row it is
    // compared against and the fields changed. Taken before a post() inside a transaction,
    // it puts the row back in edit when that transaction rolls back, so the next post
    // writes the same changes with the same check.
    struct PendingEdit {
        State state = State::Inactive;
        int row = -1;
        QVariantList values, original;
        QSet<int> modified;
    };
    PendingEdit pendingEdit() const;
    // Nothing for a capture taken outside edit or insert; raises when the rows have
    // changed since (the dataset was re-read).
    void restorePendingEdit(const PendingEdit& pending);

    bool locate(const QString& field, const QVariant& value,
                Qt::CaseSensitivity cs = Qt::CaseSensitive);

Q_SIGNALS:
    void opened();
    void closed();
    void rowChanged(int row);
    void rowDataChanged(int row);
    void rowsReset();
    void stateChanged(State state);

private:
    QStringList tableColumns();
    QVariant currentOriginal(const QString& field) const;
    void setState(State state);

    Db* m_db = nullptr;
    QString m_sql;
    Params m_params;
    QString m_table;
    QStringList m_keyFields;
    QStringList m_guardColumns;
    QStringList m_fields;
    QHash<QString, int> m_index;
    QList<QVariantList> m_rows;
    QList<QVariantList> m_localRows; // openRows(): what open() opens again
    bool m_local = false;
    QVariantList m_original; // row before edit, for cancel and the update key
    QSet<int> m_modified;
    int m_row = -1;
    bool m_eof = true;
    State m_state = State::Inactive;
    QStringList m_tableColumns;
};

} // namespace korvane
