/*
 * Maintains package types, the numbered tickets and the coupon batches registered under them, and
 * writes their sales to the database. Types and batches are edited through a Dataset: an append
 * fills a new row that stays pending until postType or postBatch saves it. Tickets are written by
 * direct SQL and carry Status '0' while for sale and '1' once sold. ticketTotals counts a range
 * first, and confirmTicketSale then flips those tickets, writes the document and posts the account
 * movement in one transaction. Coupons have no single numbers, so their sale adds a batch row that
 * lowers the stock instead.
 */
#include "PackagesLogic.h"

#include "backoffice/finance/AccountPosting.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "services/SerialNumbers.h"

#include <QSet>
#include <QSqlQuery>

namespace korvane::packages {

namespace {

// Dates are kept as text in this form. Year, month and day run from large to small at fixed width,
// so comparing or sorting the text gives date order.
const QString Day = QStringLiteral("yyyy-MM-dd");

// The letter that begins a kind's mode codes; modeParams and modes add the digit, giving P1 to P3
// or Q1 to Q3.
QString p(Kind k) { return k == Kind::TaoPiao ? QStringLiteral("P") : QStringLiteral("Q"); }

// The kind's three modes as a bound list (:m1, :m2, :m3).
Params modeParams(Kind k)
{
    // The names m1, m2 and m3 must match the IN lists of openTypes, loadTypes and searchSales.
    return {{QStringLiteral("m1"), p(k) + u'1'},
            {QStringLiteral("m2"), p(k) + u'2'},
            {QStringLiteral("m3"), p(k) + u'3'}};
}

// Parsing also rejects well-formed text that names no real day, such as 30 February.
bool isDate(const QString& text)
{
    return QDate::fromString(text, Day).isValid();
}

} // namespace

QStringList modes(Kind kind)
{
    // The order matters, since callers index the list: [0] is the mode of a new type, [1] and [2]
    // are the modes of the first and second bind grids, and [1] is also the mode whose CheckValue
    // postType clears.
    return {p(kind) + u'1', p(kind) + u'2', p(kind) + u'3'};
}

CodeItems modeNames(Kind kind)
{
    // The codes beside the labels must stay equal to those modes() builds, because the stored
    // IsSystem value is matched against both.
    if (kind == Kind::TaoPiao)
        return {{QStringLiteral("现金套票"), QStringLiteral("P1")},
                {QStringLiteral("商品套票"), QStringLiteral("P2")},
                {QStringLiteral("商品折扣套票"), QStringLiteral("P3")}};
    return {{QStringLiteral("现金套券"), QStringLiteral("Q1")},
            {QStringLiteral("商品套券"), QStringLiteral("Q2")},
            {QStringLiteral("商品折扣套券"), QStringLiteral("Q3")}};
}

QString kindId(Kind kind)
{
    // This text is stored as InOutTypeID in each sale document and is what openSalesOf and
    // searchSales filter on, so a changed value would no longer find documents already written.
    return kind == Kind::TaoPiao ? QStringLiteral("TaoPiao") : QStringLiteral("TaoQuan");
}

// ---------------------------------------------------------------- types

PackageTypes::PackageTypes(Db& db, Kind kind, Dataset& types, Dataset& bindFirst,
                           Dataset& bindSecond)
    : m_db(db), m_kind(kind), m_types(types), m_bindFirst(bindFirst), m_bindSecond(bindSecond)
{
    // The datasets come from the caller and are tied to the database here, before openTypes or
    // openBindItems opens them.
    m_types.setDb(&db);
    m_bindFirst.setDb(&db);
    m_bindSecond.setDb(&db);
    // Edits in the type list are written back to CW_CheckoutType by this key. The bind datasets
    // get no update target, since addBindItem and deleteType change their table by SQL.
    m_types.setUpdateTarget(QStringLiteral("CW_CheckoutType"), {QStringLiteral("CheckTypeID")});
}

void PackageTypes::openTypes()
{
    // Package types share CW_CheckoutType with the ordinary payment kinds; the mode code in
    // IsSystem is what tells them apart.
    m_types.open(QStringLiteral("SELECT * FROM CW_CheckoutType WHERE IsSystem IN (:m1, :m2, :m3)"
                                " ORDER BY CheckTypeID"),
                 modeParams(m_kind));
}

void PackageTypes::openBindItems(const QString& typeId)
{
    // One statement serves both grids; only the mode bound to :m differs, P2 and P3 for tickets or
    // Q2 and Q3 for coupons.
    const QString sql = QStringLiteral("SELECT * FROM TPQ_BindItem WHERE CheckTypeID = :t AND"
                                       " IsSystem = :m ORDER BY BindItemID");
    m_bindFirst.open(sql, {{QStringLiteral("t"), typeId}, {QStringLiteral("m"), modes(m_kind)[1]}});
    m_bindSecond.open(sql, {{QStringLiteral("t"), typeId}, {QStringLiteral("m"), modes(m_kind)[2]}});
}

void PackageTypes::appendType(const QDate& today)
{
    // The number is drawn before the row is appended, so an exception here leaves no half-filled
    // row in the list.
    const QString id = nextSerial(m_db, QStringLiteral("Tp"), today, 4);
    m_types.append();
    m_types.setValue(QStringLiteral("CheckTypeID"), id);
    m_types.setValue(QStringLiteral("CheckTypeName"), QString());
    // A new type starts in the kind's first mode and not stopped. Nothing is saved until postType
    // runs.
    m_types.setValue(QStringLiteral("IsSystem"), modes(m_kind)[0]);
    m_types.setValue(QStringLiteral("isStop"), QStringLiteral("n"));
    m_types.setValue(QStringLiteral("ToRmbRate"), 1);
    m_types.setValue(QStringLiteral("SaleValue"), 0);
    m_types.setValue(QStringLiteral("CheckValue"), 0);
    if (m_kind == Kind::TaoPiao)
        m_types.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    m_types.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    m_types.setValue(QStringLiteral("Memo"), QString());
}

void PackageTypes::postType()
{
    // With no edit pending there is nothing to save, so a caller may call this at any time after
    // opening the list.
    if (!m_types.isEditing())
        return;
    // The second mode carries no CheckValue of its own, so whatever was typed there is replaced by
    // 0 before the row is saved.
    if (m_types.text(QStringLiteral("IsSystem")) == modes(m_kind)[1])
        m_types.setValue(QStringLiteral("CheckValue"), 0);
    m_types.post();
}

PackageTypes::DeleteResult PackageTypes::deleteType(const QString& typeId)
{
    // Each kind registers its rows in its own table; the name goes into the SQL text because a
    // table name cannot be a bound value.
    const QString rows = m_kind == Kind::TaoPiao ? QStringLiteral("TP_TaoPiao")
                                                 : QStringLiteral("Tq_TaoQuan");
    const Params id{{QStringLiteral("t"), typeId}};
    Db::Transaction tx(m_db);
    // The type's row is taken first, so a registration that checks it waits for us.
    m_db.lockRows(QStringLiteral("SELECT CheckTypeID FROM CW_CheckoutType WHERE CheckTypeID = :t"), id);
    // Leaving here skips the commit, and nothing has been deleted yet. A type with even one ticket
    // or batch is kept, whatever the state of that row.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CheckTypeID = :t").arg(rows), id)
            .toInt() > 0)
        return DeleteResult::HasRows;
    // Bound items go before their type and in the same transaction, so no bind rows are left
    // pointing to a deleted type.
    m_db.exec(QStringLiteral("DELETE FROM TPQ_BindItem WHERE CheckTypeID = :t"), id);
    const int gone = m_db.exec(QStringLiteral("DELETE FROM CW_CheckoutType WHERE CheckTypeID = :t"), id);
    tx.commit();
    // Zero rows means the type had already disappeared, for instance deleted at another station,
    // which the caller can tell from a real delete.
    return gone > 0 ? DeleteResult::Deleted : DeleteResult::Gone;
}

