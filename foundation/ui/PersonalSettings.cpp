/*
 * Lets the logged-in operator change their password and preferred input method in one dialog. The
 * form owns the account dataset and shares it with m_logic, which does the checking and writing;
 * the click handlers pass it the field contents and turn the outcome into a message. FormShow has
 * to open the account row before either change can work on it, and FormClose closes it again. The
 * digit pad serves the password fields.
 */
#include "PersonalSettings.h"

#include "TouchParts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvane {

// qrySys_Account is declared before m_logic and therefore constructed first, which is needed
// because m_logic is handed that dataset in this list.
TFrmSys_ModPersonInfo::TFrmSys_ModPersonInfo(AppContext& ctx, QWidget* parent)
    : TFrmPub_UntRightMain(ctx, parent), qrySys_Account(&ctx.branch()),
      m_logic(qrySys_Account, ctx.pubDm().qryLogin)
{
    setObjectName(QStringLiteral("TFrmSys_ModPersonInfo"));
    setWindowTitle(QStringLiteral("个性设置"));
    // A free-standing dialog, not a docked window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowState(Qt::WindowNoState);
    // Each group below has its own button to apply its change, so the inherited add, delete and
    // save buttons are not offered.
    btnAdd->hide();
    btnDel->hide();
    BtnSave->hide();
    pgc->setTabText(0, QStringLiteral("个性化设置"));

    auto* pwGroup = new QGroupBox(QStringLiteral("修改密码"), TabSheet1);
    EdtOldPassWord = touchField(pwGroup, QStringLiteral("EdtOldPassWord"), true);
    EdtNewPassWord = touchField(pwGroup, QStringLiteral("EdtNewPassWord"), true);
    EdtConfimPassWord = touchField(pwGroup, QStringLiteral("EdtConfimPassWord"), true);
    BtnModPassword = new QPushButton(QStringLiteral("修改密码确定"), pwGroup);
    BtnModPassword->setObjectName(QStringLiteral("BtnModPassword"));
    // Qt makes push buttons in a dialog auto-default, so without this Enter in a password field
    // could trigger the change.
    BtnModPassword->setAutoDefault(false);
    BtnModPassword->setMinimumHeight(40);
    auto* pwForm = new QFormLayout(pwGroup);
    pwForm->addRow(QStringLiteral("旧密码"), EdtOldPassWord);
    pwForm->addRow(QStringLiteral("新密码"), EdtNewPassWord);
    pwForm->addRow(QStringLiteral("新密码确认"), EdtConfimPassWord);
    pwForm->addRow(BtnModPassword);
    connect(BtnModPassword, &QPushButton::clicked, this,
            [this] { guard([this] { BtnModPasswordClick(); }); });

    m_keys = new QButtonGroup(this);
    btnInputControl =
        digitKeypad(TabSheet1, m_keys, {QStringLiteral("btnKeyDot"), QStringLiteral(".")}, 72, 52);
    connect(m_keys, &QButtonGroup::idClicked, this,
            [this](int id) { guard([this, id] { btnInputControlClick(id); }); });

    auto* imeGroup = new QGroupBox(QStringLiteral("输入法"), TabSheet1);
    imeMode = new QComboBox(imeGroup);
    imeMode->setObjectName(QStringLiteral("imeMode"));
    // Editable so that a stored name missing from the installed list can still be shown:
    // setCurrentText puts it in the edit, where a fixed list would ignore it.
    imeMode->setEditable(true);
    imeMode->setMinimumHeight(36);
    BtnModIme = new QPushButton(QStringLiteral("修改输入法"), imeGroup);
    BtnModIme->setObjectName(QStringLiteral("BtnModIme"));
    BtnModIme->setAutoDefault(false);
    BtnModIme->setMinimumHeight(40);
    auto* imeRow = new QHBoxLayout(imeGroup);
    imeRow->addWidget(imeMode, 1);
    imeRow->addWidget(BtnModIme);
    connect(BtnModIme, &QPushButton::clicked, this,
            [this] { guard([this] { BtnModImeClick(); }); });

    auto* top = new QHBoxLayout;
    top->addWidget(pwGroup, 1);
    top->addWidget(btnInputControl);
    auto* page = new QVBoxLayout(TabSheet1);
    page->addLayout(top);
    page->addWidget(imeGroup);
    page->addStretch();
    resize(640, 420);
}

void TFrmSys_ModPersonInfo::FormShow()
{
    TFrmPub_UntRightMain::FormShow();
    m_logic.open(ctx().operatorKey());
    // Emptied first, or a second showing would list the methods twice.
    imeMode->clear();
    imeMode->addItems(InstalledInputMethods());
    imeMode->setCurrentText(qrySys_Account.text(QStringLiteral("ShuRuFa")));
}

void TFrmSys_ModPersonInfo::FormClose()
{
    qrySys_Account.close();
}

void TFrmSys_ModPersonInfo::BtnModPasswordClick()
{
    using Change = PersonalSettingsLogic::PasswordChange;
    Prompt& prompt = ctx().prompt();
    try {
        switch (m_logic.changePassword(EdtOldPassWord->text(), EdtNewPassWord->text(),
                                       EdtConfimPassWord->text())) {
        case Change::WrongOld:
            prompt.show(QStringLiteral("旧密码输入不正确！"), Prompt::Icon::None);
            break;
        case Change::Mismatch:
            prompt.show(QStringLiteral("新密码两次输入不相等!"), Prompt::Icon::None);
            break;
        case Change::EmptyNew:
            prompt.show(QStringLiteral("新密码不能为空!"), Prompt::Icon::None);
            break;
        case Change::Done:
            prompt.show(QStringLiteral("操作成功!"), Prompt::Icon::None);
            break;
        }
    } catch (const DbError& e) {
        // The detail of a database failure goes to the log, while the operator sees a general
        // message; other exceptions pass on to the caller.
        qWarning("password change failed: %s", qPrintable(e.message()));
        prompt.show(QStringLiteral("操作失败!"), Prompt::Icon::None);
    }
}

void TFrmSys_ModPersonInfo::BtnModImeClick()
{
    try {
        m_logic.setInputMethod(imeMode->currentText());
        ctx().prompt().warn(QStringLiteral("设置成功!"));
    } catch (const DbError& e) {
        qWarning("input method change failed: %s", qPrintable(e.message()));
        // A failed post can leave the row in edit mode, and cancel drops the unsaved name; if edit
        // itself failed there may be nothing to cancel.
        if (qrySys_Account.isEditing())
            qrySys_Account.cancel();
        ctx().prompt().warn(QStringLiteral("设置失败!"));
    }
}

void TFrmSys_ModPersonInfo::btnInputControlClick(int key)
{
    // The target is chosen from the three password fields by current focus; imeMode is not among
    // the candidates.
    typeKeypadKey(focusedField(focusWidget(), {EdtOldPassWord, EdtNewPassWord, EdtConfimPassWord}),
                  key, QStringLiteral("."));
}

} // namespace korvane
