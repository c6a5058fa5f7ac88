/*
 * Runs a register of types and rows over whichever pair of tables its RegisterLayout names, so
 * both registers share every method. A caller opens the types, then the rows of one type. A new
 * record is appended under a freshly drawn key, filled in, checked by saveProblem if it is a row,
 * and posted with the same counter code its key came from. Records are read and written on the
 * head office, while the counters belong to the branch.
 */
#include "ClientRegisterLogic.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "db/Dataset.h"
#include "db/Db.h"

namespace korvane::memberdesk {

// typeFilter is a piece of SQL put into the statements as it stands. A filter that isn't empty
// also makes openTypes and appendType handle InfoTypeID, so a different filter needs changes in
// both.
const RegisterLayout& NonMemberClients()
{
    static const RegisterLayout s{"HY_InitInfo",      "InfoCode",         "InfoName",
                                "InfoTypeID = 'FHY'", "HY_ClientService", "ClientServiceID",
                                "ClientName",       "ClientTypeID",     ClientSerialCode,
                                "请输入姓名!",      "请选择客户类型!",  "类型下有客户,不能删除!"};
    return s;
}

const RegisterLayout& BusinessCards()
{
    static const RegisterLayout s{"HY_CallingCardType", "CallingCardTypeID", "CallingCardTypeName",
                                "",                   "HY_CallingCard",    "CardCode",
                                "Name",               "CallingCardTypeID", "MP",
                                "请输入姓名!",        "请选择关系!",       "该类型下有名片,不能删除!"};
    return s;
}

ClientRegisterLogic::ClientRegisterLogic(AppContext& ctx, const RegisterLayout& layout)
    : m_ctx(ctx), m_layout(layout)
{
}

// Without an open login that has a row this is an empty string, which appendType and appendRow
// then store as HotelID.
QString ClientRegisterLogic::hotelId() const
{
    const Dataset& login = m_ctx.pubDm().qryLogin;
    return login.isOpen() && !login.isEmpty() ? login.text(QStringLiteral("HotelID")) : QString();
}

QString ClientRegisterLogic::today() const
{
    return m_ctx.clock().today().toString(QStringLiteral("yyyy-MM-dd"));
}

SerialDraw ClientRegisterLogic::serials(const char* code)
{
    return BranchDailySerials(m_ctx.branch(), QLatin1String(code), m_ctx.clock().today());
}

void ClientRegisterLogic::openTypes(Dataset& types)
{
    const QString filter = QLatin1String(m_layout.typeFilter);
    types.setDb(&m_ctx.headOffice());
    types.open(QStringLiteral("SELECT * FROM %1%2 ORDER BY %3")
                   .arg(QLatin1String(m_layout.typeTable),
                        filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter,
                        QLatin1String(m_layout.typeKey)));
    // For HY_InitInfo an update goes by InfoTypeID and InfoCode together, as the filter picks out
    // one kind of row there. HY_CallingCardType needs its key alone.
    QStringList keys{QLatin1String(m_layout.typeKey)};
    if (!filter.isEmpty())
        keys.prepend(QStringLiteral("InfoTypeID"));
    types.setUpdateTarget(QLatin1String(m_layout.typeTable), keys);
}

QList<TypeNode> ClientRegisterLogic::typeNodes(const Dataset& types, const RegisterLayout& layout)
{
    QList<TypeNode> out;
    for (int i = 0; i < types.rowCount(); ++i) {
        // A blank or all-space name leaves the type out, so a type just appended gets no node
        // until it is named.
        const QString name = types.valueAt(i, QLatin1String(layout.typeName)).toString().trimmed();
        if (!name.isEmpty())
            out.append({types.valueAt(i, QLatin1String(layout.typeKey)).toString(), name});
    }
    return out;
}

void ClientRegisterLogic::openRows(Dataset& rows, const QString& typeCode)
{
    rows.setDb(&m_ctx.headOffice());
    rows.open(QStringLiteral("SELECT * FROM %1 WHERE %2 = :t ORDER BY %3")
                  .arg(QLatin1String(m_layout.rowTable), QLatin1String(m_layout.rowType),
                       QLatin1String(m_layout.rowKey)),
              {{QStringLiteral("t"), typeCode}});
    rows.setUpdateTarget(QLatin1String(m_layout.rowTable), {QLatin1String(m_layout.rowKey)});
}

void ClientRegisterLogic::appendType(Dataset& types)
{
    types.append();
    types.setValue(QLatin1String(m_layout.typeKey),
                   FreeHeadOfficeSerial(m_ctx.headOffice(), serials(TypeSerialCode),
                                        QLatin1String(m_layout.typeTable), QLatin1String(m_layout.typeKey)));
    // Without this value the new row would fall outside the filter and be missing after the next
    // openTypes.
    if (QLatin1String(m_layout.typeFilter).size() > 0)
        types.setValue(QStringLiteral("InfoTypeID"), QStringLiteral("FHY"));
    types.setValue(QLatin1String(m_layout.typeName), QString());
    types.setValue(QStringLiteral("HotelID"), hotelId());
    types.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    types.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
}

// Uses the same counter code and key column as appendType; the two must stay in step.
void ClientRegisterLogic::postType(Dataset& types)
{
    PostUnderFreeSerial(types, m_ctx.headOffice(), serials(TypeSerialCode),
                        QLatin1String(m_layout.typeKey));
}

TypeDelete ClientRegisterLogic::deleteType(const QString& code)
{
    const QString filter = QLatin1String(m_layout.typeFilter);
    Db& ho = m_ctx.headOffice();
    // The filter keeps the delete to this register's types, should another kind of row in the
    // table have the same code. The one :c stands for both the type's key and the rows filed under
    // it.
    const int n = ho.exec(
        QStringLiteral("DELETE FROM %1 WHERE %2 = :c%3 AND NOT EXISTS (SELECT 1 FROM %4 WHERE %5 = :c)")
            .arg(QLatin1String(m_layout.typeTable), QLatin1String(m_layout.typeKey),
                 filter.isEmpty() ? QString() : QStringLiteral(" AND ") + filter,
                 QLatin1String(m_layout.rowTable), QLatin1String(m_layout.rowType)),
        {{QStringLiteral("c"), code}});
    if (n > 0)
        return TypeDelete::Deleted;
    // Nothing was deleted, so this query just finds out why: a row under the code means InUse,
    // none means the type was already Gone.
    const bool used = ho.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :c")
                                    .arg(QLatin1String(m_layout.rowTable), QLatin1String(m_layout.rowType)),
                                {{QStringLiteral("c"), code}})
                          .isValid();
    return used ? TypeDelete::InUse : TypeDelete::Gone;
}

