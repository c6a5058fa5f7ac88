/*
 * Keeps one stock bill, a header row and its lines, in two datasets and writes both to the branch
 * database, whatever the bill's kind. Opening or creating a bill positions the header, and the
 * lines are then read by the header's BillID. Edits stay pending in the datasets until postLine or
 * postPending writes them through writeBill, which locks the open bill, runs the write in a
 * transaction and puts the datasets back if it fails. Posting a line also derives its amounts and
 * refreshes the header totals in the same transaction. Auditing comes last: pending edits are
 * posted first, then stock, header and line stamps change together.
 */
#include "BillEditorLogic.h"

#include "app/AppContext.h"
#include "app/PubDM.h"
#include "db/ErrorLog.h"
#include "services/DataServices.h"
#include "services/Guid.h"
#include "services/SerialNumbers.h"
#include "services/TextServices.h"

#include <QSqlRecord>

namespace korvane::warehouse {

namespace {

// These names serve only as update targets. The SELECT texts below spell both tables out
// themselves, so a renamed table has to be changed in both places.
const QString kHeaderTable = QStringLiteral("CK_GoodsChange");
const QString kLineTable = QStringLiteral("CK_GoodsChangeDetail");

Money num(const QVariant& v)
{
    return Money::fromVariant(v);
}


// Keys are lower-cased, so lookups such as goods.value("goodsid") work however the driver spells a
// column; a lookup key with a capital letter finds nothing. The map is a copy and stays usable
// after the query is finished.
QVariantMap rowOf(const QSqlQuery& q)
{
    QVariantMap row;
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c)
        row.insert(rec.fieldName(c).toLower(), q.value(c));
    return row;
}

// Price per stock unit from a price per purchase unit; 0 when the ratio is 0.
Money stockPrice(Money inPrice, Money ratio)
{
    // With 12 stock units to the purchase unit, a price of 24 gives 2 per stock unit.
    return ratio.isZero() ? Money() : inPrice.dividedBy(ratio);
}

// A dataset's current row as it stands, to be put back after a rolled-back write: the
// pending edit, or the row itself taken as an edit that changes nothing.
struct RowSnapshot {
    Dataset::PendingEdit edit;
    // True when the row was not being edited at capture; restoreRow then ends the edit it puts
    // back.
    bool browsing = false;
};

// Yields the pending edit if there is one, a default snapshot if the dataset is closed or has no
// current row, and otherwise the values of the browsed row.
RowSnapshot snapshotOf(Dataset& ds)
{
    if (ds.isEditing())
        return {ds.pendingEdit(), false};
    if (!ds.isOpen() || ds.row() < 0)
        return {};
    // The row's values can only be taken here through a pending edit, so one is opened, copied and
    // cancelled at once; nothing is posted.
    ds.edit();
    RowSnapshot s{ds.pendingEdit(), true};
    ds.cancel();
    return s;
}

void restoreRow(Dataset& ds, const RowSnapshot& s)
{
    // Nothing was captured, so there is nothing to put back.
    if (s.edit.state == Dataset::State::Inactive)
        return;
    // An edit begun by the failed write is dropped first, so that the captured one replaces it
    // instead of mixing with it.
    if (ds.state() == Dataset::State::Edit)
        ds.cancel();
    ds.restorePendingEdit(s.edit);
    if (s.browsing)
        ds.cancel();
}

} // namespace

// Being a DbError, it is also taken by handlers that catch DbError. A caller that wants to treat
// this case differently must catch it before them.
BillAudited::BillAudited() : DbError(QStringLiteral("该单据已被其他站点审核,请刷新!")) {}

