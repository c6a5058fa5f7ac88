#include "FloorStation.h"

#include "db/Dataset.h"
#include "db/ErrorLog.h"
#include "devices/TicketPrinter.h"
#include "floordesk/app/Startup.h"
#include "floordesk/floor/TnXiaoDanLogic.h"
#include "floordesk/floor/XiaoFeiChaDanLogic.h"
#include "frontdesk/checkout/HandLockLogic.h"
#include "frontdesk/ordering/QuickBuyRoomLogic.h"
#include "frontdesk/rotation/WaiterRotationPort.h"

#include <QSqlQuery>
#include <cstdio>

namespace korvane::venueday {

QString floorCallUpStamp(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

QString freeFloorTag(Db& db, const QString& businessDate, int operation)
{
    QStringList tags;
    QSqlQuery q = db.query(
        QStringLiteral("SELECT RoomDetailSN FROM CY_OpenDisk WHERE MokuanID = 'SN' AND Status IN "
                       "('3', '8') AND isCheckout = 'n' AND isCancel = 'n' AND isLock = 'n' AND "
                       "OpenDate = :day ORDER BY RoomDetailSN"),
        {{QStringLiteral("day"), businessDate}});
    while (q.next())
        tags << q.value(0).toString();
    return tags.isEmpty() ? QString() : tags[(operation * 5 + 3) % tags.size()];
}

namespace {

// The floor's dishes as its order window lists them, services (which dispatch a technician
// through their own dialog) left out.
QStringList floorDishes(StationEnv& env)
{
    QStringList services;
    {
        Dataset items(&env.db());
        QuickBuyRoomLogic quick(env.db(), env.clock, env.rotation().engine());
        quick.loadItems(items, QString());
        for (int r = 0; r < items.rowCount(); ++r)
            services << items.valueAt(r, QStringLiteral("DishSN")).toString();
    }
    TnXiaoDanLogic logic(env.ctx());
    logic.order.LoadItemGroups();
    QStringList dishes;
    const auto groups = logic.order.groups;
    for (const BuyItemLogic::Entry& g : groups) {
        if (!g.key.endsWith(u"NOR"))
            continue;
        logic.order.SelectItemGroup(g.key);
        for (const BuyItemLogic::Entry& item : std::as_const(logic.order.items))
            if (!services.contains(item.key))
                dishes << item.key;
    }
    return dishes;
}

// The order window as the floor's operator fills it after the shift login.
void showOrderWindow(TnXiaoDanLogic& logic, StationEnv& env)
{
    logic.order.builder.businessDate = env.businessDate;
    logic.order.builder.shiftName = env.shiftName;
    logic.order.kind = QStringLiteral("NOR");
}

class FloorStation {
public:
    FloorStation(DayShared& day, int program) : m_day(day), m_program(program) {}

    void run()
    {
        startFloor(0);
        m_dishes = floorDishes(*m_env);
        if (m_dishes.isEmpty()) {
            m_day.violation(QStringLiteral("the floor station finds no dish to order"));
            return;
        }
        constexpr int kOperations = 24;
        for (int i = 0; i < kOperations; ++i) {
            m_minute = waitForDayShare(m_day, double(i + 1) / (kOperations + 1));
            m_env->clock.set(dayMoment(m_day.venue.day, m_minute));
            m_env->followShift();
            try {
                freeOwnLockLeft();
                operation(i);
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("the floor station, operation %1").arg(i), e);
                m_day.count(QStringLiteral("floor: operation raised"));
            }
            m_printer.jobs.clear();
        }
        try {
            freeOwnLockLeft();
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("the floor station freeing its lock at closing"), e);
        }
        if (!m_lockLeft.isEmpty())
            m_day.violation(
                QStringLiteral("floor: tag %1 left locked by the floor station").arg(m_lockLeft));
    }

private:
    QString name() const { return m_day.venue.programStations.value(m_program); }

    void startFloor(int minute)
    {
        m_env.reset();
        m_env = startStation(m_day, m_program, minute, startFloordesk);
    }

    void operation(int i)
    {
        if (!m_killed && i >= 8 && !m_day.victimProgram.isEmpty() && !m_day.headOfficeDown.load()) {
            killedOrder(i);
            if (m_killed)
                return;
        }
        const QString tag = freeFloorTag(m_env->db(), m_env->businessDate, i);
        if (tag.isEmpty()) {
            m_day.count(QStringLiteral("floor: no tag open"));
            return;
        }
        const QString key = order(tag, i);
        if (!key.isEmpty())
            consumptionCheck(tag, key, i);
    }

    // Calls the tag up, orders a line or two into its room and finishes: the key of the
    // last line written, empty when none was.
    QString order(const QString& tag, int i)
    {
        TnXiaoDanLogic logic(m_env->ctx());
        showOrderWindow(logic, *m_env);
        const QString refused = [&] {
            Latency::Scope s(m_day.latency, QStringLiteral("floor: call up a tag"));
            return logic.LoadHandTag(tag, m_printer);
        }();
        if (!refused.isEmpty()) {
            m_day.count(QStringLiteral("floor: tag refused: ") + refused);
            return {};
        }
        QString last;
        try {
            for (int k = 0; k < 1 + i % 2; ++k) {
                const bool added = [&] {
                    Latency::Scope s(m_day.latency, QStringLiteral("floor: order a line"));
                    return logic.AddItemFromButton(m_dishes[(i + k * 3) % m_dishes.size()]);
                }();
                m_day.count(added ? QStringLiteral("floor: lines ordered")
                                  : QStringLiteral("floor: line refused"));
                if (added)
                    last = logic.currentKey();
            }
            if (!last.isEmpty() && i % 3 == 1) {
                const QString no =
                    logic.ChangeLineNumber(last, Money::fromInt(2), m_env->businessDate);
                m_day.count(no.isEmpty() ? QStringLiteral("floor: quantity changed")
                                         : QStringLiteral("floor: quantity: ") + no);
            }
            logic.RefreshHandTotals();
            const QStringList said = logic.Finish(m_printer);
            m_day.count(QStringLiteral("floor: call-ups finished"));
            for (const QString& s : said)
                m_day.count(QStringLiteral("floor: finish said: ") + s);
        } catch (...) {
            // The window frees the bill on every way out; a connection that ended under the
            // release leaves it to this station's next call-up.
            try {
                logic.Release();
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("the floor station freeing tag %1").arg(tag), e);
                m_lockLeft = tag;
            }
            throw;
        }
        return last;
    }

