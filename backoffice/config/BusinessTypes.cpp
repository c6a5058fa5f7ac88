/*
 * Fills two caller-owned datasets from Sys_BuziType, one for modules and one for functions, and
 * posts their edits back by the BusinessType key set in the constructor. save() does not check
 * name lengths itself, so a caller has to ask tooLongNameCaption() first and go on only when it
 * returns empty text.
 */
#include "BusinessTypes.h"

#include "db/Dataset.h"

namespace korvane {

namespace {
const QString kName = QStringLiteral("BuziTypeName");
}

BusinessTypes::BusinessTypes(Dataset& qryMokuan, Dataset& qryVersion)
    : m_modules(qryMokuan), m_functions(qryVersion)
{
    m_modules.setUpdateTarget(QStringLiteral("Sys_BuziType"), {QStringLiteral("BusinessType")});
    m_functions.setUpdateTarget(QStringLiteral("Sys_BuziType"), {QStringLiteral("BusinessType")});
}

void BusinessTypes::open()
{
    m_modules.open(QStringLiteral("SELECT * FROM Sys_BuziType WHERE isMokuan = 'm'"
                                  " ORDER BY ShowOrder, BusinessType"));
    m_functions.open(QStringLiteral("SELECT * FROM Sys_BuziType"
                                    " WHERE isMokuan = 'y' OR BusinessType IN ('FDSQ', 'FDPD')"
                                    " ORDER BY ShowOrder, BusinessType"));
}

void BusinessTypes::close()
{
    m_modules.close();
    m_functions.close();
}

QString BusinessTypes::tooLongNameCaption() const
{
    if (m_modules.isEditing() && !nameFits(m_modules.text(kName)))
        return QStringLiteral("场所名称");
    if (m_functions.isEditing() && !nameFits(m_functions.text(kName)))
        return QStringLiteral("业务类型");
    return {};
}

void BusinessTypes::save()
{
    // Modules post first; a DbError raised here leaves the functions row unposted and still in
    // edit.
    if (m_modules.isEditing())
        m_modules.post();
    if (m_functions.isEditing())
        m_functions.post();
}

} // namespace korvane
