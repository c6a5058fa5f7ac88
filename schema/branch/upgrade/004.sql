-- Brings a branch database of schema version 3 to version 4.
-- Door tickets: the sale time the gate compares, the order of the pending list, the gate's
-- look-up and one row per barcode code
ALTER TABLE CY_OpenDisk ADD COLUMN RealTime VARCHAR(5) DEFAULT '';
ALTER TABLE CY_OpenDisk ADD COLUMN ShowOrder BIGINT;
CREATE INDEX CY_OpenDisk_Ticket ON CY_OpenDisk (RoomDetailSN, DishCardSn, MokuanID, IsSnack);
CREATE UNIQUE INDEX CY_OpenDisk_TicketCode ON CY_OpenDisk (RoomDetailSN) WHERE DishCardSn = 'TMMP';
