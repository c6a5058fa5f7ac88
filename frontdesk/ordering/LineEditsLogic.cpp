#include "LineEditsLogic.h"

#include "OrderLineBuilder.h"
#include "app/AppContext.h"
#include "app/Clock.h"
#include "app/DeskQuantity.h"
#include "app/PubDM.h"
#include "db/Db.h"
#include "frontdesk/rotation/WaiterRotation.h"
#include "frontdesk/shell/DeskServices.h"
#include "services/Guid.h"
#include "services/OperateLog.h"
#include "services/Rights.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

namespace korvane {

namespace {

const QString YesLE = QStringLiteral("y");
const QString NoLE = QStringLiteral("n");
const QString NoRightLE = QStringLiteral("没有权限,请与系统管理员联系!");
const QString SettledLE = QStringLiteral("所选项目已结帐!");
const QString NotTimedLE = QStringLiteral("所选项目不需计时消费!");

QVariantMap rowOfLE(const QSqlQuery& q)
{
    QVariantMap row;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        row.insert(rec.fieldName(i).toLower(), q.value(i));
    return row;
}

bool lineSettled(const QVariantMap& l)
{
    return lineText(l, "isCheckOut") == YesLE;
}

bool isSetLine(const QVariantMap& l)
{
    return lineText(l, "DishTypeFlag") == u"SET";
}

// The discount rate the line was ordered at: 1 under a special price or for an item
// without a discount, else the item's own rate in the module.
Money orderedAgioRate(Db& db, const QVariantMap& l)
{
    const Money one = Money::fromInt(1);
    if (lineText(l, "isTePrice") == YesLE || lineText(l, "IsAgio") != YesLE)
        return one;
    const Params p{{QStringLiteral("c"), lineText(l, "DishSN")},
                   {QStringLiteral("m"), lineText(l, "MokuanID")}};
    const QVariant rate =
        lineText(l, "DishTypeFlag") == u"WAT"
            ? db.scalar(QStringLiteral("SELECT AgioRate FROM CK_WaterPrice WHERE GoodsID = :c AND "
                                       "MokuanID = :m ORDER BY HotelID LIMIT 1"),
                        p)
            : db.scalar(QStringLiteral("SELECT AgioRate FROM CY_DishDetailOfMokuanID WHERE DishSN "
                                       "= :c AND MokuanID = :m ORDER BY HotelID LIMIT 1"),
                        p);
    return rate.isNull() ? one : Money::fromVariant(rate);
}

bool isTimedLine(const QVariantMap& l)
{
    return lineText(l, "DishTypeFlag") == u"TIM";
}

QString lineTagName(const QVariantMap& l)
{
    return lineText(l, "RoomDetailName");
}

// The log text of a changed amount: "<tag>的<item><what><from>-><to>".
QString changeText(const QVariantMap& l, const QString& what, Money from, Money to)
{
    return lineTagName(l) + QStringLiteral("的") + lineText(l, "DishName") + what +
           plainNumber(from) + QStringLiteral("->") + plainNumber(to);
}

} // namespace

QString lineText(const QVariantMap& line, const char* column)
{
    return line.value(QString::fromLatin1(column).toLower()).toString().trimmed();
}

Money lineMoney(const QVariantMap& line, const char* column)
{
    return Money::fromVariant(line.value(QString::fromLatin1(column).toLower()));
}

QString plainNumber(Money value)
{
    QString s = value.toString(4);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

bool isClockTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return re.match(text).hasMatch();
}

bool isStorableAmount(const QString& text, Money* value)
{
    // NUMERIC(18,4) holds fourteen whole digits.
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,14}(\\.[0-9]*)?$"));
    const QString t = Money::asciiForm(text);
    if (!re.match(t).hasMatch())
        return false;
    bool ok = false;
    const Money m = Money::fromString(t, &ok);
    // fromString reads no more than an amount holds.
    if (!ok || m < Money())
        return false;
    if (value)
        *value = m;
    return true;
}

LineEditsLogic::LineEditsLogic(AppContext& ctx) : m_ctx(ctx) {}

std::optional<QVariantMap> LineEditsLogic::line(const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = :k AND isCancel = 'n'"),
        {{QStringLiteral("k"), key}});
    if (!q.next())
        return std::nullopt;
    return rowOfLE(q);
}

std::optional<QVariantMap> LineEditsLogic::takeLine(const QString& key)
{
    if (key.isEmpty())
        return std::nullopt;
    QSqlQuery q = m_ctx.branch().selectForUpdate(
        QStringLiteral("SELECT * FROM CY_BuyDish WHERE BuyItemLsh = :k AND isCancel = 'n'"),
        {{QStringLiteral("k"), key}});
    if (!q.next())
        return std::nullopt;
    return rowOfLE(q);
}

