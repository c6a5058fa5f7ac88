// What the room chooser TFrmPub_TransferToKF reads of the hotel room module: the occupied
// rooms and group bills a takeaway bill may be charged to, the bank, guarantee and
// payment-kind lists that name a room's details, the guest's picture, and the credit a
// chosen room or group has left.
#pragma once

#include "db/Money.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace korvane {

class Db;

// The chooser's answer to the checkout window.
struct RoomTransferChoice {
    QString result = QStringLiteral("n"); // "y" when a bill was confirmed
    QString gktsn, ktsn, roomId;          // ktsn and roomId empty for a group bill
    QString hasAccount = QStringLiteral("n");
    Money creditLeft;
};

class TransferToKFLogic {
public:
    explicit TransferToKFLogic(Db& branch);

    // Rows as lower-case column maps.
    QList<QVariantMap> loadRooms();
    QList<QVariantMap> loadGroups();
    // Id -> "id name" of the banks ('KFXH'), guarantee kinds ('TSXQ') and the payment
    // kinds a room may settle by.
    QMap<QString, QString> loadBanks();
    QMap<QString, QString> loadGuarantees();
    QMap<QString, QString> loadPaymentKinds();
    // The guest's picture as stored (empty when there is none).
    QByteArray guestPicture(const QString& ktsn);

    // The rows whose RoomID begins with the typed text, blanks around it removed.
    static QList<int> roomsStartingWith(const QList<QVariantMap>& rooms, const QString& typed);
    // "y" when the row names a receivable account or a contract.
    static QString hasAccount(const QVariantMap& row);
    // A room of a group ("G…", "L…") has the group's credit left: every room of it that is
    // booked, in, checked out or awaiting settlement; any other room its own.
    Money roomCreditLeft(const QVariantMap& room);
    static Money groupCreditLeft(const QVariantMap& group);

    RoomTransferChoice chooseRoom(const QVariantMap& room);
    static RoomTransferChoice chooseGroup(const QVariantMap& group);

private:
    QMap<QString, QString> loadDetailList(const QString& type);
    Db& m_db;
};

} // namespace korvane
