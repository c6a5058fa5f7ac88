// What the payment dialog (TFrmOv_CheckDetail) and the deposit intake (TFrmOv_GetYaJin)
// read on the branch: the payment kinds each offers, the points a payment earns, the open
// tag a deposit is taken for; the deposit row itself. The card charge of a payment is
// CardPayment's.
#pragma once

#include "CheckoutRecords.h"
#include "db/Money.h"

#include <QList>
#include <QString>

namespace korvane {

class AppContext;

struct PaymentKind {
    QString id, name, enId, enName, groupName;
    Money rate = Money::fromInt(1);
    bool bankCard = false;
};

class CheckDetailLogic {
public:
    explicit CheckDetailLogic(AppContext& ctx);

    // Kinds of the payment dialog: in use, not the guest rooms' ('KF'), system or venue
    // kinds (no packages), never the count card; in ShowOrder.
    QList<PaymentKind> paymentKinds();
    // Kinds of the deposit intake: isDeposit 'y' with a 'JZLX' group in KF_OtherDetail, no
    // packages, none of the card, employee, room, manager-meal and card-swipe kinds.
    QList<PaymentKind> depositKinds();

    struct Points {
        bool ok = true; // false: the points brackets do not cover the amount
        Money points;
    };
    // Points for a payment of base money b by CY_Config.isJiFenNorm.
    Points pointsFor(Money base);

    // The amount booked in the kind's currency: the due converted back when more was
    // tendered than is due, else what was tendered.
    static Money bookedAmount(Money due, Money tendered, Money rate);
    // Whether what was tendered covers the due. Decided on the tendered amount, not on the
    // booked one: a due converted back into a kind and out again may come back short by a
    // rounding step, which is no amount still due.
    static bool covers(Money due, Money tendered, Money rate);

    // The question to ask before a tendered amount is taken, or empty: an amount no bill
    // of a venue comes near (a slip of the finger), or change of a thousand or more that
    // is also more than the amount due.
    static QString tenderQuestion(Money due, Money tendered, Money rate);

    struct OpenTag {
        bool found = false;
        QString ktsn, roomDetailSn;
    };
    // An open front-desk tag (status 3 or 8) by its number or its card code.
    OpenTag findOpenTag(const QString& typed);

    // The deposit row, written in one transaction while its tag is open on its bill (else
    // OrderBillMovedOn, nothing written); returns its key.
    QString writeDeposit(const CheckoutDetailRow& row);

    // Sys_System.HotelName, for the voucher.
    QString hotelName();

private:
    AppContext& m_ctx;
};

} // namespace korvane
