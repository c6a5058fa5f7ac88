-- Configuration: settings rows, operators and rights, business modules.

-- The one venue-wide settings row (MokuanID 'CY').
CREATE TABLE Sys_System (
    MokuanID VARCHAR(10) NOT NULL PRIMARY KEY,
    HotelName VARCHAR(100) NOT NULL DEFAULT '',
    -- branch code copied into the rows the programs create
    HotelID VARCHAR(32) DEFAULT '',
    IsAvgPriceWriteToChengBen CHAR(1) DEFAULT 'n',
    -- help codes: '0' whole syllables, '1' initials
    PinyinmaMode VARCHAR(1) DEFAULT '1',
    -- member-card IC reader: '0' none, '1' contact reader, '2' contactless reader
    IcCardType VARCHAR(1) DEFAULT '0',
    -- fingerprints: 'n' off, 'k' fingerprint member cards, 'm' fingerprint as password
    isLsMemberInFd CHAR(1) DEFAULT 'n',
    isPrintImg CHAR(1) DEFAULT 'n',
    -- end date of the last production-department cost run
    SysDate VARCHAR(10) DEFAULT '',
    CkDbTaxRate NUMERIC(18,4) DEFAULT 0,
    -- lock-screen slide show: seconds between pictures, transition step and delay
    NextTime INTEGER DEFAULT 5,
    stepTime INTEGER DEFAULT 4,
    delayTime INTEGER DEFAULT 40,
    phone VARCHAR(50) DEFAULT '',
    address VARCHAR(200) DEFAULT '',
    postCode VARCHAR(20) DEFAULT '',
    fax VARCHAR(50) DEFAULT '',
    footnoteOne VARCHAR(200) DEFAULT '',
    footnoteTwo VARCHAR(200) DEFAULT ''
);

