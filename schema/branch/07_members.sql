-- Member rules kept at the branch: anonymous discount cards, points and coupon brackets,
-- card-sale commission tiers.

-- Anonymous discount cards: the guest showing one gets the kind's rate at once.
CREATE TABLE HY_YHK (
    YHKID VARCHAR(32) NOT NULL PRIMARY KEY,
    YHKName VARCHAR(50) DEFAULT '',
    -- 0..1, 1 = no discount
    AgioRate NUMERIC(18,4) DEFAULT 1,
    -- the business module that accepts the card
    MokuanID VARCHAR(10) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Points brackets: XfDownLimit <= amount < XfUpLimit earns JiFen points.
CREATE TABLE HY_JiFen (
    JiFenID VARCHAR(32) NOT NULL PRIMARY KEY,
    XfDownLimit NUMERIC(18,4) DEFAULT 0,
    XfUpLimit NUMERIC(18,4) DEFAULT 0,
    JiFen NUMERIC(18,4) DEFAULT 0,
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Points-rate brackets: a card whose points total T lies in JFDownLimit <= T < JFUpLimit
-- gets AgioRate as its discount rate.
CREATE TABLE HY_JiFenAgioRate (
    AgioRateID VARCHAR(32) NOT NULL PRIMARY KEY,
    JFDownLimit NUMERIC(18,4) DEFAULT 0,
    JFUpLimit NUMERIC(18,4) DEFAULT 0,
    AgioRate NUMERIC(18,4) DEFAULT 1,
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Cash coupon brackets: XfDownLimit <= amount < XfUpLimit earns a coupon of GiftsMoney.
CREATE TABLE HY_CheckOutGifts (
    GiftsID VARCHAR(32) NOT NULL PRIMARY KEY,
    XfDownLimit NUMERIC(18,4) DEFAULT 0,
    XfUpLimit NUMERIC(18,4) DEFAULT 0,
    GiftsMoney NUMERIC(18,4) DEFAULT 0,
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Commission of the employee who sold a card, applied at each top-up: the tier with the
-- greatest EndMoney not above the top-up gives TcMoney + TcRate x top-up.
CREATE TABLE HY_CardSaleTcRate (
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    StartMoney NUMERIC(18,4) DEFAULT 0,
    EndMoney NUMERIC(18,4) DEFAULT 0,
    TcRate NUMERIC(18,4) DEFAULT 0,
    TcMoney NUMERIC(18,4) DEFAULT 0,
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);

-- Card charges on the head office whose payment row is not written yet. A row is written
-- before the card is charged and deleted in the transaction that writes its payment row
-- (CY_CheckOutDetail, same key); a row left behind is a charge to give back (ledger key
-- PaymentID + 'R'). It lives here rather than on the head office, whose failure is one
-- of the reasons a charge must be given back.
CREATE TABLE HY_CardChargePending (
    PaymentID VARCHAR(32) NOT NULL PRIMARY KEY,
    CardTypeID VARCHAR(20) DEFAULT '',
    CardCode VARCHAR(32) DEFAULT '',
    AttachedCard VARCHAR(32) DEFAULT '',
    -- base currency, as charged; points as earned
    Amount NUMERIC(18,4) DEFAULT 0,
    JiFen NUMERIC(18,4) DEFAULT 0,
    KTSN VARCHAR(32) DEFAULT '',
    CheckDate VARCHAR(10) DEFAULT '',
    RiceMarketName VARCHAR(50) DEFAULT '',
    HotelID VARCHAR(32) DEFAULT '',
    HotelName VARCHAR(100) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    -- the station that charged: it completes its own rows
    CurPosName VARCHAR(64) DEFAULT '',
    CreateTime VARCHAR(23) DEFAULT '',
    -- why the last attempt to give the charge back failed
    LastError VARCHAR(500) DEFAULT '',
    -- the completion (any program of the branch) that has claimed the row, and when
    ClaimToken VARCHAR(32) DEFAULT '',
    ClaimTime VARCHAR(23) DEFAULT ''
);
CREATE INDEX HY_CardChargePending_Pos ON HY_CardChargePending (CurPosName, PaymentID);

-- Top-up bonus tiers of a card type: the tier with the greatest EndMoney not above the
-- top-up credits amount + ZsMoney + ZsRate x amount.
CREATE TABLE HY_ZsCardValeRate (
    -- HHmmsszzz of the first posting
    OpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    CardTypeID VARCHAR(32) DEFAULT '',
    EndMoney NUMERIC(18,4) DEFAULT 0,
    ZsRate NUMERIC(18,4) DEFAULT 0,
    ZsMoney NUMERIC(18,4) DEFAULT 0,
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX HY_ZsCardValeRate_Type ON HY_ZsCardValeRate (CardTypeID, EndMoney);

-- Member-price and gift items of a card type.
CREATE TABLE HY_CardTypeItem (
    ItemLsh {{AUTO_ID}},
    CardTypeID VARCHAR(32) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT '',
    ItemCode VARCHAR(32) DEFAULT '',
    ItemName VARCHAR(128) DEFAULT '',
    UnitID VARCHAR(32) DEFAULT '',
    -- NOR item, WAT goods, SET set meal, TIM timed item
    ItemTypeFlg VARCHAR(4) DEFAULT 'NOR',
    -- 'ZS' given away, 'TJ' special price
    OpFlag VARCHAR(4) DEFAULT 'ZS',
    ItemPrice NUMERIC(18,4) DEFAULT 0,
    ItemNumber NUMERIC(18,4) DEFAULT 1
);
CREATE INDEX HY_CardTypeItem_Type ON HY_CardTypeItem (CardTypeID, ItemLsh);

-- Discount of a card type per business module and item category; rows are made by the
-- synchronisation and keep the rate the operator gave them.
CREATE TABLE HY_CardTypeAgio (
    CardTypeID VARCHAR(32) NOT NULL,
    MokuanID VARCHAR(10) NOT NULL,
    -- NOR: a CY_DishType category, WAT: a CK_GoodsType category
    ItemTypeFalg VARCHAR(4) NOT NULL,
    ItemTypeID VARCHAR(32) NOT NULL,
    ItemTypeName VARCHAR(50) DEFAULT '',
    ItemAgio NUMERIC(18,4) DEFAULT 1,
    isStop CHAR(1) DEFAULT 'n',
    HotelID VARCHAR(32) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    isBackup CHAR(1) DEFAULT 'n',
    PRIMARY KEY (CardTypeID, MokuanID, ItemTypeFalg, ItemTypeID)
);

-- A card movement of the desk's money windows whose branch half has not landed yet
-- (CardPosting): its ledger key, and what to give back (key + 'R') when it never does.
CREATE TABLE HY_CardPostingPending (
    CardOpLsh VARCHAR(32) NOT NULL PRIMARY KEY,
    CardTypeID VARCHAR(20) DEFAULT '',
    CardCode VARCHAR(32) DEFAULT '',
    OpTypeFlag VARCHAR(2) DEFAULT '',
    CardValue NUMERIC(18,4) DEFAULT 0,
    JiFenValue NUMERIC(18,4) DEFAULT 0,
    ZsCardValue NUMERIC(18,4) DEFAULT 0,
    HotelID VARCHAR(32) DEFAULT '',
    HotelName VARCHAR(100) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    CheckoutDate VARCHAR(10) DEFAULT '',
    CurPosName VARCHAR(64) DEFAULT '',
    CreateTime VARCHAR(23) DEFAULT '',
    LastError VARCHAR(500) DEFAULT '',
    -- the completion (any program of the branch) that has claimed the row, and when
    ClaimToken VARCHAR(32) DEFAULT '',
    ClaimTime VARCHAR(23) DEFAULT ''
);
CREATE INDEX HY_CardPostingPending_Pos ON HY_CardPostingPending (CurPosName, CardOpLsh);

-- A card's new chip number (a replacement) whose payments on the branch have not moved
-- over yet (CardPosting): what to move, from which number to which.
CREATE TABLE HY_CardCodeMovePending (
    MoveID VARCHAR(32) NOT NULL PRIMARY KEY,
    CardTypeID VARCHAR(20) DEFAULT '',
    OldCardCode VARCHAR(32) DEFAULT '',
    NewCardCode VARCHAR(32) DEFAULT '',
    -- the branch of the payments that move
    HotelID VARCHAR(32) DEFAULT '',
    CurPosName VARCHAR(64) DEFAULT '',
    CreateTime VARCHAR(23) DEFAULT '',
    LastError VARCHAR(500) DEFAULT ''
);
CREATE INDEX HY_CardCodeMovePending_Pos ON HY_CardCodeMovePending (CurPosName, MoveID);
