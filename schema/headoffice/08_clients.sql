-- The register of clients who hold no card, and its client types.

-- One row per client; ClientServiceID is unique across the branches that share this
-- database.
CREATE TABLE HY_ClientService (
    ClientServiceID VARCHAR(64) NOT NULL PRIMARY KEY,
    ClientName VARCHAR(50) DEFAULT '',
    Sex VARCHAR(4) DEFAULT '男',
    Birthday VARCHAR(10) DEFAULT '',
    -- "yyyy-mm-dd": the client's key date
    CreateDateTime VARCHAR(10) DEFAULT '',
    CardNumber VARCHAR(32) DEFAULT '',
    ZhiWei VARCHAR(50) DEFAULT '',
    AreaName VARCHAR(50) DEFAULT '',
    ClientServiceType VARCHAR(20) DEFAULT '',
    ClientLevel VARCHAR(10) DEFAULT '普通',
    -- InfoCode of an HY_InitInfo row of InfoTypeID 'FHY'
    ClientTypeID VARCHAR(32) DEFAULT '',
    Mobile VARCHAR(50) DEFAULT '',
    Phone VARCHAR(50) DEFAULT '',
    Fax VARCHAR(50) DEFAULT '',
    Address VARCHAR(200) DEFAULT '',
    PostCode VARCHAR(20) DEFAULT '',
    Email VARCHAR(100) DEFAULT '',
    SalesMan VARCHAR(50) DEFAULT '',
    JiangKangZk VARCHAR(200) DEFAULT '',
    ShengHeXG VARCHAR(200) DEFAULT '',
    GongZuoHJ VARCHAR(200) DEFAULT '',
    ClientAiHao VARCHAR(200) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX HY_ClientService_Mobile ON HY_ClientService (Mobile);
CREATE INDEX HY_ClientService_Phone ON HY_ClientService (Phone);
CREATE INDEX HY_ClientService_Fax ON HY_ClientService (Fax);
CREATE INDEX HY_ClientService_Type ON HY_ClientService (ClientTypeID, ClientServiceID);

-- Code lists of the head office; client types have InfoTypeID 'FHY'.
CREATE TABLE HY_InitInfo (
    InfoTypeID VARCHAR(10) NOT NULL,
    InfoCode VARCHAR(32) NOT NULL,
    InfoName VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    PRIMARY KEY (InfoTypeID, InfoCode)
);

-- Business cards filed as clients, one row per card; CardCode is unique across the
-- branches that share this database.
CREATE TABLE HY_CallingCard (
    CardCode VARCHAR(64) NOT NULL PRIMARY KEY,
    Name VARCHAR(50) DEFAULT '',
    Sex VARCHAR(4) DEFAULT '男',
    Birthday VARCHAR(10) DEFAULT '',
    CallingCardTypeID VARCHAR(32) DEFAULT '',
    Duty VARCHAR(50) DEFAULT '',
    CorpName VARCHAR(100) DEFAULT '',
    Mobile VARCHAR(50) DEFAULT '',
    Phone VARCHAR(50) DEFAULT '',
    Fax VARCHAR(50),
    Http VARCHAR(100) DEFAULT '',
    Postcode VARCHAR(20) DEFAULT '',
    Address VARCHAR(200) DEFAULT '',
    Email VARCHAR(100) DEFAULT '',
    Memo VARCHAR(200),
    -- JPEG bytes of the card; NULL when there is none
    mpImage {{BLOB}},
    CreateDate VARCHAR(10) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX HY_CallingCard_Type ON HY_CallingCard (CallingCardTypeID, CardCode);

-- The relations business cards are filed under.
CREATE TABLE HY_CallingCardType (
    CallingCardTypeID VARCHAR(64) NOT NULL PRIMARY KEY,
    CallingCardTypeName VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);

-- Points exchanged at the desk for a gift or cash, one row per exchange; OpLsh is also
-- the key of the exchange's card ledger row.
CREATE TABLE Cs_JiFenProductLog (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    CardCode VARCHAR(32) DEFAULT '',
    CardFaceID VARCHAR(50) DEFAULT '',
    -- IdCard, JiFenCard, JiCiCard, GuaZhang
    CardGroupID VARCHAR(20) DEFAULT 'IdCard',
    ClientName VARCHAR(100) DEFAULT '',
    -- 兑换礼品 or 兑换现金
    OperateMode VARCHAR(20) DEFAULT '兑换礼品',
    ItemCode VARCHAR(32) DEFAULT '',
    ItemName VARCHAR(100) DEFAULT '',
    -- NOR, WAT, SET, TIM
    ItemTypeFlg VARCHAR(4) DEFAULT 'WAT',
    WarehouseID VARCHAR(32) DEFAULT '',
    Number NUMERIC(18,4) DEFAULT 0,
    Price NUMERIC(18,4) DEFAULT 0,
    GiveMoney NUMERIC(18,4) DEFAULT 0,
    OldJiFen NUMERIC(18,4) DEFAULT 0,
    JiFen NUMERIC(18,4) DEFAULT 0,
    NowJiFen NUMERIC(18,4) DEFAULT 0,
    CreateDate VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    isAudit CHAR(1) DEFAULT 'n',
    AuditDate VARCHAR(10) DEFAULT '',
    Auditor VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    FkHotelID VARCHAR(32) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX Cs_JiFenProductLog_Date ON Cs_JiFenProductLog (CreateDate, OpLsh);

-- Complaints and follow-up visits, one row per matter; OpLsh is the branch, yymmdd and
-- HHmmsszzz of the moment the record was started, moved on while taken.
CREATE TABLE Cs_ClientPlaintVisiter (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    CreateDate VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    -- 投诉 or 回访
    CpTypeID VARCHAR(10) DEFAULT '投诉',
    -- the client's key in its own table
    CardCode VARCHAR(64) DEFAULT '',
    CardFaceID VARCHAR(64) DEFAULT '',
    ClientName VARCHAR(100) DEFAULT '',
    -- IdCard, JiFenCard, JiCiCard, GuaZhang, NorClient, CallCard
    CardGroupID VARCHAR(20) DEFAULT '',
    Phone VARCHAR(50) DEFAULT '',
    WaiterCode VARCHAR(32) DEFAULT '',
    WaiterName VARCHAR(50) DEFAULT '',
    Title VARCHAR(200) DEFAULT '',
    -- rich text (HTML)
    Content TEXT,
    isAudit CHAR(1) DEFAULT 'n',
    Auditor VARCHAR(50) DEFAULT '',
    AuditDate VARCHAR(10) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX Cs_ClientPlaintVisiter_Open ON Cs_ClientPlaintVisiter (isAudit, CreateDate, OpLsh);
CREATE INDEX Cs_ClientPlaintVisiter_Date ON Cs_ClientPlaintVisiter (CreateDate, OpLsh);
CREATE INDEX Cs_ClientPlaintVisiter_Client ON Cs_ClientPlaintVisiter (CardCode, CardGroupID, CreateDate);
