// The technician rotation: every technician stands in the queue (SN_WaiterGroupOrder) of
// each group he serves; these routines move him through the service states and place him
// again when a service ends. The engine keeps no state of its own: every station runs it
// over the same rows.
//
// Each routine that writes several rows runs in one Db::Transaction, so a failure leaves
// the queues as they were. Transactions nest: a caller that posts an order line opens its
// own Db::Transaction on the same Db and the engine's writes join it. Every routine that
// places or renumbers first takes the technician's queues (LockQueues), as the card swipes
// do, so two stations placing technicians of one queue take turns instead of interleaving
// their renumbering.
#pragma once

#include "RotationSettings.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace korvane {

class Clock;
class Db;

// Placements passed between the routines.
namespace Placement {
inline const QString Head = QStringLiteral("TouPai");
inline const QString Tail = QStringLiteral("WeiPai");
inline const QString Original = QStringLiteral("YuanPai");
inline const QString AddClock = QStringLiteral("AddClock");
} // namespace Placement

class WaiterRotation {
public:
    WaiterRotation(Db& db, Clock& clock, QString moduleCode = QStringLiteral("SN"));

    // Name written as operator into shift-card log rows; the technician's number when empty.
    void setOperatorName(const QString& name) { m_operator = name; }

    // Shift kinds.
    static bool isBusy(int status);
    static bool isAddClockKind(const QString& shift);
    static bool isPriorityKind(const QString& shift);
    static int ServiceStatusOfShift(const QString& shift);

    // Takes, for the rest of the transaction, the queues the technician stands in or is
    // rostered for (their SN_WaiterGroup rows), and `group` when given, in key order. Every
    // routine that numbers a queue or a roster (the engine's and the card swipes') calls it
    // before it reads a place, so two stations numbering one queue take turns.
    static void LockQueues(Db& db, const QString& technician, const QString& group = {});

    // Renumbers the queue's rows other than the technician's, from first on; returns the
    // first number after them.
    int RenumberQueue(const QString& queue, const QString& technician, int first = 1);

    // A dispatch's claim on the technician it checked: his row of `queue` still in the
    // state `seen` the check read, that state a free one (0, 4, 118), and none of his rows
    // busy or locked. Takes his queues first (LockQueues), so of two stations dispatching
    // him at once the second sees the first's start. Writes nothing else; call it inside
    // the dispatch's transaction, before the start. False when he is no longer free.
    bool ClaimFreeWaiter(const QString& queue, const QString& technician, int seen);

    // Starts (service start and lock).
    void StartWaiterService(const QString& mode, const QString& oldShift, const QString& shift,
                            const QString& technician, const QString& queue, const QString& time,
                            const QString& room, const QString& hand, const QString& memo);
    void StartReservedWaiterService(const QString& businessDate, const QString& oldShift,
                                    const QString& shift, const QString& technician,
                                    const QString& queue, const QString& time, const QString& room,
                                    const QString& hand, const QString& memo);
    void StartServiceInOtherGroupP(const QString& mode, const QString& oldShift,
                                   const QString& shift, const QString& technician,
                                   const QString& queue, const QString& time, const QString& room,
                                   const QString& hand, const QString& memo);
    void StartServiceInOtherGroupY(const QString& mode, const QString& oldShift,
                                   const QString& shift, const QString& technician,
                                   const QString& queue, const QString& time, const QString& room,
                                   const QString& hand, const QString& memo);
    void PropagateStartToOtherGroups(const QString& mode, const QString& oldShift,
                                     const QString& memo, const QString& hand, const QString& room,
                                     const QString& time, const QString& queue,
                                     const QString& technician, const QString& shift);
    void LockWaiter(const QString& shift, const QString& technician, const QString& memo,
                    const QString& hand, const QString& room, const QString& time);
    // Modes: "ItemCancel" (front desk), "UnLock" (also frees the line's bed), "VipUnLock".
    void SetWaiterIdle(const QString& mode, const OrderLine& line);

    // End of a service. Returns the placement taken (empty: none). A technician whose row
    // in the queue is idle already has been placed (by another station) and is left alone.
    QString DecideEndPlacement(const QString& party, const QString& changedFlag,
                               const QString& queue, const QString& technician,
                               const QString& shift, const QString& oldShift, const QString& hand);
    // Sum of Number over the party's live rotation lines of the technician and hand in
    // the given kinds; no value when no line matches.
    std::optional<Money> AddClockCount(const QString& party, const QString& technician,
                                       const QString& hand, const QStringList& kinds);
    void ReleaseToOriginalPlace(const QString& technician, const QString& shift,
                                const QString& oldShift, const QString& queue);
    void ReleaseToHead(const QString& technician, const QString& shift, const QString& oldShift,
                       const QString& queue);
    void ReleaseToTail(const QString& technician, const QString& shift, const QString& oldShift,
                       const QString& queue);
    void PlaceAddClockFirst(const QString& queue, const QString& technician, const QString& shift);
    void PropagateReleaseToOtherGroups(const QString& placement, const QString& shift,
                                       const QString& oldShift, const QString& queue,
                                       const QString& technician);

