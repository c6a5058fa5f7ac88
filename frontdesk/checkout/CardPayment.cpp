#include "CardPayment.h"

#include "app/AppContext.h"
#include "db/Db.h"
#include "services/CardKinds.h"
#include "services/CardRules.h"
#include "services/DataServices.h"
#include "services/Guid.h"
#include "services/TextServices.h"

#include <QSqlQuery>
#include <optional>

namespace korvane {

namespace {

// The kinds a payment charges, and which way the ledger books it: stored money goes
// down (-b), spending on a points card and a credit customer's debt go up (+b).
struct PayKind {
    const char* kind;
    bool lowersValue;
};
const PayKind kPayKinds[] = {{"IdCard", true}, {"JiFenCard", false}, {"GuaZhang", false}};

const PayKind* payKindFor(const QString& kind)
{
    for (const PayKind& k : kPayKinds) {
        if (kind == QLatin1String(k.kind))
            return &k;
    }
    return nullptr;
}

Money bookedValue(const PayKind& k, const CardCharge& c)
{
    return k.lowersValue ? -c.amount : c.amount;
}

// The ledger's row of the key is this charge, not merely a row of the same key.
bool sameCharge(const LedgerEntry& e, const PayKind& k, const CardCharge& c)
{
    return e.found && e.flag == u"XF" && e.kind == c.cardKind && e.code == c.cardCode &&
           e.value == bookedValue(k, c) && e.points == c.points;
}

QString entryText(const LedgerEntry& e)
{
    return QStringLiteral("%1 %2 %3 %4, points %5")
        .arg(e.flag, e.kind, e.code, e.value.toString(2), e.points.toString(2));
}

CardMovement payMovement(const CardCharge& c, const QString& key, Money value, Money points,
                         const QString& memo)
{
    CardMovement m;
    m.kind = c.cardKind;
    m.cardCode = c.cardCode;
    m.opType = QLatin1String(cardop::Payment);
    m.value = value;
    m.points = points;
    m.key = key;
    m.billNo = c.billNo;
    m.memo = memo;
    m.businessDate = c.businessDate;
    m.shiftName = c.shiftName;
    m.hotelId = c.hotelId;
    m.hotelName = c.hotelName;
    m.mokuanId = c.mokuanId;
    m.operatorName = c.operatorName;
    m.at = c.at;
    return m;
}

ChargeStatus payChargeImpl(Db& ho, const CardCharge& c, const std::function<void()>& beforeCommit)
{
    const PayKind* k = payKindFor(c.cardKind);
    if (!k || c.cardCode.trimmed().isEmpty() || c.paymentId.isEmpty())
        return ChargeStatus::CardNotFound;
    Db::Transaction tx(ho);
    if (FindLedgerEntry(ho, c.paymentId + u'R').found)
        return ChargeStatus::KeySpent;
    const LedgerEntry earlier = FindLedgerEntry(ho, c.paymentId);
    if (earlier.found) {
        if (sameCharge(earlier, *k, c))
            return ChargeStatus::AlreadyCharged;
        qCWarning(lcKorvaneError,
                  "card charge %s refused: the ledger holds that key as %s, not %s %s %s",
                  qPrintable(c.paymentId), qPrintable(entryText(earlier)), qPrintable(c.cardKind),
                  qPrintable(c.cardCode), qPrintable(bookedValue(*k, c).toString(2)));
        return ChargeStatus::KeyConflict;
    }
    // Whether a card may owe is the card row's own flag, not what the station read earlier;
    // of two cashiers charging at once the second finds no money and touches no row.
    CardMovement m = payMovement(c, c.paymentId, bookedValue(*k, c), c.points, c.attachedCard);
    m.overdraft = Overdraft::CardFlag;
    switch (MoveCardValue(ho, m).status) {
    case MoveStatus::Done:
        break;
    case MoveStatus::AlreadyDone:
        return ChargeStatus::AlreadyCharged;
    case MoveStatus::KeyConflict:
        return ChargeStatus::KeyConflict;
    case MoveStatus::CardNotFound:
        return ChargeStatus::CardNotFound;
    case MoveStatus::OverLimit:
        return ChargeStatus::OverLimit;
    case MoveStatus::Insufficient:
        return ChargeStatus::Insufficient;
    }
    if (beforeCommit)
        beforeCommit();
    tx.commit();
    return ChargeStatus::Charged;
}

bool payReverseImpl(Db& ho, const CardCharge& c, const std::function<void()>& beforeCommit)
{
    const PayKind* k = payKindFor(c.cardKind);
    if (!k)
        return false;
    Db::Transaction tx(ho);
    if (FindLedgerEntry(ho, c.paymentId + u'R').found)
        return true;
    const LedgerEntry charged = FindLedgerEntry(ho, c.paymentId);
    if (!charged.found)
        return false;
    // Only the charge this payment made goes back, never what another row of the key says.
    if (!sameCharge(charged, *k, c))
        throw DbError(QStringLiteral("the ledger holds key %1 as %2, not as the charge %3 %4 "
                                     "%5: not given back")
                          .arg(c.paymentId, entryText(charged), c.cardKind, c.cardCode,
                               bookedValue(*k, c).toString(2)));
    // A charge goes back whatever the card's state or balance is now.
    CardMovement m = payMovement(c, c.paymentId + u'R', -bookedValue(*k, c), -c.points,
                                 QStringLiteral("冲销"));
    m.overdraft = Overdraft::Allow;
    m.mustBeInUse = false;
    if (MoveCardValue(ho, m).status != MoveStatus::Done)
        throw DbError(QStringLiteral("card %1 could not be given back its charge").arg(c.cardCode));
    if (beforeCommit)
        beforeCommit();
    tx.commit();
    return true;
}

// ---- the pending rows on the branch

const char* const kPendingColumns =
    "PaymentID, CardTypeID, CardCode, AttachedCard, Amount, JiFen, KTSN, CheckDate, "
    "RiceMarketName, HotelID, HotelName, MokuanID, Operator, CurPosName, CreateTime";

void recordPending(Db& branch, const CardCharge& c)
{
    branch.exec(
        QStringLiteral("INSERT INTO HY_CardChargePending (%1, LastError) VALUES (:id, :kind, "
                       ":code, :attached, :b, :p, :bill, :d, :shift, :hotel, :hotelName, "
                       ":module, :op, :station, :at, '') ON CONFLICT DO NOTHING")
            .arg(QLatin1String(kPendingColumns)),
        {{QStringLiteral("id"), c.paymentId},
         {QStringLiteral("kind"), c.cardKind},
         {QStringLiteral("code"), c.cardCode},
         {QStringLiteral("attached"), EmptyIfNull(c.attachedCard)},
         {QStringLiteral("b"), c.amount.toSqlValue()},
         {QStringLiteral("p"), c.points.toSqlValue()},
         {QStringLiteral("bill"), EmptyIfNull(c.billNo)},
         {QStringLiteral("d"), EmptyIfNull(c.businessDate)},
         {QStringLiteral("shift"), EmptyIfNull(c.shiftName)},
         {QStringLiteral("hotel"), EmptyIfNull(c.hotelId)},
         {QStringLiteral("hotelName"), EmptyIfNull(c.hotelName)},
         {QStringLiteral("module"), EmptyIfNull(c.mokuanId)},
         {QStringLiteral("op"), EmptyIfNull(c.operatorName)},
         {QStringLiteral("station"), EmptyIfNull(c.station)},
         {QStringLiteral("at"), c.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))}});
    // A row of the key left by an earlier attempt must be this very charge.
    QSqlQuery q = branch.query(QStringLiteral("SELECT CardTypeID, CardCode, Amount, JiFen FROM "
                                              "HY_CardChargePending WHERE PaymentID = :id"),
                               {{QStringLiteral("id"), c.paymentId}});
    const bool same = q.next() && q.value(0).toString() == c.cardKind &&
                      q.value(1).toString() == c.cardCode &&
                      Money::fromVariant(q.value(2)) == c.amount &&
                      Money::fromVariant(q.value(3)) == c.points;
    q.finish();
    if (!same)
        throw DbError(QStringLiteral("payment key %1 is pending for another card charge")
                          .arg(c.paymentId));
}