-- One settings row per business module code (SN, MZ, CY, HT, YH, QP, XMB, JSF, DT, KF).
CREATE TABLE CY_Config (
    MokuanID VARCHAR(10) NOT NULL PRIMARY KEY,

    -- Venue-wide keys, edited on the CY row and copied into the others.
    isCardUseLimit CHAR(1) DEFAULT 'n',
    isCardUseLimitTimes INTEGER DEFAULT 0,
    isCardMoneyLimitHint CHAR(1) DEFAULT 'n',
    CardMoneyLimitHintCash NUMERIC(18,4) DEFAULT 0,
    isCardLastHint CHAR(1) DEFAULT 'n',
    CardLastDays INTEGER DEFAULT 0,
    isCardEndDateHint CHAR(1) DEFAULT 'n',
    CardEndDateDays INTEGER DEFAULT 0,
    isCardJiFenHint CHAR(1) DEFAULT 'n',
    CardJiFenNumber NUMERIC(18,4) DEFAULT 0,
    -- kitchen ticket layout '0'..'3'
    isBillFormat VARCHAR(1) DEFAULT '0',
    isPrintToCF CHAR(1) DEFAULT 'n',
    isOnBill CHAR(1) DEFAULT 'n',
    isPrintItemSet CHAR(1) DEFAULT 'n',
    isPrintByCancel CHAR(1) DEFAULT 'n',
    isPrintToDL CHAR(1) DEFAULT 'n',
    -- seconds between scans of handheld and room orders for printing
    PdaPrintTime INTEGER DEFAULT 0,
    isCpPrintPrice CHAR(1) DEFAULT 'n',
    isDlPrintPrice CHAR(1) DEFAULT 'n',
    isToDeskCpPrint CHAR(1) DEFAULT 'n',
    isToDeskDlPrint CHAR(1) DEFAULT 'n',
    isVisualCard CHAR(1) DEFAULT 'n',
    -- port of the visual-card printer, 'com1'..'com4'
    VisualCardCom VARCHAR(10) DEFAULT 'com1',
    -- visual-card header lines 1-5 and footer lines 6-10
    CardFoot1 VARCHAR(100) DEFAULT '',
    CardFoot2 VARCHAR(100) DEFAULT '',
    CardFoot3 VARCHAR(100) DEFAULT '',
    CardFoot4 VARCHAR(100) DEFAULT '',
    CardFoot5 VARCHAR(100) DEFAULT '',
    CardFoot6 VARCHAR(100) DEFAULT '',
    CardFoot7 VARCHAR(100) DEFAULT '',
    CardFoot8 VARCHAR(100) DEFAULT '',
    CardFoot9 VARCHAR(100) DEFAULT '',
    CardFoot10 VARCHAR(100) DEFAULT '',
    isPrintWithDl CHAR(1) DEFAULT 'n',
    -- JPEG pictures; null when none was loaded
    SoftLogoImg {{BLOB}},
    SoftCoverImg {{BLOB}},

    -- Module keys.
    DayStartTime VARCHAR(5) DEFAULT '06:00',
    DayEndTime VARCHAR(5) DEFAULT '05:59',
    -- special prices judged by 'y' order time, 'n' opening time; 'c' none at all
    TeJiaFlag CHAR(1) DEFAULT 'n',
    -- commission and discounts: '0' apart, '1' discounted item keeps its commission,
    -- '2' the commission takes the same discount
    isJsTcZJEAgio VARCHAR(1) DEFAULT '0',
    WaiterTcRate NUMERIC(18,4) DEFAULT 0,
    isPrintZSC CHAR(1) DEFAULT 'n',
    isZkCancelHand CHAR(1) DEFAULT 'n',
    ZkCancelHandMinute INTEGER DEFAULT 0,
    isJzCanAgio CHAR(1) DEFAULT 'n',
    -- deposit per person at check-in; -1 none, pay at checkout
    OverXiaoFeiMoneyXz NUMERIC(18,4) DEFAULT -1,
    isPrintYjd CHAR(1) DEFAULT 'n',
    -- 'y'/'n'; on MZ 'n' no card, 's' one card per person, 'm' one card per party
    isInputCardHao CHAR(1) DEFAULT 'n',
    isOpenHandXd CHAR(1) DEFAULT 'n',
    isAutoClear CHAR(1) DEFAULT 'n',
    GCancelItemMinute INTEGER DEFAULT 0,
    GNumberMinute INTEGER DEFAULT 0,
    isPrintByGroup CHAR(1) DEFAULT 'n',
    -- rounding of the bill total '0'..'7' ('0' none)
    IsDefaultLtAgio VARCHAR(1) DEFAULT '0',
    isAppendMoneyAgio CHAR(1) DEFAULT 'n',
    -- 'y' the amount before discount counts, 'n' after discount
    isCalGiftsMoney CHAR(1) DEFAULT 'n',
    isCalServiceMoney CHAR(1) DEFAULT 'n',
    isServerMoneyAgio CHAR(1) DEFAULT 'n',
    isRoomMoneyAgio CHAR(1) DEFAULT 'n',
    isItemCancelAudit CHAR(1) DEFAULT 'n',
    isAllCancelAudit CHAR(1) DEFAULT 'n',
    isGiveReason CHAR(1) DEFAULT 'n',
    isItemCancel CHAR(1) DEFAULT 'n',
    isAllCancel CHAR(1) DEFAULT 'n',
    isAgioAudit CHAR(1) DEFAULT 'n',
    isGuazhangAudit CHAR(1) DEFAULT 'n',
    isGiveAudit CHAR(1) DEFAULT 'n',
    isQianDanAudit CHAR(1) DEFAULT 'n',
    isPaoDanAudit CHAR(1) DEFAULT 'n',
    isJingLiCanAudit CHAR(1) DEFAULT 'n',
    isSubNumberAuditOfPrint CHAR(1) DEFAULT 'n',
    isGifts CHAR(1) DEFAULT 'n',
    isMemberClient CHAR(1) DEFAULT 'n',
    isJiFenCardClient CHAR(1) DEFAULT 'n',
    isNorClient CHAR(1) DEFAULT 'n',
    isGuaZhangClient CHAR(1) DEFAULT 'n',
    isYHKClient CHAR(1) DEFAULT 'n',
    isJiCiCardClient CHAR(1) DEFAULT 'n',
    isGiveGifts CHAR(1) DEFAULT 'n',
    isSwitchGiveGifts CHAR(1) DEFAULT 'n',

    -- Rotation and placement keys of the SN and MZ rows.
    ChoiceWaitorNumber INTEGER DEFAULT 1,
    isToFirstOrLast CHAR(1) DEFAULT 'n',
    isNoShiftComeback CHAR(1) DEFAULT 'n',
    -- return placements: 'TouPai' head, 'WeiPai' tail, 'YuanPai' former place
    LiuPaiShift VARCHAR(10) DEFAULT 'YuanPai',
    DianZhongShift VARCHAR(10) DEFAULT 'YuanPai',
    CallZhongShift VARCHAR(10) DEFAULT 'YuanPai',
    CwLiuPaiShift VARCHAR(10) DEFAULT 'YuanPai',
    DelayTimeMuch INTEGER DEFAULT 0,
    TouZhongTimeMuch INTEGER DEFAULT 0,
    PaoZhongTimeMuch INTEGER DEFAULT 0,
    -- 'YP' former place, 'FP' the rule of the queue served
    OtherWaiterGroupOrder VARCHAR(2) DEFAULT 'YP',
    -- time that orders returning technicians: 'p' dispatch, 'y' start, 'n' end
    isWaiterEndTimeOrder CHAR(1) DEFAULT 'n',
    isChangeWaiterTime CHAR(1) DEFAULT 'n',
    -- technicians offered by 'DL' the item's queues, 'XM' the item's technicians
    isChoiceWaiterRule VARCHAR(2) DEFAULT 'DL',
    isAutoModJsByQjXj CHAR(1) DEFAULT 'n',
    isItemCancelShift CHAR(1) DEFAULT 'n',
    isItemCancelNoShift CHAR(1) DEFAULT 'n',
    isBbOfDianZhong CHAR(1) DEFAULT 'n',
    isBbOfCallZhong CHAR(1) DEFAULT 'n',
    isBbOfCwlp CHAR(1) DEFAULT 'n',
    isBbOfCnlp CHAR(1) DEFAULT 'n',
    isAuotChangJsStatus CHAR(1) DEFAULT 'n',
    -- room or bed after a service ended by hand: 'y' dirty, 'n' free, 'z' occupied
    isHandEndtimeNullRoombed CHAR(1) DEFAULT 'n',
    isCheckWaiterEndTime CHAR(1) DEFAULT 'n',
    isShangZhongAudit CHAR(1) DEFAULT 'n',
    isWaiterCxGrade CHAR(1) DEFAULT 'n',
    WaiterOrderTime INTEGER DEFAULT 0,
    WaiterShuKaSzXzMinute INTEGER DEFAULT 0,
    isLmZfRule CHAR(1) DEFAULT 'n',
    isAutoWriteShiftTime CHAR(1) DEFAULT 'n',
    -- joining technicians go 'y' before, 'n' after, 'm' alternating, 'p' among the unserved
    isGuaPaiOrder CHAR(1) DEFAULT 'n',
    -- joining by card swipe: 'y', 't', 'c', 'd' swipe modes, 'n' no swiping
    isWaiterSkGlp CHAR(1) DEFAULT 'n',
    -- add-clock placement, same technician: FL, YP, TP, WP, PD, YY, LZ, LP, TZ
    isJiaZhongRule VARCHAR(2) DEFAULT 'TZ',
    -- add-clock placement, changed technician: TP, YP, PD, LZ, WP, TZ
    isChangeWaiterAddClock VARCHAR(2) DEFAULT 'TZ',
    -- technician sent back from a VIP dispatch: 'YP' former place, 'WP' tail
    VipWaiterHpGz VARCHAR(2) DEFAULT 'YP',
    VipCardMoney NUMERIC(18,4) DEFAULT 0,
    isVipPrintPGD CHAR(1) DEFAULT 'n',
    isVipPrintPFD CHAR(1) DEFAULT 'n',

    -- Commission and consumption rules.
    isWaiterLevelTc CHAR(1) DEFAULT 'n',
    isUseRuleGiveTeJia CHAR(1) DEFAULT 'n',
    RuleGiveTeJiaMoney NUMERIC(18,4) DEFAULT 0,
    isUseRuleAddItemTime CHAR(1) DEFAULT 'n',
    RuleAddItemHour INTEGER DEFAULT 0,
    -- '0' warn and add by hand, '1' add automatically
    AddItemTimeOpMode VARCHAR(1) DEFAULT '0',
    AddItemTimePv INTEGER DEFAULT 30,
    -- '0' off, '1' applied by the dispatch office, '2' applied by the front desk
    isAddClock VARCHAR(1) DEFAULT '0',
    -- '0' prompt, '1' add automatically
    AddClockMode VARCHAR(1) DEFAULT '0',
    AddClockMinute INTEGER DEFAULT 0,
    SxAddClockMinute INTEGER DEFAULT 0,

    -- Member-card rules, the same in every row.
    -- points: '0' one per yuan, '1' brackets, '2' a percentage
    isJiFenNorm VARCHAR(1) DEFAULT '0',
    JiFenPercent NUMERIC(18,4) DEFAULT 0,
    -- cash coupons: '0' rounded to yuan, '1' rounded to tens, '2' brackets
    isGiftsNorm VARCHAR(1) DEFAULT '0',
    GiftsNormPercent NUMERIC(18,4) DEFAULT 0,
    isGdJiFenNorm VARCHAR(1) DEFAULT '0',
    GdJiFenPercent NUMERIC(18,4) DEFAULT 0,
    isEmpTxTcOne CHAR(1) DEFAULT 'n',

    -- Room power delays in minutes.
    QfOpenMinute INTEGER DEFAULT 0,
    ZfOpenMinute INTEGER DEFAULT 0,
    ZdQfOpenMinute INTEGER DEFAULT 0,
    JzOpenMinute INTEGER DEFAULT 0,
    BfOpenMinute INTEGER DEFAULT 0,
    isAutoToQF CHAR(1) DEFAULT 'n'
);

