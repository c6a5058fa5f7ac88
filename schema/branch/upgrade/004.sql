-- Brings a branch database of schema version 3 to version 4.

-- Gate validation: the sale time of ID-card tickets.
ALTER TABLE CY_OpenDisk ADD COLUMN RealTime VARCHAR(5) DEFAULT '';
-- Card types' per-type rules.
@create HY_ZsCardValeRate
@create HY_CardTypeItem
@create HY_CardTypeAgio
-- Staff: types, transfers, dimissions, awards, the base-salary rows and the cash accounts.
@create HR_EmployeType
@create HR_LeaveType
@create HR_DepartmentMove
@create HR_Dimission
@create HR_AwardPunish
@create GZ_BaseStandard
@create CW_Account
@create CW_InOutRec
@create CW_BookOfAccount
-- Preparation notes of order lines.
@create CY_DishMemoTmp
