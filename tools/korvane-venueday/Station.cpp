/*
 * Runs simulated desks through a venue's day against real databases and records what goes wrong. A
 * StationEnv brings up one desk's program, login, shift and connections; Station::run then works
 * the planned steps, leading parties through check-in, orders, checkout and re-checkout, and puts
 * a refused step back in its queue for later. What a party has already done lives in its Party
 * record, so a repeated step carries on where it stopped. Stations report to DayShared under its
 * mutex. Two race functions set two stations on one tag, card or bed, and runVictim is the payment
 * process that killedPayment starts and kills.
 */
#include "Station.h"

#include "Victim.h"

#include "Invariants.h"
#include "app/ProgramStart.h"
#include "db/Dataset.h"
#include <QSqlQuery>
#include "frontdesk/checkout/BillTotals.h"
#include "frontdesk/checkout/CardPayment.h"
#include "frontdesk/checkout/CheckByCardLogic.h"
#include "frontdesk/checkout/CheckoutRecords.h"
#include "frontdesk/checkout/JoinBillLogic.h"
#include "frontdesk/checkout/Settlement.h"
#include "frontdesk/checkout/SplitBillLogic.h"
#include "frontdesk/checkout/TimeItemPricing.h"
#include "frontdesk/checkout/ZhuanZhangLogic.h"
#include "frontdesk/deskaudit/ReCheckoutLogic.h"
#include "frontdesk/memberdesk/TopUpLogic.h"
#include "frontdesk/ordering/BuyItemLogic.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "frontdesk/ordering/QuickBuyRoomLogic.h"
#include "frontdesk/rotation/PartyLock.h"
#include "frontdesk/rotation/WaiterRotationPort.h"
#include "frontdesk/shell/BanCiLoginLogic.h"
#include "frontdesk/shell/BoundAdmissionLogic.h"
#include "frontdesk/shell/CheckInLogic.h"
#include "frontdesk/shell/DeskServices.h"
#include "services/BusinessDate.h"
#include "services/CardPosting.h"
#include "services/DataServices.h"
#include "ui/LoginLookup.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace korvane::venueday {

