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

class Race {
public:
    // What a station does in one round; its connection is its own.
    using Station = std::function<QString(Db& db, int station, int round)>;
    // Runs on the caller's thread before a round starts (fresh rows for the round) and
    // after all stations finished it (checks). Either may be empty.
    using Step = std::function<void(int round)>;

    explicit Race(ConnectionSettings settings, int stations = 2);

    // Runs the rounds and returns, per round, what each station returned.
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
// rather than the run.
class Gate {
public:
    void open() { m_open = true; }
    void reset() { m_open = false; }
    void wait() const
    {
        using namespace std::chrono_literals;
        for (int i = 0; i < 2000 && !m_open; ++i)
            std::this_thread::sleep_for(5ms);
    }

private:
    std::atomic<bool> m_open{false};
};

// Runs body in a forked child process (own connections, own everything), for races where
// a station must die mid-transaction. Returns the child's wait status.
int inChildProcess(const std::function<void()>& body);

} // namespace korvane::test
