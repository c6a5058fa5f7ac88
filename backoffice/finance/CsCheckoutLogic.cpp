/*
 * Lists the branch's audited, unpaid purchase bills and books a payment to one provider over them.
 * PlaymentLogic fills the lists, CsCheckoutLogic handles the payment. Its open() must come first,
 * as it sets the provider, the document number and the ticks. SumChosenPurchaseBills() rereads
 * bills and prepayment into m_bills and m_totals, which stand for what the operator sees.
 * AllocatePurchasePayment() reads them once more, stops if they differ, and otherwise writes
 * bills, provider, finance document and account movement in one transaction.
 */
#include "CsCheckoutLogic.h"

#include "WindowTicks.h"
#include "FinanceDocument.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "services/SerialNumbers.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace korvane::finance {

namespace {

// Half a unit of the fourth decimal, the last one NUMERIC(18,4) keeps: two amounts closer than
// this are equal to four places. It is pasted into the SQL as text, hence a string.
const char* const kPaymentSlack = "0.00005";

// After the columns a SELECT of its own puts first (the payment window's tick).
const char* const kBillColumns =
    " BillID, BillType, ProviderID, ProviderName, SumMoney, COALESCE(CheckOutMoney, 0) AS"
    " CheckOutMoney, SumMoney - COALESCE(CheckOutMoney, 0) AS YingFuMoney, SumMoney -"
    " COALESCE(CheckOutMoney, 0) AS YfkMoney, LimitDate, LinkOperator, Operator, BzOperator,"
    " CreateDate, Memo FROM CK_GoodsChange WHERE BillType IN ('CG', 'ZBD') AND isAudit = 'y'"
    " AND isCheckOut = 'n'";

// Marks a failure caused by data that changed since it was read, which asks for a reload. As a
// DbError it must be caught before the general handler, or that handler would take it.
class PaymentListChanged : public DbError {
public:
    using DbError::DbError;
};

} // namespace

SystemAccount PurchaseAccount(const FinanceWho& who, const QDate& today)
{
    return {QStringLiteral("CKCG"),
            QStringLiteral("仓库采购"),
            QStringLiteral("仓库采购结算"),
            who.hotelId,
            who.operatorName,
            today,
            false};
}

// ---- payables list

PlaymentLogic::PlaymentLogic(Db& branch) : qryBills(&branch), m_db(branch) {}

QList<PlaymentLogic::Provider> PlaymentLogic::providers()
{
    QList<Provider> list;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT ProviderID, ProviderName FROM CK_Provider"
                                            " ORDER BY ProviderID"));
    while (q.next())
        list.append({q.value(0).toString(), q.value(1).toString()});
    return list;
}

void PlaymentLogic::openOverdue(const QDate& today)
{
    // A bill without a due date is never overdue.
    qryBills.open(QStringLiteral("SELECT") + QLatin1String(kBillColumns) +
                      QStringLiteral(" AND LimitDate <> '' AND LimitDate < :d ORDER BY LimitDate,"
                                     " BillID"),
                  {{QStringLiteral("d"), today.toString(QStringLiteral("yyyy-MM-dd"))}});
}

void PlaymentLogic::openPayables(const QDate& from, const QDate& to, const QString& providerId)
{
    Params p{{QStringLiteral("f"), from.toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("t"), to.toString(QStringLiteral("yyyy-MM-dd"))}};
    QString sql = QStringLiteral("SELECT") + QLatin1String(kBillColumns) +
                  QStringLiteral(" AND CreateDate >= :f AND CreateDate <= :t");
    // An empty id means all providers; the parameter is added together with its condition so that
    // the two always match.
    if (!providerId.isEmpty()) {
        sql += QStringLiteral(" AND ProviderID = :p");
        p.insert(QStringLiteral("p"), providerId);
    }
    qryBills.open(sql + QStringLiteral(" ORDER BY BillID"), p);
}

// ---- purchase payment

