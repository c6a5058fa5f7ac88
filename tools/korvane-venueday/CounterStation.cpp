#include "ProgramStations.h"

#include "counterpos/app/Startup.h"
#include "counterpos/counters/CounterLogic.h"
#include "db/ErrorLog.h"
#include "devices/TicketPrinter.h"
#include "frontdesk/checkout/HandLockLogic.h"

#include <QSqlQuery>

namespace korvane::venueday {

namespace {

// The hall counter: a guest shows a tag opened at the front desk and orders onto it; now
// and then the front desk frees the counter's lock (F6) while the counter still has the
// tag loaded, and the counter must not write to the bill again.
class HallCounter {
public:
    HallCounter(DayShared& day, int program) : m_day(day), m_program(program) {}

    void run()
    {
        m_env = startStation(m_day, m_program, 0, startCounter);
        constexpr int kOperations = 30;
        for (int i = 0; i < kOperations; ++i) {
            const int minute = waitForDayShare(m_day, double(i + 1) / (kOperations + 1));
            m_env->clock.set(dayMoment(m_day.venue.day, minute));
            m_env->followShift();
            try {
                giveBackStuckTag();
                order(i);
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("the hall counter, operation %1").arg(i), e);
                m_day.count(QStringLiteral("hall counter: operation raised"));
            }
            m_printer.jobs.clear();
        }
    }

private:
    // A tag the counter could not give back (its connection ended): loaded again by this
    // station, which holds it, and given back.
    void giveBackStuckTag()
    {
        if (m_stuckTag.isEmpty())
            return;
        CounterLogic logic(m_env->ctx(), hallCounter(), m_printer);
        logic.machine = m_env->name();
        if (logic.LoadHandTag(m_stuckTag) == CounterLogic::LoadResult::Loaded)
            logic.ReleaseHandTag();
        m_stuckTag.clear();
    }

    // A tag open at the front desk just now, as the guest shows it.
    QString openTag(int i)
    {
        QStringList tags;
        QSqlQuery q = m_env->db().query(
            QStringLiteral(
                "SELECT RoomDetailSN FROM CY_OpenDisk WHERE MokuanID = 'SN' AND Status IN ('3', "
                "'8') AND isCheckout = 'n' AND isCancel = 'n' AND isLock = 'n' AND OpenDate = :day "
                "ORDER BY RoomDetailSN"),
            {{QStringLiteral("day"), m_env->businessDate}});
        while (q.next())
            tags << q.value(0).toString();
        return tags.isEmpty() ? QString() : tags[(i * 7) % tags.size()];
    }

    QStringList dishes(CounterLogic& logic)
    {
        QStringList out;
        for (const auto& type : logic.LoadItemTypes()) {
            if (!type.key.endsWith(u"NOR"))
                continue;
            for (const auto& item : logic.LoadItemsOfType(type.key.chopped(3)))
                out << item.key;
            if (out.size() >= 6)
                break;
        }
        return out;
    }

    void order(int i)
    {
        const QString tag = openTag(i);
        if (tag.isEmpty()) {
            m_day.count(QStringLiteral("hall counter: no tag open"));
            return;
        }
        CounterLogic logic(m_env->ctx(), hallCounter(), m_printer);
        logic.businessDate = m_env->businessDate;
        logic.shiftName = m_env->shiftName;
        logic.machine = m_env->name();
        logic.operatorName = m_env->ctx().operatorName();
        logic.hotelId = m_env->ctx().pubDm().qryLogin.text(QStringLiteral("HotelID"));
        const CounterLogic::LoadResult loaded = [&] {
            Latency::Scope s(m_day.latency, QStringLiteral("hall counter: load tag"));
            return logic.LoadHandTag(tag);
        }();
        if (loaded != CounterLogic::LoadResult::Loaded) {
            m_day.count(QStringLiteral("hall counter: tag refused: ") +
                        CounterLogic::message(loaded));
            return;
        }
        // The window gives the tag back on every path, a failed write's too.
        try {
            orderLoaded(logic, tag, i);
        } catch (...) {
            try {
                logic.ReleaseHandTag();
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("the hall counter giving tag %1 back").arg(tag), e);
                m_stuckTag = tag;
            }
            throw;
        }
    }

    void orderLoaded(CounterLogic& logic, const QString& tag, int i)
    {
        const QStringList items = dishes(logic);
        if (items.isEmpty()) {
            logic.ReleaseHandTag();
            m_day.count(QStringLiteral("hall counter: nothing to order"));
            return;
        }
        {
            Latency::Scope s(m_day.latency, QStringLiteral("hall counter: order a line"));
            m_day.count(logic.AddItem(QStringLiteral("NOR"), items[i % items.size()])
                            ? QStringLiteral("hall counter: lines ordered")
                            : QStringLiteral("hall counter: line refused"));
        }
        if (i % 4 == 3)
            freedByTheDesk(logic, tag, items[(i + 1) % items.size()]);
        logic.ReleaseHandTag();
    }

    // The front desk's abnormal unlock frees the bill the counter holds; the counter's
    // next line must then be refused.
    void freedByTheDesk(CounterLogic& logic, const QString& tag, const QString& item)
    {
        // The desk's program is open all day: the counter's lock is freed at once.
        if (!m_desk)
            m_desk = std::make_unique<StationEnv>(
                m_day.dbs, m_day.venue.stationNames.value(m_day.stations + 2),
                stationOperator(m_day.stations + 2), m_day.venue.operatorPassword,
                m_env->clock.now());
        m_desk->clock.set(m_env->clock.now());
        Dataset list(&m_desk->db());
        HandLockLogic locks(m_desk->ctx(), list);
        const std::optional<UnlockTarget> target = locks.findForUnlock(tag);
        // The cashier frees the counter's lock, never a desk's at work on the bill.
        if (!target || !target->locked() || target->holder != m_env->name()) {
            m_day.count(QStringLiteral("hall counter: F6 found no lock"));
            return;
        }
        locks.unlock(*target);
        m_day.count(QStringLiteral("hall counter: lock freed by the desk (F6)"));
        bool written = false;
        try {
            written = logic.AddItem(QStringLiteral("NOR"), item);
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("the hall counter after F6"), e);
        }
        if (written)
            m_day.violation(QStringLiteral("hall counter: a line written to bill %1 of tag %2 "
                                           "after the desk freed the counter's lock")
                                .arg(target->ktsn, tag));
        else
            m_day.count(QStringLiteral("hall counter: line after F6 refused"));
    }

    DayShared& m_day;
    int m_program;
    std::unique_ptr<StationEnv> m_env, m_desk;
    RecordingTicketPrinter m_printer;
    QString m_stuckTag;
};

} // namespace

void runHallCounter(DayShared& day, int program)
{
    HallCounter(day, program).run();
}

} // namespace korvane::venueday
