// The consumption check of a hand-tag: the look-up of an open tag, the tags of its bill,
// what the bill (or one tag) consumed and paid with its summary, and the three line edits
// of the window (cancel, give, un-give). The edits run through the order window's
// LineEditsLogic while this station holds the bill's party lock; the approver and reason
// are asked for before anything is written.
#pragma once

#include "db/Money.h"
#include "frontdesk/ordering/LineEditsLogic.h"
#include "ui/KeyAudit.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace korvane {

class AppContext;
class Dataset;

struct BillTag {
    QString tag, name, status;
};

struct ConsumptionSummary {
    int count = 0;
    Money discounts, received, due;
    Money balance() const { return received - due; }
    // " 消费笔数:3 折扣赠送:50 ..." as the summary panel shows it.
    QString text() const;
};

struct FoundTag {
    QString ktsn, tag;
};

class XiaoFeiChaDanLogic {
public:
    // The tree's node for the whole bill.
    static inline const QString WholeBill = QStringLiteral("KVZDALL");

    explicit XiaoFeiChaDanLogic(AppContext& ctx);

    // The dialogs the approval may open: RequestKeyAudit and the two reason pickers
    // (empty or "n" when left). The window fills them with the real dialogs.
    std::function<KeyAuditResult(const QString& kind)> requestKeyAudit;
    std::function<QString()> cancelReason;
    std::function<QString()> giveReason;
    QString businessDate;

    // The open tag typed as its number, its sensor-card code or its bill's number.
    std::optional<FoundTag> FindOpenTag(const QString& typed);
    QList<BillTag> BuildBillTagTree(const QString& ktsn);
    // Opens the four lists of the bill, limited to the tag unless it is WholeBill (rentals
    // and leave words always the whole bill's), and sums the lines and payments.
    ConsumptionSummary LoadTagConsumption(const QString& ktsn, const QString& tag, Dataset& lines,
                                          Dataset& payments, Dataset& rentals, Dataset& words);

    struct Approval {
        QString approver, reason;
        bool ok() const { return !approver.isEmpty() && !reason.isEmpty() && reason != u"n"; }
    };
    // Cancel and un-give ask by the cancel rules, give by the gift rules.
    Approval cancelApproval();
    Approval giveApproval();

    EditOutcome CancelLine(const QString& key);
    EditOutcome GiveLine(const QString& key);
    EditOutcome UnGiveLine(const QString& key);

private:
    // Takes the bill for this station; the refusal when another station or the cashier
    // holds it.
    std::optional<EditOutcome> takeBill(const QString& ktsn, bool& release);
    void releaseBill(const QString& ktsn, bool release);
    // With the approval given, the edit runs while this station holds the bill of ktsn; no
    // approval changes nothing, a bill held elsewhere is the refusal.
    EditOutcome approvedOnBill(const QString& ktsn, const Approval& a,
                               const std::function<EditOutcome()>& edit);
    LineEditsLogic edits(const Approval& a);
    std::optional<QVariantMap> readLine(const QString& key);
    // The operator's own word when neither rule asks (the audit setting with the operator's
    // flag "n" asks a key operator of the kind, the reason setting asks a reason).
    Approval approval(const char* auditSetting, const QString& operatorMayFlag,
                      const QString& auditKind, const char* reasonSetting,
                      const std::function<QString()>& reason);

    AppContext& m_ctx;
};

} // namespace korvane
