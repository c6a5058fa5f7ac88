// What the concierge's registers share: numbers made of the clock that no other station
// holds, and the posting of a register row whose state move is refused when another
// station has already moved the row on.
#pragma once

#include "db/Dataset.h"

#include <QDateTime>
#include <initializer_list>

namespace korvane {

// A number made of the moment a record was started: prefix + the time as `pattern`.
struct ClockKeyFormat {
    QString prefix;
    QString pattern;   // QDateTime format, e.g. "yyMMddHHmmss"
    int stepMs = 1000; // how far the next candidate moves when one is taken
};

QString clockKey(const ClockKeyFormat& format, const QDateTime& at);
// How the registers write a moment: "yyyy-MM-dd HH:mm".
QString registerStamp(const QDateTime& at);

// The first number from `start` on, stepping by the format's step, that no row of
// table.column holds. Table and column are this program's own names, never input.
QString freeClockKey(Db& db, const QString& table, const QString& column,
                     const ClockKeyFormat& format, QDateTime start, QDateTime* used = nullptr);

class RegisterBook {
public:
    enum class Outcome {
        Done,
        Refused,   // a rule of the register; `message` says which
        Moved,     // another station changed the row first; `status` is what it holds now
        Duplicate, // the number typed for a new row is taken
        Failed,    // the database refused; `error` holds the driver's text
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString message;
        QString status;
        QString error;
        bool done() const { return outcome == Outcome::Done; }
    };

    RegisterBook(Dataset& rows, QString table, QString keyField, ClockKeyFormat format);
    virtual ~RegisterBook();
    RegisterBook(const RegisterBook&) = delete;
    RegisterBook& operator=(const RegisterBook&) = delete;

    Dataset& rows() { return m_rows; }
    const Dataset& rows() const { return m_rows; }
    const QString& table() const { return m_table; }
    const QString& keyField() const { return m_keyField; }

    // The current row's state, and the state it held when this station read it.
    QString status() const;
    QString heldStatus() const { return m_heldStatus; }
    // What the table holds for the row now; empty when there is no such row.
    QString storedStatus(const QString& key);

    // Appends a row numbered from the clock with a number no row holds yet.
    void appendNumbered(const QDateTime& now);
    // The number given to the row being added; empty when none.
    QString generatedKey() const { return m_generatedKey; }

    // Gives the current row `status` and posts it. An edited row is stored only while the
    // table still holds the state this station read (the dataset's update is conditional
    // on it); a new row whose clock number was taken meanwhile moves on to a free one.
    Result postAs(const QString& status);

    // Posts the current row in the state it holds, unless one of `refusals` (in order) says
    // why not; nothing to post is done.
    Result saveUnless(std::initializer_list<QString> refusals);

    // Drops an unsaved edit and reads the rows again (after another station's change).
    void discard();

    static Result refused(const QString& message) { return {Outcome::Refused, message, {}, {}}; }

private:
    void hold();
    bool exists(const QString& key);

    Dataset& m_rows;
    QString m_table, m_keyField;
    ClockKeyFormat m_format;
    QString m_heldKey, m_heldStatus;
    QString m_generatedKey;
    QDateTime m_generatedAt;
    QMetaObject::Connection m_watch;
};

} // namespace korvane