namespace {
qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// ---- shared

void writeStationDatabases(AppContext& ctx, const DayDatabases& dbs)
{
    // One writer for both sections. SQLite needs no more than its database name, while Postgres
    // gets server and port joined in one value, as host:port. The program started later receives
    // just the context, so the databases must stand in its ini by then.
    auto section = [&](const QString& key, const ConnectionSettings& s) {
        if (s.driver == DbDriver::Sqlite) {
            ctx.ini().writeStrings(key, {{QStringLiteral("dbdriver"), QStringLiteral("sqlite")},
                                         {QStringLiteral("dbname"), s.database}});
            return;
        }
        ctx.ini().writeStrings(
            key, {{QStringLiteral("dbdriver"), QStringLiteral("postgres")},
                  {QStringLiteral("dbserver"), s.server + u':' + QString::number(s.port)},
                  {QStringLiteral("dbname"), s.database},
                  {QStringLiteral("dbUserID"), s.user},
                  {QStringLiteral("dbPassword"), QString()}});
    };
    section(QStringLiteral("Korvane"), dbs.branch);
    section(QStringLiteral("ZongDian"), dbs.headOffice);
}

void DayShared::violation(const QString& text)
{
    QMutexLocker l(&m_mutex);
    m_violations << text;
    qWarning("VIOLATION %s", qPrintable(text));
}

void DayShared::note(const QString& text)
{
    QMutexLocker l(&m_mutex);
    m_notes << text;
}

// A name not seen before starts from zero, so callers need not register a counter. The text is the
// key: a refusal's message built into it gives that reason a figure of its own.
void DayShared::count(const QString& what, int n)
{
    QMutexLocker l(&m_mutex);
    m_counters[what] += n;
}

void DayShared::countCardBill(const CountCardBill& bill)
{
    QMutexLocker l(&m_mutex);
    m_countCardBills << bill;
}

QList<CountCardBill> DayShared::countCardBills() const
{
    QMutexLocker l(&m_mutex);
    return m_countCardBills;
}

// Keeps one entry per bill: a second call for the same ktsn replaces the first, and an empty bill
// takes the entry out again.
void DayShared::cardBill(const QString& ktsn, const std::optional<CardBill>& bill)
{
    QMutexLocker l(&m_mutex);
    if (bill)
        m_cardBills.insert(ktsn, *bill);
    else
        m_cardBills.remove(ktsn);
}

QList<CardBill> DayShared::cardBills() const
{
    QMutexLocker l(&m_mutex);
    return m_cardBills.values();
}

void DayShared::sample(const InvariantResult& result)
{
    QMutexLocker l(&m_mutex);
    m_samples << result;
}

QList<InvariantResult> DayShared::samples() const
{
    QMutexLocker l(&m_mutex);
    return m_samples;
}

QStringList DayShared::violations() const
{
    QMutexLocker l(&m_mutex);
    return m_violations;
}

QStringList DayShared::notes() const
{
    QMutexLocker l(&m_mutex);
    return m_notes;
}

QMap<QString, int> DayShared::counters() const
{
    QMutexLocker l(&m_mutex);
    return m_counters;
}

// Holds a station between two steps while the branch is down or a fault is due. With two gates and
// one fault thrown, stations run until progress() reaches faultGates[1], then wait until
// faultsThrown is 2 and branchDown is cleared. The count is compared with the size first, so no
// gate is read past the last one.
void DayShared::waitForFaults() const
{
    for (;;) {
        const int thrown = faultsThrown.load();
        if (!branchDown.load() &&
            (thrown >= faultGates.size() || progress() < faultGates[thrown]))
            return;
        QThread::msleep(2);
    }
}

QDateTime StationClock::now() const
{
    QMutexLocker l(&m_mutex);
    return m_now;
}

void StationClock::set(const QDateTime& t)
{
    QMutexLocker l(&m_mutex);
    m_now = t;
}

void DeskPrompt::show(const QString& text, Icon)
{
    last = text;
}

// Answers yes to every question, as no one sits at this desk. The text stays in last, which
// callers here quote as the reason when a call merely reports failure.
bool DeskPrompt::ask(const QString& text, Icon)
{
    last = text;
    return true;
}

// Minute 0 is 10:00 on the day. Minute 300 is 15:00, and minute 840 is midnight, which already
// carries the next date.
QDateTime dayMoment(const QDate& day, int minute)
{
    return QDateTime(day, QTime(10, 0)).addSecs(qint64(minute) * 60);
}

// ---- the station's program

StationEnv::StationEnv(const DayDatabases& dbs, const QString& name, const QString& operatorNo,
                       const QString& password, const QDateTime& start,
                       const std::function<bool(AppContext&)>& program)
    : m_name(name), m_hq(dbs.headOffice)
{
    clock.set(start);
    m_ctx = std::make_unique<AppContext>(m_dir.path(), prompt, m_dialogs, clock);
    m_ctx->setMachineName(name);
    writeStationDatabases(*m_ctx, dbs);
    if (!(program ? program(*m_ctx) : startProgram(*m_ctx)))
        throw DbError(QStringLiteral("station %1 could not start: %2 %3")
                          .arg(name, m_ctx->pubDm().lastConnectError(), prompt.last));
    // The login comes before the shift: it works on qryLogin, which followShift hands to the shift
    // logic and from which dispatch later takes the HotelID.
    if (!LoginLookup(m_ctx->pubDm().qryLogin).find(operatorNo, password))
        throw DbError(
            QStringLiteral("station %1: operator %2 cannot log in").arg(name, operatorNo));
    followShift();
    if (!InitBusinessDate(*m_ctx, businessDate, shiftName))
        throw DbError(QStringLiteral("station %1: no business day: %2").arg(name, prompt.last));
    // The server's clock is today's; the desk works the simulated day.
    businessDate = start.date().toString(QStringLiteral("yyyy-MM-dd"));
    m_rotation = std::make_unique<WaiterRotationPort>(m_ctx->branch(), clock);
    m_rotation->engine().setOperatorName(m_ctx->operatorName());
}

StationEnv::~StationEnv()
{
    // The rotation was built on the context's branch connection, so it has to go before the
    // context that provides it.
    m_rotation.reset();
    m_ctx.reset();
}

// Moves the desk to the shift preselected for the simulated time. The new name goes to the local
// ini as well as to shiftName, so the two agree. With no shift for the hour, or the same one as
// before, nothing is written.
void StationEnv::followShift()
{
    // The shifts are read once, at the program's start: the clock moves on without the
    // database.
    if (m_shifts.isEmpty()) {
        Dataset shifts(&m_ctx->branch());
        m_shifts = BanCiLoginLogic(shifts, m_ctx->pubDm().qryLogin).openShifts(m_ctx->moduleCode());
    }
    const QString shift = preselectShift(m_shifts, clock.now().toString(QStringLiteral("HH:mm")));
    if (shift.isEmpty() || shift == shiftName)
        return;
    WriteLocalIni(*m_ctx, QStringLiteral("BanCiName"), shift);
    shiftName = shift;
}

// Makes the head office look reachable or lost by changing its connection settings. The connection
// is closed and configured anew but not opened here, so the effect shows when it is next used.
// m_hq keeps the true settings and just the copy is altered, which lets a later call with true
// restore them. Calling it again with the same value does nothing.
void StationEnv::reachHeadOffice(bool reachable)
{
    if (reachable == m_hqReachable)
        return;
    m_hqReachable = reachable;
    Db& ho = m_ctx->headOffice();
    ho.close();
    ConnectionSettings s = m_hq;
    if (!reachable) {
        // A renamed file, or a port nobody listens on.
        if (s.driver == DbDriver::Sqlite)
            s.database += QStringLiteral(".moved");
        else
            s.port = 1;
    }
    ho.configure(s);
}

// ---- the station's road

struct Station::Catalog {
    // What this desk can sell, read once at its start. A plan holds plain pick numbers, and the
    // ordering code turns one into an item by the remainder: pick 17 in a list of 5 is index 2.
    QList<FoundItem> goods, dishes, rooms;
    QStringList services;
};

struct Station::Party {
    const PartyPlan* plan = nullptr;
    QStringList tags, tags2; // tags2: the second bill of a join (before) or split (after)
    QString ktsn, ktsn2;
    // The tags of a confirm that failed, per bill: its bill is looked for by them next try.
    QStringList pressed, pressed2;
    QString cksn, cksn2;
    // These flags let a step be repeated without doing its finished parts twice. joined is set on
    // success, so a refused join is tried again; splitDone and transferred are set before the
    // attempt, so those two are tried once and the party is settled as it stands.
    bool checkedIn = false, joined = false, splitDone = false, transferred = false;
    bool settled = false, settled2 = false, reopened = false, recheckedOut = false;
    // Index of the next planned card. It moves on even when the card was refused, so a second try
    // at the settlement goes on with the next card instead of the same one.
    int cardsUsed = 0;
    bool killDone = false;
    // Bills this station left locked when the connection dropped under their release.
    QSet<QString> lockLeft;
    // The count card as read at the first checkout try; later tries keep what it gave.
    bool countRead = false, countToppedUp = false, countRateGiven = false;
    QString countCard;
    Money countRate;
    QStringList lines;
    QSet<QString> cancelled;
    QMap<int, int> progress; // lines of each order round written so far
};

namespace {

// Runs f and records its time under kind. The Scope lives until f returns or throws, so a failing
// call is measured as well, and the result, void included, is passed through.
template <typename F> auto timed(Latency& l, const char* kind, F&& f)
{
    Latency::Scope t(l, QString::fromLatin1(kind));
    return f();
}

// The tags ticked in the check-in list, of `among` only unless it is empty.
QStringList tickedTags(const Dataset& list, const QStringList& among)
{
    QStringList tags;
    for (int i = 0; i < list.rowCount(); ++i) {
        const QString tag = list.valueAt(i, QStringLiteral("RoomDetailSN")).toString();
        if (list.valueAt(i, QStringLiteral("isShengxiao")).toString() == u"y" &&
            (among.isEmpty() || among.contains(tag)))
            tags << tag;
    }
    return tags;
}

// The bill a failed confirmation opened after all: one holding pressed tags and no other
// (a tag another party's press took along is on that party's bill), and not `other`.
CheckInResult billOfPressedTags(Db& db, const QStringList& pressed, const QString& other)
{
    CheckInResult r;
    for (const QString& t : pressed) {
        const BillLookup found = FindTagBill(db, t, true);
        if (found.ktsn.isEmpty() || found.ktsn == other)
            continue;
        const QStringList tags = BillTagNumbers(db, found.ktsn);
        // With A and B pressed, a bill holding A alone or A and B is taken; one holding A and C is
        // left, since C was not pressed here.
        if (!std::all_of(tags.cbegin(), tags.cend(),
                         [&](const QString& x) { return pressed.contains(x); }))
            continue;
        // Filled in as a real confirmation would leave it, so checkIn goes on the same way with a
        // bill found as with one just opened.
        r.ran = true;
        r.ktsn = found.ktsn;
        r.openedTags = tags;
        r.confirmed = int(tags.size());
        break;
    }
    return r;
}

// These names serve as the payment's type id and are compared as literals in paymentOf and in the
// card-bill check, so the spelling must stay the same in all three places. The switch has no
// default, which lets a compiler point out a kind added later.
QString cardKindName(CardKind k)
{
    switch (k) {
    case CardKind::StoredValue:
        return QStringLiteral("IdCard");
    case CardKind::Points:
        return QStringLiteral("JiFenCard");
    case CardKind::Credit:
        return QStringLiteral("GuaZhang");
    }
    return {};
}

// The settlement's p99 goal.
constexpr int kSlowSettlementMs = 50;

QString settleStepName(SettleStep s)
{
    switch (s) {
    case SettleStep::Claim:
        return QStringLiteral("claim tags");
    case SettleStep::Lines:
        return QStringLiteral("lines and totals");
    case SettleStep::ContinueHand:
        return QStringLiteral("continued tags");
    case SettleStep::Tags:
        return QStringLiteral("close tags");
    case SettleStep::LeaveWords:
        return QStringLiteral("leave words");
    case SettleStep::OrderLines:
        return QStringLiteral("order lines");
    case SettleStep::Head:
        return QStringLiteral("head and serial");
    case SettleStep::Payments:
        return QStringLiteral("stamp payments");
    case SettleStep::StockOut:
        return QStringLiteral("stock out");
    case SettleStep::Commit:
        return QStringLiteral("commit");
    }
    return {};
}

QString statusName(PaymentStatus s)
{
    switch (s) {
    case PaymentStatus::Paid:
        return QStringLiteral("paid");
    case PaymentStatus::CardNotFound:
        return QStringLiteral("card not found");
    case PaymentStatus::Insufficient:
        return QStringLiteral("insufficient");
    case PaymentStatus::OverLimit:
        return QStringLiteral("over limit");
    case PaymentStatus::KeySpent:
        return QStringLiteral("key spent");
    case PaymentStatus::HeadOfficeDown:
        return QStringLiteral("head office down");
    case PaymentStatus::Failed:
        return QStringLiteral("failed");
    case PaymentStatus::ReversalPending:
        return QStringLiteral("reversal pending");
    case PaymentStatus::Unconfirmed:
        return QStringLiteral("unconfirmed");
    }
    return {};
}

// Builds a payment row for the bill on the given business day and shift. An empty kind means cash
// and returns early, without card fields. For a card the same kind goes into the row's type, its
// vipType and the card part, so that the three agree; the type's name falls back to that of the
// stored-value card for any kind but credit and points.
PaymentRequest paymentOf(AppContext& ctx, const QString& ktsn, const QString& tag,
                         const QString& date, const QString& shift, const QString& kind,
                         const QString& card, Money amount)
{
    PaymentRequest rq;
    rq.row = CheckoutRecords::newRow(ctx, ktsn, tag, date, shift);
    rq.row.realMoney = amount;
    if (kind.isEmpty()) {
        rq.row.checkTypeId = QStringLiteral("XianJin");
        rq.row.checkTypeName = QStringLiteral("现金");
        return rq;
    }
    rq.row.checkTypeId = kind;
    rq.row.checkTypeName = kind == u"GuaZhang"    ? QStringLiteral("挂帐")
                           : kind == u"JiFenCard" ? QStringLiteral("积分卡")
                                                  : QStringLiteral("充值卡");
    rq.row.vipType = kind;
    rq.row.vipId = card;
    rq.card.cardNo = card;
    rq.card.cardKind = kind;
    // A points card is asked for one point per ten of money: an amount of 250 takes 25 points.
    if (kind == u"JiFenCard")
        rq.points = amount.dividedBy(Money::fromInt(10));
    return rq;
}

} // namespace

Station::Station(DayShared& day, int index)
    : m_day(day), m_index(index), m_name(day.venue.stationNames.value(index))
{
}

Station::~Station() = default;

// The station's time does not run back. A step planned for minute 120 that comes up when the desk
// already stands at 130 is worked at 130. The shift is followed after the clock is set, as it is
// chosen by that clock.
void Station::setMinute(int minute)
{
    m_minute = std::max(m_minute, minute);
    m_env->clock.set(dayMoment(m_day.venue.day, m_minute));
    m_env->followShift();
}

void Station::failed(const char* what, const Party& p, const QString& why)
{
    m_day.count(QStringLiteral("failed ") + QLatin1String(what));
    qWarning("%s party %d: %s failed: %s", qPrintable(m_name), p.plan ? p.plan->id : -1, what,
             qPrintable(why));
}

// The whole working day of one desk: start the program, read what it can sell, work the queue
// until it is empty, then hand back pending charges. The environment is made and destroyed inside
// this call, so its connections live on the thread that runs it.
void Station::run()
{
    const QList<PlannedStep>& planned = m_day.plan->steps.value(m_index);
    // A desk settles bills: it starts with the branch connection's companion, as the front
    // desk does.
    m_env = std::make_unique<StationEnv>(
        m_day.dbs, m_name, stationOperator(m_index), m_day.venue.operatorPassword,
        dayMoment(m_day.venue.day, 0), [](AppContext& ctx) {
            ctx.pubDm().opensCompanion = true;
            return startProgram(ctx);
        });
    m_env->ctx().ini().writeString(QStringLiteral("Member"), QStringLiteral("isNotAgioAtCheck"),
                                   stationCardRateRule(m_index));
    // The items a desk offers, as the order window's search finds them.
    m_catalog = std::make_unique<Catalog>();
    {
        QSet<QString> seen;
        const QString warehouse = m_day.venue.barWarehouse;
        Dataset services(&m_env->db());
        QuickBuyRoomLogic quick(m_env->db(), m_env->clock, m_env->rotation().engine());
        // Services are read first, since the sorting below keeps them out of the dishes by looking
        // them up in this list.
        quick.loadItems(services, QString());
        for (int r = 0; r < services.rowCount(); ++r)
            m_catalog->services << services.valueAt(r, QStringLiteral("DishSN")).toString();
        // The search wants a text, so the catalog is gathered by asking for each letter and digit
        // in turn. An item found under several of them is taken once, by its type flag and id
        // together; the same id under another flag counts as another item.
        for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
            for (const FoundItem& f :
                 searchOrderItems(m_env->db(), QString(QLatin1Char(c)), warehouse)) {
                if (seen.contains(f.ItemTypeFlag + f.ItemID))
                    continue;
                seen.insert(f.ItemTypeFlag + f.ItemID);
                if (f.ItemTypeFlag == u"WAT")
                    m_catalog->goods << f;
                else if (f.ItemTypeFlag == u"TIM" || f.ItemTypeID == u"TIM")
                    m_catalog->rooms << f;
                else if (f.ItemTypeFlag == u"NOR" && !m_catalog->services.contains(f.ItemID))
                    m_catalog->dishes << f;
            }
        }
        // Rooms by the clock are ordered by their code: the search does not list them.
        for (const QString& code : m_day.venue.timedItems)
            m_catalog->rooms << FoundItem{code, code, QString(), QStringLiteral("TIM"),
                                          QStringLiteral("TIM")};
        // Ordering takes a pick modulo the size of these lists, so an empty one would mean a
        // division by zero. The station refuses to start instead.
        if (m_catalog->goods.isEmpty() || m_catalog->dishes.isEmpty() || m_catalog->rooms.isEmpty())
            throw DbError(QStringLiteral("station %1 finds %2 goods, %3 dishes, %4 rooms to sell")
                              .arg(m_name)
                              .arg(m_catalog->goods.size())
                              .arg(m_catalog->dishes.size())
                              .arg(m_catalog->rooms.size()));
    }

