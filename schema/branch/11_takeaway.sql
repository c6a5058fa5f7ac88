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

-- Kitchen and runner tickets as they were sent: one row per ticket, with its daily
-- kitchen number and whether it came out.
CREATE TABLE CY_PrintLog (
    LogLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    PrintLsh INTEGER DEFAULT 0,
    KTSN VARCHAR(32) NOT NULL,
    DishCardSn VARCHAR(32) DEFAULT '',
    RoomDetailName VARCHAR(64) DEFAULT '',
    PersonNumber VARCHAR(10) DEFAULT '0',
    -- the production part, or the runner part of a runner ticket
    ProducePartID VARCHAR(32) DEFAULT '',
    ProducePartName VARCHAR(64) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    -- 'CP' kitchen, 'DL' runner
    PrintType VARCHAR(2) DEFAULT 'CP',
    -- business date and time of the print attempt, 'yyyy-mm-dd HH:mm:ss'; empty before it
    PrintTime VARCHAR(19) DEFAULT '',
    isPrintEd CHAR(1) DEFAULT 'n'
);
CREATE INDEX CY_PrintLog_KTSN ON CY_PrintLog (KTSN);

-- The items of a ticket.
CREATE TABLE CY_PrintDetailLog (
    -- the order in which the items were written
    ShowOrder {{AUTO_ID}},
    OpLsh VARCHAR(32) NOT NULL UNIQUE,
    LogLsh VARCHAR(32) NOT NULL,
    -- the line's status code; '2' prints struck out
    ItemSatus VARCHAR(4) DEFAULT '',
    ItemPrintInfo VARCHAR(200) DEFAULT '',
    -- note text, segments separated by ';'
    ItemDemo VARCHAR(2000) DEFAULT '',
    isPrintEd CHAR(1) DEFAULT 'n'
);
CREATE INDEX CY_PrintDetailLog_Log ON CY_PrintDetailLog (LogLsh, ShowOrder);

-- One row per note segment of an item.
CREATE TABLE CY_PrintDetailZuoFaLog (
    -- the order of the segments in the note text
    ShowOrder {{AUTO_ID}},
    KwLsh VARCHAR(32) NOT NULL UNIQUE,
    OpLsh VARCHAR(32) NOT NULL,
    ItemDemo VARCHAR(2000) DEFAULT ''
);
CREATE INDEX CY_PrintDetailZuoFaLog_Item ON CY_PrintDetailZuoFaLog (OpLsh, ShowOrder);

-- The daily kitchen-number counter of a part; production and runner parts of one id
-- count on one row.
CREATE TABLE CY_PrintLsh (
    -- business date 'yyyy-mm-dd'
    PrintDate VARCHAR(10) NOT NULL,
    ProducePartID VARCHAR(32) NOT NULL,
    LSH INTEGER DEFAULT 0,
    PRIMARY KEY (PrintDate, ProducePartID)
);
