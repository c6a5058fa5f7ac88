// The unsettled-bills list TFrmXD_NoCheckBill ("取单"): the module's open and held takeaway
// bills, narrowed by seat number over the rows loaded; the chosen bill's number goes back
// to the takeaway centre. Logic: loadUnsettledBills (TakeawayBillLists).
#pragma once

#include "ui/PopWin.h"

#include <QList>
#include <QVariantMap>

class QGroupBox;
class QLineEdit;
class QTableWidget;

namespace korvane {

class TFrmXD_NoCheckBill : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    explicit TFrmXD_NoCheckBill(AppContext& ctx, QWidget* parent = nullptr);

    // Input: the caller's current bill (not excluded). Result: 'y' and the chosen number,
    // or 'n' and empty.
    QString CurrentKTSN;
    QString Result = QStringLiteral("n"), KTSN;

    QGroupBox* GroupBills = nullptr;
    QTableWidget* BillGrid = nullptr;
    QLineEdit* EdtDishCardSn = nullptr;

    const QList<QVariantMap>& loaded() const { return m_rows; }
    // The bill numbers shown now, top to bottom.
    QStringList shownBills() const;
    void EdtDishCardSnChange();
    void btnDelClick();
    void BtnExitClick() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QVariantMap> m_rows;
};

} // namespace korvane
