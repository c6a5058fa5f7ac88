-- Venue configuration: rooms and beds, desks, hand-tags, set meals, technician level
-- commission and the foot-massage consumption rules.

-- Massage and foot-massage rooms and beds, and the tables and tea seats of those areas.
CREATE TABLE SN_RoomDetail (
    RoomDetailSN VARCHAR(32) NOT NULL PRIMARY KEY,
    RoomDetailName VARCHAR(64) DEFAULT '',
    DiningRoomSN VARCHAR(32) DEFAULT '',
    DiningRoomName VARCHAR(64) DEFAULT '',
    -- 'SN' or 'MZ'
    MokuanID VARCHAR(32) DEFAULT 'SN',
    -- '0' free, '88' dirty, '99' overnight, '66' repair, 'YD' reserved
    Status VARCHAR(2) DEFAULT '0',
    isStop VARCHAR(2) DEFAULT 'n',
    BedNumber INTEGER DEFAULT 1,
    UseBedNumber INTEGER DEFAULT 0,
    isPhone VARCHAR(2) DEFAULT 'n',
    Phone VARCHAR(32) DEFAULT '',
    isBindItem VARCHAR(2) DEFAULT 'n',
    BindItemID VARCHAR(32) DEFAULT '',
    BindItemName VARCHAR(64) DEFAULT '',
    BindItemTypeFlag VARCHAR(32) DEFAULT 'NOR',
    isDkxControl VARCHAR(2) DEFAULT 'n',
    DkxLightNo NUMERIC(18,0) DEFAULT 0,
    -- 'y' massage room or bed, 'n' table or tea seat
    isSNRoomBed VARCHAR(2) DEFAULT 'y',
    Memo VARCHAR(128) DEFAULT '',
    Width INTEGER DEFAULT 50,
    Hight INTEGER DEFAULT 50,
    Width800 INTEGER DEFAULT 50,
    Hight800 INTEGER DEFAULT 50,
    DsplyType INTEGER DEFAULT 0,
    DsplyType800 INTEGER DEFAULT 0,
    ImgLst INTEGER DEFAULT 0,
    ImgDsplySit INTEGER DEFAULT 0,
    DsplyColor INTEGER DEFAULT 0,
    CardSN VARCHAR(32) DEFAULT '',
    UpCode VARCHAR(32) DEFAULT '',
    isTransfer VARCHAR(2) DEFAULT 'n',
    isBackup VARCHAR(2) DEFAULT 'n'
);
CREATE INDEX SN_RoomDetail_Type ON SN_RoomDetail (DiningRoomSN, RoomDetailSN);
CREATE INDEX SN_RoomDetail_Module ON SN_RoomDetail (MokuanID, RoomDetailSN);

-- Tables, tea seats, private rooms and booths of the catering, tea, bar and club modules.
CREATE TABLE CY_RoomDetail (
    RoomDetailSN VARCHAR(16) NOT NULL PRIMARY KEY,
    RoomDetailName VARCHAR(64) DEFAULT '',
    DiningRoomSN VARCHAR(32) DEFAULT '',
    DiningRoomName VARCHAR(64) DEFAULT '',
    -- 'CY', 'QP', 'HT' or 'YH'
    MokuanID VARCHAR(32) DEFAULT 'CY',
    RoomMoney NUMERIC(18,4) DEFAULT 0,
    LowerMoney NUMERIC(18,4) DEFAULT 0,
    -- at most 1
    ServerAgioRate NUMERIC(18,4) DEFAULT 0,
    isBindItem VARCHAR(2) DEFAULT 'n',
    BindItemID VARCHAR(32) DEFAULT '',
    BindItemName VARCHAR(64) DEFAULT '',
    BindItemTypeFlag VARCHAR(32) DEFAULT 'NOR',
    isStop VARCHAR(2) DEFAULT 'n',
    Status VARCHAR(2) DEFAULT '0',
    isDkxControl VARCHAR(32) DEFAULT 'n',
    DkxLightNo NUMERIC(18,0) DEFAULT 0,
    Width INTEGER DEFAULT 50,
    Hight INTEGER DEFAULT 50,
    Width800 INTEGER DEFAULT 50,
    Hight800 INTEGER DEFAULT 50,
    DsplyType INTEGER DEFAULT 0,
    DsplyType800 INTEGER DEFAULT 0,
    ImgLst INTEGER DEFAULT 0,
    ImgDsplySit INTEGER DEFAULT 0,
    DsplyColor INTEGER DEFAULT 0,
    CardSN VARCHAR(32) DEFAULT '',
    UpCode VARCHAR(32) DEFAULT '',
    isTransfer VARCHAR(2) DEFAULT 'n',
    isBackup VARCHAR(2) DEFAULT 'n'
);
CREATE INDEX CY_RoomDetail_Type ON CY_RoomDetail (DiningRoomSN, MokuanID, RoomDetailSN);

