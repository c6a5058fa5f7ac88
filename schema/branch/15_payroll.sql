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

-- Basic pay items: each names a Numeric(18,2) column of GZ_BaseStandard and
-- GZ_PutoutByMonth, added and dropped by the pay-item window.
CREATE TABLE GZ_Item (
    FieldCode VARCHAR(32) NOT NULL PRIMARY KEY,
    FieldName VARCHAR(50) DEFAULT '',
    OpFlag VARCHAR(10) DEFAULT '加项',
    IsUse CHAR(1) DEFAULT 'y',
    ShowOrder INTEGER DEFAULT 0,
    IsSystem CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Computed items; their columns exist only in GZ_PutoutByMonth.
CREATE TABLE GZ_Expression (
    FieldCode VARCHAR(32) NOT NULL PRIMARY KEY,
    FieldName VARCHAR(50) DEFAULT '',
    IsSystem CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- One payroll row per employee and month; the item columns follow GZ_Item and the
-- computed ones GZ_Expression.
CREATE TABLE GZ_PutoutByMonth (
    PutoutID VARCHAR(32) NOT NULL PRIMARY KEY,
    ByYear VARCHAR(4) DEFAULT '',
    ByMonth VARCHAR(2) DEFAULT '',
    EmployeSN VARCHAR(32) DEFAULT '',
    EmployeName VARCHAR(50) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    EmployeTypeName VARCHAR(50) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    EmployeTypeID VARCHAR(32) DEFAULT '',
    BankAccount VARCHAR(50) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    isWaiter CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n',
    Field0000000001 NUMERIC(18,2) DEFAULT 0,
    Field0000000002 NUMERIC(18,2) DEFAULT 0,
    Field0000000003 NUMERIC(18,2) DEFAULT 0
);
CREATE INDEX GZ_PutoutByMonth_Month ON GZ_PutoutByMonth (ByYear, ByMonth, EmployeSN);

-- The payroll policy: one row.
CREATE TABLE Gz_Config (
    -- always 1: the table holds the one row
    ConfigID INTEGER NOT NULL PRIMARY KEY,
    CalGzStartHour0 NUMERIC(18,2) DEFAULT 0,
    CalGzStartHour1 NUMERIC(18,2) DEFAULT 0,
    CalGzEndHour1 NUMERIC(18,2) DEFAULT 0,
    CalGzStartHour2 NUMERIC(18,2) DEFAULT 0,
    CalGzEndHour2 NUMERIC(18,2) DEFAULT 0,
    isMoreTimeAsJb CHAR(1) DEFAULT 'n',
    CalChiDaoMode CHAR(1) DEFAULT 't',
    CalZhaoTuiMode CHAR(1) DEFAULT 't',
    CalGuangGongMode CHAR(1) DEFAULT 't',
    CalAddNorMode NUMERIC(18,2) DEFAULT 0,
    CalAddSxrMode NUMERIC(18,2) DEFAULT 0,
    CalAddJrMode NUMERIC(18,2) DEFAULT 0,
    isCalAddNorMode CHAR(1) DEFAULT 'n',
    isCalAddSxrMode CHAR(1) DEFAULT 'n',
    isCalAddJrMode CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Charge bands of lateness ('CD'), early leaving ('ZT') and absence ('KG').
CREATE TABLE Gz_ConfigDetail (
    OpLsh {{AUTO_ID}},
    ConfigTypeID VARCHAR(2) DEFAULT '',
    StartValue NUMERIC(18,2) DEFAULT 0,
    EndValue NUMERIC(18,2) DEFAULT 0,
    ItemValue NUMERIC(18,2) DEFAULT 0,
    isTransfer CHAR(1) DEFAULT 'n'
);
