#include "Rights.h"

#include "app/AppContext.h"

namespace korvane {

bool HasRight(AppContext& ctx, int moduleId)
{
    // Keys read from fixed-width columns come padded; the rights rows hold them bare.
    const QString key = ctx.operatorKey().trimmed();
    Dataset& q = ctx.pubDm().qrySys_popedom;
    q.close();
    try {
        q.open(QStringLiteral(" Select Count(*) As Cnt From   Sys_popedom Where  OpLsh=:EmployeSN "
                              "And    ModuleID=:ModuleID"),
               {{QStringLiteral("EmployeSN"), key}, {QStringLiteral("ModuleID"), moduleId}});
        const bool granted = q.integer(QStringLiteral("Cnt")) > 0;
        q.close();
        return granted;
    } catch (...) {
        q.close();
        throw;
    }
}

} // namespace korvane
