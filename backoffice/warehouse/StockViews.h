// The stock windows: alerts, stock by goods and by warehouse, and the production-
// department cost run. Logic: StockViewsLogic, CostRunLogic (StockViewsLogic.h).
#pragma once

#include "StockViewsLogic.h"
#include "ui/LogoForm.h"
#include "ui/RightMain.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;

class TFrmCK_StockpileAlert : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCK_StockpileAlert(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryUpper, qryLower;
    warehouse::StockViewsLogic logic;
    DbGrid* UpperGrid = nullptr;
    DbGrid* LowerGrid = nullptr;
    QToolButton *btnDetail = nullptr, *btnExport = nullptr, *btnPrint = nullptr;

    // The grid of the page shown.
    DbGrid* shownGrid() const;
    void btnDetailClick();
    void btnPrintClick();

protected:
    void FormShow() override;
};

// What both stock windows share: the filter boxes over the grid, the distribution dialog
// of the current goods, export and print, and the consumption run at opening.
class StockListWindow : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    StockListWindow(AppContext& ctx, const QString& page, const QString& treeTitle,
                    QWidget* parent);

    Dataset qryStock;
    warehouse::StockViewsLogic logic;
    QTreeWidget* Tv = nullptr;
    QLineEdit *EdtCode = nullptr, *EdtName = nullptr;
    DbGrid* StockGrid = nullptr;
    QToolButton *btnDetail = nullptr, *btnExport = nullptr, *btnPrint = nullptr;
    // The chosen node's name, for the print title.
    QString NodeName;

    void applyFilter();
    void btnDetailClick();
    // Shows "核算失败!" with the driver's text when the run failed.
    void bringStockUpToDate(bool recount);

protected:
    virtual void TvChange(QTreeWidgetItem* item) = 0;
};

class TFrmCK_Stockpile : public StockListWindow {
    Q_OBJECT
public:
    explicit TFrmCK_Stockpile(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void FormShow() override;
    void TvChange(QTreeWidgetItem* item) override;
};

class TFrmCK_StockpileByWarehouse : public StockListWindow {
    Q_OBJECT
public:
    explicit TFrmCK_StockpileByWarehouse(AppContext& ctx, QWidget* parent = nullptr);

protected:
    void FormShow() override;
    void TvChange(QTreeWidgetItem* item) override;
};

class TFrmCK_CheckCpbChengBen : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCK_CheckCpbChengBen(AppContext& ctx, QWidget* parent = nullptr);

    warehouse::CostRunLogic logic;
    QDateEdit *dtpStart = nullptr, *dtpEnd = nullptr;
    QPushButton *BtnOk = nullptr, *BtnExit = nullptr;

    void BtnOkClick();

protected:
    void FormShow() override;
};

} // namespace korvane
