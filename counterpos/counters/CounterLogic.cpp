/*
 * Holds one guest's tag at a counter, from locking its bill through adding and changing order
 * lines to releasing it and printing its tickets. LoadHandTag fills m_tag and draws a load stamp;
 * lines written afterwards carry that stamp, and LoadCurrentLines reads them back by it. Each
 * change runs in a transaction that first calls holdBill, which proves this station still holds
 * the bill, and reloads the lines after the commit. ReleaseHandTag gives up the lock, prints the
 * lines added since the load and clears the shared state, so a load starts with it.
 */
#include "CounterLogic.h"

#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DataModules.h"
#include "db/Db.h"
#include "db/DbError.h"
#include "db/ErrorLog.h"
#include "frontdesk/shell/DeskServices.h"
#include "frontdesk/shell/LocalConfigLogic.h"
#include "services/Guid.h"
#include "services/Rights.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

namespace korvane {

namespace {

// The module code written to each line's MokuanID and used to look up the machine's saved
// warehouse.
const QString kModule = QStringLiteral("SN");

// Keys are lowered so that a lookup does not depend on how the database spells a column. Should a
// query return two columns of one name, the later value replaces the earlier.
QVariantMap rowOf(const QSqlQuery& q)
{
    QVariantMap m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i).toLower(), q.value(i));
    return m;
}

// Lowers the column name to match rowOf(), so callers may write it as the SQL does. The value
// comes back trimmed, and an absent column reads as empty text.
QString text(const QVariantMap& row, const char* column)
{
    return row.value(QString::fromLatin1(column).toLower()).toString().trimmed();
}

Money money(const QVariantMap& row, const char* column)
{
    return Money::fromVariant(row.value(QString::fromLatin1(column).toLower()));
}

} // namespace

// Built once on first use and shared by reference afterwards. The values are positional: swapping
// two of the neighbouring booleans or texts would still compile, so keep them in the member order
// of CounterVariant.
const CounterVariant& hallCounter()
{
    static const CounterVariant v{
        QStringLiteral("TFrmDTQianTaiNet"),
        QStringLiteral("DT"),
        QString(),
        true,
        true,
        true,
        true,
        true,
        true,
        QStringLiteral("没有权限!请与系统管理员联系!"),
        QStringLiteral("请重新输入!"),
        QStringLiteral("输入不合法,重新输入!"),
        QStringLiteral("TFrmDT_LocalConfig"),
    };
    return v;
}

// Same layout as hallCounter(). The filled third text matters to commonLine(), which writes a
// variant's seatText in place of the seat the cashier set.
const CounterVariant& kioskCounter()
{
    static const CounterVariant v{
        QStringLiteral("TFrmXmbQianTaiNet"),
        QStringLiteral("SN"),
        QStringLiteral("SN"),
        false,
        false,
        false,
        false,
        false,
        // A settled line's commission is settled too.
        true,
        QStringLiteral("没有权限,请与系统管理员联系!"),
        QStringLiteral("找不到该项目,请从后台查看该项目是否存在!"),
        QStringLiteral("输入不合法,必须输入合法的实数!"),
        QStringLiteral("TFrmXmb_LocalConfig"),
    };
    return v;
}

// Thrown when a guarded UPDATE finds no matching row. The transaction open at that moment is left
// without its commit.
BillMovedOn::BillMovedOn() : DbError(QStringLiteral("该单据已被其他站点审核,请刷新!")) {}

// A missing printer setup outranks print errors, and of several errors only the first is shown. An
// empty string means there is nothing to tell the cashier.
QString ProducePrintReport::message() const
{
    if (missingKitchenPrinter || missingRunnerPrinter)
        return QStringLiteral("请到本机打印机中设置打印机!");
    // The lines of a failed ticket stay unprinted; the cashier hears why.
    return errors.isEmpty() ? QString() : QStringLiteral("出品单打印失败:") + errors.first();
}

// Loaded yields an empty string. The switch has no default, so a compiler that checks enum
// switches can point out a result added without its text.
QString CounterLogic::message(LoadResult result)
{
    switch (result) {
    case LoadResult::NoRight:
        return QStringLiteral("没有权限,请与系统管理员联系!");
    case LoadResult::NotOpen:
        return QStringLiteral("锁牌没开牌,请重输!");
    case LoadResult::FinanceLocked:
        return QStringLiteral("锁牌被加锁,请到总台解锁!");
    case LoadResult::InUse:
        return QStringLiteral("锁牌正在下单或结帐,请稍侯!");
    case LoadResult::Loaded:
        break;
    }
    return {};
}

// The printer is kept by address, so it has to outlive this object. The lock is made for the same
// machine name that later picks the ticket printers.
CounterLogic::CounterLogic(AppContext& ctx, const CounterVariant& variant, TicketPrinter& printer)
    : machine(ctx.machineName()), m_ctx(ctx), m_db(ctx.branch()), m_variant(variant),
      m_printer(&printer), m_lock(ctx.branch(), ctx.clock(), ctx.machineName())
{
}

// Anything but a lower-case "y" after trimming counts as "n", including NULL, an empty text and
// "Y". Callers can therefore compare with "y" alone and write the result back as a clean flag.
QString CounterLogic::flag(const QVariant& v) const
{
    return v.toString().trimmed() == u"y" ? QStringLiteral("y") : QStringLiteral("n");
}

// Prefers the machine row held in memory and falls back to the stored setting when there are no
// data modules or the row is closed or empty. An open row with a blank WarehouseID returns blank
// and does not fall through to the stored one.
QString CounterLogic::warehouse()
{
    // The open row: a warehouse chosen in the settings window counts before it is saved.
    if (m_ctx.hasDataModules()) {
        Dataset& row = m_ctx.cyDm().qrySys_LocalConfig;
        if (row.isOpen() && !row.isEmpty())
            return row.text(QStringLiteral("WarehouseID")).trimmed();
    }
    return MachineSetting(m_db, machine, kModule, QStringLiteral("WarehouseID"));
}

