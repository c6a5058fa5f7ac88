#include "CardPayment.h"
#include "services/TextServices.h"

#include "app/AppContext.h"
#include "db/Db.h"
#include "services/DataServices.h"
#include "services/Guid.h"

#include <QSqlQuery>

namespace korvane {

namespace {

struct PayChargeTable {
    const char* kind;
    // :b base amount, :p points, :code, :d today; the WHERE holds the limit.
    const char* charge;
    const char* reverse;
    // Value and points after the change, for the ledger row.
    const char* select;
    bool lowersValue; // the ledger books -b (stored money goes down)
    bool hasValue;
};

// A tiny slack so a balance stored as a floating value on SQLite is not refused for a
// payment of exactly what it holds.
const PayChargeTable kPayChargeTables[] = {
    {"IdCard",
     "UPDATE HY_Member SET SumMoney = SumMoney - CAST(:b AS NUMERIC(18,4)), "
     "XFSumMoney = XFSumMoney + CAST(:b AS NUMERIC(18,4)), "
     "JiFen = JiFen + CAST(:p AS NUMERIC(18,4)), PrvRealDate = :d, isTransfer = 'n', "
     "isBackup = 'n' WHERE MemberID = :code AND isBlankOut = 'n' AND "
     "(SumMoney - CAST(:b AS NUMERIC(18,4)) >= -0.00005 OR isQianZhangXiaoFei IN ('是', 'y'))",
     "UPDATE HY_Member SET SumMoney = SumMoney + CAST(:b AS NUMERIC(18,4)), "
     "XFSumMoney = XFSumMoney - CAST(:b AS NUMERIC(18,4)), "
     "JiFen = JiFen - CAST(:p AS NUMERIC(18,4)), isTransfer = 'n', isBackup = 'n' "
     "WHERE MemberID = :code",
     "SELECT HotelID, CardTypeID, CardTypeName, CardName, MemberName AS HolderName, JiFen, "
     "SumMoney AS CardValue FROM HY_Member WHERE MemberID = :code",
     true, true},
    {"JiFenCard",
     "UPDATE HY_JFAgioCardDetail SET XFSumMoney = XFSumMoney + CAST(:b AS NUMERIC(18,4)), "
     "JiFen = JiFen + CAST(:p AS NUMERIC(18,4)), PrvRealDate = :d, isTransfer = 'n', "
     "isBackup = 'n' WHERE CardCode = :code AND isBlankOut = 'n'",
     "UPDATE HY_JFAgioCardDetail SET XFSumMoney = XFSumMoney - CAST(:b AS NUMERIC(18,4)), "
     "JiFen = JiFen - CAST(:p AS NUMERIC(18,4)), isTransfer = 'n', isBackup = 'n' "
     "WHERE CardCode = :code",
     "SELECT HotelID, CardTypeID, CardTypeName, CardName, ClientName AS HolderName, JiFen, "
     "0 AS CardValue FROM HY_JFAgioCardDetail WHERE CardCode = :code",
     false, false},
    {"GuaZhang",
     "UPDATE HY_QianYueKF SET GuazhangMoney = GuazhangMoney + CAST(:b AS NUMERIC(18,4)), "
     "XFSumMoney = XFSumMoney + CAST(:b AS NUMERIC(18,4)), "
     "JiFen = JiFen + CAST(:p AS NUMERIC(18,4)), PrvRealDate = :d, isTransfer = 'n', "
     "isBackup = 'n' WHERE WldwID = :code AND isBlankOut = 'n' AND "
     "(GuazhangMoney + CAST(:b AS NUMERIC(18,4)) <= LimitMoney + 0.00005 OR "
     "CAST(:b AS NUMERIC(18,4)) <= 0)",
     "UPDATE HY_QianYueKF SET GuazhangMoney = GuazhangMoney - CAST(:b AS NUMERIC(18,4)), "
     "XFSumMoney = XFSumMoney - CAST(:b AS NUMERIC(18,4)), "
     "JiFen = JiFen - CAST(:p AS NUMERIC(18,4)), isTransfer = 'n', isBackup = 'n' "
     "WHERE WldwID = :code",
     "SELECT HotelID, CardTypeID, CardTypeName, WldwID AS CardName, UnitName AS HolderName, "
     "JiFen, GuazhangMoney AS CardValue FROM HY_QianYueKF WHERE WldwID = :code",
     false, true},
};

const PayChargeTable* payTableFor(const QString& kind)
{
    for (const PayChargeTable& t : kPayChargeTables) {
        if (kind == QLatin1String(t.kind))
            return &t;
    }
    return nullptr;
}

const char* const kPayLedgerInsert =
    "INSERT INTO HY_CardValueOpLog (CardOpLsh, FkHotelID, HotelID, HotelName, MokuanID, "
    "CardTypeID, OpTypeFlag, CKSN, CardCode, CardFaceID, ClientName, CardGroupID, "
    "CardGroupName, CardValue, JiFenValue, OldCardValue, NowCardValue, OldJiFenValue, "
    "NowJiFenValue, ZsCardValue, GzCheckMoney, SaleTcMoney, ToRmbRate, Operator, CreateDate, "
    "CreateTime, CheckoutDate, BanCiName, Memo, isAudit, isChoiced, isTransfer, isGzCheck, "
    "isInvoice, isSend, isBackup, AccountID, AccountName, CheckTypeID, CheckTypeName, KeMuID, "
    "KeMuName, ZhaiYaoID, ZhaiYaoName, GzCheckDate, GzCheckOperator, SalerCode, SalerName, "
    "Auditor, AuditDate, CheckTypeEnID, CheckGroupID, CheckGroupName, BankCardCode, EndDate) "
    "VALUES (:CardOpLsh, :FkHotelID, :HotelID, :HotelName, :MokuanID, :CardTypeID, 'XF', "
    ":CKSN, :CardCode, :CardFaceID, :ClientName, :CardGroupID, :CardGroupName, :CardValue, "
    ":JiFenValue, :OldCardValue, :NowCardValue, :OldJiFenValue, :NowJiFenValue, 0, 0, 0, 1, "
    ":Operator, :CreateDate, :CreateTime, :CheckoutDate, :BanCiName, :Memo, 'y', 'y', 'n', "
    "'n', 'n', 'n', 'n', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', "
    "'', '')";

bool payLedgerHas(Db& ho, const QString& key)
{
    return ho.scalar(QStringLiteral("SELECT COUNT(*) FROM HY_CardValueOpLog WHERE CardOpLsh = :k"),
                     {{QStringLiteral("k"), key}})
               .toInt() > 0;
}

// The ledger row of a change already made to the card (cardValue / points as booked).
void payWriteLedger(Db& ho, const PayChargeTable& t, const CardCharge& c, const QString& key,
                    Money cardValue, Money points, const QString& memo)
{
    QSqlQuery card =
        ho.query(QString::fromLatin1(t.select), {{QStringLiteral("code"), c.cardCode}});
    if (!card.next())
        throw DbError(QStringLiteral("card %1 vanished while it was charged").arg(c.cardCode));
    const Money value =
        t.hasValue ? Money::fromVariant(card.value(QStringLiteral("CardValue"))) : Money();
    const Money movement = t.hasValue ? cardValue : Money();
    const Money nowPoints = Money::fromVariant(card.value(QStringLiteral("JiFen")));
    ho.exec(
        QString::fromLatin1(kPayLedgerInsert),
        {{QStringLiteral("CardOpLsh"), key},
         {QStringLiteral("FkHotelID"), EmptyIfNull(card.value(QStringLiteral("HotelID")).toString())},
         {QStringLiteral("HotelID"), EmptyIfNull(c.hotelId)},
         {QStringLiteral("HotelName"), EmptyIfNull(c.hotelName)},
         {QStringLiteral("MokuanID"), EmptyIfNull(c.mokuanId)},
         {QStringLiteral("CardTypeID"), c.cardKind},
         {QStringLiteral("CKSN"), EmptyIfNull(c.billNo)},
         {QStringLiteral("CardCode"), c.cardCode},
         {QStringLiteral("CardFaceID"), EmptyIfNull(card.value(QStringLiteral("CardName")).toString())},
         {QStringLiteral("ClientName"),
          EmptyIfNull(card.value(QStringLiteral("HolderName")).toString())},
         {QStringLiteral("CardGroupID"),
          EmptyIfNull(card.value(QStringLiteral("CardTypeID")).toString())},
         {QStringLiteral("CardGroupName"),
          EmptyIfNull(card.value(QStringLiteral("CardTypeName")).toString())},
         {QStringLiteral("CardValue"), cardValue.toSqlValue()},
         {QStringLiteral("JiFenValue"), points.toSqlValue()},
         {QStringLiteral("OldCardValue"), (value - movement).toSqlValue()},
         {QStringLiteral("NowCardValue"), value.toSqlValue()},
         {QStringLiteral("OldJiFenValue"), (nowPoints - points).toSqlValue()},
         {QStringLiteral("NowJiFenValue"), nowPoints.toSqlValue()},
         {QStringLiteral("Operator"), EmptyIfNull(c.operatorName)},
         {QStringLiteral("CreateDate"), c.at.toString(QStringLiteral("yyyy-MM-dd"))},
         {QStringLiteral("CreateTime"), c.at.toString(QStringLiteral("HH:mm"))},
         {QStringLiteral("CheckoutDate"), EmptyIfNull(c.businessDate)},
         {QStringLiteral("BanCiName"), EmptyIfNull(c.shiftName)},
         {QStringLiteral("Memo"), EmptyIfNull(memo)}});
}

Params payChangeParams(const CardCharge& c)
{
    return {{QStringLiteral("b"), c.amount.toSqlValue()},
            {QStringLiteral("p"), c.points.toSqlValue()},
            {QStringLiteral("code"), c.cardCode},
            {QStringLiteral("d"), c.at.toString(QStringLiteral("yyyy-MM-dd"))}};
}

ChargeStatus payChargeImpl(Db& ho, const CardCharge& c, const std::function<void()>& beforeCommit)
{
    const PayChargeTable* t = payTableFor(c.cardKind);
    if (!t || c.cardCode.trimmed().isEmpty() || c.paymentId.isEmpty())
        return ChargeStatus::CardNotFound;
    Db::Transaction tx(ho);
    if (payLedgerHas(ho, c.paymentId + u'R'))
        return ChargeStatus::KeySpent;
    if (payLedgerHas(ho, c.paymentId))
        return ChargeStatus::AlreadyCharged;
    Params p = payChangeParams(c);
    // The one statement that decides: it changes the card only while the limit holds, so
    // of two cashiers charging at once the second finds no money and touches no row.
    // Whether a card may owe is the card row's own flag, not what the station read earlier.
    if (ho.exec(QString::fromUtf8(t->charge), p) != 1) {
        const bool exists =
            ho.query(QString::fromLatin1(t->select), {{QStringLiteral("code"), c.cardCode}}).next();
        const bool inUse =
            exists &&
            ho.scalar(
                  QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :code AND isBlankOut = 'n'")
                      .arg(c.cardKind == u"IdCard"      ? QStringLiteral("HY_Member")
                           : c.cardKind == u"JiFenCard" ? QStringLiteral("HY_JFAgioCardDetail")
                                                        : QStringLiteral("HY_QianYueKF"),
                           c.cardKind == u"IdCard"      ? QStringLiteral("MemberID")
                           : c.cardKind == u"JiFenCard" ? QStringLiteral("CardCode")
                                                        : QStringLiteral("WldwID")),
                  {{QStringLiteral("code"), c.cardCode}})
                    .toInt() > 0;
        if (!inUse)
            return ChargeStatus::CardNotFound;
        return c.cardKind == u"GuaZhang" ? ChargeStatus::OverLimit : ChargeStatus::Insufficient;
    }
    payWriteLedger(ho, *t, c, c.paymentId, t->lowersValue ? -c.amount : c.amount, c.points,
                   c.attachedCard);
    if (beforeCommit)
        beforeCommit();
    tx.commit();
    return ChargeStatus::Charged;
}

bool payReverseImpl(Db& ho, const CardCharge& c, const std::function<void()>& beforeCommit)
{
    const PayChargeTable* t = payTableFor(c.cardKind);
    if (!t)
        return false;
    Db::Transaction tx(ho);
    if (payLedgerHas(ho, c.paymentId + u'R'))
        return true;
    if (!payLedgerHas(ho, c.paymentId))
        return false;
    if (ho.exec(QString::fromLatin1(t->reverse), payChangeParams(c)) != 1)
        throw DbError(QStringLiteral("card %1 could not be given back its charge").arg(c.cardCode));
    payWriteLedger(ho, *t, c, c.paymentId + u'R', t->lowersValue ? c.amount : -c.amount, -c.points,
                   QStringLiteral("冲销"));
    if (beforeCommit)
        beforeCommit();
    tx.commit();
    return true;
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
    return c;
}

PaymentOutcome CardPayment::pay(PaymentRequest rq)
{
    PaymentOutcome out;
    if (rq.row.id.isEmpty())
        rq.row.id = NewGuidKey();
    out.paymentId = rq.row.id;
    const bool card = rq.card.charged();
    auto fail = [&out](PaymentStatus s, const QString& error = {}) {
        out.status = s;
        out.message = messageFor(s);
        out.error = error;
        return out;
    };

    CardCharge charge;
    bool charged = false;
    if (card) {
        if (!m_ctx.headOffice().isOpen() && !m_ctx.pubDm().openHeadOffice())
            return fail(PaymentStatus::HeadOfficeDown);
        charge = chargeFor(rq);
        ChargeStatus s;
        try {
            s = payChargeImpl(m_ctx.headOffice(), charge,
                              [this] { stage(Stage::HeadOfficeCommit); });
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("charging card %1").arg(charge.cardCode), e);
            return fail(PaymentStatus::Failed, e.message());
        }
        switch (s) {
        case ChargeStatus::Charged:
        case ChargeStatus::AlreadyCharged:
            charged = true;
            break;
        case ChargeStatus::CardNotFound:
            return fail(PaymentStatus::CardNotFound);
        case ChargeStatus::Insufficient:
            return fail(PaymentStatus::Insufficient);
        case ChargeStatus::OverLimit:
            return fail(PaymentStatus::OverLimit);
        case ChargeStatus::KeySpent:
            return fail(PaymentStatus::KeySpent);
        }
    }

    try {
        Db& branch = m_ctx.branch();
        CheckoutRecords records(branch);
        Db::Transaction tx(branch);
        if (!records.hasDetail(rq.row.id))
            records.appendDetail(rq.row);
        stage(Stage::BranchCommit);
        tx.commit();
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("writing payment %1 of bill %2").arg(rq.row.id, rq.row.ktsn),
                       e);
        if (charged) {
            try {
                payReverseImpl(m_ctx.headOffice(), charge,
                               [this] { stage(Stage::ReversalCommit); });
            } catch (const DbError& r) {
                LogCaughtError(QStringLiteral("taking back the charge %1 of card %2 (the ledger "
                                              "row has no payment row)")
                                   .arg(charge.paymentId, charge.cardCode),
                               r);
                out.reversalPending = true;
            }
        }
        return fail(PaymentStatus::Failed, e.message());
    }
    out.status = PaymentStatus::Paid;
    return out;
}

} // namespace korvane
