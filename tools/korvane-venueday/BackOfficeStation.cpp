/*
 * Runs the back office's part of a simulated venue day against real databases, driving the same
 * logic classes the program uses. BackOffice::run waits for the stations to reach each gate, moves
 * the fake clocks and hands the step to task, which starts the two computers when missing, repeats
 * a failed step and reports to the shared DayShared. The steps work through the environments m_a
 * and m_b, so they run inside task and not on their own. One step needs a second process:
 * receiptVictimArguments and receiptVictimFromArguments carry its data across, and
 * runReceiptVictim is the receipt that killedReceipt kills. Desk handovers come last, after the
 * stations have finished.
 */
#include "BackOfficeStation.h"

#include "Victim.h"

#include "Invariants.h"
#include "Station.h"
#include "backoffice/app/Startup.h"
#include "backoffice/finance/GuazhangCheckoutLogic.h"
#include "backoffice/finance/cashier/InOutRecLogic.h"
#include "backoffice/warehouse/PurchaseBillsLogic.h"
#include "backoffice/warehouse/StockBillsLogic.h"
#include "db/ErrorLog.h"
#include "frontdesk/deskaudit/ChangeClassLogic.h"
#include "services/CardPosting.h"
#include "services/Operators.h"
#include "ui/LoginLookup.h"

#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <signal.h>

