// The ticket office's main window as a table: its tool buttons in order, then the entries
// of their drop-down menus, each with its right and the window it opens. Plain data:
// TFrmJsQianTaiNet builds its tool bar and menus from it.
#pragma once

#include <span>

namespace korvane {

struct TicketCommand {
    enum class Opens {
        Menu,       // a tool button that drops down its menu
        Modal,      // a dialog shown modally and freed when it closes
        Child,      // a child window over the cover, one at a time
        OwnWindow,  // maximised, beside the child windows (the local settings)
        LockScreen, // the lock screen, then the names again
        Exit,
    };
    static constexpr int NoRight = -1;

    // "" for a tool button, else the object name of the tool button whose menu holds it.
    const char* menu;
    const char* caption;
    const char* objectName;
    int right;
    const char* windowClass; // nullptr when the entry opens no window
    Opens opens;
    bool separatorAfter = false; // tool buttons only
};

std::span<const TicketCommand> ticketMainCommands();

// The entry of the object name ("btnLsQc"); null when none.
const TicketCommand* ticketCommand(const char* objectName);

} // namespace korvane
