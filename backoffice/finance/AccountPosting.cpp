#include "AccountPosting.h"

#include "db/Db.h"
#include "services/SerialNumbers.h"

namespace korvane {

PostedMovement PostAccountMovement(Db& db, const AccountMovement& m)
{
    // The balance is read under the row lock, so two postings on one account add up.
    QSqlQuery q = db.selectForUpdate(
        QStringLiteral("SELECT AccountName, YeMoney FROM CW_Account WHERE AccountID = :id"),
        {{QStringLiteral("id"), m.accountId}});
    if (!q.next())
        throw DbError(QStringLiteral("收支帐户不存在: %1").arg(m.accountId));
    PostedMovement done;
    done.accountName = q.value(0).toString();
    const Money before = Money::fromVariant(q.value(1));
    done.balance = m.moneyIn ? before + m.amount : before - m.amount;
    db.exec(QStringLiteral("UPDATE CW_Account SET YeMoney = :bal WHERE AccountID = :id"),
            {{QStringLiteral("bal"), done.balance.toSqlValue()},
             {QStringLiteral("id"), m.accountId}});
    done.journalId = nextSerial(db, m.journalCode, m.when.date(), 4);
    db.exec(QStringLiteral(
                "INSERT INTO CW_BookOfAccount (OpLsh, HotelID, HotelName, AccountID, AccountName,"
                " MoneyIn, MoneyOut, Balance, InOutTypeID, InOutTypeName, CreateDate, CreateTime,"
                " Operator, OpLog, LinkBillID) VALUES (:id, :hotel, :hotelName, :acc, :accName,"
                " :in, :out, :bal, :type, :typeName, :date, :time, :op, :log, :link)"),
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
             {QStringLiteral("date"), m.when.date().toString(QStringLiteral("yyyy-MM-dd"))},
             {QStringLiteral("time"), m.when.time().toString(QStringLiteral("HH:mm"))},
             {QStringLiteral("op"), m.operatorName},
             {QStringLiteral("log"), m.opLog},
             {QStringLiteral("link"), m.linkBillId}});
    return done;
}

} // namespace korvane
