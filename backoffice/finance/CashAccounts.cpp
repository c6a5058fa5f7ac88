/*
 * Lists the cashier accounts and edits one of them in a popup, with both windows working on the
 * data module's qryAccount. The list reads the accounts when shown and passes its state commands
 * to CashAccountsLogic, which decides on refusals, words the question and applies the change. The
 * editor binds its controls to the current row of that same dataset, so appending or stepping
 * there moves the list's row too. Rows are written by the logic's save(), and whatever is unsaved
 * is cancelled on stepping or closing. Click handlers run inside guard().
 */
#include "CashAccounts.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "db/ErrorLog.h"
#include "ui/DbGrid.h"
#include "ui/FieldBinder.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

using finance::CashAccountsLogic;

// ---- account list

TFrmCW_Account::TFrmCW_Account(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), qryAccount(ctx.cwDm().qryAccount), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCW_Account"));
    setWindowTitle(QStringLiteral("出纳帐户"));
    pgc->setTabText(0, QStringLiteral("出纳帐户"));
    // Saving belongs to the editor, so the list hides the button it inherits.
    BtnSave->hide();
    btnEdit = addToolButton(QStringLiteral("btnEdit"), QStringLiteral("编辑"));
    btnCancel = addToolButton(QStringLiteral("btnCancel"), QStringLiteral("注销"));
    btnStop = addToolButton(QStringLiteral("btnStop"), QStringLiteral("停用"));
    btnRestore = addToolButton(QStringLiteral("btnRestore"), QStringLiteral("恢复"));
    btnBook = addToolButton(QStringLiteral("btnBook"), QStringLiteral("出纳日记帐"));
    btnBook->hide();
    using C = GridColumn;
    AccountGrid = new DbGrid(TabSheet1);
    AccountGrid->setObjectName(QStringLiteral("AccountGrid"));
    AccountGrid->setDataset(&qryAccount,
                            {{QStringLiteral("StatusName"), QStringLiteral("状态")},
                             {QStringLiteral("AccountType"), QStringLiteral("类型")},
                             {QStringLiteral("AccountID"), QStringLiteral("出纳帐号")},
                             {QStringLiteral("ShuiMing"), QStringLiteral("帐户描述")},
                             {QStringLiteral("LimitShu"), QStringLiteral("限额"), C::Money, true, 2},
                             {QStringLiteral("YeMoney"), QStringLiteral("余额"), C::Money, true, 2},
                             {QStringLiteral("EndDate"), QStringLiteral("有效日期")},
                             {QStringLiteral("CreateDate"), QStringLiteral("建帐日期")},
                             {QStringLiteral("Operator"), QStringLiteral("建帐人")},
                             {QStringLiteral("Memo"), QStringLiteral("备注")}});
    (new QVBoxLayout(TabSheet1))->addWidget(AccountGrid);
    using Cmd = CashAccountsLogic::Command;
    // Pairs each button with its command so that all four share run() and its checks. Add and edit
    // are connected separately because they open the editor instead.
    const QList<QPair<QToolButton*, Cmd>> commands{{btnCancel, Cmd::Cancel},
                                                   {btnStop, Cmd::Stop},
                                                   {btnRestore, Cmd::Restore},
                                                   {btnDel, Cmd::Delete}};
    // The init-capture copies command into the handler: C++17 does not allow a structured binding
    // to be captured by name alone, and the loop variable is gone by the time of the click.
    for (const auto& [button, command] : commands)
        connect(button, &QToolButton::clicked, this,
                [this, command = command] { guard([this, command] { run(command); }); });
    connect(btnAdd, &QToolButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(btnEdit, &QToolButton::clicked, this, [this] { guard([this] { btnEditClick(); }); });
    connect(AccountGrid, &QTableView::doubleClicked, this,
            [this] { guard([this] { btnEditClick(); }); });
}

// Reads the accounts again each time the form is shown.
void TFrmCW_Account::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    logic.openAccounts(qryAccount);
}

// Mode has to be set before exec(), because the editor's FormShow() reads it to decide whether to
// append a row.
void TFrmCW_Account::ShowDetailFrom(const QString& mode)
{
    TFrmCW_AccountDetail editor(ctx(), qryAccount, this);
    editor.Mode = mode;
    ctx().dialogs().exec(editor);
}

