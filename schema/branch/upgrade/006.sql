-- Brings a branch database of schema version 5 to version 6.
-- Recipes: the mark a goods-code change leaves on the goods' recipe rows.
ALTER TABLE CY_DishDatum ADD COLUMN isWater CHAR(1) DEFAULT 'n';
