// Operators and their rights: the operator rows with their approval flags, and the
// rights of one operator ticked on five pages of check boxes.
#pragma once

#include "PopedomLogic.h"
#include "ui/RightMain.h"

#include <QHash>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace korvane {

class DbGrid;
class FieldBinder;
class RadioGroup;

class TFrmZel_Popedom : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmZel_Popedom(AppContext& ctx, QWidget* parent = nullptr);

    config::PopedomLogic logic;
    Dataset& qryAccount;

    QWidget* TabSheet2 = nullptr;
    DbGrid* DBGridEh1 = nullptr;
    QLineEdit* DbEmployeSN = nullptr;
    QLineEdit* DbEmployeName = nullptr;
    QLineEdit* DbAuditKaHao = nullptr;
    QLineEdit* EdtPassword = nullptr;
    RadioGroup* dbrIsAgioAudit = nullptr;
    QLineEdit* dbAgioRate = nullptr;
    QLineEdit* DbUpLimit = nullptr;
    QPushButton* btnChoiceEmp = nullptr;
    QTreeWidget* tv = nullptr;
    QTabWidget* PgcDetail = nullptr;
    // One box per catalogue entry, in catalogue order.
    QList<QCheckBox*> rightBoxes;
    QHash<QString, QGroupBox*> rightGroups; // by group caption

    QString currentOperator() const { return m_current; }

    void pgcChange(int index);
    void tvChange();
    void btnAddClick();
    void btnDelClick();
    void BtnSaveClick();
    void btnChoiceEmpClick();
    void LoadOperatorTree();
    void ShowOperatorRights(const QString& opLsh);
    void SaveOperatorRights(const QString& opLsh);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    // The operators page's save: checks, password, post; the refusal shown. Success is
    // told only when asked (the save button), not when another path saves first.
    bool saveOperator(bool tellSaved);
    void buildOperatorPage();
    void buildRightsPage();
    QWidget* rightsPage(int index) const;

    FieldBinder* m_binder = nullptr;
    QString m_current;
    QStringList m_pageNames;
};

} // namespace korvane