-- Operator accounts; their flags say what each may approve.
CREATE TABLE Sys_Account (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    EmployeSN VARCHAR(32) NOT NULL,
    EmployeName VARCHAR(50) NOT NULL DEFAULT '',
    AuditKaHao VARCHAR(50) DEFAULT '',
    -- salted hash (a plain value left by an older installation is replaced at first login)
    Password VARCHAR(128) DEFAULT '',
    isStop CHAR(1) DEFAULT 'n',
    HotelID VARCHAR(32) DEFAULT '',
    -- cancel approval: 'n' none, 's' single lines, 'y' lines, tags and whole bills
    isNorAudit CHAR(1) DEFAULT 'n',
    isKeyAudit CHAR(1) DEFAULT 'n',
    XdhChangeItemNumber CHAR(1) DEFAULT 'n',
    isChangeTime CHAR(1) DEFAULT 'n',
    isZhongFang CHAR(1) DEFAULT 'n',
    isGiveItemAudit CHAR(1) DEFAULT 'n',
    isChangBanCiAudit CHAR(1) DEFAULT 'n',
    ReCheckout CHAR(1) DEFAULT 'n',
    isCardTimesAuit CHAR(1) DEFAULT 'n',
    GetItemMoney CHAR(1) DEFAULT 'n',
    isAgioAudit CHAR(1) DEFAULT 'n',
    -- lowest discount rate the operator may approve; 1 without discount authority
    AgioRate NUMERIC(18,4) DEFAULT 1,
    -- amount of items the operator may give away in one business day
    UpLimit NUMERIC(18,4) DEFAULT 0,
    SubToAgio CHAR(1) DEFAULT 'n',
    ShuRuFa VARCHAR(100) DEFAULT '',
    PopWinStyle VARCHAR(100) DEFAULT '',
    QryWinStyle VARCHAR(100) DEFAULT ''
);
CREATE UNIQUE INDEX Sys_Account_EmployeSN ON Sys_Account (EmployeSN);
CREATE INDEX Sys_Account_AuditKaHao ON Sys_Account (AuditKaHao);

