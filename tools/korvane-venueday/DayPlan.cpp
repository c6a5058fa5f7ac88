/*
 * Builds a branch's whole day from the options and a seed: first the parties with their orders and
 * cards, then each station's steps sorted by time. Every choice comes from DayRng, so equal
 * options give an equal plan. The order and number of draws are therefore part of the result, and
 * one draw added in the middle changes all that follow it in that stream. The fingerprint
 * condenses the steps, so that two plans can be compared by one short text.
 */
#include "DayPlan.h"

#include <QCryptographicHash>
#include <algorithm>

namespace korvane::venueday {

// A SplitMix64 step. The arithmetic is unsigned and wraps at 64 bits by design; a signed type
// would make the overflow undefined.
quint64 DayRng::next()
{
    quint64 z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// For n of 1 or less it returns 0 without drawing, so the stream does not move on.
int DayRng::below(int n)
{
    return n <= 1 ? 0 : int(next() % quint64(n));
}

int PartyPlan::orderLines() const
{
    int n = 0;
    for (const OrderRound& r : rounds)
        n += int(r.lines.size());
    return n;
}

// A second checkout counts as one more line on top of the party's planned ones.
int DayPlan::orderLines() const
{
    int n = 0;
    for (const PartyPlan& p : parties)
        n += p.orderLines() + (p.recheckout ? 1 : 0);
    return n;
}

int DayPlan::cardPayments() const
{
    int n = 0;
    for (const PartyPlan& p : parties)
        n += int(p.cards.size());
    return n;
}

int DayPlan::countCardReads() const
{
    int n = 0;
    for (const PartyPlan& p : parties)
        n += p.countCard.card >= 0 ? 1 : 0;
    return n;
}

// Covers the minute, party, kind, round and number of lines of each step, not which items or cards
// were picked; plans that differ only in those share a fingerprint.
QString DayPlan::fingerprint() const
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const auto& station : steps) {
        for (const PlannedStep& s : station) {
            const PartyPlan& p = parties[s.party];
            h.addData(QStringLiteral("%1:%2:%3:%4:%5;")
                          .arg(s.minute)
                          .arg(p.id)
                          .arg(int(s.kind))
                          .arg(s.round)
                          .arg(s.kind == StepKind::Order ? p.rounds[s.round].lines.size() : 0)
                          .toUtf8());
        }
        // Closes each station, so the same steps divided otherwise among stations hash
        // differently.
        h.addData("|");
    }
    return QString::fromLatin1(h.result().toHex());
}

