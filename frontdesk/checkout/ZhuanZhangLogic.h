// Moving what one open hand-tag owes onto another: the partial transfer of chosen order
// or payment lines (TFrmOv_ZhuanZhangDetail) and the merge-and-empty or transfer of all
// consumption (TFrmOv_ZhuanZhangNullHand). Every move holds the soft lock of both party
// bills, is one transaction with its operation-log row, and rewrites keys only.
#pragma once

#include "db/Money.h"
#include "devices/TicketPrinter.h"
#include "frontdesk/rotation/PartyLock.h"

#include <QList>
#include <QSet>
#include <QVariantMap>

namespace korvane {

class AppContext;

// An open tag of a transfer (status '3' or '8').
struct TransferTag {
    QString ktsn, yksn, tag, tagName, hall, billKind, linkman, entered;
    bool financeLocked = false;
    bool found() const { return !yksn.isEmpty(); }
};

// The first open row whose tag number (first) or card code is the text; empty when none.
TransferTag FindTransferTag(Db& db, const QString& text);

class ZhuanZhangDetailLogic {
public:
    explicit ZhuanZhangDetailLogic(AppContext& ctx);
    ~ZhuanZhangDetailLogic();

    TransferTag first, second;
    // The first tag's order lines (BuyItemLsh keys) and payment rows (CheckOutDetailID).
    QList<QVariantMap> items, payments;

    // Enter in either field: the message to show, empty when the tag is loaded and its
    // bill held.
    QString lookupFirst(const QString& text);
    QString lookupSecond(const QString& text);

    static Money itemAmount(const QVariantMap& line);
    static Money paymentAmount(const QVariantMap& line);
    // Count and amount of the chosen lines of a kind.
    Money total(bool deposits, const QSet<QString>& chosen) const;

    // The checks before the question; empty when the transfer may be asked for.
    QString check(const QString& firstField, const QString& secondField, int count) const;
    QString question(int count, Money total) const;
    // Moves the chosen lines, logged and summed as each update moved them; empty when
    // done, else "转帐失败!" (also when a chosen line left the tag or was settled since).
    QString transfer(bool deposits, const QSet<QString>& chosen);

    void releaseLocks();

private:
    QString take(TransferTag& side, const TransferTag& other, const QString& text);
    void loadLines();

    AppContext& m_ctx;
    PartyLock m_lock;
};

class ZhuanZhangNullHandLogic {
public:
    explicit ZhuanZhangNullHandLogic(AppContext& ctx);

    enum class Kind { MergeAndEmpty, TransferAll };

    // The checks in their order, the bills taken at the end; empty when the question may
    // be asked. The found tags stay in first and second.
    QString prepare(Kind kind, const QString& firstField, const QString& secondField);
    // The move, after the operator said yes; empty when done, else the failure message.
    QString run(Kind kind, const QString& firstField, const QString& secondField);
    // Gives back the bills prepare() took.
    void releaseLocks();

    // The voucher of the move just made.
    TicketJob voucher(Kind kind, const QString& firstField, const QString& secondField) const;
    QString stamp; // of the last move, "yyyy-mm-dd HH:mm"
    // CY_LocalConfig.isPrintHandZhuanZhang of this machine, and the printer it names.
    bool voucherWanted(QString* printerName);

    TransferTag first, second;

private:
    AppContext& m_ctx;
    PartyLock m_lock;
    QStringList m_held;
};

} // namespace korvane
