-- Payroll.

-- One base-salary row per employee, kept named by the employee editor; the pay-item
-- columns are added by the pay-item window.
CREATE TABLE GZ_BaseStandard (
    EmployeSN VARCHAR(32) NOT NULL PRIMARY KEY,
    EmployeName VARCHAR(50) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    EmployeTypeID VARCHAR(32) DEFAULT '',
    EmployeTypeName VARCHAR(50) DEFAULT '',
    BankAccount VARCHAR(50) DEFAULT '',
    isWaiter CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
