// The floor of bench_startup: a plain Qt program, nothing of the venue suite in it, that
// opens the branch database with the bare Qt driver, reads one row, shows one window and
// says "shown" on standard output once the window's show handling has run.
//
//   bench_startup_floor sqlite FILE
//   bench_startup_floor postgres HOST PORT USER DATABASE
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool pg = args.value(1) == QLatin1String("postgres");
    if (args.size() != (pg ? 6 : 3)) {
        std::fprintf(stderr, "usage: bench_startup_floor sqlite FILE | postgres HOST PORT USER "
                             "DATABASE\n");
        return 2;
    }
    QSqlDatabase db =
        QSqlDatabase::addDatabase(pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
    if (pg) {
        db.setHostName(args.at(2));
        db.setPort(args.at(3).toInt());
        db.setUserName(args.at(4));
        db.setDatabaseName(args.at(5));
    } else {
        db.setDatabaseName(args.at(2));
    }
    QSqlQuery q(db);
    if (!db.open() || !q.exec(QStringLiteral("SELECT COUNT(*) FROM Sys_System")) || !q.next()) {
        std::fprintf(stderr, "bench_startup_floor: %s\n",
                     qPrintable(db.open() ? q.lastError().text() : db.lastError().text()));
        return 1;
    }
    QWidget window;
    window.resize(400, 300);
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("shown\n");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
