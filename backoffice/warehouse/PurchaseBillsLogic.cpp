/*
 * Fills, checks, imports and audits purchase orders, purchase bills, direct purchases and purchase
 * returns. The screen edits a header and line dataset; the saveRefusal methods return a message,
 * or an empty string when the bill may be stored. An audit then reaches auditExtras, which moves
 * the provider's balances through moveProvider and, where money changes hands, an account through
 * postCash. Both helpers throw on a missing row and open no transaction themselves, so they depend
 * on the caller's to undo the steps before them. An order feeds a bill through importOrder, which
 * closes the order and copies it in one transaction.
 */
#include "PurchaseBillsLogic.h"

#include "app/AppContext.h"
#include "app/PubDM.h"
#include "services/Guid.h"
#include "services/SerialNumbers.h"

#include <QSqlQuery>
#include <optional>

namespace korvane::warehouse {

namespace {

// The const_cast lets const checks such as isCashRefund and addGoodsRefusal read the header.
// Trimming makes a field of blanks count as empty in the refusals.
QString purchaseText(const BillEditorLogic& logic, const char* field)
{
    return const_cast<BillEditorLogic&>(logic).header().text(QString::fromLatin1(field)).trimmed();
}

// Opens an edit only when none is running, so a user's unfinished header changes are kept. The row
// is left in edit state; posting it is up to the caller.
void setPurchaseHeader(Dataset& header, const QList<QPair<QString, QVariant>>& values)
{
    if (!header.isEditing())
        header.edit();
    for (const auto& [field, value] : values)
        header.setValue(field, value);
}

// An empty amount and a zero such as "0.00" both count as nothing paid, so such a bill posts no
// cash.
bool paidSomething(const Dataset& header)
{
    const QString paid = header.text(QStringLiteral("CheckOutMoney")).trimmed();
    return !paid.isEmpty() && !Money::fromVariant(paid).isZero();
}

// The name need not be unique: the lowest ShowOrder wins, then the lowest CheckTypeID.
QString checkTypeId(Db& db, const QString& name)
{
    return db.scalar(QStringLiteral("SELECT CheckTypeID FROM CW_CheckoutType WHERE CheckTypeName"
                                    " = :n ORDER BY ShowOrder, CheckTypeID LIMIT 1"),
                     {{QStringLiteral("n"), name}})
        .toString();
}

// The account the header names, the stored number first among accounts of that name.
std::optional<CodeName> findHeaderAccount(Db& db, const Dataset& header)
{
    // The name decides and the stored number only breaks ties. With accounts 01 and 02 of the same
    // name and CwAccount 02, the CASE sorts 02 first; a stored number whose account has another
    // name is ignored.
    QSqlQuery q = db.query(
        QStringLiteral("SELECT AccountID, AccountName FROM CW_Account WHERE AccountName = :n"
                       " ORDER BY CASE WHEN AccountID = :id THEN 0 ELSE 1 END, AccountID LIMIT 1"),
        {{QStringLiteral("id"), header.text(QStringLiteral("CwAccount")).trimmed()},
         {QStringLiteral("n"), header.text(QStringLiteral("CwAccountName")).trimmed()}});
    if (!q.next())
        return std::nullopt;
    return CodeName{q.value(0).toString(), q.value(1).toString()};
}

// For the audit, where a missing account must stop the work: the throw keeps postCash from booking
// money without one.
CodeName headerAccount(Db& db, const Dataset& header)
{
    if (const auto a = findHeaderAccount(db, header))
        return *a;
    throw DbError(QStringLiteral("收支帐户不存在: %1").arg(header.text(QStringLiteral("CwAccountName"))));
}

// One cash movement of a purchase kind's audit: the account's balance and journal line,
// and the executed finance document beside them.
struct CashStep {
    // True when money comes into the account (a refund), false when it goes out (a payment);
    // amount itself is passed on without a sign change.
    bool moneyIn;
    Money amount;
    // opLog is only a prefix, postCash appends the bill number. documentCode draws the finance
    // document's serial, while journalCode is handed on to PostAccountMovement.
    QString typeId, typeName, keMuId, keMuName, opLog, documentCode, journalCode;
};

// Books one CashStep twice, as an account movement and as an executed finance document, with the
// same amount, direction and stamp so that the two agree. The account is looked up before anything
// is written. It must run inside the audit's transaction, since a failure at the document would
// otherwise leave the movement behind.
void postCash(AppContext& ctx, const Dataset& header, const CashStep& step,
              const FinanceStamp& stamp)
{
    Db& db = ctx.branch();
    const CodeName account = headerAccount(db, header);
    const QString billId = header.text(QStringLiteral("BillID"));
    AccountMovement m;
    m.accountId = account.id;
    m.moneyIn = step.moneyIn;
    m.amount = step.amount;
    m.typeId = step.typeId;
    m.typeName = step.typeName;
    m.opLog = step.opLog + billId;
    m.linkBillId = billId;
    m.journalCode = step.journalCode;
    m.hotelId = stamp.hotelId;
    m.hotelName = stamp.hotelName;
    m.operatorName = stamp.operatorName;
    m.when = stamp.when;
    // The movement goes first because the document takes its account name from the result.
    const PostedMovement posted = PostAccountMovement(db, m);
    ExecutedDocument d;
    d.billId = NextSerialToday(ctx, step.documentCode);
    d.typeId = step.typeId;
    d.typeName = step.typeName;
    d.keMuId = step.keMuId;
    d.keMuName = step.keMuName;
    d.moneyIn = step.moneyIn;
    d.amount = step.amount;
    d.accountId = account.id;
    d.accountName = posted.accountName;
    const QString kind = header.text(QStringLiteral("CheckOutTypeName"));
    d.checkTypeId = checkTypeId(db, kind);
    d.checkTypeName = kind;
    d.clientId = header.text(QStringLiteral("ProviderID"));
    d.clientName = header.text(QStringLiteral("ProviderName"));
    InsertExecutedDocument(db, d, stamp);
}

// The provider's balances by atomic increments; a provider deleted after it was chosen
// refuses the audit, which rolls back.
void moveProvider(Db& db, const QString& providerId, const QString& set, const Params& values)
{
    // The set text goes straight into the SQL, so it must be a fixed fragment whose amounts are
    // named parameters supplied in values. The parameter name p is taken by the provider number. A
    // row count other than 1 means the provider is gone.
    Params p = values;
    p.insert(QStringLiteral("p"), providerId);
    if (db.exec(QStringLiteral("UPDATE CK_Provider SET %1, BuyTimes = BuyTimes + 1"
                               " WHERE ProviderID = :p")
                    .arg(set),
                p) != 1)
        throw DbError(QStringLiteral("供应商不存在: %1").arg(providerId));
}

// Gives a named placeholder with its type, for example CAST(:sum AS NUMERIC(18,4)), so the balance
// arithmetic is done in decimals whatever type the bound value has.
QString numericParam(const char* name)
{
    return QStringLiteral("CAST(:%1 AS NUMERIC(18,4))").arg(QLatin1String(name));
}

} // namespace

QList<CodeName> cashAccounts(Db& db)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT AccountID, AccountName FROM CW_Account"
                                          " ORDER BY AccountID"));
    QList<CodeName> rows;
    while (q.next())
        rows << CodeName{q.value(0).toString(), q.value(1).toString()};
    return rows;
}

