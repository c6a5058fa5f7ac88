/*
 * Holds the database side of the fixed-asset register: the category tree, three small name lists,
 * asset cards, search statements, and change and reduction bills. Each logic class works on a
 * dataset handed in by its caller. A row is appended with its code and defaults, filled in by the
 * caller, tested by a check method and then saved. The check methods only return a message and the
 * save methods do not call them, so the caller must check first. Cards and bills are posted inside
 * a transaction that gives the edit back on failure. A change bill also rewrites the figures of
 * the card it names.
 */
#include "AssetsLogic.h"

#include "services/SerialNumbers.h"
#include "services/TextServices.h"

#include <QSqlQuery>
#include <stdexcept>

namespace korvane {

namespace {
const QString No = QStringLiteral("n");

// One flat category row; nesting is not stored but follows from the code, where each level adds
// three characters.
struct CategoryRow {
    QString code, name;
};

// Builds one level and recurses for the next. Under parent "001" the code "001002" is a child,
// while "001002003" waits for the recursion and "002001" belongs elsewhere. An empty parent yields
// the three-character top level. Siblings keep the order of rows, and a category whose parent row
// is absent never appears in the tree.
QList<GdzcNode> childrenOf(const QList<CategoryRow>& rows, const QString& parent)
{
    QList<GdzcNode> out;
    for (const CategoryRow& r : rows) {
        if (r.code.size() != parent.size() + 3 || !r.code.startsWith(parent))
            continue;
        GdzcNode n{r.code, r.name, {}};
        // Twelve characters is the fourth and deepest level, matching the lengths LoadGdzcTree
        // selects.
        if (r.code.size() < 12)
            n.children = childrenOf(rows, r.code);
        out.append(n);
    }
    return out;
}

// Keeps the row in edit when its transaction rolls back, and lets the error through.
template <class Writes> void postInTransaction(Db& db, Dataset& rows, Writes writes)
{
    // Copied before post, since a post that succeeds may end the edit and a later failing write
    // would leave nothing to restore.
    const Dataset::PendingEdit pending = rows.pendingEdit();
    try {
        // Declared inside the try block so that it is destroyed, and uncommitted work undone,
        // before the handler below runs.
        Db::Transaction tx(db);
        rows.post();
        writes();
        tx.commit();
    } catch (...) {
        // If the post itself failed and the edit is still open, the values are still there and
        // must not be replaced.
        if (!rows.isEditing())
            rows.restorePendingEdit(pending);
        throw;
    }
}

// Leaves an edit or a fresh append as it is, so values already entered survive the setValue calls
// that follow.
void editIfBrowsing(Dataset& ds)
{
    if (!ds.isEditing())
        ds.edit();
}

// Text of spaces alone counts as blank, so it cannot satisfy a required field.
bool blank(const Dataset& ds, const char* field)
{
    return ds.text(QString::fromLatin1(field)).trimmed().isEmpty();
}
} // namespace

// Reads the whole table once and nests it in memory, instead of running a query per node. Codes of
// other lengths fit no level and are filtered out here.
QList<GdzcNode> LoadGdzcTree(Db& db)
{
    QList<CategoryRow> rows;
    QSqlQuery q = db.query(QStringLiteral("SELECT ZcTypeCode, ZcTypename FROM ZC_ZcType"
                                          " WHERE LENGTH(ZcTypeCode) IN (3, 6, 9, 12)"
                                          " ORDER BY ZcTypeCode"));
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return childrenOf(rows, QString());
}

std::optional<QString> NextCategoryCode(Db& db, const QString& parent)
{
    return nextTreeCode(db, QStringLiteral("ZC_ZcType"), QStringLiteral("ZcTypeCode"), parent);
}

// ---- base data

const QList<ZcList>& AssetBaseData::lists()
{
    // names() and openList() put these table and column names straight into SQL text, where they
    // cannot be bound as parameters, so they must remain fixed entries of this list.
    static const QList<ZcList> all{
        {"TabSheet2", "资产增加方式", "固定资产增加方式", "ZC_AddMode", "addModeCode",
         "addModeName", "请输入资产增加方式!"},
        {"TabSheet3", "资产减少方式", "固定资产减少方式", "ZC_ReduceMode", "ReduceModeCode",
         "ReduceModeName", "请输入资产减少方式!"},
        {"TabSheet4", "资产使用状况", "固定资产使用状态", "ZC_UseStatus", "UseStatusCode",
         "UseStatusName", "请输入资产使用状况名称!"},
    };
    return all;
}

AssetBaseData::AssetBaseData(Db& db, Dataset& type) : qryZcType(type), m_db(db)
{
    qryZcType.setDb(&db);
    qryZcType.setUpdateTarget(QStringLiteral("ZC_ZcType"), {QStringLiteral("ZcTypeCode")});
}

void AssetBaseData::openCategory(const QString& code)
{
    qryZcType.close();
    qryZcType.open(QStringLiteral("SELECT * FROM ZC_ZcType WHERE ZcTypeCode = :c"),
                   {{QStringLiteral("c"), code}});
}

// Prepares a new category row under parent; nothing is stored until the dataset is posted. Returns
// false when no further code is available, and does so before touching the dataset, so an edit in
// progress is then kept.
bool AssetBaseData::appendCategory(const QString& parent)
{
    const std::optional<QString> code = NextCategoryCode(m_db, parent);
    if (!code)
        return false;
    if (!qryZcType.isOpen())
        openCategory(QString());
    // From here on the unsaved values of the previous row are given up.
    if (qryZcType.isEditing())
        qryZcType.cancel();
    qryZcType.append();
    qryZcType.setValue(QStringLiteral("ZcTypeCode"), *code);
    qryZcType.setValue(QStringLiteral("ZcTypename"), QString());
    qryZcType.setValue(QStringLiteral("isStop"), No);
    return true;
}

// Tries the delete first and looks for a reason only when no row was removed. The later queries
// just choose the message and decide nothing about the delete. A category with both children and
// cards reports HasChildren.
AssetBaseData::DeleteResult AssetBaseData::deleteCategory(const QString& code)
{
    // The three underscores demand at least three more characters: for "001" the pattern matches
    // "001002" and deeper codes but not "001" itself, which would otherwise block its own delete.
    // LikeLiteral goes with the ESCAPE '!' clause in the statements.
    const Params p{{QStringLiteral("c"), code}, {QStringLiteral("p"), LikeLiteral(code) + QStringLiteral("___%")}};
    // One statement, so a child or card added meanwhile by another station still counts.
    if (m_db.exec(QStringLiteral("DELETE FROM ZC_ZcType WHERE ZcTypeCode = :c"
                                 " AND NOT EXISTS (SELECT 1 FROM ZC_ZcType s WHERE s.ZcTypeCode"
                                 " LIKE :p ESCAPE '!')"
                                 " AND NOT EXISTS (SELECT 1 FROM ZC_CardDetail d"
                                 " WHERE d.ZcTypeCode = :c)"),
                  p) == 1)
        return DeleteResult::Deleted;
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM ZC_ZcType WHERE ZcTypeCode LIKE :p ESCAPE '!'"
                                   " LIMIT 1"),
                    p)
            .isValid())
        return DeleteResult::HasChildren;
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM ZC_CardDetail WHERE ZcTypeCode = :c LIMIT 1"), p)
            .isValid())
        return DeleteResult::HasCards;
    return DeleteResult::Gone;
}