LineEditsLogic::Operator LineEditsLogic::loggedIn()
{
    Operator o;
    QSqlQuery q = m_ctx.branch().query(
        QStringLiteral("SELECT EmployeSN, EmployeName, isGiveItemAudit, isNorAudit, "
                       "XdhChangeItemNumber, isZhongFang, isChangeTime FROM Sys_Account "
                       "WHERE OpLsh = :k"),
        {{QStringLiteral("k"), m_ctx.operatorKey()}});
    if (q.next()) {
        o.code = q.value(0).toString();
        o.name = q.value(1).toString();
        o.isGiveItemAudit = q.value(2).toString().trimmed();
        o.isNorAudit = q.value(3).toString().trimmed();
        o.xdhChangeItemNumber = q.value(4).toString().trimmed();
        o.isZhongFang = q.value(5).toString().trimmed();
        o.isChangeTime = q.value(6).toString().trimmed();
    }
    return o;
}

QString orderConfig(Db& db, const QString& module, const char* column)
{
    return db
        .scalar(QStringLiteral("SELECT %1 FROM CY_Config WHERE MokuanID = :m")
                    .arg(QLatin1String(column)),
                {{QStringLiteral("m"), module}})
        .toString()
        .trimmed();
}

QString LineEditsLogic::config(const char* column)
{
    return orderConfig(m_ctx.branch(), m_ctx.moduleCode(), column);
}

LineChangedError::LineChangedError()
    : DbError(QStringLiteral("所选项目已被其他站点修改,请刷新后再操作!"))
{
}

OrderBillMovedOn::OrderBillMovedOn() : DbError(QStringLiteral("该单据已被其他站点审核,请刷新!")) {}

void holdOrderTag(Db& db, const QString& ktsn, const QString& tag, const QString& station)
{
    // Written, not only read: a settlement or an unlock at another station either waits
    // for this transaction or has moved the tag on already, and then no row qualifies.
    if (db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y' WHERE KTSN = :k AND "
                               "RoomDetailSN = :t AND isCancel = 'n' AND isCheckout = 'n' AND "
                               "isLock = 'y' AND LockPosName = :st"),
                {{QStringLiteral("k"), ktsn},
                 {QStringLiteral("t"), tag},
                 {QStringLiteral("st"), station}}) == 0)
        throw OrderBillMovedOn();
}

void holdOrderBill(Db& db, const QString& ktsn, const QString& station)
{
    const Params k{{QStringLiteral("k"), ktsn}, {QStringLiteral("st"), station}};
    const int held =
        db.exec(QStringLiteral("UPDATE CY_OpenDisk SET isLock = 'y' WHERE KTSN = :k AND "
                               "isCheckout = 'n' AND isLock = 'y' AND LockPosName = :st"),
                k);
    if (held == 0 ||
        held != db.scalar(QStringLiteral("SELECT COUNT(*) FROM CY_OpenDisk WHERE KTSN = :k"), k)
                    .toInt())
        throw OrderBillMovedOn();
}

void updateOrderLine(Db& db, const QString& key, const QVariantMap& values,
                     const QVariantMap& asRead, const QString& heldBy)
{
    QStringList sets, where{QStringLiteral("BuyItemLsh = :key")};
    Params p{{QStringLiteral("key"), key}};
    int i = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
        const QString holder = QStringLiteral("v%1").arg(i);
        sets << it.key() + QStringLiteral(" = :") + holder;
        p.insert(holder, it.value());
    }
    // The columns written and those the edits decide by.
    QStringList guarded{QStringLiteral("iscancel"), QStringLiteral("ischeckout"),
                        QStringLiteral("number"), QStringLiteral("price"),
                        QStringLiteral("isgive")};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!guarded.contains(it.key().toLower()))
            guarded << it.key().toLower();
    i = 0;
    for (const QString& column : std::as_const(guarded)) {
        if (!asRead.contains(column))
            continue;
        const QVariant o = asRead.value(column);
        const QString holder = QStringLiteral("o%1").arg(i++);
        if (o.isNull()) {
            where << column + QStringLiteral(" IS NULL");
        } else if (o.typeId() == QMetaType::Double || o.typeId() == QMetaType::Float) {
            // SQLite keeps NUMERIC as a double: compared to the fourth decimal.
            where << QStringLiteral("ABS(%1 - :%2) < 0.00005").arg(column, holder);
            p.insert(holder, o);
        } else {
            where << column + QStringLiteral(" = :") + holder;
            p.insert(holder, o);
        }
    }
    if (!heldBy.isEmpty()) {
        where << QStringLiteral("COALESCE(isCheckOut, 'n') = 'n'")
              << QStringLiteral(
                     "EXISTS (SELECT 1 FROM CY_OpenDisk D WHERE D.KTSN = CY_BuyDish.KTSN AND "
                     "D.RoomDetailSN = CY_BuyDish.RoomDetailSN AND D.isCancel = 'n' AND "
                     "D.isCheckout = 'n' AND D.isLock = 'y' AND D.LockPosName = :heldBy)");
        p.insert(QStringLiteral("heldBy"), heldBy);
    }
    if (db.exec(QStringLiteral("UPDATE CY_BuyDish SET %1 WHERE %2")
                    .arg(sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))),
                p) != 1)
        throw LineChangedError();
}

