// The coupon window with its batch registration and sale windows. Logic: PackagesLogic.
#pragma once

#include "PackageWindows.h"

namespace korvane {

class TFrmTP_TaoQuan : public PackageListWindow {
    Q_OBJECT
public:
    explicit TFrmTP_TaoQuan(AppContext& ctx, QWidget* parent = nullptr);

    QToolButton* btnEdit = nullptr;

    void btnAddClick();
    void btnEditClick();
    void btnDelClick();
    void btnSaleClick() override;

protected:
    void openList() override;
    void showFirstTabButtons(bool first) override;

private:
    void openDetail(const QString& mode);
};

class TFrmTP_TaoQuanDetail : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    // Edits the coupon window's batch dataset.
    TFrmTP_TaoQuanDetail(AppContext& ctx, Dataset& batches, QWidget* parent = nullptr);
    ~TFrmTP_TaoQuanDetail() override;

    // Input: "add" or "mod"; the type a new batch starts with.
    QString Mode, TypeID;

    QLineEdit *EdtTaoQuanID = nullptr, *EdtStartDate = nullptr, *EdtEndDate = nullptr;
    QLineEdit *EdtNumber = nullptr, *EdtMemo = nullptr;
    QComboBox* CmbType = nullptr;
    QPushButton *btnAdd = nullptr, *btnPrior = nullptr, *btnNext = nullptr;

    void btnAddClick();
    void BtnSaveClick();
    void btnDelClick();
    void btnPriorClick();
    void btnNextClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    Dataset& m_batches;
    FieldBinder* m_binder = nullptr;
};

class TFrmTP_TaoQuanSaleDetail : public PackageSaleWindow {
    Q_OBJECT
public:
    explicit TFrmTP_TaoQuanSaleDetail(AppContext& ctx, QWidget* parent = nullptr);

    QPushButton* btnOk = nullptr;

    // Enter in the count: the amount is the count times the type's price.
    void EdtCountEnter();
    void btnOkClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace korvane
