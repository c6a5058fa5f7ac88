// The room-state and bed-count changes made by hand at the desk.
#pragma once

#include <QString>

namespace korvane {

class Clock;
class Db;

class RoomDialogsLogic {
public:
    RoomDialogsLogic(Db& db, Clock& clock);

    // Kinds "ZF", "QF", "GYF", "GCF".
    static QString titleOfKind(const QString& kind);
    static bool kindHasMemo(const QString& kind);

    enum class Check { Ok, Empty, NoRoom, ServiceRunning, NotMassageRoom };
    // The checks before a room-state write; NotMassageRoom asks the operator to confirm.
    Check checkRoomState(const QString& room);
    static QString checkMessage(Check c);
    // Writes the kind's state in one transaction that takes the room-bed and runs the
    // checks again first; otherRoomConfirmed: the operator said yes to NotMassageRoom.
    // Returns the check that refused (nothing written), else Ok; a kind outside the four
    // writes nothing.
    Check setRoomState(const QString& kind, const QString& room, const QString& memo,
                       bool otherRoomConfirmed);

    struct Beds {
        bool found = false;
        int beds = 0, used = 0;
    };
    Beds readBeds(const QString& room, const QString& module);
    // Saves the beds in use; returns the warning when refused, empty when saved. The count
    // must be a whole number between 0 and the room's beds at the moment of the write.
    QString saveBedCount(const QString& room, const QString& usedText, const QString& module);

private:
    Check check(const QString& room, bool take);

    Db& m_db;
    Clock& m_clock;
};

} // namespace korvane
