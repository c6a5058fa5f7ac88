/*
 * Recounts one business day's money from the stored payment, card, bill and ticket rows and
 * reports where a row or a shift sheet disagrees. The plain checks hand one query and a row test
 * to runCheck. The shift checks sum the payments with paymentsByShift, build the sheets through
 * ChangeClassLogic or ShiftTakingsLogic, and let compareKinds set the two side by side. The shift
 * lists are read first, because the row tests and the sheet loops both depend on them. A mismatch
 * does not stop the run: it becomes a line of text in an InvariantResult.
 */
#include "MoneyInvariants.h"

#include "db/Dataset.h"
#include "db/Db.h"
#include "frontdesk/deskaudit/ChangeClassLogic.h"
#include "ticketdesk/tickets/ShiftTakingsLogic.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <functional>

namespace korvane::venueday {

namespace {

using Row = QSqlQuery;

// Amounts, exchange rates and the refund check's quantities go through here, so that both sides of
// a comparison are Money.
Money amountOf(const QVariant& v)
{
    return Money::fromVariant(v);
}

QString cellText(const Row& q, int i)
{
    return q.value(i).toString();
}

// Produces readable SQL for a result's `sql` field only; the queries themselves run with their
// parameters bound.
QString boundSql(const QString& sql, const Params& p)
{
    QString s = sql;
    // The replacement is plain text and hits each occurrence of the name, so no parameter name may
    // be the beginning of another one in the same statement: with both "m" and "mode", replacing
    // :m would also eat the start of :mode.
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        s.replace(u':' + it.key(), u'\'' + it.value().toString() + u'\'');
    return s;
}

// `offends` judges one row: it returns an empty string for a row in order and the message to
// report for one that is not.
InvariantResult runCheck(Db& db, const QString& name, const QString& sql, const Params& p,
                         const std::function<QString(const Row&)>& offends)
{
    return runInvariant(db, name, sql, p, offends);
}

// A stored rate of 0 is read as 1 by every sheet.
Money storedRate(const QVariant& v)
{
    // Reading 0 as 1 here keeps the recount in step with the sheets; multiplying by the stored 0
    // would make the payment vanish from the sum.
    const Money r = amountOf(v);
    return r.isZero() ? Money::fromInt(1) : r;
}

// Names are trimmed on the way out, so whatever is looked up in this list or joined with it into a
// key has to be trimmed as well.
QStringList shiftsOf(Db& branch, const QString& module)
{
    QStringList out;
    QSqlQuery q = branch.query(QStringLiteral("SELECT BanCiName FROM Sys_BanCi WHERE MokuanID = "
                                              ":m ORDER BY ShowOrder, BanCiID"),
                               {{QStringLiteral("m"), module}});
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

// The day's payment rows of a module in base money, keyed "shift|kind" (and the computer
// first when by computer), each row converted with its own rate.
QMap<QString, Money> paymentsByShift(Db& branch, const Params& p, bool byComputer,
                                     const QString& sql)
{
    // The SQL passed in must select shift, kind, rate, summed money and computer in that order, as
    // the columns are read by position.
    QMap<QString, Money> out;
    QSqlQuery q = branch.query(sql, p);
    while (q.next()) {
        // Without the computer in the key, the groups of several computers fall together under one
        // "shift|kind" entry. The kind is not trimmed, unlike the shift and the computer.
        const QString key = (byComputer ? q.value(4).toString().trimmed() + u'|' : QString()) +
                            q.value(0).toString().trimmed() + u'|' + q.value(1).toString();
        // Several groups can share a key because the SQL also groups by rate and computer, hence
        // the addition. Converting before adding matters: 100 at 0.90 and 100 at 0.80 give 90 + 80
        // = 170, which no single rate applied afterwards to a mixed sum could be relied on to
        // give.
        out[key] += amountOf(q.value(3)).times(storedRate(q.value(2)));
    }
    return out;
}

// Compares a sheet's kinds with the rows' sums under `prefix` ("shift|" or "pc|shift|").
void compareKinds(InvariantResult& r, const QString& what, const QString& prefix,
                  const QList<HandoverKind>& kinds, const QMap<QString, Money>& rows)
{
    // Keys the sheet has shown, so that the second loop reports only what the sheet left out.
    QSet<QString> seen;
    for (const HandoverKind& k : kinds) {
        const QString key = prefix + k.checkTypeId;
        seen.insert(key);
        ++r.checked;
        // A kind without rows reads as a default Money, so a sheet line of zero with no payments
        // behind it passes, while a line with money and no payments is reported.
        if (k.rmbMoney != rows.value(key))
            r.offends << QStringLiteral("%1, %2: the sheet %3, the rows %4")
                             .arg(what, k.checkTypeId, k.rmbMoney.toString(),
                                  rows.value(key).toString());
    }
    // The opposite direction: money in the rows that the sheet does not list. The prefix ends in
    // '|', so shift "A" does not pick up the keys of a shift "AB". Sums of zero are let through,
    // as a payment and its reversal may cancel out.
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (it.key().startsWith(prefix) && !seen.contains(it.key()) && !it.value().isZero())
            r.offends << QStringLiteral("%1, %2: not on the sheet, the rows %3")
                             .arg(what, it.key().mid(prefix.size()), it.value().toString());
}

} // namespace

// `branch` supplies the payments, bills, tickets and shifts; `ho` supplies the card ledger, which
// is narrowed to in.hotelId. The results come back in the order the checks are written.
QList<InvariantResult> checkMoneyInvariants(Db& branch, Db& ho, const InvariantInputs& in)
{
    QList<InvariantResult> out;
    // The day is compared as text throughout, in the SQL and in the filters given to the sheet
    // logic, so this one spelling has to match the one stored in the date columns.
    const QString dayText = in.day.toString(QStringLiteral("yyyy-MM-dd"));
    const Params day{{QStringLiteral("day"), dayText}};
    const QStringList desk = shiftsOf(branch, QStringLiteral("SN")),
                      office = shiftsOf(branch, QStringLiteral("JSF"));
    // Decides whether a shift name belongs to its module: JSF rows are held against the ticket
    // office's shifts, and modules other than JSF and Bam against the front desk's.
    auto shiftOk = [&](const QString& module, const QString& shift) {
        // The back office (credit receipts) books by business date alone: it has no shifts.
        if (module == u"Bam")
            return true;
        // A blank shift is refused before the lookup, so an unnamed entry in the shift table could
        // not make it pass.
        const QString s = shift.trimmed();
        return !s.isEmpty() && (module == u"JSF" ? office : desk).contains(s);
    };

    // ---- every money row on its business day and one of its desk's shifts
    // Rows of the day: paid by the calendar on the day or booked on it; a row booked on
    // another day than its calendar's is fine only just after midnight.
    out << runCheck(
        branch, QStringLiteral("every payment row carries its business date and shift"),
        QStringLiteral("SELECT CheckOutDetailID, MokuanID, CheckDate, RiceMarketName, "
                       "CheckoutTime FROM CY_CheckOutDetail WHERE CheckDate = :day OR "
                       "CheckoutTime LIKE :like OR COALESCE(CheckDate, '') = '' ORDER BY "
                       "CheckOutDetailID"),
        {{QStringLiteral("day"), dayText}, {QStringLiteral("like"), dayText + u'%'}},
        [&](const Row& q) {
            // The query also fetches rows of any day whose business date is empty, since such a
            // row would belong to no day's check otherwise. A blank date or a shift unknown to the
            // module is enough to report the payment.
            const QString module = cellText(q, 1), date = cellText(q, 2), shift = cellText(q, 3);
            if (date.trimmed().isEmpty() || !shiftOk(module, shift))
                return QStringLiteral("payment %1 (%2, paid %3): business day '%4', "
                                      "shift '%5'")
                    .arg(cellText(q, 0), module, cellText(q, 4), date, shift);
            return QString();
        });
    // The same test on the head office's card ledger, for rows booked on the day or created on it.
    // Looking at both dates brings in a row of the day whose business date was left empty.
    out << runCheck(
        ho, QStringLiteral("every card money row carries its business date and shift"),
        QStringLiteral("SELECT CardOpLsh, MokuanID, CheckoutDate, BanCiName, CreateDate, "
                       "OpTypeFlag, CardTypeID FROM HY_CardValueOpLog WHERE HotelID = "
                       ":hotel AND OpTypeFlag IN ('CZ', 'ZZ') AND (CheckoutDate = :day OR "
                       "CreateDate = :day) ORDER BY CardOpLsh"),
        {{QStringLiteral("day"), dayText}, {QStringLiteral("hotel"), in.hotelId}},
        [&](const Row& q) {
            const QString date = cellText(q, 2), shift = cellText(q, 3);
            if (date.trimmed().isEmpty() || !shiftOk(cellText(q, 1), shift))
                return QStringLiteral("%1 %2 row %3 of %4: business day '%5', shift '%6'")
                    .arg(cellText(q, 6), cellText(q, 5), cellText(q, 0), cellText(q, 4), date,
                         shift);
            return QString();
        });

    // ---- each row converted once: its rate is its kind's
    {
        // The kinds' current rates, read once from the branch and used for both checks below,
        // including the top-ups that are stored at the head office.
        QMap<QString, Money> rates;
        QSqlQuery k = branch.query(QStringLiteral(
            "SELECT CheckTypeID, ToRmbRate FROM CW_CheckoutType ORDER BY CheckTypeID"));
        while (k.next())
            rates.insert(k.value(0).toString(), storedRate(k.value(1)));
        out << runCheck(
            branch, QStringLiteral("every payment row at its kind's rate"),
            QStringLiteral("SELECT CheckOutDetailID, CheckTypeID, ToRmbRate, RealMoney FROM "
                           "CY_CheckOutDetail WHERE CheckDate = :day ORDER BY "
                           "CheckOutDetailID"),
            day, [&](const Row& q) {
                // Both sides go through storedRate, so a row stored with 0 agrees with a kind
                // stored with 1. A kind missing from the table counts as rate 1, and a row of that
                // kind with another rate is therefore reported.
                const Money rate = storedRate(q.value(2));
                const Money kind = rates.value(cellText(q, 1), Money::fromInt(1));
                if (rate != kind)
                    return QStringLiteral("payment %1: %2 %3 at rate %4, the kind's %5")
                        .arg(cellText(q, 0), cellText(q, 1), amountOf(q.value(3)).toString(),
                             rate.toString(4), kind.toString(4));
                return QString();
            });
        // Credits made from points are left out through :points, so only the other payment kinds
        // have their rate compared.
        out << runCheck(
            ho, QStringLiteral("every top-up at its payment kind's rate"),
            QStringLiteral("SELECT CardOpLsh, CheckTypeID, ToRmbRate FROM HY_CardValueOpLog "
                           "WHERE HotelID = :hotel AND OpTypeFlag = 'CZ' AND CheckoutDate "
                           "= :day AND CheckTypeID <> :points ORDER BY CardOpLsh"),
            {{QStringLiteral("day"), dayText},
             {QStringLiteral("hotel"), in.hotelId},
             {QStringLiteral("points"), QLatin1String(kPointsCreditKind)}},
            [&](const Row& q) {
                const Money rate = storedRate(q.value(2));
                const Money kind = rates.value(cellText(q, 1), Money::fromInt(1));
                if (rate != kind)
                    return QStringLiteral("top-up %1: %2 at rate %3, the kind's %4")
                        .arg(cellText(q, 0), cellText(q, 1), rate.toString(4), kind.toString(4));
                return QString();
            });
    }

    // ---- the shift sheets against the rows of their shift
    const QString paymentSql = QStringLiteral(
        "SELECT RiceMarketName, CheckTypeID, ToRmbRate, SUM(RealMoney), CurPosName FROM "
        "CY_CheckOutDetail WHERE CheckDate = :day AND MokuanID = :m GROUP BY RiceMarketName, "
        "CheckTypeID, ToRmbRate, CurPosName ORDER BY RiceMarketName, CheckTypeID");
    {
        // The front desk's handover: payments and the branch's top-ups, per shift.
        const Params p{{QStringLiteral("day"), dayText},
                       {QStringLiteral("m"), QStringLiteral("SN")}};
        // Computers are merged here, because the handover covers a whole shift whichever computer
        // took the payment.
        const QMap<QString, Money> rows = paymentsByShift(branch, p, false, paymentSql);
        InvariantResult r;
        r.name = QStringLiteral("each shift's handover = the shift's payments and top-ups, "
                                "kind by kind");
        r.sql = boundSql(paymentSql, p);
        // Top-ups in base money by trimmed shift name, with both card types added together, as the
        // sheet's top-ups are compared in one sum per shift.
        QMap<QString, Money> topUps;
        // The money counted depends on the card type: for IdCard it is CardValue less ZsCardValue,
        // for JiCiCard it is ZsCardValue itself. An IdCard row with 600 and 100 thus counts as
        // 500. The rate is part of the grouping so that each group can still be converted with its
        // own.
        const QString topUpSql = QStringLiteral(
            "SELECT BanCiName, CardTypeID, ToRmbRate, SUM(CASE WHEN CardTypeID = 'IdCard' THEN "
            "CardValue - ZsCardValue ELSE ZsCardValue END) FROM HY_CardValueOpLog WHERE "
            "CheckoutDate = :day AND HotelID = :hotel AND MokuanID = 'SN' AND OpTypeFlag = 'CZ' "
            "AND CardTypeID IN ('IdCard', 'JiCiCard') AND CheckTypeID <> :points GROUP BY "
            "BanCiName, CardTypeID, ToRmbRate ORDER BY BanCiName, CardTypeID");
        const Params tp{{QStringLiteral("day"), dayText},
                        {QStringLiteral("hotel"), in.hotelId},
                        {QStringLiteral("points"), QLatin1String(kPointsCreditKind)}};
        // The result shows both statements, since its expected figures come from two databases.
        r.sql += QStringLiteral("; ") + boundSql(topUpSql, tp);
        {
            QSqlQuery q = ho.query(topUpSql, tp);
            while (q.next())
                // Stored-value rows are in yuan already; count cards' money is not.
                topUps[q.value(0).toString().trimmed()] +=
                    q.value(1).toString() == u"IdCard"
                        ? amountOf(q.value(3))
                        : amountOf(q.value(3)).times(storedRate(q.value(2)));
        }
        // Grand totals of the two sides. The rows' total takes in payments and top-ups under any
        // shift name, the sheets' total only those the desk's shifts show.
        Money sheetsTotal, rowsTotal;
        for (const Money& m : rows)
            rowsTotal += m;
        for (const Money& m : topUps)
            rowsTotal += m;
        for (const QString& shift : desk) {
            // New datasets for each shift keep one sheet's rows from reaching the next. They are
            // declared before the logic that is given them, so they are destroyed after it.
            Dataset a(&branch), b(&ho), c(&ho), head(&branch), detail(&branch), vars(&branch);
            ChangeClassLogic logic(branch, &ho, in.hotelId, a, b, c, head, detail, vars);
            // This is the logic class of the handover itself, so the check tests the figures it
            // produces and not a second copy of its rules.
            const HandoverSheet sheet = logic.buildSheet({dayText, shift, QString()});
            // An unread head office is reported by itself, and the comparisons still run. A top-up
            // difference for the same shift may then follow from this and should be read together
            // with it.
            if (!sheet.headOfficeRead)
                r.offends << QStringLiteral("shift %1: the handover could not read the head "
                                            "office")
                                 .arg(shift);
            // Only the payments are compared kind by kind; top-ups follow below as one sum per
            // shift.
            compareKinds(r, QStringLiteral("shift %1").arg(shift), shift + u'|', sheet.kinds, rows);
            Money sheetTopUps;
            for (const HandoverTopUp& u : sheet.topUps)
                sheetTopUps += u.rmbMoney;
            ++r.checked;
            // A shift without top-ups has no entry in the map and reads as zero, so an empty sheet
            // agrees with it.
            if (sheetTopUps != topUps.value(shift))
                r.offends << QStringLiteral("shift %1: top-ups on the sheet %2, in the ledger %3")
                                 .arg(shift, sheetTopUps.toString(),
                                      topUps.value(shift).toString());
            // The sheet's total must include its top-ups, because the total it is held against
            // does.
            sheetsTotal += sheet.total;
        }
        // What no shift's sheet shows: rows on no shift of the desk.
        if (sheetsTotal != rowsTotal)
            r.offends << QStringLiteral("the shifts' sheets add up to %1, the day's rows to %2")
                             .arg(sheetsTotal.toString(), rowsTotal.toString());
        out << r;
    }
    {
        // The ticket office's shift takings (commissions aside) and each counter
        // computer's shift report.
        struct Desk {
            // One pass of the loop below: the module whose payments are read, the wording for the
            // report, whether sheets are per computer, and the shifts to build. `shifts` points at
            // the lists above, which outlive it.
            QString module, name;
            bool byComputer;
            const QStringList* shifts;
        };
        const Desk desks[] = {
            {QStringLiteral("JSF"), QStringLiteral("the ticket office's shift takings"), false,
             &office},
            {QStringLiteral("SN"), QStringLiteral("each computer's shift report"), true, &desk},
        };
        for (const Desk& d : desks) {
            const Params p{{QStringLiteral("day"), dayText}, {QStringLiteral("m"), d.module}};
            const QMap<QString, Money> rows = paymentsByShift(branch, p, d.byComputer, paymentSql);
            InvariantResult r;
            r.name = d.name + QStringLiteral(" = the shift's payments, kind by kind");
            r.sql = boundSql(paymentSql, p);
            // One empty name makes the loop run once per shift with no computer set, which is what
            // the ticket office needs.
            QStringList computers{QString()};
            if (d.byComputer) {
                computers.clear();
                for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
                    // The computer is the key's first part. Taking the names from the day's rows
                    // means that no computer's payments are skipped here, whether or not it is a
                    // known counter.
                    const QString pc = it.key().section(u'|', 0, 0);
                    if (!computers.contains(pc))
                        computers << pc;
                }
            }
            Money sheetsTotal, rowsTotal;
            // Payments only: unlike the handover, these reports are compared without card top-ups.
            for (const Money& m : rows)
                rowsTotal += m;
            for (const QString& pc : computers) {
                for (const QString& shift : *d.shifts) {
                    Dataset a(&branch), detail(&branch), vars(&branch);
                    ShiftTakingsLogic logic(branch, a, detail, vars);
                    ShiftTakingsFilter f;
                    f.module = d.module;
                    f.day = dayText;
                    f.shift = shift;
                    f.posName = pc;
                    const ShiftTakings t = logic.build(f);
                    // Has to be built exactly as paymentsByShift builds its keys, computer first
                    // when there is one; otherwise each kind would read as zero and be reported.
                    const QString prefix = (d.byComputer ? pc + u'|' : QString()) + shift + u'|';
                    compareKinds(r,
                                 d.byComputer ? QStringLiteral("%1, shift %2").arg(pc, shift)
                                              : QStringLiteral("shift %1").arg(shift),
                                 prefix, t.kinds, rows);
                    sheetsTotal += t.takings;
                }
            }
            // Catches what the comparison by shift cannot see. With sheets of 900 and rows of 950,
            // 50 may sit under a blank or unknown shift name, for which no sheet was built.
            if (sheetsTotal != rowsTotal)
                r.offends << QStringLiteral("the shifts' sheets add up to %1, the day's rows to %2")
                                 .arg(sheetsTotal.toString(), rowsTotal.toString());
            out << r;
        }
    }

