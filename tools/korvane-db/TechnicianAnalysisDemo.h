// The demo venue's technician analysis: today's settled services of a few technicians in
// every kind of clock and one rebound, so the appraisal's views and the clock ranking show
// a working day.
#pragma once

class QDate;

namespace korvane {

class Db;

void loadTechnicianAnalysisDemoRows(Db& branch, const QDate& today);

} // namespace korvane
