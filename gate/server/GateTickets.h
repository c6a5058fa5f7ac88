// What the gate server decides about a card: its ticket code, the settings of this
// machine's row that matter at the door, the sale times a ticket may have, and the one
// conditional write that admits a ticket.
#pragma once

#include <QDateTime>
#include <QString>

namespace korvane {

class Dataset;
class Db;

// The decimal text of value with "0" put in front until it is width characters long; a
// longer text stays whole.
QString ZeroPadNumber(qint64 value, int width);

// The ticket code of a card number: its low 32 bits read unsigned (so cards of 2^31 and
// above keep their number), at least eight digits, "00" in front.
QString gateCardCode(quint64 card);

// The controller event codes below this one are looked up as card reads (button and
// remote openings and the fire alarm included); from here on they are door states and
// alarms.
constexpr int kFirstDoorStateEvent = 21;

struct GateSettings {
    bool remoteId = false;   // isRemoteID
    int port = 1;            // isRemoteIDCom "com1".."com4"
    bool dayMode = true;     // MpCheckTimeMode 'd'
    int hours = 0;           // CheckTimeInHours
    bool failVoice = false;  // isSkFaileVoice
    bool successVoice = false; // isSkSuccessVoice
};
GateSettings readGateSettings(const Dataset& machineRow);
// 1..4 for "com1".."com4", 1 for anything else.
int gatePortNumber(const QString& com);

// The earliest sale that is still valid at `now`: in day mode the day alone; in hours mode
// the moment `hours` whole hours before now, to the minute.
struct TicketWindow {
    bool dayMode = true;
    QString day;  // "yyyy-MM-dd"
    QString time; // "HH:mm", hours mode only
};
TicketWindow ticketWindow(const QDateTime& now, bool dayMode, int hours);

class GateTickets {
public:
    explicit GateTickets(Db& db) : m_db(db) {}
    // Marks one not yet validated ID-card ticket of the code within the window as
    // validated; false when there is none. One conditional write takes the oldest sale
    // that is still unvalidated, so two gates presenting one ticket at once admit it once,
    // and a gate that lost a ticket to the other takes the card's next one. Raises DbError.
    bool admit(const QString& cardCode, const TicketWindow& window)
    {
        return !admitTicket(cardCode, window).isEmpty();
    }
    // The same, giving the key (YKSN) of the ticket it validated; empty when none.
    QString admitTicket(const QString& cardCode, const TicketWindow& window);
    // Why a card found no ticket to admit, for the log: none of its kind, or the latest
    // one refunded, already validated or sold before the window. Raises DbError.
    QString refusalReason(const QString& cardCode, const TicketWindow& window);

private:
    Db& m_db;
};

} // namespace korvane
