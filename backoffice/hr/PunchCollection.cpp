/*
 * Moves punch records from a terminal through a text file into the database. Collecting pads and
 * normalises each record and appends the good ones to the file; importing then reads that file
 * back and inserts the lines that were not there before. The two steps are linked by a count of
 * non-blank lines taken before appending, so both must count lines alike. Where lines are
 * imported, the file is deleted and the terminal cleared after the import has committed.
 */
#include "PunchCollection.h"

#include "AttendanceMachines.h"
#include "AttendanceTerminal.h"
#include "db/Db.h"
#include "db/ErrorLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace korvane {

namespace {

const QString PunchTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString CollectionErrorLog = QStringLiteral("error.Log");
const QByteArray CollectionLineEnd = QByteArrayLiteral("\r\n");

// Counts by the same rule as importLines numbers its lines, so the result can serve as fromLine. A
// file that does not exist yet or cannot be opened gives 0, which makes all its lines count as
// new.
int collectionLineCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int n = 0;
    while (!f.atEnd())
        if (!f.readLine().trimmed().isEmpty())
            ++n;
    return n;
}

} // namespace

CollectionOptions CollectionOptions::read(Db& db)
{
    CollectionOptions o;
    QSqlQuery q = db.query(QStringLiteral("SELECT BackFilePath, BackFileMeans, errChul, IsDataBack, IsClear,"
                                          " IsAutoCaiJ FROM KQ_ioConfig ORDER BY ConfigID"));
    // Without a row the fields stay empty, and collect then saves no bad records, keeps no backup
    // and does not clear the terminal.
    if (q.next()) {
        o.backFilePath = q.value(0).toString().trimmed();
        o.backFileMeans = q.value(1).toString().trimmed();
        o.errChul = q.value(2).toString().trimmed();
        o.isDataBack = q.value(3).toString().trimmed();
        o.isClear = q.value(4).toString().trimmed();
        o.isAutoCaiJ = q.value(5).toString().trimmed();
    }
    return o;
}

