#include "CardPosting.h"

#include "app/AppContext.h"
#include "db/Db.h"
#include "app/PubDM.h"
#include "db/Dataset.h"
#include "db/ErrorLog.h"
#include "services/CardKinds.h"
#include "services/TextServices.h"
#include "Guid.h"

#include <QSqlQuery>
#include <stdexcept>

namespace korvane {

namespace {

QString reversalKey(const QString& key)
{
    return key + QStringLiteral("R");
}

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Runs a read-back after a failed commit; nothing when it cannot be answered either.
template <typename T, typename F>
std::optional<T> readBack(const QString& doing, F&& f)
{
    try {
        return f();
    } catch (const std::exception& e) {
        LogCaughtError(doing, e);
        return std::nullopt;
    }
}

void forgetQuietly(CardPostingStore& store, Db& branch, const QString& key)
{
    try {
        store.forget(branch, key);
    } catch (const std::exception& e) {
        // The row stays; completing it later finds nothing to give back and drops it.
        LogCaughtError(QStringLiteral("卡操作待冲回记录 %1").arg(key), e);
    }
}

// What the ledger holds of a key: its row (with the values it recorded, as a retry
// reports them) and its reversal, in one statement.
struct KeyState {
    bool booked = false, reversed = false;
    MoveResult result;
};

KeyState keyState(Db& ho, const QString& key)
{
    KeyState k;
    k.result.status = MoveStatus::AlreadyDone;
    k.result.key = key;
    QSqlQuery q = ho.query(QStringLiteral("SELECT CardOpLsh, OldCardValue, NowCardValue, "
                                          "OldJiFenValue, NowJiFenValue FROM HY_CardValueOpLog "
                                          "WHERE CardOpLsh IN (:k, :r)"),
                           {{QStringLiteral("k"), key}, {QStringLiteral("r"), reversalKey(key)}});
    while (q.next()) {
        if (q.value(0).toString() != key) {
            k.reversed = true;
            continue;
        }
        k.booked = true;
        k.result.oldValue = Money::fromVariant(q.value(1));
        k.result.nowValue = Money::fromVariant(q.value(2));
        k.result.oldPoints = Money::fromVariant(q.value(3));
        k.result.nowPoints = Money::fromVariant(q.value(4));
    }
    return k;
}

// Completes one pending row under a claim of its own, so of two programs that find the
// row at once one completes it and the other passes. A posting of the same key that has
// not committed its head office yet finds the claim and books nothing; one that has, has
// taken the card first, and the give-back waits for it (ReverseCardMovement).
// False when the row is not this completion's: gone, or claimed by another.
bool completeOne(Db& branch, Db& ho, CardPostingStore& store, const QString& key,
                 const PendingRecovery& who)
{
    const QString token = NewGuidKey();
    if (!store.claim(branch, key, who, token))
        return false;
    try {
        std::optional<CardMovement> m = store.take(branch, key);
        if (m && !store.landed(branch, key)) {
            // The reversal row is stamped now; who and where stay those of the movement.
            m->at = who.now;
            ReverseCardMovement(ho, *m);
        }
        store.release(branch, key, token, true);
    } catch (...) {
        // The next attempt may claim it again at once.
        try {
            store.release(branch, key, token, false);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("卡操作待冲回记录 %1").arg(key), e);
        }
        throw;
    }
    return true;
}

// The recovery's rows left after completing them; nothing when they could not be read. A
// row another completion holds counts as left while it is there.
std::optional<QList<PendingPosting>> completeRows(Db& branch, Db& ho, const PendingRecovery& who,
                                                  CardPostingStore& store)
{
    QList<PendingPosting> rows;
    try {
        rows = store.waiting(branch, who);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡操作待冲回记录"), e);
        return std::nullopt;
    }
    QList<PendingPosting> left;
    for (const PendingPosting& p : std::as_const(rows)) {
        try {
            if (!completeOne(branch, ho, store, p.key, who) && store.take(branch, p.key))
                left << p;
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("卡操作冲回 %1").arg(p.key), e);
            try {
                store.noteError(branch, p.key, errorText(e));
            } catch (const std::exception& n) {
                LogCaughtError(QStringLiteral("卡操作待冲回记录 %1").arg(p.key), n);
            }
            left << p;
        }
    }
    return left;
}

std::optional<QList<PendingPosting>> completeStation(Db& branch, Db& ho, const QString& station,
                                                     CardPostingStore& store, const QDateTime& now)
{
    PendingRecovery who;
    who.station = station;
    who.now = now.isValid() ? now : QDateTime::currentDateTime();
    return completeRows(branch, ho, who, store);
}

} // namespace

// ---- the pending rows

