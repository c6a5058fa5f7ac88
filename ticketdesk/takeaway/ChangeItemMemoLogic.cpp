/*
 * Keeps the preparation notes of one order line and turns the charged ones into order lines of
 * their own. It works in two modes chosen by the constructor: for a stored line the notes are rows
 * in CY_DishMemoTmp from the moment they are added, while for a pending line they wait in m_held.
 * confirm bills the stored notes and rewrites the note text on the parent line. For a pending line
 * the caller first writes the line and then calls writeWithLine, which stores the held notes,
 * leaves pending mode and runs confirm. A note's key is also the key of its charge line, which is
 * how removal finds the charge again.
 */
#include "ChangeItemMemoLogic.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/PubDM.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "db/DbError.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "services/Guid.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// Gives a null string rather than failing when the login dataset is closed or empty, so callers
// need no check of their own.
QString loginText(AppContext& ctx, const char* column)
{
    Dataset& op = ctx.pubDm().qryLogin;
    return op.isOpen() && !op.isEmpty() ? op.text(QString::fromLatin1(column)) : QString();
}

// Inside the caller's transaction: takes the tag rows of the line's bill while they are
// open and this station holds them; false when another station settled, cancelled or took
// them meanwhile. A bill not stored yet has no rows and is this station's own. Written
// first, as a settlement writes them first, so the two queue on the tag.
bool holdLineBill(Db& db, const QString& line, const QString& station)
{
    const Params p{{QStringLiteral("l"), line}, {QStringLiteral("st"), station}};
    // The same condition serves the update and the count below. If the two differed, comparing
    // their results would mean nothing.
    const QString tagRows =
        QStringLiteral("EXISTS (SELECT 1 FROM CY_BuyDish L WHERE L.BuyItemLsh = :l AND L.KTSN = "
                       "CY_OpenDisk.KTSN AND L.RoomDetailSN = CY_OpenDisk.RoomDetailSN)");
    // isLock is already 'y' on the rows that match, so the value does not change; the write is
    // there to take the rows for the rest of the transaction. COALESCE makes a null cancel or
    // checkout flag count as 'n'.
    const int held =
        db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y' WHERE ") + tagRows +
                    QStringLiteral(" AND COALESCE(isCancel, 'n') <> 'y' AND "
                                   "COALESCE(isCheckout, 'n') <> 'y' AND isLock = "
                                   "'y' AND LockPosName = :st"),
                p);
    // Every tag row must have been taken, not just some. With two rows of which one is checked
    // out, the update reaches 1 and the count is 2, so the result is false. With no rows, 0 equals
    // 0 and the result is true.
    return held == db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE ") + tagRows, p)
                       .toInt();
}

} // namespace

// Two notes A and B give "  .A;  .B": the first gets the lead-in without a semicolon, later ones
// with it. An empty list gives an empty string.
QString joinedNotes(const QList<ChosenNote>& notes)
{
    QString out;
    for (const ChosenNote& n : notes)
        out += (out.isEmpty() ? QStringLiteral("  .") : QStringLiteral(";  .")) + n.memo;
    return out;
}

ChangeItemMemoLogic::ChangeItemMemoLogic(AppContext& ctx, QString lineKey)
    : m_ctx(ctx), m_line(std::move(lineKey))
{
}

// Starts in pending mode. Keys are compared without regard to case, so the builder's spelling of
// the column names does not matter; other columns are ignored.
ChangeItemMemoLogic::ChangeItemMemoLogic(AppContext& ctx, const QVariantMap& newLine)
    : m_ctx(ctx), m_pending(true)
{
    for (auto it = newLine.cbegin(); it != newLine.cend(); ++it) {
        if (it.key().compare(QStringLiteral("BuyItemLsh"), Qt::CaseInsensitive) == 0)
            m_line = it.value().toString();
        else if (it.key().compare(QStringLiteral("DishName"), Qt::CaseInsensitive) == 0)
            m_itemName = it.value().toString();
    }
}

// The key is assigned here, not at writing time, so a held note can already be removed by key.
// writeWithLine stores it under the same key.
void ChangeItemMemoLogic::hold(const Held& h)
{
    m_held.append(h);
    m_held.last().note.lsh = NewGuidKey();
}

