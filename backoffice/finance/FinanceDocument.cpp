/*
 * Turns a draft row of CW_InOutRec (Status 'n') into an executed one ('y') and moves its money.
 * ExecuteFinanceDocument() reads the draft, takes the direction from its subject and picks a
 * route: executeOnBranch() in a branch transaction, or viaHeadOffice(), which hands that same
 * branch step to the card posting along with the head-office bookings. The status change depends
 * on the values read, so two stations cannot both execute one draft. InsertExecutedDocument()
 * skips the draft stage for callers that post the money themselves.
 */
#include "FinanceDocument.h"

#include "db/Db.h"
#include "db/ErrorLog.h"
#include "services/CardPosting.h"

#include <QSqlQuery>
#include <optional>

namespace korvane {

namespace {

QString documentDay(const QDateTime& t)
{
    return t.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The draft as read once at the start. executeOnBranch() both books these values and demands that
// the row still holds them.
struct Draft {
    QString billId, typeId, typeName, keMuId, accountId, clientId, clientName;
    Money amount;
};

std::optional<Draft> readDraft(Db& db, const QString& billId)
{
    // An executed document and an unknown number look the same here: no row, hence no draft. The
    // values below are read by position, so the column order of this SELECT matters.
    QSqlQuery q = db.query(QStringLiteral("SELECT InOutTypeID, InOutTypeName, KeMuID, AccountID,"
                                          " ClientID, ClientName, SumMoney FROM CW_InOutRec"
                                          " WHERE BillID = :b AND Status = 'n'"),
                           {{QStringLiteral("b"), billId}});
    if (!q.next())
        return std::nullopt;
    Draft d;
    d.billId = billId;
    d.typeId = q.value(0).toString();
    d.typeName = q.value(1).toString();
    d.keMuId = q.value(2).toString();
    d.accountId = q.value(3).toString();
    d.clientId = q.value(4).toString();
    d.clientName = q.value(5).toString();
    d.amount = Money::fromVariant(q.value(6));
    return d;
}

// 'in' or 'out' of the subject; nothing when no subject row carries the code or its
// direction is neither (such a document would move money nobody can say which way).
std::optional<bool> subjectDirection(Db& db, const QString& keMuId)
{
    QSqlQuery q = db.query(QStringLiteral("SELECT YeFxFlag FROM CW_CwKm WHERE KeMuTreeID = :k"),
                           {{QStringLiteral("k"), keMuId}});
    if (!q.next())
        return std::nullopt;
    const QString flag = q.value(0).toString().trimmed();
    if (flag == u"in")
        return true;
    if (flag == u"out")
        return false;
    return std::nullopt;
}

// Separates "someone else was faster, or the draft was edited" from a real database error.
// Handlers for it must stand before those for DbError, its base class.
class NotDraft : public DbError {
public:
    using DbError::DbError;
};

// Everything the document writes on the branch, in the caller's transaction.
void executeOnBranch(Db& db, const Draft& d, bool in, const FinanceStamp& s, bool counterpart)
{
    // Whoever changes the status executes the document: a second station finds no draft.
    // A loan keeps the direction it was made with, whichever way its subject moves money.
    // The draft must still hold what was read: a save from another station in between
    // would leave a document that shows one amount and posted another.
    const QString mode =
        counterpart ? QStringLiteral(":m") : QStringLiteral("COALESCE(NULLIF(InOutMode, ''), :m)");
    // This comes before any posting: if it does not hit exactly one row, the throw leaves with no
    // money moved. The tolerance of 0.00005 makes the amounts equal to four decimals.
    if (db.exec(QStringLiteral("UPDATE CW_InOutRec SET Status = 'y', isBackup = 'n',"
                               " isTransfer = 'n', InOutMode = %1 WHERE BillID = :b AND"
                               " Status = 'n' AND ABS(COALESCE(SumMoney, 0) - CAST(:s AS"
                               " NUMERIC(18,4))) < 0.00005 AND COALESCE(InOutTypeID, '') = :t AND"
                               " COALESCE(AccountID, '') = :acc AND COALESCE(KeMuID, '') = :k AND"
                               " COALESCE(ClientID, '') = :c")
                    .arg(mode),
                {{QStringLiteral("m"), in ? QStringLiteral("in") : QStringLiteral("out")},
                 {QStringLiteral("b"), d.billId},
                 {QStringLiteral("s"), d.amount.toSqlValue()},
                 {QStringLiteral("t"), d.typeId},
                 {QStringLiteral("acc"), d.accountId},
                 {QStringLiteral("k"), d.keMuId},
                 {QStringLiteral("c"), d.clientId}}) != 1)
        throw NotDraft(QStringLiteral("finance document %1 is no draft as read").arg(d.billId));
    // The amount goes in as stored and moneyIn carries the direction, so the sign is not turned
    // here.
    AccountMovement m;
    m.accountId = d.accountId;
    m.moneyIn = in;
    m.amount = d.amount;
    m.typeId = d.typeId;
    m.typeName = d.typeName;
    m.opLog = d.typeName + u':' + d.clientName;
    m.linkBillId = d.billId;
    m.journalCode = s.hotelId + QStringLiteral("RJZ");
    m.hotelId = s.hotelId;
    m.hotelName = s.hotelName;
    m.operatorName = s.operatorName;
    m.when = s.when;
    PostAccountMovement(db, m);
    if (!counterpart)
        return;
    // An advance moves both figures of the partner by the same amount. A provider owed 500 who
    // gets 200 in advance has NowMoney 300 and YfkTxkMoney 200, which AllocatePurchasePayment()
    // later spends. Types other than these two change no partner row here.
    const Params p{{QStringLiteral("a"), d.amount.toSqlValue()}, {QStringLiteral("c"), d.clientId}};
    // A counterpart row that is gone is skipped: the document still books the money.
    if (d.typeId == u"CGYFK")
        db.exec(
            QStringLiteral("UPDATE CK_Provider SET NowMoney = NowMoney - CAST(:a AS NUMERIC(18,4)),"
                           " YfkTxkMoney = YfkTxkMoney + CAST(:a AS NUMERIC(18,4))"
                           " WHERE ProviderID = :c"),
            p);
    else if (d.typeId == u"CKYSK")
        db.exec(
            QStringLiteral("UPDATE CK_Client SET NowMoney = NowMoney - CAST(:a AS NUMERIC(18,4)),"
                           " YskTxkMoney = YskTxkMoney + CAST(:a AS NUMERIC(18,4))"
                           " WHERE ClientID = :c"),
            p);
}

// Tells the card posting whether the branch half has already been written, so that a repeated
// attempt need not execute the document again.
bool documentExecuted(Db& db, const QString& billId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM CW_InOutRec WHERE BillID = :b AND"
                                    " Status = 'y'"),
                     {{QStringLiteral("b"), billId}})
               .toInt() > 0;
}

bool creditCustomerExists(Db& ho, const QString& id)
{
    // An empty id is answered without a query to the head office.
    return !id.isEmpty() &&
           ho.scalar(QStringLiteral("SELECT COUNT(*) FROM HY_QianYueKF WHERE WldwID = :c"),
                     {{QStringLiteral("c"), id}})
                   .toInt() > 0;
}

// Logs the error and turns it into a result, so callers of ExecuteFinanceDocument() get a failure
// as a value with its text.
ExecuteOutcome executionFailed(const QString& billId, const QString& error)
{
    LogCaughtError(QStringLiteral("executing finance document %1").arg(billId), DbError(error));
    return {ExecuteResult::Failed, error};
}

// Books a credit customer's advance in two databases through CardPosting. The request carries one
// callback for the head office, one for the branch and one that asks whether the branch is done.
// They capture locals by reference, so they must not be kept beyond this call.
ExecuteOutcome viaHeadOffice(Db& branch, Db& ho, CardPosting& cards, const Draft& d, bool in,
                             const FinanceStamp& s, const QString& station)
{
    CardMovement m;
    m.kind = QLatin1String(cardkind::GuaZhang);
    m.cardCode = d.clientId;
    m.opType = QLatin1String(cardop::Credit);
    // Negated: a receipt of 200 is a card movement of -200, while the two moves in the head-office
    // callback below are +200 each.
    m.value = -d.amount;
    m.overdraft = Overdraft::Allow;
    m.mustBeInUse = false;
    // Derived from the document number alone, so a second attempt at the same document presents
    // the same key and can be recognised as a repeat.
    m.key = CreditReceiptKey(d.billId);
    m.billNo = d.billId;
    m.memo = d.typeName;
    m.businessDate = documentDay(s.when);
    m.hotelId = s.hotelId;
    m.hotelName = s.hotelName;
    m.mokuanId = QStringLiteral("Bam");
    m.operatorName = s.operatorName;
    m.at = s.when;
    // cards.post() reports a status, not the exception behind it; this flag carries the reason out
    // of the branch callback.
    bool notDraft = false;
    CardPostingRequest rq;
    rq.card = m;
    rq.station = station;
    // The ledger row records the money received; what the customer owes stays the sum of
    // its open charges and the advance waits as prepayment, where the settlement uses it.
    rq.headOffice = [&](Db& h, const MoveResult& moved) {
        if (moved.status != MoveStatus::Done)
            return; // booked on an earlier attempt, with its prepayment
        MoveCreditOwed(h, moved.key, d.clientId, d.amount);
        MoveCreditPrepayment(h, moved.key, d.clientId, d.amount);
    };
    rq.branchDone = [&](Db& b) { return documentExecuted(b, d.billId); };
    rq.branch = [&](Db& b, const MoveResult&) {
        try {
            executeOnBranch(b, d, in, s, true);
        } catch (const NotDraft&) {
            notDraft = true;
            // Thrown on after setting the flag, so the posting learns that the branch step failed
            // and does not take it for done.
            throw;
        }
    };
    PostingOutcome out = cards.post(branch, ho, rq);
    // A key once given back is spent: a later attempt books under the next one.
    for (char next = 'B'; out.status == PostingStatus::KeySpent && next <= 'Z'; ++next) {
        rq.card.key = CreditReceiptKey(d.billId) + QLatin1Char(next);
        out = cards.post(branch, ho, rq);
    }
    if (out.ok())
        return {ExecuteResult::Executed, {}};
    // Tested after ok() and before the general failure, so a draft taken by another station is not
    // logged as an error.
    if (notDraft)
        return {ExecuteResult::NotDraft, {}};
    return executionFailed(
        d.billId, out.error.isEmpty()
                      ? QStringLiteral("card posting ended in state %1").arg(int(out.status))
                      : out.error);
}

// The column name goes into the SQL as text, since a name cannot be bound; it has to stay a
// constant from the two callers below. The customer row is updated first, and a missing customer
// throws before a log row is written. ChargeLsh takes the customer's id here. Both statements
// belong in one transaction of the caller.
void moveCreditCustomer(Db& ho, const QString& key, const QString& wldwId, Money delta,
                        const char* column, const char* rowKind)
{
    if (ho.exec(
            QStringLiteral("UPDATE HY_QianYueKF SET %1 = COALESCE(%1, 0) + CAST(:d AS"
                           " NUMERIC(18,4)), isTransfer = 'n', isBackup = 'n' WHERE WldwID = :w")
                .arg(QLatin1String(column)),
            {{QStringLiteral("d"), delta.toSqlValue()}, {QStringLiteral("w"), wldwId}}) != 1)
        throw DbError(QStringLiteral("挂帐客户 %1 不存在").arg(wldwId));
    ho.exec(QStringLiteral("INSERT INTO HY_CardGzCheckLog (CardOpLsh, RowKind, ChargeLsh,"
                           " GzCheckMoney) VALUES (:k, :r, :w, :g)"),
            {{QStringLiteral("k"), key},
             {QStringLiteral("r"), QLatin1String(rowKind)},
             {QStringLiteral("w"), wldwId},
             {QStringLiteral("g"), delta.toSqlValue()}});
}

} // namespace

