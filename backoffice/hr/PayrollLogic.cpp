/*
 * Does the payroll's database work: maintaining pay items, listing base salaries, building and
 * totalling a month, writing the bank file and keeping the policy. A pay item is both a row and a
 * column, so saving or deleting one alters two tables, and the list code reloads the items before
 * it builds its SQL. A month is generated from the base-salary rows, edited through its dataset
 * and recomputed from its own stored amounts, which the bank file then reads.
 */
#include "PayrollLogic.h"

#include "app/AppContext.h"
#include "db/ErrorLog.h"
#include "services/Guid.h"
#include "services/SerialNumbers.h"
#include "services/TextServices.h"
#include "ui/BaseWindowParts.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QStringEncoder>

namespace korvane {

namespace {
const QString BaseTable = QStringLiteral("GZ_BaseStandard");
const QString MonthTable = QStringLiteral("GZ_PutoutByMonth");
// Looked up by name through codeOf, so the commission goes under whatever code carries this name.
// With no such item, generation skips the commission and still builds the month.
const QString CommissionItem = QStringLiteral("推销提成");

// Returns conditions that start with AND, so the caller's SQL must already have a WHERE. The find
// texts are bound as parameters, and ESCAPE '!' has to agree with the escape character
// LikeContaining writes.
QString quickFindWhere(const QString& snFind, const QString& nameFind, Params& p)
{
    QString where;
    if (!snFind.isEmpty()) {
        where += QStringLiteral(" AND EmployeSN LIKE :snFind ESCAPE '!'");
        p.insert(QStringLiteral("snFind"), LikeContaining(snFind));
    }
    if (!nameFind.isEmpty()) {
        where += QStringLiteral(" AND EmployeName LIKE :nameFind ESCAPE '!'");
        p.insert(QStringLiteral("nameFind"), LikeContaining(nameFind));
    }
    return where;
}

// The leading comma lets the result follow a fixed column list directly, and an empty list adds
// nothing. Codes become SQL text here, so pass lists filled by PayColumns::load, which checks
// their shape.
QString itemList(const QList<PayItem>& items)
{
    QString s;
    for (const PayItem& i : items)
        s += QStringLiteral(", ") + i.code;
    return s;
}

// Guards the DDL in save and remove, where the code is pasted in because a column name cannot be a
// bound parameter. Both call it inside their try block, so a bad code ends as Failed.
void requireCode(const QString& code)
{
    if (!IsPayFieldCode(code))
        throw PayrollError(QStringLiteral("工资项目编号\"%1\"不正确!").arg(code));
}
} // namespace

bool IsPayFieldCode(const QString& code)
{
    static const QRegularExpression shape(QStringLiteral("^Field[0-9]{10}$"));
    return shape.match(code).hasMatch();
}

// Computed items are read without an IsUse filter and get an empty opFlag. For a basic item a NULL
// flag also becomes empty, which totalsOf later counts as a deduction.
PayColumns PayColumns::load(Db& db)
{
    PayColumns c;
    QSqlQuery q = db.query(QStringLiteral(
        "SELECT FieldCode, FieldName, OpFlag FROM GZ_Item WHERE IsUse = 'y'"
        " ORDER BY ShowOrder, FieldCode"));
    while (q.next())
        if (IsPayFieldCode(q.value(0).toString()))
            c.items.append({q.value(0).toString(), EmptyIfNull(q.value(1)), EmptyIfNull(q.value(2))});
    q = db.query(QStringLiteral("SELECT FieldCode, FieldName FROM GZ_Expression ORDER BY FieldCode"));
    while (q.next())
        if (IsPayFieldCode(q.value(0).toString()))
            c.computed.append({q.value(0).toString(), EmptyIfNull(q.value(1)), QString()});
    return c;
}

QString PayColumns::codeOf(const QString& name) const
{
    for (const PayItem& i : items)
        if (i.name == name)
            return i.code;
    for (const PayItem& i : computed)
        if (i.name == name)
            return i.code;
    return {};
}

bool TableHasColumn(Db& db, const QString& table, const QString& column)
{
    // PostgreSQL folds unquoted names to lower case, so the mixed-case constant would not match
    // the stored table name there. An unknown table gives an empty record and thus false.
    const QSqlRecord record = db.handle().record(
        db.driver() == DbDriver::Postgres ? table.toLower() : table);
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- pay items

PayItemLogic::PayItemLogic(AppContext& ctx, Dataset& rows) : items(rows), m_ctx(ctx)
{
    items.setDb(&ctx.branch());
}

void PayItemLogic::open()
{
    items.open(QStringLiteral("SELECT * FROM GZ_Item ORDER BY ShowOrder, FieldCode"));
    items.setUpdateTarget(QStringLiteral("GZ_Item"), {QStringLiteral("FieldCode")});
}

// Opens the list first if needed. The name starts empty, so save answers NameMissing until one is
// typed, and ShowOrder 0 sorts the item ahead of those with a positive order.
void PayItemLogic::append()
{
    if (!items.isOpen())
        open();
    const QString code = NextSerialToday(m_ctx, QStringLiteral("Field"));
    items.append();
    items.setValue(QStringLiteral("FieldCode"), code);
    items.setValue(QStringLiteral("FieldName"), QString());
    items.setValue(QStringLiteral("OpFlag"), AdditionFlag());
    items.setValue(QStringLiteral("IsUse"), QStringLiteral("y"));
    items.setValue(QStringLiteral("ShowOrder"), 0);
    items.setValue(QStringLiteral("IsSystem"), QStringLiteral("n"));
    items.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
}

// Checks the name before touching the database. On failure it tries to put the typed values back
// into the dataset, so the operator can correct them and save again.
PayItemLogic::SaveResult PayItemLogic::save()
{
    if (items.isEmpty())
        return SaveResult::Saved;
    if (items.text(QStringLiteral("FieldName")).trimmed().isEmpty())
        return SaveResult::NameMissing;
    Db& db = m_ctx.branch();
    const QString code = items.text(QStringLiteral("FieldCode"));
    if (!items.isEditing())
        items.edit();
    // Copied before the post, because a post that succeeds followed by a commit that fails would
    // otherwise lose the typed values.
    const Dataset::PendingEdit pending = items.pendingEdit();
    try {
        requireCode(code);
        Db::Transaction tx(db);
        // Asked per table, so saving an existing item again adds no column. A new column has no
        // default, and existing rows hold NULL in it.
        for (const QString& table : {BaseTable, MonthTable})
            if (!TableHasColumn(db, table, code))
                db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 NUMERIC(18,2)").arg(table, code));
        items.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
        items.post();
        tx.commit();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("saving a pay item"), e);
        db.clearStatementCache();
        try {
            items.restorePendingEdit(pending);
        } catch (const std::exception& again) {
            LogCaughtError(QStringLiteral("restoring a pay item's edit"), again);
        }
        return SaveResult::Failed;
    }
    // Prepared statements over the two tables still have the old shape.
    db.clearStatementCache();
    return SaveResult::Saved;
}

// Refuses a system item before anything changes. The columns go first and the row last, and a
// column that is already absent is passed over.
PayItemLogic::DeleteResult PayItemLogic::remove()
{
    if (items.isEmpty())
        return DeleteResult::Deleted;
    if (items.text(QStringLiteral("IsSystem")) == u"y")
        return DeleteResult::System;
    // Columns are created by save, so for a new, unsaved item cancelling the insert is enough.
    if (items.state() == Dataset::State::Insert) {
        items.cancel();
        return DeleteResult::Deleted;
    }
    if (items.isEditing())
        items.cancel();
    Db& db = m_ctx.branch();
    const QString code = items.text(QStringLiteral("FieldCode"));
    try {
        requireCode(code);
        Db::Transaction tx(db);
        for (const QString& table : {BaseTable, MonthTable})
            if (TableHasColumn(db, table, code))
                db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, code));
        items.remove();
        tx.commit();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("deleting a pay item"), e);
        db.clearStatementCache();
        // The dataset may already have dropped the row when the commit failed, so it is read again
        // from the table.
        items.refresh();
        return DeleteResult::Failed;
    }
    db.clearStatementCache();
    return DeleteResult::Deleted;
}