    {
        // Each counter's shift report (收银交班) narrowed to its own computer, as its
        // cashier prints it at the end of a shift.
        const Params p{{QStringLiteral("day"), dayText},
                       {QStringLiteral("m"), QStringLiteral("SN")}};
        // Keyed by computer, shift and kind, so each counter is held against its own payments
        // alone.
        const QMap<QString, Money> rows = paymentsByShift(branch, p, true, paymentSql);
        InvariantResult r;
        r.name = QStringLiteral("each counter's shift report = the shift's payments there, kind "
                                "by kind");
        r.sql = boundSql(paymentSql, p);
        // The counters come from the inputs and not from the rows, so one that took nothing is
        // checked too: its report must then show no money for any kind.
        for (const QString& pc : in.counterStations) {
            for (const QString& shift : desk) {
                Dataset a(&branch), detail(&branch), vars(&branch);
                ShiftTakingsLogic logic(branch, a, detail, vars);
                ShiftTakingsFilter f;
                f.module = QStringLiteral("SN");
                f.day = dayText;
                f.shift = shift;
                f.posName = pc;
                compareKinds(r, QStringLiteral("counter %1, shift %2").arg(pc, shift),
                             pc + u'|' + shift + u'|', logic.build(f).kinds, rows);
            }
        }
        // No grand total is compared here, as other computers of the same module may have taken
        // payments as well.
        out << r;
    }

