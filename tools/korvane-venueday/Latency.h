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

// Nearest-rank percentile of sorted values (p in 0..100).
double percentile(const QVector<double>& sorted, double p);

} // namespace korvane::venueday
