// The demo venue's card money at the desk: a month of top-ups and transfers on the
// stored-value cards, five count cards and their top-ups, booked as the desk books them.
#pragma once

class QDate;
class QString;

namespace korvane {

class Db;

void loadTopUpDemoRows(Db& branch, Db& headOffice, const QString& hotelId, const QDate& today);

} // namespace korvane
