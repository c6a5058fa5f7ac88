-- The desk's concierge registers: cash taken out of the till, the deposit book, item
-- rentals and lost and found. Date-times are "yyyy-mm-dd HH:mm" text.

CREATE TABLE CY_OpenXFK (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    -- "HHmmsszzz" of the moment of saving, moved on by milliseconds until free
    KTSN VARCHAR(32) NOT NULL,
    HandCode VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT '',
    -- 'QTKD' temporary cash take-out
    HandTypeID VARCHAR(10) DEFAULT '',
    DepositMoney NUMERIC(18,4) DEFAULT 0,
    CheckTypeID VARCHAR(32) DEFAULT '',
    CheckTypeName VARCHAR(50) DEFAULT '',
    ToRmbRate NUMERIC(18,4) DEFAULT 1,
    Operator VARCHAR(50) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    CreateTime VARCHAR(5) DEFAULT '',
    OpenDate VARCHAR(10) DEFAULT '',
    CheckoutDate VARCHAR(10) DEFAULT '',
    BanCiName VARCHAR(32) DEFAULT '',
    isCheckout CHAR(1) DEFAULT 'n',
    CheckOperator VARCHAR(50) DEFAULT '',
    BankCardNo VARCHAR(50) DEFAULT '',
    CurPosName VARCHAR(50) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE UNIQUE INDEX IX_CY_OpenXFK_KTSN ON CY_OpenXFK (KTSN);
CREATE INDEX IX_CY_OpenXFK_List ON CY_OpenXFK (MokuanID, HandTypeID, CreateDate);

CREATE TABLE KF_WpJiCun (
    -- ticket number: yymmdd + HHmmss of the moment the ticket was started
    JcDhID VARCHAR(32) NOT NULL PRIMARY KEY,
    -- 'JC' held, 'QH' taken back, 'SC' voided
    Status VARCHAR(2) NOT NULL DEFAULT 'JC',
    JcLabel VARCHAR(50) DEFAULT '',
    RoomID VARCHAR(50) DEFAULT '',
    KTSN VARCHAR(32) DEFAULT '',
    GKTSN VARCHAR(32) DEFAULT '',
    ClientID VARCHAR(32) DEFAULT '',
    ClientName VARCHAR(50) DEFAULT '',
    CunFangWz VARCHAR(100) DEFAULT '',
    PxJs INTEGER DEFAULT 0,
    StJs INTEGER DEFAULT 0,
    BgJs INTEGER DEFAULT 0,
    QtJs INTEGER DEFAULT 0,
    ZdJs INTEGER DEFAULT 0,
    WpGuPrice NUMERIC(18,4) DEFAULT 0,
    WpMemo VARCHAR(200) DEFAULT '',
    HlpMemo VARCHAR(1000) DEFAULT '',
    InOperator VARCHAR(50) DEFAULT '',
    InCreater VARCHAR(50) DEFAULT '',
    InDateTime VARCHAR(16) DEFAULT '',
    OutOperator VARCHAR(50) DEFAULT '',
    OutCreater VARCHAR(50) DEFAULT '',
    OutDateTime VARCHAR(16) DEFAULT '',
    DelCreater VARCHAR(50) DEFAULT '',
    DelDateTime VARCHAR(16) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX IX_KF_WpJiCun_Status ON KF_WpJiCun (Status, JcDhID);

CREATE TABLE KF_FwWpInOut (
    -- loan number: yyyymmdd + HHmmsszzz of the moment the loan was started
    JcDh VARCHAR(32) NOT NULL PRIMARY KEY,
    -- 'OUT' lent, 'IN' returned, 'PC' compensated, 'SC' voided
    Status VARCHAR(3) NOT NULL DEFAULT '',
    BiaoQianLabel VARCHAR(50) DEFAULT '',
    RoomID VARCHAR(50) DEFAULT '',
    KTSN VARCHAR(32) DEFAULT '',
    GKTSN VARCHAR(32) DEFAULT '',
    ClientID VARCHAR(32) DEFAULT '',
    ClientName VARCHAR(50) DEFAULT '',
    GoodsName VARCHAR(100) DEFAULT '',
    WpJiaZhi NUMERIC(18,4) DEFAULT 0,
    ZhuJieFY NUMERIC(18,4) DEFAULT 0,
    -- the fee and the compensation are shown to the cashier, never posted: these stay 'n'/''
    isZJInKZ CHAR(1) DEFAULT 'n',
    ZJInLSH VARCHAR(32) DEFAULT '',
    PeiChangFY NUMERIC(18,4) DEFAULT 0,
    isPcInKZ CHAR(1) DEFAULT 'n',
    PcInLSH VARCHAR(32) DEFAULT '',
    OutAuditor VARCHAR(50) DEFAULT '',
    OutOperator VARCHAR(50) DEFAULT '',
    OutCreateDate VARCHAR(16) DEFAULT '',
    InAuditor VARCHAR(50) DEFAULT '',
    InOperator VARCHAR(50) DEFAULT '',
    InCreateDate VARCHAR(16) DEFAULT '',
    DelOperator VARCHAR(50) DEFAULT '',
    DelDateTime VARCHAR(16) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX IX_KF_FwWpInOut_KTSN ON KF_FwWpInOut (KTSN, JcDh);
CREATE INDEX IX_KF_FwWpInOut_Status ON KF_FwWpInOut (Status, JcDh);

CREATE TABLE KF_FwLostProperty (
    -- case number: 'Bam' + yymmdd + HHmmss of the moment the case was started
    SWDH VARCHAR(32) NOT NULL PRIMARY KEY,
    -- 'SW' reported lost, 'JD' found
    SwLxID VARCHAR(2) DEFAULT 'SW',
    -- 'DJ' registered, 'OK' claimed, 'ZF' voided, 'SC' deleted
    Status VARCHAR(2) NOT NULL DEFAULT 'DJ',
    SwTitle VARCHAR(100) DEFAULT '',
    SwMemo VARCHAR(500) DEFAULT '',
    SwAdress VARCHAR(100) DEFAULT '',
    SwGuJia NUMERIC(18,4) DEFAULT 0,
    SwOperator VARCHAR(50) DEFAULT '',
    SwPaperLX VARCHAR(50) DEFAULT '',
    SwPaperHm VARCHAR(50) DEFAULT '',
    LxPhone VARCHAR(50) DEFAULT '',
    JdDateTime VARCHAR(20) DEFAULT '',
    JdOperator VARCHAR(50) DEFAULT '',
    BaoGuanQx VARCHAR(20) DEFAULT '',
    CreateDate VARCHAR(16) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    RlOperator VARCHAR(50) DEFAULT '',
    RlPaperLx VARCHAR(50) DEFAULT '',
    RlPaperHm VARCHAR(50) DEFAULT '',
    RlPhone VARCHAR(50) DEFAULT '',
    RlAuditor VARCHAR(50) DEFAULT '',
    RlDateTime VARCHAR(16) DEFAULT '',
    RlCreater VARCHAR(50) DEFAULT '',
    ClOperator VARCHAR(50) DEFAULT '',
    ClMemo VARCHAR(200) DEFAULT '',
    ClDateTime VARCHAR(16) DEFAULT '',
    ClCreater VARCHAR(50) DEFAULT '',
    ScOperator VARCHAR(50) DEFAULT '',
    ScDateTime VARCHAR(16) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX IX_KF_FwLostProperty_Status ON KF_FwLostProperty (Status, SWDH);
