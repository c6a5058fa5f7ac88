// The shift takings of the ticket office (收银交班表, module JSF, less the commissions paid
// out) and of the counters (module SN, optionally for one computer): the payment rows,
// the takings per payment kind and the foot. The day, shift and cashier filters, the
// kinds converted with their rates and the foot lines are the front desk's handover rules
// (ChangeClassLogic); the two differ from it in what they leave out (bill sums, card
// top-ups) and add (commissions, the computer).
#pragma once

#include "db/Dataset.h"
#include "db/Money.h"
#include "frontdesk/deskaudit/ChangeClassLogic.h"

#include <optional>

namespace korvane {

struct ShiftTakingsFilter {
    QString module;  // "JSF" or "SN"
    QString day;     // "yyyy-mm-dd"
    QString shift;   // BanCiName, blank for the whole day
    QString cashier; // EmployeName, blank for everyone
    QString posName; // CurPosName, blank for every computer; compared trimmed
    bool lessCommissions = false; // the ticket office pays commissions out of its takings
};

struct ShiftTakings {
    QString banCiName;    // RptBanCiName
    QString operatorName; // RptOperator
    QList<HandoverKind> kinds;
    Money takings;                   // the kinds, converted to base money
    std::optional<Money> commission; // none paid: no value
    Money total;                     // takings less the commission; may be negative
    QString footMemo;                // RptFootMemo
};

class ShiftTakingsLogic {
public:
    // The window's payment list, the sheet's kinds (DbDetail) and its variables.
    ShiftTakingsLogic(Db& db, Dataset& qryCheckOutDetail, Dataset& DbDetail, Dataset& frVariables);

    // Opens the three data sets and returns the sheet: sheet(), then openPayments().
    // Raises DbError.
    ShiftTakings build(const ShiftTakingsFilter& filter);
    // The sheet alone: its kinds (DbDetail) and variables, from the kinds' grouped scan and
    // the commissions' sum.
    ShiftTakings sheet(const ShiftTakingsFilter& filter);
    // The window's payment list, for the grid.
    void openPayments(const ShiftTakingsFilter& filter);

    // The shift list of a module (BanCiName, in ShowOrder) and the active cashiers
    // (EmployeSN, EmployeName, by staff number), for the windows' pickers.
    static void openShifts(Dataset& qryBanCi, Db& db, const QString& module);
    static void openCashiers(Dataset& qryOperator, Db& db);

private:
    Db& m_db;
    Dataset& m_payments;
    Dataset& m_detail;
    Dataset& m_vars;
};

} // namespace korvane
