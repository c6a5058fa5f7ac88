-- Attendance: the technicians' shift-card swipes at the technician board.

-- One row per sign-in; the next accepted swipe of the technician closes it. CloseDate is
-- the computer date of the sign-out, so the re-swipe guard holds across stations.
CREATE TABLE KQ_WaiterGpLpLog (
    LogID {{AUTO_ID}},
    WaiterCode VARCHAR(32) NOT NULL,
    WaiterName VARCHAR(50) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    StartDate VARCHAR(10) DEFAULT '',
    StartTime VARCHAR(5) DEFAULT '',
    EndDate VARCHAR(10) DEFAULT '',
    EndTime VARCHAR(5) DEFAULT '',
    CloseDate VARCHAR(10) DEFAULT '',
    PosName VARCHAR(64) DEFAULT '',
    -- 'n' open (signed in), 'y' closed
    Status CHAR(1) DEFAULT 'n',
    Operator VARCHAR(50) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    Memo VARCHAR(200) DEFAULT ''
);
CREATE INDEX KQ_WaiterGpLpLog_Waiter ON KQ_WaiterGpLpLog (WaiterCode, Status, LogID);
CREATE INDEX KQ_WaiterGpLpLog_Status ON KQ_WaiterGpLpLog (Status, WaiterCode);

-- The attendance parameters: one row (ConfigID 1), so two stations opening the window on an
-- empty table cannot both create one.
CREATE TABLE KQ_ioConfig (
    ConfigID INTEGER NOT NULL PRIMARY KEY DEFAULT 1,
    I_B_MAX INTEGER DEFAULT 5,
    I_B_MIN INTEGER DEFAULT 5,
    I_F_MAX INTEGER DEFAULT 15,
    O_F_MAX INTEGER DEFAULT 5,
    O_F_MIN INTEGER DEFAULT 5,
    O_B_MAX INTEGER DEFAULT 15,
    IsEmployeKaoQin CHAR(1) DEFAULT 'y',
    isEmployeDingCan CHAR(1) DEFAULT 'y',
    isJiSGuaPai CHAR(1) DEFAULT 'y',
    IsAutoCaiJ CHAR(1) DEFAULT 'n',
    time1 VARCHAR(5) DEFAULT '',
    time2 VARCHAR(5) DEFAULT '',
    time3 VARCHAR(5) DEFAULT '',
    time4 VARCHAR(5) DEFAULT '',
    time5 VARCHAR(5) DEFAULT '',
    Jg_Times VARCHAR(10) DEFAULT '0',
    BackFilePath VARCHAR(255) DEFAULT '',
    BackFileFormat VARCHAR(2) DEFAULT '0',
    BackFileMeans VARCHAR(2) DEFAULT '0',
    errChul VARCHAR(2) DEFAULT '1',
    IsDataBack CHAR(1) DEFAULT 'y',
    IsClear CHAR(1) DEFAULT 'y',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);

-- Shifts: up to three periods of "HH:mm" times, each time with its punch-required flag.
CREATE TABLE KQ_BanCi (
    Bc_no VARCHAR(32) NOT NULL PRIMARY KEY,
    Bc_nm VARCHAR(50) NOT NULL DEFAULT '',
    Bc_times INTEGER DEFAULT 480,
    itime1 VARCHAR(5) DEFAULT '',
    otime1 VARCHAR(5) DEFAULT '',
    itime2 VARCHAR(5) DEFAULT '',
    otime2 VARCHAR(5) DEFAULT '',
    itime3 VARCHAR(5) DEFAULT '',
    otime3 VARCHAR(5) DEFAULT '',
    lit1 CHAR(1) DEFAULT 'n',
    lit2 CHAR(1) DEFAULT 'n',
    lit3 CHAR(1) DEFAULT 'n',
    lot1 CHAR(1) DEFAULT 'n',
    lot2 CHAR(1) DEFAULT 'n',
    lot3 CHAR(1) DEFAULT 'n',
    ispass CHAR(1) DEFAULT 'n',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);

-- One schedule row per employee and month ("yyyy-MM"): the shift number of each day.
CREATE TABLE KQ_EmployeBC (
    yymm VARCHAR(7) NOT NULL,
    EmployeSN VARCHAR(32) NOT NULL,
    EmployeName VARCHAR(50) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    HotelId VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    dbc_no1 VARCHAR(32) DEFAULT '', dbc_no2 VARCHAR(32) DEFAULT '', dbc_no3 VARCHAR(32) DEFAULT '',
    dbc_no4 VARCHAR(32) DEFAULT '', dbc_no5 VARCHAR(32) DEFAULT '', dbc_no6 VARCHAR(32) DEFAULT '',
    dbc_no7 VARCHAR(32) DEFAULT '', dbc_no8 VARCHAR(32) DEFAULT '', dbc_no9 VARCHAR(32) DEFAULT '',
    dbc_no10 VARCHAR(32) DEFAULT '', dbc_no11 VARCHAR(32) DEFAULT '', dbc_no12 VARCHAR(32) DEFAULT '',
    dbc_no13 VARCHAR(32) DEFAULT '', dbc_no14 VARCHAR(32) DEFAULT '', dbc_no15 VARCHAR(32) DEFAULT '',
    dbc_no16 VARCHAR(32) DEFAULT '', dbc_no17 VARCHAR(32) DEFAULT '', dbc_no18 VARCHAR(32) DEFAULT '',
    dbc_no19 VARCHAR(32) DEFAULT '', dbc_no20 VARCHAR(32) DEFAULT '', dbc_no21 VARCHAR(32) DEFAULT '',
    dbc_no22 VARCHAR(32) DEFAULT '', dbc_no23 VARCHAR(32) DEFAULT '', dbc_no24 VARCHAR(32) DEFAULT '',
    dbc_no25 VARCHAR(32) DEFAULT '', dbc_no26 VARCHAR(32) DEFAULT '', dbc_no27 VARCHAR(32) DEFAULT '',
    dbc_no28 VARCHAR(32) DEFAULT '', dbc_no29 VARCHAR(32) DEFAULT '', dbc_no30 VARCHAR(32) DEFAULT '',
    dbc_no31 VARCHAR(32) DEFAULT '',
    PRIMARY KEY (yymm, EmployeSN)
);
CREATE INDEX KQ_EmployeBC_Department ON KQ_EmployeBC (yymm, DepartmentSN, EmployeSN);

