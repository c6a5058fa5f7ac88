// What must hold after a venue day, each checked by one query (the card ledger against the
// payments by one query per database) over the branch and head-office databases. Nothing
// here corrects anything: a violation is reported with the rows that show it.
#pragma once

#include "db/Money.h"

#include <QDate>
#include <QVariantMap>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QSqlQuery;

namespace korvane {
class Db;
}

namespace korvane::venueday {

struct InvariantResult {
    QString name;
    QString sql;         // the query as run (values bound)
    int checked = 0;     // rows the query looked at
    QStringList offends; // one line per violating row
    bool ok() const { return offends.isEmpty(); }
};

// Runs an invariant's query; `offends` returns the text of a violating row, empty when it
// holds.
InvariantResult runInvariant(Db& db, const QString& name, const QString& sql,
                             const QVariantMap& params,
                             const std::function<QString(const QSqlQuery&)>& offends);

// A bill a count card was shown for at its checkout, and whether the desk's rule gave the
// bill the card's rate.
struct CountCardBill {
    QString ktsn, card;
    bool rateGiven = false;
};

// A takeaway bill whose last settlement took a card read by F12 at the ticket office, and
// whether the desk's rule (isNotAgioAtCheck) let the card's own rate apply to the bill.
struct CardBill {
    QString ktsn, cardKind, card;
    bool rateAllowed = false;
};

struct InvariantInputs {
    QDate day;
    Money openingStock;
    QStringList liveStations; // party locks held by these are not orphans
    QString hotelId; // the branch whose books the head office's rows are checked against
    QList<CountCardBill> countCardBills;
    // Each goods' total before the day; a goods not in it opened at openingStock.
    QMap<QString, Money> openingGoods;
    // The counters' computers, whose shift reports are checked each on its own.
    QStringList counterStations;
    // A chain day: every branch's code, whose top-ups a count card's money sums (empty: the
    // branch's alone).
    QStringList chainHotels;
};

QList<InvariantResult> checkInvariants(Db& branch, Db& headOffice, const InvariantInputs& in);

// The beds' invariant alone, for the moments of the day it is sampled at (`when` names
// the moment in the result's name; empty: the closing's own check).
InvariantResult bedsHeld(Db& branch, const QString& when);

// The fault machinery's own look-ups: rows a payment that answered "head office down" must
// not have left, and a connection's server process.
bool paymentLeftRows(Db& branch, const QString& paymentId);
int backendPid(Db& db);
// Ends every server process of the databases but the caller's; returns how many.
int terminateBackends(Db& admin, const QStringList& databases);
int terminateBackend(Db& admin, int pid);
// The floor of bench/BenchSupport: one prepared one-row UPDATE ... RETURNING committed on
// the raw driver, no Db in between; the median of `rounds` in milliseconds.
double measureFloorMs(Db& db, int rounds);
// Lets connections to a database in again, or keeps them out.
void allowConnections(Db& admin, const QString& database, bool allow);

} // namespace korvane::venueday