namespace korvane::venueday {

namespace {

// prepareBackOffice creates this operator and BackOfficeEnv logs in with it, so both take it from
// backOfficeOperator().
constexpr const char* kOperator = "0801";
// The bar the stations sell from, its counter's name as the pickers show it.
const QString kBarName = QStringLiteral("前台吧台");
const QString kCashAccount = QStringLiteral("080000001");
// The customers of the killed receipt and of the finance document's advance: the other
// receipts leave them alone, so the killed one finds no prepayment of theirs to spend.
const QString kKilledCustomer = QStringLiteral("VDGZ09");
const QString kAdvanceCustomer = QStringLiteral("VDGZ10");

// The text form of the day that both the recipe consumption and the handover sheet are asked with.
QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Takes the hotel from the login dataset, so the environment must have logged in before this is
// called.
finance::FinanceWho whoOf(AppContext& ctx)
{
    const Dataset& login = ctx.pubDm().qryLogin;
    return {login.text(QStringLiteral("HotelID")), login.text(QStringLiteral("HotelName")),
            ctx.operatorName(), ctx.machineName()};
}

// The bar's first goods by code, which every bill of the day takes its lines from.
QStringList barGoods(Db& db, const QString& warehouse, int n)
{
    // A warehouse with fewer than n goods gives a shorter list and no error, so a bill may have
    // fewer lines than asked for. The sort by code makes the requisition's two goods the first two
    // of the purchase's three.
    QStringList out;
    QSqlQuery q = db.query(QStringLiteral("SELECT S.GoodsID FROM CK_GoodsStockByWarehouse S JOIN "
                                          "CK_Goods G ON G.GoodsID = S.GoodsID WHERE "
                                          "S.WarehouseID = :w ORDER BY S.GoodsID"),
                           {{QStringLiteral("w"), warehouse}});
    // The size is tested before next(), so no row beyond the n-th is fetched.
    while (out.size() < n && q.next())
        out << q.value(0).toString();
    return out;
}

// Leaves the row in edit mode with the values unposted; the bill's own logic posts them later.
// purchase() calls it twice on the same header, which is why edit() is skipped when an edit is
// already open.
void setHead(Dataset& head, const QList<QPair<QString, QVariant>>& values)
{
    if (!head.isEditing())
        head.edit();
    for (const auto& [f, v] : values)
        head.setValue(f, v);
}

// A write of the editor that still shows a bill the other computer audited: refused with
// nothing stored, or a violation.
void staleWriteRefused(DayShared& day, const QString& bill, const std::function<void()>& write)
{
    // Only BillAudited counts as the expected refusal. Any other exception passes through to task
    // and makes the whole step run again, while a write that succeeds is recorded as a violation
    // without throwing, so the step is not repeated.
    try {
        write();
        day.violation(
            QStringLiteral("back office: a write to bill %1 was stored after another computer "
                           "audited it")
                .arg(bill));
    } catch (const warehouse::BillAudited&) {
        day.count(QStringLiteral("back office: write to a bill audited elsewhere refused"));
    }
}

} // namespace

QString backOfficeOperator()
{
    return QString::fromLatin1(kOperator);
}

// The order matters: task gives the first name to m_a and the second to m_b.
QStringList backOfficeStations()
{
    return {QStringLiteral("BO1"), QStringLiteral("BO2")};
}

// Must have run on the branch before any BackOfficeEnv is built, since its constructor logs in as
// this operator with the same venue password.
void prepareBackOffice(Db& branch, const DayVenue& v)
{
    createOperator(branch, {backOfficeOperator(),
                            QStringLiteral("会计"),
                            QString(),
                            v.operatorPassword,
                            v.hotelId,
                            {103, 105, 106, 107, 112, 125, 127, 162, 203}});
}

// What the context is built on. It is kept apart from m_ctx so that it can be made first and
// destroyed last.
struct BackOfficeEnv::Parts {
    // The station's own settings directory, removed with its contents when the environment goes,
    // so a restarted computer gets a new one and carries nothing over but what the databases hold.
    QTemporaryDir dir;
    StationClock clock;
    // Keeps the last message the program showed, which the constructor adds to the error when the
    // start fails.
    DeskPrompt prompt;
    NoDialogs dialogs;
};

BackOfficeEnv::BackOfficeEnv(const DayDatabases& dbs, const QString& name, const QString& password,
                             const QDateTime& start)
    : m_parts(std::make_unique<Parts>()), m_name(name)
{
    // The clock is set before the context exists, so the start-up already sees the day's time and
    // not the real one.
    m_parts->clock.set(start);
    m_ctx = std::make_unique<AppContext>(m_parts->dir.path(), m_parts->prompt, m_parts->dialogs,
                                         m_parts->clock);
    // The name comes before the start, because unfinished postings are kept by computer name: a
    // restart under the same name is what finishes them.
    m_ctx->setMachineName(name);
    writeStationDatabases(*m_ctx, dbs);
    // The program's own start: it finishes what this computer left pending.
    if (!startBackoffice(*m_ctx))
        throw DbError(QStringLiteral("back office %1 could not start: %2 %3")
                          .arg(name, m_ctx->pubDm().lastConnectError(), m_parts->prompt.last));
    // Logging in comes after the start, as the login dataset is reached through the data module
    // that the start connects. A throw here or below still destroys m_ctx before m_parts, by the
    // reverse order of the members.
    if (!LoginLookup(m_ctx->pubDm().qryLogin).find(backOfficeOperator(), password))
        throw DbError(QStringLiteral("back office %1: operator %2 cannot log in")
                          .arg(name, backOfficeOperator()));
    if (!m_ctx->pubDm().openHeadOffice())
        throw DbError(QStringLiteral("back office %1: no head office").arg(name));
}

BackOfficeEnv::~BackOfficeEnv()
{
    // The context works with the clock, prompt and dialogs in m_parts, so it has to go first.
    m_ctx.reset();
}

// Moves the clock in either direction; keeping time from running backwards is left to setMinute.
void BackOfficeEnv::setTime(const QDateTime& t)
{
    m_parts->clock.set(t);
}

// Keeps a reference, so the shared day must outlive this object.
BackOffice::BackOffice(DayShared& day) : m_day(day) {}

BackOffice::~BackOffice() = default;

void BackOffice::setMinute(double progress)
{
    // Time never runs back here: a progress lower than one already seen leaves the clocks where
    // they were. A progress of 0.5 gives the offset 330 and 1.0 gives 660, the moment closing()
    // uses.
    m_progress = std::max(m_progress, progress);
    const QDateTime t = dayMoment(m_day.venue.day, int(m_progress * 11 * 60));
    // Before the first task neither computer exists; task then creates them with the time worked
    // out from m_progress.
    if (m_a)
        m_a->setTime(t);
    if (m_b)
        m_b->setTime(t);
}

// Errors end here: after the third failed attempt a violation is recorded and the call returns
// normally, so run goes on with the next step. Building the environments is inside the try, so a
// failed start uses up an attempt too.
void BackOffice::task(const char* what, const std::function<void()>& work)
{
    const QString name = QString::fromLatin1(what);
    for (int attempt = 1;; ++attempt) {
        // The head office comes back; the back office's work waits for it.
        while (m_day.headOfficeDown.load())
            QThread::msleep(20);
        try {
            const QStringList names = backOfficeStations();
            const QDateTime t = dayMoment(m_day.venue.day, int(m_progress * 11 * 60));
            // Creates just what is missing. That covers the first task, a retry after both were
            // dropped, and a step that ended with m_a empty.
            if (!m_a)
                m_a = std::make_unique<BackOfficeEnv>(m_day.dbs, names[0],
                                                      m_day.venue.operatorPassword, t);
            if (!m_b)
                m_b = std::make_unique<BackOfficeEnv>(m_day.dbs, names[1],
                                                      m_day.venue.operatorPassword, t);
            // The timing begins after the computers are up, so their start-up does not count as
            // part of the step.
            Latency::Scope timed(m_day.latency, QStringLiteral("back office: ") + name);
            work();
            m_day.count(QStringLiteral("back office: ") + name);
            return;
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("back office: ") + name, e);
            // The third failure is final: attempts 1 and 2 leave a note and go round again.
            if (attempt >= 3) {
                m_day.violation(QStringLiteral("back office: %1 failed: %2")
                                    .arg(name, QString::fromUtf8(e.what())));
                return;
            }
            m_day.note(QStringLiteral("back office: %1 tried again after: %2")
                           .arg(name, QString::fromUtf8(e.what()).simplified()));
            // Started again, as the accountant would after an error.
            m_a.reset();
            // The next attempt calls work from its beginning with new environments. A step that
            // must not repeat something has to remember it in a member, as killedReceipt does with
            // m_killed.
            m_b.reset();
        }
    }
}

