// A set meal's price spread over its parts when the bill is settled, so that the parts
// carry the money really charged: each part gets the set's line value (price x quantity)
// in proportion to its own line value, the last part the remainder, so the parts add up
// to the set exactly. Part quantities become the set's quantity times theirs (0 counts
// as 1) and take the set's discount rate; parts of no value keep their prices. Only sets
// not settled before are split. Runs in the caller's transaction when it has one.
#pragma once

#include <QString>

namespace korvane {

class Db;

// Returns the number of sets split.
int SplitSetMealPrices(Db& db, const QString& ktsn);

} // namespace korvane
