/*
 * Moves value and points on member cards and writes the matching ledger rows on the head office,
 * and looks cards up by their numbers. A movement first asks the ledger whether its key is already
 * booked, then changes the card with one conditional UPDATE built from the kind's clauses and
 * conditions, and appends the ledger row from what that UPDATE returns. A transfer is two such
 * movements inside one outer transaction. The look-ups take table and column names from the card
 * kind table, with attached cards handled apart, and hand back whole rows read by column name.
 */
#include "CardRules.h"
#include "CardKinds.h"
#include "TextServices.h"

#include "db/Db.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace korvane {

namespace {

// The casts make the bound values numeric in the arithmetic with the columns, whatever type the
// driver binds them as. The placeholders v, p and z are the movement's value, points and bonus,
// bound in MoveCardValue.
const char* const kMoney = "CAST(:v AS NUMERIC(18,4))";
const char* const kPoints = "CAST(:p AS NUMERIC(18,4))";
const char* const kBonus = "CAST(:z AS NUMERIC(18,4))";
// A balance stored as a floating value on SQLite must not be refused for a movement of
// exactly what it holds.
const char* const kSlack = "0.00005";

QString arg(const char* text)
{
    return QString::fromLatin1(text);
}

// The columns a movement changes, by kind and operation; the totals follow the ledger's
// invariants, so the balancing finds nothing to correct.
QStringList setClauses(const CardKindTable& t, const CardMovement& m)
{
    // Values arrive signed, so one set of clauses serves a movement and its reversal. A
    // stored-value payment of 100 has value -100: SumMoney falls by 100 and XFSumMoney, which
    // subtracts the value, rises by 100. The reversal keeps the operation and passes +100, which
    // undoes both.
    const QString k = QLatin1String(t.kind);
    const bool pay = m.opType == QLatin1String(cardop::Payment);
    const bool credit = m.opType == QLatin1String(cardop::Credit);
    QStringList set;
    set << QStringLiteral("JiFen = JiFen + %1").arg(arg(kPoints));
    if (k == QLatin1String(cardkind::IdCard)) {
        set << QStringLiteral("SumMoney = SumMoney + %1").arg(arg(kMoney));
        if (pay)
            set << QStringLiteral("XFSumMoney = XFSumMoney - %1").arg(arg(kMoney));
        if (credit)
            set << QStringLiteral("QtdXfMoney = QtdXfMoney + %1").arg(arg(kMoney));
    } else if (k == QLatin1String(cardkind::JiFenCard)) {
        if (pay)
            set << QStringLiteral("XFSumMoney = XFSumMoney + %1").arg(arg(kMoney));
    } else if (k == QLatin1String(cardkind::JiCiCard)) {
        // For a count card the value is a number of uses, not money. What was paid for them comes
        // in as the bonus, and only a credit adds it to SumMoney.
        set << QStringLiteral("CanXfTimes = CanXfTimes + %1").arg(arg(kMoney));
        if (credit)
            set << QStringLiteral("SumMoney = SumMoney + %1").arg(arg(kBonus));
    } else if (k == QLatin1String(cardkind::GuaZhang)) {
        if (pay) {
            // A charge raises both what is owed and the total spent. The receipt below touches the
            // debt alone, so paying a bill never lowers the spending total.
            set << QStringLiteral("GuazhangMoney = GuazhangMoney + %1").arg(arg(kMoney));
            set << QStringLiteral("XFSumMoney = XFSumMoney + %1").arg(arg(kMoney));
        }
        // A receipt (value -amount) lowers what the customer owes.
        if (credit)
            set << QStringLiteral("GuazhangMoney = GuazhangMoney + %1").arg(arg(kMoney));
    }
    return set;
}

// The no-overdraft conditions; only a movement that lowers a value gets one, so a credit
// is never refused for a card already below nothing.
QStringList conditions(const CardKindTable& t, const CardMovement& m)
{
    // Each entry becomes an AND of the UPDATE, so the test and the change are one statement and no
    // other station can alter the balance between them. The expected value and points are added
    // before the Allow exit, so they bind even a movement that may overdraw.
    QStringList where;
    if (m.expectValue && t.value)
        where << QStringLiteral("ABS(%1 - CAST(:ev AS NUMERIC(18,4))) < %2")
                     .arg(QLatin1String(t.value), arg(kSlack));
    if (m.expectPoints)
        where << QStringLiteral("ABS(JiFen - CAST(:ep AS NUMERIC(18,4))) < %1").arg(arg(kSlack));
    if (m.overdraft == Overdraft::Allow)
        return where;
    const QString k = QLatin1String(t.kind);
    const bool lowers = m.value < Money();
    if (k == QLatin1String(cardkind::IdCard) && lowers) {
        // The slack is half of the smallest step of four decimals. A balance of 50 with a movement
        // of -50 gives 0 and passes, while a result of -0.0001 is already below -0.00005 and is
        // refused.
        QString c = QStringLiteral("SumMoney + %1 >= -%2").arg(arg(kMoney), arg(kSlack));
        // The two flag rules differ on an unset flag. With CardFlag a null makes the IN test null,
        // so an overdraft is refused; with CardFlagUnlessNo the null becomes an empty text, which
        // is not '否', and the card may owe.
        if (m.overdraft == Overdraft::CardFlag)
            c = QStringLiteral("(%1 OR isQianZhangXiaoFei IN ('是', 'y'))").arg(c);
        else if (m.overdraft == Overdraft::CardFlagUnlessNo)
            c = QStringLiteral("(%1 OR COALESCE(TRIM(isQianZhangXiaoFei), '') <> '否')").arg(c);
        where << c;
    } else if (k == QLatin1String(cardkind::JiCiCard) && lowers) {
        where << QStringLiteral("CanXfTimes + %1 >= -%2").arg(arg(kMoney), arg(kSlack));
    } else if (k == QLatin1String(cardkind::GuaZhang) && m.value > Money() &&
               m.opType == QLatin1String(cardop::Payment)) {
        where << QStringLiteral("GuazhangMoney + %1 <= LimitMoney + %2").arg(arg(kMoney),
                                                                             arg(kSlack));
    }
    // A payment's points follow its amount (a refund takes back what it earned), so
    // only movements of points themselves are held at nothing.
    if (m.overdraft == Overdraft::Refuse && m.points < Money())
        where << QStringLiteral("JiFen + %1 >= -%2").arg(arg(kPoints), arg(kSlack));
    return where;
}

// Decides whether a key found in the ledger is a retry or a clash. The kind must be the resolved
// one from the kind table, as MoveCardValue passes it, so that a GiveCard retry matches its row
// booked as IdCard. Bonus, bill number and stamp are not compared.
bool sameMovement(const LedgerEntry& e, const QString& kind, const CardMovement& m)
{
    return e.found && e.flag == m.opType && e.kind == kind && e.code == m.cardCode &&
           e.value == m.value && e.points == m.points;
}

// Runs only after the UPDATE matched no row, to tell the caller why. It must test the same key and
// in-use state as the UPDATE: if no such card exists that is the reason, otherwise one of the
// conditions stopped it. It changes nothing.
MoveStatus refusal(Db& ho, const CardKindTable& t, const CardMovement& m)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :code")
                      .arg(QLatin1String(t.table), QLatin1String(t.key));
    if (m.mustBeInUse)
        sql += QStringLiteral(" AND isBlankOut = 'n'");
    if (ho.scalar(sql, {{QStringLiteral("code"), m.cardCode}}).toInt() == 0)
        return MoveStatus::CardNotFound;
    const bool debt = QLatin1String(t.kind) == QLatin1String(cardkind::GuaZhang) &&
                      m.value > Money();
    return debt ? MoveStatus::OverLimit : MoveStatus::Insufficient;
}

} // namespace