void BackOffice::run(const std::atomic<bool>& stationsDone)
{
    // A step and the share of the stations' progress, from 0 to 1, at which it may begin.
    struct Planned {
        double gate;
        const char* what;
        void (BackOffice::*work)();
    };
    // Keep the gates ascending: the steps run strictly one after another, so a gate below its
    // predecessor's would already have passed and the step would start at once.
    const QList<Planned> plan{
        {0.10, "purchase audited while open elsewhere", &BackOffice::purchase},
        {0.20, "requisition audited while open elsewhere", &BackOffice::requisition},
        {0.30, "credit receipts", &BackOffice::receipts},
        {0.45, "credit receipt killed and finished by the next start", &BackOffice::killedReceipt},
        {0.55, "credit advance by finance document", &BackOffice::advanceDocument},
        {0.65, "recipe consumption of the sales so far", &BackOffice::consumption},
        {0.75, "stock-take of the bar", &BackOffice::stockTake},
    };
    for (const Planned& p : plan) {
        // Once the stations are done the gates no longer hold anything back, so the remaining
        // steps run one after another instead of waiting for a progress that may not come.
        while (m_day.progress() < p.gate && !stationsDone.load())
            QThread::msleep(5);
        // Uses the progress actually reached, not the gate, since an earlier step may have taken
        // longer than the gap between gates.
        setMinute(m_day.progress());
        task(p.what, [this, &p] { (this->*p.work)(); });
    }
    // The steps can be through while desks are still selling, and the handovers must cover their
    // whole day.
    while (!stationsDone.load())
        QThread::msleep(5);
    closing();
    // The connections belong to this thread: they close here.
    m_a.reset();
    m_b.reset();
}