// Offers the kinds not marked as system plus the listed built-in ones. Without foreign cards the
// third slot is bound to XianJin again, which keeps the statement the same and adds no row.
QList<CodeName> purchasePaymentKinds(Db& db, bool withForeignCard)
{
    QSqlQuery q = db.query(
        QStringLiteral("SELECT CheckTypeID, CheckTypeName FROM CW_CheckoutType WHERE IsSystem = 'n'"
                       " OR CheckTypeID IN ('XianJin', 'ShuaKa', :w) ORDER BY ShowOrder, CheckTypeID"),
        {{QStringLiteral("w"), withForeignCard ? QStringLiteral("WaiBiShuaKa") : QStringLiteral("XianJin")}});
    QList<CodeName> rows;
    while (q.next())
        rows << CodeName{q.value(0).toString(), q.value(1).toString()};
    return rows;
}

// Open means isAudit is 'n'. importOrder sets it to 'y', so an imported order drops out of this
// list.
QList<OpenOrder> openPurchaseOrders(Db& db)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT BillID, ProviderName, LinkOperator, BzOperator,"
                                          " BzDate FROM CK_GoodsChange WHERE BillType = 'CGDD'"
                                          " AND isAudit = 'n' ORDER BY BillID"));
    QList<OpenOrder> rows;
    while (q.next())
        rows << OpenOrder{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString()};
    return rows;
}

