/*
 * Reads, adds up and writes the payment rows of a party bill in CY_CheckOutDetail. Lists of rows
 * come through recordsRead, which turns each database row into a CheckoutDetailRow, and the sums
 * and the payment summary are worked out from those lists rather than in SQL. To write, a caller
 * takes a prefilled row from newRow, adds the payment kind and amount, and passes it to
 * appendDetail. stampCheckoutNumber later replaces CKSN on the bill's rows, and detailsByCheckout
 * then finds them by that number. The class opens no transaction itself and keeps only a reference
 * to the Db, which must outlive it.
 */
#include "CheckoutRecords.h"
#include "services/TextServices.h"

#include "app/AppContext.h"
#include "db/Db.h"
#include "services/Guid.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// Shared by the SELECT and the INSERT. The VALUES list in appendDetail is matched to it by
// position, so a column added or moved here must be added or moved there too.
const char* const kRecordsColumns =
    "CheckOutDetailID, HotelID, MokuanID, RoomDetailSN, KTSN, CKSN, Operator, CheckTypeID, "
    "CheckTypeName, ToRmbRate, VipType, VipID, BankLsh, RealMoney, YSDH, KeyOperator, "
    "CheckDate, CheckoutTime, RiceMarketName, isGzCheck, GzCheckMoney, GzCheckDate, "
    "GzCheckOperator, CurPosName, Memo, isTransfer, isBackup, isHideBill, VipPriorValue, "
    "VipNextValue, BillJiFen, AttachVipID";

// Fields are fetched by column name, so the order of the SELECT does not matter here. isTransfer,
// isBackup and isHideBill are selected but have no member in the row.
CheckoutDetailRow recordsRowFrom(const QSqlQuery& q)
{
    CheckoutDetailRow r;
    auto s = [&q](const char* f) { return q.value(QLatin1String(f)).toString(); };
    auto m = [&q](const char* f) { return Money::fromVariant(q.value(QLatin1String(f))); };
    r.id = s("CheckOutDetailID");
    r.hotelId = s("HotelID");
    r.mokuanId = s("MokuanID");
    r.roomDetailSn = s("RoomDetailSN");
    r.ktsn = s("KTSN");
    r.cksn = s("CKSN");
    r.operatorName = s("Operator");
    r.checkTypeId = s("CheckTypeID");
    r.checkTypeName = s("CheckTypeName");
    // A row without a rate counts at face value: 50.00 with a NULL rate adds 50.00 to the sums.
    r.toRmbRate =
        q.value(QStringLiteral("ToRmbRate")).isNull() ? Money::fromInt(1) : m("ToRmbRate");
    r.vipType = s("VipType");
    r.vipId = s("VipID");
    r.bankLsh = s("BankLsh");
    r.realMoney = m("RealMoney");
    r.ysdh = s("YSDH");
    r.keyOperator = s("KeyOperator");
    r.checkDate = s("CheckDate");
    r.checkoutTime = s("CheckoutTime");
    r.riceMarketName = s("RiceMarketName");
    r.isGzCheck = s("isGzCheck");
    r.gzCheckMoney = m("GzCheckMoney");
    r.gzCheckDate = s("GzCheckDate");
    r.gzCheckOperator = s("GzCheckOperator");
    r.curPosName = s("CurPosName");
    r.memo = s("Memo");
    r.vipPriorValue = m("VipPriorValue");
    r.vipNextValue = m("VipNextValue");
    r.billJiFen = m("BillJiFen");
    r.attachVipId = s("AttachVipID");
    return r;
}

// The condition goes into the SQL text as it stands, so it must be fixed text with named
// placeholders and the values belong in params. CheckoutTime only goes down to the minute; rows of
// the same minute are ordered by YSDH, then by key.
QList<CheckoutDetailRow> recordsRead(Db& db, const QString& where, const Params& params)
{
    QList<CheckoutDetailRow> rows;
    // On the connection's prepared statement: the settlement reads a bill's payments.
    db.eachRow(QStringLiteral("SELECT %1 FROM CY_CheckOutDetail WHERE %2 ORDER BY "
                              "CheckoutTime, YSDH, CheckOutDetailID")
                   .arg(QLatin1String(kRecordsColumns), where),
               params, [&](const QSqlQuery& q) { rows << recordsRowFrom(q); });
    return rows;
}

// Each row is converted before it is added: 100.00 at rate 1 and 50.00 at rate 0.5 give 125.00. An
// empty list gives the starting value of Money.
Money recordsSumBase(const QList<CheckoutDetailRow>& rows)
{
    Money sum;
    for (const CheckoutDetailRow& r : rows)
        sum += r.baseMoney();
    return sum;
}

} // namespace

CheckoutRecords::CheckoutRecords(Db& branch) : m_db(branch) {}

