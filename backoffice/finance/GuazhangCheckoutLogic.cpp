#include "GuazhangCheckoutLogic.h"

#include "WindowTicks.h"
#include "FinanceDocument.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "services/SerialNumbers.h"
#include "services/CardValueOpLog.h"

#include <QSqlQuery>
#include <algorithm>

namespace korvane::finance {

namespace {

const char* const kReceiptSlack = "0.00005";

} // namespace

const QString ReceiptSerialCode = QStringLiteral("GZSK");

namespace {

QString day(const QDateTime& t)
{
    return t.date().toString(QStringLiteral("yyyy-MM-dd"));
}

// A charge or the customer changed after the list was read: the receipt must not land on
// what the operator did not see.
class ReceiptListChanged : public DbError {
public:
    using DbError::DbError;
};

// Another station took the receipt number since it was drawn.
class NumberTaken : public DbError {
public:
    using DbError::DbError;
};

} // namespace

bool ClaimCreditNumber(Db& ho, const QString& flag, const QString& cksn, const QString& key)
{
    return ho.exec(QStringLiteral("INSERT INTO HY_GzBillNo (OpTypeFlag, CKSN, CardOpLsh) VALUES"
                                  " (:f, :n, :k) ON CONFLICT (OpTypeFlag, CKSN) DO NOTHING"),
                   {{QStringLiteral("f"), flag},
                    {QStringLiteral("n"), cksn},
                    {QStringLiteral("k"), key}}) == 1;
}

bool CreditNumberTaken(Db& ho, const QString& flag, const QString& cksn)
{
    const Params p{{QStringLiteral("f"), flag}, {QStringLiteral("n"), cksn}};
    return ho.scalar(QStringLiteral("SELECT COUNT(*) FROM HY_GzBillNo WHERE OpTypeFlag = :f AND"
                                    " CKSN = :n"),
                     p)
                   .toInt() > 0 ||
           ho.scalar(QStringLiteral("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CKSN = :n AND"
                                    " CardTypeID = 'GuaZhang' AND OpTypeFlag = :f"),
                     p)
                   .toInt() > 0;
}

QList<SpreadStep> SpreadOverItems(const QList<SpreadItem>& items, Money available)
{
    QList<SpreadStep> steps;
    for (int i = 0; i < items.size(); ++i) {
        if (!items[i].chosen)
            continue;
        if (available <= Money())
            break;
        const Money open = items[i].open;
        const bool full = available >= open;
        steps.append({i, full ? open : available, full});
        available -= open;
    }
    return steps;
}

SystemAccount GuaZhangAccount(const FinanceWho& who, const QDate& today)
{
    return {QStringLiteral("GuaZhang"),
            QStringLiteral("挂帐结算"),
            QStringLiteral("挂帐客户消费结算"),
            who.hotelId,
            who.operatorName,
            today};
}

GuazhangCheckoutLogic::GuazhangCheckoutLogic(Db& branch, Db& headOffice, FinanceWho who)
    : qryCharges(&headOffice), m_branch(branch), m_ho(headOffice), m_who(std::move(who))
{
}

void GuazhangCheckoutLogic::open(const QString& wldwId, const QString& name, const QDateTime& now)
{
    m_wldwId = wldwId;
    m_name = name;
    CompletePendingCardPostings(m_branch, m_ho, m_who.station, nullptr, now);
    // Every open charge starts chosen; the ticks stay in this window, not in the charge
    // rows that every station shares.
    m_unchosen.clear();
    m_key = freeReceiptKey(now);
    m_cksn = drawReceiptNumber(now);
    SumChosenCreditBills();
}

void GuazhangCheckoutLogic::reload()
{
    SumChosenCreditBills();
}

void GuazhangCheckoutLogic::listCharges()
{
    // The grid's tick column comes from this window's choices, each key bound.
    Params params{{QStringLiteral("w"), m_wldwId}};
    const QString chosen = finance::TickedColumn(QStringLiteral("CardOpLsh"), m_unchosen, params);
    qryCharges.open(
        QStringLiteral(
            "SELECT %1 AS Chosen, CardOpLsh, CKSN,"
            " CardValue, COALESCE(GzCheckMoney, 0) AS GzCheckMoney, CardValue +"
            " COALESCE(GzCheckMoney, 0) AS GuaZhangMoney, CheckoutDate, Operator, AccountID,"
            " GzCheckDate, GzCheckOperator FROM HY_CardValueOpLog WHERE CardCode = :w AND"
            " CardTypeID = 'GuaZhang' AND OpTypeFlag = 'XF' AND isGzCheck = 'n'"
            " ORDER BY CheckoutDate, CKSN, CardOpLsh")
            .arg(chosen),
        params);
    m_charges.clear();
    for (int r = 0; r < qryCharges.rowCount(); ++r) {
        auto at = [&](const char* f) { return qryCharges.valueAt(r, QLatin1String(f)); };
        CreditCharge c;
        c.key = at("CardOpLsh").toString();
        c.cksn = at("CKSN").toString();
        c.cardValue = Money::fromVariant(at("CardValue"));
        c.gzCheckMoney = Money::fromVariant(at("GzCheckMoney"));
        c.chosen = !m_unchosen.contains(c.key);
        c.accountId = at("AccountID").toString();
        c.gzCheckDate = at("GzCheckDate").toString();
        c.gzCheckOperator = at("GzCheckOperator").toString();
        m_charges.append(c);
    }
}

void GuazhangCheckoutLogic::setChosen(const QString& chargeKey, bool chosen)
{
    if (chosen)
        m_unchosen.remove(chargeKey);
    else
        m_unchosen.insert(chargeKey);
}

CreditTotals GuazhangCheckoutLogic::SumChosenCreditBills()
{
    listCharges();
    m_totals = {};
    for (const CreditCharge& c : std::as_const(m_charges)) {
        if (c.chosen)
            m_totals.chosen += c.open();
    }
    m_totals.prepayment = Money::fromVariant(
        m_ho.scalar(QStringLiteral("SELECT YFKMoney FROM HY_QianYueKF WHERE WldwID = :w"),
                    {{QStringLiteral("w"), m_wldwId}}));
    return m_totals;
}

// The ledger key keeps its form (branch, yymmdd, HHmmsszzz); a millisecond another row
// holds is passed over.
QString GuazhangCheckoutLogic::freeReceiptKey(const QDateTime& at) const
{
    for (int i = 0;; ++i) {
        const QString key = CardOpLshFor(m_who.hotelId, at.addMSecs(i));
        if (!m_spentKeys.contains(key) && !FindLedgerEntry(m_ho, key).found &&
            !FindLedgerEntry(m_ho, key + QStringLiteral("R")).found)
            return key;
    }
}

// The receipt number is the branch and a number of the branch's daily counter
// (yymmdd + four digits, wider past 9999): drawn, never searched, so a busy history costs
// nothing and no day runs out. It is longer than the branch + HHmmss numbers of earlier
// receipts and so never meets one; a number a row of another branch holds is passed over.
QString GuazhangCheckoutLogic::drawReceiptNumber(const QDateTime& at) const
{
    for (;;) {
        const QString serial = nextSerial(m_branch, ReceiptSerialCode, at.date(), 4);
        const QString no = m_who.hotelId + serial.mid(ReceiptSerialCode.size());
        if (!CreditNumberTaken(m_ho, QStringLiteral("CZ"), no))
            return no;
    }
}

ReceiptOutcome GuazhangCheckoutLogic::AllocateCreditReceipt(const ReceiptForm& form,
                                                            const QDateTime& now)
{
    ReceiptOutcome out;
    try {
        const QList<CreditCharge> shown = m_charges;
        const Money shownPrepayment = m_totals.prepayment;
        // A receipt of this station still to be given back goes back before the charges
        // are read, so they are read as they stand.
        CompletePendingCardPostings(m_branch, m_ho, m_who.station, nullptr, now);
        SumChosenCreditBills();
        // Another station settled some of these charges after they were shown: the
        // operator receives only over what is on the screen.
        auto same = [](const CreditCharge& a, const CreditCharge& b) {
            return a.key == b.key && a.cardValue == b.cardValue && a.gzCheckMoney == b.gzCheckMoney;
        };
        if (!std::equal(shown.begin(), shown.end(), m_charges.begin(), m_charges.end(), same) ||
            m_totals.prepayment != shownPrepayment) {
            out.message = QStringLiteral("收款失败!");
            out.reload = true;
            return out;
        }
        bool number = false;
        const Money received = Money::fromString(form.received.trimmed(), &number);
        if (m_totals.receivable() < Money())
            out.message = QStringLiteral("应收金额小于0,不能操作!");
        else if (!number || received < Money())
            out.message = QStringLiteral("请输入今实收金额!");
        else if (form.checkTypeId.isEmpty())
            out.message = QStringLiteral("请选择收款方式!");
        else if (form.keMuId.isEmpty())
            out.message = QStringLiteral("请选择科目!");
        else if (m_ho.scalar(QStringLiteral("SELECT COUNT(*) FROM HY_QianYueKF WHERE WldwID = :w"),
                             {{QStringLiteral("w"), m_wldwId}})
                     .toInt() == 0)
            out.message = QStringLiteral("无此挂帐客户,收款失败!");
        if (!out.message.isEmpty())
            return out;
        // A key given back, or taken by another station in the same millisecond, is spent:
        // the receipt books under the next free one.
        // A receipt number taken meanwhile (by a posting of this window left pending, or by
        // another branch) is drawn again.
        for (int attempt = 0; attempt < 20; ++attempt) {
            bool numberTaken = false;
            out = postOnce(form, received, now, numberTaken);
            if (numberTaken) {
                m_cksn = drawReceiptNumber(now);
                continue;
            }
            const bool keyTaken = out.status == PostingStatus::KeySpent ||
                                  (out.status == PostingStatus::Refused && !out.reload);
            if (!keyTaken)
                break;
            // Another station's receipt may hold it on the branch before the ledger shows it.
            m_spentKeys.insert(m_key);
            m_key = freeReceiptKey(now);
        }
    } catch (const MoneyOutOfRange& e) {
        // The receipt, the prepayment or the account's balance would leave what the books
        // hold: the operator reads why, and nothing was written.
        out = {};
        out.message = e.message();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("挂帐收款"), e);
        out = {};
        out.message = QStringLiteral("收款失败!");
    }
    return out;
}

