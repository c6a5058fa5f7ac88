/*
 * Loads the bill under ktsn into the datasets, computes its totals and prepares its printed form.
 * The reload method runs the steps in a fixed order: tags, pricing of the timed lines, totals,
 * then the head row. The totals are summed from the database, so the pricing has to be written
 * before them. PrepareCheckoutBill works on what a reload has left behind, namely the open
 * datasets, the tag texts, the sums and the totals.
 */
#include "CheckoutLogic.h"
#include "frontdesk/shell/LocalConfigLogic.h"

#include "TimeItemPricing.h"
#include "app/AppContext.h"
#include "foundation/report/ReportTemplate.h"
#include "services/DataServices.h"

#include <QDir>
#include <QMutex>
#include <QSet>
#include <QFileInfo>

namespace korvane {

namespace {

// The folder under ReportFile that templatePath falls back to.
const QString kDefaultBillFolder = QStringLiteral("CY");

} // namespace

// Accepts one plain folder name. "80mm" passes, while "a/b", "C:" and "a..b" fail. An empty name
// fails too, which is how templatePath reaches the default folder when nothing is set.
bool IsPlainFolderName(const QString& name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20)
            return false;
    return !name.contains(QStringLiteral(".."));
}

// The datasets get the branch database here, because the load methods open them without naming a
// connection.
CheckoutLogic::CheckoutLogic(AppContext& ctx, Dataset& qryHand, Dataset& qryBuyItem,
                             Dataset& qryCheckDetail, Dataset& qryRent, Dataset& qryCheck)
    : m_ctx(ctx), m_hand(qryHand), m_lines(qryBuyItem), m_payments(qryCheckDetail), m_rent(qryRent),
      m_head(qryCheck), m_lock(ctx.branch(), ctx.clock(), ctx.machineName())
{
    for (Dataset* d : {&m_hand, &m_lines, &m_payments, &m_rent, &m_head})
        d->setDb(&ctx.branch());
}

// Gathers the texts of the bill's tags that aren't cancelled. Tags T1 and T2 in hall A with 2 and
// 3 persons give tags "T1;T2", halls "A;A" and persons 5. Halls are repeated on purpose of
// position: the nth hall belongs to the nth tag. The sort order makes the first row the earliest
// opening, and openTime and opener come from it.
void CheckoutLogic::LoadBillTags()
{
    m_hand.open(QStringLiteral("SELECT YKSN, RoomDetailSN, RoomDetailName, isInphase, "
                               "DiningRoomSN, RealDate, OpenTime, OpenRoomer, PersonNum, Status "
                               "FROM CY_OpenDisk WHERE isCancel = 'n' AND MokuanID = 'SN' AND KTSN "
                               "= :k ORDER BY RealDate, OpenTime, YKSN"),
                {{QStringLiteral("k"), ktsn}});
    // Cleared before the loop so that a bill without tags keeps nothing from an earlier load, and
    // so that persons, a running sum, starts from 0.
    halls.clear();
    tags.clear();
    openTime.clear();
    opener.clear();
    persons = 0;
    for (int r = 0; r < m_hand.rowCount(); ++r) {
        const QString hall = m_hand.valueAt(r, QStringLiteral("DiningRoomSN")).toString();
        const QString t = m_hand.valueAt(r, QStringLiteral("RoomDetailSN")).toString();
        // The row number decides, not whether the text is still empty. A first tag without a hall
        // followed by one in B gives ";B", which keeps halls and tags in step.
        if (r == 0) {
            halls = hall;
            tags = t;
            openTime = m_hand.valueAt(r, QStringLiteral("RealDate")).toString() + u' ' +
                       m_hand.valueAt(r, QStringLiteral("OpenTime")).toString();
            opener = m_hand.valueAt(r, QStringLiteral("OpenRoomer")).toString();
        } else {
            halls += u';' + hall;
            tags += u';' + t;
        }
        persons += m_hand.valueAt(r, QStringLiteral("PersonNum")).toInt();
    }
    if (m_hand.rowCount() > 0)
        m_hand.first();
}

