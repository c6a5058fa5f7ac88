-- Attendance: the technicians' shift-card swipes at the technician board.

-- One row per sign-in; the next accepted swipe of the technician closes it. CloseDate is
-- the computer date of the sign-out, so the re-swipe guard holds across stations.
CREATE TABLE KQ_WaiterGpLpLog (
    LogID {{AUTO_ID}},
    WaiterCode VARCHAR(32) NOT NULL,
    WaiterName VARCHAR(50) DEFAULT '',
    CreateDate VARCHAR(10) DEFAULT '',
    StartDate VARCHAR(10) DEFAULT '',
    StartTime VARCHAR(5) DEFAULT '',
    EndDate VARCHAR(10) DEFAULT '',
    EndTime VARCHAR(5) DEFAULT '',
    CloseDate VARCHAR(10) DEFAULT '',
    PosName VARCHAR(64) DEFAULT '',
    -- 'n' open (signed in), 'y' closed
    Status CHAR(1) DEFAULT 'n',
    Operator VARCHAR(50) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n',
    Memo VARCHAR(200) DEFAULT ''
);
CREATE INDEX KQ_WaiterGpLpLog_Waiter ON KQ_WaiterGpLpLog (WaiterCode, Status, LogID);
CREATE INDEX KQ_WaiterGpLpLog_Status ON KQ_WaiterGpLpLog (Status, WaiterCode);
