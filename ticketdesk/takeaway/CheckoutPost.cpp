/*
 * Settles a bill across two databases: card movements are booked at the head office and the bill's
 * rows at the branch. The refusal checks run on the input alone, then post() plans the movements
 * in a shared Run, records them as pending rows in the branch, commits them at the head office and
 * last writes the branch's rows. A refusal or failure in the branch step makes giveBack() reverse
 * what was booked. Where a commit raised, the database is read back to learn whether it landed,
 * and if that read fails too, the pending rows stay for a later posting.
 */
#include "CheckoutPost.h"

#include "RoomChargeRow.h"
#include "TakeawayRows.h"
#include "TransferToKFLogic.h"
#include "backoffice/warehouse/StockPosting.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "frontdesk/rotation/PartyLock.h"
#include "services/CardKinds.h"
#include "services/Guid.h"
#include "services/SerialNumbers.h"
#include "services/TextServices.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QSet>
#include <utility>

namespace korvane {

namespace {

// Compared with CheckTypeID to tell cash from the other kinds. Cash is left out of the sums of
// "others" because its row takes whatever the other kinds leave of the due.
const QString kCash = QStringLiteral("XianJin");
const QString kCrlf = QStringLiteral("\n\r");

Money one()
{
    return Money::fromInt(1);
}

// Plain decimal text without trailing zeros, as the summaries and texts show amounts.
QString plain(Money m)
{
    // Four decimals give "12.5000", which becomes "12.5"; "3.0000" loses its zeros and then the
    // bare point, giving "3".
    QString t = m.toString(4);
    // Zeros are cut only behind a decimal point; without this test a text such as "100" would
    // shrink to "1".
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    // A tiny negative amount rounds to "-0.0000" and is trimmed to "-0", which is shown as plain
    // "0".
    return t == u"-0" ? QStringLiteral("0") : t;
}

// These two kinds hold money, so a payment lowers their balance. PostCardPayments() negates the
// amount for them, while a GuaZhang payment is booked as a positive value.
bool isStoredValue(const QString& vipType)
{
    return vipType == u"IdCard" || vipType == u"GiveCard";
}

// Payment keys are short enough that the give-back chain (key + "R"...) fits the pending
// table's key.
QString newPaymentKey()
{
    // One key serves twice: it is the CheckOutDetailID of the payment row and the ledger key of
    // its card movement. A re-checkout relies on that when it looks for a stored row's movement by
    // the row's own id.
    return NewGuidKey().left(24);
}

// A refusal inside the branch transaction: rolled back, the message shown.
class Refused : public std::runtime_error {
public:
    // Derives from std::runtime_error, so post() has to catch it ahead of std::exception. It is
    // thrown before the branch commit is tried, which is why that handler gives the cards back at
    // once without reading the bill back.
    explicit Refused(const QString& m) : std::runtime_error(m.toStdString()), message(m) {}
    QString message;
};

} // namespace

// The kinds whose payments move a value at the head office. Points cards and count cards are not
// among them; both have branches of their own in ReverseCardPayments().
bool IsChargedCardKind(const QString& vipType)
{
    return isStoredValue(vipType) || vipType == u"GuaZhang";
}

QString CardKindOf(const PaymentRow& row)
{
    // VipType wins when it names a card kind, otherwise CheckTypeID decides, and an empty result
    // means the row moves no card. A row with CheckTypeID "IdCard" and no card read therefore
    // still counts as "IdCard", and PostCardPayments() then refuses it for its empty VipID.
    if (IsChargedCardKind(row.VipType))
        return row.VipType;
    // A card kind's row always moves a card: without one it is an unknown card.
    return IsChargedCardKind(row.CheckTypeID) ? row.CheckTypeID : QString();
}

// The share of the total that was really obtained: the amount due, the deposit and the part of the
// coupons that was used up. With a total of 200, 150 due, a deposit of 20 and coupons of 30 of
// which 10 were in excess, it is (150 + 20 + 20) / 200 = 0.95.
Money EffectiveAgioRate(const CheckoutPostInput& in)
{
    // A zero total cannot be divided by, and a rate of 1 keeps an empty bill from looking like a
    // full discount in DiscountNeedsApproval().
    if (in.sumMoney.isZero())
        return one();
    return (in.realMoney + in.deposit + (in.inGifts - in.inGiftsMore)).dividedBy(in.sumMoney);
}

// Works on the input alone and returns the first message that applies, or an empty string when the
// bill may be settled. post() calls it before it touches either database, so a refusal here leaves
// nothing to undo.
QString CheckoutRefusal(const CheckoutPostInput& in)
{
    if (in.itemGiveMoney < Money())
        return QStringLiteral("项目折扣/赠送小计不能小于0!");
    if (in.sumMoney < Money())
        return QStringLiteral("总金额不能小于0!");
    // Both ends are allowed: 1 is no discount and 0 takes the whole discountable amount off.
    if (in.cashAgioRate > one() || in.cashAgioRate < Money())
        return QStringLiteral("总金额折扣率应大于等于0并小于等于1");
    if (in.acceptMoney < in.realMoney)
        return QStringLiteral("实收金额应大于或等于应收金额");
    // A card, credit or room amount is a payment: below nothing it would top the card up,
    // above the due less the other kinds the change would come out of the card.
    for (const PaymentRow& row : in.payments) {
        if (!row.used())
            continue;
        // Only card kinds and room charges are limited here. Other kinds may exceed the due, and
        // writePayments() then writes the difference as negative cash.
        if (CardKindOf(row).isEmpty() && row.CheckTypeID != u"KFCheck")
            continue;
        const Money amount = row.value();
        // A card row left at 0 is the card read for its rate or points: it pays nothing.
        if (amount.isZero() && !CardKindOf(row).isEmpty())
            continue;
        // For a card row this catches negative amounts, since zero was passed over just above. A
        // room row gets no such exception, so a room charge of 0 is refused as well.
        if (amount <= Money())
            return row.CheckTypeName + QStringLiteral("金额应大于0!");
        // What the other used rows pay, cash left out because it only fills the remainder. With
        // 100 due and 30 on another kind, this row may pay up to 70; 80 is refused.
        Money others;
        for (const PaymentRow& o : in.payments) {
            if (&o != &row && o.used() && o.CheckTypeID != kCash)
                others += o.value();
        }
        if (amount > in.realMoney - others)
            return row.CheckTypeName + QStringLiteral("金额超出(应收金额－其它结帐方式的金额和)!");
    }
    return {};
}

// Tells whether this discount has to be approved by someone else. Both the rate entered for the
// bill and the effective rate count, because coupons or a reduced due can bring the effective one
// below the operator's limit while the entered one still looks fine.
bool DiscountNeedsApproval(const CheckoutPostInput& in, const QString& opIsAgioAudit,
                           Money opAgioRate, const QString& moduleIsAgioAudit)
{
    const Money r = EffectiveAgioRate(in);
    // One of three grounds is enough: the operator has no approval right and gives a discount, the
    // effective rate lies below the operator's limit, or the entered rate does. With a limit of
    // 0.9, an entered rate of 1 and an effective rate of 0.85, the second ground applies.
    const bool needed = (opIsAgioAudit.trimmed() != u"y" && in.cashAgioRate < one()) ||
                        opAgioRate > r || in.cashAgioRate < opAgioRate;
    if (!needed)
        return false;
    static const QStringList cardKinds{QStringLiteral("GuaZhang"), QStringLiteral("IdCard"),
                                       QStringLiteral("GiveCard"), QStringLiteral("JiFenCard"),
                                       QStringLiteral("JiCiCard"), QStringLiteral("YhkCard")};
    // A discount that comes with one of these card kinds is exempt, but only when the module's
    // setting is "n". Any other value, an empty one included, keeps the approval.
    return !(cardKinds.contains(in.clientKind) && moduleIsAgioAudit.trimmed() == u"n");
}

// ---- the run

struct PostCheckout::Run {
    // Keeps a reference to the caller's input, not a copy, so a Run must not outlive the post()
    // call that made it.
    explicit Run(const CheckoutPostInput& i) : in(i) {}
    const CheckoutPostInput& in;
    CheckoutPostResult out;
    // Set once at the start of post(). The card steps run only when it is true; a bill that moves
    // no card can be settled while it is false.
    bool hoOpen = false;
    bool recheckout = false;
    QString station;
    // Settings of the module row.
    QString jiFenNorm;
    Money jiFenPercent;
    QStringList cardFoot;
    // Stored rows of a re-checkout.
    struct Stored {
        // A previous payment row, read before writeBranch() deletes it. For a room payment the
        // same columns carry other things: vipType holds the room, vipId the group key and attach
        // the guest bill, as WriteRoomCharges() passes them on.
        QString id, vipType, vipId, name, kind, attach;
        Money amount;
        Money prior, next, billJiFen; // VipPriorValue, VipNextValue, BillJiFen
    };
    // Count cards whose earlier payment is taken back from its payment row: the uses and
    // money the card's totals give back besides its movement.
    struct CountBack {
        QString card;
        Money uses, money;
    };
    // Filled together with a reversal for the same card and applied in the same head office
    // transaction, so a count card's totals and its movement change together.
    QList<CountBack> countBacks;
    QList<Stored> stored;
    QString storedAgioVipType, storedAgioVipId;
    // The re-checkout's log row and what it says before the payments are written.
    QString reCheckoutLogKey, reCheckoutLog, paidBefore;
    // One per payment row: its key, and its movement when it moves a card.
    QStringList ids;
    struct Charge {
        // Index into in.payments, and so into ids as well. It stays -1 for the points card, which
        // has no payment row.
        int row = -1;
        CardMovement m;
        MoveResult moved;
        bool earns = false;
        // Can differ from m.points: stopPointsAtZero() may cut the movement to what the card
        // holds, while this keeps the figure worked out for the bill.
        Money earned; // the bill's points, as the payment row keeps them
        // "0" means the card earns no points. "2" means that its discount rate is also set again
        // from its new points total after the movement.
        QString flag; // the card's isCalJiFenAndAgio
    };
    // Holds at most one movement per used card row, in the order of the payments. The movements
    // are only planned here; `moved` is filled in when the head office transaction runs.
    QList<Charge> charges;
    std::optional<Charge> points;   // the points card's movement
    QList<CardMovement> reversals;  // the previous settlement's, taken back
    // Stays empty until the head office commit is known to have gone through. giveBack() and the
    // card texts do nothing without it, and writeBranch() must delete one pending row for each
    // entry.
    QList<CardMovement> booked;     // everything the head office holds of this run
    Money billJiFen;
    QString pointsName, pointsType, pointsEnd;
};

PostCheckout::PostCheckout(Db& branch, Db& headOffice, Clock& clock)
    : m_branch(branch), m_ho(headOffice), m_clock(clock)
{
}

// The points card has no payment row to store a key in, so its key is computed from the bill and
// the settlement's number. A re-checkout can work out the previous key again by passing the
// previous number, where a random key would be lost.
QString PostCheckout::pointsKey(const QString& hotelId, const QString& moduleCode,
                                const QString& billKey, int times)
{
    const QByteArray h = QCryptographicHash::hash(
        QStringLiteral("%1|%2|%3|%4").arg(hotelId, moduleCode, billKey).arg(times).toUtf8(),
        QCryptographicHash::Sha1);
    // "P" and 23 hex digits make 24 characters, the same length that newPaymentKey() cuts to,
    // which leaves the same room for the appended "R"s.
    return QStringLiteral("P") + QString::fromLatin1(h.toHex().toUpper()).left(23);
}

// Follows key, key + "R", key + "RR" and so on, and returns the last link before the first gap.
// With K, KR and KRR in the ledger the tip is KRR; when K itself is missing the result is empty.
QString PostCheckout::chainTip(Db& ho, const QString& key)
{
    // By the key itself, a few links at a time: the ledger's index finds each.
    QString tip;
    QString next = key;
    for (;;) {
        QStringList marks;
        Params params;
        QStringList links;
        // `next` grows inside the loop header and is not reset, so the following batch of eight
        // starts where this one ended.
        for (int i = 0; i < 8; ++i, next += u'R') {
            marks << QStringLiteral(":k%1").arg(i);
            params.insert(QStringLiteral("k%1").arg(i), next);
            links << next;
        }
        QSet<QString> found;
        QSqlQuery q = ho.query(QStringLiteral("SELECT CardOpLsh FROM HY_CardValueOpLog WHERE "
                                              "CardOpLsh IN (%1)").arg(marks.join(u',')),
                               params);
        while (q.next())
            found.insert(q.value(0).toString());
        // Walks the links in chain order instead of the order the query returned, and stops at the
        // first one missing, so a stray longer key behind a gap is not taken for the tip.
        for (const QString& link : std::as_const(links)) {
            if (!found.contains(link))
                return tip;
            tip = link;
        }
    }
}

bool PostCheckout::chainCharged(const QString& key, const QString& tip)
{
    // An even number of "R"s means the charge stands: K is charged, KR has been taken back, KRR is
    // charged again. An empty tip means nothing was ever booked under the key.
    return !tip.isEmpty() && (tip.size() - key.size()) % 2 == 0;
}

// Turns the points base of the bill into points by the module's setting. Failure is reported only
// through `message`; the zero returned with it is also a valid result, so callers have to test the
// message.
Money PostCheckout::billPoints(Run& run, Money base, QString* message)
{
    if (run.jiFenNorm == u"1") {
        // The lower limit belongs to the band and the upper one does not. With bands 0 to 100 and
        // 100 to 500, a base of 100 falls in the second.
        const QVariant v = m_branch.scalar(
            QStringLiteral("SELECT JiFen FROM HY_JiFen WHERE XfDownLimit <= CAST(:b AS "
                           "NUMERIC(18,4)) AND XfUpLimit > CAST(:b AS NUMERIC(18,4)) ORDER BY "
                           "XfDownLimit"),
            {{QStringLiteral("b"), base.toSqlValue()}});
        if (!v.isValid() || v.isNull()) {
            *message = QStringLiteral("会员管理中的消费积分基准没有设置完整,请重新设置后再结帐!");
            return {};
        }
        return Money::fromVariant(v);
    }
    // The percent is multiplied in as it is stored, with no division by 100: 0.05 on a base of 200
    // gives 10 points.
    if (run.jiFenNorm == u"2")
        return run.jiFenPercent.times(base).roundedTo(2);
    // "0", and any value the settings editor does not give: the points base itself, so
    // no card loses its points to an unknown setting.
    return base;
}

// The rate band of a points total; false (with the message) when no band holds it.
static bool pointsRate(Db& branch, Money total, Money* rate, QString* message)
{
    // The bands are read from the branch even though the rate found here is written to a card at
    // the head office. As with the points bands, the upper limit is exclusive.
    const QVariant v = branch.scalar(
        QStringLiteral("SELECT AgioRate FROM HY_JiFenAgioRate WHERE JFDownLimit <= CAST(:t AS "
                       "NUMERIC(18,4)) AND JFUpLimit > CAST(:t AS NUMERIC(18,4)) ORDER BY "
                       "JFDownLimit"),
        {{QStringLiteral("t"), total.toSqlValue()}});
    // Without a band the callers abandon the settlement, since the message lands in their
    // refusedWith and the head office transaction is then not committed.
    if (!v.isValid() || v.isNull()) {
        *message = QStringLiteral("会员管理中的积分折扣率基准没有设置完整,请重新设置后再结帐!");
        return false;
    }
    *rate = Money::fromVariant(v);
    return true;
}

// Runs the settlement and reports through the result: `posted` says whether the bill was settled.
// A message can come with posted = true, as when the points card earned nothing because the head
// office was out of reach, so the message alone must not be read as a failure.
CheckoutPostResult PostCheckout::post(const CheckoutPostInput& in)
{
    Run run(in);
    run.station = in.machineName;
    run.recheckout = in.wasSettled;
    const QString refusal = CheckoutRefusal(in);
    if (!refusal.isEmpty()) {
        run.out.message = refusal;
        return run.out;
    }
    try {
        run.hoOpen = m_ho.isOpen();
        if (!run.hoOpen) {
            // Failing to open the head office is logged and nothing more at this point. Whether
            // the bill needs it is decided below, once its card rows and the stored ones are
            // known.
            try {
                m_ho.ensureOpen();
                run.hoOpen = m_ho.isOpen();
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("opening the head office for a checkout"), e);
            }
        }
        const QString module = in.moduleCode;
        // Named columns on the cached statement: the settings row is wide, and every
        // settle reads it.
        static const QString configSql = [] {
            // The columns are read by position later: 0 is the points setting, 1 the percent and 2
            // to 11 the ten foot texts. A column added in front would shift them.
            QString sql = QStringLiteral("SELECT isJiFenNorm, JiFenPercent");
            for (int i = 1; i <= 10; ++i)
                sql += QStringLiteral(", CardFoot%1").arg(i);
            return sql + QStringLiteral(" FROM CY_Config WHERE MokuanID = :m");
        }();
        bool configRead = false;
        // Only the first row counts; further rows for the same module would otherwise append
        // another ten foot lines.
        m_branch.eachRow(configSql, {{QStringLiteral("m"), module}}, [&](const QSqlQuery& r) {
            if (std::exchange(configRead, true))
                return;
            run.jiFenNorm = r.value(0).toString().trimmed();
            run.jiFenPercent = Money::fromString(r.value(1).toString().trimmed());
            for (int i = 0; i < 10; ++i)
                run.cardFoot << r.value(2 + i).toString().trimmed();
        });
        // buildCardTexts() reads indexes 0 to 9 without a check, so a module with no settings row
        // still needs ten entries.
        while (run.cardFoot.size() < 10)
            run.cardFoot << QString();

        if (run.recheckout) {
            // Read here, outside the branch transaction, because the reversals have to be planned
            // before the head office step, long before the branch's rows are replaced.
            QSqlQuery q = m_branch.query(
                QStringLiteral(
                    "SELECT CheckOutDetailID, VipType, VipID, CheckTypeName, CheckTypeID, "
                    "AttachVipID, RealMoney, VipPriorValue, VipNextValue, BillJiFen "
                    "FROM CY_CheckOutDetail WHERE CKSN = :c ORDER BY CheckOutDetailID"),
                {{QStringLiteral("c"), in.storedCksn}});
            while (q.next())
                run.stored.append({q.value(0).toString(), q.value(1).toString().trimmed(),
                                   q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                                   q.value(4).toString().trimmed(), q.value(5).toString().trimmed(),
                                   Money::fromVariant(q.value(6)), Money::fromVariant(q.value(7)),
                                   Money::fromVariant(q.value(8)), Money::fromVariant(q.value(9))});
            q.finish();
            QSqlQuery c = m_branch.query(
                QStringLiteral("SELECT AgioVipType, AgioVipID FROM CY_CheckOut WHERE CKSN = :c"),
                {{QStringLiteral("c"), in.storedCksn}});
            if (c.next()) {
                run.storedAgioVipType = c.value(0).toString().trimmed();
                run.storedAgioVipId = c.value(1).toString().trimmed();
            }
        }
    } catch (const std::exception& e) {
        // Nothing has been written yet, so a failed read can simply return with its message.
        LogCaughtError(QStringLiteral("reading the bill to settle ") + in.billKey, e);
        run.out.message = QString::fromUtf8(e.what());
        return run.out;
    }

