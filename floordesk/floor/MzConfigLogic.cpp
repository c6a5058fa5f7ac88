/*
 * Reads, checks and stores the printer rows of one machine, and saves them together with the
 * settings row. The caller opens the dataset with openPrinters, adds rows with appendPrinter and
 * stores them through postPrinter or save, both of which run check first. An empty string means
 * success; other text is the refusal to show.
 */
#include "MzConfigLogic.h"

#include "db/Dataset.h"
#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

MzConfigLogic::MzConfigLogic(Db& db) : m_db(db) {}

QList<QPair<QString, QString>> MzConfigLogic::restRooms()
{
    QList<QPair<QString, QString>> out;
    QSqlQuery q = m_db.query(QStringLiteral(
        "SELECT WaiterRoomID, WaiterRoomName FROM SN_WaiterRoom ORDER BY WaiterRoomID"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

void MzConfigLogic::openPrinters(Dataset& printers, const QString& machine)
{
    printers.close();
    // The query joins two tables, so the dataset is told to write only to SN_WaiterRoomPrn,
    // finding the row by machine and room. The left join keeps a row whose room no longer exists,
    // with a blank name.
    printers.setUpdateTarget(QStringLiteral("SN_WaiterRoomPrn"),
                             {QStringLiteral("CurMachine"), QStringLiteral("WaiterRoomID")});
    printers.open(QStringLiteral("SELECT P.CurMachine, P.WaiterRoomID, P.PrnName, "
                                 "COALESCE(R.WaiterRoomName, '') AS WaiterRoomName FROM "
                                 "SN_WaiterRoomPrn P LEFT JOIN SN_WaiterRoom R ON R.WaiterRoomID = "
                                 "P.WaiterRoomID WHERE P.CurMachine = :m AND P.WaiterRoomID <> :z "
                                 "ORDER BY P.WaiterRoomID"),
                  {{QStringLiteral("m"), machine}, {QStringLiteral("z"), SeatSlipRoom}});
}

// The blank room is deliberate input for check, which refuses the row until a room is chosen.
void MzConfigLogic::appendPrinter(Dataset& printers, const QString& machine)
{
    printers.append();
    printers.setValue(QStringLiteral("CurMachine"), machine);
    printers.setValue(QStringLiteral("WaiterRoomID"), QString());
    printers.setValue(QStringLiteral("PrnName"), QString());
    printers.setValue(QStringLiteral("WaiterRoomName"), QString());
}

QString MzConfigLogic::check(Dataset& printers, const QString& machine)
{
    const QString room = printers.text(QStringLiteral("WaiterRoomID")).trimmed();
    if (room.isEmpty())
        return QStringLiteral("请选择技师休息室!");
    if (room == SeatSlipRoom)
        return QStringLiteral("该技师休息室不能在此设置!");
    // Another row of this machine for the same rest room, in the grid or stored.
    const int current = printers.row();
    for (int i = 0; i < printers.rowCount(); ++i) {
        // The row being checked would otherwise match itself. With rooms 01 and 02 in rows 0 and
        // 1, changing row 1 to 01 is refused at i = 0.
        if (i == current)
            continue;
        if (printers.valueAt(i, QStringLiteral("WaiterRoomID")).toString().trimmed() == room)
            return QStringLiteral("该技师休息室已设置派工打印机,不能重复!");
    }
    // Only a new row is counted against the table. An edited row is already stored, so with its
    // room unchanged the count would be 1 and it would be refused as its own duplicate.
    if (printers.state() == Dataset::State::Insert &&
        m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SN_WaiterRoomPrn WHERE CurMachine = :m "
                                   "AND WaiterRoomID = :r"),
                    {{QStringLiteral("m"), machine}, {QStringLiteral("r"), room}})
                .toInt() > 0)
        return QStringLiteral("该技师休息室已设置派工打印机,不能重复!");
    return {};
}

QString MzConfigLogic::postPrinter(Dataset& printers, const QString& machine)
{
    if (!printers.isEditing())
        return {};
    // The row always belongs to this machine, whatever the grid holds.
    printers.setValue(QStringLiteral("CurMachine"), machine);
    const QString refused = check(printers, machine);
    if (!refused.isEmpty())
        return refused;
    printers.post();
    return {};
}

QString MzConfigLogic::save(Dataset& settings, Dataset& printers, const QString& machine)
{
    // Both edits are captured before posting, because a post ends the edit and a rollback alone
    // would not bring it back.
    const Dataset::PendingEdit settingsEdit = settings.pendingEdit();
    const Dataset::PendingEdit printerEdit = printers.pendingEdit();
    try {
        Db::Transaction tx(m_db);
        if (settings.isEditing())
            settings.post();
        const QString refused = postPrinter(printers, machine);
        if (!refused.isEmpty()) {
            // Only the settings row needs restoring here: a refused printer row was never posted
            // and is still being edited. Returning without commit undoes the settings post.
            settings.restorePendingEdit(settingsEdit);
            return refused;
        }
        tx.commit();
    } catch (...) {
        // Rolled back: the operator's edits stay for the next save.
        settings.restorePendingEdit(settingsEdit);
        printers.restorePendingEdit(printerEdit);
        throw;
    }
    return {};
}

} // namespace korvane
