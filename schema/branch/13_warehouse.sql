-- Warehouse: stock bill headers and their goods lines.

-- One header per stock bill; a bill is open while isAudit is 'n' and read-only once posted.
CREATE TABLE CK_GoodsChange (
    -- branch code, serial code, yymmdd and a daily counter
    BillID VARCHAR(50) NOT NULL PRIMARY KEY,
    -- CGDD, CG, ZBD, CT, NL, TL, BS, XH, PD, TJ, DB, BHSQ, FDSQ, FDBR, FDBC
    BillType VARCHAR(10) NOT NULL,
    BillMemo VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    HotelName VARCHAR(100) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    -- 'HH:mm:ss' ('HH:mm' on requests from the desks)
    CreateTime VARCHAR(8) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    isAudit CHAR(1) DEFAULT 'n',
    Auditor VARCHAR(50) DEFAULT '',
    AuditDate VARCHAR(10) DEFAULT '',
    GoodsMoney NUMERIC(18,4) DEFAULT 0,
    AgioMoney NUMERIC(18,4) DEFAULT 0,
    TaxMoney NUMERIC(18,4) DEFAULT 0,
    CashMoney NUMERIC(18,4) DEFAULT 0,
    SumMoney NUMERIC(18,4) DEFAULT 0,
    SumMoneyStr VARCHAR(100) DEFAULT '',
    CheckOutMoney NUMERIC(18,4) DEFAULT 0,
    isCheckOut CHAR(1) DEFAULT 'n',
    CheckOutDate VARCHAR(10) DEFAULT '',
    CheckOutTypeName VARCHAR(50) DEFAULT '',
    CwAccount VARCHAR(32) DEFAULT '',
    CwAccountName VARCHAR(50) DEFAULT '',
    CwBillID VARCHAR(50) DEFAULT '',
    CwTuiKuanMode VARCHAR(50) DEFAULT '',
    InvoiceType VARCHAR(20) DEFAULT '',
    -- payment due date; requests store a date and time
    LimitDate VARCHAR(19) DEFAULT '',
    isReturn CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n',
    WarehouseID VARCHAR(32) DEFAULT '',
    WarehouseName VARCHAR(50) DEFAULT '',
    InWarehouseID VARCHAR(32) DEFAULT '',
    InWarehouseName VARCHAR(50) DEFAULT '',
    -- department kind: 'n' none, 'HRBM' staff, 'CPBM' production, 'CKBM' warehouse, 'CK' branch
    isProduce VARCHAR(10) DEFAULT 'n',
    DepartmentSN VARCHAR(32) DEFAULT '',
    DepartmentName VARCHAR(100) DEFAULT '',
    LinkOperator VARCHAR(50) DEFAULT '',
    BzOperator VARCHAR(50) DEFAULT '',
    -- the requesting computer's name on bar replenishment requests
    ProviderID VARCHAR(64) DEFAULT '',
    ProviderName VARCHAR(100) DEFAULT '',
    -- delivery date, or date and time
    BzDate VARCHAR(19) DEFAULT '',
    BzAddress VARCHAR(200) DEFAULT '',
    BzPhone VARCHAR(50) DEFAULT '',
    YsBillID VARCHAR(50) DEFAULT '',
    -- selection mark of the provider payment
    ISDbID VARCHAR(32) DEFAULT 'n',
    memo VARCHAR(200) DEFAULT ''
);
CREATE INDEX CK_GoodsChange_TypeAudit ON CK_GoodsChange (BillType, isAudit, HotelID);
CREATE INDEX CK_GoodsChange_CreateDate ON CK_GoodsChange (CreateDate);
CREATE INDEX CK_GoodsChange_Provider ON CK_GoodsChange (ProviderID, isCheckOut);

