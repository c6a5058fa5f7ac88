/*
 * Books money onto member cards: top-ups and withdrawals of stored-value cards, top-ups of count
 * cards, and transfers between two stored-value cards, with the slips and card texts that report
 * them. A window's open draws its serials and payment kinds, a card check loads the card that
 * later steps rely on, saveProblem tests the form and save books it. A top-up spans two databases,
 * the card at the head office and the book line at the branch, tied together by one movement key.
 * A transfer is a single head-office transaction. Both yield TopUpRecords, from which the slips
 * are made.
 */
#include "TopUpLogic.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "backoffice/finance/AccountPosting.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "devices/Fingerprint.h"
#include "frontdesk/checkout/CheckByCardLogic.h"
#include "services/CardValueOpLog.h"
#include "services/SerialNumbers.h"
#include "services/TextServices.h"

#include <QSqlQuery>
#include <cstdlib>

namespace korvane::memberdesk {

namespace {

QString loginText(AppContext& ctx, const char* column)
{
    const Dataset& login = ctx.pubDm().qryLogin;
    // Never a null text: a bound null would be written as NULL.
    return EmptyIfNull(login.isOpen() && !login.isEmpty() ? login.value(QLatin1String(column))
                                                          : QVariant());
}

// A missing settings row reads as an empty text, so a test for y simply fails and the option
// counts as off.
QString configText(AppContext& ctx, const char* column)
{
    const Dataset& c = ctx.cyDm().qrySys_Config;
    return c.isOpen() && !c.isEmpty() ? c.text(QLatin1String(column)).trimmed() : QString();
}

QString systemText(AppContext& ctx, const char* column)
{
    // The name is printed on slips after the money is booked, so a failed read is logged and gives
    // an empty text instead of an exception. The column name goes into the text because names
    // cannot be bound; pass constants only.
    try {
        return EmptyIfNull(ctx.branch().scalar(
                   QStringLiteral("SELECT %1 FROM Sys_System ORDER BY MokuanID LIMIT 1")
                       .arg(QLatin1String(column))))
            .trimmed();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("系统设置"), e);
        return {};
    }
}

// The bill number is typed, so another document's book line may hold it already: one keyed
// by it, or another top-up of the account linked to it. The line of this very document
// (keyed by its movement) is its own.
bool billNumberInUse(Db& branch, const QString& account, const QString& number,
                     const QString& key)
{
    // Say the number is 88 and the key K1. A line keyed 88 counts, and so does line K2 of this
    // account linked to 88; line K1 linked to 88 does not, nor does a line of another account that
    // is merely linked to 88.
    return branch
               .scalar(QStringLiteral("SELECT COUNT(*) FROM CW_BookOfAccount WHERE (OpLsh = :n OR "
                                      "(AccountID = :a AND LinkBillID = :n)) AND OpLsh <> :k"),
                       {{QStringLiteral("n"), number},
                        {QStringLiteral("a"), account},
                        {QStringLiteral("k"), key}})
               .toInt() > 0;
}

// A ledger key that no row holds yet: the clock's, moved on a millisecond while taken. A
// key another station takes before the save is found then (KeyConflict) and redrawn.
QString freeKey(Db& ho, const QString& hotelId, QDateTime at)
{
    for (;;) {
        const QString key = CardOpLshFor(hotelId, at);
        // A key is free only if neither it nor the same key with R after it has a ledger row; both
        // are looked up on each round.
        if (!FindLedgerEntry(ho, key).found && !FindLedgerEntry(ho, key + QStringLiteral("R")).found)
            return key;
        at = at.addMSecs(1);
    }
}

QList<PaymentKind> readKinds(Db& branch, bool stoppedToo)
{
    QList<PaymentKind> out;
    // System kinds are left out except for the three named ones. A top-up offers running kinds
    // only, while a transfer passes `stoppedToo` and gets the stopped ones as well.
    QString sql = QStringLiteral("SELECT CheckTypeID, CheckTypeName, ToRmbRate FROM CW_CheckoutType "
                                 "WHERE (IsSystem = 'n' OR CheckTypeID IN ('XianJin', "
                                 "'WaiBiShuaKa', 'ShuaKa'))");
    if (!stoppedToo)
        sql += QStringLiteral(" AND isStop = 'n'");
    sql += QStringLiteral(" ORDER BY CheckTypeID");
    QSqlQuery q = branch.query(sql);
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), Money::fromVariant(q.value(2))});
    return out;
}

QString money2(Money m)
{
    return m.toString(2);
}

// Plain text of a stored number, as the card text and the count voucher print it.
QString plain(Money m)
{
    QString s = m.toString(4);
    // Zeros are cut only behind a decimal point, so 12.5000 becomes 12.5 and 3.0000 becomes 3,
    // while a plain 100 keeps its zeros.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

LoadedCard loadCard(Db& ho, const QString& kind, const QString& number)
{
    // Returns `found` false for a blank number, an unknown card and a card whose state is not n,
    // without telling them apart.
    LoadedCard c;
    const QString n = number.trimmed();
    if (n.isEmpty())
        return c;
    // Any kind other than JiCiCard is read from HY_Member. Both statements must list their columns
    // in the same order, because the fields below are read by position: `value` is the remaining
    // count for a count card and the balance otherwise.
    const bool count = kind == QLatin1String(cardkind::JiCiCard);
    const QString sql = count
        ? QStringLiteral("SELECT CardCode, CardName, ClientName, CardTypeID, CardTypeName, HotelID, "
                         "EndDate, SalerCode, SalerName, CardPassword, CanXfTimes, JiFen FROM "
                         "HY_JiCiCardDetail WHERE CardCode = :n AND isBlankOut = 'n'")
        : QStringLiteral("SELECT MemberID, CardName, MemberName, CardTypeID, CardTypeName, HotelID, "
                         "EndDate, SalerCode, SalerName, MemberPassword, SumMoney, JiFen FROM HY_Member "
                         "WHERE MemberID = :n AND isBlankOut = 'n'");
    QSqlQuery q = ho.query(sql, {{QStringLiteral("n"), n}});
    if (!q.next())
        return c;
    c.found = true;
    c.code = EmptyIfNull(q.value(0));
    c.faceName = EmptyIfNull(q.value(1));
    c.holder = EmptyIfNull(q.value(2));
    c.cardTypeId = EmptyIfNull(q.value(3));
    c.cardTypeName = EmptyIfNull(q.value(4));
    c.hotelId = EmptyIfNull(q.value(5));
    c.endDate = EmptyIfNull(q.value(6));
    c.salerCode = EmptyIfNull(q.value(7));
    c.salerName = EmptyIfNull(q.value(8));
    c.password = EmptyIfNull(q.value(9));
    c.value = Money::fromVariant(q.value(10));
    c.jiFen = Money::fromVariant(q.value(11));
    return c;
}

// The result is false for text that is not a number, in which case `out` should not be used.
bool parseMoney(const QString& text, Money& out)
{
    bool ok = false;
    out = Money::fromString(text.trimmed(), &ok);
    return ok;
}

} // namespace

