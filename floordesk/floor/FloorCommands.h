// The floor station's commands: the left column of the main window and the drop-down of
// "其它", each with the key typed anywhere in the window, whether it waits for the operator
// to be present, its right and how the board behaves around its dialog. Plain data:
// TFrmOv_LouMian builds its buttons and menu from it.
#pragma once

#include <span>

namespace korvane {

struct FloorCommand {
    enum class Does {
        Login,     // leave, or log in again
        Modal,     // the window of windowClass, shown modally
        WalkIn,    // quick dispatch with no room
        RoomState, // the room-state dialog with `code`
        Refresh,   // opens the refresh gate and refreshes
        Exit,
        Menu, // drops down the menu entries
    };
    static constexpr int NoRight = -1;

    const char* caption;
    const char* objectName;
    int key; // Qt::Key, 0 for none; letters match either case
    bool needsPresence;
    int right;
    const char* rightMessage; // nullptr: the common one
    Does does;
    const char* windowClass; // Modal only
    const char* code;        // RoomState only
    bool suspend;            // the refresh gate is closed while the dialog is open
    bool refresh;            // the board is refreshed after it
    bool inMenu;             // an entry of the "其它" drop-down
};

std::span<const FloorCommand> floorCommands();

} // namespace korvane
