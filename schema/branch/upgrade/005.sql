-- Brings a branch database of schema version 4 to version 5.
-- Ticket office: the hotel room module's rooms, group bills, guest pictures and charge rows.
@create KF_OpenRoom
@create KF_OpenOrder
@create KF_OpenImage
@create KF_OpenItem
-- Ticket packages and coupons: bound items, tickets, coupon batches, and the checkout's
-- package-ticket rows the analysis reads.
@create TPQ_BindItem
@create TP_TaoPiao
@create Tq_TaoQuan
@create CY_CheckOutTpTq

-- Member rules: points-rate brackets
@create HY_JiFenAgioRate
-- Finance base data: the document types with the system's rows.
@create CW_InOutType
@seed 14_inouttype.seed.sql
-- Attendance: the terminal registry.
@create KQ_Machine
-- Warehouse: the documents the pending-audit centre lists.
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('CGDD', '采购订单', 'n', 'n', 17) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('CG', '采购入库单', 'n', 'n', 18) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('ZBD', '直拨入库单', 'n', 'n', 19) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('CT', '采购退货单', 'n', 'n', 20) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('NL', '领料出库单', 'n', 'n', 21) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('TL', '退料入库单', 'n', 'n', 22) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('DB', '调拨单', 'n', 'n', 23) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('PD', '盘点单', 'n', 'n', 24) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('BS', '报损单', 'n', 'n', 25) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('XH', '消耗单', 'n', 'n', 26) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('TJ', '调价单', 'n', 'n', 27) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('BHSQ', '吧台补货', 'n', 'n', 28) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('FDDB', '分店调拨单', 'n', 'n', 29) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('EmpBreak', '员工请假', 'n', 'n', 30) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('EmpJC', '员工奖惩', 'n', 'n', 31) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('EmpInOut', '员工借款', 'n', 'n', 32) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('CwInOut', '业务收支', 'n', 'n', 33) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('JY', '借用单', 'n', 'n', 34) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('GH', '归还单', 'n', 'n', 35) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('XKXS', '现款销售单', 'n', 'n', 36) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('SZXS', '赊帐销售单', 'n', 'n', 37) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('XSTH', '销售退货单', 'n', 'n', 38) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('THSQ', '吧台退货', 'n', 'n', 39) ON CONFLICT (BusinessType) DO NOTHING;
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('QTPD', '吧台盘点单', 'n', 'n', 40) ON CONFLICT (BusinessType) DO NOTHING;

-- Floor station: the clock-ranking scratch table.
@create Rpt_WaiterShiftTmp
