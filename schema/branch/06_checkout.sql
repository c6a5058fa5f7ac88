-- Checkout: the settled bill head, one row per party bill.

CREATE TABLE CY_CheckOut (
    -- module code + yymmdd of the business date + a five-digit daily serial
    CKSN VARCHAR(32) NOT NULL PRIMARY KEY,
    KTSN VARCHAR(32) NOT NULL,
    RiceMarketName VARCHAR(32) DEFAULT '',
    DiningRoomSN VARCHAR(200) DEFAULT '',
    RoomDetailSN VARCHAR(200) DEFAULT '',
    RoomDetailName VARCHAR(200) DEFAULT '',
    DishCardSn VARCHAR(32) DEFAULT '',
    -- 'yyyy-mm-dd HH:mm' of the first tag
    OpenDeskTime VARCHAR(16) DEFAULT '',
    OpenRoomer VARCHAR(50) DEFAULT '',
    ItemMoney NUMERIC(18,4) DEFAULT 0,
    ItemJionAgioMoney NUMERIC(18,4) DEFAULT 0,
    ItemAgioMoney NUMERIC(18,4) DEFAULT 0,
    ItemAttachMoney NUMERIC(18,4) DEFAULT 0,
    ItemGiveMoney NUMERIC(18,4) DEFAULT 0,
    ItemGiftsMoney NUMERIC(18,4) DEFAULT 0,
    ItemServerMoney NUMERIC(18,4) DEFAULT 0,
    ItemCheckMoney NUMERIC(18,4) DEFAULT 0,
    WaterMoney NUMERIC(18,4) DEFAULT 0,
    SumChengben NUMERIC(18,4) DEFAULT 0,
    ProfitMoney NUMERIC(18,4) DEFAULT 0,
    RoomMoney NUMERIC(18,4) DEFAULT 0,
    LowerMoney NUMERIC(18,4) DEFAULT 0,
    JionAgioMoney NUMERIC(18,4) DEFAULT 0,
    AgioMoney NUMERIC(18,4) DEFAULT 0,
    ServerMoney NUMERIC(18,4) DEFAULT 0,
    AppendMoney NUMERIC(18,4) DEFAULT 0,
    SumMoney NUMERIC(18,4) DEFAULT 0,
    -- whole-bill discount rate, 1 = no discount
    AgioRate NUMERIC(18,4) DEFAULT 1,
    CashAgioMoney NUMERIC(18,4) DEFAULT 0,
    -- rounding difference, positive when rounded down
    LtGiveMoney NUMERIC(18,4) DEFAULT 0,
    AgioZsSumMoney NUMERIC(18,4) DEFAULT 0,
    DepositaMoney NUMERIC(18,4) DEFAULT 0,
    BillLowerMoney NUMERIC(18,4) DEFAULT 0,
    FillLowerMoney NUMERIC(18,4) DEFAULT 0,
    RealMoreMoney NUMERIC(18,4) DEFAULT 0,
    FrmKFMoney NUMERIC(18,4) DEFAULT 0,
    ReturnMoney NUMERIC(18,4) DEFAULT 0,
    FeeMoney NUMERIC(18,4) DEFAULT 0,
    RealMoney NUMERIC(18,4) DEFAULT 0,
    InvoiceMoney NUMERIC(18,4) DEFAULT 0,
    InGiftsMoney NUMERIC(18,4) DEFAULT 0,
    InGiftsMoreMoney NUMERIC(18,4) DEFAULT 0,
    OutGiftsMoney NUMERIC(18,4) DEFAULT 0,
    CheckOutTimes INTEGER DEFAULT 0,
    IsSnack CHAR(1) DEFAULT 'n',
    isToGO CHAR(1) DEFAULT 'n',
    isCheckOut CHAR(1) DEFAULT 'n',
    AgioVipType VARCHAR(32) DEFAULT '',
    AgioVipID VARCHAR(32) DEFAULT '',
    AgioAuditor VARCHAR(50) DEFAULT '',
    VipValueStr VARCHAR(200) DEFAULT '',
    AgioKaTypeID VARCHAR(32) DEFAULT '',
    CheckLsh VARCHAR(32) DEFAULT '',
    Credence VARCHAR(100) DEFAULT '',
    CheckTypeName VARCHAR(200) DEFAULT '',
    isAudit CHAR(1) DEFAULT 'n',
    WaiterFeeMoney NUMERIC(18,4) DEFAULT 0,
    SleepMoney NUMERIC(18,4) DEFAULT 0,
    BillJiFen NUMERIC(18,4) DEFAULT 0,
    GiveCardMoney NUMERIC(18,4) DEFAULT 0,
    QianDanMoney NUMERIC(18,4) DEFAULT 0,
    PaoDanMoney NUMERIC(18,4) DEFAULT 0,
    JinLiCanMoney NUMERIC(18,4) DEFAULT 0,
    isHideBill CHAR(1) DEFAULT 'n',
    YDPrintTimes INTEGER DEFAULT 0,
    HotelID VARCHAR(32) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT '',
    GiftsPageNumber INTEGER DEFAULT 0,
    TicketPageNumber INTEGER DEFAULT 0,
    -- licence plate typed at checkout
    TicketPageID VARCHAR(32) DEFAULT '',
    PersonNumber INTEGER DEFAULT 0,
    -- calendar date of the settlement
    XFDateTime VARCHAR(10) DEFAULT '',
    -- business date of the settlement
    CheckoutDate VARCHAR(10) DEFAULT '',
    CheckoutTime VARCHAR(5) DEFAULT '',
    CurPosName VARCHAR(64) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    Memo VARCHAR(500) DEFAULT ''
);
CREATE INDEX CY_CheckOut_KTSN ON CY_CheckOut (KTSN);
CREATE INDEX CY_CheckOut_Date ON CY_CheckOut (CheckoutDate, MokuanID);

