/*
 * Computes the shift handover from two databases: bills and payments from the branch, card
 * operations from the head office. HandoverConditionsOf turns the filter into SQL fragments and
 * bound values, and both openLists() and buildSheet() start from it, so the lists and the slip
 * cover the same day, shift and cashier. buildSheet() adds converted payments and card top-ups
 * into one total, keeps credits from points apart, and writes the foot last because it needs that
 * total. If the head office cannot be opened, the branch part is still delivered and
 * headOfficeRead reports the gap.
 */
#include "ChangeClassLogic.h"

#include "ValueRows.h"
#include "app/AppContext.h"
#include "services/DataServices.h"

#include <QSqlQuery>

namespace korvane {

namespace {

const QString kLineEnd = QStringLiteral("\n\r");
const Money kOne = Money::fromInt(1);

// A rate that reads as zero counts as 1. Otherwise the amount would convert to nothing, and
// buildSheet() would divide by zero when it turns a top-up back into its own currency.
Money rateOf(const QVariant& v)
{
    const Money r = Money::fromVariant(v);
    return r.isZero() ? kOne : r;
}

} // namespace

// Top-ups show the money handed over, credits from points show the value put on the card. A
// stored-value line of 100 paid by Cash reads "   (C)Cash:100.00"; any other card type gets (J).
// Each caption is left out when its list is empty.
QString HandoverFootMemo(const QList<HandoverTopUp>& topUps, Money total,
                         const QList<HandoverTopUp>& pointCredits)
{
    auto line = [](const HandoverTopUp& t, Money shown) {
        const bool stored = t.cardTypeId == u"IdCard";
        return QStringLiteral("   ") + (stored ? QStringLiteral("(C)") : QStringLiteral("(J)")) +
               t.checkTypeName + u':' + shown.toString(2) + kLineEnd;
    };
    QString memo;
    if (!topUps.isEmpty())
        memo += QStringLiteral("卡类充值:") + kLineEnd;
    for (const HandoverTopUp& t : topUps)
        memo += line(t, t.handedOver);
    // Written even when there are no top-ups. The total comes from the caller and includes the
    // payments, so it is usually more than the lines above it add up to.
    memo += HandoverFootLine(QStringLiteral("合计:"), total);
    if (!pointCredits.isEmpty())
        memo += QStringLiteral("积分兑换入卡(不计收款):") + kLineEnd;
    for (const HandoverTopUp& t : pointCredits)
        memo += line(t, t.cardValue);
    return memo;
}

QString HandoverFootLine(const QString& caption, Money amount)
{
    return caption + amount.toString(2) + kLineEnd;
}

// Each fragment begins with " AND", so it can only follow an existing WHERE condition, and the
// :day value is bound here for the caller's own date condition. With a shift and no cashier, bills
// becomes " AND MokuanID = :mokuan AND RiceMarketName = :shift", params holds day, mokuan and
// shift, and operatorName is 全部.
HandoverConditions HandoverConditionsOf(const HandoverFilter& f, const QString& module)
{
    HandoverConditions c;
    c.bills = QStringLiteral(" AND MokuanID = :mokuan");
    c.cards = QStringLiteral(" AND MokuanID = :mokuan");
    c.params.insert(QStringLiteral("day"), f.day);
    c.params.insert(QStringLiteral("mokuan"), module);
    // A shift of blanks alone counts as not chosen. The same :shift value serves both fragments;
    // only the column name differs. It is bound only when a condition uses it, so no statement
    // gets a parameter it does not mention.
    if (!f.shift.trimmed().isEmpty()) {
        c.bills += QStringLiteral(" AND RiceMarketName = :shift");
        c.cards += QStringLiteral(" AND BanCiName = :shift");
        c.params.insert(QStringLiteral("shift"), f.shift.trimmed());
        c.banCiName = f.shift.trimmed();
    } else {
        c.banCiName = QStringLiteral("全天");
    }
    if (!f.cashier.trimmed().isEmpty()) {
        c.bills += QStringLiteral(" AND Operator = :op");
        c.cards += QStringLiteral(" AND Operator = :op");
        c.params.insert(QStringLiteral("op"), f.cashier.trimmed());
        c.operatorName = f.cashier.trimmed();
    } else {
        c.operatorName = QStringLiteral("全部");
    }
    return c;
}

QList<HandoverKind> HandoverKindTakings(Db& db, const HandoverConditions& c)
{
    // Each kind sums in its own currency; what it comes to converts every rate's sum with
    // that rate, in exact money.
    QList<HandoverKind> kinds;
    QSqlQuery q =
        db.query(QStringLiteral("SELECT CheckTypeID, CheckTypeName, ToRmbRate, SUM(RealMoney) "
                                "FROM CY_CheckOutDetail WHERE CheckDate = :day") +
                     c.bills +
                     QStringLiteral(" GROUP BY CheckTypeID, CheckTypeName, ToRmbRate "
                                    "ORDER BY CheckTypeID, CheckTypeName, ToRmbRate"),
                 c.params);
    while (q.next()) {
        const QString id = q.value(0).toString(), name = q.value(1).toString();
        const Money rate = rateOf(q.value(2));
        const Money money = Money::fromVariant(q.value(3));
        // Comparing with the last entry alone is enough because the rows come ordered by kind and
        // name before rate. Without that order one kind would show up several times.
        if (kinds.isEmpty() || kinds.last().checkTypeId != id ||
            kinds.last().checkTypeName != name)
            kinds.append({id, name, {}, {}, false});
        HandoverKind& k = kinds.last();
        k.realMoney += money;
        k.rmbMoney += money.times(rate);
        // Stays set once any rate differs from 1, even if other rows of the kind have rate 1.
        k.foreign = k.foreign || rate != kOne;
    }
    return kinds;
}

// The order of the texts in each row must follow the field names passed below. A foreign kind with
// 150 worth 1070 gets the MoneyText "150.00 (折合1070.00)", any other just "150.00".
void openHandoverKinds(Dataset& detail, Db& db, const QList<HandoverKind>& kinds)
{
    QList<QStringList> rows;
    for (const HandoverKind& k : kinds)
        rows << QStringList{k.checkTypeId, k.checkTypeName, k.realMoney.toString(2),
                            k.rmbMoney.toString(2),
                            k.foreign ? k.realMoney.toString(2) + QStringLiteral(" (折合") +
                                            k.rmbMoney.toString(2) + u')'
                                      : k.realMoney.toString(2)};
    openValueRows(detail, db,
                  {QStringLiteral("CheckTypeID"), QStringLiteral("CheckTypeName"),
                   QStringLiteral("RealMoney"), QStringLiteral("RmbMoney"),
                   QStringLiteral("MoneyText")},
                  rows);
}

// m_hotel stays empty here, because withHotel() reads the branch code from the login data when it
// is needed.
ChangeClassLogic::ChangeClassLogic(AppContext& ctx, Dataset& qryCheckOutDetail, Dataset& qryCardLog,
                                   Dataset& qryGuaZhangLog, Dataset& DbHead, Dataset& DbDetail,
                                   Dataset& frVariables)
    : m_ctx(&ctx), m_branch(ctx.branch()), m_ho(&ctx.headOffice()), m_payments(qryCheckOutDetail),
      m_cards(qryCardLog), m_credit(qryGuaZhangLog), m_head(DbHead), m_detail(DbDetail),
      m_vars(frVariables)
{
}

// m_ctx stays null, and that makes openHeadOffice() and withHotel() use the connection and branch
// code given here.
ChangeClassLogic::ChangeClassLogic(Db& branch, Db* headOffice, QString hotelId,
                                   Dataset& qryCheckOutDetail, Dataset& qryCardLog,
                                   Dataset& qryGuaZhangLog, Dataset& DbHead, Dataset& DbDetail,
                                   Dataset& frVariables)
    : m_branch(branch), m_ho(headOffice), m_hotel(std::move(hotelId)),
      m_payments(qryCheckOutDetail), m_cards(qryCardLog), m_credit(qryGuaZhangLog), m_head(DbHead),
      m_detail(DbDetail), m_vars(frVariables)
{
}

// Turns a failure to connect into false, so the branch's part of the handover can still be built.
// m_ho may be null, so callers use it only after this has returned true.
bool ChangeClassLogic::openHeadOffice()
{
    try {
        if (m_ctx)
            return m_ctx->pubDm().openHeadOffice();
        if (!m_ho)
            return false;
        m_ho->ensureOpen();
        return true;
    } catch (const std::exception& e) {
        LogCaughtError(QStringLiteral("opening the head office for the handover"), e);
        return false;
    }
}

// Works on a copy, so statements without a :hotel condition can go on using the plain parameters.
// With an application context the code is looked up at each call and is empty when no login row is
// open.
Params ChangeClassLogic::withHotel(const Params& p) const
{
    Params cp = p;
    QString hotel = m_hotel;
    if (m_ctx) {
        Dataset& login = m_ctx->pubDm().qryLogin;
        hotel =
            login.isOpen() && !login.isEmpty() ? login.text(QStringLiteral("HotelID")) : QString();
    }
    // Never a null text: a NULL parameter would match no branch at all.
    cp.insert(QStringLiteral("hotel"), QStringLiteral("") + hotel);
    return cp;
}

HandoverSheet ChangeClassLogic::build(const HandoverFilter& f)
{
    const bool lists = openLists(f);
    HandoverSheet sheet = buildSheet(f);
    // Both steps open the head office for themselves, and it can fail in one and not the other.
    // The flag is true only if both succeeded, so a slip with top-ups beside closed card lists
    // still counts as incomplete.
    sheet.headOfficeRead = sheet.headOfficeRead && lists;
    return sheet;
}

bool ChangeClassLogic::openLists(const HandoverFilter& f)
{
    const HandoverConditions c = HandoverConditionsOf(f, QStringLiteral("SN"));
    // The branch list is opened first, so the payments are shown even when the head office is out
    // of reach.
    m_payments.setDb(&m_branch);
    m_payments.open(QStringLiteral("SELECT KTSN, RoomDetailSN, MokuanID, CheckTypeName, RealMoney, "
                                   "ToRmbRate, CheckoutTime, YSDH, RiceMarketName, Operator, "
                                   "CurPosName, Memo, CheckOutDetailID FROM CY_CheckOutDetail "
                                   "WHERE CheckDate = :day") +
                        c.bills +
                        QStringLiteral(" ORDER BY RoomDetailSN, CheckoutTime, CheckOutDetailID"),
                    c.params);
    // Closed before the connection is tried, so a failure does not leave the rows of an earlier
    // filter on display.
    m_cards.close();
    m_credit.close();
    if (!openHeadOffice())
        return false;
    // The card ledger is on the head office. Its rows belong to the business day and
    // shift they were booked in, as the sheet's: an operation after midnight is the
    // evening shift's, whatever its calendar date.
    Db& ho = *m_ho;
    // Shared by both card lists and ending in its WHERE, so the card type and the c.cards
    // conditions can be appended.
    const QString columns = QStringLiteral(
        "SELECT OpTypeFlag, CardFaceID, ClientName, OldCardValue, OldJiFenValue, CardValue, "
        "NowCardValue, ZsCardValue, JiFenValue, NowJiFenValue, CreateDate, CreateTime, "
        "Operator, Memo, CardTypeID, CardOpLsh FROM HY_CardValueOpLog WHERE CheckoutDate = :day");
    m_cards.setDb(&ho);
    m_cards.open(
        columns + QStringLiteral(" AND HotelID = :hotel AND CardTypeID IN ('IdCard', 'JiCiCard')") +
            c.cards + QStringLiteral(" ORDER BY OpTypeFlag, CreateTime, CardOpLsh"),
        withHotel(c.params));
    m_credit.setDb(&ho);
    // This statement has no branch condition, so it gets c.params without :hotel.
    m_credit.open(columns + QStringLiteral(" AND CardTypeID = 'GuaZhang'") + c.cards +
                      QStringLiteral(" ORDER BY OpTypeFlag, CreateTime, CardOpLsh"),
                  c.params);
    return true;
}

HandoverSheet ChangeClassLogic::buildSheet(const HandoverFilter& f)
{
    HandoverSheet sheet;
    Db& branch = m_branch;
    const HandoverConditions c = HandoverConditionsOf(f, QStringLiteral("SN"));
    sheet.banCiName = c.banCiName;
    sheet.operatorName = c.operatorName;

    m_head.setDb(&branch);
    // Sums without GROUP BY give exactly one row, even for a day with no bills, and COALESCE makes
    // its figures 0 instead of NULL. Only bills marked as checked out count. c.bills is applied to
    // this table too, so it needs the same MokuanID, RiceMarketName and Operator columns as the
    // payments.
    m_head.open(QStringLiteral("SELECT COALESCE(SUM(InGiftsMoney), 0) AS InGiftsMoney, "
                               "COALESCE(SUM(GiftsPageNumber), 0) AS GiftsPageNumber, "
                               "COALESCE(SUM(TicketPageNumber), 0) AS TicketPageNumber, "
                               "COALESCE(SUM(OutGiftsMoney), 0) AS OutGiftsMoney, "
                               "COALESCE(SUM(InvoiceMoney), 0) AS InvoiceMoney, "
                               "COALESCE(SUM(SumMoney), 0) AS SumMoney, "
                               "COALESCE(SUM(AgioZsSumMoney), 0) AS AgioZsSumMoney, "
                               "COALESCE(SUM(FeeMoney), 0) AS FeeMoney FROM CY_CheckOut "
                               "WHERE CheckoutDate = :day AND isCheckOut = 'y'") +
                    c.bills,
                c.params);

    sheet.kinds = HandoverKindTakings(branch, c);
    Money total;
    for (const HandoverKind& k : std::as_const(sheet.kinds))
        total += k.rmbMoney;
    openHandoverKinds(m_detail, branch, sheet.kinds);

    sheet.headOfficeRead = openHeadOffice();
    if (sheet.headOfficeRead) {
        Params topUpParams = withHotel(c.params);
        topUpParams.insert(QStringLiteral("points"), QLatin1String(kPointsCreditKind));
        // FromPoints separates credits from points within the same query. Ordering by it first,
        // then by card type and name, keeps the rows of one entry together for the merge below.
        QSqlQuery t = m_ho->query(
            QStringLiteral("SELECT CardTypeID, CheckTypeName, ToRmbRate, SUM(CardValue), "
                           "SUM(ZsCardValue), CASE WHEN CheckTypeID = :points THEN 1 ELSE 0 "
                           "END AS FromPoints FROM HY_CardValueOpLog WHERE CheckoutDate = :day "
                           "AND CardTypeID IN ('IdCard', 'JiCiCard') AND OpTypeFlag = 'CZ' "
                           "AND HotelID = :hotel") +
                c.cards +
                QStringLiteral(" GROUP BY CardTypeID, CheckTypeName, ToRmbRate, FromPoints "
                               "ORDER BY FromPoints, CardTypeID, CheckTypeName, ToRmbRate"),
            topUpParams);
        while (t.next()) {
            const QString type = t.value(0).toString(), name = t.value(1).toString();
            const Money rate = rateOf(t.value(2));
            const Money value = Money::fromVariant(t.value(3));
            const Money bonus = Money::fromVariant(t.value(4));
            // A card credited from points took in no money: apart, outside the takings.
            QList<HandoverTopUp>& list =
                t.value(5).toInt() == 1 ? sheet.pointCredits : sheet.topUps;
            // Rows that differ only in their rate go into one entry; as with the payment kinds,
            // this relies on the ORDER BY.
            if (list.isEmpty() || list.last().cardTypeId != type ||
                list.last().checkTypeName != name)
                list.append({type, name, {}, {}, {}});
            HandoverTopUp& u = list.last();
            u.cardValue += value;
            u.zsCardValue += bonus;
            // A stored-value row is in yuan (its received part converted at the top-up);
            // a count card's money is as handed over.
            const bool stored = type == u"IdCard";
            // For a stored-value card the bonus is taken off: value 800 with bonus 90 is 710
            // received, which at rate 7.10 means 100 handed over. For a count card ZsCardValue
            // holds the money itself: 50 at 7.10 is 50 handed over and 355 in base currency.
            const Money received = stored ? value - bonus : bonus;
            u.handedOver += stored ? received.dividedBy(rate) : received;
            // The address tells which list the row went to. Credits from points get no rmbMoney,
            // as they brought in no money.
            if (&list == &sheet.topUps)
                u.rmbMoney += stored ? received : received.times(rate);
        }
        // Only topUps are added. Payments of 1070 with top-ups of 710 and 355 give 2135, whatever
        // the credits from points come to. Without the head office the total is the payments
        // alone.
        for (const HandoverTopUp& u : std::as_const(sheet.topUps))
            total += u.rmbMoney;
    }
    sheet.total = total;
    sheet.footMemo = HandoverFootMemo(sheet.topUps, total, sheet.pointCredits);
    // One row holding the texts the template reads through frVariables; it comes last because the
    // foot has to be complete.
    openValueRows(m_vars, branch,
                  {QStringLiteral("RptCheckDate"), QStringLiteral("RptBanCiName"),
                   QStringLiteral("RptOperator"), QStringLiteral("RptFootMemo")},
                  {{f.day, sheet.banCiName, sheet.operatorName, sheet.footMemo}});
    return sheet;
}

} // namespace korvane
