// The two services only the ticket office uses: fixed-width columns of printed tickets,
// counted the way the receipt printer counts them, and the daily codes of barcode
// tickets.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace korvane {

class AppContext;
class Db;

enum class PadSide {
    Left,  // the text, then blanks
    Right, // blanks, then the text
};

// Pads the text with blanks to the width, counting the bytes of its GBK form: a Chinese
// character takes two cells on the printer. A longer text comes back whole.
QString PadText(const QString& text, int width, PadSide side);

// yymmdd of the calendar day (not the business day) and the counter's next number, six
// digits; a number past six digits is written in full, so no code ever repeats. The
// counter code only picks the counter. One atomic statement on Sys_Maxlsh, so stations
// never share a code; a drawn code is never given back. Database errors reach the caller.
QString NextTicketCode(AppContext& ctx, const QString& counterCode);
// The same on a connection and a day of its own.
QString NextTicketCode(Db& db, const QString& counterCode, const QDate& day);
// `count` codes in a row, drawn together in one statement.
QStringList NextTicketCodes(Db& db, const QString& counterCode, const QDate& day, int count);

} // namespace korvane