bool PackageTypes::addBindItem(Dataset& grid, const QString& typeId, const QString& mode,
                               const QString& itemId, const QString& itemName,
                               const QString& itemFlag)
{
    // The conflict key is type and item without the mode. An item already bound to the type in its
    // second mode is therefore not added again for the third, and the result is false.
    const int added = m_db.exec(
        QStringLiteral("INSERT INTO TPQ_BindItem (CheckTypeID, IsSystem, BindItemID, BindItemName,"
                       " BindItemTypeFlag) VALUES (:t, :m, :id, :name, :flag)"
                       " ON CONFLICT (CheckTypeID, BindItemID) DO NOTHING"),
        {{QStringLiteral("t"), typeId},
         {QStringLiteral("m"), mode},
         {QStringLiteral("id"), itemId},
         {QStringLiteral("name"), itemName},
         {QStringLiteral("flag"), itemFlag}});
    // The grid is reloaded even when nothing was added, and the cursor is then moved to the item
    // if the grid lists it, so a duplicate is shown to the user.
    if (grid.isOpen()) {
        grid.refresh();
        grid.locate(QStringLiteral("BindItemID"), itemId);
    }
    return added > 0;
}

QList<TypeRow> loadTypes(Db& db, Kind kind, bool includeStopped)
{
    QList<TypeRow> out;
    QString sql = QStringLiteral("SELECT CheckTypeID, CheckTypeName, IsSystem, SaleValue FROM"
                                 " CW_CheckoutType WHERE IsSystem IN (:m1, :m2, :m3)");
    // Stopped types are left out unless asked for; the ORDER BY has to be added after this
    // condition.
    if (!includeStopped)
        sql += QStringLiteral(" AND isStop = 'n'");
    QSqlQuery q = db.query(sql + QStringLiteral(" ORDER BY CheckTypeID"), modeParams(kind));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    Money::fromVariant(q.value(3))});
    return out;
}

