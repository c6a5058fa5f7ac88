/*
 * Builds one month of attendance data in the database and, separately, a file of simulated punch
 * terminals. The loader works inside one transaction: it numbers the shifts, computes a roster row
 * and past punches for six people from those shifts, then adds manual punches, overtime, the two
 * terminals and the card codes. The file writer touches no database and holds punches not yet
 * collected, so its staff numbers, card codes and links have to agree with what the loader stored.
 * The scatter in punch times is arithmetic on day, person and slot, so the same date gives the
 * same punches.
 */
#include "AttendanceDemo.h"

#include "DemoRows.h"
#include "backoffice/hr/AttendanceTerminal.h"
#include "db/Db.h"
#include "services/SerialNumbers.h"

#include <QDir>

#include <QStringList>
#include <QTime>

namespace korvane {

namespace {

// Slots run in pairs, in then out, and the same index is used in times and flags. An empty time
// means the shift has no such slot, and its flag is then n.
struct DemoShift {
    const char* name;
    QStringList times; // itime1, otime1, itime2, otime2, itime3, otime3
    QString flags;     // lit1 lot1 lit2 lot2 lit3 lot3
    // It is y only for the night shift, the one that ends on the next day.
    QString pass;
};

} // namespace

void loadAttendanceDemoRows(Db& db, const QString& root, const QDate& today)
{
    // Everything below belongs to this transaction and is kept only when commit() at the end is
    // reached.
    Db::Transaction tx(db);
    // KQData is also the folder writeAttendanceTerminalFiles() creates. A configuration row
    // already there is left as it is.
    db.exec(QStringLiteral("INSERT INTO KQ_ioConfig (ConfigID, BackFilePath) VALUES (1, 'KQData')"
                           " ON CONFLICT (ConfigID) DO NOTHING"));
    // The night shift sits in the third pair, and the punch loop takes slot 5 as the next morning.
    // A daytime shift must therefore leave the third pair empty.
    const QList<DemoShift> shifts{
        {"早班", {"08:00", "12:00", "13:00", "17:00", "", ""}, "yyyynn", "n"},
        {"晚班", {"12:00", "16:00", "17:00", "21:00", "", ""}, "yyyynn", "n"},
        {"夜班", {"", "", "", "", "22:00", "06:00"}, "nnnnyy", "y"}};
    // Kept in the order of shifts, so a person's shift index picks both the times and the matching
    // serial number.
    QStringList numbers;
    for (const DemoShift& s : shifts) {
        const QString no = nextSerial(db, QStringLiteral("BanCI"), today, 4);
        numbers << no;
        Params p{{QStringLiteral("no"), no}, {QStringLiteral("nm"), QString::fromUtf8(s.name)},
                 {QStringLiteral("pass"), s.pass}, {QStringLiteral("h"), root}};
        const QStringList timeCols{"itime1", "otime1", "itime2", "otime2", "itime3", "otime3"};
        const QStringList flagCols{"lit1", "lot1", "lit2", "lot2", "lit3", "lot3"};
        // The column names double as the bind names in the INSERT below, and mid(i, 1) takes the
        // one flag letter of slot i.
        for (int i = 0; i < 6; ++i) {
            p.insert(timeCols[i], s.times[i]);
            p.insert(flagCols[i], s.flags.mid(i, 1));
        }
        // The fixed 480 equals the working minutes of all three shifts: twice four hours by day,
        // or 22:00 to 06:00 by night.
        db.exec(QStringLiteral("INSERT INTO KQ_BanCi (Bc_no, Bc_nm, Bc_times, itime1, otime1, itime2,"
                               " otime2, itime3, otime3, lit1, lot1, lit2, lot2, lit3, lot3, ispass,"
                               " HotelID) VALUES (:no, :nm, 480, :itime1, :otime1, :itime2, :otime2,"
                               " :itime3, :otime3, :lit1, :lot1, :lit2, :lot2, :lit3, :lot3, :pass, :h)"),
                p);
    }

    // The front desk in turns: each works one shift for the month and rests every seventh day.
    const struct {
        const char *sn, *name, *dept, *deptName;
        int shift;
    } staff[] = {{"1003", "吴晓梅", "001001", "收银组", 0}, {"1004", "郑丽", "001001", "收银组", 1},
                 {"1005", "孙佳", "001002", "咨客组", 0},   {"1006", "钱小雨", "001002", "咨客组", 2},
                 {"1007", "冯志强", "001", "前厅部", 0},    {"1008", "陈明", "001", "前厅部", 1}};
    const QString yymm = today.toString(QStringLiteral("yyyy-MM"));
    const int length = today.daysInMonth();
    // Counts the staff, so that rest days and punch times differ from person to person.
    int k = 0;
    for (const auto& s : staff) {
        Params p{{QStringLiteral("m"), yymm},
                 {QStringLiteral("sn"), QString::fromLatin1(s.sn)},
                 {QStringLiteral("n"), QString::fromUtf8(s.name)},
                 {QStringLiteral("d"), QString::fromLatin1(s.dept)},
                 {QStringLiteral("dn"), QString::fromUtf8(s.deptName)},
                 {QStringLiteral("h"), root}};
        QStringList cols, vals;
        QList<QVariantList> punches;
        for (int d = 1; d <= length; ++d) {
            // Person 0 rests on the 7th, 14th, 21st and 28th, and person 1 a day earlier each
            // time, on the 6th, 13th, 20th and 27th.
            const bool rest = (d + k) % 7 == 0;
            // The roster has one column per day. Column, placeholder and bound value are added
            // together, so a 30-day month names only dbc_no1 to dbc_no30.
            cols << QStringLiteral("dbc_no%1").arg(d);
            vals << QStringLiteral(":d%1").arg(d);
            // A rest day is bound as a null string in place of a shift number.
            p.insert(QStringLiteral("d%1").arg(d), rest ? QString() : numbers[s.shift]);
            // The roster covers the whole month, but punches are made only for days before today;
            // this morning's go into the terminal file.
            if (rest || d >= today.day())
                continue;
            // Punches of the days gone by, a few minutes around the times, now and then late.
            const QDate day(today.year(), today.month(), d);
            const DemoShift& sh = shifts[s.shift];
            // Counts the punches kept so far on this day and moves each later one by 17 more
            // seconds.
            int j = 0;
            for (int i = 0; i < 6; ++i) {
                if (sh.times[i].isEmpty())
                    continue;
                // The remainder is 0 to 10, so an in-punch drifts from -6 to +4 minutes and an
                // out-punch, at odd i, from -2 to +8. For the first person on day 1, slot 0 gives
                // 7 - 6 = 1, or 08:01:00, and slot 1 gives 1 - 6 + 4 = -1 plus 17 seconds, or
                // 11:59:17.
                const int drift = ((d * 7 + k * 13 + i * 5) % 11) - 6 + (i % 2 ? 4 : 0);
                QDate on = day;
                // Slot 5 is filled only by the night shift, whose 06:00 belongs to the following
                // date.
                if (i == 5)
                    on = day.addDays(1);
                // Yesterday's night shift ends this morning, so its out-punch is dated today and
                // is left out.
                if (on >= today)
                    continue;
                const QTime t = QTime::fromString(sh.times[i], QStringLiteral("HH:mm")).addSecs(drift * 60 + j * 17);
                // One forgotten punch a week, left for a manual punch.
                if ((d + k + i) % 9 == 0)
                    continue;
                // The values follow the column order passed to insertRows() below.
                punches << QVariantList{QStringLiteral("1"), QString::fromLatin1(s.sn),
                                        on.toString(QStringLiteral("yyyy-MM-dd ")) +
                                            t.toString(QStringLiteral("HH:mm:ss")),
                                        root};
                ++j;
            }
        }
        // One batch per person; a punch the table already holds is skipped.
        dbtool::insertRows(db, QStringLiteral("KQ_HistoryLog"),
                           {QStringLiteral("MachineNo"), QStringLiteral("EmployeSN"),
                            QStringLiteral("SKDateTime"), QStringLiteral("HotelID")},
                           punches, QStringLiteral("ON CONFLICT DO NOTHING"));
        // cols and vals were filled in the same loop, so the joined lists pair dbc_no1 with :d1
        // and so on to the month's last day.
        db.exec(QStringLiteral("INSERT INTO KQ_EmployeBC (yymm, EmployeSN, EmployeName, DepartmentSN,"
                               " DepartmentName, HotelId, %1) VALUES (:m, :sn, :n, :d, :dn, :h, %2)")
                    .arg(cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", "))),
                p);
        ++k;
    }

    // Goes back three days but never into the previous month: on the 20th it gives the 17th, on
    // the 2nd it gives the 1st.
    const QString first = today.addDays(-qMin(today.day() - 1, 3)).toString(QStringLiteral("yyyy-MM-dd"));
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    const struct {
        const char *sn, *name, *dept, *deptName, *kind, *time, *memo, *audit;
    } manual[] = {{"1003", "吴晓梅", "001001", "收银组", "正常签卡", "08:00", "忘记打卡", "y"},
                  {"1005", "孙佳", "001002", "咨客组", "外出签卡", "17:00", "外出采购", "y"},
                  {"1008", "陈明", "001", "前厅部", "模拟打卡", "12:00", "卡钟故障", "n"}};
    for (const auto& m : manual) {
        // An entry marked y also gets an auditor and today's audit date. The one marked n gets
        // null strings for both, so the two states stay consistent.
        const QString audited = QString::fromLatin1(m.audit);
        db.exec(QStringLiteral("INSERT INTO KQ_HandWrite (OpLsh, EmployeSN, EmployeName, HotelID,"
                               " DepartmentSN, DepartmentName, QkTypeID, QkDate, QkTime, memo, CreateDate,"
                               " Operator, isAudit, Auditor, AuditDate) VALUES (:id, :sn, :n, :h, :d, :dn,"
                               " :k, :qd, :t, :memo, :day, '赵人事', :a, :auditor, :ad)"),
                {{QStringLiteral("id"), nextSerial(db, root + QStringLiteral("QK"), today, 4)},
                 {QStringLiteral("sn"), QString::fromLatin1(m.sn)},
                 {QStringLiteral("n"), QString::fromUtf8(m.name)},
                 {QStringLiteral("h"), root},
                 {QStringLiteral("d"), QString::fromLatin1(m.dept)},
                 {QStringLiteral("dn"), QString::fromUtf8(m.deptName)},
                 {QStringLiteral("k"), QString::fromUtf8(m.kind)},
                 {QStringLiteral("qd"), first},
                 {QStringLiteral("t"), QString::fromLatin1(m.time)},
                 {QStringLiteral("memo"), QString::fromUtf8(m.memo)},
                 {QStringLiteral("day"), day},
                 {QStringLiteral("a"), audited},
                 {QStringLiteral("auditor"), audited == u"y" ? QStringLiteral("赵人事") : QString()},
                 {QStringLiteral("ad"), audited == u"y" ? day : QString()}});
    }
    const struct {
        const char *sn, *name, *dept, *deptName, *kind, *start, *end, *memo, *audit;
    } overtime[] = {{"1007", "冯志强", "001", "前厅部", "普通加班", "17:00", "19:30", "月底盘点", "y"},
                    {"1004", "郑丽", "001001", "收银组", "休息日加班", "09:00", "13:00", "顶班", "y"},
                    {"1006", "钱小雨", "001002", "咨客组", "节假日加班", "06:00", "08:00", "节日接待", "n"}};
    // Overtime takes its numbers from the JB series, apart from the QK series of the manual
    // punches, and uses the same date and the same audit rule.
    for (const auto& o : overtime) {
        const QString audited = QString::fromLatin1(o.audit);
        db.exec(QStringLiteral("INSERT INTO KQ_OverTime (OpLsh, EmployeSN, EmployeName, HotelID,"
                               " DepartmentSN, DepartmentName, JbTypeID, JbDate, JbStartTime, JbEndTime,"
                               " TaoPiaoNumber, memo, CreateDate, Operator, isAudit, Auditor, AuditDate)"
                               " VALUES (:id, :sn, :n, :h, :d, :dn, :k, :jd, :s, :e, 0, :memo, :day,"
                               " '赵人事', :a, :auditor, :ad)"),
                {{QStringLiteral("id"), nextSerial(db, root + QStringLiteral("JB"), today, 4)},
                 {QStringLiteral("sn"), QString::fromLatin1(o.sn)},
                 {QStringLiteral("n"), QString::fromUtf8(o.name)},
                 {QStringLiteral("h"), root},
                 {QStringLiteral("d"), QString::fromLatin1(o.dept)},
                 {QStringLiteral("dn"), QString::fromUtf8(o.deptName)},
                 {QStringLiteral("k"), QString::fromUtf8(o.kind)},
                 {QStringLiteral("jd"), first},
                 {QStringLiteral("s"), QString::fromLatin1(o.start)},
                 {QStringLiteral("e"), QString::fromLatin1(o.end)},
                 {QStringLiteral("memo"), QString::fromUtf8(o.memo)},
                 {QStringLiteral("day"), day},
                 {QStringLiteral("a"), audited},
                 {QStringLiteral("auditor"), audited == u"y" ? QStringLiteral("赵人事") : QString()},
                 {QStringLiteral("ad"), audited == u"y" ? day : QString()}});
    }
    // The two terminals: the staff entrance on the network, the kitchen's on a serial port.
    db.exec(QStringLiteral("INSERT INTO KQ_Machine (MachineID, MachineName, LinkMode, IPaddress, ComNumber,"
                           " LinkRate, MachineTypeID, CaiJiTypeID, Administrator, HotelID) VALUES"
                           " ('1', '员工通道考勤机', 'TCP/IP', '192.168.1.201', '4370', '', 'ZWJ', '1', '赵人事', :h),"
                           " ('2', '后厨考勤机', 'RS232/RS485', '', 'COM1', '115200', 'ZWJ', '1', '赵人事', :h)"),
            {{QStringLiteral("h"), root}});
    // The front desk's punch cards, written to the terminals already.
    for (int sn = 1003; sn <= 1008; ++sn)
        db.exec(QStringLiteral("UPDATE HR_Employe SET ShiftCardCode = :c WHERE EmployeSN = :sn"
                               " AND (ShiftCardCode IS NULL OR ShiftCardCode = '')"),
                {{QStringLiteral("c"), QString::number(5100000 + (sn - 1000) * 10 + 1)},
                 {QStringLiteral("sn"), QString::number(sn)}});
    tx.commit();
}

