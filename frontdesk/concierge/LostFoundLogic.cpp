/*
 * Holds the rules of the lost-and-found register on top of RegisterBook. A case starts as 'DJ'
 * with a clock number, may be saved repeatedly in that state, and leaves it by one move to 'OK',
 * 'ZF' or 'SC'. Each move checks its refusal, puts the row into edit, stamps time and operator,
 * and leaves the posting to postAs(), which also detects that another station was faster. The
 * refusals return an empty string when nothing stands in the way.
 */
#include "LostFoundLogic.h"

#include "RegisterSearch.h"

namespace korvane {

namespace {

const QString kSwOpen = QStringLiteral("DJ");
const QString kSwClaimed = QStringLiteral("OK");
const QString kSwVoid = QStringLiteral("ZF");
const QString kSwDeleted = QStringLiteral("SC");

} // namespace

LostFound::LostFound(Dataset& qryLost)
    : RegisterBook(qryLost, QStringLiteral("KF_FwLostProperty"), QStringLiteral("SWDH"),
                   numberFormat())
{
}

// A case started on 14 March 2025 at 09:15:02 gets "Bam250314091502". The step of 1000 ms matches
// the pattern's smallest unit, one second, so the next candidate ends in 03; a shorter step could
// produce the same number again.
ClockKeyFormat LostFound::numberFormat()
{
    return {QStringLiteral("Bam"), QStringLiteral("yyMMddHHmmss"), 1000};
}

// A code not known here is returned as it is, so it stays visible.
QString LostFound::statusCaption(const QString& status)
{
    if (status == kSwOpen)
        return QStringLiteral("登记");
    if (status == kSwClaimed)
        return QStringLiteral("认领");
    if (status == kSwVoid)
        return QStringLiteral("作废");
    if (status == kSwDeleted)
        return QStringLiteral("删除");
    return status;
}

QString LostFound::kindCaption(const QString& kind)
{
    if (kind == u"SW")
        return QStringLiteral("失物");
    if (kind == u"JD")
        return QStringLiteral("拾物");
    return kind;
}

// Reopens the dataset with the matching cases. The loser and the title match on a part of the
// text; claimant, handlers, kind and state must be equal. Generated numbers share a prefix and
// continue with the time, so ordering by SWDH lists them by start time.
void LostFound::search(const Filter& f)
{
    RegisterSearch s;
    s.equals(QStringLiteral("SwLxID"), f.kind);
    s.equals(QStringLiteral("Status"), f.status);
    if (f.createdRange)
        s.dateRange(QStringLiteral("CreateDate"), f.createdFrom, f.createdTo);
    if (f.claimedRange)
        s.dateRange(QStringLiteral("RlDateTime"), f.claimedFrom, f.claimedTo);
    s.contains(QStringLiteral("SwOperator"), f.loser);
    s.equals(QStringLiteral("RlOperator"), f.claimant);
    s.equals(QStringLiteral("RlAuditor"), f.claimAuditor);
    s.equals(QStringLiteral("ClOperator"), f.voidOperator);
    s.contains(QStringLiteral("SwTitle"), f.title);
    rows().open(
        QStringLiteral("SELECT * FROM KF_FwLostProperty WHERE %1 ORDER BY SWDH").arg(s.where()),
        s.params());
}

// appendNumbered() must come first, since it appends the row the other values go into. Nothing is
// stored until the row is posted.
void LostFound::start(const QString& operatorName, const QDateTime& now)
{
    appendNumbered(now);
    Dataset& r = rows();
    r.setValue(QStringLiteral("SwLxID"), QStringLiteral("SW"));
    r.setValue(QStringLiteral("Status"), kSwOpen);
    r.setValue(QStringLiteral("SwGuJia"), Money().toSqlValue());
    r.setValue(QStringLiteral("CreateDate"), registerStamp(now));
    r.setValue(QStringLiteral("Operator"), operatorName);
    r.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    r.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
}

QStringList LostFound::paperKinds()
{
    QStringList kinds;
    QSqlQuery q = rows().db()->query(QStringLiteral(
        "SELECT ItemName FROM KF_OtherDetail WHERE ItemTypeID = 'ZJLB' ORDER BY ItemID"));
    while (q.next())
        kinds << q.value(0).toString();
    return kinds;
}

QString LostFound::movedMessage(const QString& status)
{
    if (status == kSwClaimed)
        return QStringLiteral("已被认领,请核查!");
    if (status == kSwVoid)
        return QStringLiteral("已被作废,请核查!");
    if (status == kSwDeleted)
        return QStringLiteral("已被删除,请核查!");
    return QStringLiteral("该记录已被其他站点修改,请核查!");
}

// Refuses by naming the three closed states, so an unknown code passes here, while deleteRefusal()
// lets only 'DJ' through.
QString LostFound::editRefusal() const
{
    if (status() == kSwClaimed)
        return QStringLiteral("已被认领,不能编辑!");
    if (status() == kSwVoid)
        return QStringLiteral("已被作废,不能编辑!");
    if (status() == kSwDeleted)
        return QStringLiteral("已被删除,不能编辑!");
    return {};
}

QString LostFound::saveRefusal() const
{
    if (rows().text(QStringLiteral("SWDH")).trimmed().isEmpty())
        return QStringLiteral("请输入单据编号!");
    if (rows().text(QStringLiteral("SwTitle")).trimmed().isEmpty())
        return QStringLiteral("请输入失(拾)物名称!");
    if (rows().text(QStringLiteral("SwLxID")).trimmed().isEmpty())
        return QStringLiteral("请选择类型!");
    return {};
}

// movedMessage() has a text for any status, even an empty one, so a case that is not open is
// always refused.
QString LostFound::deleteRefusal() const
{
    return isOpenCase() ? QString() : movedMessage(status());
}

QString LostFound::claimRefusal() const
{
    if (rows().text(QStringLiteral("RlOperator")).trimmed().isEmpty())
        return QStringLiteral("请输入认领人!");
    return deleteRefusal();
}

QString LostFound::voidRefusal() const
{
    if (rows().text(QStringLiteral("ClOperator")).trimmed().isEmpty())
        return QStringLiteral("请输入作废经手人!");
    return deleteRefusal();
}

// Missing input is reported before a closed state, as saveUnless() takes the first refusal that is
// not empty.
RegisterBook::Result LostFound::save()
{
    return saveUnless({saveRefusal(), editRefusal()});
}

// edit() comes before the first setValue() because RegisterBook notes the status as read when the
// dataset enters Edit, and postAs() compares against that note if the post fails. The fields typed
// in the editor are posted together with the move.
RegisterBook::Result LostFound::claim(const QString& operatorName, const QDateTime& now)
{
    if (const QString r = claimRefusal(); !r.isEmpty())
        return refused(r);
    Dataset& r = rows();
    r.edit();
    r.setValue(QStringLiteral("RlDateTime"), registerStamp(now));
    r.setValue(QStringLiteral("RlCreater"), operatorName);
    return postAs(kSwClaimed);
}

RegisterBook::Result LostFound::voidCase(const QString& operatorName, const QDateTime& now)
{
    if (const QString r = voidRefusal(); !r.isEmpty())
        return refused(r);
    Dataset& r = rows();
    r.edit();
    r.setValue(QStringLiteral("ClDateTime"), registerStamp(now));
    r.setValue(QStringLiteral("ClCreater"), operatorName);
    return postAs(kSwVoid);
}

// Stamps ScDateTime and ScOperator and keeps the row, so its number remains taken.
RegisterBook::Result LostFound::deleteCase(const QString& operatorName, const QDateTime& now)
{
    if (const QString r = deleteRefusal(); !r.isEmpty())
        return refused(r);
    Dataset& r = rows();
    r.edit();
    r.setValue(QStringLiteral("ScDateTime"), registerStamp(now));
    r.setValue(QStringLiteral("ScOperator"), operatorName);
    return postAs(kSwDeleted);
}

} // namespace korvane
