/*
 * Keeps one takeaway bill in memory as column maps and moves it between the window and the tables
 * for bills, checkouts and dish lines. A new bill lives only in memory until a command stores it;
 * from then on it is locked before it is written, and updates also check that the stored row is
 * still in the state that was read. Commands that change several rows do so in one transaction,
 * and the number held is forgotten only after the commit. The stored flags choose between insert
 * and update, so they must match the database even after a failed write. Sums come from the loaded
 * lines and have to be recomputed after those change.
 */
#include "TakeawayBill.h"

#include "TakeawayRows.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "services/SerialNumbers.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// Null and empty values read as no, and so does an upper-case 'Y'.
bool isYes(const QVariant& v)
{
    return v.toString().trimmed() == u"y";
}

// What the lock columns and the database's own numbering hold is never written back.
const QStringList kNotRewritten{QStringLiteral("showorder"), QStringLiteral("islock"),
                                QStringLiteral("lockposname"), QStringLiteral("lockdatetime")};

} // namespace

// Works on the four-decimal text: "2.5000" loses its zeros and becomes "2.5", "16.0000" loses the
// point as well. The loop stops once the point is gone, so the zeros of 100 stay. A tiny negative
// that rounds away would leave "-0", hence the last line.
QString shortNumber(Money value)
{
    QString s = value.toString(4);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    return s == u"-0" ? QStringLiteral("0") : s;
}

QString TakeawaySums::label() const
{
    return QStringLiteral(" 笔数:") + QString::number(count) + QStringLiteral(" 应收:") +
           shortNumber(receivable) + QStringLiteral(" 赠送:") + shortNumber(gift) + u' ';
}

// Each line's gross goes to item or goods, and the same gross is divided between receivable and
// gift, so item + goods equals receivable + gift. Example: 2 x 10 at rate 0.8 gives 16 due and 4
// gift; a given line of 1 x 5 adds 5 to gift, so the label shows 2 lines, 16 due and 9 gift.
TakeawaySums sumTakeawayLines(const QList<QVariantMap>& lines)
{
    TakeawaySums s;
    for (const QVariantMap& l : lines) {
        const Money n = rowMoney(l, "Number"), p = rowMoney(l, "Price"),
                    r = rowMoney(l, "AgioRate");
        const Money gross = n.times(p);
        const QString kind = rowText(l, "DishTypeFlag");
        if (kind == u"NOR" || kind == u"SET")
            s.item += gross;
        else
            s.goods += gross;
        // A given line is wholly gift, whatever its rate, and has no part in the joined discount
        // or the gifts card. Its cost and its place in the count still apply.
        if (rowText(l, "isGive") == u"y") {
            s.gift += gross;
        } else {
            const Money due = gross.times(r);
            s.gift += gross - due;
            s.receivable += due;
            if (rowText(l, "IsAgio") == u"y")
                s.joinedAgio += due;
            if (rowText(l, "isGifts") == u"y")
                s.giftsCard += due;
        }
        s.cost += n.times(rowMoney(l, "ChengBen"));
        ++s.count;
    }
    return s;
}

// Without a data module or a logged-in employee the operator and hotel stay empty, and new rows
// are then written with these blanks.
TakeawayBillLogic::TakeawayBillLogic(AppContext& ctx)
    : module(ctx.moduleCode()), machine(ctx.machineName()), m_ctx(ctx), m_db(ctx.branch()),
      m_lock(ctx.branch(), ctx.clock(), ctx.machineName())
{
    if (ctx.hasDataModules()) {
        Dataset& op = ctx.pubDm().qryLogin;
        if (op.isOpen() && !op.isEmpty()) {
            operatorName = op.text(QStringLiteral("EmployeName")).trimmed();
            hotelId = op.text(QStringLiteral("HotelID")).trimmed();
        }
    }
    loadSettings();
}

TakeawayBillLogic::~TakeawayBillLogic()
{
    // Giving the lock back can throw, and an exception leaving a destructor would end the program,
    // so it is logged instead.
    try {
        Release();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("giving back the takeaway bill ") + m_held, e);
    }
}

