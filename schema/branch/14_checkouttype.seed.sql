-- The system's payment kinds; their codes are what the checkouts look for.
INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, isDeposit, MokuanID, IsSystem) VALUES ('XianJin', '现金', 1, 1, 'y', 'Bam', 'y');
INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, isBankCard, isDeposit, MokuanID, IsSystem) VALUES ('ShuaKa', '刷卡', 2, 1, 'y', 'y', 'Bam', 'y');
INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, isWaiBi, isBankCard, MokuanID, IsSystem) VALUES ('WaiBiShuaKa', '外币刷卡', 3, 1, 'y', 'y', 'Bam', 'y');
INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, MokuanID, IsSystem) VALUES ('IdCard', '充值卡', 4, 1, 'Bam', 'y');
INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, MokuanID, IsSystem) VALUES ('JiCiCard', '计次卡', 5, 1, 'Bam', 'y');
INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, MokuanID, IsSystem) VALUES ('GuaZhang', '挂帐', 6, 1, 'Bam', 'y');
INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, MokuanID, IsSystem) VALUES ('QianDan', '签单', 7, 1, 'Bam', 'y');
INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, MokuanID, IsSystem) VALUES ('PaoDan', '跑单', 8, 1, 'Bam', 'y');
INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, ShowOrder, ToRmbRate, MokuanID, IsSystem) VALUES ('JinLiCan', '经理餐', 9, 1, 'Bam', 'y');
