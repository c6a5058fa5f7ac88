/*
 * Runs one simulated business day at several branches that share a single head office database,
 * throws faults at it and checks what is left afterwards. runChainDay builds a plan and a database
 * for each branch, then starts one thread per desk station and a controller thread that watches
 * progress and throws the faults in order. Both sides work on the same DayShared objects, one per
 * branch, while findings about the chain as a whole go into result.chain under chainLock. Closing
 * and the invariant checks come after the threads are joined, so they read settled data.
 * printChainResult then writes the branches first and the chain last.
 */
#include "ChainDay.h"

#include "MoneyInvariants.h"
#include "SettledBillInvariants.h"
#include "Station.h"
#include "backoffice/warehouse/StockPosting.h"
#include "db/Dataset.h"
#include "db/ErrorLog.h"
#include "frontdesk/checkout/CardPayment.h"
#include "frontdesk/memberdesk/TopUpLogic.h"
#include "frontdesk/ordering/BuyItemLogic.h"
#include "frontdesk/rotation/PartyLock.h"
#include "frontdesk/rotation/WaiterRotationPort.h"
#include "frontdesk/shell/CheckInLogic.h"
#include "frontdesk/shell/DeskServices.h"
#include "services/DataServices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <deque>
#include <memory>
#include <thread>
#include <unistd.h>

namespace korvane::venueday {

namespace {

// Points a copy of the settings at the `postgres` database, because PostgreSQL will not drop a
// database from a connection to that same database. Server, port and login stay as they were.
ConnectionSettings chainAdminOf(const ConnectionSettings& s)
{
    ConnectionSettings a = s;
    a.database = QStringLiteral("postgres");
    return a;
}

// Returns the name unchanged or throws DbError, so a caller can paste the result into DROP and
// CREATE without quotes. `day_b1` passes; `Day_b1`, `1day` and an empty name throw. The longest
// accepted name is 51 characters, below PostgreSQL's 63-byte limit, past which names are cut and
// two could become one.
QString chainPlainName(const QString& name)
{
    // Database names cannot be bound, so only plain identifiers are taken.
    static const QRegularExpression ident(QStringLiteral("^[a-z_][a-z0-9_]{0,50}$"));
    if (!ident.match(name).hasMatch())
        throw DbError(
            QStringLiteral("database name %1 is not a plain lower-case identifier").arg(name));
    return name;
}

// Opens a new connection for this one statement and lets it go on return. DROP DATABASE and CREATE
// DATABASE cannot run inside a transaction, so each is sent by a call of its own.
void chainAdminExec(const ConnectionSettings& server, const QString& sql)
{
    Db db;
    db.open(chainAdminOf(server));
    db.exec(sql);
}

// Gives settings for an empty database, destroying one of the same name left by an earlier run.
// For SQLite the file is only removed here and createIfMissing lets the first open make it; for
// PostgreSQL the database exists on return.
ConnectionSettings chainFreshDatabase(const ChainOptions& o, const ConnectionSettings& server,
                                      const QString& name)
{
    ConnectionSettings s;
    if (o.day.driver == DbDriver::Sqlite) {
        QDir().mkpath(o.day.sqliteDir);
        s.driver = DbDriver::Sqlite;
        s.database = QDir(o.day.sqliteDir).absoluteFilePath(name + QStringLiteral(".db"));
        // The -wal and -shm files go together with the database file: a write-ahead log left from
        // an earlier run does not belong to the new database. The empty suffix stands for the main
        // file.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(s.database + suffix);
        s.createIfMissing = true;
        return s;
    }
    s = server;
    s.driver = DbDriver::Postgres;
    // With the prefix `day` and the name `b1` this gives `day_b1`. The check runs on the joined
    // name, so the prefix is covered too.
    s.database = chainPlainName(o.day.pgPrefix + u'_' + name);
    // WITH (FORCE) ends sessions still connected to the old database, which would otherwise make
    // the drop fail.
    chainAdminExec(s, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(s.database));
    // template0 is the template that accepts an encoding other than its own, so UTF8 can be asked
    // for whatever the server's default is.
    chainAdminExec(
        s, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(s.database));
    return s;
}

// Looks for the newest PostgreSQL installed under /usr/lib/postgresql that has a pg_ctl, and falls
// back to the bare program name, which is then searched for on the PATH.
QString chainDefaultPgCtl()
{
    QStringList found =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorted as numbers, since as text `9` would come after `16`. A folder name that is not a
    // number counts as 0, so it is tried last in the backward walk below.
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        const QString p = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl").arg(*it);
        if (QFileInfo::exists(p))
            return p;
    }
    return QStringLiteral("pg_ctl");
}

// pg_ctl on a data folder, as the folder's owner when the day runs as root (the server
// refuses to run as root).
void chainPgCtl(const QString& program, const QString& dataDir, const QStringList& args)
{
    // -w makes pg_ctl wait until the server has really stopped or started. The callers depend on
    // it: they set their flags and start their outage timers as soon as this returns.
    QStringList all{QStringLiteral("-D"), dataDir, QStringLiteral("-w")};
    all += args;
    QString exe = program;
    const QString owner = QFileInfo(dataDir).owner();
    // The prepends run in reverse, so the command line reads `runuser -u owner -- pg_ctl -D dir -w
    // ...`. The `--` keeps runuser from taking pg_ctl's options as its own. A folder owned by
    // root, or one whose owner is unknown, is passed to pg_ctl directly.
    if (::geteuid() == 0 && !owner.isEmpty() && owner != u"root") {
        all.prepend(exe);
        all.prepend(QStringLiteral("--"));
        all.prepend(owner);
        all.prepend(QStringLiteral("-u"));
        exe = QStringLiteral("runuser");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, all);
    // A timeout after 120 seconds, a crash, a program that did not start and a non-zero exit code
    // all end in the same DbError. Because the channels are merged, the message carries what
    // pg_ctl wrote to either stream.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw DbError(QStringLiteral("%1 %2: %3")
                          .arg(exe, all.join(u' '), QString::fromLocal8Bit(p.readAll()).trimmed()));
}

