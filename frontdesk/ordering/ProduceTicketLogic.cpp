/*
 * Chooses the printer for a kitchen or bar ticket, builds the ticket's text and keeps the two
 * flags per kind that tell whether an order line still owes it. Printer rows are read for one
 * machine and one kind, chooseProducePrinter turns them into a choice, and produceTicket takes its
 * printer and text size from that choice. ticketDue tests a line already loaded, while
 * markTicketPrinted settles the matter in the database, so its result decides when two stations
 * meet.
 */
#include "ProduceTicketLogic.h"

#include "LineEditsLogic.h"
#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// Both arrays are read with the number from index(), so kitchen stays first and bar second in
// each.
const char* const PrintedColumn[] = {"isCpPrintEd", "isDlPrintEd"};
const char* const OutBillColumn[] = {"isCpOutBill", "isDlOutBill"};

int index(TicketKind kind)
{
    return kind == TicketKind::Kitchen ? 0 : 1;
}

} // namespace

QList<ProducePrinterRow> producePrinterRows(Db& db, const QString& machine, TicketKind kind)
{
    // Both queries give their columns in the same order, as the loop below reads them by position.
    // The sorting matters too: the first row sets the text size, and the first row of a department
    // names its printers.
    const QString sql =
        kind == TicketKind::Kitchen
            ? QStringLiteral("SELECT ProducePartID, PrnName, BkPrnName, PaperSize FROM "
                             "CY_ProducePartPrn WHERE CurMachine = :m ORDER BY ProducePartID, "
                             "PrnName")
            : QStringLiteral("SELECT DlProducePartID, PrnName, BkPrnName, PaperSize FROM "
                             "CY_DlProducePartPrn WHERE CurMachine = :m ORDER BY "
                             "DlProducePartID, PrnName");
    QSqlQuery q = db.query(sql, {{QStringLiteral("m"), machine}});
    QList<ProducePrinterRow> rows;
    while (q.next())
        rows.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                     q.value(2).toString().trimmed(), q.value(3).toString().trimmed()});
    return rows;
}

ProducePrinterChoice chooseProducePrinter(const QList<ProducePrinterRow>& rows,
                                          const QString& part, const TicketPrinter& printers)
{
    ProducePrinterChoice out;
    if (rows.isEmpty())
        return out;
    out.configured = true;
    // The size comes from the first row of the whole list, not from the department's own: with
    // paper sizes "0" and "1" in that order, both departments print at 14.
    out.bodyPointSize = rows.first().paperSize == u"0" ? 14 : 12;
    const QStringList installed = printers.installedPrinters();
    // The installed printer's own spelling of a name typed in another case.
    auto installedName = [&installed](const QString& name) {
        // A blank name matches nothing, so an empty stand-by falls through to the default printer.
        for (const QString& i : installed)
            if (!name.isEmpty() && i.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return QString();
    };
    for (const ProducePrinterRow& r : rows) {
        // The first row of the department decides. When neither of its printers is installed, its
        // later rows are not tried.
        if (r.part != part.trimmed())
            continue;
        out.printer = installedName(r.printer);
        if (out.printer.isEmpty())
            out.printer = installedName(r.standBy);
        break;
    }
    // Reached both when the department has no row and when its printers are not installed.
    if (out.printer.isEmpty())
        out.printer = printers.defaultPrinter();
    return out;
}

ProducePrinterChoice chooseProducePrinter(Db& db, const QString& machine, TicketKind kind,
                                          const QString& part, const TicketPrinter& printers)
{
    return chooseProducePrinter(producePrinterRows(db, machine, kind), part, printers);
}

TicketJob produceTicket(const QVariantMap& line, const ProducePrinterChoice& choice,
                        const QDateTime& now)
{
    TicketJob job;
    job.title = lineText(line, "RoomDetailSN") + u':' + lineText(line, "DishName");
    job.printer = choice.printer;
    job.bold = true;
    job.bodyPointSize = choice.bodyPointSize;
    const int body = choice.bodyPointSize;
    const QString room = lineText(line, "RoomID").trimmed();
    const QString op = lineText(line, "Operator");
    job.lines = {
        {0, 20, QStringLiteral("锁牌:") + lineText(line, "RoomDetailName")},
        {2, body,
         room.isEmpty() ? QStringLiteral("操作:") + op
                        : QStringLiteral("位置:") + room + QStringLiteral("  操作:") + op},
        {3, body,
         QStringLiteral("时间:") + now.toString(QStringLiteral("MM-dd")) + u' ' +
             now.toString(QStringLiteral("HH:mm:ss"))},
        {4, body, QString(31, u'-')},
        {5, body,
         plainNumber(lineMoney(line, "Number")) + u'/' + lineText(line, "UnitID") + u' ' +
             lineText(line, "DishName")},
        {6, body, lineText(line, "DishMemo")},
    };
    return job;
}

bool ticketDue(const QVariantMap& line, TicketKind kind)
{
    const int i = index(kind);
    // Either flag being other than "y" is enough: "y" and "n" still owe a ticket.
    return lineText(line, PrintedColumn[i]) != u"y" || lineText(line, OutBillColumn[i]) != u"y";
}

bool markTicketPrinted(Db& db, const QString& lineKey, TicketKind kind)
{
    const int i = index(kind);
    // The flags are tested inside the UPDATE itself, so of two stations marking one line the
    // second changes no row and gets false.
    const QString sql = QStringLiteral("UPDATE CY_BuyDish SET %1 = 'y', %2 = 'y' WHERE "
                                       "BuyItemLsh = :k AND (%1 <> 'y' OR %2 <> 'y')")
                            .arg(QString::fromLatin1(PrintedColumn[i]),
                                 QString::fromLatin1(OutBillColumn[i]));
    return db.exec(sql, {{QStringLiteral("k"), lineKey}}) == 1;
}

} // namespace korvane