// Finds the open bill for a tag number or card code, locks it, reads it again under the lock and
// then loads its lines. On any result other than Loaded m_tag is empty, because the previous tag
// was released first.
CounterLogic::LoadResult CounterLogic::LoadHandTag(const QString& typed)
{
    // Runs before every check, so even a mistyped tag lets go of the previous bill. The print
    // report is kept in lastRelease, since the return value tells only how the new load went.
    lastRelease = ReleaseHandTag();
    if (!HasRight(m_ctx, 4))
        return LoadResult::NoRight;
    const QString t = typed.trimmed();
    // A tag number before a card code that happens to read the same, then the oldest bill.
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT KTSN, RoomDetailSN FROM CY_OpenDisk WHERE isCancel = 'n' AND "
                       "MokuanID = 'SN' AND isCheckout = 'n' AND Status IN ('3', '8') AND "
                       "(RoomDetailSN = :t OR HandCardCode = :t) ORDER BY CASE WHEN "
                       "RoomDetailSN = :t THEN 0 ELSE 1 END, KTSN, RoomDetailSN LIMIT 1"),
        {{QStringLiteral("t"), t}});
    if (!q.next())
        return LoadResult::NotOpen;
    const QString ktsn = q.value(0).toString(), room = q.value(1).toString();
    // Closes the result before the lock issues its own statements on the branch database.
    q.finish();
    // The lock takes the bill and the tag found above. A bill that vanished between the search and
    // the lock is reported as not open, the same as a tag that was not found.
    switch (m_lock.lock(ktsn, room)) {
    case PartyLockResult::Locked:
        break;
    case PartyLockResult::FinanceLocked:
        return LoadResult::FinanceLocked;
    case PartyLockResult::InUse:
        return LoadResult::InUse;
    case PartyLockResult::NotFound:
        return LoadResult::NotOpen;
    }
    // Covers the steps between taking the lock and a finished load. The NotOpen return below and
    // an exception both leave without keep().
    PartyLockGuard taken(m_lock, ktsn);
    // Read again because another station may have changed the row before the lock was taken; m_tag
    // must describe the bill as it is now.
    QSqlQuery r = m_db.query(
        QStringLiteral("SELECT KTSN, RoomDetailSN, RoomDetailName, DiningRoomSN, RealDate, "
                       "OpenTime, isInphase, DishCardSn FROM CY_OpenDisk WHERE RoomDetailSN = "
                       ":r AND MokuanID = 'SN' AND KTSN = :k"),
        {{QStringLiteral("r"), room}, {QStringLiteral("k"), ktsn}});
    if (!r.next())
        return LoadResult::NotOpen;
    const QVariantMap row = rowOf(r);
    r.finish();
    m_tag = {text(row, "KTSN"),     text(row, "RoomDetailSN"), text(row, "RoomDetailName"),
             text(row, "DiningRoomSN"), text(row, "RealDate"), text(row, "OpenTime"),
             text(row, "isInphase")};
    // Marks this load down to the millisecond: 13:07:09.045 on 6 May 2024 gives 20240506130709045.
    // commonLine() writes it to YKSN and LoadCurrentLines() filters on it, so the grid shows the
    // lines of this load and not the earlier ones of the bill.
    m_loadStamp = m_ctx.clock().now().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    m_loadKeys.clear();
    try {
        LoadCurrentLines();
    } catch (...) {
        // m_tag had to be set for LoadCurrentLines(); if that throws, it is emptied again so that
        // later calls do not take the tag for loaded.
        m_tag = {};
        throw;
    }
    // From here the lock lasts beyond this call, until ReleaseHandTag() gives it up.
    taken.keep();
    return LoadResult::Loaded;
}

// Does nothing without a tag, so it can be called at any time. The steps have an order: unlock,
// print, then clear, because printLoad() still needs m_loadKeys.
ProducePrintReport CounterLogic::ReleaseHandTag()
{
    ProducePrintReport report;
    if (m_tag.isEmpty())
        return report;
    const QString ktsn = m_tag.KTSN;
    // Unlocked first: a printer that fails must not keep the bill from the other stations.
    try {
        m_lock.release(ktsn);
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("releasing the bill lock of %1").arg(ktsn), e);
        report.errors << e.message();
    }
    // Skipped for a variant that does not print and for a load that added no line, which spares
    // reading the print settings.
    if (m_variant.prints && !m_loadKeys.isEmpty())
        report = printLoad();
    m_tag = {};
    m_loadStamp.clear();
    m_loadKeys.clear();
    lines.clear();
    // Drops the bound-item note as well, so nothing recorded for this guest can add lines to the
    // next one.
    m_bind = {};
    return report;
}

// Prints up to two tickets for each line added since the load, one for the kitchen (CP) and one
// for the runner (DL). A ticket needs the side switched on in CY_Config, the line's own wanted
// flag and printer rows for this machine. A failure is collected in the report and the loop goes
// on with the next ticket.
ProducePrintReport CounterLogic::printLoad()
{
    ProducePrintReport report;
    QString toKitchen, toRunner;
    {
        QSqlQuery c = m_db.query(
            QStringLiteral("SELECT isPrintToCF, isPrintToDL FROM CY_Config WHERE MokuanID = 'SN'"));
        // Without a configuration row both switches stay empty, which is not "y", so neither side
        // prints.
        if (c.next()) {
            toKitchen = flag(c.value(0));
            toRunner = flag(c.value(1));
        }
    }
    // The column names of one side, so that the loop treats both alike. They go into the SQL text
    // below and must stay literals; missing points at the report field to raise.
    struct Side {
        QString kind, wanted, printed, count, number;
        bool on;
        bool* missing;
    };
    const Side sides[] = {
        {QStringLiteral("CP"), QStringLiteral("isCpPrint"), QStringLiteral("isCpPrintEd"),
         QStringLiteral("CpPrintNumber"), QStringLiteral("Number"), toKitchen == u"y",
         &report.missingKitchenPrinter},
        {QStringLiteral("DL"), QStringLiteral("isDlPrint"), QStringLiteral("isDlPrintEd"),
         QStringLiteral("DlPrintNumber"), QStringLiteral("Number"), toRunner == u"y",
         &report.missingRunnerPrinter},
    };
    for (const QString& key : m_loadKeys) {
        // Read afresh, not taken from the grid, so the ticket shows the quantity and notes as they
        // stand at release.
        QSqlQuery q = m_db.query(QStringLiteral("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = :k "
                                                "AND isCancel = 'n'"),
                                 {{QStringLiteral("k"), key}});
        // No row means the line has been cancelled since, or that its key was noted by
        // insertLine() in a transaction that was not committed.
        if (!q.next())
            continue;
        const QVariantMap line = rowOf(q);
        q.finish();
        for (const Side& s : sides) {
            if (!s.on || flag(line.value(s.wanted.toLower())) != u"y")
                continue;
            bool missing = false;
            const TicketJob job = ProduceTicket(line, s.kind, &missing);
            if (missing) {
                *s.missing = true;
                // Leaves before the line is marked, so its ticket still counts as unprinted.
                continue;
            }
            // Taken before it prints, so the kitchen program or another release that
            // reaches the line too prints it once; given back when the printer fails.
            const Params p{{QStringLiteral("k"), key}};
            // The UPDATE is both test and claim: of two releases reaching the line, one changes a
            // row and prints, the other changes none and moves on. COALESCE lets a line whose flag
            // is NULL be claimed too. For the kitchen side it also copies Number into
            // CpPrintNumber.
            if (m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET %1 = 'y', %2 = %3 WHERE "
                                         "BuyItemLsh = :k AND COALESCE(%1, 'n') <> 'y'")
                              .arg(s.printed, s.count, s.number),
                          p) != 1)
                continue;
            try {
                m_printer->print(job);
                ++report.tickets;
            } catch (const std::exception& e) {
                LogCaughtError(QStringLiteral("printing the %1 ticket of %2").arg(s.kind, key), e);
                report.errors << CaughtErrorText(e);
                // Undoes the claim: the flag returns to "n" and the printed count to 0, so the
                // line is open to a later print.
                m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET %1 = 'n', %2 = 0 WHERE "
                                         "BuyItemLsh = :k")
                              .arg(s.printed, s.count),
                          p);
            }
        }
    }
    return report;
}

