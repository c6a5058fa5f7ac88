// The floor of bench_startup: a plain Qt program, nothing of the venue suite in it, that
// opens the branch database with the bare Qt driver, reads a row of it, shows a login form (user, password, two buttons) and says "shown" on standard
// output once the form's show handling has run. The form's texts are the login's own:
// Chinese text makes Qt find and load a font that has its glyphs, which any Qt program
// showing them pays. The head office is named as the back office's settings name it but
// not opened: the back office does not open it on its way to the login either.
//
//   bench_startup_floor sqlite FILE HEADOFFICE_FILE
//   bench_startup_floor postgres HOST PORT USER DATABASE HEADOFFICE_DATABASE
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// Opens one database and reads the first row of `sql`; false with the driver's text said.
bool openAndRead(const QString& name, bool pg, const QStringList& args, int at, const QString& sql)
{
    QSqlDatabase db =
        QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
    if (pg) {
        db.setHostName(args.at(2));
        db.setPort(args.at(3).toInt());
        db.setUserName(args.at(4));
    }
    db.setDatabaseName(args.at(at));
    if (!db.open()) {
        std::fprintf(stderr, "bench_startup_floor: %s\n", qPrintable(db.lastError().text()));
        return false;
    }
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        std::fprintf(stderr, "bench_startup_floor: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool pg = args.value(1) == QLatin1String("postgres");
    if (args.size() != (pg ? 7 : 4)) {
        std::fprintf(stderr, "usage: bench_startup_floor sqlite FILE HEADOFFICE_FILE | postgres "
                             "HOST PORT USER DATABASE HEADOFFICE_DATABASE\n");
        return 2;
    }
    if (!openAndRead(QStringLiteral("branch"), pg, args, pg ? 5 : 2,
                     QStringLiteral("SELECT COUNT(*) FROM Sys_System")))
        return 1;
    QDialog login;
    auto* layout = new QVBoxLayout(&login);
    login.setWindowTitle(QStringLiteral("登录"));
    auto* form = new QFormLayout;
    auto* user = new QComboBox;
    user->addItems({QStringLiteral("0001"), QStringLiteral("0006")});
    auto* password = new QLineEdit;
    password->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("工号卡号"), user);
    form->addRow(QStringLiteral("密码"), password);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("退出"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    login.show();
    QTimer::singleShot(0, [] {
        std::printf("shown\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
