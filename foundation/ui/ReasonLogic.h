// The configured cancel and give-away reasons the reason pickers offer.
#pragma once

#include <QStringList>

namespace korvane {

class Db;

enum class ReasonKind { Cancel, Give };

// Every reason of every module, in key order (the base-lists window keys them by time).
QStringList LoadReasons(Db& db, ReasonKind kind);

} // namespace korvane