namespace {

QString stamp(const QDateTime& at)
{
    return (at.isValid() ? at : QDateTime::currentDateTime())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// The recovery's rows: its station's own, and with othersToo the stale ones of its branch.
// CreateTime and ClaimTime are stamped "yyyy-MM-dd HH:mm:ss.zzz", so text order is time
// order; a row without a time counts as stale.
const char* const kRecoverable =
    "(CurPosName = :me OR (:others = 'y' AND CreateTime < :cutoff AND "
    "COALESCE(HotelID, '') = :hotel))";

Params recoveryParams(const PendingRecovery& who)
{
    const QDateTime now = who.now.isValid() ? who.now : QDateTime::currentDateTime();
    return {{QStringLiteral("me"), EmptyIfNull(who.station)},
            {QStringLiteral("others"), who.othersToo ? QStringLiteral("y") : QStringLiteral("n")},
            {QStringLiteral("cutoff"), stamp(now.addSecs(-PendingCardSafeAgeSecs))},
            {QStringLiteral("hotel"), EmptyIfNull(who.hotelId.trimmed())},
            {QStringLiteral("now"), stamp(now)}};
}

} // namespace

QString CardPostingStore::sql(const char* text) const
{
    return QString::fromLatin1(text).replace(QLatin1String("{T}"), m_table).replace(
        QLatin1String("{K}"), m_key);
}

void CardPostingStore::record(Db& branch, const CardMovement& m, const QString& station)
{
    const int added = branch.exec(
        QStringLiteral("INSERT INTO HY_CardPostingPending (CardOpLsh, CardTypeID, CardCode, "
                       "OpTypeFlag, CardValue, JiFenValue, ZsCardValue, HotelID, HotelName, "
                       "MokuanID, Operator, CheckoutDate, CurPosName, CreateTime) VALUES (:k, "
                       ":kind, :code, :op, :v, :p, :z, :hotel, :hotelName, :mokuan, :operator, "
                       ":date, :pos, :at) ON CONFLICT (CardOpLsh) DO NOTHING"),
        {{QStringLiteral("k"), m.key},
         {QStringLiteral("kind"), m.kind},
         {QStringLiteral("code"), m.cardCode},
         {QStringLiteral("op"), m.opType},
         {QStringLiteral("v"), m.value.toSqlValue()},
         {QStringLiteral("p"), m.points.toSqlValue()},
         {QStringLiteral("z"), m.bonus.toSqlValue()},
         {QStringLiteral("hotel"), EmptyIfNull(m.hotelId)},
         {QStringLiteral("hotelName"), EmptyIfNull(m.hotelName)},
         {QStringLiteral("mokuan"), EmptyIfNull(m.mokuanId)},
         {QStringLiteral("operator"), EmptyIfNull(m.operatorName)},
         {QStringLiteral("date"), EmptyIfNull(m.businessDate)},
         {QStringLiteral("pos"), EmptyIfNull(station)},
         {QStringLiteral("at"), (m.at.isValid() ? m.at : QDateTime::currentDateTime())
                                    .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))}});
    if (added == 1)
        return;
    // A row of the key left by an earlier attempt must be this very movement.
    QSqlQuery q = branch.query(QStringLiteral("SELECT CardTypeID, CardCode, OpTypeFlag, CardValue, "
                                              "JiFenValue FROM HY_CardPostingPending WHERE "
                                              "CardOpLsh = :k"),
                               {{QStringLiteral("k"), m.key}});
    const bool same = q.next() && q.value(0).toString() == m.kind &&
                      q.value(1).toString() == m.cardCode && q.value(2).toString() == m.opType &&
                      Money::fromVariant(q.value(3)) == m.value &&
                      Money::fromVariant(q.value(4)) == m.points;
    q.finish();
    if (!same)
        throw DbError(QStringLiteral("卡操作 %1 已有另一笔待冲回记录").arg(m.key));
}

bool CardPostingStore::heldBy(Db& branch, const QString& key, const QString& station)
{
    const QVariant at =
        branch.scalar(sql("SELECT CurPosName FROM {T} WHERE {K} = :k"), {{QStringLiteral("k"), key}});
    return !at.isValid() || at.isNull() || at.toString() == EmptyIfNull(station);
}

bool CardPostingStore::unclaimed(Db& branch, const QString& key)
{
    return branch
               .scalar(sql("SELECT COUNT(*) FROM {T} WHERE {K} = :k AND ClaimToken = ''"),
                       {{QStringLiteral("k"), key}})
               .toInt() == 1;
}

int CardPostingStore::forget(Db& branch, const QString& key)
{
    return branch.exec(sql("DELETE FROM {T} WHERE {K} = :k AND ClaimToken = ''"),
                       {{QStringLiteral("k"), key}});
}

void CardPostingStore::noteError(Db& branch, const QString& key, const QString& error)
{
    branch.exec(sql("UPDATE {T} SET LastError = :e WHERE {K} = :k"),
                {{QStringLiteral("e"), error.left(500)}, {QStringLiteral("k"), key}});
}

QList<PendingPosting> CardPostingStore::waiting(Db& branch, const PendingRecovery& who)
{
    QList<PendingPosting> rows;
    // Every posting asks first: on the cached statement.
    branch.eachRow(sql("SELECT {K}, CardTypeID, CardCode FROM {T} WHERE ") +
                       QLatin1String(kRecoverable) + QStringLiteral(" ORDER BY ") + m_key,
                   recoveryParams(who), [&](const QSqlQuery& q) {
                       rows.append({q.value(0).toString(), q.value(1).toString(),
                                    q.value(2).toString()});
                   });
    return rows;
}