// Takes the text as it stood before the key. The time is noted when the box was blank, so clearing
// the box and typing again starts a new measurement; later keys leave it alone.
void HandEntryRule::keyTyped(const QString& before, const QDateTime& now)
{
    if (!m_approved && before.trimmed().isEmpty())
        m_firstKey = now;
}

bool HandEntryRule::enterChecks(const QDateTime& now) const
{
    // With hand entry allowed, or with no usable pair of times to compare, Enter is let through.
    if (handEntryAllowed() || !m_firstKey.isValid() || !now.isValid())
        return true;
    // The distance is taken without its sign, so a clock set back between the first key and Enter
    // cannot pass for very fast typing.
    return std::llabs(m_firstKey.msecsTo(now)) <= m_limitMs;
}

// Adds the tier's fixed sum and its share of the amount, in the direction of the amount. With a
// fixed sum of 10 and a rate of 0.1, 100 gives 100 + 10 + 10 = 120 and -100 gives -120, so a
// withdrawal takes the bonus back too.
Money CreditFor(Money a, const members::Tier& t)
{
    if (a == Money())
        return Money();
    if (!t.found)
        return a;
    return a > Money() ? a + t.money + a.times(t.rate) : a - t.money + a.times(t.rate);
}

// Takes the fixed sum and the share off the credit, the share being reckoned on the credit itself.
// With 10 and 0.1, a credit of 120 gives 120 - 10 - 12 = 98.
Money ReceivedFor(Money c, const members::Tier& t)
{
    if (c == Money())
        return Money();
    if (!t.found)
        return c;
    return c > Money() ? c - t.money - c.times(t.rate) : c + t.money - c.times(t.rate);
}

// Both saves ask this first, before they touch a database; an empty result means that they may go
// on.
QString MissingBusinessDay(const QString& businessDate, const QString& shiftName)
{
    if (businessDate.trimmed().isEmpty() || shiftName.trimmed().isEmpty())
        return QStringLiteral("缺少营业日期或班次,不能保存!");
    return {};
}

TopUpLogic::TopUpLogic(AppContext& ctx, const QString& kind) : m_ctx(ctx), m_kind(kind) {}

// Must run before the rest: save books under the key drawn here and looks payment kinds up in the
// list read here. Forgetting the card forces a new check for each document.
void TopUpLogic::open()
{
    const QString hotel = loginText(m_ctx, "HotelID");
    m_key = freeKey(m_ctx.headOffice(), hotel, m_ctx.clock().now());
    m_cksn = NextSerialToday(m_ctx, hotel);
    m_kinds = readKinds(m_ctx.branch(), false);
    m_card = LoadedCard();
}

// An id that is not in the list gives a blank kind rather than an error.
PaymentKind TopUpLogic::paymentKind(const QString& id) const
{
    for (const PaymentKind& k : m_kinds)
        if (k.id == id)
            return k;
    return {};
}

// The result is kept even when no card was found, so a failed check also wipes out the card
// checked before. credit, commission, saveProblem and save all work on this copy.
LoadedCard TopUpLogic::checkCard(const QString& number)
{
    m_card = loadCard(m_ctx.headOffice(), m_kind, number);
    return m_card;
}

// Returns the number of the first card, in MemberID order, that has a matching finger, or an empty
// text. The card's state is not tested here; that happens when the number goes through checkCard.
QString TopUpLogic::memberOfFinger(FingerprintEngine& engine, const QString& captured)
{
    // Only cards with an enrolled finger come over the network.
    QSqlQuery q = m_ctx.headOffice().query(QStringLiteral(
        "SELECT MemberID, ZkZhiWenOne, ZkZhiWenTwo, ZkZhiWenThree FROM HY_Member WHERE "
        "TRIM(COALESCE(ZkZhiWenOne, '')) <> '' OR TRIM(COALESCE(ZkZhiWenTwo, '')) <> '' OR "
        "TRIM(COALESCE(ZkZhiWenThree, '')) <> '' ORDER BY MemberID"));
    while (q.next()) {
        for (int i = 1; i <= 3; ++i) {
            // Up to three prints are stored per card; blank ones are skipped so that the engine is
            // never asked to compare against nothing.
            const QString stored = EmptyIfNull(q.value(i)).trimmed();
            if (!stored.isEmpty() && engine.verify(stored, captured))
                return EmptyIfNull(q.value(0)).trimmed();
        }
    }
    return {};
}

