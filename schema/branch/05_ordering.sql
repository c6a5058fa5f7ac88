-- Ordering: one row per order line billed to a hand-tag.

-- ShowOrder is numbered by the database so a tag's lines list in the order they were made;
-- BuyItemLsh stays the key every writer works by.
CREATE TABLE CY_BuyDish (
    ShowOrder {{AUTO_ID}},
    BuyItemLsh VARCHAR(32) NOT NULL UNIQUE,
    -- bill and context
    KTSN VARCHAR(32) NOT NULL,
    YKSN VARCHAR(32) DEFAULT '',
    RoomDetailSN VARCHAR(32) DEFAULT '',
    RoomDetailName VARCHAR(64) DEFAULT '',
    DiningRoomSN VARCHAR(32) DEFAULT '',
    DishCardSn VARCHAR(32) DEFAULT '',
    RiceMarketName VARCHAR(32) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT '',
    CurPosName VARCHAR(64) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    BuyDishDate VARCHAR(10) DEFAULT '',
    BuyDishTime VARCHAR(5) DEFAULT '',
    CheckoutDate VARCHAR(10) DEFAULT '',
    BusinessDate VARCHAR(10) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    -- item and kind
    DishSN VARCHAR(32) DEFAULT '',
    DishName VARCHAR(100) DEFAULT '',
    DishTypeSN VARCHAR(32) DEFAULT '',
    DishTypeName VARCHAR(100) DEFAULT '',
    -- NOR, WAT, TIM, SET
    DishTypeFlag VARCHAR(10) DEFAULT 'NOR',
    ReportTypeID VARCHAR(32) DEFAULT '',
    UnitID VARCHAR(20) DEFAULT '',
    DishMemo VARCHAR(200) DEFAULT '',
    isMulDemo CHAR(1) DEFAULT 'n',
    isAddMemo CHAR(1) DEFAULT 'n',
    isItemOfSet CHAR(1) DEFAULT 'n',
    -- the SET line of a component; the stop date of a timed line
    ParentBuyItemSN VARCHAR(32) DEFAULT '',
    isCanCleft CHAR(1) DEFAULT 'n',
    isCpbAudit CHAR(1) DEFAULT 'n',
    ChengBen NUMERIC(18,4) DEFAULT 0,
    RealChengBen NUMERIC(18,4) DEFAULT 0,
    WarehouseID VARCHAR(32) DEFAULT '',
    isEpiboly CHAR(1) DEFAULT 'n',
    IsSnack CHAR(1) DEFAULT 'n',
    isWithOut VARCHAR(2) DEFAULT '2',
    isReBuyItem VARCHAR(2) DEFAULT '0',
    -- on an add-clock line with a changed technician, the replaced technician's number
    isTeaItem VARCHAR(32) DEFAULT 'n',
    isAttachFee CHAR(1) DEFAULT '',
    -- quantity, price and money
    Number NUMERIC(18,4) DEFAULT 0,
    GiveNumber NUMERIC(18,4) DEFAULT 0,
    Price NUMERIC(18,4) DEFAULT 0,
    OldPrice NUMERIC(18,4) DEFAULT 0,
    isTePrice CHAR(1) DEFAULT 'n',
    IsAgio CHAR(1) DEFAULT 'n',
    AgioRate NUMERIC(18,4) DEFAULT 1,
    LowerAgioRate NUMERIC(18,4) DEFAULT 0,
    -- 's', 'm', 't' on timed lines; the item's isPriceByUnit on dish lines
    isMulPrice CHAR(1) DEFAULT 'n',
    IsMarketPrice CHAR(1) DEFAULT 'n',
    FeeMoney NUMERIC(18,4) DEFAULT 0,
    AgioMoney NUMERIC(18,4) DEFAULT 0,
    ItemCheckMoney NUMERIC(18,4) DEFAULT 0,
    JiCiNumber NUMERIC(18,4) DEFAULT 0,
    VipType VARCHAR(32) DEFAULT '',
    isServerMoney CHAR(1) DEFAULT 'n',
    isGifts CHAR(1) DEFAULT 'n',
    isJoinLowerXF CHAR(1) DEFAULT 'n',
    isJiFen VARCHAR(32) DEFAULT 'n',
    QxkAgioCode VARCHAR(32) DEFAULT '',
    isShowOnCMP CHAR(1) DEFAULT 'y',
    -- give-away, cancel and approval
    isGive CHAR(1) DEFAULT 'n',
    isCanGive CHAR(1) DEFAULT 'n',
    Memo VARCHAR(200) DEFAULT '',
    KeyAuditOperator VARCHAR(50) DEFAULT '',
    KeyAuditMemo VARCHAR(200) DEFAULT '',
    isCancel CHAR(1) DEFAULT 'n',
    isCheckOut CHAR(1) DEFAULT 'n',
    isBindItem CHAR(1) DEFAULT 'n',
    isHideBill CHAR(1) DEFAULT 'n',
    isInphase CHAR(1) DEFAULT 'n',
    isToGo CHAR(1) DEFAULT 'n',
    isPopAlertFlg CHAR(1) DEFAULT 'n',
    -- print flags read by the kitchen printing program
    isCpPrint CHAR(1) DEFAULT 'n',
    ProducePartID VARCHAR(32) DEFAULT '',
    isCpPrintEd CHAR(1) DEFAULT 'n',
    isCpOutBill CHAR(1) DEFAULT 'n',
    CpPrintNumber NUMERIC(18,4) DEFAULT 0,
    isDlPrint CHAR(1) DEFAULT 'n',
    DlProducePartID VARCHAR(32) DEFAULT '',
    isDlPrintEd CHAR(1) DEFAULT 'n',
    isDlOutBill CHAR(1) DEFAULT 'n',
    DlPrintNumber NUMERIC(18,4) DEFAULT 0,
    DlGiveNumber NUMERIC(18,4) DEFAULT 0,
    -- service, technician and time
    isNeedWaiter CHAR(1) DEFAULT 'n',
    isNeedRoom CHAR(1) DEFAULT 'n',
    RoomID VARCHAR(32) DEFAULT '',
    WaiterCode VARCHAR(32) DEFAULT '',
    WaiterName VARCHAR(50) DEFAULT '',
    WaiterBanCiID VARCHAR(32) DEFAULT '',
    WaiterGroupID VARCHAR(32) DEFAULT '',
    AdminCode VARCHAR(32) DEFAULT '',
    AdminName VARCHAR(50) DEFAULT '',
    NowShift VARCHAR(32) DEFAULT '',
    OldShift VARCHAR(32) DEFAULT '',
    isShiftRule CHAR(1) DEFAULT 'n',
    ShiftClockNumber NUMERIC(18,4) DEFAULT 0,
    WaiterQiZhongFlag CHAR(1) DEFAULT 'n',
    WaiterPzTime VARCHAR(5) DEFAULT '',
    isTime CHAR(1) DEFAULT 'n',
    TimeMuch INTEGER DEFAULT 0,
    SvrStartTime VARCHAR(5) DEFAULT '00:00',
    SvrEndTime VARCHAR(5) DEFAULT '00:00',
    RealTimeMuch NUMERIC(18,4) DEFAULT 0,
    DelayTimeMuch NUMERIC(18,4) DEFAULT 0,
    isWaiterPay CHAR(1) DEFAULT 'n',
    WaiterPayMoney NUMERIC(18,4) DEFAULT 0,
    isZFAudio CHAR(1) DEFAULT 'n',
    isZFInform CHAR(1) DEFAULT 'n',
    isZFPrint CHAR(1) DEFAULT 'n',
    -- salesman
    isSaleTc CHAR(1) DEFAULT 'n',
    SaleTcMoney NUMERIC(18,4) DEFAULT 0,
    SalerCode VARCHAR(32) DEFAULT '',
    SalerName VARCHAR(50) DEFAULT '',
    -- 0 new, 1 in force, 2 desk service, 3 awaiting clock room, 12 reprint, 77 clock runs, 88 stopped
    Status VARCHAR(4) DEFAULT '0'
);
CREATE INDEX CY_BuyDish_KTSN ON CY_BuyDish (KTSN, ShowOrder);
CREATE INDEX CY_BuyDish_Tag ON CY_BuyDish (RoomDetailSN, isCheckOut, isCancel);
CREATE INDEX CY_BuyDish_Parent ON CY_BuyDish (ParentBuyItemSN);
-- A bill's set members, apart from the lines outside a set that make up the history.
CREATE INDEX CY_BuyDish_SetMember ON CY_BuyDish (ParentBuyItemSN) WHERE isItemOfSet = 'y';
-- The rotation and the boards look up a technician's and a room's running lines, the
-- give-away limit a day's approvals.
CREATE INDEX CY_BuyDish_Waiter ON CY_BuyDish (WaiterCode, Status, isCancel);
CREATE INDEX CY_BuyDish_Room ON CY_BuyDish (RoomID, Status);
CREATE INDEX CY_BuyDish_Running ON CY_BuyDish (Status, isNeedWaiter, isShiftRule, BuyDishDate);
-- The boards' open lines: settled lines keep their Status, so an index on it alone grows
-- with the history.
CREATE INDEX CY_BuyDish_Open ON CY_BuyDish (Status, BuyDishDate) WHERE isCheckOut = 'n';
CREATE INDEX CY_BuyDish_Approval ON CY_BuyDish (CheckoutDate, KeyAuditOperator);

