// The payroll windows: pay items, base salaries, the monthly payroll, the bank payout
// file and the payroll policy. Logic: PayrollLogic.
#pragma once

#include "HrListBase.h"
#include "PayrollLogic.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

// Windows for the payroll module, which hold widgets and datasets while the SQL and the rules sit
// in the logic classes. The base-salary and monthly windows share a grid base and refill it
// through its reload hook; their columns follow the pay items, which the item window maintains.
// The bank window has no logic member, as the bank file is built by free functions.
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvane {

class DbGrid;
class FieldBinder;

class TFrmGZ_ItemExpression : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmGZ_ItemExpression(AppContext& ctx, QWidget* parent = nullptr);

    // The logic constructor takes a Dataset reference and uses it at once, so a dataset handed to
    // it must be declared above logic.
    Dataset qryItem;
    PayItemLogic logic;
    DbGrid* DBGrid1 = nullptr;
    QLineEdit* EdtFieldName = nullptr;
    QLineEdit* EdtShowOrder = nullptr;
    QComboBox* CmbOpFlag = nullptr;
    QComboBox* CmbIsUse = nullptr;

    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();

protected:
    void FormShow() override;

private:
    void followRow();
    FieldBinder* m_binder = nullptr;
};

// Shared by the base-salary and monthly windows: grid columns built from the item rows.
class PayrollGridWindow : public HrListWindow {
    Q_OBJECT
public:
    // Base classes are constructed before a derived window's members. When rows is such a member,
    // this constructor may keep the reference but must not use the dataset yet.
    PayrollGridWindow(AppContext& ctx, Dataset& rows, const QString& printTitle,
                      QWidget* parent = nullptr);
    QToolButton* btnTotal = nullptr;
    QLineEdit* EdtFindSN = nullptr;
    QLineEdit* EdtFindName = nullptr;

    void btnTotalClick();

protected:
    void setPayColumns(const PayColumns& columns, bool withComputed, int width);
    virtual void reload() = 0;
    QWidget* findBar = nullptr;
};

class TFrmGZ_BaseStandard : public PayrollGridWindow {
    Q_OBJECT
public:
    explicit TFrmGZ_BaseStandard(AppContext& ctx, QWidget* parent = nullptr);
    Dataset qryBase;
    BaseStandardLogic logic;

    void btnDelClick() override;
    void TvClick(const QString& node) override;
    void btnPrintClick();

protected:
    void FormShow() override;
    void reload() override;

private:
    QString m_department;
};

class TFrmGZ_PutoutByMonth : public PayrollGridWindow {
    Q_OBJECT
public:
    explicit TFrmGZ_PutoutByMonth(AppContext& ctx, QWidget* parent = nullptr);
    Dataset qryPutout;
    PayrollMonthLogic logic;
    QLineEdit* EdtYear = nullptr;
    QLineEdit* EdtMonth = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnQuery = nullptr;
    QToolButton* btnRecompute = nullptr;

    void OpenMonthPayroll();
    void GenerateMonthPayroll();
    void btnRecomputeClick();
    void btnQueryClick();
    void btnDelClick() override;
    void TvClick(const QString& node) override;
    void btnPrintClick();

protected:
    void FormShow() override;
    void reload() override;

private:
    // The month logic does not check year and month itself, so the text has to pass CheckYearMonth
    // before it is used there.
    bool monthOk();
    QString m_department;
};

class TFrmGZ_BankPutoutByMonth : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmGZ_BankPutoutByMonth(AppContext& ctx, QWidget* parent = nullptr);
    QLineEdit* EdtYear = nullptr;
    QLineEdit* EdtMonth = nullptr;
    QListWidget* LstAvailable = nullptr;
    // Order matters: BuildBankFile writes its columns in the order of the item names it is given.
    QListWidget* LstChosen = nullptr;
    QComboBox* CmbSeparator = nullptr;
    QComboBox* CmbQuote = nullptr;
    QPushButton* btnMakeFile = nullptr;

    void btnMakeFileClick();

protected:
    void FormShow() override;
};

class TFrmGZ_Config : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    explicit TFrmGZ_Config(AppContext& ctx, QWidget* parent = nullptr);
    PayrollConfigLogic logic;
    DbGrid* bandGrids[3] = {};
    DbGrid* GridLeaveType = nullptr;

    void BtnSaveClick();
    // page must be 0 to 2, as appendBand indexes its arrays with it unchecked.
    void bandAdd(int page);
    void bandDelete(int page);
    void bandSave(int page);

protected:
    void FormShow() override;

private:
    FieldBinder* m_binder = nullptr;
};

} // namespace korvane