// The fields are read by position, so the order of the SELECT list and the indexes below must
// change together. Without a row the entry keeps found = false.
LedgerEntry FindLedgerEntry(Db& ho, const QString& key)
{
    LedgerEntry e;
    ho.eachRow(QStringLiteral("SELECT CardTypeID, CardCode, OpTypeFlag, CardValue, "
                              "JiFenValue FROM HY_CardValueOpLog WHERE CardOpLsh = :k"),
               {{QStringLiteral("k"), key}}, [&](const QSqlQuery& q) {
                   e.found = true;
                   e.kind = q.value(0).toString();
                   e.code = q.value(1).toString();
                   e.flag = q.value(2).toString();
                   e.value = Money::fromVariant(q.value(3));
                   e.points = Money::fromVariant(q.value(4));
               });
    return e;
}

MoveResult MoveCardValue(Db& ho, const CardMovement& m)
{
    MoveResult r;
    // An unknown kind or a blank card code leaves before a transaction is opened, with the default
    // status CardNotFound.
    const CardKindTable* t = CardKindTableFor(m.kind);
    if (!t || m.cardCode.trimmed().isEmpty())
        return r;
    const QString kind = QLatin1String(t->kind);
    Db::Transaction tx(ho);
    if (!m.key.isEmpty()) {
        // The key is checked before the card is touched, since the UPDATE adds to the balance and
        // a second run would book twice. A retry of -80 under a key that holds -80 is AlreadyDone;
        // -90 under the same key is KeyConflict. In both cases only status and key are filled, and
        // the balances in the result stay zero.
        const LedgerEntry earlier = FindLedgerEntry(ho, m.key);
        if (earlier.found) {
            r.status = sameMovement(earlier, kind, m) ? MoveStatus::AlreadyDone
                                                      : MoveStatus::KeyConflict;
            r.key = m.key;
            tx.commit(); // nothing written; an outer transaction goes on
            return r;
        }
    }
    // Table and column names can't be bound as parameters, so they are put into the text from the
    // kind table; the card code and amounts are bound.
    QString sql = QStringLiteral("UPDATE %1 SET %2, PrvRealDate = :d, isTransfer = 'n', "
                                 "isBackup = 'n' WHERE %3 = :code")
                      .arg(QLatin1String(t->table), setClauses(*t, m).join(QStringLiteral(", ")),
                           QLatin1String(t->key));
    if (m.mustBeInUse)
        sql += QStringLiteral(" AND isBlankOut = 'n'");
    for (const QString& c : conditions(*t, m))
        sql += QStringLiteral(" AND ") + c;
    // The card's new state comes back from the statement that made it, so the ledger's
    // before and after are this movement's alone, whatever another station does.
    sql += QStringLiteral(" RETURNING HotelID, CardTypeID, CardTypeName, %1 AS FaceName, %2 AS "
                          "HolderName, JiFen, %3 AS NowValue")
               .arg(QLatin1String(t->faceName), QLatin1String(t->holderName),
                    t->value ? QLatin1String(t->value) : QLatin1String("0"));
    // One moment serves the card's date, the ledger's date and time and the ledger key, so they
    // can't disagree when the clock passes midnight during the movement.
    const QDateTime at = m.at.isValid() ? m.at : QDateTime::currentDateTime();
    Params params{{QStringLiteral("v"), m.value.toSqlValue()},
                  {QStringLiteral("p"), m.points.toSqlValue()},
                  {QStringLiteral("z"), m.bonus.toSqlValue()},
                  {QStringLiteral("d"), at.toString(QStringLiteral("yyyy-MM-dd"))},
                  {QStringLiteral("code"), m.cardCode}};
    // This test must mirror the one in conditions(), so that the placeholder and its value appear
    // together. A kind without a value column gets neither.
    if (m.expectValue && t->value)
        params.insert(QStringLiteral("ev"), m.expectValue->toSqlValue());
    if (m.expectPoints)
        params.insert(QStringLiteral("ep"), m.expectPoints->toSqlValue());
    // The card's row comes back once (the key is unique): read on the cached statement.
    bool moved = false;
    CardLedgerRow row;
    Money nowPoints;
    // The indexes follow the RETURNING list. A kind without a value column returns the literal 0
    // there and is recorded with a zero value.
    ho.eachRow(sql, params, [&](const QSqlQuery& q) {
        moved = true;
        row.fkHotelId = EmptyIfNull(q.value(0));
        row.groupId = EmptyIfNull(q.value(1));
        row.groupName = EmptyIfNull(q.value(2));
        row.faceName = EmptyIfNull(q.value(3));
        row.holderName = EmptyIfNull(q.value(4));
        nowPoints = Money::fromVariant(q.value(5));
        row.nowCardValue = t->value ? Money::fromVariant(q.value(6)) : Money();
    });
    // No row came back, so nothing was changed and no ledger row may be written. The commit ends
    // this level normally, which lets a caller's surrounding transaction decide for itself what a
    // refusal means.
    if (!moved) {
        r.status = refusal(ho, *t, m);
        tx.commit();
        return r;
    }
    row.key = m.key;
    row.kind = kind;
    row.opType = m.opType;
    row.billNo = m.billNo;
    row.cardCode = m.cardCode;
    row.memo = m.memo;
    row.cardValue = m.value;
    row.jiFenValue = m.points;
    row.bonus = m.bonus;
    // This is the hotel where the movement was made, taken from the request; fkHotelId above is
    // the card's own hotel, taken from its row.
    row.hotelId = m.hotelId;
    row.hotelName = m.hotelName;
    row.mokuanId = m.mokuanId;
    row.operatorName = m.operatorName;
    row.createDate = at.toString(QStringLiteral("yyyy-MM-dd"));
    row.createTime = at.toString(QStringLiteral("HH:mm"));
    row.businessDate = m.businessDate;
    row.shiftName = m.shiftName;
    row.extra = m.ledger;
    // The condition is the whole of "ledgerShowsPoints or the points are not zero". It affects the
    // ledger row only: the result below still carries the card's real points.
    row.nowJiFenValue = m.ledgerShowsPoints || !m.points.isZero() ? nowPoints : Money();
    // With an empty movement key the ledger takes a fresh one, so the caller learns the key in use
    // from this return value.
    r.key = AppendCardLedgerRow(ho, row, at);
    r.status = MoveStatus::Done;
    r.nowValue = row.nowCardValue;
    // The value before is worked back from the value after: 120 left after a movement of -30 means
    // 150 before. Reading it ahead of the UPDATE could pick up a balance that another station then
    // changed.
    r.oldValue = t->value ? row.nowCardValue - m.value : Money();
    r.nowPoints = nowPoints;
    r.oldPoints = nowPoints - m.points;
    tx.commit();
    return r;
}

