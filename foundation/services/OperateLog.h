// The key-operation log: one Sys_OperateLog row per sensitive operation, stamped with
// who, where, when and in which module.
#pragma once

#include <QString>

namespace korvane {

class AppContext;

// Appends one row (kind code, description, reason). CreateDate is the calendar date and
// time of the program's clock, not the business date. Database errors reach the caller.
void WriteOperateLog(AppContext& ctx, const QString& kind, const QString& memo,
                     const QString& reason);

} // namespace korvane
