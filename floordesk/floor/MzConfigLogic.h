// The floor settings of this computer: its CY_LocalConfig row (held open by TCY_Dm) and
// the printers on which it prints the dispatch slips of each technicians' rest room
// (SN_WaiterRoomPrn). The machine's seat-slip row ('SYSTEMZF') belongs to the clock room
// and is neither shown nor written here.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace korvane {

class Dataset;
class Db;

class MzConfigLogic {
public:
    static inline const QString SeatSlipRoom = QStringLiteral("SYSTEMZF");

    explicit MzConfigLogic(Db& db);

    // Rest rooms (id, name) in id order.
    QList<QPair<QString, QString>> restRooms();
    // This machine's rows, with the rest room's name (empty when the room is gone).
    void openPrinters(Dataset& printers, const QString& machine);
    // A new row for the machine, not yet written.
    void appendPrinter(Dataset& printers, const QString& machine);
    // Writes the current row when it is being edited or added; the refusal when it names
    // no rest room, the seat-slip row or a rest room this machine has a printer for
    // already (empty when written or nothing to write). Raises DbError.
    QString postPrinter(Dataset& printers, const QString& machine);
    // "保存": the settings row and the current printer row in one transaction; on a
    // refusal or an error nothing is written and both rows stay as edited. Returns the
    // refusal (empty when saved); raises DbError.
    QString save(Dataset& settings, Dataset& printers, const QString& machine);

private:
    QString check(Dataset& printers, const QString& machine);
    Db& m_db;
};

} // namespace korvane
