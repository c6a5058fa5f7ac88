-- Leave-word notes of the front desk: one row per leaving tag and note, left for another
-- tag of the same party (usually: that tag pays). Active while isCancel and isCheckout
-- are 'n'; the settlement of either tag's bill marks it settled.
CREATE TABLE SN_HandLeaveWordLog (
    LeaveWordID VARCHAR(32) NOT NULL PRIMARY KEY,
    -- the tag that leaves the note, and the tag it is left for
    HandBrandSN VARCHAR(32) DEFAULT '',
    AimHandBrandSN VARCHAR(32) DEFAULT '',
    KTSN VARCHAR(32) DEFAULT '',
    -- the bill again on a single-tag note; empty on further leaving tags
    AimKTSN VARCHAR(32) DEFAULT '',
    YKSN VARCHAR(32) DEFAULT '',
    AimYKSN VARCHAR(32) DEFAULT '',
    LeaveWordLog VARCHAR(2000) DEFAULT '',
    ClientName VARCHAR(50) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    CreateTime VARCHAR(5) DEFAULT '',
    CheckOperator VARCHAR(50) DEFAULT '',
    isCheckout CHAR(1) DEFAULT 'n',
    isCancel CHAR(1) DEFAULT 'n',
    MokuanID VARCHAR(10) DEFAULT 'SN',
    isBackup CHAR(1) DEFAULT 'n',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE INDEX SN_HandLeaveWordLog_KTSN ON SN_HandLeaveWordLog (KTSN, isCheckout);
CREATE INDEX SN_HandLeaveWordLog_YKSN ON SN_HandLeaveWordLog (YKSN);
CREATE INDEX SN_HandLeaveWordLog_AimYKSN ON SN_HandLeaveWordLog (AimYKSN);
CREATE INDEX SN_HandLeaveWordLog_AimKTSN ON SN_HandLeaveWordLog (AimKTSN);