// Charges the timed lines first, then opens the lines, payments and rentals. A charge that fails
// doesn't stop the loading; its message is returned, and the same message from several lines
// appears once.
QStringList CheckoutLogic::PriceBillLines()
{
    Db& db = m_ctx.branch();
    QStringList faults;
    // The lines, their rules and bands are read once for all; the changed lines are
    // written together.
    TimeItemPricing pricing(db);
    QList<TimedBillLine> timed = pricing.readBillLines(ktsn);
    QList<TimedBillLine> open;
    QList<std::pair<QString, QString>> ends;
    // Settled lines are left out, so their charge isn't worked out again. The lists open and ends
    // grow together: entry i of ends is the end time of entry i of open.
    for (const TimedBillLine& t : std::as_const(timed)) {
        if (t.line.checkedOut)
            continue;
        QString endDate = t.stopDate, endTime = t.stopTime;
        // A line counts as stopped only when it has both a stop date and a stop time. With either
        // one missing it is charged up to the billing end.
        if (endDate.isEmpty() || endTime.isEmpty()) {
            // The clock is read once, at the first running line, and the value is kept while
            // billingEndDate is filled. Lines still running are therefore charged to the same
            // minute, also on later reloads. Code that sets or clears the date must do the same
            // with the time, since only the date is tested.
            if (billingEndDate.isEmpty()) {
                const QDateTime now = m_ctx.clock().now();
                billingEndDate = now.date().toString(QStringLiteral("yyyy-MM-dd"));
                billingEndTime = now.time().toString(QStringLiteral("HH:mm"));
            }
            endDate = billingEndDate;
            endTime = billingEndTime;
        }
        open << t;
        ends.append({endDate, endTime});
    }
    for (const TimeCharge& charge : pricing.CalcTimeItemsMoney(open, ends))
        if (!charge.ok && !faults.contains(charge.message))
            faults << charge.message;
    // Opened after the charging, so that the rows show the amounts just written. Items belonging
    // to a set are left out.
    m_lines.open(
        QStringLiteral(
            "SELECT BuyItemLsh, KTSN, RoomDetailSN, isGive, DishSN, DishName, UnitID, Number, "
            "Price, AgioRate, WaiterCode, WaiterName, FeeMoney, SvrStartTime, "
            "SvrEndTime, SalerName, BuyDishTime, Operator, DishTypeFlag, GiveNumber, "
            "ItemCheckMoney, isMulPrice FROM CY_BuyDish WHERE KTSN = :k AND isCancel = "
            "'n' AND isItemOfSet = 'n' ORDER BY RoomDetailSN, ShowOrder, BuyItemLsh"),
        {{QStringLiteral("k"), ktsn}});
    m_payments.open(QStringLiteral("SELECT CheckOutDetailID, RoomDetailSN, CheckTypeName, "
                                   "RealMoney, ToRmbRate, CheckoutTime, YSDH, RiceMarketName, "
                                   "Operator, CurPosName, Memo FROM CY_CheckOutDetail WHERE KTSN = "
                                   ":k ORDER BY RoomDetailSN, CheckoutTime, CheckOutDetailID"),
                    {{QStringLiteral("k"), ktsn}});
    m_rent.open(QStringLiteral("SELECT JcDh, Status, RoomID, BiaoQianLabel, GoodsName, WpJiaZhi, "
                               "ZhuJieFY, OutAuditor, OutCreateDate, PeiChangFY, InAuditor, "
                               "InCreateDate, DelOperator, DelDateTime FROM KF_FwWpInOut WHERE "
                               "KTSN = :k ORDER BY JcDh"),
                {{QStringLiteral("k"), ktsn}});
    return faults;
}

// Resets the provisional mark, because the dataset now holds stored rows or none at all.
void CheckoutLogic::loadBillHead()
{
    m_head.open(QStringLiteral("SELECT * FROM CY_CheckOut WHERE KTSN = :k ORDER BY CKSN"),
                {{QStringLiteral("k"), ktsn}});
    m_headProvisional = false;
}

// Nothing is repriced here. The sums are what the database holds at this moment, so a changed
// timed line needs PriceBillLines first.
void CheckoutLogic::computeTotals()
{
    sums = SumBillLines(m_ctx.branch(), ktsn);
    totals =
        ComputeBillTotals(sums, inputs, RoundingModeSetting(m_ctx.branch(), m_ctx.moduleCode()));
}

