/*
 * Turns filter values into SQL for ticket and coupon look-ups. ticketQuery and batchQuery only
 * assemble a Query and leave opening it to the caller, while the three open functions run their
 * statement on the given dataset at once. Input travels as bound parameters, and the SQL text
 * itself is put together from fixed fragments. Every function starts with a mandatory date range,
 * adds optional conditions, and appends ORDER BY last, because a condition after it would be
 * invalid SQL.
 */
#include "PackageQueries.h"

#include "db/Dataset.h"

namespace korvane::packages {

namespace {
// Adds a condition and its parameter together, or neither when the value is blank, so placeholders
// and bound values stay in step. The fragment needs its leading space and must use the same
// placeholder as name.
void optional(QString& sql, Params& params, const QString& fragment, const QString& name,
              const QString& value)
{
    if (value.trimmed().isEmpty())
        return;
    sql += fragment;
    params.insert(name, value.trimmed());
}
} // namespace

// The whole validity period has to lie inside the range: for 1 to 31 January, a ticket valid from
// 10 January to 5 February is not found.
Query ticketQuery(const TicketFilter& f)
{
    Query q;
    q.sql = QStringLiteral("SELECT A.*, B.* FROM TP_TaoPiao A JOIN CW_CheckoutType B ON"
                           " B.CheckTypeID = A.CheckTypeID WHERE A.StartDateTime >= :vf AND"
                           " A.EndDateTime <= :vt");
    q.params = {{QStringLiteral("vf"), f.validFrom}, {QStringLiteral("vt"), f.validTo}};
    optional(q.sql, q.params, QStringLiteral(" AND A.TaoPiaoID >= :nf"), QStringLiteral("nf"), f.numberFrom);
    optional(q.sql, q.params, QStringLiteral(" AND A.TaoPiaoID <= :nt"), QStringLiteral("nt"), f.numberTo);
    optional(q.sql, q.params, QStringLiteral(" AND A.CheckTypeID = :ty"), QStringLiteral("ty"), f.typeId);
    // The mode is stored on the type, not the ticket, so this condition depends on the join to B.
    optional(q.sql, q.params, QStringLiteral(" AND B.IsSystem = :mo"), QStringLiteral("mo"), f.mode);
    optional(q.sql, q.params, QStringLiteral(" AND A.Status = :st"), QStringLiteral("st"), f.status);
    q.sql += QStringLiteral(" ORDER BY A.TaoPiaoID");
    return q;
}

Query batchQuery(const BatchFilter& f)
{
    Query q;
    q.sql = QStringLiteral("SELECT A.* FROM Tq_TaoQuan A JOIN CW_CheckoutType B ON"
                           " B.CheckTypeID = A.CheckTypeID WHERE A.StartDateTime >= :vf AND"
                           " A.EndDateTime <= :vt");
    q.params = {{QStringLiteral("vf"), f.validFrom}, {QStringLiteral("vt"), f.validTo}};
    optional(q.sql, q.params, QStringLiteral(" AND A.CheckTypeID = :ty"), QStringLiteral("ty"), f.typeId);
    optional(q.sql, q.params, QStringLiteral(" AND B.IsSystem = :mo"), QStringLiteral("mo"), f.mode);
    optional(q.sql, q.params, QStringLiteral(" AND A.OpMode = :op"), QStringLiteral("op"), f.opMode);
    q.sql += QStringLiteral(" ORDER BY A.TaoQuanID");
    return q;
}

void openUse(Dataset& ds, const AnalysisFilter& f)
{
    QString sql = QStringLiteral("SELECT * FROM CY_CheckOutDetail WHERE CheckDate >= :f AND"
                                 " CheckDate <= :t");
    Params params{{QStringLiteral("f"), f.from}, {QStringLiteral("t"), f.to}};
    // Without a type, the listed codes keep other payment kinds out; with one, CheckTypeID alone
    // narrows the rows.
    if (f.typeId.isEmpty())
        sql += QStringLiteral(" AND VipType IN ('P1', 'P2', 'P3', 'Q1', 'Q2', 'Q3')");
    else
        optional(sql, params, QStringLiteral(" AND CheckTypeID = :ty"), QStringLiteral("ty"), f.typeId);
    ds.open(sql + QStringLiteral(" ORDER BY CheckDate, CKSN, CheckOutDetailID"), params);
}

void openSales(Dataset& ds, const AnalysisFilter& f)
{
    QString sql = QStringLiteral("SELECT * FROM CW_InOutRec WHERE AuditDate >= :f AND AuditDate <= :t"
                                 " AND InOutTypeID IN ('TaoPiao', 'TaoQuan')");
    Params params{{QStringLiteral("f"), f.from}, {QStringLiteral("t"), f.to}};
    // The chosen type is compared with YSDH, but the fallback list tests ClientID. The InOutTypeID
    // condition applies either way.
    if (f.typeId.isEmpty())
        sql += QStringLiteral(" AND ClientID IN ('P1', 'P2', 'P3', 'Q1', 'Q2', 'Q3')");
    else
        optional(sql, params, QStringLiteral(" AND YSDH = :ty"), QStringLiteral("ty"), f.typeId);
    optional(sql, params, QStringLiteral(" AND Operator = :op"), QStringLiteral("op"), f.operatorName);
    ds.open(sql + QStringLiteral(" ORDER BY AuditDate, BillID"), params);
}

void openTicketUse(Dataset& ds, const AnalysisFilter& f)
{
    QString sql = QStringLiteral("SELECT * FROM CY_CheckOutTpTq WHERE CheckoutDate >= :f AND"
                                 " CheckoutDate <= :t");
    Params params{{QStringLiteral("f"), f.from}, {QStringLiteral("t"), f.to}};
    if (f.typeId.isEmpty())
        sql += QStringLiteral(" AND isSystem IN ('P1', 'P2', 'P3')");
    else
        optional(sql, params, QStringLiteral(" AND CheckTypeID = :ty"), QStringLiteral("ty"), f.typeId);
    ds.open(sql + QStringLiteral(" ORDER BY CheckoutDate, CKSN, VipID"), params);
}

} // namespace korvane::packages
