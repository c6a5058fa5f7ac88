/*
 * Turns reservation input into rows of SN_WaiterDaoPaiLog, lists, finds, reads and deletes them,
 * and keeps callers as clients at the head office. save() checks its input first and then writes
 * the reservation rows and one notice per technician in a single branch transaction. The lock time
 * in those rows comes from lockTime() and the hold set in CY_Config, the notice words from
 * noticeText(). read() returns a row under lower-case column names, on which remove() and the row
 * copying in save() rely. clientNameOfPhone() and saveClient() work on the head-office database
 * handed to them, apart from the branch transaction.
 */
#include "WaiterReservationLogic.h"

#include "app/Clock.h"
#include "db/Dataset.h"
#include "db/Db.h"
#include "services/TextServices.h"
#include "services/Guid.h"
#include "services/HeadOfficeSerials.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

namespace korvane {

namespace {

// Each key of the map serves as column name and as bind name: OrderTime and Status give
// "(OrderTime, Status) VALUES (:OrderTime, :Status)". Values are bound, but table and column names
// go into the SQL as they are, so they must come from the program and not from typed text.
void insertRow(Db& db, const QString& table, const QVariantMap& row)
{
    QStringList cols, marks;
    Params p;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        cols << it.key();
        marks << u':' + it.key();
        p.insert(it.key(), it.value());
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, cols.join(u", "), marks.join(u", ")),
            p);
}

// Pads with a zero: 5 becomes "05".
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

} // namespace

WaiterReservationLogic::WaiterReservationLogic(Db& branch, Clock& clock)
    : m_db(branch), m_clock(clock)
{
}

// The first characters are compared through SUBSTR and not LIKE, so % and _ in a filter count as
// themselves; "01" finds 011 and 012 but not 101. COALESCE turns a NULL code into an empty text,
// without which rows lacking a technician or room would drop out even under empty filters.
void WaiterReservationLogic::openPending(Dataset& list, const QString& waiterPrefix,
                                         const QString& handPrefix)
{
    list.close();
    list.open(
        QStringLiteral("SELECT * FROM SN_WaiterDaoPaiLog WHERE Status IN ('0', '3') AND MokuanID = "
                       "'SN' AND SUBSTR(COALESCE(WaiterCode, ''), 1, LENGTH(:w)) = :w AND "
                       "SUBSTR(COALESCE(HandBrandSN, ''), 1, LENGTH(:h)) = :h "
                       "ORDER BY OrderDate, OrderTime, OpLsh"),
        // A null prefix would bind as NULL and match nothing; empty matches every row.
        {{QStringLiteral("w"), EmptyIfNull(waiterPrefix.trimmed())},
         {QStringLiteral("h"), EmptyIfNull(handPrefix.trimmed())}});
}

// Returns nullopt when no row has the key. Callers must look the values up under lower-case names.
std::optional<QVariantMap> WaiterReservationLogic::read(qint64 key)
{
    QSqlQuery q = m_db.query(QStringLiteral("SELECT * FROM SN_WaiterDaoPaiLog WHERE OpLsh = :k"),
                             {{QStringLiteral("k"), key}});
    if (!q.next())
        return std::nullopt;
    QVariantMap row;
    const QSqlRecord rec = q.record();
    // Keys in lower case: drivers differ in the case they report names in.
    for (int i = 0; i < rec.count(); ++i)
        row.insert(rec.fieldName(i).toLower(), q.value(i));
    return row;
}

// Makes one bind mark per code, so 011 and 012 give "IN (:w0, :w1)" and typed text stays out of
// the SQL. The list must not be empty; FindClick stops before that.
void WaiterReservationLogic::find(Dataset& found, const QStringList& waiters)
{
    QStringList marks;
    Params p;
    for (int i = 0; i < waiters.size(); ++i) {
        marks << QStringLiteral(":w%1").arg(i);
        p.insert(QStringLiteral("w%1").arg(i), waiters.at(i));
    }
    found.close();
    found.open(QStringLiteral("SELECT OpLsh, WaiterCode, HandBrandSN, OrderDate, ItemName FROM "
                              "SN_WaiterDaoPaiLog WHERE Status IN ('0', '3') AND WaiterCode IN "
                              "(%1) ORDER BY WaiterCode, OrderDate, OpLsh")
                   .arg(marks.join(u", ")),
               p);
}