void BackOffice::purchase()
{
    // The datasets are declared before the logic objects that work on them, so they are destroyed
    // after them. The first pair belongs to the first computer, the second pair to the other.
    Dataset ah, al, bh, bl;
    warehouse::PurchaseLogic a(m_a->ctx(), *warehouse::billKind(QStringLiteral("CG")), ah, al);
    a.openBills({});
    a.NewBillHeader();
    QSqlQuery p = m_a->db().query(
        QStringLiteral("SELECT ProviderID, ProviderName FROM CK_Provider ORDER BY ProviderID"));
    if (!p.next())
        throw DbError(QStringLiteral("the venue has no provider"));
    setHead(ah, {{QStringLiteral("WarehouseID"), m_day.venue.barWarehouse},
                 {QStringLiteral("WarehouseName"), kBarName},
                 {QStringLiteral("ProviderID"), p.value(0)},
                 {QStringLiteral("ProviderName"), p.value(1)}});
    // The provider's values are already in the header, so the result set can be released before
    // the connection is used for the goods.
    p.finish();
    // With three goods the bill comes to 3 x 4 x 30 = 360; the 100 paid below leaves 260 owed.
    for (const QString& g : barGoods(m_a->db(), m_day.venue.barWarehouse, 3)) {
        if (a.AddBillGoodsLine(g) != warehouse::BillEditorLogic::AddResult::Added)
            throw DbError(QStringLiteral("purchase: goods %1 not added").arg(g));
        a.setLineQuantity(QStringLiteral("4"));
        a.setLinePrice(QStringLiteral("30"));
        a.totals();
    }
    // Part paid in cash from the front desk's cash account, the rest owed to the provider.
    setHead(ah, {{QStringLiteral("CheckOutMoney"), QStringLiteral("100")},
                 {QStringLiteral("CheckOutTypeName"), QStringLiteral("现金")},
                 {QStringLiteral("CwAccountName"), QStringLiteral("前台现金")}});
    // An empty refusal means the bill may be stored. A refusal is turned into an exception so that
    // task retries the step and finally reports it.
    if (const QString refused = a.saveRefusal(); !refused.isEmpty())
        throw DbError(QStringLiteral("purchase refused: ") + refused);
    a.postPending();
    const QString bill = ah.text(QStringLiteral("BillID"));

    // The other computer shows the bill, the first audits it, the second writes to it.
    warehouse::PurchaseLogic b(m_b->ctx(), *warehouse::billKind(QStringLiteral("CG")), bh, bl);
    b.openBills(bill);
    // The second computer must have loaded the bill before the audit. Otherwise its write would
    // not come from an outdated view and the check below would prove nothing.
    if (bh.text(QStringLiteral("BillID")) != bill)
        throw DbError(QStringLiteral("purchase %1 not shown on the second computer").arg(bill));
    a.audit();
    staleWriteRefused(m_day, bill, [&] {
        // Both calls are inside the checked write, so the refusal may come from changing the
        // quantity or from posting the line.
        b.setLineQuantity(QStringLiteral("40"));
        b.postLine();
    });
}

void BackOffice::requisition()
{
    Dataset ah, al, bh, bl;
    // One bill kind shared by both computers' logic objects.
    const warehouse::BillKind& kind = *warehouse::billKind(QStringLiteral("NL"));
    warehouse::RequisitionLogic a(m_a->ctx(), kind, ah, al);
    a.openBills({});
    a.NewBillHeader();
    QSqlQuery d = m_a->db().query(QStringLiteral(
        "SELECT DepartmentSN, DepartmentName FROM HR_Department ORDER BY DepartmentSN"));
    if (!d.next())
        throw DbError(QStringLiteral("the venue has no department"));
    a.setPlace({}, m_day.venue.barWarehouse, kBarName);
    a.setHeader({{QStringLiteral("DepartmentSN"), d.value(0)},
                 {QStringLiteral("DepartmentName"), d.value(1)},
                 {QStringLiteral("LinkOperator"), QStringLiteral("张厨师")},
                 {QStringLiteral("Auditor"), QStringLiteral("会计")}});
    // Released once the department is in the header, as with the provider in purchase().
    d.finish();
    for (const QString& g : barGoods(m_a->db(), m_day.venue.barWarehouse, 2)) {
        if (a.AddBillGoodsLine(g) != warehouse::BillEditorLogic::AddResult::Added)
            throw DbError(QStringLiteral("requisition: goods %1 not added").arg(g));
        a.setLineQuantity(QStringLiteral("3"));
        a.postLine();
    }
    if (const QString refused = a.saveRefusal(); !refused.isEmpty())
        throw DbError(QStringLiteral("requisition refused: ") + refused);
    a.postPending();
    const QString bill = ah.text(QStringLiteral("BillID"));
    // Opened after the first computer has posted, so that it finds the stored bill by its number.
    warehouse::RequisitionLogic b(m_b->ctx(), kind, bh, bl);
    b.openBills(bill);
    if (bh.text(QStringLiteral("BillID")) != bill)
        throw DbError(QStringLiteral("requisition %1 not shown on the second computer").arg(bill));
    // This time the second computer audits while the first still shows the bill.
    b.audit();
    // Removing a line exercises another kind of write than the changed quantity in purchase().
    staleWriteRefused(m_day, bill, [&] { a.removeLine(); });
}