ReceiptOutcome GuazhangCheckoutLogic::postOnce(const ReceiptForm& form, Money received,
                                               const QDateTime& now, bool& numberTaken)
{
    ReceiptOutcome out;
    QList<SpreadItem> items;
    for (const CreditCharge& c : std::as_const(m_charges))
        items.append({c.open(), c.chosen});
    const Money receivable = m_totals.receivable();
    const Money prepayment = m_totals.prepayment;
    const QList<SpreadStep> steps = SpreadOverItems(items, received + prepayment);
    Money settled;
    for (const SpreadStep& s : steps)
        settled += s.portion;
    const Money prepaymentLeft = received > receivable ? received - receivable : Money();
    const QString today = day(now);

    // The receipt's ledger row records the money received; what the customer owes falls by
    // what the receipt settled, so it stays the sum of the open charges, and money received
    // beyond them is the prepayment.
    CardMovement m;
    m.kind = QStringLiteral("GuaZhang");
    m.cardCode = m_wldwId;
    m.opType = QStringLiteral("CZ");
    m.value = -received;
    m.overdraft = Overdraft::Allow;
    m.mustBeInUse = false;
    m.key = m_key;
    m.billNo = m_cksn;
    m.businessDate = today;
    m.hotelId = m_who.hotelId;
    m.hotelName = m_who.hotelName;
    m.mokuanId = QStringLiteral("Bam");
    m.operatorName = m_who.operatorName;
    m.at = now;
    const SystemAccount account = GuaZhangAccount(m_who, now.date());
    m.ledger = {{QStringLiteral("AccountID"), account.accountId},
                {QStringLiteral("AccountName"), account.accountName},
                {QStringLiteral("CheckTypeID"), form.checkTypeId},
                {QStringLiteral("CheckTypeName"), form.checkTypeName},
                {QStringLiteral("KeMuID"), form.keMuId},
                {QStringLiteral("KeMuName"), form.keMuName},
                {QStringLiteral("ZhaiYaoID"), form.zhaiYaoId},
                {QStringLiteral("ZhaiYaoName"), form.zhaiYaoName},
                {QStringLiteral("GzCheckDate"), today}};

    bool changed = false;
    CardPostingRequest rq;
    rq.card = m;
    rq.station = m_who.station;
    rq.headOffice = [&](Db& ho, const MoveResult& moved) {
        if (moved.status != MoveStatus::Done)
            return; // booked on an earlier attempt, with its settlement
        if (!ClaimCreditNumber(ho, QStringLiteral("CZ"), m_cksn, m_key)) {
            numberTaken = true;
            throw NumberTaken(QStringLiteral("收款单号 %1 已被占用").arg(m_cksn));
        }
        // Before and after as the receipt saw them: the receivable, less what came in.
        ho.exec(QStringLiteral("UPDATE HY_CardValueOpLog SET OldCardValue = :o, NowCardValue = :n"
                               " WHERE CardOpLsh = :k"),
                {{QStringLiteral("o"), receivable.toSqlValue()},
                 {QStringLiteral("n"), (receivable - received).toSqlValue()},
                 {QStringLiteral("k"), m_key}});
        MoveCreditOwed(ho, m_key, m_wldwId, received - settled);
        for (const SpreadStep& s : steps) {
            const CreditCharge& c = m_charges[s.index];
            const Money now = s.full ? -c.cardValue : c.gzCheckMoney - s.portion;
            if (ho.exec(
                    QStringLiteral("UPDATE HY_CardValueOpLog SET isGzCheck = :s, GzCheckMoney = :g,"
                                   " GzCheckDate = :d, GzCheckOperator = :op, AccountID = :k,"
                                   " isTransfer = 'n', isBackup = 'n' WHERE CardOpLsh = :c AND"
                                   " isGzCheck = 'n' AND ABS(COALESCE(GzCheckMoney, 0) -"
                                   " CAST(:old AS NUMERIC(18,4))) < %1")
                        .arg(QLatin1String(kReceiptSlack)),
                    {{QStringLiteral("s"), s.full ? QStringLiteral("y") : QStringLiteral("n")},
                     {QStringLiteral("g"), now.toSqlValue()},
                     {QStringLiteral("d"), today},
                     {QStringLiteral("op"), m_who.operatorName},
                     {QStringLiteral("k"), m_key},
                     {QStringLiteral("c"), c.key},
                     {QStringLiteral("old"), c.gzCheckMoney.toSqlValue()}}) != 1) {
                changed = true;
                throw ReceiptListChanged(QStringLiteral("挂帐单 %1 已被改动").arg(c.cksn));
            }
            ho.exec(
                QStringLiteral("INSERT INTO HY_CardGzCheckLog (CardOpLsh, RowKind, ChargeLsh,"
                               " GzCheckMoney, OldAccountID, OldGzCheckDate, OldGzCheckOperator)"
                               " VALUES (:k, 'c', :c, :g, :a, :d, :op)"),
                {{QStringLiteral("k"), m_key},
                 {QStringLiteral("c"), c.key},
                 {QStringLiteral("g"), (now - c.gzCheckMoney).toSqlValue()},
                 {QStringLiteral("a"), c.accountId},
                 {QStringLiteral("d"), c.gzCheckDate},
                 {QStringLiteral("op"), c.gzCheckOperator}});
        }
        if (ho.exec(QStringLiteral("UPDATE HY_QianYueKF SET YFKMoney = :n, isTransfer = 'n',"
                                   " isBackup = 'n' WHERE WldwID = :w AND ABS(COALESCE(YFKMoney, 0)"
                                   " - CAST(:old AS NUMERIC(18,4))) < %1")
                        .arg(QLatin1String(kReceiptSlack)),
                    {{QStringLiteral("n"), prepaymentLeft.toSqlValue()},
                     {QStringLiteral("w"), m_wldwId},
                     {QStringLiteral("old"), prepayment.toSqlValue()}}) != 1) {
            changed = true;
            throw ReceiptListChanged(QStringLiteral("挂帐客户 %1 的预收款已被改动").arg(m_wldwId));
        }
        ho.exec(QStringLiteral("INSERT INTO HY_CardGzCheckLog (CardOpLsh, RowKind, ChargeLsh,"
                               " GzCheckMoney) VALUES (:k, 'y', :w, :g)"),
                {{QStringLiteral("k"), m_key},
                 {QStringLiteral("w"), m_wldwId},
                 {QStringLiteral("g"), (prepaymentLeft - prepayment).toSqlValue()}});
    };
    // The journal line's own number is drawn; the receipt's number and type find it again.
    rq.branchDone = [&](Db& b) {
        return b.scalar(QStringLiteral("SELECT COUNT(*) FROM CW_BookOfAccount WHERE LinkBillID ="
                                       " :n AND InOutTypeID = 'GZSK'"),
                        {{QStringLiteral("n"), m_cksn}})
                   .toInt() > 0;
    };
    rq.branch = [&](Db& b, const MoveResult&) {
        AccountMovement a;
        a.accountId = account.accountId;
        a.moneyIn = true;
        a.amount = received;
        a.typeId = QStringLiteral("GZSK");
        a.typeName = QStringLiteral("挂帐收款");
        a.opLog = QStringLiteral("[挂帐收款]卡号: ") + m_wldwId + QStringLiteral(" 挂帐:") + m_name;
        a.linkBillId = m_cksn;
        a.journalCode = QStringLiteral("RJZ");
        a.hotelId = m_who.hotelId;
        a.hotelName = m_who.hotelName;
        a.operatorName = m_who.operatorName;
        a.when = now;
        PostSystemAccountMovement(b, account, a);
    };
    const PostingOutcome posted = m_posting.post(m_branch, m_ho, rq);
    out.status = posted.status;
    out.key = m_key;
    out.cksn = m_cksn;
    out.settled = settled;
    out.reload = changed;
    out.ok = posted.ok();
    out.message = out.ok ? QStringLiteral("收款成功!") : QStringLiteral("收款失败!");
    if (changed)
        SumChosenCreditBills();
    return out;
}

} // namespace korvane::finance
