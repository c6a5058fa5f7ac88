// The stock-bill editor every bill kind derives from: one bill of one kind at a time, its
// header fields over the goods grid, the quick entry and the function-key row, moving
// between the open bills, saving, auditing, deleting and printing.
// Logic: BillEditorLogic (the kind's own class may derive from it).
#pragma once

#include "BillEditorLogic.h"
#include "ui/DoubleTable.h"

#include <functional>
#include <memory>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace korvane {

class DbGrid;
class FieldBinder;
struct GridColumn;

class TFrmCK_BillDetail : public TFrmPub_UntDoubleTable {
    Q_OBJECT
public:
    using LogicFactory = std::function<std::unique_ptr<warehouse::BillEditorLogic>(
        AppContext&, const warehouse::BillKind&, Dataset& header, Dataset& lines)>;

    // Without a factory the editor runs the shared logic over the kind.
    TFrmCK_BillDetail(AppContext& ctx, const warehouse::BillKind& kind, QWidget* parent = nullptr,
                      const LogicFactory& makeLogic = {});
    ~TFrmCK_BillDetail() override;

    // Set by the opener: the bill to show; empty from a menu.
    QString ShowBillID;

    Dataset qryHead;
    Dataset qryDetail;
    warehouse::BillEditorLogic& logic() { return *m_logic; }
    const warehouse::BillKind& kind() const { return m_logic->kind(); }

    QWidget* PanelHead = nullptr;
    QLineEdit* EdtBillID = nullptr;
    QLineEdit* EdtCreateDate = nullptr;
    QLineEdit* EdtOperator = nullptr;
    QLineEdit* EdtMemo = nullptr;
    QLineEdit* EdtAuditor = nullptr;
    QLineEdit* EdtAuditDate = nullptr;
    // Made by the add...Field helpers of the kinds that use them.
    QLineEdit* EdtWarehouseName = nullptr;
    QPushButton* BtnWarehouse = nullptr;
    QLineEdit* EdtProviderName = nullptr;
    QPushButton* BtnProvider = nullptr;
    QComboBox* CbBzOperator = nullptr;
    QLabel* LblSumMoney = nullptr;
    QLineEdit* EdtSumMoney = nullptr;
    QLineEdit* EdtCashMoney = nullptr;
    QLabel* ImgAudited = nullptr;
    QLabel* ImgOpen = nullptr;

    DbGrid* DBGridGoods = nullptr;
    QGroupBox* GrpQuickEntry = nullptr;
    QLineEdit* EdtGoodsText = nullptr;
    QLineEdit* EdtQuantity = nullptr;
    QLineEdit* EdtPrice = nullptr;

    QWidget* PanelKeys = nullptr;
    QPushButton* BtnAddGoods = nullptr; // F1
    QPushButton* BtnDelGoods = nullptr; // F2
    QPushButton* BtnSum = nullptr;      // F3
    QPushButton* BtnNew = nullptr;      // F4
    QPushButton* BtnDelete = nullptr;   // F5
    QPushButton* BtnSaveBill = nullptr; // F6
    QPushButton* BtnPrint = nullptr;    // F7
    QPushButton* BtnAudit = nullptr;    // F12
    QPushButton* BtnClose = nullptr;    // Esc
    QPushButton* BtnPrior = nullptr;
    QPushButton* BtnNext = nullptr;

    void BtnAddGoodsClick();
    void BtnDelGoodsClick();
    void BtnSumClick();
    void BtnNewClick();
    void BtnDeleteClick();
    virtual void BtnSaveBillClick();
    virtual void BtnPrintClick();
    void BtnPriorClick();
    void BtnNextClick();
    void BtnExitClick() override;
    virtual void BtnWarehouseClick();
    // The provider picker belongs to the kinds that buy; the frame has none.
    virtual void BtnProviderClick() {}
    void LblSumMoneyClick();
    void EdtGoodsTextEnter();
    void EdtQuantityEnter();
    virtual void EdtPriceEnter();
    void EdtCashMoneyEnter();

