/*
 * Issue turns one request into a card row on the head office and, when a value is credited, a
 * ledger movement there plus a cash entry on the branch. A zero credit needs one database and one
 * transaction; other credits go through m_posting, which is handed the card insert and the cash
 * entry as callbacks. freeKey picks the key that ties ledger row and cash entry together, and
 * Issue draws again when that key turns out to be used. After a posting that was given back, Issue
 * also removes the card it had inserted.
 */
#include "PreIssueLogic.h"

#include "CardTypeRules.h"
#include "backoffice/finance/AccountPosting.h"
#include "db/ErrorLog.h"
#include "services/CardValueOpLog.h"

namespace korvane::members {

namespace {
// activatePreIssued in StoredCardLogic.cpp finds a card's pre-issue row by this same text in
// BanCiName, so the two constants must change together.
const QString kShift = QStringLiteral("后台");
const QString kHolder = QStringLiteral("预发卡");
} // namespace

Money CalcPreIssueCredit(Db& branch, const QString& cardTypeId, Money received)
{
    return CreditedForTopUp(branch, cardTypeId, received);
}

bool ChipNumberTaken(Db& ho, const QString& chipNo)
{
    // The state is not part of the condition, so a pre-issued card that nobody has activated yet
    // blocks its number too.
    return ho.scalar(QStringLiteral("SELECT COUNT(*) FROM HY_Member WHERE MemberID = :c"),
                     {{QStringLiteral("c"), chipNo.trimmed()}})
               .toInt() > 0;
}

PreIssueLogic::PreIssueLogic(Db& branch, Db& ho) : m_branch(branch), m_ho(ho) {}

// A key is free when no pending posting on the branch uses it and the head office ledger has
// neither the key nor the key with "R", which a reversal is booked under. This is a look, not a
// reservation: another station can still take the key before it is posted, which the retry in
// Issue covers.
QString PreIssueLogic::freeKey(const QString& hotelId, QDateTime at)
{
    for (;;) {
        const QString key = CardOpLshFor(hotelId, at);
        const bool posting = m_branch
                                 .scalar(QStringLiteral("SELECT COUNT(*) FROM HY_CardPostingPending WHERE CardOpLsh = :k"),
                                         {{QStringLiteral("k"), key}})
                                 .toInt() > 0;
        if (!posting && !FindLedgerEntry(m_ho, key).found && !FindLedgerEntry(m_ho, key + QStringLiteral("R")).found)
            return key;
        // The key is derived from the time, so moving one millisecond on gives the next candidate:
        // 10:00:00.000 taken leads to a try with 10:00:00.001.
        at = at.addMSecs(1);
    }
}

// Opens no transaction of its own, so the caller decides what the insert stands or falls with. The
// chip number also serves as the face number (CardName) until the card is edited.
void PreIssueLogic::insertCard(Db& ho, const PreIssueRequest& rq)
{
    const SaveStamp& s = rq.stamp;
    // The card ends 365 days later, not on the same date next year: issued on 2023-03-01 it ends
    // on 2024-02-29.
    const QDate today = s.at.date();
    // The balance comes from the movement, so that the ledger explains all of it.
    ho.exec(QStringLiteral(
                "INSERT INTO HY_Member (MemberID, CardName, MokuanID, SumMoney, XFSumMoney, JiFen, QtdXfMoney, "
                "QtdJiFen, isBlankOut, MemberName, CardTypeID, CardTypeName, Sex, isCalJiFenAndAgio, AgioRate, "
                "SNRate, MZRate, CYRate, HTRate, YHRate, QPRate, XMBRate, JSFRate, DTRate, KFRate, "
                "isQianZhangXiaoFei, CreateDate, EndDate, CalTimes, isAttach, Birthday, PaperTypeID, HotelID, "
                "HotelName, Operator, isBackup, isTransfer) VALUES (:c, :c, :mk, 0, 0, 0, 0, 0, 'd', :holder, "
                ":t, :tn, '男', '1', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, '否', :today, :end, 1, 'n', :today, "
                "'身份证', :h, :hn, :op, 'n', 'n')"),
            {{QStringLiteral("c"), rq.chipNo},
             {QStringLiteral("mk"), s.mokuanId},
             {QStringLiteral("holder"), kHolder},
             {QStringLiteral("t"), rq.cardTypeId},
             {QStringLiteral("tn"), rq.cardTypeName},
             {QStringLiteral("today"), today.toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("end"), today.addDays(365).toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("h"), s.hotelId},
             {QStringLiteral("hn"), s.hotelName},
             {QStringLiteral("op"), s.operatorName}});
}

PreIssueOutcome PreIssueLogic::Issue(const PreIssueRequest& rq)
{
    // Without a value there is no movement to book, so the card row alone is inserted and no
    // ledger row will exist for a later activation to find.
    if (rq.credited.isZero()) {
        try {
            Db::Transaction tx(m_ho);
            insertCard(m_ho, rq);
            tx.commit();
            return PreIssueOutcome::Issued;
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("pre-issuing a card"), e);
            // The transaction has ended by now, so a card found under this number belongs to
            // somebody else and explains the failed insert.
            return ChipNumberTaken(m_ho, rq.chipNo) ? PreIssueOutcome::ChipTaken : PreIssueOutcome::Failed;
        }
    }
    const SaveStamp& s = rq.stamp;
    const bool cash = rq.received > Money();
    CardPostingRequest post;
    CardMovement& m = post.card;
    m.kind = QString::fromLatin1(cardkind::IdCard);
    m.cardCode = rq.chipNo;
    m.opType = QString::fromLatin1(cardop::Credit);
    m.value = rq.credited;
    // The value is the whole credit and the bonus the part of it nobody paid for: 1000 received
    // and 1200 credited give a value of 1200 with a bonus of 200.
    m.bonus = rq.credited - rq.received;
    m.overdraft = Overdraft::Allow;
    // The card was just inserted in state 'd', so a movement that insists on a card in use would
    // refuse it.
    m.mustBeInUse = false;
    m.billNo = rq.cksn;
    m.businessDate = s.at.date().toString(QStringLiteral("yyyy-MM-dd"));
    m.shiftName = kShift;
    m.hotelId = s.hotelId;
    m.hotelName = s.hotelName;
    m.mokuanId = s.mokuanId;
    m.operatorName = s.operatorName;
    m.at = s.at;
    m.ledger = {{QStringLiteral("CheckTypeID"), QStringLiteral("XianJin")},
                {QStringLiteral("CheckTypeName"), QStringLiteral("现金")},
                {QStringLiteral("KeMuID"), QStringLiteral("00010008")},
                {QStringLiteral("KeMuName"), QStringLiteral("充值卡充值")},
                {QStringLiteral("ZhaiYaoID"), QStringLiteral("YuCz")},
                {QStringLiteral("ZhaiYaoName"), kHolder},
                {QStringLiteral("isInvoice"), QStringLiteral("n")},
                {QStringLiteral("GzCheckMoney"), 0}};
    post.station = rq.station;
    // The movement needs an existing card row to change, so the insert is handed over as the step
    // that goes ahead of it on the head office.
    post.headOfficeFirst = [&](Db& ho) { insertCard(ho, rq); };
    // Every pre-issue draws a fresh key: a journal line under it belongs to another
    // station's card, never to an earlier attempt of this one.
    post.branch = [&](Db& branch, const MoveResult&) {
        // A credit made up of bonus alone, say 0 received and 100 credited, gets its ledger row
        // but leaves the cash account untouched.
        if (!cash)
            return;
        EnsureSystemAccount(branch, {QStringLiteral("IdCard"), QStringLiteral("充值卡"), QStringLiteral("充值卡充值消费"),
                                     s.hotelId, s.operatorName, s.at.date()});
        AccountMovement a;
        a.accountId = QStringLiteral("IdCard");
        a.moneyIn = true;
        a.amount = rq.received;
        a.typeId = QStringLiteral("IdCard");
        a.typeName = QStringLiteral("充值卡");
        a.opLog = QStringLiteral("充值卡号:") + rq.chipNo;
        // m is captured by reference, so a retry writes the key of its own attempt here and not
        // the first one's.
        a.linkBillId = m.key;
        a.journalId = m.key;
        a.journalDate = s.businessDate;
        a.hotelId = s.hotelId;
        a.hotelName = s.hotelName;
        a.operatorName = s.operatorName;
        a.when = s.at;
        PostAccountMovement(branch, a);
    };
    PostingOutcome out;
    // A key another station booked in the same millisecond, or one spent by an earlier
    // attempt, gives way to the next free one.
    QDateTime at = s.at;
    // The loop repeats for key trouble alone; success or another failure ends it at once. After
    // five attempts the last outcome is judged below like any other.
    for (int attempt = 0; attempt < 5; ++attempt, at = at.addMSecs(1)) {
        m.key = freeKey(s.hotelId, at);
        out = m_posting.post(m_branch, m_ho, post);
        if (out.status != PostingStatus::KeySpent &&
            !(out.status == PostingStatus::Refused && out.move.status == MoveStatus::KeyConflict))
            break;
    }
    switch (out.status) {
    case PostingStatus::Posted:
        return PreIssueOutcome::Issued;
    case PostingStatus::ReversalPending:
        return PreIssueOutcome::ReversalPending;
    default:
        break;
    }
    if (out.move.ok()) {
        // Booked on the head office and given back: the card never went out, so it goes with
        // its two rows, which cancel each other.
        try {
            Db::Transaction tx(m_ho);
            const Params p{{QStringLiteral("c"), rq.chipNo}, {QStringLiteral("k"), m.key},
                           {QStringLiteral("r"), m.key + QStringLiteral("R")}};
            // The card is deleted only while it is still pre-issued, empty and without a ledger
            // row beyond the movement and its reversal. If anything else has touched it, it stays.
            const int n = m_ho.exec(QStringLiteral("DELETE FROM HY_Member WHERE MemberID = :c AND isBlankOut = 'd' "
                                                   "AND COALESCE(SumMoney, 0) = 0 AND NOT EXISTS (SELECT 1 FROM "
                                                   "HY_CardValueOpLog WHERE CardCode = :c AND CardOpLsh <> :k AND "
                                                   "CardOpLsh <> :r)"),
                                    p);
            // The two ledger rows go only together with the card; otherwise a surviving card would
            // lose part of its history.
            if (n == 1)
                m_ho.exec(QStringLiteral("DELETE FROM HY_CardValueOpLog WHERE CardOpLsh IN (:k, :r)"), p);
            tx.commit();
        } catch (const DbError& e) {
            // A failed removal changes nothing in the answer: the value has already been given
            // back, and the card stays behind with its two rows.
            LogCaughtError(QStringLiteral("removing a card whose pre-issue was given back"), e);
        }
        return PreIssueOutcome::Failed;
    }
    try {
        // Nothing was booked on the head office here, so a card with this number is another one,
        // and the operator can be told the precise reason.
        if (ChipNumberTaken(m_ho, rq.chipNo))
            return PreIssueOutcome::ChipTaken;
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("pre-issuing a card"), e);
    }
    return PreIssueOutcome::Failed;
}

} // namespace korvane::members