void ClientRegisterLogic::appendRow(Dataset& rows, const QVariantMap& values)
{
    rows.append();
    rows.setValue(QLatin1String(m_layout.rowKey),
                  FreeHeadOfficeSerial(m_ctx.headOffice(), serials(m_layout.rowSerial),
                                       QLatin1String(m_layout.rowTable), QLatin1String(m_layout.rowKey)));
    // The order decides which value wins: one given for the key column replaces the drawn serial,
    // while HotelID, isTransfer and isBackup are set afterwards and override what the caller
    // passed.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        rows.setValue(it.key(), it.value());
    rows.setValue(QStringLiteral("HotelID"), hotelId());
    rows.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    rows.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
}

// The name is tested first, so a row lacking both gets the name message. The type must be in the
// list passed in, not merely filled: with a list from typeNodes, an unnamed type is refused too.
QString ClientRegisterLogic::saveProblem(const Dataset& rows, const QList<TypeNode>& types) const
{
    if (rows.text(QLatin1String(m_layout.rowName)).trimmed().isEmpty())
        return QString::fromUtf8(m_layout.noName);
    const QString type = rows.text(QLatin1String(m_layout.rowType)).trimmed();
    bool known = false;
    for (const TypeNode& t : types)
        known = known || t.code == type;
    if (type.isEmpty() || !known)
        return QString::fromUtf8(m_layout.noType);
    return {};
}

void ClientRegisterLogic::postRow(Dataset& rows)
{
    PostUnderFreeSerial(rows, m_ctx.headOffice(), serials(m_layout.rowSerial),
                        QLatin1String(m_layout.rowKey));
}

} // namespace korvane::memberdesk