// Returns the text given to the log, or an empty string when the row is already gone; in that case
// nothing is logged or deleted.
QString WaiterReservationLogic::remove(qint64 key,
                                       const std::function<void(const QString&)>& writeLog)
{
    Db::Transaction tx(m_db);
    // The row is read before the DELETE because the log text is made of its values.
    const std::optional<QVariantMap> row = read(key);
    if (!row)
        return {};
    const auto t = [&](const char* f) {
        return row->value(QString::fromLatin1(f).toLower()).toString();
    };
    const QString text = t("ClientName") + u'(' + t("Phone") + u')' + QStringLiteral(" 在 ") +
                         t("OrderDate") + u' ' + t("OrderTime") + QStringLiteral(" 预约 ") +
                         t("WaiterCode") + QStringLiteral(" 被取消");
    // Called before the DELETE, so an exception from the callback leaves the reservation in place.
    if (writeLog)
        writeLog(text);
    m_db.exec(QStringLiteral("DELETE FROM SN_WaiterDaoPaiLog WHERE OpLsh = :k"),
              {{QStringLiteral("k"), key}});
    tx.commit();
    return text;
}

// Spaces around a code and empty parts are dropped: "011+ 012++" gives 011 and 012. The typed
// order is kept, which matters because save() treats the first code apart from the others. A code
// typed twice stays in the list twice.
QStringList WaiterReservationLogic::splitWaiters(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(u'+', Qt::SkipEmptyParts)) {
        const QString code = part.trimmed();
        if (!code.isEmpty())
            out << code;
    }
    return out;
}

// Moves the order time back by the hold and returns the date and time reached. "18:30" less 45
// minutes is 1110 - 45 = 1065, so 17:45 today. "00:20" less 30 is -10, which becomes 1430 and so
// 23:50 on the day before.
LockTime WaiterReservationLogic::lockTime(const QString& orderTime, int holdMinutes,
                                          const QDate& today)
{
    const QString t = orderTime.trimmed();
    // Hour and minute are cut out by position, so the time must be padded: "9:05" would read as
    // hour 0, because "9:" is no number. save() passes HH:mm.
    int m = t.left(2).toInt() * 60 + t.right(2).toInt() - holdMinutes;
    QDate date = today;
    // A hold of more than a day still lands on a time of day.
    while (m < 0) {
        // With a hold of 1500 minutes "00:20" gives -1480, then -40, then 1400, which is 23:20 two
        // days earlier.
        m += 1440;
        date = date.addDays(-1);
    }
    return {date.toString(Qt::ISODate), twoDigits(m / 60 % 24) + u':' + twoDigits(m % 60)};
}

// Hour and minute pass through toInt() and lose their leading zeros: 011 at "08:05" gives
// "011在8点5被预约". Like lockTime(), this needs a padded time.
QString WaiterReservationLogic::noticeText(const QString& waiter, const QString& orderTime)
{
    const QString t = orderTime.trimmed();
    return waiter + QStringLiteral("在") + QString::number(t.left(2).toInt()) +
           QStringLiteral("点") + QString::number(t.right(2).toInt()) + QStringLiteral("被预约");
}

// A type other than "CN" and "CZ", an empty one included, gets the name that belongs to "CW", the
// editor's default.
QString WaiterReservationLogic::orderTypeName(const QString& orderType)
{
    if (orderType == u"CN")
        return QStringLiteral("场内");
    if (orderType == u"CZ")
        return QStringLiteral("Call钟");
    return QStringLiteral("场外");
}

// A NULL setting converts to 0, and the lock time is then the order time itself.
int WaiterReservationLogic::holdMinutes()
{
    return m_db
        .scalar(QStringLiteral("SELECT WaiterOrderTime FROM CY_Config WHERE MokuanID = 'SN'"))
        .toInt();
}

// The number may stand in any of the three columns. With several matches the first by
// ClientServiceID is taken, so the same phone keeps giving the same name. A blank phone is turned
// away before the query, as it would match clients whose fields are empty.
QString WaiterReservationLogic::clientNameOfPhone(Db& headOffice, const QString& phone)
{
    const QString p = phone.trimmed();
    if (p.isEmpty())
        return {};
    QSqlQuery q = headOffice.query(
        QStringLiteral("SELECT ClientName FROM HY_ClientService WHERE Mobile = :p OR Phone = :p "
                       "OR Fax = :p ORDER BY ClientServiceID LIMIT 1"),
        {{QStringLiteral("p"), p}});
    return q.next() ? q.value(0).toString() : QString();
}

