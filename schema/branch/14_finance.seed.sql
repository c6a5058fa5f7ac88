-- Finance: the accounting subjects the system's postings use, with their level-1 parents.

INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('0001', '0001', '营业收入', 'in', 'n', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('00010008', '00010008', '充值卡充值', 'in', 'y', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('00010010', '00010010', '挂帐结算', 'in', 'y', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('00010012', '00010012', '计次卡充值', 'in', 'y', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('00010030', '00010030', '套票套券销售', 'in', 'y', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('0002', '0002', '采购支出', 'out', 'n', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('00020002', '00020002', '采购付款', 'out', 'y', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('0003', '0003', '员工往来', 'out', 'n', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('00030001', '00030001', '员工借款', 'out', 'y', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('00030003', '00030003', '员工奖励', 'out', 'y', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('00030004', '00030004', '员工惩罚', 'in', 'y', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('0004', '0004', '会员积分', 'out', 'n', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('00040001', '00040001', '积分兑换', 'out', 'y', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('0006', '0006', '现款往来', 'out', 'n', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('00060001', '00060001', '现款采购', 'out', 'y', 'y');
INSERT INTO CW_CwKm (KeMuTreeID, KeMuID, KeMuName, YeFxFlag, isLastNode, IsSystem) VALUES ('00060006', '00060006', '现款退货', 'in', 'y', 'y');
