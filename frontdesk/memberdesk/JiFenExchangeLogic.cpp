/*
 * Exchanges a member's points for a gift or for money, with the card and the exchange row in the
 * head office database and the stock in the branch database. lookUp caches the card, saveProblem
 * checks the form against that cache, and save builds one ExchangeInput for PostExchange. That
 * function describes the card movement and gives CardPosting a callback for each database, joined
 * by the key in the row's OpLsh. A successful save keeps its input with the balances the movement
 * reported, and slip and cardLines format such an input for print. The remaining functions list
 * and delete log rows.
 */
#include "JiFenExchangeLogic.h"

#include "TopUpLogic.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "backoffice/warehouse/StockPosting.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "services/CardKinds.h"
#include "services/CardValueOpLog.h"
#include "services/SerialNumbers.h"
#include "services/TextServices.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace korvane::memberdesk {

namespace {

// With the login dataset closed or empty, a null QVariant goes through EmptyIfNull, so callers
// need no check of their own for a missing login row.
QString exchangeLoginText(AppContext& ctx, const char* column)
{
    const Dataset& login = ctx.pubDm().qryLogin;
    return EmptyIfNull(login.isOpen() && !login.isEmpty() ? login.value(QLatin1String(column))
                                                          : QVariant());
}

// Reads the row the dataset stands on; it does not move to the first one. Closed and empty
// datasets give an empty string, which saveProblem uses to detect a missing warehouse setting.
QString firstRowText(const Dataset& ds, const char* column)
{
    return ds.isOpen() && !ds.isEmpty() ? ds.text(QLatin1String(column)).trimmed() : QString();
}

// Blank text fails here whatever fromString reports for it. The output is assigned even on
// failure, so a caller that needs a valid amount must look at the result.
bool readAmount(const QString& text, Money& out)
{
    bool ok = false;
    out = Money::fromString(text.trimmed(), &ok);
    return ok && !text.trimmed().isEmpty();
}

// "12.50", "12" for a whole number.
QString pointsText(Money m)
{
    QString s = m.toString(2);
    if (s.endsWith(QLatin1String(".00")))
        s.chop(3);
    return s;
}

// A column the record lacks reads as empty. LookUpExchangeCard depends on this, since it asks for
// the same column names whichever card table it has selected from.
QString recordText(const QSqlRecord& r, const char* name)
{
    const int i = r.indexOf(QLatin1String(name));
    return i >= 0 ? EmptyIfNull(r.value(i)) : QString();
}

// As recordText, with zero for a missing column.
Money recordMoney(const QSqlRecord& r, const char* name)
{
    const int i = r.indexOf(QLatin1String(name));
    return i >= 0 ? Money::fromVariant(r.value(i)) : Money();
}

// Cash goes onto the card as value just for the IdCard group. For the other groups the exchange
// still takes the points, but the money is recorded in the log and not on the card.
bool cashCredited(const QString& group, bool cash)
{
    return cash && group == QLatin1String(cardkind::IdCard);
}

} // namespace

// Built on the first call and kept for the life of the program, so the reference stays valid.
// GiveCard is absent here, and LookUpExchangeCard turns it away as well.
const QList<ExchangeGroup>& ExchangeGroups()
{
    static const QList<ExchangeGroup> groups{{cardkind::IdCard, "充值卡"},
                                             {cardkind::JiFenCard, "积分卡"},
                                             {cardkind::JiCiCard, "计次卡"},
                                             {cardkind::GuaZhang, "挂帐客户"}};
    return groups;
}

// An unknown code comes back unchanged, so the caller has something to show.
QString ExchangeGroupCaption(const QString& code)
{
    for (const ExchangeGroup& g : ExchangeGroups())
        if (code == QLatin1String(g.code))
            return QString::fromUtf8(g.caption);
    return code;
}

bool ExchangeInput::creditsCard() const
{
    return cashCredited(card.group, isCash());
}