int forgetPending(Db& branch, const QString& paymentId)
{
    return branch.exec(QStringLiteral("DELETE FROM HY_CardChargePending WHERE PaymentID = :id"),
                       {{QStringLiteral("id"), paymentId}});
}

void forgetPendingQuietly(Db& branch, const QString& paymentId)
{
    try {
        forgetPending(branch, paymentId);
    } catch (const DbError& e) {
        // The row stays; completing it later finds no charge to give back and drops it.
        LogCaughtError(QStringLiteral("dropping the pending card charge %1").arg(paymentId), e);
    }
}

void notePendingError(Db& branch, const QString& paymentId, const QString& error)
{
    try {
        branch.exec(QStringLiteral("UPDATE HY_CardChargePending SET LastError = :e WHERE "
                                   "PaymentID = :id"),
                    {{QStringLiteral("e"), error.left(500)}, {QStringLiteral("id"), paymentId}});
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("noting why card charge %1 is still pending").arg(paymentId),
                       e);
    }
}

CardCharge pendingCharge(const QSqlQuery& q)
{
    auto s = [&q](const char* c) { return q.value(QLatin1String(c)).toString(); };
    CardCharge c;
    c.paymentId = s("PaymentID");
    c.cardKind = s("CardTypeID");
    c.cardCode = s("CardCode");
    c.attachedCard = s("AttachedCard");
    c.amount = Money::fromVariant(q.value(QStringLiteral("Amount")));
    c.points = Money::fromVariant(q.value(QStringLiteral("JiFen")));
    c.billNo = s("KTSN");
    c.businessDate = s("CheckDate");
    c.shiftName = s("RiceMarketName");
    c.hotelId = s("HotelID");
    c.hotelName = s("HotelName");
    c.mokuanId = s("MokuanID");
    c.operatorName = s("Operator");
    c.station = s("CurPosName");
    c.at = QDateTime::fromString(s("CreateTime"), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return c;
}

bool paymentRowExists(Db& branch, const QString& paymentId)
{
    return CheckoutRecords(branch).hasDetail(paymentId);
}

// Completes one pending row: taken first, so a payment of the same key that is just
// writing its payment row waits and then finds its pending row gone (and fails).
void completePending(Db& branch, Db& ho, const QString& paymentId, const QDateTime& now)
{
    Db::Transaction tx(branch);
    QSqlQuery q = branch.selectForUpdate(
        QStringLiteral("SELECT %1 FROM HY_CardChargePending WHERE PaymentID = :id ORDER BY "
                       "PaymentID")
            .arg(QLatin1String(kPendingColumns)),
        {{QStringLiteral("id"), paymentId}});
    if (!q.next())
        return; // completed meanwhile
    CardCharge c = pendingCharge(q);
    q.finish();
    // The reversal row is stamped now; who and where stay those of the charge.
    c.at = now;
    if (!paymentRowExists(branch, paymentId))
        payReverseImpl(ho, c, {});
    forgetPending(branch, paymentId);
    tx.commit();
}

// Runs a read-back after a failed commit; nullopt when it cannot be answered either.
template <typename F>
std::optional<bool> readBack(const QString& doing, F&& f)
{
    try {
        return f();
    } catch (const DbError& e) {
        LogCaughtError(doing, e);
        return std::nullopt;
    }
}

} // namespace

