/*
 * Reads, writes and deletes the printer rows of one machine, for production and runner departments
 * alike. The two kinds live in separate tables of the same shape, so prnNames supplies the table
 * and column names and each statement is built once from them. A row is identified by machine,
 * department and printer; since the last two can be edited, Row also carries the key it was stored
 * under. rows sets that key, save finds the old row by it and then renews it, and remove deletes
 * by it.
 */
#include "ProducePrnLogic.h"

#include "app/AppContext.h"
#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

namespace {

struct PrnNames {
    const char *table, *column, *partTable, *partKey, *partName;
    // These messages are UTF-8 text and are read with fromUtf8; the names above are plain ASCII,
    // so QLatin1String is enough for them.
    const char *noPart, *duplicate;
};

PrnNames prnNames(ProducePrnLogic::Kind kind)
{
    if (kind == ProducePrnLogic::Produce)
        return {"CY_ProducePartPrn", "ProducePartID", "CY_ProducePart",         "producePartID",
                "producePartName",   "请选择出品部!", "该出品部已设置该打印机!"};
    return {"CY_DlProducePartPrn", "DlProducePartID", "CY_DlProducePart",       "DlProducePartID",
            "DlProducePartName",   "请选择传菜部!",   "该传菜部已设置该打印机!"};
}

// Returns id and name pairs ordered by id; an empty table gives an empty list.
QList<Department> prnDepartments(AppContext& ctx, const char* table, const char* key,
                                 const char* name)
{
    QList<Department> out;
    // Table and column names are this file's fixed names.
    QSqlQuery q =
        ctx.branch().query(QStringLiteral("SELECT %2, %3 FROM %1 ORDER BY %2")
                               .arg(QLatin1String(table), QLatin1String(key), QLatin1String(name)));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

} // namespace

QList<Department> producePartList(AppContext& ctx)
{
    return prnDepartments(ctx, "CY_ProducePart", "producePartID", "producePartName");
}

QList<Department> dlProducePartList(AppContext& ctx)
{
    return prnDepartments(ctx, "CY_DlProducePart", "DlProducePartID", "DlProducePartName");
}

ProducePrnLogic::ProducePrnLogic(AppContext& ctx, QString machine)
    : m_ctx(ctx), m_machine(std::move(machine))
{
}

QList<ProducePrnLogic::Row> ProducePrnLogic::rows(Kind kind)
{
    const PrnNames n = prnNames(kind);
    QList<Row> out;
    // The left join keeps a printer row whose department no longer exists; COALESCE then gives it
    // an empty name, so it can still be seen and deleted.
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT R.%2, COALESCE(P.%4, ''), R.PrnName, R.BkPrnName, R.PaperSize "
                       "FROM %1 R LEFT JOIN %3 P ON P.%5 = R.%2 WHERE R.CurMachine = :m "
                       "ORDER BY R.%2, R.PrnName")
            .arg(QLatin1String(n.table), QLatin1String(n.column), QLatin1String(n.partTable),
                 QLatin1String(n.partName), QLatin1String(n.partKey)),
        {{QStringLiteral("m"), m_machine}});
    while (q.next()) {
        Row r;
        // Department and printer are kept twice: part and printer may be edited, while keyPart and
        // keyPrinter go on naming the row in the table.
        r.part = r.keyPart = q.value(0).toString();
        r.partName = q.value(1).toString();
        r.printer = r.keyPrinter = q.value(2).toString();
        r.backup = q.value(3).toString();
        // Anything but "1" after trimming, NULL included, counts as "0", so a row has one of these
        // two values.
        r.paper =
            q.value(4).toString().trimmed() == u"1" ? QStringLiteral("1") : QStringLiteral("0");
        r.stored = true;
        out.append(r);
    }
    return out;
}

EditOutcome ProducePrnLogic::save(Kind kind, Row& row)
{
    const PrnNames n = prnNames(kind);
    Db& db = m_ctx.branch();
    // The department is looked up again because it may have been deleted since the list was
    // loaded. An empty one is refused without a query.
    const bool known = !row.part.isEmpty() &&
                       db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :p")
                                     .arg(QLatin1String(n.partTable), QLatin1String(n.partKey)),
                                 {{QStringLiteral("p"), row.part}})
                               .toInt() > 0;
    if (!known)
        return EditOutcome::say(QString::fromUtf8(n.noPart));
    if (row.printer.trimmed().isEmpty())
        return EditOutcome::say(QStringLiteral("请选择打印机!"));
    // A row that keeps its key must skip the duplicate count, as it would find itself. Changing
    // only the paper of a stored row passes straight through; changing its printer from A to B
    // counts the rows already using B for that department.
    const bool sameKey = row.stored && row.part == row.keyPart && row.printer == row.keyPrinter;
    // Opened before the count, so the duplicate check and the write belong to the same
    // transaction.
    Db::Transaction tx(db);
    if (!sameKey &&
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CurMachine = :m AND %2 = :p AND "
                                 "PrnName = :n")
                      .arg(QLatin1String(n.table), QLatin1String(n.column)),
                  {{QStringLiteral("m"), m_machine},
                   {QStringLiteral("p"), row.part},
                   {QStringLiteral("n"), row.printer}})
                .toInt() > 0)
        return EditOutcome::say(QString::fromUtf8(n.duplicate));
    const Params p{{QStringLiteral("m"), m_machine},      {QStringLiteral("p"), row.part},
                   {QStringLiteral("n"), row.printer},    {QStringLiteral("b"), row.backup},
                   {QStringLiteral("s"), row.paper},      {QStringLiteral("kp"), row.keyPart},
                   {QStringLiteral("kn"), row.keyPrinter}};
    // The old key selects the row and the new values are set, so changing the department or
    // printer moves the existing row instead of adding a second one.
    if (row.stored)
        db.exec(QStringLiteral("UPDATE %1 SET %2 = :p, PrnName = :n, BkPrnName = :b, PaperSize = "
                               ":s WHERE CurMachine = :m AND %2 = :kp AND PrnName = :kn")
                    .arg(QLatin1String(n.table), QLatin1String(n.column)),
                p);
    else
        db.exec(QStringLiteral("INSERT INTO %1 (CurMachine, %2, PrnName, BkPrnName, PaperSize) "
                               "VALUES (:m, :p, :n, :b, :s)")
                    .arg(QLatin1String(n.table), QLatin1String(n.column)),
                p);
    tx.commit();
    // Done only after the commit, so the caller's row never claims a key that was not written.
    // From here on a further save of this row is an update under the new key.
    row.stored = true;
    row.keyPart = row.part;
    row.keyPrinter = row.printer;
    return EditOutcome{QStringLiteral("保存成功!"), false, true, false};
}

void ProducePrnLogic::remove(Kind kind, const Row& row)
{
    // A row that was never saved has nothing in the table; the caller just drops it from its list.
    if (!row.stored)
        return;
    const PrnNames n = prnNames(kind);
    // Deletes by the stored key, so edits not yet saved cannot point it at a different row.
    m_ctx.branch().exec(QStringLiteral("DELETE FROM %1 WHERE CurMachine = :m AND %2 = :p AND "
                                       "PrnName = :n")
                            .arg(QLatin1String(n.table), QLatin1String(n.column)),
                        {{QStringLiteral("m"), m_machine},
                         {QStringLiteral("p"), row.keyPart},
                         {QStringLiteral("n"), row.keyPrinter}});
}

} // namespace korvane