// Builds the ticket for one line and chooses its printer from this machine's table for the given
// side. The line's part is matched without regard to case and the first match wins; the printer is
// then the named one if installed, else the spare, else the default. *missing becomes true when
// the machine has no printer rows at all, which is not the same as having none for this part.
TicketJob CounterLogic::ProduceTicket(const QVariantMap& line, const QString& kind, bool* missing)
{
    const bool kitchen = kind == u"CP";
    const QString table = kitchen ? QStringLiteral("CY_ProducePartPrn")
                                  : QStringLiteral("CY_DlProducePartPrn");
    const QString part = kitchen ? QStringLiteral("ProducePartID")
                                 : QStringLiteral("DlProducePartID");
    QSqlQuery q = m_db.query(QStringLiteral("SELECT %1, PrnName, BkPrnName, PaperSize FROM %2 "
                                            "WHERE CurMachine = :m ORDER BY %1")
                                 .arg(part, table),
                             {{QStringLiteral("m"), machine}});
    TicketJob job;
    bool first = true;
    bool found = false;
    const QString linePart = line.value(part.toLower()).toString().trimmed();
    while (q.next()) {
        // The first row alone decides the body size for the whole ticket: 14 points when its
        // PaperSize is "0", otherwise 12. The printer may come from a later row.
        if (first)
            job.bodyPointSize = q.value(3).toString().trimmed() == u"0" ? 14 : 12;
        first = false;
        if (!found && q.value(0).toString().trimmed().compare(linePart, Qt::CaseInsensitive) == 0) {
            found = true;
            const QStringList installed = m_printer->installedPrinters();
            const QString prn = q.value(1).toString().trimmed();
            const QString spare = q.value(2).toString().trimmed();
            job.printer = installed.contains(prn)     ? prn
                          : installed.contains(spare) ? spare
                                                      : m_printer->defaultPrinter();
        }
    }
    // first is still true only when the query returned no row.
    if (missing)
        *missing = first;
    // A part without a row of its own still prints, on the default printer.
    if (!found)
        job.printer = m_printer->defaultPrinter();
    job.bold = false;
    job.title = text(line, "RoomDetailSN") + u':' + text(line, "DishName");
    const QString room = text(line, "RoomID");
    const QString op = text(line, "Operator");
    const QDateTime now = m_ctx.clock().now();
    // A size of 0 is a placeholder that the loop below replaces with the body size; the tag line
    // keeps its own 20. In the quantity line the pattern strips trailing zeros and a bare point,
    // so 2.0000 prints as 2 and 1.5000 as 1.5.
    job.lines = {
        {0, 20, QStringLiteral("锁牌:") + text(line, "RoomDetailName"), true},
        {2, 0,
         room.isEmpty() ? QStringLiteral("操作:") + op
                        : QStringLiteral("位置:") + room + QStringLiteral("  操作:") + op},
        {3, 0,
         QStringLiteral("时间:") + now.toString(QStringLiteral("MM-dd")) + u' ' +
             now.toString(QStringLiteral("HH:mm:ss"))},
        {4, 0, QString(31, u'-')},
        {5, 0,
         money(line, "Number").toString(4).remove(QRegularExpression(QStringLiteral("\\.?0+$"))) +
             u'/' + text(line, "UnitID") + u' ' + text(line, "DishName")},
        {6, 0, text(line, "DishMemo")},
    };
    // Goes by reference, since the sizes are changed in the job that is returned.
    for (TicketLine& l : job.lines)
        if (l.pointSize == 0)
            l.pointSize = job.bodyPointSize;
    return job;
}

// Refills lines from the database after a load and after each change. Members of a set
// (isItemOfSet = 'y') and cancelled lines are left out, and so are lines stamped by another load
// of the same tag.
void CounterLogic::LoadCurrentLines()
{
    // Cleared before the check, so an empty tag leaves an empty list and not the last guest's
    // lines.
    lines.clear();
    if (m_tag.isEmpty())
        return;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT * FROM CY_BuyDish WHERE KTSN = :k AND YKSN = :y AND isCancel = "
                       "'n' AND MokuanID = 'SN' AND RoomDetailSN = :r AND isItemOfSet = 'n' ORDER BY ShowOrder"),
        {{QStringLiteral("k"), m_tag.KTSN},
         {QStringLiteral("y"), m_loadStamp},
         {QStringLiteral("r"), m_tag.RoomDetailSN}});
    while (q.next())
        lines.append(rowOf(q));
}

// Looks only at the loaded lines and returns -1 for a key not among them, which callers treat as
// nothing to change. The index holds until the next LoadCurrentLines().
int CounterLogic::lineIndex(const QString& key) const
{
    for (int i = 0; i < lines.size(); ++i)
        if (text(lines[i], "BuyItemLsh") == key)
            return i;
    return -1;
}

