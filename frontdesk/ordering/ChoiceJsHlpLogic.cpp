/*
 * Checks the choice of a technician for one service line, edits that line in memory and holds back
 * the database work that belongs to it. Each call of assign starts with an empty queue, takes one
 * of three paths (deferred, under the rotation, outside it) and returns a message when it refuses.
 * Those paths fill m_pending with closures over copied values, so edits made to the line
 * afterwards do not reach them. applyWrites then runs the queue in order in one transaction, and
 * printSlips comes last because it reads the posted line back from the database.
 */
#include "ChoiceJsHlpLogic.h"
#include "frontdesk/shell/LocalConfigLogic.h"

#include "app/Clock.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "frontdesk/rotation/DispatchSlips.h"
#include "frontdesk/rotation/WaiterRotation.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// The line's key for a column: callers hand lines keyed as the driver reported the names
// (lower case on PostgreSQL) or as the builder wrote them.
QString jsKey(const QVariantMap& line, const char* field)
{
    const QString name = QString::fromLatin1(field);
    if (line.contains(name))
        return name;
    // The scan runs only when the exact spelling is absent, so a line keyed "waitercode" still
    // answers to "WaiterCode".
    for (auto it = line.cbegin(); it != line.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    // An unknown column keeps the name asked for: reading it gives empty text, and jsSet creates
    // it under that spelling.
    return name;
}

QString jsText(const QVariantMap& line, const char* field)
{
    return line.value(jsKey(line, field)).toString();
}

// Writes through the key already present; assigning by the plain name could leave two entries for
// one column that differ only in case.
void jsSet(QVariantMap& line, const char* field, const QVariant& value)
{
    line[jsKey(line, field)] = value;
}

} // namespace

// Without a CY_Config row for the module the struct keeps its initial values. The slip setting
// belongs to the machine and is read either way.
ChoiceSettings ChoiceSettings::load(Db& db, const QString& module, const QString& machine)
{
    ChoiceSettings c;
    QSqlQuery q =
        db.query(QStringLiteral("SELECT isChoiceWaiterRule, isShangZhongAudit, ChoiceWaitorNumber, "
                                "isLmZfRule, isAutoWriteShiftTime, isChangeWaiterTime, "
                                "isWaiterEndTimeOrder FROM CY_Config WHERE MokuanID = :m"),
                 {{QStringLiteral("m"), module}});
    if (q.next()) {
        // Trimmed because loadList compares it exactly with "XM".
        c.isChoiceWaiterRule = q.value(0).toString().trimmed();
        c.isShangZhongAudit = q.value(1).toString();
        c.ChoiceWaitorNumber = q.value(2).toInt();
        c.isLmZfRule = q.value(3).toString();
        c.isAutoWriteShiftTime = q.value(4).toString();
        c.isChangeWaiterTime = q.value(5).toString();
        c.isWaiterEndTimeOrder = q.value(6).toString();
    }
    c.isPrtCGDAfterChangeWaiter =
        MachineSetting(db, machine, module, QStringLiteral("isPrtCGDAfterChangeWaiter"));
    return c;
}

ChoiceJsHlpLogic::ChoiceJsHlpLogic(Db& db, Clock& clock, WaiterRotation& engine, QString module)
    : m_db(db), m_clock(clock), m_engine(engine), m_module(std::move(module))
{
}

// Replaces all settings at once. assign and loadList consult them, so load them before either is
// called.
void ChoiceJsHlpLogic::loadSettings(const QString& machine)
{
    settings = ChoiceSettings::load(m_db, m_module, machine);
}

QString ChoiceJsHlpLogic::nowTime() const
{
    return m_clock.now().time().toString(QStringLiteral("HH:mm"));
}

