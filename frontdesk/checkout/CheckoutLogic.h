// The checkout window's state and queries (TFrmOv_Checkout): the bill's tags, its lines
// with the timed ones priced up to BillingEnd, payments, rentals and head row, the money
// panel, the bill templates and the settlement call.
#pragma once

#include "BillTotals.h"
#include "db/Dataset.h"
#include "foundation/report/ReportEngine.h"
#include "frontdesk/rotation/PartyLock.h"

#include <QStringList>

namespace korvane {

class AppContext;

class CheckoutLogic {
public:
    // The window's datasets: tags, lines, payments, rentals and the bill head.
    CheckoutLogic(AppContext& ctx, Dataset& qryHand, Dataset& qryBuyItem, Dataset& qryCheckDetail,
                  Dataset& qryRent, Dataset& qryCheck);

    QString ktsn, tag;
    // The business day the bill belongs to: its 营业日 on the preview and the provisional bill.
    QString businessDate;
    // Where still-running timed lines stop: set at the first pricing, kept for the window.
    QString billingEndDate, billingEndTime;

    // From LoadBillTags.
    QString halls, tags, openTime, opener;
    int persons = 0;

    BillSums sums;
    BillInputs inputs;
    BillTotals totals;

    void LoadBillTags();
    // Prices the timed lines (posting their prices), then loads lines, payments and
    // rentals. Returns the messages of timed lines whose set-up is faulty.
    QStringList PriceBillLines();
    void loadBillHead();
    // SumBillLines and ComputeBillTotals over the typed inputs.
    void computeTotals();
    // Everything again (after a join or split).
    QStringList reload();

    // The bill lock again for this station (after a join or split); false when another
    // station took it meanwhile.
    bool holdBill();
    void releaseBill();

    // ReportFile/<folder>/ of the program: CY_LocalConfig.ReportFormat when it is one plain
    // folder name holding the template, else the default folder "CY" (logged).
    QString templatePath(const QString& templateName);
    // BamCheckoutBillGroup when CY_Config.isPrintByGroup is 'y' and the bill has more than
    // one tag, else BamCheckoutBill.
    QString billTemplateName();
    report::ReportData reportData() const;
    report::PreparedReport PrepareCheckoutBill(QString* usedTemplate = nullptr);
    // CY_LocalConfig.CheckPrintZs: copies of a settled bill, at least one.
    int printCopies();

    PartyLock& lock() { return m_lock; }

private:
    QString localSetting(const QString& column);

    AppContext& m_ctx;
    Dataset& m_hand;
    Dataset& m_lines;
    Dataset& m_payments;
    Dataset& m_rent;
    Dataset& m_head;
    // The head holds the panel's figures of a bill never settled, not a stored row: built
    // again for every preview, so that it shows what the panel shows.
    bool m_headProvisional = false;
    PartyLock m_lock;
};

// A folder name the report folder may hold: one plain name, no separators, no "..".
bool IsPlainFolderName(const QString& name);

} // namespace korvane
