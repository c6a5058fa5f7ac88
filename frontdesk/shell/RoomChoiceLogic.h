// Giving an order line a room-bed: the areas and rooms on offer, taking a bed of the
// chosen room, releasing the line's former bed, the room's bound item and the
// technician's new room. Used by TFrmSN_ChoiceRoomHlp.
#pragma once

#include "db/Dataset.h"

#include <functional>

namespace korvane {

class AppContext;
class Db;
class RotationPort;

// The add-clock shift kinds, passed to the rotation as "加钟".
bool isAddClockShift(const QString& shift);

class RoomChoiceLogic {
public:
    struct Area {
        QString sn, name;
    };
    // Commission of a technician on an item (kind, shift, old shift, item, technician).
    using CommissionRate = std::function<Money(const QString&, const QString&, const QString&,
                                               const QString&, const QString&)>;

    // qryRoom is the dialog's room list.
    RoomChoiceLogic(AppContext& ctx, Dataset& qryRoom);

    // Areas with at least one room of the module that is not stopped.
    QList<Area> areas();
    // Rooms of the area on offer for the line: all rooms, or for a line with a technician
    // only free massage rooms that are neither dirty nor overnight.
    void loadRooms(const QString& area, bool needWaiter);

    // Takes a bed for the line (edited in place, not posted): of the typed room when the
    // code is not blank, else of the list's current room. Returns the refusal, empty when
    // taken.
    QString takeRoom(Dataset& line, const QString& typedCode, RotationPort* rotation,
                     const CommissionRate& commission = {});

    // For a line already stored on its bill (a dataset of its CY_BuyDish row with that
    // table as its update target): takeRoom then saves the line, and takes the bed, frees
    // the old one and moves the technician in the same transaction, which finds the bill
    // open and the line not cancelled, not settled and with the room it was read with.
    // Another station having moved either on, nothing is written, the line's edit is
    // dropped and takeRoom returns lineMovedOnMessage(). With heldBy set the bill must
    // also still be locked by that station.
    void setSavesLine(bool on, const QString& heldBy = {})
    {
        m_savesLine = on;
        m_heldBy = heldBy;
    }
    static QString lineMovedOnMessage();

    // For a new line not stored yet: takeRoom checks the room and writes it into the line
    // but takes no bed; whoever inserts the line takes it (takeBed) in the insert's
    // transaction, so a line refused or given up holds none.
    void setBedWithInsert(bool on) { m_bedWithInsert = on; }
    // One bed of the room, only while one is free; false when none is.
    static bool takeBed(Db& db, const QString& room, const QString& module);

private:
    QString holdStoredLine(const Dataset& line);
    QString take(Dataset& line, const QString& typedCode, RotationPort* rotation,
                 const CommissionRate& commission);

    AppContext& m_ctx;
    Dataset& m_rooms;
    bool m_savesLine = false;
    bool m_bedWithInsert = false;
    QString m_heldBy;
};

} // namespace korvane
