/*
 * Turns the card rules kept in the database into amounts, and maintains the rows behind them. A
 * tier is looked up by threshold for a given amount, and its rate and fixed sum then give the
 * credited money or the commission. Tiers, discounts and settings are read and written through the
 * branch connection, while the card types themselves live on the head office, so creating or
 * deleting a type involves both databases. The functions share no state beyond those connections,
 * and a row can be checked for out-of-range values before it is stored.
 */
#include "CardTypeRules.h"

#include "db/Dataset.h"
#include "db/Db.h"
#include "services/DataServices.h"
#include "services/SerialNumbers.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace korvane::members {

namespace {

// The item and goods tables say by one flag per module whether an item is sold there;
// a module without such a flag (and KF, which keeps no discounts) gets no rows.
const char* const kModuleFlags[][2] = {{"CY", "isInCY"}, {"HT", "isInHT"},   {"YH", "isInYH"},
                                       {"QP", "isInQP"}, {"SN", "isInSN"},   {"MZ", "isInMZ"},
                                       {"DT", "isInDT"}, {"JSF", "isInJSF"}, {"XMB", "isInXMB"}};

// The result is put into SQL text as a column name, so it comes only from the fixed table above
// and never from the module code itself. A module that should receive discount rows needs an entry
// there; otherwise null makes the sync skip it.
const char* moduleFlag(const QString& module)
{
    for (const auto& m : kModuleFlags) {
        if (module == QLatin1String(m[0]))
            return m[1];
    }
    return nullptr;
}

// Reads by position, so both tier queries must select key, threshold, rate and fixed sum in that
// order. Without a row the default Tier goes back, and callers test found before using it.
Tier tierFrom(QSqlQuery& q)
{
    Tier t;
    if (q.next()) {
        t.found = true;
        t.key = q.value(0).toString();
        t.endMoney = Money::fromVariant(q.value(1));
        t.rate = Money::fromVariant(q.value(2));
        t.money = Money::fromVariant(q.value(3));
    }
    q.finish();
    return t;
}

} // namespace

// The highest threshold not above the amount wins: with tiers at 100, 500 and 1000, an amount of
// 700 gets the 500 tier. Equal thresholds are settled by the lowest OpLsh, so the choice is
// repeatable. A negative amount gets no tier.
Tier BonusTierFor(Db& branch, const QString& cardTypeId, Money amount)
{
    if (amount < Money())
        return {};
    // The added 0.00005 is half a unit of the fourth decimal, so a threshold stored as 500.00003
    // still counts as reached by 500.
    QSqlQuery q = branch.query(
        QStringLiteral("SELECT OpLsh, EndMoney, ZsRate, ZsMoney FROM HY_ZsCardValeRate WHERE "
                       "CardTypeID = :t AND EndMoney <= CAST(:a AS NUMERIC(18,4)) + 0.00005 "
                       "ORDER BY EndMoney DESC, OpLsh LIMIT 1"),
        {{QStringLiteral("t"), cardTypeId}, {QStringLiteral("a"), amount.toSqlValue()}});
    return tierFrom(q);
}

// The rate applies to the whole amount, not just to the part above the threshold. With a rate of
// 0.1 and a fixed sum of 20, a top-up of 500 credits 500 + 20 + 50 = 570.
Money CreditedForTopUp(Db& branch, const QString& cardTypeId, Money amount)
{
    const Tier t = BonusTierFor(branch, cardTypeId, amount);
    return t.found ? amount + t.money + amount.times(t.rate) : amount;
}

// Picks its tier as BonusTierFor does, but the table is not divided by card type, so one scale
// serves them all.
Tier CommissionTierFor(Db& branch, Money amount)
{
    if (amount < Money())
        return {};
    QSqlQuery q = branch.query(
        QStringLiteral("SELECT OpLsh, EndMoney, TcRate, TcMoney FROM HY_CardSaleTcRate WHERE "
                       "EndMoney <= CAST(:a AS NUMERIC(18,4)) + 0.00005 ORDER BY EndMoney DESC, "
                       "OpLsh LIMIT 1"),
        {{QStringLiteral("a"), amount.toSqlValue()}});
    return tierFrom(q);
}

