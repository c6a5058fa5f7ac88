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
