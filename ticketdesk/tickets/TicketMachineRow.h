// This computer's 'JSF' settings row (CY_LocalConfig): the ticket office's own defaults
// for a new row, which TFrmXD_LocalConfig then edits in place.
#pragma once

#include "frontdesk/shell/LocalConfigLogic.h"

#include <QString>

namespace korvane {

class Dataset;

// The module the ticket office works as, in every row it reads and writes.
inline constexpr const char* TicketdeskModule = "JSF";

// The columns of a new machine row, in the order they are written.
const LocalConfigLogic::Defaults& ticketdeskMachineDefaults();

// Opens the computer's 'JSF' row into the dataset, first creating it with the defaults
// when it is missing (once, also when two stations start at the same moment). An existing
// row is used as it is. Raises DbError.
void openTicketdeskMachineRow(Dataset& row, const QString& machineName);

} // namespace korvane
