/*
 * Runs the module-bound reads behind the two bill lists and answers two questions about the rows
 * they return. Both settled reads extend one shared column list, so a bill found by number has the
 * same shape as one of the day and needsApproval can judge either. A bill's KTSN then leads to its
 * lines through linesOf.
 */
#include "TakeawayBillLists.h"

#include "TakeawayRows.h"
#include "db/Db.h"

#include <QSqlQuery>

namespace korvane {

namespace {

// Takeaway heads only: the door-ticket sales of the same module are settled heads too,
// but theirs carry IsSnack 'n' and are refunded by their own window.
const char* const kSettledColumns =
    "SELECT CKSN, KTSN, DishCardSn, RiceMarketName, RealMoney, InGiftsMoney, OutGiftsMoney, "
    "InvoiceMoney, FeeMoney, Operator, XFDateTime, CheckoutDate, CheckoutTime, CheckOutTimes, "
    "CurPosName FROM CY_CheckOut WHERE isCheckOut = 'y' AND IsSnack = 'y' AND MokuanID = :m";

} // namespace

QList<QVariantMap> loadUnsettledBills(Db& db, const QString& module)
{
    // Plain comparisons with 'n' leave out a row whose flag is NULL.
    return rowsOf(db.query(
        QStringLiteral("SELECT KTSN, DishCardSn, RiceMarketName, RealDate, OpenTime, Operator, "
                       "CurPosName FROM CY_OpenDisk WHERE isCancel = 'n' AND isCheckout = 'n' "
                       "AND Status IN ('0', '3') AND MokuanID = :m ORDER BY KTSN, YKSN"),
        {{QStringLiteral("m"), module}}));
}

// Gives positions, not rows, so they hold only for the list passed in. The match is case-sensitive
// and may fall anywhere: for seats "A1", "B2", "A12" the text "A1" gives 0 and 2.
QList<int> rowsWithSeat(const QList<QVariantMap>& list, const QString& text)
{
    QList<int> out;
    for (int i = 0; i < list.size(); ++i)
        if (text.isEmpty() || rowText(list[i], "DishCardSn").contains(text))
            out << i;
    return out;
}

SettledBillLookup::SettledBillLookup(Db& db, QString module, QString operatorName,
                                     QString businessDate)
    : m_db(db), m_module(std::move(module)), m_operator(std::move(operatorName)),
      m_date(std::move(businessDate))
{
}

QList<QVariantMap> SettledBillLookup::loadDay()
{
    return rowsOf(m_db.query(QString::fromLatin1(kSettledColumns) +
                               QStringLiteral(" AND CheckoutDate = :d AND Operator = :o ORDER BY CKSN"),
                           {{QStringLiteral("m"), m_module},
                            {QStringLiteral("d"), m_date},
                            {QStringLiteral("o"), m_operator}}));
}

QList<QVariantMap> SettledBillLookup::findByNumber(const QString& cksn)
{
    // Without a date or operator condition this can return a bill the day list would not show;
    // needsApproval tells such a bill apart.
    return rowsOf(m_db.query(QString::fromLatin1(kSettledColumns) +
                               QStringLiteral(" AND CKSN = :c ORDER BY CKSN"),
                           {{QStringLiteral("m"), m_module}, {QStringLiteral("c"), cksn}}));
}

QList<QVariantMap> SettledBillLookup::linesOf(const QString& ktsn)
{
    // Cancelled lines come back too: isCancel is selected but not filtered on. The key is KTSN,
    // not the checkout number.
    return rowsOf(m_db.query(
        QStringLiteral("SELECT isCancel, isGive, isCheckOut, DishSN, DishName, UnitID, Price, "
                       "Number, AgioRate, SalerName, Operator, DishMemo, BuyDishTime FROM "
                       "CY_BuyDish WHERE KTSN = :k AND isItemOfSet = 'n' AND MokuanID = :m ORDER "
                       "BY ShowOrder"),
        {{QStringLiteral("k"), ktsn}, {QStringLiteral("m"), m_module}}));
}

bool SettledBillLookup::needsApproval(const QVariantMap& bill) const
{
    // One difference is enough: this operator's own bill of yesterday still needs approval.
    return rowText(bill, "Operator") != m_operator || rowText(bill, "CheckoutDate") != m_date;
}

} // namespace korvane
