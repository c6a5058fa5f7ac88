#include "CardPosting.h"

#include "db/Db.h"
#include "db/ErrorLog.h"

#include <QDateTime>
#include <QSqlQuery>
#include <stdexcept>

namespace korvane {

namespace {

QString reversalKey(const QString& key)
{
    return key + QStringLiteral("R");
}

// False when another station's posting holds the key: two stations drew it in the same
// millisecond, and the one that did not record it first takes a new key.
bool recordPending(Db& branch, const CardMovement& m, const QString& station)
{
    const int n = branch.exec(QStringLiteral(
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
    if (n == 1)
        return true;
    return branch
               .scalar(QStringLiteral("SELECT CurPosName FROM HY_CardPostingPending WHERE CardOpLsh = :k"),
                       {{QStringLiteral("k"), m.key}})
               .toString() == station;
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

} // namespace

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
        if (!recordPending(branch, m, rq.station)) {
            out.status = PostingStatus::KeySpent;
            return out;
        }
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡操作"), e);
        out.error = QString::fromUtf8(e.what());
        return out;
    }

    try {
        Db::Transaction tx(ho);
        if (rq.headOfficeFirst)
            rq.headOfficeFirst(ho);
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
    return branch
        .scalar(QStringLiteral("SELECT COUNT(*) FROM HY_CardPostingPending WHERE CurPosName = :s"),
                {{QStringLiteral("s"), station}})
        .toInt();
}

int CompletePendingCardPostings(Db& branch, Db& ho, const QString& station)
{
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
    return left;
}

} // namespace korvane