-- One row per change of technician on an order line (the technicians sent back).
CREATE TABLE SN_ChangeWaiterLog (
    LogID {{AUTO_ID}},
    KTSN VARCHAR(32) DEFAULT '',
    OldShift VARCHAR(32) DEFAULT '',
    NowShift VARCHAR(32) DEFAULT '',
    WaiterCode VARCHAR(32) DEFAULT '',
    WaiterName VARCHAR(50) DEFAULT '',
    NowWaiterCode VARCHAR(32) DEFAULT '',
    NowWaiterName VARCHAR(50) DEFAULT '',
    -- the approver's staff number and name
    AdminCode VARCHAR(32) DEFAULT '',
    AdminName VARCHAR(50) DEFAULT '',
    ItemID VARCHAR(32) DEFAULT '',
    ItemName VARCHAR(100) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    StartTime VARCHAR(5) DEFAULT '',
    ChangeTime VARCHAR(5) DEFAULT '',
    HandBrandName VARCHAR(50) DEFAULT '',
    DishCardSn VARCHAR(32) DEFAULT '',
    ReasonStr VARCHAR(200) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    ChangeOperator VARCHAR(50) DEFAULT ''
);
CREATE INDEX SN_ChangeWaiterLog_Date ON SN_ChangeWaiterLog (CreateDate, LogID);