QString ChangeItemMemoLogic::itemName()
{
    // A pending line has no row to query, so the name taken from the builder's map is used.
    if (m_pending)
        return m_itemName;
    return m_ctx.branch()
        .scalar(QStringLiteral("SELECT DishName FROM CY_BuyDish WHERE BuyItemLsh = :k"),
                {{QStringLiteral("k"), m_line}})
        .toString();
}

QList<NoteEntry> ChangeItemMemoLogic::types()
{
    QList<NoteEntry> out;
    QSqlQuery q = m_ctx.branch().query(QStringLiteral(
        "SELECT DishMemoTypeID, DishMemoTypeName FROM CY_DishMemoType ORDER BY DishMemoTypeID"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// Only notes marked public are offered, in the order of their numbers.
QList<NoteEntry> ChangeItemMemoLogic::notesOf(const QString& typeId)
{
    QList<NoteEntry> out;
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT DishMemoSN, DishMemo FROM CY_DishMemo WHERE isPublic = 'y' AND "
                       "DishMemoTypeID = :t ORDER BY DishMemoSN"),
        {{QStringLiteral("t"), typeId}});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QList<ChosenNote> ChangeItemMemoLogic::chosen()
{
    QList<ChosenNote> out;
    // Held notes come back in the order they were added; stored ones follow ShowOrder.
    if (m_pending) {
        for (const Held& h : std::as_const(m_held))
            out.append(h.note);
        return out;
    }
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT Lsh, DishMemo, isMoney, isAdded, Price FROM CY_DishMemoTmp WHERE "
                       "BuyItemLsh = :k ORDER BY ShowOrder"),
        {{QStringLiteral("k"), m_line}});
    // Flags count as set only when they are exactly 'y'; null or anything else reads as false.
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString() == u"y",
                    q.value(3).toString() == u"y", Money::fromVariant(q.value(4))});
    return out;
}

// Copies the catalogue note's text, price and rates, so later catalogue edits do not alter notes
// already picked. Nothing stops the same note being picked twice; each pick gets its own key.
bool ChangeItemMemoLogic::pick(const QString& memoSn)
{
    const QString today = m_ctx.clock().now().toString(QStringLiteral("yyyy-MM-dd"));
    if (m_pending) {
        QSqlQuery q = m_ctx.branch().query(
            QStringLiteral("SELECT DishMemo, isMoney, Price, isAgio, AgioRate, LowerAgioRate, "
                           "ChengBen FROM CY_DishMemo WHERE DishMemoSN = :m"),
            {{QStringLiteral("m"), memoSn}});
        if (!q.next())
            return false;
        Held h;
        h.note.memo = q.value(0).toString();
        h.note.charged = q.value(1).toString() == u"y";
        h.note.price = Money::fromVariant(q.value(2));
        h.agio = q.value(3).toString();
        h.agioRate = Money::fromVariant(q.value(4));
        h.lowerRate = Money::fromVariant(q.value(5));
        // Matches the COALESCE in the stored branch below, so a missing cost becomes 0 in both
        // modes.
        h.chengBen = q.value(6).isNull() ? QVariant(0) : q.value(6);
        h.createDate = today;
        hold(h);
        return true;
    }
    // An unknown memoSn makes the SELECT yield no row, so nothing is inserted and the result is
    // false. isAdded starts as 'n', which marks the note as not billed yet.
    return m_ctx.branch().exec(
               QStringLiteral(
                   "INSERT INTO CY_DishMemoTmp (Lsh, BuyItemLsh, DishMemo, isMoney, Price, "
                   "isAgio, AgioRate, LowerAgioRate, ChengBen, CreateDate, isAdded) SELECT :l, "
                   ":k, DishMemo, isMoney, Price, isAgio, AgioRate, LowerAgioRate, "
                   "COALESCE(ChengBen, 0), :d, 'n' FROM CY_DishMemo WHERE DishMemoSN = :m"),
               {{QStringLiteral("l"), NewGuidKey()},
                {QStringLiteral("k"), m_line},
                {QStringLiteral("m"), memoSn},
                {QStringLiteral("d"), today}}) ==
           1;
}