-- One row per payment or deposit of a party bill. CKSN holds the party bill number until
-- the settlement stamps the checkout number on every row of the bill.
CREATE TABLE CY_CheckOutDetail (
    -- GUID of the row: also keys the card charge on the head office, so a retried
    -- payment is recognised there and never charged twice
    CheckOutDetailID VARCHAR(32) NOT NULL PRIMARY KEY,
    HotelID VARCHAR(32) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT '',
    RoomDetailSN VARCHAR(32) DEFAULT '',
    KTSN VARCHAR(32) NOT NULL,
    CKSN VARCHAR(32) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    CheckTypeID VARCHAR(32) DEFAULT '',
    CheckTypeName VARCHAR(50) DEFAULT '',
    ToRmbRate NUMERIC(18,4) DEFAULT 1,
    -- card kind charged: IdCard, JiFenCard, JiCiCard, GuaZhang, YhkCard, or empty
    VipType VARCHAR(20) DEFAULT '',
    VipID VARCHAR(32) DEFAULT '',
    BankLsh VARCHAR(64) DEFAULT '',
    -- in the payment kind's own currency; times ToRmbRate gives base currency
    RealMoney NUMERIC(18,4) DEFAULT 0,
    YSDH VARCHAR(32) DEFAULT '',
    KeyOperator VARCHAR(50) DEFAULT '',
    CheckDate VARCHAR(10) DEFAULT '',
    -- 'yyyy-mm-dd HH:mm' of the payment
    CheckoutTime VARCHAR(16) DEFAULT '',
    RiceMarketName VARCHAR(50) DEFAULT '',
    isGzCheck CHAR(1) DEFAULT 'n',
    GzCheckMoney NUMERIC(18,4) DEFAULT 0,
    GzCheckDate VARCHAR(10) DEFAULT '',
    GzCheckOperator VARCHAR(50) DEFAULT '',
    CurPosName VARCHAR(64) DEFAULT '',
    Memo VARCHAR(500) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    isHideBill CHAR(1) DEFAULT 'n',
    VipPriorValue NUMERIC(18,4) DEFAULT 0,
    VipNextValue NUMERIC(18,4) DEFAULT 0,
    BillJiFen NUMERIC(18,4) DEFAULT 0,
    AttachVipID VARCHAR(32) DEFAULT ''
);
CREATE INDEX CY_CheckOutDetail_KTSN ON CY_CheckOutDetail (KTSN, RoomDetailSN);
CREATE INDEX CY_CheckOutDetail_CKSN ON CY_CheckOutDetail (CKSN);
CREATE INDEX CY_CheckOutDetail_Date ON CY_CheckOutDetail (CheckDate, MokuanID);

