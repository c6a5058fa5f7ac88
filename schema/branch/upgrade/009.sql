-- Brings a branch database of schema version 8 to version 9.
-- Pending card movements: the claim of the program that completes one (any program of the
-- branch, once the station that began it has not come back for it).
ALTER TABLE HY_CardPostingPending ADD COLUMN ClaimToken VARCHAR(32) DEFAULT '';
ALTER TABLE HY_CardPostingPending ADD COLUMN ClaimTime VARCHAR(23) DEFAULT '';
ALTER TABLE HY_CardChargePending ADD COLUMN ClaimToken VARCHAR(32) DEFAULT '';
ALTER TABLE HY_CardChargePending ADD COLUMN ClaimTime VARCHAR(23) DEFAULT '';
-- A card's number move: the branch of the payments it moves.
ALTER TABLE HY_CardCodeMovePending ADD COLUMN HotelID VARCHAR(32) DEFAULT '';
