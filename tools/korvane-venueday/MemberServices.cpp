/*
 * Plays the member desk through the front desk's own logic classes: card top-ups, transfers
 * between cards and points exchanges. MemberDesk::run spreads its operations over the day, and
 * each one opens a fresh logic object, looks up its card, fills a form as the window would, asks
 * saveProblem and then saves. Results end up as counters in DayShared, whose names carry the
 * refusal or failure text, and the saves are timed in its latency table. runMemberDeskVictim makes
 * one foreign top-up with a hook at the branch commit; it shares topUpForm with the station, so
 * both fill the same fields.
 */
#include "ProgramStations.h"

#include "db/Dataset.h"
#include "db/ErrorLog.h"
#include "frontdesk/app/Startup.h"
#include "frontdesk/memberdesk/JiFenExchangeLogic.h"
#include "frontdesk/memberdesk/TopUpLogic.h"

#include <cstdio>

namespace korvane::venueday {

namespace {

// The top-up window's fields as the cashier leaves them; the day and shift are the
// window's own.
memberdesk::TopUpForm topUpForm(StationEnv& env, memberdesk::TopUpLogic& logic, const QString& card,
                                const QString& kind, const QString& received, const QString& credit)
{
    memberdesk::TopUpForm f;
    f.cardText = card;
    f.receivedText = received;
    f.creditText = credit;
    f.checkTypeId = kind;
    f.keMuId = QStringLiteral("00010008");
    f.keMuName = QStringLiteral("充值卡充值");
    f.createDate = env.businessDate;
    f.businessDate = env.businessDate;
    f.shiftName = env.shiftName;
    // The number comes from the logic object that will save the form, so both must belong to the
    // same top-up.
    f.cksn = logic.cksn();
    f.memo = QStringLiteral("充值");
    // Counted from the station clock's date, not from the business date used above.
    f.endDate = env.clock.now().date().addDays(365);
    return f;
}

// One operation of the desk; the counter names what became of it.
class MemberDesk : public ProgramStation {
public:
    MemberDesk(DayShared& day, int program)
        : ProgramStation(day, program, QStringLiteral("memberdesk"), startFrontdesk)
    {
    }

    void run()
    {
        start();
        constexpr int kOperations = 24;
        for (int i = 0; i < kOperations; ++i) {
            // The fractions run from 1/25 to 24/25, so no operation falls on the very start or
            // end.
            advance(double(i + 1) / (kOperations + 1));
            // Passed on before each operation, so an outage that begins or ends between two of
            // them is seen by the next.
            m_env->reachHeadOffice(!m_day.headOfficeDown.load());
            try {
                // Only i = 13 and i = 19 pass the first and third tests. Both would be the foreign
                // top-up of case 1 in operation(), so the kill takes the place of a top-up with
                // the same card, kind and amount. If the try at 13 is skipped or does not succeed,
                // 19 is the second chance.
                if (i >= kOperations / 3 && !m_killed && i % 6 == 1 &&
                    !m_day.headOfficeDown.load() && !m_day.victimProgram.isEmpty())
                    killedTopUp(memberCard(i));
                else
                    operation(i);
            } catch (const std::exception& e) {
                // Caught per operation, so one that throws is logged and counted while the rest of
                // the day's operations still run.
                LogCaughtError(QStringLiteral("the member desk, operation %1").arg(i), e);
                m_day.count(QStringLiteral("member desk: operation raised"));
            }
        }
    }

private:
    // A foreign top-up whose station dies inside its branch commit; the desk's program
    // starts again, and its start completes or gives back the card movement left pending.
    void killedTopUp(const QString& card)
    {
        // The values stand in the order runMemberDeskVictim reads them: card, kind, received
        // amount.
        m_killed = killedAndRestarted({card, QStringLiteral("MeiYuan"), QStringLiteral("100")},
                                      QStringLiteral("foreign top-up of card ") + card);
        if (m_killed)
            m_day.count(QStringLiteral("member desk: restarted after the kill"));
    }

    // Wraps round the venue's cards. The list must not be empty, as the remainder is taken by its
    // size, and it needs two different cards for transfer() to get a source and a target that
    // differ.
    QString memberCard(int i) const
    {
        const QStringList& cards = m_day.venue.memberCards;
        return cards[i % cards.size()];
    }