// ---- base salaries

BaseStandardLogic::BaseStandardLogic(Db& db, Dataset& r) : rows(r), m_db(db)
{
    rows.setDb(&db);
}

void BaseStandardLogic::open(const QString& departmentPrefix, const QString& snFind,
                             const QString& nameFind)
{
    // Read anew at each open, because saving or deleting a pay item changes which columns the
    // SELECT can name.
    columns = PayColumns::load(m_db);
    Params p;
    QString where = QStringLiteral(" WHERE 1=1");
    if (!departmentPrefix.isEmpty()) {
        where += QStringLiteral(" AND DepartmentSN LIKE :dept ESCAPE '!'");
        // A prefix match: department 01 also brings 0101 and 010203.
        p.insert(QStringLiteral("dept"), LikeLiteral(departmentPrefix) + u'%');
    }
    where += quickFindWhere(snFind, nameFind, p);
    rows.open(QStringLiteral("SELECT EmployeSN, EmployeName") + itemList(columns.items) +
                  QStringLiteral(", isBackup, isTransfer FROM GZ_BaseStandard") + where +
                  QStringLiteral(" ORDER BY EmployeSN"),
              p);
    rows.setUpdateTarget(BaseTable, {QStringLiteral("EmployeSN")});
}

void BaseStandardLogic::postRow()
{
    // A row not being edited is left alone, so its flags keep their values.
    if (!rows.isEditing())
        return;
    rows.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    rows.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    rows.post();
}

