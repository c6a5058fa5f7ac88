// The dispatch slip for the technician's rest room and the seat slip for the staff who
// lead the guest, drawn as text lines on a ticket printer.
#pragma once

#include "RotationSettings.h"
#include "devices/TicketPrinter.h"

namespace korvane {

class Clock;
class Db;

class DispatchSlips {
public:
    // machine: this computer's name (its CY_LocalConfig row and its printer rows).
    DispatchSlips(Db& db, Clock& clock, TicketPrinter& printer, QString machine,
                  QString moduleCode = QStringLiteral("SN"));
    void setOperatorName(const QString& name) { m_operator = name; }

    // vip "y": a VIP dispatch, whose seat slip also needs CY_Config.isVipPrintPFD.
    void PrintDispatchSlip(const QString& machine, const OrderLine& line,
                           const QString& vip = QStringLiteral("n"));
    void PrintSeatSlip(const OrderLine& line);

    QString dispatchPrinter(const QString& machine, const OrderLine& line);
    QString seatPrinter(const OrderLine& line);

private:
    QList<TicketLine> bodyLines(const OrderLine& line, int firstRow) const;
    QString positionText(const OrderLine& line) const;
    QString localSetting(const char* column);

    Db& m_db;
    Clock& m_clock;
    TicketPrinter& m_printer;
    QString m_machine;
    QString m_module;
    QString m_operator;
    RotationSettings m_settings;
};

} // namespace korvane