// Checks first and writes second: each refusal returns before the transaction opens and so leaves
// the database as it was. After that come one row per technician, or a single row for a room
// without one, and the notices.
ReservationSaveResult WaiterReservationLogic::save(const ReservationInput& in,
                                                   const QString& operatorName)
{
    const QStringList waiters = splitWaiters(in.waiters);
    // Either one is enough, so a room can be reserved without naming a technician.
    if (waiters.isEmpty() && in.handBrandSn.trimmed().isEmpty())
        return {QStringLiteral("请输入技师工号或房床!"), QStringLiteral("waiters")};
    // A one-digit hour is accepted here, but the code goes on with the padded form, which
    // lockTime() and noticeText() cut apart by position.
    const QTime picked = QTime::fromString(in.orderTime.trimmed(), QStringLiteral("H:mm"));
    if (!picked.isValid())
        return {QStringLiteral("请将系统时间设置为HH:MM格式!"), QStringLiteral("time")};
    const QString orderTime = picked.toString(QStringLiteral("HH:mm"));
    // The key names a single row, so an edit has no row to put a second technician in.
    if (in.mode == u"mod" && waiters.size() >= 2)
        return {QStringLiteral("修改预约只能指定一个技师"), QStringLiteral("waiters")};
    // Grows in step with waiters, and an unknown code ends the save; rooms.at(i) in the notices
    // therefore belongs to waiters.at(i).
    QStringList rooms;
    for (const QString& w : waiters) {
        QSqlQuery e =
            m_db.query(QStringLiteral("SELECT WaiterRoomID FROM HR_Employe WHERE EmployeSN = :w"),
                       {{QStringLiteral("w"), w}});
        if (!e.next())
            return {w + QStringLiteral("技师不存在!"), QStringLiteral("waiters")};
        rooms << e.value(0).toString();
    }

    // The clock is read once, so the creation time, the lock and the notices agree even if the
    // minute changes during the save.
    const QDateTime now = m_clock.now();
    const QString today = now.date().toString(Qt::ISODate);
    const QString nowText = now.time().toString(QStringLiteral("HH:mm"));
    const LockTime lock = lockTime(orderTime, holdMinutes(), now.date());
    const QString handStatus =
        in.handBrandSn.trimmed().isEmpty() ? QStringLiteral("-1") : QStringLiteral("0");
    std::optional<QVariantMap> existing;
    if (in.mode == u"mod") {
        // An edit of a row deleted meanwhile is refused here, where the UPDATE further down would
        // change nothing and still look like success.
        existing = read(in.key);
        if (!existing)
            return {QStringLiteral("预约记录不存在!"), QStringLiteral("waiters")};
    }

    // The row as the boxes give it.
    QVariantMap row{{QStringLiteral("SnHandID"), in.snHandId.trimmed()},
                    {QStringLiteral("HandBrandSN"), in.handBrandSn.trimmed()},
                    {QStringLiteral("Phone"), in.phone.trimmed()},
                    {QStringLiteral("ClientName"), in.clientName.trimmed()},
                    {QStringLiteral("ItemName"), in.itemName},
                    {QStringLiteral("DutyCode"), in.dutyCode},
                    {QStringLiteral("Memo"), in.memo},
                    {QStringLiteral("JieDaiYuan"), in.jieDaiYuan},
                    {QStringLiteral("RealArriveTime"), in.realArriveTime},
                    {QStringLiteral("OrderType"), in.orderType},
                    {QStringLiteral("OrderTypeName"), orderTypeName(in.orderType)},
                    {QStringLiteral("OrderTime"), orderTime},
                    {QStringLiteral("Status"), QStringLiteral("0")},
                    {QStringLiteral("XmStatus"), QStringLiteral("-1")},
                    {QStringLiteral("HandBrandStatus"), handStatus},
                    {QStringLiteral("LockSvrDate"), lock.date},
                    {QStringLiteral("LockSvrTime"), lock.time}};
    // Values fixed at creation. They are left out for an edit, so CreateDate and Operator keep
    // telling when and by whom the reservation was taken.
    if (!existing) {
        row.insert(QStringLiteral("OrderDate"), today + u' ' + nowText);
        row.insert(QStringLiteral("CreateDate"), today + u' ' + nowText);
        row.insert(QStringLiteral("Operator"), operatorName);
        row.insert(QStringLiteral("MokuanID"), QStringLiteral("SN"));
        for (const char* f : {"KaiDanYuan", "XdDateTime", "WaiterCurrStats", "HandTypeID",
                              "HandTypeName", "AllRoomID"})
            row.insert(QString::fromLatin1(f), QString());
        row.insert(QStringLiteral("RealPersonNumber"), 0);
        row.insert(QStringLiteral("ParentOpLsh"), 0);
        row.insert(QStringLiteral("isBackup"), QStringLiteral("n"));
        row.insert(QStringLiteral("isTransfer"), QStringLiteral("n"));
        // Copied unchanged into the rows of the further technicians, so each row carries the whole
        // list and its length.
        row.insert(QStringLiteral("MulWaiterCode"),
                   waiters.isEmpty() ? QString() : in.waiters.trimmed());
        row.insert(QStringLiteral("MulPersonNumber"), int(waiters.size()));
    }
    // value(0) gives an empty string for an empty list, where at(0) would be out of range.
    const QString first = waiters.value(0);
    row.insert(QStringLiteral("WaiterCode"), first);
    row.insert(QStringLiteral("WaiterName"), first);
    if (!waiters.isEmpty()) {
        // insert() replaces the OrderDate set above: a reservation taken at 14:00 for 18:30
        // carries 18:30 here, while CreateDate keeps 14:00.
        row.insert(QStringLiteral("OrderDate"), today + u' ' + orderTime);
        for (const char* f : {"HandTypeID", "HandTypeName", "AllRoomID"})
            row.insert(QString::fromLatin1(f), QString());
        row.insert(QStringLiteral("RealPersonNumber"), 0);
        row.insert(QStringLiteral("ParentOpLsh"), 0);
    }

    Db::Transaction t(m_db);
    if (existing) {
        QStringList sets;
        Params p;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            sets << it.key() + QStringLiteral(" = :") + it.key();
            p.insert(it.key(), it.value());
        }
        // The trailing underscore keeps this bind name apart from the column names, which serve as
        // bind names too.
        p.insert(QStringLiteral("key_"), in.key);
        m_db.exec(QStringLiteral("UPDATE SN_WaiterDaoPaiLog SET %1 WHERE OpLsh = :key_")
                      .arg(sets.join(u", ")),
                  p);
    } else {
        insertRow(m_db, QStringLiteral("SN_WaiterDaoPaiLog"), row);
    }
    // The further technicians' rows copy the first one (keys in lower case).
    QVariantMap saved = existing ? *existing : QVariantMap();
    // Lower-casing leaves one entry per column; "WaiterCode" beside "waitercode" would put the
    // same column into the INSERT twice.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        saved.insert(it.key().toLower(), it.value());
    // Has work only for a new reservation, as an edit with two technicians was refused above.
    // "011+012+013" gives the first row and then copies for 012 and 013.
    for (int i = 1; i < waiters.size(); ++i) {
        QVariantMap more = saved;
        // A copy must not carry the key of another row.
        more.remove(QStringLiteral("oplsh"));
        more.insert(QStringLiteral("waitercode"), waiters.at(i));
        more.insert(QStringLiteral("waitername"), waiters.at(i));
        // These are not shared: the chosen item and the receptionist stay with the first
        // technician's row alone.
        for (const char* f : {"ItemName", "WaiterCurrStats", "XdDateTime", "JieDaiYuan",
                              "KaiDanYuan", "HandTypeID", "HandTypeName", "AllRoomID"})
            more.insert(QString::fromLatin1(f).toLower(), QString());
        insertRow(m_db, QStringLiteral("SN_WaiterDaoPaiLog"), more);
    }
    // The notices belong to the same transaction, so no technician is announced for a reservation
    // that failed to save. A room without a technician produces none.
    for (int i = 0; i < waiters.size(); ++i) {
        const QString text = noticeText(waiters.at(i), orderTime);
        insertRow(m_db, QStringLiteral("Sys_InformInfo"),
                  {{QStringLiteral("FromComputer"), QString()},
                   {QStringLiteral("ToComputer"), QString()},
                   {QStringLiteral("CreateDate"), today},
                   {QStringLiteral("CreateTime"), nowText},
                   {QStringLiteral("InformType"), QString()},
                   {QStringLiteral("InformInfo"), text},
                   {QStringLiteral("VoiceInfo"), text},
                   {QStringLiteral("PrintInfo"), text},
                   {QStringLiteral("LedFormInfo"), text},
                   {QStringLiteral("isReaded"), QStringLiteral("n")},
                   {QStringLiteral("isAudit"), QStringLiteral("n")},
                   {QStringLiteral("InfoOnLedEndTime"), QString()},
                   {QStringLiteral("GOpenDateTime"), today},
                   {QStringLiteral("isPrinted"), QStringLiteral("y")},
                   {QStringLiteral("isVoiceed"), QStringLiteral("n")},
                   {QStringLiteral("WaiterRoomID"), rooms.at(i)},
                   {QStringLiteral("WaiterCode"), waiters.at(i)}});
    }
    t.commit();
    // The last value is the number of reservation rows written: three technicians give 3, and a
    // room alone gives 1.
    return {QString(), QString(), int(qMax<qsizetype>(1, waiters.size()))};
}

