/*
 * Builds and runs the statements behind the reminder lists. The free functions turn a date and the
 * settings into SQL with bound values, and the methods of TodayAwokeLogic run them on the head
 * office into the caller's Dataset. Four of the lists go over three card tables through
 * threeCards; the low balances read HY_Member alone. Dates are compared as yyyy-mm-dd text, which
 * sorts in the order of time.
 */
#include "TodayAwokeLogic.h"

#include "db/Dataset.h"

namespace korvane::memberdesk {

namespace {

// The three card tables with the columns the lists show, the holder as Name and the
// table's group code; `condition` is a fixed fragment over bound values.
QString threeCards(const QString& condition)
{
    // The three parts must select the same columns in the same order, as UNION matches them by
    // position. The ORDER BY numbers count those columns: group, card name, holder and date of
    // creation. Adding a column before the twelfth shifts them.
    const QString part = QStringLiteral(
        "SELECT '%1' AS CardGroup, CardTypeName, CardName, %2 AS Name, Sex, Birthday, Phone, JiFen, "
        "XFSumMoney, AdviserName, PrvRealDate, CreateDate, EndDate FROM %3 WHERE %4");
    return part.arg(QStringLiteral("IdCard"), QStringLiteral("MemberName"), QStringLiteral("HY_Member"), condition) +
           QStringLiteral(" UNION ") +
           part.arg(QStringLiteral("JiCiCard"), QStringLiteral("ClientName"), QStringLiteral("HY_JiCiCardDetail"),
                    condition) +
           QStringLiteral(" UNION ") +
           part.arg(QStringLiteral("JiFenCard"), QStringLiteral("ClientName"), QStringLiteral("HY_JFAgioCardDetail"),
                    condition) +
           QStringLiteral(" ORDER BY 1, 3, 4, 12");
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

bool switchOn(const Dataset& config, const char* column)
{
    // Counts as on unless the column holds n, so a missing settings row or a blank column shows
    // the reminder rather than hiding it.
    return !config.isOpen() || config.isEmpty() || config.text(QLatin1String(column)).trimmed() != u"n";
}

} // namespace

AwokeQuery BirthdayQuery(const QDate& today)
{
    // Characters 6 to 7 are the month and 9 to 10 the day. On 15 March the values are 03 and 15,
    // so 1990-03-20 is listed, while 1990-03-10 and 1990-04-01 are not. A missing birthday becomes
    // an empty text and matches no month.
    return {threeCards(QStringLiteral("SUBSTR(COALESCE(Birthday, ''), 6, 2) = :m AND "
                                      "SUBSTR(COALESCE(Birthday, ''), 9, 2) >= :d")),
            {{QStringLiteral("m"), today.toString(QStringLiteral("MM"))},
             {QStringLiteral("d"), today.toString(QStringLiteral("dd"))}}};
}

AwokeQuery LowBalanceQuery(const AwokeSettings& s)
{
    // A balance equal to the limit is listed too. Just the cards in state n count, unlike the
    // birthdays, which take every state.
    return {QStringLiteral("SELECT 'IdCard' AS CardGroup, CardTypeName, CardName, MemberName AS Name, Sex, "
                           "SumMoney, JiFen, XFSumMoney, Phone, AdviserName, PrvRealDate, CreateDate FROM "
                           "HY_Member WHERE SumMoney <= :v AND isBlankOut = 'n' ORDER BY CardName, MemberID"),
            {{QStringLiteral("v"), s.moneyLimit.toSqlValue()}}};
}

AwokeQuery LostQuery(const QDate& today, const AwokeSettings& s)
{
    // With 30 days and today 2024-03-31 the limit is 2024-03-01: a last visit on 29 February is
    // listed, one on 1 March is not. A missing date becomes an empty text, which sorts before any
    // date.
    return {threeCards(QStringLiteral("isBlankOut = 'n' AND COALESCE(PrvRealDate, '') < :d")),
            {{QStringLiteral("d"), dateText(today.addDays(-s.lostDays))}}};
}

AwokeQuery ExpiryQuery(const QDate& today, const AwokeSettings& s)
{
    // With 10 days and today 2024-03-15, cards ending up to and including 2024-03-25 are listed. A
    // card without an end date is listed as well, as an empty text sorts first.
    return {threeCards(QStringLiteral("isBlankOut = 'n' AND COALESCE(EndDate, '') <= :d")),
            {{QStringLiteral("d"), dateText(today.addDays(s.expiryDays))}}};
}

AwokeQuery PointsQuery(const AwokeSettings& s)
{
    // Points must exceed the limit; a card exactly at it is not listed.
    return {threeCards(QStringLiteral("isBlankOut = 'n' AND JiFen > :n")),
            {{QStringLiteral("n"), s.pointsLimit.toSqlValue()}}};
}

TodayAwokeLogic::TodayAwokeLogic(Db& headOffice) : m_ho(headOffice) {}

AwokeSettings TodayAwokeLogic::settings(const Dataset& c)
{
    AwokeSettings s;
    s.money = switchOn(c, "isCardMoneyLimitHint");
    s.lost = switchOn(c, "isCardLastHint");
    s.expiry = switchOn(c, "isCardEndDateHint");
    s.points = switchOn(c, "isCardJiFenHint");
    // Without a settings row the thresholds stay at the defaults of AwokeSettings, zero days among
    // them, while the switches above come out as on.
    if (c.isOpen() && !c.isEmpty()) {
        s.moneyLimit = c.money(QStringLiteral("CardMoneyLimitHintCash"));
        s.lostDays = c.integer(QStringLiteral("CardLastDays"));
        s.expiryDays = c.integer(QStringLiteral("CardEndDateDays"));
        s.pointsLimit = c.money(QStringLiteral("CardJiFenNumber"));
    }
    return s;
}

void TodayAwokeLogic::open(Dataset& list, const AwokeQuery& q)
{
    list.setDb(&m_ho);
    list.open(q.sql, q.params);
}

void TodayAwokeLogic::openBirthdays(Dataset& list, const QDate& today)
{
    open(list, BirthdayQuery(today));
}

void TodayAwokeLogic::openLowBalances(Dataset& list, const AwokeSettings& s)
{
    open(list, LowBalanceQuery(s));
}

void TodayAwokeLogic::openLost(Dataset& list, const QDate& today, const AwokeSettings& s)
{
    open(list, LostQuery(today, s));
}

void TodayAwokeLogic::openExpiring(Dataset& list, const QDate& today, const AwokeSettings& s)
{
    open(list, ExpiryQuery(today, s));
}

void TodayAwokeLogic::openPoints(Dataset& list, const AwokeSettings& s)
{
    open(list, PointsQuery(s));
}

} // namespace korvane::memberdesk