// Adds minutes to an "HH:mm" time and wraps at midnight without recording the day. "23:50" plus
// 90: the minutes sum to 140, which carries 2 hours and leaves 20, and hour 25 wraps to 1, giving
// "01:20". The hour is taken from the first two characters and the minute from the last two, so
// the start must be zero-padded; empty text counts as 00:00.
QString ChoiceJsHlpLogic::endTime(const QString& start, int minutes)
{
    const QString t = start.trimmed();
    const int hour = t.left(2).toInt();
    const int minute = t.right(2).toInt();
    const int endHour = (hour + (minute + minutes) / 60) % 24;
    const int endMinute = (minute + minutes) % 60;
    return QStringLiteral("%1:%2")
        .arg(endHour, 2, 10, QChar(u'0'))
        .arg(endMinute, 2, 10, QChar(u'0'));
}

QString ChoiceJsHlpLogic::lineText(const QVariantMap& line, const char* column)
{
    return jsText(line, column);
}

const QStringList& ChoiceJsHlpLogic::fiveKinds()
{
    static const QStringList kinds{QStringLiteral("轮钟"), QStringLiteral("点钟"),
                                   QStringLiteral("跳牌"), QStringLiteral("留牌"),
                                   QStringLiteral("Call钟")};
    return kinds;
}

bool ChoiceJsHlpLogic::isFiveKind(const QString& shift)
{
    return fiveKinds().contains(shift);
}

// Gives the one kind that jsStateRefusal accepts for a reserved technician, and empty text for a
// status that is not a reservation. The two must change together.
QString ChoiceJsHlpLogic::reservedKind(int svrStatus)
{
    if (svrStatus == 4)
        return QStringLiteral("留牌");
    if (svrStatus == 118)
        return QStringLiteral("Call钟");
    return {};
}

// Only says which kinds are subject to approval; assign demands it when isShangZhongAudit is also
// "y" and no approver is named.
bool ChoiceJsHlpLogic::needsApproval(const QString& shift)
{
    return shift == u"点钟" || shift == u"跳牌" || shift == u"Call钟";
}

// The result becomes the line's OldShift in setFee, where it takes part in the commission lookup.
QString ChoiceJsHlpLogic::keptCardDetail(const QString& svrShift)
{
    return svrShift == u"场外倒牌" ? QStringLiteral("场外留牌") : QStringLiteral("场内留牌");
}