Money TopUpLogic::credit(Money received, const QString& checkTypeId)
{
    // The bonus tier depends on the card's type, so without a checked card the amount comes back
    // unchanged.
    if (!m_card.found)
        return received;
    Money a = received;
    // A rate of 0 is a kind whose rate was never set, not a worthless currency.
    const PaymentKind k = paymentKind(checkTypeId);
    // Converts to yuan before the tier is chosen, as the tier limits are compared in yuan: 100 at
    // a rate of 7 looks for the tier of 700.
    if (k.toRmbRate > Money())
        a = received.times(k.toRmbRate);
    // The tier is sought by the amount without its sign, so a withdrawal of 700 falls into the
    // same tier as a top-up of 700.
    const members::Tier t = members::BonusTierFor(m_ctx.branch(), m_card.cardTypeId, (a < Money() ? -a : a));
    return CreditFor(a, t);
}

// The way back from a typed credit to the money to collect. The tier is chosen by the credit, the
// bonus is taken off in yuan, and only then is the rest turned into the kind's currency: 98 yuan
// at a rate of 7 gives 14.
Money TopUpLogic::receivedFor(Money c, const QString& checkTypeId)
{
    const members::Tier t = members::BonusTierFor(m_ctx.branch(), m_card.cardTypeId, (c < Money() ? -c : c));
    const Money rmb = ReceivedFor(c, t);
    const Money rate = RateFactor(paymentKind(checkTypeId).toRmbRate);
    return rate == Money::fromInt(1) ? rmb : rmb.dividedBy(rate);
}

Money TopUpLogic::commission(Money received, const QString& salerCode)
{
    // No salesperson or no checked card means nobody to pay and no history to look at, so the
    // commission is zero.
    if (salerCode.trimmed().isEmpty() || !m_card.found)
        return Money();
    // With this option on, a card earns commission once: an earlier top-up row of the card with a
    // commission above zero rules out another. Earlier rows without commission do not count.
    if (configText(m_ctx, "isEmpTxTcOne") == u"y") {
        const int earlier = m_ctx.headOffice()
                                .scalar(QStringLiteral("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE "
                                                       "SaleTcMoney > 0 AND OpTypeFlag = 'CZ' AND "
                                                       "CardTypeID = :k AND CardCode = :c"),
                                        {{QStringLiteral("k"), m_kind},
                                         {QStringLiteral("c"), m_card.code}})
                                .toInt();
        if (earlier > 0)
            return Money();
    }
    return members::CommissionFor(m_ctx.branch(), received);
}

// Returns the first refusal, or an empty check when the form may be saved. Blank fields are tested
// before the card and the card before the amounts, since the balance means something only for a
// card that was found. The flag is set for the two missing choices, payment kind and account.
SaveCheck TopUpLogic::saveProblem(const TopUpForm& f) const
{
    const bool count = countCard();
    Money received, credited;
    if (f.cardText.trimmed().isEmpty())
        return {count ? QStringLiteral("请刷卡或输入卡号!") : QStringLiteral("请刷卡输入卡号!")};
    if (f.receivedText.trimmed().isEmpty())
        return {QStringLiteral("请输入收到金额!")};
    if (f.creditText.trimmed().isEmpty())
        return {count ? QStringLiteral("请输入卡中增加的次数!")
                      : QStringLiteral("请在收到金额输入框中回车!")};
    if (f.checkTypeId.trimmed().isEmpty())
        return {QStringLiteral("请选择收款方式!"), true};
    if (f.keMuName.trimmed().isEmpty())
        return {QStringLiteral("请选择科目!"), true};
    if (!m_card.found)
        return {count ? QStringLiteral("该卡不存在或停用!") : QStringLiteral("本卡不存在或停用!")};
    // Catches a number changed after the check; otherwise the money would go to the checked card
    // while the window shows another.
    if (m_card.code != f.cardText.trimmed())
        return {QStringLiteral("请点击验卡!")};
    // The new balance must fit the books too, not only the typed amounts.
    for (const QString& range : {MoneyRangeRefusal(f.receivedText),
                                 MoneyRangeRefusal(f.creditText, Money::fromInt(1), m_card.value)})
        if (!range.isEmpty())
            return {range};
    if (!parseMoney(f.receivedText, received) || !parseMoney(f.creditText, credited))
        return {QStringLiteral("请输入正确的金额!")};
    // A count card can only gain uses, but may gain them for no money. It returns here because the
    // rules below allow negative amounts, which are withdrawals.
    if (count) {
        if (credited <= Money())
            return {QStringLiteral("增加次数须大于0!")};
        if (received < Money())
            return {QStringLiteral("收到金额不能小于0!")};
        return {};
    }
    if (received == Money() || credited == Money())
        return {QStringLiteral("充值金额不能为0!")};
    // The credit is negative for a withdrawal: with 100 on the card, -120 would leave -20 and is
    // refused, while -100 empties the card and passes.
    if (m_card.value + credited < Money())
        return {QStringLiteral("卡中余额不足,不能退款!")};
    return {};
}

