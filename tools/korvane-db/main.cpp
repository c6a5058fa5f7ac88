// korvane-db: creates a venue's branch and head-office databases (SQLite files or
// PostgreSQL databases), seeds what a venue needs to start, and optionally the demo venue;
// "join" adds a branch to an existing head office; "upgrade" brings both databases of an
// existing venue to this release's schema.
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

// Returns 1 so that a command can end with "return fail(...)" and hand the exit code straight to
// main. The text goes to stderr, which keeps stdout for the lines about what was created or
// upgraded.
int fail(const QString& text)
{
    std::fprintf(stderr, "korvane-db: %s\n", qPrintable(text));
    return 1;
}

// Reads one line from standard input. With echo false the typing is hidden, but only on a
// terminal; piped input is read the same way in both cases. At end of input the result is empty,
// which the callers treat as no password.
QString readLine(bool echo)
{
    termios old{};
    // Both calls must succeed: old is what gets written back later, so the echo may be changed
    // only when the present settings were really read.
    bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty && !echo) {
        termios quiet = old;
        // Only ECHO is cleared. The terminal stays in line mode, so backspace still works and
        // getline still waits for Enter.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty && !echo) {
        // The settings outlive this process, so without this step the shell would stay without
        // echo. The newline stands in for the Enter that was not shown.
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    return QString::fromStdString(line);
}

// Asks twice and returns the password only when both entries agree. A mismatch gives the same
// empty string as no terminal at all, and the commands then stop with the NoPassword text before
// any database is touched.
QString askPassword()
{
    // Without a terminal nobody can answer, so a script gets the refusal at once and does not wait
    // at a prompt.
    if (!isatty(STDIN_FILENO))
        return {};
    std::fprintf(stderr, "Password of the first operator: ");
    QString a = readLine(false);
    std::fprintf(stderr, "Again: ");
    QString b = readLine(false);
    return a == b ? a : QString();
}

// A database named like init's: --driver, --host, --port and --user for the branch, their
// --hq- twins for the head office (each defaulting to the branch's), so the head office
// may live on a server of its own.
ConnectionSettings target(const QCommandLineParser& args, const QString& name, bool headOffice)
{
    const QString pre = headOffice ? QStringLiteral("hq-") : QString();
    // Picks the value: the head office takes its --hq- twin if that was set, otherwise the
    // branch's option. With --host db1 --hq-host db2 the branch goes to db1 and the head office to
    // db2; without --hq-host both go to db1.
    auto option = [&](const QString& key) {
        return headOffice && args.isSet(pre + key) ? args.value(pre + key) : args.value(key);
    };
    // Tells an option that was typed from one left out, because only the latter falls back to the
    // PG environment variables. For the head office a typed --host counts too, so it wins over
    // PGHOST.
    auto given = [&](const QString& key) {
        return args.isSet(key) || (headOffice && args.isSet(pre + key));
    };
    ConnectionSettings s;
    // A driver other than Postgres is handled as a SQLite file. The name becomes an absolute path,
    // so it no longer depends on the working directory, and opening may create the file; join and
    // upgrade switch that off where the database has to exist already.
    if (ConnectionSettings::driverFromText(option(QStringLiteral("driver"))) != DbDriver::Postgres) {
        s.driver = DbDriver::Sqlite;
        s.database = QFileInfo(name).absoluteFilePath();
        s.createIfMissing = true;
        return s;
    }
    s.driver = DbDriver::Postgres;
    s.server = given(QStringLiteral("host")) ? option(QStringLiteral("host"))
                                             : qEnvironmentVariable("PGHOST");
    // A missing or non-numeric port ends up as 0, and writeIni then leaves the port out of the
    // server text.
    s.port = given(QStringLiteral("port")) ? option(QStringLiteral("port")).toInt()
                                           : qEnvironmentVariableIntValue("PGPORT");
    s.user = given(QStringLiteral("user")) ? option(QStringLiteral("user"))
                                           : qEnvironmentVariable("PGUSER");
    // Passwords come from the environment only; there is no command line option for them. The head
    // office's own variable counts as soon as it is set, even to an empty value.
    s.password = headOffice && qEnvironmentVariableIsSet("KORVANE_HQ_PGPASSWORD")
                     ? qEnvironmentVariable("KORVANE_HQ_PGPASSWORD")
                     : qEnvironmentVariable("PGPASSWORD");
    s.database = name;
    return s;
}

