// korvane-venueday: a simulated venue day over fresh databases; prints the figures and the
// invariants, and exits non-zero when any of them is violated.
//
//   korvane-venueday --driver postgres --guests 2000 --stations 8 --seed 7
//   korvane-venueday --driver sqlite --dir /tmp/day --guests 100 --stations 2
//   korvane-venueday --driver postgres --branches 3 --stations 8 --guests 400 \
//       --branch-server 127.0.0.1:5433 --branch-server 127.0.0.1:5434 \
//       --branch-server 127.0.0.1:5435 --branch-pgdata /srv/pg/b3 \
//       --headoffice-server 127.0.0.1:5436 --headoffice-pgdata /srv/pg/hq
#include "BackOfficeStation.h"
#include "ChainDay.h"
#include "ProgramStations.h"
#include "Station.h"
#include "VenueDay.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace korvane;
using namespace korvane::venueday;

// Runs as a victim process, a chain's day or a single day, in that order of choice. A day returns
// 0 when it is ok, 1 when it is not and 2 when an exception stopped it; a victim returns what its
// run function gives, or 2 on an exception.
int main(int argc, char** argv)
{
    // The demo venue draws its pictures; no screen is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the environment variable has to be set
    // before it.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The victim flags are handled before the option parser, which does not know them and would
    // end the process with an error.
    if (args.contains(QStringLiteral("--victim"))) {
        try {
            return runVictim(victimFromArguments(args));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "korvane-venueday victim: %s\n", e.what());
            return 2;
        }
    }
    // contains() compares whole arguments, so this flag is not taken for "--victim" above.
    if (args.contains(QStringLiteral("--receipt-victim"))) {
        try {
            return runReceiptVictim(receiptVictimFromArguments(args));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "korvane-venueday receipt victim: %s\n", e.what());
            return 2;
        }
    }
    if (args.contains(QStringLiteral("--program-victim"))) {
        try {
            return runProgramVictim(programVictimFromArguments(args));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "korvane-venueday program victim: %s\n", e.what());
            return 2;
        }
    }
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("A simulated venue day with faults and invariants."));
    p.addHelpOption();
    p.addOptions({
        {"driver", "sqlite or postgres", "driver", "sqlite"},
        {"dir", "SQLite: folder of the day's two files (default: a temporary one)", "dir"},
        {"prefix", "PostgreSQL: the day's databases are <prefix>_b and <prefix>_h", "prefix",
         "kv_day"},
        {"host", "PostgreSQL server (default PGHOST or 127.0.0.1)", "host"},
        {"port", "PostgreSQL port (default PGPORT or 5432)", "port"},
        {"user", "PostgreSQL user (default PGUSER or postgres)", "user"},
        {"guests", "guests of the day", "n", "2000"},
        {"stations", "front-desk stations", "n", "8"},
        {"seed", "seed of the day's plan", "n", "1"},
        {"card-payments", "member-card payments planned", "n", "600"},
        {"count-cards", "bills a count card is shown for at checkout", "n", "120"},
        {"hq-down-seconds", "how long the head office stays unreachable", "s", "60"},
        {"no-kill", "no station killed mid-transaction"},
        {"no-restart", "no server restart (PostgreSQL)"},
        {"no-hq-down", "the head office stays reachable"},
        {"no-races", "no races between two stations"},
        {"keep", "keep the databases after the run"},
        {"branches", "a chain's day: this many branches on one head office (1: one branch "
                     "through the chain's day, to compare with)", "n"},
        {"branch-server", "a chain: branch k's PostgreSQL host:port (once per branch, in order; "
                          "the rest on --host/--port)", "host:port"},
        {"branch-pgdata", "a chain: branch k's server's data folder, for pg_ctl to stop it (once "
                          "per branch, in order; empty: not stopped)", "dir"},
        {"headoffice-server", "a chain: the head office's PostgreSQL host:port", "host:port"},
        {"headoffice-pgdata", "a chain: the head office server's data folder, for pg_ctl to "
                              "stop and start it", "dir"},
        {"pg-ctl", "a chain: the pg_ctl program (default: the newest installed)", "path"},
        {"branch-down-seconds", "a chain: how long the last branch's server stays stopped", "s",
         "60"},
        {"no-branch-down", "a chain: no branch's server stopped"},
    });
    // Ends the process itself on --help or an unknown option, so the code below sees a valid set
    // of options.
    p.process(app);

    DayOptions o;
    o.driver = ConnectionSettings::driverFromText(p.value("driver"));
    // Lives until main returns, when the day has finished with the files in it; it is created even
    // when --dir names another folder.
    QTemporaryDir tmp;
    o.sqliteDir = p.isSet("dir") ? QDir(p.value("dir")).absolutePath() : tmp.path();
    o.pgPrefix = p.value("prefix");
    o.pgServer.driver = DbDriver::Postgres;
    o.pgServer.server = p.isSet("host")
                            ? p.value("host")
                            : qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
    // The option wins over PGPORT. An unset or non-numeric variable reads as 0, as does a
    // non-numeric option, and the check below turns that into 5432.
    o.pgServer.port =
        p.isSet("port") ? p.value("port").toInt() : qEnvironmentVariableIntValue("PGPORT");
    if (o.pgServer.port == 0)
        o.pgServer.port = 5432;
    o.pgServer.user = p.isSet("user") ? p.value("user")
                                      : qEnvironmentVariable("PGUSER", QStringLiteral("postgres"));
    o.guests = p.value("guests").toInt();
    // toInt gives 0 for text that is not a number, so both "0" and a typing error end up as one
    // station.
    o.stations = std::max(1, p.value("stations").toInt());
    o.seed = p.value("seed").toULongLong();
    o.cardPayments = p.value("card-payments").toInt();
    o.countCardReads = p.value("count-cards").toInt();
    // Read as a double, so parts of a second work: 0.5 gives 500 ms.
    o.headOfficeDownMs = int(p.value("hq-down-seconds").toDouble() * 1000);
    // The victims are further processes of this same executable, started with one of the victim
    // flags handled above.
    o.victimProgram = p.isSet("no-kill") ? QString() : app.applicationFilePath();
    o.serverRestart = !p.isSet("no-restart");
    o.headOfficeDown = !p.isSet("no-hq-down");
    o.races = !p.isSet("no-races");
    o.dropDatabases = !p.isSet("keep");
    // Not dropping the databases is not enough on SQLite: the temporary folder would still take
    // the files with it.
    if (p.isSet("keep"))
        tmp.setAutoRemove(false);
    // A chain starts from the options gathered so far and returns from within this block, so a
    // single day is not run as well.
    if (p.isSet("branches")) {
        ChainOptions c;
        c.day = o;
        c.branches = std::max(1, p.value("branches").toInt());
        // Starts from --host and --port and replaces what the text gives: "east:5433" sets both,
        // while "east" alone keeps the port. Driver and user stay the same.
        const auto server = [&](const QString& text) {
            ConnectionSettings s = o.pgServer;
            const int colon = int(text.lastIndexOf(u':'));
            s.server = colon < 0 ? text : text.left(colon);
            if (colon >= 0)
                s.port = text.mid(colon + 1).toInt();
            return s;
        };
        const QStringList servers = p.values("branch-server"), data = p.values("branch-pgdata");
        // The two lists are paired by position and the longer one sets the count. With 2 servers
        // and 3 folders, the third entry gets the default server and the third folder; a folder
        // missing from the list comes out as an empty string, which means that server is not
        // stopped.
        for (int k = 0; k < std::max(servers.size(), data.size()); ++k)
            c.branchServers << ChainServer{k < servers.size() ? server(servers[k]) : o.pgServer,
                                           data.value(k)};
        if (p.isSet("headoffice-server"))
            c.headOffice.server = server(p.value("headoffice-server"));
        c.headOffice.dataDir = p.value("headoffice-pgdata");
        c.pgCtl = p.value("pg-ctl");
        c.branchDown = !p.isSet("no-branch-down");
        c.branchDownMs = int(p.value("branch-down-seconds").toDouble() * 1000);
        // The switch that spares a single day its ended connections spares a chain the restart of
        // its head office.
        c.headOfficeRestart = !p.isSet("no-restart");
        // Taken over when given explicitly; otherwise the parser's default of 60 would replace the
        // one ChainOptions brings along.
        if (p.isSet("hq-down-seconds"))
            c.headOfficeDownMs = int(p.value("hq-down-seconds").toDouble() * 1000);
        c.races = !p.isSet("no-races");
        try {
            const ChainResult r = runChainDay(c);
            // Printed before the verdict is returned, so a failed day shows its findings too.
            printChainResult(r, stdout);
            return r.ok() ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "korvane-venueday: %s\n", e.what());
            return 2;
        }
    }
    // Exceptions that reach this point, such as from a server that cannot be reached during setup,
    // mean the day gave no result. What went wrong while it ran is in the result and gives 1.
    try {
        const DayResult r = runVenueDay(o);
        printDayResult(r, stdout);
        return r.ok() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvane-venueday: %s\n", e.what());
        return 2;
    }
}
