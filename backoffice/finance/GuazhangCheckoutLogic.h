// A receipt from one credit customer spread over the customer's chosen open charges
// ("挂帐客户结算"). The charges, the customer and the receipt's ledger row live on the head
// office, the cash posting on the branch: they book through the two-database card posting.
#pragma once

#include "AccountPosting.h"
#include "db/Dataset.h"
#include "db/Money.h"
#include "services/CardPosting.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace korvane {
class Db;
}

namespace korvane::finance {

// An amount spread over a list: each chosen item settled in full while what is left covers
// it, the first it cannot cover in part, and there the walk stops.
struct SpreadItem {
    Money open;
    bool chosen = true;
};
struct SpreadStep {
    int index = 0;
    Money portion; // what the item receives
    bool full = false;
};
QList<SpreadStep> SpreadOverItems(const QList<SpreadItem>& items, Money available);

// Who writes, where, and from which station.
struct FinanceWho {
    QString hotelId, hotelName, operatorName, station;
};

struct CreditCharge {
    QString key; // CardOpLsh
    QString cksn;
    Money cardValue, gzCheckMoney;
    bool chosen = true;
    QString accountId, gzCheckDate, gzCheckOperator;
    Money open() const { return cardValue + gzCheckMoney; }
};

struct CreditTotals {
    Money chosen;     // 单收金额
    Money prepayment; // 预收款
    Money receivable() const { return chosen - prepayment; }
};

struct ReceiptForm {
    QString received; // 今实收金额 as typed
    QString checkTypeId, checkTypeName;
    QString keMuId = QStringLiteral("00010010"), keMuName = QStringLiteral("挂帐结算");
    QString zhaiYaoId, zhaiYaoName;
};

struct ReceiptOutcome {
    bool ok = false;
    QString message;
    bool reload = false; // the charges changed since they were listed
    PostingStatus status = PostingStatus::Failed;
    QString key, cksn;
    Money settled;
};

class GuazhangCheckoutLogic {
public:
    GuazhangCheckoutLogic(Db& branch, Db& headOffice, FinanceWho who);

    // Lists the customer's open charges, all chosen, and reads the prepayment.
    void open(const QString& wldwId, const QString& name, const QDateTime& now);
    void reload();
    // The charge list as the grid shows it (Chosen 'y' for a ticked charge, after a read).
    Dataset qryCharges;
    const QList<CreditCharge>& charges() const { return m_charges; }
    // The tick is this window's own; the next read of the list shows it.
    void setChosen(const QString& chargeKey, bool chosen);

    // SumChosenCreditBills: the charges read again, summed over the chosen ones.
    CreditTotals SumChosenCreditBills();
    const CreditTotals& totals() const { return m_totals; }
    QString receiptNumber() const { return m_cksn; }
    QString receiptKey() const { return m_key; }

    ReceiptOutcome AllocateCreditReceipt(const ReceiptForm& form, const QDateTime& now);

    CardPosting& posting() { return m_posting; }

private:
    void listCharges();
    QString freeReceiptKey(const QDateTime& at) const;
    QString drawReceiptNumber(const QDateTime& at) const;
    ReceiptOutcome postOnce(const ReceiptForm& form, Money received, const QDateTime& now,
                            bool& numberTaken);

    Db& m_branch;
    Db& m_ho;
    FinanceWho m_who;
    QString m_wldwId, m_name;
    QList<CreditCharge> m_charges;
    QSet<QString> m_unchosen;  // keys of the charges this window unticked
    QSet<QString> m_spentKeys; // receipt keys a posting found taken
    CreditTotals m_totals;
    QString m_key, m_cksn;
    CardPosting m_posting;
};

// The branch's daily counter that numbers credit receipts (branch + yymmdd + number).
extern const QString ReceiptSerialCode;

// Takes the number of a credit charge (XF) or receipt (CZ) for the ledger row of `key`, in
// the caller's head-office transaction; false when another row holds it (a station that
// drew it in the same second): the caller draws again.
bool ClaimCreditNumber(Db& headOffice, const QString& opTypeFlag, const QString& cksn,
                       const QString& key);
// A charge or receipt carries the number, or it was taken.
bool CreditNumberTaken(Db& headOffice, const QString& opTypeFlag, const QString& cksn);

// The branch's GuaZhang account as the first receipt creates it.
SystemAccount GuaZhangAccount(const FinanceWho& who, const QDate& today);

} // namespace korvane::finance
