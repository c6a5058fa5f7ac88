// Time per operation kind across all stations, and the percentiles the day prints.
#pragma once

#include <QMap>
#include <QMutex>
#include <QString>
#include <QVector>
#include <chrono>

namespace korvane::venueday {

struct LatencySummary {
    int count = 0;
    double p50 = 0, p99 = 0, max = 0; // milliseconds
};

class Latency {
public:
    void add(const QString& kind, double ms);
    QMap<QString, LatencySummary> summary() const;

    // Measures one call: Latency::Scope t(lat, "settlement"); ... (recorded on scope exit).
    class Scope {
    public:
        Scope(Latency& l, QString kind) : m_l(l), m_kind(std::move(kind)) {}
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Latency& m_l;
        QString m_kind;
        std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    };

private:
    mutable QMutex m_mutex;
    QMap<QString, QVector<double>> m_ms;
};

// One call's time split by the steps it reports, the pauses it makes for others (a payment
// taken in the middle of a settlement) left out: where a slow call spent its time.
class StepTrace {
public:
    using Clock = std::chrono::steady_clock;
    // A step begins (the time before the first is "begin").
    void mark(const QString& step);
    void pause(); // until resume(): not the call's own time
    void resume();
    // Milliseconds by step, summed over repeats; the steps before the first pause are
    // "probe ..." (an attempt that found something due, then gave way to the pause).
    QMap<QString, double> finish() const;

private:
    struct Point {
        Clock::time_point at;
        QString step;
        bool paused = false;
    };
    Clock::time_point m_start = Clock::now();
    QVector<Point> m_points;
};

// Nearest-rank percentile of sorted values (p in 0..100).
double percentile(const QVector<double>& sorted, double p);

} // namespace korvane::venueday