void updateHeldOrderLine(Db& db, const QVariantMap& asRead, const QVariantMap& values,
                         const QString& station)
{
    holdOrderTag(db, lineText(asRead, "KTSN"), lineText(asRead, "RoomDetailSN"), station);
    updateOrderLine(db, lineText(asRead, "BuyItemLsh"), values, asRead, station);
}

EditOutcome lineDialogWrite(const std::function<EditOutcome()>& write)
{
    try {
        return write();
    } catch (const OrderBillMovedOn& e) {
        return EditOutcome::say(e.message(), true);
    } catch (const LineChangedError& e) {
        return EditOutcome::say(e.message(), true);
    }
}

void LineEditsLogic::update(const QString& key, const QVariantMap& asRead,
                            const QVariantMap& values)
{
    updateOrderLine(m_ctx.branch(), key, values, asRead);
}

void LineEditsLogic::updateSetItems(const QString& key, const QVariantMap& l, const QString& sets,
                                    QVariantMap p)
{
    p.insert(QStringLiteral("k"), key);
    p.insert(QStringLiteral("t"), lineText(l, "KTSN"));
    m_ctx.branch().exec(QStringLiteral("UPDATE CY_BuyDish SET %1 WHERE ParentBuyItemSN = :k AND "
                                       "isItemOfSet = 'y' AND KTSN = :t")
                            .arg(sets),
                        p);
}

KeyAuditResult LineEditsLogic::approve(const QString& kind)
{
    return hooks.approve ? hooks.approve(kind) : KeyAuditResult{};
}

std::optional<Money> LineEditsLogic::askNumber()
{
    return hooks.askNumber ? hooks.askNumber() : std::nullopt;
}

void LineEditsLogic::PostLine(const QVariantMap& l, const QVariantMap& asRead)
{
    // Only the columns the table has, so a dialog's own keys never reach the SQL text.
    QVariantMap values;
    for (auto it = l.cbegin(); it != l.cend(); ++it) {
        const QString column = it.key().toLower();
        if (column == u"showorder" || column == u"buyitemlsh" || !asRead.contains(column))
            continue;
        if (asRead.value(column) != it.value())
            values.insert(column, it.value());
    }
    // Nothing changed still proves the line as read: the dialog's own writes (rotation,
    // shift charges) share this transaction.
    if (values.isEmpty())
        values.insert(QStringLiteral("iscancel"), asRead.value(QStringLiteral("iscancel")));
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    try {
        updateHeldOrderLine(db, asRead, values, m_ctx.machineName());
    } catch (const LineChangedError&) {
        throw OrderBillMovedOn();
    }
    tx.commit();
}

LineEditTexts LineEditTexts::desk()
{
    return {QStringLiteral("所选项目不允许改单价!"), QString(),
            QStringLiteral("所选项目未选技师!"),     NoRightLE,
            QStringLiteral("所选项目不需技师!"),     QStringLiteral("所选项目未指定技师!"),
            QStringLiteral("所选项目不需技师!")};
}

LineEditTexts LineEditTexts::floor()
{
    return {QStringLiteral("后台设置中该项目不能改单价!"),
            QStringLiteral("所选项目不需要技师!"),
            QStringLiteral("所选项目未指技师,不能操作!"),
            QStringLiteral("没有权限!请与系统管理员联系!"),
            QStringLiteral("所选项目不需要技师,不能操作!"),
            QStringLiteral("所选项目还未指定技师,不能操作!"),
            QStringLiteral("所选项目不需技师,不能操作!")};
}