// ---- purchase order

void PurchaseOrderLogic::fillNewHeader()
{
    header().setValue(QStringLiteral("BzDate"), today());
}

QStringList PurchaseOrderLogic::fallbackPriceFields() const
{
    return {QStringLiteral("nowavgprice"), QStringLiteral("nowbuyprice")};
}

// Only the picker insists on a provider; goods added another way pass here and meet the provider
// check in saveRefusal.
QString PurchaseOrderLogic::addGoodsRefusal(bool picker) const
{
    if (picker && purchaseText(*this, "ProviderName").isEmpty())
        return QStringLiteral("请先选择供应商!");
    return {};
}

QString PurchaseOrderLogic::saveRefusal()
{
    if (purchaseText(*this, "ProviderName").isEmpty())
        return QStringLiteral("请选择供应商!");
    if (purchaseText(*this, "CheckOutTypeName").isEmpty())
        return QStringLiteral("请输入结算方式!");
    return {};
}

// The line being edited and then the header are posted before the lines are stamped, so
// StampBillLines runs after the pending edits, all within one writeBill call.
void PurchaseOrderLogic::save()
{
    writeBill([this] {
        postLine();
        if (header().isEditing())
            header().post();
        engine().StampBillLines(header().text(QStringLiteral("BillID")),
                                header().text(QStringLiteral("HotelID")));
    });
}

// ---- purchase bill

FinanceStamp PurchaseLogic::stamp() const
{
    // The cast is needed because this const method calls accessors of the non-const object. The
    // time is read once here, so the account movement and its finance document carry the same
    // moment.
    auto& self = const_cast<PurchaseLogic&>(*this);
    return {self.operatorValue(QStringLiteral("HotelID")),
            self.operatorValue(QStringLiteral("HotelName")),
            self.operatorValue(QStringLiteral("EmployeName")), self.ctx().clock().now()};
}