// Only fills a row in memory. The key, the payment kind and the amount are left to the caller, and
// the rate stays at 1 unless the caller sets it.
CheckoutDetailRow CheckoutRecords::newRow(AppContext& ctx, const QString& ktsn, const QString& tag,
                                          const QString& businessDate, const QString& shiftName)
{
    CheckoutDetailRow r;
    const Dataset& login = ctx.pubDm().qryLogin;
    // Without a logged-in row the hotel stays empty; the row is still returned.
    if (login.isOpen() && !login.isEmpty())
        r.hotelId = login.text(QStringLiteral("HotelID"));
    r.mokuanId = ctx.moduleCode();
    // The module code set above is the fallback. It is replaced only when the data modules exist
    // and the open configuration has a row with a MokuanID that is not empty.
    if (ctx.hasDataModules()) {
        const Dataset& config = ctx.cyDm().qrySys_Config;
        if (config.isOpen() && !config.isEmpty() &&
            !config.text(QStringLiteral("MokuanID")).isEmpty())
            r.mokuanId = config.text(QStringLiteral("MokuanID"));
    }
    r.roomDetailSn = tag;
    r.ktsn = ktsn;
    r.cksn = ktsn;
    r.operatorName = ctx.operatorName();
    r.checkDate = businessDate;
    r.riceMarketName = shiftName;
    r.curPosName = ctx.machineName();
    // One clock reading serves both the time and the receipt number; two readings could fall on
    // either side of a minute and disagree.
    const QDateTime now = ctx.clock().now();
    r.checkoutTime = momentText(now);
    r.ysdh = receiptStamp(now);
    return r;
}

// The row is taken by value, so a key created here never shows up in the caller's copy; use the
// returned key.
QString CheckoutRecords::appendDetail(CheckoutDetailRow r)
{
    // Money without its business day or shift would be missing from the shift handover.
    if (r.checkDate.trimmed().isEmpty() || r.riceMarketName.trimmed().isEmpty())
        throw DbError(QStringLiteral("收款记录缺少营业日期或班次,不能保存!"));
    // A key set beforehand is kept, so a caller can choose it first and later ask hasDetail
    // whether the row was stored.
    if (r.id.isEmpty())
        r.id = NewGuidKey();
    // The three literal 'n' values fill isTransfer, isBackup and isHideBill. An empty isGzCheck is
    // also stored as 'n'.
    m_db.exec(
        QStringLiteral("INSERT INTO CY_CheckOutDetail (%1) VALUES (:id, :HotelID, "
                       ":MokuanID, :RoomDetailSN, :KTSN, :CKSN, :Operator, :CheckTypeID, "
                       ":CheckTypeName, :ToRmbRate, :VipType, :VipID, :BankLsh, "
                       ":RealMoney, :YSDH, :KeyOperator, :CheckDate, :CheckoutTime, "
                       ":RiceMarketName, :isGzCheck, :GzCheckMoney, :GzCheckDate, "
                       ":GzCheckOperator, :CurPosName, :Memo, 'n', 'n', 'n', "
                       ":VipPriorValue, :VipNextValue, :BillJiFen, :AttachVipID)")
            .arg(QLatin1String(kRecordsColumns)),
        {{QStringLiteral("id"), r.id},
         {QStringLiteral("HotelID"), EmptyIfNull(r.hotelId)},
         {QStringLiteral("MokuanID"), EmptyIfNull(r.mokuanId)},
         {QStringLiteral("RoomDetailSN"), EmptyIfNull(r.roomDetailSn)},
         {QStringLiteral("KTSN"), EmptyIfNull(r.ktsn)},
         {QStringLiteral("CKSN"), EmptyIfNull(r.cksn)},
         {QStringLiteral("Operator"), EmptyIfNull(r.operatorName)},
         {QStringLiteral("CheckTypeID"), EmptyIfNull(r.checkTypeId)},
         {QStringLiteral("CheckTypeName"), EmptyIfNull(r.checkTypeName)},
         {QStringLiteral("ToRmbRate"), r.toRmbRate.toSqlValue()},
         {QStringLiteral("VipType"), EmptyIfNull(r.vipType)},
         {QStringLiteral("VipID"), EmptyIfNull(r.vipId)},
         {QStringLiteral("BankLsh"), EmptyIfNull(r.bankLsh)},
         {QStringLiteral("RealMoney"), r.realMoney.toSqlValue()},
         {QStringLiteral("YSDH"), EmptyIfNull(r.ysdh)},
         {QStringLiteral("KeyOperator"), EmptyIfNull(r.keyOperator)},
         {QStringLiteral("CheckDate"), EmptyIfNull(r.checkDate)},
         {QStringLiteral("CheckoutTime"), EmptyIfNull(r.checkoutTime)},
         {QStringLiteral("RiceMarketName"), EmptyIfNull(r.riceMarketName)},
         {QStringLiteral("isGzCheck"), r.isGzCheck.isEmpty() ? QStringLiteral("n") : r.isGzCheck},
         {QStringLiteral("GzCheckMoney"), r.gzCheckMoney.toSqlValue()},
         {QStringLiteral("GzCheckDate"), EmptyIfNull(r.gzCheckDate)},
         {QStringLiteral("GzCheckOperator"), EmptyIfNull(r.gzCheckOperator)},
         {QStringLiteral("CurPosName"), EmptyIfNull(r.curPosName)},
         {QStringLiteral("Memo"), EmptyIfNull(r.memo)},
         {QStringLiteral("VipPriorValue"), r.vipPriorValue.toSqlValue()},
         {QStringLiteral("VipNextValue"), r.vipNextValue.toSqlValue()},
         {QStringLiteral("BillJiFen"), r.billJiFen.toSqlValue()},
         {QStringLiteral("AttachVipID"), EmptyIfNull(r.attachVipId)}});
    return r.id;
}

