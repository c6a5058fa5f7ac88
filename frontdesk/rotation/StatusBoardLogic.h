// The technician board's reads: the queue of a group as board entries (key and caption),
// their colours, the pages of 56 buttons, the leave hint line and the status text of one
// technician. One query per board build; the engine's refresh is the caller's.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvane {

class Clock;
class Db;

struct BoardEntry {
    QString key;     // "3#012", "AddTime#012"
    QString caption; // lines separated by a carriage return
};

struct WaiterGroupItem {
    QString id, name;
};

struct BoardSettings {
    QString swipeMode;       // CY_Config.isWaiterSkGlp
    QString autoRelease;     // CY_Config.isAutoModJsByQjXj
    int refreshSeconds = 30; // CY_LocalConfig.WaiterStatusShuaXinRate
};

class StatusBoardLogic {
public:
    static constexpr int PageSize = 56;

    BoardSettings readSettings(const QString& posName, const QString& module);

    StatusBoardLogic(Db& db, Clock& clock);

    QList<WaiterGroupItem> groups();
    QList<BoardEntry> BuildWaiterBoard(const QString& group);
    // "★ 休假请假技师：..." from the roster.
    QString leaveHintLine();
    // quickLookup: the wording of the quick lookup window.
    QStringList WaiterStatusText(const QString& code, bool quickLookup = false);

    // Legend caption whose colour the key part takes; empty for the fixed other colour.
    static QString legendOfKeyPart(const QString& keyPart);
    static QColor legendColour(const QString& legend);
    static QColor colourOfKey(const QString& key);
    static QStringList legends();
    // Milliseconds between refreshes; 0 means the timer never fires.
    static int timerIntervalMs(int seconds);

    // Statements this object has sent for the board (build and hint line).
    int queryCount() const { return m_queries; }

private:
    Db& m_db;
    Clock& m_clock;
    int m_queries = 0;
};

// The pages of a board: every entry is reachable, 56 to a page.
class BoardPager {
public:
    explicit BoardPager(int pageSize = StatusBoardLogic::PageSize) : m_size(pageSize) {}
    void setCount(int count);
    int count() const { return m_count; }
    int page() const { return m_page; }
    int pageCount() const;
    // Index range [first, last) of the current page.
    int first() const { return (m_page - 1) * m_size; }
    int last() const { return std::min(m_count, m_page * m_size); }
    bool canDown() const { return m_page < pageCount(); }
    bool canUp() const { return m_page > 1; }
    bool down();
    bool up();
    void reset() { m_page = 1; }
    // Next page, back to the first after the last (scrolling display).
    void cycle();

private:
    int m_size;
    int m_count = 0;
    int m_page = 1;
};

} // namespace korvane