// ---- monthly payroll

MonthCheck CheckYearMonth(const QString& year, const QString& month)
{
    if (year.isEmpty())
        return MonthCheck::NoYear;
    if (month.isEmpty())
        return MonthCheck::NoMonth;
    if (year.size() != 4)
        return MonthCheck::BadYear;
    if (month.size() != 2)
        return MonthCheck::BadMonth;
    // Day 01 exists in every month, so the result depends on year and month alone: 2024 and 02
    // pass as 2024-02-01, while 2024 and 13 give BadDate. A month typed as 2 was already refused
    // as BadMonth.
    if (!QDate::fromString(year + u'-' + month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")).isValid())
        return MonthCheck::BadDate;
    return MonthCheck::Ok;
}

QString MonthCheckMessage(MonthCheck check)
{
    switch (check) {
    case MonthCheck::Ok: return {};
    case MonthCheck::NoYear: return QStringLiteral("请输入年份!");
    case MonthCheck::NoMonth: return QStringLiteral("请输入月份!");
    case MonthCheck::BadYear: return QStringLiteral("年份格式不正确!");
    case MonthCheck::BadMonth: return QStringLiteral("月份格式不正确!");
    case MonthCheck::BadDate: return QStringLiteral("年份或月份输入不正确!");
    }
    return {};
}

PayrollMonthLogic::PayrollMonthLogic(AppContext& ctx, Dataset& r) : rows(r), m_ctx(ctx)
{
    rows.setDb(&ctx.branch());
}

// Lists the month's rows with isWaiter 'n'. Every loaded item, basic or computed, must have its
// column in GZ_PutoutByMonth, as the SELECT names them all.
void PayrollMonthLogic::OpenMonthPayroll(const QString& year, const QString& month,
                                         const QString& departmentPrefix,
                                         const QString& snFind, const QString& nameFind)
{
    columns = PayColumns::load(m_ctx.branch());
    Params p{{QStringLiteral("y"), year}, {QStringLiteral("m"), month}};
    QString where = QStringLiteral(" WHERE ByYear = :y AND ByMonth = :m AND isWaiter = 'n'");
    if (!departmentPrefix.isEmpty()) {
        where += QStringLiteral(" AND DepartmentSN LIKE :dept ESCAPE '!'");
        p.insert(QStringLiteral("dept"), LikeLiteral(departmentPrefix) + u'%');
    }
    where += quickFindWhere(snFind, nameFind, p);
    rows.open(QStringLiteral("SELECT EmployeSN, EmployeName, DepartmentName, EmployeTypeName,"
                             " DepartmentSN, EmployeTypeID, BankAccount") +
                  itemList(columns.items) + itemList(columns.computed) +
                  QStringLiteral(", PutoutID, ByMonth, ByYear, CreateDate, Operator, isWaiter,"
                                 " isBackup, isTransfer FROM GZ_PutoutByMonth") +
                  where + QStringLiteral(" ORDER BY EmployeSN"),
              p);
    rows.setUpdateTarget(MonthTable, {QStringLiteral("PutoutID")});
}

bool PayrollMonthLogic::monthHasRows(const QString& year, const QString& month)
{
    return m_ctx.branch()
        .scalar(QStringLiteral("SELECT 1 FROM GZ_PutoutByMonth WHERE ByYear = :y AND ByMonth = :m"
                               " AND isWaiter = 'n'"),
                {{QStringLiteral("y"), year}, {QStringLiteral("m"), month}})
        .isValid();
}

// Needs columns to be loaded first. Both callers run it before they open their transaction, so a
// missing total stops them with the month untouched.
PayrollMonthLogic::Totals PayrollMonthLogic::totalColumns()
{
    Db& db = m_ctx.branch();
    Totals t{columns.codeOf(QStringLiteral("应发工资")), columns.codeOf(QStringLiteral("应扣工资")),
             columns.codeOf(QStringLiteral("实发工资"))};
    const QList<QPair<QString, QString>> named{{QStringLiteral("应发工资"), t.gross},
                                               {QStringLiteral("应扣工资"), t.deductions},
                                               {QStringLiteral("实发工资"), t.net}};
    for (const auto& [name, code] : named)
        if (code.isEmpty() || !TableHasColumn(db, MonthTable, code))
            throw PayrollError(QStringLiteral("缺少工资项目\"%1\"的数据列,不能计算工资!").arg(name));
    return t;
}

namespace {
struct RowTotals {
    Money gross, deductions;
};

// Fetches amounts through a callback, so that generating and recomputing share one rule: what is
// not marked with AdditionFlag is a deduction. Additions of 3000.00 and 200.00 with a deduction of
// 150.00 give gross 3200.00 and deductions 150.00, from which the callers derive a net of 3050.00.
RowTotals totalsOf(const QList<PayItem>& items, const std::function<Money(int)>& amount)
{
    RowTotals r;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].opFlag == AdditionFlag())
            r.gross += amount(i);
        else
            r.deductions += amount(i);
    }
    return r;
}
} // namespace