// Closes the order, copies its header fields and lines into the current bill and recomputes the
// totals, all in one transaction. NotOpen is returned when the number matches no unaudited
// purchase order, before anything is copied. Lines already on the bill stay and the order's are
// appended, while the copied header fields overwrite the bill's.
PurchaseLogic::ImportResult PurchaseLogic::importOrder(const QString& orderId)
{
    // A new bill is stored first, so a failed import leaves it as it was on screen.
    postPending();
    Db& db = ctx().branch();
    const QString billId = header().text(QStringLiteral("BillID"));
    try {
        Db::Transaction tx(db);
        holdOpenBill();
        // The condition on isAudit makes this update the claim on the order: of two imports of the
        // same order only one can change the row, and the other gets NotOpen. Checking first and
        // updating later would let both through.
        if (db.exec(QStringLiteral("UPDATE CK_GoodsChange SET isAudit = 'y' WHERE BillID = :o"
                                   " AND BillType = 'CGDD' AND isAudit = 'n'"),
                    {{QStringLiteral("o"), orderId}}) != 1)
            return ImportResult::NotOpen;
        // This list builds the SELECT and also names the target fields, so column i and field i
        // match. A field added here must exist under the same name in both places.
        const QStringList copied{"LinkOperator", "BzOperator", "ProviderID", "ProviderName",
                                 "BzDate",       "BzAddress",  "BzPhone",    "CheckOutTypeName",
                                 "YsBillID",     "memo"};
        QSqlQuery h = db.query(QStringLiteral("SELECT %1 FROM CK_GoodsChange WHERE BillID = :o")
                                   .arg(copied.join(QStringLiteral(", "))),
                               {{QStringLiteral("o"), orderId}});
        // The row is there without a check, since the update above has just matched it in this
        // transaction.
        h.next();
        header().edit();
        for (int i = 0; i < copied.size(); ++i)
            header().setValue(copied[i], h.value(i));
        h.finish();
        header().post();
        const QStringList lineFields{"GoodsID", "GoodsName",    "GoodsTypeID", "isGoodsCleft",
                                     "InUnitID", "InToKcBL",    "InRealNumber", "InPrice",
                                     "UnitID",  "RealNumber",   "Price",       "AgioRate",
                                     "TaxRate"};
        QSqlQuery l = db.query(QStringLiteral("SELECT %1 FROM CK_GoodsChangeDetail WHERE BillID ="
                                              " :o ORDER BY ShowOrder")
                                   .arg(lineFields.join(QStringLiteral(", "))),
                               {{QStringLiteral("o"), orderId}});
        // The lines are buffered and the query finished before the first append, so no read is
        // left open while the bill's lines are being posted.
        QList<QVariantList> orderLines;
        while (l.next()) {
            QVariantList row;
            for (int i = 0; i < lineFields.size(); ++i)
                row << l.value(i);
            orderLines << row;
        }
        l.finish();
        for (const QVariantList& row : orderLines) {
            lines().append();
            for (int i = 0; i < lineFields.size(); ++i)
                lines().setValue(lineFields[i], row[i]);
            // Set after the copied fields to make the line the bill's own: a fresh key, this
            // bill's number, and zero linked and returned quantities. LinkBillID keeps the way
            // back to the order.
            const QList<QPair<QString, QVariant>> values{
                {QStringLiteral("OpLsh"), NewGuidKey()},
                {QStringLiteral("BillID"), billId},
                {QStringLiteral("BillMemo"), importedLineMemo()},
                {QStringLiteral("CreateDate"), header().text(QStringLiteral("CreateDate"))},
                {QStringLiteral("LinkBillID"), orderId},
                {QStringLiteral("LinkNumber"), Money().toSqlValue()},
                {QStringLiteral("OldReturnNumber"), Money().toSqlValue()},
                {QStringLiteral("isTransfer"), QStringLiteral("n")},
                {QStringLiteral("memo"), QStringLiteral("订单号:") + orderId}};
            for (const auto& [field, value] : values)
                lines().setValue(field, value);
            // Runs on the filled row and before the post, so whatever it sets is stored with the
            // line.
            applyLineRules();
            lines().post();
        }
        // Needs the lines posted, and stays before the commit so that totals and lines are stored
        // together.
        recomputeTotals();
        tx.commit();
    } catch (...) {
        // What the datasets hold went ahead of the rolled-back database.
        if (lines().isEditing())
            lines().cancel();
        // By now the transaction object has been destroyed by stack unwinding, so the reload reads
        // the state after the rollback. Open edits are cancelled first, then the bill is found
        // again by the number saved at the start, and its lines are reloaded. The error still
        // reaches the caller.
        if (header().isEditing())
            header().cancel();
        header().refresh();
        header().locate(QStringLiteral("BillID"), billId);
        ReloadBillLines();
        throw;
    }
    return ImportResult::Imported;
}

// Settles the bill with the provider. With a sum of 1000 and 300 paid, isCheckOut becomes 'n',
// NowMoney rises by 700, BuyMoney by 1000, and 300 leaves the account. With 1000 paid it becomes
// 'y' and NowMoney does not change.
void PurchaseLogic::auditExtras()
{
    Dataset& h = header();
    const Money sum = h.money(QStringLiteral("SumMoney"));
    const bool paid = paidSomething(h);
    const Money paidMoney = paid ? h.money(QStringLiteral("CheckOutMoney")) : Money();
    if (!h.isEditing())
        h.edit();
    h.setValue(QStringLiteral("isCheckOut"), sum == paidMoney ? QStringLiteral("y")
                                                              : QStringLiteral("n"));
    h.setValue(QStringLiteral("isTransfer"), auditedUploadMark());
    h.post();
    moveProvider(ctx().branch(), h.text(QStringLiteral("ProviderID")),
                 QStringLiteral("NowMoney = NowMoney + %1 - %2, BuyMoney = BuyMoney + %1")
                     .arg(numericParam("sum"), numericParam("paid")),
                 {{QStringLiteral("sum"), sum.toSqlValue()},
                  {QStringLiteral("paid"), paidMoney.toSqlValue()}});
    // An unpaid bill skips this, so it can be audited without naming an account.
    if (paid)
        postCash(ctx(), h,
                 {false, paidMoney, QStringLiteral("CGFK"), QStringLiteral("采购付款"),
                  QStringLiteral("00060001"), QStringLiteral("现款采购"), paymentLogPrefix(),
                  QStringLiteral("SZ"), QStringLiteral("RJZ")},
                 stamp());
}

