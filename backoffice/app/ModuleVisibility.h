// Which entries of the back office's main window the stopped business modules and
// functions hide (Sys_BuziType.isStop), apart from the window (TFrmZelFiliale).
#pragma once

#include <QStringList>

namespace korvane {

class Dataset;

class ModuleVisibility {
public:
    // qryTmp is the main window's scratch dataset; it is left closed.
    explicit ModuleVisibility(Dataset& qryTmp) : m_qryTmp(qryTmp) {}

    // Object names of the menus, entries and groups of the menu table (MainMenu.h) to
    // hide, each once, in the order found. Database errors reach the caller.
    QStringList hiddenEntries();

private:
    Dataset& m_qryTmp;
};

} // namespace korvane