// Yields the commission alone, without the amount: 1000 at a rate of 0.02 with a fixed sum of 5
// gives 25. Below the lowest threshold it is zero.
Money CommissionFor(Db& branch, Money amount)
{
    const Tier t = CommissionTierFor(branch, amount);
    return t.found ? t.money + amount.times(t.rate) : Money();
}

QStringList CardTypeIds(Db& ho)
{
    QStringList ids;
    QSqlQuery q = ho.query(
        QStringLiteral("SELECT CardTypeID FROM HY_CardType ORDER BY ShowOrder, CardTypeID"));
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

// Adds missing discount rows with ItemAgio 1 and isStop 'n'. For rows already there, the conflict
// branch leaves those two columns alone, so discounts set by hand survive a repeated sync while
// names and the hotel are refreshed. Rows of categories that no longer qualify are not removed.
int SyncCardTypeDiscounts(Db& branch, const QStringList& cardTypeIds, const QString& hotelId)
{
    // Without a type the derived table would have no SELECT in it and the statement would not
    // parse.
    if (cardTypeIds.isEmpty())
        return 0;
    // The card types live on the head office: they come in as a derived table of bound
    // values, so each module and kind of category is one statement for all types.
    QStringList typeRows;
    Params types;
    // Two types give the placeholders :t0 and :t1, which cannot clash with :m, :f and :h bound
    // further down.
    for (int i = 0; i < cardTypeIds.size(); ++i) {
        const QString p = QStringLiteral("t%1").arg(i);
        typeRows << QStringLiteral("SELECT CAST(:%1 AS VARCHAR(32)) AS CardTypeID").arg(p);
        types.insert(p, cardTypeIds[i]);
    }
    const QString typeTable = typeRows.join(QStringLiteral(" UNION ALL "));
    // Rows are written in key order, so two back offices syncing at once take them in
    // the same order and the second merely finds them there.
    const QString upsert = QStringLiteral(
        "INSERT INTO HY_CardTypeAgio (CardTypeID, MokuanID, ItemTypeFalg, ItemTypeID, "
        "ItemTypeName, ItemAgio, isStop, HotelID, isTransfer, isBackup) SELECT T.CardTypeID, "
        ":m, :f, C.Code, C.Name, 1, 'n', :h, 'n', 'n' FROM (%1) T, (%2) C WHERE 1 = 1 ORDER BY "
        "T.CardTypeID, C.Code ON CONFLICT (CardTypeID, MokuanID, ItemTypeFalg, ItemTypeID) DO "
        "UPDATE SET ItemTypeName = excluded.ItemTypeName, HotelID = excluded.HotelID, "
        "isTransfer = 'n', isBackup = 'n'");
    // One transaction spans all modules, so the commit at the end makes their rows permanent
    // together.
    Db::Transaction tx(branch);
    QSqlQuery modules = branch.query(
        QStringLiteral("SELECT BusinessType FROM Sys_BuziType WHERE isMokuan = 'm' AND isStop = "
                       "'n' ORDER BY BusinessType"));
    // The codes are collected and the query finished first, so no result set is still being read
    // on this connection when the upserts run.
    QStringList codes;
    while (modules.next())
        codes << modules.value(0).toString();
    modules.finish();
    int written = 0;
    for (const QString& module : codes) {
        const char* flag = module == u"KF" ? nullptr : moduleFlag(module);
        if (!flag)
            continue;
        const QString f = QLatin1String(flag);
        // A category counts for a module once at least one of its items carries the module's flag.
        // Grouping by code with MAX of the name gives one row per code, so a code listed under two
        // names cannot produce the same key twice. The goods query below works the same way.
        const QString dishes =
            QStringLiteral("SELECT DishTypeSN AS Code, MAX(DishTypeName) AS Name FROM CY_DishType "
                           "D WHERE EXISTS (SELECT 1 FROM CY_DishDetail I WHERE I.DishTypeSN = "
                           "D.DishTypeSN AND I.%1 = 'y') GROUP BY DishTypeSN")
                .arg(f);
        const QString goods =
            QStringLiteral("SELECT GoodsTypeID AS Code, MAX(GoodsTypeName) AS Name FROM "
                           "CK_GoodsType G WHERE TypeFlag = 'YJL' AND LENGTH(GoodsTypeID) = 8 AND "
                           "EXISTS (SELECT 1 FROM CK_Goods I WHERE I.GoodsTypeID = G.GoodsTypeID "
                           "AND I.%1 = 'y') GROUP BY GoodsTypeID")
                .arg(f);
        for (const auto& [kind, categories] :
             {std::pair{QStringLiteral("NOR"), dishes}, std::pair{QStringLiteral("WAT"), goods}}) {
            Params p = types;
            p.insert(QStringLiteral("m"), module);
            p.insert(QStringLiteral("f"), kind);
            p.insert(QStringLiteral("h"), hotelId);
            // The two-argument arg fills both places in one pass, so the inserted SQL is not
            // itself searched for place markers.
            written += branch.exec(upsert.arg(typeTable, categories), p);
        }
    }
    tx.commit();
    return written;
}

void DeleteCardType(Db& branch, Db& ho, const QString& cardTypeId)
{
    const Params p{{QStringLiteral("t"), cardTypeId}};
    // Both transactions stay open until every delete went through; the head office, whose
    // row is the type itself, commits first, and is put back should the branch fail then.
    Db::Transaction bt(branch);
    for (const char* table : {"HY_ZsCardValeRate", "HY_CardTypeItem", "HY_CardTypeAgio"})
        branch.exec(QStringLiteral("DELETE FROM %1 WHERE CardTypeID = :t")
                        .arg(QLatin1String(table)),
                    p);
    // The whole row, every column as it stands, for the give-back.
    QSqlRecord kept;
    {
        // The inner block ends the head-office transaction before the branch commits. Reading the
        // row for update first keeps the copy the same as what is deleted. If the type does not
        // exist, kept stays empty and nothing is put back later.
        Db::Transaction ht(ho);
        QSqlQuery q = ho.selectForUpdate(
            QStringLiteral("SELECT * FROM HY_CardType WHERE CardTypeID = :t"), p);
        if (q.next())
            kept = q.record();
        q.finish();
        ho.exec(QStringLiteral("DELETE FROM HY_CardType WHERE CardTypeID = :t"), p);
        ht.commit();
    }
    try {
        bt.commit();
    } catch (const DbError& e) {
        // Logged before the row is put back, so the branch's error is on record even if the insert
        // below throws as well.
        LogCaughtError(QStringLiteral("deleting the rules of card type %1").arg(cardTypeId), e);
        if (!kept.isEmpty()) {
            // column names come from the table's own record, never from input
            QStringList columns, values;
            Params row;
            // Placeholders are numbered rather than named after columns: the first two columns
            // become :c0 and :c1, in the same order in both lists.
            for (int i = 0; i < kept.count(); ++i) {
                const QString name = QStringLiteral("c%1").arg(i);
                columns << kept.fieldName(i);
                values << u':' + name;
                row.insert(name, kept.value(i));
            }
            ho.exec(QStringLiteral("INSERT INTO HY_CardType (%1) VALUES (%2)")
                        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                    row);
        }
        // The caller still learns that the deletion failed, although the type is back.
        throw;
    }
}

// Serials are drawn on the branch but type ids are stored on the head office, so a drawn number
// may already be taken there; the loop draws again until HY_CardType has no such id.
QString FreeCardTypeId(Db& branch, Db& ho, const QDate& today)
{
    for (int i = 0; i < 10000; ++i) {
        const QString id = nextSerial(branch, QStringLiteral("SYS"), today, 4);
        if (!ho.scalar(QStringLiteral("SELECT 1 FROM HY_CardType WHERE CardTypeID = :t"),
                       {{QStringLiteral("t"), id}})
                 .isValid())
            return id;
    }
    throw DbError(QStringLiteral("no free card type number today"));
}

// The key is the time of day to the millisecond, moved on by one while it is taken. QTime wraps at
// midnight, so 235959999 is followed by 000000000, and the limit of 86400000 tries covers every
// millisecond of a day once.
QString FreeTierKey(Db& branch, const QTime& now)
{
    for (int i = 0; i < 86400000; ++i) {
        const QString key = now.addMSecs(i).toString(QStringLiteral("HHmmsszzz"));
        if (!branch.scalar(QStringLiteral("SELECT 1 FROM HY_ZsCardValeRate WHERE OpLsh = :k"),
                           {{QStringLiteral("k"), key}})
                 .isValid())
            return key;
    }
    throw DbError(QStringLiteral("no free bonus tier key"));
}

// Takes the settings out of the dataset as plain values, so CopyCardRuleBaseline can write them to
// a branch without needing the dataset.
CardRuleBaseline CardRuleBaseline::of(const Dataset& config)
{
    CardRuleBaseline b;
    b.isJiFenNorm = config.text(QStringLiteral("isJiFenNorm"));
    b.isGiftsNorm = config.text(QStringLiteral("isGiftsNorm"));
    b.isGdJiFenNorm = config.text(QStringLiteral("isGdJiFenNorm"));
    b.isEmpTxTcOne = config.text(QStringLiteral("isEmpTxTcOne"));
    b.jiFenPercent = config.money(QStringLiteral("JiFenPercent"));
    b.giftsNormPercent = config.money(QStringLiteral("GiftsNormPercent"));
    b.gdJiFenPercent = config.money(QStringLiteral("GdJiFenPercent"));
    return b;
}

// There is no WHERE, so every row of the branch's CY_Config receives the values. A setting added
// to the baseline must be added here and in CardRuleBaseline::of alike.
int CopyCardRuleBaseline(Db& branch, const CardRuleBaseline& b)
{
    return branch.exec(
        QStringLiteral("UPDATE CY_Config SET isJiFenNorm = :a, isGiftsNorm = :b, isGdJiFenNorm = "
                       ":c, isEmpTxTcOne = :d, JiFenPercent = :e, GiftsNormPercent = :f, "
                       "GdJiFenPercent = :g"),
        {{QStringLiteral("a"), b.isJiFenNorm},
         {QStringLiteral("b"), b.isGiftsNorm},
         {QStringLiteral("c"), b.isGdJiFenNorm},
         {QStringLiteral("d"), b.isEmpTxTcOne},
         {QStringLiteral("e"), b.jiFenPercent.toSqlValue()},
         {QStringLiteral("f"), b.giftsNormPercent.toSqlValue()},
         {QStringLiteral("g"), b.gdJiFenPercent.toSqlValue()}});
}

// Returns the text for the first rule broken, or an empty string when the row passes. A table not
// named here passes unchecked.
QString RuleRowProblem(const QString& table, const Dataset& row)
{
    const auto is = [&table](const char* t) {
        return table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0;
    };
    // True means out of range: 0 and 1 themselves are accepted, 1.05 is not.
    const auto rate = [&row](const char* f) {
        const Money m = row.money(QLatin1String(f));
        return m < Money() || m > Money::fromInt(1);
    };
    const auto negative = [&row](std::initializer_list<const char*> fields) {
        for (const char* f : fields) {
            if (row.money(QLatin1String(f)) < Money())
                return true;
        }
        return false;
    };
    const QString amounts = QStringLiteral("金额和上下限不能小于0!");
    if (is("HY_YHK") && rate("AgioRate"))
        return QStringLiteral("折扣率超出范围: 0<=折扣率<=1");
    if (is("HY_CardTypeAgio") && rate("ItemAgio"))
        return QStringLiteral("折扣率超出范围: 0<=折扣率<=1");
    // The rate is tested first, so a row with both a bad rate and a negative amount reports the
    // rate.
    if (is("HY_CardSaleTcRate")) {
        if (rate("TcRate"))
            return QStringLiteral("提成比率超出范围: 0<=提成比率<=1");
        if (negative({"EndMoney", "TcMoney"}))
            return amounts;
    }
    if (is("HY_JiFen") && negative({"XfDownLimit", "XfUpLimit", "JiFen"}))
        return amounts;
    if (is("HY_CheckOutGifts") && negative({"XfDownLimit", "XfUpLimit", "GiftsMoney"}))
        return amounts;
    // ZsRate has only a lower bound, unlike the rates above: 1.5 passes, and CreditedForTopUp
    // would then credit 250 for 100 when the fixed sum is zero.
    if (is("HY_ZsCardValeRate") && negative({"EndMoney", "ZsRate", "ZsMoney"}))
        return amounts;
    return {};
}

} // namespace korvane::members