// Points the caller's dataset at the table of the given list, with its code column as the key for
// updates, so the same code serves each list page.
void AssetBaseData::openList(Dataset& rows, const ZcList& list)
{
    rows.setDb(&m_db);
    rows.setUpdateTarget(list.table, {list.codeField});
    rows.close();
    rows.open(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(list.table, list.codeField));
}

void AssetBaseData::appendListRow(Dataset& rows, const ZcList& list, const QString& hotelId,
                                  const QDate& today)
{
    // The counter name does not include the list, so all the lists draw from one number sequence
    // and codes within one list can have gaps.
    const QString code = nextSerial(m_db, hotelId + QStringLiteral("Sys"), today, 4);
    if (rows.isEditing())
        rows.cancel();
    rows.append();
    rows.setValue(list.codeField, code);
    rows.setValue(list.nameField, QString());
}

// Returns the names in code order. The table argument is only compared with the known lists and
// never reaches the SQL; a table outside them throws.
QStringList AssetBaseData::names(Db& db, const QString& table)
{
    for (const ZcList& list : lists()) {
        if (list.table != table)
            continue;
        QStringList out;
        QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                   .arg(list.nameField, list.table, list.codeField));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    throw std::invalid_argument("not an asset base list");
}

// ---- cards

double assetmath::residualRate(double residualValue, double cost)
{
    // Residual value as a fraction of cost: 500 on 10000 gives 0.05. A zero cost gives 0 rather
    // than a division by zero.
    return cost == 0 ? 0 : residualValue / cost;
}

