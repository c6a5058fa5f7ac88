// The program's resident size while the day runs, sampled a few times a second on a
// thread of its own and kept as the lowest of each minute: what stays allocated, not the
// peaks of one busy moment. The day is flat when the lowest of its last minute is less
// than 10 % above that of its second minute (the first one still fills caches).
#pragma once

#include <QList>
#include <atomic>
#include <thread>

namespace korvane::venueday {

// Resident size of this process in megabytes; 0 where the system does not tell.
double residentMb();
// What the allocator has handed out and not been given back (in its arenas and its large
// mapped blocks), in megabytes; 0 where the allocator does not tell. Beside the resident
// size it tells data that grows from a heap that frays.
double heapInUseMb();
// What the allocator holds from the system (in use or free in its arenas, and its large
// mapped blocks), in megabytes; 0 where it does not tell.
double heapHeldMb();
// The resident size's two parts, in megabytes: anonymous memory (heaps, stacks, the
// drivers' own buffers) and pages of files (the program's and its libraries' code and data
// read in as they run); 0 where the system does not tell.
struct ResidentParts {
    double anonMb = 0, fileMb = 0;
};
ResidentParts residentParts();

// The allocator's settings for a day of many station threads in one process, set before
// they start: a few shared arenas and fixed thresholds (see the definition for why).
void returnFreedMemory();

class MemorySampler {
public:
    explicit MemorySampler(int periodMs = 200) : m_periodMs(periodMs) {}
    ~MemorySampler() { stop(); }
    MemorySampler(const MemorySampler&) = delete;
    MemorySampler& operator=(const MemorySampler&) = delete;

    void start();
    void stop();
    // The lowest resident size of each minute since start, in MB (the last may be partial).
    QList<double> minuteLows() const { return m_lows; }
    // The lowest heap in use of each minute, in MB.
    QList<double> minuteHeapLows() const { return m_heapLows; }
    // The lowest of what the allocator held of each minute, in MB.
    QList<double> minuteHeldLows() const { return m_heldLows; }
    // The lowest of each part of the resident size of each minute, in MB.
    QList<double> minuteAnonLows() const { return m_anonLows; }
    QList<double> minuteFileLows() const { return m_fileLows; }

private:
    void run();
    int m_periodMs;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    // Written by the sampling thread until stop() joins it.
    QList<double> m_lows, m_heapLows, m_heldLows, m_anonLows, m_fileLows;
};

// Growth of the lowest resident size from minute 2 to the last minute, in percent; nothing
// when the day ran fewer than three minutes.
struct MemoryGrowth {
    bool measured = false;
    double percent = 0;
};
MemoryGrowth memoryGrowth(const QList<double>& minuteLows);

} // namespace korvane::venueday
