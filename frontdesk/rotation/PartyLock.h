// The soft lock of a party bill: a station that opens a bill for ordering or checkout
// holds every tag row of its KTSN until its window closes. Taking it is one conditional
// UPDATE over all the bill's rows, so of two stations trying at once exactly one wins.
#pragma once

#include <QString>

#include <utility>

namespace korvane {

class Clock;
class Db;

enum class PartyLockResult {
    Locked,        // this station holds the bill now
    FinanceLocked, // "锁牌被加锁,请到总台解锁!"
    InUse,         // "锁牌正在下单或结帐,请稍侯!"
    NotFound       // no tag row carries the bill number
};

class PartyLock {
public:
    // station: this machine's name, recorded with the lock.
    PartyLock(Db& db, Clock& clock, QString station);

    // tag: the hand-tag the station looked up (its finance lock refuses the bill); empty
    // for the whole bill (any finance-locked tag refuses it). Runs in a transaction of its
    // own: call it before opening the window's transactions.
    PartyLockResult lock(const QString& ktsn, const QString& tag = {});
    // Releases the bill when this station holds it; false when another station (or nobody)
    // does.
    bool release(const QString& ktsn);
    // The abnormal unlock: frees the bill whoever holds it; returns the rows freed.
    int unlockAll(const QString& ktsn);
    // The station holding the bill, empty when it is free.
    QString holder(const QString& ktsn);
    // When the holder took it ("yyyy-MM-dd HH:mm:ss"), empty when the bill is free.
    QString heldSince(const QString& ktsn);

    // Takes the bill without looking at finance locks: every row is free, or held by this
    // station already when acceptOwn. Runs inside the caller's transaction when one is
    // open (a refusal then leaves it to be rolled back: nothing of the caller may commit),
    // else in one of its own. False when some row is held by another station.
    bool take(const QString& ktsn, bool acceptOwn = true);

    QString station() const { return m_station; }

    static QString message(PartyLockResult result);

private:
    Db& m_db;
    Clock& m_clock;
    QString m_station;
};

// Gives a bill just taken back when the window's work after the taking fails before the
// window keeps it (a connection that ended under a read): a lock that no window knows it
// holds would wait for an abnormal unlock at the desk.
class PartyLockGuard {
public:
    PartyLockGuard(PartyLock& lock, QString ktsn) : m_lock(lock), m_ktsn(std::move(ktsn)) {}
    PartyLockGuard(const PartyLockGuard&) = delete;
    PartyLockGuard& operator=(const PartyLockGuard&) = delete;
    // Releases unless kept; a release that fails is logged, never thrown.
    ~PartyLockGuard();
    // The window holds the bill now and releases it itself.
    void keep() { m_ktsn.clear(); }

private:
    PartyLock& m_lock;
    QString m_ktsn;
};

} // namespace korvane
