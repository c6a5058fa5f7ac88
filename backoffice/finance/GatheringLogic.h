// Credit-customer receivables ("应收款"): the customers, their open charges and the
// receipts, all on the head office, and the charge added by hand ("挂帐客户记帐").
#pragma once

#include "GuazhangCheckoutLogic.h"
#include "db/Dataset.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace korvane::finance {

struct CreditCustomer {
    QString wldwId, unitName;
};

class GatheringLogic {
public:
    explicit GatheringLogic(Db& headOffice);

    // The back office's credit customers of the operator's branch, by key, named ones only.
    QList<CreditCustomer> customers(const QString& hotelId);
    // Open charges in the dates (a customer: only theirs), by customer.
    void openCharges(const QDate& from, const QDate& to, const QString& wldwId = {});
    // Receipts in the dates (a customer: only theirs).
    void openReceipts(const QDate& from, const QDate& to, const QString& wldwId = {});
    // The charges a receipt settled.
    void openSettled(const QString& receiptKey);

    Dataset qryCharges, qryReceipts, qrySettled;

private:
    Db& m_ho;
};

// Payment kinds the receipt and payment windows offer, subjects and summaries: id, name.
QList<QPair<QString, QString>> PaymentKinds(Db& branch);
QList<QPair<QString, QString>> Subjects(Db& branch);
QList<QPair<QString, QString>> Summaries(Db& branch);
// The credit customers a charge may be added to, by name: id, name.
QList<QPair<QString, QString>> ChargeableCustomers(Db& headOffice);

struct ManualCharge {
    QString wldwId;
    QString amount; // as typed; blank counts as 0
    QString originalNo, memo;
    QString businessDate, shiftName;
};

struct ChargeOutcome {
    bool ok = false;
    QString message;
    QString key, cksn;
};

// The charge and the customer's total in one head-office transaction; the key and the
// bill number keep their forms (HotelID + HHmmsszzz, yyyymmdd + HHmmss) and are free.
ChargeOutcome AddCreditCharge(Db& headOffice, const FinanceWho& who, const ManualCharge& charge,
                              const QDateTime& now);

} // namespace korvane::finance
