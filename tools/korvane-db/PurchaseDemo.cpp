/*
 * Creates six purchasing bills and carries the audited ones through to stock, supplier balances
 * and the cash account. loadPurchaseDemoRows chooses the suppliers and describes each bill, and
 * addPurchase writes it: head, lines, totals, then stock posting, supplier figures and, where cash
 * moves, an account movement with its executed document. Each step reads what the one before has
 * stored, so their order matters. A running key shared by all the bills keeps the line ids
 * distinct.
 */
#include "PurchaseDemo.h"

#include "backoffice/finance/FinanceDocument.h"
#include "backoffice/warehouse/StockPosting.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "services/SerialNumbers.h"

#include <QDateTime>
#include <QSqlQuery>

namespace korvane::dbtool {

namespace {

struct PurchaseLine {
    const char* goods;
    int units; // purchase units (stock units on a return)
    // Price per unit as counted in units, so a purchase price is later divided down to the stock
    // unit.
    double unitPrice;
};

// Describes one bill before it is written. The trailing members have defaults, so a bill that
// names none of them is unpaid, has no refund mode and is audited.
struct Purchase {
    const char *type, *serial, *memo;
    QString provider, providerName, place, placeName;
    QList<PurchaseLine> lines;
    int paid = 0;              // CheckOutMoney; a return's refund is its whole amount
    const char* refund = "";   // a return's settlement
    bool audited = true;
};

// Supplies the calendar date and the operator details for all the bills. Finance entries are
// stamped at 10:30 on that date.
struct DemoClock {
    QDate today;
    QString root;
    QString day() const { return today.toString(QStringLiteral("yyyy-MM-dd")); }
    FinanceStamp stamp() const
    {
        return {root, QStringLiteral("总店"), QStringLiteral("王仓管"),
                QDateTime(today, QTime(10, 30))};
    }
};

// Writes one bill and returns its id. The caller's key is advanced by one per line, so the same
// variable must be passed for every bill or line ids would repeat.
QString addPurchase(Db& db, const DemoClock& c, const Purchase& p, int& key)
{
    // CT marks a return, which reverses the stock direction, the supplier totals and the cash flow
    // below.
    const bool back = qstrcmp(p.type, "CT") == 0;
    const QString id = nextSerial(db, c.root + QString::fromLatin1(p.serial), c.today, 4);
    // The head goes in as unaudited and without goods totals, because those are summed from the
    // lines afterwards.
    db.exec(QStringLiteral(
                "INSERT INTO CK_GoodsChange (BillID, BillType, BillMemo, HotelID, HotelName,"
                " CreateDate, CreateTime, Operator, isAudit, Auditor, AuditDate, WarehouseID,"
                " WarehouseName, ProviderID, ProviderName, InvoiceType, LimitDate, BzOperator,"
                " CheckOutTypeName, CwAccount, CwAccountName, CheckOutMoney, CwTuiKuanMode,"
                " isProduce, LinkOperator, BzDate, BzPhone) VALUES (:b, :t, :m, :h, '总店', :d,"
                " '10:00:00', '王仓管', 'n', '王仓管', :d, :w, :wn, :p, :pn, '收据', :d, '李采购',"
                " '刷卡', '080000002', '工商银行', :paid, :mode, :prod, :link, :d, '13905710003')"),
            {{"b", id}, {"t", QString::fromLatin1(p.type)}, {"m", QString::fromUtf8(p.memo)},
             {"h", c.root}, {"d", c.day()}, {"w", p.place}, {"wn", p.placeName},
             {"p", p.provider}, {"pn", p.providerName}, {"paid", p.paid},
             {"mode", QString::fromUtf8(p.refund)},
             {"prod", qstrcmp(p.type, "ZBD") == 0 ? QStringLiteral("CPBM") : QStringLiteral("n")},
             {"link", qstrcmp(p.type, "ZBD") == 0 ? QStringLiteral("张厨师") : QStringLiteral("陈业务")}});
    // Lines are built from the CK_Goods row, so a goods id that is not there adds no line and
    // raises no error. Purchases are converted to stock units with InToKcBL: if that were 24, then
    // 5 units at 48 would give a stock quantity of 120 at price 2, with the sum still 240. Returns
    // are already in stock units and use a ratio of 1.
    for (const PurchaseLine& l : p.lines)
        db.exec(QStringLiteral(
                    "INSERT INTO CK_GoodsChangeDetail (OpLsh, BillID, GoodsID, GoodsName, GoodsTypeID,"
                    " isGoodsCleft, BillMemo, CreateDate, UnitID, InUnitID, InToKcBL, InRealNumber,"
                    " InPrice, RealNumber, Price, AgioRate, TaxRate, SumMoney, LinkNumber,"
                    " OldReturnNumber, HotelID) SELECT :k, :b, GoodsID, GoodsName, GoodsTypeID,"
                    " isGoodsCleft, :m, :d, UnitID, CASE WHEN :back = 1 THEN UnitID ELSE InUnitID END,"
                    " CASE WHEN :back = 1 THEN 1 ELSE InToKcBL END, :q, :pr,"
                    " :q * CASE WHEN :back = 1 THEN 1 ELSE InToKcBL END,"
                    " :pr / CASE WHEN :back = 1 OR InToKcBL = 0 THEN 1 ELSE InToKcBL END, 1, 0,"
                    " :q * :pr, 0, 0, :h FROM CK_Goods WHERE GoodsID = :g"),
                {{"k", QStringLiteral("DEMOPUR%1").arg(++key, 4, 10, QLatin1Char('0'))},
                 {"b", id}, {"m", QString::fromUtf8(p.memo)}, {"d", c.day()}, {"back", back ? 1 : 0},
                 {"q", l.units}, {"pr", l.unitPrice}, {"h", c.root},
                 {"g", QString::fromLatin1(l.goods)}});
    // Adding up the stored lines keeps the head equal to its details; a bill without lines gets 0.
    const Money sum = Money::fromVariant(db.scalar(
        QStringLiteral("SELECT COALESCE(SUM(SumMoney), 0) FROM CK_GoodsChangeDetail WHERE BillID = :b"),
        {{"b", id}}));
    // The bill counts as settled only when the paid amount equals the sum exactly. Paying 300 on 5
    // x 48 + 3 x 60 = 420 leaves it 'n'.
    db.exec(QStringLiteral("UPDATE CK_GoodsChange SET SumMoney = :s, GoodsMoney = :s,"
                           " isCheckOut = :co WHERE BillID = :b"),
            {{"s", sum.toSqlValue()}, {"co", sum == Money::fromInt(p.paid) ? "y" : "n"}, {"b", id}});
    // An open order ends here, with no effect on stock, the supplier's figures or cash.
    if (!p.audited)
        return id;

    // Opened after the totals were updated, so the posting works on a head that already has its
    // final sums.
    Dataset head(&db);
    head.setUpdateTarget(QStringLiteral("CK_GoodsChange"), {QStringLiteral("BillID")});
    head.open(QStringLiteral("SELECT * FROM CK_GoodsChange WHERE BillID = :b"), {{"b", id}});
    warehouse::StockPosting engine(db, c.day());
    engine.PostStockBill(head, back ? QStringLiteral("out") : QStringLiteral("in"));
    engine.StampBillLines(id, c.root);

    // A return refunds its whole sum whatever p.paid holds.
    const Money paid = back ? sum : Money::fromInt(p.paid);
    // The refund text is compared in full, so the literal in the bill description must match this
    // one character for character.
    const bool credit = back && QString::fromUtf8(p.refund) == QStringLiteral("退款转入结余款");
    // A purchase raises the supplier's balance by the unpaid part: 420 less 300 adds 120. A return
    // lowers BuyMoney but still counts as one more transaction. Only a return kept as credit
    // touches the balances, so a credit of 10 takes 10 off NowMoney and adds 10 to YfkTxkMoney.
    if (!back)
        db.exec(QStringLiteral("UPDATE CK_Provider SET NowMoney = NowMoney + :s - :paid, BuyMoney ="
                               " BuyMoney + :s, BuyTimes = BuyTimes + 1 WHERE ProviderID = :p"),
                {{"s", sum.toSqlValue()}, {"paid", paid.toSqlValue()}, {"p", p.provider}});
    else
        db.exec(QStringLiteral("UPDATE CK_Provider SET BuyMoney = BuyMoney - :s, BuyTimes = BuyTimes"
                               " + 1, NowMoney = NowMoney - :c, YfkTxkMoney = YfkTxkMoney + :c"
                               " WHERE ProviderID = :p"),
                {{"s", sum.toSqlValue()}, {"c", (credit ? sum : Money()).toSqlValue()},
                 {"p", p.provider}});
    // Credit needs its own test because paid holds the full sum for any return, although no cash
    // moves in that case.
    if (paid.isZero() || credit)
        return id;
    AccountMovement m;
    m.accountId = QStringLiteral("080000002");
    m.moneyIn = back;
    m.amount = paid;
    m.typeId = back ? QStringLiteral("CGTXK") : QStringLiteral("CGFK");
    m.typeName = back ? QStringLiteral("采购退货退现款") : QStringLiteral("采购付款");
    m.opLog = (back ? QStringLiteral("采购退货供应商退现款,单号:")
                    : qstrcmp(p.type, "ZBD") == 0 ? QStringLiteral("直拨支出,单号:")
                                                  : QStringLiteral("采购支出,单号:")) + id;
    // Ties the account movement to the purchase bill, whose number also ends the log text.
    m.linkBillId = id;
    m.journalCode = back ? c.root + QStringLiteral("RJZ") : QStringLiteral("RJZ");
    const FinanceStamp s = c.stamp();
    m.hotelId = s.hotelId;
    m.hotelName = s.hotelName;
    m.operatorName = s.operatorName;
    m.when = s.when;
    PostAccountMovement(db, m);
    ExecutedDocument d;
    // The executed document has its own serial, separate from the purchase bill's. It repeats the
    // type, account, amount and direction of the movement so that the two records agree.
    d.billId = nextSerial(db, back ? c.root + QStringLiteral("SZ") : QStringLiteral("SZ"), c.today, 4);
    d.typeId = m.typeId;
    d.typeName = m.typeName;
    d.keMuId = back ? QStringLiteral("00060006") : QStringLiteral("00060001");
    d.keMuName = back ? QStringLiteral("现款退货") : QStringLiteral("现款采购");
    d.moneyIn = back;
    d.amount = paid;
    d.accountId = m.accountId;
    d.accountName = QStringLiteral("工商银行");
    d.checkTypeId = QStringLiteral("ShuaKa");
    d.checkTypeName = QStringLiteral("刷卡");
    d.clientId = p.provider;
    d.clientName = p.providerName;
    InsertExecutedDocument(db, d, s);
    return id;
}

} // namespace

void loadPurchaseDemoRows(Db& db, const QString& root, const QDate& today)
{
    // The first supplier by id is treated as the fresh-food one and the second as the drinks one.
    QSqlQuery q = db.query(QStringLiteral("SELECT ProviderID, ProviderName FROM CK_Provider"
                                          " ORDER BY ProviderID LIMIT 2"));
    QList<std::pair<QString, QString>> providers;
    while (q.next())
        providers << std::pair{q.value(0).toString(), q.value(1).toString()};
    q.finish();
    // With fewer than two suppliers no bill at all is written, and the caller is not told.
    if (providers.size() < 2)
        return;
    // These names are references into providers, so the list must stay unchanged while the bills
    // are added.
    const auto& [fresh, freshName] = providers[0];
    const auto& [drinks, drinksName] = providers[1];
    const DemoClock c{today, root};
    const QString store = QStringLiteral("001"), storeName = QStringLiteral("总仓");
    int key = 0;
    // Ordered for the weekend, not yet delivered.
    addPurchase(db, c,
                {"CGDD", "CGDD", "订单", fresh, freshName, QString(), QString(),
                 {{"CF002", 4, 105}, {"CF003", 2, 380}}, 0, "", false},
                key);
    // Delivered and partly paid in cash; the rest is owed.
    addPurchase(db, c,
                {"CG", "CG", "采购单", drinks, drinksName, store, storeName,
                 {{"YL001", 5, 48}, {"YL002", 3, 60}}, 300},
                key);
    // Paid in full: 3 x 380 = 1140, so this bill is stored as settled and leaves no debt.
    addPurchase(db, c,
                {"CG", "CG", "采购单", fresh, freshName, store, storeName,
                 {{"CF003", 3, 380}}, 1140},
                key);
    // A direct delivery names the kitchen as its place instead of the store. It comes to 20 x 3.5
    // = 70, of which 30 is paid and 40 stays owed.
    addPurchase(db, c,
                {"ZBD", "NL", "直拨单", fresh, freshName, QStringLiteral("CP01"),
                 QStringLiteral("厨房"), {{"CF009", 20, 3.5}}, 30},
                key);
    // Two cases of spoilt drinks went back: one refunded in cash, one kept as credit.
    addPurchase(db, c,
                {"CT", "CT", "退货单", drinks, drinksName, store, storeName, {{"YL001", 2, 8}}, 0,
                 "供应商退现款"},
                key);
    // Returns follow the purchases of the same goods. The return above brings 2 x 8 = 16 back to
    // the account, while this one adds 1 x 10 = 10 to the supplier's credit.
    addPurchase(db, c,
                {"CT", "CT", "退货单", drinks, drinksName, store, storeName, {{"YL002", 1, 10}}, 0,
                 "退款转入结余款"},
                key);
}

} // namespace korvane::dbtool
