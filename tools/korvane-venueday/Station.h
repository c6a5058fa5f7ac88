// One front-desk station of the day: its own connections and program context (Korvane.ini
// in a folder of its own, a fake clock, a prompt that answers yes, no dialogs), logged in as
// its cashier, and the guest's road it walks for the parties the plan gives it.
#pragma once

#include "DayPlan.h"
#include "DayVenue.h"
#include "Invariants.h"
#include "Latency.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/Prompt.h"
#include "frontdesk/checkout/BillTotals.h"
#include "frontdesk/checkout/CardPayment.h"
#include "frontdesk/shell/BanCiLoginLogic.h"

#include <QMap>
#include <QMutex>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace korvane {
class WaiterRotationPort;
}

namespace korvane::venueday {

// What all stations of a day share: the databases, the venue, the plan, the figures and
// the fault switches the controller flips.
struct DayShared {
    DayDatabases dbs;
    DayVenue venue;
    const DayPlan* plan = nullptr;
    int stations = 1;
    Latency latency;
    // One check-in counter: the pending list is the venue's, and a confirm opens every
    // ticked pending row, whoever added it.
    QMutex checkInDesk;
    std::atomic<bool> headOfficeDown{false};
    // PostgreSQL: the server itself refuses the head office while it is down; SQLite: each
    // station finds the file gone when it next reaches for it.
    bool realOutage = false;
    std::atomic<int> stepsDone{0};
    int stepsTotal = 0;
    // The share of the day's steps at which each scheduled fault is thrown: a station that
    // reaches one waits until the controller has thrown it, so every fault lands in the
    // day however fast the stations run.
    QList<double> faultGates;
    std::atomic<int> faultsThrown{0};
    // The front desk's stations have all ended (the other programs' stations then finish).
    std::atomic<bool> deskStationsDone{false};
    // A chain day: the branch's own server is stopped; its desks wait for it to come back.
    std::atomic<bool> branchDown{false};
    // Waits while the next fault is due and not yet thrown, and while the branch is down.
    void waitForFaults() const;
    double progress() const
    {
        return stepsTotal == 0 ? 1.0 : double(stepsDone.load()) / stepsTotal;
    }
    // The station process killed mid-transaction (empty: no kill).
    QString victimProgram;

    // A bill settled after a count card was shown for it.
    void countCardBill(const CountCardBill& bill);
    QList<CountCardBill> countCardBills() const;
    // A takeaway bill's last settlement and the card it took (none: it took no card).
    void cardBill(const QString& ktsn, const std::optional<CardBill>& bill);
    QList<CardBill> cardBills() const;

    void violation(const QString& text);
    void note(const QString& text);
    void count(const QString& what, int n = 1);
    // An invariant checked in the course of the day, reported with the closing's.
    void sample(const InvariantResult& result);
    QList<InvariantResult> samples() const;
    QStringList violations() const;
    QStringList notes() const;
    QMap<QString, int> counters() const;

private:
    mutable QMutex m_mutex;
    QStringList m_violations, m_notes;
    QList<InvariantResult> m_samples;
    QList<CountCardBill> m_countCardBills;
    QMap<QString, CardBill> m_cardBills;
    QMap<QString, int> m_counters;
};

class StationClock : public Clock {
public:
    QDateTime now() const override;
    // The desk follows the day's fake time, never the server's.
    void setLocalTime(const QDateTime&) override {}
    void set(const QDateTime& t);

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
};

// Answers every question with yes and keeps the last message for the failure reports.
class DeskPrompt : public Prompt {
public:
    void show(const QString& text, Icon icon) override;
    bool ask(const QString& text, Icon icon) override;
    QString last;
};

// No window opens during the day: a dialog is left at once.
class NoDialogs : public DialogRunner {
public:
    int exec(QDialog&) override { return 0; }
};

// A desk program's environment, made and used on one thread.
class StationEnv {
public:
    // program: the program's own start (startTicketdesk ...); none: the shared start.
    StationEnv(const DayDatabases& dbs, const QString& name, const QString& operatorNo,
               const QString& password, const QDateTime& start,
               const std::function<bool(AppContext&)>& program = {});
    ~StationEnv();
    StationEnv(const StationEnv&) = delete;
    StationEnv& operator=(const StationEnv&) = delete;

    AppContext& ctx() { return *m_ctx; }
    Db& db() { return m_ctx->branch(); }
    WaiterRotationPort& rotation() { return *m_rotation; }
    QString name() const { return m_name; }
    QString businessDate, shiftName;
    StationClock clock;
    DeskPrompt prompt;