// year and month must have passed CheckYearMonth, since they are joined as text into the date
// bounds of the commission query.
int PayrollMonthLogic::GenerateMonthPayroll(const QString& year, const QString& month)
{
    Db& db = m_ctx.branch();
    columns = PayColumns::load(db);
    const Totals totals = totalColumns();
    const QString commission = columns.codeOf(CommissionItem);
    const QString today = m_ctx.clock().now().date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString me = m_ctx.operatorName();
    const Params month_{{QStringLiteral("y"), year}, {QStringLiteral("m"), month}};

    int written = 0;
    {
        Db::Transaction tx(db);
        // A second station generating the same month waits here, then rebuilds over the
        // first one's rows instead of adding its own beside them.
        db.selectForUpdate(QStringLiteral("SELECT EmployeSN FROM GZ_BaseStandard"
                                          " WHERE isWaiter = 'n' ORDER BY EmployeSN"));
        // Clears by year and month alone, so amounts edited by hand in this month are lost and
        // start again from the base salaries.
        db.exec(QStringLiteral("DELETE FROM GZ_PutoutByMonth WHERE ByYear = :y AND ByMonth = :m"),
                month_);

        // Summed by the database; amounts come back rounded to four decimals by Money.
        QHash<QString, Money> earned;
        QSqlQuery c = db.query(
            QStringLiteral("SELECT SalerCode, SUM(SaleTcMoney * Number) FROM CY_BuyDish"
                           " WHERE isCheckOut = 'y' AND isCancel = 'n' AND isSaleTc = 'y'"
                           " AND CheckoutDate >= :from AND CheckoutDate <= :to AND SalerCode <> ''"
                           " GROUP BY SalerCode"),
            {{QStringLiteral("from"), year + u'-' + month + QStringLiteral("-01")},
             {QStringLiteral("to"), year + u'-' + month + QStringLiteral("-31")}});
        while (c.next())
            earned.insert(c.value(0).toString(), Money::fromVariant(c.value(1)));

        // The order is a contract with the code below: 0 to 2 are key, year and month, 3 to 9
        // match the first seven columns of the base SELECT, 10 and 11 are date and operator, 12 to
        // 14 the flags. Pay items start at 15, the value of fixed, so a new column here shifts the
        // index tests too.
        QStringList cols{QStringLiteral("PutoutID"),      QStringLiteral("ByYear"),
                         QStringLiteral("ByMonth"),       QStringLiteral("EmployeSN"),
                         QStringLiteral("EmployeName"),   QStringLiteral("DepartmentName"),
                         QStringLiteral("EmployeTypeName"), QStringLiteral("DepartmentSN"),
                         QStringLiteral("EmployeTypeID"), QStringLiteral("BankAccount"),
                         QStringLiteral("CreateDate"),    QStringLiteral("Operator"),
                         QStringLiteral("isWaiter"),      QStringLiteral("isBackup"),
                         QStringLiteral("isTransfer")};
        const int fixed = int(cols.size());
        for (const PayItem& i : columns.items)
            cols << i.code;
        // The commission item can be basic or computed. A basic one is already in cols, and naming
        // a column twice would make the INSERT fail, so just a computed one is added. The totals
        // below are checked for the same reason.
        const bool commissionIsBasic =
            !commission.isEmpty() && std::any_of(columns.items.begin(), columns.items.end(),
                                                 [&](const PayItem& i) { return i.code == commission; });
        if (!commission.isEmpty() && !commissionIsBasic)
            cols << commission;
        for (const QString& t : {totals.gross, totals.deductions, totals.net})
            if (!cols.contains(t))
                cols << t;
        // Marker number and column index agree, :p10 standing for cols[10], and the parameter loop
        // relies on it.
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral(":p%1").arg(i);
        const QString insert = QStringLiteral("INSERT INTO GZ_PutoutByMonth (%1) VALUES (%2)")
                                   .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));

        QSqlQuery base = db.query(
            QStringLiteral("SELECT EmployeSN, EmployeName, DepartmentName, EmployeTypeName,"
                           " DepartmentSN, EmployeTypeID, BankAccount") +
            itemList(columns.items) +
            QStringLiteral(" FROM GZ_BaseStandard WHERE isWaiter = 'n' ORDER BY EmployeSN"));
        // Read in full first: the driver streams a result, and the inserts below would
        // cut it short.
        QList<QVariantList> baseRows;
        while (base.next()) {
            QVariantList r;
            for (int i = 0; i < 7 + columns.items.size(); ++i)
                r << base.value(i);
            baseRows << r;
        }
        for (const QVariantList& b : baseRows) {
            QHash<QString, QVariant> v;
            for (int i = 0; i < 7; ++i)
                v.insert(cols[3 + i], EmptyIfNull(b[i]));
            QList<Money> amounts;
            for (int i = 0; i < columns.items.size(); ++i) {
                const QVariant a = b[7 + i];
                // A NULL base amount stays NULL in the month's row, so it can be told from an
                // entered zero, while the totals use the Money made from it.
                const Money m = Money::fromVariant(a);
                amounts << m;
                v.insert(columns.items[i].code, a.isNull() ? QVariant() : m.toSqlValue());
            }
            const QString sn = b[0].toString();
            if (!commission.isEmpty()) {
                // The commission is found by SalerCode, which has to equal the staff number;
                // without sales the lookup gives a default Money. Rounding comes before both uses,
                // so the stored amount and the one totalled agree: 12.3456 becomes 12.35 in both.
                const Money earnedMoney = earned.value(sn).roundedTo(2);
                v.insert(commission, earnedMoney.toSqlValue());
                // A basic commission item replaces the base row's amount before totalling. A
                // computed one is written to its column but stays out of the totals, which run
                // over basic items.
                for (int i = 0; i < columns.items.size(); ++i)
                    if (columns.items[i].code == commission)
                        amounts[i] = earnedMoney;
            }
            const RowTotals r = totalsOf(columns.items, [&](int i) { return amounts[i]; });
            v.insert(totals.gross, r.gross.toSqlValue());
            v.insert(totals.deductions, r.deductions.toSqlValue());
            v.insert(totals.net, (r.gross - r.deductions).toSqlValue());

            Params p;
            p.insert(QStringLiteral("p0"), NewGuidKey());
            p.insert(QStringLiteral("p1"), year);
            p.insert(QStringLiteral("p2"), month);
            for (int i = 3; i < cols.size(); ++i) {
                if (i == 10)
                    p.insert(QStringLiteral("p10"), today);
                else if (i == 11)
                    p.insert(QStringLiteral("p11"), me);
                else if (i >= 12 && i < fixed)
                    p.insert(QStringLiteral("p%1").arg(i), QStringLiteral("n"));
                else
                    p.insert(QStringLiteral("p%1").arg(i), v.value(cols[i]));
            }
            db.exec(insert, p);
            ++written;
        }
        tx.commit();
    }
    return written;
}