CardPayment::CardPayment(AppContext& ctx) : m_ctx(ctx) {}

ChargeStatus CardPayment::chargeCard(Db& ho, const CardCharge& charge)
{
    return payChargeImpl(ho, charge, {});
}

bool CardPayment::reverseCharge(Db& ho, const CardCharge& charge)
{
    return payReverseImpl(ho, charge, {});
}

bool CardPayment::chargeRecorded(Db& ho, const CardCharge& charge)
{
    const PayKind* k = payKindFor(charge.cardKind);
    return k && sameCharge(FindLedgerEntry(ho, charge.paymentId), *k, charge);
}

QString CardPayment::messageFor(PaymentStatus status)
{
    switch (status) {
    case PaymentStatus::Paid:
        return {};
    case PaymentStatus::CardNotFound:
        return QStringLiteral("会员卡不存在或被挂失或被禁用!");
    case PaymentStatus::Insufficient:
        return QStringLiteral("卡中余额不足,不能结帐!");
    case PaymentStatus::OverLimit:
        return QStringLiteral("已超出挂帐上限,当前客户不能挂帐结帐!");
    case PaymentStatus::KeySpent:
    case PaymentStatus::Failed:
        return QStringLiteral("结帐收款失败,请重试!");
    case PaymentStatus::HeadOfficeDown:
        return QStringLiteral("网络问题,不能连接总店数据库!");
    case PaymentStatus::ReversalPending:
        return QStringLiteral("结帐收款失败!会员卡已扣款,扣款正在退回卡中,请稍后重试!");
    case PaymentStatus::Unconfirmed:
        return QStringLiteral("结帐收款结果未能确认!会员卡可能已扣款,未收款的扣款将自动退回卡中,"
                              "请稍后查看收款记录!");
    }
    return {};
}

