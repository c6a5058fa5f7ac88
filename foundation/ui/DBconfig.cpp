/*
 * Edits the connection settings of two databases, one ini section each. The constructor builds two
 * like groups of four fields, hands their pointers to the public members and fills them through
 * loadSettings. BtnOkClick turns the fields back into key and value pairs, writes them and closes
 * the window as accepted; a failed save keeps it open. Passwords pass through secrets::unprotect
 * on the way in and secrets::protect on the way out, both with the key file the context names.
 */
#include "DBconfig.h"

#include "app/StoredSecret.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvane {

namespace {

const QString kBranchSection = QStringLiteral("Korvane");
const QString kHeadOfficeSection = QStringLiteral("ZongDian");
const QString kDbConfigGuidance =
    QStringLiteral("   1、SQLite数据库:数据库名称填写数据库文件的路径,服务器与帐号可不填\n"
                   "\n"
                   "   2、PostgreSQL数据库:先安装好PostgreSQL服务器,再用korvane-db创建该软件的数据库");

// The four edits of one section, so that building, loading and saving are each written once and
// run for both databases. It is filled by position, so the order server, database, user, password
// must match the brace lists below. The pointers are borrowed: the parent widgets own the edits.
struct DbServerFields {
    QLineEdit* server;
    QLineEdit* database;
    QLineEdit* user;
    QLineEdit* password;
};

QLineEdit* dbconfigEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(220);
    return e;
}

// Object names are built from the prefix: an empty one gives EdtSvrName and Zd gives EdtZdSvrName,
// matching the public members.
DbServerFields dbServerGroup(QWidget* parent, QVBoxLayout* layout, const QString& objectName,
                             const QString& title, const QString& serverCaption,
                             const QString& prefix)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(objectName);
    auto* form = new QFormLayout(group);
    DbServerFields f{dbconfigEdit(group, QStringLiteral("Edt%1SvrName").arg(prefix)),
                     dbconfigEdit(group, QStringLiteral("Edt%1DBName").arg(prefix)),
                     dbconfigEdit(group, QStringLiteral("Edt%1UserName").arg(prefix)),
                     dbconfigEdit(group, QStringLiteral("Edt%1PassWord").arg(prefix))};
    f.password->setEchoMode(QLineEdit::Password);
    // The number is a character code; 42 draws an asterisk for each typed character.
    f.password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    form->addRow(serverCaption, f.server);
    form->addRow(QStringLiteral("数据库名称:"), f.database);
    form->addRow(QStringLiteral("数据库的帐号:"), f.user);
    form->addRow(QStringLiteral("数据库的密码:"), f.password);
    layout->addWidget(group);
    return f;
}

} // namespace