// ---- direct purchase

void DirectPurchaseLogic::fillNewHeader()
{
    header().setValue(QStringLiteral("isProduce"), QStringLiteral("CPBM"));
    header().setValue(QStringLiteral("InvoiceType"), QStringLiteral(""));
    header().setValue(QStringLiteral("BzDate"), QStringLiteral(""));
}

QString DirectPurchaseLogic::saveRefusal()
{
    // The first missing entry decides the message. The department is tested through WarehouseName
    // because setDepartment stores it in the warehouse fields.
    if (purchaseText(*this, "WarehouseName").isEmpty())
        return QStringLiteral("请选择出品部门!");
    if (purchaseText(*this, "LinkOperator").isEmpty())
        return QStringLiteral("请选择领料人!");
    if (purchaseText(*this, "ProviderName").isEmpty())
        return QStringLiteral("请选择供应商!");
    // The payment checks of the purchase bill (provider and place are checked above).
    return BillEditorLogic::saveRefusal();
}

void DirectPurchaseLogic::setDepartment(const QString& id, const QString& name)
{
    setPurchaseHeader(header(), {{QStringLiteral("WarehouseID"), id},
                         {QStringLiteral("WarehouseName"), name},
                         {QStringLiteral("isProduce"), QStringLiteral("CPBM")}});
}

// ---- purchase return

bool PurchaseReturnLogic::isCashRefund() const
{
    // Any mode other than credit counts as cash, a blank one included, so a bill without a mode
    // has to name a payment kind and an account.
    return purchaseText(*this, "CwTuiKuanMode") != creditRefund();
}

void PurchaseReturnLogic::setRefundMode(const QString& mode)
{
    setPurchaseHeader(header(), {{QStringLiteral("CwTuiKuanMode"), mode}});
}

void PurchaseReturnLogic::fillNewHeader()
{
    header().setValue(QStringLiteral("CwTuiKuanMode"), cashRefund());
    header().setValue(QStringLiteral("InvoiceType"), QStringLiteral(""));
}

void PurchaseReturnLogic::fillNewLine(const QVariantMap& goods)
{
    // The average price is used when it is above zero, otherwise the last known buying price: an
    // average of 0 and a nowbuyprice of 12.5 give 12.5.
    Money price = Money::fromVariant(goods.value("nowavgprice"));
    if (price <= Money())
        price = Money::fromVariant(goods.value("nowbuyprice"));
    const QString one = Money::fromInt(1).toSqlValue().toString();
    lines().setValue(QStringLiteral("UnitID"), goods.value("unitid"));
    lines().setValue(QStringLiteral("InUnitID"), goods.value("unitid"));
    // A return is counted in the goods' own unit, so the conversion rate is 1 and the
    // purchase-side fields start equal to the plain ones.
    lines().setValue(QStringLiteral("InToKcBL"), one);
    lines().setValue(QStringLiteral("RealNumber"), one);
    lines().setValue(QStringLiteral("InRealNumber"), one);
    lines().setValue(QStringLiteral("Price"), price.toSqlValue());
    lines().setValue(QStringLiteral("InPrice"), price.toSqlValue());
}

