// The demo venue's technician analysis: today's settled services of a few technicians in
// every kind of clock and one rebound, so the appraisal's views and the clock ranking show
// a working day.
#pragma once

namespace korvane {

class Db;
namespace dbtool {
class DemoDay;
}

void loadTechnicianAnalysisDemoRows(Db& branch, const dbtool::DemoDay& day);

} // namespace korvane
