// The settled-bill lookup TFrmXD_GetCheckBill ("查单"): this operator's settled takeaway
// bills of the business date, any settled bill of the module by its checkout number, and
// the lines of the bill under the cursor; the chosen bill goes back to the takeaway
// centre for a new checkout, one of another operator or date only after the approval
// "ReCheckout". Logic: SettledBillLookup (TakeawayBillLists).
#pragma once

#include "TakeawayBillLists.h"
#include "ui/LogoForm.h"

#include <QList>
#include <QVariantMap>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace korvane {

class TFrmXD_GetCheckBill : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmXD_GetCheckBill(AppContext& ctx, QWidget* parent = nullptr);

    // Input: the caller's business date. Result: 'y' and the chosen bill's KTSN, or 'n'.
    QString BusinessDate;
    QString Result = QStringLiteral("n"), KTSN;

    QPushButton *BtnOK = nullptr, *BtnExit = nullptr;
    QLineEdit* EdtCKSN = nullptr;
    QGroupBox *GroupBills = nullptr, *GroupLines = nullptr;
    QTableWidget *billGrid = nullptr, *lineGrid = nullptr;

    const QList<QVariantMap>& bills() const { return m_bills; }
    void EdtCKSNEnter();
    void BtnOKClick();
    void BtnExitClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBills(QList<QVariantMap> bills);
    void showLinesOf(int row);

    std::unique_ptr<SettledBillLookup> m_lookup;
    QList<QVariantMap> m_bills;
    bool m_loading = false;
};

} // namespace korvane
