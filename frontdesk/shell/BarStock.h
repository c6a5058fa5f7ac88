// The bar's read-only windows: the stock of this computer's bar warehouse
// (TFrmCK_StockpileByWater, 食品库存) and the bar goods sold on hand-tags
// (TFrmPub_KuCunItemSaleFx). Logic: BarStockLogic, BarSalesLogic.
#pragma once

#include "BarRequestLogic.h"
#include "BarStockLogic.h"
#include "ui/RightMain.h"

class QButtonGroup;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

namespace korvane {

class DbGrid;
class TCodeEdMlt;

// The HTML a printed grid is made of: centred title lines over the rows as shown.
QString gridPrintHtml(QTableView* grid, const QStringList& titleLines);

class TFrmCK_StockpileByWater : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCK_StockpileByWater(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryStock;
    QLabel* LabHeader = nullptr;
    QTreeWidget* tvType = nullptr;
    DbGrid* StockGrid = nullptr;
    QToolButton *BtnGoodsStock = nullptr, *BtnExport = nullptr, *BtnPrint = nullptr;
    QString CurrentTypeName;

    void tvChange(QTreeWidgetItem* item);
    void BtnGoodsStockClick();
    void BtnPrintClick();
    // The print's title lines.
    QStringList printTitle() const;

protected:
    void FormShow() override;

private:
    BarStockLogic m_logic;
    MachineBar m_bar;
};

class TFrmPub_KuCunItemSaleFx : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmPub_KuCunItemSaleFx(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qrySum, qryDetail, qryBar;
    QDateEdit *DtpStart = nullptr, *DtpEnd = nullptr;
    QLineEdit* EdtOperator = nullptr;
    TCodeEdMlt* EdtRoomType = nullptr;
    QButtonGroup* rgCheckout = nullptr;
    DbGrid *SumGrid = nullptr, *DetailGrid = nullptr;
    QToolButton *BtnQuery = nullptr, *BtnPrint = nullptr, *BtnExport = nullptr;

    void BtnQueryClick();
    void BtnPrintClick();
    void BtnExportClick();

protected:
    void FormShow() override;

private:
    BarSalesLogic m_logic;
};

} // namespace korvane
