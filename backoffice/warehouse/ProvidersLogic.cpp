/*
 * Reads and writes providers, their price lists and the purchase history through the branch
 * database, with no window involved. Datasets belong to the callers: an open method ties one to
 * its query and its update table, an append method fills a new row without posting it, and the row
 * is saved later. Refusals come back as message texts, where an empty text means go on. Deletes
 * run as direct SQL, so a dataset already open still holds the deleted row until it is reopened.
 */
#include "ProvidersLogic.h"

#include "app/AppContext.h"
#include "services/SerialNumbers.h"
#include "services/TextServices.h"

#include <QSqlQuery>

namespace korvane::warehouse {

namespace {

// Takes the first column of each row, in the query's order. No rows give an empty list, and a NULL
// becomes an empty string.
QStringList column(Db& db, const QString& sql)
{
    QStringList names;
    QSqlQuery q = db.query(sql);
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// The length test demands padded months and days: fromString alone is not relied on for that. Ten
// characters naming 30 February pass the length test but give an invalid QDate and are refused.
bool validDate(const QString& text)
{
    const QString t = text.trimmed();
    return t.size() == 10 && QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid();
}

} // namespace

// Keeps references to the context and its branch database, so both must outlive this object.
ProvidersLogic::ProvidersLogic(AppContext& ctx) : m_ctx(ctx), m_db(ctx.branch()) {}

// Gives an empty string when nobody is logged in or the field is absent, so callers need no check.
// The serial prefix for a provider is then just "P" instead of the hotel's code plus "P".
QString ProvidersLogic::login(const QString& field) const
{
    const Dataset& l = m_ctx.pubDm().qryLogin;
    return l.isOpen() && l.hasField(field) ? EmptyIfNull(l.text(field)) : QStringLiteral("");
}

QString ProvidersLogic::today() const
{
    return m_ctx.clock().today().toString(QStringLiteral("yyyy-MM-dd"));
}

void ProvidersLogic::openProviders(Dataset& providers)
{
    providers.setDb(&m_db);
    // Names the table and the key column for writing rows back. ProviderID must stay in the
    // SELECT, since it identifies the row to update.
    providers.setUpdateTarget(QStringLiteral("CK_Provider"), {QStringLiteral("ProviderID")});
    providers.open(QStringLiteral("SELECT * FROM CK_Provider ORDER BY ProviderID"));
}

void ProvidersLogic::appendProvider(Dataset& providers)
{
    const QString hotel = login(QStringLiteral("HotelID"));
    // The number is drawn before the row exists, and nothing here returns it when the new row is
    // cancelled, so gaps in the numbering are normal.
    const QString id = NextSerialToday(m_ctx, hotel + QStringLiteral("P"));
    providers.append();
    providers.setValue(QStringLiteral("ProviderID"), id);
    providers.setValue(QStringLiteral("HotelID"), hotel);
    providers.setValue(QStringLiteral("ProviderName"), QStringLiteral(""));
    providers.setValue(QStringLiteral("createDate"), today());
    // The balances start as real zeros rather than NULL. Rows from elsewhere may still hold NULL,
    // which is why the delete checks use COALESCE.
    for (const char* f : {"NowMoney", "BuyMoney", "CreditMoney", "YfkTxkMoney"})
        providers.setValue(QString::fromLatin1(f), Money().toSqlValue());
    providers.setValue(QStringLiteral("BuyTimes"), 0);
    providers.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
}

// The name is tested first, so a refused save leaves the row and its editing state untouched. A
// name of spaces alone counts as empty, though an accepted name is stored as typed.
QString ProvidersLogic::saveProvider(Dataset& providers)
{
    if (providers.text(QStringLiteral("ProviderName")).trimmed().isEmpty())
        return QStringLiteral("请输入供应商名称!");
    // A row from appendProvider is already being edited; an existing row that is merely being
    // browsed must enter edit state before setValue.
    if (!providers.isEditing())
        providers.edit();
    // Each save puts the flag back to "n", whatever it was before, and the value is written only
    // when it differs.
    if (providers.text(QStringLiteral("isTransfer")) != u"n")
        providers.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    providers.post();
    return {};
}

// Bills are checked before balances, so a provider with both gets the message about bills. The two
// balances are tested separately: 100 in NowMoney and -100 in YfkTxkMoney add up to 0 but still
// refuse the delete.
QString ProvidersLogic::providerDeleteRefusal(const QString& providerId)
{
    const Params p{{QStringLiteral("p"), providerId}};
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CK_GoodsChange WHERE ProviderID = :p"), p)
            .toInt() > 0)
        return QStringLiteral("该供应商已有进货单据,不能删除!");
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM CK_Provider WHERE ProviderID = :p AND"
                                   " (COALESCE(NowMoney, 0) <> 0 OR COALESCE(YfkTxkMoney, 0) <> 0)"),
                    p)
            .toInt() > 0)
        return QStringLiteral("该供应商还有往来余额,不能删除!");
    return {};
}

