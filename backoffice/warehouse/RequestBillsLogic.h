// Requests for goods: a bar's replenishment request approved and moved from a warehouse
// (BHSQ), and the branch's request to the head office (FDSQ), saved by the request editor
// and received into a warehouse or a production department by the receipt editor.
#pragma once

#include "StockBillsLogic.h"

namespace korvane::warehouse {

// BHSQ: the approved quantities (LinkNumber) move from the issuing warehouse to the bar.
class ReplenishAuditLogic : public StockBillLogic {
public:
    using StockBillLogic::StockBillLogic;

    bool startsNewBill() const override { return false; }
    // An open request shown: the keeper's name and the approval's day and time.
    void stampShownBill();

    QString addGoodsRefusal(bool) const override { return {}; }
    QString saveRefusal() override;

protected:
    void fillNewLine(const QVariantMap& goods) override;
};

// FDSQ request editor: head-office goods asked for, saved only.
class GoodsRequestLogic : public StockBillLogic {
public:
    using StockBillLogic::StockBillLogic;

    bool headOfficeGoodsOnly() const override { return true; }
    QString addGoodsRefusal(bool) const override { return {}; }
    QString saveRefusal() override { return {}; }
    // Posts the pending edits and stamps the lines; false (logged) when it failed. A
    // request received meanwhile raises BillAudited.
    bool saveRequest();

protected:
    void fillNewHeader() override;
    void fillNewLine(const QVariantMap& goods) override;
};

// FDSQ receipt editor: the request received into a warehouse or production department.
class GoodsReceiptLogic : public StockBillLogic {
public:
    using StockBillLogic::StockBillLogic;

    bool startsNewBill() const override { return false; }
    bool headOfficeGoodsOnly() const override { return true; }
    // The bill shown becomes the operator's to audit: Auditor and AuditDate.
    void stampShownBill();
    // A receiving place: a warehouse, or a production department (isProduce "CPBM").
    bool setReceivingPlace(const QString& code, const QString& name, bool production);

    QString addGoodsRefusal(bool picker) const override;
    QString saveRefusal() override;

protected:
    void fillNewLine(const QVariantMap& goods) override;
    void postStock(StockPosting& engine) override;
};

} // namespace korvane::warehouse
