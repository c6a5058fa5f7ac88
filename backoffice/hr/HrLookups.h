// The lists the staff editors and the query dialog offer, as {caption, stored code}
// items after an empty entry.
#pragma once

#include "db/CodeItems.h"

namespace korvane {

class Db;

namespace hrlists {

CodeItems employeTypes(Db& db);
// Leave types by name; withIdInCaption gives "id(name)" as the query dialog lists them.
CodeItems leaveTypes(Db& db, bool withIdInCaption = false);
CodeItems waiterLevels(Db& db);
// An HR_InitData list; the entry's name is what other tables store.
CodeItems initDataNames(Db& db, const QString& itemType);
CodeItems accounts(Db& db);

} // namespace hrlists
} // namespace korvane