bool CardPostingStore::claim(Db& branch, const QString& key, const PendingRecovery& who,
                             const QString& token)
{
    // A claim left by a completion that died is stale after the safe age as well.
    Params p = recoveryParams(who);
    p.insert(QStringLiteral("k"), key);
    p.insert(QStringLiteral("t"), token);
    return branch.exec(sql("UPDATE {T} SET ClaimToken = :t, ClaimTime = :now WHERE {K} = :k AND "
                           "(ClaimToken = '' OR ClaimTime < :cutoff) AND ") +
                           QLatin1String(kRecoverable),
                       p) == 1;
}

int CardPostingStore::release(Db& branch, const QString& key, const QString& token, bool done)
{
    const Params p{{QStringLiteral("k"), key}, {QStringLiteral("t"), token}};
    if (done)
        return branch.exec(sql("DELETE FROM {T} WHERE {K} = :k AND ClaimToken = :t"), p);
    return branch.exec(
        sql("UPDATE {T} SET ClaimToken = '', ClaimTime = '' WHERE {K} = :k AND ClaimToken = :t"),
        p);
}

std::optional<CardMovement> CardPostingStore::take(Db& branch, const QString& key)
{
    QSqlQuery q = branch.query(
        QStringLiteral("SELECT CardTypeID, CardCode, OpTypeFlag, CardValue, JiFenValue, ZsCardValue,"
                       " HotelID, HotelName, MokuanID, Operator, CheckoutDate FROM"
                       " HY_CardPostingPending WHERE CardOpLsh = :k"),
        {{QStringLiteral("k"), key}});
    if (!q.next())
        return std::nullopt;
    CardMovement m;
    m.key = key;
    m.kind = q.value(0).toString();
    m.cardCode = q.value(1).toString();
    m.opType = q.value(2).toString();
    m.value = Money::fromVariant(q.value(3));
    m.points = Money::fromVariant(q.value(4));
    m.bonus = Money::fromVariant(q.value(5));
    m.hotelId = q.value(6).toString();
    m.hotelName = q.value(7).toString();
    m.mokuanId = q.value(8).toString();
    m.operatorName = q.value(9).toString();
    m.businessDate = q.value(10).toString();
    q.finish();
    return m;
}

// ---- HY_CardChargePending

int CardPaymentSign(const QString& kind)
{
    if (kind == QLatin1String(cardkind::IdCard))
        return -1;
    if (kind == QLatin1String(cardkind::JiFenCard) || kind == QLatin1String(cardkind::GuaZhang))
        return 1;
    return 0;
}

namespace {
const char* const kChargeColumns =
    "PaymentID, CardTypeID, CardCode, AttachedCard, Amount, JiFen, KTSN, CheckDate, "
    "RiceMarketName, HotelID, HotelName, MokuanID, Operator, CurPosName, CreateTime";
} // namespace

void CardChargePendingStore::record(Db& branch, const CardMovement& m, const QString& station)
{
    const int sign = CardPaymentSign(m.kind);
    if (sign == 0)
        throw DbError(QStringLiteral("card kind %1 is not charged by a payment").arg(m.kind));
    const Money amount = sign < 0 ? -m.value : m.value;
    const int added = branch.exec(
        QStringLiteral("INSERT INTO HY_CardChargePending (%1, LastError) VALUES (:id, :kind, "
                       ":code, :attached, :b, :p, :bill, :d, :shift, :hotel, :hotelName, "
                       ":module, :op, :station, :at, '') ON CONFLICT DO NOTHING")
            .arg(QLatin1String(kChargeColumns)),
        {{QStringLiteral("id"), m.key},
         {QStringLiteral("kind"), m.kind},
         {QStringLiteral("code"), m.cardCode},
         {QStringLiteral("attached"), EmptyIfNull(m.memo)},
         {QStringLiteral("b"), amount.toSqlValue()},
         {QStringLiteral("p"), m.points.toSqlValue()},
         {QStringLiteral("bill"), EmptyIfNull(m.billNo)},
         {QStringLiteral("d"), EmptyIfNull(m.businessDate)},
         {QStringLiteral("shift"), EmptyIfNull(m.shiftName)},
         {QStringLiteral("hotel"), EmptyIfNull(m.hotelId)},
         {QStringLiteral("hotelName"), EmptyIfNull(m.hotelName)},
         {QStringLiteral("module"), EmptyIfNull(m.mokuanId)},
         {QStringLiteral("op"), EmptyIfNull(m.operatorName)},
         {QStringLiteral("station"), EmptyIfNull(station)},
         {QStringLiteral("at"), stamp(m.at)}});
    if (added == 1)
        return;
    // A row of the key left by an earlier attempt must be this very charge.
    QSqlQuery q = branch.query(QStringLiteral("SELECT CardTypeID, CardCode, Amount, JiFen FROM "
                                              "HY_CardChargePending WHERE PaymentID = :id"),
                               {{QStringLiteral("id"), m.key}});
    const bool same = q.next() && q.value(0).toString() == m.kind &&
                      q.value(1).toString() == m.cardCode &&
                      Money::fromVariant(q.value(2)) == amount &&
                      Money::fromVariant(q.value(3)) == m.points;
    q.finish();
    if (!same)
        throw DbError(
            QStringLiteral("payment key %1 is pending for another card charge").arg(m.key));
}

