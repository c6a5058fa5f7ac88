// The other programs' stations of the day, each a thread beside the front desk's: the
// member desk's card services and the ticket office. Each works through the logic its
// windows call, started by its own program's start-up, and spreads its operations over the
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

// The member desk: stored-value top-ups in cash and in foreign cash, count-card top-ups,
// card-to-card transfers and points exchanged for card value.
void runMemberDesk(DayShared& day, int program);
// The ticket office: door tickets sold printed, by barcode and by ID card, and refunds.
void runTicketOffice(DayShared& day, int program);
// The hall counter: lines ordered onto tags open at the front desk, the desk freeing the
// counter's lock now and then.
void runHallCounter(DayShared& day, int program);

// A program's station killed inside its branch commit: the write it was making, run by
// the day's executable as a process of its own (--program-victim), which prints
// "in-transaction <backend pid>" at the commit and waits for a line on stdin.
struct ProgramVictim {
    QString program; // "memberdesk" or "ticketoffice"
    DayDatabases dbs;
    QString station, operatorNo, password, businessDate, shiftName;
    int minute = 0;
    QDate day;
    QStringList values; // the write's own values
};
QStringList programVictimArguments(const ProgramVictim& v);
ProgramVictim programVictimFromArguments(const QStringList& args);
int runProgramVictim(const ProgramVictim& v);
// Starts the victim and kills it inside its commit (the process on SQLite, its branch
// connection on PostgreSQL). False when the write ended before its commit.
bool killProgramVictim(DayShared& day, const ProgramVictim& v, const QString& what);

// The victims' writes: a top-up (values: card, payment kind, received) and a takeaway bill
// paid by card (values: bill, card, amount).
int runMemberDeskVictim(StationEnv& env, const QStringList& values,
                        const std::function<void()>& atCommit);
int runTicketOfficeVictim(StationEnv& env, const QStringList& values,
                          const std::function<void()>& atCommit);

} // namespace korvane::venueday