CsCheckoutLogic::CsCheckoutLogic(Db& branch, FinanceWho who)
    : qryBills(&branch), m_db(branch), m_who(std::move(who))
{
}

bool CsCheckoutLogic::open(const QString& providerId, const QString& providerName,
                           const QDate& today)
{
    m_providerId = providerId;
    m_providerName = providerName;
    // Tested before ticks and number are touched: for a deleted provider no serial number is
    // drawn.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CK_Provider WHERE ProviderID = :p"),
                    {{QStringLiteral("p"), providerId}})
            .toInt() == 0)
        return false;
    // Every open bill starts chosen; the ticks stay in this window, not in the bill rows
    // that every station shares.
    m_unchosen.clear();
    // Drawn once here and used by AllocatePurchasePayment() as the number of the document, so a
    // further payment needs a new open() to get another one.
    m_billId = nextSerial(m_db, m_who.hotelId, today, 4);
    SumChosenPurchaseBills();
    return true;
}

void CsCheckoutLogic::listBills()
{
    // The grid's tick column comes from this window's choices, each bill bound.
    Params params{{QStringLiteral("p"), m_providerId}};
    const QString chosen = finance::TickedColumn(QStringLiteral("BillID"), m_unchosen, params);
    qryBills.open(QStringLiteral("SELECT %1 AS Chosen,").arg(chosen) + QLatin1String(kBillColumns) +
                      QStringLiteral(" AND ProviderID = :p ORDER BY BillID"),
                  params);
    // Rebuilt in the order of the query, by BillID. AllocatePurchasePayment() compares two such
    // lists position by position and would see a change where there is none if the order varied.
    m_bills.clear();
    for (int r = 0; r < qryBills.rowCount(); ++r) {
        PurchaseBill b;
        b.billId = qryBills.valueAt(r, QStringLiteral("BillID")).toString();
        b.sumMoney = Money::fromVariant(qryBills.valueAt(r, QStringLiteral("SumMoney")));
        b.checkOutMoney = Money::fromVariant(qryBills.valueAt(r, QStringLiteral("CheckOutMoney")));
        b.chosen = !m_unchosen.contains(b.billId);
        m_bills.append(b);
    }
}

void CsCheckoutLogic::setChosen(const QString& billId, bool chosen)
{
    // Remembers the unticked bills, not the ticked ones, so a bill that first appears in a later
    // read counts as chosen. m_bills and the totals keep their old state until
    // SumChosenPurchaseBills() runs.
    if (chosen)
        m_unchosen.remove(billId);
    else
        m_unchosen.insert(billId);
}

PurchaseTotals CsCheckoutLogic::SumChosenPurchaseBills()
{
    // Reads the list first, so the sum rests on fresh rows and current ticks. A bill of 100 with
    // 30 paid and an untouched one of 50 give chosen 120; with a prepayment of 20, payable() is
    // 100.
    listBills();
    m_totals = {};
    for (const PurchaseBill& b : std::as_const(m_bills)) {
        if (b.chosen)
            m_totals.chosen += b.open();
    }
    m_totals.prepayment = Money::fromVariant(
        m_db.scalar(QStringLiteral("SELECT YfkTxkMoney FROM CK_Provider WHERE ProviderID = :p"),
                    {{QStringLiteral("p"), m_providerId}}));
    return m_totals;
}

