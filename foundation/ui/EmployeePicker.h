// Pickers of a department (TFrmHR_DepartmentChoice) and of an employee
// (TFrmHR_EmployeChoice) from the operator's company tree. An empty DepartmentSN or
// EmployeSN after the dialog means no choice.
#pragma once

#include "EmployeePickerLogic.h"
#include "LogoForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class DbGrid;

// Fills a tree widget with company/department (or warehouse) nodes, the node's data in
// Qt::UserRole, fully expanded.
void fillOrgTree(QTreeWidget* tree, const QList<OrgNode>& nodes);

class TFrmHR_DepartmentChoice : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmHR_DepartmentChoice(AppContext& ctx, QWidget* parent = nullptr);

    QString HotelID, DepartmentSN, DepartmentName;

    QTreeWidget* Tv = nullptr;
    QLineEdit* EdtHlpCode = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnClose = nullptr;

    void TvChange(QTreeWidgetItem* item);
    void BtnOkClick();
    void BtnCloseClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EmployeePickerLogic m_logic;
    QString m_selected; // data of the chosen node
};

class TFrmHR_EmployeChoice : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    explicit TFrmHR_EmployeChoice(AppContext& ctx, QWidget* parent = nullptr);

    // Input: the title bar text; "请选择员工" when empty.
    QString Caption;
    QString HotelID, EmployeSN, EmployeName, ShiftCardCode, DepartmentSN, DepartmentName;

    QTreeWidget* Tv = nullptr;
    DbGrid* EmployeGrid = nullptr;
    QLineEdit* EdtEmployeSN = nullptr;
    QLabel* LblEmployeSN = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnExit = nullptr;
    Dataset qryEmploye;

    void TvChange(QTreeWidgetItem* item);
    void LblEmployeSNClick();
    void BtnOkClick();
    void BtnExitClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeRow(const Dataset& row);
    void clearResult();

    EmployeePickerLogic m_logic;
    Dataset m_found;
};

} // namespace korvane
