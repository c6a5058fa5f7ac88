/*
 * Checks a finished business day by reading the branch's and the head office's databases and
 * comparing figures that were written separately but have to agree, such as payments against bills
 * and card balances against ledgers. Each check is a SELECT plus a callback that returns an empty
 * string for a good row or a sentence describing the bad one; runInvariant collects these into a
 * result. Where the two sides lie in different databases, one side is first read into maps or
 * sets, and the reverse comparison runs after the callback has seen its rows. The remaining
 * functions serve the day's run itself: finding a payment's traces, ending PostgreSQL sessions,
 * closing a database to new ones and timing a one-row update.
 */
#include "Invariants.h"

#include "db/Db.h"
#include "frontdesk/checkout/Settlement.h"
#include "frontdesk/rotation/WaiterRotation.h"
#include "ticketdesk/takeaway/CheckoutPost.h"

#include "Latency.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <chrono>
#include <functional>

namespace korvane::venueday {

// Runs one check and returns its name, its SQL, the number of rows read and the sentences for the
// bad ones. A query with no rows gives checked = 0 and no offences, so the count tells a check
// that held from one that found nothing to look at. The callback runs once per row, in the order
// of the SQL, and is finished with when this returns; callers rely on both when they gather keys
// in it.
InvariantResult runInvariant(Db& db, const QString& name, const QString& sql, const Params& p,
                             const std::function<QString(const QSqlQuery&)>& offends)
{
    InvariantResult r;
    r.name = name;
    r.sql = sql;
    // Writes the values only into the copy kept for the reader, so that the statement can be
    // followed with its values in place. The query below still runs the untouched text with bound
    // parameters.
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        r.sql.replace(u':' + it.key(), u'\'' + it.value().toString() + u'\'');
    QSqlQuery q = db.query(sql, p);
    while (q.next()) {
        ++r.checked;
        const QString bad = offends(q);
        if (!bad.isEmpty())
            r.offends << bad;
    }
    return r;
}

namespace {

using Row = QSqlQuery;

Money money(const QVariant& v)
{
    return Money::fromVariant(v);
}

InvariantResult run(Db& db, const QString& name, const QString& sql, const Params& p,
                    const std::function<QString(const Row&)>& offends)
{
    return runInvariant(db, name, sql, p, offends);
}

QString text(const Row& q, int i)
{
    return q.value(i).toString();
}

// The line money of BillTotals' LineMoney, in SQL.
const char* const kLineMoney =
    "CASE WHEN L.DishTypeFlag = 'TIM' AND L.isMulPrice IN ('s', 'm', 't') AND "
    "COALESCE(L.ItemCheckMoney, 0) <> 0 THEN L.ItemCheckMoney ELSE L.Price * L.Number END";

} // namespace

// Runs the checks one after another and returns their results in that order. It only reads, and a
// broken rule does not stop the rest: the offences are collected and the next check goes on. The
// figures are read by separate statements, so the day's work should be at rest, or a sale written
// between two of them could look like a mismatch.
QList<InvariantResult> checkInvariants(Db& branch, Db& ho, const InvariantInputs& in)
{
    QList<InvariantResult> out;
    const Params day{{QStringLiteral("day"), in.day.toString(QStringLiteral("yyyy-MM-dd"))}};
    // The head office's rows of this branch, which its own books answer for (a row that
    // names no branch is every branch's to answer for).
    const Params thisBranch{{QStringLiteral("day"), day.value(QStringLiteral("day"))},
                            {QStringLiteral("h"), in.hotelId}};

    // Payments are brought to one currency first: 50 handed over at a ToRmbRate of 0.9 counts as
    // 45. Cancelled lines and lines marked as part of a set stay out of the line sum, so they have
    // to stay out of ItemMoney as well.
    out << run(branch, QStringLiteral("settled bill: payments = received, lines = item money"),
               QStringLiteral("SELECT H.CKSN, H.KTSN, H.RealMoney, H.ItemMoney, (SELECT "
                              "SUM(D.RealMoney * D.ToRmbRate) FROM CY_CheckOutDetail D WHERE "
                              "D.CKSN = H.CKSN) AS Paid, (SELECT SUM(%1) FROM CY_BuyDish L WHERE "
                              "L.KTSN = H.KTSN AND L.isCancel = 'n' AND L.isItemOfSet = 'n') AS "
                              "Lines FROM CY_CheckOut H WHERE H.isCheckOut = 'y' AND "
                              "H.CheckoutDate = :day ORDER BY H.CKSN")
                   .arg(QLatin1String(kLineMoney)),
               day, [](const Row& q) {
                   const Money received = money(q.value(2)), items = money(q.value(3)),
                               paid = money(q.value(4)), lines = money(q.value(5));
                   // The payments may miss the received money by the settlement's tolerance in
                   // either direction, hence the two comparisons. The line sum gets no such
                   // allowance and has to equal the item money exactly.
                   const Money gap = paid - received;
                   if (gap < -Settlement::tolerance() || gap > Settlement::tolerance() ||
                       lines != items)
                       return QStringLiteral("%1 (%2): received %3, paid %4, item money %5, "
                                             "lines %6")
                           .arg(text(q, 0), text(q, 1), received.toString(), paid.toString(),
                                items.toString(), lines.toString());
                   return QString();
               });

    // Two ways of settling twice are covered: a second CY_CheckOut head for the same KTSN, and a
    // settlement counter that ran ahead of the reopenings. The subquery counts heads of any date,
    // so a second head written on another day is found too.
    out << run(branch, QStringLiteral("no bill settled twice"),
               QStringLiteral("SELECT H.KTSN, H.CKSN, H.CheckOutTimes, (SELECT COUNT(*) FROM "
                              "CY_CheckOut O WHERE O.KTSN = H.KTSN), (SELECT COUNT(*) FROM "
                              "CY_ReCheckOutLog R WHERE R.CKSN = H.CKSN) FROM CY_CheckOut H WHERE "
                              "H.CheckoutDate = :day ORDER BY H.KTSN, H.CKSN"),
               day, [](const Row& q) {
                   const int times = q.value(2).toInt(), heads = q.value(3).toInt(),
                             reopened = q.value(4).toInt();
                   // A bill is settled once, and once more after each logged reopening. Reopened
                   // twice, it must show CheckOutTimes = 3; a 2 without a row in CY_ReCheckOutLog
                   // offends.
                   if (heads != 1 || times != 1 + reopened)
                       return QStringLiteral("%1 (%2): %3 heads, settled %4 times, reopened %5 "
                                             "times")
                           .arg(text(q, 0), text(q, 1))
                           .arg(heads)
                           .arg(times)
                           .arg(reopened);
                   return QString();
               });

    // Looks at the tags open now, whatever day they were opened on, so it takes no parameters.
    out << run(branch, QStringLiteral("no tag open on two bills"),
               QStringLiteral("SELECT RoomDetailSN, COUNT(*), COUNT(DISTINCT KTSN) FROM "
                              "CY_OpenDisk WHERE isCancel = 'n' AND isCheckout = 'n' AND Status "
                              "IN ('3', '8', '10') GROUP BY RoomDetailSN ORDER BY RoomDetailSN"),
               {}, [](const Row& q) {
                   // The row count decides, not the number of bills: two open rows of one tag
                   // offend even when both belong to the same bill. The distinct count only goes
                   // into the sentence.
                   if (q.value(1).toInt() > 1)
                       return QStringLiteral("tag %1: %2 open rows on %3 bills")
                           .arg(text(q, 0), text(q, 1), text(q, 2));
                   return QString();
               });

    // One row per bill, so checked counts bills, not lines. The CASE counts anything other than
    // 'y' as open, a null included, and cancelled lines do not count at all.
    out << run(branch, QStringLiteral("no sale left open at closing"),
               QStringLiteral("SELECT KTSN, COUNT(*), SUM(CASE WHEN isCheckOut = 'y' THEN 0 ELSE "
                              "1 END) FROM CY_BuyDish WHERE BusinessDate = :day AND isCancel = "
                              "'n' GROUP BY KTSN ORDER BY KTSN"),
               day, [](const Row& q) {
                   if (q.value(2).toInt() > 0)
                       return QStringLiteral("bill %1: %2 of %3 lines not settled")
                           .arg(text(q, 0), text(q, 2), text(q, 1));
                   return QString();
               });

    // Balance = the ledger's sum: the day's cards opened with a top-up row, and the demo's
    // cards were made that way too. Only cards with ledger rows of their kind are held to it.
    out << run(ho, QStringLiteral("stored-value card = its ledger; never below zero"),
               QStringLiteral("SELECT M.MemberID, M.SumMoney, M.JiFen, SUM(L.CardValue), "
                              "SUM(L.JiFenValue), M.isQianZhangXiaoFei FROM HY_Member M JOIN "
                              "HY_CardValueOpLog L ON L.CardCode = M.MemberID AND L.CardTypeID = "
                              "'IdCard' GROUP BY M.MemberID, M.SumMoney, M.JiFen, "
                              "M.isQianZhangXiaoFei ORDER BY M.MemberID"),
               {}, [](const Row& q) {
                   // Money and points are held to their own ledger sums separately, since one row
                   // can move either or both. A difference in only one of them is enough to report
                   // the card.
                   const Money sum = money(q.value(1)), points = money(q.value(2)),
                               ledger = money(q.value(3)), ledgerPoints = money(q.value(4));
                   const QString owe = text(q, 5).trimmed();
                   // A balance below zero is accepted only when isQianZhangXiaoFei reads 是 or y
                   // after trimming. A card at -20 with a ledger of -20 therefore passes with y
                   // and offends with n, although balance and ledger agree.
                   const bool overdrawn = sum < Money() && owe != u"是" && owe != u"y";
                   if (sum != ledger || points != ledgerPoints || overdrawn)
                       return QStringLiteral("card %1: balance %2 ledger %3, points %4 ledger %5")
                           .arg(text(q, 0), sum.toString(), ledger.toString(), points.toString(),
                                ledgerPoints.toString());
                   return QString();
               });
    // Only 'XF' rows enter the sum, each with CardValue and GzCheckMoney added together, and a
    // null in either counts as zero. Without the COALESCE a null in one column would drop the
    // other column's amount from the sum. Customers without such a row are not looked at, because
    // of the inner join.
    out << run(ho, QStringLiteral("credit customer = its ledger; never past the limit"),
               QStringLiteral("SELECT K.WldwID, K.GuazhangMoney, K.LimitMoney, "
                              "SUM(COALESCE(L.CardValue, 0) + COALESCE(L.GzCheckMoney, 0)) FROM "
                              "HY_QianYueKF K JOIN HY_CardValueOpLog L ON L.CardCode = K.WldwID "
                              "AND L.CardTypeID = 'GuaZhang' AND L.OpTypeFlag = 'XF' GROUP BY "
                              "K.WldwID, K.GuazhangMoney, K.LimitMoney ORDER BY K.WldwID"),
               {}, [](const Row& q) {
                   const Money owed = money(q.value(1)), limit = money(q.value(2)),
                               ledger = money(q.value(3));
                   // Owing exactly the limit is allowed: with a limit of 500, a debt of 500 passes
                   // and 500.01 offends.
                   if (owed != ledger || owed > limit)
                       return QStringLiteral("customer %1: owes %2 ledger %3 limit %4")
                           .arg(text(q, 0), owed.toString(), ledger.toString(), limit.toString());
                   return QString();
               });
    // The sum takes the ledger rows of the card whatever their OpTypeFlag, so points earned, spent
    // or taken back all have to add up to the card's figure.
    out << run(ho, QStringLiteral("points card = its ledger"),
               QStringLiteral("SELECT C.CardCode, C.JiFen, SUM(L.JiFenValue) FROM "
                              "HY_JFAgioCardDetail C JOIN HY_CardValueOpLog L ON L.CardCode = "
                              "C.CardCode AND L.CardTypeID = 'JiFenCard' GROUP BY C.CardCode, "
                              "C.JiFen ORDER BY C.CardCode"),
               {}, [](const Row& q) {
                   if (money(q.value(1)) != money(q.value(2)))
                       return QStringLiteral("points card %1: %2 points, ledger %3")
                           .arg(text(q, 0), money(q.value(1)).toString(),
                                money(q.value(2)).toString());
                   return QString();
               });

    // The money a count card holds is what the chain's branches took for it.
    Params hotels;
    QStringList hotelMarks;
    // Builds one placeholder per hotel, since a list cannot be bound to a single one: two hotels
    // give IN (:h0, :h1) with h0 and h1 in the parameters. With no chain given the branch itself
    // is the list, which also keeps the IN from being empty, a syntax error in PostgreSQL.
    for (const QString& h : in.chainHotels.isEmpty() ? QStringList{in.hotelId} : in.chainHotels) {
        const QString mark = QStringLiteral("h%1").arg(hotelMarks.size());
        hotels.insert(mark, h);
        hotelMarks << u':' + mark;
    }
    // Uses and points are summed over all of the card's rows, but the money only over 'CZ' rows of
    // the listed hotels. The hotel condition sits in the CASE and not in the WHERE, because there
    // it would also drop other hotels' uses and points from their sums.
    out << run(ho, QStringLiteral("count card = its ledger (uses, points, the branches' money)"),
               QStringLiteral("SELECT C.CardCode, C.CanXfTimes, C.JiFen, C.SumMoney, "
                              "SUM(L.CardValue), SUM(L.JiFenValue), SUM(CASE WHEN L.OpTypeFlag = "
                              "'CZ' AND L.HotelID IN (%1) THEN L.ZsCardValue ELSE 0 END) FROM "
                              "HY_JiCiCardDetail C JOIN HY_CardValueOpLog L ON L.CardCode = "
                              "C.CardCode AND L.CardTypeID = 'JiCiCard' GROUP BY C.CardCode, "
                              "C.CanXfTimes, C.JiFen, C.SumMoney ORDER BY C.CardCode")
                   .arg(hotelMarks.join(QStringLiteral(", "))),
               hotels, [](const Row& q) {
                   const Money uses = money(q.value(1)), points = money(q.value(2)),
                               paid = money(q.value(3)), ledgerUses = money(q.value(4)),
                               ledgerPoints = money(q.value(5)), ledgerPaid = money(q.value(6));
                   // Uses below zero offend even when the ledger agrees, as a matching ledger
                   // would only show that the overuse was recorded.
                   if (uses != ledgerUses || points != ledgerPoints || paid != ledgerPaid ||
                       uses < Money())
                       return QStringLiteral("count card %1: %2 uses ledger %3, points %4 ledger "
                                             "%5, money %6 ledger %7")
                           .arg(text(q, 0), uses.toString(), ledgerUses.toString(),
                                points.toString(), ledgerPoints.toString(), paid.toString(),
                                ledgerPaid.toString());
                   return QString();
               });

    // A count-card top-up books the uses on the head office and the money on the branch's
    // count-card account, or neither.
    {
        QMap<QString, Money> booked; // the journal line's bill number -> money in
        QSqlQuery b = branch.query(
            QStringLiteral("SELECT LinkBillID, MoneyIn FROM CW_BookOfAccount WHERE AccountID = "
                           "'JiCiCard' AND CreateDate = :day ORDER BY LinkBillID, OpLsh"),
            day);
        while (b.next())
            booked.insert(b.value(0).toString(), money(b.value(1)));
        // Counted over the whole table without a day, so a posting left over from an earlier day
        // is reported as well.
        const int pending =
            branch.scalar(QStringLiteral("SELECT COUNT(*) FROM HY_CardPostingPending")).toInt();
        // Filled by the callback and read by the loop after run has returned, when the bills of
        // the day's top-ups are all in it.
        QSet<QString> topUps;
        // A reversal carries the number of its row with an R appended. For T1 and T1R the first
        // NOT EXISTS drops T1 and the second drops T1R, so a reversed top-up is not expected on
        // the account. If its money is still there, the loop over the account lines below reports
        // it.
        InvariantResult r = run(
            ho, QStringLiteral("count-card top-up = its money on the branch's account"),
            QStringLiteral("SELECT X.CardOpLsh, X.CKSN, X.CardCode, X.ZsCardValue, X.ToRmbRate FROM "
                           "HY_CardValueOpLog X WHERE X.CardTypeID = 'JiCiCard' AND X.OpTypeFlag "
                           "= 'CZ' AND X.CheckoutDate = :day AND COALESCE(X.HotelID, '') IN (:h, '') AND NOT EXISTS "
                           "(SELECT 1 FROM HY_CardValueOpLog R WHERE R.CardOpLsh = X.CardOpLsh || "
                           "'R') AND NOT EXISTS (SELECT 1 FROM HY_CardValueOpLog B WHERE "
                           "X.CardOpLsh = B.CardOpLsh || 'R') ORDER BY X.CardOpLsh"),
            thisBranch, [&](const Row& q) {
                const QString bill = text(q, 1);
                // Noted before the comparisons, so that a top-up with a wrong amount is reported
                // once and not again as an account line without a top-up.
                topUps.insert(bill);
                // The account is in yuan; the row keeps the money as handed over and its rate.
                const Money rate = money(q.value(4));
                // 100 handed over at a rate of 0.9 must stand as 90 on the account. A rate of zero
                // or less is taken as no rate and the amount is used as it is; multiplying would
                // turn it into zero.
                const Money received =
                    rate > Money() ? money(q.value(3)).times(rate) : money(q.value(3));
                // Asked before value(), which returns a default Money for an unknown key and would
                // make a missing line look like one with a wrong amount.
                if (!booked.contains(bill))
                    return QStringLiteral("top-up %1 of count card %2 (%3): no money on the "
                                          "account")
                        .arg(text(q, 0), text(q, 2), bill);
                if (booked.value(bill) != received)
                    return QStringLiteral("top-up %1 of count card %2: received %3, account %4")
                        .arg(text(q, 0), text(q, 2), received.toString(),
                             booked.value(bill).toString());
                return QString();
            });
        // The other direction: money on the account for which the head office has no top-up in
        // force. The query above starts from the ledger and cannot find these.
        for (auto it = booked.cbegin(); it != booked.cend(); ++it)
            if (!topUps.contains(it.key()))
                r.offends << QStringLiteral("account line %1 (%2) has no count-card top-up")
                                 .arg(it.key(), it.value().toString());
        if (pending > 0)
            r.offends << QStringLiteral("%1 card postings still pending at closing").arg(pending);
        // Both sides count as checked, so five top-ups with their five account lines give 10.
        r.checked += int(booked.size());
        out << r;
    }

    // A bill a count card was shown for carries the card's rate on its head and on every
    // line the rate may change (or the line's floor), or none when the desk's rule kept it.
    {
        // The rates are on the head office and the bills on the branch, so they are matched here
        // in memory. These are the cards' rates at the time of the check, so a rate changed after
        // a bill was settled would make that bill offend.
        QMap<QString, Money> rates;
        QSqlQuery c = ho.query(QStringLiteral(
            "SELECT CardCode, AgioRate FROM HY_JiCiCardDetail ORDER BY CardCode"));
        while (c.next())
            rates.insert(c.value(0).toString(), money(c.value(1)));
        QMap<QString, CountCardBill> bills;
        for (const CountCardBill& b : in.countCardBills)
            bills.insert(b.ktsn, b);
        QSet<QString> seen;
        // The LEFT JOIN keeps a bill that has no line open to the rate: it comes back once with
        // null line columns, and its head is still checked. The line conditions belong in the ON
        // clause for that reason; in the WHERE they would remove such bills, which would then be
        // reported as not settled.
        InvariantResult r = run(
            branch, QStringLiteral("bill shown a count card carries the card's rate"),
            QStringLiteral("SELECT H.KTSN, H.AgioRate, L.BuyItemLsh, L.AgioRate, L.LowerAgioRate "
                           "FROM CY_CheckOut H LEFT JOIN CY_BuyDish L ON L.KTSN = H.KTSN AND "
                           "L.isCancel = 'n' AND L.isItemOfSet = 'n' AND L.isGive = 'n' AND "
                           "COALESCE(L.VipType, '') = '' AND L.IsAgio = 'y' WHERE H.CheckoutDate "
                           "= :day ORDER BY H.KTSN, L.BuyItemLsh"),
            day, [&](const Row& q) {
                const QString ktsn = text(q, 0);
                const auto b = bills.constFind(ktsn);
                // Bills no count card was shown for pass here, though runInvariant still counts
                // their rows as checked.
                if (b == bills.cend())
                    return QString();
                // When the desk's rule kept the rate from the bill, the expected rate is 1, the
                // full price. A card missing from the head office's table gives zero, so its bill
                // is reported unless it really carries a zero rate.
                const Money want = b->rateGiven ? rates.value(b->card, Money()) : Money::fromInt(1);
                QString bad;
                // The head's rate is repeated on each line's row, so it is compared only on the
                // bill's first one; otherwise a bill with five lines would report one wrong head
                // five times.
                if (!seen.contains(ktsn) && money(q.value(1)) != want)
                    bad = QStringLiteral("bill %1 (card %2): head rate %3, card gives %4")
                              .arg(ktsn, b->card, money(q.value(1)).toString(), want.toString());
                seen.insert(ktsn);
                // Skipped when the head was just reported, since a row can return only one
                // sentence, and when the LEFT JOIN found no line. The bill's further rows still
                // have their lines checked.
                if (bad.isEmpty() && !q.value(2).isNull()) {
                    const Money floor = money(q.value(4));
                    // The line takes the higher of the two rates: a card at 0.8 gives 0.9 on a
                    // line with a floor of 0.9, and 0.8 on one with a floor of 0.5.
                    const Money line = want < floor ? floor : want;
                    if (money(q.value(3)) != line)
                        bad = QStringLiteral("bill %1 (card %2): line %3 at rate %4, not %5")
                                  .arg(ktsn, b->card, text(q, 2), money(q.value(3)).toString(),
                                       line.toString());
                }
                return bad;
            });
        // A bill that was shown a card but has no head for the day never reaches the callback, so
        // it has to be looked for from the list.
        for (const CountCardBill& b : in.countCardBills)
            if (!seen.contains(b.ktsn))
                r.offends << QStringLiteral("bill %1 shown count card %2 was not settled")
                                 .arg(b.ktsn, b.card);
        out << r;
    }

    // The ledger's charges of the day against the branch's payment and pending rows.
    {
        // These sets hold one kind of key: a ledger row's CardOpLsh equals the payment's
        // CheckOutDetailID or the takeaway points key built below. This lets the two databases be
        // compared in both directions.
        QSet<QString> paid, pending, charged;
        QStringList cardPayments;
        QSqlQuery p = branch.query(
            QStringLiteral("SELECT CheckOutDetailID, VipType FROM CY_CheckOutDetail WHERE "
                           "CheckDate = :day ORDER BY CheckOutDetailID"),
            day);
        while (p.next()) {
            paid.insert(p.value(0).toString());
            const QString kind = p.value(1).toString();
            // Only these three kinds must have a charge in the ledger. Payments of other kinds
            // still go into paid, so a ledger row with their key is accepted, but none is
            // demanded.
            if (kind == u"IdCard" || kind == u"JiFenCard" || kind == u"GuaZhang")
                cardPayments << p.value(0).toString();
        }
        // A points card earns on a takeaway bill's settlement: that movement is keyed by the
        // bill and its settlement, not by a payment row.
        QSqlQuery t = branch.query(
            QStringLiteral("SELECT KTSN, MokuanID, CheckOutTimes FROM CY_CheckOut WHERE "
                           "isCheckOut = 'y' AND IsSnack = 'y' AND CheckoutDate = :day ORDER BY "
                           "KTSN"),
            day);
        // The key comes from PostCheckout's own function, so the check follows any change of its
        // form. It goes only into paid and not into cardPayments: a points movement under it is
        // allowed, but a takeaway bill without one is no offence.
        while (t.next())
            paid.insert(PostCheckout::pointsKey(in.hotelId, t.value(1).toString().trimmed(),
                                                t.value(0).toString(), t.value(2).toInt()));
        QSqlQuery w = branch.query(
            QStringLiteral("SELECT PaymentID FROM HY_CardChargePending ORDER BY PaymentID"));
        while (w.next())
            pending.insert(w.value(0).toString());
        // Reversed charges and their R rows are left out in pairs, as with the top-ups. A reversed
        // charge therefore never enters charged, and if its payment row is still there, that
        // payment is reported below.
        InvariantResult r = run(
            ho, QStringLiteral("no card charge without its payment row (but pending reversals)"),
            QStringLiteral("SELECT X.CardOpLsh, X.CardTypeID, X.CardCode, X.CardValue FROM "
                           "HY_CardValueOpLog X WHERE X.OpTypeFlag = 'XF' AND X.CheckoutDate = "
                           ":day AND COALESCE(X.HotelID, '') IN (:h, '') AND NOT EXISTS (SELECT 1 FROM "
                           "HY_CardValueOpLog R WHERE R.CardOpLsh = X.CardOpLsh || 'R') AND NOT "
                           "EXISTS (SELECT 1 FROM HY_CardValueOpLog B WHERE X.CardOpLsh = "
                           "B.CardOpLsh || 'R') ORDER BY X.CardOpLsh"),
            thisBranch, [&](const Row& q) {
                const QString key = text(q, 0);
                charged.insert(key);
                // A pending reversal explains a charge without a payment row, so the charge itself
                // is not reported. The loop over pending below still reports the reversal, as none
                // may be open at closing.
                if (paid.contains(key) || pending.contains(key))
                    return QString();
                return QStringLiteral("charge %1 of %2 %3 (%4) has no payment row")
                    .arg(key, text(q, 1), text(q, 2), money(q.value(3)).toString());
            });
        for (const QString& id : std::as_const(cardPayments))
            if (!charged.contains(id))
                r.offends << QStringLiteral("card payment %1 has no charge in the ledger").arg(id);
        for (const QString& id : std::as_const(pending))
            r.offends << QStringLiteral("pending reversal %1 still open at closing").arg(id);
        r.checked += int(cardPayments.size() + pending.size());
        out << r;
    }

    const Params stock{{QStringLiteral("day"), day.value(QStringLiteral("day"))},
                       {QStringLiteral("open"), in.openingStock.toSqlValue()}};
    // What a warehouse gave for the day's sales: the bar goods sold from it, and the goods
    // the recipes of the items sold with it as their production department take (the
    // recipe's quantity in stock units: MatchNum / ((1 - WasteRate) x TransformNumber)).
    const QString recipeOut = QStringLiteral(
        "(SELECT COALESCE(SUM(L.Number * D.MatchNum / ((1 - G.WasteRate) * T.TransformNumber)), "
        "0) FROM CY_BuyDish L JOIN CY_DishDatum D ON D.ItemID = L.DishSN AND D.ItemTypeFlag = "
        "L.DishTypeFlag JOIN Sys_UnitTransform T ON T.KeyID = D.KeyID JOIN CK_Goods G ON "
        "G.GoodsID = D.GoodsID WHERE D.GoodsID = %1 AND L.isCanCleft = 'y' AND L.isCheckOut = "
        "'y' AND L.isCancel = 'n' AND L.CheckoutDate = :day%2)");
    // In these fragments %1 is the outer query's goods column and %2 an extra condition that
    // narrows them to one warehouse, or nothing for the goods totals. A bar good is sold under its
    // own GoodsID, so DishSN is compared with it directly. COALESCE makes unsold goods count as 0
    // instead of null.
    const QString soldOut = QStringLiteral(
        "(SELECT COALESCE(SUM(L.Number), 0) FROM CY_BuyDish L WHERE L.DishSN = %1 AND "
        "L.DishTypeFlag = 'WAT' AND L.isCheckOut = 'y' AND L.isCancel = 'n' AND L.CheckoutDate = "
        ":day%2)");
    // What the back office's audited bills moved (in less out), which the sales leave alone.
    const QString billsMoved = QStringLiteral(
        "(SELECT COALESCE(SUM(B.RealNumber), 0) FROM CK_GoodsChangeLog B WHERE B.GoodsID = %1 AND "
        "B.CreateDate = :day AND B.BillType NOT IN ('BTXS', 'CPBHS')%2)");
    // Both sides to the stock's four decimals: a recipe quantity may not divide evenly.
    const auto movedMatches = [&](const Row& q, int stockColumn, const QString& what,
                                  Money opening) {
        // The three quantities are read by position after the stock column, in the order sold,
        // recipes, bills, so the SELECTs below have to keep it. From an opening of 100 with 3
        // sold, 1.5 used by recipes and 10 brought in, the stock must be 105.5: moved is -5.5, and
        // 3 + 1.5 - 10 is -5.5 too.
        const Money moved = opening - money(q.value(stockColumn));
        const Money sold = money(q.value(stockColumn + 1)).roundedTo(4),
                    used = money(q.value(stockColumn + 2)).roundedTo(4),
                    bills = money(q.value(stockColumn + 3)).roundedTo(4);
        if (moved.roundedTo(4) == sold + used - bills)
            return QString();
        return QStringLiteral("%1: %2 out of stock, %3 sold as bar goods, %4 by recipes, %5 in "
                              "by warehouse bills")
            .arg(what, moved.toString(4), sold.toString(4), used.toString(4), bills.toString(4));
    };
    // Bar goods are matched by the line's WarehouseID but recipe goods by its ProducePartID,
    // because ingredients leave the stock of the department that makes the dish. Each row is
    // measured from the same opening stock.
    out << run(branch, QStringLiteral("stock moves = sold bar goods and recipes (per warehouse)"),
               QStringLiteral("SELECT S.GoodsID, S.WarehouseID, S.RealNumber, %1, %2, %3 FROM "
                              "CK_GoodsStockByWarehouse S ORDER BY S.GoodsID, S.WarehouseID")
                   .arg(soldOut.arg(QStringLiteral("S.GoodsID"),
                                    QStringLiteral(" AND L.WarehouseID = S.WarehouseID")),
                        recipeOut.arg(QStringLiteral("S.GoodsID"),
                                      QStringLiteral(" AND L.ProducePartID = S.WarehouseID")),
                        billsMoved.arg(QStringLiteral("S.GoodsID"),
                                       QStringLiteral(" AND B.WarehouseID = S.WarehouseID"))),
               day, [&](const Row& q) {
                   return movedMatches(q, 2, text(q, 0) + QStringLiteral(" in ") + text(q, 1),
                                       in.openingStock);
               });
    // The same movement against the total kept on the goods row itself. The two checks can fail
    // independently, for instance when a sale reduced the warehouse's stock but not the total.
    out << run(branch, QStringLiteral("stock moves = sold bar goods and recipes (goods totals)"),
               QStringLiteral("SELECT G0.GoodsID, G0.RealNumber, %1, %2, %3 FROM CK_Goods G0 "
                              "ORDER BY G0.GoodsID")
                   .arg(soldOut.arg(QStringLiteral("G0.GoodsID"), QString()),
                        recipeOut.arg(QStringLiteral("G0.GoodsID"), QString()),
                        billsMoved.arg(QStringLiteral("G0.GoodsID"), QString())),
               stock, [&](const Row& q) {
                   // Goods with an opening total of their own are measured from it, the others
                   // from the common opening stock.
                   return movedMatches(q, 1, text(q, 0),
                                       in.openingGoods.value(text(q, 0), in.openingStock));
               });

    out << bedsHeld(branch, QString());

    // Works in one direction only: a busy status without a running line offends, while a running
    // line of a technician shown as idle does not. Lines are found by WaiterCode alone, whatever
    // group the row belongs to.
    out << run(branch, QStringLiteral("every technician idle or on a running line"),
               QStringLiteral("SELECT W.WaiterGroupID, W.WaiterCode, W.SvrStatus, (SELECT "
                              "COUNT(*) FROM CY_BuyDish L WHERE L.WaiterCode = W.WaiterCode AND "
                              "L.isCancel = 'n' AND L.Status = '1') FROM SN_WaiterGroupOrder W "
                              "ORDER BY W.WaiterGroupID, W.WaiterCode"),
               {}, [](const Row& q) {
                   const int status = q.value(2).toInt();
                   if (WaiterRotation::isBusy(status) && q.value(3).toInt() == 0)
                       return QStringLiteral("technician %1 of %2: status %3 without a running "
                                             "line")
                           .arg(text(q, 1), text(q, 0))
                           .arg(status);
                   return QString();
               });

    // A lock is fine as long as the station named in LockPosName is among the live ones. With an
    // empty list of live stations any lock left offends.
    out << run(branch, QStringLiteral("no party lock without a live holder"),
               QStringLiteral("SELECT KTSN, RoomDetailSN, LockPosName, LockDateTime FROM "
                              "CY_OpenDisk WHERE isLock = 'y' ORDER BY KTSN, RoomDetailSN"),
               {}, [&](const Row& q) {
                   if (in.liveStations.contains(text(q, 2)))
                       return QString();
                   return QStringLiteral("bill %1 tag %2 locked by %3 since %4")
                       .arg(text(q, 0), text(q, 1), text(q, 2), text(q, 3));
               });

    // Checks only that the bed counter stays between 0 and the room's beds. Whether it fits the
    // running lines is left to bedsHeld.
    out << run(branch, QStringLiteral("no bed used twice"),
               QStringLiteral("SELECT RoomDetailSN, BedNumber, UseBedNumber FROM SN_RoomDetail "
                              "ORDER BY RoomDetailSN"),
               {}, [](const Row& q) {
                   const int beds = q.value(1).toInt(), used = q.value(2).toInt();
                   if (used < 0 || used > beds)
                       return QStringLiteral("room %1: %2 of %3 beds in use")
                           .arg(text(q, 0))
                           .arg(used)
                           .arg(beds);
                   return QString();
               });
    return out;
}

// Compares each room's running lines that have a technician with its beds and its bed counter. It
// stands apart from the closing checks so that it can also be run during the day, with when naming
// the moment in the result. Lines and counter are read in one statement and so from one snapshot;
// with two queries, a line started in between could look like one without a bed.
InvariantResult bedsHeld(Db& branch, const QString& when)
{
    // A running service line holds a bed of its room until it ends or is cancelled, and
    // takes it in the transaction that writes it.
    return run(branch,
               when.isEmpty() ? QStringLiteral("no bed held by two open lines")
                              : QStringLiteral("no bed held by two open lines (%1)").arg(when),
               QStringLiteral("SELECT R.RoomDetailSN, R.BedNumber, R.UseBedNumber, (SELECT "
                              "COUNT(*) FROM CY_BuyDish L WHERE L.RoomID = R.RoomDetailSN AND "
                              "L.isCancel = 'n' AND L.Status = '1' AND L.WaiterCode <> '') FROM "
                              "SN_RoomDetail R ORDER BY R.RoomDetailSN"),
               {}, [](const Row& q) {
                   const int beds = q.value(1).toInt(), taken = q.value(2).toInt(),
                             lines = q.value(3).toInt();
                   // Only too many lines offend: 2 running lines with 1 bed taken are reported, 2
                   // lines with 3 taken are not.
                   if (lines > beds || lines > taken)
                       return QStringLiteral("room %1: %2 running lines on %3 beds, %4 taken")
                           .arg(text(q, 0))
                           .arg(lines)
                           .arg(beds)
                           .arg(taken);
                   return QString();
               });
}

// Tells whether the branch holds any trace of the payment, either a pending reversal or the
// payment row itself. It is false only when both tables lack the id; a ledger charge under such an
// id would then have nothing on the branch to account for it.
bool paymentLeftRows(Db& branch, const QString& paymentId)
{
    const Params p{{QStringLiteral("id"), paymentId}};
    return branch.scalar(QStringLiteral("SELECT COUNT(*) FROM HY_CardChargePending WHERE "
                                        "PaymentID = :id"),
                         p)
                   .toInt() +
               branch
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM CY_CheckOutDetail WHERE "
                                          "CheckOutDetailID = :id"),
                           p)
                   .toInt() >
           0;
}