void BackOffice::stockTake()
{
    Dataset h, l;
    warehouse::StockTakeLogic take(m_a->ctx(), *warehouse::billKind(QStringLiteral("PD")), h, l);
    take.openBills({});
    take.NewBillHeader();
    // No goods are added by hand here: the lines counted below are those present once the place is
    // chosen.
    if (!take.choosePlace(m_day.venue.barWarehouse, kBarName))
        throw DbError(QStringLiteral("stock-take: the bar was not chosen"));
    // Two goods counted short, the rest as the book has them.
    l.first();
    // The first line is counted 1 short and the second 2 short: book quantities of 10 and 8 are
    // entered as 9 and 6. With a single line next() fails and the loop stops there; with none it
    // does not start.
    for (int i = 0; i < 2 && !l.isEmpty(); ++i) {
        l.edit();
        // LinkNumber holds the book quantity and OldReturnNumber takes the counted one.
        l.setValue(QStringLiteral("OldReturnNumber"),
                   (l.money(QStringLiteral("LinkNumber")) - Money::fromInt(i + 1)).toSqlValue());
        if (!take.postLine())
            throw DbError(QStringLiteral("stock-take: the count was not posted"));
        if (!l.next())
            break;
    }
    if (const QString refused = take.saveRefusal(); !refused.isEmpty())
        throw DbError(QStringLiteral("stock-take refused: ") + refused);
    take.audit();
    // Adds the number of lines on the sheet to the tally, not one per stock-take.
    m_day.count(QStringLiteral("back office: stock-take lines"), l.rowCount());
}

void BackOffice::consumption()
{
    warehouse::ItemToGoodsCleft cleft(m_a->db());
    // Failure comes back as false with the text in lastError(), so it is thrown here to reach
    // task's retry.
    if (!cleft.SplitSoldItemsToGoods(dayText(m_day.venue.day)))
        throw DbError(QStringLiteral("recipe consumption failed: ") + cleft.lastError());
}

void BackOffice::receipts()
{
    // The customers the desks have charged, the most owed first.
    QList<std::pair<QString, QString>> owing;
    {
        // The query lives in its own block so that it is finished before the checkout logic uses
        // the same head office connection.
        QSqlQuery q = m_a->headOffice().query(
            QStringLiteral("SELECT WldwID, UnitName FROM HY_QianYueKF WHERE WldwID LIKE 'VDGZ%' "
                           "AND WldwID NOT IN (:k, :d) AND GuazhangMoney > 0 ORDER BY "
                           "GuazhangMoney DESC, WldwID"),
            {{QStringLiteral("k"), kKilledCustomer}, {QStringLiteral("d"), kAdvanceCustomer}});
        while (q.next())
            owing.append({q.value(0).toString(), q.value(1).toString()});
    }
    // Nobody charged yet: the advance goes to a customer the desks may charge later.
    if (owing.isEmpty())
        owing.append({QStringLiteral("VDGZ01"), QStringLiteral("协议单位1")});
    // In full with an advance of 100 on top, in part, and in full.
    for (int i = 0; i < 3 && i < owing.size(); ++i) {
        // One moment serves both the opening and the receipt, so the two agree on the time even
        // though the clock can be moved between steps.
        const QDateTime now = m_a->ctx().clock().now();
        finance::GuazhangCheckoutLogic logic(m_a->db(), m_a->headOffice(), whoOf(m_a->ctx()));
        logic.open(owing[i].first, owing[i].second, now);
        const Money due = logic.SumChosenCreditBills().receivable();
        // A customer with a negative balance is skipped. A zero balance is skipped too, except for
        // the first customer, whose receipt is then a pure advance: 0 + 100 = 100.
        if (due < Money() || (due == Money() && i > 0))
            continue;
        // With 250.50 due, the first customer would pay 350.50, the second 125.25 and the third
        // 250.50. The half is rounded to two decimals because the receipt is handed over as text
        // with two.
        const Money received = i == 0   ? due + Money::fromInt(100)
                               : i == 1 ? due.dividedBy(Money::fromInt(2)).roundedTo(2)
                                        : due;
        const finance::ReceiptOutcome out = logic.AllocateCreditReceipt(
            {received.toString(2), QStringLiteral("XianJin"), QStringLiteral("现金")}, now);
        if (!out.ok) {
            // A desk charged the customer since the list was read: the accountant reads it
            // again next time.
            if (out.reload) {
                // Not treated as a fault: throwing would make task repeat the receipts that have
                // already gone through.
                m_day.count(QStringLiteral("back office: receipt refused, charges changed"));
                continue;
            }
            throw DbError(QStringLiteral("receipt of %1 from %2 failed: %3")
                              .arg(received.toString(), owing[i].first, out.message));
        }
        m_day.count(i == 0 ? QStringLiteral("back office: receipts with an advance")
                           : QStringLiteral("back office: receipts"));
    }
}

