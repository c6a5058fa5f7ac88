// What the back office's books must show after a venue day: each audited warehouse bill
// against the stock movements its audit posted, every stock row against its opening and
// the day's movements, each sold line with a recipe consumed once, every credit customer
// against its charges and receipts, and the cash accounts against their journal. Each is
// one query; nothing here corrects anything.
#pragma once

#include "Invariants.h"
#include "db/Money.h"

#include <QDate>
#include <QMap>

namespace korvane {
class Db;
}

namespace korvane::venueday {

// What a credit customer's owed amount and prepayment stand apart from its ledger by:
// figures from before its ledger began.
struct CreditGap {
    Money owed, prepayment;
};

// What the books held when the day opened.
struct BooksOpening {
    QDate day;
    QMap<QString, Money> stock;    // "goods|warehouse" -> quantity; missing rows start at 0
    QMap<QString, Money> accounts; // cash account -> balance less its journal
    QMap<QString, CreditGap> credit;
};

// Reads the opening figures before any station works.
BooksOpening readBooksOpening(Db& branch, Db& headOffice, const QDate& day);

QList<InvariantResult> checkBooks(Db& branch, Db& headOffice, const BooksOpening& opening);

} // namespace korvane::venueday
