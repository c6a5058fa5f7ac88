// The goods catalogue's windows: the goods-type tree, the goods list and its editor, and
// the setup window of warehouses, units, recipe-unit conversions and provider types.
// Logic: GoodsCatalogLogic (GoodsMasterLogic.h).
#pragma once

#include "GoodsMasterLogic.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

// Forward declarations are enough because this header uses the Qt widgets only through pointers.
// Sources that call their methods must include the Qt headers themselves.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

namespace korvane {

// These names belong to korvane, whereas the Qt classes above are global. Moved outside the
// namespace, the declarations would name different types and the members below would not compile.
class DbGrid;
class FieldBinder;
class RadioGroup;

class TFrmCK_GoodsType : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsType(AppContext& ctx, QWidget* parent = nullptr);

    // This window owns its dataset, unlike the goods list and its editor, which hold references to
    // one that lives elsewhere.
    Dataset qryType;
    warehouse::GoodsCatalogLogic logic;
    QTreeWidget* Tv = nullptr;
    QLineEdit* EdtGoodsTypeID = nullptr;
    QLineEdit* EdtGoodsTypeName = nullptr;
    QLineEdit* EdtHpHlpCode = nullptr;
    QCheckBox* EdtTypeFlag = nullptr;
    QToolButton* btnAddParent = nullptr;
    QToolButton* btnAddChild = nullptr;

    void LoadGoodsTypeTree();
    void TvChange(QTreeWidgetItem* item);
    void btnAddParentClick();
    void btnAddChildClick();
    void BtnSaveClick();
    void btnDelClick();

protected:
    void FormShow() override;

private:
    void addType(const QString& parent);
    void showFlagBox();
    FieldBinder* m_binder = nullptr;
};

// The goods query is a reference member, so it must be bound in the constructor, cannot be
// switched later, and has to outlive the window.
class TFrmCK_GoodsDefine : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsDefine(AppContext& ctx, QWidget* parent = nullptr);

    // The warehouse data module's goods query, shared with the editor.
    Dataset& qryGoods;
    warehouse::GoodsCatalogLogic logic;
    QTreeWidget* Tv = nullptr;
    QLineEdit* EdtCode = nullptr;
    QLineEdit* EdtName = nullptr;
    DbGrid* GoodsGrid = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnPrint = nullptr;

    void LoadGoodsTypeTree();
    void ShowGoodsInfoFrom(const QString& mode);
    void TvChange(QTreeWidgetItem* item);
    void btnAddClick();
    void btnEditClick();
    void btnDelClick();
    // Rows the two filter boxes leave shown.
    QList<int> visibleRows() const;

protected:
    void FormShow() override;

private:
    void applyFilter();
    QString m_type;
};

class TFrmCK_GoodsDefineDetail : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    // Edits the current row of `goods` ("mod") or a new one ("add").
    TFrmCK_GoodsDefineDetail(AppContext& ctx, Dataset& goods, QWidget* parent = nullptr);

    // The constructor takes no mode, so a window starts out as "add". To edit the current row, a
    // caller must set "mod" after construction and before the window is shown.
    QString Mode = QStringLiteral("add");
    // Changes made here act directly on the caller's dataset, including its current row and edit
    // state. The caller must keep it alive as long as the editor exists.
    Dataset& qryGoods;
    warehouse::GoodsCatalogLogic logic;
    QLineEdit* EdtGoodsID = nullptr;
    QLineEdit* EdtGoodsName = nullptr;
    QLineEdit* EdtGoodsTypeName = nullptr;
    QPushButton* BtnGoodsType = nullptr;
    QComboBox* EdtInUnitID = nullptr;
    QComboBox* EdtUnitID = nullptr;
    QLineEdit* EdtInToKcBL = nullptr;
    QLineEdit* Edtpinyinma = nullptr;
    QPushButton* BtnPinyin = nullptr;
    QLineEdit* EdtPrice = nullptr;
    QLineEdit* EdtChengBen = nullptr;
    QLineEdit* EdtLowerNumber = nullptr;
    QLineEdit* EdtHighNumber = nullptr;
    QLineEdit* EdtUsefulLife = nullptr;
    QLineEdit* EdtWasteRate = nullptr;
    QLineEdit* EdtNowAvgPrice = nullptr;
    // Read-only: the purchase and sale figures the postings keep.
    QLineEdit* EdtNowBuyPrice = nullptr;
    QLineEdit* EdtHighPrice = nullptr;
    QLineEdit* EdtLowerPrice = nullptr;
    QLineEdit* EdtNowSalePrice = nullptr;
    RadioGroup* EdtisStop = nullptr;
    QCheckBox* EdtisZdControl = nullptr;
    QLineEdit* EdtMemo = nullptr;
    QLabel* ImgGoods = nullptr;
    QPushButton* BtnLoadImg = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* BtnPrior = nullptr;
    QPushButton* BtnNext = nullptr;

    void BtnGoodsTypeClick();
    void BtnPinyinClick();
    // Loads a JPEG file as the goods picture, stored at the next save.
    bool loadPicture(const QString& file);
    void BtnSaveClick();
    void btnDelClick();
    void btnAddClick();
    void BtnPriorClick();
    void BtnNextClick();

protected:
    void FormShow() override;
    // Of the windows in this header, only this one overrides FormClose as well as FormShow.
    void FormClose() override;

private:
    void remember();
    void showPicture();
    FieldBinder* m_binder = nullptr;
    QString m_code, m_name;
    QByteArray m_picture;
};

class TFrmCK_Other : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCK_Other(AppContext& ctx, QWidget* parent = nullptr);

    // C++ destroys these members before the QWidget base deletes its child widgets. A child that
    // still exists at that point must not touch the datasets in its destructor.
    Dataset qryWarehouse, qryUnit, qryTransform, qryProviderType;
    warehouse::GoodsCatalogLogic logic;
    QTreeWidget* TvWarehouse = nullptr;
    QLineEdit* EdtWarehouseID = nullptr;
    QLineEdit* EdtWarehouseName = nullptr;
    QLineEdit* EdtPlace = nullptr;
    QLineEdit* EdtCkHlpCode = nullptr;
    QCheckBox* EdtisStop = nullptr;
    DbGrid* UnitGrid = nullptr;
    DbGrid* TransformGrid = nullptr;
    DbGrid* ProviderTypeGrid = nullptr;
    QComboBox* EdtLargeUnit = nullptr;
    QComboBox* EdtSmallUnit = nullptr;

    void LoadWarehouseTree();
    void TvWarehouseChange(QTreeWidgetItem* item);
    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    // The company the chosen node belongs to.
    QString selectedHotel() const { return m_hotel; }

protected:
    void FormShow() override;

private:
    void saveWarehouse();
    // A FieldBinder is built on a single dataset, so boxes that show fields of two datasets need
    // two binders.
    FieldBinder* m_binder = nullptr;
    FieldBinder* m_unitsBinder = nullptr;
    // Both start empty, so selectedHotel() returns an empty string until a value has been
    // assigned.
    QString m_hotel, m_warehouse;
};

} // namespace korvane