    void operation(int i)
    {
        // The 24 operations go round these six cases four times.
        switch (i % 6) {
        case 0:
            topUp(memberCard(i), QStringLiteral("XianJin"), QStringLiteral("200"));
            break;
        case 1:
            // Foreign cash, counted as handed over with its rate.
            topUp(memberCard(i), QStringLiteral("MeiYuan"), QStringLiteral("100"));
            break;
        case 2:
            // Of the four turns here, i = 2 and 14 take this branch, i = 8 and 20 the typed one.
            if (i % 12 == 2)
                topUp(memberCard(i), QStringLiteral("GangBi"), QStringLiteral("500"));
            else
                typedTopUp(memberCard(i), QStringLiteral(" 350"));
            break;
        case 3:
            // The max keeps the divisor at 1 when the venue has no count cards; value() then
            // returns an empty string, which countTopUp skips.
            countTopUp(m_day.venue.cards.count.value(
                i % std::max<qsizetype>(1, m_day.venue.cards.count.size())));
            break;
        case 4:
            transfer(memberCard(i), memberCard(i + 1), QStringLiteral("50"));
            break;
        case 5:
            exchangePoints(memberCard(i));
            break;
        }
    }

    memberdesk::TopUpForm form(memberdesk::TopUpLogic& logic, const QString& card,
                               const QString& kind, const QString& received, const QString& credit)
    {
        return topUpForm(*m_env, logic, card, kind, received, credit);
    }

    // Common end of the three kinds of top-up. `what` names both the counter and the latency kind,
    // so each label is reported on its own.
    void save(memberdesk::TopUpLogic& logic, const memberdesk::TopUpForm& f, const char* what)
    {
        const memberdesk::SaveCheck problem = logic.saveProblem(f);
        if (!problem.message.isEmpty()) {
            m_day.count(QStringLiteral("member desk: %1 refused: %2")
                            .arg(QLatin1String(what), problem.message));
            return;
        }
        // Started after the check, so refused forms add no sample and the time is that of the
        // save.
        Latency::Scope t(m_day.latency, QStringLiteral("member desk: ") + QLatin1String(what));
        const auto saved = logic.save(f);
        m_day.count(
            saved.ok()
                ? QStringLiteral("member desk: ") + QLatin1String(what)
                : QStringLiteral("member desk: %1: %2").arg(QLatin1String(what), saved.message));
    }

    void topUp(const QString& card, const QString& kind, const QString& received)
    {
        memberdesk::TopUpLogic logic(m_env->ctx(), QStringLiteral("IdCard"));
        logic.open();
        if (!logic.checkCard(card).found) {
            m_day.count(QStringLiteral("member desk: top-up card not found"));
            return;
        }
        // The credit box fills from the received amount in the chosen kind, as in the window.
        const Money credit = logic.credit(Money::fromString(received), kind);
        save(logic, form(logic, card, kind, received, credit.toString(2)),
             kind == u"XianJin" ? "top-up" : "top-up in foreign cash");
    }

    // The cashier types the value the card is to gain into "增加金额" as the box holds
    // it and presses Enter: the window's reverse calculation fills the received amount.
    void typedTopUp(const QString& card, const QString& typed)
    {
        memberdesk::TopUpLogic logic(m_env->ctx(), QStringLiteral("IdCard"));
        logic.open();
        if (!logic.checkCard(card).found) {
            m_day.count(QStringLiteral("member desk: top-up card not found"));
            return;
        }
        bool ok = false;
        // Only the calculation gets the trimmed text. The form below receives `typed` with its
        // leading space, so the logic has to cope with the box as it was left.
        const Money credit = Money::fromString(typed.trimmed(), &ok);
        if (!ok) {
            // The typed text is fixed by this program, so failing to parse is reported as a
            // violation and not merely counted.
            m_day.violation(
                QStringLiteral("member desk: the typed value '%1' is no amount").arg(typed));
            return;
        }
        save(logic,
             form(logic, card, QStringLiteral("XianJin"), logic.receivedFor(credit).toString(2),
                  typed),
             "top-up typed as the card's value");
    }

    void countTopUp(const QString& card)
    {
        if (card.isEmpty())
            return;
        memberdesk::TopUpLogic logic(m_env->ctx(), QStringLiteral("JiCiCard"));
        logic.open();
        if (!logic.checkCard(card).found) {
            m_day.count(QStringLiteral("member desk: count card not found"));
            return;
        }
        // Here both amounts are given outright, 490 received for a credit of 5; unlike in topUp,
        // the credit is not worked out from the received amount.
        memberdesk::TopUpForm f = form(logic, card, QStringLiteral("XianJin"),
                                       QStringLiteral("490"), QStringLiteral("5"));
        // Replaces the subject that topUpForm fills in for ordinary cards.
        f.keMuId = QStringLiteral("00010012");
        f.keMuName = QStringLiteral("计次卡充值");
        save(logic, f, "count-card top-up");
    }

