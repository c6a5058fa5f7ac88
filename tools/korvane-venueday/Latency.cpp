#include "Latency.h"

#include <algorithm>
#include <cmath>

namespace korvane::venueday {

void Latency::add(const QString& kind, double ms)
{
    QMutexLocker lock(&m_mutex);
    m_ms[kind].append(ms);
}

Latency::Scope::~Scope()
{
    const auto d = std::chrono::steady_clock::now() - m_start;
    m_l.add(m_kind, std::chrono::duration<double, std::milli>(d).count());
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
    for (auto it = m_ms.cbegin(); it != m_ms.cend(); ++it) {
        QVector<double> v = it.value();
        std::sort(v.begin(), v.end());
        out.insert(it.key(), {int(v.size()), percentile(v, 50), percentile(v, 99), v.last()});
    }
    return out;
}

} // namespace korvane::venueday