bool CheckoutRecords::hasDetail(const QString& id) const
{
    return m_db.scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM CY_CheckOutDetail WHERE CheckOutDetailID = :id"),
                       {{QStringLiteral("id"), id}})
               .toInt() > 0;
}

// An unknown key gives nullopt rather than a blank row.
std::optional<CheckoutDetailRow> CheckoutRecords::detail(const QString& id) const
{
    const QList<CheckoutDetailRow> rows =
        recordsRead(m_db, QStringLiteral("CheckOutDetailID = :id"), {{QStringLiteral("id"), id}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Finds the rows before and after settlement alike, because the stamp changes CKSN and leaves KTSN
// alone.
QList<CheckoutDetailRow> CheckoutRecords::details(const QString& ktsn) const
{
    return recordsRead(m_db, QStringLiteral("KTSN = :k"), {{QStringLiteral("k"), ktsn}});
}

QList<CheckoutDetailRow> CheckoutRecords::detailsByCheckout(const QString& cksn) const
{
    return recordsRead(m_db, QStringLiteral("CKSN = :c"), {{QStringLiteral("c"), cksn}});
}

Money CheckoutRecords::receivedMoney(const QString& ktsn) const
{
    return recordsSumBase(details(ktsn));
}

// Payments taken on another tag of the same bill are not counted.
Money CheckoutRecords::receivedMoneyForTag(const QString& ktsn, const QString& tag) const
{
    return recordsSumBase(recordsRead(m_db, QStringLiteral("KTSN = :k AND RoomDetailSN = :t"),
                                      {{QStringLiteral("k"), ktsn}, {QStringLiteral("t"), tag}}));
}

QString CheckoutRecords::paymentSummary(const QString& ktsn, int width) const
{
    return paymentSummaryOf(details(ktsn), width);
}

// Works on rows already read, so a caller holding the list needs no second query.
QString CheckoutRecords::paymentSummaryOf(const QList<CheckoutDetailRow>& rows, int width)
{
    QStringList parts;
    for (const CheckoutDetailRow& r : rows) {
        // The amount is shown in the payment kind's own currency, not converted to base currency
        // as in the sums.
        QString part = r.checkTypeName + u':' + r.realMoney.toString(2);
        // A stored-value card 8001 left with 150.00 adds "(卡号8001 余额150.00)"; another card type
        // adds only the number. A card number with an empty vipType is not shown.
        if (r.vipType == u"IdCard" && !r.vipId.isEmpty())
            part += QStringLiteral("(卡号%1 余额%2)").arg(r.vipId, r.vipNextValue.toString(2));
        else if (!r.vipType.isEmpty() && !r.vipId.isEmpty())
            part += QStringLiteral("(卡号%1)").arg(r.vipId);
        parts << part;
    }
    // The cut counts characters, so it may fall in the middle of the last entry.
    return parts.join(u' ').left(width);
}

// Selects by KTSN, so a second call overwrites an earlier checkout number on the same rows.
int CheckoutRecords::stampCheckoutNumber(const QString& ktsn, const QString& cksn)
{
    return m_db.exec(QStringLiteral("UPDATE CY_CheckOutDetail SET CKSN = :c WHERE KTSN = :k"),
                     {{QStringLiteral("c"), cksn}, {QStringLiteral("k"), ktsn}});
}

// Fifteen digits: six for the day, then the time to the millisecond, so 14:07:09.042 ends in
// 140709042.
QString CheckoutRecords::receiptStamp(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyMMdd")) + at.toString(QStringLiteral("HHmmsszzz"));
}

QString CheckoutRecords::momentText(const QDateTime& at)
{
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace korvane
