// The editors of goods requests: the bar replenishment audit, the branch's request to the
// head office and its receipt.
// Logic: RequestBillsLogic.
#pragma once

#include "BillEditor.h"
#include "RequestBillsLogic.h"

namespace korvane {

// A bar's replenishment request approved and moved ("吧台补货申请审核单").
class TFrmCK_WaterGoodsRqAuditDetail : public TFrmCK_BillDetail {
    Q_OBJECT
public:
    explicit TFrmCK_WaterGoodsRqAuditDetail(AppContext& ctx, QWidget* parent = nullptr);
    warehouse::ReplenishAuditLogic& own();

protected:
    void billShown() override;
    void refreshKindState(bool open) override;
    QString reportCode() const override { return QStringLiteral("BHSQ"); }
};

// The branch's request to the head office, saved only ("分店向总店申请货品单").
class TFrmCK_GoodsRqDetail : public TFrmCK_BillDetail {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsRqDetail(AppContext& ctx, QWidget* parent = nullptr);
    warehouse::GoodsRequestLogic& own();

    void BtnSaveBillClick() override;

protected:
    void refreshKindState(bool open) override;
};

// The request received into a warehouse or a production department.
class TFrmCK_GoodsRqAuditDetail : public TFrmCK_BillDetail {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsRqAuditDetail(AppContext& ctx, QWidget* parent = nullptr);
    warehouse::GoodsReceiptLogic& own();

    QPushButton* btnWarehouseID = nullptr;
    QPushButton* btnChoiceCpb = nullptr;

    void btnWarehouseIDClick();
    void btnChoiceCpbClick();

protected:
    void billShown() override;
};

} // namespace korvane
