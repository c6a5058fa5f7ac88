/*
 * Keeps the bar's replenishment requests and stocktake sheets as heads in CK_GoodsChange with
 * lines in CK_GoodsChangeDetail. Request edits wait in two datasets shared with the windows;
 * database changes to them pass through write(), which checks that the bill is still unaudited,
 * runs the change in one transaction and, on failure, puts the datasets back. A stocktake is held
 * in memory instead: start() must come before save(), which stores head and lines together.
 * Results come back as texts for the operator.
 */
#include "BarRequestLogic.h"

#include "LocalConfigLogic.h"
#include "app/AppContext.h"
#include "backoffice/warehouse/StockPosting.h"
#include "services/DataServices.h"
#include "services/Guid.h"
#include "services/SerialNumbers.h"
#include "services/TextServices.h"

namespace korvane {

namespace {

// Reads a column of the logged-in operator's row, which the login leaves open. With nobody logged
// in it gives an empty text instead of failing.
QString loginField(AppContext& ctx, const char* field)
{
    Dataset& op = ctx.pubDm().qryLogin;
    return op.isOpen() && !op.isEmpty() ? op.text(QLatin1String(field)) : QString();
}

// The text literally anywhere; '!' escapes the wildcards.
QString barGoodsPattern(const QString& text)
{
    // Lowered here because the search compares against LOWER() of the columns.
    return LikeContaining(text.toLower());
}

// A stored bill audited or deleted at another station since it was read.
const QString kBillMovedOn = QStringLiteral("该单据已被其他站点审核,请刷新!");

QString todayText(AppContext& ctx)
{
    return ctx.clock().today().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The bar this machine stands for. CurPosName decides whether the machine has been set up: without
// it the machine name serves as the position and the warehouse stays blank, which later makes
// saving a request or starting a stocktake refuse.
MachineBar machineBar(AppContext& ctx)
{
    MachineBar bar;
    const QVariantMap local =
        MachineSettings(ctx.branch(), ctx.machineName(), ctx.moduleCode(),
                        {QStringLiteral("WarehouseID"), QStringLiteral("WarehouseName"),
                         QStringLiteral("CurPosName")});
    // A key not in the map gives an invalid value, whereas a setting stored as an empty text is
    // still valid and is taken as it stands.
    if (local.value(QStringLiteral("CurPosName")).isValid()) {
        bar.warehouseId = local.value(QStringLiteral("WarehouseID")).toString().trimmed();
        bar.warehouseName = local.value(QStringLiteral("WarehouseName")).toString();
        bar.curPosName = local.value(QStringLiteral("CurPosName")).toString();
    } else {
        bar.curPosName = ctx.machineName();
    }
    return bar;
}

BarRequestLogic::BarRequestLogic(AppContext& ctx, Dataset& qryList, Dataset& qryLines)
    : m_ctx(ctx), m_list(qryList), m_lines(qryLines)
{
    m_list.setDb(&ctx.branch());
    // Posts go to the table by these keys, BillID for a head and OpLsh for a line, whatever
    // statement opened the dataset.
    m_list.setUpdateTarget(QStringLiteral("CK_GoodsChange"), {QStringLiteral("BillID")});
    // Every head write finds the bill unaudited, as it was read.
    m_list.setGuardColumns({QStringLiteral("isAudit")});
    m_lines.setDb(&ctx.branch());
    m_lines.setUpdateTarget(QStringLiteral("CK_GoodsChangeDetail"), {QStringLiteral("OpLsh")});
}

bool BarRequestLogic::hasHead() const
{
    return m_list.isOpen() && !m_list.isEmpty() && m_list.row() >= 0;
}

// Must run inside the transaction of the write it protects, before that write. False means the
// bill may not be changed any more.
bool BarRequestLogic::holdHead()
{
    // A head still being inserted is this window's own; a stored one is written, not only
    // read, so an audit or a delete elsewhere waits for this transaction or wins first.
    if (!hasHead() || m_list.state() == Dataset::State::Insert)
        return true;
    // The update changes no value; its row count is the answer. One row is a bill still unaudited,
    // none is a bill audited or deleted since it was read.
    return m_ctx.branch().exec(QStringLiteral("UPDATE CK_GoodsChange SET isAudit = 'n' WHERE "
                                              "BillID = :b AND isAudit = 'n'"),
                               {{QStringLiteral("b"), m_list.text(QStringLiteral("BillID"))}}) == 1;
}

namespace {

// A dataset's current row as it stands before a write, so a write rolled back leaves the
// row as it was: its values, what it was read as and its pending changes. A row in browse
// is taken through edit(), which changes nothing until a post.
struct RowSnapshot {
    Dataset::PendingEdit edit;
    // Whether the operator already had an edit pending, which decides if the row ends in edit or
    // in browse.
    bool wasEditing = false;
    // False when there was no row to take; settling or restoring then does nothing.
    bool taken = false;
};

// Takes the snapshot and leaves the row in edit, even one that was only browsed. A body run by
// write() therefore finds the head in edit, and settleRow or restoreRow must follow to end it.
RowSnapshot takeRow(Dataset& d)
{
    RowSnapshot s;
    if (!d.isOpen() || d.row() < 0)
        return s;
    s.wasEditing = d.isEditing();
    if (!s.wasEditing)
        d.edit();
    s.edit = d.pendingEdit();
    s.taken = true;
    return s;
}

// Used after a commit. A row the body posted is no longer in Edit and is left alone, as is an edit
// the operator had begun before.
void settleRow(Dataset& d, const RowSnapshot& s)
{
    // Nothing posted it: back to browse, as it was.
    if (s.taken && !s.wasEditing && d.state() == Dataset::State::Edit)
        d.cancel();
}

// Used after a rollback, when the body may have posted or changed the row. The old edit is laid
// back first; if the row was only browsed, cancelling then returns it to the values it was read
// with.
void restoreRow(Dataset& d, const RowSnapshot& s)
{
    if (!s.taken)
        return;
    d.restorePendingEdit(s.edit);
    if (!s.wasEditing)
        d.cancel();
}

// The pending line edit by key and changed fields, to be laid again over the lines as
// the database still holds them.
struct LineSnapshot {
    // The key finds the line again after a reload, when its row number may have changed.
    QString opLsh;
    Dataset::State state = Dataset::State::Inactive;
    // Just the fields that were changed, so the rest of the line shows what the database holds
    // after the reload.
    QList<std::pair<QString, QVariant>> changed;
};

// Reads the line without putting it into edit, unlike takeRow. With no current line the key stays
// empty and nothing is laid back later.
LineSnapshot takeLines(const Dataset& lines)
{
    LineSnapshot s;
    if (!lines.isOpen() || lines.row() < 0)
        return s;
    s.opLsh = lines.text(QStringLiteral("OpLsh"));
    s.state = lines.state();
    const Dataset::PendingEdit p = lines.pendingEdit();
    const QStringList fields = lines.fieldNames();
    // p.modified holds column positions, turned here into field names so that they still fit after
    // the lines are opened again.
    for (int i : p.modified)
        if (i < fields.size() && i < p.values.size())
            s.changed.append({fields[i], p.values[i]});
    return s;
}

} // namespace

// The frame around every change to a request: remember both rows, open a transaction, hold the
// head, run the body, commit. It returns an empty text on success. doing names the action in the
// log. A text returned by the body rolls back just as an error does, and the caller gets the
// general failure text.
QString BarRequestLogic::write(const QString& doing, const std::function<QString()>& body)
{
    // Both are taken before the transaction, while the datasets still hold what the operator typed
    // and the body has changed nothing.
    const RowSnapshot head = takeRow(m_list);
    const LineSnapshot lines = takeLines(m_lines);
    try {
        // Declared inside the try block, so an uncommitted transaction has ended before the lines
        // are read again below; otherwise they would show the values being rolled back.
        Db::Transaction tx(m_ctx.branch());
        if (!holdHead()) {
            // Nothing was written: what cannot be written any more is dropped.
            restoreRow(m_list, head);
            dropPending();
            return kBillMovedOn;
        }
        const QString refusal = body();
        if (refusal.isEmpty()) {
            tx.commit();
            // The head may still be in edit merely because takeRow put it there; left so, the next
            // new request would be refused as unsaved.
            settleRow(m_list, head);
            return {};
        }
    } catch (const DbError& e) {
        LogCaughtError(doing, e);
    }
    // Rolled back: the head and the lines show again what the database holds, with the
    // edits still pending, so a later write is not refused for what this one left.
    restoreRow(m_list, head);
    if (m_lines.isOpen()) {
        loadLines();
        // Say a line stored with 1 had 5 typed: the reload shows 1, then 5 is set again as a
        // pending edit. A line not yet stored when the write began is not brought back, as the
        // database has no row to lay it on.
        if (!lines.opLsh.isEmpty() && m_lines.locate(QStringLiteral("OpLsh"), lines.opLsh) &&
            lines.state == Dataset::State::Edit) {
            m_lines.edit();
            for (const auto& [field, value] : lines.changed)
                m_lines.setValue(field, value);
        }
    }
    return QStringLiteral("保存失败!");
}

// Gives up what was typed, without writing. A new head that was never posted goes with it.
void BarRequestLogic::dropPending()
{
    if (m_lines.isEditing())
        m_lines.cancel();
    if (m_list.isEditing())
        m_list.cancel();
}

// The normal list: requests not yet audited, in order of their numbers.
void BarRequestLogic::openList()
{
    m_list.open(QStringLiteral("SELECT * FROM CK_GoodsChange WHERE BillType = 'BHSQ'"
                               " AND isAudit = 'n' ORDER BY BillID"));
}

// Runs the caller's statement as given, adding no filter for type or audit state. An audited head
// may thus be in the list; holdHead refuses to write it.
void BarRequestLogic::openList(const QString& sql, const Params& params)
{
    m_list.open(sql, params);
}

// Reads the lines of the current head, replacing those of the bill shown before. Call it after
// every change of head row.
void BarRequestLogic::loadLines()
{
    m_lines.open(
        QStringLiteral("SELECT * FROM CK_GoodsChangeDetail WHERE BillID = :b ORDER BY ShowOrder"),
        {{QStringLiteral("b"), hasHead() ? m_list.text(QStringLiteral("BillID")) : QString()}});
}

// Appends a head with every field filled and gives it an empty set of lines. The head exists only
// in the dataset until the first line or a save posts it, so leaving before that stores no
// request.
QString BarRequestLogic::newRequest()
{
    // The head has room for one pending edit, and appending a row would abandon the one in
    // progress.
    if (m_list.isEditing())
        return QStringLiteral("请先保存，再新增!");
    // A quantity typed into the old request is written before its lines are put away.
    if (const QString refusal = postLine(); !refusal.isEmpty())
        return refusal;
    // A row can be appended only to an open dataset; opening the normal list provides one when no
    // list was read before.
    if (!m_list.isOpen())
        openList();
    const MachineBar bar = machineBar(m_ctx);
    const QString hotel = loginField(m_ctx, "HotelID");
    const QString today = todayText(m_ctx);
    const QString name = loginField(m_ctx, "EmployeName");
    m_list.append();
    // Fills the appended row field by field. The number is the next serial of the day under hotel
    // and type, so hotel H1 asks for one under "H1BHSQ". isAudit must start as 'n', because the
    // later checks look for exactly that value.
    auto set = [&](const char* f, const QVariant& v) { m_list.setValue(QLatin1String(f), v); };
    set("BillID", NextSerialToday(m_ctx, hotel + QStringLiteral("BHSQ")));
    set("BillType", QStringLiteral("BHSQ"));
    set("BillMemo", QStringLiteral("补货单"));
    set("HotelID", hotel);
    set("HotelName", loginField(m_ctx, "HotelName"));
    set("CreateDate", today);
    set("CreateTime", m_ctx.clock().now().time().toString(QStringLiteral("HH:mm")));
    set("LimitDate", today);
    set("Operator", name);
    set("Auditor", name);
    set("AuditDate", today);
    set("isAudit", QStringLiteral("n"));
    set("InWarehouseID", bar.warehouseId);
    set("InWarehouseName", bar.warehouseName);
    set("ProviderName", bar.curPosName);
    set("WarehouseID", QString());
    set("WarehouseName", QString());
    // Amounts start at 0, flags at 'n' and the remaining texts empty, so the row is stored with a
    // value in each of these columns.
    for (const char* f :
         {"GoodsMoney", "AgioMoney", "TaxMoney", "CashMoney", "SumMoney", "CheckOutMoney"})
        set(f, 0);
    for (const char* f : {"isCheckOut", "isReturn", "isTransfer", "isProduce", "ISDbID"})
        set(f, QStringLiteral("n"));
    for (const char* f : {"InvoiceType", "ProviderID", "SumMoneyStr", "DepartmentSN",
                          "DepartmentName", "LinkOperator", "BzDate", "BzAddress", "BzPhone",
                          "CheckOutTypeName", "CwAccount", "CwAccountName", "CwBillID",
                          "CwTuiKuanMode", "CheckOutDate", "YsBillID", "memo", "BzOperator"})
        set(f, QString());
    // The new number has no lines yet, so this empties the grid of the previous request's lines.
    loadLines();
    return {};
}

// Matches the text anywhere in the code, the name or the pinyin column, ignoring case and leaving
// out stopped goods. The order by code keeps the result the same from one search to the next.
QStringList BarRequestLogic::searchGoods(const QString& text)
{
    QStringList ids;
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral(
            "SELECT GoodsID FROM CK_Goods WHERE isStop = 'n' AND (LOWER(GoodsID) LIKE :t"
            " ESCAPE '!' OR LOWER(GoodsName) LIKE :t ESCAPE '!' OR LOWER(pinyinma) LIKE :t"
            " ESCAPE '!') ORDER BY GoodsID"),
        {{QStringLiteral("t"), barGoodsPattern(text)}});
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

// Adds one unit of the goods as a new line and stores it at once, with whatever was pending before
// it. The goods are read outside the transaction, so an unknown code returns before any write
// begins.
QString BarRequestLogic::addGoods(const QString& goodsId)
{
    QSqlQuery g = m_ctx.branch().query(QStringLiteral("SELECT * FROM CK_Goods WHERE GoodsID = :g"),
                                       {{QStringLiteral("g"), goodsId}});
    if (!g.next())
        return QStringLiteral("货品不存在!");
    // With no head there is nothing to add to: an empty text comes back and no line is made.
    if (!hasHead())
        return {};
    return write(QStringLiteral("adding goods to a replenishment request"), [&]() -> QString {
        // The line typed before this one is written as its own post would write it.
        if (m_lines.isEditing())
            writeLine();
        // The head goes in before its new line. For a new request this is the moment it is first
        // stored, together with its first line.
        if (m_list.isEditing())
            m_list.post();
        if (!m_lines.isOpen())
            loadLines();
        // The cost price serves as price and as line money alike, because the line starts with
        // quantity 1 and rate 1.
        const Money cost = Money::fromVariant(g.value(QStringLiteral("ChengBen")));
        m_lines.append();
        auto set = [&](const char* f, const QVariant& v) {
            m_lines.setValue(QLatin1String(f), v);
        };
        set("OpLsh", NewGuidKey());
        set("BillID", m_list.text(QStringLiteral("BillID")));
        set("CreateDate", m_list.text(QStringLiteral("CreateDate")));
        // These columns have the same name in the goods table and in the lines, so they are copied
        // by name.
        for (const char* f : {"GoodsID", "GoodsName", "GoodsTypeID", "UnitID", "isGoodsCleft"})
            set(f, g.value(QLatin1String(f)).toString());
        set("BillMemo", QStringLiteral("补货单"));
        set("RealNumber", 1);
        set("Price", cost.toSqlValue());
        set("InPrice", cost.toSqlValue());
        set("SumMoney", cost.toSqlValue());
        set("InUnitID", g.value(QStringLiteral("UnitID")).toString());
        set("InToKcBL", 1);
        set("InRealNumber", 1);
        set("AgioRate", 1);
        set("TaxRate", 0);
        set("LinkNumber", 0);
        set("OldReturnNumber", 0);
        set("LinkBillID", QString());
        set("memo", QString());
        set("isTransfer", QStringLiteral("n"));
        // Writes the new line in the same transaction as the head, so a failure here takes back a
        // head stored just above.
        writeLine();
        return {};
    });
}

// Changes the quantity in the dataset only. The line's money is out of date until writeLine
// recomputes it at the next post.
void BarRequestLogic::setQuantity(Money quantity)
{
    if (!m_lines.isOpen() || m_lines.isEmpty())
        return;
    if (!m_lines.isEditing())
        m_lines.edit();
    m_lines.setValue(QStringLiteral("RealNumber"), quantity.toSqlValue());
}

// Writes the line being edited. The grid calls it when a row is left, so with nothing in edit it
// returns before opening a transaction.
QString BarRequestLogic::postLine()
{
    if (!m_lines.isEditing())
        return {};
    return write(QStringLiteral("posting a replenishment line"), [this]() -> QString {
        writeLine();
        return {};
    });
}

// Writes both pending edits in one transaction, so neither is stored without the other. The line
// goes first, as writing it also works on the head's totals.
QString BarRequestLogic::postPending()
{
    if (!m_lines.isEditing() && !m_list.isEditing())
        return {};
    return write(QStringLiteral("posting a replenishment request"), [this]() -> QString {
        if (m_lines.isEditing())
            writeLine();
        if (m_list.isEditing())
            m_list.post();
        return {};
    });
}

// Completes the line in edit and brings the bill's totals up to date. Call it only from a body run
// by write(), since it changes both head and lines.
void BarRequestLogic::writeLine()
{
    const Money q = m_lines.money(QStringLiteral("RealNumber"));
    const Money p = m_lines.money(QStringLiteral("Price"));
    const Money rate = m_lines.money(QStringLiteral("AgioRate"));
    // Stock is kept in the unit of the request, with a factor of 1, so the incoming quantity
    // equals the quantity asked for.
    m_lines.setValue(QStringLiteral("InUnitID"), m_lines.text(QStringLiteral("UnitID")));
    m_lines.setValue(QStringLiteral("InToKcBL"), 1);
    m_lines.setValue(QStringLiteral("InPrice"), p.toSqlValue());
    m_lines.setValue(QStringLiteral("InRealNumber"), q.toSqlValue());
    // Quantity 3 at 2.50 with rate 0.9 gives 3 x 2.50 = 7.50, then 6.75.
    m_lines.setValue(QStringLiteral("SumMoney"), q.times(p).times(rate).toSqlValue());
    // Comes last, as the totals need the line's new money.
    warehouse::StockPosting(m_ctx.branch(), todayText(m_ctx)).SumBillTotals(m_list, m_lines);
}

// Takes the current line off the bill and its money off the head. Without a line it does nothing
// and reports nothing.
QString BarRequestLogic::removeLine()
{
    if (!m_lines.isOpen() || m_lines.isEmpty())
        return {};
    // A line still being inserted was never stored and its money is not in the head's total, so
    // cancelling it is enough.
    if (m_lines.state() == Dataset::State::Insert) {
        m_lines.cancel();
        return {};
    }
    return write(QStringLiteral("removing a replenishment line"), [this]() -> QString {
        // The money the line holds as stored: a quantity typed but not posted is dropped.
        if (m_lines.isEditing())
            m_lines.cancel();
        m_list.edit();
        // A head of 20.00 with a line of 7.50 becomes 12.50. The line's money must be read before
        // the line is removed, and one transaction covers both, so the total and the lines cannot
        // part.
        m_list.setValue(QStringLiteral("SumMoney"), (m_list.money(QStringLiteral("SumMoney")) -
                                                     m_lines.money(QStringLiteral("SumMoney")))
                                                        .toSqlValue());
        m_list.post();
        m_lines.remove();
        return {};
    });
}

// Returns a text to show in every case, the success message included, unlike the other methods,
// where an empty text means success.
QString BarRequestLogic::save()
{
    // The name was filled in by newRequest from the machine's settings, so a machine without a bar
    // warehouse is stopped here.
    if (m_list.text(QStringLiteral("InWarehouseName")).trimmed().isEmpty())
        return QStringLiteral("请选择申请调入仓库!");
    if (m_list.text(QStringLiteral("Operator")).trimmed().isEmpty())
        return QStringLiteral("请输入申请人!");
    const QString refusal =
        write(QStringLiteral("saving a replenishment request"), [this]() -> QString {
            // Even with nothing pending the save goes through write(), so the operator still
            // learns if the bill was audited elsewhere.
            if (m_lines.isEditing())
                writeLine();
            if (m_list.isEditing())
                m_list.post();
            return {};
        });
    return refusal.isEmpty() ? QStringLiteral("保存成功!") : refusal;
}

BarStocktakeLogic::BarStocktakeLogic(AppContext& ctx) : m_ctx(ctx) {}

// Begins a new sheet for this machine's bar, with a number of its own and one line for each stock
// record that has its goods. Nothing is stored yet; a refusal leaves the earlier sheet's number
// and lines as they were.
QString BarStocktakeLogic::start()
{
    m_bar = machineBar(m_ctx);
    if (m_bar.warehouseId.isEmpty())
        return QStringLiteral(
            "本机没有绑定吧台仓库，请到系统管理的本机参数设置中配置本机吧台仓库!");
    m_hotelId = loginField(m_ctx, "HotelID");
    m_hotelName = loginField(m_ctx, "HotelName");
    m_operator = loginField(m_ctx, "EmployeName");
    m_createDate = todayText(m_ctx);
    m_createTime = m_ctx.clock().now().time().toString(QStringLiteral("HH:mm:ss"));
    m_billId = NextSerialToday(m_ctx, m_hotelId + QStringLiteral("PD"));
    m_lines.clear();
    // The new number is not in the database, so the first save must insert.
    m_stored = false;
    // The loop below reads the columns by position, so their order here and the indexes there must
    // change together.
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT G.GoodsID, G.GoodsName, G.GoodsTypeID, G.UnitID, G.isGoodsCleft,"
                       " G.ChengBen, S.RealNumber FROM CK_GoodsStockByWarehouse S"
                       " JOIN CK_Goods G ON G.GoodsID = S.GoodsID WHERE S.WarehouseID = :w"
                       " ORDER BY G.GoodsID"),
        {{QStringLiteral("w"), m_bar.warehouseId}});
    while (q.next()) {
        StocktakeLine l;
        // The key is given now and kept for the life of the sheet, which lets a later save find
        // the row an earlier one stored.
        l.opLsh = NewGuidKey();
        l.goodsId = q.value(0).toString();
        l.goodsName = q.value(1).toString();
        l.goodsTypeId = q.value(2).toString();
        l.unitId = q.value(3).toString();
        l.isGoodsCleft = q.value(4).toString();
        l.price = Money::fromVariant(q.value(5));
        // The book quantity is fixed when the sheet starts; stock moving while the bar is counted
        // does not alter it.
        l.book = Money::fromVariant(q.value(6));
        m_lines.append(l);
    }
    return {};
}

// Stores the whole sheet in one transaction and may be called repeatedly: the first call inserts
// the head, later ones update its two free texts, and each line is updated or inserted by its key.
QString BarStocktakeLogic::save()
{
    if (m_bar.warehouseName.trimmed().isEmpty())
        return QStringLiteral("请先在本机参数中设置本机吧台!");
    Db& db = m_ctx.branch();
    try {
        Db::Transaction tx(db);
        if (!m_stored) {
            // The counted warehouse goes into WarehouseID and the receiving side stays empty. The
            // head's amounts are stored as 0, and the sheet starts unaudited.
            db.exec(
                QStringLiteral(
                    "INSERT INTO CK_GoodsChange (BillID, BillType, BillMemo, HotelID, HotelName,"
                    " CreateDate, CreateTime, LimitDate, Operator, Auditor, AuditDate, isAudit,"
                    " WarehouseID, WarehouseName, InWarehouseID, InWarehouseName, ProviderName,"
                    " ISDbID, GoodsMoney, AgioMoney, TaxMoney, CashMoney, SumMoney, CheckOutMoney,"
                    " isCheckOut, isReturn, isTransfer, isProduce, YsBillID, memo)"
                    " VALUES (:b, 'PD', '盘点单', :h, :hn, :d, :t, :d, :op, :op, :d, 'n', :w, :wn,"
                    " '', '', '', :h, 0, 0, 0, 0, 0, 0, 'n', 'n', 'n', 'n', :ys, :memo)"),
                {{QStringLiteral("b"), m_billId},
                 {QStringLiteral("h"), m_hotelId},
                 {QStringLiteral("hn"), m_hotelName},
                 {QStringLiteral("d"), m_createDate},
                 {QStringLiteral("t"), m_createTime},
                 {QStringLiteral("op"), m_operator},
                 {QStringLiteral("w"), m_bar.warehouseId},
                 {QStringLiteral("wn"), m_bar.warehouseName},
                 {QStringLiteral("ys"), ysBillId},
                 {QStringLiteral("memo"), memo}});
        } else {
            // Rolled back, lines and all, when the sheet was audited or deleted meanwhile.
            if (db.exec(QStringLiteral("UPDATE CK_GoodsChange SET YsBillID = :ys, memo = :memo"
                                       " WHERE BillID = :b AND isAudit = 'n'"),
                        {{QStringLiteral("b"), m_billId},
                         {QStringLiteral("ys"), ysBillId},
                         {QStringLiteral("memo"), memo}}) != 1)
                return kBillMovedOn;
        }
        for (const StocktakeLine& l : m_lines) {
            // One set of values serves both statements below: the book quantity is stored in
            // LinkNumber, the count in OldReturnNumber and the difference in RealNumber.
            const Params p{{QStringLiteral("k"), l.opLsh},
                           {QStringLiteral("b"), m_billId},
                           {QStringLiteral("d"), m_createDate},
                           {QStringLiteral("g"), l.goodsId},
                           {QStringLiteral("gn"), l.goodsName},
                           {QStringLiteral("gt"), l.goodsTypeId},
                           {QStringLiteral("u"), l.unitId},
                           {QStringLiteral("c"), l.isGoodsCleft},
                           {QStringLiteral("book"), l.book.toSqlValue()},
                           {QStringLiteral("cnt"), l.counted.toSqlValue()},
                           {QStringLiteral("diff"), l.difference().toSqlValue()},
                           {QStringLiteral("pr"), l.price.toSqlValue()},
                           {QStringLiteral("sum"), l.money().toSqlValue()},
                           {QStringLiteral("memo"), l.memo}};
            // On a stored sheet the line is updated where it exists; when no row has its key,
            // control falls through to the insert. On a first save the update is skipped.
            if (m_stored &&
                db.exec(QStringLiteral("UPDATE CK_GoodsChangeDetail SET OldReturnNumber = :cnt,"
                                       " RealNumber = :diff, SumMoney = :sum, memo = :memo"
                                       " WHERE OpLsh = :k AND BillID = :b"),
                        p) > 0)
                continue;
            db.exec(
                QStringLiteral(
                    "INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, CreateDate, GoodsID, "
                    "GoodsName,"
                    " GoodsTypeID, UnitID, isGoodsCleft, BillMemo, LinkNumber, OldReturnNumber,"
                    " RealNumber, Price, InPrice, InUnitID, InToKcBL, AgioRate, InRealNumber,"
                    " TaxRate, SumMoney, LinkBillID, memo, isTransfer)"
                    " VALUES (:k, :b, :d, :g, :gn, :gt, :u, :c, '盘点单', :book, :cnt, :diff, :pr,"
                    " :pr, :u, 1, 1, 0, 0, :sum, '', :memo, 'n')"),
                p);
        }
        tx.commit();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving a stocktake"), e);
        return QStringLiteral("保存失败!");
    }
    // Set only after the commit. A failed first save leaves it false, so the next try inserts the
    // head again instead of updating a row that was rolled back.
    m_stored = true;
    return QStringLiteral("保存成功!");
}

// Lets go of the sheet in memory; what was saved stays in the database. start() must run again
// before another save.
void BarStocktakeLogic::forget()
{
    m_stored = false;
    m_billId.clear();
    m_lines.clear();
}

// Opens the stored head of the current sheet in the caller's dataset, set up so that edits are
// posted to the same table by bill number. Before the first save it finds no row, as the sheet is
// still in memory.
void BarStocktakeLogic::openHead(Dataset& head)
{
    head.setDb(&m_ctx.branch());
    head.setUpdateTarget(QStringLiteral("CK_GoodsChange"), {QStringLiteral("BillID")});
    head.open(QStringLiteral("SELECT * FROM CK_GoodsChange WHERE BillID = :b"),
              {{QStringLiteral("b"), m_billId}});
}

} // namespace korvane