std::optional<CardMovement> CardChargePendingStore::take(Db& branch, const QString& key)
{
    QSqlQuery q = branch.query(
        QStringLiteral("SELECT %1 FROM HY_CardChargePending WHERE PaymentID = :id")
            .arg(QLatin1String(kChargeColumns)),
        {{QStringLiteral("id"), key}});
    if (!q.next())
        return std::nullopt;
    auto s = [&q](const char* c) { return q.value(QLatin1String(c)).toString(); };
    CardMovement m;
    m.key = key;
    m.kind = s("CardTypeID");
    m.cardCode = s("CardCode");
    m.opType = QLatin1String(cardop::Payment);
    const Money amount = Money::fromVariant(q.value(QStringLiteral("Amount")));
    m.points = Money::fromVariant(q.value(QStringLiteral("JiFen")));
    m.memo = s("AttachedCard");
    m.billNo = s("KTSN");
    m.businessDate = s("CheckDate");
    m.shiftName = s("RiceMarketName");
    m.hotelId = s("HotelID");
    m.hotelName = s("HotelName");
    m.mokuanId = s("MokuanID");
    m.operatorName = s("Operator");
    m.at = QDateTime::fromString(s("CreateTime"), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    m.overdraft = Overdraft::CardFlag;
    q.finish();
    const int sign = CardPaymentSign(m.kind);
    if (sign == 0)
        throw DbError(QStringLiteral("pending card charge %1 names kind %2, which a payment "
                                     "does not charge")
                          .arg(key, m.kind));
    m.value = sign < 0 ? -amount : amount;
    return m;
}

bool CardChargePendingStore::landed(Db& branch, const QString& key)
{
    return branch
               .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE "
                                      "CheckOutDetailID = :id"),
                       {{QStringLiteral("id"), key}})
               .toInt() > 0;
}

// ---- the movement and its reversal

bool LedgerBooks(const LedgerEntry& e, const CardMovement& m)
{
    const CardKindTable* t = CardKindTableFor(m.kind);
    return e.found && t && e.kind == QLatin1String(t->kind) && e.code == m.cardCode &&
           e.flag == m.opType && e.value == m.value && e.points == m.points;
}

namespace {

// A number change landed on the head office when its new card is there: the change
// refused any new number already in use.
bool newCardExists(Db& ho, const QString& kind, const QString& code)
{
    const QString table = CardTableOf(kind);
    if (table.isEmpty())
        return false;
    return ho.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :c")
                         .arg(table, CardChipColumn(kind)),
                     {{QStringLiteral("c"), code}})
               .toInt() > 0;
}

void noteMoveError(Db& branch, const QString& id, const QString& error)
{
    try {
        branch.exec(QStringLiteral("UPDATE HY_CardCodeMovePending SET LastError = :e "
                                   "WHERE MoveID = :k"),
                    {{QStringLiteral("e"), error.left(500)}, {QStringLiteral("k"), id}});
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡号变更待完成记录"), e);
    }
}

int forgetMove(Db& branch, const QString& id)
{
    return branch.exec(QStringLiteral("DELETE FROM HY_CardCodeMovePending WHERE MoveID = :k"),
                       {{QStringLiteral("k"), id}});
}

// Finishes the number moves `who` may finish; the rows left.
int completePendingMoves(Db& branch, Db& ho, const PendingRecovery& who)
{
    QList<QStringList> moves;
    try {
        branch.eachRow(QStringLiteral("SELECT MoveID, CardTypeID, OldCardCode, NewCardCode FROM "
                                      "HY_CardCodeMovePending WHERE ") +
                           QLatin1String(kRecoverable) + QStringLiteral(" ORDER BY MoveID"),
                       recoveryParams(who), [&](const QSqlQuery& q) {
                           moves << QStringList{q.value(0).toString(), q.value(1).toString(),
                                                q.value(2).toString(), q.value(3).toString()};
                       });
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡号变更待完成记录"), e);
        return -1;
    }
    int left = 0;
    for (const QStringList& mv : std::as_const(moves)) {
        try {
            Db::Transaction tx(branch);
            if (newCardExists(ho, mv[1], mv[3]))
                MoveBranchCardReferences(branch, mv[1], mv[2], mv[3]);
            forgetMove(branch, mv[0]);
            tx.commit();
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("卡号变更(本店)"), e);
            noteMoveError(branch, mv[0], QString::fromUtf8(e.what()));
            ++left;
        }
    }
    return left;
}