void TakeawayBillLogic::loadSettings()
{
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT isItemCancelAudit, isItemCancel, isPrintToCF, isOnBill, "
                       "isPrintToDL, isSubNumberAuditOfPrint, GNumberMinute FROM CY_Config "
                       "WHERE MokuanID = :m"),
        {{QStringLiteral("m"), module}});
    // Reset before the row is looked at, so a module without a configuration row gets every rule
    // off and 0 minutes, not the settings of an earlier load. The values below are read by
    // position and must follow the order of the SELECT.
    settings = {};
    if (!q.next())
        return;
    settings.itemCancelAudit = isYes(q.value(0));
    settings.itemCancel = isYes(q.value(1));
    settings.printToKitchen = isYes(q.value(2));
    settings.onBill = isYes(q.value(3));
    settings.printToRunner = isYes(q.value(4));
    settings.subNumberAuditOfPrint = isYes(q.value(5));
    settings.numberMinutes = q.value(6).toInt();
}

QString TakeawayBillLogic::text(const char* column) const
{
    return rowText(bill, column);
}

bool TakeawayBillLogic::settled() const
{
    return rowText(head, "isCheckOut") == u"y";
}

// The pointer leads into lines and is valid only until that list is reloaded or changed. An index
// out of range, such as the -1 of an empty bill, gives null.
const QVariantMap* TakeawayBillLogic::currentLine() const
{
    return current >= 0 && current < lines.size() ? &lines[current] : nullptr;
}

QString TakeawayBillLogic::currentKey() const
{
    const QVariantMap* l = currentLine();
    return l ? rowText(*l, "BuyItemLsh") : QString();
}

void TakeawayBillLogic::selectLine(const QString& key)
{
    // Starts on the last line as the fallback; for an empty list this is -1, which means no
    // current line.
    current = int(lines.size()) - 1;
    for (int i = 0; i < lines.size(); ++i)
        if (rowText(lines[i], "BuyItemLsh") == key)
            current = i;
}

void TakeawayBillLogic::setSeat(const QString& seat)
{
    bill.insert(QStringLiteral("dishcardsn"), seat);
}

// Copies ktsn, the shift and the business date as they are now, so these must be set before the
// call. Status "0" marks a bill not yet held; Hold turns it into "3" and cancelling into "2".
QVariantMap TakeawayBillLogic::newBillRow() const
{
    const QDateTime now = m_ctx.clock().now();
    QVariantMap r;
    // Keys are stored in lower case because other methods insert into the map directly with
    // lower-case names; a mixed-case key would stand beside theirs as a second entry.
    auto set = [&r](const char* c, const QVariant& v) { r.insert(QString::fromLatin1(c).toLower(), v); };
    set("KTSN", ktsn);
    // The row key: the bill number, so two bills never share an empty key.
    set("YKSN", ktsn);
    set("Status", QStringLiteral("0"));
    set("DishCardSn", QString());
    set("RiceMarketName", shiftName);
    set("OpenDate", businessDate);
    set("OpenTime", now.toString(QStringLiteral("HH:mm")));
    set("Operator", operatorName);
    set("OpenRoomer", operatorName);
    set("IsSnack", QStringLiteral("y"));
    for (const char* c : {"IsToGo", "isCancel", "isLock", "isAddDisk", "isMulKTSN", "isBackup",
                          "isTransfer", "isHideBill", "isInphase", "isLeaveHand", "isCheckout",
                          "isBindItem"})
        set(c, QStringLiteral("n"));
    set("isShengxiao", QStringLiteral("y"));
    set("PersonNum", 1);
    for (const char* c : {"RoomMoney", "ServerAgioRate", "DepositaMoney", "LowerMoney",
                          "CardValue", "CardJiFen"})
        set(c, Money().toSqlValue());
    for (const char* c : {"RoomDetailSN", "RoomDetailName", "DiningRoomSN", "MokuanID"})
        set(c, module);
    set("HotelID", hotelId);
    set("CurPosName", machine);
    set("RealDate", now.toString(QStringLiteral("yyyy-MM-dd")));
    set("CheckoutDate", businessDate);
    set("CardGroupID", QStringLiteral("IdCard"));
    for (const char* c : {"BindItemID", "BindItemName", "BindItemTypeFlag", "OrderDay",
                          "OrderTime", "Linkman", "Phone", "Memo", "Deliver", "DeliverTime",
                          "KeyAuditMemo", "KeyAuditOperator", "HandSex", "LeaveDateTime",
                          "HandCardCode", "LastEatTime", "LastEatDate", "MemberCode",
                          "CardFaceID", "CardCreateDate", "CardLimitDate", "PrvRealDate",
                          "CardTypeID", "CardTypeName"})
        set(c, QString());
    return r;
}