// Waits in slices of 20 ms until the time is reached, so it can overshoot by about one slice: 50
// ms takes three. Zero or a negative value returns at once.
void chainSleepMs(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QThread::msleep(20);
}

// Adds up the steps done at the branches other than `except`. The stations go on counting
// meanwhile, so the sum is a reading in passing; the branch outage takes the difference of two of
// them.
qint64 chainStepsOf(const std::deque<DayShared>& days, int except)
{
    qint64 n = 0;
    for (int k = 0; k < int(days.size()); ++k)
        if (k != except)
            n += days[k].stepsDone.load();
    return n;
}

// The top-up window's fields as the cashier leaves them.
memberdesk::TopUpForm chainTopUpForm(StationEnv& env, memberdesk::TopUpLogic& logic,
                                     const QString& card, Money received)
{
    // The race calls open() and checkCard() on `logic` before this, so cksn() is read after the
    // card has been looked up. The credit is worked out by the logic itself from the received
    // amount. The end date counts 365 days from the station's clock, not from the business date.
    memberdesk::TopUpForm f;
    f.cardText = card;
    f.receivedText = received.toString(2);
    f.creditText = logic.credit(received, QStringLiteral("XianJin")).toString(2);
    f.checkTypeId = QStringLiteral("XianJin");
    f.keMuId = QStringLiteral("00010008");
    f.keMuName = QStringLiteral("充值卡充值");
    f.createDate = env.businessDate;
    f.businessDate = env.businessDate;
    f.shiftName = env.shiftName;
    f.cksn = logic.cksn();
    f.memo = QStringLiteral("充值");
    f.endDate = env.clock.now().date().addDays(365);
    return f;
}

// Reads the balance straight from the head office table and not through the top-up or payment
// logic, so the check does not lean on the code being raced.
Money chainBalanceOf(Db& ho, const QString& card)
{
    return Money::fromVariant(
        ho.scalar(QStringLiteral("SELECT SumMoney FROM HY_Member WHERE MemberID = :c"),
                  {{QStringLiteral("c"), card}}));
}

// Checks a race tag in at the branch and orders bar goods onto it up to `atLeast`: the bill
// the card race pays on. Empty when the branch could not open it.
QString chainOpenRaceBill(DayShared& day, StationEnv& env, const QString& tag, Money atLeast)
{
    QString ktsn;
    {
        // The branch's check-in desk is held only for this block. Its own stations can check
        // guests in again while the race bill is being filled with goods.
        QMutexLocker desk(&day.checkInDesk);
        const CheckInChoices choices;
        Dataset pending(&env.db());
        CheckInLogic in(env.ctx(), pending);
        in.setBusinessDay(env.businessDate, env.shiftName);
        in.LoadPendingHands();
        // A non-empty answer is the reason the tag was refused. The caller learns of it only as an
        // empty ktsn, as with the other failures here.
        if (!in.AddPendingHand(tag, choices).isEmpty())
            return QString();
        const CheckInResult r = in.Confirm(choices, env.businessDate, env.shiftName, {});
        if (!r.openedTags.contains(tag))
            return QString();
        ktsn = r.ktsn;
    }
    BuyItemLogic order(env.ctx());
    order.builder.businessDate = env.businessDate;
    order.builder.shiftName = env.shiftName;
    if (!order.takeParty(ktsn, tag).isEmpty())
        return QString();
    const QList<FoundItem> goods =
        searchOrderItems(env.db(), QStringLiteral("Y"), day.venue.barWarehouse);
    order.loadTags(tag);
    // Adds the first item found again and again until the bill reaches the wanted amount; if a
    // round brings 50, then 250 takes five rounds. The limit of 40 ends the loop when the price is
    // too low or nothing is added, and an empty search result skips it.
    for (int n = 0; n < 40 && order.lineTotal() < atLeast && !goods.isEmpty(); ++n) {
        order.addFound(goods.first().ItemTypeFlag, goods.first().ItemTypeID, goods.first().ItemID,
                       Money::fromInt(10));
        // The loop's condition reads lineTotal(), so the lines are loaded again after each
        // addition.
        order.loadLines();
    }
    // Released before the total is judged, so a bill that fell short does not keep the party
    // either. The caller takes its own PartyLock on the same party next.
    order.releaseParty();
    return order.lineTotal() >= atLeast ? ktsn : QString();
}

// One cross-branch race on the cards: branch `a` tops a card up (or transfers from it to
// another) while a desk of branch `b` pays from it, both at once. What must hold in either
// order: the money moved is the money the ledger shows, and the card never goes below zero.
class ChainRace {
public:
    enum class Kind { TopUpAgainstPayment, TransferAgainstPayment };