-- Numbered hand-tags; the desk finds one by its number or by its sensor-card code.
CREATE TABLE SN_handBrand (
    handBrandSN VARCHAR(32) NOT NULL PRIMARY KEY,
    handBrandName VARCHAR(64) DEFAULT '',
    HandTypeID VARCHAR(32) DEFAULT '',
    HandTypeName VARCHAR(64) DEFAULT '',
    -- '男宾' or '女宾'
    HandSex VARCHAR(32) DEFAULT '男宾',
    HandCardCode VARCHAR(64) DEFAULT '',
    isStop VARCHAR(2) DEFAULT 'n',
    isBindItem VARCHAR(2) DEFAULT 'n',
    BindItemID VARCHAR(32) DEFAULT '',
    BindItemName VARCHAR(64) DEFAULT '',
    BindItemTypeFlag VARCHAR(32) DEFAULT 'NOR',
    status VARCHAR(2) DEFAULT '0',
    Memo VARCHAR(128) DEFAULT ''
);
CREATE INDEX SN_handBrand_Type ON SN_handBrand (HandTypeID, handBrandSN);
CREATE INDEX SN_handBrand_Card ON SN_handBrand (HandCardCode);

-- Set meals: the row sold, the groups of a food set meal and the lines of both kinds.
CREATE TABLE CY_TaoCai (
    TaoCaiID VARCHAR(32) NOT NULL PRIMARY KEY,
    TaoCaiName VARCHAR(128) DEFAULT '',
    MokuanID VARCHAR(32) DEFAULT 'CY',
    HotelID VARCHAR(32) DEFAULT '',
    Price NUMERIC(18,4) DEFAULT 0,
    UnitID VARCHAR(32) DEFAULT '',
    Pinyinma VARCHAR(64) DEFAULT '',
    IsAgio VARCHAR(4) DEFAULT 'y',
    AgioRate NUMERIC(18,4) DEFAULT 1,
    LowerAgioRate NUMERIC(18,4) DEFAULT 0,
    isGive VARCHAR(2) DEFAULT 'n',
    isSaleTc VARCHAR(2) DEFAULT 'n',
    SaleTcMoney NUMERIC(18,4) DEFAULT 0,
    isChoiceSaler VARCHAR(2) DEFAULT 'n',
    isServerMoney VARCHAR(2) DEFAULT 'y',
    isGifts VARCHAR(2) DEFAULT 'y',
    isStop VARCHAR(2) DEFAULT 'n',
    isJoinLowerXF VARCHAR(2) DEFAULT 'y',
    isJiFen VARCHAR(32) DEFAULT 'y',
    isAttachFee VARCHAR(2) DEFAULT 'n',
    isShowOnCMP VARCHAR(2) DEFAULT 'y',
    IsMarketPrice VARCHAR(2) DEFAULT 'n',
    ReportTypeID VARCHAR(32) DEFAULT '',
    ReportTypeName VARCHAR(64) DEFAULT '',
    Chengben NUMERIC(18,4) DEFAULT 0,
    isWithOut VARCHAR(2) DEFAULT '2',
    WithOutNumber NUMERIC(18,4) DEFAULT 0,
    isShowImg VARCHAR(2) DEFAULT 'n',
    isZdControl VARCHAR(2) DEFAULT 'n',
    isChoicePlace VARCHAR(2) DEFAULT 'n',
    isPhone VARCHAR(2) DEFAULT 'n',
    isPriceByUnit VARCHAR(2) DEFAULT 'n',
    Memo VARCHAR(128) DEFAULT '',
    HotKey VARCHAR(32) DEFAULT '',
    QxkAgioCode VARCHAR(32) DEFAULT '',
    QxkAgioName VARCHAR(64) DEFAULT '',
    DishImage {{BLOB}},
    isTransfer VARCHAR(2) DEFAULT 'n',
    isBackup VARCHAR(2) DEFAULT 'n'
);
CREATE INDEX CY_TaoCai_Module ON CY_TaoCai (MokuanID, TaoCaiID);

