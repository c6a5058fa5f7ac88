-- Front desk: the settings row of each computer and program module.

-- Defaults are those of the front desk's start-up row; columns without one stay unset until
-- the program that owns them writes them.
CREATE TABLE CY_LocalConfig (
    -- upper-case computer name
    CurPosName VARCHAR(64) NOT NULL,
    MokuanID VARCHAR(10) NOT NULL DEFAULT 'SN',
    -- bar warehouse of this computer
    WarehouseID VARCHAR(32) DEFAULT '',
    WarehouseName VARCHAR(50) DEFAULT '',
    -- bill paper: '58', '75', '82', '114', 'A5', 'A4'
    ReportFormat VARCHAR(10) DEFAULT '75',
    CheckPrintZs INTEGER,
    -- approvals: '0' an approver logs in, '1' the approver is picked from a list
    KeyOperatorAuditMode VARCHAR(1) DEFAULT '0',
    isCashbox CHAR(1) DEFAULT 'n',
    CashboxProgram VARCHAR(255) DEFAULT '',
    isClientShow CHAR(1) DEFAULT 'n',
    ClientShowType VARCHAR(50) DEFAULT '',
    ClientShowCom VARCHAR(10) DEFAULT 'com1',
    isAutoWriteGetMoney CHAR(1) DEFAULT 'n',
    isEnterNumberInput CHAR(1) DEFAULT 'y',
    isLeaveHandBrand CHAR(1) DEFAULT 'y',
    -- minutes between refreshes of the cashier page; 0 or less means 2
    RefurbishFrequency NUMERIC(18,4) DEFAULT 5,
    isClientServiceHint CHAR(1) DEFAULT 'y',
    -- seconds between refreshes of the technician and room status boards
    WaiterStatusShuaXinRate INTEGER DEFAULT 30,
    isAutoWriteSaler CHAR(1) DEFAULT 'n',
    isPrintCGDAfterXd CHAR(1) DEFAULT 'n',
    isPrtCGDAfterChangeWaiter CHAR(1) DEFAULT 'y',
    isPrintWaiterPFD CHAR(1) DEFAULT 'n',
    WaiterPFDPrintName VARCHAR(128),
    -- refresh intervals in seconds of the floor station's tables
    QzfRoomSxPl INTEGER DEFAULT 30,
    NullWaiterRoomSxPl NUMERIC(18,4) DEFAULT 60,
    WorkWaiterRoomSxPl NUMERIC(18,4) DEFAULT 60,
    OpenHandSxPl INTEGER DEFAULT 30,
    AlertNumber INTEGER DEFAULT 5,
    RefurbishWaitorFrequency NUMERIC(18,4) DEFAULT 5,
    isServiceEndHint CHAR(1) DEFAULT 'y',
    isServiceEndVoiceHint CHAR(1) DEFAULT 'n',
    ServiceEndVoiveFile VARCHAR(255) DEFAULT '',
    isHideWaiterNoTimeRecord CHAR(1) DEFAULT 'y',
    -- floor dispatches confirmed 'y' by this computer, 'o' by another, 'n' by hand
    isAutoConfimWaiter CHAR(1) DEFAULT 'y',
    BuyItemWinStyle VARCHAR(100) DEFAULT 'qlhksd.rdiv',
    CheckOutWinStyle VARCHAR(100) DEFAULT 'qlhksd.rdiv',
    isAuditMode VARCHAR(1) DEFAULT '0',
    isAutoClear CHAR(1) DEFAULT 'y',
    isExitAfterCheck CHAR(1) DEFAULT 'y',
    isYinDanVisible CHAR(1) DEFAULT 'y',
    isShowAllEmp CHAR(1) DEFAULT 'y',
    isCheckItemOrder CHAR(1) DEFAULT 'y',
    isTimeAlert CHAR(1) DEFAULT 'n',
    isInfoOnComputer CHAR(1) DEFAULT 'n',
    isRefurbishInfoOnLedTime CHAR(1) DEFAULT 'n',
    isNullWaiterInfoOnLed CHAR(1) DEFAULT 'n',
    isAduioCard CHAR(1) DEFAULT 'n',
    isPrintToZF CHAR(1) DEFAULT 'n',
    isCalItemMoney CHAR(1) DEFAULT 'n',
    isLocalVoice CHAR(1) DEFAULT 'n',
    isInfoOnLed CHAR(1) DEFAULT 'n',
    isPhoneHint CHAR(1) DEFAULT 'n',
    isWaiterOnDutyWav CHAR(1) DEFAULT 'n',
    isOpenRoomCalTime CHAR(1) DEFAULT 'n',
    isLocalCpPrint CHAR(1) DEFAULT 'n',
    isCheckOfYingDan CHAR(1) DEFAULT 'n',
    ZfPrintName VARCHAR(128) DEFAULT '',
    CheckPrintName VARCHAR(128) DEFAULT '',
    LedType VARCHAR(50) DEFAULT '',
    KdBillPrintName VARCHAR(128) DEFAULT '',
    WaiterOnDutyWavFile VARCHAR(255) DEFAULT '',
    iSpeechType VARCHAR(10) DEFAULT '4',
    WaiterOnDutyWavFormat VARCHAR(10) DEFAULT '1',
    NullWaiterInfoOnLedTime NUMERIC(18,4) DEFAULT 2,
    RefurbishInfoOnLedTime NUMERIC(18,4) DEFAULT 2,
    InfoOnLedTime NUMERIC(18,4) DEFAULT 5,
    RefurbishPhoneFrequency NUMERIC(18,4) DEFAULT 2,
    PhoneAlertNumber NUMERIC(18,4) DEFAULT 5,
    iVoiceRate NUMERIC(18,4) DEFAULT -1,
    iVoiceVolume NUMERIC(18,4) DEFAULT -1,
    iVoivePunctuation NUMERIC(18,4) DEFAULT 0,
    iVoiveTimes NUMERIC(18,4) DEFAULT 1,
    RefurbishInfoFrequency INTEGER DEFAULT 1,
    OpenRoomOverTimeMuch INTEGER DEFAULT 30,

    -- Ticket office and cashier vouchers.
    isExitPrintZd CHAR(1),
    isNullHandCanXD CHAR(1),
    isPDAClentPrint CHAR(1),
    isPrintHandZhuanZhang CHAR(1),
    HandZhuanZhangPrintName VARCHAR(128),
    isPrintShoes CHAR(1),
    isZdSaveBillPrint CHAR(1),

    -- Gate validation server.
    -- hours a ticket stays valid when MpCheckTimeMode is not 'd' (valid on the day of sale)
    CheckTimeInHours INTEGER,
    MpCheckTimeMode CHAR(1),
    isRemoteID CHAR(1),
    isRemoteIDCom VARCHAR(10),
    isRemoteTmk CHAR(1),
    isRemoteTmkCom VARCHAR(10),
    isSkFaileVoice CHAR(1),
    isSkSuccessVoice CHAR(1),

    PRIMARY KEY (CurPosName, MokuanID)
);

