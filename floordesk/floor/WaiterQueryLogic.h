// The statements of the technician analysis dialog (TFrmJs_QryWaiterInfo): one per page,
// the filled conditions joined by AND, every typed text and picked code a bound value,
// with the report header texts and the ranking kind the page gives.
#pragma once

#include "WaiterShiftLogic.h"

#include <QDate>
#include <QStringList>

namespace korvane::floor {

struct WaiterQueryInput {
    // WaiterTc, WaiterLeave, WaiterServerRows, RoomsClockRows, WaiterTouShu, WaiterTime,
    // WaiterGradeFx, WaiterSalary, WaiterChangeDetail.
    QString kind;
    QDate from, to;
    QString waiter, admin, operatorName, item; // typed texts, trimmed here
    QString shift;                             // the shift-kind box as typed or chosen
    int dateBasis = 0;                         // 0 以结帐日为准, 1 以营业日为准, 2 以自然日为准
    bool settledOnly = true;                   // 已结帐 / 包含未结帐
    QString groupId, employeTypeId, leaveTypeId; // picked codes; empty adds nothing
    int ranking = 0;                           // WaiterServerRows: the choice, 0 to 4
    int dispatchBy = 0;                        // RoomsClockRows: 0 按派工员分类, 1 按技师分类
    int handled = -1;                          // WaiterTouShu: -1 none, 0 是, 1 否
};

struct WaiterQueryResult {
    WaiterStatement statement; // empty for an unknown kind
    QString leftHeader, rightHeader;
    QString rankingKind = QStringLiteral("0");
};

WaiterQueryResult BuildWaiterInfoQuery(const WaiterQueryInput& in);

// The page keys with their captions, in the dialog's order.
QList<std::pair<QString, QString>> WaiterQueryPages();
// The shift kinds the drop-down offers.
QStringList ShiftKindChoices();

// The complaint statement reads the head office; every other page the branch.
bool QueriesHeadOffice(const QString& kind);

} // namespace korvane::floor

namespace korvane::floor {

// The look-up lists the dialog's pickers offer: code and name, in code order.
using CodeNames = QList<std::pair<QString, QString>>;
CodeNames WaiterGroups(Db& branch);
CodeNames EmployeTypes(Db& branch);
CodeNames LeaveTypes(Db& branch);

} // namespace korvane::floor