// The checkout row takes the bill number as its own key too. IsSnack must be 'y' here, since
// TakeBill refuses a number whose checkout row says otherwise. XFDateTime holds the calendar day
// and CheckoutDate the business day, which may differ.
QVariantMap TakeawayBillLogic::newHeadRow() const
{
    const QDateTime now = m_ctx.clock().now();
    QVariantMap r;
    auto set = [&r](const char* c, const QVariant& v) { r.insert(QString::fromLatin1(c).toLower(), v); };
    set("CKSN", ktsn);
    set("KTSN", ktsn);
    for (const char* c : {"DishCardSn", "DiningRoomSN", "RoomDetailSN", "RoomDetailName",
                          "AgioVipType", "AgioVipID", "AgioAuditor", "VipValueStr",
                          "CheckTypeName", "Credence", "Memo", "OpenRoomer"})
        set(c, QString());
    set("RiceMarketName", shiftName);
    set("OpenDeskTime", now.toString(QStringLiteral("HH:mm")));
    set("CheckoutTime", now.toString(QStringLiteral("HH:mm")));
    set("XFDateTime", now.toString(QStringLiteral("yyyy-MM-dd")));
    set("CheckoutDate", businessDate);
    set("IsSnack", QStringLiteral("y"));
    for (const char* c : {"isToGO", "isCheckOut", "isAudit", "isBackup", "isTransfer", "isHideBill"})
        set(c, QStringLiteral("n"));
    set("PersonNumber", 1);
    set("AgioRate", Money::fromInt(1).toSqlValue());
    for (const char* c :
         {"ItemMoney", "WaterMoney", "ItemServerMoney", "ItemJionAgioMoney", "ItemGiftsMoney",
          "ItemAgioMoney", "ItemGiveMoney", "SumChengben", "ProfitMoney", "AppendMoney",
          "RoomMoney", "ServerMoney", "LowerMoney", "JionAgioMoney", "SumMoney", "AgioMoney",
          "CashAgioMoney", "LtGiveMoney", "AgioZsSumMoney", "DepositaMoney", "BillLowerMoney",
          "FillLowerMoney", "RealMoreMoney", "RealMoney", "FrmKFMoney", "ReturnMoney",
          "FeeMoney", "InvoiceMoney", "InGiftsMoney", "InGiftsMoreMoney", "OutGiftsMoney",
          "ItemCheckMoney", "WaiterFeeMoney", "SleepMoney", "QianDanMoney", "PaoDanMoney",
          "JinLiCanMoney"})
        set(c, Money().toSqlValue());
    for (const char* c : {"CheckOutTimes", "BillJiFen", "YDPrintTimes", "GiftsPageNumber",
                          "TicketPageNumber"})
        set(c, 0);
    set("HotelID", hotelId);
    set("MokuanID", module);
    set("CurPosName", machine);
    set("Operator", operatorName);
    return r;
}

void TakeawayBillLogic::StartNewBill()
{
    // The old bill is given back first. The new number is then drawn before either row is built,
    // because both copy it. Nothing is locked for the new bill until its row is inserted.
    Release();
    sums = {};
    ktsn = NextSerialForDate(m_ctx, QStringLiteral("K") + module, businessDate);
    bill = newBillRow();
    billStored = false;
    // Run for the fresh number, this clears the previous bill's lines and sets current to -1.
    LoadBillLines();
    head = newHeadRow();
    headStored = false;
}

