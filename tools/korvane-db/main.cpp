// korvane-db: creates a venue's branch and head-office databases (SQLite files or
// PostgreSQL databases), seeds what a venue needs to start, and optionally the demo venue;
// "upgrade" brings both databases of an existing venue to this release's schema.
#include "VenueInit.h"

#include "app/IniFile.h"
#include "app/PubDM.h"
#include "db/SchemaRunner.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

using namespace korvane;

namespace {

int fail(const QString& text)
{
    std::fprintf(stderr, "korvane-db: %s\n", qPrintable(text));
    return 1;
}

QString readLine(bool echo)
{
    termios old{};
    bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty && !echo) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty && !echo) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    return QString::fromStdString(line);
}

QString askPassword()
{
    if (!isatty(STDIN_FILENO))
        return {};
    std::fprintf(stderr, "Password of the first operator: ");
    QString a = readLine(false);
    std::fprintf(stderr, "Again: ");
    QString b = readLine(false);
    return a == b ? a : QString();
}

ConnectionSettings target(const QCommandLineParser& args, const QString& name, bool pg)
{
    ConnectionSettings s;
    if (!pg) {
        s.driver = DbDriver::Sqlite;
        s.database = QFileInfo(name).absoluteFilePath();
        s.createIfMissing = true;
        return s;
    }
    s.driver = DbDriver::Postgres;
    s.server = args.isSet("host") ? args.value("host") : qEnvironmentVariable("PGHOST");
    s.port =
        args.isSet("port") ? args.value("port").toInt() : qEnvironmentVariableIntValue("PGPORT");
    s.user = args.isSet("user") ? args.value("user") : qEnvironmentVariable("PGUSER");
    s.password = qEnvironmentVariable("PGPASSWORD");
    s.database = name;
    return s;
}

void createPostgresDatabase(const ConnectionSettings& s)
{
    // Database names cannot be bound as parameters, so only plain identifiers are taken.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!ident.match(s.database).hasMatch())
        throw DbError(QStringLiteral("database name %1 is not a plain identifier").arg(s.database));
    ConnectionSettings admin = s;
    admin.database = QStringLiteral("postgres");
    Db db;
    db.open(admin);
    if (db.scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :n"),
                  {{QStringLiteral("n"), s.database.toLower()}})
            .isValid())
        return;
    db.exec(
        QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(s.database));
}

void writeIni(const QString& dir, const ConnectionSettings& branch, const ConnectionSettings& head)
{
    IniFile ini(QDir(dir).filePath(QStringLiteral("Korvane.ini")));
    auto section = [&](const QString& name, const ConnectionSettings& s) {
        if (s.driver == DbDriver::Sqlite) {
            ini.writeStrings(name,
                             {{QStringLiteral("dbdriver"), QStringLiteral("sqlite")},
                              {QStringLiteral("dbname"), QDir(dir).relativeFilePath(s.database)}});
            return;
        }
        QString server = s.server;
        if (s.port > 0)
            server += u':' + QString::number(s.port);
        ini.writeStrings(name, {{QStringLiteral("dbdriver"), QStringLiteral("postgres")},
                                {QStringLiteral("dbserver"), server},
                                {QStringLiteral("dbname"), s.database},
                                {QStringLiteral("dbuserid"), s.user}});
    };
    section(QStringLiteral("Korvane"), branch);
    section(QStringLiteral("ZongDian"), head);
}

int init(const QCommandLineParser& args)
{
    const bool pg = ConnectionSettings::driverFromText(args.value("driver")) == DbDriver::Postgres;
    const QString branchName =
        args.isSet("branch") ? args.value("branch")
                             : (pg ? QStringLiteral("korvane") : QStringLiteral("korvane.db"));
    const QString headName = args.isSet("headoffice") ? args.value("headoffice")
                                                      : (pg ? QStringLiteral("korvane_hq")
                                                            : QStringLiteral("korvane_hq.db"));
    dbtool::VenueInitOptions options;
    options.withOperator = !args.isSet("template");
    if (args.isSet("venue"))
        options.venueName = args.value("venue");
    if (args.isSet("operator-no"))
        options.operatorStaffNo = args.value("operator-no");
    if (args.isSet("operator-name"))
        options.operatorName = args.value("operator-name");
    if (options.withOperator) {
        if (args.isSet("password"))
            options.password = args.value("password");
        else if (args.isSet("password-stdin"))
            options.password = readLine(true);
        else if (qEnvironmentVariableIsSet("KORVANE_ADMIN_PASSWORD"))
            options.password = qEnvironmentVariable("KORVANE_ADMIN_PASSWORD");
        else
            options.password = askPassword();
        if (options.password.isEmpty())
            return fail(QStringLiteral("the first operator needs a password (--password, "
                                       "--password-stdin, KORVANE_ADMIN_PASSWORD or the prompt)"));
    }
    // One moment for the demo's rows and its terminals' punches: a run over midnight would
    // otherwise date the punches a day after the attendance they belong to.
    if (args.isSet("demo"))
        options.demoMadeAt = QDateTime::currentDateTime();
    const ConnectionSettings branchSettings = target(args, branchName, pg);
    const ConnectionSettings headSettings = target(args, headName, pg);
    if (!pg) {
        for (const auto& s : {branchSettings, headSettings}) {
            if (QFileInfo::exists(s.database))
                return fail(QStringLiteral("%1 exists already; a venue is created only once")
                                .arg(s.database));
            QDir().mkpath(QFileInfo(s.database).absolutePath());
        }
    } else {
        createPostgresDatabase(branchSettings);
        createPostgresDatabase(headSettings);
    }
    try {
        Db branch, head;
        branch.open(branchSettings);
        head.open(headSettings);
        dbtool::initVenue(branch, head, options);
        if (args.isSet("demo"))
            dbtool::loadDemoVenue(branch, head, options);
    } catch (...) {
        // A venue that failed half-way must not be mistaken for one that is ready.
        if (!pg) {
            QFile::remove(branchSettings.database);
            QFile::remove(headSettings.database);
            for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                QFile::remove(branchSettings.database + suffix);
                QFile::remove(headSettings.database + suffix);
            }
        }
        throw;
    }
    if (args.isSet("ini")) {
        writeIni(args.value("ini"), branchSettings, headSettings);
        if (args.isSet("demo"))
            dbtool::writeDemoDeviceFiles(args.value("ini"), options.demoMadeAt.date());
    }
    std::printf("created %s and %s (schema version %d)\n", qPrintable(branchSettings.database),
                qPrintable(headSettings.database), SchemaRunner::CurrentVersion);
    return 0;
}

