#include "CardKinds.h"
#include "TextServices.h"

#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

namespace {

const CardKindTable kCardKinds[] = {
    {"IdCard", "HY_Member", "MemberID", "CardName", "MemberName", "SumMoney", "MemberPassword"},
    {"JiFenCard", "HY_JFAgioCardDetail", "CardCode", "CardName", "ClientName", nullptr,
     "CardPassword"},
    {"JiCiCard", "HY_JiCiCardDetail", "CardCode", "CardName", "ClientName", "CanXfTimes",
     "CardPassword"},
    {"GuaZhang", "HY_QianYueKF", "WldwID", "WldwID", "UnitName", "GuazhangMoney", nullptr},
};

const char* const kLedgerInsert =
    "INSERT INTO HY_CardValueOpLog (CardOpLsh, FkHotelID, HotelID, HotelName, MokuanID, "
    "CardTypeID, OpTypeFlag, CKSN, CardCode, CardFaceID, ClientName, CardGroupID, "
    "CardGroupName, CardValue, JiFenValue, OldCardValue, NowCardValue, OldJiFenValue, "
    "NowJiFenValue, ZsCardValue, GzCheckMoney, SaleTcMoney, ToRmbRate, Operator, CreateDate, "
    "CreateTime, CheckoutDate, BanCiName, Memo, isAudit, isChoiced, isTransfer, isGzCheck, "
    "isInvoice, isSend, isBackup, AccountID, AccountName, CheckTypeID, CheckTypeName, KeMuID, "
    "KeMuName, ZhaiYaoID, ZhaiYaoName, GzCheckDate, GzCheckOperator, SalerCode, SalerName, "
    "Auditor, AuditDate, CheckTypeEnID, CheckGroupID, CheckGroupName, BankCardCode, EndDate) "
    "VALUES (:CardOpLsh, :FkHotelID, :HotelID, :HotelName, :MokuanID, :CardTypeID, "
    ":OpTypeFlag, :CKSN, :CardCode, :CardFaceID, :ClientName, :CardGroupID, :CardGroupName, "
    ":CardValue, :JiFenValue, :OldCardValue, :NowCardValue, :OldJiFenValue, :NowJiFenValue, "
    "0, 0, 0, 1, :Operator, :CreateDate, :CreateTime, :CheckoutDate, :BanCiName, :Memo, 'y', "
    "'y', 'n', 'n', 'n', 'n', 'n', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', "
    "'', '', '', '')";

} // namespace

const CardKindTable* CardKindTableFor(const QString& kind)
{
    const QString k = kind == u"GiveCard" ? QStringLiteral("IdCard") : kind;
    for (const CardKindTable& t : kCardKinds) {
        if (k == QLatin1String(t.kind))
            return &t;
    }
    return nullptr;
}

QString CardRowSql(const CardKindTable& t)
{
    return QStringLiteral("SELECT HotelID, CardTypeID, CardTypeName, %1 AS CardName, %2 AS "
                          "HolderName, JiFen, %3 AS CardValue FROM %4 WHERE %5 = :code")
        .arg(QLatin1String(t.faceName), QLatin1String(t.holderName),
             t.value ? QLatin1String(t.value) : QLatin1String("0"), QLatin1String(t.table),
             QLatin1String(t.key));
}

bool FillLedgerRowFromCard(Db& ho, CardLedgerRow& row)
{
    const CardKindTable* t = CardKindTableFor(row.kind);
    if (!t)
        return false;
    const QString sql = CardRowSql(*t);
    const Params code{{QStringLiteral("code"), row.cardCode}};
    QSqlQuery card = ho.inTransaction() ? ho.selectForUpdate(sql, code) : ho.query(sql, code);
    if (!card.next())
        return false;
    row.fkHotelId = EmptyIfNull(card.value(QStringLiteral("HotelID")));
    row.faceName = EmptyIfNull(card.value(QStringLiteral("CardName")));
    row.holderName = EmptyIfNull(card.value(QStringLiteral("HolderName")));
    row.groupId = EmptyIfNull(card.value(QStringLiteral("CardTypeID")));
    row.groupName = EmptyIfNull(card.value(QStringLiteral("CardTypeName")));
    row.nowCardValue =
        t->value ? Money::fromVariant(card.value(QStringLiteral("CardValue"))) : Money();
    row.nowJiFenValue = Money::fromVariant(card.value(QStringLiteral("JiFen")));
    card.finish();
    return true;
}

bool InsertCardLedgerRow(Db& ho, const CardLedgerRow& row, LedgerKeyTaken taken)
{
    const CardKindTable* t = CardKindTableFor(row.kind);
    // A points card carries no value: its movement does not move "before" and "now".
    const Money movement = t && t->value ? row.cardValue : Money();
    QString sql = QString::fromLatin1(kLedgerInsert);
    if (taken == LedgerKeyTaken::Skip)
        sql += QStringLiteral(" ON CONFLICT DO NOTHING");
    return ho.exec(sql,
                   {{QStringLiteral("CardOpLsh"), row.key},
                    {QStringLiteral("FkHotelID"), EmptyIfNull(row.fkHotelId)},
                    {QStringLiteral("HotelID"), EmptyIfNull(row.hotelId)},
                    {QStringLiteral("HotelName"), EmptyIfNull(row.hotelName)},
                    {QStringLiteral("MokuanID"), EmptyIfNull(row.mokuanId)},
                    {QStringLiteral("CardTypeID"),
                     t ? QString::fromLatin1(t->kind) : EmptyIfNull(row.kind)},
                    {QStringLiteral("OpTypeFlag"), EmptyIfNull(row.opType)},
                    {QStringLiteral("CKSN"), EmptyIfNull(row.billNo)},
                    {QStringLiteral("CardCode"), EmptyIfNull(row.cardCode)},
                    {QStringLiteral("CardFaceID"), EmptyIfNull(row.faceName)},
                    {QStringLiteral("ClientName"), EmptyIfNull(row.holderName)},
                    {QStringLiteral("CardGroupID"), EmptyIfNull(row.groupId)},
                    {QStringLiteral("CardGroupName"), EmptyIfNull(row.groupName)},
                    {QStringLiteral("CardValue"), row.cardValue.toSqlValue()},
                    {QStringLiteral("JiFenValue"), row.jiFenValue.toSqlValue()},
                    {QStringLiteral("OldCardValue"), (row.nowCardValue - movement).toSqlValue()},
                    {QStringLiteral("NowCardValue"), row.nowCardValue.toSqlValue()},
                    {QStringLiteral("OldJiFenValue"),
                     (row.nowJiFenValue - row.jiFenValue).toSqlValue()},
                    {QStringLiteral("NowJiFenValue"), row.nowJiFenValue.toSqlValue()},
                    {QStringLiteral("Operator"), EmptyIfNull(row.operatorName)},
                    {QStringLiteral("CreateDate"), EmptyIfNull(row.createDate)},
                    {QStringLiteral("CreateTime"), EmptyIfNull(row.createTime)},
                    {QStringLiteral("CheckoutDate"), EmptyIfNull(row.businessDate)},
                    {QStringLiteral("BanCiName"), EmptyIfNull(row.shiftName)},
                    {QStringLiteral("Memo"), EmptyIfNull(row.memo)}}) == 1;
}

} // namespace korvane