// The share of cost written off each month, spread evenly over the expected life. A residual rate
// of 0.05 over 60 months gives 0.95 / 60, about 0.01583. Without a positive number of months the
// rate is 0.
double assetmath::monthlyRate(double residualRate, int expectedMonths)
{
    return expectedMonths <= 0 ? 0 : (1 - residualRate) / expectedMonths;
}

AssetCards::AssetCards(Db& db, Dataset& ds) : cards(ds), m_db(db)
{
    cards.setDb(&db);
    cards.setUpdateTarget(QStringLiteral("ZC_CardDetail"), {QStringLiteral("CardCode")});
}

// Loads the cards of exactly this category for editing; cards of its subcategories are left out,
// unlike in openTree.
void AssetCards::openCategory(const QString& typeCode)
{
    cards.close();
    cards.open(QStringLiteral("SELECT * FROM ZC_CardDetail WHERE ZcTypeCode = :t"
                              " ORDER BY ZcCode, CardCode"),
               {{QStringLiteral("t"), typeCode}});
}

// Loads the cards of a category and everything below it by code prefix: "001" also finds cards
// under "001002". It sets no update target on the dataset.
void AssetCards::openTree(Dataset& rows, Db& db, const QString& typeCode)
{
    rows.setDb(&db);
    rows.close();
    rows.open(QStringLiteral("SELECT * FROM ZC_CardDetail WHERE ZcTypeCode LIKE :t ESCAPE '!'"
                             " ORDER BY ZcCode, CardCode"),
              {{QStringLiteral("t"), LikeLiteral(typeCode) + u'%'}});
}

// Starts a new card with its number, zero figures and the type that takes no depreciation. The
// card exists only in the dataset until save().
void AssetCards::append(const QString& hotelId, const QString& operatorName, const QDate& today)
{
    // Drawn before the dataset is touched, so an exception here leaves the current edit alone.
    const QString code = nextSerial(m_db, hotelId + QStringLiteral("Zc"), today, 4);
    if (!cards.isOpen())
        openCategory(QString());
    if (cards.isEditing())
        cards.cancel();
    cards.append();
    cards.setValue(QStringLiteral("CardCode"), code);
    cards.setValue(QStringLiteral("HotelID"), hotelId);
    cards.setValue(QStringLiteral("ZcZjType"), QStringLiteral("不计提折旧"));
    cards.setValue(QStringLiteral("ZcZjMode"), QStringLiteral("0"));
    for (const char* f : {"YjJcz", "YjJczRate", "YjUseMonth", "UseMonth", "MonthZjRate",
                          "MonthZjE", "ZcRzYz", "ZcLjZj", "ZcJz"})
        cards.setValue(QString::fromLatin1(f), 0);
    cards.setValue(QStringLiteral("CreateDate"), today.toString(QStringLiteral("yyyy-MM-dd")));
    cards.setValue(QStringLiteral("Operator"), operatorName);
    cards.setValue(QStringLiteral("isTransfer"), No);
}

