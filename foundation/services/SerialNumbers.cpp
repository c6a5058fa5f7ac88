#include "SerialNumbers.h"

#include "Guid.h"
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

QString nextSerial(Db& db, const QString& code, const QDate& day, int width)
{
    const QString series = seriesCode(code);
    const QString year = QString::number(day.year()).rightJustified(4, u'0');
    const QString month = QString::number(day.month()).rightJustified(2, u'0');
    const QString dayOfMonth = QString::number(day.day()).rightJustified(2, u'0');
    // Insert-or-advance in one statement: the unique key on code and day makes two
    // stations queue on the same row instead of both reading the same last number.
    const QVariant last = db.scalar(
        QStringLiteral("INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, CurDay, CurLsh) "
                       "VALUES (:lshID, :LshCode, :CurYear, :CurMonth, :CurDay, '1') "
                       "ON CONFLICT (LshCode, CurYear, CurMonth, CurDay) DO UPDATE "
                       "SET CurLsh = CAST(CAST(Sys_Maxlsh.CurLsh AS INTEGER) + 1 AS VARCHAR(20)) "
                       "RETURNING CurLsh"),
        {{QStringLiteral("lshID"), NewGuidKey()},
         {QStringLiteral("LshCode"), series},
         {QStringLiteral("CurYear"), year},
         {QStringLiteral("CurMonth"), month},
         {QStringLiteral("CurDay"), dayOfMonth}});
    bool ok = false;
    const qlonglong number = last.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("serial counter %1 holds no number").arg(series));
    return series + year.right(2) + month + dayOfMonth +
           QString::number(number).rightJustified(width, u'0');
}

QString NextSerialToday(AppContext& ctx, const QString& code)
{
    return nextSerial(ctx.branch(), code, ctx.clock().today(), 4);
}

QString NextSerialForDate(AppContext& ctx, const QString& code, const QString& date)
{
    const QDate day = QDate::fromString(date.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        throw std::invalid_argument("NextSerialForDate: not a yyyy-mm-dd date");
    return nextSerial(ctx.branch(), code, day, 5);
}

} // namespace korvane
