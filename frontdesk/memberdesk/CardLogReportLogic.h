// The summaries of the card log report (TFrmHY_CardLogAnalyse): stored-value, count and
// points cards and the payment kinds of top-ups, over the ledger rows of the cards this
// branch issued, read in one grouped pass of HY_CardValueOpLog on the head office.
#pragma once

#include <QString>
#include <array>

namespace korvane {

class Db;

namespace memberdesk {

// FootMemo1 to FootMemo4: a heading, then one line per entry.
using CardLogSummary = std::array<QString, 4>;

// The headings alone (the report without summaries).
CardLogSummary CardLogHeadings();

// Opening lines from the rows before `start` (only for a kind that has such rows), the
// period's lines from `start` to `end` ("yyyy-mm-dd"), the closing lines and the top-up
// payment kinds. Raises DbError.
CardLogSummary BuildCardLogSummaries(Db& headOffice, const QString& hotelId, const QString& start,
                                     const QString& end);

// The report's statement at window show: the ledger's columns and no rows.
QString EmptyCardLogStatement();

} // namespace memberdesk
} // namespace korvane
