/*
 * Draws numbers from counter rows in Sys_Maxlsh, one row per series and day, and formats them as
 * keys. The drawing functions build a SeriesDay and go through advance(), which moves the counter
 * and reads it in one statement. nextSerialApart uses the companion connection on PostgreSQL, and
 * giveBackSerial can take back such a draw while it is still the latest. nextTreeCode uses no
 * counter and derives a child code from those already in its table.
 */
#include "SerialNumbers.h"
#include "SerialRuns.h"

#include "Guid.h"
#include "TextServices.h"
#include "app/AppContext.h"
#include "db/Db.h"

#include <QRegularExpression>
#include <stdexcept>

namespace korvane {

namespace {

// Callers write "KP day" or "LS only"; the word after the code never mattered.
QString seriesCode(const QString& code)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // An empty code (a branch without HotelID) is a series of its own, not a NULL.
    const QString s = code.trimmed().section(blanks, 0, 0);
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

namespace {

struct SeriesDay {
    QString series, year, month, day;
    Params params() const
    {
        return {{QStringLiteral("LshCode"), series},
                {QStringLiteral("CurYear"), year},
                {QStringLiteral("CurMonth"), month},
                {QStringLiteral("CurDay"), day}};
    }
    // Series KP on 2024-03-05 with number 7 and width 4 gives "KP2403050007". The width is a
    // minimum: number 10000 is printed with all five digits.
    QString format(qlonglong number, int width) const
    {
        return series + year.right(2) + month + day +
               QString::number(number).rightJustified(width, u'0');
    }
};

// The zero padding belongs to the counter's key: month "3" and month "03" would be two different
// rows.
SeriesDay seriesDay(const QString& code, const QDate& day)
{
    return {seriesCode(code), QString::number(day.year()).rightJustified(4, u'0'),
            QString::number(day.month()).rightJustified(2, u'0'),
            QString::number(day.day()).rightJustified(2, u'0')};
}

// Insert-or-advance in one statement: the unique key on code and day makes two stations
// queue on the same row instead of both reading the same last number. `source` is what
// the row is selected from ("VALUES (...)" or a SELECT).
qlonglong advance(Db& db, const SeriesDay& s, const QString& source, int by = 1)
{
    Params p = s.params();
    p.insert(QStringLiteral("lshID"), NewGuidKey());
    // :by is bound only when the statement text names it, which is the case for steps other than
    // 1.
    if (by != 1)
        p.insert(QStringLiteral("by"), by);
    // A missing row starts at the value in `source`, an existing one moves on by `by`, and
    // RETURNING gives the number after the step either way. CurLsh is text, hence the casts: '9'
    // advanced by 3 becomes '12'.
    const QVariant last = db.scalar(
        QStringLiteral("INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, CurDay, CurLsh) "
                       "%1 "
                       "ON CONFLICT (LshCode, CurYear, CurMonth, CurDay) DO UPDATE "
                       "SET CurLsh = CAST(CAST(Sys_Maxlsh.CurLsh AS INTEGER) + %2 AS VARCHAR(20)) "
                       "RETURNING CurLsh")
            .arg(source, by == 1 ? QStringLiteral("1") : QStringLiteral("CAST(:by AS INTEGER)")),
        p);
    bool ok = false;
    // Text that is not a whole number raises an error here instead of passing as serial 0.
    const qlonglong number = last.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("serial counter %1 holds no number").arg(s.series));
    return number;
}

} // namespace

QString nextSerial(Db& db, const QString& code, const QDate& day, int width)
{
    const SeriesDay s = seriesDay(code, day);
    return s.format(
        advance(db, s, QStringLiteral("VALUES (:lshID, :LshCode, :CurYear, :CurMonth, :CurDay, '1')")),
        width);
}

QStringList nextSerials(Db& db, const QString& code, const QDate& day, int width, int count)
{
    QStringList serials;
    if (count < 1)
        return serials;
    const SeriesDay s = seriesDay(code, day);
    // The whole block is reserved in one step and `last` is its end. The day's first draw of 3
    // inserts '3' and yields 1 to 3; with the counter at 9 it returns 12 and yields 10 to 12.
    const qlonglong last =
        advance(db, s,
                count == 1 ? QStringLiteral("VALUES (:lshID, :LshCode, :CurYear, :CurMonth, "
                                            ":CurDay, '1')")
                           : QStringLiteral("VALUES (:lshID, :LshCode, :CurYear, :CurMonth, "
                                            ":CurDay, CAST(CAST(:by AS INTEGER) AS VARCHAR(20)))"),
                count);
    for (qlonglong n = last - count + 1; n <= last; ++n)
        serials << s.format(n, width);
    return serials;
}

DrawnSerial nextSerialApart(Db& db, const QString& code, const QDate& day, int width)
{
    const SeriesDay s = seriesDay(code, day);
    DrawnSerial d;
    // Drawn on the caller's own connection, the number shares the fate of any transaction open
    // there, so it is not marked as apart and giveBackSerial leaves it alone.
    if (db.driver() != DbDriver::Postgres) {
        d.number = advance(db, s,
                           QStringLiteral("VALUES (:lshID, :LshCode, :CurYear, :CurMonth, :CurDay, "
                                          "'1')"));
    } else {
        // One autocommitted statement whose own transaction sets the asynchronous commit,
        // so the row is free again the moment the statement ends.
        d.number = advance(db.companion(), s,
                           QStringLiteral("SELECT :lshID, :LshCode, :CurYear, :CurMonth, :CurDay, "
                                          "'1' FROM (SELECT set_config('synchronous_commit', "
                                          "'off', true)) AS async"));
        d.apart = true;
    }
    d.serial = s.format(d.number, width);
    return d;
}

bool giveBackSerial(Db& db, const QString& code, const QDate& day, const DrawnSerial& drawn)
{
    if (!drawn.apart || drawn.number <= 0)
        return false;
    const SeriesDay s = seriesDay(code, day);
    Params p = s.params();
    // The drawn number is part of the condition, so the counter steps back only if nobody has
    // drawn since. With 7 drawn and the counter already at 8, no row matches, the result is false
    // and 7 remains a gap.
    p.insert(QStringLiteral("drawn"), QString::number(drawn.number));
    const QString where = QStringLiteral(" WHERE LshCode = :LshCode AND CurYear = :CurYear"
                                         " AND CurMonth = :CurMonth AND CurDay = :CurDay"
                                         " AND CurLsh = :drawn");
    // The day's first number made the row: without it the series has issued nothing.
    if (drawn.number == 1)
        return db.companion().exec(QStringLiteral("DELETE FROM Sys_Maxlsh") + where, p) == 1;
    // Going back from 7 to 6 lets the next draw issue 7 again.
    p.insert(QStringLiteral("before"), QString::number(drawn.number - 1));
    return db.companion().exec(QStringLiteral("UPDATE Sys_Maxlsh SET CurLsh = :before") + where,
                               p) == 1;
}

QString NextSerialToday(AppContext& ctx, const QString& code)
{
    return nextSerial(ctx.branch(), code, ctx.clock().today(), 4);
}

// Uses the same counter row as NextSerialToday for an equal code and day, but prints at least five
// digits. A bad date throws before anything is drawn, so no number is lost.
QString NextSerialForDate(AppContext& ctx, const QString& code, const QString& date)
{
    const QDate day = QDate::fromString(date.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        throw std::invalid_argument("NextSerialForDate: not a yyyy-mm-dd date");
    return nextSerial(ctx.branch(), code, day, 5);
}

// A child code is the parent's plus three digits: under "002" with "002001" and "002004" the next
// is "002005", so gaps are not refilled. The length condition keeps deeper levels out. Nothing is
// reserved; the code counts as taken only once a row holds it. `table` and `column` become part of
// the SQL text and must be names from the program.
std::optional<QString> nextTreeCode(Db& db, const QString& table, const QString& column,
                                    const QString& parent)
{
    const QString highest =
        db.scalar(QStringLiteral("SELECT MAX(%2) FROM %1 WHERE %2 LIKE :p ESCAPE '!' AND LENGTH(%2) = :len")
                      .arg(table, column),
                  {{QStringLiteral("p"), LikeLiteral(parent) + u'%'},
                   {QStringLiteral("len"), int(parent.size()) + 3}})
            .toString();
    if (highest.isEmpty())
        return parent + QStringLiteral("001");
    bool ok = false;
    const int n = highest.right(3).toInt(&ok);
    // No code is given once 999 is reached or when the highest child does not end in a number.
    if (!ok || n >= 999)
        return std::nullopt;
    return parent + QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
}

} // namespace korvane
