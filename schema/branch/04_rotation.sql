-- Technician rotation.

-- Technician queues of a module.
CREATE TABLE SN_WaiterGroup (
    WaiterGroupID VARCHAR(32) NOT NULL PRIMARY KEY,
    WaiterGroupName VARCHAR(64) DEFAULT '',
    -- 'SN' or 'MZ'
    MokuanID VARCHAR(32) DEFAULT 'SN',
    GroupOrder INTEGER DEFAULT 0
);
CREATE INDEX SN_WaiterGroup_Order ON SN_WaiterGroup (MokuanID, GroupOrder, WaiterGroupID);

-- One row per technician per queue; SvrOrder 1 is the head of the queue. The engine and
-- the desks coordinate only through these rows.
CREATE TABLE SN_WaiterGroupOrder (
    WaiterGroupID VARCHAR(32) NOT NULL,
    WaiterCode VARCHAR(32) NOT NULL,
    WaiterName VARCHAR(50) DEFAULT '',
    Sex VARCHAR(4) DEFAULT '',
    SvrOrder INTEGER DEFAULT 0,
    -- places moved down since the running service began; 0 while idle
    MvSvrOrder INTEGER DEFAULT 0,
    OldSvrOrder INTEGER,
    -- 0 idle, 1/3/6/88/99 busy, 2 leave, 5 day off, 4/118 reserved, 55 locked,
    -- 66 suspended, 77 circled
    SvrStatus INTEGER DEFAULT 0,
    SvrShift VARCHAR(32) DEFAULT '空闲',
    OldSvrShift VARCHAR(32) DEFAULT '',
    SvrDate VARCHAR(10) DEFAULT '',
    -- "HH:mm-HH:mm" while busy
    SvrTime VARCHAR(32) DEFAULT '',
    SvrRoomID VARCHAR(32) DEFAULT '',
    SvrHandID VARCHAR(32) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    WaiterMemo VARCHAR(200) DEFAULT '',
    isLuoPai CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n',
    isAddWork CHAR(1) DEFAULT 'n',
    PRIMARY KEY (WaiterGroupID, WaiterCode)
);
-- No index holds SvrOrder: a placement renumbers most of a queue, and without one those
-- updates stay in place on PostgreSQL (a queue's rows are found by the key and sorted).
CREATE INDEX SN_WaiterGroupOrder_Waiter ON SN_WaiterGroupOrder (WaiterCode, WaiterGroupID);

-- The roster: a technician in a queue for a shift. SvrStatus 0 normal, 2 on leave,
-- 5 day off, set by the desks' leave synchronisation.
CREATE TABLE SN_WaiterGroupBanCi (
    WaiterGroupID VARCHAR(32) NOT NULL,
    WaiterCode VARCHAR(32) NOT NULL,
    WaiterBanCiID VARCHAR(32) NOT NULL,
    WaiterName VARCHAR(50) DEFAULT '',
    Sex VARCHAR(4) DEFAULT '',
    SvrOrder INTEGER DEFAULT 0,
    SvrStatus INTEGER DEFAULT 0,
    SvrShift VARCHAR(32) DEFAULT '',
    SvrTime VARCHAR(32) DEFAULT '',
    SvrRoomID VARCHAR(32) DEFAULT '',
    SvrHandID VARCHAR(32) DEFAULT '',
    isLuoPai CHAR(1) DEFAULT 'y',
    SvrDate VARCHAR(10) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    WaiterMemo VARCHAR(200) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    PRIMARY KEY (WaiterGroupID, WaiterBanCiID, WaiterCode)
);
CREATE INDEX SN_WaiterGroupBanCi_Waiter ON SN_WaiterGroupBanCi (WaiterCode, WaiterGroupID, WaiterBanCiID);
CREATE INDEX SN_WaiterGroupBanCi_Order ON SN_WaiterGroupBanCi (WaiterGroupID, WaiterBanCiID, SvrOrder, WaiterCode);

-- Pending dispatches of VIP technicians; ShowOrder is the dispatched order line's number,
-- by which the floor station deletes the rows of a cancelled dispatch.
CREATE TABLE SN_WaiterShiftControl (
    ControlID {{AUTO_ID}},
    ShowOrder INTEGER DEFAULT 0,
    WaiterCode VARCHAR(32) NOT NULL,
    RoomDetailSN VARCHAR(32) DEFAULT '',
    isNeedRoom CHAR(1) DEFAULT 'n',
    RoomID VARCHAR(32) DEFAULT '',
    BuyDishTime VARCHAR(5) DEFAULT '',
    OldShift VARCHAR(32) DEFAULT '',
    NowShift VARCHAR(32) DEFAULT '',
    DishName VARCHAR(100) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    CurPosName VARCHAR(64) DEFAULT '',
    -- 'n' pending, '1', 'y' started
    Status VARCHAR(2) DEFAULT 'n',
    SvrStartTime VARCHAR(5) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT 'SN'
);
CREATE INDEX SN_WaiterShiftControl_Waiter ON SN_WaiterShiftControl (WaiterCode, Status);
CREATE INDEX SN_WaiterShiftControl_Order ON SN_WaiterShiftControl (ShowOrder);

-- Technician and room-bed reservations; several technicians of one reservation are
-- several rows sharing MulWaiterCode.
CREATE TABLE SN_WaiterDaoPaiLog (
    OpLsh {{AUTO_ID}},
    -- 'CN' inside, 'CW' outside, 'CZ' call
    OrderType VARCHAR(4) DEFAULT 'CW',
    OrderTypeName VARCHAR(20) DEFAULT '',
    -- '0' pending, '1' taken up, '3' read as pending
    Status VARCHAR(2) DEFAULT '0',
    HandBrandStatus VARCHAR(2) DEFAULT '-1',
    XmStatus VARCHAR(2) DEFAULT '-1',
    WaiterCode VARCHAR(32) DEFAULT '',
    WaiterName VARCHAR(50) DEFAULT '',
    MulWaiterCode VARCHAR(200) DEFAULT '',
    MulPersonNumber INTEGER DEFAULT 0,
    HandBrandSN VARCHAR(32) DEFAULT '',
    SnHandID VARCHAR(32) DEFAULT '',
    ClientName VARCHAR(50) DEFAULT '',
    Phone VARCHAR(50) DEFAULT '',
    ItemName VARCHAR(100) DEFAULT '',
    DutyCode VARCHAR(50) DEFAULT '',
    JieDaiYuan VARCHAR(50) DEFAULT '',
    RealArriveTime VARCHAR(16) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    -- "yyyy-mm-dd HH:mm"
    OrderDate VARCHAR(16) DEFAULT '',
    OrderTime VARCHAR(5) DEFAULT '',
    LockSvrDate VARCHAR(10) DEFAULT '',
    LockSvrTime VARCHAR(5) DEFAULT '',
    CreateDate VARCHAR(16) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT 'SN',
    KaiDanYuan VARCHAR(50) DEFAULT '',
    XdDateTime VARCHAR(16) DEFAULT '',
    WaiterCurrStats VARCHAR(32) DEFAULT '',
    HandTypeID VARCHAR(32) DEFAULT '',
    HandTypeName VARCHAR(64) DEFAULT '',
    AllRoomID VARCHAR(200) DEFAULT '',
    RealPersonNumber INTEGER DEFAULT 0,
    ParentOpLsh INTEGER DEFAULT 0,
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX SN_WaiterDaoPaiLog_Due ON SN_WaiterDaoPaiLog (Status, LockSvrDate, LockSvrTime, OpLsh);
CREATE INDEX SN_WaiterDaoPaiLog_Waiter ON SN_WaiterDaoPaiLog (WaiterCode, Status);

-- Notices for the rest rooms' voice, print and LED programs (one row per reserved
-- technician of a new reservation).
CREATE TABLE Sys_InformInfo (
    InformID {{AUTO_ID}},
    FromComputer VARCHAR(64) DEFAULT '',
    ToComputer VARCHAR(64) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    CreateTime VARCHAR(5) DEFAULT '',
    InformType VARCHAR(20) DEFAULT '',
    InformInfo VARCHAR(200) DEFAULT '',
    VoiceInfo VARCHAR(200) DEFAULT '',
    PrintInfo VARCHAR(200) DEFAULT '',
    LedFormInfo VARCHAR(200) DEFAULT '',
    isReaded CHAR(1) DEFAULT 'n',
    isAudit CHAR(1) DEFAULT 'n',
    InfoOnLedEndTime VARCHAR(16) DEFAULT '',
    GOpenDateTime VARCHAR(16) DEFAULT '',
    isPrinted CHAR(1) DEFAULT 'n',
    isVoiceed CHAR(1) DEFAULT 'n',
    WaiterRoomID VARCHAR(32) DEFAULT '',
    WaiterCode VARCHAR(32) DEFAULT ''
);
CREATE INDEX Sys_InformInfo_Room ON Sys_InformInfo (WaiterRoomID, isReaded, InformID);