-- Rights: one row per operator and numbered module.
CREATE TABLE Sys_popedom (
    PopedomSN VARCHAR(32) NOT NULL PRIMARY KEY,
    OpLsh VARCHAR(32) NOT NULL,
    -- edition code; the rights window writes 'Bam'
    MokuanID VARCHAR(10) NOT NULL DEFAULT 'Bam',
    ModuleID INTEGER NOT NULL
);
CREATE INDEX Sys_popedom_OpLshModule ON Sys_popedom (OpLsh, ModuleID);

-- Business modules and back-office functions in use.
CREATE TABLE Sys_BuziType (
    BusinessType VARCHAR(32) NOT NULL PRIMARY KEY,
    BuziTypeName VARCHAR(12) DEFAULT '',
    -- 'm' business module, 'y' back-office function, 'n' neither
    isMokuan CHAR(1) DEFAULT 'n',
    isStop CHAR(1) DEFAULT 'n',
    ShowOrder INTEGER DEFAULT 0
);

-- Reasons offered when an item or bill is cancelled, and when an item is given away.
CREATE TABLE Sys_CanReason (
    -- two characters for the handhelds; the base-lists window issues a time key
    ReasonID VARCHAR(32) NOT NULL PRIMARY KEY,
    cancelReason VARCHAR(100) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT 'SN',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);

