// The editors of the stock bills that move goods inside the venue or out of it, and of
// the price adjustment: each a TFrmCK_BillDetail of its kind with its own header fields,
// pickers and grid.
// Logic: StockBillsLogic.
#pragma once

#include "BillEditor.h"
#include "StockBillsLogic.h"
#include "db/DatasetModel.h"

class QRadioButton;

namespace korvane {

// Stock-take ("盘点单").
class TFrmCK_GoodsPdDetail : public TFrmCK_BillDetail {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsPdDetail(AppContext& ctx, QWidget* parent = nullptr);
    warehouse::StockTakeLogic& own();

    QPushButton* btnWarehouseID = nullptr;
    QPushButton* btnChoiceCpb = nullptr;
    QPushButton* btnPrintCpdb = nullptr;

    void btnWarehouseIDClick();
    void btnChoiceCpbClick();
    void btnPrintCpdbClick();
    void LoadPlaceStockLines(const QString& place);

private:
    void placeChosen(const QString& code, const QString& name, const QString& hotelId);
};

// Requisition ("领料出库单"); the material return derives from it.
class TFrmCK_GoodsNlDetail : public TFrmCK_BillDetail {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsNlDetail(AppContext& ctx, QWidget* parent = nullptr);
    warehouse::RequisitionLogic& own();

    QLineEdit* EdtDepartmentName = nullptr;
    QPushButton* SpeedButton8 = nullptr;
    QLineEdit* EdtLinkOperator = nullptr;
    QPushButton* SpeedButton7 = nullptr;

    void BtnWarehouseClick() override;
    void SpeedButton8Click();
    void SpeedButton7Click();

protected:
    TFrmCK_GoodsNlDetail(AppContext& ctx, const QString& kind, QWidget* parent);
};

// Material return ("退料入库单").
class TFrmCK_GoodsTlDetail : public TFrmCK_GoodsNlDetail {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsTlDetail(AppContext& ctx, QWidget* parent = nullptr);
};

// Transfer between two places ("调拨单").
class TFrmCK_GoodsDbDetail : public TFrmCK_BillDetail {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsDbDetail(AppContext& ctx, QWidget* parent = nullptr);
    warehouse::TransferLogic& own();

    QLineEdit* EdtInWarehouseName = nullptr;
    QPushButton* btnWarehouseID = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton7 = nullptr;
    QPushButton* SpeedButton4 = nullptr;

    void btnWarehouseIDClick();
    void SpeedButton2Click();
    void SpeedButton7Click();
    void SpeedButton4Click();
};

// Loss ("报损单"); the consumption bill derives from it.
class TFrmCK_GoodsBsDetail : public TFrmCK_BillDetail {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsBsDetail(AppContext& ctx, QWidget* parent = nullptr);
    warehouse::LossLogic& own();

    // "报损部门": "出品部" or "仓库库位"; the loss bill only.
    QRadioButton* RbProduce = nullptr;
    QRadioButton* RbWarehouse = nullptr;
    QLineEdit* EdtLinkOperator = nullptr;
    QPushButton* SpeedButton8 = nullptr;
    QPushButton* SpeedButton7 = nullptr;

    void SpeedButton8Click();
    void SpeedButton7Click();

protected:
    TFrmCK_GoodsBsDetail(AppContext& ctx, const QString& kind, QWidget* parent);
    void billShown() override;
};

// Consumption of a production department ("消耗单").
class TFrmCK_GoodsXhDetail : public TFrmCK_GoodsBsDetail {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsXhDetail(AppContext& ctx, QWidget* parent = nullptr);
};

// Branch transfer out or in ("分店调拨单").
class TFrmCK_GoodsFdDbDetail : public TFrmCK_BillDetail {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsFdDbDetail(AppContext& ctx, QWidget* parent = nullptr);
    warehouse::BranchTransferLogic& own();

    QRadioButton* RbOut = nullptr; // "出库"
    QRadioButton* RbIn = nullptr;  // "入库"
    QPushButton* SpeedButton8 = nullptr;

    void SpeedButton8Click();
    void RgTypeClick(bool incoming);

protected:
    QString reportCode() const override { return QStringLiteral("FDDB"); }
    void billShown() override;
};

// Price adjustment ("加权价调价单").
class TFrmCK_GoodsTjDetail : public TFrmCK_BillDetail {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsTjDetail(AppContext& ctx, QWidget* parent = nullptr);

    void BtnPrintClick() override;
    void EdtPriceEnter() override;

protected:
    void quickEntryDone(bool added) override;
};

// The grid columns of the stock editors: text, and numbers with four decimals.
GridColumn textColumn(const char* field, const char* caption, bool readOnly = true);
GridColumn numberColumn(const char* field, const char* caption, bool readOnly = false);

// A kind's own logic class for the editor frame.
template <class Logic> TFrmCK_BillDetail::LogicFactory makeLogic()
{
    return [](AppContext& c, const warehouse::BillKind& k, Dataset& h, Dataset& l) {
        return std::make_unique<Logic>(c, k, h, l);
    };
}

// The pickers the stock editors share; each returns false when closed without a choice.
bool PickWarehouse(TFrmPub_UntLogoForm& owner, QString& code, QString& name);
bool PickProducePart(TFrmPub_UntLogoForm& owner, QString& code, QString& name);

} // namespace korvane
