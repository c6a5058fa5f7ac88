// The stock bills that move goods at cost inside the venue or out of it: stock-take,
// requisition and material return, transfer, loss and consumption, branch transfer, and
// the price adjustment that moves no goods. Each kind's header values, line rules, checks
// and audit beside the shared editor logic.
#pragma once

#include "BillEditorLogic.h"

namespace korvane::warehouse {

// Lines of one stock unit at the goods' cost price, their amount without tax.
class StockBillLogic : public BillEditorLogic {
public:
    using BillEditorLogic::BillEditorLogic;

    // A picked place into the header's `prefix`WarehouseID and -Name; false (nothing
    // changed) when the picker returned no code.
    bool setPlace(const QString& prefix, const QString& code, const QString& name);
    // A picked field pair (DepartmentSN/-Name, LinkOperator ...) into the header.
    void setHeader(const QList<QPair<QString, QVariant>>& values);
    // The company (HotelID) a warehouse belongs to.
    QString warehouseCompany(const QString& code);

protected:
    void fillNewHeader() override;
    void fillNewLine(const QVariantMap& goods) override;
    void applyLineRules() override;
    // The tax rate a new line carries.
    virtual Money newLineTaxRate() { return {}; }
    QString headerText(const char* field) const;
};

// PD: the counted place's stock rows become lines with their book quantity; the audit
// posts counted minus book into the place.
class StockTakeLogic : public StockBillLogic {
public:
    using StockBillLogic::StockBillLogic;

    // A place chosen by either picker: nothing when the code is empty or the bill's own
    // place; else the lines are deleted, the place set (`hotelId` too when not empty) and
    // its stock loaded. True when the place changed.
    bool choosePlace(const QString& code, const QString& name, const QString& hotelId = {});
    // One line per stock row of the place, written in one transaction, totalled once.
    void LoadPlaceStockLines(const QString& place);

    QString addGoodsRefusal(bool picker) const override;
    QString saveRefusal() override;
    QString quantityField() const override { return QStringLiteral("OldReturnNumber"); }

protected:
    void fillNewLine(const QVariantMap& goods) override;
    void applyLineRules() override;

private:
    void loadPlaceStock(const QString& place);
};

// NL (out of a warehouse to a staff department) and TL (back into it).
class RequisitionLogic : public StockBillLogic {
public:
    using StockBillLogic::StockBillLogic;
    bool isReturn() const { return kind().code == u"TL"; }

    QString addGoodsRefusal(bool picker) const override;
    QString saveRefusal() override;
};

// DB: between two places of the venue.
class TransferLogic : public StockBillLogic {
public:
    using StockBillLogic::StockBillLogic;

    QString addGoodsRefusal(bool picker) const override;
    QString saveRefusal() override;

protected:
    Money newLineTaxRate() override;
};

// BS (loss, out of a production department or a warehouse) and XH (consumption of a
// production department).
class LossLogic : public StockBillLogic {
public:
    using StockBillLogic::StockBillLogic;
    bool isConsumption() const { return kind().code == u"XH"; }

    // The loss bill's radio group: the kind of place ("CPBM" or "CKBM") the operator means.
    QString placeKind = QStringLiteral("CPBM");

    QString addGoodsRefusal(bool) const override { return {}; }
    QString saveRefusal() override;
};

// FDBR (out to another branch) and FDBC (in from one): one editor, one counter.
class BranchTransferLogic : public StockBillLogic {
public:
    using StockBillLogic::StockBillLogic;

    bool isIncoming() const;
    void setIncoming(bool incoming);

    QString addGoodsRefusal(bool) const override { return {}; }
    QString saveRefusal() override;
    QString stockCheckCode() const override;

protected:
    QStringList listedTypes() const override
    {
        return {QStringLiteral("FDBR"), QStringLiteral("FDBC")};
    }
    void postStock(StockPosting& engine) override;
};

// TJ: a new moving-average price for goods; no stock moves.
class PriceAdjustLogic : public StockBillLogic {
public:
    using StockBillLogic::StockBillLogic;

    QString addGoodsRefusal(bool) const override { return {}; }
    QString saveRefusal() override { return {}; }
    QString priceField() const override { return QStringLiteral("AgioRate"); }

protected:
    void fillNewLine(const QVariantMap& goods) override;
    void applyLineRules() override;
    Money recomputeTotals() override;
    void postStock(StockPosting& engine) override;
};

} // namespace korvane::warehouse