    // Keeps references only: both days, the chain's result and its lock must outlive the race. `a`
    // is the branch that moves money, `b` the one that takes the payment.
    ChainRace(DayShared& a, DayShared& b, DayResult& chain, QMutex& chainLock)
        : m_a(a), m_b(b), m_chain(chain), m_lock(chainLock)
    {
    }

    // Runs one race to its end: two threads prepare their desks, meet at the barrier and act
    // together, then the calling thread compares the head office balance with the outcomes they
    // reported. A refusal is an allowed result for the payment and for the transfer, so the
    // expected balance is built from what really went through. `other` is used only by a transfer.
    void run(Kind kind, int round, const QString& card, const QString& other)
    {
        // A top-up of 100 makes a payment of 250 fit a card of 200; a transfer of 150 and a
        // payment of 150 never both fit it.
        const Money opening = m_a.venue.cards.chainBalance;
        // `move` is the received amount, and the balance check adds it as it stands, so the check
        // relies on the top-up crediting exactly 100 for 100.
        const Money move = Money::fromInt(kind == Kind::TopUpAgainstPayment ? 100 : 150);
        const Money pay = Money::fromInt(kind == Kind::TopUpAgainstPayment ? 250 : 150);
        // The tag belongs to the paying branch. Rounds that pay at the same branch need different
        // tags, and raceTags must not be empty, as its size is the divisor.
        const QString tag = m_b.venue.raceTags.value(round % m_b.venue.raceTags.size());
        // stationA sets `moved`, stationB sets `paid` and `settled`. They are read only after both
        // threads are joined.
        bool moved = false, paid = false, settled = false;
        QString error;
        // Each station waits twice. The first wait tells that both have finished preparing, the
        // second lets them go together, so the slow set-up work stays out of the contest.
        std::barrier sync(2);
        auto stationA = [&] {
            try {
                // The branch's own stations use the indexes 0 to stations - 1. This desk takes the
                // next one, stationB the one after it and the closing check a third, so they do
                // not borrow the name or operator of a working desk.
                StationEnv env(m_a.dbs, m_a.venue.stationNames[m_a.stations],
                               stationOperator(m_a.stations), m_a.venue.operatorPassword,
                               dayMoment(m_a.venue.day, 320 + round * 30));
                std::optional<memberdesk::TopUpLogic> topUp;
                std::optional<memberdesk::TransferLogic> transfer;
                memberdesk::TopUpForm tf;
                memberdesk::TransferForm xf;
                bool ready = false;
                if (kind == Kind::TopUpAgainstPayment) {
                    topUp.emplace(env.ctx(), QStringLiteral("IdCard"));
                    topUp->open();
                    ready = topUp->checkCard(card).found;
                    tf = chainTopUpForm(env, *topUp, card, move);
                } else {
                    transfer.emplace(env.ctx());
                    transfer->open();
                    // The target card is looked up only when the source was found. `ready` then
                    // tells about both.
                    ready = transfer->checkSource(card).found && transfer->checkTarget(other).found;
                    // The values are matched to the form's fields by position, so a change in the
                    // order of TransferForm's fields has to be followed here.
                    xf = {card,
                          other,
                          move.toString(2),
                          QStringLiteral("XianJin"),
                          QStringLiteral("00010008"),
                          QStringLiteral("充值卡充值"),
                          QString(),
                          QString(),
                          env.businessDate,
                          transfer->sourceCksn(),
                          env.businessDate,
                          env.shiftName};
                }
                sync.arrive_and_wait(); // both desks ready
                sync.arrive_and_wait(); // at once
                // Tested only after both waits: leaving earlier without dropping out of the
                // barrier would keep the other station waiting for ever. `moved` stays false,
                // which a top-up race reports as a violation.
                if (!ready)
                    return;
                if (topUp) {
                    // An empty message means the form may be saved. A refusal here is not an
                    // error; it only leaves `moved` false.
                    if (topUp->saveProblem(tf).message.isEmpty()) {
                        Latency::Scope t(m_a.latency, QStringLiteral("chain race: top-up"));
                        moved = topUp->save(tf).ok();
                    }
                } else if (transfer->saveProblem(xf).message.isEmpty()) {
                    Latency::Scope t(m_a.latency, QStringLiteral("chain race: transfer"));
                    moved = transfer->save(xf).ok;
                }
            } catch (const std::exception& e) {
                LogCaughtError(
                    QStringLiteral("chain race %1 at branch %2").arg(round).arg(m_a.venue.hotelId),
                    e);
                error += QString::fromUtf8(e.what());
                // Counts as an arrival and takes this station out of later phases. If it fails
                // while preparing, the other one still passes both of its waits and the joins
                // below return.
                sync.arrive_and_drop();
            }
        };
        auto stationB = [&] {
            try {
                StationEnv env(m_b.dbs, m_b.venue.stationNames[m_b.stations + 1],
                               stationOperator(m_b.stations + 1), m_b.venue.operatorPassword,
                               dayMoment(m_b.venue.day, 320 + round * 30));
                // Opening the bill and locking the party happen before the barrier, leaving only
                // the card payment to compete with the move. The lock object lives until the end
                // of the try block, so it is still there during payment and settlement.
                const QString ktsn = chainOpenRaceBill(m_b, env, tag, pay);
                PartyLock lock(env.db(), env.clock, env.name());
                const bool locked =
                    !ktsn.isEmpty() && lock.lock(ktsn, tag) == PartyLockResult::Locked;
                sync.arrive_and_wait();
                sync.arrive_and_wait();
                // The failure was known before the waits but is reported after them, so that
                // stationA is released first.
                if (!locked) {
                    error += QStringLiteral("branch %1 could not open and lock a bill on tag %2")
                                 .arg(m_b.venue.hotelId, tag);
                    return;
                }
                {
                    // The block ends the latency scope with the payment, which keeps the
                    // settlement below out of the measured time.
                    CardPayment payment(env.ctx());
                    Latency::Scope t(m_b.latency, QStringLiteral("chain race: card payment"));
                    paid = payment
                               .pay(dayPayment(env.ctx(), ktsn, tag, env.businessDate,
                                               env.shiftName, QStringLiteral("IdCard"), card, pay))
                               .ok();
                }
                // Runs whether or not the card payment was taken, so a refusal does not by itself
                // leave the race's bill open.
                settled = settleDayBillForCash(env, m_b.latency, ktsn, tag);
            } catch (const std::exception& e) {
                LogCaughtError(
                    QStringLiteral("chain race %1 at branch %2").arg(round).arg(m_b.venue.hotelId),
                    e);
                error += QString::fromUtf8(e.what());
                sync.arrive_and_drop();
            }
        };
        std::thread ta(stationA), tb(stationB);
        ta.join();
        tb.join();

        Db ho;
        ho.open(m_a.dbs.headOffice);
        const QString what = kind == Kind::TopUpAgainstPayment
                                 ? QStringLiteral("top-up at %1 / payment at %2")
                                 : QStringLiteral("transfer at %1 / payment at %2");
        const QString race = what.arg(m_a.venue.hotelId, m_b.venue.hotelId);
        // Held until the end of run(), because the controller's and the races' findings all go
        // into the same result.
        QMutexLocker l(&m_lock);
        m_chain.counters[kind == Kind::TopUpAgainstPayment
                             ? QStringLiteral("chain races: top-up against a payment")
                             : QStringLiteral("chain races: transfer against a payment")] += 1;
        // After an exception it is not known how far a desk got, so no balance could be called
        // right or wrong. The race is reported as failed and the checks below are left out.
        if (!error.isEmpty()) {
            m_chain.violations
                << QStringLiteral("chain race %1 (%2) failed: %3").arg(round).arg(race, error);
            return;
        }
        if (!settled)
            m_chain.violations << QStringLiteral("chain race %1 (%2): the bill at %3 was not "
                                                 "settled")
                                      .arg(round)
                                      .arg(race, m_b.venue.hotelId);
        const Money balance = chainBalanceOf(ho, card);
        // From a card of 200: top-up and payment both done make 200 + 100 - 250 = 50, a top-up
        // whose payment was refused makes 300, and a transfer or a payment of 150 alone makes 50.
        Money want = opening;
        if (moved)
            want = kind == Kind::TopUpAgainstPayment ? want + move : want - move;
        if (paid)
            want = want - pay;
        // The second test is needed beside the first. If a transfer and a payment of 150 both went
        // through, the expected value would be 200 - 300 = -100, and a ledger showing -100 would
        // match it.
        if (balance != want || balance < Money())
            m_chain.violations << QStringLiteral("chain race %1 (%2): card %3 holds %4; moved "
                                                 "%5, paid %6 make it %7")
                                      .arg(round)
                                      .arg(race, card, balance.toString(),
                                           moved ? move.toString() : QStringLiteral("nothing"),
                                           paid ? pay.toString() : QStringLiteral("nothing"),
                                           want.toString());
        // Unlike a transfer, a top-up does not depend on what the card holds, so the payment gives
        // no reason to refuse it.
        if (kind == Kind::TopUpAgainstPayment && !moved)
            m_chain.violations << QStringLiteral("chain race %1 (%2): the top-up of card %3 "
                                                 "was refused")
                                      .arg(round)
                                      .arg(race, card);
        if (kind == Kind::TransferAgainstPayment) {
            if (moved && paid)
                m_chain.violations << QStringLiteral("chain race %1 (%2): card %3 gave %4 "
                                                     "twice, more than it held")
                                          .arg(round)
                                          .arg(race, card, move.toString());
            const Money target = chainBalanceOf(ho, other);
            // The target also starts with the opening balance, so it must hold 350 after a
            // transfer and 200 after a refused one.
            const Money targetWant = moved ? opening + move : opening;
            if (target != targetWant)
                m_chain.violations
                    << QStringLiteral("chain race %1 (%2): card %3 holds %4, "
                                      "not %5")
                           .arg(round)
                           .arg(race, other, target.toString(), targetWant.toString());
        }
        m_chain.counters[QStringLiteral("chain races: ") +
                         (moved ? (kind == Kind::TopUpAgainstPayment ? QStringLiteral("top-ups")
                                                                     : QStringLiteral("transfers"))
                                : QStringLiteral("moves refused"))] += 1;
        m_chain.counters[paid ? QStringLiteral("chain races: payments taken")
                              : QStringLiteral("chain races: payments refused")] += 1;
    }

private:
    DayShared &m_a, &m_b;
    DayResult& m_chain;
    QMutex& m_lock;
};