    // Collects the reasons why this bill cannot do without the head office: a used card row, or on
    // a re-checkout an earlier card, count card or points card movement that must be taken back.
    bool cardRows = false;
    for (const PaymentRow& row : in.payments)
        cardRows = cardRows || (row.used() && !CardKindOf(row).isEmpty());
    bool storedCards = false;
    for (const Run::Stored& s : run.stored)
        storedCards = storedCards || IsChargedCardKind(s.vipType) || s.vipType == u"JiCiCard";
    storedCards = storedCards || run.storedAgioVipType == u"JiFenCard";
    // The bill's own points card is kept apart from cardRows because it does not block the
    // settlement. Without the head office the bill goes through and the card earns nothing.
    const bool pointsCard = in.clientKind == u"JiFenCard" && !in.cardNo.trimmed().isEmpty();
    // Settling now would leave a card unpaid or an earlier charge standing, so the bill is refused
    // before anything is planned.
    if ((cardRows || (storedCards && run.recheckout)) && !run.hoOpen) {
        run.out.message = QStringLiteral("网络问题,不能连接总店数据库!");
        return run.out;
    }
    // Unused rows get an empty entry, so that ids and payments keep the same indexes.
    for (int i = 0; i < in.payments.size(); ++i)
        run.ids << (in.payments.at(i).used() ? newPaymentKey() : QString());