void BackOffice::killedReceipt()
{
    // Without a program to start as the victim the step does nothing, and task still counts it as
    // done.
    if (m_day.victimProgram.isEmpty())
        return;
    // Tried again after a fault: the computer was killed once and has started again since.
    if (m_killed) {
        // By now task has built m_a anew, which was itself a start on that computer; what is left
        // is to check its result.
        restartedAfterKill();
        return;
    }
    ReceiptVictimArgs a;
    a.dbs = m_day.dbs;
    // The victim runs under the first computer's name, so what it leaves pending belongs to the
    // computer that is started again below.
    a.station = m_a->name();
    a.password = m_day.venue.operatorPassword;
    // An advance to a customer the desks may not have charged: the receipt is all prepayment
    // or settles what is there.
    a.customer = kKilledCustomer;
    a.customerName = QStringLiteral("协议单位9");
    a.amount = Money::fromInt(300);
    a.at = m_a->ctx().clock().now();
    // A fault of the day (the server's restart) may end the receipt before its commit: the
    // next one is killed instead.
    QProcess victim;
    // The process object is declared outside the loop because the one left running by the last
    // attempt is killed after it.
    for (int attempt = 1;; ++attempt) {
        QByteArray said;
        if (!startVictim(victim, m_day.victimProgram, receiptVictimArguments(a), &said))
            throw DbError(QStringLiteral("the back office to kill did not start: ") +
                          victim.errorString());
        // The victim prints this once it stands at the branch commit. Any other first output, such
        // as its outcome line, means the receipt ended without being held there.
        if (said.startsWith("in-transaction")) {
            m_day.note(QStringLiteral("back office %1 in the branch commit of a credit receipt "
                                      "(%2)")
                           .arg(a.station, QString::fromUtf8(said).simplified()));
            break;
        }
        victim.waitForFinished(10000);
        const QString why = QString::fromUtf8(said).simplified() + u' ' +
                            QString::fromUtf8(victim.readAllStandardError()).simplified();
        // After three receipts that ended too early the step gives up. m_killed stays false and no
        // restart is checked, as nothing was killed.
        if (attempt >= 3) {
            m_day.violation(
                QStringLiteral("back office: the receipt to kill ended before its commit: ") + why);
            return;
        }
        m_day.note(QStringLiteral("back office: the receipt to kill ended before its commit (%1); "
                                  "the next one is killed instead")
                       .arg(why));
        // The replacement receipt takes the current time of the simulated clock.
        a.at = m_a->ctx().clock().now();
    }
    // The process dies with its branch transaction open, the head office's half committed:
    // the server drops the branch half with the connection, and only the next start of the
    // program can finish the receipt.
    ::kill(pid_t(victim.processId()), SIGKILL);
    // The process has to be gone before the same computer is started again.
    victim.waitForFinished(30000);
    m_day.note(QStringLiteral("back office %1 killed inside the branch commit of a credit "
                              "receipt of %2 from %3")
                   .arg(a.station, a.amount.toString(), a.customer));
    m_day.count(QStringLiteral("back office killed mid-transaction"));
    // Set before anything below can throw, so that a retry by task checks the restart instead of
    // killing a second receipt.
    m_killed = true;
    // What the killed program left for its next start (read again should a fault of the
    // day end the connection).
    for (int attempt = 1;; ++attempt) {
        try {
            // A new connection for each try, separate from m_a's, because a server restart ends an
            // open one.
            Db branch;
            branch.open(m_day.dbs.branch);
            // Must be read before the restart below, which finishes these rows; afterwards the
            // number at the kill could no longer be known.
            m_pendingAtKill = PendingCardPostings(branch, a.station);
            break;
        } catch (const DbError& e) {
            LogCaughtError(QStringLiteral("reading what the killed back office left pending"), e);
            if (attempt >= 5)
                throw;
            QThread::msleep(200);
        }
    }
    // The program starts again on that computer: its start finishes the receipt.
    m_a.reset();
    // The old environment is dropped first, so two programs of the same name do not overlap. The
    // new one starts at the receipt's own time.
    m_a = std::make_unique<BackOfficeEnv>(m_day.dbs, a.station, m_day.venue.operatorPassword, a.at);
    restartedAfterKill();
}

