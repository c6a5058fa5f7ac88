// The bar's replenishment requests: the list TFrmCK_WaterGoodsRq (前台补货申请) and the
// bill TFrmCK_WaterGoodsRqDetail (吧台补货申请单), which works on the list's heads.
// Logic: BarRequestLogic.
#pragma once

#include "BarRequestLogic.h"
#include "ui/DoubleTable.h"
#include "ui/RightMain.h"

#include <QAbstractItemView>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace korvane {

class DbGrid;

class TFrmCK_WaterGoodsRq : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCK_WaterGoodsRq(AppContext& ctx, QWidget* parent = nullptr);

    Dataset qryList, qryLines;
    DbGrid* ListGrid = nullptr;
    QToolButton *BtnQuery = nullptr, *BtnPrint = nullptr;

    BarRequestLogic& logic() { return m_logic; }
    // Opens the bill in mode "add" or "mod".
    void OpenBill(const QString& mode);
    void DeleteRequest();
    void PrintRequest();
    void QueryRequests();

protected:
    void FormShow() override;

private:
    BarRequestLogic m_logic;
};

class TFrmCK_WaterGoodsRqDetail : public TFrmPub_UntDoubleTable {
    Q_OBJECT
public:
    TFrmCK_WaterGoodsRqDetail(AppContext& ctx, BarRequestLogic& logic, Dataset& head,
                              Dataset& lines, QWidget* parent = nullptr);

    // "add" or "mod", set before showing.
    QString Mode = QStringLiteral("mod");

    QLineEdit *EdtBillID = nullptr, *EdtCreateDate = nullptr, *EdtCreateTime = nullptr,
              *EdtOperator = nullptr, *EdtProviderName = nullptr, *EdtInWarehouseName = nullptr,
              *EdtYsBillID = nullptr, *EdtMemo = nullptr, *EdtGoodsID = nullptr,
              *EdtRealNumber = nullptr;
    QLabel* LabAudit = nullptr;
    DbGrid* LineGrid = nullptr;
    QPushButton *BtnAddGoods = nullptr, *BtnDelGoods = nullptr, *BtnNew = nullptr,
                *BtnDelete = nullptr, *BtnSaveBill = nullptr, *BtnPrintBill = nullptr,
                *BtnPrior = nullptr, *BtnNext = nullptr;

    void BtnAddGoodsClick();
    void QuickInput();
    void QuantityInput();
    void BtnDelGoodsClick();
    void BtnNewClick();
    void BtnDeleteClick();
    void BtnSaveClick();
    void BtnPrintClick();
    void Move(bool next);
    void ApplyEditState();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showHead();
    void headEdited(const char* field, const QString& value);
    void addGoods(const QString& goodsId);
    // Writes pending line and head edits; false, with the refusal shown, when they stay.
    bool postPending();
    BarRequestLogic& m_logic;
    Dataset& m_head;
    Dataset& m_lines;
    bool m_showing = false;
    QAbstractItemView::EditTriggers m_lineEditTriggers;
};

} // namespace korvane