QList<WaiterGroupNode> ChoiceJsHlpLogic::groups(Db& db, const QString& module)
{
    QList<WaiterGroupNode> out;
    QSqlQuery q = db.query(QStringLiteral("SELECT WaiterGroupID, WaiterGroupName FROM "
                                          "SN_WaiterGroup WHERE MokuanID = :m "
                                          "ORDER BY GroupOrder, WaiterGroupID"),
                           {{QStringLiteral("m"), module}});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

void ChoiceJsHlpLogic::loadList(Dataset& qryWaiter, const QString& group, const QVariantMap& line,
                                const QString& dispatchFlag)
{
    const QString item = jsText(line, "DishSN");
    // The live queue is offered only for an immediate dispatch of a line under the rotation,
    // limited to the statuses underRotation can accept. Otherwise the group's SN_WaiterGroupBanCi
    // rows are listed whatever their status.
    const bool fromQueue = jsText(line, "isShiftRule") == u"y" && dispatchFlag != u"y";
    QString sql = fromQueue
                      ? QStringLiteral("SELECT WaiterCode, WaiterName, Sex, SvrShift, SvrStatus, "
                                       "WaiterMemo, SvrOrder, WaiterGroupID, SvrDate FROM "
                                       "SN_WaiterGroupOrder WHERE WaiterGroupID = :g "
                                       "AND SvrStatus IN (0, 4, 118)")
                      : QStringLiteral("SELECT DISTINCT WaiterCode, WaiterName, Sex, SvrShift, "
                                       "SvrStatus, WaiterMemo, SvrOrder, WaiterGroupID, SvrDate "
                                       "FROM SN_WaiterGroupBanCi WHERE WaiterGroupID = :g");
    Params p{{QStringLiteral("g"), group}};
    // Narrows the list to technicians entered for this item. A line without an item skips the
    // filter, and :item is bound only here, where the SQL mentions it.
    if (settings.isChoiceWaiterRule == u"XM" && !item.isEmpty()) {
        sql += QStringLiteral(" AND WaiterCode IN (SELECT WaiterCode FROM SN_WaiterItem "
                              "WHERE ItemID = :item)");
        p.insert(QStringLiteral("item"), item);
    }
    sql += QStringLiteral(" ORDER BY SvrOrder, WaiterCode");
    qryWaiter.close();
    qryWaiter.open(sql, p);
}

// Lists queue members who are free or reserved and whose SvrDate is empty or earlier than the
// business date; a row carrying the business date itself is left out.
void ChoiceJsHlpLogic::loadBlankBoard(Dataset& qryWaiter, const QString& group,
                                      const QString& businessDate)
{
    qryWaiter.close();
    qryWaiter.open(QStringLiteral("SELECT WaiterCode, WaiterName, Sex, SvrShift, SvrStatus, "
                                  "WaiterMemo, SvrOrder, WaiterGroupID, SvrDate FROM "
                                  "SN_WaiterGroupOrder WHERE WaiterGroupID = :g AND SvrStatus "
                                  "IN (0, 4, 118) AND (SvrDate IS NULL OR SvrDate = '' OR "
                                  "SvrDate < :d) ORDER BY SvrOrder, WaiterCode"),
                   {{QStringLiteral("g"), group}, {QStringLiteral("d"), businessDate}});
}

// Besides checking, this moves the dataset to the chosen row, and assign's three paths then read
// the technician from that current row. A typed code wins over the highlighted one and must be in
// the list; with neither given, the row the dataset already stands on is taken.
QString ChoiceJsHlpLogic::findWaiter(Dataset& q, const ChoiceRequest& r)
{
    const QString typed = r.typedCode.trimmed();
    if (!typed.isEmpty()) {
        if (!q.isOpen() || !q.locate(QStringLiteral("WaiterCode"), typed))
            return QStringLiteral("技师未在当前队列中,请重输!");
        return {};
    }
    if (!q.isOpen() || q.isEmpty())
        return QStringLiteral("请选择一个技师!");
    if (!r.highlightedCode.isEmpty())
        q.locate(QStringLiteral("WaiterCode"), r.highlightedCode);
    return {};
}

void ChoiceJsHlpLogic::clearPending()
{
    m_pending.clear();
    m_slipLine.reset();
}

// Entry point for a choice. A non-empty message means refusal, and every refusal is returned
// before the line is edited, so the caller can let the user try again with the same line.
ChoiceOutcome ChoiceJsHlpLogic::assign(QVariantMap& line, Dataset& q, const ChoiceRequest& r)
{
    // Must come first: otherwise writes queued by an earlier choice would be carried out along
    // with this one, or after this one was refused.
    clearPending();
    // Front-desk ordering branches off ahead of the approval check and queues nothing.
    if (r.dispatchFlag == u"y")
        return deferred(line, q, r);
    if (needsApproval(r.shift) && r.approverName.isEmpty() && settings.isShangZhongAudit == u"y")
        return {QStringLiteral("点钟/跳牌/Call钟上钟需要审核!"), {}};
    if (const QString m = findWaiter(q, r); !m.isEmpty())
        return {m, {}};
    // Only an explicit "n" leaves the rotation; an empty or missing value is treated as under it.
    if (jsText(line, "isShiftRule") == u"n")
        return outsideRotation(line, q, r);
    return underRotation(line, q, r);
}

// Stamps the dispatch time and decides whether the clock starts now. Callers that need the earlier
// WaiterQiZhongFlag must read it beforehand, since this may set it to "y".
void ChoiceJsHlpLogic::setServiceTimes(QVariantMap& line)
{
    const QString now = nowTime();
    jsSet(line, "WaiterPzTime", now);
    // An untimed line has no clock to wait for, so it counts as started at once and its start and
    // end times stay as they were.
    if (jsText(line, "isTime") != u"y") {
        jsSet(line, "WaiterQiZhongFlag", QStringLiteral("y"));
        return;
    }
    // A timed line runs when times are written automatically and isLmZfRule is "n", or when it was
    // already running. Otherwise both times become 00:00 and the flag is left alone.
    const bool runs = (settings.isAutoWriteShiftTime == u"y" && settings.isLmZfRule == u"n") ||
                      jsText(line, "WaiterQiZhongFlag") == u"y";
    if (runs) {
        const Money number = Money::fromVariant(line.value(jsKey(line, "Number")));
        // Minutes are TimeMuch times Number, with a zero quantity counted as one. TimeMuch 45 and
        // Number 2 from "10:30" make 90 minutes and an end of "12:00".
        const Money minutes = Money::fromVariant(line.value(jsKey(line, "TimeMuch")))
                                  .times(number.isZero() ? Money::fromInt(1) : number);
        jsSet(line, "SvrStartTime", now);
        // Dividing by the scale and converting to int drops any fraction of a minute.
        jsSet(line, "SvrEndTime", endTime(now, int(minutes.units() / Money::Scale)));
        jsSet(line, "WaiterQiZhongFlag", QStringLiteral("y"));
    } else {
        jsSet(line, "SvrStartTime", QStringLiteral("00:00"));
        jsSet(line, "SvrEndTime", QStringLiteral("00:00"));
    }
}

// Copies the technician from the dataset's current row, so findWaiter must have succeeded. It
// overwrites the previous technician, group and NowShift; whatever a change still needs of them
// has to be saved first.
void ChoiceJsHlpLogic::putWaiter(QVariantMap& line, Dataset& q, const ChoiceRequest& r)
{
    jsSet(line, "WaiterCode", q.text(QStringLiteral("WaiterCode")));
    jsSet(line, "WaiterName", q.text(QStringLiteral("WaiterName")));
    jsSet(line, "KeyAuditOperator", QString());
    jsSet(line, "AdminCode", r.approvingCode());
    jsSet(line, "AdminName", r.approvingName());
    jsSet(line, "WaiterBanCiID", QString());
    jsSet(line, "WaiterGroupID", q.text(QStringLiteral("WaiterGroupID")));
    jsSet(line, "NowShift", r.shift);
}

void ChoiceJsHlpLogic::setFee(QVariantMap& line, const QString& shift, const QString& svrShift,
                              const QString& code, const QString& notices)
{
    // Set before the rate lookup below, which reads OldShift from the line. Other kinds use the
    // OldShift already there.
    if (shift == u"留牌")
        jsSet(line, "OldShift", keptCardDetail(svrShift));
    const QString kind =
        jsText(line, "isItemOfSet") == u"y" ? QStringLiteral("TC") : QStringLiteral("DX");
    jsSet(line, "WaiterPayMoney",
          m_engine
              .GetWaiterCommissionRate(kind, shift, jsText(line, "OldShift"),
                                       jsText(line, "DishSN"), code)
              .toSqlValue());
    // All three flags take the same value: deferred passes "y", the two immediate paths pass "n".
    for (const char* f : {"isZFPrint", "isZFAudio", "isZFInform"})
        jsSet(line, f, notices);
}

// Room, market and date are read now and the charge is made in applyWrites. Callers pass "n" or
// "y" for the new technician and "nn" or "yy" for the replaced one, the "y" forms being for
// add-clock kinds.
void ChoiceJsHlpLogic::queueShiftCard(const QVariantMap& line, const QString& code,
                                      const QString& chargeKind)
{
    m_pending << [this, code, chargeKind, room = jsText(line, "RoomDetailSN"),
                  market = jsText(line, "RiceMarketName"), date = jsText(line, "CheckoutDate")] {
        m_engine.ChargeWaiterShiftCard(code, chargeKind, room, market, date);
    };
}

// The old technician's details come as arguments because putWaiter has already overwritten them in
// the line.
void ChoiceJsHlpLogic::queueChangeLog(const QVariantMap& l, const ChoiceRequest& r,
                                      const QString& oldShift, const QString& oldCode,
                                      const QString& oldName, const QString& code,
                                      const QString& name, const QString& reason,
                                      const QString& changeTime)
{
    const QVariantMap log{{QStringLiteral("KTSN"), jsText(l, "KTSN")},
                          {QStringLiteral("OldShift"), oldShift},
                          {QStringLiteral("NowShift"), r.shift},
                          {QStringLiteral("WaiterCode"), oldCode},
                          {QStringLiteral("WaiterName"), oldName},
                          {QStringLiteral("NowWaiterCode"), code},
                          {QStringLiteral("NowWaiterName"), name},
                          {QStringLiteral("AdminCode"), r.approvingCode()},
                          {QStringLiteral("AdminName"), r.approvingName()},
                          {QStringLiteral("ItemID"), jsText(l, "DishSN")},
                          {QStringLiteral("ItemName"), jsText(l, "DishName")},
                          {QStringLiteral("CreateDate"), jsText(l, "BuyDishDate").left(10)},
                          {QStringLiteral("StartTime"), jsText(l, "SvrStartTime")},
                          {QStringLiteral("ChangeTime"), changeTime},
                          {QStringLiteral("HandBrandName"), jsText(l, "RoomDetailName")},
                          {QStringLiteral("DishCardSn"), jsText(l, "DishCardSn")},
                          {QStringLiteral("ReasonStr"), reason},
                          {QStringLiteral("Operator"), jsText(l, "Operator")},
                          {QStringLiteral("ChangeOperator"), r.operatorName}};
    // Each key of the map serves as both column name and placeholder, so adding an entry above is
    // enough to log another column, provided the table has it.
    m_pending << [this, log] {
        QStringList cols, marks;
        Params p;
        for (auto it = log.cbegin(); it != log.cend(); ++it) {
            cols << it.key();
            marks << u':' + it.key();
            p.insert(it.key(), it.value());
        }
        m_db.exec(QStringLiteral("INSERT INTO SN_ChangeWaiterLog (%1) VALUES (%2)")
                      .arg(cols.join(u", "), marks.join(u", ")),
                  p);
    };
}

// Puts the technician on the line without dispatching him: no state check and no pending write.
ChoiceOutcome ChoiceJsHlpLogic::deferred(QVariantMap& line, Dataset& q, const ChoiceRequest& r)
{
    if (const QString m = findWaiter(q, r); !m.isEmpty())
        return {m, {}};
    if (jsText(line, "isTime") == u"y") {
        // No service starts yet, so a timed line shows 00:00 for both times.
        jsSet(line, "SvrStartTime", QStringLiteral("00:00"));
        jsSet(line, "SvrEndTime", QStringLiteral("00:00"));
    }
    putWaiter(line, q, r);
    jsSet(line, "Status", QStringLiteral("2"));
    // With "n" here, a later immediate choice on this line goes through outsideRotation.
    jsSet(line, "isShiftRule", QStringLiteral("n"));
    setFee(line, r.shift, q.text(QStringLiteral("SvrShift")), q.text(QStringLiteral("WaiterCode")),
           QStringLiteral("y"));
    return {};
}

namespace {

// The refusals of a technician's state, in the order they are checked.
QString jsStateRefusal(int status, const QString& shift, bool underRotation)
{
    // Under the rotation only statuses 0, 4 and 118 get past this block; the last test catches
    // values not named before it. Outside the rotation the block is skipped and only the
    // reservation rules below apply.
    if (underRotation) {
        if (status == 2 || status == 5)
            return QStringLiteral("技师已请/休假,不能上钟!");
        if (status == 1 || status == 3 || status == 6 || status == 88)
            return QStringLiteral("技师正在给客人服务,不能上钟!");
        if (status == 55)
            return QStringLiteral("技师被锁定,不能上钟!");
        if (status != 0 && status != 4 && status != 118)
            return QStringLiteral("技师不处于空闲状态,不能上钟!");
    }
    if (status == 0 && shift == u"留牌")
        return QStringLiteral("技师处于轮钟状态,不能留牌上钟!");
    // A reservation admits only its own kind: status 4 passes with 留牌, and status 118 with Call钟,
    // while 点钟 is refused for both.
    if (status == 4 && shift != u"留牌")
        return QStringLiteral("技师被预约,不能上钟!");
    if (status == 118 && shift != u"Call钟")
        return QStringLiteral("技师被预约,不能上钟!");
    return {};
}

} // namespace

// Thrown by the first queued write when the technician is no longer as the checks found him. Being
// a DbError, it also reaches callers that handle database errors in general.
WaiterTakenMeanwhile::WaiterTakenMeanwhile()
    : DbError(QStringLiteral("技师不处于空闲状态,不能上钟!"))
{
}

ChoiceOutcome ChoiceJsHlpLogic::underRotation(QVariantMap& line, Dataset& q, const ChoiceRequest& r)
{
    const QString shift = r.shift;
    // The list may be older than the queue (another station dispatched meanwhile): the
    // checks read the technician's row as it stands now.
    int status = q.integer(QStringLiteral("SvrStatus"));
    int order = q.integer(QStringLiteral("SvrOrder"));
    QString svrShift = q.text(QStringLiteral("SvrShift"));
    {
        QSqlQuery now = m_db.query(
            QStringLiteral("SELECT SvrStatus, SvrOrder, SvrShift FROM SN_WaiterGroupOrder "
                           "WHERE WaiterGroupID = :g AND WaiterCode = :c"),
            {{QStringLiteral("g"), q.text(QStringLiteral("WaiterGroupID"))},
             {QStringLiteral("c"), q.text(QStringLiteral("WaiterCode"))}});
        // If the technician has no row in the queue, the values from the list stand.
        if (now.next()) {
            status = now.value(0).toInt();
            order = now.value(1).toInt();
            svrShift = now.value(2).toString();
        }
    }
    if (const QString m = jsStateRefusal(status, shift, true); !m.isEmpty())
        return {m, {}};

    const QString code = q.text(QStringLiteral("WaiterCode"));
    const QString name = q.text(QStringLiteral("WaiterName"));
    const QString group = q.text(QStringLiteral("WaiterGroupID"));

    if (shift == u"轮钟") {
        const int n = settings.ChoiceWaitorNumber;
        // A position within the limit passes without a query. Beyond it, only free technicians up
        // to and including him count: with a limit of 3 and order 7, free technicians at 2, 5 and
        // 7 make 3 and he is accepted, but one more at 6 makes 4 and he is refused.
        if (order > n) {
            const int ahead =
                m_db.scalar(
                        QStringLiteral("SELECT COUNT(*) FROM SN_WaiterGroupOrder WHERE "
                                       "WaiterGroupID = :g AND SvrStatus = 0 AND SvrOrder <= :o"),
                        {{QStringLiteral("g"), group}, {QStringLiteral("o"), order}})
                    .toInt();
            if (ahead > n)
                return {QStringLiteral("所选技师的排钟顺序大于轮钟供选择的技师数,不能轮钟上钟!"),
                        {}};
        }
    }

    // Saved before putWaiter and setServiceTimes overwrite them; the log, the return to the queue
    // and the card charges for the replaced technician depend on these values.
    const QString oldCode = jsText(line, "WaiterCode");
    const QString oldName = jsText(line, "WaiterName");
    const QString oldGroup = jsText(line, "WaiterGroupID");
    const QString oldNowShift = jsText(line, "NowShift");
    const QString oldOldShift = jsText(line, "OldShift");
    const QString oldStarted = jsText(line, "WaiterQiZhongFlag");
    // The last refusal; from putWaiter on, the line is changed.
    if (!oldCode.isEmpty() && oldCode == code)
        return {QStringLiteral("换技师操作不能选原来的技师!"), {}};
    const bool change = !oldCode.isEmpty();

    putWaiter(line, q, r);
    // The clock waits when the line was explicitly not started and isLmZfRule is "y". A timed line
    // then gets 00:00 for both times and only its dispatch time is stamped.
    const bool waitsForClockRoom =
        jsText(line, "isShiftRule") == u"y" && oldStarted == u"n" && settings.isLmZfRule == u"y";
    if (jsText(line, "isTime") == u"y" && waitsForClockRoom) {
        jsSet(line, "SvrStartTime", QStringLiteral("00:00"));
        jsSet(line, "SvrEndTime", QStringLiteral("00:00"));
        jsSet(line, "WaiterPzTime", nowTime());
    } else if (!change || settings.isChangeWaiterTime == u"y") {
        // A first assignment sets the times here, a change only when isChangeWaiterTime is "y";
        // otherwise the new technician carries on with the old times.
        setServiceTimes(line);
    }
    setFee(line, shift, svrShift, code, QStringLiteral("n"));

    // Everything below is written only with the line, in the caller's transaction.
    const QVariantMap l = line;
    const QString now = nowTime();
    const QString window = jsText(l, "SvrStartTime") + u'-' + jsText(l, "SvrEndTime");
    const QString businessDate = jsText(l, "CheckoutDate");
    // The clock room locks the technician only while the line's clock still waits, as the
    // times above left it: an untimed line has started already and goes on service.
    const bool stillWaits = jsText(l, "isShiftRule") == u"y" &&
                            jsText(l, "WaiterQiZhongFlag") == u"n" && settings.isLmZfRule == u"y";
    // The first write: he is still as free as the checks found him.
    if ((jsText(l, "Status") == u"3" && stillWaits) || jsText(l, "isShiftRule") == u"y")
        m_pending << [this, group, code, status] {
            // The claim passes the status the checks saw. It must stay first in the queue, so that
            // a failure stops applyWrites before any other write of this choice.
            if (!m_engine.ClaimFreeWaiter(group, code, status))
                throw WaiterTakenMeanwhile();
        };
    if (jsText(l, "Status") == u"3" && stillWaits) {
        m_pending << [this, l, shift, code, now] {
            m_engine.LockWaiter(shift, code, jsText(l, "DishName"), jsText(l, "RoomDetailSN"),
                                jsText(l, "RoomID"), now);
        };
    } else if (jsText(l, "isShiftRule") == u"y") {
        m_pending << [this, l, shift, code, group, window, businessDate] {
            m_engine.StartReservedWaiterService(businessDate, jsText(l, "OldShift"), shift, code,
                                                group, window, jsText(l, "RoomID"),
                                                jsText(l, "RoomDetailSN"), jsText(l, "DishName"));
        };
        // For a change on a running clock this follows the reserved start above and does not
        // replace it.
        if (change && settings.isWaiterEndTimeOrder == u"y" &&
            jsText(l, "WaiterQiZhongFlag") == u"y")
            m_pending << [this, l, shift, code, group, window] {
                m_engine.StartWaiterService(QStringLiteral("y"), jsText(l, "OldShift"), shift, code,
                                            group, window, jsText(l, "RoomID"),
                                            jsText(l, "RoomDetailSN"), jsText(l, "DishName"));
            };
    }
    const bool addClock = WaiterRotation::isAddClockKind(shift);
    // Tests the flag after the times were set, so a clock started by this very choice is charged
    // too.
    if (jsText(l, "WaiterQiZhongFlag") == u"y")
        queueShiftCard(l, code, addClock ? QStringLiteral("y") : QStringLiteral("n"));
    if (change) {
        // The reason is asked while the queue is being built, so applyWrites does not wait for an
        // answer inside its transaction.
        const QString reason = r.askReason ? r.askReason() : QStringLiteral("客人要求换技师");
        queueChangeLog(l, r, oldNowShift, oldCode, oldName, code, name, reason, now);
        // The replaced technician goes back into the rotation with his saved state, except for an
        // add-clock change on a line whose isTeaItem is "n".
        if (!addClock || jsText(l, "isTeaItem") != u"n")
            m_pending << [this, oldStarted, oldGroup, oldCode, oldNowShift, oldOldShift] {
                m_engine.PlaceReturnedWaiter(oldStarted, oldGroup, oldCode, oldNowShift,
                                             oldOldShift);
            };
        if (oldStarted == u"y")
            queueShiftCard(l, oldCode, addClock ? QStringLiteral("yy") : QStringLiteral("nn"));
        // Only a change of technician leaves a slip; the line's copy and the machine are kept
        // until printSlips.
        if (settings.isPrtCGDAfterChangeWaiter == u"y" && r.dispatchFlag != u"y") {
            m_slipLine = l;
            m_slipMachine = r.machine;
        }
        // Written after the copy was taken, so the test on isTeaItem above saw the earlier value.
        if (addClock && oldCode != code)
            jsSet(line, "isTeaItem", oldCode);
    }
    return {};
}

// For lines with isShiftRule "n": the status comes from the list without a fresh read, and nobody
// is claimed, locked or returned to the queue. Only card charges and the change log are queued.
ChoiceOutcome ChoiceJsHlpLogic::outsideRotation(QVariantMap& line, Dataset& q,
                                                const ChoiceRequest& r)
{
    const QString shift = r.shift;
    if (const QString m = jsStateRefusal(q.integer(QStringLiteral("SvrStatus")), shift, false);
        !m.isEmpty())
        return {m, {}};
    const QString code = q.text(QStringLiteral("WaiterCode"));
    const QString name = q.text(QStringLiteral("WaiterName"));
    const QString oldCode = jsText(line, "WaiterCode");
    const QString oldName = jsText(line, "WaiterName");
    const QString oldNowShift = jsText(line, "NowShift");
    // Read before setServiceTimes can change it; this earlier value decides both card charges
    // below.
    const QString started = jsText(line, "WaiterQiZhongFlag");
    if (!oldCode.isEmpty() && oldCode == code)
        return {QStringLiteral("换技师不能选原来的技师!"), {}};
    const bool change = !oldCode.isEmpty();

    putWaiter(line, q, r);
    setFee(line, shift, q.text(QStringLiteral("SvrShift")), code, QStringLiteral("n"));

    const bool addClock = WaiterRotation::isAddClockKind(shift);
    if (started == u"y")
        queueShiftCard(line, code, addClock ? QStringLiteral("y") : QStringLiteral("n"));
    if (change) {
        // Runs before the log is queued, so the logged StartTime is the restarted one when times
        // are renewed.
        if (settings.isChangeWaiterTime == u"y")
            setServiceTimes(line);
        const QString reason = r.askReason ? r.askReason() : QStringLiteral("客人要求换技师");
        queueChangeLog(line, r, oldNowShift, oldCode, oldName, code, name, reason, nowTime());
        if (started == u"y")
            queueShiftCard(line, oldCode, addClock ? QStringLiteral("yy") : QStringLiteral("nn"));
    } else {
        setServiceTimes(line);
    }
    return {};
}

// Runs the writes in the order they were queued. If one throws, the commit is not reached and the
// queue is kept, because it is emptied only after the commit. The saved slip line stays for
// printSlips.
void ChoiceJsHlpLogic::applyWrites()
{
    Db::Transaction t(m_db);
    for (const auto& write : m_pending)
        write();
    t.commit();
    m_pending.clear();
}

void ChoiceJsHlpLogic::printSlips(TicketPrinter& printer, const QString& operatorName)
{
    if (!m_slipLine)
        return;
    const QVariantMap l = *m_slipLine;
    // Cleared before the read, so a second call prints nothing even if this one finds no line.
    m_slipLine.reset();
    // Reads the line afresh by BuyItemLsh, so the caller must have posted and committed it first;
    // if it is not found, no slip is printed.
    std::optional<OrderLine> line = OrderLine::read(m_db, jsText(l, "BuyItemLsh"));
    if (!line)
        return;
    DispatchSlips slips(m_db, m_clock, printer, m_slipMachine, m_module);
    slips.setOperatorName(operatorName);
    slips.PrintDispatchSlip(m_slipMachine, *line);
}

} // namespace korvane