// Works from the amounts stored in the month's rows, so hand edits count. Neither the base
// salaries nor the sales are read again.
void PayrollMonthLogic::recompute(const QString& year, const QString& month)
{
    Db& db = m_ctx.branch();
    columns = PayColumns::load(db);
    const Totals totals = totalColumns();
    Db::Transaction tx(db);
    // Taken first, so an amount edited at another station meanwhile is not overwritten
    // by totals of the value before it.
    QSqlQuery q = db.selectForUpdate(
        QStringLiteral("SELECT PutoutID") + itemList(columns.items) +
            QStringLiteral(" FROM GZ_PutoutByMonth WHERE ByYear = :y AND ByMonth = :m ORDER BY PutoutID"),
        {{QStringLiteral("y"), year}, {QStringLiteral("m"), month}});
    // Collected before the first UPDATE, because another statement could cut the open result
    // short, as with the base rows in GenerateMonthPayroll.
    QList<QPair<QString, RowTotals>> results;
    while (q.next()) {
        const RowTotals r =
            totalsOf(columns.items, [&](int i) { return Money::fromVariant(q.value(1 + i)); });
        results.append({q.value(0).toString(), r});
    }
    const QString update = QStringLiteral("UPDATE GZ_PutoutByMonth SET %1 = :g, %2 = :d, %3 = :n,"
                                          " isBackup = 'n', isTransfer = 'n' WHERE PutoutID = :id")
                               .arg(totals.gross, totals.deductions, totals.net);
    for (const auto& [id, r] : results)
        db.exec(update, {{QStringLiteral("g"), r.gross.toSqlValue()},
                         {QStringLiteral("d"), r.deductions.toSqlValue()},
                         {QStringLiteral("n"), (r.gross - r.deductions).toSqlValue()},
                         {QStringLiteral("id"), id}});
    tx.commit();
}

