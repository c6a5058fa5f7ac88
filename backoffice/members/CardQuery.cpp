/*
 * Turns the input of the query dialog into one SELECT with bound values. BuildCardQuery picks a
 * block by page key; the block adds its conditions to a Builder, where bind() stores a value and
 * returns its placeholder, and make() joins the conditions with AND. Unfilled fields add nothing,
 * while the date bounds are added on every known page. The functions at the end work before that
 * step: they list the names the edits offer and turn a typed name back into the code the input
 * carries.
 */
#include "CardQuery.h"

#include <QSqlQuery>
#include <QStringList>

namespace korvane::members {

namespace {

// Table and column names go into the SQL as text, so they must be constants of this code; only
// values pass through bind().
struct Builder {
    QStringList where;
    Params params;
    int n = 0;
    // The running number keeps the names apart when one column is tested twice: the first value is
    // stored as p0 and returned as ":p0", the next as p1.
    QString bind(const QVariant& v)
    {
        const QString p = QStringLiteral("p%1").arg(n++);
        params.insert(p, v);
        return u':' + p;
    }
    void equals(const QString& column, const QVariant& v) { where << column + QStringLiteral(" = ") + bind(v); }
    void either(const QString& a, const QString& b, const QString& text)
    {
        // Bound once and named twice in the condition, so both columns are compared with the same
        // text.
        const QString p = bind(text);
        where << QStringLiteral("(%1 = %3 OR %2 = %3)").arg(a, b, p);
    }
    void prefix(const QString& column, const QString& text)
    {
        where << QStringLiteral("%1 LIKE %2 ESCAPE '!'").arg(column, bind(LikePrefix(text)));
    }
    // Both ends are inclusive; a from later than to matches no row.
    void dates(const QString& column, const QDate& from, const QDate& to)
    {
        where << QStringLiteral("%1 >= %2").arg(column, bind(from.toString(QStringLiteral("yyyy-MM-dd"))));
        where << QStringLiteral("%1 <= %2").arg(column, bind(to.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    // Needs at least one condition, since WHERE is written in any case; the date bounds provide
    // it.
    BuiltQuery make(const QString& table, const QString& order) const
    {
        return {QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3").arg(table, where.join(QStringLiteral(" AND ")), order),
                params};
    }
};

// State 0 and values outside 1 to 3 add no condition. The array is indexed by
// CardQueryInput::state, so 2 asks for 'n'; a new order there must be followed here.
void cardState(Builder& b, int state)
{
    static const char* codes[] = {"", "y", "n", "g"};
    if (state > 0 && state < 4)
        b.equals(QStringLiteral("isBlankOut"), QString::fromLatin1(codes[state]));
}

} // namespace

QString LikePrefix(const QString& text)
{
    QString t = text;
    // The escape character is doubled first; done later, it would double the marks set for % and
    // _. The text 5%_a! becomes 5!%!_a!! and then gets the closing %.
    t.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
    return t + u'%';
}

BuiltQuery BuildCardQuery(const CardQueryInput& in)
{
    Builder b;
    const QString card = in.cardText.trimmed();
    const QString name = in.nameText.trimmed();
    const QString& key = in.pageKey;
    // Shared by the three card pages. The chip column as last sort key gives cards of one day a
    // fixed order.
    auto cards = [&](const QString& table, const QString& chip, const QString& face, const QString& holder) {
        b.dates(QStringLiteral("CreateDate"), in.from, in.to);
        if (!card.isEmpty())
            b.either(chip, face, card);
        if (!name.isEmpty())
            b.prefix(holder, name);
        if (!in.hotelId.isEmpty())
            b.equals(QStringLiteral("HotelID"), in.hotelId);
        if (!in.cardTypeId.isEmpty())
            b.equals(QStringLiteral("CardTypeID"), in.cardTypeId);
        cardState(b, in.state);
        return b.make(table, QStringLiteral("CreateDate DESC, ") + chip);
    };
    // Adds conditions only and leaves make() to the pages, which have more conditions of their own
    // and different orders.
    auto ledger = [&]() {
        b.dates(QStringLiteral("CheckoutDate"), in.from, in.to);
        if (!card.isEmpty())
            b.either(QStringLiteral("CardCode"), QStringLiteral("CardFaceID"), card);
        if (!name.isEmpty())
            b.prefix(QStringLiteral("ClientName"), name);
        if (!in.hotelId.isEmpty())
            b.equals(in.branchRule == 1 ? QStringLiteral("HotelID") : QStringLiteral("FkHotelID"), in.hotelId);
        if (!in.cardTypeId.isEmpty())
            b.equals(QStringLiteral("CardGroupID"), in.cardTypeId);
    };
    if (key == QLatin1String("Member"))
        return cards(QStringLiteral("HY_Member"), QStringLiteral("MemberID"), QStringLiteral("CardName"),
                     QStringLiteral("MemberName"));
    if (key == QLatin1String("JiFenCard"))
        return cards(QStringLiteral("HY_JFAgioCardDetail"), QStringLiteral("CardCode"), QStringLiteral("CardName"),
                     QStringLiteral("ClientName"));
    if (key == QLatin1String("JiCiCard"))
        return cards(QStringLiteral("HY_JiCiCardDetail"), QStringLiteral("CardCode"), QStringLiteral("CardName"),
                     QStringLiteral("ClientName"));
    // Card text, card type and state are not looked at on this page.
    if (key == QLatin1String("GuaZhang")) {
        b.dates(QStringLiteral("CreateDate"), in.from, in.to);
        if (!name.isEmpty())
            b.prefix(QStringLiteral("UnitName"), name);
        if (!in.hotelId.isEmpty())
            b.equals(QStringLiteral("HotelID"), in.hotelId);
        return b.make(QStringLiteral("HY_QianYueKF"), QStringLiteral("GuaZhangMoney, WldwID"));
    }
    if (key == QLatin1String("AddMoney")) {
        b.equals(QStringLiteral("OpTypeFlag"), QStringLiteral("CZ"));
        ledger();
        switch (in.kind) {
        case 1: b.equals(QStringLiteral("CardTypeID"), QStringLiteral("IdCard")); break;
        case 2: b.equals(QStringLiteral("CardTypeID"), QStringLiteral("JiCiCard")); break;
        case 3: b.equals(QStringLiteral("CardTypeID"), QStringLiteral("GuaZhang")); break;
        // Choice 4 goes by the shift name and leaves the card kind open.
        case 4: b.equals(QStringLiteral("BanCiName"), QStringLiteral("后台")); break;
        default:
            b.where << QStringLiteral("CardTypeID IN (%1, %2, %3)")
                           .arg(b.bind(QStringLiteral("IdCard")), b.bind(QStringLiteral("JiCiCard")),
                                b.bind(QStringLiteral("GuaZhang")));
        }
        return b.make(QStringLiteral("HY_CardValueOpLog"), QStringLiteral("CheckoutDate DESC, CardOpLsh"));
    }
    if (key == QLatin1String("tbHYFX")) {
        ledger();
        static const char* ops[] = {"", "CZ", "XF", "JF"};
        if (in.operation > 0 && in.operation < 4)
            b.equals(QStringLiteral("OpTypeFlag"), QString::fromLatin1(ops[in.operation]));
        static const char* kinds[] = {"IdCard", "JiCiCard", "GuaZhang", "JiFenCard"};
        // Unlike on AddMoney, 0 is a kind of its own here, not all of them; values outside 0 to 4
        // fall back to IdCard.
        if (in.kind == 4)
            b.equals(QStringLiteral("BanCiName"), QStringLiteral("后台"));
        else
            b.equals(QStringLiteral("CardTypeID"), QString::fromLatin1(kinds[in.kind >= 0 && in.kind < 4 ? in.kind : 0]));
        return b.make(QStringLiteral("HY_CardValueOpLog"), QStringLiteral("HotelID, CheckoutDate DESC, CardOpLsh"));
    }
    if (key == QLatin1String("EmpCardFx")) {
        b.dates(QStringLiteral("CheckoutDate"), in.from, in.to);
        if (!card.isEmpty())
            b.equals(QStringLiteral("CardCode"), card);
        if (!name.isEmpty()) {
            const QString p = b.bind(LikePrefix(name));
            b.where << QStringLiteral("(EmployeSN LIKE %1 ESCAPE '!' OR EmployeName LIKE %1 ESCAPE '!')").arg(p);
        }
        if (!in.handler.trimmed().isEmpty())
            b.equals(QStringLiteral("Operator"), in.handler.trimmed());
        // The third code differs from the list of tbHYFX: 3 means SZ here and JF there.
        static const char* ops[] = {"", "CZ", "XF", "SZ"};
        if (in.operation > 0 && in.operation < 4)
            b.equals(QStringLiteral("OpTypeFlag"), QString::fromLatin1(ops[in.operation]));
        return b.make(QStringLiteral("HR_CardValueOpLog"), QStringLiteral("CheckoutDate DESC, CardOpLsh"));
    }
    return {};
}

namespace {
// Nothing found gives nullopt, which callers can tell from a code that is an empty string. When
// several rows match, the first in the statement's order counts.
std::optional<QString> codeOfText(Db& ho, const QString& sql, const QString& text)
{
    QSqlQuery q = ho.query(sql, {{QStringLiteral("t"), text.trimmed()}});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}
} // namespace

namespace {
QStringList firstColumn(Db& db, const QString& sql)
{
    QStringList out;
    QSqlQuery q = db.query(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}
} // namespace

QStringList BranchNames(Db& db)
{
    return firstColumn(db, QStringLiteral("SELECT HotelName FROM HR_Corp ORDER BY HotelID"));
}

QStringList CardTypeNames(Db& ho)
{
    return firstColumn(ho, QStringLiteral("SELECT CardTypeName FROM HY_CardType ORDER BY CardTypeID"));
}

// A text that is one branch's name and another's code yields the lower HotelID, by the order and
// LIMIT 1.
std::optional<QString> BranchOfText(Db& db, const QString& text)
{
    return codeOfText(db, QStringLiteral("SELECT HotelID FROM HR_Corp WHERE HotelName = :t OR HotelID = :t "
                                         "ORDER BY HotelID LIMIT 1"),
                      text);
}

std::optional<QString> CardTypeOfText(Db& ho, const QString& text)
{
    return codeOfText(ho, QStringLiteral("SELECT CardTypeID FROM HY_CardType WHERE CardTypeName = :t OR "
                                         "CardTypeID = :t ORDER BY CardTypeID LIMIT 1"),
                      text);
}

} // namespace korvane::members
