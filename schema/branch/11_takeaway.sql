-- Ticket-office checkout and the desk's bill audit: one row per bill settled again.

CREATE TABLE CY_ReCheckOutLog (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    CKSN VARCHAR(32) NOT NULL,
    Operator VARCHAR(50) DEFAULT '',
    -- what changed against the previous settlement
    OpLog VARCHAR(2000) DEFAULT '',
    -- calendar date and time of the writing computer, 'yyyy-mm-dd HH:mm'
    CreateDateTime VARCHAR(16) DEFAULT '',
    BanCiName VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    CurPosName VARCHAR(64) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT ''
);
CREATE INDEX CY_ReCheckOutLog_CKSN ON CY_ReCheckOutLog (CKSN, MokuanID);

-- Preparation notes chosen for an order line; Lsh is also the key of the note's charge
-- line once written (isAdded 'y').
CREATE TABLE CY_DishMemoTmp (
    -- the order in which the notes were chosen
    ShowOrder {{AUTO_ID}},
    Lsh VARCHAR(32) NOT NULL UNIQUE,
    BuyItemLsh VARCHAR(32) NOT NULL,
    DishMemo VARCHAR(100) DEFAULT '',
    isMoney CHAR(1) DEFAULT 'n',
    Price NUMERIC(18,4) DEFAULT 0,
    isAgio CHAR(1) DEFAULT 'n',
    AgioRate NUMERIC(18,4) DEFAULT 1,
    LowerAgioRate NUMERIC(18,4) DEFAULT 0,
    ChengBen NUMERIC(18,4),
    -- 'yyyy-mm-dd' of the computer that chose it; empty for typed notes
    CreateDate VARCHAR(10) DEFAULT '',
    isAdded CHAR(1) DEFAULT 'n'
);
CREATE INDEX CY_DishMemoTmp_Line ON CY_DishMemoTmp (BuyItemLsh, ShowOrder);
