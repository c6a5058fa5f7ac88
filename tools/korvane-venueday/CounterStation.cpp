#include "ProgramStations.h"

#include "app/PubDM.h"
#include "counterpos/app/Startup.h"
#include "counterpos/counters/CounterLogic.h"
#include "db/ErrorLog.h"
#include "devices/TicketPrinter.h"
#include "frontdesk/checkout/HandLockLogic.h"
#include "frontdesk/ordering/LineEditsLogic.h"

#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <utility>

namespace korvane::venueday {

namespace {

// The tags open at the front desk just now, as guests show them.
QStringList openTags(StationEnv& env)
{
    QStringList tags;
    QSqlQuery q = env.db().query(
        QStringLiteral("SELECT RoomDetailSN FROM CY_OpenDisk WHERE MokuanID = 'SN' AND Status IN "
                       "('3', '8') AND isCheckout = 'n' AND isCancel = 'n' AND isLock = 'n' AND "
                       "OpenDate = :day ORDER BY RoomDetailSN"),
        {{QStringLiteral("day"), env.businessDate}});
    while (q.next())
        tags << q.value(0).toString();
    return tags;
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

// The counter window's context, set at its start.
void windowContext(CounterLogic& logic, StationEnv& env)
{
    logic.businessDate = env.businessDate;
    logic.shiftName = env.shiftName;
    logic.machine = env.name();
    logic.operatorName = env.ctx().operatorName();
    logic.hotelId = env.ctx().pubDm().qryLogin.text(QStringLiteral("HotelID"));
}

// A counter (the hall's or the kiosk's): a guest shows a tag opened at the front desk and
// orders onto it; now and then the front desk frees the counter's lock (F6) while the
// counter still has the tag loaded, and the counter must not write to the bill again.
// Once in the day the counter dies inside a line's commit and starts again; the desk frees
// the lock the dead counter left (F6).
class Counter : public ProgramStation {
public:
    Counter(DayShared& day, int program, bool kiosk)
        : ProgramStation(day, program,
                         kiosk ? QStringLiteral("kioskcounter") : QStringLiteral("hallcounter"),
                         startCounter),
          m_kiosk(kiosk),
          m_what(kiosk ? QStringLiteral("kiosk counter: ") : QStringLiteral("hall counter: "))
    {
    }

    void run()
    {
        start();
        constexpr int kOperations = 30;
        for (int i = 0; i < kOperations; ++i) {
            advance(double(i + 1) / (kOperations + 1));
            try {
                giveBackStuckTags();
                if (!m_killed && i >= (m_kiosk ? 14 : 11) && !m_day.victimProgram.isEmpty())
                    killedOrder(i);
                else
                    order(i);
            } catch (const std::exception& e) {
                LogCaughtError(m_what + QStringLiteral("operation %1").arg(i), e);
                m_day.count(m_what + QStringLiteral("operation raised"));
            }
            m_printer.jobs.clear();
        }
        for (int tries = 0; tries < 20 && !m_stuckTags.isEmpty(); ++tries) {
            try {
                giveBackStuckTags();
            } catch (const std::exception& e) {
                LogCaughtError(m_what + QStringLiteral("giving back its tags"), e);
                QThread::msleep(100);
            }
        }
        if (!m_stuckTags.isEmpty())
            m_day.violation(
                m_what +
                QStringLiteral("tags %1 could not be given back").arg(m_stuckTags.join(u' ')));
    }

private:
    // Tags the counter may still hold (it could not give one back, or it died): the desk
    // frees what the counter holds of them (F6), as its cashier asks there; a tag another
    // station holds is that station's.
    void giveBackStuckTags()
    {
        while (!m_stuckTags.isEmpty()) {
            if (deskFrees(m_stuckTags.first()))
                m_day.count(m_what + QStringLiteral("its stale lock freed by the desk (F6)"));
            // Dropped only once done: a failure above leaves it for the next operation.
            m_stuckTags.removeFirst();
        }
    }

    // The front desk's program, open all day beside the counter.
    StationEnv& desk()
    {
        if (!m_desk)
            m_desk = std::make_unique<StationEnv>(
                m_day.dbs, m_day.venue.stationNames.value(m_day.stations + 2),
                stationOperator(m_day.stations + 2), m_day.venue.operatorPassword,
                m_env->clock.now());
        m_desk->clock.set(m_env->clock.now());
        return *m_desk;
    }

    // The desk's abnormal unlock (F6) of the bill of `tag` while this counter holds it,
    // never a desk's at work on the bill; false when the counter holds no lock there.
    bool deskFrees(const QString& tag, QString* ktsn = nullptr)
    {
        Dataset list(&desk().db());
        HandLockLogic locks(desk().ctx(), list);
        const std::optional<UnlockTarget> target = locks.findForUnlock(tag);
        if (!target || !target->locked() || target->holder != m_env->name()) {
            // Declined while a row of the tag says this counter holds it: the day's closing
            // check will name the lock; the note says what the unlock saw.
            QStringList held;
            QSqlQuery q = desk().db().query(
                QStringLiteral("SELECT KTSN, YKSN, Status, isCheckout, isCancel, LockDateTime "
                               "FROM CY_OpenDisk WHERE RoomDetailSN = :t AND isLock = 'y' AND "
                               "LockPosName = :st ORDER BY YKSN"),
                {{QStringLiteral("t"), tag}, {QStringLiteral("st"), m_env->name()}});
            while (q.next())
                held << QStringLiteral("%1/%2 status %3 settled %4 cancelled %5 since %6")
                            .arg(q.value(0).toString(), q.value(1).toString(),
                                 q.value(2).toString(), q.value(3).toString(),
                                 q.value(4).toString(), q.value(5).toString());
            if (!held.isEmpty())
                m_day.note(m_what + QStringLiteral("F6 declined tag %1 (found %2, holder '%3') "
                                                   "while it holds %4")
                                        .arg(tag, target ? target->ktsn : QStringLiteral("none"),
                                             target ? target->holder : QString(),
                                             held.join(QStringLiteral("; "))));
            return false;
        }
        locks.unlock(*target);
        if (ktsn)
            *ktsn = target->ktsn;
        return true;
    }

    const CounterVariant& variant() const { return m_kiosk ? kioskCounter() : hallCounter(); }

    // A tag open at the front desk just now, as the guest shows it; the two counters take
    // different ones.
    QString openTag(int i)
    {
        const QStringList tags = openTags(*m_env);
        return tags.isEmpty() ? QString() : tags[(i * 7 + (m_kiosk ? 3 : 0)) % tags.size()];
    }

    // A line ordered by the counter as a process of its own onto the first of a few open
    // tags it can load, killed inside its commit; the tag stays locked by the dead counter
    // until the desk frees it (F6) while the counter starts again.
    void killedOrder(int i)
    {
        const QStringList open = openTags(*m_env);
        if (open.isEmpty()) {
            order(i);
            return;
        }
        QStringList tags;
        for (int k = 0; k < 5 && k < open.size(); ++k)
            tags << open[(i * 7 + (m_kiosk ? 3 : 0) + k) % open.size()];
        // Until the desk frees it or the counter gives it back, any of them may be held by
        // the dead counter (also when the write ended early).
        m_stuckTags += tags;
        int freed = 0;
        m_killed = killedAndRestarted(
            tags, QStringLiteral("line ordered onto one of tags ") + tags.join(u' '), [&] {
                for (const QString& tag : tags)
                    freed += deskFreesQuietly(tag) ? 1 : 0;
            });
        if (freed > 0)
            m_day.count(m_what + QStringLiteral("its dead lock freed by the desk (F6)"), freed);
        if (m_killed)
            m_day.count(m_what + QStringLiteral("restarted after the kill"));
        giveBackStuckTags();
    }

    bool deskFreesQuietly(const QString& tag)
    {
        try {
            return deskFrees(tag);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("the desk freeing the dead %1's lock").arg(name()), e);
            return false;
        }
    }

    void order(int i)
    {
        const QString tag = openTag(i);
        if (tag.isEmpty()) {
            m_day.count(m_what + QStringLiteral("no tag open"));
            return;
        }
        CounterLogic logic(m_env->ctx(), variant(), m_printer);
        windowContext(logic, *m_env);
        const CounterLogic::LoadResult loaded = [&] {
            Latency::Scope s(m_day.latency, m_what + QStringLiteral("load tag"));
            return logic.LoadHandTag(tag);
        }();
        if (loaded != CounterLogic::LoadResult::Loaded) {
            m_day.count(m_what + QStringLiteral("tag refused: ") + CounterLogic::message(loaded));
            return;
        }
        // The window gives the tag back on every path, a failed write's too.
        try {
            orderLoaded(logic, tag, i);
        } catch (...) {
            try {
                logic.ReleaseHandTag();
            } catch (const std::exception& e) {
                LogCaughtError(m_what + QStringLiteral("giving tag %1 back").arg(tag), e);
                m_stuckTags << tag;
            }
            throw;
        }
    }

    void orderLoaded(CounterLogic& logic, const QString& tag, int i)
    {
        const QStringList items = dishes(logic);
        if (items.isEmpty()) {
            logic.ReleaseHandTag();
            m_day.count(m_what + QStringLiteral("nothing to order"));
            return;
        }
        {
            Latency::Scope s(m_day.latency, m_what + QStringLiteral("order a line"));
            m_day.count(m_what + (logic.AddItem(QStringLiteral("NOR"), items[i % items.size()])
                                      ? QStringLiteral("lines ordered")
                                      : QStringLiteral("line refused")));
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
        QString ktsn;
        if (!deskFrees(tag, &ktsn)) {
            m_day.count(m_what + QStringLiteral("F6 found no lock"));
            return;
        }
        m_day.count(m_what + QStringLiteral("lock freed by the desk (F6)"));
        bool written = false;
        try {
            written = logic.AddItem(QStringLiteral("NOR"), item);
        } catch (const DbError& e) {
            LogCaughtError(m_what + QStringLiteral("after F6"), e);
        }
        if (written)
            m_day.violation(m_what + QStringLiteral("a line written to bill %1 of tag %2 after "
                                                    "the desk freed the counter's lock")
                                         .arg(ktsn, tag));
        else
            m_day.count(m_what + QStringLiteral("line after F6 refused"));
    }

    bool m_kiosk;
    bool m_killed = false;
    QString m_what;
    std::unique_ptr<StationEnv> m_desk;
    RecordingTicketPrinter m_printer;
    QStringList m_stuckTags;
};

} // namespace

int runCounterVictim(StationEnv& env, bool kiosk, const QStringList& values,
                     const std::function<void()>& atCommit)
{
    RecordingTicketPrinter printer;
    CounterLogic logic(env.ctx(), kiosk ? kioskCounter() : hallCounter(), printer);
    windowContext(logic, env);
    QStringList refused;
    for (const QString& tag : values) {
        const CounterLogic::LoadResult loaded = logic.LoadHandTag(tag);
        if (loaded == CounterLogic::LoadResult::Loaded)
            break;
        refused << tag + u' ' + CounterLogic::message(loaded);
    }
    if (!logic.hasTag()) {
        std::printf("outcome no tag loaded: %s\n", qPrintable(refused.join(u"; ")));
        return 0;
    }
    const QStringList items = dishes(logic);
    if (items.isEmpty()) {
        std::printf("outcome nothing to order\n");
        return 0;
    }
    bool added = false;
    try {
        // The line's own transaction runs inside this one, whose commit is the line's.
        Db::Transaction tx(env.db());
        added = logic.AddItem(QStringLiteral("NOR"), items.first());
        atCommit();
        tx.commit();
    } catch (const OrderBillMovedOn& e) {
        // Refused before the commit: the window shows it and gives the tag back, as the
        // counter's program does when its operator goes on.
        std::printf("outcome refused: %s\n", e.what());
        logic.ReleaseHandTag();
        return 0;
    }
    std::printf("outcome %s\n", added ? "posted" : "not posted");
    return 0;
}

void runHallCounter(DayShared& day, int program)
{
    Counter(day, program, false).run();
}

void runKioskCounter(DayShared& day, int program)
{
    Counter(day, program, true).run();
}

} // namespace korvane::venueday