// The faults are handed back only after the totals and the head are loaded, so the caller has a
// full bill to show even when a line couldn't be priced.
QStringList CheckoutLogic::reload()
{
    LoadBillTags();
    const QStringList faults = PriceBillLines();
    computeTotals();
    loadBillHead();
    return faults;
}

bool CheckoutLogic::holdBill()
{
    return m_lock.take(ktsn);
}

// Releases whatever ktsn holds now, so it has to be called before ktsn is changed to another bill.
// Without a ktsn it does nothing.
void CheckoutLogic::releaseBill()
{
    if (!ktsn.isEmpty())
        m_lock.release(ktsn);
}

QString CheckoutLogic::localSetting(const QString& column)
{
    return MachineSetting(m_ctx.branch(), m_ctx.machineName(), m_ctx.moduleCode(), column);
}

// With the setting "80mm", the file is looked for in ReportFile/80mm and, if it isn't there, taken
// from ReportFile/CY. The default path is returned without checking that the file exists.
QString CheckoutLogic::templatePath(const QString& templateName)
{
    const QDir reports(m_ctx.programFile(QStringLiteral("ReportFile")));
    const QString file = templateName + QStringLiteral(".kvr");
    const QString folder = localSetting(QStringLiteral("ReportFormat"));
    if (IsPlainFolderName(folder) && QFileInfo::exists(reports.filePath(folder + u'/' + file)))
        return reports.filePath(folder + u'/' + file);
    // Paper widths without a layout of their own print the default one: a setting, not a
    // failure, so it is said once per start rather than at every checkout.
    static QMutex saidLock;
    // Shared by all instances, hence the mutex. The key is folder plus file, so a folder lacking
    // two templates is reported once for each. An empty setting is not reported.
    static QSet<QString> said;
    const QString what = folder + u'/' + file;
    if (!folder.isEmpty()) {
        QMutexLocker locker(&saidLock);
        if (!said.contains(what)) {
            said.insert(what);
            qInfo("bill template folder \"%s\" has no %s; the %s layout is used",
                  qPrintable(folder), qPrintable(file), qPrintable(kDefaultBillFolder));
        }
    }
    return reports.filePath(kDefaultBillFolder + u'/' + file);
}

QString CheckoutLogic::billTemplateName()
{
    const QString byGroup =
        m_ctx.branch()
            .scalar(QStringLiteral("SELECT isPrintByGroup FROM CY_Config WHERE MokuanID = :m"),
                    {{QStringLiteral("m"), m_ctx.moduleCode()}})
            .toString();
    const int count = m_ctx.branch()
                          .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k "
                                                 "AND isCancel = 'n' AND MokuanID = 'SN'"),
                                  {{QStringLiteral("k"), ktsn}})
                          .toInt();
    // The grouped layout needs both the setting and at least two open tags; a bill with a single
    // tag prints the plain layout even when the setting is "y".
    return byGroup == u"y" && count > 1 ? QStringLiteral("BamCheckoutBillGroup")
                                        : QStringLiteral("BamCheckoutBill");
}

// The names are those the bill templates use for their data. The datasets are passed by pointer,
// so they must stay open and unchanged until the report is prepared.
report::ReportData CheckoutLogic::reportData() const
{
    report::ReportData data;
    data.add(QStringLiteral("frDbBuyItem"), &m_lines);
    data.add(QStringLiteral("frDbCheck"), &m_head);
    data.add(QStringLiteral("frDbCheckDetail"), &m_payments);
    if (m_ctx.hasDataModules())
        data.add(QStringLiteral("frDbSystem"), &m_ctx.cyDm().qrySys_System);
    data.now = m_ctx.clock().now();
    return data;
}

