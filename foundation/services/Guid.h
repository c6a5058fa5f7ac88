#pragma once

#include <QString>

namespace korvane {

// A new row key: a GUID as 32 upper-case hexadecimal digits, no braces or dashes.
QString NewGuidKey();

} // namespace korvane
