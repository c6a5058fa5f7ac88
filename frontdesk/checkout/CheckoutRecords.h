// The payment and deposit rows of a party bill (CY_CheckOutDetail) as every checkout
// window and the settlement read and write them.
//
//   CheckoutRecords records(ctx.branch());
//   Money paid = records.receivedMoney(ktsn);        // deposits and payments, base currency
//   QList<CheckoutDetailRow> rows = records.details(ktsn);
//   records.stampCheckoutNumber(ktsn, cksn);          // inside the settlement transaction
//
// A row is written with the party bill number in CKSN; the settlement replaces it by the
// checkout number. RealMoney is in the payment kind's own currency: every sum multiplies it
// by the row's ToRmbRate (rounded to four decimals per row, in Money, never in SQL floats).
// Rows are keyed by a GUID (CheckOutDetailID) so two stations never collide; the same key
// marks a card charge on the head office (CardPayment.h).
#pragma once

#include "db/Money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace korvane {

class AppContext;
class Db;

struct CheckoutDetailRow {
    QString id; // CheckOutDetailID; appendDetail gives a new GUID when empty
    QString hotelId, mokuanId, roomDetailSn, ktsn, cksn, operatorName;
    QString checkTypeId, checkTypeName;
    Money toRmbRate = Money::fromInt(1);
    QString vipType, vipId, bankLsh;
    Money realMoney; // in the kind's currency
    QString ysdh, keyOperator;
    QString checkDate;    // business date
    QString checkoutTime; // "yyyy-mm-dd HH:mm"
    QString riceMarketName, curPosName, memo;
    Money vipPriorValue, vipNextValue, billJiFen;
    QString attachVipId;
    QString isGzCheck = QStringLiteral("n");
    Money gzCheckMoney;
    QString gzCheckDate, gzCheckOperator;

    // The amount in base currency: RealMoney x ToRmbRate.
    Money baseMoney() const { return realMoney.times(toRmbRate); }
};

class CheckoutRecords {
public:
    explicit CheckoutRecords(Db& branch);

    // A row with the columns every front-desk row takes from the program: HotelID of the
    // logged-in operator, MokuanID of the program's CY_Config row, Operator, CurPosName,
    // KTSN = CKSN = the bill, the tag, the business date and shift, CheckoutTime and a
    // receipt number (YSDH) from the clock.
    static CheckoutDetailRow newRow(AppContext& ctx, const QString& ktsn, const QString& tag,
                                    const QString& businessDate, const QString& shiftName);

    // Inserts the row (in the caller's transaction when one is open); returns its key.
    QString appendDetail(CheckoutDetailRow row);
    bool hasDetail(const QString& id) const;
    std::optional<CheckoutDetailRow> detail(const QString& id) const;
    // Rows of the party bill, in the order they were taken (CheckoutTime, YSDH, key).
    QList<CheckoutDetailRow> details(const QString& ktsn) const;
    // Rows carrying the checkout number (a settled bill).
    QList<CheckoutDetailRow> detailsByCheckout(const QString& cksn) const;

    // Money received for the bill so far: the sum of RealMoney x ToRmbRate of its rows.
    Money receivedMoney(const QString& ktsn) const;
    // The same for one tag of the bill.
    Money receivedMoneyForTag(const QString& ktsn, const QString& tag) const;

    // The bill's payments as its head and its printed bill name them: "kind:amount" per
    // row in the order taken, a card with its number (a stored-value card also with the
    // balance it was left with); at most `width` characters.
    QString paymentSummary(const QString& ktsn, int width = 200) const;
    static QString paymentSummaryOf(const QList<CheckoutDetailRow>& rows, int width = 200);

    // Writes the checkout number into CKSN of every row of the bill; returns the rows.
    int stampCheckoutNumber(const QString& ktsn, const QString& cksn);

    // yymmdd + HHmmsszzz: the receipt number of a row for which none was typed.
    static QString receiptStamp(const QDateTime& at);
    // "yyyy-mm-dd HH:mm".
    static QString momentText(const QDateTime& at);

private:
    Db& m_db;
};

} // namespace korvane
