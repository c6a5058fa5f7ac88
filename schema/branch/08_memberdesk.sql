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
