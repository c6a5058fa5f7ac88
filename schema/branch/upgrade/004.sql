-- Brings a branch database of schema version 3 to version 4.

-- Gate validation: the sale time of ID-card tickets.
ALTER TABLE CY_OpenDisk ADD COLUMN RealTime VARCHAR(5) DEFAULT '';
-- Card types' per-type rules.
@create HY_ZsCardValeRate
@create HY_CardTypeItem
@create HY_CardTypeAgio
