-- Brings a branch database of schema version 4 to version 5.
-- Attendance: the terminal registry.
@create KQ_Machine
