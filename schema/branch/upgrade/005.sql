-- Brings a branch database of schema version 4 to version 5.
-- Finance base data: the document types with the system's rows.
@create CW_InOutType
@seed 14_inouttype.seed.sql