int waitingMoves(Db& branch, const PendingRecovery& who)
{
    return branch
        .scalar(QStringLiteral("SELECT COUNT(*) FROM HY_CardCodeMovePending WHERE ") +
                    QLatin1String(kRecoverable),
                recoveryParams(who))
        .toInt();
}

} // namespace

int MoveBranchCardReferences(Db& branch, const QString& kind, const QString& oldCode,
                             const QString& newCode)
{
    return branch.exec(QStringLiteral("UPDATE CY_CheckOutDetail SET VipID = :n WHERE VipID = :o "
                                      "AND VipType = :k"),
                       {{QStringLiteral("n"), newCode},
                        {QStringLiteral("o"), oldCode},
                        {QStringLiteral("k"), kind}});
}

PostingOutcome CardPosting::changeCardNumber(Db& branch, Db& ho, const CardNumberChangeRequest& rq)
{
    PostingOutcome out;
    CompletePendingCardPostings(branch, ho, rq.station);
    const QString id = NewGuidKey();
    try {
        branch.exec(QStringLiteral("INSERT INTO HY_CardCodeMovePending (MoveID, CardTypeID, "
                                   "OldCardCode, NewCardCode, CurPosName, CreateTime, HotelID) "
                                   "VALUES (:k, :kind, :o, :n, :pos, :at, :hotel)"),
                    {{QStringLiteral("k"), id},
                     {QStringLiteral("kind"), rq.kind},
                     {QStringLiteral("o"), rq.oldCode},
                     {QStringLiteral("n"), rq.newCode},
                     {QStringLiteral("pos"), rq.station},
                     {QStringLiteral("at"), stamp(QDateTime())},
                     {QStringLiteral("hotel"), EmptyIfNull(rq.hotelId)}});
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡号变更"), e);
        out.error = QString::fromUtf8(e.what());
        return out;
    }

    bool changed = false;
    try {
        Db::Transaction tx(ho);
        changed = rq.headOffice(ho);
        if (changed) {
            stage(Stage::HeadOfficeCommit);
            tx.commit();
        }
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡号变更(总店)"), e);
        out.error = QString::fromUtf8(e.what());
        changed = false;
        try {
            // A commit that raised may still have gone through.
            changed = newCardExists(ho, rq.kind, rq.newCode);
        } catch (const std::exception& e2) {
            LogCaughtError(QStringLiteral("卡号变更(总店)"), e2);
            out.status = PostingStatus::BranchPending; // the pending row decides later
            return out;
        }
    }
    if (!changed) {
        try {
            forgetMove(branch, id);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("卡号变更待完成记录"), e);
        }
        out.status = out.error.isEmpty() ? PostingStatus::Refused : PostingStatus::Failed;
        return out;
    }
    out.error.clear();

    try {
        Db::Transaction tx(branch);
        MoveBranchCardReferences(branch, rq.kind, rq.oldCode, rq.newCode);
        forgetMove(branch, id); // a completion that ran meanwhile did the same move
        stage(Stage::BranchCommit);
        tx.commit();
        out.status = PostingStatus::Posted;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡号变更(本店)"), e);
        out.error = QString::fromUtf8(e.what());
        noteMoveError(branch, id, out.error);
        out.status = PostingStatus::BranchPending;
    }
    return out;
}

namespace {

// A credit receipt given back gives back what it settled: the charges' settled parts and
// the customer's prepayment, by the changes the receipt recorded.
void giveBackCreditSettlement(Db& ho, const QString& key)
{
    const Params k{{QStringLiteral("k"), key}};
    ho.exec(QStringLiteral(
                "UPDATE HY_CardValueOpLog SET GzCheckMoney = GzCheckMoney - (SELECT L.GzCheckMoney"
                " FROM HY_CardGzCheckLog L WHERE L.CardOpLsh = :k AND L.RowKind = 'c' AND"
                " L.ChargeLsh = HY_CardValueOpLog.CardOpLsh), isGzCheck = 'n', isTransfer = 'n',"
                " isBackup = 'n' WHERE CardOpLsh IN (SELECT ChargeLsh FROM HY_CardGzCheckLog WHERE"
                " CardOpLsh = :k AND RowKind = 'c')"),
            k);
    // Who settled it last goes back too, unless a later receipt has settled it since.
    ho.exec(QStringLiteral(
                "UPDATE HY_CardValueOpLog SET AccountID = (SELECT L.OldAccountID FROM"
                " HY_CardGzCheckLog L WHERE L.CardOpLsh = :k AND L.RowKind = 'c' AND L.ChargeLsh ="
                " HY_CardValueOpLog.CardOpLsh), GzCheckDate = (SELECT L.OldGzCheckDate FROM"
                " HY_CardGzCheckLog L WHERE L.CardOpLsh = :k AND L.RowKind = 'c' AND L.ChargeLsh ="
                " HY_CardValueOpLog.CardOpLsh), GzCheckOperator = (SELECT L.OldGzCheckOperator FROM"
                " HY_CardGzCheckLog L WHERE L.CardOpLsh = :k AND L.RowKind = 'c' AND L.ChargeLsh ="
                " HY_CardValueOpLog.CardOpLsh) WHERE AccountID = :k AND CardOpLsh IN (SELECT"
                " ChargeLsh FROM HY_CardGzCheckLog WHERE CardOpLsh = :k AND RowKind = 'c')"),
            k);
    ho.exec(QStringLiteral(
                "UPDATE HY_QianYueKF SET YFKMoney = YFKMoney - (SELECT L.GzCheckMoney FROM"
                " HY_CardGzCheckLog L WHERE L.CardOpLsh = :k AND L.RowKind = 'y' AND L.ChargeLsh ="
                " HY_QianYueKF.WldwID), isTransfer = 'n', isBackup = 'n' WHERE WldwID IN (SELECT"
                " ChargeLsh FROM HY_CardGzCheckLog WHERE CardOpLsh = :k AND RowKind = 'y')"),
            k);
    // What the customer owes, where the receipt moved it apart from its ledger value.
    ho.exec(QStringLiteral(
                "UPDATE HY_QianYueKF SET GuazhangMoney = GuazhangMoney - (SELECT L.GzCheckMoney FROM"
                " HY_CardGzCheckLog L WHERE L.CardOpLsh = :k AND L.RowKind = 'g' AND L.ChargeLsh ="
                " HY_QianYueKF.WldwID), isTransfer = 'n', isBackup = 'n' WHERE WldwID IN (SELECT"
                " ChargeLsh FROM HY_CardGzCheckLog WHERE CardOpLsh = :k AND RowKind = 'g')"),
            k);
}

} // namespace