-- Hand-tag bills: one row per tag and visit; the tags of one party share KTSN. Every
-- station reads and writes these rows (ordering and the counters lock them, checkout
-- settles them, the ticket office keeps its tickets in the same form).
CREATE TABLE CY_OpenDisk (
    -- party bill number ("KP" + yymmdd + serial); the temporary "LS" serial while pending
    KTSN VARCHAR(32) NOT NULL,
    -- the tag's own bill key
    YKSN VARCHAR(32) NOT NULL PRIMARY KEY,
    -- hand-tag number, name, sensor-card code, tag type and sex
    RoomDetailSN VARCHAR(32) NOT NULL,
    RoomDetailName VARCHAR(64) DEFAULT '',
    HandCardCode VARCHAR(64) DEFAULT '',
    DiningRoomSN VARCHAR(32) DEFAULT '',
    HandSex VARCHAR(32) DEFAULT '',
    -- '10' pending, '3' or '8' open, '4' settled, '6' empty tag
    Status VARCHAR(4) NOT NULL DEFAULT '10',
    OpenDate VARCHAR(10) DEFAULT '',
    OpenTime VARCHAR(5) DEFAULT '',
    OrderDay VARCHAR(10) DEFAULT '',
    OrderTime VARCHAR(5) DEFAULT '',
    RealDate VARCHAR(10) DEFAULT '',
    -- sale time ("HH:mm") of an ID-card ticket: the gate's hours mode counts from it
    RealTime VARCHAR(5) DEFAULT '',
    LastEatDate VARCHAR(10) DEFAULT '',
    LastEatTime VARCHAR(5) DEFAULT '',
    CheckoutDate VARCHAR(10) DEFAULT '',
    RiceMarketName VARCHAR(32) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    OpenRoomer VARCHAR(50) DEFAULT '',
    -- salesman
    Deliver VARCHAR(50) DEFAULT '',
    DeliverTime VARCHAR(19) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    Phone VARCHAR(50) DEFAULT '',
    -- the ticket office keeps its ticket kind here
    DishCardSn VARCHAR(32) DEFAULT '',
    LeaveDateTime VARCHAR(19) DEFAULT '',
    KeyAuditOperator VARCHAR(50) DEFAULT '',
    -- remark; a change of tag names the old tag here
    KeyAuditMemo VARCHAR(200) DEFAULT '',
    -- guest name, the picked client's code and kind
    Linkman VARCHAR(50) DEFAULT '',
    MemberCode VARCHAR(32) DEFAULT '',
    CardGroupID VARCHAR(20) DEFAULT 'IdCard',
    CardFaceID VARCHAR(32) DEFAULT '',
    CardCreateDate VARCHAR(10) DEFAULT '',
    CardLimitDate VARCHAR(10) DEFAULT '',
    PrvRealDate VARCHAR(10) DEFAULT '',
    CardValue NUMERIC(18,4) DEFAULT 0,
    CardJiFen NUMERIC(18,4) DEFAULT 0,
    -- guest source and guest type (names)
    CardTypeID VARCHAR(100) DEFAULT '',
    CardTypeName VARCHAR(100) DEFAULT '',
    -- bill kind: 'QD', 'SK', 'TT', 'TS'
    isInphase VARCHAR(4) DEFAULT 'SK',
    -- bound admission item and its kind NOR, WAT, SET, TIM
    isBindItem VARCHAR(2) DEFAULT 'n',
    BindItemID VARCHAR(32) DEFAULT '',
    BindItemName VARCHAR(100) DEFAULT '',
    BindItemTypeFlag VARCHAR(10) DEFAULT 'NOR',
    DepositaMoney NUMERIC(18,4) DEFAULT 0,
    PersonNum INTEGER DEFAULT 1,
    RoomMoney NUMERIC(18,4) DEFAULT 0,
    LowerMoney NUMERIC(18,4) DEFAULT 0,
    ServerAgioRate NUMERIC(18,4) DEFAULT 0,
    -- ticked: takes part in the next confirmation
    isShengxiao CHAR(1) DEFAULT 'y',
    -- soft lock of a station ordering on or settling the bill
    isLock CHAR(1) DEFAULT 'n',
    -- the station holding the soft lock and since when ("yyyy-mm-dd HH:mm:ss")
    LockPosName VARCHAR(64) DEFAULT '',
    LockDateTime VARCHAR(19) DEFAULT '',
    -- finance lock of the cashier
    IsToGo CHAR(1) DEFAULT 'n',
    isAddDisk CHAR(1) DEFAULT 'n',
    IsSnack CHAR(1) DEFAULT 'n',
    isMulKTSN CHAR(1) DEFAULT 'n',
    isLeaveHand CHAR(1) DEFAULT 'n',
    isHideBill VARCHAR(4) DEFAULT 'n',
    isCancel CHAR(1) DEFAULT 'n',
    isCheckout CHAR(1) DEFAULT 'n',
    HotelID VARCHAR(32) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT 'SN',
    CurPosName VARCHAR(64) DEFAULT '',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n',
    -- the order of door-ticket rows as written, newest highest (the bill key's clock
    -- digits, then the row's place in its sale)
    ShowOrder BIGINT
);
-- The desks look a tag up by number or card code among the live rows, and a party by KTSN.
CREATE INDEX CY_OpenDisk_Tag ON CY_OpenDisk (RoomDetailSN, MokuanID, isCancel, isCheckout, Status);
CREATE INDEX CY_OpenDisk_Card ON CY_OpenDisk (HandCardCode, MokuanID, isCancel, isCheckout);
CREATE INDEX CY_OpenDisk_KTSN ON CY_OpenDisk (KTSN, RoomDetailSN);
-- The gate finds a door ticket by its card number or code, kind and module.
CREATE INDEX CY_OpenDisk_Ticket ON CY_OpenDisk (RoomDetailSN, DishCardSn, MokuanID, IsSnack);
-- A barcode ticket's code names one row only.
CREATE UNIQUE INDEX CY_OpenDisk_TicketCode ON CY_OpenDisk (RoomDetailSN) WHERE DishCardSn = 'TMMP';
CREATE INDEX CY_OpenDisk_Status ON CY_OpenDisk (Status, MokuanID, isCancel, isCheckout);

-- Room power requests for the room-power controller program, which marks ChuLiFlag once
-- it has switched; the desks only append rows.
CREATE TABLE QP_DkxControl (
    ControlID {{AUTO_ID}},
    RoomCode VARCHAR(32) NOT NULL,
    -- 'OPEN' or 'CLOSE'
    SwitchFlag VARCHAR(10) NOT NULL,
    OpRealDate VARCHAR(10) NOT NULL,
    OpRealTime VARCHAR(5) NOT NULL,
    ChuLiFlag CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX QP_DkxControl_Pending ON QP_DkxControl (ChuLiFlag, OpRealDate, OpRealTime, ControlID);
-- A tag is open on one bill only, even when two desks confirm it in the same instant.
CREATE UNIQUE INDEX CY_OpenDisk_OpenTag ON CY_OpenDisk (RoomDetailSN)
    WHERE MokuanID = 'SN' AND isCancel = 'n' AND isCheckout = 'n' AND Status IN ('3', '8');