TFrmPub_UntDBconfig::TFrmPub_UntDBconfig(AppContext& ctx, QWidget* parent, Scope scope)
    : TFrmPub_UntLogoForm(ctx, parent), m_scope(scope)
{
    setObjectName(QStringLiteral("TFrmPub_UntDBconfig"));
    setWindowTitle(QStringLiteral("连接数据库服务器参数配置"));
    // No close box: the operator leaves through one of the two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint);

    auto* layout = new QVBoxLayout(this);
    const DbServerFields branch =
        dbServerGroup(this, layout, QStringLiteral("GrpBranch"), QStringLiteral("营业数据库"),
                      QStringLiteral("营业数据库服务器IP地址或域名:"), QString());
    const DbServerFields head =
        dbServerGroup(this, layout, QStringLiteral("GrpZongDian"), QStringLiteral("总店数据库"),
                      QStringLiteral("总店数据库服务器IP地址或域名:"), QStringLiteral("Zd"));
    EdtSvrName = branch.server;
    EdtDBName = branch.database;
    EdtUserName = branch.user;
    EdtPassWord = branch.password;
    EdtZdSvrName = head.server;
    EdtZdDBName = head.database;
    EdtZdUserName = head.user;
    EdtZdPassWord = head.password;
    // Hiding the group leaves its edits in place, so loadSettings can fill them in either scope;
    // BtnOkClick is what keeps the hidden section from being written.
    if (scope == Scope::BranchOnly)
        findChild<QGroupBox*>(QStringLiteral("GrpZongDian"))->hide();

    MemoNote = new QPlainTextEdit(this);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    MemoNote->setReadOnly(true);
    // Tab moves between the fields and buttons without stopping at the note.
    MemoNote->setFocusPolicy(Qt::NoFocus);
    MemoNote->setPlainText(kDbConfigGuidance);
    MemoNote->setFixedHeight(MemoNote->fontMetrics().lineSpacing() * 4 + 12);
    layout->addWidget(MemoNote);

    BtnOk = new QPushButton(QStringLiteral("确定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // In a dialog, an auto-default button can be pressed by Enter typed in a field; turning this
    // off on both buttons keeps Enter from saving or giving up that way.
    BtnOk->setAutoDefault(false);
    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setAutoDefault(false);
    connect(BtnOk, &QPushButton::clicked, this, [this] { guard([this] { BtnOkClick(); }); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { guard([this] { BtnCloseClick(); }); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);

    // The window is created right before it is shown, so the values it shows are read
    // here, where a test that never shows it sees them too.
    loadSettings();
}

void TFrmPub_UntDBconfig::loadSettings()
{
    IniFile& ini = ctx().ini();
    const QString keyFile = ctx().secretKeyFile();
    auto read = [&](const QString& section, const DbServerFields& f) {
        // The ini file holds the password in its protected form, so it is the one value converted
        // before it is shown; the other three go in as they stand.
        f.password->setText(
            secrets::unprotect(ini.readString(section, QStringLiteral("dbpassword")), keyFile));
        f.user->setText(ini.readString(section, QStringLiteral("dbuserid")));
        f.server->setText(ini.readString(section, QStringLiteral("dbserver")));
        f.database->setText(ini.readString(section, QStringLiteral("dbname")));
    };
    read(kBranchSection, {EdtSvrName, EdtDBName, EdtUserName, EdtPassWord});
    read(kHeadOfficeSection, {EdtZdSvrName, EdtZdDBName, EdtZdUserName, EdtZdPassWord});
}

void TFrmPub_UntDBconfig::BtnOkClick()
{
    const QString keyFile = ctx().secretKeyFile();
    // An empty password stays empty: there is nothing to hide, and no key file is made.
    auto stored = [&](const QString& plain) {
        return plain.isEmpty() ? QString() : secrets::protect(plain, keyFile);
    };
    auto values = [&](const DbServerFields& f) -> QList<QPair<QString, QString>> {
        return {{QStringLiteral("dbpassword"), stored(f.password->text())},
                {QStringLiteral("dbuserid"), f.user->text()},
                {QStringLiteral("dbserver"), f.server->text()},
                {QStringLiteral("dbname"), f.database->text()}};
    };
    try {
        // Both lists are built before anything is written, so if protecting a password throws,
        // neither section has been touched. A failure in the second write comes after the branch
        // section was already handed to the ini file.
        const auto branch = values({EdtSvrName, EdtDBName, EdtUserName, EdtPassWord});
        const auto head = values({EdtZdSvrName, EdtZdDBName, EdtZdUserName, EdtZdPassWord});
        ctx().ini().writeStrings(kBranchSection, branch);
        if (m_scope == Scope::BranchAndHeadOffice)
            ctx().ini().writeStrings(kHeadOfficeSection, head);
    } catch (const std::exception& e) {
        // The operator may fix the cause (a read-only folder) and save again.
        ctx().prompt().error(QStringLiteral("保存配置文件失败: ") + QString::fromUtf8(e.what()));
        // Returning without accept leaves the window open with the typed values still in the
        // fields.
        return;
    }
    accept();
}

void TFrmPub_UntDBconfig::BtnCloseClick()
{
    reject();
}

void TFrmPub_UntDBconfig::keyPressEvent(QKeyEvent* event)
{
    // Giving up ends the program, so it takes the 关闭 button, not a stray Esc.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event stops it here; passed on, QDialog's own handling of Esc would reject
        // the dialog.
        event->accept();
        return;
    }
    TFrmPub_UntLogoForm::keyPressEvent(event);
}

} // namespace korvane