// Both datasets write to the branch database, a header row found by its BillID and a line by its
// OpLsh. That is why every new line needs an OpLsh of its own before it is posted.
BillEditorLogic::BillEditorLogic(AppContext& ctx, BillKind kind, Dataset& header, Dataset& lines)
    : m_ctx(ctx), m_kind(std::move(kind)), m_header(header), m_lines(lines)
{
    m_header.setDb(&ctx.branch());
    m_header.setUpdateTarget(kHeaderTable, {QStringLiteral("BillID")});
    // Every save of the header relies on the bill being open as it was read.
    m_header.setGuardColumns({QStringLiteral("isAudit")});
    m_lines.setDb(&ctx.branch());
    m_lines.setUpdateTarget(kLineTable, {QStringLiteral("OpLsh")});
}

BillEditorLogic::~BillEditorLogic() = default;

QString BillEditorLogic::today() const
{
    // Taken from the context's clock, not the system's, in the year-month-day text that new
    // headers and audit dates carry.
    return m_ctx.clock().today().toString(QStringLiteral("yyyy-MM-dd"));
}

// Gives empty text when the login dataset is closed or lacks the field, so callers need no check
// of their own.
QString BillEditorLogic::operatorValue(const QString& field) const
{
    const Dataset& login = m_ctx.pubDm().qryLogin;
    // Never null: an empty value is stored as empty text, not as NULL.
    const QString v = login.isOpen() && login.hasField(field) ? login.text(field) : QString();
    return v.isNull() ? QStringLiteral("") : v;
}

// Each call builds a new engine. A setting such as requireStock therefore reaches only the calls
// made on that same object, which is why audit keeps one in a local.
StockPosting BillEditorLogic::engine()
{
    return StockPosting(m_ctx.branch(), today());
}

// One placeholder is made per listed type, so two types give IN (:BillType0, :BillType1).
// openBills binds them by the same numbering, and the two loops must stay in step. The BillID
// order is also the order moveBill steps through.
QString BillEditorLogic::openBillsSql() const
{
    QStringList types;
    for (int i = 0; i < listedTypes().size(); ++i)
        types << QStringLiteral(":BillType%1").arg(i);
    return QStringLiteral("SELECT * FROM CK_GoodsChange WHERE BillType IN (%1)"
                          " AND COALESCE(HotelID, '') LIKE :HotelID ESCAPE '!' AND isAudit = 'n'"
                          " ORDER BY BillID")
        .arg(types.join(QStringLiteral(", ")));
}

// Returns true only when a new bill was started because no open one was found. In each other case
// the lines are read for whatever the header stands on, and the result is false.
bool BillEditorLogic::openBills(const QString& billId)
{
    // The hotel is matched as a prefix: HotelID 01 gives the pattern 01%, which takes in 0102 as
    // well.
    Params params{{QStringLiteral("HotelID"),
                   LikeLiteral(operatorValue(QStringLiteral("HotelID"))) + u'%'}};
    const QStringList types = listedTypes();
    for (int i = 0; i < types.size(); ++i)
        params.insert(QStringLiteral("BillType%1").arg(i), types[i]);
    m_header.open(openBillsSql(), params);
    if (m_header.isEmpty()) {
        if (!startsNewBill()) {
            ReloadBillLines();
            return false;
        }
        NewBillHeader();
        return true;
    }
    // A bill that is not among the open ones, for instance because it has been audited, falls back
    // to the first open bill without an error.
    if (!billId.isEmpty() && !m_header.locate(QStringLiteral("BillID"), billId))
        m_header.first();
    ReloadBillLines();
    return false;
}