// Repeats the conditions of providerDeleteRefusal inside the DELETE, so test and delete are one
// statement. The result is also false when the id does not exist, since no row is affected then.
// Change the conditions in both methods together.
bool ProvidersLogic::deleteProvider(const QString& providerId)
{
    // A bill or a balance that arrives while the operator confirms keeps the provider.
    return m_db.exec(QStringLiteral("DELETE FROM CK_Provider WHERE ProviderID = :p"
                                    " AND COALESCE(NowMoney, 0) = 0 AND COALESCE(YfkTxkMoney, 0) = 0"
                                    " AND NOT EXISTS (SELECT 1 FROM CK_GoodsChange b"
                                    " WHERE b.ProviderID = :p)"),
                     {{QStringLiteral("p"), providerId}}) == 1;
}

QStringList ProvidersLogic::providerTypeNames()
{
    return column(m_db, QStringLiteral("SELECT ProviderTypeName FROM CK_ProviderType"
                                       " ORDER BY ProviderTypeID"));
}

QStringList ProvidersLogic::clerkNames()
{
    return column(m_db, QStringLiteral("SELECT EmployeName FROM HR_Employe WHERE isSaler = 'y'"
                                       " ORDER BY EmployeSN"));
}

// Both ends count: a list that starts or ends on the day is included. The comparison relies on
// "yyyy-MM-dd", whose text order is date order. A list whose EndDate is moved before the day drops
// out at the next open.
void ProvidersLogic::openPriceLists(Dataset& lists, const QString& day)
{
    lists.setDb(&m_db);
    lists.setUpdateTarget(QStringLiteral("CK_ProviderPrice"), {QStringLiteral("BillID")});
    lists.open(QStringLiteral("SELECT * FROM CK_ProviderPrice WHERE StartDate <= :d AND"
                              " EndDate >= :d ORDER BY ProviderID, BillID"),
               {{QStringLiteral("d"), day}});
}

void ProvidersLogic::appendPriceList(Dataset& lists)
{
    const QString hotel = login(QStringLiteral("HotelID"));
    const QString id = NextSerialToday(m_ctx, hotel + QStringLiteral("GYS"));
    // Read once so that StartDate, EndDate and CreateDate come from the same day even if midnight
    // passes while the row is being filled.
    const QDate day = m_ctx.clock().today();
    lists.append();
    // The empty provider name makes priceListSaveRefusal refuse the list until a provider is
    // chosen. EndDate is the start plus 30 days: a list made on 1 March ends on 31 March, which is
    // 31 valid days with both ends counted.
    const QList<std::pair<const char*, QVariant>> values{
        {"BillID", id},
        {"HotelID", hotel},
        {"HotelName", login(QStringLiteral("HotelName"))},
        {"ProviderID", QStringLiteral("")},
        {"ProviderName", QStringLiteral("")},
        {"StartDate", day.toString(QStringLiteral("yyyy-MM-dd"))},
        {"EndDate", day.addDays(30).toString(QStringLiteral("yyyy-MM-dd"))},
        {"CreateDate", day.toString(QStringLiteral("yyyy-MM-dd"))},
        {"CreateTime", m_ctx.clock().now().toString(QStringLiteral("HH:mm:ss"))},
        {"Operator", login(QStringLiteral("EmployeName"))},
        {"BzOperator", QStringLiteral("")},
        {"YsBillID", QStringLiteral("")},
        {"memo", QStringLiteral("")},
        {"isStop", QStringLiteral("n")},
        {"isTransfer", QStringLiteral("n")}};
    for (const auto& [f, v] : values)
        lists.setValue(QString::fromLatin1(f), v);
}