// Changes GuazhangMoney and logs it as row kind "g". The delta is added as it comes, so a negative
// one lowers the figure.
void MoveCreditOwed(Db& ho, const QString& key, const QString& wldwId, Money delta)
{
    moveCreditCustomer(ho, key, wldwId, delta, "GuazhangMoney", "g");
}

// The same for YFKMoney, logged as row kind "y", which keeps the two moves under one key apart.
void MoveCreditPrepayment(Db& ho, const QString& key, const QString& wldwId, Money delta)
{
    moveCreditCustomer(ho, key, wldwId, delta, "YFKMoney", "y");
}

// The prefix is part of stored keys: changing it would make an earlier attempt at a document
// unrecognisable to a later one.
QString CreditReceiptKey(const QString& billId)
{
    return QStringLiteral("CW") + billId;
}

// Writes the row with Status 'y' at once, so readDraft() does not find it and
// ExecuteFinanceDocument() answers NotDraft. The caller has to post the account movement itself
// and supply the transaction, as AllocatePurchasePayment() does. Creation and audit share one day,
// and the operator also stands as auditor and assessor.
void InsertExecutedDocument(Db& db, const ExecutedDocument& d, const FinanceStamp& s)
{
    const QString today = documentDay(s.when);
    db.exec(QStringLiteral(
                "INSERT INTO CW_InOutRec (BillID, HotelID, HotelName, CreateDate, InOutTypeID,"
                " InOutTypeName, InOutMode, AccountID, AccountName, CheckTypeID, CheckTypeName,"
                " KeMuID, KeMuName, ZhaiYaoID, ZhaiYaoName, SumMoney, ClientID, ClientName,"
                " ClientLinkValue, BkSumMoney, YSDH, Operator, Auditor, Assessor, AuditDate,"
                " Status, Memo, isBackup, isTransfer) VALUES (:b, :h, :hn, :d, :t, :tn, :m,"
                " :acc, :accn, :ct, :ctn, :k, :kn, '', '', :s, :c, :cn, 0, 0, '', :op, :op, :op,"
                " :d, 'y', '', 'n', 'n')"),
            {{QStringLiteral("b"), d.billId},
             {QStringLiteral("h"), s.hotelId},
             {QStringLiteral("hn"), s.hotelName},
             {QStringLiteral("d"), today},
             {QStringLiteral("t"), d.typeId},
             {QStringLiteral("tn"), d.typeName},
             {QStringLiteral("m"), d.moneyIn ? QStringLiteral("in") : QStringLiteral("out")},
             {QStringLiteral("acc"), d.accountId},
             {QStringLiteral("accn"), d.accountName},
             {QStringLiteral("ct"), d.checkTypeId},
             {QStringLiteral("ctn"), d.checkTypeName},
             {QStringLiteral("k"), d.keMuId},
             {QStringLiteral("kn"), d.keMuName},
             {QStringLiteral("s"), d.amount.toSqlValue()},
             {QStringLiteral("c"), d.clientId},
             {QStringLiteral("cn"), d.clientName},
             {QStringLiteral("op"), s.operatorName}});
}

