/*
 * Keeps the state of one bill at the checkout: its lines and their sums, its checkout row held in
 * edit, and a table with one row for each payment kind. The order of loading matters:
 * LoadPaymentKinds fills the table, LoadBill opens the checkout row, and LoadPayments then uses
 * that row's CKSN to lay the stored payments over the table. After that the payment methods work
 * on the table in memory alone, with amounts in a kind's own currency and comparisons in the
 * bill's. The rest reads settings to decide on approvals, the bill template, the number of copies
 * and the cash drawer.
 */
#include "XdCheckoutLogic.h"

#include "app/AppContext.h"
#include "app/DataModules.h"
#include "app/PubDM.h"
#include "db/Db.h"
#include "db/ErrorLog.h"
#include "foundation/report/ReportTemplate.h"
#include "frontdesk/checkout/CheckoutLogic.h"
#include "frontdesk/shell/CashDrawer.h"
#include "frontdesk/shell/LocalConfigLogic.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>

namespace korvane {

namespace {

// The template folder used when the configured one is not a plain name or lacks the bill file.
const QString kDefaultFolder = QStringLiteral("75");

QString amountText(Money m)
{
    return m.roundedTo(2).toString(2);
}

// The kinds whose rows keep member fields and get a fresh balance from the head office in
// LoadPayments.
bool isCardKind(const QString& kind)
{
    return kind == u"GuaZhang" || kind == u"IdCard" || kind == u"GiveCard";
}

} // namespace

// The amount in the bill's currency. With a rate of 0.92 an Amount of 100 counts as 92.00; a zero
// or negative rate means no conversion, so the amount counts at face value. unpaidIn makes the
// opposite conversion.
Money PaymentRow::value() const
{
    const Money amount = Money::fromString(Amount);
    return toRmbRate > Money() ? amount.times(toRmbRate).roundedTo(2) : amount;
}

XdCheckoutLogic::XdCheckoutLogic(AppContext& ctx)
    : qryBuyItem(&ctx.branch()), qryCheck(&ctx.branch()), qryOpenDisk(&ctx.branch()),
      qryCheckDetail(&ctx.branch()), m_ctx(ctx)
{
    qryCheck.setUpdateTarget(QStringLiteral("CY_CheckOut"), {QStringLiteral("CKSN")});
}

void XdCheckoutLogic::LoadPaymentKinds()
{
    PaymentTable.clear();
    // A NULL IsSystem counts as 'n' and a NULL MokuanID as blank, so such kinds stay in the list.
    // Stopped kinds are left out here; LoadPayments adds one back when the bill already holds a
    // payment in it.
    QSqlQuery q = m_ctx.branch().query(QStringLiteral(
        "SELECT CheckTypeID, CheckTypeName, ToRmbRate FROM CW_CheckoutType WHERE isStop = 'n' "
        "AND COALESCE(IsSystem, 'n') IN ('n', 'y') AND COALESCE(MokuanID, '') <> 'KF' "
        "AND CheckTypeID <> 'JiCiCard' ORDER BY ShowOrder, CheckTypeID"));
    while (q.next()) {
        PaymentRow row;
        row.CheckTypeID = q.value(0).toString().trimmed();
        row.CheckTypeName = q.value(1).toString().trimmed();
        row.toRmbRate = Money::fromVariant(q.value(2));
        PaymentTable.append(row);
    }
}

// Sums the bill's lines afresh and puts the totals into the checkout row. The row is left in edit
// or append state with nothing posted, so the totals exist only in the dataset until someone saves
// it.
void XdCheckoutLogic::LoadBill()
{
    sums = {};
    qryBuyItem.open(QStringLiteral("SELECT * FROM CY_BuyDish WHERE KTSN = :k AND isCancel = 'n' "
                                   "AND isItemOfSet = 'n' ORDER BY ShowOrder, BuyItemLsh"),
                    {{QStringLiteral("k"), BillKey}});
    // Columns found once: a long bill reads them on every line.
    const auto column = [&](const char* f) { return qryBuyItem.fieldIndex(QLatin1String(f)); };
    const int numberAt = column("Number"), priceAt = column("Price"), rateAt = column("AgioRate"),
              flagAt = column("DishTypeFlag"), costAt = column("ChengBen"),
              giveAt = column("isGive"), agioAt = column("IsAgio"), giftsAt = column("isGifts"),
              pointsAt = column("isJiFen");
    for (int r = 0; r < qryBuyItem.rowCount(); ++r) {
        const auto text = [&](int at) { return qryBuyItem.valueAt(r, at).toString().trimmed(); };
        const auto money = [&](int at) { return Money::fromVariant(qryBuyItem.valueAt(r, at)); };
        const Money number = money(numberAt);
        // Each line is rounded to cents before it is added, so the totals agree with the sum of
        // the line amounts.
        const Money value = money(priceAt).times(number).roundedTo(2);
        const Money rate = money(rateAt);
        const QString flag = text(flagAt);
        // A line with a blank or unknown flag falls to the goods side, so itemMoney and goodsMoney
        // together still cover every line read.
        if (flag == u"NOR" || flag == u"SET")
            sums.itemMoney += value;
        else
            sums.goodsMoney += value;
        sums.cost += number.times(money(costAt)).roundedTo(2);
        // A line given away puts its whole value under given and enters none of the three bases.
        // Its value and cost are already counted above, so SumMoney stays the gross amount.
        if (text(giveAt) == u"y") {
            sums.given += value;
            continue;
        }
        // The rate is a fraction. Two at 50 with a rate of 0.9 make a value of 100 and 90 paid: 10
        // goes to given, and 90 to each base whose flag on the line is "y".
        const Money paid = value.times(rate).roundedTo(2);
        sums.given += value - paid;
        if (text(agioAt) == u"y")
            sums.discountBase += paid;
        if (text(giftsAt) == u"y")
            sums.couponBase += paid;
        if (text(pointsAt) == u"y")
            sums.pointsBase += paid;
    }
    // An earlier call leaves the row in edit, so a reload first drops that edit and its unsaved
    // values.
    if (qryCheck.isEditing())
        qryCheck.cancel();
    qryCheck.open(QStringLiteral("SELECT * FROM CY_CheckOut WHERE KTSN = :k"),
                  {{QStringLiteral("k"), BillKey}});
    // A bill without a checkout row gets a new one with the bill key as both CKSN and KTSN.
    // LoadPayments finds the payments by this CKSN.
    if (qryCheck.isEmpty()) {
        qryCheck.append();
        qryCheck.setValue(QStringLiteral("CKSN"), BillKey);
        qryCheck.setValue(QStringLiteral("KTSN"), BillKey);
        qryCheck.setValue(QStringLiteral("isCheckOut"), QStringLiteral("n"));
    } else {
        qryCheck.edit();
    }
    const auto put = [&](const char* f, Money m) {
        qryCheck.setValue(QLatin1String(f), m.toSqlValue());
    };
    put("ItemMoney", sums.itemMoney);
    put("WaterMoney", sums.goodsMoney);
    put("SumMoney", sums.itemMoney + sums.goodsMoney);
    put("SumChengben", sums.cost);
    put("ItemGiveMoney", sums.given);
    put("ItemJionAgioMoney", sums.discountBase);
    put("ItemGiftsMoney", sums.couponBase);
}

int XdCheckoutLogic::rowOf(const QString& kind) const
{
    for (int i = 0; i < PaymentTable.size(); ++i) {
        if (PaymentTable.at(i).CheckTypeID == kind)
            return i;
    }
    return -1;
}

// Returns false as soon as a card payment needs the head office and it cannot be opened. The rows
// handled before that are filled, the later ones are not, so the table is incomplete after a
// false.
bool XdCheckoutLogic::LoadPayments()
{
    qryOpenDisk.open(QStringLiteral("SELECT * FROM CY_OpenDisk WHERE KTSN = :k"),
                     {{QStringLiteral("k"), BillKey}});
    TagNo = qryOpenDisk.isEmpty() ? QString() : qryOpenDisk.text(QStringLiteral("DishCardSn")).trimmed();
    deposit = qryOpenDisk.isEmpty() ? Money() : qryOpenDisk.money(QStringLiteral("DepositaMoney"));
    usedKindNames.clear();
    qryCheckDetail.open(QStringLiteral("SELECT * FROM CY_CheckOutDetail WHERE CKSN = :c "
                                       "ORDER BY CheckoutTime, CheckTypeID"),
                        {{QStringLiteral("c"), qryCheck.text(QStringLiteral("CKSN"))}});
    for (int r = 0; r < qryCheckDetail.rowCount(); ++r) {
        const auto text = [&](const char* f) {
            return qryCheckDetail.valueAt(r, QLatin1String(f)).toString().trimmed();
        };
        // Stored kinds may carry a "btn" prefix that the table's kinds lack: "btnXianJin" has to
        // become "XianJin" for rowOf to find its row.
        QString kind = text("CheckTypeID");
        if (kind.startsWith(u"btn"))
            kind = kind.mid(3);
        int i = rowOf(kind);
        if (i < 0) {
            // A kind stopped since: without its button a second settle would delete the
            // payment unseen.
            PaymentRow row;
            row.CheckTypeID = kind;
            row.CheckTypeName = text("CheckTypeName");
            row.toRmbRate = Money::fromVariant(qryCheckDetail.valueAt(r, QStringLiteral("ToRmbRate")));
            row.storedOnly = true;
            PaymentTable.append(row);
            i = int(PaymentTable.size()) - 1;
        }
        // The reference is taken only after the possible append, which may move the list's
        // elements.
        PaymentRow& row = PaymentTable[i];
        row.Amount = amountText(Money::fromVariant(qryCheckDetail.valueAt(r, QStringLiteral("RealMoney"))));
        row.KeyOperator = text("KeyOperator");
        row.VipType = text("VipType");
        row.VipID = text("VipID");
        row.VipPriorValue = Money::fromVariant(qryCheckDetail.valueAt(r, QStringLiteral("VipPriorValue"))).toString(2);
        usedKindNames << row.CheckTypeName;
        // Other kinds carry no card charge or points and skip the head office, so a bill without
        // card payments loads even when it is unreachable.
        if (!isCardKind(kind)) {
            row.VipPriorValue = row.CardCharge = row.BillJiFen = QStringLiteral("0");
            row.AttachVipID.clear();
            continue;
        }
        if (!m_ctx.headOffice().isOpen() && !m_ctx.pubDm().openHeadOffice())
            return false;
        const QString sql = row.VipType == u"GuaZhang"
                                ? QStringLiteral("SELECT GuazhangMoney FROM HY_QianYueKF WHERE WLDWID = :v")
                                : QStringLiteral("SELECT SumMoney FROM HY_Member WHERE MemberID = :v");
        // The current balance replaces the one stored with the payment; when the lookup finds
        // nothing, the stored one stays. The table to ask depends on the VipType saved with the
        // payment, not on the kind.
        if (row.VipType == u"GuaZhang" || row.VipType == u"IdCard" || row.VipType == u"GiveCard") {
            const QVariant balance = m_ctx.headOffice().scalar(sql, {{QStringLiteral("v"), row.VipID}});
            if (balance.isValid())
                row.VipPriorValue = Money::fromVariant(balance).toString(2);
        }
        row.CardCharge = row.Amount;
        row.BillJiFen = Money::fromVariant(qryCheckDetail.valueAt(r, QStringLiteral("BillJiFen"))).toString(2);
        row.AttachVipID = text("AttachVipID");
    }
    return true;
}

Money XdCheckoutLogic::receivedMoney() const
{
    Money sum;
    for (const PaymentRow& row : PaymentTable) {
        if (row.used())
            sum += row.value();
    }
    return sum;
}

// Leaves out the kind's own row, so that an amount being entered again is not held against itself.
// unpaidIn, RecalcCash and auditedLimitMessage all build on this.
Money XdCheckoutLogic::PaidInOtherKinds(const QString& kind) const
{
    Money sum;
    for (const PaymentRow& row : PaymentTable) {
        if (row.used() && row.CheckTypeID != kind)
            sum += row.value();
    }
    return sum;
}

// What is still open, expressed in the kind's own currency. With 200 due and 108 paid in other
// kinds, 92 is open, which at a rate of 0.92 gives 100.00. An unknown kind or a rate not above
// zero gets the plain difference. The result is negative when the other kinds exceed the amount
// due.
Money XdCheckoutLogic::unpaidIn(const QString& kind, Money due) const
{
    const int i = rowOf(kind);
    const Money unpaid = due - PaidInOtherKinds(kind);
    if (i < 0 || PaymentTable.at(i).toRmbRate <= Money())
        return unpaid;
    return unpaid.dividedBy(PaymentTable.at(i).toRmbRate).roundedTo(2);
}

// Derives the cash from the total received: 150 received with 100 in other kinds leaves 50.00. The
// result is not limited at zero, unlike in cashTakesTheRest. Returns false when the table has no
// cash kind.
bool XdCheckoutLogic::RecalcCash(Money received, const QString& cashier)
{
    const int i = rowOf(QStringLiteral("XianJin"));
    if (i < 0)
        return false;
    PaymentRow& cash = PaymentTable[i];
    cash.Amount = amountText(received - PaidInOtherKinds(QStringLiteral("XianJin")));
    cash.KeyOperator = cashier;
    cash.VipType.clear();
    cash.VipID.clear();
    return true;
}

// The index must be a valid row. A zero amount withdraws the payment and blanks its operator and
// member fields with it, so no trace of the earlier entry is left in them.
void XdCheckoutLogic::record(int i, Money amount, const QString& keyOperator)
{
    PaymentRow& row = PaymentTable[i];
    if (amount.isZero()) {
        row.Amount.clear();
        row.KeyOperator.clear();
        row.VipType.clear();
        row.VipID.clear();
        row.VipPriorValue.clear();
        row.AttachVipID.clear();
        return;
    }
    row.Amount = amountText(amount);
    row.KeyOperator = keyOperator;
    // Card and room rows keep their member fields here because those identify who is charged; for
    // other kinds, values left from before are reset.
    if (!isCardKind(row.CheckTypeID) && row.CheckTypeID != u"KFCheck") {
        row.VipType.clear();
        row.VipID.clear();
        row.VipPriorValue = QStringLiteral("0");
        row.AttachVipID.clear();
    }
}

// Shrinks or grows a cash payment already entered after another kind has changed. With 300 due and
// 300 in cash, a card payment of 120 brings the cash to 180.00; once the other kinds cover the
// bill, the cash row is cleared. Returns the cash row's index, or -1 when there is no cash to
// adjust.
int XdCheckoutLogic::cashTakesTheRest(Money due, const QString& cashier)
{
    const int i = rowOf(QStringLiteral("XianJin"));
    if (i < 0 || !PaymentTable.at(i).used())
        return -1;
    const Money rest = unpaidIn(QStringLiteral("XianJin"), due);
    record(i, rest > Money() ? rest : Money(), cashier);
    return i;
}

void XdCheckoutLogic::recordRoom(int i, Money amount, const QString& keyOperator,
                                 const QString& roomId, const QString& gktsn, const QString& ktsn)
{
    record(i, amount, keyOperator);
    // record has just blanked the row, and filling in the room now would tie it to a payment that
    // no longer exists.
    if (amount.isZero())
        return;
    PaymentRow& row = PaymentTable[i];
    row.VipType = roomId;
    row.VipID = gktsn;
    row.AttachVipID = ktsn;
}

void XdCheckoutLogic::ClearPayments()
{
    for (PaymentRow& row : PaymentTable) {
        row.Amount.clear();
        row.KeyOperator.clear();
        row.VipType.clear();
        row.VipID.clear();
    }
}

bool XdCheckoutLogic::operatorApprovesHimself() const
{
    const Dataset& login = m_ctx.pubDm().qryLogin;
    const QString own = login.isOpen() && !login.isEmpty()
                            ? login.text(QStringLiteral("isKeyAudit")).trimmed()
                            : QString();
    // Any value other than blank or "n" grants the right; without an open login row the answer is
    // no.
    return !own.isEmpty() && own != u"n";
}

// An operator with the audit right skips the question altogether. Kinds other than QianDan and
// JinLiCan share the isPaoDanAudit setting, and only an exact "y" asks for approval, so a missing
// configuration row means none is needed.
bool XdCheckoutLogic::needsApproval(const QString& kind)
{
    if (operatorApprovesHimself())
        return false;
    const QString column = kind == u"QianDan"    ? QStringLiteral("isQianDanAudit")
                           : kind == u"JinLiCan" ? QStringLiteral("isJingLiCanAudit")
                                                 : QStringLiteral("isPaoDanAudit");
    return moduleSetting(column) == u"y";
}

QString XdCheckoutLogic::auditedLimitMessage(const QString& kind, Money amount, Money due) const
{
    // An empty text means the amount is accepted. With 200 due and 150 in other kinds, 50 passes
    // and 50.01 is refused. The amount is compared as given, without applying a rate.
    if (amount <= due - PaidInOtherKinds(kind))
        return {};
    if (kind == u"QianDan")
        return QStringLiteral("赠送签单金额超出(应收金额－其它结帐方式的金额和)!");
    if (kind == u"JinLiCan")
        return QStringLiteral("经理餐金额超出(应收金额－其它结帐方式的金额和)!");
    return QStringLiteral("跑单金额超出(应收金额－其它结帐方式的金额和)!");
}

QString XdCheckoutLogic::localSetting(const QString& column)
{
    // The machine row the program opened at start, as the drawer reads it too.
    if (m_ctx.hasDataModules()) {
        Dataset& row = m_ctx.cyDm().qrySys_LocalConfig;
        if (row.isOpen() && !row.isEmpty() && row.hasField(column))
            return row.text(column).trimmed();
    }
    // Reached when the program's data modules are absent, or their machine row is closed, empty or
    // lacks the column.
    return MachineSetting(m_ctx.branch(), m_ctx.machineName(), m_ctx.moduleCode(), column);
}

QString XdCheckoutLogic::moduleSetting(const QString& column)
{
    // The column is one of this class's own names, never outside input.
    return m_ctx.branch()
        .scalar(QStringLiteral("SELECT %1 FROM CY_Config WHERE MokuanID = :m").arg(column),
                {{QStringLiteral("m"), m_ctx.moduleCode()}})
        .toString()
        .trimmed();
}

QString XdCheckoutLogic::templatePath()
{
    const QDir reports(m_ctx.programFile(QStringLiteral("ReportFile")));
    const QString file = QStringLiteral("XmbCheckoutBill.kvr");
    const QString folder = localSetting(QStringLiteral("ReportFormat"));
    if (IsPlainFolderName(folder) && QFileInfo::exists(reports.filePath(folder + u'/' + file)))
        return reports.filePath(folder + u'/' + file);
    // Said once per start and setting: a setting, not a failure of each checkout.
    static QMutex saidLock;
    // Shared by all instances, hence the lock. The folder name is the key, so a setting changed to
    // another unusable value is logged once more.
    static QSet<QString> said;
    QMutexLocker locker(&saidLock);
    if (!said.contains(folder)) {
        said.insert(folder);
        qInfo("bill template folder \"%s\" is not a paper width with %s; the %s layout is used",
              qPrintable(folder), qPrintable(file), qPrintable(kDefaultFolder));
    }
    return reports.filePath(kDefaultFolder + u'/' + file);
}

// Hands out pointers to the live datasets, so the result may be used only while they exist. The
// template sees the values LoadBill has put into the checkout row even before they are saved.
report::ReportData XdCheckoutLogic::reportData() const
{
    report::ReportData data;
    data.add(QStringLiteral("frDbCheck"), &qryCheck);
    data.add(QStringLiteral("frDbBuyItem"), &qryBuyItem);
    if (m_ctx.hasDataModules())
        data.add(QStringLiteral("frDbSystem"), &m_ctx.cyDm().qrySys_System);
    data.now = m_ctx.clock().now();
    return data;
}

report::PreparedReport XdCheckoutLogic::prepareBill(QString* usedTemplate)
{
    const QString path = templatePath();
    if (usedTemplate)
        *usedTemplate = path;
    QString error;
    const report::ReportTemplate tpl = report::loadTemplateFile(path, &error);
    // A template that fails to load is logged and preparation goes on with what the loader
    // returned, so the caller gets no error from here.
    if (!error.isEmpty())
        qCWarning(lcKorvaneError, "bill template %s: %s", qPrintable(path), qPrintable(error));
    // Opened before reportData passes it on, so that the template finds its rows.
    if (m_ctx.hasDataModules() && !m_ctx.cyDm().qrySys_System.isOpen())
        m_ctx.cyDm().qrySys_System.open();
    return report::prepareReport(tpl, reportData());
}

int XdCheckoutLogic::printCopies()
{
    // A blank, non-numeric, zero or negative setting gives one copy, since toInt yields 0 for text
    // it cannot read.
    return std::max(1, localSetting(QStringLiteral("CheckPrintZs")).toInt());
}

// Returns false with a text in message at the first condition that fails; on success message is
// left untouched.
bool XdCheckoutLogic::OpenCashDrawer(bool fromButton, QString* message)
{
    const auto say = [&](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    // A machine set up without a drawer is an error only when the user pressed the button;
    // otherwise it counts as success, so the caller is not stopped.
    if (localSetting(QStringLiteral("isCashbox")) != u"y")
        return fromButton ? say(QStringLiteral("先将本机参数设置中的支持钱箱操作设置为是!")) : true;
    if (localSetting(QStringLiteral("CashboxProgram")).isEmpty())
        return say(QStringLiteral("先在本机参数设置中,指定钱箱驱动程序!"));
    CashDrawer drawer(m_ctx);
    // Replaces the drawer's own way of starting its program only when a launcher has been
    // supplied.
    if (drawerLauncher)
        drawer.setLauncher(drawerLauncher);
    if (!drawer.open())
        return say(QStringLiteral("您没有安装钱箱或您的打印机不支持钱箱!"));
    return true;
}

} // namespace korvane
