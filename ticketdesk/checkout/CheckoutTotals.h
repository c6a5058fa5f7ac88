// The arithmetic of the ticket-office checkout (TFrmXD_Checkout): from the bill's sums, the
// surcharge, the whole-bill discount by rate or amount, the coupons handed in, the deposit
// and the rounding mode it reckons the amount due, all discounts together, the rounding
// amount, the coupons that are not paid back and the coupons the guest is given. Plain
// Money throughout, rounded with the front desk's RoundBillAmount.
//
// Where it differs from the front desk's ComputeBillTotals: no service fee or tips; the
// whole-bill rate applies to a rate base (discountable lines plus the surcharge, less the
// coupons used) instead of being written onto the lines; the deposit is the bill's
// CY_OpenDisk.DepositaMoney rather than its payment rows; an amount discount is given back
// as far as the due is below zero; and the coupons the guest earns are reckoned here.
#pragma once

#include "db/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace korvane {

class Db;

// The venue's coupon settings (module CY_Config) and bands (HY_CheckOutGifts).
struct CouponRules {
    QString isGifts, isSwitchGiveGifts, norm; // isGiftsNorm "0", "1", "2"
    Money percent;                            // GiftsNormPercent, 0.5 = 50 %
    // Client gates by kind: isMemberClient, isJiCiCardClient, isJiFenCardClient,
    // isGuaZhangClient, isNorClient, isYHKClient.
    QString member, countCard, pointsCard, credit, plain, discountCard;
    struct Band {
        Money from, to, gifts; // from included, to excluded
    };
    QList<Band> bands;

    // The gate of the client kind: true when coupons are reckoned for it.
    bool gateOpen(const QString& clientKind) const;
};

CouponRules LoadCouponRules(Db& branch, const QString& moduleCode);

// The window's fields as the cashier left them (empty fields already 0, the rate 1).
struct CheckoutInputs {
    Money itemMoney;      // T dbItemMoney
    Money appendMoney;    // A dbAppendMoney
    Money giveMoney;      // G dbItemGiveMoney
    Money rate = Money::fromInt(1); // R EdtCashAgioRate
    Money cashAgioMoney;  // C dbCashAgioMoney
    Money inGifts;        // I DbInGiftsMoney
    Money itemGifts;      // IG dbItemGiftsMoney
    Money deposit;        // D EdtItemCheckMoney
    Money rateBase;       // ItemJionAgioMoney of the bill row
    QString roundingMode = QStringLiteral("0"); // "0".."7"
    Money outGifts;       // K DbOutGiveGifts as shown
    QString clientKind = QStringLiteral("NorClient");
};

struct CheckoutTotals {
    bool ok = true;
    QString message;    // the refusal
    QString focus;      // object name of the field to correct, or empty
    bool sumStored = false; // S reached its field before a refusal
    bool computed = false;  // every field but the coupons given was reckoned
    Money sumMoney;        // S dbSumMoney
    Money rateBase;        // B dbJionAgioMoney
    Money inGiftsMore;     // M DbInGiftsMoreMoney
    Money agioZsMoney;     // Z dbAgioZsMoney
    Money roundingAmount;  // due before rounding minus after
    Money cashAgioMoney;   // C, lowered against a negative due
    Money realMoney;       // P EdtRealMoney
    Money outGifts;        // K DbOutGiveGifts
};

// The whole reckoning; a refusal says its message and the field.
CheckoutTotals RecalcTotals(const CheckoutInputs& in, const CouponRules& coupons);

// The captions of the rounding list, modes 0..7 in order.
QStringList RoundingModeCaptions();
// The mode of a list index ("0".."7"); an index outside the list is mode "0".
QString ChangeRoundingMode(int index);
// The list index IsDefaultLtAgio selects; a setting outside "0".."7" selects "不抹零".
int DefaultRoundingIndex(const QString& setting);

} // namespace korvane
