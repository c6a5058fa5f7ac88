-- Finance: the system's document types; their ids are what the postings write.
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('CGYFK', '采购预付款', 1, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('CKYSK', '销售预收款', 2, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('GZYSK', '挂帐预收款', 3, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('CGFK', '采购付款', 4, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('CGTXK', '采购退货退现款', 5, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('CKSK', '销售收款', 6, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('GZSK', '挂帐收款', 7, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('IdCard', '充值卡充值', 8, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('JiCiCard', '计次卡充值', 9, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('IcCard', 'IC卡充值', 10, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('XSTXK', '销售退货退现款', 11, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('YGJK', '员工借款', 12, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('YGJC', '员工奖惩', 13, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('TaoPiao', '套票销售', 14, 'n', 'y');
INSERT INTO CW_InOutType (InOutTypeID, InOutTypeName, ShowOrder, isStop, isSystem) VALUES ('TaoQuan', '套券销售', 15, 'n', 'y');
