// Commission paid in cash to drivers, guides and other agents (KF_OpenRakeOff): the list
// of a date range and the saving of one payment, confirmed by an approver beforehand.
// Used by TFrmPub_CheckRakeoff.
#pragma once

#include <QString>

namespace korvane {

class AppContext;
class Dataset;
class Db;

// The cash kind a payout is booked under, with its group's name; all empty when the
// venue has none.
struct RakeoffPaymentKind {
    QString checkTypeId, checkTypeEnId, checkTypeName, checkGroupId, checkGroupName;
};

class CommissionPayments {
public:
    struct Entry {
        QString agent;   // 提佣人
        QString phone;
        QString carCode;
        QString voucher; // 原始单号
        QString amount;  // as typed
        QString approver; // the 审核人 field
        QString memo;
    };

    // qryRakeoff is the window's list and the commission form's data.
    CommissionPayments(AppContext& ctx, Dataset& qryRakeoff);

    // Payments of the module made from..to ("yyyy-MM-dd", both included, by the computer's
    // calendar date), by the operator named (trimmed) or by anyone when blank, in the order
    // they were made.
    void search(const QString& from, const QString& to, const QString& operatorName);

    // The list holding the one payment.
    void showOne(const QString& opLsh);

    static RakeoffPaymentKind paymentKind(Db& db);

    // The window's three checks in their order; empty when the entry may be saved.
    static QString refusal(const Entry& entry);

    // Stores the payment under the confirmed approver's name and returns its OpLsh
    // (yyyymmdd + HHmmsszzz of now, moved on by a millisecond while another payment holds
    // it or its time part). Raises DbError; nothing is then written.
    QString save(const Entry& entry, const QString& confirmedApprover, const RakeoffPaymentKind& kind,
                 const QString& businessDate, const QString& shiftName);

private:
    AppContext& m_ctx;
    Dataset& m_list;
};

} // namespace korvane
