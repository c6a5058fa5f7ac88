// What the "KFCheck" button asks of the room chooser, which the program wires in (the
// chooser lives with the takeaway centre); without one the button stays disabled.
#pragma once

#include "db/Money.h"

#include <QString>

class QWidget;

namespace korvane {

class AppContext;

struct RoomChoice {
    QString gktsn, ktsn, roomId; // ktsn and roomId empty for a group bill
    bool hasAccount = false;     // a receivable account or a contract
    Money creditLeft;
};

class RoomChooser {
public:
    virtual ~RoomChooser() = default;
    // False when the cashier left the chooser without choosing.
    virtual bool Choose(AppContext& ctx, QWidget* parent, RoomChoice& choice) = 0;
};

} // namespace korvane