// The databases named like init's, or by Korvane.ini in --ini DIR.
int upgrade(const QCommandLineParser& args)
{
    ConnectionSettings branchSettings, headSettings;
    if (args.isSet("ini")) {
        const QString dir = QDir(args.value("ini")).absolutePath();
        IniFile ini(QDir(dir).filePath(QStringLiteral("Korvane.ini")));
        if (!ini.exists())
            return fail(QStringLiteral("%1 does not exist").arg(ini.path()));
        const QString keyFile = QDir(dir).filePath(QStringLiteral("Korvane.key"));
        branchSettings = TPubDM::readSettings(ini, QStringLiteral("Korvane"), dir, keyFile);
        headSettings = TPubDM::readSettings(ini, QStringLiteral("ZongDian"), dir, keyFile);
    } else {
        const bool pg =
            ConnectionSettings::driverFromText(args.value("driver")) == DbDriver::Postgres;
        branchSettings = target(
            args,
            args.isSet("branch") ? args.value("branch")
                                 : (pg ? QStringLiteral("korvane") : QStringLiteral("korvane.db")),
            pg);
        headSettings = target(args,
                              args.isSet("headoffice") ? args.value("headoffice")
                                                       : (pg ? QStringLiteral("korvane_hq")
                                                             : QStringLiteral("korvane_hq.db")),
                              pg);
    }
    // A mistyped path must not become an empty venue.
    branchSettings.createIfMissing = false;
    headSettings.createIfMissing = false;
    const struct {
        const ConnectionSettings& settings;
        DatabaseKind kind;
    } targets[] = {{branchSettings, DatabaseKind::Branch},
                   {headSettings, DatabaseKind::HeadOffice}};
    for (const auto& t : targets) {
        Db db;
        db.open(t.settings);
        const int from = SchemaRunner::version(db);
        const int steps = SchemaRunner::upgrade(db, t.kind);
        std::printf("%s: schema version %d -> %d (%d step%s)\n", qPrintable(t.settings.database),
                    from, SchemaRunner::version(db), steps, steps == 1 ? "" : "s");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The demo logo is drawn with fonts, which need a GUI application but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvane-db"));
    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Creates or upgrades the databases of a Korvane venue."));
    args.addHelpOption();
    args.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init or upgrade"));
    args.addOptions({
        {"driver", "sqlite (default) or postgres.", "driver", "sqlite"},
        {"branch", "Branch database: SQLite file or PostgreSQL database name.", "name"},
        {"headoffice", "Head-office database: SQLite file or PostgreSQL database name.", "name"},
        {"host", "PostgreSQL host or socket folder (default PGHOST).", "host"},
        {"port", "PostgreSQL port (default PGPORT).", "port"},
        {"user", "PostgreSQL user (default PGUSER; password from PGPASSWORD).", "user"},
        {"venue", "The venue's name.", "name"},
        {"operator-no", "Staff number of the first operator (default 0001).", "no"},
        {"operator-name", "Name of the first operator.", "name"},
        {"password", "Password of the first operator.", "password"},
        {"password-stdin", "Read the first operator's password from standard input."},
        {"demo", "Also load the demo venue."},
        {"template", "Schema and static rows only, no venue or operator (test templates)."},
        {"ini",
         "init: write Korvane.ini pointing at the new databases into this folder; upgrade: "
         "upgrade the databases this folder's Korvane.ini names.",
         "dir"},
    });
    args.process(app);
    const QStringList pos = args.positionalArguments();
    if (pos.value(0) != u"init" && pos.value(0) != u"upgrade")
        return fail(QStringLiteral("usage: korvane-db init|upgrade [options]; see --help"));
    try {
        return pos.value(0) == u"init" ? init(args) : upgrade(args);
    } catch (const DbError& e) {
        return fail(e.message());
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
