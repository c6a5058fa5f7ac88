// The demo venue's stored-value cards with their holders' photos and attached cards, as
// the card editors issue them.
#pragma once

class QString;

namespace korvane {

class Db;

void loadStoredCardDemoRows(Db& headOffice, const QString& hotelId);

} // namespace korvane