// Checks everything before storing anything, so a refusal leaves the notes unchanged. An empty
// result means success; otherwise it is the message for the user.
QString ChangeItemMemoLogic::addTyped(const QString& text, bool charged, const QString& price,
                                      bool agio, const QString& agioRate,
                                      const QString& lowerRate)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("请输入项目做法!");
    bool ok = true;
    const Money amount = Money::fromString(price.trimmed(), &ok);
    // The price matters only for a charged note. A free one passes even with unreadable text in
    // the field, and its price is stored as zero.
    if (charged && (!ok || amount <= Money()))
        return QStringLiteral("请输入项目做法价格!");
    // Each call can only turn valid to false, so one check after both calls covers both rates.
    // Both ends of the range are allowed: blank takes the fallback, 0.8 and 1 pass, 1.2 is
    // refused.
    auto rate = [](const QString& typed, const char* fallback, bool* valid) {
        const QString t = typed.trimmed().isEmpty() ? QString::fromLatin1(fallback) : typed.trimmed();
        bool good = false;
        const Money v = Money::fromString(t, &good);
        *valid = *valid && good && v >= Money() && v <= Money::fromInt(1);
        return v;
    };
    bool valid = true;
    const Money a = rate(agioRate, "1", &valid);
    const Money l = rate(lowerRate, "0", &valid);
    if (!valid)
        return QStringLiteral("折扣率必须是0到1之间的数!");
    if (m_pending) {
        Held h;
        h.note.memo = text;
        h.note.charged = charged;
        h.note.price = charged ? amount : Money();
        h.agio = agio ? QStringLiteral("y") : QStringLiteral("n");
        h.agioRate = a;
        h.lowerRate = l;
        hold(h);
        return {};
    }
    m_ctx.branch().exec(
        QStringLiteral("INSERT INTO CY_DishMemoTmp (Lsh, BuyItemLsh, DishMemo, isMoney, Price, "
                       "isAgio, AgioRate, LowerAgioRate, isAdded) VALUES (:l, :k, :t, :m, :p, "
                       ":a, :ar, :lr, 'n')"),
        {{QStringLiteral("l"), NewGuidKey()},
         {QStringLiteral("k"), m_line},
         {QStringLiteral("t"), text},
         {QStringLiteral("m"), charged ? QStringLiteral("y") : QStringLiteral("n")},
         {QStringLiteral("p"), charged ? amount.toSqlValue() : QVariant(0)},
         {QStringLiteral("a"), agio ? QStringLiteral("y") : QStringLiteral("n")},
         {QStringLiteral("ar"), a.toSqlValue()},
         {QStringLiteral("lr"), l.toSqlValue()}});
    return {};
}

// Removes a note together with the order line confirm created for it. Throws OrderBillMovedOn if
// this station no longer holds the bill.
void ChangeItemMemoLogic::removeWithCharge(const QString& lsh)
{
    // No charge line exists before the line is written, so dropping the held note is enough.
    if (m_pending) {
        removeNote(lsh);
        return;
    }
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    const Params p{{QStringLiteral("l"), lsh}, {QStringLiteral("k"), m_line}};
    if (!holdLineBill(db, m_line, m_ctx.machineName()))
        throw OrderBillMovedOn();
    // A settled charge line is the bill's: the note then stays too.
    QSqlQuery charge = db.selectForUpdate(
        QStringLiteral("SELECT isCheckOut FROM CY_BuyDish WHERE BuyItemLsh = :l"),
        {{QStringLiteral("l"), lsh}});
    // No row means the note is free or not billed yet. That counts as not settled, and the note
    // can go.
    const bool settled = charge.next() && charge.value(0).toString() == u"y";
    charge.finish();
    if (settled)
        return;
    // Must run before the note is deleted, because its EXISTS test reads the note row; the other
    // way round the charge line would remain. The parent and isAddMemo conditions keep it from
    // deleting anything but a charge line of this order line.
    db.exec(QStringLiteral("DELETE FROM CY_BuyDish WHERE BuyItemLsh = :l AND ParentBuyItemSN = "
                           ":k AND isAddMemo = 'y' AND EXISTS (SELECT 1 FROM CY_DishMemoTmp T "
                           "WHERE T.Lsh = :l AND T.isMoney = 'y')"),
            p);
    db.exec(QStringLiteral("DELETE FROM CY_DishMemoTmp WHERE Lsh = :l AND BuyItemLsh = :k"), p);
    tx.commit();
}