// The header is only a pending insert when this returns. It reaches the database with the first
// post, which AddBillGoodsLine does before it appends a line.
void BillEditorLogic::NewBillHeader()
{
    const QString hotel = operatorValue(QStringLiteral("HotelID"));
    const QString name = operatorValue(QStringLiteral("EmployeName"));
    const QString billId = NextSerialToday(m_ctx, hotel + m_kind.serialCode);
    const QString day = today();
    const Money zero;
    m_header.append();
    // Auditor and AuditDate are filled in from the start, so they do not show that a bill is
    // audited; only isAudit does. audit overwrites both unless the kind has its approver typed.
    const QList<QPair<QString, QVariant>> values{
        {QStringLiteral("HotelID"), hotel},
        {QStringLiteral("HotelName"), operatorValue(QStringLiteral("HotelName"))},
        {QStringLiteral("BillID"), billId},
        {QStringLiteral("CreateDate"), day},
        {QStringLiteral("CreateTime"), m_ctx.clock().now().toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("Operator"), name},
        {QStringLiteral("isAudit"), QStringLiteral("n")},
        {QStringLiteral("BillType"), m_kind.code},
        {QStringLiteral("BillMemo"), m_kind.memo},
        {QStringLiteral("GoodsMoney"), zero.toSqlValue()},
        {QStringLiteral("AgioMoney"), zero.toSqlValue()},
        {QStringLiteral("TaxMoney"), zero.toSqlValue()},
        {QStringLiteral("CashMoney"), zero.toSqlValue()},
        {QStringLiteral("SumMoney"), zero.toSqlValue()},
        {QStringLiteral("CheckOutMoney"), zero.toSqlValue()},
        {QStringLiteral("InvoiceType"), QStringLiteral("收据")},
        {QStringLiteral("LimitDate"), day},
        {QStringLiteral("isCheckOut"), QStringLiteral("n")},
        {QStringLiteral("isReturn"), QStringLiteral("n")},
        {QStringLiteral("isTransfer"), QStringLiteral("n")},
        {QStringLiteral("isProduce"), QStringLiteral("n")},
        {QStringLiteral("ISDbID"), QStringLiteral("n")},
        {QStringLiteral("Auditor"), name},
        {QStringLiteral("AuditDate"), day}};
    for (const auto& [field, value] : values)
        m_header.setValue(field, value);
    // Runs after the common values so that a kind can replace them, and before the lines are read,
    // since those are looked up by the header's BillID.
    fillNewHeader();
    ReloadBillLines();
}

// The lines do not follow the header by themselves: each change of the header's row must be
// followed by this call, or the lines of the previous bill stay on screen.
void BillEditorLogic::ReloadBillLines()
{
    m_lines.open(QStringLiteral("SELECT * FROM CK_GoodsChangeDetail WHERE BillID = :BillID"
                                " ORDER BY ShowOrder"),
                 {{QStringLiteral("BillID"), m_header.text(QStringLiteral("BillID"))}});
}

bool BillEditorLogic::moveBill(int step)
{
    // Checked before anything is written, so a refused move leaves pending edits pending. With
    // three bills and the last one current (row 2), a step of 1 gives 3 and is refused.
    const int target = m_header.row() + step;
    if (m_header.isEmpty() || target < 0 || target >= m_header.rowCount())
        return false;
    // A pending header or line edit is written through the bill's checks before the
    // move, not by the move itself.
    postPending();
    m_header.setRow(target);
    ReloadBillLines();
    return true;
}

bool BillEditorLogic::hasBill() const
{
    return m_header.isOpen() && !m_header.isEmpty();
}

bool BillEditorLogic::isAudited() const
{
    // Trimmed so that a padded column value still compares equal.
    return m_header.text(QStringLiteral("isAudit")).trimmed() == u"y";
}

// A bill in this state has no row in the database yet, so holdOpenBill has nothing to lock for it.
bool BillEditorLogic::isNewBill() const
{
    return m_header.state() == Dataset::State::Insert;
}

// Names the quantity a user edits for this kind; priceField is its partner. On purchase kinds
// RealNumber and Price are derived by applyLineRules, so a value set there directly is overwritten
// at the next post.
QString BillEditorLogic::quantityField() const
{
    return m_kind.purchaseUnits ? QStringLiteral("InRealNumber") : QStringLiteral("RealNumber");
}

QString BillEditorLogic::priceField() const
{
    return m_kind.purchaseUnits ? QStringLiteral("InPrice") : QStringLiteral("Price");
}