// Expects open, a checked card and a form that saveProblem has accepted. It builds the card
// movement, makes sure that the bill number is free, posts to both databases, tries once more
// under a new key if the first was taken, and fills the record for the slip. The outcome is told
// by `status` and `message`; the record is filled only on success.
TopUpLogic::Saved TopUpLogic::save(const TopUpForm& f)
{
    Saved out;
    out.message = MissingBusinessDay(f.businessDate, f.shiftName);
    if (!out.message.isEmpty()) {
        out.status = PostingStatus::Refused;
        return out;
    }
    const bool count = countCard();
    Money received, credited;
    // The success of these two parses is not looked at, because saveProblem has already refused
    // text that is no amount.
    parseMoney(f.receivedText, received);
    parseMoney(f.creditText, credited);
    const PaymentKind kind = paymentKind(f.checkTypeId);
    // The row keeps the kind and its rate beside what was handed over; the books are in
    // yuan, so the money is converted here, once.
    const Money rate = RateFactor(kind.toRmbRate);
    // For example 100 handed over at a rate of 7 is booked as 700 yuan, while the row keeps the
    // rate of 7 beside it.
    const Money receivedRmb = received.times(rate);
    // The commission tiers are in yuan, as the money they pay.
    const Money tc = commission(receivedRmb, f.salerCode);
    const QDateTime now = m_ctx.clock().now();
    const QString hotel = loginText(m_ctx, "HotelID");
    const QString hotelName = loginText(m_ctx, "HotelName");
    const QString op = m_ctx.operatorName();
    const QString businessDate = f.businessDate;

    CardMovement m;
    m.kind = m_kind;
    m.cardCode = m_card.code;
    m.opType = QLatin1String(cardop::Credit);
    // The credit already contains the bonus. With 780 credited for 700 yuan received, the bonus
    // below comes to 80; for a withdrawal both figures are negative and so is their difference.
    m.value = credited;
    // Stored value: the bonus is the credit less what came in, both in yuan, so that
    // CardValue - ZsCardValue is the money received in yuan. A count card's ZsCardValue is
    // the money as handed over, with the row's rate.
    m.bonus = count ? received : credited - receivedRmb;
    // A withdrawal never takes the card below nothing, whatever was read at the check.
    m.overdraft = Overdraft::Refuse;
    m.ledgerShowsPoints = false;
    // The key drawn at opening stays the same over repeated saves, so that a later attempt can
    // find the book line an earlier one left behind.
    m.key = m_key;
    m.billNo = f.cksn;
    m.memo = f.memo.isEmpty() ? QStringLiteral("充值") : f.memo;
    m.businessDate = businessDate;
    m.shiftName = f.shiftName;
    m.hotelId = hotel;
    m.hotelName = hotelName;
    m.mokuanId = m_ctx.moduleCode();
    m.operatorName = op;
    m.at = now;
    // Columns the movement itself does not know about, handed over by name for the ledger row. The
    // commission and the rate go in as numbers in yuan and in yuan per unit.
    m.ledger = {{QStringLiteral("CheckTypeID"), kind.id},
                {QStringLiteral("CheckTypeName"), kind.name},
                {QStringLiteral("KeMuID"), f.keMuId},
                {QStringLiteral("KeMuName"), f.keMuName},
                {QStringLiteral("ZhaiYaoID"), f.zhaiYaoId},
                {QStringLiteral("ZhaiYaoName"), f.zhaiYaoName},
                {QStringLiteral("SalerCode"), f.salerCode},
                {QStringLiteral("SalerName"), f.salerName},
                {QStringLiteral("SaleTcMoney"), tc.toSqlValue()},
                {QStringLiteral("isInvoice"), f.invoice ? QStringLiteral("y") : QStringLiteral("n")},
                {QStringLiteral("ToRmbRate"), rate.toSqlValue()}};

    const QString endDate = f.endDate.toString(QStringLiteral("yyyy-MM-dd"));
    // Replaces the memo on the card itself, so the card shows its latest top-up; the ledger row
    // has its own memo from the form.
    const QString cardMemo = f.createDate + (f.invoice ? QStringLiteral("充值,已给发票")
                                                       : QStringLiteral("充值"));
    const QString accountId = m_kind;
    const QString accountName = count ? QStringLiteral("计次卡") : QStringLiteral("充值卡");
    try {
        // Done before anything is posted, so a refusal leaves no trace in either database. If the
        // look-up itself fails, the save stops as well, since it is then unknown whether the
        // number is free.
        if (billNumberInUse(m_ctx.branch(), accountId, f.cksn, m_key)) {
            out.status = PostingStatus::Refused;
            out.message = count ? QStringLiteral("单号已被使用,请重新输入!")
                                : QStringLiteral("充值单号已被使用,请重新输入!");
            return out;
        }
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("充值单号"), e);
        out.message = QStringLiteral("操作失败!");
        return out;
    }

    CardPostingRequest rq;
    rq.card = m;
    rq.station = m_ctx.machineName();
    // This step and the branch steps below capture the locals of save by reference, so they may
    // run only while save is still active. Do not keep the request beyond this call.
    rq.headOffice = [&](Db& ho, const MoveResult& moved) {
        const QString table = count ? QStringLiteral("HY_JiCiCardDetail") : QStringLiteral("HY_Member");
        const QString key = count ? QStringLiteral("CardCode") : QStringLiteral("MemberID");
        // The end date comes from the form and replaces the card's own at each top-up, whether or
        // not it was changed.
        ho.exec(QStringLiteral("UPDATE %1 SET EndDate = :e, Memo = :m WHERE %2 = :c").arg(table, key),
                {{QStringLiteral("e"), endDate},
                 {QStringLiteral("m"), cardMemo},
                 {QStringLiteral("c"), m_card.code}});
        // A blank date leaves the ledger row with the date it was written with. The row is found
        // by the key the movement reports, which stays right after a redraw.
        if (!f.createDate.isEmpty())
            ho.exec(QStringLiteral("UPDATE HY_CardValueOpLog SET CreateDate = :d WHERE CardOpLsh = :k"),
                    {{QStringLiteral("d"), f.createDate}, {QStringLiteral("k"), moved.key}});
    };
    // The book line is keyed by the movement, never by the typed number: an earlier
    // attempt's line is found by the key alone, and another document's never passes for it.
    rq.branchDone = [&](Db& branch) { return JournalLineExists(branch, rq.card.key); };
    rq.branch = [&](Db& branch, const MoveResult&) {
        AccountMovement a;
        a.accountId = accountId;
        a.moneyIn = true;
        // Books the money received in yuan, without the bonus, as the bonus never reached the
        // till. A withdrawal goes in as a negative amount with `moneyIn` still set.
        a.amount = receivedRmb;
        a.typeId = accountId;
        a.typeName = count ? QStringLiteral("计次卡充值") : QStringLiteral("充值卡");
        a.opLog = (count ? QStringLiteral("计次卡号:") : QStringLiteral("充值卡号:")) + m_card.code +
                  QStringLiteral("  持卡人:") + m_card.holder;
        a.linkBillId = f.cksn;
        // Read from the request when the step runs, not when it is defined, so that after a redraw
        // the book line carries the new key like the ledger row.
        a.journalId = rq.card.key;
        a.journalDate = businessDate;
        a.hotelId = hotel;
        a.hotelName = hotelName;
        a.operatorName = op;
        a.when = now;
        PostSystemAccountMovement(
            branch, {accountId, accountName, QStringLiteral("充值卡充值消费"), hotel, op, now.date()}, a);
    };

    PostingOutcome posted = m_posting.post(m_ctx.branch(), m_ctx.headOffice(), rq);
    // Another station booked the key drawn at opening, or an earlier attempt of this
    // window was given back: the document books under a new key.
    if (posted.status == PostingStatus::KeySpent ||
        (posted.status == PostingStatus::Refused && posted.move.status == MoveStatus::KeyConflict)) {
        // One new key is drawn and one more attempt made; if that fails as well, the outcome is
        // reported to the user. The member is changed too, so a later save starts from the new
        // key.
        m_key = freeKey(m_ctx.headOffice(), hotel, m_ctx.clock().now());
        // The request holds its own copy of the movement, so the new key must be set there;
        // changing `m` would have no effect at this point.
        rq.card.key = m_key;
        posted = m_posting.post(m_ctx.branch(), m_ctx.headOffice(), rq);
    }
    out.status = posted.status;
    if (posted.status == PostingStatus::Failed && posted.move.ok())
        m_key = freeKey(m_ctx.headOffice(), hotel, m_ctx.clock().now()); // reversed: spent
    // The movement can refuse although saveProblem passed, because the card may have been used or
    // stopped since the check. Those two cases get the same wording as in saveProblem, and
    // everything else a general message.
    if (!posted.ok()) {
        if (posted.status == PostingStatus::Refused && posted.move.status == MoveStatus::Insufficient)
            out.message = QStringLiteral("卡中余额不足,不能退款!");
        else if (posted.status == PostingStatus::Refused &&
                 posted.move.status == MoveStatus::CardNotFound)
            out.message = count ? QStringLiteral("该卡不存在或停用!") : QStringLiteral("本卡不存在或停用!");
        else
            out.message = QStringLiteral("操作失败!");
        return out;
    }
    // Balances and points are taken from the movement and not from the check, so the slip shows
    // what was really on the card before and after, even if another station used it in between.
    TopUpRecord& r = out.record;
    r.cardOpLsh = posted.move.key;
    r.cksn = f.cksn;
    r.cardTypeId = m_kind;
    r.createDate = f.createDate;
    r.clientName = m_card.holder;
    r.cardFaceId = m_card.faceName;
    r.cardCode = m_card.code;
    r.checkTypeName = kind.name;
    r.operatorName = op;
    r.endDate = endDate;
    r.cardTypeName = m_card.cardTypeName;
    r.nowValue = posted.move.nowValue;
    r.oldValue = posted.move.oldValue;
    r.cardValue = credited;
    r.zsValue = m.bonus;
    r.rate = rate;
    r.saleTc = tc;
    r.jiFen = posted.move.nowPoints;
    // Keeps the checked card in step, so saveProblem measures a following document against the new
    // balance.
    m_card.value = r.nowValue;
    out.message = QStringLiteral("操作成功!");
    return out;
}

