// The item chooser, the price-by-unit chooser and the production-department picker. Each
// is created by its caller, given its inputs, shown modally and read afterwards; an empty
// result means the operator gave up.
#pragma once

#include "ItemChooserLogic.h"
#include "ui/LogoForm.h"

#include <memory>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;

class TFrmCY_DishChoice : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCY_DishChoice(AppContext& ctx, QWidget* parent = nullptr);
    ~TFrmCY_DishChoice() override;

    // Inputs.
    QString Purpose;
    QString MokuanID; // also the module of the chosen row afterwards
    // Results.
    QString ItemID, ItemName, UnitID, ItemTypeFlg;
    double ItemPrice = 0;

    QTreeWidget* tv = nullptr;
    DbGrid* DataGrid = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnPrv = nullptr;

    ItemChooserLogic* logic() const { return m_logic.get(); }
    void BtnOkClick();
    void BtnCancelClick();
    void tvChange(QTreeWidgetItem* item);

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<ItemChooserLogic> m_logic;
};

class TFrmCY_BuyPriceByUnit : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCY_BuyPriceByUnit(AppContext& ctx, QWidget* parent = nullptr);

    // Inputs.
    QString MokuanID, DishSN, DishTypeFlag, DishName;
    // Results.
    QString UnitID;
    Money ChengBen, Price;

    Dataset qryPrice;
    DbGrid* DataGrid = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* btnArrUp = nullptr;
    QPushButton* btnArrDown = nullptr;

    void FormShow();
    void BtnOkClick();
    void BtnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppContext& m_ctx;
};

class TFrmCY_ChoiceProducePart : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCY_ChoiceProducePart(AppContext& ctx, QWidget* parent = nullptr);

    QString ProducePartID, ProducePartName;

    Dataset qryProducePart;
    DbGrid* DataGrid = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnClose = nullptr;

    void BtnOkClick();
    void BtnCloseClick();

protected:
    void FormShow() override;
};

} // namespace korvane