namespace {

// An amount without trailing zeros, as a setting is typed: 100, 12.5.
QString plainAmount(Money m)
{
    QString s = m.toString(4);
    // Stops at the decimal point, so zeros before it survive: 100.0000 becomes "100." here and
    // "100" after the next step, while 12.5000 becomes "12.5".
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

} // namespace

// Works out the guest's balance over all uncancelled lines of the tag, not just those of this
// load. Three units at 50 with one given, a rate of 0.8 and a fee of 5 make 50 x 2 x 0.8 + 5 = 85.
// With 200 received and 100 held back, the balance is 200 - 85 - 100 = 15.
CounterBalance CounterLogic::RefreshHandTotals()
{
    CounterBalance b;
    if (m_tag.isEmpty())
        return b;
    const Params p{{QStringLiteral("k"), m_tag.KTSN}, {QStringLiteral("r"), m_tag.RoomDetailSN}};
    // Given units are taken off before the rate applies, so a line given whole adds no more than
    // its FeeMoney. Set members are skipped, as they are in the grid.
    b.consumption = Money::fromVariant(
        m_db.scalar(QStringLiteral("SELECT SUM(Price * (Number - GiveNumber) * AgioRate + "
                                   "FeeMoney) FROM CY_BuyDish WHERE KTSN = :k AND RoomDetailSN "
                                   "= :r AND isCancel = 'n' AND isItemOfSet = 'n'"),
                    p))
                        .roundedTo(4);
    // The line adds up as it reads: the sums are taken as they are shown, to the cent.
    b.consumption = b.consumption.roundedTo(2);
    // Money taken in another currency counts at its rate.
    b.received = Money::fromVariant(
        m_db.scalar(QStringLiteral("SELECT SUM(CASE WHEN ToRmbRate > 0 THEN RealMoney * "
                                   "ToRmbRate ELSE RealMoney END) FROM CY_CheckOutDetail WHERE "
                                   "KTSN = :k AND RoomDetailSN = :r"),
                    p))
                     .roundedTo(2);
    const QVariant held = m_db.scalar(
        QStringLiteral("SELECT OverXiaoFeiMoneyXz FROM CY_Config WHERE MokuanID = 'SN'"));
    const Money stored = Money::fromVariant(held);
    // -1 (the column's default) and 0 mean no reserve: nothing is held back, and the line
    // shows the 0 it takes off. A reserve shows as the settings keep it ("100", not "100.00").
    b.heldBack = stored > Money() ? stored : Money();
    b.heldStored = plainAmount(b.heldBack);
    b.balance = b.received - b.consumption - b.heldBack;
    b.text = QStringLiteral("☆ 已收:") + b.received.toString(2) + QStringLiteral(" - 消费:") +
             b.consumption.toString(2) + QStringLiteral(" - 保底:") + b.heldStored +
             QStringLiteral(" = 余额:") + b.balance.toString(2);
    // Warns only when three things meet: a negative balance, a reserve above 0 and an isInphase of
    // SK or TS. With 150 received in the example above the balance is -35 and the warning appears;
    // without a reserve a negative balance stays silent.
    b.shortOfMoney = b.balance < Money() && b.heldBack > Money() &&
                     (m_tag.isInphase == u"SK" || m_tag.isInphase == u"TS");
    if (b.shortOfMoney)
        b.warning = QStringLiteral("锁牌余额:") + b.balance.toString(2) +
                    QStringLiteral("不够消费,请先充值!");
    return b;
}

// Lists the type buttons, item types first and goods types after them. An item type appears only
// while it has an active item sold in this module, and a goods type needs an active good marked
// isInSN, so a type with neither gets no button.
QList<PagedButtonPanel::Entry> CounterLogic::LoadItemTypes()
{
    QList<PagedButtonPanel::Entry> out;
    QSqlQuery q = m_db.query(QStringLiteral(
        "SELECT T.DishTypeSN, T.DishTypeName FROM CY_DishType T WHERE T.isStop = 'n' AND "
        "EXISTS (SELECT 1 FROM CY_DishDetail A JOIN CY_DishDetailOfMokuanID B ON B.DishSN = "
        "A.DishSN WHERE A.DishTypeSN = T.DishTypeSN AND A.isInSN = 'y' AND A.isStop = 'n' AND "
        "B.MokuanID = 'SN' AND B.isNeedWaiter = 'n') ORDER BY T.ShowOrder, T.DishTypeSN"));
    // The three letters added to the id tell the two kinds apart, since both come back in one
    // list: type 01 becomes 01NOR here and would be 01WAT as a goods type.
    while (q.next())
        out.append({q.value(0).toString().trimmed() + QStringLiteral("NOR"), q.value(1).toString()});
    QSqlQuery g = m_db.query(QStringLiteral(
        "SELECT T.GoodsTypeID, T.GoodsTypeName FROM CK_GoodsType T WHERE T.TypeFlag = 'YJL' AND "
        "LENGTH(T.GoodsTypeID) > 4 AND T.isStop = 'n' AND EXISTS (SELECT 1 FROM CK_Goods A "
        "WHERE A.GoodsTypeID = T.GoodsTypeID AND A.isInSN = 'y' AND A.isStop = 'n') ORDER BY "
        "T.ShowOrder, T.GoodsTypeID"));
    while (g.next())
        out.append({g.value(0).toString().trimmed() + QStringLiteral("WAT"), g.value(1).toString()});
    return out;
}

// The id is compared with the stored one as it stands, so the NOR ending added by LoadItemTypes()
// has to be off.
QList<PagedButtonPanel::Entry> CounterLogic::LoadItemsOfType(const QString& typeId)
{
    QList<PagedButtonPanel::Entry> out;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT A.DishSN, A.DishName FROM CY_DishDetail A WHERE A.DishTypeSN = "
                       ":t AND A.isInSN = 'y' AND A.isStop = 'n' AND EXISTS (SELECT 1 FROM "
                       "CY_DishDetailOfMokuanID B WHERE B.DishSN = A.DishSN AND B.MokuanID = "
                       "'SN' AND B.isNeedWaiter = 'n') ORDER BY A.DishSN"),
        {{QStringLiteral("t"), typeId}});
    while (q.next())
        out.append({q.value(0).toString().trimmed(), q.value(1).toString()});
    return out;
}

// Takes the bare type id, without the WAT ending. A good is listed only with a price row for the
// module and a stock row in the current warehouse; the stock row has to exist, but its quantity is
// not looked at.
QList<PagedButtonPanel::Entry> CounterLogic::LoadGoodsOfType(const QString& typeId)
{
    QList<PagedButtonPanel::Entry> out;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT A.GoodsID, A.GoodsName FROM CK_Goods A WHERE A.GoodsTypeID = :t "
                       "AND A.isWater = 'y' AND A.isStop = 'n' AND A.isInSN = 'y' AND EXISTS "
                       "(SELECT 1 FROM CK_WaterPrice P WHERE P.GoodsID = A.GoodsID AND "
                       "P.MokuanID = 'SN') AND EXISTS (SELECT 1 FROM CK_GoodsStockByWarehouse S "
                       "WHERE S.GoodsID = A.GoodsID AND S.WarehouseID = :w) ORDER BY A.GoodsID"),
        {{QStringLiteral("t"), typeId}, {QStringLiteral("w"), warehouse()}});
    while (q.next())
        out.append({q.value(0).toString().trimmed(), q.value(1).toString()});
    return out;
}

// Searches with the warehouse in force now, so a warehouse changed in the settings window counts
// for the next search.
QList<FoundItem> CounterLogic::SearchItems(const QString& typed)
{
    return searchOrderItems(m_db, typed, warehouse());
}

