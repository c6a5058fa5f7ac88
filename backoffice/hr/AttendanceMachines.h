// The attendance-terminal registry (KQ_Machine) and what the three terminal windows share:
// connecting a window's terminal to a registry row, and writing an employee's card number
// to a terminal as a user record.
#pragma once

#include "db/Dataset.h"

#include <QString>

namespace korvane {

class AppContext;
class AttendanceTerminal;

inline constexpr const char* LinkModeTcp = "TCP/IP";
inline constexpr const char* LinkModeSerial = "RS232/RS485";

// The numbers of a window's last connection. machine addresses the device (a serial
// terminal's MachineID, 1 on the network; 0 before any connection); machineId is the
// registry's MachineID, which stored punches carry so that two network terminals, both
// answering as machine 1, keep their punches apart.
struct TerminalLink {
    int machine = 0;
    QString machineId;
    bool tried() const { return machine != 0; }
};

class MachineRegistry {
public:
    // The factory address of a new network terminal.
    static QString factoryAddress() { return QStringLiteral("192.168.1.201"); }

    explicit MachineRegistry(AppContext& ctx);

    // The registry window's rows: terminals of use '1', by machine number.
    void openAttendance(Dataset& rows);
    // The collection window's rows: fingerprint terminals of use '1'.
    void openCollection(Dataset& rows);
    // Every terminal, by machine number (card writing).
    void openAll(Dataset& rows);

    // Appends a row with the defaults of a new terminal.
    void appendNew(Dataset& rows);
    // Sets the defaults of the chosen connection on the current row.
    static void applyLinkMode(Dataset& rows, const QString& mode);
    // Empty when the machine number can be saved; else the message for the operator.
    static QString checkMachineId(const QString& machineId);

private:
    void open(Dataset& rows, const QString& where);
    AppContext& m_ctx;
};

// Connects the terminal to the current row of rows: the row's address and port on the
// network, else its serial port (taken by its whole number) and baud rate. link is set
// even when the connection fails.
bool ConnectTerminal(AttendanceTerminal& terminal, const Dataset& rows, TerminalLink& link);
// True when the link was made to the rows' current terminal. A device command goes to the
// connected terminal while its message names the current row, so both must be one.
bool LinkedToCurrent(const TerminalLink& link, const Dataset& rows);

enum class CardWrite { NoEmployee, NoCard, Written, Failed };

// Writes the card number as the card of a user record for the staff number, enabled so
// that the card punches. A card or staff number that is not a whole number fails.
CardWrite WriteEmployeeCard(AttendanceTerminal& terminal, int machine, bool haveEmployee,
                            const QString& employeSn, const QString& employeName,
                            const QString& cardNumber);

// The card-writing window's employee list (HR_Employe into rows, by show order): the
// branch's employees from a date on, those of a tree node (company key ending in "Corp",
// else a department code), or a search by exact staff number (by staff number). An empty
// date or number adds no condition.
class CardWritingEmployees {
public:
    explicit CardWritingEmployees(Db& db) : m_db(db) {}
    void openBranch(Dataset& rows, const QString& hotelId, const QString& fromDate);
    void openNode(Dataset& rows, const QString& nodeKey, const QString& fromDate);
    void openSearch(Dataset& rows, const QString& hotelId, const QString& fromDate,
                    const QString& employeSn);

private:
    void open(Dataset& rows, const QString& where, Params params, const QString& fromDate,
              const QString& order);
    Db& m_db;
};

} // namespace korvane