bool ReverseCardMovement(Db& ho, const CardMovement& booked)
{
    Db::Transaction tx(ho);
    // The card first: a movement of it still committing is waited for, so what the ledger
    // says next is final.
    if (const CardKindTable* t = CardKindTableFor(booked.kind))
        ho.lockRows(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :c ORDER BY %1")
                        .arg(QLatin1String(t->key), QLatin1String(t->table)),
                    {{QStringLiteral("c"), booked.cardCode}});
    const LedgerEntry entry = FindLedgerEntry(ho, booked.key);
    if (!entry.found || FindLedgerEntry(ho, reversalKey(booked.key)).found) {
        tx.commit();
        return false;
    }
    // Only the movement this key booked goes back, never what another row of it says.
    if (!LedgerBooks(entry, booked))
        throw DbError(QStringLiteral("the ledger holds key %1 as %2 %3 %4 %5, not as %6 %7 %8: "
                                     "not given back")
                          .arg(booked.key, entry.flag, entry.kind, entry.code,
                               entry.value.toString(2), booked.kind, booked.cardCode,
                               booked.value.toString(2)));
    CardMovement back = booked;
    back.key = reversalKey(booked.key);
    back.value = -booked.value;
    back.points = -booked.points;
    back.bonus = -booked.bonus;
    // A movement goes back whatever the card's state or balance is now.
    back.overdraft = Overdraft::Allow;
    back.mustBeInUse = false;
    back.memo = QStringLiteral("冲回 ") + booked.key;
    // The give-back books on the business day, shift and payment kind of the row it gives
    // back, whatever the caller still knows of them (a movement completed at the next start
    // knows only its card and amounts): every sheet that counted the row counts it out.
    {
        QSqlQuery o = ho.query(QStringLiteral("SELECT CheckoutDate, BanCiName, CheckTypeID, "
                                              "CheckTypeName, ToRmbRate FROM HY_CardValueOpLog "
                                              "WHERE CardOpLsh = :k"),
                               {{QStringLiteral("k"), booked.key}});
        if (o.next()) {
            back.businessDate = o.value(0).toString();
            back.shiftName = o.value(1).toString();
            back.ledger.insert(QStringLiteral("CheckTypeID"), o.value(2).toString());
            back.ledger.insert(QStringLiteral("CheckTypeName"), o.value(3).toString());
            back.ledger.insert(QStringLiteral("ToRmbRate"), o.value(4));
        }
    }
    if (MoveCardValue(ho, back).status != MoveStatus::Done)
        throw DbError(QStringLiteral("冲回 %1: 卡 %2 未找到").arg(booked.key, booked.cardCode));
    if (entry.kind == QLatin1String(cardkind::GuaZhang) &&
        entry.flag == QLatin1String(cardop::Credit))
        giveBackCreditSettlement(ho, booked.key);
    tx.commit();
    return true;
}

// ---- the posting

