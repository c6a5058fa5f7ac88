// The desk's card look-up: a card of one of four kinds by its face or chip number (staff
// cards by staff card or staff number), the lines the window shows of it, the password
// change of stored-value and count cards, and the member a fingerprint belongs to.
#pragma once

#include <QString>
#include <QStringList>

namespace korvane {

class AppContext;
class Db;
class FingerprintEngine;

namespace memberdesk {

// The kinds in the order of the window's drop-down.
enum class LookupKind { Member = 0, JiCiCard = 1, JiFenCard = 2, Staff = 3 };

struct FoundCard {
    bool found = false;
    QString key; // MemberID, CardCode or EmployeSN
    QStringList lines;
};

// Ambiguous: the number is the chip or face number of more than one card of the kind.
enum class PasswordChange { Changed, NoCard, Ambiguous, WrongOld, Mismatch, EmptyNew };

// The password change on the head office's connection (see FindCardLogic). `ambiguous`
// receives the matching cards' face numbers and holders with the refusal's text.
PasswordChange ChangeCardPassword(Db& ho, LookupKind kind, const QString& number, const QString& oldPassword,
                                  const QString& newPassword, const QString& confirmation,
                                  QString* ambiguous = nullptr);

class FindCardLogic {
public:
    explicit FindCardLogic(AppContext& ctx);

    // The first row, by key, whose face or chip number is the number as typed.
    FoundCard search(LookupKind kind, const QString& number);
    // Stored-value and count cards: the one card of the kind whose chip or face number is
    // the number (several: refused, none changed); verifies the old password as typed, compares the
    // trimmed new ones and stores the hash of the new one in the card's password and its
    // confirmation; an empty new one is refused, as no card may be used without one. The write
    // holds only while the password is still the one verified: a change by another station
    // meanwhile refuses this one.
    PasswordChange changePassword(LookupKind kind, const QString& number, const QString& oldPassword,
                                  const QString& newPassword, const QString& confirmation,
                                  QString* ambiguous = nullptr);
    // The first stored-value member, by key, one of whose three templates the engine
    // finds the captured one in; empty when none.
    QString memberOfFinger(FingerprintEngine& engine, const QString& captured);

private:
    AppContext& m_ctx;
};

} // namespace memberdesk
} // namespace korvane
