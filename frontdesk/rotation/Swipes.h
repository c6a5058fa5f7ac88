// Shift-card swipes at the technician board: sign-in and sign-out by one of four modes
// (CY_Config.isWaiterSkGlp) and the roster load into the rotation queues
// (CY_Config.isGuaPaiOrder). Each swipe runs in one Db::Transaction that first takes the
// technician's queues (WaiterRotation::LockQueues), so places are read and written by one
// station at a time. The re-swipe guard is read from the technician's last closed log
// row, so it holds across boards and stations.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace korvane {

class Clock;
class Db;

class WaiterSwipes {
public:
    WaiterSwipes(Db& db, Clock& clock, QString businessDate, QString posName, QString operatorName);

    // Runs the routine of the mode ("y", "t", "c", "d") for the card and returns the
    // result lines; empty for a blank card or another mode. Database errors propagate
    // after the transaction rolled back.
    QStringList swipe(const QString& mode, const QString& card);

    // Loads the roster of the shift and group into the group's queue; technician is the
    // one signing in (he is placed idle, the others circled).
    void LoadShiftRoster(const QString& shift, const QString& group, const QString& technician,
                         const QString& placement);

    QStringList SwipeLoadRoster(const QString& card);
    QStringList SwipeHangAtTail(const QString& card);
    QStringList SwipeSignInPending(const QString& card);
    QStringList SwipeToggleCircle(const QString& card);

private:
    struct Technician {
        QString code, name;
    };
    struct OpenLog {
        qlonglong id = 0;
        QString createDate, startTime;
    };
    struct QueueRow {
        QString group;
        int status = 0;
        QString hand;
    };
    struct RosterRow {
        QString group, shift, shiftName;
        int status = 0;
    };

    // The common start; returns false with the lines to show when the swipe stops.
    bool findTechnician(const QString& card, const QString& mode, Technician& t, QStringList& out);
    QList<OpenLog> openLog(const QString& code);
    QList<QueueRow> queueRows(const QString& code);
    QList<RosterRow> rosterRows(const QString& code);
    // The state text of the first busy, locked or reserved row; empty when none.
    static QString blockingText(const QList<QueueRow>& rows, bool signOut);
    static QStringList refusal(const QString& code, const QString& state);
    static QStringList result(const QString& code, const QStringList& texts);
    int minutesSince(const QString& date, const QString& time) const;
    // The sign-out of modes "t" and "y" is refused within `guard` minutes of the sign-in
    // and while one of his rows is busy, locked or reserved; empty when it may go on.
    QStringList signOutRefusal(const QString& code, const OpenLog& log,
                               const QList<QueueRow>& rows, int guard) const;
    void openLogRow(const Technician& t);
    void closeLogRow(qlonglong id);
    void dropFromQueues(const QString& code);
    void markPending(const QString& code, const RosterRow& row, bool numbered);
    // The refusal of a sign-out swiped within five minutes of the sign-in, or nothing.
    QStringList tooSoonAfterSignIn(const QString& code, const QList<OpenLog>& log) const;
    // Marks every roster row of the technician waiting for his sign-in, up to a row on
    // leave: that one refuses (what was marked before it stays marked).
    QStringList markRosterPending(const QString& code, bool numbered);
    int nextRosterPlace(const QString& group, const QString& shift, const QString& date);
    QString nowTime() const;
    QString today() const;

    Db& m_db;
    Clock& m_clock;
    QString m_businessDate;
    QString m_posName;
    QString m_operator;
};

} // namespace korvane