-- Manual punches; only audited ones (isAudit 'y') reach the day report.
CREATE TABLE KQ_HandWrite (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    EmployeSN VARCHAR(32) NOT NULL DEFAULT '',
    EmployeName VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    QkTypeID VARCHAR(20) DEFAULT '',
    QkDate VARCHAR(10) DEFAULT '',
    QkTime VARCHAR(5) DEFAULT '',
    memo VARCHAR(200) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    isAudit CHAR(1) DEFAULT 'n',
    Auditor VARCHAR(50) DEFAULT '',
    AuditDate VARCHAR(20) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX KQ_HandWrite_Employe ON KQ_HandWrite (EmployeSN, QkDate, OpLsh);
CREATE INDEX KQ_HandWrite_Date ON KQ_HandWrite (QkDate, OpLsh);

-- Overtime records; only audited ones count.
CREATE TABLE KQ_OverTime (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    EmployeSN VARCHAR(32) NOT NULL DEFAULT '',
    EmployeName VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    JbTypeID VARCHAR(20) DEFAULT '',
    JbDate VARCHAR(10) DEFAULT '',
    JbStartTime VARCHAR(5) DEFAULT '',
    JbEndTime VARCHAR(5) DEFAULT '',
    TaoPiaoNumber INTEGER DEFAULT 0,
    memo VARCHAR(200) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    isAudit CHAR(1) DEFAULT 'n',
    Auditor VARCHAR(50) DEFAULT '',
    AuditDate VARCHAR(20) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX KQ_OverTime_Employe ON KQ_OverTime (EmployeSN, JbDate, OpLsh);
CREATE INDEX KQ_OverTime_Date ON KQ_OverTime (JbDate, OpLsh);

-- Terminal punches as collected; SKDateTime is the terminal's own text
-- ("yyyy-MM-dd HH:mm:ss"), compared as text by the readers.
CREATE TABLE KQ_HistoryLog (
    MachineNo VARCHAR(10) NOT NULL,
    EmployeSN VARCHAR(32) NOT NULL,
    SKDateTime VARCHAR(32) NOT NULL,
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    PRIMARY KEY (MachineNo, EmployeSN, SKDateTime)
);
CREATE INDEX KQ_HistoryLog_Employe ON KQ_HistoryLog (EmployeSN, SKDateTime);

-- One day report per employee and date; DepartmentSN, bc_no and HotelID are those of the
-- first computation.
CREATE TABLE KQ_DayReportLog (
    EmployeSN VARCHAR(32) NOT NULL,
    KqDate VARCHAR(10) NOT NULL,
    DepartmentSN VARCHAR(32) DEFAULT '',
    bc_no VARCHAR(32) DEFAULT '',
    StartTime1 VARCHAR(5) DEFAULT '',
    StartTime2 VARCHAR(5) DEFAULT '',
    StartTime3 VARCHAR(5) DEFAULT '',
    EndTime1 VARCHAR(5) DEFAULT '',
    EndTime2 VARCHAR(5) DEFAULT '',
    EndTime3 VARCHAR(5) DEFAULT '',
    WorkTime INTEGER DEFAULT 0,
    WorkDay NUMERIC(18,6) DEFAULT 0,
    Jbtime1 INTEGER DEFAULT 0,
    Jbtime2 INTEGER DEFAULT 0,
    Jbtime3 INTEGER DEFAULT 0,
    QinJiaday NUMERIC(18,6) DEFAULT 0,
    QinJiaTime INTEGER DEFAULT 0,
    XiuJiaday NUMERIC(18,6) DEFAULT 0,
    XiuJiaTime INTEGER DEFAULT 0,
    KuanGongday NUMERIC(18,6) DEFAULT 0,
    ChiDaoMinute INTEGER DEFAULT 0,
    ChiDaoTimes INTEGER DEFAULT 0,
    ZhaoTuiMinute INTEGER DEFAULT 0,
    ZhaoTuiTimes INTEGER DEFAULT 0,
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    PRIMARY KEY (EmployeSN, KqDate)
);
CREATE INDEX KQ_DayReportLog_Date ON KQ_DayReportLog (KqDate, EmployeSN);

-- The attendance terminals. MachineID is the number stored punches carry, so it is unique.
CREATE TABLE KQ_Machine (
    MachineID VARCHAR(10) NOT NULL PRIMARY KEY,
    MachineName VARCHAR(50) DEFAULT '',
    -- 'RS232/RS485' or 'TCP/IP'
    LinkMode VARCHAR(20) DEFAULT 'TCP/IP',
    IPaddress VARCHAR(50) DEFAULT '',
    -- "COM<n>" of a serial terminal, the TCP port of a network one
    ComNumber VARCHAR(20) DEFAULT '',
    LinkRate VARCHAR(10) DEFAULT '',
    MachineTypeID VARCHAR(10) DEFAULT 'ZWJ',
    -- '1' staff attendance, '2' technicians' clock-on and -off, '3' staff meals
    CaiJiTypeID CHAR(1) DEFAULT '1',
    Administrator VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
