#include "CardPosting.h"

#include "db/Db.h"
#include "db/ErrorLog.h"
#include "Guid.h"

#include <QDateTime>
#include <QSqlQuery>
#include <stdexcept>

namespace korvane {

namespace {

QString reversalKey(const QString& key)
{
    return key + QStringLiteral("R");
}

void recordPending(Db& branch, const CardMovement& m, const QString& station)
{
    branch.exec(QStringLiteral(
                    "INSERT INTO HY_CardPostingPending (CardOpLsh, CardTypeID, CardCode, OpTypeFlag,"
                    " CardValue, JiFenValue, ZsCardValue, HotelID, HotelName, MokuanID, Operator,"
                    " CheckoutDate, CurPosName, CreateTime) VALUES (:k, :kind, :code, :op, :v, :p,"
                    " :z, :hotel, :hotelName, :mokuan, :operator, :date, :pos, :at)"
                    " ON CONFLICT (CardOpLsh) DO NOTHING"),
                {{QStringLiteral("k"), m.key},
                 {QStringLiteral("kind"), m.kind},
                 {QStringLiteral("code"), m.cardCode},
                 {QStringLiteral("op"), m.opType},
                 {QStringLiteral("v"), m.value.toSqlValue()},
                 {QStringLiteral("p"), m.points.toSqlValue()},
                 {QStringLiteral("z"), m.bonus.toSqlValue()},
                 {QStringLiteral("hotel"), m.hotelId},
                 {QStringLiteral("hotelName"), m.hotelName},
                 {QStringLiteral("mokuan"), m.mokuanId},
                 {QStringLiteral("operator"), m.operatorName},
                 {QStringLiteral("date"), m.businessDate},
                 {QStringLiteral("pos"), station},
                 {QStringLiteral("at"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}});
}

int forgetPending(Db& branch, const QString& key)
{
    return branch.exec(QStringLiteral("DELETE FROM HY_CardPostingPending WHERE CardOpLsh = :k"),
                       {{QStringLiteral("k"), key}});
}

void notePendingError(Db& branch, const QString& key, const QString& error)
{
    try {
        branch.exec(QStringLiteral("UPDATE HY_CardPostingPending SET LastError = :e "
                                   "WHERE CardOpLsh = :k"),
                    {{QStringLiteral("e"), error.left(500)}, {QStringLiteral("k"), key}});
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡操作待冲回记录"), e);
    }
}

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
        QSqlQuery q = branch.query(QStringLiteral("SELECT MoveID, CardTypeID, OldCardCode, "
                                                  "NewCardCode FROM HY_CardCodeMovePending WHERE "
                                                  "CurPosName = :s ORDER BY MoveID"),
                                   {{QStringLiteral("s"), station}});
        while (q.next())
            moves << QStringList{q.value(0).toString(), q.value(1).toString(),
                                 q.value(2).toString(), q.value(3).toString()};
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

bool ReverseCardMovement(Db& ho, const CardMovement& booked)
{
    Db::Transaction tx(ho);
    const LedgerEntry entry = FindLedgerEntry(ho, booked.key);
    if (!entry.found || FindLedgerEntry(ho, reversalKey(booked.key)).found) {
        tx.commit();
        return false;
    }
    CardMovement back = booked;
    back.key = reversalKey(booked.key);
    back.value = -entry.value;
    back.points = -entry.points;
    back.bonus = -booked.bonus;
    back.overdraft = Overdraft::Allow;
    back.mustBeInUse = false;
    back.memo = QStringLiteral("冲回 ") + booked.key;
    const MoveResult r = MoveCardValue(ho, back);
    if (!r.ok())
        throw DbError(QStringLiteral("冲回 %1: 卡 %2 未找到").arg(booked.key, booked.cardCode));
    tx.commit();
    return true;
}

PostingOutcome CardPosting::post(Db& branch, Db& ho, const CardPostingRequest& rq)
{
    PostingOutcome out;
    const CardMovement& m = rq.card;
    if (m.key.isEmpty())
        throw std::invalid_argument("a card posting needs its document's ledger key");
    CompletePendingCardPostings(branch, ho, rq.station);
    try {
        if (rq.branchDone && rq.branchDone(branch)) {
            // Both halves landed on an earlier attempt.
            out.status = PostingStatus::Posted;
            out.move.status = MoveStatus::AlreadyDone;
            out.move.key = m.key;
            return out;
        }
        if (FindLedgerEntry(ho, reversalKey(m.key)).found) {
            out.status = PostingStatus::KeySpent;
            return out;
        }
        recordPending(branch, m, rq.station);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡操作"), e);
        out.error = QString::fromUtf8(e.what());
        return out;
    }

    try {
        Db::Transaction tx(ho);
        out.move = MoveCardValue(ho, m);
        if (out.move.ok() && rq.headOffice)
            rq.headOffice(ho, out.move);
        stage(Stage::HeadOfficeCommit);
        tx.commit();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡操作(总店)"), e);
        out.error = QString::fromUtf8(e.what());
        out.move = MoveResult();
    }
    // Read back rather than trust: a commit that raised may still have gone through.
    bool booked = out.move.ok();
    if (!booked && !out.error.isEmpty()) {
        try {
            const LedgerEntry e = FindLedgerEntry(ho, m.key);
            booked = e.found;
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("卡操作(总店)"), e);
            out.status = PostingStatus::ReversalPending;
            return out; // the pending row decides later
        }
    }
    if (!booked) {
        try {
            forgetPending(branch, m.key);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("卡操作待冲回记录"), e);
        }
        out.status = out.error.isEmpty() ? PostingStatus::Refused : PostingStatus::Failed;
        return out;
    }

