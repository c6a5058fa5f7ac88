// Database passwords in Korvane.ini are kept protected with a key of the installation
// (a key file beside the program), so a copied INI file does not give the password away.
// A value without the mark is a plain password left by an older installation.
#pragma once

#include <QString>

namespace korvane {
class IniFile;
}

namespace korvane::secrets {

// True when the stored value carries the protected form's mark.
bool isProtected(const QString& stored);
// Protects a password with the installation key, creating the key file (owner-only) when
// it is missing. Raises std::runtime_error when the key file cannot be made.
QString protect(const QString& plain, const QString& keyFile);
// The password of a stored value: a plain value as it is; a protected value decrypted
// with the key file; empty when the key is missing or the value was tampered with.
QString unprotect(const QString& stored, const QString& keyFile);
// A value typed into the INI file in clear is replaced by its protected form (the value it
// gives stays the same); false when it was plain and could not be protected (logged).
bool protectPlainValue(IniFile& ini, const QString& section, const QString& key,
                       const QString& keyFile);

} // namespace korvane::secrets
