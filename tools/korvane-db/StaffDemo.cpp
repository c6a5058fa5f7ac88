/*
 * Fills the staff tables in five steps that share one Demo value: the type and pick lists, the
 * employees, awards and penalties, leaves, and last a transfer and a resignation. The list step
 * keeps each generated type id under its name and the later steps look the ids up there, so it has
 * to run first. Employees come next, because awards and leaves read them back from HR_Employe.
 * Awards paid at once also move money on a cash account created in the same step. No transaction
 * is opened here.
 */
#include "StaffDemo.h"

#include "DemoRows.h"
#include "backoffice/finance/AccountPosting.h"
#include "db/Db.h"
#include "services/SerialNumbers.h"

#include <QHash>

namespace korvane {

namespace {

// The form in which dates are bound in this code; with the year first, the stored strings sort by
// date.
QString day(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Passed by reference through the add functions, since the ids gathered by addLists must reach the
// others. It only refers to the Db, which has to outlive it.
struct Demo {
    Db& db;
    QString root;
    QDate today;
    // Employee types and leave types share this map, so a name may not occur in both lists.
    // value() returns an empty string for an unknown name, so a misspelt type would be bound as an
    // empty id without an error.
    QHash<QString, QString> ids; // name → generated id of the types

    // One series, root plus Emp, serves employee types, leave types and pick-list items alike, so
    // their ids run on from each other instead of starting anew for each table.
    QString listId() { return nextSerial(db, root + QStringLiteral("Emp"), today, 4); }

    // Decoded as UTF-8 because many statements hold Chinese literals, which a Latin-1 conversion
    // would spoil.
    void exec(const char* sql, const Params& p = {})
    {
        db.exec(QString::fromUtf8(sql), p);
    }
};

void addLists(Demo& d)
{
    for (const char* name : {"正式工", "试用工", "技师", "临时工"}) {
        const QString id = d.listId();
        d.ids.insert(QString::fromUtf8(name), id);
        d.exec("INSERT INTO HR_EmployeType (EmployeTypeID, EmployeTypeName) VALUES (:id, :n)",
               {{"id", id}, {"n", QString::fromUtf8(name)}});
    }
    const struct {
        const char *name, *xiu;
    } leaveTypes[] = {{"事假", "n"}, {"病假", "n"}, {"调休", "y"}, {"年假", "y"}};
    for (const auto& t : leaveTypes) {
        const QString id = d.listId();
        d.ids.insert(QString::fromUtf8(t.name), id);
        d.exec("INSERT INTO HR_LeaveType (LeaveTypeID, LeaveTypeName, isXiu) VALUES (:id, :n, :x)",
               {{"id", id}, {"n", QString::fromUtf8(t.name)}, {"x", QString::fromLatin1(t.xiu)}});
    }
    // Each names string is split at the spaces, so an item may not contain one, and a doubled
    // space would yield an empty item. The six lists give 30 rows.
    const struct {
        const char *type, *names;
    } lists[] = {{"LZLX", "合同期满 辞职 辞退"},
                 {"ZWLX", "经理 领班 收银员 咨客 服务员 技师 厨师 会计 仓管员"},
                 {"JiGuan", "湖南 四川 广西 江西 河南 湖北"},
                 {"WenHua", "初中 高中 中专 专科 本科"},
                 {"ZhangXiang", "甜美 端庄 清秀 阳光"},
                 {"LiDu", "轻 中 重"}};
    // The ids are drawn while the rows are gathered, before any of them is stored. Each inner list
    // must keep the order of the column names passed to insertRows.
    QList<QVariantList> items;
    for (const auto& l : lists)
        for (const QString& n : QString::fromUtf8(l.names).split(u' '))
            items << QVariantList{d.listId(), QString::fromLatin1(l.type), n};
    dbtool::insertRows(d.db, QStringLiteral("HR_InitData"),
                       {QStringLiteral("ItemCode"), QStringLiteral("ItemTypeID"),
                        QStringLiteral("ItemName")},
                       items);
}

// Updates the staff already present, then the technicians, then inserts new staff, and copies the
// result into GZ_BaseStandard. The copy comes last because it takes type, department and bank
// account from HR_Employe as they then stand. Employees whose type is empty or null are left out
// of it, and ON CONFLICT keeps a base-salary row that already exists.
void addEmployees(Demo& d)
{
    // The same words as JiGuan and WenHua in addLists, written out a second time; a word changed
    // there has to change here, or employees hold a value the pick list lacks. The order of
    // schools may differ, as it only decides who gets which.
    const QStringList places = QString::fromUtf8("湖南 四川 广西 江西 河南 湖北").split(u' ');
    const QStringList schools = QString::fromUtf8("高中 中专 专科 初中 本科").split(u' ');
    // The staff the other demo rows already hold: their place in the staff file.
    const struct {
        const char *sn, *type, *position;
    } known[] = {{"1001", "正式工", "收银员"}, {"1002", "正式工", "咨客"},
                 {"3001", "正式工", "厨师"},   {"5001", "正式工", "仓管员"},
                 {"2001", "技师", "技师"},     {"2002", "技师", "技师"},
                 {"2003", "技师", "技师"}};
    int n = 0;
    // n deals out place and school in turn: the seventh row, n = 6, gets places[0] and schools[1].
    // An UPDATE for a number that is not in HR_Employe changes nothing and raises no error, so
    // these employees must be loaded before this step.
    for (const auto& k : known) {
        d.exec("UPDATE HR_Employe SET EmployeTypeID = :t, EmployeTypeName = :tn, ZhiWei = :z,"
               " JiGuan = :j, KulturLevel = :k, BankAccount = :b, Phone = :p WHERE EmployeSN = :sn",
               {{"t", d.ids.value(QString::fromUtf8(k.type))},
                {"tn", QString::fromUtf8(k.type)},
                {"z", QString::fromUtf8(k.position)},
                {"j", places[n % places.size()]},
                {"k", schools[n % schools.size()]},
                {"b", QStringLiteral("62220210%1").arg(k.sn)},
                {"p", QStringLiteral("1390731%1").arg(k.sn)},
                {"sn", QString::fromLatin1(k.sn)}});
        ++n;
    }
    // Seventeen of the boards' technicians join the spa department's file, so twenty
    // technicians of the rotation are on the books with their levels.
    const char* levels[] = {"090000", "090001", "090002"};
    const char* levelNames[] = {"初级技师", "中级技师", "高级技师"};
    const char* looks[] = {"甜美", "端庄", "清秀", "阳光"};
    const char* strength[] = {"轻", "中", "重"};
    // Level and strength both cycle by three and so stay paired: in this loop 初级技师 goes with 轻.
    // Looks cycle by four. showOrder runs from 20 to 39, below the 40 and up given to the staff
    // inserted later, and the height in Memo runs from 158 to 166 cm.
    for (int i = 0; i < 20; ++i) {
        // i from 0 to 2 gives 2001 to 2003, and i from 3 to 19 gives 3002 to 3018. 3001 is passed
        // over because it is the cook updated above.
        const QString sn = i < 3 ? QString::number(2001 + i) : QString::number(3002 + i - 3);
        // 2001 to 2003 were updated above as well; this statement overwrites their place and
        // schooling but leaves bank account and phone. The isWaiter condition keeps a number that
        // is not a technician out of the department.
        d.exec("UPDATE HR_Employe SET HotelID = :h, DepartmentSN = '002001001',"
               " DepartmentName = '足疗技师', EmployeTypeID = :t, EmployeTypeName = '技师',"
               " ZhiWei = '技师', WaiterLevelID = :l, WaiterLevelName = :ln, JiGuan = :j,"
               " WaiterLooks = :lk, WaiterLiDu = :s, KulturLevel = :k, showOrder = :o,"
               " Memo = :m WHERE EmployeSN = :sn AND isWaiter = 'y'",
               {{"h", d.root},
                {"t", d.ids.value(QStringLiteral("技师"))},
                {"l", QString::fromLatin1(levels[i % 3])},
                {"ln", QString::fromUtf8(levelNames[i % 3])},
                {"j", places[i % places.size()]},
                {"lk", QString::fromUtf8(looks[i % 4])},
                {"s", QString::fromUtf8(strength[i % 3])},
                {"k", schools[i % schools.size()]},
                {"o", 20 + i},
                {"m", QStringLiteral("%1cm").arg(158 + i % 9)},
                {"sn", sn}});
    }
    // hotel is a suffix to root: empty keeps the employee at the root hotel, while 001 puts the
    // last two into the hotel whose id is root followed by 001. The numbers differ from the ones
    // updated above, as these rows are inserted.
    const struct {
        const char *sn, *name, *sex, *dept, *deptName, *hotel, *type, *position, *joined;
    } staff[] = {
        {"1003", "吴晓梅", "女", "001001", "收银组", "", "正式工", "收银员", "2023-04-01"},
        {"1004", "郑丽", "女", "001001", "收银组", "", "试用工", "收银员", "2025-11-12"},
        {"1005", "孙佳", "女", "001002", "咨客组", "", "正式工", "咨客", "2024-06-18"},
        {"1006", "钱小雨", "女", "001002", "咨客组", "", "临时工", "咨客", "2025-12-01"},
        {"1007", "冯志强", "男", "001", "前厅部", "", "正式工", "经理", "2021-03-08"},
        {"1008", "陈明", "男", "001", "前厅部", "", "正式工", "领班", "2022-08-15"},
        {"2101", "蒋涛", "男", "002", "水疗部", "", "正式工", "经理", "2021-05-20"},
        {"2102", "韩雪", "女", "002001", "技师组", "", "正式工", "领班", "2023-02-11"},
        {"3101", "朱大厨", "男", "003", "餐饮部", "", "正式工", "厨师", "2022-01-05"},
        {"3102", "秦小二", "男", "003", "餐饮部", "", "试用工", "服务员", "2025-10-20"},
        {"3103", "许静", "女", "003", "餐饮部", "", "正式工", "服务员", "2023-09-09"},
        {"4001", "何会计", "女", "004", "财务部", "", "正式工", "会计", "2020-07-01"},
        {"4002", "吕出纳", "女", "004", "财务部", "", "正式工", "会计", "2024-03-03"},
        {"5002", "施保管", "男", "005", "仓库", "", "正式工", "仓管员", "2023-12-12"},
        {"6001", "曹东", "男", "006", "东湖前厅", "001", "正式工", "领班", "2024-05-05"},
        {"6002", "严芳", "女", "006", "东湖前厅", "001", "试用工", "收银员", "2025-09-30"},
    };
    // Starts again from 0, because showOrder, CardCode and the odd and even choices below are all
    // worked out from the row's place in this table.
    n = 0;
    for (const auto& s : staff) {
        const QString hotel = d.root + QString::fromLatin1(s.hotel);
        // n + 10 stays at two digits for n from 0 to 15, so the CardCode values are all of one
        // length. Odd rows get isFrock y and a deposit of 100, even rows n and 0.
        d.exec("INSERT INTO HR_Employe (EmployeSN, EmployeName, HotelID, DepartmentSN,"
               " DepartmentName, EmployeTypeID, EmployeTypeName, Sex, ZhiWei, WorkDate, JiGuan,"
               " KulturLevel, BankAccount, Phone, CardCode, showOrder, isFrock, DepositaMoney)"
               " VALUES (:sn, :n, :h, :d, :dn, :t, :tn, :sex, :z, :w, :j, :k, :b, :p, :c, :o,"
               " :frock, :dep)",
               {{"sn", QString::fromLatin1(s.sn)},
                {"n", QString::fromUtf8(s.name)},
                {"h", hotel},
                {"d", QString::fromLatin1(s.dept)},
                {"dn", QString::fromUtf8(s.deptName)},
                {"t", d.ids.value(QString::fromUtf8(s.type))},
                {"tn", QString::fromUtf8(s.type)},
                {"sex", QString::fromUtf8(s.sex)},
                {"z", QString::fromUtf8(s.position)},
                {"w", QString::fromLatin1(s.joined)},
                {"j", places[n % places.size()]},
                {"k", schools[n % schools.size()]},
                {"b", QStringLiteral("62220210%1").arg(s.sn)},
                {"p", QStringLiteral("1390731%1").arg(s.sn)},
                {"c", QStringLiteral("4301021990%1%2").arg(n + 10).arg(s.sn)},
                {"o", 40 + n},
                {"frock", n % 2 ? QStringLiteral("y") : QStringLiteral("n")},
                {"dep", Money::fromInt(n % 2 ? 100 : 0).toSqlValue()}});
        ++n;
    }
    // Every employee of the file has the base-salary row the employee editor keeps.
    d.exec("INSERT INTO GZ_BaseStandard (EmployeSN, EmployeName, DepartmentSN, DepartmentName,"
           " EmployeTypeID, EmployeTypeName, BankAccount, isWaiter) SELECT EmployeSN,"
           " EmployeName, DepartmentSN, DepartmentName, EmployeTypeID, EmployeTypeName,"
           " BankAccount, isWaiter FROM HR_Employe WHERE EmployeTypeID <> ''"
           " ON CONFLICT (EmployeSN) DO NOTHING");
}

// Three of the seven rows are both approved and paid at once, and only these reach the cash
// account: 200 out, 50 in and 500 out, a net 650 out. The others stop at their HR_AwardPunish row.
void addAwards(Demo& d)
{
    // The accounts come first because the movements below name 080000001. They are dated 40 days
    // back, ahead of the oldest award at 26 days, so no movement is older than its account.
    d.exec("INSERT INTO CW_Account (AccountID, AccountName, AccountType, ShuiMing, YeMoney,"
           " Status, isStop, EndDate, CreateDate, Operator, MokuanID, HotelID) VALUES"
           " ('080000001', '前台现金', '现金帐户', '前台备用金', 20000, 'ZC', 'n', :end, :day,"
           " '系统管理员', 'CW', :h), ('080000002', '工商银行', '银行帐户', '基本户', 150000, 'ZC',"
           " 'n', :end, :day, '系统管理员', 'CW', :h)",
           {{"end", day(d.today.addDays(365))}, {"day", day(d.today.addDays(-40))}, {"h", d.root}});
    const struct {
        int daysAgo;
        const char *sn, *name, *dept, *deptName, *type, *title, *mode;
        int amount;
        bool approved;
    } awards[] = {
        {26, "2002", "刘技师", "002001001", "足疗技师", "奖励", "客人表扬信", "立即发放", 200, true},
        {21, "3102", "秦小二", "003", "餐饮部", "惩罚", "迟到三次", "立即发放", 50, true},
        {17, "1003", "吴晓梅", "001001", "收银组", "奖励", "月度收银零差错", "计入工资", 300, true},
        {12, "3005", "赵技师", "002001001", "足疗技师", "奖励", "月度点钟第一", "立即发放", 500, true},
        {8, "1006", "钱小雨", "001002", "咨客组", "惩罚", "未按规定着装", "计入工资", 30, true},
        {4, "2001", "张技师", "002001001", "足疗技师", "奖励", "协助培训新人", "立即发放", 100, false},
        {1, "3103", "许静", "003", "餐饮部", "奖励", "拾金不昧", "立即发放", 80, false},
    };
    for (const auto& a : awards) {
        const QDate when = d.today.addDays(-a.daysAgo);
        // The serial is asked for the award's own day, not for today, to go with the JcDate stored
        // beside it.
        const QString id = nextSerial(d.db, d.root + QStringLiteral("JC"), when, 4);
        const bool award = QString::fromUtf8(a.type) == u"奖励";
        const bool paid = QString::fromUtf8(a.mode) == u"立即发放";
        // The name in the staff file wins; the one in the table above serves only when the
        // employee is not found or has an empty name there.
        const QString name = d.db.scalar(QStringLiteral("SELECT EmployeName FROM HR_Employe WHERE"
                                                        " EmployeSN = :sn"),
                                         {{QStringLiteral("sn"), QString::fromLatin1(a.sn)}})
                                 .toString();
        // The account depends on the mode alone: a 立即发放 row still waiting for approval already
        // names the cash account, though no money has moved, and a 计入工资 row has none.
        d.exec("INSERT INTO HR_AwardPunish (JcLsh, EmployeSN, EmployeName, HotelID, DepartmentSN,"
               " DepartmentName, jcType, JcMoney, jcTitle, JcDate, Assessor, JcMode, AccountID,"
               " AccountName, KeMuID, KeMuName, Operator, CreateDate, isAudit) VALUES (:id, :sn,"
               " :n, :h, :d, :dn, :t, :m, :title, :day, '赵人事', :mode, :acc, :accName, :km,"
               " :kmName, '赵人事', :day, :audit)",
               {{"id", id},
                {"sn", QString::fromLatin1(a.sn)},
                {"n", name.isEmpty() ? QString::fromUtf8(a.name) : name},
                {"h", d.root},
                {"d", QString::fromLatin1(a.dept)},
                {"dn", QString::fromUtf8(a.deptName)},
                {"t", QString::fromUtf8(a.type)},
                {"m", Money::fromInt(a.amount).toSqlValue()},
                {"title", QString::fromUtf8(a.title)},
                {"day", day(when)},
                {"mode", QString::fromUtf8(a.mode)},
                {"acc", paid ? QStringLiteral("080000001") : QString()},
                {"accName", paid ? QStringLiteral("前台现金") : QString()},
                {"km", award ? QStringLiteral("00030003") : QStringLiteral("00030004")},
                {"kmName", award ? QStringLiteral("员工奖励") : QStringLiteral("员工惩罚")},
                {"audit", a.approved ? QStringLiteral("y") : QStringLiteral("n")}});
        if (!a.approved || !paid)
            continue;
        AccountMovement m;
        m.accountId = QStringLiteral("080000001");
        // An award is money leaving the account, a penalty money coming in. InOutMode in the
        // record below follows the same rule and must stay in step with it.
        m.moneyIn = !award;
        m.amount = Money::fromInt(a.amount);
        m.typeId = QStringLiteral("YGJC");
        m.typeName = QStringLiteral("员工奖惩");
        m.opLog = QStringLiteral("员工奖惩,单号:") + id;
        // Ties the movement to the award by its JC number. The CW_InOutRec row below draws an SZ
        // number of its own and holds the employee, not the award, in ClientID.
        m.linkBillId = id;
        m.journalCode = d.root + QStringLiteral("RJZ");
        m.hotelId = d.root;
        m.operatorName = QStringLiteral("赵人事");
        m.when = QDateTime(when, QTime(10, 30));
        PostAccountMovement(d.db, m);
        d.exec("INSERT INTO CW_InOutRec (BillID, HotelID, CreateDate, SumMoney, Operator, Auditor,"
               " Status, InOutTypeID, InOutTypeName, KeMuID, KeMuName, InOutMode, ClientID,"
               " ClientName, AccountID, AccountName, CheckTypeID, CheckTypeName) VALUES (:id, :h,"
               " :day, :m, '赵人事', '赵人事', 'y', 'YGJC', '员工奖惩', :km, :kmName, :mode, :sn, :n,"
               " '080000001', '前台现金', 'XianJin', '现金')",
               {{"id", nextSerial(d.db, d.root + QStringLiteral("SZ"), when, 4)},
                {"h", d.root},
                {"day", day(when)},
                {"m", Money::fromInt(a.amount).toSqlValue()},
                {"km", award ? QStringLiteral("00030003") : QStringLiteral("00030004")},
                {"kmName", award ? QStringLiteral("员工奖励") : QStringLiteral("员工惩罚")},
                {"mode", award ? QStringLiteral("out") : QStringLiteral("in")},
                {"sn", QString::fromLatin1(a.sn)},
                {"n", name}});
    }
}

void addLeaves(Demo& d)
{
    // Past leaves are over (the desks marked the technicians back); the one to come does
    // not touch today's roster.
    const struct {
        int createdAgo, startIn, days;
        const char *sn, *type, *state, *from, *to, *reason;
        bool approved;
    } leaves[] = {
        {27, -25, 2, "3006", "事假", "0", "14:00", "14:00", "回老家办事", true},
        {22, -20, 0, "1004", "病假", "1", "09:00", "12:00", "看牙医", true},
        {18, -16, 1, "3010", "调休", "0", "10:00", "10:00", "加班调休", true},
        {14, -13, 3, "2101", "年假", "0", "09:00", "09:00", "年假旅游", true},
        {9, -7, 0, "3103", "事假", "1", "13:30", "17:30", "孩子家长会", true},
        {5, -4, 1, "2002", "病假", "0", "12:00", "12:00", "感冒发烧", false},
        {2, 3, 2, "3012", "事假", "0", "12:00", "12:00", "参加婚礼", false},
    };
    for (const auto& l : leaves) {
        // Approval is dated one day after this, so an approved row needs a createdAgo beyond its
        // start: filed 14 days ago, approved 13 days ago, begun the same day.
        const QDate created = d.today.addDays(-l.createdAgo);
        const QDate start = d.today.addDays(l.startIn);
        const QString sn = QString::fromLatin1(l.sn);
        QSqlQuery e = d.db.query(QStringLiteral("SELECT EmployeName, HotelID, DepartmentSN,"
                                                " DepartmentName, isWaiter FROM HR_Employe"
                                                " WHERE EmployeSN = :sn"),
                                 {{QStringLiteral("sn"), sn}});
        // An employee missing from the file is passed over before a QJ number is drawn.
        if (!e.next())
            continue;
        // Strictly before today: -4 + 1 = -3 is over, 3 + 2 = 5 is not, and a leave ending today,
        // with the sum 0, would still be running. Approval plays no part in it.
        const bool over = l.startIn + l.days < 0;
        // Anything but y in isWaiter, null included, is stored as n. Rows without approval get
        // null strings for auditor and audit date.
        d.exec("INSERT INTO HR_LeaveDetail (KqID, EmployeSN, EmployeName, HotelID, DepartmentSN,"
               " DepartmentName, isWaiter, LeaveTypeID, LeaveState, StartDate, StartTime, EndDate,"
               " EndTime, Reason, CreateDate, Operator, Auditor, AuditDate, isAudit, isComeBack)"
               " VALUES (:id, :sn, :n, :h, :d, :dn, :w, :t, :state, :sd, :st, :ed, :et, :r, :c,"
               " '赵人事', :aud, :ad, :audit, :back)",
               {{"id", nextSerial(d.db, d.root + QStringLiteral("QJ"), created, 4)},
                {"sn", sn},
                {"n", e.value(0)},
                {"h", e.value(1)},
                {"d", e.value(2)},
                {"dn", e.value(3)},
                {"w", e.value(4).toString() == u"y" ? QStringLiteral("y") : QStringLiteral("n")},
                {"t", d.ids.value(QString::fromUtf8(l.type))},
                {"state", QString::fromLatin1(l.state)},
                {"sd", day(start)},
                {"st", QString::fromLatin1(l.from)},
                {"ed", day(start.addDays(l.days))},
                {"et", QString::fromLatin1(l.to)},
                {"r", QString::fromUtf8(l.reason)},
                {"c", day(created)},
                {"aud", l.approved ? QStringLiteral("赵人事") : QString()},
                {"ad", l.approved ? day(created.addDays(1)) : QString()},
                {"audit", l.approved ? QStringLiteral("y") : QStringLiteral("n")},
                {"back", over ? QStringLiteral("y") : QStringLiteral("n")}});
    }
}

// Each record is paired with a change to HR_Employe; the record alone would leave the staff file
// showing the old post.
void addMoves(Demo& d)
{
    const QDate moved = d.today.addDays(-10);
    // The old side repeats what addEmployees gave 1006, so the two must change together. :h is
    // bound once and fills both the old and the new hotel, as the move stays within one.
    d.exec("INSERT INTO HR_DepartmentMove (MoveSN, EmployeSN, EmployeName, HotelID, DepartmentSN,"
           " DepartmentName, EmployeTypeID, EmployeTypeName, NewHotelID, NewDepartmentSN,"
           " NewDepartmentName, NewEmployeTypeID, NewEmployeTypeName, Memo, CreateDate) VALUES"
           " (:id, '1006', '钱小雨', :h, '001002', '咨客组', :tmp, '临时工', :h, '001001', '收银组',"
           " :trial, '试用工', '同意调入收银组试用', :day)",
           {{"id", nextSerial(d.db, d.root + QStringLiteral("BMYD"), moved, 4)},
            {"h", d.root},
            {"tmp", d.ids.value(QStringLiteral("临时工"))},
            {"trial", d.ids.value(QStringLiteral("试用工"))},
            {"day", day(moved)}});
    d.exec("UPDATE HR_Employe SET DepartmentSN = '001001', DepartmentName = '收银组',"
           " EmployeTypeID = :trial, EmployeTypeName = '试用工' WHERE EmployeSN = '1006'",
           {{"trial", d.ids.value(QStringLiteral("试用工"))}});
    // Filed 6 days ago, approved 5 days ago, leaving 3 days ago. ServerEndDate below is worked out
    // from the same day and must match LeaveDate.
    const QDate left = d.today.addDays(-6);
    d.exec("INSERT INTO HR_Dimission (dimissionSN, EmployeSN, EmployeName, HotelID, DepartmentSN,"
           " DepartmentName, DimissionType, Memo, CreateDate, AuditDate, LeaveDate, isAudit,"
           " Assessor) VALUES (:id, '3102', '秦小二', :h, '003', '餐饮部', '辞职', '回乡发展', :c,"
           " :a, :l, 'y', '冯志强')",
           {{"id", nextSerial(d.db, d.root + QStringLiteral("LZ"), left, 4)},
            {"h", d.root},
            {"c", day(left)},
            {"a", day(left.addDays(1))},
            {"l", day(left.addDays(3))}});
    // The row is marked isOnline n and kept, so the penalty entered for 3102 still has its
    // employee.
    d.exec("UPDATE HR_Employe SET isOnline = 'n', Memo = :m, ServerEndDate = :l WHERE"
           " EmployeSN = '3102'",
           {{"m", day(left) + QStringLiteral("辞职")}, {"l", day(left.addDays(3))}});
}

} // namespace

void loadStaffDemoRows(Db& db, const QString& root, const QDate& today)
{
    // ids starts empty; addLists fills it before the first lookup.
    Demo d{db, root, today, {}};
    addLists(d);
    addEmployees(d);
    addAwards(d);
    addLeaves(d);
    addMoves(d);
}

} // namespace korvane