BillEditorLogic::AddResult BillEditorLogic::AddBillGoodsLine(const QString& goodsId)
{
    QSqlQuery q =
        m_ctx.branch().query(QStringLiteral("SELECT * FROM CK_Goods WHERE GoodsID = :GoodsID"),
                             {{QStringLiteral("GoodsID"), goodsId}});
    // The goods are looked up before the write begins, so an unknown ID leaves the bill and its
    // pending edits untouched.
    if (!q.next())
        return AddResult::NoGoods;
    const QVariantMap goods = rowOf(q);
    q.finish();
    // The order matters: the line still being edited is posted first, then a pending header, so
    // that the new line never precedes its bill. All of it shares one transaction, and a failure
    // undoes every step.
    writeBill([&] {
        postLine();
        if (m_header.isEditing())
            m_header.post();
        m_lines.append();
        const QList<QPair<QString, QVariant>> values{
            {QStringLiteral("OpLsh"), NewGuidKey()},
            {QStringLiteral("BillID"), m_header.text(QStringLiteral("BillID"))},
            {QStringLiteral("GoodsID"), goods.value("goodsid")},
            {QStringLiteral("GoodsName"), goods.value("goodsname")},
            {QStringLiteral("GoodsTypeID"), goods.value("goodstypeid")},
            {QStringLiteral("isGoodsCleft"), goods.value("isgoodscleft")},
            {QStringLiteral("BillMemo"), m_kind.memo},
            {QStringLiteral("CreateDate"), m_header.text(QStringLiteral("CreateDate"))},
            {QStringLiteral("AgioRate"), Money::fromInt(1).toSqlValue()},
            {QStringLiteral("TaxRate"), Money().toSqlValue()},
            {QStringLiteral("LinkBillID"), QString()},
            {QStringLiteral("LinkNumber"), Money().toSqlValue()},
            {QStringLiteral("OldReturnNumber"), Money().toSqlValue()},
            {QStringLiteral("isTransfer"), QStringLiteral("n")},
            {QStringLiteral("memo"), QString()}};
        for (const auto& [field, value] : values)
            m_lines.setValue(field, value);
        // Adds units, prices and quantities to the fields above. The AgioRate of 1 must be set by
        // the time postLine runs, because the line's SumMoney is multiplied by it.
        fillNewLine(goods);
        postLine();
    });
    return AddResult::Added;
}

// In order of preference: fillNewLine takes the first that is above zero. The names must be lower
// case to match the keys made by rowOf.
QStringList BillEditorLogic::fallbackPriceFields() const
{
    return {QStringLiteral("nowbuyprice"), QStringLiteral("nowavgprice"), QStringLiteral("chengben")};
}

