-- Lookups of the desk's audit windows over tables of other subsystems.

-- The cancel, give-away and order searches select a module's lines by date range.
CREATE INDEX CY_BuyDish_Date ON CY_BuyDish (BuyDishDate, MokuanID);

-- The handover sheet sums a day's payments per payment kind and rate in index order.
CREATE INDEX CY_CheckOutDetail_Kind ON CY_CheckOutDetail (CheckDate, MokuanID, CheckTypeID, CheckTypeName, ToRmbRate, RealMoney);
