// Small shared routines of every program.
#pragma once

#include <QString>

namespace korvane {

// The computer name in upper case, at most 15 characters; empty when it cannot be read.
QString GetMachineName();
// <program folder>/SkinEngine/<file>
QString SkinFilePath(const QString& programDir, const QString& fileName);

} // namespace korvane
