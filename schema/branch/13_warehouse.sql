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
