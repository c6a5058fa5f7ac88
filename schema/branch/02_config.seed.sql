-- Configuration: the business modules, functions and settings rows every new venue starts with.

INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('SN', '温泉水疗', 'm', 'n', 1);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('MZ', '沐足推拿', 'm', 'n', 2);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('CY', '中西餐饮', 'm', 'n', 3);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('HT', '酒吧茶楼', 'm', 'n', 4);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('YH', '夜总会KTV', 'm', 'n', 5);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('QP', '棋牌茶艺', 'm', 'n', 6);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('XMB', '小卖部', 'm', 'n', 7);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('JSF', '健身游乐园', 'm', 'n', 8);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('DT', '烧烤吧', 'm', 'n', 9);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('KF', '客房', 'm', 'n', 10);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('AKQGL', '考勤管理', 'y', 'n', 11);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('AGZGL', '工资管理', 'y', 'n', 12);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('ACKGL', '仓库管理', 'y', 'n', 13);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('AZCGL', '固定资产', 'y', 'n', 14);
-- Branch requests and deliveries are listed with the functions but are neither.
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('FDSQ', '分店申请', 'n', 'n', 15);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('FDPD', '分店配送', 'n', 'n', 16);
-- Documents the pending-audit centre lists, one tree node each.
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('CGDD', '采购订单', 'n', 'n', 17);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('CG', '采购入库单', 'n', 'n', 18);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('ZBD', '直拨入库单', 'n', 'n', 19);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('CT', '采购退货单', 'n', 'n', 20);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('NL', '领料出库单', 'n', 'n', 21);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('TL', '退料入库单', 'n', 'n', 22);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('DB', '调拨单', 'n', 'n', 23);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('PD', '盘点单', 'n', 'n', 24);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('BS', '报损单', 'n', 'n', 25);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('XH', '消耗单', 'n', 'n', 26);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('TJ', '调价单', 'n', 'n', 27);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('BHSQ', '吧台补货', 'n', 'n', 28);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('FDDB', '分店调拨单', 'n', 'n', 29);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('EmpBreak', '员工请假', 'n', 'n', 30);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('EmpJC', '员工奖惩', 'n', 'n', 31);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('EmpInOut', '员工借款', 'n', 'n', 32);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('CwInOut', '业务收支', 'n', 'n', 33);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('JY', '借用单', 'n', 'n', 34);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('GH', '归还单', 'n', 'n', 35);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('XKXS', '现款销售单', 'n', 'n', 36);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('SZXS', '赊帐销售单', 'n', 'n', 37);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('XSTH', '销售退货单', 'n', 'n', 38);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('THSQ', '吧台退货', 'n', 'n', 39);
INSERT INTO Sys_BuziType (BusinessType, BuziTypeName, isMokuan, isStop, ShowOrder) VALUES ('QTPD', '吧台盘点单', 'n', 'n', 40);

INSERT INTO CY_Config (MokuanID, DayStartTime, DayEndTime) VALUES ('SN', '06:00', '05:59');
INSERT INTO CY_Config (MokuanID, DayStartTime, DayEndTime) VALUES ('MZ', '06:00', '05:59');
INSERT INTO CY_Config (MokuanID, DayStartTime, DayEndTime) VALUES ('CY', '06:00', '05:59');
INSERT INTO CY_Config (MokuanID, DayStartTime, DayEndTime) VALUES ('HT', '06:00', '05:59');
INSERT INTO CY_Config (MokuanID, DayStartTime, DayEndTime) VALUES ('YH', '06:00', '05:59');
INSERT INTO CY_Config (MokuanID, DayStartTime, DayEndTime) VALUES ('QP', '06:00', '05:59');
INSERT INTO CY_Config (MokuanID, DayStartTime, DayEndTime) VALUES ('XMB', '06:00', '05:59');
INSERT INTO CY_Config (MokuanID, DayStartTime, DayEndTime) VALUES ('JSF', '06:00', '05:59');
INSERT INTO CY_Config (MokuanID, DayStartTime, DayEndTime) VALUES ('DT', '06:00', '05:59');
INSERT INTO CY_Config (MokuanID, DayStartTime, DayEndTime) VALUES ('KF', '06:00', '05:59');

-- The venue name is filled in when the venue is set up.
INSERT INTO Sys_System (MokuanID, HotelName) VALUES ('CY', '');

-- Cashier shifts of the spa, so the desks can log in on a shift from the first day.
INSERT INTO Sys_BanCi (BanCiID, HotelID, MokuanID, BanCiName, StartTime, EndTime, ShowOrder) VALUES ('060000000', '', 'SN', '早班', '06:00', '14:00', 1);
INSERT INTO Sys_BanCi (BanCiID, HotelID, MokuanID, BanCiName, StartTime, EndTime, ShowOrder) VALUES ('140000000', '', 'SN', '中班', '14:00', '22:00', 2);
INSERT INTO Sys_BanCi (BanCiID, HotelID, MokuanID, BanCiName, StartTime, EndTime, ShowOrder) VALUES ('220000000', '', 'SN', '晚班', '22:00', '06:00', 3);