QList<TypeRow> loadAllTypes(Db& db)
{
    // Ticket types come first, then coupon types, each part ordered by its CheckTypeID.
    return loadTypes(db, Kind::TaoPiao) + loadTypes(db, Kind::TaoQuan);
}

// ---------------------------------------------------------------- tickets

namespace {

QString checkRange(const TicketRange& r)
{
    // The checks run in order and the first failure gives the message; empty text means the range
    // passed. The end number is not asked for, since registerTickets takes an empty one as a
    // single ticket.
    if (r.startNo.trimmed().isEmpty())
        return QStringLiteral("请输入套票编号!");
    if (r.typeId.isEmpty())
        return QStringLiteral("请选择套票类型!");
    // The length is tested before the date itself, so an empty or half-typed date is reported as
    // missing, while ten characters that form no real date are reported as incorrect below.
    if (r.startDate.trimmed().size() != 10)
        return QStringLiteral("请输入开始日期!");
    if (r.endDate.trimmed().size() != 10)
        return QStringLiteral("请输入结束日期!");
    if (!isDate(r.startDate.trimmed()))
        return QStringLiteral("开始日期输入不正确!");
    if (!isDate(r.endDate.trimmed()))
        return QStringLiteral("结束日期输入不正确!");
    return {};
}

bool allDigits(const QString& s)
{
    // Empty text counts as not numeric, as the loop alone would let it through.
    if (s.isEmpty())
        return false;
    // Only the ASCII digits pass. This is stricter than toLongLong, which would also accept a
    // sign.
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

RegisterOutcome registerTickets(Db& db, const TicketRange& range, const QString& hotelId,
                                const Stamp& stamp)
{
    RegisterOutcome out;
    // Plain input errors are found before any database work; the caller must look at refusal
    // before using the counts.
    out.refusal = checkRange(range);
    if (!out.refusal.isEmpty())
        return out;
    const QString start = range.startNo.trimmed();
    const QString end = range.endNo.trimmed();
    QStringList numbers;
    // A single ticket is taken as typed and may contain letters; only a real range has to be
    // numeric.
    if (end.isEmpty() || end == start) {
        numbers << start;
    } else {
        // Equal length is required because each number of the range is padded to the length of the
        // start number.
        if (start.size() != end.size()) {
            out.refusal = QStringLiteral("套票的开始编号的位数与结束编号不相等!");
            return out;
        }
        bool okS = false, okE = false;
        const qint64 s = start.toLongLong(&okS);
        const qint64 e = end.toLongLong(&okE);
        // okS and okE also catch digit strings too long for 64 bits, which end in the same
        // refusal.
        if (!allDigits(start) || !allDigits(end) || !okS || !okE) {
            out.refusal = QStringLiteral("套票编号必须是数字!");
            return out;
        }
        // The range includes both ends, so it holds e - s + 1 tickets. A difference equal to
        // MaxRangeTickets is already one too many, and exactly MaxRangeTickets tickets still pass.
        // The test comes before the list is built, which keeps a mistyped end from filling memory.
        if (e >= s && e - s >= MaxRangeTickets) {
            out.refusal = QStringLiteral("一次登记的套票不能超过%1张!").arg(MaxRangeTickets);
            return out;
        }
        // Padding keeps the leading zeros: 0098 to 0101 gives 0098, 0099, 0100 and 0101.
        for (qint64 n = s; n <= e; ++n)
            numbers << QStringLiteral("%1").arg(n, int(start.size()), 10, QLatin1Char('0'));
    }
    // These values are the same for every ticket and are bound once per statement; only the ticket
    // number differs from row to row.
    Params row{{QStringLiteral("t"), range.typeId},
               {QStringLiteral("today"), stamp.when.date().toString(Day)},
               {QStringLiteral("s"), range.startDate.trimmed()},
               {QStringLiteral("e"), range.endDate.trimmed()},
               {QStringLiteral("op"), stamp.operatorName},
               {QStringLiteral("h"), hotelId}};
    Db::Transaction tx(db);
    // The type's row first: a delete of the type waits for the tickets, or they for it.
    db.lockRows(QStringLiteral("SELECT CheckTypeID FROM CW_CheckoutType WHERE CheckTypeID = :t"),
                {{QStringLiteral("t"), range.typeId}});
    // The type may have been deleted since the window listed it. This is counted after the lock,
    // so the answer holds until the transaction ends.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM CW_CheckoutType WHERE CheckTypeID = :t"),
                  {{QStringLiteral("t"), range.typeId}})
            .toInt() == 0) {
        out.refusal = QStringLiteral("请选择套票类型!");
        return out;
    }
    // Many numbers a statement rather than a round trip each; what a statement did not insert
    // was there already (or was registered by another station meanwhile). SQLite finds each
    // named value by a scan of those before it, so its statements stay smaller.
    const qsizetype perStatement = db.driver() == DbDriver::Postgres ? 500 : 100;
    // With 1200 numbers, Postgres gets statements of 500, 500 and 200 rows; qMin cuts the last one
    // to what is left.
    for (qsizetype from = 0; from < numbers.size(); from += perStatement) {
        const qsizetype count = qMin(perStatement, numbers.size() - from);
        QStringList values;
        // Starting from a fresh copy of the shared values drops the numbers of the previous
        // statement, which matters when the last one is shorter.
        Params p = row;
        for (qsizetype i = 0; i < count; ++i) {
            const QString n = QString::number(i);
            values << QStringLiteral("(:n%1, :t, :today, :s, :e, '0', '', '', '', :op, :h, 'n', '')")
                          .arg(n);
            // The names n0, n1 and so on match the placeholders just built, and they restart at 0
            // in each statement.
            p.insert(u'n' + n, numbers[from + i]);
        }
        QSet<QString> inserted;
        // RETURNING yields only the rows really inserted, as those skipped by the conflict clause
        // are not returned. That is how new tickets are told from existing ones without a second
        // query.
        db.eachRow(QStringLiteral("INSERT INTO TP_TaoPiao (TaoPiaoID, CheckTypeID, CreateDateTime,"
                                  " StartDateTime, EndDateTime, Status, CKSN, CheckDateTime,"
                                  " CheckOperator, Operator, HotelID, isTransfer, Memo) VALUES ") +
                       values.join(QStringLiteral(", ")) +
                       QStringLiteral(" ON CONFLICT (TaoPiaoID) DO NOTHING RETURNING TaoPiaoID"),
                   p, [&inserted](const QSqlQuery& q) { inserted.insert(q.value(0).toString()); });
        out.registered += int(inserted.size());
        // Walking the requested numbers rather than the set keeps the list of existing tickets in
        // number order. They do not stop the others from being registered.
        for (qsizetype i = 0; i < count; ++i)
            if (!inserted.contains(numbers[from + i]))
                out.present << numbers[from + i];
    }
    tx.commit();
    return out;
}