    QList<Step> queue;
    // A party is let go once its last step is done or given up: a long day keeps only
    // the parties still in the venue.
    QHash<int, int> stepsLeft;
    // Steps are queued in the plan's order, which has to be ascending by minute: the retry below
    // finds its place by binary search.
    for (const PlannedStep& s : planned) {
        queue.append({s.minute, s.party, s.kind, s.round, 0, 0});
        ++stepsLeft[s.party];
    }
    constexpr int kRetries = 8;
    constexpr qint64 kCheckoutPatienceMs = 60000;
    while (!queue.isEmpty()) {
        const Step s = queue.takeFirst();
        auto& slot = m_parties[s.party];
        if (!slot) {
            slot = std::make_shared<Party>();
            slot->plan = &m_day.plan->parties[s.party];
        }
        Party& p = *slot;
        // Between steps is where the controller gets its turn: a due fault is waited out here,
        // before the clock moves and before the head office flag is read.
        m_day.waitForFaults();
        setMinute(s.minute);
        // The head office as the controller left it (a station notices at its next use).
        m_env->reachHeadOffice(!m_day.headOfficeDown.load());
        bool done = true;
        try {
            switch (s.kind) {
            case StepKind::CheckIn:
                done = checkIn(p);
                break;
            case StepKind::Order:
                // A party that was not checked in has nothing to order or pay, so its later steps
                // count as done rather than being retried; the same goes for the re-checkout of a
                // party not settled.
                done = !p.checkedIn || order(p, s.round);
                break;
            case StepKind::Checkout:
                done = !p.checkedIn || checkout(p);
                break;
            case StepKind::ReCheckout:
                done = !p.settled || recheckout(p);
                break;
            }
        } catch (const std::exception& e) {
            // A lost connection can raise out of any step. It is logged, counted and treated like
            // a refusal, so the step is tried again under the same limits.
            LogCaughtError(
                QStringLiteral("%1 party %2 step %3").arg(m_name).arg(p.plan->id).arg(int(s.kind)),
                e);
            m_day.count(QStringLiteral("step raised"));
            done = false;
        }
        // A guest does not leave unsettled: the checkout waits on, bounded by the clock
        // rather than by tries, for a holder that a loaded machine keeps slow (a killed
        // station's lock is freed only once it has started again).
        const qint64 nowMs = steadyMs();
        // A checkout first refused at 1000 ms stays patient until 61000 ms, however many tries
        // that takes. Zero stands for not refused yet, so the first refusal passes as patient too.
        const bool patient = s.kind == StepKind::Checkout &&
                             (s.firstRefusedMs == 0 || nowMs - s.firstRefusedMs < kCheckoutPatienceMs);
        // Other steps are given up after nine tries, attempts 0 to 8. The pause grows by 50 ms a
        // try, from 50 ms up to 1000 ms.
        if (!done && (s.attempt < kRetries || patient)) {
            // The cashier waits a moment before trying again ("请稍侯"): a counter or another
            // desk holding the bill lets go within it.
            QThread::msleep(std::min(50 * (s.attempt + 1), 1000));
            Step again = s;
            if (again.firstRefusedMs == 0)
                again.firstRefusedMs = nowMs;
            // The retry is placed five simulated minutes on. One refused at minute 100 goes to
            // 105, behind steps already standing there, because upper_bound passes equal values;
            // the queue stays in order of time.
            again.minute = std::max(s.minute, m_minute) + 5;
            ++again.attempt;
            auto at =
                std::upper_bound(queue.begin(), queue.end(), again,
                                 [](const Step& a, const Step& b) { return a.minute < b.minute; });
            queue.insert(at, again);
        } else {
            if (!done)
                m_day.note(QStringLiteral("%1: party %2 step %3 given up after %4 tries")
                               .arg(m_name)
                               .arg(p.plan->id)
                               .arg(int(s.kind))
                               .arg(s.attempt + 1));
            // The last step done or given up drops the party. p refers to the record that goes
            // with it, so nothing after this may use p.
            if (--stepsLeft[s.party] == 0) {
                stepsLeft.remove(s.party);
                m_parties.remove(s.party);
            }
        }
        ++m_day.stepsDone;
    }
    // What an earlier payment or top-up left pending goes back before the desk closes.
    CompletePendingCardCharges(m_env->ctx());
    if (PendingCardPostings(m_env->db(), m_name) > 0 &&
        (m_env->ctx().headOffice().isOpen() || m_env->ctx().pubDm().openHeadOffice()))
        CompletePendingCardPostings(m_env->db(), m_env->ctx().headOffice(), m_name);
    m_env.reset();
}

// Opens the party's bill, or two bills for a party that joins later. Bills are handled one at a
// time and their ktsn kept as soon as it is known, so a return of false in between loses nothing:
// the next try skips a bill that is already there and looks for one whose confirmation failed.
bool Station::checkIn(Party& p)
{
    if (p.checkedIn)
        return true;
    const QStringList& all = m_day.venue.tags;
    QStringList pool;
    // The tags are dealt out by remainder. With three stations and nine tags, station 1 works with
    // indexes 1, 4 and 7, so the pools of two stations do not overlap.
    for (int i = 0; i < all.size(); ++i)
        if (i % m_day.stations == m_index)
            pool << all[i];
    Dataset pending(&m_env->db());
    CheckInLogic in(m_env->ctx(), pending);
    in.setBusinessDay(m_env->businessDate, m_env->shiftName);
    const CheckInChoices choices;
    BoundAdmission admission(m_env->ctx());
    const int bills = p.plan->shape == PartyShape::Join ? 2 : 1;
    QMutexLocker desk(&m_day.checkInDesk);
    // Read after the desk is taken. A confirmation opens every pending row, so rows another
    // station was adding must not come in between this load and the confirm; the mutex is held
    // until the method returns.
    in.LoadPendingHands();
    for (int b = 0; b < bills; ++b) {
        // A bill opened by an earlier try of this check-in is the party's already.
        if (!(b == 0 ? p.ktsn : p.ktsn2).isEmpty())
            continue;
        QStringList& pressed = b == 0 ? p.pressed : p.pressed2;
        CheckInResult r;
        QStringList added;
        if (!pressed.isEmpty()) {
            // The last press failed with the server going: it committed all the same (its
            // reply lost) or not at all. Once the server is back the cashier looks the tags up
            // on the floor: open on a bill of their own, the party is on that bill; still
            // pending, they are confirmed now.
            r = billOfPressedTags(m_env->db(), pressed, p.ktsn);
            if (r.confirmed > 0)
                m_day.count(QStringLiteral("check-in: bill found by its tags after a failed confirm"));
            else
                added = tickedTags(pending, pressed);
        }
        if (r.confirmed == 0) {
            // A joining party is shared between its bills, the odd guest going to the first: five
            // guests make three and two.
            const int want = bills == 1 ? p.plan->guests
                             : b == 0   ? (p.plan->guests + 1) / 2
                                        : p.plan->guests / 2;
            // The cursor is kept between parties, so the next search starts where this one
            // stopped. One round of the pool is the limit, which tries a tag at most once here and
            // ends the search when too few are free.
            for (int tries = 0; added.size() < want && tries < pool.size(); ++tries) {
                const QString tag = pool[m_tagCursor++ % pool.size()];
                const QString refused = timed(m_day.latency, "check-in: add tag",
                                              [&] { return in.AddPendingHand(tag, choices); });
                if (refused.isEmpty())
                    added << tag;
            }
            if (added.size() < want)
                m_day.count(QStringLiteral("check-in: too few free tags"));
            // A second bill that cannot open leaves the party on its first one.
            if (added.isEmpty() && b == 1)
                break;
            if (added.isEmpty())
                return false;
            // The ticked tags are noted before the confirm, not after. If the confirm throws, this
            // list tells the next try which tags were pressed, and by them it can find the bill.
            pressed = tickedTags(pending, {});
            try {
                r = timed(m_day.latency, "check-in: confirm", [&] {
                    return in.Confirm(choices, m_env->businessDate, m_env->shiftName, &admission);
                });
            } catch (const std::exception& e) {
                // The server may still be down: the bill is looked for at the next try.
                LogCaughtError(m_name + QStringLiteral(" confirming a check-in"), e);
                m_day.count(QStringLiteral("check-in: confirm failed"));
                return false;
            }
            if (r.confirmed > 0 && r.openedTags != added)
                m_day.note(QStringLiteral("%1: confirm opened %2 for the party's %3")
                               .arg(m_name, r.openedTags.join(u','), added.join(u',')));
        }
        // Tags refused as open may be open by this very press (its commit landed, its reply
        // lost, and the press run again): their bill is looked for at the next try.
        if (r.confirmed == 0 && !r.refused.isEmpty())
            return false;
        // Cleared now that the outcome is known. A confirm that threw or was refused has returned
        // above with the list still filled, and the next try begins with it.
        pressed.clear();
        if (r.confirmed == 0 && b == 1)
            break;
        if (r.confirmed == 0)
            return false;
        (b == 0 ? p.tags : p.tags2) = r.openedTags;
        (b == 0 ? p.ktsn : p.ktsn2) = r.ktsn;
        // The admission lines came with the tags, in the confirmation's transaction.
        QSqlQuery lines = m_env->db().query(
            QStringLiteral("SELECT BuyItemLsh FROM CY_BuyDish WHERE KTSN = :k ORDER BY BuyItemLsh"),
            {{QStringLiteral("k"), r.ktsn}});
        while (lines.next())
            if (!p.lines.contains(lines.value(0).toString()))
                p.lines << lines.value(0).toString();
    }
    p.checkedIn = true;
    m_day.count(QStringLiteral("guests checked in"), int(p.tags.size() + p.tags2.size()));
    return true;
}

