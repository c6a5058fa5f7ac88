// The bills that buy from a provider or send goods back to one, beside the shared editor
// logic: the purchase order, the purchase bill and the direct purchase with their order
// import, cash payment and provider balances, and the purchase return with its refund
// or provider credit.
#pragma once

#include "BillEditorLogic.h"
#include "backoffice/finance/FinanceDocument.h"

namespace korvane::warehouse {

struct CodeName {
    QString id, name;
};
// Every cash account, by number.
QList<CodeName> cashAccounts(Db& db);
// The payment kinds a purchase may be paid with: the venue's own and cash and cards
// (`withForeignCard` adds the foreign-card kind).
QList<CodeName> purchasePaymentKinds(Db& db, bool withForeignCard);

// An open purchase order as the order picker lists it.
struct OpenOrder {
    QString billId, providerName, linkOperator, bzOperator, bzDate;
};
// Open orders of every branch, by number.
QList<OpenOrder> openPurchaseOrders(Db& db);

// CGDD: a purchase order; saved, never audited.
class PurchaseOrderLogic : public BillEditorLogic {
public:
    using BillEditorLogic::BillEditorLogic;

    QString addGoodsRefusal(bool) const override;
    QString saveRefusal() override;
    // Posts the pending edits and stamps the lines, in one transaction.
    void save();

protected:
    void fillNewHeader() override;
    QStringList fallbackPriceFields() const override;
};

// CG (and the direct purchase below): payment at purchase and the provider's balances.
class PurchaseLogic : public BillEditorLogic {
public:
    using BillEditorLogic::BillEditorLogic;

    enum class ImportResult { Imported, NotOpen };
    // Copies an open order's header fields and lines into the bill and marks the order
    // imported, all in one transaction: of two stations importing one order the second
    // finds it taken, and a failed import leaves the order open and the bill as it was.
    ImportResult importOrder(const QString& orderId);

protected:
    // The line memo of an imported order line.
    virtual QString importedLineMemo() const { return QStringLiteral("采购管理"); }
    // The journal line's summary before the bill number.
    virtual QString paymentLogPrefix() const { return QStringLiteral("采购支出,单号:"); }
    // The upload mark the audit leaves on the header.
    virtual QString auditedUploadMark() const { return QStringLiteral("y"); }
    void auditExtras() override;
    FinanceStamp stamp() const;
};

// ZBD: bought straight into a production department.
class DirectPurchaseLogic : public PurchaseLogic {
public:
    using PurchaseLogic::PurchaseLogic;

    QString addGoodsRefusal(bool) const override { return {}; }
    QString saveRefusal() override;
    // A department chosen by its picker.
    void setDepartment(const QString& id, const QString& name);

protected:
    void fillNewHeader() override;
    QString importedLineMemo() const override { return QStringLiteral("直拨单"); }
    QString paymentLogPrefix() const override { return QStringLiteral("直拨支出,单号:"); }
    QString auditedUploadMark() const override { return QStringLiteral("n"); }
};

// CT: goods back to the provider, paid back in cash or credited to its balance.
class PurchaseReturnLogic : public BillEditorLogic {
public:
    using BillEditorLogic::BillEditorLogic;

    static QString cashRefund() { return QStringLiteral("供应商退现款"); }
    static QString creditRefund() { return QStringLiteral("退款转入结余款"); }
    bool isCashRefund() const;
    void setRefundMode(const QString& mode);

    QString addGoodsRefusal(bool picker) const override;
    QString saveRefusal() override;

protected:
    void fillNewHeader() override;
    void fillNewLine(const QVariantMap& goods) override;
    void applyLineRules() override;
    void auditExtras() override;
};

} // namespace korvane::warehouse
