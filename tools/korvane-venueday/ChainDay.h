// A chain's day: several branches, each with its own database (on its own server where the
// options name one), on one head office that holds the shared member cards. Each branch's
// front desk works its own guests; stations of two branches race for one card; one
// branch's server is stopped for a while as the others work on, and the head office's
// server is stopped and started again. At closing each branch's invariants, then the
// chain's: every card against its ledger over all branches, each branch's books against
// the head office's rows of that branch, and the keys unique across the chain.
//
//   ChainOptions o;  o.branches = 3;  o.day.stations = 8;  o.day.guests = 400;
//   const ChainResult r = runChainDay(o);
//   printChainResult(r, stdout);  return r.ok() ? 0 : 1;
#pragma once

#include "VenueDay.h"

#include <QList>
#include <cstdio>
#include <optional>

namespace korvane::venueday {

// A PostgreSQL server of the chain: where it listens and, for the day to stop and start it,
// its data folder (pg_ctl -D). Its own settings (port, listen addresses, socket folder) are
// in the folder's postgresql.conf, so a plain "pg_ctl start" brings it back as it was.
struct ChainServer {
    ConnectionSettings server;
    QString dataDir;
};

struct ChainOptions {
    // Guests, stations and the seed are per branch (branch k plans with seed + k); driver,
    // folder, prefix and the default server as for one branch's day.
    DayOptions day;
    int branches = 2;
    // PostgreSQL: branch k on branchServers[k] when there is one, else on day.pgServer; the
    // head office on headOfficeServer when it names a host, else on day.pgServer.
    QList<ChainServer> branchServers;
    ChainServer headOffice;
    QString pgCtl; // empty: the newest /usr/lib/postgresql/*/bin/pg_ctl, else from PATH
    // Empty databases made by the caller (tests): branch k, then the head office last.
    std::optional<QList<ConnectionSettings>> databases;
    // Faults.
    bool branchDown = true; // the last branch's server away while the others work
    int branchDownMs = 60000;
    bool headOfficeRestart = true; // stopped and started when its data folder is known
    int headOfficeDownMs = 2000;   // how long it stays away otherwise
    bool races = true;
};

struct ChainResult {
    DayResult chain;           // the chain's figures, counters, invariants, violations
    QList<DayResult> branches; // each branch's own
    QStringList hotelIds;      // the branches' codes
    // The worst branch's settlement p99 (ms), and the day's time across all branches.
    double settlementP99 = -1;
    bool ok() const;
};

ChainResult runChainDay(const ChainOptions& options);
void printChainResult(const ChainResult& result, std::FILE* out);

// The chain's own invariants over the head office and every branch (hotelIds[k] is the
// code of branches[k]), for the business day.
QList<InvariantResult> checkChainInvariants(Db& headOffice, const QList<Db*>& branches,
                                            const QStringList& hotelIds, const QDate& day);

} // namespace korvane::venueday