EditOutcome LineEditsLogic::GiveItem(const QString& key)
{
    const auto l = line(key);
    if (!l)
        return {};
    if (lineText(*l, "isCanGive") == NoLE)
        return EditOutcome::say(QStringLiteral("所选项目不能赠送!"));
    if (lineText(*l, "isGive") == YesLE)
        return EditOutcome::say(QStringLiteral("所选项目已赠送!"));
    if (lineSettled(*l))
        return EditOutcome::say(SettledLE);

    const Operator op = loggedIn();
    QString approver, reason;
    if (config("isGiveAudit") == YesLE && op.isGiveItemAudit != YesLE) {
        const KeyAuditResult r = approve(QStringLiteral("GiveItem"));
        approver = r.approverName;
        reason = r.answer;
    } else {
        approver = op.name;
        if (config("isGiveReason") != YesLE) {
            reason = QStringLiteral("没说明原因");
        } else {
            reason = hooks.giveReason ? hooks.giveReason() : QString();
            if (reason.isEmpty() || reason == NoLE)
                approver.clear();
        }
    }
    if (approver.isEmpty() || reason.isEmpty() || reason == NoLE)
        return {};

    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    const Money amount = lineMoney(*l, "Price").times(lineMoney(*l, "Number"));
    if (IsOverGiveLimit(m_ctx, businessDate, approver, amount))
        return EditOutcome::say(QStringLiteral("大于日赠送额度,不能操作!"));
    update(key, *l,
           {{QStringLiteral("Memo"), QStringLiteral("赠送")},
            {QStringLiteral("KeyAuditOperator"), approver},
            {QStringLiteral("KeyAuditMemo"), reason},
            {QStringLiteral("Status"), QStringLiteral("1")},
            {QStringLiteral("isGive"), YesLE},
            {QStringLiteral("AgioRate"), Money::fromInt(1).toSqlValue()},
            {QStringLiteral("GiveNumber"), lineMoney(*l, "Number").toSqlValue()}});
    if (isSetLine(*l))
        updateSetItems(key, *l, QStringLiteral("GiveNumber = :n, isGive = 'y', isCanGive = 'y'"),
                       {{QStringLiteral("n"), lineMoney(*l, "Number").toSqlValue()}});
    tx.commit();
    return EditOutcome::done();
}

EditOutcome LineEditsLogic::UndoGive(const QString& key)
{
    const auto l = line(key);
    if (!l)
        return {};
    if (lineSettled(*l))
        return EditOutcome::say(SettledLE);
    if (lineText(*l, "isGive") != YesLE)
        return EditOutcome::say(QStringLiteral("所选项目不是赠送状态!"));
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    // The gift set the rate to 1; the line is charged again at the rate it was ordered with.
    update(key, *l,
           {{QStringLiteral("Memo"), QString()},
            {QStringLiteral("isGive"), NoLE},
            {QStringLiteral("GiveNumber"), 0},
            {QStringLiteral("AgioRate"), orderedAgioRate(db, *l).toSqlValue()}});
    // The components were given with their set; they are taken back with it too, so the
    // bill does not keep them free.
    if (isSetLine(*l))
        updateSetItems(key, *l, QStringLiteral("GiveNumber = 0, isGive = 'n'"));
    tx.commit();
    return EditOutcome::done();
}

EditOutcome LineEditsLogic::ChangePrice(const QString& key)
{
    const auto l = line(key);
    if (!l)
        return {};
    if (lineSettled(*l))
        return EditOutcome::say(SettledLE);
    if (lineText(*l, "IsMarketPrice") == NoLE)
        return EditOutcome::say(texts.fixedPrice);
    if (!HasRight(m_ctx, 270))
        return EditOutcome::say(NoRightLE, true);
    const std::optional<Money> price = askNumber();
    if (!price)
        return {};
    if (*price < Money())
        return EditOutcome::say(QStringLiteral("项目单价不能小于0!"));
    Db::Transaction tx(m_ctx.branch());
    WriteOperateLog(m_ctx, QStringLiteral("JG"),
                    changeText(*l, QStringLiteral("项目单价"), lineMoney(*l, "Price"), *price),
                    QString());
    update(key, *l, {{QStringLiteral("Price"), price->toSqlValue()}});
    tx.commit();
    return EditOutcome::done();
}

EditOutcome LineEditsLogic::ChangeFee(const QString& key)
{
    const auto l = line(key);
    if (!l)
        return {};
    if (!texts.feeWaiterNotNeeded.isEmpty() && lineText(*l, "isNeedWaiter") == NoLE)
        return EditOutcome::say(texts.feeWaiterNotNeeded);
    if (lineText(*l, "WaiterCode").isEmpty())
        return EditOutcome::say(texts.feeNoWaiter);
    if (lineSettled(*l))
        return EditOutcome::say(SettledLE);
    if (!HasRight(m_ctx, 519))
        return EditOutcome::say(NoRightLE, true);
    const std::optional<Money> fee = askNumber();
    if (!fee)
        return {};
    if (*fee < Money())
        return EditOutcome::say(QStringLiteral("技师小费不能小于0!"));
    Db::Transaction tx(m_ctx.branch());
    const Money old = lineMoney(*l, "FeeMoney");
    if (!old.isZero())
        WriteOperateLog(m_ctx, QStringLiteral("XF"),
                        changeText(*l,
                                   QStringLiteral("项目,") + lineText(*l, "WaiterCode") +
                                       QStringLiteral("小费"),
                                   old, *fee),
                        QString());
    update(key, *l, {{QStringLiteral("FeeMoney"), fee->toSqlValue()}});
    tx.commit();
    return EditOutcome::done();
}

