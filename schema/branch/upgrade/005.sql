-- Brings a branch database of schema version 4 to version 5.

-- Member rules: points-rate brackets
@create HY_JiFenAgioRate
