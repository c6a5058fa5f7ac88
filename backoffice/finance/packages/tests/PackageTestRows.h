// The rows the package tests start from: a cash account, package and coupon types, and
// helpers to put tickets and batches in place.
#pragma once

#include "backoffice/finance/packages/PackagesLogic.h"
#include "db/Db.h"

#include <QStringList>

namespace korvane::test {

// The mode goes into the IsSystem column, and `saleValue` is passed as text. CheckValue is fixed
// at 0 and isStop at 'n', so a test that needs a cash value or a stopped type must update the row
// itself.
inline void addPackageType(Db& db, const QString& id, const QString& name, const QString& mode,
                           const QString& saleValue)
{
    db.exec("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, IsSystem, SaleValue,"
            " CheckValue, isStop) VALUES (:id, :n, :m, :s, 0, 'n')",
            {{"id", id}, {"n", name}, {"m", mode}, {"s", saleValue}});
}

// Tickets of the type numbered as given, status "0" unless listed as sold.
inline void addTickets(Db& db, const QString& type, const QStringList& numbers,
                       const QStringList& sold = {}, const QString& start = "2024-03-01",
                       const QString& end = "2024-03-31")
{
    // The list being walked is `numbers`: a number given only in `sold` inserts nothing. With
    // numbers 0001, 0002 and sold 0002, the statuses become "0" and "1".
    for (const QString& n : numbers)
        db.exec("INSERT INTO TP_TaoPiao (TaoPiaoID, CheckTypeID, CreateDateTime, StartDateTime,"
                " EndDateTime, Status) VALUES (:id, :t, '2024-03-01', :s, :e, :st)",
                {{"id", n}, {"t", type}, {"s", start}, {"e", end},
                 {"st", sold.contains(n) ? "1" : "0"}});
}

// `number` is how many coupons the batch holds, not an identifier. Status stays '0' here; what the
// batch stands for is carried by OpMode.
inline void addBatch(Db& db, const QString& id, const QString& type, const QString& opMode,
                     int number, const QString& start = "2024-03-01", const QString& end = "2024-03-31")
{
    db.exec("INSERT INTO Tq_TaoQuan (TaoQuanID, CheckTypeID, CreateDateTime, StartDateTime,"
            " EndDateTime, Status, Number, OpMode) VALUES (:id, :t, '2024-03-01', :s, :e, '0', :n, :m)",
            {{"id", id}, {"t", type}, {"s", start}, {"e", end}, {"n", number}, {"m", opMode}});
}

// Covers the tickets of every type. The ORDER BY lets callers compare the result with a literal
// list.
inline QStringList ticketsWithStatus(Db& db, const QString& status)
{
    QStringList out;
    QSqlQuery q = db.query("SELECT TaoPiaoID FROM TP_TaoPiao WHERE Status = :s ORDER BY TaoPiaoID",
                           {{"s", status}});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A sale of the range as the sale window fills it, on account A1.
inline packages::SaleDocument saleOf(const QString& bill, const QString& type, const QString& mode,
                                     const QString& from, const QString& to,
                                     const packages::Totals& totals)
{
    // The summary fields (zhaiYaoId, zhaiYaoName) stay empty.
    packages::SaleDocument d;
    d.billId = bill;
    d.typeId = type;
    d.typeName = "畅泳套票";
    d.typeMode = mode;
    d.startNo = from;
    d.endNo = to;
    // Count and amount are copied with their sign, so refund totals of -2 and -100 give a document
    // with negative figures.
    d.count = totals.count;
    d.amount = totals.amount;
    d.accountId = "A1";
    d.accountName = "前台现金";
    d.checkTypeId = "XianJin";
    d.checkTypeName = "现金";
    d.keMuId = "00010030";
    d.keMuName = "套票套券销售";
    // Both dates are literals equal to the day the tests set on their clock; change them together.
    d.createDate = "2024-03-10";
    d.businessDate = "2024-03-10";
    d.shiftName = "早班";
    return d;
}

} // namespace korvane::test
