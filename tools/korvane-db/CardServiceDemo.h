// The demo venue's card service: a card reported lost, a card replaced by a new one with
// its balance and points, and points added and taken by hand, as the back office does them.
#pragma once

class QString;

namespace korvane {

class Db;
namespace dbtool {
class DemoDay;
}

void loadCardServiceDemoRows(Db& branch, Db& headOffice, const QString& hotelId,
                             const dbtool::DemoDay& day);

} // namespace korvane