void openTicketsForSale(Dataset& ds, const QString& typeId)
{
    // Sold tickets are not listed, so the grid shows what can still be sold or deleted.
    ds.open(QStringLiteral("SELECT * FROM TP_TaoPiao WHERE CheckTypeID = :t AND Status = '0'"
                           " ORDER BY TaoPiaoID"),
            {{QStringLiteral("t"), typeId}});
}

bool deleteTicketForSale(Db& db, const QString& ticketId)
{
    // The status is tested in the delete itself, so a ticket sold since the grid was loaded stays
    // and the result is false.
    return db.exec(QStringLiteral("DELETE FROM TP_TaoPiao WHERE TaoPiaoID = :id AND Status = '0'"),
                   {{QStringLiteral("id"), ticketId}}) > 0;
}

// ---------------------------------------------------------------- sales

Totals ticketTotals(Db& db, const QString& typeId, const QString& from, const QString& to,
                    bool refund)
{
    // A refund counts sold tickets, a sale those still for sale. Both ends of the range are
    // included, and each ticket adds its type's current SaleValue.
    QSqlQuery q = db.query(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(B.SaleValue), 0) FROM TP_TaoPiao A JOIN"
                       " CW_CheckoutType B ON B.CheckTypeID = A.CheckTypeID WHERE A.CheckTypeID = :t"
                       " AND A.TaoPiaoID >= :f AND A.TaoPiaoID <= :e AND A.Status = :s"),
        {{QStringLiteral("t"), typeId},
         {QStringLiteral("f"), from},
         {QStringLiteral("e"), to},
         {QStringLiteral("s"), refund ? QStringLiteral("1") : QStringLiteral("0")}});
    Totals t;
    if (q.next()) {
        t.count = q.value(0).toInt();
        t.amount = Money::fromVariant(q.value(1)).roundedTo(4);
    }
    // Refund totals are negative: three sold tickets at 50 give -3 and -150. confirmTicketSale
    // relies on this sign.
    if (refund) {
        t.count = -t.count;
        t.amount = -t.amount;
    }
    return t;
}

