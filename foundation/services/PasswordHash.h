// The one stored form of operator and card passwords in every program: libsodium's
// Argon2id string ("$argon2id$..."), salted and self-describing.
#pragma once

#include <QString>

namespace korvane::passwords {

bool isHashed(const QString& stored);
QString hash(const QString& plain);
// True when the typed text is the password of a hashed value; false for a plain value.
bool verifyHash(const QString& stored, const QString& typed);

} // namespace korvane::passwords
