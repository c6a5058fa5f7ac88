// The front desk's command tables: the main window's tool bar and its three drop-down
// menus, and the entries of the two index pages, each with its right and the window it
// opens. Plain data: TFrmZongTaiMain and the index pages build their buttons from it.
#pragma once

#include <span>

namespace korvane {

struct DeskCommand {
    enum class Opens {
        Page,           // the one page of the main window's work area
        Modal,          // a dialog shown modally and freed when it closes
        Docked,         // docked into an index page
        Menu,           // a tool-bar button that drops down its menu
        LockScreen,     // the lock screen, then the operator's name again
        ClosePageModal, // the open page is closed first, then a modal dialog
        Exit,
    };
    static constexpr int NoRight = -1;

    // The tool bar ("") or the caption of the menu or index group the entry sits in.
    const char* where;
    const char* caption;
    const char* objectName;
    int key; // Qt::Key, 0 for none
    int right;
    const char* windowClass; // nullptr when the command opens no window
    Opens opens;
};

// The tool bar in its order, then the entries of each drop-down menu in menu order.
std::span<const DeskCommand> mainCommands();
// The member-services index: group "卡类管理", then group "会员分析".
std::span<const DeskCommand> csIndexEntries();
// The report index: group "营业分析".
std::span<const DeskCommand> rptIndexEntries();

} // namespace korvane