namespace {

void insertDocument(Db& db, const SaleDocument& d, Kind kind, bool moneyIn, const QString& clientId,
                    const QString& clientName, const QString& ysdh, const QString& memo,
                    const Stamp& st)
{
    // The document is written as already audited: Status is 'y', the operator fills all three
    // person columns and the business date is the audit date. SumMoney and the count keep their
    // sign.
    db.exec(QStringLiteral(
                "INSERT INTO CW_InOutRec (BillID, HotelID, HotelName, CreateDate, InOutTypeID,"
                " InOutTypeName, InOutMode, AccountID, AccountName, CheckTypeID, CheckTypeName,"
                " KeMuID, KeMuName, ZhaiYaoID, ZhaiYaoName, SumMoney, ClientID, ClientName,"
                " ClientLinkValue, BkSumMoney, YSDH, Operator, Auditor, Assessor, AuditDate, Status,"
                " Memo, isBackup, isTransfer) VALUES (:bill, :hotel, :hotelName, :created, :type,"
                " :typeName, :mode, :acc, :accName, :ck, :ckName, :km, :kmName, :zy, :zyName, :sum,"
                " :client, :clientName, :count, 0, :ysdh, :op, :op, :op, :audit, 'y', :memo, 'n',"
                " 'n')"),
            {{QStringLiteral("bill"), d.billId},
             {QStringLiteral("hotel"), st.hotelId},
             {QStringLiteral("hotelName"), st.hotelName},
             {QStringLiteral("created"), d.createDate},
             {QStringLiteral("type"), kindId(kind)},
             {QStringLiteral("typeName"), kind == Kind::TaoPiao ? QStringLiteral("套票销售")
                                                                : QStringLiteral("套券销售")},
             {QStringLiteral("mode"), moneyIn ? QStringLiteral("in") : QStringLiteral("out")},
             {QStringLiteral("acc"), d.accountId},
             {QStringLiteral("accName"), d.accountName},
             {QStringLiteral("ck"), d.checkTypeId},
             {QStringLiteral("ckName"), d.checkTypeName},
             {QStringLiteral("km"), d.keMuId},
             {QStringLiteral("kmName"), d.keMuName},
             {QStringLiteral("zy"), d.zhaiYaoId},
             {QStringLiteral("zyName"), d.zhaiYaoName},
             {QStringLiteral("sum"), d.amount.toSqlValue()},
             {QStringLiteral("client"), clientId},
             {QStringLiteral("clientName"), clientName},
             {QStringLiteral("count"), d.count},
             {QStringLiteral("ysdh"), ysdh},
             {QStringLiteral("op"), st.operatorName},
             {QStringLiteral("audit"), d.businessDate},
             {QStringLiteral("memo"), memo}});
}

// A refund pays out the amount whatever its sign (its totals are negative); a sale takes
// its amount in, or pays out a negative one (the sale button on refund totals).
void post(Db& db, const SaleDocument& d, Kind kind, bool moneyIn, const QString& opLog,
          const Stamp& st)
{
    AccountMovement mv;
    mv.accountId = d.accountId;
    // For a sale of 150 this is true. For a refund, or a sale carrying -150, it is false and 150
    // is paid out.
    mv.moneyIn = moneyIn && d.amount >= Money();
    // The movement takes the size of the amount; its direction is carried by moneyIn alone.
    mv.amount = d.amount < Money() ? -d.amount : d.amount;
    mv.typeId = kindId(kind);
    mv.typeName = kind == Kind::TaoPiao ? QStringLiteral("套票销售") : QStringLiteral("套券销售");
    mv.opLog = opLog;
    mv.linkBillId = d.billId;
    mv.journalCode = QStringLiteral("RJZ");
    mv.journalDate = d.businessDate;
    mv.hotelId = st.hotelId;
    mv.hotelName = st.hotelName;
    mv.operatorName = st.operatorName;
    mv.when = st.when;
    PostAccountMovement(db, mv);
}

} // namespace