// The pid belongs to this connection's present session, so it has to be asked for again after a
// reconnect. Drivers other than PostgreSQL give 0, which stands for no server process to end.
int backendPid(Db& db)
{
    return db.driver() == DbDriver::Postgres
               ? db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt()
               : 0;
}

// Ends the other sessions on the given databases and returns how many were signalled; the admin's
// own session is left out, or the call would cut itself off. PostgreSQL answers true once the
// signal is sent, so a counted session may live a moment longer. Clients can connect again at once
// unless allowConnections has closed the database first. Names are lowered because PostgreSQL
// stores unquoted names that way and datname is compared exactly.
int terminateBackends(Db& admin, const QStringList& databases)
{
    int n = 0;
    for (const QString& d : databases) {
        QSqlQuery q = admin.query(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
                           ":d AND pid <> pg_backend_pid() ORDER BY pid"),
            {{QStringLiteral("d"), d.toLower()}});
        while (q.next())
            n += q.value(0).toBool() ? 1 : 0;
    }
    return n;
}

// Ends one session by the pid that backendPid gave for it. The admin has to be a different
// connection, or it would end itself before reading the answer. The result is 1 or 0, so it can be
// added to the count from terminateBackends.
int terminateBackend(Db& admin, int pid)
{
    return admin.scalar(QStringLiteral("SELECT pg_terminate_backend(:p)"),
                        {{QStringLiteral("p"), pid}})
                   .toBool()
               ? 1
               : 0;
}