    // ---- settled bills
    out << runCheck(
        branch, QStringLiteral("no unsettled line on a settled bill"),
        QStringLiteral("SELECT H.CKSN, H.KTSN, L.BuyItemLsh, L.DishSN, L.isCheckOut FROM "
                       "CY_CheckOut H JOIN CY_BuyDish L ON L.KTSN = H.KTSN WHERE "
                       "H.isCheckOut = 'y' AND H.CheckoutDate = :day AND L.isCancel = 'n' "
                       "ORDER BY H.CKSN, L.BuyItemLsh"),
        day, [](const Row& q) {
            // The query returns settled lines as well as unsettled ones and leaves out cancelled
            // lines; the decision is made here, so one line left open is enough to report its
            // bill.
            if (cellText(q, 4) != u"y")
                return QStringLiteral("bill %1 (%2): line %3 (%4) not settled")
                    .arg(cellText(q, 0), cellText(q, 1), cellText(q, 2), cellText(q, 3));
            return QString();
        });
    // A line written after its bill's last settlement: the settlement never saw it (a
    // reopened bill settles again, and that settlement is the one that counts).
    out << runCheck(
        branch, QStringLiteral("no line of a settled bill changed after its settlement"),
        QStringLiteral("SELECT H.CKSN, H.KTSN, L.BuyItemLsh, L.BuyDishDate, "
                       "H.CheckoutDate, H.CheckoutTime, L.CheckoutDate, L.BuyDishTime, CASE WHEN "
                       "L.CurPosName = H.CurPosName THEN 1 ELSE 0 END FROM CY_CheckOut H "
                       "JOIN CY_BuyDish L ON L.KTSN = H.KTSN WHERE H.isCheckOut = 'y' AND "
                       "H.CheckoutDate = :day AND L.isCancel = 'n' AND L.isCheckOut = 'y' AND "
                       "COALESCE(H.CheckoutTime, "
                       "'') <> '' ORDER BY H.CKSN, L.BuyItemLsh"),
        day, [](const Row& q) {
            // Date and time are joined into one text and compared as text, which gives the order
            // in time only while both columns are written in the same fixed-width form.
            const QString settled = cellText(q, 4) + u' ' + cellText(q, 5);
            // A line without an order date has no usable moment, so it skips the time comparison
            // but not the date comparison.
            const QString written =
                cellText(q, 3).isEmpty() ? QString() : cellText(q, 3) + u' ' + cellText(q, 7);
            // Times compare on one station's clock only: each station keeps its own.
            const bool oneClock = q.value(8).toInt() == 1;
            // Two separate reasons to report: the line was written later than the settlement by
            // the same computer's clock, or it carries another settlement date than its bill. The
            // second needs no common clock, so it also holds for lines from other computers.
            if ((oneClock && !written.isEmpty() && written > settled) ||
                cellText(q, 6) != cellText(q, 4))
                return QStringLiteral("bill %1 (%2): line %3 written %4, settled on %5, "
                                      "the bill %6")
                    .arg(cellText(q, 0), cellText(q, 1), cellText(q, 2), written, cellText(q, 6),
                         settled);
            return QString();
        });

