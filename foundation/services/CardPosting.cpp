#include "CardPosting.h"

#include "app/AppContext.h"
#include "db/Db.h"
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

// Completes one pending row: taken first, so a posting of the same key that is just
// writing its branch half waits and then finds its pending row gone (and fails).
void completeOne(Db& branch, Db& ho, CardPostingStore& store, const QString& key,
                 const QDateTime& now)
{
    Db::Transaction tx(branch);
    std::optional<CardMovement> m = store.take(branch, key);
    if (!m)
        return; // completed meanwhile
    if (!store.landed(branch, key)) {
        // The reversal row is stamped now; who and where stay those of the movement.
        m->at = now;
        ReverseCardMovement(ho, *m);
    }
    store.forget(branch, key);
    tx.commit();
}

// The station's rows left after completing them; nothing when they could not be read.
std::optional<QList<PendingPosting>> completeStation(Db& branch, Db& ho, const QString& station,
                                                     CardPostingStore& store, const QDateTime& now)
{
    QList<PendingPosting> rows;
    try {
        rows = store.waiting(branch, station);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡操作待冲回记录"), e);
        return std::nullopt;
    }
    QList<PendingPosting> left;
    for (const PendingPosting& p : std::as_const(rows)) {
        try {
            completeOne(branch, ho, store, p.key, now);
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

} // namespace

// ---- HY_CardPostingPending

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
    const QVariant at = branch.scalar(
        QStringLiteral("SELECT CurPosName FROM HY_CardPostingPending WHERE CardOpLsh = :k"),
        {{QStringLiteral("k"), key}});
    return !at.isValid() || at.isNull() || at.toString() == EmptyIfNull(station);
}

int CardPostingStore::forget(Db& branch, const QString& key)
{
    return branch.exec(QStringLiteral("DELETE FROM HY_CardPostingPending WHERE CardOpLsh = :k"),
                       {{QStringLiteral("k"), key}});
}

void CardPostingStore::noteError(Db& branch, const QString& key, const QString& error)
{
    branch.exec(QStringLiteral("UPDATE HY_CardPostingPending SET LastError = :e WHERE CardOpLsh = :k"),
                {{QStringLiteral("e"), error.left(500)}, {QStringLiteral("k"), key}});
}

QList<PendingPosting> CardPostingStore::waiting(Db& branch, const QString& station)
{
    QList<PendingPosting> rows;
    // Every posting asks first: on the cached statement.
    branch.eachRow(QStringLiteral("SELECT CardOpLsh, CardTypeID, CardCode FROM "
                                  "HY_CardPostingPending WHERE CurPosName = :s ORDER BY CardOpLsh"),
                   {{QStringLiteral("s"), EmptyIfNull(station)}}, [&](const QSqlQuery& q) {
                       rows.append({q.value(0).toString(), q.value(1).toString(),
                                    q.value(2).toString()});
                   });
    return rows;
}

std::optional<CardMovement> CardPostingStore::take(Db& branch, const QString& key)
{
    QSqlQuery q = branch.selectForUpdate(
        QStringLiteral("SELECT CardTypeID, CardCode, OpTypeFlag, CardValue, JiFenValue, ZsCardValue,"
                       " HotelID, HotelName, MokuanID, Operator, CheckoutDate FROM"
                       " HY_CardPostingPending WHERE CardOpLsh = :k ORDER BY CardOpLsh"),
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

// Finishes the station's number moves; the rows left.
int completePendingMoves(Db& branch, Db& ho, const QString& station)
{
    QList<QStringList> moves;
    try {
        branch.eachRow(QStringLiteral("SELECT MoveID, CardTypeID, OldCardCode, NewCardCode FROM "
                                      "HY_CardCodeMovePending WHERE CurPosName = :s ORDER BY "
                                      "MoveID"),
                       {{QStringLiteral("s"), station}}, [&](const QSqlQuery& q) {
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
                                   "OldCardCode, NewCardCode, CurPosName, CreateTime) VALUES (:k, "
                                   ":kind, :o, :n, :pos, :at)"),
                    {{QStringLiteral("k"), id},
                     {QStringLiteral("kind"), rq.kind},
                     {QStringLiteral("o"), rq.oldCode},
                     {QStringLiteral("n"), rq.newCode},
                     {QStringLiteral("pos"), rq.station},
                     {QStringLiteral("at"),
                      QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}});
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
    const int movesLeft = completePendingMoves(branch, ho, station);
    CardPostingStore fallback;
    const auto left = completeStation(branch, ho, station, store ? *store : fallback, now);
    if (!left || movesLeft < 0)
        return -1;
    return int(left->size()) + movesLeft;
}

int CompletePendingCardPostingsAtStart(AppContext& ctx)
{
    try {
        const int waiting = PendingCardPostings(ctx.branch(), ctx.machineName());
        if (waiting == 0)
            return 0;
        if (!ctx.headOffice().isOpen() && !ctx.pubDm().openHeadOffice()) {
            qCWarning(lcKorvaneError,
                      "%d card postings wait to be completed: the head office cannot be "
                      "reached (%s)",
                      waiting, qPrintable(ctx.pubDm().lastConnectError()));
            return -1;
        }
        return CompletePendingCardPostings(ctx.branch(), ctx.headOffice(), ctx.machineName(),
                                           nullptr, ctx.clock().now());
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("completing this station's card postings"), e);
        return -1;
    }
}

} // namespace korvane
