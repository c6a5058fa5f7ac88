/*
 * Reads, checks and writes the notes one tag leaves for another in SN_HandLeaveWordLog. The tag
 * numbers an operator types are looked up in CY_OpenDisk, and a new row takes its bill, guest and
 * client name from there rather than from the caller. saveAdd runs validate itself before writing,
 * while saveSingle needs just one open tag. saveEdit and remove put the "still active" condition
 * inside the SQL statement, so a note settled after it was read is left alone. Whole notes are
 * read through one column list and noteOf, which have to stay in step.
 */
#include "LeaveWordLogic.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "db/Db.h"
#include "services/Guid.h"
#include "services/OperateLog.h"

namespace korvane {

namespace {

QString wordText(const char* s)
{
    return QString::fromUtf8(s);
}

// noteOf reads these columns by position, from 0 for LeaveWordID to 11 for CreateTime. A column
// added or moved here must be moved there too, or values land in the wrong fields without any
// error.
const char* const kNoteColumns =
    "LeaveWordID, HandBrandSN, AimHandBrandSN, KTSN, AimKTSN, YKSN, AimYKSN, LeaveWordLog,"
    " ClientName, Operator, CreateDate, CreateTime";

// The notes shown before work on a bill: left by or for the bill or the tag's guest,
// settled ones included. The cashier counts and shows them by this one condition.
const char* const kNotesOfBill =
    "(KTSN = :k OR AimKTSN = :k OR YKSN = :y OR AimYKSN = :y) AND isCancel = 'n'";

// The query must already stand on a row, so callers run next() first.
LeaveWordNote noteOf(const QSqlQuery& q)
{
    LeaveWordNote n;
    n.id = q.value(0).toString();
    n.handBrandSN = q.value(1).toString();
    n.aimHandBrandSN = q.value(2).toString();
    n.ktsn = q.value(3).toString();
    n.aimKtsn = q.value(4).toString();
    n.yksn = q.value(5).toString();
    n.aimYksn = q.value(6).toString();
    n.leaveWordLog = q.value(7).toString();
    n.clientName = q.value(8).toString();
    n.operatorName = q.value(9).toString();
    n.createDate = q.value(10).toString();
    n.createTime = q.value(11).toString();
    return n;
}

} // namespace

LeaveWordLogic::LeaveWordLogic(AppContext& ctx) : m_ctx(ctx), m_db(ctx.branch()) {}

// The number is compared as given, so callers trim it first. When several open rows match, the
// latest RealDate and OpenTime wins, and YKSN settles a tie so that repeated calls pick the same
// row.
std::optional<LeaveWordTag> LeaveWordLogic::openTag(const QString& number)
{
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT RoomDetailSN, KTSN, YKSN, Linkman FROM CY_OpenDisk"
                       " WHERE RoomDetailSN = :t AND Status IN ('2', '3', '8') AND MokuanID = 'SN'"
                       " AND isCancel = 'n' ORDER BY RealDate DESC, OpenTime DESC, YKSN"),
        {{QStringLiteral("t"), number}});
    if (!q.next())
        return std::nullopt;
    return LeaveWordTag{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString()};
}

// Stops at the first fault and puts its text in message; an empty message means the tags pass. The
// leaving list is filled before the tags are looked up, so it can hold tags even when the check
// fails, and callers have to test ok() before using it.
LeaveWordLogic::Check LeaveWordLogic::validate(const QString& leavingText, const QString& target)
{
    Check c;
    const QString aim = target.trimmed();
    if (leavingText.trimmed().isEmpty()) {
        c.message = wordText("请输入留言锁牌!");
        return c;
    }
    if (aim.isEmpty()) {
        c.message = wordText("请输入被留言锁牌!");
        return c;
    }
    // SkipEmptyParts drops "" but not a piece of blanks, hence the second test: "013+ + 016" gives
    // 013 and 016.
    for (const QString& piece : leavingText.split(u'+', Qt::SkipEmptyParts))
        if (!piece.trimmed().isEmpty())
            c.leaving << piece.trimmed();
    const QString team = wordText("留言锁牌与被留言锁牌必须是一个团队");
    // Holds the KTSN of the tag before, empty until the first one is found. With 013 and 016 on
    // bill A and 020 on bill B, "013+016+020" passes two rounds and fails on the third.
    QString bill;
    for (const QString& tag : c.leaving) {
        const std::optional<LeaveWordTag> open = openTag(tag);
        if (!open) {
            c.message = tag + wordText("未开牌!");
            return c;
        }
        if (!bill.isEmpty() && open->ktsn != bill) {
            c.message = team;
            return c;
        }
        bill = open->ktsn;
    }
    const std::optional<LeaveWordTag> aimTag = openTag(aim);
    if (!aimTag) {
        c.message = aim + wordText("未开牌!");
        return c;
    }
    // The loop left the leaving tags' common KTSN in bill, so one comparison ties the target to
    // the whole party.
    if (aimTag->ktsn != bill) {
        c.message = team;
        return c;
    }
    // Comes last, so a target that is not open, or is on another bill, is reported as that even if
    // it also stands among the leaving tags.
    if (c.leaving.contains(aim)) {
        c.message = wordText("留言锁牌里不能包含") + aim + u'!';
        return c;
    }
    return c;
}

