/*
 * Runs several database stations as threads that meet at barriers, so that in each round their
 * transactions start together. The caller's thread takes part in the barriers, which lets it
 * prepare a round before the stations are released and check it after the last has finished.
 * Connections are opened once, before the first round, and a single failure cancels the whole run.
 * The helpers below cover what a race needs besides: finding out whether a backend waits on a
 * lock, and running a station in a process of its own that may die.
 */
#include "Race.h"

#include <barrier>
#include <cerrno>
#include <exception>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvane::test {

void openStation(Db& db, const ConnectionSettings& settings)
{
    using namespace std::chrono_literals;
    constexpr int tries = 5;
    auto pause = 200ms;
    // The pauses are 200, 400, 800 and 1600 ms, three seconds in all; the fifth failure throws at
    // once. Only DbError is tried again, other exceptions leave on the first attempt.
    for (int attempt = 1;; ++attempt) {
        try {
            db.open(settings);
            return;
        } catch (const DbError& e) {
            if (attempt == tries)
                throw DbError(QStringLiteral("no connection after %1 tries: %2")
                                  .arg(tries)
                                  .arg(e.message()));
        }
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
}

Race::Race(ConnectionSettings settings, int stations)
    : m_settings(std::move(settings)), m_stations(stations)
{
}

// Exceptions from the caller's steps are held back until the threads are joined and then thrown
// again, in which case the answers are lost. A station's own exception is an answer, not a failure
// of the run.
QList<QStringList> Race::run(int rounds, const Station& station, const Step& before,
                             const Step& after)
{
    // Plain vectors: each station writes its own cells, and nothing is shared to detach.
    std::vector<std::vector<QString>> answers(rounds, std::vector<QString>(m_stations));
    // Two meeting points per round: the start, where the caller has prepared the round,
    // and the end, before the caller checks it.
    std::barrier start(m_stations + 1);
    // One more than the stations, because the caller's thread arrives too.
    std::barrier end(m_stations + 1);
    // Every station has tried its connection before any round starts; one that has none
    // makes the race meaningless, so none runs.
    std::barrier opened(m_stations + 1);
    // Each station writes only its own entry, and all entries are read after the opened barrier,
    // which orders the writes before the reads without a mutex.
    std::vector<QString> openErrors(m_stations);
    auto anyOpenError = [&] {
        for (const QString& e : openErrors)
            if (!e.isEmpty())
                return true;
        return false;
    };
    std::vector<std::thread> threads;
    for (int s = 0; s < m_stations; ++s) {
        // The station number is copied, since the loop changes it while the threads run.
        threads.emplace_back([&, s] {
            Db db;
            try {
                openStation(db, m_settings);
            } catch (const std::exception& e) {
                openErrors[s] = QString::fromUtf8(e.what());
            }
            // A station without a connection must arrive as well, or the others and the caller
            // would wait for ever.
            opened.arrive_and_wait();
            if (anyOpenError())
                return;
            for (int r = 0; r < rounds; ++r) {
                start.arrive_and_wait();
                QString answer;
                try {
                    answer = station(db, s, r);
                } catch (const std::exception& e) {
                    // An exception leaving a thread would terminate the program, and the end
                    // barrier would never be reached.
                    answer = QStringLiteral("error: ") + QString::fromUtf8(e.what());
                }
                answers[r][s] = answer;
                end.arrive_and_wait();
            }
        });
    }
    opened.arrive_and_wait();
    if (anyOpenError()) {
        // A std::thread destroyed while still joinable terminates the program, so the join comes
        // before the throw.
        for (std::thread& t : threads)
            t.join();
        QStringList failed;
        for (int s = 0; s < m_stations; ++s)
            if (!openErrors[s].isEmpty())
                failed << QStringLiteral("station %1: %2").arg(s).arg(openErrors[s]);
        throw DbError(failed.join(QStringLiteral("; ")));
    }
    std::exception_ptr failure;
    for (int r = 0; r < rounds; ++r) {
        // A failed check stops the checks but not the stations, which wait on the barriers.
        if (!failure && before) {
            try {
                before(r);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // Passed in each round even after a failure, because the stations go through all their
        // rounds and need the caller's arrival.
        start.arrive_and_wait();
        end.arrive_and_wait();
        if (!failure && after) {
            try {
                after(r);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    for (std::thread& t : threads)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    QList<QStringList> results;
    for (const std::vector<QString>& round : answers)
        results << QStringList(round.begin(), round.end());
    return results;
}

int Race::count(const QList<QStringList>& results, const QString& answer)
{
    // Counts whole, equal texts over all rounds: with the rounds "ok", "busy" and "ok", "ok" the
    // count of "ok" is 3.
    int n = 0;
    for (const QStringList& round : results)
        n += int(round.count(answer));
    return n;
}

int backendPid(Db& db)
{
    // The server answers for the connection that asks, so pass the station's connection here, not
    // the observer's.
    return db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
}

Awaited awaitUnlessBlocked(Db& observer, int pid, const std::function<bool()>& finished,
                           std::chrono::milliseconds limit)
{
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (finished())
            return Awaited::Finished;
        const QString wait = observer
                                 .scalar(QStringLiteral("SELECT wait_event_type FROM pg_stat_activity"
                                                        " WHERE pid = :p"),
                                         {{QStringLiteral("p"), pid}})
                                 .toString();
        if (wait == u"Lock")
            return Awaited::Blocked;
        std::this_thread::sleep_for(10ms);
    }
    // Asked once more, so that a station that finished during the last pause is not reported as
    // timed out.
    return finished() ? Awaited::Finished : Awaited::TimedOut;
}

int inChildProcess(const std::function<void()>& body)
{
    const pid_t child = ::fork();
    // The child leaves through _exit, which skips exit handlers and static destructors it
    // inherited from the parent. An exception from body becomes exit code 3.
    if (child == 0) {
        try {
            body();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    if (child < 0)
        return -1;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR only repeats it.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // This is the raw status, to be read with WIFEXITED, WEXITSTATUS or WIFSIGNALED; -1 means that
    // the fork or the wait itself failed.
    return status;
}

} // namespace korvane::test
