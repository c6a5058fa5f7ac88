/*
 * Books customer charges on credit, takes one receipt against them and then sets due dates on
 * unpaid purchase bills. Charges and the receipt go through the finance logic, and a failure there
 * stops the load with a DbError. The charges must come before the receipt, and the purchase bills
 * must already exist, since the updates at the end only change stored rows.
 */
#include "ReceivablesDemo.h"

#include "DemoDay.h"

#include "backoffice/finance/GatheringLogic.h"
#include "backoffice/finance/GuazhangCheckoutLogic.h"
#include "db/Db.h"
#include "db/ErrorLog.h"

#include <QDateTime>

namespace korvane::dbtool {

void loadReceivablesDemoRows(Db& branch, Db& headOffice, const QString& root, const QDate& today)
{
    const finance::FinanceWho who{root, QStringLiteral("总店"), QStringLiteral("王会计"),
                                  QStringLiteral("BACKOFFICE")};
    struct Charge {
        const char *customer, *amount, *originalNo, *memo;
        int daysAgo;
    };
    const Charge charges[] = {
        {"GZ0003", "1860", "JC-0301", "项目部接待晚宴", 9},
        {"GZ0003", "2450", "JC-0305", "年会温泉包场", 5},
        {"GZ0004", "680", "", "足疗与自助餐", 3},
        {"GZ0005", "1200", "XH-0088", "客户答谢会", 6},
        {"GZ0005", "560", "XH-0091", "技术部团建", 2},
    };
    int n = 0;
    for (const Charge& c : charges) {
        const QDate day = today.addDays(-c.daysAgo);
        // The shift lookup and the booking use the same moment, with n moving each charge one
        // minute on, from 15:10 to 15:14.
        const finance::ChargeOutcome out = finance::AddCreditCharge(
            headOffice, who,
            {QString::fromLatin1(c.customer), QString::fromLatin1(c.amount),
             QString::fromLatin1(c.originalNo), QString::fromUtf8(c.memo),
             day.toString(QStringLiteral("yyyy-MM-dd")),
             ShiftCovering(branch, QStringLiteral("SN"), QDateTime(day, QTime(15, 10 + n)))},
            QDateTime(day, QTime(15, 10 + n)));
        ++n;
        if (!out.ok)
            throw DbError(QStringLiteral("demo charge: ") + out.message);
    }
    // 江城建设集团 paid 3000: the first charge settled, the second in part.
    finance::GuazhangCheckoutLogic receipt(branch, headOffice, who);
    // Yesterday is later than the newest charge, which is two days old, so the receipt follows
    // everything it can settle.
    const QDateTime at(today.addDays(-1), QTime(11, 20));
    receipt.open(QStringLiteral("GZ0003"), QStringLiteral("江城建设集团"), at);
    // Of the 3000, 1860 clears the first charge and the other 1140 goes towards the 2450, leaving
    // 1310 owed.
    const finance::ReceiptOutcome paid = receipt.AllocateCreditReceipt(
        {QStringLiteral("3000"), QStringLiteral("XianJin"), QStringLiteral("现金")}, at);
    if (!paid.ok)
        throw DbError(QStringLiteral("demo receipt: ") + paid.message);

    // The purchases still owed: the drinks overdue, the kitchen's direct delivery due later.
    branch.exec(QStringLiteral("UPDATE CK_GoodsChange SET LimitDate = :d WHERE BillType = 'CG' AND"
                               " isAudit = 'y' AND isCheckOut = 'n'"),
                {{QStringLiteral("d"), today.addDays(-10).toString(QStringLiteral("yyyy-MM-dd"))}});
    // The isCheckOut test leaves fully paid bills with the due date they were created with.
    branch.exec(QStringLiteral("UPDATE CK_GoodsChange SET LimitDate = :d WHERE BillType = 'ZBD' AND"
                               " isAudit = 'y' AND isCheckOut = 'n'"),
                {{QStringLiteral("d"), today.addDays(15).toString(QStringLiteral("yyyy-MM-dd"))}});
}

} // namespace korvane::dbtool
