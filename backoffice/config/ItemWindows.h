// The item list, the ingredients window, the special prices and the timed-price items.
#pragma once

#include "ItemListLogic.h"
#include "PriceLogic.h"
#include "ui/RightMain.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;
class FieldBinder;
class RadioGroup;

class TFrmPub_NorItem : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmPub_NorItem(AppContext& ctx, QWidget* parent = nullptr);

    ItemListLogic logic;
    QTreeWidget* tv = nullptr;
    DbGrid* DBGridWater = nullptr;
    DbGrid* DBGridMokuan = nullptr;
    QToolButton* BtnEdit = nullptr;
    QToolButton* btnSingleItem = nullptr;
    QToolButton* btnPrintItem = nullptr;
    QMenu* PrintMenu = nullptr;

    void ShowNorItemForm(const QString& mode);
    void BtnEditClick();
    void BtnSaveClick();
    void btnSingleItemClick();
    void PrintModuleList(const QString& module);
    void tvChange(QTreeWidgetItem* item);
    // Opens the report window with a code and a key.

protected:
    void FormShow() override;
    void FormClose() override;

private:
    bool m_hold = false;
};

class TFrmCY_DishNum : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCY_DishNum(AppContext& ctx, QWidget* parent = nullptr);

    IngredientsLogic logic;
    QTreeWidget* tv = nullptr;
    DbGrid* ItemGrid = nullptr;
    DbGrid* DatumGrid = nullptr;
    QGroupBox* ItemFrame = nullptr;
    QGroupBox* DatumFrame = nullptr;
    QLineEdit* EdtGoodsName = nullptr;
    QComboBox* cbUnit = nullptr;
    QLineEdit* EdtMatchNum = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* BtnExit = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QPushButton* SpeedButton2 = nullptr;
    QPushButton* SpeedButton3 = nullptr;

    void btnAddClick();
    void BtnExitClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void tvChange(QTreeWidgetItem* item);

protected:
    void FormShow() override;
    void FormClose() override;
    // Closed any way, the window posts a pending row first, as "退出" does.
    void closeEvent(QCloseEvent* event) override;

private:
    void captionRecipe();
    // Posts a pending recipe row through the save's checks; false, told, when refused.
    bool postRecipeRow();
    FieldBinder* m_binder = nullptr;
    int m_itemRow = -1;      // the item whose recipe is shown
    bool m_returning = false; // the items grid is sent back to that item
};

class TFrmPub_PushItem : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmPub_PushItem(AppContext& ctx, QWidget* parent = nullptr);

    SpecialPricesLogic logic;
    DbGrid* DataGrid = nullptr;

    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();

protected:
    void FormShow() override;
    void FormClose() override;
};

class TFrmQp_ItemDetail : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmQp_ItemDetail(AppContext& ctx, QWidget* parent = nullptr);

    TimedItemsLogic logic;
    DbGrid* DBGridEh3 = nullptr;
    DbGrid* HourGrid = nullptr;
    DbGrid* TimeGrid = nullptr;
    QLineEdit* EdtDishSN = nullptr;
    QLineEdit* EdtDishName = nullptr;
    RadioGroup* rgMode = nullptr;
    QPushButton* btnHtKeMu = nullptr;

    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    void fcShapeBtnClick(int n);
    void btnHtKeMuClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    FieldBinder* m_item = nullptr;
    FieldBinder* m_qp = nullptr;
    FieldBinder* m_last = nullptr;
};

} // namespace korvane