TransferResult TransferCardValue(Db& ho, const CardMovement& from, const QString& toCardCode)
{
    TransferResult r;
    // The amount must be positive because the signs are set below; a negative one would turn the
    // transfer round. A refusal here returns the default CardNotFound and opens no transaction.
    if (from.cardCode.trimmed().isEmpty() || toCardCode.trimmed().isEmpty() ||
        from.cardCode == toCardCode || from.value <= Money())
        return r;
    Db::Transaction tx(ho);
    const CardKindTable* t = CardKindTableFor(QLatin1String(cardkind::IdCard));
    // Both rows are locked before the first UPDATE. Without this each transfer would lock its
    // source first, and two opposite transfers could wait for each other.
    ho.lockRows(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (:a, :b) ORDER BY %1")
                    .arg(QLatin1String(t->key), QLatin1String(t->table)),
                {{QStringLiteral("a"), from.cardCode}, {QStringLiteral("b"), toCardCode}});
    CardMovement out = from;
    out.kind = QLatin1String(cardkind::IdCard);
    out.opType = QLatin1String(cardop::Credit);
    out.value = -from.value;
    // The key is cleared because the two sides are two ledger rows and can't share one; each takes
    // its own.
    out.key.clear();
    r.from = MoveCardValue(ho, out);
    if (r.from.status != MoveStatus::Done) {
        r.status = r.from.status;
        tx.commit();
        return r;
    }
    // The target copies the source's stamp, so both ledger rows carry the same operator, moment
    // and bill. Any points in the request are booked on the source alone.
    CardMovement in = out;
    in.cardCode = toCardCode;
    in.value = from.value;
    in.points = Money();
    in.overdraft = Overdraft::Allow;
    r.to = MoveCardValue(ho, in);
    r.status = r.to.status;
    if (r.to.status != MoveStatus::Done)
        return r; // the source row goes back with the transaction
    tx.commit();
    return r;
}

