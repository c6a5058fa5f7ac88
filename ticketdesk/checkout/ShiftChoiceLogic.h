// The shifts a module offers, in their order.
#pragma once

#include "db/Db.h"

#include <QStringList>

namespace korvane {

// BanCiName of the module's Sys_BanCi rows, as the database returns them.
QStringList ModuleShifts(Db& branch, const QString& moduleCode);

} // namespace korvane