// Returns a card with found unset for an unknown group, a blank number, a GiveCard or a number
// with no row. A blocked card is still found: its state is copied for saveProblem to judge.
ExchangeCard LookUpExchangeCard(Db& ho, const QString& group, const QString& number)
{
    ExchangeCard c;
    const CardKindTable* t = CardKindTableFor(group);
    const QString code = number.trimmed();
    if (!t || code.isEmpty() || group == QLatin1String(cardkind::GiveCard))
        return c;
    // Table and column names cannot be bound as parameters, so they are spliced in from the card
    // kind table; the typed number is bound.
    QSqlQuery q = ho.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = :c")
                               .arg(QLatin1String(t->table), QLatin1String(t->key)),
                           {{QStringLiteral("c"), code}});
    if (!q.next())
        return c;
    const QSqlRecord r = q.record();
    c.found = true;
    c.group = group;
    // The number as stored, not as typed. saveProblem later compares the two.
    c.code = recordText(r, t->key);
    c.faceName = recordText(r, t->faceName);
    c.holder = recordText(r, t->holderName);
    c.cardTypeId = recordText(r, "CardTypeID");
    c.cardTypeName = recordText(r, "CardTypeName");
    c.hotelId = recordText(r, "HotelID");
    c.endDate = recordText(r, "EndDate");
    c.salerCode = recordText(r, "SalerCode");
    c.salerName = recordText(r, "SalerName");
    // Trimmed because saveProblem compares it with exactly "n", and padding from the column would
    // make a usable card look blocked.
    c.state = recordText(r, "isBlankOut").trimmed();
    c.jiFen = recordMoney(r, "JiFen");
    c.sumMoney = recordMoney(r, "SumMoney");
    c.canXfTimes = recordMoney(r, "CanXfTimes");
    return c;
}

// Steps the time forward a millisecond at a time until the key, the key with "R" appended and the
// exchange log are all unused. Nothing reserves the result, so another desk can still take it
// before the save; save() handles that case. The time is passed by value, so the caller's copy
// does not move.
QString FreeExchangeKey(Db& ho, const QString& hotelId, QDateTime at)
{
    for (;;) {
        const QString key = CardOpLshFor(hotelId, at);
        if (!FindLedgerEntry(ho, key).found && !FindLedgerEntry(ho, key + QStringLiteral("R")).found &&
            !ho.scalar(QStringLiteral("SELECT 1 FROM Cs_JiFenProductLog WHERE OpLsh = :k"),
                       {{QStringLiteral("k"), key}})
                 .isValid())
            return key;
        at = at.addMSecs(1);
    }
}

