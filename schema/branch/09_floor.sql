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
