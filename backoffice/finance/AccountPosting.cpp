/*
 * Posts a cash movement in two steps: the account row is updated and hands back its name and new
 * balance, then a journal line is written with both. A PostedMovement is filled along the way and
 * returned. The order matters, because the line copies the balance that the update produced. A
 * system account takes the same path, with its creation and a second try in between when it is
 * missing. No transaction is opened here, so a failed journal insert undoes the balance only
 * through the caller's rollback.
 */
#include "AccountPosting.h"

#include "db/Db.h"
#include "services/SerialNumbers.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// One UPDATE moves the balance and hands back the new one, so two postings on one account
// add up and each journal line carries the balance its own posting left. False: no account.
bool moveBalance(Db& db, const AccountMovement& m, PostedMovement& done)
{
    // The sign comes from moneyIn: an amount of 50 is bound as 50 when true and as -50 when false.
    // The cast keeps the addition in NUMERIC however the parameter is bound.
    QSqlQuery q =
        db.query(QStringLiteral("UPDATE CW_Account SET YeMoney = YeMoney + "
                                "CAST(:delta AS NUMERIC(18,4)) WHERE AccountID = :id "
                                "RETURNING AccountName, YeMoney"),
                 {{QStringLiteral("delta"), (m.moneyIn ? m.amount : -m.amount).toSqlValue()},
                  {QStringLiteral("id"), m.accountId}});
    // No returned row means that no account matched. Nothing has changed and done is untouched, so
    // the caller may try again.
    if (!q.next())
        return false;
    done.accountName = q.value(0).toString();
    done.balance = Money::fromVariant(q.value(1));
    // Releases the statement before the journal insert runs on the same database; the values are
    // already copied out.
    q.finish();
    return true;
}

PostedMovement writeJournal(Db& db, const AccountMovement& m, PostedMovement done)
{
    // A drawn serial follows the day of when, even if journalDate gives the line another
    // CreateDate.
    done.journalId =
        m.journalId.isEmpty() ? nextSerial(db, m.journalCode, m.when.date(), 4) : m.journalId;
    // The amount goes to one column and zero to the other: paying out 50 stores MoneyIn 0 and
    // MoneyOut 50.
    db.exec(QStringLiteral(
                "INSERT INTO CW_BookOfAccount (OpLsh, HotelID, HotelName, AccountID, AccountName,"
                " MoneyIn, MoneyOut, Balance, InOutTypeID, InOutTypeName, CreateDate, CreateTime,"
                " Operator, OpLog, LinkBillID, isTransfer, isBackup) VALUES (:id, :hotel, "
                ":hotelName, :acc, :accName,"
                " :in, :out, :bal, :type, :typeName, :date, :time, :op, :log, :link, 'n', 'n')"),
            {{QStringLiteral("id"), done.journalId},
             {QStringLiteral("hotel"), m.hotelId},
             {QStringLiteral("hotelName"), m.hotelName},
             {QStringLiteral("acc"), m.accountId},
             {QStringLiteral("accName"), done.accountName},
             {QStringLiteral("in"), (m.moneyIn ? m.amount : Money()).toSqlValue()},
             {QStringLiteral("out"), (m.moneyIn ? Money() : m.amount).toSqlValue()},
             {QStringLiteral("bal"), done.balance.toSqlValue()},
             {QStringLiteral("type"), m.typeId},
             {QStringLiteral("typeName"), m.typeName},
             {QStringLiteral("date"), m.journalDate.isEmpty()
                                          ? m.when.date().toString(QStringLiteral("yyyy-MM-dd"))
                                          : m.journalDate},
             {QStringLiteral("time"), m.when.time().toString(QStringLiteral("HH:mm"))},
             {QStringLiteral("op"), m.operatorName},
             {QStringLiteral("log"), m.opLog},
             {QStringLiteral("link"), m.linkBillId}});
    return done;
}

} // namespace

PostedMovement PostAccountMovement(Db& db, const AccountMovement& m)
{
    PostedMovement done;
    if (!moveBalance(db, m, done))
        throw DbError(QStringLiteral("收支帐户不存在: %1").arg(m.accountId));
    return writeJournal(db, m, done);
}

PostedMovement PostSystemAccountMovement(Db& db, const SystemAccount& account,
                                         const AccountMovement& m)
{
    PostedMovement done;
    // The account is there but for the first posting ever, which creates it.
    if (!moveBalance(db, m, done)) {
        // The account is created under account.accountId but posted to by m.accountId. The two
        // must be equal, or the second try finds nothing and raises.
        EnsureSystemAccount(db, account);
        if (!moveBalance(db, m, done))
            throw DbError(QStringLiteral("收支帐户不存在: %1").arg(m.accountId));
    }
    return writeJournal(db, m, done);
}

bool JournalLineExists(Db& db, const QString& journalId)
{
    // OpLsh holds the journal key whether it was given or drawn, so both kinds are found.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM CW_BookOfAccount WHERE OpLsh = :id"),
                     {{QStringLiteral("id"), journalId}})
               .toInt() > 0;
}

void EnsureSystemAccount(Db& db, const SystemAccount& a)
{
    const QString today = a.today.toString(QStringLiteral("yyyy-MM-dd"));
    // The balance starts at 0 because the posting adds its amount afterwards. On a conflict the
    // existing row keeps its balance and all its other values. A listed account gets an EndDate
    // 365 days ahead, which falls a day short of the same calendar date when a leap day lies
    // between.
    db.exec(QStringLiteral(
                "INSERT INTO CW_Account (AccountID, AccountName, AccountType, ShuiMing, YeMoney,"
                " Memo, CreateDate, HotelID, Operator, isStop, isTransfer, isBackup, Status,"
                " EndDate, MokuanID, LimitShu, YaJinShu, XiaoFeiShu, YiFuShu) VALUES (:id, :name,"
                " '现金帐户', :shuiming, 0, '系统自动创建类型', :today, :hotel, :op, 'n', 'n', 'n',"
                " :status, :end, :mokuan, 0, 0, 0, 0) ON CONFLICT (AccountID) DO NOTHING"),
            {{QStringLiteral("id"), a.accountId},
             {QStringLiteral("name"), a.accountName},
             {QStringLiteral("shuiming"), a.shuiMing},
             {QStringLiteral("today"), today},
             {QStringLiteral("hotel"), a.hotelId},
             {QStringLiteral("op"), a.operatorName},
             {QStringLiteral("status"), a.listed ? QStringLiteral("ZC") : QStringLiteral("")},
             {QStringLiteral("end"),
              a.listed ? a.today.addDays(365).toString(QStringLiteral("yyyy-MM-dd"))
                       : QStringLiteral("")},
             {QStringLiteral("mokuan"), a.listed ? QStringLiteral("CW") : QStringLiteral("")}});
}

} // namespace korvane
