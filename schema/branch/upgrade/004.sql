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
-- Warehouse: providers and receivable customers.
@create CK_Provider
@create CK_Client
-- Door tickets: the order of the pending list, the gate's look-up, one row per barcode code.
ALTER TABLE CY_OpenDisk ADD COLUMN ShowOrder BIGINT;
CREATE INDEX IF NOT EXISTS CY_OpenDisk_Ticket ON CY_OpenDisk (RoomDetailSN, DishCardSn, MokuanID, IsSnack);
CREATE UNIQUE INDEX IF NOT EXISTS CY_OpenDisk_TicketCode ON CY_OpenDisk (RoomDetailSN) WHERE DishCardSn = 'TMMP';
-- Payroll: pay items, monthly payroll, policy and the leave types' pay columns.
@create GZ_Item
@create GZ_Expression
@create GZ_PutoutByMonth
@create Gz_Config
@create Gz_ConfigDetail
@seed 15_payroll.seed.sql
ALTER TABLE HR_LeaveType ADD COLUMN AddHour NUMERIC(18,2) DEFAULT 0;
ALTER TABLE HR_LeaveType ADD COLUMN AddHourMoney NUMERIC(18,2) DEFAULT 0;
ALTER TABLE HR_LeaveType ADD COLUMN SubHour NUMERIC(18,2) DEFAULT 0;
ALTER TABLE HR_LeaveType ADD COLUMN SubHourMoney NUMERIC(18,2) DEFAULT 0;
-- Desk card postings waiting for their branch half.
@create HY_CardPostingPending
-- Preparation notes of order lines.
@create CY_DishMemoTmp
-- Member desk: the stock-outs of points exchanges.
@create Cs_JiFenStockOut
-- Card service: replacements whose branch payments wait to move to the new number.
@create HY_CardCodeMovePending
-- Ticket office: commission payments.
@create KF_OpenRakeOff
-- Fixed assets: categories, base lists, cards, the depreciation log and the bills.
@create ZC_ZcType
@create ZC_AddMode
@create ZC_ReduceMode
@create ZC_UseStatus
@create ZC_CardDetail
@create ZC_ZheJiuLog
@create ZC_ChangeDetail
@create ZC_ReduceDetail
-- Member desk: the short-message logs the client views read.
@create Sms_SendLog
@create Sms_ReceiveLog
-- Takeaway centre: kitchen and runner ticket logs and the daily kitchen numbers.
@create CY_PrintLog
@create CY_PrintDetailLog
@create CY_PrintDetailZuoFaLog
@create CY_PrintLsh
-- Attendance: parameters, shifts, schedules, manual punches, overtime, punches, day reports.
@create KQ_ioConfig
@create KQ_BanCi
@create KQ_EmployeBC
@create KQ_HandWrite
@create KQ_OverTime
@create KQ_HistoryLog
@create KQ_DayReportLog
