-- Brings a branch database of schema version 1 to version 2.
-- "@create Table" makes that table, with its indexes, exactly as the current schema files
-- define it; "@seed NN_name.seed.sql" runs that seed file; other lines are plain statements.
@create CK_GoodsType
@create CK_Goods
@create CK_Warehouse
@create CK_GoodsStockByWarehouse
@create HR_Employe
@create HR_InitData
@create Sys_CanReason
@create Sys_GiveReason
@create CY_DishDetail
@create CY_DishDetailOfMokuanID
@create CY_DishDatum
@create CK_WaterPrice
@create CY_BuyDish
@create CY_CheckOut
@create CK_ProviderPrice
@create CK_ProviderPriceDetail
@create CY_DishType
@create Sys_Unit
@create CY_DishPriceByUnit
@create CY_ItemBindDetail
@create CY_PushItem
@create CY_ProducePart
@create CY_DlProducePart
@create Qp_ItemPriceOfHour
@create Qp_ItemPriceOfTime
@create Qp_ItemLastTime
@create Sys_UnitTransform
@create SN_WaiterGroup
@create CW_CwKm
@create CW_zhaiYaoBiao
@seed 14_finance.seed.sql
@create CY_DiningRoom
@create CY_DishMemoType
@create CY_DishMemo
@create SN_HandType
@create Sys_BanCi
@create SN_ClientPlaceType
@create SN_ClientPlace
@create CK_GoodsChangeLog
@create CK_GoodsCleft
@create CK_ProviderType
@create SN_RoomDetail
@create CY_RoomDetail
@create SN_handBrand
@create CY_TaoCai
@create CY_TaoCaiHead
@create CY_TaoCaiDetail
@create SN_WaiterLevel
@create SN_WaiterLevelTcDetail
@create CY_ConsumeRule
@create CY_OpenDisk
@create SN_WaiterGroupOrder
@create SN_WaiterGroupBanCi
@create HR_LeaveDetail
@create HR_BreakDetail
@create QP_DkxControl
@create SN_WaiterShiftControl
@create SN_WaiterDaoPaiLog
@create SN_WaiterRoom
@create SN_WaiterRoomPrn
@create HR_CardValueOpLog
INSERT INTO Sys_BanCi (BanCiID, HotelID, MokuanID, BanCiName, StartTime, EndTime, ShowOrder) VALUES ('060000000', '', 'SN', '早班', '06:00', '14:00', 1);
INSERT INTO Sys_BanCi (BanCiID, HotelID, MokuanID, BanCiName, StartTime, EndTime, ShowOrder) VALUES ('140000000', '', 'SN', '中班', '14:00', '22:00', 2);
INSERT INTO Sys_BanCi (BanCiID, HotelID, MokuanID, BanCiName, StartTime, EndTime, ShowOrder) VALUES ('220000000', '', 'SN', '晚班', '22:00', '06:00', 3);
@create KQ_WaiterGpLpLog
@create CY_CheckOutDetail
@create CW_CheckoutType
@seed 14_checkouttype.seed.sql
@create KF_OpenAccredit
@create KF_OtherDetail
@create HY_YHK
@create HY_JiFen
@create HY_CheckOutGifts
@create HY_CardSaleTcRate
@create CY_ReCheckOutLog
@create SN_ChangeWaiterLog
@create SN_WaiterItem
@create CY_OpenXFK
@create KF_WpJiCun
@create KF_FwWpInOut
@create KF_FwLostProperty
@create CY_ProducePartPrn
@create CY_DlProducePartPrn
@create SN_HandLeaveWordLog
@create Sys_InformInfo

-- Card charges waiting for their payment row or their reversal
@create HY_CardChargePending

-- Special-price bands typed with a one-digit hour ("8:00") take the stored form "08:00".
UPDATE CY_PushItem SET StartTime = '0' || TRIM(StartTime) WHERE LENGTH(TRIM(StartTime)) = 4 AND SUBSTR(TRIM(StartTime), 2, 1) = ':' AND SUBSTR(TRIM(StartTime), 1, 1) BETWEEN '0' AND '9';
UPDATE CY_PushItem SET EndTime = '0' || TRIM(EndTime) WHERE LENGTH(TRIM(EndTime)) = 4 AND SUBSTR(TRIM(EndTime), 2, 1) = ':' AND SUBSTR(TRIM(EndTime), 1, 1) BETWEEN '0' AND '9';