    // Handed-back and cancelled services, events, room-beds and the automatic release.
    QString PlaceReturnedWaiter(const QString& started, const QString& queue,
                                const QString& technician, const QString& shift,
                                const QString& oldShift);
    QString CancelStartedItemPlacement(const QString& businessDate, const QString& oldShift,
                                       const QString& queue, const QString& technician,
                                       const QString& shift);
    QString CancelUnstartedItemPlacement(const QString& oldShift, const QString& queue,
                                         const QString& technician, const QString& shift);
    // Events "ItemCancel" (a dropped service line) and "ItemEndTime" (a service that ended).
    void OnTimedItemEvent(const QString& businessDate, const QString& event, const OrderLine& line);
    void ReleaseRoomBed(const QString& event, const QString& room);
    void ReleaseFinishedWaiters(const QString& businessDate);

    // Shift-card charges ("n", "nn", "y", "yy") and commission rates ("DX", "TC").
    void ChargeWaiterShiftCard(const QString& technician, const QString& kind,
                               const QString& reference, const QString& shiftName,
                               const QString& businessDate);
    Money GetWaiterCommissionRate(const QString& itemKind, const QString& shift,
                                  const QString& detail, const QString& itemCode,
                                  const QString& technician);

    // Card locks, sign-offs and due reservations.
    void RefreshWaiterBoard();

    const RotationSettings& settings();

private:
    struct Row;
    struct ServiceFields {
        QString shift, oldShift, time, room, hand, memo;
    };
    std::optional<Row> readRow(const QString& queue, const QString& technician);
    // The technician's row with the shape of its queue: how many rows, and whether they are
    // numbered 1..n with none but perhaps his on leave, day off or suspended.
    struct Place;
    std::optional<Place> readPlace(const QString& queue, const QString& technician);
    // Runs `apply` with the technician's queues and `queue` taken, in one transaction.
    void inQueue(const QString& technician, const QString& queue,
                 const std::function<void()>& apply);
    QStringList otherQueues(const QString& queue, const QString& technician);
    void lockQueuesOf(const QString& technician, const QString& queue = {});
    // Reads the settings again unless the stamp is the one of the settings kept.
    void checkSettingsStamp(const QString& stamp);
    bool staysInPlace(const QString& shift, const QString& oldShift);
    // Renumbers the queue with the technician after the others, his status and service
    // fields written; his displacement is the distance moved when `moved`, else 0. False
    // (and nothing written) when he has no row there.
    bool placeLast(const QString& queue, const QString& technician, int status,
                   const ServiceFields& f, bool moved, const Place* known = nullptr);
    // The tail move of a start: placed last, busy with status 1.
    bool tailMove(const QString& queue, const QString& technician, const ServiceFields& f);
    // Returns the rows written (0: he has no row in the queue). `keepBusy` keeps a status
    // that is not idle.
    int writeService(const QString& queue, const QString& technician, int status,
                     const ServiceFields& f, bool keepBusy = false);
    // Whether a start of this mode spreads to the other queues by one plain update.
    bool spreadsPlainly(const QString& mode);
    // The start's write and its plain spreading in one update; false (nothing written)
    // when he has no row in the queue.
    bool writeServiceAndSpread(const QString& queue, const QString& technician, int status,
                               const ServiceFields& f, bool keepBusy);
    void releaseRow(const QString& queue, const QString& technician, int order,
                    const QString& shift, std::optional<int> oldOrder = std::nullopt);
    struct NumberChange {
        QString code;
        int order = 0;
        int mv = 0;
        std::optional<int> oldOrder;
    };
    // Writes many new positions with a few statements.
    void writeNumbers(const QString& queue, const QList<NumberChange>& changes);
    // A walk over the queue's rows other than the technician's and those on leave, day off
    // or suspended, in (SvrOrder, WaiterCode) order: each row's old place and new number.
    struct Step {
        QString code;
        int order = 0;
        int newOrder = 0;
        bool changed = false;
    };
    // Writes the walk's new numbers as one UPDATE per run of rows that move by the same
    // distance (a busy row's displacement grows by it, an idle row's is 0).
    void writeRuns(const QString& queue, const QString& technician, const QList<Step>& steps);
    QString decide(const QString& party, const QString& changedFlag, const QString& technician,
                   const QString& shift, const QString& oldShift, const QString& hand);
    // `known`: the technician's place in `queue`, read under its lock in this operation.
    void carryOut(const QString& placement, const QString& technician, const QString& shift,
                  const QString& oldShift, const QString& queue, const Place* known = nullptr);
    void releaseToTail(const QString& technician, const QString& shift, const QString& queue,
                       const Place* known);
    void takeUpReservation(const QString& technician, const QString& shift, const QString& hand);
    QString hotelId();
    QString nowTime() const;

    Db& m_db;
    Clock& m_clock;
    QString m_module;
    QString m_operator;
    // Kept between operations; checked against the row's stamp once per operation.
    std::optional<RotationSettings> m_settings;
    bool m_settingsChecked = false;
    // What the current operation's transaction holds: whose queues, and which groups.
    QSet<QString> m_lockedFor;
    QSet<QString> m_lockedGroups;
    int m_depth = 0;
    friend class SettingsScope;
};

} // namespace korvane
