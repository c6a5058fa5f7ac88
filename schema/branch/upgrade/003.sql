-- Brings a branch database of schema version 2 to version 3.
-- Card charges waiting for their payment row or their reversal
@create HY_CardChargePending

-- Special-price bands typed with a one-digit hour ("8:00") take the stored form "08:00".
UPDATE CY_PushItem SET StartTime = '0' || TRIM(StartTime) WHERE LENGTH(TRIM(StartTime)) = 4 AND SUBSTR(TRIM(StartTime), 2, 1) = ':' AND SUBSTR(TRIM(StartTime), 1, 1) BETWEEN '0' AND '9';
UPDATE CY_PushItem SET EndTime = '0' || TRIM(EndTime) WHERE LENGTH(TRIM(EndTime)) = 4 AND SUBSTR(TRIM(EndTime), 2, 1) = ':' AND SUBSTR(TRIM(EndTime), 1, 1) BETWEEN '0' AND '9';
