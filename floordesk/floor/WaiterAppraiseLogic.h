// What the technician appraisal (TFrmSN_WaiterAppraise) reads: the day's complaints on
// the head office, where the desk keeps them, the day's rebounds and services on the
// branch, and the station's clock ranking over Rpt_WaiterShiftTmp.
#pragma once

#include "WaiterShiftLogic.h"

namespace korvane {

class AppContext;
class Dataset;

namespace floor {

class WaiterAppraiseLogic {
public:
    explicit WaiterAppraiseLogic(AppContext& ctx);

    // Complaints registered on the day (head office), editable through their key.
    void openComplaints(Dataset& list, const QString& day);
    // A statement of the analysis dialog's complaint page, editable in the same way.
    void openComplaints(Dataset& list, const WaiterStatement& statement);
    void openChanges(Dataset& list, const QString& day);
    // Technician lines of the floor's module on the business day, by technician.
    static WaiterStatement ServiceStatement(const QString& day);
    void openBranch(Dataset& list, const WaiterStatement& statement);

    // Refills the station's ranking rows from the statement unless the kind is "NO"
    // (the rows stay as the last fill left them and the kind becomes "0"), then opens the
    // grouped statement of the kind. Returns the report template's name.
    QString openRanking(Dataset& rows, const QString& kind, const WaiterStatement& statement);

private:
    AppContext& m_ctx;
};

} // namespace floor
} // namespace korvane