// Only the target is trimmed; the leaving text goes in as typed. An empty note with "013+016" and
// " 020 " gives "013+016留给020买单".
QString LeaveWordLogic::standardText(const QString& note, const QString& leavingText,
                                     const QString& target)
{
    return note + leavingText + wordText("留给") + target.trimmed() + wordText("买单");
}

// The year is left out and the time is taken as text: operator "op", 7 March and "14:30" give "(op
// 03-07 14:30)". The day comes from the caller's clock, not from the note's CreateDate, so the two
// can differ.
QString LeaveWordLogic::signature(const QString& operatorText, const QDate& today,
                                  const QString& createTime)
{
    return u'(' + operatorText + u' ' + today.toString(QStringLiteral("MM-dd")) + u' ' +
           createTime + u')';
}

QList<LeaveWordNote> LeaveWordLogic::activeNotes()
{
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT %1 FROM SN_HandLeaveWordLog WHERE isCancel = 'n'"
                                  " AND isCheckout = 'n' AND MokuanID = 'SN'"
                                  " ORDER BY KTSN, CreateDate, CreateTime, LeaveWordID")
                       .arg(QLatin1String(kNoteColumns)));
    QList<LeaveWordNote> notes;
    while (q.next())
        notes << noteOf(q);
    return notes;
}

QList<LeaveWordNote> LeaveWordLogic::notesOfBill(const QString& ktsn, const QString& yksn)
{
    // The parentheses in kNotesOfBill make isCancel apply to each of the four matches, as AND
    // binds tighter than OR. ktsn must not be an empty string: saveAdd stores '' in AimKTSN, so it
    // would match notes of other bills.
    QSqlQuery q = m_db.query(QStringLiteral("SELECT %1 FROM SN_HandLeaveWordLog WHERE %2"
                                            " ORDER BY CreateDate, CreateTime, LeaveWordID")
                                 .arg(QLatin1String(kNoteColumns), QLatin1String(kNotesOfBill)),
                             {{QStringLiteral("k"), ktsn}, {QStringLiteral("y"), yksn}});
    QList<LeaveWordNote> notes;
    while (q.next())
        notes << noteOf(q);
    return notes;
}

int LeaveWordLogic::countOfBill(const QString& ktsn, const QString& yksn)
{
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM SN_HandLeaveWordLog WHERE %1")
                    .arg(QLatin1String(kNotesOfBill)),
                {{QStringLiteral("k"), ktsn}, {QStringLiteral("y"), yksn}})
        .toInt();
}

// Finds the note by id whatever its state, settled or cancelled included. Finding it here does not
// mean it can still be changed; saveEdit and remove test that again.
std::optional<LeaveWordNote> LeaveWordLogic::note(const QString& id)
{
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT %1 FROM SN_HandLeaveWordLog WHERE LeaveWordID = :i")
                       .arg(QLatin1String(kNoteColumns)),
                   {{QStringLiteral("i"), id}});
    if (!q.next())
        return std::nullopt;
    return noteOf(q);
}

int LeaveWordLogic::saveAdd(const QString& leavingText, const QString& target, const QString& note,
                            const QString& operatorText, const QString& createDate,
                            const QString& createTime)
{
    const Check c = validate(leavingText, target);
    if (!c.ok())
        return 0;
    // Read once, so the rows after the first share one date and time even if the minute turns
    // during the loop.
    const QDateTime now = m_ctx.clock().now();
    const std::optional<LeaveWordTag> aim = openTag(target.trimmed());
    const QString aimYksn = aim ? aim->yksn : QString();
    // All leaving tags' rows or none: a note half saved would leave a tag's words behind.
    Db::Transaction tx(m_db);
    int written = 0;
    for (const QString& tag : c.leaving) {
        const std::optional<LeaveWordTag> open = openTag(tag);
        if (!open)
            continue;
        // Looks for an active note in which this tag was the target, matched by guest as well as
        // number so that words for an earlier guest with the same tag are not picked up. If 013
        // was left "A" and now leaves "B", its new row reads "A,B". The earlier row itself is not
        // changed.
        const QVariant earlier = m_db.scalar(
            QStringLiteral("SELECT LeaveWordLog FROM SN_HandLeaveWordLog WHERE AimYKSN = :y"
                           " AND AimHandBrandSN = :t AND isCancel = 'n' AND MokuanID = 'SN'"
                           " AND isCheckout = 'n' ORDER BY CreateDate, CreateTime, LeaveWordID"),
            {{QStringLiteral("y"), open->yksn}, {QStringLiteral("t"), tag}});
        QString words = earlier.isValid() ? earlier.toString() + u',' + note : note;
        // Tests rows written, not the loop position, so if the first tag has closed meanwhile the
        // next one takes its place. The first row gets the signature and the operator, date and
        // time passed in; later rows get the signed-in operator and the clock's values.
        const bool first = written == 0;
        if (first)
            words += signature(operatorText, now.date(), createTime);
        // AimKTSN is stored as '' here, so the target's side of the note is found through AimYKSN.
        m_db.exec(QStringLiteral(
                      "INSERT INTO SN_HandLeaveWordLog (LeaveWordID, HandBrandSN,"
                      " AimHandBrandSN, KTSN, AimKTSN, YKSN, AimYKSN, LeaveWordLog, ClientName,"
                      " Operator, CreateDate, CreateTime, CheckOperator, isCheckout, isCancel,"
                      " MokuanID, isBackup, isTransfer) VALUES (:id, :h, :a, :k, '', :y, :ay,"
                      " :w, :c, :op, :d, :t, '', 'n', 'n', 'SN', 'n', 'n')"),
                  {{QStringLiteral("id"), NewGuidKey()},
                   {QStringLiteral("h"), tag},
                   {QStringLiteral("a"), target.trimmed()},
                   {QStringLiteral("k"), open->ktsn},
                   {QStringLiteral("y"), open->yksn},
                   {QStringLiteral("ay"), aimYksn},
                   {QStringLiteral("w"), words},
                   {QStringLiteral("c"), open->linkman},
                   {QStringLiteral("op"), first ? operatorText : m_ctx.operatorName()},
                   {QStringLiteral("d"),
                    first ? createDate : now.date().toString(QStringLiteral("yyyy-MM-dd"))},
                   {QStringLiteral("t"),
                    first ? createTime : now.time().toString(QStringLiteral("HH:mm"))}});
        ++written;
    }
    tx.commit();
    return written;
}