    void transfer(const QString& from, const QString& to, const QString& amount)
    {
        memberdesk::TransferLogic logic(m_env->ctx());
        logic.open();
        // The target is not looked up when the source is missing. The source check also has to
        // come before sourceCksn() is read for the form.
        if (!logic.checkSource(from).found || !logic.checkTarget(to).found) {
            m_day.count(QStringLiteral("member desk: transfer card not found"));
            return;
        }
        // Filled by position, so the values must keep the order of TransferForm's fields; several
        // neighbours are strings, and swapping them would still compile.
        const memberdesk::TransferForm f{from,
                                         to,
                                         amount,
                                         QStringLiteral("XianJin"),
                                         QStringLiteral("00010008"),
                                         QStringLiteral("充值卡充值"),
                                         QString(),
                                         QString(),
                                         m_env->businessDate,
                                         logic.sourceCksn(),
                                         m_env->businessDate,
                                         m_env->shiftName};
        const memberdesk::SaveCheck problem = logic.saveProblem(f);
        if (!problem.message.isEmpty()) {
            m_day.count(QStringLiteral("member desk: transfer refused: ") + problem.message);
            return;
        }
        Latency::Scope t(m_day.latency, QStringLiteral("member desk: transfer"));
        const auto saved = logic.save(f);
        m_day.count(saved.ok ? QStringLiteral("member desk: transfer")
                             : QStringLiteral("member desk: transfer: ") + saved.message);
    }

    void exchangePoints(const QString& card)
    {
        memberdesk::JiFenExchangeLogic logic(m_env->ctx());
        // The window's list of the day's exchanges, which the editor adds its row to.
        Dataset log;
        memberdesk::OpenExchangeLog(m_env->ctx().headOffice(), log, m_env->businessDate,
                                    m_env->businessDate, QString());
        // The row is added before the form is checked, so each way out below has to either save it
        // or cancel it.
        logic.appendExchange(log);
        const QString group = QStringLiteral("IdCard");
        logic.lookUp(group, card);
        memberdesk::ExchangeForm f;
        f.cardText = card;
        f.group = group;
        f.mode = QString::fromUtf8(memberdesk::CashMode);
        f.jiFenText = QStringLiteral("100");
        f.cashText = QStringLiteral("10");
        f.createDate = m_env->businessDate;
        f.memo = QStringLiteral("积分兑换");
        const QString problem = logic.saveProblem(f);
        if (!problem.isEmpty()) {
            // Drops the row appended above, which a refused exchange must not leave pending in the
            // list.
            log.cancel();
            m_day.count(QStringLiteral("member desk: points exchange refused: ") + problem);
            return;
        }
        Latency::Scope t(m_day.latency, QStringLiteral("member desk: points exchange"));
        const auto out = logic.save(log, f, m_env->businessDate, m_env->shiftName);
        m_day.count(out.ok() ? QStringLiteral("member desk: points exchange")
                             : QStringLiteral("member desk: points exchange: ") + out.message);
    }

    // Set once a kill and restart has succeeded; from then on run() makes no further attempt.
    bool m_killed = false;
};

} // namespace

int runMemberDeskVictim(StationEnv& env, const QStringList& values,
                        const std::function<void()>& atCommit)
{
    // A value that was not passed reads as an empty string.
    const QString card = values.value(0), kind = values.value(1), received = values.value(2);
    memberdesk::TopUpLogic logic(env.ctx(), QStringLiteral("IdCard"));
    logic.open();
    if (!logic.checkCard(card).found) {
        std::printf("outcome card %s not found\n", qPrintable(card));
        return 0;
    }
    const Money credit = logic.credit(Money::fromString(received), kind);
    // Set after the card check and before save(), so the posting calls atCommit when it reaches
    // its branch commit. The hook holds atCommit by reference, which is good for as long as this
    // function runs.
    logic.posting().setStageHook([&](CardPosting::Stage s) {
        if (s == CardPosting::Stage::BranchCommit)
            atCommit();
    });
    const auto saved = logic.save(topUpForm(env, logic, card, kind, received, credit.toString(2)));
    // Reached only if the process outlives atCommit. The exit code is 0 either way, so the outcome
    // has to be read from this line; simplified() keeps a message with line breaks on one line.
    std::printf("outcome %s %s\n", saved.ok() ? "posted" : "not posted",
                qPrintable(saved.message.simplified()));
    return 0;
}

void runMemberDesk(DayShared& day, int program)
{
    MemberDesk(day, program).run();
}

} // namespace korvane::venueday
