// The small guest lists kept in HR_InitData (surnames "BJX", salutations "KRCH", guest
// sources "KLY", guest types "KLX", ...), apart from the desk pickers.
#pragma once

#include <QDateTime>
#include <QString>

namespace korvane {

class Dataset;

class GuestAttributeLogic {
public:
    // Opens the entries of one list, editable (ItemName), in key order.
    static void openList(Dataset& list, const QString& itemTypeId);
    // Appends an entry keyed by the time of day ("HHmmsszzz"), not posted.
    static void appendEntry(Dataset& list, const QString& itemTypeId, const QString& name,
                            const QDateTime& now);
    // Removes the entry whose name is the text (letter case ignored); false when none.
    static bool removeByName(Dataset& list, const QString& name);
};

} // namespace korvane
