// The floor station's room and bed board: the state of every floor room, derived on each
// refresh from the room rows, the busy technicians and the running timed lines (three
// statements however many rooms are in use), its pages of 49 buttons, the three side
// lists, the click on a room and the cancel of a dispatch that waits for the clock room.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace korvane {

class Clock;
class Dataset;
class Db;

struct FloorRoomEntry {
    QString code; // status "#" room key
    QString text; // the button's caption, one line per row
    QString status() const { return code.section(u'#', 0, 0); }
    QString room() const { return code.section(u'#', 1); }
};

struct FloorHall {
    QString sn, name;
};

class FloorBoardLogic {
public:
    static constexpr int Buttons = 49;

    FloorBoardLogic(Db& db, Clock& clock);

    // Halls that hold floor rooms, in the order the bar shows them.
    QList<FloorHall> halls();

    // The entries of the hall ("all" for every hall), in room order. Timed lines count
    // from the business date on.
    QList<FloorRoomEntry> BuildRoomStatusList(const QString& hall, const QString& businessDate);

    // Pages: the first holds 49 entries, every later one 48 (its last button stays blank).
    // Entries are counted from 1; a page past the entries is empty.
    static int firstEntry(int page);
    static int lastEntry(int page);
    static int pageCount(int entries);

    static QColor colourOf(const QString& status);
    static QColor freeColour();
    // Milliseconds between refreshes for the QzfRoomSxPl seconds.
    static int timerIntervalMs(int seconds);

    // The side lists, each opened afresh: services waiting for their clock, dispatches
    // waiting for the clock room ("VIP" and "NOVIP" rows, each with its key in RowKey),
    // reservations due at `now`.
    void LoadFloorSideGrids(Dataset& waiting, Dataset& pending, Dataset& reservations,
                            const QDateTime& now);

    // A click on a room: what the board does with it.
    // A full room answers with its running services, so that the floor can end them.
    enum class RoomClick { Nothing, NotSpaRoom, Dispatch, Services };
    RoomClick roomClick(const QString& room);

    // The technician services a room holds (running, or waiting for the clock).
    struct RoomService {
        QString buyItemLsh, hand, waiter, item, start, end;
    };
    QList<RoomService> roomServices(const QString& room);
    // Ends one of them (落钟): the line ended, the bed given back, the technician back in his
    // queue. False when another station ended it first.
    bool endRoomService(const QString& buyItemLsh);

    // Cancels a row of the pending list (its ToDoTypeID and RowKey): the technician idle,
    // and the order line cancelled or the clock-room row deleted, in one transaction that
    // first takes the row. Returns the refusal, empty when cancelled: goneMessage() when
    // another station has already dealt with the row, the bill's own refusal when its
    // bill was settled or cancelled meanwhile or another station holds it.
    QString CancelPending(const QString& kind, const QString& rowKey,
                          const QString& operatorName, const QString& machine);
    static QString goneMessage();

    // Statements sent by BuildRoomStatusList and LoadFloorSideGrids.
    int queryCount() const { return m_queries; }

private:
    Db& m_db;
    Clock& m_clock;
    int m_queries = 0;
};

} // namespace korvane
