// The back office's menu table: every entry of the main window's tool-bar menu and group
// bar with its right and the window it opens, the groups and menus, and the entries a
// stopped function hides. Plain data: TFrmZelFiliale builds its widgets from it and
// ModuleVisibility reads it.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <span>

namespace korvane {

// One entry of the main menu or the group bar. The first part of the path is a group
// caption for group items, otherwise the menu path down to the entry's caption.
struct MainEntry {
    enum class Opens {
        Docked,
        Modal,
        ModalUndocked, // the docked window is closed first
        ModulesDialog, // modal, then the module visibility is applied again
        Exit,
    };
    static constexpr int NoRight = -1;

    const char* path;
    const char* objectName;
    int right;
    const char* windowClass; // nullptr when the entry opens no window
    Opens opens;
    int tag = 0;
    bool hidden = false;

    QString caption() const;
    bool inGroupBar() const;
};

// A group of the group bar, or a menu by its path.
struct NamedPart {
    const char* caption;
    const char* objectName;
};

// The entries (menus, items, groups by object name) that a stopped function hides.
struct FunctionEntries {
    const char* code; // Sys_BuziType.BusinessType
    QStringList objectNames;
};

// Tags of the group items that the stopped business modules hide.
namespace MainTag {
constexpr int RoomSet = 2001;
constexpr int Desktop = 8888;
constexpr int SpaRule = 654987;
constexpr int FootConsumeRule = 852369;
constexpr int FootOrderRule = 369258;
} // namespace MainTag

// Menu entries in menu order, then the group items in group order.
std::span<const MainEntry> mainEntries();
std::span<const NamedPart> mainGroups();
// Menus and sub-menus by path, in the order the entries first name them.
std::span<const NamedPart> mainMenus();
const QList<FunctionEntries>& stoppedFunctionEntries();
// The object name of the menu at a path ("仓库管理/采购管理"); empty when none.
QString menuObjectName(const QString& path);

} // namespace korvane