// Derives net value, monthly rate and monthly amount from the entered figures, overwriting what
// those fields held. Cost 12000, accumulated depreciation 2000, residual rate 0.05 and 60 months
// give a net value of 10000 and 0.95 / 60 * 12000 = 190 a month. The residual rate is taken as
// entered; the residual amount is not consulted.
void AssetCards::recompute()
{
    editIfBrowsing(cards);
    const Money cost = cards.money(QStringLiteral("ZcRzYz"));
    cards.setValue(QStringLiteral("ZcJz"),
                   (cost - cards.money(QStringLiteral("ZcLjZj"))).toSqlValue());
    const double rate = assetmath::monthlyRate(cards.value(QStringLiteral("YjJczRate")).toDouble(),
                                               cards.integer(QStringLiteral("YjUseMonth")));
    cards.setValue(QStringLiteral("MonthZjRate"), rate);
    // The amount is based on original cost, not on net value. Dividing by Scale turns stored units
    // into currency before the conversion back to Money.
    cards.setValue(QStringLiteral("MonthZjE"),
                   Money::fromDouble(rate * cost.units() / double(Money::Scale)).toSqlValue());
}

// Returns the message for the first failed rule, or an empty string when the card may be saved.
QString AssetCards::check() const
{
    if (blank(cards, "CardCode"))
        return QStringLiteral("请输入卡片编号!");
    if (blank(cards, "ZcCode"))
        return QStringLiteral("请输入固定资产编号!");
    if (blank(cards, "ZcName"))
        return QStringLiteral("请输入固定资产名称!");
    if (blank(cards, "addModeName"))
        return QStringLiteral("请选择增加方式!");
    // Changes, reductions and the log know an asset by its number alone.
    if (m_db.scalar(QStringLiteral("SELECT 1 FROM ZC_CardDetail WHERE ZcCode = :z AND CardCode <> :c"),
                    {{QStringLiteral("z"), cards.text(QStringLiteral("ZcCode")).trimmed()},
                     {QStringLiteral("c"), cards.text(QStringLiteral("CardCode"))}})
            .isValid())
        return QStringLiteral("固定资产编号已存在!");
    return {};
}

// Recomputes first, which also opens the edit that the following setValue calls rely on. Each save
// sets isTransfer back to "n".
void AssetCards::save()
{
    recompute();
    cards.setValue(QStringLiteral("ZcCode"), cards.text(QStringLiteral("ZcCode")).trimmed());
    cards.setValue(QStringLiteral("isTransfer"), No);
    // There are no further writes, but the helper still restores the edit if the post or commit
    // fails.
    postInTransaction(m_db, cards, [] {});
}

// Deletes the current card only while its entry date is today or later; one entered yesterday
// gives AfterEntryDate. The dates compare correctly as text because yyyy-MM-dd sorts in calendar
// order.
AssetCards::DeleteResult AssetCards::remove(const QDate& today)
{
    const QString code = cards.text(QStringLiteral("CardCode"));
    const Params p{{QStringLiteral("c"), code},
                   {QStringLiteral("d"), today.toString(QStringLiteral("yyyy-MM-dd"))}};
    // The entry date decides, so it is the condition of the delete itself. An empty date
    // is earlier than every day.
    if (m_db.exec(QStringLiteral("DELETE FROM ZC_CardDetail WHERE CardCode = :c"
                                 " AND COALESCE(Accountdate, '') >= :d"),
                  p) == 1) {
        cards.forgetCurrentRow();
        return DeleteResult::Deleted;
    }
    // Nothing was deleted, so find out whether the card is missing or merely too old. A missing
    // card is dropped from the dataset too, while one that is too old stays.
    if (!m_db.scalar(QStringLiteral("SELECT 1 FROM ZC_CardDetail WHERE CardCode = :c"), p).isValid()) {
        cards.forgetCurrentRow();
        return DeleteResult::Gone;
    }
    return DeleteResult::AfterEntryDate;
}

// ---- query window