// Gives a rate that can be multiplied and divided by: anything not above zero becomes 1, which
// also keeps receivedFor and HandedOver from dividing by zero.
Money RateFactor(Money toRmbRate)
{
    // A rate of 0 is a kind whose rate was never set, not a worthless currency.
    return toRmbRate > Money() ? toRmbRate : Money::fromInt(1);
}

// Recovers what the client paid, in the currency it was paid in. With 780 credited, a bonus of 80
// and a rate of 7, that is 700 yuan and so 100 handed over. For a count card the bonus field holds
// that money already and no rate applies.
Money HandedOver(const TopUpRecord& r)
{
    if (r.cardTypeId == QLatin1String(cardkind::JiCiCard))
        return r.zsValue;
    const Money rmb = r.cardValue - r.zsValue;
    const Money rate = RateFactor(r.rate);
    return rate == Money::fromInt(1) ? rmb : rmb.dividedBy(rate);
}

// The common layout of the slips here: hotel, title and a rule on rows 0, 2 and 4, then the body
// from row 6 on every second row, so three body lines land on 6, 8 and 10.
TicketJob SlipFrame(const QString& hotelName, const QString& title, const QStringList& body)
{
    TicketJob job;
    job.bold = true;
    job.bodyPointSize = 12;
    job.lines.append({0, 13, QStringLiteral("  ") + hotelName});
    job.lines.append({2, 12, QStringLiteral("  ") + title});
    job.lines.append({4, 0, QString(52, u'-')});
    int row = 6;
    for (const QString& line : body) {
        job.lines.append({row, 0, line});
        row += 2;
    }
    return job;
}

// Prints a record just saved. For a count card the figures are uses, printed without spare zeros;
// for a stored-value card they are amounts with two decimals, and the money received is worked out
// by HandedOver.
TicketJob TopUpLogic::slip(const TopUpRecord& r) const
{
    const QString hotel = systemText(m_ctx, "HotelName");
    QStringList body{QStringLiteral("充值日期:") + r.createDate, QStringLiteral("持卡姓名:") + r.clientName,
                     QStringLiteral("卡面编号:") + r.cardFaceId};
    if (countCard()) {
        body << QStringLiteral("充前次数:") + plain(r.oldValue) << QStringLiteral("收到金额:") + plain(r.zsValue)
             << QStringLiteral("充值次数:") + plain(r.cardValue)
             << QStringLiteral("充后次数:") + plain(r.nowValue);
    } else {
        body << QStringLiteral("充前余额:") + money2(r.oldValue)
             << QStringLiteral("收到金额:") + money2(HandedOver(r))
             << QStringLiteral("优惠金额:") + money2(r.zsValue)
             << QStringLiteral("充后金额:") + money2(r.nowValue);
    }
    body << QStringLiteral("结算方式:") + r.checkTypeName << QStringLiteral("操 作 员:") + r.operatorName
         << QStringLiteral("客人签名:");
    return SlipFrame(hotel, QStringLiteral("充值交易凭证"), body);
}

