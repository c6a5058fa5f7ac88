// The desk's leave-word notes (SN_HandLeaveWordLog): a tag, or several, leaves words for
// another tag of the same party — usually that the other tag pays. Used by the list
// TFrmSN_LeaveHandLog, its editor TFrmSN_LeaveHandLogDetail and the viewer
// TFrmSN_ShowLeaveHandLog (LeaveWord.h); the settlement marks the notes of a settled bill.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvane {

class AppContext;
class Db;

struct LeaveWordNote {
    QString id;
    QString handBrandSN, aimHandBrandSN, ktsn, aimKtsn, yksn, aimYksn;
    QString leaveWordLog, clientName, operatorName, createDate, createTime;
};

// An open tag of the desk: Status "2", "3" or "8", module "SN", not cancelled.
struct LeaveWordTag {
    QString number, ktsn, yksn, linkman;
};

class LeaveWordLogic {
public:
    explicit LeaveWordLogic(AppContext& ctx);

    struct Check {
        QString message; // empty when the tags pass
        QStringList leaving;
        bool ok() const { return message.isEmpty(); }
    };
    // The leaving tags ("013+016", empty pieces dropped) and the target: all open and of
    // one party, the target not among the leaving tags.
    Check validate(const QString& leavingText, const QString& target);

    std::optional<LeaveWordTag> openTag(const QString& number);

    // "<note><leaving>留给<target>买单".
    static QString standardText(const QString& note, const QString& leavingText,
                                const QString& target);
    // "(<operator> <MM-dd> <time>)".
    static QString signature(const QString& operatorText, const QDate& today,
                             const QString& createTime);

    // Active notes of the desk, by bill.
    QList<LeaveWordNote> activeNotes();
    // The notes of a bill and of the tag's guest (YKSN), settled ones too, for the viewer
    // before work on the bill; countOfBill counts the same notes.
    QList<LeaveWordNote> notesOfBill(const QString& ktsn, const QString& yksn);
    int countOfBill(const QString& ktsn, const QString& yksn);
    std::optional<LeaveWordNote> note(const QString& id);

    // Saves a note of the leaving tags for the target, one row per leaving tag, all in one
    // transaction; an earlier active note left for a leaving tag travels on in front of the
    // new words. Returns the rows written (a leaving tag closed meanwhile is skipped).
    int saveAdd(const QString& leavingText, const QString& target, const QString& note,
                const QString& operatorText, const QString& createDate, const QString& createTime);
    // A note a tag keeps for itself.
    bool saveSingle(const QString& target, const QString& note, const QString& operatorText,
                    const QString& createDate, const QString& createTime);
    // An edit appends a further signature. False, with nothing written, when the note is no
    // longer active (settled, cancelled or deleted since it was read).
    bool saveEdit(const QString& id, const QString& note, const QString& operatorText,
                  const QString& createTime);
    // Deletes the note with its "LY" operation log, together; false, with neither written,
    // when the note is no longer active.
    bool remove(const QString& id);

private:
    AppContext& m_ctx;
    Db& m_db;
};

} // namespace korvane