// A column name the row does not have yields an invalid QVariant rather than an error, so a
// misspelled name goes unreported here; the same holds for money().
QString CardRecord::text(const char* column) const
{
    return EmptyIfNull(row.value(QLatin1String(column)));
}

Money CardRecord::money(const char* column) const
{
    return Money::fromVariant(row.value(QLatin1String(column)));
}

CardRecord FindCardInUse(Db& ho, const QString& kind, const QString& number)
{
    CardRecord card;
    const QString n = number.trimmed();
    const CardKindTable* t = CardKindTableFor(kind);
    if (n.isEmpty() || !t || QLatin1String(t->kind) == QLatin1String(cardkind::GuaZhang))
        return card;
    const QString key = QLatin1String(t->key);
    // The chip number first, then the face number, then the phone, so a number that is
    // one card's chip and another's phone finds the chip's card.
    QSqlQuery q = ho.query(QStringLiteral("SELECT * FROM %1 WHERE isBlankOut = 'n' AND (%2 = :n OR "
                                          "CardName = :n OR Phone = :n) ORDER BY CASE WHEN %2 = "
                                          ":n THEN 0 WHEN CardName = :n THEN 1 ELSE 2 END, %2")
                               .arg(QLatin1String(t->table), key),
                           {{QStringLiteral("n"), n}});
    // Only the best match is taken. Among cards that match in the same way, the lowest chip number
    // wins, so the answer is stable but does not show that the number was ambiguous;
    // FindCardsByNumber does.
    if (q.next()) {
        card.found = true;
        card.kind = QLatin1String(t->kind);
        card.row = q.record();
    }
    q.finish();
    return card;
}

