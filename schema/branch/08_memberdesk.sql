-- The desk's member services on the branch.

-- The stock-out of a points exchange's gift, by the exchange's key: the branch half of the
-- exchange, so a retry of the same exchange finds it and takes no stock twice.
CREATE TABLE Cs_JiFenStockOut (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    GoodsID VARCHAR(32) DEFAULT '',
    WarehouseID VARCHAR(32) DEFAULT '',
    Number NUMERIC(18,4) DEFAULT 0,
    OutMoney NUMERIC(18,4) DEFAULT 0,
    CreateDate VARCHAR(10) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);

-- Short messages sent to and received from clients. A messaging service outside the
-- programs writes both; the client views read them by the client's key and group.
CREATE TABLE Sms_SendLog (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    CardCode VARCHAR(64) DEFAULT '',
    CardGroupID VARCHAR(20) DEFAULT '',
    ShortMsg VARCHAR(500) DEFAULT '',
    -- "yyyy-mm-dd HH:mm:ss"
    SendDateTime VARCHAR(19) DEFAULT '',
    SendOperator VARCHAR(50) DEFAULT ''
);
CREATE INDEX Sms_SendLog_Client ON Sms_SendLog (CardCode, CardGroupID, SendDateTime);

CREATE TABLE Sms_ReceiveLog (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    CardCode VARCHAR(64) DEFAULT '',
    CardGroupID VARCHAR(20) DEFAULT '',
    ShortMsg VARCHAR(500) DEFAULT '',
    SendDateTime VARCHAR(19) DEFAULT '',
    CreateDateTime VARCHAR(19) DEFAULT '',
    Operator VARCHAR(50) DEFAULT ''
);
CREATE INDEX Sms_ReceiveLog_Client ON Sms_ReceiveLog (CardCode, CardGroupID, SendDateTime);
