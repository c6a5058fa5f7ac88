// The customer-service windows' head-office step: open the connection when it is closed,
// and tell the operator when the head office cannot be reached.
#pragma once

class QDate;
class QString;

namespace korvane {

class AppContext;

bool HeadOfficeReady(AppContext& ctx, bool tell = true);
// "yyyy-mm-dd".
QString DateText(const QDate& date);

} // namespace korvane
