/*
 * Turns the input of the technician query pages into SQL text, bound parameters and report
 * headers. BuildWaiterInfoQuery picks a branch by kind, collects conditions in a Where and joins
 * them into one statement; the kinds based on order lines share orderLineConditions, steered by a
 * bit mask. Operator input reaches the SQL as bound values, not as text. The remaining functions
 * supply the page list, the shift choices and the code and name lists read from the branch.
 */
#include "WaiterQueryLogic.h"

#include <QSqlQuery>

namespace korvane::floor {

namespace {

// Year first with fixed widths, so the texts sort in date order, as the BETWEEN conditions need if
// dates are compared as text. An invalid date gives an empty string.
QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// LIKE pattern holding the text anywhere, with ! as escape character.
QString containing(const QString& text)
{
    QString t = text;
    // The escape character must be doubled first; done later, it would also double the marks just
    // put before % and _. Example: "5_0%" becomes "5!_0!%" and is returned as "%5!_0!%%". The
    // statement must name ! in its ESCAPE clause.
    t.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
    return u'%' + t + u'%';
}

// Collects conditions and their values for one statement. Conditions are joined by AND, so one
// that contains OR has to bring its own parentheses, and every placeholder added needs a matching
// bind.
class Where {
public:
    void add(const QString& condition) { m_parts << condition; }
    void bind(const QString& name, const QVariant& value) { params.insert(name, value); }
    // Without conditions the text is empty, leaving no bare WHERE; otherwise it starts with a
    // space so that it can follow the FROM part directly.
    QString text() const { return m_parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_parts.join(QStringLiteral(" AND ")); }
    Params params;

private:
    QStringList m_parts;
};

// Bits saying which filters a page applies. Each value is a separate power of two, so they combine
// with | and are tested with &.
enum Cond {
    Waiter = 1,
    Admin = 2,
    DateBasis = 4,
    Settled = 8,
    Shift = 16,
    Group = 32,
    EmployeType = 64,
    Taker = 128,
};

// The shared conditions of the order-line pages, on CY_BuyDish A joined to HR_Employe B.
void orderLineConditions(const WaiterQueryInput& in, int which, Where& w)
{
    // Typed texts are trimmed first, so a field holding only blanks adds no condition.
    const QString waiter = in.waiter.trimmed(), admin = in.admin.trimmed(), taker = in.operatorName.trimmed(),
                  shift = in.shift.trimmed();
    // The typed text may be a code or a full name, compared exactly; one bound value serves both
    // places.
    if ((which & Waiter) && !waiter.isEmpty()) {
        w.add(QStringLiteral("(A.WaiterCode = :waiter OR A.WaiterName = :waiter)"));
        w.bind(QStringLiteral("waiter"), waiter);
    }
    if ((which & Admin) && !admin.isEmpty()) {
        w.add(QStringLiteral("(A.AdminCode = :admin OR A.AdminName = :admin)"));
        w.bind(QStringLiteral("admin"), admin);
    }
    if (which & DateBasis) {
        // A column name cannot be bound, so it is chosen from fixed names: 1 gives BusinessDate, 2
        // gives BuyDishDate and any other value CheckoutDate. Both ends of the range are included.
        const char* column = in.dateBasis == 1 ? "BusinessDate" : in.dateBasis == 2 ? "BuyDishDate" : "CheckoutDate";
        w.add(QStringLiteral("A.%1 BETWEEN :from AND :to").arg(QLatin1String(column)));
        w.bind(QStringLiteral("from"), dateText(in.from));
        w.bind(QStringLiteral("to"), dateText(in.to));
    }
    if ((which & Settled) && in.settledOnly)
        w.add(QStringLiteral("A.isCheckOut = 'y'"));
    if ((which & Shift) && !shift.isEmpty()) {
        // Listed kinds are compared exactly, except 加钟, which is searched anywhere in NowShift.
        // Text outside the list is searched the same way: "点钟" gives = '点钟', while "点" gives LIKE
        // '%点%'.
        if (shift == u"加钟" || !ShiftKindChoices().contains(shift)) {
            w.add(QStringLiteral("A.NowShift LIKE :shift ESCAPE '!'"));
            w.bind(QStringLiteral("shift"), containing(shift));
        } else {
            w.add(QStringLiteral("A.NowShift = :shift"));
            w.bind(QStringLiteral("shift"), shift);
        }
    }
    if ((which & Taker) && !taker.isEmpty()) {
        w.add(QStringLiteral("A.Operator = :taker"));
        w.bind(QStringLiteral("taker"), taker);
    }
    if ((which & Group) && !in.groupId.isEmpty()) {
        w.add(QStringLiteral("A.WaiterGroupID = :grp"));
        w.bind(QStringLiteral("grp"), in.groupId);
    }
    // The only shared filter on the employee table B, so it depends on the join in kJoin.
    if ((which & EmployeType) && !in.employeTypeId.isEmpty()) {
        w.add(QStringLiteral("B.EmployeTypeID = :etype"));
        w.bind(QStringLiteral("etype"), in.employeTypeId);
    }
}

// An inner join: order lines whose WaiterCode matches no EmployeSN are left out of every page
// built on it. The aliases A and B are the ones orderLineConditions uses.
const QString kJoin = QStringLiteral(" FROM CY_BuyDish A JOIN HR_Employe B ON A.WaiterCode = B.EmployeSN");

} // namespace

// Also decides how orderLineConditions compares a shift: a kind added here changes from a search
// within the text to an exact match.
QStringList ShiftKindChoices()
{
    return {QStringLiteral("轮钟"), QStringLiteral("跳牌"), QStringLiteral("点钟"), QStringLiteral("留牌"),
            QStringLiteral("Call钟"), QStringLiteral("加钟")};
}

// Pairs each kind code with its caption. The codes must stay equal to those BuildWaiterInfoQuery
// tests, because an unknown code yields no statement.
QList<std::pair<QString, QString>> WaiterQueryPages()
{
    return {{QStringLiteral("WaiterTc"), QStringLiteral("提成统计")},
            {QStringLiteral("WaiterLeave"), QStringLiteral("请假明细")},
            {QStringLiteral("WaiterServerRows"), QStringLiteral("上钟排行")},
            {QStringLiteral("RoomsClockRows"), QStringLiteral("派工分析")},
            {QStringLiteral("WaiterTouShu"), QStringLiteral("投诉分析")},
            {QStringLiteral("WaiterTime"), QStringLiteral("上钟查询")},
            {QStringLiteral("WaiterGradeFx"), QStringLiteral("创收分析")},
            {QStringLiteral("WaiterSalary"), QStringLiteral("工资分析")},
            {QStringLiteral("WaiterChangeDetail"), QStringLiteral("反弹分析")}};
}

// Complaints are kept at the head office, so this one kind must run there; it agrees with
// openComplaints, while the other lists are opened on the branch.
bool QueriesHeadOffice(const QString& kind)
{
    return kind == u"WaiterTouShu";
}

// Builds the statement without running it. Each branch fills the Where and the SQL, and the
// parameters are copied over once at the end. An unknown kind returns an empty statement and empty
// headers.
WaiterQueryResult BuildWaiterInfoQuery(const WaiterQueryInput& in)
{
    WaiterQueryResult r;
    const QString range = QStringLiteral("日期:%1至%2").arg(dateText(in.from), dateText(in.to));
    r.rightHeader = range;
    Where w;
    const QString k = in.kind;
    const QString lineFilter = QStringLiteral("A.isCancel = 'n' AND A.isNeedWaiter = 'y'");
    if (k == u"WaiterTc" || k == u"WaiterServerRows" || k == u"RoomsClockRows" || k == u"WaiterTime") {
        w.add(lineFilter);
        // Filters common to these four kinds; the lines below add those that only some of them
        // use. The ranking kind adds none, so a typed technician or shift has no effect on it.
        int which = DateBasis | Settled | Group | EmployeType;
        if (k == u"WaiterTc")
            which |= Waiter | Shift;
        else if (k == u"RoomsClockRows")
            which |= Waiter | Admin;
        else if (k == u"WaiterTime")
            which |= Waiter | Admin | Shift | Taker;
        orderLineConditions(in, which, w);
        QString order;
        if (k == u"WaiterTc")
            order = QStringLiteral(" ORDER BY A.WaiterCode, A.BuyDishDate, A.BuyDishTime, A.BuyItemLsh");
        else if (k == u"WaiterTime")
            order = QStringLiteral(" ORDER BY A.WaiterCode, A.BuyItemLsh");
        // The order stays empty for the ranking and dispatch kinds, which therefore promise no row
        // order.
        r.statement.sql = QStringLiteral("SELECT A.*") + kJoin + w.text() + order;
        // Limits the choice to "0" to "4": -1 becomes "0" and 7 becomes "4". The result is never
        // "NO", so openRanking fills its rows from this statement.
        if (k == u"WaiterServerRows")
            r.rankingKind = QString::number(std::clamp(in.ranking, 0, 4));
        if (k == u"RoomsClockRows")
            r.leftHeader = in.dispatchBy == 1 ? QStringLiteral("技师号") : QStringLiteral("派工员");
    } else if (k == u"WaiterSalary") {
        w.add(lineFilter);
        // COALESCE turns a NULL code into an empty one, so both are excluded by the same test.
        w.add(QStringLiteral("COALESCE(A.WaiterCode, '') <> ''"));
        orderLineConditions(in, DateBasis | Settled | Group | EmployeType, w);
        r.statement.sql = QStringLiteral("SELECT A.*, B.EmployeTypeName") + kJoin + w.text() +
                          QStringLiteral(" ORDER BY A.WaiterCode, A.BuyItemLsh");
    } else if (k == u"WaiterGradeFx") {
        // This kind is fixed to settled lines by checkout date, so dateBasis and settledOnly are
        // ignored and the mask below leaves out DateBasis and Settled. Including DateBasis would
        // add a second range on the same placeholders.
        w.add(QStringLiteral("A.isCheckOut = 'y'"));
        w.add(lineFilter);
        w.add(QStringLiteral("A.CheckoutDate BETWEEN :from AND :to"));
        w.bind(QStringLiteral("from"), dateText(in.from));
        w.bind(QStringLiteral("to"), dateText(in.to));
        orderLineConditions(in, Group | EmployeType, w);
        // Sums per technician. With price 100, number 2, rate 0.8 and 1 given, ItemSaleMoney is
        // 200 and ItemAgioGiveMoney is 200 × 0.2 + 100 = 140. A missing rate counts as 1, meaning
        // no discount; other missing values count as 0.
        r.statement.sql =
            QStringLiteral("SELECT A.WaiterCode, A.WaiterName, "
                           "SUM(COALESCE(A.Price, 0) * COALESCE(A.Number, 0)) AS ItemSaleMoney, "
                           "SUM(COALESCE(A.Price, 0) * COALESCE(A.Number, 0) * (1 - COALESCE(A.AgioRate, 1)) + "
                           "COALESCE(A.Price, 0) * COALESCE(A.GiveNumber, 0)) AS ItemAgioGiveMoney, "
                           "SUM(COALESCE(A.WaiterPayMoney, 0) * COALESCE(A.Number, 0)) AS ItemWaiterMoney") +
            kJoin + w.text() + QStringLiteral(" GROUP BY A.WaiterCode, A.WaiterName ORDER BY A.WaiterCode, A.WaiterName");
    } else if (k == u"WaiterLeave") {
        // Here A is the leave table, not the order lines. The range applies to the day the entry
        // was created, not to the days of leave.
        w.add(QStringLiteral("A.CreateDate BETWEEN :from AND :to"));
        w.add(QStringLiteral("A.isWaiter = 'y'"));
        w.bind(QStringLiteral("from"), dateText(in.from));
        w.bind(QStringLiteral("to"), dateText(in.to));
        if (!in.leaveTypeId.isEmpty()) {
            w.add(QStringLiteral("A.LeaveTypeID = :ltype"));
            w.bind(QStringLiteral("ltype"), in.leaveTypeId);
        }
        if (const QString waiter = in.waiter.trimmed(); !waiter.isEmpty()) {
            w.add(QStringLiteral("(A.EmployeSN = :waiter OR A.EmployeName = :waiter)"));
            w.bind(QStringLiteral("waiter"), waiter);
        }
        // The left join keeps an entry whose leave type is not found; its LeaveTypeName is then
        // NULL.
        r.statement.sql = QStringLiteral("SELECT A.EmployeSN, A.EmployeName, B.LeaveTypeName, A.StartDate, A.StartTime, "
                                         "A.EndDate, A.EndTime, A.Auditor, A.Memo FROM HR_LeaveDetail A "
                                         "LEFT JOIN HR_LeaveType B ON A.LeaveTypeID = B.LeaveTypeID") +
                          w.text() + QStringLiteral(" ORDER BY A.EmployeSN, A.StartDate, A.StartTime, A.KqID");
    } else if (k == u"WaiterTouShu") {
        w.add(QStringLiteral("CreateDate BETWEEN :from AND :to"));
        w.bind(QStringLiteral("from"), dateText(in.from));
        w.bind(QStringLiteral("to"), dateText(in.to));
        if (const QString waiter = in.waiter.trimmed(); !waiter.isEmpty()) {
            // Matches the code alone; unlike on the other pages, a typed name finds nothing by
            // name here.
            w.add(QStringLiteral("WaiterCode = :waiter"));
            w.bind(QStringLiteral("waiter"), waiter);
        }
        // 0 selects handled complaints ("y") and 1 unhandled ones ("n"); any other value adds no
        // condition and lists both.
        if (in.handled == 0 || in.handled == 1) {
            w.add(QStringLiteral("isAudit = :audit"));
            w.bind(QStringLiteral("audit"), in.handled == 0 ? QStringLiteral("y") : QStringLiteral("n"));
        }
        r.statement.sql = QStringLiteral("SELECT * FROM Cs_ClientPlaintVisiter") + w.text() +
                          QStringLiteral(" ORDER BY CreateDate, OpLsh");
    } else if (k == u"WaiterChangeDetail") {
        w.add(QStringLiteral("CreateDate BETWEEN :from AND :to"));
        w.bind(QStringLiteral("from"), dateText(in.from));
        w.bind(QStringLiteral("to"), dateText(in.to));
        if (const QString item = in.item.trimmed(); !item.isEmpty()) {
            w.add(QStringLiteral("(ItemID = :item OR ItemName = :item)"));
            w.bind(QStringLiteral("item"), item);
        }
        if (const QString waiter = in.waiter.trimmed(); !waiter.isEmpty()) {
            w.add(QStringLiteral("(WaiterCode = :waiter OR WaiterName = :waiter)"));
            w.bind(QStringLiteral("waiter"), waiter);
        }
        r.statement.sql = QStringLiteral("SELECT * FROM SN_ChangeWaiterLog") + w.text() +
                          QStringLiteral(" ORDER BY CreateDate, ChangeTime, LogID");
        // The rebound page carries its date range in the left header, so the right one, filled at
        // the start, is cleared.
        r.leftHeader = range;
        r.rightHeader.clear();
    } else {
        r.rightHeader.clear();
        return r;
    }
    r.statement.params = w.params;
    return r;
}

} // namespace korvane::floor

namespace korvane::floor {

namespace {

// Expects the code in the first selected column and the name in the second, and keeps the
// statement's order. No rows give an empty list.
CodeNames codeNames(Db& db, const QString& sql)
{
    CodeNames out;
    QSqlQuery q = db.query(sql);
    while (q.next())
        out << std::pair{q.value(0).toString(), q.value(1).toString()};
    return out;
}

} // namespace

// The codes are the WaiterGroupID values that the group filter compares with groupId.
CodeNames WaiterGroups(Db& branch)
{
    return codeNames(branch, QStringLiteral("SELECT WaiterGroupID, WaiterGroupName FROM SN_WaiterGroup ORDER BY WaiterGroupID"));
}

CodeNames EmployeTypes(Db& branch)
{
    return codeNames(branch,
                     QStringLiteral("SELECT EmployeTypeID, EmployeTypeName FROM HR_EmployeType ORDER BY EmployeTypeID"));
}

// The codes are what the leave page compares with leaveTypeId; an empty id there means all types.
CodeNames LeaveTypes(Db& branch)
{
    return codeNames(branch, QStringLiteral("SELECT LeaveTypeID, LeaveTypeName FROM HR_LeaveType ORDER BY LeaveTypeID"));
}

} // namespace korvane::floor