report::PreparedReport CheckoutLogic::PrepareCheckoutBill(QString* usedTemplate)
{
    const QString path = templatePath(billTemplateName());
    // Filled before the template is loaded, so the caller learns the path even when loading fails.
    if (usedTemplate)
        *usedTemplate = path;
    QString error;
    const report::ReportTemplate tpl = report::loadTemplateFile(path, &error);
    if (!error.isEmpty())
        qCWarning(lcKorvaneError, "bill template %s: %s", qPrintable(path), qPrintable(error));
    if (m_ctx.hasDataModules() && !m_ctx.cyDm().qrySys_System.isOpen())
        m_ctx.cyDm().qrySys_System.open();
    // The mark matters on a second provisional print. The made-up row is not empty, so without the
    // mark it would be taken for a stored head and the old totals printed again.
    if (!m_head.isOpen() || m_head.isEmpty() || m_headProvisional) {
        // A bill never settled has no head row: the provisional bill shows the panel.
        const QDateTime now = m_ctx.clock().now();
        // CheckoutDate follows the business date, while XFDateTime takes the calendar date. At
        // 00:30 on the 2nd, with the business date still on the 1st, the bill shows the 1st and
        // the 2nd.
        const QString day =
            businessDate.isEmpty() ? now.toString(QStringLiteral("yyyy-MM-dd")) : businessDate;
        // Builds one row under the head's column names, so the same template serves settled and
        // provisional bills. The values are passed as text, money already formatted to two
        // decimals. The row stays in m_head until loadBillHead runs again.
        m_head.open(QStringLiteral(
                        "SELECT CAST(:k AS VARCHAR(32)) AS KTSN, CAST('' AS VARCHAR(32)) AS CKSN, "
                        "CAST('' AS VARCHAR(32)) AS RiceMarketName, CAST('' AS VARCHAR(50)) AS "
                        "CheckTypeName, CAST('' AS VARCHAR(10)) AS CheckOutTimes, "
                        "CAST(:tags AS VARCHAR(200)) AS "
                        "RoomDetailSN, CAST(:open AS VARCHAR(16)) AS OpenDeskTime, CAST(:opener AS "
                        "VARCHAR(50)) AS OpenRoomer, CAST(:item AS VARCHAR(32)) AS ItemMoney, "
                        "CAST(:server AS VARCHAR(32)) AS ServerMoney, CAST(:append AS VARCHAR(32)) "
                        "AS AppendMoney, CAST(:zs AS VARCHAR(32)) AS AgioZsSumMoney, CAST(:sum AS "
                        "VARCHAR(32)) AS SumMoney, CAST(:real AS VARCHAR(32)) AS RealMoney, "
                        "CAST('0' AS VARCHAR(32)) AS ReturnMoney, "
                        "CAST(:date AS VARCHAR(10)) AS CheckoutDate, CAST(:calendar AS "
                        "VARCHAR(10)) AS XFDateTime, CAST(:time AS VARCHAR(5)) AS "
                        "CheckoutTime, CAST(:op AS VARCHAR(50)) AS Operator, CAST(:persons AS "
                        "VARCHAR(10)) AS PersonNumber"),
                    {{QStringLiteral("k"), ktsn},
                     {QStringLiteral("tags"), tags},
                     {QStringLiteral("open"), openTime},
                     {QStringLiteral("opener"), opener},
                     {QStringLiteral("item"), sums.itemMoney.toString(2)},
                     {QStringLiteral("server"), totals.serverFee.toString(2)},
                     {QStringLiteral("append"), inputs.appendMoney.toString(2)},
                     {QStringLiteral("zs"), totals.agioZsMoney.toString(2)},
                     {QStringLiteral("sum"), totals.sumMoney.toString(2)},
                     {QStringLiteral("real"), totals.realMoney.toString(2)},
                     {QStringLiteral("date"), day},
                     {QStringLiteral("calendar"), now.toString(QStringLiteral("yyyy-MM-dd"))},
                     {QStringLiteral("time"), now.toString(QStringLiteral("HH:mm"))},
                     {QStringLiteral("op"), m_ctx.operatorName()},
                     {QStringLiteral("persons"), QString::number(persons)}});
        m_headProvisional = true;
    }
    return report::prepareReport(tpl, reportData());
}

// A missing or non-numeric setting reads as 0 and gives one copy, as does a negative one; "3"
// gives three.
int CheckoutLogic::printCopies()
{
    return std::max(1, localSetting(QStringLiteral("CheckPrintZs")).toInt());
}

} // namespace korvane
