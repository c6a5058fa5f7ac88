// The day's guests as a plan made from one seed before any station starts: parties, what
// each orders, how it pays, and the steps each station runs in the order of the fake
// clock. The same seed, guest count and station count give the same plan, so a run can be
// repeated exactly (what the stations then meet may still differ by timing).
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace korvane::venueday {

// splitmix64: tiny, fast and the same on every platform and library.
class DayRng {
public:
    explicit DayRng(quint64 seed) : m_state(seed) {}
    quint64 next();
    // 0 .. n-1 (n > 0).
    int below(int n);
    // lo .. hi inclusive.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 m_state;
};

enum class LineKind { Goods, Dish, Room, Service };

struct LinePick {
    LineKind kind = LineKind::Goods;
    int pick = 0;     // index into the station's list of that kind (taken modulo its size)
    int quantity = 1; // goods only
    bool cancel = false, give = false;
};

// One order round of a party: the lines it adds at one moment.
struct OrderRound {
    int minute = 0; // after arrival
    QList<LinePick> lines;
};

enum class CardKind { StoredValue, Points, Credit };

struct CardUse {
    CardKind kind = CardKind::StoredValue;
    int card = 0;     // index into the day's cards of the kind
    int percent = 50; // of what is due when this card pays
};

// A count card shown in the member-card dialog at checkout: it gives the bill its rate and
// is never charged (no payment kind takes it). Some holders first buy more uses at the desk.
struct CountCardUse {
    int card = -1;     // index into the day's count cards; -1: none shown
    int topUpUses = 0; // uses bought at the desk just before checkout; 0: none
    int topUpMoney = 0;
};

enum class PartyShape {
    Plain, // one bill from check-in to checkout
    Join,  // checked in as two bills, joined at the first order round
    Split  // checked in as one bill, split in two before checkout, each settled alone
};

struct PartyPlan {
    int id = 0;
    int station = 0;
    int guests = 1;
    int arrival = 0; // minutes after the day opens
    int stay = 120;  // minutes to checkout
    PartyShape shape = PartyShape::Plain;
    bool transfer = false;   // moves a line between two tags before checkout
    bool recheckout = false; // reopened after the settlement, a line added, settled again
    bool victim = false;     // its card payment is the one killed mid-transaction
    QList<OrderRound> rounds;
    QList<CardUse> cards;
    CountCardUse countCard;
    int orderLines() const;
};

enum class StepKind { CheckIn, Order, Checkout, ReCheckout };

struct PlannedStep {
    int minute = 0;
    int party = 0; // index into DayPlan::parties
    StepKind kind = StepKind::CheckIn;
    int round = 0; // Order: which round
};

struct DayPlanOptions {
    int guests = 2000;
    int stations = 8;
    quint64 seed = 1;
    int linesPerGuest = 9; // and the admission ticket every tag is bound to
    int cardPayments = 600;
    int countCardReads = 120; // bills a count card is shown for (re-checked-out ones never)
    int openMinutes = 12 * 60; // arrivals over this many minutes
};

struct DayPlan {
    QList<PartyPlan> parties;
    // Per station, its steps in the order it runs them.
    QList<QList<PlannedStep>> steps;
    int orderLines() const;
    int cardPayments() const;
    int countCardReads() const;
    // A line per station: its step kinds in order, for comparing two runs.
    QString fingerprint() const;
};

DayPlan makeDayPlan(const DayPlanOptions& options);

} // namespace korvane::venueday
