// The other programs' stations of the day, each a thread beside the front desk's: the
// member desk's card services, the ticket office and the two counters. Each works through the logic
// its windows call, started by its own program's start-up, and spreads its operations over the
// front desk's day so that they meet its faults.
#pragma once

#include "Station.h"

namespace korvane::venueday {

// A program's station started by its own start-up, tried again while the server is away
// (a start during the server's restart); raises the last failure after a while.
std::unique_ptr<StationEnv> startStation(DayShared& day, int program, int minute,
                                         const std::function<bool(AppContext&)>& start);

// Waits until the front desk has done `share` of its steps (or has ended) and returns the
// minute of the day that stands for.
int waitForDayShare(DayShared& day, double share);

// What every program's station of the day does the same way: it is started by its own
// program's start-up, follows the day's minutes and shifts, and is killed once inside a
// write and started again by that start-up.
class ProgramStation {
public:
    // victim: the program's name for --program-victim ("memberdesk", "ticketoffice",
    // "hallcounter", "kioskcounter", "floor").
    ProgramStation(DayShared& day, int program, QString victim,
                   std::function<bool(AppContext&)> start);
    virtual ~ProgramStation();

protected:
    // The program started (again) at the station's minute.
    void start();
    // Waits for `share` of the front desk's day and moves the clock and the shift there.
    void advance(double share);
    // The write of `values` run by the program as a process of its own, killed inside its
    // commit, and the program started again (`meanwhile` runs between: what others do
    // while it is down). False when the write ended before its commit (the program runs on
    // as it was).
    bool killedAndRestarted(const QStringList& values, const QString& what,
                            const std::function<void()>& meanwhile = {});
    // The program's station name (its computer).
    QString name() const;

    DayShared& m_day;
    int m_program;
    std::unique_ptr<StationEnv> m_env;
    int m_minute = 0;

private:
    QString m_victim;
    std::function<bool(AppContext&)> m_start;
};

// The member desk: stored-value top-ups in cash, in foreign cash and typed as the card's
// value, count-card top-ups, card-to-card transfers and points exchanged for card value.
void runMemberDesk(DayShared& day, int program);
// The ticket office: door tickets sold printed, by barcode and by ID card, and refunds;
// takeaway bills discounted by a card (F12) and paid by card, points card, credit,
// foreign cash or a guest room; a settled takeaway bill taken up from its lookup and
// settled again.
void runTicketOffice(DayShared& day, int program);
// The hall and kiosk counters: lines ordered onto tags open at the front desk, the desk
// freeing the counter's lock now and then.
void runHallCounter(DayShared& day, int program);
void runKioskCounter(DayShared& day, int program);

// A program's station killed inside its branch commit: the write it was making, run by
// the day's executable as a process of its own (--program-victim), which prints
// "in-transaction <backend pid>" at the commit and waits for a line on stdin.
struct ProgramVictim {
    QString program;
    DayDatabases dbs;
    QString station, operatorNo, password, businessDate, shiftName;
    int minute = 0;
    QDate day;
    QStringList values; // the write's own values
};
QStringList programVictimArguments(const ProgramVictim& v);
ProgramVictim programVictimFromArguments(const QStringList& args);
int runProgramVictim(const ProgramVictim& v);
// The victim of `program`'s station at its minute, as its operator, writing `values`.
ProgramVictim programVictimOf(const DayShared& day, int program, const QString& victim,
                              const StationEnv& env, const QString& station, int minute,
                              const QStringList& values);
// Starts the victim and kills it inside its commit (the process on SQLite, its branch
// connection on PostgreSQL). False when the write ended before its commit.
bool killProgramVictim(DayShared& day, const ProgramVictim& v, const QString& what);

// The victims' writes: a top-up (values: card, payment kind, received), a takeaway bill
// paid by card (values: bill, card, amount) and a counter's line (values: tag, item).
int runMemberDeskVictim(StationEnv& env, const QStringList& values,
                        const std::function<void()>& atCommit);
int runTicketOfficeVictim(StationEnv& env, const QStringList& values,
                          const std::function<void()>& atCommit);
int runCounterVictim(StationEnv& env, bool kiosk, const QStringList& values,
                     const std::function<void()>& atCommit);

} // namespace korvane::venueday
