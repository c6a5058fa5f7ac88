// The quick dispatch (TFrmOv_QuickBuyRoom) apart from its window: its lists, the ordered
// checks of an order and the writing of the order line with the technician's start or
// lock and the bed, under the party's soft lock and in one transaction.
#pragma once

#include "ChoiceJsHlpLogic.h"
#include "db/Money.h"

#include <QString>
#include <QVariantMap>
#include <functional>

namespace korvane {

class Clock;
class Dataset;
class Db;
class TicketPrinter;
class WaiterRotation;

struct QuickOrder {
    QString hand, room, itemCode, waiter; // the four boxes (trimmed by the logic)
    QString shift = QStringLiteral("轮钟");
    QString approverCode, approverName; // empty until approved
    bool multi = false;                 // "F8 是": joins a guest on a bed, takes none
    QString currentGroup;
    // The logged-in operator, this machine and the business day.
    QString operatorCode, operatorName, hotelId, machine, businessDate, shiftName;
};

// The tag's money as the balance line shows it.
struct QuickBalance {
    Money received, consumed, floor, balance;
    QString text() const;
};

struct QuickCheck {
    int number = 0;       // the failed check (0: all passed)
    QString message;      // empty for a question answered No or a silent stop
    bool warning = false; // a warning box rather than information
    QString focus;        // "hand", "room", "item", "waiter"
    QString shiftAfter;   // the kind the window switches to after a refusal
    // Passed checks: the technician's row and the item.
    QString waiterCode, waiterName, waiterGroup, svrShift;
    int svrStatus = 0;
    QVariantMap item;
    QString ktsn;
    bool ok() const { return number == 0; }
};

class QuickBuyRoomLogic {
public:
    QuickBuyRoomLogic(Db& db, Clock& clock, WaiterRotation& engine);

    // Rooms of the spa with a free bed whose code begins with the text.
    void loadRooms(Dataset& rooms, const QString& prefix);
    // Service items of the front desk whose code begins with the text.
    void loadItems(Dataset& items, const QString& prefix);
    // Rotation groups of "SN" in their order.
    QList<WaiterGroupNode> groups() { return ChoiceJsHlpLogic::groups(m_db, QStringLiteral("SN")); }
    // The group's technicians for the item (only the free ones when it follows the rotation);
    // the blank board: ChoiceJsHlpLogic::loadBlankBoard.
    void loadWaiters(Dataset& waiters, const QString& group, const QString& itemCode);
    // The free rotation rows of the number in all groups.
    int countFreeRows(const QString& waiter, QString* group);

    QuickBalance balance(const QString& ktsn, const QString& hand);

    // The checks in their order. ask: a Yes/No question; approve: opens the approval and
    // fills the order's approver, false when none was given.
    QuickCheck check(QuickOrder& order, Dataset& waiters,
                     const std::function<bool(const QString&)>& ask,
                     const std::function<bool(QuickOrder&)>& approve);

    // Takes the party lock, writes the line, the start or lock and the bed in one
    // transaction and frees the lock; the refusal when the tag closed or was locked
    // meanwhile, empty when ordered. lineKey receives the new line's key.
    QString write(const QuickOrder& order, const QuickCheck& checked, QString* lineKey);
    // The dispatch slip of the line, when the settings ask for one.
    void printSlip(TicketPrinter& printer, const QString& machine, const QString& lineKey,
                   const QString& operatorName);

    QVariantMap readItem(const QString& code);

private:
    QString config(const char* column);
    QString nowTime() const;

    Db& m_db;
    Clock& m_clock;
    WaiterRotation& m_engine;
};

} // namespace korvane