void BackOffice::restartedAfterKill()
{
    // Copied, because m_a is emptied in the loop and stays empty if a start fails.
    const QString station = m_a->name();
    // Counts what the start that has just happened left behind; zero skips the loop.
    int after = PendingCardPostings(m_a->db(), station);
    // A start that meets a fault of the day (the server restarted under it) leaves the rows
    // for the next: the operator starts the program again once the server is back.
    for (int start = 2; after > 0 && start <= 5; ++start) {
        // The counter begins at 2 because one start has already been made, so up to four more
        // follow.
        m_day.note(QStringLiteral("back office %1: %2 card postings left by a start that met a "
                                  "fault; started again")
                       .arg(station)
                       .arg(after));
        while (m_day.headOfficeDown.load())
            QThread::msleep(20);
        QThread::msleep(500);
        try {
            // If the previous start threw, there is no m_a to ask for the time, and the new one
            // begins at the day's first moment.
            const QDateTime at = m_a ? m_a->ctx().clock().now() : QDateTime();
            m_a.reset();
            m_a = std::make_unique<BackOfficeEnv>(m_day.dbs, station, m_day.venue.operatorPassword,
                                                  at.isValid() ? at : dayMoment(m_day.venue.day, 0));
            // Updated after a successful start alone. A failed one keeps the earlier count above
            // zero, so the loop tries again.
            after = PendingCardPostings(m_a->db(), station);
        } catch (const std::exception& e) {
            LogCaughtError(QStringLiteral("starting back office %1 again").arg(station), e);
        }
    }
    m_day.note(QStringLiteral("back office %1 restarted: %2 pending card postings when it was "
                              "killed, %3 after its start")
                   .arg(station)
                   .arg(m_pendingAtKill)
                   .arg(after));
    // The loop may end with m_a empty when the last start failed; task builds it again before the
    // next step.
    if (after > 0)
        m_day.violation(QStringLiteral("back office %1: %2 card postings left pending after its "
                                       "start")
                            .arg(station)
                            .arg(after));
    // With 2 rows pending at the kill and 0 now, 2 is added to the tally.
    m_day.count(QStringLiteral("back office: postings finished by its start"),
                m_pendingAtKill - after);
}

void BackOffice::advanceDocument()
{
    Dataset docs;
    // Works on the first computer alone; the dataset is declared before the logic so that it
    // outlives it.
    finance::InOutRecLogic logic(m_a->ctx(), docs, finance::DocumentKind::InOut);
    logic.openLookups();
    logic.NewFinanceDocument();
    for (const auto& [f, v] : QList<QPair<QString, QVariant>>{
             {QStringLiteral("InOutTypeID"), QStringLiteral("GZYSK")},
             {QStringLiteral("AccountID"), kCashAccount},
             {QStringLiteral("CheckTypeID"), QStringLiteral("XianJin")},
             {QStringLiteral("KeMuID"), QStringLiteral("00010010")},
             {QStringLiteral("KeMuName"), QStringLiteral("挂帐结算")},
             {QStringLiteral("ClientID"), kAdvanceCustomer},
             {QStringLiteral("ClientName"), QStringLiteral("协议单位10")},
             {QStringLiteral("SumMoney"), QStringLiteral("500")}})
        docs.setValue(f, v);
    // Called once the codes are in the document and before the refusal check.
    logic.copyNames();
    if (const QString refused = logic.saveRefusal(); !refused.isEmpty())
        throw DbError(QStringLiteral("finance document refused: ") + refused);
    const ExecuteOutcome out = logic.execute(m_a->name());
    // execute reports failure in its outcome rather than by throwing, so it is turned into an
    // exception for task.
    if (!out.ok())
        throw DbError(QStringLiteral("finance document not executed (%1): %2")
                          .arg(int(out.result))
                          .arg(out.error));
}