    try {
        Db::Transaction tx(branch);
        if (rq.branch)
            rq.branch(branch, out.move);
        // Whoever deletes the pending row owns the movement: a completion that gave it
        // back meanwhile leaves nothing to delete.
        if (forgetPending(branch, m.key) != 1)
            throw DbError(QStringLiteral("卡操作 %1 已被冲回").arg(m.key));
        stage(Stage::BranchCommit);
        tx.commit();
        out.status = PostingStatus::Posted;
        return out;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡操作(本店)"), e);
        out.error = QString::fromUtf8(e.what());
    }

    try {
        Db::Transaction tx(ho);
        ReverseCardMovement(ho, m);
        stage(Stage::ReversalCommit);
        tx.commit();
        forgetPending(branch, m.key);
        out.status = PostingStatus::Failed;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡操作冲回"), e);
        notePendingError(branch, m.key, QString::fromUtf8(e.what()));
        out.status = PostingStatus::ReversalPending;
    }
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

int CompletePendingCardPostings(Db& branch, Db& ho, const QString& station)
{
    const int movesLeft = completePendingMoves(branch, ho, station);
    QStringList keys;
    try {
        QSqlQuery q = branch.query(QStringLiteral("SELECT CardOpLsh FROM HY_CardPostingPending "
                                                  "WHERE CurPosName = :s ORDER BY CardOpLsh"),
                                   {{QStringLiteral("s"), station}});
        while (q.next())
            keys << q.value(0).toString();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡操作待冲回记录"), e);
        return -1;
    }
    int left = 0;
    for (const QString& key : keys) {
        try {
            // The pending row is held while the head office gives the movement back, so a
            // branch half still under way cannot land beside the reversal.
            Db::Transaction tx(branch);
            QSqlQuery q = branch.selectForUpdate(
                QStringLiteral("SELECT CardTypeID, CardCode, OpTypeFlag, ZsCardValue, HotelID,"
                               " HotelName, MokuanID, Operator, CheckoutDate FROM"
                               " HY_CardPostingPending WHERE CardOpLsh = :k"),
                {{QStringLiteral("k"), key}});
            if (!q.next())
                continue;
            CardMovement m;
            m.key = key;
            m.kind = q.value(0).toString();
            m.cardCode = q.value(1).toString();
            m.opType = q.value(2).toString();
            m.bonus = Money::fromVariant(q.value(3));
            m.hotelId = q.value(4).toString();
            m.hotelName = q.value(5).toString();
            m.mokuanId = q.value(6).toString();
            m.operatorName = q.value(7).toString();
            m.businessDate = q.value(8).toString();
            q.finish();
            ReverseCardMovement(ho, m);
            forgetPending(branch, key);
            tx.commit();
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("卡操作冲回"), e);
            notePendingError(branch, key, QString::fromUtf8(e.what()));
            ++left;
        }
    }
    return movesLeft < 0 ? -1 : left + movesLeft;
}

} // namespace korvane
