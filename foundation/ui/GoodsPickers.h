// Pickers of a warehouse, a goods item and a goods type, and the view of one goods
// item's stock per warehouse. An empty result code after the dialog means no choice.
#pragma once

#include "EmployeePicker.h"
#include "GoodsPickersLogic.h"
#include "PopWin.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;

class TFrmCK_WarehouseChoice : public OrgTreePicker {
    Q_OBJECT
public:
    explicit TFrmCK_WarehouseChoice(AppContext& ctx, QWidget* parent = nullptr);

    QString WarehouseID, WarehouseName;

protected:
    QList<OrgNode> loadTree(const QString& operatorHotelId) override;
    bool take(const QString& helpCode, const QString& node) override;
    void clearResult() override;

private:
    GoodsPickersLogic m_logic;
};

class TFrmCK_GoodsChoice : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsChoice(AppContext& ctx, QWidget* parent = nullptr);

    // Inputs: mode "0", "PL" (no bar-goods root) or "d" (all goods whatever the
    // warehouse); control flag "y" for head-office goods only; the warehouse, empty for
    // all warehouses.
    QString Mode = QStringLiteral("0");
    QString ControlFlag;
    QString InWarehouseID, InWarehouseName;
    // Result
    QString GoodsID, GoodsName, UnitID;

    QTreeWidget* TvType = nullptr;
    QLineEdit* EdtGoodsID = nullptr;
    QLineEdit* EdtGoodsName = nullptr;
    QLineEdit* EdtWarehouse = nullptr;
    QPushButton* BtnWarehouse = nullptr;
    QLineEdit* EdtPinyinma = nullptr;
    DbGrid* GoodsGrid = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnExit = nullptr;
    Dataset qryGoods;

    // Rows of qryGoods the filter shows, in order.
    QList<int> visibleRows() const;
    QString currentType() const { return m_type; }

    void TvTypeChange(QTreeWidgetItem* item);
    void BtnWarehouseClick();
    void LoadGoods();
    void BtnOkClick();
    void BtnExitClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter(const QString& field, const QString& text);

    GoodsPickersLogic m_logic;
    QString m_type;
    QString m_filterField, m_filterText;
};

class TFrmCK_GoodsChoiceByPinYingMa : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsChoiceByPinYingMa(AppContext& ctx, QWidget* parent = nullptr);

    // Input: the text typed in the caller's goods edit; it stays the result on Esc.
    QString GoodsID;
    QString ControlFlag;

    DbGrid* GoodsGrid = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    Dataset qryGoods;

    void BtnOkClick();
    void BtnCancelClick();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    GoodsPickersLogic m_logic;
};

class TFrmCK_GoodsTypeChoice : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsTypeChoice(AppContext& ctx, QWidget* parent = nullptr);

    // Input: "CK" hides the bar-goods types.
    QString Mode;
    QString GoodsTypeID, GoodsTypeName;

    QTreeWidget* Tv = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnExit = nullptr;

    void TvChange(QTreeWidgetItem* item);
    void BtnOkClick();
    void BtnExitClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    GoodsPickersLogic m_logic;
};

class TFrmCK_GoodsByGoodsID : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    explicit TFrmCK_GoodsByGoodsID(AppContext& ctx, QWidget* parent = nullptr);

    QString GoodsID;

    DbGrid* StockGrid = nullptr;
    Dataset qryStock;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    GoodsPickersLogic m_logic;
};

// Fills a tree widget with goods-type nodes (code in Qt::UserRole).
void fillGoodsTypeTree(QTreeWidget* tree, const QList<GoodsTypeNode>& nodes);

} // namespace korvane