-- Goods lines of a bill. ShowOrder is numbered by the database so lines list in the order
-- they were inserted; OpLsh stays the key the editors work by.
CREATE TABLE CK_GoodsChangeDetail (
    ShowOrder {{AUTO_ID}},
    OpLsh VARCHAR(32) NOT NULL UNIQUE,
    BillID VARCHAR(50) NOT NULL,
    GoodsID VARCHAR(32) DEFAULT '',
    GoodsName VARCHAR(100) DEFAULT '',
    GoodsTypeID VARCHAR(32) DEFAULT '',
    isGoodsCleft CHAR(1) DEFAULT 'n',
    BillMemo VARCHAR(50) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    UnitID VARCHAR(20) DEFAULT '',
    InUnitID VARCHAR(20) DEFAULT '',
    -- stock units in one purchase unit
    InToKcBL NUMERIC(18,4) DEFAULT 1,
    InRealNumber NUMERIC(18,4) DEFAULT 0,
    InPrice NUMERIC(18,4) DEFAULT 0,
    -- quantity in the stock unit that posting moves (signed difference on a stock-take)
    RealNumber NUMERIC(18,4) DEFAULT 0,
    Price NUMERIC(18,4) DEFAULT 0,
    -- discount rate; on a price adjustment the new unit cost
    AgioRate NUMERIC(18,4) DEFAULT 1,
    TaxRate NUMERIC(18,4) DEFAULT 0,
    SumMoney NUMERIC(18,4) DEFAULT 0,
    LinkBillID VARCHAR(50) DEFAULT '',
    -- approved quantity on replenishments, book stock on stock-takes
    LinkNumber NUMERIC(18,4) DEFAULT 0,
    -- counted quantity on stock-takes
    OldReturnNumber NUMERIC(18,4) DEFAULT 0,
    memo VARCHAR(200) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX CK_GoodsChangeDetail_BillID ON CK_GoodsChangeDetail (BillID, ShowOrder);
CREATE INDEX CK_GoodsChangeDetail_GoodsID ON CK_GoodsChangeDetail (GoodsID);

-- Goods types; four digits a level (4, 8, 12 or 16 characters), a child's code is its
-- parent's plus four digits. "0000" roots the bar-goods types sold at the desks.
CREATE TABLE CK_GoodsType (
    GoodsTypeID VARCHAR(16) NOT NULL PRIMARY KEY,
    GoodsTypeName VARCHAR(50) NOT NULL,
    HpHlpCode VARCHAR(20) DEFAULT '',
    -- 'CK' warehouse goods type, 'YJL' bar-goods type
    TypeFlag VARCHAR(10) DEFAULT 'CK',
    isSystem CHAR(1) DEFAULT 'n',
    isStop CHAR(1) DEFAULT 'n',
    -- display order of the bar-goods types
    ShowOrder INTEGER DEFAULT 0,
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);

-- The goods catalogue, warehouse goods and bar goods alike, with the book stock over all
-- warehouses.
CREATE TABLE CK_Goods (
    GoodsID VARCHAR(32) NOT NULL PRIMARY KEY,
    GoodsName VARCHAR(100) NOT NULL,
    GoodsTypeID VARCHAR(16) DEFAULT '',
    GoodsTypeName VARCHAR(50) DEFAULT '',
    -- unit names (Sys_Unit.UnitName), not ids
    UnitID VARCHAR(20) DEFAULT '',
    InUnitID VARCHAR(20) DEFAULT '',
    -- stock units in one purchase unit
    InToKcBL NUMERIC(18,4) DEFAULT 1,
    pinyinma VARCHAR(50) DEFAULT '',
    Price NUMERIC(18,4) DEFAULT 0,
    ChengBen NUMERIC(18,4) DEFAULT 0,
    LowerNumber NUMERIC(18,4) DEFAULT 0,
    HighNumber NUMERIC(18,4) DEFAULT 0,
    RealNumber NUMERIC(18,4) DEFAULT 0,
    SumMoney NUMERIC(18,4) DEFAULT 0,
    NowAvgPrice NUMERIC(18,4) DEFAULT 0,
    NowBuyPrice NUMERIC(18,4) DEFAULT 0,
    NowSalePrice NUMERIC(18,4) DEFAULT 0,
    SaleSumMoney NUMERIC(18,4) DEFAULT 0,
    HighPrice NUMERIC(18,4) DEFAULT 0,
    LowerPrice NUMERIC(18,4) DEFAULT 0,
    -- shelf life in days, 0 never expires
    UsefulLife INTEGER DEFAULT 0,
    -- 0 <= WasteRate < 1
    WasteRate NUMERIC(18,4) DEFAULT 0,
    isStop CHAR(1) DEFAULT 'n',
    Memo VARCHAR(200) DEFAULT '',
    GoodsImg {{BLOB}},
    isWater CHAR(1) DEFAULT 'n',
    isZdControl CHAR(1) DEFAULT 'y',
    isChainShop CHAR(1) DEFAULT 'y',
    isCanCleft CHAR(1) DEFAULT 'n',
    isGoodsCleft CHAR(1) DEFAULT 'n',
    isHalfGoods CHAR(1) DEFAULT 'n',
    Specs VARCHAR(100) DEFAULT '',
    isShowImg CHAR(1) DEFAULT 'n',
    isInSN CHAR(1) DEFAULT 'n',
    isInMZ CHAR(1) DEFAULT 'n',
    isInCY CHAR(1) DEFAULT 'n',
    isInHT CHAR(1) DEFAULT 'n',
    isInYH CHAR(1) DEFAULT 'n',
    isInQP CHAR(1) DEFAULT 'n',
    isInJSF CHAR(1) DEFAULT 'n',
    isInXMB CHAR(1) DEFAULT 'n',
    isInDT CHAR(1) DEFAULT 'n',
    isInKF CHAR(1) DEFAULT 'n',
    isInMR CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX CK_Goods_Type ON CK_Goods (GoodsTypeID, GoodsID);
-- The pickers and the order window search goods by the start of their help code.
CREATE INDEX CK_Goods_Pinyin ON CK_Goods (pinyinma, GoodsID);

-- Warehouses; three digits a level (3, 6 or 9 characters). Production departments keep
-- their stock in a warehouse row carrying the department's code.
CREATE TABLE CK_Warehouse (
    WarehouseID VARCHAR(32) NOT NULL PRIMARY KEY,
    WarehouseName VARCHAR(50) NOT NULL,
    Place VARCHAR(200) DEFAULT '',
    CkHlpCode VARCHAR(20) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isStop CHAR(1) DEFAULT 'n',
    isSystem CHAR(1) DEFAULT 'n',
    isProducePartCK CHAR(1) DEFAULT 'n',
    isPosWater CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX CK_Warehouse_Hotel ON CK_Warehouse (HotelID, WarehouseID);

-- Stock per goods and warehouse (or production department); may go negative.
CREATE TABLE CK_GoodsStockByWarehouse (
    GoodsID VARCHAR(32) NOT NULL,
    WarehouseID VARCHAR(32) NOT NULL,
    RealNumber NUMERIC(18,4) DEFAULT 0,
    PRIMARY KEY (GoodsID, WarehouseID)
);
CREATE INDEX CK_GoodsStockByWarehouse_Wh ON CK_GoodsStockByWarehouse (WarehouseID, GoodsID);

-- Provider price lists: the agreed purchase prices of a provider for a validity period.
CREATE TABLE CK_ProviderPrice (
    BillID VARCHAR(50) NOT NULL PRIMARY KEY,
    HotelID VARCHAR(32) DEFAULT '',
    HotelName VARCHAR(100) DEFAULT '',
    ProviderID VARCHAR(64) DEFAULT '',
    ProviderName VARCHAR(100) DEFAULT '',
    StartDate VARCHAR(10) DEFAULT '',
    EndDate VARCHAR(10) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    CreateTime VARCHAR(8) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    BzOperator VARCHAR(50) DEFAULT '',
    YsBillID VARCHAR(50) DEFAULT '',
    memo VARCHAR(200) DEFAULT '',
    isStop CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX CK_ProviderPrice_Provider ON CK_ProviderPrice (ProviderID, StartDate, EndDate);

CREATE TABLE CK_ProviderPriceDetail (
    ShowOrder {{AUTO_ID}},
    BillID VARCHAR(50) NOT NULL,
    GoodsID VARCHAR(32) DEFAULT '',
    GoodsName VARCHAR(100) DEFAULT '',
    GoodsTypeID VARCHAR(16) DEFAULT '',
    InUnitID VARCHAR(20) DEFAULT '',
    InPrice NUMERIC(18,4) DEFAULT 0,
    LowInNumber NUMERIC(18,4) DEFAULT 0,
    LowInMoney NUMERIC(18,4) DEFAULT 0,
    PreInPrice NUMERIC(18,4) DEFAULT 0,
    PreLowInNumber NUMERIC(18,4) DEFAULT 0,
    PreLowInMoney NUMERIC(18,4) DEFAULT 0
);
CREATE INDEX CK_ProviderPriceDetail_BillID ON CK_ProviderPriceDetail (BillID, ShowOrder);

-- Conversion between a goods unit and a recipe unit (recipe units in one goods unit).
CREATE TABLE Sys_UnitTransform (
    KeyID VARCHAR(32) NOT NULL PRIMARY KEY,
    LargeUnitID VARCHAR(32) DEFAULT '',
    LargeUnitName VARCHAR(20) DEFAULT '',
    SmallUnitID VARCHAR(32) DEFAULT '',
    SmallUnitName VARCHAR(20) DEFAULT '',
    TransformNumber NUMERIC(18,4) DEFAULT 1,
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Daily movement log: one row per goods, warehouse, kind, day and transfer mark, summing
-- the day's movements of that key.
CREATE TABLE CK_GoodsChangeLog (
    GoodsID VARCHAR(32) NOT NULL,
    WarehouseID VARCHAR(32) NOT NULL,
    BillType VARCHAR(10) NOT NULL,
    CreateDate VARCHAR(10) NOT NULL,
    -- 'y' transfers, replenishments and production requisitions; 'n' all others
    isDbOrNlDbOrPd CHAR(1) NOT NULL DEFAULT 'n',
    InNumber NUMERIC(18,4) DEFAULT 0,
    InMoney NUMERIC(18,4) DEFAULT 0,
    OutNumber NUMERIC(18,4) DEFAULT 0,
    OutMoney NUMERIC(18,4) DEFAULT 0,
    RealNumber NUMERIC(18,4) DEFAULT 0,
    RealMoney NUMERIC(18,4) DEFAULT 0,
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    PRIMARY KEY (GoodsID, WarehouseID, BillType, CreateDate, isDbOrNlDbOrPd)
);
CREATE INDEX CK_GoodsChangeLog_Date ON CK_GoodsChangeLog (CreateDate, BillType);

-- Pairs of goods (a goods and the goods it is split into).
CREATE TABLE CK_GoodsCleft (
    SelfGoodsID VARCHAR(32) NOT NULL,
    GoodsID VARCHAR(32) NOT NULL,
    PRIMARY KEY (SelfGoodsID, GoodsID)
);
CREATE INDEX CK_GoodsCleft_Goods ON CK_GoodsCleft (GoodsID);

-- Provider types.
CREATE TABLE CK_ProviderType (
    ProviderTypeID VARCHAR(32) NOT NULL PRIMARY KEY,
    ProviderTypeName VARCHAR(50) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Providers with their running payable balance and purchase totals.
CREATE TABLE CK_Provider (
    -- HotelID + 'P' + yymmdd + a daily counter
    ProviderID VARCHAR(64) NOT NULL PRIMARY KEY,
    HotelID VARCHAR(32) DEFAULT '',
    ProviderName VARCHAR(100) NOT NULL,
    ProviderTypeName VARCHAR(50) DEFAULT '',
    linkMan VARCHAR(50) DEFAULT '',
    Handset VARCHAR(50) DEFAULT '',
    Fax VARCHAR(50) DEFAULT '',
    Email VARCHAR(100) DEFAULT '',
    http VARCHAR(200) DEFAULT '',
    bankName VARCHAR(100) DEFAULT '',
    OpenUserName VARCHAR(100) DEFAULT '',
    bankAccount VARCHAR(50) DEFAULT '',
    Address VARCHAR(200) DEFAULT '',
    PostCode VARCHAR(20) DEFAULT '',
    memo VARCHAR(200) DEFAULT '',
    createDate VARCHAR(10) DEFAULT '',
    -- owed to the provider
    NowMoney NUMERIC(18,4) DEFAULT 0,
    BuyMoney NUMERIC(18,4) DEFAULT 0,
    BuyTimes INTEGER DEFAULT 0,
    CreditMoney NUMERIC(18,4) DEFAULT 0,
    -- return credit not yet set against payments
    YfkTxkMoney NUMERIC(18,4) DEFAULT 0,
    isTransfer CHAR(1) DEFAULT 'n'
);