PaymentOutcome CsCheckoutLogic::AllocatePurchasePayment(const PaymentForm& form,
                                                        const QDateTime& now)
{
    PaymentOutcome out;
    // Copied before the reread, which overwrites m_bills and m_totals and would leave nothing to
    // compare with.
    const QList<PurchaseBill> shown = m_bills;
    const Money shownPrepayment = m_totals.prepayment;
    try {
        SumChosenPurchaseBills();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("采购付款"), e);
        out.message = QStringLiteral("付款失败!");
        return out;
    }
    // Another station paid some of these bills, or the provider's prepayment moved, after
    // they were shown: the operator pays only over what is on the screen.
    auto same = [](const PurchaseBill& a, const PurchaseBill& b) {
        return a.billId == b.billId && a.checkOutMoney == b.checkOutMoney &&
               a.sumMoney == b.sumMoney;
    };
    // The four-iterator form also reports lists of different length, so a bill added or gone
    // counts as a change. The fresh values are already in the members here, and reload tells the
    // window to show them.
    if (!std::equal(shown.begin(), shown.end(), m_bills.begin(), m_bills.end(), same) ||
        m_totals.prepayment != shownPrepayment) {
        out.message = QStringLiteral("付款失败!");
        out.reload = true;
        return out;
    }
    bool number = false;
    const Money paid = Money::fromString(form.paid.trimmed(), &number);
    const Money payable = m_totals.payable();
    const Money prepayment = m_totals.prepayment;
    // The first failing test gives the message. A payable of exactly 0 passes, but the amount
    // typed must still be above 0; the excess then becomes prepayment.
    if (payable < Money())
        out.message = QStringLiteral("应付金额小于0,不能操作!");
    else if (form.checkTypeId.isEmpty())
        out.message = QStringLiteral("请选择付款方式!");
    else if (form.keMuId.isEmpty())
        out.message = QStringLiteral("请选择科目!");
    else if (!number || paid <= Money())
        out.message = QStringLiteral("请输入今支付金额!");
    if (!out.message.isEmpty())
        return out;

    // Holds one item for each bill, unchosen ones too, so that the index in a SpreadStep is also
    // the index into m_bills.
    QList<SpreadItem> items;
    for (const PurchaseBill& b : std::as_const(m_bills))
        items.append({b.open(), b.chosen});
    // The old prepayment is spent together with the new money: with 60 typed and 20 prepaid, 80
    // goes over the bills.
    const QList<SpreadStep> steps = SpreadOverItems(items, paid + prepayment);
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    try {
        Db::Transaction tx(m_db);
        for (const SpreadStep& s : steps) {
            const PurchaseBill& b = m_bills[s.index];
            // Within this loop now is the bill's new paid total and hides the timestamp parameter.
            // A bill of 100 with 30 paid stores 100 on a full step, or 40 when the portion is 10.
            const Money now = s.full ? b.sumMoney : b.checkOutMoney + s.portion;
            // Matches the bill only while it is still unpaid, audited and carries the amounts read
            // above. Any other row count means another station got in between, and the throw
            // leaves before the commit.
            if (m_db.exec(
                    QStringLiteral("UPDATE CK_GoodsChange SET isCheckOut = :s, CheckOutMoney ="
                                   " :m, CheckOutDate = :d, isTransfer = 'n'"
                                   " WHERE BillID = :b AND isCheckOut = 'n' AND isAudit = 'y'"
                                   " AND ABS(COALESCE(CheckOutMoney, 0) - CAST(:old AS"
                                   " NUMERIC(18,4))) < %1 AND ABS(SumMoney - CAST(:sum AS"
                                   " NUMERIC(18,4))) < %1")
                        .arg(QLatin1String(kPaymentSlack)),
                    {{QStringLiteral("s"), s.full ? QStringLiteral("y") : QStringLiteral("n")},
                     {QStringLiteral("m"), now.toSqlValue()},
                     {QStringLiteral("d"), today},
                     {QStringLiteral("b"), b.billId},
                     {QStringLiteral("old"), b.checkOutMoney.toSqlValue()},
                     {QStringLiteral("sum"), b.sumMoney.toSqlValue()}}) != 1)
                throw PaymentListChanged(QStringLiteral("采购单 %1 已被改动").arg(b.billId));
        }
        // With payable 100, paying 130 leaves 30 as the new prepayment; paying 60 leaves 0, since
        // the old prepayment went into the bills.
        const Money prepaymentLeft = paid > payable ? paid - payable : Money();
        // NowMoney falls by the new money alone, because a CGYFK advance was already taken off it
        // when that document was executed. RETURNING hands back the new balance and doubles as the
        // test that a row matched.
        QSqlQuery q = m_db.query(
            QStringLiteral("UPDATE CK_Provider SET NowMoney = NowMoney - CAST(:paid AS"
                           " NUMERIC(18,4)), YfkTxkMoney = :y, isTransfer = 'n'"
                           " WHERE ProviderID = :p AND ABS(COALESCE(YfkTxkMoney, 0) - CAST(:old AS"
                           " NUMERIC(18,4))) < %1 RETURNING NowMoney")
                .arg(QLatin1String(kPaymentSlack)),
            {{QStringLiteral("paid"), paid.toSqlValue()},
             {QStringLiteral("y"), prepaymentLeft.toSqlValue()},
             {QStringLiteral("p"), m_providerId},
             {QStringLiteral("old"), prepayment.toSqlValue()}});
        if (!q.next())
            throw PaymentListChanged(QStringLiteral("供应商 %1 已被改动").arg(m_providerId));
        const Money nowOwed = Money::fromVariant(q.value(0));
        // Releases the result set before further statements run in the same transaction.
        q.finish();

        const SystemAccount account = PurchaseAccount(m_who, now.date());
        EnsureSystemAccount(m_db, account);
        ExecutedDocument doc;
        doc.billId = m_billId;
        doc.typeId = QStringLiteral("CGFK");
        doc.typeName = QStringLiteral("采购付款");
        doc.keMuId = QStringLiteral("00020002");
        doc.keMuName = QStringLiteral("采购付款");
        doc.moneyIn = false;
        doc.amount = paid;
        doc.accountId = account.accountId;
        doc.accountName = account.accountName;
        doc.checkTypeId = form.checkTypeId;
        doc.checkTypeName = form.checkTypeName;
        doc.clientId = m_providerId;
        doc.clientName = m_providerName;
        InsertExecutedDocument(m_db, doc,
                               {m_who.hotelId, m_who.hotelName, m_who.operatorName, now});
        // InsertExecutedDocument() writes ClientLinkValue as 0; here it becomes what the provider
        // is still owed after this payment.
        m_db.exec(QStringLiteral("UPDATE CW_InOutRec SET ClientLinkValue = :v WHERE BillID = :b"),
                  {{QStringLiteral("v"), nowOwed.toSqlValue()}, {QStringLiteral("b"), m_billId}});

        AccountMovement a;
        a.accountId = account.accountId;
        a.moneyIn = false;
        a.amount = paid;
        a.typeId = QStringLiteral("CGFK");
        a.typeName = QStringLiteral("采购付款");
        a.opLog = QStringLiteral("[采购付款]供应商:") + m_providerName + QStringLiteral("  编号") +
                  m_providerId;
        a.linkBillId = m_billId;
        a.journalCode = m_who.hotelId + QStringLiteral("RJZ");
        a.hotelId = m_who.hotelId;
        a.hotelName = m_who.hotelName;
        a.operatorName = m_who.operatorName;
        a.when = now;
        // The document row alone moves no money: the movement on the account is posted separately,
        // linked by the same bill number.
        PostAccountMovement(m_db, a);
        tx.commit();
        // Set after commit() has returned, so an error in the commit itself is still reported as a
        // failed payment.
        out.ok = true;
        out.message = QStringLiteral("付款成功!");
    } catch (const PaymentListChanged& e) {
        LogCaughtError(QStringLiteral("采购付款"), e);
        out.message = QStringLiteral("付款失败!");
        out.reload = true;
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("采购付款"), e);
        out.message = QStringLiteral("付款失败!");
    }
    // The transaction has ended by now, so this reads the stored state with the other station's
    // change. A failure here is just logged, as the outcome of the payment is already settled.
    if (out.reload) {
        try {
            SumChosenPurchaseBills();
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("采购付款"), e);
        }
    }
    return out;
}

} // namespace korvane::finance
