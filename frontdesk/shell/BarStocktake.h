// The bar stocktake TFrmCK_WaterPdDetail (吧台仓库盘点): a count sheet of every goods the
// bar warehouse holds, stored with its head on save. Logic: BarStocktakeLogic.
#pragma once

#include "BarRequestLogic.h"
#include "ui/DoubleTable.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace korvane {

class StocktakeModel;

class TFrmCK_WaterPdDetail : public TFrmPub_UntDoubleTable {
    Q_OBJECT
public:
    explicit TFrmCK_WaterPdDetail(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmCK_WaterPdDetail() override;

    QLineEdit *EdtBillID = nullptr, *EdtCreateDate = nullptr, *EdtOperator = nullptr,
              *EdtWarehouseName = nullptr, *EdtYsBillID = nullptr, *EdtMemo = nullptr;
    QTableView* LineGrid = nullptr;
    QPushButton *BtnDelete = nullptr, *BtnSaveBill = nullptr, *BtnPrint = nullptr,
                *BtnQuit = nullptr;

    BarStocktakeLogic& logic() { return m_logic; }
    void BtnDeleteClick();
    void BtnSaveClick();
    void BtnPrintClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    BarStocktakeLogic m_logic;
    StocktakeModel* m_model = nullptr;
};

} // namespace korvane