// Deletes the note alone. The line key in the condition keeps a note of another line out of reach.
void ChangeItemMemoLogic::removeNote(const QString& lsh)
{
    if (m_pending) {
        // Nothing of a pending line is billed yet.
        m_held.removeIf([&](const Held& h) { return h.note.lsh == lsh; });
        return;
    }
    m_ctx.branch().exec(
        QStringLiteral("DELETE FROM CY_DishMemoTmp WHERE Lsh = :l AND BuyItemLsh = :k"),
        {{QStringLiteral("l"), lsh}, {QStringLiteral("k"), m_line}});
}

// Bills the charged notes not billed before and refreshes the parent line's note text in one
// transaction. Returns a message when the line or its bill has moved on, and an empty string on
// success. It can be repeated: notes already billed are skipped.
QString ChangeItemMemoLogic::confirm(const QString& businessDate)
{
    // Nothing is stored yet; writeWithLine calls this again once the notes are in the table.
    if (m_pending)
        return {};
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    const Params key{{QStringLiteral("k"), m_line}};
    // The tag rows are taken before the line's row, the same order as in removeWithCharge. The
    // result is judged only further down, so a cancelled or settled line gets its more exact
    // message first.
    const bool held = holdLineBill(db, m_line, m_ctx.machineName());
    // Taken before it is looked at: a settlement or a cancel at another station either
    // waits for these notes or has moved the line on already.
    QSqlQuery parent = db.selectForUpdate(
        QStringLiteral("SELECT isCpPrintEd, isDlPrintEd, isCancel, isCheckOut FROM CY_BuyDish "
                       "WHERE BuyItemLsh = :k"),
        key);
    // A line that no longer exists is reported like a cancelled one.
    if (!parent.next() || parent.value(2).toString() == u"y")
        return QStringLiteral("该项目已取消,不能加做法!");
    if (parent.value(3).toString() == u"y")
        return QStringLiteral("该项目已结帐,不能加做法!");
    if (!held)
        return QStringLiteral("该单据已被其他站点审核,请刷新!");
    // Read out before finish, after which the query's values are no longer available.
    const bool cpPrinted = parent.value(0).toString() == u"y";
    const bool dlPrinted = parent.value(1).toString() == u"y";
    parent.finish();

    const QString now = m_ctx.clock().now().toString(QStringLiteral("HH:mm"));
    const QString op = loginText(m_ctx, "EmployeName");
    // Read after the locks are taken. The list includes free and already billed notes, because the
    // text on the parent line is built from all of them.
    const QList<ChosenNote> notes = chosen();
    for (const ChosenNote& n : notes) {
        // Free notes only appear in the text; billed ones already have their charge line.
        if (!n.charged || n.added)
            continue;
        // Taken first, so a note is billed once however many stations confirm it.
        if (db.exec(QStringLiteral("UPDATE CY_DishMemoTmp SET isAdded = 'y' WHERE Lsh = :l AND "
                                   "isAdded = 'n'"),
                    {{QStringLiteral("l"), n.lsh}}) != 1)
            continue;
        // The columns and the SELECT list match by position, so a change to one needs the same
        // change at the same place in the other. The new line takes the note's key, text, cost,
        // price and rates from T, and the place, category and print settings from the parent P.
        // ParentBuyItemSN and isAddMemo are what removeWithCharge later matches on, so they must
        // keep these values.
        db.exec(
            QStringLiteral(
                "INSERT INTO CY_BuyDish (BuyItemLsh, DishSN, DishName, KTSN, YKSN, DishCardSn, "
                "RoomDetailSN, RoomDetailName, DiningRoomSN, RiceMarketName, DishTypeSN, "
                "DishTypeName, ReportTypeID, DishTypeFlag, ProducePartID, DlProducePartID, "
                "isItemOfSet, ParentBuyItemSN, Status, Number, isCanGive, isGive, isCpOutBill, "
                "isDlOutBill, isTePrice, isCpPrint, isDlPrint, isCpPrintEd, isDlPrintEd, "
                "GiveNumber, isToGo, isServerMoney, isGifts, isEpiboly, isAddMemo, UnitID, "
                "ChengBen, Price, IsAgio, AgioRate, LowerAgioRate, IsMarketPrice, isCheckOut, "
                "Operator, BuyDishDate, BuyDishTime, BusinessDate, CheckoutDate, isReBuyItem, "
                "CurPosName, WarehouseID, isCancel, HotelID, MokuanID, isWithOut, isCanCleft, "
                "DishMemo, Memo, isMulDemo, isMulPrice, isSaleTc, SaleTcMoney, isNeedWaiter, "
                "isNeedRoom, isTime, TimeMuch, isJoinLowerXF, isShowOnCMP, isAttachFee) "
                "SELECT T.Lsh, 'ZF', T.DishMemo, P.KTSN, P.YKSN, P.DishCardSn, P.RoomDetailSN, "
                "P.RoomDetailName, P.DiningRoomSN, P.RiceMarketName, P.DishTypeSN, "
                "P.DishTypeName, P.ReportTypeID, P.DishTypeFlag, P.ProducePartID, "
                "P.DlProducePartID, 'n', P.BuyItemLsh, '0', 1, 'y', 'n', 'n', 'n', 'n', 'n', "
                "'n', 'n', 'n', 0, P.isToGo, P.isServerMoney, P.isGifts, 'n', 'y', '做法', "
                "COALESCE(T.ChengBen, 0), T.Price, T.isAgio, T.AgioRate, T.LowerAgioRate, 'n', "
                "'n', :op, P.BuyDishDate, :now, :bd, P.CheckoutDate, P.isReBuyItem, "
                "P.CurPosName, '', 'n', :hotel, :module, '2', 'n', '', '', 'n', 'n', 'n', 0, "
                "'n', 'n', 'n', 0, 'n', 'n', 'n' FROM CY_DishMemoTmp T JOIN CY_BuyDish P ON "
                "P.BuyItemLsh = T.BuyItemLsh WHERE T.Lsh = :l"),
            {{QStringLiteral("l"), n.lsh},
             {QStringLiteral("op"), op},
             {QStringLiteral("now"), now},
             {QStringLiteral("bd"), businessDate},
             {QStringLiteral("hotel"), loginText(m_ctx, "HotelID")},
             {QStringLiteral("module"), m_ctx.moduleCode()}});
    }
    QString sets = QStringLiteral("DishMemo = :m, Operator = :op");
    if (cpPrinted)
        sets += QStringLiteral(", isCpOutBill = 'n', Status = '10'");
    if (dlPrinted)
        sets += QStringLiteral(", isDlOutBill = 'n', Status = '10'");
    // The text is replaced as a whole, not appended to, so confirming again does not repeat notes
    // and removed ones disappear from it.
    db.exec(QStringLiteral("UPDATE CY_BuyDish SET %1 WHERE BuyItemLsh = :k").arg(sets),
            {{QStringLiteral("k"), m_line},
             {QStringLiteral("m"), joinedNotes(notes)},
             {QStringLiteral("op"), op}});
    tx.commit();
    return {};
}