// Starts the line at one unit. For a purchase kind with a ratio of 12 and a stock-unit price of 2,
// InPrice becomes 24, InRealNumber 1, RealNumber 12 and Price 24 / 12 = 2. Other kinds use a ratio
// of 1, so both sets of fields hold the same figures.
void BillEditorLogic::fillNewLine(const QVariantMap& goods)
{
    const Money ratio = m_kind.purchaseUnits ? num(goods.value("intokcbl")) : Money::fromInt(1);
    const QString stockUnit = goods.value("unitid").toString();
    const QString unit = m_kind.purchaseUnits ? goods.value("inunitid").toString() : stockUnit;
    // The goods' prices are per stock unit; a purchase line is priced per purchase unit,
    // so a stock-unit price is converted once, by the ratio (left as it is when the ratio
    // is 0, which buys nothing into stock anyway).
    const Money perPurchaseUnit = ratio.isZero() ? Money::fromInt(1) : ratio;
    Money inPrice;
    bool listed = false;
    const QString provider = m_header.text(QStringLiteral("ProviderID"));
    if (m_kind.purchaseUnits && !provider.isEmpty()) {
        // The provider's agreed price valid on the bill's day, the latest list first.
        QSqlQuery p = m_ctx.branch().query(
            QStringLiteral("SELECT D.InUnitID, D.InPrice FROM CK_ProviderPrice P"
                           " JOIN CK_ProviderPriceDetail D ON D.BillID = P.BillID"
                           " WHERE P.ProviderID = :ProviderID AND D.GoodsID = :GoodsID"
                           " AND P.isStop = 'n' AND P.StartDate <= :Day AND P.EndDate >= :Day"
                           " ORDER BY P.StartDate DESC, P.BillID DESC, D.ShowOrder LIMIT 1"),
            {{QStringLiteral("ProviderID"), provider},
             {QStringLiteral("GoodsID"), goods.value("goodsid")},
             {QStringLiteral("Day"), m_header.text(QStringLiteral("CreateDate"))}});
        if (p.next()) {
            // Kept apart from the price itself, so that an agreed price of 0 stands and is not
            // replaced by a fallback.
            listed = true;
            const QString listUnit = p.value(0).toString();
            // A list is kept in the stock unit; only a price given in the purchase unit
            // itself is taken as it stands.
            const bool inPurchaseUnit = listUnit == unit && listUnit != stockUnit;
            inPrice = inPurchaseUnit ? num(p.value(1)) : num(p.value(1)).times(perPurchaseUnit);
        }
    }
    if (!listed && m_kind.purchaseUnits) {
        // If no field is above zero, the value of the last one tried remains.
        for (const QString& field : fallbackPriceFields()) {
            inPrice = num(goods.value(field));
            if (inPrice > Money())
                break;
        }
        inPrice = inPrice.times(perPurchaseUnit);
    } else if (!listed) {
        // Goods leave and move at the moving-average cost they are valued at.
        inPrice = num(goods.value("nowavgprice"));
    }
    m_lines.setValue(QStringLiteral("InUnitID"), unit);
    m_lines.setValue(QStringLiteral("InPrice"), inPrice.toSqlValue());
    m_lines.setValue(QStringLiteral("InRealNumber"), Money::fromInt(1).toSqlValue());
    m_lines.setValue(QStringLiteral("InToKcBL"), ratio.toSqlValue());
    m_lines.setValue(QStringLiteral("UnitID"), goods.value("unitid"));
    m_lines.setValue(QStringLiteral("RealNumber"), ratio.toSqlValue());
    m_lines.setValue(QStringLiteral("Price"), stockPrice(inPrice, ratio).toSqlValue());
}

// Works on the line being edited and must run before it is posted. On a purchase line with InPrice
// 24, InRealNumber 3, a ratio of 12 and a rate of 0.9, SumMoney is 64.8, RealNumber 36 and Price
// 2.
void BillEditorLogic::applyLineRules()
{
    const Money rate = m_lines.money(QStringLiteral("AgioRate"));
    if (m_kind.purchaseUnits) {
        const Money inPrice = m_lines.money(QStringLiteral("InPrice"));
        const Money inQty = m_lines.money(QStringLiteral("InRealNumber"));
        const Money ratio = m_lines.money(QStringLiteral("InToKcBL"));
        m_lines.setValue(QStringLiteral("SumMoney"), inPrice.times(inQty).times(rate).toSqlValue());
        m_lines.setValue(QStringLiteral("RealNumber"), inQty.times(ratio).toSqlValue());
        m_lines.setValue(QStringLiteral("Price"), stockPrice(inPrice, ratio).toSqlValue());
    } else {
        const Money price = m_lines.money(QStringLiteral("Price"));
        const Money qty = m_lines.money(QStringLiteral("RealNumber"));
        m_lines.setValue(QStringLiteral("SumMoney"), price.times(qty).times(rate).toSqlValue());
    }
}

// Must be called inside a transaction, since the row lock lasts only as long as that does. It
// keeps another station from auditing the bill between this check and the commit.
void BillEditorLogic::holdOpenBill()
{
    if (!hasBill() || isNewBill())
        return;
    QSqlQuery q = m_ctx.branch().selectForUpdate(
        QStringLiteral("SELECT BillID FROM CK_GoodsChange WHERE BillID = :b AND isAudit = 'n'"),
        {{QStringLiteral("b"), m_header.text(QStringLiteral("BillID"))}});
    // No row means that the bill is no longer open or no longer exists; both are reported the same
    // way.
    if (!q.next())
        throw BillAudited();
}

