// The door tester's two files beside the program. program.Ini holds the window's
// settings and, in [Gate], where each port leads and the link key, as Korvane.ini does
// for the gate server (see gate/controller/GateLinkSettings.h); the extra password of
// the single test card is [System] ExtraPassword, stored protected. Cards.Ini holds the
// card list, each card's password stored protected. Both are read with bounds: what is
// out of range is skipped and logged, never used.
#pragma once

#include "app/IniFile.h"
#include "gate/controller/DoorController.h"

#include <QList>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcDoorTester)

namespace korvane::doortester {

// The list holds what one download can stage.
constexpr int kMaxListedCards = gate::DoorController::kMaxStagedRows;
// Card numbers the list takes: 1 .. 4294967294.
constexpr quint64 kMaxCard = 4294967294ull;

struct ListedCard {
    QString card;     // decimal
    QString password; // six digits
    bool usePassword = false;
};

// An entry of Cards.Ini whose protected password cannot be read (the key file is missing
// or another one), as the file holds it: written back as it was, so the card is not lost
// and comes back with its key.
struct UnreadCard {
    QString card;
    QString password; // as stored
    QString usePassword;
};

struct CardsFile {
    QList<ListedCard> cards;
    QList<UnreadCard> unread;
};

// The cards of Cards.Ini in their order, without "0" entries and without the ones out
// of bounds (logged); those whose password cannot be read are logged and kept apart.
CardsFile readCardsFile(const IniFile& ini, const QString& keyFile);
inline QList<ListedCard> readCardsIni(const IniFile& ini, const QString& keyFile)
{
    return readCardsFile(ini, keyFile).cards;
}
// Writes Count and every card, then the unread entries of a card not listed; raises
// std::runtime_error when it cannot.
void writeCardsIni(IniFile& ini, const QString& keyFile, const QList<ListedCard>& cards,
                   const QList<UnreadCard>& unread = {});

// The six-digit extra password, or empty when missing or not six digits (logged).
QString readExtraPassword(const IniFile& program, const QString& keyFile);
// Stores it protected; raises std::runtime_error when it cannot.
void writeExtraPassword(IniFile& program, const QString& keyFile, const QString& password);
// One typed into program.Ini in clear is replaced by its protected form (logged when it
// cannot be).
void protectPlainExtraPassword(IniFile& program, const QString& keyFile);

bool isSixDigits(const QString& text);

} // namespace korvane::doortester