    if (run.hoOpen) {
        // What this station left pending before goes back first.
        CompletePendingCardPostings(m_branch, m_ho, run.station, nullptr, in.now);
        // Both calls only plan movements and make no change to the cards. The reversals are put
        // first in the plan so that a card used again has its old payment back before the new one
        // is tested against its balance or limit.
        if (!ReverseCardPayments(run) || !PostCardPayments(run))
            return run.out;
        if (pointsCard && !PostPointsCard(run))
            return run.out;
    } else if (pointsCard) {
        qCWarning(lcKorvaneError) << "checkout" << in.billKey << ": head office unreachable, the points card"
                                  << in.cardNo << "earns nothing";
        // Not a refusal: control goes on to the branch step, and the message reaches the caller
        // with the settled bill.
        run.out.message = QStringLiteral("总店数据库连接不上,本单积分卡未计积分!");
    }

    // The head office's half: every movement in one transaction.
    QList<CardMovement> planned = run.reversals;
    for (const Run::Charge& c : std::as_const(run.charges))
        planned << c.m;
    // The points card comes last in the plan. giveBack() walks the same list backwards.
    if (run.points)
        planned << run.points->m;
    // The pending rows are committed in the branch before the head office is touched. If the
    // program stops between the two commits, they are what tells a later posting of this station
    // which movements may be left without a bill.
    if (!planned.isEmpty()) {
        CardPostingStore store;
        try {
            Db::Transaction tx(m_branch);
            for (const CardMovement& m : std::as_const(planned))
                store.record(m_branch, m, run.station);
            tx.commit();
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("checkout %1: pending card rows").arg(in.billKey), e);
            run.out.message = QString::fromUtf8(e.what());
            // The commit itself may have raised after the rows went in. No card has moved yet, so
            // they are dropped one by one, and a failure on one does not stop the rest.
            for (const CardMovement& m : std::as_const(planned)) {
                try {
                    store.forget(m_branch, m.key);
                } catch (const std::exception& f) {
                    LogCaughtError(QStringLiteral("checkout %1: pending card rows").arg(in.billKey), f);
                }
            }
            return run.out;
        }
        // Tells the handler below whether a commit was tried. An error raised earlier cannot have
        // booked anything, so the ledger needs no reading then.
        bool committing = false;
        // Filled for refusals a user can understand. It leaves the block without a commit and
        // without an exception, so it is tested again after the try.
        QString refusedWith;
        try {
            Db::Transaction tx(m_ho);
            for (const CardMovement& m : std::as_const(run.reversals)) {
                // Here AlreadyDone is not accepted, unlike for charges. It would mean that someone
                // else took the payment back after the plan was made, and going on would rest on a
                // reversal this run did not make.
                if (MoveCardValue(m_ho, m).status != MoveStatus::Done)
                    throw DbError(QStringLiteral("卡操作 %1 已被冲回").arg(m.key));
            }
            // Takes the uses and the money off the count card's running totals. For a payment that
            // brought the card from 10 uses to 8, XfTimes goes down by 2 and XFSumMoney by the
            // payment's amount.
            for (const Run::CountBack& b : std::as_const(run.countBacks))
                m_ho.exec(
                    QStringLiteral("UPDATE HY_JiCiCardDetail SET XfTimes = XfTimes - CAST(:u AS "
                                   "NUMERIC(18,4)), XFSumMoney = XFSumMoney - CAST(:m AS "
                                   "NUMERIC(18,4)) WHERE CardCode = :c"),
                    {{QStringLiteral("u"), b.uses.toSqlValue()},
                     {QStringLiteral("m"), b.money.toSqlValue()},
                     {QStringLiteral("c"), b.card}});
            for (Run::Charge& c : run.charges) {
                c.moved = MoveCardValue(m_ho, c.m);
                // A movement already in the ledger under this key counts as made, so it is not an
                // error here.
                if (c.moved.status == MoveStatus::Done || c.moved.status == MoveStatus::AlreadyDone) {
                    if (c.flag == u"2") {
                        Money rate;
                        // The points total after this movement picks the band, so the lookup has
                        // to follow MoveCardValue(). When no band is found, the break leaves the
                        // loop over the charges with refusedWith set, and nothing is committed.
                        if (!pointsRate(m_branch, c.moved.nowPoints, &rate, &refusedWith))
                            break;
                        // A rate of 0 or above 1 is not stored; the card then keeps the rate it
                        // had.
                        if (rate > Money() && rate <= one())
                            m_ho.exec(QStringLiteral("UPDATE %1 SET AgioRate = :r WHERE %2 = :c")
                                          .arg(QLatin1String(CardKindTableFor(c.m.kind)->table),
                                               QLatin1String(CardKindTableFor(c.m.kind)->key)),
                                      {{QStringLiteral("r"), rate.toSqlValue()},
                                       {QStringLiteral("c"), c.m.cardCode}});
                    }
                    continue;
                }
                // Only refused movements get here. The status picks the message, and the break
                // after the switch ends the loop, because one refused card refuses the whole bill.
                const PaymentRow& row = in.payments.at(c.row);
                switch (c.moved.status) {
                case MoveStatus::Insufficient:
                    refusedWith = QStringLiteral("当前充值卡不允许赊帐消费!");
                    break;
                case MoveStatus::OverLimit:
                    refusedWith = QStringLiteral("本次挂帐金额与原先的挂帐金额之和大于挂帐上限!");
                    break;
                default:
                    refusedWith = row.CheckTypeName + QStringLiteral("卡/客户不存在,不能结帐!");
                }
                break;
            }
            // Skipped once a payment card was refused, so that the first refusal is the one shown.
            if (refusedWith.isEmpty() && run.points) {
                Run::Charge& c = *run.points;
                c.moved = MoveCardValue(m_ho, c.m);
                if (!c.moved.ok()) {
                    refusedWith = in.cardNo + QStringLiteral("积分卡不存在,不能结帐!");
                } else if (c.flag == u"2") {
                    Money rate;
                    if (pointsRate(m_branch, c.moved.nowPoints, &rate, &refusedWith) &&
                        rate > Money() && rate < one())
                        m_ho.exec(QStringLiteral("UPDATE HY_JFAgioCardDetail SET AgioRate = :r "
                                                 "WHERE CardCode = :c"),
                                  {{QStringLiteral("r"), rate.toSqlValue()},
                                   {QStringLiteral("c"), c.m.cardCode}});
                }
            }
            if (refusedWith.isEmpty()) {
                // Set before the stage call and the commit, so that an error from either one sends
                // the handler to the ledger.
                committing = true;
                stage(Stage::HeadOfficeCommit);
                tx.commit();
            }
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("checkout %1: card movements").arg(in.billKey), e);
            run.out.message = QString::fromUtf8(e.what());
            // A COMMIT that raised may still have gone through: the ledger decides.
            bool booked = false, known = true;
            if (committing) {
                try {
                    // Looking at the first planned movement is enough: they share one transaction,
                    // so either the whole plan is in the ledger or none of it.
                    booked = LedgerBooks(FindLedgerEntry(m_ho, planned.first().key), planned.first());
                } catch (const std::exception& r) {
                    LogCaughtError(QStringLiteral("checkout %1: reading the card movements back").arg(in.billKey), r);
                    // The ledger could not be read either, so the outcome is open. The pending
                    // rows must stay, because deleting them would lose the only record that cards
                    // may have been charged.
                    known = false;
                }
            }
            if (!known)
                return run.out; // the pending rows decide at the station's next posting
            // The movements did not land, so their pending rows would only mislead a later
            // posting, and they are removed.
            if (!booked) {
                for (const CardMovement& m : std::as_const(planned)) {
                    try {
                        store.forget(m_branch, m.key);
                    } catch (const std::exception& f) {
                        LogCaughtError(QStringLiteral("checkout %1: pending card rows").arg(in.billKey), f);
                    }
                }
                return run.out;
            }
            // The commit did go through although it raised. The error text is dropped and the
            // settlement goes on as after a normal commit.
            run.out.message.clear();
        }
        // Reached when a card was refused with no exception raised. The transaction ended
        // uncommitted with its block, so only the pending rows are left to remove.
        if (!refusedWith.isEmpty()) {
            for (const CardMovement& m : std::as_const(planned))
                store.forget(m_branch, m.key);
            run.out.message = refusedWith;
            return run.out;
        }
        // From here on the cards have been charged. A later exit that leaves the bill unsettled
        // has to call giveBack() or leave the pending rows in place.
        run.booked = planned;
        try {
            stage(Stage::HeadOfficeCommitted);
        } catch (const std::exception& e) {
            // The movements are already committed, so an error after that point is logged and must
            // not stop the bill from being written.
            LogCaughtError(QStringLiteral("checkout %1: card movements").arg(in.billKey), e);
        }
    }

    // Runs before the branch step because writeBranch() stores cardValueText in the bill, and
    // after the head office commit because the texts show the balances that were booked.
    if (!run.booked.isEmpty()) {
        try {
            buildCardTexts(run);
        } catch (const std::exception& e) {
            // The texts only describe the movements; the bill is settled without them.
            LogCaughtError(QStringLiteral("checkout %1: card texts").arg(in.billKey), e);
        }
    }

    // The branch's half.
    bool branchCommitting = false;
    try {
        Db::Transaction tx(m_branch);
        writeBranch(run);
        // Set only after writeBranch() has returned. An error raised inside it leaves the flag
        // false, so the cards are given back without looking for the bill.
        branchCommitting = true;
        stage(Stage::BranchCommit);
        tx.commit();
    } catch (const Refused& r) {
        run.out.message = r.message;
        giveBack(run);
        return run.out;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("checkout %1: the bill's rows").arg(in.billKey), e);
        // Answers whether the failed commit went through after all. It needs the bill with the
        // raised settlement count and this run's number, and also the first payment key of this
        // run, because a re-checkout keeps its number and a second station could arrive at the
        // same count.
        bool landed = false;
        if (branchCommitting) {
            try {
                QString firstId;
                for (const QString& id : std::as_const(run.ids))
                    if (firstId.isEmpty())
                        firstId = id;
                landed = m_branch
                             .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_CheckOut WHERE KTSN = "
                                                    ":k AND isCheckOut = 'y' AND CheckOutTimes = :t "
                                                    "AND CKSN = :c"),
                                     {{QStringLiteral("k"), in.billKey},
                                      {QStringLiteral("t"), in.checkOutTimes + 1},
                                      {QStringLiteral("c"), run.out.cksn}})
                             .toInt() == 1 &&
                         (firstId.isEmpty() ||
                          m_branch
                                  .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_CheckOutDetail "
                                                         "WHERE CheckOutDetailID = :i"),
                                          {{QStringLiteral("i"), firstId}})
                                  .toInt() == 1);
            } catch (const std::exception& r) {
                LogCaughtError(QStringLiteral("checkout %1: reading the bill back").arg(in.billKey), r);
                // The bill could not be read back, so the cards are not given back here: the bill
                // may well be settled, and reversing would leave it unpaid.
                run.out.message = QString::fromUtf8(e.what());
                return run.out; // the pending rows decide at the station's next posting
            }
        }
        // The commit failed for good, so the card movements are reversed to match the unsettled
        // bill.
        if (!landed) {
            run.out.message = QString::fromUtf8(e.what());
            giveBack(run);
            return run.out;
        }
    }
    try {
        stage(Stage::BranchCommitted);
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("checkout %1: the bill's rows").arg(in.billKey), e);
    }
    run.out.posted = true;
    run.out.billJiFen = run.billJiFen;
    // On a first settlement the movements were booked with the bill key, since the number did not
    // exist yet. A re-checkout used its stored number from the start and has nothing to correct.
    // An error here is logged only, as the bill is already settled.
    if (!run.booked.isEmpty() && !run.recheckout) {
        // The checkout number is drawn with the bill's rows, after the card movements.
        try {
            QStringList keys;
            for (const CardMovement& m : std::as_const(run.reversals))
                keys << m.key;
            for (const Run::Charge& c : std::as_const(run.charges))
                keys << c.m.key;
            if (run.points)
                keys << run.points->m.key;
            Db::Transaction tx(m_ho);
            for (const QString& key : std::as_const(keys))
                m_ho.exec(QStringLiteral("UPDATE HY_CardValueOpLog SET CKSN = :c WHERE CardOpLsh "
                                         "= :k AND CKSN <> :c"),
                          {{QStringLiteral("c"), run.out.cksn}, {QStringLiteral("k"), key}});
            tx.commit();
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("checkout %1: the ledger's checkout number").arg(in.billKey), e);
        }
    }
    return run.out;
}

