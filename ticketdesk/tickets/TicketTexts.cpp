/*
 * Pads ticket columns by their GBK width and draws barcode ticket codes; the one-code forms end in
 * NextTicketCodes, which takes its numbers from nextSerials.
 */
#include "TicketTexts.h"

#include "app/AppContext.h"
#include "services/Pinyin.h"
#include "services/SerialNumbers.h"
#include "services/SerialRuns.h"

#include <QRegularExpression>

namespace korvane {

QString PadText(const QString& text, int width, PadSide side)
{
    // Six cells wanted and two Chinese characters given: 6 - 4 leaves 2 blanks.
    const qsizetype missing = width - toGbk(text).size();
    if (missing <= 0)
        return text;
    const QString blanks(missing, u' ');
    return side == PadSide::Left ? text + blanks : blanks + text;
}

QString NextTicketCode(AppContext& ctx, const QString& counterCode)
{
    return NextTicketCode(ctx.branch(), counterCode, ctx.clock().today());
}

QString NextTicketCode(Db& db, const QString& counterCode, const QDate& day)
{
    return NextTicketCodes(db, counterCode, day, 1).value(0);
}

QStringList NextTicketCodes(Db& db, const QString& counterCode, const QDate& day, int count)
{
    QStringList codes = nextSerials(db, counterCode, day, 6, count);
    // The serial starts with the counter's name, which the ticket does not carry.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Length of the counter code's first word, outer blanks trimmed: "AB 01" gives 2, so two
    // characters come off the front of each serial.
    const qsizetype series = counterCode.trimmed().section(blanks, 0, 0).size();
    for (QString& code : codes)
        code = code.mid(series);
    return codes;
}

} // namespace korvane
