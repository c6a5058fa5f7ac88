/*
 * Reads and maintains the machine's settings row. The free functions query the table directly,
 * while LocalConfigLogic works on a dataset owned by its caller, which openMachineRow fills and
 * save posts. Both put column names into the SQL text, so both pass them through checkColumnName
 * first.
 */
#include "LocalConfigLogic.h"

#include "db/Dataset.h"
#include "db/Db.h"
#include "db/DbError.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace korvane {

namespace {

// A column name cannot be bound as a parameter, so it is checked before it becomes SQL text:
// iVoiceRate passes, while an empty name, "1x" or "a b" raises.
void checkColumnName(const QString& column)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    if (!name.match(column).hasMatch())
        throw DbError(QStringLiteral("not a settings column: %1").arg(column));
}

} // namespace

QVariantMap MachineSettings(Db& db, const QString& machineName, const QString& moduleId,
                            const QStringList& columns)
{
    for (const QString& c : columns)
        checkColumnName(c);
    QVariantMap out;
    for (const QString& c : columns)
        out.insert(c, QVariant());
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM CY_LocalConfig WHERE CurPosName = :pos"
                                          " AND MokuanID = :m")
                               .arg(columns.join(QStringLiteral(", "))),
                           {{QStringLiteral("pos"), machineName}, {QStringLiteral("m"), moduleId}});
    if (q.next()) {
        // The SELECT list was joined from columns in the same order, so result i belongs to
        // columns[i].
        for (int i = 0; i < columns.size(); ++i)
            out.insert(columns[i], q.value(i));
    }
    return out;
}

QString MachineSetting(Db& db, const QString& machineName, const QString& moduleId,
                       const QString& column)
{
    return MachineSettings(db, machineName, moduleId, {column}).value(column).toString().trimmed();
}

void LocalConfigLogic::openMachineRow(const QString& machineName, const QString& moduleId,
                                      const Defaults& programDefaults)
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
    QString columns = QStringLiteral("CurPosName, MokuanID");
    QString values = QStringLiteral(":pos, :m");
    Params params = key;
    for (int i = 0; i < programDefaults.size(); ++i) {
        const QString& column = programDefaults[i].first;
        checkColumnName(column);
        // Placeholders are numbered by position. With two defaults, WarehouseID and WarehouseName,
        // the values become ":pos, :m, :d0, :d1".
        const QString name = QStringLiteral("d%1").arg(i);
        columns += QStringLiteral(", ") + column;
        values += QStringLiteral(", :") + name;
        params.insert(name, programDefaults[i].second);
    }
    // The conflict clause needs a unique key over exactly these two columns.
    m_row.db()->exec(QStringLiteral("INSERT INTO CY_LocalConfig (%1) VALUES (%2)"
                                    " ON CONFLICT (CurPosName, MokuanID) DO NOTHING")
                         .arg(columns, values),
                     params);
    // Opened again because the dataset was read before the insert; this also brings in column
    // defaults, or the other program's row.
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