void TFrmCW_Account::btnAddClick()
{
    ShowDetailFrom(QStringLiteral("add"));
}

// A double click lands here as well, so an empty list is ignored instead of opening an editor
// without a row.
void TFrmCW_Account::btnEditClick()
{
    if (!qryAccount.isEmpty())
        ShowDetailFrom(QStringLiteral("mod"));
}

// Runs one state command on the current account: refusal first, then the question, then the
// change. apply() can still return false after the user agreed, and the reason is then worked out
// again from the dataset.
void TFrmCW_Account::run(CashAccountsLogic::Command command)
{
    if (qryAccount.isEmpty())
        return;
    // Comes before the question, so nobody is asked to confirm something that cannot be done.
    const QString refusal = CashAccountsLogic::refusal(command, qryAccount);
    if (!refusal.isEmpty()) {
        ctx().prompt().info(refusal);
        return;
    }
    if (!ctx().prompt().ask(
            CashAccountsLogic::question(command, qryAccount.text(QStringLiteral("AccountID"))),
            Prompt::Icon::Question))
        return;
    // A posting that landed after the list was read keeps the account from being deleted.
    if (!logic.apply(command, qryAccount))
        ctx().prompt().info(CashAccountsLogic::refusal(command, qryAccount));
}

// ---- account editor