void ProvidersLogic::openPriceLines(Dataset& lines, const QString& billId)
{
    lines.setDb(&m_db);
    // A line is written back by ShowOrder alone, without BillID, so the value has to be unique
    // across the lists and not just within one. AddPriceLine leaves the column unset.
    lines.setUpdateTarget(QStringLiteral("CK_ProviderPriceDetail"), {QStringLiteral("ShowOrder")});
    lines.open(QStringLiteral("SELECT * FROM CK_ProviderPriceDetail WHERE BillID = :b"
                              " ORDER BY ShowOrder"),
               {{QStringLiteral("b"), billId}});
}

// Emptiness is tested before format, so a blank date gets the request to enter one and not the
// message about an invalid date. The first failing test decides the text.
QString ProvidersLogic::priceListSaveRefusal(const Dataset& list)
{
    if (list.text(QStringLiteral("ProviderName")).trimmed().isEmpty())
        return QStringLiteral("请选择供应商!");
    if (list.text(QStringLiteral("StartDate")).isEmpty())
        return QStringLiteral("请输入开始日期!");
    if (list.text(QStringLiteral("EndDate")).isEmpty())
        return QStringLiteral("请输入结束日期!");
    if (!validDate(list.text(QStringLiteral("StartDate"))))
        return QStringLiteral("开始日期输入不合法,请重输!");
    if (!validDate(list.text(QStringLiteral("EndDate"))))
        return QStringLiteral("结束日期输入不合法,请重输!");
    return {};
}

// The goods are looked up before the append, so an unknown id leaves no half-filled row. Name,
// type and unit are copied from CK_Goods as they are now. Existing lines are not searched: adding
// the same goods twice gives two lines unless the caller prevents it.
bool ProvidersLogic::AddPriceLine(Dataset& lines, const QString& billId, const QString& goodsId)
{
    QSqlQuery g = m_db.query(QStringLiteral("SELECT GoodsID, GoodsName, GoodsTypeID, UnitID FROM"
                                            " CK_Goods WHERE GoodsID = :g"),
                             {{QStringLiteral("g"), goodsId}});
    if (!g.next())
        return false;
    lines.append();
    lines.setValue(QStringLiteral("BillID"), billId);
    lines.setValue(QStringLiteral("GoodsID"), g.value(0).toString());
    lines.setValue(QStringLiteral("GoodsName"), EmptyIfNull(g.value(1).toString()));
    lines.setValue(QStringLiteral("GoodsTypeID"), EmptyIfNull(g.value(2).toString()));
    lines.setValue(QStringLiteral("InUnitID"), EmptyIfNull(g.value(3).toString()));
    for (const char* f : {"InPrice", "LowInNumber", "LowInMoney", "PreInPrice", "PreLowInNumber",
                          "PreLowInMoney"})
        lines.setValue(QString::fromLatin1(f), Money().toSqlValue());
    // Posted at once with zero prices, so the line is stored before the operator has typed a
    // price.
    lines.post();
    return true;
}

void ProvidersLogic::deletePriceList(const QString& billId)
{
    const Params b{{QStringLiteral("b"), billId}};
    // The commit is reached only when both deletes ran without an exception. Lines go first, so
    // the header is never removed ahead of rows that refer to it.
    Db::Transaction tx(m_db);
    m_db.exec(QStringLiteral("DELETE FROM CK_ProviderPriceDetail WHERE BillID = :b"), b);
    m_db.exec(QStringLiteral("DELETE FROM CK_ProviderPrice WHERE BillID = :b"), b);
    tx.commit();
}

