// What happens to an asset after its card: the change and reduction lists with their
// editors, and the depreciation results window. Logic: AssetsLogic (AssetBills),
// Depreciation.
#pragma once

#include "AssetWidgets.h"
#include "AssetsLogic.h"
#include "ui/PopWin.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class DbGrid;
class FieldBinder;

// AssetListWindow wires the buttons and leaves three handlers pure virtual, so this class has to
// override add, delete and edit before it can be created. Query, print and export come from the
// frame.
class TFrmZc_Change : public AssetListWindow {
    Q_OBJECT
public:
    explicit TFrmZc_Change(AppContext& ctx, QWidget* parent = nullptr);
    AssetBills logic;
    void btnAddClick() override;
    void btnDelClick() override;
    void btnEditClick() override;

protected:
    void FormShow() override;
};

// Mirrors TFrmZc_Change member for member, so behaviour both lists should share belongs in
// AssetListWindow rather than in each of them.
class TFrmZc_Reduce : public AssetListWindow {
    Q_OBJECT
public:
    explicit TFrmZc_Reduce(AppContext& ctx, QWidget* parent = nullptr);
    AssetBills logic;
    void btnAddClick() override;
    void btnDelClick() override;
    void btnEditClick() override;

protected:
    void FormShow() override;
};

// What the two bill editors share: the bill of the list's query, the asset picker, 删除.
class AssetBillEditor : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    AssetBillEditor(AppContext& ctx, Dataset& bill, const QString& mode, QWidget* parent);

    QString Mode;
    // A reference: the editor works on the very dataset its caller passes, not on a copy, so that
    // dataset must outlive the window.
    Dataset& bill;
    AssetBills logic;
    QLineEdit *EdtOpLsh = nullptr, *EdtZcName = nullptr, *EdtHandler = nullptr, *EdtMemo = nullptr;
    QDateEdit* EdtDate = nullptr;
    QPushButton* BtnZc = nullptr;

    void BtnZcClick();
    void btnDelClick();
    // Pure virtual, so this class cannot be created by itself. Each editor brings its own save,
    // while picking an asset and deleting are declared once here.
    virtual void BtnSaveClick() = 0;

protected:
    void FormClose() override;
    QLineEdit* moneyEdit(const QString& name, const QString& field, bool readOnly = false);
    FieldBinder* m_binder = nullptr;
};

class TFrmZc_ChangeDetail : public AssetBillEditor {
    Q_OBJECT
public:
    TFrmZc_ChangeDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);
    QComboBox* CmbChangeType = nullptr;
    QLineEdit *EdtOldZcYz = nullptr, *EdtNowZcYz = nullptr, *EdtOldJcz = nullptr,
              *EdtNowJcz = nullptr;
    void BtnSaveClick() override;

protected:
    void FormShow() override;
};

class TFrmZc_ReduceDetail : public AssetBillEditor {
    Q_OBJECT
public:
    TFrmZc_ReduceDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);
    QComboBox* CmbReduceMode = nullptr;
    QLineEdit *EdtClearInMoney = nullptr, *EdtClearOutMoney = nullptr;
    void BtnSaveClick() override;

protected:
    void FormShow() override;
};

class TFrmZc_ZcZheJiu : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmZc_ZcZheJiu(AppContext& ctx, QWidget* parent = nullptr);

    // Both result sets are held by value and live exactly as long as this window, whereas a list
    // window only refers to a dataset held elsewhere.
    Dataset qryZheJiu, qryBmZheJiu;
    DbGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    QToolButton *btnFind = nullptr, *btnExport = nullptr, *btnPrint = nullptr;

    void btnFindClick();
    void btnPrintClick();
    DbGrid* activeGrid() const;

protected:
    void FormShow() override;
};

} // namespace korvane
