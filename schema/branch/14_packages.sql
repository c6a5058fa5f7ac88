-- Ticket packages and coupons: the types are payment kinds (CW_CheckoutType rows whose
-- IsSystem holds P1..P3 or Q1..Q3); here are the items they pay for, the numbered tickets
-- and the coupon batches.

-- Items one ticket or coupon of a type pays for; IsSystem names the grid (P2, P3, Q2, Q3).
CREATE TABLE TPQ_BindItem (
    CheckTypeID VARCHAR(32) NOT NULL,
    IsSystem VARCHAR(2) NOT NULL DEFAULT '',
    BindItemID VARCHAR(32) NOT NULL,
    BindItemName VARCHAR(100) DEFAULT '',
    BindItemTypeFlag VARCHAR(10) DEFAULT '',
    PRIMARY KEY (CheckTypeID, BindItemID)
);

-- Numbered package tickets; Status 0 for sale, 1 sold, 2 used, 3 void.
CREATE TABLE TP_TaoPiao (
    TaoPiaoID VARCHAR(32) NOT NULL PRIMARY KEY,
    CheckTypeID VARCHAR(32) NOT NULL,
    CreateDateTime VARCHAR(10) DEFAULT '',
    StartDateTime VARCHAR(10) DEFAULT '',
    EndDateTime VARCHAR(10) DEFAULT '',
    Status VARCHAR(1) NOT NULL DEFAULT '0',
    CKSN VARCHAR(32) DEFAULT '',
    CheckDateTime VARCHAR(16) DEFAULT '',
    CheckOperator VARCHAR(50) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    Memo VARCHAR(200) DEFAULT ''
);
CREATE INDEX TP_TaoPiao_Type ON TP_TaoPiao (CheckTypeID, Status, TaoPiaoID);

-- Coupon batches; OpMode DJ registered, XS sold, BF scrapped, JZ taken back.
CREATE TABLE Tq_TaoQuan (
    TaoQuanID VARCHAR(32) NOT NULL PRIMARY KEY,
    CheckTypeID VARCHAR(32) NOT NULL,
    CreateDateTime VARCHAR(10) DEFAULT '',
    StartDateTime VARCHAR(10) DEFAULT '',
    EndDateTime VARCHAR(10) DEFAULT '',
    Status VARCHAR(1) DEFAULT '0',
    Number INTEGER NOT NULL DEFAULT 0,
    OpMode VARCHAR(2) NOT NULL DEFAULT 'DJ',
    Operator VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    Memo VARCHAR(200) DEFAULT ''
);
CREATE INDEX Tq_TaoQuan_Type ON Tq_TaoQuan (CheckTypeID, TaoQuanID);
