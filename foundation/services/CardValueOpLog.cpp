#include "CardValueOpLog.h"
#include "TextServices.h"

#include "app/AppContext.h"

#include <QSqlQuery>

namespace korvane {

namespace {

struct LedgerCardTable {
    const char* kind;
    const char* select; // the card row by :code, values after the movement
    const char* stamp;  // the card's last use
    bool hasValue;      // false: a points card carries no value
};

const LedgerCardTable kLedgerCards[] = {
    {"IdCard",
     "SELECT HotelID, CardTypeID, CardTypeName, CardName, MemberName AS HolderName, JiFen, "
     "SumMoney AS CardValue FROM HY_Member WHERE MemberID = :code",
     "UPDATE HY_Member SET PrvRealDate = :d, isTransfer = 'n', isBackup = 'n' "
     "WHERE MemberID = :code",
     true},
    {"JiFenCard",
     "SELECT HotelID, CardTypeID, CardTypeName, CardName, ClientName AS HolderName, JiFen, "
     "0 AS CardValue FROM HY_JFAgioCardDetail WHERE CardCode = :code",
     "UPDATE HY_JFAgioCardDetail SET PrvRealDate = :d, isTransfer = 'n', isBackup = 'n' "
     "WHERE CardCode = :code",
     false},
    {"JiCiCard",
     "SELECT HotelID, CardTypeID, CardTypeName, CardName, ClientName AS HolderName, JiFen, "
     "CanXfTimes AS CardValue FROM HY_JiCiCardDetail WHERE CardCode = :code",
     "UPDATE HY_JiCiCardDetail SET PrvRealDate = :d, isTransfer = 'n', isBackup = 'n' "
     "WHERE CardCode = :code",
     true},
    {"GuaZhang",
     "SELECT HotelID, CardTypeID, CardTypeName, WldwID AS CardName, UnitName AS HolderName, "
     "JiFen, GuazhangMoney AS CardValue FROM HY_QianYueKF WHERE WldwID = :code",
     "UPDATE HY_QianYueKF SET PrvRealDate = :d, isTransfer = 'n', isBackup = 'n' "
     "WHERE WldwID = :code",
     true},
};

QString ledgerModule(AppContext& ctx)
{
    if (!ctx.hasDataModules())
        return {};
    const Dataset& config = ctx.cyDm().qrySys_Config;
    return config.isOpen() && !config.isEmpty() ? config.text(QStringLiteral("MokuanID"))
                                                : QString();
}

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
    "'', '', '', '') ON CONFLICT DO NOTHING";

} // namespace

QString CardOpLshFor(const QString& hotelId, const QDateTime& at)
{
    return hotelId + at.toString(QStringLiteral("yyMMdd")) +
           at.toString(QStringLiteral("HHmmsszzz"));
}

bool WriteCardValueOpLog(AppContext& ctx, const CardValueOp& op)
{
    if (!ctx.headOffice().isOpen() && !ctx.pubDm().openHeadOffice()) {
        ctx.prompt().info(QStringLiteral("网络问题,不能连接总店数据库!"));
        return false;
    }
    const QString kind = op.kind == u"GiveCard" ? QStringLiteral("IdCard") : op.kind;
    const LedgerCardTable* table = nullptr;
    for (const LedgerCardTable& t : kLedgerCards) {
        if (kind == QLatin1String(t.kind))
            table = &t;
    }
    if (!table)
        return false;

    Db& ho = ctx.headOffice();
    const Params code{{QStringLiteral("code"), op.cardCode}};
    QSqlQuery card = ho.query(QString::fromLatin1(table->select), code);
    if (!card.next())
        return false;

    const Money value =
        table->hasValue ? Money::fromVariant(card.value(QStringLiteral("CardValue"))) : Money();
    const Money movement = table->hasValue ? op.cardValue : Money();
    const Money points = Money::fromVariant(card.value(QStringLiteral("JiFen")));
    const Dataset& login = ctx.pubDm().qryLogin;
    const bool loggedIn = login.isOpen() && !login.isEmpty();
    const QString hotelId = loggedIn ? login.text(QStringLiteral("HotelID")) : QString();
    const QDateTime now = ctx.clock().now();

    Params row{
        {QStringLiteral("FkHotelID"), EmptyIfNull(card.value(QStringLiteral("HotelID")))},
        {QStringLiteral("HotelID"), EmptyIfNull(hotelId)},
        {QStringLiteral("HotelName"),
         EmptyIfNull(loggedIn ? login.text(QStringLiteral("HotelName")) : QString())},
        {QStringLiteral("MokuanID"), EmptyIfNull(ledgerModule(ctx))},
        {QStringLiteral("CardTypeID"), kind},
        {QStringLiteral("OpTypeFlag"), EmptyIfNull(op.opType)},
        {QStringLiteral("CKSN"), EmptyIfNull(op.billNo)},
        {QStringLiteral("CardCode"), EmptyIfNull(op.cardCode)},
        {QStringLiteral("CardFaceID"), EmptyIfNull(card.value(QStringLiteral("CardName")))},
        {QStringLiteral("ClientName"), EmptyIfNull(card.value(QStringLiteral("HolderName")))},
        {QStringLiteral("CardGroupID"), EmptyIfNull(card.value(QStringLiteral("CardTypeID")))},
        {QStringLiteral("CardGroupName"), EmptyIfNull(card.value(QStringLiteral("CardTypeName")))},
        // The caller's change is booked as given; the value columns follow the card.
        {QStringLiteral("CardValue"), op.cardValue.toSqlValue()},
        {QStringLiteral("JiFenValue"), op.jiFenValue.toSqlValue()},
        {QStringLiteral("OldCardValue"), (value - movement).toSqlValue()},
        {QStringLiteral("NowCardValue"), value.toSqlValue()},
        {QStringLiteral("OldJiFenValue"), (points - op.jiFenValue).toSqlValue()},
        {QStringLiteral("NowJiFenValue"), points.toSqlValue()},
        {QStringLiteral("Operator"), EmptyIfNull(ctx.operatorName())},
        {QStringLiteral("CreateDate"), now.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("CreateTime"), now.toString(QStringLiteral("HH:mm"))},
        {QStringLiteral("CheckoutDate"), EmptyIfNull(op.businessDate)},
        {QStringLiteral("BanCiName"), EmptyIfNull(op.shiftName)},
        {QStringLiteral("Memo"), EmptyIfNull(op.memo)},
    };

    Db::Transaction tx(ho);
    // The key keeps its form (branch, date, time to the millisecond). Another station of
    // the branch may have taken this millisecond: the key is then taken a millisecond
    // later, until the database accepts one.
    bool written = false;
    for (int i = 0; i < 10000 && !written; ++i) {
        row.insert(QStringLiteral("CardOpLsh"), CardOpLshFor(hotelId, now.addMSecs(i)));
        written = ho.exec(QString::fromLatin1(kLedgerInsert), row) == 1;
    }
    if (!written)
        throw DbError(QStringLiteral("no free card ledger key for %1").arg(op.cardCode));
    ho.exec(QString::fromLatin1(table->stamp),
            {{QStringLiteral("d"), now.toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("code"), op.cardCode}});
    tx.commit();
    return true;
}

} // namespace korvane
