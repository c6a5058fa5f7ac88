// Start-up time of the back office: from process start to the login window shown, next to
// its floor, bench_startup_floor: a small separate Qt program (Qt alone, none of the suite's
// libraries) that opens the same branch database and head office with the bare driver and
// shows a login form.
// Both run offscreen over a demo venue made for the run (korvane-db init --demo; SQLite, or
// PostgreSQL with KORVANE_BENCH_DRIVER=postgres and PGHOST, PGPORT, PGUSER), as child
// processes of this one, alternately; each round's ratio is kept and the min, median and
// max printed.
//
//   bench_startup [rounds]          (default 15)
//   KORVANE_BENCH_STEPS=1 bench_startup 1   where the login's time goes
//
// The child "login" runs what the back office's main() runs up to its login window.
#include "BenchSupport.h"
#include "app/AppContext.h"
#include "app/ProgramStart.h"
#include "backoffice/app/Startup.h"
#include "ui/CardLogo.h"
#include "ui/MessageBoxPrompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace korvane;

namespace {

constexpr char kShown[] = "shown";

// Tells the parent the window is on screen once its show handling has run.
void reportWhenShown()
{
    QTimer::singleShot(0, [] {
        std::printf("%s\n", kShown);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

// With KORVANE_BENCH_STEPS set, the login child tells on stderr where its time went.
class Steps {
public:
    Steps() : m_on(qEnvironmentVariableIsSet("KORVANE_BENCH_STEPS")) { m_timer.start(); }
    void mark(const char* step)
    {
        if (m_on)
            std::fprintf(stderr, "%8.2f ms  %s\n", double(m_timer.nsecsElapsed()) / 1e6, step);
    }

private:
    bool m_on;
    QElapsedTimer m_timer;
};

int childLogin(int argc, char** argv, const QString& programDir)
{
    Steps steps;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvane-backoffice"));
    QApplication::setApplicationDisplayName(QStringLiteral("后台管理"));
    steps.mark("application");
    installQtTranslations();
    steps.mark("translations");
    MessageBoxPrompt prompt;
    DialogRunner dialogs;
    SystemClock clock;
    AppContext ctx(programDir, prompt, dialogs, clock);
    steps.mark("context");
    if (!startBackoffice(ctx))
        return 2;
    steps.mark("connect, upgrade check, settings rows");
    TFrmCardLogo login(ctx);
    steps.mark("login built");
    login.show();
    steps.mark("login shown");
    reportWhenShown();
    return app.exec();
}

// Milliseconds from starting the program to its "shown" line; negative on failure.
double timeChild(const QString& program, const QStringList& args)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    if (qEnvironmentVariableIsSet("KORVANE_BENCH_STEPS"))
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(program, args);
    QByteArray out;
    while (!out.contains(kShown)) {
        if (!child.waitForReadyRead(30000))
            break;
        out += child.readAllStandardOutput();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    child.waitForFinished(30000);
    if (!out.contains(kShown)) {
        std::fprintf(stderr, "%s did not show its window (exit %d): %s\n", qPrintable(program),
                     child.exitCode(), child.readAllStandardError().constData());
        return -1;
    }
    return ms;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The venue's databases for the run, dropped at the end when they are PostgreSQL's.
struct Venue {
    bool pg = false;
    QString branch, headoffice;
    ConnectionSettings server;
    ~Venue()
    {
        if (!pg)
            return;
        try {
            Db admin;
            admin.open(benchPostgresSettings(QStringLiteral("postgres")));
            for (const QString& name : {branch, headoffice})
                admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_startup: %s\n", e.what());
        }
    }
};

int parent(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    QTemporaryDir dir;
    const QDir bin(QCoreApplication::applicationDirPath());
    Venue venue;
    venue.pg = ConnectionSettings::driverFromText(qEnvironmentVariable("KORVANE_BENCH_DRIVER")) ==
               DbDriver::Postgres;
    QStringList initArgs{QStringLiteral("init"), QStringLiteral("--demo")};
    QStringList floorArgs;
    if (venue.pg) {
        const QString pid = QString::number(QCoreApplication::applicationPid());
        venue.branch = QStringLiteral("kvbench_startup_") + pid;
        venue.headoffice = QStringLiteral("kvbench_startup_hq_") + pid;
        venue.server = benchPostgresSettings(venue.branch);
        initArgs << QStringLiteral("--driver") << QStringLiteral("postgres")
                 << QStringLiteral("--host") << venue.server.server << QStringLiteral("--port")
                 << QString::number(venue.server.port) << QStringLiteral("--user")
                 << venue.server.user;
        floorArgs << QStringLiteral("postgres") << venue.server.server
                  << QString::number(venue.server.port) << venue.server.user << venue.branch
                  << venue.headoffice;
    } else {
        venue.branch = dir.filePath(QStringLiteral("korvane.db"));
        venue.headoffice = dir.filePath(QStringLiteral("korvane_hq.db"));
        floorArgs << QStringLiteral("sqlite") << venue.branch << venue.headoffice;
    }
    initArgs << QStringLiteral("--branch") << venue.branch << QStringLiteral("--headoffice")
             << venue.headoffice << QStringLiteral("--ini") << dir.path()
             << QStringLiteral("--password") << QStringLiteral("bench");
    QProcess init;
    init.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    init.start(bin.filePath(QStringLiteral("korvane-db")), initArgs);
    if (!init.waitForFinished(120000) || init.exitCode() != 0) {
        std::fprintf(stderr, "korvane-db init --demo failed\n");
        return 1;
    }
    // The skins the login reads sit beside the programs.
    QProcess::execute(
        QStringLiteral("cp"),
        {QStringLiteral("-r"), bin.filePath(QStringLiteral("SkinEngine")), dir.path()});

    const QString floor = bin.filePath(QStringLiteral("bench_startup_floor"));
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList loginArgs{QStringLiteral("--child"), QStringLiteral("login"), dir.path()};
    // One untimed run of each warms the file cache for both alike.
    timeChild(floor, floorArgs);
    timeChild(self, loginArgs);
    QList<double> baseline, login, ratios;
    for (int i = 0; i < rounds; ++i) {
        const double b = timeChild(floor, floorArgs);
        const double l = timeChild(self, loginArgs);
        if (b < 0 || l < 0)
            return 1;
        baseline << b;
        login << l;
        ratios << l / b;
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("database: %s, rounds: %d\n", venue.pg ? "PostgreSQL" : "SQLite", rounds);
    std::printf("small Qt program, a login form over the branch:     median %8.1f ms\n",
                median(baseline));
    std::printf("back office to its login:                       median %8.1f ms\n", median(login));
    std::printf("start-up: min %.2f / median %.2f / max %.2f x the small Qt program over %d "
                "rounds (goal: at most 1.3x)\n",
                ratios.first(), median(ratios), ratios.last(), rounds);
    RatioSpread spread;
    spread.min = ratios.first();
    spread.median = median(ratios);
    spread.max = ratios.last();
    recordRatio("start-up x the small Qt program", "at most 1.3x", spread);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        const QString mode = QString::fromLocal8Bit(argv[2]);
        const QString programDir = QString::fromLocal8Bit(argv[3]);
        char* childArgv[] = {argv[0], nullptr};
        int childArgc = 1;
        if (mode == u"login")
            return childLogin(childArgc, childArgv, programDir);
        std::fprintf(stderr, "unknown child %s\n", qPrintable(mode));
        return 2;
    }
    return parent(argc, argv);
}
