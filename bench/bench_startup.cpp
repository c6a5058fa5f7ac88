// Start-up time of the back office: from process start to the login window shown, next to
// a plain Qt program that opens the same branch database and shows one empty window.
// Both run offscreen over a demo venue made for the run (korvane-db init --demo, SQLite),
// as child processes of this one, alternately; the medians and their ratio are printed.
//
//   bench_startup [rounds]          (default 15)
//   KORVANE_BENCH_STEPS=1 bench_startup 1   where the login's time goes
//
// The child "login" runs what the back office's main() runs up to its login window.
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

int childBaseline(int argc, char** argv, const QString& programDir)
{
    QApplication app(argc, argv);
    IniFile ini(QDir(programDir).filePath(QStringLiteral("Korvane.ini")));
    Db db;
    db.open(TPubDM::readSettings(ini, QStringLiteral("Korvane"), programDir, QString()));
    QWidget window;
    window.resize(400, 300);
    window.show();
    reportWhenShown();
    return app.exec();
}

// Milliseconds from starting the child to its "shown" line; negative on failure.
double timeChild(const QString& mode, const QString& programDir)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    if (qEnvironmentVariableIsSet("KORVANE_BENCH_STEPS"))
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), mode, programDir});
    QByteArray out;
    while (!out.contains(kShown)) {
        if (!child.waitForReadyRead(30000))
            break;
        out += child.readAllStandardOutput();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    child.waitForFinished(30000);
    if (!out.contains(kShown)) {
        std::fprintf(stderr, "child %s did not show its window (exit %d): %s\n", qPrintable(mode),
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

int parent(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    QTemporaryDir dir;
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath("korvane-db");
    QProcess init;
    init.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    init.start(tool, {QStringLiteral("init"), QStringLiteral("--demo"), QStringLiteral("--branch"),
                      dir.filePath(QStringLiteral("korvane.db")), QStringLiteral("--headoffice"),
                      dir.filePath(QStringLiteral("korvane_hq.db")), QStringLiteral("--ini"),
                      dir.path(), QStringLiteral("--password"), QStringLiteral("bench")});
    if (!init.waitForFinished(120000) || init.exitCode() != 0) {
        std::fprintf(stderr, "korvane-db init --demo failed\n");
        return 1;
    }
    // The skins the login reads sit beside the programs.
    QProcess::execute(QStringLiteral("cp"),
                      {QStringLiteral("-r"),
                       QDir(QCoreApplication::applicationDirPath()).filePath("SkinEngine"),
                       dir.path()});

    // One untimed run of each warms the file cache for both alike.
    timeChild(QStringLiteral("baseline"), dir.path());
    timeChild(QStringLiteral("login"), dir.path());
    QList<double> baseline, login;
    for (int i = 0; i < rounds; ++i) {
        const double b = timeChild(QStringLiteral("baseline"), dir.path());
        const double l = timeChild(QStringLiteral("login"), dir.path());
        if (b < 0 || l < 0)
            return 1;
        baseline << b;
        login << l;
    }
    const double mb = median(baseline), ml = median(login);
    std::printf("rounds: %d (median of each)\n", rounds);
    std::printf("empty window over the database: %8.1f ms\n", mb);
    std::printf("back office to its login:       %8.1f ms\n", ml);
    std::printf("ratio: %.2fx (goal <= 1.50x)\n", ml / mb);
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
        return mode == u"login" ? childLogin(childArgc, childArgv, programDir)
                                : childBaseline(childArgc, childArgv, programDir);
    }
    return parent(argc, argv);
}
