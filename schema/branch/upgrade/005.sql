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
