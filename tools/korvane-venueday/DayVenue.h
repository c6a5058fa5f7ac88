// The venue the day runs in: the demo venue, made bigger where a busy day needs it (more
// hand-tags, a desk per station with its operator, bar stock that does not run dry, the
// technicians' sweep and timed dispatch switched on) and the day's member cards, each
// opened by a top-up in the ledger so its balance is its ledger's sum.
// A desk's rule for a card's whole-bill rate ([Member] isNotAgioAtCheck), by station.
#pragma once

#include "db/Db.h"
#include "db/Money.h"

#include <QDate>
#include <QMap>
#include <QStringList>

namespace korvane::venueday {

struct DayDatabases {
    ConnectionSettings branch, headOffice;
};

// Fresh databases for a day run. SQLite: two files in `dir`; PostgreSQL: two databases
// <prefix>_b and <prefix>_h on `server` (dropped first when they exist).
DayDatabases createDayDatabases(DbDriver driver, const QString& dir, const QString& prefix,
                                const ConnectionSettings& server);
void dropDayDatabases(const DayDatabases& dbs);

struct DayCards {
    QStringList storedValue, points, credit;
    // Count cards, each with its own rate; some used up, which the desks' rule for a
    // card's rate (isNotAgioAtCheck) tells apart.
    QStringList count;
    // A stored-value card with little money on it, which two stations race to spend.
    QString raceCard;
    Money raceCardBalance;
    // Stored-value cards whose own ticket-office rate discounts the whole bill (rated), and
    // cards of a type whose category rates and member prices the ticket office writes on
    // the bill's lines (typed).
    QStringList rated, typed;
    QString discountType;
    // Chain days: cards that stations of two branches race for, each opened with
    // chainBalance.
    QStringList chain;
    Money chainBalance = Money::fromInt(200);
};

struct DayVenue {
    QDate day;                // the business day the stations work on
    QString hotelId;          // the branch's (its operators' HotelID)
    QStringList tags;         // the hand-tags the stations check guests in with
    QStringList raceTags;     // kept for the races
    QStringList stationNames; // ST01..; RACE1, RACE2 for the races; CLOSE for the night
    QString operatorPassword;
    DayCards cards;
    QString barWarehouse;
    QStringList timedItems; // rooms by the clock (ordered by code at the desk)
    Money openingStock;     // of every bar good in every warehouse, before the day
    // Each goods' total before the day: the sum of its warehouses, as every posting keeps it.
    QMap<QString, Money> openingGoods;
    QStringList bedRaceTags; // the two parties that race for a bed
    QStringList raceRooms;   // one-bed rooms two stations race to dispatch to, one a round
    // The other programs' stations (addProgramDesks): their names, operator indexes
    // (stationOperator) and the member desk's own cards with points to exchange.
    QStringList programStations;
    QList<int> programOperators;
    QStringList memberCards;
};

// A further branch of the chain for the same day: it joins the first branch's head office
// under a code of its own (its demo branch rows and the day's rows under it); the cards are
// the first branch's, shared.
DayVenue joinDayVenue(Db& branch, Db& headOffice, const DayVenue& first, const QString& name,
                      int stations, int tags);
// The chain's race cards, issued at the first branch.
void addChainCards(Db& headOffice, DayVenue& first, int count);

// Desks and operators of the other programs the day drives, and the member desk's cards.
void addProgramDesks(Db& branch, Db& headOffice, DayVenue& venue);

// Schema, demo venue and the day's rows; stations: how many desks.
DayVenue loadDayVenue(Db& branch, Db& headOffice, int stations, int tags);

QString stationCardRateRule(int index);

// The operator of a desk: staff number of station i (0-based).
QString stationOperator(int index);

} // namespace korvane::venueday