// Writes one round of the plan in three passes: lines that need no technician under the party's
// lock, then clock starts, cancels and gives on the lines just added, then the services. A refused
// line is counted and skipped. False is returned for a refused join or lock, before a line of this
// try is written, so the round can be tried again.
bool Station::order(Party& p, int round)
{
    Db& db = m_env->db();
    AppContext& ctx = m_env->ctx();
    // A party checked in as two bills joins them before its first order.
    if (p.plan->shape == PartyShape::Join && !p.joined && !p.ktsn2.isEmpty()) {
        JoinBillLogic join(ctx);
        QString refused = join.lookupCurrent(p.tags.first());
        if (refused.isEmpty())
            refused = join.lookupOld(p.tags2.first());
        if (refused.isEmpty()) {
            join.moveAllToCurrent();
            refused = timed(m_day.latency, "join", [&] { return join.confirm(); });
        }
        join.releaseLocks();
        if (!refused.isEmpty()) {
            failed("join", p, refused);
            return false;
        }
        p.joined = true;
        // From here the party has a single bill with the tags of both. With ktsn2 empty, checkout
        // settles one bill and this block is not entered again.
        p.tags += p.tags2;
        p.tags2.clear();
        p.ktsn2.clear();
    }
    const OrderRound& r = p.plan->rounds[round];
    // A reference into the party's record, moved on by the loop as lines are dealt with. If the
    // fourth line throws, done stands at 3, and the next try begins with that line instead of
    // writing the first three twice.
    int& done = p.progress[round];
    if (done >= r.lines.size())
        return true;
    QList<std::pair<QString, LinePick>> added;
    QList<std::pair<int, LinePick>> services;
    {
        // The block bounds the party's lock. Its guard is declared after the order window and so
        // runs before that is destroyed, on any way out; edits and dispatch come after the
        // release.
        BuyItemLogic order(ctx);
        order.builder.businessDate = m_env->businessDate;
        order.builder.shiftName = m_env->shiftName;
        // The desk's order names no technician: service lines wait for the dispatch.
        order.builder.chooseWaiter = [](QVariantMap&) { return QStringLiteral("y"); };
        const QString refused = timed(m_day.latency, "party lock (order)",
                                      [&] { return order.takeParty(p.ktsn, p.tags.first()); });
        if (!refused.isEmpty()) {
            m_day.count(QStringLiteral("order: ") + refused);
            return false;
        }
        // A release the server's restart ends leaves the bill to the checkout, which frees
        // this station's own lock first.
        struct Release {
            BuyItemLogic& order;
            const QString& station;
            QSet<QString>& left;
            ~Release()
            {
                // Read first, so the bill's number is at hand when the release throws. The
                // exception must stay inside: one that leaves this destructor ends the program.
                const QString held = order.heldKtsn;
                try {
                    order.releaseParty();
                } catch (const std::exception& e) {
                    LogCaughtError(station + QStringLiteral(" releasing the order window's party"),
                                   e);
                    left.insert(held);
                }
            }
        } release{order, m_name, p.lockLeft};
        for (; done < r.lines.size(); ++done) {
            const LinePick& l = r.lines[done];
            // Lines go round the tags: with three tags, the line at index 4 is written on the tag
            // at index 1.
            const QString tag = p.tags[done % p.tags.size()];
            if (l.kind == LineKind::Service) {
                services.append({done, l});
                continue;
            }
            const QList<FoundItem>& list = l.kind == LineKind::Goods  ? m_catalog->goods
                                           : l.kind == LineKind::Room ? m_catalog->rooms
                                                                      : m_catalog->dishes;
            const FoundItem& f = list[l.pick % list.size()];
            order.loadTags(tag);
            const bool ok = timed(m_day.latency, "order line", [&] {
                return order.addFound(f.ItemTypeFlag, f.ItemTypeID, f.ItemID,
                                      Money::fromInt(l.quantity));
            });
            if (!ok) {
                m_day.count(QStringLiteral("order line refused: ") + m_env->prompt.last);
                continue;
            }
            p.lines << order.builder.lastLineKey;
            added.append({order.builder.lastLineKey, l});
        }
    }
    m_day.count(QStringLiteral("order lines"), int(added.size()));
    // Timed rooms start their clock; some lines are cancelled or given away.
    LineEditsLogic edits(ctx);
    edits.businessDate = m_env->businessDate;
    edits.hooks.cancelReason = [] { return QStringLiteral("客人不要了"); };
    edits.hooks.giveReason = [] { return QStringLiteral("老客户"); };
    for (const auto& [key, l] : added) {
        if (l.kind == LineKind::Room) {
            const EditOutcome o =
                timed(m_day.latency, "start clock", [&] { return edits.StartClock(key); });
            if (!o.message.isEmpty())
                m_day.count(QStringLiteral("start clock: ") + o.message);
        }
        if (l.cancel) {
            const EditOutcome o =
                timed(m_day.latency, "cancel line", [&] { return edits.CancelLine(key); });
            if (o.changed)
                p.cancelled.insert(key);
            m_day.count(o.changed ? QStringLiteral("lines cancelled")
                                  : QStringLiteral("cancel refused: ") + o.message);
        }
        if (l.give) {
            const EditOutcome o =
                timed(m_day.latency, "give away", [&] { return edits.GiveItem(key); });
            m_day.count(o.changed ? QStringLiteral("lines given away")
                                  : QStringLiteral("give refused: ") + o.message);
        }
    }
    Q_UNUSED(db);
    // A service that cannot be dispatched is counted and dropped; the round still succeeds, as its
    // other lines are written already.
    for (const auto& [i, l] : services)
        dispatch(p, l, i);
    return true;
}

// Orders one service: pick the service, a free bed and an idle technician, check, then write. A
// stage that finds nothing is counted and ends the call without a retry. The room and technician
// lists are mere readings, and another station can take either before the write, so a refusal by
// the write is an ordinary outcome here.
void Station::dispatch(Party& p, const LinePick& pick, int guest)
{
    Db& db = m_env->db();
    AppContext& ctx = m_env->ctx();
    QuickBuyRoomLogic quick(db, m_env->clock, m_env->rotation().engine());
    const QString item = m_catalog->services[pick.pick % m_catalog->services.size()];
    const QString group = quick.readItem(item).value(QStringLiteral("waitergroupid")).toString();
    Dataset rooms(&db), waiters(&db);
    quick.loadRooms(rooms, QString());
    if (rooms.rowCount() == 0) {
        m_day.count(QStringLiteral("dispatch: no free bed"));
        return;
    }
    quick.loadWaiters(waiters, group, item);
    QString technician;
    for (int r = 0; r < waiters.rowCount() && technician.isEmpty(); ++r)
        if (waiters.valueAt(r, QStringLiteral("SvrStatus")).toInt() == 0)
            technician = waiters.valueAt(r, QStringLiteral("WaiterCode")).toString();
    if (technician.isEmpty()) {
        m_day.count(QStringLiteral("dispatch: no technician free"));
        return;
    }
    QuickOrder qo;
    qo.hand = p.tags[guest % p.tags.size()];
    qo.room =
        rooms.valueAt(pick.pick % rooms.rowCount(), QStringLiteral("RoomDetailSN")).toString();
    qo.itemCode = item;
    qo.currentGroup = group;
    qo.waiter = technician;
    qo.operatorCode = stationOperator(m_index);
    qo.operatorName = ctx.operatorName();
    qo.hotelId = ctx.pubDm().qryLogin.text(QStringLiteral("HotelID"));
    qo.machine = m_name;
    qo.businessDate = m_env->businessDate;
    qo.shiftName = m_env->shiftName;
    // The two callbacks have fixed answers, true and false, since no one is there to be asked. The
    // result is carried into write, so a check that is not ok must stop here.
    const QuickCheck checked = quick.check(
        qo, waiters, [](const QString&) { return true; }, [](QuickOrder&) { return false; });
    if (!checked.ok()) {
        m_day.count(QStringLiteral("dispatch refused: ") + checked.message);
        return;
    }
    QString key;
    const QString refused =
        timed(m_day.latency, "dispatch", [&] { return quick.write(qo, checked, &key); });
    if (!refused.isEmpty()) {
        m_day.count(QStringLiteral("dispatch refused: ") + refused);
        return;
    }
    p.lines << key;
    m_day.count(QStringLiteral("services dispatched"));
    m_day.count(QStringLiteral("order lines"));
}

