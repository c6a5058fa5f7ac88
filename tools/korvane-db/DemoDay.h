// The moment the demo venue is made and the business day it fills. The demo's rows of
// "today" happened in the day so far, whatever the hour: never after the demo was made,
// never before the business day began, each with the shift that covers its time.
#pragma once

#include <QDateTime>
#include <QString>

namespace korvane {
class Db;
}

namespace korvane::dbtool {

// The shift of the module covering a moment ("" when no shift covers it).
QString ShiftCovering(Db& branch, const QString& module, const QDateTime& moment);

class DemoDay {
public:
    // The venue's day start and shifts are read from the branch's settings rows; the
    // branch must outlive the day.
    DemoDay(Db& branch, const QDateTime& made);

    QDateTime made() const { return m_made; }
    QDate business() const { return m_business; }
    QString businessText() const { return m_business.toString(QStringLiteral("yyyy-MM-dd")); }
    QDateTime dayStarted() const { return m_opened; }

    // When a time of day of the demo's script ("HH:mm", "HH:mm:ss" or "HH:mm:ss.zzz", in
    // the business day, so 02:00 is after midnight) happened. Made before the script's
    // last time, the whole script is laid into the time since the day began, in order;
    // these moments always fall on the business date.
    QDateTime at(const QString& timeOfDay) const;
    // So many minutes before the demo was made; made soon after the day began or after
    // midnight, the open floor's last hours are laid into the minutes since, so these
    // moments fall on the date the demo was made.
    QDateTime ago(int minutes) const;

    QString shift(const QString& module, const QDateTime& moment) const
    {
        return ShiftCovering(*m_branch, module, moment);
    }

    static QString date(const QDateTime& m) { return m.date().toString(QStringLiteral("yyyy-MM-dd")); }
    static QString time(const QDateTime& m) { return m.time().toString(QStringLiteral("HH:mm")); }

    // The latest time of day the script writes; made after it, times stand as written.
    static constexpr int ScriptEndMinutes = 21 * 60;

private:
    Db* m_branch;
    QDateTime m_made;
    QDate m_business;
    QDateTime m_opened;
};

} // namespace korvane::dbtool