CardCharge CardPayment::chargeFor(const PaymentRequest& rq) const
{
    CardCharge c;
    c.paymentId = rq.row.id;
    c.cardKind = rq.card.cardKind;
    c.cardCode = rq.card.cardNo;
    c.attachedCard = rq.card.attachedCard;
    c.amount = rq.row.baseMoney();
    c.points = rq.points;
    c.mayOverdraw = rq.card.mayOverdraw();
    c.billNo = rq.row.ktsn;
    c.businessDate = rq.row.checkDate;
    c.shiftName = rq.row.riceMarketName;
    c.hotelId = rq.row.hotelId;
    const Dataset& login = m_ctx.pubDm().qryLogin;
    if (login.isOpen() && !login.isEmpty())
        c.hotelName = login.text(QStringLiteral("HotelName"));
    c.mokuanId = rq.row.mokuanId;
    c.operatorName = rq.row.operatorName;
    c.at = m_ctx.clock().now();
    c.station = m_ctx.machineName();
    return c;
}

PaymentOutcome CardPayment::giveBack(const CardCharge& charge, const QString& error,
                                     PaymentOutcome out)
{
    Db& ho = m_ctx.headOffice();
    Db& branch = m_ctx.branch();
    out.error = error;
    try {
        payReverseImpl(ho, charge, [this] { stage(Stage::ReversalCommit); });
        stage(Stage::ReversalCommitted);
    } catch (const DbError& r) {
        LogCaughtError(QStringLiteral("taking back the charge %1 of card %2")
                           .arg(charge.paymentId, charge.cardCode),
                       r);
        const std::optional<bool> back =
            readBack(QStringLiteral("reading back the reversal %1").arg(charge.paymentId), [&] {
                return FindLedgerEntry(ho, charge.paymentId + u'R').found;
            });
        if (!back.value_or(false)) {
            // Its pending row gives the charge back later; it is there unless another
            // completion took it, and then it is written again.
            try {
                recordPending(branch, charge);
                notePendingError(branch, charge.paymentId, r.message());
            } catch (const DbError& p) {
                LogCaughtError(QStringLiteral("keeping the pending card charge %1")
                                   .arg(charge.paymentId),
                               p);
            }
            out.status = PaymentStatus::ReversalPending;
            out.message = messageFor(out.status);
            out.reversalPending = true;
            return out;
        }
    }
    forgetPendingQuietly(branch, charge.paymentId);
    out.status = PaymentStatus::Failed;
    out.message = messageFor(out.status);
    return out;
}

namespace {

// The card's value before and after the charge, as its ledger row recorded them inside
// the charge; the printed bill shows the balance. Only a record: a failed read leaves 0.
void recordCardValues(Db& ho, CheckoutDetailRow& row)
{
    try {
        QSqlQuery q = ho.query(QStringLiteral("SELECT OldCardValue, NowCardValue FROM "
                                              "HY_CardValueOpLog WHERE CardOpLsh = :k"),
                               {{QStringLiteral("k"), row.id}});
        if (q.next()) {
            row.vipPriorValue = Money::fromVariant(q.value(0));
            row.vipNextValue = Money::fromVariant(q.value(1));
        }
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("reading the card value of payment %1").arg(row.id), e);
    }
}

} // namespace

