// Payables ("应付款"): audited purchase and direct-delivery bills not yet paid, and the
// purchase payment ("采购付款") that spreads an amount over a provider's chosen bills.
// All on the branch.
#pragma once

#include "GuazhangCheckoutLogic.h"
#include "db/Dataset.h"

#include <QDate>
#include <QList>
#include <QSet>

namespace korvane::finance {

class PlaymentLogic {
public:
    explicit PlaymentLogic(Db& branch);

    struct Provider {
        QString id, name;
    };
    QList<Provider> providers();
    // Bills due before today, whatever their date.
    void openOverdue(const QDate& today);
    // Bills made in the dates (a provider: only theirs).
    void openPayables(const QDate& from, const QDate& to, const QString& providerId = {});

    Dataset qryBills;

private:
    Db& m_db;
};

struct PurchaseBill {
    QString billId;
    Money sumMoney, checkOutMoney;
    bool chosen = true;
    Money open() const { return sumMoney - checkOutMoney; }
};

struct PurchaseTotals {
    Money chosen;     // 单付金额
    Money prepayment; // 预付款＋退货转余额款
    Money payable() const { return chosen - prepayment; }
};

struct PaymentForm {
    QString paid; // 今支付金额 as typed
    QString checkTypeId, checkTypeName;
    QString keMuId = QStringLiteral("00020002"), keMuName = QStringLiteral("采购付款");
};

struct PaymentOutcome {
    bool ok = false;
    QString message;
    bool reload = false; // a bill or the provider changed since they were listed
};

class CsCheckoutLogic {
public:
    CsCheckoutLogic(Db& branch, FinanceWho who);

    // False: the provider is gone ("该供应商被删除,请新增供应商!"). Every open bill starts
    // chosen.
    bool open(const QString& providerId, const QString& providerName, const QDate& today);
    // The bill list as the grid shows it (Chosen 'y' for a ticked bill, after a read).
    Dataset qryBills;
    const QList<PurchaseBill>& bills() const { return m_bills; }
    // The tick is this window's own; the next read of the list shows it.
    void setChosen(const QString& billId, bool chosen);

    PurchaseTotals SumChosenPurchaseBills();
    const PurchaseTotals& totals() const { return m_totals; }
    QString documentId() const { return m_billId; }

    PaymentOutcome AllocatePurchasePayment(const PaymentForm& form, const QDateTime& now);

private:
    void listBills();

    Db& m_db;
    FinanceWho m_who;
    QString m_providerId, m_providerName, m_billId;
    QList<PurchaseBill> m_bills;
    QSet<QString> m_unchosen; // bills this window unticked
    PurchaseTotals m_totals;
};

SystemAccount PurchaseAccount(const FinanceWho& who, const QDate& today);

} // namespace korvane::finance