// With no stored row the bill becomes a fresh one under the same number and is marked unsaved, so
// the next write inserts it. Only this read can drop the module condition; the lines and the
// checkout row are still looked up by module.
void TakeawayBillLogic::OpenBillRow(bool anyModule)
{
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT * FROM CY_OpenDisk WHERE KTSN = :k%1 ORDER BY YKSN LIMIT 1")
            .arg(anyModule ? QString() : QStringLiteral(" AND MokuanID = :m")),
        {{QStringLiteral("k"), ktsn}, {QStringLiteral("m"), module}});
    billStored = q.next();
    bill = billStored ? rowOf(q) : newBillRow();
}

void TakeawayBillLogic::OpenBillHeadRow()
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT * FROM CY_CheckOut WHERE KTSN = :k AND "
                                            "MokuanID = :m ORDER BY CKSN LIMIT 1"),
                             {{QStringLiteral("k"), ktsn}, {QStringLiteral("m"), module}});
    headStored = q.next();
    // A bill stored by closing the window has none yet: it gets one as a new bill does,
    // stored by the next command that saves the bill.
    head = headStored ? rowOf(q) : newHeadRow();
}

void TakeawayBillLogic::LoadBillLines()
{
    // The key has to be read before the list is cleared, as it comes out of the current line. It
    // keeps the user's selection over a reload, even when lines were added or removed before it.
    const QString keep = currentKey();
    lines.clear();
    // Set members are left out, so a set counts once, through its own line, in the sums and the
    // line count.
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT * FROM CY_BuyDish WHERE KTSN = :k AND isCancel = 'n' AND "
                       "isItemOfSet = 'n' AND MokuanID = :m ORDER BY ShowOrder"),
        {{QStringLiteral("k"), ktsn}, {QStringLiteral("m"), module}});
    while (q.next())
        lines.append(rowOf(q));
    current = -1;
    if (!lines.isEmpty())
        selectLine(keep);
}

const TakeawaySums& TakeawayBillLogic::SumTakeawayBill()
{
    sums = sumTakeawayLines(lines);
    return sums;
}

// Refusal is an exception, so the write that asked for the lock is abandoned together with its
// transaction. On success the number is noted for Release.
void TakeawayBillLogic::holdHere()
{
    if (!m_lock.take(ktsn, true))
        throw TakeawayRefusal(message(Take::HeldElsewhere));
    m_held = ktsn;
}

void TakeawayBillLogic::HoldForWrite()
{
    if (billStored)
        holdHere();
}

// Must run inside a transaction: the row and its lock belong together. It changes billStored
// before the commit, so a caller that goes on after a failure has to put the old value back.
void TakeawayBillLogic::writeBill()
{
    if (!billStored) {
        // Insert comes before the lock here, as an unsaved bill has no row to hold; a stored bill
        // is locked first and written after.
        insertRow(m_db, QStringLiteral("CY_OpenDisk"), bill, kNotRewritten);
        holdHere();
        billStored = true;
        return;
    }
    holdHere();
    // Only over the state this window read: a bill another station cancelled or settled
    // since (its lock freed meanwhile) is not written back to life.
    const QString relied =
        rowText(bill, "isCheckout") == u"y"
            ? QStringLiteral("COALESCE(isCancel, 'n') <> 'y' AND COALESCE(isCheckout, 'n') = 'y'")
            : QStringLiteral("COALESCE(isCancel, 'n') <> 'y' AND COALESCE(isCheckout, 'n') <> 'y'");
    // Zero rows means the stored bill was cancelled, or its settled state differs from the copy in
    // memory. For example, a bill read as unsettled but settled since matches nothing, and the
    // throw stops the stale copy from being saved.
    if (updateRow(m_db, QStringLiteral("CY_OpenDisk"), QStringLiteral("yksn"), bill, kNotRewritten,
                  relied) != 1)
        throw TakeawayRefusal(QStringLiteral("该单据已被其他站点审核,请刷新!"));
}

