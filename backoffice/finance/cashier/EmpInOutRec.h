// Staff loans ("员工借款"): the income and expense editor with the loan's fixed type,
// subject and payment kind, and the list of the month's loans with its search row.
// Logic: InOutRecLogic (DocumentKind::Loan).
#pragma once

#include "InOutRec.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvane {

class TFrmCW_EmpInOutRecDetail : public TFrmCW_InOutRecDetail {
    Q_OBJECT
public:
    // Over the finance data module's document query, which the list shows.
    TFrmCW_EmpInOutRecDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);
    TFrmCW_EmpInOutRecDetail(AppContext& ctx, const QString& mode, Dataset& documents,
                             QWidget* parent = nullptr);
};

class TFrmCW_EmpInOutRec : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCW_EmpInOutRec(AppContext& ctx, QWidget* parent = nullptr);

    finance::InOutRecLogic logic;
    QLineEdit* EdtEmploye = nullptr;
    QDateEdit* DateFrom = nullptr;
    QDateEdit* DateTo = nullptr;
    QPushButton* BtnSearch = nullptr;
    DbGrid* LoanGrid = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnExport = nullptr;

    void BtnSearchClick();
    void btnAddClick();
    void btnEditClick();
    void btnDelClick();

protected:
    void FormShow() override;
};

} // namespace korvane