SaleResult confirmTicketSale(Db& db, const SaleDocument& d, bool refund, const Stamp& st)
{
    // Which way the tickets go: the sale button follows the sign of the totals.
    const bool back = refund || d.count < 0;
    Db::Transaction tx(db);
    // The old status in the WHERE clause makes this both the change and the check: only tickets
    // still in the expected state are moved and counted.
    const int changed = db.exec(
        QStringLiteral("UPDATE TP_TaoPiao SET Status = :to WHERE CheckTypeID = :t AND"
                       " TaoPiaoID >= :f AND TaoPiaoID <= :e AND Status = :from"),
        {{QStringLiteral("to"), back ? QStringLiteral("0") : QStringLiteral("1")},
         {QStringLiteral("from"), back ? QStringLiteral("1") : QStringLiteral("0")},
         {QStringLiteral("t"), d.typeId},
         {QStringLiteral("f"), d.startNo},
         {QStringLiteral("e"), d.endNo}});
    // Another station sold or took back some of them since the totals: the money would
    // not match the tickets.
    if (changed != qAbs(d.count))
        return SaleResult::TicketsChanged;
    if (refund) {
        // A refund names the type itself as client and leaves YSDH and the memo empty, whereas a
        // sale puts the mode in ClientID, the type in YSDH and the shift in the memo.
        insertDocument(db, d, Kind::TaoPiao, false, d.typeId,
                       d.typeName + u':' + d.startNo + u'-' + d.endNo, QString(), QString(), st);
        post(db, d, Kind::TaoPiao, false,
             QStringLiteral("退票套票编号:") + d.startNo + QStringLiteral("---") + d.endNo, st);
    } else {
        insertDocument(db, d, Kind::TaoPiao, true, d.typeMode,
                       d.typeName + u':' + d.startNo + u'-' + d.endNo, d.typeId, d.shiftName, st);
        post(db, d, Kind::TaoPiao, true,
             QStringLiteral("套票编号:") + d.startNo + QStringLiteral("---:") + d.endNo, st);
    }
    tx.commit();
    return SaleResult::Done;
}

void confirmCouponSale(Db& db, const SaleDocument& d, const QString& hotelId, const Stamp& st)
{
    // Document, posting and stock row belong together; an exception from one of them leaves before
    // the commit.
    Db::Transaction tx(db);
    insertDocument(db, d, Kind::TaoQuan, true, d.typeMode, d.typeName, d.typeId, d.shiftName, st);
    post(db, d, Kind::TaoQuan, true,
         QStringLiteral("套券销售:") + d.typeName + QString::number(d.count) + QStringLiteral("张"),
         st);
    // The 'XS' row stores the sold count as entered, and couponsOnHand subtracts it. Selling 30
    // coupons thus lowers the stock by 30 without touching the registered batches.
    db.exec(QStringLiteral(
                "INSERT INTO Tq_TaoQuan (TaoQuanID, CheckTypeID, CreateDateTime, StartDateTime,"
                " EndDateTime, Status, Number, OpMode, Operator, HotelID, isTransfer, isBackup, Memo)"
                " VALUES (:id, :t, :d, :d, :d, '0', :n, 'XS', :op, :h, 'n', 'n', '')"),
            {{QStringLiteral("id"), nextSerial(db, QStringLiteral("TQ"), st.when.date(), 4)},
             {QStringLiteral("t"), d.typeId},
             {QStringLiteral("d"), d.businessDate},
             {QStringLiteral("n"), d.count},
             {QStringLiteral("op"), st.operatorName},
             {QStringLiteral("h"), hotelId}});
    tx.commit();
}