namespace {
// What differs between the searches. An empty kindColumn means the mode has no kind to filter by.
struct QueryMode {
    QString mode, table, dateColumn, kindColumn, order;
};
const QList<QueryMode>& queryModes()
{
    static const QList<QueryMode> all{
        {"Change", "ZC_ChangeDetail", "ChangeDate", "ChangeType", "ChangeDate, OpLsh"},
        {"Reduce", "ZC_ReduceDetail", "ReduceDate", "ReduceMode", "ReduceDate, OpLsh"},
        {"Card", "ZC_CardDetail", "Accountdate", "addModeName", "Accountdate, ZcCode, CardCode"},
        {"ZheJiu", "ZC_ZheJiuLog", "ZJMonth", "", "ZJMonth, ZcCode"},
    };
    return all;
}
// Throws for an unknown mode; isMode() answers the same question without throwing.
const QueryMode& queryMode(const QString& mode)
{
    for (const QueryMode& m : queryModes())
        if (m.mode == mode)
            return m;
    throw std::invalid_argument("unknown asset query mode");
}
// Returns the WHERE text and adds the matching values to params, so the two must be used together.
// Column names come from the mode table, and what the user typed is only bound.
QString conditions(const QueryMode& m, const AssetQueryInput& in, Params& params)
{
    // Both ends of the range are included. The bounds are bound as given, so they must have the
    // same form as the column; for "ZheJiu" that is a month, not a day.
    QStringList where{m.dateColumn + QStringLiteral(" >= :fromDate"),
                      m.dateColumn + QStringLiteral(" <= :toDate")};
    params.insert(QStringLiteral("fromDate"), in.from);
    params.insert(QStringLiteral("toDate"), in.to);
    // A kind entered for a mode without a kind column is ignored.
    if (!m.kindColumn.isEmpty() && !in.kind.trimmed().isEmpty()) {
        where << m.kindColumn + QStringLiteral(" = :kind");
        params.insert(QStringLiteral("kind"), in.kind.trimmed());
    }
    if (!in.zcCode.trimmed().isEmpty()) {
        where << QStringLiteral("ZcCode = :zcCode");
        params.insert(QStringLiteral("zcCode"), in.zcCode.trimmed());
    }
    return where.join(QStringLiteral(" AND "));
}
} // namespace

bool AssetQuery::isMode(const QString& mode)
{
    for (const QueryMode& m : queryModes())
        if (m.mode == mode)
            return true;
    return false;
}

AssetStatement AssetQuery::build(const AssetQueryInput& in)
{
    const QueryMode& m = queryMode(in.mode);
    AssetStatement st;
    st.sql = QStringLiteral("SELECT * FROM ") + m.table + QStringLiteral(" WHERE ") +
             conditions(m, in, st.params) + QStringLiteral(" ORDER BY ") + m.order;
    return st;
}

// Totals the depreciation log per department, subject and month: three assets sharing all three
// come out as one row. The mode is overridden in a copy, so the log's columns are used whatever
// mode the caller passed, with the same range and asset filter as build().
AssetStatement AssetQuery::sums(const AssetQueryInput& in)
{
    AssetQueryInput log = in;
    log.mode = QStringLiteral("ZheJiu");
    AssetStatement st;
    st.sql = QStringLiteral("SELECT DepartmentName, ZJKeMuName, ZJMonth, SUM(ZJMoney) AS ZJMoney"
                            " FROM ZC_ZheJiuLog WHERE ") +
             conditions(queryMode(log.mode), log, st.params) +
             QStringLiteral(" GROUP BY DepartmentName, ZJKeMuName, ZJMonth"
                            " ORDER BY ZJMonth, DepartmentName, ZJKeMuName");
    return st;
}

// ---- bills

const QStringList& AssetBills::changeTypes()
{
    // saveChange() refers to the first and last entries by index, so reordering or inserting here
    // changes what a bill does to the card.
    static const QStringList all{QStringLiteral("原值变动"), QStringLiteral("累计折旧调整"),
                                 QStringLiteral("使用状况变动"), QStringLiteral("净残值(率)调整")};
    return all;
}

