// A staff fixture: a company with two departments, one operator, the lists the editors
// offer and helpers to read rows back.
#pragma once

#include "TestApp.h"

#include <QSqlQuery>

namespace korvane::test {

// Builds a new TestApp on start() and seeds its branch database with plain INSERTs, so that the
// logic under test finds its staff rows there. start() has to come first: it creates the app that
// db(), and through it the other helpers, dereference. The add helpers then put in single rows,
// and value() and count() read back what the logic stored. start() enters no employees; a test
// class adds its own.
struct HrFixture {
    std::unique_ptr<TestApp> app;
    // Kept so that a test can log the same operator in on further stations.
    QString opLsh;

    void start(const QList<int>& rights = {})
    {
        app = std::make_unique<TestApp>();
        app->start();
        Db& db = app->branch();
        db.exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('K01', '总店')");
        db.exec("INSERT INTO HR_Corp (HotelID, HotelName) VALUES ('K01001', '东店')");
        db.exec("INSERT INTO HR_Department (DepartmentSN, DepartmentName, HotelID)"
                " VALUES ('001', '前厅部', 'K01')");
        db.exec("INSERT INTO HR_Department (DepartmentSN, DepartmentName, HotelID)"
                " VALUES ('002', '技师部', 'K01')");
        db.exec("INSERT INTO HR_Department (DepartmentSN, DepartmentName, HotelID)"
                " VALUES ('002001', '足疗组', 'K01')");
        db.exec("INSERT INTO HR_EmployeType (EmployeTypeID, EmployeTypeName) VALUES ('T1', '正式工')");
        db.exec("INSERT INTO HR_EmployeType (EmployeTypeID, EmployeTypeName) VALUES ('T2', '技师')");
        db.exec("INSERT INTO HR_LeaveType (LeaveTypeID, LeaveTypeName, isXiu) VALUES ('L1', '事假', 'n')");
        db.exec("INSERT INTO SN_WaiterLevel (WaiterLevelID, WaiterLevelName) VALUES ('V1', '高级')");
        opLsh = app->addOperator("9001", "张经理", "pw", rights);
        app->loginAs(opLsh);
        // A fixed clock lets tests compare generated dates and numbers as literals: this day is
        // the 260305 in a new shift's number.
        app->clock.set(QDateTime(QDate(2026, 3, 5), QTime(14, 20)));
    }

    Db& db() { return app->branch(); }

    QString value(const QString& sql, const Params& p = {})
    {
        return db().scalar(sql, p).toString();
    }

    void addEmployee(const QString& sn, const QString& name, const QString& dept,
                     const QString& isWaiter = "n", const QString& isOnline = "y")
    {
        // Everybody gets the department name '部门' whatever dept is, so schedule rows show that
        // text and not the name in HR_Department.
        db().exec("INSERT INTO HR_Employe (EmployeSN, EmployeName, HotelID, DepartmentSN,"
                  " DepartmentName, EmployeTypeID, EmployeTypeName, isWaiter, isOnline)"
                  " VALUES (:sn, :name, 'K01', :dept, '部门', 'T1', '正式工', :w, :o)",
                  {{"sn", sn}, {"name", name}, {"dept", dept}, {"w", isWaiter}, {"o", isOnline}});
    }

    void addRotation(const QString& sn, const QString& group, int status)
    {
        db().exec("INSERT INTO SN_WaiterGroupOrder (WaiterGroupID, WaiterCode, SvrStatus)"
                  " VALUES (:g, :sn, :s)",
                  {{"g", group}, {"sn", sn}, {"s", status}});
    }

    void addRoster(const QString& sn, const QString& group, const QString& banCi)
    {
        db().exec("INSERT INTO SN_WaiterGroupBanCi (WaiterGroupID, WaiterCode, WaiterBanCiID)"
                  " VALUES (:g, :sn, :b)",
                  {{"g", group}, {"sn", sn}, {"b", banCi}});
    }

    int count(const QString& table, const QString& where, const Params& p = {})
    {
        // table and where become SQL text, only p is bound; a whole table is counted with "1=1".
        return db().scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, p).toInt();
    }
};

} // namespace korvane::test