// Takes the party to its end: split, transfer, technician sweep, then settlement of one or two
// bills. Split and transfer come first because they change which bill holds which tag or line. A
// refused split or transfer is logged and does not hold up the settlement.
bool Station::checkout(Party& p)
{
    AppContext& ctx = m_env->ctx();
    if (p.plan->shape == PartyShape::Split && !p.splitDone && p.tags.size() >= 2) {
        p.splitDone = true;
        // The later half moves: of five tags, the last two go and three stay; of two, one goes.
        // The first tag stays in either case, which the code below relies on when it names the old
        // bill by p.tags.first().
        const QStringList moving = p.tags.mid((p.tags.size() + 1) / 2);
        SplitBillLogic split(ctx);
        split.businessDate = m_env->businessDate;
        QString refused = split.lookup(p.tags.first());
        if (refused.isEmpty()) {
            for (const QString& t : moving)
                split.moveToNew(t);
            refused = timed(m_day.latency, "split", [&] { return split.confirm(); });
        }
        split.releaseLocks();
        if (refused.isEmpty() && !split.newKtsn.isEmpty()) {
            p.ktsn2 = split.newKtsn;
            p.tags2 = moving;
            for (const QString& t : moving)
                p.tags.removeAll(t);
        } else {
            failed("split", p, refused);
        }
    }
    // After a split the item goes across to the second bill; without one it goes from the first
    // tag to the last. One item, the first that the lookup listed, is moved.
    if (p.plan->transfer && !p.transferred && p.tags.size() + p.tags2.size() >= 2) {
        p.transferred = true;
        const QString from = p.tags.first();
        const QString to = p.tags2.isEmpty() ? p.tags.last() : p.tags2.first();
        ZhuanZhangDetailLogic z(ctx);
        QString refused = z.lookupFirst(from);
        if (refused.isEmpty())
            refused = z.lookupSecond(to);
        if (refused.isEmpty() && !z.items.isEmpty()) {
            const QSet<QString> chosen{
                z.items.first().value(QStringLiteral("buyitemlsh")).toString()};
            refused = z.check(from, to, 1);
            if (refused.isEmpty())
                refused =
                    timed(m_day.latency, "transfer", [&] { return z.transfer(false, chosen); });
        }
        z.releaseLocks();
        if (!refused.isEmpty())
            failed("transfer", p, refused);
    }
    // The desk's sweep hands back the technicians whose services ran out.
    timed(m_day.latency, "technician sweep",
          [&] { return AutoEndExpiredServices(ctx, m_env->rotation()); });
    bool ok = true;
    // The two bills are settled apart. If the first succeeds and the second is refused, the next
    // try meets p.settled and turns to the second alone. The planned cards are for the first bill;
    // the second is paid in cash.
    if (!p.settled) {
        p.settled = settle(p, p.ktsn, p.tags.first(), true);
        ok = p.settled;
    }
    if (!p.ktsn2.isEmpty() && !p.settled2) {
        p.settled2 = settle(p, p.ktsn2, p.tags2.first(), false);
        ok = ok && p.settled2;
    }
    if (ok)
        m_day.count(QStringLiteral("parties settled"));
    return ok;
}

// Settles one bill: take its lock, price the running rooms, show the count card, then hand a
// snapshot and the amount due to Settlement, which calls back for the money. False means that the
// bill was not settled; a lock taken by then is released, or noted in lockLeft when the release
// throws, so the same call can be made again.
bool Station::settle(Party& p, const QString& ktsn, const QString& tag, bool withCards)
{
    Db& db = m_env->db();
    AppContext& ctx = m_env->ctx();
    PartyLock lock(db, m_env->clock, m_name);
    // The cashier's program frees its own lock that a lost connection kept before taking
    // the bill again (it raises while the server is still away: the step is tried later).
    if (p.lockLeft.contains(ktsn)) {
        lock.release(ktsn);
        p.lockLeft.remove(ktsn);
    }
    const PartyLockResult taken =
        timed(m_day.latency, "party lock (checkout)", [&] { return lock.lock(ktsn, tag); });
    if (taken != PartyLockResult::Locked) {
        m_day.count(QStringLiteral("checkout: ") + PartyLock::message(taken));
        return false;
    }
    bool settled = false;
    // Gives the lock back on any way out but success. settled is held by reference, so the guard
    // sees it turn true after SettleBill; from then on nothing is released here.
    struct Release {
        PartyLock& lock;
        const QString& ktsn;
        const bool& settled;
        const QString& station;
        QSet<QString>& left;
        ~Release()
        {
            if (settled)
                return;
            try {
                lock.release(ktsn);
            } catch (const std::exception& e) {
                LogCaughtError(station + QStringLiteral(" releasing bill ") + ktsn, e);
                left.insert(ktsn);
            }
        }
    } release{lock, ktsn, settled, m_name, p.lockLeft};

    // One reading of the clock serves the rooms' charges and the request's billing end, so both
    // stop at the same minute.
    const QDateTime now = m_env->clock.now();
    const QString endDate = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString endTime = now.time().toString(QStringLiteral("HH:mm"));
    LineEditsLogic edits(ctx);
    TimeItemPricing pricing(db);
    // Items charged by time are calculated up to this minute before the bill is added up. A line
    // already checked out keeps its charge. A failed calculation is logged, and the settlement
    // goes on with the line as it is.
    for (const BillLineState& l : SnapshotBill(db, ktsn).lines) {
        const auto line = edits.line(l.buyItemLsh);
        if (!line || lineText(*line, "DishTypeFlag") != u"TIM" ||
            lineText(*line, "isCheckOut") == u"y")
            continue;
        const TimeCharge c = timed(m_day.latency, "time pricing", [&] {
            return pricing.CalcTimeItemMoney(l.buyItemLsh, endDate, endTime);
        });
        if (!c.ok)
            failed("time pricing", p, c.message);
    }
    SettleRequest rq;
    rq.ktsn = ktsn;
    rq.tag = tag;
    rq.businessDate = m_env->businessDate;
    rq.shiftName = m_env->shiftName;
    rq.billingEndDate = endDate;
    rq.billingEndTime = endTime;
    // The count card comes before the snapshot and the due amount, as it can change the rate on
    // the bill; both have to be taken from the bill after that change.
    if (withCards && ktsn == p.ktsn && p.plan->countCard.card >= 0)
        showCountCard(p, ktsn, rq.inputs);
    rq.snapshot = SnapshotBill(db, ktsn);
    // The window's panel: what is left to pay, just before the settlement.
    rq.dueSeen = timed(m_day.latency, "checkout panel", [&] {
        return ComputeBillTotals(SumBillLines(db, ktsn), rq.inputs,
                                 RoundingModeSetting(db, ctx.moduleCode()))
            .realMoney;
    });
    double payingMs = 0;
    StepTrace trace;
    bool claimed = false, paid = false;
    SettleHooks hooks;
    // Time spent taking the money is kept out of the settlement's figure, by pausing the trace and
    // by adding it to payingMs. A run of 180 ms with 140 ms of payments is recorded as 40 ms and
    // does not count as slow.
    hooks.takePayment = [&](const PaymentAsk& ask) {
        const auto t0 = std::chrono::steady_clock::now();
        trace.pause();
        paid = true;
        const QString answer = payDue(p, ask.ktsn, ask.tag, ask.due, withCards);
        trace.resume();
        payingMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
        return answer;
    };
    Settlement settlement(ctx);
    // Claim, lines, claim is a retry; claim, payment, claim is not, because the payment set paid.
    // The question is answered before the flags are changed for the new claim.
    settlement.setStepHook([&](SettleStep s) {
        // A claim that follows another with no payment between is the server's retry.
        const bool retry = s == SettleStep::Claim && claimed && !paid;
        if (s == SettleStep::Claim) {
            claimed = true;
            paid = false;
        }
        if (retry) {
            m_day.count(QStringLiteral("settlement attempts again after a conflict"));
            trace.mark(QStringLiteral("retry: claim"));
            return;
        }
        trace.mark(settleStepName(s));
    });
    const auto t0 = std::chrono::steady_clock::now();
    const SettleResult r = settlement.SettleBill(rq, hooks);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    m_day.latency.add(QStringLiteral("settlement"), ms - payingMs);
    // Where the settlements spend their time, and what the slow ones waited on longest.
    const QMap<QString, double> parts = trace.finish();
    QString longest;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        m_day.latency.add(QStringLiteral("settle step: ") + it.key(), it.value());
        if (longest.isEmpty() || it.value() > parts.value(longest))
            longest = it.key();
    }
    if (ms - payingMs > kSlowSettlementMs) {
        m_day.count(QStringLiteral("slow settlement (> %1 ms), longest step: %2")
                        .arg(kSlowSettlementMs)
                        .arg(longest));
        for (auto it = parts.cbegin(); it != parts.cend(); ++it)
            m_day.latency.add(QStringLiteral("slow settle step: ") + it.key(), it.value());
    }
    if (!r.settled()) {
        m_day.count(QStringLiteral("settlement refused: %1 %2")
                        .arg(int(r.outcome))
                        .arg(r.message.isEmpty() ? r.error.left(80) : r.message));
        return false;
    }
    settled = true;
    (ktsn == p.ktsn ? p.cksn : p.cksn2) = r.cksn;
    if (withCards && ktsn == p.ktsn && p.countRead)
        m_day.countCardBill({ktsn, p.countCard, p.countRateGiven});
    m_day.count(r.resettled ? QStringLiteral("bills settled again")
                            : QStringLiteral("bills settled"));
    return true;
}