// Pairs a server with the question of whether the day may stop it. Only a known data folder lets
// pg_ctl do that; without one, an outage is made by refusing connections to the database.
struct ServerOf {
    ChainServer server;
    bool controlled() const { return !server.dataDir.isEmpty(); }
};

} // namespace

// A result without branches is not a success, so a run that checked nothing cannot pass.
bool ChainResult::ok() const
{
    if (!chain.ok())
        return false;
    for (const DayResult& b : branches)
        if (!b.ok())
            return false;
    return !branches.isEmpty();
}

// Runs the whole chain day and returns what was found. Failures at stations, faults and closing
// checks become violations in the result, while failures in setting up the databases or venues are
// thrown to the caller.
ChainResult runChainDay(const ChainOptions& o)
{
    ChainResult result;
    DayResult& chain = result.chain;
    QMutex chainLock;
    // At least one branch is run, even when zero or a negative number is asked for.
    const int n = std::max(1, o.branches);
    QElapsedTimer setup;
    setup.start();

    // The plans: the same guests per branch, each branch its own seed.
    std::vector<DayPlan> plans;
    for (int k = 0; k < n; ++k) {
        DayPlanOptions po;
        po.guests = o.day.guests;
        po.stations = o.day.stations;
        // A seed of 100 gives the branches 100, 101 and 102, so a run can be repeated while the
        // branches still differ from each other.
        po.seed = o.day.seed + quint64(k);
        po.cardPayments = o.day.cardPayments;
        po.countCardReads = o.day.countCardReads;
        po.linesPerGuest = o.day.linesPerGuest;
        po.openMinutes = 11 * 60;
        plans.push_back(makeDayPlan(po));
    }

    // The databases: each branch on its own server where one is named, the head office on
    // its own.
    const bool pg = o.day.driver == DbDriver::Postgres;
    QList<ServerOf> branchServers;
    for (int k = 0; k < n; ++k) {
        ServerOf s;
        // A branch without a named server shares the day's default one and has no data folder, so
        // its outage only closes its own database and leaves its neighbours on that server
        // running.
        s.server = k < o.branchServers.size() ? o.branchServers[k]
                                              : ChainServer{o.day.pgServer, QString()};
        branchServers << s;
    }
    ServerOf hqServer;
    // A data folder given without a server is kept and applies to the default server. Stopping
    // that server takes down every database on it, so it suits only a server that holds the head
    // office alone.
    hqServer.server = o.headOffice.server.server.isEmpty()
                          ? ChainServer{o.day.pgServer, o.headOffice.dataDir}
                          : o.headOffice;
    QList<ConnectionSettings> dbs;
    if (o.databases) {
        dbs = *o.databases;
        if (dbs.size() < n + 1)
            throw DbError(QStringLiteral("the chain day needs %1 databases, %2 given")
                              .arg(n + 1)
                              .arg(dbs.size()));
        // Takes the first n as branches and the last as the head office. With five given for three
        // branches, the fourth is not used.
        dbs = dbs.mid(0, n) << dbs.last();
    } else {
        for (int k = 0; k < n; ++k)
            dbs << chainFreshDatabase(o, branchServers[k].server.server,
                                      QStringLiteral("b%1").arg(k + 1));
        dbs << chainFreshDatabase(o, hqServer.server.server, QStringLiteral("h"));
    }
    const ConnectionSettings hqDb = dbs.last();
    // Drops the PostgreSQL databases however the function is left from here on. A destructor must
    // not throw, so each failure is logged and the next database is still tried. Databases handed
    // in by the caller are kept, and so are SQLite files.
    struct Drop {
        const QList<ConnectionSettings>& dbs;
        bool drop;
        ~Drop()
        {
            if (!drop)
                return;
            for (const ConnectionSettings& s : dbs) {
                if (s.driver != DbDriver::Postgres)
                    continue;
                try {
                    chainAdminExec(s, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                                          .arg(chainPlainName(s.database)));
                } catch (const std::exception& e) {
                    LogCaughtError(QStringLiteral("dropping the chain's databases"), e);
                }
            }
        }
    } drop{dbs, o.day.dropDatabases && !o.databases};

    // The branches: the first makes the head office and the shared cards, the others join.
    std::deque<DayShared> days(n);
    // Sixty tags per station but no fewer than 240: two stations get 240, six get 360.
    const int tags = std::max(240, 60 * o.day.stations);
    {
        Db ho;
        ho.open(hqDb);
        for (int k = 0; k < n; ++k) {
            Db branch;
            branch.open(dbs[k]);
            DayShared& d = days[k];
            d.dbs = {dbs[k], hqDb};
            // Points into `plans`, which must not grow any more, since growing could move its
            // elements.
            d.plan = &plans[k];
            d.stations = o.day.stations;
            d.realOutage = pg;
            for (const auto& s : plans[k].steps)
                d.stepsTotal += int(s.size());
            // The first branch has to be finished before the others: they join its venue, and its
            // shared cards must be in place by then. Eight cards are made, of which the races use
            // six.
            if (k == 0) {
                d.venue = loadDayVenue(branch, ho, o.day.stations, tags);
                addChainCards(ho, d.venue, 8);
                chain.floorMs = measureFloorMs(branch, 300);
            } else {
                d.venue = joinDayVenue(branch, ho, days[0].venue,
                                       QStringLiteral("第%1分店").arg(k + 1), o.day.stations, tags);
            }
            result.hotelIds << d.venue.hotelId;
            // Set-up is over, so a later open has to find the database there. Otherwise a missing
            // SQLite file could be replaced by an empty one without notice.
            d.dbs.branch.createIfMissing = false;
            d.dbs.headOffice.createIfMissing = false;
        }
    }
    chain.setupSeconds = setup.elapsed() / 1000.0;
    QStringList where;
    for (int k = 0; k < n; ++k)
        where << QStringLiteral("%1 %2%3").arg(
            result.hotelIds[k], dbs[k].database,
            pg ? QStringLiteral(" on %1:%2").arg(dbs[k].server).arg(dbs[k].port) : QString());
    chain.database =
        QStringLiteral("%1 chain of %2 branches: %3; head office %4%5")
            .arg(pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"))
            .arg(n)
            .arg(where.join(QStringLiteral(", ")), hqDb.database,
                 pg ? QStringLiteral(" on %1:%2").arg(hqDb.server).arg(hqDb.port) : QString());

    // The faults, at shares of the busiest branch's day: the head office's restart, the
    // races between branches, one branch's server away.
    enum class Fault { HeadOfficeRestart, Races, BranchDown };
    // Kept in rising order of share, because the controller goes through the list by index and
    // looks only at the next entry. Races and a branch outage need a second branch, so a chain of
    // one leaves them out.
    QList<std::pair<double, Fault>> faults;
    if (o.headOfficeRestart)
        faults.append({0.25, Fault::HeadOfficeRestart});
    if (o.races && n >= 2)
        faults.append({0.40, Fault::Races});
    if (o.branchDown && n >= 2)
        faults.append({0.55, Fault::BranchDown});
    // Filled before the threads start, so the stations can read the gates without a lock.
    for (DayShared& d : days)
        for (const auto& f : faults)
            d.faultGates << f.first;
    const QString pgCtlProgram = o.pgCtl.isEmpty() ? chainDefaultPgCtl() : o.pgCtl;
    std::atomic<bool> stop{false};
    auto thrown = [&] {
        for (DayShared& d : days)
            ++d.faultsThrown;
    };
    // Takes chainLock itself, as `count` does, and the mutex is not recursive: calling either
    // while holding the lock would block for ever.
    auto note = [&](const QString& text) {
        QMutexLocker l(&chainLock);
        chain.notes << text;
    };
    auto count = [&](const QString& what) {
        QMutexLocker l(&chainLock);
        chain.counters[what] += 1;
    };
    // The body of the controller thread. It throws one fault at a time, when the branch that is
    // furthest on reaches the fault's share of the day. If that branch passes 0.40 while the head
    // office is still away, the races begin as soon as the restart is done.
    auto faultController = [&] {
        int next = 0;
        while (!stop.load() && next < faults.size()) {
            double progress = 0;
            for (const DayShared& d : days)
                progress = std::max(progress, d.progress());
            if (progress < faults[next].first) {
                QThread::msleep(2);
                continue;
            }
            // Moves on before the fault is thrown, so one that fails is reported and not tried
            // again.
            const Fault fault = faults[next++].second;
            try {
                switch (fault) {
                case Fault::HeadOfficeRestart: {
                    // Started before the server is stopped, so the noted time includes stopping
                    // and starting and comes out longer than headOfficeDownMs.
                    QElapsedTimer t;
                    t.start();
                    // The stations are told the head office is down only while it really
                    // is (a payment that reaches it then is a fault of the day's).
                    const auto away = [&](bool down) {
                        for (DayShared& d : days)
                            d.headOfficeDown = down;
                    };
                    thrown();
                    if (pg && hqServer.controlled()) {
                        // The server itself goes: every station's connection to it ends.
                        chainPgCtl(
                            pgCtlProgram, hqServer.server.dataDir,
                            {QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
                        away(true);
                        chainSleepMs(o.headOfficeDownMs);
                        away(false);
                        chainPgCtl(
                            pgCtlProgram, hqServer.server.dataDir,
                            {QStringLiteral("-l"),
                             QDir(hqServer.server.dataDir).filePath(QStringLiteral("restart.log")),
                             QStringLiteral("start")});
                        count(QStringLiteral("head office server stopped and started"));
                    } else if (pg) {
                        // The admin connection is to the `postgres` database, which stays open to
                        // it. That is how it can lift the refusal again afterwards.
                        Db admin;
                        admin.open(chainAdminOf(hqDb));
                        // New connections are refused before the existing ones are ended; the
                        // other way round, a station could reconnect in between.
                        allowConnections(admin, hqDb.database, false);
                        terminateBackends(admin, {hqDb.database});
                        away(true);
                        chainSleepMs(o.headOfficeDownMs);
                        away(false);
                        allowConnections(admin, hqDb.database, true);
                        count(QStringLiteral("head office refused, its connections ended (no "
                                             "data folder to stop its server)"));
                    } else {
                        // An SQLite file has no server to stop, so the outage is only the flag
                        // that the stations read.
                        away(true);
                        chainSleepMs(o.headOfficeDownMs);
                        away(false);
                        count(QStringLiteral("head office unreachable (SQLite)"));
                    }
                    note(QStringLiteral("head office away for %1 s")
                             .arg(t.elapsed() / 1000.0, 0, 'f', 1));
                    break;
                }
                case Fault::Races: {
                    // The desks work on beside the races.
                    thrown();
                    ChainRace race0(days[0], days[1], chain, chainLock);
                    ChainRace race1(days[1], days[0], chain, chainLock);
                    // Each race has cards of its own, because the balance check starts from an
                    // untouched opening balance.
                    const QStringList& c = days[0].venue.cards.chain;
                    // The races run one after another with the branches changing roles. Rounds 0
                    // and 2 pay at the second branch and rounds 1 and 0 at the first, so round 0
                    // appears twice without a tag being used twice at one branch.
                    race0.run(ChainRace::Kind::TopUpAgainstPayment, 0, c[0], QString());
                    race1.run(ChainRace::Kind::TopUpAgainstPayment, 1, c[1], QString());
                    race0.run(ChainRace::Kind::TransferAgainstPayment, 2, c[2], c[3]);
                    race1.run(ChainRace::Kind::TransferAgainstPayment, 0, c[4], c[5]);
                    break;
                }
                case Fault::BranchDown: {
                    // The last branch goes away. With two or more branches it is not the first
                    // one.
                    const int k = n - 1;
                    DayShared& d = days[k];
                    QElapsedTimer t;
                    t.start();
                    // Set before the server goes and cleared after it is back, so the flag covers
                    // the whole outage including the stop and the start. The head office's flag is
                    // narrower and covers only the time it is surely gone.
                    d.branchDown = true;
                    thrown();
                    const qint64 othersBefore = chainStepsOf(days, k);
                    const ServerOf& s = branchServers[k];
                    if (pg && s.controlled()) {
                        chainPgCtl(
                            pgCtlProgram, s.server.dataDir,
                            {QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")});
                        chainSleepMs(o.branchDownMs);
                        chainPgCtl(pgCtlProgram, s.server.dataDir,
                                   {QStringLiteral("-l"),
                                    QDir(s.server.dataDir).filePath(QStringLiteral("restart.log")),
                                    QStringLiteral("start")});
                        count(QStringLiteral("branch server stopped and started"));
                    } else if (pg) {
                        Db admin;
                        admin.open(chainAdminOf(dbs[k]));
                        allowConnections(admin, dbs[k].database, false);
                        terminateBackends(admin, {dbs[k].database});
                        chainSleepMs(o.branchDownMs);
                        allowConnections(admin, dbs[k].database, true);
                        count(QStringLiteral("branch database refused, its connections ended "
                                             "(no data folder to stop its server)"));
                    } else {
                        // Nothing is cut off here; branchDown alone marks the branch as away
                        // during the wait.
                        chainSleepMs(o.branchDownMs);
                        count(QStringLiteral("branch away (SQLite: its desks wait)"));
                    }
                    // The steps the other branches did during the outage, which shows whether they
                    // kept working without this one.
                    const qint64 othersDuring = chainStepsOf(days, k) - othersBefore;
                    d.branchDown = false;
                    {
                        // The block gives the lock back before note() below takes it again.
                        QMutexLocker l(&chainLock);
                        chain.counters[QStringLiteral("steps at the other branches while one "
                                                      "was down")] += int(othersDuring);
                    }
                    note(QStringLiteral("branch %1 away for %2 s; the other branches did %3 "
                                        "steps meanwhile")
                             .arg(d.venue.hotelId)
                             .arg(t.elapsed() / 1000.0, 0, 'f', 1)
                             .arg(othersDuring));
                    break;
                }
                }
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("throwing a fault at the chain"), e);
                {
                    QMutexLocker l(&chainLock);
                    chain.violations << QStringLiteral("a fault could not be thrown: ") +
                                            QString::fromUtf8(e.what());
                }
                // The fault may have stopped halfway with a flag still set. Clearing both flags at
                // every branch keeps the stations from treating a server as away for the rest of
                // the day.
                for (DayShared& d : days) {
                    d.headOfficeDown = false;
                    d.branchDown = false;
                }
                thrown();
            }
        }
    };

    QElapsedTimer wall;
    wall.start();
    std::thread controller(faultController);
    std::vector<std::thread> stations;
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < o.day.stations; ++i)
            stations.emplace_back([&days, k, i] {
                DayShared& d = days[k];
                // An exception that left a thread would end the whole program. Caught here, it
                // costs one station and becomes a violation of its branch, while the others finish
                // their day.
                try {
                    Station(d, i).run();
                } catch (const std::exception& e) {
                    LogCaughtError(QStringLiteral("branch %1 station %2").arg(k + 1).arg(i + 1), e);
                    d.violation(QStringLiteral("station %1 stopped: %2")
                                    .arg(i + 1)
                                    .arg(QString::fromUtf8(e.what())));
                }
            });
    for (std::thread& t : stations)
        t.join();
    // Set only when the stations of all branches have been joined, not branch by branch.
    for (DayShared& d : days)
        d.deskStationsDone = true;
    // Set after the stations are done. The controller finishes a fault it has begun, bringing the
    // server back, but starts no further one; the closing below needs the databases reachable.
    stop = true;
    controller.join();
    chain.wallSeconds = wall.elapsed() / 1000.0;

    // Closing at each branch, then the branch's invariants and the chain's.
    QList<std::shared_ptr<Db>> branchDbs;
    for (int k = 0; k < n; ++k) {
        DayShared& d = days[k];
        DayResult r;
        r.database = QStringLiteral("branch %1: %2").arg(d.venue.hotelId, dbs[k].database);
        r.parties = int(plans[k].parties.size());
        r.plannedLines = plans[k].orderLines();
        r.plannedCardPayments = plans[k].cardPayments();
        r.plannedCountCardReads = plans[k].countCardReads();
        r.planFingerprint = plans[k].fingerprint();
        r.wallSeconds = chain.wallSeconds;
        r.floorMs = chain.floorMs;
        try {
            // Closing works as one more desk at 23:59 of the business day, past the indexes used
            // by the stations and the races.
            StationEnv close(d.dbs, d.venue.stationNames.value(o.day.stations + 2),
                             stationOperator(o.day.stations + 2), d.venue.operatorPassword,
                             QDateTime(d.venue.day, QTime(23, 59)));
            // Expired services, pending card charges and the stock split come before the
            // invariants, so that the checks see the day with this work done.
            AutoEndExpiredServices(close.ctx(), close.rotation());
            CompletePendingCardCharges(close.ctx());
            const QString closingDay = d.venue.day.toString(QStringLiteral("yyyy-MM-dd"));
            if (!warehouse::ItemToGoodsCleft(close.db()).SplitSoldItemsToGoods(closingDay))
                d.violation(QStringLiteral("the day's recipe consumption failed (see the log)"));
            // Matched to the fields by position. The hotel ids of all branches go in beside this
            // branch's own.
            InvariantInputs in{d.venue.day,     d.venue.openingStock, QStringList(),
                               d.venue.hotelId, d.countCardBills(),   d.venue.openingGoods,
                               QStringList(),   result.hotelIds};
            r.invariants = d.samples() + checkInvariants(close.db(), close.ctx().headOffice(), in) +
                           checkMoneyInvariants(close.db(), close.ctx().headOffice(), in);
            r.invariants << checkSettledBillLines(close.db(), d.venue.day);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("closing branch %1").arg(d.venue.hotelId), e);
            d.violation(QStringLiteral("the closing check failed: ") + QString::fromUtf8(e.what()));
        }
        // The branch id goes in front, so that the same check at two branches can be told apart by
        // its name.
        for (InvariantResult& i : r.invariants)
            i.name = QStringLiteral("%1: %2").arg(d.venue.hotelId, i.name);
        r.latency = d.latency.summary();
        // Collected after the try block, because the closing itself can add violations to the day.
        r.violations = d.violations();
        r.notes = d.notes();
        r.counters = d.counters();
        // Takes the worst branch's p99 and does not mix the samples: branches at 40, 55 and 48 ms
        // give 55.
        if (r.latency.contains(QStringLiteral("settlement")))
            result.settlementP99 =
                std::max(result.settlementP99, r.latency.value(QStringLiteral("settlement")).p99);
        // Adds the branches' counters key by key onto the chain's own: 100 settled bills at each
        // of three branches become 300. The worker threads are joined by now, so no lock is taken.
        for (auto it = r.counters.cbegin(); it != r.counters.cend(); ++it)
            chain.counters[it.key()] += it.value();
        result.branches << r;
        auto db = std::make_shared<Db>();
        db->open(dbs[k]);
        branchDbs << db;
    }
    try {
        Db ho;
        ho.open(hqDb);
        // checkChainInvariants takes plain pointers; branchDbs owns the connections and keeps them
        // open during the call.
        QList<Db*> raw;
        for (const auto& b : branchDbs)
            raw << b.get();
        chain.invariants = checkChainInvariants(ho, raw, result.hotelIds, days[0].venue.day);
        // Cards that more than one branch moved: the chain really shared them.
        chain.counters[QStringLiteral("cards moved at two or more branches")] =
            ho.scalar(
                  QStringLiteral("SELECT COUNT(*) FROM (SELECT CardCode FROM "
                                 "HY_CardValueOpLog WHERE CheckoutDate = :d GROUP BY "
                                 "CardCode HAVING COUNT(DISTINCT HotelID) > 1) X"),
                  {{QStringLiteral("d"), days[0].venue.day.toString(QStringLiteral("yyyy-MM-dd"))}})
                .toInt();
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("the chain's closing check"), e);
        chain.violations << QStringLiteral("the chain's closing check failed: ") +
                                QString::fromUtf8(e.what());
    }
    return result;
}

void printChainResult(const ChainResult& r, std::FILE* out)
{
    for (const DayResult& b : r.branches) {
        std::fprintf(out, "==== %s\n", qPrintable(b.database));
        printDayResult(b, out);
    }
    const DayResult& c = r.chain;
    std::fprintf(out, "==== the chain\n");
    std::fprintf(out, "database: %s\n", qPrintable(c.database));
    std::fprintf(out, "setup %.1f s; the day's wall time %.1f s\n", c.setupSeconds, c.wallSeconds);
    std::fprintf(out, "settlement p99 (worst branch): %.2f ms\n", r.settlementP99);
    std::fprintf(out, "counts:\n");
    // The chain's counters also hold the sums of the branches' counters, already printed branch by
    // branch, so only the chain's own keys and the total of settled bills are shown. A new chain
    // counter needs one of these beginnings, or it will not appear.
    for (auto it = c.counters.cbegin(); it != c.counters.cend(); ++it)
        if (it.key().startsWith(QStringLiteral("chain")) || it.key().startsWith(u"head office") ||
            it.key().startsWith(u"branch") || it.key().startsWith(u"steps at") ||
            it.key().startsWith(u"cards moved") || it.key() == u"bills settled")
            std::fprintf(out, "  %-60s %d\n", qPrintable(it.key()), it.value());
    printDayFindings(c, out);
    // The verdict covers the branches as well, so it can read VIOLATIONS when the chain's own
    // findings above list none.
    std::fprintf(out, "chain result: %s\n", r.ok() ? "all invariants hold" : "VIOLATIONS");
}

} // namespace korvane::venueday
