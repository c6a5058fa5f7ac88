// The income and expense document editor ("业务收支管理") and its list ("收支管理"), and the
// credit-customer picker of its GZYSK documents. Logic: InOutRecLogic. The staff loan
// windows (EmpInOutRec.h) are the same editor and list with a fixed type.
#pragma once

#include "InOutRecLogic.h"
#include "devices/TicketPrinter.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace korvane {

class DbGrid;
class FieldBinder;

// Modes "add" (a new document), "mod" (the list's current row) and "DBXAudit" (the
// pending-audit centre's current row).
class TFrmCW_InOutRecDetail : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    // Over the finance data module's document query, which the list shows.
    TFrmCW_InOutRecDetail(AppContext& ctx, const QString& mode, QWidget* parent = nullptr);
    TFrmCW_InOutRecDetail(AppContext& ctx, const QString& mode, Dataset& documents,
                          QWidget* parent = nullptr);

    QString Mode;
    finance::InOutRecLogic logic;
    // The voucher printer; tests put a recording one here.
    TicketPrinter* Printer = nullptr;

    QWidget* PnlFields = nullptr;
    QComboBox* CmbAccount = nullptr;
    QComboBox* CmbInOutType = nullptr;  // not on a loan
    QComboBox* CmbCheckType = nullptr;  // not on a loan
    QLineEdit* EdtBillID = nullptr;
    QDateEdit* EdtCreateDate = nullptr;
    QLineEdit* EdtKeMuName = nullptr;
    QLineEdit* EdtZhaiYaoName = nullptr;
    QLineEdit* EdtClientName = nullptr;
    QLineEdit* EdtSumMoney = nullptr;
    QLineEdit* EdtOperator = nullptr;
    QLineEdit* EdtMemo = nullptr;
    QLineEdit* EdtAuditor = nullptr;
    QLineEdit* EdtYSDH = nullptr;
    QLineEdit* EdtAssessor = nullptr;
    QDateEdit* EdtAuditDate = nullptr;
    QPushButton* BtnKeMu = nullptr;
    QPushButton* BtnZhaiYao = nullptr;
    QPushButton* BtnClient = nullptr;
    QLabel* LblDraft = nullptr;
    QLabel* LblExecuted = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* BtnPrior = nullptr;
    QPushButton* BtnNext = nullptr;
    QPushButton* BtnPrint = nullptr;
    QPushButton* BtnAudit = nullptr;

    void RefreshDocumentState();
    void BtnSaveClick();
    void btnDelClick();
    void btnAddClick();
    void BtnPriorClick();
    void BtnNextClick();
    void BtnPrintClick();
    void BtnPickerClick(bool subject);
    void BtnClientClick();

protected:
    TFrmCW_InOutRecDetail(AppContext& ctx, const QString& mode, Dataset& documents,
                          finance::DocumentKind kind, QWidget* parent);
    void FormShow() override;
    void FormClose() override;

private:
    void build();
    bool loan() const { return logic.kind() == finance::DocumentKind::Loan; }
    void setClient(const QString& id, const QString& name);
    FieldBinder* m_binder = nullptr;
    SystemTicketPrinter m_systemPrinter;
};

// The back office's credit customers in use, for a GZYSK document's counterpart.
class TFrmCW_GuaZhangChoice : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmCW_GuaZhangChoice(AppContext& ctx, QWidget* parent = nullptr);

    // Result, empty without a choice.
    QString ID, Name;
    QTableWidget* CustomerGrid = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnExit = nullptr;

    void BtnOkClick();

protected:
    void FormShow() override;
};

// The document list of one type and month, and the loan list (EmpInOutRec.h) after it.
class TFrmCW_InOutRec : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCW_InOutRec(AppContext& ctx, QWidget* parent = nullptr);

    finance::InOutRecLogic logic;
    QTreeWidget* TvType = nullptr;
    DbGrid* DocGrid = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnExport = nullptr;
    QToolButton* btnFind = nullptr;
    QString CurTypeID;

    void TvTypeClick(QTreeWidgetItem* item);
    void btnAddClick();
    void btnEditClick();
    void btnDelClick();
    void btnFindClick();

protected:
    void FormShow() override;
};

} // namespace korvane
