// The money panel of a party bill: what its live order lines and payment rows add up to
// (SumBillLines), what the cashier's discounts, fees and the venue's rounding make of it
// (ComputeBillTotals) and the whole-bill discount rate written onto the lines
// (ApplyBillDiscountRate). All amounts are exact Money; the rounding modes work on whole
// ten-thousandths, so a value exactly on a half unit is never at the mercy of a float.
//
// Use from the checkout window:
//   BillSums sums = SumBillLines(db, ktsn);
//   BillInputs in;  in.agioRate = ...; in.cashAgioMoney = ...;   // the typed fields
//   BillTotals t = ComputeBillTotals(sums, in, RoundingModeSetting(db, moduleCode));
//   t.realMoney is "应收"; t.roundingDifference is kept for the settlement.
#pragma once

#include "db/Money.h"

#include <QString>
#include <QVariant>

namespace korvane {

class Db;

// Sums over the bill's live lines (isCancel 'n', isItemOfSet 'n') and payment rows.
struct BillSums {
    Money itemMoney;   // EdtItemMoney "项目金额": Σ line money
    Money itemZsMoney; // EdtItemZsMoney "项目折扣赠送": given-away money + discount of the rest
    Money waiterFeeMoney;  // EdtWaiterFeeMoney "技师小费": Σ FeeMoney
    Money itemServerMoney; // EdtItemServerMoney: line money of isServerMoney 'y' lines
    Money itemGiftsMoney;  // EdtItemGiftsMoney: line money of isGifts 'y' lines
    Money checkMoney;      // EdtCheckMoeny "押金": Σ RealMoney × ToRmbRate of CY_CheckOutDetail
    bool operator==(const BillSums&) const = default;
};

// The fields the cashier types; negative values are the caller's to refuse or zero.
struct BillInputs {
    Money agioRate = Money::fromInt(1); // EdtAgioRate "单折扣率" (1 = full price)
    Money cashAgioMoney;                // EdtCashAgioMoney "或现金折扣"
    Money serverRate;                   // EdtServerRate "服务费率" (a fraction)
    Money serverMoney;                  // EdtServerMoney "或服务费" (fixed fee)
    Money appendMoney;                  // EdtAppendMoney "附加费"
    Money inGiftsMoney;                 // EdtInGiftsMoney "收回赠劵"
};

struct BillTotals {
    Money sumMoney;           // EdtSumMoney "总金额"
    Money inGiftsMoreMoney;   // EdtInGiftsMoreMoney "赠劵免找"
    Money agioZsMoney;        // EdtAgioZsMoney "共折扣赠送", rounding difference included
    Money roundingDifference; // amount before rounding minus after (positive: rounded down)
    Money realMoney;          // EdtRealMoney "应收"
    Money serverFee;          // ServerMoney of the bill head: fixed fee + base × rate
};

// The money of one order line. A timed line priced by bands or hours carries its exact
// money in ItemCheckMoney (its Price is the rounded average); every other line is
// Price × Number.
Money LineMoney(const QString& dishTypeFlag, const QString& isMulPrice, Money price, Money number,
                Money itemCheckMoney);

BillSums SumBillLines(Db& db, const QString& ktsn);

// One line (isItemOfSet 'n') added into the sums, for a caller that read the lines itself.
struct BillLineAmounts {
    QString dishTypeFlag, isMulPrice;
    Money price, number, giveNumber, agioRate, feeMoney, itemCheckMoney;
    bool serverMoney = false, gifts = false;
};
void AddBillLine(BillSums& sums, const BillLineAmounts& line);

// CY_Config IsDefaultLtAgio as the rounding mode ("0" when unset).
QString RoundingModeOf(const QVariant& setting);

// IsDefaultLtAgio of the module's CY_Config row ("0" when missing).
QString RoundingModeSetting(Db& db, const QString& moduleCode);

// Mode "7" of the ticket office leaves an amount whose part below the jiao is under a fen
// as it is, where the front desk's drops that part.
enum class RoundingTable { FrontDesk, TicketOffice };

// The rounded amount of IsDefaultLtAgio "0".."7"; any other mode leaves the amount as it
// is. Decimals are compared exactly: mode "4" rounds a half yuan up (down below zero),
// mode "6" a half jiao up, mode "7" any started jiao up.
Money RoundBillAmount(Money amount, const QString& mode,
                      RoundingTable table = RoundingTable::FrontDesk);

BillTotals ComputeBillTotals(const BillSums& sums, const BillInputs& inputs,
                             const QString& roundingMode);

// Writes the bill rate on every live line with isGive 'n', no member price (empty
// VipType) and isAgio 'y' — the line's LowerAgioRate when the rate is below it. Returns
// the lines changed. Raises std::invalid_argument for a rate outside 0..1, OrderBillMovedOn
// when the bill is settled or no longer held by `station` (every tag row), LineChangedError
// when a line changed since it was read; nothing is written then.
int ApplyBillDiscountRate(Db& db, const QString& ktsn, Money rate, const QString& station);

} // namespace korvane
