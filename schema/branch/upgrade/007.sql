-- Brings a branch database of schema version 6 to version 7.
-- The boards' open lines, indexed apart from the settled history (a database whose order
-- lines an earlier step created has it already).
CREATE INDEX IF NOT EXISTS CY_BuyDish_Open ON CY_BuyDish (Status, BuyDishDate) WHERE isCheckOut = 'n';
