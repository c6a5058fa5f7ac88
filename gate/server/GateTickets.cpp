/*
 * Turns a card number and the machine's settings into a ticket lookup, and marks the ticket found
 * as used. gateCardCode and ticketWindow prepare the two inputs, admitTicket picks and marks in
 * one statement, and refusalReason only reads, to explain an empty answer. Database errors are not
 * caught here but go up to the caller.
 */
#include "GateTickets.h"

#include "db/Dataset.h"
#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

QString ZeroPadNumber(qint64 value, int width)
{
    QString text = QString::number(value);
    // Pads but never cuts: 42 at width 8 gives 00000042, while a longer number keeps all its
    // digits.
    if (text.size() < width)
        text.prepend(QString(width - text.size(), u'0'));
    return text;
}

QString gateCardCode(quint64 card)
{
    // Only the low 32 bits count. Card 1234567 becomes 0001234567, and the largest value,
    // 4294967295, gives twelve characters because it is already wider than 8.
    return QStringLiteral("00") + ZeroPadNumber(qint64(quint32(card & 0xffffffffu)), 8);
}

int gatePortNumber(const QString& com)
{
    static const QStringList ports{QStringLiteral("com1"), QStringLiteral("com2"),
                                   QStringLiteral("com3"), QStringLiteral("com4")};
    // The match is exact, so "com3" gives 3, while any other text, "COM3" included, falls back to
    // port 1.
    const int i = int(ports.indexOf(com));
    return i < 0 ? 1 : i + 1;
}

GateSettings readGateSettings(const Dataset& row)
{
    GateSettings s;
    s.remoteId = row.text(QStringLiteral("isRemoteID")) == u"y";
    s.port = gatePortNumber(row.text(QStringLiteral("isRemoteIDCom")));
    s.dayMode = row.text(QStringLiteral("MpCheckTimeMode")) == u"d";
    s.hours = row.integer(QStringLiteral("CheckTimeInHours"));
    s.failVoice = row.text(QStringLiteral("isSkFaileVoice")) == u"y";
    s.successVoice = row.text(QStringLiteral("isSkSuccessVoice")) == u"y";
    return s;
}

TicketWindow ticketWindow(const QDateTime& now, bool dayMode, int hours)
{
    TicketWindow w;
    w.dayMode = dayMode;
    const QDate today = now.date();
    if (dayMode) {
        w.day = today.toString(u"yyyy-MM-dd");
        return w;
    }
    const int h = now.time().hour() - hours;
    QDate day = today;
    int startHour = h;
    if (h < 0) {
        // Rounds up to whole days. At 08:30 with 72 hours, h is -64, daysBack is 87 / 24 = 3 and
        // startHour is 8, so the window opens three days ago at 08:30. With 10 hours, h is -2,
        // giving yesterday at 22:30.
        const int daysBack = (-h + 23) / 24;
        day = today.addDays(-daysBack);
        startHour = h + 24 * daysBack;
    } else if (h > 23) {
        // A negative setting puts the start ahead of now: no sale qualifies.
        day = today.addDays(h / 24);
        startHour = h % 24;
    }
    w.day = day.toString(u"yyyy-MM-dd");
    // Both parts are padded to two digits, so that comparing the times as text follows the clock.
    w.time = QStringLiteral("%1:%2").arg(startHour, 2, 10, QChar(u'0')).arg(now.time().minute(), 2, 10, QChar(u'0'));
    return w;
}

QString GateTickets::admitTicket(const QString& cardCode, const TicketWindow& window)
{
    Params p{{QStringLiteral("code"), cardCode}, {QStringLiteral("day"), window.day}};
    QString when = QStringLiteral("RealDate = :day");
    if (!window.dayMode) {
        when = QStringLiteral("(RealDate > :day OR (RealDate = :day AND RealTime >= :time))");
        // Bound only in hour mode, since the day condition has no :time placeholder.
        p.insert(QStringLiteral("time"), window.time);
    }
    const QString pick =
        QStringLiteral("SELECT YKSN FROM CY_OpenDisk WHERE RoomDetailSN = :code AND DishCardSn = 'IDMP'"
                       " AND MokuanID = 'JSF' AND isCancel = 'n' AND IsSnack = 'n' AND ") +
        when + QStringLiteral(" ORDER BY RealDate, RealTime, YKSN LIMIT 1");
    // The pick is embedded in the update, so both statements share the parameters in p. The two
    // marks are tested again outside it, so that a ticket used or refunded in between is not
    // admitted a second time.
    const QString admit =
        QStringLiteral("UPDATE CY_OpenDisk SET IsSnack = 'y' WHERE YKSN = (") +
        pick + QStringLiteral(") AND IsSnack = 'n' AND isCancel = 'n' RETURNING YKSN");
    // Validation changes the mark alone: the ticket office's lists rely on nothing else of
    // the row moving. A write that finds its ticket taken lost it to another gate between the pick and the
    // write; every such loss used up a candidate, so the next pick is the next ticket.
    for (;;) {
        const QVariant taken = m_db.scalar(admit, p);
        if (taken.isValid())
            return taken.toString();
        // No row updated can mean no candidate or a lost race. Picking again tells them apart:
        // nothing left ends in an empty string, which the caller takes as a refusal.
        if (!m_db.scalar(pick, p).isValid())
            return {};
    }
}

QString GateTickets::refusalReason(const QString& cardCode, const TicketWindow& window)
{
    QString reason;
    bool found = false;
    // Looks at the card's latest ticket whatever its marks or date, unlike admitTicket, which
    // takes the oldest one that still qualifies.
    m_db.eachRow(
        QStringLiteral("SELECT YKSN, isCancel, IsSnack, RealDate, RealTime FROM CY_OpenDisk"
                       " WHERE RoomDetailSN = :code AND DishCardSn = 'IDMP' AND MokuanID = 'JSF'"
                       " ORDER BY RealDate DESC, RealTime DESC, YKSN DESC LIMIT 1"),
        {{QStringLiteral("code"), cardCode}}, [&](const QSqlQuery& q) {
            found = true;
            const QString key = q.value(0).toString();
            // Refunded is tested first, so a ticket with both marks is reported as refunded. One
            // with neither is put down to the window.
            if (q.value(1).toString() == u"y")
                reason = QStringLiteral("ticket %1 refunded").arg(key);
            else if (q.value(2).toString() == u"y")
                reason = QStringLiteral("ticket %1 already validated").arg(key);
            else
                reason = QStringLiteral("ticket %1 sold %2 %3, outside the window from %4%5")
                             .arg(key, q.value(3).toString(), q.value(4).toString(), window.day,
                                  window.dayMode ? QString() : u' ' + window.time);
        });
    return found ? reason : QStringLiteral("no ID-card ticket");
}

} // namespace korvane