// The text for the card's own surface. The top-up is shown as earning no points, so the points
// before and after are the same figure.
QStringList TopUpLogic::cardLines(const TopUpRecord& r) const
{
    const QString jf = plain(r.jiFen);
    QStringList lines{QStringLiteral("客户姓名:") + r.clientName, QStringLiteral("会员卡种:") + r.cardTypeName,
                      QStringLiteral("卡面编号:") + r.cardFaceId, QStringLiteral("原有积分:") + jf,
                      QStringLiteral("本次积分:0"), QStringLiteral("累计积分:") + jf, QString(23, u'*')};
    if (countCard())
        lines << QStringLiteral("充前次数:") + plain(r.oldValue) << QStringLiteral("充值次数:") + plain(r.cardValue)
              << QStringLiteral("收到金额:") + plain(r.zsValue) << QStringLiteral("充后次数:") + plain(r.nowValue);
    else
        lines << QStringLiteral("充前原值:") + plain(r.oldValue) << QStringLiteral("本次充值:") + plain(r.cardValue)
              << QStringLiteral("优惠金额:") + plain(r.zsValue) << QStringLiteral("充后金额:") + plain(r.nowValue);
    lines << QStringLiteral("充值日期:") + r.createDate << QStringLiteral("卡有效期:") + r.endDate;
    return lines;
}

// ---- transfer

TransferLogic::TransferLogic(AppContext& ctx) : m_ctx(ctx) {}

// Draws two serials, as a transfer writes two ledger rows. The second goes to the target row in
// save, while the source row takes the number from the form.
void TransferLogic::open()
{
    const QString hotel = loginText(m_ctx, "HotelID");
    m_cksn[0] = NextSerialToday(m_ctx, hotel);
    m_cksn[1] = NextSerialToday(m_ctx, hotel);
    m_kinds = readKinds(m_ctx.branch(), true);
}

LoadedCard TransferLogic::checkSource(const QString& number)
{
    // Transfers work on stored-value cards only, so the kind is fixed here and in checkTarget; a
    // count card's number is looked for in HY_Member and not in its own table.
    m_from = loadCard(m_ctx.headOffice(), QLatin1String(cardkind::IdCard), number);
    return m_from;
}

LoadedCard TransferLogic::checkTarget(const QString& number)
{
    m_to = loadCard(m_ctx.headOffice(), QLatin1String(cardkind::IdCard), number);
    return m_to;
}

// Looks the card up again by the code found in checkSource, so that check must come first. A card
// that has become unavailable since then fails just like a wrong password.
bool TransferLogic::verifySourcePassword(const QString& typed)
{
    CheckByCardLogic check(m_ctx);
    CardLookup card = check.lookUpIdCard(m_from.code);
    return card.found && check.verifyPassword(card, typed);
}

// Returns the first refusal, with the source card tested before the amount is held against its
// balance and the target card last. The flag is set for the two missing choices, as in the top-up.
SaveCheck TransferLogic::saveProblem(const TransferForm& f) const
{
    Money amount;
    if (f.fromText.trimmed().isEmpty())
        return {QStringLiteral("请刷转帐原卡!")};
    if (f.toText.trimmed().isEmpty())
        return {QStringLiteral("请刷转帐新卡!")};
    const bool number = parseMoney(f.amountText, amount);
    if (f.amountText.trimmed().isEmpty() || !number || amount == Money())
        return {QStringLiteral("请输入转帐金额!")};
    if (amount < Money())
        return {QStringLiteral("转帐金额须大于0!")};
    // The source card is checked before its balance means anything.
    if (!m_from.found)
        return {QStringLiteral("转帐原卡不存在或停用!")};
    if (m_from.code != f.fromText.trimmed())
        return {QStringLiteral("请点击转帐原卡验卡!")};
    // Compares with the balance read at the check, which spares the user a failed save; the
    // binding test is made by the update in save. Moving the whole balance is allowed.
    if (amount > m_from.value)
        return {QStringLiteral("转帐金额不能大于原卡金额!")};
    if (f.checkTypeId.trimmed().isEmpty())
        return {QStringLiteral("请选择结算方式!"), true};
    if (f.keMuName.trimmed().isEmpty())
        return {QStringLiteral("请选择科目!"), true};
    if (!m_to.found)
        return {QStringLiteral("转帐新卡不存在或停用!")};
    if (m_to.code != f.toText.trimmed())
        return {QStringLiteral("请点击转帐新卡验卡!")};
    // The loaded codes are compared, not the typed texts. Both cards are known to be found and to
    // match their boxes by now.
    if (m_to.code == m_from.code)
        return {QStringLiteral("不能转帐到同一张卡!")};
    return {};
}

