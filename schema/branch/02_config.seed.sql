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
