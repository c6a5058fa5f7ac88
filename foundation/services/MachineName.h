// Small shared routines of every program.
#pragma once

#include <QString>

namespace korvane {

// The computer name in upper case, at most 15 characters; empty when it cannot be read.
QString GetMachineName();
// True when the text is a time of day such as "08:30" or "8:30"; never raises.
bool IsValidTime(const QString& text);
// <program folder>/SkinEngine/<file>
QString SkinFilePath(const QString& programDir, const QString& fileName);

} // namespace korvane