// The state compared is taken from head itself, so isCheckOut and CheckOutTimes must still be as
// read when this runs. If 1 was read and the row now says 2, no row matches and the write is
// refused. Nulls count as 'n' and 0 on both sides.
void TakeawayBillLogic::writeHead()
{
    if (!headStored) {
        insertRow(m_db, QStringLiteral("CY_CheckOut"), head, {});
        headStored = true;
        return;
    }
    // Only over the settlement this window read: a re-settle at another station since
    // (its lock freed meanwhile) keeps its own figures.
    if (updateRow(m_db, QStringLiteral("CY_CheckOut"), QStringLiteral("cksn"), head, {},
                  QStringLiteral("COALESCE(isCheckOut, 'n') = :readSettled AND "
                                 "COALESCE(CheckOutTimes, 0) = :readTimes"),
                  {{QStringLiteral("readSettled"),
                    rowText(head, "isCheckOut") == u"y" ? QStringLiteral("y") : QStringLiteral("n")},
                   {QStringLiteral("readTimes"), head.value(QStringLiteral("checkouttimes")).toInt()}}) != 1)
        throw TakeawayRefusal(QStringLiteral("该单据已被其他站点审核,请刷新!"));
}

void TakeawayBillLogic::Hold(bool keepHeld)
{
    // Copies for the catch block: the writes below change the maps and the flags before it is
    // known whether the commit succeeds.
    const QVariantMap billWas = bill, headWas = head;
    const bool billWasStored = billStored, headWasStored = headStored;
    try {
        Db::Transaction tx(m_db);
        // Only a bill still at "0" becomes held; a bill in another status is stored with that
        // status.
        if (status() == u"0")
            bill.insert(QStringLiteral("status"), QStringLiteral("3"));
        writeBill();
        writeHead();
        // The lock is freed within the transaction, so other stations get the bill together with
        // its saved state. m_held is cleared only after the commit, so a failed save leaves this
        // object still counting the bill as its own.
        if (!keepHeld)
            m_lock.release(ktsn);
        tx.commit();
        if (!keepHeld)
            m_held.clear();
    } catch (...) {
        // The rollback removed rows inserted here. If the flags still said stored, the next
        // attempt would update a row that does not exist.
        bill = billWas;
        head = headWas;
        billStored = billWasStored;
        headStored = headWasStored;
        throw;
    }
}

