/*
 * Loads the demo ticket packages and coupons in dependency order: types, the goods bound to them,
 * registered ticket ranges, ticket sales, coupon batches and sales, and finally tickets used at
 * checkout. Types, bindings, batches and checkout rows are plain inserts, while ticket
 * registration and both kinds of sale go through the packages functions. Later steps repeat type
 * ids, prices and ticket numbers from earlier ones, so a change to one table usually needs a
 * matching change further down. Sales need a finance account and are skipped without one; the
 * other steps still run.
 */
#include "PackagesDemo.h"

#include "DemoDay.h"

#include "backoffice/finance/packages/PackagesLogic.h"
#include "db/Db.h"
#include "services/SerialNumbers.h"

#include <QSqlQuery>

namespace korvane {

using namespace packages;

void loadPackagesDemoRows(Db& db, const QString& root, const dbtool::DemoDay& demo)
{
    // The business day dates every row here, while the two clock times only stamp the sale and the
    // checkout use and pick their shifts.
    const QDate today = demo.business();
    const QDateTime sold = demo.at(QStringLiteral("10:30"));
    const QDateTime usedAt = demo.at(QStringLiteral("11:05"));
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));
    // The sale and cash figures become SaleValue and CheckValue. They differ where goods make up
    // part of the type: Tp0003 sells at 150 with a check value of 40, and Tp0002 and Tp0005 have a
    // check value of 0 and rely on bound items.
    const struct {
        const char *id, *name, *mode;
        int sale, cash;
    } types[] = {
        {"Tp0001", "畅游温泉套票", "P1", 128, 128}, {"Tp0002", "足浴套票", "P2", 98, 0},
        {"Tp0003", "推拿折扣套票", "P3", 150, 40},  {"Tp0004", "温泉现金套券", "Q1", 50, 50},
        {"Tp0005", "饮品套券", "Q2", 20, 0},        {"Tp0006", "自助餐折扣套券", "Q3", 60, 15},
    };
    for (const auto& t : types)
        db.exec(QStringLiteral("INSERT INTO CW_CheckoutType (CheckTypeID, CheckTypeName, IsSystem,"
                               " isStop, ToRmbRate, SaleValue, CheckValue, ShowOrder, isBackup,"
                               " isTransfer, Memo) VALUES (:id, :n, :m, 'n', 1, :s, :c, 20, 'n', 'n', '')"),
                {{"id", QString::fromUtf8(t.id)},
                 {"n", QString::fromUtf8(t.name)},
                 {"m", QString::fromUtf8(t.mode)},
                 {"s", t.sale},
                 {"c", t.cash}});
    // The goods types bind a few of the venue's own items.
    QList<QPair<QString, QString>> items;
    // The ORDER BY keeps the positions in items repeatable, which matters because the bindings
    // below pick dishes by position.
    QSqlQuery q = db.query(QStringLiteral("SELECT DishSN, DishName FROM CY_DishDetail ORDER BY DishSN LIMIT 4"));
    while (q.next())
        items.append({q.value(0).toString(), q.value(1).toString()});
    // Each row takes a window of count dishes starting at index first. Tp0003 binds items 1 and 2,
    // and Tp0005 binds items 2 and 3.
    const struct {
        const char *type, *mode;
        int first, count;
    } binds[] = {{"Tp0002", "P2", 0, 2}, {"Tp0003", "P3", 1, 2}, {"Tp0005", "Q2", 2, 2}, {"Tp0006", "Q3", 0, 1}};
    // The size check shortens a window when the venue has fewer than four dishes: with three,
    // Tp0005 binds only item 2, and with none no binding is written.
    for (const auto& b : binds)
        for (int i = b.first; i < b.first + b.count && i < items.size(); ++i)
            db.exec(QStringLiteral("INSERT INTO TPQ_BindItem (CheckTypeID, IsSystem, BindItemID,"
                                   " BindItemName, BindItemTypeFlag) VALUES (:t, :m, :id, :n, 'NOR')"),
                    {{"t", QString::fromUtf8(b.type)},
                     {"m", QString::fromUtf8(b.mode)},
                     {"id", items[i].first},
                     {"n", items[i].second}});

    // The same stamp serves registrations and sales, so all of them carry the operator and the
    // 10:30 time given here.
    const Stamp stamp{QStringLiteral("系统管理员"), root, QStringLiteral("云泉总店"),
                      sold};
    const QString end = today.addDays(90).toString(QStringLiteral("yyyy-MM-dd"));
    // 100 + 60 + 40 tickets.
    registerTickets(db, {QStringLiteral("0001"), QStringLiteral("0100"), QStringLiteral("Tp0001"), day, end},
                    root, stamp);
    // The three types use separate number blocks (0001, 1001 and 2001 upwards), so no ticket
    // number belongs to two types.
    registerTickets(db, {QStringLiteral("1001"), QStringLiteral("1060"), QStringLiteral("Tp0002"), day, end},
                    root, stamp);
    registerTickets(db, {QStringLiteral("2001"), QStringLiteral("2040"), QStringLiteral("Tp0003"), day, end},
                    root, stamp);

    // The lowest account id receives the money of every demo sale. An empty id is the signal that
    // turns off both sale blocks below.
    const QString account = db.scalar(QStringLiteral("SELECT AccountID FROM CW_Account ORDER BY AccountID LIMIT 1"))
                                .toString();
    const QString accountName =
        db.scalar(QStringLiteral("SELECT AccountName FROM CW_Account WHERE AccountID = :a"), {{"a", account}})
            .toString();
    // Fills what ticket and coupon sales have in common. Each call draws a new SZ serial, so call
    // it once per sale. The start and end numbers are left unset here; only a ticket sale adds
    // them.
    auto document = [&](const QString& type, const QString& name, const QString& mode, int count, Money amount) {
        SaleDocument d;
        d.billId = nextSerial(db, QStringLiteral("SZ"), today, 4);
        d.typeId = type;
        d.typeName = name;
        d.typeMode = mode;
        d.count = count;
        d.amount = amount;
        d.accountId = account;
        d.accountName = accountName;
        d.checkTypeId = QStringLiteral("XianJin");
        d.checkTypeName = QStringLiteral("现金");
        d.keMuId = QStringLiteral("00010030");
        d.keMuName = QStringLiteral("套票套券销售");
        d.createDate = day;
        d.businessDate = day;
        d.shiftName = demo.shift(QStringLiteral("SN"), sold);
        return d;
    };
    if (!account.isEmpty()) {
        const auto sell = [&](const QString& type, const QString& name, const QString& mode,
                              const QString& from, const QString& to) {
            // The count and amount come from ticketTotals for this range, so they are not repeated
            // as constants that could drift from the types table.
            const Totals t = ticketTotals(db, type, from, to, false);
            SaleDocument d = document(type, name, mode, t.count, t.amount);
            d.startNo = from;
            d.endNo = to;
            confirmTicketSale(db, d, false, stamp);
        };
        // Sells 20 of the 100 Tp0001 tickets and, below, 10 of the 60 Tp0002 tickets. The Tp0003
        // tickets stay registered but unsold.
        sell(QStringLiteral("Tp0001"), QStringLiteral("畅游温泉套票"), QStringLiteral("P1"),
             QStringLiteral("0001"), QStringLiteral("0020"));
        sell(QStringLiteral("Tp0002"), QStringLiteral("足浴套票"), QStringLiteral("P2"),
             QStringLiteral("1001"), QStringLiteral("1010"));
    }

    // Number is positive even in the BF row for five damaged coupons, so only OpMode tells that
    // row from the DJ ones.
    const struct {
        const char *type, *opMode;
        int number;
        const char* memo;
    } batches[] = {{"Tp0004", "DJ", 500, "春节印制"}, {"Tp0004", "BF", 5, "破损报废"},
                   {"Tp0005", "DJ", 200, ""},          {"Tp0006", "DJ", 100, "合作酒店"}};
    // Incremented before use, so the batch ids run from TQDEMO0001 to TQDEMO0004.
    int batch = 0;
    for (const auto& b : batches)
        db.exec(QStringLiteral("INSERT INTO Tq_TaoQuan (TaoQuanID, CheckTypeID, CreateDateTime,"
                               " StartDateTime, EndDateTime, Status, Number, OpMode, Operator, HotelID,"
                               " isTransfer, Memo) VALUES (:id, :t, :d, :d, :e, '0', :n, :m, '系统管理员',"
                               " :h, 'n', :memo)"),
                {{"id", QStringLiteral("TQDEMO%1").arg(++batch, 4, 10, QLatin1Char('0'))},
                 {"t", QString::fromUtf8(b.type)},
                 {"d", day},
                 {"e", end},
                 {"n", b.number},
                 {"m", QString::fromUtf8(b.opMode)},
                 {"h", root},
                 {"memo", QString::fromUtf8(b.memo)}});
    // Coupons have no number range to total, so count and amount are written by hand and must
    // agree with the sale values above: 30 x 50 = 1500 for Tp0004 and 12 x 20 = 240 for Tp0005.
    if (!account.isEmpty()) {
        confirmCouponSale(db, document(QStringLiteral("Tp0004"), QStringLiteral("温泉现金套券"), QStringLiteral("Q1"),
                                       30, Money::fromInt(1500)),
                          root, stamp);
        confirmCouponSale(db, document(QStringLiteral("Tp0005"), QStringLiteral("饮品套券"), QStringLiteral("Q2"),
                                       12, Money::fromInt(240)),
                          root, stamp);
    }

    // Tickets taken at the checkout, as the analysis reads them.
    const struct {
        // These ticket numbers lie inside the sold range 0001 to 0020, and each amount equals the
        // type's check value of 128. Check CK0001 uses two tickets and CK0002 one.
        const char *cksn, *ticket;
        int money;
    } used[] = {{"CK0001", "0001", 128}, {"CK0001", "0002", 128}, {"CK0002", "0003", 128}};
    // One row is written per ticket, with the ticket number in VipID.
    for (const auto& u : used) {
        db.exec(QStringLiteral("INSERT INTO CY_CheckOutTpTq (CKSN, CheckTypeID, CheckTypeName, isSystem,"
                               " VipID, VipPage, SumAgioValue, SumCheckValue, CheckoutDate, BanCiName,"
                               " CreateDateTime, Operator) VALUES (:ck, 'Tp0001', '畅游温泉套票', 'P1',"
                               " :v, 1, :m, :m, :d, :sh, :t, '李收银')"),
                {{"ck", QString::fromUtf8(u.cksn)},
                 {"v", QString::fromUtf8(u.ticket)},
                 {"m", u.money},
                 {"d", day},
                 {"sh", demo.shift(QStringLiteral("SN"), usedAt)},
                 {"t", usedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))}});
    }
    // Here there is one row per check, not per ticket, so the figures must sum the rows above:
    // CK0001 has 2 tickets and 256, CK0002 has 1 and 128.
    db.exec(QStringLiteral("INSERT INTO CY_CheckOutDetail (CheckOutDetailID, HotelID, MokuanID, KTSN, CKSN,"
                           " CheckTypeID, CheckTypeName, VipType, VipPriorValue, RealMoney, KeyOperator,"
                           " CheckDate, CheckoutTime, RiceMarketName) VALUES ('TPDEMO0001', :h, 'SN',"
                           " 'TPDEMO', 'CK0001', 'Tp0001', '畅游温泉套票', 'P1', 2, 256, '李收银', :d, :t, :sh),"
                           " ('TPDEMO0002', :h, 'SN', 'TPDEMO', 'CK0002', 'Tp0001', '畅游温泉套票', 'P1', 1,"
                           " 128, '李收银', :d, :t, :sh)"),
            {{"h", root},
             {"d", day},
             {"t", usedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
             {"sh", demo.shift(QStringLiteral("SN"), usedAt)}});
}

} // namespace korvane