// Reads the party's count card and puts its rate on the bill. A successful reading is kept in the
// party, and later tries apply the rate again from what was kept. A card not read or refused by
// the dialog leaves countRead false, so the bill goes on without the card's rate and a further
// checkout try asks for the card again.
void Station::showCountCard(Party& p, const QString& ktsn, BillInputs& inputs)
{
    AppContext& ctx = m_env->ctx();
    if (!p.countRead) {
        const CountCardUse& use = p.plan->countCard;
        const QStringList& cards = m_day.venue.cards.count;
        const QString card = cards[use.card % cards.size()];
        if (use.topUpUses > 0 && !p.countToppedUp) {
            // Marked before the attempt, so a top-up whose result was lost is not made a second
            // time.
            p.countToppedUp = true;
            topUpCountCard(card, use);
        }
        // What the member-card dialog checks before it hands the card back.
        CheckByCardLogic dialog(ctx);
        const CardLookup found =
            timed(m_day.latency, "count card read", [&] { return dialog.lookUpJiCiCard(card); });
        if (!found.found) {
            // The head office is away: the cashier settles at the full price.
            m_day.count(QStringLiteral("count card not read: ") + found.message);
            return;
        }
        const QString today = m_env->clock.now().date().toString(QStringLiteral("yyyy-MM-dd"));
        if (!dialog.verifyPassword(found, QString()) ||
            CheckByCardLogic::expired(found.endDate, today) ||
            dialog.overDailyLimit(QStringLiteral("JiCiCard"), card, m_env->businessDate)) {
            m_day.count(QStringLiteral("count card refused by the dialog"));
            return;
        }
        p.countRead = true;
        p.countCard = card;
        p.countRate = found.choice.agioRate;
        // The rate is given when it lies from 0 to 1, both included, and the desk's rule allows
        // it: 0.8 can pass, 8 cannot.
        p.countRateGiven = found.choice.agioRate >= Money() &&
                           found.choice.agioRate <= Money::fromInt(1) &&
                           dialog.billRateGiven(found.choice);
        m_day.count(p.countRateGiven ? QStringLiteral("count card: bill at the card's rate")
                                     : QStringLiteral("count card: rate kept by the desk's rule"));
    }
    if (!p.countRateGiven)
        return;
    timed(m_day.latency, "bill rate", [&] {
        return ApplyBillDiscountRate(m_env->db(), ktsn, p.countRate, m_name);
    });
    inputs.agioRate = p.countRate;
}

// Buys further uses for a count card before it is shown. A window that does not open, an unknown
// card, a problem in the form or a refused save is counted and ends the call, and the checkout
// goes on with the card as it is.
void Station::topUpCountCard(const QString& card, const CountCardUse& use)
{
    memberdesk::TopUpLogic topUp(m_env->ctx(), QStringLiteral("JiCiCard"));
    try {
        topUp.open();
    } catch (const DbError& e) {
        LogCaughtError(m_name + QStringLiteral(" opening the count-card top-up"), e);
        m_day.count(QStringLiteral("count-card top-up: window could not open"));
        return;
    }
    if (!topUp.checkCard(card).found) {
        m_day.count(QStringLiteral("count-card top-up: card not found"));
        return;
    }
    memberdesk::TopUpForm f;
    f.cardText = card;
    f.receivedText = QString::number(use.topUpMoney);
    f.creditText = QString::number(use.topUpUses);
    f.checkTypeId = QStringLiteral("XianJin");
    f.keMuId = QStringLiteral("00010012");
    f.keMuName = QStringLiteral("计次卡充值");
    f.createDate = m_env->businessDate;
    f.businessDate = m_env->businessDate;
    f.shiftName = m_env->shiftName;
    f.cksn = topUp.cksn();
    f.memo = QStringLiteral("充值");
    f.endDate = m_day.venue.day.addDays(365);
    const memberdesk::SaveCheck problem = topUp.saveProblem(f);
    if (!problem.message.isEmpty()) {
        m_day.count(QStringLiteral("count-card top-up refused: ") + problem.message);
        return;
    }
    const auto saved = timed(m_day.latency, "count-card top-up", [&] { return topUp.save(f); });
    m_day.count(saved.ok() ? QStringLiteral("count-card top-ups")
                           : QStringLiteral("count-card top-up: ") + saved.message);
}

// Pays what is due, first by the planned cards and then in cash, and answers y or n to the
// settlement. Percentages are of the whole amount due, not of the rest. With 200 due and cards at
// 50 and 60 percent, the first pays 100, the second would need 120 of the 100 left and is passed
// over, and cash covers 100.
QString Station::payDue(Party& p, const QString& ktsn, const QString& tag, Money due,
                        bool withCards)
{
    Money left = due;
    while (withCards && p.cardsUsed < p.plan->cards.size()) {
        const CardUse& u = p.plan->cards[p.cardsUsed++];
        const Money amount = due.times(Money::fromInt(u.percent)).dividedBy(Money::fromInt(100));
        if (amount <= Money() || amount > left)
            continue;
        if (payByCard(p, ktsn, tag, u, amount))
            left -= amount;
    }
    if (left <= Money())
        return QStringLiteral("y");
    CardPayment pay(m_env->ctx());
    const PaymentOutcome out = timed(m_day.latency, "cash payment", [&] {
        return pay.pay(paymentOf(m_env->ctx(), ktsn, tag, m_env->businessDate, m_env->shiftName,
                                 QString(), QString(), left));
    });
    if (!out.ok()) {
        m_day.count(QStringLiteral("cash payment: ") + statusName(out.status));
        return QStringLiteral("n");
    }
    return QStringLiteral("y");
}

bool Station::payByCard(Party& p, const QString& ktsn, const QString& tag, const CardUse& u,
                        Money amount)
{
    const QString kind = cardKindName(u.kind);
    const QStringList& cards = u.kind == CardKind::StoredValue ? m_day.venue.cards.storedValue
                               : u.kind == CardKind::Points    ? m_day.venue.cards.points
                                                               : m_day.venue.cards.credit;
    const QString card = cards[u.card % cards.size()];
    // The kill lands on the victim party's card payment, or the station's next one when the
    // head office is away just then (a payment that cannot reach it never commits).
    if (p.plan->victim && !p.killDone && !m_day.victimProgram.isEmpty()) {
        p.killDone = true;
        m_killDue = true;
    }
    // The kill stays due when killedPayment returns false. After a kill, the restarted station
    // makes the same payment itself in the lines below.
    if (m_killDue && !m_day.headOfficeDown.load())
        m_killDue = !killedPayment(p, ktsn, tag, kind, card, amount);
    // A simulated outage is acted out by this station's own settings. The flag may have changed
    // since the step began, so the settings are matched to it again right before paying.
    if (!m_day.realOutage)
        m_env->reachHeadOffice(!m_day.headOfficeDown.load());
    // The flag is read on both sides of the payment. A payment is judged when the head office was
    // down at both readings; if the flag changed in between, either outcome can be right.
    const bool downBefore = m_day.headOfficeDown.load();
    CardPayment pay(m_env->ctx());
    const PaymentOutcome out = timed(m_day.latency, "card payment", [&] {
        return pay.pay(paymentOf(m_env->ctx(), ktsn, tag, m_env->businessDate, m_env->shiftName,
                                 kind, card, amount));
    });
    const bool downAfter = m_day.headOfficeDown.load();
    m_day.count(QStringLiteral("card payment: ") + statusName(out.status));
    if (downBefore && downAfter) {
        if (out.status != PaymentStatus::HeadOfficeDown)
            m_day.violation(QStringLiteral("%1: card payment %2 (%3 %4) while the head office was "
                                           "down answered \"%5\" (%6)")
                                .arg(m_name, out.paymentId, kind, card, statusName(out.status),
                                     out.error.left(120)));
        if (paymentLeftRows(m_env->db(), out.paymentId))
            m_day.violation(QStringLiteral("%1: card payment %2 while the head office was down "
                                           "left rows on the branch")
                                .arg(m_name, out.paymentId));
    }
    return out.ok();
}

// Has a second process make this payment and kills it at its branch commit, then recovers as a
// restarted station would. True means that a process was killed; false leaves the kill due. The
// arguments carry what the victim needs, as it shares no memory with this process.
bool Station::killedPayment(Party& p, const QString& ktsn, const QString& tag, const QString& kind,
                            const QString& card, Money amount)
{
    VictimArgs a;
    a.dbs = m_day.dbs;
    a.station = m_name;
    a.operatorNo = stationOperator(m_index);
    a.password = m_day.venue.operatorPassword;
    a.ktsn = ktsn;
    a.tag = tag;
    a.cardKind = kind;
    a.card = card;
    a.businessDate = m_env->businessDate;
    a.shiftName = m_env->shiftName;
    a.amount = amount;
    a.minute = m_minute;
    a.day = m_day.venue.day;
    QProcess victim;
    QByteArray said;
    if (!startVictim(victim, m_day.victimProgram, victimArguments(a), &said)) {
        m_day.violation(QStringLiteral("the station process to kill did not start: ") +
                        victim.errorString());
        return false;
    }
    // The victim reports this word when it has reached the commit and holds there. Any other text
    // means that it is ending by itself, and it gets up to ten seconds to do so.
    if (!said.startsWith("in-transaction")) {
        // The card refused the payment before anything was written (no money, limit): the
        // kill waits for the station's next card payment.
        victim.waitForFinished(10000);
        m_day.note(QStringLiteral("%1: the payment to kill ended before its commit (%2); "
                                  "the next card payment is killed instead")
                       .arg(m_name, QString::fromUtf8(said).simplified()));
        return false;
    }
    m_day.note(QStringLiteral("%1, a %2 payment by card %3 (party %4): %5")
                   .arg(m_name, kind, card)
                   .arg(p.plan->id)
                   .arg(killAtCommit(victim, said, m_day.dbs.branch)));
    m_day.count(QStringLiteral("stations killed mid-transaction"));
    // The station comes back: the front desk's start gives back what was left charged.
    // It reaches the head office as the day stands now, not as its last step left it.
    m_env->reachHeadOffice(!m_day.headOfficeDown.load());
    const int left = timed(m_day.latency, "restart: pending charges",
                           [&] { return CompletePendingCardCharges(m_env->ctx()); });
    // With the head office away the charge waits in its pending row; the station's next card
    // payment or its closing gives it back (the closing invariants look for any left).
    if (left > 0 && !m_day.headOfficeDown.load() && m_env->headOfficeReachable())
        m_day.violation(QStringLiteral("%1: %2 pending card charges left after the restart")
                            .arg(m_name)
                            .arg(left));
    return true;
}

