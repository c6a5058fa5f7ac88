/*
 * Loads the settings row of one module from CY_Config by its MokuanID and writes it back under
 * that key; open must come before save.
 */
#include "RotationRulesLogic.h"

namespace korvane::config {

RotationRulesLogic::RotationRulesLogic(Db& db, QString moduleCode)
    : qrySys_Config(&db), m_code(std::move(moduleCode))
{
    qrySys_Config.setUpdateTarget(QStringLiteral("CY_Config"), {QStringLiteral("MokuanID")});
}

void RotationRulesLogic::open()
{
    qrySys_Config.open(QStringLiteral("SELECT * FROM CY_Config WHERE MokuanID = :m"),
                       {{QStringLiteral("m"), m_code}});
}

void RotationRulesLogic::save()
{
    // The row may already be in edit from the bound controls; that edit is then carried on.
    if (!qrySys_Config.isEditing())
        qrySys_Config.edit();
    if (qrySys_Config.text(QStringLiteral("isAutoWriteShiftTime")).trimmed() == u"y")
        qrySys_Config.setValue(QStringLiteral("isLmZfRule"), QStringLiteral("n"));
    // A failed post leaves the row in edit with what the operator set.
    qrySys_Config.post();
}

} // namespace korvane::config
