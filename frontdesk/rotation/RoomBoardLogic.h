// The room and bed board's reads: the room rows of a filter, then per page one query for
// the technicians and one for the timed room items of every room in use on it, so a page
// costs two queries however many rooms it holds.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvane {

class Clock;
class Db;

struct RoomRow {
    QString sn, name, status, memo, isSNRoomBed, diningRoom;
    int beds = 0, used = 0;
};

// Panel classes, each with its legend caption and colour.
enum class RoomClass {
    FreeMassage,
    FreeOther,
    Dirty,
    Waiting,
    Started,
    Overnight,
    Occupied,
    Engineering,
    Reserved
};

struct RoomPanel {
    QString sn;
    QString label, caption, hint;
    RoomClass cls = RoomClass::FreeMassage;
};

struct RoomTypeItem {
    QString sn, name;
};

class RoomBoardLogic {
public:
    static constexpr int PageSize = 110;

    RoomBoardLogic(Db& db, Clock& clock);

    static QStringList filters(); // "全部", "空闲", ...
    // Rooms of the filter entry, or of the room type when diningRoom is not empty.
    QList<RoomRow> loadRooms(const QString& filter, const QString& diningRoom = {});
    QList<RoomTypeItem> roomTypes();
    // Panels of rows [first, last).
    QList<RoomPanel> BuildRoomBoard(const QList<RoomRow>& rows, int first, int last);
    QStringList ShowLastRoomService(const QString& room);

    static QString legendOf(RoomClass c);
    static QColor colourOf(RoomClass c);
    static QList<RoomClass> classes();
    // Milliseconds between page scrolls.
    static int timerIntervalMs(int seconds);

    // Statements this object has sent for the board (rooms and pages).
    int queryCount() const { return m_queries; }

private:
    QString yesterday() const;
    Db& m_db;
    Clock& m_clock;
    int m_queries = 0;
};

} // namespace korvane
