-- Items: catering and service items with their per-module rows, item recipes, and the
-- per-module prices of bar goods.

-- One row per item; the item code is its key everywhere.
CREATE TABLE CY_DishDetail (
    DishSN VARCHAR(16) NOT NULL PRIMARY KEY,
    DishName VARCHAR(100) DEFAULT '',
    DishTypeSN VARCHAR(32) DEFAULT '',
    DishTypeName VARCHAR(100) DEFAULT '',
    pinyinma VARCHAR(50) DEFAULT '',
    UnitID VARCHAR(20) DEFAULT '',
    Chengben NUMERIC(18,4) DEFAULT 0,
    -- read by the recipe report
    Price NUMERIC(18,4) DEFAULT 0,
    memo VARCHAR(200) DEFAULT '',
    isStop CHAR(1) DEFAULT 'n',
    -- the item has a recipe that sales turn into goods consumption
    isCanCleft CHAR(1) DEFAULT 'n',
    isInYH CHAR(1) DEFAULT 'n',
    isInQP CHAR(1) DEFAULT 'n',
    isInSN CHAR(1) DEFAULT 'n',
    isInXMB CHAR(1) DEFAULT 'n',
    isInMZ CHAR(1) DEFAULT 'n',
    isInCY CHAR(1) DEFAULT 'n',
    isInHT CHAR(1) DEFAULT 'n',
    isInKF CHAR(1) DEFAULT 'n',
    isInJSF CHAR(1) DEFAULT 'n',
    isInDT CHAR(1) DEFAULT 'n',
    -- takeaway list
    isInMR CHAR(1) DEFAULT 'n',
    HotelID VARCHAR(32) DEFAULT '',
    isZdControl CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX CY_DishDetail_Type ON CY_DishDetail (DishTypeSN, DishSN);

-- An item's price and options in one business module.
CREATE TABLE CY_DishDetailOfMokuanID (
    DishSN VARCHAR(16) NOT NULL,
    HotelID VARCHAR(32) DEFAULT '',
    MokuanID VARCHAR(32) NOT NULL,
    Price NUMERIC(18,4) DEFAULT 0,
    -- price of an added clock
    JzPrice NUMERIC(18,4) DEFAULT 0,
    isMarketPrice CHAR(1) DEFAULT 'n',
    ProducePartID VARCHAR(32) DEFAULT '',
    DlProducePartID VARCHAR(32) DEFAULT '',
    isAgio CHAR(1) DEFAULT 'y',
    LowerAgioRate NUMERIC(18,4) DEFAULT 0,
    AgioRate NUMERIC(18,4) DEFAULT 1,
    isGive CHAR(1) DEFAULT 'n',
    isWithOut VARCHAR(2) DEFAULT '2',
    isCpPrint CHAR(1) DEFAULT 'n',
    isDlPrint CHAR(1) DEFAULT 'n',
    isPriceByUnit CHAR(1) DEFAULT 'n',
    isMulDemo CHAR(1) DEFAULT 'n',
    isSaleTc CHAR(1) DEFAULT 'n',
    SaleTcMoney NUMERIC(18,4) DEFAULT 0,
    isServerMoney CHAR(1) DEFAULT 'y',
    WithOutNumber NUMERIC(18,4) DEFAULT 0,
    isEpiboly CHAR(1) DEFAULT 'n',
    isGifts CHAR(1) DEFAULT 'y',
    isTeaItem CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n',
    isNeedWaiter CHAR(1) DEFAULT 'n',
    isNeedRoom CHAR(1) DEFAULT 'n',
    isTime CHAR(1) DEFAULT 'n',
    -- minutes
    TimeMuch NUMERIC(18,4) DEFAULT 0,
    isPercent CHAR(1) DEFAULT 'n',
    -- technician commissions by kind of clock
    Percentage NUMERIC(18,4) DEFAULT 0,
    DzPercentage NUMERIC(18,4) DEFAULT 0,
    KzPercentage NUMERIC(18,4) DEFAULT 0,
    JzPercentage NUMERIC(18,4) DEFAULT 0,
    isPhone CHAR(1) DEFAULT 'n',
    isShowImg CHAR(1) DEFAULT 'n',
    isJoinLowerXF CHAR(1) DEFAULT 'y',
    HotKey VARCHAR(32) DEFAULT '',
    DzJzPercentage NUMERIC(18,4) DEFAULT 0,
    KzJzPercentage NUMERIC(18,4) DEFAULT 0,
    isChoiceWaiter CHAR(1) DEFAULT 'n',
    isChoiceRoomBed CHAR(1) DEFAULT 'n',
    ReportTypeID VARCHAR(32) DEFAULT '',
    ReportTypeName VARCHAR(64) DEFAULT '',
    isShowOnCMP CHAR(1) DEFAULT 'y',
    isBindItem CHAR(1) DEFAULT 'n',
    isChoicePlace CHAR(1) DEFAULT 'n',
    WaiterGroupID VARCHAR(32) DEFAULT '',
    isShiftRule CHAR(1) DEFAULT 'n',
    CnLpPercentage NUMERIC(18,4) DEFAULT 0,
    CwLpPercentage NUMERIC(18,4) DEFAULT 0,
    CnLpJzPercentage NUMERIC(18,4) DEFAULT 0,
    CwLpJzPercentage NUMERIC(18,4) DEFAULT 0,
    isZdControl CHAR(1) DEFAULT 'n',
    isChoiceSaler CHAR(1) DEFAULT 'n',
    -- clocks of the first service
    ShiftNumber NUMERIC(18,4) DEFAULT 0,
    isBackup CHAR(1) DEFAULT 'n',
    AddClockMinute NUMERIC(18,4) DEFAULT 0,
    QxkAgioCode VARCHAR(32) DEFAULT '',
    QxkAgioName VARCHAR(64) DEFAULT '',
    isJiFen VARCHAR(32) DEFAULT 'y',
    isAttachFee CHAR(1) DEFAULT 'n',
    isDoorTicket CHAR(1) DEFAULT 'n',
    PRIMARY KEY (DishSN, MokuanID)
);
CREATE INDEX CY_DishDetailOfMokuanID_Mokuan ON CY_DishDetailOfMokuanID (MokuanID, DishSN);

-- Recipe lines: how much of a good one unit of an item consumes.
CREATE TABLE CY_DishDatum (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    ItemID VARCHAR(32) NOT NULL,
    -- 'NOR' items, 'WAT' bar goods
    ItemTypeFlag VARCHAR(10) DEFAULT 'NOR',
    GoodsID VARCHAR(32) DEFAULT '',
    GoodsName VARCHAR(100) DEFAULT '',
    MatchNum NUMERIC(18,4) DEFAULT 1,
    -- the unit conversion of MatchNum (Sys_UnitTransform.KeyID)
    KeyID VARCHAR(32) DEFAULT '',
    KeyUnitName VARCHAR(20) DEFAULT '',
    UnitID VARCHAR(20) DEFAULT '',
    ChengBen NUMERIC(18,4) DEFAULT 0,
    PeiLiaoTypeID VARCHAR(10) DEFAULT 'JH',
    isAutoDelKc CHAR(1) DEFAULT 'n',
    -- 'y' once the goods editor changed the goods' code
    isWater CHAR(1) DEFAULT 'n',
    MokuanID VARCHAR(32) DEFAULT 'CY',
    HotelID VARCHAR(32) DEFAULT '',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX CY_DishDatum_Item ON CY_DishDatum (ItemID, ItemTypeFlag);
CREATE INDEX CY_DishDatum_Goods ON CY_DishDatum (GoodsID);

-- A bar good's price and options in one business module.
CREATE TABLE CK_WaterPrice (
    GoodsID VARCHAR(32) NOT NULL,
    MokuanID VARCHAR(32) NOT NULL,
    HotelID VARCHAR(32) DEFAULT '',
    Price NUMERIC(18,4),
    isGive CHAR(1) DEFAULT 'n',
    IsAgio CHAR(1) DEFAULT 'n',
    AgioRate NUMERIC(18,4) DEFAULT 1,
    LowerAgioRate NUMERIC(18,4) DEFAULT 0,
    isCpPrint CHAR(1) DEFAULT 'n',
    ProducePartID VARCHAR(32) DEFAULT '',
    isDlPrint CHAR(1) DEFAULT 'n',
    DlProducePartID VARCHAR(32) DEFAULT '',
    isSaleTc CHAR(1) DEFAULT 'n',
    SaleTcMoney NUMERIC(18,4) DEFAULT 0,
    SaleTcRate NUMERIC(18,4) DEFAULT 0,
    isChoiceSaler CHAR(1) DEFAULT 'n',
    isServerMoney CHAR(1) DEFAULT 'n',
    isGifts CHAR(1) DEFAULT 'n',
    IsMarketPrice CHAR(1) DEFAULT 'n',
    isJoinLowerXF CHAR(1) DEFAULT 'y',
    isJiFen VARCHAR(32) DEFAULT 'y',
    isPhone CHAR(1) DEFAULT 'n',
    isDoorTicket CHAR(1) DEFAULT 'n',
    isBindItem CHAR(1) DEFAULT 'n',
    ReportTypeID VARCHAR(32) DEFAULT 'n',
    ReportTypeName VARCHAR(64) DEFAULT 'n',
    isPriceByUnit CHAR(1) DEFAULT 'n',
    isPercent VARCHAR(2) DEFAULT '0',
    IsServer VARCHAR(2) DEFAULT '0',
    PercentRate NUMERIC(18,4) DEFAULT 0,
    PercentAge NUMERIC(18,4) DEFAULT 0,
    ServerRate NUMERIC(18,4) DEFAULT 0,
    ServerMoney NUMERIC(18,4) DEFAULT 0,
    isTeaItem CHAR(1) DEFAULT 'n',
    isEpiboly CHAR(1) DEFAULT 'n',
    isStop CHAR(1) DEFAULT 'n',
    isChoicePlace CHAR(1) DEFAULT 'n',
    isChainShop CHAR(1) DEFAULT 'n',
    isAttachFee CHAR(1) DEFAULT 'n',
    isShowOnCMP CHAR(1) DEFAULT 'y',
    QxkAgioCode VARCHAR(32) DEFAULT '',
    QxkAgioName VARCHAR(64) DEFAULT '',
    HotKey VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    PRIMARY KEY (GoodsID, MokuanID)
);
CREATE INDEX CK_WaterPrice_Mokuan ON CK_WaterPrice (MokuanID, GoodsID);

-- Item classes: major classes ('DL') and their minor classes ('XL').
CREATE TABLE CY_DishType (
    DishTypeSN VARCHAR(32) NOT NULL PRIMARY KEY,
    DishTypeName VARCHAR(100) DEFAULT '',
    ShowOrder INTEGER DEFAULT 1,
    isStop CHAR(1) DEFAULT 'n',
    isSystem VARCHAR(2) DEFAULT 'DL',
    ParentDishTypeSN VARCHAR(32) DEFAULT '',
    MokuanID VARCHAR(32) DEFAULT 'CY',
    KeMuTreeID VARCHAR(32) DEFAULT '',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX CY_DishType_Order ON CY_DishType (ShowOrder, DishTypeSN);

-- The stations look items up by typed help code.
CREATE INDEX CY_DishDetail_Pinyin ON CY_DishDetail (pinyinma);

-- Units, referred to by name.
CREATE TABLE Sys_Unit (
    UnitID VARCHAR(32) NOT NULL PRIMARY KEY,
    UnitName VARCHAR(20) DEFAULT '',
    MokuanID VARCHAR(32) DEFAULT '',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- An item's price per unit sold in one module.
CREATE TABLE CY_DishPriceByUnit (
    DishSN VARCHAR(32) NOT NULL,
    UnitID VARCHAR(20) NOT NULL DEFAULT '',
    DishTypeFlag VARCHAR(10) NOT NULL DEFAULT 'NOR',
    Price NUMERIC(18,4) DEFAULT 0,
    ChengBen NUMERIC(18,4) DEFAULT 0,
    HotelID VARCHAR(32) DEFAULT '',
    MokuanID VARCHAR(32) NOT NULL,
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n',
    PRIMARY KEY (DishSN, DishTypeFlag, MokuanID, UnitID)
);

-- Items given, sold or reduced with an item ordered in one module.
CREATE TABLE CY_ItemBindDetail (
    -- row key (the same item may be bound twice, e.g. given and sold)
    BindLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    ItemCode VARCHAR(32) NOT NULL,
    -- 'NOR' items, 'WAT' bar goods
    ItemTypeFlag VARCHAR(10) DEFAULT 'NOR',
    BindItemID VARCHAR(32) DEFAULT '',
    BindItemName VARCHAR(100) DEFAULT '',
    BindItemTypeFlag VARCHAR(10) DEFAULT 'NOR',
    UnitID VARCHAR(20) DEFAULT '',
    BindNumber NUMERIC(18,4) DEFAULT 1,
    -- 'Give', 'Cancel' or 'Sale'
    BindOpFlag VARCHAR(10) DEFAULT 'Give',
    MokuanID VARCHAR(32) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT ''
);
CREATE INDEX CY_ItemBindDetail_Item ON CY_ItemBindDetail (ItemCode, ItemTypeFlag, MokuanID);
CREATE INDEX CY_ItemBindDetail_Bound ON CY_ItemBindDetail (BindItemID, BindItemTypeFlag);

-- Special prices on chosen weekdays within a band of the day.
CREATE TABLE CY_PushItem (
    TePriceLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    ItemCode VARCHAR(32) NOT NULL,
    ItemName VARCHAR(128) DEFAULT '',
    -- 'NOR', 'WAT', 'SET' or 'TIM'
    ItemTypeFlg VARCHAR(32) DEFAULT 'NOR',
    UnitID VARCHAR(32) DEFAULT '',
    -- a module code or 'ALL'
    MokuanID VARCHAR(32) DEFAULT 'ALL',
    HotelID VARCHAR(32) DEFAULT '',
    Price NUMERIC(18,4) DEFAULT 0,
    JzPrice NUMERIC(18,4) DEFAULT 0,
    -- HH:mm; a band whose start is later than its end runs over midnight
    StartTime VARCHAR(32) DEFAULT '00:00',
    EndTime VARCHAR(32) DEFAULT '23:59',
    -- weekdays from Sunday (Xq1) to Saturday (Xq7)
    Xq1 VARCHAR(2) DEFAULT 'n',
    Xq2 VARCHAR(2) DEFAULT 'n',
    Xq3 VARCHAR(2) DEFAULT 'n',
    Xq4 VARCHAR(2) DEFAULT 'n',
    Xq5 VARCHAR(2) DEFAULT 'n',
    Xq6 VARCHAR(2) DEFAULT 'y',
    Xq7 VARCHAR(2) DEFAULT 'y',
    isUse VARCHAR(2) DEFAULT 'y',
    isTransfer VARCHAR(2) DEFAULT 'n',
    isBackup VARCHAR(2) DEFAULT 'n'
);
CREATE INDEX CY_PushItem_Item ON CY_PushItem (ItemCode, ItemTypeFlg);

-- Production departments (kitchen tickets) and runner departments (pass tickets).
CREATE TABLE CY_ProducePart (
    producePartID VARCHAR(32) NOT NULL PRIMARY KEY,
    producePartName VARCHAR(64) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    MokuanID VARCHAR(32) DEFAULT 'SN',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);

CREATE TABLE CY_DlProducePart (
    DlProducePartID VARCHAR(32) NOT NULL PRIMARY KEY,
    DlProducePartName VARCHAR(64) DEFAULT ''
);

-- Timed items: price per hour by hour bands.
CREATE TABLE Qp_ItemPriceOfHour (
    ItemTimeID VARCHAR(32) NOT NULL PRIMARY KEY,
    DishSN VARCHAR(32) NOT NULL,
    StartHour NUMERIC(18,4) DEFAULT 0,
    EndHour NUMERIC(18,4) DEFAULT 0,
    Price NUMERIC(18,4) DEFAULT 0
);
CREATE INDEX Qp_ItemPriceOfHour_Item ON Qp_ItemPriceOfHour (DishSN, StartHour);

-- Timed items: price per hour by bands of the day (HH:mm).
CREATE TABLE Qp_ItemPriceOfTime (
    ItemTimeID VARCHAR(32) NOT NULL PRIMARY KEY,
    DishSN VARCHAR(32) NOT NULL,
    StartTime VARCHAR(5) DEFAULT '00:00',
    EndTime VARCHAR(5) DEFAULT '00:00',
    Price NUMERIC(18,4) DEFAULT 0
);
CREATE INDEX Qp_ItemPriceOfTime_Item ON Qp_ItemPriceOfTime (DishSN, StartTime);

-- Timed items: minimum and maximum time, free minutes, the part of the last hour.
CREATE TABLE Qp_ItemLastTime (
    DishSN VARCHAR(32) NOT NULL PRIMARY KEY,
    isLowerHourByTime CHAR(1) DEFAULT 'n',
    LowerHourByTime INTEGER DEFAULT 0,
    isHighHourByTime CHAR(1) DEFAULT 'n',
    HighHourByTime INTEGER DEFAULT 0,
    GiveMinuteFlg CHAR(1) DEFAULT 'n',
    GiveMinute INTEGER DEFAULT 0,
    -- '0' to the minute, '1' given free, '2' a whole hour, '3' by the three rules
    isCalMinuteMode VARCHAR(1) DEFAULT '0',
    CalMinuteFlg_1 CHAR(1) DEFAULT 'n',
    CalMinute_10 INTEGER DEFAULT 0,
    CalMinuteFlg_2 CHAR(1) DEFAULT 'n',
    CalMinute_20 INTEGER DEFAULT 0,
    CalMinute_21 INTEGER DEFAULT 0,
    CalMinuteFlg_3 CHAR(1) DEFAULT 'n',
    CalMinute_30 INTEGER DEFAULT 0
);