    // Adds the goods as a line; "该货品不存在!" when there is none. A database error is
    // logged and counts as nothing added.
    bool AddBillGoodsLine(const QString& goodsId);
    // Editable header and function keys on an open bill, all locked on an audited one.
    void RefreshBillState();

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Header fields in the order they are added, `columns` label-and-field pairs a row.
    QLineEdit* addHeaderEdit(const QString& label, const QString& field, const QString& name,
                             bool readOnly = false);
    QLineEdit* addHeaderMoney(const QString& label, const QString& field, const QString& name,
                              bool readOnly = false);
    void addWarehouseField(const QString& label);
    void addProviderField(const QString& label);
    // "业务员": the purchasing clerks' names.
    void addClerkField(const QString& label = QStringLiteral("业务员"));
    // A header field with a picker button beside it; read-only unless typed.
    QPushButton* addButtonField(const QString& label, const QString& field, QLineEdit** edit,
                                const QString& buttonName, const std::function<void()>& click,
                                bool typed = false);
    // A button of its own in the header's next slot.
    QPushButton* addHeaderButton(const QString& name, const QString& caption,
                                 const std::function<void()>& click);
    // The quick entry after a goods was typed: the quantity box takes "1" and the focus.
    virtual void quickEntryDone(bool added);
    // Another caption and key for a button of the frame; key 0 leaves it to the mouse.
    void setKey(QPushButton* button, const QString& caption, int key);
    // "应付金额" (a click derives the price of a single line) and "金额折扣".
    void addAmountFields(const QString& sumLabel = QStringLiteral("应付金额"));
    // A button in the function-key row bound to a key; kinds add theirs (F9, F11).
    QPushButton* addKeyButton(const QString& name, const QString& caption, int key,
                              const std::function<void()>& handler);
    // The goods grid's columns of the frame: purchase units and prices on the purchase
    // kinds, stock units and prices on the others. A kind with columns of its own sets them
    // in its constructor.
    QList<GridColumn> defaultLineColumns() const;
    void setLineColumns(const QList<GridColumn>& columns);
    // What the kind shows or locks beyond the frame's controls.
    virtual void refreshKindState(bool open) { Q_UNUSED(open) }
    // The report code the bill prints under.
    virtual QString reportCode() const { return kind().code; }
    // Called after the bill on screen changed (opening, previous, next, new).
    virtual void billShown() {}

    QString NewWhileEditingText = QStringLiteral("请先保存,再新增!");
    QString NoGoodsText = QStringLiteral("该货品不存在!");
    // "y": the pickers offer only the goods the head office supplies.
    QString GoodsControlFlag;
    // The goods picker lists every goods; a kind that issues from a place limits it to
    // the goods stocked in this header field's warehouse.
    QString PickerWarehouseField;
    void showBillInfo(const QString& text);

    FieldBinder* binder = nullptr;

private:
    QLineEdit* headerPair(const QString& label, const QString& name, bool readOnly);
    QPushButton* addPickedField(const QString& label, const QString& field, QLineEdit** edit,
                                void (TFrmCK_BillDetail::*click)());
    QPushButton* keyButton(const QString& name, const QString& caption, int key,
                           const std::function<void()>& handler);
    void bindKey(QPushButton* button, int key);
    void pickGoods();

    std::unique_ptr<warehouse::BillEditorLogic> m_logic;
    QGridLayout* m_head = nullptr;
    QHBoxLayout* m_keys = nullptr;
    int m_headCount = 0;
    QHash<int, std::function<void()>> m_keyHandlers;
    QHash<int, QPushButton*> m_keyButtons;
};

// How an opener shows a bill editor: the kind's open right first ("没有权限,请与系统管理员
// 联系!" without it), then the editor, modally, on the bill (empty: the first open bill).
// False when the right was refused.
bool ShowBillEditor(TFrmPub_UntLogoForm& opener, TFrmCK_BillDetail& editor,
                    const QString& billId = {});

} // namespace korvane
