/*
 * Maps each card kind to the head-office table and columns that hold it, and uses that map both to
 * read a card and to write its movements to HY_CardValueOpLog. A CardLedgerRow carries the data
 * through: the caller sets the movement, FillLedgerRowFromCard adds what the card row says now,
 * and AppendCardLedgerRow settles the key and hands the row to InsertCardLedgerRow. The insert
 * works the "before" figures out backwards from the "now" figures, so the row must hold the values
 * as they stand after the movement.
 */
#include "CardKinds.h"
#include "CardValueOpLog.h"
#include "TextServices.h"

#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// These names are pasted into SQL text, not bound, so they have to stay constants. GuaZhang uses
// WldwID both as its key and as its face name.
const CardKindTable kCardKinds[] = {
    {"IdCard", "HY_Member", "MemberID", "CardName", "MemberName", "SumMoney", "MemberPassword"},
    {"JiFenCard", "HY_JFAgioCardDetail", "CardCode", "CardName", "ClientName", nullptr,
     "CardPassword"},
    {"JiCiCard", "HY_JiCiCardDetail", "CardCode", "CardName", "ClientName", "CanXfTimes",
     "CardPassword"},
    {"GuaZhang", "HY_QianYueKF", "WldwID", "WldwID", "UnitName", "GuazhangMoney", nullptr},
};

// Every ledger column a writer fills, with what it holds when the movement does not say.
struct LedgerColumn {
    const char* name;
    // Also decides what CardLedgerRow::extra may set: a column with a default can be overridden
    // there, a nullptr column cannot.
    const char* fixed; // nullptr: bound from the row
};
// Drives both the INSERT text and the defaults. A column added here with nullptr also needs its
// own p.insert in InsertCardLedgerRow, or its placeholder is left without a value.
const LedgerColumn kLedgerColumns[] = {
    {"CardOpLsh", nullptr},   {"FkHotelID", nullptr},     {"HotelID", nullptr},
    {"HotelName", nullptr},   {"MokuanID", nullptr},      {"CardTypeID", nullptr},
    {"OpTypeFlag", nullptr},  {"CKSN", nullptr},          {"CardCode", nullptr},
    {"CardFaceID", nullptr},  {"ClientName", nullptr},    {"CardGroupID", nullptr},
    {"CardGroupName", nullptr}, {"CardValue", nullptr},   {"JiFenValue", nullptr},
    {"OldCardValue", nullptr}, {"NowCardValue", nullptr}, {"OldJiFenValue", nullptr},
    {"NowJiFenValue", nullptr}, {"ZsCardValue", nullptr}, {"Operator", nullptr},
    {"CreateDate", nullptr},  {"CreateTime", nullptr},    {"CheckoutDate", nullptr},
    {"BanCiName", nullptr},   {"Memo", nullptr},          {"GzCheckMoney", "0"},
    {"SaleTcMoney", "0"},     {"ToRmbRate", "1"},         {"isAudit", "y"},
    {"isChoiced", "y"},       {"isTransfer", "n"},        {"isGzCheck", "n"},
    {"isInvoice", "n"},       {"isSend", "n"},            {"isBackup", "n"},
    {"AccountID", ""},        {"AccountName", ""},        {"CheckTypeID", ""},
    {"CheckTypeName", ""},    {"KeMuID", ""},             {"KeMuName", ""},
    {"ZhaiYaoID", ""},        {"ZhaiYaoName", ""},        {"GzCheckDate", ""},
    {"GzCheckOperator", ""},  {"SalerCode", ""},          {"SalerName", ""},
    {"Auditor", ""},          {"AuditDate", ""},          {"CheckTypeEnID", ""},
    {"CheckGroupID", ""},     {"CheckGroupName", ""},     {"BankCardCode", ""},
    {"EndDate", ""},
};

// Each name serves twice, as the column and as its placeholder (Memo gives "Memo" and ":Memo"), so
// parameters must be inserted under exactly the spelling in kLedgerColumns.
QString ledgerInsertSql()
{
    QStringList cols, marks;
    for (const LedgerColumn& c : kLedgerColumns) {
        cols << QLatin1String(c.name);
        marks << u':' + QLatin1String(c.name);
    }
    return QStringLiteral("INSERT INTO HY_CardValueOpLog (%1) VALUES (%2)")
        .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

} // namespace

const CardKindTable* CardKindTableFor(const QString& kind)
{
    // The match is case-sensitive, and GiveCard is the only alias.
    const QString k = kind == u"GiveCard" ? QStringLiteral("IdCard") : kind;
    for (const CardKindTable& t : kCardKinds) {
        if (k == QLatin1String(t.kind))
            return &t;
    }
    return nullptr;
}