void PayrollMonthLogic::postRow()
{
    // Posts the edited amounts without touching the three totals, which follow when recompute is
    // run.
    if (!rows.isEditing())
        return;
    rows.setValue(QStringLiteral("isBackup"), QStringLiteral("n"));
    rows.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    rows.post();
}

// ---- bank file

const QList<QPair<QString, QString>>& BankSeparators()
{
    // The bank's format: its "TAB" is three blanks, not a tab character.
    static const QList<QPair<QString, QString>> list{
        {QStringLiteral("空隔键"), QStringLiteral(" ")},  {QStringLiteral("TAB键"), QStringLiteral("   ")},
        {QStringLiteral("，键"), QStringLiteral(",")},    {QStringLiteral("| 键"), QStringLiteral("|")},
        {QStringLiteral("、键"), QStringLiteral("、")},   {QStringLiteral("；键"), QStringLiteral(";")}};
    return list;
}

const QList<QPair<QString, QString>>& BankQuotes()
{
    static const QList<QPair<QString, QString>> list{
        {QStringLiteral("不需单引号或双引号"), QString()},
        {QStringLiteral("单引号"), QStringLiteral("'")},
        {QStringLiteral("双引号"), QStringLiteral("\"")}};
    return list;
}

// Sorted by FieldCode, unlike the payroll grids, whose basic items follow ShowOrder. BuildBankFile
// turns these names back into codes, so they are what belongs in BankFileOptions::items.
QStringList BankAvailableItems(Db& db)
{
    QStringList names;
    QSqlQuery q = db.query(QStringLiteral("SELECT FieldName FROM GZ_Item WHERE IsUse = 'y' ORDER BY FieldCode"));
    while (q.next())
        names << EmptyIfNull(q.value(0));
    q = db.query(QStringLiteral("SELECT FieldName FROM GZ_Expression ORDER BY FieldCode"));
    while (q.next())
        names << EmptyIfNull(q.value(0));
    return names;
}