EditOutcome LineEditsLogic::ChooseSaler(const QString& key)
{
    const auto l = line(key);
    if (!l)
        return {};
    if (lineText(*l, "isSaleTc") != YesLE)
        return EditOutcome::say(QStringLiteral("所选项目不允许推销提成!"));
    const auto [code, name] =
        hooks.chooseSaler ? hooks.chooseSaler() : std::pair<QString, QString>{};
    if (code.isEmpty() || code == NoLE)
        return {};
    update(key, *l,
           {{QStringLiteral("SalerCode"), code},
            {QStringLiteral("SalerName"), name},
            {QStringLiteral("Operator"), loggedIn().name}});
    return EditOutcome::done();
}

EditOutcome LineEditsLogic::writeQuantity(const QVariantMap& l, Money quantity, bool fresh)
{
    if (lineSettled(l))
        return EditOutcome::say(SettledLE);
    if (quantity <= Money())
        return EditOutcome::say(QStringLiteral("数量必须大于0!"));
    if (quantity == lineMoney(l, "Number"))
        return {};
    const QString range = MoneyRangeRefusal(quantity, lineMoney(l, "Price"));
    if (!range.isEmpty())
        return EditOutcome::say(range, true);
    if (quantity > Money::fromInt(LargestDeskQuantity) &&
        !(hooks.confirm && hooks.confirm(LargeQuantityQuestion(quantity))))
        return EditOutcome::halt();
    QString approver;
    if (!fresh) {
        const Operator op = loggedIn();
        if (op.xdhChangeItemNumber == YesLE) {
            approver = op.name;
        } else {
            const KeyAuditResult r = approve(QStringLiteral("ChangeNumber"));
            if (!r.approved())
                return {};
            approver = r.approverName;
        }
    }
    SetLineQuantity(lineText(l, "BuyItemLsh"), quantity, approver);
    return EditOutcome::done();
}

EditOutcome LineEditsLogic::badQuantity()
{
    EditOutcome out = EditOutcome::say(QStringLiteral("输入不合法,须输入合法的实数!"), true);
    out.title = QStringLiteral("警告");
    return out;
}

EditOutcome LineEditsLogic::QuantityBox(const QString& key, const QString& typed, bool fresh)
{
    const auto l = line(key);
    if (!l)
        return {};
    if (isTimedLine(*l))
        return EditOutcome::say(QStringLiteral("所选项目是计时计价项目,不能改数量!"));
    // Fourteen digits are a storable quantity, yet not at any price.
    const QString range = MoneyRangeRefusal(typed, lineMoney(*l, "Price"));
    if (!range.isEmpty())
        return EditOutcome::say(range, true);
    Money quantity;
    if (!isStorableAmount(typed, &quantity)) {
        // A minus sign is a number still, but no quantity.
        bool number = false;
        const Money m = Money::fromString(typed, &number);
        if (number && m < Money())
            return EditOutcome::say(QStringLiteral("数量必须大于0!"));
        return badQuantity();
    }
    return writeQuantity(*l, quantity, fresh);
}

EditOutcome LineEditsLogic::ChangeNumber(const QString& key, bool fresh)
{
    const auto l = line(key);
    if (!l)
        return {};
    if (isTimedLine(*l))
        return EditOutcome::say(QStringLiteral("所选项目是计时计价项目,不能改数量!"));
    if (lineSettled(*l))
        return EditOutcome::say(SettledLE);
    const std::optional<Money> quantity = askNumber();
    if (!quantity)
        return {};
    return writeQuantity(*l, *quantity, fresh);
}

void LineEditsLogic::SetLineQuantity(const QString& key, Money quantity, const QString& approver)
{
    const auto l = line(key);
    if (!l || quantity == lineMoney(*l, "Number"))
        return;
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    QVariantMap values{{QStringLiteral("Number"), quantity.toSqlValue()},
                       {QStringLiteral("Operator"), loggedIn().name}};
    if (lineText(*l, "isGive") == YesLE)
        values.insert(QStringLiteral("GiveNumber"), quantity.toSqlValue());
    update(key, *l, values);
    if (lineText(*l, "isNeedWaiter") != YesLE && isSetLine(*l))
        updateSetItems(key, *l,
                       QStringLiteral("isCpOutBill = 'n', isDlOutBill = 'n', Status = '12'"));
    if (!approver.isEmpty())
        WriteOperateLog(
            m_ctx, QStringLiteral("SL"),
            changeText(*l, QStringLiteral("项目数量"), lineMoney(*l, "Number"), quantity),
            approver);
    tx.commit();
}

