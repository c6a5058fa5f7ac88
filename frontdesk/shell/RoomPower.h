// Requests to the room-power controller: QP_DkxControl rows that switch a private room's
// power on or off at a moment, written when a room's service clock starts or stops, its
// bill is settled, or it is cleaned, moved or merged. The controller's own program reads
// them; this system only appends.
#pragma once

#include <QDate>
#include <QString>

namespace korvane {

class AppContext;

// A moment moved on by minutes; passing midnight moves the date to the next day.
struct PowerMoment {
    QString date; // "yyyy-MM-dd"
    QString time; // "HH:mm"
    PowerMoment plusMinutes(int minutes) const;
};

// Events, compared without case: "QiZhong", "LuoZhong", "JieZhang", "QingFang",
// "ZhuanFang", "BingFang". An empty time or date takes now and today. Delays come from
// the module's CY_Config row. Raises DbError; rows written before it stay.
void ScheduleRoomPower(AppContext& ctx, const QString& roomCode, const QString& event,
                       const QString& time, const QString& date, const QString& switchFlag);

} // namespace korvane