// The name given by --branch or --headoffice, else a default that follows the driver of that side.
// With --driver sqlite --hq-driver postgres the defaults are korvane.db for the branch and
// korvane_hq for the head office.
QString defaultName(const QCommandLineParser& args, bool headOffice)
{
    const QString key = headOffice ? QStringLiteral("headoffice") : QStringLiteral("branch");
    if (args.isSet(key))
        return args.value(key);
    const QString driver = headOffice && args.isSet(QStringLiteral("hq-driver"))
                               ? args.value(QStringLiteral("hq-driver"))
                               : args.value(QStringLiteral("driver"));
    const bool pg = ConnectionSettings::driverFromText(driver) == DbDriver::Postgres;
    if (headOffice)
        return pg ? QStringLiteral("korvane_hq") : QStringLiteral("korvane_hq.db");
    return pg ? QStringLiteral("korvane") : QStringLiteral("korvane.db");
}

void checkIdentifier(const ConnectionSettings& s)
{
    // Database names cannot be bound as parameters, so only plain identifiers are taken.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    // One leading character plus up to 62 more makes 63, the longest name PostgreSQL keeps without
    // cutting it. The check has to come before the name is put into CREATE or DROP DATABASE as
    // text.
    if (!ident.match(s.database).hasMatch())
        throw DbError(QStringLiteral("database name %1 is not a plain identifier").arg(s.database));
}

// The same server and login, but connected to the maintenance database postgres. A database that
// may be missing cannot be connected to, and PostgreSQL does not drop the database a session is
// connected to.
ConnectionSettings adminOf(const ConnectionSettings& s)
{
    ConnectionSettings admin = s;
    admin.database = QStringLiteral("postgres");
    return admin;
}

// Whether the database is there: a SQLite file, or a PostgreSQL database on its server.
bool databaseExists(const ConnectionSettings& s)
{
    if (s.driver == DbDriver::Sqlite)
        return QFileInfo::exists(s.database);
    checkIdentifier(s);
    Db db;
    db.open(adminOf(s));
    // CREATE DATABASE gets the name unquoted, and PostgreSQL folds unquoted names to lower case. A
    // database asked for as Venue1 is therefore listed in pg_database as venue1, and the lookup
    // must use that form.
    return db
        .scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :n"),
                {{QStringLiteral("n"), s.database.toLower()}})
        .isValid();
}

// A database that holds any table is somebody's: only a missing one, or one made empty
// for us (a PostgreSQL database its administrator created, an empty file), becomes a
// venue's.
bool databaseInUse(const ConnectionSettings& s)
{
    // A missing database ends the check here, so the look never has to open, and perhaps create, a
    // file that is not there.
    if (!databaseExists(s))
        return false;
    ConnectionSettings existing = s;
    existing.createIfMissing = false;
    Db db;
    db.open(existing);
    // One row is enough: scalar is valid if a single table exists. A file of zero bytes opens as a
    // SQLite database without tables and so counts as free. On PostgreSQL only tables in the
    // public schema count.
    return db
        .scalar(s.driver == DbDriver::Sqlite
                    ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table'")
                    : QStringLiteral("SELECT 1 FROM information_schema.tables WHERE "
                                     "table_schema = 'public'"))
        .isValid();
}

// Returns whether it was made here (and so is ours to drop again on a failure).
bool createPostgresDatabase(const ConnectionSettings& s)
{
    checkIdentifier(s);
    // An existing database is used as it is. The false returned here is what later keeps
    // removeCreated from dropping it.
    if (databaseExists(s))
        return false;
    Db db;
    db.open(adminOf(s));
    // PostgreSQL accepts an encoding that differs from the server's default only with template0,
    // so the UTF8 request works whatever the server was set up with.
    db.exec(
        QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(s.database));
    return true;
}

