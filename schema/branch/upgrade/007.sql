-- Brings a branch database of schema version 6 to version 7.
-- The boards' open lines, indexed apart from the settled history.
CREATE INDEX CY_BuyDish_Open ON CY_BuyDish (Status, BuyDishDate) WHERE isCheckOut = 'n';