    // The head office as the station reaches it: its own settings, or a file or port that
    // is not there.
    void reachHeadOffice(bool reachable);
    // The shift login as the cashier does it: the shift the clock preselects, written
    // where the desk's business day reads it. Called again as the day moves into the
    // next shift (the cashier hands over and logs in again).
    void followShift();
    bool headOfficeReachable() const { return m_hqReachable; }

private:
    QTemporaryDir m_dir;
    NoDialogs m_dialogs;
    std::unique_ptr<AppContext> m_ctx;
    std::unique_ptr<WaiterRotationPort> m_rotation;
    QString m_name;
    ConnectionSettings m_hq;
    bool m_hqReachable = true;
    QList<ShiftTimes> m_shifts;
};

// The station's settings file names the day's branch and head office databases
// ([Korvane] and [ZongDian]), as an installed desk's does.
void writeStationDatabases(AppContext& ctx, const DayDatabases& dbs);

// The moment of the day: the day opens at 10:00.
QDateTime dayMoment(const QDate& day, int minute);

class Station {
public:
    Station(DayShared& day, int index);
    ~Station();
    // Walks the station's steps of the plan, then settles what it left open.
    void run();

private:
    struct Party;
    struct Step {
        int minute;
        int party;
        StepKind kind;
        int round;
        int attempt;
        // When a checkout was first refused (steady clock, ms; 0 before), for its patience.
        qint64 firstRefusedMs;
    };
    bool checkIn(Party& p);
    bool order(Party& p, int round);
    bool checkout(Party& p);
    bool recheckout(Party& p);
    // Settles one bill of the party; false to try again later.
    bool settle(Party& p, const QString& ktsn, const QString& tag, bool withCards);
    QString payDue(Party& p, const QString& ktsn, const QString& tag, Money due, bool withCards);
    bool payByCard(Party& p, const QString& ktsn, const QString& tag, const CardUse& use,
                   Money amount);
    // The count card shown at checkout: the bill's rate as the desk's rule gives it (written
    // on the lines, and into the inputs for the head).
    void showCountCard(Party& p, const QString& ktsn, BillInputs& inputs);
    void topUpCountCard(const QString& card, const CountCardUse& use);
    bool killedPayment(Party& p, const QString& ktsn, const QString& tag, const QString& kind,
                       const QString& card, Money amount);
    void dispatch(Party& p, const LinePick& pick, int guest);
    void setMinute(int minute);
    void failed(const char* what, const Party& p, const QString& why);

    DayShared& m_day;
    int m_index;
    QString m_name;
    std::unique_ptr<StationEnv> m_env;
    QMap<int, std::shared_ptr<Party>> m_parties;
    int m_tagCursor = 0;
    bool m_killDue = false;
    int m_minute = 0;
    struct Catalog;
    std::unique_ptr<Catalog> m_catalog;
};

// The station process killed mid-transaction: pays one card payment and, holding the
// branch transaction open just before its commit, prints "in-transaction <backend pid>"
// and waits for a line on stdin (it gets none on SQLite: it is killed).
struct VictimArgs {
    DayDatabases dbs;
    QString station, operatorNo, password;
    QString ktsn, tag, cardKind, card, businessDate, shiftName;
    Money amount;
    int minute = 0;
    QDate day;
};
int runVictim(const VictimArgs& args);

// Two stations racing at the same moment, round after round: for one tag (check-in), for
// the party lock of the bill it opened, and to spend one nearly empty card on it. The
// winner settles the bill. Each lost race that was won twice is a violation.
void raceRound(DayShared& day, int round);
// Two stations dispatch a guest each to the one bed of the round's race room at once.
void bedRaceRound(DayShared& day, int round);
// A payment of the desk as the checkout panel asks for it: cash when kind is empty, else
// the card of that kind.
PaymentRequest dayPayment(AppContext& ctx, const QString& ktsn, const QString& tag,
                          const QString& date, const QString& shift, const QString& kind,
                          const QString& card, Money amount);
// Settles the bill, cash for what is still due; true when it was settled.
bool settleDayBillForCash(StationEnv& env, Latency& latency, const QString& ktsn,
                          const QString& tag);
QStringList victimArguments(const VictimArgs& args);
VictimArgs victimFromArguments(const QStringList& args);

} // namespace korvane::venueday