// Takes back what a failed creation made, so it is not mistaken for a ready venue.
void removeCreated(const ConnectionSettings& s, bool madeHere)
{
    if (s.driver == DbDriver::Sqlite) {
        // A file that was there before the run stays, even if it was empty.
        if (!madeHere)
            return;
        // SQLite in WAL mode keeps data in two side files. They go with the database, or a later
        // file of the same name would find them beside it.
        QFile::remove(s.database);
        for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(s.database + suffix);
        return;
    }
    if (!madeHere)
        return;
    // This runs inside a handler that is about to rethrow. A DbError from the drop is printed and
    // ends here, so the user still gets the first failure as the final message.
    try {
        Db db;
        db.open(adminOf(s));
        db.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(s.database));
    } catch (const DbError& e) {
        std::fprintf(stderr, "korvane-db: %s was left half made: %s\n", qPrintable(s.database),
                     qPrintable(e.message()));
    }
}

// Makes the database when missing; returns whether it was made here.
bool prepare(const ConnectionSettings& s)
{
    if (s.driver == DbDriver::Sqlite) {
        // Asked before anything opens the file. SQLite creates it only on opening, so at this
        // point just its folder is made.
        const bool made = !QFileInfo::exists(s.database);
        QDir().mkpath(QFileInfo(s.database).absolutePath());
        return made;
    }
    return createPostgresDatabase(s);
}