DayPlan makeDayPlan(const DayPlanOptions& o)
{
    DayPlan plan;
    DayRng rng(o.seed);
    // Parties of 1-6 until the guests are all placed.
    int placed = 0;
    while (placed < o.guests) {
        PartyPlan p;
        p.id = int(plan.parties.size());
        // The last party is cut to the guests left: a draw of 5 with 3 to place gives 3.
        p.guests = std::min(rng.between(1, 6), o.guests - placed);
        placed += p.guests;
        plan.parties.append(p);
    }
    const int partyCount = int(plan.parties.size());
    // Card payments spread over the parties; the rest pay cash.
    QList<int> cardsOf(partyCount, 0);
    for (int i = 0; i < o.cardPayments; ++i)
        ++cardsOf[rng.below(partyCount)];
    for (PartyPlan& p : plan.parties) {
        p.station = p.id % std::max(1, o.stations);
        // Arrivals are spread evenly: party 10 of 100 over 600 minutes comes at minute 60. The
        // product is taken in 64 bits so that it cannot overflow an int.
        p.arrival = int(qint64(p.id) * o.openMinutes / std::max(1, partyCount));
        p.stay = rng.between(90, 150);
        // One roll decides both shapes, 0-5 for a join and 6-11 for a split, so no party gets the
        // two together.
        const int shape = rng.below(100);
        if (p.guests >= 2 && shape < 6)
            p.shape = PartyShape::Join;
        else if (p.guests >= 2 && shape < 12)
            p.shape = PartyShape::Split;
        // A single guest makes no draw here, as the && stops first; swapping the operands would
        // shift the rest of the stream.
        p.transfer = p.guests >= 2 && rng.chance(8);
        p.recheckout = rng.chance(3);
        // The lines: about linesPerGuest per guest over two to four rounds, one timed room
        // per party, about one technician service per two guests.
        const int lines = std::max(1, p.guests * o.linesPerGuest + rng.between(-2, 2) - 1);
        const int roundCount = rng.between(2, 4);
        // The rounds are spaced to end before the checkout: a stay of 120 with four rounds orders
        // at minutes 5, 30, 55 and 80 after arrival.
        for (int r = 0; r < roundCount; ++r)
            p.rounds.append(OrderRound{5 + r * (p.stay - 20) / roundCount, QList<LinePick>()});
        // The room is the first of the counted lines, hence the loop below starts at 1.
        p.rounds[0].lines.append({LineKind::Room, rng.below(1000), 1, false, false});
        for (int i = 1; i < lines; ++i) {
            LinePick l;
            const int k = rng.below(100);
            // Out of 100: 55 goods, 40 dishes, 5 services.
            l.kind = k < 55 ? LineKind::Goods : k < 95 ? LineKind::Dish : LineKind::Service;
            l.pick = rng.below(1000);
            l.quantity = l.kind == LineKind::Goods ? rng.between(1, 3) : 1;
            l.cancel = l.kind != LineKind::Service && rng.chance(5);
            // A cancelled line is never given free as well.
            l.give = !l.cancel && l.kind == LineKind::Dish && rng.chance(3);
            // Services go in the first rounds so they end before the checkout.
            const int round = l.kind == LineKind::Service ? 0 : rng.below(roundCount);
            p.rounds[round].lines.append(l);
        }
        for (int c = 0; c < cardsOf[p.id]; ++c) {
            const int k = rng.below(100);
            CardUse u;
            u.kind = k < 60 ? CardKind::StoredValue : k < 80 ? CardKind::Points : CardKind::Credit;
            u.card = rng.below(1000);
            u.percent = rng.between(20, 80);
            p.cards.append(u);
        }
    }
    // Count cards from a stream of their own, so the rest of a seed's day stays as it was.
    DayRng counts(o.seed ^ 0x6a09e667f3bcc908ULL);
    // Parties that check out again or already have a count card are passed over, so the tries are
    // capped: 10 reads allow 200 tries, and the plan may end with fewer reads than asked.
    for (int i = 0, tries = 0; i < o.countCardReads && tries < 20 * o.countCardReads; ++tries) {
        PartyPlan& p = plan.parties[counts.below(partyCount)];
        if (p.recheckout || p.countCard.card >= 0)
            continue;
        p.countCard.card = counts.below(1000);
        if (counts.chance(40)) {
            p.countCard.topUpUses = counts.between(5, 20);
            // The money follows the uses: 10 uses cost 980.
            p.countCard.topUpMoney = p.countCard.topUpUses * 98;
        }
        ++i;
    }
    // The kill: a card-paying party of station 0 in the first half of the day.
    for (PartyPlan& p : plan.parties) {
        // The id limit skips the first fifth of the parties, so with 100 the search starts at 20.
        // The first match wins; without one the plan has no victim.
        if (p.station == 0 && !p.cards.isEmpty() && p.shape == PartyShape::Plain && !p.recheckout &&
            p.id >= partyCount / 5) {
            p.victim = true;
            break;
        }
    }

    // The same lower bound of 1 as in the station assignment above, so every p.station has a list.
    plan.steps.resize(std::max(1, o.stations));
    for (int i = 0; i < partyCount; ++i) {
        const PartyPlan& p = plan.parties[i];
        auto& steps = plan.steps[p.station];
        steps.append({p.arrival, i, StepKind::CheckIn, 0});
        for (int r = 0; r < p.rounds.size(); ++r)
            steps.append({p.arrival + p.rounds[r].minute, i, StepKind::Order, r});
        steps.append({p.arrival + p.stay, i, StepKind::Checkout, 0});
        if (p.recheckout)
            steps.append({p.arrival + p.stay + 15, i, StepKind::ReCheckout, 0});
    }
    for (auto& steps : plan.steps)
        std::stable_sort(steps.begin(), steps.end(),
                         [](const PlannedStep& a, const PlannedStep& b) {
                             // Minute, then party, then kind gives a fixed order for steps that
                             // fall together; the stable sort leaves full ties as they were
                             // appended.
                             if (a.minute != b.minute)
                                 return a.minute < b.minute;
                             if (a.party != b.party)
                                 return a.party < b.party;
                             return int(a.kind) < int(b.kind);
                         });
    return plan;
}

} // namespace korvane::venueday