// Returns the median time in milliseconds of a prepared one-row update, as a floor for what a
// write costs on this database. Outside a transaction each round commits by itself, so the commit
// is part of the figure; inside one it would not be. The median keeps a few slow rounds from
// shifting the result.
double measureFloorMs(Db& db, int rounds)
{
    const QString key = QStringLiteral("VDFLOOR");
    // Clears the row of an earlier call, which stays behind at the end, so that the insert does
    // not meet it and there is just one row to update.
    db.exec(QStringLiteral("DELETE FROM Sys_Maxlsh WHERE lshID = :k"),
            {{QStringLiteral("k"), key}});
    db.exec(QStringLiteral("INSERT INTO Sys_Maxlsh (lshID, LshCode, CurYear, CurMonth, CurDay, "
                           "CurLsh) VALUES (:k, 'FLOOR', '2000', '01', '01', '0')"),
            {{QStringLiteral("k"), key}});
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    if (!q.prepare(
            QStringLiteral("UPDATE Sys_Maxlsh SET CurLsh = :n WHERE lshID = :k RETURNING CurLsh")))
        throw DbError(q.lastError().text());
    QVector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        q.bindValue(QStringLiteral(":n"), QString::number(i + 1));
        q.bindValue(QStringLiteral(":k"), key);
        // An update that hits no row still succeeds, so exec alone would let the loop time
        // nothing. RETURNING gives a row back only when one was changed, and next() checks for it.
        if (!q.exec() || !q.next())
            throw DbError(q.lastError().text());
        q.finish();
        ms << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                  .count();
    }
    std::sort(ms.begin(), ms.end());
    return percentile(ms, 50);
}

// Opens or closes a database to new connections. Sessions already there stay, so to empty a
// database close it first and call terminateBackends afterwards. PostgreSQL refuses to close the
// database one is connected to, so the admin has to be on another.
void allowConnections(Db& admin, const QString& database, bool allow)
{
    // The name goes into the statement as text, because an identifier cannot be bound, so only
    // plain lower-case names of up to 63 characters are let through. Unlike terminateBackends,
    // this does not lower the name: Branch1 throws, branch1 passes.
    static const QRegularExpression ident(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!ident.match(database).hasMatch())
        throw DbError(QStringLiteral("database name %1 is not a plain identifier").arg(database));
    admin.exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                   .arg(database, allow ? QStringLiteral("true") : QStringLiteral("false")));
}

} // namespace korvane::venueday
