/*
 * Holds the day's stock, recipe consumption, customer credit and cash books against the records
 * they should add up from. readBooksOpening has to run before the day posts anything. It keeps the
 * stock quantities as they stand, but for cash accounts and credit customers it keeps only the gap
 * between balance and records. checkBooks takes that opening after the day, runs one SQL query per
 * rule and has a small function judge each row. Stock and cash are read from the branch database,
 * credit from the head office, and the same cash and credit queries serve both passes so that
 * their gaps can be compared.
 */
#include "StockInvariants.h"

#include "backoffice/warehouse/BillKind.h"
#include "db/Db.h"

#include <QSqlQuery>
#include <functional>

namespace korvane::venueday {

namespace {

// Brings amounts to the same four decimals before they are compared with ==. A sum can come back
// from SQLite as floating point, and 0.1 + 0.2 would otherwise differ from 0.3 in its last digits.
Money bookMoney(const QVariant& v)
{
    return Money::fromVariant(v).roundedTo(4);
}

// A NULL column reads as empty text here, so it equals no flag such as 'y'.
QString cell(const QSqlQuery& q, int i)
{
    return q.value(i).toString();
}

// The offends functions passed in below return an empty string for a row that holds and the text
// of the complaint for one that does not.
InvariantResult booksCheck(Db& db, const QString& name, const QString& sql, const Params& p,
                           const std::function<QString(const QSqlQuery&)>& offends)
{
    return runInvariant(db, name, sql, p, offends);
}

// The opening and the later check must build the key in the same order, goods first. The bar keeps
// pairs apart that would run together: 1 and 23 give 1|23, while 12 and 3 give 12|3.
QString stockKey(const QString& a, const QString& b)
{
    return a + u'|' + b;
}

// The bill kinds whose audit moves stock through the shared posting: the quantity each
// line moves out of the header's WarehouseID (negative: into it) and into InWarehouseID.
// The kinds with an audit of their own (branch transfers, head-office receipts) and those
// that move nothing are left out of the comparison on both sides.
struct PostingRules {
    QString types;      // 'CG', 'NL', ... for an IN (...) list
    QString fromAmount; // CASE over H.BillType: what the line adds to WarehouseID
    QString toTypes;    // kinds that also add to InWarehouseID
    QString toAmount;
};

// Turns the table of bill kinds into SQL text, so the check follows a change to a kind's posting
// without being edited. A Transfer kind with code X adds WHEN 'X' THEN -D.RealNumber to the first
// CASE and the positive form to the second. Each CASE needs at least one WHEN to be valid SQL, so
// there must be a kind that fills it.
PostingRules postingRules()
{
    using P = warehouse::BillKind::Posting;
    QStringList types, to, from, into;
    for (const warehouse::BillKind& k : warehouse::billKinds()) {
        // Skipped before the switch, so these codes reach none of the lists and their log rows are
        // not selected either.
        if (k.code == u"FDSQ" || k.code == u"FDBR" || k.code == u"FDBC")
            continue;
        const QString quoted = u'\'' + k.code + u'\'';
        switch (k.posting) {
        case P::In:
            from << QStringLiteral("WHEN %1 THEN D.RealNumber").arg(quoted);
            break;
        case P::Out:
            from << QStringLiteral("WHEN %1 THEN -D.RealNumber").arg(quoted);
            break;
        case P::Transfer:
            from << QStringLiteral("WHEN %1 THEN -D.RealNumber").arg(quoted);
            into << QStringLiteral("WHEN %1 THEN D.RealNumber").arg(quoted);
            to << quoted;
            break;
        // Moves out of one warehouse and into the other like a transfer, but the quantity is in
        // LinkNumber, so it needs WHEN branches of its own.
        case P::Replenish:
            from << QStringLiteral("WHEN %1 THEN -D.LinkNumber").arg(quoted);
            into << QStringLiteral("WHEN %1 THEN D.LinkNumber").arg(quoted);
            to << quoted;
            break;
        case P::None:
            // This continues the loop rather than leaving the switch, so the code is not added to
            // types below.
            continue;
        }
        types << quoted;
    }
    // The order is that of the struct's fields: types, fromAmount, toTypes, toAmount.
    return {types.join(u", "), QStringLiteral("CASE H.BillType %1 ELSE 0 END").arg(from.join(u' ')),
            to.join(u", "), QStringLiteral("CASE H.BillType %1 ELSE 0 END").arg(into.join(u' '))};
}

// Columns 1 and 2 are the customer's stored balances, 3 the logged charges, 4 and 5 the 'g' and
// 'y' rows of the check log. A check row is left out once its reversal exists, recognised by the
// same number with R appended: 17 no longer counts when 17R is in the value log. creditGap and
// checkBooks read these columns by position.
const char* const kCreditSql =
    "SELECT K.WldwID, K.GuazhangMoney, K.YFKMoney, (SELECT COALESCE(SUM(L.CardValue), 0) FROM "
    "HY_CardValueOpLog L WHERE L.CardCode = K.WldwID AND L.CardTypeID = 'GuaZhang'), (SELECT "
    "COALESCE(SUM(G.GzCheckMoney), 0) FROM HY_CardGzCheckLog G WHERE G.ChargeLsh = K.WldwID AND "
    "G.RowKind = 'g' AND NOT EXISTS (SELECT 1 FROM HY_CardValueOpLog R WHERE R.CardOpLsh = "
    "G.CardOpLsh || 'R')), (SELECT COALESCE(SUM(G.GzCheckMoney), 0) FROM HY_CardGzCheckLog G "
    "WHERE G.ChargeLsh = K.WldwID AND G.RowKind = 'y' AND NOT EXISTS (SELECT 1 FROM "
    "HY_CardValueOpLog R WHERE R.CardOpLsh = G.CardOpLsh || 'R')) FROM HY_QianYueKF K ORDER BY "
    "K.WldwID";

// Missing amounts count as 0 within a journal line, and an account without lines gets a sum of 0
// instead of NULL.
const char* const kCashSql =
    "SELECT A.AccountID, A.YeMoney, (SELECT COALESCE(SUM(COALESCE(B.MoneyIn, 0) - "
    "COALESCE(B.MoneyOut, 0)), 0) FROM CW_BookOfAccount B WHERE B.AccountID = A.AccountID) FROM "
    "CW_Account A ORDER BY A.AccountID";

// The 'g' sum is added to the charges, so a row that lowers the debt has to be negative: owed 300,
// charges 500 and 'g' rows of -200 leave a gap of 0.
CreditGap creditGap(const QSqlQuery& q)
{
    return {bookMoney(q.value(1)) - bookMoney(q.value(3)) - bookMoney(q.value(4)),
            bookMoney(q.value(2)) - bookMoney(q.value(5))};
}

} // namespace

// Stock is kept as a quantity because the day's log supplies the moves. Accounts and customers are
// kept as a gap because their queries sum the whole history, including what was booked before the
// day.
BooksOpening readBooksOpening(Db& branch, Db& ho, const QDate& day)
{
    BooksOpening o;
    o.day = day;
    QSqlQuery s = branch.query(QStringLiteral(
        "SELECT GoodsID, WarehouseID, RealNumber FROM CK_GoodsStockByWarehouse ORDER BY GoodsID, "
        "WarehouseID"));
    while (s.next())
        o.stock.insert(stockKey(s.value(0).toString(), s.value(1).toString()),
                       bookMoney(s.value(2)));
    QSqlQuery a = branch.query(QString::fromLatin1(kCashSql));
    while (a.next())
        o.accounts.insert(a.value(0).toString(), bookMoney(a.value(1)) - bookMoney(a.value(2)));
    QSqlQuery c = ho.query(QString::fromLatin1(kCreditSql));
    while (c.next())
        o.credit.insert(c.value(0).toString(), creditGap(c));
    return o;
}

// Runs after the day's postings with the opening read before them; results come back in the order
// the checks stand here.
QList<InvariantResult> checkBooks(Db& branch, Db& ho, const BooksOpening& opening)
{
    QList<InvariantResult> out;
    // Bound as text and matched for equality with the create, audit and checkout dates. A stock
    // move logged under another date changes the balance but not the day's sum, and so shows as a
    // difference.
    const Params day{{QStringLiteral("day"), opening.day.toString(QStringLiteral("yyyy-MM-dd"))}};

    const PostingRules rules = postingRules();
    // Log rows fill Logged and bill lines fill Billed, with 0 in the other column, so a move found
    // on one side alone still forms a group and is reported. UNION ALL matters, since UNION would
    // merge two identical lines into one. A transfer of 5 from A to B must be logged as -5 in A
    // and 5 in B.
    out << booksCheck(
        branch, QStringLiteral("audited warehouse bills = the stock moves their audits posted"),
        QStringLiteral(
            "SELECT X.GoodsID, X.WarehouseID, X.BillType, SUM(X.Logged), SUM(X.Billed) FROM "
            "(SELECT GoodsID, WarehouseID, BillType, RealNumber AS Logged, 0 AS Billed FROM "
            "CK_GoodsChangeLog WHERE CreateDate = :day AND BillType IN (%1) UNION ALL SELECT "
            "D.GoodsID, H.WarehouseID, H.BillType, 0, %2 FROM CK_GoodsChange H JOIN "
            "CK_GoodsChangeDetail D ON D.BillID = H.BillID WHERE H.isAudit = 'y' AND H.AuditDate = "
            ":day AND H.BillType IN (%1) UNION ALL SELECT D.GoodsID, H.InWarehouseID, H.BillType, "
            "0, %4 FROM CK_GoodsChange H JOIN CK_GoodsChangeDetail D ON D.BillID = H.BillID WHERE "
            "H.isAudit = 'y' AND H.AuditDate = :day AND H.BillType IN (%3)) X GROUP BY X.GoodsID, "
            "X.WarehouseID, X.BillType ORDER BY X.GoodsID, X.WarehouseID, X.BillType")
            .arg(rules.types, rules.fromAmount, rules.toTypes, rules.toAmount),
        day, [](const QSqlQuery& q) {
            const Money logged = bookMoney(q.value(3)), billed = bookMoney(q.value(4));
            if (logged == billed)
                return QString();
            return QStringLiteral("%1 in %2 by %3 bills: the audited lines move %4, the stock "
                                  "log %5")
                .arg(cell(q, 0), cell(q, 1), cell(q, 2), billed.toString(4), logged.toString(4));
        });

    out << booksCheck(
        branch, QStringLiteral("stock per goods and warehouse = opening + the day's moves"),
        QStringLiteral("SELECT S.GoodsID, S.WarehouseID, S.RealNumber, (SELECT "
                       "COALESCE(SUM(L.RealNumber), 0) FROM CK_GoodsChangeLog L WHERE "
                       "L.GoodsID = S.GoodsID AND L.WarehouseID = S.WarehouseID AND "
                       "L.CreateDate = :day) FROM CK_GoodsStockByWarehouse S ORDER BY "
                       "S.GoodsID, S.WarehouseID"),
        day, [&](const QSqlQuery& q) {
            // A stock row that did not exist at the opening has no key and starts from zero.
            const Money open = opening.stock.value(stockKey(cell(q, 0), cell(q, 1)));
            const Money stock = bookMoney(q.value(2)), moved = bookMoney(q.value(3));
            if (stock == open + moved)
                return QString();
            return QStringLiteral("%1 in %2: stock %3, opening %4 and the day's moves %5")
                .arg(cell(q, 0), cell(q, 1), stock.toString(4), open.toString(4),
                     moved.toString(4));
        });

    // The EXISTS keeps dishes without a recipe out of the result. A returned line whose flag is
    // anything but 'y', NULL included, is a complaint.
    out << booksCheck(
        branch, QStringLiteral("every settled line with a recipe is consumed"),
        QStringLiteral("SELECT L.BuyItemLsh, L.KTSN, L.DishSN, L.isCpbAudit FROM CY_BuyDish "
                       "L WHERE L.isCanCleft = 'y' AND L.isCheckOut = 'y' AND L.isCancel = "
                       "'n' AND L.CheckoutDate = :day AND EXISTS (SELECT 1 FROM "
                       "CY_DishDatum D WHERE D.ItemID = L.DishSN AND D.ItemTypeFlag = "
                       "L.DishTypeFlag) ORDER BY L.BuyItemLsh"),
        day, [](const QSqlQuery& q) {
            if (cell(q, 3) == u"y")
                return QString();
            return QStringLiteral("line %1 of bill %2 (%3) settled, its recipe not taken "
                                  "out of stock")
                .arg(cell(q, 0), cell(q, 1), cell(q, 2));
        });

    // Each consumed line's goods once: the consumption rows of the day against the recipes
    // of the lines marked consumed. A recipe quantity is rounded to the stock's four
    // decimals per line, so the sums may part by that much a line.
    out << booksCheck(
        branch, QStringLiteral("recipe consumption = the consumed lines' recipes, once"),
        QStringLiteral(
            "SELECT X.GoodsID, X.WarehouseID, SUM(X.Logged), SUM(X.Used), SUM(X.Lines) FROM "
            "(SELECT GoodsID, WarehouseID, OutNumber - InNumber AS Logged, 0 AS Used, 0 AS Lines "
            "FROM CK_GoodsChangeLog WHERE BillType = 'CPBHS' AND CreateDate = :day UNION ALL "
            "SELECT D.GoodsID, L.ProducePartID, 0, L.Number * D.MatchNum / ((1 - G.WasteRate) * "
            "T.TransformNumber), 1 FROM CY_BuyDish L JOIN CY_DishDatum D ON D.ItemID = L.DishSN "
            "AND D.ItemTypeFlag = L.DishTypeFlag JOIN Sys_UnitTransform T ON T.KeyID = D.KeyID "
            "JOIN CK_Goods G ON G.GoodsID = D.GoodsID WHERE L.isCanCleft = 'y' AND L.isCheckOut "
            "= 'y' AND L.isCancel = 'n' AND L.isCpbAudit = 'y' AND L.CheckoutDate = :day) X "
            "GROUP BY X.GoodsID, X.WarehouseID ORDER BY X.GoodsID, X.WarehouseID"),
        day, [](const QSqlQuery& q) {
            const Money logged = bookMoney(q.value(2)), used = bookMoney(q.value(3));
            // Lines counts the recipe rows in the group, so three rows allow four units of
            // difference, and a group with log rows alone allows one.
            const Money slack = Money::fromUnits(1) * (q.value(4).toLongLong() + 1);
            const Money gap = logged - used;
            // Tested in both directions, as too little taken out is as wrong as too much.
            if (gap <= slack && -gap <= slack)
                return QString();
            return QStringLiteral("%1 from %2: %3 taken out for recipes, the consumed lines' "
                                  "recipes need %4")
                .arg(cell(q, 0), cell(q, 1), logged.toString(4), used.toString(4));
        });

    // The opening's gap is read from the same query over the opening books: a customer the
    // day never touched keeps it, one the day made starts at none.
    const QMap<QString, CreditGap>& creditOpen = opening.credit;
    // No day is bound: the query covers the customer's whole history.
    out << booksCheck(
        ho, QStringLiteral("credit customer: owed = charges - receipts, prepayment = advances"),
        QString::fromLatin1(kCreditSql), {}, [&](const QSqlQuery& q) {
            const CreditGap was = creditOpen.value(cell(q, 0));
            const CreditGap now = creditGap(q);
            // A negative prepayment is reported even when both gaps are unchanged.
            if (now.owed == was.owed && now.prepayment == was.prepayment &&
                bookMoney(q.value(2)) >= Money())
                return QString();
            // The opening gap is added back to the records, so the two figures of each pair in the
            // message are equal when that part of the rule holds.
            return QStringLiteral("customer %1: owes %2, its charges and receipts %3; "
                                  "prepayment %4, its advances %5")
                .arg(cell(q, 0), bookMoney(q.value(1)).toString(),
                     (bookMoney(q.value(3)) + bookMoney(q.value(4)) + was.owed).toString(),
                     bookMoney(q.value(2)).toString(),
                     (bookMoney(q.value(5)) + was.prepayment).toString());
        });

    out << booksCheck(
        branch, QStringLiteral("cash account balance = its journal"), QString::fromLatin1(kCashSql),
        {}, [&](const QSqlQuery& q) {
            // An account created during the day has no opening entry, so its balance must equal
            // its journal exactly.
            const Money was = opening.accounts.value(cell(q, 0));
            const Money balance = bookMoney(q.value(1)), journal = bookMoney(q.value(2));
            // With a balance of 1000 and a journal of 800 at the opening, the gap is 200; after 50
            // more is taken in, 1050 - 850 must still give 200.
            if (balance - journal == was)
                return QString();
            return QStringLiteral("account %1: balance %2, the journal's lines come to "
                                  "%3 on an opening of %4")
                .arg(cell(q, 0), balance.toString(), (journal + was).toString(), was.toString());
        });
    return out;
}

} // namespace korvane::venueday