EditOutcome LineEditsLogic::CancelLine(const QString& key)
{
    const auto l = line(key);
    if (!l)
        return {};
    if (lineSettled(*l))
        return EditOutcome::say(SettledLE);
    const Operator op = loggedIn();
    QString approver, reason;
    if (op.isNorAudit == YesLE) {
        approver = op.name;
        reason = hooks.cancelReason ? hooks.cancelReason() : QString();
    } else {
        const KeyAuditResult r = approve(QStringLiteral("ItemCancel"));
        if (r.approved()) {
            approver = r.approverName;
            reason = r.answer;
        }
    }
    if (approver.isEmpty() || reason.isEmpty() || reason == NoLE)
        return {};

    Db& db = m_ctx.branch();
    const std::optional<OrderLine> before = OrderLine::read(db, key);
    const QDateTime now = m_ctx.clock().now();
    Db::Transaction tx(db);
    update(key, *l,
           {{QStringLiteral("isCancel"), YesLE},
            {QStringLiteral("Status"), QStringLiteral("2")},
            {QStringLiteral("isCpOutBill"), lineText(*l, "isCpPrintEd") != YesLE ? YesLE : NoLE},
            {QStringLiteral("isDlOutBill"), lineText(*l, "isDlPrint") != YesLE ? YesLE : NoLE},
            {QStringLiteral("KeyAuditOperator"), approver},
            {QStringLiteral("KeyAuditMemo"), reason},
            {QStringLiteral("BuyDishTime"), now.toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("CurPosName"), m_ctx.machineName()}});
    if (isSetLine(*l))
        updateSetItems(key, *l,
                       QStringLiteral("isCancel = 'y', Status = '2', isCpOutBill = 'n', "
                                      "isDlOutBill = 'n', CurPosName = :p"),
                       {{QStringLiteral("p"), m_ctx.machineName()}});
    // A technician or a room bed held by the line goes back.
    if (before && (before->isNeedWaiter == YesLE || before->isNeedRoom == YesLE)) {
        WaiterRotation rotation(db, m_ctx.clock(), m_ctx.moduleCode());
        rotation.setOperatorName(op.name);
        rotation.OnTimedItemEvent(businessDate, QStringLiteral("ItemCancel"), *before);
    }
    WriteOperateLog(m_ctx, QStringLiteral("QX"),
                    lineTagName(*l) + QStringLiteral(" 的 ") + lineText(*l, "DishName") +
                        QStringLiteral(" 项目取消,数量 ") + plainNumber(lineMoney(*l, "Number")) +
                        QStringLiteral(",审核:") + approver,
                    reason);
    tx.commit();
    return EditOutcome::done();
}

EditOutcome LineEditsLogic::StartClock(const QString& key)
{
    return setClock(key, QStringLiteral("77"), "BuyDishDate", "SvrStartTime");
}

EditOutcome LineEditsLogic::StopClock(const QString& key)
{
    return setClock(key, QStringLiteral("88"), "ParentBuyItemSN", "SvrEndTime");
}

// Started is "77", stopped "88"; a stopped clock is never moved again, a started one not
// started again.
EditOutcome LineEditsLogic::setClock(const QString& key, const QString& status,
                                     const char* dateColumn, const char* timeColumn)
{
    const auto l = line(key);
    if (!l)
        return {};
    if (lineSettled(*l))
        return EditOutcome::say(SettledLE);
    if (!isTimedLine(*l))
        return EditOutcome::say(NotTimedLE);
    const QString current = lineText(*l, "Status");
    if (current == u"77" && status == u"77")
        return EditOutcome::say(QStringLiteral("已起钟,不能操作!"));
    if (current == u"88")
        return EditOutcome::say(QStringLiteral("已落钟,不能操作!"));
    const QDateTime now = m_ctx.clock().now();
    update(key, *l,
           {{QStringLiteral("Status"), status},
            {QString::fromLatin1(dateColumn), now.toString(QStringLiteral("yyyy-MM-dd"))},
            {QString::fromLatin1(timeColumn), now.toString(QStringLiteral("HH:mm"))}});
    return EditOutcome::done();
}

