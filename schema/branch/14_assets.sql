-- Fixed assets: categories, base lists, cards, the monthly depreciation log and the
-- change and reduction bills.

-- Categories: a top level of 3 digits, each child its parent's code plus 3 digits.
CREATE TABLE ZC_ZcType (
    ZcTypeCode VARCHAR(32) NOT NULL PRIMARY KEY,
    ZcTypename VARCHAR(50) NOT NULL DEFAULT '',
    isStop CHAR(1) DEFAULT 'n'
);

-- Acquisition modes, reduction modes and usage states; cards and bills keep the name.
CREATE TABLE ZC_AddMode (
    addModeCode VARCHAR(32) NOT NULL PRIMARY KEY,
    addModeName VARCHAR(50) NOT NULL DEFAULT ''
);

CREATE TABLE ZC_ReduceMode (
    ReduceModeCode VARCHAR(32) NOT NULL PRIMARY KEY,
    ReduceModeName VARCHAR(50) NOT NULL DEFAULT ''
);

CREATE TABLE ZC_UseStatus (
    UseStatusCode VARCHAR(32) NOT NULL PRIMARY KEY,
    UseStatusName VARCHAR(50) NOT NULL DEFAULT ''
);

-- Asset cards. Rates are fractions kept unrounded; money has four decimals.
CREATE TABLE ZC_CardDetail (
    CardCode VARCHAR(32) NOT NULL PRIMARY KEY,
    -- the asset number changes, reductions and the log refer to
    ZcCode VARCHAR(32) NOT NULL,
    ZcName VARCHAR(100) NOT NULL DEFAULT '',
    ZcTypeCode VARCHAR(32) DEFAULT '',
    ZcTypename VARCHAR(50) DEFAULT '',
    Specs VARCHAR(100) DEFAULT '',
    SetupPlace VARCHAR(100) DEFAULT '',
    ProduceArea VARCHAR(100) DEFAULT '',
    Maker VARCHAR(100) DEFAULT '',
    ProviderID VARCHAR(32) DEFAULT '',
    ProviderName VARCHAR(100) DEFAULT '',
    Accountdate VARCHAR(10) DEFAULT '',
    addModeName VARCHAR(50) DEFAULT '',
    UseStatusName VARCHAR(50) DEFAULT '',
    KeMuID VARCHAR(32) DEFAULT '',
    KeMuName VARCHAR(64) DEFAULT '',
    ZJKeMuID VARCHAR(32) DEFAULT '',
    ZJKeMuName VARCHAR(64) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    -- '不计提折旧' or '平均年限法'
    ZcZjType VARCHAR(20) DEFAULT '不计提折旧',
    -- '0' cost over the expected months, '1' net value over the months left
    ZcZjMode VARCHAR(2) DEFAULT '0',
    ZcRzYz NUMERIC(18,4) DEFAULT 0,
    ZcLjZj NUMERIC(18,4) DEFAULT 0,
    ZcJz NUMERIC(18,4) DEFAULT 0,
    YjJcz NUMERIC(18,4) DEFAULT 0,
    YjJczRate DOUBLE PRECISION DEFAULT 0,
    YjUseMonth INTEGER DEFAULT 0,
    UseMonth INTEGER DEFAULT 0,
    MonthZjRate DOUBLE PRECISION DEFAULT 0,
    MonthZjE NUMERIC(18,4) DEFAULT 0,
    CreateDate VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE UNIQUE INDEX ZC_CardDetail_ZcCode ON ZC_CardDetail (ZcCode);
CREATE INDEX ZC_CardDetail_Type ON ZC_CardDetail (ZcTypeCode);

-- One row per card and accrued month; the key is what lets a month be accrued once.
CREATE TABLE ZC_ZheJiuLog (
    ZcCode VARCHAR(32) NOT NULL,
    ZcName VARCHAR(100) DEFAULT '',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(50) DEFAULT '',
    ZJKeMuID VARCHAR(32) DEFAULT '',
    ZJKeMuName VARCHAR(64) DEFAULT '',
    -- "yyyy-mm"
    ZJMonth VARCHAR(7) NOT NULL,
    ZJMoney NUMERIC(18,4) DEFAULT 0,
    CreateDate VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    PRIMARY KEY (ZcCode, ZJMonth)
);
CREATE INDEX ZC_ZheJiuLog_Month ON ZC_ZheJiuLog (ZJMonth);

-- Change bills: a new cost and residual value for one asset.
CREATE TABLE ZC_ChangeDetail (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    HotelID VARCHAR(32) DEFAULT '',
    ZcCode VARCHAR(32) DEFAULT '',
    ZcName VARCHAR(100) DEFAULT '',
    -- '原值变动', '累计折旧调整', '使用状况变动' or '净残值(率)调整'
    ChangeType VARCHAR(20) DEFAULT '',
    OldZcYz NUMERIC(18,4) DEFAULT 0,
    NowZcYz NUMERIC(18,4) DEFAULT 0,
    OldJcz NUMERIC(18,4) DEFAULT 0,
    NowJcz NUMERIC(18,4) DEFAULT 0,
    ChangeDate VARCHAR(10) DEFAULT '',
    Handler VARCHAR(50) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX ZC_ChangeDetail_Date ON ZC_ChangeDetail (ChangeDate);

-- Reduction bills: the disposal of an asset; the card stays in the register.
CREATE TABLE ZC_ReduceDetail (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    HotelID VARCHAR(32) DEFAULT '',
    ZcCode VARCHAR(32) DEFAULT '',
    ZcName VARCHAR(100) DEFAULT '',
    ReduceMode VARCHAR(50) DEFAULT '',
    ClearInMoney NUMERIC(18,4) DEFAULT 0,
    ClearOutMoney NUMERIC(18,4) DEFAULT 0,
    ReduceDate VARCHAR(10) DEFAULT '',
    Handler VARCHAR(50) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT ''
);
CREATE INDEX ZC_ReduceDetail_Date ON ZC_ReduceDetail (ReduceDate);
