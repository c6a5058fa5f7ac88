-- Finance base data.

-- Accounting subjects: a tree of four-digit levels (4, 8, 12 or 16 characters).
CREATE TABLE CW_CwKm (
    KeMuTreeID VARCHAR(16) NOT NULL PRIMARY KEY,
    KeMuID VARCHAR(32) NOT NULL DEFAULT '',
    KeMuName VARCHAR(64) DEFAULT '',
    -- 'in' credit subject (income), 'out' debit subject (expense)
    YeFxFlag VARCHAR(4) DEFAULT 'in',
    -- 'y' a posting subject, the only kind documents may carry
    isLastNode CHAR(1) DEFAULT 'n',
    isStop CHAR(1) DEFAULT 'n',
    -- 'y' the system's, 'KF' the guest rooms'; locked either way
    IsSystem VARCHAR(2) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Summary phrases, a tree of the same shape.
CREATE TABLE CW_zhaiYaoBiao (
    ZhaiYaoID VARCHAR(16) NOT NULL PRIMARY KEY,
    ZhaiYaoName VARCHAR(100) DEFAULT '',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Finance document types; the system's ids are what the postings write.
CREATE TABLE CW_InOutType (
    InOutTypeID VARCHAR(32) NOT NULL PRIMARY KEY,
    InOutTypeName VARCHAR(50) DEFAULT '',
    ShowOrder INTEGER DEFAULT 0,
    isStop CHAR(1) DEFAULT 'n',
    -- 'y' the system's: not deleted, name locked
    isSystem CHAR(1) DEFAULT 'n',
    Memo VARCHAR(200) DEFAULT '',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Payment kinds: every checkout's list of ways to pay. Package and coupon types are rows
-- of their own, marked by IsSystem P1..P3 and Q1..Q3.
CREATE TABLE CW_CheckoutType (
    CheckTypeID VARCHAR(32) NOT NULL PRIMARY KEY,
    CheckTypeName VARCHAR(50) DEFAULT '',
    CheckTypeEnID VARCHAR(32) DEFAULT '',
    CheckTypeEnName VARCHAR(50) DEFAULT '',
    ShowOrder INTEGER DEFAULT 1,
    -- exchange rate to the base currency
    ToRmbRate NUMERIC(18,4) DEFAULT 1,
    isWaiBi CHAR(1) DEFAULT 'n',
    -- 'y' a card and a transaction number are typed with the payment
    isBankCard CHAR(1) DEFAULT 'n',
    -- 'y' offered for deposits
    isDeposit CHAR(1) DEFAULT 'n',
    SaleValue NUMERIC(18,4) DEFAULT 0,
    CheckValue NUMERIC(18,4) DEFAULT 0,
    -- KF_OtherDetail 'JZLX' group
    CheckGroupID VARCHAR(32) DEFAULT '',
    -- 'Bam' kinds made in the back office, 'KF' the guest rooms' own
    MokuanID VARCHAR(10) DEFAULT 'Bam',
    -- 'y' the system's, 'n' the venue's, P1..P3 / Q1..Q3 package and coupon modes
    IsSystem VARCHAR(2) DEFAULT 'n',
    isStop CHAR(1) DEFAULT 'n',
    Memo VARCHAR(200) DEFAULT '',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Cashier accounts; YeMoney changes only by postings (PostAccountMovement).
CREATE TABLE CW_Account (
    AccountID VARCHAR(32) NOT NULL PRIMARY KEY,
    AccountName VARCHAR(50) NOT NULL,
    AccountType VARCHAR(20) DEFAULT '现金帐户',
    ShuiMing VARCHAR(200) DEFAULT '',
    BankName VARCHAR(100) DEFAULT '',
    BankAccount VARCHAR(50) DEFAULT '',
    BankAddress VARCHAR(200) DEFAULT '',
    LimitShu NUMERIC(18,4) DEFAULT 0,
    YaJinShu NUMERIC(18,4) DEFAULT 0,
    XiaoFeiShu NUMERIC(18,4) DEFAULT 0,
    YiFuShu NUMERIC(18,4) DEFAULT 0,
    YeMoney NUMERIC(18,4) DEFAULT 0,
    -- ZC normal, TY stopped, ZX cancelled, SC deleted
    Status VARCHAR(2) DEFAULT 'ZC',
    isStop CHAR(1) DEFAULT 'n',
    EndDate VARCHAR(10) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    MokuanID VARCHAR(32) DEFAULT 'CW',
    WLDWID VARCHAR(32) DEFAULT '',
    ClientID VARCHAR(32) DEFAULT '',
    CardCode VARCHAR(50) DEFAULT '',
    CardFaceID VARCHAR(50) DEFAULT '',
    ClientName VARCHAR(100) DEFAULT '',
    LinkRen VARCHAR(50) DEFAULT '',
    Phone VARCHAR(50) DEFAULT '',
    Fax VARCHAR(50) DEFAULT '',
    Email VARCHAR(100) DEFAULT '',
    Address VARCHAR(200) DEFAULT '',
    PostCode VARCHAR(20) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);

-- Finance documents; an executed one (Status 'y') is read-only.
CREATE TABLE CW_InOutRec (
    BillID VARCHAR(32) NOT NULL PRIMARY KEY,
    HotelID VARCHAR(32) DEFAULT '',
    HotelName VARCHAR(100) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    InOutTypeID VARCHAR(32) DEFAULT '',
    InOutTypeName VARCHAR(50) DEFAULT '',
    -- 'in' or 'out', set when executed
    InOutMode VARCHAR(3) DEFAULT '',
    AccountID VARCHAR(32) DEFAULT '',
    AccountName VARCHAR(50) DEFAULT '',
    CheckTypeID VARCHAR(32) DEFAULT '',
    CheckTypeName VARCHAR(50) DEFAULT '',
    KeMuID VARCHAR(32) DEFAULT '',
    KeMuName VARCHAR(50) DEFAULT '',
    ZhaiYaoID VARCHAR(32) DEFAULT '',
    ZhaiYaoName VARCHAR(100) DEFAULT '',
    SumMoney NUMERIC(18,4) DEFAULT 0,
    ClientID VARCHAR(32) DEFAULT '',
    ClientName VARCHAR(100) DEFAULT '',
    ClientLinkValue NUMERIC(18,4) DEFAULT 0,
    BkSumMoney NUMERIC(18,4) DEFAULT 0,
    YSDH VARCHAR(32) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    Auditor VARCHAR(50) DEFAULT '',
    Assessor VARCHAR(50) DEFAULT '',
    AuditDate VARCHAR(10) DEFAULT '',
    Status CHAR(1) DEFAULT 'n',
    Memo VARCHAR(200) DEFAULT '',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX CW_InOutRec_Date ON CW_InOutRec (CreateDate, BillID);

-- The cash journal: one line per posting with the balance after it.
CREATE TABLE CW_BookOfAccount (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    HotelID VARCHAR(32) DEFAULT '',
    HotelName VARCHAR(100) DEFAULT '',
    AccountID VARCHAR(32) DEFAULT '',
    AccountName VARCHAR(50) DEFAULT '',
    MoneyIn NUMERIC(18,4) DEFAULT 0,
    MoneyOut NUMERIC(18,4) DEFAULT 0,
    Balance NUMERIC(18,4) DEFAULT 0,
    InOutTypeID VARCHAR(32) DEFAULT '',
    InOutTypeName VARCHAR(50) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    CreateTime VARCHAR(5) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    OpLog VARCHAR(200) DEFAULT '',
    LinkBillID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT '',
    isBackup CHAR(1) DEFAULT ''
);
CREATE INDEX CW_BookOfAccount_Account ON CW_BookOfAccount (AccountID, CreateDate, OpLsh);
-- Receivable customers: picked by the finance documents, their balance moved by advance
-- receipts.
CREATE TABLE CK_Client (
    ClientID VARCHAR(64) NOT NULL PRIMARY KEY,
    HotelID VARCHAR(32) DEFAULT '',
    ClientName VARCHAR(100) NOT NULL,
    Phone VARCHAR(50) DEFAULT '',
    Address VARCHAR(200) DEFAULT '',
    -- owed by the customer
    NowMoney NUMERIC(18,4) DEFAULT 0,
    -- advance receipts not yet set against charges
    YskTxkMoney NUMERIC(18,4) DEFAULT 0,
    isTransfer CHAR(1) DEFAULT 'n'
);