CREATE TABLE Sys_GiveReason (
    GiveReasonID VARCHAR(32) NOT NULL PRIMARY KEY,
    GiveReasonName VARCHAR(100) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT 'SN',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Room, table and bed types (the handhelds need two-character codes).
CREATE TABLE CY_DiningRoom (
    DiningRoomSN VARCHAR(32) NOT NULL PRIMARY KEY,
    DiningRoomName VARCHAR(64) DEFAULT '',
    ShowOrder INTEGER DEFAULT 1,
    MokuanID VARCHAR(32) DEFAULT 'SN'
);
CREATE INDEX CY_DiningRoom_Order ON CY_DiningRoom (ShowOrder, DiningRoomSN);

-- Preparation-note groups and the public notes of each group.
CREATE TABLE CY_DishMemoType (
    DishMemoTypeID VARCHAR(32) NOT NULL PRIMARY KEY,
    DishMemoTypeName VARCHAR(64) DEFAULT ''
);

CREATE TABLE CY_DishMemo (
    DishMemoSN VARCHAR(32) NOT NULL PRIMARY KEY,
    DishMemo VARCHAR(100) DEFAULT '',
    DishMemoTypeID VARCHAR(32) DEFAULT '',
    -- 'y' offered for every item; an item's own notes carry its DishSN and kind
    isPublic CHAR(1) DEFAULT 'y',
    DishSN VARCHAR(32) DEFAULT '',
    DishTypeFlag VARCHAR(10) DEFAULT '',
    isMoney CHAR(1) DEFAULT 'n',
    Price NUMERIC(18,4) DEFAULT 0,
    isAgio CHAR(1) DEFAULT 'n',
    AgioRate NUMERIC(18,4) DEFAULT 1,
    LowerAgioRate NUMERIC(18,4) DEFAULT 0,
    ChengBen NUMERIC(18,4) DEFAULT 0
);
CREATE INDEX CY_DishMemo_Type ON CY_DishMemo (DishMemoTypeID, isPublic, DishMemoSN);

-- Hand-tag types; the front desk shows one button per type.
CREATE TABLE SN_HandType (
    HandTypeID VARCHAR(32) NOT NULL PRIMARY KEY,
    HandTypeName VARCHAR(64) DEFAULT ''
);

-- Cashier shifts per module; times "HH:mm".
CREATE TABLE Sys_BanCi (
    BanCiID VARCHAR(32) NOT NULL PRIMARY KEY,
    HotelID VARCHAR(32) DEFAULT '',
    MokuanID VARCHAR(32) DEFAULT 'SN',
    BanCiName VARCHAR(64) DEFAULT '',
    StartTime VARCHAR(5) DEFAULT '',
    EndTime VARCHAR(5) DEFAULT '',
    ShowOrder INTEGER DEFAULT 1,
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n'
);
CREATE INDEX Sys_BanCi_Module ON Sys_BanCi (MokuanID, ShowOrder, BanCiID);

-- Lounge areas and the places in them where food is served.
CREATE TABLE SN_ClientPlaceType (
    PlaceTypeCode VARCHAR(32) NOT NULL PRIMARY KEY,
    PlaceTypeName VARCHAR(64) DEFAULT ''
);

CREATE TABLE SN_ClientPlace (
    PlaceID {{AUTO_ID}},
    PlaceTypeCode VARCHAR(32) NOT NULL,
    PlaceName VARCHAR(64) DEFAULT ''
);
CREATE INDEX SN_ClientPlace_Type ON SN_ClientPlace (PlaceTypeCode, PlaceName);
