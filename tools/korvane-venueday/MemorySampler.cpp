#include "MemorySampler.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvane::venueday {

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return 0;
    return fields[1].toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

ResidentParts residentParts()
{
    ResidentParts parts;
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return parts;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.size() < 2)
            continue;
        if (w[0] == "RssAnon:")
            parts.anonMb = w[1].toDouble() / 1024.0;
        else if (w[0] == "RssFile:")
            parts.fileMb = w[1].toDouble() / 1024.0;
    }
    return parts;
}

double heapInUseMb()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 m = ::mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
#else
    return 0;
#endif
}

double heapHeldMb()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 m = ::mallinfo2();
    return double(m.arena + m.hblkhd) / (1024.0 * 1024.0);
#else
    return 0;
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    // Left to itself glibc gives each of the day's twenty-odd threads an arena of its own,
    // every arena keeping its own high-water mark, and raises its mmap threshold to the
    // largest block freed so far (its trim threshold to twice that), after which blocks of
    // that size stay in the arena they were freed to. The resident size then climbs for
    // the first minutes while what is in use stays flat. A few shared arenas and fixed
    // thresholds give freed memory back, so the resident size follows what the day holds.
    ::mallopt(M_ARENA_MAX, 4);
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
}

void MemorySampler::start()
{
    stop();
    m_lows.clear();
    m_heapLows.clear();
    m_heldLows.clear();
    m_anonLows.clear();
    m_fileLows.clear();
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void MemorySampler::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void MemorySampler::run()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    while (true) {
        const double mb = residentMb();
        const double heap = heapInUseMb(), held = heapHeldMb();
        const ResidentParts parts = residentParts();
        const int minute =
            int(std::chrono::duration_cast<std::chrono::minutes>(Clock::now() - start).count());
        while (m_lows.size() <= minute) {
            m_lows.append(mb);
            m_heapLows.append(heap);
            m_heldLows.append(held);
            m_anonLows.append(parts.anonMb);
            m_fileLows.append(parts.fileMb);
        }
        m_lows[minute] = std::min(m_lows[minute], mb);
        m_heapLows[minute] = std::min(m_heapLows[minute], heap);
        m_heldLows[minute] = std::min(m_heldLows[minute], held);
        m_anonLows[minute] = std::min(m_anonLows[minute], parts.anonMb);
        m_fileLows[minute] = std::min(m_fileLows[minute], parts.fileMb);
        if (m_stop.load())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(m_periodMs));
    }
}

MemoryGrowth memoryGrowth(const QList<double>& lows)
{
    if (lows.size() < 3 || lows[1] <= 0)
        return {};
    return {true, (lows.last() - lows[1]) / lows[1] * 100.0};
}

} // namespace korvane::venueday
