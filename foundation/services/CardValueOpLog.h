// The card ledger: one HY_CardValueOpLog row on the head office per movement of a member
// card, points card, count card or credit customer, written after the caller has saved
// the card's new value, so the "before" values are derived from the change.
#pragma once

#include "db/Money.h"

#include <QDateTime>
#include <QString>

namespace korvane {

class AppContext;

struct CardValueOp {
    QString billNo;   // CKSN: checkout number, or the document number of a top-up
    QString cardCode; // chip number (MemberID, CardCode or WldwID)
    QString memo;
    QString kind;   // IdCard, GiveCard (booked as IdCard), JiFenCard, JiCiCard, GuaZhang
    QString opType; // XF payment, CZ credit, JF points, ...
    Money jiFenValue;
    Money cardValue;      // negative for a payment from a stored-value card
    QString businessDate; // CheckoutDate
    QString shiftName;    // BanCiName
};

// Appends the ledger row and stamps the card's last use (PrvRealDate) with today's date,
// together. False without writing when the head office cannot be reached (after
// "网络问题,不能连接总店数据库!") or when no card of that kind and number exists.
// Database errors reach the caller.
bool WriteCardValueOpLog(AppContext& ctx, const CardValueOp& op);

// The ledger key: branch, then yymmdd and HHmmsszzz of the moment.
QString CardOpLshFor(const QString& hotelId, const QDateTime& at);

} // namespace korvane