// Fills the columns that do not depend on the item; AddNorItem, AddWatGoods and NewHandWrittenLine
// then add or replace the rest. The map is case-sensitive while SQL column names are not, so a
// column set again later must be spelt exactly as here, or the INSERT would name it twice.
QVariantMap CounterLogic::commonLine(Money quantity, const QString& give)
{
    const QDateTime now = m_ctx.clock().now();
    // A gift carries its whole quantity in GiveNumber. Two given units are billed as Price x (2 -
    // 2), which is 0.
    const bool gift = give == u"y";
    QVariantMap l;
    auto set = [&l](const char* column, const QVariant& v) { l.insert(QString::fromLatin1(column), v); };
    set("BuyItemLsh", NewGuidKey());
    set("KTSN", m_tag.KTSN);
    set("RoomDetailSN", m_tag.RoomDetailSN);
    set("RoomDetailName", m_tag.RoomDetailName);
    set("DiningRoomSN", m_tag.DiningRoomSN);
    set("YKSN", m_loadStamp);
    set("RiceMarketName", shiftName);
    set("DishCardSn", m_variant.seatText.isEmpty() ? seat : m_variant.seatText);
    set("HotelID", hotelId);
    set("MokuanID", kModule);
    set("Status", QStringLiteral("0"));
    set("isGive", gift ? QStringLiteral("y") : QStringLiteral("n"));
    set("GiveNumber", (gift ? quantity : Money()).toSqlValue());
    set("Memo", gift ? QStringLiteral("赠送") : QString());
    set("Number", quantity.toSqlValue());
    set("isMulDemo", QStringLiteral("n"));
    for (const char* c : {"isZFAudio", "isZFInform", "isZFPrint", "isShowOnCMP"})
        set(c, QStringLiteral("n"));
    set("isNeedRoom", QStringLiteral("y"));
    set("Operator", operatorName);
    set("BuyDishDate", now.toString(QStringLiteral("yyyy-MM-dd")));
    set("BuyDishTime", now.toString(QStringLiteral("HH:mm")));
    set("CheckoutDate", businessDate);
    set("BusinessDate", businessDate);
    set("CurPosName", machine);
    set("isWithOut", QStringLiteral("2"));
    set("isReBuyItem", QStringLiteral("0"));
    for (const char* c : {"isTransfer", "isBackup", "isTeaItem", "isCpOutBill", "isDlOutBill",
                          "isCpPrintEd", "isDlPrintEd", "isToGo", "isAddMemo", "IsSnack",
                          "isItemOfSet", "isCancel", "isTePrice", "isCheckOut", "isBindItem",
                          "isHideBill", "isInphase", "isCpbAudit", "isShiftRule", "isNeedWaiter",
                          "isTime", "WaiterQiZhongFlag", "isPopAlertFlg", "isWaiterPay"})
        set(c, QStringLiteral("n"));
    // Written as explicit zeros, so later sums and comparisons do not meet NULL in these columns.
    for (const char* c : {"CpPrintNumber", "DlPrintNumber", "DlGiveNumber", "RealChengBen",
                          "ShiftClockNumber", "RealTimeMuch", "JiCiNumber", "FeeMoney",
                          "WaiterPayMoney", "AgioMoney", "ItemCheckMoney", "DelayTimeMuch",
                          "OldPrice"})
        set(c, Money().toSqlValue());
    set("TimeMuch", 0);
    for (const char* c : {"DishMemo", "ParentBuyItemSN", "KeyAuditMemo", "KeyAuditOperator",
                          "WaiterPzTime", "SvrStartTime", "SvrEndTime", "NowShift", "OldShift",
                          "AdminCode", "AdminName", "WaiterCode", "WaiterName", "WaiterBanCiID",
                          "WaiterGroupID", "RoomID", "VipType", "SalerName", "SalerCode",
                          "WarehouseID"})
        set(c, QString());
    return l;
}

// Builds the INSERT from whatever columns the map holds: a first key AdminCode becomes column
// AdminCode with the value :p0, the next one takes :p1. Values are bound, but the keys go into the
// SQL text, so they must be column names fixed in the code.
void CounterLogic::insertLine(const QVariantMap& line)
{
    QStringList names, holders;
    Params values;
    for (auto it = line.cbegin(); it != line.cend(); ++it) {
        const QString holder = QStringLiteral("p%1").arg(names.size());
        names << it.key();
        holders << u':' + holder;
        values.insert(holder, it.value());
    }
    m_db.exec(QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                  .arg(names.join(u", "), holders.join(u", ")),
              values);
    lastLineKey = line.value(QStringLiteral("BuyItemLsh")).toString();
    // Noted for printLoad() at release. This happens before the caller commits, which is why
    // printLoad() tolerates a key without a row.
    m_loadKeys.append(lastLineKey);
}

// Copies an active item into a new line at the price of its module row. Returns false, writing
// nothing, without a tag, for a quantity of 0 or less, or when the item is stopped or has no row
// for the module. It opens no transaction; AddItem() provides it.
bool CounterLogic::AddNorItem(const QString& id, Money quantity, const QString& give)
{
    if (m_tag.isEmpty() || quantity <= Money())
        return false;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT A.DishSN, A.DishName, A.DishTypeSN, A.DishTypeName, A.UnitID, "
                       "A.Chengben, B.Price, A.isCanCleft, B.ReportTypeID, B.isGive, B.isCpPrint, "
                       "B.isDlPrint, B.ProducePartID, B.DlProducePartID, B.isGifts, B.isEpiboly, "
                       "B.isServerMoney, B.LowerAgioRate, B.isJoinLowerXF, B.isAgio, B.AgioRate, "
                       "B.isPriceByUnit, B.isMarketPrice, B.isSaleTc, B.SaleTcMoney, "
                       "B.QxkAgioCode, B.isAttachFee, B.isJiFen, B.isMulDemo, B.isBindItem "
                       "FROM CY_DishDetail A JOIN CY_DishDetailOfMokuanID B ON B.DishSN = "
                       "A.DishSN AND B.MokuanID = 'SN' WHERE A.DishSN = :c AND A.isInSN = 'y' "
                       "AND A.isStop = 'n' ORDER BY B.HotelID LIMIT 1"),
        {{QStringLiteral("c"), id}});
    // Priced from the module row: the catalogue row's own price is not kept up by the item
    // settings and would bill every item at 0.
    if (!q.next())
        return false;
    const QVariantMap it = rowOf(q);
    q.finish();
    // Recorded for ApplyBoundItems(), which runs after the line is written and needs the item's
    // code and kind.
    m_bind = {flag(it.value(QStringLiteral("isbinditem"))), id, QStringLiteral("NOR")};
    QVariantMap l = commonLine(quantity, give);
    const bool agio = flag(it.value(QStringLiteral("isagio"))) == u"y";
    l.insert(QStringLiteral("DishSN"), text(it, "DishSN"));
    l.insert(QStringLiteral("DishName"), text(it, "DishName"));
    l.insert(QStringLiteral("DishTypeSN"), text(it, "DishTypeSN"));
    l.insert(QStringLiteral("DishTypeName"), text(it, "DishTypeName"));
    l.insert(QStringLiteral("ReportTypeID"), text(it, "ReportTypeID"));
    l.insert(QStringLiteral("DishTypeFlag"), QStringLiteral("NOR"));
    l.insert(QStringLiteral("isCanGive"), flag(it.value(QStringLiteral("isgive"))));
    for (const char* c : {"isCpPrint", "isDlPrint", "isGifts", "isEpiboly", "isServerMoney",
                          "isCanCleft", "isJoinLowerXF", "isSaleTc", "isAttachFee"})
        l.insert(QString::fromLatin1(c), flag(it.value(QString::fromLatin1(c).toLower())));
    l.insert(QStringLiteral("IsMarketPrice"), flag(it.value(QStringLiteral("ismarketprice"))));
    l.insert(QStringLiteral("isJiFen"), flag(it.value(QStringLiteral("isjifen"))));
    l.insert(QStringLiteral("ProducePartID"), text(it, "ProducePartID"));
    l.insert(QStringLiteral("DlProducePartID"), text(it, "DlProducePartID"));
    l.insert(QStringLiteral("LowerAgioRate"), money(it, "LowerAgioRate").toSqlValue());
    l.insert(QStringLiteral("IsAgio"), agio ? QStringLiteral("y") : QStringLiteral("n"));
    // The stored rate counts only for an item open to discount; any other gets 1, so the total
    // formula leaves its price whole.
    l.insert(QStringLiteral("AgioRate"),
             (agio ? money(it, "AgioRate") : Money::fromInt(1)).toSqlValue());
    l.insert(QStringLiteral("ChengBen"), money(it, "Chengben").toSqlValue());
    l.insert(QStringLiteral("UnitID"), text(it, "UnitID"));
    l.insert(QStringLiteral("isMulPrice"), flag(it.value(QStringLiteral("ispricebyunit"))));
    l.insert(QStringLiteral("Price"), money(it, "Price").toSqlValue());
    l.insert(QStringLiteral("SaleTcMoney"), money(it, "SaleTcMoney").toSqlValue());
    l.insert(QStringLiteral("QxkAgioCode"), text(it, "QxkAgioCode"));
    insertLine(l);
    // Asks for notes only where both the variant and the item allow them.
    lastLineWantsNotes = m_variant.notes && flag(it.value(QStringLiteral("ismuldemo"))) == u"y";
    return true;
}

