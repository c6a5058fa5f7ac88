// What the technician choice (TFrmSN_ChoiceJsHlp) reads and writes: the lists of a group,
// the checks of a technician against the line, and the writes an assignment needs.
//
// The choice edits the order line (a CY_BuyDish row as column -> value) in place and
// writes nothing itself: the rotation rows, the shift-card charges and the change log are
// kept as pending writes that the caller runs in the same transaction as the post of the
// line, so a line that is not posted leaves no technician busy and nobody charged:
//
//     Db::Transaction t(db);
//     logic.applyWrites();   // or TFrmSN_ChoiceJsHlp::ApplyWrites()
//     ... INSERT / UPDATE the CY_BuyDish row from the edited line ...
//     t.commit();
//     logic.printSlips(printer);  // after the commit: paper cannot be rolled back
#pragma once

#include "db/DbError.h"
#include "db/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace korvane {

class Clock;
class Dataset;
class Db;
class TicketPrinter;
class WaiterRotation;

// A dispatch refused when its writes run: another station put the technician on service
// or locked him after the choice checked him. Nothing of the dispatch is kept.
class WaiterTakenMeanwhile : public DbError {
public:
    WaiterTakenMeanwhile();
};

struct WaiterGroupNode {
    QString id, name;
};

// The settings of the module the choice follows (its CY_Config row).
struct ChoiceSettings {
    QString isChoiceWaiterRule = QStringLiteral("DL");
    QString isShangZhongAudit = QStringLiteral("n");
    int ChoiceWaitorNumber = 1;
    QString isLmZfRule = QStringLiteral("n");
    QString isAutoWriteShiftTime = QStringLiteral("n");
    QString isChangeWaiterTime = QStringLiteral("n");
    QString isWaiterEndTimeOrder = QStringLiteral("n");
    // This machine (CY_LocalConfig).
    QString isPrtCGDAfterChangeWaiter = QStringLiteral("n");

    static ChoiceSettings load(Db& db, const QString& module, const QString& machine);
};

// What the operator gave for one assignment.
struct ChoiceRequest {
    QString dispatchFlag = QStringLiteral("n"); // 'y': name only, the line waits for dispatch
    QString typedCode;                          // the number box, trimmed by the logic
    QString highlightedCode;                    // the list's current row; empty when none
    QString shift = QStringLiteral("轮钟");
    QString approverCode, approverName; // empty: the logged-in operator approves
    QString operatorCode, operatorName; // the logged-in operator
    QString machine;                    // this computer (slip printers)
    // Asked on a change of technician; its text is the log's reason.
    std::function<QString()> askReason;

    // The approver stored with the line: the logged-in operator when nobody else approved.
    QString approvingCode() const { return approverName.isEmpty() ? operatorCode : approverCode; }
    QString approvingName() const { return approverName.isEmpty() ? operatorName : approverName; }
};

struct ChoiceOutcome {
    QString message;     // empty: assigned, the dialog closes with 'y'
    QString switchShift; // a shift kind the dialog switches to after a refusal
    bool ok() const { return message.isEmpty(); }
};

class ChoiceJsHlpLogic {
public:
    ChoiceJsHlpLogic(Db& db, Clock& clock, WaiterRotation& engine,
                     QString module = QStringLiteral("SN"));

    ChoiceSettings settings;
    void loadSettings(const QString& machine);

    QList<WaiterGroupNode> groups() { return groups(m_db, m_module); }
    // The rotation groups of a module in their order.
    static QList<WaiterGroupNode> groups(Db& db, const QString& module);
    // The group's technicians for the line (rotation rows or the roster), in queue order,
    // into qryWaiter (WaiterCode, WaiterName, Sex, SvrShift, SvrStatus, WaiterMemo,
    // SvrOrder, WaiterGroupID).
    void loadList(Dataset& qryWaiter, const QString& group, const QVariantMap& line,
                  const QString& dispatchFlag);
    // Idle or reserved rotation rows of the group that have not served on the date.
    static void loadBlankBoard(Dataset& qryWaiter, const QString& group,
                               const QString& businessDate);

    // Runs the path the line and the flag call for; on success the line holds the
    // technician and pending writes are kept (replacing earlier ones).
    ChoiceOutcome assign(QVariantMap& line, Dataset& qryWaiter, const ChoiceRequest& request);

    // The writes of the last successful assignment, inside the caller's transaction.
    void applyWrites();
    bool hasPendingWrites() const { return !m_pending.isEmpty(); }
    // The dispatch slip of the last assignment, when one is due; after the commit.
    void printSlips(TicketPrinter& printer, const QString& operatorName);
    void clearPending();

    // "HH:mm" plus minutes, hours modulo 24.
    static QString endTime(const QString& start, int minutes);
    // The five kinds of a clock, in the order of their keys F1..F5.
    static const QStringList& fiveKinds();
    static bool isFiveKind(const QString& shift);
    // The kind a reserved technician's state asks for (4 kept card, 118 call), else empty.
    static QString reservedKind(int svrStatus);
    // Kinds an approver must allow when the module audits clocks.
    static bool needsApproval(const QString& shift);
    // The detail a kept card stores, from the technician's state text.
    static QString keptCardDetail(const QString& svrShift);
    // A column of the line, whatever the case of its key.
    static QString lineText(const QVariantMap& line, const char* column);

private:
    // underRotation and outsideRotation run once the approval and the search passed.
    ChoiceOutcome deferred(QVariantMap& line, Dataset& q, const ChoiceRequest& r);
    ChoiceOutcome underRotation(QVariantMap& line, Dataset& q, const ChoiceRequest& r);
    ChoiceOutcome outsideRotation(QVariantMap& line, Dataset& q, const ChoiceRequest& r);
    // Positions the list on the technician; the refusal text when he is not there.
    QString findWaiter(Dataset& q, const ChoiceRequest& r);
    void setServiceTimes(QVariantMap& line);
    // The listed technician, the request's kind and approver on the line.
    static void putWaiter(QVariantMap& line, Dataset& q, const ChoiceRequest& r);
    // The kept card's detail, the commission and the notice flags ('y': still to be given).
    void setFee(QVariantMap& line, const QString& shift, const QString& svrShift,
                const QString& code, const QString& notices);
    void queueShiftCard(const QVariantMap& line, const QString& code, const QString& chargeKind);
    void queueChangeLog(const QVariantMap& line, const ChoiceRequest& r, const QString& oldShift,
                        const QString& oldCode, const QString& oldName, const QString& code,
                        const QString& name, const QString& reason, const QString& changeTime);
    QString nowTime() const;

    Db& m_db;
    Clock& m_clock;
    WaiterRotation& m_engine;
    QString m_module;
    QList<std::function<void()>> m_pending;
    std::optional<QVariantMap> m_slipLine;
    QString m_slipMachine;
};

} // namespace korvane
