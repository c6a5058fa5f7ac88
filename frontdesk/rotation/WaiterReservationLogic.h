// The technician reservations (SN_WaiterDaoPaiLog) apart from their windows: the pending
// list, the search by technician, the head-office client lookup and the save with its
// rest-room notices (Sys_InformInfo) and the head-office client row.
#pragma once

#include "services/HeadOfficeSerials.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace korvane {

class Clock;
class Dataset;
class Db;

// What the editor's boxes hold when it saves.
struct ReservationInput {
    QString mode = QStringLiteral("add"); // "add" or "mod"
    qint64 key = 0;                       // OpLsh of the edited row (mode "mod")
    QString waiters;                      // "011+012"
    QString snHandId, handBrandSn;        // 锁牌号, 房间号
    QString orderTime;                    // the picker's "HH:mm"
    QString phone, clientName, itemName, dutyCode, memo, jieDaiYuan, realArriveTime;
    QString orderType = QStringLiteral("CW");
};

struct ReservationSaveResult {
    QString message; // empty: saved
    QString focus;   // the box a refusal puts the cursor in ("waiters", "time")
    int rows = 0;    // reservation rows written
    bool ok() const { return message.isEmpty(); }
};

struct LockTime {
    QString date, time;
    bool operator==(const LockTime&) const = default;
};

class WaiterReservationLogic {
public:
    WaiterReservationLogic(Db& branch, Clock& clock);

    // Pending reservations of the module whose technician and room-bed begin with the texts.
    void openPending(Dataset& list, const QString& waiterPrefix, const QString& handPrefix);
    // The row of the key, empty when there is none.
    std::optional<QVariantMap> read(qint64 key);
    // Pending rows of the typed technicians, for the editor's lower grid.
    void find(Dataset& found, const QStringList& waiters);
    // Deletes the row with its operation log entry (writeLog, same transaction) and
    // returns the log's text; empty when the row was gone.
    QString remove(qint64 key, const std::function<void(const QString&)>& writeLog);

    static QStringList splitWaiters(const QString& text);
    // orderTime minus the hold minutes, the day before when that passes midnight.
    static LockTime lockTime(const QString& orderTime, int holdMinutes, const QDate& today);
    // "011在14点5被预约".
    static QString noticeText(const QString& waiter, const QString& orderTime);
    static QString orderTypeName(const QString& orderType);

    // The head-office client's name for the phone, empty when none matches.
    static QString clientNameOfPhone(Db& headOffice, const QString& phone);

    // Checks and writes the reservation rows and their notices in one transaction.
    // operatorName: the registrar of a new row.
    ReservationSaveResult save(const ReservationInput& in, const QString& operatorName);
    // The client and the client type the reservation needs on the head office, in one
    // transaction there; the key is the next "CS" serial of the branch that no branch
    // sharing the head office holds yet (HeadOfficeSerials).
    static void saveClient(Db& headOffice, const SerialDraw& clientSerials, const QString& phone,
                           const QString& clientName, const QString& hotelId, const QDate& today);

private:
    int holdMinutes();

    Db& m_db;
    Clock& m_clock;
};

} // namespace korvane
