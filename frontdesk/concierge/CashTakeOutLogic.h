// Cash taken out of the till during a shift (CY_OpenXFK rows of kind 'QTKD'): the list of
// a date range and the saving of one take-out. Used by TFrmPub_CheckDeposit.
#pragma once

#include "RegisterBook.h"

namespace korvane {

class AppContext;

class CashTakeOut {
public:
    struct Entry {
        QString takenBy; // 取款人
        QString amount;  // as typed
        QString memo;
    };

    // qryOpenXFK is the window's list and the voucher's data.
    CashTakeOut(AppContext& ctx, Dataset& qryOpenXFK);

    static ClockKeyFormat keyFormat();

    // Take-outs of the module created from..to ("yyyy-MM-dd", inclusive), by the operator
    // named (trimmed) or by anyone when blank, in the order they were saved.
    void search(const QString& from, const QString& to, const QString& operatorName);

    // Empty when the entry may be saved.
    static QString refusal(const Entry& entry);

    // Stores the take-out and returns its KTSN ("HHmmsszzz" of now, moved on by a
    // millisecond while another take-out holds it). Raises DbError.
    QString save(const Entry& entry, const QString& businessDate, const QString& shiftName);

private:
    AppContext& m_ctx;
    Dataset& m_list;
};

} // namespace korvane