// Encodes the header, resolves the chosen names to columns, then adds one line per row of the
// month. With a single quote, a comma and one item, a line reads
// 'A01','2024-05-31','12345','3050.00'. The date is o.today, not the payroll month.
BankFile BuildBankFile(Db& db, const QString& year, const QString& month,
                       const BankFileOptions& o)
{
    QStringEncoder gbk("GB18030");
    const QString crlf = QStringLiteral("\r\n");
    QString header = QStringLiteral("工号") + o.separator + QStringLiteral("当前日期") +
                     o.separator + QStringLiteral("工资帐号");
    for (const QString& item : o.items)
        header += o.separator + item;
    BankFile file;
    file.bytes = gbk.encode(header + crlf);

    // Built without the IsUse filter of PayColumns::load, so an item switched off can still be
    // resolved.
    const PayColumns all = [&] {
        PayColumns c;
        QSqlQuery q = db.query(QStringLiteral("SELECT FieldCode, FieldName FROM GZ_Item ORDER BY FieldCode"));
        while (q.next())
            if (IsPayFieldCode(q.value(0).toString()))
                c.items.append({q.value(0).toString(), EmptyIfNull(q.value(1)), QString()});
        q = db.query(QStringLiteral("SELECT FieldCode, FieldName FROM GZ_Expression ORDER BY FieldCode"));
        while (q.next())
            if (IsPayFieldCode(q.value(0).toString()))
                c.computed.append({q.value(0).toString(), EmptyIfNull(q.value(1)), QString()});
        return c;
    }();
    QStringList codes;
    for (const QString& item : o.items) {
        const QString code = all.codeOf(item);
        // Stops before any payroll row is read, so an unknown name cannot shift the amounts
        // against the header.
        if (code.isEmpty()) {
            file.ok = false;
            return file;
        }
        codes << code;
    }
    const QString date = o.today.toString(QStringLiteral("yyyy-MM-dd"));
    QSqlQuery q = db.query(
        QStringLiteral("SELECT EmployeSN, BankAccount%1 FROM GZ_PutoutByMonth"
                       " WHERE ByYear = :y AND ByMonth = :m ORDER BY EmployeSN")
            .arg(codes.isEmpty() ? QString() : QStringLiteral(", ") + codes.join(QStringLiteral(", "))),
        {{QStringLiteral("y"), year}, {QStringLiteral("m"), month}});
    const auto quoted = [&](const QString& v) { return o.quote + v + o.quote; };
    while (q.next()) {
        QString line = quoted(EmptyIfNull(q.value(0))) + o.separator + quoted(date) + o.separator +
                       quoted(EmptyIfNull(q.value(1)));
        for (int i = 0; i < codes.size(); ++i) {
            // The two fixed columns come first, so item i is at 2 + i. NULL gives an empty field,
            // whereas a stored zero is written as 0.00.
            const QVariant v = q.value(2 + i);
            line += o.separator + quoted(v.isNull() ? QString() : Money::fromVariant(v).toString(2));
        }
        file.bytes += gbk.encode(line + crlf);
    }
    return file;
}

