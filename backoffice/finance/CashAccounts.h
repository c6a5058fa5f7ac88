// The cashier account list and its editor ("出纳帐套").
// Logic: CashAccountsLogic.
#pragma once

#include "CashAccountsLogic.h"
#include "ui/PopWin.h"
#include "ui/RightMain.h"

#include <QHash>

// These controls appear below as pointers alone, so forward declarations are enough for the
// header.
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace korvane {

class DbGrid;
class FieldBinder;

// Holds the account query by reference, so the Dataset has to outlive this window and the editor
// that shares it.
class TFrmCW_Account : public TFrmPub_UntRightMain {
    Q_OBJECT
public:
    explicit TFrmCW_Account(AppContext& ctx, QWidget* parent = nullptr);

    // The finance data module's account query, shared with the editor.
    Dataset& qryAccount;
    finance::CashAccountsLogic logic;
    DbGrid* AccountGrid = nullptr;
    QToolButton* btnEdit = nullptr;
    QToolButton* btnCancel = nullptr;  // 注销
    QToolButton* btnStop = nullptr;    // 停用
    QToolButton* btnRestore = nullptr; // 恢复
    QToolButton* btnBook = nullptr;    // 出纳日记帐, hidden here

    void ShowDetailFrom(const QString& mode);
    void btnAddClick();
    void btnEditClick();
    // CashAccountsLogic splits a command into refusal() and question(), which write nothing, and
    // apply(), which changes the row.
    void run(finance::CashAccountsLogic::Command command);

protected:
    void FormShow() override;
};

// Edits the list's own Dataset instead of a copy: a move to another row or an unsaved value here
// is also the list's current state.
class TFrmCW_AccountDetail : public TFrmPub_UntPopWin {
    Q_OBJECT
public:
    TFrmCW_AccountDetail(AppContext& ctx, Dataset& accounts, QWidget* parent = nullptr);

    QString Mode = QStringLiteral("add");
    Dataset& qryAccount;
    finance::CashAccountsLogic logic;
    // Keyed by field name, so one loop can serve the text fields.
    QHash<QString, QLineEdit*> edits; // by field
    QComboBox* CbAccountType = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* BtnPrior = nullptr;
    QPushButton* BtnNext = nullptr;

    void BtnSaveClick();
    void btnAddClick();
    void BtnPriorClick();
    void BtnNextClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    FieldBinder* m_binder = nullptr;
};

} // namespace korvane