// Call this after the line itself is in CY_BuyDish: confirm looks the line up there, and without
// it the refusal becomes a DbError. Does nothing for a line that was stored from the start.
void ChangeItemMemoLogic::writeWithLine(const QString& businessDate)
{
    if (!m_pending)
        return;
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    // Each note goes in with isAdded 'n', charged or not, so that confirm below finds the charged
    // ones still to be billed.
    for (const Held& h : std::as_const(m_held))
        db.exec(QStringLiteral("INSERT INTO CY_DishMemoTmp (Lsh, BuyItemLsh, DishMemo, isMoney, "
                               "Price, isAgio, AgioRate, LowerAgioRate, ChengBen, CreateDate, "
                               "isAdded) VALUES (:l, :k, :t, :m, :p, :a, :ar, :lr, :c, :d, 'n')"),
                {{QStringLiteral("l"), h.note.lsh},
                 {QStringLiteral("k"), m_line},
                 {QStringLiteral("t"), h.note.memo},
                 {QStringLiteral("m"), h.note.charged ? QStringLiteral("y") : QStringLiteral("n")},
                 {QStringLiteral("p"), h.note.price.toSqlValue()},
                 {QStringLiteral("a"), h.agio},
                 {QStringLiteral("ar"), h.agioRate.toSqlValue()},
                 {QStringLiteral("lr"), h.lowerRate.toSqlValue()},
                 {QStringLiteral("c"), h.chengBen},
                 {QStringLiteral("d"), h.createDate}});
    // Must be cleared before confirm, which would otherwise return at once and bill nothing.
    m_pending = false;
    m_held.clear();
    const QString refused = confirm(businessDate);
    // The refusal is thrown, not returned, so the commit below is not reached with unconfirmed
    // notes.
    if (!refused.isEmpty())
        throw DbError(refused);
    tx.commit();
}

} // namespace korvane