// Expects the log on the exchange's row, in edit, with OpLsh filled in. On success the row has
// been posted; when the posting fails, the row is put back in its pending state so that it can be
// saved again. Apart from the business day it validates nothing in the form, so saveProblem has to
// come first.
ExchangeOutcome PostExchange(Db& branch, Db& ho, CardPosting& posting, Dataset& log,
                             const ExchangeInput& in)
{
    ExchangeOutcome out;
    // A non-empty text means the business day or shift is missing. The refusal comes before
    // anything is written, and the log's edit is left as it was.
    out.message = MissingBusinessDay(in.businessDate, in.shiftName);
    if (!out.message.isEmpty()) {
        out.status = PostingStatus::Refused;
        return out;
    }
    // This one key ties together the ledger entry, the exchange row and the branch's stock row,
    // and the undo below finds the exchange row by it.
    const QString key = log.text(QStringLiteral("OpLsh"));
    const bool credit = in.creditsCard();
    // Stock leaves the warehouse just for gifts flagged WAT; other gifts and cash leave the branch
    // database untouched.
    const bool stock = !in.isCash() && in.itemFlag == u"WAT";
    // For a gift this is quantity times price: 2 at 12.50 record 25.00. For cash it is the amount
    // entered.
    const Money giveMoney = in.isCash() ? in.cash : in.number.times(in.price);

    CardMovement m;
    m.kind = in.card.group;
    m.cardCode = in.card.code;
    m.opType = QLatin1String(credit ? cardop::Credit : cardop::Points);
    // Exchanging 500 points for 50 in cash moves an IdCard by value 50 and points -500. On a card
    // of another group the value stays 0 and just the points move.
    m.value = credit ? in.cash : Money();
    m.points = -in.jiFen;
    // The points taken are checked against the card's own in the one update that takes
    // them, so two desks on one card never take more than it holds.
    m.overdraft = Overdraft::Refuse;
    // The state that saveProblem saw came from the cached lookup and may be out of date, so the
    // requirement is repeated for the movement itself.
    m.mustBeInUse = true;
    m.key = key;
    m.billNo = in.cksn;
    m.memo = QStringLiteral("积分兑换:") + key;
    m.businessDate = in.businessDate;
    m.shiftName = in.shiftName;
    m.hotelId = in.hotelId;
    m.hotelName = in.hotelName;
    m.mokuanId = in.mokuanId;
    m.operatorName = in.operatorName;
    m.at = in.at;
    m.ledger = {{QStringLiteral("KeMuID"), QStringLiteral("00040001")},
                {QStringLiteral("KeMuName"), QStringLiteral("积分兑换")},
                {QStringLiteral("CheckTypeID"), QStringLiteral("JiFenXianJin")},
                {QStringLiteral("CheckTypeName"), QStringLiteral("积分兑换")},
                {QStringLiteral("SalerCode"), in.card.salerCode},
                {QStringLiteral("SalerName"), in.card.salerName},
                {QStringLiteral("GzCheckMoney"), Money().toSqlValue()},
                {QStringLiteral("SaleTcMoney"), Money().toSqlValue()},
                {QStringLiteral("isGzCheck"), QStringLiteral("n")},
                {QStringLiteral("isInvoice"), QStringLiteral("n")}};

    // Taken before posting because the head office callback posts the log row, which ends the
    // edit. If the branch then fails, this copy is what brings the operator's row back.
    const Dataset::PendingEdit pending = log.pendingEdit();
    CardPostingRequest rq;
    rq.card = m;
    rq.station = in.station;
    // The callbacks capture locals by reference, so the request must not be kept beyond this call.
    // This one receives the finished card movement, whose key and old balance it needs.
    rq.headOffice = [&](Db& h, const MoveResult& moved) {
        // Only a cash credit moves a card's value; the other rows carry none.
        if (!credit)
            h.exec(QStringLiteral("UPDATE HY_CardValueOpLog SET OldCardValue = 0, CardValue = 0, "
                                  "NowCardValue = 0 WHERE CardOpLsh = :k"),
                   {{QStringLiteral("k"), moved.key}});
        // The row is filled from the input and not from what the editor may have left in it, so
        // the log agrees with what was posted.
        log.setValue(QStringLiteral("CardCode"), in.card.code);
        log.setValue(QStringLiteral("CardGroupID"), in.card.group);
        log.setValue(QStringLiteral("CardFaceID"), in.card.faceName);
        log.setValue(QStringLiteral("ClientName"), in.card.holder);
        log.setValue(QStringLiteral("OperateMode"), in.mode);
        log.setValue(QStringLiteral("ItemCode"), in.isCash() ? QString() : in.itemCode);
        log.setValue(QStringLiteral("ItemName"), in.isCash() ? QString() : in.itemName);
        // appendExchange starts a row with the WAT flag, so a cash exchange has to clear it here
        // or it would be logged as a stock gift.
        log.setValue(QStringLiteral("ItemTypeFlg"), in.isCash() ? QString() : in.itemFlag);
        log.setValue(QStringLiteral("WarehouseID"), stock ? in.warehouseId : QString());
        log.setValue(QStringLiteral("Number"), (in.isCash() ? Money() : in.number).toSqlValue());
        log.setValue(QStringLiteral("Price"), (in.isCash() ? Money() : in.price).toSqlValue());
        log.setValue(QStringLiteral("GiveMoney"), giveMoney.toSqlValue());
        // The balance comes from the movement, not from the cached card, so points gained or spent
        // at another desk since the lookup are reflected.
        log.setValue(QStringLiteral("OldJiFen"), moved.oldPoints.toSqlValue());
        log.setValue(QStringLiteral("JiFen"), in.jiFen.toSqlValue());
        log.setValue(QStringLiteral("CreateDate"), in.createDate);
        log.setValue(QStringLiteral("Memo"), in.memo);
        // Marks the exchange as final: DeleteExchange refuses a row with this flag.
        log.setValue(QStringLiteral("isAudit"), QStringLiteral("y"));
        log.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
        log.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
        log.post();
    };
    // Tells the posting whether the branch half has already landed, by looking for the stock row
    // under this key. An exchange without stock writes no such row and reads as not done, but its
    // branch step does nothing, so running it again changes nothing.
    rq.branchDone = [&](Db& b) {
        return b.scalar(QStringLiteral("SELECT 1 FROM Cs_JiFenStockOut WHERE OpLsh = :k"),
                        {{QStringLiteral("k"), key}})
            .isValid();
    };
    rq.branch = [&](Db& b, const MoveResult&) {
        if (!stock)
            return;
        const Money outMoney = in.number.times(in.price);
        warehouse::StockPosting(b, in.businessDate)
            .PostOutWithoutBill(in.itemCode, in.warehouseId, QStringLiteral("BTXS"), in.number, outMoney);
        // Belongs to the same step as the stock posting above, because branchDone takes this row
        // as proof that the goods have gone out. Writing one without the other would make that
        // answer wrong.
        b.exec(QStringLiteral("INSERT INTO Cs_JiFenStockOut (OpLsh, GoodsID, WarehouseID, Number, "
                              "OutMoney, CreateDate, HotelID, isTransfer, isBackup) VALUES (:k, :g, "
                              ":w, :n, :m, :d, :h, 'n', 'n')"),
               {{QStringLiteral("k"), key},
                {QStringLiteral("g"), in.itemCode},
                {QStringLiteral("w"), in.warehouseId},
                {QStringLiteral("n"), in.number.toSqlValue()},
                {QStringLiteral("m"), outMoney.toSqlValue()},
                {QStringLiteral("d"), in.businessDate},
                {QStringLiteral("h"), in.hotelId}});
    };

    const PostingOutcome posted = posting.post(branch, ho, rq);
    out.status = posted.status;
    out.move = posted.move;
    if (posted.ok())
        return out;
    // The head office's half may have landed before the branch failed: its card movement
    // is given back by the posting, and the exchange row goes with it.
    if (posted.move.ok()) {
        // A failure to remove the row is logged and goes no further, so the operator still gets
        // the result of the posting itself.
        try {
            ho.exec(QStringLiteral("DELETE FROM Cs_JiFenProductLog WHERE OpLsh = :k"),
                    {{QStringLiteral("k"), key}});
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("积分兑换 %1: 撤回兑换记录").arg(key), e);
        }
    }
    // Puts the row back as it was before posting, still in edit. save() depends on this when it
    // writes a new key into the row and tries again.
    log.restorePendingEdit(pending);
    // A refusal for too few points or for an unusable card gets its own text. Everything else, key
    // conflicts included, gets the general one; save() replaces the outcome of a key conflict with
    // that of its second attempt.
    if (posted.status == PostingStatus::Refused && posted.move.status == MoveStatus::Insufficient)
        out.message = QStringLiteral("卡中积分不足,不能兑换!");
    else if (posted.status == PostingStatus::Refused && posted.move.status == MoveStatus::CardNotFound)
        out.message = QStringLiteral("该卡不存在或已停用,不能兑换!");
    else {
        // The posting reports its error as text, which is wrapped in a DbError because that is
        // what LogCaughtError is given elsewhere.
        if (!posted.error.isEmpty())
            LogCaughtError(QStringLiteral("积分兑换 %1").arg(key), DbError(posted.error));
        out.message = QStringLiteral("保存失败!");
    }
    return out;
}

