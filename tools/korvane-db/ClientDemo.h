// The demo venue's clients: non-member clients under their types, business cards with
// their pictures, and a few points exchanged at the desk, booked as the desk books them.
#pragma once

class QDate;
class QString;

namespace korvane {

class Db;

void loadClientDemoRows(Db& branch, Db& headOffice, const QString& hotelId, const QDate& today);

} // namespace korvane
