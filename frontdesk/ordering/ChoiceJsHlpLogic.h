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

#include "db/Money.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace korvane {

class Clock;
class Dataset;
class Db;
class TicketPrinter;
class WaiterRotation;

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

    QList<WaiterGroupNode> groups();
    // The group's technicians for the line (rotation rows or the roster), in queue order,
    // into qryWaiter (WaiterCode, WaiterName, Sex, SvrShift, SvrStatus, WaiterMemo,
    // SvrOrder, WaiterGroupID).
    void loadList(Dataset& qryWaiter, const QString& group, const QVariantMap& line,
                  const QString& dispatchFlag);
    // Idle or reserved rotation rows of the group that have not served on the date.
    void loadBlankBoard(Dataset& qryWaiter, const QString& group, const QString& businessDate);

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
    static bool isFiveKind(const QString& shift);
    // A column of the line, whatever the case of its key.
    static QString lineText(const QVariantMap& line, const char* column);

private:
    ChoiceOutcome deferred(QVariantMap& line, Dataset& q, const ChoiceRequest& r);
    ChoiceOutcome underRotation(QVariantMap& line, Dataset& q, const ChoiceRequest& r);
    ChoiceOutcome outsideRotation(QVariantMap& line, Dataset& q, const ChoiceRequest& r);
    // Positions the list on the technician; the refusal text when he is not there.
    QString findWaiter(Dataset& q, const ChoiceRequest& r);
    void setServiceTimes(QVariantMap& line);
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
