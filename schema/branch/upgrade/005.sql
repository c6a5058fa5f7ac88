-- Brings a branch database of schema version 4 to version 5.

-- Floor station: the clock-ranking scratch table.
@create Rpt_WaiterShiftTmp
