/*
 * Times calls and gathers the times by operation kind. A Scope measures from its construction to
 * its destruction and hands the milliseconds to Latency::add, which counts them in that kind's
 * histogram; summary() reads the histograms back as count, median, 99th percentile and maximum.
 * One mutex guards the histograms. StepTrace works apart from them: it notes moments and turns
 * them into durations in finish(), without a lock.
 */
#include "Latency.h"

#include <QVector>
#include <algorithm>
#include <cmath>

namespace korvane::venueday {

LatencyHistogram::LatencyHistogram() : m_buckets(kBuckets, 0) {}

int LatencyHistogram::bucketOf(double ms)
{
    // The negated test also sends NaN to bucket 0. Bucket b reaches from kFloorMs x kGrowth^(b-1)
    // up to kFloorMs x kGrowth^b: 1 ms gives 1 + floor(348.8) = 349.
    if (!(ms > kFloorMs))
        return 0;
    const int b = 1 + int(std::floor(std::log(ms / kFloorMs) / std::log(kGrowth)));
    return std::clamp(b, 1, kBuckets - 1);
}

void LatencyHistogram::add(double ms)
{
    ++m_buckets[bucketOf(ms)];
    ++m_count;
    m_max = std::max(m_max, ms);
}

double LatencyHistogram::percentile(double p) const
{
    if (m_count == 0)
        return 0;
    const qint64 rank = std::clamp<qint64>(qint64(std::ceil(p / 100.0 * m_count)), 1, m_count);
    qint64 seen = 0;
    for (int b = 0; b < kBuckets; ++b) {
        seen += m_buckets[b];
        if (seen >= rank)
            return std::min(m_max, kFloorMs * std::pow(kGrowth, b));
    }
    return m_max;
}

void Latency::add(const QString& kind, double ms)
{
    QMutexLocker lock(&m_mutex);
    m_kinds[kind].add(ms);
}

Latency::Scope::~Scope()
{
    // Runs on unwinding too, so a call that throws is also timed.
    const auto d = std::chrono::steady_clock::now() - m_start;
    m_l.add(m_kind, std::chrono::duration<double, std::milli>(d).count());
}

void StepTrace::mark(const QString& step)
{
    m_points.append({Clock::now(), step, false});
}

void StepTrace::pause()
{
    m_points.append({Clock::now(), QString(), true});
}

void StepTrace::resume()
{
    m_points.append({Clock::now(), QStringLiteral("begin"), false});
}

QMap<QString, double> StepTrace::finish() const
{
    const Clock::time_point end = Clock::now();
    const bool anyPause = std::any_of(m_points.cbegin(), m_points.cend(),
                                      [](const Point& p) { return p.paused; });
    QMap<QString, double> out;
    // With mark "a" at 2 ms, pause at 5, resume at 9 and finish at 12 the result is "probe begin"
    // 2, "probe a" 3 and "begin" 3; without a pause no step gets the prefix.
    bool beforePause = anyPause;
    Point from{m_start, QStringLiteral("begin"), false};
    for (int i = 0; i <= m_points.size(); ++i) {
        const Clock::time_point to = i < m_points.size() ? m_points[i].at : end;
        if (!from.paused)
            out[beforePause ? QStringLiteral("probe ") + from.step : from.step] +=
                std::chrono::duration<double, std::milli>(to - from.at).count();
        if (i == m_points.size())
            break;
        if (m_points[i].paused)
            beforePause = false;
        from = m_points[i];
    }
    return out;
}

double percentile(const QVector<double>& sorted, double p)
{
    if (sorted.isEmpty())
        return 0;
    const int rank = int(std::ceil(p / 100.0 * sorted.size()));
    return sorted[std::clamp(rank - 1, 0, int(sorted.size()) - 1)];
}

QMap<QString, LatencySummary> Latency::summary() const
{
    QMutexLocker lock(&m_mutex);
    QMap<QString, LatencySummary> out;
    for (auto it = m_kinds.cbegin(); it != m_kinds.cend(); ++it)
        out.insert(it.key(), {it->count(), it->percentile(50), it->percentile(99), it->max()});
    return out;
}

} // namespace korvane::venueday
