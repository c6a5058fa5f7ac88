/*
 * Holds the head office's card ledger against the books of every branch and returns three results:
 * card balances, card payments and keys. The branches' payments and their still pending card
 * movements are read first, into lists indexed by branch; the head office's charges are then
 * walked against them, and after that the payments against the charges. The index k means the same
 * branch in branches, hotelIds, paid, pending and charged, so the two arguments must run in step.
 * The code only reads, and it gathers offences as text, so one bad row does not hide the next.
 */
#include "ChainDay.h"

#include "db/Db.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace korvane::venueday {

namespace {

// NULL counts as zero, so an empty balance equals a ledger that sums to nothing.
Money chainMoney(const QVariant& v)
{
    return v.isNull() ? Money() : Money::fromVariant(v);
}

// Trimmed, so that a key or code padded with blanks in one database still matches the same one in
// another.
QString chainText(const QSqlQuery& q, int i)
{
    return q.value(i).toString().trimmed();
}

// The payment kinds that must have a charge at the head office. A payment of another kind stays
// out of paid, so a charge under its key would be reported as having no payment row.
bool chainCardPaymentKind(const QString& kind)
{
    return kind == u"IdCard" || kind == u"JiFenCard" || kind == u"GuaZhang";
}

} // namespace

QList<InvariantResult> checkChainInvariants(Db& ho, const QList<Db*>& branches,
                                            const QStringList& hotelIds, const QDate& day)
{
    QList<InvariantResult> out;
    const QString dayText = day.toString(QStringLiteral("yyyy-MM-dd"));
    // As a set it drops repeated codes; its size against the list's shows further down whether a
    // code was given twice.
    const QSet<QString> chain(hotelIds.cbegin(), hotelIds.cend());

    // A card's balance is what every branch did to it: its ledger summed over the chain.
    out << runInvariant(
        ho, QStringLiteral("chain: stored-value card = its ledger over all branches"),
        QStringLiteral("SELECT M.MemberID, M.SumMoney, SUM(L.CardValue), COUNT(DISTINCT "
                       "L.HotelID) FROM HY_Member M JOIN HY_CardValueOpLog L ON L.CardCode = "
                       "M.MemberID AND L.CardTypeID = 'IdCard' GROUP BY M.MemberID, M.SumMoney "
                       "ORDER BY M.MemberID"),
        {}, [](const QSqlQuery& q) {
            // An empty text means the card holds. A ledger of +200 at one branch and -80 at
            // another sums to 120, which the member row must show. The inner join brings only
            // members with at least one stored-value ledger row.
            if (chainMoney(q.value(1)) == chainMoney(q.value(2)))
                return QString();
            return QStringLiteral("card %1: balance %2, ledger of %3 branches %4")
                .arg(chainText(q, 0), chainMoney(q.value(1)).toString(), chainText(q, 3),
                     chainMoney(q.value(2)).toString());
        });

    // Each branch's card payments of the day, and what it still owes the head office.
    QList<QHash<QString, Money>> paid;
    // Keys of card movements a branch has not yet settled with the head office, indexed as paid
    // is.
    QList<QSet<QString>> pending;
    for (Db* b : branches) {
        QHash<QString, Money> p;
        QSqlQuery q = b->query(
            QStringLiteral("SELECT CheckOutDetailID, VipType, RealMoney, ToRmbRate FROM "
                           "CY_CheckOutDetail WHERE CheckDate = :day ORDER BY CheckOutDetailID"),
            {{QStringLiteral("day"), dayText}});
        // A stored-value payment is kept at its amount times its rate, 50 at rate 2 as 100, to
        // compare with what the card gave. The other card kinds get -1 as a mere mark of presence,
        // since their amounts are not compared.
        while (q.next())
            if (chainCardPaymentKind(chainText(q, 1)))
                p.insert(chainText(q, 0), chainText(q, 1) == u"IdCard"
                                              ? chainMoney(q.value(2)).times(chainMoney(q.value(3)))
                                              : Money::fromInt(-1));
        paid << p;
        // Both pending tables feed one set, because the ledger's key is looked up in it whichever
        // table holds the movement.
        QSet<QString> w;
        QSqlQuery r = b->query(
            QStringLiteral("SELECT PaymentID FROM HY_CardChargePending ORDER BY PaymentID"));
        while (r.next())
            w.insert(chainText(r, 0));
        QSqlQuery s = b->query(
            QStringLiteral("SELECT CardOpLsh FROM HY_CardPostingPending ORDER BY CardOpLsh"));
        while (s.next())
            w.insert(chainText(s, 0));
        pending << w;
    }

    // The head office's charges of the day, each in the books of the branch it names, for
    // the money that branch took; and each branch's card payment charged under its code.
    {
        InvariantResult r;
        r.name = QStringLiteral("chain: each branch's card payments = the head office's "
                                "charges of that branch");
        // A charge that was reversed and its reversal both drop out: with A17 and A17R in the
        // ledger, the first NOT EXISTS removes A17 and the second A17R. This statement is run as
        // it stands.
        r.sql =
            QStringLiteral(
                "SELECT CardOpLsh, HotelID, CardTypeID, CardCode, CardValue FROM HY_CardValueOpLog "
                "X "
                "WHERE OpTypeFlag = 'XF' AND CheckoutDate = '%1' AND NOT EXISTS (SELECT 1 FROM "
                "HY_CardValueOpLog R WHERE R.CardOpLsh = X.CardOpLsh || 'R') AND NOT EXISTS "
                "(SELECT 1 FROM HY_CardValueOpLog B WHERE X.CardOpLsh = B.CardOpLsh || 'R') ORDER "
                "BY CardOpLsh")
                .arg(dayText);
        // The charges seen per branch, needed for the way back from payments to charges.
        QList<QSet<QString>> charged(branches.size());
        QSqlQuery q = ho.query(r.sql);
        while (q.next()) {
            ++r.checked;
            const QString key = chainText(q, 0), hotel = chainText(q, 1), kind = chainText(q, 2);
            // The position of the code gives the branch's index into the lists; -1 means a charge
            // that belongs to no branch of this chain.
            const int k = int(hotelIds.indexOf(hotel));
            if (k < 0) {
                r.offends << QStringLiteral("charge %1 of %2 %3 names branch '%4', not one of "
                                            "the chain's")
                                 .arg(key, kind, chainText(q, 3), hotel);
                continue;
            }
            // Noted before the checks below, so a charge that fails one of them is not reported a
            // second time as a missing charge.
            charged[k].insert(key);
            // Still pending at the branch: its books are not compared here, and the key is
            // reported once in the pending loop below.
            if (pending[k].contains(key))
                continue;
            const auto it = paid[k].constFind(key);
            if (it == paid[k].cend()) {
                // Only helps the reader of the report: a charge filed under the wrong branch is
                // told apart from one whose payment is nowhere.
                QString elsewhere;
                for (int j = 0; j < branches.size(); ++j)
                    if (j != k && paid[j].contains(key))
                        elsewhere =
                            QStringLiteral(" (it is in the books of branch %1)").arg(hotelIds[j]);
                r.offends << QStringLiteral("charge %1 of %2 %3 (branch %4): no payment row in "
                                            "its branch's books%5")
                                 .arg(key, kind, chainText(q, 3), hotel, elsewhere);
                continue;
            }
            // The ledger holds a charge as a negative value, so -80 becomes 80 before it meets the
            // payment row. Only IdCard is compared, as the others carry the -1 mark.
            const Money charge = Money() - chainMoney(q.value(4));
            if (kind == u"IdCard" && *it != charge)
                r.offends << QStringLiteral("charge %1 of card %2 (branch %3): the card gave %4, "
                                            "the branch's payment row %5")
                                 .arg(key, chainText(q, 3), hotel, charge.toString(),
                                      it->toString());
        }
        // The way back: each card payment needs a charge under its own branch's code. The payments
        // add to checked as well, so 10 charges matched by 10 payments count as 20. A payment both
        // uncharged and pending gives two offences.
        for (int k = 0; k < branches.size(); ++k) {
            r.checked += int(paid[k].size());
            for (auto it = paid[k].cbegin(); it != paid[k].cend(); ++it)
                if (!charged[k].contains(it.key()))
                    r.offends << QStringLiteral("card payment %1 of branch %2 has no charge of "
                                                "that branch at the head office")
                                     .arg(it.key(), hotelIds[k]);
            for (const QString& key : std::as_const(pending[k]))
                r.offends << QStringLiteral("card movement %1 of branch %2 still pending at "
                                            "closing")
                                 .arg(key, hotelIds[k]);
        }
        out << r;
    }

    // Keys: the ledger's, every branch's own code (in the register, on its settings row), and
    // the day's payment keys, which the branches hand the head office as its ledger's.
    {
        InvariantResult r;
        r.name = QStringLiteral("chain: every key unique across the chain");
        // Text for the report only: it joins several statements with notes on where they run, and
        // is never executed. The queries below do the work, so a change to them must be repeated
        // here.
        r.sql =
            QStringLiteral(
                "SELECT CardOpLsh, COUNT(*) FROM HY_CardValueOpLog GROUP BY CardOpLsh HAVING "
                "COUNT(*) > 1; SELECT HotelID FROM HR_Corp; SELECT HotelID FROM Sys_System (each "
                "branch); SELECT CheckOutDetailID FROM CY_CheckOutDetail WHERE CheckDate = '%1' "
                "(each branch)")
                .arg(dayText);
        QSqlQuery twice = ho.query(QStringLiteral(
            "SELECT CardOpLsh, COUNT(*) FROM HY_CardValueOpLog GROUP BY CardOpLsh HAVING "
            "COUNT(*) > 1 ORDER BY CardOpLsh"));
        while (twice.next())
            r.offends << QStringLiteral("ledger key %1 on %2 rows")
                             .arg(chainText(twice, 0), chainText(twice, 1));
        QSet<QString> registered;
        QSqlQuery reg = ho.query(QStringLiteral("SELECT HotelID FROM HR_Corp ORDER BY HotelID"));
        while (reg.next())
            registered.insert(chainText(reg, 0));
        // With a code given twice, indexOf above finds only the first of the two branches, and the
        // second's charges would be looked for in the wrong books.
        if (chain.size() != hotelIds.size())
            r.offends << QStringLiteral("branch codes given twice: %1")
                             .arg(hotelIds.join(QStringLiteral(", ")));
        // Payment key to the code of the branch that was last seen with it.
        QHash<QString, QString> paymentOwner;
        for (int k = 0; k < branches.size(); ++k) {
            // The branch's own idea of its code; it must agree with the code the caller gave for
            // this position.
            const QString own =
                branches[k]->scalar(QStringLiteral("SELECT HotelID FROM Sys_System")).toString();
            if (own.trimmed() != hotelIds[k])
                r.offends << QStringLiteral("branch %1's settings row names branch %2")
                                 .arg(hotelIds[k], own);
            if (!registered.contains(hotelIds[k]))
                r.offends << QStringLiteral("branch %1 is not in the head office's register")
                                 .arg(hotelIds[k]);
            QSqlQuery p = branches[k]->query(
                QStringLiteral("SELECT CheckOutDetailID FROM CY_CheckOutDetail WHERE CheckDate = "
                               ":day ORDER BY CheckOutDetailID"),
                {{QStringLiteral("day"), dayText}});
            while (p.next()) {
                ++r.checked;
                const QString key = chainText(p, 0);
                const auto seen = paymentOwner.constFind(key);
                // A key met again within the same branch is passed over; only two different
                // branches sharing one is an offence here.
                if (seen != paymentOwner.cend() && *seen != hotelIds[k])
                    r.offends << QStringLiteral("payment key %1 at branches %2 and %3")
                                     .arg(key, *seen, hotelIds[k]);
                // Comes after the comparison, since it overwrites the owner just read. A key at
                // branches A, B and C is thus reported as A with B, then B with C.
                paymentOwner.insert(key, hotelIds[k]);
            }
        }
        out << r;
    }
    return out;
}

} // namespace korvane::venueday
