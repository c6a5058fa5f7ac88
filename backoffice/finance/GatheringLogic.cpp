/*
 * Runs the head-office queries behind the lists of credit customers, charges and receipts, reads
 * id and name lists for pickers, and books a charge typed in by hand. Charges and receipts share
 * one ledger table, HY_CardValueOpLog, told apart by OpTypeFlag: XF for a charge, CZ for a
 * receipt. Each open call fills its own public dataset, so the three lists can be refreshed
 * independently. A manual charge first looks for a free key and bill number, then claims the
 * number, moves the customer's value and labels the ledger row in one transaction, starting over
 * when another station got there first.
 */
#include "GatheringLogic.h"

#include "db/Db.h"
#include "db/ErrorLog.h"
#include "services/CardRules.h"

#include <QSqlQuery>

namespace korvane::finance {

namespace {

// Reads by position, so each query passed in must select the id first and the name second. The
// list keeps the query's order, and no rows give an empty list.
QList<QPair<QString, QString>> pairs(Db& db, const QString& sql)
{
    QList<QPair<QString, QString>> list;
    QSqlQuery q = db.query(sql);
    while (q.next())
        list.append({q.value(0).toString(), q.value(1).toString()});
    return list;
}

} // namespace

// Kinds marked as system are left out except the three named ids; the rest need IsSystem = 'n'.
// CheckTypeID breaks ties in ShowOrder, which keeps the order stable.
QList<QPair<QString, QString>> PaymentKinds(Db& branch)
{
    return pairs(branch,
                 QStringLiteral("SELECT CheckTypeID, CheckTypeName FROM CW_CheckoutType"
                                " WHERE IsSystem = 'n' OR CheckTypeID IN ('XianJin',"
                                " 'WaiBiShuaKa', 'ShuaKa') ORDER BY ShowOrder, CheckTypeID"));
}

QList<QPair<QString, QString>> Subjects(Db& branch)
{
    return pairs(branch,
                 QStringLiteral("SELECT KeMuTreeID, KeMuName FROM CW_CwKm ORDER BY KeMuTreeID"));
}

QList<QPair<QString, QString>> Summaries(Db& branch)
{
    return pairs(branch, QStringLiteral("SELECT ZhaiYaoID, ZhaiYaoName FROM CW_zhaiYaoBiao ORDER BY"
                                        " ZhaiYaoID"));
}

// Unlike customers(), this neither filters by branch nor drops customers with a blank name.
QList<QPair<QString, QString>> ChargeableCustomers(Db& headOffice)
{
    return pairs(headOffice, QStringLiteral("SELECT WldwID, UnitName FROM HY_QianYueKF WHERE "
                                            "MokuanID = 'Bam' ORDER BY UnitName, WldwID"));
}

namespace {

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Binds :w only when a customer is given, under the same test customerFilter uses to add :w to the
// SQL. The two must change together, or the statement and its parameters stop matching.
Params range(const QDate& from, const QDate& to, const QString& wldwId)
{
    Params p{{QStringLiteral("f"), dayText(from)}, {QStringLiteral("t"), dayText(to)}};
    if (!wldwId.isEmpty())
        p.insert(QStringLiteral("w"), wldwId);
    return p;
}

// Returns fixed text only; the customer id itself travels as a bound parameter and is never pasted
// into the SQL.
QString customerFilter(const QString& wldwId)
{
    return wldwId.isEmpty() ? QString() : QStringLiteral(" AND CardCode = :w");
}

} // namespace

// Keeps a reference to the connection and hands its address to the datasets, so headOffice must
// outlive this object.
GatheringLogic::GatheringLogic(Db& headOffice)
    : qryCharges(&headOffice), qryReceipts(&headOffice), qrySettled(&headOffice), m_ho(headOffice)
{
}

QList<CreditCustomer> GatheringLogic::customers(const QString& hotelId)
{
    QList<CreditCustomer> list;
    // The branch id may stand anywhere within HotelID, and an empty hotelId matches every row
    // whose HotelID is not null. COALESCE drops null names along with empty ones.
    QSqlQuery q =
        m_ho.query(QStringLiteral("SELECT WldwID, UnitName FROM HY_QianYueKF WHERE"
                                  " HotelID LIKE :h AND MokuanID = 'Bam' AND"
                                  " COALESCE(UnitName, '') <> '' ORDER BY WldwID"),
                   {{QStringLiteral("h"), QLatin1Char('%') + hotelId + QLatin1Char('%')}});
    while (q.next())
        list.append({q.value(0).toString(), q.value(1).toString()});
    return list;
}

void GatheringLogic::openCharges(const QDate& from, const QDate& to, const QString& wldwId)
{
    // GzCheckMoney holds what receipts have paid as a negative amount, so the sum is what is still
    // owed: a charge of 100 with 30 received has -30 and shows 70. A part-paid charge keeps
    // isGzCheck = 'n' and stays listed. Both date bounds are inclusive.
    qryCharges.open(QStringLiteral("SELECT CardOpLsh, CKSN, CardCode, ClientName, CardValue +"
                                   " COALESCE(GzCheckMoney, 0) AS GuaZhangMoney, CheckoutDate,"
                                   " CreateTime, Operator, Memo FROM HY_CardValueOpLog WHERE"
                                   " CardTypeID = 'GuaZhang' AND OpTypeFlag = 'XF' AND isGzCheck ="
                                   " 'n' AND CheckoutDate >= :f AND CheckoutDate <= :t%1"
                                   " ORDER BY CardCode, CheckoutDate, CKSN, CardOpLsh")
                        .arg(customerFilter(wldwId)),
                    range(from, to, wldwId));
}

void GatheringLogic::openReceipts(const QDate& from, const QDate& to, const QString& wldwId)
{
    qryReceipts.open(QStringLiteral("SELECT CardOpLsh, CKSN, CardCode, ClientName, CardValue,"
                                    " CheckTypeName, GzCheckDate, CreateTime, GzCheckOperator,"
                                    " Operator FROM HY_CardValueOpLog WHERE CardTypeID = 'GuaZhang'"
                                    " AND OpTypeFlag = 'CZ' AND CheckoutDate >= :f AND"
                                    " CheckoutDate <= :t%1 ORDER BY CheckoutDate, CreateTime,"
                                    " CardOpLsh")
                         .arg(customerFilter(wldwId)),
                     range(from, to, wldwId));
}

void GatheringLogic::openSettled(const QString& receiptKey)
{
    // GuazhangCheckoutLogic::postOnce writes the receipt's key into AccountID of each charge it
    // pays, in full or in part, which is what this match relies on.
    qrySettled.open(QStringLiteral("SELECT CardOpLsh, ClientName, CardCode, GzCheckMoney,"
                                   " GzCheckDate, GzCheckOperator, CheckoutDate, Operator FROM"
                                   " HY_CardValueOpLog WHERE AccountID = :k AND CardTypeID ="
                                   " 'GuaZhang' ORDER BY CheckoutDate, CKSN, CardOpLsh"),
                    {{QStringLiteral("k"), receiptKey}});
}

ChargeOutcome AddCreditCharge(Db& ho, const FinanceWho& who, const ManualCharge& c,
                              const QDateTime& now)
{
    ChargeOutcome out;
    // Starts true because a blank amount skips fromString and must pass as 0; only text that fails
    // to parse is refused.
    bool number = true;
    const Money amount =
        c.amount.trimmed().isEmpty() ? Money() : Money::fromString(c.amount.trimmed(), &number);
    if (!number) {
        out.message = QStringLiteral("请输入记帐金额!");
        return out;
    }
    try {
        for (int attempt = 0; attempt < 1000; ++attempt) {
            // Each retry moves one millisecond on. At 09:15:30.250 branch 07 tries key
            // 07091530250, then 07091530251. The key carries no date, so a row from another day
            // can already hold it.
            const QDateTime at = now.addMSecs(attempt);
            const QString key = who.hotelId + at.toString(QStringLiteral("HHmmsszzz"));
            QString cksn;
            // Steps whole seconds until a number is free: with 091530 and 091531 taken, it settles
            // on 091532. The bill number can therefore run ahead of the key's time.
            for (int s = 0;; ++s) {
                cksn = at.addSecs(s).toString(QStringLiteral("yyyyMMddHHmmss"));
                if (!CreditNumberTaken(ho, QStringLiteral("XF"), cksn))
                    break;
            }
            // Cheap check before a transaction is opened; a key taken after it is still caught by
            // KeyConflict below.
            if (FindLedgerEntry(ho, key).found)
                continue;
            CardMovement m;
            m.kind = QStringLiteral("GuaZhang");
            m.cardCode = c.wldwId;
            m.opType = QStringLiteral("XF");
            m.value = amount;
            m.overdraft = Overdraft::Allow;
            m.mustBeInUse = false;
            m.key = key;
            m.billNo = cksn;
            m.memo = c.memo;
            m.businessDate = c.businessDate;
            m.shiftName = c.shiftName;
            m.hotelId = who.hotelId;
            m.hotelName = who.hotelName;
            m.mokuanId = QStringLiteral("KF");
            m.operatorName = who.operatorName;
            // The row keeps the requested time even when the key or number had to move on.
            m.at = now;
            m.ledger = {{QStringLiteral("AccountID"), QStringLiteral("GuaZhang")},
                        {QStringLiteral("AccountName"), QStringLiteral("挂帐客户")},
                        {QStringLiteral("ZhaiYaoID"), c.originalNo},
                        {QStringLiteral("ZhaiYaoName"), QStringLiteral("录入")},
                        {QStringLiteral("isAudit"), QStringLiteral("n")}};
            // Opened inside the loop so that each attempt has its own. Every way out before
            // commit() leaves the claimed number uncommitted along with the rest.
            Db::Transaction tx(ho);
            // Two stations may draw one number in the same second: the one that finds it
            // taken draws again.
            if (!ClaimCreditNumber(ho, QStringLiteral("XF"), cksn, key))
                continue;
            const MoveResult moved = MoveCardValue(ho, m);
            if (moved.status == MoveStatus::KeyConflict)
                continue; // another station took the millisecond
            if (moved.status != MoveStatus::Done) {
                out.message = QStringLiteral("请挂帐客户!");
                return out;
            }
            // Runs before the commit, so the group and branch labels are stored together with the
            // charge or not at all.
            ho.exec(
                QStringLiteral("UPDATE HY_CardValueOpLog SET CardGroupID = 'GuaZhang',"
                               " CardGroupName = '挂帐客户', FkHotelID = :h WHERE CardOpLsh = :k"),
                {{QStringLiteral("h"), who.hotelId}, {QStringLiteral("k"), key}});
            tx.commit();
            out.ok = true;
            out.key = key;
            out.cksn = cksn;
            out.message = QStringLiteral("记帐操作成功!");
            return out;
        }
        // Reached after 1000 attempts, one second's worth of keys. The handler below catches it,
        // so the caller gets a failed outcome instead of an exception.
        throw DbError(QStringLiteral("no free charge key"));
    } catch (const DbError& e) {
        LogCaughtError(QStringLiteral("挂帐客户记帐"), e);
        out.message = QStringLiteral("记帐操作失败!");
        return out;
    }
}

} // namespace korvane::finance