-- Guest-room pre-authorisations, made by the guest-room system outside these programs;
-- the card dialog shows what is held on a member card.
CREATE TABLE KF_OpenAccredit (
    AccreditID VARCHAR(32) NOT NULL PRIMARY KEY,
    -- 'y' a pre-authorisation
    YuShouQuan CHAR(1) DEFAULT 'n',
    -- 'HY' made with a member card
    CheckModeID VARCHAR(10) DEFAULT '',
    BankCardCode VARCHAR(32) DEFAULT '',
    Amount NUMERIC(18,4) DEFAULT 0
);
CREATE INDEX KF_OpenAccredit_Card ON KF_OpenAccredit (BankCardCode);

-- General code lists kept by the guest-room system: 'JZLX' groups of payment kinds,
-- 'ZJLB' identity-paper kinds, 'KFXH' banks, 'TSXQ' guarantee kinds.
CREATE TABLE KF_OtherDetail (
    ItemTypeID VARCHAR(10) NOT NULL,
    ItemID VARCHAR(32) NOT NULL,
    ItemName VARCHAR(100) DEFAULT '',
    PRIMARY KEY (ItemTypeID, ItemID)
);

-- The hotel room module's bills, kept by that module; the ticket office reads the
-- occupied rooms and group bills to charge a takeaway bill to a room, and writes only
-- the charge rows of KF_OpenItem.
CREATE TABLE KF_OpenRoom (
    KTSN VARCHAR(32) NOT NULL,
    RoomID VARCHAR(20) NOT NULL,
    RoomTypeID VARCHAR(20) DEFAULT '',
    Price NUMERIC(18,4) DEFAULT 0,
    -- the account of the room; the rooms of one group ("G…", "L…") share it
    GKTSN VARCHAR(32) DEFAULT '',
    StartDateTime VARCHAR(19) DEFAULT '',
    EndDateTime VARCHAR(19) DEFAULT '',
    ClientName VARCHAR(50) DEFAULT '',
    Sex VARCHAR(4) DEFAULT '',
    XingYongEd NUMERIC(18,4) DEFAULT 0,
    YuEShu NUMERIC(18,4) DEFAULT 0,
    CheckTypeID VARCHAR(32) DEFAULT '',
    BankName VARCHAR(32) DEFAULT '',
    BankCardCode VARCHAR(50) DEFAULT '',
    BankEndDate VARCHAR(10) DEFAULT '',
    BankDanBaoFs VARCHAR(32) DEFAULT '',
    AcceptID VARCHAR(32) DEFAULT '',
    CardFaceID VARCHAR(32) DEFAULT '',
    WLDWID VARCHAR(32) DEFAULT '',
    Status VARCHAR(4) DEFAULT '',
    isJzGFZ CHAR(1) DEFAULT 'n',
    PRIMARY KEY (KTSN, RoomID)
);
CREATE INDEX KF_OpenRoom_Status ON KF_OpenRoom (Status, isJzGFZ, RoomID);
CREATE INDEX KF_OpenRoom_GKTSN ON KF_OpenRoom (GKTSN, Status);

CREATE TABLE KF_OpenOrder (
    GKTSN VARCHAR(32) NOT NULL PRIMARY KEY,
    TuanDuiID VARCHAR(32) DEFAULT '',
    TuanDuiTypeID VARCHAR(20) DEFAULT '',
    TuanDuiName VARCHAR(100) DEFAULT '',
    StartDateTime VARCHAR(19) DEFAULT '',
    EndDateTime VARCHAR(19) DEFAULT '',
    ClientName VARCHAR(50) DEFAULT '',
    Phone VARCHAR(32) DEFAULT '',
    YuEShu NUMERIC(18,4) DEFAULT 0,
    Operator VARCHAR(50) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    XingYongEd NUMERIC(18,4) DEFAULT 0,
    AcceptID VARCHAR(32) DEFAULT '',
    WLDWID VARCHAR(32) DEFAULT '',
    Status VARCHAR(4) DEFAULT '',
    isJzGFZ CHAR(1) DEFAULT 'n'
);
CREATE INDEX KF_OpenOrder_Status ON KF_OpenOrder (Status, isJzGFZ);