CREATE TABLE CY_TaoCaiHead (
    TaoCaiTypeID VARCHAR(32) NOT NULL PRIMARY KEY,
    TaoCaiID VARCHAR(32) NOT NULL DEFAULT '',
    TaoCaiTypeName VARCHAR(64) DEFAULT '必选项目',
    -- 'DX' one of, 'MX' several, 'BX' all
    ChoiceMode VARCHAR(2) DEFAULT 'BX',
    Number INTEGER DEFAULT 1,
    isTransfer VARCHAR(2) DEFAULT 'n',
    isBackup VARCHAR(2) DEFAULT 'n'
);
CREATE INDEX CY_TaoCaiHead_TaoCai ON CY_TaoCaiHead (TaoCaiID, TaoCaiTypeID);

-- Lines list in the order they were added (ShowOrder, numbered by the database).
CREATE TABLE CY_TaoCaiDetail (
    ShowOrder {{AUTO_ID}},
    TaoCaiID VARCHAR(32) NOT NULL DEFAULT '',
    TaoCaiTypeID VARCHAR(32) DEFAULT '',
    MokuanID VARCHAR(32) DEFAULT '',
    ItemID VARCHAR(32) DEFAULT '',
    ItemName VARCHAR(128) DEFAULT '',
    ItemTypeFlg VARCHAR(32) DEFAULT 'NOR',
    UnitID VARCHAR(32) DEFAULT '',
    Number NUMERIC(18,4) DEFAULT 1,
    Percentage NUMERIC(18,4) DEFAULT 0,
    DzPercentage NUMERIC(18,4) DEFAULT 0,
    KzPercentage NUMERIC(18,4) DEFAULT 0,
    CnLpPercentage NUMERIC(18,4) DEFAULT 0,
    CwLpPercentage NUMERIC(18,4) DEFAULT 0,
    isPercent VARCHAR(2) DEFAULT 'n',
    XsePercent NUMERIC(18,4) DEFAULT 0,
    isTransfer VARCHAR(2) DEFAULT 'n',
    isBackup VARCHAR(2) DEFAULT 'n'
);
CREATE INDEX CY_TaoCaiDetail_TaoCai ON CY_TaoCaiDetail (TaoCaiID, TaoCaiTypeID, ShowOrder);
CREATE INDEX CY_TaoCaiDetail_Item ON CY_TaoCaiDetail (ItemID, ItemTypeFlg);

-- Technician levels and the extra commission per level, service item and kind of booking.
CREATE TABLE SN_WaiterLevel (
    -- time of creation "HHmmss", checked free before it is written
    WaiterLevelID VARCHAR(32) NOT NULL PRIMARY KEY,
    WaiterLevelName VARCHAR(64) DEFAULT ''
);

CREATE TABLE SN_WaiterLevelTcDetail (
    ShowOrder {{AUTO_ID}},
    WaiterLevelID VARCHAR(32) NOT NULL,
    ItemCode VARCHAR(32) NOT NULL,
    ItemTypeFlg VARCHAR(32) DEFAULT 'NOR',
    SvrShiftID VARCHAR(32) NOT NULL,
    SvrShiftName VARCHAR(32) DEFAULT '',
    LevelMoney NUMERIC(18,4) DEFAULT 0,
    isBackup VARCHAR(2) DEFAULT 'n',
    isTransfer VARCHAR(2) DEFAULT 'n',
    UNIQUE (WaiterLevelID, ItemCode, SvrShiftID)
);
CREATE INDEX SN_WaiterLevelTcDetail_Item ON SN_WaiterLevelTcDetail (ItemCode, ShowOrder);

-- Item lists of the foot-massage consumption rules.
CREATE TABLE CY_ConsumeRule (
    RuleLsh {{AUTO_ID}},
    -- 'GiveTeJia', 'GiveTeJiaItem' or 'AddItemTime'
    RuleTypeID VARCHAR(32) NOT NULL DEFAULT '',
    MokuanID VARCHAR(32) DEFAULT 'MZ',
    ItemCode VARCHAR(32) DEFAULT '',
    ItemName VARCHAR(128) DEFAULT '',
    ItemTypeFlag VARCHAR(32) DEFAULT 'NOR',
    UnitID VARCHAR(32) DEFAULT '',
    Number NUMERIC(18,4) DEFAULT 1,
    Price NUMERIC(18,4) DEFAULT 0,
    -- '', 'ZS' give away, 'TJ' special price, 'Add'
    OpFlag VARCHAR(32) DEFAULT '',
    -- 'all', '男宾', '女宾' or '所有'
    HandTypeID VARCHAR(32) DEFAULT 'all'
);
CREATE INDEX CY_ConsumeRule_Type ON CY_ConsumeRule (RuleTypeID, MokuanID, RuleLsh);
CREATE INDEX CY_ConsumeRule_Item ON CY_ConsumeRule (ItemCode, ItemTypeFlag);
