/*
 * Moves card points by hand on m_ho and lists the rows that such moves leave. Adjust and
 * ResetCardPoints both build a points-only movement with handPointsMovement and pass it to
 * MoveCardValue inside a transaction: the first adds a typed change to one looked-up card, the
 * second takes from a card exactly what it holds. The two searches refill a dataset handed in by
 * the caller, closing it before they bind it to m_ho. The kind lists and AdjustCardBody supply the
 * choices and the text to print.
 */
#include "CardPointsLogic.h"

#include "db/Db.h"
#include "services/CardKinds.h"
#include "services/CardValueOpLog.h"

#include <QSqlQuery>

namespace korvane::members {

namespace {
// Year first and zero padded, so dates written this way keep their order when they are compared as
// text. The rows and the search bounds share it.
const QString kPointsDateFormat = QStringLiteral("yyyy-MM-dd");
// Tries for one card, the first one included. A card whose points change during all 20 is left as
// it is and not counted.
constexpr int kResetRereads = 20;

// A points-only movement by hand: any state, no bound, dated by the operator's moment.
CardMovement handPointsMovement(const QString& kind, const QString& code, const Money& points,
                                const QString& shift, const ServiceStamp& stamp)
{
    CardMovement m;
    m.kind = kind;
    m.cardCode = code;
    m.opType = QString::fromLatin1(cardop::Points);
    m.points = points;
    // Together with mustBeInUse = false this lifts the tests on balance and state: a card with 5
    // points can take -8 and end at -3.
    m.overdraft = Overdraft::Allow;
    m.mustBeInUse = false;
    m.businessDate = stamp.at.date().toString(kPointsDateFormat);
    m.shiftName = shift;
    m.hotelId = stamp.hotelId;
    m.hotelName = stamp.hotelName;
    m.operatorName = stamp.operatorName;
    m.at = stamp.at;
    return m;
}
} // namespace

const QList<ServiceKind>& AdjustKinds()
{
    static const QList<ServiceKind> kinds{
        {cardkind::IdCard, "充值卡", "充值卡"},
        {cardkind::JiFenCard, "积分卡", "积分卡"},
        {cardkind::JiCiCard, "计次卡", "计次卡"},
    };
    return kinds;
}

const QList<ResetKind>& ResetKinds()
{
    static const QList<ResetKind> kinds{
        {cardkind::IdCard, "充值卡的积分全部归零吗"},
        {cardkind::JiFenCard, "积分卡的积分全部归零吗"},
        {cardkind::JiCiCard, "计次卡的积分全部归零吗"},
        {cardkind::GuaZhang, "挂帐客户的积分全部归零吗"},
    };
    return kinds;
}

// shownPoints and nowPoints come from different moments, so the printed lines need not add up:
// with 100 shown, a change of 20 and 5 points added elsewhere in between, the body shows 100, 20
// and 125.
QStringList AdjustCardBody(const QString& kind, const CardRecord& card, const QString& shownPoints,
                           const QString& change, const Money& nowPoints, const QDate& createDate)
{
    QStringList body{QStringLiteral("会员卡种:") + card.text("CardTypeName"),
                     QStringLiteral("卡面编号:") + card.text("CardName"),
                     QStringLiteral("原有积分:") + shownPoints,
                     QStringLiteral("本次加减:") + change,
                     QStringLiteral("累计积分:") + PlainNumber(nowPoints),
                     QString(),
                     QString(23, u'*'),
                     QString()};
    if (kind == QLatin1String(cardkind::IdCard)) {
        // A points change moves no money, so one amount serves as the value before and after.
        const QString money = PlainNumber(card.money("SumMoney"));
        body << QStringLiteral("卡中原值:") + money << QStringLiteral("本次消费:0")
             << QStringLiteral("当前余额:") + money;
    } else if (kind == QLatin1String(cardkind::JiCiCard)) {
        body << QStringLiteral("卡中次数:") + PlainNumber(card.money("CanXfTimes"));
    }
    body << QStringLiteral("操作日期:") + createDate.toString(kPointsDateFormat)
         << QStringLiteral("卡有效期:") + card.text("EndDate");
    return body;
}

QList<CardRecord> CardPointsLogic::Lookup(const QString& kind, const QString& number)
{
    return FindCardsByNumber(m_ho, kind, number);
}

PointsAdjustResult CardPointsLogic::Adjust(const PointsAdjustRequest& rq, const ServiceStamp& stamp)
{
    // The status starts as NotFound, so the returns for a missing card set only the message.
    PointsAdjustResult out;
    if (rq.number.isEmpty()) {
        out.status = AdjustStatus::NoNumber;
        out.message = QStringLiteral("请输入卡面编号/卡芯编号!");
        return out;
    }
    const QList<CardRecord> cards = Lookup(rq.kind, rq.number);
    if (cards.isEmpty()) {
        out.message = QStringLiteral("不存在该卡!");
        return out;
    }
    if (cards.size() > 1) {
        out.status = AdjustStatus::Ambiguous;
        out.message = AmbiguousCardsText(cards);
        return out;
    }
    bool ok = false;
    const Money change = Money::fromString(rq.change.trimmed(), &ok);
    // A blank field is refused whatever the parser makes of it, so a forgotten entry cannot become
    // a change of 0.
    if (!ok || rq.change.trimmed().isEmpty()) {
        out.status = AdjustStatus::NotANumber;
        out.message = QStringLiteral("加减积分必须是数字!");
        return out;
    }
    const CardKindTable* t = CardKindTableFor(rq.kind);
    // The typed number may be the number on the card's face, so the movement names the card by its
    // key column from the row found.
    CardMovement m = handPointsMovement(rq.kind, cards.first().text(t->key), change,
                                        QStringLiteral("加减积分"), stamp);
    m.billNo = rq.billNo;
    m.memo = rq.memo;
    Db::Transaction tx(m_ho);
    out.move = MoveCardValue(m_ho, m);
    if (!out.move.ok()) {
        tx.commit();
        out.message = QStringLiteral("不存在该卡!");
        return out;
    }
    // The operator may date the row; the key and business date keep the moment it was made.
    if (rq.createDate.isValid())
        m_ho.exec(QStringLiteral("UPDATE HY_CardValueOpLog SET CreateDate = :d WHERE CardOpLsh = :k"),
                  {{QStringLiteral("d"), rq.createDate.toString(kPointsDateFormat)},
                   {QStringLiteral("k"), out.move.key}});
    tx.commit();
    out.status = AdjustStatus::Done;
    return out;
}

int CardPointsLogic::ResetCardPoints(const QString& kind, const ServiceStamp& stamp)
{
    const CardKindTable* t = CardKindTableFor(kind);
    if (!t)
        return 0;
    const QString key = QLatin1String(t->key);
    QList<QPair<QString, Money>> cards;
    // The list is read to the end and the query finished before the first transaction opens. The
    // test <> 0 also takes cards below zero.
    QSqlQuery q = m_ho.query(QStringLiteral("SELECT %1, JiFen FROM %2 WHERE JiFen <> 0 ORDER BY %1")
                                 .arg(key, QLatin1String(t->table)));
    while (q.next())
        cards << qMakePair(q.value(0).toString(), Money::fromVariant(q.value(1)));
    q.finish();

    int reset = 0;
    int position = 0;
    // Bound by copy, so a reread can replace points for the next try.
    for (auto [code, points] : cards) {
        ++position;
        if (m_resetHook)
            m_resetHook(code, false);
        for (int attempt = 0; attempt < kResetRereads; ++attempt) {
            Db::Transaction tx(m_ho);
            // The negated amount brings the card to zero from either side: 35 is moved by -35, and
            // -8 by +8.
            CardMovement m = handPointsMovement(kind, code, -points, QStringLiteral("积分归零"), stamp);
            m.expectPoints = points;
            // The position keeps the keys of one reset apart within a millisecond; another
            // reset in the same millisecond moves on to the next one.
            for (int ms = 0;; ++ms) {
                // Only the key shifts by ms; the movement's own time and business date stay those
                // of the stamp.
                m.key = CardOpLshFor(stamp.hotelId, stamp.at.addMSecs(ms)) + QString::number(position);
                if (!FindLedgerEntry(m_ho, m.key).found)
                    break;
            }
            const MoveResult r = MoveCardValue(m_ho, m);
            if (r.status == MoveStatus::Done) {
                if (m_resetHook)
                    m_resetHook(code, true);
                tx.commit();
                ++reset;
                break;
            }
            // The card's points changed since the selection: read them again.
            const QVariant now = m_ho.scalar(QStringLiteral("SELECT JiFen FROM %1 WHERE %2 = :c")
                                                 .arg(QLatin1String(t->table), key),
                                             {{QStringLiteral("c"), code}});
            tx.commit();
            points = Money::fromVariant(now);
            // A null result (for example a card deleted meanwhile) or zero points leaves nothing
            // to reset, and the card is not counted. Otherwise the loop tries again: 35 read but
            // 40 found means the next try moves -40.
            if (now.isNull() || points == Money())
                break;
        }
    }
    return reset;
}

void CardPointsLogic::SearchPoints(Dataset& rows, const QString& hotelId, const QDate& from,
                                   const QDate& to, const QString& card)
{
    QString sql = QStringLiteral("SELECT * FROM HY_CardValueOpLog WHERE CheckoutDate >= :from AND "
                                 "CheckoutDate <= :to AND HotelID = :h AND OpTypeFlag = 'JF'");
    Params p{{QStringLiteral("from"), from.toString(kPointsDateFormat)},
             {QStringLiteral("to"), to.toString(kPointsDateFormat)},
             {QStringLiteral("h"), hotelId}};
    const QString c = card.trimmed();
    if (!c.isEmpty()) {
        sql += QStringLiteral(" AND (CardCode = :c OR CardFaceID = :c OR ClientName = :c)");
        p.insert(QStringLiteral("c"), c);
    }
    sql += QStringLiteral(" ORDER BY CheckoutDate, CreateTime, CardOpLsh");
    rows.close();
    rows.setDb(&m_ho);
    rows.open(sql, p);
}

void CardPointsLogic::SearchServiceLog(Dataset& rows, const QDate& from, const QDate& to,
                                       const QString& card)
{
    QString sql = QStringLiteral("SELECT * FROM HY_CardAssistant WHERE CreateDate >= :from AND "
                                 "CreateDate <= :to");
    Params p{{QStringLiteral("from"), from.toString(kPointsDateFormat)}, {QStringLiteral("to"), to.toString(kPointsDateFormat)}};
    const QString c = card.trimmed();
    if (!c.isEmpty()) {
        sql += QStringLiteral(" AND (CardCode = :c OR CardName = :c)");
        p.insert(QStringLiteral("c"), c);
    }
    sql += QStringLiteral(" ORDER BY CreateDate, OpLsh");
    // An unfinished edit is dropped before the close. The table and key set below are the ones
    // CardServiceLogic::BeginLogRow uses, so new log rows can be appended to this list.
    if (rows.isEditing())
        rows.cancel();
    rows.close();
    rows.setDb(&m_ho);
    rows.setUpdateTarget(QStringLiteral("HY_CardAssistant"), {QStringLiteral("OpLsh")});
    rows.open(sql, p);
}

} // namespace korvane::members
