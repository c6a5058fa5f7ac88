#include "ProduceTicketLogic.h"

#include "LineEditsLogic.h"
#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

namespace {

const char* const PrintedColumn[] = {"isCpPrintEd", "isDlPrintEd"};
const char* const OutBillColumn[] = {"isCpOutBill", "isDlOutBill"};

int index(TicketKind kind)
{
    return kind == TicketKind::Kitchen ? 0 : 1;
}

} // namespace

ProducePrinterChoice chooseProducePrinter(Db& db, const QString& machine, TicketKind kind,
                                          const QString& part, const TicketPrinter& printers)
{
    const QString sql =
        kind == TicketKind::Kitchen
            ? QStringLiteral("SELECT ProducePartID, PrnName, BkPrnName, PaperSize FROM "
                             "CY_ProducePartPrn WHERE CurMachine = :m ORDER BY ProducePartID, "
                             "PrnName")
            : QStringLiteral("SELECT DlProducePartID, PrnName, BkPrnName, PaperSize FROM "
                             "CY_DlProducePartPrn WHERE CurMachine = :m ORDER BY "
                             "DlProducePartID, PrnName");
    QSqlQuery q = db.query(sql, {{QStringLiteral("m"), machine}});
    ProducePrinterChoice out;
    QString wanted, standBy;
    bool found = false;
    while (q.next()) {
        if (!out.configured)
            out.bodyPointSize = q.value(3).toString().trimmed() == u"0" ? 14 : 12;
        out.configured = true;
        if (!found && q.value(0).toString().trimmed() == part.trimmed()) {
            found = true;
            wanted = q.value(1).toString().trimmed();
            standBy = q.value(2).toString().trimmed();
        }
    }
    if (!out.configured)
        return out;
    const QStringList installed = printers.installedPrinters();
    if (found && !wanted.isEmpty() && installed.contains(wanted))
        out.printer = wanted;
    else if (found && !standBy.isEmpty() && installed.contains(standBy))
        out.printer = standBy;
    else
        out.printer = printers.defaultPrinter();
    return out;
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
    return lineText(line, PrintedColumn[i]) != u"y" || lineText(line, OutBillColumn[i]) != u"y";
}

bool markTicketPrinted(Db& db, const QString& lineKey, TicketKind kind)
{
    const int i = index(kind);
    const QString sql = QStringLiteral("UPDATE CY_BuyDish SET %1 = 'y', %2 = 'y' WHERE "
                                       "BuyItemLsh = :k AND (%1 <> 'y' OR %2 <> 'y')")
                            .arg(QString::fromLatin1(PrintedColumn[i]),
                                 QString::fromLatin1(OutBillColumn[i]));
    return db.exec(sql, {{QStringLiteral("k"), lineKey}}) == 1;
}

} // namespace korvane