    // The consumption check of the tag just ordered on: the whole bill's lines and payments,
    // and now and then the line given away or cancelled (the desk may have settled the bill
    // in between: then the edit must be refused).
    void consumptionCheck(const QString& tag, const QString& key, int i)
    {
        XiaoFeiChaDanLogic check(m_env->ctx());
        check.businessDate = m_env->businessDate;
        // The operator approves at the dialogs the window would open.
        const QString approver = m_env->ctx().operatorName();
        check.requestKeyAudit = [approver](const QString&) {
            KeyAuditResult r;
            r.answer = QStringLiteral("客人要求");
            r.approverName = approver;
            return r;
        };
        check.cancelReason = [] { return QStringLiteral("客人要求"); };
        check.giveReason = [] { return QStringLiteral("客人要求"); };
        const std::optional<FoundTag> found = check.FindOpenTag(tag);
        if (!found) {
            m_day.count(QStringLiteral("floor: check found the tag closed"));
            return;
        }
        Dataset lines(&m_env->db()), payments(&m_env->db()), rentals(&m_env->db()),
            words(&m_env->db());
        {
            Latency::Scope s(m_day.latency, QStringLiteral("floor: consumption check"));
            check.BuildBillTagTree(found->ktsn);
            check.LoadTagConsumption(found->ktsn, XiaoFeiChaDanLogic::WholeBill, lines, payments,
                                     rentals, words);
        }
        m_day.count(QStringLiteral("floor: consumption checks"));
        if (i % 4 != 2 && i % 4 != 3)
            return;
        const bool give = i % 4 == 2;
        const EditOutcome out = [&] {
            Latency::Scope s(m_day.latency, give ? QStringLiteral("floor: check gives a line")
                                                 : QStringLiteral("floor: check cancels a line"));
            return give ? check.GiveLine(key) : check.CancelLine(key);
        }();
        const QString what = give ? QStringLiteral("floor: line given in the check")
                                  : QStringLiteral("floor: line cancelled in the check");
        m_day.count(out.changed ? what : what + QStringLiteral(" refused: ") + out.message);
    }