// Keeps the In fields as copies of the plain ones after an edit, so unit, price and quantity must
// be changed in UnitID, Price and RealNumber; a change to the In fields is overwritten. Price 10,
// RealNumber 3 and AgioRate 0.9 give a SumMoney of 27.
void PurchaseReturnLogic::applyLineRules()
{
    Dataset& l = lines();
    l.setValue(QStringLiteral("InUnitID"), l.value(QStringLiteral("UnitID")));
    l.setValue(QStringLiteral("InToKcBL"), Money::fromInt(1).toSqlValue());
    l.setValue(QStringLiteral("InPrice"), l.value(QStringLiteral("Price")));
    l.setValue(QStringLiteral("InRealNumber"), l.value(QStringLiteral("RealNumber")));
    l.setValue(QStringLiteral("SumMoney"), l.money(QStringLiteral("Price"))
                                               .times(l.money(QStringLiteral("RealNumber")))
                                               .times(l.money(QStringLiteral("AgioRate")))
                                               .toSqlValue());
}

QString PurchaseReturnLogic::addGoodsRefusal(bool picker) const
{
    // Reuses the base refusal with the wording of the return warehouse; an empty answer stays
    // empty, so permission passes through.
    if (!picker)
        return BillEditorLogic::addGoodsRefusal(false).replace(QStringLiteral("进货仓"),
                                                               QStringLiteral("退货仓"));
    if (purchaseText(*this, "ProviderName").isEmpty())
        return QStringLiteral("请先选择供应商!");
    if (purchaseText(*this, "WarehouseName").isEmpty())
        return QStringLiteral("请先选择退货仓!");
    return {};
}

// More than a check: once nothing is refused it also writes the header, while a refusal returns
// before any field is touched. It therefore has to run before the header is posted.
QString PurchaseReturnLogic::saveRefusal()
{
    if (purchaseText(*this, "ProviderName").isEmpty())
        return QStringLiteral("请选择供应商!");
    if (purchaseText(*this, "WarehouseName").isEmpty())
        return QStringLiteral("请选择退货仓!");
    if (isCashRefund()) {
        if (purchaseText(*this, "CheckOutTypeName").isEmpty())
            return QStringLiteral("请选择收款方式!");
    }
    const auto account = findHeaderAccount(ctx().branch(), header());
    if (isCashRefund() && !account)
        return QStringLiteral("请选择收款帐户!");
    // Cash takes the number found for the account name, replacing a stale one; credit clears it.
    // The account is dereferenced only for cash, where a missing one has already been refused.
    const QString accountId = isCashRefund() ? account->id : QString();
    setPurchaseHeader(header(), {{QStringLiteral("isTransfer"), QStringLiteral("n")},
                         {QStringLiteral("CwAccount"), accountId}});
    return {};
}

// Takes the returned goods off the provider's purchases. For a return of 200 on credit, BuyMoney
// and NowMoney fall by 200, YfkTxkMoney rises by 200 and no account moves. For cash, only BuyMoney
// falls by 200, NowMoney stays, and the account receives 200.
void PurchaseReturnLogic::auditExtras()
{
    Dataset& h = header();
    const Money sum = h.money(QStringLiteral("SumMoney"));
    const QString provider = h.text(QStringLiteral("ProviderID"));
    const Params p{{QStringLiteral("sum"), sum.toSqlValue()}};
    if (!isCashRefund()) {
        moveProvider(ctx().branch(), provider,
                     QStringLiteral("BuyMoney = BuyMoney - %1, NowMoney = NowMoney - %1,"
                                    " YfkTxkMoney = YfkTxkMoney + %1")
                         .arg(numericParam("sum")),
                     p);
        return;
    }
    moveProvider(ctx().branch(), provider,
                 QStringLiteral("BuyMoney = BuyMoney - %1").arg(numericParam("sum")), p);
    const QString hotel = operatorValue(QStringLiteral("HotelID"));
    // The refund is booked for the whole SumMoney, as money in. The serial and journal codes start
    // with the hotel number, so HotelID 01 gives 01SZ and 01RJZ.
    postCash(ctx(), h,
             {true, sum, QStringLiteral("CGTXK"), QStringLiteral("采购退货退现款"),
              QStringLiteral("00060006"), QStringLiteral("现款退货"),
              QStringLiteral("采购退货供应商退现款,单号:"), hotel + QStringLiteral("SZ"),
              hotel + QStringLiteral("RJZ")},
             {hotel, operatorValue(QStringLiteral("HotelName")),
              operatorValue(QStringLiteral("EmployeName")), ctx().clock().now()});
}

} // namespace korvane::warehouse
