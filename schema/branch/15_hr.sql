-- HR: the company tree and the department tree.

-- Companies and branches; a child company's code is its parent's plus three characters.
CREATE TABLE HR_Corp (
    HotelID VARCHAR(32) NOT NULL PRIMARY KEY,
    HotelName VARCHAR(100) NOT NULL,
    -- mnemonic, at most six characters (the branch code of the branch system)
    HotelHpCode VARCHAR(6) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Departments; a sub-department's code is its parent's plus three digits, unique across
-- all companies.
CREATE TABLE HR_Department (
    DepartmentSN VARCHAR(32) NOT NULL PRIMARY KEY,
    DepartmentName VARCHAR(50) NOT NULL,
    BmHlpCode VARCHAR(20) DEFAULT '',
    HotelID VARCHAR(32) NOT NULL,
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX HR_Department_HotelDept ON HR_Department (HotelID, DepartmentSN);

-- The staff file; a technician is an employee with isWaiter 'y', queued by EmployeSN.
CREATE TABLE HR_Employe (
    EmployeSN VARCHAR(32) NOT NULL PRIMARY KEY,
    EmployeName VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    EmployeTypeID VARCHAR(32) DEFAULT '',
    EmployeTypeName VARCHAR(50) DEFAULT '',
    isOnline CHAR(1) DEFAULT 'y',
    showOrder INTEGER DEFAULT 0,
    WorkDate VARCHAR(10) DEFAULT '',
    Sex VARCHAR(4) DEFAULT '女',
    Nation VARCHAR(20) DEFAULT '汉',
    Marriage VARCHAR(10) DEFAULT '未婚',
    birthday VARCHAR(10) DEFAULT '',
    CardCode VARCHAR(32) DEFAULT '',
    Phone VARCHAR(50) DEFAULT '',
    JiGuan VARCHAR(50) DEFAULT '',
    KulturLevel VARCHAR(50) DEFAULT '',
    Zzmm VARCHAR(20) DEFAULT '团员',
    ZhiWei VARCHAR(50) DEFAULT '',
    BankAccount VARCHAR(50) DEFAULT '',
    isSaler CHAR(1) DEFAULT 'n',
    isZhuXu CHAR(1) DEFAULT 'n',
    isSheBao CHAR(1) DEFAULT 'n',
    isFrock CHAR(1) DEFAULT 'n',
    DepositaMoney NUMERIC(18,4) DEFAULT 0,
    introducer VARCHAR(50) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    School VARCHAR(100) DEFAULT '',
    ZhuanYe VARCHAR(100) DEFAULT '',
    FinishSchoolDate VARCHAR(10) DEFAULT '',
    Address VARCHAR(200) DEFAULT '',
    Postcode VARCHAR(20) DEFAULT '',
    Email VARCHAR(100) DEFAULT '',
    TelPhone VARCHAR(50) DEFAULT '',
    HandSet VARCHAR(50) DEFAULT '',
    LaoDongHtStartDate VARCHAR(10) DEFAULT '',
    LaoDongHtEndDate VARCHAR(10) DEFAULT '',
    ZhuanZhenDate VARCHAR(10) DEFAULT '',
    ServerEndDate VARCHAR(10) DEFAULT '',
    PeiXunDays INTEGER DEFAULT 0,
    PeiXunDate VARCHAR(10) DEFAULT '',
    JiShuZhiCheng VARCHAR(50) DEFAULT '',
    RuZhiComeFrom VARCHAR(100) DEFAULT '',
    HuKouAddress VARCHAR(200) DEFAULT '',
    -- rich text
    JianLi TEXT DEFAULT '',
    CardImage {{BLOB}},
    LifePicture {{BLOB}},
    isWaiter CHAR(1) DEFAULT 'n',
    WaiterLevelID VARCHAR(32) DEFAULT '',
    WaiterLevelName VARCHAR(50) DEFAULT '',
    isVipWaiter CHAR(1) DEFAULT 'n',
    VipWaiterTzFee NUMERIC(18,4) DEFAULT 0,
    VipWaiterJzFee NUMERIC(18,4) DEFAULT 0,
    ShiftCardCode VARCHAR(50) DEFAULT '',
    -- salted hash, never the plain text
    ShiftCardPwd VARCHAR(200) DEFAULT '',
    ShiftCardMoney NUMERIC(18,4) DEFAULT 0,
    WaiterLiDu VARCHAR(50) DEFAULT '',
    WaiterLooks VARCHAR(50) DEFAULT '',
    WaiterRoomID VARCHAR(32) DEFAULT '0001',
    KqBzCode VARCHAR(32) DEFAULT '',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX HR_Employe_Hotel ON HR_Employe (HotelID, showOrder, EmployeSN);
CREATE INDEX HR_Employe_Dept ON HR_Employe (DepartmentSN, showOrder, EmployeSN);
CREATE INDEX HR_Employe_ShiftCard ON HR_Employe (ShiftCardCode);

-- Small named lists of plain names, one row per entry; other tables store ItemName.
CREATE TABLE HR_InitData (
    ItemCode VARCHAR(32) NOT NULL,
    ItemTypeID VARCHAR(32) NOT NULL,
    ItemName VARCHAR(100) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX HR_InitData_Type ON HR_InitData (ItemTypeID, ItemCode);

-- Leave requests. The desks take a technician off the roster while a leave runs
-- (isWaiter 'y') and set isComeBack 'y' once it has ended, approved or not.
CREATE TABLE HR_LeaveDetail (
    KqID VARCHAR(32) NOT NULL PRIMARY KEY,
    EmployeSN VARCHAR(32) NOT NULL,
    EmployeName VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    isWaiter CHAR(1) DEFAULT 'n',
    LeaveTypeID VARCHAR(32) DEFAULT '',
    -- '0' whole days, '1' hours within one day
    LeaveState VARCHAR(1) DEFAULT '0',
    StartDate VARCHAR(10) DEFAULT '',
    StartTime VARCHAR(5) DEFAULT '',
    EndDate VARCHAR(10) DEFAULT '',
    EndTime VARCHAR(5) DEFAULT '',
    Reason VARCHAR(200) DEFAULT '',
    memo VARCHAR(200) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    Auditor VARCHAR(50) DEFAULT '',
    AuditDate VARCHAR(20) DEFAULT '',
    isAudit CHAR(1) DEFAULT 'n',
    isComeBack CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX HR_LeaveDetail_Employe ON HR_LeaveDetail (EmployeSN, StartDate, KqID);
CREATE INDEX HR_LeaveDetail_Open ON HR_LeaveDetail (isWaiter, isComeBack, EndDate);

-- Breaks of technicians; BreakType 'Leave' is a day off, synchronised like a leave.
CREATE TABLE HR_BreakDetail (
    KqID VARCHAR(32) NOT NULL PRIMARY KEY,
    EmployeSN VARCHAR(32) NOT NULL,
    EmployeName VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    BreakType VARCHAR(32) DEFAULT 'Leave',
    LeaveTypeID VARCHAR(32) DEFAULT '',
    LeaveState VARCHAR(1) DEFAULT '0',
    StartDate VARCHAR(10) DEFAULT '',
    StartTime VARCHAR(5) DEFAULT '',
    EndDate VARCHAR(10) DEFAULT '',
    EndTime VARCHAR(5) DEFAULT '',
    Reason VARCHAR(200) DEFAULT '',
    memo VARCHAR(200) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    Auditor VARCHAR(50) DEFAULT '',
    AuditDate VARCHAR(20) DEFAULT '',
    isAudit CHAR(1) DEFAULT 'n',
    isComeBack CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX HR_BreakDetail_Employe ON HR_BreakDetail (EmployeSN, StartDate, KqID);
CREATE INDEX HR_BreakDetail_Open ON HR_BreakDetail (BreakType, isComeBack, EndDate);

-- Movements on the technicians' prepaid shift cards.
CREATE TABLE HR_CardValueOpLog (
    -- HotelID, "yymmdd", "HHmmsszzz" and a counter of that millisecond ("00" first)
    CardOpLsh VARCHAR(64) NOT NULL PRIMARY KEY,
    HotelID VARCHAR(32) DEFAULT '',
    BanCiName VARCHAR(32) DEFAULT '',
    CheckoutDate VARCHAR(10) DEFAULT '',
    -- 'SZ' shift charge, 'CZ' top-up, 'XF' consumption
    OpTypeFlag VARCHAR(4) DEFAULT 'SZ',
    CKSN VARCHAR(32) DEFAULT '',
    AccountID VARCHAR(32) DEFAULT '',
    AccountName VARCHAR(50) DEFAULT '',
    CheckTypeID VARCHAR(32) DEFAULT '',
    CheckTypeName VARCHAR(50) DEFAULT '',
    KeMuID VARCHAR(32) DEFAULT '',
    KeMuName VARCHAR(50) DEFAULT '',
    ZhaiYaoID VARCHAR(32) DEFAULT '',
    ZhaiYaoName VARCHAR(50) DEFAULT '',
    CardCode VARCHAR(50) DEFAULT '',
    EmployeSN VARCHAR(32) DEFAULT '',
    EmployeName VARCHAR(50) DEFAULT '',
    OldCardValue NUMERIC(18,4) DEFAULT 0,
    CardValue NUMERIC(18,4) DEFAULT 0,
    NowCardValue NUMERIC(18,4) DEFAULT 0,
    ZsCardValue NUMERIC(18,4) DEFAULT 0,
    Memo VARCHAR(200) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    CreateTime VARCHAR(5) DEFAULT '',
    isAudit CHAR(1) DEFAULT 'y',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n',
    isChoiced CHAR(1) DEFAULT 'y',
    isGzCheck CHAR(1) DEFAULT 'n',
    GzCheckMoney NUMERIC(18,4) DEFAULT 0,
    GzCheckDate VARCHAR(10) DEFAULT '',
    GzCheckOperator VARCHAR(50) DEFAULT ''
);
CREATE INDEX HR_CardValueOpLog_Card ON HR_CardValueOpLog (CheckoutDate, CardCode, EmployeSN);

-- Employee types; ids from the shared counter of the HR lists.
CREATE TABLE HR_EmployeType (
    EmployeTypeID VARCHAR(32) NOT NULL PRIMARY KEY,
    EmployeTypeName VARCHAR(50) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Leave types; isXiu 'y' a day off or rest leave, 'n' a leave of absence.
CREATE TABLE HR_LeaveType (
    LeaveTypeID VARCHAR(32) NOT NULL PRIMARY KEY,
    LeaveTypeName VARCHAR(50) DEFAULT '',
    isXiu CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n',
    AddHour NUMERIC(18,2) DEFAULT 0,
    AddHourMoney NUMERIC(18,2) DEFAULT 0,
    SubHour NUMERIC(18,2) DEFAULT 0,
    SubHourMoney NUMERIC(18,2) DEFAULT 0
);

-- Department transfers: the department and type before and after.
CREATE TABLE HR_DepartmentMove (
    MoveSN VARCHAR(32) NOT NULL PRIMARY KEY,
    EmployeSN VARCHAR(32) DEFAULT '',
    EmployeName VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    EmployeTypeID VARCHAR(32) DEFAULT '',
    EmployeTypeName VARCHAR(50) DEFAULT '',
    NewHotelID VARCHAR(32) DEFAULT '',
    NewDepartmentSN VARCHAR(32) DEFAULT '',
    NewDepartmentName VARCHAR(50) DEFAULT '',
    NewEmployeTypeID VARCHAR(32) DEFAULT '',
    NewEmployeTypeName VARCHAR(50) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX HR_DepartmentMove_Date ON HR_DepartmentMove (CreateDate, MoveSN);

-- Dimissions; saving one takes the employee off the job.
CREATE TABLE HR_Dimission (
    dimissionSN VARCHAR(32) NOT NULL PRIMARY KEY,
    EmployeSN VARCHAR(32) DEFAULT '',
    EmployeName VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    DimissionType VARCHAR(100) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    AuditDate VARCHAR(10) DEFAULT '',
    LeaveDate VARCHAR(10) DEFAULT '',
    isAudit CHAR(1) DEFAULT 'n',
    Assessor VARCHAR(50) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX HR_Dimission_Date ON HR_Dimission (CreateDate, dimissionSN);

-- Awards and penalties; one paid at once posts on a cash account when approved.
CREATE TABLE HR_AwardPunish (
    JcLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    EmployeSN VARCHAR(32) DEFAULT '',
    EmployeName VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    -- "奖励" or "惩罚"
    jcType VARCHAR(10) DEFAULT '奖励',
    JcMoney NUMERIC(18,4) DEFAULT 0,
    jcTitle VARCHAR(200) DEFAULT '',
    -- rich text
    memo TEXT DEFAULT '',
    JcDate VARCHAR(10) DEFAULT '',
    Assessor VARCHAR(50) DEFAULT '',
    -- "立即发放" or "计入工资"
    JcMode VARCHAR(10) DEFAULT '立即发放',
    AccountID VARCHAR(32) DEFAULT '',
    AccountName VARCHAR(50) DEFAULT '',
    KeMuID VARCHAR(32) DEFAULT '',
    KeMuName VARCHAR(50) DEFAULT '',
    ZhaiYaoID VARCHAR(32) DEFAULT '',
    ZhaiYaoName VARCHAR(100) DEFAULT '',
    CheckTypeID VARCHAR(32) DEFAULT 'XianJin',
    CheckTypeName VARCHAR(50) DEFAULT '现金',
    Operator VARCHAR(50) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    isAudit CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX HR_AwardPunish_Date ON HR_AwardPunish (JcDate, JcLsh);
