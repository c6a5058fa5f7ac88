// The demo venue's points cards, credit customers and pre-issued cards: twenty points
// cards whose points stand in the ledger, five credit customers (one in debt, one that
// paid in advance) and five stored-value cards pre-issued by the back office.
#pragma once

class QDate;
class QString;

namespace korvane {

class Db;

void loadPointsCreditDemoRows(Db& branch, Db& headOffice, const QString& hotelId, const QDate& today);

} // namespace korvane