TFrmCW_AccountDetail::TFrmCW_AccountDetail(AppContext& ctx, Dataset& accounts, QWidget* parent)
    : TFrmPub_UntPopWin(ctx, parent), qryAccount(accounts), logic(ctx)
{
    setObjectName(QStringLiteral("TFrmCW_AccountDetail"));
    setWindowTitle(QStringLiteral("出纳帐套"));
    pgc->setTabText(0, QStringLiteral("出纳帐套"));
    // Deleting stays with the list, where run() checks and confirms it.
    btnDel->hide();
    auto* grid = new QGridLayout(TabSheet1);
    // Created before the controls, since each one is bound as soon as it is built.
    m_binder = new FieldBinder(&qryAccount, this);
    CbAccountType = new QComboBox(TabSheet1);
    CbAccountType->setObjectName(QStringLiteral("CbAccountType"));
    // The shown text is also the stored value, so AccountType holds the Chinese name. Renaming an
    // entry here would leave existing rows without a match in the combo.
    for (const char* t : {"银行帐户", "现金帐户", "债权债务"})
        CbAccountType->addItem(QString::fromUtf8(t), QString::fromUtf8(t));
    grid->addWidget(new QLabel(QStringLiteral("帐户类型"), TabSheet1), 0, 2);
    grid->addWidget(CbAccountType, 0, 3);
    m_binder->bindCombo(CbAccountType, QStringLiteral("AccountType"));
    // One row of the form. The field name serves three times: for the binding, as the key in edits
    // and, after Edt, as the object name.
    struct F {
        const char* field;
        const char* label;
        bool money, readOnly;
    };
    // YeMoney is read-only because a balance changes through postings, which also write the
    // journal line.
    const F fields[] = {{"AccountID", "出纳帐号", false, true},
                        {"AccountName", "帐户名称", false, false},
                        {"ShuiMing", "帐户描述", false, false},
                        {"BankName", "结算银行", false, false},
                        {"BankAccount", "银行帐号", false, false},
                        {"BankAddress", "银行地址", false, false},
                        {"LimitShu", "限额", true, false},
                        {"YeMoney", "余额", true, true},
                        {"StatusName", "状态", false, true},
                        {"EndDate", "有效期至", false, false},
                        {"CreateDate", "建帐日期", false, true},
                        {"Operator", "建帐人", false, true},
                        {"Memo", "备注", false, false}};
    int i = 0;
    // i numbers cells, two label and edit pairs to a grid row: row i / 2, starting at column 0 for
    // even and 2 for odd. AccountID takes cell 0 and the combo already fills cell 1, so
    // AccountName moves to cell 2, the start of row 1. Memo, the thirteenth field, lands in cell
    // 13, on row 6.
    for (const F& f : fields) {
        if (i == 1)
            ++i; // the type's slot
        const QString field = QString::fromLatin1(f.field);
        auto* e = new QLineEdit(TabSheet1);
        e->setObjectName(QStringLiteral("Edt") + field);
        e->setReadOnly(f.readOnly);
        e->setMinimumHeight(40);
        edits.insert(field, e);
        grid->addWidget(new QLabel(QString::fromUtf8(f.label), TabSheet1), i / 2, (i % 2) * 2);
        grid->addWidget(e, i / 2, (i % 2) * 2 + 1);
        if (f.money)
            m_binder->bindMoney(e, field, 2);
        else
            m_binder->bindText(e, field);
        ++i;
    }
    // i ends at 14, so row 8 takes the spare height. It lies below the last used row, 6, and keeps
    // the fields together at the top.
    grid->setRowStretch(i / 2 + 1, 1);
    auto button = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, Panel1);
        b->setObjectName(name);
        return b;
    };
    btnAdd = button(QStringLiteral("btnAdd"), QStringLiteral("新增"));
    BtnPrior = button(QStringLiteral("BtnPrior"), QStringLiteral("前单"));
    BtnNext = button(QStringLiteral("BtnNext"), QStringLiteral("后单"));
    // Each button is inserted at position 0, so the reversed list reads btnAdd, BtnPrior, BtnNext
    // on the bar, ahead of what was there. If the panel has no box layout, the cast gives null and
    // the buttons are not placed.
    if (auto* bar = qobject_cast<QBoxLayout*>(Panel1->layout()))
        for (QPushButton* b : {BtnNext, BtnPrior, btnAdd})
            bar->insertWidget(0, b);
    connect(BtnSave, &QPushButton::clicked, this, [this] { guard([this] { BtnSaveClick(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { guard([this] { btnAddClick(); }); });
    connect(BtnPrior, &QPushButton::clicked, this, [this] { guard([this] { BtnPriorClick(); }); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { guard([this] { BtnNextClick(); }); });
}

void TFrmCW_AccountDetail::FormShow()
{
    TFrmPub_UntPopWin::FormShow();
    // Opened only if the caller has not done so, which keeps the row picked in the list current.
    if (!qryAccount.isOpen())
        logic.openAccounts(qryAccount);
    if (Mode == u"add")
        logic.appendAccount(qryAccount);
    // Comes last, so that the controls show the row just appended in add mode.
    m_binder->refresh();
}

void TFrmCW_AccountDetail::BtnSaveClick()
{
    const QString refusal = CashAccountsLogic::saveRefusal(qryAccount);
    if (!refusal.isEmpty()) {
        ctx().prompt().warn(refusal);
        return;
    }
    // Only a DbError becomes the plain failure message, with its details going to the log. Other
    // exceptions pass on to guard(). The row is not cancelled here.
    try {
        logic.save(qryAccount);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("saving a cash account"), e);
        ctx().prompt().info(QStringLiteral("保存失败!"));
        return;
    }
    // Brings the controls in line with the row as save() left it.
    m_binder->refresh();
    ctx().prompt().info(QStringLiteral("保存成功!"));
}

void TFrmCW_AccountDetail::btnAddClick()
{
    // Unlike the step buttons, adding does not drop a pending edit: the user has to save it first.
    if (qryAccount.isEditing()) {
        ctx().prompt().info(QStringLiteral("请先保存,再新增!"));
        return;
    }
    logic.appendAccount(qryAccount);
    m_binder->refresh();
}

void TFrmCW_AccountDetail::BtnPriorClick()
{
    // Unsaved changes are dropped without asking, including a row just appended. Cancelling first
    // means the step starts from a row outside edit mode.
    if (qryAccount.isEditing())
        qryAccount.cancel();
    qryAccount.prior();
    m_binder->refresh();
}

void TFrmCW_AccountDetail::BtnNextClick()
{
    // The same rule as for the previous row: cancel, step, then refresh the controls from the new
    // current row.
    if (qryAccount.isEditing())
        qryAccount.cancel();
    qryAccount.next();
    m_binder->refresh();
}

// The dataset outlives this window, so a row left in edit would still be pending in the list. The
// cancel therefore comes before the base class closes the form.
void TFrmCW_AccountDetail::FormClose()
{
    // Closing drops what was not saved.
    if (qryAccount.isEditing())
        qryAccount.cancel();
    TFrmPub_UntPopWin::FormClose();
}

} // namespace korvane
