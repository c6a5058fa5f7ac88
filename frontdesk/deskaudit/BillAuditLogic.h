// The settled bills of the desk for the bill audit TFrmOv_CheckBillAudit: the list of a
// day or of the query dialog's selection (TFrmSN_QryCheckBill), each bill's lines and
// payments, and the tip, invoice and voucher amounts of the fee dialog
// (TFrmPub_ChangeFeeMoney).
#pragma once

#include "db/Dataset.h"
#include "db/Money.h"

namespace korvane {

class AppContext;

// What the query dialog collects; empty boxes add nothing.
struct BillSelection {
    QString date; // "yyyy-mm-dd"
    QString startTime, endTime, shift, cashier, terminal, cksn, tag;
    enum class Order { Cksn, DishCardSn, Tag } order = Order::Cksn;
};

struct BuiltSelection {
    QString where; // condition text of fixed fragments
    Params params;
    QString orderBy;
    // The refusal of the times; the selection then holds the date condition alone.
    QString message;
};

// The selection of the bills settled on the day. A malformed time gives its message and
// the day's condition without the rest.
BuiltSelection BuildBillSelection(const BillSelection& s);

struct FeeAmounts {
    Money fee, invoice, outGifts;
};

class BillAuditLogic {
public:
    BillAuditLogic(AppContext& ctx, Dataset& qryCheckOut, Dataset& qryBuyDish,
                   Dataset& qryCheckOutDetail);

    // The front desk's bills settled on the business date.
    void openDay(const QString& businessDate);
    void openSelection(const BuiltSelection& selection);
    // The lines and payments of the list's current bill (empty when there is none).
    void openDetails();

private:
    void openList(const QString& where, const Params& params, const QString& orderBy);
    AppContext& m_ctx;
    Dataset& m_bills;
    Dataset& m_lines;
    Dataset& m_payments;
};

// The tip, invoice and voucher amounts a cashier records on a settled bill afterwards.
class FeeMoneyLogic {
public:
    explicit FeeMoneyLogic(AppContext& ctx) : m_ctx(ctx) {}
    // The amounts stored on the bill; nullopt when the bill does not exist.
    std::optional<FeeAmounts> fees(const QString& cksn);
    // Stores the three amounts with a log row of the old and new values, in one
    // transaction, while the bill is settled and holds the amounts `shown`; false when the
    // bill does not exist. Raises OrderBillMovedOn when it was reopened or its amounts
    // changed since (nothing written), DbError on a failure.
    bool changeFees(const QString& cksn, const FeeAmounts& shown, const FeeAmounts& amounts);

private:
    AppContext& m_ctx;
};

} // namespace korvane

namespace korvane {

// The front desk's shifts in their order (Sys_BanCi of module SN).
QStringList DeskShiftNames(Db& db);
// Active operators as (EmployeSN, EmployeName), by staff number.
QList<QPair<QString, QString>> DeskCashiers(Db& db);

} // namespace korvane