    // Once in the day: the station dies inside the commit of a line it orders; the floor
    // starts again, the line is not there, and the operator frees the station's own lock
    // (abnormal unlock) before ordering on the tag again. The killed program picks the tag
    // itself once started, so the tag is still free when it calls it up.
    void killedOrder(int i)
    {
        const ProgramVictim v =
            programVictimOf(m_day, m_program, QStringLiteral("floor"), *m_env, name(), m_minute,
                            {m_dishes[i % m_dishes.size()], QString::number(i)});
        if (!killProgramVictim(m_day, v, QStringLiteral("room order")))
            return;
        m_killed = true;
        // The program starts again a minute later and its operator carries on.
        m_minute += 1;
        startFloor(m_minute);
        m_day.count(QStringLiteral("floor: restarted after the kill"));
        // Nothing of the line it was writing is there.
        const int left =
            m_env->db()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_BuyDish WHERE YKSN = :y AND "
                                       "CurPosName = :st"),
                        {{QStringLiteral("y"), floorCallUpStamp(dayMoment(v.day, v.minute))},
                         {QStringLiteral("st"), name()}})
                .toInt();
        if (left != 0)
            m_day.violation(
                QStringLiteral("floor: the killed order left %1 lines behind").arg(left));
        // A program that died holds the bill still (SQLite: the process is killed); one whose
        // connection alone ended gave it back on its way out (PostgreSQL).
        QString tag;
        {
            QSqlQuery q = m_env->db().query(
                QStringLiteral("SELECT RoomDetailSN FROM CY_OpenDisk WHERE isLock = 'y' AND "
                               "LockPosName = :st ORDER BY KTSN, RoomDetailSN"),
                {{QStringLiteral("st"), name()}});
            if (q.next())
                tag = q.value(0).toString();
        }
        if (tag.isEmpty()) {
            m_day.count(QStringLiteral("floor: the killed program gave its bill back"));
            tag = freeFloorTag(m_env->db(), m_env->businessDate, i);
        } else {
            m_lockLeft = tag;
            if (!freeOwnLockLeft())
                m_day.violation(QStringLiteral("floor: the killed program's lock on tag %1 was "
                                               "neither given back nor freed by its operator; "
                                               "the tag's rows now: %2")
                                    .arg(tag, tagRows(tag)));
        }
        if (tag.isEmpty())
            return;
        const QString key = order(tag, 0);
        if (!key.isEmpty())
            m_day.count(QStringLiteral("floor: ordered again after the restart"));
    }

    // The abnormal unlock of the floor's main window, for a lock this station left behind
    // (its connection ended under the release, or the program died holding it). The desk
    // may have freed it meanwhile; a lock of another station is never touched.
    // True when it freed a lock.
    bool freeOwnLockLeft()
    {
        if (m_lockLeft.isEmpty())
            return false;
        Dataset list(&m_env->db());
        HandLockLogic locks(m_env->ctx(), list);
        const std::optional<UnlockTarget> target = locks.findForUnlock(m_lockLeft);
        m_lockLeft.clear();
        if (!target || !target->locked() || target->holder != name())
            return false;
        locks.unlock(*target);
        m_day.count(QStringLiteral("floor: own lock freed (abnormal unlock)"));
        return true;
    }

    // Every row of the tag with its state, for a note that must say where a lock went.
    QString tagRows(const QString& tag)
    {
        QStringList rows;
        QSqlQuery q = m_env->db().query(
            QStringLiteral("SELECT KTSN, YKSN, Status, isCheckout, isCancel, MokuanID, isLock, "
                           "LockPosName, LockDateTime FROM CY_OpenDisk WHERE RoomDetailSN = :t "
                           "ORDER BY YKSN"),
            {{QStringLiteral("t"), tag}});
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < 9; ++c)
                values << q.value(c).toString();
            rows << values.join(u',');
        }
        return rows.join(QStringLiteral("; "));
    }

    DayShared& m_day;
    int m_program;
    std::unique_ptr<StationEnv> m_env;
    RecordingTicketPrinter m_printer;
    QStringList m_dishes;
    QString m_lockLeft;
    bool m_killed = false;
    int m_minute = 0;
};

} // namespace

int runFloorVictim(StationEnv& env, const QStringList& values,
                   const std::function<void()>& atCommit)
{
    const QString dish = values.value(0);
    const QString tag = freeFloorTag(env.db(), env.businessDate, values.value(1).toInt());
    if (tag.isEmpty()) {
        std::printf("outcome no tag free\n");
        return 0;
    }
    RecordingTicketPrinter printer;
    TnXiaoDanLogic logic(env.ctx());
    showOrderWindow(logic, env);
    const QString refused = logic.LoadHandTag(tag, printer);
    if (!refused.isEmpty()) {
        std::printf("outcome tag %s refused: %s\n", qPrintable(tag), qPrintable(refused));
        return 0;
    }
    // Inside the line's transaction, right after its insert: where the station dies.
    logic.order.builder.afterInsert = [&](const QVariantMap&) { atCommit(); };
    const bool added = logic.AddItemFromButton(dish);
    std::printf("outcome %s\n", added ? "ordered" : "not ordered");
    logic.Finish(printer);
    return 0;
}

void runFloorStation(DayShared& day, int program)
{
    FloorStation(day, program).run();
}

} // namespace korvane::venueday
