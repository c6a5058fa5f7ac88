/*
 * Switches on kitchen and runner printing for module JSF, gives each ticket computer its printers,
 * and then writes the print history of the given day's takeaway dishes. That history is derived
 * from CY_BuyDish rows already present, so the bills must be loaded first, as must the
 * configuration and module rows that the two UPDATE statements change. Each dish becomes one log
 * row with one detail row, and the number of the last ticket is stored as the kitchen's counter
 * for that day.
 */
#include "KitchenTicketsDemo.h"

#include "app/MachineName.h"
#include "db/Db.h"
#include "services/Guid.h"

#include <QSqlQuery>
#include <QStringList>

namespace korvane::dbtool {

void addKitchenTicketDemoRows(Db& db, const QDate& day)
{
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    db.exec(QStringLiteral("UPDATE CY_Config SET isPrintToCF = 'y', isPrintToDL = 'y', isOnBill = 'n',"
                           " isBillFormat = '0', isPrintByCancel = 'y', isPrintItemSet = 'n' WHERE"
                           " MokuanID = 'JSF'"));
    // Every takeaway dish is carried out by the runners.
    db.exec(QStringLiteral("UPDATE CY_DishDetailOfMokuanID SET isDlPrint = 'y', DlProducePartID ="
                           " 'CC01' WHERE MokuanID = 'JSF'"));
    // The computer running the tool is added so that printing can be tried on it. An empty name,
    // or TICKET1 itself, adds nothing.
    QStringList machines{QStringLiteral("TICKET1")};
    const QString here = GetMachineName();
    if (!here.isEmpty() && here != machines.first())
        machines << here;
    for (const QString& m : machines) {
        // The water bar names the kitchen printer as its backup, while the kitchen has none.
        // Computers that already have a row keep their own printers.
        db.exec(QStringLiteral("INSERT INTO CY_ProducePartPrn (CurMachine, ProducePartID, PrnName,"
                               " BkPrnName, PaperSize) VALUES (:m, 'CP01', '厨房打印机', '', '0'),"
                               " (:m, 'CP02', '水吧打印机', '厨房打印机', '0') ON CONFLICT DO NOTHING"),
                {{QStringLiteral("m"), m}});
        db.exec(QStringLiteral("INSERT INTO CY_DlProducePartPrn (CurMachine, DlProducePartID,"
                               " PrnName, BkPrnName, PaperSize) VALUES (:m, 'CC01', '传菜打印机',"
                               " '', '0') ON CONFLICT DO NOTHING"),
                {{QStringLiteral("m"), m}});
    }
    // The dishes of today's takeaway bills went to the kitchen, one ticket each.
    QSqlQuery q = db.query(QStringLiteral(
                               "SELECT B.KTSN, B.DishCardSn, B.Number, B.UnitID, B.DishName FROM"
                               " CY_BuyDish B WHERE B.MokuanID = 'JSF' AND B.KTSN LIKE 'KJSF%' AND"
                               " B.DishTypeFlag = 'NOR' AND B.isCpPrintEd = 'y' AND B.BuyDishDate"
                               " = :d ORDER BY B.KTSN, B.BuyDishTime, B.BuyItemLsh"),
                           {{QStringLiteral("d"), date}});
    // The rows are copied out and the query is finished before the inserts begin, so no result set
    // stays open on the connection while it writes.
    struct Sent {
        QString ktsn, seat, text;
    };
    QList<Sent> sent;
    // The text starts with a blank, and going through double drops trailing zeros: 2.00, 份 and 蛋炒饭
    // become " 2 份 蛋炒饭".
    while (q.next())
        sent.append({q.value(0).toString(), q.value(1).toString(),
                     QStringLiteral(" %1 %2 %3")
                         .arg(q.value(2).toDouble())
                         .arg(q.value(3).toString().trimmed(), q.value(4).toString().trimmed())});
    q.finish();
    int number = 0;
    for (const Sent& s : sent) {
        // This key ties the detail row to its log row, so it is made once and bound in both
        // inserts.
        const QString log = NewGuidKey();
        // Numbers start at 1 and follow the query's order: by bill, then by time within a bill.
        ++number;
        db.exec(QStringLiteral("INSERT INTO CY_PrintLog (LogLsh, PrintLsh, KTSN, DishCardSn,"
                               " RoomDetailName, PersonNumber, ProducePartID, ProducePartName,"
                               " Operator, PrintType, PrintTime, isPrintEd) VALUES (:l, :n, :k, :s,"
                               " :s, '0', 'CP01', '厨房', '孙售票', 'CP', :t, 'y')"),
                {{QStringLiteral("l"), log},
                 {QStringLiteral("n"), number},
                 {QStringLiteral("k"), s.ktsn},
                 {QStringLiteral("s"), s.seat},
                 {QStringLiteral("t"), date + QStringLiteral(" 11:21:05")}});
        db.exec(QStringLiteral("INSERT INTO CY_PrintDetailLog (OpLsh, LogLsh, ItemSatus,"
                               " ItemPrintInfo, ItemDemo, isPrintEd) VALUES (:o, :l, '0', :m, '',"
                               " 'n')"),
                {{QStringLiteral("o"), NewGuidKey()},
                 {QStringLiteral("l"), log},
                 {QStringLiteral("m"), s.text}});
    }
    // After the loop number equals the count of tickets, so three dishes store 3. With no dishes
    // there is no counter row.
    if (number > 0)
        db.exec(QStringLiteral("INSERT INTO CY_PrintLsh (PrintDate, ProducePartID, LSH) VALUES (:d,"
                               " 'CP01', :n)"),
                {{QStringLiteral("d"), date}, {QStringLiteral("n"), number}});
}

} // namespace korvane::dbtool