// Writes the section Korvane for the branch and ZongDian for the head office, the same two names
// that upgrade reads with --ini. No password is written.
void writeIni(const QString& dir, const ConnectionSettings& branch, const ConnectionSettings& head)
{
    IniFile ini(QDir(dir).filePath(QStringLiteral("Korvane.ini")));
    auto section = [&](const QString& name, const ConnectionSettings& s) {
        // SQLite paths are stored relative to the ini's folder. For the folder /v/branch2 and the
        // database /v/korvane_2.db, dbname becomes ../korvane_2.db.
        if (s.driver == DbDriver::Sqlite) {
            ini.writeStrings(name,
                             {{QStringLiteral("dbdriver"), QStringLiteral("sqlite")},
                              {QStringLiteral("dbname"), QDir(dir).relativeFilePath(s.database)}});
            return;
        }
        QString server = s.server;
        // Host and port share one value: db1 with port 5433 gives db1:5433, and port 0 gives plain
        // db1.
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

// The first operator and the names from the options; empty password: none was given.
dbtool::VenueInitOptions venueOptions(const QCommandLineParser& args)
{
    // Options that are not set leave the defaults of VenueInitOptions in place, so each is tested
    // with isSet before it is copied.
    dbtool::VenueInitOptions options;
    options.withOperator = !args.isSet("template");
    if (args.isSet("venue"))
        options.venueName = args.value("venue");
    if (args.isSet("operator-no"))
        options.operatorStaffNo = args.value("operator-no");
    if (args.isSet("operator-name"))
        options.operatorName = args.value("operator-name");
    // The first source present wins: --password, one line of standard input, the environment
    // variable, then the prompt. A source that gives an empty text is not followed by the next
    // one; the command refuses. With --template none is consulted, so no prompt appears.
    if (options.withOperator) {
        if (args.isSet("password"))
            options.password = args.value("password");
        else if (args.isSet("password-stdin"))
            options.password = readLine(true);
        else if (qEnvironmentVariableIsSet("KORVANE_ADMIN_PASSWORD"))
            options.password = qEnvironmentVariable("KORVANE_ADMIN_PASSWORD");
        else
            options.password = askPassword();
    }
    // One moment for the demo's rows and its terminals' punches: a run over midnight would
    // otherwise date the punches a day after the attendance they belong to.
    if (args.isSet("demo"))
        options.demoMadeAt = QDateTime::currentDateTime();
    return options;
}

// Also what the user sees when the two entries at the prompt differ.
const char* const NoPassword = "the first operator needs a password (--password, "
                               "--password-stdin, KORVANE_ADMIN_PASSWORD or the prompt)";

QString usedText(const ConnectionSettings& s, bool headOffice)
{
    return headOffice ? QStringLiteral("%1 exists already; a head office is created only once "
                                       "(korvane-db join adds a branch to it)")
                            .arg(s.database)
                      : QStringLiteral("%1 exists already; a branch is created only once")
                            .arg(s.database);
}

// The n-th branch of a chain made in one go sits beside the first: korvane_2.db, korvane_2.
ConnectionSettings nthBranch(ConnectionSettings first, int n)
{
    // The number goes before the whole suffix, from the first dot on: korvane.db becomes
    // korvane_2.db, and venue.main.db becomes venue_2.main.db. A name without a suffix gets no
    // trailing dot.
    if (first.driver == DbDriver::Sqlite) {
        const QFileInfo f(first.database);
        const QString suffix = f.completeSuffix();
        first.database = f.dir().filePath(f.baseName() + QStringLiteral("_%1").arg(n) +
                                          (suffix.isEmpty() ? QString() : u'.' + suffix));
    } else {
        first.database += QStringLiteral("_%1").arg(n);
    }
    return first;
}

// Where the n-th branch's programs find their Korvane.ini: the folder itself for the first,
// a folder "branchN" in it for the others.
QString iniFolder(const QString& dir, int n)
{
    return n == 1 ? dir : QDir(dir).filePath(QStringLiteral("branch%1").arg(n));
}

// A joined branch's own rows, its Korvane.ini and, with --demo, its demo rows and device
// files. Whatever fails takes the branch database back.
QString makeJoinedBranch(const QCommandLineParser& args, const ConnectionSettings& branchSettings,
                         const ConnectionSettings& headSettings,
                         const dbtool::VenueInitOptions& options, const QString& iniDir)
{
    // Outside the try on purpose: if this throws, there is no flag yet that says whether the
    // database may be removed.
    const bool made = prepare(branchSettings);
    QString hotelId;
    try {
        // Both connections live inside the try block, so they are destroyed before the handler
        // runs. PostgreSQL refuses to drop a database that still has sessions.
        Db branch, head;
        head.open(headSettings);
        branch.open(branchSettings);
        hotelId = dbtool::joinBranch(branch, head, options);
        if (args.isSet("demo"))
            dbtool::loadDemoBranch(branch, options);
    } catch (...) {
        removeCreated(branchSettings, made);
        throw;
    }
    // The files come after the rows, so a failed join leaves no Korvane.ini naming a database that
    // was taken back. An empty iniDir means no files are wanted.
    if (!iniDir.isEmpty()) {
        QDir().mkpath(iniDir);
        writeIni(iniDir, branchSettings, headSettings);
        if (args.isSet("demo"))
            dbtool::writeDemoDeviceFiles(iniDir, options.demoMadeAt.date());
    }
    return hotelId;
}

// Creates the head office with its first branch, then lets the other branches join it one by one.
// All checks of options and databases come first, the writing after them.
int init(const QCommandLineParser& args)
{
    // Text that is not a number converts to 0, which the range check refuses together with real
    // values out of range.
    const int branches = args.isSet("branches") ? args.value("branches").toInt() : 1;
    if (branches < 1 || branches > 99)
        return fail(QStringLiteral("--branches takes a number from 1 to 99"));
    dbtool::VenueInitOptions options = venueOptions(args);
    if (options.withOperator && options.password.isEmpty())
        return fail(QString::fromUtf8(NoPassword));
    if (!options.withOperator && branches > 1)
        return fail(QStringLiteral("--template makes no chain; leave out --branches"));
    const ConnectionSettings branchSettings = target(args, defaultName(args, false), false);
    const ConnectionSettings headSettings = target(args, defaultName(args, true), true);
    // Every database is looked at before any is written: a refusal leaves all as they were.
    if (databaseInUse(headSettings))
        return fail(usedText(headSettings, true));
    // Looks at the names the later loop will create. With --branches 3 and korvane.db these are
    // korvane.db, korvane_2.db and korvane_3.db, and a used third one stops the run before the
    // first is made.
    for (int n = 1; n <= branches; ++n) {
        const ConnectionSettings s = n == 1 ? branchSettings : nthBranch(branchSettings, n);
        if (databaseInUse(s))
            return fail(usedText(s, false));
    }
    // Each flag records whether this run made the database, so the cleanup below removes one
    // without touching another that was already there.
    const bool branchMade = prepare(branchSettings);
    const bool headMade = prepare(headSettings);
    try {
        Db branch, head;
        branch.open(branchSettings);
        head.open(headSettings);
        dbtool::initVenue(branch, head, options);
        if (args.isSet("demo"))
            dbtool::loadDemoVenue(branch, head, options);
    } catch (...) {
        removeCreated(branchSettings, branchMade);
        removeCreated(headSettings, headMade);
        throw;
    }
    const QString iniDir = args.isSet("ini") ? args.value("ini") : QString();
    if (!iniDir.isEmpty()) {
        writeIni(iniDir, branchSettings, headSettings);
        if (args.isSet("demo"))
            dbtool::writeDemoDeviceFiles(iniDir, options.demoMadeAt.date());
    }
    std::printf("created %s and %s (schema version %d)\n", qPrintable(branchSettings.database),
                qPrintable(headSettings.database), SchemaRunner::CurrentVersion);
    // The first name is kept because venueName is overwritten in each round. From 湖畔 come 湖畔 2号店
    // and 湖畔 3号店; building on the previous round would give 湖畔 2号店 3号店.
    const QString firstName = options.venueName;
    // Starts at 2, as the first branch is complete by now. Every round uses the same operator,
    // password and demo moment. If one branch fails, only its own database is taken back; the head
    // office and the branches before it stay.
    for (int n = 2; n <= branches; ++n) {
        const ConnectionSettings s = nthBranch(branchSettings, n);
        options.venueName = firstName + QStringLiteral(" %1号店").arg(n);
        // An empty folder must stay empty here. Passed through iniFolder it would become branch2
        // in the working directory, and files nobody asked for would be written.
        const QString id = makeJoinedBranch(args, s, headSettings, options,
                                            iniDir.isEmpty() ? QString() : iniFolder(iniDir, n));
        std::printf("created branch %s (%s, HotelID %s) on %s\n", qPrintable(s.database),
                    qPrintable(options.venueName), qPrintable(id),
                    qPrintable(headSettings.database));
    }
    return 0;
}

// A branch of an existing head office: --venue names it; the head office must exist.
int join(const QCommandLineParser& args)
{
    if (!args.isSet("venue"))
        return fail(QStringLiteral("join needs the new branch's name (--venue)"));
    // With --template refused, withOperator is true from here on, which is why the password check
    // below does not ask for it as init does.
    if (args.isSet("template") || args.isSet("branches"))
        return fail(QStringLiteral("join makes one branch of a venue; --template and --branches "
                                   "belong to init"));
    const dbtool::VenueInitOptions options = venueOptions(args);
    if (options.password.isEmpty())
        return fail(QString::fromUtf8(NoPassword));
    const ConnectionSettings branchSettings = target(args, defaultName(args, false), false);
    ConnectionSettings headSettings = target(args, defaultName(args, true), true);
    // A mistyped head office must not become an empty one.
    headSettings.createIfMissing = false;
    if (!databaseExists(headSettings))
        return fail(QStringLiteral("%1 does not exist; korvane-db init creates a chain's head "
                                   "office with its first branch")
                        .arg(headSettings.database));
    if (databaseInUse(branchSettings))
        return fail(usedText(branchSettings, false));
    // A single joined branch gets its Korvane.ini in the given folder itself; the branchN folders
    // are for chains made by init.
    const QString id = makeJoinedBranch(args, branchSettings, headSettings, options,
                                        args.isSet("ini") ? args.value("ini") : QString());
    std::printf("created branch %s (%s, HotelID %s) on %s (schema version %d)\n",
                qPrintable(branchSettings.database), qPrintable(options.venueName),
                qPrintable(id), qPrintable(headSettings.database), SchemaRunner::CurrentVersion);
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
        // The key file is looked for beside the ini, and both sections are read with the same one.
        const QString keyFile = QDir(dir).filePath(QStringLiteral("Korvane.key"));
        branchSettings = TPubDM::readSettings(ini, QStringLiteral("Korvane"), dir, keyFile);
        headSettings = TPubDM::readSettings(ini, QStringLiteral("ZongDian"), dir, keyFile);
    } else {
        branchSettings = target(args, defaultName(args, false), false);
        headSettings = target(args, defaultName(args, true), true);
    }
    // A mistyped path must not become an empty venue.
    branchSettings.createIfMissing = false;
    headSettings.createIfMissing = false;
    // The table refers to the two settings above and pairs each with its kind, which the upgrade
    // needs to choose the right schema.
    const struct {
        const ConnectionSettings& settings;
        DatabaseKind kind;
    } targets[] = {{branchSettings, DatabaseKind::Branch},
                   {headSettings, DatabaseKind::HeadOffice}};
    // The branch goes first. An exception from the head office ends the command with exit code 1,
    // but what was done to the branch stays.
    for (const auto& t : targets) {
        Db db;
        db.open(t.settings);
        // Read before the upgrade, since the output shows both ends. A database that is already
        // current prints equal versions and 0 steps.
        const int from = SchemaRunner::version(db);
        const int steps = SchemaRunner::upgrade(db, t.kind);
        std::printf("%s: schema version %d -> %d (%d step%s)\n", qPrintable(t.settings.database),
                    from, SchemaRunner::version(db), steps, steps == 1 ? "" : "s");
    }
    return 0;
}

} // namespace

