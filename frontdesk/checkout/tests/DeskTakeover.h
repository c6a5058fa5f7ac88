// What the cashier does to a bill another station holds, through the desk's own logic:
// the abnormal unlock, then its own lock and, when settle, the settlement paying what is
// due in cash. For the tests of the stations whose writes must then be refused.
#pragma once

#include "TestApp.h"
#include "app/AppContext.h"
#include "frontdesk/checkout/CheckoutRecords.h"
#include "frontdesk/checkout/HandLockLogic.h"
#include "frontdesk/checkout/Settlement.h"
#include "frontdesk/rotation/PartyLock.h"

namespace korvane::test {

// Returns "held", "settled" or why the desk could not.
inline QString deskTakesOver(AppContext& desk, const QString& tag, bool settle)
{
    Dataset list;
    HandLockLogic cashier(desk, list);
    const auto target = cashier.findForUnlock(tag);
    if (!target)
        return QStringLiteral("not open");
    cashier.unlock(*target);
    PartyLock lock(desk.branch(), desk.clock(), desk.machineName());
    if (lock.lock(target->ktsn) != PartyLockResult::Locked)
        return QStringLiteral("in use");
    if (!settle)
        return QStringLiteral("held");
    SettleEnv env;
    env.station = desk.machineName();
    env.operatorName = desk.operatorName();
    env.leaveHandBrand = QStringLiteral("n");
    env.now = [] { return QDateTime(QDate(2024, 3, 10), QTime(21, 5)); };
    SettleRequest rq;
    rq.ktsn = target->ktsn;
    rq.tag = tag;
    rq.businessDate = QStringLiteral("2024-03-10");
    rq.shiftName = QString::fromUtf8("早班");
    rq.snapshot = SnapshotBill(desk.branch(), target->ktsn);
    SettleHooks hooks;
    hooks.takePayment = [&](const PaymentAsk& a) {
        CheckoutDetailRow row =
            CheckoutRecords::newRow(desk, a.ktsn, a.tag, rq.businessDate, rq.shiftName);
        row.checkTypeId = QStringLiteral("XianJin");
        row.checkTypeName = QString::fromUtf8("现金");
        row.realMoney = a.due;
        CheckoutRecords(desk.branch()).appendDetail(row);
        return QStringLiteral("y");
    };
    const SettleResult r = Settlement(desk.branch(), env).SettleBill(rq, hooks);
    return r.settled() ? QStringLiteral("settled") : r.message + r.error;
}

} // namespace korvane::test