void writeAttendanceTerminalFiles(const QString& dir, const QDate& today)
{
    // Creates dir as well when it is missing, so the JSON file beside KQData has a folder to go
    // into.
    QDir(dir).mkpath(QStringLiteral("KQData"));
    SimulatedTerminals sims(QDir(dir).filePath(QStringLiteral("SimTerminals.json")));
    // The format ends in a space so that a time can be appended directly.
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd "));
    // This morning's punches, not collected yet; the terminal writes its own time text.
    QJsonObject entrance = SimulatedTerminals::newTerminal(
        SimulatedTerminals::tcpLink(QStringLiteral("192.168.1.201"), 4370), 1, QStringLiteral("KVF3002026001"));
    // The cards must equal the codes the loader gives HR_Employe, 5100000 + (sn - 1000) * 10 + 1,
    // so 1003 has 5100031. The times fit the shifts given above: around 08:00 for the first three
    // and before 12:00 for 1004.
    const struct {
        qint64 enroll;
        const char* name;
        qint64 card;
        const char* time;
    } staff[] = {{1003, "吴晓梅", 5100031, "07:56:12"}, {1005, "孙佳", 5100051, "07:58:40"},
                 {1007, "冯志强", 5100071, "08:03:05"}, {1004, "郑丽", 5100041, "11:57:30"}};
    // A person is enrolled under the staff number, and the punch refers to that same number.
    for (const auto& s : staff) {
        SimulatedTerminals::addUser(entrance, s.enroll, QString::fromUtf8(s.name), s.card);
        SimulatedTerminals::addRecord(entrance, s.enroll, day + QString::fromLatin1(s.time));
    }
    // A record the terminal garbled, for error.Log.
    SimulatedTerminals::addRecord(entrance, 1003, QStringLiteral("2000-00-00 00:00:00"));
    entrance.insert(QStringLiteral("fingerprints"), 7);
    // entrance is a local JSON value until this call, so its users, records and count have to be
    // filled in before it.
    sims.putTerminal(entrance);

    // Matches machine 2 in KQ_Machine, which is set to COM1; /dev/ttyS0 is the Linux name of that
    // first serial port.
    QJsonObject kitchen = SimulatedTerminals::newTerminal(SimulatedTerminals::serialLink(QStringLiteral("/dev/ttyS0")),
                                                          2, QStringLiteral("KVF3002026002"));
    SimulatedTerminals::addUser(kitchen, 1008, QStringLiteral("陈明"), 5100081);
    SimulatedTerminals::addUser(kitchen, 1006, QStringLiteral("钱小雨"), 5100061);
    // This terminal writes its dates with slashes and no leading zeros, such as 2026/3/5, unlike
    // the entrance one, so whoever reads the records meets both forms.
    SimulatedTerminals::addRecord(kitchen, 1008, today.toString(QStringLiteral("yyyy/M/d ")) + QStringLiteral("11:58:02"));
    // 1006 works the night shift, so the punch near 22:00 belongs to yesterday's date.
    SimulatedTerminals::addRecord(kitchen, 1006, today.addDays(-1).toString(QStringLiteral("yyyy/M/d ")) +
                                                     QStringLiteral("22:01:47"));
    sims.putTerminal(kitchen);
}

} // namespace korvane
