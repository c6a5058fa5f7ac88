/*
 * Keeps the deposit tickets of KF_WpJiCun and guards their life: a ticket starts as JC and can
 * move once, to QH or to SC. search() reloads the rows and start() appends a prefilled one, while
 * save(), takeBack() and voidTicket() work on the current row after asking the refusal methods. A
 * refusal is the message for the operator, or an empty string when the action may go on. Both
 * moves fill their own columns first and then hand the new status to postAs().
 */
#include "DepositBookLogic.h"

#include "RegisterSearch.h"

namespace korvane {

namespace {

// These codes are stored in Status and compared literally, so changing one would leave existing
// rows without a known state.
const QString kJcHeld = QStringLiteral("JC");
const QString kJcTaken = QStringLiteral("QH");
const QString kJcVoid = QStringLiteral("SC");

} // namespace

DepositBook::DepositBook(Dataset& qryJiCun)
    : RegisterBook(qryJiCun, QStringLiteral("KF_WpJiCun"), QStringLiteral("JcDhID"), numberFormat())
{
}

ClockKeyFormat DepositBook::numberFormat()
{
    // The time part runs from year to second: 5 March 2024, 14:07:09 gives 240305140709, so within
    // a century a later second gives a larger number.
    return {QString(), QStringLiteral("yyMMddHHmmss"), 1000};
}

QString DepositBook::statusCaption(const QString& status)
{
    if (status == kJcHeld)
        return QStringLiteral("寄存");
    if (status == kJcTaken)
        return QStringLiteral("取回");
    if (status == kJcVoid)
        return QStringLiteral("作废");
    // An unknown code is shown as it is stored, and an empty status stays empty.
    return status;
}

void DepositBook::search(const Filter& f)
{
    RegisterSearch s;
    s.equals(QStringLiteral("Status"), f.status);
    // The dates of a range count only when its flag is set, so a caller may leave them filled in.
    if (f.inRange)
        s.dateRange(QStringLiteral("InDateTime"), f.inFrom, f.inTo);
    if (f.outRange)
        s.dateRange(QStringLiteral("OutDateTime"), f.outFrom, f.outTo);
    s.equals(QStringLiteral("JcLabel"), f.label);
    s.equals(QStringLiteral("InOperator"), f.inOperator);
    s.equals(QStringLiteral("OutOperator"), f.outOperator);
    s.equals(QStringLiteral("JcDhID"), f.ticket);
    s.equals(QStringLiteral("RoomID"), f.room);
    rows().open(QStringLiteral("SELECT * FROM KF_WpJiCun WHERE %1 ORDER BY JcDhID").arg(s.where()),
                s.params());
}

void DepositBook::start(const QString& operatorName, const QDateTime& now)
{
    // The row must be appended before the setValue() calls below, which write to the current row.
    // The same `now` serves the number and InDateTime, so the two agree.
    appendNumbered(now);
    Dataset& r = rows();
    r.setValue(QStringLiteral("GKTSN"), QStringLiteral("Bam"));
    r.setValue(QStringLiteral("Status"), kJcHeld);
    for (const char* count : {"PxJs", "StJs", "BgJs", "QtJs", "ZdJs"})
        r.setValue(QString::fromLatin1(count), 0);
    r.setValue(QStringLiteral("WpGuPrice"), Money().toSqlValue());
    r.setValue(QStringLiteral("InOperator"), operatorName);
    r.setValue(QStringLiteral("InCreater"), operatorName);
    r.setValue(QStringLiteral("InDateTime"), registerStamp(now));
    r.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    r.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
}

QString DepositBook::editRefusal() const
{
    if (status() == kJcVoid)
        return QStringLiteral("已被作废,不能编辑!");
    if (status() == kJcTaken)
        return QStringLiteral("已被取走,不能编辑!");
    return {};
}

QString DepositBook::movedMessage(const QString& status)
{
    if (status == kJcVoid)
        return QStringLiteral("已被作废,请核查!");
    if (status == kJcTaken)
        return QStringLiteral("已被取走,请核查!");
    return QStringLiteral("该记录已被其他站点修改,请核查!");
}

QString DepositBook::moveRefusal() const
{
    // Asks about the same two final states as editRefusal() but words the answer as a move that
    // came too late. Any status other than SC and QH passes.
    return status() == kJcVoid || status() == kJcTaken ? movedMessage(status()) : QString();
}

QString DepositBook::saveRefusal() const
{
    // One of the two is enough: the save is refused only when both are blank, and spaces alone
    // count as blank.
    if (rows().text(QStringLiteral("JcDhID")).trimmed().isEmpty() &&
        rows().text(QStringLiteral("JcLabel")).trimmed().isEmpty())
        return QStringLiteral("输入标签号或锁牌号并回车!");
    return {};
}

RegisterBook::Result DepositBook::save()
{
    // A final ticket is never written again, even when this station still shows it held.
    return saveUnless({saveRefusal(), editRefusal()});
}

RegisterBook::Result DepositBook::takeBack(const QString& operatorName, const QDateTime& now,
                                           bool keepTyped)
{
    // Asked before edit(), so a refused ticket is not put into edit mode.
    if (const QString r = moveRefusal(); !r.isEmpty())
        return refused(r);
    Dataset& r = rows();
    r.edit();
    r.setValue(QStringLiteral("OutCreater"), operatorName);
    // With keepTyped, a typed OutOperator stays while OutCreater still records who made the move.
    // A field holding only spaces counts as not typed and is filled.
    if (!keepTyped || r.text(QStringLiteral("OutOperator")).trimmed().isEmpty())
        r.setValue(QStringLiteral("OutOperator"), operatorName);
    if (!keepTyped || r.text(QStringLiteral("OutDateTime")).trimmed().isEmpty())
        r.setValue(QStringLiteral("OutDateTime"), registerStamp(now));
    return postAs(kJcTaken);
}

RegisterBook::Result DepositBook::voidTicket(const QString& operatorName, const QDateTime& now)
{
    if (const QString r = moveRefusal(); !r.isEmpty())
        return refused(r);
    Dataset& r = rows();
    r.edit();
    // Only the Del columns and the status are written, so the voided ticket keeps its deposit
    // details.
    r.setValue(QStringLiteral("DelCreater"), operatorName);
    r.setValue(QStringLiteral("DelDateTime"), registerStamp(now));
    return postAs(kJcVoid);
}

} // namespace korvane