EditOutcome LineEditsLogic::CanChangeWaiter(const QString& key)
{
    const auto l = line(key);
    if (!l)
        return EditOutcome::halt();
    if (lineText(*l, "isNeedWaiter") == NoLE)
        return EditOutcome::say(QStringLiteral("所选项目不需要技师!"));
    if (!HasRight(m_ctx, 701))
        return EditOutcome::say(texts.waiterNoRight, true);
    return {};
}

EditOutcome LineEditsLogic::CanChangeShiftType(const QString& key)
{
    const auto l = line(key);
    if (!l)
        return EditOutcome::halt();
    if (lineText(*l, "isNeedWaiter") == NoLE)
        return EditOutcome::say(texts.shiftWaiterNotNeeded);
    if (lineText(*l, "WaiterCode").isEmpty())
        return EditOutcome::say(texts.shiftNoWaiter);
    if (!HasRight(m_ctx, 701))
        return EditOutcome::say(NoRightLE, true);
    return {};
}

EditOutcome LineEditsLogic::CanSwapItem(const QString& key)
{
    const auto l = line(key);
    if (!l)
        return EditOutcome::halt();
    if (lineSettled(*l))
        return EditOutcome::say(SettledLE);
    if (lineText(*l, "isNeedWaiter") == NoLE)
        return EditOutcome::say(texts.swapWaiterNotNeeded);
    if (loggedIn().isZhongFang == YesLE)
        return {};
    const KeyAuditResult r = approve(QStringLiteral("PaiZhong"));
    return r.approved() ? EditOutcome{} : EditOutcome::halt();
}

EditOutcome LineEditsLogic::CanChangeTime(const QString& key)
{
    const auto l = line(key);
    if (!l)
        return EditOutcome::halt();
    if (lineSettled(*l))
        return EditOutcome::say(SettledLE);
    if (!isTimedLine(*l))
        return EditOutcome::say(NotTimedLE);
    if (loggedIn().isChangeTime == YesLE)
        return {};
    const KeyAuditResult r = approve(QStringLiteral("ChangeTime"));
    return r.approved() ? EditOutcome{} : EditOutcome::halt();
}

EditOutcome LineEditsLogic::CheckTimedSlip(const QString& key)
{
    const auto l = line(key);
    if (!l)
        return EditOutcome::halt();
    if (!isTimedLine(*l))
        return EditOutcome::say(QStringLiteral("所选项目不是计时计价项目!"));
    return {};
}

TicketJob LineEditsLogic::TimedSlip(const QString& key, const QString& partyBill)
{
    TicketJob job;
    const auto l = line(key);
    if (!l)
        return job;
    const QString rule(52, u'-');
    const QDateTime now = m_ctx.clock().now();
    job.title = partyBill;
    job.lines << TicketLine{0, 0, rule}
              << TicketLine{1, 15, QStringLiteral("房间:") + lineText(*l, "RoomID")}
              << TicketLine{3, 12, QStringLiteral("项目:") + lineText(*l, "DishName")}
              << TicketLine{5, 12, QStringLiteral("卡号:") + lineText(*l, "DishCardSn")}
              << TicketLine{7, 12,
                            QStringLiteral("计时:") + lineText(*l, "SvrStartTime") +
                                QStringLiteral(" - ") + lineText(*l, "SvrEndTime")}
              << TicketLine{9, 12, QStringLiteral("操作:") + loggedIn().name}
              << TicketLine{11, 12,
                            QStringLiteral("印单:") + now.toString(QStringLiteral("yyyy-MM-dd")) +
                                u' ' + now.toString(QStringLiteral("HH:mm"))}
              << TicketLine{13, 12, rule};
    return job;
}