// Plans the taking back of what the previous settlement moved on cards, and adds it to
// run.reversals. Returns false with a message when a card to be credited is gone or a read fails;
// on a first settlement there is nothing to do.
bool PostCheckout::ReverseCardPayments(Run& run)
{
    if (!run.recheckout)
        return true;
    const auto reverse = [&](const QString& key, const QString& vipType, const QString& vipId,
                             const QString& name) {
        // Looking for the tip makes a repeated attempt harmless. If an earlier try took the
        // payment back and then failed, the tip is key + "R", the chain does not count as charged,
        // and no second reversal is planned.
        const QString tip = chainTip(m_ho, key);
        if (!chainCharged(key, tip)) {
            // A missing points movement is not worth a warning: the key is tried on every
            // re-checkout, whether or not a points card was read the last time.
            if (tip.isEmpty() && vipType != u"JiFenCard")
                qCWarning(lcKorvaneError) << "re-checkout" << run.in.storedCksn << ": the ledger holds no movement"
                                           << key << "of card" << vipId << "; nothing taken back";
            return true;
        }
        // Kind, card and amounts are taken from the ledger entry and not from the payment row, so
        // what goes back is exactly what was booked.
        const LedgerEntry e = FindLedgerEntry(m_ho, tip);
        const CardKindTable* t = CardKindTableFor(e.kind);
        // An unknown kind has no table, which leaves t null and is treated like a missing card.
        const bool exists =
            t && m_ho.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :c")
                                 .arg(QLatin1String(t->table), QLatin1String(t->key)),
                             {{QStringLiteral("c"), e.code}})
                         .toInt() > 0;
        if (!exists) {
            run.out.message = vipType == u"JiFenCard"
                                  ? vipId + QStringLiteral("积分卡不存在,不能结帐!")
                                  : name + QStringLiteral("卡/客户不存在,不能结帐!");
            return false;
        }
        // The movement that takes the last link back: the chain's next key, so giving it
        // back in turn (charging again) has a key of its own too.
        CardMovement m;
        m.key = tip + u'R';
        m.kind = e.kind;
        m.cardCode = e.code;
        m.opType = e.flag;
        // Negating works for both directions: a stored-value payment booked as -50 returns as +50,
        // a credit payment booked as +50 returns as -50.
        m.value = -e.value;
        m.points = -e.points;
        // Taking a payment back must not fail on the card's own limits, so the overdraft is
        // allowed, and on the next line a card no longer in use is accepted.
        m.overdraft = Overdraft::Allow;
        m.mustBeInUse = false;
        m.memo = QStringLiteral("冲回 ") + tip;
        m.billNo = run.in.storedCksn;
        m.businessDate = run.in.businessDate;
        m.shiftName = run.in.shiftName;
        m.hotelId = run.in.hotelId;
        m.mokuanId = run.in.moduleCode;
        m.operatorName = run.in.operatorName;
        m.at = run.in.now;
        run.reversals << m;
        return true;
    };
    // A count-card payment that the ledger holds no movement of is taken back from its
    // payment row, found by its card: the uses it took, its money and its points.
    const auto reverseCountRow = [&](const Run::Stored& s) {
        // The same key scheme as the chain: the payment's id with one "R". Finding it in the
        // ledger shows that the uses were already given back.
        const QString back = s.id + u'R';
        if (FindLedgerEntry(m_ho, back).found)
            return; // taken back by an earlier attempt of this re-checkout
        if (m_ho.scalar(
                    QStringLiteral("SELECT COUNT(*) FROM HY_JiCiCardDetail WHERE CardCode = :c"),
                    {{QStringLiteral("c"), s.vipId}})
                .toInt() == 0)
            return; // the card is gone: nothing to give back to
        // The row keeps the uses left before and after the payment, so 10 before and 8 after give
        // 2 uses to return. The movement's value is this positive number.
        const Money uses = s.prior - s.next;
        CardMovement m;
        m.key = back;
        m.kind = QStringLiteral("JiCiCard");
        m.cardCode = s.vipId;
        m.opType = QLatin1String(cardop::Payment);
        m.value = uses;
        // Points the payment had earned are taken off again, read from the payment row because the
        // ledger has no entry to take them from.
        m.points = -s.billJiFen;
        m.overdraft = Overdraft::Allow;
        m.mustBeInUse = false;
        m.memo = QStringLiteral("冲回 ") + s.id;
        m.billNo = run.in.storedCksn;
        m.businessDate = run.in.businessDate;
        m.shiftName = run.in.shiftName;
        m.hotelId = run.in.hotelId;
        m.mokuanId = run.in.moduleCode;
        m.operatorName = run.in.operatorName;
        m.at = run.in.now;
        run.reversals << m;
        run.countBacks.append({s.vipId, uses, s.amount});
    };
    try {
        for (const Run::Stored& s : std::as_const(run.stored)) {
            if (!IsChargedCardKind(s.vipType) && s.vipType != u"JiCiCard")
                continue;
            // A count card whose chain exists in the ledger goes the normal way through reverse().
            // Only an empty chain falls back to the payment row.
            if (s.vipType == u"JiCiCard" && chainTip(m_ho, s.id).isEmpty()) {
                reverseCountRow(s);
                continue;
            }
            if (!reverse(s.id, s.vipType, s.vipId, s.name))
                return false;
        }
        // checkOutTimes is the number of the previous settlement, the one its points key was made
        // with. PostPointsCard() uses checkOutTimes + 1 for the new one, so the two keys differ.
        if (run.in.checkOutTimes > 0 &&
            !reverse(pointsKey(run.in.hotelId, run.in.moduleCode, run.in.billKey, run.in.checkOutTimes),
                     QStringLiteral("JiFenCard"), run.storedAgioVipId, QString()))
            return false;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("re-checkout %1: previous card movements").arg(run.in.storedCksn), e);
        run.out.message = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// A card's points never go below nothing: a movement that would take them there takes
// what the card holds, on condition that it still holds it, so the ledger books the
// movement actually made.
static void stopPointsAtZero(CardMovement& m, Money held)
{
    // A card holding 30 points that should lose 50 loses 30. A card already at -5 with a movement
    // of 0 gets +5, which brings it to zero.
    if (held + m.points < Money())
        m.points = -held;
    // The expected balance is set only where the result depends on it: when points are taken, or
    // when the card starts below zero. An ordinary gain of points carries no such condition, so
    // points added meanwhile do not disturb it.
    if (m.points < Money() || held < Money())
        m.expectPoints = held;
}