ExecuteOutcome ExecuteFinanceDocument(Db& branch, Db& ho, CardPosting& cards, const QString& billId,
                                      const FinanceStamp& stamp, bool counterpart,
                                      const QString& station,
                                      const std::optional<DraftAsShown>& shown)
{
    try {
        const std::optional<Draft> d = readDraft(branch, billId);
        // When the caller passes what its window showed, the stored draft must equal it, so nobody
        // executes figures they have not seen. Without it this test is skipped, but
        // executeOnBranch() still compares with the draft read here.
        if (!d || (shown && !(d->amount == shown->amount && d->typeId == shown->typeId &&
                              d->accountId == shown->accountId && d->keMuId == shown->keMuId &&
                              d->clientId == shown->clientId)))
            return {ExecuteResult::NotDraft, {}};
        // Settled before anything is written: a subject that is absent or has no clear direction
        // ends the call with the draft untouched.
        const std::optional<bool> in = subjectDirection(branch, d->keMuId);
        if (!in)
            return {ExecuteResult::NoSubject, {}};
        // Needs all three: a counterpart, type GZYSK and a customer known to the head office. If
        // the customer is not found there, the document takes the branch route below, which books
        // the money and touches no partner.
        if (counterpart && d->typeId == u"GZYSK" && creditCustomerExists(ho, d->clientId))
            return viaHeadOffice(branch, ho, cards, *d, *in, stamp, station);
        Db::Transaction tx(branch);
        executeOnBranch(branch, *d, *in, stamp, counterpart);
        tx.commit();
        return {ExecuteResult::Executed, {}};
    } catch (const NotDraft&) {
        return {ExecuteResult::NotDraft, {}};
    } catch (const DbError& e) {
        return executionFailed(billId, e.message());
    }
}

} // namespace korvane