// The tag stands on both sides of the row: :h, :k and :y each fill a column and its Aim partner.
// validate would refuse this, as it rejects a target that is also a leaving tag.
bool LeaveWordLogic::saveSingle(const QString& target, const QString& note,
                                const QString& operatorText, const QString& createDate,
                                const QString& createTime)
{
    const std::optional<LeaveWordTag> open = openTag(target.trimmed());
    if (!open)
        return false;
    m_db.exec(
        QStringLiteral(
            "INSERT INTO SN_HandLeaveWordLog (LeaveWordID, HandBrandSN, AimHandBrandSN,"
            " KTSN, AimKTSN, YKSN, AimYKSN, LeaveWordLog, ClientName, Operator, CreateDate,"
            " CreateTime, CheckOperator, isCheckout, isCancel, MokuanID, isBackup,"
            " isTransfer) VALUES (:id, :h, :h, :k, :k, :y, :y, :w, :c, :op, :d, :t, '',"
            " 'n', 'n', 'SN', 'n', 'n')"),
        {{QStringLiteral("id"), NewGuidKey()},
         {QStringLiteral("h"), open->number},
         {QStringLiteral("k"), open->ktsn},
         {QStringLiteral("y"), open->yksn},
         {QStringLiteral("w"), note + signature(operatorText, m_ctx.clock().today(), createTime)},
         {QStringLiteral("c"), open->linkman},
         {QStringLiteral("op"), operatorText},
         {QStringLiteral("d"), createDate},
         {QStringLiteral("t"), createTime}});
    return true;
}

// Replaces the whole text, so the caller passes the old words along with the new. Saving "words(op
// 03-07 14:30)" again at 09:10 the next day gives "words(op 03-07 14:30)(op 03-08 09:10)".
// Operator, CreateDate and CreateTime keep their first values.
bool LeaveWordLogic::saveEdit(const QString& id, const QString& note, const QString& operatorText,
                              const QString& createTime)
{
    // A note settled with its bill, cancelled or deleted at another desk since the editor read
    // it stays as it is.
    return m_db.exec(QStringLiteral("UPDATE SN_HandLeaveWordLog SET LeaveWordLog = :w WHERE "
                                    "LeaveWordID = :i AND isCancel = 'n' AND isCheckout = 'n'"),
                     {{QStringLiteral("w"),
                       note + signature(operatorText, m_ctx.clock().today(), createTime)},
                      {QStringLiteral("i"), id}}) == 1;
}

bool LeaveWordLogic::remove(const QString& id)
{
    Db::Transaction tx(m_db);
    // The log names the words as they stood when they went, and only a note still active
    // goes: one settled or already deleted elsewhere leaves no cancel in the log.
    QSqlQuery q = m_db.query(QStringLiteral("DELETE FROM SN_HandLeaveWordLog WHERE "
                                            "LeaveWordID = :i AND isCancel = 'n' AND "
                                            "isCheckout = 'n' RETURNING LeaveWordLog"),
                             {{QStringLiteral("i"), id}});
    if (!q.next())
        return false;
    // The words are copied out before finish(), which ends the query and makes its values
    // unreadable. Ending it also leaves no statement open while the log is written and the
    // transaction commits.
    const QString words = q.value(0).toString();
    q.finish();
    WriteOperateLog(m_ctx, QStringLiteral("LY"), words + wordText(" 被取消"), QString());
    tx.commit();
    return true;
}

} // namespace korvane
