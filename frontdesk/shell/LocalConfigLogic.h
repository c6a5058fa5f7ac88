// This computer's settings row (CY_LocalConfig of the computer name and module): created
// with its defaults the first time a program of the module starts here, kept open in
// TCY_Dm.qrySys_LocalConfig for the whole run and saved from TFrmOv_LocalConfig.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVariant>

namespace korvane {

class Dataset;
class Db;

// This machine's settings of a module, read from the database (so a logic class needs no
// data module and sees what another window saved): the columns asked for, by name, each
// an invalid QVariant when the machine has no row yet. The names are fixed names of the
// caller, never input; one that is not a plain column name raises DbError.
QVariantMap MachineSettings(Db& db, const QString& machineName, const QString& moduleId,
                            const QStringList& columns);
// One of them as trimmed text ("" when there is no row).
QString MachineSetting(Db& db, const QString& machineName, const QString& moduleId,
                       const QString& column);

class LocalConfigLogic {
public:
    explicit LocalConfigLogic(Dataset& machineRow) : m_row(machineRow) {}

    // Opens the row of the computer and module, first creating it with the column
    // defaults when it is missing. Two programs starting together create it once: the
    // insert does nothing when the other one was quicker. An existing row is never
    // changed. Database errors reach the caller. `programDefaults` are the values a
    // program gives its new row where they differ from the column defaults (column name,
    // value); the names come from the program's own table, never from input, and a name
    // that is not a plain column name raises.
    using Defaults = QList<QPair<QString, QVariant>>;
    void openMachineRow(const QString& machineName, const QString& moduleId,
                        const Defaults& programDefaults = {});

    // Posts the open row (putting it into edit when browsing); raises DbError.
    void save();

private:
    Dataset& m_row;
};

} // namespace korvane
