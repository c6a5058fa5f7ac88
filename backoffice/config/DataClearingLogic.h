// Clearing business data by day and history by date range, wiping the warehouse's test
// data, and backing the branch database up to a file.
#pragma once

#include "db/Dataset.h"
#include "db/Db.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace korvane::config {

// One table the per-day clearing deletes from: the rows whose date column holds the day
// and that pass the condition (fixed SQL over the parameters :day and :mokuan). A table
// without a date column is chosen by its condition alone; `needs` names tables the
// condition reads. Later subsystems add their business tables to this one list.
struct BusinessTable {
    QString table;
    QString dateColumn;
    QString condition;
    QStringList needs;
};

// In deleting order: lines before the heads they belong to.
const QList<BusinessTable>& businessTables();

class DataClearingLogic {
public:
    explicit DataClearingLogic(Db& db) : m_db(db) {}

    // The module box's list: active business modules by ShowOrder (opened by the box).
    static void prepareModuleList(Dataset& list);

    // The entries of businessTables() whose tables (and needed tables) exist here.
    QList<BusinessTable> installedBusinessTables();

    // Deletes one module's business rows of one day in one transaction.
    void clearDay(const QDate& day, const QString& mokuanId);

    struct Outcome {
        int daysCleared = 0;
        std::optional<QDate> failedDay; // the day that could not be cleared
        QString error;                  // its driver text
    };
    // Day after day from start to end; stops at the first day that fails, whose rows
    // stay as they were (the days before it stay cleared).
    Outcome clearDays(const QDate& start, const QDate& end, const QString& mokuanId);

    // Payroll, leave, warehouse movements, awards and attendance of the date range, in one
    // transaction; tables not installed are skipped.
    void clearHistory(const QDate& start, const QDate& end);

    // Every warehouse bill and movement, and all stock and prices set to zero, in one
    // transaction.
    void clearWarehouseTestData();

private:
    bool exists(const QString& table);
    Db& m_db;
};

// The folder that receives backups: [Korvane] BackupDir of Korvane.ini, or "backup"
// beside the program.
QString backupFolder(const QString& configured, const QString& programDir);
// The backup's target must be a plain file name inside that folder; the refusal's text.
std::optional<QString> checkBackupFileName(const QString& name);
// A full backup of the database to the file: SQLite through its online backup, PostgreSQL
// through pg_dump (custom format) given the connection fields as arguments and the
// password in its environment. Raises DbError with the cause.
void backupDatabase(Db& db, const QString& targetFile);

} // namespace korvane::config
