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