// Reopens a settled bill, tries to add one item and settles again, for cash alone. reopened is
// kept apart from recheckedOut, so that after a refused settlement the next try goes straight to
// settling and neither reopens the bill nor adds the item twice.
bool Station::recheckout(Party& p)
{
    if (p.recheckedOut)
        return true;
    AppContext& ctx = m_env->ctx();
    if (!p.reopened) {
        ReCheckoutLogic rc(ctx);
        QString refused = rc.check(p.cksn);
        if (refused.isEmpty())
            refused = timed(m_day.latency, "re-checkout (reopen)", [&] {
                return rc.reopen(p.cksn, ctx.operatorName(), m_env->shiftName);
            });
        if (!refused.isEmpty()) {
            // A tag handed to the next guest meanwhile keeps the bill closed.
            m_day.count(QStringLiteral("re-checkout refused: ") + refused);
            p.recheckedOut = true;
            return true;
        }
        p.reopened = true;
        m_day.count(QStringLiteral("bills reopened"));
        BuyItemLogic order(ctx);
        order.builder.businessDate = m_env->businessDate;
        order.builder.shiftName = m_env->shiftName;
        if (order.takeParty(p.ktsn, p.tags.first()).isEmpty()) {
            order.loadTags(p.tags.first());
            const FoundItem& f = m_catalog->goods[p.plan->id % m_catalog->goods.size()];
            if (timed(m_day.latency, "order line",
                      [&] { return order.addFound(f.ItemTypeFlag, f.ItemTypeID, f.ItemID); }))
                m_day.count(QStringLiteral("order lines"));
            order.releaseParty();
        }
    }
    p.recheckedOut = settle(p, p.ktsn, p.tags.first(), false);
    return p.recheckedOut;
}

// ---- the races

namespace {

struct RacerResult {
    bool tagAdded = false, tagOpened = false, locked = false, cardPaid = false, settled = false;
    QString ktsn, error;
};

// The bill of the race, settled by the station holding its lock: cash for what is due.
bool settleForCash(StationEnv& env, Latency& latency, const QString& ktsn, const QString& tag)
{
    SettleRequest rq;
    rq.ktsn = ktsn;
    rq.tag = tag;
    rq.businessDate = env.businessDate;
    rq.shiftName = env.shiftName;
    rq.snapshot = SnapshotBill(env.db(), ktsn);
    SettleHooks hooks;
    hooks.takePayment = [&](const PaymentAsk& ask) {
        CardPayment pay(env.ctx());
        return pay.pay(paymentOf(env.ctx(), ask.ktsn, ask.tag, env.businessDate, env.shiftName,
                                 QString(), QString(), ask.due))
                       .ok()
                   ? QStringLiteral("y")
                   : QStringLiteral("n");
    };
    Latency::Scope t(latency, QStringLiteral("settlement (race)"));
    return Settlement(env.ctx()).SettleBill(rq, hooks).settled();
}

} // namespace

// Two stations race for one tag, then for its bill's lock, then for one card's money. A barrier
// between the phases lets both start each one together. Exactly one winner is required for tag,
// lock and settlement, and at most one for the card.
void raceRound(DayShared& day, int round)
{
    const QString tag =
        day.venue.raceTags.value(round % std::max<qsizetype>(1, day.venue.raceTags.size()));
    // Each round's amount is more than half of what the card still holds, so two payments
    // can never both fit.
    static const int kAmounts[] = {600, 300, 80};
    // Say the card holds 1000. Two payments of 600 need 1200; one leaves 400, where two of 300
    // need 600; one leaves 100, where two of 80 need 160.
    const Money amount = Money::fromInt(kAmounts[round % 3]);
    RacerResult results[2];
    std::barrier sync(2);
    // No station is between adding tags and confirming them while the racers check in.
    QMutexLocker desk(&day.checkInDesk);
    QString ktsn;
    QMutex shared;
    auto racer = [&](int i) {
        RacerResult& out = results[i];
        try {
            // The connections are made inside the thread that uses them, which Qt's SQL module
            // requires. The racers take names and operators from the indexes after those of the
            // day's stations.
            StationEnv env(day.dbs, day.venue.stationNames[day.stations + i],
                           stationOperator(day.stations + i), day.venue.operatorPassword,
                           dayMoment(day.venue.day, 300 + round * 60));
            const CheckInChoices choices;
            Dataset pending(&env.db());
            CheckInLogic in(env.ctx(), pending);
            in.setBusinessDay(env.businessDate, env.shiftName);
            in.LoadPendingHands();
            // Both have loaded the pending rows before either presses the tag, so neither list
            // holds the other's press.
            sync.arrive_and_wait();
            out.tagAdded = in.AddPendingHand(tag, choices).isEmpty();
            if (out.tagAdded) {
                const CheckInResult r = in.Confirm(choices, env.businessDate, env.shiftName, {});
                out.tagOpened = r.openedTags.contains(tag);
                if (out.tagOpened) {
                    QMutexLocker l(&shared);
                    ktsn = r.ktsn;
                }
            }
            sync.arrive_and_wait();
            // The racer that lost the tag takes the bill's number from the winner here, after the
            // barrier, and competes for that same bill from now on. An empty number makes both
            // skip the lock and the payment.
            const QString bill = [&] {
                QMutexLocker l(&shared);
                return ktsn;
            }();
            // The winner of the tag fills the bill so the card race has something to pay.
            if (out.tagOpened) {
                BuyItemLogic order(env.ctx());
                order.builder.businessDate = env.businessDate;
                order.builder.shiftName = env.shiftName;
                if (order.takeParty(bill, tag).isEmpty()) {
                    const QList<FoundItem> goods =
                        searchOrderItems(env.db(), QStringLiteral("Y"), day.venue.barWarehouse);
                    order.loadTags(tag);
                    // Filled towards 1200, twice the largest amount, so that both payments would
                    // fit on the bill and the card's balance decides. The lines are reloaded for
                    // lineTotal after each addition, and 40 rounds are the limit if the total does
                    // not get there.
                    for (int n = 0;
                         n < 40 && order.lineTotal() < Money::fromInt(1200) && !goods.isEmpty();
                         ++n) {
                        order.addFound(goods.first().ItemTypeFlag, goods.first().ItemTypeID,
                                       goods.first().ItemID, Money::fromInt(10));
                        order.loadLines();
                    }
                    order.releaseParty();
                }
            }
            sync.arrive_and_wait();
            if (!bill.isEmpty()) {
                PartyLock lock(env.db(), env.clock, env.name());
                out.locked = lock.lock(bill, tag) == PartyLockResult::Locked;
            }
            sync.arrive_and_wait();
            // Both pay, the one without the lock too: this phase tests the card's balance, not the
            // bill's lock.
            if (!bill.isEmpty()) {
                CardPayment pay(env.ctx());
                out.cardPaid =
                    pay.pay(paymentOf(env.ctx(), bill, tag, env.businessDate, env.shiftName,
                                      QStringLiteral("IdCard"), day.venue.cards.raceCard, amount))
                        .ok();
            }
            sync.arrive_and_wait();
            if (out.locked)
                out.settled = settleForCash(env, day.latency, bill, tag);
            out.ktsn = bill;
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("race round %1, station %2").arg(round).arg(i), e);
            out.error = QString::fromUtf8(e.what());
        }
    };
    std::thread a(racer, 0), b(racer, 1);
    a.join();
    b.join();
    const auto both = [&](bool RacerResult::*f) {
        return (results[0].*f ? 1 : 0) + (results[1].*f ? 1 : 0);
    };
    day.count(QStringLiteral("race rounds"));
    if (!results[0].error.isEmpty() || !results[1].error.isEmpty()) {
        day.violation(QStringLiteral("race round %1 failed: %2 | %3")
                          .arg(round)
                          .arg(results[0].error, results[1].error));
        return;
    }
    if (both(&RacerResult::tagOpened) != 1)
        day.violation(QStringLiteral("race round %1: tag %2 opened by %3 stations")
                          .arg(round)
                          .arg(tag)
                          .arg(both(&RacerResult::tagOpened)));
    if (both(&RacerResult::locked) != 1)
        day.violation(QStringLiteral("race round %1: bill %2 locked by %3 stations")
                          .arg(round)
                          .arg(results[0].ktsn)
                          .arg(both(&RacerResult::locked)));
    if (both(&RacerResult::cardPaid) > 1)
        day.violation(QStringLiteral("race round %1: card %2 paid %3 x %4, more than it held")
                          .arg(round)
                          .arg(day.venue.cards.raceCard)
                          .arg(both(&RacerResult::cardPaid))
                          .arg(amount.toString()));
    // Neither paying is noted and not held against the stations, while two payments would mean
    // that the card gave more than it had.
    if (both(&RacerResult::cardPaid) == 0)
        day.note(QStringLiteral("race round %1: neither station could pay %2 by the race card")
                     .arg(round)
                     .arg(amount.toString()));
    if (both(&RacerResult::settled) != 1)
        day.violation(QStringLiteral("race round %1: bill %2 settled %3 times")
                          .arg(round)
                          .arg(results[0].ktsn)
                          .arg(both(&RacerResult::settled)));
}

PaymentRequest dayPayment(AppContext& ctx, const QString& ktsn, const QString& tag,
                          const QString& date, const QString& shift, const QString& kind,
                          const QString& card, Money amount)
{
    return paymentOf(ctx, ktsn, tag, date, shift, kind, card, amount);
}

