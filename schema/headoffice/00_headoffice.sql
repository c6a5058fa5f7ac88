-- Head office: member cards, the card ledger and the client tables live here; their
-- subsystems add their files beside this one.

-- The chain's branches, one row per branch database on this head office. A branch's code
-- is drawn here when it joins, so no two branches ever hold the same one.
CREATE TABLE HR_Corp (
    HotelID VARCHAR(32) NOT NULL PRIMARY KEY,
    HotelName VARCHAR(100) NOT NULL,
    HotelHpCode VARCHAR(6) DEFAULT '',
    isTransfer CHAR(1) DEFAULT 'n'
);
CREATE UNIQUE INDEX HR_Corp_Name ON HR_Corp (HotelName);
