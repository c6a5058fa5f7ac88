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
// The logged-in operator's HotelID; empty before a login.
QString pickerLoginHotel(AppContext& ctx);

// What the department and warehouse pickers share: the operator's company tree, a help-code
// edit and 确定/关闭. A typed help code wins over the chosen node; a branch node is no choice.
// The result is taken only on confirm, so leaving the dialog never returns a node.
class OrgTreePicker : public TFrmPub_UntLogoForm {
    Q_OBJECT
public:
    QString HotelID;

    QTreeWidget* Tv = nullptr;
    QLineEdit* EdtHlpCode = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnClose = nullptr;

    void TvChange(QTreeWidgetItem* item);
    void BtnOkClick();
    void BtnCloseClick();

protected:
    struct Texts {
        QString objectName, title, helpLabel, chooseFirst, notFound;
    };
    OrgTreePicker(AppContext& ctx, QWidget* parent, const Texts& texts);

    virtual QList<OrgNode> loadTree(const QString& operatorHotelId) = 0;
    // Fills the result from the help code or else the node; false when neither names a row.
    virtual bool take(const QString& helpCode, const QString& node) = 0;
    virtual void clearResult() = 0;

    void FormShow() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_chooseFirst, m_notFound;
    QString m_selected; // data of the chosen node
};

class TFrmHR_DepartmentChoice : public OrgTreePicker {
    Q_OBJECT
public:
    explicit TFrmHR_DepartmentChoice(AppContext& ctx, QWidget* parent = nullptr);

    QString DepartmentSN, DepartmentName;

protected:
    QList<OrgNode> loadTree(const QString& operatorHotelId) override;
    bool take(const QString& helpCode, const QString& node) override;
    void clearResult() override;

private:
    EmployeePickerLogic m_logic;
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
