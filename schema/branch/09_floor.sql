-- Floor station: technicians' rest rooms and the dispatch-slip printers of each machine.

CREATE TABLE SN_WaiterRoom (
    WaiterRoomID VARCHAR(32) NOT NULL PRIMARY KEY,
    WaiterRoomName VARCHAR(64) DEFAULT ''
);

-- One row per machine and rest room; WaiterRoomID 'SYSTEMZF' is the machine's seat-slip
-- printer. CurMachine is the upper-case machine name.
CREATE TABLE SN_WaiterRoomPrn (
    CurMachine VARCHAR(64) NOT NULL,
    WaiterRoomID VARCHAR(32) NOT NULL,
    PrnName VARCHAR(128) DEFAULT '',
    PRIMARY KEY (CurMachine, WaiterRoomID)
);

-- Clock-ranking scratch rows: one per served order line of a station's last fill. Each
-- station (its machine name) keeps its own rows, so fills on two stations never mix.
CREATE TABLE Rpt_WaiterShiftTmp (
    RowID {{AUTO_ID}},
    Station VARCHAR(64) NOT NULL DEFAULT '',
    ItemCode VARCHAR(32),
    ItemName VARCHAR(100),
    WaiterCode VARCHAR(32),
    WaiterName VARCHAR(50),
    AdminCode VARCHAR(32),
    AdminName VARCHAR(50),
    PayMoney NUMERIC(18,4),
    FeeMoney NUMERIC(18,4),
    ShiftNumber NUMERIC(18,4),
    LunZhongClock NUMERIC(18,4),
    LunZhongClockZS NUMERIC(18,4),
    Jump NUMERIC(18,4),
    JumpZS NUMERIC(18,4),
    CallClock NUMERIC(18,4),
    CallClockZS NUMERIC(18,4),
    PointClock NUMERIC(18,4),
    PointClockZS NUMERIC(18,4),
    CnStake NUMERIC(18,4),
    CnStakeZS NUMERIC(18,4),
    CwStake NUMERIC(18,4),
    CwStakeZS NUMERIC(18,4),
    AddClock NUMERIC(18,4),
    AddClockZS NUMERIC(18,4),
    JumpAddClock NUMERIC(18,4),
    JumpAddClockZS NUMERIC(18,4),
    DzAddClock NUMERIC(18,4),
    DzAddClockZS NUMERIC(18,4),
    KzAddClock NUMERIC(18,4),
    KzAddClockZS NUMERIC(18,4),
    CnStakeAddClock NUMERIC(18,4),
    CnStakeAddClockZS NUMERIC(18,4),
    CwStakeAddClock NUMERIC(18,4),
    CwStakeAddClockZS NUMERIC(18,4)
);
CREATE INDEX IX_Rpt_WaiterShiftTmp_Station ON Rpt_WaiterShiftTmp (Station);