// No update target is set yet; openChanges() or openReductions() decides which kind of bill this
// object handles.
AssetBills::AssetBills(Db& db, Dataset& ds) : bill(ds), m_db(db)
{
    bill.setDb(&db);
}

void AssetBills::openChanges()
{
    bill.setUpdateTarget(QStringLiteral("ZC_ChangeDetail"), {QStringLiteral("OpLsh")});
    bill.close();
    bill.open(QStringLiteral("SELECT * FROM ZC_ChangeDetail ORDER BY OpLsh"));
}

void AssetBills::openReductions()
{
    bill.setUpdateTarget(QStringLiteral("ZC_ReduceDetail"), {QStringLiteral("OpLsh")});
    bill.close();
    bill.open(QStringLiteral("SELECT * FROM ZC_ReduceDetail ORDER BY OpLsh"));
}

namespace {
// The part common to both bills: number, hotel, zeroed amounts, dates and operator. The dataset
// must already be open on the right table, and dateField names that table's own date column.
void appendBill(Db& db, Dataset& bill, const QString& counter, const QString& hotelId,
                const QString& operatorName, const QDate& today, const QString& dateField,
                std::initializer_list<const char*> zeroFields)
{
    const QString code = nextSerial(db, hotelId + counter, today, 4);
    if (bill.isEditing())
        bill.cancel();
    bill.append();
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    bill.setValue(QStringLiteral("OpLsh"), code);
    bill.setValue(QStringLiteral("HotelID"), hotelId);
    for (const char* f : zeroFields)
        bill.setValue(QString::fromLatin1(f), 0);
    bill.setValue(dateField, day);
    bill.setValue(QStringLiteral("CreateDate"), day);
    bill.setValue(QStringLiteral("Operator"), operatorName);
}
} // namespace

void AssetBills::appendChange(const QString& hotelId, const QString& operatorName,
                              const QDate& today)
{
    // A dataset that is already open is used as it stands, so it must have been opened with
    // openChanges().
    if (!bill.isOpen())
        openChanges();
    appendBill(m_db, bill, QStringLiteral("BD"), hotelId, operatorName, today,
               QStringLiteral("ChangeDate"), {"OldZcYz", "NowZcYz", "OldJcz", "NowJcz"});
    bill.setValue(QStringLiteral("isTransfer"), No);
}

void AssetBills::appendReduction(const QString& hotelId, const QString& operatorName,
                                 const QDate& today)
{
    // As with changes, an open dataset is not switched over; it must already show reductions.
    if (!bill.isOpen())
        openReductions();
    appendBill(m_db, bill, QStringLiteral("JS"), hotelId, operatorName, today,
               QStringLiteral("ReduceDate"), {"ClearInMoney", "ClearOutMoney"});
}

// Copies the chosen asset into the bill, opening an edit if none is running.
void AssetBills::pickAsset(const QString& zcCode, const QString& zcName, Money cost,
                           Money residual)
{
    editIfBrowsing(bill);
    bill.setValue(QStringLiteral("ZcCode"), zcCode);
    bill.setValue(QStringLiteral("ZcName"), zcName);
    // The update target tells the kinds apart: only change bills carry the old cost and residual
    // value.
    if (bill.updateTable() == u"ZC_ChangeDetail") {
        bill.setValue(QStringLiteral("OldZcYz"), cost.toSqlValue());
        bill.setValue(QStringLiteral("OldJcz"), residual.toSqlValue());
    }
}

// Returns the first missing item as a message, or an empty string when the bill is complete. The
// new amounts are not tested here; saveChange() refuses a zero cost itself.
QString AssetBills::checkChange() const
{
    if (blank(bill, "OpLsh"))
        return QStringLiteral("请输入变动单号!");
    if (blank(bill, "ChangeType"))
        return QStringLiteral("请选择变动类型!");
    if (blank(bill, "ZcName"))
        return QStringLiteral("请选择固定资产名称!");
    if (blank(bill, "Memo"))
        return QStringLiteral("请输入变动原因!");
    return {};
}