// ---- policy

PayrollConfigLogic::PayrollConfigLogic(Db& db) : m_db(db)
{
    config.setDb(&db);
    leaveTypes.setDb(&db);
    for (Dataset& b : bands)
        b.setDb(&db);
}

void PayrollConfigLogic::open()
{
    config.open(QStringLiteral("SELECT * FROM Gz_Config ORDER BY ConfigID"));
    config.setUpdateTarget(QStringLiteral("Gz_Config"), {QStringLiteral("ConfigID")});
    // The new row stays pending until saveAll, which posts it even if nothing was typed.
    if (config.isEmpty()) {
        config.append();
        // One fixed key: two stations opening an empty table cannot both add a row.
        config.setValue(QStringLiteral("ConfigID"), 1);
        config.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
    }
    const QStringList types = bandTypes();
    // List i holds the rows of bandTypes()[i], so the array, the type list and this bound must
    // keep the same length and order.
    for (int i = 0; i < 3; ++i) {
        bands[i].open(QStringLiteral("SELECT * FROM Gz_ConfigDetail WHERE ConfigTypeID = :t ORDER BY OpLsh"),
                      {{QStringLiteral("t"), types[i]}});
        bands[i].setUpdateTarget(QStringLiteral("Gz_ConfigDetail"), {QStringLiteral("OpLsh")});
    }
    leaveTypes.open(QStringLiteral("SELECT LeaveTypeID, LeaveTypeName, AddHour, AddHourMoney, SubHour,"
                                   " SubHourMoney, isTransfer FROM HR_LeaveType ORDER BY LeaveTypeID"));
    leaveTypes.setUpdateTarget(QStringLiteral("HR_LeaveType"), {QStringLiteral("LeaveTypeID")});
}

// page must be 0 to 2. A pending row is posted first, so its typing is kept before the append
// moves on, and the type is set so that open finds the new row for this list again.
void PayrollConfigLogic::appendBand(int page)
{
    Dataset& b = bands[page];
    if (b.isEditing())
        b.post();
    b.append();
    b.setValue(QStringLiteral("ConfigTypeID"), bandTypes()[page]);
    b.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
}

void PayrollConfigLogic::saveAll()
{
    const auto postPending = [](Dataset& ds) {
        if (!ds.isEditing())
            return;
        ds.setValue(QStringLiteral("isTransfer"), QStringLiteral("n"));
        ds.post();
    };
    // No transaction is opened around these posts; one that raises leaves the datasets after it
    // still pending.
    postPending(config);
    for (Dataset& b : bands)
        postPending(b);
    postPending(leaveTypes);
}

} // namespace korvane