// Calls may nest: AddBillGoodsLine runs postLine inside its own write. Only the outermost call
// restores the datasets, and the error is thrown on to the caller in every case.
void BillEditorLogic::writeBill(const std::function<void()>& write)
{
    Db& db = m_ctx.branch();
    const bool outermost = !db.inTransaction();
    const RowSnapshot head = snapshotOf(m_header);
    // Taken before the write, because posting ends the pending edit and the user's typed values
    // would otherwise be lost on a failure.
    const Dataset::PendingEdit line = m_lines.pendingEdit();
    try {
        Db::Transaction tx(db);
        holdOpenBill();
        write();
        tx.commit();
    } catch (...) {
        // The datasets went ahead of the rolled-back database. An inner call leaves that
        // to the outermost, once the transaction is over.
        if (outermost) {
            try {
                restoreRow(m_header, head);
                ReloadBillLines();
                // A line that was never saved is missing from the rows just read, so an empty one
                // is appended to receive its values.
                if (line.state == Dataset::State::Insert)
                    m_lines.append();
                m_lines.restorePendingEdit(line);
            } catch (const DbError& e) {
                // A failed re-read is only logged, so that the error which caused the rollback is
                // the one the caller sees.
                LogCaughtError(QStringLiteral("re-reading bill %1 after a failed write")
                                   .arg(m_header.text(QStringLiteral("BillID"))),
                               e);
            }
        }
        throw;
    }
}

// Returns whether a line was pending. When true, the totals have been recomputed too, which
// totals() uses to avoid doing it twice.
bool BillEditorLogic::postLine()
{
    if (!m_lines.isEditing())
        return false;
    writeBill([this] {
        // A quantity or price edited in the grid is checked here, by what it leads to.
        const QString range = MoneyRangeRefusal(m_lines.money(quantityField()), m_lines.money(priceField()));
        if (!range.isEmpty())
            throw MoneyOutOfRange();
        applyLineRules();
        m_lines.post();
        recomputeTotals();
    });
    return true;
}

Money BillEditorLogic::recomputeTotals()
{
    return engine().SumBillTotals(m_header, m_lines);
}

void BillEditorLogic::postPending()
{
    // The header goes first so that a new bill has its row before its line is written.
    writeBill([this] {
        if (m_header.isEditing())
            m_header.post();
        postLine();
    });
}

Money BillEditorLogic::totals()
{
    Money total;
    writeBill([&] {
        total = postLine() ? m_header.money(QStringLiteral("SumMoney")) : recomputeTotals();
    });
    return total;
}

void BillEditorLogic::removeLine()
{
    if (m_lines.isEmpty())
        return;
    if (m_lines.isEditing())
        m_lines.cancel();
    // Every header total follows the lines that remain.
    writeBill([this] {
        // Delete and new totals share one transaction, so a failure in either leaves the stored
        // bill as it was.
        m_lines.remove();
        recomputeTotals();
    });
}