void openSalesOf(Dataset& ds, Kind kind, const QString& createPrefix)
{
    // The length and the prefix are bound together so that equal lengths are compared. With dates
    // stored as yyyy-MM-dd, a yyyy-MM prefix selects a month and a full date one day.
    ds.open(QStringLiteral("SELECT * FROM CW_InOutRec WHERE InOutTypeID = :k AND"
                           " SUBSTR(CreateDate, 1, :n) = :p ORDER BY CreateDate, BillID"),
            {{QStringLiteral("k"), kindId(kind)},
             {QStringLiteral("n"), int(createPrefix.size())},
             {QStringLiteral("p"), createPrefix}});
}

void searchSales(Dataset& ds, Kind kind, const SalesSearch& s)
{
    Params params = modeParams(kind);
    params.insert(QStringLiteral("k"), kindId(kind));
    params.insert(QStringLiteral("f"), s.from);
    params.insert(QStringLiteral("t"), s.to);
    // The period is matched on the business date in AuditDate, both ends included, unlike
    // openSalesOf, which goes by CreateDate.
    QString sql = QStringLiteral("SELECT * FROM CW_InOutRec WHERE AuditDate >= :f AND AuditDate <= :t"
                                 " AND InOutTypeID = :k");
    // ClientID can be filtered by mode because the sale functions store the type's mode there.
    // With no mode chosen, the three modes of the kind are accepted.
    if (!s.typeMode.isEmpty()) {
        sql += QStringLiteral(" AND ClientID = :mode");
        params.insert(QStringLiteral("mode"), s.typeMode);
    } else {
        sql += QStringLiteral(" AND ClientID IN (:m1, :m2, :m3)");
    }
    // A blank operator means no filter; otherwise the trimmed name must match exactly.
    if (!s.operatorName.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND Operator = :op");
        params.insert(QStringLiteral("op"), s.operatorName.trimmed());
    }
    ds.open(sql + QStringLiteral(" ORDER BY CreateDate, BillID"), params);
}