bool settleDayBillForCash(StationEnv& env, Latency& latency, const QString& ktsn,
                          const QString& tag)
{
    return settleForCash(env, latency, ktsn, tag);
}

// Two parties with bills of their own are sent to the same single bed at the same moment. The
// round is judged by what each racer was told and by the rows left in the database. One seated
// guest is the aim; two are a violation, none is a note.
void bedRaceRound(DayShared& day, int round)
{
    // Each round uses a room of its own, and value() gives an empty name when they run out, which
    // ends the round with a note.
    const QString room = day.venue.raceRooms.value(round);
    if (room.isEmpty() || day.venue.bedRaceTags.size() < 2) {
        day.note(QStringLiteral("bed race round %1: no room or tags to race for").arg(round));
        return;
    }
    struct Racer {
        QString tag, ktsn, dispatched, error;
        bool settled = false;
    } results[2];
    std::barrier sync(2);
    QMutexLocker desk(&day.checkInDesk);
    auto racer = [&](int i) {
        Racer& out = results[i];
        out.tag = day.venue.bedRaceTags[i];
        try {
            StationEnv env(day.dbs, day.venue.stationNames[day.stations + i],
                           stationOperator(day.stations + i), day.venue.operatorPassword,
                           dayMoment(day.venue.day, 330 + round * 60));
            // One after the other at the one check-in counter: a confirm opens every
            // pending row.
            for (int turn = 0; turn < 2; ++turn) {
                if (turn == i) {
                    const CheckInChoices choices;
                    Dataset pending(&env.db());
                    CheckInLogic in(env.ctx(), pending);
                    in.setBusinessDay(env.businessDate, env.shiftName);
                    in.LoadPendingHands();
                    if (in.AddPendingHand(out.tag, choices).isEmpty())
                        out.ktsn = in.Confirm(choices, env.businessDate, env.shiftName, {}).ktsn;
                }
                sync.arrive_and_wait();
            }
            if (i == 0)
                env.db().exec(QStringLiteral("UPDATE SN_RoomDetail SET isStop = 'n' WHERE "
                                             "RoomDetailSN = :r"),
                              {{QStringLiteral("r"), room}});
            sync.arrive_and_wait();
            // Both see the bed free and a technician of their own, then both write.
            QuickBuyRoomLogic quick(env.db(), env.clock, env.rotation().engine());
            Dataset items(&env.db()), waiters(&env.db());
            quick.loadItems(items, QString());
            // The first service with a room whose group has a technician free for each.
            QString item, group;
            QStringList idle;
            // Both racers make the same search and so should arrive at the same service and list.
            // Racer 0 takes the first technician and racer 1 the second, which leaves the bed as
            // the thing they contend for.
            for (int r = 0; r < items.rowCount() && idle.size() < 2; ++r) {
                const QString code = items.valueAt(r, QStringLiteral("DishSN")).toString();
                const QVariantMap it = quick.readItem(code);
                if (it.value(QStringLiteral("isneedroom")).toString() != u"y")
                    continue;
                item = code;
                group = it.value(QStringLiteral("waitergroupid")).toString();
                quick.loadWaiters(waiters, group, item);
                idle.clear();
                for (int w = 0; w < waiters.rowCount(); ++w)
                    if (waiters.valueAt(w, QStringLiteral("SvrStatus")).toInt() == 0)
                        idle << waiters.valueAt(w, QStringLiteral("WaiterCode")).toString();
            }
            QuickOrder qo;
            qo.hand = out.tag;
            qo.room = room;
            qo.itemCode = item;
            qo.currentGroup = group;
            qo.waiter = idle.value(i);
            qo.operatorCode = stationOperator(day.stations + i);
            qo.operatorName = env.ctx().operatorName();
            qo.hotelId = env.ctx().pubDm().qryLogin.text(QStringLiteral("HotelID"));
            qo.machine = env.name();
            qo.businessDate = env.businessDate;
            qo.shiftName = env.shiftName;
            QuickCheck checked;
            // A racer with nothing to order keeps the reason and still passes the barriers below,
            // since the other would wait there for it.
            const QString nothing = out.ktsn.isEmpty()   ? QStringLiteral("no party")
                                    : idle.size() < 2    ? QStringLiteral("no technician free")
                                                         : QString();
            if (nothing.isEmpty())
                checked = quick.check(
                    qo, waiters, [](const QString&) { return true; },
                    [](QuickOrder&) { return false; });
            // Both checks are over before either write starts. Neither check can have seen the
            // other's booking, so the clash has to be caught in write.
            sync.arrive_and_wait();
            if (nothing.isEmpty() && checked.ok()) {
                const QString refused = timed(day.latency, "dispatch (bed race)", [&] {
                    return quick.write(qo, checked, nullptr);
                });
                out.dispatched = refused.isEmpty() ? QStringLiteral("ok") : refused;
            } else {
                out.dispatched = nothing.isEmpty() ? checked.message : nothing;
            }
            sync.arrive_and_wait();
            if (!out.ktsn.isEmpty()) {
                PartyLock lock(env.db(), env.clock, env.name());
                if (lock.lock(out.ktsn, out.tag) == PartyLockResult::Locked)
                    out.settled = settleForCash(env, day.latency, out.ktsn, out.tag);
            }
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("bed race round %1, station %2").arg(round).arg(i), e);
            out.error = QString::fromUtf8(e.what());
        }
    };
    std::thread a(racer, 0), b(racer, 1);
    a.join();
    b.join();
    day.count(QStringLiteral("bed race rounds"));
    if (!results[0].error.isEmpty() || !results[1].error.isEmpty()) {
        day.violation(QStringLiteral("bed race round %1 failed: %2 | %3")
                          .arg(round)
                          .arg(results[0].error, results[1].error));
        return;
    }
    const int won = (results[0].dispatched == u"ok" ? 1 : 0) +
                    (results[1].dispatched == u"ok" ? 1 : 0);
    // A new connection, as the racers' own went with their threads. The rows are counted apart
    // from the answers, so a double booking shows even when one racer was told of a refusal.
    Db check;
    check.open(day.dbs.branch);
    const int seated =
        check
            .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE RoomID = :r AND "
                                   "isCancel = 'n'"),
                    {{QStringLiteral("r"), room}})
            .toInt();
    if (won > 1 || seated > 1)
        day.violation(QStringLiteral("bed race round %1: room %2 of one bed given to %3 "
                                     "stations, %4 guests on it (%5 | %6)")
                          .arg(round)
                          .arg(room)
                          .arg(won)
                          .arg(seated)
                          .arg(results[0].dispatched, results[1].dispatched));
    else if (won == 0)
        day.note(QStringLiteral("bed race round %1: neither station seated its guest in %2 (%3 "
                                "| %4)")
                     .arg(round)
                     .arg(room)
                     .arg(results[0].dispatched, results[1].dispatched));
    else
        day.count(QStringLiteral("bed race: one bed, one guest"));
    // A racer that lost the bed still has an open bill, which must be settled too.
    for (const Racer& r : results)
        if (!r.ktsn.isEmpty() && !r.settled)
            day.violation(QStringLiteral("bed race round %1: bill %2 of tag %3 left unsettled")
                              .arg(round)
                              .arg(r.ktsn, r.tag));
}

// ---- the station process that is killed

QStringList victimArguments(const VictimArgs& a)
{
    // The order is the contract with victimFromArguments: twelve values after those of the
    // databases, none of them named. The amount is written with four decimals.
    return QStringList{QStringLiteral("--victim")} + databaseArguments(a.dbs) +
           QStringList{a.station,
                       a.operatorNo,
                       a.password,
                       a.ktsn,
                       a.tag,
                       a.cardKind,
                       a.card,
                       a.businessDate,
                       a.shiftName,
                       a.amount.toString(4),
                       QString::number(a.minute),
                       a.day.toString(Qt::ISODate)};
}

VictimArgs victimFromArguments(const QStringList& in)
{
    // 22 values in all: ten for the databases, which databasesFromArguments reads, and twelve
    // taken here from index 10 on. A field added on one side has to be added on the other, in the
    // same place, and counted in the 22.
    const QStringList v = victimValues(in, QStringLiteral("--victim"), 22);
    VictimArgs a;
    a.dbs = databasesFromArguments(v);
    int i = 10;
    a.station = v[i++];
    a.operatorNo = v[i++];
    a.password = v[i++];
    a.ktsn = v[i++];
    a.tag = v[i++];
    a.cardKind = v[i++];
    a.card = v[i++];
    a.businessDate = v[i++];
    a.shiftName = v[i++];
    a.amount = Money::fromVariant(v[i++]);
    a.minute = v[i++].toInt();
    a.day = QDate::fromString(v[i++], Qt::ISODate);
    return a;
}

// The whole life of the victim process: start the station, make one payment and hold when it
// reaches the branch commit, where killedPayment ends it. A payment refused earlier does not reach
// the hook; it prints its outcome, and the parent reads that instead of the word it waits for. The
// return value is 0 in that case too, so the text is what counts.
int runVictim(const VictimArgs& a)
{
    StationEnv env(a.dbs, a.station, a.operatorNo, a.password, dayMoment(a.day, a.minute));
    CardPayment pay(env.ctx());
    pay.setStageHook([&](CardPayment::Stage s) {
        if (s == CardPayment::Stage::BranchCommit)
            holdAtCommit(env.db());
    });
    const PaymentOutcome out = pay.pay(paymentOf(env.ctx(), a.ktsn, a.tag, a.businessDate,
                                                 a.shiftName, a.cardKind, a.card, a.amount));
    std::printf("outcome %s %s\n", qPrintable(statusName(out.status)),
                qPrintable(out.error.simplified()));
    std::fflush(stdout);
    return 0;
}

} // namespace korvane::venueday