// Needs no prior save: an unsaved bill is inserted already cancelled, so its number stays on
// record. Lines, bill row and checkout row change together or not at all.
void TakeawayBillLogic::CancelBill(const QString& approver, const QString& reason)
{
    const QVariantMap billWas = bill;
    const bool billWasStored = billStored;
    try {
        Db::Transaction tx(m_db);
        if (billStored)
            holdHere();
        const Params p{{QStringLiteral("k"), ktsn},
                       {QStringLiteral("m"), module},
                       {QStringLiteral("a"), approver},
                       {QStringLiteral("r"), reason}};
        // The members first, while their set lines still read as active.
        m_db.exec(QStringLiteral(
                      "UPDATE CY_BuyDish SET isCancel = 'y', Status = '2', isCpOutBill = 'n', "
                      "isDlOutBill = 'n' WHERE KTSN = :k AND isItemOfSet = 'y' AND "
                      "ParentBuyItemSN IN (SELECT S.BuyItemLsh FROM CY_BuyDish S WHERE S.KTSN = "
                      ":k AND S.MokuanID = :m AND S.DishTypeFlag = 'SET' AND S.isCancel = 'n' "
                      "AND S.isItemOfSet = 'n')"),
                  p);
        // Settled lines are not touched, and lines cancelled earlier keep their own approver and
        // reason.
        m_db.exec(QStringLiteral(
                      "UPDATE CY_BuyDish SET isCpOutBill = CASE WHEN COALESCE(isCpPrintEd, 'n') "
                      "<> 'y' THEN 'y' ELSE 'n' END, isDlOutBill = CASE WHEN COALESCE(isDlPrint, "
                      "'n') <> 'y' THEN 'y' ELSE 'n' END, Status = '2', isCancel = 'y', "
                      "KeyAuditOperator = :a, KeyAuditMemo = :r WHERE KTSN = :k AND MokuanID = :m "
                      "AND isCancel = 'n' AND isItemOfSet = 'n' AND COALESCE(isCheckOut, 'n') <> 'y'"),
                  p);
        bill.insert(QStringLiteral("status"), QStringLiteral("2"));
        bill.insert(QStringLiteral("iscancel"), QStringLiteral("y"));
        bill.insert(QStringLiteral("keyauditoperator"), approver);
        bill.insert(QStringLiteral("keyauditmemo"), reason);
        bill.insert(QStringLiteral("memo"), QStringLiteral("整单取消"));
        if (!billStored) {
            insertRow(m_db, QStringLiteral("CY_OpenDisk"), bill, kNotRewritten);
            billStored = true;
        } else if (updateRow(m_db, QStringLiteral("CY_OpenDisk"), QStringLiteral("yksn"), bill,
                             kNotRewritten, QStringLiteral("COALESCE(isCheckout, 'n') <> 'y'")) != 1) {
            // The settled check comes after the lines were updated; the throw leaves the
            // transaction uncommitted, so those lines become active again.
            throw TakeawayRefusal(QStringLiteral("所选项目已结帐,请下单冲红!"));
        }
        // A settled checkout row survives this delete.
        if (headStored)
            m_db.exec(QStringLiteral("DELETE FROM CY_CheckOut WHERE CKSN = :c AND "
                                     "COALESCE(isCheckOut, 'n') <> 'y'"),
                      {{QStringLiteral("c"), rowText(head, "CKSN")}});
        m_lock.release(ktsn);
        tx.commit();
        m_held.clear();
        // Set only after the commit, so the catch block needs no copy of it. A later save of the
        // bill would insert a checkout row again.
        headStored = false;
    } catch (...) {
        bill = billWas;
        billStored = billWasStored;
        throw;
    }
    // Cancelled lines no longer match the query, so this takes them out of the window's list and
    // sums.
    LoadBillLines();
    SumTakeawayBill();
}

void TakeawayBillLogic::DropEmptyBill()
{
    if (hasLines())
        return;
    // Nothing was stored, so there is no row to cancel and no lock to give back.
    if (!billStored) {
        bill.clear();
        return;
    }
    Db::Transaction tx(m_db);
    holdHere();
    const Params p{{QStringLiteral("k"), ktsn}, {QStringLiteral("m"), module}};
    // Empty as this window saw it: lines another station ordered since keep the bill.
    const QString openLines = QStringLiteral(
        "SELECT 1 FROM CY_BuyDish L WHERE L.KTSN = :k AND L.MokuanID = :m AND L.isCancel = 'n' "
        "AND L.isItemOfSet = 'n'");
    // The test for open lines sits inside the UPDATE, so check and change are one statement. Zero
    // rows has two causes: if open lines exist the drop is refused, while a settled bill without
    // lines passes on unchanged.
    if (m_db.exec(QStringLiteral("UPDATE CY_OpenDisk SET Status = '2', isCancel = 'y', Memo = "
                                 "'整单取消' WHERE KTSN = :k AND MokuanID = :m AND "
                                 "COALESCE(isCheckout, 'n') <> 'y' AND NOT EXISTS (") +
                      openLines + u')',
                  p) == 0 &&
        m_db.scalar(openLines, p).isValid())
        throw TakeawayRefusal(QStringLiteral("该单据已被其他站点审核,请刷新!"));
    m_db.exec(QStringLiteral("DELETE FROM CY_CheckOut WHERE KTSN = :k AND MokuanID = :m AND "
                             "COALESCE(isCheckOut, 'n') <> 'y'"),
              p);
    m_lock.release(ktsn);
    tx.commit();
    m_held.clear();
    // Memory is brought in line with the tables: the bill row is read back as it now stands, and a
    // deleted checkout row is replaced by an unsaved new one.
    OpenBillRow();
    OpenBillHeadRow();
}

