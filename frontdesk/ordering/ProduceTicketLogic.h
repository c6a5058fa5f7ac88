// Kitchen (CP) and bar (DL) tickets of order lines: the printer of the line's department
// among this machine's printer rows, the ticket's text, and which lines are due. A line is
// due until it has been printed and again after a change that clears its out-bill flag;
// printing marks it, so the kitchen program that reads the flags sees it as printed.
#pragma once

#include "devices/TicketPrinter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace korvane {

class Db;

enum class TicketKind { Kitchen, Bar }; // "CP", "DL"

struct ProducePrinterChoice {
    bool configured = false; // this machine has printer rows of the kind
    QString printer;         // the chosen printer; empty when none is installed
    int bodyPointSize = 12;  // 14 when the first row's PaperSize is "0"
};

// This machine's printer rows of the kind, in the order of department and printer name.
struct ProducePrinterRow {
    QString part, printer, standBy, paperSize;
};
QList<ProducePrinterRow> producePrinterRows(Db& db, const QString& machine, TicketKind kind);

// The same choice over rows read once.
ProducePrinterChoice chooseProducePrinter(const QList<ProducePrinterRow>& rows,
                                          const QString& part, const TicketPrinter& printers);

// Finds the row of the department (`part`: the line's ProducePartID for kitchen tickets,
// its DlProducePartID for bar tickets); its printer when installed, else its stand-by
// printer, else the default printer; printer names match in any letter case.
ProducePrinterChoice chooseProducePrinter(Db& db, const QString& machine, TicketKind kind,
                                          const QString& part, const TicketPrinter& printers);

// The ticket of a line (columns by lower-case names).
TicketJob produceTicket(const QVariantMap& line, const ProducePrinterChoice& choice,
                        const QDateTime& now);

// Whether the line still owes a ticket of the kind (flags only; the module switches and
// the line's own print flag are the caller's).
bool ticketDue(const QVariantMap& line, TicketKind kind);

// Marks the line printed for the kind when it still owes the ticket; false when it no
// longer did (another station printed it meanwhile).
bool markTicketPrinted(Db& db, const QString& lineKey, TicketKind kind);

} // namespace korvane
