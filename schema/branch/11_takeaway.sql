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
