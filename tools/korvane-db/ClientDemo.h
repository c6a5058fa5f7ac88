// The demo venue's clients: non-member clients under their types, business cards with
// their pictures, and a few points exchanged at the desk, booked as the desk books them.
#pragma once

class QString;

namespace korvane {

class Db;
namespace dbtool {
class DemoDay;
}

void loadClientDemoRows(Db& branch, Db& headOffice, const QString& hotelId,
                        const dbtool::DemoDay& day);

} // namespace korvane