// Both queries must yield five columns in the member order of Partner, because the struct is
// filled by position. Customers have no type, hence the literal empty string as their fifth
// column.
QList<Partner> PartnerPickerLogic::load(const QString& mode)
{
    QList<Partner> rows;
    // Providers have a mobile number where customers have a phone.
    QSqlQuery q = m_db.query(
        customers(mode)
            ? QStringLiteral("SELECT ClientID, ClientName, Phone, Address, '' FROM CK_Client"
                             " ORDER BY ClientID")
            : QStringLiteral("SELECT ProviderID, ProviderName, Handset, Address, ProviderTypeName"
                             " FROM CK_Provider ORDER BY ProviderID"));
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString()});
    return rows;
}

// Returns positions in rows, not copies, in their original order. For the ids "P01", "" and "P02"
// an empty text gives {0, 2}, and "p02" gives {2} because case is ignored, provided no name
// contains it.
QList<int> PartnerPickerLogic::filter(const QList<Partner>& rows, const QString& text)
{
    QList<int> shown;
    for (int i = 0; i < rows.size(); ++i) {
        const Partner& p = rows[i];
        if (text.isEmpty() ? !p.id.isEmpty()
                           : p.id.contains(text, Qt::CaseInsensitive) ||
                                 p.name.contains(text, Qt::CaseInsensitive))
            shown << i;
    }
    return shown;
}

void PriceHistoryLogic::search(Dataset& rows, const PriceHistoryFilter& f)
{
    // Fixed fragments only; every value is bound.
    QString sql = QStringLiteral(
        "SELECT b.BillID, b.YsBillID, b.CreateDate, b.BillType, b.BillMemo, b.WarehouseName,"
        " b.Auditor, d.GoodsID, d.GoodsName, d.UnitID, d.Price, d.RealNumber"
        " FROM CK_GoodsChange b JOIN CK_GoodsChangeDetail d ON d.BillID = b.BillID"
        " WHERE b.isAudit = 'y' AND b.CreateDate >= :from AND b.CreateDate <= :to"
        " AND b.BillType IN ('CG', 'ZBD')");
    // The two dates are required. Each optional value below is bound only together with the
    // fragment that names it, so placeholders and bound values stay matched.
    Params p{{QStringLiteral("from"), f.from}, {QStringLiteral("to"), f.to}};
    if (!f.goods.isEmpty()) {
        sql += QStringLiteral(" AND (d.GoodsID LIKE :g ESCAPE '!' OR d.GoodsName LIKE :g ESCAPE '!')");
        // LikeLiteral has to escape with the same '!' that the ESCAPE clause names. The appended %
        // then is the sole wildcard, so "AB" finds "AB12" but not "1AB".
        p.insert(QStringLiteral("g"), LikeLiteral(f.goods) + QLatin1Char('%'));
    }
    if (!f.provider.isEmpty()) {
        sql += QStringLiteral(" AND b.ProviderID = :p");
        p.insert(QStringLiteral("p"), f.provider);
    }
    // Matched as a whole name, unlike the goods text, so a partly typed auditor finds nothing.
    if (!f.auditor.isEmpty()) {
        sql += QStringLiteral(" AND b.Auditor = :a");
        p.insert(QStringLiteral("a"), f.auditor);
    }
    // ShowOrder comes last so that two lines of the same goods in one bill keep their order in the
    // bill.
    sql += QStringLiteral(" ORDER BY b.BillID, d.GoodsID, d.ShowOrder");
    rows.setDb(&m_db);
    rows.open(sql, p);
}

// The name sorts first for reading; the id breaks ties, so providers with equal names keep a fixed
// order. The id is needed too, because the search filters by ProviderID.
QList<std::pair<QString, QString>> PriceHistoryLogic::providers()
{
    QList<std::pair<QString, QString>> rows;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT ProviderID, ProviderName FROM CK_Provider ORDER BY ProviderName, ProviderID"));
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    return rows;
}

} // namespace korvane::warehouse