JiFenExchangeLogic::JiFenExchangeLogic(AppContext& ctx) : m_ctx(ctx) {}

// Adds the row to the dataset without posting it; PostExchange does that once the card has moved.
// The listed columns start as blanks, zeros or flags and not as nulls.
void JiFenExchangeLogic::appendExchange(Dataset& log)
{
    log.append();
    const QDateTime now = m_ctx.clock().now();
    // The key is chosen when the row is created, which may be long before the save. It can be
    // taken in between, and save() then picks another.
    const QVariantMap values{
        {QStringLiteral("OpLsh"), FreeExchangeKey(m_ctx.headOffice(), exchangeLoginText(m_ctx, "HotelID"), now)},
        {QStringLiteral("CardCode"), QString()},
        {QStringLiteral("CardGroupID"), QLatin1String(cardkind::IdCard)},
        {QStringLiteral("ClientName"), QString()},
        {QStringLiteral("OperateMode"), QString::fromUtf8(GiftMode)},
        {QStringLiteral("GiveMoney"), 0},
        {QStringLiteral("ItemCode"), QString()},
        {QStringLiteral("ItemName"), QString()},
        {QStringLiteral("ItemTypeFlg"), QStringLiteral("WAT")},
        {QStringLiteral("WarehouseID"), QString()},
        {QStringLiteral("Number"), 0},
        {QStringLiteral("Price"), 0},
        {QStringLiteral("OldJiFen"), 0},
        {QStringLiteral("JiFen"), 0},
        {QStringLiteral("NowJiFen"), 0},
        {QStringLiteral("CreateDate"), now.date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("Operator"), m_ctx.operatorName()},
        {QStringLiteral("isAudit"), QStringLiteral("n")},
        {QStringLiteral("AuditDate"), QString()},
        {QStringLiteral("Auditor"), QString()},
        {QStringLiteral("HotelID"), QString()},
        {QStringLiteral("FkHotelID"), QString()},
        {QStringLiteral("Memo"), QString()},
        {QStringLiteral("isTransfer"), QStringLiteral("n")},
        {QStringLiteral("isBackup"), QStringLiteral("n")}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        log.setValue(it.key(), it.value());
}

// The cache is replaced even when nothing is found, so a failed lookup cannot leave the previous
// card ready to be charged.
ExchangeCard JiFenExchangeLogic::lookUp(const QString& group, const QString& number)
{
    m_card = LookUpExchangeCard(m_ctx.headOffice(), group, number);
    return m_card;
}

// Returns the first problem found, or an empty string if the exchange may be saved. It judges by
// the cached card, so the balance and state checks give an early answer, and the posting still has
// the final word.
QString JiFenExchangeLogic::saveProblem(const ExchangeForm& f) const
{
    // Catches a number edited or a group switched after the last lookup. Without it the exchange
    // would be charged to the earlier card while the screen shows another.
    if (!m_card.found || m_card.code != f.cardText.trimmed() || m_card.group != f.group)
        return QStringLiteral("请输入会员卡号并回车!");
    const bool gift = f.mode == QString::fromUtf8(GiftMode);
    if (!gift && f.mode != QString::fromUtf8(CashMode))
        return QStringLiteral("请选择兑换类型!");
    Money jiFen;
    // Blank is tested before the amount is parsed so that a forgotten field and a wrong value get
    // different messages.
    if (f.jiFenText.trimmed().isEmpty())
        return QStringLiteral("请输入减积分!");
    if (!readAmount(f.jiFenText, jiFen) || jiFen <= Money())
        return QStringLiteral("减积分必须大于0!");
    if (gift) {
        Money n;
        if (f.itemCode.trimmed().isEmpty() || f.itemName.trimmed().isEmpty())
            return QStringLiteral("请选择礼品!");
        if (f.numberText.trimmed().isEmpty())
            return QStringLiteral("请输入礼品数量!");
        if (!readAmount(f.numberText, n) || n <= Money())
            return QStringLiteral("礼品数量必须大于0!");
    } else {
        Money cash;
        if (f.cashText.trimmed().isEmpty())
            return QStringLiteral("请输入积分转现金!");
        if (!readAmount(f.cashText, cash) || cash <= Money())
            return QStringLiteral("积分转现金必须大于0!");
    }
    // Any state other than "n" is refused, including the empty text that recordText gives for a
    // missing column.
    if (m_card.state != QLatin1String("n"))
        return QStringLiteral("该卡已挂失或停用,不能兑换!");
    // Spending the whole balance is allowed: with 500 points on the card, 500 passes and 501 is
    // refused.
    if (jiFen > m_card.jiFen)
        return QStringLiteral("减积分不能大于卡中积分!");
    // save() reads the same setting for the input's warehouse, so a WAT gift without it would have
    // no warehouse to be taken from. Other exchanges do not need one.
    if (gift && f.itemFlag == u"WAT" && firstRowText(m_ctx.cyDm().qrySys_LocalConfig, "WarehouseID").isEmpty())
        return QStringLiteral("请先在系统管理的本机参数中配置前台销售产品的仓库!");
    return {};
}

// Does not check the form; call saveProblem first and go on only if it returns nothing. The card
// comes from the last lookup, not from the form.
ExchangeOutcome JiFenExchangeLogic::save(Dataset& log, const ExchangeForm& f,
                                         const QString& businessDate, const QString& shiftName)
{
    ExchangeInput in;
    in.card = m_card;
    in.mode = f.mode;
    in.itemCode = f.itemCode;
    in.itemName = f.itemName;
    in.itemFlag = f.itemFlag;
    in.price = f.price;
    // The results are ignored because saveProblem has already vetted the amounts the chosen mode
    // needs. The other mode's field may be blank, and PostExchange does not use it.
    readAmount(f.numberText, in.number);
    readAmount(f.jiFenText, in.jiFen);
    readAmount(f.cashText, in.cash);
    in.warehouseId = firstRowText(m_ctx.cyDm().qrySys_LocalConfig, "WarehouseID");
    in.createDate = f.createDate;
    in.memo = f.memo;
    in.businessDate = businessDate;
    in.shiftName = shiftName;
    in.hotelId = exchangeLoginText(m_ctx, "HotelID");
    in.hotelName = exchangeLoginText(m_ctx, "HotelName");
    in.operatorName = m_ctx.operatorName();
    in.mokuanId = m_ctx.moduleCode();
    in.station = m_ctx.machineName();
    in.at = m_ctx.clock().now();
    // Drawn once per save, so a second attempt below carries the same serial under a different
    // key.
    in.cksn = NextSerialToday(m_ctx, in.hotelId);

    // PostExchange sets columns and then posts, so a row not yet in edit has to be put there
    // first.
    if (!log.isEditing())
        log.edit();
    ExchangeOutcome out = PostExchange(m_ctx.branch(), m_ctx.headOffice(), m_posting, log, in);
    // Another desk took the key, or an earlier attempt was given back under it: the
    // exchange goes under a new key.
    if (out.status == PostingStatus::KeySpent ||
        (out.status == PostingStatus::Refused && out.move.status == MoveStatus::KeyConflict)) {
        // The row accepts the new key because PostExchange has restored its pending edit. There is
        // one retry; whatever it returns is the outcome.
        log.setValue(QStringLiteral("OpLsh"), FreeExchangeKey(m_ctx.headOffice(), in.hotelId, m_ctx.clock().now()));
        out = PostExchange(m_ctx.branch(), m_ctx.headOffice(), m_posting, log, in);
    }
    // Here the card had moved before the failure and the movement was given back under this key.
    // The row gets a fresh key so that the operator's next save does not run into the spent one.
    if (out.status == PostingStatus::Failed && out.move.ok())
        log.setValue(QStringLiteral("OpLsh"), FreeExchangeKey(m_ctx.headOffice(), in.hotelId, m_ctx.clock().now()));
    if (!out.ok())
        return out;
    // Uses the points the movement really took. A balance going from 800 to 300 gives 500, and
    // with card.jiFen set to 800 the slip prints 800, 500 and 300.
    in.jiFen = out.move.oldPoints - out.move.nowPoints;
    in.card.jiFen = out.move.oldPoints;
    // From here sumMoney is the value after the credit; cardLines subtracts the cash to show the
    // value before it.
    if (in.creditsCard())
        in.card.sumMoney = out.move.nowValue;
    m_saved = in;
    // Keeps the cache in step with the card, so another exchange without a new lookup is checked
    // against the reduced balance.
    m_card.jiFen = out.move.nowPoints;
    out.message = QStringLiteral("保存成功!");
    return out;
}

// Expects an input as save() leaves it, with card.jiFen holding the points before the exchange;
// the remaining points are worked out from that.
TicketJob JiFenExchangeLogic::slip(const ExchangeInput& in) const
{
    const QString hotel = firstRowText(m_ctx.cyDm().qrySys_System, "HotelName");
    TicketJob job;
    job.title = QStringLiteral("积分兑换凭证");
    job.bold = true;
    job.bodyPointSize = 12;
    job.lines.append({0, 13, QStringLiteral("  ") + hotel});
    QStringList body{QStringLiteral("  积分兑换凭证"), QString(52, u'-'),
                     QStringLiteral("兑换日期:") + in.createDate,
                     QStringLiteral("卡面编号:") + in.card.faceName,
                     QStringLiteral("持卡姓名:") + in.card.holder,
                     QStringLiteral("原先积分:") + pointsText(in.card.jiFen),
                     QStringLiteral("兑换积分:") + pointsText(in.jiFen),
                     QStringLiteral("剩余积分:") + pointsText(in.card.jiFen - in.jiFen),
                     QStringLiteral("兑换类型:") + in.mode};
    // A gift prints as quantity, asterisk and name, so two of an item begin with "2*". Cash is
    // captioned as a top-up if it went onto the card and as cash otherwise.
    if (!in.isCash())
        body << QStringLiteral("兑换礼品:") + pointsText(in.number) + u'*' + in.itemName;
    else
        body << (in.creditsCard() ? QStringLiteral("兑换充值:") : QStringLiteral("兑换现金:")) +
                    pointsText(in.cash);
    body << QStringLiteral("操 作 员:") + in.operatorName << QStringLiteral("客人签名:");
    // Row 0 holds the hotel name, and the body follows on even rows. A slip has 12 body lines,
    // which puts them on rows 2 to 24.
    int row = 2;
    for (const QString& line : body) {
        job.lines.append({row, 12, line});
        row += 2;
    }
    return job;
}

// Gives no lines for the GuaZhang group, so callers must accept an empty list. The other groups
// share the opening and closing lines and differ in the middle.
QStringList JiFenExchangeLogic::cardLines(const ExchangeInput& in) const
{
    if (in.card.group == QLatin1String(cardkind::GuaZhang))
        return {};
    const QString gift = QStringLiteral("兑换礼品:") + pointsText(in.number) + u'*' + in.itemName;
    QStringList l{QStringLiteral("会员卡种:") + in.card.cardTypeName,
                  QStringLiteral("卡面编号:") + in.card.faceName,
                  QStringLiteral("原有积分:") + pointsText(in.card.jiFen),
                  QStringLiteral("积分兑换:") + pointsText(in.jiFen),
                  QStringLiteral("剩余积分:") + pointsText(in.card.jiFen - in.jiFen),
                  QString(),
                  QString(23, u'*'),
                  QString()};
    if (in.card.group == QLatin1String(cardkind::IdCard)) {
        // Cash on an IdCard was credited, so sumMoney already includes it: 150 after a credit of
        // 50 prints 100, 50 and 150. A gift leaves the value alone, and it is printed as it
        // stands.
        if (in.isCash())
            l << QStringLiteral("充前原值:") + pointsText(in.card.sumMoney - in.cash)
              << QStringLiteral("兑换充值:") + pointsText(in.cash)
              << QStringLiteral("充后金额:") + pointsText(in.card.sumMoney);
        else
            l << QStringLiteral("卡中金额:") + pointsText(in.card.sumMoney) << gift;
    } else {
        // JiCiCard also shows its remaining uses, which an exchange does not change.
        if (in.card.group == QLatin1String(cardkind::JiCiCard))
            l << QStringLiteral("卡中次数:") + pointsText(in.card.canXfTimes);
        l << (in.isCash() ? QStringLiteral("兑换现金:") + pointsText(in.cash) : gift);
    }
    l << QStringLiteral("兑换日期:") + in.createDate << QStringLiteral("卡有效期:") + in.card.endDate;
    return l;
}

// ---- the log

void OpenExchangeLog(Db& ho, Dataset& log, const QString& from, const QString& to,
                     const QString& text)
{
    // Both ends are included. The bounds should have the yyyy-MM-dd form that appendExchange
    // writes, in which text order is also date order.
    QString sql = QStringLiteral("SELECT * FROM Cs_JiFenProductLog WHERE CreateDate >= :f AND "
                                 "CreateDate <= :t");
    Params p{{QStringLiteral("f"), from}, {QStringLiteral("t"), to}};
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        // Makes the typed text match literally instead of as a pattern. Backslashes are doubled
        // first; done last, that step would also double the ones added before % and _. For
        // example, 5%_a becomes 5\%\_a.
        QString escaped = t;
        escaped.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'%', QStringLiteral("\\%"))
            .replace(u'_', QStringLiteral("\\_"));
        // The doubled backslash is C++ escaping, so the SQL names a single one as the escape
        // character. The brackets keep the OR terms inside the date range.
        sql += QStringLiteral(" AND (CardFaceID LIKE :x ESCAPE '\\' OR CardCode LIKE :x ESCAPE '\\' "
                              "OR ClientName LIKE :x ESCAPE '\\')");
        p.insert(QStringLiteral("x"), u'%' + escaped + u'%');
    }
    log.setDb(&ho);
    // The order is added last because the text filter, when there is one, has to come before it.
    log.open(sql + QStringLiteral(" ORDER BY CreateDate, OpLsh"), p);
    // Names the table and key for writing rows back, which PostExchange needs when it posts the
    // row.
    log.setUpdateTarget(QStringLiteral("Cs_JiFenProductLog"), {QStringLiteral("OpLsh")});
}

// Deletes the current row if it is not audited, and returns false if nothing was deleted. It
// touches neither card nor stock, which suits rows whose exchange was never completed.
bool DeleteExchange(Db& ho, Dataset& log)
{
    if (log.isEmpty() || log.text(QStringLiteral("isAudit")).trimmed() == u"y")
        return false;
    // The flag is tested again in the statement because the dataset's copy may be stale. If
    // another desk has audited or removed the row, the count is not 1 and the dataset stays as it
    // is. A null flag does not satisfy the condition either.
    if (ho.exec(QStringLiteral("DELETE FROM Cs_JiFenProductLog WHERE OpLsh = :k AND isAudit <> 'y'"),
                {{QStringLiteral("k"), log.text(QStringLiteral("OpLsh"))}}) != 1)
        return false;
    // Done after the database has confirmed the deletion, so the list does not lose a row that
    // still exists.
    log.forgetCurrentRow();
    return true;
}

} // namespace korvane::memberdesk
