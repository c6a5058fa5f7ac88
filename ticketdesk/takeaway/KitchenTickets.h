// The takeaway centre's kitchen and runner tickets: which lines of a bill a side still
// owes, the text of each line in the venue's layout, the ticket rows of CY_PrintLog with
// their items and note rows, the daily kitchen number and the printing on this machine's
// printer of each part. A line counts as sent only once the ticket carrying it came out;
// a ticket that fails keeps its lines pending for the next job.
// Used by TFrmWm_WaiMaiCenter.
#pragma once

#include "db/Money.h"
#include "devices/TicketPrinter.h"
#include "frontdesk/ordering/ProduceTicketLogic.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace korvane {

class AppContext;
class Db;

enum class ProductionSide { Kitchen, Runner }; // "CP", "DL"

// The module's ticket settings (CY_Config).
struct TicketSettings {
    bool printToKitchen = false, onBill = false, printToRunner = false;
    QString billFormat = QStringLiteral("0");
    bool printItemSet = false, kitchenPrice = false, runnerPrice = false;
};
TicketSettings loadTicketSettings(Db& db, const QString& module);

// "加单)" for "8"; empty for "0" and codes it does not know.
QString LineStatusText(const QString& code);
// " 2", " 1.50", "－2", " " for 0.
QString QuantityText(double q);

// The code and the status text of a line on a side (a give-away adds its mark).
struct LineStatus {
    QString code, text;
};
LineStatus lineStatus(const QVariantMap& line, ProductionSide side);

// One item of a ticket: the part it goes to, the line's code, its main and note texts.
struct TicketItem {
    QString part, code, main, note;
};

// The items a top-level pending line yields: none when it is left out (nothing changed
// that the part must know) or a set without pending members; one per member part for a
// set. `pending` holds the bill's pending lines of the side, members included.
QList<TicketItem> composeLine(const QVariantMap& line, const QList<QVariantMap>& pending,
                              ProductionSide side, const TicketSettings& settings);

// The main text cut for the ticket: whole when it is at most 26 GBK bytes, else up to the
// last character boundary within 18 bytes and the rest.
QStringList cutMainText(const QString& main);

// The next kitchen number of the part on the business date, in one statement.
int NextKitchenNumber(Db& db, const QString& businessDate, const QString& part);

class KitchenTicketJobs {
public:
    KitchenTicketJobs(AppContext& ctx, TicketSettings settings);

    // The window's state.
    QString ktsn, seat, businessDate, operatorName;

    struct Ticket {
        QString logLsh, part, partName;
        int number = 0;
        struct Item {
            QString opLsh, code, main, note;
        };
        QList<Item> items;
        // The lines it carries, as read: they are marked sent when it came out.
        QStringList lineKeys;
        bool printed = false;
    };

    // What a job did: nothing pending, no printer row for this machine (nothing written,
    // nothing marked), or the tickets with their outcomes.
    struct Outcome {
        bool pending = false;
        bool noPrinter = false;
        QList<Ticket> tickets;
    };

    // Each job holds the bill's lock while it runs: a bill another station holds raises
    // TakeawayRefusal ("该单正在其它机器上使用,请稍候再调单!") with nothing written or printed.
    Outcome PrintKitchenTicketsPerLine(TicketPrinter& printer);
    Outcome PrintKitchenTicketsPerPart(TicketPrinter& printer);
    Outcome PrintRunnerTickets(TicketPrinter& printer);

    // Writes a ticket row with a new kitchen number, its one item and the note rows.
    Ticket& AddTicketLogWithLine(const QString& note, const QString& main, const QString& code,
                                 const QString& partName, const QString& part);
    // Writes an item under the job's ticket of the part and its note rows; nothing when the
    // job holds no ticket for the part.
    void AddTicketLine(const QString& note, const QString& main, const QString& code,
                       const QString& part);
    void AddPreparationNoteLogs(const QString& opLsh, const QString& note);
    // Prints the job's tickets, stores each one's outcome and marks the lines of those that
    // came out.
    void PrintTicketLogs(ProductionSide side, TicketPrinter& printer);

    // The ticket as it is printed.
    TicketJob ticketJob(const Ticket& t, ProductionSide side, int pointSize,
                        const QDateTime& now) const;

private:
    Outcome run(ProductionSide side, bool perPart, TicketPrinter& printer);
    // The ticket row alone, with its kitchen number.
    void addTicket(const QString& partName, const QString& part);
    QList<QVariantMap> pendingLines(ProductionSide side);
    QString partOf(const QVariantMap& line, ProductionSide side) const;
    void markSent(ProductionSide side, const QList<QVariantMap>& lines);

    AppContext& m_ctx;
    Db& m_db;
    TicketSettings m_settings;
    ProductionSide m_side = ProductionSide::Kitchen;
    bool m_perPart = false;
    QList<Ticket> m_tickets;
    QList<QVariantMap> m_pending;
    std::optional<QList<ProducePrinterRow>> m_printers;
};

} // namespace korvane