// The counterpart of AddNorItem() for stocked goods, writing the same columns. The good must have
// a stock row in the current warehouse and a price row for the variant's goodsPriceModule; if
// either is lacking, the joins return nothing and the result is false.
bool CounterLogic::AddWatGoods(const QString& id, Money quantity, const QString& give)
{
    if (m_tag.isEmpty() || quantity <= Money())
        return false;
    // Read once, so the warehouse that was checked for the good is also the one written to the
    // line.
    const QString wh = warehouse();
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT A.GoodsID, A.GoodsName, A.GoodsTypeID, A.GoodsTypeName, A.UnitID, "
                       "A.ChengBen, A.isCanCleft, P.Price, P.isGive, P.ReportTypeID, P.isCpPrint, "
                       "P.isDlPrint, P.ProducePartID, P.DlProducePartID, P.isGifts, P.isEpiboly, "
                       "P.isServerMoney, P.LowerAgioRate, P.isJoinLowerXF, P.IsAgio, "
                       "P.AgioRate, P.IsMarketPrice, P.isSaleTc, P.SaleTcMoney, P.QxkAgioCode, "
                       "P.isAttachFee, P.isJiFen, P.isBindItem FROM CK_Goods A JOIN "
                       "CK_GoodsStockByWarehouse S ON S.GoodsID = A.GoodsID AND S.WarehouseID "
                       "= :w JOIN CK_WaterPrice P ON P.GoodsID = A.GoodsID AND P.MokuanID = :m "
                       "WHERE A.GoodsID = :c AND A.isWater = 'y' AND A.isInSN = 'y' AND "
                       "A.isStop = 'n' ORDER BY P.HotelID LIMIT 1"),
        {{QStringLiteral("c"), id},
         {QStringLiteral("w"), wh},
         {QStringLiteral("m"), m_variant.goodsPriceModule}});
    if (!q.next())
        return false;
    const QVariantMap it = rowOf(q);
    q.finish();
    m_bind = {flag(it.value(QStringLiteral("isbinditem"))), id, QStringLiteral("WAT")};
    QVariantMap l = commonLine(quantity, give);
    const bool agio = flag(it.value(QStringLiteral("isagio"))) == u"y";
    l.insert(QStringLiteral("DishSN"), text(it, "GoodsID"));
    l.insert(QStringLiteral("DishName"), text(it, "GoodsName"));
    l.insert(QStringLiteral("DishTypeSN"), text(it, "GoodsTypeID"));
    l.insert(QStringLiteral("DishTypeName"), text(it, "GoodsTypeName"));
    l.insert(QStringLiteral("ReportTypeID"), text(it, "ReportTypeID"));
    l.insert(QStringLiteral("DishTypeFlag"), QStringLiteral("WAT"));
    l.insert(QStringLiteral("isCanGive"), flag(it.value(QStringLiteral("isgive"))));
    for (const char* c : {"isCpPrint", "isDlPrint", "isGifts", "isEpiboly", "isServerMoney",
                          "isCanCleft", "isJoinLowerXF", "isSaleTc", "isAttachFee"})
        l.insert(QString::fromLatin1(c), flag(it.value(QString::fromLatin1(c).toLower())));
    l.insert(QStringLiteral("IsMarketPrice"), flag(it.value(QStringLiteral("ismarketprice"))));
    l.insert(QStringLiteral("isJiFen"), flag(it.value(QStringLiteral("isjifen"))));
    l.insert(QStringLiteral("ProducePartID"), text(it, "ProducePartID"));
    l.insert(QStringLiteral("DlProducePartID"), text(it, "DlProducePartID"));
    // Replaces the blank from commonLine(); an item line keeps the blank.
    l.insert(QStringLiteral("WarehouseID"), wh);
    l.insert(QStringLiteral("LowerAgioRate"), money(it, "LowerAgioRate").toSqlValue());
    l.insert(QStringLiteral("IsAgio"), agio ? QStringLiteral("y") : QStringLiteral("n"));
    l.insert(QStringLiteral("AgioRate"),
             (agio ? money(it, "AgioRate") : Money::fromInt(1)).toSqlValue());
    l.insert(QStringLiteral("ChengBen"), money(it, "ChengBen").toSqlValue());
    l.insert(QStringLiteral("UnitID"), text(it, "UnitID"));
    l.insert(QStringLiteral("isMulPrice"), QStringLiteral("n"));
    l.insert(QStringLiteral("Price"), money(it, "Price").toSqlValue());
    l.insert(QStringLiteral("SaleTcMoney"), money(it, "SaleTcMoney").toSqlValue());
    l.insert(QStringLiteral("QxkAgioCode"), text(it, "QxkAgioCode"));
    insertLine(l);
    // Reset here because the flag may still be set from an earlier item.
    lastLineWantsNotes = false;
    return true;
}