namespace {
const char* const kAttachedTable = "HY_AttachCard";
} // namespace

// Table, chip column and holder column are answered by three functions that must agree on each
// kind, because FindCardsByNumber joins the first two into one query. An unknown kind gives an
// empty text, which callers have to test before building SQL.
QString CardTableOf(const QString& kind)
{
    if (kind == QLatin1String(cardkind::FuCard))
        return QLatin1String(kAttachedTable);
    const CardKindTable* t = CardKindTableFor(kind);
    return t ? QLatin1String(t->table) : QString();
}

QString CardChipColumn(const QString& kind)
{
    if (kind == QLatin1String(cardkind::FuCard))
        return QStringLiteral("CardCode");
    const CardKindTable* t = CardKindTableFor(kind);
    return t ? QLatin1String(t->key) : QString();
}

QString CardHolderColumn(const QString& kind)
{
    if (kind == QLatin1String(cardkind::FuCard))
        return QStringLiteral("ClientName");
    const CardKindTable* t = CardKindTableFor(kind);
    return t ? QLatin1String(t->holderName) : QString();
}

QList<CardRecord> FindCardsByNumber(Db& ho, const QString& kind, const QString& number)
{
    QList<CardRecord> cards;
    const QString table = CardTableOf(kind);
    // The number is not trimmed here, unlike in FindCardInUse, and the card's state is not
    // filtered, so blanked-out and lost cards are found too.
    if (number.isEmpty() || table.isEmpty() || kind == QLatin1String(cardkind::GuaZhang))
        return cards;
    const QString key = CardChipColumn(kind);
    QSqlQuery q = ho.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = :n OR CardName = :n "
                                          "ORDER BY %2")
                               .arg(table, key),
                           {{QStringLiteral("n"), number}});
    while (q.next()) {
        CardRecord card;
        card.found = true;
        // GiveCard rows are reported as IdCard, the kind they are booked under.
        card.kind = kind == QLatin1String(cardkind::GiveCard) ? QString::fromLatin1(cardkind::IdCard)
                                                               : kind;
        card.row = q.record();
        cards << card;
    }
    return cards;
}