// Plans one movement for each used card row and leaves the cards untouched; post() books them.
// Returns false with a message for a card that does not exist, for missing points bands or for a
// failed read.
bool PostCheckout::PostCardPayments(Run& run)
{
    const CheckoutPostInput& in = run.in;
    // The bill earns its points once: on the points card when one was read, else on the
    // first card row that earns points.
    bool pointsGiven = in.clientKind == u"JiFenCard" && !in.cardNo.trimmed().isEmpty() && run.hoOpen;
    try {
        for (int i = 0; i < in.payments.size(); ++i) {
            const PaymentRow& row = in.payments.at(i);
            const QString kind = CardKindOf(row);
            if (!row.used() || kind.isEmpty())
                continue;
            const QString vipId = row.VipID.trimmed();
            const CardKindTable* t = CardKindTableFor(kind);
            // Doubles as the "card found" mark: it stays invalid when VipID is empty or no row
            // matches.
            QVariant flag;
            Money held;
            if (!vipId.isEmpty()) {
                m_ho.eachRow(QStringLiteral("SELECT isCalJiFenAndAgio, JiFen FROM %1 WHERE %2 = :c")
                                 .arg(QLatin1String(t->table), QLatin1String(t->key)),
                             {{QStringLiteral("c"), vipId}}, [&](const QSqlQuery& q) {
                                 if (flag.isValid())
                                     return;
                                 // A null column is turned into an empty but valid string, so that
                                 // the card still counts as found. An empty flag is not "0", so
                                 // such a card earns points.
                                 flag = q.value(0).isNull() ? QVariant(QString()) : q.value(0);
                                 held = Money::fromVariant(q.value(1));
                             });
            }
            if (!flag.isValid()) {
                run.out.message = row.CheckTypeName + QStringLiteral("卡/客户不存在,不能结帐!");
                return false;
            }
            Run::Charge c;
            c.row = i;
            c.flag = flag.toString().trimmed();
            const Money amount = row.value();
            // pointsGiven keeps a bill paid with two cards from earning twice. A card with flag
            // "0" is passed over and the next card may still earn.
            if (c.flag != u"0" && !pointsGiven) {
                QString message;
                const Money n = billPoints(run, in.sums.pointsBase, &message);
                if (!message.isEmpty()) {
                    run.out.message = message;
                    return false;
                }
                // `earned` takes the bill's figure before stopPointsAtZero() gets to cut the
                // movement, and BillJiFen is written from it.
                c.earns = true;
                c.earned = n;
                c.m.points = n;
                stopPointsAtZero(c.m, held);
                pointsGiven = true;
                run.billJiFen = n;
            }
            c.m.kind = kind;
            c.m.cardCode = vipId;
            c.m.opType = QLatin1String(cardop::Payment);
            // A stored-value card loses the amount; a GuaZhang account gains it as debt. Paying 50
            // books -50 on the first and +50 on the second.
            c.m.value = isStoredValue(kind) ? -amount : amount;
            // Only a card marked "否" may not owe; the window asked the same.
            c.m.overdraft = Overdraft::CardFlagUnlessNo;
            // The same key becomes the CheckOutDetailID in writePayments(), which is what lets a
            // later re-checkout find this movement.
            c.m.key = run.ids.at(i);
            // A first settlement has no checkout number yet, so the bill key stands in until
            // post() corrects the ledger at its end.
            c.m.billNo = run.recheckout ? in.storedCksn : in.billKey;
            // Names the attached card when one was used, while cardCode stays the main card whose
            // value moves.
            c.m.memo = row.AttachVipID.trimmed().isEmpty() ? vipId : row.AttachVipID.trimmed();
            c.m.businessDate = in.businessDate;
            c.m.shiftName = in.shiftName;
            c.m.hotelId = in.hotelId;
            c.m.mokuanId = in.moduleCode;
            c.m.operatorName = in.operatorName;
            c.m.at = in.now;
            c.m.ledger.insert(QStringLiteral("CheckTypeID"), row.CheckTypeID);
            run.charges << c;
        }
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("checkout %1: card payments").arg(in.billKey), e);
        run.out.message = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Plans the movement of the points card read for the bill. It is not a payment: the card is looked
// up by in.cardNo, and its only money figure is the turnover of the bill.
bool PostCheckout::PostPointsCard(Run& run)
{
    const CheckoutPostInput& in = run.in;
    try {
        Run::Charge c;
        bool found = false;
        Money held;
        m_ho.eachRow(QStringLiteral("SELECT isCalJiFenAndAgio, CardName, CardTypeName, "
                                    "EndDate, JiFen FROM HY_JFAgioCardDetail WHERE CardCode = :c"),
                     {{QStringLiteral("c"), in.cardNo.trimmed()}}, [&](const QSqlQuery& q) {
                         // Keeps the first row and ignores others, so the name, type and balance
                         // come from one and the same card.
                         if (std::exchange(found, true))
                             return;
                         c.flag = q.value(0).toString().trimmed();
                         run.pointsName = q.value(1).toString().trimmed();
                         run.pointsType = q.value(2).toString().trimmed();
                         run.pointsEnd = q.value(3).toString().trimmed();
                         held = Money::fromVariant(q.value(4));
                     });
        if (!found) {
            run.out.message = in.cardNo + QStringLiteral("积分卡不存在,不能结帐!");
            return false;
        }
        // A card with flag "0" earns nothing, but its movement is still planned, with zero points,
        // so the turnover is booked.
        if (c.flag != u"0") {
            QString message;
            c.m.points = billPoints(run, in.sums.pointsBase, &message);
            if (!message.isEmpty()) {
                run.out.message = message;
                return false;
            }
            c.earns = true;
            c.earned = c.m.points;
            // Taken before stopPointsAtZero(), so the bill keeps the calculated points even when
            // the card's own movement is cut.
            run.billJiFen = c.m.points;
            stopPointsAtZero(c.m, held);
        }
        c.m.kind = QStringLiteral("JiFenCard");
        c.m.cardCode = in.cardNo.trimmed();
        c.m.opType = QLatin1String(cardop::Payment);
        // The whole turnover, with the deposit included: 80 due and 20 already deposited book 100.
        c.m.value = in.deposit + in.realMoney;
        c.m.overdraft = Overdraft::Allow;
        // checkOutTimes + 1 is the count that writeBranch() gives the bill, so the next
        // re-checkout computes this very key from the stored count.
        c.m.key = pointsKey(in.hotelId, in.moduleCode, in.billKey, in.checkOutTimes + 1);
        c.m.billNo = run.recheckout ? in.storedCksn : in.billKey;
        c.m.memo = c.m.cardCode;
        c.m.businessDate = in.businessDate;
        c.m.shiftName = in.shiftName;
        c.m.hotelId = in.hotelId;
        c.m.mokuanId = in.moduleCode;
        c.m.operatorName = in.operatorName;
        c.m.at = in.now;
        run.points = c;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("checkout %1: points card").arg(in.billKey), e);
        run.out.message = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Reverses in one head office transaction what run.booked holds, then drops the pending rows. It
// is called after the branch transaction failed; with nothing booked it succeeds at once.
bool PostCheckout::giveBack(Run& run)
{
    if (run.booked.isEmpty())
        return true;
    CardPostingStore store;
    try {
        {
            Db::Transaction tx(m_ho);
            // Last first: a re-charge of a previous payment follows its own reversal.
            for (auto it = run.booked.crbegin(); it != run.booked.crend(); ++it) {
                // Works on a copy, since only the time differs; the list itself is needed again
                // below for its keys.
                CardMovement m = *it;
                m.at = run.in.now;
                ReverseCardMovement(m_ho, m);
            }
            stage(Stage::ReversalCommit);
            tx.commit();
        }
        // Only after the commit: pending rows deleted earlier would leave charged cards with no
        // record if the reversal then failed.
        for (const CardMovement& m : std::as_const(run.booked))
            store.forget(m_branch, m.key);
        stage(Stage::ReversalCommitted);
    } catch (const std::exception& e) {
        // The pending rows stay: the station's next posting gives the movements back.
        LogCaughtError(QStringLiteral("checkout %1: giving the card movements back").arg(run.in.billKey), e);
        return false;
    }
    return true;
}

// ---- the branch

void PostCheckout::writeBranch(Run& run)
{
    // Runs inside the transaction that post() opened, and an exception is how it reports a refusal
    // or failure. The order matters: the lock and the claim come first, the log reads the old
    // state before it is overwritten, and the bill's update follows the steps that fill run.out.
    const CheckoutPostInput& in = run.in;
    const Params k{{QStringLiteral("k"), in.billKey}};
    // The bill is this station's while it settles: another station holding it refuses.
    if (!PartyLock(m_branch, m_clock, run.station).take(in.billKey, true))
        throw Refused(PartyLock::message(PartyLockResult::InUse));
    // Claimed from the state the window read: a bill is settled once.
    const int claimed = m_branch.exec(
        QStringLiteral("UPDATE CY_CheckOut SET isCheckOut = 'y', CheckOutTimes = :t1 WHERE KTSN = "
                       ":k AND COALESCE(isCheckOut, 'n') = :s AND COALESCE(CheckOutTimes, 0) = :t"),
        {{QStringLiteral("k"), in.billKey},
         {QStringLiteral("s"), in.wasSettled ? QStringLiteral("y") : QStringLiteral("n")},
         {QStringLiteral("t"), in.checkOutTimes},
         {QStringLiteral("t1"), in.checkOutTimes + 1}});
    // The update matches only while the bill still has the settled mark and count this window
    // read. If another station settled it first, CheckOutTimes has moved on, no row matches and
    // the settlement is refused.
    if (claimed != 1)
        throw Refused(QStringLiteral("本单已在别处结帐,请重新调单!"));

    QString cksn;
    if (run.recheckout) {
        // A re-checkout keeps its number. The log must be written before the updates below,
        // because it compares the stored totals and lists lines not yet marked as settled, and
        // paymentsText() must read the old payments before they are deleted.
        cksn = in.storedCksn;
        WriteReCheckoutLog(run, cksn);
        run.paidBefore = paymentsText(cksn);
        m_branch.exec(QStringLiteral("DELETE FROM CY_CheckOutDetail WHERE CKSN = :c"),
                      {{QStringLiteral("c"), cksn}});
    } else {
        const QDate day = QDate::fromString(in.businessDate, QStringLiteral("yyyy-MM-dd"));
        // The serial number is drawn for the business day, so a date that cannot be read is
        // refused before a number is used.
        if (!day.isValid())
            throw Refused(QStringLiteral("营业日期不正确!"));
        cksn = nextSerial(m_branch, in.moduleCode, day, 5);
    }
    // Set before the later steps because the room charges and payment rows read the number from
    // run.out. post() also needs it to look for the bill after a failed commit.
    run.out.cksn = cksn;

    // Comes after the claim, so two stations settling the same bill cannot both reach the stock
    // posting.
    PostBarStockOut(run);

    m_branch.exec(QStringLiteral("UPDATE CY_BuyDish SET isCheckOut = 'y', CheckoutDate = :d, "
                                 "RiceMarketName = :s, DishCardSn = :t, DlGiveNumber = 1 WHERE KTSN "
                                 "= :k AND isCancel = 'n'"),
                  {{QStringLiteral("d"), in.businessDate},
                   {QStringLiteral("s"), in.shiftName},
                   {QStringLiteral("t"), in.tagNo},
                   {QStringLiteral("k"), in.billKey}});

    WriteRoomCharges(run);
    writePayments(run);
    if (run.recheckout) {
        // The log names the payments the settlement replaced and those it wrote.
        const QString after = paymentsText(cksn);
        // The log row was inserted earlier without the payments, as the new ones did not exist
        // yet. It is rewritten only when the two texts differ, and cut again to 2000 characters,
        // so a long log may lose its end.
        if (after != run.paidBefore)
            m_branch.exec(QStringLiteral("UPDATE CY_ReCheckOutLog SET OpLog = :log WHERE OpLsh = :id"),
                          {{QStringLiteral("log"), (run.reCheckoutLog + QStringLiteral("付款：") +
                                                    run.paidBefore + QStringLiteral("-->") + after +
                                                    QStringLiteral("；"))
                                                       .left(2000)},
                           {QStringLiteral("id"), run.reCheckoutLogKey}});
    }

    const QString time = in.now.toString(QStringLiteral("HH:mm"));
    const Money cost = Money::fromVariant(
        m_branch.scalar(QStringLiteral("SELECT SumChengben FROM CY_CheckOut WHERE KTSN = :k"), k));
    // A cost of zero in the input falls back to the cost already stored with the bill, so that the
    // profit below is not overstated.
    const Money sumCost = in.sums.cost.isZero() ? cost : in.sums.cost;
    // A few values are derived here. With 200 open to discount and a rate of 0.88 the discount is
    // 200 x 0.12 = 24.00; with 180 due, a deposit of 20 and a cost of 120 the profit is 80.
    // Without an approver the operator is recorded as one. The kinds come from writePayments() and
    // the card text from buildCardTexts(), so both must have run.
    Params c{
        {QStringLiteral("k"), in.billKey},
        {QStringLiteral("cksn"), cksn},
        {QStringLiteral("vt"), in.clientKind},
        {QStringLiteral("vid"), in.cardNo},
        {QStringLiteral("vk"), in.cardTypeId},
        {QStringLiteral("aud"), in.approver.isEmpty() ? in.operatorName : in.approver},
        {QStringLiteral("tag"), in.tagNo},
        {QStringLiteral("shift"), in.shiftName},
        {QStringLiteral("op"), in.operatorName},
        {QStringLiteral("fee"), in.feeMoney.toSqlValue()},
        {QStringLiteral("inv"), in.invoice.toSqlValue()},
        {QStringLiteral("ing"), in.inGifts.toSqlValue()},
        {QStringLiteral("ingm"), in.inGiftsMore.toSqlValue()},
        {QStringLiteral("outg"), in.outGifts.toSqlValue()},
        {QStringLiteral("app"), in.appendMoney.toSqlValue()},
        {QStringLiteral("sum"), in.sumMoney.toSqlValue()},
        {QStringLiteral("join"), in.jionAgioMoney.toSqlValue()},
        {QStringLiteral("rate"), in.cashAgioRate.toSqlValue()},
        {QStringLiteral("agio"), in.jionAgioMoney.times(one() - in.cashAgioRate).roundedTo(2).toSqlValue()},
        {QStringLiteral("cagio"), in.cashAgioMoney.toSqlValue()},
        {QStringLiteral("lt"), in.roundingAmount.toSqlValue()},
        {QStringLiteral("zs"), in.agioZsMoney.toSqlValue()},
        {QStringLiteral("dep"), in.deposit.toSqlValue()},
        {QStringLiteral("real"), in.realMoney.toSqlValue()},
        {QStringLiteral("acc"), in.acceptMoney.toSqlValue()},
        {QStringLiteral("ret"), in.returnMoney.toSqlValue()},
        {QStringLiteral("profit"), (in.realMoney + in.deposit - sumCost).toSqlValue()},
        {QStringLiteral("date"), in.businessDate},
        {QStringLiteral("time"), time},
        {QStringLiteral("pos"), in.machineName},
        {QStringLiteral("kinds"), run.out.usedKindNames},
        {QStringLiteral("hotel"), in.hotelId},
        {QStringLiteral("mod"), in.moduleCode},
        {QStringLiteral("text"), run.out.cardValueText},
        {QStringLiteral("jf"), run.billJiFen.toSqlValue()},
        {QStringLiteral("im"), in.sums.itemMoney.toSqlValue()},
        {QStringLiteral("wm"), in.sums.goodsMoney.toSqlValue()},
        {QStringLiteral("sc"), sumCost.toSqlValue()},
        {QStringLiteral("ig"), in.sums.given.toSqlValue()},
        {QStringLiteral("ija"), in.sums.discountBase.toSqlValue()},
        {QStringLiteral("igf"), in.sums.couponBase.toSqlValue()},
    };
    m_branch.exec(
        QStringLiteral(
            "UPDATE CY_CheckOut SET CKSN = :cksn, AgioVipType = :vt, AgioVipID = :vid, "
            "AgioKaTypeID = :vk, AgioAuditor = :aud, DishCardSn = :tag, RiceMarketName = :shift, "
            "Operator = :op, FeeMoney = :fee, InvoiceMoney = :inv, InGiftsMoney = :ing, "
            "InGiftsMoreMoney = :ingm, OutGiftsMoney = :outg, AppendMoney = :app, SumMoney = :sum, "
            "JionAgioMoney = :join, AgioRate = :rate, AgioMoney = :agio, CashAgioMoney = :cagio, "
            "LtGiveMoney = :lt, AgioZsSumMoney = :zs, DepositaMoney = :dep, RealMoney = :real, "
            "FrmKFMoney = :acc, ReturnMoney = :ret, ProfitMoney = :profit, isCheckOut = 'y', "
            "CheckoutDate = :date, CheckoutTime = :time, CurPosName = :pos, CheckTypeName = :kinds, "
            "HotelID = :hotel, MokuanID = :mod, VipValueStr = :text, isHideBill = 'n', "
            "isTransfer = 'n', isBackup = 'n', GiveCardMoney = 0, ItemAttachMoney = 0, "
            "CheckLsh = '', TicketPageID = '', BillJiFen = :jf, ItemMoney = :im, WaterMoney = :wm, "
            "SumChengben = :sc, ItemGiveMoney = :ig, ItemJionAgioMoney = :ija, ItemGiftsMoney = :igf "
            "WHERE KTSN = :k"),
        c);
    m_branch.exec(QStringLiteral("UPDATE CY_OpenDisk SET RiceMarketName = :s, OpenDate = :d, "
                                 "CheckoutDate = :d, isCheckout = 'y', isCancel = 'n', Status = '1', "
                                 "isLock = 'n', isTransfer = 'n', isBackup = 'n' WHERE KTSN = :k"),
                  {{QStringLiteral("s"), in.shiftName},
                   {QStringLiteral("d"), in.businessDate},
                   {QStringLiteral("k"), in.billKey}});

    // Whoever deletes a pending row owns its movement: one given back meanwhile by another
    // completion leaves nothing to delete, and the bill must not land without it.
    CardPostingStore store;
    for (const CardMovement& m : std::as_const(run.booked)) {
        // The exception undoes the bill's rows with the transaction. Deleting inside that
        // transaction also ties the two together: when it commits, the pending rows are gone and
        // the movements belong to a settled bill.
        if (store.forget(m_branch, m.key) != 1)
            throw DbError(QStringLiteral("卡操作 %1 已被另一处冲回").arg(m.key));
    }
}

void PostCheckout::writePayments(Run& run)
{
    // Writes one detail row for each used payment and the summary of kinds that goes into the
    // bill. The rows are made to add up to the amount due, so cash is written as the remainder and
    // not as the money handed over.
    const CheckoutPostInput& in = run.in;
    // Money without its business day or shift would be missing from the shift's handover.
    if (in.businessDate.trimmed().isEmpty() || in.shiftName.trimmed().isEmpty())
        throw Refused(QStringLiteral("收款记录缺少营业日期或班次,不能保存!"));
    Money others;
    for (const PaymentRow& row : in.payments) {
        if (row.used() && row.CheckTypeID != kCash)
            others += row.value();
    }
    const QString time = in.now.toString(QStringLiteral("HH:mm"));
    QStringList summary;
    bool cashWritten = false;
    // Shared by the payment rows and by the cash rows made up below. Only GuaZhang rows get
    // isGzCheck "n"; other kinds leave it empty. A rate that is not above zero is written as 1.
    const auto insert = [&](const QString& id, const QString& kind, const QString& name,
                            Money real, Money rate, const QString& keyOp, const QString& vipType,
                            const QString& vipId, Money prior, Money next, Money jf,
                            const QString& attach) {
        m_branch.exec(
            QStringLiteral(
                "INSERT INTO CY_CheckOutDetail (CheckOutDetailID, HotelID, MokuanID, CKSN, KTSN, "
                "CheckTypeID, CheckTypeName, RealMoney, ToRmbRate, KeyOperator, VipType, VipID, "
                "VipPriorValue, VipNextValue, CheckDate, CheckoutTime, RiceMarketName, BillJiFen, "
                "isHideBill, AttachVipID, isGzCheck, GzCheckMoney, GzCheckDate, GzCheckOperator, "
                "BankLsh, YSDH, RoomDetailSN, Memo, Operator, CurPosName, isTransfer, isBackup) "
                "VALUES (:id, :hotel, :mod, :cksn, :k, :kind, :name, :real, :rate, :keyop, :vt, "
                ":vid, :prior, :next, :date, :time, :shift, :jf, 'n', :attach, :gz, 0, '', '', '', "
                "'', '', '', :op, :pos, 'n', 'n')"),
            {{QStringLiteral("id"), id},
             {QStringLiteral("hotel"), in.hotelId},
             {QStringLiteral("mod"), in.moduleCode},
             {QStringLiteral("cksn"), run.out.cksn},
             {QStringLiteral("k"), in.billKey},
             {QStringLiteral("kind"), kind},
             {QStringLiteral("name"), name},
             {QStringLiteral("real"), real.toSqlValue()},
             // Sums of the payments multiply by the rate: a kind taken as it is counts once.
             {QStringLiteral("rate"), (rate > Money() ? rate : one()).toSqlValue()},
             {QStringLiteral("keyop"), keyOp},
             {QStringLiteral("vt"), vipType},
             {QStringLiteral("vid"), vipId},
             {QStringLiteral("prior"), prior.toSqlValue()},
             {QStringLiteral("next"), next.toSqlValue()},
             {QStringLiteral("date"), in.businessDate},
             {QStringLiteral("time"), time},
             {QStringLiteral("shift"), in.shiftName},
             {QStringLiteral("jf"), jf.toSqlValue()},
             {QStringLiteral("attach"), attach},
             {QStringLiteral("gz"), kind == u"GuaZhang" ? QStringLiteral("n") : QString()},
             {QStringLiteral("op"), in.operatorName},
             {QStringLiteral("pos"), in.machineName}});
    };
    for (int i = 0; i < in.payments.size(); ++i) {
        const PaymentRow& row = in.payments.at(i);
        if (!row.used())
            continue;
        const bool cash = row.CheckTypeID == kCash;
        // With 100 due, 30 on a card and a 100 note handed over, the cash row says 70: the change
        // is not a payment.
        const Money real = cash ? in.realMoney - others : Money::fromString(row.Amount);
        Money prior, next, jf;
        // Looks for the movement planned for this row. Rows without one, such as cash, keep zeros
        // for the balances and the points.
        for (const Run::Charge& c : std::as_const(run.charges)) {
            if (c.row != i)
                continue;
            // What the card held around this very payment, as the head office booked it.
            prior = c.moved.oldValue;
            next = c.moved.nowValue;
            jf = c.earned;
        }
        if (row.CheckTypeID == u"KFCheck") {
            prior = next = Money();
        }
        insert(run.ids.at(i), row.CheckTypeID, row.CheckTypeName, real, row.toRmbRate,
               row.KeyOperator, row.VipType, row.VipID, prior, next, jf, row.AttachVipID);
        summary << row.CheckTypeName + u':' + plain(real);
        // A cash row already carries the remainder even when it is negative: 80 due and 100 paid
        // by other kinds give -20. The flag keeps the last step from writing that -20 a second
        // time.
        cashWritten = cashWritten || cash;
    }
    if (summary.isEmpty()) {
        // No payment row was used. With nothing due the bill gets only a label, coupons when there
        // is no deposit and deposit otherwise, and no detail row is written.
        if (in.realMoney.isZero()) {
            summary << (in.deposit.isZero() ? QStringLiteral("赠劵") : QStringLiteral("押金"));
        } else {
            // Something is due but no kind was chosen, so the whole amount is taken as cash and
            // gets a row of its own.
            summary << QStringLiteral("现金:") + in.realMoney.toString(2);
            insert(newPaymentKey(), kCash, QStringLiteral("现金"), in.realMoney, one(),
                   in.operatorName, {}, {}, {}, {}, {}, {});
            cashWritten = true;
        }
    }
    // Kinds that paid more than the due give the rest back in cash.
    if (others > in.realMoney && !cashWritten)
        insert(newPaymentKey(), kCash, QStringLiteral("现金"), in.realMoney - others, one(),
               in.operatorName, {}, {}, {}, {}, {}, {});
    // writeBranch() stores this as the bill's CheckTypeName, so it has to be set before the bill
    // is updated.
    run.out.usedKindNames = summary.join(u' ');
}

// Records what a re-checkout changes: the lines added since the last settlement and the totals
// that differ. It reads the stored state, so it must run before writeBranch() overwrites it.
void PostCheckout::WriteReCheckoutLog(Run& run, const QString& cksn)
{
    const CheckoutPostInput& in = run.in;
    QString text;
    // isCheckOut = 'n' picks the lines that the previous settlement did not include. Once
    // CY_BuyDish is marked as settled, this query would find nothing.
    QSqlQuery q = m_branch.query(
        QStringLiteral("SELECT DishName, Number, UnitID FROM CY_BuyDish WHERE KTSN = :k AND "
                       "isCancel = 'n' AND isCheckOut = 'n' AND isItemOfSet = 'n' ORDER BY "
                       "ShowOrder, BuyItemLsh"),
        {{QStringLiteral("k"), in.billKey}});
    while (q.next())
        text += q.value(0).toString().trimmed() + u'(' + plain(Money::fromVariant(q.value(1))) +
                u' ' + q.value(2).toString().trimmed() + QStringLiteral(")；");
    q.finish();
    QSqlQuery s = m_branch.query(QStringLiteral("SELECT SumMoney, RealMoney, AgioRate, "
                                                "CashAgioMoney, AgioZsSumMoney FROM CY_CheckOut "
                                                "WHERE CKSN = :c"),
                                 {{QStringLiteral("c"), cksn}});
    if (s.next()) {
        // The order has to match the columns of the SELECT above, as the values are read by
        // position. A `decimals` of -1 shows the new value without trailing zeros, which suits the
        // rate.
        const struct {
            const char* label;
            Money now;
            int decimals;
        } pairs[] = {{"总金额：", in.sumMoney, 2},
                     {"应收金额：", in.realMoney, 2},
                     {"折扣率：", in.cashAgioRate, -1},
                     {"金额折扣：", in.cashAgioMoney, 2},
                     {"折扣赠送金额：", in.agioZsMoney, 2}};
        for (int i = 0; i < 5; ++i) {
            const Money stored = Money::fromVariant(s.value(i));
            // Unchanged figures are left out. A total going from 200 to 180 adds
            // "总金额：200-->180.00；".
            if (stored == pairs[i].now)
                continue;
            text += QString::fromUtf8(pairs[i].label) + plain(stored) + QStringLiteral("-->") +
                    (pairs[i].decimals < 0 ? plain(pairs[i].now) : pairs[i].now.toString(2)) +
                    QStringLiteral("；");
        }
    }
    s.finish();
    run.reCheckoutLog = text;
    // Kept in the run so that writeBranch() can find the row again and add the payments once they
    // are written.
    run.reCheckoutLogKey = NewGuidKey();
    m_branch.exec(QStringLiteral("INSERT INTO CY_ReCheckOutLog (OpLsh, CKSN, Operator, OpLog, "
                                 "CreateDateTime, BanCiName, HotelID, isTransfer, CurPosName, "
                                 "MokuanID) VALUES (:id, :c, :op, :log, :at, :shift, :hotel, 'n', "
                                 ":pos, :mod)"),
                  {{QStringLiteral("id"), run.reCheckoutLogKey},
                   {QStringLiteral("c"), cksn},
                   {QStringLiteral("op"), in.operatorName},
                   {QStringLiteral("log"), text.left(2000)},
                   {QStringLiteral("at"), in.now.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
                   {QStringLiteral("shift"), in.shiftName},
                   {QStringLiteral("hotel"), in.hotelId},
                   {QStringLiteral("pos"), in.machineName},
                   {QStringLiteral("mod"), in.moduleCode}});
}

QString PostCheckout::paymentsText(const QString& cksn)
{
    // Sorted by kind first, so the order in which different kinds were entered does not make the
    // texts before and after differ. An empty bill gives "无", which keeps the log readable on
    // either side of the arrow.
    QStringList paid;
    QSqlQuery q = m_branch.query(QStringLiteral("SELECT CheckTypeName, RealMoney FROM "
                                                "CY_CheckOutDetail WHERE CKSN = :c ORDER BY "
                                                "CheckTypeID, CheckOutDetailID"),
                                 {{QStringLiteral("c"), cksn}});
    while (q.next())
        paid << q.value(0).toString().trimmed() + u':' + Money::fromVariant(q.value(1)).toString(2);
    return paid.isEmpty() ? QStringLiteral("无") : paid.join(u' ');
}

void PostCheckout::PostBarStockOut(Run& run)
{
    // Uses the branch connection, so the stock rows belong to the transaction that settles the
    // bill and go with it if a later step refuses.
    warehouse::StockPosting(m_branch, run.in.businessDate).PostBillStockOut(run.in.billKey);
}

namespace {

// What the room or group bill of a room payment may still be charged, read with its rows
// taken, so the credit the button tested is tested again where the charge is written.
// A bill with an account may go past it: the window asked the approval for that.
struct RoomCreditNow {
    // Left at zero with account = false when the bill is not found, so a charge to a room or group
    // that has gone is refused like one over its credit.
    Money left;
    bool account = false;
};

RoomCreditNow roomCreditNow(Db& db, const QString& roomId, const QString& gktsn,
                            const QString& guestBill)
{
    QVariantMap row;
    RoomCreditNow c;
    // An empty guest bill means the charge goes to the group's bill as a whole; otherwise it goes
    // to one room of that bill.
    if (guestBill.isEmpty()) {
        QSqlQuery q =
            db.selectForUpdate(QStringLiteral("SELECT * FROM KF_OpenOrder WHERE GKTSN = :g"),
                               {{QStringLiteral("g"), gktsn}});
        if (!q.next())
            return c;
        row = rowOf(q);
        c.left = TransferToKFLogic::groupCreditLeft(row);
    } else {
        // A room of a group shares the group's credit: all its rooms are taken, in key order.
        if (gktsn.startsWith(u'G') || gktsn.startsWith(u'L'))
            db.lockRows(QStringLiteral("SELECT KTSN, RoomID FROM KF_OpenRoom WHERE GKTSN = :g "
                                       "ORDER BY KTSN, RoomID"),
                        {{QStringLiteral("g"), gktsn}});
        // Both the bill and the room are needed, because a guest bill's key alone does not say
        // which room is charged.
        QSqlQuery q = db.selectForUpdate(
            QStringLiteral("SELECT * FROM KF_OpenRoom WHERE KTSN = :k AND RoomID = :r"),
            {{QStringLiteral("k"), guestBill}, {QStringLiteral("r"), roomId}});
        if (!q.next())
            return c;
        row = rowOf(q);
        // Ends this query before roomCreditLeft() runs its own on the same connection.
        q.finish();
        c.left = TransferToKFLogic(db).roomCreditLeft(row);
    }
    c.account = TransferToKFLogic::hasAccount(row) == u"y";
    return c;
}

} // namespace

// Runs before the payment rows are written and within the same transaction. Earlier room charges
// are reversed first, so the credit test below sees the room as it was before this bill was
// charged to it.
void PostCheckout::WriteRoomCharges(Run& run)
{
    const CheckoutPostInput& in = run.in;
    // Maps a payment's columns to a room charge. Stored and new rows use the same order: VipType
    // is the room, VipID the group key, AttachVipID the guest bill.
    const auto charge = [&](const QString& room, const QString& gktsn, const QString& guestBill,
                            Money amount) {
        RoomChargeInput r;
        r.gktsn = gktsn;
        r.ktsn = guestBill;
        r.roomId = room;
        r.amount = amount;
        r.billKtsn = in.billKey;
        r.checkoutNumber = run.out.cksn;
        r.hotelId = in.hotelId;
        r.operatorName = in.operatorName;
        r.shiftName = in.shiftName;
        r.businessDate = in.businessDate;
        r.machineName = in.machineName;
        return r;
    };
    // A room is charged once: a re-checkout takes the previous charge back first.
    for (const Run::Stored& s : std::as_const(run.stored)) {
        if (s.kind == u"KFCheck")
            ReverseRoomChargeRow(m_branch, charge(s.vipType, s.vipId, s.attach, s.amount), in.now);
    }
    for (const PaymentRow& row : in.payments) {
        if (!row.used() || row.CheckTypeID != u"KFCheck")
            continue;
        // Read anew for each payment, after the previous charge was written, so two payments to
        // one room are not both tested against the untouched credit.
        const RoomCreditNow credit =
            roomCreditNow(m_branch, row.VipType, row.VipID, row.AttachVipID);
        // Only a bill without an account is held to its credit. The refusal rolls back the
        // branch's rows, and post() then gives back any card movements already booked.
        if (row.value() > credit.left && !credit.account)
            throw Refused(QStringLiteral("客房代收不能大于客单余额!"));
        WriteRoomChargeRow(m_branch, charge(row.VipType, row.VipID, row.AttachVipID, row.value()),
                           in.now);
    }
}

// ---- the card texts

void PostCheckout::buildCardTexts(Run& run)
{
    // Builds two texts from the booked movements: a short one stored with the bill and a longer
    // one returned for printing. It reads from the head office, and post() treats an error here as
    // harmless.
    const CheckoutPostInput& in = run.in;
    QString value, print;
    const QString at = in.now.toString(QStringLiteral("yy-MM-dd HH:mm"));
    // Puts the first five foot texts of the settings above the card's lines and the last five
    // below; empty ones take no line.
    const auto block = [&](const QStringList& lines) {
        for (int i = 0; i < 5; ++i)
            if (!run.cardFoot.at(i).isEmpty())
                print += run.cardFoot.at(i) + kCrlf;
        print += kCrlf;
        for (const QString& l : lines)
            print += l + kCrlf;
        for (int i = 5; i < 10; ++i)
            if (!run.cardFoot.at(i).isEmpty())
                print += run.cardFoot.at(i) + kCrlf;
    };
    for (const Run::Charge& c : std::as_const(run.charges)) {
        const PaymentRow& row = in.payments.at(c.row);
        const QString prior = plain(c.moved.oldValue), next = plain(c.moved.nowValue);
        // A credit account gets only the short text with the debt before and after; no block is
        // printed for it.
        if (c.m.kind == u"GuaZhang") {
            const QVariant name = m_ho.scalar(
                QStringLiteral("SELECT UnitName FROM HY_QianYueKF WHERE WldwID = :c"),
                {{QStringLiteral("c"), c.m.cardCode}});
            value += (name.isValid() ? u' ' + name.toString().trimmed() : QStringLiteral(" ")) +
                     QStringLiteral("挂帐:前额 ") + prior + QStringLiteral(" 后额 ") + next;
            continue;
        }
        const QString attach = row.AttachVipID.trimmed();
        bool found = false;
        QString client, type, face, end;
        Money jiFen;
        // With an attached card the names and the expiry date come from that card, while the
        // points come from the main card it belongs to.
        m_ho.eachRow(attach.isEmpty()
                         ? QStringLiteral("SELECT MemberName, CardTypeName, CardName, EndDate, "
                                          "JiFen FROM HY_Member WHERE MemberID = :c")
                         : QStringLiteral("SELECT A.ClientName, A.CardTypeName, A.CardName, "
                                          "A.EndDate, M.JiFen FROM HY_AttachCard A JOIN HY_Member "
                                          "M ON M.MemberID = A.SupCardCode WHERE A.CardCode = :c "
                                          "AND A.CardMode = 'IdCard'"),
                     {{QStringLiteral("c"), attach.isEmpty() ? c.m.cardCode : attach}},
                     [&](const QSqlQuery& q) {
                         if (std::exchange(found, true))
                             return;
                         client = q.value(0).toString().trimmed();
                         type = q.value(1).toString().trimmed();
                         face = q.value(2).toString().trimmed();
                         end = q.value(3).toString().trimmed();
                         jiFen = Money::fromVariant(q.value(4));
                     });
        // The card is not in the member table, so only its balances are given, without a name or a
        // printed block.
        if (!found) {
            value += QStringLiteral(" 充值卡:前额 ") + prior + QStringLiteral(" 余额 ") + next;
            continue;
        }
        value += QStringLiteral(" 充值卡(") + face + QStringLiteral("):前额 ") + prior +
                 QStringLiteral(" 余额 ") + next + QStringLiteral(" 积分:") + jiFen.toString(2);
        if (!end.isEmpty())
            value += QStringLiteral(" 有效期:") + end;
        // The points were read after the movement was booked, so the earlier total is worked out
        // backwards: 120 now and 20 earned show 100 before. The points shown are those actually
        // moved, which may be fewer than the bill's figure.
        block({QStringLiteral("客户姓名:") + client, QStringLiteral("会员卡类:") + type,
               QStringLiteral("卡面编号:") + face,
               QStringLiteral("原有积分:") + plain(jiFen - c.m.points),
               QStringLiteral("本次积分:") + plain(c.m.points),
               QStringLiteral("累计积分:") + plain(jiFen),
               QStringLiteral("***********************"), QStringLiteral("卡内原值:") + prior,
               QStringLiteral("本次消费:") + plain(Money::fromString(row.Amount)),
               QStringLiteral("当前余额:") + next, QStringLiteral("消费时间:") + at,
               QStringLiteral("卡有效期:") + end});
    }
    if (run.points) {
        // Both totals come from the booked movement, so their difference is what the card really
        // gained. The stored text rounds them to whole points; the printed one keeps two decimals.
        const Money o = run.points->moved.oldPoints, t = run.points->moved.nowPoints;
        value += QStringLiteral(" 积分卡(") + run.pointsName + QStringLiteral("):前分 ") +
                 o.roundedTo(0).toString(0) + QStringLiteral(" 后分 ") + t.roundedTo(0).toString(0);
        block({QStringLiteral("会员卡种:") + run.pointsType,
               QStringLiteral("卡面编号:") + run.pointsName,
               QStringLiteral("原有积分:") + o.toString(2),
               QStringLiteral("本次积分:") + (t - o).toString(2),
               QStringLiteral("累计积分:") + t.toString(2), QString(),
               QStringLiteral("***********************"), QString(),
               QStringLiteral("卡类原值:0"), QStringLiteral("本次消费:0"),
               QStringLiteral("当前余额:0"), QStringLiteral("发卡时间:") + at,
               QStringLiteral("卡有效期:") + run.pointsEnd, QString()});
    }
    // Assigned only at the end, so an error on the way leaves both results empty and not half
    // filled.
    run.out.cardValueText = value;
    run.out.cardPrintText = print;
}

} // namespace korvane