QString AssetBills::checkReduction() const
{
    if (blank(bill, "OpLsh"))
        return QStringLiteral("请输入减少单号!");
    if (blank(bill, "ReduceMode"))
        return QStringLiteral("请选择减少方式!");
    if (blank(bill, "ZcName"))
        return QStringLiteral("请选择固定资产名称!");
    if (blank(bill, "Memo"))
        return QStringLiteral("请输入清理原因!");
    return {};
}

// Stores the bill and recalculates its card in one transaction, so neither is kept without the
// other if a write fails.
AssetBills::ChangeResult AssetBills::saveChange()
{
    const QString kind = bill.text(QStringLiteral("ChangeType"));
    const bool newCost = kind == changeTypes()[0];
    // A cost change brings a new residual value as well, a residual adjustment only that one. The
    // remaining kinds recalculate from the card's own figures.
    const bool newResidual = newCost || kind == changeTypes()[3];
    const Money nowCost = bill.money(QStringLiteral("NowZcYz"));
    const Money nowResidual = bill.money(QStringLiteral("NowJcz"));
    // Leaves before the bill is altered, so the user can correct the amount and save again.
    if (newCost && nowCost.isZero())
        return ChangeResult::ZeroCost;
    editIfBrowsing(bill);
    bill.setValue(QStringLiteral("isTransfer"), No);
    const QString zcCode = bill.text(QStringLiteral("ZcCode"));
    postInTransaction(m_db, bill, [&] {
        // The card is taken before it is read: a depreciation run between the read and
        // the write would otherwise be lost.
        QSqlQuery card = m_db.selectForUpdate(
            QStringLiteral("SELECT CardCode, ZcRzYz, ZcLjZj, YjJcz, YjUseMonth FROM ZC_CardDetail"
                           " WHERE ZcCode = :z ORDER BY CardCode"),
            {{QStringLiteral("z"), zcCode}});
        // Returns from the lambda only: the transaction still commits, and the bill is stored with
        // no card updated.
        if (!card.next())
            return;
        const Money cost = newCost ? nowCost : Money::fromVariant(card.value(1));
        const Money residual = newResidual ? nowResidual : Money::fromVariant(card.value(3));
        // Here the rate follows from the residual amount, whereas recompute() starts from the
        // rate. Cost 20000, residual 1000 and 48 months give 0.05, then 0.95 / 48, or about 395.83
        // a month.
        const double rate = assetmath::residualRate(residual.units() / double(Money::Scale),
                                                    cost.units() / double(Money::Scale));
        const double monthly = assetmath::monthlyRate(rate, card.value(4).toInt());
        // The net value uses the accumulated depreciation just read under the lock: 20000 less
        // 5000 gives 15000. isTransfer returns to "n", as when a card is saved.
        m_db.exec(QStringLiteral("UPDATE ZC_CardDetail SET ZcRzYz = :cost, ZcJz = :net,"
                                 " YjJcz = :res, YjJczRate = :rate, MonthZjRate = :monthly,"
                                 " MonthZjE = :amount, isTransfer = 'n' WHERE CardCode = :c"),
                  {{QStringLiteral("cost"), cost.toSqlValue()},
                   {QStringLiteral("net"), (cost - Money::fromVariant(card.value(2))).toSqlValue()},
                   {QStringLiteral("res"), residual.toSqlValue()},
                   {QStringLiteral("rate"), rate},
                   {QStringLiteral("monthly"), monthly},
                   {QStringLiteral("amount"),
                    Money::fromDouble(monthly * cost.units() / double(Money::Scale)).toSqlValue()},
                   {QStringLiteral("c"), card.value(0).toString()}});
    });
    return ChangeResult::Saved;
}

// Stores the bill alone; no card is written here. A failed post or commit leaves the row in edit.
void AssetBills::saveReduction()
{
    editIfBrowsing(bill);
    postInTransaction(m_db, bill, [] {});
}

} // namespace korvane
