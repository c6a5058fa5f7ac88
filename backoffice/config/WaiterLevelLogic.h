// Technician levels (SN_WaiterLevel), the extra commission per level, service item and
// kind of booking (SN_WaiterLevelTcDetail), and the switch isWaiterLevelTc of every
// settings row.
#pragma once

#include "db/Dataset.h"

#include <QTime>

namespace korvane {

class WaiterLevelLogic {
public:
    // The ten kinds of booking in the order their rows are made: {SvrShiftID, SvrShiftName}.
    static const QList<QPair<QString, QString>>& bookingKinds();

    WaiterLevelLogic(Db& db, Dataset& qryLevel, Dataset& qryWaiterItem, Dataset& qryDetail);

    void open();
    // The venue-wide switch of commission by technician level (CY_Config of SN).
    bool levelCommissionOn();
    // A level keyed by the time "HHmmss"; a key already in use moves on a second (wrapping
    // at midnight) until a free one is found. Returns the key.
    QString addLevel(const QTime& now);
    void saveLevels();
    // Deletes the current level's commission rows, then the level.
    void deleteLevel();
    // Rows of the current service item, by ShowOrder.
    void showItemRows();
    // The ten rows for every level and item that has none for that level; returns how many
    // rows were made.
    int fillRules();
    // Writes the switch into every settings row.
    void writeSwitch(bool on);

    Dataset& qryLevel;
    Dataset& qryWaiterItem;
    Dataset& qryDetail;

private:
    Db& m_db;
};

} // namespace korvane
