#include "SettledBillInvariants.h"

#include "db/Db.h"
#include "frontdesk/checkout/BillTotals.h"

#include <QSqlQuery>
#include <optional>

namespace korvane::venueday {

namespace {

Money amount(const QVariant& v)
{
    return Money::fromVariant(v);
}

} // namespace

InvariantResult checkSettledBillLines(Db& branch, const QDate& day)
{
    const Params p{{QStringLiteral("day"), day.toString(QStringLiteral("yyyy-MM-dd"))}};

    // The lines summed the way the settlement sums them, head by head: one row a line.
    InvariantResult changed;
    changed.name = QStringLiteral("settled bill's lines = its settlement's sums (item money, "
                                  "gives and discounts)");
    const QString sql = QStringLiteral(
        "SELECT H.CKSN, H.KTSN, H.ItemMoney, H.ItemGiveMoney, L.BuyItemLsh, L.DishTypeFlag, "
        "L.isMulPrice, L.Price, L.Number, "
        "L.GiveNumber, L.AgioRate, L.FeeMoney, L.ItemCheckMoney, L.isServerMoney, L.isGifts "
        "FROM CY_CheckOut H LEFT JOIN CY_BuyDish L ON L.KTSN = H.KTSN AND L.isCancel = 'n' AND "
        "L.isItemOfSet = 'n' WHERE H.isCheckOut = 'y' AND H.CheckoutDate = :day ORDER BY "
        "H.CKSN, L.BuyItemLsh");
    changed.sql = sql;
    changed.sql.replace(QStringLiteral(":day"),
                        u'\'' + p.value(QStringLiteral("day")).toString() + u'\'');
    struct Head {
        QString cksn, ktsn;
        BillSums settled, now;
    };
    auto judge = [&changed](const Head& h) {
        ++changed.checked;
        const BillSums& s = h.settled;
        const BillSums& n = h.now;
        if (s.itemMoney == n.itemMoney && s.itemZsMoney == n.itemZsMoney)
            return;
        changed.offends << QStringLiteral("%1 (%2): settled item money %3, gives and discounts "
                                          "%4; its lines now %5, %6")
                               .arg(h.cksn, h.ktsn, s.itemMoney.toString(),
                                    s.itemZsMoney.toString(), n.itemMoney.toString(),
                                    n.itemZsMoney.toString());
    };
    std::optional<Head> head;
    QSqlQuery q = branch.query(sql, p);
    while (q.next()) {
        const QString cksn = q.value(0).toString();
        if (!head || head->cksn != cksn) {
            if (head)
                judge(*head);
            head = Head{cksn, q.value(1).toString(), {}, {}};
            head->settled.itemMoney = amount(q.value(2));
            head->settled.itemZsMoney = amount(q.value(3));
        }
        if (q.isNull(4))
            continue; // a bill without lines
        AddBillLine(head->now, {q.value(5).toString(), q.value(6).toString(), amount(q.value(7)),
                                amount(q.value(8)), amount(q.value(9)), amount(q.value(10)),
                                amount(q.value(11)), amount(q.value(12)),
                                q.value(13).toString() == u"y", q.value(14).toString() == u"y"});
    }
    if (head)
        judge(*head);
    return changed;
}

} // namespace korvane::venueday
