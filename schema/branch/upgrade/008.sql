-- Brings a branch database of schema version 7 to version 8.
-- A bill's set members, apart from the lines outside a set that make up the history.
CREATE INDEX IF NOT EXISTS CY_BuyDish_SetMember ON CY_BuyDish (ParentBuyItemSN) WHERE isItemOfSet = 'y';
