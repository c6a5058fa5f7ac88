// A program's own report over one list: the data under the name its template reads, with
// the venue's row (frDbSystem) and the program's clock, and the template file of the
// program folder laid out over it.
#pragma once

#include "ReportEngine.h"

namespace korvane {

class AppContext;
class Dataset;

namespace report {

ReportData venueReportData(AppContext& ctx, const QString& name, const Dataset* rows);
// A template that cannot be read is logged and gives a report without pages.
PreparedReport prepareProgramReport(AppContext& ctx, const QString& templateFile,
                                    const ReportData& data);

} // namespace report
} // namespace korvane