QList<Choice> cashAccounts(Db& db)
{
    QList<Choice> out;
    QSqlQuery q = db.query(QStringLiteral("SELECT AccountID, AccountName FROM CW_Account"
                                          " ORDER BY AccountID"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QList<Choice> salePaymentKinds(Db& db)
{
    QList<Choice> out;
    // Package types carry a mode code in IsSystem rather than 'n', so they are not offered as a
    // way to pay. ShowOrder also decides which kind saleDefaults picks.
    QSqlQuery q = db.query(QStringLiteral(
        "SELECT CheckTypeID, CheckTypeName FROM CW_CheckoutType WHERE IsSystem = 'n' OR"
        " CheckTypeID IN ('XianJin', 'WaiBiShuaKa', 'ShuaKa') ORDER BY ShowOrder, CheckTypeID"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

SaleDefaults saleDefaults(Db& db)
{
    SaleDefaults d;
    const QList<Choice> accounts = cashAccounts(db);
    // The first entry of each list is the default. With an empty list the fields stay as
    // SaleDefaults creates them.
    if (!accounts.isEmpty()) {
        d.accountId = accounts.first().id;
        d.accountName = accounts.first().name;
    }
    const QList<Choice> kinds = salePaymentKinds(db);
    if (!kinds.isEmpty()) {
        d.checkTypeId = kinds.first().id;
        d.checkTypeName = kinds.first().name;
    }
    return d;
}

// ---------------------------------------------------------------- coupons

void openBatches(Dataset& ds, const QString& typeId)
{
    // The table and key are set before opening, so that postBatch can write edited rows back.
    ds.setUpdateTarget(QStringLiteral("Tq_TaoQuan"), {QStringLiteral("TaoQuanID")});
    // Every save of a batch finds it in the state it was read in, which postBatch has
    // found editable.
    ds.setGuardColumns({QStringLiteral("OpMode")});
    ds.open(QStringLiteral("SELECT * FROM Tq_TaoQuan WHERE CheckTypeID = :t ORDER BY TaoQuanID"),
            {{QStringLiteral("t"), typeId}});
}

Money couponsOnHand(Db& db, const QString& typeId)
{
    // Sold ('XS') and scrapped ('BF') rows count against the stock, the others add to it: 100
    // registered, 30 sold and 5 scrapped leave 65. A type without rows gives 0.
    return Money::fromVariant(
               db.scalar(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN OpMode IN ('XS', 'BF') THEN"
                                        " -Number ELSE Number END), 0) FROM Tq_TaoQuan WHERE"
                                        " CheckTypeID = :t"),
                         {{QStringLiteral("t"), typeId}}))
        .roundedTo(2);
}

void appendBatch(Dataset& ds, Db& db, const QString& typeId, const QString& hotelId,
                 const Stamp& st)
{
    const QDate today = st.when.date();
    const QString id = nextSerial(db, QStringLiteral("TQ"), today, 4);
    ds.append();
    ds.setValue(QStringLiteral("TaoQuanID"), id);
    ds.setValue(QStringLiteral("CheckTypeID"), typeId);
    ds.setValue(QStringLiteral("CreateDateTime"), today.toString(Day));
    ds.setValue(QStringLiteral("StartDateTime"), today.toString(Day));
    // The validity is preset to 30 days after today, so a batch made on 1 June ends on 1 July.
    ds.setValue(QStringLiteral("EndDateTime"), today.addDays(30).toString(Day));
    ds.setValue(QStringLiteral("Status"), QStringLiteral("0"));
    ds.setValue(QStringLiteral("Number"), 0);
    // 'DJ' is one of the two states batchEditable accepts, so the new row passes the check in
    // postBatch.
    ds.setValue(QStringLiteral("OpMode"), QStringLiteral("DJ"));
    ds.setValue(QStringLiteral("Operator"), st.operatorName);
    ds.setValue(QStringLiteral("HotelID"), hotelId);
    ds.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    ds.setValue(QStringLiteral("Memo"), QString());
}

bool batchEditable(const QString& opMode)
{
    // The same two states are spelled out in the SQL of postBatch and deleteEditableBatch; a
    // change here has to be made there as well.
    return opMode == u"DJ" || opMode == u"BF";
}

namespace {
// Besides being shown to the user, this text is how postBatch recognises its own refusal among
// database errors, so both uses must share the one constant.
const QString kBatchNotEditable = QStringLiteral("不是正常或报废状态,不能编辑!");
}

BatchNotEditable::BatchNotEditable() : DbError(kBatchNotEditable) {}

void postBatch(Dataset& ds)
{
    if (!ds.isEditing())
        return;
    // A new batch is registered ("DJ"); an edited one is judged by the state it was read in.
    if (!batchEditable(ds.text(QStringLiteral("OpMode")))) {
        // The pending edit is dropped first, so the dataset is no longer in edit mode when the
        // exception reaches the caller.
        ds.cancel();
        throw BatchNotEditable();
    }
    try {
        // The state is tested again as part of the save, since another station may have changed
        // the batch after it was read.
        ds.postListed(QStringLiteral("OpMode IN ('DJ', 'BF')"), kBatchNotEditable);
    } catch (const DbError& e) {
        // Only the refusal becomes the narrower type, which callers can catch apart; other
        // database errors pass on unchanged.
        if (e.message() == kBatchNotEditable)
            throw BatchNotEditable();
        throw;
    }
}

bool deleteEditableBatch(Db& db, const QString& batchId)
{
    // The state is checked in the delete itself. False means the batch is gone or no longer in an
    // editable state, which includes the 'XS' rows written by a sale.
    return db.exec(QStringLiteral("DELETE FROM Tq_TaoQuan WHERE TaoQuanID = :id AND"
                                  " OpMode IN ('DJ', 'BF')"),
                   {{QStringLiteral("id"), batchId}}) > 0;
}

} // namespace korvane::packages