QVariantMap LineEditsLogic::NewHandWriteLine(const OrderTag& tag, const QString& shiftName)
{
    const QDateTime now = m_ctx.clock().now();
    const Operator op = loggedIn();
    QString hotel;
    if (m_ctx.pubDm().qryLogin.isOpen() && !m_ctx.pubDm().qryLogin.isEmpty())
        hotel = m_ctx.pubDm().qryLogin.text(QStringLiteral("HotelID"));
    QVariantMap l;
    auto put = [&](const char* column, const QVariant& v) { l[QString::fromLatin1(column)] = v; };
    put("BuyItemLsh", NewGuidKey());
    put("KTSN", tag.KTSN);
    put("YKSN", tag.YKSN);
    put("RoomDetailSN", tag.RoomDetailSN);
    put("RoomDetailName", tag.RoomDetailName);
    put("DiningRoomSN", tag.DiningRoomSN);
    put("DishCardSn", tag.DishCardSn);
    put("RiceMarketName", shiftName);
    put("HotelID", hotel);
    put("Operator", op.name);
    put("MokuanID", QStringLiteral("SN"));
    put("DishSN", QStringLiteral("手写单"));
    put("DishName", QStringLiteral("手写单"));
    for (const char* c : {"DishTypeSN", "ReportTypeID", "ProducePartID"})
        put(c, QStringLiteral("HandWrite"));
    put("DishTypeName", QStringLiteral("手写单类"));
    put("DishTypeFlag", QStringLiteral("NOR"));
    put("Number", Money::fromInt(1).toSqlValue());
    put("AgioRate", Money::fromInt(1).toSqlValue());
    put("UnitID", QStringLiteral("份"));
    for (const char* c : {"Price", "ChengBen", "LowerAgioRate", "GiveNumber", "CpPrintNumber",
                          "DlPrintNumber", "DlGiveNumber", "TimeMuch", "JiCiNumber", "FeeMoney",
                          "WaiterPayMoney", "ShiftClockNumber", "SaleTcMoney", "AgioMoney",
                          "ItemCheckMoney", "RealChengBen", "RealTimeMuch", "DelayTimeMuch"})
        put(c, 0);
    put("BuyDishDate", now.toString(QStringLiteral("yyyy-MM-dd")));
    put("BuyDishTime", now.toString(QStringLiteral("HH:mm")));
    put("CheckoutDate", businessDate);
    put("BusinessDate", businessDate);
    put("CurPosName", m_ctx.machineName());
    put("Status", QStringLiteral("0"));
    for (const char* c : {"IsMarketPrice", "isCanGive", "isCpPrint", "isMulDemo", "isJiFen",
                          "isZFAudio", "isZFInform", "isZFPrint", "isJoinLowerXF", "isShowOnCMP"})
        put(c, YesLE);
    for (const char* c :
         {"IsAgio",      "isGive",        "isCpPrintEd",   "isDlPrint",    "isDlPrintEd",
          "isCpOutBill", "isDlOutBill",   "isCancel",      "isCheckOut",   "isSaleTc",
          "isCanCleft",  "isToGo",        "isServerMoney", "isEpiboly",    "isGifts",
          "isBindItem",  "isTeaItem",     "isAddMemo",     "isTePrice",    "isMulPrice",
          "IsSnack",     "isItemOfSet",   "isInphase",     "isHideBill",   "WaiterQiZhongFlag",
          "isTime",      "isPopAlertFlg", "isShiftRule",   "isNeedWaiter", "isWaiterPay",
          "isNeedRoom",  "isCpbAudit",    "isTransfer",    "isBackup"})
        put(c, NoLE);
    put("isWithOut", QStringLiteral("2"));
    put("isReBuyItem", QStringLiteral("0"));
    for (const char* c :
         {"DlProducePartID", "DishMemo",   "KeyAuditMemo",    "KeyAuditOperator", "WarehouseID",
          "QxkAgioCode",     "SalerName",  "ParentBuyItemSN", "WaiterPzTime",     "SvrStartTime",
          "SvrEndTime",      "NowShift",   "OldShift",        "AdminCode",        "AdminName",
          "WaiterCode",      "WaiterName", "WaiterBanCiID",   "WaiterGroupID",    "RoomID",
          "VipType"})
        put(c, QString());
    return l;
}

EditOutcome LineEditsLogic::InsertHandWriteLine(const QVariantMap& l)
{
    auto value = [&](const char* column) {
        for (auto it = l.cbegin(); it != l.cend(); ++it)
            if (it.key().compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return it.value().toString();
        return QString();
    };
    if (!isStorableAmount(value("Price")))
        return EditOutcome::say(QStringLiteral("单价必须是不小于0的数字!"));
    if (!isStorableAmount(value("Number")))
        return EditOutcome::say(QStringLiteral("数量必须是不小于0的数字!"));
    if (!isStorableAmount(value("ChengBen")))
        return EditOutcome::say(QStringLiteral("成本必须是不小于0的数字!"));
    const QString range = MoneyRangeRefusal(value("Number"), Money::fromString(value("Price")));
    if (!range.isEmpty())
        return EditOutcome::say(range, true);
    QStringList names, holders;
    Params values;
    for (auto it = l.cbegin(); it != l.cend(); ++it) {
        const QString holder = QStringLiteral("p%1").arg(names.size());
        names << it.key();
        holders << u':' + holder;
        values.insert(holder, it.value());
    }
    Db& db = m_ctx.branch();
    Db::Transaction tx(db);
    holdOrderTag(db, value("KTSN"), value("RoomDetailSN"), m_ctx.machineName());
    db.exec(QStringLiteral("INSERT INTO CY_BuyDish (%1) VALUES (%2)")
                .arg(names.join(u", "), holders.join(u", ")),
            values);
    tx.commit();
    return EditOutcome::done();
}

} // namespace korvane
