// Two or more stations racing over one database: each station is a thread with its own
// connection, kept across rounds; in every round all stations are released at the same
// moment, and what each returned is collected per round. A station that raised reports
// "error: " and the text, so a test can tell a refusal from a failure.
//
// A race test makes sense on PostgreSQL above all, where two transactions can both read
// a row before either writes it; on SQLite the same test proves the file lock serialises.
#pragma once

#include "db/Db.h"

#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <sys/types.h>

namespace korvane::test {

// Opens a station's own connection. A server that refuses a connection for a moment
// (too many clients while the suite runs in parallel, a restart) says nothing about the
// program: a few tries with a growing pause, then DbError with the driver's last text.
void openStation(Db& db, const ConnectionSettings& settings);

class Race {
public:
    // What a station does in one round; its connection is its own.
    using Station = std::function<QString(Db& db, int station, int round)>;
    // Runs on the caller's thread before a round starts (fresh rows for the round) and
    // after all stations finished it (checks). Either may be empty.
    using Step = std::function<void(int round)>;

    explicit Race(ConnectionSettings settings, int stations = 2);

    // Runs the rounds and returns, per round, what each station returned. A station that
    // cannot connect (openStation) runs no round: DbError names it and the driver's text.
    QList<QStringList> run(int rounds, const Station& station, const Step& before = {},
                           const Step& after = {});

    // The same station body for all, collected flat: how often each answer came.
    static int count(const QList<QStringList>& results, const QString& answer);

private:
    ConnectionSettings m_settings;
    int m_stations;
};

// Orders two stations inside a round: one opens it once its write is made but not yet
// committed, the other waits for that before it reads. A fixed sleep loses that order on a
// loaded machine. The wait is bounded so a station that never opens fails the round
// rather than the run; wait() tells which of the two happened.
class Gate {
public:
    void open() { m_open = true; }
    void reset() { m_open = false; }
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(30)) const
    {
        using namespace std::chrono_literals;
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!m_open && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(2ms);
        return m_open;
    }

private:
    std::atomic<bool> m_open{false};
};

// Stations meeting inside a round: each waits until all have come (all have read before
// any writes, say). Bounded like Gate, so a station that fails before it comes leaves the
// others a false from arrive() instead of a hang; reset() before each round.
class Meeting {
public:
    explicit Meeting(int stations) : m_stations(stations) {}
    void reset() { m_arrived = 0; }
    bool arrive(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        using namespace std::chrono_literals;
        ++m_arrived;
        const auto until = std::chrono::steady_clock::now() + limit;
        while (m_arrived < m_stations && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        return m_arrived >= m_stations;
    }

private:
    const int m_stations;
    std::atomic<int> m_arrived{0};
};

// PostgreSQL only: tells "waits for a lock another connection holds" from "slow" without
// a deadline. Polls until finished() is true (Finished) or the backend `pid` waits on a
// lock (Blocked); the bound is only there so that a hung station ends the test. The
// observer is a connection of its own, outside any transaction (a transaction sees one
// snapshot of the activity view).
enum class Awaited { Finished, Blocked, TimedOut };
int backendPid(Db& db);
Awaited awaitUnlessBlocked(Db& observer, int pid, const std::function<bool()>& finished,
                           std::chrono::milliseconds limit = std::chrono::seconds(60));

// Runs body in a forked child process (own connections, own everything), for races where
// a station must die mid-transaction. Returns the child's wait status.
int inChildProcess(const std::function<void()>& body);

} // namespace korvane::test
