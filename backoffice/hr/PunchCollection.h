// Collecting punches from an attendance terminal: every record is written to the
// collection file (bad ones to error.Log beside it), then the lines this collection
// appended go into KQ_HistoryLog in one transaction, skipping punches already stored.
// The terminal is cleared only when nothing read can be lost by it.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace korvane {

class AttendanceTerminal;
class Db;
struct TerminalLink;

// The collection options of the attendance parameters (KQ_ioConfig).
struct CollectionOptions {
    QString backFilePath, backFileMeans, errChul, isDataBack, isClear, isAutoCaiJ;
    static CollectionOptions read(Db& db);
};

// The path itself when no such file exists, else the first of name + "1" + extension,
// name + "2" + extension, ... that does not.
QString UniqueFileName(const QString& path);

// The collection file of a machine number for the day; currentDir stands in for a
// folder that the options leave empty.
QString BackupFileName(const CollectionOptions& options, const QString& machineNo, const QDate& today,
                       const QString& currentDir);

// The enrol number as a staff number: decimal text left-padded with "0" to the width;
// a null text when it is wider, which is no staff number.
QString PadEnrollNumber(qint64 number, int width);

// The terminal's time text as "yyyy-MM-dd HH:mm:ss"; a null text when it is no time.
QString NormalisePunchTime(const QString& text);

// The longest staff number, 0 without employees.
int StaffNumberWidth(Db& db);

struct CollectionResult {
    int records = 0, errors = 0, imported = 0, duplicates = 0;
    bool readFailed = false;
    bool imports = false; // lines were imported
    bool cleared = false;
};

class PunchCollection {
public:
    PunchCollection(Db& db, QString hotelId);

    // Each line of the collection's log, as it happens.
    std::function<void(const QString&)> message;

    // Collects from the connected terminal into path and imports the new lines. Database
    // errors of the import reach the caller with nothing of the import stored and the
    // terminal not cleared.
    CollectionResult collect(AttendanceTerminal& terminal, const TerminalLink& link, int width,
                             const CollectionOptions& options, const QString& path);

    struct ImportResult {
        int imported = 0, duplicates = 0;
        QStringList messages;
    };
    // The lines of the file after the first fromLine ones, in one transaction.
    ImportResult importLines(const QString& path, int fromLine);

private:
    void say(const QString& text);
    void clearTerminal(AttendanceTerminal& terminal, const TerminalLink& link, CollectionResult& r);

    Db& m_db;
    QString m_hotelId;
};

} // namespace korvane