CREATE TABLE KF_OpenImage (
    KTSN VARCHAR(32) NOT NULL,
    ImageTypeID VARCHAR(10) NOT NULL,
    CardImage {{BLOB}},
    PRIMARY KEY (KTSN, ImageTypeID)
);

-- One row per charge of the room module's bills; this system appends the charge of a
-- takeaway bill paid by room, and its reversal at a re-checkout.
CREATE TABLE KF_OpenItem (
    -- yyyymmdd + HHmmsszzz of the charge, moved on a millisecond while taken
    ItemLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    GKTSN VARCHAR(32) DEFAULT '',
    KTSN VARCHAR(32) DEFAULT '',
    RoomID VARCHAR(20) DEFAULT '',
    UnitID VARCHAR(10) DEFAULT '',
    isCheck CHAR(1) DEFAULT 'n',
    Price NUMERIC(18,4) DEFAULT 0,
    Number NUMERIC(18,4) DEFAULT 0,
    XiaoFeiE NUMERIC(18,4) DEFAULT 0,
    YiJieE NUMERIC(18,4) DEFAULT 0,
    HotelID VARCHAR(20) DEFAULT '',
    KeMuTreeID VARCHAR(32) DEFAULT '',
    KeMuTreeName VARCHAR(50) DEFAULT '',
    KeMuID VARCHAR(20) DEFAULT '',
    KeMuName VARCHAR(50) DEFAULT '',
    ItemCode VARCHAR(32) DEFAULT '',
    ItemName VARCHAR(100) DEFAULT '',
    ItemTypeID VARCHAR(20) DEFAULT '',
    ItemTypeName VARCHAR(50) DEFAULT '',
    ItemTypeFlag VARCHAR(10) DEFAULT '',
    LaiYuan VARCHAR(20) DEFAULT '',
    YSDH VARCHAR(32) DEFAULT '',
    ZzKTSN VARCHAR(32) DEFAULT '',
    ZzDateTime VARCHAR(19) DEFAULT '',
    ZzOperator VARCHAR(50) DEFAULT '',
    ZzTimes INTEGER DEFAULT 0,
    isKdPrint CHAR(1) DEFAULT 'n',
    isNoKd CHAR(1) DEFAULT 'n',
    Operator VARCHAR(50) DEFAULT '',
    -- 'yyyy-mm-dd HH:mm'
    CreateDateTime VARCHAR(16) DEFAULT '',
    BanCiName VARCHAR(32) DEFAULT '',
    BusinessDate VARCHAR(10) DEFAULT '',
    CheckDateTime VARCHAR(19) DEFAULT '',
    CurPosName VARCHAR(50) DEFAULT '',
    isCpPrint CHAR(1) DEFAULT 'n',
    isCpPrintEd CHAR(1) DEFAULT 'n',
    isDlPrint CHAR(1) DEFAULT 'n',
    isDlPrintEd VARCHAR(4) DEFAULT '',
    ProducePartID VARCHAR(20) DEFAULT '',
    DlProducePartID VARCHAR(20) DEFAULT '',
    WarehouseID VARCHAR(20) DEFAULT '',
    isItemOfSet CHAR(1) DEFAULT 'n',
    ParentItemLsh VARCHAR(32) DEFAULT '',
    SalerCode VARCHAR(32) DEFAULT '',
    SalerName VARCHAR(50) DEFAULT '',
    Auditor VARCHAR(50) DEFAULT '',
    AuditDate VARCHAR(19) DEFAULT '',
    Memo VARCHAR(200) DEFAULT '',
    KeyOperator VARCHAR(50) DEFAULT '',
    KeyOperateMemo VARCHAR(200) DEFAULT '',
    isChoiced CHAR(1) DEFAULT 'n',
    isAudit CHAR(1) DEFAULT 'n',
    isCancel CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX KF_OpenItem_GKTSN ON KF_OpenItem (GKTSN, KTSN);
CREATE INDEX KF_OpenItem_Bill ON KF_OpenItem (YSDH, ZzKTSN);