QString AmbiguousCardsText(const QList<CardRecord>& cards)
{
    QStringList lines;
    // The holder column depends on the card's kind, so it is looked up for each card. The
    // temporary Latin-1 bytes live until the end of the full expression, long enough for text() to
    // read them. An empty list would still give the closing sentence, after a lone carriage
    // return.
    for (const CardRecord& c : cards)
        lines << c.text("CardName") + u' ' + c.text(CardHolderColumn(c.kind).toLatin1().constData());
    return lines.join(u'\r') + u'\r' + QStringLiteral("卡面编号重复,请修改以上卡的卡面编号!");
}

AttachedCardRecord FindAttachedCardInUse(Db& ho, const QString& number)
{
    AttachedCardRecord r;
    const QString n = number.trimmed();
    if (n.isEmpty())
        return r;
    QSqlQuery a = ho.query(QStringLiteral("SELECT CardCode, CardName, ClientName, Password, "
                                          "CardTypeID, SupCardCode, PhotoImg, UnderwriteImg, "
                                          "CreateDate, EndDate, PrvRealDate FROM HY_AttachCard "
                                          "WHERE CardCode = :n AND CardMode = 'IdCard' AND "
                                          "isBlankOut = 'n' ORDER BY CardCode"),
                           {{QStringLiteral("n"), n}});
    if (!a.next())
        return r;
    // The attached card can be found while its main card is not, so a caller has to check both
    // found flags before booking on the main card.
    r.attached.found = true;
    r.attached.kind = QLatin1String(cardkind::FuCard);
    r.attached.row = a.record();
    a.finish();
    // A main card blanked out (lost, disabled) is not reachable through its attached cards.
    QSqlQuery m = ho.query(QStringLiteral("SELECT * FROM HY_Member WHERE MemberID = :s AND "
                                          "isBlankOut = 'n'"),
                           {{QStringLiteral("s"), r.attached.text("SupCardCode")}});
    if (m.next()) {
        r.main.found = true;
        r.main.kind = QLatin1String(cardkind::IdCard);
        r.main.row = m.record();
    }
    m.finish();
    return r;
}

QList<CreditCustomerRecord> CreditCustomersInUse(Db& ho)
{
    QList<CreditCustomerRecord> list;
    // The left join keeps customers that have no image row; their photo and signature come back
    // empty.
    QSqlQuery q = ho.query(QStringLiteral(
        "SELECT A.WldwID, A.UnitName, A.AgioRate, A.LimitMoney, A.GuazhangMoney, A.XFSumMoney, "
        "B.PhotoImg, B.UnderWriteImg FROM HY_QianYueKF A LEFT JOIN HY_CardImage B ON "
        "B.CardCode = A.WldwID AND B.CardGroupID = 'GuaZhang' WHERE A.isBlankOut = 'n' AND "
        "A.MokuanID = 'Bam' ORDER BY A.WldwID"));
    while (q.next()) {
        CreditCustomerRecord c;
        c.wldwId = q.value(0).toString();
        c.unitName = q.value(1).toString();
        // A null rate is read as 1, while the amounts below go through fromVariant as they are.
        c.agioRate = q.value(2).isNull() ? Money::fromInt(1) : Money::fromVariant(q.value(2));
        c.limitMoney = Money::fromVariant(q.value(3));
        c.guazhangMoney = Money::fromVariant(q.value(4));
        c.xfSumMoney = Money::fromVariant(q.value(5));
        c.photo = q.value(6).toByteArray();
        c.signature = q.value(7).toByteArray();
        list << c;
    }
    return list;
}

} // namespace korvane
