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

// The samples of one operation kind in buckets 2 % wide (from 1 µs up to 1000 s), so a
// day of any length keeps a fixed few kilobytes a kind: a percentile is read to within a
// bucket's width, the count and the maximum exactly.
class LatencyHistogram {
public:
    LatencyHistogram();
    void add(double ms);
    int count() const { return m_count; }
    double max() const { return m_max; }
    // Nearest rank over the buckets: the upper edge of the bucket holding it, never above
    // the largest sample.
    double percentile(double p) const;
    static constexpr double kFloorMs = 0.001;
    static constexpr double kGrowth = 1.02;
    static constexpr int kBuckets = 1050; // kFloorMs x kGrowth^1048 > 1000 s

private:
    static int bucketOf(double ms);
    QVector<quint32> m_buckets;
    int m_count = 0;
    double m_max = 0;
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
    QMap<QString, LatencyHistogram> m_kinds;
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
