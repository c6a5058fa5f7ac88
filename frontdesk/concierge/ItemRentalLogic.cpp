/*
 * Keeps the rentals of KF_FwWpInOut and the rules for moving them. start() appends a loan with an
 * empty status, lend() makes it OUT, and giveBack(), compensate() and voidLoan() end it as IN, PC
 * or SC; no move here leads out of those three. Each move asks its refusal first, then puts the
 * row into edit, fills the columns that belong to it and passes the new status to postAs(). The
 * refusals are public to the windows as well, so the operator hears the same reason before and
 * during a move.
 */
#include "ItemRentalLogic.h"

#include "RegisterSearch.h"

namespace korvane {

namespace {

// Stored in Status. ItemRental.cpp spells the same codes out in its state list, its opening filter
// and showState(), so a change here has to be made there too.
const QString kWpOut = QStringLiteral("OUT");
const QString kWpIn = QStringLiteral("IN");
const QString kWpPaid = QStringLiteral("PC");
const QString kWpVoid = QStringLiteral("SC");

} // namespace

ItemRentals::ItemRentals(Dataset& qryWpInOut)
    : RegisterBook(qryWpInOut, QStringLiteral("KF_FwWpInOut"), QStringLiteral("JcDh"),
                   numberFormat())
{
}

ClockKeyFormat ItemRentals::numberFormat()
{
    // Runs from year to millisecond: 5 March 2024, 14:07:09.042 gives 20240305140709042, so ORDER
    // BY JcDh lists loans in the order they were started.
    return {QString(), QStringLiteral("yyyyMMddHHmmsszzz"), 1};
}

QString ItemRentals::statusCaption(const QString& status)
{
    if (status == kWpOut)
        return QStringLiteral("借出");
    if (status == kWpIn)
        return QStringLiteral("归还");
    if (status == kWpPaid)
        return QStringLiteral("赔偿");
    if (status == kWpVoid)
        return QStringLiteral("作废");
    // Empty for a loan not yet lent, which has no caption of its own.
    return status;
}

void ItemRentals::search(const Filter& f)
{
    RegisterSearch s;
    s.equals(QStringLiteral("Status"), f.status);
    // The range is on the lending date; no filter here looks at the date of return.
    if (f.dateRange)
        s.dateRange(QStringLiteral("OutCreateDate"), f.from, f.to);
    s.equals(QStringLiteral("GoodsName"), f.goods);
    s.equals(QStringLiteral("JcDh"), f.loan);
    s.equals(QStringLiteral("RoomID"), f.room);
    s.equals(QStringLiteral("BiaoQianLabel"), f.label);
    s.equals(QStringLiteral("OutAuditor"), f.outAuditor);
    s.equals(QStringLiteral("InAuditor"), f.inAuditor);
    rows().open(QStringLiteral("SELECT * FROM KF_FwWpInOut WHERE %1 ORDER BY JcDh").arg(s.where()),
                s.params());
}

void ItemRentals::start(const QString& operatorName, const QDateTime& now)
{
    appendNumbered(now);
    Dataset& r = rows();
    // Empty means recorded but not yet lent. lendRefusal() accepts no other status, so filling in
    // OUT here would block lend().
    r.setValue(QStringLiteral("Status"), QStringLiteral(""));
    r.setValue(QStringLiteral("GKTSN"), QStringLiteral("Bam"));
    r.setValue(QStringLiteral("WpJiaZhi"), Money().toSqlValue());
    r.setValue(QStringLiteral("ZhuJieFY"), Money().toSqlValue());
    r.setValue(QStringLiteral("PeiChangFY"), Money().toSqlValue());
    r.setValue(QStringLiteral("isZJInKZ"), QStringLiteral("n"));
    r.setValue(QStringLiteral("isPcInKZ"), QStringLiteral("n"));
    r.setValue(QStringLiteral("ZJInLSH"), QStringLiteral(""));
    r.setValue(QStringLiteral("PcInLSH"), QStringLiteral(""));
    // Both names start as the current operator, and lend() rewrites neither, so a change typed
    // into OutAuditor before lending is kept.
    r.setValue(QStringLiteral("OutAuditor"), operatorName);
    r.setValue(QStringLiteral("OutOperator"), operatorName);
    // This is the time the record was started. lend() does not renew it.
    r.setValue(QStringLiteral("OutCreateDate"), registerStamp(now));
    r.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    r.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
}

// Serves two cases: the refusals below, when the current row already has a status that rules the
// move out, and the windows, which pass it on for showing results. An empty or unknown status gets
// the general text at the end.
QString ItemRentals::movedMessage(const QString& status)
{
    if (status == kWpOut)
        return QStringLiteral("已被借出,请核查!");
    if (status == kWpVoid)
        return QStringLiteral("已被作废,请核查!");
    if (status == kWpPaid)
        return QStringLiteral("已被赔偿,请核查!");
    if (status == kWpIn)
        return QStringLiteral("已被归还,请核查!");
    return QStringLiteral("该记录已被其他站点修改,请核查!");
}

// Only the three closing states block editing. A loan that is OUT stays open to corrections, as
// does one with an empty status.
QString ItemRentals::editRefusal() const
{
    if (status() == kWpVoid)
        return QStringLiteral("已被作废,不能编辑!");
    if (status() == kWpPaid)
        return QStringLiteral("已被赔偿,不能编辑!");
    if (status() == kWpIn)
        return QStringLiteral("已被归还,不能编辑!");
    return {};
}

// The required fields are checked before the status, so the first problem found is the one
// reported: a loan already out whose KTSN is blank gets the KTSN message, not the one about being
// lent.
QString ItemRentals::lendRefusal() const
{
    if (rows().text(QStringLiteral("KTSN")).trimmed().isEmpty())
        return QStringLiteral("请选择客单!");
    if (rows().text(QStringLiteral("GoodsName")).trimmed().isEmpty())
        return QStringLiteral("请输入租借物品!");
    if (!status().isEmpty())
        return movedMessage(status());
    return {};
}

// Shared by giveBack() and compensate(), the two ways an item is settled. The item name is
// required, and a loan already closed is answered with how it was closed.
QString ItemRentals::returnRefusal() const
{
    if (rows().text(QStringLiteral("GoodsName")).trimmed().isEmpty())
        return QStringLiteral("请输入租借物品!");
    if (status() == kWpVoid || status() == kWpPaid || status() == kWpIn)
        return movedMessage(status());
    return {};
}

QString ItemRentals::voidRefusal() const
{
    // Voiding asks for the label number where lending and returning ask for the item name.
    if (rows().text(QStringLiteral("BiaoQianLabel")).trimmed().isEmpty())
        return QStringLiteral("请输入标签号码!");
    if (status() == kWpVoid || status() == kWpPaid || status() == kWpIn)
        return movedMessage(status());
    return {};
}

RegisterBook::Result ItemRentals::lend(Money fee)
{
    // Repeats the check the window made, because time passes while the pad is open and other
    // callers may not ask at all.
    if (const QString r = lendRefusal(); !r.isEmpty())
        return refused(r);
    // Zero is allowed: 0 passes and -1 is refused. Like the refusal above, this runs before
    // edit(), so a bad fee leaves the row untouched.
    if (fee < Money())
        return refused(QStringLiteral("租借费不能小于0!"));
    Dataset& r = rows();
    r.edit();
    r.setValue(QStringLiteral("ZJInLSH"), QStringLiteral(""));
    r.setValue(QStringLiteral("isZJInKZ"), QStringLiteral("n"));
    r.setValue(QStringLiteral("ZhuJieFY"), fee.toSqlValue());
    return postAs(kWpOut);
}

RegisterBook::Result ItemRentals::giveBack(const QString& operatorName, const QDateTime& now)
{
    // A refused return leaves the In columns as they were, since nothing is written before this
    // point.
    if (const QString r = returnRefusal(); !r.isEmpty())
        return refused(r);
    Dataset& r = rows();
    r.edit();
    r.setValue(QStringLiteral("InAuditor"), operatorName);
    r.setValue(QStringLiteral("InOperator"), operatorName);
    r.setValue(QStringLiteral("InCreateDate"), registerStamp(now));
    // The status goes last, with the columns already filled. PeiChangFY is not touched, so a plain
    // return keeps the zero set by start().
    return postAs(kWpIn);
}

RegisterBook::Result ItemRentals::compensate(Money amount, const QString& operatorName,
                                             const QDateTime& now)
{
    if (const QString r = returnRefusal(); !r.isEmpty())
        return refused(r);
    // A compensation of 0 is accepted and still closes the loan as PC, not IN.
    if (amount < Money())
        return refused(QStringLiteral("赔偿费不能小于0!"));
    Dataset& r = rows();
    r.edit();
    r.setValue(QStringLiteral("PcInLSH"), QStringLiteral(""));
    r.setValue(QStringLiteral("isPcInKZ"), QStringLiteral("n"));
    r.setValue(QStringLiteral("PeiChangFY"), amount.toSqlValue());
    // The same three In columns as in giveBack(), so they alone do not tell a return from a
    // compensation; the status does.
    r.setValue(QStringLiteral("InAuditor"), operatorName);
    r.setValue(QStringLiteral("InOperator"), operatorName);
    r.setValue(QStringLiteral("InCreateDate"), registerStamp(now));
    return postAs(kWpPaid);
}

RegisterBook::Result ItemRentals::voidLoan(const QString& operatorName, const QDateTime& now)
{
    if (const QString r = voidRefusal(); !r.isEmpty())
        return refused(r);
    Dataset& r = rows();
    r.edit();
    // Who voided and when go into columns of their own, so the lending names, date and fee remain
    // readable on the voided loan.
    r.setValue(QStringLiteral("DelOperator"), operatorName);
    r.setValue(QStringLiteral("DelDateTime"), registerStamp(now));
    return postAs(kWpVoid);
}

} // namespace korvane
