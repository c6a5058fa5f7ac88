#include "GateStation.h"

#include "ProgramStations.h"
#include "Station.h"
#include "Victim.h"
#include "db/ErrorLog.h"
#include "devices/Devices.h"
#include "gate/controller/GateLinkSettings.h"
#include "gate/controller/SimulatedController.h"
#include "gate/server/GateService.h"
#include "gate/server/GateStart.h"
#include "gate/server/GateTickets.h"
#include "ticketdesk/app/Startup.h"
#include "ticketdesk/tickets/TicketSale.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

namespace korvane::venueday {

namespace {

// The simulated controller's server on a thread of its own: the link blocks the gate's
// thread until the answer.
class ServedSimulator {
public:
    ServedSimulator(gate::SimulatedController& controller, const gate::LinkKey& key)
        : m_controller(controller), m_key(key)
    {
        m_thread.start();
        m_host.moveToThread(&m_thread);
    }
    ~ServedSimulator()
    {
        stop();
        m_thread.quit();
        m_thread.wait();
    }
    // Port 0: a free one; false when it cannot listen.
    bool serve(quint16 port)
    {
        bool ok = false;
        QMetaObject::invokeMethod(
            &m_host,
            [&] {
                delete m_server;
                m_server = new gate::SimulatorServer(m_controller, m_key);
                ok = m_server->listen(QStringLiteral("127.0.0.1"), port);
                endpoint = m_server->endpoint();
                this->port = m_server->port();
            },
            Qt::BlockingQueuedConnection);
        return ok;
    }
    // The controller goes away, and every connection to it with it.
    void stop()
    {
        QMetaObject::invokeMethod(
            &m_host,
            [this] {
                delete m_server;
                m_server = nullptr;
            },
            Qt::BlockingQueuedConnection);
    }
    QString endpoint;
    quint16 port = 0;

private:
    gate::SimulatedController& m_controller;
    gate::LinkKey m_key;
    QThread m_thread;
    QObject m_host;
    gate::SimulatorServer* m_server = nullptr;
};

// One tick of the gate's timer, to its end (the link answers on its own thread).
bool tickToEnd(GateService& service)
{
    bool done = false;
    QEventLoop loop;
    QObject::connect(&service, &GateService::tickFinished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    service.tick();
    if (!done)
        loop.exec();
    return done;
}

struct Verdicts {
    int valid = 0, invalid = 0;
};

Verdicts verdictsSince(AppContext& ctx, int from)
{
    Verdicts v;
    SimulatedSound* sound = ctx.devices().soundSimulation();
    const QStringList played = sound ? sound->played : QStringList();
    for (int i = from; i < played.size(); ++i)
        (played[i].endsWith(QStringLiteral("有效卡.wav")) ? v.valid : v.invalid) += 1;
    return v;
}

int playedCount(AppContext& ctx)
{
    SimulatedSound* sound = ctx.devices().soundSimulation();
    return sound ? int(sound->played.size()) : 0;
}

// The gate computer: its folder (Korvane.ini and the link key's file) outlives the program,
// which is started, and started again after its kill, by its own start-up.
struct GateProgram {
    GateProgram(const QString& folder, Prompt& prompt, DialogRunner& dialogs, Clock& clock)
        : ctx(folder, prompt, dialogs, clock)
    {
        ctx.setMachineName(kGateMachine);
    }
    // The start-up; then the timer's work over the controller link.
    void start(DeskPrompt& prompt, const std::function<void(AppContext&)>& firstStart = {})
    {
        if (!startGateserver(ctx))
            throw DbError(QStringLiteral("gate server could not start: ") + prompt.last);
        if (firstStart)
            firstStart(ctx);
        service = std::make_unique<GateService>(ctx, ctx.cyDm().qrySys_LocalConfig);
        if (service->openPort() != 1)
            throw DbError(QStringLiteral("gate: the controller's link did not open: ") +
                          service->linkError());
    }
    static inline const QString kGateMachine = QStringLiteral("GATE1");
    AppContext ctx;
    std::unique_ptr<GateService> service;
};

} // namespace

int runGateVictim(const QStringList& values)
{
    const QString folder = values.value(0);
    StationClock clock;
    DeskPrompt prompt;
    NoDialogs dialogs;
    clock.set(QDateTime::fromString(values.value(2), Qt::ISODate));
    GateProgram gate(folder, prompt, dialogs, clock);
    gate.ctx.setMachineName(values.value(1));
    gate.start(prompt);
    // The admission's own write commits by itself; here its commit is this transaction's.
    Db::Transaction tx(gate.ctx.branch());
    for (int i = 0; i < 50 && playedCount(gate.ctx) == 0; ++i) {
        if (!tickToEnd(*gate.service))
            break;
        if (playedCount(gate.ctx) == 0)
            QThread::msleep(5);
    }
    const Verdicts v = verdictsSince(gate.ctx, 0);
    if (v.valid != 1 || v.invalid != 0) {
        std::printf("outcome %d admitted, %d refused (link %s)\n", v.valid, v.invalid,
                    qPrintable(gate.service->linkError()));
        return 0;
    }
    holdAtCommit(gate.ctx.branch());
    tx.commit();
    std::printf("outcome admitted\n");
    return 0;
}

void GateStation::run(const std::atomic<bool>& stationsDone)
{
    QTemporaryDir dir;
    StationClock clock;
    DeskPrompt prompt;
    NoDialogs dialogs;
    clock.set(dayMoment(m_day.venue.day, 0));
    {
        // The computer's settings, before the gate server first starts there.
        AppContext ctx(dir.path(), prompt, dialogs, clock);
        const ConnectionSettings& b = m_day.dbs.branch;
        if (b.driver == DbDriver::Sqlite)
            ctx.ini().writeStrings(QStringLiteral("Korvane"),
                                   {{QStringLiteral("dbdriver"), QStringLiteral("sqlite")},
                                    {QStringLiteral("dbname"), b.database}});
        else
            ctx.ini().writeStrings(
                QStringLiteral("Korvane"),
                {{QStringLiteral("dbdriver"), QStringLiteral("postgres")},
                 {QStringLiteral("dbserver"), b.server + u':' + QString::number(b.port)},
                 {QStringLiteral("dbname"), b.database},
                 {QStringLiteral("dbUserID"), b.user},
                 {QStringLiteral("dbPassword"), QString()}});
        gate::writeLinkKey(ctx, QStringLiteral("venue-day-gate-link"));
    }
    gate::SimulatedController controller;
    std::unique_ptr<GateProgram> gate =
        std::make_unique<GateProgram>(dir.path(), prompt, dialogs, clock);
    ServedSimulator sim(controller, gate::readGateLink(gate->ctx, 1).key);
    if (!sim.serve(0))
        throw DbError(QStringLiteral("gate: the simulated controller cannot listen"));
    gate->ctx.ini().writeStrings(QStringLiteral("Gate"),
                                 {{QStringLiteral("com1"), sim.endpoint},
                                  {QStringLiteral("Timeout"), QStringLiteral("3000")}});
    gate->ctx.ini().writeStrings(QStringLiteral("Devices"),
                                 {{QStringLiteral("Sound"), QStringLiteral("sim")}});
    gate->start(prompt, [](AppContext& ctx) {
        Dataset& row = ctx.cyDm().qrySys_LocalConfig;
        row.edit();
        for (const auto& [f, v] : QList<QPair<QString, QVariant>>{
                 {QStringLiteral("isRemoteID"), QStringLiteral("y")},
                 {QStringLiteral("MpCheckTimeMode"), QStringLiteral("d")},
                 {QStringLiteral("isSkFaileVoice"), QStringLiteral("y")},
                 {QStringLiteral("isSkSuccessVoice"), QStringLiteral("y")}})
            row.setValue(f, v);
        row.post();
    });

    // The ticket window beside the gate, a desk program of its own.
    const int window = m_day.stations + 2;
    // Started as the ticket office, so its sales carry the ticket office's shifts.
    StationEnv office(m_day.dbs, m_day.venue.stationNames.value(window), stationOperator(window),
                      m_day.venue.operatorPassword, dayMoment(m_day.venue.day, 0),
                      startTicketdesk);
    TicketSaleEnv saleEnv =
        TicketSalePosting::envOf(office.ctx(), office.businessDate, office.shiftName);
    saleEnv.moduleId = QStringLiteral("JSF");
    DoorTicket ticket;
    for (const DoorTicket& t : TicketSaleLists::tickets(office.db(), saleEnv.warehouseId))
        if (t.lineKind == u"NOR") {
            ticket = t;
            break;
        }
    if (ticket.itemId.isEmpty())
        throw DbError(QStringLiteral("gate: the ticket office sells no door-ticket item"));

    quint64 nextCard = 3000000000ULL; // above 2^31: the gate reads card numbers unsigned
    QList<quint64> admitted;
    const auto sellCards = [&](int n) {
        QList<quint64> cards;
        TicketSaleInput in;
        in.kind = TicketSaleKind::IdCard;
        in.lineKind = ticket.lineKind;
        in.itemId = ticket.itemId;
        in.itemName = ticket.itemName;
        in.priceText = ticket.price.toString(2);
        in.paymentText = QStringLiteral("现金");
        in.payment = {QStringLiteral("XianJin"), QStringLiteral("现金")};
        for (int i = 0; i < n; ++i) {
            cards << nextCard;
            in.cards << *IdCardTicketNumber(QString::number(nextCard++));
        }
        in.takenText = (ticket.price * n).toString(2);
        office.followShift();
        saleEnv.shiftName = office.shiftName;
        TicketSaleOutcome out;
        // A failed sale writes nothing: the cashier sells again, as after a lost connection.
        for (int attempt = 0; attempt < 3 && !out.sold; ++attempt) {
            if (attempt > 0)
                m_day.note(QStringLiteral("gate: the ID-card sale sold again after: ") +
                           out.message);
            Latency::Scope t(m_day.latency, QStringLiteral("ticket window: ID-card sale"));
            out = TicketSalePosting(office.db(), office.clock, saleEnv).sell(in);
        }
        if (!out.sold) {
            m_day.violation(QStringLiteral("gate: the ID-card sale was refused: ") + out.message);
            return QList<quint64>();
        }
        m_day.count(QStringLiteral("gate: ID-card tickets sold"), n);
        return cards;
    };
    // Ticks until the reads held to the reader are judged; false when they are not.
    const auto drain = [&]() {
        for (int i = 0; i < 200; ++i) {
            Latency::Scope t(m_day.latency, QStringLiteral("gate: tick"));
            if (!tickToEnd(*gate->service))
                return false;
            if (controller.bufferedEvents() == 0 && gate->service->pendingEvents() == 0 &&
                gate->service->linkState() == GateService::LinkState::Up)
                return true;
            QThread::msleep(2);
        }
        return false;
    };

    // The gate server killed inside the admission of the read the controller reported, and
    // started again on its computer; false when the victim ended before its commit.
    const auto killedInAdmission = [&](quint64 card, const QDateTime& now) {
        gate.reset(); // one gate server on the computer: the one about to be killed
        controller.presentCard(card);
        ProgramVictim v;
        v.program = QStringLiteral("gate");
        v.dbs = m_day.dbs;
        v.station = GateProgram::kGateMachine;
        v.day = m_day.venue.day;
        v.values = {dir.path(), GateProgram::kGateMachine, now.toString(Qt::ISODate)};
        const bool killed = killProgramVictim(m_day, v, QStringLiteral("ticket admission"));
        const int letIn = office.db()
                              .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE "
                                                     "RoomDetailSN = :code AND DishCardSn = "
                                                     "'IDMP' AND IsSnack = 'y'"),
                                      {{QStringLiteral("code"), gateCardCode(card)}})
                              .toInt();
        if (killed && letIn != 0)
            m_day.violation(QStringLiteral("gate: card %1 counted as let in by the admission "
                                           "killed before its commit")
                                .arg(gateCardCode(card)));
        // Started again as the other programs' stations are: tried again while the server is away.
        for (int attempt = 1;; ++attempt) {
            try {
                gate = std::make_unique<GateProgram>(dir.path(), prompt, dialogs, clock);
                gate->start(prompt);
                break;
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("starting the gate server again"), e);
                if (attempt >= 50)
                    throw;
                QThread::msleep(200);
            }
        }
        if (killed)
            m_day.count(QStringLiteral("gate: restarted after the kill"));
        return killed;
    };

    const QList<double> rounds{0.15, 0.3, 0.45, 0.6, 0.75, 0.9};
    bool restarted = false, killed = m_day.victimProgram.isEmpty();
    for (int r = 0; r < rounds.size(); ++r) {
        while (m_day.progress() < rounds[r] && !stationsDone.load())
            QThread::msleep(5);
        const QDateTime now = dayMoment(m_day.venue.day, int(m_day.progress() * 11 * 60));
        clock.set(now);
        office.clock.set(now);
        const QList<quint64> fresh = sellCards(2);
        // Late in the day, the first of the fresh cards is read by the gate that dies
        // inside its admission; the guest holds it to the reader again below.
        if (!killed && rounds[r] >= 0.75 && !fresh.isEmpty()) {
            if (!killedInAdmission(fresh.first(), now))
                m_day.violation(QStringLiteral("gate: the admission to kill ended before its "
                                               "commit"));
            killed = true;
        }
        const int heard = playedCount(gate->ctx);
        Verdicts want;
        // The controller goes away once, in the middle of the day: the cards held meanwhile
        // wait in its buffer until the gate's link is open again.
        const bool restartNow = !restarted && rounds[r] >= 0.45;
        if (restartNow) {
            sim.stop();
            for (int i = 0; i < 3; ++i)
                tickToEnd(*gate->service);
        }
        for (quint64 c : fresh)
            controller.presentCard(c);
        want.valid += int(fresh.size());
        // A used card held again, and a card nobody sold a ticket for.
        if (!admitted.isEmpty()) {
            controller.presentCard(admitted.first());
            ++want.invalid;
        }
        controller.presentCard(nextCard + 1000000);
        ++want.invalid;
        if (restartNow) {
            // The port lies in the ephemeral range: a connection elsewhere on the machine may
            // hold it for a moment after the controller let it go.
            const quint16 port = sim.port; // a failed listen forgets it
            QElapsedTimer waited;
            waited.start();
            while (!sim.serve(port)) {
                if (waited.elapsed() > 15000)
                    throw DbError(QStringLiteral("gate: the controller could not come back on "
                                                 "port %1")
                                      .arg(port));
                QThread::msleep(100);
            }
            restarted = true;
            m_day.count(QStringLiteral("gate: controller restarts"));
        }
        if (!drain()) {
            m_day.violation(QStringLiteral("gate round %1: the reads were not judged (link %2: %3)")
                                .arg(r)
                                .arg(int(gate->service->linkState()))
                                .arg(gate->service->linkError()));
            continue;
        }
        const Verdicts got = verdictsSince(gate->ctx, heard);
        if (got.valid != want.valid || got.invalid != want.invalid)
            m_day.violation(QStringLiteral("gate round %1: %2 admitted and %3 refused, %4 and %5 "
                                           "expected")
                                .arg(r)
                                .arg(got.valid)
                                .arg(got.invalid)
                                .arg(want.valid)
                                .arg(want.invalid));
        m_day.count(QStringLiteral("gate: cards admitted"), got.valid);
        m_day.count(QStringLiteral("gate: cards refused"), got.invalid);
        admitted += fresh;
    }
    if (!restarted)
        m_day.violation(QStringLiteral("gate: the controller was never restarted"));
}

} // namespace korvane::venueday