QString UniqueFileName(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    // The dot is part of the suffix so that the number lands before it: 20240305.txt is followed
    // by 202403051.txt, then 202403052.txt.
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stem = path.left(path.size() - suffix.size());
    for (int n = 1;; ++n) {
        const QString candidate = stem + QString::number(n) + suffix;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString BackupFileName(const CollectionOptions& options, const QString& machineNo, const QDate& today,
                       const QString& currentDir)
{
    QString folder = currentDir, fileName;
    if (!options.backFilePath.isEmpty()) {
        // A relative path is resolved against currentDir. If it names an existing folder, the file
        // name is made from the date below; otherwise its last part is taken as the file name,
        // even if a folder was meant that does not exist yet.
        const QFileInfo given(QDir(currentDir), options.backFilePath);
        if (given.isDir()) {
            folder = given.absoluteFilePath();
        } else {
            folder = given.absolutePath();
            fileName = given.fileName();
        }
    }
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    const QDir dir(folder);
    // Mode 2 puts the machine number into the name as at least two upper-case hex digits: machine
    // 10 on 5 March 2024 gives 20240305-0A.txt. Text that is not a number converts to 0 and gives
    // 00.
    if (options.backFileMeans == u"2")
        return dir.filePath(!fileName.isEmpty()
                                ? fileName
                                : QStringLiteral("%1-%2.txt").arg(day, QString::number(machineNo.toInt(), 16).rightJustified(2, u'0').toUpper()));
    const QString path = dir.filePath(fileName.isEmpty() ? day + QStringLiteral(".txt") : fileName);
    // Mode 1 picks an unused name, so the collection starts a new file; other modes return an
    // existing path unchanged and collect appends to it.
    return options.backFileMeans == u"1" ? UniqueFileName(path) : path;
}

QString PadEnrollNumber(qint64 number, int width)
{
    // A negative number is no staff number: padding would make "00-5" of it.
    const QString text = QString::number(number);
    // With width 5, 57 becomes 00057 and 123456 is refused. Width 0, which StaffNumberWidth
    // returns without employees, refuses every number, since even 0 takes one digit.
    if (number < 0 || text.size() > width)
        return {};
    return text.rightJustified(width, u'0');
}

QString NormalisePunchTime(const QString& text)
{
    // Tried in order until one fits the whole text: 2024/3/5 8:05:09 comes out as 2024-03-05
    // 08:05:09, and a time without seconds gets :00. One spelling per moment lets the conflict key
    // in importLines recognise a repeated punch.
    static const QStringList formats{
        QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-M-d H:m:s"),
        QStringLiteral("yyyy/MM/dd HH:mm:ss"), QStringLiteral("yyyy/M/d H:m:s"),
        QStringLiteral("yyyy-MM-ddTHH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("yyyy/M/d H:m"),        QStringLiteral("yyyy-M-d H:m")};
    const QString t = text.trimmed();
    for (const QString& f : formats) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid())
            return dt.toString(PunchTimeFormat);
    }
    return {};
}

int StaffNumberWidth(Db& db)
{
    return db.scalar(QStringLiteral("SELECT MAX(LENGTH(EmployeSN)) FROM HR_Employe")).toInt();
}

PunchCollection::PunchCollection(Db& db, QString hotelId) : m_db(db), m_hotelId(std::move(hotelId)) {}

void PunchCollection::say(const QString& text)
{
    if (message)
        message(text);
}

void PunchCollection::clearTerminal(AttendanceTerminal& terminal, const TerminalLink& link, CollectionResult& r)
{
    r.cleared = terminal.ClearDeviceLogs(link.machine);
    say(link.machineId + (r.cleared ? QStringLiteral("号机清机成功!") : QStringLiteral("号机清机失败!")));
}

CollectionResult PunchCollection::collect(AttendanceTerminal& terminal, const TerminalLink& link, int width,
                                          const CollectionOptions& options, const QString& path)
{
    CollectionResult r;
    // Must be counted before this run appends anything; a later count would include the new lines
    // and importLines would skip them.
    const int earlier = collectionLineCount(path);
    const QString folder = QFileInfo(path).absolutePath() + u'/';
    QFile file(path);
    // Records read but kept nowhere: clearing the terminal would lose them.
    int unkept = 0;
    say(QStringLiteral("正在获取卡钟数据..."));
    try {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            throw AttendanceTerminalError(
                QStringLiteral("the collection file %1 cannot be written: %2").arg(path, file.errorString()).toStdString());
        if (!terminal.LoadDeviceLogs(link.machine)) {
            say(QStringLiteral("共采集数据[0]条!"));
        } else {
            qint64 enroll = 0;
            QString timeText;
            int verify = 0, inOut = 0;
            while (terminal.NextDeviceLog(link.machine, enroll, timeText, verify, inOut)) {
                ++r.records;
                const QString sn = PadEnrollNumber(enroll, width);
                const QString time = NormalisePunchTime(timeText);
                // One failed half makes the record bad. Its line then carries the time text as the
                // terminal gave it, and the unpadded number if that was the part refused.
                const bool bad = sn.isNull() || time.isNull();
                const QString line = link.machineId + u',' + (sn.isNull() ? QString::number(enroll) : sn) + u',' +
                                     (bad ? timeText : time);
                const QString head = QStringLiteral("采集第[%1]条...      ").arg(r.records) + line;
                if (bad) {
                    ++r.errors;
                    say(head + QStringLiteral("  数据格式出错!"));
                    // Bad records stay out of the collection file and so do not reach the import.
                    // Unless error.Log takes them they count as unkept, but a failed write there
                    // does not stop the collection.
                    if (options.errChul == u"1") {
                        QFile errors(folder + CollectionErrorLog);
                        if (!errors.open(QIODevice::WriteOnly | QIODevice::Append) ||
                            errors.write(line.toUtf8() + CollectionLineEnd +
                                         "-----error---------------------------------------------" + CollectionLineEnd) < 0) {
                            ++unkept;
                            LogCaughtError(QStringLiteral("writing error.Log"),
                                           std::runtime_error(errors.errorString().toStdString()));
                        } else {
                            say(QStringLiteral("错误数据已存入文件[") + folder + CollectionErrorLog + QStringLiteral("]!"));
                        }
                    } else {
                        ++unkept;
                    }
                } else {
                    if (file.write(line.toUtf8() + CollectionLineEnd) < 0)
                        throw AttendanceTerminalError(file.errorString().toStdString());
                    say(head + QStringLiteral("成功!"));
                }
            }
            say(link.machineId + QStringLiteral("号机数据已采集到指定目录[") + path + QStringLiteral("]!"));
            say(QStringLiteral("共采集数据[%1]条,错误数据[%2]条,成功[%3]条")
                    .arg(r.records)
                    .arg(r.errors)
                    .arg(r.records - r.errors));
        }
    } catch (const std::exception& e) {
        // Execution goes on below, so good records written before the failure can still be
        // imported. With readFailed set the terminal is not cleared, and punches met again in a
        // later collection count as duplicates.
        LogCaughtError(QStringLiteral("collecting punches"), e);
        r.readFailed = true;
        say(link.machineId + QStringLiteral("号机数据采集失败!"));
    }
    // Closing flushes the buffered lines, which importLines reads through its own QFile.
    file.close();
    // With 3 bad records and errChul other than 1, unkept is 3 and the terminal keeps its log even
    // if isClear is y.
    const bool mayClear = !r.readFailed && unkept == 0 && options.isClear == u"y";
    if (r.records == 0)
        return r;
    // With nothing but bad records no line was appended, so the import is skipped and the file
    // stays, whatever isDataBack says.
    if (r.errors == r.records) {
        if (mayClear)
            clearTerminal(terminal, link, r);
        return r;
    }

    say(QStringLiteral("正在导入数据库..."));
    // Stands outside the try block, so an exception leaves collect before the file is deleted or
    // the terminal cleared.
    const ImportResult imported = importLines(path, earlier);
    r.imports = true;
    r.imported = imported.imported;
    r.duplicates = imported.duplicates;
    for (const QString& m : imported.messages)
        say(m);

    if (options.isDataBack != u"y") {
        if (QFile::remove(path))
            say(QStringLiteral("无需备份,删除[") + path + QStringLiteral("]成功!"));
        else
            qCWarning(lcKorvaneError, "collection file %s not deleted", qUtf8Printable(path));
    } else {
        say(link.machineId + QStringLiteral("号机数据已成功备份到指定目录[") + path + QStringLiteral("]!"));
    }
    if (mayClear)
        clearTerminal(terminal, link, r);
    return r;
}

PunchCollection::ImportResult PunchCollection::importLines(const QString& path, int fromLine)
{
    ImportResult r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AttendanceTerminalError(
            QStringLiteral("the collection file %1 cannot be read: %2").arg(path, f.errorString()).toStdString());
    Db::Transaction tx(m_db);
    int k = 0;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        if (++k <= fromLine)
            continue;
        const int a = int(line.indexOf(u','));
        const int b = a < 0 ? -1 : int(line.indexOf(u',', a + 1));
        if (b < 0)
            continue;
        const QString machine = line.left(a), sn = line.mid(a + 1, b - a - 1), time = line.mid(b + 1);
        const QString shown = machine + u',' + sn + u',' + time;
        // One statement that skips a stored punch, so a second station importing the same
        // lines at once neither fails nor stores it twice.
        const int n = m_db.exec(QStringLiteral("INSERT INTO KQ_HistoryLog (MachineNo, EmployeSN, SKDateTime,"
                                               " HotelID, isTransfer, isBackup) VALUES (:m, :sn, :t, :h, 'n', 'n')"
                                               " ON CONFLICT (MachineNo, EmployeSN, SKDateTime) DO NOTHING"),
                                {{QStringLiteral("m"), machine},
                                 {QStringLiteral("sn"), sn},
                                 {QStringLiteral("t"), time},
                                 {QStringLiteral("h"), m_hotelId}});
        if (n > 0) {
            ++r.imported;
            r.messages << QStringLiteral("导入第[%1]条...      ").arg(k) + shown + QStringLiteral(" 成功!");
        } else {
            ++r.duplicates;
            r.messages << QStringLiteral("第[%1]条...      ").arg(k) + shown + QStringLiteral(" 数据重复,不作插入!");
        }
    }
    tx.commit();
    return r;
}

} // namespace korvane
