/*
 * Collects the rows, the system row and the clock reading into one ReportData, then loads a
 * template and lays it out over that data. The steps are separate calls, so a caller can add
 * further sources or variables between them.
 */
#include "ProgramReports.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "db/ErrorLog.h"

namespace korvane::report {

ReportData venueReportData(AppContext& ctx, const QString& name, const Dataset* rows)
{
    ReportData data;
    data.add(name, rows);
    if (ctx.hasDataModules()) {
        // A dataset that is already open is used as it stands, so its rows are not read again.
        Dataset& sys = ctx.cyDm().qrySys_System;
        if (!sys.isOpen())
            sys.open();
        data.add(QStringLiteral("frDbSystem"), &sys);
    }
    data.now = ctx.clock().now();
    return data;
}

PreparedReport prepareProgramReport(AppContext& ctx, const QString& templateFile,
                                    const ReportData& data)
{
    QString error;
    const ReportTemplate tpl = loadTemplateFile(ctx.programFile(templateFile), &error);
    if (!error.isEmpty())
        qCWarning(lcKorvaneError, "report template %s: %s", qPrintable(templateFile),
                  qPrintable(error));
    return prepareReport(tpl, data);
}

} // namespace korvane::report