    // ---- door tickets
    out << runCheck(
        branch, QStringLiteral("every door ticket validated at most once"),
        QStringLiteral("SELECT RoomDetailSN, DishCardSn, COUNT(*), SUM(CASE WHEN IsSnack = "
                       "'y' THEN 1 ELSE 0 END), MIN(PersonNum), MIN(isCheckout) FROM "
                       "CY_OpenDisk WHERE MokuanID = 'JSF' AND DishCardSn IN ('TMMP', "
                       "'IDMP', 'YSMP') AND isCancel = 'n' AND OpenDate = :day GROUP BY "
                       "RoomDetailSN, DishCardSn ORDER BY DishCardSn, RoomDetailSN"),
        day, [](const Row& q) {
            // The two MIN columns bring up the worst row of a ticket: one row with 0 persons, or
            // one with 'n', which sorts before 'y', decides for the whole group. They count only
            // once somebody was let in, so a ticket still unused is not reported for them.
            const int rows = q.value(2).toInt(), validated = q.value(3).toInt();
            // An ID card may hold several tickets, each let in once.
            if (validated > rows ||
                (validated > 0 && (q.value(4).toInt() <= 0 || cellText(q, 5) != u"y")))
                return QStringLiteral("%1 ticket %2: %3 sold, %4 let in, persons %5")
                    .arg(cellText(q, 1), cellText(q, 0), cellText(q, 2), cellText(q, 3),
                         cellText(q, 4));
            return QString();
        });
    out << runCheck(
        branch, QStringLiteral("each ticket refund matches one sale"),
        QStringLiteral("SELECT DishSN, Price, SUM(CASE WHEN Number > 0 THEN Number ELSE 0 "
                       "END), SUM(CASE WHEN Number < 0 THEN -Number ELSE 0 END), "
                       "MAX(Number), MIN(Number) FROM CY_BuyDish WHERE MokuanID = 'JSF' "
                       "AND DishCardSn IN ('TMMP', 'IDMP', 'YSMP') AND isCancel = 'n' AND "
                       "BusinessDate = :day GROUP BY DishSN, Price ORDER BY DishSN, Price"),
        day, [](const Row& q) {
            // Refunds are lines with a negative Number, so MIN(Number) negated is the largest
            // single refund, and MAX(Number) is the largest single sale.
            const Money sold = amountOf(q.value(2)), back = amountOf(q.value(3)),
                        biggest = amountOf(q.value(4)), refund = -amountOf(q.value(5));
            // The sum alone is not enough. With sales of 3 and 2 and one refund of 4, the 4 stays
            // under the 5 sold, but no single sale was that large, so it is reported. The guard on
            // `back` keeps tickets without refunds out of that second test.
            if (back > sold || (back > Money() && refund > biggest))
                return QStringLiteral("ticket %1 at %2: %3 sold (one sale at most %4), "
                                      "%5 refunded (one refund %6)")
                    .arg(cellText(q, 0), amountOf(q.value(1)).toString(), sold.toString(),
                         biggest.toString(), back.toString(), refund.toString());
            return QString();
        });
    return out;
}

} // namespace korvane::venueday