void BackOffice::closing()
{
    // Runs through task like the planned steps, so a database fault gets the same three attempts.
    task("shift handovers", [this] {
        const QDateTime end = dayMoment(m_day.venue.day, 11 * 60);
        // Set inside the work because a retry builds m_a with the time of the last progress seen,
        // which may lie before closing. The second computer's clock is left alone, as it takes no
        // part here.
        m_a->setTime(end);
        for (int i = 0; i < m_day.stations; ++i) {
            // New datasets for each desk, so no rows of the previous desk's sheet remain.
            Dataset payments, cards, credit, head, detail, vars;
            ChangeClassLogic sheet(m_a->db(), &m_a->headOffice(), m_day.venue.hotelId, payments,
                                   cards, credit, head, detail, vars);
            // Desks are numbered from 1 in the operators' names, so i = 0 asks for 收银1.
            const HandoverSheet s = sheet.buildSheet(
                {dayText(m_day.venue.day), QString(), QStringLiteral("收银%1").arg(i + 1)});
            // The sheet is still noted and counted when the card ledger could not be read, but the
            // gap is reported as a violation.
            if (!s.headOfficeRead)
                m_day.violation(
                    QStringLiteral("shift handover of desk %1: the card ledger was not read")
                        .arg(i + 1));
            m_day.note(QStringLiteral("shift handover of %1: %2 payment kinds, total %3")
                           .arg(s.operatorName)
                           .arg(s.kinds.size())
                           .arg(s.total.toString()));
            m_day.count(QStringLiteral("back office: desk handovers built"));
        }
    });
}

// ---- the back office that is killed

QStringList receiptVictimArguments(const ReceiptVictimArgs& a)
{
    // The order is a contract with receiptVictimFromArguments: the flag, the database values, then
    // six values read back as v[10] to v[15]. The amount travels with four decimals and the time
    // in ISO form, which keeps whole seconds.
    return QStringList{QStringLiteral("--receipt-victim")} + databaseArguments(a.dbs) +
           QStringList{a.station,      a.password,           a.customer,
                       a.customerName, a.amount.toString(4), a.at.toString(Qt::ISODate)};
}

ReceiptVictimArgs receiptVictimFromArguments(const QStringList& in)
{
    // Of the sixteen values, the first ten describe the databases. Adding a value on either side
    // means changing this number and the indexes below.
    const QStringList v = victimValues(in, QStringLiteral("--receipt-victim"), 16);
    ReceiptVictimArgs a;
    a.dbs = databasesFromArguments(v);
    a.station = v[10];
    a.password = v[11];
    a.customer = v[12];
    a.customerName = v[13];
    a.amount = Money::fromVariant(v[14]);
    a.at = QDateTime::fromString(v[15], Qt::ISODate);
    return a;
}

// Follows the same sequence as receipts(): open the customer, sum the bills, allocate the receipt.
int runReceiptVictim(const ReceiptVictimArgs& a)
{
    BackOfficeEnv env(a.dbs, a.station, a.password, a.at);
    finance::GuazhangCheckoutLogic logic(env.db(), env.headOffice(), whoOf(env.ctx()));
    logic.open(a.customer, a.customerName, a.at);
    logic.SumChosenCreditBills();
    // Has to be set before the allocation, which passes through the stages. The other stages run
    // on unhindered, and the hold happens on this process's own branch connection.
    logic.posting().setStageHook([&](CardPosting::Stage s) {
        if (s == CardPosting::Stage::BranchCommit)
            holdAtCommit(env.db());
    });
    const finance::ReceiptOutcome out = logic.AllocateCreditReceipt(
        {a.amount.toString(2), QStringLiteral("XianJin"), QStringLiteral("现金")}, a.at);
    // Printed when the receipt returns instead of being killed. The line does not begin with
    // "in-transaction", so killedReceipt sees that this receipt was not held.
    std::printf("outcome %s %s\n", out.ok ? "ok" : "failed", qPrintable(out.message.simplified()));
    std::fflush(stdout);
    // A failed receipt also exits with 0; the outcome line tells the two apart.
    return 0;
}

} // namespace korvane::venueday