PostingOutcome CardPosting::post(Db& branch, Db& ho, const CardPostingRequest& rq)
{
    PostingOutcome out;
    const CardMovement& m = rq.card;
    if (m.key.isEmpty())
        throw std::invalid_argument("a card posting needs its document's ledger key");
    CardPostingStore fallback;
    CardPostingStore& store = rq.pending ? *rq.pending : fallback;

    // What an earlier posting of this station left booked goes back first; while a
    // movement of this card cannot go back, the card is not moved again.
    const QList<PendingPosting> left =
        completeStation(branch, ho, rq.station, store, m.at).value_or(QList<PendingPosting>());
    for (const PendingPosting& p : left) {
        if (p.key != m.key && p.kind == m.kind && p.cardCode == m.cardCode) {
            out.status = PostingStatus::ReversalPending;
            return out;
        }
    }
    try {
        const KeyState key = keyState(ho, m.key);
        if (key.reversed) {
            out.status = PostingStatus::KeySpent;
            return out;
        }
        // The branch half is written only once its movement is booked, so only a key the
        // ledger holds can have one. Another station may have drawn the same key and the
        // same document number and booked its own movement under them: that is not ours.
        if (key.booked && rq.branchDone && LedgerBooks(FindLedgerEntry(ho, m.key), m) &&
            rq.branchDone(branch)) {
            // Both halves landed on an earlier attempt.
            out.status = PostingStatus::Posted;
            out.move = key.result;
            return out;
        }
        // Two stations may draw one key in the same millisecond: the one whose pending row
        // is not there first takes a new key.
        if (!store.heldBy(branch, m.key, rq.station)) {
            out.status = PostingStatus::KeySpent;
            return out;
        }
        store.record(branch, m, rq.station);
        if (!store.heldBy(branch, m.key, rq.station)) {
            out.status = PostingStatus::KeySpent;
            return out;
        }
    } catch (const std::exception& e) {
        // Another station drew the key between the check and the pending row: its row, or
        // the ledger row it booked since, holds the key.
        const std::optional<bool> taken =
            readBack<bool>(QStringLiteral("卡操作记录 %1").arg(m.key), [&] {
                return !store.heldBy(branch, m.key, rq.station) || keyState(ho, m.key).booked;
            });
        if (taken.value_or(false)) {
            out.status = PostingStatus::KeySpent;
            return out;
        }
        LogCaughtError(QStringLiteral("卡操作"), e);
        out.error = errorText(e);
        return out;
    }

    bool committing = false;
    try {
        {
            Db::Transaction tx(ho);
            if (rq.headOfficeFirst)
                rq.headOfficeFirst(ho);
            out.move = MoveCardValue(ho, m);
            if (out.move.ok() && rq.headOffice)
                rq.headOffice(ho, out.move);
            // A program that took this station for gone may have claimed the row to give
            // it back: then this booking must not land. Once it is checked, the card taken
            // by the movement holds that give-back until this commit is in.
            if (out.move.ok() && !store.unclaimed(branch, m.key))
                throw DbError(QStringLiteral("卡操作 %1 已由另一程序接手冲回").arg(m.key));
            committing = true;
            stage(Stage::HeadOfficeCommit);
            tx.commit();
        }
        if (out.move.ok())
            stage(Stage::HeadOfficeCommitted);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡操作(总店) %1").arg(m.key), e);
        out.error = errorText(e);
        // The COMMIT may have gone through before it raised: the ledger decides. A statement
        // that failed before it booked nothing; another station's booking of the same card
        // and value under this key must not pass for ours (it would be given back).
        const std::optional<bool> booked =
            !committing ? std::optional<bool>(false)
                        : readBack<bool>(QStringLiteral("卡操作(总店)结果 %1").arg(m.key),
                                         [&] { return LedgerBooks(FindLedgerEntry(ho, m.key), m); });
        if (!booked) {
            out.status = PostingStatus::Unconfirmed; // the pending row decides later
            return out;
        }
        if (!*booked) {
            forgetQuietly(store, branch, m.key);
            out.move = MoveResult();
            out.status = PostingStatus::Failed;
            return out;
        }
        out.move.status = MoveStatus::AlreadyDone;
        out.move.key = m.key;
    }
    if (!out.move.ok()) {
        forgetQuietly(store, branch, m.key);
        out.status = PostingStatus::Refused;
        return out;
    }
    if (out.move.status == MoveStatus::AlreadyDone) {
        // A retry: the values come from what the booking recorded.
        if (auto k = readBack<KeyState>(QStringLiteral("卡操作记录 %1").arg(m.key),
                                        [&] { return keyState(ho, m.key); }))
            out.move = k->result;
    }

    try {
        {
            Db::Transaction tx(branch);
            // Whoever deletes the pending row owns the movement: a completion that gave it
            // back meanwhile leaves nothing to delete.
            if (store.forget(branch, m.key) != 1)
                throw DbError(QStringLiteral("卡操作 %1 已被另一处冲回").arg(m.key));
            if (rq.branch)
                rq.branch(branch, out.move);
            stage(Stage::BranchCommit);
            tx.commit();
        }
        stage(Stage::BranchCommitted);
        out.status = PostingStatus::Posted;
        out.error.clear();
        return out;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡操作(本店) %1").arg(m.key), e);
        out.error = errorText(e);
    }
    // The COMMIT may have gone through before it raised: the branch half decides.
    const std::optional<bool> landed = readBack<bool>(
        QStringLiteral("卡操作(本店)结果 %1").arg(m.key),
        [&] { return rq.branchDone ? rq.branchDone(branch) : store.landed(branch, m.key); });
    if (landed.value_or(false)) {
        out.status = PostingStatus::Posted;
        return out;
    }
    if (!landed) {
        out.status = PostingStatus::Unconfirmed;
        return out;
    }
    return giveBack(branch, ho, rq, store, out);
}

