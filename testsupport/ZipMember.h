// Reading back what the spreadsheet export writes: an .xlsx file is a zip archive.
#pragma once

#include <QByteArray>

namespace korvane::test {

// The named member of a zip file, inflated (libxlsxwriter stores members deflated); empty
// when there is no such member.
QByteArray zipMember(const QByteArray& zip, const QByteArray& name);

} // namespace korvane::test
