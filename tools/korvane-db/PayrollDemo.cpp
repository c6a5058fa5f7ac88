/*
 * Defines the demo pay items, adds a column for each to the base-pay and monthly tables, sets base
 * figures and derives this month's payroll rows from them. The generated item codes double as
 * column names, and the codes list carries them from the first step to every later statement. The
 * work runs in one transaction that is committed at the end.
 */
#include "PayrollDemo.h"

#include "db/Db.h"
#include "db/Money.h"
#include "services/Guid.h"
#include "services/SerialNumbers.h"

#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

namespace korvane {

void loadPayrollDemoRows(Db& db, const QDate& today)
{
    struct Item {
        QString name, flag;
        int order;
    };
    // The order is relied on below: codes[0] is basic pay, codes[1] commission and codes[2] the
    // late deduction. Append new items rather than inserting them between these.
    const QList<Item> items{{QStringLiteral("基本工资"), QStringLiteral("加项"), 1},
                            {QStringLiteral("推销提成"), QStringLiteral("加项"), 2},
                            {QStringLiteral("迟到扣款"), QStringLiteral("减项"), 3}};
    QStringList codes;
    Db::Transaction tx(db);
    for (const Item& i : items) {
        // Codes come from the same daily counter the pay-item window draws from.
        const QString code = nextSerial(db, QStringLiteral("Field"), today, 4);
        // The code is spliced into later SQL with arg() because a column name cannot be a bound
        // parameter; the values themselves are bound or fixed.
        codes << code;
        db.exec(QStringLiteral("INSERT INTO GZ_Item (FieldCode, FieldName, OpFlag, IsUse, ShowOrder,"
                               " IsSystem) VALUES (:c, :n, :f, 'y', :o, 'n')"),
                {{QStringLiteral("c"), code}, {QStringLiteral("n"), i.name},
                 {QStringLiteral("f"), i.flag}, {QStringLiteral("o"), i.order}});
        // Both tables get the column under the same code, which lets a base figure be copied to
        // the monthly row by that name.
        for (const char* table : {"GZ_BaseStandard", "GZ_PutoutByMonth"})
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 NUMERIC(18,2)")
                        .arg(QLatin1String(table), code));
    }
    // Statements prepared before the ALTER TABLE steps may still reflect the old columns, so they
    // are dropped before the new ones are used.
    db.clearStatementCache();
    // Managers and front staff earn more than the rest; technicians live on commission.
    db.exec(QStringLiteral("UPDATE GZ_BaseStandard SET %1 = CASE WHEN isWaiter = 'y' THEN 800"
                           " WHEN EmployeSN < '1003' THEN 4500 ELSE 3200 END")
                .arg(codes[0]));
    // Only these two employees get a deduction. The others keep NULL, since the column was added
    // without a default.
    db.exec(QStringLiteral("UPDATE GZ_BaseStandard SET %1 = 50 WHERE EmployeSN IN ('1003', '1005')")
                .arg(codes[2]));

    const QString year = today.toString(QStringLiteral("yyyy"));
    const QString month = today.toString(QStringLiteral("MM"));
    // Rows with isWaiter 'y' got a base of 800 above but are filtered out here, so they receive no
    // monthly row.
    QSqlQuery q = db.query(QStringLiteral("SELECT EmployeSN, EmployeName, DepartmentName, EmployeTypeName,"
                                          " DepartmentSN, EmployeTypeID, BankAccount, %1, %2"
                                          " FROM GZ_BaseStandard WHERE isWaiter = 'n' ORDER BY EmployeSN")
                               .arg(codes[0], codes[2]));
    // The result is copied out first so that no insert runs while the query is still being
    // stepped. The nine values follow the select list, which puts basic pay at index 7 and the
    // deduction at index 8.
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < 9; ++i)
            r << q.value(i);
        rows << r;
    }
    int n = 0;
    for (const QVariantList& r : rows) {
        const Money basic = Money::fromVariant(r[7]);
        // Commission cycles through 0, 35, 70 and 105 by row. With a base of 3200, commission 70
        // and a deduction of 50, gross is 3270 and net 3220.
        const Money commission = Money::fromInt((n++ % 4) * 35);
        const Money fine = Money::fromVariant(r[8]);
        // The item amounts go to the generated columns, while gross, deductions and net go to the
        // three fixed Field columns.
        db.exec(QStringLiteral("INSERT INTO GZ_PutoutByMonth (PutoutID, ByYear, ByMonth, EmployeSN,"
                               " EmployeName, DepartmentName, EmployeTypeName, DepartmentSN,"
                               " EmployeTypeID, BankAccount, CreateDate, Operator, %1, %2, %3,"
                               " Field0000000001, Field0000000002, Field0000000003)"
                               " VALUES (:id, :y, :m, :sn, :n, :dn, :tn, :ds, :ti, :b, :cd, '系统管理员',"
                               " :basic, :tc, :fine, :gross, :sub, :net)")
                    .arg(codes[0], codes[1], codes[2]),
                {{QStringLiteral("id"), NewGuidKey()}, {QStringLiteral("y"), year},
                 {QStringLiteral("m"), month}, {QStringLiteral("sn"), r[0]},
                 {QStringLiteral("n"), r[1]}, {QStringLiteral("dn"), r[2]},
                 {QStringLiteral("tn"), r[3]}, {QStringLiteral("ds"), r[4]},
                 {QStringLiteral("ti"), r[5]}, {QStringLiteral("b"), r[6]},
                 {QStringLiteral("cd"), today.toString(QStringLiteral("yyyy-MM-dd"))},
                 {QStringLiteral("basic"), basic.toSqlValue()},
                 {QStringLiteral("tc"), commission.toSqlValue()},
                 {QStringLiteral("fine"), fine.toSqlValue()},
                 {QStringLiteral("gross"), (basic + commission).toSqlValue()},
                 {QStringLiteral("sub"), fine.toSqlValue()},
                 {QStringLiteral("net"), (basic + commission - fine).toSqlValue()}});
    }
    db.exec(QStringLiteral("INSERT INTO Gz_Config (ConfigID, CalGzStartHour0, CalGzStartHour1,"
                           " CalGzEndHour1, CalGzStartHour2, CalGzEndHour2, CalAddNorMode,"
                           " CalAddSxrMode, CalAddJrMode) VALUES (1, 2, 2, 5, 5, 12, 1.5, 2, 3)"));
    tx.commit();
}

} // namespace korvane