// Writes the sums as they stand and does not recompute them, so SumTakeawayBill must have run
// since the last change to the lines. The commit does not free the lock, so no other station can
// take the bill during the checkout.
void TakeawayBillLogic::StoreForCheckout(const QString& seatText)
{
    const QVariantMap billWas = bill, headWas = head;
    const bool billWasStored = billStored, headWasStored = headStored;
    try {
        Db::Transaction tx(m_db);
        bill.insert(QStringLiteral("ktsn"), ktsn);
        for (const char* c : {"roomdetailsn", "roomdetailname", "diningroomsn"})
            bill.insert(QString::fromLatin1(c), seatText);
        writeBill();
        auto set = [this](const char* c, Money v) {
            head.insert(QString::fromLatin1(c), v.toSqlValue());
        };
        set("itemmoney", sums.item);
        set("watermoney", sums.goods);
        set("summoney", sums.item + sums.goods);
        set("sumchengben", sums.cost);
        set("itemgivemoney", sums.gift);
        set("itemjionagiomoney", sums.joinedAgio);
        set("itemgiftsmoney", sums.giftsCard);
        writeHead();
        tx.commit();
    } catch (...) {
        bill = billWas;
        head = headWas;
        billStored = billWasStored;
        headStored = headWasStored;
        throw;
    }
}

// Unlike Hold, this leaves the status alone and writes no checkout row. After a successful save
// the final Release finds nothing held; for a bill without lines it is what frees the lock. If the
// save throws, the destructor still gives the bill back.
void TakeawayBillLogic::StoreOnClose()
{
    if (hasLines()) {
        Db::Transaction tx(m_db);
        writeBill();
        m_lock.release(ktsn);
        tx.commit();
        m_held.clear();
    }
    Release();
}

// All refusals come before any member changes, so a failed recall leaves the current bill, its
// lines and its lock as they were.
TakeawayBillLogic::Take TakeawayBillLogic::TakeBill(const QString& number, bool anyModule)
{
    const int rows = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k"),
                                 {{QStringLiteral("k"), number}})
                         .toInt();
    if (rows == 0)
        return Take::NotFound;
    // A door-ticket sale is no takeaway bill, whatever list its number came from: its
    // head carries IsSnack 'n', and re-settling it would rewrite the tickets.
    const int ticketHeads =
        m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_CheckOut WHERE KTSN = :k AND "
                                   "COALESCE(IsSnack, 'n') <> 'y'"),
                    {{QStringLiteral("k"), number}})
            .toInt();
    // A bill with no checkout row counts 0 here and can be taken; a null IsSnack reads as 'n' and
    // blocks it.
    if (ticketHeads > 0)
        return Take::NotFound;
    if (!m_lock.take(number, true))
        return Take::HeldElsewhere;
    // The old bill is let go only once the new one is secured. Taking the same number again must
    // not release the lock just obtained.
    if (!m_held.isEmpty() && m_held != number)
        m_lock.release(m_held);
    m_held = number;
    ktsn = number;
    // Forgets the old bill's selection, so the reload below has no key to keep and starts on the
    // last line.
    current = -1;
    // Read after the lock is taken, so the rows cannot be changed by a station that had the bill
    // until then.
    OpenBillRow(anyModule);
    LoadBillLines();
    OpenBillHeadRow();
    SumTakeawayBill();
    return Take::Taken;
}

void TakeawayBillLogic::Release()
{
    if (m_held.isEmpty())
        return;
    // The number is cleared before the lock call, so a second Release does nothing, even when the
    // first one threw.
    const QString held = m_held;
    m_held.clear();
    m_lock.release(held);
}

// Taken gives an empty text, as there is nothing to tell the user.
QString TakeawayBillLogic::message(Take result)
{
    switch (result) {
    case Take::HeldElsewhere:
        return QStringLiteral("该单正在其它机器上使用,请稍候再调单!");
    case Take::NotFound:
        return QStringLiteral("该单不存在!");
    case Take::Taken:
        break;
    }
    return {};
}

} // namespace korvane
