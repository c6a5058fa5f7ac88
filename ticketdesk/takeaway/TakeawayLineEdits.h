// The takeaway centre's edits of one ordered line: cancel, give, discount, price,
// salesperson, and the bill's seat number. The window asks the approvals and reasons these
// checks call for; each write reads nothing it does not re-check, and changes the line with
// its dependent and set lines (or the seat's three tables) in one transaction, under the
// bill's lock. Used by TFrmWm_WaiMaiCenter over TakeawayBillLogic.
#pragma once

#include <QString>
#include <QVariantMap>

namespace korvane {

class AppContext;
class Db;
class TakeawayBillLogic;

// The module's switches of the line edits, as stored ('y', 'n' or other).
struct LineEditSettings {
    QString itemCancelAudit, itemCancel, printToKitchen, printToRunner, onBill, printByCancel,
        giveAudit, giveReason;
};

// What a command asks before it writes.
enum class EditAsk { Nothing, Authorisation, Reason };

// The production jobs a cancel runs at once.
struct CancelPrints {
    bool kitchenPerPart = false, kitchenPerLine = false, runner = false;
};

class TakeawayLineEditsLogic {
public:
    TakeawayLineEditsLogic(AppContext& ctx, TakeawayBillLogic& bill);

    LineEditSettings settings;
    // The login row's approval columns.
    QString operatorNorAudit, operatorGiveItemAudit;
    void loadSettings();

    // Cancel: the refusal of a settled line, whether the line needs an approver, what to
    // ask; then the write and the jobs to run.
    QString cancelRefusal(const QVariantMap& line) const;
    bool cancelNeedsApprover(const QVariantMap& line) const;
    EditAsk cancelAsk(const QVariantMap& line) const;
    CancelPrints CancelLine(const QVariantMap& line, const QString& approver, const QString& reason);

    QString giveRefusal(const QVariantMap& line) const;
    EditAsk giveAsk() const;
    // Empty when given, else the refusal (the approver's daily limit).
    QString GiveLine(const QVariantMap& line, const QString& approver, const QString& reason);

    QString agioRefusal(const QVariantMap& line) const;
    // Empty when written, else why the rate is refused.
    QString SetLineAgio(const QVariantMap& line, double rate);

    // Without the price right the window refuses before it asks.
    QString priceRefusal(const QVariantMap& line) const;
    QString SetLinePrice(const QVariantMap& line, double price);

    QString salerRefusal(const QVariantMap& line) const;
    void SetLineSaler(const QVariantMap& line, const QString& name);

    QString notesRefusal(const QVariantMap& line) const;

    // The seat text on the bill row, its lines and its checkout row; false when it did not
    // change (nothing is written).
    bool SetSeat(const QString& current, const QString& typed);

private:
    // Writes the line conditional on what was read; a line changed meanwhile refuses.
    void updateLine(const QVariantMap& line, const QString& set, const QVariantMap& values,
                    const QString& condition);

    AppContext& m_ctx;
    Db& m_db;
    TakeawayBillLogic& m_bill;
};

} // namespace korvane
