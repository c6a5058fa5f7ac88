// What the ticket-office checkout window (TFrmXD_Checkout) holds and reads: the bill's
// lines, head row, tag row and stored payments, one row per payment-kind button, the
// received money and the cash row, the audited kinds' limits, the bill template and the
// drawer. The window holds no SQL; the posting reads this state.
#pragma once

#include "db/Dataset.h"
#include "foundation/report/ReportEngine.h"

#include <QList>
#include <QString>
#include <functional>

namespace korvane {

class AppContext;

// One button of the payment-kind group; every value text, as the posting reads it.
struct PaymentRow {
    QString CheckTypeID, CheckTypeName;
    QString Amount; // in the kind's own currency, two decimals; empty: not used
    QString KeyOperator, VipType, VipID;
    QString VipPriorValue = QStringLiteral("0");
    QString CardCharge = QStringLiteral("0");
    QString BillJiFen = QStringLiteral("0");
    QString AttachVipID;
    Money toRmbRate; // CW_CheckoutType.ToRmbRate (0: amounts taken as they are)
    // A kind stopped since the payment was stored: its button exists for this bill only.
    bool storedOnly = false;

    bool used() const { return !Amount.isEmpty(); }
    // The amount in money of the bill.
    Money value() const;
};

// What LoadBill sums over the live lines.
struct XdBillSums {
    Money itemMoney, goodsMoney, cost, given, discountBase, couponBase, pointsBase;
};

class XdCheckoutLogic {
public:
    explicit XdCheckoutLogic(AppContext& ctx);

    QString BillKey;
    Dataset qryBuyItem, qryCheck, qryOpenDisk, qryCheckDetail;
    QList<PaymentRow> PaymentTable;
    XdBillSums sums;
    QString TagNo;
    Money deposit;
    QStringList usedKindNames;

    // The buttons: CW_CheckoutType rows in use, not the rooms' and not count cards.
    void LoadPaymentKinds();
    // The lines and the head row (put in edit state, a new one when missing).
    void LoadBill();
    // The tag row and the stored payments. A stored kind without a button gets one for
    // this bill. False when a card payment needs the head office and it cannot be reached.
    bool LoadPayments();

    int rowOf(const QString& kind) const;
    Money receivedMoney() const;
    Money PaidInOtherKinds(const QString& kind) const;
    // What is still due after the payments of the other kinds, in the kind's currency: the
    // number pad's proposal. The kind's own amount is what the pad replaces.
    Money unpaidIn(const QString& kind, Money due) const;
    // The cash row takes what the other kinds leave of the received money; false when the
    // bill has no cash button.
    bool RecalcCash(Money received, const QString& cashier);
    // Amount 0 removes the kind.
    void record(int row, Money amount, const QString& keyOperator);
    // After a part in another kind, cash in use holds what is still due (nothing: removed),
    // so a settle never pays change out of a card. Returns the cash row, -1 when untouched.
    int cashTakesTheRest(Money due, const QString& cashier);
    // A room payment keeps the room as card kind, its account as number and the guest
    // bill as attached number.
    void recordRoom(int row, Money amount, const QString& keyOperator, const QString& roomId,
                    const QString& gktsn, const QString& ktsn);
    void ClearPayments();

    // The logged-in operator's isKeyAudit holds a value other than 'n' (empty is 'n').
    bool operatorApprovesHimself() const;
    // "QianDan", "JinLiCan", "PaoDan": whether the operator needs an approval for the kind.
    bool needsApproval(const QString& kind);
    // The kind's message when the amount exceeds the due less the other kinds, else empty.
    QString auditedLimitMessage(const QString& kind, Money amount, Money due) const;

    // Settings of this machine's CY_LocalConfig row and of the module's CY_Config row.
    QString localSetting(const QString& column);
    QString moduleSetting(const QString& column);

    // ReportFile/<ReportFormat>/XmbCheckoutBill.kvr; a setting that is not one plain
    // folder name holding the template falls back to the 75 mm folder (logged).
    QString templatePath();
    report::ReportData reportData() const;
    report::PreparedReport prepareBill(QString* usedTemplate = nullptr);
    // CheckPrintZs: empty, 1 or less print once.
    int printCopies();

    // fromButton: "y" from the drawer button, "n" after a settle. The message is set when
    // the drawer did not open and the operator is to be told.
    bool OpenCashDrawer(bool fromButton, QString* message);
    std::function<bool(const QString&)> drawerLauncher; // tests put a recorder here

private:
    AppContext& m_ctx;
};

} // namespace korvane
