// The quick lookup's answers: room-bed, hand-tag and free-bed questions as text lines (the
// technician question is the board's status text in the lookup's wording).
#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

class Db;

class QuickStatusLogic {
public:
    explicit QuickStatusLogic(Db& db) : m_db(db) {}
    QStringList RoomBedStatusText(const QString& room);
    QStringList HandTagStatusText(const QString& tag);
    // Empty for an empty field (nothing happens).
    QStringList FindRoomsByFreeBeds(const QString& freeBeds);

private:
    Db& m_db;
};

} // namespace korvane