// Checks the command word, runs the matching function and turns exceptions into a message and exit
// code 1. The platform variable has to be set before QGuiApplication is constructed, because the
// constructor loads the platform plugin; a value set by the user is kept.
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
    args.addPositionalArgument(QStringLiteral("command"),
                               QStringLiteral("init (a head office and its first branch), join (a "
                                              "branch of an existing head office) or upgrade"));
    // Only --driver has a default value here. It shows up in value() but not in isSet(), so the
    // code can still tell a typed option from a default.
    args.addOptions({
        {"driver", "sqlite (default) or postgres.", "driver", "sqlite"},
        {"branch", "Branch database: SQLite file or PostgreSQL database name.", "name"},
        {"headoffice", "Head-office database: SQLite file or PostgreSQL database name.", "name"},
        {"host", "PostgreSQL host or socket folder (default PGHOST).", "host"},
        {"port", "PostgreSQL port (default PGPORT).", "port"},
        {"user", "PostgreSQL user (default PGUSER; password from PGPASSWORD).", "user"},
        {"hq-driver", "Head office: sqlite or postgres (default --driver).", "driver"},
        {"hq-host", "Head office: PostgreSQL host or socket folder (default --host).", "host"},
        {"hq-port", "Head office: PostgreSQL port (default --port).", "port"},
        {"hq-user",
         "Head office: PostgreSQL user (default --user; password from KORVANE_HQ_PGPASSWORD, "
         "else PGPASSWORD).",
         "user"},
        {"branches",
         "init: the chain's number of branches, each with its own database beside the first "
         "(korvane_2.db, ...) and, with --ini, its Korvane.ini in DIR/branch2, ...",
         "n"},
        {"venue", "The venue's name (join: the new branch's name).", "name"},
        {"operator-no", "Staff number of the first operator (default 0001).", "no"},
        {"operator-name", "Name of the first operator.", "name"},
        {"password", "Password of the first operator.", "password"},
        {"password-stdin", "Read the first operator's password from standard input."},
        {"demo", "Also load the demo venue (join: the demo's branch rows, on its head office)."},
        {"template", "Schema and static rows only, no venue or operator (test templates)."},
        {"ini",
         "init, join: write Korvane.ini pointing at the new databases into this folder; upgrade: "
         "upgrade the databases this folder's Korvane.ini names.",
         "dir"},
    });
    // Handles --help and unknown options itself and ends the process for them, so the code below
    // sees only options from the list.
    args.process(app);
    const QStringList pos = args.positionalArguments();
    // value(0) gives an empty string when no command was typed, which then falls into the usage
    // message.
    const QString command = pos.value(0);
    if (command != u"init" && command != u"join" && command != u"upgrade")
        return fail(QStringLiteral("usage: korvane-db init|join|upgrade [options]; see --help"));
    // The commands rethrow after cleaning up, so a failure arrives here once the databases have
    // been taken back. DbError has its own handler because it carries a QString, while what()
    // gives bytes in the local encoding.
    try {
        if (command == u"init")
            return init(args);
        return command == u"join" ? join(args) : upgrade(args);
    } catch (const DbError& e) {
        return fail(e.message());
    } catch (const std::exception& e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}