-- Which technicians may serve which item (the choice's rule "XM").
CREATE TABLE SN_WaiterItem (
    WaiterCode VARCHAR(32) NOT NULL,
    ItemID VARCHAR(32) NOT NULL,
    isTransfer CHAR(1) DEFAULT 'n',
    PRIMARY KEY (ItemID, WaiterCode)
);

-- Each machine's printers for the production departments' kitchen tickets. A machine
-- holds one row per department and printer.
CREATE TABLE CY_ProducePartPrn (
    CurMachine VARCHAR(64) NOT NULL,
    ProducePartID VARCHAR(32) NOT NULL,
    PrnName VARCHAR(128) NOT NULL,
    BkPrnName VARCHAR(128) DEFAULT '',
    -- '0' 75 mm, '1' 58 mm
    PaperSize VARCHAR(2) DEFAULT '0',
    PRIMARY KEY (CurMachine, ProducePartID, PrnName)
);

-- The same for the runner departments' tickets.
CREATE TABLE CY_DlProducePartPrn (
    CurMachine VARCHAR(64) NOT NULL,
    DlProducePartID VARCHAR(32) NOT NULL,
    PrnName VARCHAR(128) NOT NULL,
    BkPrnName VARCHAR(128) DEFAULT '',
    PaperSize VARCHAR(2) DEFAULT '0',
    PRIMARY KEY (CurMachine, DlProducePartID, PrnName)
);