QStringList BillEditorLogic::clerkNames()
{
    QSqlQuery q =
        m_ctx.branch().query(QStringLiteral("SELECT EmployeName FROM HR_Employe WHERE isSaler = 'y'"
                                            " ORDER BY showOrder, EmployeSN"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Matches the text anywhere in the goods' ID, name or pinyinma, ignoring case by lower-casing both
// sides. Stopped goods are left out.
QList<GoodsHit> BillEditorLogic::findGoods(const QString& text)
{
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT GoodsID, GoodsName FROM CK_Goods WHERE isStop = 'n'%1 AND"
                       " (LOWER(GoodsID) LIKE :p ESCAPE '!' OR LOWER(GoodsName) LIKE :p ESCAPE '!'"
                       " OR LOWER(pinyinma) LIKE :p ESCAPE '!') ORDER BY GoodsID")
            .arg(headOfficeGoodsOnly() ? QStringLiteral(" AND isZdControl = 'y'") : QString()),
        {{QStringLiteral("p"), LikeContaining(text.toLower())}});
    QList<GoodsHit> hits;
    while (q.next())
        hits << GoodsHit{q.value(0).toString(), q.value(1).toString()};
    return hits;
}

// Returns false for no line, blank text or text that is no number, and throws when the amount
// would leave the money range. For quantity 5 at price 24 and rate 0.9, the factor checked against
// is 21.6. The value is only left pending; the line's SumMoney follows when postLine runs.
bool BillEditorLogic::setLineNumber(const QString& field, const QString& text)
{
    if (m_lines.isEmpty() || text.trimmed().isEmpty())
        return false;
    // The line's money is quantity times price (times the rate): each box checks what it
    // leads to before the line takes it.
    const QString other = field == quantityField() ? priceField() : quantityField();
    Money factor = m_lines.money(other);
    if (m_lines.hasField(QStringLiteral("AgioRate")) && !m_lines.value(QStringLiteral("AgioRate")).isNull())
        factor = factor.times(m_lines.money(QStringLiteral("AgioRate")));
    const QString range = MoneyRangeRefusal(text, factor);
    if (!range.isEmpty())
        throw MoneyOutOfRange();
    bool ok = false;
    const Money value = Money::fromString(text.trimmed(), &ok);
    if (!ok)
        return false;
    // Opened only after the checks have passed, so refused text does not leave the line in edit.
    if (!m_lines.isEditing())
        m_lines.edit();
    m_lines.setValue(field, value.toSqlValue());
    return true;
}

bool BillEditorLogic::setLineQuantity(const QString& text)
{
    return setLineNumber(quantityField(), text);
}

bool BillEditorLogic::setLinePrice(const QString& text)
{
    return setLineNumber(priceField(), text);
}

// Works back from the header's SumMoney: 100 over a quantity of 4 gives a price of 25. With
// several lines the total could not be assigned to one price, so anything but a single line is
// refused, as is a zero quantity, which cannot be divided by.
bool BillEditorLogic::priceFromAmount()
{
    if (m_lines.rowCount() != 1)
        return false;
    if (m_lines.row() != 0)
        m_lines.first();
    const Money qty = m_lines.money(quantityField());
    if (qty.isZero())
        return false;
    if (!m_lines.isEditing())
        m_lines.edit();
    m_lines.setValue(priceField(),
                     m_header.money(QStringLiteral("SumMoney")).dividedBy(qty).toSqlValue());
    postLine();
    return true;
}

// Blank or unreadable text counts as no discount. The totals are recomputed at once, and the new
// total is returned.
Money BillEditorLogic::setCashDiscount(const QString& text)
{
    bool ok = false;
    Money cash = Money::fromString(text.trimmed(), &ok);
    if (text.trimmed().isEmpty() || !ok)
        cash = Money();
    if (!m_header.isEditing())
        m_header.edit();
    m_header.setValue(QStringLiteral("CashMoney"), cash.toSqlValue());
    return totals();
}

// Empty text means goods may be added. When both choices are missing, the picker asks for the
// provider first and the typed entry for the warehouse first.
QString BillEditorLogic::addGoodsRefusal(bool picker) const
{
    const bool noProvider =
        m_kind.needsProvider && m_header.text(QStringLiteral("ProviderName")).trimmed().isEmpty();
    const bool noWarehouse =
        m_kind.needsWarehouse && m_header.text(QStringLiteral("WarehouseName")).trimmed().isEmpty();
    if (picker) {
        if (noProvider)
            return QStringLiteral("请先选择供应商!");
        if (noWarehouse)
            return QStringLiteral("请先选择进货仓!");
        return {};
    }
    if (noWarehouse)
        return QStringLiteral("请选择进货仓!");
    if (noProvider)
        return QStringLiteral("请选择供应商!");
    return {};
}

// Not a pure check: on cash kinds a blank CheckOutMoney is set to 0, which can leave the header in
// edit. A payment other than zero needs both a payment type and an account; an entered 0 needs
// neither.
QString BillEditorLogic::saveRefusal()
{
    if (m_kind.needsProvider && m_header.text(QStringLiteral("ProviderName")).trimmed().isEmpty())
        return QStringLiteral("请选择供应商!");
    if (m_kind.needsWarehouse && m_header.text(QStringLiteral("WarehouseName")).trimmed().isEmpty())
        return QStringLiteral("请选择进货仓!");
    if (m_kind.cashPayment) {
        const QString paid = m_header.text(QStringLiteral("CheckOutMoney")).trimmed();
        if (!paid.isEmpty() && !num(paid).isZero()) {
            if (m_header.text(QStringLiteral("CheckOutTypeName")).trimmed().isEmpty())
                return QStringLiteral("请选择付款方式!");
            if (m_header.text(QStringLiteral("CwAccountName")).trimmed().isEmpty())
                return QStringLiteral("请选择付款帐户!");
        } else if (paid.isEmpty()) {
            if (!m_header.isEditing())
                m_header.edit();
            m_header.setValue(QStringLiteral("CheckOutMoney"), Money().toSqlValue());
        }
    }
    return {};
}

QString BillEditorLogic::stockRefusal()
{
    // The check is given only IDs and reads the bill from the database, so a pending line has to
    // be written first to be counted.
    postLine();
    const QString check = stockCheckCode();
    if (check.isEmpty())
        return {};
    return engine().CheckBillStock(check, m_header.text(QStringLiteral("WarehouseID")),
                                   m_header.text(QStringLiteral("BillID")));
}

void BillEditorLogic::postStock(StockPosting& e)
{
    switch (m_kind.posting) {
    case BillKind::Posting::In:
        e.PostStockBill(m_header, QStringLiteral("in"));
        break;
    case BillKind::Posting::Out:
        e.PostStockBill(m_header, QStringLiteral("out"));
        break;
    case BillKind::Posting::Transfer:
        e.PostTransferBill(m_header);
        break;
    case BillKind::Posting::Replenish:
        e.PostReplenishBill(m_header);
        break;
    // This kind moves no stock, so the header is marked audited here directly.
    case BillKind::Posting::None:
        if (isAudited())
            throw DbError(QStringLiteral("bill %1 is audited already")
                              .arg(m_header.text(QStringLiteral("BillID"))));
        m_header.edit();
        m_header.setValue(QStringLiteral("isAudit"), QStringLiteral("y"));
        m_header.post();
        break;
    }
}

// Pending edits are written before the audit's own transaction begins, so a failed audit does not
// take the user's last changes with it.
void BillEditorLogic::audit()
{
    postPending();
    try {
        Db::Transaction tx(m_ctx.branch());
        // A second station auditing at once waits here for the first, then finds the
        // bill audited and says so.
        holdOpenBill();
        StockPosting e = engine();
        // The stock is checked again on what it is once the goods rows are held.
        e.requireStock(stockCheckCode());
        if (!m_kind.approverTyped) {
            if (!m_header.isEditing())
                m_header.edit();
            m_header.setValue(QStringLiteral("Auditor"),
                              operatorValue(QStringLiteral("EmployeName")));
            m_header.setValue(QStringLiteral("AuditDate"), today());
        }
        postStock(e);
        // Runs within the same transaction, so whatever a kind adds is undone together with the
        // stock posting. Header fields it leaves pending are posted just below.
        auditExtras();
        if (m_header.isEditing())
            m_header.post();
        e.StampBillLines(m_header.text(QStringLiteral("BillID")),
                         m_header.text(QStringLiteral("HotelID")));
        tx.commit();
    } catch (...) {
        // The rows in memory went ahead of the rolled-back database: read the bill again.
        try {
            // Unlike writeBill, this drops the header edit instead of restoring it: what the user
            // typed was already posted, and only the audit's own values are pending.
            if (m_header.isEditing())
                m_header.cancel();
            m_header.refresh();
            ReloadBillLines();
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("re-reading the bill after a failed audit"), e);
        }
        throw;
    }
}

} // namespace korvane::warehouse