// Adds the lines tied to the item just added, as gifts or as sales. A bound row with Give, WAT and
// 2 becomes AddWatGoods(id, 2, "y"), a line of two units billed at 0. Runs inside the transaction
// of AddItem(), so the item and its bound lines are stored together.
void CounterLogic::ApplyBoundItems()
{
    // Copied and cleared first, because the add calls below overwrite m_bind with the flags of the
    // bound items.
    const Bind b = m_bind;
    m_bind = {};
    if (b.flag != u"y")
        return;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT BindItemID, BindItemTypeFlag, BindNumber, BindOpFlag FROM "
                       "CY_ItemBindDetail WHERE ItemCode = :c AND ItemTypeFlag = :k AND MokuanID "
                       "= (SELECT MokuanID FROM CY_Config WHERE MokuanID = 'SN') ORDER BY BindLsh"),
        {{QStringLiteral("c"), b.code}, {QStringLiteral("k"), b.kind}});
    struct Row {
        QString id, kind, op;
        Money number;
    };
    // All rows are read and the query finished before the first insert, as the add calls run their
    // own statements on the same database.
    QList<Row> rows;
    while (q.next())
        rows.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                     q.value(3).toString().trimmed(), Money::fromVariant(q.value(2))});
    q.finish();
    for (const Row& r : rows) {
        // An operation other than Give or Sale is passed over, and so is an unknown kind further
        // down. A bound item that cannot be sold returns false from its add call and does not stop
        // the others.
        if (r.op != u"Give" && r.op != u"Sale")
            continue;
        const QString give = r.op == u"Give" ? QStringLiteral("y") : QStringLiteral("n");
        if (r.kind == u"NOR")
            AddNorItem(r.id, r.number, give);
        else if (r.kind == u"WAT")
            AddWatGoods(r.id, r.number, give);
    }
    // One level only: what the bound lines set is dropped.
    m_bind = {};
}

// Adds one unit of a good (WAT) or of an item (any other kind), together with what is bound to it,
// in a single transaction. A false return comes before the commit; true means the lines are stored
// and the list is reloaded.
bool CounterLogic::AddItem(const QString& kind, const QString& id)
{
    notesKey.clear();
    Db::Transaction tx(m_db);
    // holdBill() throws for an empty tag. Skipping it lets the add call below refuse instead, so
    // the caller gets false and not a message about another station.
    if (!m_tag.isEmpty())
        holdBill();
    const bool added = kind == u"WAT" ? AddWatGoods(id, Money::fromInt(1), QStringLiteral("n"))
                                      : AddNorItem(id, Money::fromInt(1), QStringLiteral("n"));
    if (!added)
        return false;
    // Taken before the bound items go in, since their inserts replace lastLineKey and
    // lastLineWantsNotes.
    if (lastLineWantsNotes)
        notesKey = lastLineKey;
    ApplyBoundItems();
    tx.commit();
    LoadCurrentLines();
    return true;
}

// Has to run inside the caller's open transaction, before the lines are touched: the row lock
// taken by the UPDATE lasts until that transaction ends. The row must still be open and locked
// under this station's name; otherwise BillMovedOn is thrown.
void CounterLogic::holdBill()
{
    // Written, not only read: a settlement or an unlock at another station either waits
    // for this transaction or has moved the tag on already, and then no row qualifies.
    if (m_tag.isEmpty() ||
        m_db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y' WHERE KTSN = :k AND "
                                 "RoomDetailSN = :r AND MokuanID = 'SN' AND isCancel = 'n' AND "
                                 "isCheckout = 'n' AND isLock = 'y' AND LockPosName = :st"),
                  {{QStringLiteral("k"), m_tag.KTSN},
                   {QStringLiteral("r"), m_tag.RoomDetailSN},
                   {QStringLiteral("st"), m_lock.station()}}) == 0)
        throw BillMovedOn();
}

// Changes one line of the current bill and insists that exactly one row matched, so a line
// cancelled or settled meanwhile raises BillMovedOn. The extra condition in relied must start with
// " AND". The names lk and lt are taken, so callers must not use them for their own values.
void CounterLogic::updateLine(const QString& key, const QString& sets, QVariantMap p,
                              const QString& relied)
{
    holdBill();
    p.insert(QStringLiteral("lk"), key);
    p.insert(QStringLiteral("lt"), m_tag.KTSN);
    if (m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET %1 WHERE BuyItemLsh = :lk AND KTSN = :lt "
                                 "AND isCancel = 'n' AND isCheckOut = 'n'%2")
                      .arg(sets, relied),
                  p) != 1)
        throw BillMovedOn();
}

// Sets a line's quantity from typed text. "2.5" is stored as 2.5; "abc", "0" and "-1" return
// false, as does a key that is not loaded. Amounts too large for the books throw MoneyOutOfRange.
bool CounterLogic::ChangeQuantity(const QString& key, const QString& typed)
{
    // Checked before parsing, so a number that is too large gets its own message and is not taken
    // for a typing error.
    if (Money::isBeyondRange(typed))
        throw MoneyOutOfRange();
    bool ok = false;
    const Money q = Money::fromString(typed.trimmed(), &ok);
    if (!ok || q <= Money())
        return false;
    const int i = lineIndex(key);
    if (i < 0)
        return false;
    // The line's money must fit the books as well as its quantity.
    if (!MoneyRangeRefusal(q, money(lines[i], "Price")).isEmpty())
        throw MoneyOutOfRange();
    // Read from the loaded list and then tested again in the UPDATE through :g. If another station
    // made the line a gift meanwhile, no row matches and the change is refused, so Number and
    // GiveNumber do not drift apart.
    const bool gift = text(lines[i], "isGive") == u"y";
    Db::Transaction tx(m_db);
    // The gift number follows only while the line is the gift it was read as.
    updateLine(
        key,
        QStringLiteral("Number = :n%1").arg(gift ? QStringLiteral(", GiveNumber = :n") : QString()),
        {{QStringLiteral("n"), q.toSqlValue()},
         {QStringLiteral("g"), gift ? QStringLiteral("y") : QStringLiteral("n")}},
        QStringLiteral(" AND COALESCE(isGive, 'n') = :g"));
    tx.commit();
    LoadCurrentLines();
    return true;
}

// Stores the price handed in as the unit price. The total follows from the stored line, since
// RefreshHandTotals() sums from the database.
void CounterLogic::ChangePrice(const QString& key, Money price)
{
    Db::Transaction tx(m_db);
    updateLine(key, QStringLiteral("Price = :p"), {{QStringLiteral("p"), price.toSqlValue()}});
    tx.commit();
    LoadCurrentLines();
}

