// The bill finder: lines of stock bills of every kind by date and conditions, and the
// printout of a chosen bill. Logic: BillFinderLogic.
#pragma once

#include "BillFinderLogic.h"
#include "ui/RightMain.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace korvane {

class DbGrid;

class TFrmCK_BillFind : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCK_BillFind(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryBill;
    warehouse::BillFinderLogic logic;
    QDateEdit *dtpStart = nullptr, *dtpEnd = nullptr;
    QLineEdit *EdtGoods = nullptr, *EdtAuditor = nullptr, *EdtYsBillID = nullptr,
              *EdtBillID = nullptr;
    QComboBox *CmbGoodsType = nullptr, *CmbProvider = nullptr, *CmbProducePart = nullptr,
              *CmbStatus = nullptr, *CmbKind = nullptr;
    QToolButton *btnQuery = nullptr, *btnDetail = nullptr, *btnReset = nullptr;
    DbGrid* BillGrid = nullptr;

    warehouse::BillFindConditions conditions() const;
    void btnQueryClick();
    void btnDetailClick();
    void btnResetClick();

protected:
    void FormShow() override;
};

} // namespace korvane
