// A simulated door controller on the network, for demos and trials without hardware:
//   korvane-gatesim [--listen 127.0.0.1:47001] [--cards 6213120,12345678] [--every 5]
// It takes the link key from Korvane.ini beside it (as the gate server does) and presents
// the listed cards in turn, one every so many seconds.
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "gate/controller/GateLinkSettings.h"
#include "gate/controller/SimulatedController.h"
#include "ui/MessageBoxPrompt.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

using namespace korvane;

// Exit codes tell the failures apart: 2 for a missing key or a bad option, 1 when the address
// cannot be served.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({QStringLiteral("listen"), QStringLiteral("address:port to serve"), QStringLiteral("address"),
                    QStringLiteral("127.0.0.1:47001")});
    args.addOption({QStringLiteral("cards"), QStringLiteral("card numbers to present, comma-separated"),
                    QStringLiteral("cards")});
    args.addOption({QStringLiteral("every"), QStringLiteral("seconds between two cards"), QStringLiteral("seconds"),
                    QStringLiteral("5")});
    args.process(app);

    MessageBoxPrompt prompt;
    DialogRunner dialogs;
    SystemClock clock;
    AppContext ctx(QCoreApplication::applicationDirPath(), prompt, dialogs, clock);
    // Only the key of these settings is used; the address to serve comes from --listen.
    const gate::GateLinkSettings link = gate::readGateLink(ctx, 1);
    if (!link.key.isValid()) {
        std::fprintf(stderr, "no link key in [Gate] LinkKey of Korvane.ini\n");
        return 2;
    }
    const QString listen = args.value(QStringLiteral("listen"));
    const int colon = int(listen.lastIndexOf(u':'));
    bool ok = false;
    const int port = listen.mid(colon + 1).toInt(&ok);
    if (colon <= 0 || !ok || port <= 0 || port > 65535) {
        std::fprintf(stderr, "bad --listen %s\n", qPrintable(listen));
        return 2;
    }
    QList<quint64> cards;
    // Empty parts are dropped, so 1,,2 gives two cards and a missing option gives none; the server
    // then runs without presenting anything.
    for (const QString& c : args.value(QStringLiteral("cards")).split(u',', Qt::SkipEmptyParts)) {
        const quint64 card = c.trimmed().toULongLong(&ok);
        if (!ok) {
            std::fprintf(stderr, "bad card number %s\n", qPrintable(c));
            return 2;
        }
        cards.append(card);
    }
    gate::SimulatedController controller;
    gate::SimulatorServer server(controller, link.key);
    if (!server.listen(listen.left(colon), quint16(port))) {
        std::fprintf(stderr, "cannot listen on %s\n", qPrintable(listen));
        return 1;
    }
    std::printf("simulated door controller on %s\n", qPrintable(server.endpoint()));
    // Output to a pipe or file is buffered, so the flush makes each line appear at once.
    std::fflush(stdout);
    QTimer presenter;
    int next = 0;
    // Text that is no number reads as 0 and is raised to 1 second.
    const int every = qBound(1, args.value(QStringLiteral("every")).toInt(), 3600);
    // The slot uses the locals of main by reference, which holds because they live until exec
    // returns.
    QObject::connect(&presenter, &QTimer::timeout, [&] {
        if (cards.isEmpty())
            return;
        // The index wraps around: two cards are presented as 0, 1, 0, 1.
        const quint64 card = cards[next++ % cards.size()];
        controller.presentCard(card);
        std::printf("card %llu presented\n", static_cast<unsigned long long>(card));
        std::fflush(stdout);
    });
    presenter.start(every * 1000);
    return app.exec();
}