// Adds the caller as a client if the phone is new, in one head-office transaction. A known client
// is left untouched, so another name typed now does not replace the stored one.
void WaiterReservationLogic::saveClient(Db& headOffice, const SerialDraw& clientSerials,
                                        const QString& phone, const QString& clientName,
                                        const QString& hotelId, const QDate& today)
{
    const QString p = phone.trimmed();
    const QString date = today.toString(Qt::ISODate);
    Db::Transaction t(headOffice);
    const bool known =
        headOffice
            .scalar(QStringLiteral("SELECT COUNT(*) FROM HY_ClientService WHERE Mobile = :p OR "
                                   "Phone = :p OR Fax = :p"),
                    {{QStringLiteral("p"), p}})
            .toInt() > 0;
    if (!known) {
        // The phone goes into the three columns that the test above and clientNameOfPhone()
        // search, so the next lookup finds it. ClientServiceID is missing here because
        // InsertUnderFreeSerial() receives that column name together with the serials.
        QVariantMap c{{QStringLiteral("CreateDateTime"), date},
                      {QStringLiteral("Sex"), QStringLiteral("男")},
                      {QStringLiteral("ClientName"), clientName.trimmed()},
                      {QStringLiteral("ClientServiceType"), QStringLiteral("其它")},
                      {QStringLiteral("ClientLevel"), QStringLiteral("普通")},
                      {QStringLiteral("Mobile"), p},
                      {QStringLiteral("Phone"), p},
                      {QStringLiteral("Fax"), p},
                      {QStringLiteral("Birthday"), date},
                      {QStringLiteral("HotelID"), hotelId},
                      {QStringLiteral("ClientTypeID"), QStringLiteral("Order")},
                      {QStringLiteral("isTransfer"), QStringLiteral("n")},
                      {QStringLiteral("isBackup"), QStringLiteral("n")}};
        for (const char* f :
             {"ZhiWei", "CardNumber", "AreaName", "Address", "PostCode", "Email", "SalesMan",
              "Memo", "JiangKangZk", "ShengHeXG", "GongZuoHJ", "ClientAiHao"})
            c.insert(QString::fromLatin1(f), QString());
        InsertUnderFreeSerial(headOffice, clientSerials, QStringLiteral("HY_ClientService"),
                              QStringLiteral("ClientServiceID"), c);
    }
    // Runs for known clients as well. ON CONFLICT makes a repeat harmless, but it needs a unique
    // key over InfoTypeID and InfoCode.
    headOffice.exec(
        QStringLiteral("INSERT INTO HY_InitInfo (InfoTypeID, InfoCode, InfoName, "
                       "HotelID, isTransfer, isBackup) VALUES ('FHY', 'Order', "
                       ":name, :h, 'n', 'n') ON CONFLICT (InfoTypeID, InfoCode) "
                       "DO NOTHING"),
        {{QStringLiteral("name"), QStringLiteral("预约客户")}, {QStringLiteral("h"), hotelId}});
    t.commit();
}

} // namespace korvane