// Takes the amount off the source card and puts it on the target in one head-office transaction;
// no book line is written at the branch, as no money comes in. Needs both cards checked and a form
// that saveProblem has accepted. On failure `ok` stays false and `message` says why.
TransferLogic::Saved TransferLogic::save(const TransferForm& f)
{
    Saved out;
    out.message = MissingBusinessDay(f.businessDate, f.shiftName);
    if (!out.message.isEmpty())
        return out;
    Money amount;
    parseMoney(f.amountText, amount);
    PaymentKind kind;
    for (const PaymentKind& k : m_kinds)
        if (k.id == f.checkTypeId)
            kind = k;
    const QDateTime now = m_ctx.clock().now();
    CardMovement m;
    m.kind = QLatin1String(cardkind::IdCard);
    m.cardCode = m_from.code;
    m.opType = QLatin1String(cardop::Credit);
    m.value = amount;
    m.ledgerShowsPoints = false;
    m.billNo = f.cksn;
    m.memo = QStringLiteral("转卡->") + m_to.faceName;
    m.businessDate = f.businessDate;
    m.shiftName = f.shiftName;
    m.hotelId = loginText(m_ctx, "HotelID");
    m.hotelName = loginText(m_ctx, "HotelName");
    m.mokuanId = m_ctx.moduleCode();
    m.operatorName = m_ctx.operatorName();
    m.at = now;
    m.ledger = {{QStringLiteral("CheckTypeID"), kind.id},
                {QStringLiteral("CheckTypeName"), kind.name},
                {QStringLiteral("KeMuID"), f.keMuId},
                {QStringLiteral("KeMuName"), f.keMuName},
                {QStringLiteral("ZhaiYaoID"), f.zhaiYaoId},
                {QStringLiteral("ZhaiYaoName"), f.zhaiYaoName}};
    Db& ho = m_ctx.headOffice();
    TransferResult r;
    try {
        // The commit is reached only when both movements succeeded and the changes to their rows
        // went through, so the amount cannot leave one card without arriving on the other.
        Db::Transaction tx(ho);
        // The balance test is the update's own condition: two transfers from one card
        // cannot both take what the card held at their checks.
        r = TransferCardValue(ho, m, m_to.code);
        if (r.ok()) {
            // The target row keeps the opening values of its own; only the source row was
            // edited.
            ho.exec(QStringLiteral("UPDATE HY_CardValueOpLog SET Memo = :m, CKSN = :s, KeMuID = "
                                   "'00010008', KeMuName = '充值卡充值', ZhaiYaoID = '', ZhaiYaoName "
                                   "= '' WHERE CardOpLsh = :k"),
                    {{QStringLiteral("m"), QStringLiteral("转卡<-") + m_from.faceName},
                     {QStringLiteral("s"), m_cksn[1]},
                     {QStringLiteral("k"), r.to.key}});
            // Applies the form's date to the source row only; the target row keeps the date it was
            // written with.
            if (!f.createDate.isEmpty())
                ho.exec(QStringLiteral("UPDATE HY_CardValueOpLog SET CreateDate = :d WHERE "
                                       "CardOpLsh = :k"),
                        {{QStringLiteral("d"), f.createDate}, {QStringLiteral("k"), r.from.key}});
            tx.commit();
        }
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("卡与卡转帐"), e);
        out.message = QStringLiteral("操作失败!");
        return out;
    }
    if (!r.ok()) {
        // A refusal for lack of balance is named first. Otherwise the source is at fault if its
        // own movement was not done, and if it was done, the target must be the one that failed.
        out.message = r.status == MoveStatus::Insufficient ? QStringLiteral("转帐金额不能大于原卡金额!")
                      : r.from.status != MoveStatus::Done  ? QStringLiteral("转帐原卡不存在或停用!")
                                                           : QStringLiteral("转帐新卡不存在或停用!");
        return out;
    }
    out.ok = true;
    out.message = QStringLiteral("操作成功!");
    // Fills one record for each side from that side's own movement. The source gets the amount
    // with a minus sign, so its old balance plus its value gives the new one: 500 and -200 make
    // 300.
    auto fill = [&](TopUpRecord& t, const LoadedCard& c, const MoveResult& mr, Money v) {
        t.cardOpLsh = mr.key;
        t.cardTypeId = QLatin1String(cardkind::IdCard);
        t.createDate = f.createDate;
        t.clientName = c.holder;
        t.cardFaceId = c.faceName;
        t.cardCode = c.code;
        t.checkTypeName = kind.name;
        t.operatorName = m.operatorName;
        t.oldValue = mr.oldValue;
        t.nowValue = mr.nowValue;
        t.cardValue = v;
    };
    fill(out.from, m_from, r.from, -amount);
    fill(out.to, m_to, r.to, amount);
    out.from.cksn = f.cksn;
    out.to.cksn = m_cksn[1];
    // Both loaded cards take their new balances, so another transfer in the same window is tested
    // against what is left.
    m_from.value = r.from.nowValue;
    m_to.value = r.to.nowValue;
    return out;
}

TicketJob TransferLogic::slip(const Saved& s) const
{
    const QString hotel = systemText(m_ctx, "HotelName");
    // Taken from the target record, where the amount is positive; the source record holds it with
    // a minus sign.
    const Money amount = s.to.cardValue;
    return SlipFrame(hotel, QStringLiteral("充值卡转帐交易凭证"),
                     {QStringLiteral("转帐日期:") + s.from.createDate,
                      QStringLiteral("转帐金额:") + money2(amount),
                      QStringLiteral("转帐原卡:") + s.from.cardFaceId,
                      QStringLiteral("原卡姓名:") + s.from.clientName,
                      QStringLiteral("原卡前额:") + money2(s.from.oldValue),
                      QStringLiteral("原卡余额:") + money2(s.from.nowValue),
                      QStringLiteral("转帐新卡:") + s.to.cardFaceId,
                      QStringLiteral("新卡姓名:") + s.to.clientName,
                      QStringLiteral("新卡前额:") + money2(s.to.oldValue),
                      QStringLiteral("新卡余额:") + money2(s.to.nowValue),
                      QStringLiteral("操 作 员:") + s.to.operatorName, QStringLiteral("客人签名:")});
}

// ---- hub

QString MonthListSql()
{
    // Lists the month's top-up rows. The start is included and the end is not, so the last day is
    // covered in full even if a date has a time after it.
    return QStringLiteral("SELECT CardOpLsh, HotelID, CardTypeID, CardGroupName, CardFaceID, CardCode, "
                          "ClientName, OldCardValue, CardValue, NowCardValue, ZsCardValue, "
                          "ToRmbRate, CheckTypeName, CreateDate, CreateTime, Operator FROM HY_CardValueOpLog "
                          "WHERE CreateDate >= :from AND CreateDate < :to AND OpTypeFlag = 'CZ' "
                          "ORDER BY CreateDate, CreateTime, CardOpLsh");
}