PostingOutcome CardPosting::giveBack(Db& branch, Db& ho, const CardPostingRequest& rq,
                                     CardPostingStore& store, PostingOutcome out)
{
    const CardMovement& m = rq.card;
    try {
        {
            Db::Transaction tx(ho);
            ReverseCardMovement(ho, m);
            stage(Stage::ReversalCommit);
            tx.commit();
        }
        stage(Stage::ReversalCommitted);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡操作冲回 %1").arg(m.key), e);
        const std::optional<bool> back =
            readBack<bool>(QStringLiteral("卡操作冲回结果 %1").arg(m.key),
                           [&] { return FindLedgerEntry(ho, reversalKey(m.key)).found; });
        if (!back.value_or(false)) {
            // Its pending row gives the movement back later; it is there unless another
            // completion took it, and then it is written again.
            try {
                store.record(branch, m, rq.station);
                store.noteError(branch, m.key, errorText(e));
            } catch (const std::exception& p) {
                LogCaughtError(QStringLiteral("卡操作待冲回记录 %1").arg(m.key), p);
            }
            out.status = PostingStatus::ReversalPending;
            return out;
        }
    }
    forgetQuietly(store, branch, m.key);
    out.status = PostingStatus::Failed;
    return out;
}

int PendingCardPostings(Db& branch, const QString& station)
{
    const Params s{{QStringLiteral("s"), station}};
    return branch
               .scalar(QStringLiteral("SELECT COUNT(*) FROM HY_CardPostingPending WHERE "
                                      "CurPosName = :s"),
                       s)
               .toInt() +
           branch
               .scalar(QStringLiteral("SELECT COUNT(*) FROM HY_CardCodeMovePending WHERE "
                                      "CurPosName = :s"),
                       s)
               .toInt();
}

int CompletePendingCardPostings(Db& branch, Db& ho, const QString& station,
                                CardPostingStore* store, const QDateTime& now)
{
    PendingRecovery who;
    who.station = station;
    who.now = now;
    return RecoverPendingCardPostings(branch, ho, who, store);
}

int RecoverPendingCardPostings(Db& branch, Db& ho, const PendingRecovery& who,
                               CardPostingStore* store)
{
    PendingRecovery at = who;
    if (!at.now.isValid())
        at.now = QDateTime::currentDateTime();
    const int movesLeft = completePendingMoves(branch, ho, at);
    CardPostingStore fallback;
    const auto left = completeRows(branch, ho, at, store ? *store : fallback);
    if (!left || movesLeft < 0)
        return -1;
    return int(left->size()) + movesLeft;
}

QString ProgramBranchId(AppContext& ctx)
{
    const Dataset& login = ctx.pubDm().qryLogin;
    if (login.isOpen() && !login.isEmpty())
        return login.text(QStringLiteral("HotelID")).trimmed();
    return ctx.branch()
        .scalar(QStringLiteral("SELECT HotelID FROM Sys_System ORDER BY CASE WHEN MokuanID = "
                               "'CY' THEN 0 ELSE 1 END, MokuanID"))
        .toString()
        .trimmed();
}

int RecoverPendingCardMovements(AppContext& ctx)
{
    try {
        PendingRecovery who;
        who.station = ctx.machineName();
        who.hotelId = ProgramBranchId(ctx);
        who.now = ctx.clock().now();
        who.othersToo = true;
        CardPostingStore postings;
        CardChargePendingStore charges;
        Db& branch = ctx.branch();
        const qsizetype waiting = postings.waiting(branch, who).size() +
                                  charges.waiting(branch, who).size() +
                                  waitingMoves(branch, who);
        if (waiting == 0)
            return 0;
        if (!ctx.headOffice().isOpen() && !ctx.pubDm().openHeadOffice()) {
            qCWarning(lcKorvaneError,
                      "%d card postings wait to be completed: the head office cannot be "
                      "reached (%s)",
                      int(waiting), qPrintable(ctx.pubDm().lastConnectError()));
            return -1;
        }
        const int movements = RecoverPendingCardPostings(branch, ctx.headOffice(), who, &postings);
        const int chargesLeft = RecoverPendingCardPostings(branch, ctx.headOffice(), who, &charges);
        if (movements < 0 || chargesLeft < 0)
            return -1;
        return movements + chargesLeft;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("completing the branch's pending card postings"), e);
        return -1;
    }
}

PendingCardSweep::PendingCardSweep(AppContext& ctx) : m_ctx(ctx)
{
    m_timer.setObjectName(QStringLiteral("TmrCardSweep"));
    m_timer.setInterval(IntervalMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { sweep(); });
    m_timer.start();
}

int PendingCardSweep::sweep()
{
    return RecoverPendingCardMovements(m_ctx);
}

} // namespace korvane
