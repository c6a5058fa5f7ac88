// Corrections of a timed line's start (改起钟) and end (改落钟): each checks the typed time,
// writes the line and its "SJ" log row together, and an end change asks for the room's
// power to go off at the new end. Used by TFrmCY_ChangeStartTime and TFrmCY_ChangeEndTime.
#pragma once

#include "LineEditsLogic.h"

#include <QDate>
#include <QString>

namespace korvane {

class AppContext;

class ChangeTimeLogic {
public:
    explicit ChangeTimeLogic(AppContext& ctx);

    EditOutcome changeStart(const QString& key, const QDate& date, const QString& typedTime);
    EditOutcome changeEnd(const QString& key, const QDate& date, const QString& typedTime);

private:
    AppContext& m_ctx;
};

} // namespace korvane