PaymentOutcome CardPayment::pay(PaymentRequest rq)
{
    PaymentOutcome out;
    if (rq.row.id.isEmpty())
        rq.row.id = NewGuidKey();
    out.paymentId = rq.row.id;
    const bool card = rq.card.charged();
    auto fail = [&out](PaymentStatus s, const QString& error = {}) {
        out.status = s;
        out.message = CardPayment::messageFor(s);
        out.error = error;
        out.reversalPending = s == PaymentStatus::ReversalPending || s == PaymentStatus::Unconfirmed;
        return out;
    };
    Db& branch = m_ctx.branch();

    CardCharge charge;
    bool charged = false;
    if (card) {
        if (!m_ctx.headOffice().isOpen() && !m_ctx.pubDm().openHeadOffice())
            return fail(PaymentStatus::HeadOfficeDown);
        Db& ho = m_ctx.headOffice();
        // A connection opened earlier may outlive the head office: one that does not answer
        // now has charged nothing, so the payment says so and writes nothing.
        try {
            ho.scalar(QStringLiteral("SELECT 1"));
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("reaching the head office to charge a card"), e);
            return fail(PaymentStatus::HeadOfficeDown, e.message());
        }
        charge = chargeFor(rq);
        // What an earlier payment of this station left charged goes back first; while a
        // charge of this card cannot go back, the card is not charged again.
        CompletePendingCardCharges(m_ctx);
        try {
            const int waiting =
                branch
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM HY_CardChargePending WHERE "
                                           "CurPosName = :s AND CardTypeID = :k AND CardCode = "
                                           ":c AND PaymentID <> :id"),
                            {{QStringLiteral("s"), EmptyIfNull(charge.station)},
                             {QStringLiteral("k"), charge.cardKind},
                             {QStringLiteral("c"), charge.cardCode},
                             {QStringLiteral("id"), charge.paymentId}})
                    .toInt();
            if (waiting > 0)
                return fail(PaymentStatus::ReversalPending);
            recordPending(branch, charge);
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("recording the card charge %1").arg(charge.paymentId), e);
            return fail(PaymentStatus::Failed, e.message());
        }

        ChargeStatus s;
        try {
            s = payChargeImpl(ho, charge, [this] { stage(Stage::HeadOfficeCommit); });
            if (s == ChargeStatus::Charged)
                stage(Stage::HeadOfficeCommitted);
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("charging card %1").arg(charge.cardCode), e);
            // The COMMIT may have gone through before it raised: the ledger decides.
            const std::optional<bool> recorded = readBack(
                QStringLiteral("reading back the card charge %1").arg(charge.paymentId),
                [&] { return chargeRecorded(ho, charge); });
            if (!recorded)
                return fail(PaymentStatus::Unconfirmed, e.message());
            if (!*recorded) {
                forgetPendingQuietly(branch, charge.paymentId);
                return fail(PaymentStatus::Failed, e.message());
            }
            s = ChargeStatus::Charged;
        }
        switch (s) {
        case ChargeStatus::Charged:
        case ChargeStatus::AlreadyCharged:
            charged = true;
            recordCardValues(ho, rq.row);
            break;
        case ChargeStatus::CardNotFound:
            forgetPendingQuietly(branch, charge.paymentId);
            return fail(PaymentStatus::CardNotFound);
        case ChargeStatus::Insufficient:
            forgetPendingQuietly(branch, charge.paymentId);
            return fail(PaymentStatus::Insufficient);
        case ChargeStatus::OverLimit:
            forgetPendingQuietly(branch, charge.paymentId);
            return fail(PaymentStatus::OverLimit);
        case ChargeStatus::KeySpent:
            forgetPendingQuietly(branch, charge.paymentId);
            return fail(PaymentStatus::KeySpent);
        case ChargeStatus::KeyConflict:
            forgetPendingQuietly(branch, charge.paymentId);
            return fail(PaymentStatus::Failed);
        }
    }

    try {
        CheckoutRecords records(branch);
        Db::Transaction tx(branch);
        // The pending row goes with the payment row: whoever deletes it owns the charge.
        if (card && forgetPending(branch, rq.row.id) != 1)
            throw DbError(QStringLiteral("the charge of payment %1 was completed by another "
                                         "station meanwhile")
                              .arg(rq.row.id));
        if (!records.hasDetail(rq.row.id))
            records.appendDetail(rq.row);
        stage(Stage::BranchCommit);
        tx.commit();
        stage(Stage::BranchCommitted);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("writing payment %1 of bill %2").arg(rq.row.id, rq.row.ktsn),
                       e);
        // The COMMIT may have gone through before it raised: the payment row decides.
        const std::optional<bool> landed =
            readBack(QStringLiteral("reading back payment %1").arg(rq.row.id),
                     [&] { return paymentRowExists(branch, rq.row.id); });
        if (landed.value_or(false)) {
            out.status = PaymentStatus::Paid;
            return out;
        }
        if (!charged)
            return fail(PaymentStatus::Failed, e.message());
        if (!landed)
            return fail(PaymentStatus::Unconfirmed, e.message());
        return giveBack(charge, e.message(), out);
    }
    out.status = PaymentStatus::Paid;
    return out;
}

int CompletePendingCardCharges(AppContext& ctx)
{
    Db& branch = ctx.branch();
    QStringList keys;
    try {
        QSqlQuery q = branch.query(QStringLiteral("SELECT PaymentID FROM HY_CardChargePending "
                                                  "WHERE CurPosName = :s ORDER BY PaymentID"),
                                   {{QStringLiteral("s"), EmptyIfNull(ctx.machineName())}});
        while (q.next())
            keys << q.value(0).toString();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("reading this station's pending card charges"), e);
        return -1;
    }
    if (keys.isEmpty())
        return 0;
    if (!ctx.headOffice().isOpen() && !ctx.pubDm().openHeadOffice()) {
        qCWarning(lcKorvaneError, "%d card charges wait to be given back: the head office "
                                  "cannot be reached (%s)",
                  int(keys.size()), qPrintable(ctx.pubDm().lastConnectError()));
        return int(keys.size());
    }
    int left = 0;
    for (const QString& key : std::as_const(keys)) {
        try {
            completePending(branch, ctx.headOffice(), key, ctx.clock().now());
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("giving back the pending card charge %1").arg(key), e);
            notePendingError(branch, key, e.message());
            ++left;
        }
    }
    return left;
}

} // namespace korvane
