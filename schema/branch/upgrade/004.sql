-- Brings a branch database of schema version 3 to version 4.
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
