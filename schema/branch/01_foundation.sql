-- Foundation: daily serial counters and the key-operation log.

-- One counter row per series code and calendar day; every station draws from the same rows.
CREATE TABLE Sys_Maxlsh (
    lshID VARCHAR(32) NOT NULL PRIMARY KEY,
    LshCode VARCHAR(40) NOT NULL,
    CurYear VARCHAR(4) NOT NULL,
    CurMonth VARCHAR(2) NOT NULL,
    CurDay VARCHAR(2) NOT NULL,
    -- last number issued for the code and day, as decimal text
    CurLsh VARCHAR(20) NOT NULL DEFAULT '1'
);
-- The insert-or-advance of a number relies on this key: two stations asking for the same
-- code and day queue on one row.
CREATE UNIQUE INDEX Sys_Maxlsh_CodeDay ON Sys_Maxlsh (LshCode, CurYear, CurMonth, CurDay);

CREATE TABLE Sys_OperateLog (
    OpLogID {{AUTO_ID}},
    -- kind of operation: ZD, YY, LY, QP, HF, HP, ZK, JS, FT, XF, KP, FP, KH, SJ, JG, ZZ, HK, DEL
    OpTypeID VARCHAR(10) DEFAULT '',
    -- calendar date and time of the writing computer, 'yyyy-mm-dd HH:mm'
    CreateDate VARCHAR(16) DEFAULT '',
    OpMemo VARCHAR(1000) DEFAULT '',
    OpReason VARCHAR(200) DEFAULT '',
    MokuanID VARCHAR(10) DEFAULT '',
    Operator VARCHAR(50) DEFAULT '',
    CurPosName VARCHAR(64) DEFAULT ''
);
CREATE INDEX Sys_OperateLog_CreateDate ON Sys_OperateLog (CreateDate);