// The aliases give every kind the same result columns, so one reader serves them all. For GuaZhang
// the value comes from GuazhangMoney; for JiFenCard, which has no value column, the literal 0 is
// selected.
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
    // Inside a transaction the row is locked, so another station cannot move the card between this
    // read and the ledger row built from it.
    QSqlQuery card = ho.inTransaction() ? ho.selectForUpdate(sql, code) : ho.query(sql, code);
    if (!card.next())
        return false;
    // The card's own HotelID goes to fkHotelId; row.hotelId, which the ledger key is built from,
    // stays as the caller set it.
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
    // Order matters: defaults first, then the extras that may replace them, then the row's own
    // fields.
    Params p;
    for (const LedgerColumn& c : kLedgerColumns) {
        if (c.fixed)
            p.insert(QLatin1String(c.name), QString::fromLatin1(c.fixed));
    }
    // Names match without regard to case but are stored in the table's spelling, so "kemuid"
    // replaces the KeMuID default instead of adding a parameter no placeholder uses.
    for (auto it = row.extra.begin(); it != row.extra.end(); ++it) {
        bool known = false;
        for (const LedgerColumn& c : kLedgerColumns)
            known = known || (c.fixed && it.key().compare(QLatin1String(c.name),
                                                          Qt::CaseInsensitive) == 0);
        // Raised before any SQL runs. It also refuses real columns bound from the row, such as
        // CardValue, so an extra cannot contradict the row's fields.
        if (!known)
            throw DbError(QStringLiteral("%1 is not a ledger column a movement may set")
                              .arg(it.key()));
        for (const LedgerColumn& c : kLedgerColumns) {
            if (it.key().compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                p.insert(QLatin1String(c.name), it.value().isNull() ? QVariant(QString())
                                                                     : it.value());
        }
    }
    p.insert(QStringLiteral("CardOpLsh"), row.key);
    p.insert(QStringLiteral("FkHotelID"), EmptyIfNull(row.fkHotelId));
    p.insert(QStringLiteral("HotelID"), EmptyIfNull(row.hotelId));
    p.insert(QStringLiteral("HotelName"), EmptyIfNull(row.hotelName));
    p.insert(QStringLiteral("MokuanID"), EmptyIfNull(row.mokuanId));
    // GiveCard is therefore stored as IdCard. A kind without a table is stored as given, and its
    // OldCardValue equals NowCardValue.
    p.insert(QStringLiteral("CardTypeID"), t ? QString::fromLatin1(t->kind) : EmptyIfNull(row.kind));
    p.insert(QStringLiteral("OpTypeFlag"), EmptyIfNull(row.opType));
    p.insert(QStringLiteral("CKSN"), EmptyIfNull(row.billNo));
    p.insert(QStringLiteral("CardCode"), EmptyIfNull(row.cardCode));
    p.insert(QStringLiteral("CardFaceID"), EmptyIfNull(row.faceName));
    p.insert(QStringLiteral("ClientName"), EmptyIfNull(row.holderName));
    p.insert(QStringLiteral("CardGroupID"), EmptyIfNull(row.groupId));
    p.insert(QStringLiteral("CardGroupName"), EmptyIfNull(row.groupName));
    p.insert(QStringLiteral("CardValue"), row.cardValue.toSqlValue());
    p.insert(QStringLiteral("JiFenValue"), row.jiFenValue.toSqlValue());
    // A payment of 30 that leaves 70 on an IdCard has cardValue -30, so the old value is 70 -
    // (-30) = 100.
    p.insert(QStringLiteral("OldCardValue"), (row.nowCardValue - movement).toSqlValue());
    p.insert(QStringLiteral("NowCardValue"), row.nowCardValue.toSqlValue());
    p.insert(QStringLiteral("OldJiFenValue"), (row.nowJiFenValue - row.jiFenValue).toSqlValue());
    p.insert(QStringLiteral("NowJiFenValue"), row.nowJiFenValue.toSqlValue());
    p.insert(QStringLiteral("ZsCardValue"), row.bonus.toSqlValue());
    p.insert(QStringLiteral("Operator"), EmptyIfNull(row.operatorName));
    p.insert(QStringLiteral("CreateDate"), EmptyIfNull(row.createDate));
    p.insert(QStringLiteral("CreateTime"), EmptyIfNull(row.createTime));
    p.insert(QStringLiteral("CheckoutDate"), EmptyIfNull(row.businessDate));
    p.insert(QStringLiteral("BanCiName"), EmptyIfNull(row.shiftName));
    p.insert(QStringLiteral("Memo"), EmptyIfNull(row.memo));
    QString sql = ledgerInsertSql();
    // With the clause, a taken key affects 0 rows and the result is false; without it, the same
    // conflict raises.
    if (taken == LedgerKeyTaken::Skip)
        sql += QStringLiteral(" ON CONFLICT DO NOTHING");
    return ho.exec(sql, p) == 1;
}

QString AppendCardLedgerRow(Db& ho, CardLedgerRow& row, const QDateTime& at)
{
    if (!row.key.isEmpty()) {
        InsertCardLedgerRow(ho, row, LedgerKeyTaken::Raise);
        return row.key;
    }
    // The key keeps its form (branch, date, time to the millisecond). Another station of
    // the branch may have taken this millisecond: the key is then taken a millisecond
    // later, until the database accepts one.
    for (int i = 0; i < 10000; ++i) {
        // The shift carries over normally: an attempt at 10:00:00.999 is followed by 10:00:01.000.
        // The 10000 tries cover just under ten seconds, and the row's createDate and createTime
        // are not shifted.
        row.key = CardOpLshFor(row.hotelId, at.addMSecs(i));
        // Skip is needed here because a raised duplicate would doom an open transaction and end
        // the retries.
        if (InsertCardLedgerRow(ho, row, LedgerKeyTaken::Skip))
            return row.key;
    }
    // Leaves no unwritten key behind; a later call with this row would otherwise take it for a
    // document's key.
    row.key.clear();
    throw DbError(QStringLiteral("no free card ledger key for %1").arg(row.cardCode));
}

} // namespace korvane
