-- Ticket office: commission payments to drivers, guides and other agents, one row each.

CREATE TABLE KF_OpenRakeOff (
    -- calendar date and time of the paying computer, yyyymmdd + HHmmsszzz
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    HotelID VARCHAR(32) DEFAULT '',
    GKTSN VARCHAR(32) DEFAULT '',
    -- the time part of OpLsh, HHmmsszzz; never two rows with one
    KTSN VARCHAR(32) NOT NULL UNIQUE,
    RoomID VARCHAR(32) DEFAULT '',
    SalerCode VARCHAR(32) DEFAULT '',
    -- the agent paid, his car and phone
    SalerName VARCHAR(50) DEFAULT '',
    CarCode VARCHAR(32) DEFAULT '',
    Phone VARCHAR(50) DEFAULT '',
    CheckTypeID VARCHAR(32) DEFAULT '',
    CheckTypeEnID VARCHAR(32) DEFAULT '',
    CheckTypeName VARCHAR(50) DEFAULT '',
    CheckGroupID VARCHAR(32) DEFAULT '',
    CheckGroupName VARCHAR(100) DEFAULT '',
    Amount NUMERIC(18,4) DEFAULT 0,
    -- the source voucher's number
    YSDH VARCHAR(50) DEFAULT '',
    -- the approver who confirmed the payout
    CheckOperator VARCHAR(50) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT '',
    BanCiName VARCHAR(50) DEFAULT '',
    -- business day 'yyyy-mm-dd' (the shift report) and calendar 'yyyy-mm-dd HH:mm' (the list)
    BusinessDate VARCHAR(10) DEFAULT '',
    CreateDateTime VARCHAR(16) DEFAULT '',
    UpdateLog VARCHAR(500) DEFAULT '',
    isAudit CHAR(1) DEFAULT 'n',
    Auditor VARCHAR(50) DEFAULT '',
    AuditDate VARCHAR(16) DEFAULT '',
    CurPosName VARCHAR(64) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX KF_OpenRakeOff_Day ON KF_OpenRakeOff (MokuanID, BusinessDate);
CREATE INDEX KF_OpenRakeOff_Created ON KF_OpenRakeOff (CreateDateTime);
