/*
 * Maps the demo's scripted times onto the part of the business day that has already passed when
 * the demo is made. The constructor fixes the minute of making, the business date and the moment
 * the day opened; at() and ago() measure from these three and change nothing, so callers can ask
 * in any order. ShiftCovering then names the shift for a moment they return.
 */
#include "DemoDay.h"

#include "db/Dataset.h"
#include "db/Db.h"
#include "services/BusinessDate.h"

#include <QTime>
#include <QVariant>

namespace korvane::dbtool {

namespace {

// Takes the first five characters, so "06:00:00" also reads as 360; text that is no time gives -1,
// which callers test.
int minutesOf(const QString& hhmm)
{
    const QTime t = QTime::fromString(hhmm.left(5), QStringLiteral("HH:mm"));
    return t.isValid() ? t.hour() * 60 + t.minute() : -1;
}

// The oldest time the open floor asks for.
constexpr qint64 FloorSpanMs = 180 * 60 * 1000LL;
// Nothing is written in the last minute before the demo is made.
constexpr qint64 MarginMs = 60 * 1000LL;

} // namespace

DemoDay::DemoDay(Db& branch, const QDateTime& made) : m_branch(&branch), m_made(made)
{
    m_made.setTime(QTime(made.time().hour(), made.time().minute()));
    QString dayStart =
        branch.scalar(QStringLiteral("SELECT DayStartTime FROM CY_Config WHERE MokuanID = 'SN'"))
            .toString();
    if (minutesOf(dayStart) < 0)
        dayStart = QStringLiteral("06:00");
    m_business = BusinessDay(m_made, dayStart);
    m_opened = QDateTime(m_business, QTime::fromString(dayStart.left(5), QStringLiteral("HH:mm")));
}

QDateTime DemoDay::at(const QString& timeOfDay) const
{
    QTime t = QTime::fromString(timeOfDay, QStringLiteral("HH:mm:ss.zzz"));
    if (!t.isValid())
        t = QTime::fromString(timeOfDay, QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(timeOfDay, QStringLiteral("HH:mm"));
    Q_ASSERT(t.isValid());
    QDateTime scripted(m_business, t);
    if (scripted < m_opened)
        scripted = scripted.addDays(1);
    const qint64 sinceStart = m_opened.msecsTo(scripted);
    const QDateTime end(m_business, QTime(ScriptEndMinutes / 60, ScriptEndMinutes % 60));
    const qint64 span = m_opened.msecsTo(end < m_opened ? end.addDays(1) : end);
    const qint64 passed = qMax<qint64>(0, m_opened.msecsTo(m_made) - MarginMs);
    if (passed >= span)
        return scripted;
    // Opened at 06:00 and made at 12:00, 359 of the script's 900 minutes have passed, so 10:30,
    // 270 minutes in, becomes shortly before 07:48. A time past the script's end divides by itself
    // and lands on the last moment allowed.
    return m_opened.addMSecs(sinceStart * passed / qMax<qint64>(span, sinceStart));
}

QDateTime DemoDay::ago(int minutes) const
{
    // Squeezed after midnight too, so the open floor carries the date it was made on.
    const QDateTime floor = qMax(m_opened, QDateTime(m_made.date(), QTime(0, 0)));
    const qint64 passed = qMax<qint64>(0, floor.msecsTo(m_made));
    qint64 back = minutes * 60 * 1000LL;
    // Opened at 06:00 and made at 07:30, 60 minutes back shrinks to 30.
    if (passed < FloorSpanMs)
        back = back * passed / FloorSpanMs;
    return m_made.addMSecs(-back);
}

QString ShiftCovering(Db& branch, const QString& module, const QDateTime& moment)
{
    // Read each time: the demo adds the ticket office's shifts as it goes.
    Dataset rows(&branch);
    rows.open(QStringLiteral("SELECT BanCiName, StartTime, EndTime FROM Sys_BanCi WHERE "
                             "MokuanID = :m ORDER BY ShowOrder, BanCiID"),
              {{QStringLiteral("m"), module}});
    const int m = moment.time().hour() * 60 + moment.time().minute();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const int start = minutesOf(rows.valueAt(r, QStringLiteral("StartTime")).toString());
        const int end = minutesOf(rows.valueAt(r, QStringLiteral("EndTime")).toString());
        if (start < 0 || end < 0)
            continue;
        // A shift whose end is not after its start runs over midnight: 18:00 to 02:00 covers
        // 01:00. The end minute itself is not covered.
        const bool covers = start < end ? m >= start && m < end : m >= start || m < end;
        if (covers)
            return rows.valueAt(r, QStringLiteral("BanCiName")).toString();
    }
    return {};
}

} // namespace korvane::dbtool
