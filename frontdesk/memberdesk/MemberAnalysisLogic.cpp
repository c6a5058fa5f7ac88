/*
 * Builds the SQL of the member analyses as text plus named parameters, leaving the caller to open
 * it. The card tables name their columns differently, so a small table of column names lets one
 * select template serve them all, and the selects are joined by UNION. User input goes into the
 * parameters, while only fixed names and fragments go into the text. The bill query first resolves
 * a card to its keys on the head office, since the bills themselves are on the branch;
 * OpenBillLines then loads one bill's lines.
 */
#include "MemberAnalysisLogic.h"

#include "HeadOfficeReady.h"
#include "db/Dataset.h"

#include <QSqlQuery>
#include <QStringList>

namespace korvane::memberdesk {

namespace {

// One card table as the analyses read it.
struct CardTable {
    // These strings are pasted into the select as they stand, so an entry may be a column name or
    // an SQL literal such as 0 or ''.
    const char* table;
    const char* group;
    const char* face;   // CardName, or WldwID for credit customers
    const char* holder; // the holder's column
    const char* key;    // chip number or key
    const char* sex;    // credit customers keep no sex
    const char* value;  // the card value of the expiry list
};

const CardTable kIdCard{"HY_Member", "IdCard", "CardName", "MemberName", "MemberID", "Sex", "SumMoney"};
const CardTable kJiCiCard{"HY_JiCiCardDetail", "JiCiCard", "CardName", "ClientName", "CardCode", "Sex", "CanXfTimes"};
const CardTable kJiFenCard{"HY_JFAgioCardDetail", "JiFenCard", "CardName", "ClientName", "CardCode", "Sex", "0"};
// Credit customers have no separate face number, so WldwID serves as both face and key.
const CardTable kGuaZhang{"HY_QianYueKF", "GuaZhang", "WldwID", "UnitName", "WldwID", "''", "0"};

// A UNION needs the same columns in the same order from each select, so the optional ones depend
// on `expiry` alone and not on the table. The aliases give the differing columns common names for
// the grid and the ORDER BY.
QString selectOf(const CardTable& t, bool expiry, const QString& where)
{
    QString cols = QStringLiteral("CardTypeName, '%1' AS CardGroupID, %2 AS CardName, %3 AS ClientName, %4 AS Sex, "
                                  "Birthday AS BirthDay, ")
                       .arg(QLatin1String(t.group), QLatin1String(t.face), QLatin1String(t.holder),
                            QLatin1String(t.sex));
    if (expiry)
        cols += QStringLiteral("%1 AS CardValue, ").arg(QLatin1String(t.value));
    cols += QStringLiteral("Phone, JiFen, XFSumMoney, ");
    if (expiry)
        cols += QStringLiteral("EndDate, ");
    cols += QStringLiteral("CreateDate, AdviserName, PrvRealDate");
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(cols, QLatin1String(t.table), where);
}

// The conditions every select of the union shares, with the card number on the table's
// own columns.
QString conditions(const CardTable& t, const QStringList& shared, bool withCard)
{
    // For credit customers the face is the key itself, so the second comparison uses the name
    // instead. The test compares addresses, so `t` must refer to the constant and not to a copy.
    QStringList c = shared;
    if (withCard)
        c << QStringLiteral("(%1 = :card OR %2 = :card)")
                 .arg(QLatin1String(t.key),
                      QLatin1String(&t == &kGuaZhang ? "UnitName" : "CardName"));
    return c.isEmpty() ? QStringLiteral("1 = 1") : c.join(QStringLiteral(" AND "));
}

} // namespace

BuiltQuery BuildMemberQuery(const MemberQueryInput& in)
{
    const bool birthday = in.pageKey == u"BirthDay";
    if (!birthday && in.pageKey != u"EndDate")
        return {};
    BuiltQuery q;
    QStringList shared;
    // From 2024-03-05 to 2024-04-10 gives "03-05" and "04-10"; a birthday of 1990-03-20 yields
    // "03-20" and matches in spite of the year. A null birthday becomes an empty text and falls
    // outside.
    if (birthday && in.birthMode == 1) {
        // Month and day within one calendar year: "MM-DD" of the birthday between those of
        // the two dates, as text; a start after the end matches nothing.
        shared << QStringLiteral("(SUBSTR(COALESCE(Birthday, ''), 6, 5) BETWEEN :from AND :to)");
        q.params.insert(QStringLiteral("from"), in.from.toString(QStringLiteral("MM-dd")));
        q.params.insert(QStringLiteral("to"), in.to.toString(QStringLiteral("MM-dd")));
    } else {
        shared << (birthday ? QStringLiteral("(Birthday BETWEEN :from AND :to)")
                            : QStringLiteral("(EndDate BETWEEN :from AND :to)"));
        q.params.insert(QStringLiteral("from"), DateText(in.from));
        q.params.insert(QStringLiteral("to"), DateText(in.to));
    }
    if (!in.hotelId.isEmpty()) {
        shared << QStringLiteral("HotelID = :hotel");
        q.params.insert(QStringLiteral("hotel"), in.hotelId);
    }
    if (!in.cardTypeId.isEmpty()) {
        shared << QStringLiteral("CardTypeID = :ctype");
        q.params.insert(QStringLiteral("ctype"), in.cardTypeId);
    }
    if (birthday && (in.sex == u"男" || in.sex == u"女")) {
        // The column is left open because it differs by table; the loop below fills it in. For
        // credit customers it becomes '' = :sex, so choosing a sex leaves them out.
        shared << QStringLiteral("%1 = :sex");
        q.params.insert(QStringLiteral("sex"), in.sex);
    }
    const QString card = in.card.trimmed();
    if (!card.isEmpty())
        q.params.insert(QStringLiteral("card"), card);
    // The birthday list includes credit customers, the expiry list does not. A cardKind other than
    // 1 to 3 falls back to the three card tables.
    QList<const CardTable*> tables;
    if (birthday)
        tables = {&kIdCard, &kJiCiCard, &kJiFenCard, &kGuaZhang};
    else if (in.cardKind == 1)
        tables = {&kIdCard};
    else if (in.cardKind == 2)
        tables = {&kJiCiCard};
    else if (in.cardKind == 3)
        tables = {&kJiFenCard};
    else
        tables = {&kIdCard, &kJiCiCard, &kJiFenCard};
    QStringList selects;
    for (const CardTable* t : tables) {
        // Works on a copy, since the placeholder has to stay open in `shared` for the next table.
        QStringList own = shared;
        for (QString& c : own)
            if (c.contains(u"%1"))
                c = c.arg(QLatin1String(t->sex));
        selects << selectOf(*t, !birthday, conditions(*t, own, !card.isEmpty()));
    }
    // The columns after the group give the union a complete order.
    q.sql = selects.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY CardGroupID, CardName, ClientName");
    return q;
}

// Covers the current month up to today: on 2024-05-17 it runs from 2024-05-01 to 2024-05-17. It
// reads only the 充值卡 and 计次卡 tables, fewer than the dialog's 所有.
BuiltQuery DefaultExpiryQuery(const QDate& today)
{
    const QString where = QStringLiteral("EndDate BETWEEN :from AND :to");
    BuiltQuery q;
    q.sql = selectOf(kIdCard, true, where) + QStringLiteral(" UNION ") + selectOf(kJiCiCard, true, where) +
            QStringLiteral(" ORDER BY CardGroupID, CardName, ClientName");
    q.params = {{QStringLiteral("from"), DateText(QDate(today.year(), today.month(), 1))},
                {QStringLiteral("to"), DateText(today)}};
    return q;
}

BuiltQuery BuildBillQuery(Db* headOffice, const BillQueryInput& in)
{
    // The index is the position of the window's radio group. The first entry is never read,
    // because group 0 is handled by a list of all three types.
    static const char* const groups[] = {nullptr, "IdCard", "GuaZhang", "JiCiCard"};
    BuiltQuery q;
    QStringList where{QStringLiteral("D.CheckDate BETWEEN :from AND :to")};
    q.params = {{QStringLiteral("from"), DateText(in.from)}, {QStringLiteral("to"), DateText(in.to)}};
    // Keeps the index inside the table: 7 becomes 3 and -1 becomes 0.
    const int group = std::clamp(in.group, 0, 3);
    if (group == 0)
        where << QStringLiteral("D.VipType IN ('IdCard', 'GuaZhang', 'JiCiCard')");
    else {
        where << QStringLiteral("D.VipType = :group");
        q.params.insert(QStringLiteral("group"), QLatin1String(groups[group]));
    }
    const QString card = in.card.trimmed();
    if (!card.isEmpty()) {
        QStringList keys;
        if (!headOffice) {
            keys << card;
        } else {
            // Bills store the card's key, while the user may type the face number or name, so each
            // chosen group's table is searched for either. One text can yield several keys.
            const Params p{{QStringLiteral("x"), card}};
            auto look = [&](const char* sql) {
                QSqlQuery r = headOffice->query(QString::fromLatin1(sql), p);
                while (r.next())
                    keys << r.value(0).toString();
            };
            if (group == 0 || group == 1)
                look("SELECT MemberID FROM HY_Member WHERE MemberID = :x OR CardName = :x ORDER BY MemberID");
            if (group == 0 || group == 2)
                look("SELECT WldwID FROM HY_QianYueKF WHERE WldwID = :x OR UnitName = :x ORDER BY WldwID");
            if (group == 0 || group == 3)
                look("SELECT CardCode FROM HY_JiCiCardDetail WHERE CardCode = :x OR CardName = :x ORDER BY CardCode");
        }
        // A card that was looked up and not found must give an empty list; without this condition
        // the query would return everyone's bills.
        if (keys.isEmpty()) {
            where << QStringLiteral("1 = 0");
        } else {
            QStringList names;
            for (int i = 0; i < keys.size(); ++i) {
                // One parameter for each key, so two keys give IN (:vip0, :vip1).
                names << QStringLiteral(":vip%1").arg(i);
                q.params.insert(QStringLiteral("vip%1").arg(i), keys[i]);
            }
            where << QStringLiteral("D.VipID IN (%1)").arg(names.join(QStringLiteral(", ")));
        }
    }
    // MAX makes the subselect return a single value even if several checkout rows share the CKSN,
    // so a payment row is not repeated as it could be with a join.
    q.sql = QStringLiteral("SELECT D.*, (SELECT MAX(C.KTSN) FROM CY_CheckOut C WHERE C.CKSN = D.CKSN) AS BillKTSN "
                           "FROM CY_CheckOutDetail D WHERE ") +
            where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY D.CheckDate, D.CheckoutTime, D.CKSN, D.CheckOutDetailID");
    return q;
}

namespace {

// The statement must select the code first and the name second.
CodeNames codeNames(Db& db, const QString& sql)
{
    CodeNames out;
    QSqlQuery q = db.query(sql);
    while (q.next())
        out << std::pair{q.value(0).toString(), q.value(1).toString()};
    return out;
}

} // namespace

// Works on either database; the dialog calls it for both and merges the results.
CodeNames BranchList(Db& db)
{
    return codeNames(db, QStringLiteral("SELECT HotelID, HotelName FROM HR_Corp ORDER BY HotelID"));
}

CodeNames CardKindList(Db& headOffice)
{
    return codeNames(headOffice, QStringLiteral("SELECT CardTypeID, CardTypeName FROM HY_CardType ORDER BY CardTypeID"));
}

// Lists only lines that are checked out and not cancelled, and leaves out the items belonging to a
// set. The dataset is closed before it is given its database and reopened, so it can be reused for
// each bill.
void OpenBillLines(Dataset& lines, Db& branch, const QString& ktsn)
{
    lines.close();
    lines.setDb(&branch);
    lines.open(QStringLiteral("SELECT * FROM CY_BuyDish WHERE isCheckOut = 'y' AND isItemOfSet = 'n' AND isCancel = 'n' "
                              "AND KTSN = :k ORDER BY ShowOrder"),
               {{QStringLiteral("k"), ktsn}});
}

} // namespace korvane::memberdesk
