#include "LocalConfigLogic.h"

#include "db/Dataset.h"

namespace korvane {

void LocalConfigLogic::openMachineRow(const QString& machineName, const QString& moduleId)
{
    const Params key{{QStringLiteral("pos"), machineName}, {QStringLiteral("m"), moduleId}};
    const QString select =
        QStringLiteral("SELECT * FROM CY_LocalConfig WHERE CurPosName = :pos AND MokuanID = :m");
    m_row.close();
    m_row.setUpdateTarget(QStringLiteral("CY_LocalConfig"),
                          {QStringLiteral("CurPosName"), QStringLiteral("MokuanID")});
    m_row.open(select, key);
    if (!m_row.isEmpty())
        return;
    m_row.db()->exec(QStringLiteral("INSERT INTO CY_LocalConfig (CurPosName, MokuanID)"
                                    " VALUES (:pos, :m)"
                                    " ON CONFLICT (CurPosName, MokuanID) DO NOTHING"),
                     key);
    m_row.close();
    m_row.open(select, key);
}

void LocalConfigLogic::save()
{
    if (!m_row.isEditing())
        m_row.edit();
    m_row.post();
}

} // namespace korvane