Params MonthListParams(const QDate& today)
{
    // For 15 December 2024 this gives 2024-12-01 and 2025-01-01; going by the first of the month
    // lets addMonths cross the year and spares any reckoning with month lengths.
    const QDate first(today.year(), today.month(), 1);
    return {{QStringLiteral("from"), first.toString(QStringLiteral("yyyy-MM-dd"))},
            {QStringLiteral("to"), first.addMonths(1).toString(QStringLiteral("yyyy-MM-dd"))}};
}

// Builds the slip again from a listed ledger row, without an open window or a checked card. Every
// kind other than IdCard is printed as a count card, and its counts show two decimals here, such
// as 5.00.
TicketJob ReprintSlip(const QString& hotelName, const TopUpRecord& r)
{
    QStringList body{QStringLiteral("充值日期:") + r.createDate, QStringLiteral("卡面编号:") + r.cardFaceId,
                     QStringLiteral("持卡姓名:") + r.clientName};
    if (r.cardTypeId == QLatin1String(cardkind::IdCard)) {
        body << QStringLiteral("充前余额:") + money2(r.oldValue)
             << QStringLiteral("收到金额:") + money2(HandedOver(r))
             << QStringLiteral("优惠金额:") + money2(r.zsValue)
             << QStringLiteral("充后金额:") + money2(r.nowValue);
    } else {
        body << QStringLiteral("充前次数:") + money2(r.oldValue) << QStringLiteral("收到金额:") + money2(r.zsValue)
             << QStringLiteral("充值次数:") + money2(r.cardValue)
             << QStringLiteral("充后次数:") + money2(r.nowValue);
    }
    body << QStringLiteral("结算方式:") + r.checkTypeName << QStringLiteral("操 作 员:") + r.operatorName
         << QStringLiteral("客人签名:");
    return SlipFrame(hotelName, QStringLiteral("充值交易凭证"), body);
}

// Builds the card text again for an earlier top-up. An empty result means that it must not be
// printed: either the card has moved on since that row or the card is gone.
QString ReprintCardText(Db& ho, Db& branch, const TopUpRecord& r)
{
    const bool stored = r.cardTypeId == QLatin1String(cardkind::IdCard);
    // Only the card's latest ledger row tells the balance the card holds now.
    const QVariant latest = ho.scalar(QStringLiteral("SELECT CardOpLsh FROM HY_CardValueOpLog WHERE "
                                                     "CardCode = :c AND CardTypeID = :k ORDER BY "
                                                     "CreateDate DESC, CreateTime DESC, CardOpLsh "
                                                     "DESC LIMIT 1"),
                                      {{QStringLiteral("c"), r.cardCode}, {QStringLiteral("k"), r.cardTypeId}});
    // Rows are ordered by date, then time, then key, so two rows of the same second still have a
    // definite last one. If the given record is not that row, its balance is out of date.
    if (EmptyIfNull(latest) != r.cardOpLsh)
        return {};
    QSqlQuery q = ho.query(stored ? QStringLiteral("SELECT CardTypeName, CardName, JiFen, EndDate FROM "
                                                   "HY_Member WHERE MemberID = :c")
                                  : QStringLiteral("SELECT CardTypeName, CardName, JiFen, EndDate FROM "
                                                   "HY_JiCiCardDetail WHERE CardCode = :c"),
                           {{QStringLiteral("c"), r.cardCode}});
    if (!q.next())
        return {};
    QStringList foot;
    QSqlQuery cfg = branch.query(QStringLiteral("SELECT CardFoot1, CardFoot2, CardFoot3, CardFoot4, "
                                                "CardFoot5, CardFoot6, CardFoot7, CardFoot8, CardFoot9, "
                                                "CardFoot10 FROM CY_Config ORDER BY MokuanID LIMIT 1"));
    if (cfg.next())
        for (int i = 0; i < 10; ++i)
            foot << EmptyIfNull(cfg.value(i)).trimmed();
    // Without a settings row the list is still empty; padding it to ten blank entries lets the
    // loops below use the positions 0 to 9.
    foot.resize(10);
    const QString eol = QStringLiteral("\n\r");
    QString text;
    // The first five lines of the settings stand above the card data and the other five below it;
    // blank ones take up no line.
    for (int i = 0; i < 5; ++i)
        if (!foot[i].isEmpty())
            text += foot[i] + eol;
    const QString jf = plain(Money::fromVariant(q.value(2)));
    text += eol + QStringLiteral("会员卡种:") + EmptyIfNull(q.value(0)) + eol + QStringLiteral("卡面编号:") +
            EmptyIfNull(q.value(1)) + eol + QStringLiteral("原有积分:") + jf + eol +
            QStringLiteral("本次积分:0") + eol + QStringLiteral("累计积分:") + jf + eol + eol +
            QString(23, u'*') + eol + eol;
    if (stored)
        text += QStringLiteral("充前原值:") + plain(r.oldValue) + eol + QStringLiteral("本次充值:") +
                plain(r.cardValue) + eol + QStringLiteral("优惠金额:") + plain(r.zsValue) + eol +
                QStringLiteral("充后金额:") + plain(r.nowValue) + eol;
    else
        text += QStringLiteral("充前次数:") + plain(r.oldValue) + eol + QStringLiteral("充值次数:") +
                plain(r.cardValue) + eol + QStringLiteral("收到金额:") + plain(r.zsValue) + eol +
                QStringLiteral("充后次数:") + plain(r.nowValue) + eol;
    text += QStringLiteral("充值日期:") + r.createDate + eol + QStringLiteral("卡有效期:") +
            EmptyIfNull(q.value(3)) + eol + eol;
    bool more = false;
    for (int i = 5; i < 10; ++i)
        more = more || !foot[i].isEmpty();
    // The closing row of stars is printed only when at least one of the last five lines has text,
    // so the card does not end in a bare rule.
    if (more) {
        text += QString(22, u'*') + eol;
        for (int i = 5; i < 10; ++i)
            if (!foot[i].isEmpty())
                text += foot[i] + eol;
    }
    return text;
}

} // namespace korvane::memberdesk
