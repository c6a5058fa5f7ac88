// The shift-kind change of a service line that has its technician: the line is repriced
// for the chosen kind (or made an add-clock service), the technician's commission is
// recomputed, his VIP shift-card charge moves between first-clock and add-clock fee, and
// his rotation rows follow unless the caller keeps them. Used by TFrmSN_ChangeShiftType.
#pragma once

#include "LineEditsLogic.h"

#include <QString>
#include <QStringList>

namespace korvane {

class AppContext;

// The kinds of the six buttons, in button order.
QStringList shiftKindButtons();
// The button a line's NowShift presses: its own kind, 加钟 for the add-clock kinds, 轮钟
// when empty or unknown.
QString shiftKindButtonOf(const QString& nowShift);
bool isAddClockShiftKind(const QString& shift);
// NowShift and OldShift of an add-clock change from the line's OldShift.
std::pair<QString, QString> addClockShifts(const QString& oldShift);

class ChangeShiftTypeLogic {
public:
    explicit ChangeShiftTypeLogic(AppContext& ctx);

    struct Approval {
        QString answer, name, code;
    };
    // Saves the chosen kind on the line; skipRotation "y" leaves the rotation rows alone.
    // One transaction that takes the line first: the shift-card fee moves from the kind
    // the line holds at that moment. A refusal (approval missing, item gone) leaves
    // everything as it was.
    EditOutcome save(const QString& key, const QString& chosen, const Approval& approval,
                     const QString& skipRotation);

private:
    AppContext& m_ctx;
};

} // namespace korvane