// Turns a line into a gift under an approver's name. A text comes back when the day's limit
// refuses it; an empty one means the line was given or its key is not loaded. A line that is
// already a gift fails the last condition and raises BillMovedOn.
QString CounterLogic::GiveLine(const QString& key, const QString& approver, const QString& reason)
{
    const int i = lineIndex(key);
    if (i < 0)
        return {};
    const QString memo = text(lines[i], "Memo");
    Db::Transaction tx(m_db);
    // Taken before the account row, so the bill comes first and the approver's account second.
    holdBill();
    // The approver's gifts of the day are counted with the account taken, so two counters
    // giving under one approver cannot both pass the limit.
    m_db.lockRows(
        QStringLiteral("SELECT OpLsh FROM Sys_Account WHERE EmployeName = :n ORDER BY OpLsh"),
        {{QStringLiteral("n"), approver}});
    // Priced as stored now, not as the grid last showed it.
    QSqlQuery q =
        m_db.query(QStringLiteral("SELECT Price, Number FROM CY_BuyDish WHERE BuyItemLsh = :k"),
                   {{QStringLiteral("k"), key}});
    if (!q.next())
        throw BillMovedOn();
    // The whole line counts against the limit: two units at 30 weigh 60.
    const Money amount = Money::fromVariant(q.value(0)).times(Money::fromVariant(q.value(1)));
    q.finish();
    // Leaves without a commit, so the refusal stores nothing and the account row is free again.
    if (IsOverGiveLimit(m_ctx, businessDate, approver, amount))
        return QStringLiteral("大于日赠送额度,不能操作!");
    // Setting GiveNumber to Number takes the units out of the bill, and AgioRate returns to 1. An
    // existing memo is kept and the gift mark added after a semicolon.
    updateLine(key,
               QStringLiteral("Memo = :m, KeyAuditOperator = :a, KeyAuditMemo = :r, Status = '1', "
                              "isGive = 'y', AgioRate = 1, GiveNumber = Number"),
               {{QStringLiteral("m"),
                 memo.isEmpty() ? QStringLiteral("赠送") : memo + QStringLiteral(";赠送")},
                {QStringLiteral("a"), approver},
                {QStringLiteral("r"), reason}},
               QStringLiteral(" AND COALESCE(isGive, 'n') <> 'y'"));
    // The members of a set are rows of their own, linked by ParentBuyItemSN, and must become gifts
    // with it. They are not in the grid, so they are changed here directly.
    if (text(lines[i], "DishTypeFlag") == u"SET")
        m_db.exec(QStringLiteral("UPDATE CY_BuyDish SET GiveNumber = Number, isGive = 'y', "
                                 "isCanGive = 'y' WHERE KTSN = :t AND ParentBuyItemSN = :k AND "
                                 "isItemOfSet = 'y'"),
                  {{QStringLiteral("t"), m_tag.KTSN}, {QStringLiteral("k"), key}});
    tx.commit();
    LoadCurrentLines();
    return {};
}

// Also puts the current operator on the line, in place of the one who entered it.
void CounterLogic::SetSaler(const QString& key, const QString& saler)
{
    Db::Transaction tx(m_db);
    updateLine(key, QStringLiteral("SalerName = :s, Operator = :o"),
               {{QStringLiteral("s"), saler}, {QStringLiteral("o"), operatorName}});
    tx.commit();
    LoadCurrentLines();
}

// Moves the whole bill to a seat: the three tables are changed by KTSN, so other tags on the same
// bill follow. Returns false without a tag.
bool CounterLogic::SetSeat(const QString& seatNumber)
{
    if (m_tag.isEmpty())
        return false;
    const Params p{{QStringLiteral("s"), seatNumber}, {QStringLiteral("k"), m_tag.KTSN}};
    Db::Transaction tx(m_db);
    holdBill();
    for (const char* table : {"CY_OpenDisk", "CY_BuyDish", "CY_CheckOut"})
        m_db.exec(QStringLiteral("UPDATE %1 SET DishCardSn = :s WHERE KTSN = :k")
                      .arg(QLatin1String(table)),
                  p);
    tx.commit();
    // Remembered only after the commit, so a failed change leaves later lines on the old seat.
    // commonLine() writes it to new lines where the variant has no seat text of its own.
    seat = seatNumber;
    LoadCurrentLines();
    return true;
}

// Prepares a hand-written line of one unit at price 0 for the caller to complete; nothing is
// stored until WriteLine(). Its key and time are drawn here, so each line needs a fresh map.
QVariantMap CounterLogic::NewHandWrittenLine()
{
    QVariantMap l = commonLine(Money::fromInt(1), QStringLiteral("n"));
    // Removed columns are not named in the INSERT, so the table's own defaults fill them.
    l.remove(QStringLiteral("Memo"));
    l.remove(QStringLiteral("OldPrice"));
    l.remove(QStringLiteral("SalerCode"));
    l.insert(QStringLiteral("DishSN"), QStringLiteral("手写单"));
    l.insert(QStringLiteral("DishName"), QStringLiteral("手写单"));
    l.insert(QStringLiteral("DishTypeSN"), QStringLiteral("HandWrite"));
    l.insert(QStringLiteral("DishTypeName"), QStringLiteral("手写单类"));
    l.insert(QStringLiteral("ReportTypeID"), QStringLiteral("HandWrite"));
    l.insert(QStringLiteral("DishTypeFlag"), QStringLiteral("NOR"));
    l.insert(QStringLiteral("isCanGive"), QStringLiteral("y"));
    l.insert(QStringLiteral("isCpPrint"), QStringLiteral("y"));
    l.insert(QStringLiteral("isDlPrint"), QStringLiteral("n"));
    l.insert(QStringLiteral("ProducePartID"), QStringLiteral("HandWrite"));
    l.insert(QStringLiteral("DlProducePartID"), QString());
    for (const char* c : {"isGifts", "isEpiboly", "isServerMoney", "isCanCleft", "IsAgio",
                          "isMulPrice", "isSaleTc"})
        l.insert(QString::fromLatin1(c), QStringLiteral("n"));
    l.insert(QStringLiteral("LowerAgioRate"), Money().toSqlValue());
    l.insert(QStringLiteral("isJoinLowerXF"), QStringLiteral("y"));
    l.insert(QStringLiteral("AgioRate"), Money::fromInt(1).toSqlValue());
    l.insert(QStringLiteral("ChengBen"), Money().toSqlValue());
    l.insert(QStringLiteral("UnitID"), QStringLiteral("份"));
    l.insert(QStringLiteral("Price"), Money().toSqlValue());
    l.insert(QStringLiteral("IsMarketPrice"), QStringLiteral("y"));
    l.insert(QStringLiteral("SaleTcMoney"), Money().toSqlValue());
    l.insert(QStringLiteral("QxkAgioCode"), QString());
    l.insert(QStringLiteral("isJiFen"), QStringLiteral("y"));
    // Replaces the "n" that commonLine() gave these five, under the same spelling, so each column
    // still appears once.
    for (const char* c : {"isMulDemo", "isZFAudio", "isZFInform", "isZFPrint", "isShowOnCMP"})
        l.insert(QString::fromLatin1(c), QStringLiteral("y"));
    l.insert(QStringLiteral("isNeedRoom"), QStringLiteral("n"));
    return l;
}

// Stores a line prepared by NewHandWrittenLine(). It is inserted as it stands, with the keys of
// the map as columns, and insertLine() notes its key, so it joins the tickets printed at release.
void CounterLogic::WriteLine(QVariantMap line)
{
    Db::Transaction tx(m_db);
    holdBill();
    insertLine(line);
    tx.commit();
    LoadCurrentLines();
}

} // namespace korvane
